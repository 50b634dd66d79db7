// Looks and reads. The entry at a path is looked at as it stands (a link
// is the link); a file is read only when it is a plain file, opened without
// blocking, so that a fifo or a device never makes a read wait; a whole
// file is read only up to the bound its caller names, and one beyond it is
// refused unread. Outside the root a link at the last name is followed when
// a file is read, as the system reads a person's place.

#include "platform/gate/confined_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

// A person's place is read as the system reads it: a link at its name is
// followed there.
bool followsLastLink(const QString &path)
{
    return placeOf(path) == Place::Outside;
}

} // namespace

int openEntry(int folder, const QByteArray &name, int flags, mode_t mode, bool follow)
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

} // namespace confined
} // namespace platform
