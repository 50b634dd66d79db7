#pragma once

#include <cstddef>

#include <sys/types.h>

// Seams for tests, and for tests alone: a test puts its own call in the
// gate's place at a few points, to watch or to fail what a real disk, a
// real file system and a real race seldom show. Only the gate's files that
// keep the points include it (durability.cpp, the sync; removal.cpp, the
// tree removal; listing.cpp, the folder listing; entries.cpp, the rename,
// the hard link, the held calls' move aside and a rename's second name); no
// other product code does.
namespace platform {
namespace confined {

// The call that syncs every descriptor syncToDisk() syncs (a durable file,
// while it has no name yet, then its folder; a folder once the gate made a
// folder in it; Windows Installer's written files and their folders), in
// place of fsync(2), answering as it does; nullptr for fsync(2) itself. It
// is handed files and folders alike (fstat tells which), so a test may
// fail a file's sync, a folder's, or both. A sync of a whole file system
// (syncfs(2): syncFileSystem, and a folder made in a folder this user
// cannot read, see makeFolder) takes it too, handed the folder it syncs
// through.
using SyncCall = int (*)(int fd);
void setSyncCall(SyncCall call);

// Called with the folder a tree removal climbs out of, just before it
// opens that folder's ".." to go back to a folder it let go (see
// removeTree); nullptr for none.
using ClimbObserver = void (*)(int folder);
void setClimbObserver(ClimbObserver observer);

// The call the one folder listing (list, and every listing of the gate)
// reads a folder's next entries with, in place of getdents64(2), answering
// as it does (the bytes of whole entries read, 0 at the end, -1 with
// errno); nullptr for getdents64(2) itself. A test may hand back entries
// without their kind (DT_UNKNOWN), as some file systems give them, or fail
// once some entries were read.
using ListingCall = ssize_t (*)(int fd, void *buffer, std::size_t size);
void setListingCall(ListingCall call);

// The call every rename of the gate makes (renameWithoutReplacing, rename,
// the held calls' moves aside and put-backs, a new file's rename into
// place), in place of renameat2(2), answering as it does; nullptr for
// renameat2(2) itself. A test may answer EINVAL to RENAME_NOREPLACE, as
// NFS, CIFS and several FUSE file systems do.
using RenameCall = int (*)(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags);
void setRenameCall(RenameCall call);

// The call every hard link of the gate makes (link, the name a new file
// made without one is given, and renameWithoutReplacing's second name and
// put-back), in place of linkat(2), answering as it does; nullptr for
// linkat(2) itself. A test may answer EPERM, as a file system without hard
// links does (FAT, exFAT, several FUSE file systems).
using LinkCall = int (*)(int fromFolder, const char *from, int toFolder, const char *to, int flags);
void setLinkCall(LinkCall call);

// Called once a held rename or removal (rename and removeFile with a held
// file) moved the entry at name of folder aside to the hidden name aside,
// before it looks at it there; nullptr for none. A test may put another
// entry at name meanwhile, as another process may.
using AsideObserver = void (*)(int folder, const char *name, const char *aside);
void setAsideObserver(AsideObserver observer);

// Called once a rename that may replace nothing gave the entry its new
// name as a second name, on a file system that refuses RENAME_NOREPLACE
// (renameWithoutReplacing), before it takes the first name, name of
// folder, away; nullptr for none. A test may put another entry at name
// meanwhile, as another process may.
using SecondNameObserver = void (*)(int folder, const char *name);
void setSecondNameObserver(SecondNameObserver observer);

} // namespace confined
} // namespace platform
