# Runs the demo installer as a user would without a window: a silent install
# into a fresh system root, then a silent forced removal, and checks the
# installed files, the registry stand-in and the logs after each.
#
#   cmake -DSETUP=<demo setup> -DROOT=<scratch system root> -P checkdemo.cmake

cmake_minimum_required(VERSION 3.25)

set(main_code "{1AACFF13-D34C-48F3-98ED-DA6158E081C3}")
set(codecs64_code "{34DCB2BA-33E0-45DB-B73B-3FC8877587B9}")
set(codecs32_code "{8146E6DA-2A53-4699-BB43-C2E8ECFEF48E}")
set(soundpack_code "{AEBCD8D3-A517-4F35-8E3F-37F54C6C1A0C}")
set(suite "${ROOT}/drive/Program Files/Corvane Marl Suite")
set(cache "${ROOT}/drive/ProgramData/MarlInstallerCache/${main_code}")

function(run_setup expected)
    execute_process(COMMAND "${SETUP}" ${ARGN}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(NOT rc STREQUAL "${expected}")
        message(FATAL_ERROR "setup ${ARGN} ended with '${rc}', expected ${expected}\n${out}\n${err}")
    endif()
endfunction()

# Reads the registry stand-in's database (read only, through python3's
# sqlite3): the stored path of an HKLM key, or the readable text of one of
# its values (names compared without regard to case, as the registry does);
# empty when missing.
set(registry_reader [=[
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
fold = sys.argv[3].casefold()
if sys.argv[2] == "key":
    row = db.execute("SELECT path FROM registry_keys WHERE hive = 'HKLM' AND fold = ?", (fold,)).fetchone()
else:
    row = db.execute("SELECT text FROM registry_values WHERE hive = 'HKLM' AND fold = ? AND name = ? "
                     "COLLATE NOCASE", (fold, sys.argv[4])).fetchone()
print(row[0] if row and row[0] is not None else "", end="")
]=])

function(registry_read out what key name)
    execute_process(COMMAND python3 -c "${registry_reader}" "${ROOT}/registry/registry.db" ${what} "${key}" "${name}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the registry database cannot be read: ${err}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The registry key at a path of names below the hive; empty when missing.
function(registry_key out path)
    registry_read(found key "${path}" "")
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(registry_value out key name)
    set(${out} "" PARENT_SCOPE)
    if(NOT key)
        return()
    endif()
    registry_read(found value "${key}" "${name}")
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(uninstall_key "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall")

file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
set(ENV{INSTALLER_SYSROOT} "${ROOT}")
set(ENV{QT_QPA_PLATFORM} "offscreen")

# Install: the main package, the 64-bit codecs (the default system is 64-bit
# Windows 7) and the add-on, each with its log, and the language in English.
run_setup(0 /S=1)
foreach(file ReadMe.txt Studio.ini Samples/Welcome.marlproj Codecs/codecs.ini "Sound Pack/Sounds.txt")
    if(NOT EXISTS "${suite}/${file}")
        message(FATAL_ERROR "the install left no ${suite}/${file}")
    endif()
endforeach()
file(READ "${suite}/Codecs/codecs.ini" codecs)
if(NOT codecs MATCHES "Platform=64")
    message(FATAL_ERROR "the 32-bit codecs were installed on 64-bit Windows")
endif()
foreach(code ${main_code} ${codecs64_code} ${soundpack_code})
    registry_key(entry "${uninstall_key}\\${code}")
    if(NOT entry)
        message(FATAL_ERROR "no Uninstall entry for ${code}")
    endif()
endforeach()
registry_key(entry "${uninstall_key}\\${codecs32_code}")
if(entry)
    message(FATAL_ERROR "the 32-bit codecs have an Uninstall entry")
endif()
registry_key(language_key "SOFTWARE\\Corvane\\Installer\\${main_code}")
registry_value(language "${language_key}" LangID)
if(NOT language STREQUAL "2057")
    message(FATAL_ERROR "LangID is '${language}', expected 2057")
endif()
foreach(log Studio Codecs64 SoundPack)
    if(NOT EXISTS "${cache}/${log}.log")
        message(FATAL_ERROR "no Windows Installer log ${cache}/${log}.log")
    endif()
endforeach()

# A forced removal takes the main package and the hidden codecs away; an
# add-on is not removed with the suite, so the sound pack stays.
run_setup(0 /X /S=1)
foreach(file ReadMe.txt Studio.ini Samples/Welcome.marlproj Codecs/codecs.ini)
    if(EXISTS "${suite}/${file}")
        message(FATAL_ERROR "the removal left ${suite}/${file}")
    endif()
endforeach()
foreach(code ${main_code} ${codecs64_code})
    registry_key(entry "${uninstall_key}\\${code}")
    if(entry)
        message(FATAL_ERROR "the removal left the Uninstall entry of ${code}")
    endif()
endforeach()
registry_key(entry "${uninstall_key}\\${soundpack_code}")
if(NOT entry OR NOT EXISTS "${suite}/Sound Pack/Sounds.txt")
    message(FATAL_ERROR "the removal took the add-on away")
endif()
