/*
 * Checks how CInstallationSettings reads and writes the registry, against a temporary system root
 * that init creates again for every test. The file-scope helpers open, create and query keys
 * directly through registry(), to seed values before a call or inspect what it wrote. Every test
 * except manufacturerMustNameAKey uses m_settings, which was loaded with Manufacturer=Corvane.
 * That manufacturer ends up in the language key path kLanguageKey. cleanup destroys the settings
 * before the root they were used with.
 */
#include "configtestutil.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"

#include <QtTest>

#include <memory>

using namespace platform;

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kProduct = S("{12345678-9ABC-DEF0-1234-56789abcdef0}");
// Where SetInstalledLanguage is expected to store the LangID value for kProduct under the
// manufacturer from init.
const QString kLanguageKey = S("SOFTWARE\\Corvane\\Installer\\") + kProduct;
const QString kRunOnce = S("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");

// Opens the key read-only and closes it at once. Any result other than ERROR_SUCCESS counts as
// absent.
bool keyExists(RegKey root, const QString &path)
{
    RegKey key = 0;
    if (registry()->RegOpenKeyEx(root, path, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    registry()->RegCloseKey(key);
    return true;
}

// Creates the key path if needed. A failed QCOMPARE here records the failure and returns from this
// helper only, so the caller carries on.
void setValue(RegKey root, const QString &path, const QString &name, quint32 type, const QByteArray &data)
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &key), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, name, type, data), long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
}

// Reports false both when the key is missing and when the value is missing; the key handle is
// closed either way.
bool readValue(RegKey root, const QString &path, const QString &name, quint32 *type, QByteArray *data)
{
    RegKey key = 0;
    if (registry()->RegOpenKeyEx(root, path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool found = registry()->RegQueryValueEx(key, name, type, data) == ERROR_SUCCESS;
    registry()->RegCloseKey(key);
    return found;
}

} // namespace

class tst_SettingsRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void installedLanguageRoundTrip();
    void installedLanguageStoredWrongly_data();
    void installedLanguageStoredWrongly();
    void productCodeMustBeGuid_data();
    void productCodeMustBeGuid();
    void runOnceEntry_data();
    void runOnceEntry();
    void updatePathEnvironment();
    void manufacturerMustNameAKey_data();
    void manufacturerMustNameAKey();

private:
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<CInstallationSettings> m_settings;
};

// Each test gets an empty registry root and a freshly loaded settings object, so values written by
// one test cannot reach the next.
void tst_SettingsRegistry::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QVERIFY(m_root->isValid());
    m_settings = std::make_unique<CInstallationSettings>();
    configtest::load(*m_settings, {S("[GENERAL]"), S("Manufacturer=Corvane")});
}

void tst_SettingsRegistry::cleanup()
{
    m_settings.reset();
    m_root.reset();
}

// A trailing backslash leaves an empty second name part, which is treated like a missing or empty
// manufacturer.
void tst_SettingsRegistry::manufacturerMustNameAKey_data()
{
    QTest::addColumn<QStringList>("general");
    QTest::addColumn<bool>("usable");

    QTest::newRow("named") << QStringList{S("Manufacturer=Corvane")} << true;
    QTest::newRow("two parts") << QStringList{S("Manufacturer=Corvane\\Studio")} << true;
    QTest::newRow("missing") << QStringList() << false;
    QTest::newRow("empty") << QStringList{S("Manufacturer=")} << false;
    QTest::newRow("empty part") << QStringList{S("Manufacturer=Corvane\\")} << false;
}

void tst_SettingsRegistry::manufacturerMustNameAKey()
{
    QFETCH(QStringList, general);
    QFETCH(bool, usable);

    CInstallationSettings settings;
    configtest::load(settings, QStringList{S("[GENERAL]"), S("MainPackage=PKG1")} + general
                                   + QStringList{S("[PKG1]"), S("PackageName=studio.msi"),
                                                 S("ProductCode=") + kProduct});
    // Read all the same; only the registry calls refuse a name that cannot
    // make a key.
    QCOMPARE(settings.GetNumberOfPackages(), 1u);
    // The file is read regardless, but SetInstalledLanguage returns false and GetInstalledLanguage
    // returns -1 when the manufacturer cannot make a key.
    QCOMPARE(settings.SetInstalledLanguage(kProduct, 1031), usable);
    int language = 0;
    QCOMPARE(settings.GetInstalledLanguage(kProduct, language), usable ? 1031 : -1);
}

// Before anything is written, the lookup returns -1, stores -1 in its output, and removal fails.
// The write lands as a REG_DWORD under kLanguageKey. A second write replaces the value, and after
// removal a second removal fails again.
void tst_SettingsRegistry::installedLanguageRoundTrip()
{
    int language = 0;
    QCOMPARE(m_settings->GetInstalledLanguage(kProduct, language), -1);
    QCOMPARE(language, -1);
    QVERIFY(!m_settings->RemoveInstalledLanguage(kProduct));

    QVERIFY(m_settings->SetInstalledLanguage(kProduct, 1031));
    quint32 type = 0;
    QByteArray data;
    QVERIFY(readValue(HKEY_LOCAL_MACHINE, kLanguageKey, S("LangID"), &type, &data));
    QCOMPARE(type, quint32(REG_DWORD));
    QCOMPARE(data, regDwordData(1031));
    QCOMPARE(m_settings->GetInstalledLanguage(kProduct, language), 1031);
    QCOMPARE(language, 1031);

    QVERIFY(m_settings->SetInstalledLanguage(kProduct, 2057));
    QCOMPARE(m_settings->GetInstalledLanguage(kProduct, language), 2057);

    QVERIFY(m_settings->RemoveInstalledLanguage(kProduct));
    QCOMPARE(m_settings->GetInstalledLanguage(kProduct, language), -1);
    QVERIFY(!m_settings->RemoveInstalledLanguage(kProduct));
}

// Each row breaks either the DWORD type or the four-byte size that the round trip writes; every
// one must read back as -1.
void tst_SettingsRegistry::installedLanguageStoredWrongly_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("text") << quint32(REG_SZ) << regStringData(S("1031"));
    QTest::newRow("binary of four bytes") << quint32(REG_BINARY) << regDwordData(1031);
    QTest::newRow("DWORD of two bytes") << quint32(REG_DWORD) << QByteArray("\x07\x04", 2);
    QTest::newRow("DWORD of eight bytes") << quint32(REG_DWORD) << QByteArray(8, '\x01');
}

void tst_SettingsRegistry::installedLanguageStoredWrongly()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);

    setValue(HKEY_LOCAL_MACHINE, kLanguageKey, S("LangID"), type, data);
    int language = 0;
    QCOMPARE(m_settings->GetInstalledLanguage(kProduct, language), -1);
    QCOMPARE(language, -1);
}

void tst_SettingsRegistry::productCodeMustBeGuid_data()
{
    QTest::addColumn<QString>("productCode");
    QTest::newRow("empty") << QString();
    QTest::newRow("without braces") << S("12345678-9ABC-DEF0-1234-56789ABCDEF0");
    QTest::newRow("path parts") << S("..\\..\\Microsoft");
    QTest::newRow("nested key") << S("{12345678-9ABC-DEF0-1234-56789ABCDEF0}\\x");
    QTest::newRow("not hexadecimal") << S("{1234567G-9ABC-DEF0-1234-56789ABCDEF0}");
    QTest::newRow("groups misplaced") << S("{123456789-ABC-DEF0-1234-56789ABCDEF0}");
}

// A refused product code creates no key, neither under the manufacturer nor outside it through
// "..". Get and remove refuse the same code.
void tst_SettingsRegistry::productCodeMustBeGuid()
{
    QFETCH(QString, productCode);
    QVERIFY(!m_settings->SetInstalledLanguage(productCode, 1031));
    QVERIFY(!keyExists(HKEY_LOCAL_MACHINE, S("SOFTWARE\\Corvane")));
    QVERIFY(!keyExists(HKEY_LOCAL_MACHINE, S("SOFTWARE\\Microsoft")));
    int language = 0;
    QCOMPARE(m_settings->GetInstalledLanguage(productCode, language), -1);
    QVERIFY(!m_settings->RemoveInstalledLanguage(productCode));
}

void tst_SettingsRegistry::runOnceEntry_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("data");

    QTest::newRow("path with blanks and arguments")
        << S("C:\\Program Files\\App\\app.exe") << S("-min") << true << S("app.exe")
        << S("\"C:\\Program Files\\App\\app.exe\" -min");
    QTest::newRow("no arguments") << S("C:\\Program Files\\App\\app.exe") << QString() << true << S("app.exe")
                                  << S("\"C:\\Program Files\\App\\app.exe\"");
    QTest::newRow("forward slashes") << S("/opt/corvane/player") << S("--tray") << true << S("player")
                                     << S("\"/opt/corvane/player\" --tray");
    QTest::newRow("file name only") << S("app.exe") << QString() << true << S("app.exe") << S("\"app.exe\"");
    const QString longest = S("C:\\") + QString(514, QLatin1Char('a')); // 517 units, 519 with quotes
    QTest::newRow("519 units") << longest << QString() << true << QString(514, QLatin1Char('a'))
                               << QLatin1Char('"') + longest + QLatin1Char('"');
    // Adding arguments to the longest accepted path makes the command line too long, and nothing
    // is written.
    QTest::newRow("520 units refused") << longest << S("x") << false << QString() << QString();
    QTest::newRow("empty path") << QString() << S("-min") << false << QString() << QString();
    QTest::newRow("quote in path") << S("C:\\a\" b.exe") << QString() << false << QString() << QString();
}

void tst_SettingsRegistry::runOnceEntry()
{
    QFETCH(QString, path);
    QFETCH(QString, arguments);
    QFETCH(bool, written);
    QFETCH(QString, name);
    QFETCH(QString, data);

    QCOMPARE(m_settings->AddRunOnceAutostart(path, arguments), written);
    if (!written) {
        // A refused entry does not even create the RunOnce key.
        QVERIFY(!keyExists(HKEY_CURRENT_USER, kRunOnce));
        return;
    }
    quint32 type = 0;
    QByteArray stored;
    QVERIFY(readValue(HKEY_CURRENT_USER, kRunOnce, name, &type, &stored));
    QCOMPARE(type, quint32(REG_SZ));
    QCOMPARE(regStringFromData(stored), data);
    // The value is stored as UTF-16 with a terminator. For example, "app.exe" in quotes is 9
    // units, stored as 9*2+2 = 20 bytes.
    QCOMPARE(stored.size(), data.size() * 2 + 2);
}

void tst_SettingsRegistry::updatePathEnvironment()
{
    // Saved so the process's Path can be put back, or unset again, at the end of the test.
    const QByteArray savedPath = qgetenv("Path");
    const QString environmentKey = S("System\\CurrentControlSet\\Control\\Session Manager\\Environment");

    // Without the key nothing changes.
    qputenv("Path", "unchanged");
    m_settings->UpdatePathEnvironment();
    QCOMPARE(qgetenv("Path"), QByteArray("unchanged"));

    qputenv("INSTALLER_TEST_ROOT", "/opt/suite");
    setValue(HKEY_LOCAL_MACHINE, environmentKey, S("Path"), REG_EXPAND_SZ,
             regStringData(S("%INSTALLER_TEST_ROOT%/bin;%installer_test_root%/lib;%NOT_SET_ANYWHERE%;/usr/bin")));
    m_settings->UpdatePathEnvironment();
    QCOMPARE(qgetenv("Path"), QByteArray("/opt/suite/bin;/opt/suite/lib;%NOT_SET_ANYWHERE%;/usr/bin"));

    qunsetenv("INSTALLER_TEST_ROOT");
    if (savedPath.isNull())
        qunsetenv("Path");
    else
        qputenv("Path", savedPath);
}

QTEST_APPLESS_MAIN(tst_SettingsRegistry)
#include "tst_settingsregistry.moc"
