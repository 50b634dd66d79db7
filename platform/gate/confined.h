#pragma once

#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

// File operations of the Windows Installer stand-in on paths in the system
// root's drive/ folder, which never act outside that folder, whatever the
// paths or the file system hold.
//
// The rule: a path is cleaned as text first ("." and ".." go, and it must
// then lie in drive/). The folders on its way are opened one name at a
// time, from drive/ down, each relative to the one before (openat), so
// nothing can be swapped between a check and the use. A link on the way is
// followed only while it stays in the drive: a relative one may not climb
// above drive/, an absolute one must name a place in drive/. The last name
// is acted on as it stands: a link there is the link itself, never what it
// points to. A path that would leave the drive fails with EACCES.
//
// Every call answers false (or -1) with errno set when it fails.
namespace platform {
namespace confined {

// The entry at path itself (lstat).
bool statEntry(const QString &path, struct stat *st);
// Makes the folder at path (its parent must exist).
bool makeFolder(const QString &path, mode_t mode = 0777);
// Makes every missing folder of path.
bool makeFolders(const QString &path);
// Removes the empty folder at path; a link there is left (ENOTDIR).
bool removeFolder(const QString &path);
// Removes the entry at path that is not a folder (a link itself).
bool removeFile(const QString &path);
// Removes the entry at path with everything in it; links inside are
// removed, never followed.
bool removeTree(const QString &path);
// Renames (rename(2): on one file system only, never a copy). Without
// replace, an entry at to makes it fail (EEXIST).
bool rename(const QString &from, const QString &to, bool replace);
// A hard link at to for the file at from.
bool link(const QString &from, const QString &to);
// Opens the entry at path (never through a link at its place); O_NOFOLLOW
// and O_CLOEXEC are added to flags.
int open(const QString &path, int flags, mode_t mode = 0);

// Opens the folder at path for reading (to sync it, say), following a link
// at its place too while it stays in the drive.
int openFolder(const QString &path);

// Whether the folders of path, with the links on its way followed, would
// leave the drive. A part of the way that is missing does not: it is
// made in the drive.
bool leadsOut(const QString &path);

// The folder "Config.Msi/<name>" on the file system that holds the folder
// of path (or the nearest folder on its way that exists), made when
// missing: below drive/ for the drive's own, below the mount point for a
// file system mounted in the drive. A file is moved aside there by a rename,
// which cannot cross file systems. Empty, with errno, when it cannot be
// told or made.
QString workFolderFor(const QString &path, const QString &name);
// The folders that hold work folders: drive/Config.Msi and, for every file
// system mounted in the drive, <mount point>/Config.Msi (present or not).
QStringList workRoots();

} // namespace confined
} // namespace platform
