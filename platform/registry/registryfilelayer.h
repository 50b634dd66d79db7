#pragma once

#include <QByteArray>

// SQLite opens its files by name: the database, its write-ahead log, its
// shared-memory index and its journal, each named by the database's name
// and a suffix. The registry keeps its folder open (walked without
// following a link, see confined.h) and names each file relative to it,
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
namespace platform {

// The name of the registry's file layer (for the "vfs" parameter of a
// database's URI), registered on first use; null when SQLite's library
// has no default layer to build it on.
const char *registryFileLayer();

// The name SQLite opens the entry name of the folder held open as folder by.
QByteArray heldFolderFileName(int folder, const QByteArray &name);

} // namespace platform
