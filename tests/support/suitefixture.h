#pragma once

#include <QByteArray>
#include <QString>

// Builds a small real suite for whole-road tests: .msi packages made with
// wixl, a configuration, and a payload program that carries all of it.
namespace suitefixture {

struct Package
{
    QString directory;     // PACKAGEDIRECTORY
    QString fileName;      // PACKAGENAME
    QString productCode;
    QString upgradeCode;
    QString componentCode;
    QString version = QStringLiteral("2.5.0");
    QString productName;
    QString installedFolder; // folder below INSTALLDIR\Suite
    QString installedFile;   // the file the package installs first
    // More files beside it: extra1.txt ... extraN.txt, each naming the
    // product and version in extraBytes bytes.
    int extraFiles = 0;
    int extraBytes = 256;
    // The name of a cabinet beside the package that holds its files,
    // written next to it; empty: the cabinet is stored in the package.
    QString externalCabinet{};
};

class Suite
{
public:
    explicit Suite(const QString &workFolder);

    // Builds the package with wixl into Packages/<directory>/Setup/.
    bool addPackage(const Package &package, QString *error);
    // Builds the package with wixl into output, outside the payload.
    bool buildPackage(const Package &package, const QString &output, QString *error);
    // Writes Installer/Configuration.icf as UTF-16LE with a byte-order mark
    // and CR LF line ends; lines are given with "\n".
    bool setConfiguration(const QString &text);
    bool addFile(const QString &relativePath, const QByteArray &bytes);
    // Writes program (a made-up program without payload when empty)
    // followed by the payload to output (in the work folder when empty);
    // answers its path, empty with error set on failure.
    QString makePayloadProgram(QString *error, const QString &program = QString(),
                               const QString &output = QString());
    // Writes a program without payload into the payload folder, as a forced
    // unpack leaves it; answers its path.
    QString makeUnpackedProgram();

    QString payloadFolder() const { return m_work + QStringLiteral("/payload"); }

private:
    QString m_work;
};

// The suite most whole-road tests use: Corvane Studio (main package, folder
// Studio, file studio.txt) and Corvane Codecs (hidden, folder Codecs, file
// codecs.txt), languages 1031 and 2057, licence texts, an empty teaser list.
inline const QString kStudioCode = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A5B}");
inline const QString kStudioUpgrade = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A00}");
inline const QString kCodecsCode = QStringLiteral("{7D2A1B3C-4E5F-4607-9182-A3B4C5D6E7F8}");
inline const QString kCodecsUpgrade = QStringLiteral("{7D2A1B3C-4E5F-4607-9182-A3B4C5D6E700}");

Package studioPackage();
Package codecsPackage();
// The configuration of that suite (lines with "\n"), in the given languages;
// moreStudioLines (with "\n") end Studio's section.
QString twoPackageConfiguration(const QString &languages = QStringLiteral("1031,2057"),
                                const QString &moreStudioLines = QString());
// studio: Corvane Studio's package as it is built (studioPackage(), or one
// with its cabinet beside it, say).
bool buildTwoPackageSuite(Suite &suite, QString *error, const Package &studio = studioPackage());

// Registry values as the installed suite leaves them (HKEY_LOCAL_MACHINE).
// A DWORD comes back in decimal; empty when missing.
QString machineValue(const QString &key, const QString &value);
bool machineKeyExists(const QString &key);
bool uninstallEntryExists(const QString &productCode);
// The DisplayVersion of the product's Uninstall entry; empty when missing.
QString installedVersion(const QString &productCode);

} // namespace suitefixture
