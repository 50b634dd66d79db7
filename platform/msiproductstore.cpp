#include "msiproductstore.h"

#include "errors.h"
#include "registry.h"

namespace platform {
namespace {

const QString kProducts = QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Products");

// Closes a key when it goes out of scope.
class KeyHolder
{
public:
    KeyHolder() = default;
    ~KeyHolder()
    {
        if (m_key)
            registry()->RegCloseKey(m_key);
    }
    KeyHolder(const KeyHolder &) = delete;
    KeyHolder &operator=(const KeyHolder &) = delete;
    RegKey *out() { return &m_key; }
    RegKey get() const { return m_key; }

private:
    RegKey m_key = 0;
};

QString readString(RegKey key, const QString &name)
{
    QByteArray data;
    quint32 type = REG_NONE;
    if (registry()->RegQueryValueEx(key, name, &type, &data) != ERROR_SUCCESS)
        return QString();
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return QString();
    return regStringFromData(data);
}

QStringList readMultiString(RegKey key, const QString &name)
{
    QByteArray data;
    quint32 type = REG_NONE;
    if (registry()->RegQueryValueEx(key, name, &type, &data) != ERROR_SUCCESS || type != REG_MULTI_SZ)
        return QStringList();
    return regMultiStringFromData(data);
}

bool setString(RegKey key, const QString &name, const QString &value)
{
    return registry()->RegSetValueEx(key, name, REG_SZ, regStringData(value)) == ERROR_SUCCESS;
}

// A registry transaction with HKEY_LOCAL_MACHINE opened in it: what is
// done through machine() is written at once by commit(), or not at all.
class MachineTransaction
{
public:
    MachineTransaction()
    {
        if (registry()->CreateTransaction(&m_transaction) != ERROR_SUCCESS) {
            m_transaction = 0;
            return;
        }
        if (registry()->RegOpenKeyTransacted(HKEY_LOCAL_MACHINE, QString(), KEY_ALL_ACCESS, m_transaction,
                                             m_machine.out())
            != ERROR_SUCCESS)
            *m_machine.out() = 0;
    }
    ~MachineTransaction()
    {
        if (m_transaction)
            registry()->CloseTransaction(m_transaction);
    }
    MachineTransaction(const MachineTransaction &) = delete;
    MachineTransaction &operator=(const MachineTransaction &) = delete;

    bool isOpen() const { return m_transaction && m_machine.get(); }
    RegKey machine() const { return m_machine.get(); }
    bool commit() { return registry()->CommitTransaction(m_transaction) == ERROR_SUCCESS; }

private:
    RegTransaction m_transaction = 0;
    KeyHolder m_machine;
};

// Deletes both keys of a product below machine (a key that is already gone
// is no failure).
bool removeKeys(RegKey machine, const QString &productCode)
{
    const long a = registry()->RegDeleteTree(machine, MsiProductStore::recordKey(productCode));
    const long b = registry()->RegDeleteTree(machine, MsiProductStore::uninstallKey(productCode));
    auto fine = [](long code) { return code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND; };
    return fine(a) && fine(b);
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

bool MsiProductStore::read(const QString &productCode, MsiProductRecord *record)
{
    KeyHolder key;
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, recordKey(productCode), KEY_READ, key.out())
        != ERROR_SUCCESS)
        return false;
    MsiProductRecord r;
    r.productCode = readString(key.get(), QStringLiteral("ProductCode"));
    if (r.productCode.isEmpty())
        r.productCode = productCode;
    r.productName = readString(key.get(), QStringLiteral("ProductName"));
    r.version = readString(key.get(), QStringLiteral("VersionString"));
    r.publisher = readString(key.get(), QStringLiteral("Publisher"));
    r.upgradeCode = readString(key.get(), QStringLiteral("UpgradeCode"));
    r.language = readString(key.get(), QStringLiteral("Language"));
    r.installSource = readString(key.get(), QStringLiteral("InstallSource"));
    r.installLocation = readString(key.get(), QStringLiteral("InstallLocation"));
    r.localPackage = readString(key.get(), QStringLiteral("LocalPackage"));
    r.packageName = readString(key.get(), QStringLiteral("PackageName"));
    r.installDate = readString(key.get(), QStringLiteral("InstallDate"));
    r.files = readMultiString(key.get(), QStringLiteral("Files"));
    r.folders = readMultiString(key.get(), QStringLiteral("Folders"));

    KeyHolder components;
    if (registry()->RegOpenKeyEx(key.get(), QStringLiteral("Components"), KEY_READ, components.out())
        == ERROR_SUCCESS) {
        QString name;
        QByteArray data;
        quint32 type = REG_NONE;
        for (quint32 i = 0; registry()->RegEnumValue(components.get(), i, &name, &type, &data) == ERROR_SUCCESS;
             ++i) {
            if (type == REG_SZ)
                r.components.insert(name, regStringFromData(data));
        }
    }
    *record = r;
    return true;
}

bool MsiProductStore::write(const MsiProductRecord &r)
{
    // Every value of the product in one transaction: the registry is
    // written once, and a failure leaves the product's keys as they were.
    MachineTransaction transaction;
    if (!transaction.isOpen())
        return false;
    const RegKey machine = transaction.machine();
    bool ok = removeKeys(machine, r.productCode);
    {
        KeyHolder key;
        if (registry()->RegCreateKeyEx(machine, recordKey(r.productCode), KEY_ALL_ACCESS, key.out())
            != ERROR_SUCCESS)
            return false;
        ok &= setString(key.get(), QStringLiteral("ProductCode"), r.productCode);
        ok &= setString(key.get(), QStringLiteral("ProductName"), r.productName);
        ok &= setString(key.get(), QStringLiteral("VersionString"), r.version);
        ok &= setString(key.get(), QStringLiteral("Publisher"), r.publisher);
        ok &= setString(key.get(), QStringLiteral("UpgradeCode"), r.upgradeCode);
        ok &= setString(key.get(), QStringLiteral("Language"), r.language);
        ok &= setString(key.get(), QStringLiteral("InstallSource"), r.installSource);
        ok &= setString(key.get(), QStringLiteral("InstallLocation"), r.installLocation);
        ok &= setString(key.get(), QStringLiteral("LocalPackage"), r.localPackage);
        ok &= setString(key.get(), QStringLiteral("PackageName"), r.packageName);
        ok &= setString(key.get(), QStringLiteral("InstallDate"), r.installDate);
        ok &= registry()->RegSetValueEx(key.get(), QStringLiteral("Files"), REG_MULTI_SZ,
                                        regMultiStringData(r.files)) == ERROR_SUCCESS;
        ok &= registry()->RegSetValueEx(key.get(), QStringLiteral("Folders"), REG_MULTI_SZ,
                                        regMultiStringData(r.folders)) == ERROR_SUCCESS;
        KeyHolder components;
        if (registry()->RegCreateKeyEx(key.get(), QStringLiteral("Components"), KEY_ALL_ACCESS, components.out())
            != ERROR_SUCCESS)
            return false;
        for (auto it = r.components.constBegin(); it != r.components.constEnd(); ++it)
            ok &= setString(components.get(), it.key(), it.value());
    }

    KeyHolder uninstall;
    if (registry()->RegCreateKeyEx(machine, uninstallKey(r.productCode), KEY_ALL_ACCESS, uninstall.out())
        != ERROR_SUCCESS)
        return false;
    ok &= setString(uninstall.get(), QStringLiteral("DisplayName"), r.productName);
    ok &= setString(uninstall.get(), QStringLiteral("DisplayVersion"), r.version);
    ok &= setString(uninstall.get(), QStringLiteral("Publisher"), r.publisher);
    ok &= setString(uninstall.get(), QStringLiteral("InstallSource"), r.installSource);
    ok &= setString(uninstall.get(), QStringLiteral("InstallLocation"), r.installLocation);
    ok &= registry()->RegSetValueEx(uninstall.get(), QStringLiteral("UninstallString"), REG_EXPAND_SZ,
                                    regStringData(QStringLiteral("MsiExec.exe /X") + r.productCode))
        == ERROR_SUCCESS;
    return ok && transaction.commit();
}

bool MsiProductStore::remove(const QString &productCode)
{
    MachineTransaction transaction;
    return transaction.isOpen() && removeKeys(transaction.machine(), productCode) && transaction.commit();
}

QStringList MsiProductStore::relatedProducts(const QString &upgradeCode)
{
    QStringList products;
    KeyHolder key;
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProducts, KEY_READ, key.out()) != ERROR_SUCCESS)
        return products;
    QString name;
    for (quint32 i = 0; registry()->RegEnumKeyEx(key.get(), i, &name) == ERROR_SUCCESS; ++i) {
        KeyHolder product;
        if (registry()->RegOpenKeyEx(key.get(), name, KEY_READ, product.out()) != ERROR_SUCCESS)
            continue;
        if (readString(product.get(), QStringLiteral("UpgradeCode")).compare(upgradeCode, Qt::CaseInsensitive) != 0)
            continue;
        const QString code = readString(product.get(), QStringLiteral("ProductCode"));
        products.append(code.isEmpty() ? name : code);
    }
    return products;
}

} // namespace platform
