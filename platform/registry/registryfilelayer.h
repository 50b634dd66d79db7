#pragma once

#include <QByteArray>

// SQLite opens its files by name: the database, its write-ahead log, its
// shared-memory index and its journal, each named by the database's name
// and a suffix. The registry keeps its folder open (walked without
// following a link, see confined.h) and names each file relative to it by
// the held folder's own name (confined::descriptorPath, heldfile.h),
// "/proc/self/fd/<folder>/registry.db", so that no name SQLite opens can
// lead through a link that was put in the folder's place.
//
// SQLite's own file layer resolves the links in a database's name before
// it opens anything, which would turn that name back into the folder's
// path. The registry's file layer is the system's default one with names
// taken as they stand; it also refuses to open anything at a name but a
// plain file (or nothing, where SQLite makes the file), so that a fifo or
// a device there never makes a read wait. SQLite itself opens every file
// with O_NOFOLLOW.
//
// SQLite writes its files in place: the database, its log and its journal,
// and the shared-memory index beside them (which SQLite opens itself, not
// through the layer). A file with more than one name (a hard link to a
// file elsewhere) would have those writes land in that other file, so every
// file SQLite opens by a name in the held folder is looked at through the
// descriptor it was opened with, before SQLite uses it: one that is not a
// plain file, or that has another name, is closed and its open fails
// (SQLITE_CANTOPEN), so that nothing can be swapped in between. The names
// are opened without blocking, so that a fifo put there never makes the
// open wait.
namespace platform {

// The name of the registry's file layer (for the "vfs" parameter of a
// database's URI), registered on first use; null when SQLite's library
// has no default layer to build it on.
const char *registryFileLayer();

// The name SQLite opens the entry name of the folder held open as folder by.
QByteArray heldFolderFileName(int folder, const QByteArray &name);

// A file the layer refused to open: its name in the held folder and why.
struct RegistryFileRefusal
{
    enum Cause { NotPlainFile, OtherNames };
    QByteArray name;
    Cause cause = NotPlainFile;
};
// The last file the layer refused to open on the calling thread since the
// last call, if any; false when it refused none.
bool takeRegistryFileRefusal(RegistryFileRefusal *refusal);

} // namespace platform
