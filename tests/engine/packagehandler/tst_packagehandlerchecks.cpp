/*
 * Tests the package handler's version parsing and comparison, its queries of installed products
 * and the operating system, and the steps that drop packages from the settings. Most tests build
 * fresh settings from the four-package kConfiguration with makeSettings, look packages up by file
 * name with package(), and read the resulting list order with names(). CheckedHandler replaces the
 * handler's product, version and architecture queries with fields the test fills. TableInstaller
 * sits below a plain handler as the global Windows installer, so the handler's own enumeration
 * runs against a table. Each _data function feeds the test of the same name through QFETCH and
 * QTEST.
 */
#include "engine/installationpackagehandler.h"

#include "config/installationsettings.h"
#include "config/unicodelinebuffer.h"
#include "platform/errors.h"
#include "platform/system/system.h"
#include "platform/msi/windowsinstaller.h"

#include "testsupport.h"

#include <QScopeGuard>
#include <QtTest>

#include <memory>

// The product, version and system checks of the package handler, against
// installed products and a Windows version that the test sets.

namespace {

// One installed product as both fakes see it. upgradeCode groups related products, and productCode
// names one of them. In TableInstaller an empty name makes the InstalledProductName query fail
// with ERROR_UNKNOWN_PROPERTY.
struct Installed
{
    QString upgradeCode;
    QString productCode;
    QString version;
    QString name;
};

// A handler whose view of the machine is the test's: the installed
// products and the Windows version come through its virtual operations.
class CheckedHandler : public CInstallationPackageHandler
{
public:
    // Built with the same arguments as the plain handlers in the tests that use TableInstaller.
    CheckedHandler() : CInstallationPackageHandler(nullptr, false) {}

    using CInstallationPackageHandler::GetCurrentOS;

    // Returns every matching entry in list order as name, product code and version, comparing
    // upgrade codes exactly and with case. The output is cleared first, so nothing the caller
    // passed in survives, and the result is false exactly when nothing matched.
    bool GetInstalledProduct(const QString &upgradeCode, QList<installedProductInfo_t> &products) override
    {
        products.clear();
        for (const Installed &p : std::as_const(installed)) {
            if (p.upgradeCode == upgradeCode)
                products.append({p.name, p.productCode, p.version});
        }
        return !products.isEmpty();
    }
    // The struct is copied even when versionAvailable is false. currentOs relies on this: it sees
    // the OS fields reset even though real data came with the failure.
    bool GetVersionEx(platform::OsVersionInfo *info) override
    {
        *info = version;
        return versionAvailable;
    }
    // Read by GetCurrentOS together with the version. currentOs uses it to tell 5.2 on amd64 from
    // 5.2 on x86.
    quint16 GetNativeSystemInfo() override { return architecture; }

    // Empty by default, so the product queries report nothing installed unless a test fills this
    // list.
    QList<Installed> installed;
    // Defaults to major 6, minor 1 and service pack 1; every other field keeps OsVersionInfo's own
    // default. currentOs overwrites major, minor, product type and service pack for each row.
    platform::OsVersionInfo version = [] {
        platform::OsVersionInfo v;
        v.majorVersion = 6;
        v.minorVersion = 1;
        v.servicePackMajor = 1;
        return v;
    }();
    // Set to false to make GetVersionEx report failure while still handing out the struct.
    bool versionAvailable = true;
    quint16 architecture = platform::PROCESSOR_ARCHITECTURE_AMD64;
};

// Answers MsiEnumRelatedProducts and MsiGetProductInfo from a table.
class TableInstaller : public platform::WindowsInstaller
{
public:
    int MsiSetInternalUI(int, quintptr *) override { return 0; }
    platform::INSTALLUI_HANDLER MsiSetExternalUI(platform::INSTALLUI_HANDLER, quint32, void *) override
    {
        return nullptr;
    }
    long MsiEnableLog(quint32, const QString &, quint32) override { return 0; }
    // The install, configure and reinstall calls return a nonzero code and do nothing, so no test
    // can change the machine through this table.
    long MsiInstallProduct(const QString &, const QString &) override { return 1603; }
    long MsiConfigureProductEx(const QString &, int, int, const QString &) override { return 1603; }
    long MsiReinstallProduct(const QString &, quint32) override { return 1603; }
    // An entry in infoAnswers wins for any product code before the table is searched. Otherwise
    // the first product with the code answers: VersionString gives its version,
    // InstalledProductName gives its name when that is non-empty, and anything else gives
    // ERROR_UNKNOWN_PROPERTY. An unknown code gives ERROR_UNKNOWN_PRODUCT. On every failure path
    // *value is left untouched.
    long MsiGetProductInfo(const QString &code, const QString &property, QString *value) override
    {
        if (infoAnswers.contains(property))
            return infoAnswers.value(property);
        for (const Installed &p : std::as_const(products)) {
            if (p.productCode != code)
                continue;
            if (property == QLatin1String("VersionString"))
                *value = p.version;
            else if (property == QLatin1String("InstalledProductName") && !p.name.isEmpty())
                *value = p.name;
            else
                return platform::ERROR_UNKNOWN_PROPERTY;
            return platform::ERROR_SUCCESS;
        }
        return platform::ERROR_UNKNOWN_PRODUCT;
    }
    // An entry in enumAnswers for the index wins. Otherwise the index counts only matching
    // products, from 0, and the flags are ignored. With the table in
    // installedProductsFromWindowsInstaller and {U}: 0 gives {P1}, 1 gives {P2} ({PX} is skipped),
    // 2 gives {P3}, 3 gives {P4}, and 4 gives ERROR_NO_MORE_ITEMS.
    long MsiEnumRelatedProducts(const QString &upgradeCode, quint32, quint32 index, QString *code) override
    {
        if (enumAnswers.contains(index))
            return enumAnswers.value(index);
        quint32 seen = 0;
        for (const Installed &p : std::as_const(products)) {
            // Because of the short-circuit, seen counts up only on entries whose upgrade code
            // matches.
            if (p.upgradeCode == upgradeCode && seen++ == index) {
                *code = p.productCode;
                return platform::ERROR_SUCCESS;
            }
        }
        return platform::ERROR_NO_MORE_ITEMS;
    }
    // Returns -1 for every component path query.
    int MsiGetComponentPath(const QString &, const QString &, QString *) override { return -1; }

    QList<Installed> products;
    // Answers that stand in for the table's: of MsiEnumRelatedProducts at
    // an index, of MsiGetProductInfo for a property.
    QHash<quint32, long> enumAnswers;
    // An entry here applies to every product code. One entry therefore makes that property fail
    // for both products in productQueriesThatCannotBeAnswered.
    QHash<QString, long> infoAnswers;
};

// PKG1 main, PKG2 hidden, PKG3 add-on, PKG4 hidden; list order 1, 2, 4, 3.
const QStringList kConfiguration = {
    QStringLiteral("[GENERAL]"),      QStringLiteral("MainPackage=PKG1"),   QStringLiteral("AddOnPackages=PKG3"),
    QStringLiteral("[PKG1]"),         QStringLiteral("PackageName=main.msi"), QStringLiteral("ProductCode={M}"),
    QStringLiteral("UpgradeCode={UM}"), QStringLiteral("Version=2.0"),
    QStringLiteral("[PKG2]"),         QStringLiteral("PackageName=hidden.msi"), QStringLiteral("ProductCode={H}"),
    QStringLiteral("UpgradeCode={UH}"), QStringLiteral("Version=1.5"),
    QStringLiteral("[PKG3]"),         QStringLiteral("PackageName=addon.msi"), QStringLiteral("ProductCode={A}"),
    QStringLiteral("UpgradeCode={UA}"), QStringLiteral("Version=1.0"),
    QStringLiteral("[PKG4]"),         QStringLiteral("PackageName=other.msi"), QStringLiteral("ProductCode={O}"),
    QStringLiteral("UpgradeCode={UO}"), QStringLiteral("Version=3.0"),
};

// Each call loads a separate settings object, so one test's changes never reach another. The lines
// go through testsupport::icfBytes into a line buffer. The result of LoadSettings is not checked;
// fixture checks the loaded list instead.
std::unique_ptr<CInstallationSettings> makeSettings(const QStringList &lines = kConfiguration)
{
    auto settings = std::make_unique<CInstallationSettings>();
    CUnicodeLineBuffer buffer(testsupport::icfBytes(lines));
    settings->LoadSettings(buffer);
    return settings;
}

// Finds a package by its PackageName value, not by its section name, and returns null when
// FindPackage fails.
pkgInfo_t *package(CInstallationSettings &settings, const QString &name)
{
    pkgInfo_t *pkg = nullptr;
    return settings.FindPackage(name, pkg) ? pkg : nullptr;
}

// Reads the packages in their current order, index 0 up to GetNumberOfPackages. "<null>" stands in
// when GetPackage leaves the pointer null, so a gap shows up in a list comparison instead of being
// dereferenced.
QStringList names(const CInstallationSettings &settings)
{
    QStringList out;
    for (uint i = 0; i < settings.GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        settings.GetPackage(i, pkg);
        out << (pkg ? pkg->packageName : QStringLiteral("<null>"));
    }
    return out;
}

} // namespace

// Needed so QList<Installed> can serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<Installed>)

class tst_PackageHandlerChecks : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs slots in the order they are declared, so a change to kConfiguration fails here
    // before the tests that rely on its order.
    void fixture();
    void parseVersion_data();
    void parseVersion();
    void compareVersionStrings_data();
    void compareVersionStrings();
    void compareVersions();
    void installedProductsFromWindowsInstaller();
    void productQueriesThatCannotBeAnswered_data();
    void productQueriesThatCannotBeAnswered();
    void startUpMode_data();
    void startUpMode();
    void packageInstallState_data();
    void packageInstallState();
    void updatePackageStates();
    void currentOs_data();
    void currentOs();
    void systemFilter_data();
    void systemFilter();
    void removeNotSelectedInstallations();
    void removeNotAllowedRepairs();
    void removeNotAllowedUninstalls_data();
    void removeNotAllowedUninstalls();
    void requiredProducts_data();
    void requiredProducts();
    void blockingProducts_data();
    void blockingProducts();
    void hiddenDependenciesAndValidation();
};

void tst_PackageHandlerChecks::fixture()
{
    auto settings = makeSettings();
    // The expected order is main, hidden, other, addon: the add-on comes last even though [PKG3]
    // comes before [PKG4]. The expected lists in systemFilter, removeNotSelectedInstallations and
    // removeNotAllowedRepairs depend on this.
    QCOMPARE(names(*settings), (QStringList{QStringLiteral("main.msi"), QStringLiteral("hidden.msi"),
                                            QStringLiteral("other.msi"), QStringLiteral("addon.msi")}));
    QCOMPARE(settings->GetMainPackageIndex(), 0u);
}

// Parts are split at dots. Missing or empty parts become 0, and only the requested count is
// filled. A leading blank makes the first part 0, so " 1.2" gives 0, 1, 2, 0. A part too large for
// int is clamped to INT_MAX.
void tst_PackageHandlerChecks::parseVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("parts");

    QTest::newRow("three parts") << QStringLiteral("10.0.5") << QList<int>{10, 0, 5, 0};
    QTest::newRow("empty part") << QStringLiteral("1..2") << QList<int>{1, 0, 2, 0};
    QTest::newRow("leading blank") << QStringLiteral(" 1.2") << QList<int>{0, 1, 2, 0};
    QTest::newRow("fifth part ignored") << QStringLiteral("1.2.3.4.5") << QList<int>{1, 2, 3, 4};
    QTest::newRow("empty") << QString() << QList<int>{0, 0, 0, 0};
    QTest::newRow("trailing separator") << QStringLiteral("7.") << QList<int>{7, 0, 0, 0};
    QTest::newRow("long part saturates") << QStringLiteral("99999999999999999999.1")
                                         << QList<int>{std::numeric_limits<int>::max(), 1, 0, 0};
}

void tst_PackageHandlerChecks::parseVersion()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, parts);
    // Zeroed before the call, and 4 tells ParseVersion how many entries it may write.
    int got[4] = {0, 0, 0, 0};
    CInstallationPackageHandler::ParseVersion(text, got, 4);
    QCOMPARE((QList<int>{got[0], got[1], got[2], got[3]}), parts);
}

// The result is 1 when b is newer, -1 when b is older and 0 when they are equal. Parts compare as
// numbers: "1.10" against "1.9" compares 10 with 9, so a is newer and the result is -1.
void tst_PackageHandlerChecks::compareVersionStrings_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");

    QTest::newRow("missing parts are 0") << QStringLiteral("1.2") << QStringLiteral("1.2.0.0") << 0;
    QTest::newRow("fifth part ignored") << QStringLiteral("1.2.0.0.9") << QStringLiteral("1.2.0.0") << 0;
    QTest::newRow("b newer") << QStringLiteral("1.0") << QStringLiteral("2.0") << 1;
    QTest::newRow("b older") << QStringLiteral("2.0") << QStringLiteral("1.10") << -1;
    QTest::newRow("numbers, not text") << QStringLiteral("1.10") << QStringLiteral("1.9") << -1;
    QTest::newRow("last part") << QStringLiteral("1.0.0.1") << QStringLiteral("1.0.0.2") << 1;
}

void tst_PackageHandlerChecks::compareVersionStrings()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(CInstallationPackageHandler::CompareVersionStrings(a, b), "result");
}

// The keyword rows expect -1 both for "ALWAYS" against 9.9 and for lowercase "always". A non-empty
// third argument with an empty fourth expects -1 even though 2.0 is newer than 1.0. Equal versions
// with equal third and fourth arguments expect 0.
void tst_PackageHandlerChecks::compareVersions()
{
    const QString one = QStringLiteral("1.0");
    QCOMPARE(CInstallationPackageHandler::CompareVersions(QStringLiteral("9.9"), QStringLiteral("ALWAYS"), QString(), QString()), -1);
    QCOMPARE(CInstallationPackageHandler::CompareVersions(one, QStringLiteral("NEVER"), QString(), QString()), -1);
    QCOMPARE(CInstallationPackageHandler::CompareVersions(one, QStringLiteral("always"), QString(), QString()), -1);
    QCOMPARE(CInstallationPackageHandler::CompareVersions(one, QStringLiteral("2.0"), QStringLiteral("x"), QString()), -1);
    QCOMPARE(CInstallationPackageHandler::CompareVersions(one, QStringLiteral("2.0"), QString(), QString()), 1);
    QCOMPARE(CInstallationPackageHandler::CompareVersions(one, one, QStringLiteral("c"), QStringLiteral("c")), 0);
}

// Runs the plain handler against the table, through MsiEnumRelatedProducts and MsiGetProductInfo.
// {PX} has another upgrade code and is skipped without ending the list. {P3} is still reported
// with an empty name, but the list stops after it, so {P4} never appears and exactly 3 products
// come back.
void tst_PackageHandlerChecks::installedProductsFromWindowsInstaller()
{
    TableInstaller table;
    table.products = {
        {QStringLiteral("{U}"), QStringLiteral("{P1}"), QStringLiteral("1.0"), QStringLiteral("One")},
        {QStringLiteral("{X}"), QStringLiteral("{PX}"), QStringLiteral("5.0"), QStringLiteral("Other")},
        {QStringLiteral("{U}"), QStringLiteral("{P2}"), QStringLiteral("2.0"), QStringLiteral("Two")},
        {QStringLiteral("{U}"), QStringLiteral("{P3}"), QStringLiteral("3.0"), QString()}, // no name: the list ends
        {QStringLiteral("{U}"), QStringLiteral("{P4}"), QStringLiteral("4.0"), QStringLiteral("Four")},
    };
    // Installed before the handler is built, and cleared again at the end of the test.
    platform::setWindowsInstaller(&table);
    CInstallationPackageHandler handler(nullptr, false);
    // The stale entry shows that the output list is replaced, not appended to.
    QList<installedProductInfo_t> products{{QStringLiteral("stale"), QString(), QString()}};
    QVERIFY(handler.GetInstalledProduct(QStringLiteral("{U}"), products));
    QCOMPARE(products.size(), 3);
    QCOMPARE(products.at(0).productCode, QStringLiteral("{P1}"));
    QCOMPARE(products.at(1).name, QStringLiteral("Two"));
    QCOMPARE(products.at(2).version, QStringLiteral("3.0"));
    QVERIFY(products.at(2).name.isEmpty());
    // A failed query must also empty the list, not keep the previous three products.
    QVERIFY(!handler.GetInstalledProduct(QStringLiteral("{NONE}"), products));
    QVERIFY(products.isEmpty());
    // An empty upgrade code also yields no products.
    QVERIFY(!handler.GetInstalledProduct(QString(), products));
    platform::setWindowsInstaller(nullptr);
}

// In the first four rows the query fails: nothing is handed out, the call returns false, and
// TakeQueryFailure gives back the injected code. The disk-full row fails at index 1, after {P1}
// was already found, yet still hands out nothing, so a result is all or nothing. The last four
// rows inject answers that count as facts about the machine, and no failure is kept. Each
// infoAnswer applies to both table products.
void tst_PackageHandlerChecks::productQueriesThatCannotBeAnswered_data()
{
    QTest::addColumn<quint32>("enumIndex"); // where MsiEnumRelatedProducts answers enumAnswer
    QTest::addColumn<long>("enumAnswer");   // 0: the table answers
    QTest::addColumn<QString>("property");  // MsiGetProductInfo answers infoAnswer for it
    QTest::addColumn<long>("infoAnswer");
    QTest::addColumn<int>("found");         // products handed out
    QTest::addColumn<long>("failure");      // TakeQueryFailure afterwards

    const QString version = QStringLiteral("VersionString");
    const QString name = QStringLiteral("InstalledProductName");
    // The store cannot be read: nothing is handed out, and the cause is kept.
    QTest::newRow("damaged at the first product") << 0u << 1015L << QString() << 0L << 0 << 1015L;
    QTest::newRow("disk full after the first product") << 1u << 112L << QString() << 0L << 0 << 112L;
    QTest::newRow("version cannot be read") << 0u << 0L << version << 5L << 0 << 5L;
    QTest::newRow("name cannot be read") << 0u << 0L << name << 1016L << 0 << 1016L;
    // Answers that tell what is installed.
    QTest::newRow("no product at all") << 0u << 259L << QString() << 0L << 0 << 0L;
    QTest::newRow("upgrade code refused") << 0u << 87L << QString() << 0L << 0 << 0L;
    QTest::newRow("gone meanwhile") << 0u << 0L << name << 1605L << 1 << 0L;
    QTest::newRow("no version") << 0u << 0L << version << 1608L << 2 << 0L;
}

void tst_PackageHandlerChecks::productQueriesThatCannotBeAnswered()
{
    QFETCH(quint32, enumIndex);
    QFETCH(long, enumAnswer);
    QFETCH(QString, property);
    QFETCH(long, infoAnswer);
    QFETCH(int, found);
    QFETCH(long, failure);

    TableInstaller table;
    table.products = {
        {QStringLiteral("{U}"), QStringLiteral("{P1}"), QStringLiteral("1.0"), QStringLiteral("One")},
        {QStringLiteral("{U}"), QStringLiteral("{P2}"), QStringLiteral("2.0"), QStringLiteral("Two")},
    };
    // An enumAnswer of 0 means no override, so the table's own enumeration answers.
    if (enumAnswer != 0)
        table.enumAnswers.insert(enumIndex, enumAnswer);
    // An empty property means MsiGetProductInfo is not overridden for any property.
    if (!property.isEmpty())
        table.infoAnswers.insert(property, infoAnswer);
    platform::setWindowsInstaller(&table);
    // Clears the global installer however the function is left, including the early return of a
    // failed QCOMPARE.
    const auto restore = qScopeGuard([] { platform::setWindowsInstaller(nullptr); });
    CInstallationPackageHandler handler(nullptr, false);
    QList<installedProductInfo_t> products;
    QCOMPARE(handler.GetInstalledProduct(QStringLiteral("{U}"), products), found > 0);
    QCOMPARE(products.size(), found);
    // TakeQueryFailure returns the kept code and clears it, so a second call gives 0.
    QCOMPARE(handler.TakeQueryFailure(), failure);
    QCOMPARE(handler.TakeQueryFailure(), 0L);

    // What follows from a query that failed is no "not installed".
    pkgInfo_t pkg;
    pkg.upgradeCode = QStringLiteral("{U}");
    pkg.productCode = QStringLiteral("{P9}");
    pkg.version = QStringLiteral("3.0");
    // The package carries upgrade code {U} and version 3.0, newer than either table version. Any
    // product found is therefore older, which is state 1. With nothing found the state is 0. After
    // a failed query only the repeated failure code is checked, not the state.
    const int state = handler.GetPackageInstallState(&pkg);
    QCOMPARE(handler.TakeQueryFailure(), failure);
    if (failure == 0)
        QCOMPARE(state, found > 0 ? 1 : 0);
}

// The main package is {M}, version 2.0, upgrade code {UM}. The expected modes are 2 for nothing or
// older installed, 1 for newer, 4 for the same version under another code, and 12 for the same
// version and code. "2.0.0" counts as equal to 2.0 because missing parts are 0. With two products
// the last one decides, so 3.0 followed by 1.0 gives 2.
void tst_PackageHandlerChecks::startUpMode_data()
{
    QTest::addColumn<QList<Installed>>("installed");
    QTest::addColumn<int>("mode");

    const QString u = QStringLiteral("{UM}");
    QTest::newRow("nothing installed") << QList<Installed>{} << 2;
    QTest::newRow("newer installed") << QList<Installed>{{u, QStringLiteral("{N}"), QStringLiteral("2.1"), {}}} << 1;
    QTest::newRow("older installed") << QList<Installed>{{u, QStringLiteral("{O}"), QStringLiteral("1.9"), {}}} << 2;
    QTest::newRow("same version, other code")
        << QList<Installed>{{u, QStringLiteral("{X}"), QStringLiteral("2.0.0"), {}}} << 4;
    QTest::newRow("same version and code") << QList<Installed>{{u, QStringLiteral("{M}"), QStringLiteral("2.0"), {}}} << 12;
    QTest::newRow("newer first, older last decides")
        << QList<Installed>{{u, QStringLiteral("{N}"), QStringLiteral("3.0"), {}},
                            {u, QStringLiteral("{O}"), QStringLiteral("1.0"), {}}}
        << 2;
}

void tst_PackageHandlerChecks::startUpMode()
{
    QFETCH(QList<Installed>, installed);
    CheckedHandler handler;
    handler.installed = installed;
    auto settings = makeSettings();
    QTEST(int(handler.GetStartUpMode(settings.get())), "mode");

    // Without packages there is no main package.
    auto empty = makeSettings({QStringLiteral("[GENERAL]")});
    // A configuration with only [GENERAL] has no main package, and the expected mode is 0.
    QCOMPARE(int(handler.GetStartUpMode(empty.get())), 0);
}

// The hidden package is {H}, version 1.5, upgrade code {UH}. The states are 0 for not installed, 1
// for older, 2 for the same version ("1.5.0") and 3 for newer. A matching product code gives 2
// even at 9.0. With two products only the first one counts.
void tst_PackageHandlerChecks::packageInstallState_data()
{
    QTest::addColumn<QList<Installed>>("installed");
    QTest::addColumn<int>("state");

    const QString u = QStringLiteral("{UH}");
    QTest::newRow("not installed") << QList<Installed>{} << 0;
    QTest::newRow("older") << QList<Installed>{{u, QStringLiteral("{Z}"), QStringLiteral("1.4"), {}}} << 1;
    QTest::newRow("same version") << QList<Installed>{{u, QStringLiteral("{Z}"), QStringLiteral("1.5.0"), {}}} << 2;
    QTest::newRow("same product, other version")
        << QList<Installed>{{u, QStringLiteral("{H}"), QStringLiteral("9.0"), {}}} << 2;
    QTest::newRow("newer") << QList<Installed>{{u, QStringLiteral("{Z}"), QStringLiteral("1.6"), {}}} << 3;
    QTest::newRow("only the first counts")
        << QList<Installed>{{u, QStringLiteral("{Z}"), QStringLiteral("1.6"), {}},
                            {u, QStringLiteral("{H}"), QStringLiteral("1.5"), {}}}
        << 3;
}

void tst_PackageHandlerChecks::packageInstallState()
{
    QFETCH(QList<Installed>, installed);
    CheckedHandler handler;
    handler.installed = installed;
    auto settings = makeSettings();
    QTEST(handler.GetPackageInstallState(package(*settings, QStringLiteral("hidden.msi"))), "state");
    // A null package gives state 0.
    QCOMPARE(handler.GetPackageInstallState(nullptr), 0);
}

// {UH} 2.0 is newer than hidden's 1.5, so hidden gets installed state 3, action state 3 and is
// deselected. {UA} 0.5 is older than the add-on's 1.0, so the add-on gets installed state 1 and
// stays selected. Nothing matches {UM}. With reset true, the main package's and the add-on's
// action states drop to 0, while hidden keeps the 3 that the newer install forces.
void tst_PackageHandlerChecks::updatePackageStates()
{
    CheckedHandler handler;
    handler.installed = {{QStringLiteral("{UH}"), QStringLiteral("{Z}"), QStringLiteral("2.0"), {}},
                         {QStringLiteral("{UA}"), QStringLiteral("{Y}"), QStringLiteral("0.5"), {}}};
    auto settings = makeSettings();
    pkgInfo_t *main = package(*settings, QStringLiteral("main.msi"));
    pkgInfo_t *hidden = package(*settings, QStringLiteral("hidden.msi"));
    pkgInfo_t *addon = package(*settings, QStringLiteral("addon.msi"));
    main->actionState = 2;
    addon->actionState = 1;

    handler.UpdatePackageStates(settings.get(), false);
    QCOMPARE(hidden->installedState, 3);
    QCOMPARE(hidden->actionState, 3);
    QVERIFY(!hidden->selected);
    QCOMPARE(addon->installedState, 1);
    QCOMPARE(addon->actionState, 1); // kept without reset
    QVERIFY(addon->selected);
    QCOMPARE(main->actionState, 2);

    handler.UpdatePackageStates(settings.get(), true);
    QCOMPARE(main->actionState, 0);
    QCOMPARE(addon->actionState, 0);
    QCOMPARE(hidden->actionState, 3);
}

void tst_PackageHandlerChecks::currentOs_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("productType");
    QTest::addColumn<int>("architecture");
    QTest::addColumn<int>("os");

    const int ws = platform::VER_NT_WORKSTATION;
    const int server = platform::VER_NT_SERVER;
    const int amd64 = platform::PROCESSOR_ARCHITECTURE_AMD64;
    const int x86 = platform::PROCESSOR_ARCHITECTURE_INTEL;
    QTest::newRow("Vista") << 6 << 0 << ws << amd64 << int(TARGET_OS_WINVISTA);
    QTest::newRow("Server 2008") << 6 << 0 << server << amd64 << int(TARGET_OS_OTHER);
    QTest::newRow("7") << 6 << 1 << ws << amd64 << int(TARGET_OS_WIN7);
    QTest::newRow("Server 2008 R2") << 6 << 1 << server << amd64 << int(TARGET_OS_WIN7);
    QTest::newRow("XP") << 5 << 1 << ws << x86 << int(TARGET_OS_WINXP);
    QTest::newRow("XP x64") << 5 << 2 << ws << amd64 << int(TARGET_OS_WINXP);
    QTest::newRow("Server 2003") << 5 << 2 << server << amd64 << int(TARGET_OS_OTHER);
    QTest::newRow("5.2 on x86") << 5 << 2 << ws << x86 << int(TARGET_OS_OTHER);
    QTest::newRow("2000") << 5 << 0 << ws << x86 << int(TARGET_OS_WIN2000);
    QTest::newRow("8") << 6 << 2 << ws << amd64 << int(TARGET_OS_OTHER);
}

void tst_PackageHandlerChecks::currentOs()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, productType);
    QFETCH(int, architecture);
    CheckedHandler handler;
    handler.version.majorVersion = quint32(major);
    handler.version.minorVersion = quint32(minor);
    handler.version.productType = quint8(productType);
    // The service pack is copied into requiredSpLevel, so each row expects 2.
    handler.version.servicePackMajor = 2;
    handler.architecture = quint16(architecture);

    osSupportInfo_t info;
    // Preset, so the check below can show that GetCurrentOS leaves platform unchanged, even in the
    // rows with x86 architecture.
    info.platform = PLATFORM_64;
    handler.GetCurrentOS(info);
    QTEST(int(info.targetOs), "os");
    QCOMPARE(info.requiredSpLevel, 2);
    QCOMPARE(info.platform, PLATFORM_64); // left as it was
    // The overload that returns the target OS must agree with the one that fills the struct.
    QTEST(handler.GetCurrentOS(), "os");

    // When the version query fails, the target OS falls back to OTHER and the service pack level
    // to 0, replacing the preset 7 even though the struct still carries version data.
    handler.versionAvailable = false;
    info.requiredSpLevel = 7;
    handler.GetCurrentOS(info);
    QCOMPARE(info.targetOs, TARGET_OS_OTHER);
    QCOMPARE(info.requiredSpLevel, 0);
}

// A row without a [version] section is named as Windows 7. main.msi stays in every row even though
// it is PLATFORM_32 like hidden.msi, which is dropped on amd64. other.msi is PLATFORM_64 and goes
// on x86. The add-on stays only in the XP row, so the "8" row keeps just main and hidden.
void tst_PackageHandlerChecks::systemFilter_data()
{
    QTest::addColumn<QByteArray>("systemIni");
    QTest::addColumn<QStringList>("remaining");

    const QString main = QStringLiteral("main.msi");
    const QString hidden = QStringLiteral("hidden.msi");
    const QString other = QStringLiteral("other.msi");
    const QString addon = QStringLiteral("addon.msi");
    // main: 32-bit only; hidden: 32-bit; other: 64-bit; addon: Windows XP
    // and Vista only.
    QTest::newRow("7, 64-bit") << QByteArray("[system]\narchitecture=amd64\n") << QStringList{main, other};
    QTest::newRow("7, 32-bit") << QByteArray("[system]\narchitecture=x86\n") << QStringList{main, hidden};
    QTest::newRow("XP, 32-bit") << QByteArray("[version]\nmajor=5\nminor=1\n[system]\narchitecture=x86\n")
                                << QStringList{main, hidden, addon};
    QTest::newRow("8, 32-bit") << QByteArray("[version]\nmajor=6\nminor=2\n[system]\narchitecture=x86\n")
                               << QStringList{main, hidden};
}

void tst_PackageHandlerChecks::systemFilter()
{
    QFETCH(QByteArray, systemIni);
    testsupport::TempSystemRoot root;
    // The plain handler reads this system description instead of the machine's own.
    root.writeSystemIni(systemIni);
    auto settings = makeSettings();
    package(*settings, QStringLiteral("main.msi"))->platform = PLATFORM_32;
    package(*settings, QStringLiteral("hidden.msi"))->platform = PLATFORM_32;
    package(*settings, QStringLiteral("other.msi"))->platform = PLATFORM_64;
    package(*settings, QStringLiteral("addon.msi"))->targetOSs = {TARGET_OS_WINXP, TARGET_OS_WINVISTA};

    CInstallationPackageHandler handler(nullptr, false);
    QFETCH(QStringList, remaining);
    // The return value is the number of packages removed, 4 minus those remaining: 2 in the first
    // row, 1 in the XP row.
    QCOMPARE(handler.UpdateToSystemVersion(settings.get()), 4 - int(remaining.size()));
    QCOMPARE(names(*settings), remaining);
}

void tst_PackageHandlerChecks::removeNotSelectedInstallations()
{
    CheckedHandler handler;
    auto settings = makeSettings();
    pkgInfo_t *hidden = package(*settings, QStringLiteral("hidden.msi"));
    hidden->selected = false;
    package(*settings, QStringLiteral("addon.msi"))->selected = false;
    // Both deselected packages go, and the return counts them.
    QCOMPARE(handler.RemoveNotSelectedInstallations(settings.get()), 2);
    QCOMPARE(names(*settings), (QStringList{QStringLiteral("main.msi"), QStringLiteral("other.msi")}));
    // Kept by the model: the record is still there, and comes back.
    QCOMPARE(hidden->packageName, QStringLiteral("hidden.msi"));
    // Brings the removed packages back, so the count returns to 4.
    settings->RestorePackages();
    QCOMPARE(settings->GetNumberOfPackages(), 4u);
}

void tst_PackageHandlerChecks::removeNotAllowedRepairs()
{
    CheckedHandler handler;
    auto settings = makeSettings();
    package(*settings, QStringLiteral("main.msi"))->installedState = 3;   // main stays
    package(*settings, QStringLiteral("hidden.msi"))->installedState = 2; // repair forbidden: goes
    package(*settings, QStringLiteral("hidden.msi"))->repairAllowed = false;
    package(*settings, QStringLiteral("other.msi"))->installedState = 3;  // newer installed: goes
    package(*settings, QStringLiteral("addon.msi"))->installedState = 0;  // stays (installed instead)
    // main.msi and other.msi both have installed state 3, yet only other.msi goes, so the main
    // package is not dropped by this rule in this setup. The return counts hidden and other.
    QCOMPARE(handler.RemoveNotAllowedRepairs(settings.get()), 2);
    QCOMPARE(names(*settings), (QStringList{QStringLiteral("main.msi"), QStringLiteral("addon.msi")}));
}

// When hidden.msi stays, its product code becomes that of the installed related product,
// {INSTALLED}; when it goes, it keeps {H}. A main state of 0 removes main.msi from the list.
// other.msi never appears in any expected list. Forced removal changes no row's outcome compared
// with the same mode unforced.
void tst_PackageHandlerChecks::removeNotAllowedUninstalls_data()
{
    QTest::addColumn<int>("mode");       // the hidden package's UNINSTALLMODE
    QTest::addColumn<int>("state");      // its installed state
    QTest::addColumn<bool>("forced");    // the command line's forced removal (X)
    QTest::addColumn<bool>("stays");
    QTest::addColumn<QString>("productCode"); // afterwards
    QTest::addColumn<int>("mainState");  // the main package's installed state

    QTest::newRow("always, related product found")
        << int(UNINSTALL_MODE_ALWAYS) << 1 << false << true << QStringLiteral("{INSTALLED}") << 2;
    QTest::newRow("never") << int(UNINSTALL_MODE_NO) << 2 << false << false << QStringLiteral("{H}") << 2;
    QTest::newRow("not installed") << int(UNINSTALL_MODE_ALWAYS) << 0 << false << false << QStringLiteral("{H}")
                                   << 2;
    QTest::newRow("same version installed")
        << int(UNINSTALL_MODE_IF_SAME_VERSION) << 2 << false << true << QStringLiteral("{INSTALLED}") << 2;
    QTest::newRow("older version installed")
        << int(UNINSTALL_MODE_IF_SAME_VERSION) << 1 << false << false << QStringLiteral("{H}") << 2;
    QTest::newRow("forced removal keeps the package's rule")
        << int(UNINSTALL_MODE_ALWAYS) << 3 << true << true << QStringLiteral("{INSTALLED}") << 2;
    QTest::newRow("forced removal, never") << int(UNINSTALL_MODE_NO) << 3 << true << false << QStringLiteral("{H}")
                                           << 2;
    // The main package is gone already: the packages after it move up to
    // its place, and none of them is taken for it.
    QTest::newRow("main not installed, nothing else either")
        << int(UNINSTALL_MODE_ALWAYS) << 0 << false << false << QStringLiteral("{H}") << 0;
    QTest::newRow("forced removal, main not installed, nothing else either")
        << int(UNINSTALL_MODE_ALWAYS) << 0 << true << false << QStringLiteral("{H}") << 0;
    QTest::newRow("main not installed, hidden package installed")
        << int(UNINSTALL_MODE_ALWAYS) << 2 << false << true << QStringLiteral("{INSTALLED}") << 0;
}

void tst_PackageHandlerChecks::removeNotAllowedUninstalls()
{
    QFETCH(int, mode);
    QFETCH(int, state);
    QFETCH(bool, forced);
    QFETCH(bool, stays);
    CheckedHandler handler;
    handler.installed = {{QStringLiteral("{UH}"), QStringLiteral("{INSTALLED}"),
                          state == 2 ? QStringLiteral("1.5") : QStringLiteral("1.0"), {}}};
    auto settings = makeSettings();
    if (forced) {
        // /X on the command line sets forced removal, which IsForcedUninstall must confirm before
        // the handler runs.
        settings->SetArguments({QStringLiteral("installer"), QStringLiteral("/X")});
        settings->ParseCommandLine();
        uninstallMode_t parsed = UNINSTALL_MODE_ALWAYS;
        QVERIFY(settings->IsForcedUninstall(parsed));
    }
    pkgInfo_t *main = package(*settings, QStringLiteral("main.msi"));
    pkgInfo_t *hidden = package(*settings, QStringLiteral("hidden.msi"));
    QFETCH(int, mainState);
    main->installedState = mainState;
    hidden->uninstallMode = uninstallMode_t(mode);
    hidden->installedState = state;
    package(*settings, QStringLiteral("addon.msi"))->installedState = 2; // add-ons never go along

    // The return value is not checked; the test reads the resulting list and product code instead.
    handler.RemoveNotAllowedUninstalls(settings.get());
    QStringList expected;
    if (mainState != 0)
        expected << QStringLiteral("main.msi");
    if (stays)
        expected << QStringLiteral("hidden.msi");
    QCOMPARE(names(*settings), expected);
    QTEST(hidden->productCode, "productCode");
}

// Empty bounds mean no limit. An installed 3.0 above max 2.0 still passes when a selected package
// with the code has 1.8, inside 1.0 to 2.0. A selected 2.5 above max 2.0 passes only when its
// BACKWARDCOMPATIBLETOVERSION, 1.9, is within bounds. Without either an installed or a selected
// product the check fails.
void tst_PackageHandlerChecks::requiredProducts_data()
{
    QTest::addColumn<QList<Installed>>("installed");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("selectedVersion");  // of a selected package with the code, empty: none
    QTest::addColumn<QString>("compatibleTo");     // its BACKWARDCOMPATIBLETOVERSION
    QTest::addColumn<bool>("satisfied");

    const QString r = QStringLiteral("{REQ}");
    const QList<Installed> v15{{r, QStringLiteral("{R}"), QStringLiteral("1.5"), QStringLiteral("Req")}};
    const QList<Installed> v30{{r, QStringLiteral("{R}"), QStringLiteral("3.0"), QStringLiteral("Req")}};
    QTest::newRow("installed within bounds") << v15 << QStringLiteral("1.0") << QStringLiteral("2.0") << QString()
                                             << QString() << true;
    QTest::newRow("installed, no bounds") << v30 << QString() << QString() << QString() << QString() << true;
    QTest::newRow("installed too old") << v15 << QStringLiteral("1.6") << QString() << QString() << QString() << false;
    QTest::newRow("installed too new") << v30 << QString() << QStringLiteral("2.0") << QString() << QString() << false;
    QTest::newRow("installed too new, selected package fits")
        << v30 << QStringLiteral("1.0") << QStringLiteral("2.0") << QStringLiteral("1.8") << QString() << true;
    QTest::newRow("selected package backwards compatible")
        << QList<Installed>{} << QString() << QStringLiteral("2.0") << QStringLiteral("2.5") << QStringLiteral("1.9")
        << true;
    QTest::newRow("selected package too new") << QList<Installed>{} << QString() << QStringLiteral("2.0")
                                              << QStringLiteral("2.5") << QString() << false;
    QTest::newRow("nowhere") << QList<Installed>{} << QString() << QString() << QString() << QString() << false;
}

void tst_PackageHandlerChecks::requiredProducts()
{
    QFETCH(QList<Installed>, installed);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, selectedVersion);
    QFETCH(QString, compatibleTo);
    CheckedHandler handler;
    handler.installed = installed;
    auto settings = makeSettings();
    pkgInfo_t *addon = package(*settings, QStringLiteral("addon.msi"));
    // A package without rules, and a null package, both pass.
    QVERIFY(handler.CheckForRequiredProducts(addon, settings.get())); // no rules
    QVERIFY(handler.CheckForRequiredProducts(nullptr, settings.get()));

    // A local rule, held by pointer only; it is removed again at the end before it goes out of
    // scope.
    productInfo_t rule{QStringLiteral("{REQ}"), min, max};
    addon->requiredProducts.append(&rule);
    pkgInfo_t *other = package(*settings, QStringLiteral("other.msi"));
    if (!selectedVersion.isEmpty()) {
        other->upgradeCode = QStringLiteral("{req}"); // compared without regard to case
        other->version = selectedVersion;
        other->backwardCompatibleToVersion = compatibleTo;
    }
    QTEST(handler.CheckForRequiredProducts(addon, settings.get()), "satisfied");
    addon->requiredProducts.clear();
}

// Results are 0, 1 or 2, with the name of the installed product or the selected package's file
// name. An installed 1.5 against min 2.0 alone gives 2, but against min 2.0 and max 3.0 it gives
// 1. A selected 9.0 with bounds 1.0 and 2.0 gives 1. A selected package with no bounds, or older
// than a lone min, gives 0 and no name.
void tst_PackageHandlerChecks::blockingProducts_data()
{
    QTest::addColumn<QList<Installed>>("installed");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("selectedVersion");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name");

    const QString b = QStringLiteral("{BLK}");
    const QList<Installed> v15{{b, QStringLiteral("{B}"), QStringLiteral("1.5"), QStringLiteral("Blocker")}};
    QTest::newRow("installed, no bounds") << v15 << QString() << QString() << QString() << 1 << QStringLiteral("Blocker");
    QTest::newRow("installed older than min") << v15 << QStringLiteral("2.0") << QString() << QString() << 2
                                              << QStringLiteral("Blocker");
    QTest::newRow("installed within min") << v15 << QStringLiteral("1.0") << QString() << QString() << 1
                                          << QStringLiteral("Blocker");
    QTest::newRow("installed newer than max") << v15 << QString() << QStringLiteral("1.0") << QString() << 2
                                              << QStringLiteral("Blocker");
    QTest::newRow("installed, both bounds") << v15 << QStringLiteral("2.0") << QStringLiteral("3.0") << QString() << 1
                                            << QStringLiteral("Blocker");
    QTest::newRow("selected, min only, not older") << QList<Installed>{} << QStringLiteral("2.0") << QString()
                                                   << QStringLiteral("2.5") << 2 << QStringLiteral("other.msi");
    QTest::newRow("selected, min only, older") << QList<Installed>{} << QStringLiteral("2.0") << QString()
                                               << QStringLiteral("1.5") << 0 << QString();
    QTest::newRow("selected, no bounds") << QList<Installed>{} << QString() << QString() << QStringLiteral("1.0") << 0
                                         << QString();
    QTest::newRow("selected, both bounds") << QList<Installed>{} << QStringLiteral("1.0") << QStringLiteral("2.0")
                                           << QStringLiteral("9.0") << 1 << QStringLiteral("other.msi");
    QTest::newRow("nowhere") << QList<Installed>{} << QString() << QString() << QString() << 0 << QString();
}

void tst_PackageHandlerChecks::blockingProducts()
{
    QFETCH(QList<Installed>, installed);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, selectedVersion);
    CheckedHandler handler;
    handler.installed = installed;
    auto settings = makeSettings();
    pkgInfo_t *addon = package(*settings, QStringLiteral("addon.msi"));
    QString name;
    QString version;
    // Before any rule is added the add-on is blocked by nothing, and name stays empty.
    QCOMPARE(handler.CheckForBlockingProducts(addon, settings.get(), name, version), 0);

    // Placed first, so the {BLK} rule behind it must still be reached.
    productInfo_t unnamed{QString(), QString(), QString()}; // skipped
    productInfo_t rule{QStringLiteral("{BLK}"), min, max};
    addon->blockingProducts = {&unnamed, &rule};
    if (!selectedVersion.isEmpty()) {
        pkgInfo_t *other = package(*settings, QStringLiteral("other.msi"));
        other->upgradeCode = QStringLiteral("{BLK}");
        other->version = selectedVersion;
    }
    QTEST(handler.CheckForBlockingProducts(addon, settings.get(), name, version), "result");
    // name is declared once, so a row expecting an empty name shows that the second call left it
    // empty.
    QTEST(name, "name");
    addon->blockingProducts.clear();
}

// Only the main package checks hidden packages: it reports true once a hidden package has action
// state 1, and false again when that package's failure is ignored. ValidatePackageStatus returns
// true on the first call, which sets the add-on's action state, and false on the second, when
// nothing changes.
void tst_PackageHandlerChecks::hiddenDependenciesAndValidation()
{
    CheckedHandler handler;
    auto settings = makeSettings();
    pkgInfo_t *main = package(*settings, QStringLiteral("main.msi"));
    pkgInfo_t *hidden = package(*settings, QStringLiteral("hidden.msi"));
    pkgInfo_t *addon = package(*settings, QStringLiteral("addon.msi"));
    QVERIFY(!handler.CheckHiddenPackageDependencies(main, settings.get()));
    hidden->actionState = 1;
    QVERIFY(handler.CheckHiddenPackageDependencies(main, settings.get()));
    QVERIFY(!handler.CheckHiddenPackageDependencies(addon, settings.get())); // only for the main package
    hidden->failureIgnored = true;
    QVERIFY(!handler.CheckHiddenPackageDependencies(main, settings.get()));

    // An add-on whose required product is missing gets action state 1.
    productInfo_t rule{QStringLiteral("{MISSING}"), QString(), QString()};
    addon->requiredProducts.append(&rule);
    QVERIFY(handler.ValidatePackageStatus(main, settings.get()));
    QCOMPARE(addon->actionState, 1);
    QVERIFY(!handler.ValidatePackageStatus(main, settings.get())); // nothing changes any more
    addon->requiredProducts.clear();
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT test
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_PackageHandlerChecks)
#include "tst_packagehandlerchecks.moc"
