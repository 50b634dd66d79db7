# installer_generate_fonts(OUTPUT_DIR <dir> OUTPUTS <variable>)
# Builds the six faces of the style's type family into <dir> from the DejaVu
# Sans fonts of Debian's fonts-dejavu-core, with fonttools (python3-fonttools),
# and sets <variable> to the list of font files.

set(INSTALLER_FONT_FILES
    "Corvane Standard Multi v2.1.ttf"
    "Corvane Standard Multi Bold v2.1.ttf"
    "Corvane Standard Multi Italic v1.1.ttf"
    "Corvane Standard Multi Bold Italic v1.1.ttf"
    "Corvane Standard Multi Light v1.1.ttf"
    "Corvane Standard Multi Light Italic v1.1.ttf"
)

set(INSTALLER_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder of the DejaVu Sans fonts")

# The first Python 3 that has fonttools: Debian's own interpreter first, so
# that a Python on the PATH without the module does not get in the way.
if(NOT INSTALLER_FONTTOOLS_PYTHON)
    find_program(_installer_system_python python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(_installer_path_python python3)
    foreach(candidate ${_installer_system_python} ${_installer_path_python})
        execute_process(COMMAND ${candidate} -c "import fontTools"
            RESULT_VARIABLE _installer_fonttools_result OUTPUT_QUIET ERROR_QUIET)
        if(_installer_fonttools_result EQUAL 0)
            set(INSTALLER_FONTTOOLS_PYTHON ${candidate} CACHE FILEPATH "Python 3 with fonttools")
            break()
        endif()
    endforeach()
endif()
if(NOT INSTALLER_FONTTOOLS_PYTHON)
    message(FATAL_ERROR "No Python 3 with fonttools found (package python3-fonttools)")
endif()
foreach(_installer_font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS "${INSTALLER_DEJAVU_DIR}/${_installer_font}")
        message(FATAL_ERROR "${INSTALLER_DEJAVU_DIR}/${_installer_font} not found (package fonts-dejavu-core)")
    endif()
endforeach()

function(installer_generate_fonts)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR;OUTPUTS" "" ${ARGN})
    set(outputs)
    foreach(font ${INSTALLER_FONT_FILES})
        list(APPEND outputs "${ARG_OUTPUT_DIR}/${font}")
    endforeach()
    set(script "${PROJECT_SOURCE_DIR}/tools/fontgen/fontgen.py")
    add_custom_command(OUTPUT ${outputs}
        COMMAND ${INSTALLER_FONTTOOLS_PYTHON} ${script}
            --regular "${INSTALLER_DEJAVU_DIR}/DejaVuSans.ttf"
            --bold "${INSTALLER_DEJAVU_DIR}/DejaVuSans-Bold.ttf"
            --output-dir "${ARG_OUTPUT_DIR}"
        DEPENDS ${script} "${INSTALLER_DEJAVU_DIR}/DejaVuSans.ttf" "${INSTALLER_DEJAVU_DIR}/DejaVuSans-Bold.ttf"
        COMMENT "Building the style's fonts"
        VERBATIM)
    set(${ARG_OUTPUTS} ${outputs} PARENT_SCOPE)
endfunction()
