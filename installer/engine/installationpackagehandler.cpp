#include "installationpackagehandler.h"

CInstallationPackageHandler::CInstallationPackageHandler(QObject *owner, bool msiEnabled)
{
    Q_UNUSED(owner)
    Q_UNUSED(msiEnabled)
}

CInstallationPackageHandler::~CInstallationPackageHandler() = default;

int CInstallationPackageHandler::GetCurrentOS()
{
    return 0;
}

void CInstallationPackageHandler::CancelOperation()
{
}
