# Writes the resource collection of the installer's look.
# cmake -DIMAGE_LIST=<file> -DIMAGE_DIR=<dir> -DFONT_DIR=<dir> -DFONTS=<a;b;...>
#       -DOUTPUT=<qrc> -P makeqrc.cmake
# Every file is listed under the root ":/InstallerStyle/Resources/" by its
# bundle name, stored uncompressed (the pictures are PNG already).

file(STRINGS "${IMAGE_LIST}" images)
set(content "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/InstallerStyle/Resources\">\n")
foreach(image ${images})
    string(APPEND content "    <file alias=\"Images/${image}\">${IMAGE_DIR}/${image}</file>\n")
endforeach()
foreach(font ${FONTS})
    string(APPEND content "    <file alias=\"Fonts/CorvaneStandardMS/${font}\">${FONT_DIR}/${font}</file>\n")
endforeach()
string(APPEND content "</qresource>\n</RCC>\n")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
