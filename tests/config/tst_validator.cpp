// The configuration validator and its event log: every event id with its
// severity, arguments and counters, reached through the reader's hooks or
// the validator's own calls.

#include "config/eventlog.h"
#include "config/installationsettings.h"
#include "config/unicodelinebuffer.h"
#include "config/validator.h"

#include "configtestutil.h"
#include "testsupport.h"

#include <QtTest>

namespace {

const QString kBase = QStringLiteral(
    "[GENERAL]\n"
    "CONFIGFILEVERSION=1\n"
    "TARGETFOLDER=Corvane Studio\n"
    "MANUFACTURER=Corvane\n"
    "EULAFILEPREFIX=eula_\n"
    "EULAFILEFORMAT=htm\n"
    "MAINPACKAGE=PKG1\n"
    "LANGUAGES=1031,2057\n"
    "DEFAULTLANGUAGE=2057\n"
    "[PKG1]\n"
    "PACKAGENAME=studio.msi\n"
    "PACKAGEDIRECTORY=Studio\n"
    "VERSION=2.5.0\n"
    "UNINSTALLMODE=ALWAYS\n"
    "PRODUCTCODE={11111111-0000-4000-8000-000000000001}\n"
    "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000001}\n");

// Collects the event log's lines while it exists.
class LineCapture
{
public:
    // The sink is set through the class rather than on one log, so lines written by any log,
    // including a validator's own copy, land in this capture.
    LineCapture()
    {
        CEventLog::SetLineSink([this](const QString &line) { lines.append(line); });
    }
    // Clearing the sink when the capture goes away keeps later tests from writing into a destroyed
    // object.
    ~LineCapture() { CEventLog::SetLineSink({}); }
    QStringList lines;
};

// Rows are written with LF only; each LF is widened to CR LF before the text is encoded, so the
// buffer sees the line ends a real file would have.
QByteArray encode(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return testsupport::utf16le(text);
}

} // namespace

class tst_Validator : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void keyChecks_data();
    void keyChecks();
    void placeholdersFilledOnce();
    void unknownIdDropped();
    void copiesCountOnTheirOwn();
    void segmentNames_data();
    void segmentNames();
    void noValidatorNoEvents();
    void variantChecks();
};

// Each row names the event ids it triggers, then lists the exact log lines in order and the
// expected warning and error counts.
void tst_Validator::events_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<int>("errors");

    auto without = [](const QString &line) { return QString(kBase).remove(line + QLatin1Char('\n')); };
    auto with = [](const QString &extra) { return kBase + extra; };

    QTest::newRow("valid") << kBase << QStringList() << 0 << 0;
    QTest::newRow("2030 general value missing")
        << without(QStringLiteral("MANUFACTURER=Corvane"))
        << QStringList{QStringLiteral("ERROR: The mandatory value MANUFACTURER is missing in the segment GENERAL.")}
        << 0 << 1;
    // Removing MAINPACKAGE triggers two errors: the missing value while reading, and the failed
    // main-package lookup in the cross-reference pass.
    QTest::newRow("2030 and 2046 main package not given")
        << without(QStringLiteral("MAINPACKAGE=PKG1"))
        << QStringList{QStringLiteral("ERROR: The mandatory value MAINPACKAGE is missing in the segment GENERAL."),
                       QStringLiteral("ERROR: The main package PKG-1 has no package section.")}
        << 0 << 2;
    QTest::newRow("2030 package values missing")
        << QString(kBase).remove(QStringLiteral("VERSION=2.5.0\n")).remove(QStringLiteral("UNINSTALLMODE=ALWAYS\n"))
        << QStringList{QStringLiteral("ERROR: The mandatory value VERSION is missing in the segment PKG1."),
                       QStringLiteral("ERROR: The mandatory value UNINSTALLMODE is missing in the segment PKG1.")}
        << 0 << 2;
    QTest::newRow("2030 web update")
        << with(QStringLiteral("[WEBUPDATE]\nENABLED=1\n"))
        << QStringList{QStringLiteral("ERROR: The mandatory value CONNECTIONTIMEOUTINSECONDS is missing in the segment "
                                      "WEBUPDATE."),
                       QStringLiteral("ERROR: The mandatory value INSTALLERCONFIGURL is missing in the segment WEBUPDATE.")}
        << 0 << 2;
    // Each appended segment reports its own missing mandatory values, in segment order and in the
    // order shown for each segment, seven errors in all.
    QTest::newRow("2030 autostart, product rules, system")
        << with(QStringLiteral("[AUTOSTART1]\nCOMMANDLINE=/x\n[REQUIREDPRODUCT1]\nVERSIONMIN=1\n"
                               "[BLOCKINGPRODUCT1]\nVERSIONMAX=2\n[OSSUPPORT]\nREQUIREDSPLEVEL=1\n"))
        << QStringList{QStringLiteral("ERROR: The mandatory value COMPONENTCODE is missing in the segment AUTOSTART."),
                       QStringLiteral("ERROR: The mandatory value PRODUCTCODE is missing in the segment AUTOSTART."),
                       QStringLiteral("ERROR: The mandatory value UPGRADECODE is missing in the segment REQUIREDPRODUCT."),
                       QStringLiteral("ERROR: The mandatory value VERSIONMAX is missing in the segment REQUIREDPRODUCT."),
                       QStringLiteral("ERROR: The mandatory value UPGRADECODE is missing in the segment BLOCKINGPRODUCT."),
                       QStringLiteral("ERROR: The mandatory value TARGETOS is missing in the segment OSSUPPORT."),
                       QStringLiteral("ERROR: The mandatory value PLATFORM is missing in the segment OSSUPPORT.")}
        << 0 << 7;
    QTest::newRow("2032 unknown key")
        << with(QStringLiteral("[AUTOSTART1]\nCOMPONENTCODE=c\nPRODUCTCODE={11111111-0000-4000-8000-000000000001}\n"
                               "COLOUR=red\n"))
        << QStringList{QStringLiteral("WARNING: Unknown key COLOUR on line 20 in the segment AUTOSTART.")} << 1 << 0;
    QTest::newRow("2039 line without =")
        << with(QStringLiteral("[CLEANCACHE]\nnonsense\n"))
        << QStringList{QStringLiteral("WARNING: Line 18 cannot be read: \"nonsense\".")} << 1 << 0;
    // Only the package, system, autostart, product-rule and cache segments
    // report the lines they cannot read.
    QTest::newRow("2039 in the segments that report it")
        << with(QStringLiteral("bad package\n"
                               "[OSSUPPORT]\nTARGETOS=WIN7\nPLATFORM=64\nbad system\n"
                               "[AUTOSTART1]\nCOMPONENTCODE=c\nPRODUCTCODE={11111111-0000-4000-8000-000000000001}\n"
                               "bad autostart\n"
                               "[REQUIREDPRODUCT1]\nUPGRADECODE={BBBBBBBB-0000-4000-8000-000000000001}\nVERSIONMAX=3\n"
                               "bad rule\n"
                               "[TEASER1]\nPICTUREFILE=t.png\nbad teaser\n"
                               "[FONT1]\nTYPEFACENAME=Sans\nbad font\n"
                               "[CUSTOMACTION1]\nFILENAME=x.exe\nbad action\n"
                               "[WEBUPDATE]\nENABLED=0\nbad web update\n"))
        << QStringList{QStringLiteral("WARNING: Line 17 cannot be read: \"bad package\"."),
                       QStringLiteral("WARNING: Line 21 cannot be read: \"bad system\"."),
                       QStringLiteral("WARNING: Line 25 cannot be read: \"bad autostart\"."),
                       QStringLiteral("WARNING: Line 29 cannot be read: \"bad rule\".")}
        << 4 << 0;
    QTest::newRow("2039 sign in a number")
        << QString(kBase).replace(QStringLiteral("DEFAULTLANGUAGE=2057"), QStringLiteral("DEFAULTLANGUAGE=-1"))
        << QStringList{QStringLiteral("WARNING: Line 9 cannot be read: \"-1\"."),
                       QStringLiteral("WARNING: The default language -1 is not one of the LANGUAGES.")}
        << 2 << 0;
    QTest::newRow("2045 unknown system")
        << with(QStringLiteral("[OSSUPPORT]\nTARGETOS=WIN95\nPLATFORM=32\n"))
        << QStringList{QStringLiteral("ERROR: TARGETOS on line 18 has a value that is not allowed: \"WIN95\"."),
                       QStringLiteral("ERROR: The mandatory value TARGETOS is missing in the segment OSSUPPORT.")}
        << 0 << 2;
    QTest::newRow("2045 teaser period 0")
        << QString(kBase).replace(QStringLiteral("LANGUAGES="), QStringLiteral("TEASERRECURRINGPERIOD=0\nLANGUAGES="))
        << QStringList{QStringLiteral("ERROR: TEASERRECURRINGPERIOD on line 8 has a value that is not allowed: \"0\".")}
        << 0 << 1;
    QTest::newRow("2046 main package not read")
        << QString(kBase).replace(QStringLiteral("MAINPACKAGE=PKG1"), QStringLiteral("MAINPACKAGE=PKG7"))
        << QStringList{QStringLiteral("ERROR: The main package PKG7 has no package section.")} << 0 << 1;
    QTest::newRow("2049 default language not offered")
        << QString(kBase).replace(QStringLiteral("DEFAULTLANGUAGE=2057"), QStringLiteral("DEFAULTLANGUAGE=1036"))
        << QStringList{QStringLiteral("WARNING: The default language 1036 is not one of the LANGUAGES.")} << 1 << 0;
    QTest::newRow("2054 uninstall mode in mixed case")
        << QString(kBase).replace(QStringLiteral("UNINSTALLMODE=ALWAYS"), QStringLiteral("UNINSTALLMODE=Always"))
        << QStringList{QStringLiteral("ERROR: UNINSTALLMODE on line 14 has the value \"Always\"; allowed are ALWAYS, "
                                      "IF_SAME_VERSION, NO."),
                       QStringLiteral("ERROR: The mandatory value UNINSTALLMODE is missing in the segment PKG1.")}
        << 0 << 2;
    QTest::newRow("2061 and 2062 codes without braces")
        << QString(kBase)
               .replace(QStringLiteral("{11111111-0000-4000-8000-000000000001}"),
                        QStringLiteral("11111111-0000-4000-8000-000000000001"))
               .replace(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000001}"),
                        QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"))
        << QStringList{QStringLiteral("WARNING: The PRODUCTCODE of the package studio.msi on line 15 is not a GUID in "
                                      "braces."),
                       QStringLiteral("WARNING: The UPGRADECODE of the package studio.msi on line 16 is not a GUID in "
                                      "braces.")}
        << 2 << 0;
    // Four OSSUPPORT segments repeat WIN2000/64, WIN2000/32, WIN7/64 and WIN7/64. The row expects
    // exactly one error, naming WIN2000 with platform 32.
    QTest::newRow("2089 system given twice, reported once")
        << with(QStringLiteral("[OSSUPPORT]\nTARGETOS=WIN2000\nPLATFORM=64\n[OSSUPPORT]\nTARGETOS=WIN2000\nPLATFORM=32\n"
                               "[OSSUPPORT]\nTARGETOS=WIN7\nPLATFORM=64\n[OSSUPPORT]\nTARGETOS=WIN7\nPLATFORM=64\n"))
        << QStringList{QStringLiteral("ERROR: The segment OSSUPPORT names WIN2000 with the platform 32 more than once.")}
        << 0 << 1;
}

// Validation runs in two stages. While reading, the settings pass events through the validator
// attached with SetValidator; ValidateCrossReferences then checks values across segments. It
// returns true in every row here, even when errors were logged.
void tst_Validator::events()
{
    QFETCH(QString, configuration);
    QFETCH(QStringList, lines);
    QFETCH(int, warnings);
    QFETCH(int, errors);

    LineCapture capture;
    CEventLog log;
    CValidator validator(log);
    CInstallationSettings settings;
    // Without this link, loading reports nothing, as noValidatorNoEvents shows.
    settings.SetValidator(&validator);
    CUnicodeLineBuffer buffer(encode(configuration));
    settings.LoadSettings(buffer);
    QVERIFY(validator.ValidateCrossReferences(&settings));
    QCOMPARE(capture.lines, lines);
    QCOMPARE(validator.GetLog().GetWarningCount(), warnings);
    QCOMPARE(validator.GetLog().GetErrorCount(), errors);
    // The validator counts in its own copy.
    QCOMPARE(log.GetWarningCount() + log.GetErrorCount(), 0);
}

void tst_Validator::keyChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("inPackage");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("lines");

    const QStringList none;

    // An unknown key returns false but writes nothing; reporting unknown keys is left to
    // ReportUnknownSetting.
    QTest::newRow("unknown key") << QStringLiteral("HELPURL") << QStringLiteral("x") << false << false << false
                                 << none;
    // Both the key and the PKG prefix are matched regardless of case.
    QTest::newRow("main package lower case") << QStringLiteral("MainPackage") << QStringLiteral("pkg12") << false
                                             << false << true << none;
    QTest::newRow("2031 main package PKG alone")
        << QStringLiteral("MAINPACKAGE") << QStringLiteral("PKG") << false << false << false
        << QStringList{QStringLiteral("ERROR: MAINPACKAGE on line 3: \"PKG\" does not name a package section (PKG "
                                      "followed by digits).")};
    QTest::newRow("2031 main package PKG and a letter")
        << QStringLiteral("MAINPACKAGE") << QStringLiteral("PKG1a") << false << false << false
        << QStringList{QStringLiteral("ERROR: MAINPACKAGE on line 3: \"PKG1a\" does not name a package section (PKG "
                                      "followed by digits).")};
    // Through the plain check, a negative period is refused silently; only the numeric check on an
    // empty value logs 2045.
    QTest::newRow("teaser period negative") << QStringLiteral("TEASERRECURRINGPERIOD") << QStringLiteral("-5") << false
                                            << false << false << none;
    QTest::newRow("2045 teaser period empty")
        << QStringLiteral("TEASERRECURRINGPERIOD") << QString() << false << true << false
        << QStringList{QStringLiteral("ERROR: TEASERRECURRINGPERIOD on line 3 has a value that is not allowed: \"\".")};
    QTest::newRow("teaser period 30") << QStringLiteral("TEASERRECURRINGPERIOD") << QStringLiteral("30") << false
                                      << true << true << none;
    // Inside a package, a 38-character value is accepted for UPGRADECODE even though it has no
    // braces.
    QTest::newRow("any 38 characters") << QStringLiteral("UPGRADECODE") << QString(38, QLatin1Char('x')) << true
                                       << false << true << none;
    // With no package record, the package name is empty, which leaves two spaces in the message.
    QTest::newRow("2062 outside a package")
        << QStringLiteral("PRODUCTCODE") << QStringLiteral("{x}") << false << false << false
        << QStringList{QStringLiteral("WARNING: The PRODUCTCODE of the package  on line 3 is not a GUID in braces.")};
    // REPAIR is refused with a warning only when a package record is given; outside a package it
    // is accepted.
    QTest::newRow("2068 repair in a package")
        << QStringLiteral("REPAIR") << QStringLiteral("0") << true << false << false
        << QStringList{QStringLiteral("WARNING: REPAIR in the package p.msi on line 3 has no effect there.")};
    QTest::newRow("repair outside a package") << QStringLiteral("REPAIR") << QStringLiteral("0") << false << false
                                              << true << none;
    QTest::newRow("target folder") << QStringLiteral("TARGETFOLDER") << QStringLiteral("..\\x") << false << false
                                   << true << none;
}

void tst_Validator::keyChecks()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, inPackage);
    QFETCH(bool, numeric);
    QFETCH(bool, result);
    QFETCH(QStringList, lines);

    LineCapture capture;
    // The validator keeps its own copy of the temporary log, so no outside log object is needed.
    CValidator validator{CEventLog()};
    pkgInfo_t pkg;
    // A null record tells the checks that the key was read outside a package section.
    const pkgInfo_t *record = inPackage ? &pkg : nullptr;
    const QString name = inPackage ? QStringLiteral("p.msi") : QString();
    const bool answer = numeric ? validator.CheckNumericSetting(key, value, 3, name, record)
                                : validator.CheckSetting(key, value, 3, name, record);
    QCOMPARE(answer, result);
    QCOMPARE(capture.lines, lines);
}

void tst_Validator::placeholdersFilledOnce()
{
    LineCapture capture;
    CValidator validator{CEventLog()};
    // The key "%1" brings its own placeholder; it is not replaced again, and
    // "%3" brought in by argument 1 is filled in its own pass.
    validator.ReportUnknownSetting(QStringLiteral("%1x%3"), QStringLiteral("PKG"), 4);
    QCOMPARE(capture.lines, QStringList{QStringLiteral("WARNING: Unknown key %1xPKG on line 4 in the segment PKG.")});
}

void tst_Validator::unknownIdDropped()
{
    LineCapture capture;
    CEventLog log;
    validationEvent_t event;
    // Severity 2 would count as an error, as copiesCountOnTheirOwn shows, so the zero count proves
    // the event was dropped before counting.
    event.severity = 2;
    event.messageId = 2099;
    log.AddEvent(event);
    QVERIFY(capture.lines.isEmpty());
    QCOMPARE(log.GetErrorCount(), 0);
    // A severity outside the table writes the text without a prefix and
    // counts nothing.
    log.WriteLine(7, 0, QStringLiteral("plain"));
    QCOMPARE(capture.lines, QStringList{QStringLiteral("plain")});
    QCOMPARE(log.GetErrorCount() + log.GetWarningCount(), 0);
}

// Severity 1 writes a WARNING line, while 2 and 3 write ERROR lines. A copied log starts with the
// source's counts and then counts on its own, while both still write to the shared sink.
void tst_Validator::copiesCountOnTheirOwn()
{
    LineCapture capture;
    CEventLog log;
    log.WriteLine(1, 0, QStringLiteral("w"));
    log.WriteLine(3, 0, QStringLiteral("e"));
    CEventLog copy(log);
    QCOMPARE(copy.GetWarningCount(), 1);
    QCOMPARE(copy.GetErrorCount(), 1);
    copy.WriteLine(2, 0, QStringLiteral("e2"));
    QCOMPARE(copy.GetErrorCount(), 2);
    QCOMPARE(log.GetErrorCount(), 1);
    QCOMPARE(capture.lines, QStringList({QStringLiteral("WARNING: w"), QStringLiteral("ERROR: e"),
                                         QStringLiteral("ERROR: e2")}));
}

// Rows pass a segment type and two numbers. Type 4 appends the first number to PKG, type 6 appends
// a range "1-2", and a second number without a first is left out. An unknown type leaves the
// string as given and only appends the first number.
void tst_Validator::segmentNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("name");

    QTest::newRow("general") << 1 << 0 << 0 << QStringLiteral("GENERAL");
    QTest::newRow("package") << 4 << 3 << 0 << QStringLiteral("PKG3");
    QTest::newRow("product rule range") << 6 << 1 << 2 << QStringLiteral("BLOCKED_PRODUCT1-2");
    QTest::newRow("second number alone is left out") << 7 << 0 << 5 << QStringLiteral("REQUIRED_PRODUCT");
    QTest::newRow("unknown type keeps the name") << 12 << 2 << 0 << QStringLiteral("before2");
}

// GetSegmentName writes into the string it is given; the starting value "before" shows whether the
// name replaced it.
void tst_Validator::segmentNames()
{
    QFETCH(int, type);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, name);
    QString filled = QStringLiteral("before");
    CValidator::GetSegmentName(filled, type, first, second);
    QCOMPARE(filled, name);
}

// Without a validator, neither the bad MAINPACKAGE nor the unreadable cache line produces any
// output.
void tst_Validator::noValidatorNoEvents()
{
    LineCapture capture;
    CInstallationSettings settings;
    CUnicodeLineBuffer buffer(encode(QStringLiteral("[GENERAL]\nMAINPACKAGE=nonsense\n[CLEANCACHE]\nbad line\n")));
    settings.LoadSettings(buffer);
    QVERIFY(capture.lines.isEmpty());
}

void tst_Validator::variantChecks()
{
    LineCapture capture;
    CValidator validator{CEventLog()};
    CInstallationSettings settings;
    // The appended TARGETOSS line falls in the PKG1 segment, so the package targets WINXP and
    // WIN7.
    CUnicodeLineBuffer buffer(encode(kBase + QStringLiteral("TARGETOSS=WINXP,WIN7\n")));
    // The validator is not attached to the settings, so loading is silent and only the
    // cross-reference pass logs.
    settings.LoadSettings(buffer);
    pkgInfo_t *pkg = nullptr;
    // GetPackage fills the pointer with the first package, whose variants are then replaced
    // directly.
    QVERIFY(settings.GetPackage(0, pkg) && pkg);
    pkgVariant_t fits;
    fits.languages = {1031};
    fits.targetOSs = {TARGET_OS_WIN7};
    // The second variant uses language 1036, which is not in LANGUAGES 1031,2057, and WINVISTA,
    // which is not in TARGETOSS. Each mismatch yields one error; the first variant matches both
    // lists and yields none.
    pkgVariant_t strays;
    strays.languages = {1036};
    strays.targetOSs = {TARGET_OS_WINVISTA};
    pkg->variants = {fits, strays};
    QVERIFY(validator.ValidateCrossReferences(&settings));
    QCOMPARE(capture.lines,
             QStringList({QStringLiteral("ERROR: A variant of the package studio.msi has the language 1036, which is "
                                         "not one of the LANGUAGES."),
                          QStringLiteral("ERROR: A variant of the package studio.msi names the system WINVISTA, which "
                                         "the package does not target.")}));
    QCOMPARE(validator.GetLog().GetErrorCount(), 2);
}

// The validator tests need an application event loop but no GUI, so the main function creates a
// core application only.
QTEST_GUILESS_MAIN(tst_Validator)
#include "tst_validator.moc"
