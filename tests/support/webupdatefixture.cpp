/*
 * Builds the inputs that web-update tests share: a two-package suite whose description URLs all
 * sit below a base address the test gives, a signed newer Studio package, description files,
 * server routes and small installers. buildWebUpdateSuite writes the payload a test starts from,
 * and offerNewerStudio joins studioDescription to a ScriptedHttpServer so that the description
 * points at the route serving the package. signedNewerStudio and suiteInstaller write below a work
 * folder the caller owns. Failures come back as false, an empty array or an empty path, with the
 * reason in the error out-parameter.
 */
#include "webupdatefixture.h"

#include "testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

using namespace suitefixture;

namespace webupdatefixture {

QByteArray png(Qt::GlobalColor color, const QSize &size)
{
    // RGB32 has no alpha channel, so every pixel of the encoded picture is exactly the fill
    // colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, so the PNG is encoded in memory and nothing touches
    // the disk.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool buildWebUpdateSuite(Suite &suite, const QString &base, const QString &moreSections, QString *error)
{
    // Both packages must be added before the configuration names them; the first failing add stops
    // here, leaving error as the add set it.
    if (!suite.addPackage(studioPackage(), error) || !suite.addPackage(codecsPackage(), error))
        return false;
    // The five-argument arg() replaces each %1 to %5 in one pass, so base reaches both the teaser
    // and the Studio description URLs. moreSections is appended after that substitution and is
    // inserted verbatim. The second arg(base) applies only to the [WEBUPDATE] literal, giving base
    // + "/installer.icf". Because of &&, the licence file is written only if the configuration
    // was.
    const bool written = suite.setConfiguration(QStringLiteral("[GENERAL]\n"
                                                               "MANUFACTURER=Corvane\n"
                                                               "TARGETFOLDER=Corvane Studio\n"
                                                               "LANGUAGES=1031,2057\n"
                                                               "DEFAULTLANGUAGE=2057\n"
                                                               "EULAFILEPREFIX=eula_\n"
                                                               "MAINPACKAGE=PKG1\n"
                                                               "TEASERCONFIGURL=%1/teasers/Teasers.icf\n"
                                                               "[PKG1]\n"
                                                               "PACKAGENAME=studio.msi\n"
                                                               "PACKAGEDIRECTORY=Studio\n"
                                                               "VERSION=2.5.0\n"
                                                               "PRODUCTCODE=%2\n"
                                                               "UPGRADECODE=%3\n"
                                                               "TARGETOSS=WINXP,WINVISTA,WIN7\n"
                                                               "PACKAGECONFIGURL=%1/studio.icf\n"
                                                               "[PKG2]\n"
                                                               "PACKAGENAME=codecs.msi\n"
                                                               "PACKAGEDIRECTORY=Codecs\n"
                                                               "VERSION=1.2.0\n"
                                                               "PRODUCTCODE=%4\n"
                                                               "UPGRADECODE=%5\n")
                                                    .arg(base, kStudioCode, kStudioUpgrade, kCodecsCode, kCodecsUpgrade)
                                                + moreSections
                                                + QStringLiteral("[WEBUPDATE]\n"
                                                                 "ENABLED=1\n"
                                                                 "CONNECTIONTIMEOUTINSECONDS=5\n"
                                                                 "INSTALLERCONFIGURL=%1/installer.icf\n")
                                                      .arg(base))
        && suite.addFile(QStringLiteral("Installer/Eula/eula_eng.htm"), "<p>Licence</p>");
    // setConfiguration and addFile take no error argument, so one message covers a failure of
    // either.
    if (!written)
        *error = QStringLiteral("cannot write the payload's files");
    return written;
}

QByteArray signedNewerStudio(Suite &suite, const QString &workFolder, const signingfixture::Identity &maker,
                             QString *error)
{
    // Starts from Studio's own package and keeps its upgrade code, changing only the product code
    // and version, so the result upgrades the installed Studio rather than being a separate
    // product.
    Package newer = studioPackage();
    newer.productCode = kStudioNew;
    newer.version = QStringLiteral("2.6.0");
    const QString built = workFolder + QStringLiteral("/studio-2.6.msi");
    if (!suite.buildPackage(newer, built, error))
        return QByteArray();
    const QString signedCopy = built + QStringLiteral(".signed");
    // Any signed copy left by an earlier call in the same folder is removed first, so the bytes
    // read below come from this signing.
    QFile::remove(signedCopy);
    if (!signingfixture::signFile(maker, built, signedCopy, error))
        return QByteArray();
    return readFile(signedCopy);
}

QByteArray studioDescription(const QString &version, const QString &productCode, const QString &url,
                             const QStringList &more)
{
    // UpgradeCode is always Studio's; only the version and product code vary between calls.
    QStringList lines{QStringLiteral("[PKG]"),
                      QStringLiteral("PackageName=studio.msi"),
                      QStringLiteral("PackageDirectory=Studio"),
                      QStringLiteral("Version=") + version,
                      QStringLiteral("ProductCode=") + productCode,
                      QStringLiteral("UpgradeCode=") + kStudioUpgrade};
    // An empty url leaves out the PackageUrl line altogether instead of writing an empty value.
    if (!url.isEmpty())
        lines << QStringLiteral("PackageUrl=") + url;
    return icf(lines + more);
}

void offerNewerStudio(testsupport::ScriptedHttpServer &server, const testsupport::HttpResponse &package)
{
    // The description's PackageUrl is the server's URL for "/dl/studio.msi", the same path
    // registered just below, so a client that follows the description receives package.
    server.setResponse(QStringLiteral("/studio.icf"),
                       testsupport::HttpResponse::ok(studioDescription(
                           QStringLiteral("2.6.0"), kStudioNew, server.url(QStringLiteral("/dl/studio.msi")))));
    server.setResponse(QStringLiteral("/dl/studio.msi"), package);
}

QByteArray installerDescription(const QString &name, const QString &url)
{
    // Unlike Studio's description this one has no directory, product or upgrade code, a fixed
    // version of 3.0.0, and asks for a full upgrade every time.
    return icf({QStringLiteral("[PKG]"), QStringLiteral("PackageName=") + name, QStringLiteral("Version=3.0.0"),
                QStringLiteral("UseFullUpgrade=ALWAYS"), QStringLiteral("PackageUrl=") + url});
}

QString suiteInstaller(const QString &workFolder, const QString &program, const QString &manufacturer,
                       const QString &upgradeCode, const QString &version, QString *error)
{
    // The counter lives for the whole process and never resets, so successive calls use
    // installer1, installer2 and so on, and no two installers share a payload folder.
    static int serial = 0;
    const QString folder = workFolder + QStringLiteral("/installer%1").arg(++serial);
    Suite suite(folder);
    const bool written = suite.setConfiguration(QStringLiteral("[GENERAL]\n"
                                                               "MANUFACTURER=%1\n"
                                                               "MAINPACKAGE=PKG1\n"
                                                               "[PKG1]\n"
                                                               "PACKAGENAME=studio.msi\n"
                                                               "PACKAGEDIRECTORY=Studio\n"
                                                               "VERSION=%2\n"
                                                               "PRODUCTCODE={5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A30}\n"
                                                               "UPGRADECODE=%3\n")
                                                    .arg(manufacturer, version, upgradeCode));
    if (!written) {
        *error = QStringLiteral("cannot write the installer's configuration");
        return QString();
    }
    // The program is written to folder + "/Setup.exe", followed by the payload; that path, or an
    // empty string with error set, is the result.
    return suite.makePayloadProgram(error, program, folder + QStringLiteral("/Setup.exe"));
}

QString writeInstallerScript(const QString &folder, const QString &marker)
{
    // The marker path travels in a process-wide environment variable that started scripts inherit,
    // so a later call changes the marker for every script started after it.
    qputenv("INSTALLER_TEST_MARKER", QFile::encodeName(marker));
    const QString script = folder + QStringLiteral("/newer-installer.sh");
    // The script writes all its arguments on one line to the marker and exits with 0, so a test
    // can read what it was started with.
    if (!testsupport::writeFile(script, "#!/bin/sh\necho \"$@\" > \"$INSTALLER_TEST_MARKER\"\nexit 0\n"))
        return QString();
    return script;
}

} // namespace webupdatefixture
