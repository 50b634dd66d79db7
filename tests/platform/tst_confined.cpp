// The file gate: what it makes, writes, reads, sets aside and removes
// under a system root never reaches outside it, whatever links, fifos or
// folders stand on the way or at the end.
#include "platform/gate/confined.h"
#include "platform/gate/heldfile.h"
#include "platform/gate/sysroot.h"
#include "platform/gate/testseams.h"
#include "platform/system/refusaltext.h"

#include "testsupport.h"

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
    void settingAsideNeverReplaces();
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
    void leftoversOfKilledWritesGoAtTheNextStart();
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

void tst_Confined::settingAsideNeverReplaces()
{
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

void tst_Confined::leftoversOfKilledWritesGoAtTheNextStart()
{
    // What a write killed inside its commit leaves (its hidden name) in the
    // root's own folders and in a folder the program owns; a write that is
    // under way keeps its own.
    const QString cache = drive(QStringLiteral("ProgramData/Cache/{suite}"));
    const QStringList leftovers{m_root->filePath(QStringLiteral(".system.ini.new-1f2e3d")),
                                m_root->filePath(QStringLiteral("trust/.roots.pem.new-a0")),
                                cache + QStringLiteral("/.setup.new-5c"),
                                cache + QStringLiteral("/Packages/Studio/.studio.msi.new-77")};
    for (const QString &leftover : leftovers)
        QVERIFY(testsupport::writeFile(leftover, "half"));
    // Names like a hidden one that are not: kept.
    const QStringList others{cache + QStringLiteral("/.setup.new-xyz"), cache + QStringLiteral("/setup.new-5c")};
    for (const QString &other : others)
        QVERIFY(testsupport::writeFile(other, "mine"));
    confined::NewFile underWay;
    const int top = ::open(QFile::encodeName(m_root->path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(top >= 0);
    QVERIFY(underWay.open(top, "session.log", 0644, true));
    ::close(top);
    const QString live = m_root->filePath(QString::fromLatin1(underWay.hiddenName()));
    QVERIFY(QFileInfo::exists(live));

    // The root prepared again, as a new run prepares it, and the cache
    // tidied as a run does at start-up.
    setSystemRoot(m_root->path());
    systemRoot();
    QVERIFY(confined::removeLeftovers(drive(QStringLiteral("ProgramData/Cache"))));
    for (const QString &leftover : leftovers)
        QVERIFY2(!QFileInfo::exists(leftover), qPrintable(leftover));
    for (const QString &other : others)
        QCOMPARE(testsupport::readFile(other), QByteArray("mine"));
    QVERIFY(QFileInfo::exists(live));
    QVERIFY(underWay.write("log"));
    QVERIFY(underWay.commit());
    QCOMPARE(testsupport::readFile(m_root->filePath(QStringLiteral("session.log"))), QByteArray("log"));
    QVERIFY(confined::removeLeftovers(drive(QStringLiteral("ProgramData/Missing"))));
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
    const QString leftover = folder + QStringLiteral("/.setup.new-5c");
    QVERIFY(testsupport::writeFile(leftover, "half"));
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
    const QString deep = folder + QStringLiteral("/Packages/Studio/.studio.msi.new-77");
    const QString top = folder + QStringLiteral("/.setup.new-5c");
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/b.txt"), "bb"));
    QVERIFY(testsupport::writeFile(deep, "half"));
    QVERIFY(testsupport::writeFile(top, "half"));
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
        const QMap<QByteArray, mode_t> expected{
            {".setup.new-5c", S_IFREG}, {"Packages", S_IFDIR}, {"a.txt", S_IFLNK}, {"b.txt", S_IFREG}};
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
