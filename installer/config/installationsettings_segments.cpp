// The segment readers of Configuration.icf besides GENERAL: packages,
// custom actions and the further segments.

#include "installationsettings.h"

#include "configkeys.h"
#include "settingsvalues_p.h"
#include "trace.h"
#include "unicodelinebuffer.h"

#include <QMutexLocker>

#include <limits>

using namespace icfvalue;

namespace {

// EXETIMEOUT is written in seconds and kept in milliseconds; values beyond
// the 32-bit range saturate instead of wrapping round.
qint32 SecondsToMilliseconds(qint32 seconds)
{
    // Multiplied in 64 bits so the product cannot overflow before the comparison. Example
    // 3,000,000 s gives 3,000,000,000 ms, above 2,147,483,647, so the maximum is returned.
    const qint64 ms = qint64(seconds) * 1000;
    if (ms > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (ms < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(ms);
}

// Maps an upper-case phase word found in EXECUTE to the custom-action list the action is filed
// into.
struct phaseName_t
{
    QLatin1String name;
    customActionPhase_t phase;
};

// Matched as substrings, so separators between the words do not matter; no word here is contained
// in another, so "BEFOREUNINSTALL" does not also match "BEFOREINSTALL".
constexpr phaseName_t kPhaseNames[] = {
    {QLatin1String("BEFOREINSTALL"), CA_PHASE_BEFORE_INSTALL},
    {QLatin1String("AFTERINSTALL"), CA_PHASE_AFTER_INSTALL},
    {QLatin1String("BEFOREREPAIR"), CA_PHASE_BEFORE_REPAIR},
    {QLatin1String("AFTERREPAIR"), CA_PHASE_AFTER_REPAIR},
    {QLatin1String("BEFOREUNINSTALL"), CA_PHASE_BEFORE_UNINSTALL},
    {QLatin1String("AFTERUNINSTALL"), CA_PHASE_AFTER_UNINSTALL},
};

} // namespace

// Decides the type as the PKG segment starts, so MAINPACKAGE, ADDONPACKAGES and THIRDPARTYPACKAGES
// only count when the GENERAL segment came earlier in the file.
pkgType_t CInstallationSettings::PackageTypeFor(int packageNumber, bool toPackageList)
{
    // Only the first install-list package with the main number becomes main; m_mainPackageFound
    // sends a later one with the same number to the checks below, and packages read with
    // toPackageList false never become main.
    if (toPackageList && !m_mainPackageFound && packageNumber == m_mainPackageNumber) {
        m_mainPackageFound = true;
        return PKG_TYPE_MAIN;
    }
    // Negative numbers skip both list lookups and end up hidden. Add-on is tested first, so a
    // number in both lists counts as add-on.
    if (packageNumber >= 0 && m_addOnPackageNumbers.contains(quint32(packageNumber)))
        return PKG_TYPE_ADDON;
    if (packageNumber >= 0 && m_thirdPartyPackageNumbers.contains(quint32(packageNumber)))
        return PKG_TYPE_THIRDPARTY;
    return PKG_TYPE_HIDDEN;
}

// Appends to the package every product whose rule names its number or carries the -1 wildcard.
// Only rules already read count, so a product segment affects just the PKG segments that follow
// it.
void CInstallationSettings::LinkProductRules(pkgInfo_t &pkg) const
{
    // The rules hold raw pointers to products owned by m_requiredProducts and m_blockingProducts;
    // the pointers stay valid only while those lists keep the products.
    auto link = [&pkg](const QList<productLink_t> &links, QList<productInfo_t *> &target) {
        for (const productLink_t &rule : links) {
            for (qint32 affected : rule.affectedPackages) {
                if (affected == pkg.packageNumber || affected == -1)
                    target.append(rule.product);
            }
        }
    };
    link(m_requiredLinks, pkg.requiredProducts);
    link(m_blockingLinks, pkg.blockingProducts);
}

void CInstallationSettings::ExtractPkgSettings(CUnicodeLineBuffer &buffer, int packageNumber, bool toPackageList)
{
    // PRODUCTCODE and PRODUCTGUID both lead to productCode, so either spelling fills it.
    static constexpr fieldKey_t<pkgInfo_t, QString> kTexts[] = {
        {icfkey::PACKAGECONFIGURL, &pkgInfo_t::packageConfigUrl},
        {icfkey::PACKAGEURL, &pkgInfo_t::packageUrl},
        {icfkey::PACKAGENAME, &pkgInfo_t::packageName},
        {icfkey::PACKAGEDIRECTORY, &pkgInfo_t::packageDirectory},
        {icfkey::VERSION, &pkgInfo_t::version},
        {icfkey::PATCHVERSION, &pkgInfo_t::patchVersion},
        {icfkey::USEFULLUPGRADE, &pkgInfo_t::useFullUpgrade},
        {icfkey::BACKWARDCOMPATIBLETOVERSION, &pkgInfo_t::backwardCompatibleToVersion},
        {icfkey::UPGRADECODE, &pkgInfo_t::upgradeCode},
        {icfkey::PRODUCTCODE, &pkgInfo_t::productCode},
        {icfkey::PRODUCTGUID, &pkgInfo_t::productCode},
        {icfkey::LANGFILEPREFIX, &pkgInfo_t::langFilePrefix},
        {icfkey::ICONFILE, &pkgInfo_t::iconFile},
        {icfkey::CUSTOMOPTIONS, &pkgInfo_t::customOptions},
        {icfkey::WAITFORWINDOW, &pkgInfo_t::waitForWindow},
    };
    static constexpr fieldKey_t<pkgInfo_t, bool> kFlags[] = {
        {icfkey::TRANSFORMSREQUIRED, &pkgInfo_t::transformsRequired},
        {icfkey::REPAIR, &pkgInfo_t::repairAllowed},
        {icfkey::FAILEDINSTALLATIONIGNORED, &pkgInfo_t::failureIgnored},
        {icfkey::REQUIREREBOOT, &pkgInfo_t::rebootRequired},
    };
    // Built on the heap so pkg keeps one address; the reference taken here stays valid after
    // record is moved into a list below.
    auto record = std::make_unique<pkgInfo_t>();
    pkgInfo_t &pkg = *record;
    pkg.packageNumber = packageNumber;
    // Set before the keys are read, from the number in the header.
    pkg.type = PackageTypeFor(packageNumber, toPackageList);

    ReadSegmentChecked(buffer, m_validator, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        // The table lookups run first; a key taken by either ends the callback, any other goes
        // down the chain below.
        if (KeepText(m_validator, pkg, kTexts, key, value, line, &pkg) || KeepFlag(pkg, kFlags, key, value))
            return;
        if (KeyIs(key, icfkey::PKGLANGUAGES)) {
            AppendNumberList(pkg.languages, value);
        } else if (KeyIs(key, icfkey::UNINSTALLMODE)) {
            // The presence flag is whatever CheckSetting reports; the mode is set from the text
            // regardless.
            pkg.uninstallModePresent = m_validator.CheckSetting(key, value, line, pkg.packageName, &pkg);
            // Compared without case: "always" gives ALWAYS and "If_Same_Version" gives
            // IF_SAME_VERSION; anything else, empty text included, falls back to NO with a trace.
            if (value.compare(QLatin1String("ALWAYS"), Qt::CaseInsensitive) == 0) {
                pkg.uninstallMode = UNINSTALL_MODE_ALWAYS;
            } else if (value.compare(QLatin1String("IF_SAME_VERSION"), Qt::CaseInsensitive) == 0) {
                pkg.uninstallMode = UNINSTALL_MODE_IF_SAME_VERSION;
            } else if (value.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0) {
                pkg.uninstallMode = UNINSTALL_MODE_NO;
            } else {
                pkg.uninstallMode = UNINSTALL_MODE_NO;
                TraceLine(QStringLiteral("Unknown uinstall mode: ") + value);
                TraceLine(QStringLiteral("Uninstall mode set to: UNINSTALL_MODE_NO"));
            }
        } else if (KeyIs(key, icfkey::REQUIREDDISKSPACE)) {
            m_validator.CheckNumericSetting(key, value, line, pkg.packageName, &pkg);
            pkg.requiredDiskSpace = Decimal(value);
        } else if (KeyIs(key, icfkey::PLATFORM)) {
            m_validator.CheckSetting(key, value, line, pkg.packageName, &pkg);
            pkg.platform = Platform(value);
            if (pkg.platform == PLATFORM_UNKNOWN)
                TraceLine(QStringLiteral("Unknown platform: ") + value);
        } else if (KeyIs(key, icfkey::TARGETOSS)) {
            // Each comma-separated part is checked on its own, then the whole text goes to
            // AddTargetOss.
            const QStringList parts = value.split(QLatin1Char(','));
            for (const QString &part : parts)
                m_validator.CheckSetting(key, part, line, pkg.packageName, &pkg);
            AddTargetOss(pkg.targetOSs, value);
        } else if (KeyIs(key, icfkey::EXETIMEOUT)) {
            m_validator.CheckNumericSetting(key, value, line, pkg.packageName, &pkg);
            // Decimal then SecondsToMilliseconds, so "30" is kept as 30000.
            pkg.exeTimeout = SecondsToMilliseconds(Decimal(value));
        } else {
            TraceLine(QStringLiteral("Unknown PKG setting: ") + key);
            m_validator.ReportUnknownSetting(key, icfsegment::PKG, line);
        }
    });

    // Linked before validation, so ValidatePackage sees the package's required and blocking
    // products.
    LinkProductRules(pkg);
    m_validator.ValidatePackage(pkg, packageNumber);
    // Install-list packages go through AdoptPackage into m_pkgBuffer; others join
    // m_webUpdatePackages under m_listMutex, the lock also taken for m_teasers.
    if (toPackageList) {
        m_pkgBuffer.push_back(AdoptPackage(std::move(record)));
    } else {
        const QMutexLocker locker(&m_listMutex);
        m_webUpdatePackages.push_back(std::move(record));
    }
}

void CInstallationSettings::ExtractCustomActionSettings(CUnicodeLineBuffer &buffer)
{
    static constexpr fieldKey_t<customActionInfo_t, QString> kTexts[] = {
        {icfkey::AFFECTEDPKG, &customActionInfo_t::affectedPackage},
        {icfkey::EXECUTE, &customActionInfo_t::executionPhases},
        {icfkey::FILENAME, &customActionInfo_t::fileName},
        {icfkey::COMMANDLINE, &customActionInfo_t::commandLine},
        {icfkey::ACCEPTEDRETURNVALUES, &customActionInfo_t::acceptedReturnValues},
        {icfkey::IGNORERETURNVALUE, &customActionInfo_t::ignoreReturnValue},
        {icfkey::ERRORID, &customActionInfo_t::errorId},
        {icfkey::COMPONENTPRODUCTCODE, &customActionInfo_t::componentProductCode},
        {icfkey::COMPONENTCODE, &customActionInfo_t::componentCode},
    };
    // One action per segment; fields keep their defaults for keys the segment lacks.
    customActionInfo_t action;
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        if (KeepText(m_validator, action, kTexts, key, value, line))
            return;
        if (KeyIs(key, icfkey::ESTIMATEDDURATION)) {
            m_validator.CheckNumericSetting(key, value, line);
            action.estimatedDuration = Decimal(value);
        } else if (KeyIs(key, icfkey::IGNOREINREBOOTCASE)) {
            action.ignoreInRebootCase = FlagOne(value);
        } else if (KeyIs(key, icfkey::PLATFORM)) {
            // An unknown platform is traced and leaves the earlier or default platform in place.
            const platform_t platform = Platform(value);
            if (platform != PLATFORM_UNKNOWN)
                action.platform = platform;
            else
                TraceLine(QStringLiteral("Unknown platform: ") + value);
        } else if (KeyIs(key, icfkey::TARGETOSS)) {
            AddTargetOss(action.targetOSs, value);
        }
        // Any other key is ignored without a message.
    });

    // Upper-cased so phase words match without case. Example "BeforeInstall, AfterRepair" files
    // one copy into CA_PHASE_BEFORE_INSTALL and one into CA_PHASE_AFTER_REPAIR; a value naming no
    // phase files the action nowhere, without a trace.
    const QString phases = action.executionPhases.toUpper();
    for (const phaseName_t &entry : kPhaseNames) {
        if (phases.contains(entry.name))
            m_customActions[entry.phase].append(action);
    }
}

void CInstallationSettings::ExtractOssupportSettings(CUnicodeLineBuffer &buffer)
{
    // Key order does not matter; the segment is judged only once it has been read in full.
    osSupportInfo_t osSupport;
    ReadSegmentChecked(buffer, m_validator, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        if (KeyIs(key, icfkey::REQUIREDSPLEVEL)) {
            m_validator.CheckNumericSetting(key, value, line);
            osSupport.requiredSpLevel = Decimal(value);
        } else if (KeyIs(key, icfkey::TARGETOS)) {
            m_validator.CheckSetting(key, value, line);
            // TARGET_OS_OTHER marks text TargetOs did not recognise; it is reported as a bad value
            // and leaves targetOs as it was.
            const targetOs_t os = TargetOs(value);
            if (os != TARGET_OS_OTHER) {
                osSupport.targetOs = os;
            } else {
                m_validator.ReportBadValue(key, line, value);
                TraceLine(QStringLiteral("Unknown target os: ") + value);
            }
        } else if (KeyIs(key, icfkey::PLATFORM)) {
            m_validator.CheckSetting(key, value, line);
            const platform_t platform = Platform(value);
            if (platform != PLATFORM_UNKNOWN)
                osSupport.platform = platform;
            else
                TraceLine(QStringLiteral("Unknown target system: ") + value);
        } else {
            TraceLine(QStringLiteral("Unknown OSSUPPORT setting: ") + key);
            m_validator.ReportUnknownSetting(key, icfsegment::OSSUPPORT, line);
        }
    });

    // Validated before the filter below, so the validator also sees segments that are then
    // dropped.
    m_validator.ValidateOsSupport(osSupport);
    // Kept only when targetOs and platform both differ from their unknown values; one missing or
    // unrecognised key drops the whole segment.
    if (osSupport.targetOs != TARGET_OS_OTHER && osSupport.platform != PLATFORM_UNKNOWN)
        m_osSupport.append(osSupport);
    else
        TraceLine(QStringLiteral("CInstallationSettings::ExtractOssupportSettings() Ignoring invalid ossupport segment!"));
}

// The header number plays no part; each accepted segment is appended in file order.
void CInstallationSettings::ExtractFontSettings(CUnicodeLineBuffer &buffer, int number)
{
    Q_UNUSED(number);
    static constexpr fieldKey_t<fontInfo_t, QString> kTexts[] = {
        {icfkey::TYPEFACENAME, &fontInfo_t::typefaceName},
        {icfkey::FILE, &fontInfo_t::file},
    };
    static constexpr fieldKey_t<fontInfo_t, qint32> kSizes[] = {
        {icfkey::SIZECAPTION, &fontInfo_t::sizeCaption},
        {icfkey::SIZEHEADING, &fontInfo_t::sizeHeading},
        {icfkey::SIZETEXT, &fontInfo_t::sizeText},
        {icfkey::SIZESMALLTEXT, &fontInfo_t::sizeSmallText},
        {icfkey::SIZETEASERTEXT, &fontInfo_t::sizeTeaserText},
    };
    fontInfo_t font;
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        if (KeepText(m_validator, font, kTexts, key, value, line)
            || KeepDecimal(m_validator, font, kSizes, key, value, line))
            return;
        if (KeyIs(key, icfkey::LANGUAGES))
            AppendNumberList(font.languages, value);
        else
            TraceLine(QStringLiteral("Unknown FONT setting: ") + key);
    });

    // The typeface name of a Windows font is at most 32 characters long.
    if (!font.typefaceName.isEmpty() && font.typefaceName.size() <= 32)
        m_fonts.append(font);
    else
        TraceLine(QStringLiteral("CInstallationSettings::ExtractFontSettings() Ignoring invalid font segment!"));
}

void CInstallationSettings::ExtractTeaserSettings(CUnicodeLineBuffer &buffer)
{
    static constexpr fieldKey_t<teaserInfo_t, QString> kTexts[] = {
        {icfkey::PICTUREFILE, &teaserInfo_t::pictureFile},
        {icfkey::PICTUREFILERTL, &teaserInfo_t::pictureFileRtl},
        {icfkey::TEXTFILE, &teaserInfo_t::textFile},
        {icfkey::FONTFILE, &teaserInfo_t::fontFile},
        {icfkey::FONTSIZE, &teaserInfo_t::fontSize},
    };
    // A teaser needs PICTUREFILE; without it the segment is dropped after reading, without a
    // trace.
    teaserInfo_t teaser;
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        if (!KeepText(m_validator, teaser, kTexts, key, value, buffer.GetLineNumber()))
            TraceLine(QStringLiteral("Unknown teaser setting: ") + key);
    });

    if (teaser.pictureFile.isEmpty())
        return;
    // Appended under m_listMutex, the same lock taken for m_webUpdatePackages.
    const QMutexLocker locker(&m_listMutex);
    m_teasers.append(teaser);
}

void CInstallationSettings::ExtractAutostartSettings(CUnicodeLineBuffer &buffer)
{
    static constexpr fieldKey_t<autostartInfo_t, QString> kTexts[] = {
        {icfkey::COMPONENTCODE, &autostartInfo_t::componentCode},
        {icfkey::PRODUCTCODE, &autostartInfo_t::productCode},
        {icfkey::COMMANDLINE, &autostartInfo_t::commandLine},
    };
    static constexpr fieldKey_t<autostartInfo_t, bool> kFlags[] = {
        {icfkey::INCLUDEINREBOOT, &autostartInfo_t::includeInReboot},
        {icfkey::INCLUDEINNOREBOOT, &autostartInfo_t::includeInNoReboot},
    };
    autostartInfo_t autostart;
    ReadSegmentChecked(buffer, m_validator, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        // Keys outside both tables are reported to the validator without a trace line.
        if (!KeepText(m_validator, autostart, kTexts, key, value, line) && !KeepFlag(autostart, kFlags, key, value))
            m_validator.ReportUnknownSetting(key, icfsegment::AUTOSTART, line);
    });

    // Appended after validation whatever the validator found.
    m_validator.ValidateAutostart(autostart);
    m_autostarts.append(autostart);
}

void CInstallationSettings::ExtractWebUpdateSettings(CUnicodeLineBuffer &buffer)
{
    // All three values are kept as text, the timeout included; keys outside the table are dropped
    // without a message, as the result of KeepText is not looked at.
    static constexpr fieldKey_t<CInstallationSettings, QString> kTexts[] = {
        {icfkey::ENABLED, &CInstallationSettings::m_wuEnabled},
        {icfkey::CONNECTIONTIMEOUTINSECONDS, &CInstallationSettings::m_wuTimeout},
        {icfkey::INSTALLERCONFIGURL, &CInstallationSettings::m_wuUrl},
    };
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        KeepText(m_validator, *this, kTexts, key, value, buffer.GetLineNumber());
    });
    m_validator.ValidateWebUpdate();
}

void CInstallationSettings::ExtractInternalSettings(CUnicodeLineBuffer &buffer)
{
    // The value parameter is unnamed: no INTERNAL value is kept.
    ReadSegment(buffer, [&](const QString &key, const QString &) {
        // _INSTALLSOURCE is accepted and not kept.
        if (!KeyIs(key, icfkey::INSTALLSOURCE))
            TraceLine(QStringLiteral("Unknown Internal setting: ") + key);
    });
}

void CInstallationSettings::ExtractCleanCacheSettings(CUnicodeLineBuffer &buffer)
{
    // Written straight into this object, so a later CLEANCACHE segment overwrites a key set by an
    // earlier one.
    static constexpr fieldKey_t<CInstallationSettings, bool> kFlags[] = {
        {icfkey::BEFOREINSTALLATION, &CInstallationSettings::m_cleanCacheBeforeInstallation},
        {icfkey::AFTERINSTALLATION, &CInstallationSettings::m_cleanCacheAfterInstallation},
        {icfkey::BEFOREUNINSTALLATION, &CInstallationSettings::m_cleanCacheBeforeUninstallation},
        {icfkey::AFTERUNINSTALLATION, &CInstallationSettings::m_cleanCacheAfterUninstallation},
    };
    ReadSegmentChecked(buffer, m_validator, [&](const QString &key, const QString &value) {
        if (KeepFlag(*this, kFlags, key, value))
            return;
        TraceLine(QStringLiteral("Unknown Internal setting: ") + key);
        m_validator.ReportUnknownSetting(key, icfsegment::CLEANCACHE, buffer.GetLineNumber());
    });
}

void CInstallationSettings::ExtractProductSettings(CUnicodeLineBuffer &buffer, const configSegmentInfo_t &segment)
{
    static constexpr fieldKey_t<productInfo_t, QString> kTexts[] = {
        {icfkey::UPGRADECODE, &productInfo_t::upgradeCode},
        {icfkey::VERSIONMIN, &productInfo_t::versionMin},
        {icfkey::VERSIONMAX, &productInfo_t::versionMax},
    };
    // Owned here until moved into a product list; link keeps a raw pointer that stays valid
    // because moving the unique_ptr does not move the product.
    auto product = std::make_unique<productInfo_t>();
    QList<quint32> affected;
    // affectedGiven tells an absent AFFECTEDPKGS from one whose value yields no package;
    // affectedText keeps the last value only for the trace.
    bool affectedGiven = false;
    QString affectedText;

    ReadSegmentChecked(buffer, m_validator, [&](const QString &key, const QString &value) {
        if (KeepText(m_validator, *product, kTexts, key, value, buffer.GetLineNumber()))
            return;
        if (KeyIs(key, icfkey::AFFECTEDPKGS)) {
            affectedGiven = true;
            affectedText = value;
            AppendPackageList(affected, value);
        }
    });

    productLink_t link;
    link.product = product.get();
    // Stored signed so -1 can serve as the wildcard beside real package numbers.
    for (quint32 number : std::as_const(affected))
        link.affectedPackages.append(qint32(number));
    if (!affectedGiven) {
        // Without AFFECTEDPKGS the rule concerns every package read after it.
        link.affectedPackages.append(-1);
    } else if (affected.isEmpty()) {
        // A value that names no package must not widen the rule to all.
        TraceLine(QStringLiteral("CInstallationSettings::ExtractProductSettings(): AFFECTEDPKGS names no package: ")
                  + affectedText);
    }

    // Only BLOCKINGPRODUCT goes to the blocking lists; any other type passed in is filed as a
    // required product.
    if (segment.type == CONFIG_SEGMENT_BLOCKINGPRODUCT) {
        m_blockingLinks.append(link);
        m_validator.ValidateBlockingProduct(*product);
        m_blockingProducts.push_back(std::move(product));
    } else {
        m_requiredLinks.append(link);
        m_validator.ValidateRequiredProduct(*product);
        m_requiredProducts.push_back(std::move(product));
    }
}
