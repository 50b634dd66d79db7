#include "installationcontroller.h"

#include "installationpackagehandler.h"

#include "config/installationsettings.h"
#include "config/trace.h"
#include "platform/gate/confined.h"
#include "platform/session/session.h"
#include "platform/system/system.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>

namespace {

// The folder of an installed program: the text before its last separator;
// empty when the path has none.
QString ProgramFolderOf(const QString &path)
{
    const qsizetype separator = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return separator < 0 ? QString() : path.left(separator);
}

// Deletes the downloaded installer held open at held, with the private
// folder the download made for it: only while its name still names the
// held file (by device and inode), looked at and removed in the one folder
// the gate reached. Anything else standing at that name is left as it is,
// and the debug output says so.
void RemoveDownloadedInstaller(const platform::confined::HeldFile &held, const QString &path)
{
    if (!platform::confined::removeFile(path, held) && (!held.isOpen() || errno == ESTALE || errno == ENOENT)) {
        platform::session()->OutputDebugString(
            QStringLiteral("CInstallationController: %1 is not the downloaded installer any more; it is left as it "
                           "is\n")
                .arg(path));
        return;
    }
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.fileName().startsWith(QLatin1String("installer-")))
        platform::confined::removeFolder(folder.filePath());
}

} // namespace

// Actions that end a run: the downloaded installer, start programs, restart.

void CInstallationController::downloadStatus(int status, const QString &path)
{
    CTraceScope trace(QStringLiteral("CInstallationController::downloadStatus()"));
    trace.SetResult(qint64(status));
    m_downloading = false;
    if (!path.isEmpty()) {
        // The installer is the file the client checked, held open since:
        // its name is never used again to read or start it.
        platform::confined::HeldFile installer = status == CWebUpdateCore::DOWNLOAD_OK
            ? m_webUpdate.TakeDownloadedInstaller(path)
            : platform::confined::HeldFile();
        if (installer.isOpen()) {
            m_downloadedInstaller = path;
            m_downloadedInstallerFile = std::move(installer);
            if (IsDownloadedInstallerTrusted()) {
                Report(&CInstallationController::fullWebUpdateDownloaded);
            } else {
                DropDownloadedInstaller();
                Report(&CInstallationController::fullWebUpdateCorrupted);
            }
            return;
        }
        // The client deleted an installer that failed its signature check.
        if (status == CWebUpdateCore::DOWNLOAD_NOT_TRUSTED) {
            Report(&CInstallationController::fullWebUpdateCorrupted);
            return;
        }
    }
    // Package updates that arrived whole replace the payload's packages when
    // the install starts with the download still chosen.
    Report(&CInstallationController::wuFinished, status);
}

bool CInstallationController::IsDownloadedInstallerTrusted()
{
    const QString held = m_downloadedInstallerFile.path();
    return !held.isEmpty() && m_utils.IsSignedByManufacturer(held) && m_webUpdate.IsClaimedInstaller(held);
}

bool CInstallationController::StartDownloadedInstaller()
{
    CTraceScope trace(QStringLiteral("CInstallationController::StartDownloadedInstaller()"));
    const QString path = m_downloadedInstaller;
    if (path.isEmpty() || !m_downloadedInstallerFile.isOpen())
        return false;
    // Checked once more right before it runs: the file may have been
    // changed since it was downloaded. What runs is the held file that
    // passed these checks, not what stands at its name.
    if (!IsDownloadedInstallerTrusted()) {
        TraceLine(QStringLiteral("CInstallationController::StartDownloadedInstaller() signature or identity check failed: ") + path);
        DropDownloadedInstaller();
        return false;
    }
    // The program itself comes first on its command line, so that the two
    // arguments reach the new installer as its arguments.
    const QString commandLine =
        QStringLiteral("\"%1\" /L=\"%2\" /S=\"LRMTPF\"").arg(path, QString::number(GetLanguage()));
    platform::ProcessInformation info;
    // The new installer takes the system over: it must not find this one's
    // lock, and this one touches nothing more.
    m_instanceLock.unlock();
    // exit(), not quit(): a GUI application's quit() first asks every window
    // to close, and the installer's window answers a close with its question
    // whether to leave.
    if (!platform::session()->CreateProcessFromFile(m_downloadedInstallerFile.handle(), path, commandLine, 0,
                                                    &info)) {
        TraceLine(QStringLiteral("CInstallationController::StartDownloadedInstaller() could not start: ") + path);
        return false;
    }
    // It runs from the file now: it stays when this run ends.
    m_downloadedInstallerFile.close();
    m_downloadedInstaller.clear();
    QCoreApplication::exit(0);
    return true;
}

void CInstallationController::DropDownloadedInstaller()
{
    if (m_downloadedInstallerFile.isOpen())
        RemoveDownloadedInstaller(m_downloadedInstallerFile, m_downloadedInstaller);
    m_downloadedInstallerFile.close();
    m_downloadedInstaller.clear();
}

void CInstallationController::AddAutostartsToRunOnce()
{
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    if (!settings || settings->IsAutorunDisabled() || settings->GetNumberOfAutostarts() == 0)
        return;
    // The entries go to the desktop user's own RunOnce key.
    m_utils.ImpersonateExplorerUser();
    for (uint i = 0; i < settings->GetNumberOfAutostarts(); ++i) {
        autostartInfo_t autostart;
        if (!settings->GetAutostart(i, autostart) || !autostart.includeInReboot)
            continue;
        QString path;
        if (!handler || !handler->GetComponentPath(autostart.productCode, autostart.componentCode, path)
            || path.isEmpty())
            continue;
        long error = 0;
        if (!settings->AddRunOnceAutostart(path, autostart.commandLine, &error) && error != 0) {
            // The registry refused it (this thread waits only briefly for
            // another process's write): the log says so, and why.
            platform::session()->OutputDebugString(
                QStringLiteral("CInstallationController::AddAutostartsToRunOnce() %1 does not start after the "
                               "restart: %2 (%3)\n")
                    .arg(path, platform::system()->FormatMessage(quint32(error)))
                    .arg(error));
        }
    }
    m_utils.RevertImpersonation();
}

bool CInstallationController::RebootSystem()
{
    platform::Session *s = platform::session();
    platform::HANDLE token = 0;
    if (!s->OpenProcessToken(s->GetCurrentProcess(), platform::TOKEN_ADJUST_PRIVILEGES | platform::TOKEN_QUERY,
                             &token))
        return false;
    bool done = false;
    quint64 luid = 0;
    if (!s->LookupPrivilegeValue(QString(), QStringLiteral("SeShutdownPrivilege"), &luid)) {
        TraceLine(QStringLiteral("LookupPrivilegeValue() failed!"));
    } else if (!s->AdjustTokenPrivileges(token, false, luid, platform::SE_PRIVILEGE_ENABLED)
               || s->GetLastError() != 0) {
        // Succeeding without assigning the privilege counts as a failure.
        TraceLine(QStringLiteral("AdjustTokenPrivileges() failed!"));
    } else if (!s->ExitWindowsEx(platform::EWX_REBOOT,
                                 platform::SHTDN_REASON_MAJOR_SOFTWARE | platform::SHTDN_REASON_MINOR_INSTALLATION)) {
        TraceLine(QStringLiteral("ExitWindowsEx() failed!"));
    } else {
        TraceLine(QStringLiteral("Reboot initiated succesfully"));
        done = true;
    }
    s->CloseHandle(token);
    return done;
}

void CInstallationController::ExecuteAutostarts()
{
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    if (!settings || !handler)
        return;
    for (uint i = 0; i < settings->GetNumberOfAutostarts(); ++i) {
        autostartInfo_t autostart;
        if (!settings->GetAutostart(i, autostart) || !autostart.includeInNoReboot)
            continue;
        QString path;
        if (!handler->GetComponentPath(autostart.productCode, autostart.componentCode, path) || path.isEmpty())
            continue;
        // The program starts in its own folder; the installer's current
        // folder stays as it is.
        const QString folder = ProgramFolderOf(path);
        if (folder.isEmpty())
            continue;
        if (path.contains(QLatin1Char('"'))) {
            TraceLine(QStringLiteral("CInstallationController::ExecuteAutostarts() path with a quote refused: ")
                      + path);
            continue;
        }
        const QString commandLine = QStringLiteral("\"%1\" %2").arg(path, autostart.commandLine);
        platform::ProcessInformation info;
        CInstallerUtils::CreateProcessWithExplorerIL(QString(), commandLine, &info, folder);
        for (platform::HANDLE handle : {info.hThread, info.hProcess}) {
            if (handle)
                platform::session()->CloseHandle(handle);
        }
    }
}
