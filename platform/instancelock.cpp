/*
 * Allows one installer at a time on the machine by holding an exclusive, non-blocking flock on
 * installer.lock under the system root. A non-negative m_fd means the lock is held. tryLock sets
 * m_fd; unlock and the destructor close it.
 */
#include "instancelock.h"

#include "errors.h"
#include "sysroot.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// Maps an errno value to a platform error code: permission and read-only errors mean access
// denied, missing paths mean path not found, and any other value is a write fault.
long openError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_WRITE_FAULT;
    }
}

} // namespace

InstanceLock::~InstanceLock()
{
    unlock();
}

QString InstanceLock::lockFilePath()
{
    return systemRootPath(QStringLiteral("installer.lock"));
}

long InstanceLock::tryLock()
{
    // A second tryLock while the lock is held succeeds without reopening the file.
    if (m_fd >= 0)
        return ERROR_SUCCESS;
    const QByteArray path = QFile::encodeName(lockFilePath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return openError(errno);
    int result = 0;
    // A flock interrupted by a signal is retried, so EINTR never reaches the caller.
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means another process holds the lock.
        return error == EWOULDBLOCK ? long(ERROR_INSTALL_ALREADY_RUNNING) : openError(error);
    }
    m_fd = fd;
    return ERROR_SUCCESS;
}

void InstanceLock::unlock()
{
    if (m_fd < 0)
        return;
    // Closing the only descriptor of the open file drops the lock.
    ::close(m_fd);
    m_fd = -1;
}

} // namespace platform
