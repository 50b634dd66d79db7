#include "installationsettings.h"

CInstallationSettings::CInstallationSettings() = default;
CInstallationSettings::~CInstallationSettings() = default;

void CInstallationSettings::GetSilentMode(installerSilentMode_t &mode) const
{
    mode = m_silentMode;
}

bool CInstallationSettings::IsStartedByUpdater() const
{
    return m_startedByUpdater;
}

bool CInstallationSettings::GetWebUpdateSettings(QString &enabled, QString &timeout, QString &url) const
{
    enabled = m_wuEnabled;
    timeout = m_wuTimeout;
    url = m_wuUrl;
    return true;
}
