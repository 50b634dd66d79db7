#include "webupdatecore.h"

#include "installationpackagehandler.h"
#include "webupdatecore_p.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/system/system.h"
#include "platform/msi/windowsinstaller.h"

#include <QMutexLocker>

// The update check: a newer full installer, else newer packages.

namespace {

const QString kCheck = QStringLiteral("CWebUpdateCore::_CheckForUpdate()");

int CompareVersions(const QString &a, const QString &b)
{
    return CInstallationPackageHandler::CompareVersions(a, b, QString(), QString());
}

} // namespace

void CWebUpdateCore::_CheckForUpdate()
{
    CTraceScope trace(kCheck);
    m_updateList.clear();
    m_queryFailure = platform::ERROR_SUCCESS;
    // However slowly a server answers, the whole check ends in time.
    m_checkDeadline = QDeadlineTimer(m_limits.requestMs);
    bool succeeded = true;
    bool installerFound = false;
    CInstallationSettings *settings = m_settings;

    if (m_internet.load() && settings && m_packageHandler) {
        QString enabled, timeout, installerUrl;
        settings->GetWebUpdateSettings(enabled, timeout, installerUrl);
        if (enabled != QLatin1String("1")) {
            WebUpdateDebug(QStringLiteral("Web Update disabled in settings -> sending check finished with 0"));
        } else {
            if (!installerUrl.isEmpty()) {
                // Nothing in the installer check changes the outcome of the check.
                try {
                    CheckInstaller(installerUrl, installerFound);
                } catch (...) {
                    WebUpdateDebug(kCheck + QStringLiteral(" Exception catched during internet access!"));
                }
            }
            pkgInfo_t *local = nullptr;
            for (uint i = 0; !installerFound && succeeded && !m_stopping && settings->GetPackage(i, local); ++i) {
                if (!local || local->packageConfigUrl.isEmpty())
                    continue;
                try {
                    CheckPackage(*local, succeeded);
                } catch (...) {
                    WebUpdateDebug(kCheck + QStringLiteral(" Exception catched during internet access!"));
                    succeeded = false;
                }
            }
        }
    }
    {
        QMutexLocker lock(&m_dataMutex);
        m_publishedUpdateList = m_updateList;
    }
    trace.SetResult(qint64(m_updateList.size()));
    emit checkUpdateFinished(int(m_updateList.size()), succeeded);
}

pkgInfo_t *CWebUpdateCore::FetchPackageConfiguration(const QString &function, const QString &url,
                                                     configFetch_t &outcome)
{
    outcome = CONFIG_UNUSABLE;
    CInstallationSettings *settings = m_settings;
    CWebRequest request(&m_requests, GROUP_CHECK);
    QByteArray body;
    const CWebRequest::result_t result = request.Fetch(QUrl(url), kMaxSmallFileBytes, body, m_checkDeadline);
    if (result != CWebRequest::RESULT_OK && request.TimedOut())
        WebUpdateDebug(function + QStringLiteral(" the check's time ran out: ") + url);
    switch (result) {
    case CWebRequest::RESULT_OK:
        break;
    case CWebRequest::RESULT_OPEN_FAILED: {
        outcome = CONFIG_NO_RESPONSE;
        quint32 error = 0;
        QString text;
        if (platform::internet()->InternetGetLastResponseInfo(&error, &text)) {
            WebUpdateDebug(function + QStringLiteral(" InternetGetLastResponseInfo() ec: ") + QString::number(error));
            WebUpdateDebug(function + QStringLiteral(" InternetGetLastResponseInfo() str: ") + text);
        }
        return nullptr;
    }
    case CWebRequest::RESULT_BAD_STATUS:
        WebUpdateDebug(QStringLiteral("InternetReadFile() failed, ec: ") + QString::number(request.LastError())
                       + QStringLiteral(", status: ") + QString::number(request.Status()));
        return nullptr;
    case CWebRequest::RESULT_TOO_LARGE:
        WebUpdateDebug(QStringLiteral("InternetReadFile() failed, ec: ")
                       + QString::number(platform::ERROR_INSUFFICIENT_BUFFER) + QStringLiteral(", refused ")
                       + QString::number(request.ContentLength()) + QStringLiteral(" bytes"));
        return nullptr;
    default:
        WebUpdateDebug(QStringLiteral("InternetReadFile() failed, ec: ") + QString::number(request.LastError()));
        return nullptr;
    }
    // The entry this file added, and not one an earlier file added.
    const uint before = settings->GetNumberOfWebUpdatePackages();
    int count = 0;
    settings->ExtractPackageConfigFile(body.constData(), body.size(), count);
    pkgInfo_t *web = nullptr;
    if (settings->GetNumberOfWebUpdatePackages() > before)
        settings->GetWebUpdatePackage(before, web);
    if (!web) {
        WebUpdateDebug(QStringLiteral("ExtractConfigUrlFile() failed!"));
        outcome = CONFIG_NOT_PARSED;
        return nullptr;
    }
    outcome = CONFIG_OK;
    return web;
}

void CWebUpdateCore::CheckInstaller(const QString &configUrl, bool &installerFound)
{
    CInstallationSettings *settings = m_settings;
    quint32 flags = 0;
    if (!platform::internet()->InternetGetConnectedState(&flags)) {
        WebUpdateDebug(kCheck + QStringLiteral(" InternetGetConnectedState() failed, dwFlags: ") + QString::number(flags));
        return;
    }
    configFetch_t outcome = CONFIG_OK;
    pkgInfo_t *web = FetchPackageConfiguration(kCheck, configUrl, outcome);
    if (!web)
        return;
    RestrictWebEntry(*web, configUrl, nullptr);
    pkgInfo_t *main = nullptr;
    if (!settings->GetPackage(settings->GetMainPackageIndex(), main) || !main)
        return;
    if (CompareVersions(main->version, web->version) <= 0)
        return;
    // USEFULLUPGRADE names the version below which the full installer is
    // offered; "ALWAYS" offers it for every newer version.
    if (web->useFullUpgrade != QLatin1String("ALWAYS") && CompareVersions(main->version, web->useFullUpgrade) <= 0)
        return;

    // The installer is downloaded into the temporary folder: without one
    // the system can give, none is offered.
    QString tempFolder = platform::system()->GetTempPath();
    if (tempFolder.isEmpty()) {
        TraceLine(kCheck + QStringLiteral(" no temporary folder to download the installer into"));
        return;
    }
    const QString longForm = platform::system()->GetLongPathName(tempFolder);
    if (!longForm.isEmpty())
        tempFolder = longForm;

    QString name = web->packageName;
    QUrl address(web->packageUrl);
    if (!CWebRequest::IsAllowedUrl(address)) {
        TraceLine(kCheck + QStringLiteral(" refused the installer's address: ") + web->packageUrl);
        return;
    }
    // The suffix goes into the address's path, never into its host.
    auto withPath = [](QUrl url, const QString &path) {
        url.setPath(path);
        return url;
    };
    if (!m_languageSuffix.isEmpty()) {
        const QString languageName = InsertBeforeExtension(name, m_languageSuffix);
        const QUrl languageAddress = withPath(address, InsertBeforeExtension(address.path(), m_languageSuffix));
        CWebRequest probe(&m_requests, GROUP_CHECK);
        if (probe.Open(languageAddress, m_checkDeadline)) {
            // Only a real file of the language's own size is taken.
            const qint64 length = probe.IsSuccessStatus() ? qMax<qint64>(0, probe.ContentLength()) : 0;
            if (length >= kLanguageInstallerMinBytes) {
                name = languageName;
                address = languageAddress;
            } else {
                name = AllLanguagesName(name);
                address = withPath(address, AllLanguagesName(address.path()));
            }
        } else {
            name = languageName;
            address = languageAddress;
        }
    } else {
        name = AllLanguagesName(name);
        address = withPath(address, AllLanguagesName(address.path()));
    }
    // The name becomes part of the command line the installer is started
    // with: a quote in it could add arguments.
    if (!IsSinglePathComponent(name) || name.contains(QLatin1Char('"'))) {
        TraceLine(kCheck + QStringLiteral(" refused the installer's file name: ") + name);
        return;
    }
    // The download makes the folder: a check makes nothing.
    updateFileInfo_t record;
    record.downloadUrl = QString::fromLatin1(address.toEncoded());
    record.fullTargetPath = WithTrailingSlash(tempFolder) + name;
    m_updateList.append(record);
    installerFound = true;
}

void CWebUpdateCore::CheckPackage(const pkgInfo_t &local, bool &succeeded)
{
    quint32 flags = 0;
    if (!platform::internet()->InternetGetConnectedState(&flags)) {
        WebUpdateDebug(kCheck + QStringLiteral(" InternetGetConnectedState() failed, dwFlags: ") + QString::number(flags));
        succeeded = false;
        return;
    }
    configFetch_t outcome = CONFIG_OK;
    pkgInfo_t *web = FetchPackageConfiguration(kCheck, local.packageConfigUrl, outcome);
    if (!web) {
        // No answer, or a file that adds no package, ends the check as
        // failed; a page that is not a configuration at all (an error page,
        // a bad status, a broken body) only passes this package over.
        if (outcome != CONFIG_UNUSABLE)
            succeeded = false;
        return;
    }
    // A description that would send the download elsewhere offers nothing.
    if (RestrictWebEntry(*web, local.packageConfigUrl, &local))
        return;

    platform::WindowsInstaller *msi = platform::windowsInstaller();
    bool update = false;
    bool patch = false;
    auto ruleForInstalled = [&] {
        update = CompareVersions(local.version, web->version) > 0;
        patch = web->productCode == local.productCode && !web->patchVersion.isEmpty();
    };
    // A query that cannot tell whether a product is installed decides
    // nothing: the check ends failed.
    QString value;
    const long installed = msi->MsiGetProductInfo(web->productCode, QStringLiteral("InstalledProductName"), &value);
    if (!IsProductAnswer(installed)) {
        succeeded = false;
        return;
    }
    if (installed == platform::ERROR_SUCCESS) {
        ruleForInstalled();
    } else if (installed == platform::ERROR_UNKNOWN_PRODUCT) {
        QString related;
        const long found = msi->MsiEnumRelatedProducts(web->upgradeCode, 0, 0, &related);
        if (found == platform::ERROR_SUCCESS) {
            QString version;
            const long read = msi->MsiGetProductInfo(related, QStringLiteral("VersionString"), &version);
            if (!IsProductAnswer(read)) {
                succeeded = false;
                return;
            }
            if (read == platform::ERROR_SUCCESS)
                update = CompareVersions(version, web->version) > 0;
        } else if (found == platform::ERROR_NO_MORE_ITEMS) {
            ruleForInstalled();
        } else if (found != platform::ERROR_INVALID_PARAMETER) {
            // (An upgrade code that is no GUID has no related product.)
            NoteQueryFailure(found);
            succeeded = false;
            return;
        }
    }
    if (update)
        _AddPackageUpdate(local, *web, patch);
}

bool CWebUpdateCore::IsProductAnswer(long result)
{
    if (CInstallationPackageHandler::IsProductAnswer(result))
        return true;
    NoteQueryFailure(result);
    return false;
}

void CWebUpdateCore::NoteQueryFailure(long result)
{
    WebUpdateDebug(kCheck + QStringLiteral(" the installed products cannot be read: %1 (%2)")
                                .arg(platform::system()->FormatMessage(quint32(result)).trimmed())
                                .arg(result));
    long none = platform::ERROR_SUCCESS;
    m_queryFailure.compare_exchange_strong(none, result);
}

bool CWebUpdateCore::TakesAnotherPackagesPlace(const pkgInfo_t &local, const pkgInfo_t &web) const
{
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // Packages may share a folder: the package's own folder stays its own,
    // as long as the file is not another package's.
    const bool ownFolder = same(web.packageDirectory, local.packageDirectory);
    // A package that shares local's very file in the payload shares it
    // with the update too.
    const auto takes = [&](const QString &folder, const QString &file) {
        if (same(folder, local.packageDirectory) && same(file, local.packageName))
            return false;
        return same(folder, web.packageDirectory) && (!ownFolder || same(file, web.packageName));
    };
    if (CInstallationSettings *settings = m_settings) {
        for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
            pkgInfo_t *package = nullptr;
            if (settings->GetPackage(i, package) && package && package->packageNumber != local.packageNumber
                && takes(package->packageDirectory, package->packageName))
                return true;
        }
    }
    for (const updateFileInfo_t &update : std::as_const(m_updateList)) {
        if (update.isPackageFile && update.packageNumber != local.packageNumber
            && takes(update.packageDirectory, update.fileName))
            return true;
    }
    return false;
}

void CWebUpdateCore::_AddPackageUpdate(const pkgInfo_t &local, const pkgInfo_t &web, bool isPatch)
{
    // Both become part of a path below the unpack folder.
    if (!IsSinglePathComponent(web.packageDirectory) || !IsSinglePathComponent(web.packageName)) {
        TraceLine(QStringLiteral("CWebUpdateCore::_AddPackageUpdate() refused the package folder or file name: ")
                  + web.packageDirectory + QLatin1Char(' ') + web.packageName);
        return;
    }
    // Nor may it be another package's place: the download and its
    // transform would replace that package's files in the cache.
    if (TakesAnotherPackagesPlace(local, web)) {
        TraceLine(QStringLiteral("CWebUpdateCore::_AddPackageUpdate() refused the folder of another package: ")
                  + web.packageDirectory + QLatin1Char(' ') + web.packageName);
        return;
    }
    updateFileInfo_t record;
    record.upgradeCode = web.upgradeCode;
    record.productCode = web.productCode;
    record.packageNumber = local.packageNumber;
    record.downloadUrl = web.packageUrl;
    record.packageDirectory = web.packageDirectory;
    record.fileName = web.packageName;
    record.transformsRequired = web.transformsRequired;
    record.isPatch = isPatch;
    record.isPackageFile = true;
    m_updateList.append(record);

    if (!web.transformsRequired || m_languageId <= 0 || !web.packageUrl.contains(QLatin1Char('/')))
        return;
    updateFileInfo_t transform;
    transform.fileName = QString::number(m_languageId) + QStringLiteral(".mst");
    transform.downloadUrl =
        QString::fromLatin1(QUrl(web.packageUrl).resolved(QUrl(transform.fileName)).toEncoded());
    transform.packageDirectory = web.packageDirectory;
    m_updateList.append(transform);
}
