// The main window's messages, shown in the widget set's message box: the
// messages that end a run, a failed operation, the answers to Windows
// Installer's errors and warnings, the cancel questions and how a run ends.

#include "wizard/completepage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/installerwizardpage.h"

#include "platform/errors.h"
#include "platform/system/instancelock.h"
#include "platform/session/session.h"
#include "widgets/marldialogtitlebar.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marlmessagebox.h"

#include "testsupport.h"
#include "windowtestengine.h"
#include "windowtestrun.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <thread>

using namespace windowtest;
using testsupport::plainText;

namespace {

using FinalMessage = std::function<void(CInstallerMainWindow &)>;

// Hands a record to the window from a thread of its own and waits for the
// answer, as the package handler's worker does.
class Worker
{
public:
    // Builds the record the window is to answer and starts a thread that hands it over at once, so
    // constructing a Worker begins the exchange. The test then only spins the event loop until
    // done turns true. The thread blocks on the record's event, with the wait capped at 20000,
    // until the window signals it.
    Worker(CInstallationController *controller, int id, const QString &text, uint buttons, uint kind = 0)
    {
        m_record = errorInfo_t::CreateShared();
        m_record->id = id;
        m_record->text = text;
        m_record->buttons = buttons;
        m_record->kind = kind;
        // Seeds the record's result with a value that no expected answer in these rows uses. A
        // record that is signalled without a result being set therefore stays distinguishable from
        // every real answer.
        m_record->result = -100;
        // The thread captures this and the controller. Each test declares the controller before
        // the Worker, so the controller is destroyed only after the destructor's join has ended
        // the thread.
        m_thread = std::thread([this, controller] {
            // Emitted from the worker thread rather than the GUI thread, as the package handler's
            // worker does. initTestCase registers errorInfo_t * so that the pointer can travel in
            // a signal that crosses threads.
            emit controller->installerError(m_record);
            // A bounded wait: if the window never signals the event, answered stays false and the
            // test's QVERIFY(worker.answered) fails. Without the bound, the destructor's join
            // would hang instead.
            answered = m_record->event.Wait(20000);
            // Only an answered record's result is copied. If the wait runs out, result keeps its
            // initial -1.
            if (answered)
                result = m_record->result;
            // Release is called whether or not the window answered. The thread reads nothing from
            // the record after this.
            m_record->Release();
            // Set last, after answered, result and the release. A test that sees done true can
            // therefore read the other two fields as final.
            done = true;
        });
    }
    // Joins the thread. Because the wait in it is bounded, the join returns at the latest once
    // that wait runs out.
    ~Worker() { m_thread.join(); }

    // The three flags are atomics because the worker thread writes them while the GUI thread reads
    // them inside runLoop's predicate and the checks after it.
    std::atomic<bool> done{false};
    std::atomic<bool> answered{false};
    std::atomic<int> result{-1};

private:
    // The record handed to the window. The thread alone calls Release on it, once per Worker.
    errorInfo_t *m_record = nullptr;
    std::thread m_thread;
};

// Presses Return in every box as it opens, where the box has the keyboard
// focus; records the header and the text of the button that had it.
class ReturnPresser : public QObject
{
public:
    // A timer polls for the active modal widget; whenever it is a visible CMarlMessageBox, the
    // presser records what the box offers and clicks Return. The box is thus answered through its
    // keyboard default rather than through BoxAnswerer. Each tick that still finds the box visible
    // records again. The one-entry lists the tests compare therefore rely on Return closing the
    // box before the next tick.
    ReturnPresser()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Only this widget set's box counts. Any other modal widget, or none at all, leaves
            // the tick idle.
            auto *box = qobject_cast<CMarlMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QWidget *focus = box->focusWidget();
            // headers, focused and highlighted grow together, with one entry per box found open on
            // a tick.
            headers << box->header();
            auto *button = qobject_cast<QAbstractButton *>(focus);
            // An empty string stands for focus that is on no button, or for no focus at all.
            focused << (button ? button->text() : QString());
            // The focused button is the one drawn as positive, alone.
            QStringList positive;
            for (QAbstractButton *candidate : box->buttons()) {
                auto *gradient = qobject_cast<CMarlGradientButton *>(candidate);
                if (gradient && gradient->buttonType() == CMarlGradientButton::Positive)
                    positive << gradient->text();
            }
            // Joining with '+' makes two positive buttons read "A+B", which fails a comparison
            // against a single name. A box with no positive button gives an empty string.
            highlighted << positive.join(QLatin1Char('+'));
            // Without a focused widget the key goes to the box itself.
            QTest::keyClick(focus ? focus : box, Qt::Key_Return);
        });
        // Starts at construction, so the presser watches for boxes from before the window exists
        // until the presser is destroyed at the end of the test.
        m_timer.start();
    }

    QStringList headers;
    QStringList focused;
    QStringList highlighted;

private:
    QTimer m_timer;
};

// Flattens the boxes the answerer saw into "header|text" pieces joined by "||". A test can then
// compare all boxes, in order, with one string. An empty list gives an empty string, which matches
// the rows that expect no box (QString()).
QString joined(const QList<BoxAnswerer::Box> &boxes)
{
    QStringList seen;
    for (const BoxAnswerer::Box &box : boxes)
        seen << box.header + QLatin1Char('|') + box.text;
    return seen.join(QLatin1String("||"));
}

} // namespace

// Runs CInstallerMainWindow against a scripted controller and checks the message boxes it shows:
// header, text, buttons, picture, title-bar colour and text format. It also checks the answer sent
// back to Windows Installer, the completion page and the exit code each run ends with.
class tst_InstallerMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finalMessages_data();
    void finalMessages();
    void operationFailed_data();
    void operationFailed();
    void runCannotTakeTheRoot_data();
    void runCannotTakeTheRoot();
    void installerErrorAnswers_data();
    void installerErrorAnswers();
    void installerErrorKinds_data();
    void installerErrorKinds();
    void installerErrorReturn_data();
    void installerErrorReturn();
    void installerErrorTexts_data();
    void installerErrorTexts();
    void installerErrorWithoutMessages_data();
    void installerErrorWithoutMessages();
    void cancelQuestions_data();
    void cancelQuestions();
    void questionsDefaultToNo_data();
    void questionsDefaultToNo();
    void operationEndTellsWhatItLeft_data();
    void operationEndTellsWhatItLeft();
    void finishEndsTheRun_data();
    void finishEndsTheRun();

private:
    // Starts a run with the doubles and waits until its wizard exists.
    void startWizardRun(CInstallerMainWindow &window, CInstallationController *controller, bool visible = true);

    // A temporary system root, made afresh in init for each row and dropped in cleanup. Lock files
    // and anything else a run writes therefore never carry over between rows.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_InstallerMessages::initTestCase()
{
    // Signals of the controller carry these types, including installerError raised from a Worker's
    // own thread. Registering them lets Qt pass such arguments through a queued connection.
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
    qRegisterMetaType<errorInfo_t *>("errorInfo_t");
}

void tst_InstallerMessages::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_InstallerMessages::cleanup()
{
    // Drops the root first. After that, every window and box a row opened must already be gone;
    // otherwise the row has left a top-level widget behind and this check fails.
    m_root.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_InstallerMessages::startWizardRun(CInstallerMainWindow &window, CInstallationController *controller,
                                           bool visible)
{
    // setController starts the run. runLoop spins the event loop until the predicate holds and
    // then returns StoppedByTest. Here that means the wizard exists and the window's visibility
    // matches visible, which is false for a fully silent run.
    window.setController(controller);
    QCOMPARE(runLoop([&] { return window.wizard() && window.isVisible() == visible; }), StoppedByTest);
}

void tst_InstallerMessages::finalMessages_data()
{
    // Each row calls one method on a bare window, with no controller set. That call alone must
    // show a single box and end the run.
    QTest::addColumn<FinalMessage>("message");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasParent");
    QTest::addColumn<int>("iconKind");
    QTest::addColumn<QStringList>("links");

    const QString product = QStringLiteral("Corvane Marl Suite");
    // Columns after the call: the box header, its text, whether the box has the window as parent,
    // the picture kind (3 pairs with the Error picture and 4 with Information, as
    // installerErrorKinds shows), and the links a rich-text box carries.
    QTest::newRow("custom action failed")
        << FinalMessage([](CInstallerMainWindow &w) { w.customActionFailed(1603); })
        << QStringLiteral("Critical error") << QStringLiteral("Crital error (code: 1603). Cannot proceed.") << true << 3
        << QStringList();
    QTest::newRow("newer version installed")
        << FinalMessage([](CInstallerMainWindow &w) { w.newerVersionInstalled(); })
        << QStringLiteral("Corvane Marl Suite already installed.")
        << QStringLiteral("The version of Corvane Marl Suite already installed on this computer is newer than the one "
                          "you are trying to install. Installation will not continue.")
        << true << 4
        << QStringList();
    // Unlike the custom action, newer version and initialisation failed rows, this box and the
    // showInitError boxes have no parent.
    QTest::newRow("unknown start-up mode")
        << FinalMessage([](CInstallerMainWindow &w) { w.unknownStartupMode(); })
        << QStringLiteral("Initialisation failed") << QStringLiteral("Installer can not proceed.") << false << 3
        << QStringList();
    QTest::newRow("initialisation failed")
        << FinalMessage([](CInstallerMainWindow &w) {
               // Setting the operation type to OPERATION_INIT_FAILED is on its own enough to raise
               // the message and end the run.
               w.setOperationType(CInstallationController::OPERATION_INIT_FAILED);
           })
        << QStringLiteral("Initialising failed") << QStringLiteral("Unable to proceed with the Installer execution.")
        << true << 3
        << QStringList();
    QTest::newRow("20123") << FinalMessage([](CInstallerMainWindow &w) { w.showInitError(20123); }) << product
                           << QStringLiteral("You do not have sufficient privileges to complete this installation. "
                                             "Log on as an administrator and retry installation.")
                           << false << 4
        << QStringList();
    QTest::newRow("20126") << FinalMessage([](CInstallerMainWindow &w) { w.showInitError(20126); }) << product
                           << QStringLiteral("This operating system is not supported. Installation will not continue.")
                           << false << 4
        << QStringList();
    // The extra argument is placed into the text, so "2" appears as "Service Pack 2".
    QTest::newRow("20127") << FinalMessage([](CInstallerMainWindow &w) {
        w.showInitError(20127, QStringLiteral("2"));
    }) << product
                           << QStringLiteral("This installation requires at least Service Pack 2 for your operating "
                                             "system. You must update the Windows Service Pack before installation "
                                             "can continue.")
                           << false << 4
        << QStringList();
    QTest::newRow("20185") << FinalMessage([](CInstallerMainWindow &w) {
        // The name argument appears twice in the text, and the product name fills the rest.
        w.showInitError(20185, QStringLiteral("Other Studio"));
    }) << product
                           << QStringLiteral("Installation found Other Studio on this computer. Installation was "
                                             "cancelled because Other Studio and Corvane Marl Suite cannot function "
                                             "flawlessly on the same computer. To use Corvane Marl Suite on this "
                                             "computer, uninstall the other software.")
                           << false << 4
        << QStringList();
    // A name from outside is text, not markup.
    QTest::newRow("20185 with markup in the name")
        << FinalMessage([](CInstallerMainWindow &w) {
               // The expected text holds the tags character for character. Since finalMessages
               // requires Qt::PlainText for every row without links, the name is shown as typed
               // characters and never rendered.
               w.showInitError(20185, QStringLiteral("<b>Other</b> <a href=\"file:///x\">Studio</a>"));
           })
        << product
        << QStringLiteral("Installation found <b>Other</b> <a href=\"file:///x\">Studio</a> on this computer. "
                          "Installation was cancelled because <b>Other</b> <a href=\"file:///x\">Studio</a> and "
                          "Corvane Marl Suite cannot function flawlessly on the same computer. To use Corvane Marl "
                          "Suite on this computer, uninstall the other software.")
        << false << 4 << QStringList();
    QTest::newRow("20245") << FinalMessage([](CInstallerMainWindow &w) { w.showInitError(20245); }) << product
                           << QStringLiteral("Installation cannot continue because a required product was not found "
                                             "on your computer. Check the application requirements and install the "
                                             "missing product.")
                           << false << 4
        << QStringList();
    QTest::newRow("20401") << FinalMessage([](CInstallerMainWindow &w) {
        w.showInitError(20401, QStringLiteral("Old Studio"));
    }) << product
                           << QStringLiteral("Installation found Old Studio on this computer. Installation was "
                                             "cancelled because Old Studio and Corvane Marl Suite cannot function "
                                             "flawlessly in the same computer. To use Corvane Marl Suite on this "
                                             "computer, please update the other software to the latest version.")
                           << false << 4
        << QStringList();
    QTest::newRow("23000") << FinalMessage([](CInstallerMainWindow &w) {
        // Only this row yields a link. The argument is not written into the text but comes back as
        // the box's one link, and the box is then rich text.
        w.showInitError(23000, QStringLiteral("https://example.invalid/pack?a=1&b=2"));
    }) << QStringLiteral("Windows Media Feature Pack needed")
                           << QStringLiteral("Corvane Marl Suite requires that the Media Feature Pack for N and KN "
                                             "editions of Windows 7 is installed on your computer. You can download "
                                             "the pack from Microsoft. After installing the pack, you can try to "
                                             "install Corvane Marl Suite again.")
                           << false << 4
        << QStringList{QStringLiteral("https://example.invalid/pack?a=1&b=2")};
    // A code with no text of its own falls back to a generic message that carries the number.
    QTest::newRow("unknown code") << FinalMessage([](CInstallerMainWindow &w) { w.showInitError(777); }) << product
                                  << QStringLiteral("Unknown error (code: 777).") << false << 4
        << QStringList();
}

void tst_InstallerMessages::finalMessages()
{
    QFETCH(FinalMessage, message);
    QFETCH(QString, header);
    QFETCH(QString, text);
    QFETCH(bool, hasParent);
    QFETCH(int, iconKind);
    QFETCH(QStringList, links);

    // BoxAnswerer answers each box and records it. ShowRecorder's list must end up holding only
    // the box's class name, so nothing else is shown along with it.
    BoxAnswerer answerer;
    ShowRecorder shows;
    int result = 0;
    {
        // The window lives in a nested scope so that it is destroyed before the checks below and
        // before cleanup looks for leftover top-level widgets.
        CInstallerMainWindow window;
        // The call is made once runLoop is spinning, so both the box and the end of the run happen
        // inside the loop.
        QTimer::singleShot(0, &window, [&] { message(window); });
        // Without a predicate, runLoop runs until the run ends and returns the exit code. Every
        // message here ends the run with 1.
        result = runLoop();
        // The window must already be hidden when the run ends, even for the messages whose box has
        // it as parent.
        QVERIFY(!window.isVisible());
    }
    QCOMPARE(result, 1);
    QCOMPARE(answerer.boxes.size(), 1);
    const BoxAnswerer::Box &box = answerer.boxes.first();
    QCOMPARE(box.header, header);
    QCOMPARE(box.text, text);
    // Each of these final messages offers a single OK button, labelled "OK".
    QCOMPARE(box.buttons, int(QMessageBox::Ok));
    QCOMPARE(box.buttonTexts, QStringList{QStringLiteral("OK")});
    QCOMPARE(box.hasParent, hasParent);
    // The window's message convention: the widget set's box, the kind of
    // the message, no check box, a blue title bar; only the Media Feature
    // Pack message is rich text.
    QCOMPARE(shows.shown, QStringList{QStringLiteral("CMarlMessageBox")});
    QCOMPARE(box.iconKind, iconKind);
    QVERIFY(!box.checkBoxVisible);
    QCOMPARE(box.titleBarColor, CMarlDialogTitleBar::Blue);
    // The format follows the links column: rich text where the row expects links, plain text
    // otherwise.
    QCOMPARE(box.textFormat, links.isEmpty() ? Qt::PlainText : Qt::RichText);
    QCOMPARE(box.links, links);
}

void tst_InstallerMessages::operationFailed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("box");

    QTest::newRow("with the system's description")
        << QStringList() << 1603u
        << QStringLiteral("Corvane Marl Suite|Installation operation failed.\n\nFatal error during installation.");
    QTest::newRow("a code without description")
        << QStringList() << 4242u << QStringLiteral("Corvane Marl Suite|Installation operation failed.\n\n (4242)");
    // The package handler showed the Windows Installer error already.
    QTest::newRow("already shown") << QStringList() << 0u << QString();
    // /S=WLPF keeps the window visible but shows no box, even for a real failure code.
    QTest::newRow("messages not allowed") << QStringList{QStringLiteral("/S=WLPF")} << 1603u << QString();
}

void tst_InstallerMessages::operationFailed()
{
    QFETCH(QStringList, arguments);
    QFETCH(uint, code);
    QFETCH(QString, box);

    Script script;
    // The command line that the scripted run sees.
    script.arguments = arguments;
    auto controller = makeController(script);
    BoxAnswerer answerer;
    CInstallerMainWindow window;
    // Counts closeMessageBox emissions. The failure must emit it at least once in every row,
    // whether or not a box is then shown.
    QSignalSpy closes(&window, &CInstallerMainWindow::closeMessageBox);
    startWizardRun(window, controller.get());
    auto *complete = qobject_cast<CCompletePage *>(window.wizard()->page(PAGE_COMPLETE));
    QVERIFY(complete);
    // The fatal error below is emitted only after the started operation has brought busyState back
    // to STATE_IDLE.
    window.startOperation();
    QTRY_COMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);

    // Emitted from the event loop with the row's code, as the controller would emit it.
    QTimer::singleShot(0, &window, [&] { emit controller->fatalError(code); });
    QCOMPARE(runLoop([&] { return window.wizard()->currentId() == PAGE_COMPLETE; }), StoppedByTest);
    QCOMPARE(joined(answerer.boxes), box);
    // The completion page ends with result 1 in every row, whether or not a box was shown.
    QCOMPARE(complete->result(), 1);
    QVERIFY(closes.count() >= 1);
    // Unlike the final messages, a failure during a run leaves the window open on the completion
    // page until Finish.
    QVERIFY(window.isVisible());

    // Finish ends a failed run with the failure exit code.
    QTimer::singleShot(0, &window, [&] { window.wizardFinished(false, false); });
    // wizardFinished(false, false) ends the run, and runLoop returns its exit code: 1 after the
    // failure.
    QCOMPARE(runLoop(), 1);
}

void tst_InstallerMessages::runCannotTakeTheRoot_data()
{
    QTest::addColumn<QString>("kind"); // what keeps the run off the system root
    QTest::addColumn<QString>("text"); // the message; %1 is the lock file

    // Another installer at work is not a failure of this one: the message
    // says only that. A lock file that cannot be used is one, and the
    // message names the file and what is wrong with it.
    QTest::newRow("another installer holds it")
        << QStringLiteral("busy")
        << QStringLiteral("Another installation is already in progress. Complete that installation before proceeding "
                          "with this install.");
    const QString remove = QStringLiteral(", not a plain file; remove it (the next run makes the file).");
    QTest::newRow("lock file is a folder")
        << QStringLiteral("folder") << QStringLiteral("Installation operation failed.\n\n%1 is a folder") + remove;
    QTest::newRow("lock file is a symbolic link")
        << QStringLiteral("link") << QStringLiteral("Installation operation failed.\n\n%1 is a symbolic link") + remove;
}

void tst_InstallerMessages::runCannotTakeTheRoot()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);

    // The path the run takes its lock at. Each branch below makes that path unusable in its own
    // way before the run starts.
    const QString lockFile = platform::InstanceLock::lockFilePath();
    // A second lock in this process stands for another installer at work. It lives until the end
    // of the test, so the path stays held for the whole run.
    platform::InstanceLock otherInstaller;
    if (kind == QLatin1String("busy"))
        QCOMPARE(otherInstaller.tryLock(), long(platform::ERROR_SUCCESS));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(lockFile));
    else
        QVERIFY(QFile::link(m_root->filePath(QStringLiteral("elsewhere.lock")), lockFile));

    auto controller = makeController(Script());
    BoxAnswerer answerer;
    ShowRecorder shows;
    int result = 0;
    {
        CInstallerMainWindow window;
        // setController alone starts the run, which must give up before a wizard is made.
        window.setController(controller.get());
        result = runLoop();
        QVERIFY(!window.wizard());
    }
    // All three kinds end with EXIT_FAILED; they differ only in the message.
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_FAILED));
    // arg fills %1 with the lock path. The busy row's text has no %1, so Qt only warns and leaves
    // the text as it is.
    QCOMPARE(joined(answerer.boxes), QStringLiteral("Corvane Marl Suite|") + text.arg(lockFile));
    QCOMPARE(shows.shown, QStringList{QStringLiteral("CMarlMessageBox")});
    // The run must not have written through the link: its target is still absent afterwards.
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("elsewhere.lock"))));
}

void tst_InstallerMessages::installerErrorAnswers_data()
{
    // type is the Windows MessageBox style. answer is the button BoxAnswerer presses, with 0 for
    // closing the box without a button. result is the Windows answer ID: IDOK 1, IDCANCEL 2,
    // IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7, IDCONTINUE 11.
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("result");

    const QStringList yesNo{QStringLiteral("Yes"), QStringLiteral("No")};
    QTest::newRow("ok") << 0u << int(QMessageBox::Ok) << QStringList{QStringLiteral("OK")} << 1;
    QTest::newRow("ok cancel: cancel") << 1u << int(QMessageBox::Cancel)
                                       << QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")} << 2;
    const QStringList abortRetryIgnore{QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore")};
    QTest::newRow("abort retry ignore: abort") << 2u << int(QMessageBox::Abort) << abortRetryIgnore << 3;
    QTest::newRow("abort retry ignore: ignore") << 2u << int(QMessageBox::Ignore) << abortRetryIgnore << 5;
    QTest::newRow("yes no cancel: no")
        << 3u << int(QMessageBox::No)
        << QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")} << 7;
    QTest::newRow("yes no: yes") << 4u << int(QMessageBox::Yes) << yesNo << 6;
    // 0x34 is the yes/no set (4) plus icon bits 0x30. Only the low four bits choose the buttons,
    // so the answers match the plain yes/no row.
    QTest::newRow("yes no with icon bits: no") << 0x34u << int(QMessageBox::No) << yesNo << 7;
    // The retry/cancel set shows Cancel before Retry. Pressing Retry still answers IDRETRY, 4.
    QTest::newRow("retry cancel: retry") << 5u << int(QMessageBox::Retry)
                                         << QStringList{QStringLiteral("Cancel"), QStringLiteral("Retry")} << 4;
    // Set 6 is Windows' Cancel, Try Again, Continue. Here it shows Cancel, Retry and Ignore, and
    // Ignore answers 11, IDCONTINUE.
    QTest::newRow("retry ignore cancel: ignore")
        << 6u << int(QMessageBox::Ignore)
        << QStringList{QStringLiteral("Cancel"), QStringLiteral("Retry"), QStringLiteral("Ignore")} << 11;
    // A box closed without a button answers Cancel where the set has it,
    // else the set's negative answer; OK only for the OK-only set.
    QTest::newRow("unknown button set, closed") << 7u << 0 << QStringList() << 2;
    QTest::newRow("ok, closed") << 0u << 0 << QStringList{QStringLiteral("OK")} << 1;
    QTest::newRow("ok cancel, closed") << 1u << 0 << QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}
                                       << 2;
    QTest::newRow("abort retry ignore, closed") << 2u << 0 << abortRetryIgnore << 3;
    QTest::newRow("yes no cancel, closed")
        << 3u << 0 << QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")} << 2;
    // Yes/no has no Cancel, so closing it answers the negative answer, IDNO 7. Abort/retry/ignore
    // likewise answers IDABORT, 3.
    QTest::newRow("yes no, closed") << 4u << 0 << yesNo << 7;
    QTest::newRow("retry cancel, closed") << 5u << 0 << QStringList{QStringLiteral("Cancel"), QStringLiteral("Retry")}
                                          << 2;
}

void tst_InstallerMessages::installerErrorAnswers()
{
    QFETCH(uint, type);
    QFETCH(int, answer);
    QFETCH(QStringList, buttons);
    QFETCH(int, result);

    Script script;
    auto controller = makeController(script);
    // BoxAnswerer presses the row's single answer in the one box expected.
    BoxAnswerer answerer({answer});
    CInstallerMainWindow window;
    startWizardRun(window, controller.get());

    // Id -1 shows the record's text as it stands (see installerErrorTexts). The kind argument is
    // left at 0.
    Worker worker(controller.get(), -1, QStringLiteral("1: 2 2: text"), type);
    // Spins the loop until the worker thread has its answer and has released the record.
    QCOMPARE(runLoop([&] { return bool(worker.done); }), StoppedByTest);
    QVERIFY(worker.answered);
    QCOMPARE(worker.result.load(), result);
    QCOMPARE(answerer.boxes.size(), 1);
    const BoxAnswerer::Box &box = answerer.boxes.first();
    QCOMPARE(box.header, QStringLiteral("Installer"));
    QCOMPARE(box.buttonTexts, buttons);
    // Boxes for Windows Installer's records have no parent, unlike some final messages.
    QVERIFY(!box.hasParent);
    // A message of no kind and no picture of its own shows the information
    // picture (installerErrorKinds has the others).
    if ((type & 0xF0) == 0)
        QCOMPARE(box.iconKind, 4);
    QCOMPARE(box.titleBarColor, CMarlDialogTitleBar::Blue);
    QCOMPARE(box.textFormat, Qt::PlainText);
}

void tst_InstallerMessages::installerErrorKinds_data()
{
    QTest::addColumn<uint>("kind"); // the top byte of the message type
    QTest::addColumn<uint>("type"); // the rest of it
    QTest::addColumn<int>("iconKind");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("picture");

    // The top byte of the message type that marks an error (0x01000000) or a warning (0x02000000).
    const uint error = 0x01000000u;
    const uint warning = 0x02000000u;
    QTest::newRow("error") << error << 0x0u << 3 << QAccessible::AlertMessage << QStringLiteral("Error");
    QTest::newRow("error, abort retry ignore")
        << error << 0x2u << 3 << QAccessible::AlertMessage << QStringLiteral("Error");
    // A warning shows picture kind 2 and the "Warning" name, and a screen reader gets an alert.
    QTest::newRow("warning") << warning << 0x1u << 2 << QAccessible::AlertMessage << QStringLiteral("Warning");
    QTest::newRow("warning with its picture")
        << warning << 0x31u << 2 << QAccessible::AlertMessage << QStringLiteral("Warning");
    // The picture the message asks for is the one it gets.
    QTest::newRow("warning with the error picture")
        << warning << 0x10u << 3 << QAccessible::AlertMessage << QStringLiteral("Error");
    // 0x24 is yes/no with the question icon bits. An explicit question or information picture
    // makes even an error a plain dialog, not an alert.
    QTest::newRow("error asking a question")
        << error << 0x24u << 1 << QAccessible::Dialog << QStringLiteral("Question");
    QTest::newRow("error with the information picture")
        << error << 0x40u << 4 << QAccessible::Dialog << QStringLiteral("Information");
    // With neither a kind nor icon bits, the box falls back to the information picture and the
    // dialog role.
    QTest::newRow("no kind") << 0u << 0x0u << 4 << QAccessible::Dialog << QStringLiteral("Information");
}

// A package's error or warning shows the picture of its kind, and a screen
// reader announces it as an alert; its header stays "Installer".
void tst_InstallerMessages::installerErrorKinds()
{
    QFETCH(uint, kind);
    QFETCH(uint, type);
    QFETCH(int, iconKind);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, picture);

    Script script;
    auto controller = makeController(script);
    BoxAnswerer answerer({QMessageBox::Ok});
    QAccessible::Role seenRole = QAccessible::NoRole;
    QString seenPicture;
    // Runs while the box is up, before it is answered. It reads the accessible role of the box and
    // the accessible name of its child label called "icon". If no such label exists, seenPicture
    // stays empty and the picture comparison fails.
    answerer.beforeAnswer = [&](CMarlMessageBox *box) {
        if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box))
            seenRole = face->role();
        if (auto *icon = box->findChild<QLabel *>(QStringLiteral("icon"))) {
            if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(icon))
                seenPicture = face->text(QAccessible::Name);
        }
        return true;
    };
    CInstallerMainWindow window;
    startWizardRun(window, controller.get());

    // The kind goes in as the record's kind field. The type supplies the button set and any icon
    // bits.
    Worker worker(controller.get(), -1, QStringLiteral("Studio cannot start its service."), type, kind);
    QCOMPARE(runLoop([&] { return bool(worker.done); }), StoppedByTest);
    QVERIFY(worker.answered);
    QCOMPARE(answerer.boxes.size(), 1);
    const BoxAnswerer::Box &box = answerer.boxes.first();
    QCOMPARE(box.header, QStringLiteral("Installer"));
    QCOMPARE(box.text, QStringLiteral("Studio cannot start its service."));
    QCOMPARE(box.iconKind, iconKind);
    QCOMPARE(seenRole, role);
    QCOMPARE(seenPicture, picture);
}

void tst_InstallerMessages::installerErrorReturn_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("result");

    // The default-button bits (MB_DEFBUTTON1 to 4, 0x000 to 0x300) count in
    // Windows' order of the set; without them the first button is the
    // default, and so is it when the set has fewer buttons.
    QTest::newRow("ok") << 0u << QStringLiteral("OK") << 1;
    // 0x100 makes the second button the default, 0x200 the third and 0x300 the fourth, counted in
    // Windows' order of the set.
    QTest::newRow("ok cancel") << 1u << QStringLiteral("OK") << 1;
    QTest::newRow("ok cancel, second") << 0x101u << QStringLiteral("Cancel") << 2;
    // A fourth default in a two-button set falls back to the first button, OK, which answers 1.
    QTest::newRow("ok cancel, fourth: the first") << 0x301u << QStringLiteral("OK") << 1;
    QTest::newRow("abort retry ignore") << 2u << QStringLiteral("Abort") << 3;
    QTest::newRow("abort retry ignore, second") << 0x102u << QStringLiteral("Retry") << 4;
    QTest::newRow("abort retry ignore, third") << 0x202u << QStringLiteral("Ignore") << 5;
    QTest::newRow("yes no cancel, second") << 0x103u << QStringLiteral("No") << 7;
    // Icon bits 0x30 do not disturb the default-button bits: the first button, Yes, stays the
    // default.
    QTest::newRow("yes no, with icon bits") << 0x34u << QStringLiteral("Yes") << 6;
    QTest::newRow("yes no, second, with icon bits") << 0x134u << QStringLiteral("No") << 7;
    QTest::newRow("retry cancel") << 5u << QStringLiteral("Retry") << 4;
    QTest::newRow("retry cancel, second") << 0x105u << QStringLiteral("Cancel") << 2;
    // Cancel, Try Again, Continue.
    QTest::newRow("cancel try continue") << 6u << QStringLiteral("Cancel") << 2;
    // 0x206 is the third button of Cancel, Try Again, Continue. It is labelled Ignore and answers
    // IDCONTINUE, 11.
    QTest::newRow("cancel try continue, third") << 0x206u << QStringLiteral("Ignore") << 11;
}

// Return answers Windows Installer with the button its message type makes
// the default.
void tst_InstallerMessages::installerErrorReturn()
{
    QFETCH(uint, type);
    QFETCH(QString, focused);
    QFETCH(int, result);

    Script script;
    auto controller = makeController(script);
    ReturnPresser presser;
    CInstallerMainWindow window;
    startWizardRun(window, controller.get());

    Worker worker(controller.get(), -1, QStringLiteral("1: 2 2: text"), type);
    QCOMPARE(runLoop([&] { return bool(worker.done); }), StoppedByTest);
    QVERIFY(worker.answered);
    // Each list holds exactly one entry. There was one box, Return went to the focused button, and
    // that same button alone was drawn as positive.
    QCOMPARE(presser.focused, QStringList{focused});
    QCOMPARE(presser.highlighted, QStringList{focused});
    QCOMPARE(worker.result.load(), result);
}

void tst_InstallerMessages::installerErrorTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");

    // Without an id the record is shown unchanged, markup and field labels included.
    QTest::newRow("no id: the record as it is")
        << -1 << QStringLiteral("1: 1709 2: <b>Studio</b> 3: x") << QStringLiteral("1: 1709 2: <b>Studio</b> 3: x");
    // Each field keeps the blank that separated it from the next one.
    QTest::newRow("25017") << 25017 << QStringLiteral("1: 25017 2: Corvane Studio 3: Corvane Codecs ")
                           << QStringLiteral("Corvane Studio  requires Corvane Codecs  in order to function properly. "
                                             "Are you sure you want to continue uninstalling Corvane Codecs ?");
    // The record stops at field 3, so the template's [4] has nothing to replace it and stays as
    // written.
    QTest::newRow("a field the record lacks stays")
        << 25005 << QStringLiteral("1: 25005 2: Studio 3: Codecs")
        << QStringLiteral("Studio  installation requires that Codecs [4] or later is installed before you can "
                          "continue.");
    // A template with no fields shows the same text whatever the record carries after its id.
    QTest::newRow("without fields") << 25002 << QStringLiteral("1: 25002")
                                    << QStringLiteral("Given path is not valid. Please choose another path.");
    // A message of the package's own shows its own text, as it stands.
    QTest::newRow("message without a text of the window's")
        << 30000 << QStringLiteral("Close <b>Studio</b> before you go on.")
        << QStringLiteral("Close <b>Studio</b> before you go on.");
}

void tst_InstallerMessages::installerErrorTexts()
{
    QFETCH(int, id);
    QFETCH(QString, record);
    QFETCH(QString, text);

    Script script;
    auto controller = makeController(script);
    BoxAnswerer answerer;
    CInstallerMainWindow window;
    startWizardRun(window, controller.get());

    // Type 0 is OK only, so the window answers IDOK, 1.
    Worker worker(controller.get(), id, record, 0);
    QCOMPARE(runLoop([&] { return bool(worker.done); }), StoppedByTest);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().text, text);
    // No links in any row: record text never becomes rich text with links, even when it carries
    // markup.
    QVERIFY(answerer.boxes.first().links.isEmpty());
    QCOMPARE(worker.result.load(), 1);
}

void tst_InstallerMessages::installerErrorWithoutMessages_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("debugLine");

    // Messages not allowed: the window stays visible but shows no box and writes no debug line.
    QTest::newRow("messages not allowed") << QStringList{QStringLiteral("/S=WLPF")} << true << QString();
    // Fully silent: no window is shown, and the record is written to the debug output under the
    // window's prefix.
    QTest::newRow("fully silent") << QStringList{QStringLiteral("/S=1")} << false
                                  << QStringLiteral("CInstallerMainWindow: Installer: 1: 1709 2: Studio");
}

void tst_InstallerMessages::installerErrorWithoutMessages()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, visible);
    QFETCH(QString, debugLine);

    Script script;
    script.arguments = arguments;
    // The silent run's install waits, so that the run goes on.
    script.holdStep = QStringLiteral("studio.msi");
    auto controller = makeController(script);
    BoxAnswerer answerer;
    platform::DebugOutputCapture debug;
    CInstallerMainWindow window;
    startWizardRun(window, controller.get(), visible);

    // A yes/no record. Without a box the window answers 0, which is neither IDYES nor IDNO.
    Worker worker(controller.get(), -1, QStringLiteral("1: 1709 2: Studio"), 4);
    QCOMPARE(runLoop([&] { return bool(worker.done); }), StoppedByTest);
    QVERIFY(worker.answered);
    QCOMPARE(worker.result.load(), 0);
    QVERIFY(answerer.boxes.isEmpty());
    if (!debugLine.isEmpty())
        QVERIFY2(debug.lines().contains(debugLine), qPrintable(debug.lines().join(QLatin1Char('\n'))));
}

void tst_InstallerMessages::cancelQuestions_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("text");

    QTest::newRow("uninstall") << QStringLiteral("uninstall") << QStringLiteral("Cancel uninstallation?")
                               << QStringLiteral("Are you sure you want to cancel the uninstallation of Corvane Marl "
                                                 "Suite?");
    QTest::newRow("repair") << QStringLiteral("repair") << QStringLiteral("Cancel repair?")
                            << QStringLiteral("Are you sure you want to cancel the Corvane Marl Suite repair?");
}

void tst_InstallerMessages::cancelQuestions()
{
    QFETCH(QString, operation);
    QFETCH(QString, header);
    QFETCH(QString, text);

    const bool repair = operation == QLatin1String("repair");
    Script script;
    script.suiteInstalled = true;
    script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
    // /X starts a removal. Without it, a same-product start leads to maintenance, where initRepair
    // picks a repair.
    script.arguments = repair ? QStringList() : QStringList{QStringLiteral("/X")};
    // Removal starts with the last package, repair with the first.
    script.holdStep = repair ? kMainCode : kCodecsCode;
    Factory *factory = nullptr;
    auto controller = makeController(script, &factory);
    // Yes to the cancel question, so the run does cancel.
    BoxAnswerer answerer({QMessageBox::Yes});
    CInstallerMainWindow window;
    startWizardRun(window, controller.get());
    if (repair)
        window.initRepair();
    auto *complete = qobject_cast<CCompletePage *>(window.wizard()->page(PAGE_COMPLETE));
    QVERIFY(complete);
    // A removal must be started explicitly; a repair already began with initRepair.
    if (!repair)
        window.startOperation();
    QCOMPARE(window.busyState(),
             repair ? CInstallerMainWindow::STATE_REPAIRING : CInstallerMainWindow::STATE_UNINSTALLING);
    // Waits until the scripted handler holds its step, so that the close arrives in the middle of
    // a package.
    QTRY_VERIFY(factory->handler.load()->holding());

    // The cancelled operation ends on the completion page.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QCOMPARE(runLoop([&] { return window.wizard()->currentId() == PAGE_COMPLETE; }), StoppedByTest);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().header, header);
    QCOMPARE(answerer.boxes.first().text, text);
    // Once cancelled, the wizard's Cancel button is disabled on the completion page.
    QVERIFY(!window.wizard()->button(CMarlWizardButtons::CancelButton)->isEnabled());
    // A cancelled operation leaves the page at result 2 and the window back at STATE_IDLE.
    QCOMPARE(complete->result(), 2);
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);

    QTimer::singleShot(0, &window, [&] { window.wizardFinished(false, false); });
    // Finish after a cancel ends the run with EXIT_CANCELLED.
    QCOMPARE(runLoop(), int(CInstallerMainWindow::EXIT_CANCELLED));
}

void tst_InstallerMessages::questionsDefaultToNo_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("header");

    // With no operation, closing asks whether to close the application.
    QTest::newRow("close the application") << QString() << QStringLiteral("Close the application?");
    // The maintenance page asks the same close question, since nothing is running there.
    QTest::newRow("close on the maintenance page") << QStringLiteral("maintenance")
                                                   << QStringLiteral("Close the application?");
    QTest::newRow("cancel the install") << QStringLiteral("install") << QStringLiteral("Cancel installation?");
    QTest::newRow("cancel the removal") << QStringLiteral("uninstall") << QStringLiteral("Cancel uninstallation?");
    QTest::newRow("cancel the repair") << QStringLiteral("repair") << QStringLiteral("Cancel repair?");
}

// Return on the window's own questions answers No: nothing is cancelled and
// the run goes on.
void tst_InstallerMessages::questionsDefaultToNo()
{
    QFETCH(QString, operation);
    QFETCH(QString, header);

    Script script;
    if (operation == QLatin1String("install")) {
        script.holdStep = QStringLiteral("studio.msi");
    } else if (operation == QLatin1String("maintenance")) {
        script.suiteInstalled = true;
        script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
    } else if (!operation.isEmpty()) {
        script.suiteInstalled = true;
        script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
        // Removal holds the first package it removes and repair holds the first it repairs, as in
        // cancelQuestions.
        script.holdStep = operation == QLatin1String("repair") ? kMainCode : kCodecsCode;
    }
    Factory *factory = nullptr;
    auto controller = makeController(script, &factory);
    ReturnPresser presser;
    CInstallerMainWindow window;
    startWizardRun(window, controller.get());
    if (operation == QLatin1String("repair"))
        window.initRepair();
    else if (operation == QLatin1String("uninstall"))
        window.initUninstall();
    else if (operation == QLatin1String("install"))
        window.startOperation();
    // runs is true for install, uninstall and repair, where a package is held when the question
    // comes.
    const bool runs = !operation.isEmpty() && operation != QLatin1String("maintenance");
    if (runs)
        QTRY_VERIFY(factory->handler.load() && factory->handler.load()->holding());
    // Remembered so the test can show that answering No changed nothing.
    const CInstallerMainWindow::busyState_t state = window.busyState();

    QTimer::singleShot(0, &window, [&] { window.close(); });
    // Waits until a box has been seen and no modal widget is left, meaning the box was answered
    // and closed.
    QCOMPARE(runLoop([&] { return !presser.headers.isEmpty() && !QApplication::activeModalWidget(); }),
             StoppedByTest);
    QCOMPARE(presser.headers, QStringList{header});
    QCOMPARE(presser.focused, QStringList{QStringLiteral("No")});
    QCOMPARE(presser.highlighted, QStringList{QStringLiteral("No")});
    QCOMPARE(window.busyState(), state);
    if (runs) {
        // The operation goes on.
        QVERIFY(factory->handler.load()->holding());
        // Lets the held step finish so the run can wind down before the window is destroyed.
        factory->handler.load()->release();
    }
}

void tst_InstallerMessages::operationEndTellsWhatItLeft_data()
{
    QTest::addColumn<QString>("operation");      // install (three packages), uninstall or repair (two)
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("held");           // the step held until the run cancels it
    QTest::addColumn<bool>("late");              // the cancel comes too late for it: it ends as done
    QTest::addColumn<QString>("failing");        // the step that answers code by itself
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("notInstalled");   // a product of the installed suite that is missing
    QTest::addColumn<QString>("way");            // cancel (Cancel, then Yes), signal, or none
    QTest::addColumn<int>("page");               // the completion page's result; -1: the run ends without it
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("box");            // the failure's message, if any
    QTest::addColumn<QString>("line");           // the window's last line, if any
    QTest::addColumn<int>("exitCode");

    // The prefix of the window's debug lines; the last such line tells what the run left.
    const QString prefix = QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: ");
    // What to do, in full (a message, the last line) and on an install's
    // page.
    const QString advice = QStringLiteral("To complete Corvane Marl Suite, start the setup again and choose Repair; to "
                                          "remove it, choose Uninstall or start the setup with /X /S=1.");
    const QString pageAdvice =
        QStringLiteral("Start the setup again: Repair completes Corvane Marl Suite, Uninstall removes it.");
    const QString failed = QStringLiteral("Installation operation failed.");
    const QString fatal = QStringLiteral("Fatal error during installation.");
    // The page result and the exit code for a cancel, which many rows share.
    const int cancelled = CCompletePage::RESULT_CANCELLED;
    const int exitCancelled = CInstallerMainWindow::EXIT_CANCELLED;
    const QStringList none;
    // /S=1 runs without a window, so the test only runs the loop to its end.
    const QStringList silent{QStringLiteral("/S=1")};
    const QStringList forced{QStringLiteral("/X")};

    // An install cancelled before it installed anything ends at once and
    // says nothing more; once a package stays installed, the page and the
    // last line name it, with what is not installed and what to do.
    const QString studio = QStringLiteral("studio.msi");
    const QString codecs = QStringLiteral("codecs.msi");
    const QString sound = QStringLiteral("sound.msi");
    // Studio is held, so nothing is installed when the cancel comes. The run ends without a page,
    // box or last line.
    QTest::newRow("install: Cancel during the first package")
        << "install" << none << studio << false << QString() << 0u << QString() << "cancel" << -1 << QString()
        << QString() << QString() << QString() << QString() << exitCancelled;
    const QString studioStays = QStringLiteral("Corvane Marl Suite installation was cancelled. These parts stay "
                                               "installed on your computer: studio.msi.");
    const QString twoMissing = QStringLiteral("These parts are not installed: codecs.msi, sound.msi. ");
    // Holding codecs means studio finished. The page names studio as staying and codecs and sound
    // as missing, with pageAdvice. The last line has the full advice.
    QTest::newRow("install: Cancel after the first package")
        << "install" << none << codecs << false << QString() << 0u << QString() << "cancel" << cancelled
        << "Corvane Marl Suite not completely installed" << studioStays << twoMissing + pageAdvice << QString()
        << prefix + studioStays + QLatin1Char(' ') + twoMissing + advice << exitCancelled;
    const QString twoStay = QStringLiteral("Corvane Marl Suite installation was cancelled. These parts stay installed "
                                           "on your computer: studio.msi, codecs.msi. These parts are not installed: "
                                           "sound.msi. ")
        + advice;
    // terminateRun stands for the signal. No page is shown; only the last line reports the two
    // packages that stay.
    QTest::newRow("install: a signal during the last package")
        << "install" << none << sound << false << QString() << 0u << QString() << "signal" << -1 << QString()
        << QString() << QString() << QString() << prefix + twoStay << exitCancelled;
    // 1602 from a package ends a silent install as a cancel, with the same texts as Cancel after
    // the first package.
    QTest::newRow("silent install: the second package answers 1602")
        << "install" << silent << QString() << false << codecs << 1602u << QString() << QString() << -1 << QString()
        << QString() << QString() << QString() << prefix + studioStays + QLatin1Char(' ') + twoMissing + advice
        << exitCancelled;
    // A failed install names every package that is not installed: the one
    // that failed and those it did not reach.
    const QString notCompletely = QStringLiteral("Corvane Marl Suite was not completely installed. These parts stay "
                                                 "installed on your computer: studio.msi.");
    const QString codecsFailed =
        QStringLiteral("codecs.msi could not be installed. These parts are not installed: sound.msi. ");
    // 1603 fails the run. The box joins failed, fatal and the page texts with blank lines. The
    // last line uses the full advice and appends " (1603)".
    QTest::newRow("install: the second package fails")
        << "install" << none << QString() << false << codecs << 1603u << QString() << QString()
        << int(CCompletePage::RESULT_FAILED) << "Corvane Marl Suite not completely installed" << notCompletely
        << codecsFailed + pageAdvice
        << failed + QStringLiteral("\n\n") + fatal + QStringLiteral("\n\n") + notCompletely + QLatin1Char(' ')
            + codecsFailed + pageAdvice
        << prefix + failed + QLatin1Char(' ') + fatal + QLatin1Char(' ') + notCompletely + QLatin1Char(' ')
            + codecsFailed + advice + QStringLiteral(" (1603)")
        << int(CInstallerMainWindow::EXIT_FAILED);

    // A removal starts with the last package: Codecs, then Studio. The
    // heading says what happened.
    const QString removalDetail = QStringLiteral("Click Cancel to exit without completing the uninstallation.");
    // Cancel during the first removal leaves everything, so the title says not uninstalled and no
    // last line is written.
    QTest::newRow("removal: Cancel during the first package")
        << "uninstall" << forced << kCodecsCode << false << QString() << 0u << QString() << "cancel" << cancelled
        << "Corvane Marl Suite not uninstalled"
        << "Corvane Marl Suite uninstallation was cancelled. Click Back to go to the maintenance menu and complete "
           "the uninstallation."
        << removalDetail << QString() << QString() << exitCancelled;
    const QString codecsGone = QStringLiteral("Corvane Marl Suite uninstallation was cancelled. These parts were "
                                              "removed: Corvane Codecs. These parts stay installed on your computer: "
                                              "%1.");
    // late: the held step ends as done despite the cancel, so codecs is removed and studio, filled
    // in by its package file, stays.
    QTest::newRow("removal: Cancel as the first package ends")
        << "uninstall" << forced << kCodecsCode << true << QString() << 0u << QString() << "cancel" << cancelled
        << "Corvane Marl Suite not completely uninstalled"
        << codecsGone.arg(studio)
               + QStringLiteral(" Click Back to go to the maintenance menu and complete the uninstallation.")
        << removalDetail << QString() << prefix + codecsGone.arg(studio) + QLatin1Char(' ') + advice
        << exitCancelled;
    // Too late for the last one: the suite is gone.
    QTest::newRow("removal: Cancel as the last package ends")
        << "uninstall" << forced << kMainCode << true << QString() << 0u << QString() << "cancel"
        << int(CCompletePage::RESULT_SUCCEEDED) << "Corvane Marl Suite uninstalled"
        << "Corvane Marl Suite has been successfully uninstalled. Click Finish to finish the uninstallation."
        << QString() << QString() << QString() << int(CInstallerMainWindow::EXIT_SUCCEEDED);
    // Here %1 is the product's display name rather than its package file.
    const QString studioStaysInstalled = codecsGone.arg(QStringLiteral("Corvane Studio")) + QLatin1Char(' ') + advice;
    // /X plus /S=1: a silent removal with no page.
    QTest::newRow("silent removal: the last package answers 1602")
        << "uninstall" << forced + silent << QString() << false << kMainCode << 1602u << QString() << QString() << -1
        << QString() << QString() << QString() << QString() << prefix + studioStaysInstalled << exitCancelled;
    QTest::newRow("removal: a signal during the last package")
        << "uninstall" << forced << kMainCode << false << QString() << 0u << QString() << "signal" << -1 << QString()
        << QString() << QString() << QString() << prefix + studioStaysInstalled << exitCancelled;

    // A repair goes package by package in the configured order.
    const QString repairDetail = QStringLiteral("Click Cancel to exit without completing the repair.");
    const QString repairBack = QStringLiteral(" Click Back to go to the maintenance menu and complete the repair.");
    // Cancel during the first repair has repaired nothing, so the title says not repaired and no
    // last line is written.
    QTest::newRow("repair: Cancel during the first package")
        << "repair" << none << kMainCode << false << QString() << 0u << QString() << "cancel" << cancelled
        << "Corvane Marl Suite not repaired"
        << "Corvane Marl Suite repair was cancelled. Click Back to go to the maintenance menu and complete the "
           "repair."
        << repairDetail << QString() << QString() << exitCancelled;
    const QString studioRepaired =
        QStringLiteral("Corvane Marl Suite repair was cancelled. These parts were repaired: studio.msi.");
    QTest::newRow("repair: Cancel during the last package")
        << "repair" << none << kCodecsCode << false << QString() << 0u << QString() << "cancel" << cancelled
        << "Corvane Marl Suite not completely repaired" << studioRepaired + repairBack << repairDetail << QString()
        << prefix + studioRepaired + QLatin1Char(' ') + advice << exitCancelled;
    // A 1602 during a repair reaches the page as a cancel, with the same texts as the Cancel row.
    QTest::newRow("repair: the last package answers 1602")
        << "repair" << none << QString() << false << kCodecsCode << 1602u << QString() << QString() << cancelled
        << "Corvane Marl Suite not completely repaired" << studioRepaired + repairBack << repairDetail << QString()
        << prefix + studioRepaired + QLatin1Char(' ') + advice << exitCancelled;
    QTest::newRow("repair: a signal during the last package")
        << "repair" << none << kCodecsCode << false << QString() << 0u << QString() << "signal" << -1 << QString()
        << QString() << QString() << QString() << prefix + studioRepaired + QLatin1Char(' ') + advice
        << exitCancelled;
    // A failed repair names what it repaired, the part that failed and what
    // is missing still.
    const QString codecsNotRepaired = QStringLiteral("Corvane Marl Suite repair failed. These parts were repaired: "
                                                     "studio.msi. codecs.msi could not be repaired.");
    // A failed repair names what was repaired and what failed, and ends with EXIT_FAILED.
    QTest::newRow("repair: the last package fails")
        << "repair" << none << QString() << false << kCodecsCode << 1603u << QString() << QString()
        << int(CCompletePage::RESULT_FAILED) << "Corvane Marl Suite not completely repaired"
        << codecsNotRepaired + repairBack << repairDetail
        << failed + QStringLiteral("\n\n") + fatal + QStringLiteral("\n\n") + codecsNotRepaired + repairBack
        << prefix + failed + QLatin1Char(' ') + fatal + QLatin1Char(' ') + codecsNotRepaired + QLatin1Char(' ')
            + advice + QStringLiteral(" (1603)")
        << int(CInstallerMainWindow::EXIT_FAILED);
    const QString codecsMissing = QStringLiteral("Corvane Marl Suite repair failed. studio.msi could not be "
                                                 "repaired. These parts are not installed: codecs.msi.");
    // notInstalled marks codecs as missing from the installed suite. The repair fails at its first
    // package, and the message names codecs as not installed.
    QTest::newRow("repair after a removal that stopped: the first package fails")
        << "repair" << none << QString() << false << kMainCode << 1603u << kCodecsCode << QString()
        << int(CCompletePage::RESULT_FAILED) << "Corvane Marl Suite not repaired" << codecsMissing + repairBack
        << repairDetail
        << failed + QStringLiteral("\n\n") + fatal + QStringLiteral("\n\n") + codecsMissing + repairBack
        << prefix + failed + QLatin1Char(' ') + fatal + QLatin1Char(' ') + codecsMissing + QLatin1Char(' ') + advice
            + QStringLiteral(" (1603)")
        << int(CInstallerMainWindow::EXIT_FAILED);
}

// However an install, a removal or a repair ends before its end (Cancel, a
// signal, a package that answers 1602, a failure), the completion page and
// the run's last line say what it left and what to do.
void tst_InstallerMessages::operationEndTellsWhatItLeft()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, arguments);
    QFETCH(QString, held);
    QFETCH(bool, late);
    QFETCH(QString, failing);
    QFETCH(uint, code);
    QFETCH(QString, notInstalled);
    QFETCH(QString, way);
    QFETCH(int, page);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(QString, box);
    QFETCH(QString, line);
    QFETCH(int, exitCode);

    Script script;
    if (operation == QLatin1String("install")) {
        // Installs use three packages; removal and repair use the installed suite's two.
        script.configuration = threePackageConfiguration();
    } else {
        script.suiteInstalled = true;
        script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
        if (!notInstalled.isEmpty())
            script.notInstalled << notInstalled;
    }
    script.arguments = arguments;
    script.holdStep = held;
    // late makes the held step end as done when the cancel comes, instead of being cut short.
    script.heldStepEndsOnCancel = late;
    if (!failing.isEmpty())
        script.results.insert(failing, code);
    Factory *factory = nullptr;
    auto controller = makeController(script, &factory);
    // Yes to the cancel question, OK to the failure's message.
    BoxAnswerer answerer;
    platform::DebugOutputCapture debug;
    int result = 0;
    {
        CInstallerMainWindow window;
        // A silent run is started and run to its end at once; the window never shows.
        if (arguments.contains(QStringLiteral("/S=1"))) {
            window.setController(controller.get());
            result = runLoop();
            QVERIFY(!window.isVisible());
        } else {
            startWizardRun(window, controller.get());
            // Repair on the maintenance page, "Continue" on the removal's.
            if (operation == QLatin1String("repair"))
                window.initRepair();
            else if (operation == QLatin1String("uninstall"))
                window.wizard()->nextClicked();
            else
                window.startOperation();
            auto *complete = qobject_cast<CCompletePage *>(window.wizard()->page(PAGE_COMPLETE));
            QVERIFY(complete);
            if (!held.isEmpty())
                QTRY_VERIFY(factory->handler.load() && factory->handler.load()->holding());
            if (way == QLatin1String("cancel"))
                QTimer::singleShot(0, &window, [&] { window.close(); });
            else if (way == QLatin1String("signal"))
                QTimer::singleShot(0, &window, [&] { window.terminateRun(); });
            // Rows with a page wait for the page's result and for no box left open. They then
            // compare the texts and click Finish.
            if (page >= 0) {
                QCOMPARE(runLoop([&] {
                             return window.wizard()->currentId() == PAGE_COMPLETE && complete->result() == page
                                 && !QApplication::activeModalWidget();
                         }),
                         StoppedByTest);
                QCOMPARE(complete->titleText(), title);
                // plainText removes markup, so the comparison covers only the words.
                QCOMPARE(plainText(complete->messageText()), message);
                QCOMPARE(plainText(complete->detailText()), detail);
                QTimer::singleShot(0, &window, [&] { window.wizard()->finishClicked(); });
            }
            // Runs until the run ends and returns its exit code.
            result = runLoop();
        }
    }
    QCOMPARE(result, exitCode);
    QStringList failures;
    for (const BoxAnswerer::Box &shown : std::as_const(answerer.boxes)) {
        // The failure's message, headed by the failure as the page titles
        // it, with a failure's picture.
        if (shown.iconKind == 3) {
            failures << plainText(shown.text);
            QCOMPARE(shown.header, title);
        }
    }
    QCOMPARE(failures, box.isEmpty() ? QStringList() : QStringList{box});
    // Keeps only the window's lines and compares the last one, trimmed. If there is none, it
    // compares an empty string.
    const QStringList said = debug.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QCOMPARE(said.isEmpty() ? QString() : said.last().trimmed(), line);
}

void tst_InstallerMessages::finishEndsTheRun_data()
{
    QTest::addColumn<bool>("rebootRequired");
    QTest::addColumn<bool>("hiddenAtEnd");

    // hiddenAtEnd: whether the window is already hidden straight after wizardFinished returns.
    QTest::newRow("without restart") << false << true;
    QTest::newRow("restart required") << true << false;
}

void tst_InstallerMessages::finishEndsTheRun()
{
    QFETCH(bool, rebootRequired);
    QFETCH(bool, hiddenAtEnd);

    Script script;
    auto controller = makeController(script);
    CInstallerMainWindow window;
    startWizardRun(window, controller.get());
    auto *complete = qobject_cast<CCompletePage *>(window.wizard()->page(PAGE_COMPLETE));
    QVERIFY(complete);
    // Counts the wizard's finish signal so the test can wait for the operation to end.
    QSignalSpy finished(window.wizard(), &CInstallerWizard::finish);
    window.startOperation();
    // The scripted operation ends by itself and leaves the page at result 0.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(complete->result(), 0);

    bool hidden = false;
    // Visibility is read inside the same callback, just after wizardFinished returns and before
    // the run ends.
    QTimer::singleShot(0, &window, [&] {
        window.wizardFinished(rebootRequired, false);
        hidden = !window.isVisible();
    });
    // Both rows end the run with exit code 0.
    QCOMPARE(runLoop(), 0);
    // Without a restart the window hides at once; with a restart required it is still visible at
    // that moment.
    QCOMPARE(hidden, hiddenAtEnd);
}

QTEST_MAIN(tst_InstallerMessages)
#include "tst_installermessages.moc"
