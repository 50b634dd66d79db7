#include "webupdatecore.h"

#include "cachelayout.h"
#include "installationpackagehandler.h"
#include "payloadarchive.h"
#include "webupdatecore_p.h"

#include "config/installationsettings.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"
#include "platform/errors.h"
#include "platform/msi/msicommandline.h"
#include "platform/msi/windowsinstaller.h"

#include <QRegularExpression>

// What the web may decide, and whether a download is what it claims to be:
// the unsigned web configurations only describe; the signed files
// themselves must carry the identity the description gives them.

namespace {

const QString kDownload = QStringLiteral("CWebUpdateCore::_DownloadUpdate()");

// > 0 when b is the newer version.
int CompareVersions(const QString &a, const QString &b)
{
    return CInstallationPackageHandler::CompareVersions(a, b, QString(), QString());
}

bool IsHttps(const QUrl &address)
{
    return address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The port an address reaches: its own, else its scheme's default.
int EffectivePort(const QUrl &address)
{
    return address.port(IsHttps(address) ? 443 : 80);
}

bool OnDefaultPort(const QUrl &address)
{
    return EffectivePort(address) == (IsHttps(address) ? 443 : 80);
}

// A property value that names a file or a folder: a path, a drive, or a
// file name with an extension.
bool NamesFile(const QString &value)
{
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z_][A-Za-z0-9_]*\\s*$"));
    return value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\')) || value.contains(QLatin1Char(':'))
           || extension.match(value).hasMatch();
}

QString PackageProperty(const QString &path, const QString &name, long *result)
{
    QString value;
    *result = platform::windowsInstaller()->MsiGetProductProperty(path, name, &value);
    return value;
}

} // namespace

bool CWebUpdateCore::IsAllowedPackageConfigUrl(const QUrl &address, const QUrl &origin)
{
    if (!CWebRequest::IsAllowedUrl(address) || !CWebRequest::IsAllowedUrl(origin))
        return false;
    // A description that came over https may send later checks to any
    // https server, whose answers are authenticated in turn, but not to
    // plain http, which anyone on the way could answer.
    if (IsHttps(origin))
        return IsHttps(address);
    // One that came over http keeps them on the server it came from, which
    // may move them to https: the default port of one scheme stands for
    // the other's.
    if (address.host().compare(origin.host(), Qt::CaseInsensitive) != 0)
        return false;
    return EffectivePort(address) == EffectivePort(origin) || (OnDefaultPort(address) && OnDefaultPort(origin));
}

bool CWebUpdateCore::RestrictWebEntry(pkgInfo_t &web, const QString &configUrl, const pkgInfo_t *local) const
{
    const QString function = QStringLiteral("CWebUpdateCore::_CheckForUpdate()");
    bool addressRefused = false;
    if (!web.packageConfigUrl.isEmpty() && !IsAllowedPackageConfigUrl(QUrl(web.packageConfigUrl), QUrl(configUrl))) {
        TraceLine(function + QStringLiteral(" refused PackageConfigUrl of another address: ") + web.packageConfigUrl);
        web.packageConfigUrl = local ? local->packageConfigUrl : QString();
    }
    // A download may come from any http or https server, a download server
    // of its own for one: what arrives is taken only when its signature
    // verifies and it is the package described, so its scheme adds nothing.
    if (!web.packageUrl.isEmpty() && !CWebRequest::IsAllowedUrl(QUrl(web.packageUrl))) {
        TraceLine(function + QStringLiteral(" refused PackageUrl, not an http or https address: ") + web.packageUrl);
        web.packageUrl.clear();
        addressRefused = true;
    }

    // Options reach the Windows Installer command line: only the properties
    // the payload already gives the package may take other values.
    if (web.customOptions.isEmpty())
        return addressRefused;
    platform::MsiCommandLine offered;
    platform::MsiCommandLine allowed;
    if (!local || !offered.parse(web.customOptions) || !allowed.parse(local->customOptions)) {
        TraceLine(function + QStringLiteral(" refused CustomOptions: ") + web.customOptions);
        web.customOptions.clear();
        return addressRefused;
    }
    QStringList kept;
    const QMap<QString, QString> &properties = offered.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QString &name = it.key();
        const bool refused = name == QLatin1String("TRANSFORMS") || name == QLatin1String("PATCH")
                             || !allowed.contains(name) || NamesFile(it.value());
        if (refused) {
            TraceLine(function + QStringLiteral(" refused the option ") + name + QStringLiteral(" of CustomOptions"));
            continue;
        }
        kept << platform::MsiCommandLine::quotedPair(name, it.value());
    }
    web.customOptions = kept.join(QLatin1Char(' '));
    return addressRefused;
}

bool CWebUpdateCore::IsClaimedPackage(const QString &path, const updateFileInfo_t &file) const
{
    CInstallationSettings *settings = m_settings;
    // A language transform has no identity of its own; its signature is
    // all it carries.
    if (!file.isPackageFile || !settings)
        return !file.isPackageFile;
    pkgInfo_t *web = nullptr;
    settings->FindWebUpdatePackage(file.productCode, web);
    const pkgInfo_t *local = nullptr;
    for (uint i = 0; i < settings->GetNumberOfPackages() && !local; ++i) {
        pkgInfo_t *candidate = nullptr;
        if (settings->GetPackage(i, candidate) && candidate && candidate->packageNumber == file.packageNumber)
            local = candidate;
    }
    QStringList mismatches;
    if (!web || !local) {
        mismatches << QStringLiteral("no package of the configuration to compare with");
    } else if (file.isPatch) {
        long result = 0;
        const QString targets = PackageProperty(path, QString::fromUtf16(platform::PATCH_TARGETS_PROPERTY), &result);
        const QStringList codes = targets.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (result != platform::ERROR_SUCCESS)
            mismatches << QStringLiteral("not a patch (error %1)").arg(result);
        else if (!codes.contains(local->productCode, Qt::CaseInsensitive))
            mismatches << QStringLiteral("patch targets %1, not %2").arg(targets, local->productCode);
    } else {
        long codeResult = 0, upgradeResult = 0, versionResult = 0;
        const QString productCode = PackageProperty(path, QStringLiteral("ProductCode"), &codeResult);
        const QString upgradeCode = PackageProperty(path, QStringLiteral("UpgradeCode"), &upgradeResult);
        const QString version = PackageProperty(path, QStringLiteral("ProductVersion"), &versionResult);
        if (codeResult != platform::ERROR_SUCCESS || versionResult != platform::ERROR_SUCCESS) {
            mismatches << QStringLiteral("not a package (error %1)").arg(codeResult ? codeResult : versionResult);
        } else {
            if (productCode.compare(web->productCode, Qt::CaseInsensitive) != 0)
                mismatches << QStringLiteral("ProductCode %1, not %2").arg(productCode, web->productCode);
            // The description's UpgradeCode goes into the cached
            // configuration with its product code and version: all three
            // are the signed package's own.
            const QString ownUpgradeCode = upgradeResult == platform::ERROR_SUCCESS ? upgradeCode : QString();
            if (ownUpgradeCode.compare(web->upgradeCode, Qt::CaseInsensitive) != 0)
                mismatches << QStringLiteral("UpgradeCode %1, not %2")
                                  .arg(ownUpgradeCode.isEmpty() ? QStringLiteral("none") : ownUpgradeCode,
                                       web->upgradeCode.isEmpty() ? QStringLiteral("none") : web->upgradeCode);
            const bool sameProduct = productCode.compare(local->productCode, Qt::CaseInsensitive) == 0;
            const bool sameFamily = upgradeResult == platform::ERROR_SUCCESS && !upgradeCode.isEmpty()
                                    && upgradeCode.compare(local->upgradeCode, Qt::CaseInsensitive) == 0;
            if (!sameProduct && !sameFamily)
                mismatches << QStringLiteral("neither ProductCode %1 nor UpgradeCode %2 of PKG%3")
                                  .arg(local->productCode, local->upgradeCode)
                                  .arg(local->packageNumber);
            if (CompareVersions(version, web->version) != 0)
                mismatches << QStringLiteral("ProductVersion %1, not %2").arg(version, web->version);
            if (CompareVersions(local->version, version) <= 0)
                mismatches << QStringLiteral("ProductVersion %1 not newer than %2").arg(version, local->version);
        }
    }
    if (mismatches.isEmpty())
        return true;
    WebUpdateDebug(kDownload + QStringLiteral(" download is not what it claims: ") + file.fileName
                   + QStringLiteral(": ") + mismatches.join(QStringLiteral("; ")));
    return false;
}

bool CWebUpdateCore::IsClaimedInstaller(const QString &path) const
{
    CInstallationSettings *settings = m_settings;
    QStringList mismatches;
    QByteArray configuration;
    pkgInfo_t *ours = nullptr;
    if (!settings || !settings->GetPackage(settings->GetMainPackageIndex(), ours) || !ours) {
        mismatches << QStringLiteral("no main package to compare with");
    } else if (!PackerReadEntryOf(path, ConfigurationPath(), kMaxSmallFileBytes,
                                  &configuration)) {
        mismatches << QStringLiteral("no configuration in its payload");
    } else {
        CInstallationSettings theirs;
        CUnicodeLineBuffer buffer(configuration);
        theirs.LoadSettingsForValidator(buffer);
        pkgInfo_t *main = nullptr;
        if (!theirs.GetPackage(theirs.GetMainPackageIndex(), main) || !main || main->type != PKG_TYPE_MAIN) {
            mismatches << QStringLiteral("no main package in its configuration");
        } else {
            if (theirs.GetManufacturer().compare(settings->GetManufacturer(), Qt::CaseInsensitive) != 0)
                mismatches << QStringLiteral("manufacturer %1, not %2")
                                  .arg(theirs.GetManufacturer(), settings->GetManufacturer());
            const bool sameFamily = !main->upgradeCode.isEmpty()
                                    && main->upgradeCode.compare(ours->upgradeCode, Qt::CaseInsensitive) == 0;
            const bool sameProduct = !main->productCode.isEmpty()
                                     && main->productCode.compare(ours->productCode, Qt::CaseInsensitive) == 0;
            if (!sameFamily && !sameProduct)
                mismatches << QStringLiteral("main package %1 (%2), not %3 (%4)")
                                  .arg(main->productCode, main->upgradeCode, ours->productCode, ours->upgradeCode);
            if (CompareVersions(ours->version, main->version) <= 0)
                mismatches << QStringLiteral("version %1 not newer than %2").arg(main->version, ours->version);
        }
    }
    if (mismatches.isEmpty())
        return true;
    WebUpdateDebug(kDownload + QStringLiteral(" installer is not what it claims: ") + path + QStringLiteral(": ")
                   + mismatches.join(QStringLiteral("; ")));
    return false;
}
