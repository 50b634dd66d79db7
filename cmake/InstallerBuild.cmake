# Shared build settings of the project's libraries, programs and tests.

include(InstallerPrecompiledHeaders)

# Strict Qt settings and warnings for the project's own libraries and programs.
add_library(installer_strict INTERFACE)
target_compile_definitions(installer_strict INTERFACE
    QT_NO_FOREACH
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
)
target_compile_options(installer_strict INTERFACE -Wall -Wextra -Wno-unused-parameter)

# Settings for test programs: the same warnings, without the string cast rules.
add_library(installer_test_settings INTERFACE)
target_compile_definitions(installer_test_settings INTERFACE
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
)
target_compile_options(installer_test_settings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# installer_add_test(<name> SOURCES ... [LIBRARIES ...] LABEL <area> [GUI])
# Builds one QtTest program and registers it with CTest. GUI tests run on the
# offscreen platform. Every test gets its own empty system root through
# INSTALLER_SYSROOT unless it sets one itself.
function(installer_add_test name)
    cmake_parse_arguments(ARG "GUI" "LABEL;TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${name} PRIVATE Qt6::Test installer_test_settings installer_testsupport ${ARG_LIBRARIES})
    installer_test_precompiled_headers(${name})
    add_test(NAME ${name} COMMAND ${name})
    set(env "INSTALLER_SYSROOT=${CMAKE_CURRENT_BINARY_DIR}/${name}.sysroot")
    if(ARG_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # QtTest ends a test function after 5 minutes of its own; on a slow or
    # loaded machine one long row of a table may take that, so a function
    # may take as long as the whole program is allowed.
    list(APPEND env "QTEST_FUNCTION_TIMEOUT=${ARG_TIMEOUT}000")
    # Until CTest has timed a run, the tests allowed longest start first, so
    # that parallel jobs end close together.
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABEL}"
        ENVIRONMENT "${env}"
        TIMEOUT ${ARG_TIMEOUT}
        COST ${ARG_TIMEOUT})
endfunction()

# lrelease of Qt 6 (qt6-l10n-tools); Debian keeps it in Qt's own bin folder.
get_target_property(_installer_qmake Qt6::qmake IMPORTED_LOCATION)
if(_installer_qmake)
    get_filename_component(_installer_qt_bin "${_installer_qmake}" DIRECTORY)
endif()
find_program(INSTALLER_LRELEASE lrelease
    HINTS ${_installer_qt_bin} /usr/lib/qt6/bin
    NO_DEFAULT_PATH)
find_program(INSTALLER_LRELEASE lrelease)
if(NOT INSTALLER_LRELEASE)
    message(FATAL_ERROR "lrelease of Qt 6 not found (package qt6-l10n-tools)")
endif()
# lupdate, of the same package: the catalogue test reads the sources with it.
find_program(INSTALLER_LUPDATE lupdate
    HINTS ${_installer_qt_bin} /usr/lib/qt6/bin
    NO_DEFAULT_PATH)
find_program(INSTALLER_LUPDATE lupdate)

# installer_compile_translations(<target> OUTPUT_DIRECTORY <dir> FILES <a.ts> ...)
# Compiles .ts catalogues into .qm files in <dir> when <target> is built.
function(installer_compile_translations target)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "FILES" ${ARGN})
    set(outputs)
    foreach(ts ${ARG_FILES})
        get_filename_component(ts_abs "${ts}" ABSOLUTE)
        get_filename_component(base "${ts}" NAME_WE)
        set(qm "${ARG_OUTPUT_DIRECTORY}/${base}.qm")
        add_custom_command(OUTPUT "${qm}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${ARG_OUTPUT_DIRECTORY}"
            COMMAND ${INSTALLER_LRELEASE} -silent "${ts_abs}" -qm "${qm}"
            DEPENDS "${ts_abs}"
            VERBATIM)
        list(APPEND outputs "${qm}")
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
