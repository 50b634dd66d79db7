// Reading Configuration.icf: the dispatcher over the segment headers, the
// line syntax, and the GENERAL segment.

#include "installationsettings.h"

#include "configkeys.h"
#include "settingsvalues_p.h"
#include "trace.h"
#include "unicodelinebuffer.h"

using namespace icfvalue;

namespace {

// Pairs a segment header name with the type the dispatcher switches on; a header matches only when
// its text, with brackets and trailing numbers removed, equals the name exactly, case included.
struct segmentName_t
{
    QLatin1String name;
    configSegmentType_t type;
};

// Searched in this order by IsSegment; a name listed here is recognised as a header even when its
// type has no reader in ExtractConfigurationFile, as VARIANT shows.
constexpr segmentName_t kSegmentNames[] = {
    {icfsegment::GENERAL, CONFIG_SEGMENT_GENERAL},
    {icfsegment::AUTOSTART, CONFIG_SEGMENT_AUTOSTART},
    {icfsegment::TEASER, CONFIG_SEGMENT_TEASER},
    {icfsegment::PKG, CONFIG_SEGMENT_PKG},
    {icfsegment::VARIANT, CONFIG_SEGMENT_VARIANT},
    {icfsegment::BLOCKINGPRODUCT, CONFIG_SEGMENT_BLOCKINGPRODUCT},
    {icfsegment::REQUIREDPRODUCT, CONFIG_SEGMENT_REQUIREDPRODUCT},
    {icfsegment::WEBUPDATE, CONFIG_SEGMENT_WEBUPDATE},
    {icfsegment::INTERNAL, CONFIG_SEGMENT_INTERNAL},
    {icfsegment::CLEANCACHE, CONFIG_SEGMENT_CLEANCACHE},
    {icfsegment::FONT, CONFIG_SEGMENT_FONT},
    {icfsegment::OSSUPPORT, CONFIG_SEGMENT_OSSUPPORT},
    {icfsegment::CUSTOMACTION, CONFIG_SEGMENT_CUSTOMACTION},
};

bool IsAsciiDigit(QChar c)
{
    // Only the ten ASCII digits count, so other Unicode digits stay part of the name.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Cuts a run of digits off the end of name and answers its value (0 when
// there is none). Digits that make up the whole name stay where they are.
qint32 TakeTrailingNumber(QString &name)
{
    // Walks back from the end while digits continue. For "PKG12" start stops at 3, the digits "12"
    // go to Decimal and name becomes "PKG". For "PKG" start stays at the size and for "123" it
    // reaches 0; both answer 0 and leave name unchanged.
    qsizetype start = name.size();
    while (start > 0 && IsAsciiDigit(name.at(start - 1)))
        --start;
    if (start == name.size() || start == 0)
        return 0;
    const qint32 number = Decimal(name.mid(start));
    name.truncate(start);
    // Trimming lets a blank between name and number, as in "FONT 2", still leave the bare name
    // "FONT".
    name = CUnicodeLineBuffer::TrimLine(name);
    return number;
}

} // namespace

// Reads the whole configuration and then only traces when MANUFACTURER cannot name a registry key;
// nothing that was read changes the answer.
bool CInstallationSettings::LoadSettings(CUnicodeLineBuffer &buffer)
{
    ExtractConfigurationFile(buffer);
    // Reading never fails. A MANUFACTURER that cannot name a registry key
    // only keeps the installed language from being stored: the registry
    // calls refuse it themselves, and everything else goes on.
    if (!IsManufacturerKeyName(m_manufacturer))
        TraceLine(QStringLiteral("CInstallationSettings::LoadSettings() MANUFACTURER cannot name a registry key, the "
                                 "installed language will not be stored: \"%1\"")
                      .arg(m_manufacturer));
    TraceLine(QStringLiteral("CInstallationSettings::LoadSettings() END, retCode = 0"));
    return false;
}

// Same reading as LoadSettings without the MANUFACTURER trace, answering true.
bool CInstallationSettings::LoadSettingsForValidator(CUnicodeLineBuffer &buffer)
{
    ExtractConfigurationFile(buffer);
    return true;
}

// Scans from the start of the text for segment headers. Each known header hands the shared buffer
// to its segment reader, and the scan resumes wherever that reader leaves the buffer, so the next
// header is only seen here if the reader stops before it. Comments, unknown headers and key lines
// outside a read segment are skipped.
bool CInstallationSettings::ExtractConfigurationFile(CUnicodeLineBuffer &buffer)
{
    buffer.SeekToText();
    QString line;
    configSegmentInfo_t segment;
    while (buffer.ReadLine(line)) {
        // IsSegment resets segment on every call, so numbers from an earlier header never carry
        // over.
        if (IsComment(line) || !IsSegment(line, segment))
            continue;
        switch (segment.type) {
        case CONFIG_SEGMENT_GENERAL:
            ExtractGeneralSettings(buffer);
            break;
        case CONFIG_SEGMENT_AUTOSTART:
            ExtractAutostartSettings(buffer);
            break;
        case CONFIG_SEGMENT_TEASER:
            ExtractTeaserSettings(buffer);
            break;
        case CONFIG_SEGMENT_PKG:
            // true files the package into the installation list, where it may become the main
            // package; the header's first number is the package number.
            ExtractPkgSettings(buffer, segment.firstNumber, true);
            break;
        case CONFIG_SEGMENT_BLOCKINGPRODUCT:
        case CONFIG_SEGMENT_REQUIREDPRODUCT:
            // Both product kinds share one reader, which tells them apart by segment.type.
            ExtractProductSettings(buffer, segment);
            break;
        case CONFIG_SEGMENT_WEBUPDATE:
            ExtractWebUpdateSettings(buffer);
            break;
        case CONFIG_SEGMENT_INTERNAL:
            ExtractInternalSettings(buffer);
            break;
        case CONFIG_SEGMENT_CLEANCACHE:
            ExtractCleanCacheSettings(buffer);
            break;
        case CONFIG_SEGMENT_FONT:
            ExtractFontSettings(buffer, segment.firstNumber);
            break;
        case CONFIG_SEGMENT_OSSUPPORT:
            ExtractOssupportSettings(buffer);
            break;
        case CONFIG_SEGMENT_CUSTOMACTION:
            ExtractCustomActionSettings(buffer);
            break;
        case CONFIG_SEGMENT_VARIANT:
        default:
            // VARIANT segments are not read: their key lines pass through
            // this loop and are ignored like any other non-header line.
            break;
        }
    }
    // Runs once after every segment has been read, so it sees all PKG segments whatever order they
    // came in.
    UpdatePkgDataStructure();
    return true;
}

bool CInstallationSettings::IsComment(const QString &line)
{
    // The line is trimmed first, so an indented "//" line is a comment too; a "//" later in a line
    // does not make it one.
    return CUnicodeLineBuffer::TrimLine(line).startsWith(QLatin1String("//"));
}

bool CInstallationSettings::IsSegment(const QString &line, configSegmentInfo_t &segment)
{
    // Reset before any check, so a false answer leaves segment at its defaults.
    segment = configSegmentInfo_t();
    const QString trimmed = CUnicodeLineBuffer::TrimLine(line);
    // Only a line whose trimmed text both starts with '[' and ends with ']' can be a header.
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;

    QString name = trimmed;
    // remove drops every bracket in the text, not only the outer pair.
    name.remove(QLatin1Char('['));
    name.remove(QLatin1Char(']'));
    name = CUnicodeLineBuffer::TrimLine(name);

    // Example "[PKG1-3]": the name is "PKG1-3", the trailing 3 is taken, the remaining "PKG1-"
    // ends with a hyphen, which is chopped, then 1 becomes firstNumber, leaving "PKG" with
    // secondNumber 3. "[PKG4]" gives firstNumber 4 and leaves secondNumber at its default.
    const qint32 lastNumber = TakeTrailingNumber(name);
    if (name.endsWith(QLatin1Char('-'))) {
        // [NAME<n>-<m>]: the digits before the hyphen come first.
        name.chop(1);
        name = CUnicodeLineBuffer::TrimLine(name);
        segment.firstNumber = TakeTrailingNumber(name);
        segment.secondNumber = lastNumber;
    } else {
        segment.firstNumber = lastNumber;
    }

    for (const segmentName_t &known : kSegmentNames) {
        if (name == known.name) {
            segment.type = known.type;
            return true;
        }
    }
    // An unknown name is traced and answered false, so the dispatcher treats that segment's key
    // lines as stray lines.
    TraceLine(QStringLiteral("CInstallationSettings::IsSegment(): unknown segment: ") + name);
    return false;
}

bool CInstallationSettings::SplitKeyValue(const QString &line, QString &key, QString &value)
{
    // Splits at the first '=', so a value may itself hold '=': "KEY = a=b" gives key "KEY" and
    // value "a=b". A line without '=', or whose trimmed text ends with it as in "KEY =", is
    // refused; "=x" is accepted with an empty key.
    const QString trimmed = CUnicodeLineBuffer::TrimLine(line);
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0 || equals == trimmed.size() - 1)
        return false;
    key = CUnicodeLineBuffer::TrimLine(trimmed.left(equals));
    value = CUnicodeLineBuffer::TrimLine(trimmed.mid(equals + 1));
    return true;
}

bool CInstallationSettings::ParseLoggingString(loggingInfo_t &info, const QString &value)
{
    // info is cleared first, so a refused string leaves mode 0 and append false, and any append
    // flag set before is lost.
    info = loggingInfo_t();
    QString modes = CUnicodeLineBuffer::TrimLine(value).toUpper();
    // Upper-casing makes the letters case-insensitive; text not beginning with '/' is refused.
    if (!modes.startsWith(QLatin1Char('/')))
        return false;
    // "/LOG" is removed before "/L" so its O is not read as a mode letter. Example "/liw+": upper
    // "/LIW+", after removal "IW+", giving mode 0x10 | 0x04 = 0x14 and append true.
    modes.remove(QLatin1String("/LOG"));
    modes.remove(QLatin1String("/L"));

    struct modeLetter_t
    {
        char letter;
        quint32 bits;
    };
    static constexpr modeLetter_t kModeLetters[] = {
        {'I', 0x10},  {'W', 0x04},   {'E', 0x02},   {'A', 0x100}, {'R', 0x200},
        {'U', 0x08},  {'C', 0x840},  {'M', 0x01},   {'O', 0x80},  {'P', 0x400},
        {'V', 0x1000}, {'X', 0x2000}, {'*', 0xFDF},
    };
    // Each table letter found anywhere in the remaining text ORs in its bits; repeats change
    // nothing and letters outside the table are ignored.
    for (const modeLetter_t &entry : kModeLetters) {
        if (modes.contains(QLatin1Char(entry.letter)))
            info.mode |= entry.bits;
    }
    if (modes.contains(QLatin1Char('+')))
        info.append = true;
    return true;
}

void CInstallationSettings::ParseColor(quint32 &color, const QString &value)
{
    // Needs exactly three comma-separated parts, empty ones counted; any other count leaves color
    // as it was.
    const QStringList parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return;
    // Each channel keeps only its low eight bits. Example "255,128,0" gives 255 | 128 << 8 | 0 <<
    // 16 = 0x80FF, red in the lowest byte.
    const quint32 red = quint32(Decimal(parts.at(0))) & 0xFF;
    const quint32 green = quint32(Decimal(parts.at(1))) & 0xFF;
    const quint32 blue = quint32(Decimal(parts.at(2))) & 0xFF;
    color = red | (green << 8) | (blue << 16);
}

void CInstallationSettings::ExtractGeneralSettings(CUnicodeLineBuffer &buffer)
{
    // GENERAL keys stored as text straight into these members; these tables are tried before the
    // special keys handled below.
    static constexpr fieldKey_t<CInstallationSettings, QString> kTexts[] = {
        {icfkey::CONFIGFILEVERSION, &CInstallationSettings::m_configFileVersion},
        {icfkey::TARGETFOLDER, &CInstallationSettings::m_targetFolder},
        {icfkey::MANUFACTURER, &CInstallationSettings::m_manufacturer},
        {icfkey::SILENTMODE, &CInstallationSettings::m_silentModeText},
        {icfkey::HELPURL, &CInstallationSettings::m_helpUrl},
        {icfkey::EULAFILEPREFIX, &CInstallationSettings::m_eulaFilePrefix},
        {icfkey::COMMONCUSTOMOPTIONS, &CInstallationSettings::m_commonCustomOptions},
        {icfkey::REINSTALLMODE, &CInstallationSettings::m_reinstallMode},
        {icfkey::HELPLINKFAQ, &CInstallationSettings::m_helpLinkFaq},
        {icfkey::HELPLINKUSERGUIDE, &CInstallationSettings::m_helpLinkUserGuide},
        {icfkey::FONT, &CInstallationSettings::m_font},
        {icfkey::FONTFILE, &CInstallationSettings::m_fontFile},
        {icfkey::TEASERCONFIGURL, &CInstallationSettings::m_teaserConfigUrl},
    };
    static constexpr fieldKey_t<CInstallationSettings, qint32> kNumbers[] = {
        {icfkey::DEFAULTLANGUAGE, &CInstallationSettings::m_defaultLanguage},
        {icfkey::TEASERRECURRINGPERIOD, &CInstallationSettings::m_teaserRecurringPeriod},
    };
    static constexpr fieldKey_t<CInstallationSettings, quint32> kColors[] = {
        {icfkey::TEXTCOLOR, &CInstallationSettings::m_textColor},
        {icfkey::CAPTIONTEXTCOLOR, &CInstallationSettings::m_captionTextColor},
        {icfkey::DIMMEDTEXTCOLOR, &CInstallationSettings::m_dimmedTextColor},
        {icfkey::LISTSELECTEDTEXTCOLOR, &CInstallationSettings::m_listSelectedTextColor},
        {icfkey::LISTTEXTCOLOR, &CInstallationSettings::m_listTextColor},
        {icfkey::LISTSELECTEDBACKGROUNDCOLOR, &CInstallationSettings::m_listSelectedBackgroundColor},
        {icfkey::LISTFLYBYSELECTEDCOLOR, &CInstallationSettings::m_listFlyBySelectedColor},
    };
    // Each key/value pair of the segment comes through this callback; a key taken by a table ends
    // it, any other goes down the chain below.
    ReadSegment(buffer, [&](const QString &key, const QString &value) {
        const int line = buffer.GetLineNumber();
        if (KeepText(m_validator, *this, kTexts, key, value, line)
            || KeepDecimal(m_validator, *this, kNumbers, key, value, line))
            return;
        if (quint32 *color = FieldFor(*this, kColors, key))
            ParseColor(*color, value);
        else if (KeyIs(key, icfkey::SHOWSPLASH))
            m_showSplash = FlagNotZero(value);
        else if (KeyIs(key, icfkey::LOGGINGAPPEND))
            m_loggingInfo.append = FlagNotZero(value);
        else if (KeyIs(key, icfkey::EXECUTEWMFCHECK))
            m_executeWmfCheck = FlagOne(value);
        else if (KeyIs(key, icfkey::MAINPACKAGE)) {
            // The "PKG" prefix is matched case-sensitively and a value without it leaves
            // m_mainPackageNumber unchanged. Example "PKG3" becomes "3" and then 3.
            if (value.startsWith(QLatin1String("PKG"))) {
                QString number = value;
                number.remove(QLatin1String("PKG"));
                m_mainPackageNumber = int(Unsigned(number));
            }
        } else if (KeyIs(key, icfkey::EULAFILEFORMAT)) {
            m_validator.CheckSetting(key, value, line);
            // A missing dot is added, so "rtf" and ".rtf" both store ".rtf"; the check result does
            // not stop the value being kept.
            m_eulaFileFormat = value.startsWith(QLatin1Char('.')) ? value : QLatin1Char('.') + value;
        } else if (KeyIs(key, icfkey::LOGGINGSTRING)) {
            m_loggingString = value;
            // The raw text is kept even when ParseLoggingString refuses it.
            ParseLoggingString(m_loggingInfo, value);
        } else if (KeyIs(key, icfkey::ADDONPACKAGES))
            AppendPackageList(m_addOnPackageNumbers, value);
        else if (KeyIs(key, icfkey::THIRDPARTYPACKAGES))
            AppendPackageList(m_thirdPartyPackageNumbers, value);
        else if (KeyIs(key, icfkey::LANGUAGES))
            AppendNumberList(m_languages, value);
        // Any other GENERAL key is ignored without a message.
    });
    // Runs after the whole segment, so it sees the final value of every GENERAL key.
    m_validator.ValidateGeneral();
}

bool CInstallationSettings::IsManufacturerKeyName(const QString &manufacturer)
{
    // Keeps to the limits of a registry key path: empty text, an empty part between backslashes
    // (leading, trailing or doubled) or a part over 255 characters is refused. "A\B" passes, "A\"
    // does not.
    if (manufacturer.isEmpty())
        return false;
    const QStringList parts = manufacturer.split(QLatin1Char('\\'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 255)
            return false;
    }
    return true;
}
