// Folders as a whole: one opened for reading (to list or sync it), two
// told apart by what they are on disk, and the entries of one listed as
// they stand (a link is a link, an entry gone meanwhile is left out).

#include "platform/gate/confined_p.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {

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

} // namespace confined
} // namespace platform
