// The Windows Installer stand-in when things go wrong underneath it: a
// process killed in the middle of an install, an upgrade or a removal, a
// full disk, a product store that cannot be read or written.

#include "platform/diskspace.h"
#include "platform/errors.h"
#include "platform/msiproductstore.h"
#include "platform/registry.h"
#include "platform/registry_linux.h"
#include "platform/session.h"
#include "platform/sysroot.h"
#include "platform/windowsinstaller.h"

#include "msitestpackage.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace platform;

namespace {

const QString kProductV1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString kProductV2 = QStringLiteral("{22222222-2222-3333-4444-555555555555}");
constexpr int kExtraFiles = 16;

// Run as a child process: one Windows Installer call on the root, which the
// test kills at a moment of its choosing.
int runChild(const QString &root, const QString &command, const QString &argument)
{
    setSystemRoot(root);
    if (command == QLatin1String("install"))
        return int(windowsInstaller()->MsiInstallProduct(argument, QString()));
    return int(windowsInstaller()->MsiConfigureProductEx(argument, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                         QString()));
}

// The registry stand-in with deletes of one key failing, as on a disk
// that fails under the registry.
class FailingDeleteRegistry : public Registry
{
public:
    explicit FailingDeleteRegistry(const QString &failingKey)
        : m_failingKey(failingKey)
    {
    }
    long RegCreateKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result, bool *created) override
    {
        return m_registry.RegCreateKeyEx(key, subKey, access, result, created);
    }
    long RegOpenKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result) override
    {
        return m_registry.RegOpenKeyEx(key, subKey, access, result);
    }
    long RegCloseKey(RegKey key) override { return m_registry.RegCloseKey(key); }
    long RegQueryValueEx(RegKey key, const QString &name, quint32 *type, QByteArray *data) override
    {
        return m_registry.RegQueryValueEx(key, name, type, data);
    }
    long RegSetValueEx(RegKey key, const QString &name, quint32 type, const QByteArray &data) override
    {
        return m_registry.RegSetValueEx(key, name, type, data);
    }
    long RegDeleteValue(RegKey key, const QString &name) override { return m_registry.RegDeleteValue(key, name); }
    long RegDeleteKey(RegKey key, const QString &subKey) override { return m_registry.RegDeleteKey(key, subKey); }
    long RegDeleteTree(RegKey key, const QString &subKey) override
    {
        if (subKey.compare(m_failingKey, Qt::CaseInsensitive) == 0)
            return ERROR_REGISTRY_IO_FAILED;
        return m_registry.RegDeleteTree(key, subKey);
    }
    long RegEnumKeyEx(RegKey key, quint32 index, QString *name) override
    {
        return m_registry.RegEnumKeyEx(key, index, name);
    }
    long RegEnumValue(RegKey key, quint32 index, QString *name, quint32 *type, QByteArray *data) override
    {
        return m_registry.RegEnumValue(key, index, name, type, data);
    }
    long CreateTransaction(RegTransaction *transaction) override { return m_registry.CreateTransaction(transaction); }
    long CommitTransaction(RegTransaction transaction) override { return m_registry.CommitTransaction(transaction); }
    long RollbackTransaction(RegTransaction transaction) override
    {
        return m_registry.RollbackTransaction(transaction);
    }
    long CloseTransaction(RegTransaction transaction) override { return m_registry.CloseTransaction(transaction); }
    long RegCreateKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                                RegKey *result, bool *created) override
    {
        return m_registry.RegCreateKeyTransacted(key, subKey, access, transaction, result, created);
    }
    long RegOpenKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                              RegKey *result) override
    {
        return m_registry.RegOpenKeyTransacted(key, subKey, access, transaction, result);
    }

private:
    LinuxRegistry m_registry;
    QString m_failingKey;
};

// Answers every message as a silent run does and keeps the error texts.
struct Answers
{
    QStringList errors;
    static int handler(void *context, quint32 type, const QString &text)
    {
        if ((type & INSTALLMESSAGE_TYPEMASK) == INSTALLMESSAGE_ERROR)
            static_cast<Answers *>(context)->errors << text;
        return (type & INSTALLMESSAGE_TYPEMASK) == INSTALLMESSAGE_PROGRESS ? IDOK : 0;
    }
};

} // namespace

class tst_MsiDurability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void killedCallIsRolledBackByTheNextOne_data();
    void killedCallIsRolledBackByTheNextOne();
    void workFoldersOfEndedProcessesAreRemoved();
    void journalThatCannotBeReadKeepsWhatItMovedAside();
    void storeThatCannotBeReadIsNoUnknownProduct();
    void removalFailsWhenTheRecordCannotGo();
    void fullDiskRollsBackAndSaysSo_data();
    void fullDiskRollsBackAndSaysSo();

private:
    QString appFolder() const { return m_root->filePath(QStringLiteral("drive/Program Files/Sample App/")); }
    // Files of the product under the target whose text names the version.
    int filesOfVersion(const QString &version) const;
    // Every registered product has all its files, nothing else lies under
    // the target, and no work folder is left.
    void checkInvariant();
    void damageRegistry();

    QTemporaryDir m_packages;
    QString m_v1;
    QString m_v2;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_MsiDurability::initTestCase()
{
    QVERIFY(m_packages.isValid());
    msitest::PackageSpec v1;
    v1.extraFiles = kExtraFiles;
    msitest::PackageSpec v2 = v1;
    v2.productCode = kProductV2;
    v2.version = QStringLiteral("2.0.0");
    v2.appText = "app 2.0.0\n";
    QString error;
    m_v1 = msitest::buildPackage(m_packages.path(), v1, QStringLiteral("v1.msi"), &error);
    QVERIFY2(!m_v1.isEmpty(), qPrintable(error));
    m_v2 = msitest::buildPackage(m_packages.path(), v2, QStringLiteral("v2.msi"), &error);
    QVERIFY2(!m_v2.isEmpty(), qPrintable(error));
}

void tst_MsiDurability::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QVERIFY(m_root->isValid());
}

void tst_MsiDurability::cleanup()
{
    windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    setDiskWriteLimit(-1);
    setRegistry(nullptr);
    m_root.reset();
}

int tst_MsiDurability::filesOfVersion(const QString &version) const
{
    int count = 0;
    for (int i = 1; i <= kExtraFiles; ++i) {
        QFile file(appFolder() + QStringLiteral("extra%1.txt").arg(i));
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().endsWith(version.toUtf8()))
            ++count;
    }
    return count;
}

void tst_MsiDurability::checkInvariant()
{
    QStringList registeredFiles;
    for (const QString &code : {kProductV1, kProductV2}) {
        MsiProductRecord record;
        const long read = MsiProductStore::read(code, &record);
        QVERIFY(read == ERROR_SUCCESS || read == ERROR_UNKNOWN_PRODUCT);
        if (read != ERROR_SUCCESS)
            continue;
        const QString version = code == kProductV1 ? QStringLiteral("1.0.0") : QStringLiteral("2.0.0");
        QCOMPARE(filesOfVersion(version), kExtraFiles);
        for (const QString &file : std::as_const(record.files))
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QVERIFY(QFileInfo::exists(record.localPackage));
        registeredFiles += record.files;
    }
    // Every file belongs to a product, and no call's work is left.
    const QStringList stray = testsupport::strayInstallerFiles(*m_root, registeredFiles);
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(QLatin1Char(' '))));
}

void tst_MsiDurability::killedCallIsRolledBackByTheNextOne_data()
{
    QTest::addColumn<bool>("v1Installed");
    QTest::addColumn<QString>("command"); // what the killed process does
    QTest::addColumn<int>("momentKind");  // 0: journal written, 1: v1 files laid out, 2: v2 files, 3: v1 files gone
    QTest::addColumn<int>("count");

    QTest::newRow("install, nothing changed yet") << false << QStringLiteral("install v1") << 0 << 0;
    QTest::newRow("install, first files") << false << QStringLiteral("install v1") << 1 << 2;
    QTest::newRow("install, every file") << false << QStringLiteral("install v1") << 1 << kExtraFiles;
    QTest::newRow("upgrade, removal phase") << true << QStringLiteral("install v2") << 3 << 3;
    QTest::newRow("upgrade, install phase") << true << QStringLiteral("install v2") << 2 << 3;
    QTest::newRow("upgrade, every new file") << true << QStringLiteral("install v2") << 2 << kExtraFiles;
    QTest::newRow("removal") << true << QStringLiteral("remove v1") << 3 << 5;
}

void tst_MsiDurability::killedCallIsRolledBackByTheNextOne()
{
    QFETCH(bool, v1Installed);
    QFETCH(QString, command);
    QFETCH(int, momentKind);
    QFETCH(int, count);

    if (v1Installed) {
        QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
        QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
    }
    // Every step waits a while, so that the moments can be caught.
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\ndelay=150\n[%2]\ndelay=150\n").arg(kProductV1, kProductV2).toUtf8()));

    const QStringList words = command.split(QLatin1Char(' '));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MSI_CHILD_ROOT"), m_root->path());
    environment.insert(QStringLiteral("MSI_CHILD_COMMAND"), words.at(0));
    environment.insert(QStringLiteral("MSI_CHILD_ARGUMENT"),
                       words.at(0) == QLatin1String("remove") ? kProductV1
                                                              : (words.at(1) == QLatin1String("v1") ? m_v1 : m_v2));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());

    const QDir work(m_root->filePath(QStringLiteral("drive/Config.Msi")));
    switch (momentKind) {
    case 0:
        // The package is extracted and the journal written before the
        // first step, which waits.
        QTRY_VERIFY_WITH_TIMEOUT(!testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
                                      .filter(QStringLiteral("WindowsInstallerStandIn\\Journal\\"))
                                      .isEmpty(),
                                 60000);
        break;
    case 1:
        QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("1.0.0")) >= count, 60000);
        break;
    case 2: {
        QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("2.0.0")) >= count, 60000);
        // The older product stays registered until the new one is.
        MsiProductRecord older;
        QCOMPARE(MsiProductStore::read(kProductV1, &older), long(ERROR_SUCCESS));
        break;
    }
    default:
        QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("1.0.0")) <= kExtraFiles - count, 60000);
        break;
    }
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();
    QVERIFY(child.waitForFinished());

    // The next call of the stand-in, in another process, rolls the killed
    // one back before anything else and says so.
    setSystemRoot(m_root->path());
    DebugOutputCapture output;
    QString version;
    const long expected = v1Installed ? long(ERROR_SUCCESS) : long(ERROR_UNKNOWN_PRODUCT);
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version), expected);
    QVERIFY2(output.lines().filter(QStringLiteral("Windows Installer: rolled back the installation transaction"))
                     .size() == 1,
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV2, QStringLiteral("VersionString"), &version),
             long(ERROR_UNKNOWN_PRODUCT));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), v1Installed ? kExtraFiles : 0);

    // And the machine works on from there.
    QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini")));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v2, QString()), long(ERROR_SUCCESS));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("2.0.0")), kExtraFiles);
}

void tst_MsiDurability::workFoldersOfEndedProcessesAreRemoved()
{
    // A process killed before it wrote its journal leaves its work folder
    // (the extracted package); so may an older build.
    const QString work = m_root->filePath(QStringLiteral("drive/Config.Msi/"));
    QVERIFY(testsupport::writeFile(work + QStringLiteral("999999999-1-1/staging/f0"), QByteArray(1000, 'x')));
    QVERIFY(testsupport::writeFile(work + QStringLiteral("rollback-Ab12Cd/b1"), QByteArray("old")));
    DebugOutputCapture output;
    QString value;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
             long(ERROR_UNKNOWN_PRODUCT));
    QCOMPARE(output.lines().filter(QStringLiteral("Windows Installer: removed the work folder")).size(), 2);
    QVERIFY(!QFileInfo::exists(work));
}

void tst_MsiDurability::journalThatCannotBeReadKeepsWhatItMovedAside()
{
    // The journal of a process that no longer runs, with steps that cannot
    // be read: nothing can be undone, so neither the journal nor the file
    // it moved aside, the only copy of what stood there, may go.
    const QString id = QStringLiteral("999999999-1-1");
    const QString backup = m_root->filePath(QStringLiteral("drive/Config.Msi/%1/b1").arg(id));
    QVERIFY(testsupport::writeFile(backup, QByteArray("the file as it was")));
    const QString journal = QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Journal\\") + id;
    {
        RegKeyHolder key;
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, journal, KEY_ALL_ACCESS, key.out(), nullptr),
                 long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("Process"), REG_SZ,
                                           regStringData(QStringLiteral("999999999 1"))),
                 long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("Folder"), REG_SZ,
                                           regStringData(QFileInfo(backup).path())),
                 long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("Steps"), REG_BINARY, QByteArray("[{\"kind\"")),
                 long(ERROR_SUCCESS));
    }

    DebugOutputCapture output;
    QString value;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
             long(ERROR_BAD_CONFIGURATION));
    QVERIFY2(!output.lines().filter(QStringLiteral("cannot read the steps of the installation transaction")).isEmpty(),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo::exists(backup));
    RegKeyHolder kept;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, journal, KEY_READ, kept.out()), long(ERROR_SUCCESS));
}

void tst_MsiDurability::damageRegistry()
{
    // Let go of the database first (another root), then damage it.
    QTemporaryDir elsewhere;
    setSystemRoot(elsewhere.path());
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    const QString database = m_root->filePath(QStringLiteral("registry/registry.db"));
    const QByteArray bytes = testsupport::readFile(database);
    QVERIFY(testsupport::writeFile(database, bytes.left(bytes.size() / 2)));
    setSystemRoot(m_root->path());
}

void tst_MsiDurability::storeThatCannotBeReadIsNoUnknownProduct()
{
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    damageRegistry();
    // Every query answers the store's own error, which names the damage;
    // nothing speaks of an interrupted installation, for there is none.
    DebugOutputCapture output;
    QString value;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("InstallSource"), &value),
             long(ERROR_REGISTRY_CORRUPT));
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV2, QStringLiteral("InstallSource"), &value),
             long(ERROR_REGISTRY_CORRUPT));
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"), 0, 0,
                                                        &value),
             long(ERROR_REGISTRY_CORRUPT));
    QCOMPARE(windowsInstaller()->MsiGetComponentPath(kProductV1, QStringLiteral("{12345678-1234-1234-1234-123456789012}"),
                                                     &value),
             int(INSTALLSTATE_BADCONFIG));
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_REGISTRY_CORRUPT));
    const QStringList lines = output.lines();
    QVERIFY2(!lines.filter(QStringLiteral("Windows Installer: the installed products cannot be read: The configuration "
                                          "registry database is corrupt. (1015)"))
                  .isEmpty(),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.filter(QStringLiteral("cannot be rolled back")).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    // Nothing was removed on the strength of a store that cannot be read.
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
}

void tst_MsiDurability::removalFailsWhenTheRecordCannotGo()
{
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    FailingDeleteRegistry failing(MsiProductStore::uninstallKey(kProductV1));
    setRegistry(&failing);
    Answers answers;
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);

    const long result =
        windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString());
    QCOMPARE(result, long(ERROR_INSTALL_FAILURE));
    QVERIFY2(answers.errors.filter(QStringLiteral("Error 1402.")).size() == 1,
             qPrintable(answers.errors.join(QLatin1Char('\n'))));
    setRegistry(nullptr);
    // Still registered, and with all its files back.
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
}

void tst_MsiDurability::fullDiskRollsBackAndSaysSo_data()
{
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<int>("percent"); // of the bytes the call writes

    // In turn the extraction, the journal, the cached package and the
    // product's record run out of space.
    for (bool upgrade : {false, true}) {
        for (int percent : {1, 10, 40, 80, 97})
            QTest::addRow("%s, %d%%", upgrade ? "upgrade" : "install", percent) << upgrade << percent;
    }
}

void tst_MsiDurability::fullDiskRollsBackAndSaysSo()
{
    QFETCH(bool, upgrade);
    QFETCH(int, percent);
    // What the call writes when there is room, on a root of its own.
    qint64 needed = 0;
    {
        testsupport::TempSystemRoot scratch;
        if (upgrade)
            QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
        setDiskWriteLimit(qint64(1) << 40);
        QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v2, QString()), long(ERROR_SUCCESS));
        needed = diskBytesWritten();
        setDiskWriteLimit(-1);
    }
    QVERIFY(needed > 10000);
    const qint64 limit = needed * percent / 100;
    setSystemRoot(m_root->path());
    if (upgrade)
        QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    Answers answers;
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    const QString log = m_root->filePath(QStringLiteral("install.log"));
    QCOMPARE(windowsInstaller()->MsiEnableLog(INSTALLLOGMODE_ERROR | INSTALLLOGMODE_VERBOSE, log, 0),
             long(ERROR_SUCCESS));
    setDiskWriteLimit(limit);

    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v2, QString()), long(ERROR_DISK_FULL));
    QVERIFY2(answers.errors.filter(QStringLiteral("There is not enough space on the disk.")).size() == 1,
             qPrintable(answers.errors.join(QLatin1Char('\n'))));
    QVERIFY(testsupport::readFile(log).contains("There is not enough space on the disk."));
    setDiskWriteLimit(-1);
    windowsInstaller()->MsiEnableLog(0, QString(), 0);

    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV2, QStringLiteral("VersionString"), &version),
             long(ERROR_UNKNOWN_PRODUCT));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), upgrade ? kExtraFiles : 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString childRoot = qEnvironmentVariable("MSI_CHILD_ROOT");
    if (!childRoot.isEmpty())
        return runChild(childRoot, qEnvironmentVariable("MSI_CHILD_COMMAND"),
                        qEnvironmentVariable("MSI_CHILD_ARGUMENT"));
    tst_MsiDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_msidurability.moc"
