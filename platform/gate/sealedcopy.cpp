// Digests, comparisons and sealed copies of files held open.

#include "platform/gate/sealedcopy.h"

#include "platform/gate/confined_p.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

// Large enough that a file is read in few calls, small enough to stay in
// the processor's caches between the read and the digest.
constexpr std::size_t kChunk = 1 << 20;

// Reads up to size bytes at offset, going on after EINTR and short reads;
// the count read (less only at the end of the file), or -1 with errno.
ssize_t readAt(int fd, char *buffer, std::size_t size, off_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return ssize_t(done);
}

// Reads the file at fd from its first byte to its end, handing each part
// to take; false with errno when a read fails or take answers false, and
// with EFBIG for a file of more than limit bytes (one that says so is not
// read, and one that grows is read no further than limit and one byte).
template<typename Take>
bool readWhole(int fd, qint64 limit, Take take)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > limit) {
        errno = EFBIG;
        return false;
    }
    std::vector<char> buffer(kChunk);
    for (off_t offset = 0;;) {
        const std::size_t wanted = std::size_t(std::min<qint64>(qint64(buffer.size()), limit - offset + 1));
        const ssize_t n = readAt(fd, buffer.data(), wanted, offset);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (offset + n > limit) {
            errno = EFBIG;
            return false;
        }
        if (!take(buffer.data(), std::size_t(n)))
            return false;
        offset += n;
    }
}

} // namespace

struct ContentDigest::Private
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    bool started = false;

    ~Private() { EVP_MD_CTX_free(context); }
    void start()
    {
        if (!started)
            started = EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    }
};

ContentDigest::ContentDigest()
    : d(std::make_unique<Private>())
{
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::add(const char *data, qint64 size)
{
    d->start();
    if (size > 0)
        EVP_DigestUpdate(d->context, data, std::size_t(size));
}

QByteArray ContentDigest::result()
{
    d->start();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool done = EVP_DigestFinal_ex(d->context, digest, &size) == 1;
    d->started = false;
    return done ? QByteArray(reinterpret_cast<const char *>(digest), int(size)) : QByteArray();
}

QByteArray digestOf(int fd, qint64 limit)
{
    ContentDigest digest;
    const bool read = readWhole(fd, limit, [&digest](const char *data, std::size_t size) {
        digest.add(data, qint64(size));
        return true;
    });
    return read ? digest.result() : QByteArray();
}

HeldFile sealedCopy(int fd, QByteArray *digest, qint64 limit)
{
    HeldFile copy(::memfd_create("sealed-copy", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!copy.isOpen())
        return HeldFile();
    ContentDigest bytes;
    const bool copied = readWhole(fd, limit, [&](const char *data, std::size_t size) {
        if (digest)
            bytes.add(data, qint64(size));
        return writeUncharged(copy.handle(), data, qint64(size));
    });
    // Sealed for good: the seals themselves cannot be taken off.
    if (!copied || !sealContents(copy.handle()))
        return HeldFile();
    if (digest)
        *digest = bytes.result();
    return copy;
}

bool sameContent(int a, int b)
{
    struct stat first {}, second {};
    if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0)
        return false;
    if (first.st_size != second.st_size) {
        errno = 0;
        return false;
    }
    std::vector<char> other(kChunk);
    bool differ = false;
    off_t offset = 0;
    // The first is read no further than the size it had: one that grew
    // since holds other bytes.
    const bool read = readWhole(a, first.st_size, [&](const char *data, std::size_t size) {
        const ssize_t n = readAt(b, other.data(), size, offset);
        if (n < 0)
            return false;
        offset += n;
        differ = std::size_t(n) != size || std::memcmp(data, other.data(), size) != 0;
        return !differ;
    });
    if (!read && errno == EFBIG)
        differ = true;
    // The second may have grown since its size was looked at.
    if (read && !differ) {
        char more = 0;
        const ssize_t n = readAt(b, &more, 1, offset);
        if (n < 0)
            return false;
        differ = n != 0;
    }
    if (differ) {
        errno = 0;
        return false;
    }
    return read;
}

} // namespace confined
} // namespace platform
