// Measures a silent install of a suite of three Windows Installer packages
// beside the real tools on the same files, side by side in one run:
//
// - the built installer carrying the suite as its payload, once in an
//   archive made by 7zz (one solid LZMA block) and once as makepayload
//   writes it, installing silently into a fresh system root, against
//   "7zz x" of the same archive followed by msiextract of its packages;
// - the installer started from a folder that a forced unpack left (no
//   payload: the packages are copied, then installed), against msiextract
//   of the same packages alone;
// - a second suite whose main package holds many small files (4,000 of
//   4 KiB by default), where the cost grows with the number of files rather
//   than the bytes: its silent install against 7zz x + msiextract, and the
//   system calls per file of each (counted by strace, where the machine
//   has it); its silent removal against rm -rf of the suite's folder; and
//   its main package alone through Windows Installer (bench_msicall): the
//   install, the repair (as the setup asks it, and of every file) and the
//   removal, per file, against msiextract of the package and rm -rf of what
//   it laid out.
//
// The installer carries the payload as it ships, stripped of the build's
// debug information (when strip is there). The suites are built at run
// time with wixl: a main package of many files (400, 100 MB by default,
// half of them text and the rest incompressible) and two small ones. Prints
// the best of the runs and the ratios; it asserts nothing.
//
// bench_install [--files N] [--megabytes M] [--small-files N] [--small-kib K] [--runs R]
//               [--keep FOLDER [--reuse]]
// --files 0 or --small-files 0 leaves that suite out.

#include "engine/payloadarchive.h"
#include "payloadwriter.h"

#include "benchkit.h"
#include "testsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchkit::runOrDie;
using benchkit::writeOrDie;

const QUuid kNamespace(QStringLiteral("{6f1c1d52-3a77-4c52-9d8e-2b1f0c9a4e10}"));

QString guid(const QString &name)
{
    return QUuid::createUuidV5(kNamespace, name).toString(QUuid::WithBraces).toUpper();
}

struct BenchPackage
{
    QString directory; // PACKAGEDIRECTORY, also the folder below INSTALLDIR
    QString name;      // PACKAGENAME
    int files = 0;
    qint64 bytes = 0;
    QString productCode() const { return guid(QStringLiteral("product ") + directory); }
    QString upgradeCode() const { return guid(QStringLiteral("upgrade ") + directory); }
};

// Files of a package below source: text in half of them, random bytes (as
// compressed media are) in the rest.
void makeFiles(const BenchPackage &package, const QString &source, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<QByteArray> words;
    for (int i = 0; i < 4000; ++i) {
        QByteArray word;
        const int length = 3 + int(random.bounded(8));
        for (int j = 0; j < length; ++j)
            word.append(char('a' + random.bounded(26)));
        words.append(word);
    }
    const qint64 perFile = std::max<qint64>(1, package.bytes / package.files);
    for (int i = 0; i < package.files; ++i) {
        const qint64 size = perFile / 2 + qint64(random.bounded(quint32(perFile)));
        QByteArray data;
        data.reserve(size + 16);
        if (i % 2 != 0) {
            data.resize((size + 3) & ~qint64(3));
            random.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
            data.truncate(size);
        } else {
            while (data.size() < size) {
                data.append(words.at(int(random.bounded(quint32(words.size())))));
                data.append(i % 8 == 0 ? '\n' : ' ');
            }
            data.truncate(size);
        }
        writeOrDie(source + QStringLiteral("/part%1/file%2.bin").arg(i / 50).arg(i), data);
    }
}

// A package source with one component per file, in folders of 50 files.
QByteArray packageSource(const BenchPackage &package)
{
    QByteArray wxs;
    wxs += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n";
    wxs += QStringLiteral("<Product Id=\"%1\" Name=\"Bench %2\" Language=\"1033\" Version=\"1.0.0\" "
                          "Manufacturer=\"Bench\" UpgradeCode=\"%3\">\n")
               .arg(package.productCode(), package.directory, package.upgradeCode())
               .toUtf8();
    wxs += "<Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"/>\n"
           "<Media Id=\"1\" Cabinet=\"data.cab\" EmbedCab=\"yes\"/>\n"
           "<Directory Id=\"TARGETDIR\" Name=\"SourceDir\">\n"
           "<Directory Id=\"ProgramFilesFolder\">\n"
           "<Directory Id=\"INSTALLDIR\" Name=\"Bench Suite\">\n";
    wxs += QStringLiteral("<Directory Id=\"PackageDir\" Name=\"%1\">\n").arg(package.directory).toUtf8();
    QByteArray features;
    for (int i = 0; i < package.files; ++i) {
        if (i % 50 == 0) {
            if (i > 0)
                wxs += "</Directory>\n";
            wxs += QStringLiteral("<Directory Id=\"Part%1\" Name=\"part%1\">\n").arg(i / 50).toUtf8();
        }
        wxs += QStringLiteral("<Component Id=\"C%1\" Guid=\"%2\"><File Id=\"F%1\" Name=\"file%1.bin\" "
                              "Source=\"files/part%3/file%1.bin\" KeyPath=\"yes\"/></Component>\n")
                   .arg(i)
                   .arg(guid(package.directory + QStringLiteral(" component %1").arg(i)))
                   .arg(i / 50)
                   .toUtf8();
        features += QStringLiteral("<ComponentRef Id=\"C%1\"/>\n").arg(i).toUtf8();
    }
    wxs += "</Directory>\n</Directory>\n</Directory>\n</Directory>\n</Directory>\n";
    wxs += "<Feature Id=\"Complete\" Level=\"1\">\n" + features + "</Feature>\n</Product>\n</Wix>\n";
    return wxs;
}

void buildPackage(const BenchPackage &package, const QString &work, const QString &payload, quint32 seed)
{
    const QString source = work + QStringLiteral("/source-") + package.directory;
    makeFiles(package, source + QStringLiteral("/files"), seed);
    writeOrDie(source + QStringLiteral("/package.wxs"), packageSource(package));
    const QString output = payload + QStringLiteral("/Packages/") + package.directory + QStringLiteral("/Setup/")
        + package.name;
    QDir().mkpath(QFileInfo(output).absolutePath());
    QString error;
    if (!testsupport::runWixl(source, QStringLiteral("package.wxs"), {}, output, &error))
        qFatal("%s", qPrintable(error));
    QDir(source).removeRecursively();
}

QString configuration(const QList<BenchPackage> &packages)
{
    QString text = QStringLiteral("[GENERAL]\n"
                                  "MANUFACTURER=Bench\n"
                                  "TARGETFOLDER=Bench Suite\n"
                                  "LANGUAGES=1031,2057\n"
                                  "DEFAULTLANGUAGE=2057\n"
                                  "EULAFILEPREFIX=eula_\n"
                                  "EULAFILEFORMAT=htm\n"
                                  "MAINPACKAGE=PKG1\n");
    for (int i = 0; i < packages.size(); ++i) {
        const BenchPackage &p = packages.at(i);
        text += QStringLiteral("[PKG%1]\nPACKAGENAME=%2\nPACKAGEDIRECTORY=%3\nVERSION=1.0.0\n"
                               "PRODUCTCODE=%4\nUPGRADECODE=%5\nTARGETOSS=WINXP,WINVISTA,WIN7\n")
                    .arg(i + 1)
                    .arg(p.name, p.directory, p.productCode(), p.upgradeCode());
    }
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Writes the program, the payload marker (unless the payload starts with
// it) and the payload one after the other.
void concatenate(const QString &target, const QString &program, const QString &archive, bool withMarker)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(target));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (const QString &part : {program, QString(), archive}) {
        if (part.isEmpty()) {
            if (withMarker)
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
    out.close();
    QFile::setPermissions(target, QFile::permissions(program));
}

// One measurement: what it does, timed, after a preparation that is not.
struct Measurement
{
    std::function<void()> prepare;
    std::function<void()> run;
    double best = 1e30;
};

// Runs the measurements in turns, so that a change in the machine's load
// meets all of them alike; each keeps its best time in milliseconds.
void measureInTurns(int runs, std::vector<Measurement *> measurements)
{
    for (int i = 0; i < runs; ++i) {
        for (Measurement *m : measurements) {
            m->prepare();
            QElapsedTimer timer;
            timer.start();
            m->run();
            m->best = std::min(m->best, double(timer.nsecsElapsed()) / 1e6);
        }
    }
}

int countFiles(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// The strace program, when the machine has it: the benchmark counts the
// system calls of a run with it.
QString strace()
{
    return QStandardPaths::findExecutable(QStringLiteral("strace"));
}

// The system calls of one run of program (its children too), counted by
// strace; -1 when strace is missing or its summary cannot be read.
qint64 systemCalls(const QString &program, const QStringList &args, const QProcessEnvironment &environment)
{
    const QString tracer = strace();
    if (tracer.isEmpty())
        return -1;
    QTemporaryDir folder;
    const QString summary = folder.filePath(QStringLiteral("calls.txt"));
    runOrDie(tracer, QStringList{QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("-o"), summary, program} + args,
             QString(), environment);
    QFile file(summary);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The last row: "100.00 seconds usecs/call calls errors total".
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    const QList<QByteArray> fields = lines.isEmpty() ? QList<QByteArray>() : lines.last().simplified().split(' ');
    if (fields.size() < 5 || fields.last() != "total")
        return -1;
    bool ok = false;
    const qint64 calls = fields.at(3).toLongLong(&ok);
    return ok ? calls : -1;
}

// One suite in its own folder below work: built there (or reused), then
// measured. With alone, the install of the 7zz payload against the raw
// tools only, and the system calls per file of both.
struct SuiteRun
{
    QString work;
    int files = 0;
    qint64 bytes = 0;
    int runs = 1;
    bool reuse = false;
    bool alone = false;
};

void benchSuite(const SuiteRun &suite)
{
    const QString installer = QStringLiteral(INSTALLER_PROGRAM);
    const QString work = suite.work;
    const QString payload = work + QStringLiteral("/payload");
    const QString archive = work + QStringLiteral("/suite.7z");
    const QString toolArchive = work + QStringLiteral("/suite-makepayload.bin");
    const bool reuse = suite.reuse && QFileInfo::exists(archive) && QFileInfo::exists(toolArchive);
    const QString fromSevenZip = work + QStringLiteral("/setup-7zz/setup");
    const QString fromTool = work + QStringLiteral("/setup-makepayload/setup");
    const QString unpacked = work + QStringLiteral("/unpacked");
    const QString root = work + QStringLiteral("/sysroot");
    const QString out = work + QStringLiteral("/out");
    benchkit::useOwnSystemRoot(root);

    // Directory names in archive order: the main package first, the two
    // small ones behind it, as they are configured.
    const QList<BenchPackage> packages = {
        {QStringLiteral("Marl"), QStringLiteral("marl.msi"), suite.files, suite.bytes},
        {QStringLiteral("Plugins"), QStringLiteral("plugins.msi"), 20, 2 * 1024 * 1024},
        {QStringLiteral("Sounds"), QStringLiteral("sounds.msi"), 20, 2 * 1024 * 1024},
    };
    int suiteFiles = 0;
    for (const BenchPackage &p : packages)
        suiteFiles += p.files;
    if (!reuse) {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        std::printf("suite: %d packages, the main one %d files and %.1f MB; building it with wixl\n",
                    int(packages.size()), suite.files, double(suite.bytes) / (1024 * 1024));
        std::fflush(stdout);
        for (int i = 0; i < packages.size(); ++i)
            buildPackage(packages.at(i), work, payload, quint32(20240601 + i));
        writeOrDie(payload + QStringLiteral("/Installer/Configuration.icf"),
                   testsupport::utf16le(configuration(packages)));
        writeOrDie(payload + QStringLiteral("/Installer/Eula/eula_eng.htm"), "<p>Licence</p>");
        writeOrDie(payload + QStringLiteral("/Installer/Eula/eula_ger.htm"), "<p>Lizenz</p>");
        writeOrDie(payload + QStringLiteral("/Installer/Teasers/Teasers.icf"), testsupport::utf16le(QString()));

        // One solid LZMA block (the payload reader takes LZMA, not 7-Zip's
        // default LZMA2 with filters).
        runOrDie(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-m0=LZMA"),
                                         QStringLiteral("-ms=on"), archive, QStringLiteral("Installer"),
                                         QStringLiteral("Packages")},
                 payload);
        // makepayload's archive behind an empty program: the marker, then
        // the archive.
        const QString empty = work + QStringLiteral("/empty-program");
        writeOrDie(empty, QByteArray());
        QString error;
        if (!WritePayloadProgram(empty, payload, toolArchive, CPayloadWriter::Compression::Lzma, &error))
            qFatal("makepayload: %s", qPrintable(error));
    }
    // The program as it ships: without the debug information of the build
    // (ten times the program's size), which the install would otherwise
    // copy into its cache.
    QString program = installer;
    const QString strip = QStandardPaths::findExecutable(QStringLiteral("strip"));
    if (!strip.isEmpty()) {
        program = work + QStringLiteral("/installer-stripped");
        runOrDie(strip, {QStringLiteral("-o"), program, installer});
    }
    concatenate(fromSevenZip, program, archive, true);
    concatenate(fromTool, program, toolArchive, false);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("INSTALLER_SYSROOT"), root);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto freshRoot = [&]() {
        QDir(root).removeRecursively();
        QDir(out).removeRecursively();
    };
    auto checkInstalled = [&]() {
        const int installed = countFiles(root + QStringLiteral("/drive/Program Files/Bench Suite"));
        if (installed != suiteFiles)
            qFatal("the install left %d files of %d", installed, suiteFiles);
    };
    auto silentInstall = [&](const QString &program) {
        runOrDie(program, {QStringLiteral("/S=1")}, QString(), environment);
        checkInstalled();
    };
    const QStringList sevenZipArguments{QStringLiteral("x"), QStringLiteral("-bd"), QStringLiteral("-y"),
                                        QStringLiteral("-o") + out + QStringLiteral("/payload"), archive};
    auto msiextractArguments = [&](const QString &folder, const BenchPackage &p) {
        return QStringList{QStringLiteral("-C"), out + QLatin1Char('/') + p.directory,
                           folder + QStringLiteral("/Packages/") + p.directory + QStringLiteral("/Setup/") + p.name};
    };
    auto msiextract = [&](const QString &folder) {
        for (const BenchPackage &p : packages)
            runOrDie(QStringLiteral("msiextract"), msiextractArguments(folder, p));
    };

    Measurement sevenZipTools{freshRoot, [&]() {
                                  runOrDie(QStringLiteral("7zz"), sevenZipArguments);
                                  msiextract(out + QStringLiteral("/payload"));
                              }};
    Measurement installSevenZip{freshRoot, [&]() { silentInstall(fromSevenZip); }};
    // The removal of what the install laid out, by the setup and by rm of
    // the suite's folder; and the main package alone through Windows
    // Installer: its install, repair and removal, against msiextract of it
    // and rm of what it laid out. Each starts from the disk synced, and a
    // repair or removal from the package installed.
    const QString suiteFolder = root + QStringLiteral("/drive/Program Files/Bench Suite");
    const QString mainPackage = payload + QStringLiteral("/Packages/Marl/Setup/marl.msi");
    const QString mainCode = packages.first().productCode();
    auto synced = [&]() {
        freshRoot();
        runOrDie(QStringLiteral("sync"), {});
    };
    auto installedSuite = [&]() {
        freshRoot();
        silentInstall(fromSevenZip);
        runOrDie(QStringLiteral("sync"), {});
    };
    auto msicall = [&](const QString &what, const QString &argument) {
        runOrDie(QStringLiteral(MSICALL_PROGRAM), {what, argument}, QString(), environment);
    };
    auto installedMain = [&]() {
        freshRoot();
        msicall(QStringLiteral("install"), mainPackage);
        runOrDie(QStringLiteral("sync"), {});
    };
    auto checkRemoved = [&]() {
        if (countFiles(suiteFolder) != 0)
            qFatal("the removal left %d files", countFiles(suiteFolder));
    };
    Measurement removeSetup{installedSuite, [&]() {
                                runOrDie(fromSevenZip, {QStringLiteral("/X"), QStringLiteral("/S=1")}, QString(),
                                         environment);
                                checkRemoved();
                            }};
    Measurement removeTool{installedSuite,
                           [&]() { runOrDie(QStringLiteral("rm"), {QStringLiteral("-rf"), suiteFolder}); }};
    Measurement extractMain{synced, [&]() {
                                runOrDie(QStringLiteral("msiextract"),
                                         {QStringLiteral("-C"), out + QStringLiteral("/Marl"), mainPackage});
                            }};
    Measurement installMain{synced, [&]() { msicall(QStringLiteral("install"), mainPackage); }};
    Measurement repairMain{installedMain, [&]() { msicall(QStringLiteral("repair"), mainCode); }};
    Measurement repairAllMain{installedMain, [&]() { msicall(QStringLiteral("repair-all"), mainCode); }};
    Measurement removeMain{installedMain, [&]() {
                               msicall(QStringLiteral("remove"), mainCode);
                               checkRemoved();
                           }};
    Measurement rmMain{installedMain, [&]() { runOrDie(QStringLiteral("rm"), {QStringLiteral("-rf"), suiteFolder}); }};
    if (suite.alone) {
        measureInTurns(suite.runs, {&sevenZipTools, &installSevenZip, &removeSetup, &removeTool, &extractMain,
                                    &installMain, &repairMain, &repairAllMain, &removeMain, &rmMain});
    } else {
        // A forced unpack leaves the payload's files and the program
        // without its payload; started from there, the installer copies
        // the packages.
        freshRoot();
        QDir(unpacked).removeRecursively();
        runOrDie(fromTool, {QStringLiteral("/S=1"), QStringLiteral("/U=") + unpacked}, QString(), environment);
        if (!QFileInfo(unpacked + QStringLiteral("/setup")).isExecutable())
            qFatal("the forced unpack left no program");
    }
    const QString unpackedProgram = unpacked + QStringLiteral("/setup");
    Measurement installTool{freshRoot, [&]() { silentInstall(fromTool); }};
    Measurement msiextractAlone{freshRoot, [&]() { msiextract(unpacked); }};
    Measurement installUnpacked{freshRoot, [&]() { silentInstall(unpackedProgram); }};
    if (!suite.alone)
        measureInTurns(suite.runs, {&sevenZipTools, &installSevenZip, &installTool, &msiextractAlone, &installUnpacked});

    std::printf("\nmain package %d files, %.1f MB, payload %.1f MB (7zz) and %.1f MB (makepayload), program %.1f MB%s\n",
                suite.files,
                double(QFileInfo(payload + QStringLiteral("/Packages/Marl/Setup/marl.msi")).size()) / 1048576.0,
                double(QFileInfo(archive).size()) / 1048576.0, double(QFileInfo(toolArchive).size()) / 1048576.0,
                double(QFileInfo(program).size()) / 1048576.0, program == installer ? "" : " (stripped)");
    std::printf("\n%-62s %10s\n",
                qPrintable(QStringLiteral("measurement (best of %1 runs, in turns)").arg(suite.runs)), "ms");
    if (suite.alone) {
        std::printf("%-62s %10.1f\n", "small files: 7zz x + msiextract", sevenZipTools.best);
        std::printf("%-62s %10.1f\n", "small files: silent install, payload made by 7zz", installSevenZip.best);
        std::printf("%-62s %10.2f\n", "  ratio install / (7zz x + msiextract)",
                    installSevenZip.best / sevenZipTools.best);
        std::printf("%-62s %10.1f\n", "small files: silent removal (/X /S=1)", removeSetup.best);
        std::printf("%-62s %10.1f\n", "small files: rm -rf of the suite's folder", removeTool.best);
        std::printf("%-62s %10.2f\n", "  ratio removal / install", removeSetup.best / installSevenZip.best);
        // The main package through Windows Installer alone, per file.
        const double perFile = 1000.0 / suite.files;
        std::printf("%-62s %10.1f\n", "main package alone: msiextract, us per file", extractMain.best * perFile);
        std::printf("%-62s %10.1f\n", "main package alone: install, us per file", installMain.best * perFile);
        std::printf("%-62s %10.1f\n", "main package alone: repair, us per file", repairMain.best * perFile);
        std::printf("%-62s %10.1f\n", "main package alone: repair of every file, us per file",
                    repairAllMain.best * perFile);
        std::printf("%-62s %10.1f\n", "main package alone: removal, us per file", removeMain.best * perFile);
        std::printf("%-62s %10.1f\n", "main package alone: rm -rf of its files, us per file", rmMain.best * perFile);
        // The system calls of one more run of each, per file of the suite.
        freshRoot();
        qint64 tools = systemCalls(QStringLiteral("7zz"), sevenZipArguments, environment);
        for (const BenchPackage &p : packages) {
            const qint64 calls = tools < 0 ? -1
                                           : systemCalls(QStandardPaths::findExecutable(QStringLiteral("msiextract")),
                                                         msiextractArguments(out + QStringLiteral("/payload"), p),
                                                         environment);
            tools = calls < 0 ? -1 : tools + calls;
        }
        freshRoot();
        const qint64 install = systemCalls(fromSevenZip, {QStringLiteral("/S=1")}, environment);
        checkInstalled();
        if (tools < 0 || install < 0) {
            std::printf("(system calls not counted: strace is missing or its summary was not read)\n");
        } else {
            std::printf("%-62s %10.1f\n", "  system calls per file, 7zz x + msiextract", double(tools) / suiteFiles);
            std::printf("%-62s %10.1f\n", "  system calls per file, silent install", double(install) / suiteFiles);
        }
        return;
    }
    std::printf("%-62s %10.1f\n", "7zz x of the 7zz archive + msiextract of its packages", sevenZipTools.best);
    std::printf("%-62s %10.1f\n", "silent install, payload made by 7zz", installSevenZip.best);
    std::printf("%-62s %10.2f\n", "  ratio install / (7zz x + msiextract)", installSevenZip.best / sevenZipTools.best);
    std::printf("%-62s %10.1f\n", "silent install, payload made by makepayload", installTool.best);
    std::printf("%-62s %10.2f\n", "  ratio install / (7zz x + msiextract)", installTool.best / sevenZipTools.best);
    std::printf("%-62s %10.1f\n", "msiextract of the packages in an unpacked folder", msiextractAlone.best);
    std::printf("%-62s %10.1f\n", "silent install from the unpacked folder", installUnpacked.best);
    std::printf("%-62s %10.2f\n", "  ratio install / msiextract", installUnpacked.best / msiextractAlone.best);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("Files of the main package."),
                                         QStringLiteral("n"), QStringLiteral("400"));
    const QCommandLineOption sizeOption(QStringLiteral("megabytes"), QStringLiteral("Size of the main package's files."),
                                        QStringLiteral("m"), QStringLiteral("100"));
    const QCommandLineOption smallFilesOption(QStringLiteral("small-files"),
                                              QStringLiteral("Files of the main package of the small-files suite "
                                                             "(0: none)."),
                                              QStringLiteral("n"), QStringLiteral("4000"));
    const QCommandLineOption smallSizeOption(QStringLiteral("small-kib"),
                                             QStringLiteral("Size of each of its files, in KiB."),
                                             QStringLiteral("k"), QStringLiteral("4"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per measurement (best counts)."),
                                        QStringLiteral("r"), QStringLiteral("3"));
    const QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Work in this folder and keep it."),
                                        QStringLiteral("folder"));
    const QCommandLineOption reuseOption(QStringLiteral("reuse"),
                                         QStringLiteral("With --keep: use the suites and payloads an earlier run "
                                                        "left in the folder."));
    parser.addOptions({filesOption, sizeOption, smallFilesOption, smallSizeOption, runsOption, keepOption,
                       reuseOption});
    parser.process(app);
    const int files = std::max(0, parser.value(filesOption).toInt());
    const qint64 bytes = std::max<qint64>(1, parser.value(sizeOption).toLongLong()) * 1024 * 1024;
    const int smallFiles = std::max(0, parser.value(smallFilesOption).toInt());
    const qint64 smallBytes = std::max<qint64>(1, parser.value(smallSizeOption).toLongLong()) * 1024 * smallFiles;
    const int runs = std::max(1, parser.value(runsOption).toInt());

    QTemporaryDir temp;
    const QString work = parser.isSet(keepOption) ? QDir(parser.value(keepOption)).absolutePath() : temp.path();
    const bool reuse = parser.isSet(keepOption) && parser.isSet(reuseOption);
    if (files > 0)
        benchSuite({work + QStringLiteral("/large"), files, bytes, runs, reuse, false});
    if (smallFiles > 0) {
        std::printf("\n");
        benchSuite({work + QStringLiteral("/small"), smallFiles, smallBytes, runs, reuse, true});
    }
    return 0;
}
