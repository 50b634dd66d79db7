# Checks what keeps the file gate (platform/gate/) a layer of its own, from
# the sources as they stand:
# - the gate includes nothing of the services above it, and only the gate
#   lives in its folder (the disk's write limit and the instance lock are
#   the system stand-in's);
# - the gate's test seams are declared in a header of their own, included
#   by tests alone and by the gate's files that define them;
# - a descriptor's name ("/proc/self/fd/<n>") is made in one place, the
#   gate's held file, and no other held-file type stands beside it;
# - every sync to the disk takes the gate's one sync path (durability.cpp),
#   which the tests' seam watches.
#
#   cmake -DSOURCE=<repository> -P checkgatelayout.cmake

cmake_minimum_required(VERSION 3.25)

set(problems "")

# The product's sources: everything built into the program, its libraries,
# its tools and its benchmarks (tests/ is not).
file(GLOB_RECURSE product RELATIVE "${SOURCE}"
    "${SOURCE}/platform/*.cpp" "${SOURCE}/platform/*.h"
    "${SOURCE}/diagnostics/*.cpp" "${SOURCE}/diagnostics/*.h"
    "${SOURCE}/installer/*.cpp" "${SOURCE}/installer/*.h"
    "${SOURCE}/widgets/*.cpp" "${SOURCE}/widgets/*.h"
    "${SOURCE}/style/*.cpp" "${SOURCE}/style/*.h"
    "${SOURCE}/widgetart/*.cpp" "${SOURCE}/widgetart/*.h"
    "${SOURCE}/tools/*.cpp" "${SOURCE}/tools/*.h"
    "${SOURCE}/bench/*.cpp" "${SOURCE}/bench/*.h")

# Appends file to the list out when a line of it that is not a comment
# matches regex.
function(note_if file regex out)
    file(STRINGS "${SOURCE}/${file}" lines REGEX "^[ \t]*([^/ \t].*)?${regex}")
    if(lines)
        set(${out} "${${out}}" "${file}" PARENT_SCOPE)
    endif()
endfunction()

set(upward "")
set(seams "")
set(names "")
set(heldFiles "")
set(syncs "")
foreach(file IN LISTS product)
    if(file MATCHES "^platform/gate/")
        file(STRINGS "${SOURCE}/${file}" includes REGEX "^#include \"platform/[a-z]+/")
        list(FILTER includes EXCLUDE REGEX "^#include \"platform/gate/")
        if(includes)
            list(APPEND upward "${file}")
        endif()
    endif()
    if(NOT file MATCHES "^platform/gate/(durability|removal)\\.cpp$")
        note_if("${file}" "#include \"platform/gate/testseams\\.h\"" seams)
    endif()
    if(file MATCHES "\\.h$" AND NOT file STREQUAL "platform/gate/testseams.h")
        note_if("${file}" "void set(SyncCall|ClimbObserver)\\(" seams)
    endif()
    if(NOT file STREQUAL "platform/gate/heldfile.cpp")
        note_if("${file}" "\"/proc/self/fd" names)
    endif()
    if(NOT file STREQUAL "platform/gate/durability.cpp")
        note_if("${file}" "(fsync|fdatasync|syncfs)\\(" syncs)
    endif()
    if(NOT file STREQUAL "platform/gate/heldfile.h")
        note_if("${file}" "class [A-Za-z]*HeldFile( |$)" heldFiles)
    endif()
endforeach()

file(GLOB services RELATIVE "${SOURCE}/platform/gate" "${SOURCE}/platform/gate/diskspace.*"
    "${SOURCE}/platform/gate/instancelock.*")

# Appends a line to problems naming the files in the list called found,
# when there are any.
function(report found text)
    if(${found})
        list(JOIN ${found} " " files)
        set(problems "${problems}${text}: ${files}\n" PARENT_SCOPE)
    endif()
endfunction()

report(upward "The gate includes a service above it")
report(services "Services that use the gate lie in its folder")
report(seams "Product code declares or includes the gate's test seams")
report(names "A descriptor's name is made outside the gate's held file")
report(heldFiles "A held-file type beside the gate's")
report(syncs "A sync to the disk beside the gate's one sync path")

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "The gate stands alone.")
