#pragma once

#include "registry.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// Registry stand-in. Each hive is one JSON file under <root>/registry/:
// HKLM.json, and HKCU-<user>.json for every user identity (the calling
// thread's identity, see Session). Every change re-reads the file under a
// lock file and replaces it atomically, so two processes never lose a write.
// A transaction keeps its changes on a copy of each hive it touches and
// replays them on the file's newest state when it commits, in one write.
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

    long CreateTransaction(RegTransaction *transaction) override;
    long CommitTransaction(RegTransaction transaction) override;
    long RollbackTransaction(RegTransaction transaction) override;
    long CloseTransaction(RegTransaction transaction) override;
    long RegCreateKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                                RegKey *result, bool *created = nullptr) override;
    long RegOpenKeyTransacted(RegKey key, const QString &subKey, quint32 access, RegTransaction transaction,
                              RegKey *result) override;

    struct Node;
    struct Hive;
    struct Transaction;

private:
    struct OpenKey
    {
        QString hiveFile;
        QStringList path;
        quint32 access = 0;
        bool machine = false;
        RegTransaction transaction = 0; // 0: outside any transaction
    };
    // One change of a hive: answers an error code and tells whether it
    // changed anything. Changes capture what they need by value, so that a
    // transaction can replay them.
    using Change = std::function<long(Node &root, bool *changed)>;

    // Resolves a handle plus a relative path; false for an unknown handle.
    bool resolve(RegKey key, const QString &subKey, OpenKey *out, long *error);
    Hive &hive(const QString &file);
    // Reads the hive file when it changed; false when it cannot be read.
    bool refresh(Hive &h);
    // Replaces the hive file; durable: the new file and its name are on the
    // disk before it returns.
    bool save(Hive &h, bool durable);
    long modify(const QString &hiveFile, const Change &change, bool durable = false);
    // Runs a change on the hive of an open key: on the file, or on the
    // transaction's copy of it.
    long change(const OpenKey &target, const Change &change);
    // The tree a read through the key sees; null with error set when the
    // hive cannot be read or the key's transaction ended.
    Node *treeFor(const OpenKey &target, long *error);
    long createKey(RegKey key, const QString &subKey, quint32 access, const RegTransaction *transaction,
                   RegKey *result, bool *created);
    long openKey(RegKey key, const QString &subKey, quint32 access, const RegTransaction *transaction,
                 RegKey *result);

    QMutex m_mutex;
    QHash<RegKey, OpenKey> m_open;
    RegKey m_nextHandle = 0x1000;
    std::vector<std::unique_ptr<Hive>> m_hives;
    std::map<RegTransaction, std::unique_ptr<Transaction>> m_transactions;
    RegTransaction m_nextTransaction = 0x1;
};

} // namespace platform
