# Writes the resource collection of the widget graphics plug-in.
# cmake -DIMAGE_LIST=<file> -DIMAGE_DIR=<dir> -DOUTPUT=<qrc> -P makeqrc.cmake
# Every picture is listed under the root ":/Resources/" by its name, with no
# subfolders, stored uncompressed (the pictures are PNG already).

file(STRINGS "${IMAGE_LIST}" images)
set(content "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/Resources\">\n")
foreach(image ${images})
    string(APPEND content "    <file alias=\"${image}\">${IMAGE_DIR}/${image}</file>\n")
endforeach()
string(APPEND content "</qresource>\n</RCC>\n")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
