/*
 * Turns the controller's requests into changes of the worker's pending request, followed by a
 * signal to the worker of that request's kind. The worker runs them on a thread of its own, or on
 * the calling thread when that thread could not start. The worker's and its progress model's
 * signals are relayed through this handler's own signals. Windows Installer's external
 * user-interface handler is registered for the worker under a process-wide lock. The destructor
 * withdraws that registration only while it is still this handler's, asks the worker to quit and
 * waits a bounded time for it.
 */
#include "installationpackagehandler.h"

#include "installationpackagehandler_p.h"
#include "msiexternalui.h"

#include "config/sharedconstants.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/windowsinstaller.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {

// INSTALLLOGMODE bits of the messages the handler answers: fatal exit,
// error, warning, user, files in use, resolve source, out of disk space,
// action start, progress, initialize, terminate, show dialog and the
// restart manager's files in use.
constexpr quint32 kMessageFilter = 0x020075EF;
// How long the destructor waits for the worker's thread to end after Quit before leaving it
// running.
constexpr unsigned long kWorkerStopMs = 10000;

// Windows Installer keeps one external handler per process; this is the
// worker it was registered for, so that a handler being destroyed takes
// away only its own registration.
QMutex g_uiMutex;
// Read and written only under g_uiMutex; null while no handler's worker is registered.
CPackageHandlerWorker *g_uiWorker = nullptr;

} // namespace

// The worker and the relays exist even when msiEnabled is false; then no thread is made, m_thread
// stays null and m_servedHere stays false.
CInstallationPackageHandler::CInstallationPackageHandler(QObject *owner, bool msiEnabled)
    : m_owner(owner), m_worker(new CPackageHandlerWorker)
{
    // The worker and its model emit on the worker thread; the handler's own
    // signals pass them on from there (the controller thread has no event
    // loop to queue to).
    connect(m_worker, &CPackageHandlerWorker::finish, this, &CInstallationPackageHandler::finish, Qt::DirectConnection);
    connect(m_worker, &CPackageHandlerWorker::operationFailed, this, &CInstallationPackageHandler::operationFailed,
            Qt::DirectConnection);
    connect(m_worker, &CPackageHandlerWorker::userError, this, &CInstallationPackageHandler::userError,
            Qt::DirectConnection);
    connect(m_worker, &CPackageHandlerWorker::caComplete, this, &CInstallationPackageHandler::caComplete,
            Qt::DirectConnection);
    connect(m_worker, &CPackageHandlerWorker::rebootRequested, this, &CInstallationPackageHandler::rebootRequested,
            Qt::DirectConnection);
    connect(&m_worker->Progress(), &CMsiProgressModel::progressReset, this,
            &CInstallationPackageHandler::progressReset, Qt::DirectConnection);
    connect(&m_worker->Progress(), &CMsiProgressModel::progress, this, &CInstallationPackageHandler::progress,
            Qt::DirectConnection);

    if (!msiEnabled)
        return;

    quintptr ownerWindow = quintptr(owner);
    // The owner's address is passed as the window value. Internal UI is set to none, so messages
    // reach only the external handler registered next, for the kinds in kMessageFilter.
    platform::windowsInstaller()->MsiSetInternalUI(platform::INSTALLUILEVEL_NONE, &ownerWindow);
    {
        QMutexLocker lock(&g_uiMutex);
        // Registering and recording under one lock keeps the pair consistent: a later handler
        // replaces both, and the earlier handler's destructor then finds another worker recorded
        // and leaves the newer registration in place.
        platform::windowsInstaller()->MsiSetExternalUI(&CMsiExternalUI::Handler, kMessageFilter, m_worker);
        g_uiWorker = m_worker;
    }
    CPackageHandlerWorker *worker = m_worker;
    // Only the worker pointer is captured, not this, so the thread touches nothing of the handler
    // and can keep running after it is gone.
    m_thread = QThread::create([worker] { worker->Run(); });
    m_thread->start();
    // A thread the system would not start is neither running nor finished.
    m_servedHere = !m_thread->isRunning() && !m_thread->isFinished();
    if (m_servedHere)
        TraceLine(QStringLiteral("CInstallationPackageHandler: no thread for the installations; each is served on "
                                 "the thread that asks for it"));
}

CInstallationPackageHandler::~CInstallationPackageHandler()
{
    {
        QMutexLocker lock(&g_uiMutex);
        // Only this handler's own registration is removed; one made by a newer handler is kept.
        if (g_uiWorker == m_worker) {
            platform::windowsInstaller()->MsiSetExternalUI(nullptr, 0, nullptr);
            g_uiWorker = nullptr;
        }
    }
    // No thread was made (msiEnabled false), so the worker never ran anywhere else and can be
    // deleted at once.
    if (!m_thread) {
        delete m_worker;
        return;
    }
    m_worker->Quit();
    // Quit comes first so the worker's loop can end; the wait is bounded by kWorkerStopMs, 10000
    // ms.
    if (m_thread->wait(QDeadlineTimer(qint64(kWorkerStopMs)))) {
        TraceLine(QStringLiteral("CInstallationPackageHandler::~CInstallationPackageHandler(): Installation "
                                 "\t\t\t\tthread closed successfully"));
        delete m_thread;
        delete m_worker;
        return;
    }
    // A thread is never terminated: it is left to finish its call and ends
    // with its loop. It and its state stay allocated for the rest of the
    // process, and its reports reach nobody.
    TraceLine(QStringLiteral("CInstallationPackageHandler::~CInstallationPackageHandler(): Installation thread "
                             "didn't \t\t\t\trepsponse to termination, killing it..."));
    // Cutting the relays keeps later emissions of the abandoned worker from reaching this object's
    // signals after it is destroyed.
    disconnect(m_worker, nullptr, this, nullptr);
    disconnect(&m_worker->Progress(), nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------
// Requests

void CInstallationPackageHandler::SetLoggingInfo(const loggingInfo_t &info)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::SetLoggingInfo()"));
    m_worker->Update([&info](pendingRequest_t &request) { request.logging = info; });
}

void CInstallationPackageHandler::AddProperty(QString &commandLine, const QString &name, const QString &value)
{
    // An empty value adds nothing, not even the name; e.g. an empty installDir leaves INSTALLDIR
    // out of the line.
    if (!value.isEmpty())
        commandLine += PropertyText(name, value);
}

QString CInstallationPackageHandler::PropertyText(const QString &name, const QString &value)
{
    // Quoted, with the value's quotes doubled, so that a value can never end
    // early and add properties of its own.
    QString escaped = value;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // E.g. name INSTALLDIR and value C:\a"b give ` INSTALLDIR="C:\a""b"`, with a leading blank to
    // separate it from what comes before.
    return QLatin1Char(' ') + name + QLatin1String("=\"") + escaped + QLatin1Char('"');
}

void CInstallationPackageHandler::SendRequest(unsigned request, const QString &target, const QString &commandLine,
                                              std::initializer_list<std::pair<QString, QString>> properties,
                                              const QString &logFile)
{
    QString line = commandLine;
    // Properties follow the caller's command line in list order; e.g. "X=1" with INSTALLDIR C:\P
    // becomes `X=1 INSTALLDIR="C:\P"`.
    for (const auto &[name, value] : properties)
        AddProperty(line, name, value);
    const auto kind = CPackageHandlerWorker::request_t(request);
    m_worker->Update([&](pendingRequest_t &pending) {
        // An install names its package file, the others an installed product.
        if (kind == CPackageHandlerWorker::REQUEST_INSTALL)
            pending.packagePath = target;
        else
            pending.productCode = target;
        pending.logFile = logFile;
        pending.commandLine = line;
    });
    // The pending request is completed before the signal, so the worker finds target, log file and
    // command line when it takes up the request.
    m_worker->Signal(kind);
    // Without a thread, ServeSignalled runs the request here, and its outcome signals are emitted
    // before SendRequest returns.
    if (m_servedHere)
        m_worker->ServeSignalled();
}

void CInstallationPackageHandler::ExpectPackage(const QString &productCode, const QString &version,
                                                checkedPackage_t checked)
{
    // An install's expectation is a repair expectation with an empty package path.
    ExpectRepairPackage(QString(), productCode, version, std::move(checked));
}

void CInstallationPackageHandler::ExpectRepairPackage(const QString &packagePath, const QString &productCode,
                                                      const QString &version, checkedPackage_t checked)
{
    // Every field is overwritten, so a second call replaces the first expectation entirely.
    m_worker->Update([&](pendingRequest_t &request) {
        request.checkPackage = true;
        request.expectedProductCode = productCode;
        request.expectedVersion = version;
        request.checked = std::move(checked);
        request.repairPackagePath = packagePath;
    });
}

QString CInstallationPackageHandler::ShownPath(const QString &path)
{
    const QString drive = platform::toDrivePath(path);
    // Falls back to the path as given when it has no drive form.
    return drive.isEmpty() ? path : drive;
}

uint CInstallationPackageHandler::TakePackageRefusal(QString *cause)
{
    return m_worker->TakeRefusal(cause);
}

QString CInstallationPackageHandler::CheckedProductName(const QString &productCode)
{
    return m_worker->CheckedProductName(productCode);
}

bool CInstallationPackageHandler::InstallPackage(const QString &packagePath, const QString &installDir,
                                                 const QString &installerExeDir, const QString &installerExePath,
                                                 const QString &commandLine, const QString &transforms,
                                                 const QString &logFile)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::InstallPackage()"));
    // Clearing the flag first keeps a cancel aimed at the previous operation from stopping this
    // one.
    m_worker->ResetCancel();
    if (packagePath.isEmpty()) {
        // Nothing starts, and nothing is expected of the next install.
        m_worker->Update([](pendingRequest_t &request) { request.ForgetExpectedPackage(); });
        return trace.Return(false);
    }
    // Each property is appended only when its value is non-empty, e.g. Transforms only when
    // transforms were given.
    SendRequest(CPackageHandlerWorker::REQUEST_INSTALL, packagePath, commandLine,
                {{MSI_PROPERTY_INSTALLDIR, installDir},
                 {QStringLiteral("Transforms"), transforms},
                 {MSI_PROPERTY_INSTALLEREXEDIR, installerExeDir},
                 {MSI_PROPERTY_INSTALLEREXE, installerExePath}},
                logFile);
    return trace.Return(true);
}

bool CInstallationPackageHandler::UninstallPackage(const QString &productCode, const QString &installerExeDir,
                                                   const QString &commandLine, const QString &installerExePath,
                                                   const QString &logFile)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::UninstallPackage()"));
    m_worker->ResetCancel();
    SendRequest(CPackageHandlerWorker::REQUEST_UNINSTALL, productCode, commandLine,
                {{MSI_PROPERTY_INSTALLEREXEDIR, installerExeDir}, {MSI_PROPERTY_INSTALLEREXE, installerExePath}},
                logFile);
    return trace.Return(true);
}

bool CInstallationPackageHandler::RepairPackage(const QString &productCode, const QString &reinstallMode,
                                                const QString &commandLine, const QString &installerExeDir,
                                                const QString &installerExePath, const QString &logFile)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::RepairPackage()"));
    m_worker->ResetCancel();
    SendRequest(CPackageHandlerWorker::REQUEST_REPAIR, productCode, commandLine,
                {{QStringLiteral("REINSTALLMODE"), reinstallMode},
                 {MSI_PROPERTY_INSTALLEREXEDIR, installerExeDir},
                 {MSI_PROPERTY_INSTALLEREXE, installerExePath}},
                logFile);
    return trace.Return(true);
}

bool CInstallationPackageHandler::ExecCA(customActionInfo_t action)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::ExecCA()"));
    m_worker->ResetCancel();
    const QString line = CustomActionCommandLine(action);
    // Only the command line is set; any target, log file or expectation left in the pending
    // request is not touched here.
    m_worker->Update([&line](pendingRequest_t &request) { request.commandLine = line; });
    m_worker->Signal(CPackageHandlerWorker::REQUEST_CUSTOM_ACTION);
    if (m_servedHere)
        m_worker->ServeSignalled();
    return trace.Return(true);
}

void CInstallationPackageHandler::SetCustomActionTimeout(qint64 msecs)
{
    m_worker->SetCustomActionTimeout(msecs);
}

qint64 CInstallationPackageHandler::CustomActionTimeout() const
{
    return m_worker->CustomActionTimeout();
}

// E.g. folder C:\T\, file ca.exe and command line /q give `"C:\T\ca.exe" /q`; the folder is
// expected to end with its separator.
QString CInstallationPackageHandler::CustomActionCommandLine(const customActionInfo_t &action)
{
    // The multi-argument arg() fills all three places at once, so a "%1" in
    // a folder or file name stays as it is.
    return QStringLiteral("\"%1%2\" %3").arg(action.folder, action.fileName, action.commandLine);
}

CInstallationPackageHandler::resultKind_t CInstallationPackageHandler::ClassifyResult(long result)
{
    // Both plain success and reboot initiated count as finished without a reboot request; only
    // reboot required adds one, and every other code, including a cancel, is a failure.
    switch (result) {
    case platform::ERROR_SUCCESS:
    case platform::ERROR_SUCCESS_REBOOT_INITIATED:
        return RESULT_FINISHED;
    case platform::ERROR_SUCCESS_REBOOT_REQUIRED:
        return RESULT_FINISHED_REBOOT;
    default:
        return RESULT_FAILED;
    }
}

// ---------------------------------------------------------------------------
// Cancel and queries

void CInstallationPackageHandler::CancelOperation()
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::CancelOperation()"));
    // Only sets the worker's flag; the running Windows Installer call notices it and ends.
    m_worker->Cancel();
}

void CInstallationPackageHandler::ResetCancel()
{
    m_worker->ResetCancel();
}

bool CInstallationPackageHandler::IsCancelled()
{
    return m_worker->IsCancelled();
}

bool CInstallationPackageHandler::GetComponentPath(const QString &productCode, const QString &componentCode,
                                                   QString &path)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::GetComponentPath()"));
    QString buffer;
    // The buffer is copied to path whatever the state, so path can hold text even when the answer
    // is false.
    const int state = platform::windowsInstaller()->MsiGetComponentPath(productCode, componentCode, &buffer);
    TraceLine(QStringLiteral("MsiGetComponentPath() returned: ") + QString::number(state));
    path = buffer;
    // True only for a component installed locally; any other state, absent or from a source, gives
    // false.
    return trace.Return(state == platform::INSTALLSTATE_LOCAL);
}
