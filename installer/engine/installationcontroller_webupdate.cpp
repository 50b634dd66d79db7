#include "installationcontroller.h"

#include "cachelayout.h"
#include "enginetypes.h"
#include "installationpackagehandler.h"
#include "unpacker.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sealedcopy.h"
#include "platform/session/session.h"
#include "platform/system/diskspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>

// The controller's side of the web update: the check, the teasers, the
// download, and the package updates it brings for the install.

namespace {

// The suffix under which an earlier build set a downloaded file aside.
const QString kAsideSuffix = QStringLiteral(".download");

namespace confined = platform::confined;

// Where a downloaded package file lies in the cache once an install takes
// it; empty for the full installer, and for names that are not one path
// component each.
QString DownloadedFilePath(const QString &unpackRoot, const updateFileInfo_t &file)
{
    if (!file.fullTargetPath.isEmpty() || !IsSinglePathComponent(file.packageDirectory)
        || !IsSinglePathComponent(file.fileName))
        return QString();
    return PackageSetupFolder(unpackRoot, file.packageDirectory) + file.fileName;
}

// The bound of the record of the downloads' digests: a line of some 100
// bytes for each file a download brought.
constexpr qint64 kMaxDownloadDigestsBytes = 1 << 20;

// The key of path in the record of the downloads' digests: its path below
// the unpack folder.
QString DownloadDigestKey(const QString &unpackRoot, const QString &path)
{
    return path.startsWith(unpackRoot) ? path.mid(unpackRoot.size()) : QString();
}

// The record's lines (see kDownloadDigestsFile), by key; a line of another
// form counts for nothing.
QMap<QString, QByteArray> ParseDownloadDigests(const QByteArray &text)
{
    QMap<QString, QByteArray> digests;
    static const QByteArray hexDigits("0123456789abcdef");
    for (const QByteArray &line : text.split('\n')) {
        if (line.size() <= 66 || line.mid(64, 2) != "  ")
            continue;
        const QByteArray hex = line.left(64);
        if (std::any_of(hex.cbegin(), hex.cend(), [](char c) { return !hexDigits.contains(c); }))
            continue;
        digests.insert(QString::fromUtf8(line.mid(66)), QByteArray::fromHex(hex));
    }
    return digests;
}

QByteArray DownloadDigestsText(const QMap<QString, QByteArray> &digests)
{
    QByteArray text;
    for (auto it = digests.cbegin(); it != digests.cend(); ++it)
        text += it.value().toHex() + "  " + it.key().toUtf8() + '\n';
    return text;
}

// The file at path read whole (bound: maxBytes); none where no file stands
// there (*absent) or it cannot be read.
std::optional<QByteArray> ReadKept(const QString &path, qint64 maxBytes, bool *absent = nullptr)
{
    QByteArray bytes;
    const bool read = confined::readFile(path, &bytes, maxBytes);
    if (absent)
        *absent = !read && errno == ENOENT;
    return read ? std::optional<QByteArray>(bytes) : std::nullopt;
}

// The record of the downloads' digests below unpackRoot, as ReadKept
// reads it; one beyond its bound is not read, and the debug output says so.
std::optional<QByteArray> ReadDownloadDigests(const QString &unpackRoot, bool *absent)
{
    const QString record = DownloadDigestsPath(unpackRoot);
    std::optional<QByteArray> text = ReadKept(record, kMaxDownloadDigestsBytes, absent);
    if (!text && errno == EFBIG)
        RefuseTooLargeFile(record, kMaxDownloadDigestsBytes,
                           QCoreApplication::translate("CInstallationController", "a record of downloads"));
    return text;
}

} // namespace

bool CInstallationController::InitWebUpdate()
{
    // Another installer works on this system, or the cache cannot be used:
    // the web update, which writes into the cache, does not start.
    if (m_lockRefused || m_folderRefused)
        return false;
    // No language chosen yet gives no language code.
    const uint language = GetLanguage();
    QString code;
    if (language > 0)
        code = m_utils.GetLanguageCode(language);
    return m_webUpdate.Init(code, int(language), Settings(), PackageHandler(), GetUnpackFolder());
}

void CInstallationController::CheckWebUpdate()
{
    CTraceScope trace(QStringLiteral("CInstallationController::CheckWebUpdate()"));
    if (m_wuCheckStarted) {
        Report(&CInstallationController::wuFound, m_updateCount > 0);
        return;
    }
    if (InitWebUpdate()) {
        m_webUpdate.DownloadTeasers();
        // The check reads the package list until it reports its end; no
        // operation changes the list before then (WaitForWebUpdateCheck).
        SetWebUpdateCheckRunning(true);
        if (!m_webUpdate.CheckForUpdate())
            SetWebUpdateCheckRunning(false);
        m_wuCheckStarted = true;
    } else {
        m_wuCheckFailed = true;
        Report(&CInstallationController::wuFound, false);
    }
}

void CInstallationController::SetWebUpdateCheckRunning(bool running)
{
    QMutexLocker lock(&m_queueMutex);
    m_wuCheckRunning = running;
    if (!running)
        m_wuCheckCondition.wakeAll();
}

void CInstallationController::WaitForWebUpdateCheck()
{
    QMutexLocker lock(&m_queueMutex);
    if (!m_wuCheckRunning)
        return;
    // The window may start an operation while the check still runs (the
    // user went on without waiting for it).
    TraceLine(QStringLiteral("CInstallationController: waiting for the web-update check to end"));
    // The check's end comes to a slot of this object: where the commands
    // are served on its own thread, that thread's events are served while
    // it waits.
    if (QThread::currentThread() == thread()) {
        lock.unlock();
        ServeEventsUntil([this] { return !ReadQueued(m_wuCheckRunning); }, QDeadlineTimer::Forever);
        return;
    }
    while (m_wuCheckRunning)
        m_wuCheckCondition.wait(&m_queueMutex);
}

void CInstallationController::UpdateTeasers()
{
    CTraceScope trace(QStringLiteral("CInstallationController::UpdateTeasers()"));
    if (!m_webUpdate.IsInitialized())
        InitWebUpdate();
    m_webUpdate.UpdateTeaserInfo();
}

void CInstallationController::SetDownloadChosen(bool chosen)
{
    WriteQueued(m_downloadChosen, chosen);
}

bool CInstallationController::UsesDownloadedPackages()
{
    return ReadQueued(m_downloadChosen);
}

void CInstallationController::DownloadUpdate()
{
    CTraceScope trace(QStringLiteral("CInstallationController::DownloadUpdate()"));
    SetDownloadChosen(true);
    m_downloading = true;
    if (!m_webUpdate.DownloadUpdate())
        TraceLine(QStringLiteral("CInstallationController::DownloadUpdate() no download started"));
}

bool CInstallationController::ApplyDownloadedPackages(uint *code, QString *cause)
{
    CTraceScope trace(QStringLiteral("CInstallationController::ApplyDownloadedPackages()"));
    CInstallationSettings *settings = Settings();
    const QVector<updateFileInfo_t> downloads = m_webUpdate.GetDownloadedPackages();
    if (!settings || downloads.isEmpty())
        return true;
    const QString unpackRoot = GetUnpackFolder();
    // The downloaded files waited beside the cache's files: they take their
    // names now, durably, for the cached configuration names them from here
    // on. When one cannot take its own, the run ends, and the cache is put
    // back as it was.
    QMap<QString, QStringList> taken;
    {
        QMutexLocker lock(&m_queueMutex);
        taken = m_downloadedFiles;
    }
    // What the downloads change in the cache is kept, to be put back should
    // one be refused: the configuration, the record of the downloads'
    // digests, and each file that stood at a name a download takes.
    CacheBeforeDownloads &before = m_cacheBeforeDownloads;
    if (before.applied.isEmpty()) {
        const QString configuration = ConfigurationPath(unpackRoot);
        struct stat st {};
        before.configuration = ReadKept(configuration, CUnpacker::kMaxConfigurationFileBytes);
        before.configurationMode = confined::statEntry(configuration, &st) ? (st.st_mode & 07777) : 0644;
        before.digests = ReadDownloadDigests(unpackRoot, &before.noDigests);
    }
    QMap<QString, QByteArray> digests = ParseDownloadDigests(before.digests.value_or(QByteArray()));
    QVector<updateFileInfo_t> files;
    bool failed = false;
    for (const updateFileInfo_t &file : downloads) {
        const QString path = DownloadedFilePath(unpackRoot, file);
        if (path.isEmpty())
            continue;
        if (taken.value(file.packageDirectory).contains(file.fileName)) {
            files.append(file);
            continue;
        }
        // Only the file the download checked takes the name, and only while
        // it holds the bytes that were checked: it has been held open since,
        // and whatever else stands at its waiting name is left there.
        const QString ready = path + kDownloadReadySuffix;
        checkedDownload_t held = m_webUpdate.TakeDownloadedPackageFile(ready);
        const QByteArray digest = held.file.isOpen() ? confined::digestOf(held.file.handle()) : QByteArray();
        const bool unchanged = !digest.isEmpty() && digest == held.digest;
        auto previous = std::make_shared<confined::HeldFile>(confined::openPlain(path));
        if (!unchanged || !confined::rename(ready, held.file, path, true, confined::Keep::Durable)) {
            const int error = !held.file.isOpen() ? ESTALE : errno;
            if (held.file.isOpen() && !digest.isEmpty() && !unchanged) {
                *code = platform::ERROR_INSTALL_PACKAGE_INVALID;
                *cause = tr("The file at %1 changed since it was checked: its bytes are not the ones whose "
                            "signature was checked; it was not installed, and neither was anything else.",
                            "%1 = the file")
                             .arg(CInstallationPackageHandler::ShownPath(ready));
            } else if (error == ESTALE) {
                *code = platform::ERROR_INSTALL_PACKAGE_INVALID;
                *cause = tr("The file at %1 is not the download that was checked; it was not installed, and "
                            "neither was anything else.",
                            "%1 = the file")
                             .arg(CInstallationPackageHandler::ShownPath(ready));
            } else {
                *code = uint(platform::writeErrorFromErrno(error));
                *cause = tr("The downloaded file %1 cannot take its place at %2 (%3).",
                            "%1 = the downloaded file, %2 = the file it replaces, %3 = the system's error text")
                             .arg(ready, path, QString::fromLocal8Bit(strerror(error)));
            }
            TraceLine(QStringLiteral("CInstallationController::ApplyDownloadedPackages() ") + *cause);
            // The download that cannot take its name goes, as the others
            // do below; whatever else stands at its waiting name stays.
            if (held.file.isOpen() && !confined::removeFile(ready, held.file) && errno != ENOENT)
                TraceLine(QStringLiteral("CInstallationController: cannot remove ") + ready);
            failed = true;
            break;
        }
        // Its install takes only this file, at this name, and only the bytes
        // that were checked; and so does a later repair, which finds their
        // digest in the cache's record.
        auto download = std::make_shared<const confined::HeldFile>(std::move(held.file));
        before.applied.append({file, path, download, held.digest,
                               previous->isOpen() ? std::shared_ptr<const confined::HeldFile>(previous) : nullptr});
        digests.insert(DownloadDigestKey(unpackRoot, path), held.digest);
        if (file.isPackageFile && !file.isPatch) {
            QMutexLocker lock(&m_queueMutex);
            m_takenDownloads.insert(file.packageNumber, {path, {download, held.digest}});
        }
        files.append(file);
    }
    // The record names the bytes that were checked before the configuration
    // names the files, so that a later run never takes a download whose
    // bytes it cannot compare.
    const QString record = DownloadDigestsPath(unpackRoot);
    if (!failed && !files.isEmpty()
        && !confined::writeFile(record, DownloadDigestsText(digests), 0644, confined::Keep::Durable)) {
        const int error = errno;
        TraceLine(QStringLiteral("CInstallationController::ApplyDownloadedPackages() record not written: ") + record);
        *code = uint(platform::writeErrorFromErrno(error));
        *cause = tr("The record %1 of the downloaded packages' checked bytes cannot be written (%2); nothing was "
                    "installed.",
                    "%1 = the record's file, %2 = the system's error text")
                     .arg(CInstallationPackageHandler::ShownPath(record), QString::fromLocal8Bit(strerror(error)));
        failed = true;
    }
    QMap<QString, QStringList> downloaded;
    for (const updateFileInfo_t &file : std::as_const(files)) {
        downloaded[file.packageDirectory].append(file.fileName);
        if (!file.isPackageFile)
            continue;
        pkgInfo_t *web = nullptr;
        if (!settings->FindWebUpdatePackage(file.productCode, web) || !web)
            continue;
        pkgInfo_t *local = nullptr;
        for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
            pkgInfo_t *candidate = nullptr;
            if (settings->GetPackage(i, candidate) && candidate && candidate->packageNumber == file.packageNumber) {
                local = candidate;
                break;
            }
        }
        if (!local)
            continue;
        TraceLine(QStringLiteral("CInstallationController::ApplyDownloadedPackages() PKG%1 takes %2 %3")
                      .arg(file.packageNumber)
                      .arg(file.fileName, web->version));
        if (file.isPatch) {
            local->patchFiles.append(DownloadedFilePath(unpackRoot, file));
            continue;
        }
        // What the rewritten configuration says of the package, as far as
        // it decides what is installed and how; whether the package fits
        // this system was settled at start-up.
        local->packageName = file.fileName;
        local->packageDirectory = file.packageDirectory;
        local->version = web->version;
        local->productCode = web->productCode;
        local->upgradeCode = web->upgradeCode;
        local->packageConfigUrl = web->packageConfigUrl;
        local->langFilePrefix = web->langFilePrefix;
        local->customOptions = web->customOptions;
        local->transformsRequired = web->transformsRequired;
        local->rebootRequired = web->rebootRequired;
        local->repairAllowed = web->repairAllowed;
        local->patchVersion = web->patchVersion;
    }
    {
        QMutexLocker lock(&m_queueMutex);
        m_downloadedFiles = downloaded;
    }
    // The cached configuration describes what this install puts on the
    // machine: a later run of this setup, or of its copy in the cache,
    // finds the downloaded version there. One that cannot be rewritten
    // would name the payload's versions beside the downloaded ones
    // installed, and a later removal would miss them: the run ends before
    // it installs anything, with the cause.
    int error = 0;
    if (!failed && !files.isEmpty() && !m_webUpdate.RewriteConfigurationFile(files, &error)) {
        const QString configuration = ConfigurationPath(unpackRoot);
        TraceLine(QStringLiteral("CInstallationController::ApplyDownloadedPackages() cached configuration not "
                                 "rewritten: ")
                  + configuration);
        *code = uint(platform::writeErrorFromErrno(error));
        *cause = tr("The cached configuration %1 cannot be rewritten to name the downloaded packages (%2); nothing "
                    "was installed.",
                    "%1 = the configuration file, %2 = the system's error text")
                     .arg(configuration, QString::fromLocal8Bit(strerror(error)));
        failed = true;
    }
    if (!failed)
        return true;
    // Nothing is installed: the cache is left as it was.
    PutBackCacheBeforeDownloads();
    DropDownloadedPackages(false);
    return false;
}

void CInstallationController::PutBackCacheBeforeDownloads()
{
    CacheBeforeDownloads before = std::exchange(m_cacheBeforeDownloads, CacheBeforeDownloads());
    if (before.applied.isEmpty())
        return;
    CTraceScope trace(QStringLiteral("CInstallationController::PutBackCacheBeforeDownloads()"));
    const QString unpackRoot = GetUnpackFolder();
    // A package folder whose package this run installed keeps what the
    // downloads brought into it.
    QStringList installedFolders;
    {
        QMutexLocker lock(&m_queueMutex);
        for (const ProductStep &step : std::as_const(m_finishedProducts)) {
            for (const AppliedDownload &applied : std::as_const(before.applied)) {
                const QString folder = PackageSetupFolder(unpackRoot, applied.file.packageDirectory);
                if (step.packagePath.startsWith(folder))
                    installedFolders.append(folder);
            }
        }
    }
    QVector<updateFileInfo_t> kept;
    QMap<QString, QByteArray> digests = ParseDownloadDigests(before.digests.value_or(QByteArray()));
    for (auto it = before.applied.crbegin(); it != before.applied.crend(); ++it) {
        const AppliedDownload &applied = *it;
        if (installedFolders.contains(PackageSetupFolder(unpackRoot, applied.file.packageDirectory))) {
            kept.prepend(applied.file);
            digests.insert(DownloadDigestKey(unpackRoot, applied.path), applied.digest);
            continue;
        }
        // What stood there comes back; where nothing did, the download goes,
        // only while its name still names it.
        {
            // Its install no longer takes it.
            QMutexLocker lock(&m_queueMutex);
            const auto taken = m_takenDownloads.constFind(applied.file.packageNumber);
            if (taken != m_takenDownloads.constEnd() && taken->path == applied.path)
                m_takenDownloads.erase(taken);
            m_downloadedFiles[applied.file.packageDirectory].removeAll(applied.file.fileName);
        }
        QString what;
        if (applied.previous) {
            struct stat st {};
            const int mode = ::fstat(applied.previous->handle(), &st) == 0 ? int(st.st_mode & 07777) : 0644;
            what = confined::copyFile(applied.previous->handle(), applied.path, mode, true, confined::Keep::Durable)
                ? QStringLiteral("the file that stood there before is put back")
                : QStringLiteral("the file that stood there before cannot be put back (%1)")
                      .arg(QString::fromLocal8Bit(strerror(errno)));
        } else if (confined::removeFile(applied.path, *applied.download) || errno == ENOENT) {
            what = QStringLiteral("it is removed");
        } else {
            what = errno == ESTALE ? QStringLiteral("another file stands at its name now, which stays")
                                   : QStringLiteral("it cannot be removed (%1)")
                                         .arg(QString::fromLocal8Bit(strerror(errno)));
        }
        platform::session()->OutputDebugString(
            QStringLiteral("CInstallationController: the download at %1 was not installed; %2.\n")
                .arg(applied.path, what));
    }
    // The configuration as it was, naming the downloads of the packages
    // installed; the record likewise. A file that could not be read before
    // is left as it is.
    const QString configuration = ConfigurationPath(unpackRoot);
    if (before.configuration
        && ReadKept(configuration, CUnpacker::kMaxConfigurationFileBytes) != before.configuration) {
        int error = 0;
        const bool put = confined::writeFile(configuration, *before.configuration, before.configurationMode,
                                             confined::Keep::Durable)
            && (kept.isEmpty() || m_webUpdate.RewriteConfigurationFile(kept, &error));
        if (!put)
            platform::session()->OutputDebugString(
                QStringLiteral("CInstallationController: the cached configuration %1 cannot be put back as it was "
                               "before the downloads (%2).\n")
                    .arg(configuration, QString::fromLocal8Bit(strerror(error != 0 ? error : errno))));
    }
    const QString record = DownloadDigestsPath(unpackRoot);
    bool put = true;
    if (before.noDigests && kept.isEmpty())
        put = confined::removeFile(record) || errno == ENOENT;
    else if ((before.digests || before.noDigests)
             && ReadKept(record, kMaxDownloadDigestsBytes) != DownloadDigestsText(digests))
        put = confined::writeFile(record, DownloadDigestsText(digests), 0644, confined::Keep::Durable);
    if (!put)
        platform::session()->OutputDebugString(
            QStringLiteral("CInstallationController: the record %1 cannot be put back as it was before the downloads "
                           "(%2).\n")
                .arg(record, QString::fromLocal8Bit(strerror(errno))));
}

void CInstallationController::DropDownloadedPackages(bool forgetTaken)
{
    const QVector<updateFileInfo_t> files = m_webUpdate.GetDownloadedPackages();
    if (files.isEmpty())
        return;
    CTraceScope trace(QStringLiteral("CInstallationController::DropDownloadedPackages()"));
    // The downloaded files that did not take their names leave the cache,
    // each only while its waiting name still names it; the files at the
    // names they were to take, which the cached configuration describes,
    // stay as they are.
    const QString unpackRoot = GetUnpackFolder();
    for (const updateFileInfo_t &file : files) {
        const QString path = DownloadedFilePath(unpackRoot, file);
        if (path.isEmpty())
            continue;
        const QString ready = path + kDownloadReadySuffix;
        const checkedDownload_t held = m_webUpdate.TakeDownloadedPackageFile(ready);
        if (!held.file.isOpen() || confined::removeFile(ready, held.file))
            continue;
        const int error = errno;
        if (error != ENOENT)
            TraceLine(QStringLiteral("CInstallationController: cannot remove ") + ready
                      + (error == ESTALE ? QStringLiteral(": another file stands there now") : QString()));
    }
    if (!forgetTaken)
        return;
    QMutexLocker lock(&m_queueMutex);
    m_downloadedFiles.clear();
    m_takenDownloads.clear();
}

bool CInstallationController::CheckedPackage(const pkgInfo_t &pkg, const QString &outcome, bool repair,
                                             QString *path, checkedPackage_t *checked)
{
    *checked = checkedPackage_t();
    // Whichever file is taken, the files this run unpacked beside it (the
    // external cabinets it names among them) are taken as they were
    // unpacked.
    const auto besideIt = qScopeGuard([&] {
        CUnpacker *unpacker = Unpacker();
        if (unpacker && !path->isEmpty())
            checked->cabinets = unpacker->UnpackedDigestsIn(QFileInfo(*path).absolutePath());
    });
    bool earlierDownload = false;
    {
        QMutexLocker lock(&m_queueMutex);
        const auto taken = m_takenDownloads.constFind(pkg.packageNumber);
        if (taken != m_takenDownloads.constEnd()) {
            // Installed under the one name it took, as it was checked.
            *path = taken->path;
            *checked = taken->checked;
            return true;
        }
        earlierDownload = m_downloadedFiles.value(pkg.packageDirectory).contains(pkg.packageName);
    }
    *path = UnpackedPackagePath(pkg);
    if (path->isEmpty())
        return true;
    CUnpacker *unpacker = Unpacker();
    if (unpacker)
        checked->digest = unpacker->UnpackedDigest(*path);
    if (!checked->digest.isEmpty())
        return true;
    const QString unpackRoot = GetUnpackFolder();
    const QString record = DownloadDigestsPath(unpackRoot);
    // What the causes name, as Windows names the files.
    const QString shown = CInstallationPackageHandler::ShownPath(*path);
    const QString shownRecord = CInstallationPackageHandler::ShownPath(record);
    const uint code = platform::ERROR_INSTALL_PACKAGE_INVALID;
    if (!earlierDownload) {
        // This run unpacked the payload's package into its folder (or
        // copied it there from the unpacked folder the program runs from,
        // with the digest of the bytes it wrote), but the configuration
        // names another file there, which nobody checked (a cached
        // configuration changed since). A program that runs from the cache
        // itself puts nothing there: it checks the product code and version
        // alone.
        struct stat st {};
        if (!unpacker || !unpacker->UnpackedInto(PackageSetupFolder(unpackRoot, pkg.packageDirectory))
            || (!confined::statEntry(*path, &st) && errno == ENOENT))
            return true;
        const QString cause =
            tr("The package %1 is not the package this run unpacked, nor a download whose bytes were checked: %2 "
               "records none of it; %3.",
               "%1 = the package file; %2 = the cache's record of the checked downloads; %3 = what became of it "
               "(nothing was repaired from it)")
                .arg(shown, shownRecord, outcome);
        TraceLine(QStringLiteral("CInstallationController: ") + cause);
        SetFailureCause(code, cause);
        EndWithFailure(code);
        return false;
    }
    // A download an earlier run took stays in the cache in place of the
    // payload's copy: its bytes are taken only where they are the ones whose
    // signature was checked when it came, as the cache recorded them then.
    // Its signature is checked again too, on a copy of its bytes, whose
    // digest the file must still match when it is used.
    bool noRecord = false;
    const std::optional<QByteArray> recorded = ReadDownloadDigests(unpackRoot, &noRecord);
    if (noRecord && repair) {
        // A cache of an older version, which kept no digests: nothing tells
        // which bytes were checked, so the file is not used; Windows
        // Installer repairs from its own copy of the package, kept as it
        // installed it.
        platform::session()->OutputDebugString(
            QStringLiteral("CInstallationController: the cache records no checked bytes of the package %1 (%2 is "
                           "missing); Windows Installer repairs from its own copy of it.\n")
                .arg(*path, record));
        path->clear();
        return true;
    }
    const QByteArray expected =
        recorded ? ParseDownloadDigests(*recorded).value(DownloadDigestKey(unpackRoot, *path)) : QByteArray();
    QString cause;
    const confined::HeldFile held = confined::openPlain(*path);
    if (!held.isOpen())
        return true; // nothing to check: the call says what it finds there
    QByteArray digest;
    const confined::HeldFile copy = confined::sealedCopy(held.handle(), &digest);
    const int copyError = errno;
    if (!copy.isOpen())
        cause = tr("The package %1 cannot be read (%2); %3.",
                   "%1 = the package file; %2 = the system's error text; %3 = what became of it")
                    .arg(shown, QString::fromLocal8Bit(strerror(copyError)), outcome);
    else if (!m_utils.IsSignedByManufacturer(copy.path()))
        cause = tr("The package %1 changed since it was downloaded: it does not bear the maker's signature; %2.",
                   "%1 = the package file; %2 = what became of it (nothing of it was installed)")
                    .arg(shown, outcome);
    else if (expected.isEmpty())
        cause = tr("The package %1 is not a download whose bytes were checked: %2 records none of it; %3.",
                   "%1 = the package file; %2 = the cache's record of the checked downloads; %3 = what became of "
                   "it (nothing was repaired from it)")
                    .arg(shown, shownRecord, outcome);
    else if (digest != expected)
        cause = tr("The package %1 is not the download that was checked: its bytes are not the ones %2 records; "
                   "%3.",
                   "%1 = the package file; %2 = the cache's record of the checked downloads; %3 = what became of "
                   "it (nothing was repaired from it)")
                    .arg(shown, shownRecord, outcome);
    if (cause.isEmpty()) {
        checked->digest = expected;
        return true;
    }
    TraceLine(QStringLiteral("CInstallationController: ") + cause);
    SetFailureCause(code, cause);
    EndWithFailure(code);
    return false;
}

void CInstallationController::KeepDownloadsFromUnpack()
{
    // The payload's copies of downloaded files are not unpacked at all:
    // nothing that a download brought is moved or replaced, so a run killed
    // at any moment leaves every download at its name.
    QStringList paths;
    {
        QMutexLocker lock(&m_queueMutex);
        for (auto it = m_downloadedFiles.cbegin(); it != m_downloadedFiles.cend(); ++it) {
            const QString setup = PackageSetupFolder(m_unpackRoot, it.key());
            for (const QString &name : it.value())
                paths.append(setup + name);
        }
    }
    if (CUnpacker *unpacker = Unpacker())
        unpacker->SetKeptFiles(paths);
}

bool CInstallationController::TidyPackageFolders(uint *code, QString *cause)
{
    // An earlier build set a downloaded file aside as "<name>.download"
    // while the payload's copy was unpacked at its name, and renamed it back
    // afterwards: a run killed in between left the download aside, the
    // only copy of what the cached configuration names. It goes back over
    // the payload's copy before anything reads the package folders, and
    // stays there through a power cut. A download killed half-way left
    // its ".part", and one a run ended before its install took it left its
    // ".ready": nothing reads them, and they go. So do the hidden names of
    // new files a run killed while it put them in place left anywhere in
    // the suite's cache folder: the program's own alone, which the check in
    // each name tells from anyone else's file.
    if (!confined::removeLeftovers(m_unpackRoot))
        TraceLine(QStringLiteral("CInstallationController: cannot tidy ") + m_unpackRoot);
    const QString packages = m_unpackRoot + kPackagesFolder;
    QList<confined::Entry> folders;
    if (!confined::list(packages, &folders))
        return errno == ENOENT;
    bool ok = true;
    for (const confined::Entry &folder : std::as_const(folders)) {
        const QString setup = PackageSetupFolder(m_unpackRoot, folder.name);
        QList<confined::Entry> files;
        if (!folder.isFolder() || !confined::list(setup, &files))
            continue;
        for (const confined::Entry &file : std::as_const(files)) {
            // A download that was not taken: killed half-way, or whole but
            // left by a run that ended before its install took it.
            const bool untaken = (file.name.endsWith(kDownloadPartSuffix) && file.name.size() > kDownloadPartSuffix.size())
                || (file.name.endsWith(kDownloadReadySuffix) && file.name.size() > kDownloadReadySuffix.size());
            if (file.isFile() && untaken) {
                if (!confined::removeFile(setup + file.name) && errno != ENOENT)
                    TraceLine(QStringLiteral("CInstallationController: cannot remove ") + setup + file.name);
                continue;
            }
            if (!file.isFile() || !file.name.endsWith(kAsideSuffix) || file.name.size() == kAsideSuffix.size())
                continue;
            const QString aside = setup + file.name;
            const QString path = aside.chopped(kAsideSuffix.size());
            if (confined::rename(aside, path, true, confined::Keep::Durable)) {
                TraceLine(QStringLiteral("CInstallationController: the downloaded file set aside by a run that "
                                         "ended early is back: ")
                          + path);
            } else if (ok) {
                const int error = errno;
                *code = uint(platform::writeErrorFromErrno(error));
                *cause = tr("The downloaded file %1 that a run ended early left set aside cannot be put back at %2 "
                            "(%3).",
                            "%1 = the file set aside, %2 = its place, %3 = the system's error text")
                             .arg(aside, path, QString::fromLocal8Bit(strerror(error)));
                ok = false;
            }
        }
    }
    return ok;
}
