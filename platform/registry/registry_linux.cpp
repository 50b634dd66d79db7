/*
 * Implements the Registry interface over in-memory trees of Node, one tree per hive, loaded from
 * and saved to m_database. HKEY_LOCAL_MACHINE maps to hive HKLM, and HKEY_CURRENT_USER to an HKCU-
 * hive named after the session's identity. Every public call takes m_mutex and resolves its handle
 * to an OpenKey through resolve and target. It then either reads a node that treeFor finds or
 * passes an Edit to change. Outside a transaction, change sends the edit straight to modify.
 * Inside one, the edit is applied to a private clone and recorded, and CommitTransaction replays
 * the recorded edits through modify on the newest state.
 */
#include "platform/registry/registry_linux.h"

#include "platform/errors.h"
#include "platform/session/session.h"
#include "platform/gate/sysroot.h"
#include "platform/system/system.h"

#include <QMutexLocker>

#include <algorithm>
#include <optional>
#include <set>

namespace platform {

// The hive's tree as last loaded; loaded false means refresh must read it again before the tree is
// used.
struct LinuxRegistry::Hive
{
    QString name;
    bool loaded = false;
    Node root;
};

// What a transaction changed so far: per hive, a copy of the hive with the
// changes made, and the changes themselves in order, for replay on the
// newest state at commit.
struct LinuxRegistry::Transaction
{
    // tree is copied at the transaction's first change to the hive; edits holds, in order, only
    // the edits that succeeded and changed something.
    struct HiveChanges
    {
        std::unique_ptr<Node> tree;
        std::vector<Edit> edits;
    };
    // Cleared by commit or rollback. The entry stays in m_transactions until CloseTransaction, so
    // its keys answer ERROR_TRANSACTION_NOT_ACTIVE until then.
    bool active = true;
    std::map<QString, HiveChanges> hives;
    // Whether this user may change the machine's keys, asked at the
    // transaction's first change of one and kept for its others: one
    // transaction is written whole or not at all.
    std::optional<bool> mayChangeMachine;
};

namespace {

// A full recursive copy, so a transaction's edits cannot reach the shared hive tree before commit.
std::unique_ptr<LinuxRegistry::Node> cloneNode(const LinuxRegistry::Node &node)
{
    auto copy = std::make_unique<LinuxRegistry::Node>();
    copy->name = node.name;
    copy->copyValuesFrom(node);
    copy->children.reserve(node.children.size());
    for (const auto &child : node.children)
        copy->children.push_back(cloneNode(*child));
    return copy;
}

// The stored spelling of each part of a path that exists below root.
QStringList canonicalPath(LinuxRegistry::Node *root, const QStringList &path)
{
    // Parts after the first missing one keep the caller's spelling. For example, if
    // child("software") finds a node named "Software", the path [software, New] gives [Software,
    // New].
    QStringList canonical;
    LinuxRegistry::Node *walk = root;
    for (const QString &part : path) {
        walk = walk ? walk->child(part) : nullptr;
        canonical.append(walk ? walk->name : part);
    }
    return canonical;
}

// A registry path splits at '\'; a leading '\' is invalid, a trailing one is
// ignored. An empty path means the key itself.
bool splitPath(const QString &subKey, QStringList *parts)
{
    // For example, "A\B\" gives [A, B], "A\\B" and "\A" are refused, and "" gives no parts; a part
    // longer than 255 characters is refused too.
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

// Every character other than a letter, digit, '-', '_' or '.' becomes '_', so "a b" and "a/b" both
// give "a_b". An empty identity becomes "default".
QString safeHivePart(const QString &identity)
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

LinuxRegistry::Node *findNode(LinuxRegistry::Node *root, const QStringList &path)
{
    return root->find(path);
}

// For the calls that refuse nothing once their key is known.
long refuseNothing(const QStringList &)
{
    return ERROR_SUCCESS;
}

} // namespace

LinuxRegistry::LinuxRegistry() = default;
LinuxRegistry::~LinuxRegistry() = default;

// Hives are made unloaded on first mention and kept for the object's life. Each one is held by
// unique_ptr, so the returned reference stays valid as m_hives grows.
LinuxRegistry::Hive &LinuxRegistry::hive(const QString &name)
{
    for (auto &h : m_hives) {
        if (h->name == name)
            return *h;
    }
    m_hives.push_back(std::make_unique<Hive>());
    m_hives.back()->name = name;
    return *m_hives.back();
}

// Brings h in step with the database before it is read. A changed open count or data version
// unloads every hive, not only h, because any of them may be stale; only h is then reloaded. A
// failed load leaves h unloaded, so the next call tries again.
long LinuxRegistry::refresh(Hive &h)
{
    long result = m_database.open(false);
    if (result != ERROR_SUCCESS)
        return result;
    if (m_database.absent()) {
        // Nothing written on this root yet: every hive is empty, and is read
        // again once the database is there.
        h.root = Node();
        h.loaded = false;
        return ERROR_SUCCESS;
    }
    qint64 version = 0;
    result = m_database.dataVersion(&version);
    if (result != ERROR_SUCCESS)
        return result;
    // Another database (a new root), or another process committed: every
    // hive is read again when it is next used.
    if (m_database.openCount() != m_seenOpenCount || version != m_dataVersion) {
        for (auto &each : m_hives)
            each->loaded = false;
        m_seenOpenCount = m_database.openCount();
        m_dataVersion = version;
    }
    if (h.loaded)
        return ERROR_SUCCESS;
    result = m_database.loadHive(h.name, &h.root);
    h.loaded = result == ERROR_SUCCESS;
    return result;
}

// Applies each hive's edits to its cached tree and writes the touched parts, all between begin and
// commit. With replay set, a failing edit means the committed state no longer fits what the
// transaction saw, so it reports ERROR_TRANSACTIONAL_CONFLICT. Any failure rolls back the database
// and unloads the edited hives, because their trees may already hold some of the edits.
long LinuxRegistry::modify(const std::map<QString, std::vector<Edit>> &edits, bool replay)
{
    long result = m_database.open(true);
    if (result != ERROR_SUCCESS)
        return result;
    result = m_database.begin();
    if (result != ERROR_SUCCESS)
        return result;
    // A failure leaves nothing of the edits in the trees that later reads
    // see: the hives are read again.
    auto fail = [this, &edits](long code) {
        m_database.rollback();
        for (const auto &entry : edits)
            hive(entry.first).loaded = false;
        return code;
    };
    for (const auto &[name, hiveEdits] : edits) {
        Hive &h = hive(name);
        result = refresh(h);
        if (result != ERROR_SUCCESS)
            return fail(result);
        bool changed = false;
        for (const Edit &edit : hiveEdits) {
            bool editChanged = false;
            result = edit.apply(h.root, &editChanged);
            if (result != ERROR_SUCCESS)
                return fail(replay ? long(ERROR_TRANSACTIONAL_CONFLICT) : result);
            changed = changed || editChanged;
        }
        // A hive whose edits changed nothing is not written.
        if (!changed)
            continue;
        // Each part of the hive is written once, as the edits left it. A
        // key's subtree written whole holds the values of every key in it
        // (a record replaced: deleted, then made again with thousands of
        // values), which are not written again; the keys along a path are
        // always made, for the ones above the subtree.
        std::set<std::pair<int, QString>> written;
        // Case-folded paths of the subtrees written whole; an empty string stands for the hive's
        // root.
        QStringList wholes;
        for (const Edit &edit : hiveEdits) {
            if (edit.touch.kind == RegistryTouch::Subtree)
                wholes << edit.touch.path.join(QLatin1Char('\\')).toCaseFolded();
        }
        // With below false, a path that equals a whole or lies under it is covered. With below
        // true, only paths strictly under a whole are covered, so a subtree never skips itself.
        // For example, with wholes [a\b]: Values on a\b or a\b\c are skipped, Subtree on a\b is
        // written, and Subtree on a\b\c is skipped.
        const auto inWhole = [&wholes](const QString &fold, bool below) {
            for (const QString &whole : std::as_const(wholes)) {
                if ((!below && fold == whole) || (whole.isEmpty() ? !fold.isEmpty()
                                                                  : fold.startsWith(whole + QLatin1Char('\\'))))
                    return true;
            }
            return false;
        };
        for (const Edit &edit : hiveEdits) {
            const QString fold = edit.touch.path.join(QLatin1Char('\\')).toCaseFolded();
            // Each kind-and-path pair is written once, because every write reads the final h.root
            // rather than the state after one edit.
            if (!written.insert({int(edit.touch.kind), fold}).second)
                continue;
            if ((edit.touch.kind == RegistryTouch::Values && inWhole(fold, false))
                || (edit.touch.kind == RegistryTouch::Subtree && inWhole(fold, true)))
                continue;
            result = m_database.write(name, h.root, edit.touch);
            if (result != ERROR_SUCCESS)
                return fail(result);
        }
    }
    result = m_database.commit();
    if (result != ERROR_SUCCESS)
        return fail(result);
    return ERROR_SUCCESS;
}

// Outside a transaction, each edit is its own modify. Inside one, the hive is cloned at its first
// change and the edit is applied to the clone. The edit is kept for replay only if it succeeded
// and changed something.
long LinuxRegistry::change(const OpenKey &target, Edit edit)
{
    if (!target.transaction)
        return modify({{target.hive, {std::move(edit)}}}, false);
    const auto found = m_transactions.find(target.transaction);
    if (found == m_transactions.end() || !found->second->active)
        return ERROR_TRANSACTION_NOT_ACTIVE;
    Transaction::HiveChanges &changes = found->second->hives[target.hive];
    if (!changes.tree) {
        Hive &h = hive(target.hive);
        const long result = refresh(h);
        if (result != ERROR_SUCCESS)
            return result;
        changes.tree = cloneNode(h.root);
    }
    bool changed = false;
    const long rc = edit.apply(*changes.tree, &changed);
    if (rc == ERROR_SUCCESS && changed)
        changes.edits.push_back(std::move(edit));
    return rc;
}

// Inside a transaction that has already changed this hive, reads see its clone. Otherwise they see
// the refreshed shared tree, so a transaction that has only read sees other writers' commits.
LinuxRegistry::Node *LinuxRegistry::treeFor(const OpenKey &target, long *error)
{
    if (target.transaction) {
        const auto found = m_transactions.find(target.transaction);
        if (found == m_transactions.end() || !found->second->active) {
            *error = ERROR_TRANSACTION_NOT_ACTIVE;
            return nullptr;
        }
        const auto changes = found->second->hives.find(target.hive);
        if (changes != found->second->hives.end() && changes->second.tree)
            return changes->second.tree.get();
    }
    Hive &h = hive(target.hive);
    const long result = refresh(h);
    if (result != ERROR_SUCCESS) {
        *error = result;
        return nullptr;
    }
    return &h.root;
}

// The predefined roots get full access and no transaction. Any other handle is looked up in
// m_open, and the subKey parts are added to its stored path. The handle's transaction is
// inherited, so keys opened below a transacted key stay inside it.
bool LinuxRegistry::resolve(RegKey key, const QString &subKey, OpenKey *out, long *error)
{
    QStringList parts;
    if (!splitPath(subKey, &parts)) {
        *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (key == HKEY_LOCAL_MACHINE) {
        out->hive = QStringLiteral("HKLM");
        out->path = parts;
        out->access = KEY_ALL_ACCESS;
        out->machine = true;
        out->transaction = 0;
        return true;
    }
    if (key == HKEY_CURRENT_USER) {
        out->hive = QStringLiteral("HKCU-") + safeHivePart(session()->CurrentIdentity());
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

// Checks, in order: the path and handle, the requested rights against the handle's access, and the
// administrator rule for changes to machine keys. The node is looked up only when needs.missing is
// nonzero, and its absence returns that code. For example, RegOpenKeyEx gets ERROR_FILE_NOT_FOUND,
// and a read through a handle whose key was deleted gets ERROR_KEY_DELETED.
long LinuxRegistry::target(RegKey key, const QString &subKey, const RegTransaction *transaction, const Needs &needs,
                           OpenKey *out, Node **tree, Node **node)
{
    long error = ERROR_SUCCESS;
    if (!resolve(key, subKey, out, &error))
        return error;
    // An explicit transaction replaces whatever the handle carried.
    if (transaction)
        out->transaction = *transaction;
    if ((out->access & needs.rights) != needs.rights)
        return ERROR_ACCESS_DENIED;
    if (needs.changes && out->machine && !mayChangeMachine(out->transaction))
        return ERROR_ACCESS_DENIED;
    if (!needs.missing)
        return ERROR_SUCCESS;
    Node *root = treeFor(*out, &error);
    if (!root)
        return error;
    Node *found = findNode(root, out->path);
    if (!found)
        return needs.missing;
    if (tree)
        *tree = root;
    if (node)
        *node = found;
    return ERROR_SUCCESS;
}

// No lookup is made first, so missing parents are created too. Creation is an Edit, so in a
// transaction it is replayed at commit and remakes any parents another writer deleted meanwhile.
// The new handle gets the access asked for, not its parent's.
long LinuxRegistry::createKey(RegKey key, const QString &subKey, quint32 access, const RegTransaction *transaction,
                              RegKey *result, bool *created)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QMutexLocker lock(&m_mutex);
    OpenKey opened;
    // Making a subkey needs the right to; the key itself is only opened.
    long error = target(key, subKey, transaction, {subKey.isEmpty() ? 0u : quint32(KEY_CREATE_SUB_KEY), true},
                        &opened);
    if (error != ERROR_SUCCESS)
        return error;
    // Set by the change when it makes the key (a replay sets it again).
    const auto isNew = std::make_shared<bool>(false);
    const QStringList path = opened.path;
    error = change(opened, {[path, isNew](Node &root, bool *changed) {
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
    }, {RegistryTouch::Keys, path}});
    if (error != ERROR_SUCCESS)
        return error;
    // The tree the key now lives in gives the stored spelling.
    Node *root = treeFor(opened, &error);
    if (!root)
        return error;
    if (!findNode(root, path))
        return ERROR_KEY_DELETED;
    opened.path = canonicalPath(root, path);
    opened.access = access;
    // Each handle is a new number from m_nextHandle and stays in m_open until RegCloseKey.
    const RegKey handle = m_nextHandle++;
    m_open.insert(handle, opened);
    *result = handle;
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

long LinuxRegistry::openKey(RegKey key, const QString &subKey, quint32 access, const RegTransaction *transaction,
                            RegKey *result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QMutexLocker lock(&m_mutex);
    OpenKey opened;
    Node *root = nullptr;
    // Asking for the rights to change a machine key needs an administrator.
    const bool changes = access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    const long error = target(key, subKey, transaction, {0, changes, ERROR_FILE_NOT_FOUND}, &opened, &root);
    if (error != ERROR_SUCCESS)
        return error;
    // Keep the stored spelling of each part so that the handle survives
    // lookups that differ only in case.
    opened.path = canonicalPath(root, opened.path);
    opened.access = access;
    const RegKey handle = m_nextHandle++;
    m_open.insert(handle, opened);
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

long LinuxRegistry::RegCloseKey(RegKey key)
{
    QMutexLocker lock(&m_mutex);
    // The predefined roots are not in m_open, so closing them does nothing and succeeds.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    return m_open.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Resolves the handle's own key (empty subKey) and runs read on its node under the lock; a key
// deleted since it was opened answers ERROR_KEY_DELETED.
template<typename Read>
long LinuxRegistry::readKey(RegKey key, quint32 rights, Read read)
{
    QMutexLocker lock(&m_mutex);
    OpenKey opened;
    Node *node = nullptr;
    const long error = target(key, QString(), nullptr, {rights, false, ERROR_KEY_DELETED}, &opened, nullptr, &node);
    if (error != ERROR_SUCCESS)
        return error;
    return long(read(*node));
}

long LinuxRegistry::RegQueryValueEx(RegKey key, const QString &valueName, quint32 *type, QByteArray *data)
{
    return readKey(key, KEY_QUERY_VALUE, [&](const Node &node) {
        const int index = node.valueIndex(valueName);
        if (index < 0)
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = node.values[index].type;
        if (data)
            *data = node.values[index].data;
        return ERROR_SUCCESS;
    });
}

// Checks rights and the machine rule, and lets refuse reject the resolved path before any edit
// exists. It then wraps apply in an Edit that touches the path with the given kind. No explicit
// transaction is passed, but a handle's own transaction still applies through resolve.
template<typename Refuse, typename Apply>
long LinuxRegistry::changeKey(RegKey key, const QString &subKey, quint32 rights, RegistryTouch::Kind touched,
                              Refuse refuse, Apply apply)
{
    QMutexLocker lock(&m_mutex);
    OpenKey opened;
    const long error = target(key, subKey, nullptr, {rights, true}, &opened);
    if (error != ERROR_SUCCESS)
        return error;
    const QStringList path = opened.path;
    const long refused = refuse(path);
    if (refused != ERROR_SUCCESS)
        return refused;
    return change(opened, {[path, apply](Node &root, bool *changed) { return long(apply(root, path, changed)); },
                           {touched, path}});
}

long LinuxRegistry::RegSetValueEx(RegKey key, const QString &valueName, quint32 type, const QByteArray &data)
{
    return RegSetValues(key, {{valueName, type, data}});
}

// All values go into one Edit, so they are one change to the key. A name longer than 16383
// characters rejects the whole batch before anything is set. An existing value keeps its position
// and takes the new type and data; a new value goes at the end, which sets RegEnumValue's order.
// changed is always set, so the key's values are written even when nothing differs.
long LinuxRegistry::RegSetValues(RegKey key, const QList<Value> &values)
{
    if (values.isEmpty())
        return ERROR_SUCCESS;
    const auto tooLong = [&values](const QStringList &) {
        for (const Value &value : values) {
            if (value.name.size() > 16383)
                return ERROR_INVALID_PARAMETER;
        }
        return ERROR_SUCCESS;
    };
    // One change for them all.
    return changeKey(key, QString(), KEY_SET_VALUE, RegistryTouch::Values, tooLong,
                     [values](Node &root, const QStringList &path, bool *changed) {
                         Node *node = findNode(&root, path);
                         if (!node)
                             return ERROR_KEY_DELETED;
                         for (const Value &value : values) {
                             const int index = node->valueIndex(value.name);
                             if (index >= 0) {
                                 node->values[index].type = value.type;
                                 node->values[index].data = value.data;
                             } else {
                                 node->appendValue({value.name, value.type, value.data});
                             }
                         }
                         *changed = true;
                         return ERROR_SUCCESS;
                     });
}

long LinuxRegistry::RegDeleteValue(RegKey key, const QString &valueName)
{
    return changeKey(key, QString(), KEY_SET_VALUE, RegistryTouch::Values, refuseNothing,
                     [valueName](Node &root, const QStringList &path, bool *changed) {
                         Node *node = findNode(&root, path);
                         if (!node)
                             return ERROR_KEY_DELETED;
                         const int index = node->valueIndex(valueName);
                         if (index < 0)
                             return ERROR_FILE_NOT_FOUND;
                         node->removeValueAt(index);
                         *changed = true;
                         return ERROR_SUCCESS;
                     });
}

// Needs no access right on the handle, only the machine rule; a key that has subkeys is refused
// with ERROR_ACCESS_DENIED.
long LinuxRegistry::RegDeleteKey(RegKey key, const QString &subKey)
{
    // A hive's root cannot be deleted.
    const auto hiveRoot = [](const QStringList &path) {
        return path.isEmpty() ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    };
    return changeKey(key, subKey, 0, RegistryTouch::Subtree, hiveRoot,
                     [](Node &root, const QStringList &path, bool *changed) {
                         Node *parent = findNode(&root, path.mid(0, path.size() - 1));
                         Node *node = parent ? parent->child(path.last()) : nullptr;
                         if (!node)
                             return ERROR_FILE_NOT_FOUND;
                         if (!node->children.empty())
                             return ERROR_ACCESS_DENIED;
                         parent->removeChild(path.last());
                         *changed = true;
                         return ERROR_SUCCESS;
                     });
}

long LinuxRegistry::RegDeleteTree(RegKey key, const QString &subKey)
{
    // An empty subKey empties the handle's own key but keeps it; a non-empty one removes that
    // subkey with everything below it.
    const bool wholeSubKey = !subKey.isEmpty();
    return changeKey(key, subKey, 0, RegistryTouch::Subtree, refuseNothing,
                     [wholeSubKey](Node &root, const QStringList &path, bool *changed) {
                         if (path.isEmpty() || !wholeSubKey) {
                             // The key itself stays, emptied.
                             Node *node = findNode(&root, path);
                             if (!node)
                                 return ERROR_KEY_DELETED;
                             node->children.clear();
                             node->clearValues();
                             *changed = true;
                             return ERROR_SUCCESS;
                         }
                         Node *parent = findNode(&root, path.mid(0, path.size() - 1));
                         if (!parent || !parent->removeChild(path.last()))
                             return ERROR_FILE_NOT_FOUND;
                         *changed = true;
                         return ERROR_SUCCESS;
                     });
}

long LinuxRegistry::RegEnumKeyEx(RegKey key, quint32 index, QString *name)
{
    return readKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const Node &node) {
        // Each call reads one index of the current tree, so keys added or removed between calls
        // can shift which child an index names.
        if (index >= node.children.size())
            return ERROR_NO_MORE_ITEMS;
        if (name)
            *name = node.children[index]->name;
        return ERROR_SUCCESS;
    });
}

long LinuxRegistry::RegEnumValue(RegKey key, quint32 index, QString *name, quint32 *type, QByteArray *data)
{
    return readKey(key, KEY_QUERY_VALUE, [&](const Node &node) {
        if (index >= quint32(node.values.size()))
            return ERROR_NO_MORE_ITEMS;
        const Node::Value &v = node.values[int(index)];
        if (name)
            *name = v.name;
        if (type)
            *type = v.type;
        if (data)
            *data = v.data;
        return ERROR_SUCCESS;
    });
}

long LinuxRegistry::RegEnumValues(RegKey key, QList<Value> *values)
{
    values->clear();
    // One locked read of the node, so every value comes from the same state of the key rather than
    // index by index.
    return readKey(key, KEY_QUERY_VALUE, [values](const Node &node) {
        values->reserve(node.values.size());
        for (const Node::Value &v : node.values)
            values->append({v.name, v.type, v.data});
        return ERROR_SUCCESS;
    });
}

// Without a known transaction, the administrator check is asked on every call. Within one, it is
// asked once and cached, so that single answer governs all of the transaction's changes.
bool LinuxRegistry::mayChangeMachine(RegTransaction transaction)
{
    const auto found = transaction ? m_transactions.find(transaction) : m_transactions.end();
    if (found == m_transactions.end())
        return system()->IsUserAnAdmin();
    std::optional<bool> &may = found->second->mayChangeMachine;
    if (!may)
        may = system()->IsUserAnAdmin();
    return *may;
}

// The new transaction is active, with no changes, until it is committed or rolled back.
long LinuxRegistry::CreateTransaction(RegTransaction *transaction)
{
    if (!transaction)
        return ERROR_INVALID_PARAMETER;
    QMutexLocker lock(&m_mutex);
    const RegTransaction id = m_nextTransaction++;
    m_transactions[id] = std::make_unique<Transaction>();
    *transaction = id;
    return ERROR_SUCCESS;
}

// The transaction is deactivated and its changes taken before replay, so it ends even if modify
// fails. Its edits are then lost and the caller gets modify's code, such as
// ERROR_TRANSACTIONAL_CONFLICT. A transaction that changed nothing commits without touching the
// database.
long LinuxRegistry::CommitTransaction(RegTransaction transaction)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_transactions.find(transaction);
    if (found == m_transactions.end())
        return ERROR_INVALID_HANDLE;
    Transaction &t = *found->second;
    if (!t.active)
        return ERROR_TRANSACTION_NOT_ACTIVE;
    t.active = false;
    // Replayed on the newest state of each hive, so that what other writers
    // did meanwhile is kept; every hive in one SQL transaction.
    std::map<QString, std::vector<Edit>> edits;
    for (auto &[name, changes] : t.hives) {
        if (!changes.edits.empty())
            edits[name] = std::move(changes.edits);
    }
    t.hives.clear();
    return edits.empty() ? long(ERROR_SUCCESS) : modify(edits, true);
}

long LinuxRegistry::RollbackTransaction(RegTransaction transaction)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_transactions.find(transaction);
    if (found == m_transactions.end())
        return ERROR_INVALID_HANDLE;
    if (!found->second->active)
        return ERROR_TRANSACTION_NOT_ACTIVE;
    found->second->active = false;
    found->second->hives.clear();
    return ERROR_SUCCESS;
}

// Erasing the entry drops uncommitted changes. Handles opened in it remain in m_open, and any
// lookup or change through them answers ERROR_TRANSACTION_NOT_ACTIVE.
long LinuxRegistry::CloseTransaction(RegTransaction transaction)
{
    QMutexLocker lock(&m_mutex);
    return m_transactions.erase(transaction) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Taken under m_mutex, like every other use of m_database.
QString LinuxRegistry::storeProblem()
{
    QMutexLocker lock(&m_mutex);
    return m_database.problem();
}

} // namespace platform
