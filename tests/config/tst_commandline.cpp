/*
 * Checks how CInstallationSettings reads installer command-line arguments. Most tests load
 * kConfiguration and then set the arguments, with the program path as the first element. They call
 * ParseCommandLine and compare its count of accepted arguments. After that, query turns one aspect
 * of the resulting settings into a short string for comparison. Further tests capture debug output
 * to see what /TEST traces. Others call the static StartLanguage and AsksForRunWithoutWindow,
 * which read an argument list without loaded settings and must leave tracing off.
 */
#include "configtestutil.h"

#include "platform/session/session.h"

#include <QTemporaryDir>
#include <QtTest>

using configtest::load;

namespace {

// Shorthand that turns a UTF-8 literal into a QString, so the tables stay short.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// PKG3 is the main package and PKG2 the add-on. There is no PKG4, and PKG5 exists without being
// listed, so the tests see how such segments are handled. Product codes let packages be named by
// code as well as by file name.
const QStringList kConfiguration = {
    S("[GENERAL]"), S("MainPackage=PKG3"), S("AddOnPackages=PKG2"), S("TargetFolder=D:\\Default"),
    S("CommonCustomOptions=FROM_FILE=1"), S("[WEBUPDATE]"), S("Enabled=1"),
    S("[PKG1]"), S("PackageName=one.msi"), S("ProductCode={P1}"),
    S("[PKG2]"), S("PackageName=two.msi"), S("ProductCode={P2}"),
    S("[PKG3]"), S("PackageName=three.msi"), S("ProductCode={P3}"),
    S("[PKG5]"), S("PackageName=five.msi"), S("ProductCode={P5}"),
};

// Writes the silent mode as "silent:letters", with the set flags always in the order G E W L R M P
// F I T C. For example, silent 1 with no flags gives "1:".
QString silentText(const installerSilentMode_t &m)
{
    QString letters;
    const std::pair<bool, char> flags[] = {{m.G, 'G'}, {m.E, 'E'}, {m.W, 'W'}, {m.L, 'L'}, {m.R, 'R'}, {m.M, 'M'},
                                           {m.P, 'P'}, {m.F, 'F'}, {m.I, 'I'}, {m.T, 'T'}, {m.C, 'C'}};
    for (const auto &flag : flags) {
        if (flag.first)
            letters += QLatin1Char(flag.second);
    }
    return QString::number(m.silent) + QLatin1Char(':') + letters;
}

// Turns one named aspect of the settings into text. An unknown name returns "unknown query …",
// which matches no expected value, so a misspelt query fails the row.
QString query(CInstallationSettings &s, const QString &what)
{
    if (what == QLatin1String("silent")) {
        installerSilentMode_t mode;
        s.GetSilentMode(mode);
        return silentText(mode);
    }
    if (what == QLatin1String("target")) {
        QString folder;
        bool fromCommandLine = false;
        s.GetTargetFolder(folder, fromCommandLine);
        return folder + (fromCommandLine ? S(" (cmd)") : QString());
    }
    if (what == QLatin1String("lang")) {
        int id = 0;
        return s.GetCmdLineLanguage(id) ? QString::number(id) : S("none");
    }
    if (what == QLatin1String("uninstall")) {
        uninstallMode_t mode = UNINSTALL_MODE_ALWAYS;
        const bool forced = s.IsForcedUninstall(mode);
        return QString::number(forced) + QLatin1Char(':') + QString::number(mode);
    }
    if (what == QLatin1String("logOff"))
        return QString::number(s.IsLoggingOff());
    if (what == QLatin1String("maintenance")) {
        QStringList packages;
        QString name;
        // Asks for indices from 0 upward until GetMaintenancePackage returns false.
        for (uint i = 0; s.GetMaintenancePackage(i, name); ++i)
            packages << name;
        return QString::number(s.IsMaintenanceMode()) + QLatin1Char(':') + packages.join(QLatin1Char(','));
    }
    if (what == QLatin1String("packages")) {
        QStringList packages;
        for (uint i = 0; i < s.GetNumberOfPackages(); ++i) {
            // pkg is used without a check, so GetPackage must fill it for every index below
            // GetNumberOfPackages.
            pkgInfo_t *pkg = nullptr;
            s.GetPackage(i, pkg);
            packages << pkg->packageName;
        }
        return packages.join(QLatin1Char(','));
    }
    if (what == QLatin1String("unpack")) {
        QString folder;
        const bool forced = s.IsForcedUnpack(folder);
        return QString::number(forced) + QLatin1Char(':') + folder;
    }
    if (what == QLatin1String("disable")) {
        QString enabled, timeout, url;
        s.GetWebUpdateSettings(enabled, timeout, url);
        return QString::number(s.IsAutorunDisabled()) + QLatin1Char(':') + enabled;
    }
    if (what == QLatin1String("options")) {
        pkgInfo_t *one = nullptr;
        // one.msi is the PKG1 file name in kConfiguration. The result joins the common options and
        // that package's options with '|'.
        s.FindPackage(S("one.msi"), one);
        return s.GetCommonCustomOptions() + QLatin1Char('|') + one->customOptions;
    }
    if (what == QLatin1String("reinstall"))
        return s.GetReinstallMode();
    if (what == QLatin1String("flags"))
        return QString::number(s.IsCheckWebUpdateOnly()) + QString::number(s.IsStartedByUpdater());
    return S("unknown query ") + what;
}

} // namespace

class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void arguments_data();
    void arguments();
    void storeSettingNeedsKey();
    void patchFiles();
    void testTracesLaterArgumentsOnly();
    void wrongLanguageIsTraced();
    void startLanguage_data();
    void startLanguage();
    void runWithoutWindow_data();
    void runWithoutWindow();
};

// Runs after every test. A /TEST argument switches on the trace, which would otherwise stay on for
// the tests that follow.
void tst_CommandLine::cleanup()
{
    SetTraceOn(false);
}

void tst_CommandLine::arguments_data()
{
    QTest::addColumn<QString>("programPath");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");

    const QString program = S("C:\\Setup\\installer.exe");
    // Every row made through this lambda shares the same program path. The last row is added
    // directly so it can change that path.
    auto row = [&](const char *name, const QStringList &args, int accepted, const char *what, const QString &expected) {
        QTest::newRow(name) << program << args << accepted << S(what) << expected;
    };

    // With no SILENT argument, silent is 0 and every letter flag is set.
    row("no arguments", {}, 0, "silent", S("0:GEWLRMPFITC"));
    row("SILENT=1", {S("/SILENT=1")}, 1, "silent", S("1:"));
    row("S=GWPF", {S("/S=GWPF")}, 1, "silent", S("0:GWPF"));
    // Letters are case-sensitive: lower-case ones set nothing, and "x" in the next row is skipped.
    row("lower-case letters", {S("/S=gw")}, 1, "silent", S("0:"));
    row("every letter", {S("/S=xGEWLRMPFITC")}, 1, "silent", S("0:GEWLRMPFITC"));
    // An empty value is not accepted, so the count is 0 and the defaults stay.
    row("empty SILENT rejected", {S("/SILENT=")}, 0, "silent", S("0:GEWLRMPFITC"));
    row("TARGET with -", {S("-TARGET=C:\\Apps")}, 1, "target", S("C:\\Apps (cmd)"));
    row("T", {S("/T=C:\\Apps")}, 1, "target", S("C:\\Apps (cmd)"));
    // "target" is not a known key, so the folder from the file stays and is not marked as coming
    // from the command line.
    row("keys are case-sensitive", {S("/target=C:\\Apps")}, 0, "target", S("D:\\Default"));
    // Only the first '=' splits key from value.
    row("later = belongs to the value", {S("/T=C:\\a=b")}, 1, "target", S("C:\\a=b (cmd)"));
    row("MAINTENANCE", {S("/MAINTENANCE")}, 1, "maintenance", S("1:"));
    row("MAINTENANCE=", {S("/MAINTENANCE=")}, 1, "maintenance", S("1:"));
    // Names separated by ';' are listed as maintenance packages, and the plain maintenance flag
    // stays 0.
    row("M with names", {S("/M=PkgA;PkgB")}, 1, "maintenance", S("0:PkgA,PkgB"));
    // one.msi and five.msi are removed, and the empty item between ";;" is skipped. The add-on
    // two.msi is listed after the others.
    row("EXCLUDE", {S("/EXCLUDE=one.msi;;five.msi")}, 1, "packages", S("three.msi,two.msi"));
    // The main package three.msi stays even when named, while {P2} removes two.msi by its product
    // code.
    row("main package protected", {S("/E=three.msi;{P2}")}, 1, "packages", S("one.msi,three.msi,five.msi"));
    row("EXCLUDE unknown name", {S("/E=none.msi")}, 1, "packages", S("one.msi,three.msi,five.msi,two.msi"));
    // One value replaces the common options, including FROM_FILE=1. "name;value" sets that
    // package's options instead. Three values change neither, yet still count as accepted.
    row("O common", {S("/O=REBOOT=ReallySuppress")}, 1, "options", S("REBOOT=ReallySuppress|"));
    row("O for a package", {S("/O=one.msi;X=1")}, 1, "options", S("FROM_FILE=1|X=1"));
    row("O three values", {S("/O=one.msi;X=1;Y=2")}, 1, "options", S("FROM_FILE=1|"));
    row("L", {S("/L=1031")}, 1, "lang", S("1031"));
    row("highest language id", {S("/LANG=65535")}, 1, "lang", S("65535"));
    // What is no language id is ignored as if LANG were not given.
    row("LANG not a number", {S("/LANG=abc")}, 0, "lang", S("none"));
    row("LANG 0", {S("/L=0")}, 0, "lang", S("none"));
    row("LANG above 0xFFFF", {S("/L=65536")}, 0, "lang", S("none"));
    row("LANG negative", {S("/L=-1031")}, 0, "lang", S("none"));
    row("LANG with a trailing letter", {S("/L=1031x")}, 0, "lang", S("none"));
    // The refused second value leaves the first id in place, so only one argument counts.
    row("wrong LANG keeps an earlier one", {S("/L=1031"), S("/L=0x409")}, 1, "lang", S("1031"));
    row("no LANG", {}, 0, "lang", S("none"));
    row("LOG values are case-sensitive", {S("/LOG=off")}, 0, "logOff", S("0"));
    row("LOG=OFF", {S("/LOG=OFF")}, 1, "logOff", S("1"));
    // Each LOG argument counts, and the later ON undoes OFF.
    row("LOG=ON after OFF", {S("/LOG=OFF"), S("/LOG=ON")}, 2, "logOff", S("0"));
    // AUTORUN sets the autorun flag, and WEBUPDATE turns the file's Enabled=1 into "0".
    row("DISABLE both", {S("/DISABLE=AUTORUN;WEBUPDATE")}, 1, "disable", S("1:0"));
    // Lower-case words are still counted as accepted, yet change neither setting.
    row("DISABLE words are case-sensitive", {S("/D=autorun;webupdate")}, 1, "disable", S("0:1"));
    row("X", {S("/X")}, 1, "uninstall", S("1:0"));
    row("UNPACK", {S("/U=C:\\Unpack")}, 1, "unpack", S("1:C:\\Unpack"));
    // UNPACK without a folder is refused and forces nothing.
    row("UNPACK without folder", {S("/UNPACK")}, 0, "unpack", S("0:"));
    row("REINSTALLMODE", {S("/RM=vomus")}, 1, "reinstall", S("vomus"));
    row("CHECK_WU and ZVK", {S("/CHECK_WU"), S("-ZVK")}, 2, "flags", S("11"));
    // A lone "/" and an unknown key are both refused.
    row("lone switch", {S("/")}, 0, "flags", S("00"));
    row("unknown key", {S("/Foo=1")}, 0, "flags", S("00"));
    row("blanks around an argument", {S("  /ZVK  ")}, 1, "flags", S("01"));
    // /S=1, /T=x and /ZVK count. /Foo is unknown and /LOG=x has no valid value, so the total is 3.
    row("count of accepted", {S("/S=1"), S("/Foo"), S("/T=x"), S("/LOG=x"), S("/ZVK")}, 3, "flags", S("01"));
    // The first element is always taken as the program path, so "-ZVK" there sets nothing.
    QTest::newRow("program path is no option") << S("-ZVK") << QStringList() << 0 << S("flags") << S("00");
}

void tst_CommandLine::arguments()
{
    QFETCH(QString, programPath);
    QFETCH(QStringList, arguments);
    QFETCH(int, accepted);
    QFETCH(QString, query);
    QFETCH(QString, expected);

    CInstallationSettings settings;
    load(settings, kConfiguration);
    // The program path goes first because ParseCommandLine skips the first element.
    settings.SetArguments(QStringList{programPath} + arguments);
    QCOMPARE(settings.ParseCommandLine(), accepted);
    QCOMPARE(::query(settings, query), expected);
}

// A store with an empty key or no values fails, except EXCLUDE with no values, which succeeds.
// Excluding before any configuration is loaded fails.
void tst_CommandLine::storeSettingNeedsKey()
{
    CInstallationSettings settings;
    QVERIFY(!settings.StoreCmdLineSetting(QString(), {S("x")}));
    QVERIFY(!settings.StoreCmdLineSetting(S("TARGET"), {}));
    QVERIFY(!settings.ParseSilentMode(QString()));
    QVERIFY(!settings.ExcludePackage(S("one.msi"), false)); // no packages yet
    QVERIFY(settings.StoreCmdLineSetting(S("EXCLUDE"), {}));
}

// All five arguments count as accepted. Only the existing file ends up attached: /PATCH adds it to
// the main package, and "/P=one.msi;file" adds it to one.msi. The missing file, the unknown
// package and the three-part value attach nothing.
void tst_CommandLine::patchFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString patch = dir.filePath(S("fix.msp"));
    QVERIFY(testsupport::writeFile(patch, QByteArray("patch")));
    const QString missing = dir.filePath(S("missing.msp"));

    CInstallationSettings settings;
    load(settings, kConfiguration);
    settings.SetArguments({S("installer"), S("/PATCH=") + patch, S("/P=one.msi;") + patch,
                           S("/P=one.msi;") + missing, S("/P=nobody.msi;") + patch, S("/P=a;b;c")});
    QCOMPARE(settings.ParseCommandLine(), 5);
    pkgInfo_t *main = nullptr;
    pkgInfo_t *one = nullptr;
    QVERIFY(settings.FindPackage(S("three.msi"), main));
    QVERIFY(settings.FindPackage(S("one.msi"), one));
    QCOMPARE(main->patchFiles, QStringList{patch});
    QCOMPARE(one->patchFiles, QStringList{patch});
}

// /TEST turns tracing on from that point, so SILENT before it is not traced while the later T and
// its value are. /Nope is traced as unknown. SILENT, TEST and T make the count of 3.
void tst_CommandLine::testTracesLaterArgumentsOnly()
{
    platform::DebugOutputCapture capture;
    CInstallationSettings settings;
    settings.SetArguments({S("installer"), S("/SILENT=1"), S("/TEST"), S("/T=C:\\x"), S("/Nope")});
    QCOMPARE(settings.ParseCommandLine(), 3);
    QVERIFY(IsTraceOn());
    const QStringList lines = capture.lines();
    QVERIFY(!lines.contains(S("CInstallationSettings::StoreCmdLineSetting() setting: SILENT")));
    QVERIFY(lines.contains(S("CInstallationSettings::StoreCmdLineSetting() setting: T")));
    QVERIFY(lines.contains(S("CInstallationSettings::StoreCmdLineSetting() values(0): C:\\x")));
    QVERIFY(lines.contains(S("Unknown setting: Nope")));
}

// Only /TEST counts. 70000 is above the highest id, so it is traced and ignored.
void tst_CommandLine::wrongLanguageIsTraced()
{
    platform::DebugOutputCapture capture;
    CInstallationSettings settings;
    settings.SetArguments({S("installer"), S("/TEST"), S("/L=70000")});
    QCOMPARE(settings.ParseCommandLine(), 1);
    int language = 0;
    QVERIFY(!settings.GetCmdLineLanguage(language));
    QVERIFY(capture.lines().contains(
        S("CInstallationSettings::StoreCmdLineSetting() not a language id, ignored: 70000")));
}

// -1 stands for "no language from the command line".
void tst_CommandLine::startLanguage_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's path
    QTest::addColumn<int>("language");

    QTest::newRow("none") << QStringList{S("/S=1")} << -1;
    QTest::newRow("LANG") << QStringList{S("/LANG=1031")} << 1031;
    QTest::newRow("L, silent") << QStringList{S("/S=1"), S("/L=1025")} << 1025;
    // As the run reads it: the last id that is one wins, anything else is
    // no language.
    QTest::newRow("the last one") << QStringList{S("/L=1031"), S("/L=1025")} << 1025;
    QTest::newRow("not an id") << QStringList{S("/L=abc")} << -1;
    QTest::newRow("beyond the ids") << QStringList{S("/L=70000")} << -1;
    // A forced removal and the maintenance switch alone speak the
    // installed language, whatever /L says.
    QTest::newRow("forced removal") << QStringList{S("/L=1031"), S("/X")} << -1;
    QTest::newRow("maintenance alone") << QStringList{S("/M"), S("/L=1031")} << -1;
    QTest::newRow("maintenance of packages") << QStringList{S("/M=one.msi"), S("/L=1031")} << 1031;
    QTest::newRow("other keys") << QStringList{S("/T=C:\\x"), S("/U=C:\\y"), S("/L=2057")} << 2057;
    QTest::newRow("with the trace switch") << QStringList{S("/TEST"), S("/L=1031")} << 1031;
}

void tst_CommandLine::startLanguage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, language);
    // Called statically on the raw argument list, with no settings object and no configuration.
    QCOMPARE(CInstallationSettings::StartLanguage(QStringList{S("installer")} + arguments), language);
    // Nothing of the run changes: the trace stays as it was.
    QVERIFY(!IsTraceOn());
}

void tst_CommandLine::runWithoutWindow_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's path
    QTest::addColumn<bool>("withoutWindow");

    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("silent") << QStringList{S("/S=1")} << true;
    QTest::newRow("silent by its long key") << QStringList{S("-SILENT=1")} << true;
    QTest::newRow("some pages") << QStringList{S("/S=LPF")} << false;
    // The last SILENT with a value decides.
    QTest::newRow("silent, then some pages") << QStringList{S("/S=1"), S("/S=PF")} << false;
    QTest::newRow("some pages, then silent") << QStringList{S("/S=PF"), S("/SILENT=1")} << true;
    // A SILENT without a value does not undo an earlier /S=1.
    QTest::newRow("silent without a value") << QStringList{S("/S=1"), S("/S")} << true;
    // The web-update check alone shows nothing, whatever SILENT says; the
    // modes that come before it in the run show their windows.
    QTest::newRow("check") << QStringList{S("/CHECK_WU")} << true;
    QTest::newRow("check, some pages") << QStringList{S("/S=LPF"), S("/CHECK_WU")} << true;
    QTest::newRow("check, trace on") << QStringList{S("/TEST"), S("/CHECK_WU")} << true;
    QTest::newRow("check, web update disabled") << QStringList{S("/CHECK_WU"), S("/D=WEBUPDATE")} << true;
    QTest::newRow("check with a forced removal") << QStringList{S("/CHECK_WU"), S("/X")} << false;
    QTest::newRow("check with an unpack") << QStringList{S("/U=/tmp/x"), S("/CHECK_WU")} << false;
    // An UNPACK without a folder is refused, so the web-update check is the only mode left and
    // nothing is shown.
    QTest::newRow("check with an unpack without a folder") << QStringList{S("/U"), S("/CHECK_WU")} << true;
    QTest::newRow("check with the maintenance switch alone") << QStringList{S("/CHECK_WU"), S("/M")} << false;
    QTest::newRow("check with the maintenance of packages") << QStringList{S("/CHECK_WU"), S("/M=one.msi")} << true;
    // Keys are case-sensitive, so "/check_wu" is not the check and no window-free run follows.
    QTest::newRow("check in small letters") << QStringList{S("/check_wu")} << false;
    // The final /S=1 makes the run silent even alongside the forced removal.
    QTest::newRow("check with a forced removal, silent") << QStringList{S("/X"), S("/CHECK_WU"), S("/S=1")} << true;
}

void tst_CommandLine::runWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QTEST(CInstallationSettings::AsksForRunWithoutWindow(QStringList{S("installer")} + arguments), "withoutWindow");
    // Nothing of the run changes: the trace stays as it was.
    QVERIFY(!IsTraceOn());
}

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
