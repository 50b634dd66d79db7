// artgen: draws every picture of the installer's resource bundle, or of the
// widget graphics plug-in.
//
// usage: artgen [--set installer|widgetart] --output <images folder> --list <file>
//
// Writes each picture under the images folder with its bundle name, then the
// list of names (one per line, relative to the folder), which the build uses
// to make the resource collection. The sizes are part of the bundle's
// contract: the style takes widget metrics from them.

#include "artkit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

namespace {

void fail(const QString &message)
{
    std::fprintf(stderr, "artgen: %s\n", qPrintable(message));
}

// Writes bytes only when they differ from what the file holds, so that an
// unchanged picture keeps its time stamp.
bool writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        fail(QStringLiteral("cannot create the folder of %1").arg(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return bytes;
}

void appendLE16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendLE32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A 32-bit device-independent bitmap as an icon image: header, colour rows
// bottom up, then an all-clear AND mask (the alpha channel decides).
QByteArray dibBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    appendLE32(out, 40);
    appendLE32(out, quint32(w));
    appendLE32(out, quint32(h * 2));
    appendLE16(out, 1);
    appendLE16(out, 32);
    appendLE32(out, 0);
    appendLE32(out, quint32(w * h * 4 + maskStride * h));
    appendLE32(out, 0);
    appendLE32(out, 0);
    appendLE32(out, 0);
    appendLE32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            appendLE32(out, line[x]);
    }
    out.append(QByteArray(maskStride * h, '\0'));
    return out;
}

// An icon file with 32-bit images of 256 (PNG-compressed, as Windows Vista
// and later read it), 48, 32 and 16 pixels.
QByteArray icoBytes(const art::Picture &picture)
{
    const int sizes[] = {256, 48, 32, 16};
    QList<QByteArray> images;
    for (int size : sizes) {
        QImage image = art::newImage(QSize(size, size));
        picture.paint(image);
        images.append(size >= 256 ? pngBytes(image) : dibBytes(image));
    }
    QByteArray out;
    appendLE16(out, 0);
    appendLE16(out, 1);
    appendLE16(out, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0));
        out.append(char(0));
        appendLE16(out, 1);
        appendLE16(out, 32);
        appendLE32(out, quint32(images.at(i).size()));
        appendLE32(out, offset);
        offset += quint32(images.at(i).size());
    }
    for (const QByteArray &image : images)
        out.append(image);
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // The pictures are drawn off screen; only the font database needs the
    // application object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Build machines often have no session runtime folder; a private one
    // keeps the toolkit from warning about it.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    QGuiApplication app(argc, argv);

    QString outputDir;
    QString listFile;
    QString set = QStringLiteral("installer");
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--output"))
            outputDir = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--list"))
            listFile = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--set"))
            set = args.at(i + 1);
    }
    const bool installerSet = set == QLatin1String("installer");
    if (outputDir.isEmpty() || listFile.isEmpty() || (!installerSet && set != QLatin1String("widgetart"))) {
        fail(QStringLiteral("usage: artgen [--set installer|widgetart] --output <images folder> --list <file>"));
        return 2;
    }

    art::PictureList pictures;
    if (installerSet) {
        art::addWindowPictures(pictures);
        art::addControlPictures(pictures);
        art::addScrollBarPictures(pictures);
        art::addProgressPictures(pictures);
        art::addPanelPictures(pictures);
        art::addIconPictures(pictures);
        art::addInstallerPictures(pictures);
    } else {
        art::addWidgetartPictures(pictures);
    }

    QStringList names;
    QSet<QString> seen;
    for (const art::Picture &picture : pictures) {
        if (seen.contains(picture.name)) {
            fail(QStringLiteral("%1 is drawn twice").arg(picture.name));
            return 1;
        }
        seen.insert(picture.name);
        QByteArray bytes;
        if (picture.iconFile) {
            bytes = icoBytes(picture);
        } else {
            QImage image = art::newImage(picture.size);
            picture.paint(image);
            if (image.size() != picture.size) {
                fail(QStringLiteral("%1 came out %2 x %3 instead of %4 x %5")
                         .arg(picture.name)
                         .arg(image.width())
                         .arg(image.height())
                         .arg(picture.size.width())
                         .arg(picture.size.height()));
                return 1;
            }
            bytes = pngBytes(image);
        }
        if (!writeIfChanged(QDir(outputDir).filePath(picture.name), bytes))
            return 1;
        names.append(picture.name);
    }
    names.sort();
    if (!writeIfChanged(listFile, names.join(QLatin1Char('\n')).toUtf8() + '\n'))
        return 1;
    return 0;
}
