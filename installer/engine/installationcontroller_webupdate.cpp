#include "installationcontroller.h"

#include "config/trace.h"

// The controller's side of the web update.

void CInstallationController::CheckWebUpdate()
{
    if (m_wuCheckStarted) {
        emit wuFound(m_updateCount > 0);
        return;
    }
    emit wuFound(false);
}

void CInstallationController::UpdateTeasers()
{
}

void CInstallationController::DownloadUpdate()
{
    m_downloading = true;
}
