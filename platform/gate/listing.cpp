// Folders as a whole: one opened for reading (to list or sync it), two
// told apart by what they are on disk, and the entries of one listed as
// they stand (a link is a link, an entry gone meanwhile is left out).

#include "platform/gate/confined_p.h"
#include "platform/gate/heldfile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {

HeldFile openFolder(const QString &path)
{
    Walk walk;
    QByteArrayList names;
    if (!walk.startTo(path, &names) || !walk.descend(names))
        return HeldFile();
    return HeldFile(::openat(walk.top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool sameFolder(const QString &a, const QString &b)
{
    const HeldFile first = openFolder(a);
    const HeldFile second = first.isOpen() ? openFolder(b) : HeldFile();
    if (!first.isOpen() || !second.isOpen())
        return QDir::cleanPath(a) == QDir::cleanPath(b);
    struct stat one {}, other {};
    return ::fstat(first.handle(), &one) == 0 && ::fstat(second.handle(), &other) == 0 && one.st_dev == other.st_dev
        && one.st_ino == other.st_ino;
}

bool list(const QString &path, QList<Entry> *entries)
{
    entries->clear();
    HeldFile folder = openFolder(path);
    if (!folder.isOpen())
        return false;
    DIR *dir = ::fdopendir(folder.handle());
    if (!dir)
        return false;
    folder.release(); // closed with dir from here on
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
