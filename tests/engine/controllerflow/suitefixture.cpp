/*
 * Builds a suite's payload folder under the work folder and turns it into test programs. Packages
 * are compiled with wixl from a shared source, while the configuration and other files are written
 * below payloadFolder(). makePayloadProgram then packs that folder, as it stands at the call,
 * behind a short program body, so content must be added before it.
 */
#include "suitefixture.h"

#include "payloadwriter.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

namespace suitefixture {

Suite::Suite(const QString &workFolder)
    : m_work(workFolder)
{
    QDir().mkpath(payloadFolder());
}

bool Suite::addPackage(const Package &package, QString *error)
{
    const QString setupFolder = payloadFolder() + QStringLiteral("/Packages/") + package.directory
        + QStringLiteral("/Setup");
    QDir().mkpath(setupFolder);
    return buildPackage(package, setupFolder + QLatin1Char('/') + package.fileName, error);
}

bool Suite::buildPackage(const Package &package, const QString &output, QString *error)
{
    // Each product code gets its own build folder, so building several packages in one Suite keeps
    // their sources and outputs apart.
    const QString buildFolder = m_work + QStringLiteral("/wixl-") + package.productCode;
    QDir().mkpath(buildFolder);
    // QFile::copy does not overwrite an existing file, so without this removal a second build of
    // the same product code would fail at the copy.
    QFile::remove(buildFolder + QStringLiteral("/suitepackage.wxs"));
    if (!QFile::copy(QStringLiteral(SUITE_PACKAGE_WXS), buildFolder + QStringLiteral("/suitepackage.wxs"))) {
        *error = QStringLiteral("cannot copy the package source");
        return false;
    }
    // The installed file's content names the product and version, for example "Corvane Tools
    // 1.0.0\n".
    testsupport::writeFile(buildFolder + QStringLiteral("/payload.txt"),
                           package.productName.toUtf8() + ' ' + package.version.toUtf8() + '\n');
    const QStringList defines = {
        QStringLiteral("ProductCode=") + package.productCode, QStringLiteral("UpgradeCode=") + package.upgradeCode,
        QStringLiteral("ComponentCode=") + package.componentCode, QStringLiteral("Version=") + package.version,
        QStringLiteral("ProductName=") + package.productName,
        QStringLiteral("FolderName=") + package.installedFolder, QStringLiteral("FileName=") + package.installedFile};
    if (!testsupport::runWixl(buildFolder, QStringLiteral("suitepackage.wxs"), defines, output, error))
        return false;
    return true;
}

bool Suite::setConfiguration(const QString &text)
{
    QString withCrLf = text;
    // Each "\n" becomes "\r\n", so "A\nB" is written as "A\r\nB".
    withCrLf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return addFile(QStringLiteral("Installer/Configuration.icf"), testsupport::utf16le(withCrLf));
}

bool Suite::addFile(const QString &relativePath, const QByteArray &bytes)
{
    return testsupport::writeFile(payloadFolder() + QLatin1Char('/') + relativePath, bytes);
}

QString Suite::makePayloadProgram(QString *error)
{
    const QString program = m_work + QStringLiteral("/program.bin");
    // A 26-byte line repeated 64 times gives a 1664-byte program body ahead of the payload.
    testsupport::writeFile(program, QByteArray("a program without payload\n").repeated(64));
    const QString output = m_work + QStringLiteral("/setup.exe");
    if (!WritePayloadProgram(program, payloadFolder(), output, CPayloadWriter::Compression::Lzma, error))
        return QString();
    return output;
}

} // namespace suitefixture

namespace suitefixture {

QString Suite::makeUnpackedProgram()
{
    // Placed inside the payload folder, beside the files a forced unpack writes.
    const QString program = payloadFolder() + QStringLiteral("/setup.bin");
    testsupport::writeFile(program, QByteArray("a program without payload\n").repeated(64));
    return program;
}

} // namespace suitefixture
