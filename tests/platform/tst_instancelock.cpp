// The lock that lets one installer at a time work on a system root: taken
// and refused, bound to the root, released with its holder however the
// holder ends, not passed on to programs the holder starts, and never taken
// through something else in the lock file's place.

#include "platform/errors.h"
#include "platform/gate/sysroot.h"
#include "platform/system/instancelock.h"
#include "platform/system/refusaltext.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

class tst_InstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondHolderIsRefused();
    void eachRootHasItsOwnLock();
    void releasedWhenTheHolderDies();
    void startedProgramsDoNotKeepIt();
    void rootThatCannotBeWrittenIsNamed_data();
    void rootThatCannotBeWrittenIsNamed();
    void unusableLockFileIsNamed_data();
    void unusableLockFileIsNamed();
    void rootThatCannotBeUsedIsNotLocked_data();
    void rootThatCannotBeUsedIsNotLocked();

private:
    // A process that holds the root's lock until it is killed (flock(1) on
    // the same file); started once the lock is taken.
    void startHolder(QProcess &holder);

    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_InstanceLock::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_InstanceLock::cleanup()
{
    m_root.reset();
}

void tst_InstanceLock::startHolder(QProcess &holder)
{
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        QSKIP("flock(1) is not installed");
    // flock(1) holds the lock itself (--close keeps it from its command)
    // and runs a command that says so and then waits on its input.
    holder.start(flock, {QStringLiteral("--nonblock"), QStringLiteral("--close"), InstanceLock::lockFilePath(),
                         QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo locked; read line")});
    QVERIFY(holder.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += holder.readAllStandardOutput()).contains("locked")
                                 || holder.state() == QProcess::NotRunning,
                             20000);
    QCOMPARE(holder.state(), QProcess::Running);
}

void tst_InstanceLock::secondHolderIsRefused()
{
    InstanceLock first;
    QVERIFY(!first.isHeld());
    QCOMPARE(first.tryLock(), long(ERROR_SUCCESS));
    QVERIFY(first.isHeld());
    QVERIFY(QFile::exists(m_root->filePath(QStringLiteral("installer.lock"))));
    // Taking it again through the same object changes nothing.
    QCOMPARE(first.tryLock(), long(ERROR_SUCCESS));

    // Another holder, in this process too, waits its turn.
    InstanceLock second;
    QCOMPARE(second.tryLock(), long(ERROR_INSTALL_ALREADY_RUNNING));
    QVERIFY(!second.isHeld());
    // Nothing is wrong with the file.
    QCOMPARE(second.failureText(), QString());

    first.unlock();
    QVERIFY(!first.isHeld());
    QCOMPARE(second.tryLock(), long(ERROR_SUCCESS));

    // The destructor lets go as well.
    {
        InstanceLock third;
        QCOMPARE(third.tryLock(), long(ERROR_INSTALL_ALREADY_RUNNING));
        second.unlock();
        QCOMPARE(third.tryLock(), long(ERROR_SUCCESS));
    }
    QCOMPARE(first.tryLock(), long(ERROR_SUCCESS));
}

void tst_InstanceLock::eachRootHasItsOwnLock()
{
    InstanceLock here;
    QCOMPARE(here.tryLock(), long(ERROR_SUCCESS));
    testsupport::TempSystemRoot other;
    InstanceLock there;
    QCOMPARE(there.tryLock(), long(ERROR_SUCCESS));
    setSystemRoot(m_root->path());
    InstanceLock againHere;
    QCOMPARE(againHere.tryLock(), long(ERROR_INSTALL_ALREADY_RUNNING));
}

void tst_InstanceLock::releasedWhenTheHolderDies()
{
    QProcess holder;
    startHolder(holder);
    InstanceLock lock;
    QCOMPARE(lock.tryLock(), long(ERROR_INSTALL_ALREADY_RUNNING));
    // Killed without a chance to clean up: the kernel drops its lock.
    holder.kill();
    QVERIFY(holder.waitForFinished());
    QCOMPARE(lock.tryLock(), long(ERROR_SUCCESS));
}

void tst_InstanceLock::startedProgramsDoNotKeepIt()
{
    InstanceLock lock;
    QCOMPARE(lock.tryLock(), long(ERROR_SUCCESS));
    // A program started while the lock is held (a custom action, the
    // downloaded installer) runs on after the holder lets go.
    QProcess child;
    child.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo started; read line")});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("started"), 20000);
    lock.unlock();
    InstanceLock next;
    QCOMPARE(next.tryLock(), long(ERROR_SUCCESS));
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished());
}

void tst_InstanceLock::rootThatCannotBeWrittenIsNamed_data()
{
    QTest::addColumn<QString>("root");    // the root, below a fresh folder (@): made first when "made"
    QTest::addColumn<QString>("blocker"); // below @: the entry at mode 0555 ("mode") or 0600 ("closed"), a
                                          // read-only tmpfs ("read-only") or a full one ("full"), a plain
                                          // file ("file"), a link to itself ("loop"), or nothing ("long": the
                                          // root's name is in the way); the root and its layout stand first
                                          // where it is "sysroot" or below it
    QTest::addColumn<QString>("how");
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("cause"); // what the lock says; @ the fresh folder

    // The root stands, but this user may not make its lock file in it:
    // the root is named, with what to do, never the file inside it.
    QTest::newRow("the root at mode 555")
        << "@/sysroot" << "sysroot" << "mode" << long(ERROR_ACCESS_DENIED)
        << "@/sysroot cannot be written by this user (mode 0555); give this user the right to read, write and "
           "search it.";
    // The lock file stands, and this user may not write it.
    QTest::newRow("the lock file at mode 555")
        << "@/sysroot" << "sysroot/installer.lock" << "mode" << long(ERROR_ACCESS_DENIED)
        << "@/sysroot/installer.lock cannot be written by this user (mode 0555); give this user the right to read and "
           "write it.";
    QTest::newRow("the root a read-only mount")
        << "@/sysroot" << "sysroot" << "read-only" << long(ERROR_ACCESS_DENIED)
        << "@/sysroot lies on a file system mounted read-only; mount it for writing.";
    // The root and the folders above it are missing, and cannot be made:
    // the folder that keeps them from being made is named, never a file
    // inside a folder that was never made.
    const QString cannotBeMade = QStringLiteral("The system root @/a/b/sysroot cannot be made: ");
    QTest::newRow("the root's folders in a folder at mode 555")
        << "@/a/b/sysroot" << "" << "mode" << long(ERROR_ACCESS_DENIED)
        << cannotBeMade + "@ cannot be written by this user (mode 0555); give this user the right to write and "
                          "search it.";
    QTest::newRow("the root's folders on a read-only mount")
        << "@/a/b/sysroot" << "" << "read-only" << long(ERROR_ACCESS_DENIED)
        << cannotBeMade + "@ lies on a file system mounted read-only; mount it for writing.";
    QTest::newRow("a plain file on the root's way")
        << "@/a/b/sysroot" << "a" << "file" << long(ERROR_PATH_NOT_FOUND)
        << cannotBeMade + "@/a is a plain file, not a folder; remove it (the next run makes the folder).";
    // A folder on the way that this user may not search: the way is
    // climbed up to it, and it is named, never a folder below it that was
    // never made.
    QTest::newRow("the root's folders in a folder that cannot be searched")
        << "@/a/b/sysroot" << "" << "closed" << long(ERROR_ACCESS_DENIED)
        << cannotBeMade + "@ cannot be searched by this user (mode 0600); give this user the right to write and "
                          "search it.";
    // A full disk is a full disk (112), never a write fault: where the
    // root's folders would be made, and where its lock file would.
    const QString full = qt_error_string(ENOSPC);
    QTest::newRow("the root's folders on a full disk")
        << "@/a/b/sysroot" << "" << "full" << long(ERROR_DISK_FULL)
        << cannotBeMade + "@ lies on a disk that is full (" + full + "); free space on it.";
    QTest::newRow("the root's lock file on a full disk")
        << "@/sysroot" << "sysroot" << "full" << long(ERROR_DISK_FULL)
        << "@/sysroot lies on a disk that is full (" + full + "); free space on it.";
    // A link on the way that leads round in a loop, and a name longer than
    // a name may be: the entry is named, with what to do.
    QTest::newRow("a link loop on the root's way")
        << "@/loop/sysroot" << "loop" << "loop" << long(ERROR_PATH_NOT_FOUND)
        << "The system root @/loop/sysroot cannot be made: @/loop is a symbolic link that leads round in a loop; "
           "remove it, or name another system root.";
    const QString longName(NAME_MAX + 1, QLatin1Char('x'));
    QTest::newRow("a name too long on the root's way")
        << "@/" + longName + "/sysroot" << "" << "long" << long(ERROR_BAD_PATHNAME)
        << "The system root @/" + longName + "/sysroot cannot be made: @/" + longName
            + " has a name longer than the 255 bytes a name may have; name another system root, with shorter "
              "names.";
}

void tst_InstanceLock::rootThatCannotBeWrittenIsNamed()
{
    QFETCH(QString, root);
    QFETCH(QString, blocker);
    QFETCH(QString, how);
    QFETCH(long, code);
    QFETCH(QString, cause);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString fresh = base.filePath(QStringLiteral("fresh"));
    QVERIFY(QDir().mkdir(fresh));
    root.replace(QLatin1Char('@'), fresh);
    cause.replace(QLatin1Char('@'), fresh);
    const QString blocked = blocker.isEmpty() ? fresh : fresh + QLatin1Char('/') + blocker;
    // The root stands with its layout (made as a run makes it) before it
    // is closed.
    if (blocker.startsWith(QLatin1String("sysroot"))) {
        setSystemRoot(root);
        systemRoot();
        QVERIFY(QFileInfo(root + QStringLiteral("/drive")).isDir());
        if (blocker != QLatin1String("sysroot"))
            QVERIFY(testsupport::writeFile(blocked, QByteArray()));
    }
    const QByteArray blockedName = QFile::encodeName(blocked);
    bool mounted = false;
    const auto reopened = qScopeGuard([&] {
        if (mounted)
            ::umount2(blockedName.constData(), MNT_DETACH);
        ::chmod(blockedName.constData(), 0755);
        setSystemRoot(m_root->path());
    });
    std::unique_ptr<testsupport::PermissionsHold> hold;
    if (how == QLatin1String("mode") || how == QLatin1String("closed")) {
        hold = std::make_unique<testsupport::PermissionsHold>();
        if (!hold->holds())
            QSKIP("file permissions cannot be made to hold for this thread here");
        QCOMPARE(::chmod(blockedName.constData(), how == QLatin1String("mode") ? 0555 : 0600), 0);
    } else if (how == QLatin1String("full")) {
        if (::geteuid() != 0)
            QSKIP("a tmpfs is mounted only where the tests run as root");
        // A tmpfs with few entries, the root's layout first where it lies
        // there, then files until no entry more can be made.
        mounted = ::mount("tmpfs", blockedName.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,nr_inodes=64")
            == 0;
        if (!mounted)
            QSKIP("no tmpfs can be mounted here");
        if (blocker.startsWith(QLatin1String("sysroot"))) {
            setSystemRoot(root);
            systemRoot();
            QVERIFY(QFileInfo(root + QStringLiteral("/drive")).isDir());
        }
        for (int i = 0;; ++i) {
            const QByteArray filler = blockedName + "/filler" + QByteArray::number(i);
            const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                QCOMPARE(errno, ENOSPC);
                break;
            }
            ::close(fd);
        }
    } else if (how == QLatin1String("loop")) {
        QVERIFY(QFile::link(QStringLiteral("loop"), blocked));
    } else if (how == QLatin1String("long")) {
        // Nothing stands in the way but the name itself.
    } else if (how == QLatin1String("read-only")) {
        if (::geteuid() != 0)
            QSKIP("a tmpfs is mounted only where the tests run as root");
        mounted = ::mount("tmpfs", blockedName.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
        if (!mounted)
            QSKIP("no tmpfs can be mounted here");
        QVERIFY(::mount("tmpfs", blockedName.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                        nullptr)
                == 0);
    } else {
        QVERIFY(testsupport::writeFile(blocked, "not a folder"));
    }

    setSystemRoot(root);
    InstanceLock lock;
    const long result = lock.tryLock();
    const QString failure = lock.failureText();
    hold.reset();
    QCOMPARE(result, code);
    QVERIFY(!lock.isHeld());
    QCOMPARE(failure, cause);
    if (!blocker.startsWith(QLatin1String("sysroot")))
        QVERIFY(!QFileInfo::exists(root));
    else if (blocker == QLatin1String("sysroot"))
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/installer.lock")));

    // Once the way is free, the next call in the same process makes the
    // root's layout and takes the lock: a root that could not be prepared
    // is tried again, not taken as prepared. Where a folder's rights kept
    // it from being made, it is made meanwhile by other means (a person's
    // mkdir): the layout is made in it all the same.
    if (mounted) {
        QCOMPARE(::umount2(blockedName.constData(), MNT_DETACH), 0);
        mounted = false;
    }
    // A name too long stays too long.
    if (how == QLatin1String("long"))
        return;
    if (how == QLatin1String("loop") || how == QLatin1String("file"))
        QVERIFY(QFile::remove(blocked));
    else
        QCOMPARE(::chmod(blockedName.constData(), 0755), 0);
    if ((how == QLatin1String("mode") || how == QLatin1String("closed")) && !blocker.startsWith(QLatin1String("sysroot")))
        QVERIFY(QDir().mkpath(root));
    InstanceLock again;
    QCOMPARE(again.tryLock(), long(ERROR_SUCCESS));
    QCOMPARE(again.failureText(), QString());
    QVERIFY(QFileInfo(root + QStringLiteral("/drive/ProgramData")).isDir());
}

void tst_InstanceLock::unusableLockFileIsNamed_data()
{
    QTest::addColumn<QString>("file");   // the lock file
    QTest::addColumn<QString>("kind");   // what stands in its place
    QTest::addColumn<QString>("cause");  // how the failure names it

    // The installer's own lock, and the Windows Installer stand-in's, which
    // is told the same way: what stands there, and what to do.
    const QString remove = QStringLiteral(", not a plain file; remove it (the next run makes the file).");
    for (const char *file : {"installer.lock", "msi-install.lock"}) {
        QTest::addRow("%s: folder", file) << QString::fromLatin1(file) << QStringLiteral("folder")
                                          << QStringLiteral("is a folder") + remove;
        QTest::addRow("%s: link to a missing file", file)
            << QString::fromLatin1(file) << QStringLiteral("dangling") << QStringLiteral("is a symbolic link") + remove;
        QTest::addRow("%s: link to a file", file) << QString::fromLatin1(file) << QStringLiteral("link")
                                                  << QStringLiteral("is a symbolic link") + remove;
        QTest::addRow("%s: link to a folder", file) << QString::fromLatin1(file) << QStringLiteral("folder link")
                                                    << QStringLiteral("is a symbolic link") + remove;
        // Never opened in a way that could wait on it, never locked.
        QTest::addRow("%s: fifo", file) << QString::fromLatin1(file) << QStringLiteral("fifo")
                                        << QStringLiteral("is a fifo") + remove;
    }
}

void tst_InstanceLock::unusableLockFileIsNamed()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, cause);

    const QString lockFile = systemRootPath(file);
    // Where a link points: a file of its own root, which another program
    // may lock for its own purposes.
    const QString target = m_root->filePath(kind == QLatin1String("folder link") ? QStringLiteral("elsewhere")
                                                                                : QStringLiteral("elsewhere.lock"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lockFile));
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(lockFile).constData(), 0600) == 0);
    } else {
        if (kind == QLatin1String("link"))
            QVERIFY(testsupport::writeFile(target, QByteArray()));
        else if (kind == QLatin1String("folder link"))
            QVERIFY(QDir().mkdir(target));
        QVERIFY(QFile::link(target, lockFile));
    }

    InstanceLock lock(file);
    const long result = lock.tryLock();
    QVERIFY(result != ERROR_SUCCESS);
    QVERIFY(result != ERROR_INSTALL_ALREADY_RUNNING);
    QVERIFY(!lock.isHeld());
    QCOMPARE(lock.failureText(), lockFile + QLatin1Char(' ') + cause);

    // A link is not followed: its target is neither made nor locked.
    if (kind == QLatin1String("dangling"))
        QVERIFY(!QFileInfo::exists(target));
    if (kind == QLatin1String("link")) {
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        ::close(fd);
        QCOMPARE(locked, 0);
    }
    QCOMPARE(QFileInfo(lockFile).isSymLink(), kind != QLatin1String("folder") && kind != QLatin1String("fifo"));

    // Once the file's place is free again, the lock is taken there.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().rmdir(lockFile));
    else
        QVERIFY(QFile::remove(lockFile));
    QCOMPARE(lock.tryLock(), long(ERROR_SUCCESS));
    QCOMPARE(lock.failureText(), QString());
}

void tst_InstanceLock::rootThatCannotBeUsedIsNotLocked_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<long>("code");

    // A root named by bytes that are not text: read as text, its name
    // would be another folder's.
    QTest::newRow("name not text") << QStringLiteral("name not text") << long(ERROR_BAD_PATHNAME);
    // A system.ini that is not a plain file: never followed or waited on,
    // and never taken for the defaults by a run.
    QTest::newRow("system.ini a fifo") << QStringLiteral("fifo") << long(ERROR_WRITE_FAULT);
    QTest::newRow("system.ini a link") << QStringLiteral("link") << long(ERROR_WRITE_FAULT);
    QTest::newRow("system.ini a folder") << QStringLiteral("folder") << long(ERROR_WRITE_FAULT);
    // Nor one larger than it may hold, which is never read (a sparse file).
    QTest::newRow("system.ini beyond its bound") << QStringLiteral("beyond its bound") << long(ERROR_WRITE_FAULT);
    QTest::newRow("system.ini of 20 GiB") << QStringLiteral("20 GiB") << long(ERROR_WRITE_FAULT);
}

void tst_InstanceLock::rootThatCannotBeUsedIsNotLocked()
{
    QFETCH(QString, how);
    QFETCH(long, code);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    QString cause;
    QString madeNowhere; // a folder where nothing may be made
    if (how == QLatin1String("name not text")) {
        // Two roots whose names differ in a byte that is not UTF-8, and the
        // folder both would be read as.
        const QByteArray named = QFile::encodeName(base.path()) + "/x\xff";
        madeNowhere = base.path() + QStringLiteral("/x") + QChar(0xFFFD);
        QVERIFY(QDir().mkdir(madeNowhere));
        qputenv("INSTALLER_SYSROOT", named);
        setSystemRoot(QString());
        cause = systemRootProblem();
        QVERIFY(!cause.isEmpty());
    } else {
        const QString ini = systemRootPath(QStringLiteral("system.ini"));
        const QString elsewhere = m_root->filePath(QStringLiteral("elsewhere.ini"));
        QVERIFY(testsupport::writeFile(elsewhere, "[version]\nmajor=10\n"));
        QVERIFY(QFile::remove(ini));
        if (how == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(ini).constData(), 0644) == 0);
            cause = ini + QStringLiteral(" is not a plain file (a fifo, a socket or a device); ");
        } else if (how == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, ini));
            cause = ini + QStringLiteral(" is a symbolic link; ");
        } else if (how == QLatin1String("beyond its bound") || how == QLatin1String("20 GiB")) {
            const qint64 size = how == QLatin1String("20 GiB") ? qint64(20) << 30 : 1024 * 1024 + 1;
            QVERIFY(testsupport::writeSparseFile(ini, "[version]\nmajor=10\n", size));
            cause = ini
                + QStringLiteral(" holds %1 bytes, more than the 1 MiB an ini file of the system root may hold; "
                                 "remove it, or put a smaller file in its place.")
                      .arg(size);
        } else {
            QVERIFY(QDir().mkdir(ini));
            cause = ini + QStringLiteral(" is a folder; ");
        }
        if (!cause.endsWith(QLatin1Char('.')))
            cause += QStringLiteral("remove it, or put a file in its place.");
    }
    const auto restored = qScopeGuard([this] {
        qunsetenv("INSTALLER_SYSROOT");
        setSystemRoot(m_root->path());
    });

    InstanceLock lock;
    long result = -1;
    QVERIFY2(testsupport::finishesWithin(
                 20000, [&] { result = lock.tryLock(); }, systemRootPath(QStringLiteral("system.ini"))),
             "the root's files were waited on");
    QCOMPARE(result, code);
    QVERIFY(!lock.isHeld());
    QCOMPARE(lock.failureText(), cause);
    if (!madeNowhere.isEmpty()) {
        // Nothing was made, neither in the folder named nor in the one its
        // name would be read as.
        QCOMPARE(QDir(madeNowhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("x") + QChar(0xFFFD)});
    }
}

QTEST_GUILESS_MAIN(tst_InstanceLock)
#include "tst_instancelock.moc"
