/*
 * Keeps installed-product records in the process-wide registry under HKEY_LOCAL_MACHINE as two
 * keys per product: a record key below kProducts that holds every field, and an uninstall entry
 * that repeats the fields shown for uninstalling. read and relatedProducts open keys outside any
 * transaction, so they see only committed state. write, remove and update all go through update.
 * update opens HKEY_LOCAL_MACHINE inside a MachineTransaction, runs removeKeys, writeKeys and the
 * optional callback on that transacted key, and commits only if every step answered ERROR_SUCCESS.
 * Any early return lets the destructor close the transaction uncommitted, which drops its changes.
 */
#include "msiproductstore.h"

#include "errors.h"
#include "registry.h"

namespace platform {
namespace {

// Root of every record key: recordKey appends a backslash and the product code, and
// relatedProducts enumerates the subkeys found here.
const QString kProducts = QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Products");

// A missing value reads as empty; any other failure is kept in *error.
QString readString(RegKey key, const QString &name, long *error)
{
    QByteArray data;
    quint32 type = REG_NONE;
    const long result = registry()->RegQueryValueEx(key, name, &type, &data);
    // ERROR_FILE_NOT_FOUND means the value is absent, which is not a failure. *error is set only
    // while it still holds ERROR_SUCCESS, so after several reads it keeps the first real failure.
    if (result != ERROR_SUCCESS) {
        if (result != ERROR_FILE_NOT_FOUND && *error == ERROR_SUCCESS)
            *error = result;
        return QString();
    }
    // A value of another type reads as empty, just like a missing one, and leaves *error
    // untouched.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return QString();
    return regStringFromData(data);
}

// Same contract as readString for REG_MULTI_SZ values: a missing or differently typed value gives
// an empty list, and only the first failure other than ERROR_FILE_NOT_FOUND is kept.
QStringList readMultiString(RegKey key, const QString &name, long *error)
{
    QByteArray data;
    quint32 type = REG_NONE;
    const long result = registry()->RegQueryValueEx(key, name, &type, &data);
    if (result != ERROR_SUCCESS) {
        if (result != ERROR_FILE_NOT_FOUND && *error == ERROR_SUCCESS)
            *error = result;
        return QStringList();
    }
    if (type != REG_MULTI_SZ)
        return QStringList();
    return regMultiStringFromData(data);
}

// A registry transaction with HKEY_LOCAL_MACHINE opened in it: what is
// done through machine() is written at once by commit(), or not at all.
class MachineTransaction
{
public:
    // If CreateTransaction fails, the id is reset to 0 so that the destructor closes nothing. If
    // the transacted open fails, the key is reset to 0 so that isOpen reports false. In both cases
    // m_error keeps the code for update to return.
    MachineTransaction()
    {
        m_error = registry()->CreateTransaction(&m_transaction);
        if (m_error != ERROR_SUCCESS) {
            m_transaction = 0;
            return;
        }
        m_error = registry()->RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, QString(), KEY_ALL_ACCESS, m_transaction,
                                                   m_machine.out());
        if (m_error != ERROR_SUCCESS)
            *m_machine.out() = 0;
    }
    // Closing without a commit drops every change made through machine(). m_machine is destroyed
    // after this body runs, so the key handle is released after the transaction has ended.
    ~MachineTransaction()
    {
        if (m_transaction)
            registry()->CloseTransaction(m_transaction);
    }
    MachineTransaction(const MachineTransaction &) = delete;
    MachineTransaction &operator=(const MachineTransaction &) = delete;

    // Requires both the transaction and the transacted root key; update writes nothing unless this
    // holds.
    bool isOpen() const { return m_transaction && m_machine.get(); }
    long error() const { return m_error; }
    RegKey machine() const { return m_machine.get(); }
    // Called once, as update's last step; its code is the outcome of the whole batch, for example
    // ERROR_TRANSACTIONAL_CONFLICT when the changes no longer apply.
    long commit() { return registry()->CommitTransaction(m_transaction); }

private:
    long m_error = ERROR_SUCCESS;
    RegTransaction m_transaction = 0;
    RegKeyHolder m_machine;
};

// Deletes both keys of a product below machine (a key that is already gone
// is no failure).
long removeKeys(RegKey machine, const QString &productCode)
{
    // Both keys are tried even when the first is already gone. A failure other than
    // ERROR_FILE_NOT_FOUND stops at once, so a failed record-key delete leaves the uninstall key
    // untouched.
    for (const QString &key : {MsiProductStore::recordKey(productCode), MsiProductStore::uninstallKey(productCode)}) {
        const long result = registry()->RegDeleteTree(machine, key);
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
            return result;
    }
    return ERROR_SUCCESS;
}

// Keeps the first failure of a run of registry calls.
class FirstError
{
public:
    // Only the first non-success result is kept; anything after it, success or not, is ignored.
    // For example, results ERROR_SUCCESS, A, B leave value() at A.
    void operator<<(long result)
    {
        if (m_error == ERROR_SUCCESS)
            m_error = result;
    }
    long value() const { return m_error; }

private:
    long m_error = ERROR_SUCCESS;
};

long setString(RegKey key, const QString &name, const QString &value)
{
    return registry()->RegSetValueEx(key, name, REG_SZ, regStringData(value));
}

// Writes both keys of the product below machine, over what stood there.
long writeKeys(RegKey machine, const MsiProductRecord &r)
{
    FirstError error;
    error << removeKeys(machine, r.productCode);
    {
        RegKeyHolder key;
        const long created = registry()->RegCreateKeyEx(machine, MsiProductStore::recordKey(r.productCode),
                                                        KEY_ALL_ACCESS, key.out());
        if (created != ERROR_SUCCESS)
            return created;
        error << setString(key.get(), QStringLiteral("ProductCode"), r.productCode);
        error << setString(key.get(), QStringLiteral("ProductName"), r.productName);
        error << setString(key.get(), QStringLiteral("VersionString"), r.version);
        error << setString(key.get(), QStringLiteral("Publisher"), r.publisher);
        error << setString(key.get(), QStringLiteral("UpgradeCode"), r.upgradeCode);
        error << setString(key.get(), QStringLiteral("Language"), r.language);
        error << setString(key.get(), QStringLiteral("InstallSource"), r.installSource);
        error << setString(key.get(), QStringLiteral("InstallLocation"), r.installLocation);
        error << setString(key.get(), QStringLiteral("LocalPackage"), r.localPackage);
        error << setString(key.get(), QStringLiteral("PackageName"), r.packageName);
        error << setString(key.get(), QStringLiteral("InstallDate"), r.installDate);
        // regMultiStringData drops empty entries, so an empty string in r.files or r.folders is
        // not stored and read returns the list without it.
        error << registry()->RegSetValueEx(key.get(), QStringLiteral("Files"), REG_MULTI_SZ,
                                           regMultiStringData(r.files));
        error << registry()->RegSetValueEx(key.get(), QStringLiteral("Folders"), REG_MULTI_SZ,
                                           regMultiStringData(r.folders));
        // Each component becomes one REG_SZ value in this subkey, named by the map key; read
        // rebuilds the map by enumerating these values. An empty map still leaves the subkey
        // present.
        RegKeyHolder components;
        const long componentsCreated = registry()->RegCreateKeyEx(key.get(), QStringLiteral("Components"),
                                                                  KEY_ALL_ACCESS, components.out());
        if (componentsCreated != ERROR_SUCCESS)
            return componentsCreated;
        for (auto it = r.components.constBegin(); it != r.components.constEnd(); ++it)
            error << setString(components.get(), it.key(), it.value());
    }

    // The uninstall entry repeats the name, version, publisher and paths under the value names
    // used there.
    RegKeyHolder uninstall;
    const long created = registry()->RegCreateKeyEx(machine, MsiProductStore::uninstallKey(r.productCode),
                                                    KEY_ALL_ACCESS, uninstall.out());
    if (created != ERROR_SUCCESS)
        return created;
    error << setString(uninstall.get(), QStringLiteral("DisplayName"), r.productName);
    error << setString(uninstall.get(), QStringLiteral("DisplayVersion"), r.version);
    error << setString(uninstall.get(), QStringLiteral("Publisher"), r.publisher);
    error << setString(uninstall.get(), QStringLiteral("InstallSource"), r.installSource);
    error << setString(uninstall.get(), QStringLiteral("InstallLocation"), r.installLocation);
    // The product code follows the command prefix directly, with no space between them, and the
    // result is stored as REG_EXPAND_SZ.
    error << registry()->RegSetValueEx(uninstall.get(), QStringLiteral("UninstallString"), REG_EXPAND_SZ,
                                       regStringData(QStringLiteral("MsiExec.exe /X") + r.productCode));
    // The first value-write failure, if any; update then returns it without committing.
    return error.value();
}

} // namespace

QString MsiProductStore::uninstallKey(const QString &productCode)
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + productCode;
}

QString MsiProductStore::recordKey(const QString &productCode)
{
    return kProducts + QLatin1Char('\\') + productCode;
}

// Opens the record read-only outside any transaction. A missing record key becomes
// ERROR_UNKNOWN_PRODUCT. Any other read failure met on the way (the first one is kept) is returned
// with *record left unchanged, so a half-read record is never handed out.
long MsiProductStore::read(const QString &productCode, MsiProductRecord *record)
{
    RegKeyHolder key;
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, recordKey(productCode), KEY_READ, key.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return ERROR_UNKNOWN_PRODUCT;
    if (opened != ERROR_SUCCESS)
        return opened;
    long error = ERROR_SUCCESS;
    MsiProductRecord r;
    r.productCode = readString(key.get(), QStringLiteral("ProductCode"), &error);
    // A record without a ProductCode value falls back to the code it was looked up by.
    if (r.productCode.isEmpty())
        r.productCode = productCode;
    r.productName = readString(key.get(), QStringLiteral("ProductName"), &error);
    r.version = readString(key.get(), QStringLiteral("VersionString"), &error);
    r.publisher = readString(key.get(), QStringLiteral("Publisher"), &error);
    r.upgradeCode = readString(key.get(), QStringLiteral("UpgradeCode"), &error);
    r.language = readString(key.get(), QStringLiteral("Language"), &error);
    r.installSource = readString(key.get(), QStringLiteral("InstallSource"), &error);
    r.installLocation = readString(key.get(), QStringLiteral("InstallLocation"), &error);
    r.localPackage = readString(key.get(), QStringLiteral("LocalPackage"), &error);
    r.packageName = readString(key.get(), QStringLiteral("PackageName"), &error);
    r.installDate = readString(key.get(), QStringLiteral("InstallDate"), &error);
    r.files = readMultiString(key.get(), QStringLiteral("Files"), &error);
    r.folders = readMultiString(key.get(), QStringLiteral("Folders"), &error);

    // A missing Components subkey reads as a record without components; any other failure to open
    // it counts as a read error.
    RegKeyHolder components;
    const long componentsOpened =
        registry()->RegOpenKeyEx(key.get(), QStringLiteral("Components"), KEY_READ, components.out());
    if (componentsOpened == ERROR_SUCCESS) {
        QString name;
        QByteArray data;
        quint32 type = REG_NONE;
        long enumerated = ERROR_SUCCESS;
        // Values are fetched by index until the registry answers anything but success; only
        // ERROR_NO_MORE_ITEMS is a normal end.
        for (quint32 i = 0;
             (enumerated = registry()->RegEnumValue(components.get(), i, &name, &type, &data)) == ERROR_SUCCESS; ++i) {
            if (type == REG_SZ)
                r.components.insert(name, regStringFromData(data));
        }
        if (enumerated != ERROR_NO_MORE_ITEMS && error == ERROR_SUCCESS)
            error = enumerated;
    } else if (componentsOpened != ERROR_FILE_NOT_FOUND && error == ERROR_SUCCESS) {
        error = componentsOpened;
    }
    if (error != ERROR_SUCCESS)
        return error;
    *record = r;
    return ERROR_SUCCESS;
}

// A single write is an update that removes nothing and writes one record, so it gets the same
// all-or-nothing commit.
long MsiProductStore::write(const MsiProductRecord &r)
{
    return update(QStringList(), {r});
}

// A removal is an update with one code and no records, committed the same way.
long MsiProductStore::remove(const QString &productCode)
{
    return update({productCode}, {});
}

// Removals run first, then records, then also. writeKeys deletes a record's keys before writing,
// so a code that is both removed and written ends up written.
long MsiProductStore::update(const QStringList &removed, const QList<MsiProductRecord> &records,
                             const std::function<long(RegKey machine)> &also)
{
    // Everything in one transaction: the registry is written once, and a
    // failure leaves the products' keys as they were.
    MachineTransaction transaction;
    // Returns the code from CreateTransaction or from the open. ERROR_REGISTRY_IO_FAILED covers
    // the case where isOpen is false but no code was recorded.
    if (!transaction.isOpen())
        return transaction.error() != ERROR_SUCCESS ? transaction.error() : long(ERROR_REGISTRY_IO_FAILED);
    // Keys opened below this one by removeKeys, writeKeys or also act inside the transaction.
    const RegKey machine = transaction.machine();
    for (const QString &code : removed) {
        const long result = removeKeys(machine, code);
        if (result != ERROR_SUCCESS)
            return result;
    }
    for (const MsiProductRecord &record : records) {
        const long result = writeKeys(machine, record);
        if (result != ERROR_SUCCESS)
            return result;
    }
    // also runs last, on the same transacted key; if it fails, the product changes are dropped as
    // well.
    if (also) {
        const long result = also(machine);
        if (result != ERROR_SUCCESS)
            return result;
    }
    // Nothing reaches the registry before this point; the commit's own code is the result.
    return transaction.commit();
}

// An absent products root means no matches rather than an error. Upgrade codes are compared
// without regard to case. A match contributes its ProductCode value, or the subkey name when that
// value is empty. A failure to open or read any record aborts the scan and leaves the matches
// found so far in *products.
long MsiProductStore::relatedProducts(const QString &upgradeCode, QStringList *products)
{
    products->clear();
    RegKeyHolder key;
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProducts, KEY_READ, key.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (opened != ERROR_SUCCESS)
        return opened;
    QString name;
    long enumerated = ERROR_SUCCESS;
    for (quint32 i = 0; (enumerated = registry()->RegEnumKeyEx(key.get(), i, &name)) == ERROR_SUCCESS; ++i) {
        RegKeyHolder product;
        const long productOpened = registry()->RegOpenKeyEx(key.get(), name, KEY_READ, product.out());
        if (productOpened != ERROR_SUCCESS)
            return productOpened;
        long error = ERROR_SUCCESS;
        const QString upgrade = readString(product.get(), QStringLiteral("UpgradeCode"), &error);
        const QString code = readString(product.get(), QStringLiteral("ProductCode"), &error);
        if (error != ERROR_SUCCESS)
            return error;
        if (upgrade.compare(upgradeCode, Qt::CaseInsensitive) == 0)
            products->append(code.isEmpty() ? name : code);
    }
    // ERROR_NO_MORE_ITEMS is the normal end of the enumeration and becomes success; any other stop
    // is returned.
    return enumerated == ERROR_NO_MORE_ITEMS ? long(ERROR_SUCCESS) : enumerated;
}

} // namespace platform
