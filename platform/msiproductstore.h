#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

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
// Product codes are GUIDs (checked by the callers).
class MsiProductStore
{
public:
    static bool read(const QString &productCode, MsiProductRecord *record);
    // Replaces both keys of the product, in one durable registry write.
    static bool write(const MsiProductRecord &record);
    // Deletes both keys of the product, in one durable registry write.
    static bool remove(const QString &productCode);
    // Product codes with the upgrade code, in the registry's key order.
    static QStringList relatedProducts(const QString &upgradeCode);

    static QString uninstallKey(const QString &productCode);
    static QString recordKey(const QString &productCode);
};

} // namespace platform
