// The lock that lets one installer at a time work on a system root: taken
// and refused, bound to the root, released with its holder however the
// holder ends, not passed on to programs the holder starts, and never taken
// through something else in the lock file's place.

#include "platform/errors.h"
#include "platform/gate/instancelock.h"
#include "platform/gate/sysroot.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
    void unwritableRootAnswersAnError();
    void unusableLockFileIsNamed_data();
    void unusableLockFileIsNamed();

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

void tst_InstanceLock::unwritableRootAnswersAnError()
{
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders");
    // The root exists with its layout but may not be written to.
    QVERIFY(QFile::setPermissions(m_root->path(), QFile::ReadOwner | QFile::ExeOwner));
    InstanceLock lock;
    const long result = lock.tryLock();
    QVERIFY(QFile::setPermissions(m_root->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(result, long(ERROR_ACCESS_DENIED));
    QVERIFY(!lock.isHeld());
    // The system's text for the error.
    QCOMPARE(lock.failureText(),
             InstanceLock::lockFilePath() + QStringLiteral(" cannot be opened: %1.").arg(qt_error_string(EACCES)));
}

void tst_InstanceLock::unusableLockFileIsNamed_data()
{
    QTest::addColumn<QString>("kind");   // what stands in the lock file's place
    QTest::addColumn<QString>("cause");  // how the failure names it

    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("is a folder.");
    QTest::newRow("link to a missing file") << QStringLiteral("dangling") << QStringLiteral("is a symbolic link.");
    QTest::newRow("link to a file") << QStringLiteral("link") << QStringLiteral("is a symbolic link.");
    QTest::newRow("link to a folder") << QStringLiteral("folder link") << QStringLiteral("is a symbolic link.");
}

void tst_InstanceLock::unusableLockFileIsNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);

    const QString lockFile = InstanceLock::lockFilePath();
    // Where a link points: a file of its own root, which another program
    // may lock for its own purposes.
    const QString target = m_root->filePath(kind == QLatin1String("folder link") ? QStringLiteral("elsewhere")
                                                                                : QStringLiteral("elsewhere.lock"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lockFile));
    } else {
        if (kind == QLatin1String("link"))
            QVERIFY(testsupport::writeFile(target, QByteArray()));
        else if (kind == QLatin1String("folder link"))
            QVERIFY(QDir().mkdir(target));
        QVERIFY(QFile::link(target, lockFile));
    }

    InstanceLock lock;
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
    QCOMPARE(QFileInfo(lockFile).isSymLink(), kind != QLatin1String("folder"));

    // Once the file's place is free again, the lock is taken there.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().rmdir(lockFile));
    else
        QVERIFY(QFile::remove(lockFile));
    QCOMPARE(lock.tryLock(), long(ERROR_SUCCESS));
    QCOMPARE(lock.failureText(), QString());
}

QTEST_GUILESS_MAIN(tst_InstanceLock)
#include "tst_instancelock.moc"
