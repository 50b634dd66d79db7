#pragma once

#include <QString>

#include <sys/types.h>

// The system root is the folder under which the stand-in services keep the
// state that Windows keeps in its registry, its folders and its services:
// $INSTALLER_SYSROOT, else ~/.local/share/installer-sysroot. It is created
// with its fixed layout and a default system.ini on first use: the root
// and every missing folder above it are made as the gate makes a folder,
// each synced into the folder that holds it (rootMakeCause() tells why
// they could not be). Until the layout stands, each call tries again.
namespace platform {

// The root folder, without a trailing '/'. Creates the layout when missing.
QString systemRoot();

// What stands in the way of an entry of the root, as facts: the entry at
// fault, what is wrong with it and what would mend it. The gate answers
// it; platform/system/refusaltext.h puts it in words: the stand-ins' own
// English, or the run's language for what the installer itself says.
struct EntryCause
{
    enum Kind {
        None,
        // INSTALLER_SYSROOT names a folder whose name is not text in the
        // system's encoding (it would be read as another folder's).
        RootNameNotText,
        // This user lacks the rights in missing of those in needed (R_OK,
        // W_OK, X_OK, X_OK being a folder's search); mode when known.
        MissingRights,
        // The entry lies on a file system mounted read-only, at other (the
        // entry itself, or a folder above it).
        ReadOnlyMount,
        // The entry lies on a full disk (error ENOSPC or EDQUOT).
        DiskFull,
        // mode stands where a folder should; folder remedy below.
        NotFolder,
        // mode stands where a plain file should; afterwards.
        NotPlainFile,
        // A symbolic link to other where a folder of the root's own layout
        // should be (never reached through one); folder remedy below.
        LinkInLayout,
        // Missing; folder remedy below.
        Missing,
        // A symbolic link that leads round in a loop (on the root's way).
        LinkLoop,
        // A name longer than limit bytes (a folder's name on the root's way,
        // or the whole path when component is false).
        NameTooLong,
        // action failed with error; for the root's own way, remedy says to
        // make the folder or name another root.
        Failed,
        // An ini file of the root that is no plain file: mode (a link, a
        // folder, or 0 for a fifo, a socket or a device).
        IniNotFile,
        // An ini file of the root larger than limit bytes: size.
        IniTooLarge,
        // A known folder the system does not keep (limit holds its CSIDL).
        NoKnownFolder,
    };
    enum Action { Open, Read, Lock, LookAt, MakeOrOpen };
    enum Afterwards { NothingAfter, NextRunMakesFile };
    // The refusal within which the cause stands, said before it.
    enum Within { Direct, RootNotMade, ProgramFilesFolder, CommonAppDataFolder, TempFolder };

    Kind kind = None;
    Within within = Direct;
    QString path;      // the entry at fault
    QString root;      // RootNotMade: the root that could not be made
    QString other;     // a link's target, a mount point
    int error = 0;     // errno
    int needed = 0;    // MissingRights
    int missing = 0;   // MissingRights
    int mode = -1;     // st_mode of what stands there, -1 when unknown
    Action action = Open;
    Afterwards afterwards = NothingAfter;
    bool component = true; // NameTooLong
    qint64 size = 0;       // IniTooLarge
    qint64 limit = 0;      // NameTooLong, IniTooLarge, NoKnownFolder
    // The folder remedy (NotFolder, LinkInLayout, Missing): whether this
    // user may make the folder in parent (a run then makes it), else the
    // error that keeps this user from writing there.
    QString parent;
    bool mayMakeFolder = false;
    int parentError = 0;

    bool isNone() const { return kind == None; }
};

// Why the root named by the environment cannot be used (RootNameNotText),
// or none. While there is one, nothing under it is made or opened.
EntryCause rootNameCause();

// Why the root could not be made where it was missing (it, or a folder
// above it, in a folder this user may not write, on a read-only mount or a
// full disk, in the place of a file, behind a link loop or a name too
// long), within RootNotMade, with the error in error; none, and 0, when it
// stands.
EntryCause rootMakeCause(int *error = nullptr);

// Why the folder of the root's fixed layout at relativePath ("drive",
// "drive/ProgramData") is no folder the system can give: the entry in the
// way, what stands there and what would mend it; none when every entry on
// the way is a folder. drive/ is never reached through a link (the gate
// does not open it through one); a link at the place of a folder below it
// is left to where the folder is used, which judges where it leads. A
// folder this user may not look into is named itself, never the entry
// below it that could not be looked at.
EntryCause layoutFolderCause(const QString &relativePath);

// The entry at path, which this user lacks rights to: those of needed
// (R_OK, W_OK, X_OK) this user may not use now (all of needed where the
// rights came back meanwhile), and its mode.
EntryCause rightsCause(const QString &path, int needed);
// Why nothing can be made or written in the folder at path after a call
// there failed with error: the rights this user lacks of those needed
// (EACCES, EPERM), a file system mounted read-only (EROFS, naming where it
// is mounted), a full disk (ENOSPC, EDQUOT); none for another error.
EntryCause writeInCause(const QString &folder, int error, int needed);
// What stands where a folder should, with the folder remedy.
EntryCause notFolderCause(const QString &path, mode_t mode);
// What stands where a plain file should.
EntryCause notPlainFileCause(const QString &path, mode_t mode, EntryCause::Afterwards afterwards);
// The action on the entry at path that failed with error.
EntryCause failedCause(const QString &path, EntryCause::Action action, int error);
// The folder remedy of the folder at path, filled into cause.
void setFolderRemedy(EntryCause *cause, const QString &path);

// The first folder on the way to path, from the root down, that this user
// may not search (so that nothing below it can be looked at); empty when
// there is none.
QString closedFolderOnTheWay(const QString &path);
// The folder at which the file system that holds path is mounted: path
// itself, or the highest folder above it on the same device; empty when
// path cannot be looked at.
QString mountPointOf(const QString &path);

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
