// Measures how long a fresh install takes from the start of the run (the
// window takes over the controller) to the first window on screen (the copy
// dialog), with a payload of a few kilobytes and with a large one, side by
// side in alternating runs. The payload's size should hardly matter: the
// configuration is read from the front of the archive and only the
// installer's own files are copied before the dialog shows.
//
// The payloads are carried by the built installer, as they ship, and for
// comparison by a minimal program (which leaves out the cost of finding the
// payload behind a large program). Prints the medians and their ratios;
// exits with 1 when, behind the installer, the large payload costs more than
// 1.5 times the small one.
//
// bench_firstwindow [--megabytes M] [--runs R] [--store]

#include "engine/installationcontroller.h"
#include "engine/unpacker.h"
#include "config/installationsettings.h"
#include "payloadwriter.h"
#include "wizard/installermainwindow.h"

#include "platform/gate/sysroot.h"

#include "programfileunpacker.h"
#include "benchkit.h"
#include "testsupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using benchkit::writeOrDie;

constexpr double AllowedRatio = 1.5;

class BenchFactory : public CEngineFactory
{
public:
    explicit BenchFactory(QString program)
        : m_program(std::move(program))
    {
    }
    std::unique_ptr<CUnpacker> CreateUnpacker() override { return std::make_unique<ProgramFileUnpacker>(m_program); }
    std::unique_ptr<CInstallationSettings> CreateSettings() override
    {
        auto settings = CEngineFactory::CreateSettings();
        settings->SetArguments({m_program});
        return settings;
    }

private:
    QString m_program;
};

// Ends the event loop when the first top-level window shows.
class FirstShow : public QObject
{
public:
    FirstShow() { qApp->installEventFilter(this); }
    ~FirstShow() override { qApp->removeEventFilter(this); }

    QString shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (shown.isEmpty() && event->type() == QEvent::Show && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            shown = QString::fromLatin1(watched->metaObject()->className());
            QCoreApplication::exit(0);
        }
        return false;
    }
};

// A suite's payload tree; the two packages together take packageBytes.
void makeTree(const QString &root, qint64 packageBytes)
{
    QString config = QStringLiteral("[GENERAL]\nMANUFACTURER=Corvane\nTARGETFOLDER=Corvane Studio\n"
                                    "LANGUAGES=1031,2057\nDEFAULTLANGUAGE=2057\nEULAFILEPREFIX=eula_\n"
                                    "MAINPACKAGE=PKG1\n"
                                    "[PKG1]\nPACKAGENAME=studio.msi\nPACKAGEDIRECTORY=Studio\nVERSION=2.5.0\n"
                                    "PRODUCTCODE={5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A5B}\n"
                                    "UPGRADECODE={5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A00}\n"
                                    "TARGETOSS=WINXP,WINVISTA,WIN7\n"
                                    "[PKG2]\nPACKAGENAME=codecs.msi\nPACKAGEDIRECTORY=Codecs\nVERSION=1.2.0\n"
                                    "PRODUCTCODE={7D2A1B3C-4E5F-4607-9182-A3B4C5D6E7F8}\n"
                                    "UPGRADECODE={7D2A1B3C-4E5F-4607-9182-A3B4C5D6E700}\n");
    config.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    writeOrDie(root + QStringLiteral("/Installer/Configuration.icf"), testsupport::utf16le(config));
    writeOrDie(root + QStringLiteral("/Installer/Eula/eula_eng.htm"), QByteArray(4000, 'e'));
    writeOrDie(root + QStringLiteral("/Installer/Language/installer_2_5_eng.qm"), QByteArray(2000, 'q'));
    writeOrDie(root + QStringLiteral("/Installer/Teasers/Teasers.icf"), testsupport::utf16le(QString()));
    // Packages are compressed already: random bytes stand for them.
    QRandomGenerator random(20240601);
    const qint64 sizes[] = {packageBytes * 9 / 10, packageBytes - packageBytes * 9 / 10};
    const char *names[] = {"Studio/Setup/studio.msi", "Codecs/Setup/codecs.msi"};
    for (int i = 0; i < 2; ++i) {
        QByteArray data(sizes[i], Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
        writeOrDie(root + QStringLiteral("/Packages/") + QLatin1String(names[i]), data);
    }
}

struct Carried
{
    QString minimal;   // behind a small program
    QString installer; // behind the built installer
};

// Copies from onto out, starting at offset.
void appendFrom(QFile &out, const QString &from, qint64 offset)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
        qFatal("cannot read %s", qPrintable(from));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = in.read(chunk.data(), chunk.size())) > 0) {
        if (out.write(chunk.constData(), got) != got)
            qFatal("cannot write %s", qPrintable(out.fileName()));
    }
}

Carried makeInstallers(const QString &work, const QString &name, qint64 packageBytes, bool store)
{
    const QString tree = work + QLatin1Char('/') + name;
    makeTree(tree, packageBytes);
    const QString program = work + QStringLiteral("/program.bin");
    if (!QFile::exists(program))
        writeOrDie(program, QByteArray("a program without payload\n").repeated(4096));
    Carried carried;
    carried.minimal = work + QLatin1Char('/') + name + QStringLiteral("-minimal.exe");
    QString error;
    if (!WritePayloadProgram(program, tree, carried.minimal,
                             store ? CPayloadWriter::Compression::Copy : CPayloadWriter::Compression::Lzma, &error))
        qFatal("%s", qPrintable(error));
    // The same marker and archive behind the installer: compressed once.
    carried.installer = work + QLatin1Char('/') + name + QStringLiteral("-installer.exe");
    QFile out(carried.installer);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(carried.installer));
    appendFrom(out, QStringLiteral(INSTALLER_PROGRAM), 0);
    appendFrom(out, carried.minimal, QFileInfo(program).size());
    return carried;
}

// One fresh install up to its first window, in milliseconds.
double firstWindowMs(const QString &program, const QString &systemRoot, QString *shown)
{
    // A fresh root each time: nothing installed, nothing unpacked yet.
    static int run = 0;
    const QString root = systemRoot + QStringLiteral("/run%1").arg(++run);
    QDir().mkpath(root);
    platform::setSystemRoot(root);
    auto *controller = new CInstallationController(std::make_unique<BenchFactory>(program));
    double elapsed = -1;
    {
        FirstShow first;
        CInstallerMainWindow window;
        QObject watchdog;
        QTimer::singleShot(60000, &watchdog, [] { QCoreApplication::exit(1); });
        QElapsedTimer timer;
        timer.start();
        window.setController(controller);
        if (QCoreApplication::exec() == 0)
            elapsed = double(timer.nsecsElapsed()) / 1e6;
        *shown = first.shown;
    }
    if (!controller->Shutdown(60000))
        qFatal("the controller did not stop");
    delete controller;
    QDir(root).removeRecursively();
    return elapsed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("megabytes"), QStringLiteral("Size of the large payload."),
                                        QStringLiteral("m"), QStringLiteral("100"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each payload."),
                                        QStringLiteral("r"), QStringLiteral("9"));
    const QCommandLineOption storeOption(QStringLiteral("store"),
                                         QStringLiteral("Store the payloads without compression."));
    parser.addOptions({sizeOption, runsOption, storeOption});
    parser.process(app);
    const qint64 megabytes = parser.value(sizeOption).toLongLong();
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const bool store = parser.isSet(storeOption);

    QTemporaryDir work;
    if (!work.isValid())
        qFatal("no temporary folder");
    std::printf("Writing the payloads (%lld MB, %s) ...\n", megabytes, store ? "stored" : "LZMA");
    std::fflush(stdout);
    const Carried small = makeInstallers(work.path(), QStringLiteral("small"), 4096, store);
    const Carried large = makeInstallers(work.path(), QStringLiteral("large"), megabytes * 1000 * 1000, store);
    std::printf("installer with small payload: %lld bytes\ninstaller with large payload: %lld bytes\n",
                QFileInfo(small.installer).size(), QFileInfo(large.installer).size());

    const QString systemRoot = work.filePath(QStringLiteral("sysroot"));
    struct Pair
    {
        const char *what;
        QString small;
        QString large;
        double smallMs = 0;
        double largeMs = 0;
    };
    Pair pairs[] = {{"behind the installer", small.installer, large.installer},
                    {"behind a minimal program", small.minimal, large.minimal}};
    QString shown;
    for (Pair &pair : pairs) {
        // The first run of each loads fonts, pictures and the style: not
        // counted.
        firstWindowMs(pair.small, systemRoot, &shown);
        firstWindowMs(pair.large, systemRoot, &shown);
        QList<double> smallRuns;
        QList<double> largeRuns;
        for (int i = 0; i < runs; ++i) {
            const double a = firstWindowMs(pair.small, systemRoot, &shown);
            const QString smallShown = shown;
            const double b = firstWindowMs(pair.large, systemRoot, &shown);
            if (a < 0 || b < 0 || smallShown != QLatin1String("CCopyFilesDlg") || shown != smallShown)
                qFatal("a run did not show the copy dialog first (%s, %s)", qPrintable(smallShown),
                       qPrintable(shown));
            smallRuns << a;
            largeRuns << b;
        }
        pair.smallMs = median(smallRuns);
        pair.largeMs = median(largeRuns);
    }

    std::printf("\nstart to first window (the copy dialog), median of %d runs:\n", runs);
    double checkedRatio = 0;
    for (const Pair &pair : pairs) {
        const double ratio = pair.smallMs > 0 ? pair.largeMs / pair.smallMs : 0;
        if (checkedRatio == 0)
            checkedRatio = ratio;
        std::printf("  %s:\n", pair.what);
        std::printf("    small payload (4 KB of packages): %8.1f ms\n", pair.smallMs);
        std::printf("    large payload (%lld MB of packages): %8.1f ms\n", megabytes, pair.largeMs);
        std::printf("    ratio: %.2f\n", ratio);
    }
    const bool ok = checkedRatio <= AllowedRatio;
    std::printf("behind the installer: ratio %.2f, allowed %.2f: %s\n", checkedRatio, AllowedRatio,
                ok ? "OK" : "TOO SLOW");
    return ok ? 0 : 1;
}
