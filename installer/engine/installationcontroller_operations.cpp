#include "installationcontroller.h"

#include "installationpackagehandler.h"

#include "config/installationsettings.h"
#include "config/trace.h"

#include <QMutexLocker>

// Operation lists, their steps and the overall progress of an operation.

void CInstallationController::InstallInitCommand()
{
    execCurrentOperation();
}

void CInstallationController::UninstallInitCommand()
{
    execCurrentOperation();
}

void CInstallationController::RepairInitCommand()
{
    execCurrentOperation();
}

void CInstallationController::ContinueCommand()
{
    if (!CheckAllOperationsDone())
        execCurrentOperation();
}

void CInstallationController::execCurrentOperation()
{
    if (m_cancelRequested) {
        EndWithCancel();
        return;
    }
    if (m_currentOperation >= m_operations.size()) {
        EndWithSuccess();
        return;
    }
}

bool CInstallationController::CheckAllOperationsDone()
{
    if (m_currentOperation < m_operations.size())
        return false;
    EndWithSuccess();
    return true;
}

void CInstallationController::progressReset(uint total)
{
    m_msiProgressTotal = total;
    m_caTicks = 0;
    if (m_progressStepsDone == 0)
        emit installProgressReset(0, 10000);
}

void CInstallationController::progress(uint current, bool forward)
{
    Q_UNUSED(forward)
    if (m_stepCount == 0 || m_msiProgressTotal == 0)
        return;
    const quint64 step = 10000u / m_stepCount;
    quint64 value = quint64(current) * step / m_msiProgressTotal + quint64(m_progressStepsDone) * step;
    if (value > 10000u)
        value = 10000u;
    emit installProgress(uint(value));
}

void CInstallationController::finish(bool rebootRequired)
{
    ++m_currentOperation;
    ++m_progressStepsDone;
    m_busy = false;
    if (rebootRequired && (m_operationType == OPERATION_INSTALL || m_operationType == OPERATION_REPAIR))
        m_rebootRequired = true;
    queueNextOperation();
}

void CInstallationController::operationFailed(uint ec)
{
    m_busy = false;
    if (ec == 1602)
        EndWithCancel();
    else
        EndWithFailure(m_errorShown ? 0 : ec);
}
