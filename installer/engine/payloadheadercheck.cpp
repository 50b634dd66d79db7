/*
 * Validates a 7z archive's header before any decoder sees it, by parsing the header only far
 * enough to bound every count, size and offset it declares. CheckPayloadHeader checks the fixed
 * start header and both checksums, then hands the header bytes to CheckHeader. CheckHeader walks
 * the property ids in their fixed order: ReadStreamsInfo runs pack info, unpack info and
 * sub-stream info, then CheckStreams, and ReadFilesInfo matches entries to the resulting
 * sub-stream sizes. A compressed header is decoded with liblzma and fed back to CheckHeader one
 * nesting level deeper. Every read goes through HeaderReader, and any problem is thrown as a
 * Failure that only CheckPayloadHeader catches and turns into the reason text.
 */
#include "payloadheadercheck.h"

#include <QByteArray>

#include <lzma.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr unsigned char kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
// Bytes 8 to 11 hold the checksum of bytes 12 to 31, which in turn hold the header's offset, size
// and checksum, as CheckPayloadHeader reads them.
constexpr std::size_t kStartHeaderSize = 32;

// Property ids of the header.
enum : quint64 {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnpackSize = 0x0C,
    kNumUnpackStream = 0x0D,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kName = 0x11,
    kWinAttributes = 0x15,
    kEncodedHeader = 0x17,
    kDummy = 0x19,
};

// Limits of the format: coders per folder and streams per coder.
constexpr quint64 kMaxCoders = 64;
constexpr quint64 kMaxCoderStreams = 64;
// Longest target a symbolic link entry may hold.
constexpr quint64 kMaxLinkTarget = 4096;
// A dictionary may always be this large, whatever the data's size.
constexpr quint64 kDictionaryAllowance = quint64(64) << 20;
// Nested compressed headers the check follows.
constexpr int kMaxHeaderNesting = 4;

// The Unix mode in the high half of a file attribute, when flagged.
constexpr quint32 kUnixExtension = 0x8000;
// The POSIX file-type bits of a mode and the three types an entry may have.
constexpr quint32 kModeTypeMask = 0170000;
constexpr quint32 kModeRegular = 0100000;
constexpr quint32 kModeDirectory = 0040000;
constexpr quint32 kModeLink = 0120000;

// Compared byte for byte with Coder::id; the explicit length keeps the zero byte as part of the
// id.
const QByteArray kCopyId("\x00", 1);
const QByteArray kLzmaId("\x03\x01\x01", 3);
const QByteArray kLzma2Id("\x21", 1);

// CRC-32 as the format stores it (the polynomial of zip and PNG).
quint32 Crc32(const uchar *data, std::size_t size)
{
    // Starting from 0 gives the checksum of this buffer alone.
    return lzma_crc32(data, size, 0);
}

// A step of a folder, with its id and properties copied out of the header. The stream counts stay
// 1 unless flag 0x10 gives them.
struct Coder
{
    QByteArray id;
    QByteArray properties;
    quint64 inStreams = 1;
    quint64 outStreams = 1;
};

struct Folder
{
    std::vector<Coder> coders;
    std::vector<quint64> unpackSizes; // one per out stream of all coders
    std::vector<bool> outBound;       // out streams that feed another coder
    // Inputs that no bind pair feeds, so they read packed data.
    quint64 packedStreams = 0;
    // Set by CheckStreams: folders take packed streams one after another in header order.
    quint64 firstPackStream = 0;
    // Filled from the kCrc property of the unpack info.
    bool hasCrc = false;
    quint32 crc = 0;

    // The folder's result: the one out stream no coder reads.
    quint64 UnpackSize() const
    {
        // ReadFolder binds exactly outStreams - 1 distinct outputs, so exactly one entry stays
        // unbound and is returned.
        for (std::size_t i = 0; i < unpackSizes.size(); ++i) {
            if (!outBound[i])
                return unpackSizes[i];
        }
        // Only reached when unpackSizes is empty.
        return 0;
    }
};

// Filled section by section by ReadStreamsInfo and completed by CheckStreams.
struct StreamsInfo
{
    quint64 packPos = 0;
    std::vector<quint64> packSizes;
    std::vector<Folder> folders;
    // Left empty without sub-stream info; CheckStreams then sets 1 per folder.
    std::vector<quint64> subStreamCounts; // per folder
    // Consumed in this order by ReadFilesInfo, one per entry that has data.
    std::vector<quint64> subStreamSizes;  // all folders in order
};

// Every thrower passes a string literal, so the stored pointer stays valid up to the catch in
// CheckPayloadHeader.
class Failure
{
public:
    explicit Failure(const char *what)
        : m_what(what)
    {
    }
    const char *what() const { return m_what; }

private:
    const char *m_what;
};

// Reads the header's bytes; every read is checked against the end.
class HeaderReader
{
public:
    // The reader does not own data; the buffer must outlive it.
    HeaderReader(const uchar *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    // m_pos never passes m_size, so this cannot wrap.
    std::size_t Remaining() const { return m_size - m_pos; }

    uchar Byte()
    {
        if (m_pos >= m_size)
            throw Failure("header ends early");
        return m_data[m_pos++];
    }

    // The 64-bit count is compared before the cast to size_t, so a huge count fails here rather
    // than being truncated.
    const uchar *Bytes(quint64 count)
    {
        if (count > Remaining())
            throw Failure("header ends early");
        const uchar *p = m_data + m_pos;
        m_pos += std::size_t(count);
        return p;
    }

    quint32 Uint32()
    {
        const uchar *p = Bytes(4);
        // Little-endian, as the format stores it.
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }

    // The format's variable-length number: the leading one bits of the
    // first byte count the bytes that follow.
    quint64 Number()
    {
        // Example: first 0x85 with next byte 0x10. Bit 0x80 is set, so 0x10 becomes the low byte.
        // Bit 0x40 is clear, so the remaining low bits 0x05 become the next byte, giving 0x510 =
        // 1296. A first byte below 0x80 is the value itself.
        const uchar first = Byte();
        uchar mask = 0x80;
        quint64 value = 0;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0) {
                const quint64 high = first & (mask - 1);
                value |= high << (8 * i);
                return value;
            }
            value |= quint64(Byte()) << (8 * i);
            mask >>= 1;
        }
        // First byte 0xFF: all eight following bytes form the value and the first byte adds
        // nothing.
        return value;
    }

    // A count of items that each take at least one byte of what remains.
    quint64 Count(const char *what)
    {
        // A count of a million entries in a 300-byte header fails here, before any vector is sized
        // from it.
        const quint64 count = Number();
        if (count > Remaining())
            throw Failure(what);
        return count;
    }

    // Used where the format requires one property id and nothing else.
    void Expect(quint64 id)
    {
        if (Number() != id)
            throw Failure("unexpected property in the header");
    }

private:
    const uchar *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

quint64 CheckedAdd(quint64 a, quint64 b)
{
    // Checks before adding, so the sum never wraps.
    if (b > std::numeric_limits<quint64>::max() - a)
        throw Failure("sizes overflow");
    return a + b;
}

std::vector<bool> ReadBits(HeaderReader &in, quint64 count)
{
    // Checked before allocating, so the vector never needs more than eight bits per remaining
    // byte.
    if ((count + 7) / 8 > in.Remaining())
        throw Failure("bit field larger than the header");
    std::vector<bool> bits(static_cast<std::size_t>(count));
    uchar byte = 0;
    for (quint64 i = 0; i < count; ++i) {
        if (i % 8 == 0)
            byte = in.Byte();
        // Most significant bit first: with count 10, bit 0 is 0x80 of the first byte and bit 8 is
        // 0x80 of the second.
        bits[std::size_t(i)] = (byte & (0x80 >> (i % 8))) != 0;
    }
    return bits;
}

// All-defined byte, optional bit field, then the defined values.
std::vector<bool> ReadDefined(HeaderReader &in, quint64 count)
{
    // A nonzero byte means all items are defined and no bit field follows.
    if (in.Byte() != 0)
        return std::vector<bool>(std::size_t(count), true);
    return ReadBits(in, count);
}

// Items that are not defined stay {false, 0}; each defined item takes four bytes.
std::vector<std::pair<bool, quint32>> ReadDigests(HeaderReader &in, quint64 count)
{
    const std::vector<bool> defined = ReadDefined(in, count);
    std::vector<std::pair<bool, quint32>> digests(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < digests.size(); ++i) {
        if (defined[i])
            digests[i] = {true, in.Uint32()};
    }
    return digests;
}

void ReadPackInfo(HeaderReader &in, StreamsInfo &info)
{
    // Offset of the first packed stream after the start header; CheckEncodedHeader adds
    // kStartHeaderSize to it.
    info.packPos = in.Number();
    const quint64 count = in.Count("more packed streams than the header holds");
    for (;;) {
        const quint64 id = in.Number();
        if (id == kEnd)
            break;
        if (id == kSize) {
            info.packSizes.resize(std::size_t(count));
            for (quint64 &size : info.packSizes)
                size = in.Number();
        } else if (id == kCrc) {
            // The digests are read only to move past them.
            ReadDigests(in, count);
        } else {
            // An unknown property is skipped whole by its declared size.
            in.Bytes(in.Count("property larger than the header"));
        }
    }
    // With count 0 and no kSize property, the sizes stay empty and this passes.
    if (info.packSizes.size() != count)
        throw Failure("packed streams without sizes");
}

Folder ReadFolder(HeaderReader &in)
{
    Folder folder;
    const quint64 coders = in.Number();
    // Each coder takes at least its flags byte, so more coders than remaining bytes cannot be
    // real.
    if (coders == 0 || coders > kMaxCoders || coders > in.Remaining())
        throw Failure("bad number of coders");
    quint64 inStreams = 0;
    quint64 outStreams = 0;
    for (quint64 i = 0; i < coders; ++i) {
        const uchar flags = in.Byte();
        // Bits 0x0F give the id's length, 0x10 explicit stream counts and 0x20 properties; 0xC0 is
        // refused.
        if (flags & 0xC0)
            throw Failure("alternative coder methods");
        Coder coder;
        const uchar idSize = flags & 0x0F;
        coder.id = QByteArray(reinterpret_cast<const char *>(in.Bytes(idSize)), idSize);
        if (flags & 0x10) {
            coder.inStreams = in.Number();
            coder.outStreams = in.Number();
            if (coder.inStreams == 0 || coder.inStreams > kMaxCoderStreams || coder.outStreams == 0
                || coder.outStreams > kMaxCoderStreams)
                throw Failure("bad number of coder streams");
        }
        if (flags & 0x20) {
            const quint64 size = in.Count("coder properties larger than the header");
            coder.properties = QByteArray(reinterpret_cast<const char *>(in.Bytes(size)), qsizetype(size));
        }
        // At most 64 coders of at most 64 streams each, so these sums cannot overflow before the
        // check below.
        inStreams += coder.inStreams;
        outStreams += coder.outStreams;
        folder.coders.push_back(std::move(coder));
    }
    if (inStreams > kMaxCoderStreams || outStreams > kMaxCoderStreams)
        throw Failure("too many coder streams");
    folder.outBound.assign(std::size_t(outStreams), false);
    std::vector<bool> inBound(std::size_t(inStreams), false);
    // outStreams is at least 1, since every coder has at least one output. Example: two chained
    // coders with one input and one output each give one bind pair and leave one packed input.
    const quint64 bindPairs = outStreams - 1;
    for (quint64 i = 0; i < bindPairs; ++i) {
        const quint64 inIndex = in.Number();
        const quint64 outIndex = in.Number();
        if (inIndex >= inStreams || outIndex >= outStreams || inBound[std::size_t(inIndex)]
            || folder.outBound[std::size_t(outIndex)])
            throw Failure("bad bind pair");
        inBound[std::size_t(inIndex)] = true;
        folder.outBound[std::size_t(outIndex)] = true;
    }
    // Keeps the subtraction below from wrapping.
    if (inStreams < bindPairs)
        throw Failure("bad bind pairs");
    folder.packedStreams = inStreams - bindPairs;
    if (folder.packedStreams == 0)
        throw Failure("folder without packed stream");
    // A single packed stream's index is implied. With more than one, each listed index is only
    // checked to be a real input that no bind pair feeds.
    if (folder.packedStreams > 1) {
        for (quint64 i = 0; i < folder.packedStreams; ++i) {
            const quint64 index = in.Number();
            if (index >= inStreams || inBound[std::size_t(index)])
                throw Failure("bad packed stream index");
        }
    }
    return folder;
}

void ReadUnpackInfo(HeaderReader &in, StreamsInfo &info)
{
    in.Expect(kFolder);
    const quint64 count = in.Count("more folders than the header holds");
    // A nonzero byte would put the folder descriptions elsewhere in the archive; only inline
    // folders are accepted.
    if (in.Byte() != 0)
        throw Failure("folders kept outside the header");
    // count is bounded by Count, so the reservation is bounded by the header's size.
    info.folders.reserve(std::size_t(count));
    for (quint64 i = 0; i < count; ++i)
        info.folders.push_back(ReadFolder(in));
    in.Expect(kCodersUnpackSize);
    for (Folder &folder : info.folders) {
        // One size per output of every coder, in the order of the outputs.
        folder.unpackSizes.resize(folder.outBound.size());
        for (quint64 &size : folder.unpackSizes)
            size = in.Number();
    }
    for (;;) {
        const quint64 id = in.Number();
        if (id == kEnd)
            break;
        if (id == kCrc) {
            // One digest per folder, so digests and folders index alike.
            const auto digests = ReadDigests(in, count);
            for (std::size_t i = 0; i < digests.size(); ++i) {
                info.folders[i].hasCrc = digests[i].first;
                info.folders[i].crc = digests[i].second;
            }
        } else {
            in.Bytes(in.Count("property larger than the header"));
        }
    }
}

void ReadSubStreamsInfo(HeaderReader &in, StreamsInfo &info)
{
    // Without kNumUnpackStream, each folder holds exactly one sub-stream.
    info.subStreamCounts.assign(info.folders.size(), 1);
    quint64 id = in.Number();
    if (id == kNumUnpackStream) {
        quint64 total = 0;
        for (quint64 &count : info.subStreamCounts) {
            count = in.Number();
            total = CheckedAdd(total, count);
            // Every sub-stream is an entry of its own, and each entry
            // takes bytes of the header (its name at least).
            if (total > in.Remaining() + info.folders.size())
                throw Failure("more sub-streams than the header holds");
        }
        id = in.Number();
    }
    std::vector<quint64> sizes;
    for (std::size_t f = 0; f < info.folders.size(); ++f) {
        const quint64 count = info.subStreamCounts[f];
        // A folder with no sub-streams adds no size.
        if (count == 0)
            continue;
        const quint64 folderSize = info.folders[f].UnpackSize();
        quint64 sum = 0;
        if (id == kSize) {
            // Only count - 1 sizes are stored. Example: folder size 100 with sizes 30 and 50 gives
            // a last size of 20, while 70 and 50 sum to 120 and fail below.
            for (quint64 i = 1; i < count; ++i) {
                const quint64 size = in.Number();
                sum = CheckedAdd(sum, size);
                sizes.push_back(size);
            }
        } else if (count > 1) {
            throw Failure("sub-streams without sizes");
        }
        // The last sub-stream takes what the others leave; a sub-stream
        // that would run past the folder's end is damage.
        if (sum > folderSize)
            throw Failure("sub-streams run past their folder");
        sizes.push_back(folderSize - sum);
    }
    // kSize is consumed only after all its sizes are read.
    if (id == kSize)
        id = in.Number();
    for (;;) {
        if (id == kEnd)
            break;
        if (id == kCrc) {
            // A folder holding one sub-stream is already covered by the folder's own checksum.
            // Example: counts {1 with checksum, 3} need 3 digests.
            quint64 unknown = 0;
            for (std::size_t f = 0; f < info.folders.size(); ++f) {
                const quint64 count = info.subStreamCounts[f];
                if (!(count == 1 && info.folders[f].hasCrc))
                    unknown += count;
            }
            ReadDigests(in, unknown);
        } else {
            in.Bytes(in.Count("property larger than the header"));
        }
        id = in.Number();
    }
    // Stored only after the trailing properties have all been read.
    info.subStreamSizes = std::move(sizes);
}

// The largest dictionary an LZMA or LZMA2 coder asks for; 0 for others.
quint64 DictionarySize(const Coder &coder)
{
    if (coder.id == kLzmaId) {
        if (coder.properties.size() < 5)
            throw Failure("LZMA properties too short");
        const auto *p = reinterpret_cast<const uchar *>(coder.properties.constData());
        // LZMA properties: the dictionary sits in bytes 1 to 4, little-endian.
        return quint64(p[1]) | quint64(p[2]) << 8 | quint64(p[3]) << 16 | quint64(p[4]) << 24;
    }
    if (coder.id == kLzma2Id) {
        if (coder.properties.size() < 1)
            throw Failure("LZMA2 properties missing");
        const uchar bits = uchar(coder.properties.at(0));
        if (bits > 40)
            throw Failure("bad LZMA2 dictionary");
        if (bits == 40)
            return 0xFFFFFFFFu;
        // Example: bits 0 gives 2 << 11 = 4096, bits 1 gives 3 << 11 = 6144, and bits 18 gives 2
        // << 20 = 2097152.
        return quint64(2 | (bits & 1)) << (bits / 2 + 11);
    }
    return 0;
}

// Checks the streams against each other and against the bytes between the
// start header and the header (dataSize).
void CheckStreams(StreamsInfo &info, quint64 dataSize)
{
    // Packed streams lie back to back from packPos. Example: packPos 0, sizes 100 and 200,
    // dataSize 250 gives an end of 300, which fails.
    quint64 end = info.packPos;
    if (end > dataSize)
        throw Failure("packed streams start outside the archive");
    for (const quint64 size : info.packSizes) {
        end = CheckedAdd(end, size);
        if (end > dataSize)
            throw Failure("packed streams reach past the archive");
    }
    quint64 nextPackStream = 0;
    for (Folder &folder : info.folders) {
        // Folders take packed streams in order, so the running total must stay within packSizes.
        folder.firstPackStream = nextPackStream;
        nextPackStream = CheckedAdd(nextPackStream, folder.packedStreams);
        if (nextPackStream > info.packSizes.size())
            throw Failure("folders use more packed streams than there are");
        const quint64 unpackSize = folder.UnpackSize();
        // A folder that only copies must unpack to exactly the size of its one packed stream.
        if (folder.coders.size() == 1 && folder.coders[0].id == kCopyId
            && unpackSize != info.packSizes[std::size_t(folder.firstPackStream)])
            throw Failure("a copied folder's size differs from its packed size");
        for (const Coder &coder : folder.coders) {
            const quint64 dictionary = DictionarySize(coder);
            // Refused only when both checks hold. A 128 MiB dictionary for 1 MiB of data fails,
            // while a 32 MiB dictionary for 1 KiB passes under the allowance.
            if (dictionary > unpackSize && dictionary > kDictionaryAllowance)
                throw Failure("dictionary larger than the data needs");
        }
    }
    // Without sub-stream info, each folder holds one sub-stream the size of the folder.
    if (info.subStreamCounts.empty())
        info.subStreamCounts.assign(info.folders.size(), 1);
    if (info.subStreamSizes.empty()) {
        for (const Folder &folder : info.folders)
            info.subStreamSizes.push_back(folder.UnpackSize());
    }
}

// Each section is optional, but they must come in this order and end with kEnd.
StreamsInfo ReadStreamsInfo(HeaderReader &in, quint64 dataSize)
{
    StreamsInfo info;
    quint64 id = in.Number();
    if (id == kPackInfo) {
        ReadPackInfo(in, info);
        id = in.Number();
    }
    if (id == kUnpackInfo) {
        ReadUnpackInfo(in, info);
        id = in.Number();
    }
    if (id == kSubStreamsInfo) {
        if (info.folders.empty())
            throw Failure("sub-streams without folders");
        ReadSubStreamsInfo(in, info);
        id = in.Number();
    }
    if (id != kEnd)
        throw Failure("unexpected property in the streams");
    CheckStreams(info, dataSize);
    return info;
}

void ReadFilesInfo(HeaderReader &in, const StreamsInfo &streams)
{
    // Bounded by the remaining bytes before the per-entry vectors are sized from it.
    const quint64 files = in.Count("more entries than the header holds");
    std::vector<bool> emptyStream(std::size_t(files), false);
    std::vector<quint32> attributes(std::size_t(files), 0);
    bool namesSeen = false;
    for (;;) {
        const quint64 id = in.Number();
        if (id == kEnd)
            break;
        const quint64 size = in.Count("property larger than the header");
        // Each property gets its own reader bounded to its size, and the outer reader has already
        // skipped past it whatever the property's reader consumes.
        HeaderReader property(in.Bytes(size), std::size_t(size));
        switch (id) {
        // With this property absent, every entry has data.
        case kEmptyStream:
            emptyStream = ReadBits(property, files);
            break;
        case kName: {
            if (property.Byte() != 0)
                throw Failure("names kept outside the header");
            // Each name ends with a 16-bit zero.
            if (files > property.Remaining() / 2)
                throw Failure("more names than the header holds");
            namesSeen = true;
            break;
        }
        case kWinAttributes: {
            // Entries without a defined attribute keep 0 and are not type-checked below.
            const std::vector<bool> defined = ReadDefined(property, files);
            if (property.Byte() != 0)
                throw Failure("attributes kept outside the header");
            for (std::size_t i = 0; i < attributes.size(); ++i) {
                if (defined[i])
                    attributes[i] = property.Uint32();
            }
            break;
        }
        default:
            // Times, empty-file and anti flags, padding: bounded by size.
            break;
        }
    }
    if (files > 0 && !namesSeen)
        throw Failure("entries without names");

    std::size_t stream = 0;
    // Entries with data take sub-stream sizes in order, while empty-stream entries take none.
    for (std::size_t i = 0; i < std::size_t(files); ++i) {
        quint64 size = 0;
        if (!emptyStream[i]) {
            if (stream >= streams.subStreamSizes.size())
                throw Failure("more entries with data than sub-streams");
            size = streams.subStreamSizes[stream++];
        }
        if (attributes[i] & kUnixExtension) {
            // The high half holds a Unix mode. Example: attribute 0xA1FF8020 has the flag set, and
            // 0xA1FF masked with kModeTypeMask gives 0xA000, which equals kModeLink.
            const quint32 type = (attributes[i] >> 16) & kModeTypeMask;
            if (type == kModeLink && size > kMaxLinkTarget)
                throw Failure("link entry larger than a link target");
            if (type != 0 && type != kModeRegular && type != kModeDirectory && type != kModeLink)
                throw Failure("entry of a special file type");
        }
    }
    // Every sub-stream must belong to an entry; the loop above already ensured the reverse.
    if (stream != streams.subStreamSizes.size())
        throw Failure("sub-streams without entries");
}

// Declared ahead so that CheckHeader and CheckEncodedHeader can call each other.
void CheckHeader(const uchar *data, std::size_t size, quint64 dataSize, const uchar *archive, int nesting);

// Decodes the compressed header that the streams describe and checks it.
void CheckEncodedHeader(HeaderReader &in, quint64 dataSize, const uchar *archive, int nesting)
{
    // Each decoded header may itself be compressed; the depth is bounded here.
    if (nesting >= kMaxHeaderNesting)
        throw Failure("compressed headers nested too deep");
    const StreamsInfo info = ReadStreamsInfo(in, dataSize);
    // Only one folder with a single coder reading a single packed stream is accepted.
    if (info.folders.size() != 1 || info.packSizes.empty())
        throw Failure("compressed header without its folder");
    const Folder &folder = info.folders[0];
    if (folder.coders.size() != 1 || folder.packedStreams != 1)
        throw Failure("compressed header with more than one coder");
    const Coder &coder = folder.coders[0];
    const quint64 packSize = info.packSizes[0];
    const quint64 unpackSize = folder.UnpackSize();
    // CheckStreams has already placed packPos plus packSize within dataSize, that is, between the
    // start header and the header.
    const uchar *packed = archive + kStartHeaderSize + info.packPos;

    QByteArray header;
    if (coder.id == kCopyId) {
        header = QByteArray(reinterpret_cast<const char *>(packed), qsizetype(packSize));
    } else if (coder.id == kLzmaId || coder.id == kLzma2Id) {
        // The filter chain ends with the LZMA_VLI_UNKNOWN entry.
        lzma_filter filters[2] = {};
        filters[0].id = coder.id == kLzmaId ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2;
        filters[1].id = LZMA_VLI_UNKNOWN;
        if (lzma_properties_decode(&filters[0], nullptr,
                                   reinterpret_cast<const uint8_t *>(coder.properties.constData()),
                                   std::size_t(coder.properties.size()))
            != LZMA_OK)
            throw Failure("bad properties of the compressed header");
        lzma_stream stream = LZMA_STREAM_INIT;
        const lzma_ret started = lzma_raw_decoder(&stream, filters);
        free(filters[0].options);
        if (started != LZMA_OK)
            throw Failure("cannot decode the compressed header");
        stream.next_in = packed;
        stream.avail_in = std::size_t(packSize);
        // The output grows with what really comes out, never ahead of it
        // to the declared size.
        constexpr std::size_t kChunk = 64 * 1024;
        lzma_ret r = LZMA_OK;
        // Example: a declared 150 KiB header is decoded in steps of 64, 64 and 22 KiB at most, and
        // each step is trimmed back to what actually came out.
        while (quint64(header.size()) < unpackSize) {
            const std::size_t room = std::size_t(std::min<quint64>(kChunk, unpackSize - quint64(header.size())));
            const qsizetype before = header.size();
            header.resize(before + qsizetype(room));
            stream.next_out = reinterpret_cast<uint8_t *>(header.data()) + before;
            stream.avail_out = room;
            r = lzma_code(&stream, LZMA_RUN);
            header.resize(before + qsizetype(room - stream.avail_out));
            // Stops at the stream's end, on an error, or when a step produces nothing, such as
            // when the input runs out.
            if (r != LZMA_OK || header.size() == before)
                break;
        }
        lzma_end(&stream);
        if (r != LZMA_OK && r != LZMA_STREAM_END)
            throw Failure("damaged compressed header");
    } else {
        throw Failure("compressed header with an unsupported coder");
    }
    // Also catches a packed stream that ends before the declared size is reached.
    if (quint64(header.size()) != unpackSize)
        throw Failure("compressed header shorter than declared");
    if (folder.hasCrc
        && Crc32(reinterpret_cast<const uchar *>(header.constData()), std::size_t(header.size())) != folder.crc)
        throw Failure("checksum of the compressed header");
    // header stays alive until the nested check returns.
    CheckHeader(reinterpret_cast<const uchar *>(header.constData()), std::size_t(header.size()), dataSize, archive,
                nesting + 1);
}

void CheckHeader(const uchar *data, std::size_t size, quint64 dataSize, const uchar *archive, int nesting)
{
    HeaderReader in(data, size);
    const quint64 id = in.Number();
    // The compressed form replaces the whole header, so nothing follows it here.
    if (id == kEncodedHeader) {
        CheckEncodedHeader(in, dataSize, archive, nesting);
        return;
    }
    if (id != kHeader)
        throw Failure("no header");
    quint64 next = in.Number();
    // Archive properties are skipped one by one up to their kEnd.
    if (next == kArchiveProperties) {
        for (;;) {
            if (in.Number() == kEnd)
                break;
            in.Bytes(in.Count("property larger than the header"));
        }
        next = in.Number();
    }
    if (next == kAdditionalStreamsInfo) {
        // Additional streams are checked and then discarded.
        ReadStreamsInfo(in, dataSize);
        next = in.Number();
    }
    // Stays empty without main streams; ReadFilesInfo then accepts only entries without data.
    StreamsInfo streams;
    if (next == kMainStreamsInfo) {
        streams = ReadStreamsInfo(in, dataSize);
        next = in.Number();
    }
    if (next == kFilesInfo) {
        ReadFilesInfo(in, streams);
        next = in.Number();
    } else if (!streams.subStreamSizes.empty()) {
        throw Failure("streams without entries");
    }
    if (next != kEnd)
        throw Failure("unexpected property in the header");
}

quint64 ReadLe64(const uchar *p)
{
    quint64 value = 0;
    // Built from the highest byte down. Example: bytes 10 00 00 00 00 00 00 00 give 16.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

quint32 ReadLe32(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

bool CheckPayloadHeader(const uchar *data, std::size_t available, QString *reason)
{
    try {
        // The short-input test comes first, so the memcmp and the fixed offsets below always read
        // within the first 32 bytes.
        if (available < kStartHeaderSize || std::memcmp(data, kSignature, sizeof(kSignature)) != 0)
            throw Failure("no 7z signature");
        if (Crc32(data + 12, 20) != ReadLe32(data + 8))
            throw Failure("checksum of the start header");
        const quint64 nextHeaderOffset = ReadLe64(data + 12);
        const quint64 nextHeaderSize = ReadLe64(data + 20);
        const quint64 room = available - kStartHeaderSize;
        // The offset is compared first, so room - nextHeaderOffset cannot wrap. Example: available
        // 1000 leaves room 968, and offset 900 with size 100 fails because 100 > 68.
        if (nextHeaderOffset > room || nextHeaderSize > room - nextHeaderOffset)
            throw Failure("header outside the archive");
        if (nextHeaderSize == 0)
            return true; // an empty archive
        const uchar *header = data + kStartHeaderSize + nextHeaderOffset;
        if (Crc32(header, std::size_t(nextHeaderSize)) != ReadLe32(data + 28))
            throw Failure("checksum of the header");
        // The header's offset is also the number of bytes that packed streams may occupy.
        CheckHeader(header, std::size_t(nextHeaderSize), nextHeaderOffset, data, 0);
        return true;
    } catch (const Failure &failure) {
        if (reason)
            *reason = QString::fromLatin1(failure.what());
        return false;
    }
}
