#include "platform/gate/confined.h"

#include "platform/gate/diskspace.h"
#include "platform/gate/sysroot.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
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

std::atomic<SyncCall> g_syncCall{nullptr};
std::atomic<ClimbObserver> g_climbObserver{nullptr};

// Closes a descriptor, keeping errno.
void closeKeepingErrno(int fd)
{
    if (fd < 0)
        return;
    const int error = errno;
    ::close(fd);
    errno = error;
}

// The one sync of the gate: every file and folder a durable write needs on
// the disk goes through here (and through the tests' seam in its place).
bool syncDurably(int fd)
{
    const SyncCall call = g_syncCall.load();
    int result = 0;
    do {
        result = call ? call(fd) : ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The folder held at fd (as a place to walk from, say) opened for reading,
// which a sync needs; -1 with errno when it cannot be read (a folder that
// can be written and searched but not read). Got before a durable write
// renames anything, so that a failure leaves nothing changed.
int folderToSync(int fd)
{
    return ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Syncs the folder held at fd, and lets it go.
bool syncAndClose(int folder)
{
    const bool synced = syncDurably(folder);
    closeKeepingErrno(folder);
    return synced;
}

// Makes the folder name in the folder held at parent, and syncs parent so
// that the new folder stays reachable after a power cut: what is later put
// in it durably is on the disk only when its way is. A folder that stood
// there already answers EEXIST.
int makeAndSync(int parent, const QByteArray &name, mode_t mode)
{
    const int sync = folderToSync(parent);
    if (::mkdirat(parent, name.constData(), mode) != 0) {
        closeKeepingErrno(sync);
        return -1;
    }
    // A folder that cannot be read is still made; its entry reaches the
    // disk with the next sync of it that can be done.
    if (sync >= 0 && !syncAndClose(sync))
        return -1;
    return 0;
}

// Whether an open file can be named "/proc/self/fd/<n>".
bool procFds()
{
    static const bool visible = ::access("/proc/self/fd", X_OK) == 0;
    return visible;
}

QString drivePath()
{
    return systemRootPath(QStringLiteral("drive"));
}

// The part of an absolute path below folder, as text: "" for the folder
// itself; false when it does not lie there. The folder is named as the
// root names it or by its canonical path (an absolute link may use either).
bool belowNamed(const QString &named, const QString &clean, QString *rest)
{
    if (named.isEmpty())
        return false;
    if (clean == named) {
        rest->clear();
        return true;
    }
    if (named == QLatin1String("/") && clean.startsWith(named)) {
        *rest = clean.mid(1);
        return true;
    }
    if (clean.startsWith(named) && clean.at(named.size()) == QLatin1Char('/')) {
        *rest = clean.mid(named.size() + 1);
        return true;
    }
    return false;
}

bool below(const QString &folder, const QString &absolute, QString *rest)
{
    const QString clean = QDir::cleanPath(absolute);
    return belowNamed(folder, clean, rest) || belowNamed(QFileInfo(folder).canonicalFilePath(), clean, rest);
}

bool belowDrive(const QString &absolute, QString *rest)
{
    return below(drivePath(), absolute, rest);
}

// Where path lies and its names below that place, cleaned as text; EINVAL
// for a relative path or a control character (a NUL would end the name
// where the kernel reads it).
bool namesOf(const QString &path, Place *place, QByteArrayList *names)
{
    if (hasControlCharacter(path) || !QDir::isAbsolutePath(path)) {
        errno = EINVAL;
        return false;
    }
    QString rest;
    if (belowDrive(path, &rest))
        *place = Place::Drive;
    else if (below(systemRoot(), path, &rest))
        *place = Place::Root;
    else if (below(QStringLiteral("/"), path, &rest))
        *place = Place::Outside;
    else {
        errno = EINVAL;
        return false;
    }
    names->clear();
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        names->append(QFile::encodeName(part));
    return true;
}

// The folders opened from the place's top down; the last one is where the
// walk stands.
class Walk
{
public:
    explicit Walk(Place place)
        : m_place(place)
    {
    }
    ~Walk()
    {
        for (int fd : m_fds)
            closeKeepingErrno(fd);
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // Opens the place's top: drive/ of the current root (the root as it is
    // named, then "drive" in it, which may not be a link), the root, or /.
    bool start()
    {
        if (m_place == Place::Outside) {
            const int top = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (top < 0)
                return false;
            m_fds.push_back(top);
            return true;
        }
        const int root = openSystemRoot();
        if (root < 0)
            return false;
        if (m_place == Place::Root) {
            m_fds.push_back(root);
            return true;
        }
        const int drive = ::openat(root, "drive", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        closeKeepingErrno(root);
        if (drive < 0)
            return false;
        m_fds.push_back(drive);
        return true;
    }
    int top() const { return m_fds.back(); }
    int base() const { return m_fds.front(); }
    // Goes down through the folders named, following a link as the place
    // allows. With create, a missing folder is made. A link that leaves
    // the drive fails with EACCES and sets leftDrive.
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
                if (m_fds.size() == 1) {
                    if (m_place == Place::Outside)
                        continue; // "/.." is "/"
                    return leave();
                }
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
                if (makeAndSync(top(), name, 0777) != 0 && errno != EEXIST)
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
            if (m_place == Place::Root) {
                errno = ELOOP; // the root's own folders are never reached through a link
                return false;
            }
            // A link that cannot be followed is taken for one that leads out.
            if (size == ssize_t(sizeof target) || ++links > kMaxLinks)
                return m_place == Place::Drive ? leave() : fail(ELOOP);
            const QByteArray text(target, size);
            QByteArrayList parts = text.split('/');
            if (text.startsWith('/')) {
                if (m_place == Place::Drive) {
                    // Followed from the drive, when it names a place in it.
                    QString rest;
                    if (!belowDrive(QFile::decodeName(text), &rest))
                        return leave();
                    parts = QFile::encodeName(rest).split('/');
                }
                while (m_fds.size() > 1) {
                    ::close(m_fds.back());
                    m_fds.pop_back();
                }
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
    static bool fail(int error)
    {
        errno = error;
        return false;
    }

    Place m_place;
    std::vector<int> m_fds;
    bool m_leftDrive = false;
};

// Runs act(folder, name) on the folder that holds path's last name.
template<typename Act>
auto atParent(const QString &path, Act act, bool create = false) -> decltype(act(0, QByteArray()))
{
    using Result = decltype(act(0, QByteArray()));
    Place place;
    QByteArrayList names;
    if (!namesOf(path, &place, &names))
        return Result(-1);
    if (names.isEmpty()) {
        errno = EINVAL; // the top of a place is never acted on
        return Result(-1);
    }
    const QByteArray last = names.takeLast();
    Walk walk(place);
    if (!walk.start() || !walk.descend(names, create))
        return Result(-1);
    return act(walk.top(), last);
}

bool succeeded(int result)
{
    return result == 0;
}

// The names in the folder open at fd, without "." and "..".
bool readNames(int fd, QByteArrayList *names)
{
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t size = ::getdents64(fd, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            return size == 0;
        for (ssize_t at = 0; at < size;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names->append(QByteArray(entry->d_name));
        }
    }
}

// The folders of a tree being removed that it holds open at most, however
// deep it goes.
constexpr qsizetype kHeldFolders = 16;

// Removes the entry name of folder with everything in it, no link
// followed. The folders on the way down are held open, the deepest
// kHeldFolders of them; one let go is opened again on the way back up as
// ".." of the folder below it, and must be the folder it was. An entry
// gone meanwhile is no failure; errno is the first failure's.
bool removeEntryTree(int top, const QByteArray &name)
{
    struct Level
    {
        QByteArray name; // in the folder above
        int fd = -1;     // -1 once let go
        QByteArrayList entries;
        qsizetype next = 0;
        bool whole = true; // every entry went
        dev_t dev = 0;     // what it was, once let go
        ino_t ino = 0;
    };
    std::vector<Level> levels;
    qsizetype firstHeld = 0; // levels from here on are held open
    int firstError = 0;
    const auto fail = [&firstError](int error) {
        if (firstError == 0)
            firstError = error;
        return false;
    };
    const auto closeAll = [&] {
        for (const Level &level : levels)
            closeKeepingErrno(level.fd);
    };
    // Removes the entry, or goes down into it when it is a folder; false
    // when it failed.
    const auto enter = [&](int folder, const QByteArray &entry) {
        struct stat st {};
        if (::fstatat(folder, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT || fail(errno);
        if (!S_ISDIR(st.st_mode))
            return ::unlinkat(folder, entry.constData(), 0) == 0 || errno == ENOENT || fail(errno);
        const int fd = ::openat(folder, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT || fail(errno);
        Level level;
        level.name = entry;
        level.fd = fd;
        if (!readNames(fd, &level.entries)) {
            fail(errno);
            level.whole = false;
            level.entries.clear();
        }
        levels.push_back(std::move(level));
        if (qsizetype(levels.size()) - firstHeld > kHeldFolders) {
            Level &oldest = levels[firstHeld++];
            struct stat held {};
            ::fstat(oldest.fd, &held);
            oldest.dev = held.st_dev;
            oldest.ino = held.st_ino;
            ::close(oldest.fd);
            oldest.fd = -1;
        }
        return true;
    };

    if (!enter(top, name)) {
        errno = firstError;
        return false;
    }
    while (!levels.empty()) {
        const qsizetype here = qsizetype(levels.size()) - 1;
        if (levels[here].next < levels[here].entries.size()) {
            const QByteArray entry = levels[here].entries.at(levels[here].next++);
            if (!enter(levels[here].fd, entry))
                levels[here].whole = false;
            continue;
        }
        // Done with this folder: back up to the one above, removing it
        // from there when everything in it went.
        int above = top;
        if (here > 0) {
            Level &parent = levels[here - 1];
            if (parent.fd < 0) {
                if (const ClimbObserver observer = g_climbObserver.load())
                    observer(levels[here].fd);
                parent.fd = ::openat(levels[here].fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
                struct stat st {};
                if (parent.fd < 0 || ::fstat(parent.fd, &st) != 0) {
                    fail(errno);
                    closeAll();
                    errno = firstError;
                    return false;
                }
                if (st.st_dev != parent.dev || st.st_ino != parent.ino) {
                    fail(ESTALE); // moved meanwhile: what is above now is another folder
                    closeAll();
                    errno = firstError;
                    return false;
                }
                firstHeld = here - 1;
            }
            above = parent.fd;
        }
        Level done = std::move(levels[here]);
        levels.pop_back();
        ::close(done.fd);
        const bool removed = done.whole
            && (::unlinkat(above, done.name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT || fail(errno));
        if (!removed && here > 0)
            levels[here - 1].whole = false;
    }
    errno = firstError;
    return firstError == 0;
}

// Opens name in folder with flags (O_NOFOLLOW unless follow, and O_CLOEXEC
// added), never waiting on a fifo or a device: only a plain file or a
// folder is kept.
int openEntry(int folder, const QByteArray &name, int flags, mode_t mode, bool follow = false)
{
    const int fd = ::openat(folder, name.constData(), flags | (follow ? 0 : O_NOFOLLOW) | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        // A link at the name: O_NOFOLLOW says ELOOP; O_DIRECTORY says
        // ENOTDIR for it.
        const int error = errno;
        struct stat st {};
        const bool link = error == ENOTDIR && ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(st.st_mode);
        errno = link ? ELOOP : error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        closeKeepingErrno(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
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

Place placeOf(const QString &path)
{
    QString rest;
    if (belowDrive(path, &rest))
        return Place::Drive;
    if (below(systemRoot(), path, &rest))
        return Place::Root;
    return Place::Outside;
}

namespace {

// A person's place is read as the system reads it: a link at its name is
// followed there.
bool followsLastLink(const QString &path)
{
    return placeOf(path) == Place::Outside;
}

} // namespace

bool statEntry(const QString &path, struct stat *st)
{
    return succeeded(atParent(path, [st](int folder, const QByteArray &name) {
        return ::fstatat(folder, name.constData(), st, AT_SYMLINK_NOFOLLOW);
    }));
}

bool isFile(const QString &path)
{
    struct stat st {};
    return statEntry(path, &st) && S_ISREG(st.st_mode);
}

bool isFolder(const QString &path)
{
    struct stat st {};
    return statEntry(path, &st) && S_ISDIR(st.st_mode);
}

bool statPlain(const QString &path, struct stat *st)
{
    const int fd = openPlain(path);
    if (fd < 0)
        return false;
    const bool looked = ::fstat(fd, st) == 0;
    closeKeepingErrno(fd);
    return looked;
}

bool makeFolder(const QString &path, mode_t mode)
{
    return succeeded(atParent(path, [mode](int folder, const QByteArray &name) {
        return makeAndSync(folder, name, mode);
    }));
}

int makeFolderAt(int folder, const QByteArray &name, mode_t mode)
{
    return makeAndSync(folder, name, mode);
}

bool makeFolders(const QString &path)
{
    Place place;
    QByteArrayList names;
    if (!namesOf(path, &place, &names))
        return false;
    Walk walk(place);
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

bool rename(const QString &from, const QString &to, bool replace, Keep keep)
{
    return fromTo(from, to, [replace, keep](int sourceFolder, const char *source, int folder, const char *name) {
        // What the sync needs is got first: a rename that could not be
        // made durable is not made.
        const int sync = keep == Keep::Durable ? folderToSync(folder) : -1;
        if (keep == Keep::Durable && sync < 0)
            return -1;
        if (::renameat2(sourceFolder, source, folder, name, replace ? 0 : RENAME_NOREPLACE) != 0) {
            closeKeepingErrno(sync);
            return -1;
        }
        return keep == Keep::AsWritten || syncAndClose(sync) ? 0 : -1;
    });
}

bool syncFile(int fd)
{
    return syncDurably(fd);
}

bool link(const QString &from, const QString &to)
{
    return fromTo(from, to, [](int sourceFolder, const char *source, int folder, const char *name) {
        return ::linkat(sourceFolder, source, folder, name, 0);
    });
}

int open(const QString &path, int flags, mode_t mode)
{
    const bool reading = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) == 0;
    const bool follow = reading && followsLastLink(path);
    return atParent(path, [flags, mode, follow](int folder, const QByteArray &name) {
        return openEntry(folder, name, flags, mode, follow);
    });
}

int openPlain(const QString &path)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

bool readFile(const QString &path, QByteArray *data, qint64 maxBytes)
{
    const int fd = openPlain(path);
    if (fd < 0)
        return false;
    data->clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > maxBytes) {
        const int error = errno;
        ::close(fd);
        errno = st.st_size > maxBytes ? EFBIG : error;
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            closeKeepingErrno(fd);
            return false;
        }
        if (n == 0)
            break;
        if (data->size() + n > maxBytes) {
            ::close(fd);
            errno = EFBIG;
            return false;
        }
        data->append(buffer, n);
    }
    ::close(fd);
    return true;
}

bool writeFile(const QString &path, const QByteArray &data, mode_t mode, Keep keep)
{
    NewFile file;
    return file.open(path, mode) && file.write(data) && file.commit(true, keep);
}

bool copyFile(const QString &source, const QString &target, int mode, bool replace, Keep keep)
{
    const int in = openPlain(source);
    if (in < 0)
        return false;
    const bool copied = copyFile(in, target, mode, replace, keep);
    closeKeepingErrno(in);
    return copied;
}

bool copyFile(int in, const QString &target, int mode, bool replace, Keep keep)
{
    struct stat st {};
    if (::fstat(in, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    NewFile out;
    const mode_t permissions = mode < 0 ? (st.st_mode & 07777) : mode_t(mode);
    if (!out.open(target, permissions) || ::fchmod(out.handle(), permissions) != 0)
        return false;
    // Read at an offset of our own: the descriptor's stays where it was.
    off_t offset = 0;
    bool ok = true;
    bool kernelCopy = true;
    char buffer[1 << 16];
    for (;;) {
        if (kernelCopy) {
            constexpr qint64 kChunk = qint64(1) << 24;
            const ssize_t n = ::copy_file_range(in, &offset, out.handle(), nullptr, std::size_t(kChunk), 0);
            if (n > 0) {
                // Charged once written: a copy past the limit fails and
                // leaves nothing, as on a full disk.
                if (!chargeDiskWrite(n)) {
                    ok = false;
                    break;
                }
                continue;
            }
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                kernelCopy = false;
                continue;
            }
            ok = false;
            break;
        }
        const ssize_t n = ::pread(in, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        offset += n;
        if (!out.write(buffer, n)) {
            ok = false;
            break;
        }
    }
    return ok && out.commit(replace, keep);
}

bool setMode(const QString &path, mode_t mode)
{
    return succeeded(atParent(path, [mode](int folder, const QByteArray &name) {
        // Opened as a place only: that needs no permission on the entry
        // itself, and a link at the name is the link. What is looked at is
        // what is changed.
        const int fd = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat st {};
        int result = ::fstat(fd, &st);
        if (result == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
            result = -1;
        }
        if (result == 0) {
            if (procFds()) {
                result = ::chmod(("/proc/self/fd/" + QByteArray::number(fd)).constData(), mode);
            } else {
                // Without /proc: through a descriptor for reading, which
                // must be the entry looked at.
                const int opened = openEntry(folder, name, S_ISDIR(st.st_mode) ? O_RDONLY | O_DIRECTORY : O_RDONLY, 0);
                struct stat again {};
                result = opened < 0 || ::fstat(opened, &again) != 0 ? -1 : 0;
                if (result == 0 && (again.st_dev != st.st_dev || again.st_ino != st.st_ino)) {
                    errno = ENOENT;
                    result = -1;
                }
                if (result == 0)
                    result = ::fchmod(opened, mode);
                closeKeepingErrno(opened);
            }
        }
        closeKeepingErrno(fd);
        return result;
    }));
}

int openFolder(const QString &path)
{
    Place place;
    QByteArrayList names;
    if (!namesOf(path, &place, &names))
        return -1;
    Walk walk(place);
    if (!walk.start() || !walk.descend(names))
        return -1;
    return ::openat(walk.top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool sameFolder(const QString &a, const QString &b)
{
    const int first = openFolder(a);
    const int second = first >= 0 ? openFolder(b) : -1;
    bool same = false;
    if (first >= 0 && second >= 0) {
        struct stat one {}, other {};
        same = ::fstat(first, &one) == 0 && ::fstat(second, &other) == 0 && one.st_dev == other.st_dev
            && one.st_ino == other.st_ino;
    } else {
        same = QDir::cleanPath(a) == QDir::cleanPath(b);
    }
    if (first >= 0)
        ::close(first);
    if (second >= 0)
        ::close(second);
    return same;
}

bool list(const QString &path, QList<Entry> *entries)
{
    entries->clear();
    const int fd = openFolder(path);
    if (fd < 0)
        return false;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        closeKeepingErrno(fd);
        return false;
    }
    errno = 0;
    while (dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        const bool stands = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        // An entry gone meanwhile is left out; readdir() tells its own
        // failure in errno alone.
        errno = 0;
        if (stands)
            entries->append(Entry{QFile::decodeName(name), mode_t(st.st_mode & S_IFMT), qint64(st.st_size)});
    }
    const int error = errno;
    ::closedir(dir);
    errno = error;
    std::sort(entries->begin(), entries->end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return error == 0;
}

bool leadsOut(const QString &path)
{
    Place place;
    QByteArrayList names;
    if (!namesOf(path, &place, &names) || place != Place::Drive)
        return false;
    Walk walk(place);
    if (!walk.start())
        return false;
    // Name by name: the part that is missing is made in the drive.
    for (const QByteArray &name : std::as_const(names)) {
        if (!walk.descend({name}))
            return walk.leftDrive();
    }
    return false;
}

QString linkLeadingOut(const QString &path)
{
    // The first prefix whose own way leads out is the entry to blame.
    const QString clean = QDir::cleanPath(path);
    for (qsizetype slash = clean.indexOf(QLatin1Char('/'), 1);; slash = clean.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString prefix = slash < 0 ? clean : clean.left(slash);
        if (leadsOut(prefix))
            return prefix;
        if (slash < 0)
            return QString();
    }
}

namespace {

// A hidden name beside name that no other writer picks.
QByteArray freshName(const QByteArray &name)
{
    return "." + name.left(64) + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
}

} // namespace

NewFile::~NewFile()
{
    discard();
}

bool NewFile::open(const QString &path, mode_t mode)
{
    discard();
    const int folder = atParent(
        path,
        [this](int held, const QByteArray &name) {
            m_name = name;
            return ::fcntl(held, F_DUPFD_CLOEXEC, 0);
        },
        true);
    if (folder < 0)
        return false;
    m_folder = folder;
    m_committed = false;
    // A file without a name leaves nothing behind when the process dies
    // before it is put in place; where the file system has none, a fresh
    // hidden name in the same folder.
    if (procFds()) {
        m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_temporary.clear();
            return true;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = freshName(m_name);
        m_fd = ::openat(m_folder, m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    m_temporary.clear();
    closeKeepingErrno(m_folder);
    m_folder = -1;
    return false;
}

bool NewFile::write(const char *data, qint64 size)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return writeAll(m_fd, data, size);
}

bool NewFile::sync()
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return syncDurably(m_fd);
}

bool NewFile::commit(bool replace, Keep keep)
{
    if (m_fd < 0 || m_committed) {
        errno = EBADF;
        return false;
    }
    // The bytes reach the disk before the name does, and what the folder's
    // sync needs is got before the rename: a durable commit that fails
    // leaves nothing at path changed.
    int sync = -1;
    if (keep == Keep::Durable) {
        sync = folderToSync(m_folder);
        if (sync < 0 || !syncDurably(m_fd)) {
            closeKeepingErrno(sync);
            return false;
        }
    }
    if (m_temporary.isEmpty()) {
        // Named first under a fresh name, then renamed over the target.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_temporary = freshName(m_name);
            if (::linkat(AT_FDCWD, self.constData(), m_folder, m_temporary.constData(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const bool taken = errno == EEXIST;
            m_temporary.clear();
            if (!taken)
                break;
        }
        if (m_temporary.isEmpty()) {
            closeKeepingErrno(sync);
            return false;
        }
    }
    if (::renameat2(m_folder, m_temporary.constData(), m_folder, m_name.constData(), replace ? 0 : RENAME_NOREPLACE)
        != 0) {
        closeKeepingErrno(sync);
        return false;
    }
    m_temporary.clear();
    m_committed = true;
    // Then the name: the folder that now holds it.
    return keep == Keep::AsWritten || syncAndClose(sync);
}

void NewFile::discard()
{
    if (m_folder >= 0 && !m_committed && !m_temporary.isEmpty())
        ::unlinkat(m_folder, m_temporary.constData(), 0);
    m_temporary.clear();
    close();
}

void NewFile::close()
{
    if (m_fd >= 0)
        closeKeepingErrno(m_fd);
    m_fd = -1;
    if (m_folder >= 0)
        closeKeepingErrno(m_folder);
    m_folder = -1;
}

QString workFolderFor(const QString &path, const QString &name)
{
    Place place;
    QByteArrayList names;
    if (!namesOf(path, &place, &names))
        return QString();
    if (place != Place::Drive) {
        errno = EACCES;
        return QString();
    }
    if (!names.isEmpty())
        names.removeLast();
    Walk walk(place);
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
    if (mountId(walk.top(), &here) && mountId(walk.base(), &drive)) {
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
        if (::fstat(walk.top(), &a) == 0 && ::fstat(walk.base(), &b) == 0 && a.st_dev == b.st_dev)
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

void setSyncCall(SyncCall call)
{
    g_syncCall.store(call);
}

void setClimbObserver(ClimbObserver observer)
{
    g_climbObserver.store(observer);
}

} // namespace confined
} // namespace platform
