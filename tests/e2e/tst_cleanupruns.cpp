// The built program with a real payload, run fully silent against a
// prepared system root: the clean-up of old installations that the
// configuration's CLEANCACHE flags ask for, and nothing when they do not.

#include "e2esuite.h"
#include "suitefixture.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace e2esuite;
using namespace suitefixture;

namespace {

const QString kStaleCode = QStringLiteral("{0F0F0F0F-0000-4000-8000-000000000001}");
const QString kClimbingCode = QStringLiteral("{0F0F0F0F-0000-4000-8000-000000000002}");
const QString kLinkCode = QStringLiteral("{0F0F0F0F-0000-4000-8000-000000000003}");
const QString kUnknownA = QStringLiteral("{0F0F0F0F-0000-4000-8000-0000000000A1}");
const QString kUnknownB = QStringLiteral("{0F0F0F0F-0000-4000-8000-0000000000A2}");
const QString kLanguageKeys = QStringLiteral("SOFTWARE\\Corvane\\Installer\\");

// An old cache folder's configuration with one package.
QByteArray oldConfiguration(const QString &directory, const QString &productCode)
{
    return testsupport::utf16le(QStringLiteral("[GENERAL]\r\nMANUFACTURER=Corvane\r\nMAINPACKAGE=PKG1\r\n[PKG1]\r\n"
                                               "PACKAGENAME=old.msi\r\nPACKAGEDIRECTORY=%1\r\nVERSION=1.0\r\n"
                                               "PRODUCTCODE=%2\r\nUPGRADECODE={0F0F0F0F-0000-4000-8000-0000000000FF}\r\n")
                                    .arg(directory, productCode));
}

} // namespace

class tst_CleanupRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cleanupFlags_data();
    void cleanupFlags();
    void damagedStoreDeletesNothing_data();
    void damagedStoreDeletesNothing();

private:
    QString cache(const QString &relative) const
    {
        return m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + relative);
    }
    void prepareRoot();

    QTemporaryDir m_work;
    QString m_withFlags;
    QString m_withoutFlags;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_CleanupRuns::initTestCase()
{
    QVERIFY(m_work.isValid());
    QString error;
    m_withFlags = buildInstallerWith(m_work.filePath(QStringLiteral("flags")),
                                     QStringLiteral("[CLEANCACHE]\nBEFOREINSTALLATION=1\nAFTERINSTALLATION=1\n"), &error);
    QVERIFY2(!m_withFlags.isEmpty(), qPrintable(error));
    m_withoutFlags = buildInstallerWith(m_work.filePath(QStringLiteral("plain")), QString(), &error);
    QVERIFY2(!m_withoutFlags.isEmpty(), qPrintable(error));
}

void tst_CleanupRuns::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_CleanupRuns::cleanup()
{
    m_root.reset();
}

void tst_CleanupRuns::prepareRoot()
{
    // A stale cache folder of a product that is not installed.
    QVERIFY(testsupport::writeFile(cache(kStaleCode + QStringLiteral("/Installer/Configuration.icf")),
                                   oldConfiguration(QStringLiteral("Old"), kStaleCode)));
    QVERIFY(testsupport::writeFile(cache(kStaleCode + QStringLiteral("/Packages/Old/Setup/old.msi")), "old"));
    // An edited configuration whose folder climbs out of the cache.
    QVERIFY(testsupport::writeFile(cache(kClimbingCode + QStringLiteral("/Installer/Configuration.icf")),
                                   oldConfiguration(QStringLiteral("../../.."), kClimbingCode)));
    // A link named like a product code, pointing outside.
    const QString outside = m_root->filePath(QStringLiteral("outside"));
    QVERIFY(testsupport::writeFile(outside + QStringLiteral("/precious.txt"), "keep me"));
    QVERIFY(QFile::link(outside, cache(kLinkCode)));
    // Look-alikes.
    QVERIFY(QDir().mkpath(cache(QStringLiteral("{ABC}"))));
    QVERIFY(testsupport::writeFile(cache(QStringLiteral("{0F0F0F0F-0000-4000-8000-0000000000F1}")), "file"));
    // Installed-language keys of two products Windows Installer does not know.
    for (const QString &code : {kUnknownA, kUnknownB}) {
        RegKey key = 0;
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, kLanguageKeys + code, KEY_ALL_ACCESS, &key),
                 long(ERROR_SUCCESS));
        registry()->RegCloseKey(key);
    }
    // The cache root as the earlier run that left all this made it: the
    // program refuses one that others may write to, whatever the umask.
    QVERIFY(QFile::setPermissions(cache(QString()), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner));
}

void tst_CleanupRuns::cleanupFlags_data()
{
    QTest::addColumn<bool>("flags");
    QTest::newRow("clean-up asked for") << true;
    QTest::newRow("flags off") << false;
}

void tst_CleanupRuns::cleanupFlags()
{
    QFETCH(bool, flags);
    prepareRoot();
    const QString outside = m_root->filePath(QStringLiteral("outside"));

    const RunResult result = run(flags ? m_withFlags : m_withoutFlags, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));

    // The installed product's own folder is kept, and its language stored.
    QVERIFY(QFileInfo::exists(cache(kStudioCode + QStringLiteral("/Packages/Studio/Setup/studio.msi"))));
    QVERIFY(machineKeyExists(kLanguageKeys + kStudioCode));

    QCOMPARE(QFileInfo::exists(cache(kStaleCode)), !flags);
    QCOMPARE(QFileInfo(cache(kLinkCode)).isSymLink(), !flags);
    QCOMPARE(machineKeyExists(kLanguageKeys + kUnknownA), !flags);
    QCOMPARE(machineKeyExists(kLanguageKeys + kUnknownB), !flags);

    // Whatever the flags: nothing outside the cache, and no look-alike.
    QVERIFY(QFileInfo::exists(cache(kClimbingCode + QStringLiteral("/Installer/Configuration.icf"))));
    QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("precious.txt")});
    QVERIFY(QFileInfo::exists(m_root->filePath(QStringLiteral("system.ini"))));
    QVERIFY(QFileInfo(cache(QStringLiteral("{ABC}"))).isDir());
    QVERIFY(QFileInfo(cache(QStringLiteral("{0F0F0F0F-0000-4000-8000-0000000000F1}"))).isFile());
}

void tst_CleanupRuns::damagedStoreDeletesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("install") << QStringList{QStringLiteral("/S=1"), QStringLiteral("/TEST")};
    QTest::newRow("removal") << QStringList{QStringLiteral("/S=1"), QStringLiteral("/X"), QStringLiteral("/TEST")};
}

void tst_CleanupRuns::damagedStoreDeletesNothing()
{
    QFETCH(QStringList, arguments);
    prepareRoot();
    // The registry database is damaged: what is installed cannot be told.
    std::unique_ptr<SmallDisk> disk;
    QString error;
    bool skip = false;
    QVERIFY2(spoilStore(m_root->path(), UnreadableStore::DamagedPages, &disk, &error, &skip), qPrintable(error));
    const QString database = m_root->filePath(QStringLiteral("registry/registry.db"));
    const QByteArray damaged = testsupport::readFile(database);

    const RunResult result = run(m_withFlags, m_root->path(), arguments);
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    // The run ends as a failure that names the damage, before anything
    // could be taken for unused.
    QVERIFY2(result.exitCode == 1, qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("Installation operation failed. The configuration registry "
                                                   "database is corrupt. The registry database %1 is damaged; it is "
                                                   "kept as it is: put back a good copy, or remove it to start anew. "
                                                   "(1015)")
                                        .arg(database)),
             qPrintable(result.output));
    // No cache folder, no link, no key went; the database is kept as it was.
    QVERIFY(QFileInfo::exists(cache(kStaleCode + QStringLiteral("/Packages/Old/Setup/old.msi"))));
    QVERIFY(QFileInfo(cache(kLinkCode)).isSymLink());
    QCOMPARE(testsupport::readFile(database), damaged);
}

QTEST_GUILESS_MAIN(tst_CleanupRuns)
#include "tst_cleanupruns.moc"
