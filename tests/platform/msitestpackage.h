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
    // The codes of the two components: app.txt's (with the extra files) and
    // the documentation's.
    QString mainComponent = QStringLiteral("{12345678-1234-1234-1234-123456789012}");
    QString docComponent = QStringLiteral("{6C1E0C55-3F0B-4C3A-9E56-0B8E1E7A2D11}");
    QString version = QStringLiteral("1.0.0");
    QString productName = QStringLiteral("Sample App");
    QString language = QStringLiteral("1033");
    QString docName = QStringLiteral("readme.txt");
    QByteArray appText = "app 1.0.0\n";
    QByteArray docText = "documentation\n";
    // More files beside app.txt in its component (whose key path it stays),
    // extra1.txt ... extraN.txt, each of extraBytes bytes that name the
    // version.
    int extraFiles = 0;
    int extraBytes = 64;
    // A second row of app.txt's component names app.txt too, with other
    // bytes (an install lays out both, the last one staying).
    bool appTwice = false;
    // The name of a cabinet beside the package that holds its files (the
    // Media table names it without '#'), written next to it; empty: the
    // cabinet is stored in the package.
    QString externalCabinet;
};

// Writes the sources into a new folder below folder and runs wixl there;
// answers the package's path, or an empty text with error set.
QString buildPackage(const QString &folder, const PackageSpec &spec, const QString &fileName, QString *error);

// Moves the cabinet stored in the package at path out of it, to a file
// named cabinet beside it, and points the Media table there (a cabinet
// without '#'). False, with error set, when it cannot.
bool moveCabinetOut(const QString &path, const QString &cabinet, QString *error);

// Builds another build of the package spec describes (the same product and
// version, other bytes in its file) in folder under fileName, with its
// cabinet beside it; answers the path of that cabinet, or an empty text
// with error set.
QString buildAnotherBuildsCabinet(const QString &folder, PackageSpec spec, const QString &fileName, QString *error);

} // namespace msitest
