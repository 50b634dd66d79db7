// What reaches the disk. One sync path (syncToDisk) takes every file and
// folder a durable write needs on the disk, and tests take its place
// through setSyncCall; startWriteback only gets writes under way ahead of
// it, and promises nothing. Every folder the gate makes is synced into the
// folder that holds it once it is made, so that what is later put in it
// durably stays reachable after a power cut.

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
    const HeldFile sync = folderToSync(parent);
    if (::mkdirat(parent, name.constData(), mode) != 0)
        return -1;
    // A folder that cannot be read is still made; its entry reaches the
    // disk with the next sync of it that can be done.
    if (!sync.isOpen() || syncToDisk(sync.handle()))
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
