/*
 * Keeps every registry hive in one SQLite database per system root through Qt SQL, and turns
 * SQLite failures into Windows error codes. RegistryDatabase::open decides whether a database is
 * needed; Private::openFile then connects, runs a quick check, creates the schema and imports any
 * JSON hive files inside one immediate transaction, and renames those files aside. Reads go
 * through loadHive, which rebuilds a RegistryNode tree from the key and value rows. Writes run
 * between begin and commit: write rewrites only the rows a RegistryTouch names and counts the
 * bytes that commit charges against the disk-space limit. A damaged database is remembered
 * together with the file's stat stamp, so later opens fail at once until the file changes.
 */
#include "registrydatabase.h"

#include "diskspace.h"
#include "errors.h"
#include "registry.h"
#include "session.h"
#include "sysroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

#include <sys/stat.h>

namespace platform {
namespace {

// The user_version a ready database carries; prepareSchema creates the tables and imports JSON
// hives only when the stored version is below it, so a database already at this version skips
// both.
constexpr int kSchemaVersion = 1;

// SQLite's primary result codes that the stand-in tells apart.
enum : int {
    kSqlitePerm = 3,
    kSqliteReadOnly = 8,
    kSqliteCorrupt = 11,
    kSqliteFull = 13,
    kSqliteCantOpen = 14,
    kSqliteNotADatabase = 26,
};

// Numbers the connection names, so every Private in the process registers its QSqlDatabase under a
// distinct name; Qt keeps its connections by name.
std::atomic<int> g_connectionCount{0};

// The Windows error for a failed SQL statement.
long errorFromSql(const QSqlError &error)
{
    bool ok = false;
    // The native code is an SQLite result code, and masking with 0xFF keeps the primary code of an
    // extended one, e.g. 267 (0x10B) becomes 11 and maps to ERROR_REGISTRY_CORRUPT. A code that is
    // not a number maps to a general I/O failure.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    if (!ok)
        return ERROR_REGISTRY_IO_FAILED;
    switch (code) {
    case kSqliteFull:
        return ERROR_DISK_FULL;
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return ERROR_REGISTRY_CORRUPT;
    case kSqlitePerm:
    case kSqliteReadOnly:
    case kSqliteCantOpen:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// Sends one line, prefixed "Registry: ", to the session's debug output; every diagnostic in this
// file goes through it.
void trace(const QString &text)
{
    session()->OutputDebugString(QStringLiteral("Registry: ") + text + QLatin1Char('\n'));
}

// The lookup key of a path: its parts joined with '\' and case-folded, so "Software\Foo" and
// "SOFTWARE\foo" give the same fold. The empty path, a hive's root, gives the empty string.
QString foldOf(const QStringList &path)
{
    return path.join(QLatin1Char('\\')).toCaseFolded();
}

// Decodes little-endian UTF-16: each pair of bytes, low byte first, becomes one QChar, and an odd
// trailing byte is dropped, e.g. bytes 41 00 42 give "A".
QString utf16Text(const QByteArray &data)
{
    QString text;
    for (int i = 0; i + 1 < data.size(); i += 2)
        text.append(QChar(char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8))));
    return text;
}

// The inverse of utf16Text: each code unit is written as two bytes, low byte first, and no
// terminator is added.
QByteArray utf16Bytes(const QString &text)
{
    QByteArray data;
    for (QChar c : text) {
        data.append(char(c.unicode() & 0xFF));
        data.append(char(c.unicode() >> 8));
    }
    return data;
}

// The value as a person reads it in the database: strings as text, a
// DWORD as a number; nothing for other data.
QVariant readableText(const RegistryNode::Value &value)
{
    // REG_SZ and REG_EXPAND_SZ lose one trailing NUL, so the text column shows the string without
    // its terminator. A REG_MULTI_SZ shows one string per line. A DWORD whose data
    // regDwordFromData rejects falls through to the null text.
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        QString text = utf16Text(value.data);
        if (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    }
    case REG_MULTI_SZ:
        return regMultiStringFromData(value.data).join(QLatin1Char('\n'));
    case REG_DWORD: {
        quint32 dword = 0;
        if (regDwordFromData(value.data, &dword))
            return QString::number(dword);
        break;
    }
    default:
        break;
    }
    // A null QVariant of string type, so the text column receives NULL for data that has no
    // readable form.
    return QVariant(QMetaType::fromType<QString>());
}

// ---------------------------------------------------------------------------
// Hive files of older builds: {"name", "values": [...], "keys": [...]}.

quint32 typeFromJson(const QJsonValue &v)
{
    // A numeric type is taken as it is. Otherwise the name is looked up in the table, and an
    // unknown name or any other JSON reads as REG_NONE.
    if (v.isDouble())
        return quint32(v.toDouble());
    static const struct
    {
        const char *name;
        quint32 type;
    } names[] = {{"REG_NONE", REG_NONE},   {"REG_SZ", REG_SZ},       {"REG_EXPAND_SZ", REG_EXPAND_SZ},
                 {"REG_BINARY", REG_BINARY}, {"REG_DWORD", REG_DWORD}, {"REG_MULTI_SZ", REG_MULTI_SZ}};
    const QString name = v.toString();
    for (const auto &entry : names) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return REG_NONE;
}

RegistryNode::Value valueFromJson(const QJsonObject &o)
{
    RegistryNode::Value value;
    value.name = o.value(QStringLiteral("name")).toString();
    value.type = typeFromJson(o.value(QStringLiteral("type")));
    // The data comes from the first key present, in the order text, dword, hex. Text gains a NUL
    // terminator unless the type is REG_MULTI_SZ or the object sets unterminated, e.g. text "ab"
    // of REG_SZ becomes bytes 61 00 62 00 00 00.
    if (o.contains(QStringLiteral("text"))) {
        QString s = o.value(QStringLiteral("text")).toString();
        if (value.type != REG_MULTI_SZ && !o.value(QStringLiteral("unterminated")).toBool())
            s.append(QChar(0));
        value.data = utf16Bytes(s);
    } else if (o.contains(QStringLiteral("dword"))) {
        value.data = regDwordData(quint32(o.value(QStringLiteral("dword")).toDouble()));
    } else {
        // With neither text nor dword present, an absent hex string gives empty data.
        value.data = QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
    }
    return value;
}

void nodeFromJson(const QJsonObject &o, RegistryNode *node)
{
    const QJsonArray values = o.value(QStringLiteral("values")).toArray();
    for (const QJsonValue &v : values) {
        RegistryNode::Value value = valueFromJson(v.toObject());
        // Of two values with the same name only the first is kept.
        if (node->valueIndex(value.name) < 0)
            node->values.append(value);
    }
    const QJsonArray keys = o.value(QStringLiteral("keys")).toArray();
    for (const QJsonValue &k : keys) {
        const QJsonObject child = k.toObject();
        const QString childName = child.value(QStringLiteral("name")).toString();
        // A child with an empty name, with a '\' in its name (which would split the joined path)
        // or with a name already used is skipped together with its whole subtree.
        if (childName.isEmpty() || childName.contains(QLatin1Char('\\')) || node->child(childName))
            continue;
        nodeFromJson(child, node->addChild(childName));
    }
}

// Empty data is stored as an empty blob, never as NULL.
QByteArray blob(const QByteArray &data)
{
    // Keeps null data from reaching the data column, which the schema declares NOT NULL.
    return data.isNull() ? QByteArray("", 0) : data;
}

// Same device and inode: the path still names the same file even if its contents changed, while a
// file replaced by a rename has a new inode.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Size and the nanosecond modification time are compared as well, so a write in place also counts
// as a change.
bool sameContents(const struct stat &a, const struct stat &b)
{
    return sameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

struct RegistryDatabase::Private
{
    QString connection;
    QSqlDatabase db;
    QString path;
    // The root generation and database path open() last used; a change in either forces a reopen.
    quint64 generation = 0;
    // Set by markDamaged; while it is set and the file is unchanged, open answers
    // ERROR_REGISTRY_CORRUPT without connecting.
    bool damaged = false;
    // The file's stat when it was opened or marked damaged; stampValid false means the file did
    // not exist at that moment.
    struct stat stamp {};
    bool stampValid = false;
    qint64 pendingBytes = 0; // written in the open transaction
    // Bumped by each successful openFile, so hives loaded through an earlier connection can be
    // recognised as stale.
    quint64 openCount = 0;
    // Whether the five statements below are prepared on the current connection; close clears it.
    bool prepared = false;
    bool absent = false; // no database and nothing to import yet

    QSqlQuery insertKey;
    QSqlQuery insertValue;
    QSqlQuery deleteValues;
    QSqlQuery deleteKeyRange;
    QSqlQuery deleteValueRange;

    bool isOpen() const { return db.isValid() && db.isOpen(); }

    void takeStamp()
    {
        stampValid = ::stat(QFile::encodeName(path).constData(), &stamp) == 0;
    }

    // The queries are dropped and db is reset before removeDatabase, because Qt removes a
    // connection cleanly only when no handle to it is left. damaged, stamp and path survive,
    // pendingBytes and prepared start again at zero.
    void close()
    {
        insertKey = QSqlQuery();
        insertValue = QSqlQuery();
        deleteValues = QSqlQuery();
        deleteKeyRange = QSqlQuery();
        deleteValueRange = QSqlQuery();
        if (db.isValid())
            db.close();
        db = QSqlDatabase();
        if (!connection.isEmpty())
            QSqlDatabase::removeDatabase(connection);
        connection.clear();
        pendingBytes = 0;
        prepared = false;
    }

    // The file stays exactly as it is: the connection goes, and nothing
    // opens it again until it changes.
    long markDamaged(const QString &reason)
    {
        // The stamp is taken after the close, so it records the file as it is now and open can
        // tell when the file changes.
        close();
        damaged = true;
        takeStamp();
        trace(QStringLiteral("the database %1 is damaged (%2); it is kept as it is and every call fails with %3")
                  .arg(path, reason)
                  .arg(ERROR_REGISTRY_CORRUPT));
        return ERROR_REGISTRY_CORRUPT;
    }

    // A failed statement: its error, and a damaged database marked.
    long failed(const QSqlError &error)
    {
        // Only a corruption code marks the database damaged; disk full, access denied and I/O
        // errors are traced and leave the connection open.
        const long code = errorFromSql(error);
        if (code == ERROR_REGISTRY_CORRUPT)
            return markDamaged(error.text());
        trace(QStringLiteral("%1 failed: %2 (%3)").arg(path, error.text()).arg(code));
        return code;
    }

    // Runs a one-off statement and answers ERROR_SUCCESS or the mapped error from failed.
    long exec(const QString &statement)
    {
        QSqlQuery query(db);
        if (!query.exec(statement))
            return failed(query.lastError());
        return ERROR_SUCCESS;
    }

    long openFile();
    long check();
    long prepareSchema();
    long importJsonHives();
    void keepJsonHivesAside();
    bool prepareStatements();
};

long RegistryDatabase::Private::openFile()
{
    // In a fresh root the registry folder may not exist yet, and SQLite creates the database file
    // but not its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    connection = QStringLiteral("platform-registry-%1").arg(++g_connectionCount);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isValid()) {
        trace(QStringLiteral("Qt's SQLite driver (QSQLITE) cannot be loaded"));
        close();
        return ERROR_REGISTRY_IO_FAILED;
    }
    db.setDatabaseName(path);
    // Another process's write transaction is waited for, not failed on.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db.open()) {
        // failed may already have marked the database damaged and closed it; close returns at once
        // on a closed connection.
        const long code = failed(db.lastError());
        close();
        return code;
    }
    // The order matters: the check must pass before the schema is touched, and the tables must
    // exist before the statements can be prepared against them.
    long result = check();
    if (result == ERROR_SUCCESS)
        result = prepareSchema();
    if (result == ERROR_SUCCESS && !prepareStatements())
        result = ERROR_REGISTRY_IO_FAILED;
    if (result != ERROR_SUCCESS) {
        // markDamaged has already closed a damaged database; every other failure closes here, so
        // the next open starts over.
        if (!damaged)
            close();
        return result;
    }
    // Taken after the schema work, this stamp lets open keep the connection while the path names
    // the same file.
    takeStamp();
    ++openCount;
    return ERROR_SUCCESS;
}

long RegistryDatabase::Private::check()
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        const long code = errorFromSql(query.lastError());
        if (code == ERROR_REGISTRY_CORRUPT)
            return markDamaged(query.lastError().text());
        return failed(query.lastError());
    }
    // quick_check answers a single row "ok" when it finds nothing, otherwise one row per problem,
    // and the rows are joined into the reason.
    QStringList problems;
    while (query.next())
        problems << query.value(0).toString();
    if (problems != QStringList{QStringLiteral("ok")})
        return markDamaged(problems.join(QStringLiteral("; ")));
    return ERROR_SUCCESS;
}

long RegistryDatabase::Private::prepareSchema()
{
    // A write-ahead log: readers never wait for a writer, and a commit is
    // one append and one sync.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // synchronous=FULL makes every commit wait for the sync to the disk; a failure here stops the
    // open.
    long result = exec(QStringLiteral("PRAGMA synchronous=FULL"));
    if (result != ERROR_SUCCESS)
        return result;
    // The write lock is taken before user_version is read, so two processes opening a fresh root
    // cannot both create the schema and import the same JSON hives: the second waits and then
    // reads the new version.
    result = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (result != ERROR_SUCCESS)
        return result;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        result = failed(query.lastError());
        exec(QStringLiteral("ROLLBACK"));
        return result;
    }
    const int version = query.value(0).toInt();
    query.finish();
    if (version < kSchemaVersion) {
        // Both tables are WITHOUT ROWID and keyed by hive and fold, so a key's rows and a fold
        // range are found through the key order. user_version is set in the same transaction, so
        // schema and import become visible together or not at all.
        const QString statements[] = {
            QStringLiteral("CREATE TABLE IF NOT EXISTS registry_keys (hive TEXT NOT NULL, fold TEXT NOT NULL, "
                           "path TEXT NOT NULL, PRIMARY KEY (hive, fold)) WITHOUT ROWID"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS registry_values (hive TEXT NOT NULL, fold TEXT NOT NULL, "
                           "position INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, "
                           "data BLOB NOT NULL, text TEXT, PRIMARY KEY (hive, fold, position)) WITHOUT ROWID"),
            QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion),
        };
        for (const QString &statement : statements) {
            result = exec(statement);
            if (result != ERROR_SUCCESS)
                break;
        }
        // Prepared here, ahead of openFile's own call, because the import needs the statements;
        // openFile's later call then returns early through prepared.
        if (result == ERROR_SUCCESS && !prepareStatements())
            result = ERROR_REGISTRY_IO_FAILED;
        if (result == ERROR_SUCCESS)
            result = importJsonHives();
        if (result != ERROR_SUCCESS) {
            // A corruption error during the import has already closed the connection through
            // markDamaged, so the rollback is only sent on an open connection.
            if (isOpen())
                exec(QStringLiteral("ROLLBACK"));
            return result;
        }
    }
    result = exec(QStringLiteral("COMMIT"));
    if (result != ERROR_SUCCESS) {
        if (isOpen())
            exec(QStringLiteral("ROLLBACK"));
        return result;
    }
    // The JSON files are renamed only after the commit, so a failed open leaves them in place for
    // the next attempt. This runs on every open, also when nothing was imported.
    keepJsonHivesAside();
    return ERROR_SUCCESS;
}

bool RegistryDatabase::Private::prepareStatements()
{
    // Prepares at most once per connection.
    if (prepared)
        return true;
    prepared = true;
    insertKey = QSqlQuery(db);
    insertValue = QSqlQuery(db);
    deleteValues = QSqlQuery(db);
    deleteKeyRange = QSqlQuery(db);
    deleteValueRange = QSqlQuery(db);
    // INSERT OR IGNORE lets write add every ancestor of a key without failing on rows that already
    // exist; value rows get no such clause, because write always deletes a key's values before
    // inserting them again.
    return insertKey.prepare(QStringLiteral("INSERT OR IGNORE INTO registry_keys (hive, fold, path) VALUES (?, ?, ?)"))
        && insertValue.prepare(QStringLiteral("INSERT INTO registry_values (hive, fold, position, name, type, data, "
                                              "text) VALUES (?, ?, ?, ?, ?, ?, ?)"))
        && deleteValues.prepare(QStringLiteral("DELETE FROM registry_values WHERE hive = ? AND fold = ?"))
        && deleteKeyRange.prepare(QStringLiteral("DELETE FROM registry_keys WHERE hive = ? AND (fold = ? OR "
                                                 "(fold >= ? AND fold < ?))"))
        && deleteValueRange.prepare(QStringLiteral("DELETE FROM registry_values WHERE hive = ? AND (fold = ? OR "
                                                   "(fold >= ? AND fold < ?))"));
}

long RegistryDatabase::Private::importJsonHives()
{
    const QDir folder(QFileInfo(path).absolutePath());
    // Sorted by name, so the hives import in a fixed order; only HKLM.json and the HKCU-*.json
    // files count as hives, chopped(5) dropping ".json".
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString hive = file.chopped(5);
        if (hive != QLatin1String("HKLM") && !hive.startsWith(QLatin1String("HKCU-")))
            continue;
        QFile in(folder.filePath(file));
        // An unreadable or malformed hive file stops the whole import, and prepareSchema then
        // rolls back the hives imported before it, so the database never holds part of the old
        // registry.
        if (!in.open(QIODevice::ReadOnly)) {
            trace(QStringLiteral("the hive file %1 cannot be read; nothing is imported").arg(in.fileName()));
            return ERROR_REGISTRY_CORRUPT;
        }
        const QByteArray bytes = in.readAll();
        if (bytes.isEmpty())
            continue; // an empty file holds no keys
        QJsonParseError parsed{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parsed);
        if (parsed.error != QJsonParseError::NoError || !doc.isObject()) {
            trace(QStringLiteral("the hive file %1 is damaged; nothing is imported and every call fails with %2 "
                                 "until it is mended")
                      .arg(in.fileName())
                      .arg(ERROR_REGISTRY_CORRUPT));
            return ERROR_REGISTRY_CORRUPT;
        }
        RegistryNode root;
        nodeFromJson(doc.object(), &root);
        // The whole hive is written as one subtree below its root.
        std::vector<std::pair<const RegistryNode *, QStringList>> pending{{&root, QStringList()}};
        // An explicit stack walks the tree depth first. The root, whose path is empty, gets no key
        // row, but its values are stored under the empty fold.
        while (!pending.empty()) {
            const auto [node, nodePath] = pending.back();
            pending.pop_back();
            const QString fold = foldOf(nodePath);
            if (!nodePath.isEmpty()) {
                insertKey.addBindValue(hive);
                insertKey.addBindValue(fold);
                insertKey.addBindValue(nodePath.join(QLatin1Char('\\')));
                if (!insertKey.exec())
                    return failed(insertKey.lastError());
            }
            for (int i = 0; i < node->values.size(); ++i) {
                const RegistryNode::Value &value = node->values.at(i);
                insertValue.addBindValue(hive);
                insertValue.addBindValue(fold);
                // position is the value's index in the node's list, which keeps the values in the
                // order loadHive reads them back.
                insertValue.addBindValue(i);
                insertValue.addBindValue(value.name);
                insertValue.addBindValue(qint64(value.type));
                insertValue.addBindValue(blob(value.data));
                insertValue.addBindValue(readableText(value));
                if (!insertValue.exec())
                    return failed(insertValue.lastError());
            }
            for (const auto &child : node->children)
                pending.emplace_back(child.get(), nodePath + QStringList{child->name});
        }
        trace(QStringLiteral("imported the hive file %1").arg(in.fileName()));
    }
    return ERROR_SUCCESS;
}

void RegistryDatabase::Private::keepJsonHivesAside()
{
    const QDir folder(QFileInfo(path).absolutePath());
    const QStringList files = folder.entryList({QStringLiteral("*.json"), QStringLiteral("*.json.lock")}, QDir::Files);
    for (const QString &file : files) {
        const QString from = folder.filePath(file);
        if (file.endsWith(QLatin1String(".lock"))) {
            QFile::remove(from); // the older build's lock files hold nothing
            continue;
        }
        QString to = from + QStringLiteral(".bak");
        // The first free name among .bak, .bak2, .bak3 and on is used, e.g. with HKLM.json.bak
        // already present the file becomes HKLM.json.bak2. Every *.json file in the folder is
        // renamed, not only hive files.
        for (int n = 2; QFileInfo::exists(to); ++n)
            to = from + QStringLiteral(".bak%1").arg(n);
        if (!QFile::rename(from, to))
            trace(QStringLiteral("cannot rename %1 to %2").arg(from, to));
    }
}

RegistryDatabase::RegistryDatabase()
    : d(std::make_unique<Private>())
{
}

RegistryDatabase::~RegistryDatabase()
{
    // Closes the connection so its Qt name is removed before d is destroyed.
    d->close();
}

QString RegistryDatabase::databasePath()
{
    return systemRootPath(QStringLiteral("registry/registry.db"));
}

long RegistryDatabase::open(bool create)
{
    // A different generation means the root was switched, even when the path reads the same.
    const quint64 generation = systemRootGeneration();
    const QString path = databasePath();
    const bool sameRoot = generation == d->generation && path == d->path;
    struct stat now {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &now) == 0;
    if (sameRoot && (d->isOpen() || d->damaged)) {
        // An open connection is kept while the path names the same file (device and inode); a
        // deleted or replaced file forces a reopen.
        if (d->isOpen() && exists && d->stampValid && sameFile(now, d->stamp))
            return ERROR_SUCCESS;
        // A damaged file is looked at again once it changed (mended or
        // replaced).
        if (d->damaged && exists == d->stampValid && (!exists || sameContents(now, d->stamp)))
            return ERROR_REGISTRY_CORRUPT;
    }
    // Every other case starts over: the old connection goes and the damaged flag is cleared, so
    // the file is checked afresh.
    d->close();
    d->generation = generation;
    d->path = path;
    d->damaged = false;
    // A read does not make the database: the registry of a fresh root is
    // empty until the first write.
    d->absent = !create && !exists
        && QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty();
    // Without create, a missing database with no JSON files beside it is not made; absent()
    // reports it, and every hive reads as empty.
    if (d->absent)
        return ERROR_SUCCESS;
    return d->openFile();
}

bool RegistryDatabase::absent() const
{
    return d->absent;
}

quint64 RegistryDatabase::openCount() const
{
    return d->openCount;
}

long RegistryDatabase::dataVersion(qint64 *version)
{
    // data_version belongs to this connection and changes when another connection commits, never
    // for this connection's own commits; two differing readings mean cached hives may be stale.
    QSqlQuery query(d->db);
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return d->failed(query.lastError());
    *version = query.value(0).toLongLong();
    return ERROR_SUCCESS;
}

long RegistryDatabase::loadHive(const QString &hive, RegistryNode *root)
{
    // root is emptied before any query, so a failed load leaves an empty tree.
    root->values.clear();
    root->children.clear();
    QHash<QString, RegistryNode *> byFold;
    byFold.insert(QString(), root);
    QSqlQuery keys(d->db);
    keys.setForwardOnly(true);
    // Ordered by fold, a key follows its parent ("a" before "a\b").
    keys.prepare(QStringLiteral("SELECT fold, path FROM registry_keys WHERE hive = ? ORDER BY fold"));
    keys.addBindValue(hive);
    if (!keys.exec())
        return d->failed(keys.lastError());
    while (keys.next()) {
        const QStringList parts = keys.value(1).toString().split(QLatin1Char('\\'));
        RegistryNode *node = root;
        // Each part reuses an existing child or adds one, so a key whose parent row is missing
        // still gets its parent nodes, without values.
        for (const QString &part : parts) {
            RegistryNode *next = node->child(part);
            node = next ? next : node->addChild(part);
        }
        // Maps each fold to its node, so the values find their key without walking the path again.
        byFold.insert(keys.value(0).toString(), node);
    }
    QSqlQuery values(d->db);
    values.setForwardOnly(true);
    values.prepare(QStringLiteral("SELECT fold, name, type, data FROM registry_values WHERE hive = ? "
                                  "ORDER BY fold, position"));
    values.addBindValue(hive);
    if (!values.exec())
        return d->failed(values.lastError());
    while (values.next()) {
        RegistryNode *node = byFold.value(values.value(0).toString());
        if (!node)
            continue; // a value of a key that has no row
        // Values arrive in position order, so each key's list keeps the order write stored.
        node->values.append({values.value(1).toString(), quint32(values.value(2).toLongLong()),
                             values.value(3).toByteArray()});
    }
    return ERROR_SUCCESS;
}

long RegistryDatabase::begin()
{
    // Resets the byte count and takes the write lock at once; other writers wait up to the busy
    // timeout.
    d->pendingBytes = 0;
    return d->exec(QStringLiteral("BEGIN IMMEDIATE"));
}

long RegistryDatabase::commit()
{
    // What the transaction wrote goes through the disk-space limit, so that
    // a registry write fails on a "full disk" like every other write.
    if (d->pendingBytes > 0 && !chargeDiskWrite(d->pendingBytes + 4096)) {
        trace(QStringLiteral("%1: the disk is full").arg(d->path));
        rollback();
        return ERROR_DISK_FULL;
    }
    d->pendingBytes = 0;
    const long result = d->exec(QStringLiteral("COMMIT"));
    // A failed COMMIT is rolled back so the connection is not left inside the transaction.
    if (result != ERROR_SUCCESS)
        rollback();
    return result;
}

void RegistryDatabase::rollback()
{
    d->pendingBytes = 0;
    if (!d->isOpen())
        return;
    QSqlQuery query(d->db);
    query.exec(QStringLiteral("ROLLBACK")); // fails harmlessly when SQLite already rolled back
}

long RegistryDatabase::write(const QString &hive, RegistryNode &root, const RegistryTouch &touch)
{
    if (!d->isOpen())
        return ERROR_REGISTRY_IO_FAILED;
    auto addKey = [this, &hive](const QString &fold, const QString &path) {
        d->insertKey.addBindValue(hive);
        d->insertKey.addBindValue(fold);
        d->insertKey.addBindValue(path);
        // An estimate: two bytes per character of fold and path plus the hive name, e.g. hive
        // "HKLM" with fold and path "A\B" counts 2*(3+3)+4 = 16.
        d->pendingBytes += 2 * (fold.size() + path.size()) + hive.size();
        return d->insertKey.exec();
    };
    auto addValues = [this, &hive](const QString &fold, const RegistryNode &node) {
        for (int i = 0; i < node.values.size(); ++i) {
            const RegistryNode::Value &value = node.values.at(i);
            d->insertValue.addBindValue(hive);
            d->insertValue.addBindValue(fold);
            d->insertValue.addBindValue(i);
            d->insertValue.addBindValue(value.name);
            d->insertValue.addBindValue(qint64(value.type));
            d->insertValue.addBindValue(blob(value.data));
            const QVariant text = readableText(value);
            d->insertValue.addBindValue(text);
            // Counts fold characters, two bytes per name character, the data bytes and the
            // readable text's characters.
            d->pendingBytes += fold.size() + 2 * value.name.size() + value.data.size() + text.toString().size();
            if (!d->insertValue.exec())
                return false;
        }
        return true;
    };

    // The stored spelling of the part of the path that exists.
    QStringList canonical;
    // The walk stops at the first part that does not exist: node is then null and canonical holds
    // only the existing prefix, e.g. Software\New with only Software present gives canonical
    // [Software] and a null node.
    RegistryNode *node = &root;
    for (const QString &part : touch.path) {
        node = node->child(part);
        if (!node)
            break;
        canonical << node->name;
    }
    // fold is built from touch.path as the caller spelled it; folding makes it match the stored
    // fold whatever the case.
    const QString fold = foldOf(touch.path);
    switch (touch.kind) {
    case RegistryTouch::Keys:
        // Adds a row for every existing ancestor and the key itself with the stored spelling, e.g.
        // A\B\C gives rows for A, A\B and A\B\C; rows already present are ignored.
        for (int i = 1; i <= canonical.size(); ++i) {
            const QStringList prefix = canonical.mid(0, i);
            if (!addKey(foldOf(prefix), prefix.join(QLatin1Char('\\'))))
                return d->failed(d->insertKey.lastError());
        }
        return ERROR_SUCCESS;
    case RegistryTouch::Values:
        // Replaces the key's whole value list: every row goes, then the node's current values are
        // inserted with fresh positions; a key missing from root is left without values.
        d->deleteValues.addBindValue(hive);
        d->deleteValues.addBindValue(fold);
        if (!d->deleteValues.exec())
            return d->failed(d->deleteValues.lastError());
        if (node && !addValues(fold, *node))
            return d->failed(d->insertValue.lastError());
        return ERROR_SUCCESS;
    case RegistryTouch::Subtree: {
        if (fold.isEmpty()) {
            // The hive's root has no row: its subtree is the whole hive.
            for (const char *table : {"registry_keys", "registry_values"}) {
                QSqlQuery query(d->db);
                query.prepare(QStringLiteral("DELETE FROM %1 WHERE hive = ?").arg(QLatin1String(table)));
                query.addBindValue(hive);
                if (!query.exec())
                    return d->failed(query.lastError());
            }
        } else {
            // A key's subtree is its own row and every fold from fold + '\'
            // up to (not including) fold + ']', the character after '\'.
            for (QSqlQuery *query : {&d->deleteKeyRange, &d->deleteValueRange}) {
                query->addBindValue(hive);
                query->addBindValue(fold);
                // E.g. fold "a\b" removes "a\b" itself and every fold from "a\b\" up to "a\b]",
                // such as "a\b\c", but not "a\bc".
                query->addBindValue(fold + QLatin1Char('\\'));
                query->addBindValue(fold + QLatin1Char(']'));
                if (!query->exec())
                    return d->failed(query->lastError());
            }
        }
        // A flat 64 bytes is counted for the deletions.
        d->pendingBytes += 64;
        // A key that no longer exists in root leaves its subtree deleted.
        if (!node)
            return ERROR_SUCCESS;
        // The subtree is written again from root's node with the stored spelling, depth first; its
        // ancestors lie outside the deleted range and keep their rows.
        std::vector<std::pair<const RegistryNode *, QStringList>> pending{{node, canonical}};
        while (!pending.empty()) {
            const auto [current, path] = pending.back();
            pending.pop_back();
            const QString currentFold = foldOf(path);
            if (!path.isEmpty() && !addKey(currentFold, path.join(QLatin1Char('\\'))))
                return d->failed(d->insertKey.lastError());
            if (!addValues(currentFold, *current))
                return d->failed(d->insertValue.lastError());
            for (const auto &child : current->children)
                pending.emplace_back(child.get(), path + QStringList{child->name});
        }
        return ERROR_SUCCESS;
    }
    }
    return ERROR_SUCCESS;
}

} // namespace platform
