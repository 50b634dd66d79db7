// The built program with a real payload, run fully silent against a
// temporary system root as a script would: install, a second run that
// removes the suite, install again and remove with /X, failing packages,
// the web-update check and a forced unpack.

#include "e2esuite.h"
#include "suitefixture.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/windowsinstaller.h"

#include "engine/payloadarchive.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace e2esuite;
using namespace suitefixture;

namespace {

const QString UninstallKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const QString kOlderStudioCode = QStringLiteral("{3A9C2E71-5B04-4D8F-A1E6-7C0B9D2F4E18}");
// The bytes a removal of the suite may write for the codecs' rollback
// journal to be written (the first registry write of the removal), but not
// the removal of their record that follows.
constexpr int kLimitAfterTheFirstJournal = 8192;

// The window's failure and message lines in a run's debug output.
QStringList windowLines(const RunResult &result)
{
    QStringList lines;
    const QStringList all = result.output.split(QLatin1Char('\n'));
    for (const QString &line : all) {
        if (line.startsWith(QLatin1String("CInstallerMainWindow: ")))
            lines << line;
    }
    return lines;
}

// Every file below the root's drive (relative path -> size and time of its
// last change) and what the registry database holds of HKLM, as another
// process reads them.
QStringList rootContents(const QString &root)
{
    QStringList contents = testsupport::storedRegistryRows(root, QStringLiteral("HKLM"));
    const QDir drive(root + QStringLiteral("/drive"));
    QDirIterator it(drive.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        contents << QStringLiteral("%1: %2 bytes, %3")
                        .arg(drive.relativeFilePath(info.filePath()))
                        .arg(info.size())
                        .arg(info.lastModified().toMSecsSinceEpoch());
    }
    return contents;
}

// Installed files and records of the suite in a root: empty once removed.
QStringList suiteLeftIn(const QString &root)
{
    QStringList left;
    for (const QString &folder : {QStringLiteral("Program Files"), QStringLiteral("Windows")}) {
        QDirIterator it(root + QStringLiteral("/drive/") + folder, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
    }
    // Windows Installer's records: the Uninstall entries and the stand-in's
    // own (the installed language is the program's, kept by design).
    const QStringList rows = testsupport::storedRegistryRows(root, QStringLiteral("HKLM"));
    for (const QString &code : {kStudioCode, kCodecsCode}) {
        for (const QString &row : rows.filter(code, Qt::CaseInsensitive)) {
            if (row.contains(QLatin1String("\\Uninstall\\")) || row.contains(QLatin1String("WindowsInstallerStandIn")))
                left << row;
        }
    }
    return left;
}

} // namespace

class tst_SilentRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installRemoveInstallForceRemove_data();
    void installRemoveInstallForceRemove();
    void forcedRemovalOfAnOlderMainProduct();
    void failedRunsSayWhy_data();
    void failedRunsSayWhy();
    // A payload package that is not the one the configuration names (its
    // product code or version) is not installed: the run says which file
    // and why, and ends.
    void packageOtherThanConfiguredIsRefused_data();
    void packageOtherThanConfiguredIsRefused();
    void otherModes();
    void hostilePayloads_data();
    void hostilePayloads();
    void withoutManufacturer_data();
    void withoutManufacturer();
    void actionThatCannotStartStopsNothing_data();
    void actionThatCannotStartStopsNothing();
    void copiedOrMovedRootActsOnItself();
    void forcedRemovalWithoutTheSuite_data();
    void forcedRemovalWithoutTheSuite();
    void removalBehindALinkThatLeadsOut_data();
    void removalBehindALinkThatLeadsOut();
    void failedRemovalSaysWhatStays_data();
    void failedRemovalSaysWhatStays();
    void partialInstallKeepsItsLanguage_data();
    void partialInstallKeepsItsLanguage();

private:
    // The installer of the two-package suite with this configuration, made
    // in the work folder's folder of that name; empty with error set when
    // it cannot be made.
    QString suiteInstaller(const QString &folderName, const QString &configuration, QString *error);
    // The suite with Codecs as an add-on (made once); empty, with a
    // warning, when it cannot be made.
    QString addOnInstaller();
    QString targetFile(const QString &relative) const;
    QString unpackRoot() const;
    void verifyInstalled(const QString &language);
    void verifyRemoved();

    QTemporaryDir m_work;
    QString m_program;
    // Corvane Studio 2.0.0: the main package's upgrade code under a product
    // code of its own.
    QString m_olderStudio;
    QString m_withoutManufacturer; // the suite whose configuration names no MANUFACTURER
    QString m_withAddOn;           // the suite with Codecs as an add-on
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_SilentRuns::initTestCase()
{
    QVERIFY(m_work.isValid());
    QString error;
    m_program = buildInstaller(m_work.path(), &error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
    Package older = studioPackage();
    older.productCode = kOlderStudioCode;
    older.version = QStringLiteral("2.0.0");
    m_olderStudio = m_work.filePath(QStringLiteral("studio-2.0.msi"));
    Suite suite(m_work.filePath(QStringLiteral("older")));
    QVERIFY2(suite.buildPackage(older, m_olderStudio, &error), qPrintable(error));
}

void tst_SilentRuns::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_SilentRuns::cleanup()
{
    m_root.reset();
}

QString tst_SilentRuns::addOnInstaller()
{
    if (m_withAddOn.isEmpty()) {
        QString error;
        m_withAddOn = suiteInstaller(QStringLiteral("addon"),
                                     twoPackageConfiguration().replace(QStringLiteral("MAINPACKAGE=PKG1\n"),
                                                                       QStringLiteral("MAINPACKAGE=PKG1\n"
                                                                                      "ADDONPACKAGES=PKG2\n")),
                                     &error);
        if (m_withAddOn.isEmpty())
            qWarning("the suite with an add-on cannot be made: %s", qPrintable(error));
    }
    return m_withAddOn;
}

QString tst_SilentRuns::suiteInstaller(const QString &folderName, const QString &configuration, QString *error)
{
    const QString folder = m_work.filePath(folderName);
    Suite suite(folder);
    if (!buildTwoPackageSuite(suite, error))
        return QString();
    if (!suite.setConfiguration(configuration)) {
        *error = QStringLiteral("the configuration cannot be written");
        return QString();
    }
    return suite.makePayloadProgram(error, QStringLiteral(INSTALLER_PROGRAM), folder + QStringLiteral("/setup"));
}

QString tst_SilentRuns::targetFile(const QString &relative) const
{
    return m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/") + relative);
}

QString tst_SilentRuns::unpackRoot() const
{
    return m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + kStudioCode + QLatin1Char('/'));
}

void tst_SilentRuns::verifyInstalled(const QString &language)
{
    QFile studio(targetFile(QStringLiteral("Studio/studio.txt")));
    QVERIFY(studio.open(QIODevice::ReadOnly));
    QCOMPARE(studio.readAll(), QByteArray("Corvane Studio 2.5.0\n"));
    QVERIFY(QFile::exists(targetFile(QStringLiteral("Codecs/codecs.txt"))));

    QCOMPARE(machineValue(UninstallKey + kStudioCode, QStringLiteral("DisplayName")), QStringLiteral("Corvane Studio"));
    QCOMPARE(machineValue(UninstallKey + kStudioCode, QStringLiteral("DisplayVersion")), QStringLiteral("2.5.0"));
    QCOMPARE(machineValue(UninstallKey + kStudioCode, QStringLiteral("Publisher")), QStringLiteral("Corvane"));
    QCOMPARE(machineValue(UninstallKey + kCodecsCode, QStringLiteral("DisplayName")), QStringLiteral("Corvane Codecs"));
    QCOMPARE(machineValue(UninstallKey + kCodecsCode, QStringLiteral("DisplayVersion")), QStringLiteral("1.2.0"));
    QCOMPARE(machineValue(QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + kStudioCode, QStringLiteral("LangID")),
             language);

    // The packages' Windows Installer logs, one per package.
    for (const QString &log : {QStringLiteral("Studio.log"), QStringLiteral("Codecs.log")}) {
        QFileInfo info(unpackRoot() + log);
        QVERIFY2(info.exists() && info.size() > 0, qPrintable(info.filePath()));
    }
}

void tst_SilentRuns::verifyRemoved()
{
    QVERIFY(!QFile::exists(targetFile(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(!QFile::exists(targetFile(QStringLiteral("Codecs/codecs.txt"))));
    QVERIFY(!machineKeyExists(UninstallKey + kStudioCode));
    QVERIFY(!machineKeyExists(UninstallKey + kCodecsCode));
}

void tst_SilentRuns::installRemoveInstallForceRemove_data()
{
    // Where the system starts no thread for the program, its work is done
    // on the thread that asks for it, with the same outcome.
    QTest::addColumn<bool>("noThreads");
    QTest::newRow("threads start") << false;
    QTest::newRow("no thread starts") << true;
}

void tst_SilentRuns::installRemoveInstallForceRemove()
{
    QFETCH(bool, noThreads);
    QProcessEnvironment environment;
    if (noThreads) {
#ifdef SANITIZED_BUILD
        QSKIP("a library loaded ahead of the sanitizer's runtime");
#endif
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(THREADS_REFUSED_PRELOAD));
        environment.insert(QStringLiteral("REFUSE_THREAD_STARTS"), QStringLiteral("1"));
    }
    const auto runWith = [&](const QStringList &arguments) {
        return run(m_program, m_root->path(), arguments, 120000, false, environment);
    };
    RunResult result = runWith({QStringLiteral("/S=1")});
    QVERIFY2(result.finished, qPrintable(result.output));
    QCOMPARE(result.status, QProcess::NormalExit);
    // Qt says so when it cannot start a thread.
    QCOMPARE(result.output.contains(QStringLiteral("Thread creation error")), noThreads);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY2(windowLines(result).isEmpty(), qPrintable(result.output));
    verifyInstalled(QStringLiteral("2057"));

    // A fully silent run on the installed suite removes it.
    result = runWith({QStringLiteral("/S=1")});
    QVERIFY2(result.finished, qPrintable(result.output));
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY2(windowLines(result).isEmpty(), qPrintable(result.output));
    verifyRemoved();

    result = runWith({QStringLiteral("/S=1"), QStringLiteral("/L=1031")});
    QVERIFY2(result.finished, qPrintable(result.output));
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    verifyInstalled(QStringLiteral("1031"));

    result = runWith({QStringLiteral("/S=1"), QStringLiteral("/X")});
    QVERIFY2(result.finished, qPrintable(result.output));
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY2(windowLines(result).isEmpty(), qPrintable(result.output));
    verifyRemoved();
}

void tst_SilentRuns::forcedRemovalOfAnOlderMainProduct()
{
    // An older Corvane Studio is installed, with the codecs; this installer
    // carries 2.5.0.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_olderStudio, QString()), 0L);
    QCOMPARE(windowsInstaller()->MsiInstallProduct(
                 m_work.filePath(QStringLiteral("payload/Packages/Codecs/Setup/codecs.msi")), QString()),
             0L);
    // Written as Windows writes it, on the system root's drive.
    const QString location = machineValue(UninstallKey + kOlderStudioCode, QStringLiteral("InstallLocation"));
    QVERIFY2(location.startsWith(QLatin1String("C:\\")), qPrintable(location));
    const QString olderFile = platform::localDrivePath(location) + QStringLiteral("Studio/studio.txt");
    QVERIFY2(QFile::exists(olderFile), qPrintable(olderFile));

    // /X removes the main package by its own product code, which is not the
    // installed one: the removal ends before it removes anything, as
    // Windows Installer would answer that it does not know the product,
    // says what is installed, and the older product stays as it was.
    const RunResult result = run(m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/X")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    QCOMPARE(windowLines(result),
             QStringList{QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. "
                                        "This action is only valid for products that are currently installed. "
                                        "Corvane Studio 2.0.0 is installed, not the version 2.5.0 this setup "
                                        "removes; nothing was removed. (1605)")});
    QVERIFY(uninstallEntryExists(kOlderStudioCode));
    QVERIFY(uninstallEntryExists(kCodecsCode));
    QCOMPARE(machineValue(UninstallKey + kOlderStudioCode, QStringLiteral("DisplayVersion")),
             QStringLiteral("2.0.0"));
    QFile file(olderFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Corvane Studio 2.0.0\n"));
}

void tst_SilentRuns::failedRunsSayWhy_data()
{
    QTest::addColumn<QString>("behaviour");  // msi-behaviour.ini
    QTest::addColumn<QString>("planted");    // a plain file put there before the run, below the root
    QTest::addColumn<QStringList>("arguments"); // after /S=1; @PATCH@: a file that is no patch
    QTest::addColumn<bool>("studioInstalled");
    QTest::addColumn<QStringList>("lines");  // the window's lines; @ROOT@: the root, @PATCH@: the file
    QTest::addColumn<int>("exitCode");       // 1 failed, 2 cancelled

    // The last line gives the failure, what Windows says of its code and
    // what stands in the way, then the code.
    const QString failed = QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. ");
    const QString fatal = failed + QStringLiteral("Fatal error during installation. (1603)");
    QTest::newRow("first package fails")
        << QStringLiteral("[%1]\nresult=1603\n").arg(kStudioCode) << QString() << QStringList() << false
        << QStringList{fatal} << 1;
    // The package that failed is rolled back; the one before it stays whole,
    // and the line says so.
    const QString advice = QStringLiteral("To complete Corvane Marl Suite, start the setup again and choose Repair; to "
                                          "remove it, choose Uninstall or start the setup with /X /S=1.");
    const QString codecsFailed = QStringLiteral("Corvane Marl Suite was not completely installed. These parts stay "
                                                "installed on your computer: Corvane Studio. Corvane Codecs could not "
                                                "be installed. ")
        + advice;
    QTest::newRow("second package fails")
        << QStringLiteral("[%1]\nresult=1603\n").arg(kCodecsCode) << QString() << QStringList() << true
        << QStringList{failed + QStringLiteral("Fatal error during installation. ") + codecsFailed
                       + QStringLiteral(" (1603)")}
        << 1;
    // Nobody is asked in a silent run: the question is written out and the
    // package goes on by its own rules. Its failure's code ends the last
    // line, with the error it sent.
    QTest::newRow("package asks, then fails")
        << QStringLiteral("[%1]\nresult=1603\nmessage1=error;0x0;Codecs need a newer player\n").arg(kCodecsCode)
        << QString() << QStringList() << true
        << QStringList{QStringLiteral("CInstallerMainWindow: Installer: Codecs need a newer player"),
                       failed + QStringLiteral("Fatal error during installation. Codecs need a newer player ")
                           + codecsFailed + QStringLiteral(" (1603)")}
        << 1;
    const QString cache =
        QStringLiteral("@ROOT@/drive/ProgramData/MarlInstallerCache/") + kStudioCode + QStringLiteral("/Packages/");
    QTest::newRow("a plain file at a package's folder in the cache")
        << QString() << QStringLiteral("drive/ProgramData/MarlInstallerCache/") + kStudioCode
               + QStringLiteral("/Packages/Studio")
        << QStringList() << false
        << QStringList{failed + cache
                       + QStringLiteral("Studio/Setup/studio.msi cannot be written: %1Studio is a plain file, not a "
                                        "folder; remove it (the next run makes the folder). (29)")
                             .arg(cache)}
        << 1;
    // One message: what stands there and what to do, with the code an
    // install gets for it.
    QTest::newRow("Config.Msi a plain file")
        << QString() << QStringLiteral("drive/Config.Msi") << QStringList() << false
        << QStringList{failed
                       + QStringLiteral("Fatal error during installation. @ROOT@/drive/Config.Msi is a file where "
                                        "Windows Installer keeps the files it sets aside while it works: remove the "
                                        "file. (1603)")}
        << 1;
    QTest::newRow("a patch that is no patch")
        << QString() << QString() << QStringList{QStringLiteral("/P=@PATCH@")} << false
        << QStringList{failed
                       + QStringLiteral("@PATCH@ is not a patch that can be applied: it is no Windows Installer "
                                        "patch package. (1636)")}
        << 1;
    // The second package answers 1602 (the user cancelled in Windows
    // Installer): the run ends as cancelled, and its last line says what
    // stays and what to do.
    QTest::newRow("second package cancels")
        << QStringLiteral("[%1]\nresult=1602\n").arg(kCodecsCode) << QString() << QStringList() << true
        << QStringList{QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite installation was "
                                      "cancelled. These parts stay installed on your computer: Corvane Studio. These "
                                      "parts are not installed: Corvane Codecs. ")
                       + advice}
        << 2;
}

void tst_SilentRuns::failedRunsSayWhy()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, planted);
    QFETCH(QStringList, arguments);
    QFETCH(bool, studioInstalled);
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);

    const QString patch = m_work.filePath(QStringLiteral("notapatch.msp"));
    QVERIFY(testsupport::writeFile(patch, "a text, not a patch"));
    lines.replaceInStrings(QStringLiteral("@ROOT@"), m_root->path());
    lines.replaceInStrings(QStringLiteral("@PATCH@"), patch);
    arguments.replaceInStrings(QStringLiteral("@PATCH@"), patch);
    if (!behaviour.isEmpty())
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")), behaviour.toUtf8()));
    if (!planted.isEmpty())
        QVERIFY(testsupport::writeFile(m_root->filePath(planted), "a person's own"));
    const RunResult result = run(m_program, m_root->path(), QStringList{QStringLiteral("/S=1")} + arguments);
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    QCOMPARE(windowLines(result), lines);
    // The code goes to the debug output: the window's line is the last one.
    QCOMPARE(result.output.trimmed().section(QLatin1Char('\n'), -1), lines.last());

    QVERIFY(!QFile::exists(targetFile(QStringLiteral("Codecs/codecs.txt"))));
    QVERIFY(!machineKeyExists(UninstallKey + kCodecsCode));
    QCOMPARE(QFile::exists(targetFile(QStringLiteral("Studio/studio.txt"))), studioInstalled);
    QCOMPARE(machineKeyExists(UninstallKey + kStudioCode), studioInstalled);
}

void tst_SilentRuns::packageOtherThanConfiguredIsRefused_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QString>("cacheFolder"); // the unpack root's folder: the main package's code
    QTest::addColumn<bool>("studioInstalled");
    QTest::addColumn<QString>("line");       // @CACHE@: the unpack root, as Windows names it

    const QString failed = QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. "
                                          "This installation package could not be opened. Contact the application "
                                          "vendor to verify that this is a valid Windows Installer package. ");
    const QString otherCode = QStringLiteral("{0F1E2D3C-4B5A-4968-8776-655443322110}");
    QString configuration = twoPackageConfiguration();
    configuration.replace(QStringLiteral("PRODUCTCODE=") + kStudioCode, QStringLiteral("PRODUCTCODE=") + otherCode);
    QTest::newRow("the main package's product code")
        << configuration << otherCode << false
        << failed
               + QStringLiteral("The package @CACHE@Packages\\Studio\\Setup\\studio.msi is Corvane Studio 2.5.0, not "
                                "the product the configuration names; nothing of it was installed. (1620)");
    configuration = twoPackageConfiguration();
    configuration.replace(QStringLiteral("VERSION=1.2.0"), QStringLiteral("VERSION=1.3.0"));
    QTest::newRow("the second package's version")
        << configuration << kStudioCode << true
        << failed
               + QStringLiteral("The package @CACHE@Packages\\Codecs\\Setup\\codecs.msi is Corvane Codecs 1.2.0, not "
                                "Corvane Codecs 1.3.0 as the configuration names; nothing of it was installed. "
                                "Corvane Marl Suite was not completely installed. These parts stay installed on your "
                                "computer: Corvane Studio. Corvane Codecs could not be installed. To complete Corvane "
                                "Marl Suite, start the setup again and choose Repair; to remove it, choose Uninstall "
                                "or start the setup with /X /S=1. (1620)");
}

void tst_SilentRuns::packageOtherThanConfiguredIsRefused()
{
    QFETCH(QString, configuration);
    QFETCH(QString, cacheFolder);
    QFETCH(bool, studioInstalled);
    QFETCH(QString, line);
    QString error;
    const QString setup = suiteInstaller(QStringLiteral("other-") + QString::number(qHash(configuration)),
                                         configuration, &error);
    QVERIFY2(!setup.isEmpty(), qPrintable(error));
    // The refusal names the package in the drive-letter form.
    line.replace(QStringLiteral("@CACHE@"),
                 QStringLiteral("C:\\ProgramData\\MarlInstallerCache\\") + cacheFolder + QLatin1Char('\\'));

    const RunResult result = run(setup, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    QCOMPARE(windowLines(result), QStringList{line});
    // Nothing of the package that is not the configuration's is installed;
    // what was installed before it stays, as the line says.
    QVERIFY(!QFile::exists(targetFile(QStringLiteral("Codecs/codecs.txt"))));
    QVERIFY(!machineKeyExists(UninstallKey + kCodecsCode));
    QCOMPARE(QFile::exists(targetFile(QStringLiteral("Studio/studio.txt"))), studioInstalled);
    QCOMPARE(machineKeyExists(UninstallKey + kStudioCode), studioInstalled);
}

void tst_SilentRuns::otherModes()
{
    // The suite asks for no web update: no check takes place (never "no
    // update"), nothing is installed.
    RunResult result = run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 2, qPrintable(result.output));
    QVERIFY(!QFile::exists(targetFile(QStringLiteral("Studio/studio.txt"))));

    // A folder of the person's, outside the root.
    QTemporaryDir persons;
    const QString unpacked = persons.filePath(QStringLiteral("unpacked"));
    result = run(m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/U=") + unpacked});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY(QFile::exists(unpacked + QStringLiteral("/Packages/Studio/Setup/studio.msi")));
    QVERIFY(QFile::exists(unpacked + QStringLiteral("/Installer/Configuration.icf")));
    QVERIFY(!QFile::exists(targetFile(QStringLiteral("Studio/studio.txt"))));
}

void tst_SilentRuns::hostilePayloads_data()
{
    QTest::addColumn<QString>("archive");
    // The regression inputs of the payload fuzz target: a sub-stream that
    // runs past its copied folder (the decoder looped for ever, with and
    // without a link entry behind the damage) and a header of a few bytes
    // that declares fifty million entries (gigabytes allocated).
    QTest::newRow("sub-stream past a copied folder") << QStringLiteral("substream-past-copied-folder.7z");
    QTest::newRow("link entry past a copied folder") << QStringLiteral("link-entry-past-copied-folder.7z");
    QTest::newRow("fifty million entries") << QStringLiteral("fifty-million-entries.7z");
}

void tst_SilentRuns::hostilePayloads()
{
    QFETCH(QString, archive);
    QFile program(QStringLiteral(INSTALLER_PROGRAM));
    QFile payload(QStringLiteral(PAYLOAD_REGRESSIONS_DIR "/") + archive);
    QVERIFY(program.open(QIODevice::ReadOnly));
    QVERIFY(payload.open(QIODevice::ReadOnly));
    const QString hostile = m_work.filePath(QStringLiteral("hostile/setup"));
    QVERIFY(testsupport::writeFile(hostile, program.readAll() + PackerMarker() + payload.readAll()));
    QVERIFY(QFile::setPermissions(hostile, program.permissions()));

    // The run ends with the initialisation error, in seconds: the time-out
    // is far below what the damaged payload used to cost.
    const RunResult result = run(hostile, m_root->path(), {QStringLiteral("/S=1")}, 30000);
    QVERIFY2(result.finished, "the run did not end");
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    QVERIFY(!QFile::exists(targetFile(QStringLiteral("Studio/studio.txt"))));
}

void tst_SilentRuns::withoutManufacturer_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("forced unpack") << QStringLiteral("unpack");
    QTest::newRow("install, then remove") << QStringLiteral("install");
}

void tst_SilentRuns::withoutManufacturer()
{
    QFETCH(QString, mode);
    if (m_withoutManufacturer.isEmpty()) {
        QString text = QStringLiteral("// A two-package suite without a maker's name\n") + twoPackageConfiguration();
        text.remove(QStringLiteral("MANUFACTURER=Corvane\n"));
        QString error;
        m_withoutManufacturer = suiteInstaller(QStringLiteral("nomanufacturer"), text, &error);
        QVERIFY2(!m_withoutManufacturer.isEmpty(), qPrintable(error));
    }

    // Only the installed language is kept below the maker's key: nothing
    // else in a run needs the name.
    if (mode == QLatin1String("unpack")) {
        QTemporaryDir persons;
        const QString unpacked = persons.filePath(QStringLiteral("unpacked"));
        const RunResult result =
            run(m_withoutManufacturer, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/U=") + unpacked});
        QVERIFY(result.finished);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY(QFile::exists(unpacked + QStringLiteral("/Packages/Studio/Setup/studio.msi")));
        QVERIFY(QFile::exists(unpacked + QStringLiteral("/Installer/Configuration.icf")));
        return;
    }
    RunResult result = run(m_withoutManufacturer, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(machineValue(UninstallKey + kStudioCode, QStringLiteral("DisplayVersion")), QStringLiteral("2.5.0"));
    QVERIFY(QFile::exists(targetFile(QStringLiteral("Codecs/codecs.txt"))));

    result = run(m_withoutManufacturer, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    verifyRemoved();
}

void tst_SilentRuns::actionThatCannotStartStopsNothing_data()
{
    QTest::addColumn<QString>("actions");    // the configuration's CUSTOMACTION segments
    QTest::addColumn<QStringList>("removal"); // arguments of the run that removes; none: install only
    QTest::addColumn<QString>("program");    // the action that cannot be started in the last run

    // Programs the payload does not carry: a package's own and a common one.
    QTest::newRow("install")
        << QStringLiteral("[CUSTOMACTION]\nFILENAME=welcome.sh\nEXECUTE=AfterInstall\nAFFECTEDPKG=PKG1\n"
                          "[CUSTOMACTION]\nFILENAME=hello.sh\nEXECUTE=BeforeInstall\n")
        << QStringList() << QStringLiteral("welcome.sh");
    const QString uninstallActions =
        QStringLiteral("[CUSTOMACTION]\nFILENAME=farewell.sh\nEXECUTE=BeforeUninstall\n"
                       "[CUSTOMACTION]\nFILENAME=bye.sh\nEXECUTE=AfterUninstall\nAFFECTEDPKG=PKG1\n");
    QTest::newRow("uninstall") << uninstallActions << QStringList{QStringLiteral("/S=1")}
                               << QStringLiteral("farewell.sh");
    QTest::newRow("forced uninstall") << uninstallActions
                                      << QStringList({QStringLiteral("/S=1"), QStringLiteral("/X")})
                                      << QStringLiteral("farewell.sh");
}

void tst_SilentRuns::actionThatCannotStartStopsNothing()
{
    // A custom action is best-effort: one whose program cannot be started
    // is passed over, with a line that names it and the system's reason,
    // and the operation runs to its end.
    QFETCH(QString, actions);
    QFETCH(QStringList, removal);
    QFETCH(QString, program);
    QString error;
    const QString setup = suiteInstaller(
        QStringLiteral("missingaction-")
            + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')),
        twoPackageConfiguration() + actions, &error);
    QVERIFY2(!setup.isEmpty(), qPrintable(error));
    const QString notStarted = QStringLiteral("the program %1 could not be started: The system cannot find the file "
                                              "specified. (2)");

    RunResult result = run(setup, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY2(windowLines(result).isEmpty(), qPrintable(result.output));
    verifyInstalled(QStringLiteral("2057"));
    if (removal.isEmpty()) {
        const QString line = notStarted.arg(unpackRoot() + QStringLiteral("Packages/Studio/CustomActions/") + program);
        QVERIFY2(result.output.contains(line), qPrintable(result.output));
        return;
    }

    result = run(setup, m_root->path(), removal);
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY2(windowLines(result).isEmpty(), qPrintable(result.output));
    const QString line = notStarted.arg(unpackRoot() + QStringLiteral("Installer/CommonCustomActions/") + program);
    QVERIFY2(result.output.contains(line), qPrintable(result.output));
    verifyRemoved();
}

void tst_SilentRuns::copiedOrMovedRootActsOnItself()
{
    // Roots side by side: the suite installed in one, which is then copied
    // as a whole.
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString original = parent.filePath(QStringLiteral("original"));
    const QString copy = parent.filePath(QStringLiteral("copy"));
    const QString moved = parent.filePath(QStringLiteral("moved"));
    RunResult result = run(m_program, original, {QStringLiteral("/S=1")});
    QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), original, copy}), 0);
    const QStringList before = rootContents(original);
    QVERIFY(!before.filter(QStringLiteral("Program Files/Corvane Studio/Studio/studio.txt: ")).isEmpty());
    QVERIFY(!suiteLeftIn(original).filter(QStringLiteral("Uninstall\\") + kStudioCode).isEmpty());

    // Removed from the copy: the copy ends clean, the original keeps every
    // file and record.
    result = run(m_program, copy, {QStringLiteral("/S=1"), QStringLiteral("/X")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY2(suiteLeftIn(copy).isEmpty(), qPrintable(suiteLeftIn(copy).join(QLatin1Char('\n'))));
    QCOMPARE(rootContents(original), before);

    // The original, moved elsewhere, removes its own suite.
    QVERIFY(QDir().rename(original, moved));
    result = run(m_program, moved, {QStringLiteral("/S=1"), QStringLiteral("/X")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY2(suiteLeftIn(moved).isEmpty(), qPrintable(suiteLeftIn(moved).join(QLatin1Char('\n'))));
}

void tst_SilentRuns::forcedRemovalWithoutTheSuite_data()
{
    QTest::addColumn<bool>("addOnInstalled"); // the add-on is installed, the suite's main package is not

    QTest::newRow("nothing installed") << false;
    QTest::newRow("only the add-on left") << true;
}

void tst_SilentRuns::forcedRemovalWithoutTheSuite()
{
    // /X on a root where the suite is not installed removes nothing, the
    // add-on least of all, and says so: Windows Installer's answer for a
    // product that is not installed, and the run fails.
    QFETCH(bool, addOnInstalled);
    QVERIFY(!addOnInstaller().isEmpty());
    if (addOnInstalled) {
        RunResult installed = run(m_withAddOn, m_root->path(), {QStringLiteral("/S=1")});
        QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(installed.output));
        QVERIFY(uninstallEntryExists(kCodecsCode));
        // The suite itself is removed; its add-on stays.
        installed = run(m_withAddOn, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/X")});
        QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(installed.output));
        QVERIFY(!uninstallEntryExists(kStudioCode));
        QVERIFY(uninstallEntryExists(kCodecsCode));
    }

    const RunResult result = run(m_withAddOn, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/X")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    const QStringList said = windowLines(result);
    QVERIFY2(!said.isEmpty()
                 && said.last().contains(
                     QStringLiteral("This action is only valid for products that are currently installed."))
                 && said.last().contains(QStringLiteral("(1605)")),
             qPrintable(result.output));
    QCOMPARE(uninstallEntryExists(kCodecsCode), addOnInstalled);
    QCOMPARE(QFile::exists(targetFile(QStringLiteral("Codecs/codecs.txt"))), addOnInstalled);
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_SilentRuns::removalBehindALinkThatLeadsOut_data()
{
    QTest::addColumn<QString>("moved"); // below the drive: moved out of the root, a link to it left in its place

    QTest::newRow("the suite's folder") << QStringLiteral("Program Files/Corvane Studio");
    QTest::newRow("Program Files") << QStringLiteral("Program Files");
}

void tst_SilentRuns::removalBehindALinkThatLeadsOut()
{
    // The installed files lie outside the root, behind a link: a removal
    // cannot take them away, so it removes nothing, fails, names the link,
    // and the products stay recorded. Nothing outside the root changes.
    QFETCH(QString, moved);
    RunResult result = run(m_program, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString link = m_root->filePath(QStringLiteral("drive/") + moved);
    const QString away = outside.filePath(QStringLiteral("moved"));
    QVERIFY(QDir().rename(link, away));
    QVERIFY(QFile::link(away, link));
    const QMap<QString, QByteArray> outsideBefore = testsupport::treeBelow(outside.path());

    result = run(m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/X")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    QVERIFY2(result.output.contains(link + QStringLiteral(" is a ")), qPrintable(result.output));
    QCOMPARE(testsupport::treeBelow(outside.path()), outsideBefore);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(uninstallEntryExists(kCodecsCode));
}

void tst_SilentRuns::failedRemovalSaysWhatStays_data()
{
    QTest::addColumn<bool>("withAddOn");        // the suite with Codecs as an add-on
    QTest::addColumn<QString>("installBehaviour"); // msi-behaviour.ini for the install before
    QTest::addColumn<QStringList>("arguments"); // of the run that removes the suite
    QTest::addColumn<QString>("behaviour");     // msi-behaviour.ini for it
    QTest::addColumn<QString>("systemIni");     // system.ini for it (empty: the default)
    QTest::addColumn<QString>("line");          // its last line; @ROOT@: the system root
    QTest::addColumn<bool>("codecsRemoved");    // or never installed
    QTest::addColumn<int>("exitCode");          // 1 failed, 2 cancelled

    // The codecs go first; Studio's removal then fails and is rolled back:
    // the last line names what went and what stays, and what to do, with
    // the code.
    const QString failed = QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. "
                                          "Fatal error during installation. ");
    const QString advice = QStringLiteral("To complete Corvane Marl Suite, start the setup again and choose Repair; to "
                                          "remove it, choose Uninstall or start the setup with /X /S=1.");
    const QString studioFails = QStringLiteral("[%1.remove]\nresult=1603\n").arg(kStudioCode);
    const QString codecsGone = failed
        + QStringLiteral("Corvane Marl Suite was not completely uninstalled. These parts were removed: Corvane "
                         "Codecs. These parts stay installed on your computer: Corvane Studio. ")
        + advice + QStringLiteral(" (1603)");
    const QString removeAgain = QStringLiteral("To remove Corvane Marl Suite, start the setup again and choose "
                                               "Uninstall, or start it with /X /S=1. (1603)");
    const QStringList forced{QStringLiteral("/S=1"), QStringLiteral("/X")};
    QTest::newRow("forced removal") << false << QString() << forced << studioFails << QString() << codecsGone << true
                                    << 1;
    QTest::newRow("a silent run on the installed suite") << false << QString() << QStringList{QStringLiteral("/S=1")}
                                                         << studioFails << QString() << codecsGone << true << 1;
    // Nothing went: what stays, and how to remove it.
    QTest::newRow("the first package fails")
        << false << QString() << forced << QStringLiteral("[%1.remove]\nresult=1603\n").arg(kCodecsCode) << QString()
        << failed
            + QStringLiteral("Corvane Marl Suite was not uninstalled. These parts stay installed on your computer: "
                             "Corvane Codecs, Corvane Studio. ")
            + removeAgain
        << false << 1;
    // A suite installed in part (the codecs failed at the install) says
    // the same of what there is.
    QTest::newRow("a suite installed in part")
        << false << QStringLiteral("[%1.install]\nresult=1603\n").arg(kCodecsCode) << forced << studioFails
        << QString()
        << failed
            + QStringLiteral("Corvane Marl Suite was not uninstalled. These parts stay installed on your computer: "
                             "Corvane Studio. ")
            + removeAgain
        << true << 1;
    // The add-on stays whatever the removal did, and the line says so.
    QTest::newRow("the suite's add-on")
        << true << QString() << forced << studioFails << QString()
        << failed
            + QStringLiteral("Corvane Marl Suite was not uninstalled. These parts stay installed on your computer: "
                             "Corvane Studio. These add-ons stay installed too, as removing the suite keeps them: "
                             "Corvane Codecs. ")
            + removeAgain
        << false << 1;
    // Studio's removal answers 1602 once the codecs went: the run ends as
    // cancelled, and says what went and what stays.
    QTest::newRow("the last package cancels")
        << false << QString() << QStringList{QStringLiteral("/S=1")}
        << QStringLiteral("[%1.remove]\nresult=1602\n").arg(kStudioCode) << QString()
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite uninstallation was cancelled. "
                          "These parts were removed: Corvane Codecs. These parts stay installed on your computer: "
                          "Corvane Studio. ")
            + advice
        << true << 2;
    // The store fills up once the codecs' journal is written: their record
    // cannot go, and the rollback puts their files back but cannot write
    // the record back either. The last line says that the rollback is kept,
    // what stands in its way and what to do.
    QTest::newRow("the store full during the first package")
        << false << QString() << forced << QString()
        << QStringLiteral("[disk]\nwriteLimit=%1\n").arg(kLimitAfterTheFirstJournal)
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. There is not "
                          "enough space on the disk. The rollback is not complete: @ROOT@/registry/registry.db lies "
                          "on a disk that is full (No space left on device); free space on it. It is kept, and the "
                          "next run finishes it. Corvane Marl Suite was not uninstalled. These parts stay installed "
                          "on your computer: Corvane Codecs, Corvane Studio. To remove Corvane Marl Suite, start the "
                          "setup again and choose Uninstall, or start it with /X /S=1. (112)")
        << false << 1;
}

void tst_SilentRuns::failedRemovalSaysWhatStays()
{
    QFETCH(bool, withAddOn);
    QFETCH(QString, installBehaviour);
    QFETCH(QStringList, arguments);
    QFETCH(QString, behaviour);
    QFETCH(QString, systemIni);
    QFETCH(QString, line);
    QFETCH(bool, codecsRemoved);
    QFETCH(int, exitCode);

    const QString program = withAddOn ? addOnInstaller() : m_program;
    QVERIFY(!program.isEmpty());
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")), installBehaviour.toUtf8()));
    RunResult result = run(program, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY2(result.finished && result.exitCode == (installBehaviour.isEmpty() ? 0 : 1), qPrintable(result.output));
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")), behaviour.toUtf8()));
    if (!systemIni.isEmpty())
        m_root->writeSystemIni(systemIni.toUtf8());

    result = run(program, m_root->path(), arguments);
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.output));
    QCOMPARE(result.output.trimmed().section(QLatin1Char('\n'), -1),
             line.replace(QStringLiteral("@ROOT@"), m_root->path()));
    // The line tells what the machine holds.
    QCOMPARE(uninstallEntryExists(kCodecsCode), !codecsRemoved);
    QCOMPARE(QFile::exists(targetFile(QStringLiteral("Codecs/codecs.txt"))), !codecsRemoved);
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(QFile::exists(targetFile(QStringLiteral("Studio/studio.txt"))));
}

void tst_SilentRuns::partialInstallKeepsItsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("result"); // of the codecs' install: 1602 cancels it, 1603 fails it
    QTest::addColumn<int>("exitCode");

    for (const char *language : {"2057", "1031", "1025"}) {
        QTest::addRow("%s, cancelled after Studio", language) << QString::fromLatin1(language) << 1602 << 2;
        QTest::addRow("%s, failed after Studio", language) << QString::fromLatin1(language) << 1603 << 1;
    }
}

// An install that ends after its first package (cancelled or failed)
// stores the language of the suite with it, as a whole install does; a
// later removal of what stays, given another /L, does not change it.
void tst_SilentRuns::partialInstallKeepsItsLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, result);
    QFETCH(int, exitCode);

    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1.install]\nresult=%2\n").arg(kCodecsCode).arg(result).toUtf8()));
    RunResult run = e2esuite::run(m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/L=") + language});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
    QVERIFY(machineKeyExists(UninstallKey + kStudioCode));
    QVERIFY(!machineKeyExists(UninstallKey + kCodecsCode));
    const QString key = QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + kStudioCode;
    QCOMPARE(machineValue(key, QStringLiteral("LangID")), language);

    // A silent run on what stays removes it, and keeps the language it
    // found (the value is the program's, kept by design).
    QVERIFY(QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini"))));
    run = e2esuite::run(m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/L=2057")});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!machineKeyExists(UninstallKey + kStudioCode));
    QCOMPARE(machineValue(key, QStringLiteral("LangID")), language);
}

QTEST_GUILESS_MAIN(tst_SilentRuns)
#include "tst_silentruns.moc"
