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
    QString installedFile;   // the one file the package installs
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
    // Writes a program without payload followed by the payload; answers its
    // path, empty with error set on failure.
    QString makePayloadProgram(QString *error);
    // Writes a program without payload into the payload folder, as a forced
    // unpack leaves it; answers its path.
    QString makeUnpackedProgram();

    QString payloadFolder() const { return m_work + QStringLiteral("/payload"); }

private:
    QString m_work;
};

} // namespace suitefixture
