// Whole-program runs that are cut short or run out of room: the program
// killed at spread moments of an install and of a major upgrade, and a full
// disk, through the platform's write limit and, where the tests run as
// root, on a real small tmpfs. Afterwards every registered product has all
// its files, nothing of another product is left under the target, and no
// Windows Installer work folder is left. A registry database that cannot be
// read, or a Windows Installer that cannot work on the root, ends every run
// as a failure that names the cause, and changes nothing.

#include "e2esuite.h"
#include "suitefixture.h"

#include "platform/errors.h"
#include "platform/msi/msiproductstore.h"
#include "platform/session/session.h"
#include "platform/registry/registry.h"
#include "platform/gate/sysroot.h"
#include "platform/system/system.h"
#include "platform/msi/windowsinstaller.h"

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace e2esuite;
using namespace suitefixture;

namespace {

const QString kStudioV2 = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A6C}");
constexpr int kExtraFiles = 24;
const QString kDiskFull = QStringLiteral("There is not enough space on the disk.");

// The two-package suite with a main package of many files; second: its
// next version, a major upgrade under another product code.
QString buildSuite(const QString &work, bool second, QString *error)
{
    Suite suite(work);
    Package studio = studioPackage();
    studio.extraFiles = kExtraFiles;
    QString configuration = twoPackageConfiguration();
    if (second) {
        studio.productCode = kStudioV2;
        studio.version = QStringLiteral("2.6.0");
        configuration.replace(kStudioCode, kStudioV2).replace(QStringLiteral("VERSION=2.5.0"),
                                                              QStringLiteral("VERSION=2.6.0"));
    }
    if (!suite.addPackage(studio, error) || !suite.addPackage(codecsPackage(), error))
        return QString();
    const bool written = suite.setConfiguration(configuration)
        && suite.addFile(QStringLiteral("Installer/Eula/eula_eng.htm"), "<p>Licence</p>")
        && suite.addFile(QStringLiteral("Installer/Eula/eula_ger.htm"), "<p>Lizenz</p>")
        && suite.addFile(QStringLiteral("Installer/Teasers/Teasers.icf"), testsupport::utf16le(QString()));
    if (!written) {
        *error = QStringLiteral("cannot write the payload's files");
        return QString();
    }
    return suite.makePayloadProgram(error, QStringLiteral(INSTALLER_PROGRAM), work + QStringLiteral("/setup"));
}

qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        if (!files.fileName().endsWith(QLatin1String(".log")))
            bytes += files.fileInfo().size();
    }
    return bytes;
}

} // namespace

class tst_DurableRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void killedRunLeavesTheMachineWhole_data();
    void killedRunLeavesTheMachineWhole();
    void fullDiskEndsTheRunAndSaysSo_data();
    void fullDiskEndsTheRunAndSaysSo();
    void fullTmpfsEndsTheRunAndSaysSo_data();
    void fullTmpfsEndsTheRunAndSaysSo();
    void unreadableStoreEndsTheRunAndSaysWhy_data();
    void unreadableStoreEndsTheRunAndSaysWhy();
    void unusableRootEndsTheRunAndSaysWhy_data();
    void unusableRootEndsTheRunAndSaysWhy();
    void olderHivesOnAFullDiskStayUntilImported();
    void unpackAloneReadsNoStore_data();
    void unpackAloneReadsNoStore();

private:
    QString studioFolder() const
    {
        return m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/Studio/"));
    }
    int filesOfVersion(const QString &version) const;
    void checkInvariant();
    void installFirstVersion();

    QTemporaryDir m_work;
    QString m_first;
    QString m_second;
    qint64 m_cacheBytes = 0; // what a complete run unpacks into the cache
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_DurableRuns::initTestCase()
{
    QVERIFY(m_work.isValid());
    QString error;
    m_first = buildSuite(m_work.filePath(QStringLiteral("first")), false, &error);
    QVERIFY2(!m_first.isEmpty(), qPrintable(error));
    m_second = buildSuite(m_work.filePath(QStringLiteral("second")), true, &error);
    QVERIFY2(!m_second.isEmpty(), qPrintable(error));
    testsupport::TempSystemRoot scratch;
    const RunResult result = run(m_first, scratch.path(), {QStringLiteral("/S=1")});
    QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
    m_cacheBytes = folderBytes(scratch.filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache")));
    QVERIFY(m_cacheBytes > 0);
}

void tst_DurableRuns::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_DurableRuns::cleanup()
{
    m_root.reset();
}

int tst_DurableRuns::filesOfVersion(const QString &version) const
{
    const QByteArray first = QByteArray("Corvane Studio ") + version.toUtf8();
    int count = 0;
    for (int i = 1; i <= kExtraFiles; ++i) {
        QFile file(studioFolder() + QStringLiteral("extra%1.txt").arg(i));
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == first)
            ++count;
    }
    return count;
}

void tst_DurableRuns::checkInvariant()
{
    QStringList registeredFiles;
    for (const QString &code : {kStudioCode, kStudioV2, kCodecsCode}) {
        MsiProductRecord record;
        const long read = MsiProductStore::read(code, &record);
        QVERIFY2(read == ERROR_SUCCESS || read == ERROR_UNKNOWN_PRODUCT, qPrintable(QString::number(read)));
        if (read != ERROR_SUCCESS)
            continue;
        for (const QString &file : std::as_const(record.files))
            QVERIFY2(QFileInfo::exists(file), qPrintable(file + QStringLiteral(" of ") + code + QStringLiteral(" is missing")));
        if (code != kCodecsCode)
            QCOMPARE(filesOfVersion(record.version), kExtraFiles);
        registeredFiles += record.files;
    }
    // Every file belongs to a product, and no call's work is left.
    const QStringList stray = testsupport::strayInstallerFiles(*m_root, registeredFiles);
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(QLatin1Char(' '))));
}

void tst_DurableRuns::installFirstVersion()
{
    const RunResult result = run(m_first, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY2(result.finished && result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(filesOfVersion(QStringLiteral("2.5.0")), kExtraFiles);
}

void tst_DurableRuns::killedRunLeavesTheMachineWhole_data()
{
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<QString>("watched"); // the version whose files are counted
    QTest::addColumn<int>("count");       // killed once that many are there (or, when negative, gone)

    QTest::newRow("install, first files") << false << QStringLiteral("2.5.0") << 2;
    QTest::newRow("install, every file") << false << QStringLiteral("2.5.0") << kExtraFiles;
    QTest::newRow("upgrade, removal phase") << true << QStringLiteral("2.5.0") << -3;
    QTest::newRow("upgrade, install phase") << true << QStringLiteral("2.6.0") << 3;
    QTest::newRow("upgrade, every new file") << true << QStringLiteral("2.6.0") << kExtraFiles;
}

void tst_DurableRuns::killedRunLeavesTheMachineWhole()
{
    QFETCH(bool, upgrade);
    QFETCH(QString, watched);
    QFETCH(int, count);
    if (upgrade)
        installFirstVersion();
    // The main package's steps wait a while, so that the moment is caught.
    const QString program = upgrade ? m_second : m_first;
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\ndelay=100\n").arg(upgrade ? kStudioV2 : kStudioCode).toUtf8()));

    QProcess process;
    start(process, program, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(process.waitForStarted());
    if (count >= 0)
        QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(watched) >= count, 120000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(watched) <= kExtraFiles + count, 120000);
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    QVERIFY(process.waitForFinished());

    // The next call of the Windows Installer stand-in rolls the killed run
    // back first, and says so.
    setSystemRoot(m_root->path());
    DebugOutputCapture output;
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kStudioCode, QStringLiteral("VersionString"), &version),
             upgrade ? long(ERROR_SUCCESS) : long(ERROR_UNKNOWN_PRODUCT));
    QVERIFY2(!output.lines().filter(QStringLiteral("Windows Installer: rolled back the installation transaction")).isEmpty(),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kStudioV2, QStringLiteral("VersionString"), &version),
             long(ERROR_UNKNOWN_PRODUCT));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("2.5.0")), upgrade ? kExtraFiles : 0);
    // Neither the target folder (which the program made for the install)
    // nor the package cache's folder is left behind empty.
    QCOMPARE(testsupport::emptyInstallerFolders(m_root->path()), QStringList());

    // The same run again goes through.
    QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini")));
    const RunResult again = run(program, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY2(again.finished && again.exitCode == 0, qPrintable(again.output));
    setSystemRoot(m_root->path());
    checkInvariant();
    QCOMPARE(filesOfVersion(upgrade ? QStringLiteral("2.6.0") : QStringLiteral("2.5.0")), kExtraFiles);
    QCOMPARE(uninstallEntryExists(kStudioCode), !upgrade);
    QCOMPARE(uninstallEntryExists(kStudioV2), upgrade);
}

void tst_DurableRuns::fullDiskEndsTheRunAndSaysSo_data()
{
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<qint64>("limit");          // the bytes the run may write
    QTest::addColumn<bool>("beforeInstaller");  // the disk is full before Windows Installer runs
    QTest::addColumn<bool>("folderThere");      // the target folder is there (empty) before the run

    QTest::newRow("at the first write") << false << qint64(0) << true << false;
    QTest::newRow("during the unpack") << false << m_cacheBytes / 3 << true << false;
    QTest::newRow("during the unpack, the folder there before") << false << m_cacheBytes / 3 << true << true;
    QTest::newRow("in Windows Installer") << false << m_cacheBytes + 2000 << false << false;
    QTest::newRow("upgrade, in Windows Installer") << true << m_cacheBytes + 2000 << false << false;
}

void tst_DurableRuns::fullDiskEndsTheRunAndSaysSo()
{
    QFETCH(bool, upgrade);
    QFETCH(qint64, limit);
    QFETCH(bool, beforeInstaller);
    QFETCH(bool, folderThere);
    if (upgrade)
        installFirstVersion();
    // The target folder, and the folder the suite's configuration makes it
    // in.
    const QString target = m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio"));
    if (folderThere)
        QVERIFY(QDir().mkpath(target));
    m_root->writeSystemIni(QStringLiteral("[disk]\nwriteLimit=%1\n").arg(limit).toUtf8());

    const RunResult result = run(upgrade ? m_second : m_first, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    // The window's line (and with it the log's) names the full disk; the
    // last one, which ends the run, too, and gives the code.
    const QStringList said = result.output.split(QLatin1Char('\n')).filter(kDiskFull);
    QVERIFY2(!said.filter(QStringLiteral("CInstallerMainWindow: ")).isEmpty(), qPrintable(result.output));
    const QString last = result.output.trimmed().section(QLatin1Char('\n'), -1);
    const bool endsWithCode = QRegularExpression(QStringLiteral(" \\(\\d+\\)$")).match(last).hasMatch();
    QVERIFY2(last.startsWith(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. "))
                 && last.contains(kDiskFull) && endsWithCode,
             qPrintable(last));
    if (beforeInstaller)
        QVERIFY2(said.filter(QStringLiteral("Installation operation failed.")).size() == 1, qPrintable(result.output));
    // Before Windows Installer ran, the empty target folder this run made is
    // gone again, as a rollback of Windows Installer takes it away; one
    // that was there stays.
    if (beforeInstaller)
        QCOMPARE(QFileInfo::exists(target), folderThere);

    m_root->writeSystemIni(QByteArray());
    setSystemRoot(m_root->path());
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("2.5.0")), upgrade ? kExtraFiles : 0);
    QCOMPARE(filesOfVersion(QStringLiteral("2.6.0")), 0);
}

void tst_DurableRuns::fullTmpfsEndsTheRunAndSaysSo_data()
{
    QTest::addColumn<QString>("folder"); // below the root, on a small tmpfs
    QTest::addColumn<QByteArray>("size");

    // The main package's files do not fit on the target.
    QTest::newRow("target") << QStringLiteral("drive/Program Files") << QByteArray("16k");
    // The registry database runs out of room for the main package's journal
    // or for its record (SQLite's own "disk full").
    QTest::newRow("registry, journal") << QStringLiteral("registry") << QByteArray("64k");
    QTest::newRow("registry, product record") << QStringLiteral("registry") << QByteArray("88k");
}

void tst_DurableRuns::fullTmpfsEndsTheRunAndSaysSo()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, size);
    if (::geteuid() != 0)
        QSKIP("a tmpfs is mounted only where the tests run as root");
    SmallDisk disk(m_root->filePath(folder), size);
    if (!disk.mounted())
        QSKIP("no tmpfs can be mounted here");

    const RunResult result = run(m_first, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    QVERIFY2(!result.output.split(QLatin1Char('\n')).filter(kDiskFull).filter(QStringLiteral("CInstallerMainWindow: ")).isEmpty(),
             qPrintable(result.output));
    setSystemRoot(m_root->path());
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("2.5.0")), 0);
    // What failed is rolled back whole, also on a full disk.
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
}

void tst_DurableRuns::unreadableStoreEndsTheRunAndSaysWhy_data()
{
    QTest::addColumn<int>("store"); // UnreadableStore
    QTest::addColumn<QString>("operation");
    QTest::addColumn<long>("code");

    const struct
    {
        const char *name;
        UnreadableStore store;
        long code;
        bool everyOperation; // else the removal alone: SQLite finds the damage as for damaged pages
    } stores[] = {
        {"damaged pages", UnreadableStore::DamagedPages, ERROR_REGISTRY_CORRUPT, true},
        {"cut short", UnreadableStore::CutShort, ERROR_REGISTRY_CORRUPT, false},
        {"zeroed header", UnreadableStore::ZeroedHeader, ERROR_REGISTRY_CORRUPT, false},
        {"not a database", UnreadableStore::NotADatabase, ERROR_REGISTRY_CORRUPT, false},
        {"empty file", UnreadableStore::EmptyFile, ERROR_REGISTRY_CORRUPT, true},
        {"folder in its place", UnreadableStore::FolderInPlace, ERROR_ACCESS_DENIED, true},
        {"file in its folder's place", UnreadableStore::FolderIsFile, ERROR_REGISTRY_IO_FAILED, true},
        {"folder unreadable", UnreadableStore::FolderUnreadable, ERROR_ACCESS_DENIED, true},
        {"read-only mount", UnreadableStore::ReadOnlyMount, ERROR_ACCESS_DENIED, true},
        {"full disk", UnreadableStore::FullDisk, ERROR_DISK_FULL, true},
        // A link is never followed, and a link to nothing is no new root.
        {"link to another database", UnreadableStore::DatabaseLink, ERROR_REGISTRY_IO_FAILED, true},
        {"dangling link", UnreadableStore::DanglingLink, ERROR_REGISTRY_IO_FAILED, true},
        {"link loop", UnreadableStore::LinkLoop, ERROR_REGISTRY_IO_FAILED, false},
        {"folder a link", UnreadableStore::FolderLink, ERROR_REGISTRY_IO_FAILED, true},
        // As for a user who owns the root.
        {"database read-only", UnreadableStore::DatabaseReadOnly, ERROR_ACCESS_DENIED, true},
        {"folder written, not read", UnreadableStore::FolderWriteOnly, ERROR_ACCESS_DENIED, false},
        {"index a link", UnreadableStore::IndexLink, ERROR_ACCESS_DENIED, false},
        // SQLite would write into the file of the other name.
        {"log a hard link", UnreadableStore::LogHardLink, ERROR_ACCESS_DENIED, true},
        {"index a hard link", UnreadableStore::IndexHardLink, ERROR_ACCESS_DENIED, false},
        {"journal a hard link", UnreadableStore::JournalHardLink, ERROR_ACCESS_DENIED, false},
        {"database a hard link", UnreadableStore::DatabaseHardLink, ERROR_ACCESS_DENIED, false},
    };
    // A forced removal, a run on the installed suite (maintenance, which a
    // silent run answers with a removal) and an install's start-up checks.
    for (const auto &store : stores) {
        for (const char *operation : {"removal", "maintenance", "install"}) {
            if (store.everyOperation || qstrcmp(operation, "removal") == 0)
                QTest::addRow("%s, %s", operation, store.name)
                    << int(store.store) << QString::fromLatin1(operation) << store.code;
        }
    }
    // A root without a database (nothing installed), with something beside
    // its place that a new database would meet: an install's start-up.
    for (const auto &[name, store] : storesWithoutDatabase())
        QTest::addRow("install, %s", name.constData()) << int(store) << QStringLiteral("install")
                                                       << long(ERROR_ACCESS_DENIED);
}

void tst_DurableRuns::unreadableStoreEndsTheRunAndSaysWhy()
{
    QFETCH(int, store);
    QFETCH(QString, operation);
    QFETCH(long, code);
    const bool installed = operation != QLatin1String("install");
    if (installed) {
        installFirstVersion();
    } else {
        // A root whose database holds something, though not the suite.
        RegKeyHolder key;
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Other"), KEY_ALL_ACCESS,
                                            key.out()),
                 long(ERROR_SUCCESS));
        for (int i = 0; i < 300; ++i)
            QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("v%1").arg(i), REG_SZ,
                                               regStringData(QStringLiteral("value %1").arg(i).repeated(8))),
                     long(ERROR_SUCCESS));
    }
    std::unique_ptr<SmallDisk> disk;
    QString error;
    bool skip = false;
    const auto unspoiled = qScopeGuard([this, store] { unspoilStore(m_root->path(), UnreadableStore(store)); });
    const bool spoiled = spoilStore(m_root->path(), UnreadableStore(store), &disk, &error, &skip);
    if (skip)
        QSKIP(qPrintable(error));
    QVERIFY2(spoiled, qPrintable(error));
    const QMap<QString, QByteArray> before = rootSnapshot(m_root->path());
    const QStringList entriesBefore = storeEntries(m_root->path());

    QStringList arguments{QStringLiteral("/S=1"), QStringLiteral("/TEST")};
    if (operation == QLatin1String("removal"))
        arguments << QStringLiteral("/X");
    const RunResult result = run(m_first, m_root->path(), arguments, 120000,
                                 needsPermissionsHold(UnreadableStore(store)));
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    // The window (a silent run's line), the log and the trace name the
    // cause; nothing speaks of an interrupted installation, for there is
    // none.
    const QString cause = QStringLiteral("%1 (%2)").arg(system()->FormatMessage(quint32(code))).arg(code);
    const QStringList lines = result.output.split(QLatin1Char('\n'));
    // The person's message gives the code's text, the store's file and
    // what stands there (a full disk's own text says all), then the code.
    const QStringList said = lines.filter(QStringLiteral("CInstallerMainWindow: "))
                                 .filter(QStringLiteral("Installation operation failed. ")
                                         + system()->FormatMessage(quint32(code)));
    QVERIFY2(said.size() == 1, qPrintable(result.output));
    QVERIFY2(said.first().endsWith(QStringLiteral(" (%1)").arg(code)), qPrintable(said.first()));
    if (UnreadableStore(store) != UnreadableStore::FullDisk)
        QVERIFY2(said.first().contains(QStringLiteral("The registry database ") + m_root->path()),
                 qPrintable(said.first()));
    QVERIFY2(!lines.filter(QStringLiteral("Windows Installer: the installed products cannot be read: ") + cause)
                  .isEmpty(),
             qPrintable(result.output));
    QVERIFY2(!lines.filter(QStringLiteral("CInstallationController: the installed products cannot be read, ec = %1")
                               .arg(code))
                  .isEmpty(),
             qPrintable(result.output));
    QVERIFY2(lines.filter(QStringLiteral("cannot be rolled back")).isEmpty(), qPrintable(result.output));
    // Nothing was removed or installed, nothing was made or copied (no
    // target folder, no cache), and the store is as it was.
    QCOMPARE(filesOfVersion(QStringLiteral("2.5.0")), installed ? kExtraFiles : 0);
    QCOMPARE(QFileInfo::exists(studioFolder() + QStringLiteral("studio.txt")), installed);
    QCOMPARE(rootSnapshot(m_root->path()), before);
    // A store that is told before it is opened gets no log or index beside
    // it either.
    if (UnreadableStore(store) >= UnreadableStore::DatabaseLink)
        QCOMPARE(storeEntries(m_root->path()), entriesBefore);
}

void tst_DurableRuns::unusableRootEndsTheRunAndSaysWhy_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("cause"); // how the run names it; {drive}: the root's drive

    // Nothing was interrupted: Windows Installer has no folder to set files
    // aside in.
    QTest::newRow("Config.Msi a file")
        << "file" << "{drive}/Config.Msi is a file where Windows Installer keeps the files it sets aside while it "
                     "works: remove the file.";
    QTest::newRow("Config.Msi a link")
        << "link" << "{drive}/Config.Msi is a symbolic link where Windows Installer keeps the files it sets aside "
                     "while it works: remove the link.";
    // An install was killed, then Program Files moved to another place and
    // a link left in its place.
    QTest::newRow("Program Files moved away after a killed install")
        << "moved" << "{drive}/Program Files is a symbolic link that leads out of the system root's drive, where an "
                      "interrupted installation has files to put back: remove the link and move the folder it "
                      "stands for back in its place.";
    // A removal was killed, then its work folder, which holds the files it
    // set aside, made read-only: the run, as a user who is not root, names
    // that folder and what to do.
    QTest::newRow("the work folder of a killed removal read-only")
        << "read-only" << "An interrupted installation cannot be rolled back: {work} cannot be written by this user "
                          "(mode 0555); give this user the right to read, write and search it.";
}

void tst_DurableRuns::unusableRootEndsTheRunAndSaysWhy()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, cause);
    const QString drive = m_root->filePath(QStringLiteral("drive"));
    cause.replace(QLatin1String("{drive}"), drive);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString work = drive + QStringLiteral("/Config.Msi");
    const QString programFiles = drive + QStringLiteral("/Program Files");
    const QString moved = outside.filePath(QStringLiteral("Program Files"));
    if (obstacle == QLatin1String("file")) {
        QVERIFY(testsupport::writeFile(work, "a person's own"));
    } else if (obstacle == QLatin1String("link")) {
        QVERIFY(QFile::link(outside.path(), work));
    } else {
        // An install killed once some of its files are laid out; a removal
        // once it set some aside.
        const bool removal = obstacle == QLatin1String("read-only");
        if (removal)
            installFirstVersion();
        const QString behaviour = m_root->filePath(QStringLiteral("msi-behaviour.ini"));
        QVERIFY(testsupport::writeFile(behaviour, QStringLiteral("[%1]\ndelay=100\n").arg(kStudioCode).toUtf8()));
        QProcess process;
        start(process, m_first, m_root->path(),
              removal ? QStringList{QStringLiteral("/S=1"), QStringLiteral("/X")} : QStringList{QStringLiteral("/S=1")});
        QVERIFY(process.waitForStarted());
        if (removal)
            QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("2.5.0")) <= kExtraFiles - 3, 120000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("2.5.0")) >= 3, 120000);
        process.kill();
        QVERIFY(process.waitForFinished());
        QVERIFY(QFile::remove(behaviour));
        if (obstacle == QLatin1String("moved")) {
            QVERIFY(QDir().rename(programFiles, moved));
            QVERIFY(QFile::link(moved, programFiles));
        }
    }
    // The killed install's own work folder, read-only (its rights come back
    // when the test ends).
    const bool readOnly = obstacle == QLatin1String("read-only");
    const QStringList calls = QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QString callFolder = readOnly && calls.size() == 1 ? work + QLatin1Char('/') + calls.first() : QString();
    const auto reopened = qScopeGuard([callFolder] {
        if (!callFolder.isEmpty())
            ::chmod(QFile::encodeName(callFolder).constData(), 0755);
    });
    if (readOnly) {
        QVERIFY2(!callFolder.isEmpty(), qPrintable(calls.join(QLatin1Char(' '))));
        QCOMPARE(::chmod(QFile::encodeName(callFolder).constData(), 0555), 0);
        cause.replace(QLatin1String("{work}"), callFolder);
    }
    // Windows Installer's lock file is made by the first call that looks
    // for what a call that did not end left; the database is compared by
    // what it stores (the killed run's log is taken into it when it is
    // opened again).
    auto snapshot = [this]() {
        QMap<QString, QByteArray> entries = rootSnapshot(m_root->path());
        entries.remove(QStringLiteral("msi-install.lock"));
        for (const QString &file : {QStringLiteral("registry/registry.db"), QStringLiteral("registry/registry.db-wal")})
            entries.remove(file);
        entries.insert(QStringLiteral("HKLM"),
                       testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM")).join(QLatin1Char('\n')).toUtf8());
        return entries;
    };
    const QMap<QString, QByteArray> before = snapshot();
    const QMap<QString, QByteArray> outsideBefore = rootSnapshot(outside.path());

    // The silent run's line names what stands in the way and what to do,
    // with the code an install gets for it (the trace gives the query's);
    // nothing speaks of an interrupted installation where none was.
    // Nothing is made or changed.
    const RunResult result = run(m_first, m_root->path(), {QStringLiteral("/S=1")}, 120000, readOnly);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    const QString code = QString::number(ERROR_BAD_CONFIGURATION);
    QVERIFY2(result.output.contains(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation "
                                                   "failed. %1 %2 (%3)\n")
                                        .arg(system()->FormatMessage(quint32(ERROR_INSTALL_FAILURE)), cause)
                                        .arg(ERROR_INSTALL_FAILURE)),
             qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("Windows Installer: %1 (%2)\n").arg(cause, code)),
             qPrintable(result.output));
    if (obstacle != QLatin1String("moved") && !readOnly)
        QVERIFY2(!result.output.contains(QLatin1String("interrupted")), qPrintable(result.output));
    const QMap<QString, QByteArray> after = snapshot();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(before.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(after.keys(), before.keys());
    QCOMPARE(rootSnapshot(outside.path()), outsideBefore);

    // Done as it says, the run goes through.
    if (obstacle == QLatin1String("moved")) {
        QVERIFY(QFile::remove(programFiles));
        QVERIFY(QDir().rename(moved, programFiles));
    } else if (readOnly) {
        QCOMPARE(::chmod(QFile::encodeName(callFolder).constData(), 0700), 0);
    } else {
        QVERIFY(QFile::remove(work));
    }
    const RunResult again = run(m_first, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY2(again.finished && again.exitCode == 0, qPrintable(again.output));
    setSystemRoot(m_root->path());
    checkInvariant();
    // After the removal's rollback the suite is installed, and a silent run
    // removes it.
    QCOMPARE(filesOfVersion(QStringLiteral("2.5.0")), readOnly ? 0 : kExtraFiles);
}

void tst_DurableRuns::unpackAloneReadsNoStore_data()
{
    QTest::addColumn<int>("store"); // UnreadableStore
    QTest::addColumn<bool>("updatedCache"); // the cache holds a web update's configuration

    QTest::newRow("damaged pages") << int(UnreadableStore::DamagedPages) << false;
    QTest::newRow("not a database") << int(UnreadableStore::NotADatabase) << false;
    QTest::newRow("folder in its place") << int(UnreadableStore::FolderInPlace) << false;
    QTest::newRow("not a database, after a web update") << int(UnreadableStore::NotADatabase) << true;
}

// An unpack alone needs nothing of the store of installed products: on a
// root whose store cannot be read it unpacks the payload, and neither reads
// nor names the store.
void tst_DurableRuns::unpackAloneReadsNoStore()
{
    QFETCH(int, store);
    QFETCH(bool, updatedCache);
    installFirstVersion();
    if (updatedCache) {
        // The next version's description of the main package, as a web
        // update leaves it in the cache: telling whether it describes what
        // is installed takes the store.
        QString configuration = twoPackageConfiguration();
        configuration.replace(kStudioCode, kStudioV2)
            .replace(QStringLiteral("VERSION=2.5.0"), QStringLiteral("VERSION=2.6.0"))
            .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/")
                                                        + kStudioCode + QStringLiteral("/Installer/Configuration.icf")),
                                       testsupport::utf16le(configuration)));
    }
    std::unique_ptr<SmallDisk> disk;
    QString error;
    bool skip = false;
    const auto unspoiled = qScopeGuard([this, store] { unspoilStore(m_root->path(), UnreadableStore(store)); });
    const bool spoiled = spoilStore(m_root->path(), UnreadableStore(store), &disk, &error, &skip);
    if (skip)
        QSKIP(qPrintable(error));
    QVERIFY2(spoiled, qPrintable(error));
    const QMap<QString, QByteArray> before = rootSnapshot(m_root->path());

    QTemporaryDir unpacked;
    QVERIFY(unpacked.isValid());
    const RunResult result = run(m_first, m_root->path(),
                                 {QStringLiteral("/S=1"), QStringLiteral("/TEST"), QStringLiteral("/U=") + unpacked.path()});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY(QFile::exists(unpacked.filePath(QStringLiteral("Installer/Configuration.icf"))));
    const QStringList lines = result.output.split(QLatin1Char('\n'));
    QVERIFY2(lines.filter(QStringLiteral("Registry: ")).isEmpty(), qPrintable(result.output));
    QVERIFY2(lines.filter(QStringLiteral("GetInstalledLanguage")).isEmpty(), qPrintable(result.output));
    QCOMPARE(rootSnapshot(m_root->path()), before);
}

void tst_DurableRuns::olderHivesOnAFullDiskStayUntilImported()
{
    // Hive files of an older build, with more data than the disk has room
    // for.
    const QByteArray hive = QStringLiteral(R"({"name": "", "keys": [ { "name": "SOFTWARE", "keys": [
        { "name": "Older", "values": [ { "name": "Blob", "type": "REG_BINARY", "hex": "%1" },
                                       { "name": "Text", "type": "REG_SZ", "text": "kept" } ] } ] } ]})")
                                .arg(QString::fromLatin1(QByteArray(100000, '\xAB').toHex()))
                                .toUtf8();
    const QString file = m_root->filePath(QStringLiteral("registry/HKLM.json"));
    QVERIFY(testsupport::writeFile(file, hive));
    m_root->writeSystemIni("[disk]\nwriteLimit=50000\n");

    const RunResult result = run(m_first, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    const QStringList lines = result.output.split(QLatin1Char('\n'));
    QVERIFY2(!lines.filter(QStringLiteral("Registry: the hive files of an older build"))
                  .filter(QStringLiteral("cannot be imported: ") + kDiskFull + QStringLiteral(" (112)"))
                  .isEmpty(),
             qPrintable(result.output));
    QVERIFY2(!lines.filter(QStringLiteral("CInstallerMainWindow: "))
                  .filter(QStringLiteral("Installation operation failed. ") + kDiskFull + QStringLiteral(" (112)"))
                  .isEmpty(),
             qPrintable(result.output));
    QVERIFY2(lines.filter(QStringLiteral("cannot be rolled back")).isEmpty(), qPrintable(result.output));
    // Nothing is half imported: the hive file stays as it was, the
    // database holds none of it, nothing was installed.
    QCOMPARE(testsupport::readFile(file), hive);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".bak")));
    QCOMPARE(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM")), QStringList());
    QCOMPARE(filesOfVersion(QStringLiteral("2.5.0")), 0);

    // With room, the next run imports it and installs.
    m_root->writeSystemIni(QByteArray());
    const RunResult again = run(m_first, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY2(again.finished && again.exitCode == 0, qPrintable(again.output));
    QCOMPARE(testsupport::readFile(file + QStringLiteral(".bak")), hive);
    QVERIFY(!QFileInfo::exists(file));
    setSystemRoot(m_root->path());
    QCOMPARE(machineValue(QStringLiteral("SOFTWARE\\Older"), QStringLiteral("Text")), QStringLiteral("kept"));
    QCOMPARE(filesOfVersion(QStringLiteral("2.5.0")), kExtraFiles);
}

QTEST_GUILESS_MAIN(tst_DurableRuns)
#include "tst_durableruns.moc"
