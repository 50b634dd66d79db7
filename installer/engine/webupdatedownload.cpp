#include "webupdatecore.h"

#include "configurationrewriter.h"
#include "installerutils.h"
#include "webupdatecore_p.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

// The download run of what the check found, and the rewrite of the cached
// configuration once package updates are in place.

namespace {

const QString kDownload = QStringLiteral("CWebUpdateCore::_DownloadUpdate()");
constexpr qint64 kTransferBuffer = 64 * 1024;

} // namespace

void CWebUpdateCore::_DownloadUpdate()
{
    CTraceScope trace(kDownload);
    m_totalBytes = 0;
    m_downloadedBytes = 0;
    m_bytesSinceTick = 0;
    m_lastEstimate = 0;
    int status = DOWNLOAD_OK;
    bool fullInstaller = false;
    QString fullPath;
    int done = 0;
    try {
        // Every request is opened before the first byte moves, so that the
        // total is known from the start.
        std::vector<std::unique_ptr<CWebRequest>> requests;
        for (const updateFileInfo_t &file : std::as_const(m_updateList)) {
            if (IsDownloadCancelled())
                break;
            auto request = std::make_unique<CWebRequest>(&m_requests, GROUP_DOWNLOAD);
            // The headers come within the time limit; the body may take as
            // long as it keeps up the lowest speed.
            if (request->Open(QUrl(file.downloadUrl), QDeadlineTimer(m_limits.requestMs))
                && request->IsSuccessStatus())
                m_totalBytes += quint64(qMax<qint64>(0, request->ContentLength()));
            request->ClearDeadline();
            requests.push_back(std::move(request));
        }
        if (requests.size() < size_t(m_updateList.size()))
            status = DOWNLOAD_CANCELLED;

        int lastPercent = -1;
        for (size_t i = 0; i < requests.size() && status == DOWNLOAD_OK; ++i) {
            if (IsDownloadCancelled()) {
                status = DOWNLOAD_CANCELLED;
                break;
            }
            const updateFileInfo_t &file = m_updateList.at(qsizetype(i));
            CWebRequest &request = *requests[i];
            if (!request.IsOpen() || !request.IsSuccessStatus()) {
                // A file that cannot be had fails the run: it must not look
                // like a complete download.
                WebUpdateDebug(kDownload + QStringLiteral(" InternetOpenUrl() failed, ec: ")
                               + QString::number(request.LastError()) + QStringLiteral(", status: ")
                               + QString::number(request.Status()) + QStringLiteral(", url: ") + file.downloadUrl);
                status = IsDownloadCancelled() ? DOWNLOAD_CANCELLED : DOWNLOAD_TRANSFER_FAILED;
                break;
            }
            QString target;
            status = DownloadFile(request, file, target, lastPercent);
            if (!file.fullTargetPath.isEmpty()) {
                fullInstaller = true;
                fullPath = target;
            }
            if (status == DOWNLOAD_OK)
                ++done;
        }
    } catch (...) {
        WebUpdateDebug(kDownload + QStringLiteral(" Exception catched during internet access!"));
        status = DOWNLOAD_TRANSFER_FAILED;
    }
    StopEstimateTimer();

    // The cached configuration is rewritten only when an install takes the
    // downloaded packages (RewriteConfigurationFile): until then it keeps
    // describing the packages the installer carries.
    const bool complete = status == DOWNLOAD_OK && done == m_updateList.size();
    QVector<updateFileInfo_t> downloaded;
    if (complete && !fullInstaller && !m_updateList.isEmpty())
        downloaded = m_updateList;
    {
        QMutexLocker lock(&m_dataMutex);
        m_downloadedPackages = downloaded;
    }
    m_downloadRunning = false;
    trace.SetResult(qint64(status));
    const bool reportPath = fullInstaller && (status == DOWNLOAD_OK || status == DOWNLOAD_NOT_TRUSTED);
    emit downloadStatus(status, reportPath ? fullPath : QString());
}

int CWebUpdateCore::DownloadFile(CWebRequest &request, const updateFileInfo_t &file, QString &target,
                                 int &lastPercent)
{
    // The full installer's folder: it goes again (with what is in it) unless
    // the installer arrives whole and verified.
    std::unique_ptr<QTemporaryDir> folder;
    if (!file.fullTargetPath.isEmpty()) {
        // The installer that will be started goes into a folder of its own
        // that only this user can reach, under a name nobody can foresee.
        const QString name = QFileInfo(file.fullTargetPath).fileName();
        folder = std::make_unique<QTemporaryDir>(QFileInfo(file.fullTargetPath).absolutePath()
                                                 + QStringLiteral("/installer-XXXXXX"));
        if (!folder->isValid() || !IsSinglePathComponent(name)) {
            WebUpdateDebug(kDownload + QStringLiteral(" CreateFile() failed, ec: 3"));
            return DOWNLOAD_WRITE_FAILED;
        }
        target = folder->path() + QLatin1Char('/') + name;
    } else {
        if (!IsSinglePathComponent(file.packageDirectory) || !IsSinglePathComponent(file.fileName)) {
            TraceLine(kDownload + QStringLiteral(" refused the package folder or file name: ") + file.packageDirectory
                      + QLatin1Char(' ') + file.fileName);
            return DOWNLOAD_WRITE_FAILED;
        }
        const QString folder =
            m_unpackFolder + QStringLiteral("Packages/") + file.packageDirectory + QStringLiteral("/Setup/");
        QDir().mkpath(folder);
        target = folder + file.fileName;
    }

    // What cannot fit is refused before a byte is written.
    const qint64 declared = request.ContentLength();
    if (declared > kMaxDownloadBytes) {
        WebUpdateDebug(kDownload + QStringLiteral(" refused a download of ") + QString::number(declared)
                       + QStringLiteral(" bytes: ") + file.downloadUrl);
        return DOWNLOAD_TRANSFER_FAILED;
    }
    const QStorageInfo storage(QFileInfo(target).absolutePath());
    if (declared > 0 && storage.isValid() && storage.bytesAvailable() >= 0 && declared > storage.bytesAvailable()) {
        WebUpdateDebug(kDownload + QStringLiteral(" refused a download of ") + QString::number(declared)
                       + QStringLiteral(" bytes, more than the free space of ") + storage.rootPath());
        return DOWNLOAD_WRITE_FAILED;
    }

    // The download goes beside its target and replaces it only once it is
    // complete and verified: the file that was there stays until then.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile output(part);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        const QFileInfo folder(QFileInfo(part).absolutePath());
        const bool denied = error == EACCES || error == EPERM || (folder.isDir() && !folder.isWritable());
        WebUpdateDebug(kDownload + QStringLiteral(" CreateFile() failed, ec: ") + QString::number(denied ? 5 : 3)
                       + QStringLiteral(", ") + output.errorString());
        return denied ? DOWNLOAD_ACCESS_DENIED : DOWNLOAD_WRITE_FAILED;
    }

    int status = DOWNLOAD_OK;
    platform::Internet *net = platform::internet();
    QByteArray buffer(kTransferBuffer, Qt::Uninitialized);
    qint64 written = 0;
    // A server that only trickles fails the download, however long it
    // keeps the connection alive.
    QElapsedTimer window;
    window.start();
    qint64 windowBytes = 0;
    for (;;) {
        if (IsDownloadCancelled()) {
            status = DOWNLOAD_CANCELLED;
            break;
        }
        quint32 available = 0;
        if (!net->InternetQueryDataAvailable(request.Handle(), &available)) {
            WebUpdateDebug(kDownload + QStringLiteral(" InternetQueryDataAvailable() failed, ec: ")
                           + QString::number(net->GetLastError()));
            status = IsDownloadCancelled() ? DOWNLOAD_CANCELLED : DOWNLOAD_TRANSFER_FAILED;
            break;
        }
        qint64 read = 0;
        const qint64 wanted = qBound<qint64>(1, available, kTransferBuffer);
        if (!request.ReadSome(buffer.data(), wanted, &read)) {
            WebUpdateDebug(kDownload + QStringLiteral(" InternetReadFile() failed, ec: ")
                           + QString::number(request.LastError()));
            status = IsDownloadCancelled() ? DOWNLOAD_CANCELLED : DOWNLOAD_TRANSFER_FAILED;
            break;
        }
        if (read == 0)
            break; // the whole body is here
        if (IsDownloadCancelled()) {
            status = DOWNLOAD_CANCELLED;
            break;
        }
        written += read;
        if (written > kMaxDownloadBytes) {
            WebUpdateDebug(kDownload + QStringLiteral(" refused a download of more than ")
                           + QString::number(kMaxDownloadBytes) + QStringLiteral(" bytes: ") + file.downloadUrl);
            status = DOWNLOAD_TRANSFER_FAILED;
            break;
        }
        windowBytes += read;
        if (window.elapsed() >= m_limits.lowSpeedWindowMs) {
            if (windowBytes < m_limits.lowSpeedBytes) {
                WebUpdateDebug(kDownload + QStringLiteral(" InternetReadFile() failed, ec: ")
                               + QString::number(platform::ERROR_INTERNET_TIMEOUT)
                               + QStringLiteral(", the transfer is too slow: ") + file.downloadUrl);
                status = DOWNLOAD_TRANSFER_FAILED;
                break;
            }
            window.restart();
            windowBytes = 0;
        }
        if (output.write(buffer.constData(), read) != read) {
            WebUpdateDebug(kDownload + QStringLiteral(" WriteFile() failed."));
            status = DOWNLOAD_WRITE_FAILED;
            break;
        }
        m_downloadedBytes += quint64(read);
        m_bytesSinceTick += quint64(read);
        const int percent = ProgressPercent(m_downloadedBytes, m_totalBytes);
        if (percent >= 0 && percent != lastPercent) {
            lastPercent = percent;
            emit downloadProgress(percent);
        }
    }
    if (status == DOWNLOAD_OK && !output.flush()) {
        WebUpdateDebug(kDownload + QStringLiteral(" WriteFile() failed."));
        status = DOWNLOAD_WRITE_FAILED;
    }
    output.close();
    if (status != DOWNLOAD_OK) {
        if (QFile::remove(part))
            WebUpdateDebug(kDownload + QStringLiteral(" Local file deleted successfully."));
        return status;
    }

    // Nothing from the web replaces a file or is started unless the maker
    // signed it.
    if (!m_utils->IsSignedByManufacturer(part)) {
        QFile::remove(part);
        WebUpdateDebug(kDownload + QStringLiteral(" signature check failed, download deleted: ") + target);
        return DOWNLOAD_NOT_TRUSTED;
    }
    // Any file the maker ever signed passes the signature check: the file
    // must also be the package, patch or installer its record names.
    const bool claimed = file.fullTargetPath.isEmpty() ? IsClaimedPackage(part, file) : IsClaimedInstaller(part);
    if (!claimed) {
        QFile::remove(part);
        WebUpdateDebug(kDownload + QStringLiteral(" download deleted: ") + target);
        return DOWNLOAD_NOT_TRUSTED;
    }
    if (!file.fullTargetPath.isEmpty())
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // rename() replaces the target in one step.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        WebUpdateDebug(kDownload + QStringLiteral(" MoveFile() failed: ") + target);
        return DOWNLOAD_WRITE_FAILED;
    }
    if (folder)
        folder->setAutoRemove(false);
    return DOWNLOAD_OK;
}

bool CWebUpdateCore::RewriteConfigurationFile(const QVector<updateFileInfo_t> &files)
{
    return _RewriteConfigurationFile(files);
}

bool CWebUpdateCore::_RewriteConfigurationFile(const QVector<updateFileInfo_t> &files)
{
    CTraceScope trace(QStringLiteral("CWebUpdateCore::_RewriteConfigurationFile()"));
    CInstallationSettings *settings = m_settings;
    if (!settings)
        return trace.Return(false);
    QFile input(m_configPath);
    if (!input.open(QIODevice::ReadOnly)) {
        WebUpdateDebug(QStringLiteral("CreateFile() failed, error code: ") + QString::number(input.error()));
        return trace.Return(false);
    }
    QByteArray text = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        WebUpdateDebug(QStringLiteral("ReadFile() failed, error code: ") + QString::number(input.error()));
        return trace.Return(false);
    }
    input.close();

    QVector<CConfigurationRewriter::sectionUpdate_t> updates;
    for (const updateFileInfo_t &file : files) {
        if (!file.isPackageFile)
            continue;
        pkgInfo_t *web = nullptr;
        settings->FindWebUpdatePackage(file.productCode, web);
        updates.append({file.packageNumber, web, file.isPatch});
    }
    QList<quint32> languages;
    uint index = 0;
    quint32 language = 0;
    while (settings->GetNextLanguage(index, language))
        languages.append(language);
    CConfigurationRewriter(languages).Rewrite(text, updates);

    // The new text replaces the file in one step, never leaving it half
    // written or missing.
    QSaveFile output(m_configPath);
    if (!output.open(QIODevice::WriteOnly)) {
        WebUpdateDebug(QStringLiteral("CreateFile() failed, error code: ") + QString::number(output.error()));
        return trace.Return(false);
    }
    if (output.write(text) != text.size() || !output.commit()) {
        WebUpdateDebug(QStringLiteral("WriteFile() failed, error code: ") + QString::number(output.error()));
        return trace.Return(false);
    }
    return trace.Return(true);
}
