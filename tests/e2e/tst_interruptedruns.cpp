// The built program interrupted as a service manager or a user at a terminal
// interrupts it: SIGTERM, SIGINT and SIGHUP during a silent install cancel
// it and let it roll back, a second signal does not cut the roll-back
// short; and a second installer started on the same system root while the
// first one runs is refused without touching anything.

#include "e2esuite.h"
#include "suitefixture.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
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

} // namespace

class tst_InterruptedRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signalDuringASilentInstall_data();
    void signalDuringASilentInstall();
    void secondSignalDuringTheRollBack();
    void secondInstallerOnTheSameRoot();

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

void tst_InterruptedRuns::signalDuringASilentInstall_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_InterruptedRuns::signalDuringASilentInstall()
{
    QFETCH(int, signalNumber);
    slowDownStudio(1500);
    QProcess process;
    startInstall(process);
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    // Ended by itself, as a cancelled run, not by the signal.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 2, qPrintable(output));
    QCOMPARE(leftOver(), QStringList());
}

void tst_InterruptedRuns::secondSignalDuringTheRollBack()
{
    slowDownStudio(2000);
    QProcess process;
    startInstall(process, {QStringLiteral("/TEST")});
    const pid_t pid = pid_t(process.processId());
    QCOMPARE(::kill(pid, SIGTERM), 0);
    // The window has taken the first one and waits for the roll-back (the
    // stand-in rolls back at its next step, seconds away).
    QString output;
    const QString first = QStringLiteral("CInstallerMainWindow::terminateRun() state 4");
    QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromLocal8Bit(process.readAllStandardError())).contains(first)
                                 || process.state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(output.contains(first), qPrintable(output));
    QCOMPARE(::kill(pid, SIGINT), 0);
    QVERIFY(process.waitForFinished(120000));
    output += QString::fromLocal8Bit(process.readAllStandardError());
    // The second one found the roll-back under way and changed nothing.
    QVERIFY2(output.contains(QLatin1String("CInstallerMainWindow::terminateRun() state 7")), qPrintable(output));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 2, qPrintable(output));
    QCOMPARE(leftOver(), QStringList());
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

    // Refused at once, with Windows Installer's message for the case; a
    // silent run writes it out.
    const RunResult second = run(m_program, m_root->path(), {QStringLiteral("/S=1")});
    QVERIFY(second.finished);
    QCOMPARE(second.status, QProcess::NormalExit);
    QVERIFY2(second.exitCode == 1, qPrintable(second.output));
    QVERIFY2(second.output.contains(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation "
                                                   "failed. %1 (1618)\n")
                                        .arg(Refused)),
             qPrintable(second.output));
    // It did not touch the first one's cache, which the first run still
    // installs from.
    QVERIFY(first.state() == QProcess::Running);
    QCOMPARE(snapshot(unpackRoot(), notLogs), cache);

    // The web-update check waits its turn as well: it checks nothing and
    // answers that it found no update.
    const RunResult check = run(m_program, m_root->path(), {QStringLiteral("/CHECK_WU")});
    QVERIFY(check.finished);
    QCOMPARE(check.status, QProcess::NormalExit);
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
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

QTEST_GUILESS_MAIN(tst_InterruptedRuns)
#include "tst_interruptedruns.moc"
