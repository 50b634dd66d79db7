# Checks what keeps the file gate (platform/gate/) a layer of its own, from
# the sources as they stand and from what the build links:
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
# - a descriptor is closed or duplicated by the held file alone: every
#   descriptor the program opens is held in a HeldFile, which closes it,
#   and heldfile.cpp offers what duplicates one or lends one to an object.
#   The rule is held on what the build links (with OBJECTS): of the
#   objects that the product's libraries and programs are built from, only
#   heldfile.cpp's calls (has as an undefined symbol, as nm(1) lists them)
#   a function that closes a descriptor, duplicates one, or takes one over
#   to close it later, of the libraries the product links: the C
#   library's close, close_range, closefrom, dup, dup2, dup3, fcntl (which
#   duplicates with F_DUPFD), fclose, fcloseall, freopen, fdopen,
#   fdopendir, closedir, pclose, daemon, login_tty, the spawn actions that
#   close or duplicate, and syscall (whose number is not known from its
#   name); GLib's g_close, its Unix streams, descriptor lists, channels and
#   sockets made from a descriptor and the launchers that take one;
#   OpenSSL's BIOs made from a descriptor; Qt's QFile::open of a
#   descriptor or a FILE, setSocketDescriptor and QLocalServer::listen of a
#   descriptor; and dlsym, dlvsym and QLibrary::resolve, which may look
#   any of them up by its name at run time. Code of any file reaches the
#   objects as it is compiled: a header of any spelling (.h, .hpp, .inl),
#   a macro, a template, an inline function land in the unit that uses
#   them, and what the build does not link closes nothing. Before that,
#   the sources are searched for a close by its usual spellings (close()
#   with an argument, ::close, &close or close passed as a function,
#   closedir, fclose, close_range, dup2, fdopen, closeKeepingErrno, the
#   system call numbers of close and dup2, Qt's AutoCloseHandle and
#   setSocketDescriptor), so that one is told from the sources alone; a
#   close() without an argument, and one reached through an object or a
#   class (m_file.close(), &QWidget::close), is a member's. A class named
#   like the held file (...HeldFile) is a second held file;
# - every sync to the disk (fsync, fdatasync, syncfs, sync_file_range,
#   msync, sync(), a file opened with O_SYNC or O_DSYNC) takes the gate's
#   one sync path (durability.cpp), which the tests' seam watches;
# - two files' identity (device and inode) is compared by the held file's
#   one function (sameFile, heldfile.h) alone: nowhere else is an inode
#   (st_ino) compared with == or != to anything but a number.
#
# The sources (C and C++ files of any spelling) are read as text without
# their comments (and, for the search for a close, without the text of
# their literals). What a macro puts together (a name pasted from pieces)
# and a name assembled from constants of another file are beyond the
# source rules.
#
#   cmake -DSOURCE=<repository> [-DOBJECTS=<list of object files>
#         -DNM=<nm> -DBUILD=<build folder> [-DLINKED_ONLY=ON]] -P checkgatelayout.cmake

cmake_minimum_required(VERSION 3.25)

# The product's sources: everything built into the program, its libraries,
# its tools and its benchmarks (tests/ is not).
set(productFolders platform diagnostics installer widgets style widgetart tools bench)
set(sourceSuffixes c cc cpp cxx c++ h hh hpp hxx h++ inl ipp tpp)
set(patterns "")
foreach(folder IN LISTS productFolders)
    foreach(suffix IN LISTS sourceSuffixes)
        list(APPEND patterns "${SOURCE}/${folder}/*.${suffix}")
    endforeach()
endforeach()
file(GLOB_RECURSE product RELATIVE "${SOURCE}" ${patterns})
list(SORT product)

# The held file's home, the one sync path, the seams' header.
set(heldFileHome "^platform/gate/heldfile\\.(h|cpp)$")
# The held file's object, by the end of its path.
set(heldFileObject "/platform\\.dir/(\\./)?gate/heldfile\\.cpp\\.o$")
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

# The calls that close a descriptor, or hand one to what closes it (see
# the rule above), by their bare names: close, and the others.
set(closers "closedir|fclose|fcloseall|pclose|close_range|closefrom|posix_close|dup2|dup3|fdopen|fdopendir|closeKeepingErrno")
# What may stand before a name that is not reached through an object
# ('.', '->') nor part of a longer name: anything else, a ':' of a label
# or a condition, a '>' of a comparison.
set(notMember "(^|[^A-Za-z0-9_.>:]|(^|[^:]):|(^|[^-])>)")
# close itself, but through a class or a namespace (std:: and the global
# :: are no class): what a member's close() without an argument is not.
set(closeName "${notMember}((std)?::)?close([^A-Za-z0-9_]|$)")
# close with an argument through a class or a namespace.
set(closeCalled "(${name}::)+close[ \t\n]*\\([ \t\n]*[^) \t\n]")
# The others in any spelling but an object's member.
set(otherCloser "${notMember}(::)?(${name}::)*(${closers})([^A-Za-z0-9_]|$)")
set(closeNumber "(^|[^A-Za-z0-9_])(SYS|__NR)_(close|close_range|dup2|dup3)([^A-Za-z0-9_]|$)")
set(takenOver "(^|[^A-Za-z0-9_])(AutoCloseHandle|setSocketDescriptor)([^A-Za-z0-9_]|$)")

# The sources (all but with LINKED_ONLY, which reads what the build links
# alone).
if(LINKED_ONLY)
    set(product "")
endif()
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

    # File identity compared by hand: an inode on either side of == or !=,
    # but for a number (an inode of 0 is none).
    if(NOT file MATCHES "${heldFileHome}" AND text MATCHES "st_ino")
        set(member "(${name}(\\.|->)|\\)(\\.|->))*")
        if(text MATCHES "st_ino[ \t\n]*[!=]=[ \t\n]*([^ \t\n0-9]|[0-9]+[A-Za-z_.(])"
           OR text MATCHES "[A-Za-z0-9_)][ \t\n]*[!=]=[ \t\n]*(::)?${member}st_ino([^A-Za-z0-9_]|$)")
            problem("File identity compared beside the held file's one comparison" "${file}" "st_ino")
        endif()
    endif()

    # A descriptor closed beside the held file: the code with its literals
    # emptied, blanks taken out around '.' and '->' and after '::', and
    # every close without an argument (a member's) set apart.
    if(NOT file MATCHES "${heldFileHome}")
        string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" bare "${text}")
        string(REGEX REPLACE "'[^'\n]*'" "''" bare "${bare}")
        string(REGEX REPLACE "[ \t\n]*(\\.|->)[ \t\n]*" "\\1" bare "${bare}")
        string(REGEX REPLACE "::[ \t\n]+" "::" bare "${bare}")
        string(REGEX REPLACE "(^|[^A-Za-z0-9_])close[ \t\n]*\\([ \t\n]*\\)" "\\1member_close()" bare "${bare}")
        set(closing "")
        foreach(pattern IN ITEMS "${closeName}" "${closeCalled}" "${otherCloser}" "${closeNumber}" "${takenOver}")
            if(NOT closing AND bare MATCHES "${pattern}")
                set(closing "${CMAKE_MATCH_0}")
            endif()
        endforeach()
        if(closing)
            problem("A descriptor closed outside the gate's held file" "${file}" "${closing}")
        endif()
    endif()

    # The old spelling of a second held file.
    if(NOT file MATCHES "${heldFileHome}"
       AND text MATCHES "(class|struct)[ \t\n]+([A-Za-z]*HeldFile)([ \t\n]+final)?[ \t\n]*(:[^{${eos}]*)?\\{")
        problem("A held-file type beside the gate's" "${file}" "${CMAKE_MATCH_2}")
    endif()
endforeach()

# What the build links: the undefined symbols of each object, demangled.
# A call that closes or duplicates a descriptor (see the rule above) is
# allowed in the held file's object alone.
set(closingCalls
    close close_range closefrom posix_close __close dup dup2 dup3 fcntl fcntl64 __fcntl fclose fcloseall freopen
    freopen64 fdopen fdopendir closedir pclose daemon login_tty syscall posix_spawn_file_actions_addclose
    posix_spawn_file_actions_adddup2 posix_spawn_file_actions_addclosefrom_np
    g_close g_clear_fd g_unix_input_stream_new g_unix_output_stream_new g_io_channel_unix_new
    g_io_channel_set_close_on_unref g_io_channel_shutdown g_io_channel_close g_socket_new_from_fd
    g_spawn_async_with_fds g_spawn_async_with_pipes_and_fds
    BIO_new_fd BIO_new_socket BIO_new_fp BIO_int_ctrl
    dlsym dlvsym)
list(JOIN closingCalls "|" closingNames)
# Calls by the start of their name: families, and C++ functions with their
# parameters.
set(closingPrefixes
    "g_unix_fd_list_" "g_subprocess_launcher_take_" "QFile::open\\(int," "QFile::open\\(_IO_FILE\\*,"
    "QFile::open\\(FILE\\*," "QLocalServer::listen\\(long long\\)" "[A-Za-z]+::setSocketDescriptor\\("
    "QDBusUnixFileDescriptor::" "QLibrary::resolve\\(")
list(JOIN closingPrefixes "|" closingStarts)
if(DEFINED OBJECTS)
    file(STRINGS "${OBJECTS}" objects)
    list(REMOVE_DUPLICATES objects)
    # A target's objects include its precompiled header (cmake_pch.hxx.gch)
    # where the build makes one: no code of its own, and no object nm reads.
    list(FILTER objects EXCLUDE REGEX "\\.gch$")
    set(missing "")
    foreach(object IN LISTS objects)
        if(NOT EXISTS "${object}")
            list(APPEND missing "${object}")
        endif()
    endforeach()
    if(missing OR NOT objects)
        list(LENGTH missing count)
        problem("The build the check reads is not whole" "${OBJECTS}" "${count} objects missing: build first")
    else()
        execute_process(COMMAND "${NM}" -u -C -A ${objects}
            RESULT_VARIABLE result OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
        if(NOT result EQUAL 0)
            problem("The build's symbols cannot be read" "${NM}" "${errors}")
        endif()
        string(REPLACE ";" "," listed "${listed}")
        string(REGEX MATCHALL "[^\n]+" lines "${listed}")
        set(found "")
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "^(.+\\.o): +U (.+)$")
                continue()
            endif()
            set(object "${CMAKE_MATCH_1}")
            set(symbol "${CMAKE_MATCH_2}")
            if(object MATCHES "${heldFileObject}")
                continue()
            endif()
            # glibc's versioned names (close@GLIBC_2.2.5) are the same call.
            string(REGEX REPLACE "@.*$" "" bare "${symbol}")
            if(bare MATCHES "^(${closingNames})$" OR bare MATCHES "^(${closingStarts})")
                cmake_path(NORMAL_PATH object)
                if(DEFINED BUILD)
                    cmake_path(RELATIVE_PATH object BASE_DIRECTORY "${BUILD}")
                endif()
                if(NOT object IN_LIST found)
                    list(APPEND found "${object}")
                    problem("A call that closes or duplicates a descriptor outside the gate's held file" "${object}" "${bare}")
                endif()
            endif()
        endforeach()
    endif()
endif()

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
