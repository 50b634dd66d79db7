/*
 * Turns findings about a configuration into events. Every check ends in Report, which fills a
 * validationEvent_t with a severity, a message number and up to four text arguments and adds it to
 * m_log. CheckSetting and CheckNumericSetting judge one key's value while it is read. The Validate
 * methods check a finished segment for values that are still empty, and ValidateCrossReferences
 * compares segments once the whole model has been read. Numbers in messages are written in
 * decimal, and systems and platforms by OsWord and PlatformWord.
 */
#include "validator.h"

#include "installationsettings.h"
#include "settingsvalues_p.h"

#include <QSet>

namespace {

QString Number(qint64 value)
{
    return QString::number(value);
}

bool KeyIs(const QString &key, const char *name)
{
    // Key names match without regard to case: "mainpackage" counts as MAINPACKAGE.
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The value read as a decimal integer from its start, as the C runtime's
// atoi reads it: blanks skipped, an optional sign, digits up to the first
// other character, 0 without any.
qint64 LeadingInteger(const QString &value)
{
    qsizetype i = 0;
    // Space and the control characters 9 to 13 (tab to CR) are the blanks skipped.
    while (i < value.size() && (value.at(i) == QLatin1Char(' ') || (value.at(i).unicode() >= 9 && value.at(i).unicode() <= 13)))
        ++i;
    bool negative = false;
    if (i < value.size() && (value.at(i) == QLatin1Char('+') || value.at(i) == QLatin1Char('-'))) {
        negative = value.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 number = 0;
    while (i < value.size() && value.at(i) >= QLatin1Char('0') && value.at(i) <= QLatin1Char('9')) {
        // Once the number reaches 2^40, further digits are passed over but not added, so a very
        // long digit run stops growing instead of overflowing; "12abc" gives 12, " -7" gives -7.
        if (number < (qint64(1) << 40))
            number = number * 10 + (value.at(i).unicode() - '0');
        ++i;
    }
    return negative ? -number : number;
}

} // namespace

CValidator::CValidator(const CEventLog &log)
    : m_log(log)
{
}

QString CValidator::OsWord(int targetOs)
{
    // Only 1 to 4 reach a package's systems; any other value is named by
    // its number.
    const QString word = icfvalue::WordFor(icfvalue::kOsWords, targetOs);
    // A null word falls back to the decimal number, so the message still names the value.
    return word.isNull() ? Number(targetOs) : word;
}

QString CValidator::PlatformWord(int platform)
{
    const QString word = icfvalue::WordFor(icfvalue::kPlatformWords, platform);
    return word.isNull() ? Number(platform) : word;
}

void CValidator::Report(int severity, int messageId, const QString &a1, const QString &a2, const QString &a3,
                        const QString &a4)
{
    validationEvent_t event;
    event.severity = severity;
    // The four arguments fill args in order; arguments that are not given arrive as empty QStrings
    // through Report's defaults.
    event.reserved = 0;
    event.messageId = messageId;
    event.args[0] = a1;
    event.args[1] = a2;
    event.args[2] = a3;
    event.args[3] = a4;
    m_log.AddEvent(event);
}

void CValidator::ReportUnknownSetting(const QString &key, const QString &segmentName, int line)
{
    // Severity 1, message 2032; the arguments are the key, the line number and the segment name,
    // in that order.
    Report(1, 2032, key, Number(line), segmentName);
}

void CValidator::ReportBadLine(const QString &lineText, int line)
{
    Report(1, 2039, lineText, Number(line));
}

void CValidator::ReportBadValue(const QString &key, int line, const QString &value)
{
    Report(2, 2045, key, Number(line), value);
}

bool CValidator::CheckSetting(const QString &key, const QString &value, int line, const QString &packageName,
                              const pkgInfo_t *pkg)
{
    // CONFIGFILEVERSION takes any value.
    if (KeyIs(key, "CONFIGFILEVERSION"))
        return true;
    if (KeyIs(key, "TARGETFOLDER"))
        return true; // every folder is accepted
    if (KeyIs(key, "MAINPACKAGE")) {
        // "PKG" in any case, followed by at least one decimal digit and nothing else. "pkg12"
        // passes, while "PKG" and "PKG1a" draw severity 3, message 2031.
        bool ok = value.size() > 3 && value.startsWith(QLatin1String("PKG"), Qt::CaseInsensitive);
        for (qsizetype i = 3; ok && i < value.size(); ++i)
            ok = value.at(i) >= QLatin1Char('0') && value.at(i) <= QLatin1Char('9');
        if (!ok)
            Report(3, 2031, key, Number(line), value);
        return ok;
    }
    if (KeyIs(key, "TEASERRECURRINGPERIOD")) {
        // Only exactly 0 is reported. A negative value such as "-5" answers false without an
        // event, and "30days" reads as 30 and passes.
        const qint64 period = LeadingInteger(value);
        if (period == 0)
            Report(2, 2045, QStringLiteral("TEASERRECURRINGPERIOD"), Number(line), value);
        return period > 0;
    }
    if (KeyIs(key, "UNINSTALLMODE")) {
        // Compared with case, unlike the key: "always" fails. Message 2054 lists the accepted
        // words as its fourth argument.
        if (value == QLatin1String("ALWAYS") || value == QLatin1String("NO")
            || value == QLatin1String("IF_SAME_VERSION"))
            return true;
        Report(2, 2054, QStringLiteral("UNINSTALLMODE"), Number(line), value,
               QStringLiteral("ALWAYS, IF_SAME_VERSION, NO"));
        return false;
    }
    if (KeyIs(key, "UPGRADECODE")) {
        // Only the length is checked: exactly 38 characters. The message names the package and the
        // line, not the value.
        if (value.size() == 38)
            return true;
        Report(1, 2061, packageName, Number(line));
        return false;
    }
    if (KeyIs(key, "PRODUCTCODE")) {
        if (value.size() == 38)
            return true;
        Report(1, 2062, packageName, Number(line));
        return false;
    }
    if (KeyIs(key, "REPAIR")) {
        // REPAIR is accepted only where pkg is null, that is outside the package reader; inside a
        // package it draws message 2068 with the package name.
        if (!pkg)
            return true;
        Report(1, 2068, packageName, Number(line));
        return false;
    }
    // Any other key answers false without an event.
    return false;
}

bool CValidator::CheckNumericSetting(const QString &key, const QString &value, int line,
                                     const QString &packageName, const pkgInfo_t *pkg)
{
    // An empty value passes the digit test and goes on to CheckSetting. A sign or a blank fails
    // it, and message 2039 carries the whole value.
    for (const QChar c : value) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            Report(1, 2039, value, Number(line));
            return false;
        }
    }
    return CheckSetting(key, value, line, packageName, pkg);
}

bool CValidator::Mandatory(bool missing, const QString &key, const QString &segmentName)
{
    if (missing)
        Report(2, 2030, key, segmentName);
    return !missing;
}

bool CValidator::Mandatory(const QString &segmentName, std::initializer_list<mandatoryKey_t> keys)
{
    bool result = true;
    for (const mandatoryKey_t &entry : keys)
        result = Mandatory(entry.missing, QLatin1String(entry.key), segmentName) && result;
    return result;
}

bool CValidator::ValidateGeneral(const CInstallationSettings *settings)
{
    // Without a model: false and no event.
    if (!settings)
        return false;
    const QString segment = QStringLiteral("GENERAL");
    bool result = true;
    QString targetFolder;
    bool fromCommandLine = false;
    settings->GetTargetFolder(targetFolder, fromCommandLine);
    result = Mandatory(settings->GetConfigFileVersion().isEmpty(), QStringLiteral("CONFIGFILEVERSION"), segment)
        && result;
    result = Mandatory(targetFolder.isEmpty(), QStringLiteral("TARGETFOLDER"), segment) && result;
    result = Mandatory(settings->GetManufacturer().isEmpty(), QStringLiteral("MANUFACTURER"), segment) && result;
    installerSilentMode_t silentMode;
    settings->GetSilentMode(silentMode);
    // The licence prefix and format are mandatory only when the silent mode's L flag is set.
    if (silentMode.L) {
        result = Mandatory(settings->GetEulaFilePrefix().isEmpty(), QStringLiteral("EULAFILEPREFIX"), segment)
            && result;
        result = Mandatory(settings->GetEulaFileFormat().isEmpty(), QStringLiteral("EULAFILEFORMAT"), segment)
            && result;
    }
    // Without the key the number stays below 1: the main package is missing.
    result = Mandatory(settings->GetMainPackageNumber() <= 0, QStringLiteral("MAINPACKAGE"), segment) && result;
    result = Mandatory(settings->GetNumberOfLanguages() == 0, QStringLiteral("LANGUAGES"), segment) && result;
    return result;
}

bool CValidator::ValidateWebUpdate(const CInstallationSettings *settings)
{
    if (!settings)
        return false;
    const QString segment = QStringLiteral("WEBUPDATE");
    QString enabled, timeout, url;
    settings->GetWebUpdateSettings(enabled, timeout, url);
    // ENABLED is always mandatory. The timeout and the URL are mandatory only when ENABLED is
    // exactly "1", so "true" or " 1" leave them unchecked.
    bool result = Mandatory(enabled.isEmpty(), QStringLiteral("ENABLED"), segment);
    if (enabled == QLatin1String("1")) {
        result = Mandatory(timeout.isEmpty(), QStringLiteral("CONNECTIONTIMEOUTINSECONDS"), segment) && result;
        result = Mandatory(url.isEmpty(), QStringLiteral("INSTALLERCONFIGURL"), segment) && result;
    }
    return result;
}

bool CValidator::ValidateBlockingProduct(const productInfo_t *product)
{
    if (!product)
        return false;
    // A blocking product needs only its upgrade code.
    return Mandatory(product->upgradeCode.isEmpty(), QStringLiteral("UPGRADECODE"), QStringLiteral("BLOCKINGPRODUCT"));
}

bool CValidator::ValidateRequiredProduct(const productInfo_t *product)
{
    // A null product answers false without an event; otherwise both keys are checked and reported
    // independently.
    return product
        && Mandatory(QStringLiteral("REQUIREDPRODUCT"),
                     {{product->upgradeCode.isEmpty(), "UPGRADECODE"}, {product->versionMax.isEmpty(), "VERSIONMAX"}});
}

bool CValidator::ValidateAutostart(const autostartInfo_t *autostart)
{
    return autostart
        && Mandatory(QStringLiteral("AUTOSTART"), {{autostart->componentCode.isEmpty(), "COMPONENTCODE"},
                                                   {autostart->productCode.isEmpty(), "PRODUCTCODE"}});
}

bool CValidator::ValidatePackage(const pkgInfo_t *pkg, int packageNumber)
{
    return pkg
        && Mandatory(QStringLiteral("PKG") + Number(packageNumber),
                     {{pkg->packageName.isEmpty(), "PACKAGENAME"},
                      {pkg->packageDirectory.isEmpty(), "PACKAGEDIRECTORY"},
                      {pkg->version.isEmpty(), "VERSION"},
                      {!pkg->uninstallModePresent, "UNINSTALLMODE"},
                      {pkg->upgradeCode.isEmpty(), "UPGRADECODE"},
                      {pkg->productCode.isEmpty(), "PRODUCTCODE"}});
}

bool CValidator::ValidateOsSupport(const osSupportInfo_t *osSupport)
{
    return osSupport
        && Mandatory(QStringLiteral("OSSUPPORT"), {{osSupport->targetOs == TARGET_OS_OTHER, "TARGETOS"},
                                                   {osSupport->platform == PLATFORM_UNKNOWN, "PLATFORM"}});
}

bool CValidator::ValidateCrossReferences(const CInstallationSettings *settings)
{
    // True without a model as in every other case: cross-segment findings are only reported.
    if (!settings)
        return true;

    // The package numbers that were read.
    QSet<qint32> packageNumbers;
    // The numbers are collected first so that the rules below can test membership; packages that
    // GetPackage cannot deliver are left out.
    for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (settings->GetPackage(i, pkg) && pkg)
            packageNumbers.insert(pkg->packageNumber);
    }

    // 1. The main package must have been read.
    const int mainNumber = settings->GetMainPackageNumber();
    if (!packageNumbers.contains(mainNumber))
        Report(2, 2046, Number(mainNumber));

    // 2. The default language must be one of the languages.
    const int defaultLanguage = settings->GetDefaultLanguage();
    // A default language of 0 is not checked.
    if (defaultLanguage != 0 && !settings->IsLanguageSupported(quint32(defaultLanguage)))
        Report(1, 2049, Number(defaultLanguage));

    // 3. Each supported system and platform once.
    QSet<int> seen;
    for (uint i = 0; i < settings->GetNumberOfSupportedOSs(); ++i) {
        osSupportInfo_t entry;
        if (!settings->GetOsSupport(i, entry))
            continue;
        // The key for a system and platform is the system times ten plus the platform, so each
        // combination seen is stored once.
        int pair = 0;
        QString platformWord;
        if (entry.targetOs == TARGET_OS_WIN2000) {
            // WIN2000 ignores its platform and always counts as 32, so two WIN2000 entries collide
            // whatever platforms they name.
            pair = TARGET_OS_WIN2000 * 10;
            platformWord = QStringLiteral("32");
        } else if ((entry.targetOs == TARGET_OS_WINXP || entry.targetOs == TARGET_OS_WINVISTA
                    || entry.targetOs == TARGET_OS_WIN7)
                   && (entry.platform == PLATFORM_32 || entry.platform == PLATFORM_64)) {
            pair = entry.targetOs * 10 + entry.platform;
            platformWord = PlatformWord(entry.platform);
        } else {
            // Other systems, and XP to 7 with a platform other than 32 or 64, are not checked for
            // repeats.
            continue;
        }
        if (seen.contains(pair)) {
            Report(2, 2089, QStringLiteral("OSSUPPORT"), OsWord(entry.targetOs), platformWord);
            // Only the first repeat is reported; the loop stops there.
            break;
        }
        seen.insert(pair);
    }

    // 4. and 5. The packages a product rule names must exist.
    const struct
    {
        bool blocking;
        int messageId;
    } rules[] = {{true, 2051}, {false, 2052}};
    for (const auto &rule : rules) {
        const uint count = settings->GetNumberOfProductLinks(rule.blocking);
        for (uint i = 0; i < count; ++i) {
            productInfo_t product;
            QList<qint32> packages;
            if (!settings->GetProductLink(rule.blocking, i, product, packages))
                continue;
            for (const qint32 number : std::as_const(packages)) {
                // A -1 in a link's package list is passed over and never looked up.
                if (number != -1 && !packageNumbers.contains(number))
                    Report(2, rule.messageId, product.upgradeCode, Number(number));
            }
        }
    }

    // 6. Package variants: their languages and systems.
    for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (!settings->GetPackage(i, pkg) || !pkg)
            continue;
        for (const pkgVariant_t &variant : std::as_const(pkg->variants)) {
            for (const quint32 language : variant.languages) {
                if (!settings->IsLanguageSupported(language))
                    Report(2, 2055, pkg->packageName, Number(language));
            }
            // The variant's languages are checked first. A package that names no systems lets its
            // variants name any; otherwise each variant system must be one of the package's own.
            if (pkg->targetOSs.isEmpty())
                continue;
            for (const int os : variant.targetOSs) {
                if (!pkg->targetOSs.contains(os))
                    Report(2, 2056, pkg->packageName, OsWord(os));
            }
        }
    }
    return true;
}

void CValidator::GetSegmentName(QString &name, int segmentType, int firstNumber, int secondNumber)
{
    static const char *const kNames[] = {"GENERAL", "AUTOSTART", "TEASER", "PKG", "VARIANT",
                                         "BLOCKED_PRODUCT", "REQUIRED_PRODUCT", "WU", "INTERNAL"};
    // Types outside 1 to 9 leave name as the caller passed it, and the numbers are appended to
    // that.
    if (segmentType >= 1 && segmentType <= 9)
        name = QLatin1String(kNames[segmentType - 1]);
    // A zero number is left out, and the second counts only after a first: (4, 3, 0) gives "PKG3",
    // and (2, 1, 2) gives "AUTOSTART1-2".
    if (firstNumber != 0) {
        name += Number(firstNumber);
        if (secondNumber != 0)
            name += QLatin1Char('-') + Number(secondNumber);
    }
}

void CValidator::SetFolder(const QString &folder)
{
    m_folder = folder;
    // Ensures exactly one trailing backslash: "C:\Cfg" becomes "C:\Cfg\", and a folder that
    // already ends in '\' is kept as it is.
    if (!m_folder.endsWith(QLatin1Char('\\')))
        m_folder += QLatin1Char('\\');
}
