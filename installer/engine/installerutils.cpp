#include "installerutils.h"

CInstallerUtils::CInstallerUtils() = default;
CInstallerUtils::~CInstallerUtils() = default;
