#pragma once

#include "engine/installationcontroller.h"
#include "engine/outcomewords.h"
#include "widgets/marlstandardwindow.h"

#include <QString>
#include <QStringList>

class CInstallerWizard;
class CInstallerWizardPage;
class QMargins;
class QTranslator;

// The installer's only top-level window and the switchboard between the
// installation controller and everything the user sees. main() creates it
// hidden and hands it the controller; the first operation type the
// controller reports decides the run: an error and the end, the copy dialog,
// the silent web-update check, or the wizard (shown unless the run is fully
// silent).
//
// Modal loops run inside several slots (the copy dialog, every message);
// the controller keeps reporting from within them, so every slot may be
// entered again from inside another one.
//
// Exit codes: 0 after success, 1 after a failed run, 2 after a run the user
// cancelled; the web-update check alone ends with 1 when it found an update,
// else 0.
class CInstallerMainWindow : public CMarlStandardWindow
{
    Q_OBJECT
public:
    // What the window waits for; the Cancel button and the close button act
    // on it.
    enum busyState_t {
        STATE_IDLE = 0,
        STATE_WU_CHECK = 1,
        STATE_TEASER_UPDATE = 2,
        STATE_DOWNLOAD = 3,
        STATE_INSTALLING = 4,
        STATE_REPAIRING = 5,
        STATE_UNINSTALLING = 6,
        // A cancel was confirmed; the engine is rolling back until it
        // reports the end. Nothing may end the run meanwhile.
        STATE_CANCELLING = 7,
    };
    Q_ENUM(busyState_t)

    enum exitCode_t {
        EXIT_SUCCEEDED = 0,
        EXIT_FAILED = 1,
        EXIT_CANCELLED = 2,
        // The web-update-check mode's own: an update was found, none was,
        // or no check took place (another installer holds the system root,
        // what is installed cannot be read, or the run was ended from
        // outside before the check answered).
        EXIT_UPDATE_FOUND = 1,
        EXIT_NO_UPDATE = 0,
        EXIT_NOT_CHECKED = 2,
    };

    explicit CInstallerMainWindow(QWidget *parent = nullptr);
    ~CInstallerMainWindow() override;

    // Called once by main() before the event loop: connects the controller's
    // reports and starts it. A null controller is stored and nothing else
    // happens.
    void setController(CInstallationController *controller);

    // The wizard of a run of type 2 to 5, null before it is built.
    CInstallerWizard *wizard() const { return m_wizard; }
    CInstallationController::operationType operationType() const { return m_operationType; }
    busyState_t busyState() const { return m_state; }
    QStringList stepSources() const { return m_steps; }

    // A page's title for the current operation type.
    QString pageTitle(int pageId) const;

signals:
    // Emitted first by every slot that receives the end of an activity; an
    // open confirmation box closes itself on it.
    void closeMessageBox();
    void cancelOngoingOperation();
    // The run is being ended from outside (terminateRun): every open
    // message closes on it, as if closed without a button.
    void terminating();

public slots:
    void setOperationType(CInstallationController::operationType type);
    void setGraphics(const QString &graphicRoot);
    void closeApp();
    void startOperation();
    void checkWebUpdate();
    void updateTeasers();
    void download();
    void wuChecked(bool updateFound);
    void silentWuCheckResult(bool updateFound);
    void wuFinished(int status);
    void fullWuDownloaded();
    void wuCorrupted();
    void advanceToLicenseAgreement();
    void wizardPageChanged(int id);
    void showFullScreen();
    void showMaximized();

    void initRepair();
    void initUninstall();
    void setLanguage(uint language);

    void installerError(errorInfo_t *pError);
    void customActionFailed(uint nErrorId);
    void newerVersionInstalled();
    void unknownStartupMode();
    void showInitError(uint errorId);
    void showInitError(uint errorId, const QString &variable);
    void operationFailed(uint ec);

    void cancelClicked();
    // The program was asked from outside to end (SIGTERM, SIGINT, SIGHUP):
    // Cancel without a question. A running operation is cancelled and rolled
    // back, and the run ends when the engine reports its end, with nothing
    // left waiting for the user (no message, no completion page); a second
    // request meanwhile changes nothing. An open question of Windows
    // Installer gets the answer of a box closed without a button. A package
    // that gives up on that answer with a failure (whatever its code, its
    // rollback whole or kept) ends the run as cancelled too, exit code 2,
    // with the failure's whole last line. Without a running operation the
    // run ends at once, with the result of the operation that ended, or as
    // cancelled when none ran; the web-update check alone, before it
    // answered, ends as a check that did not take place. A run that is
    // ending already keeps its result. No finishing action runs.
    void terminateRun();
    void operationFinished();
    void operationCanceled();
    void wizardFinished(bool rebootRequired, bool rebootChosen);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

    // Translates the step names and page titles again.
    virtual void retranslateUi();

private:
    Q_DISABLE_COPY(CInstallerMainWindow)

    // Wizard runs (types 2 to 5).
    void buildWizard(CInstallationController::operationType type);
    // The pages, steps and page connections of the type; a fully silent run
    // starts its operation here instead.
    void createPages(CInstallationController::operationType type);
    void createInstallPages();
    // The maintenance page of a run on the installed suite (with repair
    // offered), or of a forced removal (without it, and with its pages).
    void createMaintenancePages(bool repairOffered);
    void chooseMaintenance(CInstallationController::operationType type, const char *middleStep);
    // Starts an operation (3, 4 or 5) and marks the window busy with it.
    void beginOperation(int type);
    // A confirmed cancel of the running install, removal or repair.
    void cancelRunningOperation();
    // Gives a page its title and margins and registers it under its id.
    void addPage(int id, CInstallerWizardPage *page, const QMargins &margins);
    bool isWelcomePageCurrent() const;
    void setSteps(const QStringList &sources);
    // The source texts of the steps of a run on the installed suite, before
    // its choice.
    static QStringList maintenanceSteps();
    QString translateWithProductName(const QString &source) const;
    QString productName() const;

    // The silent-mode flags of the run: pageFlags once the wizard was built,
    // else the controller's current answer.
    installerSilentMode_t runFlags() const;
    // Shows a message that ends the run, or in a fully silent run writes it
    // to the debug output; then ends the event loop with exitCode.
    void showFinalMessage(int iconKind, const QString &header, const QString &text, bool withParent,
                          int exitCode, Qt::TextFormat format = Qt::PlainText);
    // A modal message; answers the standard button that closed it (0 when
    // it was closed otherwise). Return presses defaultButton.
    int execMessage(int iconKind, const QString &header, const QString &text, int buttons, int defaultButton,
                    QWidget *parent, Qt::TextFormat format = Qt::PlainText, bool closesOnActivityEnd = false);
    // A Yes/No question of the window, No by default; true for Yes. It closes
    // itself (as No) when an activity ends, unless told otherwise.
    bool confirm(const QString &header, const QString &text, bool closesOnActivityEnd = true);
    // The operation has ended and its completion page shows.
    bool operationEndedOnCompletionPage() const;
    // The window's close button, Alt+F4 and Escape.
    void closeRequested();
    // The exit code of a run closed while no operation runs.
    int closingExitCode() const;
    void endRun(int exitCode);
    // Cancels a running download when the wizard has left its page.
    void endDownloadOffItsPage(int currentId);
    // Back on the maintenance page of a run on the installed suite, the
    // step bar names the choice again, not the operation chosen before.
    void maintenanceStepsOnItsPage(int currentId);
    // A download of the web update ended without anything usable: tells the
    // user (when messages are allowed) and leaves the download page for the
    // licence page; the install takes the packages this installer carries.
    void downloadFailed();
    void setCompletionResult(int result);
    // What the last operation started had done when it ended, as the
    // controller kept it.
    operationOutcome_t lastOutcome() const;
    // Gives the completion page what the operation left, for its words.
    void keepOutcomeForPage(const operationOutcome_t &outcome);
    // The completion page tells the failure, or the cancel that a failure
    // ended.
    void showFailureOnPage(COutcomeWords::result_t result);
    bool hasCompletionPage() const;
    // The completion page exists and is not passed over: the run ends there.
    bool completionPageShows() const;
    // Loads the installer's catalogue fileName (".qm" added) from folder.
    bool loadCatalogue(const QString &folder, const QString &fileName);
    static QString initErrorText(uint errorId, const QString &variable, const QString &productName,
                                 QString *header);
    QString installerMessageText(const errorInfo_t &error) const;

    QString m_graphicRoot;
    CInstallerWizard *m_wizard = nullptr;
    CInstallationController *m_controller = nullptr;
    QTranslator *m_translator = nullptr;
    // The catalogue m_translator was loaded from (it reads it in place).
    QByteArray m_catalogue;
    // The toolkit's own catalogue of the run's language, for the texts of its
    // dialogs (the licence page's save dialog), from the system's Qt
    // translations.
    QTranslator *m_toolkitTranslator = nullptr;
    uint m_language = 0;
    installerSilentMode_t pageFlags;
    bool m_pageFlagsFetched = false;
    bool m_fullUpdateDownloaded = false;
    QStringList m_steps;
    bool m_navigated = false;
    busyState_t m_state = STATE_IDLE;
    bool m_operationSucceeded = false;
    // What the run does, as the controller reported it, and the operation a
    // maintenance run chose; what an operation did is the controller's to
    // tell (lastOutcome).
    CInstallationController::operationType m_operationType = CInstallationController::OPERATION_INIT_FAILED;
    // The exit code of the run as it stands: how the last operation ended.
    int m_runResult = EXIT_SUCCEEDED;
    // The run was told to end; a silent run starts nothing more.
    bool m_ending = false;
    // An operation was started in this run (the controller keeps which:
    // a silent run on the installed suite removes it, whatever page type
    // the run has).
    bool m_operationStarted = false;
    // A question of Windows Installer was answered for the run as it was
    // ended from outside (its box closed without a button).
    bool m_answeredForRun = false;
    // A question of Windows Installer was answered Cancel in the running
    // operation: the package gives up, and the operation ends as cancelled.
    bool m_cancelAnswered = false;
    // The text of the last Windows Installer error of the running
    // operation: what a failure reported with 0 stands for.
    QString m_lastInstallerMessage;
    // The run is being ended from outside: nothing waits for the user any
    // more, and the end of the operation ends the run.
    bool m_terminating = false;
};
