#pragma once

#include "registry.h"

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
    QString installSource;   // the package's folder, ending with '/'
    QString installLocation; // INSTALLDIR, ending with '/'; may be empty
    QString localPackage;    // the cached copy of the package
    QString packageName;     // the package's file name
    QString installDate;     // yyyyMMdd
    QMap<QString, QString> components; // component code -> key path
    QStringList files;       // every file the product laid out
    QStringList folders;     // folders the product created, parents first
};

// Installed products in the registry stand-in: the Uninstall entry under
// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<product code>
// and the stand-in's own record under
// HKLM\SOFTWARE\WindowsInstallerStandIn\Products\<product code>.
// Product codes are GUIDs (checked by the callers). Every call answers a
// Windows error: a store that cannot be read is never taken for one
// without the product.
class MsiProductStore
{
public:
    // ERROR_SUCCESS, ERROR_UNKNOWN_PRODUCT when the product is not
    // recorded, or the registry's error when the store cannot be read.
    static long read(const QString &productCode, MsiProductRecord *record);
    // Replaces both keys of the product, in one durable registry write.
    static long write(const MsiProductRecord &record);
    // Deletes both keys of the product, in one durable registry write.
    static long remove(const QString &productCode);
    // In one durable registry write: deletes the keys of the removed
    // products, writes the records, and runs also (when given) on
    // HKEY_LOCAL_MACHINE opened in the same transaction. Nothing is written
    // unless everything succeeds.
    static long update(const QStringList &removed, const QList<MsiProductRecord> &records,
                       const std::function<long(RegKey machine)> &also = {});
    // Product codes with the upgrade code, in the registry's key order.
    static long relatedProducts(const QString &upgradeCode, QStringList *products);

    static QString uninstallKey(const QString &productCode);
    static QString recordKey(const QString &productCode);
};

} // namespace platform
