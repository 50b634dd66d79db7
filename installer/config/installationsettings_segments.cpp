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
    const qint64 ms = qint64(seconds) * 1000;
    if (ms > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (ms < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(ms);
}

struct phaseName_t
{
    QLatin1String name;
    customActionPhase_t phase;
};

constexpr phaseName_t kPhaseNames[] = {
    {QLatin1String("BEFOREINSTALL"), CA_PHASE_BEFORE_INSTALL},
    {QLatin1String("AFTERINSTALL"), CA_PHASE_AFTER_INSTALL},
    {QLatin1String("BEFOREREPAIR"), CA_PHASE_BEFORE_REPAIR},
    {QLatin1String("AFTERREPAIR"), CA_PHASE_AFTER_REPAIR},
    {QLatin1String("BEFOREUNINSTALL"), CA_PHASE_BEFORE_UNINSTALL},
    {QLatin1String("AFTERUNINSTALL"), CA_PHASE_AFTER_UNINSTALL},
};

} // namespace

pkgType_t CInstallationSettings::PackageTypeFor(int packageNumber, bool toPackageList)
{
    if (toPackageList && !m_mainPackageFound && packageNumber == m_mainPackageNumber) {
        m_mainPackageFound = true;
        return PKG_TYPE_MAIN;
    }
    if (packageNumber >= 0 && m_addOnPackageNumbers.contains(quint32(packageNumber)))
        return PKG_TYPE_ADDON;
    if (packageNumber >= 0 && m_thirdPartyPackageNumbers.contains(quint32(packageNumber)))
        return PKG_TYPE_THIRDPARTY;
    return PKG_TYPE_HIDDEN;
}

void CInstallationSettings::LinkProductRules(pkgInfo_t &pkg) const
{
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
    auto record = std::make_unique<pkgInfo_t>();
    pkgInfo_t &pkg = *record;
    pkg.packageNumber = packageNumber;
    pkg.type = PackageTypeFor(packageNumber, toPackageList);

    auto applyKey = [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        auto check = [&]() { return m_validator.CheckSetting(key, value, line, pkg.packageName, &pkg); };
        auto text = [&](QString &field) {
            check();
            field = value;
        };

        if (KeyIs(key, icfkey::PACKAGECONFIGURL))
            text(pkg.packageConfigUrl);
        else if (KeyIs(key, icfkey::PACKAGEURL))
            text(pkg.packageUrl);
        else if (KeyIs(key, icfkey::PACKAGENAME))
            text(pkg.packageName);
        else if (KeyIs(key, icfkey::PACKAGEDIRECTORY))
            text(pkg.packageDirectory);
        else if (KeyIs(key, icfkey::VERSION))
            text(pkg.version);
        else if (KeyIs(key, icfkey::PATCHVERSION))
            text(pkg.patchVersion);
        else if (KeyIs(key, icfkey::USEFULLUPGRADE))
            text(pkg.useFullUpgrade);
        else if (KeyIs(key, icfkey::BACKWARDCOMPATIBLETOVERSION))
            text(pkg.backwardCompatibleToVersion);
        else if (KeyIs(key, icfkey::UPGRADECODE))
            text(pkg.upgradeCode);
        else if (KeyIs(key, icfkey::PRODUCTCODE) || KeyIs(key, icfkey::PRODUCTGUID))
            text(pkg.productCode);
        else if (KeyIs(key, icfkey::LANGFILEPREFIX))
            text(pkg.langFilePrefix);
        else if (KeyIs(key, icfkey::ICONFILE))
            text(pkg.iconFile);
        else if (KeyIs(key, icfkey::PKGLANGUAGES))
            AppendNumberList(pkg.languages, value);
        else if (KeyIs(key, icfkey::UNINSTALLMODE)) {
            pkg.uninstallModePresent = check();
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
            check();
            pkg.platform = Platform(value);
            if (pkg.platform == PLATFORM_UNKNOWN)
                TraceLine(QStringLiteral("Unknown platform: ") + value);
        } else if (KeyIs(key, icfkey::TARGETOSS)) {
            const QStringList parts = value.split(QLatin1Char(','));
            for (const QString &part : parts)
                m_validator.CheckSetting(key, part, line, pkg.packageName, &pkg);
            AddTargetOss(pkg.targetOSs, value);
        } else if (KeyIs(key, icfkey::CUSTOMOPTIONS))
            text(pkg.customOptions);
        else if (KeyIs(key, icfkey::TRANSFORMSREQUIRED))
            pkg.transformsRequired = FlagOne(value);
        else if (KeyIs(key, icfkey::REPAIR))
            pkg.repairAllowed = FlagOne(value);
        else if (KeyIs(key, icfkey::FAILEDINSTALLATIONIGNORED))
            pkg.failureIgnored = FlagOne(value);
        else if (KeyIs(key, icfkey::EXETIMEOUT)) {
            m_validator.CheckNumericSetting(key, value, line, pkg.packageName, &pkg);
            pkg.exeTimeout = SecondsToMilliseconds(Decimal(value));
        } else if (KeyIs(key, icfkey::WAITFORWINDOW))
            text(pkg.waitForWindow);
        else if (KeyIs(key, icfkey::REQUIREREBOOT))
            pkg.rebootRequired = FlagOne(value);
        else {
            TraceLine(QStringLiteral("Unknown PKG setting: ") + key);
            m_validator.ReportUnknownSetting(key, icfsegment::PKG, line);
        }
    };
    auto badLine = [&](const QString &line) { m_validator.ReportBadLine(line, buffer.GetLineNumber()); };
    ReadSegment(buffer, applyKey, badLine);

    LinkProductRules(pkg);
    m_validator.ValidatePackage(pkg, packageNumber);
    if (toPackageList) {
        m_pkgBuffer.push_back(AdoptPackage(std::move(record)));
    } else {
        const QMutexLocker locker(&m_listMutex);
        m_webUpdatePackages.push_back(std::move(record));
    }
}

void CInstallationSettings::ExtractCustomActionSettings(CUnicodeLineBuffer &buffer)
{
    customActionInfo_t action;
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        auto text = [&](QString &field) {
            m_validator.CheckSetting(key, value, line);
            field = value;
        };

        if (KeyIs(key, icfkey::AFFECTEDPKG))
            text(action.affectedPackage);
        else if (KeyIs(key, icfkey::EXECUTE))
            text(action.executionPhases);
        else if (KeyIs(key, icfkey::FILENAME))
            text(action.fileName);
        else if (KeyIs(key, icfkey::COMMANDLINE))
            text(action.commandLine);
        else if (KeyIs(key, icfkey::ACCEPTEDRETURNVALUES))
            text(action.acceptedReturnValues);
        else if (KeyIs(key, icfkey::IGNORERETURNVALUE))
            text(action.ignoreReturnValue);
        else if (KeyIs(key, icfkey::ERRORID))
            text(action.errorId);
        else if (KeyIs(key, icfkey::COMPONENTPRODUCTCODE))
            text(action.componentProductCode);
        else if (KeyIs(key, icfkey::COMPONENTCODE))
            text(action.componentCode);
        else if (KeyIs(key, icfkey::ESTIMATEDDURATION)) {
            m_validator.CheckNumericSetting(key, value, line);
            action.estimatedDuration = Decimal(value);
        } else if (KeyIs(key, icfkey::IGNOREINREBOOTCASE))
            action.ignoreInRebootCase = FlagOne(value);
        else if (KeyIs(key, icfkey::PLATFORM)) {
            const platform_t platform = Platform(value);
            if (platform != PLATFORM_UNKNOWN)
                action.platform = platform;
            else
                TraceLine(QStringLiteral("Unknown platform: ") + value);
        } else if (KeyIs(key, icfkey::TARGETOSS))
            AddTargetOss(action.targetOSs, value);
        // Any other key is ignored without a message.
    });

    const QString phases = action.executionPhases.toUpper();
    for (const phaseName_t &entry : kPhaseNames) {
        if (phases.contains(entry.name))
            m_customActions[entry.phase].append(action);
    }
}

void CInstallationSettings::ExtractOssupportSettings(CUnicodeLineBuffer &buffer)
{
    osSupportInfo_t osSupport;
    auto applyKey = [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        if (KeyIs(key, icfkey::REQUIREDSPLEVEL)) {
            m_validator.CheckNumericSetting(key, value, line);
            osSupport.requiredSpLevel = Decimal(value);
        } else if (KeyIs(key, icfkey::TARGETOS)) {
            m_validator.CheckSetting(key, value, line);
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
    };
    auto badLine = [&](const QString &line) { m_validator.ReportBadLine(line, buffer.GetLineNumber()); };
    ReadSegment(buffer, applyKey, badLine);

    m_validator.ValidateOsSupport(osSupport);
    if (osSupport.targetOs != TARGET_OS_OTHER && osSupport.platform != PLATFORM_UNKNOWN)
        m_osSupport.append(osSupport);
    else
        TraceLine(QStringLiteral("CInstallationSettings::ExtractOssupportSettings() Ignoring invalid ossupport segment!"));
}

void CInstallationSettings::ExtractFontSettings(CUnicodeLineBuffer &buffer, int number)
{
    Q_UNUSED(number);
    fontInfo_t font;
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        auto size = [&](qint32 &field) {
            m_validator.CheckNumericSetting(key, value, line);
            field = Decimal(value);
        };
        if (KeyIs(key, icfkey::TYPEFACENAME)) {
            m_validator.CheckSetting(key, value, line);
            font.typefaceName = value;
        } else if (KeyIs(key, icfkey::FILE)) {
            m_validator.CheckSetting(key, value, line);
            font.file = value;
        } else if (KeyIs(key, icfkey::SIZECAPTION))
            size(font.sizeCaption);
        else if (KeyIs(key, icfkey::SIZEHEADING))
            size(font.sizeHeading);
        else if (KeyIs(key, icfkey::SIZETEXT))
            size(font.sizeText);
        else if (KeyIs(key, icfkey::SIZESMALLTEXT))
            size(font.sizeSmallText);
        else if (KeyIs(key, icfkey::SIZETEASERTEXT))
            size(font.sizeTeaserText);
        else if (KeyIs(key, icfkey::LANGUAGES))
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
    teaserInfo_t teaser;
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        auto text = [&](QString &field) {
            m_validator.CheckSetting(key, value, line);
            field = value;
        };
        if (KeyIs(key, icfkey::PICTUREFILE))
            text(teaser.pictureFile);
        else if (KeyIs(key, icfkey::PICTUREFILERTL))
            text(teaser.pictureFileRtl);
        else if (KeyIs(key, icfkey::TEXTFILE))
            text(teaser.textFile);
        else if (KeyIs(key, icfkey::FONTFILE))
            text(teaser.fontFile);
        else if (KeyIs(key, icfkey::FONTSIZE))
            text(teaser.fontSize);
        else
            TraceLine(QStringLiteral("Unknown teaser setting: ") + key);
    });

    if (teaser.pictureFile.isEmpty())
        return;
    const QMutexLocker locker(&m_listMutex);
    m_teasers.append(teaser);
}

void CInstallationSettings::ExtractAutostartSettings(CUnicodeLineBuffer &buffer)
{
    autostartInfo_t autostart;
    auto applyKey = [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        auto text = [&](QString &field) {
            m_validator.CheckSetting(key, value, line);
            field = value;
        };
        if (KeyIs(key, icfkey::COMPONENTCODE))
            text(autostart.componentCode);
        else if (KeyIs(key, icfkey::PRODUCTCODE))
            text(autostart.productCode);
        else if (KeyIs(key, icfkey::COMMANDLINE))
            text(autostart.commandLine);
        else if (KeyIs(key, icfkey::INCLUDEINREBOOT))
            autostart.includeInReboot = FlagOne(value);
        else if (KeyIs(key, icfkey::INCLUDEINNOREBOOT))
            autostart.includeInNoReboot = FlagOne(value);
        else
            m_validator.ReportUnknownSetting(key, icfsegment::AUTOSTART, line);
    };
    auto badLine = [&](const QString &line) { m_validator.ReportBadLine(line, buffer.GetLineNumber()); };
    ReadSegment(buffer, applyKey, badLine);

    m_validator.ValidateAutostart(autostart);
    m_autostarts.append(autostart);
}

void CInstallationSettings::ExtractWebUpdateSettings(CUnicodeLineBuffer &buffer)
{
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        auto text = [&](QString &field) {
            m_validator.CheckSetting(key, value, line);
            field = value;
        };
        if (KeyIs(key, icfkey::ENABLED))
            text(m_wuEnabled);
        else if (KeyIs(key, icfkey::CONNECTIONTIMEOUTINSECONDS))
            text(m_wuTimeout);
        else if (KeyIs(key, icfkey::INSTALLERCONFIGURL))
            text(m_wuUrl);
    });
    m_validator.ValidateWebUpdate();
}

void CInstallationSettings::ExtractInternalSettings(CUnicodeLineBuffer &buffer)
{
    ReadSegment(buffer, [&](const QString &key, const QString &) {
        // _INSTALLSOURCE is accepted and not kept.
        if (!KeyIs(key, icfkey::INSTALLSOURCE))
            TraceLine(QStringLiteral("Unknown Internal setting: ") + key);
    });
}

void CInstallationSettings::ExtractCleanCacheSettings(CUnicodeLineBuffer &buffer)
{
    auto applyKey = [&](const QString &key, const QString &value) {
        if (KeyIs(key, icfkey::BEFOREINSTALLATION))
            m_cleanCacheBeforeInstallation = FlagOne(value);
        else if (KeyIs(key, icfkey::AFTERINSTALLATION))
            m_cleanCacheAfterInstallation = FlagOne(value);
        else if (KeyIs(key, icfkey::BEFOREUNINSTALLATION))
            m_cleanCacheBeforeUninstallation = FlagOne(value);
        else if (KeyIs(key, icfkey::AFTERUNINSTALLATION))
            m_cleanCacheAfterUninstallation = FlagOne(value);
        else {
            TraceLine(QStringLiteral("Unknown Internal setting: ") + key);
            m_validator.ReportUnknownSetting(key, icfsegment::CLEANCACHE, buffer.GetLineNumber());
        }
    };
    auto badLine = [&](const QString &line) { m_validator.ReportBadLine(line, buffer.GetLineNumber()); };
    ReadSegment(buffer, applyKey, badLine);
}

void CInstallationSettings::ExtractProductSettings(CUnicodeLineBuffer &buffer, const configSegmentInfo_t &segment)
{
    auto product = std::make_unique<productInfo_t>();
    QList<quint32> affected;
    bool affectedGiven = false;
    QString affectedText;

    auto applyKey = [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        auto text = [&](QString &field) {
            m_validator.CheckSetting(key, value, line);
            field = value;
        };
        if (KeyIs(key, icfkey::UPGRADECODE))
            text(product->upgradeCode);
        else if (KeyIs(key, icfkey::VERSIONMIN))
            text(product->versionMin);
        else if (KeyIs(key, icfkey::VERSIONMAX))
            text(product->versionMax);
        else if (KeyIs(key, icfkey::AFFECTEDPKGS)) {
            affectedGiven = true;
            affectedText = value;
            AppendPackageList(affected, value);
        }
    };
    auto badLine = [&](const QString &line) { m_validator.ReportBadLine(line, buffer.GetLineNumber()); };
    ReadSegment(buffer, applyKey, badLine);

    productLink_t link;
    link.product = product.get();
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
