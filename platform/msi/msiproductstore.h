#pragma once

#include "platform/registry/registry.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// What the stand-in knows of one installed product.
struct MsiProductRecord
{
    QString productCode;
    QString productName;
    QString version;
    QString publisher;
    QString upgradeCode;
    QString language;
    // Paths are local here; the store keeps them in the drive-letter form
    // (sysroot.h).
    QString installSource;   // the package's folder, ending with '/'
    QString installLocation; // INSTALLDIR, ending with '/'; may be empty
    QString localPackage;    // the cached copy of the package
    QString packageName;     // the package's file name
    QString installDate;     // yyyyMMdd
    QMap<QString, QString> components; // component code -> key path
    // Component code -> the files of that component the product laid out
    // (missing from records of older builds: their files are told by key
    // path only).
    QMap<QString, QStringList> componentFiles;
    QStringList files;       // every file the product laid out
    // Folders the product created, or found made by another product it
    // shares them with, parents first: each goes once it is empty.
    QStringList folders;
};

// A field of the record with the name of its value in the product's key
// and its name in the rollback journal.
template<typename Value>
struct MsiRecordField
{
    const char *storeName;
    const char *journalName;
    Value MsiProductRecord::*field;
};

// The record's texts and lists, in the order the store writes them.
inline constexpr MsiRecordField<QString> kMsiRecordTexts[] = {
    {"ProductCode", "productCode", &MsiProductRecord::productCode},
    {"ProductName", "productName", &MsiProductRecord::productName},
    {"VersionString", "version", &MsiProductRecord::version},
    {"Publisher", "publisher", &MsiProductRecord::publisher},
    {"UpgradeCode", "upgradeCode", &MsiProductRecord::upgradeCode},
    {"Language", "language", &MsiProductRecord::language},
    {"InstallSource", "installSource", &MsiProductRecord::installSource},
    {"InstallLocation", "installLocation", &MsiProductRecord::installLocation},
    {"LocalPackage", "localPackage", &MsiProductRecord::localPackage},
    {"PackageName", "packageName", &MsiProductRecord::packageName},
    {"InstallDate", "installDate", &MsiProductRecord::installDate},
};
inline constexpr MsiRecordField<QStringList> kMsiRecordLists[] = {
    {"Files", "files", &MsiProductRecord::files},
    {"Folders", "folders", &MsiProductRecord::folders},
};

// Installed products in the registry stand-in: the Uninstall entry under
// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<product code>
// and the stand-in's own record under
// HKLM\SOFTWARE\WindowsInstallerStandIn\Products\<product code>.
// Product codes are GUIDs (checked by the callers). Every call answers a
// Windows error: a store that cannot be read is never taken for one
// without the product. The paths of a record (InstallSource and
// InstallLocation of the Uninstall entry among them) are stored in the
// drive-letter form, as Windows writes them.
class MsiProductStore
{
public:
    // ERROR_SUCCESS, ERROR_UNKNOWN_PRODUCT when the product is not
    // recorded, the registry's error when the store cannot be read, or
    // ERROR_BAD_CONFIGURATION when the record names a file, folder or cached
    // package outside the root's drive.
    static long read(const QString &productCode, MsiProductRecord *record);
    // A record's texts and folders alone, not its thousands of files and
    // components (left empty): for a query of what it says of the product,
    // and for an install that shares folders with it. The same answers as
    // read(), for the paths it reads.
    static long readSummary(const QString &productCode, MsiProductRecord *record);
    // Replaces both keys of the product, in one durable registry write;
    // ERROR_BAD_PATHNAME when a path of its own lies outside the root's drive.
    static long write(const MsiProductRecord &record);
    // Deletes both keys of the product, in one durable registry write.
    static long remove(const QString &productCode);
    // In one durable registry write: runs also (when given) on
    // HKEY_LOCAL_MACHINE opened in the same transaction, then deletes the
    // keys of the removed products and writes the records. Nothing is
    // written unless everything succeeds.
    static long update(const QStringList &removed, const QList<MsiProductRecord> &records,
                       const std::function<long(RegKey machine)> &also = {});
    // Product codes with the upgrade code, in the registry's key order.
    static long relatedProducts(const QString &upgradeCode, QStringList *products);
    // The codes of every recorded product, in the registry's key order.
    static long products(QStringList *products);

    // A record with its paths in the store's form, and back; false with the
    // path in refused when one cannot be mapped. The product store and the
    // rollback journal keep records in this form.
    static bool toStored(const MsiProductRecord &record, MsiProductRecord *stored, QString *refused);
    static bool fromStored(const MsiProductRecord &stored, MsiProductRecord *record, QString *refused);

    static QString uninstallKey(const QString &productCode);
    static QString recordKey(const QString &productCode);

private:
    // The record, whole or its texts and folders alone (readSummary).
    static long readRecord(const QString &productCode, MsiProductRecord *record, bool whole);
};

} // namespace platform
