#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The registry service: keys and typed values under HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER. Key paths use '\' between their parts, as on Windows.
// Every call answers a Windows error code (platform/errors.h).
namespace platform {

using RegKey = quintptr;
using RegTransaction = quintptr;

constexpr RegKey HKEY_CURRENT_USER = 0x80000001u;
constexpr RegKey HKEY_LOCAL_MACHINE = 0x80000002u;

enum : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

enum : quint32 {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_NOTIFY = 0x0010,
    KEY_WOW64_64KEY = 0x0100,
    KEY_WOW64_32KEY = 0x0200,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

class Registry
{
public:
    virtual ~Registry() = default;

    // Opens subKey below key, creating it and its missing parents.
    // created (optional) tells whether the key was new.
    virtual long RegCreateKeyEx(RegKey key, const QString &subKey, quint32 access,
                                RegKey *result, bool *created = nullptr) = 0;
    virtual long RegOpenKeyEx(RegKey key, const QString &subKey, quint32 access, RegKey *result) = 0;
    virtual long RegCloseKey(RegKey key) = 0;

    // type and data are optional; data receives the stored bytes unchanged.
    virtual long RegQueryValueEx(RegKey key, const QString &valueName, quint32 *type,
                                 QByteArray *data) = 0;
    virtual long RegSetValueEx(RegKey key, const QString &valueName, quint32 type,
                               const QByteArray &data) = 0;
    virtual long RegDeleteValue(RegKey key, const QString &valueName) = 0;

    // Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
    virtual long RegDeleteKey(RegKey key, const QString &subKey) = 0;
    // Deletes a key with everything below it; an empty subKey empties key.
    virtual long RegDeleteTree(RegKey key, const QString &subKey) = 0;

    // Enumeration by index; ERROR_NO_MORE_ITEMS past the end. Subkeys come in
    // name order without regard to case, values in the order they were made.
    virtual long RegEnumKeyEx(RegKey key, quint32 index, QString *name) = 0;
    virtual long RegEnumValue(RegKey key, quint32 index, QString *name, quint32 *type = nullptr,
                              QByteArray *data = nullptr) = 0;
    // Every value of key in their order, as RegEnumValue gives them one by
    // one, but in one call: the stand-in's own readers of a key with many
    // values (Windows Installer's product records) take them so. Windows
    // has no such call; here it is RegEnumValue's loop unless the registry
    // reads them from one state of the key at once. ERROR_SUCCESS or the
    // first error (values then holds what was read).
    struct Value
    {
        QString name;
        quint32 type = 0;
        QByteArray data;
    };
    virtual long RegEnumValues(RegKey key, QList<Value> *values);
    // Sets each of values in key, as RegSetValueEx does one by one, in one
    // call: the stand-in's own writers of a key with many values (Windows
    // Installer's product records) set them so. Windows has no such call;
    // here it is RegSetValueEx's loop (which ends at the first error)
    // unless the registry sets them all as one change. ERROR_SUCCESS or the
    // first error.
    virtual long RegSetValues(RegKey key, const QList<Value> &values);

    // Transactions, as the Kernel Transaction Manager lends them to the
    // registry. A key opened with RegCreateKeyTransacted or
    // RegOpenKeyTransacted, and every key opened below it, acts inside the
    // transaction: its changes are seen through the transaction's keys
    // only, until CommitTransaction writes them all at once and durably.
    // RollbackTransaction, or CloseTransaction without a commit, drops them.
    // Keys of a transaction that ended answer ERROR_TRANSACTION_NOT_ACTIVE.
    // A commit whose changes no longer apply (another writer deleted a key
    // they need) writes nothing and answers ERROR_TRANSACTIONAL_CONFLICT.
    virtual long CreateTransaction(RegTransaction *transaction) = 0;
    virtual long CommitTransaction(RegTransaction transaction) = 0;
    virtual long RollbackTransaction(RegTransaction transaction) = 0;
    virtual long CloseTransaction(RegTransaction transaction) = 0;
    virtual long RegCreateKeyTransacted(RegKey key, const QString &subKey, quint32 access,
                                        RegTransaction transaction, RegKey *result, bool *created = nullptr) = 0;
    virtual long RegOpenKeyTransacted(RegKey key, const QString &subKey, quint32 access,
                                      RegTransaction transaction, RegKey *result) = 0;

    // Why the store behind the registry cannot be used, in words for a
    // person that name the file and what stands there; empty while it can
    // be, or where the registry does not tell.
    virtual QString storeProblem() { return QString(); }
};

// The process-wide registry. setRegistry replaces it (tests); nullptr puts
// the stand-in back.
Registry *registry();
void setRegistry(Registry *replacement);

// Value data in the layout Windows stores: strings as UTF-16LE with a
// terminating null unit, DWORDs as four little-endian bytes.
QByteArray regStringData(const QString &text);
QString regStringFromData(const QByteArray &data);
QByteArray regDwordData(quint32 value);
bool regDwordFromData(const QByteArray &data, quint32 *value);
QByteArray regMultiStringData(const QStringList &texts);
QStringList regMultiStringFromData(const QByteArray &data);

// A string value (REG_SZ, REG_EXPAND_SZ) and a string-list value
// (REG_MULTI_SZ) of a key of the process-wide registry. A missing value, or
// one of another type, reads as empty; any other failure is kept in *error
// unless it holds one already.
QString regQueryString(RegKey key, const QString &name, long *error);
QStringList regQueryMultiString(RegKey key, const QString &name, long *error);

// A key of the process-wide registry, closed when it goes out of scope.
class RegKeyHolder
{
public:
    RegKeyHolder() = default;
    ~RegKeyHolder()
    {
        if (m_key)
            registry()->RegCloseKey(m_key);
    }
    RegKeyHolder(const RegKeyHolder &) = delete;
    RegKeyHolder &operator=(const RegKeyHolder &) = delete;
    RegKey *out() { return &m_key; }
    RegKey get() const { return m_key; }

private:
    RegKey m_key = 0;
};

} // namespace platform
