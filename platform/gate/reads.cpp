// Looks and reads. The entry at a path is looked at as it stands (a link
// is the link); a file is read only when it is a plain file, opened without
// blocking, so that a fifo or a device never makes a read wait; a whole
// file is read only up to the bound its caller names, and one beyond it is
// refused unread. Outside the root a link at the last name is followed when
// a file is read, as the system reads a person's place.

#include "platform/gate/confined_p.h"
#include "platform/gate/heldfile.h"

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

HeldFile openEntry(int folder, const QByteArray &name, int flags, mode_t mode, bool follow)
{
    HeldFile file(::openat(folder, name.constData(), flags | (follow ? 0 : O_NOFOLLOW) | O_CLOEXEC | O_NONBLOCK, mode));
    if (!file.isOpen()) {
        // A link at the name: O_NOFOLLOW says ELOOP; O_DIRECTORY says
        // ENOTDIR for it.
        const int error = errno;
        struct stat st {};
        const bool link = error == ENOTDIR && ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(st.st_mode);
        errno = link ? ELOOP : error;
        return file;
    }
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return HeldFile();
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        file.close();
        errno = EINVAL;
        return file;
    }
    if (!(flags & O_NONBLOCK))
        setBlocking(file.handle());
    return file;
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
    const HeldFile file = openPlain(path);
    return file.isOpen() && ::fstat(file.handle(), st) == 0;
}

HeldFile open(const QString &path, int flags, mode_t mode)
{
    const bool reading = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) == 0;
    const bool follow = reading && followsLastLink(path);
    return atParent(path, [flags, mode, follow](int folder, const QByteArray &name) {
        return openEntry(folder, name, flags, mode, follow);
    });
}

HeldFile openPlain(const QString &path)
{
    HeldFile file = open(path, O_RDONLY);
    struct stat st {};
    if (file.isOpen() && ::fstat(file.handle(), &st) == 0 && S_ISDIR(st.st_mode)) {
        file.close();
        errno = EISDIR;
    }
    return file;
}

bool readFile(const QString &path, QByteArray *data, qint64 maxBytes)
{
    const HeldFile file = openPlain(path);
    if (!file.isOpen())
        return false;
    const int fd = file.handle();
    data->clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    if (st.st_size > maxBytes) {
        errno = EFBIG;
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (data->size() + n > maxBytes) {
            errno = EFBIG;
            return false;
        }
        data->append(buffer, n);
    }
    return true;
}

} // namespace confined
} // namespace platform
