#include "platform/diskspace.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/sysroot.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

namespace {

// Run as a child process: writes count values named <prefix><n> under
// HKLM\SOFTWARE\Race, each in its own open/set/close round.
int runWriter(const QString &root, const QString &prefix, int count)
{
    setSystemRoot(root);
    for (int i = 0; i < count; ++i) {
        RegKey key = 0;
        if (registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Race"), KEY_ALL_ACCESS, &key)
            != ERROR_SUCCESS)
            return 2;
        if (registry()->RegSetValueEx(key, prefix + QString::number(i), REG_DWORD, regDwordData(quint32(i)))
            != ERROR_SUCCESS)
            return 3;
        registry()->RegCloseKey(key);
    }
    return 0;
}


} // namespace

class tst_Registry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedValues_data();
    void typedValues();
    void keysIgnoreCaseAndKeepSpelling();
    void openMissingKeyFails();
    void deleteKeyWithSubkeysIsRefused();
    void enumerationOrderAndEnd();
    void enumerationWhileDeleting();
    void handleOfDeletedKey();
    void accessRightsOfHandle();
    void machineKeysNeedAdministrator();
    void valuesSurviveReload();
    void perUserCurrentUser();
    void twoProcessesLoseNothing();
    void damagedDatabaseIsKept_data();
    void damagedDatabaseIsKept();
    void olderHiveFilesAreImported();
    void damagedHiveFileIsNotImported();
    void fullDiskRollsBackWhole();
    void transactionShowsItsChangesAtCommit();
    void transactionEndedWithoutCommit_data();
    void transactionEndedWithoutCommit();
    void transactionCommitKeepsOtherWriters();

private:
    QStringList machineHive() const;
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_Registry::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    QVERIFY(m_root->isValid());
}

void tst_Registry::cleanup()
{
    m_root.reset();
}

void tst_Registry::typedValues_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("sz") << quint32(REG_SZ) << regStringData(QStringLiteral("C:\\Program Files\\App\\"));
    QTest::newRow("sz outside latin-1") << quint32(REG_SZ) << regStringData(QStringLiteral("Gr\u00fc\u00dfe \u4e2d\u6587"));
    QTest::newRow("sz unterminated") << quint32(REG_SZ) << QByteArray("a\0b\0", 4);
    QTest::newRow("expand sz") << quint32(REG_EXPAND_SZ) << regStringData(QStringLiteral("%USERPROFILE%\\Temp"));
    QTest::newRow("dword") << quint32(REG_DWORD) << regDwordData(1031);
    QTest::newRow("dword of 2 bytes") << quint32(REG_DWORD) << QByteArray("\x07\x04", 2);
    QTest::newRow("multi sz") << quint32(REG_MULTI_SZ)
                              << regMultiStringData({QStringLiteral("one"), QStringLiteral("two")});
    QTest::newRow("binary") << quint32(REG_BINARY) << QByteArray("\x00\x01\xff\x10", 4);
    QTest::newRow("empty binary") << quint32(REG_BINARY) << QByteArray();
}

void tst_Registry::typedValues()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);

    RegKey key = 0;
    bool created = false;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Corvane\\Installer\\{A}"),
                                        KEY_ALL_ACCESS, &key, &created),
             long(ERROR_SUCCESS));
    QVERIFY(created);
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("Value"), type, data), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegCloseKey(key), long(ERROR_SUCCESS));

    // A fresh stand-in reads what the first one wrote to disk.
    setSystemRoot(m_root->path());
    RegKey again = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Corvane\\Installer\\{A}"),
                                      KEY_QUERY_VALUE, &again),
             long(ERROR_SUCCESS));
    quint32 readType = 0;
    QByteArray readData;
    QCOMPARE(registry()->RegQueryValueEx(again, QStringLiteral("value"), &readType, &readData),
             long(ERROR_SUCCESS));
    QCOMPARE(readType, type);
    QCOMPARE(readData, data);
    registry()->RegCloseKey(again);
}

void tst_Registry::keysIgnoreCaseAndKeepSpelling()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\MyCompany"), KEY_ALL_ACCESS,
                                        &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);

    bool created = true;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\MYCOMPANY"), KEY_ALL_ACCESS,
                                        &key, &created),
             long(ERROR_SUCCESS));
    QVERIFY(!created);
    registry()->RegCloseKey(key);

    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("software"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    QString name;
    QCOMPARE(registry()->RegEnumKeyEx(key, 0, &name), long(ERROR_SUCCESS));
    QCOMPARE(name, QStringLiteral("MyCompany"));
    QCOMPARE(registry()->RegEnumKeyEx(key, 1, &name), long(ERROR_NO_MORE_ITEMS));
    registry()->RegCloseKey(key);
}

void tst_Registry::openMissingKeyFails()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Nothing"), KEY_READ, &key),
             long(ERROR_FILE_NOT_FOUND));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE"), KEY_READ, &key),
             long(ERROR_INVALID_PARAMETER));
    QCOMPARE(registry()->RegQueryValueEx(RegKey(0x4242), QStringLiteral("x"), nullptr, nullptr),
             long(ERROR_INVALID_HANDLE));
}

void tst_Registry::deleteKeyWithSubkeysIsRefused()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\A\\B"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\A")), long(ERROR_ACCESS_DENIED));
    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\A\\B")), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\A")), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\A")), long(ERROR_FILE_NOT_FOUND));

    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\T\\U\\V"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    QCOMPARE(registry()->RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\T")), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\T"), KEY_READ, &key),
             long(ERROR_FILE_NOT_FOUND));
}

void tst_Registry::enumerationOrderAndEnd()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\E"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    for (const char *name : {"zeta", "Alpha", "beta"}) {
        RegKey sub = 0;
        QCOMPARE(registry()->RegCreateKeyEx(key, QString::fromLatin1(name), KEY_ALL_ACCESS, &sub),
                 long(ERROR_SUCCESS));
        registry()->RegCloseKey(sub);
    }
    for (const char *name : {"second", "first"})
        QCOMPARE(registry()->RegSetValueEx(key, QString::fromLatin1(name), REG_SZ, regStringData(QStringLiteral("x"))),
                 long(ERROR_SUCCESS));

    QStringList keys;
    QString name;
    for (quint32 i = 0; registry()->RegEnumKeyEx(key, i, &name) == ERROR_SUCCESS; ++i)
        keys << name;
    QCOMPARE(keys, QStringList({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("zeta")}));

    QStringList values;
    quint32 type = 0;
    for (quint32 i = 0; registry()->RegEnumValue(key, i, &name, &type) == ERROR_SUCCESS; ++i)
        values << name;
    QCOMPARE(values, QStringList({QStringLiteral("second"), QStringLiteral("first")}));
    QCOMPARE(registry()->RegEnumValue(key, 2, &name), long(ERROR_NO_MORE_ITEMS));
    registry()->RegCloseKey(key);
}

// Deleting the key just enumerated moves the later keys up by one: a walk
// that deletes must not skip keys when it stays at the same index.
void tst_Registry::enumerationWhileDeleting()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Corvane\\Installer"),
                                        KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    for (const char *name : {"{1}", "{2}", "{3}", "{4}"}) {
        RegKey sub = 0;
        QCOMPARE(registry()->RegCreateKeyEx(key, QString::fromLatin1(name), KEY_ALL_ACCESS, &sub),
                 long(ERROR_SUCCESS));
        registry()->RegCloseKey(sub);
    }
    QStringList seen;
    quint32 index = 0;
    QString name;
    while (registry()->RegEnumKeyEx(key, index, &name) == ERROR_SUCCESS) {
        seen << name;
        if (name == QLatin1String("{2}") || name == QLatin1String("{3}")) {
            QCOMPARE(registry()->RegDeleteKey(key, name), long(ERROR_SUCCESS));
            continue; // the next key now sits at this index
        }
        ++index;
    }
    QCOMPARE(seen, QStringList({QStringLiteral("{1}"), QStringLiteral("{2}"), QStringLiteral("{3}"),
                                QStringLiteral("{4}")}));
    QStringList left;
    for (quint32 i = 0; registry()->RegEnumKeyEx(key, i, &name) == ERROR_SUCCESS; ++i)
        left << name;
    QCOMPARE(left, QStringList({QStringLiteral("{1}"), QStringLiteral("{4}")}));
    registry()->RegCloseKey(key);
}

void tst_Registry::handleOfDeletedKey()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Gone"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Gone")), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("v"), REG_DWORD, regDwordData(1)), long(ERROR_KEY_DELETED));
    QString name;
    QCOMPARE(registry()->RegEnumKeyEx(key, 0, &name), long(ERROR_KEY_DELETED));
    QCOMPARE(registry()->RegCloseKey(key), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegCloseKey(key), long(ERROR_INVALID_HANDLE));
}

void tst_Registry::accessRightsOfHandle()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\R"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\R"), KEY_QUERY_VALUE, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("v"), REG_DWORD, regDwordData(1)),
             long(ERROR_ACCESS_DENIED));
    QString name;
    QCOMPARE(registry()->RegEnumKeyEx(key, 0, &name), long(ERROR_ACCESS_DENIED));
    registry()->RegCloseKey(key);
}

void tst_Registry::machineKeysNeedAdministrator()
{
    m_root->writeSystemIni("[system]\nadministrator=false\n");
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\X"), KEY_ALL_ACCESS, &key),
             long(ERROR_ACCESS_DENIED));
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\X"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
}

void tst_Registry::valuesSurviveReload()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\S"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("LangID"), REG_DWORD, regDwordData(1031)),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegDeleteValue(key, QStringLiteral("missing")), long(ERROR_FILE_NOT_FOUND));
    registry()->RegCloseKey(key);

    // Stored in the database, in a form a person can read there.
    QCOMPARE(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM")),
             QStringList({QStringLiteral("SOFTWARE"), QStringLiteral("SOFTWARE\\S"),
                          QStringLiteral("SOFTWARE\\S: LangID = 1031")}));
    // Read again by a stand-in that opens the database afresh.
    setSystemRoot(m_root->path());
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("software\\s"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("langid"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(data, regDwordData(1031));
    registry()->RegCloseKey(key);
}

void tst_Registry::perUserCurrentUser()
{
    auto writeAs = [this](const QByteArray &user, quint32 value) {
        m_root->writeSystemIni("[session]\nuser=" + user + "\n");
        RegKey key = 0;
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_CURRENT_USER,
                                            QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"),
                                            KEY_ALL_ACCESS, &key),
                 long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("app.exe"), REG_DWORD, regDwordData(value)),
                 long(ERROR_SUCCESS));
        registry()->RegCloseKey(key);
    };
    writeAs("alice", 1);
    writeAs("bob", 2);

    m_root->writeSystemIni("[session]\nuser=alice\n");
    RegKey key = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_CURRENT_USER,
                                      QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"),
                                      KEY_READ, &key),
             long(ERROR_SUCCESS));
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("app.exe"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(data, regDwordData(1));
    registry()->RegCloseKey(key);
}

void tst_Registry::twoProcessesLoseNothing()
{
    const int count = 60;
    auto startWriter = [&](const QString &prefix) {
        auto *process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("REGISTRY_WRITER_ROOT"), m_root->path());
        env.insert(QStringLiteral("REGISTRY_WRITER_PREFIX"), prefix);
        env.insert(QStringLiteral("REGISTRY_WRITER_COUNT"), QString::number(count));
        process->setProcessEnvironment(env);
        process->start(QCoreApplication::applicationFilePath(), {});
        return process;
    };
    QProcess *first = startWriter(QStringLiteral("a"));
    QProcess *second = startWriter(QStringLiteral("b"));
    QVERIFY(first->waitForFinished(60000));
    QVERIFY(second->waitForFinished(60000));
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(second->exitCode(), 0);

    RegKey key = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Race"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    int values = 0;
    QString name;
    while (registry()->RegEnumValue(key, quint32(values), &name) == ERROR_SUCCESS)
        ++values;
    QCOMPARE(values, 2 * count);
    for (int i = 0; i < count; ++i) {
        QByteArray data;
        QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("a%1").arg(i), nullptr, &data), long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("b%1").arg(i), nullptr, &data), long(ERROR_SUCCESS));
    }
    registry()->RegCloseKey(key);
}

void tst_Registry::damagedDatabaseIsKept_data()
{
    QTest::addColumn<bool>("cutShort");
    // As by a disk that filled up under another program.
    QTest::newRow("cut short") << true;
    QTest::newRow("not a database") << false;
}

void tst_Registry::damagedDatabaseIsKept()
{
    QFETCH(bool, cutShort);
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    for (int i = 0; i < 200; ++i)
        QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("v%1").arg(i), REG_SZ,
                                           regStringData(QStringLiteral("value %1").arg(i).repeated(20))),
                 long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    // The stand-in lets go of the database (another root), so that the file
    // on the disk is all there is.
    QTemporaryDir elsewhere;
    setSystemRoot(elsewhere.path());
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\X"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);

    const QString path = m_root->filePath(QStringLiteral("registry/registry.db"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    const QByteArray good = testsupport::readFile(path);
    QVERIFY(good.size() > 8192);
    const QByteArray damaged = cutShort ? good.left(good.size() / 2) : QByteArray("{\"name\": \"\"}\n").repeated(50);
    QVERIFY(testsupport::writeFile(path, damaged));
    setSystemRoot(m_root->path());

    // Every call fails, on every hive; nothing replaces or mends the file.
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS, &key),
             long(ERROR_REGISTRY_CORRUPT));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_READ, &key),
             long(ERROR_REGISTRY_CORRUPT));
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Own"), KEY_ALL_ACCESS, &key),
             long(ERROR_REGISTRY_CORRUPT));
    QCOMPARE(testsupport::readFile(path), damaged);

    // Mended, the database is read again with everything in it.
    QVERIFY(testsupport::writeFile(path, good));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("v199"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(regStringFromData(data), QStringLiteral("value 199").repeated(20));
    registry()->RegCloseKey(key);
}

void tst_Registry::olderHiveFilesAreImported()
{
    // Hive files as the builds before the database wrote them.
    const QByteArray machine = R"({
    "name": "",
    "keys": [ { "name": "SOFTWARE", "keys": [ { "name": "Corvane", "values": [
        { "name": "Text", "type": "REG_SZ", "text": "Marl" },
        { "name": "Expand", "type": "REG_EXPAND_SZ", "text": "%TEMP%\\x" },
        { "name": "Count", "type": "REG_DWORD", "dword": 1031 },
        { "name": "List", "type": "REG_MULTI_SZ", "text": "a\u0000b\u0000\u0000" },
        { "name": "Bytes", "type": "REG_BINARY", "hex": "00ff10" } ] } ] } ]
})";
    const QByteArray user = R"({"name": "", "keys": [ { "name": "Software", "values": [
        { "name": "Own", "type": "REG_SZ", "text": "alice" } ] } ]})";
    const QString folder = m_root->filePath(QStringLiteral("registry/"));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("HKLM.json"), machine));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("HKCU-Administrator.json"), user));
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("HKLM.json.lock"), QByteArray()));

    RegKey key = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Corvane"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    auto value = [&key](const QString &name, quint32 expectedType) {
        quint32 type = REG_NONE;
        QByteArray data;
        if (registry()->RegQueryValueEx(key, name, &type, &data) != ERROR_SUCCESS || type != expectedType)
            return QByteArray("<wrong>");
        return data;
    };
    QCOMPARE(value(QStringLiteral("Text"), REG_SZ), regStringData(QStringLiteral("Marl")));
    QCOMPARE(value(QStringLiteral("Expand"), REG_EXPAND_SZ), regStringData(QStringLiteral("%TEMP%\\x")));
    QCOMPARE(value(QStringLiteral("Count"), REG_DWORD), regDwordData(1031));
    QCOMPARE(value(QStringLiteral("List"), REG_MULTI_SZ), regMultiStringData({QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(value(QStringLiteral("Bytes"), REG_BINARY), QByteArray::fromHex("00ff10"));
    registry()->RegCloseKey(key);
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(value(QStringLiteral("Own"), REG_SZ), regStringData(QStringLiteral("alice")));
    registry()->RegCloseKey(key);

    // The old files are kept beside the database, once imported.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name).filter(QStringLiteral(".json")),
             QStringList({QStringLiteral("HKCU-Administrator.json.bak"), QStringLiteral("HKLM.json.bak")}));
    QCOMPARE(testsupport::readFile(folder + QStringLiteral("HKLM.json.bak")), machine);
    // A change made afterwards is not undone by a second import.
    QCOMPARE(registry()->RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Corvane")), long(ERROR_SUCCESS));
    setSystemRoot(m_root->path());
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Corvane"), KEY_READ, &key),
             long(ERROR_FILE_NOT_FOUND));
}

void tst_Registry::damagedHiveFileIsNotImported()
{
    const QString file = m_root->filePath(QStringLiteral("registry/HKLM.json"));
    const QByteArray cut = QByteArray(R"({"name": "", "keys": [ { "name": "SOFTWARE", "ke)");
    QVERIFY(testsupport::writeFile(file, cut));
    RegKey key = 0;
    // Nothing is taken for an empty registry: every call fails until the
    // file is mended, and the file stays where it is.
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key),
             long(ERROR_REGISTRY_CORRUPT));
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS, &key),
             long(ERROR_REGISTRY_CORRUPT));
    QCOMPARE(testsupport::readFile(file), cut);
    QVERIFY(testsupport::writeFile(file, R"({"name": "", "keys": [ { "name": "SOFTWARE" } ]})"));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    QVERIFY(QFileInfo::exists(file + QStringLiteral(".bak")));
}

void tst_Registry::fullDiskRollsBackWhole()
{
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Full"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("Before"), REG_DWORD, regDwordData(1)),
             long(ERROR_SUCCESS));
    const QStringList before = testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"));

    // A transaction across both hives that does not fit on the disk.
    setDiskWriteLimit(2000);
    const auto unlimited = qScopeGuard([] { setDiskWriteLimit(-1); });
    RegTransaction transaction = 0;
    QCOMPARE(registry()->CreateTransaction(&transaction), long(ERROR_SUCCESS));
    RegKey machine = 0;
    RegKey user = 0;
    QCOMPARE(registry()->RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Full"), KEY_ALL_ACCESS,
                                              transaction, &machine),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegCreateKeyTransacted(HKEY_CURRENT_USER, QStringLiteral("Software\\Full"), KEY_ALL_ACCESS,
                                                transaction, &user),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(user, QStringLiteral("Small"), REG_DWORD, regDwordData(2)),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(machine, QStringLiteral("Large"), REG_BINARY, QByteArray(4000, 'x')),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_DISK_FULL));
    registry()->RegCloseKey(machine);
    registry()->RegCloseKey(user);
    registry()->CloseTransaction(transaction);

    // Nothing of it is stored or seen, in either hive; a plain write that
    // does not fit fails the same way.
    QCOMPARE(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM")), before);
    QCOMPARE(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKCU-Administrator")), QStringList());
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Full"), KEY_READ, &user),
             long(ERROR_FILE_NOT_FOUND));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("Large"), REG_BINARY, QByteArray(4000, 'x')),
             long(ERROR_DISK_FULL));
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("Large"), nullptr, &data), long(ERROR_FILE_NOT_FOUND));
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("Before"), nullptr, &data), long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
}

QStringList tst_Registry::machineHive() const
{
    return testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"));
}

void tst_Registry::transactionShowsItsChangesAtCommit()
{
    RegKey other = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Other"), KEY_ALL_ACCESS, &other),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(other);
    const QStringList before = machineHive();
    QVERIFY(!before.isEmpty());

    RegTransaction transaction = 0;
    QCOMPARE(registry()->CreateTransaction(&transaction), long(ERROR_SUCCESS));
    RegKey key = 0;
    bool created = false;
    QCOMPARE(registry()->RegCreateKeyTransacted(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Product"),
                                                KEY_ALL_ACCESS, transaction, &key, &created),
             long(ERROR_SUCCESS));
    QVERIFY(created);
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("Name"), REG_SZ, regStringData(QStringLiteral("Marl"))),
             long(ERROR_SUCCESS));
    // A key opened below a transacted key belongs to the transaction too.
    RegKey sub = 0;
    QCOMPARE(registry()->RegCreateKeyEx(key, QStringLiteral("Components"), KEY_ALL_ACCESS, &sub),
             long(ERROR_SUCCESS));
    for (quint32 i = 0; i < 50; ++i)
        QCOMPARE(registry()->RegSetValueEx(sub, QStringLiteral("c%1").arg(i), REG_DWORD, regDwordData(i)),
                 long(ERROR_SUCCESS));

    // Seen through the transaction's keys, nowhere else, and nothing is
    // written yet.
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("Name"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(regStringFromData(data), QStringLiteral("Marl"));
    RegKey outside = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Product"), KEY_READ, &outside),
             long(ERROR_FILE_NOT_FOUND));
    QCOMPARE(machineHive(), before);

    QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Product\\Components"), KEY_READ,
                                      &outside),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegQueryValueEx(outside, QStringLiteral("c49"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(data, regDwordData(49));
    registry()->RegCloseKey(outside);
    QVERIFY(machineHive().contains(QStringLiteral("SOFTWARE\\Product: Name = Marl")));
    // The transaction is over: its keys no longer act, a second commit
    // does nothing.
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("Late"), REG_DWORD, regDwordData(1)),
             long(ERROR_TRANSACTION_NOT_ACTIVE));
    QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_TRANSACTION_NOT_ACTIVE));
    registry()->RegCloseKey(sub);
    registry()->RegCloseKey(key);
    QCOMPARE(registry()->CloseTransaction(transaction), long(ERROR_SUCCESS));
    QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_INVALID_HANDLE));
}

void tst_Registry::transactionEndedWithoutCommit_data()
{
    QTest::addColumn<bool>("rollBack");
    QTest::newRow("rolled back") << true;
    QTest::newRow("closed") << false;
}

void tst_Registry::transactionEndedWithoutCommit()
{
    QFETCH(bool, rollBack);
    RegKey kept = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_ALL_ACCESS, &kept),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(kept, QStringLiteral("v"), REG_DWORD, regDwordData(7)), long(ERROR_SUCCESS));
    registry()->RegCloseKey(kept);
    const QStringList before = machineHive();

    RegTransaction transaction = 0;
    QCOMPARE(registry()->CreateTransaction(&transaction), long(ERROR_SUCCESS));
    RegKey machine = 0;
    QCOMPARE(registry()->RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, QString(), KEY_ALL_ACCESS, transaction, &machine),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegDeleteTree(machine, QStringLiteral("SOFTWARE\\Kept")), long(ERROR_SUCCESS));
    RegKey added = 0;
    QCOMPARE(registry()->RegCreateKeyEx(machine, QStringLiteral("SOFTWARE\\Added"), KEY_ALL_ACCESS, &added),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(added);
    if (rollBack) {
        QCOMPARE(registry()->RollbackTransaction(transaction), long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegOpenKeyEx(machine, QStringLiteral("SOFTWARE\\Added"), KEY_READ, &added),
                 long(ERROR_TRANSACTION_NOT_ACTIVE));
    }
    QCOMPARE(registry()->CloseTransaction(transaction), long(ERROR_SUCCESS));
    registry()->RegCloseKey(machine);

    QCOMPARE(machineHive(), before);
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_READ, &kept),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(kept);
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Added"), KEY_READ, &added),
             long(ERROR_FILE_NOT_FOUND));
}

void tst_Registry::transactionCommitKeepsOtherWriters()
{
    RegKey shared = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Shared"), KEY_ALL_ACCESS,
                                        &shared),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(shared);

    // A value written outside while the transaction is open survives its
    // commit.
    RegTransaction transaction = 0;
    QCOMPARE(registry()->CreateTransaction(&transaction), long(ERROR_SUCCESS));
    RegKey inside = 0;
    QCOMPARE(registry()->RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Shared"), KEY_ALL_ACCESS,
                                              transaction, &inside),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(inside, QStringLiteral("mine"), REG_DWORD, regDwordData(1)),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Shared"), KEY_ALL_ACCESS, &shared),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(shared, QStringLiteral("theirs"), REG_DWORD, regDwordData(2)),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_SUCCESS));
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(shared, QStringLiteral("mine"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegQueryValueEx(shared, QStringLiteral("theirs"), nullptr, &data), long(ERROR_SUCCESS));
    registry()->RegCloseKey(inside);
    registry()->CloseTransaction(transaction);

    // A key the transaction writes into, deleted outside meanwhile: the
    // commit writes nothing rather than half of its changes.
    QCOMPARE(registry()->CreateTransaction(&transaction), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, QString(), KEY_ALL_ACCESS, transaction, &inside),
             long(ERROR_SUCCESS));
    RegKey created = 0;
    QCOMPARE(registry()->RegCreateKeyEx(inside, QStringLiteral("SOFTWARE\\First"), KEY_ALL_ACCESS, &created),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(created);
    RegKey target = 0;
    QCOMPARE(registry()->RegOpenKeyEx(inside, QStringLiteral("SOFTWARE\\Shared"), KEY_ALL_ACCESS, &target),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(target, QStringLiteral("late"), REG_DWORD, regDwordData(3)),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(shared);
    QCOMPARE(registry()->RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Shared")), long(ERROR_SUCCESS));
    const QStringList before = machineHive();
    QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_TRANSACTIONAL_CONFLICT));
    QCOMPARE(machineHive(), before);
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\First"), KEY_READ, &created),
             long(ERROR_FILE_NOT_FOUND));
    registry()->RegCloseKey(target);
    registry()->RegCloseKey(inside);
    registry()->CloseTransaction(transaction);
}

int main(int argc, char *argv[])
{
    const QString writerRoot = qEnvironmentVariable("REGISTRY_WRITER_ROOT");
    if (!writerRoot.isEmpty()) {
        QCoreApplication app(argc, argv);
        return runWriter(writerRoot, qEnvironmentVariable("REGISTRY_WRITER_PREFIX"),
                         qEnvironmentVariableIntValue("REGISTRY_WRITER_COUNT"));
    }
    QCoreApplication app(argc, argv);
    tst_Registry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry.moc"
