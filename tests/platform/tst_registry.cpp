#include "platform/system/diskspace.h"
#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_linux.h"
#include "platform/registry/registrydatabase.h"
#include "platform/registry/registryfilelayer.h"
#include "platform/session/session.h"
#include "platform/gate/sysroot.h"
#include "platform/gate/testseams.h"

#include "testsupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextStream>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <optional>

#include <dlfcn.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace platform;

namespace {

// Run as a child process: writes count values named <prefix><n> under
// HKLM\SOFTWARE\Race, each in its own open/set/close round.
int runWriter(const QString &root, const QString &prefix, int count)
{
    setSystemRoot(root);
    for (int i = 0; i < count; ++i) {
        RegKey key = 0;
        long result = registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Race"), KEY_ALL_ACCESS,
                                                 &key);
        if (result == ERROR_SUCCESS)
            result = registry()->RegSetValueEx(key, prefix + QString::number(i), REG_DWORD, regDwordData(quint32(i)));
        registry()->RegCloseKey(key);
        if (result != ERROR_SUCCESS) {
            std::fprintf(stderr, "write %d failed with %ld\n", i, result);
            return 2;
        }
    }
    return 0;
}

// Run as a child process: every key below HKLM\SOFTWARE and every value
// as this process's stand-in reads them from the database, which nothing
// cached yet: "path" and "path: name = DWORD", one per line.
void dumpKey(RegKey key, const QString &path, QTextStream &out)
{
    out << path << '\n';
    QString name;
    QByteArray data;
    for (quint32 i = 0; registry()->RegEnumValue(key, i, &name, nullptr, &data) == ERROR_SUCCESS; ++i) {
        quint32 value = 0;
        regDwordFromData(data, &value);
        out << path << ": " << name << " = " << value << '\n';
    }
    for (quint32 i = 0; registry()->RegEnumKeyEx(key, i, &name) == ERROR_SUCCESS; ++i) {
        RegKeyHolder child;
        if (registry()->RegOpenKeyEx(key, name, KEY_READ, child.out()) == ERROR_SUCCESS)
            dumpKey(child.get(), path + QLatin1Char('\\') + name, out);
    }
}

int runDumper(const QString &root)
{
    setSystemRoot(root);
    RegKeyHolder software;
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, software.out())
        != ERROR_SUCCESS)
        return 2;
    QTextStream out(stdout);
    dumpKey(software.get(), QStringLiteral("SOFTWARE"), out);
    return 0;
}

// Run as a child process on the thread of a graphical application's event
// loop: writes one RunOnce value and prints "<result> <milliseconds>".
int runGuiWriter(const QString &root)
{
    setSystemRoot(root);
    QElapsedTimer timer;
    timer.start();
    RegKeyHolder key;
    long result = registry()->RegCreateKeyEx(HKEY_CURRENT_USER,
                                             QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"),
                                             KEY_ALL_ACCESS, key.out());
    if (result == ERROR_SUCCESS)
        result = registry()->RegSetValueEx(key.get(), QStringLiteral("app"), REG_SZ,
                                           regStringData(QStringLiteral("app")));
    std::printf("%ld %lld\n", result, static_cast<long long>(timer.elapsed()));
    return 0;
}

// The output of this test program run as a child with the environment.
QString runChild(const QProcessEnvironment &extra, int *exitCode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {});
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Another process's connection to the registry database, holding its write
// transaction until it goes.
class WriteHolder
{
public:
    explicit WriteHolder(const QString &systemRoot)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(systemRoot + QStringLiteral("/registry/registry.db"));
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~WriteHolder()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            if (db.isOpen()) {
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool held() const { return m_held; }

private:
    static inline const QString kName = QStringLiteral("tst-registry-write-holder");
    bool m_held = false;
};

// Sets or clears the immutable flag of a file (root only); false when the
// file system or the user cannot.
bool setImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// SQLite's file layer, as far as this test changes it: the layout of its
// C interface (sqlite3_vfs and sqlite3_io_methods of version 3, which
// later versions only extend), reached in the SQLite library that Qt's
// driver loaded, so that the test needs no headers of its own.
struct SqliteIoMethods
{
    int iVersion;
    void *methods[18];
};
struct SqliteFile
{
    const SqliteIoMethods *pMethods;
};
struct SqliteVfs
{
    int iVersion;
    int szOsFile;
    int mxPathname;
    SqliteVfs *pNext;
    const char *zName;
    void *pAppData;
    int (*xOpen)(SqliteVfs *, const char *, SqliteFile *, int, int *);
    void *methods[15];
};

// While it lives, SQLite's default file layer is the system's own with
// files that have no shared memory (version 1 of their methods), as on a
// file system that offers none: a database there cannot keep a
// write-ahead log.
class FileLayerWithoutSharedMemory
{
public:
    FileLayerWithoutSharedMemory()
    {
        m_library = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!m_library) {
            m_problem = QStringLiteral("SQLite's library is not loaded");
            return;
        }
        m_find = reinterpret_cast<SqliteVfs *(*)(const char *)>(::dlsym(m_library, "sqlite3_vfs_find"));
        m_register = reinterpret_cast<int (*)(SqliteVfs *, int)>(::dlsym(m_library, "sqlite3_vfs_register"));
        m_unregister = reinterpret_cast<int (*)(SqliteVfs *)>(::dlsym(m_library, "sqlite3_vfs_unregister"));
        s_system = m_find ? m_find(nullptr) : nullptr;
        if (!s_system || !m_register || !m_unregister || s_system->iVersion < 3) {
            m_problem = QStringLiteral("SQLite's file layer cannot be reached");
            return;
        }
        m_layer = *s_system;
        m_layer.zName = "tst-registry-no-shared-memory";
        m_layer.pNext = nullptr;
        m_layer.xOpen = &open;
        m_installed = m_register(&m_layer, 1) == 0;
        if (!m_installed)
            m_problem = QStringLiteral("the file layer cannot be registered");
    }
    ~FileLayerWithoutSharedMemory()
    {
        if (m_installed) {
            m_register(s_system, 1);
            m_unregister(&m_layer);
        }
        if (m_library)
            ::dlclose(m_library);
    }
    bool installed() const { return m_installed; }
    QString problem() const { return m_problem; }

private:
    static int open(SqliteVfs *, const char *name, SqliteFile *file, int flags, int *outFlags)
    {
        const int result = s_system->xOpen(s_system, name, file, flags, outFlags);
        if (result == 0 && file->pMethods) {
            // The system's methods, without those of shared memory and
            // mapping, which version 1 does not have.
            static SqliteIoMethods withoutSharedMemory = *file->pMethods;
            withoutSharedMemory.iVersion = 1;
            file->pMethods = &withoutSharedMemory;
        }
        return result;
    }

    static inline SqliteVfs *s_system = nullptr;
    void *m_library = nullptr;
    SqliteVfs *(*m_find)(const char *) = nullptr;
    int (*m_register)(SqliteVfs *, int) = nullptr;
    int (*m_unregister)(SqliteVfs *) = nullptr;
    SqliteVfs m_layer {};
    bool m_installed = false;
    QString m_problem;
};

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
    void changeRefusedOnceItsKeyIsKnown();
    void enumerationOrderAndEnd();
    void manyValuesKeepTheirOrderAndIgnoreCase_data();
    void manyValuesKeepTheirOrderAndIgnoreCase();
    void enumerationWhileDeleting();
    void handleOfDeletedKey();
    void accessRightsOfHandle();
    void machineKeysNeedAdministrator();
    void transactionKeepsTheRightsItStartedWith();
    void valuesSurviveReload();
    void newDatabaseIsPutInPlaceDurably();
    void newDatabaseNeverReplacesOneMadeMeanwhile();
    void perUserCurrentUser();
    void twoProcessesLoseNothing();
    void hiveIsReadWhole();
    void writeOnGuiThreadWaitsBriefly();
    void databaseThatCannotKeepItsLogIsNotUsed_data();
    void databaseThatCannotKeepItsLogIsNotUsed();
    void unusableStoreIsKept_data();
    void unusableStoreIsKept();
    void olderHiveFilesAreImported();
    void hiveFileThatCannotBeReadIsNotImported_data();
    void hiveFileThatCannotBeReadIsNotImported();
    void olderHiveIsSetAsideByARename();
    void storeThatCannotBeWrittenIsNotOpened_data();
    void storeThatCannotBeWrittenIsNotOpened();
    void newDatabaseThatCannotBePutInPlaceSaysWhy();
    void storeFileBesideNoDatabaseIsTold_data();
    void storeFileBesideNoDatabaseIsTold();
    void fileLayerOpensNoFileWithAnotherName_data();
    void fileLayerOpensNoFileWithAnotherName();
    void fullDiskRollsBackWhole();
    void transactionShowsItsChangesAtCommit();
    void transactionEndedWithoutCommit_data();
    void transactionEndedWithoutCommit();
    void transactionCommitKeepsOtherWriters();
    void subtreeMadeAgainIsStoredAsLeft();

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
    // Keys whose names begin like the deleted ones, and sort right beside
    // them once case-folded: '[' and ']' lie on either side of '\'.
    const QStringList siblings = {
        QStringLiteral("SOFTWARE\\Single["), QStringLiteral("SOFTWARE\\Single]"), QStringLiteral("SOFTWARE\\SingleX"),
        QStringLiteral("SOFTWARE\\T[\\Y"),   QStringLiteral("SOFTWARE\\T]\\Y"),   QStringLiteral("SOFTWARE\\TX\\Y"),
    };
    for (const QString &path : siblings + QStringList{QStringLiteral("SOFTWARE\\Single\\B"),
                                                     QStringLiteral("SOFTWARE\\T\\U\\V"), QStringLiteral("SOFTWARE\\T\\W")}) {
        RegKeyHolder key;
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS, key.out()), long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegSetValueEx(key.get(), QStringLiteral("v"), REG_DWORD, regDwordData(7)),
                 long(ERROR_SUCCESS));
    }

    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Single")), long(ERROR_ACCESS_DENIED));
    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Single\\B")), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Single")), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Single")), long(ERROR_FILE_NOT_FOUND));
    QCOMPARE(registry()->RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\T")), long(ERROR_SUCCESS));
    RegKey key = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\T"), KEY_READ, &key),
             long(ERROR_FILE_NOT_FOUND));

    // What is stored, read by another process that has nothing cached:
    // exactly the siblings, each with its value.
    QStringList expected{QStringLiteral("SOFTWARE")};
    for (const QString &path : siblings) {
        if (path.count(QLatin1Char('\\')) == 2)
            expected << path.section(QLatin1Char('\\'), 0, 1);
        expected << path << path + QStringLiteral(": v = 7");
    }
    expected.sort();
    int exitCode = -1;
    QProcessEnvironment dumper;
    dumper.insert(QStringLiteral("REGISTRY_DUMP_ROOT"), m_root->path());
    QStringList read = runChild(dumper, &exitCode).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(exitCode, 0);
    read.sort();
    QCOMPARE(read, expected);
    // Not a row of the deleted keys is left behind either.
    QStringList stored = machineHive();
    stored.sort();
    QCOMPARE(stored, expected);
}

void tst_Registry::changeRefusedOnceItsKeyIsKnown()
{
    // What a change cannot do to its key (a value name longer than Windows
    // takes, deleting a hive's root) is refused once the key is known, so an
    // unknown handle is told as such first; and a refusal changes nothing.
    RegKeyHolder key;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\K"), KEY_ALL_ACCESS, key.out()),
             long(ERROR_SUCCESS));
    // The key is K below SOFTWARE, where the changes below are tried.
    RegKeyHolder below;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, below.out()),
             long(ERROR_SUCCESS));
    RegKeyHolder named;
    QCOMPARE(registry()->RegOpenKeyEx(below.get(), QStringLiteral("K"), KEY_READ, named.out()), long(ERROR_SUCCESS));
    const QString longest(16383, QLatin1Char('n'));
    QCOMPARE(registry()->RegSetValueEx(key.get(), longest, REG_DWORD, regDwordData(1)), long(ERROR_SUCCESS));
    RegKeyHolder root;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QString(), KEY_ALL_ACCESS, root.out()), long(ERROR_SUCCESS));
    const QStringList before = machineHive();
    QVERIFY(!before.isEmpty());

    const QString tooLong = longest + QLatin1Char('n');
    const RegKey unknown = RegKey(0x4242);
    const struct
    {
        const char *change;
        std::function<long()> call;
        long answer;
    } changes[] = {
        {"value name too long",
         [&] { return registry()->RegSetValueEx(key.get(), tooLong, REG_DWORD, regDwordData(2)); },
         ERROR_INVALID_PARAMETER},
        {"value name too long, unknown handle",
         [&] { return registry()->RegSetValueEx(unknown, tooLong, REG_DWORD, regDwordData(2)); }, ERROR_INVALID_HANDLE},
        {"the hive's root", [] { return registry()->RegDeleteKey(HKEY_LOCAL_MACHINE, QString()); },
         ERROR_ACCESS_DENIED},
        {"the hive's root through a handle", [&] { return registry()->RegDeleteKey(root.get(), QString()); },
         ERROR_ACCESS_DENIED},
        {"the hive's root, unknown handle", [&] { return registry()->RegDeleteKey(unknown, QString()); },
         ERROR_INVALID_HANDLE},
    };
    for (const auto &change : changes) {
        const long answer = change.call();
        QVERIFY2(answer == change.answer,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(change.change)).arg(answer)));
    }
    QCOMPARE(machineHive(), before);
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key.get(), longest, nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(data, regDwordData(1));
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

void tst_Registry::manyValuesKeepTheirOrderAndIgnoreCase_data()
{
    QTest::addColumn<bool>("transacted");
    QTest::addColumn<bool>("together"); // set with RegSetValues, many in one call
    QTest::newRow("plain writes") << false << false;
    QTest::newRow("in a transaction") << true << false;
    QTest::newRow("many in one call") << false << true;
    QTest::newRow("many in one call, in a transaction") << true << true;
}

void tst_Registry::manyValuesKeepTheirOrderAndIgnoreCase()
{
    // A key with as many values as a product has components: each is found
    // by its name in any case, however the list changed before.
    QFETCH(bool, transacted);
    QFETCH(bool, together);
    RegTransaction transaction = 0;
    RegKey key = 0;
    if (transacted) {
        QCOMPARE(registry()->CreateTransaction(&transaction), long(ERROR_SUCCESS));
        QCOMPARE(registry()->RegCreateKeyTransacted(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Many"),
                                                    KEY_ALL_ACCESS, transaction, &key),
                 long(ERROR_SUCCESS));
    } else {
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Many"), KEY_ALL_ACCESS,
                                            &key),
                 long(ERROR_SUCCESS));
    }
    const auto set = [&key](const QString &name, const QString &text) {
        return registry()->RegSetValueEx(key, name, REG_SZ, regStringData(text));
    };
    QStringList expected;
    QList<Registry::Value> values;
    for (int i = 0; i < 100; ++i) {
        if (together)
            values.append({QStringLiteral("Value%1").arg(i), REG_SZ, regStringData(QStringLiteral("v%1").arg(i))});
        else
            QCOMPARE(set(QStringLiteral("Value%1").arg(i), QStringLiteral("v%1").arg(i)), long(ERROR_SUCCESS));
        expected << QStringLiteral("Value%1=v%1").arg(i);
    }
    if (together) {
        // A name too long fails the call whole: nothing of it is set.
        QList<Registry::Value> refused = values;
        refused.append({QString(16384, QLatin1Char('n')), REG_SZ, regStringData(QStringLiteral("long"))});
        QCOMPARE(registry()->RegSetValues(key, refused), long(ERROR_INVALID_PARAMETER));
        QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("Value0"), nullptr, nullptr),
                 long(ERROR_FILE_NOT_FOUND));
        QCOMPARE(registry()->RegSetValues(key, values), long(ERROR_SUCCESS));
        // Set again in another case, in one call: each value keeps its
        // place and spelling, a name met twice takes its last data.
        QCOMPARE(registry()->RegSetValues(key, {{QStringLiteral("VALUE7"), REG_SZ, regStringData(QStringLiteral("7"))},
                                                {QStringLiteral("value7"), REG_SZ,
                                                 regStringData(QStringLiteral("seven"))}}),
                 long(ERROR_SUCCESS));
    } else {
        // Set again in another case: the value keeps its place and spelling.
        QCOMPARE(set(QStringLiteral("VALUE7"), QStringLiteral("seven")), long(ERROR_SUCCESS));
    }
    expected[7] = QStringLiteral("Value7=seven");
    // Deleted: the later ones move up; made again: at the end.
    QCOMPARE(registry()->RegDeleteValue(key, QStringLiteral("value3")), long(ERROR_SUCCESS));
    expected.removeAt(3);
    QCOMPARE(registry()->RegDeleteValue(key, QStringLiteral("value3")), long(ERROR_FILE_NOT_FOUND));
    QCOMPARE(set(QStringLiteral("vALUE3"), QStringLiteral("three")), long(ERROR_SUCCESS));
    expected << QStringLiteral("vALUE3=three");
    QCOMPARE(set(QStringLiteral("value99"), QStringLiteral("last")), long(ERROR_SUCCESS));
    expected[expected.indexOf(QStringLiteral("Value99=v99"))] = QStringLiteral("Value99=last");

    const auto listed = [&key] {
        QStringList values;
        QString name;
        QByteArray data;
        quint32 type = 0;
        for (quint32 i = 0; registry()->RegEnumValue(key, i, &name, &type, &data) == ERROR_SUCCESS; ++i)
            values << name + QLatin1Char('=') + regStringFromData(data);
        return values;
    };
    QCOMPARE(listed(), expected);
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("vAlUe50"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(regStringFromData(data), QStringLiteral("v50"));
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("Value100"), nullptr, &data), long(ERROR_FILE_NOT_FOUND));
    if (transacted) {
        QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_SUCCESS));
        registry()->CloseTransaction(transaction);
    }
    registry()->RegCloseKey(key);
    // As stored, and as read back.
    QCOMPARE(testsupport::registryValues(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Many")), expected);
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

void tst_Registry::transactionKeepsTheRightsItStartedWith()
{
    // Whether the machine's keys may be changed is asked at a transaction's
    // first change of one, and holds for the rest of it; a change outside
    // it is asked again.
    RegTransaction transaction = 0;
    QCOMPARE(registry()->CreateTransaction(&transaction), long(ERROR_SUCCESS));
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyTransacted(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\T"), KEY_ALL_ACCESS,
                                                transaction, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("First"), REG_DWORD, regDwordData(1)),
             long(ERROR_SUCCESS));
    m_root->writeSystemIni("[system]\nadministrator=false\n");
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("Second"), REG_DWORD, regDwordData(2)),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_SUCCESS));
    registry()->CloseTransaction(transaction);
    registry()->RegCloseKey(key);
    // Both written by the commit.
    QCOMPARE(testsupport::registryValues(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\T")).size(), 2);
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\T"), KEY_ALL_ACCESS, &key),
             long(ERROR_ACCESS_DENIED));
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

void tst_Registry::subtreeMadeAgainIsStoredAsLeft()
{
    // A record replaced in one transaction: its key deleted with all below
    // it, then made again with other values and subkeys. What is stored is
    // what the transaction left, each row once.
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Rec\\Old"), KEY_ALL_ACCESS,
                                        &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("gone"), REG_SZ, regStringData(QStringLiteral("1"))),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);

    RegTransaction transaction = 0;
    QCOMPARE(registry()->CreateTransaction(&transaction), long(ERROR_SUCCESS));
    RegKey machine = 0;
    QCOMPARE(registry()->RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, QString(), KEY_ALL_ACCESS, transaction, &machine),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegDeleteTree(machine, QStringLiteral("SOFTWARE\\Rec")), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegCreateKeyEx(machine, QStringLiteral("SOFTWARE\\Rec"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("Name"), REG_SZ, regStringData(QStringLiteral("new"))),
             long(ERROR_SUCCESS));
    RegKey sub = 0;
    QCOMPARE(registry()->RegCreateKeyEx(key, QStringLiteral("Components"), KEY_ALL_ACCESS, &sub), long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValues(sub, {{QStringLiteral("{A}"), REG_SZ, regStringData(QStringLiteral("a"))},
                                            {QStringLiteral("{B}"), REG_SZ, regStringData(QStringLiteral("b"))}}),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(sub, QStringLiteral("{A}"), REG_SZ, regStringData(QStringLiteral("a2"))),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(sub);
    registry()->RegCloseKey(key);
    QCOMPARE(registry()->CommitTransaction(transaction), long(ERROR_SUCCESS));
    registry()->CloseTransaction(transaction);
    registry()->RegCloseKey(machine);

    // The keys, then the values, each in the database's order.
    const QStringList expected{QStringLiteral("SOFTWARE"), QStringLiteral("SOFTWARE\\Rec"),
                               QStringLiteral("SOFTWARE\\Rec\\Components"), QStringLiteral("SOFTWARE\\Rec: Name = new"),
                               QStringLiteral("SOFTWARE\\Rec\\Components: {A} = a2"),
                               QStringLiteral("SOFTWARE\\Rec\\Components: {B} = b")};
    QCOMPARE(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM")), expected);
    // Read again by a stand-in that opens the database afresh.
    setSystemRoot(m_root->path());
    QCOMPARE(testsupport::registryValues(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Rec\\Components")),
             QStringList({QStringLiteral("{A}=a2"), QStringLiteral("{B}=b")}));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Rec\\Old"), KEY_READ, &key),
             long(ERROR_FILE_NOT_FOUND));
}

void tst_Registry::newDatabaseIsPutInPlaceDurably()
{
    // What a process killed while it made the database left: the new
    // database under its hidden name, with its log.
    const QString folder = m_root->filePath(QStringLiteral("registry"));
    QVERIFY(QDir().mkpath(folder));
    const QString leftover = testsupport::leftoverOfAKilledWrite(folder, "registry.db");
    QVERIFY(!leftover.isEmpty());
    QVERIFY(testsupport::writeFile(leftover + QStringLiteral("-wal"), "half"));
    setSystemRoot(m_root->path());
    std::optional<testsupport::SyncRecorder> recorder;
    recorder.emplace();
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\S"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    // Synced whole before it took its name, then its folder.
    const QString database = folder + QStringLiteral("/registry.db");
    const QList<int> order = recorder->order({database, folder});
    recorder.reset();
    QCOMPARE(order, QList<int>({0, 1}));
    QCOMPARE(QDir(folder).entryList({QStringLiteral(".registry.db.new-*")}, QDir::Files | QDir::Hidden), QStringList());
}

void tst_Registry::newDatabaseNeverReplacesOneMadeMeanwhile()
{
    // Another process makes the database while this one makes its own: the
    // other's is kept, and this process's writes go into it.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("REGISTRY_WRITER_ROOT"), other.path());
    env.insert(QStringLiteral("REGISTRY_WRITER_PREFIX"), QStringLiteral("other"));
    env.insert(QStringLiteral("REGISTRY_WRITER_COUNT"), QStringLiteral("1"));
    writer.setProcessEnvironment(env);
    writer.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    const QByteArray othersDatabase = QFile::encodeName(other.filePath(QStringLiteral("registry/registry.db")));
    QVERIFY(QFileInfo(QFile::decodeName(othersDatabase)).isFile());
    const QByteArray place = QFile::encodeName(m_root->filePath(QStringLiteral("registry/registry.db")));

    setSystemRoot(m_root->path());
    RegKey key = 0;
    long created = -1;
    {
        // The other database is put in place at the first sync of a file
        // while none stands there yet, as the new database is synced
        // before it takes its name.
        testsupport::AtFirstFileSync putInPlace([&othersDatabase, &place] {
            struct stat st {};
            return ::lstat(place.constData(), &st) != 0 && ::rename(othersDatabase.constData(), place.constData()) == 0;
        });
        created = registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Mine"), KEY_ALL_ACCESS, &key);
        QVERIFY(putInPlace.acted()); // put in place meanwhile
    }
    QCOMPARE(created, long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("Mine"), REG_DWORD, regDwordData(1)), long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);

    const QStringList rows = testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKLM"));
    QVERIFY2(rows.contains(QStringLiteral("SOFTWARE\\Race: other0 = 0")), qPrintable(rows.join(QLatin1Char('\n'))));
    QVERIFY2(rows.contains(QStringLiteral("SOFTWARE\\Mine: Mine = 1")), qPrintable(rows.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(m_root->filePath(QStringLiteral("registry")))
                 .entryList({QStringLiteral(".registry.db.new-*")}, QDir::Files | QDir::Hidden),
             QStringList());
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
    QVERIFY2(first->exitCode() == 0, first->readAllStandardError().constData());
    QVERIFY2(second->exitCode() == 0, second->readAllStandardError().constData());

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

void tst_Registry::hiveIsReadWhole()
{
    RegKeyHolder old;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Old"), KEY_ALL_ACCESS, old.out()),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(old.get(), QStringLiteral("v"), REG_DWORD, regDwordData(1)),
             long(ERROR_SUCCESS));
    // Another process (a stand-in with a connection of its own) writes:
    // this one reads its hive again on its next call.
    LinuxRegistry other;
    RegKey stale = 0;
    QCOMPARE(other.RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Stale"), KEY_ALL_ACCESS, &stale),
             long(ERROR_SUCCESS));
    other.RegCloseKey(stale);
    // It deletes the key after this process read the hive's keys and before
    // it reads their values.
    long deleted = -1;
    RegistryDatabase::setBetweenReadsHook([&other, &deleted] {
        if (deleted == -1)
            deleted = other.RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Old"));
    });
    const auto unhook = qScopeGuard([] { RegistryDatabase::setBetweenReadsHook({}); });

    // The read sees the hive whole, as it was before that commit: the key
    // with its value, never the key without it.
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(old.get(), QStringLiteral("v"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(deleted, long(ERROR_SUCCESS));
    QCOMPARE(data, regDwordData(1));
    // The next call sees it as it is now.
    QCOMPARE(registry()->RegQueryValueEx(old.get(), QStringLiteral("v"), nullptr, &data), long(ERROR_KEY_DELETED));
}

void tst_Registry::writeOnGuiThreadWaitsBriefly()
{
    RegKeyHolder key;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Present"), KEY_ALL_ACCESS,
                                        key.out()),
             long(ERROR_SUCCESS));
    QProcessEnvironment writer;
    writer.insert(QStringLiteral("REGISTRY_GUI_WRITER_ROOT"), m_root->path());
    writer.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto write = [&writer](long *result, qint64 *elapsed) {
        int exitCode = -1;
        const QStringList answer = runChild(writer, &exitCode).split(QLatin1Char(' '));
        *result = answer.value(0).toLong();
        *elapsed = answer.value(1).toLongLong();
        return exitCode == 0 && answer.size() == 2;
    };
    long result = -1;
    qint64 elapsed = -1;
    {
        // While another process holds its write transaction, the write on
        // the GUI thread gives up after a short wait (far below the 30 s a
        // worker thread waits) and says why.
        WriteHolder holder(m_root->path());
        QVERIFY(holder.held());
        QVERIFY(write(&result, &elapsed));
        QCOMPARE(result, long(ERROR_BUSY));
        QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    }
    QCOMPARE(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKCU-Administrator")), QStringList());
    // Once the other process is done, the same write goes through.
    QVERIFY(write(&result, &elapsed));
    QCOMPARE(result, long(ERROR_SUCCESS));
    QVERIFY(testsupport::storedRegistryRows(m_root->path(), QStringLiteral("HKCU-Administrator"))
                .contains(QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce: app = app")));
}

void tst_Registry::databaseThatCannotKeepItsLogIsNotUsed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("said");

    // SQLite refuses to switch a file that cannot be written.
    QTest::newRow("read-only file") << QStringLiteral("read-only file") << long(ERROR_ACCESS_DENIED)
                                    << QStringLiteral("it cannot be opened for writing");
    // SQLite answers with the mode it keeps where the file layer has no
    // shared memory for the log's index.
    QTest::newRow("no shared memory") << QStringLiteral("no shared memory") << long(ERROR_REGISTRY_IO_FAILED)
                                      << QStringLiteral("cannot keep a write-ahead log (journal mode \"delete\")");
}

void tst_Registry::databaseThatCannotKeepItsLogIsNotUsed()
{
    QFETCH(QString, how);
    QFETCH(long, code);
    QFETCH(QString, said);

    // A database in the rollback-journal mode, which it cannot leave here
    // for the write-ahead log.
    const QString path = m_root->filePath(QStringLiteral("registry/registry.db"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-registry-made"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const char *statement :
             {"PRAGMA journal_mode=DELETE",
              "CREATE TABLE registry_keys (hive TEXT NOT NULL, fold TEXT NOT NULL, path TEXT NOT NULL, "
              "PRIMARY KEY (hive, fold)) WITHOUT ROWID",
              "CREATE TABLE registry_values (hive TEXT NOT NULL, fold TEXT NOT NULL, position INTEGER NOT NULL, "
              "name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, text TEXT, "
              "PRIMARY KEY (hive, fold, position)) WITHOUT ROWID",
              "PRAGMA user_version=1", "INSERT INTO registry_keys VALUES ('HKLM', 'software', 'SOFTWARE')"})
            QVERIFY2(query.exec(QString::fromLatin1(statement)), statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-registry-made"));
    std::function<void()> undo;
    std::unique_ptr<FileLayerWithoutSharedMemory> layer;
    if (how == QLatin1String("read-only file")) {
        const bool asRoot = ::geteuid() == 0;
        if (asRoot ? !setImmutable(path, true)
                   : !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup))
            QSKIP("the database file cannot be made read-only here");
        undo = [asRoot, path] {
            if (asRoot)
                setImmutable(path, false);
            else
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
    } else {
        layer = std::make_unique<FileLayerWithoutSharedMemory>();
        QVERIFY2(layer->installed(), qPrintable(layer->problem()));
        undo = [&layer] { layer.reset(); };
    }
    const auto undone = qScopeGuard([&undo] { undo(); });

    // It is not read without the log (where readers and writers would
    // wait for each other): every call fails, and says why.
    DebugOutputCapture output;
    RegKey key = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key), code);
    QVERIFY2(!output.lines().filter(said).isEmpty(), qPrintable(output.lines().join(QLatin1Char('\n'))));
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS, &key),
             code);

    // Once it can, it goes over to the log and is used.
    undo();
    undo = [] {};
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
}

void tst_Registry::unusableStoreIsKept_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<long>("code");

    // As by a disk that filled up under another program.
    QTest::newRow("cut short") << QStringLiteral("cut short") << long(ERROR_REGISTRY_CORRUPT);
    QTest::newRow("not a database") << QStringLiteral("not a database") << long(ERROR_REGISTRY_CORRUPT);
    QTest::newRow("zeroed header") << QStringLiteral("zeroed header") << long(ERROR_REGISTRY_CORRUPT);
    // SQLite would take it for a new database.
    QTest::newRow("empty file") << QStringLiteral("empty file") << long(ERROR_REGISTRY_CORRUPT);
    QTest::newRow("folder in its place") << QStringLiteral("folder in its place") << long(ERROR_ACCESS_DENIED);
    QTest::newRow("file in its folder's place") << QStringLiteral("file in its folder's place")
                                                << long(ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("folder unreadable") << QStringLiteral("folder unreadable") << long(ERROR_ACCESS_DENIED);
    // No database, in a folder that cannot be listed (for the hive files
    // of an older build): no new root either.
    QTest::newRow("folder not listable") << QStringLiteral("folder not listable") << long(ERROR_ACCESS_DENIED);
    // Only "no such file" at the database's place is a new root: a link
    // there is no database, wherever it leads (nowhere, in a loop, or to
    // a database, another root's say), and is never followed; nor is one
    // in the registry folder's place.
    QTest::newRow("link loop") << QStringLiteral("link loop") << long(ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("dangling link") << QStringLiteral("dangling link") << long(ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("link to a file") << QStringLiteral("link to a file") << long(ERROR_REGISTRY_IO_FAILED);
    QTest::newRow("link in its folder's place") << QStringLiteral("link in its folder's place")
                                                << long(ERROR_REGISTRY_IO_FAILED);
    // A folder that can be listed but not searched: what stands at the
    // database's place cannot be told, which is no "no such file".
    QTest::newRow("folder not searchable") << QStringLiteral("folder not searchable") << long(ERROR_ACCESS_DENIED);
}

void tst_Registry::unusableStoreIsKept()
{
    QFETCH(QString, how);
    QFETCH(long, code);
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

    const QString folder = m_root->filePath(QStringLiteral("registry"));
    const QString aside = folder + QStringLiteral("-aside");
    const QString path = folder + QStringLiteral("/registry.db");
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    const QByteArray good = testsupport::readFile(path);
    QVERIFY(good.size() > 8192);
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto restorePermissions = qScopeGuard([&] { QFile::setPermissions(folder, permissions); });
    bool withoutPermissions = false;
    if (how == QLatin1String("cut short")) {
        QVERIFY(testsupport::writeFile(path, good.left(good.size() / 2)));
    } else if (how == QLatin1String("not a database")) {
        QVERIFY(testsupport::writeFile(path, QByteArray("{\"name\": \"\"}\n").repeated(50)));
    } else if (how == QLatin1String("zeroed header")) {
        QVERIFY(testsupport::writeFile(path, QByteArray(100, '\0') + good.mid(100)));
    } else if (how == QLatin1String("empty file")) {
        QVERIFY(testsupport::writeFile(path, QByteArray()));
    } else if (how == QLatin1String("folder in its place")) {
        QVERIFY(QFile::remove(path) && QDir().mkpath(path + QStringLiteral("/x")));
    } else if (how == QLatin1String("file in its folder's place")) {
        QVERIFY(QDir().rename(folder, aside));
        QVERIFY(testsupport::writeFile(folder, QByteArray("not a folder\n")));
    } else if (how == QLatin1String("folder unreadable")) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
        withoutPermissions = true;
    } else if (how == QLatin1String("folder not searchable")) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        withoutPermissions = true;
    } else if (how == QLatin1String("link loop")) {
        QVERIFY(QFile::rename(path, aside));
        QVERIFY(QFile::link(QStringLiteral("registry.db"), path));
    } else if (how == QLatin1String("dangling link")) {
        QVERIFY(QFile::rename(path, aside));
        QVERIFY(QFile::link(folder + QStringLiteral("/gone.db"), path));
    } else if (how == QLatin1String("link to a file")) {
        QVERIFY(QFile::rename(path, aside));
        QVERIFY(QFile::link(aside, path));
    } else if (how == QLatin1String("link in its folder's place")) {
        QVERIFY(QDir().rename(folder, aside));
        QVERIFY(QFile::link(aside, folder));
    } else {
        QVERIFY(QFile::rename(path, aside));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        withoutPermissions = true;
    }
    // What the registry folder (or what stands in its place) holds.
    auto snapshot = [&] {
        QMap<QString, QByteArray> entries;
        for (const QString &top : {folder, aside}) {
            if (QFileInfo(top).isFile())
                entries.insert(top, testsupport::readFile(top));
            QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString entry = it.next();
                entries.insert(entry, it.fileInfo().isFile() ? testsupport::readFile(entry) : QByteArray("<folder>"));
            }
        }
        return entries;
    };
    const QMap<QString, QByteArray> before = snapshot();
    setSystemRoot(m_root->path());

    {
        // Where the tests run as root, the folder's permissions hold only
        // for a thread that cannot pass them over.
        testsupport::PermissionsHold hold;
        if (withoutPermissions && !hold.holds())
            QSKIP("file permissions cannot be made to hold here");
        // Every call fails, on every hive, with the cause, and says why; an
        // empty registry is never read, and nothing replaces or mends the
        // file.
        DebugOutputCapture output;
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS,
                                            &key),
                 code);
        QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_READ, &key),
                 code);
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Own"), KEY_ALL_ACCESS,
                                            &key),
                 code);
        const QStringList said = output.lines().filter(QStringLiteral("Registry: ")).filter(path);
        QVERIFY2(said.size() == 1 && said.first().endsWith(QStringLiteral(" fails with %1").arg(code)),
                 qPrintable(output.lines().join(QLatin1Char('\n'))));
    }
    QCOMPARE(snapshot(), before);

    // Nothing was made where a link points.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/gone.db")));

    // Mended, the database is read again with everything in it.
    if (QFileInfo(folder).isFile() || QFileInfo(folder).isSymLink())
        QVERIFY(QFile::remove(folder) && QDir().rename(aside, folder));
    QVERIFY(QFile::setPermissions(folder, permissions));
    if (QFileInfo(path).isSymLink())
        QVERIFY(QFile::remove(path));
    if (QFileInfo::exists(aside))
        QVERIFY(QFile::rename(aside, path));
    if (QFileInfo(path).isDir())
        QVERIFY(QDir(path).removeRecursively());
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

void tst_Registry::hiveFileThatCannotBeReadIsNotImported_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<long>("code");

    QTest::newRow("cut short") << QStringLiteral("cut short") << long(ERROR_REGISTRY_CORRUPT);
    // The older builds wrote every hive file whole: an empty one is damage,
    // not a hive without keys.
    QTest::newRow("empty") << QStringLiteral("empty") << long(ERROR_REGISTRY_CORRUPT);
    QTest::newRow("unreadable") << QStringLiteral("unreadable") << long(ERROR_ACCESS_DENIED);
    // A hive that is not a plain file is damage too: never read through a
    // link, never waited on (a fifo has no writer), never a folder's
    // "access denied".
    QTest::newRow("fifo") << QStringLiteral("fifo") << long(ERROR_REGISTRY_CORRUPT);
    QTest::newRow("symbolic link") << QStringLiteral("symbolic link") << long(ERROR_REGISTRY_CORRUPT);
    QTest::newRow("folder") << QStringLiteral("folder") << long(ERROR_REGISTRY_CORRUPT);
    // Larger than an older build ever wrote: damage, refused before it is
    // read (a hole after a hive's start, so the test needs no disk space),
    // and never read whole, however large.
    QTest::newRow("beyond its bound") << QStringLiteral("beyond its bound") << long(ERROR_REGISTRY_CORRUPT);
    QTest::newRow("beyond what an int holds") << QStringLiteral("beyond what an int holds")
                                              << long(ERROR_REGISTRY_CORRUPT);
}

void tst_Registry::hiveFileThatCannotBeReadIsNotImported()
{
    QFETCH(QString, how);
    QFETCH(long, code);
    const QString file = m_root->filePath(QStringLiteral("registry/HKLM.json"));
    // A hive an older build could have written, outside the registry folder.
    const QString elsewhere = m_root->filePath(QStringLiteral("elsewhere.json"));
    const QByteArray whole = R"({"name": "", "keys": [ { "name": "SOFTWARE", "keys": [ { "name": "Linked" } ] } ]})";
    const QByteArray written = how == QLatin1String("empty")
        ? QByteArray()
        : QByteArray(R"({"name": "", "keys": [ { "name": "SOFTWARE", "ke)");
    const bool special = how == QLatin1String("fifo") || how == QLatin1String("symbolic link")
        || how == QLatin1String("folder");
    qint64 sparseSize = -1; // a file with a hole after a whole hive
    if (how == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0644) == 0);
    } else if (how == QLatin1String("symbolic link")) {
        QVERIFY(testsupport::writeFile(elsewhere, whole));
        QVERIFY(QFile::link(elsewhere, file));
    } else if (how == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file + QStringLiteral("/x")));
    } else if (how.startsWith(QLatin1String("beyond"))) {
        sparseSize = how == QLatin1String("beyond its bound") ? qint64(64) * 1024 * 1024 + 1 : (qint64(1) << 32) + 1;
        QVERIFY(testsupport::writeSparseFile(file, whole, sparseSize));
    } else {
        QVERIFY(testsupport::writeFile(file, written));
    }
    const auto readable = qScopeGuard(
        [&file] { QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
    if (how == QLatin1String("unreadable"))
        QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
    // Nothing is taken for an empty registry: every call fails until the
    // file is mended, and the file stays where it is. The calls run on a
    // thread of their own, so that a read that waits fails the test.
    RegKey key = 0;
    bool holds = true;
    long opened = -1;
    long created = -1;
    QStringList said;
    const bool ended = testsupport::finishesWithin(
        20000,
        [&] {
            testsupport::PermissionsHold hold;
            holds = hold.holds();
            if (how == QLatin1String("unreadable") && !holds)
                return;
            DebugOutputCapture output;
            opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key);
            created = registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS,
                                                 &key);
            said = output.lines();
        },
        file);
    QVERIFY2(ended, "the hive file was waited on");
    if (!holds && how == QLatin1String("unreadable"))
        QSKIP("file permissions cannot be made to hold here");
    QCOMPARE(opened, code);
    QCOMPARE(created, code);
    QVERIFY2(!said.filter(QStringLiteral("Registry: the hive file ") + file).isEmpty(),
             qPrintable(said.join(QLatin1Char('\n'))));
    if (sparseSize >= 0) {
        QVERIFY2(!said.filter(QStringLiteral("Registry: the hive file ") + file
                              + QStringLiteral(" cannot be read: it is larger than the 64 MiB a hive file holds"))
                      .isEmpty(),
                 qPrintable(said.join(QLatin1Char('\n'))));
        QCOMPARE(QFileInfo(file).size(), sparseSize);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.read(whole.size()), whole);
    } else if (!special) {
        QCOMPARE(testsupport::readFile(file), written);
    }
    QCOMPARE(QFileInfo(file).isSymLink(), how == QLatin1String("symbolic link"));
    QCOMPARE(testsupport::readFile(elsewhere), how == QLatin1String("symbolic link") ? whole : QByteArray());
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("registry/registry.db"))));
    QCOMPARE(QDir(m_root->filePath(QStringLiteral("registry")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("HKLM.json")});

    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (how == QLatin1String("folder"))
        QVERIFY(QDir(file).removeRecursively());
    else if (special)
        QVERIFY(QFile::remove(file));
    QVERIFY(testsupport::writeFile(file, R"({"name": "", "keys": [ { "name": "SOFTWARE" } ]})"));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    QVERIFY(QFileInfo::exists(file + QStringLiteral(".bak")));
}

void tst_Registry::olderHiveIsSetAsideByARename()
{
    // A link where the hive file is to be kept, to a place outside the
    // root that does not exist (yet).
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString target = outside.filePath(QStringLiteral("written-here.json"));
    const QString file = m_root->filePath(QStringLiteral("registry/HKLM.json"));
    const QByteArray hive = R"({"name": "", "keys": [ { "name": "SOFTWARE", "keys": [ { "name": "Older" } ] } ]})";
    QVERIFY(testsupport::writeFile(file, hive));
    QVERIFY(QFile::link(target, file + QStringLiteral(".bak")));

    RegKey key = 0;
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Older"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    // Imported, and set aside by a rename that replaces nothing: the next
    // free name, never a copy through the link.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(file + QStringLiteral(".bak")).isSymLink());
    QCOMPARE(testsupport::readFile(file + QStringLiteral(".bak2")), hive);
    QVERIFY(!QFileInfo::exists(file));
}

void tst_Registry::storeThatCannotBeWrittenIsNotOpened_data()
{
    QTest::addColumn<QString>("how");

    // As for a user who owns the root: a database that can be read but not
    // written, a folder that can be written but not read, and something
    // that is not a plain file where SQLite keeps its log or its index.
    // Each is told at once, before the database is opened (and SQLite makes
    // its log and index beside it).
    QTest::newRow("database read-only") << QStringLiteral("database read-only");
    QTest::newRow("folder without read") << QStringLiteral("folder without read");
    QTest::newRow("index a link") << QStringLiteral("index a link");
    QTest::newRow("log a link") << QStringLiteral("log a link");
    QTest::newRow("index a fifo") << QStringLiteral("index a fifo");
    // SQLite writes these files in place: one with another name (a hard
    // link to a person's file, or to a copy of the database elsewhere)
    // would have its writes land in that file.
    QTest::newRow("log a hard link") << QStringLiteral("log a hard link");
    QTest::newRow("index a hard link") << QStringLiteral("index a hard link");
    QTest::newRow("journal a hard link") << QStringLiteral("journal a hard link");
    QTest::newRow("database a hard link") << QStringLiteral("database a hard link");
}

void tst_Registry::storeThatCannotBeWrittenIsNotOpened()
{
    QFETCH(QString, how);
    RegKey key = 0;
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    QCOMPARE(registry()->RegSetValueEx(key, QStringLiteral("v"), REG_SZ, regStringData(QStringLiteral("kept"))),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    {
        // The stand-in lets go of the database, which ends its log.
        QTemporaryDir elsewhere;
        setSystemRoot(elsewhere.path());
        QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key),
                 long(ERROR_SUCCESS));
        registry()->RegCloseKey(key);
        setSystemRoot(m_root->path());
    }
    const QString folder = m_root->filePath(QStringLiteral("registry"));
    const QString path = folder + QStringLiteral("/registry.db");
    const QString outside = m_root->filePath(QStringLiteral("a person's file"));
    QVERIFY(testsupport::writeFile(outside, QByteArray("a person's own words\n")));
    auto restorePermissions = [&] {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    const auto restore = qScopeGuard(restorePermissions);
    QString fifo;
    QString otherName; // a hard link made
    bool withoutPermissions = false;
    if (how == QLatin1String("database read-only")) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        withoutPermissions = true;
    } else if (how == QLatin1String("folder without read")) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        withoutPermissions = true;
    } else if (how == QLatin1String("index a link")) {
        QVERIFY(QFile::link(outside, path + QStringLiteral("-shm")));
    } else if (how == QLatin1String("log a link")) {
        QVERIFY(QFile::link(outside, path + QStringLiteral("-wal")));
    } else if (how.endsWith(QLatin1String("a hard link"))) {
        const QString suffix = how.startsWith(QLatin1String("log"))       ? QStringLiteral("-wal")
            : how.startsWith(QLatin1String("index"))                      ? QStringLiteral("-shm")
            : how.startsWith(QLatin1String("journal"))                    ? QStringLiteral("-journal")
                                                                          : QString();
        // The database's other name lies outside the registry folder.
        otherName = suffix.isEmpty() ? m_root->filePath(QStringLiteral("a person's copy.db")) : path + suffix;
        QVERIFY(::link(QFile::encodeName(suffix.isEmpty() ? path : outside).constData(),
                       QFile::encodeName(otherName).constData())
                == 0);
    } else {
        fifo = path + QStringLiteral("-shm");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
    }
    // The registry folder's entries as they stand: name, kind, bytes.
    auto snapshot = [&folder] {
        QStringList entries;
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                         | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QFileInfo info(folder + QLatin1Char('/') + name);
            if (info.isSymLink())
                entries << name + QStringLiteral(" -> ") + info.symLinkTarget();
            else if (info.isFile())
                entries << name + QStringLiteral(": ")
                        + QString::fromLatin1(QCryptographicHash::hash(testsupport::readFile(info.filePath()),
                                                                       QCryptographicHash::Sha256)
                                                  .toHex());
            else
                entries << name;
        }
        return entries;
    };
    const QStringList before = snapshot();
    QVERIFY(!before.filter(QStringLiteral("registry.db")).isEmpty());

    bool holds = true;
    long opened = -1;
    long created = -1;
    QStringList said;
    const bool ended = testsupport::finishesWithin(
        20000,
        [&] {
            // Where the tests run as root, permissions hold only for a
            // thread that cannot pass them over.
            testsupport::PermissionsHold hold;
            holds = hold.holds();
            if (withoutPermissions && !holds)
                return;
            DebugOutputCapture output;
            opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_READ, &key);
            created = registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS,
                                                 &key);
            said = output.lines();
        },
        fifo);
    QVERIFY2(ended, "the store's files were waited on");
    if (withoutPermissions && !holds)
        QSKIP("file permissions cannot be made to hold here");
    // Access denied, for the read as for the write, and said once; nothing
    // was made, written or followed: no log, no index, the database and the
    // person's file as they were.
    QCOMPARE(opened, long(ERROR_ACCESS_DENIED));
    QCOMPARE(created, long(ERROR_ACCESS_DENIED));
    const QStringList lines = said.filter(QStringLiteral("Registry: ")).filter(path);
    QVERIFY2(lines.size() == 1 && lines.first().endsWith(QStringLiteral(" fails with 5")),
             qPrintable(said.join(QLatin1Char('\n'))));
    restorePermissions();
    QCOMPARE(snapshot(), before);
    QCOMPARE(testsupport::readFile(outside), QByteArray("a person's own words\n"));

    // Once it can be used, it is, with everything in it.
    if (!fifo.isEmpty() || QFileInfo(path + QStringLiteral("-shm")).isSymLink())
        QVERIFY(QFile::remove(path + QStringLiteral("-shm")));
    if (QFileInfo(path + QStringLiteral("-wal")).isSymLink())
        QVERIFY(QFile::remove(path + QStringLiteral("-wal")));
    if (!otherName.isEmpty())
        QVERIFY(QFile::remove(otherName));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_READ, &key),
             long(ERROR_SUCCESS));
    QByteArray data;
    QCOMPARE(registry()->RegQueryValueEx(key, QStringLiteral("v"), nullptr, &data), long(ERROR_SUCCESS));
    QCOMPARE(regStringFromData(data), QStringLiteral("kept"));
    registry()->RegCloseKey(key);
}

void tst_Registry::newDatabaseThatCannotBePutInPlaceSaysWhy()
{
    // A fresh root on a file system with neither RENAME_NOREPLACE nor hard
    // links: the new database cannot be put in place without replacing
    // what may stand there. The call fails (1016) and says the true cause
    // and what to do, as a run on an existing root there does; nothing is
    // left in the registry folder.
    const QString folder = m_root->filePath(QStringLiteral("registry"));
    RegKey key = 0;
    long created = -1;
    QString problem;
    QStringList said;
    {
        testsupport::NoReplaceRefused noReplace;
        testsupport::HardLinksRefused noLinks;
        DebugOutputCapture output;
        created = registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS,
                                             &key);
        problem = registry()->storeProblem();
        said = output.lines();
    }
    QCOMPARE(created, long(ERROR_REGISTRY_IO_FAILED));
    const QString why = QStringLiteral("Operation not supported (its file system renames a file only over what "
                                       "stands at the new name, and has no hard links; keep the system root on a "
                                       "file system that has either)");
    QVERIFY2(problem.contains(why), qPrintable(problem));
    const QStringList lines = said.filter(QStringLiteral("Registry: ")).filter(why);
    QVERIFY2(lines.size() == 1, qPrintable(said.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());

    // Where the file system can, the database is made.
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/registry.db")));
}

void tst_Registry::storeFileBesideNoDatabaseIsTold_data()
{
    QTest::addColumn<QString>("suffix"); // the file beside the database's place
    QTest::addColumn<QString>("kind");   // what stands there

    // A root without a database, but with something at the name of its
    // log, index or journal that SQLite would open (and write) once the
    // database is made: told at once, as where the database is there,
    // before anything is made; a read finds no "new root" either.
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        for (const char *kind : {"symbolic link", "fifo", "folder", "hard link"})
            QTest::addRow("%s a %s", suffix, kind) << QString::fromLatin1(suffix) << QString::fromLatin1(kind);
    }
}

void tst_Registry::storeFileBesideNoDatabaseIsTold()
{
    QFETCH(QString, suffix);
    QFETCH(QString, kind);
    const QString folder = m_root->filePath(QStringLiteral("registry"));
    const QString path = folder + QStringLiteral("/registry.db");
    const QString beside = path + suffix;
    const QString outside = m_root->filePath(QStringLiteral("a person's file"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(testsupport::writeFile(outside, QByteArray("a person's own words\n")));
    if (kind == QLatin1String("symbolic link"))
        QVERIFY(QFile::link(outside, beside));
    else if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(beside).constData(), 0644) == 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(beside));
    else
        QVERIFY(::link(QFile::encodeName(outside).constData(), QFile::encodeName(beside).constData()) == 0);
    const auto entries = [&folder] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();

    RegKey key = 0;
    long opened = -1;
    long created = -1;
    QString problem;
    QStringList said;
    QVERIFY2(testsupport::finishesWithin(
                 20000,
                 [&] {
                     DebugOutputCapture output;
                     opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), KEY_READ, &key);
                     created = registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"),
                                                          KEY_ALL_ACCESS, &key);
                     problem = registry()->storeProblem();
                     said = output.lines();
                 },
                 kind == QLatin1String("fifo") ? beside : QString()),
             "the store's files were waited on");
    // Access denied for the read as for the write, said once, and the
    // person is told which file stands in the way; nothing was made (no
    // database), written or followed.
    QCOMPARE(opened, long(ERROR_ACCESS_DENIED));
    QCOMPARE(created, long(ERROR_ACCESS_DENIED));
    const QStringList lines = said.filter(QStringLiteral("Registry: ")).filter(beside);
    QVERIFY2(lines.size() == 1 && lines.first().endsWith(QStringLiteral(" fails with 5")),
             qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY2(problem.contains(beside), qPrintable(problem));
    QCOMPARE(entries(), before);
    QCOMPARE(testsupport::readFile(outside), QByteArray("a person's own words\n"));

    // Once it is removed, the root is a new one again: a read finds
    // nothing, a write makes the database.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().rmdir(beside));
    else
        QVERIFY(QFile::remove(beside));
    QCOMPARE(registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kept"), KEY_READ, &key),
             long(ERROR_FILE_NOT_FOUND));
    QCOMPARE(registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\New"), KEY_ALL_ACCESS, &key),
             long(ERROR_SUCCESS));
    registry()->RegCloseKey(key);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(testsupport::readFile(outside), QByteArray("a person's own words\n"));
}

void tst_Registry::fileLayerOpensNoFileWithAnotherName_data()
{
    QTest::addColumn<QString>("suffix"); // the file with another name: "" the database, or beside it
    QTest::addColumn<QString>("kind");   // what it is: "hard link", "fifo"

    // What the registry's file layer finds when SQLite opens a file, looked
    // at through the descriptor SQLite will use (whatever the start-up
    // check saw before): a file with another name is never opened, so
    // nothing is written into the file of that name; nor is anything but a
    // plain file, never waited on.
    QTest::newRow("database a hard link") << QString() << QStringLiteral("hard link");
    QTest::newRow("log a hard link") << QStringLiteral("-wal") << QStringLiteral("hard link");
    QTest::newRow("index a hard link") << QStringLiteral("-shm") << QStringLiteral("hard link");
    QTest::newRow("index a fifo") << QStringLiteral("-shm") << QStringLiteral("fifo");
}

void tst_Registry::fileLayerOpensNoFileWithAnotherName()
{
    QFETCH(QString, suffix);
    QFETCH(QString, kind);
    const char *layer = registryFileLayer();
    QVERIFY(layer);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("x.db"));
    {
        // A database that keeps a write-ahead log, closed (no log beside it).
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-registry-made"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const char *statement :
             {"PRAGMA journal_mode=WAL", "CREATE TABLE t (v TEXT)", "INSERT INTO t VALUES ('x')"})
            QVERIFY2(query.exec(QString::fromLatin1(statement)), statement);
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-registry-made"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    const QString person = m_root->filePath(QStringLiteral("a person's file"));
    QVERIFY(testsupport::writeFile(person, QByteArray("a person's own words\n")));
    const QString planted = path + suffix;
    // The database's second name is a person's copy; a file beside it, a
    // person's own file.
    const QString copy = person + QStringLiteral(".db");
    if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(planted).constData(), 0644) == 0);
    else if (suffix.isEmpty())
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(copy).constData()) == 0);
    else
        QVERIFY(::link(QFile::encodeName(person).constData(), QFile::encodeName(planted).constData()) == 0);
    const QByteArray database = testsupport::readFile(path);

    // Opened as the registry opens its database: by a name in the folder
    // held open, through the layer.
    const int held = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(held >= 0);
    const auto closeHeld = qScopeGuard([held] { ::close(held); });
    bool read = true;
    QString error;
    RegistryFileRefusal refusal;
    bool refused = false;
    QVERIFY2(testsupport::finishesWithin(
                 20000,
                 [&] {
                     {
                         QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                                     QStringLiteral("tst-registry-layer"));
                         db.setDatabaseName(QStringLiteral("file:")
                                            + QFile::decodeName(heldFolderFileName(held, "x.db"))
                                            + QStringLiteral("?mode=rw&vfs=") + QLatin1String(layer));
                         db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
                         QSqlQuery query(db);
                         read = db.open() && query.exec(QStringLiteral("INSERT INTO t VALUES ('y')"));
                         error = db.isOpen() ? query.lastError().text() : db.lastError().text();
                         query = QSqlQuery();
                         db.close();
                     }
                     QSqlDatabase::removeDatabase(QStringLiteral("tst-registry-layer"));
                     refused = takeRegistryFileRefusal(&refusal);
                 },
                 kind == QLatin1String("fifo") ? planted : QString()),
             "the file layer waited on a file");
    QVERIFY2(!read, "the database was written");
    QVERIFY2(refused, qPrintable(error));
    QCOMPARE(refusal.name, QFile::encodeName(QFileInfo(planted).fileName()));
    QCOMPARE(refusal.cause, kind == QLatin1String("fifo") ? RegistryFileRefusal::NotPlainFile
                                                          : RegistryFileRefusal::OtherNames);
    QCOMPARE(testsupport::readFile(person), QByteArray("a person's own words\n"));
    QCOMPARE(testsupport::readFile(path), database);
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
    const QString dumpRoot = qEnvironmentVariable("REGISTRY_DUMP_ROOT");
    if (!dumpRoot.isEmpty()) {
        QCoreApplication app(argc, argv);
        return runDumper(dumpRoot);
    }
    const QString guiWriterRoot = qEnvironmentVariable("REGISTRY_GUI_WRITER_ROOT");
    if (!guiWriterRoot.isEmpty()) {
        QGuiApplication app(argc, argv);
        return runGuiWriter(guiWriterRoot);
    }
    QCoreApplication app(argc, argv);
    tst_Registry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry.moc"
