#pragma once

#include <cstddef>

#include <sys/types.h>

// Seams for tests, and for tests alone: a test puts its own call in the
// gate's place at three points, to watch or to fail what a real disk, a
// real file system and a real race seldom show. Only the gate's files that
// keep the points include it (durability.cpp, the sync; removal.cpp, the
// tree removal; listing.cpp, the folder listing); no other product code
// does.
namespace platform {
namespace confined {

// The call that syncs every descriptor syncToDisk() syncs (a durable file,
// while it has no name yet, then its folder; a folder once the gate made a
// folder in it; Windows Installer's written files and their folders), in
// place of fsync(2), answering as it does; nullptr for fsync(2) itself. It
// is handed files and folders alike (fstat tells which), so a test may
// fail a file's sync, a folder's, or both. The one sync of a whole file
// system the gate makes (syncfs(2), for a folder made in a folder this
// user cannot read, see makeFolder) takes it too, handed the new folder.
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

} // namespace confined
} // namespace platform
