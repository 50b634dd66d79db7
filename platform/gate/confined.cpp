#include "platform/gate/confined.h"

#include "platform/gate/sysroot.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

constexpr int kMaxLinks = 40;
const QString kWorkRoot = QStringLiteral("Config.Msi");

// Closes a descriptor, keeping errno.
void closeKeepingErrno(int fd)
{
    if (fd < 0)
        return;
    const int error = errno;
    ::close(fd);
    errno = error;
}

QString drivePath()
{
    return systemRootPath(QStringLiteral("drive"));
}

// The part of an absolute path below the drive, as text: "" for the drive
// itself; false when it does not lie there. The drive is named as the root
// names it or by its canonical path (an absolute link may use either).
bool belowDrive(const QString &absolute, QString *rest)
{
    const QString clean = QDir::cleanPath(absolute);
    for (const QString &drive : {drivePath(), QFileInfo(drivePath()).canonicalFilePath()}) {
        if (drive.isEmpty())
            continue;
        if (clean == drive) {
            rest->clear();
            return true;
        }
        if (clean.startsWith(drive) && clean.at(drive.size()) == QLatin1Char('/')) {
            *rest = clean.mid(drive.size() + 1);
            return true;
        }
    }
    return false;
}

// The names of path below the drive, cleaned as text; false (EACCES) when
// it does not lie in the drive, EINVAL for a control character (a NUL would
// end the name where the kernel reads it).
bool namesOf(const QString &path, QByteArrayList *names)
{
    for (QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            errno = EINVAL;
            return false;
        }
    }
    QString rest;
    if (!QDir::isAbsolutePath(path) || !belowDrive(path, &rest)) {
        errno = EACCES;
        return false;
    }
    names->clear();
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        names->append(QFile::encodeName(part));
    return true;
}

// The folders opened from the drive down; the last one is where the walk
// stands.
class Walk
{
public:
    Walk() = default;
    ~Walk()
    {
        for (int fd : m_fds)
            closeKeepingErrno(fd);
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // Opens drive/ of the current root: the root as it is named, then
    // "drive" in it, which may not be a link.
    bool start()
    {
        const int root = ::open(QFile::encodeName(systemRoot()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            return false;
        const int drive = ::openat(root, "drive", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        closeKeepingErrno(root);
        if (drive < 0)
            return false;
        m_fds.push_back(drive);
        return true;
    }
    int top() const { return m_fds.back(); }
    int drive() const { return m_fds.front(); }
    // Goes down through the folders named, following a link only while it
    // stays in the drive. With create, a missing folder is made. A link
    // that leaves the drive fails with EACCES and sets leftDrive.
    bool descend(const QByteArrayList &folders, bool create = false)
    {
        std::deque<QByteArray> pending(folders.cbegin(), folders.cend());
        int links = 0;
        while (!pending.empty()) {
            const QByteArray name = pending.front();
            pending.pop_front();
            if (name.isEmpty() || name == ".")
                continue;
            if (name == "..") {
                if (m_fds.size() == 1)
                    return leave();
                ::close(m_fds.back());
                m_fds.pop_back();
                continue;
            }
            const int fd = ::openat(top(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                m_fds.push_back(fd);
                continue;
            }
            if (errno == ENOENT && create) {
                if (::mkdirat(top(), name.constData(), 0777) != 0 && errno != EEXIST)
                    return false;
                pending.push_front(name);
                continue;
            }
            if (errno != ENOTDIR && errno != ELOOP)
                return false;
            // A link, or an entry that is no folder.
            char target[PATH_MAX];
            const ssize_t size = ::readlinkat(top(), name.constData(), target, sizeof target);
            if (size < 0) {
                errno = ENOTDIR;
                return false;
            }
            if (size == ssize_t(sizeof target)) {
                errno = ENAMETOOLONG;
                return false;
            }
            if (++links > kMaxLinks) {
                errno = ELOOP;
                return false;
            }
            const QByteArray text(target, size);
            QByteArrayList parts = text.split('/');
            if (text.startsWith('/')) {
                // Followed from the drive, when it names a place in it.
                QString rest;
                if (!belowDrive(QFile::decodeName(text), &rest))
                    return leave();
                while (m_fds.size() > 1) {
                    ::close(m_fds.back());
                    m_fds.pop_back();
                }
                parts = QFile::encodeName(rest).split('/');
            }
            for (auto it = parts.crbegin(); it != parts.crend(); ++it)
                pending.push_front(*it);
        }
        return true;
    }

    bool leftDrive() const { return m_leftDrive; }

private:
    bool leave()
    {
        m_leftDrive = true;
        errno = EACCES;
        return false;
    }

    std::vector<int> m_fds;
    bool m_leftDrive = false;
};

// Runs act(folder, name) on the folder that holds path's last name.
template<typename Act>
auto atParent(const QString &path, Act act, bool create = false) -> decltype(act(0, QByteArray()))
{
    QByteArrayList names;
    if (!namesOf(path, &names))
        return decltype(act(0, QByteArray()))(-1);
    if (names.isEmpty()) {
        errno = EINVAL; // the drive itself is never acted on
        return decltype(act(0, QByteArray()))(-1);
    }
    const QByteArray last = names.takeLast();
    Walk walk;
    if (!walk.start() || !walk.descend(names, create))
        return decltype(act(0, QByteArray()))(-1);
    return act(walk.top(), last);
}

bool succeeded(int result)
{
    return result == 0;
}

// Removes the entry name of folder with everything in it, no link followed.
bool removeEntryTree(int folder, const QByteArray &name)
{
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT;
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        closeKeepingErrno(fd);
        return false;
    }
    bool ok = true;
    QByteArrayList entries;
    while (dirent *entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != "..")
            entries.append(entryName);
    }
    for (const QByteArray &entryName : std::as_const(entries))
        ok = removeEntryTree(::dirfd(dir), entryName) && ok;
    ::closedir(dir);
    return ok && (::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// The mount id of an open file (the file system and the mount it is
// reached through: a rename works only within one); false when the
// kernel does not tell it.
bool mountId(int fd, quint64 *id)
{
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) != 0 || !(st.stx_mask & STATX_MNT_ID))
        return false;
    *id = st.stx_mnt_id;
    return true;
}

// The mount points in /proc/self/mountinfo, by mount id, with the octal
// escapes of their paths undone.
QList<std::pair<quint64, QString>> mountPoints()
{
    QList<std::pair<quint64, QString>> points;
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return points;
    const QByteArrayList lines = info.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArrayList fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        QByteArray point;
        const QByteArray &escaped = fields.at(4);
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            if (escaped.at(i) == '\\' && i + 3 < escaped.size()) {
                point.append(char(escaped.mid(i + 1, 3).toInt(nullptr, 8)));
                i += 3;
            } else {
                point.append(escaped.at(i));
            }
        }
        points.append({fields.at(0).toULongLong(), QFile::decodeName(point)});
    }
    return points;
}

} // namespace

bool statEntry(const QString &path, struct stat *st)
{
    return succeeded(atParent(path, [st](int folder, const QByteArray &name) {
        return ::fstatat(folder, name.constData(), st, AT_SYMLINK_NOFOLLOW);
    }));
}

bool makeFolder(const QString &path, mode_t mode)
{
    return succeeded(atParent(path, [mode](int folder, const QByteArray &name) {
        return ::mkdirat(folder, name.constData(), mode);
    }));
}

bool makeFolders(const QString &path)
{
    QByteArrayList names;
    if (!namesOf(path, &names))
        return false;
    Walk walk;
    return walk.start() && walk.descend(names, true);
}

bool removeFolder(const QString &path)
{
    return succeeded(atParent(path, [](int folder, const QByteArray &name) {
        return ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    }));
}

bool removeFile(const QString &path)
{
    return succeeded(atParent(path, [](int folder, const QByteArray &name) {
        return ::unlinkat(folder, name.constData(), 0);
    }));
}

bool removeTree(const QString &path)
{
    return atParent(path, [](int folder, const QByteArray &name) {
        return removeEntryTree(folder, name) ? 0 : -1;
    }) == 0;
}

namespace {

// Runs act(source folder, source name, target folder, target name); the
// source's folder is held open while the target's is looked up.
template<typename Act>
bool fromTo(const QString &from, const QString &to, Act act)
{
    QByteArray sourceName;
    const int source = atParent(from, [&sourceName](int folder, const QByteArray &name) {
        sourceName = name;
        return ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    });
    if (source < 0)
        return false;
    const int result = atParent(to, [&](int folder, const QByteArray &name) {
        return act(source, sourceName.constData(), folder, name.constData());
    });
    closeKeepingErrno(source);
    return result == 0;
}

} // namespace

bool rename(const QString &from, const QString &to, bool replace)
{
    return fromTo(from, to, [replace](int sourceFolder, const char *source, int folder, const char *name) {
        return ::renameat2(sourceFolder, source, folder, name, replace ? 0 : RENAME_NOREPLACE);
    });
}

bool link(const QString &from, const QString &to)
{
    return fromTo(from, to, [](int sourceFolder, const char *source, int folder, const char *name) {
        return ::linkat(sourceFolder, source, folder, name, 0);
    });
}

int open(const QString &path, int flags, mode_t mode)
{
    return atParent(path, [flags, mode](int folder, const QByteArray &name) {
        return ::openat(folder, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    });
}

int openFolder(const QString &path)
{
    QByteArrayList names;
    if (!namesOf(path, &names))
        return -1;
    Walk walk;
    if (!walk.start() || !walk.descend(names))
        return -1;
    return ::openat(walk.top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool leadsOut(const QString &path)
{
    QByteArrayList names;
    if (!namesOf(path, &names))
        return errno == EACCES;
    Walk walk;
    if (!walk.start())
        return false;
    // Name by name: the part that is missing is made in the drive.
    for (const QByteArray &name : std::as_const(names)) {
        if (!walk.descend({name}))
            return walk.leftDrive();
    }
    return false;
}

QString workFolderFor(const QString &path, const QString &name)
{
    QByteArrayList names;
    if (!namesOf(path, &names))
        return QString();
    if (!names.isEmpty())
        names.removeLast();
    Walk walk;
    if (!walk.start())
        return QString();
    // The nearest folder on the way that exists.
    for (const QByteArray &folder : std::as_const(names)) {
        if (!walk.descend({folder})) {
            if (errno != ENOENT)
                return QString();
            break;
        }
    }
    quint64 here = 0;
    quint64 drive = 0;
    QString root;
    if (mountId(walk.top(), &here) && mountId(walk.drive(), &drive)) {
        if (here == drive) {
            root = drivePath();
        } else {
            for (const auto &[id, point] : mountPoints()) {
                QString rest;
                if (id == here && belowDrive(point, &rest) && !rest.isEmpty())
                    root = drivePath() + QLatin1Char('/') + rest;
            }
        }
    } else {
        // Without mount ids: the drive's own file system only.
        struct stat a {}, b {};
        if (::fstat(walk.top(), &a) == 0 && ::fstat(walk.drive(), &b) == 0 && a.st_dev == b.st_dev)
            root = drivePath();
    }
    if (root.isEmpty()) {
        errno = EXDEV;
        return QString();
    }
    const QString folder = root + QLatin1Char('/') + kWorkRoot + QLatin1Char('/') + name;
    return makeFolders(folder) ? folder : QString();
}

QStringList workRoots()
{
    QStringList roots{drivePath() + QLatin1Char('/') + kWorkRoot};
    for (const auto &[id, point] : mountPoints()) {
        Q_UNUSED(id)
        QString rest;
        if (belowDrive(point, &rest) && !rest.isEmpty()) {
            const QString root = drivePath() + QLatin1Char('/') + rest + QLatin1Char('/') + kWorkRoot;
            if (!roots.contains(root))
                roots.append(root);
        }
    }
    return roots;
}

} // namespace confined
} // namespace platform
