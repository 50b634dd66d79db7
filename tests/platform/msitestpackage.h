#pragma once

#include <QByteArray>
#include <QString>

// Builds small Windows Installer packages for the tests with wixl from
// tests/data/msi/sample.wxs.
namespace msitest {

struct PackageSpec
{
    QString productCode = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    QString upgradeCode = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    QString mainComponent = QStringLiteral("{12345678-1234-1234-1234-123456789012}");
    QString version = QStringLiteral("1.0.0");
    QString productName = QStringLiteral("Sample App");
    QString language = QStringLiteral("1033");
    QString docName = QStringLiteral("readme.txt");
    QByteArray appText = "app 1.0.0\n";
    QByteArray docText = "documentation\n";
};

// Writes the sources into a new folder below folder and runs wixl there;
// answers the package's path, or an empty text with error set.
QString buildPackage(const QString &folder, const PackageSpec &spec, const QString &fileName, QString *error);

} // namespace msitest
