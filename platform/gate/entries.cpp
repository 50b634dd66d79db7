// Changes to an entry that stands: its name (a rename, on one file system
// only, never a copy; durable, the entry synced before and its new folder
// after), a second name (a hard link), and its permission bits, set on the
// entry looked at and never through a link at its name. What acts on a
// held file alone (a held rename or removal) first moves the entry at the
// name aside, to a fresh hidden name in the same folder, and looks at it
// there: only what was moved can be what is renamed or removed, so an
// entry put at the name at any moment is never the one acted on.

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

// Whether renameat2() told that the file system has no RENAME_NOREPLACE.
bool noReplaceUnknown(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// Moves the entry name of folder to a fresh hidden name in it (aside),
// replacing nothing; false with errno (ENOENT when nothing stands there).
bool moveAside(int folder, const char *name, QByteArray *aside)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *aside = freshHiddenName(name);
        if (::renameat2(folder, name, folder, aside->constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (!noReplaceUnknown(errno))
            return false;
        // A file system without that flag: a fresh name that nothing
        // stands at just before the rename (a second name would leave the
        // first to be taken away by its text, whatever stands there then).
        struct stat st {};
        if (::fstatat(folder, aside->constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (errno != ENOENT)
            return false;
        return ::renameat(folder, name, folder, aside->constData()) == 0;
    }
    errno = EEXIST;
    return false;
}

// Puts the entry moved aside back at name, replacing nothing: where name
// was taken meanwhile, it stays at its hidden name. errno stays.
void putBack(int folder, const QByteArray &aside, const char *name)
{
    const int error = errno;
    renameWithoutReplacing(folder, aside.constData(), folder, name);
    errno = error;
}

// Renames the entry source of sourceFolder to name in folder (see rename).
int renameEntry(int sourceFolder, const char *source, int folder, const char *name, bool replace, Keep keep)
{
    // The entry's bytes first, and what the folder's sync needs: a rename
    // that could not be made durable is not made.
    HeldFile sync;
    if (keep == Keep::Durable) {
        sync = folderToSync(folder);
        if (!sync.isOpen() || !syncEntry(sourceFolder, source))
            return -1;
    }
    if (::renameat2(sourceFolder, source, folder, name, replace ? 0 : RENAME_NOREPLACE) != 0)
        return -1;
    return keep == Keep::AsWritten || syncToDisk(sync.handle()) ? 0 : -1;
}

// Renames the file held at held, standing at source of sourceFolder, to
// name in folder (see rename with a held file): moved aside first, looked
// at there, then renamed from there; anything else moved aside is put
// back (ESTALE), and so is the held file when the rename fails.
int renameHeldEntry(int sourceFolder, const char *source, int folder, const char *name, bool replace, Keep keep,
                    const HeldFile &held)
{
    // Told at once when another entry stands there already.
    if (!isHeldEntry(sourceFolder, source, held))
        return -1;
    // Its bytes reach the disk before any name changes, and what the
    // folder's sync needs is got first.
    HeldFile sync;
    if (keep == Keep::Durable) {
        sync = folderToSync(folder);
        if (!sync.isOpen() || !syncToDisk(held.handle()))
            return -1;
    }
    QByteArray aside;
    if (!moveAside(sourceFolder, source, &aside))
        return -1;
    if (!isHeldEntry(sourceFolder, aside.constData(), held)
        || ::renameat2(sourceFolder, aside.constData(), folder, name, replace ? 0 : RENAME_NOREPLACE) != 0) {
        putBack(sourceFolder, aside, source);
        return -1;
    }
    return keep == Keep::AsWritten || syncToDisk(sync.handle()) ? 0 : -1;
}

// Removes the file held at held, standing at name of folder (see
// removeFile with a held file): moved aside first, looked at there, then
// removed from there; anything else moved aside is put back (ESTALE).
int removeHeldEntry(int folder, const char *name, const HeldFile &held)
{
    if (!isHeldEntry(folder, name, held))
        return -1;
    QByteArray aside;
    if (!moveAside(folder, name, &aside))
        return -1;
    if (!isHeldEntry(folder, aside.constData(), held) || ::unlinkat(folder, aside.constData(), 0) != 0) {
        putBack(folder, aside, name);
        return -1;
    }
    return 0;
}

} // namespace

bool renameWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return true;
    if (!noReplaceUnknown(errno))
        return false;
    // A file system without that flag: a second name, where none stands,
    // then the first one goes.
    if (::linkat(fromFolder, from, toFolder, to, 0) != 0)
        return false;
    ::unlinkat(fromFolder, from, 0);
    return true;
}

bool rename(const QString &from, const QString &to, bool replace, Keep keep)
{
    return fromTo(from, to, [replace, keep](int sourceFolder, const char *source, int folder, const char *name) {
        return renameEntry(sourceFolder, source, folder, name, replace, keep);
    });
}

bool rename(const QString &from, const HeldFile &held, const QString &to, bool replace, Keep keep)
{
    return fromTo(from, to, [&held, replace, keep](int sourceFolder, const char *source, int folder, const char *name) {
        return renameHeldEntry(sourceFolder, source, folder, name, replace, keep, held);
    });
}

bool removeFile(const QString &path, const HeldFile &held)
{
    return succeeded(atParent(path, [&held](int folder, const QByteArray &name) {
        return removeHeldEntry(folder, name.constData(), held);
    }));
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
        if (!sameFile(again, st)) {
            errno = ENOENT;
            return -1;
        }
        return ::fchmod(opened.handle(), mode);
    }));
}

} // namespace confined
} // namespace platform
