#include "installationcontroller.h"

#include "config/installationsettings.h"
#include "config/trace.h"

// Initialisation: the payload, the configuration, the folders and the
// start-up mode.

void CInstallationController::InitCommand()
{
    emit operationTypeDetected(OPERATION_INIT_FAILED);
}

void CInstallationController::UnpackAllCommand()
{
}

void CInstallationController::resourceFilesCopied(bool ok)
{
    Q_UNUSED(ok)
}

bool CInstallationController::IsMediaFrameworkInstalled()
{
    return false;
}
