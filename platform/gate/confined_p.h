#pragma once

// The gate's own pieces, shared by its files and included by nothing else
// (callers include confined.h): where a path lies, the walk from the top of
// its place down to its last name, the hidden names of what is not in
// place yet, and what a durable write needs around the one sync path
// (syncToDisk, confined.h). Every descriptor here is held in a HeldFile
// (heldfile.h), which alone closes one.

#include "platform/gate/confined.h"
#include "platform/gate/heldfile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <cerrno>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {

inline bool succeeded(int result)
{
    return result == 0;
}

// ---- The root (sysroot.cpp) ----

// The system root's folder, held as a place to walk from (O_PATH); nothing
// held, with errno, when it cannot be opened (EILSEQ while
// rootNameCause() says why). Every walk of a path in the root or the
// drive starts here (Walk::start); the root's layout, made on first use,
// is walked from the folder that making it opened (sysroot.cpp), before
// the root is named to anyone else.
HeldFile openSystemRoot();

// ---- Where a path lies (walk.cpp) ----

// The drive/ folder of the current root, as the root names it.
QString drivePath();
// The part of an absolute path below folder, as text: "" for the folder
// itself; false when it does not lie there. The folder is named as the
// root names it or by its canonical path (an absolute link may use either).
bool below(const QString &folder, const QString &absolute, QString *rest);
bool belowDrive(const QString &absolute, QString *rest);
// Where path lies and its names below that place, cleaned as text; EINVAL
// for a relative path or a control character (a NUL would end the name
// where the kernel reads it).
bool namesOf(const QString &path, Place *place, QByteArrayList *names);

// ---- The walk (walk.cpp) ----

// The folders opened from the place's top down; the last one is where the
// walk stands.
class Walk
{
public:
    // A walk that startTo() places.
    Walk() = default;
    explicit Walk(Place place)
        : m_place(place)
    {
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // Opens the place's top: drive/ of the current root (the root as it is
    // named, then "drive" in it, which may not be a link), the root, or /.
    bool start();
    // Starts the walk to path: finds where path lies and its names below
    // the top of that place (namesOf), then opens that top (start()). Every
    // walk to a path begins here.
    bool startTo(const QString &path, QByteArrayList *names);
    Place place() const { return m_place; }
    int top() const { return m_fds.back().handle(); }
    int base() const { return m_fds.front().handle(); }
    // Goes down through the folders named, following a link as the place
    // allows. With create, a missing folder is made. A link that leaves
    // the drive fails with EACCES and sets leftDrive.
    // Before it makes the first folder, it looks at the whole way (below),
    // so that nothing is made on a way that leads out.
    bool descend(const QByteArrayList &folders, bool create = false);
    // Goes down as descend() does, making nothing: a missing folder is
    // taken as made (empty), and the names below it as text.
    bool look(const QByteArrayList &folders);

    bool leftDrive() const { return m_leftDrive; }
    // Whether each folder the walk stands in was reached by its own name
    // from the one above it (no link followed, no ".." climbed): a way
    // that HeldWays may keep.
    bool plain() const { return m_plain; }
    // The folders opened, from the top down; the walk holds none after.
    std::vector<HeldFile> takeFolders() { return std::move(m_fds); }

private:
    bool leave()
    {
        m_leftDrive = true;
        errno = EACCES;
        return false;
    }
    static bool fail(int error)
    {
        errno = error;
        return false;
    }

    // Looks at the way from here (name, then pending) with a walk of its
    // own.
    bool lookAhead(const QByteArray &name, const std::deque<QByteArray> &pending);

    Place m_place = Place::Outside;
    std::vector<HeldFile> m_fds;
    bool m_leftDrive = false;
    int m_unmade = -1; // while looking: how deep in folders taken as made
    bool m_lookedAhead = false;
    bool m_plain = true;
};

// ---- Ways kept while a HeldWays lives (walk.cpp) ----

// The folder that holds folders (the names below place's top) as this
// thread's HeldWays keeps it, once each folder on the way was found still
// standing at its name in the one above it, and the top where it was
// (device and inode); -1 when none is kept, or one moved (it is then
// forgotten with everything kept below it). A walk is needed then.
int keptWay(Place place, const QByteArrayList &folders);
// Keeps the folders a plain walk to folders opened, for keptWay(); nothing
// without a HeldWays on this thread.
void keepWay(Place place, const QByteArrayList &folders, Walk &walk);
// Spans one gate call that acts in two folders (fromTo) on a thread with a
// HeldWays: a folder kept that is forgotten meanwhile stays open until the
// span ends (the call still acts in it), and the drive's top, once seen
// standing in the root's folder, is not looked at again for the other
// way. Nothing without a HeldWays.
class OneCall
{
public:
    OneCall();
    ~OneCall();
    OneCall(const OneCall &) = delete;
    OneCall &operator=(const OneCall &) = delete;
    // Whether the thread has a HeldWays.
    bool active() const { return m_active; }
    // Whether this thread's HeldWays keeps folder (a descriptor keptWay()
    // answered, or one that keepWay() took from a walk).
    static bool keeps(int folder);

private:
    bool m_active = false;
};

// Runs act(folder, name) on the folder that holds path's last name.
template<typename Act>
auto atParent(const QString &path, Act act, bool create = false) -> decltype(act(0, QByteArray()))
{
    using Result = decltype(act(0, QByteArray()));
    QByteArrayList names;
    Place place = Place::Outside;
    if (!namesOf(path, &place, &names))
        return Result(-1);
    if (names.isEmpty()) {
        errno = EINVAL; // the top of a place is never acted on
        return Result(-1);
    }
    const QByteArray last = names.takeLast();
    // A folder walked before, held by this thread's HeldWays and still
    // where it was, is not walked again.
    const int kept = keptWay(place, names);
    if (kept >= 0)
        return act(kept, last);
    Walk walk(place);
    if (!walk.start() || !walk.descend(names, create))
        return Result(-1);
    Result result = act(walk.top(), last);
    keepWay(place, names, walk);
    return result;
}

// Runs act(source folder, source name, target folder, target name); the
// source's folder is held open while the target's is looked up: the one
// this thread's HeldWays keeps (a OneCall keeps it open), else a copy.
template<typename Act>
bool fromTo(const QString &from, const QString &to, Act act)
{
    const OneCall call;
    QByteArray sourceName;
    HeldFile copy;
    const auto copied = [&sourceName](int folder, const QByteArray &name) {
        sourceName = name;
        return duplicate(folder);
    };
    int sourceFolder = -1;
    if (call.active()) {
        sourceFolder = atParent(from, [&sourceName](int folder, const QByteArray &name) {
            sourceName = name;
            return folder;
        });
        if (sourceFolder >= 0 && !OneCall::keeps(sourceFolder)) {
            // A way that is not kept (through a link): its walk closed the
            // folder, which is looked up again and copied.
            copy = atParent(from, copied);
            sourceFolder = copy.handle();
        }
    } else {
        copy = atParent(from, copied);
        sourceFolder = copy.handle();
    }
    if (sourceFolder < 0)
        return false;
    const int result = atParent(to, [&](int folder, const QByteArray &name) {
        return act(sourceFolder, sourceName.constData(), folder, name.constData());
    });
    return result == 0;
}

// Opens name in folder with flags (O_NOFOLLOW unless follow, and O_CLOEXEC
// added), never waiting on a fifo or a device: only a plain file or a
// folder is kept (reads.cpp).
HeldFile openEntry(int folder, const QByteArray &name, int flags, mode_t mode, bool follow = false);

// Whether the entry name of folder, as it stands, is the file held at held
// (by device and inode); false with ESTALE when another entry stands there.
inline bool isHeldEntry(int folder, const char *name, const HeldFile &held)
{
    struct stat entry {}, file {};
    if (!held.isOpen()) {
        errno = EBADF;
        return false;
    }
    if (::fstat(held.handle(), &file) != 0 || ::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!sameFile(entry, file)) {
        errno = ESTALE;
        return false;
    }
    return true;
}

// ---- Names not in place yet (newfile.cpp, entries.cpp) ----

// A fresh hidden name beside name, made for the file numbered inode:
// ".<name>.new-" with a nonce nobody foresees and a check of the name, the
// nonce and inode (newfile.cpp). It is the name a new file has before it
// is put in place, and the one an entry is moved aside to by a held rename
// or removal, or by a rename that cannot replace nothing in one step
// (entries.cpp). A name is minted only for a file that stands already,
// whose inode is known: never for inode 0. A process that ends between two
// steps leaves it.
QByteArray freshHiddenName(const QByteArray &name, ino_t inode);
// Whether name is a hidden name made for the file numbered inode: what
// removeLeftovers() takes away. Another file that came to stand at the
// name is not one it was made for, and no name is made for inode 0 (an
// older build's name for a file not made yet is no name of its own).
bool isOwnHiddenName(const QByteArray &name, ino_t inode);
// Moves the entry from of folder to a fresh hidden name beside the name
// beside (freshHiddenName), made for the file numbered inode, replacing
// nothing; the name in *hidden. Where the file system refuses
// RENAME_NOREPLACE, a look that finds nothing at the fresh name just
// before a plain rename. False with errno (ENOENT when nothing stands at
// from) (entries.cpp).
bool moveToHiddenName(int folder, const char *from, const QByteArray &beside, ino_t inode, QByteArray *hidden);
// The gate's rename: renameat2(2), or the tests' call in its place
// (testseams.h); every rename of the gate is made through it
// (entries.cpp).
int renameAt(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags);
// The gate's hard link: linkat(2), or the tests' call in its place
// (testseams.h); every hard link of the gate is made through it
// (entries.cpp).
int linkAt(int fromFolder, const char *from, int toFolder, const char *to, int flags);
// Removes the file held at held, standing at name of folder, as
// removeFile() with a held file does: moved aside to a fresh hidden name
// made for it first, looked at there, and removed from there; anything
// else moved aside is put back (ESTALE). -1 with errno, else 0
// (entries.cpp).
int removeHeldEntry(int folder, const char *name, const HeldFile &held);
// Renames from in fromFolder to to in toFolder only where nothing stands
// at to (EEXIST); the one such rename of the gate (entries.cpp). On a file
// system that refuses RENAME_NOREPLACE (EINVAL from NFS, CIFS and several
// FUSE file systems), by a second name made where none stands (a hard
// link never replaces), then the first name taken away only while it
// still names that entry: it is moved to a fresh hidden name made for the
// entry, looked at there and removed; anything else found there (put at
// from meanwhile) goes back by a second name, or keeps the hidden name,
// which is not made for it. What cannot have a second name there (a
// folder, any entry on a file system without hard links) is refused with
// EOPNOTSUPP, nothing renamed.
bool renameWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to);

// Writes all of data to the file open at fd, going on after EINTR and short
// writes, charged to nothing (see setWriteCharge): the root's own files
// while the root is made, a sealed copy in memory (newfile.cpp). False
// with errno (ENOSPC for a write that wrote nothing).
bool writeUncharged(int fd, const char *data, qint64 size);

// ---- What reaches the disk (durability.cpp) ----

// The folder held at fd (as a place to walk from, say) opened for reading,
// which a sync needs; nothing held, with errno, when it cannot be read (a
// folder that can be written and searched but not read). Got before a
// durable write renames anything, so that a failure leaves nothing
// changed.
HeldFile folderToSync(int fd);
// Makes the folder name in the folder held open at folder (a place to walk
// from will do), and syncs folder once it holds the new name, as
// makeFolder() does; -1 with errno (EEXIST when something stands there),
// else 0. The walk makes the folders a way lacks with it, and the root's
// layout its own folders.
int makeFolderAt(int folder, const QByteArray &name, mode_t mode = 0777);
// Whether a descriptor's name (descriptorPath, heldfile.h) reaches the
// open file here: false where /proc is not mounted (heldfile.cpp).
bool descriptorPathsWork();

} // namespace confined
} // namespace platform
