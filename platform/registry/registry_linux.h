#pragma once

#include "platform/registry/registry.h"
#include "platform/registry/registrydatabase.h"
#include "platform/registry/registrynode.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// Registry stand-in. The hives live in the system root's registry database
// (RegistryDatabase): HKLM, and HKCU-<user> for every user identity (the
// calling thread's identity, see Session). Each hive is kept in memory and
// read again when another process committed. A change outside a
// transaction is one SQL transaction; a registry transaction keeps its
// changes on a copy of each hive it touches and replays them on the newest
// state when it commits, all hives in one SQL transaction. A write that
// fails (disk full, I/O error) rolls back whole and answers the Windows
// error: ERROR_DISK_FULL (112), ERROR_ACCESS_DENIED (5),
// ERROR_REGISTRY_CORRUPT (1015) for a damaged database, ERROR_BUSY (170)
// when another process's write did not end in time (briefly waited for on
// the GUI thread), ERROR_REGISTRY_IO_FAILED (1016). A read that fails
// answers the same errors, never an empty hive.
class LinuxRegistry final : public Registry
{
public:
    LinuxRegistry();
    ~LinuxRegistry() override;

    long RegCreateKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result,
                        bool *created = nullptr) override;
    long RegOpenKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result) override;
    long RegCloseKey(RegKey key) override;
    long RegQueryValueEx(RegKey key, const QString &valueName, quint32 *type, QByteArray *data) override;
    long RegSetValueEx(RegKey key, const QString &valueName, quint32 type, const QByteArray &data) override;
    long RegDeleteValue(RegKey key, const QString &valueName) override;
    long RegDeleteKey(RegKey key, const QString &subKey) override;
    long RegDeleteTree(RegKey key, const QString &subKey) override;
    long RegEnumKeyEx(RegKey key, quint32 index, QString *name) override;
    long RegEnumValue(RegKey key, quint32 index, QString *name, quint32 *type = nullptr,
                      QByteArray *data = nullptr) override;
    long RegEnumValues(RegKey key, QList<Value> *values) override;
    long RegSetValues(RegKey key, const QList<Value> &values) override;

    long CreateTransaction(RegTransaction *transaction) override;
    long CommitTransaction(RegTransaction transaction) override;
    long RollbackTransaction(RegTransaction transaction) override;
    long CloseTransaction(RegTransaction transaction) override;
    long RegCreateKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                                RegKey *result, bool *created = nullptr) override;
    long RegOpenKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                              RegKey *result) override;
    QString storeProblem() override;

    using Node = RegistryNode;
    struct Hive;
    struct Transaction;
    // One change of a hive: answers an error code and tells whether it
    // changed anything. Changes capture what they need by value, so that a
    // transaction can replay them; touch names what they may change.
    struct Edit
    {
        std::function<long(Node &root, bool *changed)> apply;
        RegistryTouch touch;
    };

private:
    struct OpenKey
    {
        QString hive;
        QStringList path;
        quint32 access = 0;
        bool machine = false;
        RegTransaction transaction = 0; // 0: outside any transaction
    };

    // Resolves a handle plus a relative path; false for an unknown handle.
    bool resolve(RegKey key, const QString &subKey, OpenKey *out, long *error);
    // What a call needs of the key it acts on.
    struct Needs
    {
        quint32 rights = 0;   // access rights the handle must have
        bool changes = false; // a change: the machine hive needs an administrator
        long missing = 0;     // non-zero: the key must exist in the tree the
                              // call sees, else the call answers this
    };
    // The key a call acts on: key and subKey resolved (in the transaction,
    // when one is given) and checked against needs; with needs.missing, the
    // tree the call sees and the key's node in it. ERROR_SUCCESS or the
    // error the call answers. The caller holds m_mutex.
    long target(RegKey key, const QString &subKey, const RegTransaction *transaction, const Needs &needs,
                OpenKey *out, Node **tree = nullptr, Node **node = nullptr);
    // Whether this user may change the machine's keys: asked once per
    // transaction (transaction 0: none, asked each time). The caller holds
    // m_mutex.
    bool mayChangeMachine(RegTransaction transaction);
    Hive &hive(const QString &name);
    // Brings the hive up to date with the database.
    long refresh(Hive &h);
    // Runs the edits of each hive on its newest state and writes what they
    // changed, all in one SQL transaction. An edit that fails rolls all
    // back: replay answers ERROR_TRANSACTIONAL_CONFLICT then, otherwise the
    // edit's own error.
    long modify(const std::map<QString, std::vector<Edit>> &edits, bool replay);
    // Runs an edit on the hive of an open key: in the database, or on the
    // transaction's copy of the hive.
    long change(const OpenKey &target, Edit edit);
    // How a call reads a key: under m_mutex, the key resolved, checked for
    // rights and found in the tree the call sees (ERROR_KEY_DELETED when it
    // is gone); read(node) answers the call.
    template<typename Read>
    long readKey(RegKey key, quint32 rights, Read read);
    // How a call outside a transaction changes a key: under m_mutex, key
    // and subKey resolved and checked as a change that needs rights; then
    // refuse(path) answers what the call cannot do to the key at that full
    // path (ERROR_SUCCESS: nothing), or apply(root, path, changed) is run as
    // the edit, which touches the part of the hive that touched names.
    template<typename Refuse, typename Apply>
    long changeKey(RegKey key, const QString &subKey, quint32 rights, RegistryTouch::Kind touched, Refuse refuse,
                   Apply apply);
    // The tree a read through the key sees; null with error set when the
    // hive cannot be read or the key's transaction ended.
    Node *treeFor(const OpenKey &target, long *error);
    long createKey(RegKey key, const QString &subKey, quint32 access, const RegTransaction *transaction,
                   RegKey *result, bool *created);
    long openKey(RegKey key, const QString &subKey, quint32 access, const RegTransaction *transaction,
                 RegKey *result);

    QMutex m_mutex;
    RegistryDatabase m_database;
    quint64 m_seenOpenCount = 0;
    qint64 m_dataVersion = -1;
    QHash<RegKey, OpenKey> m_open;
    RegKey m_nextHandle = 0x1000;
    std::vector<std::unique_ptr<Hive>> m_hives;
    std::map<RegTransaction, std::unique_ptr<Transaction>> m_transactions;
    RegTransaction m_nextTransaction = 0x1;
};

} // namespace platform
