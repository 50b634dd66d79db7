#include "installermainwindow.h"

#include "config/trace.h"
#include "platform/session.h"

#include <QApplication>

CInstallerMainWindow::CInstallerMainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::FramelessWindowHint)
    , m_translator(new QTranslator)
{
    setFixedSize(553, 382);
}

CInstallerMainWindow::~CInstallerMainWindow()
{
    delete m_translator;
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

void CInstallerMainWindow::quitWithFailure()
{
    QCoreApplication::exit(1);
}

void CInstallerMainWindow::setOperationType(CInstallationController::operationType type)
{
    m_operationType = type;
    switch (type) {
    case CInstallationController::OPERATION_INIT_FAILED:
        platform::session()->OutputDebugString(QStringLiteral("Installer initialisation failed.\n"));
        quitWithFailure();
        break;
    case CInstallationController::OPERATION_WEB_UPDATE_CHECK:
        connect(m_controller, &CInstallationController::wuFound, this, &CInstallerMainWindow::silentWuCheckResult);
        m_controller->CheckWebUpdate();
        break;
    default:
        break;
    }
}

void CInstallerMainWindow::installerError(errorInfo_t *pError)
{
    if (!pError)
        return;
    pError->result = 0;
    pError->event.Set();
}

void CInstallerMainWindow::customActionFailed(uint nErrorId)
{
    Q_UNUSED(nErrorId)
}

void CInstallerMainWindow::newerVersionInstalled()
{
    platform::session()->OutputDebugString(QStringLiteral("A newer version is already installed.\n"));
    quitWithFailure();
}

void CInstallerMainWindow::unknownStartupMode()
{
    platform::session()->OutputDebugString(QStringLiteral("Unknown start-up mode.\n"));
    quitWithFailure();
}

void CInstallerMainWindow::setGraphics(const QString &graphicRoot)
{
    m_graphicRoot = graphicRoot;
}

void CInstallerMainWindow::operationFailed(uint ec)
{
    platform::session()->OutputDebugString(
        QStringLiteral("Installation operation failed. (%1)\n").arg(ec));
    quitWithFailure();
}

void CInstallerMainWindow::showInitError(uint errorId)
{
    showInitError(errorId, QString());
}

void CInstallerMainWindow::showInitError(uint errorId, const QString &variable)
{
    platform::session()->OutputDebugString(
        QStringLiteral("Installer initialisation error %1 %2\n").arg(errorId).arg(variable));
    quitWithFailure();
}

void CInstallerMainWindow::setLanguage(uint language)
{
    if (m_controller)
        m_controller->setLanguage(language);
    if (language == m_language)
        return;
    m_language = language;
    QCoreApplication::removeTranslator(m_translator);
    if (!m_controller)
        return;
    QString folder, fileName;
    m_controller->GetLanguageFile(folder, fileName);
    if (m_translator->load(fileName, folder))
        QCoreApplication::installTranslator(m_translator);
    else
        platform::session()->OutputDebugString(
            QStringLiteral("CInstallerMainWindow::setLanguage() failed to load %1 from %2\n").arg(fileName, folder));
}

void CInstallerMainWindow::closeApp()
{
    QCoreApplication::quit();
}

void CInstallerMainWindow::silentWuCheckResult(bool updateFound)
{
    QCoreApplication::exit(updateFound ? 1 : 0);
}
