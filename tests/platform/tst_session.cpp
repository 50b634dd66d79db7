/*
 * Tests a Session layer that answers Windows-style session, token, privilege, process-start and
 * terminal-services calls from a temporary system root whose system.ini sets the process user, the
 * desktop user, integrity levels, the shell and the platform version. Most tests build a
 * testsupport::TempSystemRoot before calling session() or registry(). They then check return
 * values, GetLastError and the lines appended to session.log. Tokens come from OpenProcessToken or
 * the shellToken helper, and a privilege must be enabled with AdjustTokenPrivileges before
 * ExitWindowsEx succeeds. The last test checks the Windows command-line splitting rules in
 * isolation.
 */
#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/session/session.h"
#include "platform/gate/sysroot.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Returns an empty list when the log cannot be opened, so a test that expects no lines passes
// whether the file is missing or empty; SkipEmptyParts drops the empty item after the final
// newline.
QStringList sessionLog()
{
    QFile file(systemRootPath(QStringLiteral("session.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The shell's token, opened the way the installer opens it.
HANDLE shellToken(quint32 access)
{
    // Reaches the shell through its Progman window and that window's process id; returns 0 if
    // either lookup fails. The process handle is closed once the token is opened, and the token is
    // the caller's to close.
    Session *s = session();
    const HWND shell = s->FindWindow(QStringLiteral("Progman"), QString());
    quint32 pid = 0;
    if (!shell || !s->GetWindowThreadProcessId(shell, &pid))
        return 0;
    const HANDLE process = s->OpenProcess(PROCESS_ALL_ACCESS, false, pid);
    HANDLE token = 0;
    if (process)
        s->OpenProcessToken(process, access, &token);
    s->CloseHandle(process);
    return token;
}

// Creates HKCU\Software\Test if needed and stores a REG_SZ value there; which user's hive HKCU
// means depends on the calling thread's identity, as the impersonation test shows.
void writeHkcu(const QString &name, const QString &value)
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, name, REG_SZ, regStringData(value)), long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
}

// Returns marker strings instead of an empty string when the key or value is absent, so a failed
// comparison shows which step was missing.
QString readHkcu(const QString &name)
{
    RegKey key = 0;
    if (registry()->RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), KEY_READ, &key)
        != ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    QByteArray data;
    const long rc = registry()->RegQueryValueEx(key, name, nullptr, &data);
    registry()->RegCloseKey(key);
    return rc == ERROR_SUCCESS ? regStringFromData(data) : QStringLiteral("<no value>");
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows its namesake
// reads with QFETCH or QTEST.
class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void impersonationChangesHkcuPerThread();
    void impersonationNeedsTokenRights();
    void restartRequestIsRecorded();
    void sessionLogIsOnlyAppendedToAsAFile_data();
    void sessionLogIsOnlyAppendedToAsAFile();
    void levels_data();
    void levels();
    void privileges();
    void startsProcessWithToken();
    void failedStartIsRecorded();
    void oldWindowsHasNoTokenStart();
    void terminalServices();
    void commandLineSplitting_data();
    void commandLineSplitting();
    void startsInTheGivenFolder();
    void startsTheHeldFile_data();
    void startsTheHeldFile();
    void heldFileReachesOnlyTheProgramStarted();
};

void tst_Session::impersonationChangesHkcuPerThread()
{
    testsupport::TempSystemRoot root;
    // The process runs as Administrator while the desktop belongs to another user, so
    // impersonation can be seen in CurrentIdentity and in which HKCU hive is written.
    root.writeSystemIni("[session]\nuser=Administrator\ndesktopUser=alice\n");
    Session *s = session();
    QCOMPARE(s->CurrentIdentity(), QStringLiteral("Administrator"));
    writeHkcu(QStringLiteral("owner"), QStringLiteral("admin"));

    // TOKEN_DUPLICATE is requested along with TOKEN_QUERY because a query-only token is refused
    // for impersonation.
    const HANDLE token = shellToken(TOKEN_QUERY | TOKEN_DUPLICATE);
    QVERIFY(token);
    QVERIFY(s->ImpersonateLoggedOnUser(token));
    QCOMPARE(s->CurrentIdentity(), QStringLiteral("alice"));
    writeHkcu(QStringLiteral("owner"), QStringLiteral("alice"));
    QCOMPARE(readHkcu(QStringLiteral("owner")), QStringLiteral("alice"));

    // Another thread keeps acting as the program's own user meanwhile.
    QString otherIdentity;
    QString otherValue;
    // Impersonation belongs to the calling thread only, so a fresh thread still sees Administrator
    // and the admin value; join() must come before the comparisons because the lambda writes the
    // strings by reference.
    std::thread other([&] {
        otherIdentity = session()->CurrentIdentity();
        otherValue = readHkcu(QStringLiteral("owner"));
    });
    other.join();
    QCOMPARE(otherIdentity, QStringLiteral("Administrator"));
    QCOMPARE(otherValue, QStringLiteral("admin"));

    // After RevertToSelf the main thread reads the Administrator hive again, where the earlier
    // value is untouched.
    QVERIFY(s->RevertToSelf());
    QCOMPARE(s->CurrentIdentity(), QStringLiteral("Administrator"));
    QCOMPARE(readHkcu(QStringLiteral("owner")), QStringLiteral("admin"));
    // The impersonated write was stored under the desktop user's own hive, named HKCU-alice in the
    // stored rows.
    QVERIFY(testsupport::storedRegistryRows(root.path(), QStringLiteral("HKCU-alice"))
                .contains(QStringLiteral("Software\\Test: owner = alice")));
    s->CloseHandle(token);
}

// Impersonation needs more than TOKEN_QUERY: the call fails with ERROR_ACCESS_DENIED and the
// identity stays Administrator.
void tst_Session::impersonationNeedsTokenRights()
{
    testsupport::TempSystemRoot root;
    Session *s = session();
    const HANDLE token = shellToken(TOKEN_QUERY);
    QVERIFY(token);
    QVERIFY(!s->ImpersonateLoggedOnUser(token));
    QCOMPARE(s->GetLastError(), quint32(ERROR_ACCESS_DENIED));
    QCOMPARE(s->CurrentIdentity(), QStringLiteral("Administrator"));
    // 0x7777 is a handle value the session never issued, so the failure is ERROR_INVALID_HANDLE
    // rather than an access error.
    QVERIFY(!s->ImpersonateLoggedOnUser(0x7777));
    QCOMPARE(s->GetLastError(), quint32(ERROR_INVALID_HANDLE));
}

void tst_Session::restartRequestIsRecorded()
{
    testsupport::TempSystemRoot root;
    Session *s = session();
    const quint32 reason = SHTDN_REASON_MAJOR_SOFTWARE | SHTDN_REASON_MINOR_INSTALLATION;

    // Without the privilege enabled Windows refuses, and nothing is recorded.
    QVERIFY(!s->ExitWindowsEx(EWX_REBOOT, reason));
    QCOMPARE(s->GetLastError(), quint32(ERROR_PRIVILEGE_NOT_HELD));
    QVERIFY(sessionLog().isEmpty());

    // The token needs TOKEN_ADJUST_PRIVILEGES to change privileges; the privilege is found by name
    // as a LUID first.
    HANDLE token = 0;
    QVERIFY(s->OpenProcessToken(s->GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    quint64 luid = 0;
    QVERIFY(s->LookupPrivilegeValue(QString(), QStringLiteral("SeShutdownPrivilege"), &luid));
    QVERIFY(s->AdjustTokenPrivileges(token, false, luid, SE_PRIVILEGE_ENABLED));
    // AdjustTokenPrivileges can return true yet set a last error when a privilege was not
    // assigned, so 0 here confirms it really was enabled.
    QCOMPARE(s->GetLastError(), 0u);
    QVERIFY(s->ExitWindowsEx(EWX_REBOOT, reason));
    // One line per successful request: flags and reason as eight-digit hex, followed by the
    // identity that made the request.
    QCOMPARE(sessionLog(), QStringList{QStringLiteral("ExitWindowsEx flags=0x00000002 reason=0x00030002 user=Administrator")});
    s->CloseHandle(token);
}

// Each row puts something other than a regular file where session.log is expected.
void tst_Session::sessionLogIsOnlyAppendedToAsAFile_data()
{
    QTest::addColumn<QString>("kind"); // what stands in session.log's place

    QTest::newRow("symbolic link") << QStringLiteral("symbolic link");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("folder") << QStringLiteral("folder");
    // Appended to in place: the other name's file would get the line.
    QTest::newRow("hard link") << QStringLiteral("hard link");
}

void tst_Session::sessionLogIsOnlyAppendedToAsAFile()
{
    QFETCH(QString, kind);
    testsupport::TempSystemRoot root;
    // The outside file stands for data the log must never change; a symbolic link or hard link
    // aims at it.
    const QString log = root.filePath(QStringLiteral("session.log"));
    const QString outside = root.filePath(QStringLiteral("a person's file"));
    QVERIFY(testsupport::writeFile(outside, "a person's own words\n"));
    if (kind == QLatin1String("symbolic link"))
        QVERIFY(QFile::link(outside, log));
    else if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(log).constData(), 0644) == 0);
    else if (kind == QLatin1String("hard link"))
        QVERIFY(::link(QFile::encodeName(outside).constData(), QFile::encodeName(log).constData()) == 0);
    else
        QVERIFY(QDir().mkdir(log));

    Session *s = session();
    HANDLE token = 0;
    QVERIFY(s->OpenProcessToken(s->GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    quint64 luid = 0;
    QVERIFY(s->LookupPrivilegeValue(QString(), QStringLiteral("SeShutdownPrivilege"), &luid));
    QVERIFY(s->AdjustTokenPrivileges(token, false, luid, SE_PRIVILEGE_ENABLED));
    // The request is not written through the link (nor into the file of a
    // hard link's other name), nor waited on a fifo for: the debug output
    // says it could not be recorded.
    bool requested = false;
    QStringList said;
    QVERIFY2(testsupport::finishesWithin(
                 20000,
                 [&] {
                     DebugOutputCapture output;
                     requested = s->ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_SOFTWARE);
                     said = output.lines();
                 },
                 log),
             "session.log was waited on");
    s->CloseHandle(token);
    QVERIFY(requested);
    QVERIFY2(!said.filter(QStringLiteral("the restart request cannot be recorded in ") + log).isEmpty(),
             qPrintable(said.join(QLatin1Char('\n'))));
    // The outside file's bytes are unchanged, so nothing went through the symbolic link or into
    // the inode the hard link shares.
    QCOMPARE(testsupport::readFile(outside), QByteArray("a person's own words\n"));
    // A symbolic link is left where it was, and no other kind is replaced by a link.
    QCOMPARE(QFileInfo(log).isSymLink(), kind == QLatin1String("symbolic link"));
}

void tst_Session::levels_data()
{
    // Expected levels are compared with the RID constants; a shell level of 0 means no Progman
    // window should exist.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<quint32>("ownLevel");
    QTest::addColumn<quint32>("shellLevel"); // 0: no shell
    QTest::addColumn<bool>("shellOpens");
    QTest::addColumn<qint64>("size"); // the file made that large with a hole after ini; 0: as it is

    QTest::newRow("defaults: elevated installer, medium shell")
        << QByteArray() << quint32(SECURITY_MANDATORY_HIGH_RID) << quint32(SECURITY_MANDATORY_MEDIUM_RID) << true
        << qint64(0);
    QTest::newRow("not an administrator")
        << QByteArray("[system]\nadministrator=false\n") << quint32(SECURITY_MANDATORY_MEDIUM_RID)
        << quint32(SECURITY_MANDATORY_MEDIUM_RID) << true << qint64(0);
    // A medium-level installer cannot open a high-level shell process, so shellOpens is false for
    // this row.
    QTest::newRow("medium installer, elevated shell")
        << QByteArray("[session]\nintegrityLevel=medium\nshellIntegrityLevel=high ; UAC off\n")
        << quint32(SECURITY_MANDATORY_MEDIUM_RID) << quint32(SECURITY_MANDATORY_HIGH_RID) << false << qint64(0);
    // Levels are accepted in hex (0x4000) or decimal (4096); the expected columns map them to the
    // system and low RIDs.
    QTest::newRow("numeric levels") << QByteArray("[session]\nintegrityLevel=0x4000\nshellIntegrityLevel=4096\n")
                                    << quint32(SECURITY_MANDATORY_SYSTEM_RID) << quint32(SECURITY_MANDATORY_LOW_RID)
                                    << true << qint64(0);
    QTest::newRow("no shell") << QByteArray("[session]\nshell=false\n") << quint32(SECURITY_MANDATORY_HIGH_RID)
                              << quint32(0) << false << qint64(0);
    // Larger than it may hold: never read, so the defaults, however large.
    const QByteArray ignored("[session]\nintegrityLevel=low\nshell=false\n");
    // 1024 * 1024 + 1 is one byte over 1 MiB, so the file is not read and its low level and
    // shell=false have no effect.
    QTest::newRow("system.ini beyond its bound: the defaults")
        << ignored << quint32(SECURITY_MANDATORY_HIGH_RID) << quint32(SECURITY_MANDATORY_MEDIUM_RID) << true
        << qint64(1024 * 1024 + 1);
    // 20 << 30 is 20 GiB; the file is sparse, so writing it is cheap, but reading it whole would
    // not be.
    QTest::newRow("system.ini of 20 GiB: the defaults")
        << ignored << quint32(SECURITY_MANDATORY_HIGH_RID) << quint32(SECURITY_MANDATORY_MEDIUM_RID) << true
        << (qint64(20) << 30);
}

void tst_Session::levels()
{
    QFETCH(QByteArray, ini);
    QFETCH(quint32, shellLevel);
    QFETCH(bool, shellOpens);
    QFETCH(qint64, size);
    testsupport::TempSystemRoot root;
    // A positive size writes a sparse file with ini at its start; an empty ini with size 0 keeps
    // the root's default configuration.
    if (size > 0)
        QVERIFY(testsupport::writeSparseFile(root.filePath(QStringLiteral("system.ini")), ini, size));
    else if (!ini.isEmpty())
        root.writeSystemIni(ini);
    Session *s = session();

    HANDLE own = 0;
    quint32 level = 0;
    bool looked = false;
    // The 20-second bound catches an implementation that reads an oversized system.ini in full
    // before rejecting it.
    QVERIFY2(testsupport::finishesWithin(20000,
                                         [&] {
                                             looked = s->OpenProcessToken(s->GetCurrentProcess(), TOKEN_QUERY, &own)
                                                 && s->GetTokenIntegrityLevel(own, &level);
                                         },
                                         QString()),
             "system.ini was read whole");
    QVERIFY(looked);
    QTEST(level, "ownLevel");
    s->CloseHandle(own);

    const HWND window = s->FindWindow(QStringLiteral("Progman"), QString());
    // A shell window must exist exactly when the row expects a shell level.
    QCOMPARE(window != 0, shellLevel != 0);
    if (!window)
        return;
    quint32 pid = 0;
    QVERIFY(s->GetWindowThreadProcessId(window, &pid));
    // The shell is a separate process from the test process, not an alias of it.
    QVERIFY(pid != s->GetCurrentProcessId());
    const HANDLE process = s->OpenProcess(PROCESS_ALL_ACCESS, false, pid);
    QCOMPARE(process != 0, shellOpens);
    if (!process) {
        // When levels forbid opening the shell, the failure is ERROR_ACCESS_DENIED and the shell's
        // level is not checked.
        QCOMPARE(s->GetLastError(), quint32(ERROR_ACCESS_DENIED));
        return;
    }
    HANDLE token = 0;
    QVERIFY(s->OpenProcessToken(process, TOKEN_QUERY, &token));
    QVERIFY(s->GetTokenIntegrityLevel(token, &level));
    QCOMPARE(level, shellLevel);
    QVERIFY(s->CloseHandle(token));
    QVERIFY(s->CloseHandle(process));
    // A closed handle cannot be closed again; the second CloseHandle fails.
    QVERIFY(!s->CloseHandle(process));
}

void tst_Session::privileges()
{
    testsupport::TempSystemRoot root;
    Session *s = session();
    quint64 luid = 0;
    // An unknown privilege name fails; the lookup of the lowercase name succeeding shows that
    // names match regardless of case.
    QVERIFY(!s->LookupPrivilegeValue(QString(), QStringLiteral("SeNoSuchPrivilege"), &luid));
    QCOMPARE(s->GetLastError(), 1313u);
    QVERIFY(s->LookupPrivilegeValue(QString(), QStringLiteral("seshutdownprivilege"), &luid));

    HANDLE queryOnly = 0;
    QVERIFY(s->OpenProcessToken(s->GetCurrentProcess(), TOKEN_QUERY, &queryOnly));
    // Changing privileges needs TOKEN_ADJUST_PRIVILEGES; a query-only token is refused with
    // ERROR_ACCESS_DENIED.
    QVERIFY(!s->AdjustTokenPrivileges(queryOnly, false, luid, SE_PRIVILEGE_ENABLED));
    QCOMPARE(s->GetLastError(), quint32(ERROR_ACCESS_DENIED));

    // A removed privilege cannot be enabled again; the call still succeeds
    // and says so through the last error, as on Windows.
    HANDLE token = 0;
    QVERIFY(s->OpenProcessToken(s->GetCurrentProcess(), TOKEN_ALL_ACCESS, &token));
    QVERIFY(s->AdjustTokenPrivileges(token, false, luid, SE_PRIVILEGE_REMOVED));
    QCOMPARE(s->GetLastError(), 0u);
    QVERIFY(s->AdjustTokenPrivileges(token, false, luid, SE_PRIVILEGE_ENABLED));
    QCOMPARE(s->GetLastError(), quint32(ERROR_NOT_ALL_ASSIGNED));
    // With shutdown removed from its own token, the process can no longer request a restart.
    QVERIFY(!s->ExitWindowsEx(EWX_REBOOT, 0));

    // A duplicate has privileges of its own.
    const HANDLE shell = shellToken(TOKEN_ALL_ACCESS);
    HANDLE copy = 0;
    // The copy is a primary token; removing the privilege from it leaves the shell's token free to
    // enable it.
    QVERIFY(s->DuplicateTokenEx(shell, TOKEN_ALL_ACCESS, SecurityImpersonation, TokenPrimary, &copy));
    QVERIFY(s->AdjustTokenPrivileges(copy, false, luid, SE_PRIVILEGE_REMOVED));
    QCOMPARE(s->GetLastError(), 0u);
    QVERIFY(s->AdjustTokenPrivileges(shell, false, luid, SE_PRIVILEGE_ENABLED));
    QCOMPARE(s->GetLastError(), 0u);
    // Every handle opened here is closed, including the duplicate and the shell token.
    for (HANDLE h : {queryOnly, token, shell, copy})
        s->CloseHandle(h);
}

void tst_Session::startsProcessWithToken()
{
    testsupport::TempSystemRoot root;
    root.writeSystemIni("[session]\ndesktopUser=alice\n");
    Session *s = session();
    // cp copies the source to a target whose name holds quotes, which tests how the command line
    // is quoted.
    const QString cp = QStandardPaths::findExecutable(QStringLiteral("cp"));
    QVERIFY(!cp.isEmpty());
    const QString source = root.filePath(QStringLiteral("source file.txt"));
    const QString target = root.filePath(QStringLiteral("copied \"by\" alice.txt"));
    QVERIFY(testsupport::writeFile(source, "autostart"));

    HANDLE primary = 0;
    const HANDLE shell = shellToken(TOKEN_ALL_ACCESS);
    QVERIFY(s->DuplicateTokenEx(shell, TOKEN_ALL_ACCESS, SecurityImpersonation, TokenPrimary, &primary));
    QVERIFY(s->HasCreateProcessWithToken());
    ProcessInformation info;
    const QString commandLine = QStringLiteral("\"%1\" \"%2\" \"%3\"")
                                    .arg(cp, source, QString(target).replace(QLatin1Char('"'), QStringLiteral("\\\"")));
    QVERIFY(s->CreateProcessWithToken(primary, 0, QString(), commandLine, 0, &info));
    QVERIFY(info.dwProcessId != 0);
    QVERIFY(info.hProcess != 0);
    // The copy runs asynchronously, so QTRY_VERIFY polls until the target appears.
    QTRY_VERIFY(QFile::exists(target));

    const QStringList log = sessionLog();
    QCOMPARE(log.size(), 1);
    // The line names the desktop user whose token started the program, not the installer's own
    // user.
    QVERIFY2(log.first().startsWith(QStringLiteral("CreateProcessWithTokenW user=alice integrityLevel=8192 program=\"")),
             qPrintable(log.first()));
    QVERIFY(log.first().endsWith(QStringLiteral(" result=started pid=%1").arg(info.dwProcessId)));

    // An impersonation token is refused, as CreateProcessWithTokenW does.
    HANDLE impersonation = 0;
    QVERIFY(s->DuplicateTokenEx(shell, TOKEN_ALL_ACCESS, SecurityImpersonation, TokenImpersonation, &impersonation));
    ProcessInformation none;
    // Only primary tokens can start a process; the impersonation token fails with the error
    // checked next, and info keeps a zero process id.
    QVERIFY(!s->CreateProcessWithToken(impersonation, 0, QString(), commandLine, 0, &none));
    QCOMPARE(s->GetLastError(), 1349u);
    QCOMPARE(none.dwProcessId, 0u);
    for (HANDLE h : {shell, primary, impersonation, info.hProcess, info.hThread})
        s->CloseHandle(h);
}

void tst_Session::startsInTheGivenFolder()
{
    testsupport::TempSystemRoot root;
    Session *s = session();
    const QString folder = root.filePath(QStringLiteral("drive/Program Files/Corvane Studio"));
    const QString script = folder + QStringLiteral("/where.sh");
    // The script writes its working directory to a file named after itself, since $0 is the
    // script's path.
    QVERIFY(testsupport::writeFile(script, "#!/bin/sh\npwd > \"$0.folder\"\n"));
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    const QString current = QDir::currentPath();

    ProcessInformation info;
    QVERIFY(s->CreateProcess(QString(), QLatin1Char('"') + script + QLatin1Char('"'), 0, &info, folder));
    // Starting in another folder leaves this process's current directory unchanged.
    QCOMPARE(QDir::currentPath(), current);
    QFile noted(script + QStringLiteral(".folder"));
    QTRY_VERIFY_WITH_TIMEOUT(noted.size() > 0, 20000);
    QVERIFY(noted.open(QIODevice::ReadOnly));
    // Compared with the canonical path so the check does not depend on how the temporary root's
    // path is spelled.
    QCOMPARE(QString::fromLocal8Bit(noted.readAll()).trimmed(), QFileInfo(folder).canonicalFilePath());
    QVERIFY(sessionLog().last().contains(QStringLiteral("currentDirectory=\"%1\"").arg(folder)));
    s->CloseHandle(info.hProcess);
    s->CloseHandle(info.hThread);

    // A folder that is not there fails the start.
    ProcessInformation none;
    // A missing start folder fails with ERROR_DIRECTORY and yields no process id.
    QVERIFY(!s->CreateProcess(QString(), QLatin1Char('"') + script + QLatin1Char('"'), 0, &none,
                              folder + QStringLiteral("/missing")));
    QCOMPARE(s->GetLastError(), quint32(ERROR_DIRECTORY));
    QCOMPARE(none.dwProcessId, 0u);
}

void tst_Session::startsTheHeldFile_data()
{
    // Both rows need the held content to run, not whatever file takes the program's name later.
    QTest::addColumn<bool>("script");
    // A script is read again by its interpreter after the start; a compiled
    // program is not.
    QTest::newRow("script") << true;
    QTest::newRow("compiled program") << false;
}

void tst_Session::startsTheHeldFile()
{
    QFETCH(bool, script);
    testsupport::TempSystemRoot root;
    Session *s = session();
    const QString program = root.filePath(QStringLiteral("drive/Temp/held/setup"));
    const QString marker = root.filePath(QStringLiteral("started"));
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    // The script writes "held" into its first argument; the compiled touch simply creates that
    // file.
    if (script) {
        QVERIFY(testsupport::writeFile(program, "#!/bin/sh\necho held > \"$1\"\n"));
    } else {
        const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
        QVERIFY(!touch.isEmpty());
        QVERIFY(QFile::copy(touch, program));
    }
    // Both files are owner-executable; the held descriptor is opened with O_CLOEXEC so the held
    // file does not pass to other children through it.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const int held = ::open(QFile::encodeName(program).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);

    // Another program takes the name while the file is held.
    const QString other = program + QStringLiteral(".other");
    QVERIFY(testsupport::writeFile(other, "#!/bin/sh\necho other > \"$1.other\"\n"));
    QVERIFY(QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // rename replaces the name while the descriptor still refers to the original file.
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(program).constData()) == 0);

    ProcessInformation info;
    const QString commandLine = QStringLiteral("\"%1\" \"%2\"").arg(program, marker);
    // The start is made from the descriptor, with the name used for the log and the command line.
    const bool started = s->CreateProcessFromFile(held, program, commandLine, 0, &info);
    // The descriptor stays the caller's.
    const bool stillOpen = ::fcntl(held, F_GETFD) >= 0;
    ::close(held);
    QVERIFY(started);
    QVERIFY(stillOpen);
    QVERIFY(info.dwProcessId != 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
    if (script)
        QTRY_COMPARE(testsupport::readFile(marker), QByteArray("held\n"));
    // No .other marker means the file that took the name never ran.
    QVERIFY(!QFile::exists(marker + QStringLiteral(".other")));

    // Recorded as a start of the program by its name.
    const QStringList log = sessionLog();
    QCOMPARE(log.size(), 1);
    // The log shows the program's path name and the installer's own user, Administrator.
    QVERIFY2(log.first().startsWith(QStringLiteral("CreateProcess user=Administrator integrityLevel=12288 "
                                                   "program=\"%1\"")
                                        .arg(program)),
             qPrintable(log.first()));
    QVERIFY(log.first().endsWith(QStringLiteral(" result=started pid=%1").arg(info.dwProcessId)));
    s->CloseHandle(info.hProcess);
    s->CloseHandle(info.hThread);
}

void tst_Session::heldFileReachesOnlyTheProgramStarted()
{
    // A compiled program started from the held file (env, which starts a
    // shell that lists the descriptors it inherited): the held file is not
    // among them, and this process made no copy of it that another start
    // could inherit.
    testsupport::TempSystemRoot root;
    // A copy of env becomes the held program; env runs sh, which lists the descriptors it was
    // given.
    const QString program = root.filePath(QStringLiteral("drive/Temp/held/setup"));
    const QString listed = root.filePath(QStringLiteral("listed"));
    const QString env = QStandardPaths::findExecutable(QStringLiteral("env"));
    QVERIFY(!env.isEmpty());
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    QVERIFY(QFile::copy(env, program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const int held = ::open(QFile::encodeName(program).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    // Counts this process's descriptors before and after the start, so any extra copy of the held
    // file left open shows up.
    const int openBefore = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size();

    ProcessInformation info;
    // $$ is the shell's pid and $0 is the listed path given after the script; writing to .part and
    // then renaming makes the file appear only once complete, so the polling read never sees half
    // a list.
    const QString commandLine =
        QStringLiteral("\"%1\" sh -c \"for f in /proc/$$/fd/*; do readlink $f; done > $0.part; mv $0.part $0\" %2")
            .arg(program, listed);
    const bool started = session()->CreateProcessFromFile(held, program, commandLine, 0, &info);
    const int openAfter = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size();
    // The held descriptor must still be close-on-exec after the start, so later starts cannot
    // inherit it.
    const bool closeOnExec = (::fcntl(held, F_GETFD) & FD_CLOEXEC) != 0;
    ::close(held);
    QVERIFY(started);
    QCOMPARE(openAfter, openBefore);
    QVERIFY(closeOnExec);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(listed), 20000);
    const QList<QByteArray> targets = testsupport::readFile(listed).split('\n');
    // More than one line shows the listing really ran; no line may name the held program's path.
    QVERIFY(targets.size() > 1);
    for (const QByteArray &target : targets)
        QVERIFY2(!target.startsWith(QFile::encodeName(program)), target.constData());
    session()->CloseHandle(info.hProcess);
    session()->CloseHandle(info.hThread);
}

void tst_Session::failedStartIsRecorded()
{
    testsupport::TempSystemRoot root;
    Session *s = session();
    ProcessInformation info;
    const QString missing = root.filePath(QStringLiteral("drive/Program Files/Gone/gone.exe"));
    // A missing program fails with ERROR_FILE_NOT_FOUND, yields no process id, and is still
    // logged.
    QVERIFY(!s->CreateProcess(missing, QStringLiteral("\"gone.exe\" /quiet"), 0, &info));
    QCOMPARE(s->GetLastError(), quint32(ERROR_FILE_NOT_FOUND));
    QCOMPARE(info.dwProcessId, 0u);
    const QStringList log = sessionLog();
    QCOMPARE(log.size(), 1);
    QVERIFY(log.first().startsWith(QStringLiteral("CreateProcess user=Administrator integrityLevel=12288 program=\"%1\"")
                                       .arg(missing)));
    // The failure line ends with the numeric last error of this start, 2 here.
    QVERIFY(log.first().endsWith(QStringLiteral("result=failed error=2")));
}

void tst_Session::oldWindowsHasNoTokenStart()
{
    testsupport::TempSystemRoot root;
    // Version 5.1 service pack 3 in system.ini makes the session report no token-based process
    // start.
    root.writeSystemIni("[version]\nmajor=5\nminor=1\nservicePack=3\n");
    Session *s = session();
    QVERIFY(!s->HasCreateProcessWithToken());
    HANDLE primary = 0;
    const HANDLE shell = shellToken(TOKEN_ALL_ACCESS);
    QVERIFY(s->DuplicateTokenEx(shell, TOKEN_ALL_ACCESS, SecurityImpersonation, TokenPrimary, &primary));
    ProcessInformation info;
    // Without that support the call fails before starting anything, and no log line is written.
    QVERIFY(!s->CreateProcessWithToken(primary, 0, QString(), QStringLiteral("true"), 0, &info));
    QVERIFY(sessionLog().isEmpty());
}

void tst_Session::terminalServices()
{
    testsupport::TempSystemRoot root;
    // The configured shell pid is the one reported for explorer.exe.
    root.writeSystemIni("[session]\nshellProcessId=5000\n");
    Session *s = session();
    QVector<WtsSessionInfo> sessions;
    QVERIFY(s->WTSEnumerateSessions(&sessions));
    const auto active = std::find_if(sessions.cbegin(), sessions.cend(),
                                     [](const WtsSessionInfo &i) { return i.state == WTSActive; });
    QVERIFY(active != sessions.cend());
    QVector<WtsProcessInfo> processes;
    QVERIFY(s->WTSEnumerateProcesses(&processes));
    const auto explorer = std::find_if(processes.cbegin(), processes.cend(), [](const WtsProcessInfo &p) {
        return p.processName == QLatin1String("explorer.exe");
    });
    QVERIFY(explorer != processes.cend());
    // explorer.exe must carry the configured pid and run in the active session.
    QCOMPARE(explorer->processId, 5000u);
    QCOMPARE(explorer->sessionId, active->sessionId);
    const bool ownListed = std::any_of(processes.cbegin(), processes.cend(), [s](const WtsProcessInfo &p) {
        return p.processId == s->GetCurrentProcessId();
    });
    // The test process itself must appear in the process list.
    QVERIFY(ownListed);
}

void tst_Session::commandLineSplitting_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("items");

    // Command lines split by Windows rules: backslashes are literal unless they precede a quote,
    // and quotes group or escape.
    QTest::newRow("plain") << "prog a b" << QStringList{"prog", "a", "b"};
    QTest::newRow("quoted program with backslashes")
        << "\"C:\\Program Files\\App\\app.exe\" /run" << QStringList{"C:\\Program Files\\App\\app.exe", "/run"};
    QTest::newRow("quoted argument") << "p \"a b\"  c" << QStringList{"p", "a b", "c"};
    // A backslash before a quote makes the quote literal, so a\"b becomes one item a"b.
    QTest::newRow("escaped quote") << "p a\\\"b" << QStringList{"p", "a\"b"};
    QTest::newRow("even backslashes before quote") << "p \"a\\\\\" b" << QStringList{"p", "a\\", "b"};
    // Backslashes not followed by a quote are kept as written, both of them.
    QTest::newRow("backslashes kept") << "p a\\\\b" << QStringList{"p", "a\\\\b"};
    // Inside quotes, a doubled quote stands for one literal quote and the group continues.
    QTest::newRow("doubled quote inside quotes") << "p \"a\"\"b\"" << QStringList{"p", "a\"b"};
    QTest::newRow("empty argument") << "p \"\" x" << QStringList{"p", "", "x"};
    // A line of only spaces gives no items at all, not one empty item.
    QTest::newRow("blank") << "   " << QStringList();
}

void tst_Session::commandLineSplitting()
{
    QFETCH(QString, commandLine);
    QTEST(splitWindowsCommandLine(commandLine), "items");
}

// Runs the tests under a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Session)
#include "tst_session.moc"
