# The gate's layout check (checkgatelayout.cmake) against the faults it is
# there to find. Each fault of the table below is planted, one at a time,
# in a copy of the platform stand-ins (the gate and the services around
# it): the check must fail on it with the fault's message, naming the
# planted file, and report nothing else. The faults of what the build
# links (planted_unit rows) are units of gatelayout/, built on their own
# beside the product (never linked into anything): each is added, one at a
# time, to the product's objects, and the check must name its object. The
# copy as it stands with the product's objects, and the harmless
# neighbours of the faults (rows without a message), pass.
#
#   cmake -DSOURCE=<repository> -DWORK=<scratch folder> [-DOBJECTS=<the
#         product's objects> -DPLANTED=<the planted units' objects> -DNM=<nm>
#         -DBUILD=<build folder>] -P checkgatelayout_faults.cmake

cmake_minimum_required(VERSION 3.25)

set(check "${CMAKE_CURRENT_LIST_DIR}/checkgatelayout.cmake")
set(copy "${WORK}/sources")

set(faults "")
# fault(<name> <message, empty for none> <file> <text> [<file> <text>]...):
# a row of the table. The check's report names the first file.
function(fault name message)
    math(EXPR last "${ARGC} - 1")
    set(count 0)
    foreach(i RANGE 2 ${last} 2)
        math(EXPR j "${i} + 1")
        set(fault_${name}_file${count} "${ARGV${i}}" PARENT_SCOPE)
        set(fault_${name}_text${count} "${ARGV${j}}" PARENT_SCOPE)
        math(EXPR count "${count} + 1")
    endforeach()
    set(fault_${name}_count ${count} PARENT_SCOPE)
    set(fault_${name}_message "${message}" PARENT_SCOPE)
    set(faults ${faults} ${name} PARENT_SCOPE)
endfunction()

# ---- The gate includes nothing above it ----
set(above "The gate includes code above it")
fault(includesCacheLayout "${above}"
    platform/gate/planted.cpp [=[
#include "installer/engine/cachelayout.h"
]=]
    installer/engine/cachelayout.h [=[
#pragma once
]=])
fault(includesMissingInstallerHeader "${above}"
    platform/gate/planted.cpp [=[
#include "installer/engine/cachelayout.h"
]=])
fault(includesServiceRelatively "${above}"
    platform/gate/planted.cpp [=[
#include "../system/diskspace.h"
]=])
fault(includesClimbingOut "${above}"
    platform/gate/planted.cpp [=[
#include "../../installer/config/trace.h"
]=])
fault(includesServiceInAngles "${above}"
    platform/gate/planted.cpp [=[
#include <platform/registry/registry.h>
]=])
fault(includesSpacedOutFromHeader "${above}"
    platform/gate/planted.h [=[
#pragma once
#  include   "platform/msi/msilog.h"
]=])
fault(includesThroughInstallerFolder "${above}"
    platform/gate/planted.cpp [=[
#include "config/trace.h"
]=]
    installer/config/trace.h [=[
#pragma once
]=])
fault(includesDiagnostics "${above}"
    platform/gate/planted.cpp [=[
#include <QString>
#include "diagnostics/debuginfo.h"
]=])
fault(includesPlatformErrors "${above}"
    platform/gate/planted.cpp [=[
#include "platform/errors.h"
]=])
fault(includesFromGateSubfolder "${above}"
    platform/gate/more/planted.cpp [=[
#include "../../system/diskspace.h"
]=])
fault(includesThroughMacro "The gate includes what the check cannot read"
    platform/gate/planted.cpp [=[
#define PLANTED_HEADER "platform/system/diskspace.h"
#include PLANTED_HEADER
]=])
fault(includesGateOnly ""
    platform/gate/planted.cpp [=[
#include "platform/gate/confined_p.h"
#include "heldfile.h"
#include "../gate/sysroot.h"
#include <QString>
#include <fcntl.h>
// #include "platform/registry/registry.h"
]=]
    platform/gate/more/planted.cpp [=[
#include "../confined.h"
]=])

# ---- A descriptor's name is made in the held file alone ----
set(named "A descriptor's name is made outside the gate's held file")
fault(devFd "${named}"
    platform/msi/planted.cpp [=[
QString name(int fd) { return QStringLiteral("/dev/fd/") + QString::number(fd); }
]=])
fault(procSelfFdInGate "${named}"
    platform/gate/planted.cpp [=[
constexpr char kFolder[] = "/proc/self/fd/";
]=])
fault(procPidFd "${named}"
    platform/msi/planted.cpp [=[
QString name(int fd) { return QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(fd); }
]=])
fault(procPidFdInPieces "${named}"
    platform/msi/planted.cpp [=[
QString name(int fd)
{
    return QStringLiteral("/proc/") + QString::number(::getpid())
        + QStringLiteral("/fd/") + QString::number(fd);
}
]=])
fault(procSelfFdAdjacent "${named}"
    platform/msi/planted.cpp [=[
const char *const kFolder = "/proc/self" "/fd";
]=])
fault(procSelfFdApart "${named}"
    platform/msi/planted.cpp [=[
constexpr char kSelf[] = "/proc/self";

QString name(int fd)
{
    return QDir(QLatin1String(kSelf)).filePath(QStringLiteral("fd/%1").arg(fd));
}
]=])
fault(threadSelfFd "${named}"
    platform/msi/planted.cpp [=[
const QString folder = QStringLiteral("/proc/thread-self/fd");
]=])
fault(devFdAdjacent "${named}"
    platform/msi/planted.cpp [=[
const char *const kFolder = "/dev/" "fd/";
]=])
fault(otherProcessFiles ""
    platform/msi/planted.cpp [=[
// The held file makes "/proc/self/fd/<n>"; this one reads other files.
QFile self(QStringLiteral("/proc/self/exe"));
QFile info(QStringLiteral("/proc/self/fdinfo/3"));
QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
const QString url = QStringLiteral("https://example.com/fd/");
]=])

# ---- Every sync takes the one sync path ----
set(synced "A sync to the disk beside the gate's one sync path")
fault(syncFileRange "${synced}"
    platform/msi/planted.cpp [=[
void startWrites(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }
]=])
fault(fsyncInGate "${synced}"
    platform/gate/planted.cpp [=[
bool flushed(int fd) { return ::fsync(fd) == 0; }
]=])
fault(fdatasync "${synced}"
    platform/registry/planted.cpp [=[
bool flushed(int fd) { return fdatasync(fd) == 0; }
]=])
fault(syncfs "${synced}"
    platform/msi/planted.cpp [=[
bool flushed(int fd) { return syncfs(fd) == 0; }
]=])
fault(msync "${synced}"
    platform/msi/planted.cpp [=[
bool flushed(void *map, size_t size) { return ::msync(map, size, MS_SYNC) == 0; }
]=])
fault(syncEverything "${synced}"
    platform/msi/planted.cpp [=[
void flushAll()
{
    ::sync();
}
]=])
fault(syncEverythingUnqualified "${synced}"
    platform/msi/planted.cpp [=[
void flushAll() { sync(); }
]=])
fault(openedDsync "${synced}"
    platform/msi/planted.cpp [=[
int opened(const char *path) { return ::open(path, O_WRONLY | O_DSYNC); }
]=])
fault(openedSync "${synced}"
    platform/msi/planted.cpp [=[
int opened(const QString &path) { return confined::open(path, O_WRONLY | O_SYNC); }
]=])
fault(fsyncBySystemCall "${synced}"
    platform/msi/planted.cpp [=[
long flushed(int fd) { return ::syscall(SYS_fsync, fd); }
]=])
fault(fsyncAsPointer "${synced}"
    platform/msi/planted.cpp [=[
int (*const kFlush)(int) = &::fsync;
]=])
fault(syncNamesAlone ""
    platform/msi/planted.cpp [=[
// Nothing here calls fsync(2) or sync(): the gate's one path does.
bool Planted::sync() { return confined::syncToDisk(m_fd); }
void saved(QSettings &settings) { settings.sync(); m_sync = true; }
]=])

# ---- File identity is compared by the held file's one function ----
set(identity "File identity compared beside the held file's one comparison")
fault(identityByHand "${identity}"
    platform/gate/planted.cpp [=[
bool same(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
]=])
fault(identityKeptApart "${identity}"
    platform/msi/planted.cpp [=[
bool stands(const struct stat &st, const Kept &kept) { return st.st_ino != kept.inode || st.st_dev != kept.device; }
]=])
fault(identityKeptOnTheLeft "${identity}"
    platform/registry/planted.cpp [=[
bool taken(const struct stat &file) { return g_kept.db && g_kept.inode == file.st_ino; }
]=])
fault(identityThroughPointers "${identity}"
    platform/gate/planted.cpp [=[
bool same(const struct stat *a, const struct stat *b) { return a->st_ino==b->st_ino; }
]=])
fault(identityByItsFunction ""
    platform/msi/planted.cpp [=[
// Compared as st_ino == st_ino would be, by the one function.
bool same(const struct stat &a, const struct stat &b) { return confined::sameFile(a, b); }
bool sealed(const struct stat &st) { return st.st_ino != 0; }
QByteArray name(const struct stat &st) { return QByteArray::number(quint64(st.st_ino)); }
]=])

# ---- A descriptor is closed by the held file alone ----
set(closed "A descriptor closed outside the gate's held file")
fault(heldDescriptor "${closed}"
    platform/msi/planted.h [=[
#pragma once
struct HeldDescriptor
{
    int fd = -1;
    ~HeldDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
]=])
fault(fdGuardDestroyedElsewhere "${closed}"
    platform/msi/planted.cpp [=[
#include "platform/msi/planted.h"
FdGuard::FdGuard(int fd) : m_fd(fd) {}
FdGuard::~FdGuard()
{
    platform::confined::closeKeepingErrno(m_fd);
}
]=]
    platform/msi/planted.h [=[
#pragma once
class FdGuard final
{
public:
    explicit FdGuard(int fd);
    ~FdGuard();
    int get() const { return m_fd; }

private:
    int m_fd{-1};
};
]=])
fault(heldFolderInGate "${closed}"
    platform/gate/planted.h [=[
#pragma once
namespace platform {
namespace confined {
class HeldFolder
{
public:
    explicit HeldFolder(int fd)
        : m_fd(fd)
    {
    }
    ~HeldFolder() { closeKeepingErrno(m_fd); }

private:
    mutable int m_fd;
};
} // namespace confined
} // namespace platform
]=])
fault(heldFoldersInGate "${closed}"
    platform/gate/planted.h [=[
#pragma once
#include <vector>
namespace platform {
namespace confined {
class FolderWalk
{
public:
    ~FolderWalk()
    {
        for (const int fd : m_fds)
            closeKeepingErrno(fd);
    }

private:
    std::vector<int> m_fds;
};
} // namespace confined
} // namespace platform
]=])
fault(pipeClosedByElement "${closed}"
    platform/msi/planted.h [=[
#pragma once
struct Pipe
{
    ~Pipe()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    int ends[2] = {-1, -1};
};
]=])
fault(lastOfAListClosed "${closed}"
    platform/msi/planted.h [=[
#pragma once
class Opened
{
public:
    ~Opened()
    {
        while (!m_fds.isEmpty())
            ::close(m_fds.takeLast());
    }

private:
    QList<int> m_fds;
};
]=])
fault(releaseClosesAll "${closed}"
    platform/msi/planted.h [=[
#pragma once
class Pool
{
public:
    ~Pool() { release(); }
    void release()
    {
        for (int fd : std::as_const(m_fds))
            platform::confined::closeKeepingErrno(fd);
        m_fds.clear();
    }

private:
    std::vector<int> m_fds;
};
]=])
fault(releaseDefinedElsewhere "${closed}"
    platform/msi/planted.cpp [=[
#include "platform/msi/planted.h"
Spool::~Spool()
{
    if (!release())
        qWarning("not released");
}
bool Spool::release()
{
    return ::close(m_fd) == 0;
}
]=]
    platform/msi/planted.h [=[
#pragma once
class Spool
{
public:
    ~Spool();
    bool release();

private:
    int m_fd = -1;
};
]=])
fault(uniquePtrWithCloser "${closed}"
    platform/msi/planted.cpp [=[
struct Closer
{
    void operator()(int *fd) const
    {
        ::close(*fd);
        delete fd;
    }
};
using Held = std::unique_ptr<int, Closer>;
]=])
fault(descriptorInARecord "${closed}"
    platform/gate/planted.cpp [=[
struct Level
{
    QByteArray name;
    int fd = -1;
};
void leave(std::vector<Level> &levels)
{
    for (const Level &level : levels)
        closeKeepingErrno(level.fd);
}
]=])
fault(descriptorInARecordByIndex "${closed}"
    platform/msi/planted.cpp [=[
void leave(std::vector<Level> &levels, size_t here)
{
    ::close(levels[here].fd);
}
]=])
fault(hashClosedInALoop "${closed}"
    platform/msi/planted.h [=[
#pragma once
class Watches
{
public:
    ~Watches()
    {
        for (auto it = m_fds.cbegin(); it != m_fds.cend(); ++it)
            ::close(it.value());
    }

private:
    QHash<QString, int> m_fds;
};
]=])
fault(descriptorThroughATypeAlias "${closed}"
    platform/msi/planted.h [=[
#pragma once
using Descriptor = int;
struct Watch
{
    Descriptor handle = -1;
    ~Watch() { close(handle); }
};
]=])
fault(closedByForEach "${closed}"
    platform/msi/planted.h [=[
#pragma once
class Sockets
{
public:
    ~Sockets() { std::for_each(m_fds.begin(), m_fds.end(), ::close); }

private:
    std::vector<int> m_fds;
};
]=])
fault(sharedPtrWithClosingDeleter "${closed}"
    platform/msi/planted.cpp [=[
std::shared_ptr<void> guard(int fd)
{
    return std::shared_ptr<void>(nullptr, [fd](void *) { ::close(fd); });
}
]=])
fault(closedThroughANamedHelper "${closed}"
    platform/msi/planted.cpp [=[
#include "platform/msi/planted.h"
Watcher::~Watcher()
{
    CloseWatch();
}
void Watcher::CloseWatch()
{
    if (m_watch >= 0)
        ::close(m_watch);
    m_watch = -1;
}
]=]
    platform/msi/planted.h [=[
#pragma once
class Watcher
{
public:
    ~Watcher();

private:
    void CloseWatch();
    int m_watch = -1;
};
]=])
fault(closeAsPointer "${closed}"
    platform/msi/planted.cpp [=[
int (*const kRelease)(int) = &close;
]=])
fault(closeSpacedOut "${closed}"
    platform/msi/planted.cpp [=[
void done(int fd) { :: close ( fd ); }
]=])
fault(closeAfterAColon "${closed}"
    platform/msi/planted.cpp [=[
int done(int fd, bool keep) { return keep ? 0 :close(fd); }
]=])
fault(closeThroughANamespace "${closed}"
    platform/msi/planted.cpp [=[
void done(int fd) { sys::close(fd); }
]=])
fault(closeBroughtIn "${closed}"
    platform/msi/planted.cpp [=[
using ::close;
]=])
fault(folderListingClosed "${closed}"
    platform/msi/planted.cpp [=[
void done(DIR *dir) { ::closedir(dir); }
]=])
fault(streamOverADescriptor "${closed}"
    platform/msi/planted.cpp [=[
void done(int fd)
{
    FILE *file = ::fdopen(fd, "r");
    std::fclose(file);
}
]=])
fault(closeBySystemCall "${closed}"
    platform/msi/planted.cpp [=[
void done(int fd) { ::syscall(SYS_close, fd); }
]=])
fault(closeRange "${closed}"
    platform/msi/planted.cpp [=[
void closeAllBut(int first) { ::close_range(unsigned(first), ~0U, 0); }
]=])
fault(descriptorReplaced "${closed}"
    platform/msi/planted.cpp [=[
void quiet(int fd, int null) { ::dup2(null, fd); }
]=])
fault(fileTakesADescriptorOver "${closed}"
    platform/msi/planted.cpp [=[
bool read(QFile &file, int fd) { return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle); }
]=])
fault(closeInAnHppHeader "${closed}"
    platform/msi/planted.hpp [=[
#pragma once
inline void done(int fd) { ::close(fd); }
]=])
fault(closeInAnInlFile "${closed}"
    platform/msi/planted.inl [=[
template<typename T>
void done(T fd) { close(int(fd)); }
]=])
fault(closedInGate "${closed}"
    platform/gate/planted.cpp [=[
void done(int fd)
{
    closeKeepingErrno(fd);
}
]=])
fault(heldFileNamedAgain "A held-file type beside the gate's"
    platform/msi/planted.h [=[
#pragma once
class DownloadHeldFile : public QObject
{
};
]=])
fault(closingOtherThings ""
    platform/msi/planted.h [=[
#pragma once
// Closes its file, its key, a window and a descriptor it holds in a held
// file; calls whose names only hold "close", and says close(fd) in words.
class Log
{
public:
    ~Log()
    {
        m_file.close();
        m_reply -> close();
        platform::confined::HeldFile copy(::dup(2));
        copy.close();
        for (int size : m_sizes)
            m_total += size;
        m_sizes.clear();
        registry()->RegCloseKey(m_key);
        closeHandles({m_process});
        const char *brace = "{ ::close(fd) }";
        m_answer = closedAnswer(m_buttons) + libmsi_query_close(m_query.get());
        QTimer::singleShot(0, m_window, &QWidget::close);
    }
    void close() override;
    void closeEvent(QCloseEvent *event) override { close(); }

private:
    QFile m_file;
    std::vector<int> m_sizes;
    RegKey m_key = 0;
    int m_lines = 0;
    qint64 m_total = 0;
};
]=]
    platform/msi/planted.cpp [=[
#include "platform/msi/planted.h"
void Log::close()
{
    NewFile::close();
}
]=])
fault(otherThingsHeldAndReleased ""
    platform/msi/planted.h [=[
#pragma once
// Pointers to ints and other things with deleters, a release() that
// closes nothing, and calls whose names only begin like a close.
class Cache
{
public:
    ~Cache() { release(); }
    void release()
    {
        m_file.close();
        m_sizes.clear();
    }
    int answer(const Box *box) const { return closedAnswer(box->buttons) + libmsi_query_close(m_query.get()); }

private:
    QFile m_file;
    QList<int> m_sizes;
    std::unique_ptr<int[]> m_buffer;
    std::unique_ptr<int> m_count;
    std::unique_ptr<Interval, IntervalDeleter> m_interval;
    std::unique_ptr<LibmsiQuery, QueryCloser> m_query;
};
]=])

# ---- The test seams stay the tests' ----
fault(productIncludesSeams "Product code includes the gate's test seams"
    platform/msi/planted.cpp [=[
#include "platform/gate/testseams.h"
]=])
fault(gateIncludesSeamsForNothing "A gate file includes the test seams and defines none"
    platform/gate/planted.cpp [=[
#include "testseams.h"
]=])
fault(productNamesSeam "Product code names the gate's test seams"
    platform/msi/planted.cpp [=[
void quiet() { platform::confined::setSyncCall(nullptr); }
]=])
fault(seamDeclaredElsewhere "A seam is declared outside the seams' header"
    platform/gate/planted.h [=[
#pragma once
namespace platform {
namespace confined {
using SyncCall = int (*)(int fd);
void setSyncCall(SyncCall call);
} // namespace confined
} // namespace platform
]=])
fault(gateDefinesSeam ""
    platform/gate/planted.cpp [=[
#include "platform/gate/testseams.h"
namespace platform {
namespace confined {
void setClimbObserver(ClimbObserver observer)
{
}
} // namespace confined
} // namespace platform
]=])

# ---- Only the gate in its folder ----
fault(serviceInGateFolder "A service that uses the gate lies in its folder"
    platform/gate/instancelock.cpp [=[
namespace platform {
} // namespace platform
]=])

# ---- What the build links: no call that closes or duplicates a
# descriptor outside the held file ----
set(units "")
# planted_unit(<name> <message, empty for none> <unit of gatelayout/>)
function(planted_unit name message unit)
    set(unit_${name}_file "${unit}" PARENT_SCOPE)
    set(unit_${name}_message "${message}" PARENT_SCOPE)
    set(units ${units} ${name} PARENT_SCOPE)
endfunction()
set(linked "A call that closes or duplicates a descriptor outside the gate's held file")
planted_unit(glibClose "${linked}" glibclose.cpp)
planted_unit(glibStreamTakesADescriptorOver "${linked}" glibstream.cpp)
planted_unit(streamReopened "${linked}" reopened.cpp)
planted_unit(closeByItsNumber "${linked}" closebynumber.cpp)
planted_unit(localServerTakesADescriptorOver "${linked}" servertakesover.cpp)
planted_unit(closeInAnHppHeaderCalled "${linked}" closeinheader.cpp)
planted_unit(closeInAnInlTemplateUsed "${linked}" closeintemplate.cpp)
planted_unit(descriptorDuplicated "${linked}" duplicated.cpp)
planted_unit(fileTakesADescriptorOverLinked "${linked}" filetakesover.cpp)
planted_unit(closerLookedUpByName "${linked}" lookedup.cpp)
planted_unit(heldDuplicatedAndLent "" heldandlent.cpp)

# Runs the check on the copy: its exit code and the lines of its report.
# With objects (a list file), on what the build links as well.
function(run_check out_result out_problems)
    set(linkedArguments "")
    if(ARGV2)
        set(linkedArguments "-DOBJECTS=${ARGV2}" "-DNM=${NM}" "-DBUILD=${BUILD}")
    endif()
    # A planted unit: what the build links alone.
    if(ARGV3)
        list(APPEND linkedArguments "-DLINKED_ONLY=ON")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${copy}" ${linkedArguments} -P "${check}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REPLACE ";" "," output "${output}")
    string(REGEX MATCHALL "(^|\n)[^\n:]+: [^ \n]+ \\([^\n]*\\)" lines "${output}")
    list(TRANSFORM lines STRIP)
    set(${out_result} "${result}" PARENT_SCOPE)
    set(${out_problems} "${lines}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${copy}")
file(MAKE_DIRECTORY "${copy}")
file(COPY "${SOURCE}/platform" DESTINATION "${copy}" FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h")

set(failures "")
run_check(result problems ${OBJECTS})
if(NOT result EQUAL 0 OR problems)
    string(APPEND failures "the unplanted copy: exit ${result}, ${problems}\n")
endif()

foreach(fault IN LISTS faults)
    math(EXPR last "${fault_${fault}_count} - 1")
    set(planted "")
    foreach(i RANGE ${last})
        set(file "${fault_${fault}_file${i}}")
        if(EXISTS "${copy}/${file}")
            message(FATAL_ERROR "${fault}: ${file} stands in the sources already; plant the fault in a new file")
        endif()
        file(WRITE "${copy}/${file}" "${fault_${fault}_text${i}}")
        list(APPEND planted "${file}")
    endforeach()
    list(GET planted 0 reported)

    run_check(result problems)
    set(message "${fault_${fault}_message}")
    if(message STREQUAL "")
        if(NOT result EQUAL 0 OR problems)
            string(APPEND failures "${fault}: harmless, yet the check reports: ${problems}\n")
        endif()
    else()
        list(LENGTH problems count)
        set(expected FALSE)
        if(count EQUAL 1)
            string(FIND "${problems}" "${message}: ${reported} (" at)
            if(at EQUAL 0)
                set(expected TRUE)
            endif()
        endif()
        if(result EQUAL 0 OR NOT expected)
            string(APPEND failures "${fault}: expected \"${message}: ${reported}\", the check exits ${result}"
                " and reports: ${problems}\n")
        endif()
    endif()

    foreach(file IN LISTS planted)
        file(REMOVE "${copy}/${file}")
    endforeach()
endforeach()

# The planted units, each with the product's objects.
if(DEFINED PLANTED)
    file(STRINGS "${OBJECTS}" productObjects)
    file(STRINGS "${PLANTED}" plantedObjects)
    foreach(unit IN LISTS units)
        set(object "")
        foreach(candidate IN LISTS plantedObjects)
            if(candidate MATCHES "/gatelayout/${unit_${unit}_file}\\.o$")
                set(object "${candidate}")
            endif()
        endforeach()
        if(object STREQUAL "" OR NOT EXISTS "${object}")
            string(APPEND failures "${unit}: the planted unit ${unit_${unit}_file} is not built\n")
            continue()
        endif()
        set(list "${WORK}/objects.txt")
        list(JOIN productObjects "\n" text)
        file(WRITE "${list}" "${text}\n${object}\n")
        run_check(result problems "${list}" ON)
        set(reported "${object}")
        cmake_path(NORMAL_PATH reported)
        cmake_path(RELATIVE_PATH reported BASE_DIRECTORY "${BUILD}")
        set(message "${unit_${unit}_message}")
        if(message STREQUAL "")
            if(NOT result EQUAL 0 OR problems)
                string(APPEND failures "${unit}: harmless, yet the check reports: ${problems}\n")
            endif()
        else()
            list(LENGTH problems count)
            string(FIND "${problems}" "${message}: ${reported} (" at)
            if(result EQUAL 0 OR NOT count EQUAL 1 OR NOT at EQUAL 0)
                string(APPEND failures "${unit}: expected \"${message}: ${reported}\", the check exits ${result}"
                    " and reports: ${problems}\n")
            endif()
        endif()
    endforeach()
else()
    set(units "")
endif()

set(faultCount 0)
set(neighbourCount 0)
foreach(fault IN LISTS faults units)
    if("${fault_${fault}_message}${unit_${fault}_message}" STREQUAL "")
        math(EXPR neighbourCount "${neighbourCount} + 1")
    else()
        math(EXPR faultCount "${faultCount} + 1")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "The gate's layout check misjudges planted faults:\n${failures}")
endif()
message(STATUS "The gate's layout check finds each of ${faultCount} planted faults and passes their ${neighbourCount} "
    "harmless neighbours.")
