#include "installationcontroller.h"

#include "cachelayout.h"
#include "customactionprocess.h"
#include "installationpackagehandler.h"

#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/session/session.h"

#include <QMutexLocker>

namespace {

// How long RunCustomAction waits for its program without a package handler
// to ask, and in which slices.
constexpr qint64 kRunTimeoutMs = 1800000;
constexpr int kRunWaitSliceMs = 200;

// The programs RunCustomAction let go, whichever controller ran them.
struct LetGoList
{
    QMutex mutex;
    std::vector<pid_t> pids;
};
LetGoList &LetGoPrograms()
{
    static LetGoList list;
    return list;
}

} // namespace

// Custom-action steps: starting them, the watch's progress and completion.

void CInstallationController::StartCustomAction()
{
    operationInfo_t *op = m_operations.at(m_currentOperation);
    customActionInfo_t &action = op->customAction;
    if (m_rebootRequired && action.ignoreInRebootCase) {
        caComplete(0);
        return;
    }
    if (!IsSinglePathComponent(action.fileName)) {
        // A name with a folder part (or none at all) is not started: passed
        // over like any program that cannot be started, and said so always.
        CInstallationPackageHandler::ReportNotStarted(
            QStringLiteral("CInstallationController::execCurrentOperation()"), action.folder + action.fileName,
            platform::ERROR_BAD_PATHNAME);
        caComplete(platform::ERROR_BAD_PATHNAME);
        return;
    }
    // A package's own action may need the package's files (its program
    // comes with them): they are prepared before it runs.
    if (!action.affectedProductCode.isEmpty()
        && (m_operationType == OPERATION_INSTALL || m_operationType == OPERATION_REPAIR)
        && EndAfterUnpack(PreparePackageFilesOnce(action.affectedProductCode)))
        return;
    if (action.estimatedDuration > 0) {
        progressReset(1000);
        m_caDurationMs = quint64(action.estimatedDuration) * 1000u;
        m_caWatchActive = true;
        m_caWatch->Begin();
    }
    CInstallationPackageHandler *handler = PackageHandler();
    if (!handler) {
        caComplete(platform::ERROR_INVALID_HANDLE);
        return;
    }
    if (action.commandLine.compare(QLatin1String("COMPONENT"), Qt::CaseInsensitive) == 0) {
        platform::session()->OutputDebugString(
            QStringLiteral("CInstallationController::execCurrentOperation() CA refers to installed component\n"));
        QString path;
        if (handler->GetComponentPath(action.componentProductCode, action.componentCode, path) && !path.isEmpty()) {
            platform::session()->OutputDebugString(
                QStringLiteral("CInstallationController::execCurrentOperation() component path: %1\n").arg(path));
            action.commandLine = path;
            // The path is one argument, blanks and all.
            customActionInfo_t request = action;
            request.commandLine = CInstallationPackageHandler::QuoteArgument(path);
            handler->ExecCA(request);
        } else {
            platform::session()->OutputDebugString(
                QStringLiteral("CInstallationController::execCurrentOperation() component path not found\n"));
            caComplete(0);
        }
        return;
    }
    handler->ExecCA(action);
}

void CInstallationController::caComplete(uint ec)
{
    Q_UNUSED(ec)
    {
        QMutexLocker lock(&m_caMutex);
        m_caWatchActive = false;
        m_caWatch->Stop();
        if (m_currentOperation >= 0 && m_currentOperation < m_operations.size()
            && m_operations.at(m_currentOperation)->customAction.estimatedDuration > 0)
            ++m_progressStepsDone;
        ++m_currentOperation;
    }
    queueNextOperation();
}

void CInstallationController::caProgressEvent()
{
    if (!m_caMutex.tryLock())
        return;
    // A tick queued before the action completed may arrive after it.
    if (!m_caWatchActive) {
        m_caMutex.unlock();
        return;
    }
    ++m_caTicks;
    TraceLine(QStringLiteral("CInstallationController::caProgressEvent() ") + QString::number(m_caTicks));
    // Each tick stands for 2 seconds of the estimate.
    const quint64 elapsed = quint64(m_caTicks) * 2000u;
    if (elapsed > m_caDurationMs) {
        m_caWatchActive = false;
        m_caWatch->Stop();
        TraceLine(QStringLiteral("CInstallationController::caProgressEvent() estimated duration exceeded!"));
        m_caMutex.unlock();
        return;
    }
    const uint value = m_caDurationMs ? uint(elapsed * 1000u / m_caDurationMs) : 0u;
    m_caMutex.unlock();
    progress(value, true);
}

void CInstallationController::SetCustomActionTickInterval(int msecs)
{
    m_caTickMs = qMax(1, msecs);
    m_caWatch->SetInterval(m_caTickMs);
}

uint CInstallationController::RunCustomAction(const QString &fileName, const QString &commandLine,
                                              const QString &packageDirectory)
{
    if (fileName.isEmpty())
        return 1;
    // Both names become parts of the program's path.
    if (!IsSinglePathComponent(fileName)
        || (!packageDirectory.isEmpty() && !IsSinglePathComponent(packageDirectory))) {
        TraceLine(QStringLiteral("CInstallationController::RunCustomAction() file or folder name refused: ")
                  + packageDirectory + QLatin1Char(' ') + fileName);
        return 1;
    }
    QString folder;
    GetUnpackRoot(folder, Settings());
    if (folder.isEmpty())
        return 1;
    folder = WithTrailingSlash(folder);
    if (!packageDirectory.isEmpty())
        folder = PackageFolder(folder, packageDirectory) + kCustomActionsFolder;
    else
        folder = InstallerFolder(folder, kCommonCustomActionsFolder);

    QString program;
    QStringList arguments;
    CInstallationPackageHandler::SplitCommandLine(
        QStringLiteral("\"%1\" %2").arg(folder + fileName, commandLine), program, arguments);
    // Started and waited for as every action's program is, for as long: one
    // that outlives the wait is let go and runs on, never stopped.
    const CInstallationPackageHandler *handler = PackageHandler();
    const qint64 timeoutMs = handler ? handler->CustomActionTimeout() : kRunTimeoutMs;
    const CCustomActionProcess::Outcome run =
        CCustomActionProcess::Run(program, arguments, timeoutMs, kRunWaitSliceMs);
    if (run.startError != 0)
        return 1;
    // A let-go program is collected once it has ended, by a later call; one
    // still running when the installer ends passes to the system.
    LetGoList &letGo = LetGoPrograms();
    QMutexLocker lock(&letGo.mutex);
    if (run.released > 0)
        letGo.pids.push_back(run.released);
    CCustomActionProcess::Reap(letGo.pids);
    return run.code;
}
