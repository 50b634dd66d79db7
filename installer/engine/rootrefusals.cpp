#include "rootrefusals.h"

#include <sys/stat.h>
#include <unistd.h>

using platform::EntryCause;

QString CRootRefusals::Text(const EntryCause &cause)
{
    const QString bare = Bare(cause);
    if (bare.isEmpty())
        return bare;
    switch (cause.within) {
    case EntryCause::Direct:
        return bare;
    case EntryCause::RootNotMade:
        return tr("The system root %1 cannot be made: %2",
                  "%1 = the folder of the system root; %2 = what keeps it from being made, a sentence of its own")
            .arg(cause.root, bare);
    case EntryCause::ProgramFilesFolder:
        return tr("The system cannot give its program files folder: %1", "%1 = what stands in its way, a sentence")
            .arg(bare);
    case EntryCause::CommonAppDataFolder:
        return tr("The system cannot give its common application data folder: %1",
                  "%1 = what stands in its way, a sentence")
            .arg(bare);
    case EntryCause::TempFolder:
        return tr("The system cannot give its temporary folder: %1", "%1 = what stands in its way, a sentence")
            .arg(bare);
    }
    return bare;
}

QString CRootRefusals::Refusal(const QString &path, const QString &wrong, const QString &remedy)
{
    return tr("%1 %2; %3.", "The form of every refusal: %1 = a file or folder; %2 = what is wrong with it; %3 = "
                            "what to do about it")
        .arg(path, wrong, remedy);
}

QString CRootRefusals::EntryKind(int mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return tr("a plain file");
    case S_IFDIR:
        return tr("a folder");
    case S_IFIFO:
        return tr("a fifo");
    case S_IFSOCK:
        return tr("a socket");
    case S_IFCHR:
    case S_IFBLK:
        return tr("a device");
    case S_IFLNK:
        return tr("a symbolic link");
    default:
        return tr("of an unknown kind");
    }
}

QString CRootRefusals::FolderRemedy(const EntryCause &cause)
{
    if (cause.mayMakeFolder)
        return tr("the next run makes the folder");
    return tr("this user cannot make the folder in %1: %2; make it there, or give this user the right to write to %1",
              "%1 = the folder that holds it; %2 = the system's error text")
        .arg(cause.parent, qt_error_string(cause.parentError));
}

QString CRootRefusals::Rights(const EntryCause &cause)
{
    // Whole phrases for each set of rights, so that each language words
    // them as it must.
    auto cannot = [](int rights) {
        switch (rights & (R_OK | W_OK | X_OK)) {
        case R_OK:
            return tr("cannot be read by this user");
        case W_OK:
            return tr("cannot be written by this user");
        case X_OK:
            return tr("cannot be searched by this user");
        case R_OK | W_OK:
            return tr("cannot be read or written by this user");
        case R_OK | X_OK:
            return tr("cannot be read or searched by this user");
        case W_OK | X_OK:
            return tr("cannot be written or searched by this user");
        default:
            return tr("cannot be read, written or searched by this user");
        }
    };
    auto give = [](int rights) {
        switch (rights & (R_OK | W_OK | X_OK)) {
        case R_OK:
            return tr("give this user the right to read it");
        case W_OK:
            return tr("give this user the right to write it");
        case X_OK:
            return tr("give this user the right to search it");
        case R_OK | W_OK:
            return tr("give this user the right to read and write it");
        case R_OK | X_OK:
            return tr("give this user the right to read and search it");
        case W_OK | X_OK:
            return tr("give this user the right to write and search it");
        default:
            return tr("give this user the right to read, write and search it");
        }
    };
    QString wrong = cannot(cause.missing);
    if (cause.mode >= 0)
        wrong = tr("%1 (mode %2)", "%1 = what this user cannot do; %2 = the entry's mode in octal, as 0555")
                    .arg(wrong, QStringLiteral("%1").arg(cause.mode & 07777, 4, 8, QLatin1Char('0')));
    return Refusal(cause.path, wrong, give(cause.needed));
}

QString CRootRefusals::Bare(const EntryCause &cause)
{
    switch (cause.kind) {
    case EntryCause::None:
        return QString();
    case EntryCause::RootNameNotText:
        return tr("INSTALLER_SYSROOT names a folder whose name is not valid text in the system's encoding; give the "
                  "system root a folder whose name is.");
    case EntryCause::MissingRights:
        return Rights(cause);
    case EntryCause::ReadOnlyMount:
        return Refusal(cause.path,
                       cause.other.isEmpty() || cause.other == cause.path
                           ? tr("lies on a file system mounted read-only")
                           : tr("lies on a file system mounted read-only at %1", "%1 = the folder it is mounted at")
                                 .arg(cause.other),
                       tr("mount it for writing"));
    case EntryCause::DiskFull:
        return Refusal(cause.path,
                       tr("lies on a disk that is full (%1)", "%1 = the system's error text")
                           .arg(qt_error_string(cause.error)),
                       tr("free space on it"));
    case EntryCause::NotFolder:
        return Refusal(cause.path, tr("is %1, not a folder", "%1 = a plain file, a fifo, ...").arg(EntryKind(cause.mode)),
                       tr("remove it (%1)", "%1 = what becomes of the folder then").arg(FolderRemedy(cause)));
    case EntryCause::NotPlainFile:
        return Refusal(cause.path,
                       tr("is %1, not a plain file", "%1 = a folder, a fifo, ...").arg(EntryKind(cause.mode)),
                       cause.afterwards == EntryCause::NextRunMakesFile ? tr("remove it (the next run makes the file)")
                                                                        : tr("remove it"));
    case EntryCause::LinkInLayout:
        return Refusal(cause.path,
                       cause.other.isEmpty()
                           ? tr("is a symbolic link, and the root's own folders are never reached through one")
                           : tr("is a symbolic link to %1, and the root's own folders are never reached through one",
                                "%1 = where the link leads")
                                 .arg(cause.other),
                       tr("remove it (%1)", "%1 = what becomes of the folder then").arg(FolderRemedy(cause)));
    case EntryCause::Missing:
        return tr("%1 does not exist (%2).", "%1 = a folder; %2 = what becomes of it").arg(cause.path, FolderRemedy(cause));
    case EntryCause::LinkLoop:
        return Refusal(cause.path, tr("is a symbolic link that leads round in a loop"),
                       tr("remove it, or name another system root"));
    case EntryCause::NameTooLong:
        return cause.component
            ? Refusal(cause.path,
                      tr("has a name longer than the %1 bytes a name may have").arg(cause.limit),
                      tr("name another system root, with shorter names"))
            : Refusal(cause.path, tr("is longer than the %1 bytes a path may have").arg(cause.limit),
                      tr("name another system root, with a shorter path"));
    case EntryCause::Failed: {
        const QString error = qt_error_string(cause.error);
        switch (cause.action) {
        case EntryCause::MakeOrOpen:
            return Refusal(cause.path, tr("cannot be made or opened: %1", "%1 = the system's error text").arg(error),
                           tr("make the folder, or name another system root"));
        case EntryCause::Open:
            return tr("%1 cannot be opened: %2.", "%1 = a file or folder; %2 = the system's error text")
                .arg(cause.path, error);
        case EntryCause::Read:
            return tr("%1 cannot be read: %2.", "%1 = a file or folder; %2 = the system's error text")
                .arg(cause.path, error);
        case EntryCause::Lock:
            return tr("%1 cannot be locked: %2.", "%1 = a file; %2 = the system's error text").arg(cause.path, error);
        case EntryCause::LookAt:
            return tr("%1 cannot be looked at: %2.", "%1 = a file or folder; %2 = the system's error text")
                .arg(cause.path, error);
        }
        return QString();
    }
    case EntryCause::IniNotFile:
        switch (cause.mode & S_IFMT) {
        case S_IFLNK:
            return tr("%1 is a symbolic link; remove it, or put a file in its place.").arg(cause.path);
        case S_IFDIR:
            return tr("%1 is a folder; remove it, or put a file in its place.").arg(cause.path);
        default:
            return tr("%1 is not a plain file (a fifo, a socket or a device); remove it, or put a file in its place.")
                .arg(cause.path);
        }
    case EntryCause::IniTooLarge:
        return tr("%1 holds %2 bytes, more than the %3 MiB an ini file of the system root may hold; remove it, or "
                  "put a smaller file in its place.",
                  "%1 = the file; %2 = its size; %3 = the most it may hold")
            .arg(cause.path)
            .arg(cause.size)
            .arg(cause.limit / (1024 * 1024));
    case EntryCause::NoKnownFolder:
        return tr("The system keeps no folder %1.", "%1 = the number of a system folder").arg(cause.limit);
    }
    return QString();
}
