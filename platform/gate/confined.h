#pragma once

#include "platform/gate/heldfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

// The one gate for files under the system root. Everything the program
// makes, writes, reads for deleting, moves or removes under the root's
// drive/ folder, and every read and write of the root's own files
// (registry/, system.ini, session.log, trust/, the lock files), goes
// through these calls; nothing else opens a file under the root by path,
// but a place a person names on purpose (a licence saved from the wizard
// goes where they say).
//
// The rule, by where a path lies (its text, cleaned of "." and ".."):
//
// - In drive/: the folders on the way are opened one name at a time, from
//   drive/ down, each relative to the one before (openat), so a folder on
//   the way is the one opened and looked at, whatever comes to stand at
//   its name afterwards. A link on the way is followed
//   only while it stays in the drive: a relative one may not climb above
//   drive/, an absolute one must name a place in drive/. A way that would
//   leave the drive fails with EACCES (leadsOut() tells it), and a link
//   that cannot be followed (a loop, too long) counts as one that leads out.
// - In the root, outside drive/ (the root's own files): no link is ever
//   followed, on the way or at the end; one there fails with ELOOP.
// - Outside the root: a place a person named on purpose (an unpack folder,
//   the program's own file, a package beside it), walked as the system
//   walks it; there a link at the last name is followed when a file is
//   read.
//
// Everywhere:
// - the last name is acted on as it stands: a link there is the link
//   itself, never what it points to (but for a look or a read outside the
//   root);
// - a file is read only when it is a plain file, opened without blocking
//   (a fifo or a device there never makes a read wait): a folder fails with
//   EISDIR, a link with ELOOP, anything else with EINVAL;
// - a file is written anew: made in its folder without a name (O_TMPFILE;
//   where the file system has none, by name and moved at once to a fresh
//   hidden name made for it), held open from making to the end, given a
//   fresh name once written (where the file system has no hard links, its
//   bytes are written again to a file made by name), then renamed
//   over what stands at its name, so a link there is replaced and never
//   written through; a folder there stays, and the write fails with
//   EISDIR;
// - what is set aside is renamed without replacing anything (EEXIST), on
//   its own file system; nothing is ever copied in place of a rename. On a
//   file system that refuses RENAME_NOREPLACE, such a rename gives the
//   entry its new name as a second name (a hard link, which never
//   replaces), then takes the old one away only while it still names the
//   entry; what cannot have a second name there (a folder, any entry on a
//   file system without hard links) is refused with EOPNOTSUPP;
// - a tree is removed without following a link inside it.
//
// Every call that can fail answers false (or nothing held, or an empty
// name) with errno set when it does; leadsOut() and linkLeadingOut(),
// which answer a question, set errno 0 with a "no" that is known and
// errno with one that is not; startWriteback() promises nothing and
// answers nothing.
// What the gate opens for its caller it hands out held (HeldFile,
// heldfile.h): the caller owns it, and it is closed with the object.
//
// A call that takes a descriptor (an int) acts on what its caller holds
// open already (a HeldFile's handle(), say), through that descriptor and
// never through a name, and neither takes it over nor closes it:
// syncToDisk, startWriteback, copyFile(int, ...), writeAll,
// NewFile::open(int, ...), removeLeftovers(int, ...) and list(int, ...).
// The walk's own calls on descriptors (the root's folder opened, a folder
// made in one held open) are the gate's alone: its private header
// (confined_p.h) keeps them.
//
// Where each call is kept: placeOf, leadsOut, linkLeadingOut, HeldWays in walk.cpp;
// statEntry, isFile, isFolder, open, openPlain, statPlain, readFile in
// reads.cpp; NewFile, removeLeftovers, writeFile, copyFile, writeAll,
// setWriteCharge in newfile.cpp; syncToDisk, syncFileSystem, startWriteback,
// makeFolder, makeFolders in durability.cpp; rename, removeFile with a held file,
// link, setMode in entries.cpp; removeFile, removeFolder, removeTree in
// removal.cpp; openFolder, sameFolder, list in listing.cpp;
// workFolderFor, workRoots in workfolders.cpp. Files held by their
// descriptor are in heldfile.h, their bytes' digests and sealed copies in
// sealedcopy.h, the root itself in sysroot.h, the tests' seams in
// testseams.h.
namespace platform {
namespace confined {

// How a new file is kept once it is put in place. What a later run starts
// from is Durable: the setup copy in the unpack cache, a cached
// configuration and every rewrite of it, the cached packages, what the
// cached setup shows on its pages (catalogues, licences, teasers) and
// Windows Installer's cached copies. Their bytes are synced before the
// rename that puts them in place (while the new file has no name yet, where
// the file system allows that), and their folder after it, so that a power
// cut leaves the old file or the whole new one, never an empty or
// cut-short one. Everything else is AsWritten: the system writes it out
// when it will.
//
// What a durable call needs for the folder's sync (the folder opened for
// reading) is got before the rename: a durable call that answers false has
// changed nothing at its target, but for one case it tells apart, a sync
// of the folder that fails (EIO, say) once the new name stands; the new
// file is then in place, and the call still answers false.
//
// Every folder the gate makes (makeFolder, makeFolders, and the folders a
// new file's way lacks) is synced into the folder that holds it once it is
// made, so that a durable file stays reachable after a power cut (one
// whose sync fails is taken away again, and the call fails). A folder
// that holds it and that this user may write to and search but not read
// cannot be synced itself: there the whole file system is synced
// (syncfs(2)) once the new folder stands, which is slow but keeps the
// promise.
enum class Keep { AsWritten, Durable };

// Where a path lies, by its cleaned text.
enum class Place { Drive, Root, Outside };
Place placeOf(const QString &path);

// The entry at path itself (lstat).
bool statEntry(const QString &path, struct stat *st);
// Whether a plain file, or a folder, stands at path itself (a link there
// is neither).
bool isFile(const QString &path);
bool isFolder(const QString &path);
// Makes the folder at path (its parent must exist), synced into its parent
// (see Keep). A sync that fails takes the new folder away again (unless
// something was put in it meanwhile): the call answers false and has made
// nothing, and a call again makes it anew.
bool makeFolder(const QString &path, mode_t mode = 0777);
// Makes every missing folder of path, each as makeFolder() does. The whole
// way is looked at before anything is made: nothing is made when it would
// lead out (a link on the way whose text climbs out through a folder still
// to be made counts), or, in the root, meets a link. A failure after the
// first folder was made (a sync, a full disk) leaves the folders above the
// one that failed, made and synced.
bool makeFolders(const QString &path);
// Removes the empty folder at path; a link there is left (ENOTDIR).
bool removeFolder(const QString &path);
// Removes the entry at path that is not a folder (a link itself).
bool removeFile(const QString &path);
// The same for the file held open at held alone (told by device and
// inode), in the one folder the walk reached: the entry at path is first
// moved to a fresh hidden name beside it, made for the held file
// (".<name>.new-" and its nonce and check, a rename that replaces
// nothing), looked at there, and removed only when it is the held file.
// Anything else found there (another entry put at path at any moment
// before it was moved) is put back at path by a rename that replaces
// nothing, and the call fails with ESTALE: such an entry is never
// removed, though it is away from its name for that moment; should path
// have been taken once more meanwhile, it stays under the hidden name,
// which was not made for it, so that removeLeftovers() leaves it. An
// entry put at path once the held file was moved aside stays as it is.
// Nothing at path fails with ENOENT. A process killed between the two
// steps leaves the held file under the hidden name made for it, which
// removeLeftovers() takes away where the program owns the folder. Unlike
// a NewFile's, the hidden name is not locked meanwhile: a removal of
// leftovers in that folder at that very moment would take it for one.
bool removeFile(const QString &path, const HeldFile &held);
// Removes the entry at path with everything in it; links inside are
// removed, never followed. Nothing there is a success, and neither is an
// entry that goes meanwhile. However deep the tree, only a few descriptors
// are held at a time: a folder let go is opened again on the way back up
// as ".." of the folder below it, and only when it is the folder it was
// (by device and inode); one moved meanwhile stops the removal (ESTALE), so
// that nothing is removed outside the tree. A folder in the tree whose
// rights keep its entries (mode 0555, 0000) is given its owner's rights
// (read, write, search) through its own descriptor, where this user may;
// the folder that holds path is left as it is, rights and all, so that an
// entry its rights keep stays (EACCES). What cannot go stays, with
// the folders above it, and the removal goes on with the rest; errno is
// then the first failure's.
bool removeTree(const QString &path);
// Renames (rename(2): on one file system only, never a copy). Without
// replace, an entry at to makes it fail (EEXIST); where the file system
// refuses RENAME_NOREPLACE, the entry gets to as a second name and loses
// from while that still names it (see the rule), and a folder, or any
// entry on a file system without hard links, fails with EOPNOTSUPP. Durable does all a
// durable write needs: the entry's own bytes are synced before the rename
// (a file or a folder; a link has none) and the folder of to once the name
// stands there. What those syncs need (the entry and the folder opened for
// reading) is got before the rename, so a call that cannot have them fails
// with nothing renamed.
bool rename(const QString &from, const QString &to, bool replace, Keep keep = Keep::AsWritten);
// Renames from to to as rename() does without replacing anything, and
// tells in *kind what it moved: the S_IFMT bits of the entry standing at
// to right after, looked at in the folder it was renamed into (what a
// rollback moves aside is a file or a link, and a folder that came in its
// place goes back). When the rename was made but nothing can be looked at
// there, *kind is 0 and the call still answers true.
bool renameAside(const QString &from, const QString &to, mode_t *kind);
// The same for the file held open at held alone (told by device and
// inode), from the one folder the walk reached, as removeFile() with a
// held file goes about it: the entry at from is moved to a fresh hidden
// name beside it made for the held file, looked at there, and renamed from
// there to to only when it is the held file. Anything else found there is
// put back at from (ESTALE), never replacing anything, as removeFile()
// tells, and nothing is renamed: another entry put at from at any moment
// is never moved to to. A rename to to that fails (EEXIST without
// replace, say) puts the held file back at from the same way, and answers
// its errno; should from have been taken meanwhile, the held file stays
// under the hidden name made for it. Durable syncs the held file
// through its descriptor before any name changes, and the folder of to
// once the name stands there.
bool rename(const QString &from, const HeldFile &held, const QString &to, bool replace, Keep keep = Keep::AsWritten);
// Syncs the file or folder open at fd to the disk (fsync(2), again after
// EINTR). Every sync a durable write makes goes through here, in the gate
// and in the services that write through it (Windows Installer's files,
// the registry's folder); tests watch or fail it through their seam
// (testseams.h).
bool syncToDisk(int fd);
// Syncs the whole file system that holds the file or folder open at fd
// (syncfs(2), again after EINTR), through the same seam as syncToDisk():
// everything written to it, data and names, is on the disk once it
// answers true. For a writer of many files, where one sync of the file
// system costs less than a sync of each.
bool syncFileSystem(int fd);
// Starts writing the file open at fd to the disk and returns at once
// (sync_file_range(2)), so that the syncToDisk() of many files that
// follows waits for writes already under way. It makes nothing durable.
void startWriteback(int fd);
// A hard link at to for the file at from.
bool link(const QString &from, const QString &to);
// Opens the entry at path (never through a link at its place); O_NOFOLLOW
// and O_CLOEXEC are added to flags. Only a plain file or a folder is
// opened, without waiting on anything else (EINVAL).
HeldFile open(const QString &path, int flags, mode_t mode = 0);
// Opens the plain file at path for reading (see the rule).
HeldFile openPlain(const QString &path);
// The plain file at path as a read finds it (see the rule).
bool statPlain(const QString &path, struct stat *st);
// Reads the whole plain file at path, which may hold maxBytes at most: one
// that holds more fails with EFBIG, before a byte is read when its size
// already says so. Every kind of file has its bound.
bool readFile(const QString &path, QByteArray *data, qint64 maxBytes);
// Writes the file at path anew with data (see NewFile), made with mode.
bool writeFile(const QString &path, const QByteArray &data, mode_t mode = 0644, Keep keep = Keep::AsWritten);
// Copies the plain file at source to a new file at target (see NewFile),
// made with mode, or source's permission bits when mode is negative; over
// what stands at target, or, unless replace, only where nothing does
// (EEXIST). With digest, once the copy stands at target, the digest
// (sealedcopy.h) of exactly the bytes written there, taken from the one
// read of source that wrote them: whatever is written to source meanwhile,
// the digest tells the copy's bytes. Left as it was on failure.
bool copyFile(const QString &source, const QString &target, int mode = -1, bool replace = true,
              Keep keep = Keep::AsWritten, QByteArray *digest = nullptr);
// The same from the plain file the caller holds open at source, from its
// first byte; the descriptor's own offset does not move. What is copied is
// the file that was opened, whatever stands at its name meanwhile.
bool copyFile(int source, const QString &target, int mode = -1, bool replace = true, Keep keep = Keep::AsWritten,
              QByteArray *digest = nullptr);
// Sets the permission bits of the file or folder at path, which need not
// be readable; a link there is left as it is (ELOOP), anything else fails
// with EINVAL.
bool setMode(const QString &path, mode_t mode);

// Opens the folder at path for reading (to list or sync it, say),
// following a link at its place too while it stays in the drive.
HeldFile openFolder(const QString &path);
// Whether a and b are one folder on disk where both can be opened (see
// openFolder()), else whether their cleaned texts are the same.
bool sameFolder(const QString &a, const QString &b);

// An entry of a folder, as it stands (a link is a link).
struct Entry
{
    QString name;
    mode_t type = 0; // the S_IFMT bits
    qint64 size = 0;
    bool isFile() const { return S_ISREG(type); }
    bool isFolder() const { return S_ISDIR(type); }
    bool isLink() const { return S_ISLNK(type); }
};
// The entries of the folder at path, by name, without "." and "..", each
// as it stands (an entry gone meanwhile is left out). False with errno,
// and no entries, when the folder cannot be opened or listed whole: a
// listing that fails part-way is an error, never its end.
bool list(const QString &path, QList<Entry> *entries);
// The entries of the folder the caller holds open at folder (a place to
// walk from will do), in the order the file system lists them, without "."
// and "..": each is handed to take with its kind (the S_IFMT bits), as the
// listing gives it or, where it gives none (DT_UNKNOWN, on some file
// systems), as what stands there shows it (no link followed); an entry
// gone meanwhile is left out. The listing ends early when take answers
// false. False with errno when the folder cannot be read, or the listing
// fails, at its start or part-way (what was handed to take by then was
// listed). The one listing of the gate: list(path), removeLeftovers and
// removeTree list through it.
bool list(int folder, const std::function<bool(const QByteArray &name, mode_t type)> &take);

// Whether path lies in the drive and its folders, with the links on its
// way followed, would leave it. A part of the way that is missing does
// not: it is made in the drive. A path elsewhere never leads out of it.
// False with errno 0 when the whole way was looked at and stays in the
// drive (or the path lies elsewhere); false with errno when the way
// cannot be looked at (EACCES: a folder on it that this user may not
// search; EINVAL: a relative path), so that it is not known.
bool leadsOut(const QString &path);
// The first entry on the way to path that leads out of the drive (a link
// to a place outside it, or one that cannot be followed). Empty with
// errno 0 when none does or the path is not in the drive; empty with
// errno when the way cannot be looked at past some folder (as leadsOut()).
QString linkLeadingOut(const QString &path);

// A file written anew: made without a name in the folder that holds path
// (its folders made when missing; where the file system cannot make a file
// without a name, at a name of its own, ".<name>.making-" and a nonce,
// then at once moved to a fresh hidden name ".<name>.new-" with a nonce and
// a check made for it), written, then put in place by commit(), which
// names it under such a hidden name, made for it, and renames that over
// what stands at path. Until then nothing at path changes, and a file that is discarded
// leaves nothing behind. A process killed inside commit(), or while the
// file has its hidden name, leaves that name: removeLeftovers() takes it
// away where the program owns the folder (the suite's unpack cache folder
// and the newer installer's download folders below the drive's Temp at
// start-up; the root's top and trust/ when the root is prepared;
// registry/ before a new database is made there); elsewhere it stays.
// After commit() the file may still be written through handle().
class NewFile
{
public:
    NewFile();
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    bool open(const QString &path, mode_t mode = 0644);
    // The same in the folder the caller holds open at folder (a place to
    // walk from will do), under name, one name in it (a name with a '/',
    // ".", ".." or none fails with EINVAL): for a caller that holds the
    // folder already (the registry's, the root while it is being made).
    // Its bytes are charged to nothing (see setWriteCharge), for the limit
    // is read from the root. With named, the file has its hidden name from
    // the start, for a writer that opens it by its name (hiddenName()).
    bool open(int folder, const QByteArray &name, mode_t mode = 0644, bool named = false);
    bool isOpen() const;
    // The file's descriptor: what the caller writes through it itself is
    // not charged (see setWriteCharge).
    int handle() const;
    // The hidden name the file has in its folder until commit(); empty
    // while it has none, and once it is in place (so also after a durable
    // commit() that answered false for its folder's sync alone).
    QByteArray hiddenName() const;
    // All bytes (see writeAll).
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Puts the file in place: over what stands at path with replace (a
    // file or a link, never a folder: EISDIR), else only where nothing
    // stands (EEXIST). Durable syncs the file first and its folder after.
    bool commit(bool replace = true, Keep keep = Keep::AsWritten);
    // Removes the file when it was not committed, and closes it.
    void discard();
    void close();

    class Private;

private:
    std::unique_ptr<Private> d;
};

// Removes, from the folder at path and every folder below it (no link
// followed; each entry told by its kind as list(int, ...) gives it, where
// the listing gives none by what stands there), the hidden names that a
// NewFile, or a held rename or removal, of a process that ended left: a
// plain file at a hidden name made for it, which the name's check tells
// (".<name>.new-" with its nonce and check). A file of anyone else stays,
// whatever its name: one named like a hidden name, one that came to stand
// at a hidden name made for another file, and the hidden names of an
// older build (".<name>.new-" and a few hex digits without a check, or a
// check made before the file had an inode), which cannot be told from a
// person's file; so does a ".<name>.making-" name, which a process killed
// between making a file by name and moving it to its hidden name leaves. A NewFile of a running process
// holds its own, and that one stays. Each leftover is removed as a held
// removal removes its file: moved aside to a hidden name made for it,
// looked at there, and removed from there, so that an entry put at its
// name at any moment is never the one removed. False with errno when a folder
// cannot be listed whole (the first failure's; the rest are still looked
// at); a folder missing is nothing to remove.
bool removeLeftovers(const QString &path);
// The same in the folder the caller holds open at folder alone (a place
// to walk from will do). Each leftover is removed as a held removal
// removes its file (moved aside to a hidden name made for it, looked at
// there, removed from there), while no writer can take it up; its name is
// then handed to remove, for what a writer kept beside it. False with
// errno when the folder cannot be listed whole.
bool removeLeftovers(int folder, const std::function<void(int folder, const QByteArray &name)> &remove = {});

// Writes all of data to the file the caller holds open at fd, going on
// after EINTR and short writes, each part charged before it is written
// (see setWriteCharge); false with errno on failure (ENOSPC for a charge
// refused or a write that wrote nothing).
bool writeAll(int fd, const char *data, qint64 size);
// What the bytes the gate writes (NewFile::write, writeFile, copyFile,
// writeAll) are charged to before they are written: a call that answers
// false, with errno, fails the write as a full disk does. A NewFile opened
// in a folder held open is charged to nothing, and neither is what a
// caller writes itself through a descriptor the gate handed out (a
// NewFile's handle(), a HeldFile: the package log, the session log). The
// system stand-in's disk write limit sets itself here
// (platform/system/diskspace.h); nullptr charges nothing.
using WriteCharge = bool (*)(qint64 bytes);
void setWriteCharge(WriteCharge charge);

// While it lives, the gate's calls on this thread that act on one entry
// (a look, an open, a new file, a rename, a removal: every call that acts
// on the folder that holds a path's last name) keep the folders their
// walks reach open, and a later call in a folder kept starts there rather
// than walking again from the top: a folder is walked and checked once,
// then held, and its entries are made relative to it. Before each such
// use every folder on the way is looked at where it was walked (drive/ in
// the root's folder, each folder at its name in the one above it: a plain
// folder with the device and inode it was walked to; the root's own folder
// is held as it was first walked to, as long as this lives), and a way on
// which any moved, went or was replaced (by a link, by
// another folder) is forgotten and walked again, so that a link or a
// swapped folder is met and refused as by any walk. A way that follows a
// link is not kept. Made by a caller that acts on many entries in a few
// folders (Windows Installer's execution of its script); nested, the inner
// one keeps its own until it ends. Neither copied nor handed to another
// thread.
class HeldWays
{
public:
    HeldWays();
    ~HeldWays();
    HeldWays(const HeldWays &) = delete;
    HeldWays &operator=(const HeldWays &) = delete;

    struct Private;

private:
    std::unique_ptr<Private> d;
    Private *m_outer = nullptr;
};

// The folder "Config.Msi/<name>" on the file system that holds the folder
// of path (or the nearest folder on its way that exists), made when
// missing: below drive/ for the drive's own, below the mount point for a
// file system mounted in the drive. A file is moved aside there by a rename,
// which cannot cross file systems. Empty, with errno, when it cannot be
// told or made (EACCES also for a path outside the drive, EXDEV for a file
// system that is not the drive's nor mounted in it). Where this user's
// rights keep it (EACCES, EPERM), closed names the folder at fault: the
// one on the way to path that this user may not search, or the last one
// standing on the way to the work folder, which this user may not write
// to or search; else it is left empty.
QString workFolderFor(const QString &path, const QString &name, QString *closed = nullptr);
// The folders that hold work folders: drive/Config.Msi and, for every file
// system mounted in the drive, <mount point>/Config.Msi (present or not).
QStringList workRoots();

} // namespace confined
} // namespace platform
