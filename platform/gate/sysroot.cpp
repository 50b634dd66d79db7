// The system root: which folder it is, its fixed layout made on first use,
// what stands in the way of one of its folders (found by the gate's walk),
// and the two forms of a path on its drive (the local one and the
// drive-letter one stored records keep).

#include "platform/gate/sysroot.h"

#include "platform/gate/confined.h"
#include "platform/gate/confined_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QMutex g_rootMutex;
QString g_explicitRoot;
QString g_preparedRoot;
std::atomic<quint64> g_generation{1};

const char kDefaultSystemIni[] =
    "[version]\n"
    "major=6\n"
    "minor=1\n"
    "build=7601\n"
    "servicePack=1\n"
    "productType=1        ; 1 workstation, 2 domain controller, 3 server\n"
    "[system]\n"
    "architecture=amd64   ; amd64 or x86 (a 32-bit Windows)\n"
    "uiLanguage=2057\n"
    "administrator=true\n"
    "portableDevices=true ; the portable-devices COM check succeeds\n"
    "online=true          ; the Internet stand-in may connect\n";

// The root from the environment as its bytes, or empty for the default.
QByteArray environmentRoot()
{
    return qgetenv("INSTALLER_SYSROOT");
}

QString resolveRoot()
{
    if (!g_explicitRoot.isEmpty())
        return g_explicitRoot;
    const QByteArray fromEnv = environmentRoot();
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(QFile::decodeName(fromEnv)).absolutePath());
    return QDir::homePath() + QStringLiteral("/.local/share/installer-sysroot");
}

// Why the root cannot be used as named, or empty: a name whose bytes are
// not text would be read as another folder's.
QString rootProblem()
{
    if (!g_explicitRoot.isEmpty())
        return QString();
    const QByteArray fromEnv = environmentRoot();
    if (!fromEnv.isEmpty() && QFile::encodeName(QFile::decodeName(fromEnv)) != fromEnv)
        return QStringLiteral("INSTALLER_SYSROOT names a folder whose name is not valid text in the system's "
                              "encoding; give the system root a folder whose name is.");
    return QString();
}

// Makes the folder name in folder when missing, synced into folder (see
// confined::makeFolderAt); a link or a file standing there is left for its
// user to tell. Answers the folder, or nothing held.
confined::HeldFile makeAt(int folder, const char *name)
{
    if (confined::makeFolderAt(folder, name) != 0 && errno != EEXIST)
        return confined::HeldFile();
    return confined::HeldFile(::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Why the root could not be made, as the last prepareLayout() found it
// (rootMakeProblem()); empty once it stands.
QString g_makeProblem;
int g_makeError = 0;

// Why the root could not be made: the folder the walk stood in (folder)
// could not take, or give, the next name on the way (path), for error.
QString rootCannotBeMade(const QString &root, const QString &folder, const QString &path, int error)
{
    QString why = cannotWriteInText(folder, error, W_OK | X_OK);
    struct stat st {};
    if (why.isEmpty() && error == ENOTDIR && ::lstat(QFile::encodeName(path).constData(), &st) == 0)
        why = notFolderText(path, st.st_mode);
    if (why.isEmpty())
        why = refusalText(path, QStringLiteral("cannot be made or opened: %1").arg(qt_error_string(error)),
                          QStringLiteral("make the folder, or name another system root"));
    return QStringLiteral("The system root %1 cannot be made: %2").arg(root, why);
}

// Opens the root as a place to walk from, made first where it is missing:
// it and every folder above it that is missing are made one at a time from
// the nearest folder that stands, each synced into the folder that holds
// it once it is made (confined::makeFolderAt), so that the root's own files
// stay reachable after a power cut. The folders above the root are the
// person's: they are walked as the system walks them. Nothing held when
// the root cannot be made or opened, with why in problem and errno.
confined::HeldFile openMadeRoot(const QString &root, QString *problem)
{
    const QString top = QStringLiteral("/");
    QString folder = root;
    QStringList missing;
    confined::HeldFile fd;
    for (;;) {
        fd.reset(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (fd.isOpen())
            break;
        // A folder that cannot be searched, or an entry on the way that is
        // no folder, is met again below, by the name it keeps from being
        // made or opened.
        const int error = errno;
        if ((error != ENOENT && error != ENOTDIR && error != EACCES) || folder == top) {
            *problem = rootCannotBeMade(root, QFileInfo(folder).path(), folder, error);
            errno = error;
            return confined::HeldFile();
        }
        missing.prepend(QFileInfo(folder).fileName());
        folder = QFileInfo(folder).path();
    }
    for (const QString &name : std::as_const(missing)) {
        const QByteArray bytes = QFile::encodeName(name);
        const QString path = folder == top ? top + name : folder + QLatin1Char('/') + name;
        confined::HeldFile next;
        if (confined::makeFolderAt(fd.handle(), bytes) == 0 || errno == EEXIST)
            next.reset(::openat(fd.handle(), bytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.isOpen()) {
            const int error = errno;
            *problem = rootCannotBeMade(root, folder, path, error);
            errno = error;
            return confined::HeldFile();
        }
        fd = std::move(next);
        folder = path;
    }
    return fd;
}

// The fixed layout, made from the root down without following a link;
// system.ini with the defaults when nothing stands at its name.
void prepareLayout(const QString &root)
{
    g_makeProblem.clear();
    g_makeError = 0;
    const confined::HeldFile top = openMadeRoot(root, &g_makeProblem);
    if (!top.isOpen()) {
        g_makeError = errno;
        return;
    }
    const confined::HeldFile drive = makeAt(top.handle(), "drive");
    if (drive.isOpen()) {
        for (const char *name : {"Program Files", "ProgramData", "Temp"})
            makeAt(drive.handle(), name);
    }
    makeAt(top.handle(), "registry");
    const confined::HeldFile trust = makeAt(top.handle(), "trust");
    // What writes killed before they put their file in place left in the
    // root's own folders (the registry's folder tells its own, with their
    // companions).
    confined::removeLeftovers(top.handle());
    if (trust.isOpen())
        confined::removeLeftovers(trust.handle());
    struct stat st {};
    if (::fstatat(top.handle(), "system.ini", &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        // Written whole as every new file is, and put in place durably only
        // where nothing stands yet (a link never replaces).
        confined::NewFile file;
        if (file.open(top.handle(), "system.ini")
            && file.write(kDefaultSystemIni, qint64(sizeof kDefaultSystemIni - 1)))
            file.commit(false, confined::Keep::Durable);
    }
}

} // namespace

QString systemRoot()
{
    QMutexLocker lock(&g_rootMutex);
    const QString root = resolveRoot();
    if (root != g_preparedRoot && rootProblem().isEmpty()) {
        prepareLayout(root);
        g_preparedRoot = root;
    }
    return root;
}

QString systemRootProblem()
{
    QMutexLocker lock(&g_rootMutex);
    return rootProblem();
}

QString rootMakeProblem(int *error)
{
    systemRoot();
    QMutexLocker lock(&g_rootMutex);
    const bool made = g_makeProblem.isEmpty() || !rootProblem().isEmpty();
    if (error)
        *error = made ? 0 : g_makeError;
    return made ? QString() : g_makeProblem;
}

confined::HeldFile confined::openSystemRoot()
{
    const QString root = systemRoot();
    if (!systemRootProblem().isEmpty()) {
        errno = EILSEQ;
        return HeldFile();
    }
    return HeldFile(::open(QFile::encodeName(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

QString systemRootPath(const QString &relativePath)
{
    return systemRoot() + QLatin1Char('/') + relativePath;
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

QString folderRemedy(const QString &path)
{
    // Where this user may make the folder, a run makes it; elsewhere only
    // someone who may write to the folder above can.
    const QString parent = QFileInfo(path).path();
    if (::faccessat(AT_FDCWD, QFile::encodeName(parent).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return QStringLiteral("the next run makes the folder");
    return QStringLiteral("this user cannot make the folder in %1: %2; make it there, or give this user the right "
                          "to write to %1")
        .arg(parent, qt_error_string(errno));
}

QString cannotWriteInText(const QString &folder, int error, int needed)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return missingRightsText(folder, needed);
    case EROFS:
        return refusalText(folder, QStringLiteral("lies on a file system mounted read-only"),
                           QStringLiteral("mount it for writing"));
    case ENOSPC:
    case EDQUOT:
        return refusalText(folder, QStringLiteral("lies on a disk that is full (%1)").arg(qt_error_string(error)),
                           QStringLiteral("free space on it"));
    default:
        return QString();
    }
}

QString notFolderText(const QString &path, mode_t mode)
{
    return refusalText(path, QStringLiteral("is %1, not a folder").arg(entryKind(mode)),
                       QStringLiteral("remove it (%1)").arg(folderRemedy(path)));
}

QString notPlainFileText(const QString &path, mode_t mode, const QString &afterwards)
{
    return refusalText(path, QStringLiteral("is %1, not a plain file").arg(entryKind(mode)),
                       afterwards.isEmpty() ? QStringLiteral("remove it")
                                            : QStringLiteral("remove it (%1)").arg(afterwards));
}

namespace {

// "a", "a and b", "a, b and c" (with the last joiner given).
QString joinedWords(const QStringList &words, const QString &last)
{
    if (words.size() < 2)
        return words.value(0);
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + last + QLatin1Char(' ')
        + words.constLast();
}

} // namespace

QString missingRightsText(const QString &path, int needed)
{
    struct Right
    {
        int bit;
        const char *verb;
        const char *participle;
    };
    static const Right rights[] = {{R_OK, "read", "read"}, {W_OK, "write", "written"}, {X_OK, "search", "searched"}};
    const QByteArray name = QFile::encodeName(path);
    // What this user may not do now; all that is needed where the rights
    // came back meanwhile.
    int missing = 0;
    for (const Right &right : rights) {
        if ((needed & right.bit) && ::faccessat(AT_FDCWD, name.constData(), right.bit, AT_EACCESS) != 0)
            missing |= right.bit;
    }
    if (missing == 0)
        missing = needed;
    QStringList cannot;
    QStringList give;
    for (const Right &right : rights) {
        if (missing & right.bit)
            cannot << QLatin1String(right.participle);
        if (needed & right.bit)
            give << QLatin1String(right.verb);
    }
    struct stat st {};
    const QString mode = ::stat(name.constData(), &st) == 0
        ? QStringLiteral(" (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
        : QString();
    const QString wrong =
        QStringLiteral("cannot be %1 by this user%2").arg(joinedWords(cannot, QStringLiteral("or")), mode);
    const QString remedy =
        QStringLiteral("give this user the right to %1 it").arg(joinedWords(give, QStringLiteral("and")));
    return refusalText(path, wrong, remedy);
}

QString closedFolderOnTheWay(const QString &path)
{
    const QString root = systemRoot();
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(root + QLatin1Char('/')))
        return QString();
    // The root, then each folder below it down to the one that holds path.
    QString folder = root;
    const QStringList names = clean.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0;; ++i) {
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), X_OK, AT_EACCESS) != 0 && errno == EACCES)
            return folder;
        if (i + 1 >= names.size())
            return QString();
        folder += QLatin1Char('/') + names.at(i);
    }
}

QString layoutFolderProblem(const QString &relativePath)
{
    // The gate's walk through the root's own folders, which never follows a
    // link: each entry on the way is looked at before the walk goes into it,
    // so the message names the first one in the way and what stands there.
    // A folder this user may not look into is the one at fault, not the
    // entry below it that could not be looked at.
    const QString root = systemRoot();
    confined::Walk walk(confined::Place::Root);
    if (!walk.start()) {
        const int error = errno;
        const QString problem = systemRootProblem();
        if (!problem.isEmpty())
            return problem;
        return error == EACCES ? missingRightsText(root, R_OK | X_OK)
                               : QStringLiteral("%1 cannot be opened: %2.").arg(root, qt_error_string(error));
    }
    QString path = root;
    const QStringList names = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString parent = path;
        path += QLatin1Char('/') + names.at(i);
        const QByteArray name = QFile::encodeName(names.at(i));
        struct stat st {};
        if (::fstatat(walk.top(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error == ENOENT)
                return QStringLiteral("%1 does not exist (%2).").arg(path, folderRemedy(path));
            return error == EACCES ? missingRightsText(parent, R_OK | X_OK)
                                   : QStringLiteral("%1 cannot be read: %2.").arg(path, qt_error_string(error));
        }
        if (S_ISLNK(st.st_mode)) {
            // Below drive/, where the folder is used tells where it leads.
            if (i > 0 && i == names.size() - 1)
                return QString();
            const QString target = QFile::symLinkTarget(path);
            return refusalText(path,
                               QStringLiteral("is a symbolic link%1, and the root's own folders are never reached "
                                              "through one")
                                   .arg(target.isEmpty() ? QString() : QStringLiteral(" to ") + target),
                               QStringLiteral("remove it (%1)").arg(folderRemedy(path)));
        }
        if (!S_ISDIR(st.st_mode))
            return notFolderText(path, st.st_mode);
        if (!walk.descend({name})) {
            const int error = errno;
            return error == EACCES ? missingRightsText(path, R_OK | X_OK)
                                   : QStringLiteral("%1 cannot be opened: %2.").arg(path, qt_error_string(error));
        }
    }
    return QString();
}

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

bool hasControlCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QString toDrivePath(const QString &localPath)
{
    if (localPath.isEmpty() || !QDir::isAbsolutePath(localPath) || localPath.contains(QLatin1Char('\\'))
        || hasControlCharacter(localPath))
        return QString();
    const QString drive = systemRootPath(QStringLiteral("drive"));
    const QString clean = QDir::cleanPath(localPath);
    QString rest;
    if (clean != drive) {
        if (!clean.startsWith(drive) || clean.at(drive.size()) != QLatin1Char('/'))
            return QString();
        rest = clean.mid(drive.size() + 1);
        rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (localPath.endsWith(QLatin1Char('/')))
            rest.append(QLatin1Char('\\'));
    }
    return QStringLiteral("C:\\") + rest;
}

bool hasDriveForm(const QString &path)
{
    return path.size() >= 3 && path.at(0).toUpper() == QLatin1Char('C') && path.at(1) == QLatin1Char(':')
        && isSeparator(path.at(2));
}

QString localDrivePath(const QString &path, QString *why)
{
    auto refused = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    if (hasControlCharacter(path))
        return refused(QStringLiteral("it holds a control character"));
    // An older build's absolute path is read only as the drive-letter path
    // its cleaned text gives: the same text is then checked and used.
    QString drivePath = path;
    if (QDir::isAbsolutePath(path) && !hasDriveForm(path)) {
        drivePath = toDrivePath(path);
        if (drivePath.isEmpty())
            return refused(QStringLiteral("it lies outside the system root's drive"));
    }
    if (!hasDriveForm(drivePath))
        return refused(QStringLiteral("it is not a path on the system root's drive"));
    // Component by component: ".." may go back up, but never above the drive.
    QStringList parts;
    qsizetype start = 3;
    for (qsizetype i = 3; i <= drivePath.size(); ++i) {
        if (i < drivePath.size() && !isSeparator(drivePath.at(i)))
            continue;
        const QString part = drivePath.mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (parts.isEmpty())
                return refused(QStringLiteral("it climbs out of the system root's drive"));
            parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QString local = systemRootPath(QStringLiteral("drive"));
    if (!parts.isEmpty())
        local += QLatin1Char('/') + parts.join(QLatin1Char('/'));
    if (parts.isEmpty() || isSeparator(drivePath.back()))
        local.append(QLatin1Char('/'));
    return local;
}

void setSystemRoot(const QString &path)
{
    QMutexLocker lock(&g_rootMutex);
    g_explicitRoot = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    g_preparedRoot.clear();
    g_makeProblem.clear();
    g_makeError = 0;
    ++g_generation;
}

quint64 systemRootGeneration()
{
    return g_generation.load();
}

} // namespace platform
