// Error and warning messages, the answers to Windows Installer, cancelling,
// the end of an operation and the end of the run.

#include "installermainwindow.h"

#include "completepage.h"
#include "installermessagetable.h"
#include "installerwizard.h"
#include "installerwizardpage.h"
#include "windowactivation.h"

#include "config/trace.h"
#include "engine/outcomewords.h"
#include "platform/errors.h"
#include "platform/msi/windowsinstaller.h"
#include "platform/session/session.h"
#include "platform/system/system.h"
#include "widgets/marlmessagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

// Icon kinds of the messages.
constexpr int KindCritical = 3;
constexpr int KindInformation = 4;

// Results of the completion page.
constexpr int ResultSucceeded = CCompletePage::RESULT_SUCCEEDED;
constexpr int ResultFailed = CCompletePage::RESULT_FAILED;
constexpr int ResultCancelled = CCompletePage::RESULT_CANCELLED;

// The text of a message as a silent run writes it: header and text on one
// line, a colon between them unless the header ends as a sentence does.
QString debugLine(const QString &header, const QString &text)
{
    static const QString sentenceEnds = QStringLiteral(".!?\u061F\u06D4");
    const bool sentence = !header.isEmpty() && sentenceEnds.contains(header.back());
    QString line = header.isEmpty() ? text : header + (sentence ? QStringLiteral(" ") : QStringLiteral(": ")) + text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("CInstallerMainWindow: ") + line.simplified() + QLatin1Char('\n');
}

} // namespace

// ---------------------------------------------------------------------------
// Showing messages and ending the run

installerSilentMode_t CInstallerMainWindow::runFlags() const
{
    if (m_pageFlagsFetched)
        return pageFlags;
    // Not known before the controller has read the command line: then every
    // message may show.
    installerSilentMode_t flags;
    if (m_controller)
        m_controller->GetSilentMode(flags);
    return flags;
}

int CInstallerMainWindow::execMessage(int iconKind, const QString &header, const QString &text, int buttons,
                                      int defaultButton, QWidget *parent, Qt::TextFormat format,
                                      bool closesOnActivityEnd)
{
    CMarlMessageBox box(iconKind, header, text, buttons, CMarlMessageBox::NoSuppression, parent);
    box.setTextFormat(format);
    // The names of the suite and of its parts stay in one run each, as
    // paths do.
    QStringList names = COutcomeWords::NamesKeptWhole(lastOutcome());
    names.prepend(productName());
    names.removeDuplicates();
    box.setNamesKeptWhole(names);
    box.setTitleBarColor(CMarlDialogTitleBar::Blue);
    // Return presses the default button; without one it would press
    // whichever button comes first in the row. It is also the one button
    // drawn as the positive one, as in the wizard's row, so that what looks
    // like the default is the default.
    box.setDefaultButton(defaultButton);
    if (box.button(defaultButton)) {
        for (QAbstractButton *button : box.buttons()) {
            const int value = box.standardButton(button);
            box.setButtonPositive(value, value == defaultButton);
        }
    }
    if (closesOnActivityEnd)
        connect(this, &CInstallerMainWindow::closeMessageBox, &box, &QDialog::reject);
    connect(this, &CInstallerMainWindow::terminating, &box, &QDialog::reject);
    const int answer = box.exec();
    if (!m_ending)
        reactivateAfterDialog(this);
    return answer < 0 ? 0 : answer;
}

void CInstallerMainWindow::showFinalMessage(int iconKind, const QString &header, const QString &text,
                                            bool withParent, int exitCode, Qt::TextFormat format)
{
    // A run ended from outside has nobody to press OK either.
    if (runFlags().silent || m_terminating)
        platform::session()->OutputDebugString(debugLine(header, text));
    else
        execMessage(iconKind, header, text, QMessageBox::Ok, QMessageBox::Ok, withParent ? this : nullptr, format);
    endRun(exitCode);
}

void CInstallerMainWindow::endRun(int exitCode)
{
    m_ending = true;
    // Ends the loop (and every modal loop inside it) once control returns to
    // it; what runs before that still runs.
    QCoreApplication::exit(exitCode);
}

bool CInstallerMainWindow::hasCompletionPage() const
{
    return m_wizard && m_wizard->page(PAGE_COMPLETE);
}

bool CInstallerMainWindow::completionPageShows() const
{
    return hasCompletionPage() && !m_wizard->page(PAGE_COMPLETE)->isSkipped();
}

void CInstallerMainWindow::setCompletionResult(int result)
{
    if (auto *page = qobject_cast<CCompletePage *>(m_wizard ? m_wizard->page(PAGE_COMPLETE) : nullptr))
        page->setResult(result);
}

// ---------------------------------------------------------------------------
// Messages that end the run

void CInstallerMainWindow::customActionFailed(uint nErrorId)
{
    showFinalMessage(KindCritical, tr("Critical error"),
                     tr("Crital error (code: %1). Cannot proceed.", "%1 = Error code in numeric format")
                         .arg(nErrorId),
                     true, EXIT_FAILED);
}

void CInstallerMainWindow::newerVersionInstalled()
{
    const QString product = productName();
    showFinalMessage(KindInformation, tr("%1 already installed.", "%1 = Name of the product").arg(product),
                     tr("The version of %1 already installed on this computer is newer than the one you are trying "
                        "to install. Installation will not continue.",
                        "%1 = Name of the product")
                         .arg(product),
                     true, EXIT_FAILED);
}

void CInstallerMainWindow::unknownStartupMode()
{
    showFinalMessage(KindCritical, tr("Initialisation failed"), tr("Installer can not proceed."), false,
                     EXIT_FAILED);
}

void CInstallerMainWindow::showInitError(uint errorId)
{
    showInitError(errorId, QString());
}

void CInstallerMainWindow::showInitError(uint errorId, const QString &variable)
{
    QString header = translateWithProductName(productName());
    const QString text = initErrorText(errorId, variable, productName(), &header);
    showFinalMessage(KindInformation, header, text, false, EXIT_FAILED,
                     errorId == 23000 ? Qt::RichText : Qt::PlainText);
}

QString CInstallerMainWindow::initErrorText(uint errorId, const QString &variable, const QString &product,
                                            QString *header)
{
    switch (errorId) {
    case 20123:
        return tr("You do not have sufficient privileges to complete this installation. Log on as an administrator "
                  "and retry installation.");
    case 20126:
        return tr("This operating system is not supported. Installation will not continue.");
    case 20127:
        return tr("This installation requires at least Service Pack %1 for your operating system. You must update "
                  "the Windows Service Pack before installation can continue.",
                  "%1 = Minimum required operating system service pack for the installation in numeric format.")
            .arg(variable);
    case 20185:
        return tr("Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot "
                  "function flawlessly on the same computer. To use %2 on this computer, uninstall the other "
                  "software.",
                  "%1 = Name of the product that is installed and causes that this installation can not continue, "
                  "%2 = Name of the product being installed")
            .arg(variable, product);
    case 20245:
        return tr("Installation cannot continue because a required product was not found on your computer. Check "
                  "the application requirements and install the missing product.");
    case 20401:
        return tr("Installation found %1 on this computer. Installation was cancelled because %1 and %2 cannot "
                  "function flawlessly in the same computer. To use %2 on this computer, please update the other "
                  "software to the latest version.",
                  "%1 = Name of the product that is installed with unallowed version and causes that this "
                  "installation can not continue, %2 = Name of the product being installed")
            .arg(variable, product);
    case 23000:
        *header = tr("Windows Media Feature Pack needed", "Error messabox title");
        // The only rich text of the messages; the address comes from the
        // controller and is escaped like the name.
        return tr("%1 requires that the Media Feature Pack for N and KN editions of Windows 7 is installed on your "
                  "computer. You can download the pack from <a href=\"%2\">Microsoft</a>. After installing the "
                  "pack, you can try to install %1 again.",
                  "%1 = Corvane Marl Suite product name; %2 URL to the appropriate web page")
            .arg(product.toHtmlEscaped(), variable.toHtmlEscaped());
    default:
        return tr("Unknown error (code: %1).", "%1 = Errocode in numeric format.").arg(errorId);
    }
}

// ---------------------------------------------------------------------------
// A failed operation and Windows Installer's questions

void CInstallerMainWindow::operationFailed(uint ec)
{
    // A failure the controller names itself (a lock file, a folder that
    // cannot be used, a link that leads out of the drive). Another
    // installer holding the root is not a failure: the system's text for
    // that says all. Code 0 stands for a step whose Windows Installer error
    // was shown already: the controller keeps its code, and the error it
    // sent names the cause.
    QString ownCause;
    const uint kept = m_controller ? m_controller->GetFailureCause(&ownCause) : 0;
    const bool named = ec != 0 && kept == ec;
    const bool rootBusy = named && ec == uint(platform::ERROR_INSTALL_ALREADY_RUNNING);
    const uint code = ec != 0 ? ec : kept;
    // The failure ends the operation that runs (or rolls back), if any;
    // what it left is told below.
    const bool operationEnds = m_state == STATE_INSTALLING || m_state == STATE_UNINSTALLING
        || m_state == STATE_REPAIRING || m_state == STATE_CANCELLING;
    // A cancelled operation whose package gave up with a failure ends the
    // run as cancelled (exit code 2), whatever the code: the package gave
    // up on the cancel (Cancel answered on its question, by the person or
    // for a run ended from outside, or a confirmed cancel), with the disk's
    // code after a question to retry a full disk, with 1603 after Abort or
    // a rollback that is kept. Its words say that it was cancelled and all
    // a failure's words say: what failed and why, what the operation left
    // and what to do, with the code.
    const bool cancelled = operationEnds && (m_state == STATE_CANCELLING || m_cancelAnswered);
    if (cancelled)
        TraceLine(QStringLiteral("CInstallerMainWindow::operationFailed() the cancelled operation ended with %1")
                      .arg(code));
    emit closeMessageBox();
    // The operation is over: closing the window no longer cancels it.
    m_state = STATE_IDLE;
    m_runResult = cancelled ? EXIT_CANCELLED : EXIT_FAILED;
    const COutcomeWords::result_t result = cancelled ? COutcomeWords::RESULT_CANCELLED : COutcomeWords::RESULT_FAILED;
    // The platform keeps one description per code, whatever the language.
    COutcomeWords::failure_t failure;
    failure.code = code;
    failure.headed = !rootBusy;
    failure.description = code != 0 ? platform::system()->FormatMessage(code) : QString();
    // Which file, and what is wrong: the controller's own cause, Windows
    // Installer's record of its failure, or the error it sent.
    QString cause;
    if (named)
        cause = ownCause;
    else if (ec == 0)
        cause = m_lastInstallerMessage;
    else if (platform::windowsInstaller()->MsiGetLastErrorRecord(&cause) != long(ec))
        cause.clear();
    if (!cause.isEmpty())
        failure.description =
            failure.description.isEmpty() ? cause : failure.description + QLatin1Char(' ') + cause;
    const installerSilentMode_t flags = runFlags();
    // Without a completion page to tell it (a failure before the wizard
    // exists, a completion page not allowed, a run ended from outside) the
    // failure ends the run; so does an install cancelled before anything
    // of it stayed, as when the package had answered the cancel itself.
    const operationOutcome_t outcome = operationEnds ? lastOutcome() : operationOutcome_t();
    const bool installLeftNothing = cancelled && outcome.operation == CInstallationController::OPERATION_INSTALL
        && COutcomeWords::OutcomeText(COutcomeWords::RESULT_CANCELLED, outcome, false).isEmpty();
    const bool pageTells = !m_terminating && !installLeftNothing && completionPageShows();
    // The window's message, where messages are allowed: after an error the
    // package sent and the window showed (0), only where no completion page
    // tells the failure.
    const bool message = !flags.silent && flags.E && !m_terminating && (ec != 0 || !pageTells);
    // What the operation left: the parts it installed or removed before it
    // failed, which stay so, and what failed, as the completion page says
    // it; a message that stands in for the page says it in any case. The
    // line advises to start the setup again; a message over the page gives
    // the page's advice.
    if (operationEnds)
        keepOutcomeForPage(outcome);
    // What the debug output says, and a silent run's last line: the
    // failure, the code's text and the cause, what the operation left,
    // then the code.
    const QString line =
        COutcomeWords::FailureText(result, outcome, failure, message && !pageTells, COutcomeWords::PLACE_LINE);
    if (flags.silent) {
        showFinalMessage(KindInformation, productName(), line, true, m_runResult);
        return;
    }
    platform::session()->OutputDebugString(debugLine(productName(), line));
    if (!message) {
        if (!pageTells)
            endRun(m_runResult);
        else
            showFailureOnPage(result);
        return;
    }
    // The window's message gives the code's text and the cause, and the
    // code itself where the system has no text for it, and is headed by the
    // failure as the completion page titles it.
    const QString text = COutcomeWords::FailureText(
        result, outcome, failure, !pageTells,
        pageTells ? COutcomeWords::PLACE_MESSAGE_OVER_PAGE : COutcomeWords::PLACE_MESSAGE);
    const QString header =
        operationEnds ? COutcomeWords::PageTexts(outcome.operation, result, outcome, false, true).title : QString();
    const QString boxHeader = !header.isEmpty() ? header : productName();
    if (!pageTells) {
        showFinalMessage(KindCritical, boxHeader, text, true, m_runResult);
        return;
    }
    execMessage(KindCritical, boxHeader, text, QMessageBox::Ok, QMessageBox::Ok, this);
    showFailureOnPage(result);
}

void CInstallerMainWindow::showFailureOnPage(COutcomeWords::result_t result)
{
    setCompletionResult(result == COutcomeWords::RESULT_CANCELLED ? ResultCancelled : ResultFailed);
    m_wizard->setCurrentPage(PAGE_COMPLETE);
}

operationOutcome_t CInstallerMainWindow::lastOutcome() const
{
    return m_controller ? m_controller->GetOperationOutcome() : operationOutcome_t();
}

void CInstallerMainWindow::keepOutcomeForPage(const operationOutcome_t &outcome)
{
    if (auto *complete = qobject_cast<CCompletePage *>(m_wizard ? m_wizard->page(PAGE_COMPLETE) : nullptr))
        complete->setOutcome(outcome);
}

void CInstallerMainWindow::downloadFailed()
{
    if (runFlags().E)
        execMessage(KindInformation, tr("Download failed"),
                    tr("The latest version of %1 could not be downloaded. The current version will be installed.",
                       "%1 = Name of the product")
                        .arg(productName()),
                    QMessageBox::Ok, QMessageBox::Ok, this);
    // The run may have been told to end while the message was open.
    if (!m_ending && m_wizard && m_wizard->currentId() == PAGE_DOWNLOAD)
        m_wizard->nextClicked();
}

QString CInstallerMainWindow::installerMessageText(const errorInfo_t &error) const
{
    return CInstallerMessageTable::messageText(error.id, error.text);
}

void CInstallerMainWindow::installerError(errorInfo_t *pError)
{
    if (!pError)
        return;
    // The error that a failure of the step reported with 0 stands for.
    m_lastInstallerMessage = installerMessageText(*pError);
    const installerSilentMode_t flags = runFlags();
    if (m_terminating) {
        // Nobody answers any more: the answer of a box closed without a
        // button, so that the package gives up rather than goes on.
        platform::session()->OutputDebugString(debugLine(QStringLiteral("Installer"), pError->text));
        m_answeredForRun = true;
        pError->result = CInstallerMessageTable::closedBoxAnswer(pError->buttons);
        pError->event.Set();
        return;
    }
    if (!flags.E || flags.silent) {
        if (flags.silent)
            platform::session()->OutputDebugString(debugLine(QStringLiteral("Installer"), pError->text));
        pError->result = 0;
        pError->event.Set();
        return;
    }
    const uint type = pError->buttons;
    const int answer = execMessage(CInstallerMessageTable::iconKind(pError->kind, type), QStringLiteral("Installer"),
                                   installerMessageText(*pError),
                                   CInstallerMessageTable::buttonsForMessageType(type),
                                   CInstallerMessageTable::defaultButtonForMessageType(type), nullptr);
    // A question open when the run was ended from outside was closed for
    // it: its answer is that of a box closed without a button.
    if (m_terminating)
        m_answeredForRun = true;
    pError->result = CInstallerMessageTable::windowsAnswer(answer, type);
    // Cancel asks the package to give up: however it ends, the operation
    // was cancelled.
    if (pError->result == CInstallerMessageTable::IdCancel)
        m_cancelAnswered = true;
    // Hands the record back to the worker, which frees it: not touched again.
    pError->event.Set();
}

// ---------------------------------------------------------------------------
// Cancelling and the end of an operation

bool CInstallerMainWindow::confirm(const QString &header, const QString &text, bool closesOnActivityEnd)
{
    // No is the default: Return never ends or cancels anything by itself.
    return execMessage(KindInformation, header, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this,
                       Qt::PlainText, closesOnActivityEnd)
        == QMessageBox::Yes;
}

bool CInstallerMainWindow::operationEndedOnCompletionPage() const
{
    if (m_state != STATE_IDLE || !m_wizard || m_wizard->currentId() != PAGE_COMPLETE)
        return false;
    const auto *complete = qobject_cast<const CCompletePage *>(m_wizard->page(PAGE_COMPLETE));
    return complete && complete->result() != CCompletePage::RESULT_RUNNING;
}

void CInstallerMainWindow::closeRequested()
{
    // Only the Cancel button skips the wait for the web-update check;
    // closing the window asks whether to close it. The check's end leaves
    // the question open: it is not about the check.
    if (m_state == STATE_WU_CHECK && isWelcomePageCurrent()) {
        if (confirm(tr("Close the application?"), tr("Are you sure you want to close the application?"), false))
            endRun(closingExitCode());
        return;
    }
    cancelClicked();
}

void CInstallerMainWindow::cancelClicked()
{
    // Once the operation has ended nothing is left to cancel: leaving the
    // completion page is Finish, with a restart left for later.
    if (operationEndedOnCompletionPage()) {
        wizardFinished(m_wizard->rebootRequired(), false);
        return;
    }
    const QString product = productName();
    switch (m_state) {
    case STATE_WU_CHECK:
        // Skipping the wait means leaving the welcome page; on any other
        // page Next would accept the licence or start the operation, so
        // Cancel asks as when idle.
        if (isWelcomePageCurrent()) {
            m_wizard->nextClicked();
            return;
        }
        [[fallthrough]];
    case STATE_IDLE:
    case STATE_TEASER_UPDATE:
        // Nothing runs that a close would cancel: the question, headed as
        // what it asks, is whether to close the program.
        if (confirm(tr("Close the application?"), tr("Are you sure you want to close the application?")))
            endRun(closingExitCode());
        return;
    case STATE_CANCELLING:
        // The engine is rolling back: the run ends when it reports the end.
        return;
    case STATE_DOWNLOAD:
        if (m_controller)
            m_controller->CancelOperation();
        return;
    case STATE_INSTALLING:
        if (confirm(tr("Cancel installation?"),
                    tr("Are you sure you want to cancel the %1 installation?", "%1 = Name of the product").arg(product)))
            cancelRunningOperation();
        return;
    case STATE_UNINSTALLING:
    case STATE_REPAIRING: {
        const bool repair = m_state == STATE_REPAIRING;
        const QString header = repair ? tr("Cancel repair?") : tr("Cancel uninstallation?");
        const QString text = repair
            ? tr("Are you sure you want to cancel the %1 repair?", "%1 = Name of the product").arg(product)
            : tr("Are you sure you want to cancel the uninstallation of %1?", "%1 = Name of the product")
                  .arg(product);
        if (confirm(header, text))
            cancelRunningOperation();
        return;
    }
    }
}

void CInstallerMainWindow::cancelRunningOperation()
{
    if (!m_controller)
        return;
    const bool install = m_state == STATE_INSTALLING;
    m_state = STATE_CANCELLING;
    m_controller->CancelOperation();
    if (install)
        emit cancelOngoingOperation();
    else if (m_wizard)
        m_wizard->setButtonEnabled(CMarlWizardButtons::CancelButton, false);
}

void CInstallerMainWindow::terminateRun()
{
    TraceLine(QStringLiteral("CInstallerMainWindow::terminateRun() state %1").arg(int(m_state)));
    // The run has its result already (the check's answer, the end of the
    // operation): the request to end it has nothing left to change.
    if (m_ending)
        return;
    m_terminating = true;
    // Questions open now (a cancel question, one of Windows Installer's)
    // close as if closed without a button; nothing asks the user again.
    emit terminating();
    // A running operation rolls back, as after a confirmed cancel, and one
    // that rolls back already goes on: the run ends when the engine reports
    // the end. A download stops; nothing else runs that needs stopping.
    const bool operation = m_state == STATE_INSTALLING || m_state == STATE_UNINSTALLING || m_state == STATE_REPAIRING;
    if (m_state == STATE_CANCELLING || (operation && m_controller)) {
        if (operation)
            cancelRunningOperation();
        return;
    }
    if (m_state == STATE_DOWNLOAD && m_controller)
        m_controller->CancelOperation();
    endRun(closingExitCode());
}

int CInstallerMainWindow::closingExitCode() const
{
    // Closed by the window, by Escape or by a signal, a run in which no
    // operation runs ends alike: with the result of the operation that
    // ended (the user may have gone Back from its completion page), else
    // as cancelled, or as not checked before the web-update check answered.
    if (m_operationStarted)
        return m_runResult;
    if (m_operationType == CInstallationController::OPERATION_WEB_UPDATE_CHECK)
        return EXIT_NOT_CHECKED;
    return EXIT_CANCELLED;
}

void CInstallerMainWindow::operationFinished()
{
    m_state = STATE_IDLE;
    m_operationSucceeded = true;
    m_runResult = EXIT_SUCCEEDED;
    emit closeMessageBox();
    // The restart first: a completion page that already shows (its progress
    // page passed over) takes both at once.
    if (m_wizard && m_controller)
        m_wizard->setRebootRequired(m_controller->IsRebootRequired());
    setCompletionResult(ResultSucceeded);
    if (m_wizard)
        m_wizard->operationFinished();
    // A silent run, or one whose completion page is not allowed, ends with
    // the operation; nobody is there to press Finish.
    if (pageFlags.silent || m_terminating || !completionPageShows())
        endRun(EXIT_SUCCEEDED);
}

void CInstallerMainWindow::operationCanceled()
{
    // A removal step that had begun ends before the cancel takes effect:
    // what it removed is gone, and when it was the last one the suite is.
    const operationOutcome_t outcome = lastOutcome();
    if (outcome.operation == CInstallationController::OPERATION_UNINSTALL && !outcome.finished.isEmpty()
        && outcome.allFinished) {
        operationFinished();
        return;
    }
    m_state = STATE_IDLE;
    m_runResult = EXIT_CANCELLED;
    emit closeMessageBox();
    // What a cancel that came after the operation had changed something
    // left, and what to do: the run's last line says it, silent or not,
    // and so does the completion page.
    keepOutcomeForPage(outcome);
    // A run ended from outside while one of Windows Installer's questions
    // was open (answered for the run), or one whose question was answered
    // Cancel, ends with a line in any case: the person saw the question,
    // and the line says how it ended.
    const QString left =
        COutcomeWords::OutcomeText(COutcomeWords::RESULT_CANCELLED, outcome,
                                   (m_terminating && m_answeredForRun) || m_cancelAnswered, COutcomeWords::PLACE_LINE);
    if (!left.isEmpty())
        platform::session()->OutputDebugString(debugLine(productName(), left));
    setCompletionResult(ResultCancelled);
    // An install cancelled before it installed anything ends at once, as
    // one that is ended from outside or has no completion page to show.
    const bool nothingToTell = m_operationType == CInstallationController::OPERATION_INSTALL
        && COutcomeWords::OutcomeText(COutcomeWords::RESULT_CANCELLED, outcome, false).isEmpty();
    if (nothingToTell || pageFlags.silent || m_terminating || !completionPageShows()) {
        endRun(EXIT_CANCELLED);
        return;
    }
    m_wizard->setCurrentPage(PAGE_COMPLETE);
}

void CInstallerMainWindow::wizardFinished(bool rebootRequired, bool rebootChosen)
{
    if (m_fullUpdateDownloaded) {
        if (!m_controller || !m_controller->StartDownloadedInstaller()) {
            // Ending as if the new installer ran would leave the user with
            // nothing installed and no word of it.
            showFinalMessage(KindCritical, tr("Update failed"),
                             tr("The downloaded version of %1 could not be started.", "%1 = Name of the product")
                                 .arg(productName()),
                             true, EXIT_FAILED);
            return;
        }
    } else if (m_operationSucceeded && m_controller) {
        // The programs start only after an install; the restart the
        // completion page offered is made after whatever operation it
        // offered it for.
        const bool install = m_operationType == CInstallationController::OPERATION_INSTALL;
        if (rebootRequired) {
            if (install)
                m_controller->AddAutostartsToRunOnce();
            if (rebootChosen)
                m_controller->RebootSystem();
        } else if (install) {
            if (!pageFlags.silent)
                hide();
            m_controller->ExecuteAutostarts();
        }
    }
    endRun(m_runResult);
}
