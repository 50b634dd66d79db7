/*
 * Tests the package list, custom-action filtering and default state of CInstallationSettings
 * without touching the registry. Each test builds a fresh settings object, feeds it INI-style
 * lines through configtest::load, then calls the model and checks the package list through names()
 * or single lookups. The removal tests depend on call order. BackupPackages must come before a
 * removal for RestorePackages or ReleasePackageBackup to act on it. Taking a second backup
 * releases the first. Records removed without keep must survive neither a restore nor a second
 * free.
 */
#include "configtestutil.h"

#include <QtTest>

using configtest::load;

namespace {

// Shorthand for UTF-8 literals, so the section lines below stay readable.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Main PKG3, add-on PKG2, hidden PKG1 and PKG5: list order 1, 3, 5, 2.
const QStringList kPackages = {
    S("[GENERAL]"), S("MainPackage=PKG3"), S("AddOnPackages=PKG2"),
    S("[PKG1]"), S("PackageName=one.msi"), S("ProductCode={P1}"), S("UpgradeCode={U1}"), S("PackageDirectory=One"),
    S("[PKG2]"), S("PackageName=two.msi"), S("ProductCode={P2}"), S("UpgradeCode={U2}"),
    S("[PKG3]"), S("PackageName=three.msi"), S("ProductCode={P3}"),
    S("[PKG5]"), S("PackageName=five.msi"), S("ProductCode={P5}"),
};

// Walks indices 0 to GetNumberOfPackages()-1 in list order and collects each package name. An
// index that GetPackage refuses shows up as "<null>", so a hole in the list fails the comparison
// instead of dereferencing a null record.
QStringList names(const CInstallationSettings &settings)
{
    QStringList out;
    for (uint i = 0; i < settings.GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        out << (settings.GetPackage(i, pkg) ? pkg->packageName : S("<null>"));
    }
    return out;
}

} // namespace

class tst_SettingsModel : public QObject
{
    Q_OBJECT

private slots:
    void newModelDefaults();
    void removePackage_data();
    void removePackage();
    void mainPackageIsHeldAside();
    void keptRecordStaysValidUntilBackupRelease();
    void removalWithoutKeepAfterBackupFreesOnce();
    void restorePackages();
    void removePackageRecord();
    void lookups();
    void selectHiddenPackages_data();
    void selectHiddenPackages();
    void filterCustomActions_data();
    void filterCustomActions();
    void affectedPackageNamesListPosition_data();
    void affectedPackageNamesListPosition();
    void webUpdateListStartsEmpty();
};

// A default-constructed object reports every silent-mode flag set except silent itself. Getters
// that fail leave their output untouched (language 5, id 7, unpack "keep"), except
// IsForcedUninstall, which resets its output to UNINSTALL_MODE_NO.
void tst_SettingsModel::newModelDefaults()
{
    CInstallationSettings settings;
    installerSilentMode_t mode;
    mode.silent = true;
    settings.GetSilentMode(mode);
    QVERIFY(!mode.silent);
    QVERIFY(mode.G && mode.E && mode.W && mode.L && mode.R && mode.M && mode.P && mode.F && mode.I && mode.T && mode.C);
    int language = 5;
    QVERIFY(!settings.GetCmdLineLanguage(language));
    QCOMPARE(language, 5);
    QCOMPARE(settings.GetMainPackageIndex(), 0u);
    pkgInfo_t *pkg = nullptr;
    QVERIFY(!settings.GetPackage(0, pkg));
    QVERIFY(!settings.GetPackage(CInstallationSettings::kHeldMainPackage, pkg));
    QVERIFY(!pkg);
    uint index = 0;
    quint32 id = 7;
    QVERIFY(!settings.GetNextLanguage(index, id));
    QCOMPARE(id, 7u);
    QVERIFY(!settings.IsLanguageSupported(0));
    QString unpack = S("keep");
    QVERIFY(!settings.IsForcedUnpack(unpack));
    QCOMPARE(unpack, S("keep"));
    uninstallMode_t uninstall = UNINSTALL_MODE_ALWAYS;
    QVERIFY(!settings.IsForcedUninstall(uninstall));
    QCOMPARE(uninstall, UNINSTALL_MODE_NO);
    QString text;
    QVERIFY(!settings.GetSourceString(text));
    QVERIFY(!settings.GetSpareText(0, text));
    QVERIFY(!settings.AlwaysFalse());

    // The clean-up's form starts with empty, not null texts.
    CInstallationSettings cleanup(nullptr);
    QVERIFY(!cleanup.GetManufacturer().isNull());
    QVERIFY(settings.GetManufacturer().isNull());
    // The teaser URL stays null even in the clean-up form; only the manufacturer text changes.
    QVERIFY(cleanup.GetTeaserConfigUrl().isNull());
}

// Indices follow list order one, three, five, two. Index 0 is one.msi, index 3 is the add-on
// two.msi, and 4 equals the count, so the removal is refused and all four names remain. The keep
// flag only decides whether the record outlives the removal, not what the list shows.
void tst_SettingsModel::removePackage_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("hidden, destroyed") << 0u << false << true
                                       << QStringList{S("three.msi"), S("five.msi"), S("two.msi")};
    QTest::newRow("add-on, kept") << 3u << true << true
                                  << QStringList{S("one.msi"), S("three.msi"), S("five.msi")};
    QTest::newRow("past the end") << 4u << false << false
                                  << QStringList{S("one.msi"), S("three.msi"), S("five.msi"), S("two.msi")};
}

// Each row loads kPackages again, so the rows do not affect one another.
void tst_SettingsModel::removePackage()
{
    QFETCH(uint, index);
    QFETCH(bool, keep);
    QFETCH(bool, result);
    QFETCH(QStringList, remaining);

    CInstallationSettings settings;
    load(settings, kPackages);
    QCOMPARE(settings.RemovePackage(index, keep), result);
    QCOMPARE(names(settings), remaining);
}

// Index 1 is three.msi, the main package. Removing it without keep does not free it: the same
// pointer moves to the kHeldMainPackage slot, and the visible list closes up to one, five, two.
void tst_SettingsModel::mainPackageIsHeldAside()
{
    CInstallationSettings settings;
    load(settings, kPackages);
    pkgInfo_t *main = nullptr;
    QVERIFY(settings.GetPackage(1, main));
    QCOMPARE(main->type, PKG_TYPE_MAIN);

    QVERIFY(settings.RemovePackage(1, false));
    pkgInfo_t *held = nullptr;
    QVERIFY(settings.GetPackage(CInstallationSettings::kHeldMainPackage, held));
    QCOMPARE(held, main);
    QCOMPARE(held->packageName, S("three.msi"));
    QCOMPARE(names(settings), (QStringList{S("one.msi"), S("five.msi"), S("two.msi")}));

    // Releasing a backup that holds it does not destroy the held package.
    settings.BackupPackages();
    settings.ReleasePackageBackup();
    // Reading the product code after the release shows the held record's memory is still in use by
    // the model.
    QVERIFY(settings.GetPackage(CInstallationSettings::kHeldMainPackage, held));
    QCOMPARE(held->productCode, S("{P3}"));
}

void tst_SettingsModel::keptRecordStaysValidUntilBackupRelease()
{
    CInstallationSettings settings;
    load(settings, kPackages);
    // The backup is taken before the removal, so it still refers to the add-on record that
    // RemovePackage(3, true) takes out.
    settings.BackupPackages();
    pkgInfo_t *addOn = nullptr;
    QVERIFY(settings.GetPackage(3, addOn));
    QVERIFY(settings.RemovePackage(3, true));
    // The caller's pointer is still good after a removal with keep.
    QCOMPARE(addOn->packageName, S("two.msi"));
    // Four packages minus the kept add-on leaves three.
    QCOMPARE(settings.GetNumberOfPackages(), 3u);

    // The next filter's backup releases the previous one, and with it the
    // record that left the list; the list itself is untouched.
    settings.BackupPackages();
    QCOMPARE(names(settings), (QStringList{S("one.msi"), S("three.msi"), S("five.msi")}));
    settings.ReleasePackageBackup();
    QCOMPARE(settings.GetNumberOfPackages(), 3u);
}

void tst_SettingsModel::removalWithoutKeepAfterBackupFreesOnce()
{
    // A record destroyed while a backup pointed at it must not be freed
    // again (or restored) when the backup is released.
    CInstallationSettings settings;
    load(settings, kPackages);
    settings.BackupPackages();
    // Index 0 is one.msi, destroyed while the backup still lists it. The restore that follows does
    // not bring it back: the expected list is three, five, two.
    QVERIFY(settings.RemovePackage(0, false));
    settings.RestorePackages();
    QCOMPARE(names(settings), (QStringList{S("three.msi"), S("five.msi"), S("two.msi")}));
    settings.BackupPackages();
    // In the list three, five, two, index 2 is two.msi. It is destroyed under a fresh backup whose
    // release must neither free it again nor reinstate it.
    QVERIFY(settings.RemovePackage(2, false));
    settings.ReleasePackageBackup();
    QCOMPARE(names(settings), (QStringList{S("three.msi"), S("five.msi")}));
}

// Two kept removals under one backup: index 0 takes one.msi, then index 2 of three, five, two
// takes two.msi, leaving two. The restore puts back the original order one, three, five, two.
void tst_SettingsModel::restorePackages()
{
    CInstallationSettings settings;
    load(settings, kPackages);
    const QStringList before = names(settings);
    settings.BackupPackages();
    QVERIFY(settings.RemovePackage(0, true));
    QVERIFY(settings.RemovePackage(2, true));
    QCOMPARE(settings.GetNumberOfPackages(), 2u);
    settings.RestorePackages();
    QCOMPARE(names(settings), before);

    // Restoring without a backup leaves the list alone.
    QVERIFY(settings.RemovePackage(0, false));
    // The earlier restore used up the backup, so this call has nothing to act on. One removal from
    // four leaves three.
    settings.RestorePackages();
    QCOMPARE(settings.GetNumberOfPackages(), 3u);
}

// Removing by record pointer succeeds once. The same pointer a second time, or a null pointer, is
// refused without changing the list.
void tst_SettingsModel::removePackageRecord()
{
    CInstallationSettings settings;
    load(settings, kPackages);
    pkgInfo_t *pkg = nullptr;
    QVERIFY(settings.FindPackage(S("five.msi"), pkg));
    QVERIFY(settings.RemovePackageRecord(pkg, false));
    QVERIFY(!settings.RemovePackageRecord(pkg, false));
    QVERIFY(!settings.RemovePackageRecord(nullptr, true));
    QCOMPARE(names(settings), (QStringList{S("one.msi"), S("three.msi"), S("two.msi")}));
}

// FindPackage matches a product code as well as a package name, with case counted.
// FindPackageByCodes matched the upgrade code in its second argument and PackageDirectory in its
// third, and refuses when every argument is empty.
void tst_SettingsModel::lookups()
{
    CInstallationSettings settings;
    load(settings, kPackages);
    pkgInfo_t *pkg = nullptr;
    QVERIFY(settings.FindPackage(S("{P5}"), pkg));
    QCOMPARE(pkg->packageName, S("five.msi"));
    QVERIFY(!settings.FindPackage(S("FIVE.MSI"), pkg)); // exact match only
    QVERIFY(settings.FindPackageByCodes(QString(), S("{U2}"), QString(), pkg));
    QCOMPARE(pkg->packageName, S("two.msi"));
    QVERIFY(settings.FindPackageByCodes(QString(), QString(), S("One"), pkg));
    QCOMPARE(pkg->packageName, S("one.msi"));
    QVERIFY(!settings.FindPackageByCodes(QString(), QString(), QString(), pkg));

    QCOMPARE(settings.GetNumberOfAddOnPackages(), 1u);
    // The main count of 3 includes the two hidden packages; their indices are 0, 1 and 2.
    QCOMPARE(settings.GetNumberOfMainPackages(), 3u);
    QCOMPARE(settings.CountPackagesOfType(PKG_TYPE_HIDDEN), 2u);
    QList<uint> indices{99};
    // The index getters replace the list's contents; the seeded 99 does not survive.
    settings.GetMainPackageIndices(indices);
    QCOMPARE(indices, (QList<uint>{0, 1, 2}));
    settings.GetAddOnPackageIndices(indices);
    QCOMPARE(indices, (QList<uint>{3}));
    settings.GetPackageIndicesOfType(indices, PKG_TYPE_THIRDPARTY);
    QVERIFY(indices.isEmpty());
}

// Row "by state" shows byState only matters when deselecting. PKG1 with action state 0 ends
// selected and PKG5 with action state 3 ends deselected. When selecting, both end selected
// whatever their state.
void tst_SettingsModel::selectHiddenPackages_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("byState");
    QTest::addColumn<QList<bool>>("selected"); // PKG1 (action state 0), PKG5 (action state 3)

    QTest::newRow("select") << true << false << QList<bool>{true, true};
    QTest::newRow("select, by state ignored") << true << true << QList<bool>{true, true};
    QTest::newRow("deselect") << false << false << QList<bool>{false, false};
    QTest::newRow("by state") << false << true << QList<bool>{true, false};
}

void tst_SettingsModel::selectHiddenPackages()
{
    QFETCH(bool, select);
    QFETCH(bool, byState);
    QFETCH(QList<bool>, selected);

    CInstallationSettings settings;
    load(settings, kPackages);
    pkgInfo_t *one = nullptr;
    pkgInfo_t *five = nullptr;
    pkgInfo_t *main = nullptr;
    QVERIFY(settings.FindPackage(S("one.msi"), one));
    QVERIFY(settings.FindPackage(S("five.msi"), five));
    QVERIFY(settings.FindPackage(S("three.msi"), main));
    // Each hidden package starts opposite to its expected result, so every row proves a change was
    // made.
    one->selected = !selected.at(0);
    five->selected = !selected.at(1);
    five->actionState = 3;
    main->selected = false;

    settings.SelectHiddenPackages(select, byState);
    QCOMPARE(QList<bool>({one->selected, five->selected}), selected);
    QVERIFY(!main->selected); // only hidden packages change
}

// The first action (a.exe) runs BeforeInstall and AfterRepair and carries the row's keys; the
// unconditional b.exe follows it. "kept" says whether a.exe survives. TargetOSs without Platform
// drops it on every system. With both keys present, the OS and the 64-bit flag must both match.
void tst_SettingsModel::filterCustomActions_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("runningOs");
    QTest::addColumn<bool>("is64");
    QTest::addColumn<bool>("kept");

    QTest::newRow("neither: everywhere") << QString() << int(TARGET_OS_WINXP) << false << true;
    QTest::newRow("system without platform: nowhere") << S("TargetOSs=winXP") << int(TARGET_OS_WINXP) << false
                                                      << false;
    QTest::newRow("64 only, on 64") << S("Platform=64") << int(TARGET_OS_WIN7) << true << true;
    QTest::newRow("64 only, on 32") << S("Platform=64") << int(TARGET_OS_WIN7) << false << false;
    QTest::newRow("XP 64 on XP 64") << S("Platform=64\nTargetOSs=winXP") << int(TARGET_OS_WINXP) << true << true;
    QTest::newRow("XP 64 on Win7 64") << S("Platform=64\nTargetOSs=winXP") << int(TARGET_OS_WIN7) << true << false;
    QTest::newRow("XP 64 on XP 32") << S("Platform=64\nTargetOSs=winXP") << int(TARGET_OS_WINXP) << false << false;
}

void tst_SettingsModel::filterCustomActions()
{
    QFETCH(QString, keys);
    QFETCH(int, runningOs);
    QFETCH(bool, is64);
    QFETCH(bool, kept);

    QStringList lines{S("[CUSTOMACTION]"), S("Execute=BeforeInstall,AfterRepair"), S("FileName=a.exe")};
    // An empty key string adds no line, giving the action with neither condition.
    if (!keys.isEmpty())
        lines += keys.split(QLatin1Char('\n'));
    lines += QStringList{S("[CUSTOMACTION]"), S("Execute=BeforeInstall"), S("FileName=b.exe")};
    CInstallationSettings settings;
    load(settings, lines);
    QCOMPARE(settings.GetNumberOfBeforeInstallCAs(), 2u);

    settings.UpdateCustomActionsToSystem(runningOs, is64);
    // When a.exe is dropped, b.exe is the only BeforeInstall action left and no AfterRepair action
    // remains.
    QCOMPARE(settings.GetNumberOfBeforeInstallCAs(), kept ? 2u : 1u);
    QCOMPARE(settings.GetNumberOfAfterRepairCAs(), kept ? 1u : 0u);
    customActionInfo_t last;
    QVERIFY(settings.GetBeforeInstallCA(settings.GetNumberOfBeforeInstallCAs() - 1, last));
    QCOMPARE(last.fileName, S("b.exe")); // order kept, the fitting action stays
}

// The digit in AffectedPkg counts positions in the package list, not section names. With the list
// one, three, five, two, four, PKG3 is the third entry, five.msi. That gives product code {P5} and
// segment number 5. Out-of-range, non-numeric and zero positions keep their digit text but get an
// empty code and the number -1.
void tst_SettingsModel::affectedPackageNamesListPosition_data()
{
    QTest::addColumn<QString>("affected");     // AFFECTEDPKG
    QTest::addColumn<QStringList>("excluded"); // the command line's EXCLUDE values
    QTest::addColumn<QString>("text");         // AFFECTEDPKG after fitting
    QTest::addColumn<QString>("code");         // the product code filled in
    QTest::addColumn<int>("number");           // the n of that package's segment

    // List order PKG1, PKG3 (main), PKG5, PKG2 (add-on), PKG4 (third party).
    QTest::newRow("PKG3 names the third entry") << S("PKG3") << QStringList() << S("3") << S("{P5}") << 5;
    QTest::newRow("PKG2 names the main package, second") << S("PKG2") << QStringList() << S("2") << S("{P3}") << 3;
    QTest::newRow("PKG1 names the first entry") << S("PKG1") << QStringList() << S("1") << S("{P1}") << 1;
    QTest::newRow("PKG4 names the add-on") << S("PKG4") << QStringList() << S("4") << S("{P2}") << 2;
    QTest::newRow("PKG5 names the third-party package") << S("PKG5") << QStringList() << S("5") << S("{P4}") << 4;
    QTest::newRow("past the end") << S("PKG9") << QStringList() << S("9") << QString() << -1;
    QTest::newRow("not a number") << S("PKGx") << QStringList() << S("x") << QString() << -1;
    QTest::newRow("zero") << S("PKG0") << QStringList() << S("0") << QString() << -1;
    // Positions count in the list as it was read, before the command line
    // took packages out.
    QTest::newRow("EXCLUDE ahead of the package") << S("PKG3") << QStringList{S("one.msi")} << S("3") << S("{P5}")
                                                  << 5;
    QTest::newRow("EXCLUDE of two ahead, by product code")
        << S("PKG4") << QStringList{S("{P1}"), S("five.msi")} << S("4") << S("{P2}") << 2;
    QTest::newRow("EXCLUDE of the package itself") << S("PKG3") << QStringList{S("five.msi")} << S("3") << S("{P5}")
                                                   << 5;
}

void tst_SettingsModel::affectedPackageNamesListPosition()
{
    QFETCH(QString, affected);
    QFETCH(QStringList, excluded);
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(int, number);

    CInstallationSettings settings;
    load(settings, {S("[GENERAL]"), S("MainPackage=PKG3"), S("AddOnPackages=PKG2"), S("ThirdPartyPackages=PKG4"),
                    S("[PKG1]"), S("PackageName=one.msi"), S("ProductCode={P1}"),
                    S("[PKG2]"), S("PackageName=two.msi"), S("ProductCode={P2}"),
                    S("[PKG3]"), S("PackageName=three.msi"), S("ProductCode={P3}"),
                    S("[PKG4]"), S("PackageName=four.msi"), S("ProductCode={P4}"),
                    S("[PKG5]"), S("PackageName=five.msi"), S("ProductCode={P5}"),
                    S("[CUSTOMACTION]"), S("AffectedPkg=") + affected, S("Execute=BeforeInstall")});
    // Hidden PKG1 and PKG5 keep their section order around main PKG3, and the add-on and
    // third-party packages follow. The list positions used above depend on this.
    QCOMPARE(names(settings), QStringList({S("one.msi"), S("three.msi"), S("five.msi"), S("two.msi"), S("four.msi")}));
    QCOMPARE(settings.GetMainPackageIndex(), 1u);
    if (!excluded.isEmpty()) {
        // EXCLUDE takes packages out by name or product code, so the count drops by one for each
        // value.
        QVERIFY(settings.StoreCmdLineSetting(S("EXCLUDE"), excluded));
        QCOMPARE(settings.GetNumberOfPackages(), 5u - uint(excluded.size()));
    }

    // Windows 7 on 64 bits; the action carries neither TargetOSs nor Platform, so it stays and
    // only the affected-package fields are being fitted.
    settings.UpdateCustomActionsToSystem(TARGET_OS_WIN7, true);
    customActionInfo_t action;
    QVERIFY(settings.GetBeforeInstallCA(0, action));
    QCOMPARE(action.affectedPackage, text);
    QCOMPARE(action.affectedProductCode, code);
    QCOMPARE(action.affectedPackageNumber, number);

    // Fitted a second time (a later operation), the action keeps its package.
    settings.UpdateCustomActionsToSystem(TARGET_OS_WIN7, true);
    // The second fitting runs on the shortened list, yet the code and text still match the first
    // result.
    QVERIFY(settings.GetBeforeInstallCA(0, action));
    QCOMPARE(action.affectedPackage, text);
    QCOMPARE(action.affectedProductCode, code);
}

// Loading kPackages does not fill the web-update list. Each lookup or removal on it fails, and pkg
// stays null.
void tst_SettingsModel::webUpdateListStartsEmpty()
{
    CInstallationSettings settings;
    load(settings, kPackages);
    QCOMPARE(settings.GetNumberOfWebUpdatePackages(), 0u);
    pkgInfo_t *pkg = nullptr;
    QVERIFY(!settings.GetWebUpdatePackage(0, pkg));
    QVERIFY(!settings.FindWebUpdatePackage(S("{P1}"), pkg));
    QVERIFY(!settings.RemoveWebUpdatePackage(0));
    QVERIFY(!pkg);
}

QTEST_APPLESS_MAIN(tst_SettingsModel)
#include "tst_settingsmodel.moc"
