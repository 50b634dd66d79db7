#pragma once

#include "payloadwriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Payload fixtures built at test time: 7z archives written by the project's
// payload writer or by the 7zz program, and program files that carry them.
namespace payloadfixture {

struct Entry
{
    QString name;
    QByteArray data;
    bool directory = false;
};

inline Entry file(const QString &name, const QByteArray &data)
{
    return Entry{name, data, false};
}
inline Entry folder(const QString &name)
{
    return Entry{name, QByteArray(), true};
}

// A 7z archive of the entries, stored under their names as given, in the
// given order (the writer lists folders and empty files last).
QByteArray writerArchive(const QList<Entry> &entries,
                         CPayloadWriter::Compression compression = CPayloadWriter::Compression::Lzma);

// Whether the 7zz program is there.
bool have7zz();
// A 7z archive made by 7zz from the entries laid out as files in a
// temporary folder; switches are 7zz's ("-m0=Copy", "-ms=off"). Empty on
// failure, with the reason in error.
QByteArray sevenZipArchive(const QList<Entry> &entries, const QStringList &switches,
                           QString *error);

// Writes image, the payload marker, the archive and the trailer to path.
bool writeProgram(const QString &path, const QByteArray &image, const QByteArray &archive,
                  const QByteArray &trailer = QByteArray());

// Some bytes that stand for a built program.
QByteArray programImage();

} // namespace payloadfixture
