#include "webupdatecore.h"

#include "cachelayout.h"
#include "configurationrewriter.h"
#include "installerutils.h"
#include "unpacker.h"
#include "webupdatecore_p.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sealedcopy.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// The download run of what the check found, and the rewrite of the cached
// configuration once package updates are in place.

namespace {

const QString kDownload = QStringLiteral("CWebUpdateCore::_DownloadUpdate()");
constexpr qint64 kTransferBuffer = 64 * 1024;

namespace confined = platform::confined;

// The name of a folder the full installer is downloaded into: the prefix,
// then 12 letters or digits.
const QString kPrivateFolderPrefix = QStringLiteral("installer-");
constexpr int kPrivateFolderDigits = 12;

bool IsPrivateFolderName(const QString &name)
{
    if (name.size() != kPrivateFolderPrefix.size() + kPrivateFolderDigits || !name.startsWith(kPrivateFolderPrefix))
        return false;
    for (qsizetype i = kPrivateFolderPrefix.size(); i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    }
    return true;
}

// The folder the full installer is downloaded into: made below parent
// under a name nobody can foresee, for this user alone, and removed with
// what is in it unless the installer arrives whole and verified.
class PrivateFolder
{
public:
    bool make(const QString &parent)
    {
        if (!confined::makeFolders(parent))
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = kPrivateFolderPrefix
                + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull,
                                           kPrivateFolderDigits, 36, QLatin1Char('0'));
            const QString path = parent + QLatin1Char('/') + name;
            if (confined::makeFolder(path, 0700)) {
                m_path = path;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    ~PrivateFolder()
    {
        if (!m_path.isEmpty() && !m_keep)
            confined::removeTree(m_path);
    }
    const QString &path() const { return m_path; }
    void keep() { m_keep = true; }

private:
    QString m_path;
    bool m_keep = false;
};

// The bytes free on the file system of folder; -1 when that cannot be told.
qint64 FreeBytes(const QString &folder)
{
    const confined::HeldFile held = confined::openFolder(folder);
    struct statvfs st {};
    const bool ok = held.isOpen() && ::fstatvfs(held.handle(), &st) == 0;
    return ok ? qint64(st.f_bavail) * qint64(st.f_frsize) : -1;
}

// The download in progress: made beside its target under the target's name
// with ".part" (a new file: whatever stood at that name goes, a link
// itself, never what it points to), and put in place of the target by a
// rename once it is whole and verified. Removed unless it was put in place,
// and only while its name still names the file this process wrote: another
// entry put there meanwhile is left as it is.
class PartFile
{
public:
    ~PartFile()
    {
        if (!m_done)
            remove();
    }
    bool open(const QString &path, mode_t mode)
    {
        m_path = path;
        if (!confined::removeFile(path) && errno != ENOENT)
            return false;
        m_writing = confined::open(path, O_WRONLY | O_CREAT | O_EXCL, mode);
        return m_writing.isOpen();
    }
    bool write(const char *data, qint64 size) { return confined::writeAll(m_writing.handle(), data, size); }
    // Ends the writing: from here on the file this process wrote is held
    // by a read-only descriptor of its own, whatever stands at its name
    // meanwhile. The checks read it through that descriptor, and the
    // installer is started from it; no descriptor that could write it stays
    // open (a program open for writing cannot be started).
    bool finishWriting()
    {
        m_held = confined::openPlain(m_writing.path());
        if (!m_held.isOpen())
            return false;
        m_writing.close();
        return true;
    }
    // The name by which the checks read the file this process wrote.
    QString readPath() const { return m_held.path(); }
    // The file this process wrote, held for reading.
    int handle() const { return m_held.handle(); }
    // Puts the file in place of target, when the entry at its name is
    // still the file this process wrote (looked at and renamed in the one
    // folder the gate reached): durable, for a package in the unpack cache
    // is what later repairs and removals start from.
    bool commit(const QString &target)
    {
        if (!confined::rename(m_path, m_held, target, true, confined::Keep::Durable))
            return false;
        m_done = true;
        return true;
    }
    // The file put in place, still held open for reading; the caller takes
    // it over.
    confined::HeldFile takeHeld() { return std::move(m_held); }
    bool remove()
    {
        m_done = true;
        const confined::HeldFile &own = m_held.isOpen() ? m_held : m_writing;
        const bool removed = own.isOpen() && confined::removeFile(m_path, own);
        close();
        return removed;
    }
    void close()
    {
        m_writing.close();
        m_held.close();
    }

private:
    QString m_path;
    confined::HeldFile m_writing; // while it is written
    confined::HeldFile m_held;    // read-only, once written
    bool m_done = false;
};

} // namespace

bool CWebUpdateCore::TidyDownloadFolders(const QString &tempFolder)
{
    // The newer installer's ".part" is renamed while it is held, by a move
    // aside to a hidden name first: a run killed in between left that name
    // in its folder, which the tidy knows as the gate's own.
    QList<confined::Entry> entries;
    if (!confined::list(tempFolder, &entries))
        return errno == ENOENT;
    bool ok = true;
    for (const confined::Entry &entry : std::as_const(entries)) {
        if (entry.isFolder() && IsPrivateFolderName(entry.name)
            && !confined::removeLeftovers(WithTrailingSlash(tempFolder) + entry.name))
            ok = false;
    }
    return ok;
}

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
    // The package files this run put beside their targets, each held open
    // from its checks, by the path it waits at.
    std::map<QString, checkedDownload_t> ready;
    int done = 0;
    {
        QMutexLocker lock(&m_dataMutex);
        m_downloadedInstaller.close();
        m_downloadedInstallerPath.clear();
        // The files of an earlier run are replaced by this one's.
        m_downloadedPackageFiles.clear();
    }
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
            checkedDownload_t held;
            status = DownloadFile(request, file, target, lastPercent, held);
            if (!file.fullTargetPath.isEmpty()) {
                fullInstaller = true;
                fullPath = target;
            }
            if (status == DOWNLOAD_OK) {
                ++done;
                if (file.fullTargetPath.isEmpty())
                    ready[target + kDownloadReadySuffix] = std::move(held);
            }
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
    // An update is taken whole or not at all: the files of one that did
    // not arrive whole go, each only while its name still names it.
    QVector<updateFileInfo_t> downloaded;
    if (complete && !fullInstaller && !m_updateList.isEmpty())
        downloaded = m_updateList;
    if (downloaded.isEmpty()) {
        for (const auto &[path, held] : ready) {
            if (confined::removeFile(path, held.file))
                continue;
            const int error = errno;
            if (error != ENOENT)
                WebUpdateDebug(kDownload + QStringLiteral(" cannot remove ") + path
                               + (error == ESTALE ? QStringLiteral(": another file stands there now") : QString()));
        }
        ready.clear();
    }
    {
        QMutexLocker lock(&m_dataMutex);
        m_downloadedPackages = downloaded;
        m_downloadedPackageFiles = std::move(ready);
    }
    m_downloadRunning = false;
    trace.SetResult(qint64(status));
    const bool reportPath = fullInstaller && (status == DOWNLOAD_OK || status == DOWNLOAD_NOT_TRUSTED);
    emit downloadStatus(status, reportPath ? fullPath : QString());
}

int CWebUpdateCore::DownloadFile(CWebRequest &request, const updateFileInfo_t &file, QString &target,
                                 int &lastPercent, checkedDownload_t &ready)
{
    // The full installer's folder: it goes again (with what is in it) unless
    // the installer arrives whole and verified.
    PrivateFolder folder;
    // What cannot be made (a folder on the way that leads out of the drive
    // is never made) is refused before a byte is written.
    auto cannotCreate = [](int error) {
        const bool denied = error == EACCES || error == EPERM;
        WebUpdateDebug(kDownload + QStringLiteral(" CreateFile() failed, ec: ") + QString::number(denied ? 5 : 3)
                       + QStringLiteral(", ") + QString::fromLocal8Bit(strerror(error)));
        return denied ? DOWNLOAD_ACCESS_DENIED : DOWNLOAD_WRITE_FAILED;
    };
    if (!file.fullTargetPath.isEmpty()) {
        // The installer that will be started goes into a folder of its own
        // that only this user can reach, under a name nobody can foresee.
        const QString name = QFileInfo(file.fullTargetPath).fileName();
        if (!IsSinglePathComponent(name)) {
            WebUpdateDebug(kDownload + QStringLiteral(" CreateFile() failed, ec: 3"));
            return DOWNLOAD_WRITE_FAILED;
        }
        if (!folder.make(QFileInfo(file.fullTargetPath).absolutePath()))
            return cannotCreate(errno);
        target = folder.path() + QLatin1Char('/') + name;
    } else {
        if (!IsSinglePathComponent(file.packageDirectory) || !IsSinglePathComponent(file.fileName)) {
            TraceLine(kDownload + QStringLiteral(" refused the package folder or file name: ") + file.packageDirectory
                      + QLatin1Char(' ') + file.fileName);
            return DOWNLOAD_WRITE_FAILED;
        }
        const QString setup = PackageSetupFolder(m_unpackFolder, file.packageDirectory);
        if (!confined::makeFolders(setup))
            return cannotCreate(errno);
        target = setup + file.fileName;
    }

    // What cannot fit is refused before a byte is written.
    const qint64 declared = request.ContentLength();
    if (declared > kMaxDownloadBytes) {
        WebUpdateDebug(kDownload + QStringLiteral(" refused a download of ") + QString::number(declared)
                       + QStringLiteral(" bytes: ") + file.downloadUrl);
        return DOWNLOAD_TRANSFER_FAILED;
    }
    const QString targetFolder = QFileInfo(target).absolutePath();
    const qint64 free = FreeBytes(targetFolder);
    if (declared > 0 && free >= 0 && declared > free) {
        WebUpdateDebug(kDownload + QStringLiteral(" refused a download of ") + QString::number(declared)
                       + QStringLiteral(" bytes, more than the free space of ") + targetFolder);
        return DOWNLOAD_WRITE_FAILED;
    }

    // The download goes beside its target and replaces it only once it is
    // complete and verified: the file that was there stays until then.
    const QString part = target + kDownloadPartSuffix;
    PartFile output;
    // The installer that will be started is this user's program alone.
    if (!output.open(part, file.fullTargetPath.isEmpty() ? 0644 : 0700))
        return cannotCreate(errno);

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
        if (!output.write(buffer.constData(), read)) {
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
    if (status != DOWNLOAD_OK) {
        if (output.remove())
            WebUpdateDebug(kDownload + QStringLiteral(" Local file deleted successfully."));
        return status;
    }

    // The checks read the file this process wrote, whatever stands at its
    // name meanwhile.
    if (!output.finishWriting()) {
        output.remove();
        WebUpdateDebug(kDownload + QStringLiteral(" CreateFile() failed for reading: ") + target);
        return DOWNLOAD_WRITE_FAILED;
    }
    // A package is checked through a copy of its bytes that nothing can
    // change, and the digest of those bytes goes with it: it is used only
    // while the file still holds them. (The installer is checked once more
    // through its hold before it is started.)
    QByteArray digest;
    confined::HeldFile checkedCopy;
    if (file.fullTargetPath.isEmpty()) {
        checkedCopy = confined::sealedCopy(output.handle(), &digest);
        if (!checkedCopy.isOpen()) {
            const int error = errno;
            output.remove();
            WebUpdateDebug(kDownload + QStringLiteral(" cannot read the download ") + target + QStringLiteral(": ")
                           + QString::fromLocal8Bit(strerror(error)));
            return DOWNLOAD_WRITE_FAILED;
        }
    }
    const QString wholeFile = checkedCopy.isOpen() ? checkedCopy.path() : output.readPath();
    // Nothing from the web replaces a file or is started unless the maker
    // signed it.
    if (!m_utils->IsSignedByManufacturer(wholeFile)) {
        output.remove();
        WebUpdateDebug(kDownload + QStringLiteral(" signature check failed, download deleted: ") + target);
        return DOWNLOAD_NOT_TRUSTED;
    }
    // Any file the maker ever signed passes the signature check: the file
    // must also be the package, patch or installer its record names.
    const bool claimed =
        file.fullTargetPath.isEmpty() ? IsClaimedPackage(wholeFile, file) : IsClaimedInstaller(wholeFile);
    if (!claimed) {
        output.remove();
        WebUpdateDebug(kDownload + QStringLiteral(" download deleted: ") + target);
        return DOWNLOAD_NOT_TRUSTED;
    }
    // The rename replaces the target in one step (a link there itself). A
    // package waits beside its target until the install takes it: a run
    // that ends before then leaves the cached package the configuration
    // names as it was.
    if (!output.commit(file.fullTargetPath.isEmpty() ? target + kDownloadReadySuffix : target)) {
        output.remove();
        WebUpdateDebug(kDownload + QStringLiteral(" MoveFile() failed: ") + target);
        return DOWNLOAD_WRITE_FAILED;
    }
    folder.keep();
    // The installer that is started later is the file that passed the
    // checks: it stays held from here until it is started. So does a
    // package until it takes its name.
    if (!file.fullTargetPath.isEmpty()) {
        QMutexLocker lock(&m_dataMutex);
        m_downloadedInstaller = output.takeHeld();
        m_downloadedInstallerPath = target;
    } else {
        ready.file = output.takeHeld();
        ready.digest = digest;
    }
    return DOWNLOAD_OK;
}

bool CWebUpdateCore::RewriteConfigurationFile(const QVector<updateFileInfo_t> &files, int *error)
{
    int ignored = 0;
    return _RewriteConfigurationFile(files, error ? error : &ignored);
}

bool CWebUpdateCore::_RewriteConfigurationFile(const QVector<updateFileInfo_t> &files, int *error)
{
    CTraceScope trace(QStringLiteral("CWebUpdateCore::_RewriteConfigurationFile()"));
    CInstallationSettings *settings = m_settings;
    *error = EINVAL;
    if (!settings)
        return trace.Return(false);
    // Only a plain file is read, and nothing in its place makes it wait;
    // one beyond the bound of a configuration is left as it is, unread.
    QByteArray text;
    struct stat before {};
    if (!confined::statEntry(m_configPath, &before)
        || !confined::readFile(m_configPath, &text, CUnpacker::kMaxConfigurationFileBytes)) {
        *error = errno;
        if (*error == EFBIG)
            CUnpacker::RefuseConfiguration(m_configPath);
        WebUpdateDebug(QStringLiteral("CreateFile() failed, error code: ") + QString::number(*error));
        return trace.Return(false);
    }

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

    // The new text, with the file's permissions, replaces the file in one
    // step, never leaving it half written or missing, and never written
    // through what stands at its name. Later runs start from it: it is on
    // the disk before it takes the old one's place.
    if (!confined::writeFile(m_configPath, text, before.st_mode & 07777, confined::Keep::Durable)) {
        *error = errno;
        WebUpdateDebug(QStringLiteral("WriteFile() failed, error code: ") + QString::number(*error));
        return trace.Return(false);
    }
    *error = 0;
    return trace.Return(true);
}
