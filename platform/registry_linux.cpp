/*
 * Keeps registry keys and values in JSON hive files below the system root: one file for
 * HKEY_LOCAL_MACHINE and one per session identity for HKEY_CURRENT_USER. Handles map to an OpenKey
 * that records the hive file, the key path, the access asked for, whether the key is a machine
 * key, and an optional transaction. Reads go through treeFor, which rereads a cached Hive when its
 * file or the system root generation changed. Writes go through change: without a transaction it
 * runs modify under the hive's lock file and saves, and with one it edits a private clone and
 * records the step to replay at commit. Every call on a hive or handle holds m_mutex.
 */
#include "registry_linux.h"

#include "errors.h"
#include "session.h"
#include "sysroot.h"
#include "system.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutexLocker>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

// A key in memory. Values keep the order they were made in, and children are kept sorted without
// regard to case by addChild's insertion, while lookups by name scan linearly.
struct LinuxRegistry::Node
{
    QString name;
    struct Value
    {
        QString name;
        quint32 type = REG_NONE;
        QByteArray data;
    };
    QVector<Value> values;
    std::vector<std::unique_ptr<Node>> children; // sorted by name, case-insensitive

    // Returns the first child whose name equals childName ignoring case, or null when there is
    // none.
    Node *child(const QString &childName) const
    {
        for (const auto &c : children) {
            if (c->name.compare(childName, Qt::CaseInsensitive) == 0)
                return c.get();
        }
        return nullptr;
    }

    Node *addChild(const QString &childName)
    {
        auto node = std::make_unique<Node>();
        node->name = childName;
        Node *raw = node.get();
        // The insert position keeps children sorted case-insensitively, so RegEnumKeyEx and the
        // saved JSON list keys in that order whatever order they were created in.
        auto pos = std::lower_bound(children.begin(), children.end(), childName,
                                    [](const std::unique_ptr<Node> &n, const QString &key) {
                                        return n->name.compare(key, Qt::CaseInsensitive) < 0;
                                    });
        children.insert(pos, std::move(node));
        return raw;
    }

    // Removes the first case-insensitive match and everything below it, and answers false when
    // there is no match, which RegDeleteTree turns into ERROR_FILE_NOT_FOUND.
    bool removeChild(const QString &childName)
    {
        for (auto it = children.begin(); it != children.end(); ++it) {
            if ((*it)->name.compare(childName, Qt::CaseInsensitive) == 0) {
                children.erase(it);
                return true;
            }
        }
        return false;
    }

    // Returns the first value whose name matches ignoring case, or -1. If a file holds two names
    // that differ only in case, only the first can be reached by name, though RegEnumValue still
    // lists both.
    int valueIndex(const QString &valueName) const
    {
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].name.compare(valueName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

// The cached state of one hive file; rootGeneration and stamp decide whether refresh may keep root
// or must read the file again.
struct LinuxRegistry::Hive
{
    QString file;
    // The systemRootGeneration value at the last load; any other value forces a reread.
    quint64 rootGeneration = 0;
    bool loaded = false;
    // The file's stat from the last read or write; stampValid is false when the file did not exist
    // then.
    struct stat stamp {};
    bool stampValid = false;
    // The file exists but is not a hive this stand-in wrote: it is never
    // replaced, and every call on the hive fails until it is mended.
    bool damaged = false;
    Node root;
};

// What a transaction changed so far: per hive file, a copy of the hive
// with the changes made, and the changes themselves in order, for replay
// on the file's newest state at commit.
struct LinuxRegistry::Transaction
{
    struct HiveChanges
    {
        // A clone of the hive taken at the transaction's first change to this file; reads through
        // a transacted handle see it instead of the shared cache.
        std::unique_ptr<Node> tree;
        // Only the changes that succeeded and reported a change, in call order.
        std::vector<Change> changes;
    };
    // Cleared by commit and rollback; the entry stays in m_transactions until CloseTransaction
    // erases it.
    bool active = true;
    std::map<QString, HiveChanges> hives;
};

namespace {

// Deep copy; children are copied in their order, so the clone keeps the sorted invariant.
std::unique_ptr<LinuxRegistry::Node> cloneNode(const LinuxRegistry::Node &node)
{
    auto copy = std::make_unique<LinuxRegistry::Node>();
    copy->name = node.name;
    copy->values = node.values;
    copy->children.reserve(node.children.size());
    for (const auto &child : node.children)
        copy->children.push_back(cloneNode(*child));
    return copy;
}

// The stored spelling of each part of a path that exists below root.
QStringList canonicalPath(LinuxRegistry::Node *root, const QStringList &path)
{
    // Once a part is missing, walk stays null and the remaining parts keep the caller's spelling.
    // With Software\Foo stored, software\foo\bar gives Software\Foo\bar.
    QStringList canonical;
    LinuxRegistry::Node *walk = root;
    for (const QString &part : path) {
        walk = walk ? walk->child(part) : nullptr;
        canonical.append(walk ? walk->name : part);
    }
    return canonical;
}

// Makes a rename in folder durable: the folder's entries go to the disk.
bool syncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail when folder is not a directory; the answer is fsync's
    // success.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Answers null for any other type, and valueToJson then writes the type as a number.
const char *typeName(quint32 type)
{
    switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    default: return nullptr;
    }
}

quint32 typeFromJson(const QJsonValue &v)
{
    // A numeric type is taken as the raw type; an unknown type name falls back to REG_NONE.
    if (v.isDouble())
        return quint32(v.toDouble());
    const QString name = v.toString();
    for (quint32 t : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ}) {
        if (name == QLatin1String(typeName(t)))
            return t;
    }
    return REG_NONE;
}

QString utf16Text(const QByteArray &data)
{
    QString text;
    // Little-endian pairs: bytes 41 00 42 00 give "AB". A trailing odd byte is dropped, which is
    // why valueToJson calls this only on even sizes.
    for (int i = 0; i + 1 < data.size(); i += 2)
        text.append(QChar(char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8))));
    return text;
}

QByteArray utf16Bytes(const QString &text)
{
    QByteArray data;
    for (QChar c : text) {
        // Low byte first: 'A' (0x41) becomes 41 00, the inverse of utf16Text.
        data.append(char(c.unicode() & 0xFF));
        data.append(char(c.unicode() >> 8));
    }
    return data;
}

// Values are written in a readable form where the bytes allow it: strings as
// text, DWORDs as numbers, anything else as hex.
QJsonObject valueToJson(const LinuxRegistry::Node::Value &value)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), value.name);
    if (const char *name = typeName(value.type))
        o.insert(QStringLiteral("type"), QLatin1String(name));
    else
        o.insert(QStringLiteral("type"), double(value.type));
    // Text of odd length goes to hex, so no byte is lost in the round trip.
    const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
    if (text && value.data.size() % 2 == 0) {
        QString s = utf16Text(value.data);
        // For REG_SZ, the data "A\0" is written as text "A". Data without the final zero is
        // flagged unterminated so that the read does not add one. REG_MULTI_SZ text keeps all its
        // zeros as they are.
        const bool terminated = s.endsWith(QChar(0));
        if (terminated && value.type != REG_MULTI_SZ)
            s.chop(1);
        o.insert(QStringLiteral("text"), s);
        if (!terminated && value.type != REG_MULTI_SZ)
            o.insert(QStringLiteral("unterminated"), true);
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        quint32 dword = 0;
        regDwordFromData(value.data, &dword);
        o.insert(QStringLiteral("dword"), double(dword));
    } else {
        o.insert(QStringLiteral("hex"), QString::fromLatin1(value.data.toHex()));
    }
    return o;
}

// The field that is present picks the decoding: text, then dword, then hex. An object with none of
// them yields empty data.
LinuxRegistry::Node::Value valueFromJson(const QJsonObject &o)
{
    LinuxRegistry::Node::Value value;
    value.name = o.value(QStringLiteral("name")).toString();
    value.type = typeFromJson(o.value(QStringLiteral("type")));
    if (o.contains(QStringLiteral("text"))) {
        QString s = o.value(QStringLiteral("text")).toString();
        // Restores the terminator chop removed: text "A" becomes 41 00 00 00.
        if (value.type != REG_MULTI_SZ && !o.value(QStringLiteral("unterminated")).toBool())
            s.append(QChar(0));
        value.data = utf16Bytes(s);
    } else if (o.contains(QStringLiteral("dword"))) {
        value.data = regDwordData(quint32(o.value(QStringLiteral("dword")).toDouble()));
    } else {
        value.data = QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
    }
    return value;
}

// Empty values and keys arrays are left out, and nodeFromJson reads a missing array as empty.
QJsonObject nodeToJson(const LinuxRegistry::Node &node)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), node.name);
    if (!node.values.isEmpty()) {
        QJsonArray values;
        for (const auto &v : node.values)
            values.append(valueToJson(v));
        o.insert(QStringLiteral("values"), values);
    }
    if (!node.children.empty()) {
        QJsonArray keys;
        for (const auto &c : node.children)
            keys.append(nodeToJson(*c));
        o.insert(QStringLiteral("keys"), keys);
    }
    return o;
}

// Values are appended in file order without checking for duplicates. A child with an empty name,
// or one whose name matches an earlier sibling ignoring case, is skipped with its whole subtree,
// so the first one wins.
void nodeFromJson(const QJsonObject &o, LinuxRegistry::Node *node)
{
    node->name = o.value(QStringLiteral("name")).toString();
    const QJsonArray values = o.value(QStringLiteral("values")).toArray();
    for (const QJsonValue &v : values)
        node->values.append(valueFromJson(v.toObject()));
    const QJsonArray keys = o.value(QStringLiteral("keys")).toArray();
    for (const QJsonValue &k : keys) {
        const QJsonObject child = k.toObject();
        const QString childName = child.value(QStringLiteral("name")).toString();
        if (childName.isEmpty() || node->child(childName))
            continue;
        nodeFromJson(child, node->addChild(childName));
    }
}

// A registry path splits at '\'; a leading '\' is invalid, a trailing one is
// ignored. An empty path means the key itself.
bool splitPath(const QString &subKey, QStringList *parts)
{
    // Beyond the rules above, an empty part in the middle ("A\\B") and any part longer than 255
    // characters make the path invalid. "A\B\" gives A and B.
    parts->clear();
    if (subKey.isEmpty())
        return true;
    if (subKey.startsWith(QLatin1Char('\\')))
        return false;
    const QStringList raw = subKey.split(QLatin1Char('\\'));
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i].isEmpty()) {
            if (i == raw.size() - 1)
                break;
            return false;
        }
        if (raw[i].size() > 255)
            return false;
        parts->append(raw[i]);
    }
    return true;
}

// Any character other than a letter, a digit, '-', '_' or '.' becomes '_', so "a b/c" gives
// "a_b_c"; an empty identity gives "default".
QString safeFilePart(const QString &identity)
{
    QString out;
    for (QChar c : identity) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            out.append(c);
        else
            out.append(QLatin1Char('_'));
    }
    return out.isEmpty() ? QStringLiteral("default") : out;
}

// An empty path returns root itself.
LinuxRegistry::Node *findNode(LinuxRegistry::Node *root, const QStringList &path)
{
    LinuxRegistry::Node *node = root;
    for (const QString &part : path) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// Device, inode, size and modification time to the nanosecond must all match. A save by rename
// gives a new inode, so a write by another process is seen even within the same tick.
bool sameStamp(const struct stat &a, const struct stat &b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_dev == b.st_dev;
}

} // namespace

LinuxRegistry::LinuxRegistry() = default;
LinuxRegistry::~LinuxRegistry() = default;

// Searches by exact file string and creates an unloaded entry on first use. Entries are never
// removed, and each is held by unique_ptr, so a returned reference stays valid as m_hives grows.
LinuxRegistry::Hive &LinuxRegistry::hive(const QString &file)
{
    for (auto &h : m_hives) {
        if (h->file == file)
            return *h;
    }
    m_hives.push_back(std::make_unique<Hive>());
    m_hives.back()->file = file;
    return *m_hives.back();
}

// Answers false only for a damaged hive. A missing file is an empty hive and answers true.
bool LinuxRegistry::refresh(Hive &h)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(h.file);
    const bool exists = ::stat(native.constData(), &st) == 0;
    // The cache is kept only when the generation is unchanged and the file is either still absent
    // or unchanged since the last read or write.
    if (h.loaded && h.rootGeneration == systemRootGeneration()) {
        if (!exists && !h.stampValid)
            return !h.damaged;
        if (exists && h.stampValid && sameStamp(st, h.stamp))
            return !h.damaged;
    }
    // The tree is reset before reading, so a parse failure leaves an empty root marked damaged.
    // Because loaded is set, later calls fail at once until the file's stamp changes.
    h.root = Node();
    h.loaded = true;
    h.damaged = false;
    h.rootGeneration = systemRootGeneration();
    h.stampValid = exists;
    if (exists)
        h.stamp = st;
    if (!exists)
        return true;
    QFile file(h.file);
    QJsonParseError parsed{};
    QJsonDocument doc;
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    if (opened && bytes.isEmpty())
        return true; // an empty file holds no keys to lose
    if (opened)
        doc = QJsonDocument::fromJson(bytes, &parsed);
    // A file that cannot be opened, is not JSON, or whose top level is not an object marks the
    // hive damaged.
    if (!opened || parsed.error != QJsonParseError::NoError || !doc.isObject()) {
        h.damaged = true;
        session()->OutputDebugString(QStringLiteral("Registry: the hive file %1 cannot be read; it is kept as it "
                                                    "is and calls on the hive fail with %2\n")
                                         .arg(h.file)
                                         .arg(ERROR_REGISTRY_CORRUPT));
        return false;
    }
    nodeFromJson(doc.object(), &h.root);
    return true;
}

// Writes the whole tree, not just the part a change touched. Recording the new stamp keeps the
// next refresh from rereading this process's own write.
bool LinuxRegistry::save(Hive &h, bool durable)
{
    // QSaveFile writes a new file, flushes it to the disk and renames it
    // over the old one.
    QSaveFile file(h.file);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(nodeToJson(h.root)).toJson(QJsonDocument::Indented));
    if (!file.commit())
        return false;
    // A durable save also syncs the folder so that the rename survives a crash; CommitTransaction
    // asks for this.
    if (durable && !syncFolder(QFileInfo(h.file).absolutePath()))
        return false;
    struct stat st {};
    const QByteArray native = QFile::encodeName(h.file);
    h.stampValid = ::stat(native.constData(), &st) == 0;
    if (h.stampValid)
        h.stamp = st;
    return true;
}

// Runs one change of a hive under the hive's lock file on its newest state
// and writes the result back. The change answers an error code; nothing is
// written unless it answers ERROR_SUCCESS and reports a change.
long LinuxRegistry::modify(const QString &hiveFile, const Change &change, bool durable)
{
    // The folder is made first so that both the lock file and the hive can be created on the first
    // write.
    QDir().mkpath(QFileInfo(hiveFile).absolutePath());
    QLockFile lock(hiveFile + QStringLiteral(".lock"));
    // A lock file older than 30 s counts as stale and may be taken over; waiting more than 30 s
    // answers ERROR_WRITE_FAULT.
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(30000))
        return ERROR_WRITE_FAULT;
    Hive &h = hive(hiveFile);
    // Force a fresh read: another process may have written in the same tick.
    h.loaded = false;
    // A hive that cannot be read is never overwritten by a near-empty one.
    if (!refresh(h))
        return ERROR_REGISTRY_CORRUPT;
    bool changed = false;
    // The change edits the cached root in place, which is why failure paths below mark it
    // unloaded.
    const long rc = change(h.root, &changed);
    if (rc != ERROR_SUCCESS) {
        // A change that failed half-way (a transaction's replay) must not
        // leave its part in the tree the next read sees.
        h.loaded = false;
        return rc;
    }
    // If the write fails, the next read drops the in-memory edit and rereads the file, so the
    // cache never shows what did not reach the disk.
    if (changed && !save(h, durable)) {
        h.loaded = false;
        return ERROR_WRITE_FAULT;
    }
    return rc;
}

// Without a transaction the change is written at once. With one, the first change to a hive clones
// that hive's current state, and every later change in the same transaction edits the clone.
long LinuxRegistry::change(const OpenKey &target, const Change &change)
{
    if (!target.transaction)
        return modify(target.hiveFile, change);
    const auto found = m_transactions.find(target.transaction);
    if (found == m_transactions.end() || !found->second->active)
        return ERROR_TRANSACTION_NOT_ACTIVE;
    Transaction::HiveChanges &changes = found->second->hives[target.hiveFile];
    if (!changes.tree) {
        Hive &h = hive(target.hiveFile);
        if (!refresh(h))
            return ERROR_REGISTRY_CORRUPT;
        changes.tree = cloneNode(h.root);
    }
    bool changed = false;
    const long rc = change(*changes.tree, &changed);
    if (rc == ERROR_SUCCESS && changed)
        changes.changes.push_back(change);
    return rc;
}

// A transacted handle sees its clone once the transaction has changed that hive; before that, and
// for all other handles, it sees the shared cache refreshed from the file.
LinuxRegistry::Node *LinuxRegistry::treeFor(const OpenKey &target, long *error)
{
    if (target.transaction) {
        const auto found = m_transactions.find(target.transaction);
        if (found == m_transactions.end() || !found->second->active) {
            *error = ERROR_TRANSACTION_NOT_ACTIVE;
            return nullptr;
        }
        const auto changes = found->second->hives.find(target.hiveFile);
        if (changes != found->second->hives.end() && changes->second.tree)
            return changes->second.tree.get();
    }
    Hive &h = hive(target.hiveFile);
    if (!refresh(h)) {
        *error = ERROR_REGISTRY_CORRUPT;
        return nullptr;
    }
    return &h.root;
}

// Existence of the path is not checked here. An open handle's OpenKey is copied, its transaction
// and access included, and subKey's parts are appended to its path.
bool LinuxRegistry::resolve(RegKey key, const QString &subKey, OpenKey *out, long *error)
{
    QStringList parts;
    if (!splitPath(subKey, &parts)) {
        *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    // The predefined roots resolve with full access; machine marks keys that need an administrator
    // to change.
    if (key == HKEY_LOCAL_MACHINE) {
        out->hiveFile = systemRootPath(QStringLiteral("registry/HKLM.json"));
        out->path = parts;
        out->access = KEY_ALL_ACCESS;
        out->machine = true;
        out->transaction = 0;
        return true;
    }
    if (key == HKEY_CURRENT_USER) {
        out->hiveFile = systemRootPath(QStringLiteral("registry/HKCU-%1.json")
                                           .arg(safeFilePart(session()->CurrentIdentity())));
        out->path = parts;
        out->access = KEY_ALL_ACCESS;
        out->machine = false;
        out->transaction = 0;
        return true;
    }
    auto it = m_open.constFind(key);
    if (it == m_open.constEnd()) {
        *error = ERROR_INVALID_HANDLE;
        return false;
    }
    *out = it.value();
    out->path += parts;
    return true;
}

// The key is made through change, then its tree is looked up again to record the stored spelling
// in a new handle.
long LinuxRegistry::createKey(RegKey key, const QString &subKey, quint32 access, const RegTransaction *transaction,
                              RegKey *result, bool *created)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, subKey, &target, &error))
        return error;
    if (transaction)
        target.transaction = *transaction;
    if (target.machine && !system()->IsUserAnAdmin())
        return ERROR_ACCESS_DENIED;
    // Through an opened handle, making a subkey needs KEY_CREATE_SUB_KEY, while an empty subKey
    // only opens the key again; the predefined roots skip this check.
    if (key != HKEY_LOCAL_MACHINE && key != HKEY_CURRENT_USER && !subKey.isEmpty()
        && !(m_open.value(key).access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    // Set by the change when it makes the key (a replay sets it again).
    const auto isNew = std::make_shared<bool>(false);
    const QStringList path = target.path;
    // Parts that already exist are matched ignoring case and keep their stored spelling; only
    // missing parts are added, and only then is the change reported.
    error = change(target, [path, isNew](Node &root, bool *changed) {
        Node *node = &root;
        for (const QString &part : path) {
            Node *next = node->child(part);
            if (!next) {
                next = node->addChild(part);
                *isNew = true;
                *changed = true;
            }
            node = next;
        }
        return long(ERROR_SUCCESS);
    });
    if (error != ERROR_SUCCESS)
        return error;
    // The tree the key now lives in gives the stored spelling.
    Node *root = treeFor(target, &error);
    if (!root)
        return error;
    // Without a transaction, the lock is released after the write and treeFor rereads the file, so
    // another process may already have deleted the key.
    if (!findNode(root, path))
        return ERROR_KEY_DELETED;
    target.path = canonicalPath(root, path);
    target.access = access;
    // Handles only ever count up and are not reused after RegCloseKey.
    const RegKey handle = m_nextHandle++;
    m_open.insert(handle, target);
    *result = handle;
    // In a transaction this tells whether the key was new in the clone, not in the file.
    if (created)
        *created = *isNew;
    return ERROR_SUCCESS;
}

long LinuxRegistry::RegCreateKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result,
                                   bool *created)
{
    return createKey(key, subKey, access, nullptr, result, created);
}

long LinuxRegistry::RegCreateKeyTransacted(RegKey key, const QString &subKey, quint32 access,
                                           RegTransaction transaction, RegKey *result, bool *created)
{
    return createKey(key, subKey, access, &transaction, result, created);
}

// Opening for reading needs no rights. Writing to a machine key needs an administrator, and the
// access asked for is then stored in the handle for later checks.
long LinuxRegistry::openKey(RegKey key, const QString &subKey, quint32 access, const RegTransaction *transaction,
                            RegKey *result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, subKey, &target, &error))
        return error;
    if (transaction)
        target.transaction = *transaction;
    const quint32 writeBits = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
    if (target.machine && (access & writeBits) && !system()->IsUserAnAdmin())
        return ERROR_ACCESS_DENIED;
    Node *root = treeFor(target, &error);
    if (!root)
        return error;
    if (!findNode(root, target.path))
        return ERROR_FILE_NOT_FOUND;
    // Keep the stored spelling of each part so that the handle survives
    // lookups that differ only in case.
    target.path = canonicalPath(root, target.path);
    target.access = access;
    const RegKey handle = m_nextHandle++;
    m_open.insert(handle, target);
    *result = handle;
    return ERROR_SUCCESS;
}

long LinuxRegistry::RegOpenKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result)
{
    return openKey(key, subKey, access, nullptr, result);
}

long LinuxRegistry::RegOpenKeyTransacted(RegKey key, const QString &subKey, quint32 access,
                                         RegTransaction transaction, RegKey *result)
{
    return openKey(key, subKey, access, &transaction, result);
}

// The predefined roots are never in m_open, so closing them always succeeds.
long LinuxRegistry::RegCloseKey(RegKey key)
{
    QMutexLocker lock(&m_mutex);
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    return m_open.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// An empty subKey resolves to the handle's own path. A key deleted since the handle was opened
// answers ERROR_KEY_DELETED; null type or data pointers are simply not filled.
long LinuxRegistry::RegQueryValueEx(RegKey key, const QString &valueName, quint32 *type, QByteArray *data)
{
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, QString(), &target, &error))
        return error;
    if (!(target.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Node *root = treeFor(target, &error);
    if (!root)
        return error;
    Node *node = findNode(root, target.path);
    if (!node)
        return ERROR_KEY_DELETED;
    const int index = node->valueIndex(valueName);
    if (index < 0)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = node->values[index].type;
    if (data)
        *data = node->values[index].data;
    return ERROR_SUCCESS;
}

// A value matched ignoring case keeps its stored name and its position, and only its type and data
// change; a new name is appended at the end.
long LinuxRegistry::RegSetValueEx(RegKey key, const QString &valueName, quint32 type, const QByteArray &data)
{
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, QString(), &target, &error))
        return error;
    if (!(target.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (target.machine && !system()->IsUserAnAdmin())
        return ERROR_ACCESS_DENIED;
    // Names longer than 16383 characters are refused before any file is touched.
    if (valueName.size() > 16383)
        return ERROR_INVALID_PARAMETER;
    const QStringList path = target.path;
    return change(target, [path, valueName, type, data](Node &root, bool *changed) {
        Node *node = findNode(&root, path);
        if (!node)
            return long(ERROR_KEY_DELETED);
        const int index = node->valueIndex(valueName);
        if (index >= 0) {
            node->values[index].type = type;
            node->values[index].data = data;
        } else {
            node->values.append({valueName, type, data});
        }
        *changed = true;
        return long(ERROR_SUCCESS);
    });
}

// Removing a value shifts the later values down one place, so indices used with RegEnumValue
// change.
long LinuxRegistry::RegDeleteValue(RegKey key, const QString &valueName)
{
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, QString(), &target, &error))
        return error;
    if (!(target.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (target.machine && !system()->IsUserAnAdmin())
        return ERROR_ACCESS_DENIED;
    const QStringList path = target.path;
    return change(target, [path, valueName](Node &root, bool *changed) {
        Node *node = findNode(&root, path);
        if (!node)
            return long(ERROR_KEY_DELETED);
        const int index = node->valueIndex(valueName);
        if (index < 0)
            return long(ERROR_FILE_NOT_FOUND);
        node->values.remove(index);
        *changed = true;
        return long(ERROR_SUCCESS);
    });
}

// Only a key without subkeys may be deleted, and its values go with it; a key that has subkeys
// answers ERROR_ACCESS_DENIED.
long LinuxRegistry::RegDeleteKey(RegKey key, const QString &subKey)
{
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, subKey, &target, &error))
        return error;
    if (target.path.isEmpty())
        return ERROR_ACCESS_DENIED; // a hive's root cannot be deleted
    if (target.machine && !system()->IsUserAnAdmin())
        return ERROR_ACCESS_DENIED;
    const QStringList path = target.path;
    return change(target, [path](Node &root, bool *changed) {
        // With path A, B, C the parent is found at A\B and C is looked up below it.
        Node *parent = findNode(&root, path.mid(0, path.size() - 1));
        Node *node = parent ? parent->child(path.last()) : nullptr;
        if (!node)
            return long(ERROR_FILE_NOT_FOUND);
        if (!node->children.empty())
            return long(ERROR_ACCESS_DENIED);
        parent->removeChild(path.last());
        *changed = true;
        return long(ERROR_SUCCESS);
    });
}

// An empty subKey empties the handle's own key, values and subkeys alike, but keeps the key;
// otherwise the named key is removed with everything below it.
long LinuxRegistry::RegDeleteTree(RegKey key, const QString &subKey)
{
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, subKey, &target, &error))
        return error;
    if (target.machine && !system()->IsUserAnAdmin())
        return ERROR_ACCESS_DENIED;
    const QStringList path = target.path;
    // A predefined root with an empty subKey has an empty path, so the call empties the whole
    // hive.
    const bool emptyKey = path.isEmpty() || subKey.isEmpty();
    return change(target, [path, emptyKey](Node &root, bool *changed) {
        if (emptyKey) {
            Node *node = findNode(&root, path);
            if (!node)
                return long(ERROR_KEY_DELETED);
            node->children.clear();
            node->values.clear();
            *changed = true;
            return long(ERROR_SUCCESS);
        }
        Node *parent = findNode(&root, path.mid(0, path.size() - 1));
        if (!parent || !parent->removeChild(path.last()))
            return long(ERROR_FILE_NOT_FOUND);
        *changed = true;
        return long(ERROR_SUCCESS);
    });
}

// Indexes the children in case-insensitive sorted order. Each call reads the tree anew, so a
// change between calls shifts the indices; an index past the end answers ERROR_NO_MORE_ITEMS.
long LinuxRegistry::RegEnumKeyEx(RegKey key, quint32 index, QString *name)
{
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, QString(), &target, &error))
        return error;
    if (!(target.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    Node *root = treeFor(target, &error);
    if (!root)
        return error;
    Node *node = findNode(root, target.path);
    if (!node)
        return ERROR_KEY_DELETED;
    if (index >= node->children.size())
        return ERROR_NO_MORE_ITEMS;
    if (name)
        *name = node->children[index]->name;
    return ERROR_SUCCESS;
}

// Enumerates values in creation order, so indices follow appends and removals.
long LinuxRegistry::RegEnumValue(RegKey key, quint32 index, QString *name, quint32 *type, QByteArray *data)
{
    QMutexLocker lock(&m_mutex);
    OpenKey target;
    long error = ERROR_SUCCESS;
    if (!resolve(key, QString(), &target, &error))
        return error;
    if (!(target.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Node *root = treeFor(target, &error);
    if (!root)
        return error;
    Node *node = findNode(root, target.path);
    if (!node)
        return ERROR_KEY_DELETED;
    if (index >= quint32(node->values.size()))
        return ERROR_NO_MORE_ITEMS;
    const Node::Value &v = node->values[int(index)];
    if (name)
        *name = v.name;
    if (type)
        *type = v.type;
    if (data)
        *data = v.data;
    return ERROR_SUCCESS;
}

long LinuxRegistry::CreateTransaction(RegTransaction *transaction)
{
    if (!transaction)
        return ERROR_INVALID_PARAMETER;
    QMutexLocker lock(&m_mutex);
    // Ids only ever count up, and a new transaction starts active with no hives.
    const RegTransaction id = m_nextTransaction++;
    m_transactions[id] = std::make_unique<Transaction>();
    *transaction = id;
    return ERROR_SUCCESS;
}

long LinuxRegistry::CommitTransaction(RegTransaction transaction)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_transactions.find(transaction);
    if (found == m_transactions.end())
        return ERROR_INVALID_HANDLE;
    Transaction &t = *found->second;
    if (!t.active)
        return ERROR_TRANSACTION_NOT_ACTIVE;
    // Marked inactive before writing, so a second commit answers ERROR_TRANSACTION_NOT_ACTIVE even
    // if these writes fail.
    t.active = false;
    long result = ERROR_SUCCESS;
    for (auto &[hiveFile, changes] : t.hives) {
        if (changes.changes.empty())
            continue;
        // Replayed on the file's newest state, so that what other writers
        // did meanwhile is kept; one write per hive.
        const std::vector<Change> &replay = changes.changes;
        // If any step fails on the newest state, for example deleting a value that another writer
        // has already removed, the whole hive answers ERROR_TRANSACTIONAL_CONFLICT and modify
        // writes nothing for it.
        const long rc = modify(hiveFile, [&replay](Node &root, bool *changed) {
            for (const Change &step : replay) {
                bool stepChanged = false;
                if (step(root, &stepChanged) != ERROR_SUCCESS)
                    return long(ERROR_TRANSACTIONAL_CONFLICT);
                *changed = *changed || stepChanged;
            }
            return long(ERROR_SUCCESS);
        }, true);
        // Each hive is written on its own: a failure in one does not stop the rest, and the first
        // failure is returned.
        if (rc != ERROR_SUCCESS && result == ERROR_SUCCESS)
            result = rc;
    }
    // The clones are dropped, but the transaction stays until CloseTransaction.
    t.hives.clear();
    return result;
}

long LinuxRegistry::RollbackTransaction(RegTransaction transaction)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_transactions.find(transaction);
    if (found == m_transactions.end())
        return ERROR_INVALID_HANDLE;
    if (!found->second->active)
        return ERROR_TRANSACTION_NOT_ACTIVE;
    // Nothing reached a file before commit, so dropping the clones undoes every change.
    found->second->active = false;
    found->second->hives.clear();
    return ERROR_SUCCESS;
}

long LinuxRegistry::CloseTransaction(RegTransaction transaction)
{
    QMutexLocker lock(&m_mutex);
    // Erased in any state; handles opened with this transaction then answer
    // ERROR_TRANSACTION_NOT_ACTIVE.
    return m_transactions.erase(transaction) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace platform
