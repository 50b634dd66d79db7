# Runs scripts/demo as a person does on a machine without a display, with
# arguments that ask for something other than an install, and with none and
# with /X on a root where a newer version of the suite is installed and on
# one where only the add-on is. Checks that the script says what the run
# does before it runs it, and how it ended after it. The demo's web server stays off (DEMO_WEB=0).
#
#   cmake -DSOURCE=<repository> -DBUILD=<build folder> -DSCRATCH=<scratch folder>
#         -DSTANDIN_INSTALL=<standininstall program> -P checkdemoscript.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(ENV{BUILD_DIR} "${BUILD}")
set(ENV{DEMO_WEB} "0")
set(ENV{JOBS} "1")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{DEMO_FRESH})

# The demo root of the build folder, set aside while a test puts a root of
# its own in its place (demo_root_set_aside), and put back after it, also
# when the test fails; a root left aside by a run that was killed goes back
# at the next start.
set(demo_root "${BUILD}/demo/sysroot")
set(kept_root "${SCRATCH}.kept-sysroot")
set(demo_root_set_aside FALSE)
function(put_back_demo_root)
    file(REMOVE_RECURSE "${demo_root}")
    if(EXISTS "${kept_root}")
        file(RENAME "${kept_root}" "${demo_root}")
    endif()
endfunction()
if(EXISTS "${kept_root}")
    put_back_demo_root()
endif()

function(fail text)
    if(demo_root_set_aside)
        put_back_demo_root()
    endif()
    message(FATAL_ERROR "${text}")
endfunction()

# Runs the script with the arguments after `does`; fails unless it told,
# before the run, that the installer runs silently and does what `does`
# says. Leaves the exit code and the output in demo_code and demo_output.
function(run_demo does)
    execute_process(COMMAND sh "${SOURCE}/scripts/demo" ${ARGN}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
    string(JOIN " " arguments ${ARGN})
    set(told "demo: no display, so the installer runs silently (/S=1) and ${does}:\n")
    if(arguments STREQUAL "")
        string(APPEND told "                     ${BUILD}/demo/setup /S=1\n")
    else()
        string(APPEND told "                     ${BUILD}/demo/setup /S=1 ${arguments}\n")
    endif()
    string(FIND "${out}" "${told}" at)
    if(at LESS 0)
        fail("scripts/demo ${arguments} did not say before the run:\n${told}\nIt said:\n${out}\n${err}")
    endif()
    set(demo_code "${rc}" PARENT_SCOPE)
    set(demo_output "${out}" PARENT_SCOPE)
endfunction()

# Lays a new demo root with only the package installed on it, by the
# Windows Installer stand-in; fails, naming what, unless it leaves the file
# or folder installed.
function(install_alone package installed what)
    file(REMOVE_RECURSE "${demo_root}")
    file(MAKE_DIRECTORY "${demo_root}")
    set(ENV{INSTALLER_SYSROOT} "${demo_root}")
    execute_process(COMMAND "${STANDIN_INSTALL}" "${package}" RESULT_VARIABLE rc ERROR_VARIABLE err)
    unset(ENV{INSTALLER_SYSROOT})
    if(NOT rc STREQUAL "0" OR NOT EXISTS "${installed}")
        fail("${what} could not be installed on the demo root: ${rc} ${err}")
    endif()
endfunction()

function(expect_ending code outcome)
    set(line "demo: the installer ended with exit code ${code} (${outcome})\n")
    string(FIND "${demo_output}" "${line}" at)
    if(at LESS 0)
        fail("expected the closing line\n${line}in:\n${demo_output}")
    endif()
endfunction()

# The web-update check installs nothing, whatever it finds (no server, or
# the demo's own when it runs) or when it cannot take place (a demo that
# runs meanwhile holds the root).
run_demo("checks the web for updates and installs nothing" /CHECK_WU)
if(demo_code STREQUAL "0")
    expect_ending(0 "no update on the web")
elseif(demo_code STREQUAL "1")
    expect_ending(1 "an update was found on the web")
elseif(demo_code STREQUAL "2")
    expect_ending(2 "no check took place; the debug output above says why")
else()
    message(FATAL_ERROR "scripts/demo /CHECK_WU ended with '${demo_code}':\n${demo_output}")
endif()

# An unpack, with another switch character.
run_demo("unpacks the payload into ${SCRATCH}/unpacked and installs nothing" "-U=${SCRATCH}/unpacked")
if(NOT demo_code STREQUAL "0")
    message(FATAL_ERROR "scripts/demo -U= ended with '${demo_code}':\n${demo_output}")
endif()
expect_ending(0 "success")
if(NOT EXISTS "${SCRATCH}/unpacked/Installer/Configuration.icf")
    message(FATAL_ERROR "the unpack left no ${SCRATCH}/unpacked/Installer/Configuration.icf")
endif()
file(REMOVE_RECURSE "${SCRATCH}")

# A newer Corvane Marl Studio installed on the demo root by its own setup
# (or by a web update whose unpack cache is gone since): a run without
# arguments and one with /X both say so, change nothing, and end with 1.
# The demo root of the build folder is set aside for it and put back after.
if(EXISTS "${demo_root}")
    file(RENAME "${demo_root}" "${kept_root}")
endif()
set(demo_root_set_aside TRUE)
set(studio "${demo_root}/drive/Program Files/Corvane Marl Suite/Studio.ini")
install_alone("${BUILD}/demo/web/packages/MarlStudio.msi" "${studio}" "Studio 2.6")
foreach(arguments "" "/X")
    if(arguments STREQUAL "")
        run_demo("installs nothing: a newer version (Corvane Marl Studio 2.6.0) is installed, and it says so")
    else()
        run_demo("removes nothing: a newer version (Corvane Marl Studio 2.6.0) is installed, and it says so"
            ${arguments})
    endif()
    if(NOT demo_code STREQUAL "1")
        fail("scripts/demo ${arguments} on a newer Studio ended with '${demo_code}':\n${demo_output}")
    endif()
    expect_ending(1 "a newer version is installed; nothing was changed")
    if(NOT EXISTS "${studio}")
        fail("scripts/demo ${arguments} removed the newer Studio:\n${demo_output}")
    endif()
endforeach()

# Only the add-on Sound Pack installed, as a removal of the suite leaves it:
# /X has nothing of the suite to remove, says so, and ends with 1 (1605);
# a run without arguments installs the suite.
set(sound_pack_folder "${demo_root}/drive/Program Files/Corvane Marl Suite/Sound Pack")
install_alone("${BUILD}/demo/payload/Packages/SoundPack/Setup/MarlSoundPack.msi" "${sound_pack_folder}"
    "the Sound Pack")
run_demo("removes nothing: no package of the suite is installed on this root (only the add-on Corvane Marl \
Sound Pack, which a removal of the suite leaves), so it ends with exit code 1 (Windows Installer's 1605)" /X)
if(NOT demo_code STREQUAL "1")
    fail("scripts/demo /X on the Sound Pack alone ended with '${demo_code}':\n${demo_output}")
endif()
expect_ending(1 "nothing was removed")
if(NOT EXISTS "${sound_pack_folder}")
    fail("scripts/demo /X removed the Sound Pack:\n${demo_output}")
endif()
run_demo("installs the suite (only its add-on Corvane Marl Sound Pack is installed on this root)")
if(NOT demo_code STREQUAL "0")
    fail("scripts/demo on the Sound Pack alone ended with '${demo_code}':\n${demo_output}")
endif()
expect_ending(0 "success")
if(NOT EXISTS "${studio}")
    fail("scripts/demo on the Sound Pack alone did not install the suite:\n${demo_output}")
endif()
put_back_demo_root()
