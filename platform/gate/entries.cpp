// Changes to an entry that stands: its name (a rename, on one file system
// only, never a copy; durable, the entry synced before and its new folder
// after; with a held file, only while the entry is that file, looked at
// again right before the rename), a second name (a hard link), and its
// permission bits, set on the entry looked at and never through a link at
// its name.

#include "platform/gate/confined_p.h"
#include "platform/gate/heldfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {

namespace {

// Syncs the entry name of folder as it stands (a plain file or a folder;
// a link has no bytes of its own), never waiting on anything else.
bool syncEntry(int folder, const char *name)
{
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return true;
    const HeldFile entry = openEntry(folder, name, O_RDONLY, 0);
    return entry.isOpen() && syncToDisk(entry.handle());
}

// Renames the entry source of sourceFolder to name in folder (see rename).
// With held, only while the entry is the file held open there: its bytes
// are synced through the held descriptor, and the entry is looked at again
// right before the rename, so that an entry swapped meanwhile is never
// renamed in its place (ESTALE).
int renameEntry(int sourceFolder, const char *source, int folder, const char *name, bool replace, Keep keep,
                const HeldFile *held = nullptr)
{
    if (held && !isHeldEntry(sourceFolder, source, *held))
        return -1;
    // The entry's bytes first, and what the folder's sync needs: a rename
    // that could not be made durable is not made.
    HeldFile sync;
    if (keep == Keep::Durable) {
        sync = folderToSync(folder);
        const bool synced = sync.isOpen() && (held ? syncToDisk(held->handle()) : syncEntry(sourceFolder, source));
        if (!synced || (held && !isHeldEntry(sourceFolder, source, *held)))
            return -1;
    }
    if (::renameat2(sourceFolder, source, folder, name, replace ? 0 : RENAME_NOREPLACE) != 0)
        return -1;
    return keep == Keep::AsWritten || syncToDisk(sync.handle()) ? 0 : -1;
}

} // namespace

bool rename(const QString &from, const QString &to, bool replace, Keep keep)
{
    return fromTo(from, to, [replace, keep](int sourceFolder, const char *source, int folder, const char *name) {
        return renameEntry(sourceFolder, source, folder, name, replace, keep);
    });
}

bool rename(const QString &from, const HeldFile &held, const QString &to, bool replace, Keep keep)
{
    return fromTo(from, to, [&held, replace, keep](int sourceFolder, const char *source, int folder, const char *name) {
        return renameEntry(sourceFolder, source, folder, name, replace, keep, &held);
    });
}

bool link(const QString &from, const QString &to)
{
    return fromTo(from, to, [](int sourceFolder, const char *source, int folder, const char *name) {
        return ::linkat(sourceFolder, source, folder, name, 0);
    });
}

bool setMode(const QString &path, mode_t mode)
{
    return succeeded(atParent(path, [mode](int folder, const QByteArray &name) {
        // Opened as a place only: that needs no permission on the entry
        // itself, and a link at the name is the link. What is looked at is
        // what is changed.
        const HeldFile place(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!place.isOpen())
            return -1;
        struct stat st {};
        if (::fstat(place.handle(), &st) != 0)
            return -1;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
            return -1;
        }
        char self[32];
        if (descriptorPathsWork() && descriptorPath(place.handle(), self, sizeof self))
            return ::chmod(self, mode);
        // Without /proc: through a descriptor for reading, which must be
        // the entry looked at.
        const HeldFile opened = openEntry(folder, name, S_ISDIR(st.st_mode) ? O_RDONLY | O_DIRECTORY : O_RDONLY, 0);
        struct stat again {};
        if (!opened.isOpen() || ::fstat(opened.handle(), &again) != 0)
            return -1;
        if (again.st_dev != st.st_dev || again.st_ino != st.st_ino) {
            errno = ENOENT;
            return -1;
        }
        return ::fchmod(opened.handle(), mode);
    }));
}

} // namespace confined
} // namespace platform
