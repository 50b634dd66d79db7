#pragma once

#include "settingstypes.h"

// The configuration model.
class CInstallationSettings
{
public:
    CInstallationSettings();
    ~CInstallationSettings();

    void GetSilentMode(installerSilentMode_t &mode) const;
    bool IsStartedByUpdater() const;
    bool GetWebUpdateSettings(QString &enabled, QString &timeout, QString &url) const;

private:
    installerSilentMode_t m_silentMode;
    bool m_startedByUpdater = false;
    QString m_wuEnabled;
    QString m_wuTimeout;
    QString m_wuUrl;
};
