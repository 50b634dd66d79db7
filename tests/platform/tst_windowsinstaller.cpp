/*
 * Exercises the installer behind windowsInstaller() through its Msi* calls, each test against a
 * fresh temporary system root whose "drive" folder plays the part of the C: drive. Tests build
 * packages with msitest, install, upgrade, repair or remove them, then check the files under the
 * drive, the values read back through registry(), the return codes and the messages the installer
 * sends. init creates the root and a separate packages folder and registers Recorder::handler for
 * every message kind, with m_recorder as its context; cleanup unregisters it and switches logging
 * off before both folders go. Tests steer a call by setting Recorder::answer (cancel, retry, side
 * effects at a chosen message) or by writing msi-behaviour.ini into the root to script results and
 * messages. CountingRegistry wraps registry() to count transaction commits and changes made
 * outside a transaction.
 */
#include "platform/errors.h"
#include "platform/msi/msicommandline.h"
#include "platform/msi/msiproductstore.h"
#include "platform/registry/registry.h"
#include "platform/session/session.h"
#include "platform/gate/confined.h"
#include "platform/gate/sealedcopy.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/windowsinstaller.h"

#include "msitestpackage.h"
#include "msitestpatch.h"
#include "forwardingregistry.h"
#include "testsupport.h"
#include "threadsrefused.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Every file and folder below folder, by relative path.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    // Hidden and System are included so dot-files and special files left behind still show up, and
    // Subdirectories makes the walk recursive; the sort afterwards lets two snapshots taken before
    // and after a call be compared with QCOMPARE whatever order the iterator visits entries in.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// The product code a default PackageSpec builds with: every test that builds with {} looks the
// product up under this code, in the Uninstall key, the product store and the cache file name.
const QString kProductV1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
// Set explicitly as productCode for the second product; it keeps the default upgrade code, so
// installing it over kProductV1 is a major upgrade rather than a new version of the same product.
const QString kProductV2 = QStringLiteral("{22222222-2222-3333-4444-555555555555}");
// The upgrade code shared by both default products: MsiEnumRelatedProducts on it lists kProductV1
// after a plain install and kProductV2 after the upgrade, and nothing once the product is removed.
const QString kUpgrade = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
// The component whose key path is app.txt: MsiGetComponentPath on it returns the installed
// app.txt, and the product records list its files under this code.
const QString kMainComponent = QStringLiteral("{12345678-1234-1234-1234-123456789012}");
// A filter with every bit set, so the handler is sent each kind of message; filterSelectsMessages
// replaces it with a narrower one.
const quint32 kAllMessages = 0xFFFFFFFFu;

// Records what the stand-in sends to the external handler and answers as
// the test says (IDOK to progress, 0 to everything else by default).
struct Recorder
{
    // One call of the handler as it arrived.
    struct Message
    {
        // The whole type as sent, kind and button or icon flags together; ofKind masks with
        // INSTALLMESSAGE_TYPEMASK to compare the kind alone, while scriptedResultAndMessages
        // compares the full value.
        quint32 type;
        QString text;
    };
    // Every message in arrival order; tests clear it, or replace the whole Recorder, to keep only
    // what a later call sends.
    QList<Message> messages;
    // When set, decides every answer; the lambdas tests put here capture locals by reference, so
    // they are cleared or left to init's reset before those locals go.
    std::function<int(quint32 type, const QString &text)> answer;

    // Matches the external handler's signature; context is the pointer passed to MsiSetExternalUI,
    // so the Recorder must stay at that address while registered, which is why tests reassign
    // m_recorder in place instead of making a new object.
    static int handler(void *context, quint32 type, const QString &text)
    {
        auto *recorder = static_cast<Recorder *>(context);
        recorder->messages.append({type, text});
        if (recorder->answer)
            return recorder->answer(type, text);
        return (type & INSTALLMESSAGE_TYPEMASK) == INSTALLMESSAGE_PROGRESS ? IDOK : 0;
    }

    // A copy of the messages of one kind, in arrival order; the kind is compared after masking, so
    // flags in the type do not hide a message.
    QList<Message> ofKind(quint32 kind) const
    {
        QList<Message> found;
        for (const Message &m : messages) {
            if ((m.type & INSTALLMESSAGE_TYPEMASK) == kind)
                found.append(m);
        }
        return found;
    }
    // The progress resets in order, as "<total> <backward> <script>".
    QStringList resets() const
    {
        // A progress reset's text splits into eight fields "1:", "0", "2:", total, "3:", backward,
        // "4:", script; for example "1: 0 2: 120 3: 0 4: 1" gives the entry "120 0 1".
        QStringList found;
        for (const Message &m : ofKind(INSTALLMESSAGE_PROGRESS)) {
            const QStringList f = m.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Fields 1, 3, 5 and 7 are the values after the labels; a message with fewer fields or
            // a first value other than 0 is an increment or another progress kind and is skipped.
            if (f.size() >= 8 && f.at(1) == QLatin1String("0"))
                found.append(f.at(3) + QLatin1Char(' ') + f.at(5) + QLatin1Char(' ') + f.at(7));
        }
        return found;
    }
};

// A reset is progress text whose first value is 0, the same test resets() applies by field.
bool isReset(const QString &text)
{
    return text.startsWith(QLatin1String("1: 0 "));
}
// Any reset whose script value is 0, forward or backward, so rollback resets during execution
// count as well; script generation resets end in 1 and are excluded.
bool isExecutionReset(const QString &text)
{
    return isReset(text) && text.contains(QLatin1String(" 4: 0"));
}
// An increment has 2 as its first value; splitting its text on blanks puts the tick count at index
// 3, as in "1: 2 2: 5" giving 5.
bool isIncrement(const QString &text)
{
    return text.startsWith(QLatin1String("1: 2 "));
}

// How many descriptors of this process are open on the file at path.
int descriptorsOn(const QString &path)
{
    // Returns -1 when the file cannot be stat'ed at all, so a missing file never compares equal to
    // a count of 0.
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return -1;
    int count = 0;
    // Each entry in /proc/self/fd is a link to an open file; stat follows it, and matching device
    // and inode counts descriptors opened under another name or through a hard link too.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat open {};
        if (::stat(QFile::encodeName(descriptors.filePath(name)).constData(), &open) == 0
            && open.st_dev == file.st_dev && open.st_ino == file.st_ino)
            ++count;
    }
    return count;
}

QString readText(const QString &path)
{
    // An empty string when the file cannot be opened, so a missing file fails the callers'
    // comparisons with expected text instead of stopping the test.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString registryString(const QString &keyPath, const QString &value)
{
    // Reads from HKEY_LOCAL_MACHINE through registry(), the same interface the installer writes
    // through.
    RegKey key = 0;
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, KEY_READ, &key) != ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    QByteArray data;
    const long rc = registry()->RegQueryValueEx(key, value, nullptr, &data);
    // The key is closed before the result is looked at, so each call leaves no handle open whether
    // the query succeeded or not.
    registry()->RegCloseKey(key);
    return rc == ERROR_SUCCESS ? regStringFromData(data) : QStringLiteral("<no value>");
}

bool registryKeyExists(const QString &keyPath)
{
    // Any failure to open for reading counts as absent; the key is closed again straight away.
    RegKey key = 0;
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    registry()->RegCloseKey(key);
    return true;
}

QString uninstallKey(const QString &productCode)
{
    // Relative to HKEY_LOCAL_MACHINE, as registryString and registryKeyExists expect.
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + productCode;
}

// The registry stand-in, counting the commits of transactions and the
// changes made outside any transaction.
class CountingRegistry : public testsupport::ForwardingRegistry
{
public:
    // Incremented on each CommitTransaction call before it is forwarded, so a failing commit
    // counts too.
    int commits = 0;
    // Successful creations, value writes and deletions through a key that is not in m_transacted;
    // registryWrittenTwicePerProduct expects it to stay 0.
    int changesOutside = 0;

    // A key created below a transacted key joins the set, so later writes through it are treated
    // as transacted; any other successful create counts as a change outside, whether or not the
    // key was new.
    long RegCreateKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result, bool *created) override
    {
        const long rc = ForwardingRegistry::RegCreateKeyEx(key, subKey, access, result, created);
        if (rc == ERROR_SUCCESS && m_transacted.contains(key))
            m_transacted.insert(*result);
        else
            changesOutside += rc == ERROR_SUCCESS ? 1 : 0;
        return rc;
    }
    // Opening changes nothing, so it is never counted; it only carries transacted membership down
    // to the opened key.
    long RegOpenKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result) override
    {
        const long rc = ForwardingRegistry::RegOpenKeyEx(key, subKey, access, result);
        if (rc == ERROR_SUCCESS && m_transacted.contains(key))
            m_transacted.insert(*result);
        return rc;
    }
    // Value writes and the three deletions all pass through counted, which looks only at the key
    // the change was made through.
    long RegSetValueEx(RegKey key, const QString &name, quint32 type, const QByteArray &data) override
    {
        return counted(key, ForwardingRegistry::RegSetValueEx(key, name, type, data));
    }
    long RegDeleteValue(RegKey key, const QString &name) override
    {
        return counted(key, ForwardingRegistry::RegDeleteValue(key, name));
    }
    long RegDeleteKey(RegKey key, const QString &subKey) override
    {
        return counted(key, ForwardingRegistry::RegDeleteKey(key, subKey));
    }
    long RegDeleteTree(RegKey key, const QString &subKey) override
    {
        return counted(key, ForwardingRegistry::RegDeleteTree(key, subKey));
    }
    long CommitTransaction(RegTransaction transaction) override
    {
        ++commits;
        return ForwardingRegistry::CommitTransaction(transaction);
    }
    // Both transacted entry points put their result key in the set, the roots from which
    // RegCreateKeyEx and RegOpenKeyEx extend it.
    long RegCreateKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                                RegKey *result, bool *created) override
    {
        const long rc = ForwardingRegistry::RegCreateKeyTransacted(key, subKey, access, transaction, result, created);
        if (rc == ERROR_SUCCESS)
            m_transacted.insert(*result);
        return rc;
    }
    long RegOpenKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                              RegKey *result) override
    {
        const long rc = ForwardingRegistry::RegOpenKeyTransacted(key, subKey, access, transaction, result);
        if (rc == ERROR_SUCCESS)
            m_transacted.insert(*result);
        return rc;
    }

private:
    // Failed changes are not counted; a successful one counts unless the key it went through was
    // opened or created under a transaction.
    long counted(RegKey key, long rc)
    {
        if (rc == ERROR_SUCCESS && !m_transacted.contains(key))
            ++changesOutside;
        return rc;
    }

    // Key handles opened or created within a transaction, directly or below one; this class only
    // ever adds to it.
    QSet<RegKey> m_transacted;
};

} // namespace

// Each private slot is one test function run by QTest, with init before and cleanup after it, once
// per row of its _data function.
class tst_WindowsInstaller : public QObject
{
    Q_OBJECT

private slots:
    // Gives each test, and each data row, an empty system root and packages folder and a fresh
    // recorder.
    void init();
    // Detaches the handler and logging, then deletes the packages folder and the root.
    void cleanup();

    void commandLine_data();
    void commandLine();

    void installLaysOutFilesAndRecordsProduct();
    void installsUnderProgramFilesByDefault();
    void folderOutsideTheRootIsRefused();
    void systemFolderThatCannotBeGivenFailsTheCall_data();
    void systemFolderThatCannotBeGivenFailsTheCall();
    void installFolderForms_data();
    void installFolderForms();
    void messagesFollowTheProtocol();
    void filterSelectsMessages();
    void newerVersionUpgrades();
    void olderVersionIsRefused();
    void removalLeavesNothing_data();
    void removalLeavesNothing();
    void repairLaysFilesOutAgain_data();
    void repairLaysFilesOutAgain();
    void repairLeavesWhatHoldsThePackagesBytes_data();
    void repairLeavesWhatHoldsThePackagesBytes();
    void cancelRollsBack_data();
    void cancelRollsBack();
    void cancelDuringUpgradeKeepsOldProduct();
    void scriptedResultAndMessages();
    void scriptedCancelAnswer();
    void invalidPackagesAreRefused_data();
    void invalidPackagesAreRefused();
    void damagedCabinetChangesNothing();
    void queriesOfUnknownProducts();
    void logIsWritten();
    void secondInstallationWaits();
    void installerOfAnotherProcessBlocks();
    void patchFilesAreChecked_data();
    void patchFilesAreChecked();
    void propertiesOfAFile_data();
    void propertiesOfAFile();
    void largeFilesArriveWhole();
    void threadsTheSystemRefusesLeaveTheWorkHere_data();
    void threadsTheSystemRefusesLeaveTheWorkHere();
    void sharedComponentsStayWithTheirLastProduct_data();
    void sharedComponentsStayWithTheirLastProduct();
    void upgradeLeavesWhatAnotherProductHolds_data();
    void upgradeLeavesWhatAnotherProductHolds();
    void registryWrittenTwicePerProduct();
    // A package handed over held: installed from the held file, recorded
    // under the name handed with it, whatever stands at that name.
    void heldPackageIsRecordedUnderItsName_data();
    void heldPackageIsRecordedUnderItsName();
    // A repair handed a package reads that one, not its own copy or the
    // source, and keeps it as its copy; one of another product is refused.
    void repairReadsTheHeldPackage_data();
    void repairReadsTheHeldPackage();
    // A held package's external cabinet is read from the file handed over
    // with it, whatever stands at its name beside the package; one not
    // handed over fails the call, named, and nothing is laid out from it.
    void heldPackageReadsTheCabinetsHandedWithIt_data();
    void heldPackageReadsTheCabinetsHandedWithIt();
    void packageIsReadAsItIsWhenInstalled_data();
    void packageIsReadAsItIsWhenInstalled();

private:
    // Builds a package into m_packages; returns an empty path and prints the builder's error on
    // failure, so callers check with QVERIFY that the path is not empty.
    QString build(const msitest::PackageSpec &spec, const QString &fileName);
    // Ends with a slash, so callers append names straight after it.
    QString programFiles() const { return m_root->filePath(QStringLiteral("drive/Program Files/")); }

    // The temporary root the installer works in; recreated by init, so no test sees another's
    // files or records.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<QTemporaryDir> m_packages;
    // Its address is the context registered with the handler, so it is only ever assigned, never
    // replaced by another object.
    Recorder m_recorder;
};

void tst_WindowsInstaller::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_packages = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid() && m_packages->isValid());
    // Assigned in place so the address registered below, and by earlier tests, stays the same.
    m_recorder = Recorder();
    // No internal UI, so every message goes to the external handler and is recorded.
    windowsInstaller()->MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    windowsInstaller()->MsiSetExternalUI(&Recorder::handler, kAllMessages, &m_recorder);
}

void tst_WindowsInstaller::cleanup()
{
    // Unregistered first so nothing the installer does after the test reaches the recorder.
    windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    // A test may have pointed the log into m_packages; logging is switched off before that folder
    // is removed below.
    windowsInstaller()->MsiEnableLog(0, QString(), 0);
    m_packages.reset();
    m_root.reset();
}

// The error text comes back through the out-parameter and is only printed, the empty path telling
// the caller it failed.
QString tst_WindowsInstaller::build(const msitest::PackageSpec &spec, const QString &fileName)
{
    QString error;
    const QString path = msitest::buildPackage(m_packages->path(), spec, fileName, &error);
    if (path.isEmpty())
        qWarning("%s", qPrintable(error));
    return path;
}

void tst_WindowsInstaller::commandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("pairs"); // NAME=value after parsing

    // Blanks separate pairs, and a name maps to the text after its equals sign.
    QTest::newRow("plain") << QStringLiteral("A=1 B=two") << true
                           << QStringList{QStringLiteral("A=1"), QStringLiteral("B=two")};
    // Leading, trailing and repeated blanks are only separators, blanks inside quotes stay in the
    // value, and a pair of quotes gives an empty value.
    QTest::newRow("quoted blanks") << QStringLiteral(" INSTALLDIR=\"/a b/c\"  X=\"\" ") << true
                                   << QStringList{QStringLiteral("INSTALLDIR=/a b/c"), QStringLiteral("X=")};
    // Inside a quoted value a doubled quote is one literal quote, so everything up to the last
    // quote is one INSTALLDIR value and no Y property appears.
    QTest::newRow("doubled quote stays in the value")
        << QStringLiteral("INSTALLDIR=\"/x\"\" Y=\"\"1\"") << true << QStringList{QStringLiteral("INSTALLDIR=/x\" Y=\"1")};
    // The name is upper-cased and the value kept as written.
    QTest::newRow("names in upper case") << QStringLiteral("Transforms=1031.mst") << true
                                         << QStringList{QStringLiteral("TRANSFORMS=1031.mst")};
    // A name given twice leaves one entry holding the later value.
    QTest::newRow("later pair wins") << QStringLiteral("A=1 A=2") << true << QStringList{QStringLiteral("A=2")};
    // A word without an equals sign, an unclosed quote, text after a closing quote and a quote in
    // an unquoted value each make parse return false.
    QTest::newRow("word without value") << QStringLiteral("A=1 B") << false << QStringList();
    QTest::newRow("quote not closed") << QStringLiteral("A=\"open") << false << QStringList();
    QTest::newRow("text after closing quote") << QStringLiteral("A=\"x\"y") << false << QStringList();
    QTest::newRow("quote inside plain value") << QStringLiteral("A=x\"y") << false << QStringList();
}

void tst_WindowsInstaller::commandLine()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, pairs);
    MsiCommandLine parsed;
    // parse reports whether the whole text was valid; for rejected text nothing more is checked.
    QCOMPARE(parsed.parse(text), valid);
    if (!valid)
        return;
    QStringList got;
    for (auto it = parsed.properties().constBegin(); it != parsed.properties().constEnd(); ++it)
        got.append(it.key() + QLatin1Char('=') + it.value());
    QCOMPARE(got, pairs);

    // What quotedPair writes reads back unchanged.
    for (auto it = parsed.properties().constBegin(); it != parsed.properties().constEnd(); ++it) {
        MsiCommandLine again;
        // " Z=1" is appended so the quoted pair must end exactly where it should; anything it
        // leaked into the rest of the line would change the count below.
        QVERIFY(again.parse(MsiCommandLine::quotedPair(it.key(), it.value()) + QStringLiteral(" Z=1")));
        QCOMPARE(again.value(it.key()), it.value());
        // When the key itself is Z, the appended Z=1 replaces it as the later pair, leaving one
        // property; otherwise the quoted pair and Z make two.
        QCOMPARE(again.properties().size(), it.key() == QLatin1String("Z") ? 1 : 2);
    }
}

void tst_WindowsInstaller::installLaysOutFilesAndRecordsProduct()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // A quote and blanks in the folder cannot add properties.
    const QString target = programFiles() + QStringLiteral("My \"Quoted\" App TRANSFORMS=x.mst/");
    const QString commandLine = MsiCommandLine::quotedPair(QStringLiteral("INSTALLDIR"), target);

    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, commandLine), long(ERROR_SUCCESS));

    // Both files land under the folder given, docs in a subfolder of it.
    QCOMPARE(readText(target + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
    QCOMPARE(readText(target + QStringLiteral("docs/readme.txt")), QStringLiteral("documentation\n"));

    const QString key = uninstallKey(kProductV1);
    QCOMPARE(registryString(key, QStringLiteral("DisplayName")), QStringLiteral("Sample App"));
    QCOMPARE(registryString(key, QStringLiteral("DisplayVersion")), QStringLiteral("1.0.0"));
    QCOMPARE(registryString(key, QStringLiteral("Publisher")), QStringLiteral("Sample Maker"));
    // A source outside the system root stays as it is; paths in the root
    // are written as Windows writes them.
    QCOMPARE(registryString(key, QStringLiteral("InstallSource")), m_packages->path() + QLatin1Char('/'));
    QCOMPARE(registryString(key, QStringLiteral("InstallLocation")),
             QStringLiteral("C:\\Program Files\\My \"Quoted\" App TRANSFORMS=x.mst\\"));
    // The product store keeps where the cached package lives, in the Windows form, under the
    // root's Windows\Installer folder and named by product code.
    QCOMPARE(registryString(QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Products\\") + kProductV1,
                            QStringLiteral("LocalPackage")),
             QStringLiteral("C:\\Windows\\Installer\\%1.msi").arg(kProductV1));
    QCOMPARE(registryString(key, QStringLiteral("UninstallString")), QStringLiteral("MsiExec.exe /X") + kProductV1);

    QString value;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
             long(ERROR_SUCCESS));
    QCOMPARE(value, QStringLiteral("1.0.0"));
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("InstalledProductName"), &value),
             long(ERROR_SUCCESS));
    QCOMPARE(value, QStringLiteral("Sample App"));
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("InstallSource"), &value),
             long(ERROR_SUCCESS));
    QCOMPARE(value, m_packages->path() + QLatin1Char('/'));
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("InstallLocation"), &value),
             long(ERROR_SUCCESS));
    QCOMPARE(value, target);
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("Language"), &value),
             long(ERROR_SUCCESS));
    QCOMPARE(value, QStringLiteral("1033"));
    // A property the store does not know gives ERROR_UNKNOWN_PROPERTY rather than an empty value.
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("NoSuchProperty"), &value),
             long(ERROR_UNKNOWN_PROPERTY));

    QString related;
    // Index 0 is the one product with this upgrade code; index 1 ends the enumeration, proving
    // there is only that one.
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(kUpgrade, 0, 0, &related), long(ERROR_SUCCESS));
    QCOMPARE(related, kProductV1);
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(kUpgrade, 0, 1, &related), long(ERROR_NO_MORE_ITEMS));

    QString path;
    // The key path of a present component is returned with INSTALLSTATE_LOCAL.
    QCOMPARE(windowsInstaller()->MsiGetComponentPath(kProductV1, kMainComponent, &path), int(INSTALLSTATE_LOCAL));
    QCOMPARE(path, target + QStringLiteral("app.txt"));
    QVERIFY(QFile::remove(path));
    // Once the key path file is gone the component is reported ABSENT, while a code the product
    // never had is UNKNOWN.
    QCOMPARE(windowsInstaller()->MsiGetComponentPath(kProductV1, kMainComponent, &path), int(INSTALLSTATE_ABSENT));
    QCOMPARE(windowsInstaller()->MsiGetComponentPath(kProductV1, QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                                                     &path),
             int(INSTALLSTATE_UNKNOWN));

    // The work folders are gone after the call.
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
}

void tst_WindowsInstaller::installsUnderProgramFilesByDefault()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    // With no INSTALLDIR the product goes to a folder named after the product under Program Files.
    QCOMPARE(readText(programFiles() + QStringLiteral("Sample App/app.txt")), QStringLiteral("app 1.0.0\n"));
    QCOMPARE(registryString(uninstallKey(kProductV1), QStringLiteral("InstallLocation")),
             QStringLiteral("C:\\Program Files\\Sample App\\"));

    // The same product again is nothing to do; another version of it is refused.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    msitest::PackageSpec other;
    other.version = QStringLiteral("1.0.1");
    const QString otherPackage = build(other, QStringLiteral("other.msi"));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(otherPackage, QString()), long(ERROR_PRODUCT_VERSION));
}

void tst_WindowsInstaller::folderOutsideTheRootIsRefused()
{
    // The system root's drive is the only drive there is: what lies outside
    // it could not be recorded relative to the root.
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // m_packages lies outside the root, so this folder has no place on the only drive.
    const QString target = m_packages->filePath(QStringLiteral("elsewhere/"));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, MsiCommandLine::quotedPair(QStringLiteral("INSTALLDIR"),
                                                                                        target)),
             long(ERROR_INSTALL_FAILURE));
    const auto errors = m_recorder.ofKind(INSTALLMESSAGE_ERROR);
    QCOMPARE(errors.size(), 1);
    // Exactly one error, error 1327, naming the folder as given.
    QCOMPARE(errors.at(0).text, QStringLiteral("Error 1327. Invalid Drive: ") + target);
    // Nothing is created at the target, no product is recorded and no work folder is left.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!registryKeyExists(uninstallKey(kProductV1)));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
}

void tst_WindowsInstaller::systemFolderThatCannotBeGivenFailsTheCall_data()
{
    QTest::addColumn<QString>("folder");     // the system's folder, below the drive, a file stands in place of;
                                             // with "-" after it, missing
    QTest::addColumn<QString>("installDir"); // {root}: the system root; empty: the package's default
    QTest::addColumn<QString>("named");      // how the failure names the folder

    // A path is never built from a folder the system could not give: the
    // call fails before anything changes, whether the package's folders
    // lie in it or not.
    QTest::newRow("program files missing, the default target")
        << "Program Files-" << QString() << "ProgramFilesFolder (CSIDL_PROGRAM_FILES)";
    // A file stands where the folder should be, while the target itself is valid and lies
    // elsewhere in the drive.
    QTest::newRow("program files a file, a target in the drive")
        << "Program Files" << "{root}/drive/Apps/Marl/" << "ProgramFilesFolder (CSIDL_PROGRAM_FILES)";
    // A folder the package does not install into: the call still fails because it cannot give the
    // folder.
    QTest::newRow("common application data a file")
        << "ProgramData" << QString() << "CommonAppDataFolder (CSIDL_COMMON_APPDATA)";
}

void tst_WindowsInstaller::systemFolderThatCannotBeGivenFailsTheCall()
{
    QFETCH(QString, folder);
    QFETCH(QString, installDir);
    QFETCH(QString, named);
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // A trailing '-' in the data means the folder is removed and left missing; chop strips it
    // before the path is built.
    const bool missing = folder.endsWith(QLatin1Char('-'));
    folder.chop(missing ? 1 : 0);
    const QString path = m_root->filePath(QStringLiteral("drive/") + folder);
    // The system's folder is removed first; unless it is to stay missing, a plain file is then
    // written at its name.
    QVERIFY(QDir(path).removeRecursively());
    if (!missing)
        QVERIFY(testsupport::writeFile(path, "a person's own"));
    installDir.replace(QLatin1String("{root}"), m_root->path());
    // A snapshot of every entry in the drive before the call, compared after it to show nothing
    // was added or removed.
    const QStringList before = entriesBelow(m_root->filePath(QStringLiteral("drive")));

    // Collects what the call writes to debug output, read back through lines() below.
    DebugOutputCapture output;
    QCOMPARE(windowsInstaller()->MsiInstallProduct(
                 package, installDir.isEmpty() ? QString()
                                               : MsiCommandLine::quotedPair(QStringLiteral("INSTALLDIR"), installDir)),
             long(ERROR_INSTALL_FAILURE));
    const auto errors = m_recorder.ofKind(INSTALLMESSAGE_ERROR);
    QCOMPARE(errors.size(), 1);
    // The error sent to the handler names the folder by its installer name and its CSIDL.
    QCOMPARE(errors.at(0).text, QStringLiteral("The system cannot give the folder %1.").arg(named));
    const QString said = output.lines().join(QLatin1Char('\n'));
    // The debug output says which folder failed and that nothing is changed; the whole output is
    // shown if it does not match.
    QVERIFY2(said.contains(QStringLiteral("Windows Installer: The system cannot give the folder %1, error 1; nothing "
                                          "is changed")
                               .arg(named)),
             qPrintable(said));
    // The same entries as before the call: the failure came before any step that writes.
    QCOMPARE(entriesBelow(m_root->filePath(QStringLiteral("drive"))), before);
    QVERIFY(!registryKeyExists(uninstallKey(kProductV1)));
}

void tst_WindowsInstaller::installFolderForms_data()
{
    QTest::addColumn<QString>("installDir"); // {root}: the system root
    QTest::addColumn<QString>("location");   // the Uninstall entry's InstallLocation; empty: refused
    QTest::addColumn<QString>("drive");      // the drive a refusal names; empty: the folder

    QTest::newRow("a local path in the drive") << "{root}/drive/Apps/Marl/" << "C:\\Apps\\Marl\\" << QString();
    QTest::newRow("the drive-letter form") << "C:\\Apps\\Marl" << "C:\\Apps\\Marl\\" << QString();
    QTest::newRow("the drive-letter form, forward slashes") << "c:/Apps/Marl/" << "C:\\Apps\\Marl\\" << QString();
    // Climbing above the drive's root is refused with error 1327; the drive column is empty, so
    // only the error's prefix is checked.
    QTest::newRow("the drive-letter form, climbing out") << "C:\\..\\Marl" << QString() << QString();
    // The machine has no other drive: Windows Installer's answer for a
    // drive that is not there.
    QTest::newRow("another drive") << "D:\\Apps" << QString() << "D:\\";
    QTest::newRow("another drive, lower case and slashes") << "z:/Apps/Marl/" << QString() << "Z:\\";
    QTest::newRow("another drive alone") << "E:" << QString() << "E:\\";
}

void tst_WindowsInstaller::installFolderForms()
{
    QFETCH(QString, installDir);
    QFETCH(QString, location);
    QFETCH(QString, drive);
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    installDir.replace(QLatin1String("{root}"), m_root->path());
    const QStringList before = entriesBelow(m_root->filePath(QStringLiteral("drive")));
    // The folder is always passed through quotedPair, so backslashes and colons reach the
    // installer unchanged.
    const long result = windowsInstaller()->MsiInstallProduct(
        package, MsiCommandLine::quotedPair(QStringLiteral("INSTALLDIR"), installDir));
    if (location.isEmpty()) {
        QCOMPARE(result, long(ERROR_INSTALL_FAILURE));
        const auto errors = m_recorder.ofKind(INSTALLMESSAGE_ERROR);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).text.startsWith(QStringLiteral("Error 1327. Invalid Drive: ")), qPrintable(errors.at(0).text));
        if (!drive.isEmpty())
            QCOMPARE(errors.at(0).text, QStringLiteral("Error 1327. Invalid Drive: ") + drive);
        // Marl directly in the root is where the climbing form would resolve to; nothing may be
        // made there.
        QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("Marl"))));
        // Refused before anything was written.
        QCOMPARE(entriesBelow(m_root->filePath(QStringLiteral("drive"))), before);
        return;
    }
    QCOMPARE(result, long(ERROR_SUCCESS));
    // Every accepted form, host path or drive-letter form, lays the files out in drive/Apps/Marl.
    QCOMPARE(readText(m_root->filePath(QStringLiteral("drive/Apps/Marl/app.txt"))), QStringLiteral("app 1.0.0\n"));
    QCOMPARE(registryString(uninstallKey(kProductV1), QStringLiteral("InstallLocation")), location);
}

void tst_WindowsInstaller::messagesFollowTheProtocol()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));

    const auto &messages = m_recorder.messages;
    QVERIFY(messages.size() > 10);
    // The types are compared whole, so the first and last messages carry no flags besides their
    // kind.
    QCOMPARE(messages.first().type, quint32(INSTALLMESSAGE_INITIALIZE));
    QCOMPARE(messages.last().type, quint32(INSTALLMESSAGE_TERMINATE));
    // Each action start reads "Action hh:mm:ss: Name. " followed by its description.
    for (const auto &m : m_recorder.ofKind(INSTALLMESSAGE_ACTIONSTART))
        QVERIFY2(QRegularExpression(QStringLiteral("^Action \\d\\d:\\d\\d:\\d\\d: \\w+\\. ")).match(m.text).hasMatch(),
                 qPrintable(m.text));

    // One script generation, its execution and its clean-up; the ticks of
    // each phase add up to the phase's total.
    const QStringList resets = m_recorder.resets();
    // The script generation reset ends in " 0 1"; the two execution resets after it end in " 0 0".
    QCOMPARE(resets.size(), 3);
    QVERIFY(resets.at(0).endsWith(QLatin1String(" 0 1")));
    QVERIFY(resets.at(1).endsWith(QLatin1String(" 0 0")));
    QVERIFY(resets.at(2).endsWith(QLatin1String(" 0 0")));
    // Starts at -1 so the first reset makes it 0; it relies on a reset coming before any
    // increment, as the protocol sends them.
    int phase = -1;
    QList<int> ticks{0, 0, 0};
    for (const auto &m : m_recorder.ofKind(INSTALLMESSAGE_PROGRESS)) {
        if (isReset(m.text))
            ++phase;
        else if (isIncrement(m.text))
            ticks[phase] += m.text.split(QLatin1Char(' ')).at(3).toInt();
    }
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QString::number(ticks.at(i)), resets.at(i).section(QLatin1Char(' '), 0, 0));
}

void tst_WindowsInstaller::filterSelectsMessages()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // Registers again with a filter of two kinds; the recorder keeps its address, so only the
    // filter changes.
    windowsInstaller()->MsiSetExternalUI(&Recorder::handler, INSTALLLOGMODE_PROGRESS | INSTALLLOGMODE_TERMINATE,
                                         &m_recorder);
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    QVERIFY(!m_recorder.messages.isEmpty());
    for (const auto &m : m_recorder.messages) {
        const quint32 kind = m.type & INSTALLMESSAGE_TYPEMASK;
        // No initialize, action start or any other kind arrives, though a full install sends them
        // when unfiltered.
        QVERIFY(kind == INSTALLMESSAGE_PROGRESS || kind == INSTALLMESSAGE_TERMINATE);
    }
}

void tst_WindowsInstaller::newerVersionUpgrades()
{
    const QString v1 = build({}, QStringLiteral("v1.msi"));
    msitest::PackageSpec spec2;
    // A new product code with the shared upgrade code and a higher version makes a major upgrade;
    // the new document name lets the test see the old one removed.
    spec2.productCode = kProductV2;
    spec2.version = QStringLiteral("2.0.0");
    spec2.appText = "app 2.0.0\n";
    spec2.docName = QStringLiteral("manual.txt");
    const QString v2 = build(spec2, QStringLiteral("v2.msi"));
    QVERIFY(!v1.isEmpty() && !v2.isEmpty());

    QCOMPARE(windowsInstaller()->MsiInstallProduct(v1, QString()), long(ERROR_SUCCESS));
    // Cleared so the resets counted below come from the upgrade alone.
    m_recorder.messages.clear();
    QCOMPARE(windowsInstaller()->MsiInstallProduct(v2, QString()), long(ERROR_SUCCESS));

    const QString folder = programFiles() + QStringLiteral("Sample App/");
    QCOMPARE(readText(folder + QStringLiteral("app.txt")), QStringLiteral("app 2.0.0\n"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("docs/manual.txt")));
    // The old version's readme is removed with the old product, while the new version's manual is
    // laid out in the same docs folder.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("docs/readme.txt")));
    QVERIFY(!registryKeyExists(uninstallKey(kProductV1)));
    QCOMPARE(registryString(uninstallKey(kProductV2), QStringLiteral("DisplayVersion")), QStringLiteral("2.0.0"));
    QString value;
    // The old product is gone from the store as well as from the Uninstall key.
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
             long(ERROR_UNKNOWN_PRODUCT));
    QString related;
    // The upgrade code now lists only the new product.
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(kUpgrade, 0, 0, &related), long(ERROR_SUCCESS));
    QCOMPARE(related, kProductV2);
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(kUpgrade, 0, 1, &related), long(ERROR_NO_MORE_ITEMS));

    // Two script phases in a row, then four execution phases.
    const QStringList resets = m_recorder.resets();
    QCOMPARE(resets.size(), 6);
    QVERIFY(resets.at(0).endsWith(QLatin1String(" 0 1")));
    QVERIFY(resets.at(1).endsWith(QLatin1String(" 0 1")));
    for (int i = 2; i < 6; ++i)
        QVERIFY(resets.at(i).endsWith(QLatin1String(" 0 0")));
}

void tst_WindowsInstaller::olderVersionIsRefused()
{
    msitest::PackageSpec spec2;
    spec2.productCode = kProductV2;
    spec2.version = QStringLiteral("2.0.0");
    const QString v2 = build(spec2, QStringLiteral("v2.msi"));
    const QString v1 = build({}, QStringLiteral("v1.msi"));
    QVERIFY(!v1.isEmpty() && !v2.isEmpty());
    // The higher version goes in first, so the default package is the older one with the same
    // upgrade code.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(v2, QString()), long(ERROR_SUCCESS));
    m_recorder.messages.clear();

    QCOMPARE(windowsInstaller()->MsiInstallProduct(v1, QString()), long(ERROR_INSTALL_FAILURE));
    const auto errors = m_recorder.ofKind(INSTALLMESSAGE_ERROR);
    QCOMPARE(errors.size(), 1);
    // The one error sent carries the text the package gives for this case.
    QCOMPARE(errors.at(0).text, QStringLiteral("A newer version of the sample is already installed."));
    QVERIFY(registryKeyExists(uninstallKey(kProductV2)));
    // The installed newer product is untouched and the older one is not recorded.
    QVERIFY(!registryKeyExists(uninstallKey(kProductV1)));
}

void tst_WindowsInstaller::removalLeavesNothing_data()
{
    QTest::addColumn<bool>("refused"); // the file system refuses RENAME_NOREPLACE
    QTest::newRow("rename without replacing") << false;
    // NFS, CIFS and several FUSE file systems: the files are moved aside
    // for the rollback by a second name all the same.
    QTest::newRow("a file system that refuses RENAME_NOREPLACE") << true;
}

void tst_WindowsInstaller::removalLeavesNothing()
{
    QFETCH(bool, refused);
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // Emplaced only for the refusing row, it stays in effect to the end of the function, so the
    // install and the removal both run with the refusal.
    std::optional<testsupport::NoReplaceRefused> noReplace;
    if (refused)
        noReplace.emplace();
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    // The cached package's path is taken now, since it is gone from the store after the removal.
    QString cached;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("LocalPackage"), &cached),
             long(ERROR_SUCCESS));
    QVERIFY(QFileInfo::exists(cached));

    // The leading blank and the extra property are accepted as part of a valid command line.
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                       QStringLiteral(" EXTUI=1")),
             long(ERROR_SUCCESS));
    QVERIFY(!QFileInfo::exists(programFiles() + QStringLiteral("Sample App")));
    // Program Files itself stays but is left empty, the product folder and its docs folder removed
    // too.
    QVERIFY(QDir(programFiles()).isEmpty());
    QVERIFY(!QFileInfo::exists(cached));
    QVERIFY(!registryKeyExists(uninstallKey(kProductV1)));
    QString value;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
             long(ERROR_UNKNOWN_PRODUCT));
    // With the product removed, its upgrade code lists nothing.
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(kUpgrade, 0, 0, &value), long(ERROR_NO_MORE_ITEMS));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));

    // A second removal finds no product and says so through the return code alone.
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                       QString()),
             long(ERROR_UNKNOWN_PRODUCT));
    QVERIFY(m_recorder.ofKind(INSTALLMESSAGE_ERROR).isEmpty());
    if (noReplace)
        QVERIFY(noReplace->refused() > 0);
}

void tst_WindowsInstaller::repairLaysFilesOutAgain_data()
{
    QTest::addColumn<bool>("refused"); // the file system refuses RENAME_NOREPLACE
    QTest::newRow("rename without replacing") << false;
    // What stands is moved aside before the repair lays it out again, by a
    // second name: the repair never waits on a Retry that cannot help.
    QTest::newRow("a file system that refuses RENAME_NOREPLACE") << true;
}

void tst_WindowsInstaller::repairLaysFilesOutAgain()
{
    QFETCH(bool, refused);
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    std::optional<testsupport::NoReplaceRefused> noReplace;
    if (refused)
        noReplace.emplace();
    // The target has no blanks, so it is passed without quoting.
    const QString target = m_root->filePath(QStringLiteral("drive/Elsewhere/"));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QStringLiteral("INSTALLDIR=") + target),
             long(ERROR_SUCCESS));
    // One file removed and one overwritten with other bytes, a different length from the original.
    QVERIFY(QFile::remove(target + QStringLiteral("app.txt")));
    QVERIFY(testsupport::writeFile(target + QStringLiteral("docs/readme.txt"), "damaged"));
    // The source may be gone: the cached package serves the repair.
    QVERIFY(QFile::remove(package));

    // The quoted REINSTALLMODE value is taken as a plain value by the command line parser.
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_DEFAULT,
                                                       QStringLiteral("REINSTALL=ALL REINSTALLMODE=\"omus\"")),
             long(ERROR_SUCCESS));
    QCOMPARE(readText(target + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
    QCOMPARE(readText(target + QStringLiteral("docs/readme.txt")), QStringLiteral("documentation\n"));
    // The repair keeps the location recorded by the install.
    QCOMPARE(registryString(uninstallKey(kProductV1), QStringLiteral("InstallLocation")),
             QStringLiteral("C:\\Elsewhere\\"));

    QVERIFY(QFile::remove(target + QStringLiteral("app.txt")));
    // A second repair through MsiReinstallProduct with the package mode restores the removed file
    // again.
    QCOMPARE(windowsInstaller()->MsiReinstallProduct(kProductV1, REINSTALLMODE_PACKAGE), long(ERROR_SUCCESS));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("app.txt")));
    QVERIFY(m_recorder.ofKind(INSTALLMESSAGE_ERROR).isEmpty());
    if (noReplace)
        QVERIFY(noReplace->refused() > 0);
    // Nothing moved aside is left beside the product's files.
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("app.txt"), QStringLiteral("docs")}));
}

void tst_WindowsInstaller::repairLeavesWhatHoldsThePackagesBytes_data()
{
    QTest::addColumn<QString>("mode");   // REINSTALLMODE, none when empty
    QTest::addColumn<bool>("linked");    // app.txt is a link to a file with its bytes
    QTest::addColumn<bool>("twice");     // two rows of the package name app.txt
    QTest::addColumn<QString>("change"); // what else is done to app.txt, its bytes kept
    QTest::addColumn<bool>("replaced");  // app.txt is laid out again

    // No mode given and no change to app.txt: the repair leaves its inode alone, while the damaged
    // readme is still rewritten.
    QTest::newRow("no reinstall mode") << QString() << false << false << QString() << false;
    QTest::newRow("omus") << QStringLiteral("omus") << false << false << QString() << false;
    // The "amus" mode replaces app.txt even though its bytes are those of the package.
    QTest::newRow("amus: every file") << QStringLiteral("amus") << false << false << QString() << true;
    // The link's target holds the package's bytes; the link does not.
    QTest::newRow("a link to the same bytes") << QString() << true << false << QString() << true;
    // Both rows are laid out again, as by the install: the file ends as
    // the install left it.
    QTest::newRow("two rows for one file") << QString() << false << true << QString() << true;
    // The package's bytes in a file that laying it out would not make: it
    // is laid out again, with the owner, the mode and the one name an
    // install gives it.
    QTest::newRow("setuid, written by all") << QString() << false << false << QStringLiteral("setuid") << true;
    QTest::newRow("another owner's, written by all") << QString() << false << false << QStringLiteral("nobody")
                                                     << true;
    QTest::newRow("a hard link shared with a file outside the root")
        << QString() << false << false << QStringLiteral("hard link") << true;
    // Compared when extracted, then rewritten before its step: the step
    // lays out the package's bytes, not what stands there then.
    QTest::newRow("rewritten after the comparison") << QString() << false << false << QStringLiteral("rewritten")
                                                    << true;
}

void tst_WindowsInstaller::repairLeavesWhatHoldsThePackagesBytes()
{
    QFETCH(QString, mode);
    QFETCH(bool, linked);
    QFETCH(bool, twice);
    QFETCH(QString, change);
    QFETCH(bool, replaced);
    msitest::PackageSpec spec;
    // With appTwice the package has two rows for app.txt.
    spec.appTwice = twice;
    const QString package = build(spec, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    const QString app = programFiles() + QStringLiteral("Sample App/app.txt");
    const QByteArray appName = QFile::encodeName(app);
    // The bytes as the install laid them out, what every row expects to find after the repair.
    const QByteArray installed = testsupport::readFile(app);
    const QString readme = programFiles() + QStringLiteral("Sample App/docs/readme.txt");
    // A copy of the same bytes elsewhere in the drive, the target of the link in the linked row.
    const QString copy = m_root->filePath(QStringLiteral("drive/Elsewhere/app.txt"));
    // Outside the root, so the hard link row's second name lies where the installer has no
    // business writing.
    const QString outside = m_packages->filePath(QStringLiteral("outside.txt"));
    if (linked) {
        QVERIFY(testsupport::writeFile(copy, "app 1.0.0\n"));
        QVERIFY(QFile::remove(app));
        // app.txt becomes a symbolic link to the copy: same bytes when read, but not a file of the
        // product's own.
        QVERIFY(QFile::link(copy, app));
    }
    if (change == QLatin1String("setuid")) {
        // Setuid and writable by all, with the bytes kept.
        QCOMPARE(::chmod(appName.constData(), 04777), 0);
    } else if (change == QLatin1String("nobody")) {
        // Changing a file's owner needs root, so other runs skip the row.
        if (::geteuid() != 0)
            QSKIP("a file is given to another owner only where the tests run as root");
        const struct passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QCOMPARE(::chown(appName.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(::chmod(appName.constData(), 0666), 0);
    } else if (change == QLatin1String("hard link")) {
        // Any failure to link skips the row; a hard link cannot cross file systems.
        if (::link(appName.constData(), QFile::encodeName(outside).constData()) != 0)
            QSKIP("the packages' folder lies on another file system than the root");
    }
    // Once every file was compared, before the first file step.
    bool rewritten = false;
    if (change == QLatin1String("rewritten")) {
        // Set before the repair so it runs inside the call; it captures locals by reference and is
        // cleared at the repair's end.
        m_recorder.answer = [&](quint32 type, const QString &text) {
            const quint32 kind = type & INSTALLMESSAGE_TYPEMASK;
            if (kind == INSTALLMESSAGE_ACTIONSTART && text.contains(QLatin1String(": InstallFiles.")))
                rewritten = testsupport::writeFile(app, QByteArray(installed).replace('1', '9'));
            return kind == INSTALLMESSAGE_PROGRESS ? IDOK : 0;
        };
    }
    // Damaged without a change of size.
    QVERIFY(testsupport::writeFile(readme, "DOCUMENTATION\n"));
    struct stat before {};
    // lstat, so in the linked row it is the link's own inode that is recorded, not its target's.
    QCOMPARE(::lstat(appName.constData(), &before), 0);

    QString commandLine = QStringLiteral("REINSTALL=ALL");
    if (!mode.isEmpty())
        commandLine += QStringLiteral(" REINSTALLMODE=") + mode;
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_DEFAULT,
                                                       commandLine),
             long(ERROR_SUCCESS));
    // Cleared before the captured locals go out of scope, so no later message reaches the lambda.
    m_recorder.answer = nullptr;
    // Proves the rewrite ran, so the row's check below is about a file that really changed.
    QCOMPARE(rewritten, change == QLatin1String("rewritten"));
    struct stat after {};
    QCOMPARE(::lstat(appName.constData(), &after), 0);
    // Whatever stood there before, a link included, the name now holds a regular file.
    QVERIFY(S_ISREG(after.st_mode));
    // A new inode exactly in the rows where the file is laid out again.
    QCOMPARE(after.st_ino != before.st_ino, replaced);
    QCOMPARE(testsupport::readFile(app), installed);
    // What an install makes: one name, this user's, the mode of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(after.st_nlink, nlink_t(1));
    QCOMPARE(after.st_uid, ::geteuid());
    // The permission bits of a newly made file, for a mask of 022 giving 0644; setuid and
    // world-writable bits are gone.
    QCOMPARE(after.st_mode & 07777, 0666 & ~mask);
    QCOMPARE(readText(readme), QStringLiteral("documentation\n"));
    if (linked)
        QCOMPARE(readText(copy), QStringLiteral("app 1.0.0\n"));
    if (change == QLatin1String("hard link"))
        QCOMPARE(testsupport::readFile(outside), installed);
    // The repair keeps no descriptor open on the source package.
    QCOMPARE(descriptorsOn(package), 0);
    QVERIFY(m_recorder.ofKind(INSTALLMESSAGE_ERROR).isEmpty());
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
}

void tst_WindowsInstaller::cancelRollsBack_data()
{
    QTest::addColumn<bool>("inExecution");
    QTest::addColumn<int>("increment"); // the increment answered with IDCANCEL, from 1

    // The second increment of script generation, the first of the execution, and the third of the
    // execution.
    QTest::newRow("script generation") << false << 2;
    QTest::newRow("first execution step") << true << 1;
    QTest::newRow("third execution step") << true << 3;
}

void tst_WindowsInstaller::cancelRollsBack()
{
    QFETCH(bool, inExecution);
    QFETCH(int, increment);
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    bool executing = false;
    // Counts only increments in the phase the row chooses, since the condition stops before the
    // increment once executing differs from inExecution.
    int increments = 0;
    bool cancelled = false;
    m_recorder.answer = [&](quint32 type, const QString &text) {
        if ((type & INSTALLMESSAGE_TYPEMASK) != INSTALLMESSAGE_PROGRESS)
            return 0;
        // The first reset with a script value of 0 marks the start of execution; it stays set from
        // then on.
        if (isExecutionReset(text))
            executing = true;
        // cancelled makes the answer IDCANCEL once; for the row with increment 3, the first two
        // increments in execution are answered IDOK and the third is cancelled.
        if (isIncrement(text) && executing == inExecution && !cancelled && ++increments == increment) {
            cancelled = true;
            return int(IDCANCEL);
        }
        return int(IDOK);
    };

    // A cancel makes the call return ERROR_INSTALL_USEREXIT, with nothing left of the product.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_INSTALL_USEREXIT));
    QVERIFY(cancelled);
    QVERIFY(QDir(programFiles()).isEmpty());
    QVERIFY(!registryKeyExists(uninstallKey(kProductV1)));
    QString value;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
             long(ERROR_UNKNOWN_PRODUCT));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
    // No cached package is left in the Windows Installer folder.
    QVERIFY(QDir(m_root->filePath(QStringLiteral("drive/Windows/Installer"))).isEmpty());

    // A cancel in the execution is followed by a backward reset whose ticks
    // are all sent.
    const QStringList resets = m_recorder.resets();
    // The fields after the total: "1 0" is a backward reset sent after a cancel in execution; "0
    // 1" means no execution reset came after the script generation one.
    QCOMPARE(resets.last().section(QLatin1Char(' '), 1), inExecution ? QStringLiteral("1 0") : QStringLiteral("0 1"));
    // The session still ends with terminate after a cancel.
    QCOMPARE(m_recorder.messages.last().type, quint32(INSTALLMESSAGE_TERMINATE));
}

void tst_WindowsInstaller::cancelDuringUpgradeKeepsOldProduct()
{
    const QString v1 = build({}, QStringLiteral("v1.msi"));
    msitest::PackageSpec spec2;
    spec2.productCode = kProductV2;
    spec2.version = QStringLiteral("2.0.0");
    spec2.appText = "app 2.0.0\n";
    const QString v2 = build(spec2, QStringLiteral("v2.msi"));
    QVERIFY(!v1.isEmpty() && !v2.isEmpty());
    QCOMPARE(windowsInstaller()->MsiInstallProduct(v1, QString()), long(ERROR_SUCCESS));

    // Cancel while the new product's files are laid out (third execution
    // phase): the old product comes back whole.
    int executionResets = 0;
    // Every execution reset is counted, forward or backward; from the third to the fourth, every
    // increment is answered IDCANCEL.
    m_recorder.answer = [&](quint32 type, const QString &text) {
        if ((type & INSTALLMESSAGE_TYPEMASK) != INSTALLMESSAGE_PROGRESS)
            return 0;
        if (isExecutionReset(text))
            ++executionResets;
        return executionResets == 3 && isIncrement(text) ? int(IDCANCEL) : int(IDOK);
    };
    // The upgrade as a whole is cancelled, the old product's removal included.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(v2, QString()), long(ERROR_INSTALL_USEREXIT));

    const QString folder = programFiles() + QStringLiteral("Sample App/");
    QCOMPARE(readText(folder + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
    QCOMPARE(readText(folder + QStringLiteral("docs/readme.txt")), QStringLiteral("documentation\n"));
    QCOMPARE(registryString(uninstallKey(kProductV1), QStringLiteral("DisplayVersion")), QStringLiteral("1.0.0"));
    QVERIFY(!registryKeyExists(uninstallKey(kProductV2)));
    QString cached;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("LocalPackage"), &cached),
             long(ERROR_SUCCESS));
    // The old product's cached package is still in place after the rollback.
    QVERIFY(QFileInfo::exists(cached));
}

void tst_WindowsInstaller::scriptedResultAndMessages()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // A section named by product code scripts every operation on it, a section with ".remove" the
    // removal alone; result=1603 makes the install fail and the messageN lines say what to send.
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   "; scripted failure\n"
                                   "[" + kProductV1.toUtf8() + "]\n"
                                   "result=1603\n"
                                   "message2=warning;0x31;Low on space; still going\n"
                                   "message1=error;0x15;1: ID25003 Cannot write\n"
                                   "[" + kProductV1.toUtf8() + ".remove]\n"
                                   "result=0\n"));

    // The scripted result comes back as ERROR_INSTALL_FAILURE.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_INSTALL_FAILURE));
    const auto errors = m_recorder.ofKind(INSTALLMESSAGE_ERROR);
    QCOMPARE(errors.size(), 1);
    // The type carries the kind with its button and icon flags, as the script line gives them.
    QCOMPARE(errors.at(0).type, quint32(INSTALLMESSAGE_ERROR | MB_RETRYCANCEL | MB_ICONERROR));
    QCOMPARE(errors.at(0).text, QStringLiteral("1: ID25003 Cannot write"));
    const auto warnings = m_recorder.ofKind(INSTALLMESSAGE_WARNING);
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.at(0).type, quint32(INSTALLMESSAGE_WARNING | MB_OKCANCEL | MB_ICONWARNING));
    // The text is everything after the second semicolon, semicolons inside it included.
    QCOMPARE(warnings.at(0).text, QStringLiteral("Low on space; still going"));
    // The messages come in key order, once the execution has started.
    qsizetype errorAt = -1, warningAt = -1, executionAt = -1;
    for (qsizetype i = 0; i < m_recorder.messages.size(); ++i) {
        const auto &m = m_recorder.messages.at(i);
        // The first execution reset; the error and warning indices keep the last message of their
        // exact type.
        if (executionAt < 0 && m.type == INSTALLMESSAGE_PROGRESS && isExecutionReset(m.text))
            executionAt = i;
        if (m.type == errors.at(0).type)
            errorAt = i;
        if (m.type == warnings.at(0).type)
            warningAt = i;
    }
    // message1 is sent before message2 although the file lists message2 first, and both after the
    // execution starts.
    QVERIFY(executionAt >= 0 && executionAt < errorAt && errorAt < warningAt);
    // The failure rolls back: no product folder and no record are left.
    QVERIFY(QDir(programFiles()).isEmpty());
    QVERIFY(!registryKeyExists(uninstallKey(kProductV1)));
}

void tst_WindowsInstaller::scriptedCancelAnswer()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   "[" + kProductV1.toUtf8() + ".install]\nmessage1=error;0x15;Failed\n"));
    // The error is answered IDCANCEL, progress IDOK and anything else 0.
    m_recorder.answer = [](quint32 type, const QString &) {
        const quint32 kind = type & INSTALLMESSAGE_TYPEMASK;
        return kind == INSTALLMESSAGE_ERROR ? int(IDCANCEL) : kind == INSTALLMESSAGE_PROGRESS ? int(IDOK) : 0;
    };
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_INSTALL_USEREXIT));
    QVERIFY(QDir(programFiles()).isEmpty());

    // Answered with retry, the error lets the installation go on.
    m_recorder.answer = [](quint32 type, const QString &) {
        return (type & INSTALLMESSAGE_TYPEMASK) == INSTALLMESSAGE_PROGRESS ? int(IDOK) : int(IDRETRY);
    };
    // The same scripted error is sent again; answered IDRETRY it does not stop the install.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
}

void tst_WindowsInstaller::invalidPackagesAreRefused_data()
{
    QTest::addColumn<QString>("productCode");
    QTest::addColumn<QString>("docName");
    QTest::addColumn<QString>("mainComponent");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<long>("result");

    const QString good = kProductV1;
    // A product code with path characters, refused before it could reach a file or key name.
    QTest::newRow("product code not a GUID") << QStringLiteral("..\\evil") << QStringLiteral("readme.txt")
                                             << kMainComponent << QString() << long(ERROR_INSTALL_PACKAGE_INVALID);
    // A file name holding a folder part, and a bare "..", are refused.
    QTest::newRow("file name with a folder") << good << QStringLiteral("..\\x.txt") << kMainComponent << QString()
                                             << long(ERROR_INSTALL_PACKAGE_INVALID);
    QTest::newRow("file name dot-dot") << good << QStringLiteral("..") << kMainComponent << QString()
                                       << long(ERROR_INSTALL_PACKAGE_INVALID);
    // A component code not in GUID form is refused like a bad product code.
    QTest::newRow("component code not a GUID") << good << QStringLiteral("readme.txt") << QStringLiteral("{../x}")
                                                << QString() << long(ERROR_INSTALL_PACKAGE_INVALID);
    // A valid package asked to apply a transform that is not there.
    QTest::newRow("missing transform") << good << QStringLiteral("readme.txt") << kMainComponent
                                       << QStringLiteral("TRANSFORMS=1031.mst") << long(ERROR_INSTALL_TRANSFORM_FAILURE);
    // An unclosed quote makes the command line invalid, which has its own code.
    QTest::newRow("bad command line") << good << QStringLiteral("readme.txt") << kMainComponent
                                      << QStringLiteral("INSTALLDIR=\"x") << long(ERROR_INVALID_COMMAND_LINE);
    // A relative INSTALLDIR cannot be placed on the drive, so the install fails.
    QTest::newRow("relative folder") << good << QStringLiteral("readme.txt") << kMainComponent
                                     << QStringLiteral("INSTALLDIR=relative/x") << long(ERROR_INSTALL_FAILURE);
}

void tst_WindowsInstaller::invalidPackagesAreRefused()
{
    QFETCH(QString, productCode);
    QFETCH(QString, docName);
    QFETCH(QString, mainComponent);
    QFETCH(QString, commandLine);
    QFETCH(long, result);
    msitest::PackageSpec spec;
    spec.productCode = productCode;
    spec.docName = docName;
    spec.mainComponent = mainComponent;
    const QString package = build(spec, QStringLiteral("bad.msi"));
    QVERIFY(!package.isEmpty());

    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, commandLine), result);
    QVERIFY(QDir(programFiles()).isEmpty());
    // A bound on the top-level entries of the drive, so a refused package leaves no folders beyond
    // what the root holds.
    QVERIFY(QDir(m_root->filePath(QStringLiteral("drive"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()
            <= 3);
    QString related;
    // No product was recorded under the upgrade code.
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(kUpgrade, 0, 0, &related), long(ERROR_NO_MORE_ITEMS));
}

void tst_WindowsInstaller::damagedCabinetChangesNothing()
{
    // The files are extracted while the rest is planned: a cabinet whose
    // data breaks off part-way fails the call before anything changes, with
    // what failed said, and leaves no work folder.
    msitest::PackageSpec spec;
    // Many extra files make the cabinet large enough for the size check below and spread its data
    // over many blocks.
    spec.extraFiles = 400;
    spec.extraBytes = 4096;
    const QString package = build(spec, QStringLiteral("damaged.msi"));
    QVERIFY(!package.isEmpty());
    QFile file(package);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The cabinet's size stands in its header, 8 bytes after its mark: a
    // part of its compressed data, in its last quarter, is overwritten, so
    // that the extraction fails part-way (a block's checksum).
    const qsizetype cabinet = bytes.indexOf("MSCF");
    QVERIFY(cabinet > 0);
    // With a size of 40000, middle lies 30000 bytes after the mark, in the last quarter of the
    // data, and the next 1024 bytes are overwritten.
    const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + cabinet + 8);
    const qsizetype middle = cabinet + size - size / 4;
    // Refuses a cabinet too small for the overwrite to fall inside its data, and an overwrite
    // reaching past the end of the package.
    QVERIFY(size > 8192 && middle + 1024 < bytes.size());
    // A fixed filler byte over 1024 bytes; the length is unchanged, so only the content is
    // damaged.
    bytes.replace(middle, 1024, QByteArray(1024, '\x5a'));
    QVERIFY(file.seek(0));
    // Written back from the start of the file with the same length, so no stale tail remains.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_INSTALL_FAILURE));
    const auto errors = m_recorder.ofKind(INSTALLMESSAGE_ERROR);
    QCOMPARE(errors.size(), 1);
    // Exactly one error, error 1335, its text shown if it does not match.
    QVERIFY2(errors.first().text.startsWith(QLatin1String("Error 1335. ")), qPrintable(errors.first().text));
    QVERIFY(!QFileInfo::exists(programFiles() + QStringLiteral("Sample App")));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
    QString related;
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(kUpgrade, 0, 0, &related), long(ERROR_NO_MORE_ITEMS));
}

void tst_WindowsInstaller::queriesOfUnknownProducts()
{
    QString value;
    // A path where no file exists cannot be opened as a package.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_packages->filePath(QStringLiteral("none.msi")), QString()),
             long(ERROR_INSTALL_PACKAGE_OPEN_FAILED));
    // A file that exists but is not a package gives the same open failure.
    QVERIFY(testsupport::writeFile(m_packages->filePath(QStringLiteral("text.msi")), "not a package"));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_packages->filePath(QStringLiteral("text.msi")), QString()),
             long(ERROR_INSTALL_PACKAGE_OPEN_FAILED));
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
             long(ERROR_UNKNOWN_PRODUCT));
    // A product code not in GUID form is an invalid parameter, not an unknown product.
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(QStringLiteral("..\\x"), QStringLiteral("VersionString"), &value),
             long(ERROR_INVALID_PARAMETER));
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(kUpgrade, 0, 0, &value), long(ERROR_NO_MORE_ITEMS));
    // The same holds for an upgrade code.
    QCOMPARE(windowsInstaller()->MsiEnumRelatedProducts(QStringLiteral("x"), 0, 0, &value),
             long(ERROR_INVALID_PARAMETER));
    QCOMPARE(windowsInstaller()->MsiGetComponentPath(kProductV1, kMainComponent, &value), int(INSTALLSTATE_UNKNOWN));
    QCOMPARE(windowsInstaller()->MsiReinstallProduct(kProductV1, REINSTALLMODE_PACKAGE), long(ERROR_UNKNOWN_PRODUCT));
}

void tst_WindowsInstaller::logIsWritten()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // The logs folder does not exist yet; the install makes it to write the log.
    const QString log = m_packages->filePath(QStringLiteral("logs/sample.log"));
    const quint32 mode = 0x1FDF; // "/L*v"
    QCOMPARE(windowsInstaller()->MsiEnableLog(mode, log, 0), long(ERROR_SUCCESS));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    const QString first = readText(log);
    QVERIFY(first.startsWith(QLatin1String("=== Logging started: ")));
    QVERIFY(first.contains(QLatin1String("Installing file: ") + programFiles() + QLatin1String("Sample App/app.txt")));
    QVERIFY(first.contains(QLatin1String("Property(S): ProductCode = ") + kProductV1));
    QVERIFY(first.contains(QLatin1String("Product: Sample App -- Installation completed successfully.")));
    QVERIFY(first.trimmed().endsWith(QLatin1String("===")));

    // With INSTALLLOGATTRIBUTES_APPEND the removal's log goes after the install's, which stays
    // whole at the start.
    QCOMPARE(windowsInstaller()->MsiEnableLog(mode, log, INSTALLLOGATTRIBUTES_APPEND), long(ERROR_SUCCESS));
    // Install level 0 with INSTALLSTATE_ABSENT removes the product.
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, 0, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_SUCCESS));
    const QString both = readText(log);
    QVERIFY(both.startsWith(first));
    QVERIFY(both.contains(QLatin1String("Removal completed successfully")));

    // Logging switched off writes nothing.
    QVERIFY(QFile::remove(log));
    QCOMPARE(windowsInstaller()->MsiEnableLog(0, QString(), 0), long(ERROR_SUCCESS));
    // The product was removed above, so this install does the full work again, with no log to
    // write.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    QVERIFY(!QFileInfo::exists(log));
}

void tst_WindowsInstaller::secondInstallationWaits()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    long nested = -1;
    // The nested install is started from inside the outer one's initialize message; the -1 guard
    // keeps it to one nested call.
    m_recorder.answer = [&](quint32 type, const QString &) {
        if ((type & INSTALLMESSAGE_TYPEMASK) == INSTALLMESSAGE_INITIALIZE && nested == -1)
            nested = windowsInstaller()->MsiInstallProduct(package, QString());
        return 0;
    };
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    // The outer install completes while the nested call is refused as already running.
    QCOMPARE(nested, long(ERROR_INSTALL_ALREADY_RUNNING));
}

void tst_WindowsInstaller::installerOfAnotherProcessBlocks()
{
    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // The machine-wide lock of an installation, as another process holds it.
    QLockFile other(m_root->filePath(QStringLiteral("msi-install.lock")));
    // tryLock(0) takes the lock at once or fails; it must succeed, since no install is running.
    QVERIFY(other.tryLock(0));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_INSTALL_ALREADY_RUNNING));
    // Released, the same call succeeds.
    other.unlock();
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
}

void tst_WindowsInstaller::patchFilesAreChecked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<long>("result");

    QTest::newRow("text file") << QStringLiteral("text") << long(ERROR_PATCH_PACKAGE_INVALID);
    QTest::newRow("a package, not a patch") << QStringLiteral("msi") << long(ERROR_PATCH_PACKAGE_INVALID);
    QTest::newRow("missing file") << QStringLiteral("missing") << long(ERROR_PATCH_PACKAGE_OPEN_FAILED);
    QTest::newRow("patch") << QStringLiteral("patch") << long(ERROR_SUCCESS);
}

void tst_WindowsInstaller::patchFilesAreChecked()
{
    QFETCH(QString, kind);
    QFETCH(long, result);

    const QString package = build({}, QStringLiteral("sample.msi"));
    QVERIFY(!package.isEmpty());
    // The patch lies in the root, outside the drive.
    QString patch = m_root->filePath(QStringLiteral("fix.msp"));
    if (kind == QLatin1String("text")) {
        QVERIFY(testsupport::writeFile(patch, "not a patch"));
    } else if (kind == QLatin1String("msi")) {
        // A real package handed over as a patch.
        patch = package;
    } else if (kind == QLatin1String("patch")) {
        // A compound file whose root storage carries the patch class.
        QByteArray bytes(1024, '\0');
        bytes.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        bytes[30] = 9; // 512-byte sectors
        bytes.replace(512 + 80, 16, QByteArray("\x86\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
        QVERIFY(testsupport::writeFile(patch, bytes));
    }
    QString quoted = patch;
    // Quotes in the path are doubled the way the command line parser expects inside a quoted
    // value.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QStringLiteral("PATCH=\"%1\"").arg(quoted)), result);
    // Nothing is installed when a patch is refused.
    QCOMPARE(QFileInfo::exists(programFiles() + QStringLiteral("Sample App/app.txt")), result == ERROR_SUCCESS);
}

void tst_WindowsInstaller::propertiesOfAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("property");
    QTest::addColumn<long>("result");
    QTest::addColumn<QString>("value");

    // The property name is given as a UTF-16 literal and converted here.
    const QString patchTargets = QString::fromUtf16(PATCH_TARGETS_PROPERTY);
    QTest::newRow("package code") << "msi" << "ProductCode" << long(ERROR_SUCCESS)
                                  << "{11111111-2222-3333-4444-555555555555}";
    // The version comes from the spec, set to 4.2.0 for the msi rows.
    QTest::newRow("package version") << "msi" << "ProductVersion" << long(ERROR_SUCCESS) << "4.2.0";
    QTest::newRow("package upgrade code") << "msi" << "UpgradeCode" << long(ERROR_SUCCESS)
                                          << "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    QTest::newRow("no such property") << "msi" << "NoSuchProperty" << long(ERROR_UNKNOWN_PROPERTY) << "";
    // A patch answers this property with its target product codes joined by semicolons.
    QTest::newRow("patch targets") << "patch" << patchTargets << long(ERROR_SUCCESS)
                                   << "{11111111-2222-3333-4444-555555555555};{22222222-2222-3333-4444-555555555555}";
    // A patch has no Property table, so ProductCode is unknown rather than an open failure.
    QTest::newRow("patch has no property table") << "patch" << "ProductCode" << long(ERROR_UNKNOWN_PROPERTY) << "";
    QTest::newRow("text file") << "text" << "ProductCode" << long(ERROR_INSTALL_PACKAGE_OPEN_FAILED) << "";
    QTest::newRow("missing file") << "missing" << "ProductCode" << long(ERROR_INSTALL_PACKAGE_OPEN_FAILED) << "";
}

void tst_WindowsInstaller::propertiesOfAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, property);
    QFETCH(long, result);
    QFETCH(QString, value);
    // In the missing row nothing is written, so the call is given a path with no file.
    QString file = m_root->filePath(QStringLiteral("file.bin"));
    if (kind == QLatin1String("msi")) {
        msitest::PackageSpec spec;
        spec.version = QStringLiteral("4.2.0");
        file = build(spec, QStringLiteral("sample.msi"));
        QVERIFY(!file.isEmpty());
    } else if (kind == QLatin1String("patch")) {
        QString error;
        QVERIFY2(msitest::writePatch(file, QStringLiteral("{11111111-2222-3333-4444-555555555555};"
                                                          "{22222222-2222-3333-4444-555555555555}"),
                                     &error),
                 qPrintable(error));
    } else if (kind == QLatin1String("text")) {
        QVERIFY(testsupport::writeFile(file, "not a package"));
    }
    // Descriptors open on the file before the call, -1 when it does not exist.
    const int open = descriptorsOn(file);
    // Any text but an expected value; it is only compared when the call succeeds.
    QString read = QStringLiteral("unset");
    QCOMPARE(windowsInstaller()->MsiGetProductProperty(file, property, &read), result);
    if (result == ERROR_SUCCESS)
        QCOMPARE(read, value);
    // Reading installs nothing, and keeps nothing open.
    QVERIFY(!QFileInfo::exists(programFiles() + QStringLiteral("Sample App/app.txt")));
    // The count after the call matches the one before, so the call leaves nothing open on the
    // file.
    QCOMPARE(descriptorsOn(file), open);
}

void tst_WindowsInstaller::largeFilesArriveWhole()
{
    // Files that span many cabinet blocks, compressible and not, and a
    // package large enough to be copied into the cache in several pieces.
    msitest::PackageSpec spec;
    // A fixed seed, so the same bytes are drawn on every run.
    QRandomGenerator random(7);
    // 3 << 20 is 3145728 bytes, 3 MiB.
    spec.appText.resize(3 << 20);
    // Filled with 786432 random 32-bit words, which covers every byte and gives data that does not
    // compress.
    random.fillRange(reinterpret_cast<quint32 *>(spec.appText.data()), spec.appText.size() / 4);
    // 37 bytes repeated 40000 times, 1480000 bytes that compress well.
    spec.docText = QByteArray("a line of documentation that repeats\n").repeated(40000);
    const QString package = build(spec, QStringLiteral("large.msi"));
    QVERIFY(!package.isEmpty());
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));

    // Returns a marker for a file that cannot be opened, so a missing file never compares equal to
    // empty data.
    auto bytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    QCOMPARE(bytes(programFiles() + QStringLiteral("Sample App/app.txt")), spec.appText);
    QCOMPARE(bytes(programFiles() + QStringLiteral("Sample App/docs/readme.txt")), spec.docText);
    const QString cached = m_root->filePath(QStringLiteral("drive/Windows/Installer/") + kProductV1
                                            + QStringLiteral(".msi"));
    // The cached package holds the package's bytes exactly.
    QCOMPARE(bytes(cached), bytes(package));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
}

void tst_WindowsInstaller::threadsTheSystemRefusesLeaveTheWorkHere_data()
{
    QTest::addColumn<QString>("operation");
    // More than 64 files: the files are extracted while the script is
    // planned, written by a writer of their own, and synced early.
    QTest::newRow("install") << "install";
    QTest::newRow("repair of every file") << "repair";
}

void tst_WindowsInstaller::threadsTheSystemRefusesLeaveTheWorkHere()
{
    // Where the system will not start a thread, the work is done on the
    // calling thread: the call answers as it would, and its files are
    // what it would make. No refusal ends the program.
    QFETCH(QString, operation);
    msitest::PackageSpec spec;
    spec.extraFiles = 100;
    const QString package = build(spec, QStringLiteral("many.msi"));
    QVERIFY(!package.isEmpty());
    const QString folder = programFiles() + QStringLiteral("Sample App/");
    // The repair row installs first, with threads allowed, and damages one of the extra files so
    // the repair has work to do.
    if (operation != QLatin1String("install")) {
        QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
        QVERIFY(testsupport::writeFile(folder + QStringLiteral("extra7.txt"), "damaged"));
    }
    long result = -1;
    int refused = 0;
    {
        // Threads are refused only within this block; the count is read before the block ends.
        const testsupport::ThreadsRefused threads;
        if (operation == QLatin1String("install"))
            result = windowsInstaller()->MsiInstallProduct(package, QString());
        else
            result = windowsInstaller()->MsiConfigureProductEx(
                kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_DEFAULT, QStringLiteral("REINSTALL=ALL REINSTALLMODE=amus"));
        refused = threads.refused();
    }
    QCOMPARE(result, long(ERROR_SUCCESS));
    QVERIFY(m_recorder.ofKind(INSTALLMESSAGE_ERROR).isEmpty());
    // Proves the call did ask for threads and was refused.
    QVERIFY(refused > 0);
    QCOMPARE(readText(folder + QStringLiteral("app.txt")), QStringLiteral("app 1.0.0\n"));
    // All 100 extra files are in place.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("extra*.txt")}, QDir::Files).size(), spec.extraFiles);
    // The damaged file's content starts with its own name and version again.
    QCOMPARE(testsupport::readFile(folder + QStringLiteral("extra7.txt")).left(16), QByteArray("extra7.txt of 1."));
}

void tst_WindowsInstaller::sharedComponentsStayWithTheirLastProduct_data()
{
    QTest::addColumn<bool>("firstGoesFirst");  // the product installed first is removed first
    QTest::addColumn<QString>("olderRecord");  // "gone", "stays", "both": those records as an older build wrote them
    QTest::addColumn<bool>("rolledBack");      // the first removal is rolled back once before it is done
    QTest::addColumn<bool>("otherFilesStay");  // the shared component's files beside its key path stay
                                               // with the first removal

    // Two products whose packages hold the same components (same codes,
    // same files; the main one has files beside its key path): a
    // component's files stay while another installed product holds it, as
    // Windows Installer counts its clients, and go with the last one; so do
    // the folders they share.
    QTest::newRow("removed in the order installed") << true << QString() << false << true;
    QTest::newRow("removed in the other order") << false << QString() << false << true;
    // An older build recorded no files by component: such a record knows a
    // component's key path alone, and the other product's record tells
    // the files beside it.
    QTest::newRow("the record of the one removed first of an older build") << true << "gone" << false << true;
    // Another product holds a component by its code: what its record says
    // of the component's files plays no part.
    QTest::newRow("the record of the one that stays of an older build") << true << "stays" << false << true;
    // Neither record knows a component's files: the files that the other
    // record lists stay.
    QTest::newRow("both records of an older build") << true << "both" << false << true;
    QTest::newRow("both records of an older build, removed in the other order") << false << "both" << false << true;
    // The record that a rollback puts back keeps its files by component.
    QTest::newRow("the first removal rolled back once") << true << QString() << true << true;
}

void tst_WindowsInstaller::sharedComponentsStayWithTheirLastProduct()
{
    QFETCH(bool, firstGoesFirst);
    QFETCH(QString, olderRecord);
    QFETCH(bool, rolledBack);
    QFETCH(bool, otherFilesStay);
    const QString other = QStringLiteral("{33333333-2222-3333-4444-555555555555}");
    msitest::PackageSpec spec;
    spec.extraFiles = 2;
    const QString first = build(spec, QStringLiteral("first.msi"));
    // The second product has the same components and files under another product code and upgrade
    // code, so neither upgrades the other.
    spec.productCode = other;
    spec.upgradeCode = QStringLiteral("{BBBBBBBB-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    const QString second = build(spec, QStringLiteral("second.msi"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QCOMPARE(windowsInstaller()->MsiInstallProduct(first, QString()), long(ERROR_SUCCESS));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(second, QString()), long(ERROR_SUCCESS));

    const QString folder = programFiles() + QStringLiteral("Sample App/");
    const QString keyPath = folder + QStringLiteral("app.txt");
    const QStringList otherFiles{folder + QStringLiteral("extra1.txt"), folder + QStringLiteral("extra2.txt")};
    const QStringList keyPaths{keyPath, folder + QStringLiteral("docs/readme.txt")};
    // Which product is removed first, and which is left to hold the shared components.
    const QString gone = firstGoesFirst ? kProductV1 : other;
    const QString stays = firstGoesFirst ? other : kProductV1;
    // Each record keeps the main component's files, its key path among
    // them.
    auto mainComponentFiles = [](const QString &product) {
        MsiProductRecord record;
        if (MsiProductStore::read(product, &record) != ERROR_SUCCESS)
            return QStringList{QStringLiteral("<no record>")};
        QStringList files = record.componentFiles.value(kMainComponent);
        files.sort();
        return files;
    };
    // Already in sorted order, since app.txt sorts before extra1.txt and extra2.txt.
    const QStringList mainFiles = QStringList{keyPath} + otherFiles;
    QCOMPARE(mainComponentFiles(kProductV1), mainFiles);
    QCOMPARE(mainComponentFiles(other), mainFiles);

    if (rolledBack) {
        // The removal of the product going first fails once, scripted with result 1603, and is
        // rolled back.
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       "[" + gone.toUtf8() + ".remove]\nresult=1603\n"));
        QCOMPARE(windowsInstaller()->MsiConfigureProductEx(gone, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
                 long(ERROR_INSTALL_FAILURE));
        // The script is removed so that the removal below runs normally.
        QVERIFY(QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini"))));
        for (const QString &file : keyPaths + otherFiles)
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        // The record restored by the rollback lists the main component's files again.
        QCOMPARE(mainComponentFiles(gone), mainFiles);
    }
    QStringList older;
    if (olderRecord == QLatin1String("gone") || olderRecord == QLatin1String("both"))
        older << gone;
    if (olderRecord == QLatin1String("stays") || olderRecord == QLatin1String("both"))
        older << stays;
    // Deleting the ComponentFiles key leaves a record with no files by component, as the row's
    // olderRecord says.
    for (const QString &code : std::as_const(older)) {
        QCOMPARE(registry()->RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Products\\")
                                                                   + code + QStringLiteral("\\ComponentFiles")),
                 long(ERROR_SUCCESS));
        QCOMPARE(mainComponentFiles(code), QStringList());
    }

    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(gone, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_SUCCESS));
    // The key paths of both shared components stay with the product that still holds them.
    for (const QString &file : keyPaths)
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    for (const QString &file : otherFiles)
        QVERIFY2(QFileInfo(file).isFile() == otherFilesStay, qPrintable(file));
    QString path;
    // The remaining product's component is still present at the same key path.
    QCOMPARE(windowsInstaller()->MsiGetComponentPath(stays, kMainComponent, &path), int(INSTALLSTATE_LOCAL));
    QCOMPARE(path, keyPath);
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(gone, QStringLiteral("VersionString"), &path),
             long(ERROR_UNKNOWN_PRODUCT));
    // Only the removed product's cached package is gone.
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Windows/Installer/") + gone
                                                + QStringLiteral(".msi"))));

    // The last one takes everything with it, the files beside the key path
    // too (an older build's record of its own among them).
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(stays, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_SUCCESS));
    // The last removal empties Program Files of everything the two products shared.
    QCOMPARE(QDir(programFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // The cache folder and the folders above it are removed once the last cached package goes.
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Windows"))));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
}

void tst_WindowsInstaller::upgradeLeavesWhatAnotherProductHolds_data()
{
    QTest::addColumn<bool>("rolledBack"); // the upgrade fails once its new files are laid out

    // A major upgrade of a product whose components another installed
    // product holds too: the removal of the older version leaves their
    // files (beside the key paths too) to the other product; a failed
    // upgrade puts back everything as it was.
    QTest::newRow("upgrade completed") << false;
    QTest::newRow("upgrade rolled back") << true;
}

void tst_WindowsInstaller::upgradeLeavesWhatAnotherProductHolds()
{
    QFETCH(bool, rolledBack);
    const QString holder = QStringLiteral("{33333333-2222-3333-4444-555555555555}");
    msitest::PackageSpec spec1;
    spec1.extraFiles = 2;
    // The holder has the same components and files as version 1, under its own product and upgrade
    // codes.
    msitest::PackageSpec holderSpec = spec1;
    holderSpec.productCode = holder;
    holderSpec.upgradeCode = QStringLiteral("{BBBBBBBB-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    // The new version has components of its own, in a folder of its own.
    msitest::PackageSpec spec2 = spec1;
    spec2.productCode = kProductV2;
    spec2.version = QStringLiteral("2.0.0");
    spec2.appText = "app 2.0.0\n";
    spec2.productName = QStringLiteral("Sample App 2");
    // New component codes, so the upgrade's components do not overlap version 1's or the holder's.
    spec2.mainComponent = QStringLiteral("{12345678-1234-1234-1234-123456789013}");
    spec2.docComponent = QStringLiteral("{6C1E0C55-3F0B-4C3A-9E56-0B8E1E7A2D12}");
    const QString v1 = build(spec1, QStringLiteral("v1.msi"));
    const QString held = build(holderSpec, QStringLiteral("holder.msi"));
    const QString v2 = build(spec2, QStringLiteral("v2.msi"));
    QVERIFY(!v1.isEmpty() && !held.isEmpty() && !v2.isEmpty());
    QCOMPARE(windowsInstaller()->MsiInstallProduct(v1, QString()), long(ERROR_SUCCESS));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(held, QString()), long(ERROR_SUCCESS));

    const QString drive = m_root->filePath(QStringLiteral("drive"));
    const QString folder = programFiles() + QStringLiteral("Sample App/");
    const QString newFolder = programFiles() + QStringLiteral("Sample App 2/");
    const QStringList heldFiles{folder + QStringLiteral("app.txt"), folder + QStringLiteral("extra1.txt"),
                                folder + QStringLiteral("extra2.txt"), folder + QStringLiteral("docs/readme.txt")};
    // Snapshots of every file in the drive and every stored HKLM row, compared after a rolled-back
    // upgrade.
    const QMap<QString, QByteArray> driveBefore = testsupport::treeBelow(drive);
    const QStringList storeBefore = testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"));
    const QString cachedV1 = m_root->filePath(QStringLiteral("drive/Windows/Installer/") + kProductV1
                                              + QStringLiteral(".msi"));
    if (rolledBack)
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       "[" + kProductV2.toUtf8() + ".install]\nresult=1603\n"));

    const long upgraded = windowsInstaller()->MsiInstallProduct(v2, QString());
    QString value;
    if (rolledBack) {
        QCOMPARE(upgraded, long(ERROR_INSTALL_FAILURE));
        QVERIFY(QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini"))));
        // Every file, folder and record as it was.
        QCOMPARE(testsupport::treeBelow(drive), driveBefore);
        QCOMPARE(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM")), storeBefore);
        QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
                 long(ERROR_SUCCESS));
    } else {
        QCOMPARE(upgraded, long(ERROR_SUCCESS));
        QCOMPARE(readText(newFolder + QStringLiteral("app.txt")), QStringLiteral("app 2.0.0\n"));
        QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
                 long(ERROR_UNKNOWN_PRODUCT));
        QVERIFY(!QFileInfo::exists(cachedV1));
    }
    // The other product's files stand as it laid them out.
    for (const QString &file : heldFiles)
        QCOMPARE(testsupport::readFile(file), driveBefore.value(QDir(drive).relativeFilePath(file)));
    // The holder still has its main component in place at its key path.
    QCOMPARE(windowsInstaller()->MsiGetComponentPath(holder, kMainComponent, &value), int(INSTALLSTATE_LOCAL));

    // The holder's removal takes them once no other product holds them.
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(holder, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_SUCCESS));
    // After the holder goes, the files stay only if version 1 is still installed, which is the
    // rolled-back case.
    for (const QString &file : heldFiles)
        QVERIFY2(QFileInfo::exists(file) == rolledBack, qPrintable(file));
    // Whichever version is installed is removed last, leaving Program Files empty.
    const QString remaining = rolledBack ? kProductV1 : kProductV2;
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(remaining, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                       QString()),
             long(ERROR_SUCCESS));
    QCOMPARE(QDir(programFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Windows"))));
}

void tst_WindowsInstaller::registryWrittenTwicePerProduct()
{
    const QString v1 = build({}, QStringLiteral("v1.msi"));
    msitest::PackageSpec spec2;
    spec2.productCode = kProductV2;
    spec2.version = QStringLiteral("2.0.0");
    const QString v2 = build(spec2, QStringLiteral("v2.msi"));
    QVERIFY(!v1.isEmpty() && !v2.isEmpty());
    // A local wrapper put in place of the registry for this test.
    CountingRegistry counting;
    setRegistry(&counting);
    // The guard is declared after counting, so it is destroyed first and restores the registry
    // before counting goes, even when a QCOMPARE returns early.
    const auto restore = qScopeGuard([] { setRegistry(nullptr); });

    // Each call writes its rollback journal before it changes anything, and
    // then the product's record, which drops the journal in the same write.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(v1, QString()), long(ERROR_SUCCESS));
    QCOMPARE(counting.commits, 2);
    // The upgrade removes the old product and records the new one in one
    // write.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(v2, QString()), long(ERROR_SUCCESS));
    // The upgrade's removal and new record go in one write, so it too adds exactly two commits.
    QCOMPARE(counting.commits, 4);
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV2, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                       QString()),
             long(ERROR_SUCCESS));
    QCOMPARE(counting.commits, 6);
    // Every successful change during the three calls was made within a transaction.
    QCOMPARE(counting.changesOutside, 0);
    QVERIFY(!registryKeyExists(uninstallKey(kProductV1)));
    QVERIFY(!registryKeyExists(uninstallKey(kProductV2)));
}

void tst_WindowsInstaller::heldPackageIsRecordedUnderItsName_data()
{
    QTest::addColumn<QString>("atName"); // what stands at the package's name by the call: the package, nothing, another
    QTest::newRow("the package itself") << QStringLiteral("package");
    QTest::newRow("nothing any more") << QStringLiteral("nothing");
    QTest::newRow("another package") << QStringLiteral("another");
}

void tst_WindowsInstaller::heldPackageIsRecordedUnderItsName()
{
    QFETCH(QString, atName);
    const QString package = build({}, QStringLiteral("sample.msi"));
    msitest::PackageSpec v2;
    v2.productCode = kProductV2;
    v2.version = QStringLiteral("2.0.0");
    const QString other = build(v2, QStringLiteral("other.msi"));
    QVERIFY(!package.isEmpty() && !other.isEmpty());
    // Opens the package now; this handle, not the name, is what the install reads from.
    const confined::HeldFile held = confined::openPlain(package);
    QVERIFY(held.isOpen());
    // The name is then emptied, or another product's package is moved onto it.
    if (atName == QLatin1String("nothing"))
        QVERIFY(QFile::remove(package));
    else if (atName == QLatin1String("another"))
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(package).constData()), 0);

    // The HeldPackage pairs the held file with the name it was handed with.
    QCOMPARE(windowsInstaller()->MsiInstallProductFrom({&held, package}, QString()), long(ERROR_SUCCESS));
    // The held file is installed, whatever stands at its name; its source
    // is the folder of the name it was handed with.
    QCOMPARE(readText(programFiles() + QStringLiteral("Sample App/app.txt")), QStringLiteral("app 1.0.0\n"));
    QString source;
    QString name;
    // 0L is ERROR_SUCCESS, the type matching the call's long result.
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("InstallSource"), &source), 0L);
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("PackageName"), &name), 0L);
    QCOMPARE(source, m_packages->path() + QLatin1Char('/'));
    QCOMPARE(name, QStringLiteral("sample.msi"));
    // The other product, which stands at the name in one row, is never installed.
    QVERIFY(!registryKeyExists(uninstallKey(kProductV2)));
    // Windows Installer keeps the bytes it installed from.
    QCOMPARE(testsupport::readFile(m_root->filePath(QStringLiteral("drive/Windows/Installer/%1.msi").arg(kProductV1))),
             testsupport::readFile(held.path()));
}

void tst_WindowsInstaller::repairReadsTheHeldPackage_data()
{
    QTest::addColumn<QString>("handed"); // the package handed to the repair: the product's, another product's
    QTest::addColumn<long>("result");
    QTest::newRow("the product's package") << QStringLiteral("product's") << long(ERROR_SUCCESS);
    QTest::newRow("another product's package") << QStringLiteral("another") << long(ERROR_INSTALL_SOURCE_ABSENT);
}

void tst_WindowsInstaller::repairReadsTheHeldPackage()
{
    QFETCH(QString, handed);
    QFETCH(long, result);
    const QString package = build({}, QStringLiteral("sample.msi"));
    msitest::PackageSpec later;
    // Same product code, a higher version and other bytes for app.txt, so a repair that read this
    // build would lay out "app 1.1.0".
    later.version = QStringLiteral("1.1.0");
    later.appText = "app 1.1.0\n";
    const QString laterBuild = build(later, QStringLiteral("later.msi"));
    msitest::PackageSpec v2;
    v2.productCode = kProductV2;
    v2.version = QStringLiteral("2.0.0");
    const QString other = build(v2, QStringLiteral("other.msi"));
    QVERIFY(!package.isEmpty() && !laterBuild.isEmpty() && !other.isEmpty());
    QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    const QString app = programFiles() + QStringLiteral("Sample App/app.txt");
    // Removed so the repair must lay it out again and its bytes show which package was read.
    QVERIFY(QFile::remove(app));
    // Windows Installer's own copy and the recorded source hold another
    // build now: a repair that read either would lay out its file.
    const QString cachedCopy = m_root->filePath(QStringLiteral("drive/Windows/Installer/%1.msi").arg(kProductV1));
    const QByteArray laterBytes = testsupport::readFile(laterBuild);
    // Both the cached copy and the package at the recorded source now hold the later build.
    QVERIFY(testsupport::writeFile(cachedCopy, laterBytes) && testsupport::writeFile(package, laterBytes));

    // Either the other product's package, or a fresh build of the default spec copied to
    // given.msi.
    const QString given = handed == QLatin1String("another") ? other : m_packages->filePath(QStringLiteral("given.msi"));
    if (handed != QLatin1String("another"))
        QVERIFY(testsupport::writeFile(given, testsupport::readFile(build({}, QStringLiteral("v1.msi")))));
    const confined::HeldFile held = confined::openPlain(given);
    QVERIFY(held.isOpen());
    QCOMPARE(windowsInstaller()->MsiConfigureProductFrom({&held, given}, kProductV1, INSTALLLEVEL_DEFAULT,
                                                         INSTALLSTATE_DEFAULT, QStringLiteral("REINSTALL=ALL")),
             result);
    // A package of another product is refused: app.txt stays missing and the cached copy is left
    // as it was.
    if (result != ERROR_SUCCESS) {
        QVERIFY(!QFileInfo::exists(app));
        QCOMPARE(testsupport::readFile(cachedCopy), laterBytes);
        return;
    }
    // Repaired from what it was handed, which it keeps as its copy; what
    // the installation recorded of its source stays.
    QCOMPARE(readText(app), QStringLiteral("app 1.0.0\n"));
    // The cached copy now holds the handed package's bytes.
    QCOMPARE(testsupport::readFile(cachedCopy), testsupport::readFile(given));
    QString name;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("PackageName"), &name), 0L);
    // The recorded package name stays the one from the install.
    QCOMPARE(name, QStringLiteral("sample.msi"));
}

void tst_WindowsInstaller::heldPackageReadsTheCabinetsHandedWithIt_data()
{
    QTest::addColumn<bool>("repair"); // a repair of the product installed by its package's name, or an install
    QTest::addColumn<bool>("handed"); // the cabinet handed over with the package
    QTest::addColumn<long>("result");
    QTest::newRow("install, the cabinet handed over") << false << true << long(ERROR_SUCCESS);
    QTest::newRow("install, the cabinet not handed over") << false << false << long(ERROR_INSTALL_FAILURE);
    QTest::newRow("repair, the cabinet handed over") << true << true << long(ERROR_SUCCESS);
    QTest::newRow("repair, the cabinet not handed over") << true << false << long(ERROR_INSTALL_FAILURE);
}

void tst_WindowsInstaller::heldPackageReadsTheCabinetsHandedWithIt()
{
    QFETCH(bool, repair);
    QFETCH(bool, handed);
    QFETCH(long, result);
    msitest::PackageSpec spec;
    // The package's files are in an external cabinet beside it, named sample1.cab.
    spec.externalCabinet = QStringLiteral("sample1.cab");
    const QString package = build(spec, QStringLiteral("sample.msi"));
    // Another build of the product, whose cabinet comes to the name.
    QString error;
    // Builds, in the "other" subfolder, the cabinet of another build of this product, and returns
    // its path.
    const QString otherBuilds = msitest::buildAnotherBuildsCabinet(m_packages->filePath(QStringLiteral("other")), spec,
                                                                   QStringLiteral("sample.msi"), &error);
    QVERIFY2(!otherBuilds.isEmpty(), qPrintable(error));
    QVERIFY(!package.isEmpty());
    const QString cabinet = m_packages->filePath(QStringLiteral("sample1.cab"));
    const QByteArray otherCabinet = testsupport::readFile(otherBuilds);
    // The two cabinets must differ, or reading the wrong one could not be told apart.
    QVERIFY(!otherCabinet.isEmpty() && testsupport::readFile(cabinet) != otherCabinet);
    const QString app = programFiles() + QStringLiteral("Sample App/app.txt");
    if (repair) {
        // Installed by its name: the cabinet is read beside the package.
        QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
        QCOMPARE(readText(app), QStringLiteral("app 1.0.0\n"));
        QVERIFY(QFile::remove(app));
    }
    // Sealed copies of the package and of its cabinet, both taken before the cabinet at the name
    // is replaced.
    const confined::HeldFile held = confined::sealedCopy(confined::openPlain(package).handle());
    const confined::HeldFile cabinetCopy = confined::sealedCopy(confined::openPlain(cabinet).handle());
    QVERIFY(held.isOpen() && cabinetCopy.isOpen());
    // What a holder of the package hands over with it.
    QStringList names;
    // The external cabinet names the held package refers to.
    QCOMPARE(externalCabinetsOf(held, &names), 0L);
    QCOMPARE(names, QStringList{QStringLiteral("sample1.cab")});
    // Another cabinet at the name once the package and its cabinet are held.
    QVERIFY(testsupport::writeFile(cabinet, otherCabinet));
    HeldPackage handedOver{&held, package};
    if (handed)
        handedOver.cabinets.insert(QStringLiteral("sample1.cab"), &cabinetCopy);
    // A fresh recorder, so only this call's messages are counted.
    m_recorder = Recorder();
    const long answered = repair ? windowsInstaller()->MsiConfigureProductFrom(handedOver, kProductV1,
                                                                                 INSTALLLEVEL_DEFAULT,
                                                                                 INSTALLSTATE_DEFAULT,
                                                                                 QStringLiteral("REINSTALL=ALL"))
                                 : windowsInstaller()->MsiInstallProductFrom(handedOver, QString());
    QCOMPARE(answered, result);
    if (result == ERROR_SUCCESS) {
        // The bytes of the cabinet that was handed over.
        QCOMPARE(readText(app), QStringLiteral("app 1.0.0\n"));
        return;
    }
    // Named, and never read by its name: nothing of it is laid out.
    const auto errors = m_recorder.ofKind(INSTALLMESSAGE_ERROR);
    QCOMPARE(errors.size(), 1);
    // Error 1311, naming the cabinet's path beside the package.
    QVERIFY2(errors.first().text.startsWith(QLatin1String("Error 1311. ")) && errors.first().text.contains(cabinet),
             qPrintable(errors.first().text));
    QVERIFY(!QFileInfo::exists(app));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
    QString version;
    // A failed repair leaves the product installed; a failed install leaves none and no product
    // folder.
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             repair ? long(ERROR_SUCCESS) : long(ERROR_UNKNOWN_PRODUCT));
    if (!repair)
        QVERIFY(!QFileInfo::exists(programFiles() + QStringLiteral("Sample App")));
}

void tst_WindowsInstaller::packageIsReadAsItIsWhenInstalled_data()
{
    QTest::addColumn<bool>("sealed");    // a sealed copy, or the file itself rewritten after the queries
    QTest::addColumn<bool>("writtenTo"); // the sealed copy written to through its path after the queries
    QTest::newRow("a sealed copy") << true << false;
    QTest::newRow("a file rewritten in place") << false << false;
    // Its path reaches the copy itself, from this process or another.
    QTest::newRow("a sealed copy written to through its path") << true << true;
}

void tst_WindowsInstaller::packageIsReadAsItIsWhenInstalled()
{
    // A package's properties are asked, then it is installed: a sealed copy
    // is opened once for both, a file that can change is read again, as it
    // is when it is installed.
    QFETCH(bool, sealed);
    QFETCH(bool, writtenTo);
    const QString first = build({}, QStringLiteral("first.msi"));
    msitest::PackageSpec v2;
    v2.productCode = kProductV2;
    v2.version = QStringLiteral("2.0.0");
    v2.appText = "app 2.0.0\n";
    const QString second = build(v2, QStringLiteral("second.msi"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    const QString given = m_packages->filePath(QStringLiteral("given.msi"));
    QVERIFY(testsupport::writeFile(given, testsupport::readFile(first)));
    // Opened on given.msi itself; in the sealed rows it is replaced by a sealed copy of it.
    confined::HeldFile held = confined::openPlain(given);
    QVERIFY(held.isOpen());
    if (sealed) {
        held = confined::sealedCopy(held.handle());
        QVERIFY(held.isOpen());
    }
    // Two rounds of property queries, each expected to find the first build's code and version.
    for (int i = 0; i < 2; ++i) {
        QString code;
        QString version;
        QCOMPARE(windowsInstaller()->MsiGetProductProperty(held.path(), QStringLiteral("ProductCode"), &code), 0L);
        QCOMPARE(windowsInstaller()->MsiGetProductProperty(held.path(), QStringLiteral("ProductVersion"), &version),
                 0L);
        QCOMPARE(code, kProductV1);
        QCOMPARE(version, QStringLiteral("1.0.0"));
    }
    if (!sealed) {
        // Opened for writing, the file is truncated and the second build written into the same
        // file, the one held.
        QFile file(given);
        QVERIFY(file.open(QIODevice::WriteOnly)); // truncated in place: the same file
        const QByteArray bytes = testsupport::readFile(second);
        QCOMPARE(file.write(bytes), bytes.size());
    }
    if (writtenTo) {
        // The other build's bytes over the copy's, from its first byte: no
        // write reaches the copy.
        const QByteArray bytes = testsupport::readFile(second);
        // Opened through the copy's path, the write starts at its first byte.
        const int fd = ::open(QFile::encodeName(held.path()).constData(), O_WRONLY | O_CLOEXEC);
        const ssize_t written = fd >= 0 ? ::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0) : -1;
        if (fd >= 0)
            ::close(fd);
        // No write reaches the copy, whether opening it or writing to it failed.
        QCOMPARE(written, ssize_t(-1));
        // The copy still holds the first build's bytes.
        QCOMPARE(confined::digestOf(held.handle()), confined::digestOf(confined::openPlain(first).handle()));
    }
    QCOMPARE(windowsInstaller()->MsiInstallProductFrom({&held, given}, QString()), long(ERROR_SUCCESS));
    // A sealed copy installs the first build; a file rewritten in place installs the second build
    // it now holds.
    const QString installed = sealed ? kProductV1 : kProductV2;
    const QString other = sealed ? kProductV2 : kProductV1;
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(installed, QStringLiteral("VersionString"), &version), 0L);
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(other, QStringLiteral("VersionString"), &version),
             long(ERROR_UNKNOWN_PRODUCT));
    // The laid-out app.txt shows which build was installed.
    QCOMPARE(readText(programFiles() + QStringLiteral("Sample App/app.txt")),
             sealed ? QStringLiteral("app 1.0.0\n") : QStringLiteral("app 2.0.0\n"));
    // The sealed copy's database is let go of with its install: asked again,
    // its properties are read anew, and still right.
    QString code;
    QCOMPARE(windowsInstaller()->MsiGetProductProperty(held.path(), QStringLiteral("ProductCode"), &code), 0L);
    // The code read now matches the product that was installed.
    QCOMPARE(code, installed);
}

// A main with no GUI application object, running every test function of the class.
QTEST_GUILESS_MAIN(tst_WindowsInstaller)
#include "tst_windowsinstaller.moc"
