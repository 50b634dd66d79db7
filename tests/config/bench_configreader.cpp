/*
 * Measures how long CInstallationSettings takes to read large generated configurations.
 * makeConfiguration builds the text as a list of lines and turns it into bytes with
 * configtest::icfBytes. Each benchmark wraps those bytes in a fresh CUnicodeLineBuffer inside the
 * timed block, loads them, and then checks the count of packages or add-on packages. This shows
 * that the whole text was read and not skipped. initTestCase switches tracing off so the timed
 * loads write no trace lines.
 */
#include "configtestutil.h"

#include <QtTest>

// Reading cost of a large configuration: about 1 MB of UTF-16LE with 500
// package segments. Reading should grow linearly with the file's size.
class bench_ConfigReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadLargeConfiguration_data();
    void loadLargeConfiguration();
    void manyAddOnPackages_data();
    void manyAddOnPackages();

private:
    // Returns a configuration with a GENERAL segment, one REQUIREDPRODUCT segment and `packages`
    // package segments named PKG1 to PKGn.
    static QByteArray makeConfiguration(int packages);
};

void bench_ConfigReader::initTestCase()
{
    SetTraceOn(false);
}

QByteArray bench_ConfigReader::makeConfiguration(int packages)
{
    // GENERAL names PKG1 as the main package and PKG2 to PKG4 as add-ons, so small counts still
    // give the reader add-on lookups to do.
    QStringList lines{QStringLiteral("[GENERAL]"), QStringLiteral("MainPackage=PKG1"),
                      QStringLiteral("AddOnPackages=PKG2,PKG3,PKG4"), QStringLiteral("Languages=1031,1033,2057"),
                      QStringLiteral("[REQUIREDPRODUCT1]"), QStringLiteral("UpgradeCode={00000000-0000-0000-0000-000000000001}")};
    // Numbering starts at 1, so the segment names match the names in the GENERAL lines above.
    for (int n = 1; n <= packages; ++n) {
        const QString number = QString::number(n);
        // Each segment has 26 lines, including a comment line and an unknown key, so the reader's
        // skipping paths are timed along with the known keys. The codes pad n to 12 digits: n = 42
        // gives …-000000000042.
        lines << QStringLiteral("[PKG%1]").arg(n) << QStringLiteral("// Package number %1 of the suite, kept up to date by the packaging team").arg(n)
              << QStringLiteral("PackageName=Package%1 with a longer descriptive file name.msi").arg(number)
              << QStringLiteral("PackageDirectory=Packages of the suite number %1").arg(number)
              << QStringLiteral("PackageConfigUrl=http://updates.example.invalid/suite/packages/%1/Package.icf").arg(number)
              << QStringLiteral("PackageUrl=http://updates.example.invalid/suite/packages/%1/Package.msi").arg(number)
              << QStringLiteral("Version=2.5.%1.1000").arg(number)
              << QStringLiteral("PatchVersion=2.5.%1.1001").arg(number)
              << QStringLiteral("UpgradeCode={A0000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'))
              << QStringLiteral("ProductCode={B0000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'))
              << QStringLiteral("BackwardCompatibleToVersion=2.0.0.0")
              << QStringLiteral("LangFilePrefix=package_language_file_prefix_%1_").arg(number)
              << QStringLiteral("IconFile=package_icon_of_number_%1.png").arg(number)
              << QStringLiteral("PkgLanguages=1031,1033,1036,1040,2057,3082")
              << QStringLiteral("UninstallMode=IF_SAME_VERSION") << QStringLiteral("RequiredDiskSpace=123456")
              << QStringLiteral("Platform=64") << QStringLiteral("TargetOSs=WinXP,WinVista,Win7")
              << QStringLiteral("CustomOptions=ALLUSERS=1 REBOOT=ReallySuppress MSIFASTINSTALL=7")
              << QStringLiteral("TransformsRequired=1") << QStringLiteral("Repair=1")
              << QStringLiteral("FailedInstallationIgnored=0") << QStringLiteral("ExeTimeout=600")
              << QStringLiteral("WaitForWindow=Main window of package %1").arg(number)
              << QStringLiteral("RequireReboot=0") << QStringLiteral("UnknownKeyOfAnOlderVersion=ignored");
    }
    // Encodes the joined lines in the stored file format, which is UTF-16LE according to
    // configtestutil.h.
    return configtest::icfBytes(lines);
}

void bench_ConfigReader::loadLargeConfiguration_data()
{
    QTest::addColumn<int>("packages");
    QTest::newRow("50 packages") << 50;
    QTest::newRow("500 packages") << 500;
}

void bench_ConfigReader::loadLargeConfiguration()
{
    QFETCH(int, packages);
    const QByteArray bytes = makeConfiguration(packages);
    // Only the 500-package row checks that the text is over 1,000,000 bytes. On failure the
    // message shows the actual size.
    if (packages == 500)
        QVERIFY2(bytes.size() > 1000 * 1000, qPrintable(QString::number(bytes.size())));

    uint loaded = 0;
    // Settings and buffer are rebuilt on every iteration, so no state read in one run carries into
    // the next. `loaded` keeps the last run's count.
    QBENCHMARK {
        CInstallationSettings settings;
        CUnicodeLineBuffer buffer(bytes);
        settings.LoadSettings(buffer);
        loaded = settings.GetNumberOfPackages();
    }
    // The expected count is exactly the package segments, so the REQUIREDPRODUCT1 segment must not
    // be counted as a package.
    QCOMPARE(loaded, uint(packages));
}

void bench_ConfigReader::manyAddOnPackages_data()
{
    QTest::addColumn<int>("packages");
    // These counts are large enough that work growing with the square of the package count would
    // stand out plainly.
    QTest::newRow("10000 add-on packages") << 10000;
    QTest::newRow("100000 add-on packages") << 100000;
}

// Every package segment asks whether its number is in the add-on list:
// reading grows linearly with the number of packages, not with its square.
void bench_ConfigReader::manyAddOnPackages()
{
    QFETCH(int, packages);
    QStringList numbers;
    // The main package PKG0 has a segment but is left out of the add-on list.
    QStringList lines{QStringLiteral("[GENERAL]"), QStringLiteral("MainPackage=PKG0")};
    for (int n = 1; n <= packages; ++n)
        numbers << QStringLiteral("PKG%1").arg(n);
    // All names go on one line. For 3 packages this gives "AddOnPackages=PKG1,PKG2,PKG3".
    lines << QStringLiteral("AddOnPackages=") + numbers.join(QLatin1Char(','));
    // Starts at 0, so there are packages + 1 segments: the main one plus every add-on.
    for (int n = 0; n <= packages; ++n)
        lines << QStringLiteral("[PKG%1]").arg(n) << QStringLiteral("PackageName=p%1.msi").arg(n);
    const QByteArray bytes = configtest::icfBytes(lines);

    uint addOns = 0;
    // Runs the block a single time, because one load of 100000 segments is already a sizeable
    // measurement.
    QBENCHMARK_ONCE {
        CInstallationSettings settings;
        CUnicodeLineBuffer buffer(bytes);
        settings.LoadSettings(buffer);
        addOns = settings.GetNumberOfAddOnPackages();
    }
    // Every listed add-on with a segment is counted, and the main package is not.
    QCOMPARE(addOns, uint(packages));
}

QTEST_APPLESS_MAIN(bench_ConfigReader)
#include "bench_configreader.moc"
