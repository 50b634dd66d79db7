/*
 * Builds a test suite on disk: a payload folder in the work folder, .msi packages compiled by
 * runWixl from a copied source with per-package defines, a configuration file converted to
 * UTF-16LE with CR LF, extra files, and a program followed by the payload. It also defines the
 * common two-package suite and its configuration. The registry helpers read HKEY_LOCAL_MACHINE
 * through the platform registry wrapper, opening and closing a key per query.
 */
#include "suitefixture.h"

#include "msitestpackage.h"
#include "payloadwriter.h"

#include "testsupport.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>

namespace suitefixture {

Suite::Suite(const QString &workFolder)
    : m_work(workFolder)
{
    // Created up front, so addFile and the package build have a folder to write into.
    QDir().mkpath(payloadFolder());
}

bool Suite::addPackage(const Package &package, QString *error)
{
    // Directory "Studio" and file "studio.msi" give
    // <work>/payload/Packages/Studio/Setup/studio.msi.
    const QString setupFolder = payloadFolder() + QStringLiteral("/Packages/") + package.directory
        + QStringLiteral("/Setup");
    QDir().mkpath(setupFolder);
    return buildPackage(package, setupFolder + QLatin1Char('/') + package.fileName, error);
}

bool Suite::buildPackage(const Package &package, const QString &output, QString *error)
{
    // One build folder per product code, so packages with different codes never share sources,
    // while a rebuild with the same code reuses the folder.
    const QString buildFolder = m_work + QStringLiteral("/wixl-") + package.productCode;
    QDir().mkpath(buildFolder);
    // QFile::copy does not overwrite, so a stale source from an earlier build is removed first.
    QFile::remove(buildFolder + QStringLiteral("/suitepackage.wxs"));
    if (!QFile::copy(QStringLiteral(SUITE_PACKAGE_WXS), buildFolder + QStringLiteral("/suitepackage.wxs"))) {
        *error = QStringLiteral("cannot copy the package source");
        return false;
    }
    testsupport::writeFile(buildFolder + QStringLiteral("/payload.txt"),
                           package.productName.toUtf8() + ' ' + package.version.toUtf8() + '\n');
    if (package.extraFiles > 0) {
        QStringList names;
        for (int i = 1; i <= package.extraFiles; ++i) {
            const QString name = QStringLiteral("extra%1.txt").arg(i);
            const QByteArray line = (package.productName + QLatin1Char(' ') + package.version + QLatin1Char('\n')).toUtf8();
            // For "Corvane Studio 2.5.0\n" (21 bytes) and extraBytes 256, 256 / 21 + 1 = 13 copies
            // make 273 bytes, cut to 256. An extraBytes below one line keeps a whole line.
            QByteArray bytes = line.repeated(package.extraBytes / line.size() + 1);
            bytes.truncate(qMax(package.extraBytes, int(line.size())));
            testsupport::writeFile(buildFolder + QLatin1Char('/') + name, bytes);
            names.append(name);
        }
        if (!testsupport::addFilesToPackageSource(buildFolder + QStringLiteral("/suitepackage.wxs"),
                                                  QStringLiteral("KeyPath=\"yes\"/>"), names, error))
            return false;
    }
    const QStringList defines = {
        QStringLiteral("ProductCode=") + package.productCode, QStringLiteral("UpgradeCode=") + package.upgradeCode,
        QStringLiteral("ComponentCode=") + package.componentCode, QStringLiteral("Version=") + package.version,
        QStringLiteral("ProductName=") + package.productName,
        QStringLiteral("FolderName=") + package.installedFolder, QStringLiteral("FileName=") + package.installedFile};
    if (!testsupport::runWixl(buildFolder, QStringLiteral("suitepackage.wxs"), defines, output, error))
        return false;
    // The cabinet is moved out only when externalCabinet names one.
    return package.externalCabinet.isEmpty() || msitest::moveCabinetOut(output, package.externalCabinet, error);
}

bool Suite::setConfiguration(const QString &text)
{
    QString withCrLf = text;
    // Every "\n" becomes "\r\n", so text already holding "\r\n" would get "\r\r\n".
    withCrLf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return addFile(QStringLiteral("Installer/Configuration.icf"), testsupport::utf16le(withCrLf));
}

bool Suite::addFile(const QString &relativePath, const QByteArray &bytes)
{
    return testsupport::writeFile(payloadFolder() + QLatin1Char('/') + relativePath, bytes);
}

QString Suite::makePayloadProgram(QString *error, const QString &program, const QString &output)
{
    QString source = program;
    if (source.isEmpty()) {
        source = m_work + QStringLiteral("/program.bin");
        // 64 copies of a 26-byte line: a 1664-byte filler program.
        testsupport::writeFile(source, QByteArray("a program without payload\n").repeated(64));
    }
    const QString target = output.isEmpty() ? m_work + QStringLiteral("/setup.exe") : output;
    if (!WritePayloadProgram(source, payloadFolder(), target, CPayloadWriter::Compression::Lzma, error))
        return QString();
    // Adds the execute bits so the program can be started on a host with Unix permissions.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser);
    return target;
}

} // namespace suitefixture

namespace suitefixture {

// Same filler as makePayloadProgram but written inside the payload folder, with no payload
// appended.
QString Suite::makeUnpackedProgram()
{
    const QString program = payloadFolder() + QStringLiteral("/setup.bin");
    testsupport::writeFile(program, QByteArray("a program without payload\n").repeated(64));
    return program;
}

} // namespace suitefixture

namespace suitefixture {

Package studioPackage()
{
    // Fields in Package order: directory, file name, product, upgrade and component codes,
    // version, product name, installed folder and file; the extra-file fields keep their defaults.
    return {QStringLiteral("Studio"), QStringLiteral("studio.msi"), kStudioCode, kStudioUpgrade,
            QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"), QStringLiteral("2.5.0"),
            QStringLiteral("Corvane Studio"), QStringLiteral("Studio"), QStringLiteral("studio.txt")};
}

Package codecsPackage()
{
    return {QStringLiteral("Codecs"), QStringLiteral("codecs.msi"), kCodecsCode, kCodecsUpgrade,
            QStringLiteral("{1B2C3D4E-5F60-4172-8394-B5C6D7E8F90A}"), QStringLiteral("1.2.0"),
            QStringLiteral("Corvane Codecs"), QStringLiteral("Codecs"), QStringLiteral("codecs.txt")};
}

QString twoPackageConfiguration(const QString &languages, const QString &moreStudioLines)
{
    // arg is applied to each literal before joining, so text in moreStudioLines is never
    // substituted and sits between Studio's section and [PKG2].
    return QStringLiteral("[GENERAL]\n"
                          "MANUFACTURER=Corvane\n"
                          "TARGETFOLDER=Corvane Studio\n"
                          "LANGUAGES=%1\n"
                          "DEFAULTLANGUAGE=2057\n"
                          "EULAFILEPREFIX=eula_\n"
                          "EULAFILEFORMAT=htm\n"
                          "MAINPACKAGE=PKG1\n"
                          "LOGGINGSTRING=/L*v\n"
                          "[PKG1]\n"
                          "PACKAGENAME=studio.msi\n"
                          "PACKAGEDIRECTORY=Studio\n"
                          "VERSION=2.5.0\n"
                          "PRODUCTCODE=%2\n"
                          "UPGRADECODE=%3\n"
                          "TARGETOSS=WINXP,WINVISTA,WIN7\n")
               .arg(languages, kStudioCode, kStudioUpgrade)
        + moreStudioLines
        + QStringLiteral("[PKG2]\n"
                         "PACKAGENAME=codecs.msi\n"
                         "PACKAGEDIRECTORY=Codecs\n"
                         "VERSION=1.2.0\n"
                         "PRODUCTCODE=%1\n"
                         "UPGRADECODE=%2\n"
                         "UNINSTALLMODE=ALWAYS\n")
              .arg(kCodecsCode, kCodecsUpgrade);
}

bool buildTwoPackageSuite(Suite &suite, QString *error, const Package &studio)
{
    // Stops at the first package that fails, leaving addPackage's error.
    if (!suite.addPackage(studio, error) || !suite.addPackage(codecsPackage(), error))
        return false;
    // The && chain stops at the first file that cannot be written.
    const bool written =
        suite.setConfiguration(QStringLiteral("// A two-package suite\n") + twoPackageConfiguration())
        && suite.addFile(QStringLiteral("Installer/Eula/eula_eng.htm"), "<p>Licence</p>")
        && suite.addFile(QStringLiteral("Installer/Eula/eula_ger.htm"), "<p>Lizenz</p>")
        && suite.addFile(QStringLiteral("Installer/Teasers/Teasers.icf"), testsupport::utf16le(QString()));
    if (!written)
        *error = QStringLiteral("cannot write the payload's files");
    return written;
}

QString machineValue(const QString &key, const QString &value)
{
    using namespace platform;
    RegKey handle = 0;
    // A key that cannot be opened reads as an empty value, the same as a missing one.
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, KEY_READ, &handle) != ERROR_SUCCESS)
        return QString();
    QByteArray data;
    quint32 type = 0;
    const long rc = registry()->RegQueryValueEx(handle, value, &type, &data);
    // Closed before rc is checked, so the handle is released on both paths.
    registry()->RegCloseKey(handle);
    if (rc != ERROR_SUCCESS)
        return QString();
    if (type == REG_DWORD) {
        quint32 number = 0;
        // REG_DWORD data is turned into a decimal string; every other type is read as a string.
        regDwordFromData(data, &number);
        return QString::number(number);
    }
    return regStringFromData(data);
}

bool machineKeyExists(const QString &key)
{
    using namespace platform;
    RegKey handle = 0;
    const long rc = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, KEY_READ, &handle);
    // Closed only when opened; the result is just whether the open succeeded.
    if (rc == ERROR_SUCCESS)
        registry()->RegCloseKey(handle);
    return rc == ERROR_SUCCESS;
}

namespace {

// The trailing backslash lets a product code be appended directly to form the product's key.
const QString kUninstallKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");

} // namespace

bool uninstallEntryExists(const QString &productCode)
{
    return machineKeyExists(kUninstallKey + productCode);
}

QString installedVersion(const QString &productCode)
{
    return machineValue(kUninstallKey + productCode, QStringLiteral("DisplayVersion"));
}

} // namespace suitefixture
