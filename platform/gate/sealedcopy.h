#pragma once

#include "platform/gate/heldfile.h"

#include <QByteArray>

#include <memory>

// What a file held open holds, told by its bytes rather than by its name
// or identity: a digest of them, a comparison of two files, and a copy that
// nothing can change. A file that another program may write to in place
// (one in the unpack cache, say) is checked through such a copy, and used
// through it: what was checked is what is used, whatever is written to the
// file meanwhile.
namespace platform {
namespace confined {

// A SHA-256 digest, fed with bytes as they pass (while a file is written,
// say).
class ContentDigest
{
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest &) = delete;
    ContentDigest &operator=(const ContentDigest &) = delete;

    void add(const char *data, qint64 size);
    // The digest of everything added since the start (32 bytes); the next
    // add() starts a new one.
    QByteArray result();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The most bytes a digest or a sealed copy reads of a file unless its
// caller states another bound: as many as a download may bring (4 GiB).
constexpr qint64 kLargestReadWhole = qint64(4) * 1024 * 1024 * 1024;

// The digest of the bytes of the file held open at fd, from its first byte
// (its offset does not move); empty, with errno, when it cannot be read
// whole. A file of more than limit bytes is not read (EFBIG).
QByteArray digestOf(int fd, qint64 limit = kLargestReadWhole);

// A copy in memory of the bytes of the file held open at fd, from its first
// byte (its offset does not move), sealed once it is whole: nothing, in
// this process or another, can write to it, grow or shrink it any more,
// however it opens it (by the copy's own name, path(), too). With digest,
// the digest of the bytes copied. Nothing held, with errno, when the file
// cannot be read whole, holds more than limit bytes (EFBIG: looked at
// before it is read, and counted as it is) or there is no memory for the
// copy.
HeldFile sealedCopy(int fd, QByteArray *digest = nullptr, qint64 limit = kLargestReadWhole);

// Whether the files held open at a and b hold the same bytes (each from its
// first byte; neither offset moves). False with errno 0 when they differ,
// with errno when one of them cannot be read.
bool sameContent(int a, int b);

} // namespace confined
} // namespace platform
