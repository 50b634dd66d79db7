// Measures how long a fresh install takes from the start of the run (the
// window takes over the controller) to the first window on screen (the copy
// dialog), with a payload of a few kilobytes and with a large one. The
// payload's size should hardly matter: the configuration is read from the
// front of the archive and only the installer's own files are copied before
// the dialog shows.
//
// The payloads are carried by the built installer, as they ship, and by a
// minimal program. Opening a large payload still costs a little more than a
// small one behind either; what the benchmark judges is that it costs no
// more behind the installer than behind the minimal program, measured in
// the same run.
//
// Prints the medians and their ratios (large / small payload); exits with 1
// when the installer's ratio is more than AllowedQuotient times the minimal
// program's ratio of the same run, in two measurements one after the other.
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

// The installer's own fixed costs are larger than the minimal program's, so
// the same cost of a large payload makes a smaller ratio behind it: the
// quotient of the two ratios was about 0.8 on a lightly loaded machine.
// Other work on the machine scatters it: in 79 measurements with the
// machine loaded by builds (a load of 5 to 26 on 8 cores) it lay between
// 0.35 and 1.82; 3 of them were above 1.5, and no two in a row. So a
// measurement that fails is made once more (see main): a cost of the large
// payload that only the installer pays shows in both.
constexpr double AllowedQuotient = 1.5;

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

// Each payload behind one program.
struct Pair
{
    const char *what;
    QString small;
    QString large;
    double smallMs = 0;
    double largeMs = 0;
    double ratio() const { return smallMs > 0 ? largeMs / smallMs : 0; }
};

// Runs rounds of the four runs (each payload behind each program) and keeps
// the medians. The runs of a round follow one another, so a machine that
// slows down for a while slows both programs alike.
void measure(Pair &installer, Pair &minimal, int runs, const QString &systemRoot)
{
    Pair *const pairs[] = {&installer, &minimal};
    QList<double> smallRuns[2];
    QList<double> largeRuns[2];
    QString shown;
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < 2; ++p) {
            const double a = firstWindowMs(pairs[p]->small, systemRoot, &shown);
            const QString smallShown = shown;
            const double b = firstWindowMs(pairs[p]->large, systemRoot, &shown);
            if (a < 0 || b < 0 || smallShown != QLatin1String("CCopyFilesDlg") || shown != smallShown)
                qFatal("a run did not show the copy dialog first (%s, %s)", qPrintable(smallShown),
                       qPrintable(shown));
            smallRuns[p] << a;
            largeRuns[p] << b;
        }
    }
    for (int p = 0; p < 2; ++p) {
        pairs[p]->smallMs = median(smallRuns[p]);
        pairs[p]->largeMs = median(largeRuns[p]);
    }
}

// Prints the medians and ratios; answers the installer's ratio divided by
// the minimal program's.
double report(const Pair &installer, const Pair &minimal, int runs, qint64 megabytes)
{
    std::printf("\nstart to first window (the copy dialog), median of %d runs:\n", runs);
    for (const Pair *pair : {&installer, &minimal}) {
        std::printf("  %s:\n", pair->what);
        std::printf("    small payload (4 KB of packages): %8.1f ms\n", pair->smallMs);
        std::printf("    large payload (%lld MB of packages): %8.1f ms\n", megabytes, pair->largeMs);
        std::printf("    ratio: %.2f (the large payload costs %.1f ms more)\n", pair->ratio(),
                    pair->largeMs - pair->smallMs);
    }
    const double quotient = minimal.ratio() > 0 ? installer.ratio() / minimal.ratio() : 0;
    std::printf("ratio behind the installer / ratio behind the minimal program: %.2f, allowed %.2f: %s\n",
                quotient, AllowedQuotient, quotient > 0 && quotient <= AllowedQuotient ? "OK" : "TOO SLOW");
    return quotient;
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
    Pair installer{"behind the installer", small.installer, large.installer};
    Pair minimal{"behind a minimal program", small.minimal, large.minimal};
    // The first run of each loads fonts, pictures and the style: not
    // counted.
    QString shown;
    for (const Pair *pair : {&installer, &minimal}) {
        firstWindowMs(pair->small, systemRoot, &shown);
        firstWindowMs(pair->large, systemRoot, &shown);
    }
    measure(installer, minimal, runs, systemRoot);
    double quotient = report(installer, minimal, runs, megabytes);
    bool ok = quotient > 0 && quotient <= AllowedQuotient;
    if (!ok) {
        // Other work on the machine can make one measurement fail on its
        // own: a fault shows in a second one too.
        std::printf("\nmeasured once more:\n");
        measure(installer, minimal, runs, systemRoot);
        quotient = report(installer, minimal, runs, megabytes);
        ok = quotient > 0 && quotient <= AllowedQuotient;
    }
    return ok ? 0 : 1;
}
