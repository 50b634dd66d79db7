/*
 * Tests the copy-files splash dialog. The first tests cover its fixed size, its painted splash,
 * where the animation sits, and the fade-in and stop on show and close. The last tests drive the
 * dialog only through controller signals, wired as the main window wires them, while the dialog
 * runs modally from a slot. One of them re-enters a small opener's slot from inside that modal
 * loop and records what the nested call finds. A watchdog timer exits every running event loop
 * with its own code, so a hang fails a comparison instead of blocking. initTestCase installs a
 * message filter, each test gets a fresh TempSystemRoot from init, and cleanup requires that no
 * top-level widget survives.
 */
#include "wizard/copyfilesdlg.h"

#include "engine/installationcontroller.h"
#include "widgets/marlanimationwidget.h"

#include "testsupport.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The resource picture that sets the dialog's size and pixels; a null pixmap fails the size test
// before the dialog is even built.
const QString SplashPicture = QStringLiteral(":/InstallerStyle/Resources/Images/Installer/mls2_installer_splash.png");
// The animation's first frame; its width and height fix where the animation must sit in the lower
// right corner.
const QString FirstFrame = QStringLiteral(":/InstallerStyle/Resources/Images/WaitAnimation/progress0.png");

// Result of a modal run that the test's watchdog had to end.
constexpr int WatchdogResult = 99;
// Twenty seconds: long enough for both nested loops to finish, short enough that a hang ends the
// run with WatchdogResult.
constexpr int WatchdogMs = 20000;

// The image of the dialog without its animation, which moves on its own.
QImage stillImage(CCopyFilesDlg &dialog)
{
    // grab() renders the widget into a pixmap, so this works whether or not the dialog is shown
    // yet.
    QImage image = dialog.grab().toImage();
    // With no animation child the plain grab is returned; with one, its rectangle is painted over
    // in one flat colour, so two grabs taken on different frames compare equal.
    if (auto *animation = dialog.findChild<CMarlAnimationWidget *>()) {
        QPainter painter(&image);
        painter.fillRect(animation->geometry(), Qt::magenta);
    }
    return image;
}

// The offscreen platform cannot change a window's opacity and says so on
// every step of a fade; the fade itself is still checked through
// windowOpacity().
QtMessageHandler s_testHandler = nullptr;

// Set up as the process-wide handler by initTestCase, which keeps the handler it replaced in
// s_testHandler.
void filterOpacityWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only this exact warning text is dropped; every other message, warnings included, still
    // reaches the replaced handler and the test log.
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support setting window opacity"))
        return;
    s_testHandler(type, context, message);
}

// Start, progress and finished go to start, progress and filecopyDone; the tests emit only these
// three controller signals to drive the dialog.
void connectAsTheMainWindowDoes(CInstallationController &controller, CCopyFilesDlg &dialog)
{
    QObject::connect(&controller, &CInstallationController::filecopyStart, &dialog, &CCopyFilesDlg::start);
    QObject::connect(&controller, &CInstallationController::filecopyProgress, &dialog, &CCopyFilesDlg::progress);
    QObject::connect(&controller, &CInstallationController::filecopyFinished, &dialog, &CCopyFilesDlg::filecopyDone);
}

// The part of the main window that opens the copy dialog: on "unpacking
// resources" it runs the dialog modally, and the controller goes on
// reporting from inside that modal loop, which enters setOperationType
// again. Like the window, the type-1 branch touches nothing of the object
// once the dialog's loop has ended.
class CDialogOpener : public QObject
{
    Q_OBJECT
public:
    // Types go to setOperationType; both ending signals go to endRun, which asks the loops to exit
    // with 1.
    explicit CDialogOpener(CInstallationController *controller)
        : m_controller(controller)
    {
        connect(controller, &CInstallationController::operationTypeDetected, this,
                &CDialogOpener::setOperationType);
        connect(controller, &CInstallationController::newerVersionInstalled, this, &CDialogOpener::endRun);
        connect(controller, &CInstallationController::fatalError, this, &CDialogOpener::endRun);
    }

    // The last type written; the nested call writes it while the outer call is still inside
    // exec(), and the outer branch returns without touching it.
    int operationType = 0;
    // Every type in arrival order, e.g. {unpack, install} when the nested call happened.
    QList<int> typesSeen;
    // What the re-entered call found.
    bool dialogAliveWhenReentered = false;
    // Starts true, so a false seen afterwards proves that the nested call or endRun recorded it.
    bool dialogVisibleWhenReentered = true;
    // Read by the outer timer lambda: once endRun has asked for exit code 1, a later exit(0) would
    // overwrite it.
    bool runEnded = false;
    // Nulls itself when the local unique_ptr in setOperationType destroys the dialog, so the test
    // can tell "alive during re-entry" from "gone afterwards".
    QPointer<CCopyFilesDlg> dialog;
    // Owned here rather than left to the loop, so the test can check it and then reset it before
    // cleanup requires no top-level widgets.
    std::unique_ptr<QWidget> wizard;

public slots:
    // Re-entrant slot: the resources branch blocks in exec() while the controller's next type
    // calls this slot again from inside that modal loop.
    void setOperationType(CInstallationController::operationType type)
    {
        operationType = type;
        typesSeen.append(type);
        // Only this branch creates a dialog; the dialog lives exactly as long as this call frame,
        // whatever the nested call does meanwhile.
        if (type == CInstallationController::OPERATION_UNPACK_RESOURCES) {
            auto copyDialog = std::make_unique<CCopyFilesDlg>();
            dialog = copyDialog.get();
            connectAsTheMainWindowDoes(*m_controller, *copyDialog);
            // The nested loop ends when filecopyDone closes the dialog, or when endRun's exit
            // reaches it.
            copyDialog->exec();
            return;
        }
        // The dialog was closed before this nested call came, so the expected state is alive but
        // hidden.
        dialogAliveWhenReentered = !dialog.isNull();
        dialogVisibleWhenReentered = dialog && dialog->isVisible();
        // 553×382 matches the main window's fixed size; the widget is shown so the test can check
        // it is visible.
        wizard = std::make_unique<QWidget>();
        wizard->resize(553, 382);
        wizard->show();
    }

    // Records the dialog's state as setOperationType's non-resources branch does, so newer and
    // failed runs can be checked the same way.
    void endRun()
    {
        dialogAliveWhenReentered = !dialog.isNull();
        dialogVisibleWhenReentered = dialog && dialog->isVisible();
        runEnded = true;
        // QCoreApplication::exit asks every running loop to leave, so the dialog's exec() unwinds
        // first and the outer exec() then returns 1.
        QCoreApplication::exit(1);
    }

private:
    CInstallationController *m_controller;
};

} // namespace

class tst_CopyFilesDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void splashSizedWithoutTitleBar();
    void animationInTheLowerRightCorner();
    void paintsTheSplash();
    void showFadesInAndAnimates();
    void controllerSignalsOpenUpdateAndClose();
    void finishedInsideTheModalLoopWithReentry_data();
    void finishedInsideTheModalLoopWithReentry();

private:
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

// Keeps the replaced handler, which filterOpacityWarnings forwards to.
void tst_CopyFilesDlg::initTestCase()
{
    s_testHandler = qInstallMessageHandler(filterOpacityWarnings);
}

void tst_CopyFilesDlg::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_CopyFilesDlg::cleanup()
{
    // The root goes first; any widget left over, including one built inside a nested loop, then
    // fails the check below.
    m_root.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_CopyFilesDlg::splashSizedWithoutTitleBar()
{
    const QPixmap splash(SplashPicture);
    QVERIFY(!splash.isNull());

    CCopyFilesDlg dialog;
    // A splash-screen window has no title bar, so its frame adds nothing to the picture's size.
    QCOMPARE(dialog.windowType(), Qt::SplashScreen);
    QCOMPARE(dialog.size(), splash.size());
    // Equal minimum and maximum sizes keep the dialog from being resized.
    QCOMPARE(dialog.minimumSize(), splash.size());
    QCOMPARE(dialog.maximumSize(), splash.size());
    QVERIFY(!dialog.parentWidget());
}

void tst_CopyFilesDlg::animationInTheLowerRightCorner()
{
    const QPixmap frame(FirstFrame);
    QVERIFY(!frame.isNull());

    CCopyFilesDlg dialog;
    const QList<CMarlAnimationWidget *> animations = dialog.findChildren<CMarlAnimationWidget *>();
    QCOMPARE(animations.size(), 1);
    CMarlAnimationWidget *animation = animations.first();
    // Eight frames are expected in the animation.
    QCOMPARE(animation->frameCount(), 8);
    // The frame's right edge sits 16 pixels in from the dialog's right edge and its bottom edge 19
    // pixels up from the bottom.
    QCOMPARE(animation->pos(),
             QPoint(dialog.width() - frame.width() - 16, dialog.height() - frame.height() - 19));
    // Building the dialog does not start the animation; show() does.
    QVERIFY(!animation->isRunning());
}

void tst_CopyFilesDlg::paintsTheSplash()
{
    // Both images are converted to one format so pixelColor compares like with like.
    const QImage splash = QImage(SplashPicture).convertToFormat(QImage::Format_ARGB32);
    CCopyFilesDlg dialog;
    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), splash.size());
    // Sample points spread over the picture; a dialog that scaled the picture or painted its own
    // background would differ at some of them.
    const QPoint points[] = {QPoint(0, 0), QPoint(2, 2), QPoint(40, 60), QPoint(117, 59), QPoint(233, 118)};
    for (const QPoint &point : points)
        QCOMPARE(shown.pixelColor(point), splash.pixelColor(point));
}

void tst_CopyFilesDlg::showFadesInAndAnimates()
{
    CCopyFilesDlg dialog;
    auto *animation = dialog.findChild<CMarlAnimationWidget *>();
    QVERIFY(animation);

    dialog.show();
    QVERIFY(dialog.isVisible());
    QVERIFY(animation->isRunning());
    // Just after show() the fade has only begun; QTRY_COMPARE then polls, by default for up to
    // five seconds, until it reaches full opacity.
    QVERIFY(dialog.windowOpacity() < 1.0);
    QTRY_COMPARE(dialog.windowOpacity(), 1.0);
    const int frame = animation->currentFrame();
    // A changed frame index shows the animation's timer really advances, not merely that the
    // animation was started.
    QTRY_VERIFY(animation->currentFrame() != frame);

    // filecopyDone hides the dialog and stops the animation at once, with no event processing in
    // between.
    dialog.filecopyDone();
    QVERIFY(!dialog.isVisible());
    QVERIFY(!animation->isRunning());
}

void tst_CopyFilesDlg::controllerSignalsOpenUpdateAndClose()
{
    CInstallationController controller;
    CCopyFilesDlg dialog;
    connectAsTheMainWindowDoes(controller, dialog);
    auto *animation = dialog.findChild<CMarlAnimationWidget *>();
    QVERIFY(animation);

    bool visibleWhileCopying = false;
    bool sameImage = false;
    int result = -1;
    QObject watchdog;
    // The lambda's context object is local, so the timer is dropped when the test returns first.
    QTimer::singleShot(WatchdogMs, &watchdog, [] { QCoreApplication::exit(WatchdogResult); });
    // The window opens the dialog from a slot, inside the application's
    // event loop; the controller reports while the dialog's own loop runs.
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, &controller, [&] {
            // exec() has shown the dialog by the time this runs.
            visibleWhileCopying = dialog.isVisible();
            const QImage before = stillImage(dialog);
            emit controller.filecopyStart(12);
            emit controller.filecopyProgress(5);
            emit controller.filecopyProgress(12);
            // Both grabs mask the animation, so only static content is compared; start and
            // progress must leave it, the visibility and the running animation as they were.
            sameImage = stillImage(dialog) == before && dialog.isVisible() && animation->isRunning();
            // Closes the dialog, which ends exec() below.
            emit controller.filecopyFinished(true);
        });
        result = dialog.exec();
        // Ends the outer exec() with 0 once the modal call has returned.
        QCoreApplication::exit(0);
    });
    QCOMPARE(QCoreApplication::exec(), 0);

    // A result of 99 would mean the watchdog, not filecopyFinished, ended the modal loop.
    QVERIFY(result != WatchdogResult);
    QVERIFY(visibleWhileCopying);
    QVERIFY2(sameImage, "start and progress reports change nothing on screen");
    QVERIFY(!dialog.isVisible());
    QVERIFY(!animation->isRunning());
}

void tst_CopyFilesDlg::finishedInsideTheModalLoopWithReentry_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QList<int>>("types");

    // What the controller's resources-copied slot sends once the copy ends.
    QTest::newRow("install") << QStringLiteral("install") << 0
                             << QList<int>{CInstallationController::OPERATION_UNPACK_RESOURCES,
                                           CInstallationController::OPERATION_INSTALL};
    // The newer and failed rows end through endRun with exit code 1 and never send a second type.
    QTest::newRow("newer version installed") << QStringLiteral("newer") << 1
                                             << QList<int>{CInstallationController::OPERATION_UNPACK_RESOURCES};
    QTest::newRow("copy failed") << QStringLiteral("failed") << 1
                                 << QList<int>{CInstallationController::OPERATION_UNPACK_RESOURCES};
}

void tst_CopyFilesDlg::finishedInsideTheModalLoopWithReentry()
{
    QFETCH(QString, report);
    QFETCH(int, exitCode);
    QFETCH(QList<int>, types);

    CInstallationController controller;
    CDialogOpener opener(&controller);
    bool outerCallReturned = false;

    // Runs on the GUI thread inside the dialog's modal loop, as the
    // controller's slot does, and reports directly from there.
    const std::function<void()> resourcesCopied = [&] {
        // QVERIFY returns only from this lambda, but its failure still marks the test as failed.
        QVERIFY(opener.dialog && opener.dialog->isVisible());
        emit controller.filecopyStart(3);
        if (report == QLatin1String("install")) {
            emit controller.graphicFolderDetected(QStringLiteral("unpack/Installer/Graphic/"));
            emit controller.filecopyFinished(true);
            // Sent after filecopyFinished, so the opener is re-entered while exec() is still on
            // the stack and the dialog is already hidden.
            emit controller.operationTypeDetected(CInstallationController::OPERATION_INSTALL);
        } else if (report == QLatin1String("newer")) {
            emit controller.graphicFolderDetected(QStringLiteral("unpack/Installer/Graphic/"));
            emit controller.filecopyFinished(true);
            emit controller.languageDetected(1033);
            emit controller.newerVersionInstalled();
        } else {
            // The controller's own slot: closes the dialog, then fails.
            controller.resourceFilesCopied(false);
        }
    };

    QObject watchdog;
    QTimer::singleShot(WatchdogMs, &watchdog, [] { QCoreApplication::exit(WatchdogResult); });
    // The outer call comes from a slot in the application's loop, as the window's does;
    // resourcesCopied is queued first so it fires inside the dialog's loop.
    QTimer::singleShot(0, &controller, [&] {
        QTimer::singleShot(0, &controller, resourcesCopied);
        // Returns only after the dialog's exec() and the whole nested sequence have unwound.
        emit controller.operationTypeDetected(CInstallationController::OPERATION_UNPACK_RESOURCES);
        outerCallReturned = true;
        // After endRun has asked for 1, an exit(0) here would replace that code.
        if (!opener.runEnded)
            QCoreApplication::exit(0);
    });
    const int result = QCoreApplication::exec();

    // 0 for install, 1 for the two rows ended by endRun.
    QCOMPARE(result, exitCode);
    QVERIFY(outerCallReturned);
    QCOMPARE(opener.typesSeen, types);
    // The dialog was closed but still alive while the opener was entered
    // again, and it was destroyed once, by the outer call.
    QVERIFY(opener.dialogAliveWhenReentered);
    QVERIFY(!opener.dialogVisibleWhenReentered);
    // The dialog was destroyed when the outer call's unique_ptr went out of scope.
    QVERIFY(opener.dialog.isNull());
    // The outer call left what the inner one set alone.
    QCOMPARE(opener.operationType, types.last());
    // Only the install row reaches the nested branch that builds and shows the widget.
    QCOMPARE(opener.wizard && opener.wizard->isVisible(), report == QLatin1String("install"));
    opener.wizard.reset();
}

QTEST_MAIN(tst_CopyFilesDlg)
#include "tst_copyfilesdlg.moc"
