// Removal. An entry that is not a folder is removed as it stands (a link
// itself); a folder only when empty; a tree with everything in it, no link
// inside followed, each folder in it listed whole (one whose listing fails
// stays, with what is in it), holding a few descriptors however deep it
// goes, and making each folder in it that its rights keep closed (a
// read-only one) writable through its own descriptor. A folder let go is
// opened again on the way back up only when it is the folder it was, so
// that nothing outside the tree is ever removed. (A file removed only
// while it is the file held open is removed in entries.cpp.)

#include "platform/gate/confined_p.h"
#include "platform/gate/heldfile.h"
#include "platform/gate/testseams.h"

#include <atomic>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

std::atomic<ClimbObserver> g_climbObserver{nullptr};

// An entry of a folder being removed, as its listing gave it.
struct Listed
{
    QByteArray name;
    mode_t kind = 0; // S_IFMT bits
};

// The entries of the folder open at fd, without "." and ".." (the gate's
// one listing); false with errno when it cannot be listed whole.
bool readEntries(int fd, std::vector<Listed> *entries)
{
    return list(fd, [entries](const QByteArray &name, mode_t kind) {
        entries->push_back({name, kind});
        return true;
    });
}

// Gives the folder held at fd (opened for reading, or as a place) its
// owner's rights to read, write and search it, through the descriptor and
// never a path; false when it has them already or cannot be given them.
bool makeWritable(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IRWXU) == S_IRWXU)
        return false;
    const mode_t mode = (st.st_mode & 07777) | S_IRWXU;
    if (::fchmod(fd, mode) == 0)
        return true;
    char self[32];
    return errno == EBADF && descriptorPath(fd, self, sizeof self) && ::chmod(self, mode) == 0;
}

// Removes the entry name of the folder held at folder (with flags, as
// unlinkat); where the folder's rights keep it (EACCES), the folder is
// made writable and it is tried again. The failure's errno is kept.
bool unlinkIn(int folder, const char *name, int flags)
{
    if (::unlinkat(folder, name, flags) == 0)
        return true;
    const int error = errno;
    if (error == EACCES && makeWritable(folder) && ::unlinkat(folder, name, flags) == 0)
        return true;
    errno = error;
    return false;
}

// Opens the folder name of folder for reading, no link followed; one whose
// rights keep it closed is made readable first through a descriptor of its
// own that needs no rights (O_PATH).
HeldFile openToRemove(int folder, const char *name)
{
    HeldFile opened(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.isOpen() || errno != EACCES)
        return opened;
    const HeldFile place(::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!place.isOpen() || !makeWritable(place.handle())) {
        errno = EACCES;
        return HeldFile();
    }
    return HeldFile(::openat(place.handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The folders of a tree being removed that it holds open at most, however
// deep it goes.
constexpr qsizetype kHeldFolders = 16;

// Removes the entry name of folder with everything in it, no link
// followed. The folders on the way down are held open, the deepest
// kHeldFolders of them; one let go is opened again on the way back up as
// ".." of the folder below it, and must be the folder it was. An entry
// gone meanwhile is no failure; errno is the first failure's.
bool removeEntryTree(int top, const QByteArray &name)
{
    struct Level
    {
        QByteArray name; // in the folder above
        HeldFile folder; // nothing once let go
        std::vector<Listed> entries;
        qsizetype next = 0;
        bool whole = true; // every entry went
        struct stat was {}; // what it was, once let go
    };
    std::vector<Level> levels;
    qsizetype firstHeld = 0; // levels from here on are held open
    int firstError = 0;
    const auto fail = [&firstError](int error) {
        if (firstError == 0)
            firstError = error;
        return false;
    };
    // Removes the entry of folder, or goes down into it when it is a
    // folder; false when it failed. The folder that holds the tree (top)
    // is never made writable: it is not the removal's. An entry its
    // folder's listing gave as no folder (kind) is removed without a look
    // first; one that is a folder now (EISDIR) is looked at.
    const auto enter = [&](int folder, const QByteArray &entry, mode_t kind) {
        if (kind != 0 && !S_ISDIR(kind)) {
            const bool unlinked = folder == top ? ::unlinkat(folder, entry.constData(), 0) == 0
                                                : unlinkIn(folder, entry.constData(), 0);
            if (unlinked || errno == ENOENT)
                return true;
            if (errno != EISDIR)
                return fail(errno);
        }
        struct stat st {};
        if (::fstatat(folder, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT || fail(errno);
        if (!S_ISDIR(st.st_mode)) {
            const bool unlinked = folder == top ? ::unlinkat(folder, entry.constData(), 0) == 0
                                                : unlinkIn(folder, entry.constData(), 0);
            return unlinked || errno == ENOENT || fail(errno);
        }
        HeldFile opened = openToRemove(folder, entry.constData());
        if (!opened.isOpen())
            return errno == ENOENT || fail(errno);
        Level level;
        level.name = entry;
        level.folder = std::move(opened);
        if (!readEntries(level.folder.handle(), &level.entries)) {
            fail(errno);
            level.whole = false;
            level.entries.clear();
        }
        levels.push_back(std::move(level));
        if (qsizetype(levels.size()) - firstHeld > kHeldFolders) {
            Level &oldest = levels[firstHeld++];
            ::fstat(oldest.folder.handle(), &oldest.was);
            oldest.folder.close();
        }
        return true;
    };

    if (!enter(top, name, 0)) {
        errno = firstError;
        return false;
    }
    while (!levels.empty()) {
        const qsizetype here = qsizetype(levels.size()) - 1;
        if (levels[here].next < qsizetype(levels[here].entries.size())) {
            const Listed entry = levels[here].entries.at(size_t(levels[here].next++));
            if (!enter(levels[here].folder.handle(), entry.name, entry.kind))
                levels[here].whole = false;
            continue;
        }
        // Done with this folder: back up to the one above, removing it
        // from there when everything in it went.
        int above = top;
        if (here > 0) {
            Level &parent = levels[here - 1];
            if (!parent.folder.isOpen()) {
                if (const ClimbObserver observer = g_climbObserver.load())
                    observer(levels[here].folder.handle());
                parent.folder.reset(::openat(levels[here].folder.handle(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                struct stat st {};
                if (!parent.folder.isOpen() || ::fstat(parent.folder.handle(), &st) != 0) {
                    fail(errno);
                    errno = firstError;
                    return false;
                }
                if (!sameFile(st, parent.was)) {
                    fail(ESTALE); // moved meanwhile: what is above now is another folder
                    errno = firstError;
                    return false;
                }
                firstHeld = here - 1;
            }
            above = parent.folder.handle();
        }
        Level done = std::move(levels[here]);
        levels.pop_back();
        done.folder.close();
        const bool removed = done.whole
            && ((here > 0 ? unlinkIn(above, done.name.constData(), AT_REMOVEDIR)
                          : ::unlinkat(above, done.name.constData(), AT_REMOVEDIR) == 0)
                || errno == ENOENT || fail(errno));
        if (!removed && here > 0)
            levels[here - 1].whole = false;
    }
    errno = firstError;
    return firstError == 0;
}

} // namespace

bool removeFolder(const QString &path)
{
    return succeeded(atParent(path, [](int folder, const QByteArray &name) {
        return ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    }));
}

bool removeFile(const QString &path)
{
    return succeeded(atParent(path, [](int folder, const QByteArray &name) {
        return ::unlinkat(folder, name.constData(), 0);
    }));
}

bool removeTree(const QString &path)
{
    return atParent(path, [](int folder, const QByteArray &name) {
        return removeEntryTree(folder, name) ? 0 : -1;
    }) == 0;
}

void setClimbObserver(ClimbObserver observer)
{
    g_climbObserver.store(observer);
}

} // namespace confined
} // namespace platform
