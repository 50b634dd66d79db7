#include "e2esuite.h"

#include "payloadwriter.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace e2esuite {

namespace {

struct Package
{
    QString directory;
    QString fileName;
    QString productCode;
    QString upgradeCode;
    QString componentCode;
    QString version;
    QString productName;
    QString installedFolder;
    QString installedFile;
};

bool buildPackage(const QString &workFolder, const Package &package, const QString &output, QString *error)
{
    const QString buildFolder = workFolder + QStringLiteral("/wixl-") + package.directory;
    QDir().mkpath(buildFolder);
    QFile::remove(buildFolder + QStringLiteral("/suitepackage.wxs"));
    if (!QFile::copy(QStringLiteral(SUITE_PACKAGE_WXS), buildFolder + QStringLiteral("/suitepackage.wxs"))) {
        *error = QStringLiteral("cannot copy the package source");
        return false;
    }
    testsupport::writeFile(buildFolder + QStringLiteral("/payload.txt"),
                           package.productName.toUtf8() + ' ' + package.version.toUtf8() + '\n');
    const QStringList defines = {
        QStringLiteral("ProductCode=") + package.productCode, QStringLiteral("UpgradeCode=") + package.upgradeCode,
        QStringLiteral("ComponentCode=") + package.componentCode, QStringLiteral("Version=") + package.version,
        QStringLiteral("ProductName=") + package.productName,
        QStringLiteral("FolderName=") + package.installedFolder, QStringLiteral("FileName=") + package.installedFile};
    QDir().mkpath(QFileInfo(output).absolutePath());
    return testsupport::runWixl(buildFolder, QStringLiteral("suitepackage.wxs"), defines, output, error);
}

QByteArray configurationFile()
{
    QString text = QStringLiteral("// A two-package suite\n"
                                  "[GENERAL]\n"
                                  "MANUFACTURER=Corvane\n"
                                  "TARGETFOLDER=Corvane Studio\n"
                                  "LANGUAGES=1031,2057\n"
                                  "DEFAULTLANGUAGE=2057\n"
                                  "EULAFILEPREFIX=eula_\n"
                                  "EULAFILEFORMAT=htm\n"
                                  "MAINPACKAGE=PKG1\n"
                                  "LOGGINGSTRING=/L*v\n"
                                  "[PKG1]\n"
                                  "PACKAGENAME=studio.msi\n"
                                  "PACKAGEDIRECTORY=Studio\n"
                                  "VERSION=2.5.0\n"
                                  "PRODUCTCODE=%1\n"
                                  "UPGRADECODE={5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A00}\n"
                                  "TARGETOSS=WINXP,WINVISTA,WIN7\n"
                                  "[PKG2]\n"
                                  "PACKAGENAME=codecs.msi\n"
                                  "PACKAGEDIRECTORY=Codecs\n"
                                  "VERSION=1.2.0\n"
                                  "PRODUCTCODE=%2\n"
                                  "UPGRADECODE={7D2A1B3C-4E5F-4607-9182-A3B4C5D6E700}\n"
                                  "UNINSTALLMODE=ALWAYS\n")
                       .arg(kStudioCode, kCodecsCode);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return testsupport::utf16le(text);
}

} // namespace

QString buildInstaller(const QString &workFolder, QString *error)
{
    const QString payload = workFolder + QStringLiteral("/payload");
    const Package studio{QStringLiteral("Studio"),
                         QStringLiteral("studio.msi"),
                         kStudioCode,
                         QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A00}"),
                         QStringLiteral("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"),
                         QStringLiteral("2.5.0"),
                         QStringLiteral("Corvane Studio"),
                         QStringLiteral("Studio"),
                         QStringLiteral("studio.txt")};
    const Package codecs{QStringLiteral("Codecs"),
                         QStringLiteral("codecs.msi"),
                         kCodecsCode,
                         QStringLiteral("{7D2A1B3C-4E5F-4607-9182-A3B4C5D6E700}"),
                         QStringLiteral("{1B2C3D4E-5F60-4172-8394-B5C6D7E8F90A}"),
                         QStringLiteral("1.2.0"),
                         QStringLiteral("Corvane Codecs"),
                         QStringLiteral("Codecs"),
                         QStringLiteral("codecs.txt")};
    for (const Package &package : {studio, codecs}) {
        const QString output = payload + QStringLiteral("/Packages/") + package.directory + QStringLiteral("/Setup/")
            + package.fileName;
        if (!buildPackage(workFolder, package, output, error))
            return QString();
    }
    const bool written =
        testsupport::writeFile(payload + QStringLiteral("/Installer/Configuration.icf"), configurationFile())
        && testsupport::writeFile(payload + QStringLiteral("/Installer/Eula/eula_eng.htm"), "<p>Licence</p>")
        && testsupport::writeFile(payload + QStringLiteral("/Installer/Eula/eula_ger.htm"), "<p>Lizenz</p>")
        && testsupport::writeFile(payload + QStringLiteral("/Installer/Teasers/Teasers.icf"),
                                  testsupport::utf16le(QString()));
    if (!written) {
        *error = QStringLiteral("cannot write the payload's files");
        return QString();
    }
    const QString output = workFolder + QStringLiteral("/setup");
    if (!WritePayloadProgram(QStringLiteral(INSTALLER_PROGRAM), payload, output, CPayloadWriter::Compression::Lzma,
                             error))
        return QString();
    QFile::setPermissions(output, QFile::permissions(output) | QFile::ExeOwner | QFile::ExeUser);
    return output;
}

RunResult run(const QString &program, const QString &systemRoot, const QStringList &arguments, int timeoutMs)
{
    RunResult result;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INSTALLER_SYSROOT"), systemRoot);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace e2esuite
