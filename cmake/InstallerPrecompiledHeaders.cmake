# Precompiled headers: the toolkit's headers that most files of a target
# include, parsed once per target instead of once per file.
#
# A library with many files gets a header of its own. A test program has
# one or two files, so the tests share one precompiled header per kind
# (REUSE_FROM): a small library per kind is built with the same settings as
# the tests of that kind, and every such test reuses its header. The kinds
# follow what a test links, for the toolkit's headers read the QT_*_LIB
# definitions: a test whose definitions differ from its kind's (one that
# links Qt Network, say) is given no shared header and compiles as before.
#
# A compiler cache does not cache files built with a precompiled header
# unless it is told to, so with a compiler launcher the headers are off by
# default.

if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(_installer_pch_default OFF)
else()
    set(_installer_pch_default ON)
endif()
option(INSTALLER_PRECOMPILED_HEADERS "Build with precompiled headers of the toolkit"
    ${_installer_pch_default})

set(INSTALLER_PCH_CORE
    <memory> <functional> <algorithm> <atomic> <vector>
    <QtCore/QByteArray> <QtCore/QString> <QtCore/QStringList> <QtCore/QList>
    <QtCore/QMap> <QtCore/QHash> <QtCore/QSet> <QtCore/QVariant>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QCoreApplication>
    <QtCore/QFile> <QtCore/QDir> <QtCore/QFileInfo> <QtCore/QMutex>
    <QtCore/QTimer> <QtCore/QElapsedTimer> <QtCore/QRegularExpression>)
set(INSTALLER_PCH_GUI ${INSTALLER_PCH_CORE}
    <QtGui/QColor> <QtGui/QFont> <QtGui/QIcon> <QtGui/QImage> <QtGui/QPixmap>
    <QtGui/QPainter>)
set(INSTALLER_PCH_WIDGETS ${INSTALLER_PCH_GUI}
    <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QStyle>
    <QtWidgets/QStyleOption> <QtWidgets/QLabel> <QtWidgets/QAbstractButton>
    <QtWidgets/QFrame> <QtWidgets/QHBoxLayout> <QtWidgets/QVBoxLayout>
    <QtWidgets/QMenu> <QtWidgets/QToolButton>)

# installer_precompile_headers(<target> CORE|GUI|WIDGETS)
# Gives a library or program of the project a precompiled header of its own.
function(installer_precompile_headers target kind)
    if(INSTALLER_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${INSTALLER_PCH_${kind}})
    endif()
endfunction()

# The tests' shared headers. Qt Test defines the folder of each test's
# sources and build (QT_TESTCASE_SOURCEDIR, QT_TESTCASE_BUILDDIR), which its
# headers read, so a header is shared by the tests of one folder only: a
# host library per folder and kind, built with the settings of
# installer_add_test, where the folder has two tests of the kind or more.
set(_installer_test_pch_module_CORE Qt6::Core)
set(_installer_test_pch_module_GUI Qt6::Gui)
set(_installer_test_pch_module_WIDGETS Qt6::Widgets)
set(_installer_test_pch_files_CORE ${INSTALLER_PCH_CORE} <QtTest/QtTest>)
set(_installer_test_pch_files_GUI ${INSTALLER_PCH_GUI} <QtTest/QtTest>)
set(_installer_test_pch_files_WIDGETS ${INSTALLER_PCH_WIDGETS} <QtTest/QtTest>)

# The Qt modules whose definitions a target's files see, through the
# project's libraries too (Qt Test aside, which every test links), and any
# other library that hands on compile flags.
function(_installer_qt_modules target out)
    get_target_property(queue ${target} LINK_LIBRARIES)
    set(seen)
    set(modules)
    while(queue)
        list(POP_FRONT queue item)
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        if(NOT TARGET ${item})
            continue()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
            continue()
        endif()
        if(item MATCHES "^Qt6::(.*)$")
            set(module ${CMAKE_MATCH_1})
            get_target_property(definitions ${item} INTERFACE_COMPILE_DEFINITIONS)
            if(definitions MATCHES "QT_[A-Z]+_LIB")
                list(APPEND modules ${module})
            endif()
        elseif(NOT item STREQUAL "installer_test_settings")
            # A library that hands on flags of its own (GLib's -D_REENTRANT,
            # say) makes the shared header unusable.
            get_target_property(definitions ${item} INTERFACE_COMPILE_DEFINITIONS)
            get_target_property(options ${item} INTERFACE_COMPILE_OPTIONS)
            if(definitions OR options)
                list(APPEND modules "flags of ${item}")
            endif()
        endif()
        get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND queue ${interface})
        endif()
    endwhile()
    list(REMOVE_DUPLICATES modules)
    list(REMOVE_ITEM modules Test)
    list(SORT modules)
    set(${out} "${modules}" PARENT_SCOPE)
endfunction()

# Run once at the end of each folder that adds tests.
function(_installer_share_test_headers)
    get_directory_property(tests INSTALLER_PCH_TESTS)
    foreach(kind CORE GUI WIDGETS)
        set(tests_${kind})
    endforeach()
    foreach(test ${tests})
        _installer_qt_modules(${test} modules)
        if(modules STREQUAL "Core")
            list(APPEND tests_CORE ${test})
        elseif(modules STREQUAL "Core;Gui")
            list(APPEND tests_GUI ${test})
        elseif(modules STREQUAL "Core;Gui;Widgets")
            list(APPEND tests_WIDGETS ${test})
        endif()
    endforeach()
    file(RELATIVE_PATH folder ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    string(MAKE_C_IDENTIFIER "${folder}" folder)
    foreach(kind CORE GUI WIDGETS)
        list(LENGTH tests_${kind} count)
        if(count LESS 2)
            continue()
        endif()
        string(TOLOWER "pch_${folder}_${kind}" host)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp)
        if(NOT EXISTS ${source})
            file(WRITE ${source} "// Host of the precompiled header shared by this folder's tests.\n")
        endif()
        add_library(${host} STATIC ${source})
        target_link_libraries(${host} PRIVATE Qt6::Test installer_test_settings installer_testsupport
            ${_installer_test_pch_module_${kind}})
        target_precompile_headers(${host} PRIVATE ${_installer_test_pch_files_${kind}})
        foreach(test ${tests_${kind}})
            target_precompile_headers(${test} REUSE_FROM ${host})
        endforeach()
    endforeach()
endfunction()

# installer_test_precompiled_headers(<test target>)
# Lets a test share its folder's precompiled header of its kind. Decided at
# the end of the folder, when everything the test links is known.
function(installer_test_precompiled_headers target)
    if(NOT INSTALLER_PRECOMPILED_HEADERS)
        return()
    endif()
    get_directory_property(tests INSTALLER_PCH_TESTS)
    if(NOT tests)
        cmake_language(DEFER CALL _installer_share_test_headers)
    endif()
    set_property(DIRECTORY APPEND PROPERTY INSTALLER_PCH_TESTS ${target})
endfunction()
