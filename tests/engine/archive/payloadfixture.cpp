/*
 * Builds the archives and program files the payload tests read. writerArchive streams the entries
 * through CPayloadWriter into an in-memory buffer. sevenZipArchive lays the entries out as files
 * in a temporary folder and runs the 7zz program over them. writeProgram joins a program image,
 * the packer marker, an archive and an optional trailer into one file. Both archive builders
 * return an empty QByteArray on any failure, so callers check isEmpty before use.
 */
#include "payloadfixture.h"

#include "engine/payloadarchive.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace payloadfixture {

QByteArray writerArchive(const QList<Entry> &entries, CPayloadWriter::Compression compression)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CPayloadWriter writer(compression);
    // Open must succeed before any entry is added. The loop stops at the first failing call, and
    // Close is skipped once ok is false, so a failed writer yields an empty result rather than a
    // partial archive.
    bool ok = writer.Open(&out);
    for (const Entry &entry : entries) {
        if (!ok)
            break;
        ok = entry.directory ? writer.AddDirectory(entry.name) : writer.AddFile(entry.name, entry.data);
    }
    ok = ok && writer.Close();
    if (!ok) {
        qWarning("payload writer: %s", qPrintable(writer.ErrorString()));
        return QByteArray();
    }
    return out.data();
}

bool have7zz()
{
    return !QStandardPaths::findExecutable(QStringLiteral("7zz")).isEmpty();
}

QByteArray sevenZipArchive(const QList<Entry> &entries, const QStringList &switches,
                           QString *error)
{
    // The temporary folder and everything in it are removed when dir goes out of scope, so the
    // archive is read into memory before returning.
    QTemporaryDir dir;
    const QString tree = dir.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree);
    QStringList names;
    for (const Entry &entry : entries) {
        const QString path = tree + QLatin1Char('/') + entry.name;
        if (entry.directory)
            QDir().mkpath(path);
        else
            testsupport::writeFile(path, entry.data);
        // Each top-level component is passed to 7zz only once, and 7zz recurses from there:
        // "Installer/Configuration.icf" and "Installer/Eula/x" together add just "Installer".
        const QString top = entry.name.section(QLatin1Char('/'), 0, 0);
        if (!names.contains(top))
            names.append(top);
    }
    const QString archivePath = dir.filePath(QStringLiteral("out.7z"));
    QProcess process;
    process.setWorkingDirectory(tree);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-y")};
    args += switches;
    args.append(archivePath);
    args += names;
    process.start(QStringLiteral("7zz"), args);
    // A run longer than 60 seconds, a crash or a nonzero exit all count as failure; the merged
    // stdout and stderr become the error text.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(process.readAll());
        return QByteArray();
    }
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return QByteArray();
    return archive.readAll();
}

bool writeProgram(const QString &path, const QByteArray &image, const QByteArray &archive,
                  const QByteArray &trailer)
{
    return testsupport::writeFile(path, image + PackerMarker() + archive + trailer);
}

QByteArray programImage()
{
    QByteArray image("\x7f" "ELF stand-in program image ");
    // Appends i*7 truncated to a char for i from 0 to 63; for example, i=40 gives 280, which is
    // stored as 24. The image therefore comes out byte for byte the same on every call.
    for (int i = 0; i < 64; ++i)
        image.append(char(i * 7));
    return image;
}

} // namespace payloadfixture
