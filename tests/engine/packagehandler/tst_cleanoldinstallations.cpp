// The clean-up of old installations on a prepared cache root: which cache
// and package folders go, which stay, links, folder names from old
// configurations, the uninstall references and the registry keys.

#include "engine/installationpackagehandler.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/windowsinstaller.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <functional>

using namespace platform;

namespace {

// Knows the products the test declares installed; every other product
// code is unknown (1605), one answers a failure of its own.
class ProductTable : public WindowsInstaller
{
public:
    // Every installer call except MsiGetProductInfo gives a fixed answer: the UI and log calls do
    // nothing, and install, configure and reinstall all fail. Only product queries depend on the
    // tables the test fills in.
    int MsiSetInternalUI(int, quintptr *) override { return 0; }
    INSTALLUI_HANDLER MsiSetExternalUI(INSTALLUI_HANDLER, quint32, void *) override { return nullptr; }
    long MsiEnableLog(quint32, const QString &, quint32) override { return ERROR_SUCCESS; }
    long MsiInstallProduct(const QString &, const QString &) override { return ERROR_INSTALL_FAILURE; }
    long MsiConfigureProductEx(const QString &, int, int, const QString &) override { return ERROR_INSTALL_FAILURE; }
    long MsiReinstallProduct(const QString &, quint32) override { return ERROR_INSTALL_FAILURE; }
    // Answers in a fixed order: hook, property, failing list, then the sources table. A code that
    // is in both failing and sources gets ERROR_BAD_CONFIGURATION. For example, with guid(103)
    // mapped to a folder, asking for "InstallSource" gives ERROR_SUCCESS and that folder; asking
    // for guid(201) gives ERROR_UNKNOWN_PRODUCT.
    long MsiGetProductInfo(const QString &productCode, const QString &property, QString *value) override
    {
        // Runs before any check, so the hook sees every query, even one for another property or
        // for a failing code. The cancel test relies on this to record the order of questions and
        // to cancel partway through.
        if (onQuery)
            onQuery(productCode);
        if (property != QLatin1String("InstallSource"))
            return ERROR_UNKNOWN_PROPERTY;
        // Checked before the sources table, so a failing code never reports its install source.
        if (failing.contains(productCode))
            return ERROR_BAD_CONFIGURATION;
        if (!sources.contains(productCode))
            return ERROR_UNKNOWN_PRODUCT;
        *value = sources.value(productCode);
        return ERROR_SUCCESS;
    }
    // No related products are ever found, and no component path is ever found.
    long MsiEnumRelatedProducts(const QString &, quint32, quint32, QString *) override { return ERROR_NO_MORE_ITEMS; }
    int MsiGetComponentPath(const QString &, const QString &, QString *) override { return -1; }

    // QMap keys match exactly, so a product code asked in another letter case counts as unknown.
    QMap<QString, QString> sources; // product code -> install source
    // Product codes whose query answers ERROR_BAD_CONFIGURATION.
    QStringList failing;
    std::function<void(const QString &)> onQuery; // called before each answer
};

// Zero-pads n to eight decimal digits in the first group, so guid(3) gives
// "{00000003-0000-4000-8000-000000000000}". Distinct n below 10^8 give distinct codes of the shape
// IsValidGUID accepts.
QString guid(int n)
{
    return QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(n, 8, 10, QLatin1Char('0'));
}

// A cache folder's configuration with one PKG segment per (folder, code).
QByteArray configuration(const QList<QPair<QString, QString>> &packages)
{
    // The GENERAL section names PKG1 as the main package. Lines end in CRLF.
    QString text = QStringLiteral("[GENERAL]\r\nMANUFACTURER=Corvane\r\nMAINPACKAGE=PKG1\r\n");
    int number = 0;
    for (const auto &package : packages) {
        // The counter is raised before it is used, so segments are numbered PKG1, PKG2 and so on.
        // The upgrade code is guid(901 + number): the second package gets PKG2 and guid(903).
        ++number;
        // The first arg fills %1 with the segment number. The three-string arg then fills the
        // lowest remaining markers in order: %2 is the folder, %3 the product code, %4 the upgrade
        // code.
        text += QStringLiteral("[PKG%1]\r\nPACKAGENAME=p.msi\r\nPACKAGEDIRECTORY=%2\r\nVERSION=1.0\r\n"
                               "PRODUCTCODE=%3\r\nUPGRADECODE=%4\r\n")
                    .arg(number)
                    .arg(package.first, package.second, guid(901 + number));
    }
    // The text is returned as the bytes testsupport::utf16le gives. The writers store them
    // unchanged.
    return testsupport::utf16le(text);
}

void setString(RegKey key, const QString &name, const QString &text)
{
    // Stores text as a REG_SZ value, encoded by regStringData. A failed write is recorded as a
    // test failure and returns from this helper.
    QCOMPARE(registry()->RegSetValueEx(key, name, REG_SZ, regStringData(text)), long(ERROR_SUCCESS));
}

// Any open error, not only a missing key, counts as "absent". A key that opens is closed at once,
// so no handle is left behind.
bool keyExists(const QString &path)
{
    RegKey key = 0;
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    registry()->RegCloseKey(key);
    return true;
}

} // namespace

// Each slot builds a cache root under a fresh temporary system root, runs CleanOldInstallations or
// GetUninstallInfo, and checks files, links and registry keys afterwards.
class tst_CleanOldInstallations : public QObject
{
    Q_OBJECT

private slots:
    // Run around every test slot, so no files, registry keys or installer answers carry over from
    // one test to the next.
    void init();
    void cleanup();

    // A data-driven pair: the _data slot adds rows and the slot of the same name runs once per
    // row.
    void isValidGuid_data();
    void isValidGuid();
    void preparedCacheRoot_data();
    void preparedCacheRoot();
    void installerRegistryKeys();
    void keepCodeInAnyCase();
    void uninstallInfoReadsEachValue();
    void unknownDeletesNothing_data();
    void unknownDeletesNothing();
    void cancelStopsExamining();
    void cancelInsideAFolderKeepsIt();

private:
    // Paths below the cache root inside the temporary drive. With an empty argument it gives the
    // cache root itself, with a trailing slash.
    QString cache(const QString &relative = QString()) const
    {
        return m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + relative);
    }
    // Writes folder/Installer/Configuration.icf. A write failure ends this helper only, not the
    // calling test.
    void writeConfiguration(const QString &folder, const QList<QPair<QString, QString>> &packages)
    {
        QVERIFY(testsupport::writeFile(cache(folder + QStringLiteral("/Installer/Configuration.icf")),
                                       configuration(packages)));
    }
    // Writes relative/Setup/p.msi containing "package". The package file's existence is what the
    // tests check as "kept".
    void writePackage(const QString &relative)
    {
        QVERIFY(testsupport::writeFile(cache(relative + QStringLiteral("/Setup/p.msi")), "package"));
    }

    // Recreated in init, so each test starts on an empty drive and registry.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    // Its address is handed to setWindowsInstaller, so the object must stay where it is while it
    // is registered.
    ProductTable m_products;
};

void tst_CleanOldInstallations::init()
{
    // The previous root is released only after the new one is built.
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    // Copy-assignment clears sources, failing and onQuery while keeping the object's address.
    m_products = ProductTable();
    setWindowsInstaller(&m_products);
}

void tst_CleanOldInstallations::cleanup()
{
    // The installer is unregistered before the root is freed, the reverse of init.
    setWindowsInstaller(nullptr);
    m_root.reset();
}

void tst_CleanOldInstallations::isValidGuid_data()
{
    // valid is what IsValidGUID must answer for name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("product code") << QStringLiteral("{12345678-1234-1234-1234-123456789012}") << true;
    // Letters are accepted where hex digits stand, so only the length, braces and dash positions
    // are tested.
    QTest::newRow("only the shape counts") << QStringLiteral("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}") << true;
    QTest::newRow("short") << QStringLiteral("{ABC}") << false;
    // 37 characters with no braces, so it fails on shape.
    QTest::newRow("no braces") << QStringLiteral("12345678-1234-1234-1234-1234567890123") << false;
    // The same length as a valid code, but the first dash sits one place too late.
    QTest::newRow("dash misplaced") << QStringLiteral("{123456781-234-1234-1234-123456789012}") << false;
}

void tst_CleanOldInstallations::isValidGuid()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(CInstallationPackageHandler::IsValidGUID(name), valid);
}

void tst_CleanOldInstallations::preparedCacheRoot_data()
{
    // kind selects one setup branch in preparedCacheRoot. kept and gone are paths relative to the
    // cache root.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("kept"); // below the cache root
    QTest::addColumn<QStringList>("gone");

    // These match the guid(n) calls in the setup branches of preparedCacheRoot.
    const QString current = guid(1);
    const QString stale = guid(2);
    const QString installed = guid(3);
    const QString referenced = guid(4);
    const QString withLink = guid(6);
    const QString rootLink = guid(7);
    const QString climbing = guid(8);
    const QString failing = guid(9);

    // Only the current product's folder exists. It is passed as the current product code, so its
    // package must survive.
    QTest::newRow("current product's folder is never examined")
        << QStringLiteral("current") << QStringList{current + QStringLiteral("/Packages/Main/Setup/p.msi")}
        << QStringList();
    QTest::newRow("stale folder goes") << QStringLiteral("stale") << QStringList() << QStringList{stale};
    QTest::newRow("package installed from here stays, the other goes")
        << QStringLiteral("installed")
        << QStringList{installed + QStringLiteral("/Packages/Kept/Setup/p.msi"),
                       installed + QStringLiteral("/Installer/Configuration.icf")}
        << QStringList{installed + QStringLiteral("/Packages/Gone")};
    // Recorded as the system names the folder, through another way into
    // it than the cache's own path.
    QTest::newRow("package installed from here through a link in the drive stays")
        << QStringLiteral("installed, source through a link")
        << QStringList{installed + QStringLiteral("/Packages/Kept/Setup/p.msi")}
        << QStringList{installed + QStringLiteral("/Packages/Gone")};
    // The folder has no configuration, but an uninstall entry's InstallSource points into it.
    QTest::newRow("install source inside, no configuration")
        << QStringLiteral("install source") << QStringList{referenced + QStringLiteral("/data.bin")} << QStringList();
    // Recorded through a link in the drive (drive/Data to ProgramData): the
    // same folder on disk, though not by its text.
    QTest::newRow("install source inside, through a link in the drive")
        << QStringLiteral("install source, through a link") << QStringList{referenced + QStringLiteral("/data.bin")}
        << QStringList();
    // Windows Installer writes it in the drive-letter form.
    QTest::newRow("install source inside, drive-letter form")
        << QStringLiteral("install source, drive form") << QStringList{referenced + QStringLiteral("/data.bin")}
        << QStringList();
    // A source that climbs out of the drive cannot be told from one inside:
    // nothing is cleaned.
    QTest::newRow("install source leaving the drive keeps everything")
        << QStringLiteral("install source leaving the drive")
        << QStringList{stale + QStringLiteral("/Packages/Old/Setup/p.msi")} << QStringList();
    // The quoted program path in UninstallString is lower-cased, yet the folder must still be
    // recognised and kept.
    QTest::newRow("uninstall string names it, no configuration")
        << QStringLiteral("uninstall string") << QStringList{referenced + QStringLiteral("/data.bin")}
        << QStringList();
    // Links go; what they point to stays (the outside folder's file is
    // checked by the test itself).
    QTest::newRow("link inside a stale folder") << QStringLiteral("link inside") << QStringList()
                                                << QStringList{withLink};
    QTest::newRow("link in the cache root") << QStringLiteral("root link") << QStringList() << QStringList{rootLink};
    QTest::newRow("package folder that climbs out keeps the folder")
        << QStringLiteral("climbing") << QStringList{climbing + QStringLiteral("/Installer/Configuration.icf")}
        << QStringList();
    QTest::newRow("failed product query keeps the folder")
        << QStringLiteral("failing") << QStringList{failing + QStringLiteral("/Packages/Busy/Setup/p.msi")}
        << QStringList();
    // Deeper than the clean-up may open descriptors: it goes all the same.
    QTest::newRow("stale folder deeper than the descriptor limit")
        << QStringLiteral("deep") << QStringList() << QStringList{guid(11)};
    // "{ABC}" fails the shape check. guid(10) is a plain file, not a folder. Both must stay.
    QTest::newRow("names that only look like product codes")
        << QStringLiteral("look-alikes") << QStringList{QStringLiteral("{ABC}"), guid(10)} << QStringList();
}

void tst_CleanOldInstallations::preparedCacheRoot()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, gone);

    const QString current = guid(1);
    // Sits beside the drive, outside the cache root. The link rows point at it, and its single
    // file is checked at the end.
    const QString outside = m_root->filePath(QStringLiteral("outside"));
    QVERIFY(testsupport::writeFile(outside + QStringLiteral("/precious.txt"), "keep me"));
    // One uninstall entry, named "A", used by the install-source and uninstall-string rows.
    const QString uninstall = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\A");
    RegKey key = 0;

    if (kind == QLatin1String("current")) {
        writeConfiguration(current, {{QStringLiteral("Main"), guid(101)}});
        writePackage(current + QStringLiteral("/Packages/Main"));
    } else if (kind == QLatin1String("stale")) {
        writeConfiguration(guid(2), {{QStringLiteral("Old"), guid(102)}});
        writePackage(guid(2) + QStringLiteral("/Packages/Old"));
    } else if (kind == QLatin1String("installed")) {
        const QString installed = guid(3);
        writeConfiguration(installed, {{QStringLiteral("Kept"), guid(103)}, {QStringLiteral("Gone"), guid(104)}});
        writePackage(installed + QStringLiteral("/Packages/Kept"));
        writePackage(installed + QStringLiteral("/Packages/Gone"));
        // The source is stored in upper case, yet Kept must stay, so matching a source against the
        // folder must ignore case.
        m_products.sources.insert(guid(103), cache(installed + QStringLiteral("/Packages/Kept/Setup/")).toUpper());
    } else if (kind == QLatin1String("installed, source through a link")) {
        const QString installed = guid(3);
        writeConfiguration(installed, {{QStringLiteral("Kept"), guid(103)}, {QStringLiteral("Gone"), guid(104)}});
        writePackage(installed + QStringLiteral("/Packages/Kept"));
        writePackage(installed + QStringLiteral("/Packages/Gone"));
        // The relative target "ProgramData" makes drive/Data resolve to drive/ProgramData, giving
        // a second path to the same cache folder.
        QVERIFY(QFile::link(QStringLiteral("ProgramData"), m_root->filePath(QStringLiteral("drive/Data"))));
        m_products.sources.insert(guid(103), m_root->filePath(QStringLiteral("drive/Data/MarlInstallerCache/")
                                                              + installed + QStringLiteral("/Packages/Kept/Setup/")));
    } else if (kind == QLatin1String("install source leaving the drive")) {
        writeConfiguration(guid(2), {{QStringLiteral("Old"), guid(102)}});
        writePackage(guid(2) + QStringLiteral("/Packages/Old"));
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, uninstall, KEY_ALL_ACCESS, &key), long(ERROR_SUCCESS));
        // The ".." climbs above the drive letter. The row expects even the stale guid(2) folder to
        // be kept.
        setString(key, QStringLiteral("InstallSource"), QStringLiteral("C:\\..\\ProgramData\\"));
        registry()->RegCloseKey(key);
    } else if (kind.startsWith(QLatin1String("install source")) || kind == QLatin1String("uninstall string")) {
        QVERIFY(testsupport::writeFile(cache(guid(4) + QStringLiteral("/data.bin")), "x"));
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, uninstall, KEY_ALL_ACCESS, &key), long(ERROR_SUCCESS));
        // By default the source is the folder's own Setup path, with a trailing slash.
        QString source = cache(guid(4) + QStringLiteral("/Setup/"));
        if (kind == QLatin1String("install source, through a link")) {
            QVERIFY(QFile::link(QStringLiteral("ProgramData"), m_root->filePath(QStringLiteral("drive/Data"))));
            source = m_root->filePath(QStringLiteral("drive/Data/MarlInstallerCache/") + guid(4)
                                      + QStringLiteral("/Setup/"));
        } else if (kind == QLatin1String("install source, drive form")) {
            // Backslash, drive-letter spelling of the same Setup folder. The row expects it to
            // match the folder below drive/ProgramData.
            source = QStringLiteral("C:\\ProgramData\\MarlInstallerCache\\%1\\Setup\\").arg(guid(4));
        }
        if (kind.startsWith(QLatin1String("install source")))
            setString(key, QStringLiteral("InstallSource"), source);
        else
            setString(key, QStringLiteral("UninstallString"),
                      QStringLiteral("\"%1/setup.exe\" /uninstall").arg(cache(guid(4)).toLower()));
        registry()->RegCloseKey(key);
    } else if (kind == QLatin1String("link inside")) {
        writeConfiguration(guid(6), {{QStringLiteral("Linked"), guid(106)}});
        // Packages/Linked is a link to the outside folder, not a real package folder. A second
        // link, elsewhere, sits at the top of guid(6). The row expects all of guid(6) gone while
        // outside/precious.txt stays.
        QVERIFY(QDir().mkpath(cache(guid(6) + QStringLiteral("/Packages"))));
        QVERIFY(QFile::link(outside, cache(guid(6) + QStringLiteral("/Packages/Linked"))));
        QVERIFY(QFile::link(outside, cache(guid(6) + QStringLiteral("/elsewhere"))));
    } else if (kind == QLatin1String("root link")) {
        QVERIFY(QDir().mkpath(cache()));
        // A link named like a product code, placed directly in the cache root and pointing
        // outside.
        QVERIFY(QFile::link(outside, cache(guid(7))));
    } else if (kind == QLatin1String("climbing")) {
        // The package directory "../../.." climbs out of the folder. The row expects the
        // configuration, and so the folder, kept.
        writeConfiguration(guid(8), {{QStringLiteral("../../.."), guid(108)}});
    } else if (kind == QLatin1String("failing")) {
        writeConfiguration(guid(9), {{QStringLiteral("Busy"), guid(109)}});
        writePackage(guid(9) + QStringLiteral("/Packages/Busy"));
        // The product query for the only package fails, so guid(9) must be kept.
        m_products.failing.append(guid(109));
    } else if (kind == QLatin1String("deep")) {
        writeConfiguration(guid(11), {{QStringLiteral("Old"), guid(111)}});
        QString folder = cache(guid(11) + QStringLiteral("/Packages/Old"));
        // 300 nested "d" folders, each holding a file. This is deeper than the descriptor limit
        // set below allows a walk to keep open at once.
        for (int level = 0; level < 300; ++level) {
            folder += QStringLiteral("/d");
            QVERIFY(testsupport::writeFile(folder + QStringLiteral("/f.txt"), "f"));
        }
    } else if (kind == QLatin1String("look-alikes")) {
        QVERIFY(QDir().mkpath(cache(QStringLiteral("{ABC}"))));
        QVERIFY(testsupport::writeFile(cache(guid(10)), "a file named like a product code"));
    } else {
        QFAIL("unknown kind of cache folder");
    }

    CInstallationPackageHandler handler(nullptr, false);
    QSignalSpy complete(&handler, &CInstallationPackageHandler::cleanCacheComplete);
    // Saved so the limit can be restored right after the clean-up.
    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    if (kind == QLatin1String("deep")) {
        struct rlimit low = before;
        // The soft limit becomes the number of entries in /proc/self/fd plus 64. With 20
        // descriptors open, that is 84, far below 300 levels.
        low.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size()
                              + 64);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    }
    handler.CleanOldInstallations(cache(), current);
    ::setrlimit(RLIMIT_NOFILE, &before);
    // cleanCacheComplete must be emitted exactly once, whatever was cleaned.
    QCOMPARE(complete.count(), 1);

    for (const QString &path : std::as_const(kept))
        QVERIFY2(QFileInfo::exists(cache(path)), qPrintable(path));
    for (const QString &path : std::as_const(gone)) {
        const QFileInfo info(cache(path));
        // exists() follows links and is false for a dangling one, so isSymLink is also checked to
        // prove a link itself was removed.
        QVERIFY2(!info.exists() && !info.isSymLink(), qPrintable(path));
    }
    // Nothing outside the cache root is ever touched.
    QCOMPARE(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("precious.txt")});
    // The system root's own system.ini must still exist after the clean-up.
    QVERIFY(QFileInfo::exists(m_root->filePath(QStringLiteral("system.ini"))));
}

void tst_CleanOldInstallations::installerRegistryKeys()
{
    // Installed-language keys: two of unknown products, one of an
    // installed one.
    const QString languages = QStringLiteral("SOFTWARE\\Corvane\\Installer\\");
    // Marks guid(103) as installed. guid(201) and guid(202) stay unknown, so their queries answer
    // ERROR_UNKNOWN_PRODUCT.
    m_products.sources.insert(guid(103), QStringLiteral("/somewhere/"));
    for (const QString &code : {guid(201), guid(202), guid(103)}) {
        RegKey key = 0;
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, languages + code, KEY_ALL_ACCESS, &key),
                 long(ERROR_SUCCESS));
        registry()->RegCloseKey(key);
    }
    // An empty cache root, so only the registry part of the clean-up has anything to do.
    QVERIFY(QDir().mkpath(cache()));
    CInstallationPackageHandler handler(nullptr, false);
    handler.CleanOldInstallations(cache(), guid(1));
    // Both unknown products' keys go in one run.
    QVERIFY(!keyExists(languages + guid(201)));
    QVERIFY(!keyExists(languages + guid(202)));
    QVERIFY(keyExists(languages + guid(103)));
}

void tst_CleanOldInstallations::keepCodeInAnyCase()
{
    const QString current = QStringLiteral("{abcdef01-0000-4000-8000-00000000000a}");
    writeConfiguration(current, {{QStringLiteral("Main"), guid(101)}});
    writePackage(current + QStringLiteral("/Packages/Main"));
    CInstallationPackageHandler handler(nullptr, false);
    // The folder must be recognised as current in spite of the case difference, so its package
    // stays.
    handler.CleanOldInstallations(cache(), current.toUpper());
    QVERIFY(QFileInfo::exists(cache(current + QStringLiteral("/Packages/Main/Setup/p.msi"))));
}

void tst_CleanOldInstallations::uninstallInfoReadsEachValue()
{
    RegKey key = 0;
    const QString uninstall = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
    // Three subkeys: one with only InstallSource, one with only UninstallString, and one with
    // neither.
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, uninstall + QStringLiteral("OnlySource"), KEY_ALL_ACCESS,
                                        &key),
             long(ERROR_SUCCESS));
    setString(key, QStringLiteral("InstallSource"), QStringLiteral("/media/source/"));
    registry()->RegCloseKey(key);
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, uninstall + QStringLiteral("OnlyCommand"), KEY_ALL_ACCESS,
                                        &key),
             long(ERROR_SUCCESS));
    // The variable is set with an upper-case name but referenced in lower case. The expected
    // expansion, "/opt/tools/remove", shows the lookup ignores case.
    qputenv("CLEANUP_TEST_FOLDER", "/opt/tools");
    setString(key, QStringLiteral("UninstallString"), QStringLiteral("%cleanup_test_folder%/remove"));
    registry()->RegCloseKey(key);
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, uninstall + QStringLiteral("Nothing"), KEY_ALL_ACCESS,
                                        &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);

    CInstallationPackageHandler handler(nullptr, false);
    QList<uninstallInfo_t> entries;
    handler.GetUninstallInfo(entries);
    // Three subkeys, two entries: the subkey "Nothing" has neither value and yields no entry.
    QCOMPARE(entries.size(), 2);
    // Subkeys enumerate by name: OnlyCommand, OnlySource.
    QCOMPARE(entries.at(0).installSource, QString());
    QCOMPARE(entries.at(0).uninstallString, QStringLiteral("/opt/tools/remove"));
    QCOMPARE(entries.at(1).installSource, QStringLiteral("/media/source/"));
    // A missing uninstall string stays empty.
    QCOMPARE(entries.at(1).uninstallString, QString());
}

void tst_CleanOldInstallations::unknownDeletesNothing_data()
{
    QTest::addColumn<QString>("failure");
    // Windows Installer answers an error for the product being installed
    // (asked first), or for a package of an old folder.
    QTest::newRow("product store, at the start") << QStringLiteral("current");
    // guid(102), the package of the "busy" folder, fails partway through the clean-up.
    QTest::newRow("product store, on the way") << QStringLiteral("busy");
    // The registry database is damaged: the uninstall entries (and the
    // installed-language keys) cannot be read.
    QTest::newRow("uninstall entries") << QStringLiteral("registry");
}

void tst_CleanOldInstallations::unknownDeletesNothing()
{
    QFETCH(QString, failure);
    const QString current = guid(1);
    const QString busy = guid(2);  // its package's product cannot be asked for
    const QString stale = guid(3); // its only package is unknown
    const QString noConfiguration = guid(4);
    // The current folder plus three old ones: one with a failing or unknown package, one with an
    // unknown package, and one with no configuration. A link to the whole drive is added as well.
    writeConfiguration(current, {{QStringLiteral("Main"), guid(101)}});
    writeConfiguration(busy, {{QStringLiteral("Busy"), guid(102)}});
    writePackage(busy + QStringLiteral("/Packages/Busy"));
    writeConfiguration(stale, {{QStringLiteral("Old"), guid(103)}});
    writePackage(stale + QStringLiteral("/Packages/Old"));
    QVERIFY(testsupport::writeFile(cache(noConfiguration + QStringLiteral("/data.bin")), "x"));
    // A link named like a product code that points at the drive itself. It must still be a link
    // afterwards.
    QVERIFY(QFile::link(m_root->filePath(QStringLiteral("drive")), cache(guid(5))));
    const QString languages = QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + guid(201);
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, languages, KEY_ALL_ACCESS, &key), long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);

    if (failure == QLatin1String("current"))
        m_products.failing.append(current);
    if (failure == QLatin1String("busy"))
        m_products.failing.append(guid(102));
    if (failure == QLatin1String("registry")) {
        // Cut short while no one has it open.
        QTemporaryDir elsewhere;
        // The registry is opened under a temporary root first, so the real database under m_root
        // is not in use when it is truncated below.
        setSystemRoot(elsewhere.path());
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key),
                 long(ERROR_SUCCESS));
        registry()->RegCloseKey(key);
        const QString database = m_root->filePath(QStringLiteral("registry/registry.db"));
        // Keeps only the first 4096 bytes of the database, so reading it afterwards fails.
        QVERIFY(testsupport::writeFile(database, testsupport::readFile(database).left(4096)));
        setSystemRoot(m_root->path());
    }

    CInstallationPackageHandler handler(nullptr, false);
    QSignalSpy complete(&handler, &CInstallationPackageHandler::cleanCacheComplete);
    handler.CleanOldInstallations(cache(), current);
    QCOMPARE(complete.count(), 1);

    // In every failure case all three old folders keep their files.
    for (const QString &kept : {busy + QStringLiteral("/Packages/Busy/Setup/p.msi"),
                                stale + QStringLiteral("/Packages/Old/Setup/p.msi"),
                                noConfiguration + QStringLiteral("/data.bin")})
        QVERIFY2(QFileInfo::exists(cache(kept)), qPrintable(kept));
    QVERIFY(QFileInfo(cache(guid(5))).isSymLink());
    // With the database damaged, the language key cannot be read, so its existence is checked only
    // in the other cases.
    if (failure != QLatin1String("registry"))
        QVERIFY(keyExists(languages));
}


void tst_CleanOldInstallations::cancelStopsExamining()
{
    const QString stale = guid(2);
    writeConfiguration(stale, {{QStringLiteral("Old"), guid(102)}});
    CInstallationPackageHandler handler(nullptr, false);
    // Cancelled before the clean-up starts. The stale folder must not be examined or removed, yet
    // the completion signal still comes once.
    handler.CancelOperation();
    QSignalSpy complete(&handler, &CInstallationPackageHandler::cleanCacheComplete);
    handler.CleanOldInstallations(cache(), guid(1));
    QVERIFY(QFileInfo::exists(cache(stale + QStringLiteral("/Installer/Configuration.icf"))));
    QCOMPARE(complete.count(), 1);
}

void tst_CleanOldInstallations::cancelInsideAFolderKeepsIt()
{
    // The cancel comes while the folder's first package is examined: its
    // second package, installed from this folder, is never looked at, so
    // the folder must stay.
    const QString folder = guid(3);
    // Gone is listed first, so it becomes PKG1 and is asked about before Kept.
    writeConfiguration(folder, {{QStringLiteral("Gone"), guid(104)}, {QStringLiteral("Kept"), guid(103)}});
    writePackage(folder + QStringLiteral("/Packages/Gone"));
    writePackage(folder + QStringLiteral("/Packages/Kept"));
    m_products.sources.insert(guid(103), cache(folder + QStringLiteral("/Packages/Kept/Setup/")));
    CInstallationPackageHandler handler(nullptr, false);
    QStringList asked;
    // The clean-up first asks for the product being installed, to learn
    // whether the product store can be read at all; the cancel comes with
    // the first question about the old folder.
    m_products.onQuery = [&](const QString &productCode) {
        asked << productCode;
        if (productCode != guid(1))
            handler.CancelOperation();
    };
    handler.CleanOldInstallations(cache(), guid(1));
    // Exactly two queries: the current product, then Gone's guid(104). Kept's guid(103) is never
    // asked about.
    QCOMPARE(asked, (QStringList{guid(1), guid(104)}));
    QVERIFY(QFileInfo::exists(cache(folder + QStringLiteral("/Packages/Kept/Setup/p.msi"))));
    QVERIFY(QFileInfo::exists(cache(folder + QStringLiteral("/Installer/Configuration.icf"))));
}

// Runs all slots under a QCoreApplication. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_CleanOldInstallations)
#include "tst_cleanoldinstallations.moc"
