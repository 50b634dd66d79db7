// Held files, and the one place a descriptor's name is made.

#include "platform/gate/heldfile.h"

#include "platform/gate/confined_p.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

constexpr char kDescriptorFolder[] = "/proc/self/fd/";
constexpr std::size_t kDescriptorFolderSize = sizeof kDescriptorFolder - 1;

// Closes a descriptor, keeping errno: what is let go at the end of a
// failed call keeps its error. The one close of the program's own
// descriptors.
void closeKeepingErrno(int fd)
{
    if (fd < 0)
        return;
    const int error = errno;
    ::close(fd);
    errno = error;
}

} // namespace

bool descriptorPath(int fd, char *buffer, std::size_t size)
{
    // No allocation and no library state: a child between fork and exec
    // calls this.
    if (fd < 0)
        return false;
    char digits[12];
    std::size_t count = 0;
    for (int rest = fd; count == 0 || rest > 0; rest /= 10)
        digits[count++] = char('0' + rest % 10);
    if (kDescriptorFolderSize + count + 1 > size)
        return false;
    std::memcpy(buffer, kDescriptorFolder, kDescriptorFolderSize);
    std::size_t at = kDescriptorFolderSize;
    while (count > 0)
        buffer[at++] = digits[--count];
    buffer[at] = 0;
    return true;
}

QString descriptorPath(int fd)
{
    char name[sizeof kDescriptorFolder + 12];
    return descriptorPath(fd, name, sizeof name) ? QFile::decodeName(name) : QString();
}

bool isDescriptorPath(const char *name)
{
    return name && std::strncmp(name, kDescriptorFolder, kDescriptorFolderSize) == 0;
}

bool descriptorPathsWork()
{
    static const bool visible = ::access(kDescriptorFolder, X_OK) == 0;
    return visible;
}

HeldFile::HeldFile(int fd)
    : m_fd(fd)
{
}

HeldFile::~HeldFile()
{
    reset();
}

HeldFile::HeldFile(HeldFile &&other) noexcept
    : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

HeldFile &HeldFile::operator=(HeldFile &&other) noexcept
{
    if (this != &other) {
        reset(other.m_fd);
        other.m_fd = -1;
    }
    return *this;
}

QString HeldFile::path() const
{
    return descriptorPath(m_fd);
}

int HeldFile::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void HeldFile::reset(int fd)
{
    closeKeepingErrno(m_fd);
    m_fd = fd;
}

HeldFile duplicate(int fd)
{
    return HeldFile(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

int duplicateForStartedProgram(int fd)
{
    // Above the standard three, which the started program has its own
    // uses for.
    return ::fcntl(fd, F_DUPFD, 3);
}

bool setBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ((flags & O_NONBLOCK) == 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0);
}

bool sealContents(int fd)
{
    return ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
}

bool contentsSealed(int fd)
{
    constexpr int kSealed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    return seals >= 0 && (seals & kSealed) == kSealed;
}

bool openOnDescriptor(QFile &file, int fd, QIODevice::OpenMode mode)
{
    return file.open(fd, mode, QFileDevice::DontCloseHandle);
}

namespace {

// Whether fd is open on the file of st without close-on-exec.
bool inheritableOn(int fd, const struct stat &st)
{
    struct stat open {};
    const int flags = ::fcntl(fd, F_GETFD);
    return flags != -1 && (flags & FD_CLOEXEC) == 0 && ::fstat(fd, &open) == 0 && sameFile(open, st);
}

} // namespace

bool inheritableDescriptorsOn(const struct stat &st, std::vector<int> *found)
{
    found->clear();
    const HeldFile folder(::open(kDescriptorFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.isOpen() && list(folder.handle(), [&](const QByteArray &name, mode_t) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (number && fd != folder.handle() && inheritableOn(fd, st))
            found->push_back(fd);
        return true;
    });
}

void closeLostDescriptor(int fd, const struct stat &st)
{
    if (fd >= 0 && inheritableOn(fd, st))
        closeKeepingErrno(fd);
}

} // namespace confined
} // namespace platform
