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
        error << registry()->RegSetValueEx(key.get(), QStringLiteral("Files"), REG_MULTI_SZ,
                                           regMultiStringData(r.files));
        error << registry()->RegSetValueEx(key.get(), QStringLiteral("Folders"), REG_MULTI_SZ,
                                           regMultiStringData(r.folders));
        RegKeyHolder components;
        const long componentsCreated = registry()->RegCreateKeyEx(key.get(), QStringLiteral("Components"),
                                                                  KEY_ALL_ACCESS, components.out());
        if (componentsCreated != ERROR_SUCCESS)
            return componentsCreated;
        for (auto it = r.components.constBegin(); it != r.components.constEnd(); ++it)
            error << setString(components.get(), it.key(), it.value());
        if (!r.componentFiles.isEmpty()) {
            RegKeyHolder componentFiles;
            const long componentFilesCreated = registry()->RegCreateKeyEx(
                key.get(), QStringLiteral("ComponentFiles"), KEY_ALL_ACCESS, componentFiles.out());
            if (componentFilesCreated != ERROR_SUCCESS)
                return componentFilesCreated;
            for (auto it = r.componentFiles.constBegin(); it != r.componentFiles.constEnd(); ++it)
                error << registry()->RegSetValueEx(componentFiles.get(), it.key(), REG_MULTI_SZ,
                                                   regMultiStringData(it.value()));
        }
    }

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
    RegKeyHolder key;
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, recordKey(productCode), KEY_READ, key.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return ERROR_UNKNOWN_PRODUCT;
    if (opened != ERROR_SUCCESS)
        return opened;
    long error = ERROR_SUCCESS;
    MsiProductRecord r;
    r.productCode = regQueryString(key.get(), QStringLiteral("ProductCode"), &error);
    if (r.productCode.isEmpty())
        r.productCode = productCode;
    r.productName = regQueryString(key.get(), QStringLiteral("ProductName"), &error);
    r.version = regQueryString(key.get(), QStringLiteral("VersionString"), &error);
    r.publisher = regQueryString(key.get(), QStringLiteral("Publisher"), &error);
    r.upgradeCode = regQueryString(key.get(), QStringLiteral("UpgradeCode"), &error);
    r.language = regQueryString(key.get(), QStringLiteral("Language"), &error);
    r.installSource = regQueryString(key.get(), QStringLiteral("InstallSource"), &error);
    r.installLocation = regQueryString(key.get(), QStringLiteral("InstallLocation"), &error);
    r.localPackage = regQueryString(key.get(), QStringLiteral("LocalPackage"), &error);
    r.packageName = regQueryString(key.get(), QStringLiteral("PackageName"), &error);
    r.installDate = regQueryString(key.get(), QStringLiteral("InstallDate"), &error);
    r.files = regQueryMultiString(key.get(), QStringLiteral("Files"), &error);
    r.folders = regQueryMultiString(key.get(), QStringLiteral("Folders"), &error);

    RegKeyHolder components;
    const long componentsOpened =
        registry()->RegOpenKeyEx(key.get(), QStringLiteral("Components"), KEY_READ, components.out());
    if (componentsOpened == ERROR_SUCCESS) {
        QString name;
        QByteArray data;
        quint32 type = REG_NONE;
        long enumerated = ERROR_SUCCESS;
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
    // An older build's record has no files by component.
    RegKeyHolder componentFiles;
    const long componentFilesOpened =
        registry()->RegOpenKeyEx(key.get(), QStringLiteral("ComponentFiles"), KEY_READ, componentFiles.out());
    if (componentFilesOpened == ERROR_SUCCESS) {
        QString name;
        QByteArray data;
        quint32 type = REG_NONE;
        long enumerated = ERROR_SUCCESS;
        for (quint32 i = 0;
             (enumerated = registry()->RegEnumValue(componentFiles.get(), i, &name, &type, &data)) == ERROR_SUCCESS;
             ++i) {
            if (type == REG_MULTI_SZ)
                r.componentFiles.insert(name, regMultiStringFromData(data));
        }
        if (enumerated != ERROR_NO_MORE_ITEMS && error == ERROR_SUCCESS)
            error = enumerated;
    } else if (componentFilesOpened != ERROR_FILE_NOT_FOUND && error == ERROR_SUCCESS) {
        error = componentFilesOpened;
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
    if (also) {
        const long result = also(machine);
        if (result != ERROR_SUCCESS)
            return result;
    }
    return transaction.commit();
}

long MsiProductStore::products(QStringList *products)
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
    for (quint32 i = 0; (enumerated = registry()->RegEnumKeyEx(key.get(), i, &name)) == ERROR_SUCCESS; ++i)
        products->append(name);
    return enumerated == ERROR_NO_MORE_ITEMS ? long(ERROR_SUCCESS) : enumerated;
}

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
        const QString upgrade = regQueryString(product.get(), QStringLiteral("UpgradeCode"), &error);
        const QString code = regQueryString(product.get(), QStringLiteral("ProductCode"), &error);
        if (error != ERROR_SUCCESS)
            return error;
        if (upgrade.compare(upgradeCode, Qt::CaseInsensitive) == 0)
            products->append(code.isEmpty() ? name : code);
    }
    return enumerated == ERROR_NO_MORE_ITEMS ? long(ERROR_SUCCESS) : enumerated;
}

} // namespace platform
