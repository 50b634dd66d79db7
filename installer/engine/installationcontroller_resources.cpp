#include "installationcontroller.h"

#include "config/installationsettings.h"
#include "config/trace.h"

#include <QMutexLocker>

// Languages, licence texts, the resource list and the teasers.

void CInstallationController::GetLanguageCode(uint &languageId, QString &code)
{
    languageId = GetLanguage();
    code.clear();
}

void CInstallationController::GetLanguageFile(QString &folder, QString &fileName)
{
    QMutexLocker lock(&m_queueMutex);
    folder = m_unpackFolder + QStringLiteral("Installer/Language/");
    fileName = QStringLiteral("installer_2_5_");
}

void CInstallationController::GetEulaFileInfo(QString &folder, QString &prefix, QString &format)
{
    Q_UNUSED(folder)
    Q_UNUSED(prefix)
    Q_UNUSED(format)
}

bool CInstallationController::GetLanguages(QMap<uint, QString> &languages, uint &defaultLanguage,
                                           uint &cmdLineLanguage)
{
    Q_UNUSED(languages)
    defaultLanguage = 0xFFFFFFFFu;
    cmdLineLanguage = 0xFFFFFFFFu;
    return false;
}

void CInstallationController::GetTeasers(QVector<teaserUiInfo_t *> &teasers)
{
    teasers = m_teasers;
}

void CInstallationController::downloadTeasers(bool ok)
{
    Q_UNUSED(ok)
}
