# Runs a gallery program of tools/screenshots on the offscreen platform and
# checks that it saved its pictures and put a note in place of every widget
# whose pictures the bundle lacks.
#
#   cmake -DGALLERY=<program> -DOUTPUT=<folder> -DPICTURES=<a.png;b.png>
#         -DNOTES=<widget|widget> -P gallerynotes.cmake
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${GALLERY}" "${OUTPUT}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${GALLERY} ended with ${result}\n${output}\n${errors}")
endif()
foreach(picture ${PICTURES})
    if(NOT EXISTS "${OUTPUT}/${picture}")
        message(FATAL_ERROR "${GALLERY} saved no ${picture}\n${output}\n${errors}")
    endif()
endforeach()
string(REPLACE "|" ";" notes "${NOTES}")
foreach(note ${notes})
    string(FIND "${output}" "note: ${note}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${GALLERY} put no note in place of the ${note}\n${output}")
    endif()
endforeach()
message(STATUS "${GALLERY}: pictures saved, notes in place of: ${notes}")
