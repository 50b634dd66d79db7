/*
 * Tests the configuration reader CInstallationSettings against line lists that stand in for
 * configuration files. Its static parsers (segment headers, key/value splitting, the logging
 * string) are called directly; every other test loads lines through configtest::load into a fresh
 * settings object and reads the result back through its getters. The helpers in the anonymous
 * namespace turn settings, packages and phase lists into short strings or lists, so each data row
 * compares one value. Loading has to come before any getter call. The only state a test touches
 * beyond its own object is the debug output captured in traceLines.
 */
#include "configtestutil.h"

#include "platform/session/session.h"

#include <QtTest>

using configtest::load;

namespace {

// Turns a UTF-8 literal into a QString so that data rows stay short.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds a QStringList from literals in the given order, one entry per configuration line.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out << QString::fromUtf8(line);
    return out;
}

// Joins in list order with commas and no blanks, so {1031, 1033} gives "1031,1033" and an empty
// list gives an empty string.
QString joinNumbers(const QList<quint32> &numbers)
{
    QStringList parts;
    for (quint32 n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

// QSet has no defined iteration order, so the values are sorted before joining. This makes {4, 2}
// always read "2,4"; an empty set gives an empty string, which the rows compare with QString().
QString joinSet(const QSet<int> &set)
{
    QList<int> sorted = set.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int n : sorted)
        parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

// "<number><role>" for each package in list order, role M, A, H or T.
QString packageOrder(const CInstallationSettings &settings)
{
    QStringList parts;
    // Walks the packages by index in the order the reader keeps them, which is the order the role
    // tests check.
    for (uint i = 0; i < settings.GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        // A failed lookup returns a marker text instead of dereferencing a null pointer, so the
        // test fails with a readable mismatch.
        if (!settings.GetPackage(i, pkg))
            return QStringLiteral("null entry");
        // The package type selects one character of this table, so package 10 with the M role
        // gives "10M" and the whole list reads like "10M 1H 20A".
        static const char roles[] = "?MAHT";
        parts << QString::number(pkg->packageNumber) + QLatin1Char(roles[pkg->type]);
    }
    return parts.join(QLatin1Char(' '));
}

// Maps a query name from a data row to one getter and renders the result as text. Booleans print
// as "0" or "1", and the logging mode prints in lower-case hex, so 0x1FDF reads "1fdf". An unknown
// query returns a text naming it, which makes a mistyped row fail visibly instead of matching by
// accident.
QString generalQuery(const CInstallationSettings &s, const QString &query)
{
    if (query == QLatin1String("eulaFormat"))
        return s.GetEulaFileFormat();
    if (query == QLatin1String("showSplash"))
        return QString::number(s.GetShowSplash());
    if (query == QLatin1String("logAppend"))
        return QString::number(s.GetLoggingInfo().append);
    if (query == QLatin1String("logMode"))
        return QString::number(s.GetLoggingInfo().mode, 16);
    if (query == QLatin1String("wmf"))
        return QString::number(s.GetExecuteWMFCheck());
    if (query == QLatin1String("textColor"))
        return QString::number(s.GetTextColor());
    if (query == QLatin1String("mainNumber"))
        return QString::number(s.GetMainPackageNumber());
    if (query == QLatin1String("defaultLanguage"))
        return QString::number(s.GetDefaultLanguage());
    if (query == QLatin1String("targetFolder")) {
        QString folder;
        // Starting with true means " (cmd)" appears unless GetTargetFolder clears the flag, so a
        // row that expects a bare folder also checks that a folder read from the file is not
        // reported as coming from the command line.
        bool fromCommandLine = true;
        s.GetTargetFolder(folder, fromCommandLine);
        return folder + (fromCommandLine ? QStringLiteral(" (cmd)") : QString());
    }
    if (query == QLatin1String("manufacturer"))
        return s.GetManufacturer();
    if (query == QLatin1String("languages")) {
        QList<quint32> ids;
        // GetNextLanguage advances index itself; the loop starts at 0 and stops at its first false
        // return.
        uint index = 0;
        quint32 id = 0;
        while (s.GetNextLanguage(index, id))
            ids << id;
        return joinNumbers(ids);
    }
    return QStringLiteral("unknown query ") + query;
}

// Like generalQuery, but for one package record. The uninstall mode is rendered as "mode/present",
// so one row checks both the value and whether the key was seen; an absent key gives "2/0".
QString pkgField(const pkgInfo_t &p, const QString &field)
{
    if (field == QLatin1String("uninstallMode"))
        return QString::number(p.uninstallMode) + QLatin1Char('/') + QString::number(p.uninstallModePresent);
    if (field == QLatin1String("exeTimeout"))
        return QString::number(p.exeTimeout);
    if (field == QLatin1String("repair"))
        return QString::number(p.repairAllowed);
    if (field == QLatin1String("targetOSs"))
        return joinSet(p.targetOSs);
    if (field == QLatin1String("platform"))
        return QString::number(p.platform);
    if (field == QLatin1String("productCode"))
        return p.productCode;
    if (field == QLatin1String("languages"))
        return joinNumbers(p.languages);
    if (field == QLatin1String("diskSpace"))
        return QString::number(p.requiredDiskSpace);
    if (field == QLatin1String("reboot"))
        return QString::number(p.rebootRequired);
    return QStringLiteral("unknown field ") + field;
}

// The counts of the six phase lists.
QList<int> phaseCounts(const CInstallationSettings &s)
{
    // The order is before and after install, before and after repair, then before and after
    // uninstall, which is the order of the expected lists in the phase rows.
    return {int(s.GetNumberOfBeforeInstallCAs()), int(s.GetNumberOfAfterInstallCAs()),
            int(s.GetNumberOfBeforeRepairCAs()), int(s.GetNumberOfAfterRepairCAs()),
            int(s.GetNumberOfBeforeUninstallCAs()), int(s.GetNumberOfAfterUninstallCAs())};
}

} // namespace

// Each _data slot fills the table that QtTest runs its same-named test slot against once per row.
class tst_ConfigReader : public QObject
{
    Q_OBJECT

private slots:
    void isSegment_data();
    void isSegment();
    void splitKeyValue_data();
    void splitKeyValue();
    void loggingString_data();
    void loggingString();
    void generalSettings_data();
    void generalSettings();
    void packageRolesAndOrder_data();
    void packageRolesAndOrder();
    void packageKeys_data();
    void packageKeys();
    void customActionPhases_data();
    void customActionPhases();
    void customActionFields();
    void osSupport_data();
    void osSupport();
    void fonts_data();
    void fonts();
    void teasersAndAutostarts();
    void productRules_data();
    void productRules();
    void smallSegments();
    void traceLines_data();
    void traceLines();
    void fullConfiguration();
    void emptyAndCommentOnlyFiles_data();
    void emptyAndCommentOnlyFiles();
};

void tst_ConfigReader::isSegment_data()
{
    // The segment type is compared as an int, so rows can use the enum values and 0 for a rejected
    // line.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    // Single-number headers leave secondNumber at 0; only the range forms fill both numbers.
    QTest::newRow("[PKG10]") << S("[PKG10]") << true << int(CONFIG_SEGMENT_PKG) << 10 << 0;
    QTest::newRow("blanks inside") << S("[ PKG 3 ]") << true << int(CONFIG_SEGMENT_PKG) << 3 << 0;
    QTest::newRow("[OSSUPPORT]") << S("[OSSUPPORT]") << true << int(CONFIG_SEGMENT_OSSUPPORT) << 0 << 0;
    QTest::newRow("[REQUIREDPRODUCT2-5]") << S("[REQUIREDPRODUCT2-5]") << true
                                          << int(CONFIG_SEGMENT_REQUIREDPRODUCT) << 2 << 5;
    QTest::newRow("range with blanks") << S("[BLOCKINGPRODUCT 1 - 7]") << true
                                       << int(CONFIG_SEGMENT_BLOCKINGPRODUCT) << 1 << 7;
    QTest::newRow("[_INTERNAL]") << S("[_INTERNAL]") << true << int(CONFIG_SEGMENT_INTERNAL) << 0 << 0;
    QTest::newRow("[FONT2]") << S("[FONT2]") << true << int(CONFIG_SEGMENT_FONT) << 2 << 0;
    QTest::newRow("[VARIANT]") << S("[VARIANT]") << true << int(CONFIG_SEGMENT_VARIANT) << 0 << 0;
    QTest::newRow("[CUSTOMACTION]") << S("[CUSTOMACTION]") << true << int(CONFIG_SEGMENT_CUSTOMACTION) << 0 << 0;
    // Doubled brackets are still accepted as GENERAL, while the wrong case, non-numeric or
    // number-only names, and text after the closing bracket are all rejected.
    QTest::newRow("doubled brackets") << S("[[GENERAL]]") << true << int(CONFIG_SEGMENT_GENERAL) << 0 << 0;
    QTest::newRow("[General] is case-sensitive") << S("[General]") << false << 0 << 0 << 0;
    QTest::newRow("[PKGA]") << S("[PKGA]") << false << 0 << 0 << 0;
    QTest::newRow("digits only") << S("[123]") << false << 0 << 0 << 0;
    QTest::newRow("no brackets") << S("PKG1") << false << 0 << 0 << 0;
    QTest::newRow("text after bracket") << S("[PKG1] x") << false << 0 << 0 << 0;
}

void tst_ConfigReader::isSegment()
{
    QFETCH(QString, line);
    QFETCH(bool, recognised);
    QFETCH(int, type);
    QFETCH(int, first);
    QFETCH(int, second);

    configSegmentInfo_t segment;
    // 99 is a marker value: the rejected rows expect 0, so IsSegment has to reset the type on
    // failure, and a recognised line has to overwrite it.
    segment.type = 99;
    QCOMPARE(CInstallationSettings::IsSegment(line, segment), recognised);
    QCOMPARE(segment.type, type);
    // The numbers are only defined for recognised headers, so they are not compared otherwise.
    if (recognised) {
        QCOMPARE(segment.firstNumber, first);
        QCOMPARE(segment.secondNumber, second);
    }
}

void tst_ConfigReader::splitKeyValue_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isKeyLine");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // The rows show the rules: blanks around key and value are trimmed, an empty or blank-only
    // value makes the line not a key line, an empty key is still accepted, the split happens at
    // the first "=", and "//" after the value is kept as part of it.
    QTest::newRow("plain") << S("PackageName=a.msi") << true << S("PackageName") << S("a.msi");
    QTest::newRow("blanks around =") << S("  Key \t=  Value  ") << true << S("Key") << S("Value");
    QTest::newRow("empty value") << S("Key=") << false << QString() << QString();
    QTest::newRow("value of blanks") << S("Key=   ") << false << QString() << QString();
    QTest::newRow("no =") << S("Key") << false << QString() << QString();
    QTest::newRow("empty key") << S("=Value") << true << QString() << S("Value");
    QTest::newRow("second = belongs to value") << S("Key==x") << true << S("Key") << S("=x");
    QTest::newRow("address with =") << S("Url=http://h/p?a=b") << true << S("Url") << S("http://h/p?a=b");
    QTest::newRow("no trailing comment") << S("Key=a // b") << true << S("Key") << S("a // b");
}

void tst_ConfigReader::splitKeyValue()
{
    QFETCH(QString, line);
    QFETCH(bool, isKeyLine);
    QFETCH(QString, key);
    QFETCH(QString, value);

    QString gotKey;
    QString gotValue;
    QCOMPARE(CInstallationSettings::SplitKeyValue(line, gotKey, gotValue), isKeyLine);
    // Key and value are only compared when the split succeeds, because a failed split makes no
    // promise about them.
    if (isKeyLine) {
        QCOMPARE(gotKey, key);
        QCOMPARE(gotValue, value);
    }
}

void tst_ConfigReader::loggingString_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("append");

    // A trailing "+" sets append and is not counted as a letter. The "L" may be either case and
    // may be spelled "/Log" followed by a blank. Text without a leading slash is rejected with
    // mode 0, and "/L" alone succeeds with mode 0.
    QTest::newRow("/L*v") << S("/L*v") << true << 0x1FDFu << false;
    QTest::newRow("/l*v+") << S("/l*v+") << true << 0x1FDFu << true;
    QTest::newRow("no slash") << S("*v") << false << 0u << false;
    QTest::newRow("/LOG form") << S("/Log iwe") << true << 0x16u << false;
    QTest::newRow("extra debugging") << S(" /Lx ") << true << 0x2000u << false;
    QTest::newRow("each letter") << S("/LIWEARUCMOP") << true << 0xFDFu << false;
    QTest::newRow("no letters") << S("/L") << true << 0u << false;
    QTest::newRow("append only") << S("/L+") << true << 0u << true;
}

void tst_ConfigReader::loggingString()
{
    QFETCH(QString, value);
    QFETCH(bool, result);
    QFETCH(uint, mode);
    QFETCH(bool, append);

    loggingInfo_t info;
    // Presetting append and mode to values no row expects shows that ParseLoggingString writes
    // both fields on every call, including the failing "no slash" row, which expects 0 and false.
    info.append = true;
    info.mode = 0xFFFF;
    QCOMPARE(CInstallationSettings::ParseLoggingString(info, value), result);
    QCOMPARE(info.mode, quint32(mode));
    QCOMPARE(info.append, append);
}

void tst_ConfigReader::generalSettings_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");

    const QString g = S("[GENERAL]");
    // A leading dot is added to the EULA format when it is missing. ShowSplash is true unless the
    // value is "0", while ExecuteWMFCheck is true only for "1", so "yes" gives opposite results
    // for the two.
    QTest::newRow("format with dot") << QStringList{g, S("EulaFileFormat=.htm")} << S("eulaFormat") << S(".htm");
    QTest::newRow("format without dot") << QStringList{g, S("EulaFileFormat=htm")} << S("eulaFormat") << S(".htm");
    QTest::newRow("not-zero flag: no") << QStringList{g, S("ShowSplash=no")} << S("showSplash") << S("1");
    QTest::newRow("not-zero flag: 0") << QStringList{g, S("ShowSplash=0")} << S("showSplash") << S("0");
    QTest::newRow("append yes") << QStringList{g, S("LoggingAppend=yes")} << S("logAppend") << S("1");
    // Parsing LoggingString resets append, so a LoggingAppend line only holds when it comes after
    // the string.
    QTest::newRow("append before string is lost")
        << QStringList{g, S("LoggingAppend=1"), S("LoggingString=/L*v")} << S("logAppend") << S("0");
    QTest::newRow("append after string holds")
        << QStringList{g, S("LoggingString=/L*v"), S("LoggingAppend=1")} << S("logAppend") << S("1");
    QTest::newRow("logging mode") << QStringList{g, S("LoggingString=/L*v")} << S("logMode") << S("1fdf");
    QTest::newRow("flag one: yes") << QStringList{g, S("ExecuteWMFCheck=yes")} << S("wmf") << S("0");
    QTest::newRow("flag one: 1") << QStringList{g, S("ExecuteWMFCheck=1")} << S("wmf") << S("1");
    // TextColor packs red into the low byte: 0,0,255 gives 255 * 65536 = 16711680, and 1,2,3 gives
    // 1 + 2*256 + 3*65536 = 197121. Each part keeps only its low 8 bits, so 300 becomes 44. A
    // value without exactly three parts leaves the earlier colour in place.
    QTest::newRow("colour red") << QStringList{g, S("TextColor=255,0,0")} << S("textColor") << S("255");
    QTest::newRow("colour blue") << QStringList{g, S("TextColor=0,0,255")} << S("textColor") << S("16711680");
    QTest::newRow("colour low 8 bits") << QStringList{g, S("TextColor=300,0,0")} << S("textColor") << S("44");
    QTest::newRow("colour of two parts unchanged")
        << QStringList{g, S("TextColor=1,2,3"), S("TextColor=255,0")} << S("textColor") << S("197121");
    QTest::newRow("colour of four parts unchanged")
        << QStringList{g, S("TextColor=1,2,3"), S("TextColor=1,2,3,4")} << S("textColor") << S("197121");
    // Only the upper-case "PKG" prefix is recognised; any other form leaves the main number at -1.
    QTest::newRow("main package PKG10") << QStringList{g, S("MainPackage=PKG10")} << S("mainNumber") << S("10");
    QTest::newRow("main package lower case") << QStringList{g, S("MainPackage=pkg10")} << S("mainNumber") << S("-1");
    QTest::newRow("main package bare number") << QStringList{g, S("MainPackage=10")} << S("mainNumber") << S("-1");
    QTest::newRow("languages with blanks")
        << QStringList{g, S("Languages=1031, 1033,1036")} << S("languages") << S("1031,1033,1036");
    QTest::newRow("languages grow") << QStringList{g, S("Languages=1031"), S("LANGUAGES=1033")} << S("languages")
                                    << S("1031,1033");
    // Empty and non-numeric entries are kept as 0, and further Languages keys add to the list
    // rather than replace it.
    QTest::newRow("languages empty and bad entries")
        << QStringList{g, S("Languages=1031,,x")} << S("languages") << S("1031,0,0");
    QTest::newRow("default language") << QStringList{g, S("DefaultLanguage= 1031")} << S("defaultLanguage")
                                      << S("1031");
    QTest::newRow("default language not a number")
        << QStringList{g, S("DefaultLanguage=abc")} << S("defaultLanguage") << S("0");
    // A value that does not fit becomes 0, the same as text that is not a number.
    QTest::newRow("default language too big")
        << QStringList{g, S("DefaultLanguage=99999999999")} << S("defaultLanguage") << S("0");
    QTest::newRow("key without regard to case")
        << QStringList{g, S("tArGeTfOlDeR=C:\\Apps")} << S("targetFolder") << S("C:\\Apps");
    // A second GENERAL segment overrides the first. Keys before any header are ignored, and an
    // unknown header neither ends a GENERAL segment nor starts one.
    QTest::newRow("later GENERAL wins")
        << QStringList{g, S("Manufacturer=A"), g, S("Manufacturer=B")} << S("manufacturer") << S("B");
    QTest::newRow("keys before the first header ignored")
        << QStringList{S("Manufacturer=Early"), g, S("TargetFolder=x")} << S("manufacturer") << QString();
    QTest::newRow("unknown header does not end GENERAL")
        << QStringList{g, S("[Foo]"), S("Manufacturer=Kept")} << S("manufacturer") << S("Kept");
    QTest::newRow("unknown first header hides its keys")
        << QStringList{S("[Foo]"), S("Manufacturer=Hidden")} << S("manufacturer") << QString();
}

void tst_ConfigReader::generalSettings()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, query);
    QFETCH(QString, expected);

    // Every row gets a new settings object, so rows cannot affect each other.
    CInstallationSettings settings;
    load(settings, lines);
    QCOMPARE(generalQuery(settings, query), expected);
}

void tst_ConfigReader::packageRolesAndOrder_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("order");
    QTest::addColumn<uint>("mainIndex");

    // Main and plain packages keep their file order, followed by the add-ons and then the
    // third-party packages. Here PKG3 is the main package but sits at index 1, after PKG1.
    QTest::newRow("groups in file order")
        << L({"[GENERAL]", "MainPackage=PKG3", "AddOnPackages=PKG2", "ThirdPartyPackages=PKG4", "[PKG1]",
              "[PKG2]", "[PKG3]", "[PKG4]", "[PKG5]"})
        << S("1H 3M 5H 2A 4T") << 1u;
    // With no main package, GetMainPackageIndex still reports 0.
    QTest::newRow("no main package") << L({"[GENERAL]", "[PKG1]", "[PKG2]"}) << S("1H 2H") << 0u;
    // Roles are only assigned if GENERAL is read before the PKG segments, so a GENERAL segment at
    // the end leaves every package plain.
    QTest::newRow("GENERAL after the packages assigns no roles")
        << L({"[PKG1]", "[PKG2]", "[GENERAL]", "MainPackage=PKG1", "AddOnPackages=PKG2"}) << S("1H 2H") << 0u;
    // Only the first segment with the main number becomes the main package; the repeated one
    // becomes a plain package and the main index stays 0.
    QTest::newRow("second segment with the main number is hidden")
        << L({"[GENERAL]", "MainPackage=PKG10", "[PKG10]", "[PKG10]"}) << S("10M 10H") << 0u;
    QTest::newRow("a later PKG0 does not become main")
        << L({"[GENERAL]", "MainPackage=PKG7", "[PKG1]", "[PKG7]", "[PKG0]"}) << S("1H 7M 0H") << 1u;
    // A package named in both lists ends up as an add-on.
    QTest::newRow("add-on wins over third party")
        << L({"[GENERAL]", "AddOnPackages=PKG2", "ThirdPartyPackages=PKG2", "[PKG2]"}) << S("2A") << 0u;
    // List entries are not trimmed, so " PKG2" matches nothing: PKG1 becomes an add-on and moves
    // behind the plain PKG2.
    QTest::newRow("list entries are not trimmed")
        << L({"[GENERAL]", "AddOnPackages=PKG1, PKG2", "[PKG1]", "[PKG2]"}) << S("2H 1A") << 0u;
    QTest::newRow("main package number in lower case")
        << L({"[GENERAL]", "MainPackage=pkg1", "[PKG1]"}) << S("1H") << 0u;
}

void tst_ConfigReader::packageRolesAndOrder()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, order);
    QFETCH(uint, mainIndex);

    CInstallationSettings settings;
    load(settings, lines);
    QCOMPARE(packageOrder(settings), order);
    QCOMPARE(settings.GetMainPackageIndex(), mainIndex);
}

void tst_ConfigReader::packageKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Every row loads a single [PKG1] segment followed by its keys. Unknown uninstall words fall
    // back to mode 0 but still count as present. Key names and the If_Same_Version value are
    // matched without regard to case.
    QTest::newRow("uninstall no") << L({"UninstallMode=no"}) << S("uninstallMode") << S("0/1");
    QTest::newRow("uninstall unknown word") << L({"UninstallMode=YES"}) << S("uninstallMode") << S("0/1");
    QTest::newRow("uninstall if same version")
        << L({"UNINSTALLMODE=If_Same_Version"}) << S("uninstallMode") << S("1/1");
    QTest::newRow("uninstall absent") << QStringList() << S("uninstallMode") << S("2/0");
    // ExeTimeout is given in seconds and stored in milliseconds: 30 becomes 30000 and an absent
    // key gives 600000. 9999999 * 1000 does not fit in an int, so the value saturates at
    // 2147483647, while negative values are multiplied without any limit.
    QTest::newRow("time-out in seconds") << L({"ExeTimeout=30"}) << S("exeTimeout") << S("30000");
    QTest::newRow("time-out absent") << QStringList() << S("exeTimeout") << S("600000");
    QTest::newRow("time-out saturates") << L({"ExeTimeout=9999999"}) << S("exeTimeout") << S("2147483647");
    QTest::newRow("negative time-out") << L({"ExeTimeout=-5"}) << S("exeTimeout") << S("-5000");
    // Only "1" turns repair off-to-on here; "true" reads as 0, and an absent key gives 1.
    QTest::newRow("repair 0") << L({"Repair=0"}) << S("repair") << S("0");
    QTest::newRow("repair true") << L({"Repair=true"}) << S("repair") << S("0");
    QTest::newRow("repair 1") << L({"Repair=1"}) << S("repair") << S("1");
    QTest::newRow("repair absent") << QStringList() << S("repair") << S("1");
    // Systems may be separated by commas or blanks and are matched without regard to case; unknown
    // names are dropped, and a second key adds to the set.
    QTest::newRow("systems with commas") << L({"TargetOSs=winXP,winVista,Win7"}) << S("targetOSs") << S("2,3,4");
    QTest::newRow("systems without comma") << L({"TargetOSs=WinXP Win7"}) << S("targetOSs") << S("2,4");
    QTest::newRow("unknown system") << L({"TargetOSs=Win8"}) << S("targetOSs") << QString();
    QTest::newRow("systems grow") << L({"TargetOSs=Win2000", "TargetOSs=Win7"}) << S("targetOSs") << S("1,4");
    // "x64" is an unknown platform and leaves 0, while "64" gives 2.
    QTest::newRow("platform x64") << L({"Platform=x64"}) << S("platform") << S("0");
    QTest::newRow("platform 64") << L({"Platform=64"}) << S("platform") << S("2");
    // ProductGUID and ProductCode fill the same field, so the later key wins.
    QTest::newRow("later product code wins")
        << L({"ProductGUID={A}", "ProductCode={B}"}) << S("productCode") << S("{B}");
    QTest::newRow("languages") << L({"PkgLanguages=1031,1033"}) << S("languages") << S("1031,1033");
    // The disk space value is trimmed before it is converted, and an absent key gives -1.
    QTest::newRow("disk space") << L({"RequiredDiskSpace= 100 "}) << S("diskSpace") << S("100");
    QTest::newRow("disk space absent") << QStringList() << S("diskSpace") << S("-1");
    QTest::newRow("comment between keys") << L({"// reboot", "RequireReboot=1"}) << S("reboot") << S("1");
}

void tst_ConfigReader::packageKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, field);
    QFETCH(QString, expected);

    CInstallationSettings settings;
    // Prepending the header makes the reader store the keys in package 0.
    load(settings, QStringList{S("[PKG1]")} + keys);
    pkgInfo_t *pkg = nullptr;
    QVERIFY(settings.GetPackage(0, pkg));
    QCOMPARE(pkgField(*pkg, field), expected);
}

void tst_ConfigReader::customActionPhases_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<int>>("counts");

    // Phases may be separated by commas or semicolons and may have blanks after the separator, and
    // they are matched without regard to case. A blank inside a phase name is not recognised, and
    // a later Execute key replaces the earlier list.
    QTest::newRow("three before phases") << L({"Execute=BeforeInstall, BeforeRepair, BeforeUninstall"})
                                         << QList<int>{1, 0, 1, 0, 1, 0};
    QTest::newRow("lower case") << L({"Execute=beforeinstall"}) << QList<int>{1, 0, 0, 0, 0, 0};
    QTest::newRow("blank inside a phase") << L({"Execute=Before Install"}) << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("uninstall is not install") << L({"Execute=BeforeUninstall"}) << QList<int>{0, 0, 0, 0, 1, 0};
    QTest::newRow("after phases") << L({"Execute=AfterInstall;AfterRepair;AfterUninstall"})
                                  << QList<int>{0, 1, 0, 1, 0, 1};
    QTest::newRow("later EXECUTE replaces") << L({"Execute=BeforeInstall", "Execute=AfterRepair"})
                                            << QList<int>{0, 0, 0, 1, 0, 0};
    QTest::newRow("no EXECUTE") << L({"FileName=a.exe"}) << QList<int>{0, 0, 0, 0, 0, 0};
}

void tst_ConfigReader::customActionPhases()
{
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, counts);

    CInstallationSettings settings;
    load(settings, QStringList{S("[CUSTOMACTION]")} + keys);
    QCOMPARE(phaseCounts(settings), counts);
}

// One segment whose Execute names two phases is stored in both lists with the same fields. Unknown
// keys are skipped, and a second segment starts a new record.
void tst_ConfigReader::customActionFields()
{
    CInstallationSettings settings;
    load(settings, L({"[CUSTOMACTION]", "AffectedPkg=PKG2", "Execute=BeforeInstall,AfterInstall",
                      "FileName=vcredist.exe", "CommandLine=/q", "AcceptedReturnValues=0,3010",
                      "IgnoreReturnValue=1", "ErrorId=7", "EstimatedDuration=120", "IgnoreInRebootCase=1",
                      "Platform=64", "TargetOSs=winXP", "ComponentProductCode={P}", "ComponentCode={C}",
                      "Unknown=ignored", "[CUSTOMACTION]", "Execute=AfterUninstall",
                      "estimatedDuration=2m", "Platform=128"}));
    // The expected counts come from BeforeInstall and AfterInstall in the first segment and
    // AfterUninstall in the second.
    QCOMPARE(phaseCounts(settings), (QList<int>{1, 1, 0, 0, 0, 1}));

    customActionInfo_t before;
    customActionInfo_t after;
    QVERIFY(settings.GetBeforeInstallCA(0, before));
    QVERIFY(settings.GetAfterInstallCA(0, after));
    // There is only one before-install entry, so index 1 is out of range and returns false.
    QVERIFY(!settings.GetBeforeInstallCA(1, before));
    QCOMPARE(before.affectedPackage, S("PKG2"));
    QCOMPARE(before.fileName, S("vcredist.exe"));
    QCOMPARE(before.commandLine, S("/q"));
    QCOMPARE(before.acceptedReturnValues, S("0,3010"));
    QCOMPARE(before.ignoreReturnValue, S("1"));
    QCOMPARE(before.errorId, S("7"));
    QCOMPARE(before.estimatedDuration, 120);
    QVERIFY(before.ignoreInRebootCase);
    QCOMPARE(before.platform, PLATFORM_64);
    QCOMPARE(joinSet(before.targetOSs), S("2"));
    QCOMPARE(before.componentProductCode, S("{P}"));
    QCOMPARE(before.componentCode, S("{C}"));
    // The after-install entry carries the same values as the before-install one.
    QCOMPARE(after.fileName, before.fileName);
    QCOMPARE(after.targetOSs, before.targetOSs);

    customActionInfo_t second;
    QVERIFY(settings.GetAfterUninstallCA(0, second));
    // "2m" is not a number, so the duration becomes 0.
    QCOMPARE(second.estimatedDuration, 0);
    QCOMPARE(second.platform, PLATFORM_UNKNOWN); // an unknown word leaves the field
}

void tst_ConfigReader::osSupport_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("os");
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("spLevel");

    // A record is only stored when TargetOS is one known word and the Platform is known;
    // RequiredSPLevel defaults to 0 when absent.
    QTest::newRow("XP 32") << L({"TargetOS=winXP", "Platform=32"}) << true << 2 << 1 << 0;
    QTest::newRow("Win7 64 SP1") << L({"TargetOS=Win7", "Platform=64", "RequiredSPLevel=1"}) << true << 4 << 2 << 1;
    QTest::newRow("not a word") << L({"TargetOS=Windows XP", "Platform=32"}) << false << 0 << 0 << 0;
    QTest::newRow("two words") << L({"TargetOS=WinXP,Win7", "Platform=32"}) << false << 0 << 0 << 0;
    QTest::newRow("no platform") << L({"TargetOS=WinVista"}) << false << 0 << 0 << 0;
    QTest::newRow("unknown platform") << L({"TargetOS=WinVista", "Platform=x86"}) << false << 0 << 0 << 0;
}

void tst_ConfigReader::osSupport()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, stored);
    QFETCH(int, os);
    QFETCH(int, platform);
    QFETCH(int, spLevel);

    CInstallationSettings settings;
    load(settings, QStringList{S("[OSSUPPORT]")} + keys);
    // The count and the lookup of index 0 must agree: both show one record or none.
    QCOMPARE(settings.GetNumberOfSupportedOSs(), stored ? 1u : 0u);
    osSupportInfo_t info;
    QCOMPARE(settings.GetOsSupport(0, info), stored);
    if (stored) {
        QCOMPARE(int(info.targetOs), os);
        QCOMPARE(int(info.platform), platform);
        QCOMPARE(info.requiredSpLevel, spLevel);
    }
}

void tst_ConfigReader::fonts_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("stored");

    // A record needs a TypefaceName of at most 32 characters; 33 characters or no name at all
    // leaves no font.
    QTest::newRow("named") << L({"TypefaceName=DejaVu Sans"}) << true;
    QTest::newRow("32 characters") << QStringList{S("TypefaceName=") + QString(32, QLatin1Char('x'))} << true;
    QTest::newRow("33 characters") << QStringList{S("TypefaceName=") + QString(33, QLatin1Char('x'))} << false;
    QTest::newRow("no name") << L({"File=a.ttf"}) << false;
}

void tst_ConfigReader::fonts()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, stored);

    CInstallationSettings settings;
    load(settings, QStringList{S("[FONT1]")} + keys);
    QCOMPARE(settings.GetNumberOfFonts(), stored ? 1u : 0u);
    // Sizes only exist for stored fonts.
    if (!stored)
        return;
    fontInfo_t font;
    QVERIFY(settings.GetFontInfo(0, font));
    // A font segment that sets no sizes gets these defaults, in the order caption, heading, text,
    // small text, teaser text.
    QCOMPARE(QList<int>({font.sizeCaption, font.sizeHeading, font.sizeText, font.sizeSmallText, font.sizeTeaserText}),
             QList<int>({22, 20, 18, 16, 20}));
}

void tst_ConfigReader::teasersAndAutostarts()
{
    // TEASER2 holds only an RTL picture and is not stored, so there are two teasers and index 1 is
    // TEASER3, whose lower-case key still counts. Autostart and font segments with comment lines
    // and defaults are mixed in.
    CInstallationSettings settings;
    load(settings, L({"[TEASER1]", "PictureFile=t1.png", "PictureFileRTL=t1r.png", "TextFile=t1.txt",
                      "FontFile=f.ttf", "FontSize=12", "[TEASER2]", "PictureFileRTL=only.png", "[TEASER3]",
                      "pictureFile=t3.png", "[AUTOSTART1]", "// Product name", "ComponentCode={C1}",
                      "ProductCode={P1}", "CommandLine=-min", "IncludeInReboot=0", "[AUTOSTART2]",
                      "IncludeInReboot=yes", "IncludeInNoReboot=1", "[AUTOSTART3]", "[FONT1]",
                      "TypefaceName=A", "Languages=1031,1033,1031", "SizeText=11", "[FONT2]", "TypefaceName=B",
                      "Languages=1033"}));

    QCOMPARE(settings.GetNumberOfTeasers(), 2u);
    QString picture, pictureRtl, textFile, fontFile, fontSize;
    // This overload returns the five teaser values as separate strings, in key order.
    QVERIFY(settings.GetTeaser(0, picture, pictureRtl, textFile, fontFile, fontSize));
    QCOMPARE(QStringList({picture, pictureRtl, textFile, fontFile, fontSize}),
             L({"t1.png", "t1r.png", "t1.txt", "f.ttf", "12"}));
    teaserInfo_t teaser;
    QVERIFY(settings.GetTeaser(1, teaser));
    QCOMPARE(teaser.pictureFile, S("t3.png"));
    QVERIFY(!settings.GetTeaser(2, teaser));

    // All three autostart segments are kept, including the one that has no keys at all.
    QCOMPARE(settings.GetNumberOfAutostarts(), 3u);
    autostartInfo_t autostart;
    QVERIFY(settings.GetAutostart(0, autostart));
    QCOMPARE(autostart.componentCode, S("{C1}"));
    QCOMPARE(autostart.productCode, S("{P1}"));
    QCOMPARE(autostart.commandLine, S("-min"));
    QVERIFY(!autostart.includeInReboot);
    QVERIFY(autostart.includeInNoReboot);
    QVERIFY(settings.GetAutostart(1, autostart));
    QVERIFY(!autostart.includeInReboot); // only "1" is true
    QVERIFY(autostart.includeInNoReboot);
    QVERIFY(settings.GetAutostart(2, autostart)); // empty records are kept
    QVERIFY(autostart.includeInReboot && autostart.includeInNoReboot && autostart.commandLine.isEmpty());

    // Support is counted per language entry: 1031 reaches 2 through the doubled entry in FONT1
    // alone, and 1033 reaches 2 through FONT1 and FONT2.
    QCOMPARE(settings.GetNumberOfSupportedFonts(1031), 2u);
    QCOMPARE(settings.GetNumberOfSupportedFonts(1033), 2u);
    QCOMPARE(settings.GetNumberOfSupportedFonts(1036), 0u);
    fontInfo_t font;
    QVERIFY(settings.GetFontInfo(0, font));
    // SizeText overrides the default of 18 with 11.
    QCOMPARE(font.sizeText, 11);
}

void tst_ConfigReader::productRules_data()
{
    QTest::addColumn<QStringList>("lines");
    // Rules are linked to the packages read after them. Without AffectedPkgs a rule goes to every
    // later package, and naming a package twice links it twice. In "both kinds", PKG1 gets
    // REQUIREDPRODUCT1 by name plus REQUIREDPRODUCT2 and BLOCKINGPRODUCT1, which name no packages,
    // giving 2/1; PKG3 gets only the latter two, giving 1/1.
    QTest::addColumn<QString>("links"); // per package: number:required/blocking

    QTest::newRow("without AFFECTEDPKGS before the packages")
        << L({"[REQUIREDPRODUCT1]", "UpgradeCode={R}", "[PKG1]", "[PKG2]"}) << S("1:1/0 2:1/0");
    QTest::newRow("after the packages") << L({"[PKG1]", "[REQUIREDPRODUCT1]", "UpgradeCode={R}"}) << S("1:0/0");
    QTest::newRow("named packages only")
        << L({"[BLOCKINGPRODUCT1]", "AffectedPkgs=PKG2,PKG5", "[PKG1]", "[PKG2]", "[PKG5]"})
        << S("1:0/0 2:0/1 5:0/1");
    QTest::newRow("named twice links twice")
        << L({"[REQUIREDPRODUCT1]", "AffectedPkgs=PKG2,PKG2", "[PKG2]"}) << S("2:2/0");
    QTest::newRow("value that names no package")
        << L({"[REQUIREDPRODUCT1]", "AffectedPkgs=all", "[PKG1]", "[PKG2]"}) << S("1:0/0 2:0/0");
    QTest::newRow("both kinds")
        << L({"[REQUIREDPRODUCT1]", "AffectedPkgs=PKG1", "[BLOCKINGPRODUCT1]", "[REQUIREDPRODUCT2]", "[PKG1]",
              "[PKG3]"})
        << S("1:2/1 3:1/1");
}

void tst_ConfigReader::productRules()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, links);

    CInstallationSettings settings;
    load(settings, lines);
    QStringList parts;
    for (uint i = 0; i < settings.GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        QVERIFY(settings.GetPackage(i, pkg));
        // Each package becomes "number:required/blocking", using the sizes of its two rule lists.
        parts << QStringLiteral("%1:%2/%3")
                     .arg(pkg->packageNumber)
                     .arg(pkg->requiredProducts.size())
                     .arg(pkg->blockingProducts.size());
    }
    QCOMPARE(parts.join(QLatin1Char(' ')), links);
}

void tst_ConfigReader::smallSegments()
{
    CInstallationSettings settings;
    // In CLEANCACHE only "1" turns a flag on, so "true" reads as false. WEBUPDATE values come back
    // as raw strings with unknown keys skipped, and a range header like [BLOCKINGPRODUCT3-4] still
    // yields a single rule.
    load(settings, L({"[CLEANCACHE]", "BeforeInstallation=true", "AfterInstallation=1", "BeforeUninstallation=0",
                      "AfterUninstallation=1", "[WEBUPDATE]", "Enabled=1", "ConnectionTimeoutInSeconds=30",
                      "InstallerConfigUrl=http://example.invalid/c.icf", "Other=x", "[_INTERNAL]",
                      "_InstallSource=C:\\src", "[REQUIREDPRODUCT1]", "UpgradeCode={U}", "VersionMin=1.0",
                      "VersionMax=2.0", "[BLOCKINGPRODUCT3-4]", "UpgradeCode={B}"}));
    QVERIFY(!settings.GetCleanCacheBeforeInstallation());
    QVERIFY(settings.GetCleanCacheAfterInstallation());
    QVERIFY(!settings.GetCleanCacheBeforeUninstallation());
    QVERIFY(settings.GetCleanCacheAfterUninstallation());

    QString enabled, timeout, url;
    QVERIFY(settings.GetWebUpdateSettings(enabled, timeout, url));
    QCOMPARE(QStringList({enabled, timeout, url}), L({"1", "30", "http://example.invalid/c.icf"}));

    QString upgradeCode, versionMin, versionMax;
    QCOMPARE(settings.GetNumberOfRequiredProducts(), 1u);
    QVERIFY(settings.GetRequiredProduct(0, upgradeCode, versionMin, versionMax));
    QCOMPARE(QStringList({upgradeCode, versionMin, versionMax}), L({"{U}", "1.0", "2.0"}));
    QCOMPARE(settings.GetNumberOfBlockingProducts(), 1u);
    QVERIFY(settings.GetBlockingProduct(0, upgradeCode, versionMin, versionMax));
    QCOMPARE(upgradeCode, S("{B}"));
    // Index 1 lies past the one stored blocking rule, so the lookup fails.
    QVERIFY(!settings.GetBlockingProduct(1, upgradeCode, versionMin, versionMax));
}

void tst_ConfigReader::traceLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    // Each expected text has to match a captured line exactly, but other lines may be written as
    // well.
    QTest::newRow("GENERAL key in a PKG segment")
        << L({"[PKG1]", "DefaultLanguage=1031"}) << L({"Unknown PKG setting: DefaultLanguage"});
    QTest::newRow("unknown uninstall mode")
        << L({"[PKG1]", "UninstallMode=YES"})
        << L({"Unknown uinstall mode: YES", "Uninstall mode set to: UNINSTALL_MODE_NO"});
    QTest::newRow("unknown package platform") << L({"[PKG1]", "Platform=x64"}) << L({"Unknown platform: x64"});
    QTest::newRow("unknown segment") << L({"[Foo]"}) << L({"CInstallationSettings::IsSegment(): unknown segment: Foo"});
    QTest::newRow("invalid OS support")
        << L({"[OSSUPPORT]", "TargetOS=Windows XP", "Platform=32", "Colour=x"})
        << L({"Unknown target os: Windows XP", "Unknown OSSUPPORT setting: Colour",
              "CInstallationSettings::ExtractOssupportSettings() Ignoring invalid ossupport segment!"});
    QTest::newRow("unknown OS platform") << L({"[OSSUPPORT]", "Platform=16"}) << L({"Unknown target system: 16"});
    QTest::newRow("invalid font")
        << L({"[FONT1]", "Size=3"})
        << L({"Unknown FONT setting: Size", "CInstallationSettings::ExtractFontSettings() Ignoring invalid font segment!"});
    QTest::newRow("teaser") << L({"[TEASER1]", "Picture=a"}) << L({"Unknown teaser setting: Picture"});
    QTest::newRow("internal") << L({"[_INTERNAL]", "X=1"}) << L({"Unknown Internal setting: X"});
    QTest::newRow("clean cache") << L({"[CLEANCACHE]", "Y=1"}) << L({"Unknown Internal setting: Y"});
    QTest::newRow("rule that names no package")
        << L({"[BLOCKINGPRODUCT1]", "AffectedPkgs=x"})
        << L({"CInstallationSettings::ExtractProductSettings(): AFFECTEDPKGS names no package: x"});
    QTest::newRow("end of loading") << L({"[GENERAL]"}) << L({"CInstallationSettings::LoadSettings() END, retCode = 0"});
}

void tst_ConfigReader::traceLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);

    // The capture outlives both passes. The inner block limits the trace switch and the first
    // settings object to the traced load.
    platform::DebugOutputCapture capture;
    {
        configtest::TraceOn trace;
        CInstallationSettings settings;
        load(settings, lines);
    }
    const QStringList written = capture.lines();
    // On failure the message lists every captured line next to the missing one.
    for (const QString &line : expected)
        QVERIFY2(written.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + written.join(QLatin1Char('\n'))));

    // Without the trace switch nothing is written.
    capture.clear();
    CInstallationSettings quiet;
    load(quiet, lines);
    // The same lines loaded without the trace switch must leave the capture empty.
    QVERIFY(capture.lines().isEmpty());
}

void tst_ConfigReader::fullConfiguration()
{
    // Keys before the first header, in VARIANT and in the unknown [Foo] segment test where values
    // end up. Packages appear out of role order, rules sit before the packages they apply to, and
    // several segments are repeated.
    const QStringList file = L({
        "// Configuration of the suite",
        "Manufacturer=Before any header",
        "[GENERAL]",
        "ConfigFileVersion=2.5",
        "TargetFolder=C:\\Program Files\\Corvane\\Suite",
        "// the company of the registry key",
        "Manufacturer=Corvane",
        "MainPackage=PKG10",
        "AddOnPackages=PKG20,PKG21",
        "ThirdPartyPackages=PKG30",
        "LoggingString=/L*v",
        "Languages=1031,1033,2057",
        "DefaultLanguage=2057",
        "EulaFilePrefix=eula_",
        "EulaFileFormat=htm",
        "CommonCustomOptions=REBOOT=ReallySuppress",
        "ExecuteWMFCheck=1",
        "TeaserConfigUrl=http://example.invalid/teasers.icf",
        "[Foo]",
        "HelpUrl=http://example.invalid/help",
        "[VARIANT]",
        "Manufacturer=Variant",
        "PackageName=variant.msi",
        "[REQUIREDPRODUCT1]",
        "UpgradeCode={11111111-1111-1111-1111-111111111111}",
        "AffectedPkgs=PKG10",
        "[BLOCKINGPRODUCT1]",
        "UpgradeCode={22222222-2222-2222-2222-222222222222}",
        "VersionMax=1.0",
        "[OSSUPPORT]",
        "TargetOS=Win7",
        "Platform=64",
        "RequiredSPLevel=1",
        "[OSSUPPORT]",
        "TargetOS=WinXP",
        "Platform=32",
        "[PKG20]",
        "PackageName=addon.msi",
        "PackageDirectory=AddOn",
        "ProductCode={20000000-0000-0000-0000-000000000000}",
        "[PKG10]",
        "PackageName=main.msi",
        "PackageDirectory=Main",
        "// version of the main package",
        "Version=2.5.0.100",
        "UpgradeCode={10000000-0000-0000-0000-00000000000A}",
        "ProductCode={10000000-0000-0000-0000-000000000000}",
        "PkgLanguages=1031,1033",
        "UninstallMode=Always",
        "TargetOSs=WinXP,Win7",
        "[PKG1]",
        "PackageName=runtime.msi",
        "PackageDirectory=Runtime",
        "ProductCode={01000000-0000-0000-0000-000000000000}",
        "Platform=32",
        "[PKG30]",
        "PackageName=other.msi",
        "[CUSTOMACTION]",
        "AffectedPkg=PKG10",
        "Execute=BeforeInstall,AfterUninstall",
        "FileName=prepare.exe",
        "[FONT1]",
        "TypefaceName=DejaVu Sans",
        "Languages=1031",
        "[TEASER1]",
        "PictureFile=teaser1.png",
        "TextFile=teaser1.txt",
        "[AUTOSTART1]",
        "// Suite player",
        "ComponentCode={C0000000-0000-0000-0000-000000000000}",
        "ProductCode={10000000-0000-0000-0000-000000000000}",
        "IncludeInReboot=1",
        "[WEBUPDATE]",
        "Enabled=1",
        "ConnectionTimeoutInSeconds=15",
        "InstallerConfigUrl=http://example.invalid/Configuration.icf",
        "[_INTERNAL]",
        "_InstallSource=C:\\Cache",
        "[CLEANCACHE]",
        "AfterUninstallation=1",
    });

    CInstallationSettings settings;
    load(settings, file);

    QCOMPARE(settings.GetConfigFileVersion(), S("2.5"));
    QCOMPARE(settings.GetManufacturer(), S("Corvane")); // neither the early key nor VARIANT's
    // [Foo] does not end GENERAL, so HelpUrl is still read as a general key.
    QCOMPARE(settings.GetHelpUrl(), S("http://example.invalid/help"));
    QCOMPARE(settings.GetEulaFileFormat(), S(".htm"));
    QCOMPARE(settings.GetCommonCustomOptions(), S("REBOOT=ReallySuppress"));
    QCOMPARE(settings.GetDefaultLanguage(), 2057);
    QCOMPARE(settings.GetNumberOfLanguages(), 3u);
    QVERIFY(settings.IsLanguageSupported(1033));
    QVERIFY(!settings.IsLanguageSupported(1036));
    QCOMPARE(settings.GetLoggingInfo().mode, 0x1FDFu);
    QVERIFY(settings.GetExecuteWMFCheck());
    QCOMPARE(settings.GetTeaserConfigUrl(), S("http://example.invalid/teasers.icf"));

    // PKG10 and PKG1 keep their file order ahead of the add-on PKG20, which comes first in the
    // file. The main package therefore sits at index 0.
    QCOMPARE(packageOrder(settings), S("10M 1H 20A 30T"));
    QCOMPARE(settings.GetMainPackageIndex(), 0u);
    pkgInfo_t *main = nullptr;
    // FindPackage matches the package name here and the product code further below.
    QVERIFY(settings.FindPackage(S("main.msi"), main));
    QCOMPARE(main->version, S("2.5.0.100"));
    QCOMPARE(main->packageDirectory, S("Main"));
    // REQUIREDPRODUCT1 names only PKG10, while BLOCKINGPRODUCT1 names no packages and so reaches
    // the add-on as well.
    QCOMPARE(main->requiredProducts.size(), 1);
    QCOMPARE(main->requiredProducts.first()->upgradeCode, S("{11111111-1111-1111-1111-111111111111}"));
    QCOMPARE(main->blockingProducts.size(), 1);
    QCOMPARE(main->blockingProducts.first()->versionMax, S("1.0"));
    QCOMPARE(joinSet(main->targetOSs), S("2,4"));
    pkgInfo_t *addOn = nullptr;
    QVERIFY(settings.FindPackage(S("{20000000-0000-0000-0000-000000000000}"), addOn));
    QCOMPARE(addOn->requiredProducts.size(), 0);
    QCOMPARE(addOn->blockingProducts.size(), 1);
    pkgInfo_t *variant = nullptr;
    // VARIANT's PackageName creates no package, and a failed lookup leaves the pointer null.
    QVERIFY(!settings.FindPackage(S("variant.msi"), variant));
    QVERIFY(!variant);

    QCOMPARE(settings.GetNumberOfSupportedOSs(), 2u);
    QCOMPARE(settings.GetNumberOfBeforeInstallCAs(), 1u);
    QCOMPARE(settings.GetNumberOfAfterUninstallCAs(), 1u);
    QCOMPARE(settings.GetNumberOfFonts(), 1u);
    QCOMPARE(settings.GetNumberOfTeasers(), 1u);
    QCOMPARE(settings.GetNumberOfAutostarts(), 1u);
    QString enabled, timeout, url;
    settings.GetWebUpdateSettings(enabled, timeout, url);
    QCOMPARE(timeout, S("15"));
    QVERIFY(settings.GetCleanCacheAfterUninstallation());

    // The same file without its byte-order mark reads the same, first
    // comment included.
    CInstallationSettings withoutBom;
    // The second argument of icfBytes leaves out the byte-order mark, so this checks that the
    // first comment line is still read as a comment.
    CUnicodeLineBuffer buffer(configtest::icfBytes(file, false));
    QVERIFY(withoutBom.LoadSettingsForValidator(buffer));
    QCOMPARE(packageOrder(withoutBom), packageOrder(settings));
    QCOMPARE(withoutBom.GetManufacturer(), S("Corvane"));
}

void tst_ConfigReader::emptyAndCommentOnlyFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // An empty buffer, a bare byte-order mark, and only comments and blank lines all hold no
    // configuration.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only a BOM") << testsupport::utf16le(QString());
    QTest::newRow("comments and blank lines") << configtest::icfBytes(L({"// a", "", "  // b", " "}));
}

void tst_ConfigReader::emptyAndCommentOnlyFiles()
{
    QFETCH(QByteArray, bytes);
    CInstallationSettings settings;
    CUnicodeLineBuffer buffer(bytes);
    // LoadSettings returns false for these inputs, yet the getters still give their defaults: no
    // packages, main number -1, no languages and logging mode 0.
    QVERIFY(!settings.LoadSettings(buffer));
    QCOMPARE(settings.GetNumberOfPackages(), 0u);
    QCOMPARE(settings.GetMainPackageNumber(), -1);
    QCOMPARE(settings.GetNumberOfLanguages(), 0u);
    QCOMPARE(settings.GetLoggingInfo().mode, 0u);
    installerSilentMode_t mode;
    // Presetting G to false shows that GetSilentMode writes the flags: a file without settings
    // gives silent false and every listed flag true.
    mode.G = false;
    settings.GetSilentMode(mode);
    QVERIFY(!mode.silent);
    QVERIFY(mode.G && mode.E && mode.W && mode.L && mode.R && mode.M && mode.P && mode.F && mode.I && mode.T && mode.C);
}

// No application object is created, since these tests need no event loop.
QTEST_APPLESS_MAIN(tst_ConfigReader)
#include "tst_configreader.moc"
