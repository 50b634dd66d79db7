#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;
struct archive;

// Writes a 7z archive in the form the installer's payload reader expects:
// one coder per block, LZMA (all files in one solid block) or copy, no
// filters, no encryption. Entry names are stored exactly as given, with the
// Unix permission bits of each entry (a custom action stays a program).
class CPayloadWriter
{
public:
    enum class Compression { Lzma, Copy };

    explicit CPayloadWriter(Compression compression = Compression::Lzma);
    ~CPayloadWriter();
    CPayloadWriter(const CPayloadWriter &) = delete;
    CPayloadWriter &operator=(const CPayloadWriter &) = delete;

    // Starts an archive written to out from its current position; out must
    // stay open until Close.
    bool Open(QIODevice *out);
    bool AddDirectory(const QString &name);
    bool AddFile(const QString &name, const QByteArray &data, int permissions = 0644);
    // Streams a file from disk into the archive, with the file's own
    // permission bits.
    bool AddFileFromDisk(const QString &name, const QString &path);
    // Finishes the archive: the header is written here.
    bool Close();

    QString ErrorString() const { return m_error; }

private:
    bool WriteHeader(const QString &name, bool directory, qint64 size, qint64 mtime, int permissions);
    bool Fail(const QString &what);

    Compression m_compression;
    archive *m_archive = nullptr;
    QIODevice *m_out = nullptr;
    QString m_error;
};

// The files and folders below folder as payload entry names ('/' between
// folders), in the order the payload stores them: Installer/Configuration.icf
// first, so that reading it at start-up decodes only its own bytes, then the
// rest of Installer/ (read at start-up too), then everything else by name.
// Symbolic links are left out (and named in skipped).
QStringList PayloadEntryOrder(const QString &folder, QStringList *skipped = nullptr);

// Writes output as the program's bytes, the payload marker and a 7z archive
// of folder. Fails when the program already carries the marker.
bool WritePayloadProgram(const QString &program, const QString &folder, const QString &output,
                         CPayloadWriter::Compression compression, QString *error);
