#include "platform/system/refusaltext.h"

#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// "a", "a and b", "a, b and c" (with the last joiner given).
QString joinedWords(const QStringList &words, const QString &last)
{
    if (words.size() < 2)
        return words.value(0);
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + last + QLatin1Char(' ')
        + words.constLast();
}

QString remedyOf(const EntryCause &cause)
{
    if (cause.mayMakeFolder)
        return QStringLiteral("the next run makes the folder");
    return QStringLiteral("this user cannot make the folder in %1: %2; make it there, or give this user the right "
                          "to write to %1")
        .arg(cause.parent, qt_error_string(cause.parentError));
}

QString rightsText(const EntryCause &cause)
{
    struct Right
    {
        int bit;
        const char *verb;
        const char *participle;
    };
    static const Right rights[] = {{R_OK, "read", "read"}, {W_OK, "write", "written"}, {X_OK, "search", "searched"}};
    QStringList cannot;
    QStringList give;
    for (const Right &right : rights) {
        if (cause.missing & right.bit)
            cannot << QLatin1String(right.participle);
        if (cause.needed & right.bit)
            give << QLatin1String(right.verb);
    }
    const QString mode =
        cause.mode >= 0 ? QStringLiteral(" (mode %1)").arg(cause.mode & 07777, 4, 8, QLatin1Char('0')) : QString();
    return refusalText(cause.path,
                       QStringLiteral("cannot be %1 by this user%2").arg(joinedWords(cannot, QStringLiteral("or")), mode),
                       QStringLiteral("give this user the right to %1 it").arg(joinedWords(give, QStringLiteral("and"))));
}

QString actionText(EntryCause::Action action)
{
    switch (action) {
    case EntryCause::Open:
        return QStringLiteral("cannot be opened");
    case EntryCause::Read:
        return QStringLiteral("cannot be read");
    case EntryCause::Lock:
        return QStringLiteral("cannot be locked");
    case EntryCause::LookAt:
        return QStringLiteral("cannot be looked at");
    case EntryCause::MakeOrOpen:
        return QStringLiteral("cannot be made or opened");
    }
    return QString();
}

// The cause itself, without what it stands within.
QString bareText(const EntryCause &cause)
{
    const QString iniRemedy = QStringLiteral("remove it, or put a file in its place.");
    switch (cause.kind) {
    case EntryCause::None:
        return QString();
    case EntryCause::RootNameNotText:
        return QStringLiteral("INSTALLER_SYSROOT names a folder whose name is not valid text in the system's "
                              "encoding; give the system root a folder whose name is.");
    case EntryCause::MissingRights:
        return rightsText(cause);
    case EntryCause::ReadOnlyMount:
        return refusalText(cause.path,
                           cause.other.isEmpty() || cause.other == cause.path
                               ? QStringLiteral("lies on a file system mounted read-only")
                               : QStringLiteral("lies on a file system mounted read-only at %1").arg(cause.other),
                           QStringLiteral("mount it for writing"));
    case EntryCause::DiskFull:
        return refusalText(cause.path, QStringLiteral("lies on a disk that is full (%1)").arg(qt_error_string(cause.error)),
                           QStringLiteral("free space on it"));
    case EntryCause::NotFolder:
        return refusalText(cause.path, QStringLiteral("is %1, not a folder").arg(entryKind(mode_t(cause.mode))),
                           QStringLiteral("remove it (%1)").arg(remedyOf(cause)));
    case EntryCause::NotPlainFile:
        return refusalText(cause.path, QStringLiteral("is %1, not a plain file").arg(entryKind(mode_t(cause.mode))),
                           cause.afterwards == EntryCause::NextRunMakesFile
                               ? QStringLiteral("remove it (the next run makes the file)")
                               : QStringLiteral("remove it"));
    case EntryCause::LinkInLayout:
        return refusalText(cause.path,
                           QStringLiteral("is a symbolic link%1, and the root's own folders are never reached "
                                          "through one")
                               .arg(cause.other.isEmpty() ? QString() : QStringLiteral(" to ") + cause.other),
                           QStringLiteral("remove it (%1)").arg(remedyOf(cause)));
    case EntryCause::Missing:
        return QStringLiteral("%1 does not exist (%2).").arg(cause.path, remedyOf(cause));
    case EntryCause::LinkLoop:
        return refusalText(cause.path, QStringLiteral("is a symbolic link that leads round in a loop"),
                           QStringLiteral("remove it, or name another system root"));
    case EntryCause::NameTooLong:
        return cause.component
            ? refusalText(cause.path,
                          QStringLiteral("has a name longer than the %1 bytes a name may have").arg(cause.limit),
                          QStringLiteral("name another system root, with shorter names"))
            : refusalText(cause.path,
                          QStringLiteral("is longer than the %1 bytes a path may have").arg(cause.limit),
                          QStringLiteral("name another system root, with a shorter path"));
    case EntryCause::Failed:
        if (cause.action == EntryCause::MakeOrOpen)
            return refusalText(cause.path,
                               QStringLiteral("%1: %2").arg(actionText(cause.action), qt_error_string(cause.error)),
                               QStringLiteral("make the folder, or name another system root"));
        return QStringLiteral("%1 %2: %3.").arg(cause.path, actionText(cause.action), qt_error_string(cause.error));
    case EntryCause::IniNotFile:
        switch (cause.mode & S_IFMT) {
        case S_IFLNK:
            return QStringLiteral("%1 is a symbolic link; %2").arg(cause.path, iniRemedy);
        case S_IFDIR:
            return QStringLiteral("%1 is a folder; %2").arg(cause.path, iniRemedy);
        default:
            return QStringLiteral("%1 is not a plain file (a fifo, a socket or a device); %2").arg(cause.path, iniRemedy);
        }
    case EntryCause::IniTooLarge:
        return QStringLiteral("%1 holds %2 bytes, more than the %3 MiB an ini file of the system root may hold; "
                              "remove it, or put a smaller file in its place.")
            .arg(cause.path)
            .arg(cause.size)
            .arg(cause.limit / (1024 * 1024));
    case EntryCause::NoKnownFolder:
        return QStringLiteral("The system keeps no folder %1.").arg(cause.limit);
    }
    return QString();
}

} // namespace

QString causeText(const EntryCause &cause)
{
    const QString bare = bareText(cause);
    if (bare.isEmpty())
        return bare;
    switch (cause.within) {
    case EntryCause::Direct:
        return bare;
    case EntryCause::RootNotMade:
        return QStringLiteral("The system root %1 cannot be made: %2").arg(cause.root, bare);
    case EntryCause::ProgramFilesFolder:
        return QStringLiteral("The system cannot give its program files folder: %1").arg(bare);
    case EntryCause::CommonAppDataFolder:
        return QStringLiteral("The system cannot give its common application data folder: %1").arg(bare);
    case EntryCause::TempFolder:
        return QStringLiteral("The system cannot give its temporary folder: %1").arg(bare);
    }
    return bare;
}

QString refusalText(const QString &path, const QString &wrong, const QString &remedy)
{
    return QStringLiteral("%1 %2; %3.").arg(path, wrong, remedy);
}

QString entryKind(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return QStringLiteral("a plain file");
    case S_IFDIR:
        return QStringLiteral("a folder");
    case S_IFIFO:
        return QStringLiteral("a fifo");
    case S_IFSOCK:
        return QStringLiteral("a socket");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("a device");
    case S_IFLNK:
        return QStringLiteral("a symbolic link");
    default:
        return QStringLiteral("of an unknown kind");
    }
}

QString systemRootProblem()
{
    return causeText(rootNameCause());
}

QString rootMakeProblem(int *error)
{
    return causeText(rootMakeCause(error));
}

QString layoutFolderProblem(const QString &relativePath)
{
    return causeText(layoutFolderCause(relativePath));
}

QString missingRightsText(const QString &path, int needed)
{
    return causeText(rightsCause(path, needed));
}

QString cannotWriteInText(const QString &folder, int error, int needed)
{
    return causeText(writeInCause(folder, error, needed));
}

QString notFolderText(const QString &path, mode_t mode)
{
    return causeText(notFolderCause(path, mode));
}

QString notPlainFileText(const QString &path, mode_t mode, const QString &afterwards)
{
    return refusalText(path, QStringLiteral("is %1, not a plain file").arg(entryKind(mode)),
                       afterwards.isEmpty() ? QStringLiteral("remove it") : QStringLiteral("remove it (%1)").arg(afterwards));
}

QString folderRemedy(const QString &path)
{
    EntryCause cause;
    setFolderRemedy(&cause, path);
    return remedyOf(cause);
}

} // namespace platform
