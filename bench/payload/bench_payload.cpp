// Measures the payload unpacker against 7-Zip on the same archive: a payload
// of many files in one solid LZMA block, unpacked whole, and the configuration
// read out of it at start-up. Prints a table; it asserts nothing.
//
// bench_payload [--files N] [--megabytes M] [--runs R] [--keep FOLDER]

#include "engine/unpacker.h"
#include "config/unicodelinebuffer.h"
#include "engine/payloadarchive.h"
#include "payloadwriter.h"

#include "benchkit.h"
#include "programfileunpacker.h"
#include "testsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using benchkit::runOrDie;
using benchkit::writeOrDie;

// A payload tree: the configuration, a few translations and licences, and
// package files of which a quarter are incompressible and the rest text.
void makeTree(const QString &root, int files, qint64 totalBytes)
{
    QRandomGenerator random(20240601);
    QList<QByteArray> words;
    for (int i = 0; i < 5000; ++i) {
        QByteArray word;
        const int length = 3 + int(random.bounded(8));
        for (int j = 0; j < length; ++j)
            word.append(char('a' + random.bounded(26)));
        words.append(word);
    }
    QString config = QStringLiteral("[GENERAL]\r\nProductName=Bench\r\n");
    for (int i = 0; i < 20; ++i)
        config += QStringLiteral("[PKG%1]\r\nPackageName=P%1.msi\r\n").arg(i);
    writeOrDie(root + QStringLiteral("/Installer/Configuration.icf"), testsupport::utf16le(config));
    for (const char *code : {"eng", "deu", "fra"}) {
        writeOrDie(root + QStringLiteral("/Installer/Language/installer_2_5_%1.qm").arg(QLatin1String(code)),
                  QByteArray(20000, 'q'));
        writeOrDie(root + QStringLiteral("/Installer/Eula/Licence_%1.htm").arg(QLatin1String(code)),
                  QByteArray(8000, 'e'));
    }
    const qint64 perFile = totalBytes / files;
    for (int i = 0; i < files; ++i) {
        const qint64 size = perFile / 2 + qint64(random.bounded(quint32(perFile)));
        QByteArray data;
        data.reserve(size + 16);
        if (i % 4 == 0) {
            data.resize(size);
            random.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
        } else {
            while (data.size() < size) {
                data.append(words.at(int(random.bounded(quint32(words.size())))));
                data.append(' ');
            }
            data.truncate(size);
        }
        writeOrDie(root + QStringLiteral("/Packages/P%1/Setup/f%2.bin").arg(i % 20).arg(i), data);
    }
}

// One UnpackAll of the payload behind program into out, the program file
// checked as the installer checks its own; empty when every file was
// written, else what went wrong.
QString unpackAll(const QString &program, const QString &out)
{
    ProgramFileUnpacker unpacker(program);
    if (unpacker.Init(nullptr) != 0) {
        const QString problem = unpacker.ProgramFileProblem();
        return QStringLiteral("no payload in %1%2")
            .arg(program, problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
    }
    unpacker.SetUnpackFolder(out);
    const int result = unpacker.UnpackAll();
    if (result != 0)
        return QStringLiteral("UnpackAll of %1 failed with %2 (%3)")
            .arg(program)
            .arg(result)
            .arg(unpacker.LastWriteFailure());
    return QString();
}

double bestOf(int runs, const std::function<void()> &prepare, const std::function<void()> &run)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Writes the files one after the other, an empty name standing for the
// payload marker; streamed, so that the benchmark's own memory stays small.
void concatenate(const QString &target, const QStringList &parts)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(target));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (const QString &part : parts) {
        if (part.isEmpty()) {
            out.write(PackerMarker());
            continue;
        }
        QFile in(part);
        if (!in.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(part));
        qint64 got = 0;
        while ((got = in.read(chunk.data(), chunk.size())) > 0)
            out.write(chunk.constData(), got);
    }
}

// Index of the configuration among the archive's entries, as listed.
int configurationIndex(const QString &program)
{
    if (!PackerInit(program, nullptr))
        qFatal("%s carries no payload", qPrintable(program));
    const std::vector<packerFileInfo_t> list = PackerGetFileList();
    PackerClose();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (QByteArray(list[i].name).endsWith("Configuration.icf"))
            return int(i);
    }
    return -1;
}

// Peak resident memory of this process image (VmHWM); unlike the rusage
// figure it does not carry over the parent's peak across fork and exec.
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("Number of package files."),
                                         QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption sizeOption(QStringLiteral("megabytes"), QStringLiteral("Total size of the files."),
                                        QStringLiteral("m"), QStringLiteral("100"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per measurement (best counts)."),
                                        QStringLiteral("r"), QStringLiteral("3"));
    const QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Work in this folder and keep it."),
                                        QStringLiteral("folder"));
    // Internal: one UnpackAll of the given installer, printing the peak
    // resident memory of this process.
    QCommandLineOption unpackOnlyOption(QStringLiteral("unpack-only"), QString(), QStringLiteral("installer"));
    unpackOnlyOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption outOption(QStringLiteral("out"), QString(), QStringLiteral("folder"));
    outOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({filesOption, sizeOption, runsOption, keepOption, unpackOnlyOption, outOption});
    parser.process(app);
    if (parser.isSet(unpackOnlyOption)) {
        const QString failure = unpackAll(parser.value(unpackOnlyOption), parser.value(outOption));
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            return 1;
        }
        std::printf("%ld\n", peakRssKb());
        return 0;
    }
    const int files = parser.value(filesOption).toInt();
    const qint64 bytes = parser.value(sizeOption).toLongLong() * 1024 * 1024;
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir temp;
    const QString work = parser.isSet(keepOption) ? parser.value(keepOption) : temp.path();
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    benchkit::useOwnSystemRoot(work + QStringLiteral("/sysroot"));
    const QString tree = work + QStringLiteral("/tree");
    const QString archive = work + QStringLiteral("/solid.7z");
    const QString image = work + QStringLiteral("/image");
    const QString fromSevenZip = work + QStringLiteral("/installer-7zz");
    const QString fromTool = work + QStringLiteral("/installer-tool");
    const QString out = work + QStringLiteral("/out");

    std::printf("payload: %d files, %lld MB, one solid LZMA block\n", files, bytes / (1024 * 1024));
    std::fflush(stdout);
    makeTree(tree, files, bytes);
    writeOrDie(image, QByteArray(1 << 20, 'p'));

    // The same archive for 7-Zip and the unpacker. Level 1 keeps the set-up
    // short; decoding costs about the same at every level.
    // -ms with large limits makes one block whatever the level; -mqs sorts by
    // extension, which puts the configuration near the block's end.
    runOrDie(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-m0=LZMA"),
                                     QStringLiteral("-mx=1"), QStringLiteral("-ms=100000f10g"),
                                     QStringLiteral("-mqs=on"), archive, QStringLiteral("Packages"),
                                     QStringLiteral("Installer")},
             tree);
    concatenate(fromSevenZip, {image, QString(), archive});
    QString error;
    if (!WritePayloadProgram(image, tree, fromTool, CPayloadWriter::Compression::Lzma, &error))
        qFatal("makepayload: %s", qPrintable(error));

    auto clean = [&out]() { QDir(out).removeRecursively(); };
    const double sevenZip = bestOf(runs, clean, [&]() {
        runOrDie(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-bd"), QStringLiteral("-y"),
                                         QStringLiteral("-o") + out, archive});
    });
    const double unpackAllSevenZip = bestOf(runs, clean, [&]() {
        const QString failure = unpackAll(fromSevenZip, out);
        if (!failure.isEmpty())
            qFatal("%s", qPrintable(failure));
    });
    const double unpackAllTool = bestOf(runs, clean, [&]() {
        const QString failure = unpackAll(fromTool, out);
        if (!failure.isEmpty())
            qFatal("%s", qPrintable(failure));
    });
    auto startUp = [&](const QString &program) {
        return bestOf(runs, []() {}, [&]() {
            ProgramFileUnpacker unpacker(program);
            unpacker.Init(nullptr);
            CUnicodeLineBuffer buffer;
            if (unpacker.UnpackConfigurationFile(QStringLiteral("Configuration.icf"), QStringLiteral("Installer/"),
                                                 buffer, false) != 0)
                qFatal("configuration not read");
        });
    };
    const double configTool = startUp(fromTool);
    const double configSevenZip = startUp(fromSevenZip);
    const int indexTool = configurationIndex(fromTool);
    const int indexSevenZip = configurationIndex(fromSevenZip);

    std::printf("\n%-58s %10s\n", "measurement (best of runs)", "ms");
    std::printf("%-58s %10.1f\n", "7zz x, 7-Zip's archive", sevenZip);
    std::printf("%-58s %10.1f\n", "UnpackAll, the same archive as payload", unpackAllSevenZip);
    std::printf("%-58s %10.2f\n", "  ratio UnpackAll / 7zz x", unpackAllSevenZip / sevenZip);
    std::printf("%-58s %10.1f\n", "UnpackAll, payload made by makepayload", unpackAllTool);
    std::printf("%-58s %10.1f\n",
                qPrintable(QStringLiteral("start-up configuration read, makepayload (entry %1)").arg(indexTool)),
                configTool);
    std::printf("%-58s %10.1f\n",
                qPrintable(QStringLiteral("start-up configuration read, 7zz archive (entry %1)").arg(indexSevenZip)),
                configSevenZip);
    // Memory of a process that does nothing but one UnpackAll; the mapped
    // program file counts as resident once its pages were read.
    clean();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--unpack-only"), fromSevenZip, QStringLiteral("--out"), out});
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("UnpackAll failed in a process of its own: %s", child.readAllStandardError().constData());
    std::printf("%-58s %10s\n", "peak resident memory of a process running UnpackAll, KB",
                child.readAllStandardOutput().trimmed().constData());
    std::printf("%-58s %10lld\n", "  size of the installer file, KB", QFileInfo(fromSevenZip).size() / 1024);
    return 0;
}
