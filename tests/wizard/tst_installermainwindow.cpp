// The main window with the real controller and engine doubles behind it:
// the hand-over, the dispatch on each operation type, the copy dialog and
// its re-entry, fully silent runs and their exit codes, the style, the
// window's events, the busy state, the run's language and the toolkit's own
// texts in it.

#include "wizard/completepage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerstyle.h"
#include "wizard/installerwizard.h"

#include "platform/session/session.h"
#include "widgets/marlcaptionmenubar.h"
#include "widgets/marltooltip.h"

#include "testsupport.h"
#include "threadsafespy.h"
#include "windowtestengine.h"
#include "windowtestrun.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QScopeGuard>
#include <QtTest>

using namespace windowtest;

namespace {

// Reaches QObject's protected isSignalConnected through a member pointer
// formed in a derived class: the controller is not cast to a type it is not.
struct SignalConnectionAccess : CInstallationController
{
    // The member pointer is named through this derived class, which the access rules allow, then
    // applied to a plain QObject pointer, so any controller can be asked.
    static bool isConnected(const QObject *object, const QMetaMethod &signal)
    {
        return (object->*(&SignalConnectionAccess::isSignalConnected))(signal);
    }
};

// Answers whether the named signal has at least one receiver right now.
bool signalConnected(CInstallationController *controller, const char *signature)
{
    const QMetaObject *meta = controller->metaObject();
    // Normalising lets spelled-out signatures such as "initError(uint,QString)" match; an unknown
    // signature gives -1 and returns false.
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    return index >= 0 && SignalConnectionAccess::isConnected(controller, meta->method(index));
}

// The source texts the window's step bar must list for each operation.
const QStringList MaintenanceSteps = {QStringLiteral("Get started"), QStringLiteral("Repair/Uninstall"),
                                      QStringLiteral("Finish")};
// The placeholder stays in the source text; stepSources returns the strings before any filling in.
const QStringList UninstallSteps = {QStringLiteral("Start uninstallation"), QStringLiteral("Uninstall %1"),
                                    QStringLiteral("Complete uninstallation")};
const QStringList InstallSteps = {QStringLiteral("Get started"), QStringLiteral("Accept agreement"),
                                  QStringLiteral("Install"), QStringLiteral("Finish")};

} // namespace

class tst_InstallerMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructedHiddenAndFixed();
    void nullControllerIsIgnored();
    void handOverConnectsAndStarts();
    void dispatch_data();
    void dispatch();
    void copyDialogAndReentry_data();
    void copyDialogAndReentry();
    void silentRuns_data();
    void silentRuns();
    void failuresOutsideAWizard_data();
    void failuresOutsideAWizard();
    void graphicsInstallTheStyle();
    void titleStaysOffTheCaption();
    void closingAsksFirst();
    void backToTheChoice_data();
    void backToTheChoice();
    void cancelDuringAnInstall_data();
    void cancelDuringAnInstall();
    void busyStateFollowsTheWebUpdate();
    void languageOfTheRun();
    void toolkitSpeaksTheRunsLanguage_data();
    void toolkitSpeaksTheRunsLanguage();
    void runsLocaleFollowsTheLanguage();
    void pageTitles_data();
    void pageTitles();
    void webUpdateCheckExitCodes_data();
    void webUpdateCheckExitCodes();

private:
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_InstallerMainWindow::initTestCase()
{
    // The enum must be registered by this name to travel in queued signals, such as those the
    // controller sends from its running thread.
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
}

void tst_InstallerMainWindow::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_InstallerMainWindow::cleanup()
{
    m_root.reset();
    // A right-to-left language leaves the whole application flipped; this puts the next test back
    // to left to right.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_InstallerMainWindow::constructedHiddenAndFixed()
{
    CInstallerMainWindow window;
    QVERIFY(qobject_cast<CMarlStandardWindow *>(&window));
    QVERIFY(!window.isVisible());
    // Minimum and maximum are both 553×382, so the window cannot be resized.
    QCOMPARE(window.minimumSize(), QSize(553, 382));
    QCOMPARE(window.maximumSize(), QSize(553, 382));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!window.wizard());
    // No operation runs yet, so the window is idle.
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
    // No maximise button: no size grip either.
    QVERIFY(!window.findChild<QSizeGrip *>());
}

void tst_InstallerMainWindow::nullControllerIsIgnored()
{
    CInstallerMainWindow window;
    window.setController(nullptr);
    QVERIFY(!window.isVisible());
    // Without a controller there is nothing to build a wizard for.
    QTest::ignoreMessage(QtWarningMsg, "CInstallerMainWindow::setOperationType: no controller");
    window.setOperationType(CInstallationController::OPERATION_INSTALL);
    QVERIFY(!window.wizard());
}

void tst_InstallerMainWindow::handOverConnectsAndStarts()
{
    Script script;
    script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
    auto controller = makeController(script);
    CInstallerMainWindow window;
    // Connected as soon as the controller is handed over, before any operation type arrives.
    const char *signalsConnected[] = {
        "operationTypeDetected(CInstallationController::operationType)",
        "installerError(errorInfo_t*)",
        "customActionFailed(uint)",
        "newerVersionInstalled()",
        "unknownStartupMode()",
        "graphicFolderDetected(QString)",
        "fatalError(uint)",
        "initError(uint)",
        "initError(uint,QString)",
        "languageDetected(uint)",
        "forcedUnpackFinished()",
    };
    // Connected only once the wizard is built.
    const char *wizardSignals[] = {
        "wuFound(bool)", "installProgress(uint)", "installProgressReset(uint,uint)", "installEnd(bool)",
        "installCanceled()", "unpackFolderDetected(QString)", "fullWebUpdateDownloaded()", "wuFinished(int)",
        "fullWebUpdateCorrupted()",
    };
    // A spy built for signals that may be emitted from the controller's own thread.
    testsupport::ThreadSafeSignalSpy types(controller.get(), &CInstallationController::operationTypeDetected);
    window.setController(controller.get());
    // setController both connects and starts the controller.
    QVERIFY(controller->isRunning());
    for (const char *signature : signalsConnected)
        QVERIFY2(signalConnected(controller.get(), signature), signature);
    for (const char *signature : wizardSignals)
        QVERIFY2(!signalConnected(controller.get(), signature), signature);

    // The wizard is built when the first type arrives, and only then are the wizard's signals
    // connected.
    QTRY_VERIFY(window.wizard());
    for (const char *signature : wizardSignals)
        QVERIFY2(signalConnected(controller.get(), signature), signature);
    // A same-product start reports exactly one operation type.
    QCOMPARE(types.count(), 1);
}

void tst_InstallerMainWindow::dispatch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("startUpMode");
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("systemIni");

    const QString suite = suiteConfiguration();
    // Inserts the flag right after the [GENERAL] header, leaving the rest of the suite's
    // configuration unchanged.
    const QString withMediaCheck = QString(suite).replace(QStringLiteral("[GENERAL]\n"),
                                                          QStringLiteral("[GENERAL]\nEXECUTEWMFCHECK=1\n"));
    // Written to the system ini only for the row that expects the media message.
    const QByteArray noPortableDevices("[system]\nportableDevices=false\n");
    // Without the main package the controller cannot go on.
    const QString withoutPackages = QStringLiteral("[GENERAL]\nMANUFACTURER=Corvane\nMAINPACKAGE=PKG1\n");
    // No steps, one box and exit code 1: a failed initialisation shows its message without a
    // wizard.
    QTest::newRow("initialisation failed")
        << QStringList() << int(CInstallationController::STARTUP_SAME_PRODUCT) << withoutPackages << 1
        << int(CInstallationController::OPERATION_INIT_FAILED) << QStringList()
        << QStringList{QStringLiteral("Initialising failed|Unable to proceed with the Installer execution.")}
        << QByteArray();
    // StoppedByTest: the run waits for the user, so the loop's condition stopped it, not the
    // window.
    QTest::newRow("maintenance") << QStringList() << int(CInstallationController::STARTUP_SAME_PRODUCT) << suite
                                 << StoppedByTest << int(CInstallationController::OPERATION_MAINTENANCE)
                                 << MaintenanceSteps << QStringList() << QByteArray();
    QTest::newRow("forced uninstall") << QStringList{QStringLiteral("/X")} << 0 << suite << StoppedByTest
                                      << int(CInstallationController::OPERATION_UNINSTALL) << UninstallSteps
                                      << QStringList() << QByteArray();
    QTest::newRow("install without payload")
        << QStringList() << int(CInstallationController::STARTUP_INSTALL) << suite << StoppedByTest
        << int(CInstallationController::OPERATION_INSTALL) << InstallSteps << QStringList() << QByteArray();
    // The /S argument leaves only two steps in the bar, the licence and the progress.
    QTest::newRow("install with licence and progress only")
        << QStringList{QStringLiteral("/S=GLP")} << int(CInstallationController::STARTUP_INSTALL) << suite
        << StoppedByTest << int(CInstallationController::OPERATION_INSTALL)
        << QStringList{QStringLiteral("Accept agreement"), QStringLiteral("Install")} << QStringList()
        << QByteArray();
    // Exit 0 with no steps, boxes or shown windows: the check runs with the system ini saying the
    // machine is offline.
    QTest::newRow("web-update check only")
        << QStringList{QStringLiteral("/CHECK_WU")} << 0 << suite + QStringLiteral("[WEBUPDATE]\nENABLED=1\n") << 0
        << int(CInstallationController::OPERATION_WEB_UPDATE_CHECK) << QStringList() << QStringList()
        << QByteArray("[system]\nonline=false\n");
    // No check takes place, and the answer says so.
    QTest::newRow("web-update check, the web update disabled")
        << QStringList{QStringLiteral("/CHECK_WU"), QStringLiteral("/D=WEBUPDATE")} << 0
        << suite + QStringLiteral("[WEBUPDATE]\nENABLED=1\n") << 2
        << int(CInstallationController::OPERATION_WEB_UPDATE_CHECK) << QStringList() << QStringList()
        << QByteArray();
    // The message ends the run; the controller goes on and offers the
    // install from the same slot, so the wizard is still built and shown.
    QTest::newRow("media feature pack missing")
        << QStringList() << int(CInstallationController::STARTUP_INSTALL) << withMediaCheck << 1
        << int(CInstallationController::OPERATION_INSTALL) << InstallSteps
        << QStringList{QStringLiteral(
               "Windows Media Feature Pack needed|Corvane Marl Suite requires that the Media Feature Pack for N and "
               "KN editions of Windows 7 is installed on your computer. You can download the pack from Microsoft. "
               "After installing the pack, you can try to install Corvane Marl Suite again.")}
        << noPortableDevices;
}

void tst_InstallerMainWindow::dispatch()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, startUpMode);
    QFETCH(QString, configuration);
    QFETCH(int, exitCode);
    QFETCH(int, type);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, systemIni);

    if (!systemIni.isEmpty())
        m_root->writeSystemIni(systemIni);
    Script script;
    script.arguments = arguments;
    script.startUpMode = quint8(startUpMode);
    script.configuration = configuration;
    auto controller = makeController(script);
    ShowRecorder shows;
    BoxAnswerer answerer;
    int result = 0;
    {
        CInstallerMainWindow window;
        window.setController(controller.get());
        // A wizard run waits for the user: the test ends it once it shows.
        result = runLoop([&] { return window.isVisible(); });

        QCOMPARE(window.operationType(), type);
        // Types from maintenance through repair build a wizard; this relies on the order of the
        // enum's values.
        const bool wizardRun = type >= CInstallationController::OPERATION_MAINTENANCE
            && type <= CInstallationController::OPERATION_REPAIR;
        QCOMPARE(window.wizard() != nullptr, wizardRun);
        QCOMPARE(window.isVisible(), wizardRun);
        if (wizardRun) {
            // The wizard lives inside the window rather than as a top-level window of its own.
            QCOMPARE(window.wizard()->parentWidget()->window(), &window);
            QCOMPARE(window.wizard()->operType(), type);
            QVERIFY(window.wizard()->isVisible());
            QCOMPARE(window.stepSources(), steps);
            // One bar entry for each step source.
            QCOMPARE(window.wizard()->stepCount(), int(steps.size()));
            QCOMPARE(window.size(), QSize(553, 382));
        }
    }
    QCOMPARE(result, exitCode);
    QStringList seen;
    // Each box is written as header|text, so a row lists what it expects as one string per box.
    for (const BoxAnswerer::Box &box : std::as_const(answerer.boxes))
        seen << box.header + QLatin1Char('|') + box.text;
    QCOMPARE(seen, boxes);
    // A web-update check shows no window at all; the names joined by commas explain a failure.
    if (type == CInstallationController::OPERATION_WEB_UPDATE_CHECK)
        QVERIFY2(shows.shown.isEmpty(), qPrintable(shows.shown.join(QLatin1Char(','))));
}

void tst_InstallerMainWindow::copyDialogAndReentry_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("startUpMode");
    QTest::addColumn<bool>("resourcesOk");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("lastType");
    QTest::addColumn<QString>("box");

    // The install row continues into the wizard; the next two stop at the unpack type with exactly
    // one box.
    QTest::newRow("install") << QStringList() << int(CInstallationController::STARTUP_INSTALL) << true << true
                             << StoppedByTest << int(CInstallationController::OPERATION_INSTALL) << QString();
    QTest::newRow("newer version installed")
        << QStringList() << int(CInstallationController::STARTUP_NEWER_INSTALLED) << true << true << 1
        << int(CInstallationController::OPERATION_UNPACK_RESOURCES)
        << QStringLiteral("Corvane Marl Suite already installed.|The version of Corvane Marl Suite already installed "
                          "on this computer is newer than the one you are trying to install. Installation will not "
                          "continue.");
    QTest::newRow("copy failed") << QStringList() << int(CInstallationController::STARTUP_INSTALL) << false << true
                                 << 1 << int(CInstallationController::OPERATION_UNPACK_RESOURCES)
                                 << QStringLiteral("Corvane Marl Suite|Installation operation failed.\n\n (29)");
    // The /S argument keeps the copy dialog from showing, while the run still reaches the install.
    QTest::newRow("copy dialog not allowed")
        << QStringList{QStringLiteral("/S=WLPF")} << int(CInstallationController::STARTUP_INSTALL) << true << false
        << StoppedByTest << int(CInstallationController::OPERATION_INSTALL) << QString();
}

void tst_InstallerMainWindow::copyDialogAndReentry()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, startUpMode);
    QFETCH(bool, resourcesOk);
    QFETCH(bool, dialogShown);
    QFETCH(int, exitCode);
    QFETCH(int, lastType);
    QFETCH(QString, box);

    Script script;
    script.arguments = arguments;
    // packed makes the run start with unpacking resources, the type that opens the copy dialog.
    script.packed = true;
    script.startUpMode = quint8(startUpMode);
    script.resourcesOk = resourcesOk;
    auto controller = makeController(script);
    ShowRecorder shows;
    BoxAnswerer answerer;
    QList<int> types;
    connect(controller.get(), &CInstallationController::operationTypeDetected, this,
            [&](CInstallationController::operationType type) { types << type; });
    bool dialogAliveAtBox = false;
    // Notes whether the copy dialog still exists when a box arrives; returning true lets the
    // answerer handle the box as usual.
    answerer.beforeAnswer = [&](CMarlMessageBox *) {
        dialogAliveAtBox = copyDialogExists();
        return true;
    };
    int result = 0;
    {
        CInstallerMainWindow window;
        window.setController(controller.get());
        // Stops once the window shows and the copy dialog's call has unwound.
        result = runLoop([&] { return window.isVisible() && !copyDialogExists(); });
        QCOMPARE(window.operationType(), lastType);
        // Only a run that reaches the install shows the window; the other rows end at unpack.
        QCOMPARE(window.isVisible(), lastType == CInstallationController::OPERATION_INSTALL);
        if (lastType == CInstallationController::OPERATION_INSTALL) {
            QVERIFY(window.wizard());
            QVERIFY(window.wizard()->isVisible());
            QCOMPARE(window.stepSources().size(), 4);
        }
        QVERIFY(!copyDialogExists());
    }
    QCOMPARE(result, exitCode);
    // Every row begins with the unpack type.
    QCOMPARE(types.first(), int(CInstallationController::OPERATION_UNPACK_RESOURCES));
    QCOMPARE(shows.shown.contains(QStringLiteral("CCopyFilesDlg")), dialogShown);
    if (lastType == CInstallationController::OPERATION_INSTALL) {
        QCOMPARE(types.last(), int(CInstallationController::OPERATION_INSTALL));
        // The controller reported type 3 from inside the dialog's modal loop.
        const qsizetype window = shows.shown.indexOf(QStringLiteral("CInstallerMainWindow"));
        QVERIFY(window >= 0);
        QCOMPARE(shows.copyDialogAtShow.at(window), dialogShown);
        QVERIFY(answerer.boxes.isEmpty());
    } else {
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().header + QLatin1Char('|') + answerer.boxes.first().text, box);
        // The message box has a parent window rather than being a top-level of its own.
        QVERIFY(answerer.boxes.first().hasParent);
        // The message came while the dialog's call had not returned yet.
        QVERIFY(dialogAliveAtBox);
    }
}

void tst_InstallerMainWindow::silentRuns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("startUpMode");
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<bool>("resourcesOk");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<uint>("language");
    QTest::addColumn<QString>("debugText");
    QTest::addColumn<bool>("mediaCheck");

    const QStringList installSteps{QStringLiteral("install studio.msi"), QStringLiteral("install codecs.msi")};
    // Removal goes in this order: the codecs product first, then the main product.
    const QStringList removeSteps{QStringLiteral("uninstall ") + kCodecsCode, QStringLiteral("uninstall ") + kMainCode};
    const QStringList silent{QStringLiteral("/S=1")};
    const int install = CInstallationController::STARTUP_INSTALL;
    const int installed = CInstallationController::STARTUP_SAME_PRODUCT;

    // 2057 is expected when no /L is given; a row with 0u skips the language check.
    QTest::newRow("install") << silent << install << QString() << true << 0 << installSteps << 2057u << QString()
                             << false;
    QTest::newRow("install in the command line's language")
        << QStringList{QStringLiteral("/S=1"), QStringLiteral("/L=1031")} << install << QString() << true << 0
        << installSteps << 1031u << QString() << false;
    QTest::newRow("install from a payload") << silent << install << QString() << true << 0 << installSteps << 2057u
                                            << QString() << false;
    // uint(-1), which setLanguage treats as no language chosen, is what removals of the installed
    // suite are expected to report.
    QTest::newRow("maintenance removes the suite")
        << silent << installed << QString() << true << 0 << removeSteps << uint(-1) << QString() << false;
    QTest::newRow("forced uninstall") << QStringList{QStringLiteral("/S=1"), QStringLiteral("/X")} << 0 << QString()
                                      << true << 0 << removeSteps << uint(-1) << QString() << false;
    // What stays installed, and what failed, as the completion page would
    // say it.
    QTest::newRow("failing package")
        << silent << install << QStringLiteral("codecs.msi") << true << 1 << installSteps << 2057u
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. Fatal error "
                          "during installation. Corvane Marl Suite was not completely installed. These parts stay "
                          "installed on your computer: studio.msi. codecs.msi could not be installed. To complete "
                          "Corvane Marl Suite, start the setup again and choose Repair; to remove it, choose "
                          "Uninstall or start the setup with /X /S=1. (1603)")
        << false;
    // Nothing was removed: what stays, and how to remove it.
    QTest::newRow("failing removal")
        << silent << installed << kCodecsCode << true << 1 << QStringList{removeSteps.first()} << uint(-1)
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. Fatal error "
                          "during installation. Corvane Marl Suite was not uninstalled. These parts stay installed "
                          "on your computer: Corvane Codecs, studio.msi. To remove Corvane Marl Suite, start the "
                          "setup again and choose Uninstall, or start it with /X /S=1. (1603)") << false;
    // No steps and language 0u: copying resources failed before any package or language was
    // handled.
    QTest::newRow("resources not copied")
        << silent << install << QString() << false << 1 << QStringList() << 0u
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. (29)") << false;
    QTest::newRow("newer version installed")
        << silent << int(CInstallationController::STARTUP_NEWER_INSTALLED) << QString() << true << 1 << QStringList()
        << 2057u
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite already installed. The version of Corvane Marl "
                          "Suite already installed on this computer is newer than the one you are trying to install. "
                          "Installation will not continue.") << false;
    QTest::newRow("unknown start-up mode")
        << QStringList{QStringLiteral("/S=1"), QStringLiteral("/MAINTENANCE")} << 0 << QString() << true << 1
        << QStringList() << 0u
        << QStringLiteral("CInstallerMainWindow: Initialisation failed: Installer can not proceed.") << false;
    // A forced unpack runs no package steps and succeeds with 0.
    QTest::newRow("forced unpack") << QStringList{QStringLiteral("/S=1"), QStringLiteral("/U=unpacked")} << 0
                                   << QString() << true << 0 << QStringList() << 0u << QString() << false;
    QTest::newRow("forced unpack fails")
        << QStringList{QStringLiteral("/S=1"), QStringLiteral("/U=unpacked")} << 0 << QStringLiteral("unpack")
        << true << 1 << QStringList() << 0u
        << QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. (29)") << false;
    // The message ends the run before the install that the controller offers
    // next could start.
    QTest::newRow("media feature pack missing")
        << silent << install << QString() << true << 1 << QStringList() << 2057u
        << QStringLiteral("CInstallerMainWindow: Windows Media Feature Pack needed: Corvane Marl Suite requires that "
                          "the Media Feature Pack for N and KN editions of Windows 7 is installed on your computer. "
                          "You can download the pack from <a href=\"https://www.microsoft.com/\">Microsoft</a>. After "
                          "installing the pack, you can try to install Corvane Marl Suite again.")
        << true;
}

void tst_InstallerMainWindow::silentRuns()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, startUpMode);
    QFETCH(QString, failingStep);
    QFETCH(bool, resourcesOk);
    QFETCH(int, exitCode);
    QFETCH(QStringList, steps);
    QFETCH(uint, language);
    QFETCH(QString, debugText);
    QFETCH(bool, mediaCheck);

    Script script;
    if (mediaCheck) {
        m_root->writeSystemIni("[system]\nportableDevices=false\n");
        script.configuration.replace(QStringLiteral("[GENERAL]\n"), QStringLiteral("[GENERAL]\nEXECUTEWMFCHECK=1\n"));
    }
    // A folder of the person's, outside the root.
    QTemporaryDir persons;
    // Points the forced unpack at a temporary folder outside the test root.
    arguments.replaceInStrings(QStringLiteral("/U=unpacked"),
                               QStringLiteral("/U=") + persons.filePath(QStringLiteral("unpacked")));
    script.arguments = arguments;
    script.startUpMode = quint8(startUpMode);
    // The data tag decides: only the row whose tag contains "payload" is packed.
    script.packed = QByteArray(QTest::currentDataTag()).contains("payload");
    script.resourcesOk = resourcesOk;
    // The suite counts as installed for a same-product start or a forced uninstall.
    script.suiteInstalled = startUpMode == CInstallationController::STARTUP_SAME_PRODUCT
        || arguments.contains(QStringLiteral("/X"));
    // "unpack" fails the unpack-all step; every non-empty name, "unpack" included, is also given
    // result 1603.
    script.unpackAllOk = failingStep != QLatin1String("unpack");
    if (!failingStep.isEmpty())
        script.results.insert(failingStep, 1603);
    Factory *factory = nullptr;
    // factory receives the engine factory, so the package handler it built can be inspected after
    // the run.
    auto controller = makeController(script, &factory);
    ShowRecorder shows;
    BoxAnswerer answerer;
    platform::DebugOutputCapture debug;
    QList<int> types;
    connect(controller.get(), &CInstallationController::operationTypeDetected, this,
            [&](CInstallationController::operationType type) { types << type; });
    int result = 0;
    {
        CInstallerMainWindow window;
        window.setController(controller.get());
        // With no condition the loop returns only when the window ends the run, giving its exit
        // code.
        result = runLoop();
        QVERIFY(!window.isVisible());
        if (window.wizard())
            QCOMPARE(window.wizard()->page(PAGE_COMPLETE), nullptr);
        QVERIFY(window.stepSources().isEmpty());
    }
    QCOMPARE(result, exitCode);
    QVERIFY2(shows.shown.isEmpty(), qPrintable(shows.shown.join(QLatin1Char(','))));
    QVERIFY(answerer.boxes.isEmpty());
    // The unpack type may appear only when the script is packed.
    QVERIFY(!types.contains(CInstallationController::OPERATION_UNPACK_RESOURCES) || script.packed);
    FakePackageHandler *handler = factory->handler;
    QVERIFY(handler);
    QCOMPARE(handler->steps(), steps);
    if (language != 0u)
        QCOMPARE(controller->GetLanguage(), language);
    // A successful run prints no line of the window's; a failed one must print exactly the
    // expected line among all captured lines.
    if (debugText.isEmpty()) {
        for (const QString &line : debug.lines())
            QVERIFY2(!line.startsWith(QLatin1String("CInstallerMainWindow: ")), qPrintable(line));
    } else {
        QVERIFY2(debug.lines().contains(debugText), qPrintable(debug.lines().join(QLatin1Char('\n'))));
    }
}

void tst_InstallerMainWindow::failuresOutsideAWizard_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("unpackAllOk");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("boxes");

    const QString failed = QStringLiteral("Corvane Marl Suite|Installation operation failed.\n\n (29)");
    // Start-up mode 0 with /U: the run is a forced unpack, which never builds a wizard.
    QTest::newRow("forced unpack fails") << QStringList{QStringLiteral("/U=unpacked")} << false << 1
                                         << QStringList{failed};
    QTest::newRow("forced unpack finishes") << QStringList{QStringLiteral("/U=unpacked")} << true << 0
                                            << QStringList();
    // Without E the failure ends the run without a message.
    QTest::newRow("forced unpack fails, no messages")
        << QStringList{QStringLiteral("/U=unpacked"), QStringLiteral("/S=C")} << false << 1 << QStringList();
}

void tst_InstallerMainWindow::failuresOutsideAWizard()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, unpackAllOk);
    QFETCH(int, exitCode);
    QFETCH(QStringList, boxes);

    Script script;
    // A folder of the person's, outside the root.
    QTemporaryDir persons;
    arguments.replaceInStrings(QStringLiteral("/U=unpacked"),
                               QStringLiteral("/U=") + persons.filePath(QStringLiteral("unpacked")));
    script.arguments = arguments;
    script.startUpMode = 0;
    script.unpackAllOk = unpackAllOk;
    auto controller = makeController(script);
    BoxAnswerer answerer;
    int result = 0;
    {
        CInstallerMainWindow window;
        window.setController(controller.get());
        result = runLoop();
        QVERIFY(!window.wizard());
    }
    QCOMPARE(result, exitCode);
    QStringList seen;
    for (const BoxAnswerer::Box &box : std::as_const(answerer.boxes))
        seen << box.header + QLatin1Char('|') + box.text;
    QCOMPARE(seen, boxes);
}

void tst_InstallerMainWindow::graphicsInstallTheStyle()
{
    CInstallerMainWindow window;
    // Counts only direct children of the application, so the filters each setGraphics call
    // installs are counted and nothing else.
    const int filtersBefore = int(qApp->findChildren<CMarlToolTip *>(QString(), Qt::FindDirectChildrenOnly).size());
    window.setGraphics(QStringLiteral("unpack/Installer/Graphic/"));
    auto *first = qobject_cast<CInstallerStyle *>(QApplication::style());
    QVERIFY(first);
    QVERIFY(!window.windowIcon().isNull());
    // A window icon is set for the whole application, not only for this window.
    QCOMPARE(QApplication::windowIcon().cacheKey() != 0, true);
    QCOMPARE(qApp->findChildren<CMarlToolTip *>(QString(), Qt::FindDirectChildrenOnly).size(), filtersBefore + 1);

    // A second report replaces the style and adds a second filter.
    QPointer<QStyle> firstGuard(first);
    window.setGraphics(QStringLiteral("unpack/Installer/Graphic/"));
    auto *second = qobject_cast<CInstallerStyle *>(QApplication::style());
    QVERIFY(second);
    QVERIFY(second != first);
    QVERIFY(firstGuard.isNull());
    QCOMPARE(qApp->findChildren<CMarlToolTip *>(QString(), Qt::FindDirectChildrenOnly).size(), filtersBefore + 2);
}

void tst_InstallerMainWindow::titleStaysOffTheCaption()
{
    CInstallerMainWindow window;
    window.setWindowTitle(QStringLiteral("Installer"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Installer"));
    auto *caption = window.findChild<CMarlCaptionMenuBar *>();
    QVERIFY(caption);
    // The caption bar shows no title, whatever windowTitle holds.
    QVERIFY(caption->title().isEmpty());
    // Neither maximising nor full screen changes the fixed window.
    window.show();
    window.showMaximized();
    window.showFullScreen();
    QVERIFY(!(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
    window.hide();
}

void tst_InstallerMainWindow::closingAsksFirst()
{
    Script script;
    script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
    auto controller = makeController(script);
    // No, then Yes.
    BoxAnswerer answerer({QMessageBox::No, QMessageBox::Yes});
    int result = 0;
    bool stillVisibleAfterNo = false;
    {
        CInstallerMainWindow window;
        window.setController(controller.get());
        // Waits until the maintenance wizard shows; the user would act from here.
        QCOMPARE(runLoop([&] { return window.isVisible(); }), StoppedByTest);
        // Both closes run in one slot: the first is answered No and leaves the window shown, the
        // second Yes, which ends the run.
        QTimer::singleShot(0, &window, [&] {
            window.close();
            stillVisibleAfterNo = window.isVisible();
            window.close();
        });
        result = runLoop();
    }
    // A confirmed close ends the run with EXIT_CANCELLED.
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_CANCELLED));
    QVERIFY(stillVisibleAfterNo);
    QCOMPARE(answerer.boxes.size(), 2);
    // The maintenance page's question says what it does: it closes the
    // program, there is no installation to cancel.
    for (const BoxAnswerer::Box &box : std::as_const(answerer.boxes)) {
        QCOMPARE(box.header, QStringLiteral("Close the application?"));
        QCOMPARE(box.text, QStringLiteral("Are you sure you want to close the application?"));
        QCOMPARE(box.buttons, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(box.buttonTexts, QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
        QVERIFY(box.hasParent);
    }
}

void tst_InstallerMainWindow::backToTheChoice_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failing"); // the product whose step fails
    QTest::addColumn<QString>("chosen");  // the middle step while the operation runs

    QTest::newRow("a failed repair") << QStringLiteral("repair") << kMainCode << QStringLiteral("Repair");
    QTest::newRow("a failed removal") << QStringLiteral("uninstall") << kCodecsCode << QStringLiteral("Uninstall");
}

// Back from a failed repair or removal of the installed suite, the step bar
// names the choice again, and closing the window asks whether to close the
// program, not whether to cancel an installation.
void tst_InstallerMainWindow::backToTheChoice()
{
    QFETCH(QString, operation);
    QFETCH(QString, failing);
    QFETCH(QString, chosen);

    Script script;
    script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
    script.suiteInstalled = true;
    script.results.insert(failing, 1603);
    auto controller = makeController(script);
    // The first box is answered Ok; the later close question is answered No, so the window stays
    // open.
    BoxAnswerer answerer({QMessageBox::Ok, QMessageBox::No});
    CInstallerMainWindow window;
    window.setController(controller.get());
    // Waits for the maintenance page, where repair and uninstall are chosen.
    QCOMPARE(runLoop([&] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; }),
             StoppedByTest);
    const QStringList maintenanceNames{QStringLiteral("1. Get started"), QStringLiteral("2. Repair/Uninstall"),
                                       QStringLiteral("3. Finish")};
    QCOMPARE(window.wizard()->stepNames(), maintenanceNames);

    // Each choice renames the middle step after itself.
    if (operation == QLatin1String("repair"))
        window.initRepair();
    else
        window.initUninstall();
    QCOMPARE(window.stepSources(),
             QStringList({QStringLiteral("Get started"), chosen, QStringLiteral("Finish")}));
    auto *complete = qobject_cast<CCompletePage *>(window.wizard()->page(PAGE_COMPLETE));
    QVERIFY(complete);
    // Waits for the completion page with a failed result and no modal box still open.
    QCOMPARE(runLoop([&] {
                 return window.wizard()->currentId() == PAGE_COMPLETE && !QApplication::activeModalWidget()
                     && complete->result() == CCompletePage::RESULT_FAILED;
             }),
             StoppedByTest);

    // Back from the failed page returns to the maintenance page and its original step names.
    window.wizard()->backClicked();
    QCOMPARE(window.wizard()->currentId(), int(PAGE_MAINTENANCE));
    QCOMPARE(window.stepSources(), MaintenanceSteps);
    QCOMPARE(window.wizard()->stepNames(), maintenanceNames);

    // Queued, so the close question's modal loop runs inside runLoop, which stops once the box is
    // answered and gone.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QCOMPARE(runLoop([&] { return answerer.boxes.size() == 2 && !QApplication::activeModalWidget(); }),
             StoppedByTest);
    QCOMPARE(answerer.boxes.last().header, QStringLiteral("Close the application?"));
    QCOMPARE(answerer.boxes.last().text, QStringLiteral("Are you sure you want to close the application?"));
    // The No answer keeps the window open.
    QVERIFY(window.isVisible());
}

void tst_InstallerMainWindow::cancelDuringAnInstall_data()
{
    QTest::addColumn<QString>("whileAsking");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("cancelSignals");

    // Yes sends one cancel and ends the run; No sends none.
    QTest::newRow("yes") << QString() << int(QMessageBox::Yes) << int(CInstallerMainWindow::EXIT_CANCELLED) << 1;
    QTest::newRow("no") << QString() << int(QMessageBox::No) << StoppedByTest << 0;
    // The install ends while the question is open: no cancel is sent, and the run is stopped by
    // the test.
    QTest::newRow("the install ends meanwhile")
        << QStringLiteral("end") << int(QMessageBox::Yes) << StoppedByTest << 0;
}

void tst_InstallerMainWindow::cancelDuringAnInstall()
{
    QFETCH(QString, whileAsking);
    QFETCH(int, answer);
    QFETCH(int, exitCode);
    QFETCH(int, cancelSignals);

    Script script;
    // The package handler holds at studio.msi until released, so the install is still running when
    // cancel is clicked.
    script.holdStep = QStringLiteral("studio.msi");
    Factory *factory = nullptr;
    auto controller = makeController(script, &factory);
    BoxAnswerer answerer({answer});
    bool released = false;
    // Rows other than "end" answer normally; the "end" row releases the held package once and
    // returns false, so the question is left for the install's end to close.
    answerer.beforeAnswer = [&](CMarlMessageBox *) {
        if (whileAsking != QLatin1String("end"))
            return true;
        // The install goes on and ends while the question is open.
        if (!released) {
            released = true;
            factory->handler.load()->release();
        }
        return false;
    };
    int result = 0;
    {
        CInstallerMainWindow window;
        QSignalSpy cancels(&window, &CInstallerMainWindow::cancelOngoingOperation);
        QSignalSpy closes(&window, &CInstallerMainWindow::closeMessageBox);
        window.setController(controller.get());
        QCOMPARE(runLoop([&] { return window.isVisible(); }), StoppedByTest);
        // The wizard's progress page starts the install; here the window is
        // asked directly.
        window.startOperation();
        // startOperation switches the busy state at once, before the package runs.
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_INSTALLING);
        QTRY_VERIFY(factory->handler.load()->holding());
        // Queued, so the question opened by cancelClicked runs its loop inside runLoop.
        QTimer::singleShot(0, &window, [&] { window.wizard()->cancelClicked(); });
        testsupport::ThreadSafeSignalSpy ends(controller.get(), &CInstallationController::installEnd);
        // A confirmed cancel ends the run by itself; otherwise the test stops
        // once the question is gone.
        const bool endsByItself = exitCode != StoppedByTest;
        result = runLoop([&] {
            return !endsByItself && !QApplication::activeModalWidget()
                && (!answerer.boxes.isEmpty() || (released && !ends.isEmpty()));
        });
        QCOMPARE(cancels.count(), cancelSignals);
        if (whileAsking == QLatin1String("end")) {
            QVERIFY(answerer.boxes.isEmpty());
            QCOMPARE(ends.count(), 1);
            // The install's end closed the unanswered question.
            QVERIFY(closes.count() >= 1);
            QCOMPARE(factory->handler.load()->steps(),
                     QStringList({QStringLiteral("install studio.msi"), QStringLiteral("install codecs.msi")}));
        } else if (answer == QMessageBox::No) {
            // Nothing reached the controller: the package still runs.
            QVERIFY(factory->handler.load()->holding());
            QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_INSTALLING);
        }
        // No message box is left open in any row.
        QCOMPARE(answerer.open.isNull(), true);
    }
    QCOMPARE(result, exitCode);
    if (!answerer.boxes.isEmpty()) {
        QCOMPARE(answerer.boxes.first().header, QStringLiteral("Cancel installation?"));
        QCOMPARE(answerer.boxes.first().text,
                 QStringLiteral("Are you sure you want to cancel the Corvane Marl Suite installation?"));
    }
}

void tst_InstallerMainWindow::busyStateFollowsTheWebUpdate()
{
    Script script;
    script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
    script.suiteInstalled = true;
    script.holdStep = kCodecsCode;
    Factory *factory = nullptr;
    auto controller = makeController(script, &factory);
    CInstallerMainWindow window;
    QSignalSpy closes(&window, &CInstallerMainWindow::closeMessageBox);
    window.setController(controller.get());
    // The same-product start shows the maintenance wizard.
    QTRY_VERIFY(window.isVisible());

    window.checkWebUpdate();
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_WU_CHECK);
    // Not configured: the check ends without an update, which ends the state.
    // No question is closed: the welcome page is not the current page.
    QTRY_COMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
    QCOMPARE(closes.count(), 0);

    window.updateTeasers();
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_TEASER_UPDATE);
    // A download result while no download runs changes nothing.
    window.wuFinished(0);
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_TEASER_UPDATE);
    QCOMPARE(closes.count(), 0);

    window.download();
    // download() sets the download state, which a corrupted result ends.
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_DOWNLOAD);
    emit controller->fullWebUpdateCorrupted();
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
    // Ending the download state closes the open question once.
    QCOMPARE(closes.count(), 1);

    window.download();
    emit controller->fullWebUpdateDownloaded();
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
    // A finished download likewise ends the state and closes a question, for a total of two.
    QCOMPARE(closes.count(), 2);

    // Late results while an operation runs leave it alone.
    window.initUninstall();
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_UNINSTALLING);
    // Waits until the removal holds at the codecs step, so the operation is surely running while
    // the late results arrive.
    QTRY_VERIFY(factory->handler.load()->holding());
    emit controller->wuFound(true);
    emit controller->wuFinished(1);
    emit controller->fullWebUpdateCorrupted();
    emit controller->fullWebUpdateDownloaded();
    QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_UNINSTALLING);
    QCOMPARE(closes.count(), 2);
    // The wizard stays on the progress page throughout.
    QCOMPARE(window.wizard()->currentId(), int(PAGE_PROGRESS));
    factory->handler.load()->release();
    // Once released the removal finishes and the window returns to idle.
    QTRY_COMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
}

void tst_InstallerMainWindow::languageOfTheRun()
{
    Script script;
    script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
    auto controller = makeController(script);
    platform::DebugOutputCapture debug;
    CInstallerMainWindow window;
    window.setController(controller.get());
    QTRY_VERIFY(window.isVisible());

    // 1037 turns the layout right to left and is looked up under the code "heb"; no such catalogue
    // sits in the unpack folder, so the load fails and says where it looked.
    window.setLanguage(1037);
    QCOMPARE(controller->GetLanguage(), 1037u);
    QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
    const QString unpackRoot = controller->GetUnpackFolder();
    QVERIFY(!unpackRoot.isEmpty());
    // The expected line joins the unpack folder, Installer/Language/ and the catalogue name made
    // from installer_2_5_ and the code.
    const QString failedHebrew = QStringLiteral("CInstallerMainWindow::setLanguage() failed to load installer_2_5_heb "
                                                "from %1Installer/Language/")
                                     .arg(unpackRoot);
    QVERIFY2(debug.lines().contains(failedHebrew), qPrintable(debug.lines().join(QLatin1Char('\n'))));
    QCOMPARE(window.wizard()->languageId(), 1037);
    QCOMPARE(window.wizard()->languageCode(), QStringLiteral("heb"));

    // The same language again only tells the controller.
    debug.clear();
    window.setLanguage(1037);
    QVERIFY(debug.lines().filter(QStringLiteral("failed to load")).isEmpty());

    // 2057 turns the layout back and gives the code "eng".
    window.setLanguage(2057);
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    QCOMPARE(window.wizard()->languageCode(), QStringLiteral("eng"));

    // Without a language code there is no catalogue to name: the line says
    // what happened instead, for no language at all (the installed suite
    // has none stored) and for an id the installer does not know.
    debug.clear();
    window.setLanguage(0xFFFFFFFFu);
    window.setLanguage(4096);
    const QStringList lines = debug.lines();
    QVERIFY2(lines.contains(QStringLiteral("CInstallerMainWindow::setLanguage() no language chosen: the texts stay in "
                                           "their source language")),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(QStringLiteral("CInstallerMainWindow::setLanguage() language 4096 is not one the "
                                           "installer knows: the texts stay in their source language")),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.filter(QStringLiteral("failed to load")).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    // After an unknown id the wizard holds no language code.
    QCOMPARE(window.wizard()->languageCode(), QString());
}

void tst_InstallerMainWindow::toolkitSpeaksTheRunsLanguage_data()
{
    QTest::addColumn<uint>("language");
    QTest::addColumn<QString>("catalogue"); // the toolkit's own, as the system ships it
    // The save dialog's "Look in:", "File name:", Save and Cancel, and a
    // button box's Save and Cancel.
    QTest::addColumn<QStringList>("texts");

    // German and Arabic texts as the toolkit's catalogues give them; Arabic also checks a
    // right-to-left language.
    QTest::newRow("German") << 1031u << QStringLiteral("qtbase_de.qm")
                            << QStringList{QStringLiteral("Suchen in:"), QStringLiteral("Datei&name:"),
                                           QStringLiteral("S&peichern"), QStringLiteral("Abbrechen"),
                                           QStringLiteral("Speichern"), QStringLiteral("Abbrechen")};
    QTest::newRow("Arabic") << 1025u << QStringLiteral("qtbase_ar.qm")
                            << QStringList{QStringLiteral("اعثر في:"), QStringLiteral("ا&سم الملفّ:"),
                                           QStringLiteral("ا&حفظ"), QStringLiteral("ألغِ"),
                                           QStringLiteral("احفظ"), QStringLiteral("ألغِ")};
}

namespace {

// What the toolkit's own dialogs say now: the save dialog's labels and
// buttons, then a button box's Save and Cancel.
QStringList toolkitTexts()
{
    QFileDialog dialog;
    // The toolkit's own dialog is forced, so its texts come from the toolkit's catalogue rather
    // than from the platform's dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    // The order matches the texts column: the four dialog labels, then the box's two buttons.
    return {dialog.labelText(QFileDialog::LookIn),     dialog.labelText(QFileDialog::FileName),
            dialog.labelText(QFileDialog::Accept),     dialog.labelText(QFileDialog::Reject),
            box.button(QDialogButtonBox::Save)->text(), box.button(QDialogButtonBox::Cancel)->text()};
}

} // namespace

// The toolkit's own dialogs (the licence page's save dialog) speak the
// run's language too, from the toolkit's catalogue beside the installer's;
// back in English they speak English again.
void tst_InstallerMainWindow::toolkitSpeaksTheRunsLanguage()
{
    QFETCH(uint, language);
    QFETCH(QString, catalogue);
    QFETCH(QStringList, texts);

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The test is skipped when the system lacks the toolkit's catalogue for this language.
    if (!QFile::exists(folder + QLatin1Char('/') + catalogue))
        QSKIP(qPrintable(QStringLiteral("the toolkit's catalogue %1 is not in %2 (Debian package "
                                        "qt6-translations-l10n)")
                             .arg(catalogue, folder)));

    Script script;
    script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
    auto controller = makeController(script);
    CInstallerMainWindow window;
    window.setController(controller.get());
    QTRY_VERIFY(window.isVisible());
    // Read before any language is set, so English is the reference to return to.
    const QStringList english = toolkitTexts();
    QCOMPARE(english.first(), QStringLiteral("Look in:"));

    window.setLanguage(language);
    QCOMPARE(toolkitTexts(), texts);

    window.setLanguage(2057);
    // Back in 2057 the texts match the first English reading exactly.
    QCOMPARE(toolkitTexts(), english);
}

// The run's language is the application's default locale too, so that the
// toolkit writes dates and numbers as the language does; a language the
// toolkit does not know falls back to its own English, as its texts do.
void tst_InstallerMainWindow::runsLocaleFollowsTheLanguage()
{
    const QLocale before;
    // The default locale is global; the guard restores it even when a failing QCOMPARE returns
    // early.
    const auto restored = qScopeGuard([before] { QLocale::setDefault(before); });
    CInstallerMainWindow window;
    const QDate day(2026, 12, 14);
    const struct
    {
        uint language;
        const char *locale;
    } runs[] = {{1031, "de_DE"}, {1025, "ar_SA"}, {2057, "en_GB"}, {1033, "en_US"}, {1, "C"}};
    for (const auto &run : runs) {
        window.setLanguage(run.language);
        QCOMPARE(QLocale().name(), QString::fromLatin1(run.locale));
        // Formatting a fixed day both ways shows the locale is in effect, not merely named.
        QCOMPARE(QLocale().toString(day, QLocale::ShortFormat),
                 QLocale(QString::fromLatin1(run.locale)).toString(day, QLocale::ShortFormat));
    }
}

void tst_InstallerMainWindow::pageTitles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("titles"); // pages 1, 4, 7, 8

    // The welcome and last two pages have no title during maintenance; only the maintenance page
    // does.
    const QStringList maintenance{QString(), QStringLiteral("Maintenance"), QString(), QString()};
    const QString install = QStringLiteral("Install Corvane Marl Suite");
    const QStringList uninstall{QString(), QStringLiteral("Start uninstallation"),
                                QStringLiteral("Uninstall Corvane Marl Suite"),
                                QStringLiteral("Complete uninstallation")};
    const QStringList repair{QString(), QStringLiteral("Maintenance"), QStringLiteral("Repair Corvane Marl Suite"),
                             QStringLiteral("Repair Corvane Marl Suite")};
    const QString update = QStringLiteral("Update Corvane Marl Suite");
    // Marks the run as started by the updater, which IsStartedByUpdater reports below.
    const QString byUpdater = QStringLiteral("/ZVK");
    const QString forced = QStringLiteral("/X");

    QTest::newRow("maintenance") << int(CInstallationController::OPERATION_MAINTENANCE) << QStringList()
                                 << maintenance;
    QTest::newRow("install") << int(CInstallationController::OPERATION_INSTALL) << QStringList()
                             << QStringList{install, install, install, install};
    QTest::newRow("uninstall") << int(CInstallationController::OPERATION_UNINSTALL) << QStringList{forced}
                               << uninstall;
    QTest::newRow("repair") << int(CInstallationController::OPERATION_REPAIR) << QStringList() << repair;
    // Started by the maker's software updater: only an install's pages take
    // the updater's title.
    QTest::newRow("install by the updater") << int(CInstallationController::OPERATION_INSTALL)
                                            << QStringList{byUpdater} << QStringList{update, update, update, update};
    QTest::newRow("maintenance by the updater")
        << int(CInstallationController::OPERATION_MAINTENANCE) << QStringList{byUpdater} << maintenance;
    QTest::newRow("uninstall by the updater")
        << int(CInstallationController::OPERATION_UNINSTALL) << QStringList{forced, byUpdater} << uninstall;
    QTest::newRow("repair by the updater")
        << int(CInstallationController::OPERATION_REPAIR) << QStringList{byUpdater} << repair;
}

namespace {

// The window's name as a screen reader reads it.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QStringLiteral("(not in the accessibility tree)");
}

} // namespace

void tst_InstallerMainWindow::pageTitles()
{
    QFETCH(int, type);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, titles);

    Script script;
    // Only an install starts from an empty machine; the other types start from the installed
    // suite, and repair is then chosen through initRepair.
    script.startUpMode = type == CInstallationController::OPERATION_INSTALL
        ? CInstallationController::STARTUP_INSTALL
        : CInstallationController::STARTUP_SAME_PRODUCT;
    script.arguments = arguments;
    auto controller = makeController(script);
    CInstallerMainWindow window;
    window.setController(controller.get());
    QTRY_VERIFY(window.isVisible());
    if (type == CInstallationController::OPERATION_REPAIR)
        window.initRepair();
    QCOMPARE(window.operationType(), type);
    QCOMPARE(controller->IsStartedByUpdater(), arguments.contains(QStringLiteral("/ZVK")));
    const int ids[] = {PAGE_WELCOME, PAGE_MAINTENANCE, PAGE_PROGRESS, PAGE_COMPLETE};
    QStringList seen;
    // Titles are read for these four ids in order.
    for (int id : ids)
        seen << window.pageTitle(id);
    QCOMPARE(seen, titles);

    // A screen reader names the window after the title it shows at the top
    // (the wizard's header), not after the one the taskbar shows, and
    // follows it into the run's language.
    window.setWindowTitle(QStringLiteral("Installer"));
    const int current = window.wizard()->currentId();
    const QString english = window.pageTitle(current);
    QVERIFY(!english.isEmpty());
    QCOMPARE(accessibleName(&window), english);
    // Copies the test's German catalogue to where setLanguage looks, so the titles really change.
    const QString languages = controller->GetUnpackFolder() + QStringLiteral("Installer/Language/");
    QVERIFY(testsupport::writeFile(languages + QStringLiteral("installer_2_5_ger.qm"),
                                   testsupport::readFile(QStringLiteral(TEST_CATALOGUE_DIR "/installer_2_5_ger.qm"))));
    window.setLanguage(1031);
    const QString german = window.pageTitle(current);
    QVERIFY2(german != english, qPrintable(german));
    // The window takes the new language when the change reaches it.
    QTRY_COMPARE(accessibleName(&window), german);
}

void tst_InstallerMainWindow::webUpdateCheckExitCodes_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("update found") << true << 1;
    QTest::newRow("nothing found") << false << 0;
}

void tst_InstallerMainWindow::webUpdateCheckExitCodes()
{
    QFETCH(bool, found);
    QFETCH(int, exitCode);

    CInstallerMainWindow window;
    // Runs inside the loop; the result alone ends the run, with 1 when an update was found and 0
    // when not.
    QTimer::singleShot(0, &window, [&] { window.silentWuCheckResult(found); });
    QCOMPARE(runLoop(), exitCode);
    // A second loop checks that closeApp ends it with 0.
    QTimer::singleShot(0, &window, &CInstallerMainWindow::closeApp);
    QCOMPARE(runLoop(), 0);
}

QTEST_MAIN(tst_InstallerMainWindow)
#include "tst_installermainwindow.moc"
