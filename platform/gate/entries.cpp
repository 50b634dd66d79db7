// Changes to an entry that stands: its name (a rename, on one file system
// only, never a copy; durable, the entry synced before and its new folder
// after), a second name (a hard link), and its permission bits, set on the
// entry looked at and never through a link at its name. What acts on a
// held file alone (a held rename or removal) first moves the entry at the
// name aside, to a fresh hidden name in the same folder made for the held
// file, and looks at it there: only what was moved can be what is renamed
// or removed, so an entry put at the name at any moment is never the one
// acted on. Every rename of the gate goes through renameAt() here (a new
// file's rename into place, newfile.cpp, too), and every hard link
// through linkAt(); one that may replace nothing takes another way where
// the file system refuses RENAME_NOREPLACE (renameWithoutReplacing).

#include "platform/gate/confined_p.h"
#include "platform/gate/heldfile.h"
#include "platform/gate/testseams.h"

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {

namespace {

std::atomic<RenameCall> g_renameCall{nullptr};
std::atomic<LinkCall> g_linkCall{nullptr};
std::atomic<AsideObserver> g_asideObserver{nullptr};
std::atomic<SecondNameObserver> g_secondNameObserver{nullptr};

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

// Moves the entry name of folder to a fresh hidden name in it made for the
// file numbered inode (aside), replacing nothing (moveToHiddenName).
bool moveAside(int folder, const char *name, ino_t inode, QByteArray *aside)
{
    return moveToHiddenName(folder, name, name, inode, aside);
}

// Takes the name name of folder away from the entry linked, which has
// another name already (renameWithoutReplacing): the entry at name is
// moved to a fresh hidden name made for linked, looked at there, and
// removed there only when it is linked. Anything else found there (put at
// name meanwhile) goes back to name by a second name, which never
// replaces; where name was taken again, it keeps the hidden name, which
// was not made for it (the tidy leaves it). errno stays.
void dropName(int folder, const char *name, const struct stat &linked)
{
    const int error = errno;
    QByteArray hidden;
    if (moveAside(folder, name, linked.st_ino, &hidden)) {
        struct stat st {};
        const bool same = ::fstatat(folder, hidden.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, linked);
        if (same || linkAt(folder, hidden.constData(), folder, name, 0) == 0)
            ::unlinkat(folder, hidden.constData(), 0);
    }
    errno = error;
}

// Puts the entry moved aside back at name, replacing nothing: where name
// was taken meanwhile, it stays at its hidden name, which was made for the
// held file and not for it. errno stays.
void putBack(int folder, const QByteArray &aside, const char *name)
{
    const int error = errno;
    renameWithoutReplacing(folder, aside.constData(), folder, name);
    errno = error;
}

// Moves the entry name of folder aside to a fresh hidden name made for the
// file held at held (moveAside), for a held rename or removal to look at
// it there; false with errno when it cannot.
bool moveHeldAside(int folder, const char *name, const HeldFile &held, QByteArray *aside)
{
    struct stat st {};
    if (::fstat(held.handle(), &st) != 0 || !moveAside(folder, name, st.st_ino, aside))
        return false;
    if (const AsideObserver observer = g_asideObserver.load())
        observer(folder, name, aside->constData());
    return true;
}

// Renames source of sourceFolder to name of folder, over what stands there
// with replace, else only where nothing stands.
bool renameOver(int sourceFolder, const char *source, int folder, const char *name, bool replace)
{
    return replace ? renameAt(sourceFolder, source, folder, name, 0) == 0
                   : renameWithoutReplacing(sourceFolder, source, folder, name);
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
    if (!renameOver(sourceFolder, source, folder, name, replace))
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
    if (!moveHeldAside(sourceFolder, source, held, &aside))
        return -1;
    if (!isHeldEntry(sourceFolder, aside.constData(), held)
        || !renameOver(sourceFolder, aside.constData(), folder, name, replace)) {
        putBack(sourceFolder, aside, source);
        return -1;
    }
    return keep == Keep::AsWritten || syncToDisk(sync.handle()) ? 0 : -1;
}

} // namespace

int renameAt(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    if (const RenameCall call = g_renameCall.load())
        return call(fromFolder, from, toFolder, to, flags);
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

int linkAt(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    if (const LinkCall call = g_linkCall.load())
        return call(fromFolder, from, toFolder, to, flags);
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

// Removes the file held at held, standing at name of folder (see
// removeFile with a held file): moved aside first, looked at there, then
// removed from there; anything else moved aside is put back (ESTALE).
int removeHeldEntry(int folder, const char *name, const HeldFile &held)
{
    if (!isHeldEntry(folder, name, held))
        return -1;
    QByteArray aside;
    if (!moveHeldAside(folder, name, held, &aside))
        return -1;
    if (!isHeldEntry(folder, aside.constData(), held) || ::unlinkat(folder, aside.constData(), 0) != 0) {
        putBack(folder, aside, name);
        return -1;
    }
    return 0;
}

bool moveToHiddenName(int folder, const char *from, const QByteArray &beside, ino_t inode, QByteArray *hidden)
{
    // Nobody foresees the name: where the file system has no
    // RENAME_NOREPLACE, a look that finds nothing at it just before a
    // plain rename will do.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *hidden = freshHiddenName(beside, inode);
        if (renameAt(folder, from, folder, hidden->constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (!noReplaceUnknown(errno))
            return false;
        struct stat st {};
        if (::fstatat(folder, hidden->constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (errno != ENOENT)
            return false;
        return renameAt(folder, from, folder, hidden->constData(), 0) == 0;
    }
    errno = EEXIST;
    return false;
}

bool renameWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to)
{
    if (renameAt(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return true;
    if (!noReplaceUnknown(errno))
        return false;
    // A file system without that flag: a second name, where none stands,
    // then the first one taken away while it still names that entry. An
    // entry that lost its last name to another put at from meanwhile
    // cannot be given one (ENOENT): the one standing there now is taken.
    int made = -1;
    struct stat st {};
    for (int attempt = 0; attempt < 100 && made != 0; ++attempt) {
        made = linkAt(fromFolder, from, toFolder, to, 0);
        if (made != 0 && (errno != ENOENT || ::fstatat(fromFolder, from, &st, AT_SYMLINK_NOFOLLOW) != 0))
            break;
    }
    if (made != 0) {
        // A folder, or a file system without hard links: no sound way.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)
            errno = EOPNOTSUPP;
        return false;
    }
    if (const SecondNameObserver observer = g_secondNameObserver.load())
        observer(fromFolder, from);
    struct stat linked {};
    if (::fstatat(toFolder, to, &linked, AT_SYMLINK_NOFOLLOW) == 0)
        dropName(fromFolder, from, linked);
    return true;
}

void setRenameCall(RenameCall call)
{
    g_renameCall.store(call);
}

void setLinkCall(LinkCall call)
{
    g_linkCall.store(call);
}

void setAsideObserver(AsideObserver observer)
{
    g_asideObserver.store(observer);
}

void setSecondNameObserver(SecondNameObserver observer)
{
    g_secondNameObserver.store(observer);
}

bool rename(const QString &from, const QString &to, bool replace, Keep keep)
{
    return fromTo(from, to, [replace, keep](int sourceFolder, const char *source, int folder, const char *name) {
        return renameEntry(sourceFolder, source, folder, name, replace, keep);
    });
}

bool renameAside(const QString &from, const QString &to, mode_t *kind)
{
    *kind = 0;
    return fromTo(from, to, [kind](int sourceFolder, const char *source, int folder, const char *name) {
        if (!renameWithoutReplacing(sourceFolder, source, folder, name))
            return -1;
        const int saved = errno;
        struct stat st {};
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            *kind = st.st_mode & S_IFMT;
        errno = saved;
        return 0;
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
        return linkAt(sourceFolder, source, folder, name, 0);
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
