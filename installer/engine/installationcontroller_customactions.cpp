#include "installationcontroller.h"

#include "config/trace.h"

#include <QMutexLocker>

// Custom-action steps: completion and the progress of the watch.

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
    // A tick queued before the action completed arrives after it; ignore it.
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
