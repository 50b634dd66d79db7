#include "platform/msi/msiproductstore.h"

#include "platform/errors.h"
#include "platform/msi/msilog.h"
#include "platform/registry/registry.h"
#include "platform/gate/sysroot.h"

namespace platform {
namespace {

const QString kProducts = QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Products");

// The record with every path mapped to the store's form (toStore) or back;
// false with the path in *refused when one cannot be. The files, folders,
// key paths and the cached package are the stand-in's own and lie in the
// root. The source and the location may lie elsewhere (a package opened
// outside the root, a location named by ARPINSTALLLOCATION): the stand-in
// only reads from them, and never installs outside the root, so they are
// kept as they stand unless they are in the root.
bool mapRecordPaths(const MsiProductRecord &in, MsiProductRecord *out, bool toStore, QString *refused)
{
    *out = in;
    bool ok = true;
    auto own = [&](QString &path) {
        if (!ok || path.isEmpty())
            return;
        const QString mapped = toStore ? toDrivePath(path) : localDrivePath(path);
        if (mapped.isEmpty()) {
            *refused = path;
            ok = false;
        }
        path = mapped;
    };
    auto elsewhere = [&](QString &path) {
        if (toStore) {
            const QString mapped = toDrivePath(path);
            if (!mapped.isEmpty())
                path = mapped;
        } else if (hasDriveForm(path) || !toDrivePath(path).isEmpty()) {
            own(path);
        }
    };
    elsewhere(out->installSource);
    elsewhere(out->installLocation);
    own(out->localPackage);
    for (QString &file : out->files)
        own(file);
    for (QString &folder : out->folders)
        own(folder);
    for (QString &keyPath : out->components)
        own(keyPath);
    for (QStringList &files : out->componentFiles) {
        for (QString &file : files)
            own(file);
    }
    return ok;
}

// A registry transaction with HKEY_LOCAL_MACHINE opened in it: what is
// done through machine() is written at once by commit(), or not at all.
class MachineTransaction
{
public:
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
    ~MachineTransaction()
    {
        if (m_transaction)
            registry()->CloseTransaction(m_transaction);
    }
    MachineTransaction(const MachineTransaction &) = delete;
    MachineTransaction &operator=(const MachineTransaction &) = delete;

    bool isOpen() const { return m_transaction && m_machine.get(); }
    long error() const { return m_error; }
    RegKey machine() const { return m_machine.get(); }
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

long setStrings(RegKey key, const QString &name, const QStringList &values)
{
    return registry()->RegSetValueEx(key, name, REG_MULTI_SZ, regMultiStringData(values));
}

// What the Uninstall entry shows of the record, besides its UninstallString.
const struct
{
    const char *name;
    QString MsiProductRecord::*field;
} kUninstallTexts[] = {
    {"DisplayName", &MsiProductRecord::productName},
    {"DisplayVersion", &MsiProductRecord::version},
    {"Publisher", &MsiProductRecord::publisher},
    {"InstallSource", &MsiProductRecord::installSource},
    {"InstallLocation", &MsiProductRecord::installLocation},
};

// Makes key's subkey and writes each entry of values into it, as a value of
// the type whose data data(entry) gives, in one call (thousands of a
// product's components); its failure is kept in error. The registry's error
// when the subkey cannot be made.
template<typename Values, typename Data>
long writeValues(RegKey key, const QString &subKey, const Values &values, quint32 type, Data data,
                 FirstError &error)
{
    RegKeyHolder written;
    const long created = registry()->RegCreateKeyEx(key, subKey, KEY_ALL_ACCESS, written.out());
    if (created != ERROR_SUCCESS)
        return created;
    QList<Registry::Value> all;
    all.reserve(values.size());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        all.append({it.key(), type, data(it.value())});
    error << registry()->RegSetValues(written.get(), all);
    return ERROR_SUCCESS;
}

// Hands each value of the type in key's subkey to take, by name; a subkey
// that is not there holds none. The registry's first error goes to *error
// unless it holds one already.
template<typename Take>
void readValues(RegKey key, const QString &subKey, quint32 wanted, long *error, Take take)
{
    RegKeyHolder values;
    const long opened = registry()->RegOpenKeyEx(key, subKey, KEY_READ, values.out());
    if (opened != ERROR_SUCCESS) {
        if (opened != ERROR_FILE_NOT_FOUND && *error == ERROR_SUCCESS)
            *error = opened;
        return;
    }
    // A product's components, thousands of values, in one call.
    QList<Registry::Value> all;
    const long enumerated = registry()->RegEnumValues(values.get(), &all);
    for (const Registry::Value &value : std::as_const(all)) {
        if (value.type == wanted)
            take(value.name, value.data);
    }
    if (enumerated != ERROR_SUCCESS && *error == ERROR_SUCCESS)
        *error = enumerated;
}

// Hands each recorded product's key name to each, in the registry's key
// order, with the key that holds them; ERROR_SUCCESS, the registry's error,
// or the first error each answers, which ends the walk.
template<typename Each>
long forEachProduct(Each each)
{
    RegKeyHolder key;
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProducts, KEY_READ, key.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (opened != ERROR_SUCCESS)
        return opened;
    QString name;
    long enumerated = ERROR_SUCCESS;
    for (quint32 i = 0; (enumerated = registry()->RegEnumKeyEx(key.get(), i, &name)) == ERROR_SUCCESS; ++i) {
        const long result = each(key.get(), name);
        if (result != ERROR_SUCCESS)
            return result;
    }
    return enumerated == ERROR_NO_MORE_ITEMS ? long(ERROR_SUCCESS) : enumerated;
}

// Writes both keys of the product below machine, over what stood there, its
// paths in the store's form.
long writeKeys(RegKey machine, const MsiProductRecord &record)
{
    MsiProductRecord r;
    QString refused;
    if (!MsiProductStore::toStored(record, &r, &refused)) {
        MsiLog::trace(QStringLiteral("the record of product %1 cannot name %2, which lies outside the system root's "
                                     "drive")
                          .arg(record.productCode, refused));
        return ERROR_BAD_PATHNAME;
    }
    FirstError error;
    error << removeKeys(machine, r.productCode);
    {
        RegKeyHolder key;
        const long created = registry()->RegCreateKeyEx(machine, MsiProductStore::recordKey(r.productCode),
                                                        KEY_ALL_ACCESS, key.out());
        if (created != ERROR_SUCCESS)
            return created;
        for (const auto &text : kMsiRecordTexts)
            error << setString(key.get(), QLatin1String(text.storeName), r.*text.field);
        for (const auto &list : kMsiRecordLists)
            error << setStrings(key.get(), QLatin1String(list.storeName), r.*list.field);
        const long components =
            writeValues(key.get(), QStringLiteral("Components"), r.components, REG_SZ, regStringData, error);
        if (components != ERROR_SUCCESS)
            return components;
        if (!r.componentFiles.isEmpty()) {
            const long componentFiles =
                writeValues(key.get(), QStringLiteral("ComponentFiles"), r.componentFiles, REG_MULTI_SZ,
                            regMultiStringData, error);
            if (componentFiles != ERROR_SUCCESS)
                return componentFiles;
        }
    }

    RegKeyHolder uninstall;
    const long created = registry()->RegCreateKeyEx(machine, MsiProductStore::uninstallKey(r.productCode),
                                                    KEY_ALL_ACCESS, uninstall.out());
    if (created != ERROR_SUCCESS)
        return created;
    for (const auto &[name, field] : kUninstallTexts)
        error << setString(uninstall.get(), QLatin1String(name), r.*field);
    error << registry()->RegSetValueEx(uninstall.get(), QStringLiteral("UninstallString"), REG_EXPAND_SZ,
                                       regStringData(QStringLiteral("MsiExec.exe /X") + r.productCode));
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

long MsiProductStore::read(const QString &productCode, MsiProductRecord *record)
{
    return readRecord(productCode, record, true);
}

long MsiProductStore::readSummary(const QString &productCode, MsiProductRecord *record)
{
    return readRecord(productCode, record, false);
}

long MsiProductStore::readRecord(const QString &productCode, MsiProductRecord *record, bool whole)
{
    RegKeyHolder key;
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, recordKey(productCode), KEY_READ, key.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return ERROR_UNKNOWN_PRODUCT;
    if (opened != ERROR_SUCCESS)
        return opened;
    long error = ERROR_SUCCESS;
    MsiProductRecord r;
    for (const auto &text : kMsiRecordTexts)
        r.*text.field = regQueryString(key.get(), QLatin1String(text.storeName), &error);
    if (r.productCode.isEmpty())
        r.productCode = productCode;
    for (const auto &list : kMsiRecordLists) {
        if (whole || list.field == &MsiProductRecord::folders)
            r.*list.field = regQueryMultiString(key.get(), QLatin1String(list.storeName), &error);
    }
    if (whole) {
        readValues(key.get(), QStringLiteral("Components"), REG_SZ, &error,
                   [&r](const QString &name, const QByteArray &data) {
                       r.components.insert(name, regStringFromData(data));
                   });
        // An older build's record has no files by component.
        readValues(key.get(), QStringLiteral("ComponentFiles"), REG_MULTI_SZ, &error,
                   [&r](const QString &name, const QByteArray &data) {
                       r.componentFiles.insert(name, regMultiStringFromData(data));
                   });
    }
    if (error != ERROR_SUCCESS)
        return error;
    // A path that does not lie in this root (an older build's record of the
    // root this one was copied from) is never acted on.
    QString refused;
    if (!fromStored(r, record, &refused)) {
        MsiLog::trace(QStringLiteral("the record of product %1 names %2, which lies outside the system root's drive")
                          .arg(productCode, refused));
        return ERROR_BAD_CONFIGURATION;
    }
    return ERROR_SUCCESS;
}

bool MsiProductStore::toStored(const MsiProductRecord &record, MsiProductRecord *stored, QString *refused)
{
    return mapRecordPaths(record, stored, true, refused);
}

bool MsiProductStore::fromStored(const MsiProductRecord &stored, MsiProductRecord *record, QString *refused)
{
    return mapRecordPaths(stored, record, false, refused);
}

long MsiProductStore::write(const MsiProductRecord &r)
{
    return update(QStringList(), {r});
}

long MsiProductStore::remove(const QString &productCode)
{
    return update({productCode}, {});
}

long MsiProductStore::update(const QStringList &removed, const QList<MsiProductRecord> &records,
                             const std::function<long(RegKey machine)> &also)
{
    // Everything in one transaction: the registry is written once, and a
    // failure leaves the products' keys as they were.
    MachineTransaction transaction;
    if (!transaction.isOpen())
        return transaction.error() != ERROR_SUCCESS ? transaction.error() : long(ERROR_REGISTRY_IO_FAILED);
    const RegKey machine = transaction.machine();
    // First: what also drops (a rollback journal, a few MB in one value of
    // a key beside the products') would otherwise be read through by the
    // database's every seek among a product's thousands of rows.
    if (also) {
        const long result = also(machine);
        if (result != ERROR_SUCCESS)
            return result;
    }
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
    return transaction.commit();
}

long MsiProductStore::products(QStringList *products)
{
    products->clear();
    return forEachProduct([products](RegKey, const QString &name) {
        products->append(name);
        return long(ERROR_SUCCESS);
    });
}

long MsiProductStore::relatedProducts(const QString &upgradeCode, QStringList *products)
{
    products->clear();
    return forEachProduct([&](RegKey recorded, const QString &name) {
        RegKeyHolder product;
        const long productOpened = registry()->RegOpenKeyEx(recorded, name, KEY_READ, product.out());
        if (productOpened != ERROR_SUCCESS)
            return productOpened;
        long error = ERROR_SUCCESS;
        const QString upgrade = regQueryString(product.get(), QStringLiteral("UpgradeCode"), &error);
        const QString code = regQueryString(product.get(), QStringLiteral("ProductCode"), &error);
        if (error != ERROR_SUCCESS)
            return error;
        if (upgrade.compare(upgradeCode, Qt::CaseInsensitive) == 0)
            products->append(code.isEmpty() ? name : code);
        return long(ERROR_SUCCESS);
    });
}

} // namespace platform
