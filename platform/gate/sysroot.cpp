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

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QMutex g_rootMutex;
QString g_explicitRoot;
QString g_preparedRoot;
// The root whose leftovers of killed writes were taken away (once per root).
QString g_tidiedRoot;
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

// Called with g_rootMutex held.
QString resolveRoot()
{
    if (!g_explicitRoot.isEmpty())
        return g_explicitRoot;
    const QByteArray fromEnv = environmentRoot();
    if (!fromEnv.isEmpty()) {
        // An absolute name's cleaned text is kept for as long as the
        // environment names it: every walk asks for it.
        static QByteArray s_named;
        static QString s_resolved;
        if (fromEnv.startsWith('/') && fromEnv == s_named)
            return s_resolved;
        const QString resolved = QDir::cleanPath(QDir(QFile::decodeName(fromEnv)).absolutePath());
        if (fromEnv.startsWith('/')) {
            s_named = fromEnv;
            s_resolved = resolved;
        }
        return resolved;
    }
    return QDir::homePath() + QStringLiteral("/.local/share/installer-sysroot");
}

// Whether the root cannot be used as named: a name whose bytes are not
// text would be read as another folder's.
bool rootNameBad()
{
    if (!g_explicitRoot.isEmpty())
        return false;
    const QByteArray fromEnv = environmentRoot();
    return !fromEnv.isEmpty() && QFile::encodeName(QFile::decodeName(fromEnv)) != fromEnv;
}

// Whether a folder or file of the layout that could not be made may be
// made by a later call: this user given the rights, a mount made writable,
// space freed. What stands in the way (a file where a folder should be) is
// told where the entry is used, and stays until a person moves it.
bool passes(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// Makes the folder name in folder when missing, synced into folder (see
// confined::makeFolderAt); a link or a file standing there is left for its
// user to tell. Answers the folder, or nothing held; again is set where it
// could not be made for a cause that passes.
confined::HeldFile makeAt(int folder, const char *name, bool *again)
{
    confined::HeldFile made;
    if (confined::makeFolderAt(folder, name) == 0 || errno == EEXIST)
        made.reset(::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.isOpen() && passes(errno))
        *again = true;
    return made;
}

// Why the root could not be made, as the last prepareLayout() found it
// (rootMakeCause()); none once it stands.
EntryCause g_makeCause;
int g_makeError = 0;

// The entry on the way to path that an error of the whole way names: the
// first folder whose way loops (ELOOP), the first name longer than a name
// may be (ENAMETOOLONG), else the path itself.
EntryCause wayCause(const QString &path, int error)
{
    EntryCause cause;
    cause.path = path;
    cause.error = error;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (error == ENAMETOOLONG) {
        cause.kind = EntryCause::NameTooLong;
        QString walk;
        for (const QString &name : names) {
            walk += QLatin1Char('/') + name;
            if (QFile::encodeName(name).size() > NAME_MAX) {
                cause.path = walk;
                cause.limit = NAME_MAX;
                return cause;
            }
        }
        cause.component = false;
        cause.limit = PATH_MAX - 1;
        return cause;
    }
    cause.kind = EntryCause::LinkLoop;
    QString walk;
    for (const QString &name : names) {
        walk += QLatin1Char('/') + name;
        struct stat st {};
        if (::stat(QFile::encodeName(walk).constData(), &st) != 0 && errno == ELOOP) {
            cause.path = walk;
            break;
        }
    }
    return cause;
}

// Why the root could not be made: the folder the walk stood in (folder)
// could not take, or give, the next name on the way (path), for error.
EntryCause rootCannotBeMade(const QString &root, const QString &folder, const QString &path, int error)
{
    EntryCause cause = writeInCause(folder, error, W_OK | X_OK);
    struct stat st {};
    if (cause.isNone() && error == ENOTDIR && ::lstat(QFile::encodeName(path).constData(), &st) == 0)
        cause = notFolderCause(path, st.st_mode);
    if (cause.isNone() && (error == ELOOP || error == ENAMETOOLONG))
        cause = wayCause(path, error);
    if (cause.isNone())
        cause = failedCause(path, EntryCause::MakeOrOpen, error);
    cause.within = EntryCause::RootNotMade;
    cause.root = root;
    return cause;
}

// Opens the root as a place to walk from, made first where it is missing:
// it and every folder above it that is missing are made one at a time from
// the nearest folder that stands, each synced into the folder that holds
// it once it is made (confined::makeFolderAt), so that the root's own files
// stay reachable after a power cut. The folders above the root are the
// person's: they are walked as the system walks them. Nothing held when
// the root cannot be made or opened, with why in problem and errno. A
// folder on the way that this user may not search is climbed over like a
// missing one: the folder above it, which stands, is where the way is
// refused.
confined::HeldFile openMadeRoot(const QString &root, EntryCause *problem)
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
// system.ini with the defaults when nothing stands at its name. False when
// it is to be tried again at the next call: the root could not be made or
// opened, or a part of it could not be made for a cause that passes (see
// passes()). What killed writes left is taken away once per root.
bool prepareLayout(const QString &root, bool tidy)
{
    g_makeCause = EntryCause();
    g_makeError = 0;
    const confined::HeldFile top = openMadeRoot(root, &g_makeCause);
    if (!top.isOpen()) {
        g_makeError = errno;
        return false;
    }
    bool again = false;
    const confined::HeldFile drive = makeAt(top.handle(), "drive", &again);
    if (drive.isOpen()) {
        for (const char *name : {"Program Files", "ProgramData", "Temp"})
            makeAt(drive.handle(), name, &again);
    }
    makeAt(top.handle(), "registry", &again);
    const confined::HeldFile trust = makeAt(top.handle(), "trust", &again);
    // What writes killed before they put their file in place left in the
    // root's own folders (the registry's folder tells its own, with their
    // companions).
    if (tidy) {
        confined::removeLeftovers(top.handle());
        if (trust.isOpen())
            confined::removeLeftovers(trust.handle());
    }
    struct stat st {};
    if (::fstatat(top.handle(), "system.ini", &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        // Written whole as every new file is, and put in place durably only
        // where nothing stands yet (a link never replaces).
        confined::NewFile file;
        if (!(file.open(top.handle(), "system.ini")
              && file.write(kDefaultSystemIni, qint64(sizeof kDefaultSystemIni - 1))
              && file.commit(false, confined::Keep::Durable))
            && passes(errno))
            again = true;
    }
    return !again;
}

// A cause that carries the folder remedy (NotFolder, LinkInLayout,
// Missing), of the folder at path.
EntryCause folderCause(EntryCause::Kind kind, const QString &path)
{
    EntryCause cause;
    cause.kind = kind;
    cause.path = path;
    setFolderRemedy(&cause, path);
    return cause;
}

} // namespace

QString systemRoot()
{
    QMutexLocker lock(&g_rootMutex);
    const QString root = resolveRoot();
    if (root != g_preparedRoot && !rootNameBad()) {
        // Until the layout stands, every call tries again: a root made
        // meanwhile by other means, or whose rights came back, is made
        // whole and no longer refused.
        const bool done = prepareLayout(root, root != g_tidiedRoot);
        if (g_makeCause.isNone())
            g_tidiedRoot = root;
        if (done)
            g_preparedRoot = root;
    }
    return root;
}

EntryCause rootNameCause()
{
    QMutexLocker lock(&g_rootMutex);
    EntryCause cause;
    if (rootNameBad())
        cause.kind = EntryCause::RootNameNotText;
    return cause;
}

EntryCause rootMakeCause(int *error)
{
    systemRoot();
    QMutexLocker lock(&g_rootMutex);
    const bool made = g_makeCause.isNone() || rootNameBad();
    if (error)
        *error = made ? 0 : g_makeError;
    return made ? EntryCause() : g_makeCause;
}

confined::HeldFile confined::openSystemRoot()
{
    const QString root = systemRoot();
    if (!rootNameCause().isNone()) {
        errno = EILSEQ;
        return HeldFile();
    }
    return HeldFile(::open(QFile::encodeName(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

QString systemRootPath(const QString &relativePath)
{
    return systemRoot() + QLatin1Char('/') + relativePath;
}

void setFolderRemedy(EntryCause *cause, const QString &path)
{
    // Where this user may make the folder, a run makes it; elsewhere only
    // someone who may write to the folder above can.
    cause->parent = QFileInfo(path).path();
    cause->mayMakeFolder =
        ::faccessat(AT_FDCWD, QFile::encodeName(cause->parent).constData(), W_OK | X_OK, AT_EACCESS) == 0;
    cause->parentError = cause->mayMakeFolder ? 0 : errno;
}

QString mountPointOf(const QString &path)
{
    struct stat st {};
    QString folder = QDir::cleanPath(path);
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return QString();
    const dev_t device = st.st_dev;
    for (QString above = QFileInfo(folder).path(); above != folder; above = QFileInfo(folder).path()) {
        if (::stat(QFile::encodeName(above).constData(), &st) != 0 || st.st_dev != device)
            break;
        folder = above;
    }
    return folder;
}

EntryCause writeInCause(const QString &folder, int error, int needed)
{
    EntryCause cause;
    switch (error) {
    case EACCES:
    case EPERM:
        return rightsCause(folder, needed);
    case EROFS:
        cause.kind = EntryCause::ReadOnlyMount;
        cause.other = mountPointOf(folder);
        break;
    case ENOSPC:
    case EDQUOT:
        cause.kind = EntryCause::DiskFull;
        break;
    default:
        return cause;
    }
    cause.path = folder;
    cause.error = error;
    return cause;
}

EntryCause notFolderCause(const QString &path, mode_t mode)
{
    EntryCause cause = folderCause(EntryCause::NotFolder, path);
    cause.mode = int(mode);
    return cause;
}

EntryCause notPlainFileCause(const QString &path, mode_t mode, EntryCause::Afterwards afterwards)
{
    EntryCause cause;
    cause.kind = EntryCause::NotPlainFile;
    cause.path = path;
    cause.mode = int(mode);
    cause.afterwards = afterwards;
    return cause;
}

EntryCause failedCause(const QString &path, EntryCause::Action action, int error)
{
    EntryCause cause;
    cause.kind = EntryCause::Failed;
    cause.path = path;
    cause.action = action;
    cause.error = error;
    return cause;
}

EntryCause rightsCause(const QString &path, int needed)
{
    EntryCause cause;
    cause.kind = EntryCause::MissingRights;
    cause.path = path;
    cause.needed = needed;
    const QByteArray name = QFile::encodeName(path);
    // What this user may not do now; all that is needed where the rights
    // came back meanwhile.
    for (const int right : {R_OK, W_OK, X_OK}) {
        if ((needed & right) && ::faccessat(AT_FDCWD, name.constData(), right, AT_EACCESS) != 0)
            cause.missing |= right;
    }
    if (cause.missing == 0)
        cause.missing = needed;
    struct stat st {};
    if (::stat(name.constData(), &st) == 0)
        cause.mode = int(st.st_mode);
    return cause;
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

EntryCause layoutFolderCause(const QString &relativePath)
{
    // The gate's walk through the root's own folders, which never follows a
    // link: each entry on the way is looked at before the walk goes into it,
    // so the cause names the first one in the way and what stands there. A
    // folder this user may not look into is the one at fault, not the entry
    // below it that could not be looked at.
    const QString root = systemRoot();
    confined::Walk walk(confined::Place::Root);
    if (!walk.start()) {
        const int error = errno;
        const EntryCause named = rootNameCause();
        if (!named.isNone())
            return named;
        return error == EACCES ? rightsCause(root, R_OK | X_OK) : failedCause(root, EntryCause::Open, error);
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
                return folderCause(EntryCause::Missing, path);
            return error == EACCES ? rightsCause(parent, R_OK | X_OK) : failedCause(path, EntryCause::Read, error);
        }
        if (S_ISLNK(st.st_mode)) {
            // Below drive/, where the folder is used tells where it leads.
            if (i > 0 && i == names.size() - 1)
                return EntryCause();
            EntryCause cause = folderCause(EntryCause::LinkInLayout, path);
            cause.other = QFile::symLinkTarget(path);
            return cause;
        }
        if (!S_ISDIR(st.st_mode))
            return notFolderCause(path, st.st_mode);
        if (!walk.descend({name})) {
            const int error = errno;
            return error == EACCES ? rightsCause(path, R_OK | X_OK) : failedCause(path, EntryCause::Open, error);
        }
    }
    return EntryCause();
}

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Whether path's parts (between separators) hold no empty part but a last
// one, and no "." or "..": as cleaning the path would leave them.
bool plainParts(QStringView path)
{
    for (qsizetype i = 0, start = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path.at(i)))
            continue;
        const QStringView part = path.mid(start, i - start);
        if ((part.isEmpty() && i < path.size()) || part == u"." || part == u"..")
            return false;
        start = i + 1;
    }
    return true;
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
    // A path below the drive that cleaning would leave as it is (most are)
    // is taken as it stands.
    if (localPath.size() > drive.size() && localPath.at(drive.size()) == QLatin1Char('/')
        && localPath.startsWith(drive) && plainParts(QStringView(localPath).mid(drive.size() + 1))) {
        QString stored = QStringLiteral("C:\\");
        stored += QStringView(localPath).mid(drive.size() + 1);
        stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
        return stored;
    }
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
    // Most paths have no empty, "." or ".." part (but a last separator):
    // their parts stand as they are.
    if (plainParts(QStringView(drivePath).mid(3))) {
        QString local = systemRootPath(QStringLiteral("drive"));
        const qsizetype from = local.size() + 1;
        local += QLatin1Char('/');
        local += QStringView(drivePath).mid(3);
        for (qsizetype i = from; i < local.size(); ++i) {
            if (local.at(i) == QLatin1Char('\\'))
                local[i] = QLatin1Char('/');
        }
        return local;
    }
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
    g_tidiedRoot.clear();
    g_makeCause = EntryCause();
    g_makeError = 0;
    ++g_generation;
}

quint64 systemRootGeneration()
{
    return g_generation.load();
}

} // namespace platform
