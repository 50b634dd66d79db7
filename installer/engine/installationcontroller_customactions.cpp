#include "installationcontroller.h"

#include "installationpackagehandler.h"

#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/session.h"

#include <QMutexLocker>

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
        TraceLine(QStringLiteral("CInstallationController::execCurrentOperation() CA file name refused: ")
                  + action.fileName);
        caComplete(1);
        return;
    }
    if (action.estimatedDuration > 0) {
        progressReset(1000);
        m_caDurationMs = uint(action.estimatedDuration) * 1000u;
        m_caWatchActive = true;
        m_caWatch->Begin();
    }
    CInstallationPackageHandler *handler = PackageHandler();
    if (!handler) {
        caComplete(1);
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
            handler->ExecCA(action);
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
