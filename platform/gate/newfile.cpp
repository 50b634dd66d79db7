// New files. A file is written anew: made without a name in its folder
// (or, where the file system has no such files, under a fresh hidden name
// there), held open from making to the end, and put in place by a rename
// over what stands at its name, so that a link there is replaced and never
// written through. Every byte is charged to the disk's write limit. A
// durable new file is synced before it takes its name, and its folder
// after.

#include "platform/gate/confined_p.h"
#include "platform/gate/heldfile.h"

#include <QRandomGenerator>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

std::atomic<WriteCharge> g_writeCharge{nullptr};

// Charges bytes about to be written (see setWriteCharge).
bool charge(qint64 bytes)
{
    const WriteCharge call = g_writeCharge.load();
    return !call || call(bytes);
}

// A hidden name beside name that no other writer picks.
QByteArray freshName(const QByteArray &name)
{
    return "." + name.left(64) + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
}

} // namespace

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 chunk = qMin<qint64>(size, qint64(1) << 30);
        if (!charge(chunk))
            return false;
        const ssize_t n = ::write(fd, data, std::size_t(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void setWriteCharge(WriteCharge call)
{
    g_writeCharge.store(call);
}

bool writeFile(const QString &path, const QByteArray &data, mode_t mode, Keep keep)
{
    NewFile file;
    return file.open(path, mode) && file.write(data) && file.commit(true, keep);
}

bool copyFile(const QString &source, const QString &target, int mode, bool replace, Keep keep)
{
    const HeldFile in = openPlain(source);
    return in.isOpen() && copyFile(in.handle(), target, mode, replace, keep);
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
                if (!charge(n)) {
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
    if (descriptorPathsWork()) {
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
        if (sync < 0 || !syncToDisk(m_fd)) {
            closeKeepingErrno(sync);
            return false;
        }
    }
    if (m_temporary.isEmpty()) {
        // Named first under a fresh name, then renamed over the target.
        char self[32];
        descriptorPath(m_fd, self, sizeof self);
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_temporary = freshName(m_name);
            if (::linkat(AT_FDCWD, self, m_folder, m_temporary.constData(), AT_SYMLINK_FOLLOW) == 0)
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

} // namespace confined
} // namespace platform
