// What reaches the disk. One sync path (syncToDisk) takes every file and
// folder a durable write needs on the disk, and tests take its place
// through setSyncCall; startWriteback only gets writes under way ahead of
// it, and promises nothing. Every folder the gate makes is synced into the
// folder that holds it once it is made, so that what is later put in it
// durably stays reachable after a power cut: through that folder where it
// can be read, else by a sync of the whole file system (syncFileSystem,
// which a writer of many files uses too).

#include "platform/gate/confined_p.h"
#include "platform/gate/testseams.h"

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

std::atomic<SyncCall> g_syncCall{nullptr};

// Syncs the file system that holds the folder name of parent, just made
// there, through that folder: what a folder that this user may write to
// and search but not read needs, for it cannot be opened to be synced
// itself (syncfs(2) writes its new entry out with everything else).
// Through the tests' seam, as fsync(2) is.
bool syncFileSystemOf(int parent, const QByteArray &name)
{
    const HeldFile made(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.isOpen())
        return false;
    return syncFileSystem(made.handle());
}

} // namespace

bool syncToDisk(int fd)
{
    const SyncCall call = g_syncCall.load();
    int result = 0;
    do {
        result = call ? call(fd) : ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool syncFileSystem(int fd)
{
    const SyncCall call = g_syncCall.load();
    int result = 0;
    do {
        result = call ? call(fd) : ::syncfs(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void startWriteback(int fd)
{
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

HeldFile folderToSync(int fd)
{
    return HeldFile(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int makeFolderAt(int parent, const QByteArray &name, mode_t mode)
{
    // What the sync needs is got first: a folder that cannot be made
    // durable is not made.
    const HeldFile sync = folderToSync(parent);
    if (!sync.isOpen() && errno != EACCES)
        return -1;
    if (::mkdirat(parent, name.constData(), mode) != 0)
        return -1;
    if (sync.isOpen() ? syncToDisk(sync.handle()) : syncFileSystemOf(parent, name))
        return 0;
    // A folder whose entry may not be on the disk is not left as made: a
    // call again makes it anew, and syncs again.
    const int error = errno;
    ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
    errno = error;
    return -1;
}

bool makeFolder(const QString &path, mode_t mode)
{
    return succeeded(atParent(path, [mode](int folder, const QByteArray &name) {
        return makeFolderAt(folder, name, mode);
    }));
}

bool makeFolders(const QString &path)
{
    Walk walk;
    QByteArrayList names;
    return walk.startTo(path, &names) && walk.descend(names, true);
}

void setSyncCall(SyncCall call)
{
    g_syncCall.store(call);
}

} // namespace confined
} // namespace platform
