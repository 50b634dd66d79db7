#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <vector>

// The payload archive carried at the end of the running program: the program
// image, a 16-byte marker, then a 7z archive whose offsets count from the
// byte behind the marker. Bytes after the archive's end are never read.
//
// The module keeps one open archive for the whole process (no handle is
// passed around). Calls are serialised internally, but an entry sink must not
// call back into the module.
//
// Entry names keep the form the archive stores them in (UTF-8, '/' or '\'
// between folders; folder entries without a trailing separator). A lookup by
// name matches a tail of the stored path that begins at a folder boundary
// (Configuration.icf matches Installer/Configuration.icf, not
// OldConfiguration.icf), with either separator and without regard to case;
// the first match in archive order wins.
//
// The module keeps its decoder between extractions: one whose entries lie
// ahead of where the last one stopped goes on from there, so that calls
// made in archive order decode a solid block once. An extraction that
// needs an entry behind that point starts the decoder again at the
// archive's beginning (PackerDecoderStarts counts these starts).
//
// The archive's header is checked before the decoder sees it (see
// payloadheadercheck.h): a damaged or hostile payload fails to open instead
// of making the decoder loop or allocate without bound. Only plain files and
// folders are entries with data: a symbolic link or any other special entry
// is listed but never extracted.

// Longest stored name, and longest lookup request, in characters.
constexpr int kPackerMaxName = 259;

// One record of the entry list.
struct packerFileInfo_t
{
    char name[kPackerMaxName + 1]; // stored path, UTF-8, NUL-terminated
    qint32 isDirectory;            // 1 for a folder entry, 0 for a file
    quint32 size;                  // uncompressed size in bytes
    quint32 mode;                  // Unix file type and permission bits as stored
};

// Whether an entry's mode is that of a plain file.
inline bool PackerIsPlainFile(quint32 mode)
{
    return (mode & 0170000) == 0100000;
}

// Results of PackerExtractFile and PackerExtractFileByIndex.
enum : int {
    PACKER_OK = 0,
    PACKER_FAILED = 1,      // no entry matches, the entry could not be decoded, or it is no plain file
    PACKER_END_OF_LIST = 2, // the index equals the entry count
    PACKER_TOO_LARGE = 3,   // the entry holds more bytes than the caller takes; nothing was decoded
};

// The 16 marker bytes, assembled at run time so that no program that uses
// this module carries them contiguously in its own image.
QByteArray PackerMarker();

// Opens the archive behind the first marker in the program's file. Returns 1
// when it is open (fileCount receives the number of entries, folders
// included), 0 otherwise, also for an archive whose header does not pass
// the check. A later call closes the archive that was open.
int PackerInit(const QString &programPath, quint32 *fileCount);

// Extracts the first entry whose stored path ends with the request at a
// folder boundary. The buffer (null on entry) receives a block from
// std::malloc holding the data at *offset; the caller hands it to
// PackerFreeBuffer in every case. An entry without data yields PACKER_OK
// with size 0 and a null buffer. An entry whose stored size is more than
// maxSize (when it is not negative) is not decoded: PACKER_TOO_LARGE.
int PackerExtractFile(const QString &request, unsigned char **buffer, quint32 *size,
                      quint32 *offset, qint64 maxSize = -1);

// Extracts the entry at an index as above; name and isFile are set on
// success. PACKER_END_OF_LIST for the index equal to the count, PACKER_FAILED
// past it or when the entry cannot be decoded.
int PackerExtractFileByIndex(quint32 index, QString *name, unsigned char **buffer, quint32 *size,
                             quint32 *offset, int *isFile);

// Releases a buffer of an extraction (null is harmless); returns 1.
int PackerFreeBuffer(unsigned char *buffer);

// One record per entry, folders included, in archive order. Empty while
// the archive is closed.
std::vector<packerFileInfo_t> PackerGetFileList();

// The part of a path after its last '/' or '\' (the whole path without one).
QString PackerGetFileNamePart(const char *path);

// Releases the archive and the program's image; harmless when nothing is
// open. Returns 1.
int PackerClose();

// Receives the entries of a bulk extraction as the decoder produces them.
class CPackerEntrySink
{
public:
    virtual ~CPackerEntrySink();

    // The decoder reached the entry; false skips its data. Entries that are
    // neither plain files nor folders never get here.
    virtual bool BeginEntry(quint32 index) = 0;
    // The next piece of the entry's data; false drops the rest of it.
    virtual bool EntryData(const char *data, std::size_t size) = 0;
    // Called once for every requested index: decoded tells whether all of
    // the entry's bytes arrived intact (checksum included). Entries the
    // decoder never reached end here without BeginEntry.
    virtual void EndEntry(quint32 index, bool decoded) = 0;
};

// Decodes the entries at the given indices in archive order in one pass over
// the archive, handing each to the sink. Duplicates count once; an index past
// the end fails. PACKER_OK when every requested entry was decoded and
// accepted by the sink, PACKER_FAILED otherwise.
int PackerExtractEntries(std::vector<quint32> indices, CPackerEntrySink &sink);

// Reads one entry (matched as PackerExtractFile matches) out of the payload
// of another program file, without touching the module's open archive. The
// archive's header is checked as PackerInit checks it, and an entry larger
// than maxSize is refused. True with the entry's bytes in data.
bool PackerReadEntryOf(const QString &programPath, const QString &request, qint64 maxSize, QByteArray *data);

// How often, in this process, an extraction had to start the decoder at
// the archive's beginning (because nothing was extracted before, the
// entries it needed lay behind the last extraction's, or the decoder had
// failed). Listing the entries at open does not count.
quint64 PackerDecoderStarts();
