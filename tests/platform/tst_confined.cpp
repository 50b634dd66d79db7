// The file gate: what it makes, writes, reads, sets aside and removes
// under a system root never reaches outside it, whatever links, fifos or
// folders stand on the way or at the end.
#include "platform/gate/confined.h"
#include "platform/gate/heldfile.h"
#include "platform/gate/sealedcopy.h"
#include "platform/gate/sysroot.h"
#include "platform/gate/testseams.h"
#include "platform/system/refusaltext.h"

#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <functional>
#include <optional>

#include <dirent.h>
#include <spawn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace platform;

namespace {

// A file operation of the gate on a path, answering whether it worked.
using Operation = std::function<bool(const QString &)>;

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The names in a folder given by its bytes.
int entriesIn(const QByteArray &folder)
{
    int count = 0;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (dirent *entry = ::readdir(dir))
            count += qstrcmp(entry->d_name, ".") && qstrcmp(entry->d_name, "..");
        ::closedir(dir);
    }
    return count;
}

// What the descriptor fd names in a program started now, as that program
// reads it (readlink(1) of its own descriptor fd): empty when the program
// does not have it, "?" when it could not be started.
QByteArray seenByStartedProgram(int fd)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return QByteArrayLiteral("?");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
    char program[] = "readlink";
    char *argv[] = {program, const_cast<char *>(name.constData()), nullptr};
    pid_t pid = -1;
    const int started = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    QByteArray seen;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        seen.append(buffer, n);
    }
    ::close(out[0]);
    int status = 0;
    if (started != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return QByteArrayLiteral("?");
    return seen.trimmed();
}

bool isLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

bool setModeOf(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Who file permissions hold for where the tests run as root: nobody.
constexpr uid_t kOtherUser = 65534;

// Gives the entry at path to the user work runs as (below); the tests run
// as that user already where they do not run as root.
bool giveAway(const QString &path)
{
    return ::geteuid() != 0 || ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// Runs work in a child process as a user who is not root (kOtherUser where
// the tests run as root): 0 when it worked, else its errno; -1 when no
// such user can be had, -2 when the child did not end by itself (within
// ten seconds).
int asUserNotRoot(const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::alarm(10);
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
                || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0))
            ::_exit(255);
        errno = 0;
        const bool worked = work();
        ::_exit(worked ? 0 : errno > 0 && errno < 254 ? errno : 254);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// The descriptors this process has open.
int openDescriptors()
{
    return entriesIn("/proc/self/fd") - 1; // less the one that lists them
}

// The names in a folder in the order the system lists them.
QStringList listedOrder(const QString &folder)
{
    QStringList names;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (dirent *entry = ::readdir(dir))
            names.append(QFile::decodeName(entry->d_name));
        ::closedir(dir);
    }
    return names;
}

// The listings the gate made while a test's listing call stood in.
std::atomic<int> g_listingReads{0};

// A listing without kinds, as some file systems give it: every entry
// DT_UNKNOWN.
ssize_t listingWithoutKinds(int fd, void *buffer, std::size_t size)
{
    ++g_listingReads;
    const ssize_t read = ::getdents64(fd, buffer, size);
    for (ssize_t at = 0; at < read;) {
        auto *entry = reinterpret_cast<dirent64 *>(static_cast<char *>(buffer) + at);
        entry->d_type = DT_UNKNOWN;
        at += entry->d_reclen;
    }
    return read;
}

// A listing that fails once it gave its first entries: the first read of
// a folder gives what fits in a few dozen bytes, every later one fails
// (EIO).
ssize_t listingFailingPartWay(int fd, void *buffer, std::size_t size)
{
    ++g_listingReads;
    if (::lseek(fd, 0, SEEK_CUR) != 0) {
        errno = EIO;
        return -1;
    }
    return ::getdents64(fd, buffer, std::min<std::size_t>(size, 96));
}

// While it lives, call reads every listing of the gate.
class ListingCall
{
public:
    explicit ListingCall(confined::ListingCall call)
    {
        g_listingReads = 0;
        confined::setListingCall(call);
    }
    ~ListingCall() { confined::setListingCall(nullptr); }
    ListingCall(const ListingCall &) = delete;
    ListingCall &operator=(const ListingCall &) = delete;
};

// The entries at hidden names in folder (".<name>.new-...").
QStringList hiddenNamesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.new-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Ends the process once a held call moved its entry aside.
void endAtTheMoveAside(int, const char *, const char *)
{
    ::_exit(0);
}

// What a held rename (to "<path> done") or removal of the file at path
// leaves when its process is killed once the file is aside: a child
// process holds the file and calls, and ends there. The path of the
// hidden name, or empty.
QString leftoverOfAKilledHeldCall(const QString &path, bool rename)
{
    const QString folder = QFileInfo(path).path();
    const QStringList before = hiddenNamesIn(folder);
    const pid_t child = ::fork();
    if (child < 0)
        return QString();
    if (child == 0) {
        const confined::HeldFile held(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        confined::setAsideObserver(endAtTheMoveAside);
        if (held.isOpen())
            rename ? confined::rename(path, held, path + QStringLiteral(" done"), true) : confined::removeFile(path, held);
        ::_exit(1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    QStringList after = hiddenNamesIn(folder);
    for (const QString &name : before)
        after.removeOne(name);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || after.size() != 1)
        return QString();
    return folder + QLatin1Char('/') + after.first();
}

// While it lives, it is the observer of the held calls' moves aside
// (setAsideObserver): the call it was made with runs there, and the
// hidden name of the last move is kept.
QByteArray g_aside;
class AsideObserver
{
public:
    explicit AsideObserver(confined::AsideObserver call)
    {
        g_aside.clear();
        confined::setAsideObserver(call);
    }
    ~AsideObserver() { confined::setAsideObserver(nullptr); }
    AsideObserver(const AsideObserver &) = delete;
    AsideObserver &operator=(const AsideObserver &) = delete;
    bool seen() const { return !g_aside.isEmpty(); }
    QByteArray aside() const { return g_aside; }
};

// While it lives, it is the observer of the second names given where the
// file system refuses RENAME_NOREPLACE (setSecondNameObserver): the first
// time, it renames the file at other over the name the entry still has, as
// another process may.
QByteArray g_other;
bool g_otherPut = false;
class SecondNameObserver
{
public:
    explicit SecondNameObserver(const QByteArray &other)
    {
        g_other = other;
        g_otherPut = false;
        confined::setSecondNameObserver([](int folder, const char *name) {
            if (!g_otherPut)
                g_otherPut = ::renameat(AT_FDCWD, g_other.constData(), folder, name) == 0;
        });
    }
    ~SecondNameObserver() { confined::setSecondNameObserver(nullptr); }
    SecondNameObserver(const SecondNameObserver &) = delete;
    SecondNameObserver &operator=(const SecondNameObserver &) = delete;
    bool put() const { return g_otherPut; }
};

// Puts a third file ("third") at the name that a held call just moved
// aside, as another process may.
void putThirdAtTheName(int folder, const char *name, const char *aside)
{
    g_aside = aside;
    const confined::HeldFile third(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (third.isOpen() && ::write(third.handle(), "third", 5) != 5)
        g_aside.clear();
}

} // namespace

class tst_Confined : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesNeverGoThroughALink_data();
    void writesNeverGoThroughALink();
    void readsTakeOnlyPlainFilesAndNeverWait_data();
    void readsTakeOnlyPlainFilesAndNeverWait();
    void nothingIsMadeBeforeARefusal_data();
    void nothingIsMadeBeforeARefusal();
    void settingAsideNeverReplaces_data();
    void settingAsideNeverReplaces();
    void renamesWhereTheFileSystemRefusesNoReplace_data();
    void renamesWhereTheFileSystemRefusesNoReplace();
    void treesAreRemovedWithoutFollowingLinks();
    void treesDeeperThanTheDescriptorLimitAreRemoved();
    void removalClimbsBackOnlyIntoItsOwnFolders();
    void removalAnswersTheFirstFailure_data();
    void removalAnswersTheFirstFailure();
    void modesAreSetWithoutReadPermission_data();
    void modesAreSetWithoutReadPermission();
    void newFileLeavesNothingUntilCommitted();
    void copiesAreNewFiles();
    void copiesFromAHeldFileIgnoreItsName();
    void sealedCopiesAndDigestsAreBounded_data();
    void sealedCopiesAndDigestsAreBounded();
    void durableWritesSyncFileThenFolder_data();
    void durableWritesSyncFileThenFolder();
    void foldersMadeOnTheWayAreSyncedFirst();
    void failedDurableCallsChangeNothing_data();
    void failedDurableCallsChangeNothing();
    void failedFolderSyncAfterTheRenameIsAnswered_data();
    void failedFolderSyncAfterTheRenameIsAnswered();
    void foldersAreMadeOnlyAsAnswered();
    void rootLayoutIsSyncedAsItIsMade();
    void rootIniIsPutOnlyWhereNothingStands();
    void rootThatCouldNotBeMadeIsTriedAgain_data();
    void rootThatCouldNotBeMadeIsTriedAgain();
    void leftoversAreTheProgramsOwnAlone_data();
    void leftoversAreTheProgramsOwnAlone();
    void leftoversOfAFolderThatCannotBeListedFail_data();
    void leftoversOfAFolderThatCannotBeListedFail();
    void newFileInAHeldFolderTakesOneName_data();
    void newFileInAHeldFolderTakesOneName();
    void readOnlyFoldersAreRemovedWithTheirTree_data();
    void readOnlyFoldersAreRemovedWithTheirTree();
    void removalLeavesTheRightsOfTheFolderAbove_data();
    void removalLeavesTheRightsOfTheFolderAbove();
    void listingShowsEntriesAsTheyStand();
    void listingsWithoutKindsTellWhatStands_data();
    void listingsWithoutKindsTellWhatStands();
    void listingThatFailsPartWayIsAnError_data();
    void listingThatFailsPartWayIsAnError();
    void answersWithoutAPathCarryErrno_data();
    void answersWithoutAPathCarryErrno();
    void foldersMadeInAFolderThatCannotBeReadAreSynced_data();
    void foldersMadeInAFolderThatCannotBeReadAreSynced();
    void placesOutsideTheRootAreThePersons();
    void heldFilesReachTheFileThatWasOpened();
    void openedFilesStayOutOfStartedPrograms_data();
    void openedFilesStayOutOfStartedPrograms();
    void heldChecksActOnlyOnTheHeldFile_data();
    void heldChecksActOnlyOnTheHeldFile();
    void heldWaysMeetWhatReplacedAFolder_data();
    void heldWaysMeetWhatReplacedAFolder();
    void rootWhoseNameIsNotTextIsRefused();

private:
    QString drive(const QString &relative = QString()) const
    {
        return m_root->filePath(QStringLiteral("drive")) + (relative.isEmpty() ? QString() : QLatin1Char('/') + relative);
    }
    QString outside(const QString &relative) const { return m_outside->filePath(relative); }
    // Makes the hazard a row names at path.
    void plant(const QString &hazard, const QString &path);
    // The folder outside the root holds what it held before.
    void checkOutsideUntouched();

    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<QTemporaryDir> m_outside;
};

void tst_Confined::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid() && m_outside->isValid());
    systemRoot();
    QVERIFY(testsupport::writeFile(outside(QStringLiteral("victim.txt")), "precious"));
    QVERIFY(testsupport::writeFile(outside(QStringLiteral("folder/keep.txt")), "keep"));
}

void tst_Confined::cleanup()
{
    m_root.reset();
    m_outside.reset();
}

void tst_Confined::plant(const QString &hazard, const QString &path)
{
    QDir(path).removeRecursively();
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (hazard == QLatin1String("link out"))
        QVERIFY(QFile::link(outside(QStringLiteral("folder")), path));
    else if (hazard == QLatin1String("link to a person's file"))
        QVERIFY(QFile::link(outside(QStringLiteral("victim.txt")), path));
    else if (hazard == QLatin1String("dangling link"))
        QVERIFY(QFile::link(outside(QStringLiteral("new.txt")), path));
    else if (hazard == QLatin1String("link loop"))
        QVERIFY(QFile::link(path, path));
    else if (hazard == QLatin1String("fifo"))
        QVERIFY(makeFifo(path));
    else if (hazard == QLatin1String("folder"))
        QVERIFY(testsupport::writeFile(path + QStringLiteral("/thesis.doc"), "thesis"));
    else if (hazard == QLatin1String("link inside"))
        QVERIFY(QFile::link(QStringLiteral("Inside"), path) && QDir().mkpath(drive(QStringLiteral("Inside"))));
    else if (hazard != QLatin1String("nothing"))
        QFAIL(qPrintable(QStringLiteral("unknown hazard ") + hazard));
}

void tst_Confined::checkOutsideUntouched()
{
    QCOMPARE(testsupport::readFile(outside(QStringLiteral("victim.txt"))), QByteArray("precious"));
    QCOMPARE(QDir(outside(QStringLiteral("folder"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("keep.txt")});
    QCOMPARE(QDir(m_outside->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("folder"), QStringLiteral("victim.txt")}));
}

void tst_Confined::writesNeverGoThroughALink_data()
{
    QTest::addColumn<QString>("hazard");
    QTest::addColumn<QString>("at");     // where the hazard stands, below the root
    QTest::addColumn<QString>("target"); // the file written, below the root
    QTest::addColumn<int>("error");      // 0: the write works, the file is a plain file

    const QString cache = QStringLiteral("drive/ProgramData/Cache/setup.log");
    QTest::newRow("link out on the way") << "link out" << "drive/ProgramData" << cache << EACCES;
    QTest::newRow("link loop on the way") << "link loop" << "drive/ProgramData" << cache << EACCES;
    QTest::newRow("link inside the drive on the way") << "link inside" << "drive/ProgramData" << cache << 0;
    QTest::newRow("link to a person's file at the name") << "link to a person's file" << cache << cache << 0;
    QTest::newRow("dangling link at the name") << "dangling link" << cache << cache << 0;
    QTest::newRow("fifo at the name") << "fifo" << cache << cache << 0;
    QTest::newRow("folder at the name") << "folder" << cache << cache << EISDIR;
    QTest::newRow("root's folder a link") << "link out" << "registry" << "registry/HKLM.json" << ELOOP;
    QTest::newRow("root's folder a link inside the root") << "link inside" << "trust" << "trust/a.pem" << ELOOP;
    QTest::newRow("root's file a link") << "link to a person's file" << "system.ini" << "system.ini" << 0;
}

void tst_Confined::writesNeverGoThroughALink()
{
    QFETCH(QString, hazard);
    QFETCH(QString, at);
    QFETCH(QString, target);
    QFETCH(int, error);

    plant(hazard, m_root->filePath(at));
    const QString path = m_root->filePath(target);
    errno = 0;
    const bool written = confined::writeFile(path, "log text");
    if (!written)
        QCOMPARE(errno, error);
    QCOMPARE(written, error == 0);
    if (written) {
        QVERIFY(!isLink(path));
        QCOMPARE(testsupport::readFile(path), QByteArray("log text"));
    }
    if (hazard == QLatin1String("folder"))
        QCOMPARE(testsupport::readFile(path + QStringLiteral("/thesis.doc")), QByteArray("thesis"));
    checkOutsideUntouched();
}

void tst_Confined::readsTakeOnlyPlainFilesAndNeverWait_data()
{
    QTest::addColumn<QString>("hazard");
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("error");

    QTest::newRow("fifo in the drive") << "fifo" << "drive/ProgramData/Teasers.icf" << EINVAL;
    QTest::newRow("fifo as a root's file") << "fifo" << "registry/HKLM.json" << EINVAL;
    QTest::newRow("link to a person's file") << "link to a person's file" << "drive/Temp/a.txt" << ELOOP;
    QTest::newRow("root's file a link") << "link to a person's file" << "registry/HKLM.json" << ELOOP;
    QTest::newRow("dangling link") << "dangling link" << "registry/HKLM.json" << ELOOP;
    QTest::newRow("folder") << "folder" << "drive/Temp/a.txt" << EISDIR;
    QTest::newRow("nothing") << "nothing" << "drive/Temp/a.txt" << ENOENT;
    QTest::newRow("through a link out") << "link out" << "drive/Temp" << EACCES;
}

void tst_Confined::readsTakeOnlyPlainFilesAndNeverWait()
{
    QFETCH(QString, hazard);
    QFETCH(QString, at);
    QFETCH(int, error);

    plant(hazard, m_root->filePath(at));
    const QString path = at == QLatin1String("drive/Temp") ? m_root->filePath(QStringLiteral("drive/Temp/keep.txt"))
                                                           : m_root->filePath(at);
    QByteArray data;
    bool read = true;
    int readError = 0;
    QVERIFY(testsupport::finishesWithin(
        5000,
        [&] {
            errno = 0;
            read = confined::readFile(path, &data, 1 << 20);
            readError = errno;
        },
        hazard == QLatin1String("fifo") ? m_root->filePath(at) : QString()));
    QVERIFY(!read);
    QCOMPARE(readError, error);
    QVERIFY(data.isEmpty());

    // A plain file is read, and a limit is kept.
    const QString plain = drive(QStringLiteral("plain.txt"));
    QVERIFY(testsupport::writeFile(plain, "0123456789"));
    QVERIFY(confined::readFile(plain, &data, 10));
    QCOMPARE(data, QByteArray("0123456789"));
    QVERIFY(!confined::readFile(plain, &data, 9));
    QCOMPARE(errno, EFBIG);
    // One far beyond its bound is refused by its size.
    QVERIFY(testsupport::makeSparse(plain, qint64(20) << 30));
    QVERIFY(!confined::readFile(plain, &data, 1 << 20));
    QCOMPARE(errno, EFBIG);
    QVERIFY(data.isEmpty());
}

void tst_Confined::nothingIsMadeBeforeARefusal_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("folder");

    QTest::newRow("program files") << "drive/Program Files" << "drive/Program Files/Corvane Marl Suite";
    QTest::newRow("deeper") << "drive/ProgramData" << "drive/ProgramData/MarlInstallerCache/{X}/Installer";
}

void tst_Confined::nothingIsMadeBeforeARefusal()
{
    QFETCH(QString, at);
    QFETCH(QString, folder);

    QDir(m_root->filePath(at)).removeRecursively();
    plant(QStringLiteral("link out"), m_root->filePath(at));
    errno = 0;
    QVERIFY(!confined::makeFolders(m_root->filePath(folder)));
    QCOMPARE(errno, EACCES);
    QVERIFY(confined::leadsOut(m_root->filePath(folder)));
    QCOMPARE(confined::linkLeadingOut(m_root->filePath(folder)), m_root->filePath(at));
    checkOutsideUntouched();
}

void tst_Confined::settingAsideNeverReplaces_data()
{
    QTest::addColumn<bool>("refused"); // the file system refuses RENAME_NOREPLACE
    QTest::newRow("rename without replacing") << false;
    QTest::newRow("a file system that refuses RENAME_NOREPLACE") << true;
}

void tst_Confined::settingAsideNeverReplaces()
{
    QFETCH(bool, refused);
    std::optional<testsupport::NoReplaceRefused> noReplace;
    if (refused)
        noReplace.emplace();
    const QString file = drive(QStringLiteral("a.txt"));
    QVERIFY(testsupport::writeFile(file, "mine"));
    for (const QString &hazard : {QStringLiteral("dangling link"), QStringLiteral("link to a person's file"),
                                  QStringLiteral("folder"), QStringLiteral("fifo")}) {
        const QString aside = drive(QStringLiteral("a.txt.bak"));
        plant(hazard, aside);
        QVERIFY2(!confined::rename(file, aside, false), qPrintable(hazard));
        QCOMPARE(errno, EEXIST);
        QCOMPARE(testsupport::readFile(file), QByteArray("mine"));
        QVERIFY(confined::removeTree(aside));
    }
    QVERIFY(confined::rename(file, drive(QStringLiteral("a.txt.bak")), false));
    QCOMPARE(testsupport::readFile(drive(QStringLiteral("a.txt.bak"))), QByteArray("mine"));
    QVERIFY(!QFileInfo::exists(file));
    if (noReplace)
        QVERIFY(noReplace->refused() > 0);
    // Nothing else is left in the folder: no second name, no hidden one.
    QCOMPARE(QDir(drive()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("a.txt.bak")});
    checkOutsideUntouched();
}

void tst_Confined::renamesWhereTheFileSystemRefusesNoReplace_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("entry");    // what is renamed: a file, a link, a folder
    QTest::addColumn<bool>("targetTaken"); // a file stands at the new name
    QTest::addColumn<int>("error");        // 0: the call acts
    QTest::addColumn<QString>("refused");  // what the file system refuses
    const QString noReplace = QStringLiteral("RENAME_NOREPLACE");
    QTest::newRow("a file, durable") << "rename durable" << "file" << false << 0 << noReplace;
    // Another file is renamed over the first name once the entry has its
    // second one: it keeps that name.
    QTest::newRow("a file, another put at its name meanwhile")
        << "rename, another meanwhile" << "file" << false << 0 << noReplace;
    QTest::newRow("a link") << "rename" << "link" << false << 0 << noReplace;
    QTest::newRow("a file where one stands") << "rename" << "file" << true << EEXIST << noReplace;
    // No second name for a folder: refused, nothing moved.
    QTest::newRow("a folder") << "rename" << "folder" << false << EOPNOTSUPP << noReplace;
    QTest::newRow("a held file") << "held rename" << "file" << false << 0 << noReplace;
    QTest::newRow("a held file where one stands") << "held rename" << "file" << true << EEXIST << noReplace;
    QTest::newRow("a held file removed") << "held removal" << "file" << false << 0 << noReplace;
    QTest::newRow("a new file") << "new file" << "file" << false << 0 << noReplace;
    QTest::newRow("a new file where one stands") << "new file" << "file" << true << EEXIST << noReplace;
    // A file system without hard links: a new file made without a name
    // cannot be given one, and is written again under a name of its own;
    // where it may replace nothing and RENAME_NOREPLACE is refused too,
    // it is refused for that cause (EOPNOTSUPP), never "access denied",
    // and leaves nothing.
    const QString neither = QStringLiteral("RENAME_NOREPLACE and hard links");
    const QString links = QStringLiteral("hard links");
    QTest::newRow("a new file, no hard links") << "new file" << "file" << false << 0 << links;
    QTest::newRow("a new file over what stands, no hard links") << "new file over" << "file" << true << 0 << links;
    QTest::newRow("a new file over what stands, neither")
        << "new file over" << "file" << true << 0 << neither;
    QTest::newRow("a new file, neither") << "new file" << "file" << false << EOPNOTSUPP << neither;
}

void tst_Confined::renamesWhereTheFileSystemRefusesNoReplace()
{
    // NFS, CIFS and several FUSE file systems answer EINVAL to a rename
    // that may replace nothing: every such rename of the gate still acts
    // (by a second name, then the first taken away) or fails with its
    // cause, and never replaces what stands at the new name.
    QFETCH(QString, call);
    QFETCH(QString, entry);
    QFETCH(bool, targetTaken);
    QFETCH(int, error);
    QFETCH(QString, refused);
    const QString folder = drive(QStringLiteral("Temp/Moves"));
    const QString from = folder + QStringLiteral("/setup.exe.part");
    const QString to = folder + QStringLiteral("/setup.exe");
    QVERIFY(QDir().mkpath(folder));
    if (entry == QLatin1String("file"))
        QVERIFY(testsupport::writeFile(from, "moved"));
    else if (entry == QLatin1String("link"))
        QVERIFY(QFile::link(QStringLiteral("elsewhere"), from));
    else
        QVERIFY(testsupport::writeFile(from + QStringLiteral("/inside.txt"), "moved"));
    if (targetTaken)
        QVERIFY(testsupport::writeFile(to, "taken"));
    const confined::HeldFile held = entry == QLatin1String("file") ? confined::openPlain(from) : confined::HeldFile();

    const bool another = call == QLatin1String("rename, another meanwhile");
    std::optional<SecondNameObserver> putting;
    if (another) {
        QVERIFY(testsupport::writeFile(folder + QStringLiteral("/other"), "other"));
        putting.emplace(QFile::encodeName(folder + QStringLiteral("/other")));
    }

    std::optional<testsupport::NoReplaceRefused> noReplace;
    if (refused.startsWith(QLatin1String("RENAME_NOREPLACE")))
        noReplace.emplace();
    std::optional<testsupport::HardLinksRefused> noLinks;
    if (refused.endsWith(QLatin1String("hard links")))
        noLinks.emplace();
    errno = 0;
    bool acted = false;
    if (call == QLatin1String("rename") || another)
        acted = confined::rename(from, to, false);
    else if (call == QLatin1String("rename durable"))
        acted = confined::rename(from, to, false, confined::Keep::Durable);
    else if (call == QLatin1String("held rename"))
        acted = confined::rename(from, held, to, false);
    else if (call == QLatin1String("held removal"))
        acted = confined::removeFile(from, held);
    else {
        confined::NewFile file;
        acted = file.open(to) && file.write("moved")
            && file.commit(call == QLatin1String("new file over"), confined::Keep::Durable);
        QVERIFY(confined::removeFile(from));
    }
    const int answered = errno;
    noLinks.reset();
    if (noReplace && call != QLatin1String("new file over"))
        QVERIFY(noReplace->refused() > 0);
    QCOMPARE(acted, error == 0);
    if (!acted)
        QCOMPARE(answered, error);
    // What stood at the new name stays (but for a new file put over it);
    // what moved is there alone.
    QStringList expected;
    if (putting) {
        QVERIFY(putting->put());
        putting.reset();
        QCOMPARE(testsupport::readFile(from), QByteArray("other"));
        expected << QStringLiteral("setup.exe.part");
    }
    if (targetTaken && call == QLatin1String("new file over")) {
        QCOMPARE(testsupport::readFile(to), QByteArray("moved"));
        expected << QStringLiteral("setup.exe");
    } else if (targetTaken) {
        QCOMPARE(testsupport::readFile(to), QByteArray("taken"));
        expected << QStringLiteral("setup.exe");
    } else if (acted && call != QLatin1String("held removal")) {
        expected << QStringLiteral("setup.exe");
        if (entry == QLatin1String("link"))
            QCOMPARE(QFileInfo(to).symLinkTarget(), QFileInfo(folder + QStringLiteral("/elsewhere")).absoluteFilePath());
        else
            QCOMPARE(testsupport::readFile(to), QByteArray("moved"));
    }
    if (!acted && !call.startsWith(QLatin1String("new file")))
        expected << QStringLiteral("setup.exe.part");
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), expected);
    checkOutsideUntouched();
}

void tst_Confined::treesAreRemovedWithoutFollowingLinks()
{
    const QString tree = drive(QStringLiteral("ProgramData/Cache"));
    QVERIFY(testsupport::writeFile(tree + QStringLiteral("/sub/a.txt"), "a"));
    plant(QStringLiteral("link out"), tree + QStringLiteral("/sub/folder"));
    plant(QStringLiteral("link to a person's file"), tree + QStringLiteral("/victim.txt"));
    plant(QStringLiteral("fifo"), tree + QStringLiteral("/fifo"));
    QVERIFY(confined::removeTree(tree));
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(confined::removeTree(tree)); // nothing there
    checkOutsideUntouched();

    // A tree reached through a link out is not removed.
    plant(QStringLiteral("link out"), drive(QStringLiteral("Linked")));
    QVERIFY(!confined::removeTree(drive(QStringLiteral("Linked/keep.txt"))));
    QCOMPARE(errno, EACCES);
    checkOutsideUntouched();
}

void tst_Confined::treesDeeperThanTheDescriptorLimitAreRemoved()
{
    // Deeper than the process may open descriptors, with links out and a
    // file at every level.
    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const rlim_t limit = rlim_t(openDescriptors() + 32);
    const int depth = int(limit) + 20;
    const QString tree = drive(QStringLiteral("Config.Msi/{1}"));
    QString folder = tree;
    for (int level = 0; level < depth; ++level) {
        folder += QStringLiteral("/d");
        QVERIFY(testsupport::writeFile(folder + QStringLiteral("/f.txt"), "f"));
        if (level % 25 == 0)
            plant(QStringLiteral("link out"), folder + QStringLiteral("/out"));
    }
    plant(QStringLiteral("link out"), folder + QStringLiteral("/out"));
    plant(QStringLiteral("link to a person's file"), folder + QStringLiteral("/victim.txt"));

    struct rlimit low = before;
    low.rlim_cur = limit;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    errno = 0;
    const bool removed = confined::removeTree(tree);
    const int error = errno;
    ::setrlimit(RLIMIT_NOFILE, &before);
    QVERIFY2(removed, qPrintable(qt_error_string(error)));
    QVERIFY(!QFileInfo::exists(tree));
    checkOutsideUntouched();
}

namespace {

// Where removalClimbsBackOnlyIntoItsOwnFolders moves the folder a removal
// climbs out of.
QByteArray g_movedTo;
bool g_moved = false;

void moveClimbedFolder(int folder)
{
    if (g_moved)
        return;
    char path[PATH_MAX] = {};
    const QByteArray self = QFile::encodeName(confined::descriptorPath(folder));
    const ssize_t size = ::readlink(self.constData(), path, sizeof path - 1);
    g_moved = size > 0 && ::rename(path, g_movedTo.constData()) == 0;
}

} // namespace

void tst_Confined::removalClimbsBackOnlyIntoItsOwnFolders()
{
    // A tree deeper than the folders a removal holds open: on the way back
    // up it opens a folder it let go as ".." of the one below. Here the
    // folder it climbs out of is moved into a person's folder outside the
    // root at that moment, where ".." is the person's folder, holding
    // files of the names the tree's folder held: nothing there goes.
    const QString tree = drive(QStringLiteral("ProgramData/Old"));
    QString folder = tree;
    for (int level = 0; level < 40; ++level) {
        folder += QStringLiteral("/d");
        for (const char *name : {"a.txt", "m.txt", "z.txt"})
            QVERIFY(testsupport::writeFile(folder + QLatin1Char('/') + QLatin1String(name), name));
    }
    const QString person = outside(QStringLiteral("folder"));
    for (const char *name : {"a.txt", "m.txt", "z.txt"})
        QVERIFY(testsupport::writeFile(person + QLatin1Char('/') + QLatin1String(name), "precious"));
    const QStringList personsBefore = QDir(person).entryList(QDir::Files);

    g_movedTo = QFile::encodeName(person + QStringLiteral("/d"));
    g_moved = false;
    confined::setClimbObserver(moveClimbedFolder);
    const bool removed = confined::removeTree(tree);
    const int error = errno;
    confined::setClimbObserver(nullptr);
    QVERIFY(g_moved);
    QVERIFY(!removed);
    QCOMPARE(error, ESTALE);
    QCOMPARE(QDir(person).entryList(QDir::Files), personsBefore);
    for (const char *name : {"a.txt", "m.txt", "z.txt"})
        QCOMPARE(testsupport::readFile(person + QLatin1Char('/') + QLatin1String(name)), QByteArray("precious"));
    QVERIFY(QFileInfo(person + QStringLiteral("/d")).isDir());
    QCOMPARE(testsupport::readFile(person + QStringLiteral("/keep.txt")), QByteArray("keep"));
}

void tst_Confined::removalAnswersTheFirstFailure_data()
{
    QTest::addColumn<int>("depth"); // of the folders that cannot be emptied

    QTest::newRow("at the top") << 1;
    QTest::newRow("below the folders held open") << 40;
}

void tst_Confined::removalAnswersTheFirstFailure()
{
    QFETCH(int, depth);

    // Two folders whose files cannot go, each for a reason of its own: one
    // without write permission (EACCES), one whose sticky bit keeps what
    // belongs to another user (EPERM); and one that can go.
    QVERIFY(setModeOf(m_root->path(), 0755));
    const QString tree = drive(QStringLiteral("ProgramData/Old"));
    QString folder = tree;
    for (int level = 1; level < depth; ++level)
        folder += QStringLiteral("/d");
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/locked/f.txt"), "f"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/sticky/f.txt"), "f"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/plain/f.txt"), "f"));
    for (QString at = folder; at.size() >= tree.size(); at = QFileInfo(at).path())
        QVERIFY(giveAway(at));
    // The locked folder is another user's: the removal cannot make it
    // writable.
    for (const QString &entry : {QStringLiteral("plain"), QStringLiteral("plain/f.txt")})
        QVERIFY(giveAway(folder + QLatin1Char('/') + entry));
    QVERIFY(setModeOf(folder + QStringLiteral("/locked"), 0555));
    QVERIFY(setModeOf(folder + QStringLiteral("/sticky"), 01777));
    if (::geteuid() != 0)
        QSKIP("the sticky folder must belong to another user than the one who removes it");

    const QStringList order = listedOrder(folder);
    const int first = order.indexOf(QStringLiteral("locked")) < order.indexOf(QStringLiteral("sticky")) ? EACCES : EPERM;
    const int error = asUserNotRoot([&tree] { return confined::removeTree(tree); });
    if (error == -1)
        QSKIP("no user but root can be had here");
    QCOMPARE(error, first);
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/plain")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/locked/f.txt")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/sticky/f.txt")));
}

void tst_Confined::modesAreSetWithoutReadPermission_data()
{
    QTest::addColumn<QString>("hazard"); // what stands at the name
    QTest::addColumn<int>("mode");       // its mode before
    QTest::addColumn<int>("error");      // 0: the mode is set

    QTest::newRow("folder at 0000") << "folder" << 0000 << 0;
    QTest::newRow("folder at 0100") << "folder" << 0100 << 0;
    QTest::newRow("file at 0000") << "file" << 0000 << 0;
    QTest::newRow("link to a folder") << "link inside" << 0755 << ELOOP;
}

void tst_Confined::modesAreSetWithoutReadPermission()
{
    QFETCH(QString, hazard);
    QFETCH(int, mode);
    QFETCH(int, error);

    // As the entry's owner, who is not root.
    QVERIFY(setModeOf(m_root->path(), 0755));
    const QString path = drive(QStringLiteral("Cache"));
    if (hazard == QLatin1String("file"))
        QVERIFY(testsupport::writeFile(path, "setup"));
    else
        plant(hazard, path);
    const QString entry = hazard == QLatin1String("link inside") ? drive(QStringLiteral("Inside")) : path;
    QVERIFY(giveAway(path) && giveAway(entry));
    QVERIFY(setModeOf(entry, mode_t(mode)));

    const int answered = asUserNotRoot([&path] { return confined::setMode(path, 0700); });
    if (answered == -1)
        QSKIP("no user but root can be had here");
    QCOMPARE(answered, error);
    QCOMPARE(modeOf(entry), mode_t(error == 0 ? 0700 : mode));
    QCOMPARE(isLink(path), hazard == QLatin1String("link inside"));
}

void tst_Confined::newFileLeavesNothingUntilCommitted()
{
    const QString folder = drive(QStringLiteral("ProgramData/New"));
    const QString path = folder + QStringLiteral("/file.bin");
    {
        confined::NewFile file;
        QVERIFY(file.open(path));
        QVERIFY(file.write("half"));
        // Nothing at the name yet; the folder was made.
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!QFileInfo::exists(path));
    }
    QList<confined::Entry> entries;
    QVERIFY(confined::list(folder, &entries));
    QVERIFY2(entries.isEmpty(), qPrintable(entries.value(0).name));

    QVERIFY(testsupport::writeFile(path, "old"));
    confined::NewFile file;
    QVERIFY(file.open(path, 0600));
    QVERIFY(file.write("new"));
    QVERIFY(!file.commit(false));
    QCOMPARE(errno, EEXIST);
    QCOMPARE(testsupport::readFile(path), QByteArray("old"));
    QVERIFY(file.commit());
    QVERIFY(file.write(" and more")); // still open after it is in place
    file.close();
    QCOMPARE(testsupport::readFile(path), QByteArray("new and more"));
    QVERIFY(confined::list(folder, &entries));
    QCOMPARE(entries.size(), 1);
}

void tst_Confined::copiesAreNewFiles()
{
    const QString source = drive(QStringLiteral("Temp/program"));
    QVERIFY(testsupport::writeFile(source, QByteArray(200000, 'x')));
    QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString target = drive(QStringLiteral("ProgramData/Cache/program"));
    plant(QStringLiteral("link to a person's file"), target);
    QVERIFY(confined::copyFile(source, target));
    QVERIFY(!isLink(target));
    QCOMPARE(testsupport::readFile(target), QByteArray(200000, 'x'));
    QVERIFY(QFileInfo(target).isExecutable());
    checkOutsideUntouched();

    // A source that is no plain file is not read.
    plant(QStringLiteral("fifo"), drive(QStringLiteral("Temp/fifo")));
    QVERIFY(!confined::copyFile(drive(QStringLiteral("Temp/fifo")), target));
    QCOMPARE(errno, EINVAL);
}

void tst_Confined::copiesFromAHeldFileIgnoreItsName()
{
    const QString source = drive(QStringLiteral("Temp/package.msi"));
    QVERIFY(testsupport::writeFile(source, QByteArray(300000, 'p')));
    const confined::HeldFile file = confined::openPlain(source);
    QVERIFY(file.isOpen());
    const int held = file.handle();
    // Other bytes put at the name once the file is held: the copy is of
    // the file that was opened, and its descriptor's offset stays.
    QVERIFY(testsupport::writeFile(drive(QStringLiteral("Temp/other")), "other bytes"));
    QVERIFY(::rename(QFile::encodeName(drive(QStringLiteral("Temp/other"))).constData(),
                     QFile::encodeName(source).constData())
            == 0);
    char first = 0;
    QCOMPARE(::read(held, &first, 1), ssize_t(1));
    const QString target = drive(QStringLiteral("Windows/Installer/cached.msi"));
    QVERIFY(confined::copyFile(held, target, 0644, false, confined::Keep::Durable));
    QCOMPARE(::lseek(held, 0, SEEK_CUR), off_t(1));
    QCOMPARE(testsupport::readFile(target), QByteArray(300000, 'p'));
    QCOMPARE(testsupport::readFile(source), QByteArray("other bytes"));

    // Asked for, the digest of the bytes written, the held file's; a copy
    // that fails (a file stands at the target) leaves it as it was.
    const QString again = drive(QStringLiteral("Windows/Installer/again.msi"));
    QByteArray digest;
    QVERIFY(confined::copyFile(held, again, 0644, false, confined::Keep::Durable, &digest));
    QCOMPARE(testsupport::readFile(again), QByteArray(300000, 'p'));
    QCOMPARE(digest, QCryptographicHash::hash(QByteArray(300000, 'p'), QCryptographicHash::Sha256));
    QByteArray untouched("untouched");
    QVERIFY(!confined::copyFile(source, again, 0644, false, confined::Keep::AsWritten, &untouched));
    QCOMPARE(untouched, QByteArray("untouched"));
    QVERIFY(confined::copyFile(source, again, 0644, true, confined::Keep::AsWritten, &digest));
    QCOMPARE(digest, QCryptographicHash::hash("other bytes", QCryptographicHash::Sha256));
}

void tst_Confined::sealedCopiesAndDigestsAreBounded_data()
{
    QTest::addColumn<QString>("file");   // "proc": /proc/self/status, whose size fstat tells as 0
    QTest::addColumn<qint64>("size");    // of a file written for the row
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("read");

    QTest::newRow("as long as its bound") << QString() << qint64(64) << qint64(64) << true;
    QTest::newRow("a byte more than its bound") << QString() << qint64(65) << qint64(64) << false;
    QTest::newRow("nothing, bound 0") << QString() << qint64(0) << qint64(0) << true;
    // Counted as it is read.
    QTest::newRow("more than its bound, its size not told") << QStringLiteral("proc") << qint64(0) << qint64(16)
                                                             << false;
    QTest::newRow("within its bound, its size not told") << QStringLiteral("proc") << qint64(0) << qint64(1 << 20)
                                                          << true;
}

void tst_Confined::sealedCopiesAndDigestsAreBounded()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QFETCH(bool, read);
    confined::HeldFile held;
    if (file == QLatin1String("proc")) {
        held.reset(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    } else {
        QVERIFY(confined::writeFile(drive(QStringLiteral("file.bin")), QByteArray(int(size), 'b')));
        held = confined::openPlain(drive(QStringLiteral("file.bin")));
    }
    QVERIFY(held.isOpen());

    QByteArray digest;
    errno = 0;
    const confined::HeldFile copy = confined::sealedCopy(held.handle(), &digest, limit);
    QCOMPARE(copy.isOpen(), read);
    if (!read) {
        QCOMPARE(errno, EFBIG);
        errno = 0;
        QVERIFY(confined::digestOf(held.handle(), limit).isEmpty());
        QCOMPARE(errno, EFBIG);
        return;
    }
    struct stat st {};
    QCOMPARE(::fstat(copy.handle(), &st), 0);
    QVERIFY(st.st_size <= limit);
    if (file.isEmpty())
        QCOMPARE(st.st_size, size);
    QCOMPARE(confined::digestOf(copy.handle(), limit), digest);
    QCOMPARE(confined::digestOf(held.handle(), limit).size(), 32);
}

void tst_Confined::durableWritesSyncFileThenFolder_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("durable");
    for (const bool durable : {true, false}) {
        const char *keep = durable ? "durable" : "as written";
        for (const char *call : {"writeFile", "copyFile", "copy from a descriptor", "NewFile", "rename"})
            QTest::addRow("%s, %s", call, keep) << QString::fromLatin1(call) << durable;
    }
}

void tst_Confined::durableWritesSyncFileThenFolder()
{
    QFETCH(QString, call);
    QFETCH(bool, durable);
    const confined::Keep keep = durable ? confined::Keep::Durable : confined::Keep::AsWritten;
    const QString source = drive(QStringLiteral("Temp/setup"));
    QVERIFY(testsupport::writeFile(source, QByteArray(70000, 's')));
    const QString target = drive(QStringLiteral("ProgramData/Cache/setup"));
    QVERIFY(confined::makeFolders(drive(QStringLiteral("ProgramData/Cache"))));

    std::optional<testsupport::SyncRecorder> recorder;
    recorder.emplace();
    bool written = false;
    if (call == QLatin1String("writeFile")) {
        written = confined::writeFile(target, QByteArray(70000, 's'), 0644, keep);
    } else if (call == QLatin1String("copyFile")) {
        written = confined::copyFile(source, target, -1, true, keep);
    } else if (call == QLatin1String("copy from a descriptor")) {
        const confined::HeldFile held = confined::openPlain(source);
        written = held.isOpen() && confined::copyFile(held.handle(), target, -1, true, keep);
    } else if (call == QLatin1String("NewFile")) {
        confined::NewFile file;
        written = file.open(target) && file.write(QByteArray(70000, 's')) && file.commit(true, keep);
    } else {
        // A durable rename syncs the file's own bytes before it and the
        // folder that takes the name after it.
        written = confined::rename(source, target, true, keep);
    }
    QVERIFY(written);
    QCOMPARE(testsupport::readFile(target), QByteArray(70000, 's'));
    // Durable: the file, while it has no name yet, then the folder that
    // holds it once it has; else neither.
    const bool renamed = call == QLatin1String("rename");
    QCOMPARE(recorder->syncedWithoutName(target), durable && !renamed);
    QCOMPARE(recorder->synced(drive(QStringLiteral("ProgramData/Cache"))), durable);
    if (renamed)
        QCOMPARE(recorder->order({target, drive(QStringLiteral("ProgramData/Cache"))}),
                 durable ? QList<int>({0, 1}) : QList<int>());
    else
        QCOMPARE(recorder->syncedWithItsFolder(target), durable);
    recorder.reset();
}

void tst_Confined::foldersMadeOnTheWayAreSyncedFirst()
{
    // Each folder a new file's way lacks is synced into the folder that
    // holds it once it is made, before the file takes its name, so that a
    // durable file stays reachable after a power cut.
    const QString top = drive(QStringLiteral("ProgramData"));
    const QString file = top + QStringLiteral("/Cache/{suite}/Setup/setup.msi");
    std::optional<testsupport::SyncRecorder> recorder;
    recorder.emplace();
    QVERIFY(confined::writeFile(file, "package", 0644, confined::Keep::Durable));
    const QStringList way{top, top + QStringLiteral("/Cache"), top + QStringLiteral("/Cache/{suite}"), file,
                          top + QStringLiteral("/Cache/{suite}/Setup")};
    QCOMPARE(recorder->order(way), QList<int>({0, 1, 2, 3, 4}));
    QVERIFY(recorder->syncedWithoutName(file));
    // Each parent is synced once it holds the new folder, never before.
    for (const QString &made : {top + QStringLiteral("/Cache"), top + QStringLiteral("/Cache/{suite}"),
                                top + QStringLiteral("/Cache/{suite}/Setup")})
        QVERIFY2(recorder->syncedHolding(QFileInfo(made).path(), QFileInfo(made).fileName()), qPrintable(made));
    recorder.reset();

    // So is a folder made by itself.
    recorder.emplace();
    QVERIFY(confined::makeFolders(top + QStringLiteral("/Other/Deeper")));
    QVERIFY(confined::makeFolder(top + QStringLiteral("/Other/Deeper/Deepest")));
    QCOMPARE(recorder->order({top, top + QStringLiteral("/Other"), top + QStringLiteral("/Other/Deeper")}),
             QList<int>({0, 1, 2}));
    QVERIFY(recorder->syncedHolding(top, QStringLiteral("Other")));
    QVERIFY(recorder->syncedHolding(top + QStringLiteral("/Other"), QStringLiteral("Deeper")));
    QVERIFY(recorder->syncedHolding(top + QStringLiteral("/Other/Deeper"), QStringLiteral("Deepest")));
    recorder.reset();
}

void tst_Confined::failedDurableCallsChangeNothing_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("cause");

    // A folder that can be written and searched but not read cannot be
    // synced: the durable call fails before its rename (as a user who is
    // not root).
    for (const char *call : {"writeFile", "copyFile", "NewFile", "rename"})
        QTest::addRow("%s, a folder that cannot be read", call) << QString::fromLatin1(call) << "0333";
    // A sync of the new file that fails: before its rename too.
    for (const char *call : {"writeFile", "copyFile", "NewFile", "rename"})
        QTest::addRow("%s, the file's sync fails", call) << QString::fromLatin1(call) << "sync";
}

void tst_Confined::failedDurableCallsChangeNothing()
{
    QFETCH(QString, call);
    QFETCH(QString, cause);
    QVERIFY(setModeOf(m_root->path(), 0755));
    const QString folder = drive(QStringLiteral("ProgramData/Cache"));
    const QString target = folder + QStringLiteral("/setup.msi");
    const QString source = call == QLatin1String("rename") ? folder + QStringLiteral("/new.msi")
                                                          : drive(QStringLiteral("Temp/new.msi"));
    QVERIFY(testsupport::writeFile(target, "old"));
    QVERIFY(testsupport::writeFile(source, "new"));
    const auto durableCall = [&](bool replace) {
        const confined::Keep keep = confined::Keep::Durable;
        if (call == QLatin1String("writeFile"))
            return replace && confined::writeFile(target, "new", 0644, keep);
        if (call == QLatin1String("copyFile"))
            return confined::copyFile(source, target, 0644, replace, keep);
        if (call == QLatin1String("NewFile")) {
            confined::NewFile file;
            return file.open(target) && file.write("new") && file.commit(replace, keep);
        }
        return confined::rename(source, target, replace, keep);
    };
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    int error = 0;
    if (cause == QLatin1String("0333")) {
        for (const QString &entry : {folder, target, source})
            QVERIFY(giveAway(entry));
        QVERIFY(setModeOf(folder, 0333));
        // A retry without replacing, as Windows Installer's package cache
        // makes, meets what the first call left: nothing (not EEXIST).
        error = asUserNotRoot([&] {
            if (durableCall(true))
                return true;
            const int first = errno;
            if (call != QLatin1String("writeFile") && durableCall(false))
                return true;
            errno = errno == EEXIST ? EEXIST : first;
            return false;
        });
        QVERIFY(setModeOf(folder, 0755));
        if (error == -1)
            QSKIP("no user but root can be had here");
        QCOMPARE(error, EACCES);
    } else {
        const testsupport::SyncRecorder failing(true);
        QVERIFY(!durableCall(true));
        QCOMPARE(errno, EIO);
    }
    QCOMPARE(testsupport::readFile(target), QByteArray("old"));
    QCOMPARE(testsupport::readFile(source), QByteArray("new"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

void tst_Confined::failedFolderSyncAfterTheRenameIsAnswered_data()
{
    QTest::addColumn<QString>("call");
    for (const char *call : {"writeFile", "copyFile", "NewFile", "rename"})
        QTest::newRow(call) << QString::fromLatin1(call);
}

void tst_Confined::failedFolderSyncAfterTheRenameIsAnswered()
{
    // The folder's sync is the one a durable call makes after its rename:
    // the new file stands in place, and the call answers that it could not
    // be made durable.
    QFETCH(QString, call);
    const QString folder = drive(QStringLiteral("ProgramData/Cache"));
    const QString target = folder + QStringLiteral("/setup.msi");
    const QString source = folder + QStringLiteral("/new.msi");
    QVERIFY(testsupport::writeFile(target, "old"));
    QVERIFY(testsupport::writeFile(source, "new"));
    bool answered = true;
    {
        const testsupport::SyncRecorder failing(false, true);
        const confined::Keep keep = confined::Keep::Durable;
        if (call == QLatin1String("writeFile")) {
            answered = confined::writeFile(target, "new", 0644, keep);
        } else if (call == QLatin1String("copyFile")) {
            answered = confined::copyFile(source, target, 0644, true, keep);
        } else if (call == QLatin1String("NewFile")) {
            confined::NewFile file;
            QVERIFY(file.open(target));
            QVERIFY(file.write("new"));
            answered = file.commit(true, keep);
            QVERIFY(file.hiddenName().isEmpty()); // in place
        } else {
            answered = confined::rename(source, target, true, keep);
        }
        QVERIFY(!answered);
        QCOMPARE(errno, EIO);
    }
    QCOMPARE(testsupport::readFile(target), QByteArray("new"));
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QCOMPARE(left, call == QLatin1String("rename") ? QStringList{QStringLiteral("setup.msi")}
                                                   : (QStringList{QStringLiteral("new.msi"), QStringLiteral("setup.msi")}));
}

void tst_Confined::foldersAreMadeOnlyAsAnswered()
{
    // A folder whose parent's sync failed is not left made: the call
    // answers false, and a call again makes it.
    const QString folder = drive(QStringLiteral("ProgramData/Made"));
    {
        const testsupport::SyncRecorder failing(false, true);
        QVERIFY(!confined::makeFolder(folder));
        QCOMPARE(errno, EIO);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!confined::makeFolders(folder + QStringLiteral("/Deeper")));
        QCOMPARE(errno, EIO);
        QVERIFY(!QFileInfo::exists(folder));
    }
    std::optional<testsupport::SyncRecorder> recorder;
    recorder.emplace();
    QVERIFY(confined::makeFolder(folder));
    QVERIFY(recorder->synced(drive(QStringLiteral("ProgramData"))));
    recorder.reset();
    QVERIFY(QFileInfo(folder).isDir());

    // A link whose text climbs out through a folder still to be made: the
    // whole way is looked at first, and nothing is made.
    QVERIFY(QFile::link(QStringLiteral("newdir/../../escape"), drive(QStringLiteral("x"))));
    QVERIFY(confined::leadsOut(drive(QStringLiteral("x/sub"))));
    QVERIFY(!confined::makeFolders(drive(QStringLiteral("x/sub"))));
    QCOMPARE(errno, EACCES);
    QVERIFY(!confined::writeFile(drive(QStringLiteral("x/file.txt")), "x"));
    QCOMPARE(errno, EACCES);
    QVERIFY(!QFileInfo::exists(drive(QStringLiteral("newdir"))));
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("escape"))));
    // One that climbs back into the drive is followed, and its folders made.
    QVERIFY(QFile::link(QStringLiteral("newdir/../Inside"), drive(QStringLiteral("y"))));
    QVERIFY(!confined::leadsOut(drive(QStringLiteral("y/sub"))));
    QVERIFY(confined::makeFolders(drive(QStringLiteral("y/sub"))));
    QVERIFY(QFileInfo(drive(QStringLiteral("Inside/sub"))).isDir());
    checkOutsideUntouched();
}

void tst_Confined::rootLayoutIsSyncedAsItIsMade()
{
    // Each folder of a new root's layout is synced into the folder that
    // holds it, and system.ini is a durable file: synced while it has no
    // name, then the root once it has one. The root itself and the folders
    // above it that are missing are made the same way, from the nearest
    // one that stands down: each folder is synced once the next is made in
    // it.
    QTemporaryDir fresh;
    QVERIFY(fresh.isValid());
    const QString above = fresh.path() + QStringLiteral("/a");
    const QString root = above + QStringLiteral("/b/root");
    std::optional<testsupport::SyncRecorder> recorder;
    recorder.emplace();
    setSystemRoot(root);
    systemRoot();
    const QString ini = root + QStringLiteral("/system.ini");
    const QList<int> order = recorder->order(
        {fresh.path(), above, above + QStringLiteral("/b"), root, root + QStringLiteral("/drive"), ini});
    const bool unnamed = recorder->syncedWithoutName(ini);
    const bool iniThenRoot = recorder->syncedWithItsFolder(ini);
    recorder.reset();
    setSystemRoot(m_root->path());
    QCOMPARE(order, QList<int>({0, 1, 2, 3, 4, 5}));
    QVERIFY(unnamed);
    QVERIFY(iniThenRoot);
    QVERIFY(testsupport::readFile(ini).contains("[version]"));
}

namespace {

// What rootIniIsPutOnlyWhereNothingStands has another process write at
// system.ini's name while this one makes its own.
const char kIniMadeMeanwhile[] = "[system]\nuiLanguage=1031\n";

} // namespace

void tst_Confined::rootIniIsPutOnlyWhereNothingStands()
{
    // A new root's default system.ini is put in place only where nothing
    // stands: one another process made while this one wrote its own stays
    // as that process wrote it.
    QTemporaryDir fresh;
    QVERIFY(fresh.isValid());
    const QString ini = fresh.filePath(QStringLiteral("system.ini"));
    bool madeMeanwhile = false;
    {
        // At the first sync of a file: this process's system.ini, written
        // while nothing stands at its name yet.
        testsupport::AtFirstFileSync other([&ini] {
            return testsupport::writeFile(ini, QByteArray(kIniMadeMeanwhile));
        });
        setSystemRoot(fresh.path());
        systemRoot();
        madeMeanwhile = other.acted();
    }
    setSystemRoot(m_root->path());
    QVERIFY(madeMeanwhile);
    QCOMPARE(testsupport::readFile(ini), QByteArray(kIniMadeMeanwhile));
    QCOMPARE(QDir(fresh.path()).entryList({QStringLiteral(".system.ini.new-*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void tst_Confined::rootThatCouldNotBeMadeIsTriedAgain_data()
{
    QTest::addColumn<QString>("cause");
    // The root cannot be made where a plain file stands on its way.
    QTest::newRow("a plain file on the root's way") << "file";
    // Its layout cannot be made in a root this user may not write to.
    QTest::newRow("a root this user cannot write to") << "rights";
}

void tst_Confined::rootThatCouldNotBeMadeIsTriedAgain()
{
    // Until its layout stands, every call tries the root again within the
    // same run: once what stood in the way is gone, the next call makes it.
    QFETCH(QString, cause);
    QTemporaryDir fresh;
    QVERIFY(fresh.isValid());
    const QString above = fresh.filePath(QStringLiteral("above"));
    const QString root = above + QStringLiteral("/root");
    if (cause == QLatin1String("file")) {
        QVERIFY(testsupport::writeFile(above, "in the way"));
        setSystemRoot(root);
        systemRoot();
        const bool refused = !rootMakeCause().isNone() && !QFileInfo::exists(root);
        QVERIFY(QFile::remove(above));
        systemRoot();
        const bool made = rootMakeCause().isNone() && QFileInfo(root + QStringLiteral("/drive/Temp")).isDir()
            && QFileInfo::exists(root + QStringLiteral("/system.ini"));
        setSystemRoot(m_root->path());
        QVERIFY(refused);
        QVERIFY(made);
        return;
    }
    QVERIFY(setModeOf(fresh.path(), 0755));
    QVERIFY(QDir().mkpath(root) && giveAway(above) && giveAway(root) && setModeOf(root, 0555));
    const int error = asUserNotRoot([&root] {
        setSystemRoot(root);
        systemRoot();
        struct stat st {};
        if (::stat(QFile::encodeName(root + QStringLiteral("/drive")).constData(), &st) == 0) {
            errno = EEXIST; // made in a root it may not write to
            return false;
        }
        if (!setModeOf(root, 0755))
            return false;
        systemRoot();
        errno = ENOENT;
        return QFileInfo(root + QStringLiteral("/drive/Temp")).isDir()
            && QFileInfo::exists(root + QStringLiteral("/system.ini"));
    });
    setModeOf(root, 0755);
    if (error == -1)
        QSKIP("no user but root can be had here");
    QCOMPARE(error, 0);
}

void tst_Confined::leftoversAreTheProgramsOwnAlone_data()
{
    // Where it lies: the root's top, trust/, the suite's cache folder and a
    // folder below it, a folder the web update downloads the newer
    // installer into. What stands there, and whether the next start's tidy
    // takes it.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("refused"); // the file system refuses RENAME_NOREPLACE
    QTest::addColumn<bool>("taken");
    const char *places[] = {"root", "trust", "cache", "cache/Packages/Studio", "Temp/installer-0a1b2c3d4e5f"};
    for (const char *where : places)
        QTest::addRow("%s: a write killed before its commit", where) << where << "killed write" << false << true;
    QTest::newRow("a held removal killed with its file aside") << "cache" << "killed held removal" << false << true;
    QTest::newRow("the newer installer's held rename killed with its file aside")
        << "Temp/installer-0a1b2c3d4e5f" << "killed held rename" << false << true;
    QTest::newRow("a held rename killed, no RENAME_NOREPLACE")
        << "Temp/installer-0a1b2c3d4e5f" << "killed held rename" << true << true;
    for (const char *where : {"root", "cache"})
        QTest::addRow("%s: a person's file spelled as an older build's leftover", where)
            << where << "older spelling" << false << false;
    QTest::newRow("a person's file spelled as a leftover") << "cache" << "spelling" << false << false;
    // Another file put at a held file's name, found aside and kept there,
    // for the name was taken once more meanwhile.
    for (const char *where : {"cache", "Temp/installer-0a1b2c3d4e5f"})
        QTest::addRow("%s: a file that took the name while another was aside", where)
            << where << "took the name" << false << false;
    QTest::newRow("a file that took the name, no RENAME_NOREPLACE") << "cache" << "took the name" << true << false;
    QTest::newRow("a new file still being written") << "root" << "under way" << false << false;
    // A killed write's hidden name, made before its file had an inode,
    // with another file moved to it: the name was made for the file that
    // was killed, not for this one.
    for (const char *where : {"cache", "Temp/installer-0a1b2c3d4e5f"})
        QTest::addRow("%s: a person's file moved to a killed write's hidden name", where)
            << where << "moved to a killed write's name" << false << false;
    QTest::newRow("a person's file moved to a killed write's hidden name, no RENAME_NOREPLACE")
        << "cache" << "moved to a killed write's name" << true << false;
    // Another file put at a leftover's name once the tidy looked at the
    // leftover: the leftover goes, and the file put there stays.
    for (const bool refused : {false, true})
        QTest::addRow("a file put at a leftover's name while the tidy removes it%s",
                      refused ? ", no RENAME_NOREPLACE" : "")
            << "cache" << "put at the name during the tidy" << refused << true;
}

void tst_Confined::leftoversAreTheProgramsOwnAlone()
{
    // What a killed write or held call leaves under a hidden name goes at
    // the next start where the program owns the folder; nothing else goes,
    // however it is named.
    QFETCH(QString, where);
    QFETCH(QString, left);
    QFETCH(bool, refused);
    QFETCH(bool, taken);
    const QString folder = where == QLatin1String("root") ? m_root->path()
        : where == QLatin1String("trust")                 ? m_root->filePath(QStringLiteral("trust"))
        : where.startsWith(QLatin1String("cache"))
        ? drive(QStringLiteral("ProgramData/Cache/{suite}") + where.mid(5))
        : drive(where);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/setup.exe.part");
    std::optional<testsupport::NoReplaceRefused> noReplace;
    if (refused)
        noReplace.emplace();

    QString leftover;      // the entry at a hidden name
    QByteArray content;    // what it holds
    QString atTheName;     // what stands at the name after, with otherContent
    confined::NewFile underWay;
    if (left == QLatin1String("killed write")) {
        leftover = testsupport::leftoverOfAKilledWrite(folder, "setup.exe");
        content = "half";
    } else if (left.startsWith(QLatin1String("killed held"))) {
        QVERIFY(testsupport::writeFile(path, "held"));
        leftover = leftoverOfAKilledHeldCall(path, left.endsWith(QLatin1String("rename")));
        content = "held";
    } else if (left == QLatin1String("older spelling")) {
        leftover = folder + QStringLiteral("/.setup.exe.new-5c");
        content = "mine";
        QVERIFY(testsupport::writeFile(leftover, content));
    } else if (left == QLatin1String("spelling")) {
        leftover = folder + QStringLiteral("/.setup.exe.new-00112233445566778899aabbccddeeff");
        content = "mine";
        QVERIFY(testsupport::writeFile(leftover, content));
    } else if (left == QLatin1String("moved to a killed write's name")) {
        leftover = testsupport::leftoverOfAKilledWrite(folder, "setup.exe");
        QVERIFY(!leftover.isEmpty());
        const QString mine = folder + QStringLiteral("/mine");
        content = "mine";
        QVERIFY(testsupport::writeFile(mine, content));
        QVERIFY(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(leftover).constData()) == 0);
    } else if (left == QLatin1String("put at the name during the tidy")) {
        leftover = testsupport::leftoverOfAKilledWrite(folder, "setup.exe");
        content = "half";
    } else if (left == QLatin1String("took the name")) {
        // The held file at its name; another file moved over it while the
        // held rename syncs it, so that the other file is what is moved
        // aside; a third put at the name once it is. The call never acts
        // on either, and the put-back replaces nothing.
        QVERIFY(testsupport::writeFile(path, "held"));
        const confined::HeldFile held = confined::openPlain(path);
        QVERIFY(held.isOpen());
        const QString other = folder + QStringLiteral("/other");
        QVERIFY(testsupport::writeFile(other, "other"));
        testsupport::AtFirstFileSync swap([&other, &path] {
            return ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
        });
        const AsideObserver third(putThirdAtTheName);
        errno = 0;
        QVERIFY(!confined::rename(path, held, folder + QStringLiteral("/setup.exe"), true, confined::Keep::Durable));
        QCOMPARE(errno, ESTALE);
        QVERIFY(swap.acted() && third.seen());
        leftover = folder + QLatin1Char('/') + QFile::decodeName(third.aside());
        content = "other";
        atTheName = path;
    } else {
        QVERIFY(underWay.open(confined::openFolder(folder).handle(), "session.log", 0644, true));
        leftover = folder + QLatin1Char('/') + QFile::decodeName(underWay.hiddenName());
    }
    QVERIFY2(QFileInfo(leftover).fileName().startsWith(QLatin1Char('.')), qPrintable(leftover));
    QVERIFY2(QFileInfo::exists(leftover), qPrintable(leftover));
    if (left != QLatin1String("put at the name during the tidy"))
        noReplace.reset();

    // The next start: the root prepared again, the cache folder and the
    // download's folder tidied as a run tidies them.
    setSystemRoot(m_root->path());
    systemRoot();
    std::optional<AsideObserver> third;
    if (left == QLatin1String("put at the name during the tidy"))
        third.emplace(putThirdAtTheName);
    QVERIFY(confined::removeLeftovers(drive(QStringLiteral("ProgramData/Cache"))));
    if (where.startsWith(QLatin1String("Temp")))
        QVERIFY(confined::removeLeftovers(folder));
    if (third) {
        // What was removed is the leftover, moved aside first; what was
        // put at its name stands there, and nothing else is left.
        QVERIFY(third->seen());
        QCOMPARE(testsupport::readFile(leftover), QByteArray("third"));
        QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + QFile::decodeName(third->aside())));
        QCOMPARE(hiddenNamesIn(folder), QStringList{QFileInfo(leftover).fileName()});
        third.reset();
        noReplace.reset();
        checkOutsideUntouched();
        return;
    }
    QCOMPARE(!QFileInfo::exists(leftover), taken);
    if (!taken && !content.isEmpty())
        QCOMPARE(testsupport::readFile(leftover), content);
    if (!atTheName.isEmpty())
        QCOMPARE(testsupport::readFile(atTheName), QByteArray("third"));
    if (underWay.isOpen()) {
        QVERIFY(underWay.write("log"));
        QVERIFY(underWay.commit());
        QCOMPARE(testsupport::readFile(folder + QStringLiteral("/session.log")), QByteArray("log"));
    }
    QVERIFY(confined::removeLeftovers(drive(QStringLiteral("ProgramData/Missing"))));
    checkOutsideUntouched();
}

void tst_Confined::leftoversOfAFolderThatCannotBeListedFail_data()
{
    QTest::addColumn<bool>("held"); // the folder held open, else named by its path
    QTest::newRow("by its path") << false;
    QTest::newRow("held open") << true;
}

void tst_Confined::leftoversOfAFolderThatCannotBeListedFail()
{
    // A folder this user may write and search but not read cannot be
    // listed: the call answers false with errno, and the leftover stays.
    QFETCH(bool, held);
    QVERIFY(setModeOf(m_root->path(), 0755));
    const QString folder = drive(QStringLiteral("ProgramData/Closed"));
    QVERIFY(QDir().mkpath(folder));
    const QString leftover = testsupport::leftoverOfAKilledWrite(folder, "setup");
    QVERIFY(!leftover.isEmpty());
    QVERIFY(giveAway(folder) && giveAway(leftover));
    QVERIFY(setModeOf(folder, 0333));
    const int error = asUserNotRoot([&folder, held] {
        if (!held)
            return confined::removeLeftovers(folder);
        const int place = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return place >= 0 && confined::removeLeftovers(place);
    });
    QVERIFY(setModeOf(folder, 0755));
    if (error == -1)
        QSKIP("no user but root can be had here");
    QCOMPARE(error, EACCES);
    QCOMPARE(testsupport::readFile(leftover), QByteArray("half"));
}

void tst_Confined::newFileInAHeldFolderTakesOneName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("a name with a folder") << QByteArray("Cache/setup.msi");
    QTest::newRow("the folder above") << QByteArray("..");
    QTest::newRow("a name in the folder above") << QByteArray("../system.ini");
    QTest::newRow("the folder itself") << QByteArray(".");
    QTest::newRow("no name") << QByteArray();
}

void tst_Confined::newFileInAHeldFolderTakesOneName()
{
    // A new file in a folder held open is named by one name in it, never a
    // way to somewhere else: anything else fails (EINVAL) and makes nothing.
    QFETCH(QByteArray, name);
    QVERIFY(testsupport::writeFile(drive(QStringLiteral("Temp/Cache/setup.msi")), "old"));
    const confined::HeldFile folder = confined::openFolder(drive(QStringLiteral("Temp")));
    QVERIFY(folder.isOpen());
    const QMap<QString, QByteArray> before = testsupport::treeBelow(m_root->path());
    for (const bool named : {false, true}) {
        confined::NewFile file;
        errno = 0;
        const bool opened = file.open(folder.handle(), name, 0644, named);
        if (opened) {
            // Where it would go.
            QVERIFY(file.write("new"));
            file.commit();
        }
        QVERIFY2(!opened, named ? "named" : "unnamed");
        QCOMPARE(errno, EINVAL);
    }
    QCOMPARE(testsupport::treeBelow(m_root->path()), before);
}

void tst_Confined::readOnlyFoldersAreRemovedWithTheirTree_data()
{
    QTest::addColumn<int>("mode"); // of the folders inside the tree

    QTest::newRow("0555") << 0555;
    QTest::newRow("0500") << 0500;
    QTest::newRow("0000") << 0000;
    QTest::newRow("0111") << 0111;
}

void tst_Confined::readOnlyFoldersAreRemovedWithTheirTree()
{
    // Another product's cache as its user left it: read-only folders, one
    // of them deep, and read-only files; removed as that user, who is not
    // root, by making each folder writable through its own descriptor.
    QFETCH(int, mode);
    QVERIFY(setModeOf(m_root->path(), 0755));
    const QString caches = drive(QStringLiteral("ProgramData/Caches"));
    QVERIFY(confined::makeFolders(caches) && giveAway(caches));
    const QString tree = caches + QStringLiteral("/Other");
    QString deep = tree + QStringLiteral("/Setup");
    for (int level = 0; level < 20; ++level)
        deep += QStringLiteral("/d");
    QVERIFY(testsupport::writeFile(deep + QStringLiteral("/setup.msi"), "setup"));
    QVERIFY(testsupport::writeFile(tree + QStringLiteral("/Setup/readme.txt"), "readme"));
    QStringList folders;
    for (QString at = deep; at.size() >= tree.size(); at = QFileInfo(at).path())
        folders.append(at);
    for (const QString &folder : std::as_const(folders))
        QVERIFY(giveAway(folder));
    QVERIFY(giveAway(tree + QStringLiteral("/Setup/readme.txt")) && giveAway(deep + QStringLiteral("/setup.msi")));
    QVERIFY(setModeOf(tree + QStringLiteral("/Setup/readme.txt"), 0444));
    for (const QString &folder : std::as_const(folders)) // deepest first
        QVERIFY(setModeOf(folder, mode_t(mode)));

    const int error = asUserNotRoot([&tree] { return confined::removeTree(tree); });
    if (error == -1)
        QSKIP("no user but root can be had here");
    for (const QString &folder : std::as_const(folders))
        setModeOf(folder, 0755);
    QCOMPARE(error, 0);
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(QFileInfo(caches).isDir());
}

void tst_Confined::removalLeavesTheRightsOfTheFolderAbove_data()
{
    QTest::addColumn<QString>("entry"); // what is removed, in a folder of mode 0555
    QTest::newRow("a file") << "file";
    QTest::newRow("a tree") << "tree";
}

void tst_Confined::removalLeavesTheRightsOfTheFolderAbove()
{
    // The folder that holds what is removed is not the removal's: its
    // rights stay as they are, and what they keep stays (as its owner, who
    // is not root).
    QFETCH(QString, entry);
    QVERIFY(setModeOf(m_root->path(), 0755));
    const QString above = drive(QStringLiteral("ProgramData/Kept"));
    const QString path = above + QStringLiteral("/Old");
    const QString inside = entry == QLatin1String("tree") ? path + QStringLiteral("/setup.msi") : path;
    QVERIFY(testsupport::writeFile(inside, "old"));
    for (const QString &owned : {above, path, inside})
        QVERIFY(giveAway(owned));
    QVERIFY(setModeOf(above, 0555));
    const int error = asUserNotRoot([&path] { return confined::removeTree(path); });
    const mode_t after = modeOf(above);
    QVERIFY(setModeOf(above, 0755));
    if (error == -1)
        QSKIP("no user but root can be had here");
    QCOMPARE(error, EACCES);
    QCOMPARE(after, mode_t(0555));
    QVERIFY(QFileInfo::exists(path));
}

void tst_Confined::listingShowsEntriesAsTheyStand()
{
    const QString folder = drive(QStringLiteral("Listed"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/b.txt"), "bb"));
    plant(QStringLiteral("link to a person's file"), folder + QStringLiteral("/a.txt"));
    plant(QStringLiteral("folder"), folder + QStringLiteral("/c"));
    QList<confined::Entry> entries;
    QVERIFY(confined::list(folder, &entries));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).name, QStringLiteral("a.txt"));
    QVERIFY(entries.at(0).isLink());
    QVERIFY(entries.at(1).isFile());
    QCOMPARE(entries.at(1).size, 2);
    QVERIFY(entries.at(2).isFolder());

    plant(QStringLiteral("link out"), drive(QStringLiteral("Out")));
    QVERIFY(!confined::list(drive(QStringLiteral("Out")), &entries));
    QCOMPARE(errno, EACCES);
}

void tst_Confined::listingsWithoutKindsTellWhatStands_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("list of a folder held open") << "list";
    QTest::newRow("leftovers in a sub-folder") << "removeLeftovers";
}

void tst_Confined::listingsWithoutKindsTellWhatStands()
{
    // A file system whose listing gives no kind for its entries
    // (DT_UNKNOWN): each entry is told by what stands there, so that a
    // folder is still a folder, and the leftovers below it are found.
    QFETCH(QString, call);
    const QString folder = drive(QStringLiteral("ProgramData/Cache"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/b.txt"), "bb"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Packages/Studio")));
    const QString deep = testsupport::leftoverOfAKilledWrite(folder + QStringLiteral("/Packages/Studio"), "studio.msi");
    const QString top = testsupport::leftoverOfAKilledWrite(folder, "setup");
    QVERIFY(!deep.isEmpty() && !top.isEmpty());
    plant(QStringLiteral("link to a person's file"), folder + QStringLiteral("/a.txt"));
    const ListingCall withoutKinds(listingWithoutKinds);
    if (call == QLatin1String("list")) {
        const confined::HeldFile held = confined::openFolder(folder);
        QVERIFY(held.isOpen());
        QMap<QByteArray, mode_t> kinds;
        QVERIFY(confined::list(held.handle(), [&kinds](const QByteArray &name, mode_t type) {
            kinds.insert(name, type);
            return true;
        }));
        const QMap<QByteArray, mode_t> expected{{QFile::encodeName(QFileInfo(top).fileName()), S_IFREG},
                                                {"Packages", S_IFDIR},
                                                {"a.txt", S_IFLNK},
                                                {"b.txt", S_IFREG}};
        QCOMPARE(kinds, expected);
        QList<confined::Entry> entries;
        QVERIFY(confined::list(folder, &entries));
        QCOMPARE(entries.size(), 4);
        QVERIFY(entries.at(1).isFolder());
        QCOMPARE(entries.at(3).size, 2);
    } else {
        QVERIFY(confined::removeLeftovers(folder));
        QVERIFY(!QFileInfo::exists(top));
        QVERIFY(!QFileInfo::exists(deep));
        QVERIFY(QFileInfo(QFileInfo(deep).path()).isDir());
        QCOMPARE(testsupport::readFile(folder + QStringLiteral("/b.txt")), QByteArray("bb"));
    }
    QVERIFY(g_listingReads > 0); // the listing was the one without kinds
    checkOutsideUntouched();
}

void tst_Confined::listingThatFailsPartWayIsAnError_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("list") << "list";
    QTest::newRow("removeLeftovers") << "removeLeftovers";
    QTest::newRow("removeLeftovers of a folder held open") << "removeLeftovers, held";
    QTest::newRow("removeTree") << "removeTree";
}

void tst_Confined::listingThatFailsPartWayIsAnError()
{
    // A listing that fails once it gave some entries is an error with its
    // errno, never the end of the folder: the call answers false (EIO),
    // and a tree that could not be listed whole stays.
    QFETCH(QString, call);
    const QString folder = drive(QStringLiteral("Temp/Listed"));
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", ".g.txt.new-1f", "sub/h.txt"})
        QVERIFY(testsupport::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x"));
    const confined::HeldFile held = confined::openFolder(folder);
    QVERIFY(held.isOpen());
    bool answered = true;
    int error = 0;
    QList<confined::Entry> entries;
    {
        const ListingCall failing(listingFailingPartWay);
        errno = 0;
        if (call == QLatin1String("list"))
            answered = confined::list(folder, &entries);
        else if (call == QLatin1String("removeLeftovers"))
            answered = confined::removeLeftovers(folder);
        else if (call == QLatin1String("removeLeftovers, held"))
            answered = confined::removeLeftovers(held.handle());
        else
            answered = confined::removeTree(folder);
        error = errno;
        QVERIFY(g_listingReads > 1); // a read failed after one that gave entries
    }
    QVERIFY(!answered);
    QCOMPARE(error, EIO);
    if (call == QLatin1String("list"))
        QVERIFY(entries.isEmpty());
    QVERIFY(QFileInfo(folder).isDir());
}

void tst_Confined::answersWithoutAPathCarryErrno_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");   // {drive} and {root} stand for the root's folders
    QTest::addColumn<QString>("answer"); // the path answered, "" for none ("true" for leadsOut)
    QTest::addColumn<int>("error");      // errno once it answered
    QTest::addColumn<QString>("closed"); // what workFolderFor names as closed

    // drive/Closed may not be searched, drive/Config.Msi not written to;
    // drive/Out is a link out of the drive, drive/Temp/file.txt a file.
    QTest::newRow("leadsOut, the way stays in the drive")
        << "leadsOut" << "{drive}/Temp/missing/x" << "" << 0 << "";
    QTest::newRow("leadsOut, a link out") << "leadsOut" << "{drive}/Out/x" << "true" << EACCES << "";
    QTest::newRow("leadsOut, a folder on the way that may not be searched")
        << "leadsOut" << "{drive}/Closed/sub/x" << "" << EACCES << "";
    QTest::newRow("leadsOut, a relative path") << "leadsOut" << "drive/Temp/x" << "" << EINVAL << "";
    QTest::newRow("linkLeadingOut, none") << "linkLeadingOut" << "{drive}/Temp/missing/x" << "" << 0 << "";
    QTest::newRow("linkLeadingOut, a link out")
        << "linkLeadingOut" << "{drive}/Out/x" << "{drive}/Out" << EACCES << "";
    QTest::newRow("linkLeadingOut, a folder on the way that may not be searched")
        << "linkLeadingOut" << "{drive}/Closed/sub/x" << "" << EACCES << "";
    QTest::newRow("workFolderFor, a relative path") << "workFolderFor" << "drive/Temp/x" << "" << EINVAL << "";
    QTest::newRow("workFolderFor, a place outside the drive")
        << "workFolderFor" << "{root}/registry/x" << "" << EACCES << "";
    QTest::newRow("workFolderFor, a file on the way")
        << "workFolderFor" << "{drive}/Temp/file.txt/x" << "" << ENOTDIR << "";
    QTest::newRow("workFolderFor, a folder on the way that may not be searched")
        << "workFolderFor" << "{drive}/Closed/sub/x" << "" << EACCES << "{drive}/Closed";
    QTest::newRow("workFolderFor, a work root this user may not write to")
        << "workFolderFor" << "{drive}/Temp/x" << "" << EACCES << "{drive}/Config.Msi";
}

void tst_Confined::answersWithoutAPathCarryErrno()
{
    // Each answer that names no path (or says no) tells by errno whether
    // it is known, and why not; a work folder that this user's rights keep
    // from being made names the folder at fault.
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(int, error);
    QFETCH(QString, closed);
    const auto expand = [this](QString text) {
        return text.replace(QStringLiteral("{drive}"), drive()).replace(QStringLiteral("{root}"), m_root->path());
    };
    QVERIFY(testsupport::writeFile(drive(QStringLiteral("Closed/sub/kept.txt")), "kept"));
    QVERIFY(testsupport::writeFile(drive(QStringLiteral("Temp/file.txt")), "file"));
    plant(QStringLiteral("link out"), drive(QStringLiteral("Out")));
    QVERIFY(QDir().mkpath(drive(QStringLiteral("Config.Msi"))));
    QVERIFY(setModeOf(drive(QStringLiteral("Closed")), 0000));
    QVERIFY(setModeOf(drive(QStringLiteral("Config.Msi")), 0555));
    auto reopen = qScopeGuard([this] {
        setModeOf(drive(QStringLiteral("Closed")), 0755);
        setModeOf(drive(QStringLiteral("Config.Msi")), 0755);
    });
    QString answered;
    QString named = QStringLiteral("not set");
    int answeredError = 0;
    {
        const testsupport::PermissionsHold hold;
        if (!hold.holds())
            QSKIP("file permissions cannot be made to hold for this thread here");
        errno = EBADF; // what a call that sets no errno would leave
        if (call == QLatin1String("leadsOut"))
            answered = confined::leadsOut(expand(path)) ? QStringLiteral("true") : QString();
        else if (call == QLatin1String("linkLeadingOut"))
            answered = confined::linkLeadingOut(expand(path));
        else
            answered = confined::workFolderFor(expand(path), QStringLiteral("42-1-1"), &named);
        answeredError = errno;
    }
    QCOMPARE(answered, expand(answer));
    QCOMPARE(answeredError, error);
    if (call == QLatin1String("workFolderFor"))
        QCOMPARE(named, expand(closed));
    checkOutsideUntouched();
}

void tst_Confined::foldersMadeInAFolderThatCannotBeReadAreSynced_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("makeFolder") << "makeFolder";
    QTest::newRow("makeFolders") << "makeFolders";
    QTest::newRow("writeFile, a folder on its way") << "writeFile";
}

void tst_Confined::foldersMadeInAFolderThatCannotBeReadAreSynced()
{
    // A folder that this user may write to and search but not read cannot
    // be opened to be synced: a folder made in it reaches the disk with its
    // whole file system, through the new folder. A sync that fails takes
    // the new folder away again, and the call fails; one that works leaves
    // it made.
    QFETCH(QString, call);
    const QString drop = drive(QStringLiteral("Drop"));
    const QString made = drop + QStringLiteral("/New");
    QVERIFY(QDir().mkpath(drop));
    QVERIFY(setModeOf(drop, 0333));
    auto reopen = qScopeGuard([this, drop] { setModeOf(drop, 0755); });
    const auto act = [&call, &made] {
        if (call == QLatin1String("makeFolder"))
            return confined::makeFolder(made);
        if (call == QLatin1String("makeFolders"))
            return confined::makeFolders(made + QStringLiteral("/Deeper"));
        return confined::writeFile(made + QStringLiteral("/file.txt"), "x");
    };
    bool failedWithItsSync = false;
    int failure = 0;
    bool existedAfterFailure = true;
    bool madeAfter = false;
    bool synced = false;
    {
        const testsupport::PermissionsHold hold;
        if (!hold.holds())
            QSKIP("file permissions cannot be made to hold for this thread here");
        QVERIFY(!confined::openFolder(drop).isOpen()); // it cannot be read
        {
            const testsupport::SyncRecorder failing(false, true);
            failedWithItsSync = !act();
            failure = errno;
            existedAfterFailure = QFileInfo::exists(made);
        }
        std::optional<testsupport::SyncRecorder> recorder;
        recorder.emplace();
        madeAfter = act();
        synced = recorder->synced(made);
    }
    QVERIFY(failedWithItsSync);
    QCOMPARE(failure, EIO);
    QVERIFY(!existedAfterFailure);
    QVERIFY(madeAfter);
    QVERIFY(synced);
    QVERIFY(QFileInfo(made).isDir());
}

void tst_Confined::placesOutsideTheRootAreThePersons()
{
    // An unpack folder a person named, reached through their own link.
    QTemporaryDir person;
    QVERIFY(QFile::link(outside(QStringLiteral("folder")), person.filePath(QStringLiteral("linked"))));
    const QString path = person.filePath(QStringLiteral("linked/unpacked/setup.log"));
    QCOMPARE(confined::placeOf(path), confined::Place::Outside);
    QVERIFY(confined::writeFile(path, "log"));
    QCOMPARE(testsupport::readFile(outside(QStringLiteral("folder/unpacked/setup.log"))), QByteArray("log"));
    // A file there is read through a link at its name, as the system reads
    // it (a package this process holds is named "/proc/self/fd/<n>").
    QVERIFY(QFile::link(outside(QStringLiteral("victim.txt")), person.filePath(QStringLiteral("package.msi"))));
    QByteArray data;
    QVERIFY(confined::readFile(person.filePath(QStringLiteral("package.msi")), &data, 1 << 20));
    QCOMPARE(data, QByteArray("precious"));
    struct stat st {};
    QVERIFY(confined::statPlain(person.filePath(QStringLiteral("package.msi")), &st));
    QCOMPARE(qint64(st.st_size), qint64(8));
    QVERIFY(confined::statEntry(person.filePath(QStringLiteral("package.msi")), &st));
    QVERIFY(S_ISLNK(st.st_mode));
    QCOMPARE(confined::placeOf(drive(QStringLiteral("x"))), confined::Place::Drive);
    QCOMPARE(confined::placeOf(m_root->filePath(QStringLiteral("system.ini"))), confined::Place::Root);
    // Only a way in the drive can lead out of it: a person's place that
    // refuses a write refuses it for the system's reason, and a person's
    // own link, or the root's files, never count as one.
    for (const QString &elsewhere : {path, person.filePath(QStringLiteral("linked")), person.filePath(QStringLiteral("missing/x")),
                                     m_root->filePath(QStringLiteral("registry/registry.db"))}) {
        QVERIFY2(!confined::leadsOut(elsewhere), qPrintable(elsewhere));
        QVERIFY2(confined::linkLeadingOut(elsewhere).isEmpty(), qPrintable(elsewhere));
    }
}

void tst_Confined::heldFilesReachTheFileThatWasOpened()
{
    // What is read through a held file, or through its name, is the file
    // that was opened, whatever stands at its path meanwhile.
    const QString path = drive(QStringLiteral("Temp/held.txt"));
    QVERIFY(testsupport::writeFile(path, "held"));
    confined::HeldFile held = confined::openPlain(path);
    QVERIFY(held.isOpen());
    const QString other = drive(QStringLiteral("Temp/other.txt"));
    QVERIFY(testsupport::writeFile(other, "other"));
    QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    QByteArray data;
    QVERIFY(confined::readFile(held.path(), &data, 100));
    QCOMPARE(data, QByteArray("held"));

    // The name made without allocating (for a child about to start a
    // program) is the same name; a buffer too small for it takes nothing.
    const int fd = held.handle();
    char name[32];
    QVERIFY(confined::descriptorPath(fd, name, sizeof name));
    QCOMPARE(QFile::decodeName(name), held.path());
    QVERIFY(confined::isDescriptorPath(name));
    char small[8] = {};
    QVERIFY(!confined::descriptorPath(fd, small, sizeof small));
    QVERIFY(!confined::isDescriptorPath(path.toUtf8().constData()));

    // The descriptor moves with the object, and goes with the last one.
    confined::HeldFile moved(std::move(held));
    QVERIFY(!held.isOpen());
    QVERIFY(held.path().isEmpty());
    QCOMPARE(moved.handle(), fd);
    held = std::move(moved);
    QCOMPARE(held.handle(), fd);
    held.close();
    QCOMPARE(::fcntl(fd, F_GETFD), -1);
    QCOMPARE(errno, EBADF);
}

void tst_Confined::openedFilesStayOutOfStartedPrograms_data()
{
    QTest::addColumn<QString>("call");
    for (const char *call : {"open to read", "open to write", "openPlain", "openFolder", "NewFile",
                             "NewFile in a held folder, named"})
        QTest::newRow(call) << QString::fromLatin1(call);
}

void tst_Confined::openedFilesStayOutOfStartedPrograms()
{
    // What the gate hands out is closed on exec: a program the installer
    // starts never gets a file or folder of the root through it.
    QFETCH(QString, call);
    const QString file = drive(QStringLiteral("Temp/held.txt"));
    QVERIFY(testsupport::writeFile(file, "held"));
    confined::HeldFile held;
    confined::NewFile newFile;
    QString path = file;
    if (call == QLatin1String("open to read")) {
        held = confined::open(file, O_RDONLY);
    } else if (call == QLatin1String("open to write")) {
        path = drive(QStringLiteral("Temp/new.txt"));
        held = confined::open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    } else if (call == QLatin1String("openPlain")) {
        held = confined::openPlain(file);
    } else if (call == QLatin1String("openFolder")) {
        path = drive(QStringLiteral("Temp"));
        held = confined::openFolder(path);
    } else if (call == QLatin1String("NewFile")) {
        QVERIFY(newFile.open(drive(QStringLiteral("Temp/new.txt"))));
    } else {
        const confined::HeldFile folder = confined::openFolder(drive(QStringLiteral("Temp")));
        QVERIFY(newFile.open(folder.handle(), "new.txt", 0644, true));
    }
    const int fd = newFile.isOpen() ? newFile.handle() : held.handle();
    QVERIFY(fd >= 0);
    // What the descriptor names here (a new file has no name, or a hidden
    // one, yet).
    QByteArray name = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    if (newFile.isOpen()) {
        char target[PATH_MAX] = {};
        const ssize_t size = ::readlink(QFile::encodeName(confined::descriptorPath(fd)).constData(), target,
                                        sizeof target - 1);
        QVERIFY(size > 0);
        name = QByteArray(target, size);
    }

    // The same descriptor without close-on-exec reaches the program: the
    // look below sees a descriptor that leaks.
    const int leaking = ::fcntl(fd, F_DUPFD, 0);
    QVERIFY(leaking >= 0);
    const QByteArray seenLeaking = seenByStartedProgram(leaking);
    ::close(leaking);
    QCOMPARE(seenLeaking, name);

    QCOMPARE(seenByStartedProgram(fd), QByteArray());
    QVERIFY(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
}

void tst_Confined::heldChecksActOnlyOnTheHeldFile_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("atTheName");
    QTest::addColumn<int>("error"); // 0: the call acts
    for (const char *call : {"removeFile", "rename"}) {
        QTest::addRow("%s, the held file", call) << QString::fromLatin1(call) << QStringLiteral("held") << 0;
        QTest::addRow("%s, another file", call) << QString::fromLatin1(call) << QStringLiteral("other") << ESTALE;
        QTest::addRow("%s, a link to the held file", call)
            << QString::fromLatin1(call) << QStringLiteral("link") << ESTALE;
        QTest::addRow("%s, nothing", call) << QString::fromLatin1(call) << QStringLiteral("nothing") << ENOENT;
    }
    // The held file is at the name when the rename starts; another one
    // takes its place while its bytes are synced.
    QTest::newRow("rename, another file swapped in during the sync") << "rename" << "swapped" << ESTALE;
}

void tst_Confined::heldWaysMeetWhatReplacedAFolder_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("moved");  // the folder moved away once the way to Cache was held, below the drive
    QTest::addColumn<QString>("hazard"); // what then stands at its name
    QTest::addColumn<int>("error");      // 0: the call acts on what stands there now

    // A rename comes from a folder of the root's own that is held as well:
    // one call that acts in two folders. drive/ itself moved (""): the
    // root's folders kept go with the drive's, while the rename still acts
    // in its first folder.
    for (const QString &call : {QStringLiteral("write"), QStringLiteral("remove"), QStringLiteral("rename")}) {
        const bool write = call == QLatin1String("write");
        const bool remove = call == QLatin1String("remove");
        for (const QString &moved : {QStringLiteral("ProgramData/Cache"), QStringLiteral("ProgramData"), QString()}) {
            const QString at = QStringLiteral(" (%1, %2)").arg(call, moved.isEmpty() ? QStringLiteral("drive") : moved);
            // drive/ itself is never reached through a link, nor made by a
            // call.
            const bool drive = moved.isEmpty();
            QTest::newRow(qPrintable(QStringLiteral("link out") + at))
                << call << moved << "link out" << (drive ? ENOTDIR : EACCES);
            if (!drive) {
                QTest::newRow(qPrintable(QStringLiteral("link inside") + at))
                    << call << moved << "link inside" << (remove ? ENOENT : 0);
            }
            QTest::newRow(qPrintable(QStringLiteral("another folder") + at))
                << call << moved << "folder" << (remove ? ENOENT : 0);
            QTest::newRow(qPrintable(QStringLiteral("nothing") + at))
                << call << moved << "nothing" << (write && !drive ? 0 : ENOENT);
        }
    }
}

void tst_Confined::heldWaysMeetWhatReplacedAFolder()
{
    // While folders are held (a script's execution), a folder on a held
    // way that was moved away and replaced is met as any walk meets it:
    // the call never acts in the folder it held, and the ways below it
    // are let go of with it.
    QFETCH(QString, call);
    QFETCH(QString, moved);
    QFETCH(QString, hazard);
    QFETCH(int, error);
    const QString first = drive(QStringLiteral("ProgramData/Cache/first.log"));
    const QString second = drive(QStringLiteral("ProgramData/Cache/second.log"));
    const QString source = m_root->filePath(QStringLiteral("Staging/second.log"));
    const QString away = drive(moved) + QStringLiteral("-moved");
    const QString secondAway = away + second.mid(drive(moved).size());

    const confined::HeldWays ways;
    QVERIFY(confined::writeFile(first, "first"));
    if (call == QLatin1String("remove"))
        QVERIFY(confined::writeFile(second, "second"));
    if (call == QLatin1String("rename"))
        QVERIFY(confined::writeFile(source, "second"));
    struct stat st {};
    QVERIFY(confined::statEntry(first, &st)); // the way is held
    QVERIFY(QDir().rename(drive(moved), away));
    plant(hazard, drive(moved));
    // A rename makes no folder: the way to Cache is there in what stands.
    const bool standsAFolder = hazard == QLatin1String("folder") || hazard == QLatin1String("link inside");
    if (call == QLatin1String("rename") && standsAFolder) {
        const QString standing =
            hazard == QLatin1String("folder") ? drive(moved) : QFileInfo(drive(moved)).symLinkTarget();
        QVERIFY(QDir().mkpath(standing + QFileInfo(second).path().mid(drive(moved).size())));
    }

    errno = 0;
    bool acted = false;
    if (call == QLatin1String("write"))
        acted = confined::writeFile(second, "second");
    else if (call == QLatin1String("remove"))
        acted = confined::removeFile(second);
    else
        acted = confined::rename(source, second, false);
    QCOMPARE(acted ? 0 : errno, error);
    if (call == QLatin1String("remove")) {
        QCOMPARE(testsupport::readFile(secondAway), QByteArray("second"));
    } else {
        QVERIFY(!QFileInfo::exists(secondAway));
        if (error == 0)
            QCOMPARE(testsupport::readFile(second), QByteArray("second"));
    }
    if (call == QLatin1String("rename"))
        QCOMPARE(QFileInfo::exists(source), !acted);
    QCOMPARE(testsupport::readFile(away + first.mid(drive(moved).size())), QByteArray("first"));
    // Nothing of what was moved away is held any more.
    const QString movedAway = QFileInfo(away).canonicalFilePath();
    QVERIFY(!movedAway.isEmpty());
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
        QVERIFY2(target != movedAway && !target.startsWith(movedAway + QLatin1Char('/')), qPrintable(target));
    }
    checkOutsideUntouched();
}

void tst_Confined::heldChecksActOnlyOnTheHeldFile()
{
    // Removed or renamed only while the entry at the name is the file held
    // open; anything else there is left as it is.
    QFETCH(QString, call);
    QFETCH(QString, atTheName);
    QFETCH(int, error);
    const QString path = drive(QStringLiteral("Temp/setup.exe.part"));
    const QString moved = drive(QStringLiteral("Temp/elsewhere.exe"));
    const QString target = drive(QStringLiteral("Temp/setup.exe"));
    QVERIFY(testsupport::writeFile(path, "held"));
    const confined::HeldFile held = confined::openPlain(path);
    QVERIFY(held.isOpen());
    const QByteArray encoded = QFile::encodeName(path);
    if (atTheName != QLatin1String("held") && atTheName != QLatin1String("swapped"))
        QCOMPARE(::rename(encoded.constData(), QFile::encodeName(moved).constData()), 0);
    if (atTheName == QLatin1String("other"))
        QVERIFY(testsupport::writeFile(path, "other"));
    else if (atTheName == QLatin1String("link"))
        QCOMPARE(::symlink(QFile::encodeName(moved).constData(), encoded.constData()), 0);
    // The other file is moved over the held file's name at the first sync
    // of a file, as a durable rename makes it.
    std::optional<testsupport::AtFirstFileSync> swap;
    if (atTheName == QLatin1String("swapped")) {
        QVERIFY(testsupport::writeFile(moved, "other"));
        swap.emplace([moved, encoded] {
            return ::rename(QFile::encodeName(moved).constData(), encoded.constData()) == 0;
        });
    }

    errno = 0;
    const bool acted = call == QLatin1String("removeFile")
        ? confined::removeFile(path, held)
        : confined::rename(path, held, target, true, confined::Keep::Durable);
    const int answered = errno;
    if (swap) {
        QVERIFY(swap->acted()); // swapped, during the rename
        swap.reset();
    }
    errno = answered;
    QCOMPARE(acted, error == 0);
    if (!acted)
        QCOMPARE(errno, error);
    const bool renamed = acted && call == QLatin1String("rename");
    QCOMPARE(testsupport::readFile(target), renamed ? QByteArray("held") : QByteArray());
    if (acted) {
        QVERIFY(!QFileInfo::exists(path) && !isLink(path));
    } else if (atTheName == QLatin1String("other") || atTheName == QLatin1String("swapped")) {
        QCOMPARE(testsupport::readFile(path), QByteArray("other"));
    } else if (atTheName == QLatin1String("link")) {
        QVERIFY(isLink(path));
    }
}

void tst_Confined::rootWhoseNameIsNotTextIsRefused()
{
    // Two roots whose names differ only in a byte that is not text.
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QByteArray first = QFile::encodeName(parent.path()) + "/x\xff";
    const QByteArray second = QFile::encodeName(parent.path()) + "/x\xfe";
    QVERIFY(::mkdir(first.constData(), 0777) == 0 && ::mkdir(second.constData(), 0777) == 0);
    const QByteArray before = qgetenv("INSTALLER_SYSROOT");
    setSystemRoot(QString());
    qputenv("INSTALLER_SYSROOT", second);
    QVERIFY(!systemRootProblem().isEmpty());
    errno = 0;
    QVERIFY(!confined::openFolder(systemRootPath(QStringLiteral("drive"))).isOpen());
    QCOMPARE(errno, EILSEQ);
    QVERIFY(!confined::makeFolders(systemRootPath(QStringLiteral("drive/Program Files/Suite"))));
    QVERIFY(!confined::writeFile(systemRootPath(QStringLiteral("system.ini")), "x"));
    qputenv("INSTALLER_SYSROOT", before);
    setSystemRoot(m_root->path());
    // Nothing was made anywhere: not in the two roots, not in a third
    // folder whose name replaced the byte.
    QCOMPARE(entriesIn(QFile::encodeName(parent.path())), 2);
    QCOMPARE(entriesIn(first), 0);
    QCOMPARE(entriesIn(second), 0);
    ::rmdir(first.constData());
    ::rmdir(second.constData());
}

QTEST_GUILESS_MAIN(tst_Confined)
#include "tst_confined.moc"
