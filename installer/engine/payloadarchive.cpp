#include "payloadarchive.h"

#include "payloadheadercheck.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// The marker XOR-ed with a mask that is read through a volatile variable:
// the compiler cannot fold the two back together, so the plain marker bytes
// never stand in a program image that links this module.
constexpr unsigned char kMarkerMask = 0xA5;
constexpr unsigned char masked(unsigned char c)
{
    return static_cast<unsigned char>(c ^ kMarkerMask);
}
constexpr unsigned char kMaskedMarker[16] = {
    masked('T'), masked('o'), masked('v'), masked('r'), masked('a'), masked('s'),
    masked('k'), masked(0xB6), masked(0x7C), masked(0x9E), masked(0xB0), masked(0x15),
    masked(0x3A), masked(0xC9), masked(0x21), masked(0x41),
};
volatile unsigned char g_markerMask = kMarkerMask;

// The fixed start of every 7z archive, and the size of its start header.
constexpr unsigned char k7zSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr std::size_t k7zStartHeaderSize = 32;

struct PackerEntry
{
    QByteArray name;    // as stored (UTF-8), folders without a trailing separator
    QString lookupName; // '\' separators, for tail matching
    quint32 size = 0;
    quint32 mode = 0; // file type and permission bits
    bool isDirectory = false;

    // Plain files and folders have data the module hands out; links and
    // other special entries do not.
    bool IsExtractable() const { return isDirectory || PackerIsPlainFile(mode); }
};

quint64 readLe64(const uchar *p)
{
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// The length of the 7z archive at data, from its start header; 0 when the
// bytes are no 7z archive or the archive would reach past the available
// bytes (a truncated payload).
std::size_t archiveLength(const uchar *data, std::size_t available)
{
    if (available < k7zStartHeaderSize
        || std::memcmp(data, k7zSignature, sizeof(k7zSignature)) != 0)
        return 0;
    const quint64 nextHeaderOffset = readLe64(data + 12);
    const quint64 nextHeaderSize = readLe64(data + 20);
    const quint64 room = available - k7zStartHeaderSize;
    if (nextHeaderOffset > room || nextHeaderSize > room - nextHeaderOffset)
        return 0;
    return std::size_t(k7zStartHeaderSize + nextHeaderOffset + nextHeaderSize);
}

// A libarchive reader over the archive in memory; every read is bounded by
// the archive's span inside the mapped file.
class Reader
{
public:
    Reader(const uchar *data, std::size_t size)
        : m_archive(archive_read_new())
    {
        if (!m_archive)
            return;
        if (archive_read_support_format_7zip(m_archive) != ARCHIVE_OK
            || archive_read_open_memory(m_archive, data, size) != ARCHIVE_OK) {
            archive_read_free(m_archive);
            m_archive = nullptr;
        }
    }
    ~Reader()
    {
        if (m_archive)
            archive_read_free(m_archive);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    bool isOpen() const { return m_archive != nullptr; }
    // A read failed (a damaged entry, a decoder fault): the next extraction
    // starts afresh rather than going on with this decoder.
    bool failed() const { return m_failed; }

    // 1 next entry, 0 end of the archive, -1 failure.
    int next(archive_entry **entry)
    {
        const int r = archive_read_next_header(m_archive, entry);
        if (r == ARCHIVE_OK || r == ARCHIVE_WARN)
            return 1;
        m_failed = true;
        return r == ARCHIVE_EOF ? 0 : -1;
    }

    // Hands the current entry's data to consume piece by piece. True when
    // exactly size bytes arrived and the decoder reported no fault (a
    // checksum mismatch comes back as a warning at the entry's end). When
    // consume refuses a piece the rest of the entry is skipped by the next
    // header read, and the decoder stays usable.
    bool readData(quint64 size, const std::function<bool(const char *, std::size_t)> &consume)
    {
        const bool ok = readDataUnchecked(size, consume);
        if (!ok && !m_refused)
            m_failed = true;
        m_refused = false;
        return ok;
    }

private:
    bool readDataUnchecked(quint64 size, const std::function<bool(const char *, std::size_t)> &consume)
    {
        // A decoder that keeps answering with nothing makes no progress;
        // a damaged archive must not keep this loop going.
        constexpr int kMaxEmptyBlocks = 1024;
        int emptyBlocks = 0;
        quint64 delivered = 0;
        bool accepted = true;
        for (;;) {
            const void *block = nullptr;
            std::size_t length = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(m_archive, &block, &length, &offset);
            if (r == ARCHIVE_EOF)
                return accepted && delivered == size;
            if (r != ARCHIVE_OK || offset < 0 || quint64(offset) != delivered
                || length > size - delivered)
                return false;
            if (length == 0) {
                if (++emptyBlocks > kMaxEmptyBlocks)
                    return false;
                continue;
            }
            emptyBlocks = 0;
            if (accepted)
                accepted = consume(static_cast<const char *>(block), length);
            delivered += length;
            if (!accepted) {
                m_refused = true;
                return false; // the rest is skipped by the next header read
            }
        }
    }

    archive *m_archive = nullptr;
    bool m_failed = false;
    bool m_refused = false;
};

struct PackerState
{
    std::mutex mutex;
    QFile file;
    const uchar *image = nullptr; // the mapped program file
    const uchar *base = nullptr;  // first byte behind the marker
    std::size_t archiveSize = 0;  // bytes of the archive proper (no trailer)
    std::vector<PackerEntry> entries;
    bool open = false;
    // The decoder of the last extraction, kept so that the next one goes
    // on from there when its entries lie ahead; readerNext is the index of
    // the entry whose header it reads next.
    std::unique_ptr<Reader> reader;
    quint32 readerNext = 0;
    quint64 decoderStarts = 0;
};

PackerState &state()
{
    static PackerState s;
    return s;
}

QString lookupForm(const QString &path)
{
    QString form = path;
    form.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return form;
}

// Whether the stored name (lookup form) ends with the request (lookup form)
// at a folder boundary: the matched tail is the whole name, follows a
// separator, or begins with one itself.
bool tailMatches(const QString &name, const QString &request)
{
    if (request.isEmpty() || !name.endsWith(request, Qt::CaseInsensitive))
        return false;
    const qsizetype start = name.size() - request.size();
    return start == 0 || name.at(start - 1) == QLatin1Char('\\') || request.at(0) == QLatin1Char('\\');
}

void closeLocked(PackerState &s)
{
    // The decoder reads from the mapping: it goes first.
    s.reader.reset();
    s.readerNext = 0;
    s.entries.clear();
    s.entries.shrink_to_fit();
    s.open = false;
    s.base = nullptr;
    s.archiveSize = 0;
    if (s.image) {
        s.file.unmap(const_cast<uchar *>(s.image));
        s.image = nullptr;
    }
    if (s.file.isOpen())
        s.file.close();
}

// The stored path of an entry as the module keeps it; empty when the
// archive gives no name.
QByteArray storedName(archive_entry *entry)
{
    const char *path = archive_entry_pathname_utf8(entry);
    if (!path)
        return QByteArray();
    QByteArray name(path);
    if (archive_entry_filetype(entry) == AE_IFDIR) {
        while (name.endsWith('/'))
            name.chop(1);
    }
    return name;
}

bool listEntries(const uchar *data, std::size_t size, std::vector<PackerEntry> &entries)
{
    Reader reader(data, size);
    if (!reader.isOpen())
        return false;
    for (;;) {
        archive_entry *entry = nullptr;
        const int r = reader.next(&entry);
        if (r == 0)
            return true;
        if (r < 0)
            return false;
        if (!archive_entry_pathname_utf8(entry))
            return false;
        PackerEntry record;
        record.isDirectory = archive_entry_filetype(entry) == AE_IFDIR;
        record.name = storedName(entry);
        // Names longer than a record holds are refused rather than cut, so
        // that no entry is ever taken for another.
        if (record.name.size() > kPackerMaxName)
            return false;
        const la_int64_t entrySize = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (entrySize < 0 || quint64(entrySize) > 0xFFFFFFFFu)
            return false;
        record.size = record.isDirectory ? 0 : quint32(entrySize);
        record.mode = quint32(archive_entry_mode(entry));
        record.lookupName = lookupForm(QString::fromUtf8(record.name));
        entries.push_back(std::move(record));
    }
}

// Moves the module's decoder forward to the entry at index (which must
// not lie behind it). Null, with the decoder dropped, when it cannot get
// there or the archive no longer shows the entry listed at open. Locked by
// the caller.
Reader *advanceTo(PackerState &s, quint32 index)
{
    for (;;) {
        archive_entry *entry = nullptr;
        if (!s.reader || s.reader->next(&entry) != 1) {
            s.reader.reset();
            return nullptr;
        }
        const quint32 at = s.readerNext++;
        if (at < index)
            continue; // skipped lazily: the decoder only runs for data we read
        if (storedName(entry) != s.entries[index].name) {
            s.reader.reset();
            return nullptr;
        }
        return s.reader.get();
    }
}

// Positions the module's decoder on the entry at index for a new
// extraction: it goes on from where the last one left it when the entry
// lies ahead and the decoder did not fail, else it starts again at the
// archive's beginning. Locked by the caller.
Reader *readerAt(PackerState &s, quint32 index)
{
    if (!s.reader || s.reader->failed() || s.readerNext > index) {
        s.reader.reset();
        s.readerNext = 0;
        ++s.decoderStarts;
        auto reader = std::make_unique<Reader>(s.base, s.archiveSize);
        if (!reader->isOpen())
            return nullptr;
        s.reader = std::move(reader);
    }
    return advanceTo(s, index);
}

// Decodes the entry at index into a fresh buffer. Locked by the caller.
int extractLocked(PackerState &s, quint32 index, unsigned char **buffer, quint32 *size,
                  quint32 *offset)
{
    *size = 0;
    *offset = 0;
    const PackerEntry &record = s.entries[index];
    if (!record.IsExtractable())
        return PACKER_FAILED;
    Reader *reader = readerAt(s, index);
    if (!reader)
        return PACKER_FAILED;
    if (record.size == 0) {
        // Still read through the decoder so that a damaged entry of size 0
        // is noticed the same way as any other.
        return reader->readData(0, [](const char *, std::size_t) { return false; }) ? PACKER_OK : PACKER_FAILED;
    }
    // The buffer grows with the bytes that really come out of the decoder,
    // never ahead of them to the size the header declares.
    constexpr std::size_t kFirstCapacity = 1 << 20;
    std::size_t capacity = std::min<std::size_t>(record.size, kFirstCapacity);
    auto *data = static_cast<unsigned char *>(std::malloc(capacity));
    if (!data)
        return PACKER_FAILED;
    *buffer = data;
    std::size_t filled = 0;
    const bool ok = reader->readData(record.size, [&](const char *piece, std::size_t length) {
        if (filled + length > capacity) {
            const std::size_t grown = std::min<std::size_t>(
                std::max(capacity * 2, filled + length), record.size);
            auto *larger = static_cast<unsigned char *>(std::realloc(data, grown));
            if (!larger)
                return false;
            data = larger;
            *buffer = data;
            capacity = grown;
        }
        std::memcpy(data + filled, piece, length);
        filled += length;
        return true;
    });
    if (!ok)
        return PACKER_FAILED;
    *size = record.size;
    return PACKER_OK;
}

} // namespace

CPackerEntrySink::~CPackerEntrySink() = default;

QByteArray PackerMarker()
{
    QByteArray marker(int(sizeof(kMaskedMarker)), Qt::Uninitialized);
    const unsigned char mask = g_markerMask;
    for (std::size_t i = 0; i < sizeof(kMaskedMarker); ++i)
        marker[int(i)] = char(kMaskedMarker[i] ^ mask);
    return marker;
}

int PackerInit(const QString &programPath, quint32 *fileCount)
{
    PackerState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    closeLocked(s);
    if (fileCount)
        *fileCount = 0;

    s.file.setFileName(programPath);
    if (!s.file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 fileSize = s.file.size();
    const QByteArray marker = PackerMarker();
    if (fileSize <= marker.size()) {
        closeLocked(s);
        return 0;
    }
    // The file is mapped once for the life of the archive; extractions read
    // from the mapping, never from copies of it.
    s.image = s.file.map(0, fileSize);
    if (!s.image) {
        closeLocked(s);
        return 0;
    }
    const auto *imageEnd = s.image + fileSize;
    const auto *found = std::search(s.image, imageEnd, marker.cbegin(), marker.cend(),
                                    [](uchar a, char b) { return a == uchar(b); });
    if (found == imageEnd) {
        closeLocked(s);
        return 0;
    }
    s.base = found + marker.size();
    s.archiveSize = archiveLength(s.base, std::size_t(imageEnd - s.base));
    if (s.archiveSize == 0 || !CheckPayloadHeader(s.base, s.archiveSize)
        || !listEntries(s.base, s.archiveSize, s.entries)) {
        closeLocked(s);
        return 0;
    }
    s.open = true;
    if (fileCount)
        *fileCount = quint32(s.entries.size());
    return 1;
}

bool PackerReadEntryOf(const QString &programPath, const QString &request, qint64 maxSize, QByteArray *data)
{
    data->clear();
    QFile file(programPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 fileSize = file.size();
    const QByteArray marker = PackerMarker();
    if (fileSize <= marker.size())
        return false;
    const uchar *image = file.map(0, fileSize);
    if (!image)
        return false;
    const uchar *imageEnd = image + fileSize;
    const uchar *found = std::search(image, imageEnd, marker.cbegin(), marker.cend(),
                                     [](uchar a, char b) { return a == uchar(b); });
    if (found == imageEnd)
        return false;
    const uchar *base = found + marker.size();
    const std::size_t size = archiveLength(base, std::size_t(imageEnd - base));
    std::vector<PackerEntry> entries;
    if (size == 0 || !CheckPayloadHeader(base, size) || !listEntries(base, size, entries))
        return false;
    const QString wanted = lookupForm(request);
    qsizetype index = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isDirectory && tailMatches(entries[i].lookupName, wanted)) {
            index = qsizetype(i);
            break;
        }
    }
    if (index < 0 || !PackerIsPlainFile(entries[std::size_t(index)].mode)
        || qint64(entries[std::size_t(index)].size) > maxSize)
        return false;
    Reader reader(base, size);
    if (!reader.isOpen())
        return false;
    for (qsizetype at = 0;; ++at) {
        archive_entry *entry = nullptr;
        if (reader.next(&entry) != 1)
            return false;
        if (at < index)
            continue;
        if (storedName(entry) != entries[std::size_t(index)].name)
            return false;
        const quint32 entrySize = entries[std::size_t(index)].size;
        data->reserve(qsizetype(entrySize));
        const bool ok = reader.readData(entrySize, [data](const char *piece, std::size_t length) {
            data->append(piece, qsizetype(length));
            return true;
        });
        if (!ok)
            data->clear();
        return ok;
    }
}

int PackerExtractFile(const QString &request, unsigned char **buffer, quint32 *size,
                      quint32 *offset, qint64 maxSize)
{
    PackerState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    *size = 0;
    *offset = 0;
    if (!s.open || request.size() > kPackerMaxName)
        return PACKER_FAILED;
    const QString wanted = lookupForm(request);
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        if (!tailMatches(s.entries[i].lookupName, wanted))
            continue;
        if (maxSize >= 0 && qint64(s.entries[i].size) > maxSize)
            return PACKER_TOO_LARGE;
        return extractLocked(s, quint32(i), buffer, size, offset);
    }
    return PACKER_FAILED;
}

int PackerExtractFileByIndex(quint32 index, QString *name, unsigned char **buffer, quint32 *size,
                             quint32 *offset, int *isFile)
{
    PackerState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    *size = 0;
    *offset = 0;
    if (!s.open)
        return PACKER_FAILED;
    if (index == s.entries.size())
        return PACKER_END_OF_LIST;
    if (index > s.entries.size())
        return PACKER_FAILED;
    const int result = extractLocked(s, index, buffer, size, offset);
    if (result == PACKER_OK) {
        *name = QString::fromUtf8(s.entries[index].name);
        *isFile = s.entries[index].isDirectory ? 0 : 1;
    }
    return result;
}

int PackerFreeBuffer(unsigned char *buffer)
{
    std::free(buffer);
    return 1;
}

std::vector<packerFileInfo_t> PackerGetFileList()
{
    PackerState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<packerFileInfo_t> list;
    list.reserve(s.entries.size());
    for (const PackerEntry &entry : s.entries) {
        packerFileInfo_t info{};
        std::memcpy(info.name, entry.name.constData(), std::size_t(entry.name.size()));
        info.isDirectory = entry.isDirectory ? 1 : 0;
        info.size = entry.size;
        info.mode = entry.mode;
        list.push_back(info);
    }
    return list;
}

QString PackerGetFileNamePart(const char *path)
{
    const QString text = QString::fromUtf8(path);
    const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('/')),
                                   text.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? text : text.mid(cut + 1);
}

int PackerClose()
{
    PackerState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    closeLocked(s);
    return 1;
}

quint64 PackerDecoderStarts()
{
    PackerState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.decoderStarts;
}

int PackerExtractEntries(std::vector<quint32> indices, CPackerEntrySink &sink)
{
    PackerState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());

    bool allDone = true;
    std::size_t pending = 0; // next requested index not yet handed out
    auto failRest = [&]() {
        for (; pending < indices.size(); ++pending)
            sink.EndEntry(indices[pending], false);
        allDone = false;
    };

    if (!s.open) {
        failRest();
        return indices.empty() ? PACKER_OK : PACKER_FAILED;
    }
    // One pass: only the first entry may start the decoder again (when it
    // lies behind where the last extraction stopped); after a damaged entry
    // the pass goes on with the same decoder while it can read headers.
    bool positioned = false;
    for (; pending < indices.size() && indices[pending] < s.entries.size(); ++pending) {
        const quint32 index = indices[pending];
        const PackerEntry &record = s.entries[index];
        if (!record.IsExtractable()) {
            sink.EndEntry(index, false);
            allDone = false;
            continue;
        }
        Reader *reader = positioned ? advanceTo(s, index) : readerAt(s, index);
        positioned = true;
        if (!reader)
            break;
        bool decoded = sink.BeginEntry(index);
        if (decoded) {
            decoded = reader->readData(record.isDirectory ? 0 : record.size,
                                       [&sink](const char *data, std::size_t length) {
                                           return sink.EntryData(data, length);
                                       });
        }
        sink.EndEntry(index, decoded);
        allDone = allDone && decoded;
    }
    if (pending < indices.size())
        failRest();
    return allDone ? PACKER_OK : PACKER_FAILED;
}
