/*
 * Answers the installer's questions about versions, installed products and the running system, and
 * prunes or re-marks the packages held in CInstallationSettings by those answers. Version strings
 * are compared part by part through ParseVersion and CompareVersionStrings, which the product
 * checks build on. Installed products come from the Windows Installer wrapper in
 * GetInstalledProduct, which keeps the first failed query in m_queryFailure until TakeQueryFailure
 * collects and resets it. GetPackageInstallState turns those answers into installedState values 0
 * to 3, which UpdatePackageStates, the list filters and ValidatePackageStatus then read. The
 * filters call BackupPackages before taking packages out of the list.
 */
#include "installationpackagehandler.h"

#include "config/installationsettings.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/system/system.h"
#include "platform/msi/windowsinstaller.h"

#include <limits>

namespace {

// Saturates instead of overflowing on absurdly long parts.
int PartValue(const QString &digits)
{
    // The running value is 64-bit and checked after each digit, so it cannot overflow before
    // saturating: it is at most INT_MAX * 10 + 9. Example: "12" gives 1, then 12; eleven nines
    // give INT_MAX. Callers pass only ASCII digits, and an empty string gives 0.
    qint64 value = 0;
    for (QChar c : digits) {
        value = value * 10 + c.digitValue();
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return int(value);
}

// Only ASCII 0 to 9 join a version part; any other character, including other scripts' digits,
// ends the part.
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// a is older than b / newer than b.
bool IsOlder(const QString &a, const QString &b)
{
    // CompareVersionStrings answers 1 when its second argument is the larger, so == 1 means a is
    // older; IsOlder("1.5", "2.0") is true.
    return CInstallationPackageHandler::CompareVersionStrings(a, b) == 1;
}
bool IsNewer(const QString &a, const QString &b)
{
    // -1 means a has the larger part at the first difference; equal versions are neither older nor
    // newer.
    return CInstallationPackageHandler::CompareVersionStrings(a, b) == -1;
}

// Null when the settings have no package at the main index. Callers compare records by address
// against the result, so a null result matches no package.
pkgInfo_t *MainPackage(CInstallationSettings *settings)
{
    pkgInfo_t *pkg = nullptr;
    if (!settings->GetPackage(settings->GetMainPackageIndex(), pkg))
        return nullptr;
    return pkg;
}

// Takes every package of the list for which leaves(index, pkg) answers
// true out of it, in the list's order (keep: as RemovePackage keeps it);
// answers how many it took out. leaves may update the package it keeps.
template<typename Leaves>
int RemovePackagesWhere(CInstallationSettings *settings, bool keep, Leaves leaves)
{
    // Counts the removed packages; the list length is read again on each pass because the list
    // shrinks.
    int removed = 0;
    for (uint i = 0; i < settings->GetNumberOfPackages();) {
        pkgInfo_t *pkg = nullptr;
        // Records that cannot be fetched are passed over and stay in the list.
        if (!settings->GetPackage(i, pkg) || !pkg || !leaves(i, *pkg)) {
            ++i;
            continue;
        }
        // i is not advanced after a removal: with [A, B, C] and B leaving at i = 1, C moves to 1
        // and is tested next.
        settings->RemovePackage(i, keep); // the next package moves up to i
        ++removed;
    }
    return removed;
}

} // namespace

// ---------------------------------------------------------------------------
// Versions

void CInstallationPackageHandler::ParseVersion(const QString &text, int parts[], uint count)
{
    // Every non-digit character closes the current part, even an empty one, so "1..2" fills 1, 0,
    // 2. Parts past the last one reached keep whatever the caller put there, and reading stops
    // once count parts are filled.
    uint part = 0;
    QString digits;
    for (qsizetype i = 0; i < text.size() && part < count; ++i) {
        const QChar c = text.at(i);
        if (IsAsciiDigit(c)) {
            digits.append(c);
            // A part that runs to the end of the text has no separator after it, so it is stored
            // here; "10.25" stores 25 at its last character.
            if (i == text.size() - 1)
                parts[part] = PartValue(digits);
        } else {
            // Example: "1.2.3.4.5" with count 4 stores 1, 2, 3 and 4 on the four dots; part then
            // reaches 4, the loop stops, and the 5 is dropped.
            parts[part] = PartValue(digits);
            digits.clear();
            ++part;
        }
    }
}

int CInstallationPackageHandler::CompareVersionStrings(const QString &a, const QString &b)
{
    int partsA[4] = {0, 0, 0, 0};
    int partsB[4] = {0, 0, 0, 0};
    ParseVersion(a, partsA, 4);
    ParseVersion(b, partsB, 4);
    // The first differing part decides: 1 when b's part is larger, -1 when a's is. Example:
    // "1.2.10" against "1.2.9" differs at the third part, 10 > 9, giving -1.
    for (int i = 0; i < 4; ++i) {
        if (partsA[i] != partsB[i])
            return partsB[i] > partsA[i] ? 1 : -1;
    }
    return 0;
}

int CInstallationPackageHandler::CompareVersions(const QString &a, const QString &b, const QString &c,
                                                 const QString &d)
{
    // Gives -1 whenever b is one of the words ALWAYS or NEVER, or c differs from d; only otherwise
    // are a and b compared as versions.
    if (b == QLatin1String("ALWAYS") || b == QLatin1String("NEVER") || c != d)
        return -1;
    return CompareVersionStrings(a, b);
}

// ---------------------------------------------------------------------------
// Installed products

bool CInstallationPackageHandler::GetInstalledProduct(const QString &upgradeCode,
                                                      QList<installedProductInfo_t> &products)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::GetInstalledProduct()"));
    // The list is emptied first, so an empty upgrade code or a failed query leaves no stale
    // entries for the caller.
    products.clear();
    if (upgradeCode.isEmpty())
        return trace.Return(false);
    platform::WindowsInstaller *msi = platform::windowsInstaller();
    // One pass into a list that grows: products installed or removed
    // meanwhile cannot overrun it.
    QString code;
    // After the loop, enumerated holds the last MsiEnumRelatedProducts result and failure holds
    // the first query error met.
    long enumerated = platform::ERROR_SUCCESS;
    long failure = platform::ERROR_SUCCESS;
    for (quint32 index = 0;
         (enumerated = msi->MsiEnumRelatedProducts(upgradeCode, 0, index, &code)) == platform::ERROR_SUCCESS;
         ++index) {
        installedProductInfo_t product;
        product.productCode = code;
        QString value;
        const long version = msi->MsiGetProductInfo(code, QStringLiteral("VersionString"), &value);
        // A failed read that still answers about the product (unknown product or property, invalid
        // parameter) only leaves the version empty; any other result is a query failure.
        if (version == platform::ERROR_SUCCESS)
            product.version = value;
        else if (!IsProductAnswer(version))
            failure = version;
        const long named = msi->MsiGetProductInfo(code, QStringLiteral("InstalledProductName"), &value);
        // A failure from the version read is kept over one from the name read, so the first
        // failure met is the one reported.
        if (named == platform::ERROR_SUCCESS)
            product.name = value;
        else if (!IsProductAnswer(named) && failure == platform::ERROR_SUCCESS)
            failure = named;
        // The product is appended before the check, but any failure clears the whole list below. A
        // name that cannot be read, for whatever reason, ends the enumeration after this product.
        products.append(product);
        if (named != platform::ERROR_SUCCESS || failure != platform::ERROR_SUCCESS)
            break;
    }
    // The end of the list, or an upgrade code that is no product code's
    // (nothing is related to it), answers the question; any other answer
    // leaves it open.
    if (failure == platform::ERROR_SUCCESS && enumerated != platform::ERROR_SUCCESS
        && enumerated != platform::ERROR_NO_MORE_ITEMS && enumerated != platform::ERROR_INVALID_PARAMETER)
        failure = enumerated;
    if (failure != platform::ERROR_SUCCESS) {
        // A part of the list is no answer either.
        NoteQueryFailure(failure, QStringLiteral("the installed products of ") + upgradeCode);
        products.clear();
    }
    // True only when at least one product was listed and no query failed.
    return trace.Return(!products.isEmpty());
}

bool CInstallationPackageHandler::IsProductAnswer(long result)
{
    // These results are answers about the product, not failures of the query: callers treat them
    // as the value being absent and record nothing.
    return result == platform::ERROR_SUCCESS || result == platform::ERROR_UNKNOWN_PRODUCT
        || result == platform::ERROR_UNKNOWN_PROPERTY || result == platform::ERROR_INVALID_PARAMETER;
}

void CInstallationPackageHandler::NoteQueryFailure(long code, const QString &query)
{
    TraceLine(QStringLiteral("CInstallationPackageHandler: %1 cannot be read, ec = %2: %3")
                  .arg(query)
                  .arg(code)
                  .arg(platform::system()->FormatMessage(quint32(code))));
    // Only the first failure is kept: compare_exchange stores code only while the slot still holds
    // ERROR_SUCCESS, and it stays there until TakeQueryFailure empties it.
    long none = platform::ERROR_SUCCESS;
    m_queryFailure.compare_exchange_strong(none, code);
}

long CInstallationPackageHandler::TakeQueryFailure()
{
    // Returns the kept failure, or ERROR_SUCCESS if there is none, and clears it in the same
    // atomic step, so each failure is collected once.
    return m_queryFailure.exchange(platform::ERROR_SUCCESS);
}

int CInstallationPackageHandler::GetPackageInstallState(const pkgInfo_t *pkg)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::GetPackageInstallState()"));
    QList<installedProductInfo_t> products;
    // 0 covers no package, nothing related installed, and a failed query alike. Only the first
    // related product listed is judged.
    if (!pkg || !GetInstalledProduct(pkg->upgradeCode, products))
        return trace.Return(0);
    const installedProductInfo_t &installed = products.first();
    // The very product being installed counts as 2, whatever the versions say.
    if (installed.productCode == pkg->productCode)
        return trace.Return(2);
    // 1: installed older than the package; 0: same version, giving 2; -1: installed newer, giving
    // 3. Example: installed "2.0" against package "1.5" gives -1, so 3.
    switch (CompareVersionStrings(installed.version, pkg->version)) {
    case 1:
        return trace.Return(1);
    case 0:
        return trace.Return(2);
    default:
        return trace.Return(3);
    }
}

void CInstallationPackageHandler::UpdatePackageStates(CInstallationSettings *settings, bool resetActionState)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::UpdatePackageStates()"));
    for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (!settings->GetPackage(i, pkg) || !pkg)
            continue;
        // Without the reset, packages that are not installed or are installed older keep their
        // earlier action state; only states 2 and 3 overwrite it.
        if (resetActionState)
            pkg->actionState = 0;
        pkg->installedState = GetPackageInstallState(pkg);
        // Installed at the same or a newer version: the package is given action state 3 and
        // deselected.
        if (pkg->installedState == 2 || pkg->installedState == 3) {
            pkg->actionState = 3;
            pkg->selected = false;
        }
    }
}

quint8 CInstallationPackageHandler::GetStartUpMode(CInstallationSettings *settings)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::GetStartUpMode()"));
    const uint index = settings->GetMainPackageIndex();
    pkgInfo_t *main = nullptr;
    // Mode 0 when the main package is missing from the settings.
    if (!settings->GetPackage(index, main) || !main) {
        TraceLine(QStringLiteral("Main package not found in settings: ") + QString::number(index));
        return trace.Return(quint8(0));
    }
    QList<installedProductInfo_t> products;
    // Mode 2 when no related product is found or the query failed.
    if (!GetInstalledProduct(main->upgradeCode, products)) {
        TraceLine(QStringLiteral("Main package not found in registry: ") + main->upgradeCode);
        return trace.Return(quint8(2));
    }
    quint8 mode = 0;
    // Each related product overwrites mode, so the last one listed decides. Installed newer (-1)
    // gives 1, installed older (1) gives 2, and an equal version gives 12 for the same product
    // code and 4 for another. Example: installed "2.0" with main "1.5" gives 1.
    for (const installedProductInfo_t &installed : std::as_const(products)) {
        switch (CompareVersionStrings(installed.version, main->version)) {
        case -1:
            mode = 1;
            break;
        case 1:
            mode = 2;
            break;
        default:
            mode = installed.productCode == main->productCode ? 12 : 4;
            break;
        }
    }
    return trace.Return(mode);
}

// ---------------------------------------------------------------------------
// The system

bool CInstallationPackageHandler::GetVersionEx(platform::OsVersionInfo *info)
{
    return platform::system()->GetVersionEx(info);
}

quint16 CInstallationPackageHandler::GetNativeSystemInfo()
{
    return platform::system()->GetNativeProcessorArchitecture();
}

osSupportInfo_t &CInstallationPackageHandler::GetCurrentOS(osSupportInfo_t &info)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::GetCurrentOS()"));
    // These defaults stand if the version cannot be read: TARGET_OS_OTHER and service pack 0, with
    // no trace line written.
    info.targetOs = TARGET_OS_OTHER;
    info.requiredSpLevel = 0;
    platform::OsVersionInfo version;
    if (!GetVersionEx(&version))
        return info;
    const quint32 major = version.majorVersion;
    const quint32 minor = version.minorVersion;
    const bool workstation = version.productType == platform::VER_NT_WORKSTATION;
    // 6.0 counts as Vista only on a workstation, while 6.1 counts as Windows 7 whatever the
    // product type. 5.2 is taken as XP only on a workstation with an AMD64 processor, which is the
    // x64 edition of XP; other 5.2 systems and every unlisted version stay TARGET_OS_OTHER.
    if (major == 6 && minor == 0 && workstation)
        info.targetOs = TARGET_OS_WINVISTA;
    else if (major == 6 && minor == 1)
        info.targetOs = TARGET_OS_WIN7;
    else if (major == 5 && minor == 1)
        info.targetOs = TARGET_OS_WINXP;
    else if (major == 5 && minor == 2 && workstation
             && GetNativeSystemInfo() == platform::PROCESSOR_ARCHITECTURE_AMD64)
        info.targetOs = TARGET_OS_WINXP;
    else if (major == 5 && minor == 0)
        info.targetOs = TARGET_OS_WIN2000;
    // Holds the running system's service pack major, set even when the system matched no target.
    info.requiredSpLevel = version.servicePackMajor;
    TraceLine(QStringLiteral("VERSION INFO OS: %1.%2 Build: %3 SP %4.%5 PlatId: %6")
                  .arg(major)
                  .arg(minor)
                  .arg(version.buildNumber)
                  .arg(version.servicePackMajor)
                  .arg(version.servicePackMinor)
                  .arg(version.platformId));
    trace.SetResult(info.targetOs);
    return info;
}

int CInstallationPackageHandler::GetCurrentOS()
{
    osSupportInfo_t info;
    return GetCurrentOS(info).targetOs;
}

bool CInstallationPackageHandler::Is64BitWindows()
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::Is64BitWindows()"));
    platform::OsVersionInfo version;
    // A system whose version cannot be read, or whose major version is below 5, counts as 32-bit.
    if (!GetVersionEx(&version) || version.majorVersion < 5)
        return trace.Return(false);
    bool wow64 = false;
    // If the WOW64 query itself fails, the answer is false.
    if (!platform::system()->IsWow64Process(&wow64)) {
        TraceLine(QStringLiteral("isWow64ProcessFunc not supported!"));
        return trace.Return(false);
    }
    TraceLine(wow64 ? QStringLiteral("32 bit application on 64 bit environment")
                    : QStringLiteral("32 bit application on 32 bit environment"));
    // The answer is this process's WOW64 flag, which is true only for a 32-bit process on 64-bit
    // Windows.
    return trace.Return(wow64);
}

bool CInstallationPackageHandler::IsUserAnAdmin()
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::IsUserAnAdmin()"));
    return trace.Return(platform::system()->IsUserAnAdmin());
}

int CInstallationPackageHandler::UpdateToSystemVersion(CInstallationSettings *settings)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::UpdateToSystemVersion()"));
    // The custom actions are updated to the system before any package leaves the list.
    const bool is64 = Is64BitWindows();
    osSupportInfo_t current;
    const int os = GetCurrentOS(current).targetOs;
    settings->UpdateCustomActionsToSystem(os, is64);

    // Removal passes false as keep, unlike the filters below, and BackupPackages is not called
    // here.
    const int removed = RemovePackagesWhere(settings, false, [&](uint i, pkgInfo_t &pkg) {
        // The package at the main index never leaves, whatever its platform or systems.
        if (i == settings->GetMainPackageIndex())
            return false;
        // Only PLATFORM_32 and PLATFORM_64 are tested; any other platform value fits both kinds of
        // system.
        const bool wrongPlatform =
            (pkg.platform == PLATFORM_32 && is64) || (pkg.platform == PLATFORM_64 && !is64);
        // An empty target list fits every system. A non-empty list rejects an unrecognised system
        // (TARGET_OS_OTHER) even if OTHER is listed. Example: targetOSs holding only
        // TARGET_OS_WIN7, on Vista, removes the package.
        const bool wrongSystem = !pkg.targetOSs.isEmpty() && (os == TARGET_OS_OTHER || !pkg.targetOSs.contains(os));
        if (!wrongPlatform && !wrongSystem)
            return false;
        TraceLine(QStringLiteral("Removing pkg: ") + pkg.packageName);
        return true;
    });
    return trace.Return(removed);
}

// ---------------------------------------------------------------------------
// List filters

int CInstallationPackageHandler::RemoveNotSelectedInstallations(CInstallationSettings *settings)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::RemoveNotSelectedInstallations()"));
    // The list is backed up before anything is removed, as in the two filters below.
    settings->BackupPackages();
    // Every unselected package leaves, the main one included.
    return trace.Return(RemovePackagesWhere(settings, true, [](uint, pkgInfo_t &pkg) { return !pkg.selected; }));
}

int CInstallationPackageHandler::RemoveNotAllowedRepairs(CInstallationSettings *settings)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::RemoveNotAllowedRepairs()"));
    settings->BackupPackages();
    // The main package stays. A package installed at its own version (2) leaves unless repair is
    // allowed, one installed at a newer version (3) always leaves, and states 0 and 1 stay.
    return trace.Return(RemovePackagesWhere(settings, true, [settings](uint i, pkgInfo_t &pkg) {
        if (i == settings->GetMainPackageIndex())
            return false;
        if (pkg.installedState == 2)
            return !pkg.repairAllowed;
        return pkg.installedState == 3;
    }));
}

int CInstallationPackageHandler::RemoveNotAllowedUninstalls(CInstallationSettings *settings)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::RemoveNotAllowedUninstalls()"));
    settings->BackupPackages();
    // forcedMode is read only when IsForcedUninstall answers true, because the test below checks
    // forced first.
    uninstallMode_t forcedMode = UNINSTALL_MODE_NO;
    const bool forced = settings->IsForcedUninstall(forcedMode);
    // The main package is known by its record: once it has left the list,
    // another package stands at its place.
    const pkgInfo_t *const main = MainPackage(settings);
    return trace.Return(RemovePackagesWhere(settings, true, [&](uint, pkgInfo_t &pkg) {
        const bool isMain = &pkg == main;
        // Non-hidden packages other than the main one leave, and so does any package that is not
        // installed, the main one included; the installed main package stays.
        if (!(isMain || pkg.type == PKG_TYPE_HIDDEN) || pkg.installedState == 0)
            return true;
        if (isMain)
            return false;
        QList<installedProductInfo_t> products;
        // With a forced uninstall in the same-version mode, or a package marked ALWAYS, any
        // installed related product keeps the package, and the record's productCode becomes the
        // first listed product's code.
        if ((forced && forcedMode == UNINSTALL_MODE_IF_SAME_VERSION) || pkg.uninstallMode == UNINSTALL_MODE_ALWAYS) {
            if (!GetInstalledProduct(pkg.upgradeCode, products))
                return true;
            pkg.productCode = products.first().productCode;
            return false;
        }
        // Otherwise only the same-version mode, with installedState 2 and a successful query, can
        // keep the package.
        if (pkg.uninstallMode != UNINSTALL_MODE_IF_SAME_VERSION || pkg.installedState != 2
            || !GetInstalledProduct(pkg.upgradeCode, products))
            return true;
        // Goes along only when the very version (or product) of the package
        // is what is installed; then the installed product's code is the one
        // to remove.
        for (const installedProductInfo_t &installed : std::as_const(products)) {
            if (installed.productCode == pkg.productCode
                || CompareVersionStrings(installed.version, pkg.version) == 0) {
                pkg.productCode = installed.productCode;
                return false;
            }
        }
        return true;
    }));
}

// ---------------------------------------------------------------------------
// Required and blocking products

bool CInstallationPackageHandler::CheckForRequiredProducts(pkgInfo_t *pkg, CInstallationSettings *settings)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::CheckForRequiredProducts()"));
    if (!pkg || pkg->requiredProducts.isEmpty())
        return trace.Return(true);
    // Hidden packages can stand in for a requirement only when the main package is the one being
    // checked.
    const bool examinesMain = pkg == MainPackage(settings);

    // Requirements are checked in order, and the first one not met ends with false; null entries
    // are skipped.
    for (const productInfo_t *required : std::as_const(pkg->requiredProducts)) {
        if (!required)
            continue;
        bool satisfied = false;
        QList<installedProductInfo_t> products;
        if (GetInstalledProduct(required->upgradeCode, products)) {
            TraceLine(QStringLiteral("Required product was found installed!"));
            // Only the first related product listed is checked against the bounds.
            const installedProductInfo_t &installed = products.first();
            TraceLine(QStringLiteral("Version check for installed product:"));
            TraceLine(QStringLiteral("Installed: ") + installed.version);
            TraceLine(QStringLiteral("Required min: ") + required->versionMin);
            TraceLine(QStringLiteral("Required max: ") + required->versionMax);
            bool minOk = true;
            if (!required->versionMin.isEmpty() && IsOlder(installed.version, required->versionMin)) {
                TraceLine(QStringLiteral("Min version check failed for required product:"));
                minOk = false;
            }
            bool maxOk = true;
            // A too-new installed product still passes when the backwards-compatible version
            // recorded for its product code is not newer than the maximum. Example: installed 3.0,
            // max 2.5, compatible 2.4 passes; with no recorded version it fails.
            if (!required->versionMax.isEmpty() && IsNewer(installed.version, required->versionMax)) {
                TraceLine(QStringLiteral("Max version check failed, checking backwards compatibility for:"));
                QString compatible;
                if (settings->ReadBackwardsCompatibilityVersion(installed.productCode, compatible)) {
                    TraceLine(QStringLiteral("Installed is backwards combatible to: ") + compatible);
                    maxOk = !IsNewer(compatible, required->versionMax);
                } else {
                    maxOk = false;
                }
                if (!maxOk)
                    TraceLine(QStringLiteral("Max version check failed for required product:"));
            }
            satisfied = minOk && maxOk;
        }

        // A requirement not met by what is installed can still be met by a package in the list
        // with the same upgrade code, compared without regard to case.
        if (!satisfied) {
            pkgInfo_t *candidate = nullptr;
            for (uint i = 0; i < settings->GetNumberOfPackages() && !candidate; ++i) {
                pkgInfo_t *other = nullptr;
                if (!settings->GetPackage(i, other) || !other)
                    continue;
                if (other->upgradeCode.compare(required->upgradeCode, Qt::CaseInsensitive) != 0)
                    continue;
                // The first record that is selected, or, when the main package is being checked, a
                // hidden one with action state 0, becomes the candidate; unselected records are
                // passed over.
                if (other->selected || (examinesMain && other->type == PKG_TYPE_HIDDEN && other->actionState == 0))
                    candidate = other;
            }
            if (candidate) {
                TraceLine(QStringLiteral("Required product was found among selected packages."));
                TraceLine(QStringLiteral("Version check for selected product:"));
                TraceLine(QStringLiteral("Selected: ") + candidate->version);
                // Same bounds as for the installed product, with the candidate's own
                // backwardCompatibleToVersion standing in for the recorded version.
                const bool minOk = required->versionMin.isEmpty() || !IsOlder(candidate->version, required->versionMin);
                bool maxOk = required->versionMax.isEmpty() || !IsNewer(candidate->version, required->versionMax);
                if (!maxOk && !candidate->backwardCompatibleToVersion.isEmpty()) {
                    TraceLine(QStringLiteral("Selected is backwards combatible to: ")
                              + candidate->backwardCompatibleToVersion);
                    maxOk = !IsNewer(candidate->backwardCompatibleToVersion, required->versionMax);
                }
                if (!maxOk)
                    TraceLine(QStringLiteral("Max version check failed for:"));
                satisfied = minOk && maxOk;
            }
        }
        if (!satisfied)
            return trace.Return(false);
    }
    return trace.Return(true);
}

int CInstallationPackageHandler::CheckForBlockingProducts(pkgInfo_t *pkg, CInstallationSettings *settings,
                                                          QString &name, QString &version)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::CheckForBlockingProducts()"));
    // Results: 0 not blocked, 1 blocked, 2 blocked with a version message. name and version are
    // set only for 1 and 2.
    if (!pkg || pkg->blockingProducts.isEmpty())
        return trace.Return(0);
    for (const productInfo_t *blocking : std::as_const(pkg->blockingProducts)) {
        // Entries with no upgrade code are skipped; blocking products are checked in order, and
        // the first hit returns.
        if (!blocking || blocking->upgradeCode.isEmpty())
            continue;
        const bool hasMin = !blocking->versionMin.isEmpty();
        const bool hasMax = !blocking->versionMax.isEmpty();

        QList<installedProductInfo_t> products;
        if (GetInstalledProduct(blocking->upgradeCode, products)) {
            // Installed in any version, it blocks; a single bound only
            // chooses the kind of message.
            const installedProductInfo_t &installed = products.first();
            int result = 1;
            // Example: only a minimum of 2.0, with 1.5 installed, gives 2. With both bounds, or
            // with none, an installed product always gives 1.
            if (hasMin && !hasMax && IsOlder(installed.version, blocking->versionMin)) {
                TraceLine(QStringLiteral("Min version check failed for blocking product:"));
                result = 2;
            } else if (hasMax && !hasMin && IsNewer(installed.version, blocking->versionMax)) {
                TraceLine(QStringLiteral("Max version check failed for blocking product:"));
                result = 2;
            }
            if (result == 2) {
                TraceLine(QStringLiteral("Name: ") + installed.name);
                TraceLine(QStringLiteral("Blocking: ") + blocking->versionMin + QLatin1Char('-') + blocking->versionMax);
                TraceLine(QStringLiteral("Installed: ") + installed.version);
            }
            name = installed.name;
            version = installed.version;
            return trace.Return(result);
        }

        // When it is not installed, selected packages in the list with exactly the same upgrade
        // code, case included, are checked.
        for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
            pkgInfo_t *other = nullptr;
            if (!settings->GetPackage(i, other) || !other || other->upgradeCode != blocking->upgradeCode
                || !other->selected)
                continue;
            int result = 0;
            // Both bounds always block with 1. A single minimum blocks with 2 unless the selected
            // version is older than it, and a single maximum blocks with 2 unless the version is
            // newer. With no bounds the result stays 0. Example: min 2.0 with 1.5 selected gives
            // 0.
            if (hasMin && hasMax)
                result = 1;
            else if (hasMin)
                result = IsOlder(other->version, blocking->versionMin) ? 0 : 2;
            else if (hasMax)
                result = IsNewer(other->version, blocking->versionMax) ? 0 : 2;
            if (result != 0) {
                TraceLine(QStringLiteral("Name: ") + other->packageName);
                TraceLine(QStringLiteral("Blocking: ") + blocking->versionMin + QLatin1Char('-') + blocking->versionMax);
                TraceLine(QStringLiteral("Selected: ") + other->version);
                name = other->packageName;
                version = other->version;
                return trace.Return(result);
            }
            break; // only the first selected record of the code counts
        }
    }
    return trace.Return(0);
}

// ---------------------------------------------------------------------------
// Package states

bool CInstallationPackageHandler::CheckHiddenPackageDependencies(pkgInfo_t *pkg, CInstallationSettings *settings)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::CheckHiddenPackageDependencies()"));
    // Only the main package can depend on hidden ones; any other package, or null, gives false.
    if (!pkg || pkg != MainPackage(settings))
        return trace.Return(false);
    for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *other = nullptr;
        if (!settings->GetPackage(i, other) || !other || other->type != PKG_TYPE_HIDDEN || other->failureIgnored)
            continue;
        // A hidden package whose failure is not ignored and whose action state is anything but 0
        // or 3 blocks the main package.
        if (other->actionState != 0 && other->actionState != 3)
            return trace.Return(true);
    }
    return trace.Return(false);
}

bool CInstallationPackageHandler::ValidatePackageStatus(pkgInfo_t *pkg, CInstallationSettings *settings)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::ValidatePackageStatus()"));
    // With no package given, each package in the list is validated in turn, and any change among
    // them is reported.
    if (!pkg) {
        TraceLine(QStringLiteral("CInstallationPackageHandler::ValidatePackageStatus - null pointer given"));
        bool changed = false;
        for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
            pkgInfo_t *each = nullptr;
            if (settings->GetPackage(i, each) && each)
                changed |= ValidatePackageStatus(each, settings);
        }
        return trace.Return(changed);
    }

    bool changed = false;
    for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *other = nullptr;
        // Packages sharing pkg's product code, pkg itself included, are left as they are.
        if (!settings->GetPackage(i, other) || !other || other->productCode == pkg->productCode)
            continue;
        TraceLine(QStringLiteral("CInstallationPackageHandler::ValidatePackageStatus -  checking package : ")
                  + other->packageName);
        const int state = GetPackageInstallState(other);
        QString name, version;
        // Marks a change only when the action state really differs from what the record held.
        auto setState = [&changed, other](int actionState) {
            if (other->actionState != actionState)
                changed = true;
            other->actionState = actionState;
        };
        // Order decides: a missing requirement gives 1, a blocker or an unmet hidden dependency
        // gives 2, and a package that is not installed gives 0. After that, a visible package gets
        // 3 if installed at its own or a newer version, and 0 if installed older.
        if (!CheckForRequiredProducts(other, settings)) {
            setState(1);
        } else if (CheckForBlockingProducts(other, settings, name, version) != 0
                   || CheckHiddenPackageDependencies(other, settings)) {
            setState(2);
        } else if (state == 0) {
            setState(0);
        } else if (other->type != PKG_TYPE_HIDDEN) {
            // Not counted as a change.
            other->actionState = (state == 2 || state == 3) ? 3 : 0;
        } else if (state == 3) {
            // A hidden package installed newer than itself gets 2 only if a backwards-compatible
            // version read for its upgrade code is newer than its own version. Hidden packages in
            // states 1 and 2 keep their action state.
            QString compatible;
            if (settings->ReadBackwardsCompatibilityVersion(other->upgradeCode, compatible)
                && IsNewer(compatible, other->version))
                setState(2);
        }
    }
    return trace.Return(changed);
}
