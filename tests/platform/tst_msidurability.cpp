// The Windows Installer stand-in when things go wrong underneath it: a
// process killed in the middle of an install, an upgrade or a removal, a
// full disk, a product store that cannot be read or written.

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/gate/testseams.h"
#include "platform/msi/msicommandline.h"
#include "platform/msi/msijournal.h"
#include "platform/msi/msiproductstore.h"
#include "platform/msi/windowsinstaller.h"
#include "platform/registry/registry.h"
#include "platform/session/session.h"
#include "platform/system/diskspace.h"

#include "forwardingregistry.h"
#include "msitestpackage.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

const QString kProductV1 = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString kProductV2 = QStringLiteral("{22222222-2222-3333-4444-555555555555}");
// Another product with v1's components.
const QString kSharing = QStringLiteral("{33333333-2222-3333-4444-555555555555}");
const QString kMainComponent = QStringLiteral("{12345678-1234-1234-1234-123456789012}");
constexpr int kExtraFiles = 16;
constexpr int kLargeFiles = 130; // app.txt, readme.txt and the extra files of m_large

// Run as a child process: one Windows Installer call on the root, which the
// test kills at a moment of its choosing.
int runChild(const QString &root, const QString &command, const QString &argument)
{
    setSystemRoot(root);
    if (command == QLatin1String("install"))
        return int(windowsInstaller()->MsiInstallProduct(argument, qEnvironmentVariable("MSI_CHILD_COMMAND_LINE")));
    if (command == QLatin1String("repair"))
        return int(windowsInstaller()->MsiConfigureProductEx(argument, INSTALLLEVEL_DEFAULT, INSTALLSTATE_DEFAULT,
                                                             QStringLiteral("REINSTALL=ALL")));
    return int(windowsInstaller()->MsiConfigureProductEx(argument, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                         QString()));
}

// The registry stand-in with deletes of one key failing, as on a disk
// that fails under the registry; and, once failCreates is set, the making
// of keys whose path starts with it.
class FailingDeleteRegistry : public testsupport::ForwardingRegistry
{
public:
    explicit FailingDeleteRegistry(const QString &failingKey)
        : m_failingKey(failingKey)
    {
    }
    QString failCreates;

    long RegCreateKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result, bool *created) override
    {
        if (createFails(subKey))
            return ERROR_REGISTRY_IO_FAILED;
        return ForwardingRegistry::RegCreateKeyEx(key, subKey, access, result, created);
    }
    long RegDeleteTree(RegKey key, const QString &subKey) override
    {
        if (subKey.compare(m_failingKey, Qt::CaseInsensitive) == 0)
            return ERROR_REGISTRY_IO_FAILED;
        return ForwardingRegistry::RegDeleteTree(key, subKey);
    }
    long RegCreateKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                                RegKey *result, bool *created) override
    {
        if (createFails(subKey))
            return ERROR_REGISTRY_IO_FAILED;
        return ForwardingRegistry::RegCreateKeyTransacted(key, subKey, access, transaction, result, created);
    }

private:
    bool createFails(const QString &subKey) const
    {
        return !failCreates.isEmpty() && subKey.startsWith(failCreates, Qt::CaseInsensitive);
    }

    QString m_failingKey;
};

// Answers every message as a silent run does and keeps the error texts;
// onIncrement, when set, answers the execution's progress increments (after
// its first reset), IDCANCEL to cancel; onActionStart, when set, is called
// with each action start's text.
struct Answers
{
    QStringList errors;
    std::function<int()> onIncrement;
    std::function<void(const QString &)> onActionStart;
    bool executing = false;

    static int handler(void *context, quint32 type, const QString &text)
    {
        auto *answers = static_cast<Answers *>(context);
        const quint32 kind = type & INSTALLMESSAGE_TYPEMASK;
        if (kind == INSTALLMESSAGE_ERROR)
            answers->errors << text;
        if (kind == INSTALLMESSAGE_ACTIONSTART && answers->onActionStart)
            answers->onActionStart(text);
        if (kind != INSTALLMESSAGE_PROGRESS)
            return 0;
        // "1: 0 ... 4: 0" resets the execution's progress, "1: 2" adds to it.
        if (text.startsWith(QLatin1String("1: 0 ")) && text.contains(QLatin1String(" 4: 0")))
            answers->executing = true;
        if (answers->executing && answers->onIncrement && text.startsWith(QLatin1String("1: 2 ")))
            return answers->onIncrement();
        return IDOK;
    }
};

// The seam's sync for filesAreOnTheDiskBeforeTheirRecord: the first sync
// of a folder once g_lastFile stands in place fails with EIO, but for one
// of Windows Installer's cache (g_cacheFolder), which the package's
// cached copy syncs.
QString g_lastFile;
QString g_cacheFolder;
std::atomic<int> g_refusedSyncs{0};
int refuseFirstSyncOnceTheFilesStand(int fd)
{
    struct stat st {}, cache {};
    const bool isCache = ::stat(QFile::encodeName(g_cacheFolder).constData(), &cache) == 0
        && ::fstat(fd, &st) == 0 && st.st_dev == cache.st_dev && st.st_ino == cache.st_ino;
    if (!isCache && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && QFileInfo::exists(g_lastFile)
        && g_refusedSyncs++ == 0) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// The seam's sync for filesAreOnTheDiskBeforeTheirRecord's early row: the
// first sync of a work folder made on a thread other than the test's (the
// early sync of the many files extracted there) fails with EIO, as a
// write error is told once, to the first sync that asks; every other sync
// syncs and answers 0.
std::thread::id g_testThread;
int refuseTheEarlySyncAlone(int fd)
{
    struct stat st {};
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    if (std::this_thread::get_id() != g_testThread && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)
        && path.contains(QLatin1String("/Config.Msi/")) && g_refusedSyncs++ == 0) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// While it lives, the drive of a root lies on a disk that cannot hold what
// is written to it: an ext4 file system on a loop device whose image lies,
// sparse, on a tmpfs too small for it. Its writes are taken in (the file
// system has room), and their writeback to the disk fails (ENOSPC), told to
// the first sync that asks. Windows Installer's cache, a tmpfs of its own
// with room, keeps the cached package. Set up only where the tests run as
// root with loop devices, mkfs.ext4 and losetup; why not, otherwise.
class FailingDisk
{
public:
    explicit FailingDisk(const QString &root)
        : m_drive(QDir(root).filePath(QStringLiteral("drive")))
    {
        m_why = setUp(root);
    }
    ~FailingDisk()
    {
        for (auto it = m_mounts.crbegin(); it != m_mounts.crend(); ++it)
            ::umount2(it->constData(), MNT_DETACH);
        if (!m_device.isEmpty())
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
    }
    FailingDisk(const FailingDisk &) = delete;
    FailingDisk &operator=(const FailingDisk &) = delete;
    // Empty once the drive lies on the failing disk.
    QString whyNot() const { return m_why; }

private:
    bool mount(const QString &source, const QString &target, const char *type, const char *options)
    {
        const QByteArray at = QFile::encodeName(target);
        if (::mount(QFile::encodeName(source).constData(), at.constData(), type, MS_NOSUID | MS_NODEV, options) != 0)
            return false;
        m_mounts.append(at);
        return true;
    }
    static bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return false;
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        return true;
    }
    QString setUp(const QString &root)
    {
        if (::geteuid() != 0)
            return QStringLiteral("a loop device is set up only where the tests run as root");
        if (!run(QStringLiteral("losetup"), {QStringLiteral("-f")}))
            return QStringLiteral("no free loop device here (losetup -f)");
        const QString image = QDir(root).filePath(QStringLiteral("image"));
        const QString before = m_drive + QStringLiteral(".before");
        if (!QDir().mkpath(image) || !mount(QStringLiteral("tmpfs"), image, "tmpfs", "size=8m"))
            return QStringLiteral("no tmpfs can be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        QFile file(image + QStringLiteral("/disk.img"));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(64) << 20))
            return QStringLiteral("no image file can be made on the tmpfs");
        file.close();
        if (!run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), file.fileName()}, &m_device)
            || m_device.isEmpty())
            return QStringLiteral("the image cannot be set up on a loop device");
        if (!run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-O"), QStringLiteral("^has_journal"), QStringLiteral("-E"), QStringLiteral("lazy_itable_init=0"), m_device}))
            return QStringLiteral("no ext4 file system can be made on the loop device");
        // The drive's entries move onto the disk, whose file system then
        // stands at the drive's name.
        if (!QDir().rename(m_drive, before) || !QDir().mkpath(m_drive))
            return QStringLiteral("the drive cannot be moved aside");
        if (!mount(m_device, m_drive, "ext4", nullptr))
            return QStringLiteral("the loop device cannot be mounted (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), before + QStringLiteral("/."), m_drive}))
            return QStringLiteral("the drive's entries cannot be copied onto the disk");
        const QString cache = m_drive + QStringLiteral("/Windows/Installer");
        if (!QDir().mkpath(cache) || !mount(QStringLiteral("tmpfs"), cache, "tmpfs", "size=64m"))
            return QStringLiteral("no tmpfs can be mounted for the cache");
        // What was written so far is on the disk.
        ::sync();
        return QString();
    }

    QString m_drive;
    QString m_device;
    QByteArrayList m_mounts;
    QString m_why;
};

const QString kJournals = QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Journal\\");

// Writes a journal as a process that no longer runs left it.
void writeJournal(const QString &id, const QString &folder, const QByteArray &steps)
{
    RegKeyHolder key;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, kJournals + id, KEY_ALL_ACCESS, key.out(), nullptr),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("Process"), REG_SZ,
                                       regStringData(QStringLiteral("999999999 1"))),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("Folder"), REG_SZ, regStringData(folder)),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("Steps"), REG_BINARY, steps), long(ERROR_SUCCESS));
}

// The journal's steps as stored; empty when there is no journal.
QByteArray storedJournal(const QString &id)
{
    RegKeyHolder key;
    QByteArray steps;
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kJournals + id, KEY_READ, key.out()) != ERROR_SUCCESS
        || registry()->RegQueryValueEx(key.get(), QStringLiteral("Steps"), nullptr, &steps) != ERROR_SUCCESS)
        return QByteArray();
    return steps;
}

// What stands at path, as testsupport::treeBelow() tells it, with what a
// folder holds.
// Runs operation: "install" of package, "remove" or "repair" of the product
// v1.
long runOperation(const QString &operation, const QString &package)
{
    if (operation == QLatin1String("install"))
        return windowsInstaller()->MsiInstallProduct(package, QString());
    return windowsInstaller()->MsiConfigureProductEx(
        kProductV1, INSTALLLEVEL_DEFAULT, operation == QLatin1String("remove") ? INSTALLSTATE_ABSENT : INSTALLSTATE_DEFAULT,
        operation == QLatin1String("repair") ? QStringLiteral("REINSTALL=ALL REINSTALLMODE=omus") : QString());
}

QByteArray entryAt(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return "<link to " + info.symLinkTarget().toUtf8() + '>';
    if (info.isDir()) {
        QByteArray folder = "<folder>";
        const QMap<QString, QByteArray> entries = testsupport::treeBelow(path);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            folder += ' ' + it.key().toUtf8() + '=' + it.value();
        return folder;
    }
    return info.exists() ? testsupport::readFile(path) : QByteArray("<nothing>");
}

// The files in folder, and in the folders below it.
int filesBelow(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// Waits on a thread of its own for a call's transaction folder,
// drive/Config.Msi/<id>, to hold its staging folder with a first extracted
// file in it; then renames the transaction folder aside (into Config.Msi,
// where the next call finds a work folder without a journal), counts the
// files in the staging folder moved with it, and puts a link to target in
// the transaction folder's place.
class TransactionFolderSwap
{
public:
    TransactionFolderSwap(const QString &drive, const QString &target)
        : m_drive(drive)
        , m_target(target)
        , m_thread([this] { run(); })
    {
    }
    ~TransactionFolderSwap() { finish(); }
    TransactionFolderSwap(const TransactionFolderSwap &) = delete;
    TransactionFolderSwap &operator=(const TransactionFolderSwap &) = delete;

    // Stops waiting; then swapped(), failure() and the rest tell what was
    // done.
    void finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool swapped() const { return m_swapped; }
    QString failure() const { return m_failure; }
    // The staging folder where it was moved, and the files it held right
    // after the move.
    QString movedStaging() const { return m_moved + QStringLiteral("/staging"); }
    int filesAtSwap() const { return m_filesAtSwap; }
    // Puts the transaction folder back in the link's place, where the
    // link is still there.
    void undo()
    {
        if (!m_swapped || !QFileInfo(m_transaction).isSymLink() || !QFile::remove(m_transaction))
            return;
        ::rename(QFile::encodeName(m_moved).constData(), QFile::encodeName(m_transaction).constData());
    }

private:
    // The name of an entry in folder as soon as one is there: a folder
    // named name, any folder when name is empty, or any file when files is
    // set; empty once the swap is stopped.
    QString waitFor(int watch, const QString &folder, const QString &name, bool files = false)
    {
        // Watched first, then looked at: nothing made in between is missed.
        const int added = ::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                              IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        while (!m_stop) {
            if (added >= 0) {
                const QStringList entries = QDir(folder).entryList(
                    (files ? QDir::Files : QDir::Dirs) | QDir::NoDotAndDotDot | QDir::Hidden);
                if (name.isEmpty() && !entries.isEmpty())
                    return entries.first();
                if (!name.isEmpty() && entries.contains(name))
                    return name;
            }
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, added >= 0 ? 50 : 1) > 0) {
                char events[4096];
                while (::read(watch, events, sizeof events) > 0) {
                }
            }
            if (added < 0)
                return QString(); // the folder itself is not there
        }
        return QString();
    }

    void run()
    {
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (watch < 0) {
            m_failure = QStringLiteral("no inotify");
            return;
        }
        const QString work = m_drive + QStringLiteral("/Config.Msi");
        while (!m_stop) {
            if (waitFor(watch, m_drive, QStringLiteral("Config.Msi")).isEmpty())
                continue;
            const QString id = waitFor(watch, work, QString());
            if (id.isEmpty())
                continue;
            const QString transaction = work + QLatin1Char('/') + id;
            if (waitFor(watch, transaction, QStringLiteral("staging")).isEmpty()
                || waitFor(watch, transaction + QStringLiteral("/staging"), QString(), true).isEmpty())
                continue;
            m_transaction = transaction;
            m_moved = work + QStringLiteral("/moved-") + id;
            // The link is made beside the folder, and the two change places
            // in one step: the call never finds the name empty (it would
            // make its folder there again).
            if (!QFile::link(m_target, m_moved)) {
                m_failure = QStringLiteral("cannot make a link at %1").arg(m_moved);
                break;
            }
            if (::renameat2(AT_FDCWD, QFile::encodeName(m_moved).constData(), AT_FDCWD,
                            QFile::encodeName(transaction).constData(), RENAME_EXCHANGE)
                != 0) {
                m_failure = QStringLiteral("cannot put a link in the place of %1: %2")
                                .arg(transaction, qt_error_string(errno));
                QFile::remove(m_moved);
                break;
            }
            m_filesAtSwap = filesBelow(movedStaging());
            m_swapped = true;
            break;
        }
        ::close(watch);
    }

    QString m_drive;
    QString m_target;
    QString m_transaction;
    QString m_moved;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_swapped{false};
    std::atomic<int> m_filesAtSwap{-1};
    QString m_failure;
    std::thread m_thread;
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
    void killedCallIsRolledBackInACopyOfTheRoot();
    void killedRemovalKeepsWhatAnotherProductHolds();
    void workFoldersOfEndedProcessesAreRemoved_data();
    void workFoldersOfEndedProcessesAreRemoved();
    void journalThatCannotBeReadKeepsWhatItMovedAside();
    void journalGivesBackEveryCharacter();
    void storeThatCannotBeReadIsNoUnknownProduct();
    void removalThatCannotFinishRollsBack_data();
    void removalThatCannotFinishRollsBack();
    void filesAreOnTheDiskBeforeTheirRecord_data();
    void filesAreOnTheDiskBeforeTheirRecord();
    void cachedPackageIsTheOneInstalled_data();
    void cachedPackageIsTheOneInstalled();
    void folderMovedAwayAndBackIsNamed_data();
    void folderMovedAwayAndBackIsNamed();
    void rollbackIsIncompleteOnlyWhenItIs();
    void fullDiskRollsBackAndSaysSo_data();
    void fullDiskRollsBackAndSaysSo();
    void recoveryActsOnlyInsideTheRoot_data();
    void recoveryActsOnlyInsideTheRoot();
    void failedUndoInRecoveryKeepsTheJournal_data();
    void failedUndoInRecoveryKeepsTheJournal();
    void failedUndoInRollbackKeepsTheJournal_data();
    void failedUndoInRollbackKeepsTheJournal();
    void rollbackPutsBackOverWhatStands_data();
    void rollbackPutsBackOverWhatStands();
    void lateRollbackThatCannotFinish_data();
    void lateRollbackThatCannotFinish();
    void foldersOfAFirstInstallAreUndone_data();
    void foldersOfAFirstInstallAreUndone();
    void recordsOfAnOlderBuild_data();
    void recordsOfAnOlderBuild();
    void recordPathsActOnlyInTheDrive_data();
    void recordPathsActOnlyInTheDrive();
    void linksInsideTheDriveAreFollowed();
    void callsTouchOnlyWhatIsTheirs_data();
    void callsTouchOnlyWhatIsTheirs();
    void aFolderThatCameAfterThePlanningStays_data();
    void aFolderThatCameAfterThePlanningStays();
    void extractionGoesOnInTheFolderItHolds();
    void unusableRootSaysWhy_data();
    void unusableRootSaysWhy();
    void backupsStayOnTheirFileSystem_data();
    void backupsStayOnTheirFileSystem();
    void killedRepairPutsBackWhatItLaidOut();
    void everyCallRecoversWhatIsLeft_data();
    void everyCallRecoversWhatIsLeft();
    void copyOfARootTakenWhileItsCallRunsIsFree();

private:
    QString appFolder() const { return m_root->filePath(QStringLiteral("drive/Program Files/Sample App/")); }
    // Files of the product under the target whose text names the version.
    int filesOfVersion(const QString &version) const;
    // Every registered product has all its files, nothing else lies under
    // the target, and no work folder is left.
    void checkInvariant();
    void damageRegistry();

    // Appends a path, as stored, to the files of the product's record.
    void addStoredFile(const QString &productCode, const QString &stored);
    // Kills an upgrade to v2 once it laid out some of its files: it leaves
    // a journal.
    void killUpgradeHalfway();

    // Starts one call of the stand-in on the root in a child process
    // ("install" with the package and command line, or "remove" with the
    // product code), for the test to kill.
    void startChild(QProcess &child, const QString &command, const QString &argument,
                    const QString &commandLine = QString());

    QTemporaryDir m_packages;
    QString m_v1;
    QString m_v2;
    QString m_small; // v1 with its two files only
    QString m_sharing; // kSharing, whose components and files are v1's
    QString m_large; // v1 whose files (kLargeFiles) take a while to extract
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
    msitest::PackageSpec sharing = v1;
    sharing.productCode = kSharing;
    sharing.upgradeCode = QStringLiteral("{BBBBBBBB-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    m_sharing = msitest::buildPackage(m_packages.path(), sharing, QStringLiteral("sharing.msi"), &error);
    QVERIFY2(!m_sharing.isEmpty(), qPrintable(error));
    m_small = msitest::buildPackage(m_packages.path(), msitest::PackageSpec(), QStringLiteral("small.msi"), &error);
    QVERIFY2(!m_small.isEmpty(), qPrintable(error));
    msitest::PackageSpec large;
    large.extraFiles = kLargeFiles - 2;
    large.extraBytes = 1 << 16;
    m_large = msitest::buildPackage(m_packages.path(), large, QStringLiteral("large.msi"), &error);
    QVERIFY2(!m_large.isEmpty(), qPrintable(error));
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

void tst_MsiDurability::startChild(QProcess &child, const QString &command, const QString &argument,
                                   const QString &commandLine)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MSI_CHILD_ROOT"), m_root->path());
    environment.insert(QStringLiteral("MSI_CHILD_COMMAND"), command);
    environment.insert(QStringLiteral("MSI_CHILD_ARGUMENT"), argument);
    environment.insert(QStringLiteral("MSI_CHILD_COMMAND_LINE"), commandLine);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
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
    startChild(child, words.at(0),
               words.at(0) == QLatin1String("remove") ? kProductV1
                                                      : (words.at(1) == QLatin1String("v1") ? m_v1 : m_v2));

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

void tst_MsiDurability::killedCallIsRolledBackInACopyOfTheRoot()
{
    // An upgrade killed halfway, and the root then copied as a whole: the
    // copy's first call rolls back the copy, and the original keeps its
    // journal and everything it moved aside for its own next call.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    killUpgradeHalfway();

    std::unique_ptr<testsupport::TempSystemRoot> original = std::move(m_root);
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir(m_root->path()).removeRecursively());
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), original->path(), m_root->path()}), 0);
    QMap<QString, QByteArray> before = testsupport::treeBelow(original->path());
    QVERIFY(before.contains(QStringLiteral("drive/Config.Msi")));
    const QStringList rowsBefore = testsupport::storedRegistryRows(original->path(), QStringLiteral("HKLM"));
    QVERIFY(!rowsBefore.filter(QStringLiteral("WindowsInstallerStandIn\\Journal\\")).isEmpty());

    setSystemRoot(m_root->path());
    DebugOutputCapture output;
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    QVERIFY2(output.lines().filter(QStringLiteral("Windows Installer: rolled back the installation transaction"))
                     .size() == 1,
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
    QCOMPARE(filesOfVersion(QStringLiteral("2.0.0")), 0);

    // The original is as the killed call left it: its files, and the rows of
    // its database (whose files change as connections close).
    QMap<QString, QByteArray> after = testsupport::treeBelow(original->path());
    for (QMap<QString, QByteArray> *entries : {&before, &after}) {
        for (const QString &file : {QStringLiteral("registry/registry.db"), QStringLiteral("registry/registry.db-wal"),
                                    QStringLiteral("registry/registry.db-shm")})
            entries->remove(file);
    }
    QCOMPARE(after, before);
    QCOMPARE(testsupport::storedRegistryRows(original->path(), QStringLiteral("HKLM")), rowsBefore);

    // And the original's own next call rolls it back there.
    m_root = std::move(original);
    setSystemRoot(m_root->path());
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
}

void tst_MsiDurability::killedRemovalKeepsWhatAnotherProductHolds()
{
    // A removal killed after its journal was written: the next call puts
    // the product's record back from the journal with its files by
    // component, so that the product's removal later still leaves every
    // file of a component that another product holds, those beside the key
    // path too.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_sharing, QString()), long(ERROR_SUCCESS));
    MsiProductRecord before;
    QCOMPARE(MsiProductStore::read(kProductV1, &before), long(ERROR_SUCCESS));
    QCOMPARE(before.componentFiles.value(kMainComponent).size(), 1 + kExtraFiles);
    // Every step waits a while, so that the removal is killed before its
    // record goes.
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\ndelay=300\n").arg(kProductV1).toUtf8()));
    auto journals = [this] {
        return testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
            .filter(QStringLiteral("WindowsInstallerStandIn\\Journal\\"));
    };
    QProcess child;
    startChild(child, QStringLiteral("remove"), kProductV1);
    QTRY_VERIFY_WITH_TIMEOUT(!journals().isEmpty(), 60000);
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();
    QVERIFY(child.waitForFinished());
    QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini")));
    QVERIFY(!journals().isEmpty());

    setSystemRoot(m_root->path());
    DebugOutputCapture output;
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    QVERIFY2(output.lines().filter(QStringLiteral("Windows Installer: rolled back the installation transaction"))
                     .size() == 1,
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    MsiProductRecord after;
    QCOMPARE(MsiProductStore::read(kProductV1, &after), long(ERROR_SUCCESS));
    QCOMPARE(after.componentFiles, before.componentFiles);
    QCOMPARE(after.components, before.components);

    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_SUCCESS));
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
    QVERIFY(QFileInfo::exists(appFolder() + QStringLiteral("app.txt")));
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kSharing, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_SUCCESS));
    QVERIFY(!QFileInfo::exists(appFolder()));
    QVERIFY(testsupport::strayInstallerFiles(*m_root, QStringList()).isEmpty());
}

void tst_MsiDurability::workFoldersOfEndedProcessesAreRemoved_data()
{
    QTest::addColumn<uint>("owner"); // of the second folder: 0 this user, else that user id
    QTest::addColumn<QString>("told"); // what the calls say of it, once in all

    QTest::newRow("this user's") << 0u << "Windows Installer: removed the work folder @";
    // A call of an administrator's that was killed left it, owned by the
    // administrator (mode 0755): this user may not remove what it holds.
    // It stays, and every call would find it: the run says once that it
    // stays and why, never that it was removed.
    QTest::newRow("another user's")
        << 4242u
        << "Windows Installer: the work folder @ of a call that did not end stays: it belongs to another user (user "
           "id 4242), and this user may not remove what it holds (Permission denied); that user, or an "
           "administrator, can remove it";
}

void tst_MsiDurability::workFoldersOfEndedProcessesAreRemoved()
{
    QFETCH(uint, owner);
    QFETCH(QString, told);
    // A process killed before it wrote its journal leaves its work folder
    // (the extracted package); so may an older build.
    const QString work = m_root->filePath(QStringLiteral("drive/Config.Msi/"));
    const QString first = work + QStringLiteral("999999999-1-1");
    const QString second = work + QStringLiteral("rollback-Ab12Cd");
    QVERIFY(testsupport::writeFile(first + QStringLiteral("/staging/f0"), QByteArray(1000, 'x')));
    QVERIFY(testsupport::writeFile(second + QStringLiteral("/b1"), QByteArray("old")));
    told.replace(QLatin1Char('@'), second);
    std::unique_ptr<testsupport::PermissionsHold> hold;
    if (owner != 0) {
        if (::geteuid() != 0)
            QSKIP("a folder of another user is made only where the tests run as root");
        for (const QString &path : {second, second + QStringLiteral("/b1")})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
        hold = std::make_unique<testsupport::PermissionsHold>();
        if (!hold->holds())
            QSKIP("file permissions cannot be made to hold here");
    }
    const auto given = qScopeGuard([&] {
        hold.reset();
        ::chown(QFile::encodeName(second).constData(), 0, 0);
    });
    DebugOutputCapture output;
    QString value;
    // Three calls: each looks at what is left.
    for (int call = 0; call < 3; ++call)
        QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
                 long(ERROR_UNKNOWN_PRODUCT));
    const QStringList lines = output.lines();
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(!QFileInfo::exists(first), qPrintable(all));
    QCOMPARE(lines.filter(QStringLiteral("Windows Installer: removed the work folder")).size(), owner == 0 ? 2 : 1);
    QVERIFY2(lines.filter(QStringLiteral("removed the work folder %1 ").arg(second)).size() == (owner == 0 ? 1 : 0),
             qPrintable(all));
    QVERIFY2(lines.filter(told).size() == 1, qPrintable(all));
    QCOMPARE(lines.filter(second).size(), 1);
    QCOMPARE(QFileInfo::exists(work), owner != 0);
    QCOMPARE(QFileInfo::exists(second + QStringLiteral("/b1")), owner != 0);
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

void tst_MsiDurability::journalGivesBackEveryCharacter()
{
    // A journal that a call kept (as a killed one leaves it) is rolled back
    // by the next call from what it stored: names and texts that its text
    // must escape come back as they were.
    // (A path holds no backslash: its stored form is Windows's, where that
    // parts names.)
    const QString odd = QStringLiteral("Odd \"quoted\" \u00e9 \u2713 \U0001F600 \u2028");
    const QString folder = m_root->filePath(QStringLiteral("drive/Program Files/")) + odd;
    const QString file = folder + QStringLiteral("/a \"1\".txt");
    MsiProductRecord before;
    before.productCode = kProductV1;
    before.productName = odd + QStringLiteral(" back\\slash \\ \n\t\x01 end");
    before.version = QStringLiteral("1.0.0");
    before.installLocation = folder + QLatin1Char('/');
    before.files = {file};
    before.folders = {folder};
    before.components = {{QStringLiteral("{C\"1\\}"), file}};
    before.componentFiles = {{QStringLiteral("{C\"1\\}"), {file}}};
    QCOMPARE(MsiProductStore::write(before), long(ERROR_SUCCESS));
    QVERIFY(testsupport::writeFile(file, "the file as it was"));
    {
        MsiJournal journal;
        const QString aside = journal.backupFolderFor(file);
        QVERIFY(!aside.isEmpty());
        MsiJournalStep product;
        product.kind = MsiJournalStep::Product;
        product.productCode = kProductV1;
        product.hadRecord = true;
        product.record = before;
        const MsiJournalStep replaced = MsiJournal::fileStep(file, aside + QStringLiteral("/b1"), false);
        QCOMPARE(journal.begin({replaced, product}), long(ERROR_SUCCESS));
        // The call's changes: the file replaced, the product gone.
        QVERIFY(confined::rename(file, replaced.backup, false));
        QVERIFY(testsupport::writeFile(file, "a new file"));
        QCOMPARE(MsiProductStore::remove(kProductV1), long(ERROR_SUCCESS));
        journal.keep();
    }
    DebugOutputCapture output;
    QString value;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("InstalledProductName"), &value),
             long(ERROR_SUCCESS));
    QCOMPARE(value, before.productName);
    QCOMPARE(testsupport::readFile(file), QByteArray("the file as it was"));
    MsiProductRecord after;
    QCOMPARE(MsiProductStore::read(kProductV1, &after), long(ERROR_SUCCESS));
    QCOMPARE(after.files, before.files);
    QCOMPARE(after.folders, before.folders);
    QCOMPARE(after.installLocation, before.installLocation);
    QCOMPARE(after.components, before.components);
    QCOMPARE(after.componentFiles, before.componentFiles);
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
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

void tst_MsiDurability::removalThatCannotFinishRollsBack_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("error"); // the message the person sees, as it starts; {app}: the product's folder

    // A removal that cannot take all of the product away fails and is
    // rolled back: the product stays installed whole, never registered as
    // gone with something of it left behind.
    QTest::newRow("the record cannot go") << "record" << "Error 1402.";
    // As a user who is not root. Nothing would remove the file later.
    QTest::newRow("a file in a folder that may not be written")
        << "folder"
        << "Error 1310. Error writing to file: {app}docs/readme.txt. Verify that you have access to that directory.";
    // No work folder can be reached for what lies below a folder that may
    // not be searched: the message names that folder.
    QTest::newRow("a file below a folder that may not be searched")
        << "closed"
        << "Error 1310. Error writing to file: {app}docs/readme.txt. Verify that you have access to that directory. "
           "{app-folder} cannot be written or searched by this user (mode 0000); give this user the right to write "
           "and search it.";
}

void tst_MsiDurability::removalThatCannotFinishRollsBack()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, error);
    error.replace(QLatin1String("{app}"), appFolder());
    error.replace(QLatin1String("{app-folder}"), QDir::cleanPath(appFolder()));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    const QString docs = appFolder() + QStringLiteral("docs");
    std::unique_ptr<FailingDeleteRegistry> failing;
    std::unique_ptr<testsupport::PermissionsHold> hold;
    auto putBack = [&] {
        hold.reset();
        for (const QString &folder : {docs, appFolder()})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        setRegistry(nullptr);
    };
    const auto putBackAtTheEnd = qScopeGuard(putBack);
    if (obstacle == QLatin1String("record")) {
        failing = std::make_unique<FailingDeleteRegistry>(MsiProductStore::uninstallKey(kProductV1));
        setRegistry(failing.get());
    } else {
        if (obstacle == QLatin1String("closed"))
            QVERIFY(QFile::setPermissions(appFolder(), QFileDevice::Permissions()));
        else
            QVERIFY(QFile::setPermissions(docs, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                    | QFile::ReadOther | QFile::ExeOther));
        hold = std::make_unique<testsupport::PermissionsHold>();
        if (!hold->holds())
            QSKIP("file permissions cannot be made to hold for this thread here");
    }
    Answers answers;
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    DebugOutputCapture output;

    const long result =
        windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString());
    putBack();
    QCOMPARE(result, long(ERROR_INSTALL_FAILURE));
    QStringList told;
    for (const QString &text : std::as_const(answers.errors)) {
        if (text.startsWith(error))
            told << text;
    }
    QVERIFY2(told.size() == 1, qPrintable(answers.errors.join(QLatin1Char('\n'))));
    if (obstacle == QLatin1String("folder")) {
        const QString said = output.lines().join(QLatin1Char('\n'));
        QVERIFY2(said.contains(QStringLiteral("Windows Installer: %1/readme.txt cannot be removed").arg(docs)),
                 qPrintable(said));
    }
    // Still registered, and with all its files back.
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);

    // With nothing in the way any more, the removal takes it all.
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                       QString()),
             long(ERROR_SUCCESS));
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_UNKNOWN_PRODUCT));
    QVERIFY(!QFileInfo::exists(appFolder()));
    checkInvariant();
}

void tst_MsiDurability::cachedPackageIsTheOneInstalled_data()
{
    QTest::addColumn<QString>("replaced"); // the action at whose start other bytes take the package's name
    QTest::addColumn<bool>("fromCache");   // installed from the name of its cached copy

    // Windows Installer's copy of the package, which later repairs and
    // removals start from, is the package it opened and installed from,
    // byte for byte, and it is written durably: synced before it is put in
    // place (while it has no name yet), and its folder after; the folders
    // made on its way are synced into theirs first.
    QTest::newRow("the package as it stands") << QString() << false;
    // Other bytes renamed over the package's name once its files are laid
    // out, before it is cached.
    QTest::newRow("the package replaced after the file steps") << "RegisterProduct" << false;
    // Installed from the very name its copy is cached at, and other bytes
    // put at that name between its open and the plan: whether it is cached
    // already is told by the file that was opened, not by its name.
    QTest::newRow("the cache's own name, replaced before the plan") << "FindRelatedProducts" << true;
}

void tst_MsiDurability::cachedPackageIsTheOneInstalled()
{
    QFETCH(QString, replaced);
    QFETCH(bool, fromCache);
    QTemporaryDir source;
    QVERIFY(source.isValid());
    const QString cached =
        m_root->filePath(QStringLiteral("drive/Windows/Installer/") + kProductV1 + QStringLiteral(".msi"));
    const QString package = fromCache ? cached : source.filePath(QStringLiteral("package.msi"));
    const QString other = (fromCache ? m_root->filePath(QStringLiteral("drive")) : source.path())
        + QStringLiteral("/other.msi");
    QVERIFY(QDir().mkpath(QFileInfo(package).path()));
    QVERIFY(QFile::copy(m_small, package));
    QVERIFY(QFile::copy(m_v2, other));
    const QByteArray installed = testsupport::readFile(package);

    Answers answers;
    bool swapped = false;
    answers.onActionStart = [&](const QString &text) {
        if (!replaced.isEmpty() && !swapped && text.contains(QStringLiteral(": %1.").arg(replaced)))
            swapped = ::rename(QFile::encodeName(other).constData(), QFile::encodeName(package).constData()) == 0;
    };
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    std::optional<testsupport::SyncRecorder> recorder;
    recorder.emplace();
    const long result = windowsInstaller()->MsiInstallProduct(package, QString());
    QCOMPARE(result, long(ERROR_SUCCESS));
    QCOMPARE(swapped, !replaced.isEmpty());

    QVERIFY(testsupport::readFile(cached) == installed);
    QVERIFY(recorder->syncedWithoutName(cached));
    QVERIFY(recorder->syncedWithItsFolder(cached));
    if (!fromCache) {
        // Its folder was made by this install: synced into drive/Windows
        // before the file was put in it.
        QCOMPARE(recorder->order({m_root->filePath(QStringLiteral("drive/Windows")), cached}), QList<int>({0, 1}));
    }
    recorder.reset();

    // A repair starts from the cached copy, and lays out what was installed.
    QVERIFY(QFile::remove(appFolder() + QStringLiteral("app.txt")));
    QCOMPARE(windowsInstaller()->MsiReinstallProduct(kProductV1, REINSTALLMODE_PACKAGE), long(ERROR_SUCCESS));
    QCOMPARE(testsupport::readFile(appFolder() + QStringLiteral("app.txt")), QByteArray("app 1.0.0\n"));
}

void tst_MsiDurability::filesAreOnTheDiskBeforeTheirRecord_data()
{
    QTest::addColumn<bool>("large");
    // What fails: "first folder sync" once the files stand, "early sync"
    // alone, or "disk", the disk the drive lies on.
    QTest::addColumn<QString>("fault");
    // Up to 64 files are synced one by one, then their folders; more with
    // one sync of their file system.
    QTest::newRow("a few files, one by one") << false << "first folder sync";
    QTest::newRow("many files, with their file system") << true << "first folder sync";
    // Many files extracted are synced early, on a thread of their own,
    // while they are laid out: that sync alone fails, and every sync of
    // the commit, told of the error no more, answers 0.
    QTest::newRow("many files, only their early sync fails") << true << "early sync";
    // The same on a disk: the writeback of the extracted files fails for
    // want of room under the file system, which tells the first sync.
    QTest::newRow("many files, on a disk that cannot hold them") << true << "disk";
}

void tst_MsiDurability::filesAreOnTheDiskBeforeTheirRecord()
{
    // A sync of what holds the product's files that fails: the product is
    // not recorded, and nothing of it stays.
    QFETCH(bool, large);
    QFETCH(QString, fault);
    const bool early = fault == QLatin1String("early sync");
    const bool disk = fault == QLatin1String("disk");
    std::optional<FailingDisk> failing;
    if (disk) {
        failing.emplace(m_root->path());
        if (!failing->whyNot().isEmpty())
            QSKIP(qPrintable(failing->whyNot()));
    }
    g_lastFile = appFolder() + (large ? QStringLiteral("extra%1.txt").arg(kLargeFiles - 2)
                                      : QStringLiteral("extra%1.txt").arg(kExtraFiles));
    g_cacheFolder = m_root->filePath(QStringLiteral("drive/Windows/Installer"));
    g_refusedSyncs = 0;
    g_testThread = std::this_thread::get_id();
    Answers answers;
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    if (!disk)
        confined::setSyncCall(early ? refuseTheEarlySyncAlone : refuseFirstSyncOnceTheFilesStand);
    const long result = windowsInstaller()->MsiInstallProduct(large ? m_large : m_v1, QString());
    confined::setSyncCall(nullptr);
    if (disk) {
        // Which sync meets the disk's error first (the early one, or a
        // folder's the gate syncs once it made it) is the system's to
        // choose, and so is the error (EIO, ENOSPC): the call fails all the
        // same, and says why.
        QVERIFY2(result == long(ERROR_INSTALL_FAILURE) || result == long(ERROR_DISK_FULL),
                 qPrintable(QString::number(result)));
        QVERIFY2(!answers.errors.filter(QRegularExpression(QStringLiteral("^Error 13[01][03]\\. "))).isEmpty(),
                 qPrintable(answers.errors.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(result, long(ERROR_INSTALL_FAILURE));
        QCOMPARE(g_refusedSyncs.load() > 0, true);
        QVERIFY2(answers.errors.filter(QStringLiteral("Error 1310")).size() == 1,
                 qPrintable(answers.errors.join(QLatin1Char('\n'))));
    }
    // The files' own folder is named, not the work folder they came from.
    if (early)
        QVERIFY2(answers.errors.filter(QStringLiteral("Error 1310. Error writing to file: %1.").arg(appFolder().chopped(1)))
                         .size() == 1
                     && answers.errors.filter(QStringLiteral("Config.Msi")).isEmpty(),
                 qPrintable(answers.errors.join(QLatin1Char('\n'))));
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_UNKNOWN_PRODUCT));
    QVERIFY(!QFileInfo::exists(g_lastFile));
    checkInvariant();
}

void tst_MsiDurability::folderMovedAwayAndBackIsNamed_data()
{
    QTest::addColumn<QString>("call");  // "remove", "install" or "repair"
    // The step counts (the progress of the call's execution, or of its
    // rollback) at which another program moves the product's folder away
    // and back; it is back in place before the call ends.
    QTest::addColumn<QList<int>>("moves");

    // While a removal of many files runs, the folder that holds them goes
    // away and comes back, twice: the files of those moments are not
    // there to be removed, and stand at their paths again at its end.
    QTest::newRow("removal") << "remove" << QList<int>{10, 40, 60, 90};
    // A cancelled install and a cancelled repair: while their rollback
    // removes the files they laid out, the folder is away, and comes back
    // with some of them.
    QTest::newRow("install's rollback") << "install" << QList<int>{5, 60};
    QTest::newRow("repair's rollback") << "repair" << QList<int>{5, 40};
}

void tst_MsiDurability::folderMovedAwayAndBackIsNamed()
{
    QFETCH(QString, call);
    QFETCH(QList<int>, moves);
    const bool removal = call == QLatin1String("remove");
    const bool repair = call == QLatin1String("repair");
    const QByteArray folder = QFile::encodeName(appFolder().chopped(1));
    const QByteArray away = folder + ".away";
    if (call != QLatin1String("install"))
        QCOMPARE(windowsInstaller()->MsiInstallProduct(m_large, QString()), long(ERROR_SUCCESS));
    // A repair lays out the files that are missing.
    for (int i = 1; repair && i <= 100; ++i)
        QVERIFY(QFile::remove(appFolder() + QStringLiteral("extra%1.txt").arg(i)));

    Answers answers;
    bool rollingBack = false;
    int steps = 0;
    int moved = 0;
    answers.onActionStart = [&](const QString &text) {
        if (text.contains(QLatin1String(": Rollback."))) {
            rollingBack = true;
            steps = 0;
        }
    };
    answers.onIncrement = [&]() {
        // The call's own steps, or (cancelled then) its rollback's.
        if (removal || rollingBack) {
            ++steps;
            if (moved < moves.size() && steps == moves.at(moved)) {
                const bool back = moved % 2 == 1;
                if (::rename((back ? away : folder).constData(), (back ? folder : away).constData()) == 0)
                    ++moved;
            }
            return int(IDOK);
        }
        // An install or a repair is cancelled once it laid out most of its
        // files.
        return ++steps >= 100 ? int(IDCANCEL) : int(IDOK);
    };
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    long result = ERROR_SUCCESS;
    if (removal)
        result = windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                           QString());
    else if (repair)
        result = windowsInstaller()->MsiReinstallProduct(kProductV1, REINSTALLMODE_PACKAGE);
    else
        result = windowsInstaller()->MsiInstallProduct(m_large, QString());
    windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    QCOMPARE(moved, moves.size());
    QVERIFY(QFileInfo(appFolder()).isDir());

    // The call fails, and says which files stand where the product had them.
    QCOMPARE(result, long(ERROR_INSTALL_FAILURE));
    const QStringList named = answers.errors.filter(
        QRegularExpression(removal ? QStringLiteral("files of the product stand at their paths after they were removed")
                                   : QStringLiteral("^The rollback leaves \\d+ files of the package at their paths")));
    QVERIFY2(named.size() == 1, qPrintable(answers.errors.join(QLatin1Char('\n'))));
    const QStringList rollbackIncomplete = answers.errors.filter(QStringLiteral("The rollback is not complete"));
    QVERIFY2(rollbackIncomplete.isEmpty(), qPrintable(answers.errors.join(QLatin1Char('\n'))));
    // Each file named stands there.
    const QRegularExpression path(QRegularExpression::escape(appFolder()) + QStringLiteral("extra[0-9]+\\.txt"));
    int files = 0;
    for (auto it = path.globalMatch(named.constFirst()); it.hasNext(); ++files) {
        const QString file = it.next().captured();
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    }
    QVERIFY(files > 0);

    QString version;
    const long registered =
        windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version);
    if (removal) {
        // Nothing is removed: the product stays installed whole.
        QCOMPARE(registered, long(ERROR_SUCCESS));
        QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
        checkInvariant();
        QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                           QString()),
                 long(ERROR_SUCCESS));
        checkInvariant();
    } else {
        // What the rollback left is what it named, and no work of the call
        // is left.
        QCOMPARE(registered, repair ? long(ERROR_SUCCESS) : long(ERROR_UNKNOWN_PRODUCT));
        QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
    }
}

void tst_MsiDurability::rollbackIsIncompleteOnlyWhenItIs()
{
    // A removal of many files is cancelled; while its rollback puts them
    // back, another program moves their folder away for a moment: the
    // files of that moment go back at the rollback's end, and nothing says
    // it is incomplete. (A rollback kept by what stays in the way says so:
    // failedUndoInRollbackKeepsTheJournal.)
    const QByteArray folder = QFile::encodeName(appFolder().chopped(1));
    const QByteArray away = folder + ".away";
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_large, QString()), long(ERROR_SUCCESS));

    Answers answers;
    bool rollingBack = false;
    int steps = 0;
    int moved = 0;
    answers.onActionStart = [&](const QString &text) {
        if (text.contains(QLatin1String(": Rollback."))) {
            rollingBack = true;
            steps = 0;
        }
    };
    answers.onIncrement = [&]() {
        ++steps;
        if (!rollingBack)
            return steps >= 100 ? int(IDCANCEL) : int(IDOK);
        if ((steps == 5 && moved == 0) || (steps == 40 && moved == 1)) {
            if (::rename((moved == 0 ? folder : away).constData(), (moved == 0 ? away : folder).constData()) == 0)
                ++moved;
        }
        return int(IDOK);
    };
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    const long result = windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT,
                                                                  INSTALLSTATE_ABSENT, QString());
    windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    QCOMPARE(moved, 2);
    // Every file is back when the call ends: the cancel is its result, and
    // no journal is kept.
    QCOMPARE(result, long(ERROR_INSTALL_USEREXIT));
    QVERIFY2(answers.errors.filter(QStringLiteral("The rollback is not complete")).isEmpty(),
             qPrintable(answers.errors.join(QLatin1Char('\n'))));
    QVERIFY(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
                .filter(QRegularExpression(QStringLiteral("Journal\\\\[^\\\\:]+$")))
                .isEmpty());
    QVERIFY(!QFileInfo::exists(QFile::decodeName(away)));
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
    checkInvariant();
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

void tst_MsiDurability::recoveryActsOnlyInsideTheRoot_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("folder"); // the journal's work folder as stored
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("otherJournal"); // 999999999-1-2 holds a backup too
    QTest::addColumn<QString>("landed");    // trusted: what the undo made, below the drive; empty: refused

    // In the texts, {root} is the system root, {outside} a folder beside
    // it, {climb} the way up from the root's drive to that folder, {up} the
    // way up from that folder to "/", and {id} the journal's id. In the
    // drive, "Program Files/link" is a link to {outside}, "lnk" one to
    // {outside}/sub, "loop" one to itself. The step puts a.txt back from the
    // backup b1 in the journal's work folder, unless the row says otherwise.
    const QString file = QStringLiteral(R"([{"kind":"file","path":"%1","backup":"%2","created":false}])");
    const QString folderStep = QStringLiteral(R"([{"kind":"%1","path":"%2"}])");
    const QString id = QStringLiteral("999999999-1-1");
    const QString work = QStringLiteral("{root}/drive/Config.Msi/{id}");
    const QString target = QStringLiteral("{root}/drive/Program Files/App/a.txt");
    const QString backup = work + QStringLiteral("/b1");
    const QString a = QStringLiteral("Program Files/App/a.txt");

    QTest::newRow("inside the root") << id << QStringLiteral("C:\\Config.Msi\\{id}")
                                     << file.arg(QStringLiteral("C:/Program Files/App/a.txt"),
                                                 QStringLiteral("c:/Config.Msi/{id}/b1"))
                                     << false << a;
    QTest::newRow("inside the root, as an older build wrote it") << id << work << file.arg(target, backup) << false
                                                                  << a;
    QTest::newRow("path elsewhere") << id << work << file.arg(QStringLiteral("{outside}/victim.txt"), backup) << false
                                    << QString();
    QTest::newRow("path climbing out") << id << work
                                       << file.arg(QStringLiteral("{root}/drive/{climb}/victim.txt"), backup) << false
                                       << QString();
    QTest::newRow("path through a link that leads out")
        << id << work << file.arg(QStringLiteral("{root}/drive/Program Files/link/victim.txt"), backup) << false
        << QString();
    // A link that cannot be followed counts as one that leads out.
    QTest::newRow("path through a link loop")
        << id << work << file.arg(QStringLiteral("C:/loop/victim.txt"), QStringLiteral("C:/Config.Msi/{id}/b1"))
        << false << QString();
    QTest::newRow("path through a link, drive-letter form")
        << id << work
        << file.arg(QStringLiteral("C:/Program Files/link/victim.txt"), QStringLiteral("C:/Config.Msi/{id}/b1"))
        << false << QString();
    // The text is cleaned before anything else: "lnk/.." is no way to the
    // link's parent outside, it is the drive itself.
    QTest::newRow("link then .., as an older build wrote it")
        << id << work << file.arg(QStringLiteral("{root}/drive/lnk/../victim.txt"), backup) << false
        << QStringLiteral("victim.txt");
    QTest::newRow("link then .., drive-letter form")
        << id << work << file.arg(QStringLiteral("C:/lnk/../victim.txt"), backup) << false
        << QStringLiteral("victim.txt");
    QTest::newRow("removed folder through a link then ..")
        << id << work << folderStep.arg(QStringLiteral("removedFolder"), QStringLiteral("{root}/drive/lnk/../made"))
        << false << QStringLiteral("made");
    QTest::newRow("made folder through a link then ..")
        << id << work << folderStep.arg(QStringLiteral("createdFolder"), QStringLiteral("{root}/drive/lnk/../empty"))
        << false << QStringLiteral("Program Files");
    QTest::newRow("removed folder through a link")
        << id << work << folderStep.arg(QStringLiteral("removedFolder"), QStringLiteral("C:/Program Files/link/made"))
        << false << QString();
    QTest::newRow("made folder through a link")
        << id << work << folderStep.arg(QStringLiteral("createdFolder"), QStringLiteral("C:/Program Files/link/empty"))
        << false << QString();
    // A NUL ends the name where the system reads it: what the text check
    // saw after it is not what would be acted on.
    QTest::newRow("NUL in a path")
        << id << work << file.arg(QStringLiteral("{outside}/victim.txt\\u0000/../{up}{root}/drive/x"), backup) << false
        << QString();
    QTest::newRow("NUL in a drive-letter path")
        << id << work << file.arg(QStringLiteral("C:/x\\u0000/../Program Files/App/a.txt"), backup) << false
        << QString();
    QTest::newRow("line feed in a path")
        << id << work << file.arg(QStringLiteral("C:/Program Files/App/a.txt\\n"), backup) << false << QString();
    QTest::newRow("NUL in a backup")
        << id << work << file.arg(target, QStringLiteral("C:/Config.Msi/{id}/b1\\u0000x")) << false << QString();
    QTest::newRow("NUL in a folder step")
        << id << work << folderStep.arg(QStringLiteral("removedFolder"), QStringLiteral("{outside}/made\\u0000/../{up}{root}/drive/x"))
        << false << QString();
    QTest::newRow("backup elsewhere") << id << work << file.arg(target, QStringLiteral("{outside}/victim.txt"))
                                      << false << QString();
    // A folder of that name elsewhere in the drive is no work folder of the
    // journal: only drive/Config.Msi and one at the top of a file system
    // mounted in the drive are.
    QTest::newRow("backup in a Config.Msi of a folder in the drive")
        << id << work << file.arg(target, QStringLiteral("C:/Program Files/Config.Msi/{id}/b1")) << false << QString();
    QTest::newRow("backup of another journal")
        << id << work << file.arg(target, QStringLiteral("{root}/drive/Config.Msi/999999999-1-2/b1")) << true
        << QString();
    QTest::newRow("step in another journal's work folder")
        << id << work << file.arg(QStringLiteral("C:/Config.Msi/999999999-1-2/b1"), backup) << true << QString();
    QTest::newRow("work folder elsewhere") << id << QStringLiteral("{outside}/{id}") << file.arg(target, backup)
                                           << false << QString();
    QTest::newRow("name not of the stand-in's form")
        << QStringLiteral("rollback-7") << work << file.arg(target, backup) << false << QString();
    QTest::newRow("name with a line feed after it")
        << QStringLiteral("111-222-3\n") << work << file.arg(target, backup) << false << QString();
    QTest::newRow("product step without a product code")
        << id << work << QStringLiteral(R"([{"kind":"product","productCode":""}])") << false << QString();
}

void tst_MsiDurability::recoveryActsOnlyInsideTheRoot()
{
    QFETCH(QString, id);
    QFETCH(QString, folder);
    QFETCH(QString, steps);
    QFETCH(bool, otherJournal);
    QFETCH(QString, landed);
    const bool trusted = !landed.isEmpty();

    // What lies outside the root, and what a journal of a process that no
    // longer runs moved aside inside it.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(testsupport::writeFile(outside.filePath(QStringLiteral("victim.txt")), "precious"));
    QVERIFY(testsupport::writeFile(outside.filePath(id + QStringLiteral("/keep.txt")), "keep"));
    QVERIFY(testsupport::writeFile(outside.filePath(QStringLiteral("sub/keep.txt")), "keep"));
    QVERIFY(QDir().mkpath(outside.filePath(QStringLiteral("empty"))));
    const QString drive = m_root->filePath(QStringLiteral("drive"));
    QVERIFY(testsupport::writeFile(drive + QStringLiteral("/Program Files/App/a.txt"), "new"));
    QVERIFY(QFile::link(outside.path(), drive + QStringLiteral("/Program Files/link")));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("sub")), drive + QStringLiteral("/lnk")));
    QVERIFY(QFile::link(QStringLiteral("loop"), drive + QStringLiteral("/loop")));
    QVERIFY(testsupport::writeFile(drive + QStringLiteral("/Config.Msi/%1/b1").arg(id), "old"));
    QVERIFY(testsupport::writeFile(drive + QStringLiteral("/Program Files/Config.Msi/%1/b1").arg(id), "a person's own"));
    if (otherJournal) {
        // Kept itself: its steps cannot be read.
        QVERIFY(testsupport::writeFile(drive + QStringLiteral("/Config.Msi/999999999-1-2/b1"), "other"));
        writeJournal(QStringLiteral("999999999-1-2"), QString(), "[");
    }
    MsiProductRecord other;
    other.productCode = kProductV2;
    other.productName = QStringLiteral("Another product");
    QCOMPARE(MsiProductStore::write(other), long(ERROR_SUCCESS));
    auto expand = [&](QString text) {
        return text.replace(QLatin1String("{root}"), m_root->path())
            .replace(QLatin1String("{outside}"), outside.path())
            .replace(QLatin1String("{climb}"), QDir(drive).relativeFilePath(outside.path()))
            .replace(QLatin1String("{up}"), QStringLiteral("../").repeated(outside.path().count(QLatin1Char('/'))))
            .replace(QLatin1String("{id}"), id);
    };
    const QByteArray journal = expand(steps).toUtf8();
    writeJournal(id, expand(folder), journal);
    const QMap<QString, QByteArray> driveBefore = testsupport::treeBelow(drive);
    const QMap<QString, QByteArray> outsideBefore = testsupport::treeBelow(outside.path());

    DebugOutputCapture output;
    QString value;
    const long result = windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value);
    const QString said = output.lines().join(QLatin1Char('\n'));

    QCOMPARE(testsupport::treeBelow(outside.path()), outsideBefore);
    MsiProductRecord read;
    QCOMPARE(MsiProductStore::read(kProductV2, &read), long(ERROR_SUCCESS));
    if (trusted) {
        QCOMPARE(result, long(ERROR_UNKNOWN_PRODUCT));
        QVERIFY2(said.contains(QStringLiteral("rolled back the installation transaction ") + id), qPrintable(said));
        // What was undone, undone in the drive.
        const QFileInfo made(drive + QLatin1Char('/') + landed);
        QVERIFY2(made.isDir() || testsupport::readFile(made.filePath()) == "old", qPrintable(made.filePath()));
        QVERIFY(!QFileInfo::exists(drive + QStringLiteral("/empty")));
        QCOMPARE(storedJournal(id), QByteArray());
        QVERIFY(!QFileInfo::exists(drive + QStringLiteral("/Config.Msi")));
        return;
    }
    // Nothing was done; the journal and its work folder wait as they are,
    // and every call fails until someone looks at them.
    QVERIFY2(result != ERROR_SUCCESS && result != ERROR_UNKNOWN_PRODUCT, qPrintable(QString::number(result)));
    QVERIFY2(said.contains(QStringLiteral("the installation transaction %1 is left as it is: ").arg(id)),
             qPrintable(said));
    QCOMPARE(testsupport::treeBelow(drive), driveBefore);
    QCOMPARE(storedJournal(id), journal);
    QVERIFY(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value)
            != ERROR_UNKNOWN_PRODUCT);
    QCOMPARE(testsupport::treeBelow(outside.path()), outsideBefore);
}

void tst_MsiDurability::failedUndoInRecoveryKeepsTheJournal_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("failure");  // how the trace names the first step that failed
    QTest::addColumn<bool>("secondUndone"); // the other step is undone at once
    QTest::addColumn<QString>("cause");     // what the person is told after "cannot be rolled back: "

    // The folder of the first file is a file now, so it cannot be put back;
    // the other one can.
    QTest::newRow("a file where its folder was")
        << "file for a folder" << "cannot put back {drive}/Program Files/One/sub/a.txt" << true
        << "it cannot put back {drive}/Program Files/One/sub/a.txt: Not a directory.";
    // The work folder cannot be looked into: whether a backup is there
    // cannot be told, which is not "never moved aside". The steps are
    // undone from the last. The person is told the folder that stands in
    // the way, and what to do.
    QTest::newRow("backups out of sight")
        << "work folder closed" << "cannot look for the backup of {drive}/Program Files/Two/b.txt" << false
        << "{work} cannot be read, written or searched by this user (mode 0000); give this user the right to read, "
           "write and search it.";
    // The work folder can be looked into, but nothing can be moved out of
    // it.
    QTest::newRow("backups in a folder this user cannot write")
        << "work folder read-only" << "cannot put back {drive}/Program Files/Two/b.txt" << false
        << "{work} cannot be written by this user (mode 0555); give this user the right to read, write and search "
           "it.";
    // The second file's folder is a file system of its own ({mount}),
    // mounted read-only since the file was moved aside into its work
    // folder there: the mount is named, and what to do.
    QTest::newRow("backups on a read-only mount")
        << "read-only mount" << "cannot put back {drive}/Program Files/Two/b.txt" << false
        << "{mount}/Config.Msi/999999999-1-1 lies on a file system mounted read-only at {mount}; mount it for "
           "writing.";
}

void tst_MsiDurability::failedUndoInRecoveryKeepsTheJournal()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, failure);
    QFETCH(bool, secondUndone);
    QFETCH(QString, cause);
    // A process that no longer runs moved two files aside.
    const QString id = QStringLiteral("999999999-1-1");
    const QString drive = m_root->filePath(QStringLiteral("drive"));
    const QString work = drive + QStringLiteral("/Config.Msi/") + id;
    // Where the second file's folder is a file system of its own, its
    // backup lies in the work folder on it.
    const bool mountedReadOnly = obstacle == QLatin1String("read-only mount");
    const QString mount = drive + QStringLiteral("/Program Files/Two");
    const QByteArray mountName = QFile::encodeName(mount);
    bool mounted = false;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(mountName.constData(), MNT_DETACH);
    });
    if (mountedReadOnly) {
        if (::geteuid() != 0)
            QSKIP("a tmpfs is mounted only where the tests run as root");
        QVERIFY(QDir().mkpath(mount));
        mounted = ::mount("tmpfs", mountName.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
        if (!mounted)
            QSKIP("no tmpfs can be mounted here");
    }
    const QString secondWork = mountedReadOnly ? mount + QStringLiteral("/Config.Msi/") + id : work;
    QVERIFY(testsupport::writeFile(work + QStringLiteral("/b1"), "first, as it was"));
    QVERIFY(testsupport::writeFile(secondWork + QStringLiteral("/b2"), "second, as it was"));
    QVERIFY(testsupport::writeFile(drive + QStringLiteral("/Program Files/Two/b.txt"), "second, new"));
    const bool readOnly = obstacle == QLatin1String("work folder read-only");
    const bool closed = obstacle == QLatin1String("work folder closed") || readOnly;
    if (closed || mountedReadOnly)
        QVERIFY(QDir().mkpath(drive + QStringLiteral("/Program Files/One/sub")));
    else
        QVERIFY(testsupport::writeFile(drive + QStringLiteral("/Program Files/One/sub"), "a file where a folder was"));
    const QByteArray steps = QStringLiteral(
        R"([{"kind":"file","path":"C:\\Program Files\\One\\sub\\a.txt","backup":"C:\\Config.Msi\\%1\\b1","created":false},)"
        R"({"kind":"file","path":"C:\\Program Files\\Two\\b.txt","backup":"C:\\%2Config.Msi\\%1\\b2","created":false}])")
                                 .arg(id, mountedReadOnly ? QStringLiteral("Program Files\\\\Two\\\\") : QString())
                                 .toUtf8();
    writeJournal(id, QStringLiteral("C:\\Config.Msi\\") + id, steps);
    if (mountedReadOnly)
        QVERIFY(::mount("tmpfs", mountName.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                        nullptr)
                == 0);

    DebugOutputCapture output;
    QString value;
    long result = ERROR_SUCCESS;
    QString told;
    long recorded = ERROR_SUCCESS;
    {
        std::unique_ptr<testsupport::PermissionsHold> hold;
        if (closed) {
            hold = std::make_unique<testsupport::PermissionsHold>();
            if (!hold->holds())
                QSKIP("file permissions cannot be made to hold here");
            QVERIFY(QFile::setPermissions(work, readOnly ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                                | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                         : QFileDevice::Permissions()));
        }
        result = windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value);
        recorded = windowsInstaller()->MsiGetLastErrorRecord(&told);
    }
    QVERIFY(QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY2(result != ERROR_SUCCESS && result != ERROR_UNKNOWN_PRODUCT, qPrintable(QString::number(result)));
    // The person is told, in the call's error record, what stands in the
    // way and what to do.
    QCOMPARE(recorded, result);
    QCOMPARE(told, QStringLiteral("An interrupted installation cannot be rolled back: ")
                       + cause.replace(QLatin1String("{drive}"), drive)
                             .replace(QLatin1String("{work}"), work)
                             .replace(QLatin1String("{mount}"), mount));
    // The step that failed is named; the journal and the backups not yet
    // put back are kept.
    QVERIFY2(!output.lines()
                  .filter(QStringLiteral("cannot roll back the installation transaction %1: %2")
                              .arg(id, QString(failure).replace(QLatin1String("{drive}"), drive)))
                  .isEmpty(),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    QCOMPARE(storedJournal(id), steps);
    // The first file's backup lies beside the mount, and is put back at
    // once.
    if (mountedReadOnly)
        QCOMPARE(testsupport::readFile(drive + QStringLiteral("/Program Files/One/sub/a.txt")),
                 QByteArray("first, as it was"));
    else
        QCOMPARE(testsupport::readFile(work + QStringLiteral("/b1")), QByteArray("first, as it was"));
    QCOMPARE(testsupport::readFile(drive + QStringLiteral("/Program Files/Two/b.txt")),
             secondUndone ? QByteArray("second, as it was") : QByteArray("second, new"));

    // Once the way is clear, the next call finishes the rollback; what was
    // undone already stays as it is.
    if (mountedReadOnly) {
        QVERIFY(::mount("tmpfs", mountName.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr) == 0);
    } else if (!closed) {
        QVERIFY(QFile::remove(drive + QStringLiteral("/Program Files/One/sub")));
        QVERIFY(QDir().mkpath(drive + QStringLiteral("/Program Files/One/sub")));
    }
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &value),
             long(ERROR_UNKNOWN_PRODUCT));
    QCOMPARE(testsupport::readFile(drive + QStringLiteral("/Program Files/One/sub/a.txt")),
             QByteArray("first, as it was"));
    QCOMPARE(testsupport::readFile(drive + QStringLiteral("/Program Files/Two/b.txt")), QByteArray("second, as it was"));
    QCOMPARE(storedJournal(id), QByteArray());
    QVERIFY(!QFileInfo::exists(drive + QStringLiteral("/Config.Msi")));
}

void tst_MsiDurability::failedUndoInRollbackKeepsTheJournal_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("failure"); // what the trace says after "is incomplete: "

    // The folder of one of the files has become a file.
    QTest::newRow("a file where its folder was") << "file for a folder" << "cannot put back ";
    // The work folder cannot be looked into: whether a backup is there
    // cannot be told.
    QTest::newRow("backups out of sight") << "work folder closed" << "cannot look for the backup of ";
}

void tst_MsiDurability::failedUndoInRollbackKeepsTheJournal()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, failure);
    const bool closed = obstacle == QLatin1String("work folder closed");
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    const QString readme = appFolder() + QStringLiteral("docs/readme.txt");
    QVERIFY(testsupport::writeFile(readme, "damaged"));
    std::unique_ptr<testsupport::PermissionsHold> hold;
    if (closed) {
        hold = std::make_unique<testsupport::PermissionsHold>();
        if (!hold->holds())
            QSKIP("file permissions cannot be made to hold here");
    }

    // A repair, cancelled once every file is laid out again; by then the
    // way to one of them, or to the files it moved aside, is blocked.
    const QString work = m_root->filePath(QStringLiteral("drive/Config.Msi"));
    QString closedFolder;
    Answers answers;
    int increments = 0;
    answers.onIncrement = [&]() {
        if (++increments < 2 + kExtraFiles)
            return int(IDOK);
        if (closed) {
            const QStringList transactions = QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (transactions.size() == 1) {
                closedFolder = work + QLatin1Char('/') + transactions.first();
                QFile::setPermissions(closedFolder, QFileDevice::Permissions());
            }
        } else {
            QDir().rename(appFolder() + QStringLiteral("docs"), appFolder() + QStringLiteral("docs.moved"));
            testsupport::writeFile(appFolder() + QStringLiteral("docs"), "a file where a folder was");
        }
        return int(IDCANCEL);
    };
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    DebugOutputCapture output;
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_DEFAULT,
                                                       QStringLiteral("REINSTALL=ALL REINSTALLMODE=\"omus\"")),
             long(ERROR_INSTALL_FAILURE));
    windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    hold.reset();
    if (closed) {
        QVERIFY(!closedFolder.isEmpty());
        QVERIFY(QFile::setPermissions(closedFolder,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QVERIFY2(!output.lines().filter(QStringLiteral("is incomplete: ") + failure).isEmpty(),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    // The journal stays, and with it the file as it was before the repair.
    const QStringList journals = testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
                                     .filter(QRegularExpression(QStringLiteral("Journal\\\\[^\\\\:]+$")));
    QCOMPARE(journals.size(), 1);
    QStringList kept;
    QDirIterator backups(work, QDir::Files, QDirIterator::Subdirectories);
    while (backups.hasNext())
        kept << testsupport::readFile(backups.next());
    QVERIFY2(kept.contains(QStringLiteral("damaged")), qPrintable(kept.join(QLatin1Char(' '))));

    // Once the way is clear, the next call rolls the repair back whole.
    if (!closed) {
        QVERIFY(QFile::remove(appFolder() + QStringLiteral("docs")));
        QVERIFY(QDir().rename(appFolder() + QStringLiteral("docs.moved"), appFolder() + QStringLiteral("docs")));
    }
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    QCOMPARE(testsupport::readFile(readme), QByteArray("damaged"));
    QVERIFY(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
                .filter(QStringLiteral("WindowsInstallerStandIn\\Journal\\"))
                .isEmpty());
    checkInvariant();
}

void tst_MsiDurability::rollbackPutsBackOverWhatStands_data()
{
    QTest::addColumn<bool>("kill");

    // An upgrade whose files the removal phase moved aside and the install
    // phase laid out again: the rollback in the call and the recovery after
    // a kill put the old files back by a rename over the new ones, and
    // remove none of the product's files first.
    QTest::newRow("upgrade cancelled") << false;
    QTest::newRow("upgrade killed") << true;
}

void tst_MsiDurability::rollbackPutsBackOverWhatStands()
{
    QFETCH(bool, kill);
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    // The product's folder as the install phase made it again, watched
    // while the upgrade is rolled back.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    bool watched = false;
    auto watchFolder = [&]() {
        watched = ::inotify_add_watch(watch, QFile::encodeName(appFolder()).constData(), IN_DELETE) >= 0;
    };
    if (kill) {
        killUpgradeHalfway();
        watchFolder();
        setSystemRoot(m_root->path());
        QString version;
        QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
                 long(ERROR_SUCCESS));
    } else {
        Answers answers;
        answers.onIncrement = [&]() {
            if (filesOfVersion(QStringLiteral("2.0.0")) < 3)
                return int(IDOK);
            watchFolder();
            return int(IDCANCEL);
        };
        windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
        QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v2, QString()), long(ERROR_INSTALL_USEREXIT));
        windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    }
    QVERIFY(watched);
    // No file in the product's folder was removed: every file of the old
    // product came back over the new one at its name.
    QStringList removed;
    alignas(inotify_event) char events[8192];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char *at = events; at < events + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                removed << QString::fromLocal8Bit(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    QVERIFY2(removed.isEmpty(), qPrintable(removed.join(QLatin1Char(' '))));
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
    checkInvariant();
}

void tst_MsiDurability::lateRollbackThatCannotFinish_data()
{
    QTest::addColumn<QString>("failingKeys"); // made in vain once the record is gone
    QTest::addColumn<bool>("undone");

    // The removal is cancelled after its record went. The rollback writes
    // the journal again, puts the files back, and then the record, which
    // fails: the journal stays for the next call.
    QTest::newRow("record cannot be put back")
        << QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Products") << true;
    // The journal cannot be written again: nothing is undone, the removal
    // stands whole.
    QTest::newRow("journal cannot be written again")
        << QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Journal") << false;
}

void tst_MsiDurability::lateRollbackThatCannotFinish()
{
    QFETCH(QString, failingKeys);
    QFETCH(bool, undone);
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    FailingDeleteRegistry failing(QStringLiteral("no key"));
    setRegistry(&failing);
    Answers answers;
    answers.onIncrement = [&]() {
        MsiProductRecord record;
        if (MsiProductStore::read(kProductV1, &record) != ERROR_UNKNOWN_PRODUCT)
            return int(IDOK);
        failing.failCreates = failingKeys;
        return int(IDCANCEL);
    };
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);

    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_INSTALL_FAILURE));
    windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    MsiProductRecord record;
    QCOMPARE(MsiProductStore::read(kProductV1, &record), long(ERROR_UNKNOWN_PRODUCT));
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), undone ? kExtraFiles : 0);
    const QStringList journals = testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
                                     .filter(QStringLiteral("WindowsInstallerStandIn\\Journal\\"));
    QCOMPARE(journals.isEmpty(), !undone);

    // The registry works again: the next call ends what was left.
    setRegistry(nullptr);
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             undone ? long(ERROR_SUCCESS) : long(ERROR_UNKNOWN_PRODUCT));
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), undone ? kExtraFiles : 0);
}

void tst_MsiDurability::foldersOfAFirstInstallAreUndone_data()
{
    QTest::addColumn<bool>("kill");
    QTest::addColumn<QString>("target"); // below program files, made by the caller; empty: the package's own

    QTest::newRow("cancelled") << false << QString();
    QTest::newRow("cancelled, target made by the caller") << false << QStringLiteral("Maker/Sample App");
    QTest::newRow("killed") << true << QString();
    QTest::newRow("killed, target made by the caller") << true << QStringLiteral("Maker/Sample App");
}

void tst_MsiDurability::foldersOfAFirstInstallAreUndone()
{
    QFETCH(bool, kill);
    QFETCH(QString, target);
    const QString programFiles = m_root->filePath(QStringLiteral("drive/Program Files/"));
    const QString cache = m_root->filePath(QStringLiteral("drive/Windows/Installer/"));
    QString commandLine;
    if (!target.isEmpty()) {
        // As the setup program makes its target folder before it installs.
        QVERIFY(QDir().mkpath(programFiles + target));
        commandLine = MsiCommandLine::quotedPair(QStringLiteral("INSTALLDIR"), programFiles + target + QLatin1Char('/'));
    }
    const QString installed = (target.isEmpty() ? programFiles + QStringLiteral("Sample App") : programFiles + target)
        + QStringLiteral("/app.txt");

    if (kill) {
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       QStringLiteral("[%1]\ndelay=300\n").arg(kProductV1).toUtf8()));
        QProcess child;
        startChild(child, QStringLiteral("install"), m_small, commandLine);
        // The folders are made first, then the files are laid out.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(cache).isDir() && QFileInfo::exists(installed), 60000);
        QCOMPARE(child.state(), QProcess::Running);
        child.kill();
        QVERIFY(child.waitForFinished());
        setSystemRoot(m_root->path());
        QString version;
        QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
                 long(ERROR_UNKNOWN_PRODUCT));
    } else {
        // Cancelled once the package is cached, the last step before the
        // product is registered.
        Answers answers;
        answers.onIncrement = [&]() {
            return QFileInfo::exists(cache + kProductV1 + QStringLiteral(".msi")) ? int(IDCANCEL) : int(IDOK);
        };
        windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
        QCOMPARE(windowsInstaller()->MsiInstallProduct(m_small, commandLine), long(ERROR_INSTALL_USEREXIT));
    }
    // Every folder the call made or took over empty is gone; the system's
    // own stay.
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Windows"))));
    QVERIFY(QFileInfo(programFiles).isDir());
    QCOMPARE(QDir(programFiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
}

void tst_MsiDurability::recordsOfAnOlderBuild_data()
{
    QTest::addColumn<bool>("copied");

    // An older build stored absolute paths. In the root it wrote them in,
    // they are still read; in a copy of that root they name the original's
    // files, which a call on the copy never touches.
    QTest::newRow("in the root it was written in") << false;
    QTest::newRow("in a copy of that root") << true;
}

void tst_MsiDurability::recordsOfAnOlderBuild()
{
    QFETCH(bool, copied);
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    QTemporaryDir original;
    QVERIFY(original.isValid());
    QString writtenIn = m_root->path();
    if (copied) {
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_root->path() + QStringLiteral("/."),
                                                          original.path()}),
                 0);
        writtenIn = original.path();
    }
    // The record as the older build wrote it in writtenIn.
    auto older = [&writtenIn](QString path) {
        return writtenIn + QStringLiteral("/drive/") + path.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/'));
    };
    {
        RegKeyHolder key;
        QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, MsiProductStore::recordKey(kProductV1), KEY_ALL_ACCESS,
                                          key.out()),
                 long(ERROR_SUCCESS));
        for (const QString &name : {QStringLiteral("Files"), QStringLiteral("Folders")}) {
            QByteArray data;
            QCOMPARE(registry()->RegQueryValueEx(key.get(), name, nullptr, &data), long(ERROR_SUCCESS));
            QStringList paths = regMultiStringFromData(data);
            QVERIFY(!paths.isEmpty() && paths.first().startsWith(QLatin1String("C:\\")));
            for (QString &path : paths)
                path = older(path);
            QCOMPARE(registry()->RegSetValueEx(key.get(), name, REG_MULTI_SZ, regMultiStringData(paths)),
                     long(ERROR_SUCCESS));
        }
        for (const QString &name : {QStringLiteral("LocalPackage"), QStringLiteral("InstallLocation")}) {
            QByteArray data;
            QCOMPARE(registry()->RegQueryValueEx(key.get(), name, nullptr, &data), long(ERROR_SUCCESS));
            QCOMPARE(registry()->RegSetValueEx(key.get(), name, REG_SZ, regStringData(older(regStringFromData(data)))),
                     long(ERROR_SUCCESS));
        }
    }
    const QMap<QString, QByteArray> originalBefore = testsupport::treeBelow(original.filePath(QStringLiteral("drive")));

    DebugOutputCapture output;
    QString version;
    const long read = windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version);
    const long removed =
        windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString());
    if (!copied) {
        QCOMPARE(read, long(ERROR_SUCCESS));
        QCOMPARE(removed, long(ERROR_SUCCESS));
        QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), 0);
        checkInvariant();
        return;
    }
    QCOMPARE(read, long(ERROR_BAD_CONFIGURATION));
    QVERIFY(removed != ERROR_SUCCESS);
    QVERIFY2(!output.lines().filter(QStringLiteral("which lies outside the system root's drive")).isEmpty(),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    // Neither root lost anything.
    QCOMPARE(testsupport::treeBelow(original.filePath(QStringLiteral("drive"))), originalBefore);
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
}

void tst_MsiDurability::addStoredFile(const QString &productCode, const QString &stored)
{
    RegKeyHolder key;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, MsiProductStore::recordKey(productCode), KEY_ALL_ACCESS,
                                      key.out()),
             long(ERROR_SUCCESS));
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key.get(), QStringLiteral("Files"), nullptr, &data), long(ERROR_SUCCESS));
    QStringList files = regMultiStringFromData(data);
    files.prepend(stored);
    QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("Files"), REG_MULTI_SZ, regMultiStringData(files)),
             long(ERROR_SUCCESS));
}

void tst_MsiDurability::killUpgradeHalfway()
{
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\ndelay=150\n").arg(kProductV2).toUtf8()));
    QProcess child;
    startChild(child, QStringLiteral("install"), m_v2);
    QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("2.0.0")) >= 3, 60000);
    child.kill();
    QVERIFY(child.waitForFinished());
    QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini")));
    QVERIFY(!testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
                 .filter(QStringLiteral("WindowsInstallerStandIn\\Journal\\"))
                 .isEmpty());
}

void tst_MsiDurability::recordPathsActOnlyInTheDrive_data()
{
    QTest::addColumn<QString>("stored"); // a file of the record; {root}, {outside} and {up} as above
    QTest::addColumn<long>("expected"); // the removal's answer

    // In the drive, "lnk" is a link to {outside}/sub and "Program
    // Files/link" one to {outside}, which holds a person's own victim.txt.
    QTest::newRow("link then .., as an older build wrote it") << "{root}/drive/lnk/../victim.txt"
                                                              << long(ERROR_SUCCESS);
    QTest::newRow("link then .., drive-letter form") << "C:\\lnk\\..\\victim.txt" << long(ERROR_SUCCESS);
    // A file of the product's that cannot be reached cannot be removed.
    QTest::newRow("through a link that leads out") << "C:\\Program Files\\link\\victim.txt"
                                                   << long(ERROR_INSTALL_FAILURE);
    QTest::newRow("NUL before a way back into the drive")
        << QStringLiteral("{outside}/victim.txt%1/../{up}{root}/drive/x").arg(QChar(0)) << long(ERROR_BAD_CONFIGURATION);
    QTest::newRow("line feed") << "C:\\Program Files\\Sample App\\app.txt\n" << long(ERROR_BAD_CONFIGURATION);
}

void tst_MsiDurability::recordPathsActOnlyInTheDrive()
{
    QFETCH(QString, stored);
    QFETCH(long, expected);
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(testsupport::writeFile(outside.filePath(QStringLiteral("victim.txt")), "a person's own"));
    QVERIFY(testsupport::writeFile(outside.filePath(QStringLiteral("sub/keep.txt")), "keep"));
    const QString drive = m_root->filePath(QStringLiteral("drive"));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("sub")), drive + QStringLiteral("/lnk")));
    QVERIFY(QFile::link(outside.path(), drive + QStringLiteral("/Program Files/link")));
    stored.replace(QLatin1String("{root}"), m_root->path())
        .replace(QLatin1String("{outside}"), outside.path())
        .replace(QLatin1String("{up}"), QStringLiteral("../").repeated(outside.path().count(QLatin1Char('/'))));
    addStoredFile(kProductV1, stored);
    const QMap<QString, QByteArray> outsideBefore = testsupport::treeBelow(outside.path());

    DebugOutputCapture output;
    const long removed =
        windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString());
    QCOMPARE(testsupport::treeBelow(outside.path()), outsideBefore);
    MsiProductRecord record;
    QCOMPARE(removed, expected);
    if (expected == ERROR_SUCCESS) {
        QCOMPARE(MsiProductStore::read(kProductV1, &record), long(ERROR_UNKNOWN_PRODUCT));
        QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), 0);
        return;
    }
    if (expected == ERROR_INSTALL_FAILURE) {
        // The removal failed before anything changed, and says which link
        // stands in its way.
        QCOMPARE(MsiProductStore::read(kProductV1, &record), long(ERROR_SUCCESS));
        QVERIFY2(!output.lines()
                      .filter(drive + QStringLiteral("/Program Files/link, a link that leads out of the system "
                                                     "root's drive; nothing is removed"))
                      .isEmpty(),
                 qPrintable(output.lines().join(QLatin1Char('\n'))));
        QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
        return;
    }
    // A record that names what it cannot have written is not acted on.
    QCOMPARE(MsiProductStore::read(kProductV1, &record), long(ERROR_BAD_CONFIGURATION));
    QVERIFY2(!output.lines().filter(QStringLiteral("which lies outside the system root's drive")).isEmpty(),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
}

void tst_MsiDurability::linksInsideTheDriveAreFollowed()
{
    // The product's folder is a link to a folder elsewhere in the drive: the
    // installation and the removal go through it, and leave the link.
    const QString elsewhere = m_root->filePath(QStringLiteral("drive/Other/Sample App"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("drive/Program Files"))));
    QVERIFY(QFile::link(QStringLiteral("../Other/Sample App"), QDir::cleanPath(appFolder())));
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    QCOMPARE(testsupport::readFile(elsewhere + QStringLiteral("/app.txt")), QByteArray("app 1.0.0\n"));
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_SUCCESS));
    QVERIFY(QFileInfo(QDir::cleanPath(appFolder())).isSymLink());
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));
}

void tst_MsiDurability::callsTouchOnlyWhatIsTheirs_data()
{
    QTest::addColumn<QString>("operation"); // install, repair, remove
    QTest::addColumn<QString>("place");     // below the drive: where something stands before the call
    QTest::addColumn<QString>("what");      // what stands there, see below
    QTest::addColumn<QString>("log");       // the call's log below the drive, "+" first to append to it
    QTest::addColumn<QString>("behaviour"); // msi-behaviour.ini for the operation
    QTest::addColumn<long>("expected");
    QTest::addColumn<bool>("stays");        // what stood there is as it was
    QTest::addColumn<QString>("said");      // in an error message or the debug output, parts split by "|";
                                            // {drive}: the drive

    // What stands at the place: "link", a link to a person's own folder
    // outside the root, which holds files with names the package installs;
    // "link to a file", a link to a person's file there; "loop", a link to
    // itself; "folder", a person's folder that holds thesis.doc.

    // No call reaches into the person's folder. The product's files behind
    // a link that leads out cannot be removed: the removal fails before
    // anything changes, names the link, and the product stays installed.
    const QString behindLink = QStringLiteral("Error 1310. Error writing to file: {drive}/%1/|{drive}/%1 is a "
                                              "symbolic link that leads out of the system root's drive: remove the "
                                              "link and move the folder it stands for back in its place.");
    QTest::newRow("removal, a folder of the product a link")
        << "remove" << "Program Files/Sample App/docs" << "link" << QString() << QString()
        << long(ERROR_INSTALL_FAILURE) << true << behindLink.arg(QStringLiteral("Program Files/Sample App/docs"));
    QTest::newRow("removal rolled back, a folder of the product a link")
        << "remove" << "Program Files/Sample App/docs" << "link" << QString() << "result=1603"
        << long(ERROR_INSTALL_FAILURE) << true << QString();
    QTest::newRow("removal, the product's folder a link")
        << "remove" << "Program Files/Sample App" << "link" << QString() << QString() << long(ERROR_INSTALL_FAILURE)
        << true << behindLink.arg(QStringLiteral("Program Files/Sample App"));
    QTest::newRow("removal, Program Files a link")
        << "remove" << "Program Files" << "link" << QString() << QString() << long(ERROR_INSTALL_FAILURE) << true
        << behindLink.arg(QStringLiteral("Program Files"));
    // An installation whose folders lead out is refused before anything
    // changes.
    QTest::newRow("repair, a folder of the product a link")
        << "repair" << "Program Files/Sample App/docs" << "link" << QString() << QString()
        << long(ERROR_INSTALL_FAILURE) << true << "Error 1327. Invalid Drive: ";
    QTest::newRow("installation into a folder that is a link")
        << "install" << "Program Files/Sample App" << "link" << QString() << QString() << long(ERROR_INSTALL_FAILURE)
        << true << "Error 1327. Invalid Drive: ";
    // A link that cannot be followed is taken for one that leads out.
    QTest::newRow("removal, the product's folder a link loop")
        << "remove" << "Program Files/Sample App" << "loop" << QString() << QString() << long(ERROR_INSTALL_FAILURE)
        << true << behindLink.arg(QStringLiteral("Program Files/Sample App"));
    QTest::newRow("removal, a folder of the product a link loop")
        << "remove" << "Program Files/Sample App/docs" << "loop" << QString() << QString()
        << long(ERROR_INSTALL_FAILURE) << true << behindLink.arg(QStringLiteral("Program Files/Sample App/docs"));
    QTest::newRow("repair, a folder of the product a link loop")
        << "repair" << "Program Files/Sample App/docs" << "loop" << QString() << QString()
        << long(ERROR_INSTALL_FAILURE) << true << "Error 1327. Invalid Drive: ";
    // The package log is made anew, or appended to where it is a file: a
    // link in its place is replaced, never written through.
    QTest::newRow("removal, its log a link to a person's file")
        << "remove" << "Logs/sample.log" << "link to a file" << "Logs/sample.log" << QString() << long(ERROR_SUCCESS)
        << false << QString();
    QTest::newRow("removal, its log to append to a link to a person's file")
        << "remove" << "Logs/sample.log" << "link to a file" << "+Logs/sample.log" << QString()
        << long(ERROR_SUCCESS) << false << QString();
    QTest::newRow("installation, its log's folder a link")
        << "install" << "Logs" << "link" << "Logs/sample.log" << QString() << long(ERROR_SUCCESS) << true
        << QString();
    // A file step acts on a file or a link only.
    QTest::newRow("removal, a person's folder where the product has a file")
        << "remove" << "Program Files/Sample App/docs/readme.txt" << "folder" << QString() << QString()
        << long(ERROR_SUCCESS) << true << "{drive}/Program Files/Sample App/docs/readme.txt is a folder";
    QTest::newRow("installation, a person's folder where the product has a file")
        << "install" << "Program Files/Sample App/app.txt" << "folder" << QString() << QString()
        << long(ERROR_INSTALL_FAILURE) << true
        << "Error 1310. Error writing to file: {drive}/Program Files/Sample App/app.txt.";
    QTest::newRow("repair, a person's folder where the product has a file")
        << "repair" << "Program Files/Sample App/docs/readme.txt" << "folder" << QString() << QString()
        << long(ERROR_INSTALL_FAILURE) << true
        << "Error 1310. Error writing to file: {drive}/Program Files/Sample App/docs/readme.txt.";
}

void tst_MsiDurability::callsTouchOnlyWhatIsTheirs()
{
    QFETCH(QString, operation);
    QFETCH(QString, place);
    QFETCH(QString, what);
    QFETCH(QString, log);
    QFETCH(QString, behaviour);
    QFETCH(long, expected);
    QFETCH(bool, stays);
    QFETCH(QString, said);
    const QString drive = m_root->filePath(QStringLiteral("drive"));
    const bool install = operation == QLatin1String("install");
    const QString package = m_v1;
    if (!install)
        QCOMPARE(windowsInstaller()->MsiInstallProduct(package, QString()), long(ERROR_SUCCESS));
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    // The person's files bear names the package installs.
    for (const QString &name : {QStringLiteral("readme.txt"), QStringLiteral("app.txt"), QStringLiteral("docs/readme.txt")})
        QVERIFY(testsupport::writeFile(outside.filePath(name), "a person's own"));
    const QString at = drive + QLatin1Char('/') + place;
    if (!place.isEmpty()) {
        QFile::remove(at);
        QVERIFY(QDir(at).removeRecursively());
        QVERIFY(QDir().mkpath(QFileInfo(at).path()));
        if (what == QLatin1String("link"))
            QVERIFY(QFile::link(outside.path(), at));
        else if (what == QLatin1String("link to a file"))
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("readme.txt")), at));
        else if (what == QLatin1String("loop"))
            QVERIFY(QFile::link(QFileInfo(at).fileName(), at));
        else
            QVERIFY(testsupport::writeFile(at + QStringLiteral("/thesis.doc"), "a person's own"));
    }
    if (!behaviour.isEmpty())
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       QStringLiteral("[%1]\n%2\n").arg(kProductV1, behaviour).toUtf8()));
    const bool appends = log.startsWith(QLatin1Char('+'));
    const QString logFile = log.isEmpty() ? QString() : drive + QLatin1Char('/') + log.mid(appends ? 1 : 0);
    QCOMPARE(windowsInstaller()->MsiEnableLog(INSTALLLOGMODE_INFO | INSTALLLOGMODE_VERBOSE, logFile,
                                              appends ? quint32(INSTALLLOGATTRIBUTES_APPEND) : 0u),
             long(ERROR_SUCCESS));
    const auto noLog = qScopeGuard([] { windowsInstaller()->MsiEnableLog(0, QString(), 0); });
    const QMap<QString, QByteArray> outsideBefore = testsupport::treeBelow(outside.path());
    const QMap<QString, QByteArray> driveBefore = testsupport::treeBelow(drive);
    const QByteArray standing = entryAt(at);

    Answers answers;
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    DebugOutputCapture output;
    const long result = runOperation(operation, package);
    windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    const QString all = (answers.errors + output.lines()).join(QLatin1Char('\n'));
    QCOMPARE(result, expected);
    QCOMPARE(testsupport::treeBelow(outside.path()), outsideBefore);
    const QStringList parts = said.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        QVERIFY2(all.contains(QString(part).replace(QLatin1String("{drive}"), drive)), qPrintable(all));
    if (!place.isEmpty()) {
        if (stays)
            QCOMPARE(entryAt(at), standing);
        else
            QVERIFY(entryAt(at) != standing);
    }
    // A log in the link's place is a file of its own.
    if (!logFile.isEmpty() && logFile == at) {
        QVERIFY(QFileInfo(at).isFile() && !QFileInfo(at).isSymLink());
        QVERIFY(testsupport::readFile(at).contains("=== Logging started: "));
    }
    MsiProductRecord record;
    const long read = MsiProductStore::read(kProductV1, &record);
    if (expected == ERROR_SUCCESS) {
        QCOMPARE(read, operation == QLatin1String("remove") ? long(ERROR_UNKNOWN_PRODUCT) : long(ERROR_SUCCESS));
        QVERIFY(!QFileInfo::exists(drive + QStringLiteral("/Config.Msi")));
        return;
    }
    // Nothing changed in the drive either.
    QCOMPARE(read, install ? long(ERROR_UNKNOWN_PRODUCT) : long(ERROR_SUCCESS));
    QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini")));
    QCOMPARE(testsupport::treeBelow(drive), driveBefore);
}
void tst_MsiDurability::aFolderThatCameAfterThePlanningStays_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("action");
    QTest::addColumn<long>("expected");
    QTest::newRow("removal") << "remove" << "Program Files/Sample App/docs/readme.txt" << "RemoveFiles"
                             << long(ERROR_SUCCESS);
    QTest::newRow("repair") << "repair" << "Program Files/Sample App/docs/readme.txt" << "InstallFiles"
                            << long(ERROR_INSTALL_FAILURE);
    QTest::newRow("installation") << "install" << "Program Files/Sample App/app.txt" << "InstallFiles"
                                  << long(ERROR_INSTALL_FAILURE);
}

void tst_MsiDurability::aFolderThatCameAfterThePlanningStays()
{
    // The planning saw the product's file (or nothing) at a name; a person's
    // folder takes its place before the files are acted on. The folder is
    // never moved away with the product's files: a removal leaves it, an
    // installation or a repair fails and rolls back around it.
    QFETCH(QString, operation);
    QFETCH(QString, file);
    QFETCH(QString, action);
    QFETCH(long, expected);
    const QString drive = m_root->filePath(QStringLiteral("drive"));
    const bool install = operation == QLatin1String("install");
    if (!install)
        QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    const QString at = drive + QLatin1Char('/') + file;
    Answers answers;
    bool came = false;
    answers.onActionStart = [&](const QString &text) {
        if (came || !text.contains(QStringLiteral(": %1.").arg(action)))
            return;
        QFile::remove(at);
        came = QDir().mkpath(at) && testsupport::writeFile(at + QStringLiteral("/thesis.doc"), "a person's own");
    };
    windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
    const long result = runOperation(operation, m_v1);
    windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    QVERIFY(came);
    QCOMPARE(result, expected);
    QCOMPARE(entryAt(at), QByteArray("<folder> thesis.doc=a person's own"));
    if (expected != ERROR_SUCCESS)
        QVERIFY2(answers.errors.join(QLatin1Char('\n')).contains(
                     QStringLiteral("Error 1310. Error writing to file: %1.").arg(at)),
                 qPrintable(answers.errors.join(QLatin1Char('\n'))));
    MsiProductRecord record;
    QCOMPARE(MsiProductStore::read(kProductV1, &record),
             operation == QLatin1String("repair") ? long(ERROR_SUCCESS) : long(ERROR_UNKNOWN_PRODUCT));
    QVERIFY(!QFileInfo::exists(drive + QStringLiteral("/Config.Msi")));
}

void tst_MsiDurability::extractionGoesOnInTheFolderItHolds()
{
    // The package is extracted into its staging folder as it was made, held
    // open: once the extraction has begun, the call's transaction folder
    // swapped for a link to a person's folder changes nothing of where the
    // files go, and can only make the call fail. Its steps wait a little, so
    // that the swap cannot come after the call's end.
    const QString drive = m_root->filePath(QStringLiteral("drive"));
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    // The person's folder has a staging folder of its own, where a file
    // written through the link would land.
    for (const QString &name : {QStringLiteral("app.txt"), QStringLiteral("staging/f0")})
        QVERIFY(testsupport::writeFile(outside.filePath(name), "a person's own"));
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\ndelay=5\n").arg(kProductV1).toUtf8()));
    const QMap<QString, QByteArray> outsideBefore = testsupport::treeBelow(outside.path());
    const QMap<QString, QByteArray> driveBefore = testsupport::treeBelow(drive);

    // The swap lands once the first file is extracted; where the extraction
    // was over by then, the call is made again.
    constexpr int kAttempts = 5;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        TransactionFolderSwap swap(drive, outside.path());
        Answers answers;
        windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
        DebugOutputCapture output;
        const long result = windowsInstaller()->MsiInstallProduct(m_large, QString());
        windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
        swap.finish();
        QVERIFY2(swap.swapped(), qPrintable(swap.failure()));
        const int extracted = filesBelow(swap.movedStaging());
        const QString all = (answers.errors + output.lines()).join(QLatin1Char('\n'));

        QCOMPARE(result, long(ERROR_INSTALL_FAILURE));
        QVERIFY2(all.contains(QStringLiteral("Error 1310. Error writing to file: ") + drive + QLatin1Char('/')),
                 qPrintable(all));
        QCOMPARE(testsupport::treeBelow(outside.path()), outsideBefore);
        // Once the folder is back in its place, the next call rolls back
        // what the call may have left and removes its work folder.
        swap.undo();
        QString version;
        QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
                 long(ERROR_UNKNOWN_PRODUCT));
        QCOMPARE(testsupport::treeBelow(drive), driveBefore);

        QVERIFY(swap.filesAtSwap() > 0);
        if (swap.filesAtSwap() < kLargeFiles) {
            // The extraction went on in the folder moved aside, to its end.
            QCOMPARE(extracted, kLargeFiles);
            return;
        }
        qInfo("attempt %d: the package was extracted whole before the swap", attempt);
    }
    QSKIP("the transaction folder was never swapped while the package was being extracted");
}

void tst_MsiDurability::unusableRootSaysWhy_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("cause"); // what a person is told; {drive}: the drive

    // Nothing was interrupted: Windows Installer has no folder to set files
    // aside in.
    QTest::newRow("Config.Msi a file")
        << "file" << "{drive}/Config.Msi is a file where Windows Installer keeps the files it sets aside while it "
                     "works: remove the file.";
    QTest::newRow("Config.Msi a link")
        << "link" << "{drive}/Config.Msi is a symbolic link where Windows Installer keeps the files it sets aside "
                     "while it works: remove the link.";
    // An upgrade was killed, then the folder it works in moved to another
    // place and a link left in its place.
    QTest::newRow("Program Files moved away after a killed upgrade")
        << "moved" << "{drive}/Program Files is a symbolic link that leads out of the system root's drive, where an "
                      "interrupted installation has files to put back: remove the link and move the folder it "
                      "stands for back in its place.";
}

void tst_MsiDurability::unusableRootSaysWhy()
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
        QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
        killUpgradeHalfway();
        setSystemRoot(m_root->path());
        QVERIFY(QDir().rename(programFiles, moved));
        QVERIFY(QFile::link(moved, programFiles));
    }
    const QMap<QString, QByteArray> outsideBefore = testsupport::treeBelow(outside.path());

    // Every call fails, the queries with 1610 and the operations with 1603,
    // and the trace and the error record say why in the same words, with
    // the code the call answers (a component's path: its state, with 1610
    // in the trace and the error record).
    const struct
    {
        const char *call;
        std::function<long(QString *)> make;
        long answer;
        long code;
    } calls[] = {
        {"query",
         [](QString *value) {
             return windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), value);
         },
         ERROR_BAD_CONFIGURATION, ERROR_BAD_CONFIGURATION},
        {"component path",
         [](QString *value) {
             return long(windowsInstaller()->MsiGetComponentPath(kProductV1, kMainComponent, value));
         },
         INSTALLSTATE_BADCONFIG, ERROR_BAD_CONFIGURATION},
        {"installed state",
         [](QString *) {
             return windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_DEFAULT,
                                                              QString());
         },
         ERROR_INSTALL_FAILURE, ERROR_INSTALL_FAILURE},
        {"removal",
         [](QString *) {
             return windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                              QString());
         },
         ERROR_INSTALL_FAILURE, ERROR_INSTALL_FAILURE},
    };
    for (const auto &call : calls) {
        DebugOutputCapture output;
        QString value;
        const long result = call.make(&value);
        QVERIFY2(result == call.answer, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(call.call)).arg(result)));
        const QString said = output.lines().join(QLatin1Char('\n'));
        QVERIFY2(said.contains(QStringLiteral("Windows Installer: %1 (%2)").arg(cause).arg(call.code)), qPrintable(said));
        if (obstacle != QLatin1String("moved"))
            QVERIFY2(!said.contains(QLatin1String("interrupted")), qPrintable(said));
        QString record;
        QCOMPARE(windowsInstaller()->MsiGetLastErrorRecord(&record), call.code);
        QCOMPARE(record, cause);
        QCOMPARE(windowsInstaller()->MsiGetLastErrorRecord(&record), 0L);
    }
    QCOMPARE(testsupport::treeBelow(outside.path()), outsideBefore);

    // Done as it says, the next call works.
    if (obstacle == QLatin1String("moved")) {
        QVERIFY(QFile::remove(programFiles));
        QVERIFY(QDir().rename(moved, programFiles));
    } else {
        QVERIFY(QFile::remove(work));
    }
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             obstacle == QLatin1String("moved") ? long(ERROR_SUCCESS) : long(ERROR_UNKNOWN_PRODUCT));
    QString record;
    QCOMPARE(windowsInstaller()->MsiGetLastErrorRecord(&record), 0L);
    checkInvariant();
}

void tst_MsiDurability::backupsStayOnTheirFileSystem_data()
{
    QTest::addColumn<bool>("kill");

    QTest::newRow("removal cancelled") << false;
    QTest::newRow("removal killed") << true;
}

void tst_MsiDurability::backupsStayOnTheirFileSystem()
{
    QFETCH(bool, kill);
    // The product's folder is a file system of its own, mounted in the
    // drive: what a removal moves aside stays on it, moved by a rename,
    // and comes back by one.
    if (::geteuid() != 0)
        QSKIP("the product's folder must be a file system of its own, and mounting one (a tmpfs) takes root: "
              "the tests do not run as root here");
    const QByteArray mountPoint = QFile::encodeName(appFolder());
    QVERIFY(QDir().mkpath(appFolder()));
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") != 0) {
        const QByteArray why = "the product's folder must be a file system of its own, but no tmpfs can be mounted "
                               "here (" + QByteArray(std::strerror(errno))
            + "; a container without CAP_SYS_ADMIN, say)";
        QSKIP(why.constData());
    }
    auto unmount = qScopeGuard([&mountPoint] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    checkInvariant();

    if (kill) {
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       QStringLiteral("[%1]\ndelay=150\n").arg(kProductV1).toUtf8()));
        QProcess child;
        startChild(child, QStringLiteral("remove"), kProductV1);
        QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("1.0.0")) <= kExtraFiles - 3, 60000);
        child.kill();
        QVERIFY(child.waitForFinished());
        QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini")));
        // Moved aside on the product's own file system.
        QVERIFY(QFileInfo(appFolder() + QStringLiteral("Config.Msi")).isDir());
        QString version;
        QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
                 long(ERROR_SUCCESS));
    } else {
        Answers answers;
        int increments = 0;
        answers.onIncrement = [&]() { return ++increments > kExtraFiles / 2 ? int(IDCANCEL) : int(IDOK); };
        windowsInstaller()->MsiSetExternalUI(&Answers::handler, 0xFFFFFFFFu, &answers);
        QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                           QString()),
                 long(ERROR_INSTALL_USEREXIT));
        windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
    }
    // Every file is back, and no work folder is left on either file system.
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
    QVERIFY(!QFileInfo::exists(appFolder() + QStringLiteral("Config.Msi")));
    checkInvariant();
    QCOMPARE(windowsInstaller()->MsiConfigureProductEx(kProductV1, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, QString()),
             long(ERROR_SUCCESS));
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), 0);
    checkInvariant();
}

void tst_MsiDurability::killedRepairPutsBackWhatItLaidOut()
{
    // Half the files damaged: a repair lays those out again and leaves the
    // others. Killed halfway, it is rolled back by the next call: the files
    // it laid out are damaged again, the ones it left were never touched.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    QHash<QString, ino_t> intact;
    for (int i = 1; i <= kExtraFiles; ++i) {
        const QString file = appFolder() + QStringLiteral("extra%1.txt").arg(i);
        if (i % 2 == 0) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
            intact.insert(file, st.st_ino);
        } else {
            QVERIFY(testsupport::writeFile(file, "damaged\n"));
        }
    }
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles / 2);

    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\ndelay=150\n").arg(kProductV1).toUtf8()));
    QProcess child;
    startChild(child, QStringLiteral("repair"), kProductV1);
    QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("1.0.0")) >= kExtraFiles / 2 + 3, 60000);
    child.kill();
    QVERIFY(child.waitForFinished());
    QFile::remove(m_root->filePath(QStringLiteral("msi-behaviour.ini")));
    QVERIFY(QFileInfo(m_root->filePath(QStringLiteral("drive/Config.Msi"))).isDir());

    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles / 2);
    for (auto it = intact.cbegin(); it != intact.cend(); ++it) {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(it.key()).constData(), &st), 0);
        QCOMPARE(st.st_ino, it.value());
    }
    QCOMPARE(testsupport::readFile(appFolder() + QStringLiteral("extra1.txt")), QByteArray("damaged\n"));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("drive/Config.Msi"))));

    QCOMPARE(runOperation(QStringLiteral("repair"), m_v1), long(ERROR_SUCCESS));
    checkInvariant();
}

void tst_MsiDurability::everyCallRecoversWhatIsLeft_data()
{
    QTest::addColumn<bool>("ownerRuns");

    // This process's first call looked already; the journal comes later.
    QTest::newRow("left by a process that ended, after this one's first call") << false;
    // Its owner runs, but holds no lock: no call of it runs.
    QTest::newRow("left by a process that still runs") << true;
}

void tst_MsiDurability::everyCallRecoversWhatIsLeft()
{
    QFETCH(bool, ownerRuns);
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    killUpgradeHalfway();
    QProcess owner;
    if (ownerRuns) {
        // The upgrade's journal, as a process that runs on wrote it.
        owner.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(owner.waitForStarted());
        QFile stat(QStringLiteral("/proc/%1/stat").arg(owner.processId()));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const QByteArray line = stat.readAll();
        const QByteArray start = line.mid(line.lastIndexOf(')') + 2).split(' ').value(19);
        const QString process = QStringLiteral("%1 %2").arg(owner.processId()).arg(QString::fromLatin1(start));
        const QStringList journals = testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
                                         .filter(QRegularExpression(QStringLiteral("Journal\\\\[^\\\\:]+$")));
        QCOMPARE(journals.size(), 1);
        RegKeyHolder key;
        QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kJournals + journals.first().section(QLatin1Char('\\'), -1),
                                          KEY_ALL_ACCESS, key.out()),
                 long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("Process"), REG_SZ, regStringData(process)),
                 long(ERROR_SUCCESS));
    }
    auto stopOwner = qScopeGuard([&owner] {
        owner.kill();
        owner.waitForFinished();
    });

    // A call that changes nothing (the product is installed) still rolls
    // back what was left before it goes on.
    DebugOutputCapture output;
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    QVERIFY2(!output.lines().filter(QStringLiteral("rolled back the installation transaction")).isEmpty(),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
    QVERIFY(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"))
                .filter(QStringLiteral("WindowsInstallerStandIn\\Journal\\"))
                .isEmpty());
    checkInvariant();
    QCOMPARE(filesOfVersion(QStringLiteral("1.0.0")), kExtraFiles);
}

void tst_MsiDurability::copyOfARootTakenWhileItsCallRunsIsFree()
{
    // A root copied while a call of another process runs on it: the copy's
    // lock is the copy's own, so the copy is free at once.
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\ndelay=150\n").arg(kProductV1).toUtf8()));
    QProcess child;
    startChild(child, QStringLiteral("install"), m_v1);
    auto stopChild = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(filesOfVersion(QStringLiteral("1.0.0")) >= 2, 60000);
    testsupport::TempSystemRoot copy;
    QVERIFY(QDir(copy.path()).removeRecursively());
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_root->path(), copy.path()}), 0);
    QCOMPARE(child.state(), QProcess::Running);
    QFile::remove(copy.filePath(QStringLiteral("msi-behaviour.ini")));

    setSystemRoot(copy.path());
    auto back = qScopeGuard([this] { setSystemRoot(m_root->path()); });
    // The copied journal is rolled back, then the product is installed.
    QCOMPARE(windowsInstaller()->MsiInstallProduct(m_v1, QString()), long(ERROR_SUCCESS));
    QString version;
    QCOMPARE(windowsInstaller()->MsiGetProductInfo(kProductV1, QStringLiteral("VersionString"), &version),
             long(ERROR_SUCCESS));
    QCOMPARE(version, QStringLiteral("1.0.0"));
    QVERIFY(testsupport::storedRegistryRows(copy.path(), QStringLiteral("HKLM"))
                .filter(QStringLiteral("WindowsInstallerStandIn\\Journal\\"))
                .isEmpty());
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
