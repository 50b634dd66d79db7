#pragma once

#include <QString>

// The system root is the folder under which the stand-in services keep the
// state that Windows keeps in its registry, its folders and its services:
// $INSTALLER_SYSROOT, else ~/.local/share/installer-sysroot. It is created
// with its fixed layout and a default system.ini on first use.
namespace platform {

// The root folder, without a trailing '/'. Creates the layout when missing.
QString systemRoot();

// A path below the root; relativePath uses '/'.
QString systemRootPath(const QString &relativePath);

// Paths below the root's drive/ folder in the form Windows writes them:
// "C:\" and the rest with backslashes ("<root>/drive/Program Files/X/" is
// "C:\Program Files\X\"). What the stand-ins keep beyond one call (product
// records, the rollback journal) holds this form and is mapped to the current
// root when used, so that a root copied or moved elsewhere acts on itself
// only. A trailing separator is kept in both directions.
//
// The drive-letter form of a local path; empty when the path, once cleaned,
// does not lie in the current root's drive/ folder or has a name with a
// backslash in it (which the drive-letter form cannot tell from a
// separator).
QString toDrivePath(const QString &localPath);
// Whether the path has the drive-letter form: "C:" (in either case) then a
// separator.
bool hasDriveForm(const QString &path);
// The local path of a drive-letter path: "C:" (in either case) followed by
// '\' or '/'. Empty, which callers take as an error, for any other form and
// for a path whose ".." would climb out of the drive.
QString fromDrivePath(const QString &drivePath);
// A path as a record of an earlier call stores it, made local: the
// drive-letter form, or an absolute path in the current root's drive/
// folder as older builds stored it. Empty for anything else (an absolute
// path that an older build wrote into another root, for one).
QString fromStoredPath(const QString &stored);

// Points every stand-in at another root (tests use a temporary folder).
// An empty path goes back to the environment's choice.
void setSystemRoot(const QString &path);

// Bumped whenever the root changes, so that stand-ins drop cached state.
quint64 systemRootGeneration();

} // namespace platform
