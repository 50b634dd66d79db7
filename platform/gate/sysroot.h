#pragma once

#include <QString>

#include <sys/types.h>

// The system root is the folder under which the stand-in services keep the
// state that Windows keeps in its registry, its folders and its services:
// $INSTALLER_SYSROOT, else ~/.local/share/installer-sysroot. It is created
// with its fixed layout and a default system.ini on first use: the root
// and every missing folder above it are made as the gate makes a folder,
// each synced into the folder that holds it (rootMakeProblem() tells why
// they could not be).
namespace platform {

// The root folder, without a trailing '/'. Creates the layout when missing.
QString systemRoot();

// Why the root named by the environment cannot be used, or empty: a name
// that is not text in the system's encoding (it would be read as another
// folder's). While there is one, nothing under it is made or opened.
QString systemRootProblem();

// Why the root could not be made where it was missing (it, or a folder
// above it, in a folder this user may not write, on a read-only mount, in
// the place of a file), in the form every refusal takes, with the error in
// error; empty, and 0, when it stands.
QString rootMakeProblem(int *error = nullptr);

// A path below the root; relativePath uses '/'.
QString systemRootPath(const QString &relativePath);

// Every refusal that names what stands in a run's way has one form: the
// entry at fault, what is wrong with it, and what to do about it,
// "<path> <wrong>; <remedy>." The helpers below give the common cases that
// form; a cause of its own (a file in use, a damaged database) keeps it by
// calling refusalText.
QString refusalText(const QString &path, const QString &wrong, const QString &remedy);

// Why the folder of the root's fixed layout at relativePath ("drive",
// "drive/ProgramData") is no folder the system can give, in words that name
// the entry in the way, what stands there and what to do; empty when every
// entry on the way is a folder. drive/ is never reached through a link (the
// gate does not open it through one); a link at the place of a folder
// below it is left to where the folder is used, which judges where it
// leads. A folder this user may not look into is named itself, never the
// entry below it that could not be looked at.
QString layoutFolderProblem(const QString &relativePath);

// What an entry is, in words ("a plain file", "a fifo", "a folder", "a
// symbolic link"), for a message that names what stands where something
// else should.
QString entryKind(mode_t mode);
// What stands where a folder should: "<path> is <entryKind>, not a folder;
// remove it (<folderRemedy>)."
QString notFolderText(const QString &path, mode_t mode);
// What stands where a plain file should: "<path> is <entryKind>, not a
// plain file; remove it (<afterwards>)", afterwards saying what the next
// run does without it ("the next run makes the file").
QString notPlainFileText(const QString &path, mode_t mode, const QString &afterwards);

// Why nothing can be made or written in the folder at path after a call
// there failed with error, in the form every refusal takes: the rights
// this user lacks of those needed (EACCES, EPERM: see missingRightsText),
// a file system mounted read-only (EROFS: "mount it for writing"), a full
// disk (ENOSPC, EDQUOT); empty for another error.
QString cannotWriteInText(const QString &folder, int error, int needed);

// What becomes of the folder at path once what stands in its place is
// removed, or while it is missing, in words: "the next run makes the
// folder" where this user may make it, else why this user cannot, and
// what to do about that.
QString folderRemedy(const QString &path);

// An entry this user lacks rights to: "<path> cannot be <what this user
// may not do> by this user (mode <mode>); give this user the right to
// <needed> it." needed holds the access bits the run needs of it (R_OK,
// W_OK, X_OK, X_OK being a folder's search); the ones missing are named.
QString missingRightsText(const QString &path, int needed);
// The first folder on the way to path, from the root down, that this user
// may not search (so that nothing below it can be looked at); empty when
// there is none.
QString closedFolderOnTheWay(const QString &path);

// Paths below the root's drive/ folder in the form Windows writes them:
// "C:\" and the rest with backslashes ("<root>/drive/Program Files/X/" is
// "C:\Program Files\X\"). What the stand-ins keep beyond one call (product
// records, the rollback journal) holds this form and is mapped to the current
// root when used, so that a root copied or moved elsewhere acts on itself
// only. A trailing separator is kept in both directions.
//
// The drive-letter form of a local path; empty when the path, once cleaned,
// does not lie in the current root's drive/ folder or has a name with a
// backslash or a control character in it (which no stored form can carry).
QString toDrivePath(const QString &localPath);
// Whether the path holds NUL, another C0 control or DEL: no name the
// stand-ins write holds one, and a NUL would end the name where the system
// reads it.
bool hasControlCharacter(const QString &path);
// Whether the path has the drive-letter form: "C:" (in either case) then a
// separator.
bool hasDriveForm(const QString &path);
// The one local form of a path that a call may act on: a drive-letter path
// ("C:" in either case, then '\' or '/'), or an absolute path in the
// current root's drive/ folder as older builds stored it, which is first
// turned into the drive-letter form. Both come out cleaned ("." and ".."
// taken away as text, which may never climb above the drive), so that what
// is checked is what is acted on. Empty, with the reason in why, for
// anything else: another form, a path outside the drive (an older build's
// path into another root, for one) or a control character in it.
QString localDrivePath(const QString &path, QString *why = nullptr);

// Points every stand-in at another root (tests use a temporary folder).
// An empty path goes back to the environment's choice.
void setSystemRoot(const QString &path);

// Bumped whenever the root changes, so that stand-ins drop cached state.
quint64 systemRootGeneration();

} // namespace platform
