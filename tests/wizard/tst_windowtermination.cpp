// SIGTERM, SIGINT and SIGHUP reaching the main window through the bridge as
// main() connects it: Cancel without a question while an operation runs, the
// end of the run once the engine reports the end of the roll-back, questions
// that are open when the request comes, and the end of a run in which no
// operation runs.

#include "wizard/completepage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/terminationsignals.h"

#include "platform/session/session.h"

#include "testsupport.h"
#include "threadsafespy.h"
#include "windowtestengine.h"
#include "windowtestrun.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <thread>

using namespace windowtest;
using testsupport::ThreadSafeSignalSpy;

namespace {

// Windows dialog answers and the Retry/Cancel button set.
constexpr int IdCancel = 2;
constexpr uint RetryCancel = 5;

// Hands a Windows Installer question to the window from a thread of its own
// and waits for the answer, as the package handler's worker does.
class Worker
{
public:
    Worker(CInstallationController *controller, const QString &text, uint buttons)
    {
        m_record = errorInfo_t::CreateShared();
        m_record->id = -1;
        m_record->text = text;
        m_record->buttons = buttons;
        m_record->result = -100;
        m_thread = std::thread([this, controller] {
            controller->userError(m_record);
            if (m_record->event.Wait(20000))
                result = m_record->result;
            m_record->Release();
        });
    }
    ~Worker() { m_thread.join(); }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    std::atomic<int> result{-1};

private:
    errorInfo_t *m_record = nullptr;
    std::thread m_thread;
};

// A run whose operation the doubles hold until it is cancelled.
struct HeldRun
{
    QString operation; // install, uninstall, repair
    bool silent = false;
    // What Windows Installer answers when the cancel ends the held step.
    uint resultOnCancel = 1602;
};

Script scriptFor(const HeldRun &run)
{
    Script script;
    if (run.operation == QLatin1String("install")) {
        script.holdStep = QStringLiteral("studio.msi");
    } else {
        script.suiteInstalled = true;
        script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
        if (run.operation == QLatin1String("uninstall"))
            script.arguments << QStringLiteral("/X");
        // Removal starts with the last package, repair with the first.
        script.holdStep = run.operation == QLatin1String("repair") ? kMainCode : kCodecsCode;
    }
    if (run.silent)
        script.arguments << QStringLiteral("/S=1");
    script.heldStepResult = run.resultOnCancel;
    return script;
}

} // namespace

Q_DECLARE_METATYPE(HeldRun)

class tst_WindowTermination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cancelsTheRunningOperation_data();
    void cancelsTheRunningOperation();
    void secondRequestWhileRollingBack();
    void openCancelQuestionCloses();
    void openInstallerQuestionIsCancelled_data();
    void openInstallerQuestionIsCancelled();
    void withoutARunningOperation_data();
    void withoutARunningOperation();
    void webUpdateCheckAlone_data();
    void webUpdateCheckAlone();

private:
    // Starts the window on the held operation and waits until the doubles
    // hold its step.
    void startHeldRun(CInstallerMainWindow &window, const HeldRun &run, Factory *factory,
                      CInstallationController *controller);

    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<CTerminationSignals> m_signals;
};

void tst_WindowTermination::initTestCase()
{
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
    qRegisterMetaType<errorInfo_t *>("errorInfo_t");
}

void tst_WindowTermination::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_signals = std::make_unique<CTerminationSignals>();
    QVERIFY(m_signals->isActive());
}

void tst_WindowTermination::cleanup()
{
    m_signals.reset();
    m_root.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_WindowTermination::startHeldRun(CInstallerMainWindow &window, const HeldRun &run, Factory *factory,
                                         CInstallationController *controller)
{
    connect(m_signals.get(), &CTerminationSignals::terminationRequested, &window,
            &CInstallerMainWindow::terminateRun);
    window.setController(controller);
    QCOMPARE(runLoop([&] { return window.wizard() && (run.silent || window.isVisible()); }), StoppedByTest);
    if (!run.silent) {
        if (run.operation == QLatin1String("repair"))
            window.initRepair();
        else
            window.startOperation();
    }
    QTRY_VERIFY(factory->handler.load() && factory->handler.load()->holding());
}

void tst_WindowTermination::cancelsTheRunningOperation_data()
{
    QTest::addColumn<HeldRun>("run");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("install") << HeldRun{QStringLiteral("install")} << int(SIGTERM)
                             << QStringList{QStringLiteral("install studio.msi")};
    QTest::newRow("silent install") << HeldRun{QStringLiteral("install"), true} << int(SIGTERM)
                                    << QStringList{QStringLiteral("install studio.msi")};
    // A cancelled removal or repair would show the completion page and wait
    // for Finish: ended from outside, it ends the run.
    QTest::newRow("uninstall") << HeldRun{QStringLiteral("uninstall")} << int(SIGINT)
                               << QStringList{QStringLiteral("uninstall ") + kCodecsCode};
    QTest::newRow("silent uninstall") << HeldRun{QStringLiteral("uninstall"), true} << int(SIGINT)
                                      << QStringList{QStringLiteral("uninstall ") + kCodecsCode};
    QTest::newRow("repair") << HeldRun{QStringLiteral("repair")} << int(SIGHUP)
                            << QStringList{QStringLiteral("repair ") + kMainCode};
}

void tst_WindowTermination::cancelsTheRunningOperation()
{
    QFETCH(HeldRun, run);
    QFETCH(int, signalNumber);
    QFETCH(QStringList, steps);

    Factory *factory = nullptr;
    auto controller = makeController(scriptFor(run), &factory);
    BoxAnswerer answerer;
    ThreadSafeSignalSpy cancelled(controller.get(), &CInstallationController::installCanceled);
    int result = 0;
    {
        CInstallerMainWindow window;
        startHeldRun(window, run, factory, controller.get());
        QSignalSpy cancelling(&window, &CInstallerMainWindow::cancelOngoingOperation);
        QCOMPARE(::raise(signalNumber), 0);
        result = runLoop();
        // The progress page shows that an install cancels; a removal or a
        // repair cannot be cancelled twice.
        QCOMPARE(cancelling.count(), run.operation == QLatin1String("install") ? 1 : 0);
        if (!run.silent && run.operation != QLatin1String("install"))
            QVERIFY(!window.wizard()->button(CMarlWizardButtons::CancelButton)->isEnabled());
    }
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_CANCELLED));
    // Nobody was asked, and the run ended only once the engine had rolled
    // the step back and reported the cancel.
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!factory->handler.load()->holding());
    QCOMPARE(factory->handler.load()->steps(), steps);
}

void tst_WindowTermination::secondRequestWhileRollingBack()
{
    const HeldRun run{QStringLiteral("install")};
    Factory *factory = nullptr;
    auto controller = makeController(scriptFor(run), &factory);
    BoxAnswerer answerer;
    ThreadSafeSignalSpy cancelled(controller.get(), &CInstallationController::installCanceled);
    int result = 0;
    {
        CInstallerMainWindow window;
        startHeldRun(window, run, factory, controller.get());
        QSignalSpy requests(m_signals.get(), &CTerminationSignals::terminationRequested);
        QSignalSpy cancelling(&window, &CInstallerMainWindow::cancelOngoingOperation);
        // Both arrive before the engine can report anything: the second one
        // finds the first one's roll-back under way.
        ::raise(SIGTERM);
        ::raise(SIGINT);
        result = runLoop();
        QCOMPARE(requests.count(), 2);
        QCOMPARE(cancelling.count(), 1);
    }
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_CANCELLED));
    QVERIFY(answerer.boxes.isEmpty());
    // Not cut short: the run waited for the cancel's report.
    QCOMPARE(cancelled.count(), 1);
}

void tst_WindowTermination::openCancelQuestionCloses()
{
    const HeldRun run{QStringLiteral("install")};
    Factory *factory = nullptr;
    auto controller = makeController(scriptFor(run), &factory);
    // The user has the cancel question open and has not answered yet.
    BoxAnswerer answerer;
    QString seenHeader;
    answerer.beforeAnswer = [&](CMarlMessageBox *box) {
        if (seenHeader.isEmpty()) {
            seenHeader = box->header();
            ::raise(SIGTERM);
        }
        return false;
    };
    ThreadSafeSignalSpy cancelled(controller.get(), &CInstallationController::installCanceled);
    int result = 0;
    {
        CInstallerMainWindow window;
        startHeldRun(window, run, factory, controller.get());
        QSignalSpy cancelling(&window, &CInstallerMainWindow::cancelOngoingOperation);
        QTimer::singleShot(0, &window, [&] { window.close(); });
        result = runLoop();
        // Cancelled once, by the request, not by an answer to the question.
        QCOMPARE(cancelling.count(), 1);
    }
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(seenHeader, QStringLiteral("Cancel installation?"));
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.open.isNull());
    QCOMPARE(cancelled.count(), 1);
}

void tst_WindowTermination::openInstallerQuestionIsCancelled_data()
{
    QTest::addColumn<HeldRun>("run");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line"); // the window's last line, if any

    // The question was open when the signal came: the run's last line says
    // how it ended, also where nothing changed.
    QTest::newRow("install, rolled back")
        << HeldRun{QStringLiteral("install")} << int(CInstallerMainWindow::EXIT_CANCELLED)
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite installation was cancelled. "
                          "Nothing was installed.");
    // A full disk is what stopped the package, whatever the answer: it rolls
    // back and answers 112. The run was cancelled as a signal cancels it,
    // and its last line says so first, then all the failure's line would.
    const QString advice = QStringLiteral("To complete Corvane Marl Suite, start the setup again and choose Repair; to "
                                          "remove it, choose Uninstall or start the setup with /X /S=1.");
    QTest::newRow("repair on a full disk")
        << HeldRun{QStringLiteral("repair"), false, 112} << int(CInstallerMainWindow::EXIT_CANCELLED)
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite repair was cancelled. There "
                          "is not enough space on the disk. Error 1310. Error writing to file. studio.msi could not "
                          "be repaired. ")
            + advice + QStringLiteral(" (112)");
    // Windows Installer answers 1603 (its rollback whole or not): a signal
    // acts as Cancel all the same, and the line says what the failure's
    // would.
    QTest::newRow("repair whose rollback could not finish")
        << HeldRun{QStringLiteral("repair"), false, 1603} << int(CInstallerMainWindow::EXIT_CANCELLED)
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Corvane Marl Suite repair was cancelled. Fatal "
                          "error during installation. Error 1310. Error writing to file. studio.msi could not be "
                          "repaired. ")
            + advice + QStringLiteral(" (1603)");
}

void tst_WindowTermination::openInstallerQuestionIsCancelled()
{
    QFETCH(HeldRun, run);
    QFETCH(int, exitCode);
    QFETCH(QString, line);

    Factory *factory = nullptr;
    auto controller = makeController(scriptFor(run), &factory);
    BoxAnswerer answerer;
    bool asked = false;
    answerer.beforeAnswer = [&](CMarlMessageBox *) {
        if (!asked) {
            asked = true;
            ::raise(SIGTERM);
        }
        return false;
    };
    platform::DebugOutputCapture debug;
    int result = 0;
    std::unique_ptr<Worker> worker;
    {
        CInstallerMainWindow window;
        startHeldRun(window, run, factory, controller.get());
        // The package asks whether to retry a file it cannot write.
        worker = std::make_unique<Worker>(controller.get(), QStringLiteral("Error 1310. Error writing to file."),
                                          RetryCancel);
        result = runLoop();
    }
    QVERIFY(asked);
    QVERIFY(answerer.boxes.isEmpty());
    // Answered as a box closed without a button: Cancel, so that Windows
    // Installer rolls back instead of going on.
    QTRY_COMPARE(worker->result.load(), IdCancel);
    worker.reset();
    QCOMPARE(result, exitCode);
    const QStringList said = debug.lines().filter(QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: "));
    QCOMPARE(said.isEmpty() ? QString() : said.last().trimmed(), line);
}

void tst_WindowTermination::withoutARunningOperation_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("close"); // signal, window (its close button) or Escape
    QTest::addColumn<int>("exitCode");

    // Before an operation started the run ends as cancelled; after one ended
    // it ends with that operation's result, without the finishing actions,
    // however it is closed: also back from the completion page, where the
    // window asks first.
    const QStringList closes{QStringLiteral("signal"), QStringLiteral("window"), QStringLiteral("Escape")};
    for (const QString &close : closes) {
        QTest::addRow("before the operation, %s", qPrintable(close))
            << QStringLiteral("before") << close << int(CInstallerMainWindow::EXIT_CANCELLED);
    }
    QTest::newRow("after a finished install, signal")
        << QStringLiteral("finished") << QStringLiteral("signal") << int(CInstallerMainWindow::EXIT_SUCCEEDED);
    QTest::newRow("after a failed install, signal")
        << QStringLiteral("failed") << QStringLiteral("signal") << int(CInstallerMainWindow::EXIT_FAILED);
    for (const QString &close : closes) {
        QTest::addRow("back after a failed removal, %s", qPrintable(close))
            << QStringLiteral("failed uninstall, back") << close << int(CInstallerMainWindow::EXIT_FAILED);
        QTest::addRow("back after a failed repair, %s", qPrintable(close))
            << QStringLiteral("failed repair, back") << close << int(CInstallerMainWindow::EXIT_FAILED);
    }
}

void tst_WindowTermination::withoutARunningOperation()
{
    QFETCH(QString, moment);
    QFETCH(QString, close);
    QFETCH(int, exitCode);

    const bool maintenance = moment.endsWith(QLatin1String(", back"));
    Script script;
    if (moment == QLatin1String("failed")) {
        script.results.insert(QStringLiteral("studio.msi"), 1603);
    } else if (maintenance) {
        script.suiteInstalled = true;
        script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
        // Removal starts with the last package, repair with the first.
        script.results.insert(moment.startsWith(QLatin1String("failed repair")) ? kMainCode : kCodecsCode, 1603);
    }
    Factory *factory = nullptr;
    auto controller = makeController(script, &factory);
    // The failure's message is answered OK, the question whether to close
    // Yes (the first button of each); nothing else may ask.
    BoxAnswerer answerer;
    int result = 0;
    {
        CInstallerMainWindow window;
        connect(m_signals.get(), &CTerminationSignals::terminationRequested, &window,
                &CInstallerMainWindow::terminateRun);
        window.setController(controller.get());
        QCOMPARE(runLoop([&] { return window.wizard() && window.isVisible(); }), StoppedByTest);
        if (moment != QLatin1String("before")) {
            ThreadSafeSignalSpy ends(controller.get(), &CInstallationController::installEnd);
            ThreadSafeSignalSpy failures(controller.get(), &CInstallationController::fatalError);
            if (moment.startsWith(QLatin1String("failed repair")))
                window.initRepair();
            else if (moment.startsWith(QLatin1String("failed uninstall")))
                window.initUninstall();
            else
                window.startOperation();
            // The operation has ended (its failure answered); the run waits
            // for Finish.
            QCOMPARE(runLoop([&] {
                         return (!ends.isEmpty() || !failures.isEmpty())
                             && window.busyState() == CInstallerMainWindow::STATE_IDLE
                             && (!maintenance || window.wizard()->currentId() == PAGE_COMPLETE)
                             && !QApplication::activeModalWidget();
                     }),
                     StoppedByTest);
        }
        if (maintenance) {
            window.wizard()->backClicked();
            QCOMPARE(window.wizard()->currentId(), int(PAGE_MAINTENANCE));
        }
        if (close == QLatin1String("signal")) {
            ::raise(SIGTERM);
        } else if (close == QLatin1String("window")) {
            QTimer::singleShot(0, &window, [&window] { window.close(); });
        } else {
            QTimer::singleShot(0, &window, [&window] {
                QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
                QTest::keyClick(target, Qt::Key_Escape);
            });
        }
        result = runLoop();
        // Finish would have hidden the window before starting the suite's
        // programs.
        QVERIFY(window.isVisible());
    }
    QCOMPARE(result, exitCode);
    // The failure's message, then the question whether to close where the
    // window or Escape closes it.
    const int failureBoxes = moment == QLatin1String("before") || moment == QLatin1String("finished") ? 0 : 1;
    QCOMPARE(answerer.boxes.size(), failureBoxes + (close == QLatin1String("signal") ? 0 : 1));
    if (close != QLatin1String("signal")) {
        QCOMPARE(answerer.boxes.last().header, QStringLiteral("Close the application?"));
        QCOMPARE(answerer.boxes.last().text, QStringLiteral("Are you sure you want to close the application?"));
    }
    QCOMPARE(factory->handler.load()->steps().isEmpty(), moment == QLatin1String("before"));
}

void tst_WindowTermination::webUpdateCheckAlone_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<int>("exitCode");

    // Before the check answered it did not take place: neither "found"
    // (1) nor "none" (0). Once it answered, the answer stands.
    QTest::newRow("before the answer") << QStringLiteral("before") << int(CInstallerMainWindow::EXIT_NOT_CHECKED);
    QTest::newRow("after an update was found") << QStringLiteral("found")
                                               << int(CInstallerMainWindow::EXIT_UPDATE_FOUND);
    QTest::newRow("after none was found") << QStringLiteral("none") << int(CInstallerMainWindow::EXIT_NO_UPDATE);
}

void tst_WindowTermination::webUpdateCheckAlone()
{
    QFETCH(QString, moment);
    QFETCH(int, exitCode);

    CInstallerMainWindow window;
    connect(m_signals.get(), &CTerminationSignals::terminationRequested, &window,
            &CInstallerMainWindow::terminateRun);
    // Without a controller the window only notes what the run does.
    window.setOperationType(CInstallationController::OPERATION_WEB_UPDATE_CHECK);
    QTimer::singleShot(0, &window, [&] {
        if (moment != QLatin1String("before")) {
            window.silentWuCheckResult(moment == QLatin1String("found"));
            // The request comes while the loop is still to end; it is
            // handled here, as the bridge would hand it on.
            window.terminateRun();
        } else {
            ::raise(SIGTERM);
        }
    });
    QCOMPARE(runLoop(), exitCode);
}

QTEST_MAIN(tst_WindowTermination)
#include "tst_windowtermination.moc"
