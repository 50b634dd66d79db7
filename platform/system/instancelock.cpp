#include "platform/system/instancelock.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/system/refusaltext.h"
#include "platform/system/system_linux.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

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
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    default:
        return ERROR_WRITE_FAULT;
    }
}

// Why the lock file at path could not be used: what stands in its place
// when that is not a file, and what to do; the root that holds it when
// this user may not make a file there (its rights, a read-only mount, a
// full disk); else the system's error for the action. The file holds
// nothing: a run makes it where nothing stands.
EntryCause describeFailure(const QString &path, EntryCause::Action action, int error)
{
    struct stat st {};
    const bool stands = confined::statEntry(path, &st);
    if (stands && !S_ISREG(st.st_mode))
        return notPlainFileCause(path, st.st_mode, EntryCause::NextRunMakesFile);
    if (stands && (error == EACCES || error == EPERM))
        return rightsCause(path, R_OK | W_OK);
    // The run reads, writes and searches the root.
    EntryCause cause = writeInCause(systemRoot(), error, R_OK | W_OK | X_OK);
    if (!cause.isNone())
        return cause;
    return failedCause(path, action, error);
}

// The code of a root that could not be made, for error: as a file that
// cannot be opened, but for a way that leads round in a loop (the path
// cannot be found) and a name too long (the path is no valid one).
long rootMakeError(int error)
{
    switch (error) {
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
        return ERROR_BAD_PATHNAME;
    default:
        return openError(error);
    }
}

} // namespace

InstanceLock::InstanceLock(const QString &fileName)
    : m_fileName(fileName)
{
}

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
    m_failure = EntryCause();
    if (m_file.isOpen())
        return ERROR_SUCCESS;
    // A root whose name is not text would be read as another folder's:
    // nothing under it is opened.
    const EntryCause named = rootNameCause();
    if (!named.isNone()) {
        m_failure = named;
        return ERROR_BAD_PATHNAME;
    }
    // A root that could not be made is named with what kept it from being
    // made, never by a file inside it.
    int makeError = 0;
    const EntryCause notMade = rootMakeCause(&makeError);
    if (!notMade.isNone()) {
        m_failure = notMade;
        return rootMakeError(makeError);
    }
    const QString lockFile = systemRootPath(m_fileName);
    // Through the gate, as every file of the root: opened relative to the
    // root, never through a symbolic link (which would have the lock, and
    // the file, made wherever it points), never waiting on a fifo.
    confined::HeldFile file = confined::open(lockFile, O_RDWR | O_CREAT, 0600);
    if (!file.isOpen()) {
        const int error = errno;
        m_failure = describeFailure(lockFile, EntryCause::Open, error);
        return openError(error);
    }
    int result = 0;
    do {
        result = ::flock(file.handle(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            return ERROR_INSTALL_ALREADY_RUNNING;
        m_failure = describeFailure(lockFile, EntryCause::Lock, error);
        return openError(error);
    }
    // A system.ini that cannot be read is never taken for the defaults:
    // the run that would read it does not start.
    const EntryCause ini = rootIniCause(QStringLiteral("system.ini"));
    if (!ini.isNone()) {
        m_failure = ini;
        return openError(ini.error);
    }
    m_file = std::move(file);
    return ERROR_SUCCESS;
}

QString InstanceLock::failureText() const
{
    return causeText(m_failure);
}

void InstanceLock::unlock()
{
    // Closing the only descriptor of the open file drops the lock.
    m_file.close();
}

} // namespace platform
