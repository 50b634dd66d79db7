// The built program interrupted as a service manager or a user at a terminal
// interrupts it: SIGTERM, SIGINT and SIGHUP during a silent install or
// removal cancel it and let it roll back (the last line says what stays and
// what went), a second signal does not cut the roll-back short, one during start-up ends the run as cancelled before it does
// anything, and those after the install ended leave its result alone. A
// second installer started on the same system root while the first one
// runs is refused without touching anything, as is a run whose lock file
// cannot be used.

#include "e2esuite.h"
#include "suitefixture.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace e2esuite;
using namespace suitefixture;

namespace {

const QString Refused = QStringLiteral("Another installation is already in progress. Complete that installation "
                                       "before proceeding with this install.");

// Every file below folder (relative path -> size and modification time),
// leaving out the files a name filter rejects.
QMap<QString, QString> snapshot(const QString &folder, const std::function<bool(const QString &)> &keep)
{
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        if (!keep(relative))
            continue;
        files.insert(relative, QStringLiteral("%1 bytes, %2")
                                   .arg(info.size())
                                   .arg(info.lastModified().toString(Qt::ISODateWithMs)));
    }
    return files;
}

// Whether the signal waits to be handled by the process: pending for the
// process as a whole or for one of its threads.
bool signalPending(pid_t pid, int signalNumber)
{
    const quint64 bit = quint64(1) << (signalNumber - 1);
    const auto pendingIn = [bit](const QString &statusFile, const QByteArray &key) {
        QFile file(statusFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith(key))
                return (line.mid(key.size()).trimmed().toULongLong(nullptr, 16) & bit) != 0;
        }
        return false;
    };
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    if (pendingIn(process + QStringLiteral("/status"), "ShdPnd:"))
        return true;
    const QDir tasks(process + QStringLiteral("/task"));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        if (pendingIn(tasks.filePath(thread) + QStringLiteral("/status"), "SigPnd:"))
            return true;
    }
    return false;
}

} // namespace

class tst_InterruptedRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signalDuringASilentRun_data();
    void signalDuringASilentRun();
    void secondSignalDuringTheRollBack();
    // SIGTERM as soon as the trace shows a moment of the run: none leaves
    // an empty target folder behind.
    void signalAtEachMomentLeavesNoEmptyTargetFolder_data();
    void signalAtEachMomentLeavesNoEmptyTargetFolder();
    void signalDuringStartUp();
    void signalsAfterTheInstallEnded();
    void secondInstallerOnTheSameRoot();
    void lockFileCannotBeUsed_data();
    void lockFileCannotBeUsed();
    void rootWhoseNameIsNotTextIsRefused();

private:
    // Slows each step of the main package's install down by delayMs.
    void slowDownStudio(int delayMs);
    // Starts the silent install and waits until the main package's folder
    // is made: Windows Installer is executing its first step, and lays the
    // file out next.
    void startInstall(QProcess &process, const QStringList &moreArguments = {});
    QString studioFile() const;
    QString unpackRoot() const;
    // What a run left of the suite on the machine: files under the drive
    // (the unpack cache and the temp folder are left alone by design),
    // folders without a file below program files and the Windows folder
    // (the target folder the program made for the install among them), and
    // the suite's Uninstall entries.
    QStringList leftOver() const;

    QTemporaryDir m_work;
    QString m_program;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_InterruptedRuns::initTestCase()
{
    QVERIFY(m_work.isValid());
    QString error;
    m_program = buildInstaller(m_work.path(), &error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
}

void tst_InterruptedRuns::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_InterruptedRuns::cleanup()
{
    m_root.reset();
}

void tst_InterruptedRuns::slowDownStudio(int delayMs)
{
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1.install]\ndelay=%2\n").arg(kStudioCode).arg(delayMs).toUtf8()));
}

void tst_InterruptedRuns::startInstall(QProcess &process, const QStringList &moreArguments)
{
    start(process, m_program, m_root->path(), QStringList{QStringLiteral("/S=1")} + moreArguments);
    QVERIFY(process.waitForStarted());
    const QString folder = QFileInfo(studioFile()).path();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder).isDir() || process.state() == QProcess::NotRunning, 120000);
    QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
}

QString tst_InterruptedRuns::studioFile() const
{
    return m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/Studio/studio.txt"));
}

QString tst_InterruptedRuns::unpackRoot() const
{
    return m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + kStudioCode);
}

QStringList tst_InterruptedRuns::leftOver() const
{
    QStringList left = snapshot(m_root->filePath(QStringLiteral("drive")), [](const QString &relative) {
                           return !relative.startsWith(QLatin1String("ProgramData/MarlInstallerCache/"))
                               && !relative.startsWith(QLatin1String("Temp/"));
                       }).keys();
    left += testsupport::emptyInstallerFolders(m_root->path());
    for (const QString &code : {kStudioCode, kCodecsCode}) {
        if (uninstallEntryExists(code))
            left << QStringLiteral("Uninstall entry ") + code;
    }
    return left;
}

void tst_InterruptedRuns::signalDuringASilentRun_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("moment"); // during Studio's install, once Studio is installed, during a removal
    QTest::addColumn<QString>("line");   // the last line; empty: nothing stays, and nothing is said

    QTest::newRow("SIGTERM") << int(SIGTERM) << QStringLiteral("studio") << QString();
    QTest::newRow("SIGINT") << int(SIGINT) << QStringLiteral("studio") << QString();
    QTest::newRow("SIGHUP") << int(SIGHUP) << QStringLiteral("studio") << QString();
    // Once a package stays installed, or went, the last line says so, and
    // what to do.
    const QString advice = QStringLiteral("To complete Corvane Marl Suite, start the setup again and choose Repair; to "
                                          "remove it, choose Uninstall or start the setup with /X /S=1.");
    QTest::newRow("SIGTERM once Studio is installed")
        << int(SIGTERM) << QStringLiteral("codecs")
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite installation was cancelled. "
                          "These parts stay installed on your computer: Corvane Studio. These parts are not "
                          "installed: Corvane Codecs. ")
            + advice;
    QTest::newRow("SIGHUP during a removal once the codecs went")
        << int(SIGHUP) << QStringLiteral("removal")
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite uninstallation was cancelled. "
                          "These parts were removed: Corvane Codecs. These parts stay installed on your computer: "
                          "Corvane Studio. ")
            + advice;
}

void tst_InterruptedRuns::signalDuringASilentRun()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, moment);
    QFETCH(QString, line);
    const QString codecsFile = m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/Codecs/codecs.txt"));
    QProcess process;
    if (moment == QLatin1String("studio")) {
        slowDownStudio(1500);
        startInstall(process);
    } else if (moment == QLatin1String("codecs")) {
        // The codecs' install takes its time once Studio is installed.
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       QStringLiteral("[%1.install]\ndelay=1500\n").arg(kCodecsCode).toUtf8()));
        start(process, m_program, m_root->path(), {QStringLiteral("/S=1")});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(QFileInfo(codecsFile).path()).isDir()
                                     || process.state() == QProcess::NotRunning,
                                 120000);
    } else {
        const RunResult installed = run(m_program, m_root->path(), {QStringLiteral("/S=1")});
        QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(installed.output));
        // A second silent run removes the suite: the codecs first, then
        // Studio, which takes its time.
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       QStringLiteral("[%1.remove]\ndelay=1500\n").arg(kStudioCode).toUtf8()));
        start(process, m_program, m_root->path(), {QStringLiteral("/S=1")});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!uninstallEntryExists(kCodecsCode) || process.state() == QProcess::NotRunning,
                                 120000);
    }
    QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    // Ended by itself, as a cancelled run, not by the signal.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 2, qPrintable(output));
    if (line.isEmpty()) {
        QCOMPARE(leftOver(), QStringList());
        QVERIFY2(!output.contains(QLatin1String("CInstallerMainWindow: ")), qPrintable(output));
        return;
    }
    QCOMPARE(output.trimmed().section(QLatin1Char('\n'), -1), line);
    // The line tells what the machine holds.
    QVERIFY(QFile::exists(studioFile()));
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(!QFile::exists(codecsFile));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
}

void tst_InterruptedRuns::secondSignalDuringTheRollBack()
{
    slowDownStudio(2000);
    QProcess process;
    startInstall(process, {QStringLiteral("/TEST")});
    const pid_t pid = pid_t(process.processId());
    // Two signals at once: the window takes them in turn, and the second
    // finds the first one's cancel under way (the stand-in rolls back at
    // its next step, seconds away), however busy the machine is.
    QCOMPARE(::kill(pid, SIGTERM), 0);
    QCOMPARE(::kill(pid, SIGINT), 0);
    QVERIFY(process.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    const QString first = QStringLiteral("CInstallerMainWindow::terminateRun() state 4");
    const QString second = QStringLiteral("CInstallerMainWindow::terminateRun() state 7");
    QVERIFY2(output.contains(first), qPrintable(output));
    // The second one changed nothing.
    QVERIFY2(output.indexOf(second) > output.indexOf(first), qPrintable(output));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 2, qPrintable(output));
    QCOMPARE(leftOver(), QStringList());
}

void tst_InterruptedRuns::signalAtEachMomentLeavesNoEmptyTargetFolder_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<bool>("nothingInstalled");
    QTest::newRow("the target folder made")
        << QStringLiteral("CInstallationPackageHandler::SetLoggingInfo() START") << 1 << true;
    QTest::newRow("the resources being unpacked") << QStringLiteral("CUnpacker::UnpackResources() START") << 1
                                                  << true;
    QTest::newRow("the resources unpacked") << QStringLiteral("CInstallationController::resourceFilesCopied()") << 1
                                            << true;
    QTest::newRow("the install planned") << QStringLiteral("installInit") << 1 << true;
    QTest::newRow("the first package's call")
        << QStringLiteral("CInstallationPackageHandler::InstallPackage() END") << 1 << true;
    QTest::newRow("the second package's call")
        << QStringLiteral("CInstallationPackageHandler::InstallPackage() END") << 2 << false;
}

void tst_InterruptedRuns::signalAtEachMomentLeavesNoEmptyTargetFolder()
{
    QFETCH(QString, moment);
    QFETCH(int, occurrence);
    QFETCH(bool, nothingInstalled);
    // Each package's call lasts long enough for the signal to come in it.
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1.install]\ndelay=1000\n[%2.install]\ndelay=1000\n")
                                       .arg(kStudioCode, kCodecsCode)
                                       .toUtf8()));
    QProcess process;
    start(process, m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/TEST")});
    QVERIFY(process.waitForStarted());
    process.setReadChannel(QProcess::StandardError);
    QString output;
    QDeadlineTimer deadline(120000);
    while (output.count(moment) < occurrence && process.state() == QProcess::Running && !deadline.hasExpired()) {
        process.waitForReadyRead(20);
        output += QString::fromLocal8Bit(process.readAllStandardError());
    }
    QVERIFY2(output.count(moment) >= occurrence, qPrintable(output));
    QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(120000));
    output += QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 2, qPrintable(output.right(4000)));
    QCOMPARE(testsupport::emptyInstallerFolders(m_root->path()), QStringList());
    if (nothingInstalled)
        QVERIFY2(leftOver().isEmpty(), qPrintable(leftOver().join(QLatin1Char('\n'))));
}

void tst_InterruptedRuns::signalDuringStartUp()
{
    // The program is held at its very start, before the window exists:
    // while the application object connects to an X display that never
    // answers. Once that connection ends, it goes on off screen.
    const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/");
    if (!QDir(platforms).entryList({QStringLiteral("*qxcb*")}, QDir::Files).size())
        QSKIP("the X11 platform plugin is not installed");
    QTcpServer display;
    int displayNumber = 100;
    while (!display.listen(QHostAddress::LocalHost, quint16(6000 + displayNumber)) && displayNumber < 400)
        ++displayNumber;
    QVERIFY2(display.isListening(), "no free X display number");

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral("127.0.0.1:%1").arg(displayNumber));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb;offscreen"));
    environment.insert(QStringLiteral("XAUTHORITY"), m_work.filePath(QStringLiteral("no-xauthority")));
    QProcess process;
    start(process, m_program, m_root->path(), {QStringLiteral("/S=1")}, environment);
    QVERIFY(process.waitForStarted());
    QVERIFY2(display.waitForNewConnection(60000), process.readAllStandardError().constData());
    QTcpSocket *connection = display.nextPendingConnection();
    QVERIFY(connection);

    const pid_t pid = pid_t(process.processId());
    QCOMPARE(::kill(pid, SIGTERM), 0);
    // Handled (or fatal) while the program still waits for the display.
    QTRY_VERIFY_WITH_TIMEOUT(!signalPending(pid, SIGTERM) || process.state() == QProcess::NotRunning, 60000);
    QCOMPARE(process.state(), QProcess::Running);
    connection->abort();
    display.close();

    QVERIFY(process.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    // It ended by itself, as a run cancelled before it started anything.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 2, qPrintable(output));
    QCOMPARE(leftOver(), QStringList());
}

void tst_InterruptedRuns::signalsAfterTheInstallEnded()
{
    QProcess process;
    start(process, m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/TEST")});
    QVERIFY(process.waitForStarted());
    // Woken by the trace as soon as it comes.
    process.setReadChannel(QProcess::StandardError);
    // The package handler's worker stops once the event loop has ended:
    // the install has its result, and the program is on its way out.
    const QString loopEnded = QStringLiteral("CInstallationPackageHandler::~CInstallationPackageHandler()");
    QString output;
    QDeadlineTimer deadline(120000);
    while (!output.contains(loopEnded) && process.state() == QProcess::Running && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        output += QString::fromLocal8Bit(process.readAllStandardError());
    }
    QVERIFY2(output.contains(loopEnded), qPrintable(output));

    // Hang-ups in quick succession until the program has ended: none may
    // end it, nor change the result it has.
    const pid_t pid = pid_t(process.processId());
    deadline = QDeadlineTimer(60000);
    while (process.state() == QProcess::Running && !deadline.hasExpired()) {
        ::kill(pid, SIGHUP);
        process.waitForFinished(1);
    }
    QCOMPARE(process.state(), QProcess::NotRunning);
    output += QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, qPrintable(output));
    QVERIFY(QFile::exists(studioFile()));
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(uninstallEntryExists(kCodecsCode));
}

void tst_InterruptedRuns::secondInstallerOnTheSameRoot()
{
    slowDownStudio(1500);
    QProcess first;
    startInstall(first);
    // What the first run unpacked; its Windows Installer logs grow while it
    // runs.
    auto notLogs = [](const QString &relative) { return !relative.endsWith(QLatin1String(".log")); };
    const QMap<QString, QString> cache = snapshot(unpackRoot(), notLogs);
    QVERIFY(cache.contains(QStringLiteral("Installer/Configuration.icf")));
    // Held where it is while the others try, however long they take to
    // start: it keeps its lock and its cache as a running install does.
    const pid_t firstPid = pid_t(first.processId());
    QCOMPARE(::kill(firstPid, SIGSTOP), 0);

    // Refused at once, with Windows Installer's message for the case and
    // nothing else (nothing failed); a silent run writes it out.
    const RunResult second = run(m_program, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(second.finished);
    QCOMPARE(second.status, QProcess::NormalExit);
    QVERIFY2(second.exitCode == 1, qPrintable(second.output));
    QVERIFY2(second.output.contains(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: %1 (1618)\n").arg(Refused)),
             qPrintable(second.output));
    QVERIFY2(!second.output.contains(QLatin1String("failed")), qPrintable(second.output));
    // It did not touch the first one's cache, which the first run still
    // installs from.
    QVERIFY(first.state() == QProcess::Running);
    QCOMPARE(snapshot(unpackRoot(), notLogs), cache);

    // The web-update check waits its turn as well: it checks nothing, and
    // answers neither "update found" (1) nor "none" (0).
    const RunResult check = run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    QVERIFY(check.finished);
    QCOMPARE(check.status, QProcess::NormalExit);
    QVERIFY2(check.exitCode == 2, qPrintable(check.output));
    QVERIFY2(check.output.contains(
                 QStringLiteral("CInstallationController::InitCommand() the run cannot start: %1 (1618)\n").arg(Refused)),
             qPrintable(check.output));

    // Nor did the check.
    QVERIFY(first.state() == QProcess::Running);
    QCOMPARE(snapshot(unpackRoot(), notLogs), cache);

    // The first run completes.
    QCOMPARE(::kill(firstPid, SIGCONT), 0);
    QVERIFY(first.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(first.readAllStandardError());
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QVERIFY2(first.exitCode() == 0, qPrintable(output));
    QVERIFY(QFile::exists(studioFile()));
    QVERIFY(QFile::exists(m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/Codecs/codecs.txt"))));
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(uninstallEntryExists(kCodecsCode));

    // Once it has ended, the next run goes ahead.
    const RunResult after = run(m_program, m_root->path(), {QStringLiteral("/S=1"), QStringLiteral("/X")});
    QVERIFY2(after.exitCode == 0, qPrintable(after.output));
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_InterruptedRuns::lockFileCannotBeUsed_data()
{
    QTest::addColumn<QString>("file");  // the installer's lock file, or Windows Installer's
    QTest::addColumn<QString>("kind");  // what stands in the lock file's place
    QTest::addColumn<QString>("cause"); // how the run names it

    const QString remove = QStringLiteral(", not a plain file; remove it (the next run makes the file).");
    for (const char *file : {"installer.lock", "msi-install.lock"}) {
        QTest::addRow("%s a folder", file) << QString::fromLatin1(file) << QStringLiteral("folder")
                                           << QStringLiteral("is a folder") + remove;
        QTest::addRow("%s a symbolic link", file) << QString::fromLatin1(file) << QStringLiteral("link")
                                                  << QStringLiteral("is a symbolic link") + remove;
    }
}

void tst_InterruptedRuns::lockFileCannotBeUsed()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, cause);

    const QString lockFile = m_root->filePath(file);
    const QString target = m_root->filePath(QStringLiteral("drive/Temp/elsewhere.lock"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(lockFile));
    else
        QVERIFY(QFile::link(target, lockFile));

    // The silent run names the file and what is wrong with it, not another
    // installation in progress, and changes nothing; no lock file is made
    // where the link points, and the target folder the run made for the
    // install is not left behind.
    const RunResult install = run(m_program, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(install.finished);
    QCOMPARE(install.status, QProcess::NormalExit);
    QVERIFY2(install.exitCode == 1, qPrintable(install.output));
    QVERIFY2(install.output.contains(lockFile + QLatin1Char(' ') + cause), qPrintable(install.output));
    QVERIFY2(!install.output.contains(Refused), qPrintable(install.output));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(studioFile()));
    QCOMPARE(testsupport::emptyInstallerFolders(m_root->path()), QStringList());
    if (file != QLatin1String("installer.lock"))
        return;

    // The installer's own is told at start-up, before anything is made.
    QVERIFY2(install.output.contains(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation "
                                                    "failed. %1 %2 (29)\n")
                                         .arg(lockFile, cause)),
             qPrintable(install.output));
    QCOMPARE(leftOver(), QStringList());
    QVERIFY(!QFileInfo::exists(unpackRoot()));

    // The check says so as well, and that it did not take place.
    const RunResult check = run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    QVERIFY(check.finished);
    QCOMPARE(check.status, QProcess::NormalExit);
    QVERIFY2(check.exitCode == 2, qPrintable(check.output));
    QVERIFY2(check.output.contains(QStringLiteral("CInstallationController::InitCommand() the run cannot start: %1 %2 "
                                                  "(29)\n")
                                       .arg(lockFile, cause)),
             qPrintable(check.output));
    QVERIFY(!QFileInfo::exists(target));
}

void tst_InterruptedRuns::rootWhoseNameIsNotTextIsRefused()
{
    // Two roots whose names differ in one byte that is not UTF-8, and the
    // folder both names would be read as, which holds an installed suite.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString third = base.path() + QStringLiteral("/x") + QChar(0xFFFD);
    const RunResult installed = run(m_program, third, {QStringLiteral("/S=1")});
    QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(installed.output));
    const QMap<QString, QString> before = snapshot(third, [](const QString &) { return true; });
    QVERIFY(!before.isEmpty());

    // Each run names the problem and ends; nothing is made, installed or
    // removed anywhere.
    for (const char *byte : {"377", "376"}) {
        for (const QStringList &arguments : {QStringList{QStringLiteral("/S=1")},
                                             QStringList{QStringLiteral("/S=1"), QStringLiteral("/X")}}) {
            // The root's name as bytes, which the test's own text cannot
            // carry: the shell puts it together.
            const QString script = QStringLiteral("INSTALLER_SYSROOT=\"$(printf \"%s/x\\\\$2\" \"$1\")\"; "
                                                  "export INSTALLER_SYSROOT; shift 2; exec \"$@\"");
            const RunResult result = run(QStringLiteral("/bin/sh"), third,
                                         QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), base.path(),
                                                     QLatin1String(byte), m_program}
                                             + arguments);
            QVERIFY(result.finished);
            QCOMPARE(result.status, QProcess::NormalExit);
            QVERIFY2(result.exitCode == 1, qPrintable(result.output));
            QVERIFY2(result.output.contains(QStringLiteral("INSTALLER_SYSROOT names a folder whose name is not valid "
                                                           "text")),
                     qPrintable(result.output));
        }
    }
    QCOMPARE(snapshot(third, [](const QString &) { return true; }), before);
    QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("x") + QChar(0xFFFD)});
}

QTEST_GUILESS_MAIN(tst_InterruptedRuns)
#include "tst_interruptedruns.moc"
