# Checks what keeps the file gate (platform/gate/) a layer of its own, from
# the sources as they stand:
# - the gate includes nothing above it: an include of a gate file, however
#   it is spelled ("platform/...", <platform/...>, "../system/...",
#   "config/..."), names no file of the sources outside platform/gate/;
#   and only the gate lives in its folder (the disk's write limit and the
#   instance lock are the system stand-in's);
# - the gate's test seams are declared in a header of their own
#   (testseams.h), which only tests and the gate's files that define a seam
#   include; no other product code names a seam;
# - a descriptor's name is made in one place, the gate's held file
#   (heldfile.*): nowhere else is "/proc/self/fd/", "/dev/fd/" or another
#   process's descriptor folder (/proc/<pid>/fd) named, whole or put
#   together from pieces;
# - no other type holds a descriptor beside the held file. Outside
#   heldfile.*:
#   - no class or struct has a destructor that closes (passes to close(),
#     or to a function of that name such as closeKeepingErrno()) an int
#     member of it, or the ints of a member that holds them (a
#     std::vector<int>, an int array), each by a loop over it or by an
#     element of it; a member function the destructor calls (a release()
#     that closes all) counts as the destructor's own;
#   - nothing holds an int in a std::unique_ptr with a deleter of its own;
#   - nothing closes an int kept in a member of something else (x.fd,
#     x->fd, x[i].fd), as a record of a walk holding its folders would;
# - every sync to the disk (fsync, fdatasync, syncfs, sync_file_range,
#   msync, sync(), a file opened with O_SYNC or O_DSYNC) takes the gate's
#   one sync path (durability.cpp), which the tests' seam watches.
#
# The sources are read as text without their comments. What a macro puts
# together, a name assembled from constants of another file, a descriptor
# copied out of a member before it is closed, or a close reached from a
# destructor through more than one call, is beyond the check.
#
#   cmake -DSOURCE=<repository> -P checkgatelayout.cmake

cmake_minimum_required(VERSION 3.25)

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
list(SORT product)

# The held file's home, the one sync path, the seams' header.
set(heldFileHome "^platform/gate/heldfile\\.(h|cpp)$")
set(syncPath "platform/gate/durability.cpp")
set(seamsHeader "platform/gate/testseams.h")

# Where the compiler looks for an include besides the including file's own
# folder (the include folders the product's targets set).
set(includeRoots "${SOURCE}" "${SOURCE}/installer")
# The first folder of an include that names the sources, found or not.
set(sourceFolders platform installer diagnostics config engine wizard widgets style widgetart tools bench demo tests)

# A statement's end: the source's ';' becomes this character, as CMake
# would read a ';' as the end of a list item.
string(ASCII 30 eos)
# The mark of a class's opening brace while its inner blocks are folded.
string(ASCII 31 mark)
set(name "[A-Za-z_][A-Za-z0-9_]*")

set_property(GLOBAL PROPERTY problems "")
# One line of the report: what is wrong, where, and what showed it.
function(problem text file detail)
    string(REGEX REPLACE "[ \t\n${eos}]+" " " detail "${detail}")
    string(STRIP "${detail}" detail)
    set_property(GLOBAL APPEND PROPERTY problems "${text}: ${file} (${detail})")
endfunction()

# The text of a source file as the rules read it: without comments, the
# escapes inside literals ("\\", "\"") and any other backslash replaced by
# '#', brackets by parentheses and ';' by the statement mark above.
function(read_code file out)
    file(READ "${SOURCE}/${file}" text)
    string(REGEX REPLACE "\\\\." "#" text "${text}")
    string(REPLACE "\\" "#" text "${text}")
    string(REPLACE "'\"'" "'#'" text "${text}")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
    # A line comment starts a line or follows a blank or a statement's
    # punctuation (never a ':', as "https://" in a literal does).
    string(REGEX REPLACE "(^|[ \t\n;{}(),])//[^\n]*" "\\1" text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE ";" "${eos}" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The file of the sources an include in file names (relative to SOURCE),
# or "" when it names none; outside is set when the name leads out of the
# sources or names a missing file of them.
function(resolve_include file include quoted out outside)
    set(${outside} FALSE PARENT_SCOPE)
    set(${out} "" PARENT_SCOPE)
    get_filename_component(folder "${file}" DIRECTORY)
    set(candidates "")
    if(IS_ABSOLUTE "${include}")
        list(APPEND candidates "${include}")
    else()
        if(quoted)
            list(APPEND candidates "${SOURCE}/${folder}/${include}")
        endif()
        foreach(root IN LISTS includeRoots)
            list(APPEND candidates "${root}/${include}")
        endforeach()
    endif()
    foreach(candidate IN LISTS candidates)
        cmake_path(NORMAL_PATH candidate)
        cmake_path(IS_PREFIX SOURCE "${candidate}" NORMALIZE inside)
        if(inside AND EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
            cmake_path(RELATIVE_PATH candidate BASE_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE relative)
            set(${out} "${relative}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    # Nothing found: a name that climbs ("..") is read from the including
    # file's folder; a name that starts with a folder of the sources names
    # them all the same.
    if(include MATCHES "(^|/)\\.\\.(/|$)")
        set(relative "${folder}/${include}")
        cmake_path(NORMAL_PATH relative)
        set(${out} "${relative}" PARENT_SCOPE)
        set(${outside} TRUE PARENT_SCOPE)
    elseif(include MATCHES "^([^/]+)/")
        if(CMAKE_MATCH_1 IN_LIST sourceFolders)
            set(${out} "${include}" PARENT_SCOPE)
            set(${outside} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

# The includes of a file's text: each as its line, then "quote" or "angle"
# and the name, or "unread" for a line whose name the check cannot read.
function(includes_of text out)
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[^\n]*" lines "${text}")
    set(found "")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
            list(APPEND found "quote" "${CMAKE_MATCH_1}")
        elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
            list(APPEND found "angle" "${CMAKE_MATCH_1}")
        else()
            string(STRIP "${line}" line)
            list(APPEND found "unread" "${line}")
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The seams the header declares, by name.
read_code("${seamsHeader}" seamsText)
string(REGEX MATCHALL "void[ \t\n]+${name}[ \t\n]*\\(" seamDeclarations "${seamsText}")
set(seams "")
foreach(declaration IN LISTS seamDeclarations)
    string(REGEX REPLACE "^void[ \t\n]+(${name}).*" "\\1" seam "${declaration}")
    list(APPEND seams "${seam}")
endforeach()
list(JOIN seams "|" seamNames)

# A call that closes what its argument names: close(), ::close(), or a free
# function with "close" in its name (closeKeepingErrno), never a member's
# close() through '.' or '->'; up to the end of its argument.
set(closeCall "(^|[^A-Za-z0-9_.>:])(::)?(${name}::)*[A-Za-z0-9_]*[Cc]lose[A-Za-z0-9_]*[ \t\n]*\\([ \t\n]*[^) \t\n][^)]*")
# A block of up to four levels of blocks within it.
set(block "\\{([^{}]|\\{([^{}]|\\{([^{}]|\\{[^{}]*\\})*\\})*\\})*\\}")
# A call of a function by its bare name (not through '.', '->' or '::'):
# a member function of the type whose code holds it.
set(bareCall "(^|[^A-Za-z0-9_.>:~])(${name})[ \t\n]*\\(")
# A close call (close(), closeKeepingErrno(), syncAndClose()) whose
# argument is an int kept in a member of something else: x.fd, x->fd,
# x(i).fd (a destructor that closes its own members is judged below).
set(memberClose "(^|[^A-Za-z0-9_.>:])(::)?(${name}::)*([A-Za-z0-9]*And)?([Cc]lose)([A-Z][A-Za-z0-9_]*)?[ \t\n]*\\([ \t\n]*${name}[ \t\n]*(\\([^()]*\\))?[ \t\n]*(\\.|->)[ \t\n]*${name}[ \t\n]*[),]")
set(keywords "if|for|while|switch|return|sizeof|alignof|decltype|catch|static_cast|reinterpret_cast|const_cast|dynamic_cast|delete|new|throw|defined")

# What code (a destructor's body, or of a function it calls) closes, into
# the lists closed_<type>: the names in the arguments of its close calls,
# and the container a loop variable that is closed runs over
# ("for (int fd : m_fds) close(fd)" closes m_fds); sets closes_<type>.
function(note_closes type code)
    string(REGEX MATCHALL "${closeCall}" calls "${code}")
    if(NOT calls)
        return()
    endif()
    string(REGEX MATCHALL "${name}" closed "${calls}")
    string(REGEX MATCHALL "for[ \t\n]*\\([^:)${eos}]*[^A-Za-z0-9_:]${name}[ \t\n]*:[ \t\n]*(std::as_const[ \t\n]*\\()?[ \t\n]*(this->)?${name}"
        loops "${code}")
    foreach(loop IN LISTS loops)
        string(REGEX REPLACE ".*[^A-Za-z0-9_:](${name})[ \t\n]*:[^:].*" "\\1" variable "${loop}")
        string(REGEX REPLACE ".*[^A-Za-z0-9_](${name})$" "\\1" container "${loop}")
        if(variable IN_LIST closed)
            list(APPEND closed "${container}")
        endif()
    endforeach()
    set(closed_${type} ${closed_${type}} ${closed} PARENT_SCOPE)
    set(closes_${type} TRUE PARENT_SCOPE)
endfunction()

set(closingTypes "")
set(helperTypes "")
foreach(file IN LISTS product)
    read_code("${file}" text)
    set(inGate FALSE)
    if(file MATCHES "^platform/gate/")
        set(inGate TRUE)
    endif()

    # Includes: the gate's reach nothing above it; the seams' header is
    # reached only from the gate's files that define a seam.
    set(includes "")
    if(inGate OR text MATCHES "testseams")
        includes_of("${text}" includes)
    endif()
    while(includes)
        list(POP_FRONT includes kind include)
        if(kind STREQUAL "unread")
            if(inGate)
                problem("The gate includes what the check cannot read" "${file}" "${include}")
            endif()
            continue()
        endif()
        # Only the gate's includes, and those of the seams' header by name,
        # matter below.
        if(NOT inGate AND NOT include MATCHES "(^|/)testseams\\.h$")
            continue()
        endif()
        set(quoted FALSE)
        if(kind STREQUAL "quote")
            set(quoted TRUE)
        endif()
        resolve_include("${file}" "${include}" ${quoted} target outside)
        if(inGate AND target AND NOT target MATCHES "^platform/gate/")
            problem("The gate includes code above it" "${file}" "${include}")
        endif()
        if(target STREQUAL seamsHeader AND NOT outside AND NOT file STREQUAL seamsHeader)
            if(NOT inGate)
                problem("Product code includes the gate's test seams" "${file}" "${include}")
            elseif(NOT seamNames OR NOT text MATCHES "(^|[^A-Za-z0-9_:])(${seamNames})[ \t\n]*\\([^)]*\\)[ \t\n]*\\{")
                problem("A gate file includes the test seams and defines none" "${file}" "${include}")
            endif()
        endif()
    endwhile()

    # The seams are named in the gate alone, and declared in their header.
    if(seamNames AND NOT file STREQUAL seamsHeader)
        if(NOT inGate AND text MATCHES "(^|[^A-Za-z0-9_])(${seamNames})([^A-Za-z0-9_]|$)")
            problem("Product code names the gate's test seams" "${file}" "${CMAKE_MATCH_2}")
        elseif(inGate AND file MATCHES "\\.h$"
               AND text MATCHES "(^|[^A-Za-z0-9_])(${seamNames})[ \t\n]*\\([^)]*\\)[ \t\n]*${eos}")
            problem("A seam is declared outside the seams' header" "${file}" "${CMAKE_MATCH_2}")
        endif()
    endif()

    # A descriptor's name, whole or in pieces (only a file that names
    # /proc or /dev in a literal can make one).
    if(NOT file MATCHES "${heldFileHome}" AND text MATCHES "[/\"](proc|dev)[/\"]")
        set(descriptorFolder "(/proc/+([^/]*/+)*|/dev/+)fd(/|$)")
        # The literals of one statement, put together (adjacent literals,
        # and literals joined with what comes between them).
        string(REGEX MATCHALL "\"[^\"\n]*\"([^${eos}{}\"]*\"[^\"\n]*\")*" runs "${text}")
        set(descriptorName "")
        foreach(run IN LISTS runs)
            string(REGEX REPLACE "\"([^\"]*)\"[^\"]*" "\\1" joined "${run}")
            if(joined MATCHES "${descriptorFolder}")
                set(descriptorName "${joined}")
                break()
            endif()
        endforeach()
        # The pieces kept apart: the process's folder (or /dev) at the end
        # of one literal, "fd" at the start of another.
        string(REGEX MATCHALL "\"[^\"\n]*\"" literals "${text}")
        set(folderPiece "")
        set(fdPiece "")
        foreach(literal IN LISTS literals)
            if(literal MATCHES "(^\"|/)(proc(/+(self|thread-self))?|dev)/*\"$")
                set(folderPiece "${literal}")
            elseif(literal MATCHES "^\"/*fd(/|\"$)")
                set(fdPiece "${literal}")
            endif()
        endforeach()
        if(NOT descriptorName AND folderPiece AND fdPiece)
            set(descriptorName "${folderPiece} ${fdPiece}")
        endif()
        if(descriptorName)
            problem("A descriptor's name is made outside the gate's held file" "${file}" "${descriptorName}")
        endif()
    endif()

    # Syncs to the disk.
    if(NOT file STREQUAL syncPath)
        if(text MATCHES "(^|[^A-Za-z0-9])(fsync|fdatasync|syncfs|sync_file_range2?|msync|O_D?SYNC|O_RSYNC)([^A-Za-z0-9_]|$)")
            problem("A sync to the disk beside the gate's one sync path" "${file}" "${CMAKE_MATCH_2}")
        elseif(text MATCHES "(^|[^A-Za-z0-9_.>:])(::)?sync[ \t\n]*\\(|(SYS_|__NR_)sync([^A-Za-z0-9_]|$)")
            problem("A sync to the disk beside the gate's one sync path" "${file}" "sync")
        endif()
    endif()

    # Destructors that close a descriptor, and the classes they belong to
    # (read with their literals emptied: a brace in one is no block); the
    # member functions a destructor calls are looked at below.
    string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" bare "${text}")
    string(REGEX REPLACE "'[^'\n]*'" "''" bare "${bare}")
    set(code_${file} "${bare}")
    if(NOT file MATCHES "${heldFileHome}" AND bare MATCHES "~")
        string(REGEX MATCHALL "~[ \t]*${name}[ \t\n]*\\([^)]*\\)[^{}${eos}]*${block}" destructors "${bare}")
        foreach(destructor IN LISTS destructors)
            string(REGEX REPLACE "^~[ \t]*(${name}).*" "\\1" type "${destructor}")
            note_closes("${type}" "${destructor}")
            if(closes_${type})
                list(APPEND closingTypes "${type}")
            endif()
            string(REGEX REPLACE "^[^{]+" "" body "${destructor}")
            string(REGEX MATCHALL "${bareCall}" calls "${body}")
            foreach(call IN LISTS calls)
                string(REGEX REPLACE ".*[^A-Za-z0-9_](${name})[ \t\n]*\\($" "\\1" helper "(${call}")
                if(NOT helper MATCHES "^(${keywords})$" AND NOT helper MATCHES "[Cc]lose")
                    list(APPEND helperTypes "${type}")
                    list(APPEND helpers_${type} "${helper}")
                endif()
            endforeach()
        endforeach()
    endif()

    if(NOT file MATCHES "${heldFileHome}")
        # An int held with a deleter of its own.
        if(bare MATCHES "unique_ptr[ \t\n]*<[ \t\n]*(const[ \t\n]+)?int[ \t\n]*,[^>${eos}]*>")
            problem("A held-descriptor type beside the gate's held file" "${file}" "${CMAKE_MATCH_0}")
        endif()
        # A descriptor kept in a member of something else, closed there
        # (an element's member too: levels(i).fd, its brackets read as
        # parentheses).
        if(bare MATCHES "${memberClose}")
            problem("A held-descriptor type beside the gate's held file" "${file}" "${CMAKE_MATCH_0}")
        endif()
    endif()

    # The old spelling of a second held file.
    if(NOT file MATCHES "${heldFileHome}"
       AND text MATCHES "(class|struct)[ \t\n]+([A-Za-z]*HeldFile)([ \t\n]+final)?[ \t\n]*(:[^{${eos}]*)?\\{")
        problem("A held-file type beside the gate's" "${file}" "${CMAKE_MATCH_2}")
    endif()
endforeach()

# The member functions a destructor calls, defined in the class or out of
# it: what they close, the destructor closes.
list(REMOVE_DUPLICATES helperTypes)
foreach(type IN LISTS helperTypes)
    list(REMOVE_DUPLICATES helpers_${type})
    foreach(file IN LISTS product)
        if(file MATCHES "${heldFileHome}")
            continue()
        endif()
        set(text "${code_${file}}")
        foreach(helper IN LISTS helpers_${type})
            string(FIND "${text}" "${helper}" at)
            if(at LESS 0)
                continue()
            endif()
            string(REGEX MATCHALL "${type}[ \t\n]*::[ \t\n]*${helper}[ \t\n]*\\([^)]*\\)[^{}${eos}]*${block}" bodies "${text}")
            # Defined in the class (from its head to the next class's):
            # after a type, never a call in a condition.
            string(REGEX MATCH "(class|struct)[ \t\n]+${type}([ \t\n]+final)?[ \t\n]*(:[^{}${eos}]*)?\\{" head "${text}")
            if(head)
                string(FIND "${text}" "${head}" start)
                string(SUBSTRING "${text}" ${start} -1 rest)
                string(LENGTH "${head}" length)
                string(SUBSTRING "${rest}" ${length} -1 after)
                if(after MATCHES "(class|struct)[ \t\n]+${name}([ \t\n]+final)?[ \t\n]*(:[^{}${eos}]*)?\\{")
                    string(FIND "${after}" "${CMAKE_MATCH_0}" end)
                    math(EXPR end "${end} + ${length}")
                    string(SUBSTRING "${rest}" 0 ${end} rest)
                endif()
                string(REGEX MATCHALL "[A-Za-z0-9_>][ \t\n&*]+${helper}[ \t\n]*\\([^)]*\\)[^{}${eos}()]*${block}" inline "${rest}")
                list(APPEND bodies ${inline})
            endif()
            foreach(body IN LISTS bodies)
                note_closes("${type}" "${body}")
            endforeach()
        endforeach()
    endforeach()
    if(closes_${type})
        list(APPEND closingTypes "${type}")
    endif()
endforeach()

# A type whose destructor closes something holds a descriptor when what it
# closes is an int member, or a member that holds ints: its class body,
# with the blocks within it folded, declares one by that name.
list(REMOVE_DUPLICATES closingTypes)
foreach(type IN LISTS closingTypes)
    foreach(file IN LISTS product)
        if(file MATCHES "${heldFileHome}")
            continue()
        endif()
        set(text "${code_${file}}")
        string(REGEX MATCH "(class|struct)[ \t\n]+${type}([ \t\n]+final)?[ \t\n]*(:[^{}${eos}]*)?\\{" head "${text}")
        if(NOT head)
            continue()
        endif()
        string(FIND "${text}" "${head}" start)
        string(LENGTH "${head}" length)
        math(EXPR start "${start} + ${length}")
        string(SUBSTRING "${text}" ${start} -1 body)
        set(body "${mark}${body}")
        set(before "")
        while(NOT body STREQUAL before)
            set(before "${body}")
            string(REGEX REPLACE "\\{[^{}]*\\}" "@" body "${body}")
        endwhile()
        string(REGEX MATCH "^${mark}[^}]*" body "${body}")
        # An int, a template of ints (std::vector<int>, QList<int>,
        # std::array<int, 4>) or an int array (its brackets read as
        # parentheses).
        set(holding "(int|(${name}::)*${name}[ \t\n]*<[ \t\n]*int[ \t\n]*(,[^>${eos}]*)?>)")
        string(REGEX MATCHALL "(^|[${mark}${eos}@:\n])[ \t\n]*((mutable|const|volatile)[ \t\n]+)*${holding}[ \t\n]+${name}[ \t\n]*(\\([ \t]*[A-Za-z0-9_:]+[ \t]*\\))?[ \t\n]*(=[^${eos}@(]*@?|@)?${eos}"
            members "${body}")
        foreach(member IN LISTS members)
            string(REGEX REPLACE "[ \t\n]*(\\([^)]*\\))?[ \t\n]*(=[^${eos}@(]*@?|@)?${eos}$" "" member "${member}")
            string(REGEX REPLACE ".*[^A-Za-z0-9_](${name})$" "\\1" member "${member}")
            if(member IN_LIST closed_${type})
                problem("A held-descriptor type beside the gate's held file" "${file}" "${type} closes int ${member}")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()

file(GLOB services RELATIVE "${SOURCE}" "${SOURCE}/platform/gate/diskspace.*"
    "${SOURCE}/platform/gate/instancelock.*")
foreach(service IN LISTS services)
    problem("A service that uses the gate lies in its folder" "${service}" "the system stand-in's")
endforeach()

get_property(problems GLOBAL PROPERTY problems)
if(problems)
    foreach(line IN LISTS problems)
        message(NOTICE "${line}")
    endforeach()
    message(FATAL_ERROR "The gate does not stand alone.")
endif()
message(STATUS "The gate stands alone.")
