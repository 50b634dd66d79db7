// Construction, the hand-over of the controller, the dispatch on the
// operation type, the wizard's frame, the style, the busy state with the
// web-update slots and the window's events.

#include "installermainwindow.h"

#include "completepage.h"
#include "copyfilesdlg.h"
#include "installerstyle.h"
#include "installerwizard.h"
#include "welcomepage.h"

#include "config/trace.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltooltip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTranslator>

#include <memory>

namespace {

constexpr int WindowWidth = 553;
constexpr int WindowHeight = 382;

// Every flag clear: the run's flags are not known before the wizard is built.
installerSilentMode_t clearedFlags()
{
    installerSilentMode_t flags;
    flags.silent = false;
    flags.G = flags.E = flags.W = flags.L = flags.R = flags.M = false;
    flags.P = flags.F = flags.I = flags.T = flags.C = false;
    return flags;
}

} // namespace

CInstallerMainWindow::CInstallerMainWindow(QWidget *parent)
    : CMarlStandardWindow(parent, Qt::Window | Qt::WindowMinimizeButtonHint)
    , m_translator(new QTranslator)
    , m_toolkitTranslator(new QTranslator)
    , pageFlags(clearedFlags())
{
    setFixedSize(WindowWidth, WindowHeight);
    // In the middle of the screen, where the messages that show before it
    // (centred on it) are seen too.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CInstallerMainWindow::~CInstallerMainWindow()
{
    QCoreApplication::removeTranslator(m_translator);
    QCoreApplication::removeTranslator(m_toolkitTranslator);
    delete m_translator;
    delete m_toolkitTranslator;
}

void CInstallerMainWindow::setController(CInstallationController *controller)
{
    m_controller = controller;
    if (!m_controller)
        return;
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
    connect(m_controller, &CInstallationController::operationTypeDetected, this,
            &CInstallerMainWindow::setOperationType);
    qRegisterMetaType<errorInfo_t *>("errorInfo_t");
    connect(m_controller, &CInstallationController::installerError, this, &CInstallerMainWindow::installerError);
    connect(m_controller, &CInstallationController::customActionFailed, this,
            &CInstallerMainWindow::customActionFailed);
    connect(m_controller, &CInstallationController::newerVersionInstalled, this,
            &CInstallerMainWindow::newerVersionInstalled);
    connect(m_controller, &CInstallationController::unknownStartupMode, this,
            &CInstallerMainWindow::unknownStartupMode);
    connect(m_controller, &CInstallationController::graphicFolderDetected, this, &CInstallerMainWindow::setGraphics);
    connect(m_controller, &CInstallationController::fatalError, this, &CInstallerMainWindow::operationFailed);
    connect(m_controller, qOverload<uint>(&CInstallationController::initError), this,
            qOverload<uint>(&CInstallerMainWindow::showInitError));
    connect(m_controller, qOverload<uint, QString>(&CInstallationController::initError), this,
            qOverload<uint, const QString &>(&CInstallerMainWindow::showInitError));
    connect(m_controller, &CInstallationController::languageDetected, this, &CInstallerMainWindow::setLanguage);
    connect(m_controller, &CInstallationController::forcedUnpackFinished, this, &CInstallerMainWindow::closeApp);
    m_controller->Start();
}

void CInstallerMainWindow::setOperationType(CInstallationController::operationType type)
{
    m_operationType = type;
    switch (type) {
    case CInstallationController::OPERATION_INIT_FAILED: {
        // A configuration the controller could not take (one too large to
        // read) is named.
        QString text = tr("Unable to proceed with the Installer execution.");
        QString cause;
        if (m_controller && m_controller->GetFailureCause(&cause) != 0 && !cause.isEmpty())
            text += QStringLiteral("\n\n") + cause;
        showFinalMessage(3, tr("Initialising failed"), text, true, EXIT_FAILED);
        return;
    }
    case CInstallationController::OPERATION_UNPACK_RESOURCES: {
        if (!m_controller)
            return;
        installerSilentMode_t flags = clearedFlags();
        m_controller->GetSilentMode(flags);
        if (!flags.C)
            return;
        auto dialog = std::make_unique<CCopyFilesDlg>();
        connect(m_controller, &CInstallationController::filecopyStart, dialog.get(), &CCopyFilesDlg::start);
        connect(m_controller, &CInstallationController::filecopyProgress, dialog.get(), &CCopyFilesDlg::progress);
        connect(m_controller, &CInstallationController::filecopyFinished, dialog.get(),
                &CCopyFilesDlg::filecopyDone);
        // The controller closes the dialog from one of its slots and goes on
        // reporting from there, into this slot again (the operation type,
        // a message, the end of the run), before exec() returns. So nothing
        // but the dialog itself may be touched once it has.
        dialog->exec();
        return;
    }
    case CInstallationController::OPERATION_WEB_UPDATE_CHECK:
        if (!m_controller)
            return;
        if (m_controller->IsWebUpdateCheckImpossible()) {
            // The system root is another run's (or its lock file cannot be
            // used), or what is installed cannot be read: the controller
            // checks nothing, and the answer must not read as "no update".
            endRun(EXIT_NOT_CHECKED);
            return;
        }
        connect(m_controller, &CInstallationController::wuFound, this, &CInstallerMainWindow::silentWuCheckResult);
        checkWebUpdate();
        return;
    case CInstallationController::OPERATION_MAINTENANCE:
    case CInstallationController::OPERATION_INSTALL:
    case CInstallationController::OPERATION_UNINSTALL:
    case CInstallationController::OPERATION_REPAIR:
        buildWizard(type);
        return;
    }
    // No controller reports any other type; a run that cannot tell what to
    // do ends as one whose start-up mode is unknown.
    TraceLine(QStringLiteral("CInstallerMainWindow::setOperationType() unknown type %1").arg(int(type)));
    unknownStartupMode();
}

void CInstallerMainWindow::buildWizard(CInstallationController::operationType type)
{
    if (!m_controller) {
        qWarning("CInstallerMainWindow::setOperationType: no controller");
        return;
    }
    if (m_wizard) {
        // The wizard is built once per run.
        qWarning("CInstallerMainWindow::setOperationType: the wizard exists already");
        return;
    }
    connect(m_controller, &CInstallationController::wuFound, this, &CInstallerMainWindow::wuChecked);

    m_wizard = new CInstallerWizard(this);
    adjustSize();
    m_wizard->initUi(m_graphicRoot);

    connect(m_wizard, &CInstallerWizard::rejected, this, &CInstallerMainWindow::cancelClicked);
    connect(m_wizard, &CInstallerWizard::closeRequested, this, &CInstallerMainWindow::closeRequested);
    connect(m_wizard, &CInstallerWizard::accepted, this, &CInstallerMainWindow::wizardFinished);
    connect(m_wizard, &CInstallerWizard::startOperation, this, &CInstallerMainWindow::startOperation);
    connect(m_wizard, &CInstallerWizard::checkWebUpdate, this, &CInstallerMainWindow::checkWebUpdate);
    connect(m_wizard, &CInstallerWizard::download, this, &CInstallerMainWindow::download);
    connect(m_wizard, &CInstallerWizard::updateTeasers, this, &CInstallerMainWindow::updateTeasers);
    connect(m_wizard, &CInstallerWizard::currentIdChanged, this, &CInstallerMainWindow::endDownloadOffItsPage);
    connect(m_wizard, &CInstallerWizard::currentIdChanged, this, &CInstallerMainWindow::maintenanceStepsOnItsPage);

    connect(m_controller, &CInstallationController::installProgress, m_wizard,
            &CInstallerWizard::operationProgress);
    connect(m_controller, &CInstallationController::installProgressReset, m_wizard,
            &CInstallerWizard::operationProgressReset);
    connect(m_controller, &CInstallationController::installEnd, this, &CInstallerMainWindow::operationFinished);
    connect(m_controller, &CInstallationController::installCanceled, this,
            &CInstallerMainWindow::operationCanceled);
    connect(m_controller, &CInstallationController::unpackFolderDetected, m_wizard,
            &CInstallerWizard::setUnpackFolder);
    connect(m_controller, &CInstallationController::fullWebUpdateDownloaded, this,
            &CInstallerMainWindow::fullWuDownloaded);
    connect(m_controller, &CInstallationController::wuFinished, this, &CInstallerMainWindow::wuFinished);
    connect(m_controller, &CInstallationController::fullWebUpdateCorrupted, this,
            &CInstallerMainWindow::wuCorrupted);

    m_wizard->setOperType(type);
    m_controller->GetSilentMode(pageFlags);
    m_pageFlagsFetched = true;

    createPages(type);

    addContentWidget(m_wizard);
    adjustSize();
    if (!pageFlags.silent) {
        show();
        // Without a window manager nobody else gives the window the keyboard.
        activateWindow();
    }
}

void CInstallerMainWindow::setGraphics(const QString &graphicRoot)
{
    m_graphicRoot = graphicRoot;
    // The pictures are compiled in; the reported folder is not read.
    auto *style = new CInstallerStyle(CInstallerStyle::defaultResourceRoot());
    QApplication::setStyle(style);
    const QIcon icon = style->standardIcon(SP_MarlApplicationIcon);
    setWindowIcon(icon);
    if (qApp) {
        QApplication::setWindowIcon(icon);
        new CMarlToolTip(qApp);
    }
}

void CInstallerMainWindow::closeApp()
{
    endRun(EXIT_SUCCEEDED);
}

// ---------------------------------------------------------------------------
// Busy state and the web update

void CInstallerMainWindow::checkWebUpdate()
{
    m_state = STATE_WU_CHECK;
    if (m_controller)
        m_controller->CheckWebUpdate();
}

void CInstallerMainWindow::updateTeasers()
{
    m_state = STATE_TEASER_UPDATE;
    if (m_controller)
        m_controller->UpdateTeasers();
}

void CInstallerMainWindow::download()
{
    m_state = STATE_DOWNLOAD;
    if (m_controller)
        m_controller->DownloadUpdate();
}

// The web-update results act only while the window waits for them: a result
// that comes late (an operation runs, a cancel is being rolled back) leaves
// the state, the row and any open question alone.

void CInstallerMainWindow::wuChecked(bool updateFound)
{
    Q_UNUSED(updateFound)
    if (m_state != STATE_WU_CHECK)
        return;
    m_state = STATE_IDLE;
    // A question open on another page is about that page, not the check.
    if (isWelcomePageCurrent())
        emit closeMessageBox();
}

void CInstallerMainWindow::wuFinished(int status)
{
    if (m_state != STATE_DOWNLOAD)
        return;
    emit closeMessageBox();
    m_state = STATE_IDLE;
    // A cancelled download returns from the download page; a completed
    // download of package updates goes on to the next page, and the install
    // that follows takes the downloaded packages. A failed one (no answer,
    // a file that cannot be written, a package the maker did not sign) says
    // so and goes on with the packages this installer carries. The end of a
    // download whose page was left moves no page.
    if (!m_wizard || m_wizard->currentId() != PAGE_DOWNLOAD)
        return;
    if (status == 1)
        m_wizard->backClicked();
    else if (status == 0)
        m_wizard->nextClicked();
    else
        downloadFailed();
}

void CInstallerMainWindow::endDownloadOffItsPage(int currentId)
{
    // A download runs only while its page shows it. Its end, reported
    // later, finds the page left and moves nothing.
    if (m_state == STATE_DOWNLOAD && currentId != PAGE_DOWNLOAD && m_controller)
        m_controller->CancelOperation();
}

void CInstallerMainWindow::fullWuDownloaded()
{
    if (m_state != STATE_DOWNLOAD)
        return;
    emit closeMessageBox();
    m_state = STATE_IDLE;
    m_fullUpdateDownloaded = true;
}

void CInstallerMainWindow::wuCorrupted()
{
    if (m_state != STATE_DOWNLOAD)
        return;
    emit closeMessageBox();
    m_state = STATE_IDLE;
    // The newer installer was deleted: the run goes on with this one.
    if (m_wizard && m_wizard->currentId() == PAGE_DOWNLOAD)
        downloadFailed();
    else if (m_wizard)
        m_wizard->nextClicked();
}

void CInstallerMainWindow::silentWuCheckResult(bool updateFound)
{
    // A check whose product queries could not be answered decided nothing.
    if (m_controller && m_controller->IsWebUpdateCheckImpossible()) {
        endRun(EXIT_NOT_CHECKED);
        return;
    }
    endRun(updateFound ? EXIT_UPDATE_FOUND : EXIT_NO_UPDATE);
}

void CInstallerMainWindow::startOperation()
{
    if (!m_wizard)
        return;
    const int type = m_wizard->operType();
    TraceLine(QStringLiteral("CInstallerMainWindow::startOperation() m_operType: %1").arg(type));
    beginOperation(type);
}

void CInstallerMainWindow::beginOperation(int type)
{
    switch (type) {
    case CInstallationController::OPERATION_INSTALL:
        m_state = STATE_INSTALLING;
        break;
    case CInstallationController::OPERATION_UNINSTALL:
        m_state = STATE_UNINSTALLING;
        break;
    case CInstallationController::OPERATION_REPAIR:
        m_state = STATE_REPAIRING;
        break;
    default:
        break;
    }
    m_operationStarted = true;
    m_lastInstallerMessage.clear();
    m_answeredForRun = false;
    m_cancelAnswered = false;
    // Until the operation ends the completion page claims nothing (it shows
    // at once when the progress page is passed over).
    setCompletionResult(CCompletePage::RESULT_RUNNING);
    if (!m_controller)
        return;
    if (type == CInstallationController::OPERATION_INSTALL) {
        // The user may have gone back from a finished download and chosen
        // the version this installer carries.
        const auto *welcome = qobject_cast<const CWelcomePage *>(m_wizard->page(PAGE_WELCOME));
        m_controller->SetDownloadChosen(welcome && welcome->isDownloadSelected());
    }
    m_controller->StartOperation(type);
}

// ---------------------------------------------------------------------------
// Events and navigation hooks

bool CInstallerMainWindow::event(QEvent *event)
{
    // The title reaches the native window and the taskbar, not the caption.
    if (event->type() == QEvent::WindowTitleChange)
        return true;
    return CMarlStandardWindow::event(event);
}

void CInstallerMainWindow::closeEvent(QCloseEvent *event)
{
    // Closing through the caption, the system menu or Alt+F4 is the
    // wizard's Cancel, except that it never skips the web-update check's
    // wait, and after the end it is Finish.
    event->ignore();
    closeRequested();
}

void CInstallerMainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    CMarlStandardWindow::changeEvent(event);
}

void CInstallerMainWindow::showFullScreen()
{
}

void CInstallerMainWindow::showMaximized()
{
}

void CInstallerMainWindow::wizardPageChanged(int id)
{
    Q_UNUSED(id)
    m_navigated = true;
}

void CInstallerMainWindow::advanceToLicenseAgreement()
{
    if (!m_wizard)
        return;
    disconnect(m_wizard, &CInstallerWizard::currentIdChanged, this, &CInstallerMainWindow::wizardPageChanged);
    if (m_navigated) {
        TraceLine(QStringLiteral(
            "CInstallerMainWindow::advanceToLicenseAgreement() navigations discovered, not doing the autoadvance"));
        return;
    }
    if (m_wizard->currentId() == PAGE_WELCOME)
        m_wizard->nextClicked();
}
