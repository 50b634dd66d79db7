#include "installationcontroller.h"

#include "config/installationsettings.h"
#include "config/trace.h"

#include "platform/session.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// Actions that end a run: the downloaded installer, start programs, restart.

void CInstallationController::downloadStatus(int status, const QString &path)
{
    CTraceScope trace(QStringLiteral("CInstallationController::downloadStatus()"));
    trace.SetResult(qint64(status));
    m_downloading = false;
    if (!path.isEmpty()) {
        if (status == CWebUpdateCore::DOWNLOAD_OK && QFileInfo(path).isFile()) {
            m_downloadedInstaller = path;
            if (m_utils.IsSignedByManufacturer(path)) {
                emit fullWebUpdateDownloaded();
            } else {
                QFile::remove(path);
                emit fullWebUpdateCorrupted();
            }
            return;
        }
        // The client deleted an installer that failed its signature check.
        if (status == CWebUpdateCore::DOWNLOAD_NOT_TRUSTED) {
            emit fullWebUpdateCorrupted();
            return;
        }
    }
    // Package updates that arrived whole replace the payload's packages for
    // the install that follows.
    if (status == CWebUpdateCore::DOWNLOAD_OK)
        ApplyDownloadedPackages();
    emit wuFinished(status);
}

bool CInstallationController::StartDownloadedInstaller()
{
    CTraceScope trace(QStringLiteral("CInstallationController::StartDownloadedInstaller()"));
    const QString path = m_downloadedInstaller;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Checked once more right before it runs: the file may have been
    // changed since it was downloaded.
    if (!m_utils.IsSignedByManufacturer(path)) {
        TraceLine(QStringLiteral("CInstallationController::StartDownloadedInstaller() signature check failed: ") + path);
        QFile::remove(path);
        return false;
    }
    // The program itself comes first on its command line, so that the two
    // arguments reach the new installer as its arguments.
    const QString commandLine =
        QStringLiteral("\"%1\" /L=\"%2\" /S=\"LRMTPF\"").arg(path, QString::number(GetLanguage()));
    platform::ProcessInformation info;
    if (platform::session()->CreateProcess(path, commandLine, 0, &info))
        QCoreApplication::quit();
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
