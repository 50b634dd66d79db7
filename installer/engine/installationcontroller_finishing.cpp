#include "installationcontroller.h"

#include "config/installationsettings.h"
#include "config/trace.h"

#include <QFile>
#include <QFileInfo>

// Actions that end a run: the downloaded installer, start programs, restart.

void CInstallationController::downloadStatus(int status, const QString &path)
{
    m_downloading = false;
    emit wuFinished(status);
    Q_UNUSED(path)
}

bool CInstallationController::StartDownloadedInstaller()
{
    return false;
}

void CInstallationController::AddAutostartsToRunOnce()
{
}

bool CInstallationController::RebootSystem()
{
    return false;
}

void CInstallationController::ExecuteAutostarts()
{
}
