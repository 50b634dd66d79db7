// The window's messages on the whole road: the real main window and
// controller, a payload of real packages and the Windows Installer stand-in,
// with the package's questions scripted in msi-behaviour.ini and the
// message boxes answered as a user would.

#include "engine/installationcontroller.h"
#include "engine/resourcehandler.h"
#include "config/installationsettings.h"
#include "wizard/completepage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/terminationsignals.h"

#include "platform/registry/registry.h"
#include "platform/session/session.h"

#include "e2esuite.h"
#include "payloadfactory.h"
#include "suitefixture.h"
#include "testsupport.h"
#include "threadsrefused.h"
#include "windowtestrun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace suitefixture;
using namespace windowtest;
using testsupport::ControllerPtr;
using testsupport::PayloadFactory;

namespace {

// What a run's last line says of each part: the names it lists as staying
// (or repaired), those it names as not installed (could not be installed,
// not installed, not reached), and those a repair could not repair (rolled
// back, so installed still).
struct PartsSaid
{
    QStringList stay;
    QStringList notInstalled;
    QStringList notRepaired;
};

QStringList namesAfter(const QString &line, const QString &lead)
{
    const qsizetype at = line.indexOf(lead);
    if (at < 0)
        return {};
    const qsizetype start = at + lead.size();
    const qsizetype end = line.indexOf(QLatin1String(". "), start);
    const QString list = (end < 0 ? line.mid(start) : line.mid(start, end - start)).chopped(end < 0 ? 1 : 0);
    return list.split(QStringLiteral(", "));
}

PartsSaid partsSaid(const QString &line)
{
    PartsSaid said;
    said.stay = namesAfter(line, QStringLiteral("These parts stay installed on your computer: "))
        + namesAfter(line, QStringLiteral("These parts were repaired: "));
    said.notInstalled = namesAfter(line, QStringLiteral("These parts are not installed: "));
    for (const QString &name : {QStringLiteral("Corvane Studio"), QStringLiteral("Corvane Codecs")}) {
        if (line.contains(name + QStringLiteral(" could not be installed.")))
            said.notInstalled << name;
        if (line.contains(name + QStringLiteral(" could not be repaired.")))
            said.notRepaired << name;
    }
    said.stay.sort();
    said.notInstalled.sort();
    return said;
}

// The configuration of the payload, as UTF-16LE text with a byte-order mark.
QString readConfiguration(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll().mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

class tst_WindowMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void packageQuestionAnsweredRetry_data();
    void packageQuestionAnsweredRetry();
    void cancelQuestionDuringAnInstall();
    void failureAfterAShownErrorGivesItsCode();
    void cancelOnAFullDiskQuestion_data();
    void cancelOnAFullDiskQuestion();
    void signalOnAnOpenQuestion_data();
    void signalOnAnOpenQuestion();
    void mediaFeaturePackMessage();

private:
    ControllerPtr controller(const QString &program) const;
    // Shows the window and waits until the wizard of the install is up.
    void startWizard(CInstallerMainWindow &window, CInstallationController *controller);
    QString installedFile(const QString &relative) const;

    QTemporaryDir m_work;
    QString m_program;
    QString m_mediaCheckProgram;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_WindowMessages::initTestCase()
{
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
    qRegisterMetaType<errorInfo_t *>("errorInfo_t");
    QVERIFY(m_work.isValid());
    Suite suite(m_work.path());
    QString error;
    QVERIFY2(buildTwoPackageSuite(suite, &error), qPrintable(error));
    m_program = suite.makePayloadProgram(&error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));

    // The same suite asking for the media components check.
    QString configuration = readConfiguration(suite.payloadFolder() + QStringLiteral("/Installer/Configuration.icf"));
    QVERIFY(configuration.contains(QLatin1String("[GENERAL]\r\n")));
    configuration.replace(QStringLiteral("[GENERAL]\r\n"), QStringLiteral("[GENERAL]\r\nEXECUTEWMFCHECK=1\r\n"));
    configuration.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QVERIFY(suite.setConfiguration(configuration));
    m_mediaCheckProgram = suite.makePayloadProgram(&error, QString(), m_work.filePath(QStringLiteral("media.exe")));
    QVERIFY2(!m_mediaCheckProgram.isEmpty(), qPrintable(error));
}

void tst_WindowMessages::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_WindowMessages::cleanup()
{
    m_root.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

ControllerPtr tst_WindowMessages::controller(const QString &program) const
{
    return ControllerPtr(new CInstallationController(std::make_unique<PayloadFactory>(program)));
}

void tst_WindowMessages::startWizard(CInstallerMainWindow &window, CInstallationController *controller)
{
    window.setController(controller);
    // The copy dialog comes and goes first.
    QCOMPARE(runLoop([&] { return window.wizard() && window.isVisible() && !copyDialogExists(); }),
             StoppedByTest);
    QCOMPARE(window.operationType(), int(CInstallationController::OPERATION_INSTALL));
}

QString tst_WindowMessages::installedFile(const QString &relative) const
{
    return m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/") + relative);
}

void tst_WindowMessages::packageQuestionAnsweredRetry_data()
{
    // Without a thread for the controller, its work is done on the
    // window's thread, and the question is shown and answered all the same.
    QTest::addColumn<bool>("noControllerThread");
    QTest::newRow("controller thread") << false;
    QTest::newRow("no controller thread") << true;
}

void tst_WindowMessages::packageQuestionAnsweredRetry()
{
    QFETCH(bool, noControllerThread);
    // The package reports files in use (answered without a question) and
    // then asks to retry or cancel, in a text of its own.
    const QString question = QStringLiteral("Studio cannot write <b>studio.txt</b>: "
                                            "<a href=\"file:///tmp\">the disk</a> is busy.");
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1.install]\n"
                                                  "message1=filesinuse;0x0;1: Corvane Studio 2: studio.exe\n"
                                                  "message2=error;0x5;%2\n")
                                       .arg(kStudioCode, question)
                                       .toUtf8()));
    auto engine = controller(m_program);
    BoxAnswerer answerer({QMessageBox::Retry});
    CInstallerMainWindow window;
    // The window starts the controller first.
    if (noControllerThread)
        testsupport::refuseNextThreadStartHere();
    startWizard(window, engine.get());
    if (noControllerThread)
        QCOMPARE(testsupport::refusedThreadStarts(), 1);
    QSignalSpy ends(engine.get(), &CInstallationController::installEnd);
    window.startOperation();
    QCOMPARE(runLoop([&] { return !ends.isEmpty(); }, 120000), StoppedByTest);

    // One box: the package's question, as it stands, with its own buttons.
    QCOMPARE(answerer.boxes.size(), 1);
    const BoxAnswerer::Box &box = answerer.boxes.first();
    QCOMPARE(box.header, QStringLiteral("Installer"));
    QCOMPARE(box.text, question);
    QVERIFY(box.links.isEmpty());
    QCOMPARE(box.buttonTexts, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Retry")}));
    // An error of the package's: the error picture.
    QCOMPARE(box.iconKind, 3);
    QVERIFY(!box.hasParent);
    QCOMPARE(box.titleBarColor, CMarlDialogTitleBar::Blue);

    // The files in use asked nobody, and Retry let the install go on to its
    // end.
    QVERIFY(QFile::exists(installedFile(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(QFile::exists(installedFile(QStringLiteral("Codecs/codecs.txt"))));
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(uninstallEntryExists(kCodecsCode));
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
}

void tst_WindowMessages::cancelQuestionDuringAnInstall()
{
    // Slow steps, so that the question comes while the package installs.
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1.install]\ndelay=300\n").arg(kStudioCode).toUtf8()));
    auto engine = controller(m_program);
    BoxAnswerer answerer({QMessageBox::Yes});
    int result = 0;
    {
        CInstallerMainWindow window;
        startWizard(window, engine.get());
        QSignalSpy progress(engine.get(), &CInstallationController::installProgress);
        window.startOperation();
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_INSTALLING);
        QCOMPARE(runLoop([&] { return !progress.isEmpty(); }, 60000), StoppedByTest);
        // The caption bar's close button asks as the wizard's Cancel does.
        QTimer::singleShot(0, &window, [&] { window.close(); });
        result = runLoop({}, 120000);
    }
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(answerer.boxes.size(), 1);
    const BoxAnswerer::Box &box = answerer.boxes.first();
    QCOMPARE(box.header, QStringLiteral("Cancel installation?"));
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to cancel the Corvane Marl Suite installation?"));
    QCOMPARE(box.buttonTexts, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    QVERIFY(box.hasParent);
    // The cancelled package was rolled back.
    QVERIFY(!QFile::exists(installedFile(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_WindowMessages::failureAfterAShownErrorGivesItsCode()
{
    // The package sends an error, which the window shows, then fails.
    const QString error = QStringLiteral("Studio needs a newer player");
    QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                   QStringLiteral("[%1]\nresult=1603\nmessage1=error;0x0;%2\n")
                                       .arg(kStudioCode, error)
                                       .toUtf8()));
    auto engine = controller(m_program);
    BoxAnswerer answerer({QMessageBox::Ok});
    platform::DebugOutputCapture debug;
    CInstallerMainWindow window;
    startWizard(window, engine.get());
    window.startOperation();
    QCOMPARE(runLoop([&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, 120000), StoppedByTest);

    // The error was the one message; the completion page tells the
    // failure, and the debug output its code, with the error it stands for.
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().text, error);
    const QStringList said = debug.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QCOMPARE(said.value(said.size() - 1),
             QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. Fatal error "
                            "during installation. %1 (1603)")
                 .arg(error));
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_WindowMessages::cancelOnAFullDiskQuestion_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("SIGTERM") << true;
    QTest::newRow("Cancel") << false;
}

// The repair's question whether to retry writing to a full disk, answered
// Cancel by the person or for a run ended by SIGTERM: the package gives
// up with the disk's code and rolls back, and the run ends as cancelled
// either way, with the same code and the same first words.
void tst_WindowMessages::cancelOnAFullDiskQuestion()
{
    QFETCH(bool, bySignal);
    {
        auto engine = ControllerPtr(new CInstallationController(
            std::make_unique<PayloadFactory>(m_program, QStringList{QStringLiteral("/S=1")})));
        CInstallerMainWindow window;
        window.setController(engine.get());
        QCOMPARE(runLoop({}, 120000), 0);
    }
    // Studio's folder on a small disk, full once its files are back,
    // damaged: the repair lays each out again.
    const QString folder = installedFile(QStringLiteral("Studio"));
    QMap<QString, QByteArray> files;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &name : names) {
        files.insert(name, testsupport::readFile(folder + QLatin1Char('/') + name));
        QVERIFY(QFile::remove(folder + QLatin1Char('/') + name));
    }
    QVERIFY(files.contains(QStringLiteral("studio.txt")));
    e2esuite::SmallDisk disk(folder, "256k");
    if (!disk.mounted()) {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY(testsupport::writeFile(folder + QLatin1Char('/') + it.key(), it.value()));
        QSKIP("a tmpfs is mounted only where the tests run as root");
    }
    for (auto it = files.begin(); it != files.end(); ++it) {
        it.value().prepend("damaged ");
        QVERIFY(testsupport::writeFile(folder + QLatin1Char('/') + it.key(), it.value()));
    }
    {
        QFile filler(folder + QStringLiteral("/filler.bin"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    CTerminationSignals termination;
    QVERIFY(termination.isActive());
    BoxAnswerer answerer({QMessageBox::Cancel});
    QString asked;
    answerer.beforeAnswer = [&](CMarlMessageBox *box) {
        if (asked.isEmpty()) {
            asked = box->text();
            if (bySignal)
                ::raise(SIGTERM);
        }
        return !bySignal;
    };
    auto engine = controller(m_program);
    platform::DebugOutputCapture debug;
    int result = 0;
    int pageResult = -1;
    {
        CInstallerMainWindow window;
        connect(&termination, &CTerminationSignals::terminationRequested, &window, &CInstallerMainWindow::terminateRun);
        window.setController(engine.get());
        QCOMPARE(runLoop([&] {
                     return window.wizard() && window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE;
                 }),
                 StoppedByTest);
        window.initRepair();
        // The person's run ends on its completion page, left as a person
        // leaves it.
        bool left = false;
        result = runLoop(
            [&] {
                auto *complete = qobject_cast<CCompletePage *>(window.wizard()->page(PAGE_COMPLETE));
                if (!left && complete && window.wizard()->currentId() == PAGE_COMPLETE
                    && complete->result() != CCompletePage::RESULT_RUNNING
                    && window.busyState() == CInstallerMainWindow::STATE_IDLE) {
                    left = true;
                    pageResult = complete->result();
                    QTimer::singleShot(0, &window, [&window] { window.cancelClicked(); });
                }
                return false;
            },
            120000);
    }
    QVERIFY2(asked.contains(QLatin1String("Error 1310")), qPrintable(asked));
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_CANCELLED));
    if (!bySignal)
        QCOMPARE(pageResult, int(CCompletePage::RESULT_CANCELLED));
    // The run's own last line says first that the repair was cancelled,
    // then which part could not be repaired, and the disk's code.
    const QStringList said = debug.lines().filter(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: "));
    QVERIFY(!said.isEmpty());
    const QString line = said.last().trimmed();
    QVERIFY2(line.startsWith(QLatin1String("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite repair was "
                                           "cancelled. "))
                 && line.contains(QLatin1String("Corvane Studio could not be repaired."))
                 && line.endsWith(QLatin1String(" (112)")),
             qPrintable(line));
    // Rolled back: Studio as it was, damaged.
    QCOMPARE(testsupport::readFile(folder + QStringLiteral("/studio.txt")), files.value(QStringLiteral("studio.txt")));
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(uninstallEntryExists(kCodecsCode));
    QFile::remove(folder + QStringLiteral("/filler.bin"));
}

void tst_WindowMessages::signalOnAnOpenQuestion_data()
{
    QTest::addColumn<QString>("operation"); // install, or repair of the installed suite
    QTest::addColumn<QString>("asking");    // the product code whose step asks
    QTest::addColumn<uint>("type");         // the question's button set
    QTest::addColumn<QString>("extra");     // more of the step's behaviour
    QTest::addColumn<int>("button");        // the button that stops the run
    QTest::addColumn<int>("buttonExit");    // the exit code after it
    QTest::addColumn<QString>("firstWords"); // how a cancel's line begins

    const QString installCancelled = QStringLiteral("Corvane Marl Suite installation was cancelled. ");
    const QString repairCancelled = QStringLiteral("Corvane Marl Suite repair was cancelled. ");
    QTest::newRow("Retry/Cancel") << "install" << kCodecsCode << 0x5u << QString() << int(QMessageBox::Cancel) << 2
                                  << installCancelled;
    // An OK message before the step fails.
    QTest::newRow("OK") << "install" << kCodecsCode << 0x0u << QStringLiteral("result=1603\n")
                        << int(QMessageBox::Ok) << 1 << installCancelled;
    // Abort fails the step (1603) and rolls it back: a person's Abort is a
    // failure, a signal's a cancel.
    QTest::newRow("Abort/Retry/Ignore") << "install" << kCodecsCode << 0x2u << QString() << int(QMessageBox::Abort)
                                        << 1 << installCancelled;
    // No lets the step go on: the person's run installs the suite.
    QTest::newRow("Yes/No") << "install" << kCodecsCode << 0x4u << QString() << int(QMessageBox::No) << 0
                            << installCancelled;
    // The first step of a repair: nothing is repaired yet.
    QTest::newRow("Retry/Cancel, repair") << "repair" << kStudioCode << 0x5u << QString()
                                          << int(QMessageBox::Cancel) << 2 << repairCancelled;
    QTest::newRow("Abort/Retry/Ignore, repair") << "repair" << kCodecsCode << 0x2u << QString()
                                                << int(QMessageBox::Abort) << 1 << repairCancelled;
}

// A signal while one of Windows Installer's questions is open answers it
// as a box closed without a button and ends the run as cancelled (exit code
// 2), whatever the package answers to that; the run's last line is the
// program's own, says first that the run was cancelled, and names each
// part with its true state as the line of the run whose question a person
// answered does. A person's Cancel ends the run alike.
void tst_WindowMessages::signalOnAnOpenQuestion()
{
    QFETCH(QString, operation);
    QFETCH(QString, asking);
    QFETCH(uint, type);
    QFETCH(QString, extra);
    QFETCH(int, button);
    QFETCH(int, buttonExit);
    QFETCH(QString, firstWords);

    struct Run
    {
        int exitCode = -1;
        QString line;
        bool studio = false;
        bool codecs = false;
    };
    QList<Run> runs;
    for (const bool bySignal : {false, true}) {
        // A root of its own for each run (the one before let go first: it
        // puts back the root it found).
        m_root.reset();
        m_root = std::make_unique<testsupport::TempSystemRoot>();
        const bool repair = operation == QLatin1String("repair");
        if (repair) {
            auto engine = ControllerPtr(new CInstallationController(
                std::make_unique<PayloadFactory>(m_program, QStringList{QStringLiteral("/S=1")})));
            CInstallerMainWindow window;
            window.setController(engine.get());
            QCOMPARE(runLoop({}, 120000), 0);
        }
        QVERIFY(testsupport::writeFile(m_root->filePath(QStringLiteral("msi-behaviour.ini")),
                                       QStringLiteral("[%1.%2]\nmessage1=error;0x%3;The disk is busy\n%4")
                                           .arg(asking, repair ? QStringLiteral("repair") : QStringLiteral("install"))
                                           .arg(type, 0, 16)
                                           .arg(extra)
                                           .toUtf8()));
        CTerminationSignals termination;
        QVERIFY(termination.isActive());
        BoxAnswerer answerer({button});
        bool asked = false;
        if (bySignal) {
            answerer.beforeAnswer = [&](CMarlMessageBox *box) {
                if (!asked && box->text() == QLatin1String("The disk is busy")) {
                    asked = true;
                    ::raise(SIGTERM);
                }
                return !asked;
            };
        }
        platform::DebugOutputCapture debug;
        auto engine = controller(m_program);
        Run run;
        {
            CInstallerMainWindow window;
            connect(&termination, &CTerminationSignals::terminationRequested, &window,
                    &CInstallerMainWindow::terminateRun);
            window.setController(engine.get());
            if (repair) {
                QCOMPARE(runLoop([&] {
                             return window.wizard() && window.isVisible()
                                 && window.wizard()->currentId() == PAGE_MAINTENANCE;
                         }),
                         StoppedByTest);
                window.initRepair();
            } else {
                QCOMPARE(runLoop([&] { return window.wizard() && window.isVisible() && !copyDialogExists(); }),
                         StoppedByTest);
                window.startOperation();
            }
            // A run whose operation ends with success has its result (it
            // ends with 0 once the person leaves its page); one that ends
            // otherwise is finished on its completion page.
            QSignalSpy succeeded(engine.get(), &CInstallationController::installEnd);
            bool finished = false;
            run.exitCode = runLoop(
                [&] {
                    if (!succeeded.isEmpty())
                        return true;
                    auto *complete =
                        qobject_cast<CCompletePage *>(window.wizard() ? window.wizard()->page(PAGE_COMPLETE) : nullptr);
                    if (!finished && complete && window.wizard()->currentId() == PAGE_COMPLETE
                        && complete->result() != CCompletePage::RESULT_RUNNING
                        && window.busyState() == CInstallerMainWindow::STATE_IDLE) {
                        finished = true;
                        QTimer::singleShot(0, &window, [&window] { window.cancelClicked(); });
                    }
                    return false;
                },
                120000);
            if (run.exitCode == StoppedByTest)
                run.exitCode = int(CInstallerMainWindow::EXIT_SUCCEEDED);
        }
        if (bySignal)
            QVERIFY(asked);
        const QStringList said = debug.lines().filter(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: "));
        run.line = said.isEmpty() ? QString() : said.last().trimmed();
        run.studio = uninstallEntryExists(kStudioCode);
        run.codecs = uninstallEntryExists(kCodecsCode);
        QCOMPARE(QFile::exists(installedFile(QStringLiteral("Studio/studio.txt"))), run.studio);
        QCOMPARE(QFile::exists(installedFile(QStringLiteral("Codecs/codecs.txt"))), run.codecs);
        runs << run;
    }
    const Run &answered = runs.at(0);
    const Run &signalled = runs.at(1);
    QVERIFY2(answered.exitCode == buttonExit,
             qPrintable(QStringLiteral("exit code %1: %2").arg(answered.exitCode).arg(answered.line)));
    // A signal acts as Cancel, whatever the package made of the answer.
    QVERIFY2(signalled.exitCode == int(CInstallerMainWindow::EXIT_CANCELLED),
             qPrintable(QStringLiteral("exit code %1: %2").arg(signalled.exitCode).arg(signalled.line)));
    // The program's own last line, always, and it says first that the run
    // was cancelled; so does the line of the run a person cancelled.
    const QString lineStart = QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: ") + firstWords;
    QVERIFY2(signalled.line.startsWith(lineStart), qPrintable(signalled.line));
    if (answered.exitCode == int(CInstallerMainWindow::EXIT_CANCELLED))
        QVERIFY2(answered.line.startsWith(lineStart), qPrintable(answered.line));
    // Each line names each part with its true state: what stays installed
    // (or was repaired) is installed, what it names as not installed is
    // not.
    for (const Run &run : runs) {
        if (run.line.isEmpty())
            continue;
        const PartsSaid said = partsSaid(run.line);
        for (const QString &name : said.stay)
            QVERIFY2(name == QLatin1String("Corvane Studio") ? run.studio : run.codecs, qPrintable(run.line));
        for (const QString &name : said.notInstalled)
            QVERIFY2(!(name == QLatin1String("Corvane Studio") ? run.studio : run.codecs), qPrintable(run.line));
        for (const QString &name : said.notRepaired)
            QVERIFY2(name == QLatin1String("Corvane Studio") ? run.studio : run.codecs, qPrintable(run.line));
        if (operation == QLatin1String("install")) {
            // An install's line names every part.
            QCOMPARE(said.stay.size() + said.notInstalled.size(), 2);
        } else {
            // A repair's names the part whose step asked as not repaired,
            // or, cancelled at its first step, says that nothing was.
            const QString asked = asking == kStudioCode ? QStringLiteral("Corvane Studio")
                                                        : QStringLiteral("Corvane Codecs");
            const bool nothingRepaired = run.line.contains(QLatin1String("Nothing was repaired."))
                && said.stay.isEmpty() && said.notRepaired.isEmpty();
            QVERIFY2(said.notRepaired == QStringList{asked} || nothingRepaired, qPrintable(run.line));
        }
    }
    // Where both runs left the machine alike, their lines name the same
    // parts alike, part by part.
    if (!answered.line.isEmpty() && answered.studio == signalled.studio && answered.codecs == signalled.codecs) {
        const PartsSaid a = partsSaid(answered.line);
        const PartsSaid b = partsSaid(signalled.line);
        QCOMPARE(b.stay, a.stay);
        QCOMPARE(b.notInstalled, a.notInstalled);
        QCOMPARE(b.notRepaired, a.notRepaired);
    }
}

void tst_WindowMessages::mediaFeaturePackMessage()
{
    m_root->writeSystemIni("[system]\nportableDevices=false\n");
    auto engine = controller(m_mediaCheckProgram);
    BoxAnswerer answerer;
    int result = 0;
    {
        CInstallerMainWindow window;
        window.setController(engine.get());
        result = runLoop({}, 60000);
    }
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_FAILED));
    QCOMPARE(answerer.boxes.size(), 1);
    const BoxAnswerer::Box &box = answerer.boxes.first();
    QCOMPARE(box.header, QStringLiteral("Windows Media Feature Pack needed"));
    // The one rich message: the address is a link, not text.
    QCOMPARE(box.textFormat, Qt::RichText);
    QCOMPARE(box.text, QStringLiteral("Corvane Marl Suite requires that the Media Feature Pack for N and KN editions "
                                      "of Windows 7 is installed on your computer. You can download the pack from "
                                      "Microsoft. After installing the pack, you can try to install Corvane Marl "
                                      "Suite again."));
    QCOMPARE(box.links, QStringList{QStringLiteral("https://www.microsoft.com/")});
    QCOMPARE(box.buttonTexts, QStringList{QStringLiteral("OK")});
    QVERIFY(!QFile::exists(installedFile(QStringLiteral("Studio/studio.txt"))));
}

QTEST_MAIN(tst_WindowMessages)
#include "tst_windowmessages.moc"
