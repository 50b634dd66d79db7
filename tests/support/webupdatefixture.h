#pragma once

#include "scriptedhttpserver.h"
#include "signingfixture.h"
#include "suitefixture.h"
#include "testsupport.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

// The two-package suite of suitefixture with the web update switched on, and
// what a scripted web server offers it: a newer Studio package signed by the
// maker, the packages' descriptions and a newer full installer.
namespace webupdatefixture {

// Corvane Studio 2.6.0 on the web: a new product of Studio's upgrade code.
inline const QString kStudioNew = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A26}");

// A description file of the web: the lines joined with CR LF, in UTF-16LE
// with a byte-order mark.
inline QByteArray icf(const QStringList &lines)
{
    return testsupport::icfBytes(lines);
}

using testsupport::readFile;

// A PNG picture of size filled with color, as a teaser list names it.
QByteArray png(Qt::GlobalColor color, const QSize &size);

// Builds Studio and Codecs into the suite, its licence, and the configuration
// whose package description, teaser list and installer description are read
// below base. moreSections (lines with "\n") stand before [WEBUPDATE].
bool buildWebUpdateSuite(suitefixture::Suite &suite, const QString &base, const QString &moreSections,
                         QString *error);

// Builds Studio 2.6.0 into workFolder outside the payload, signed by maker;
// answers the signed package, empty with error set on failure.
QByteArray signedNewerStudio(suitefixture::Suite &suite, const QString &workFolder,
                             const signingfixture::Identity &maker, QString *error);

// Studio's "[PKG]" description of the web, more lines at its end; without url
// it names no package to download.
QByteArray studioDescription(const QString &version, const QString &productCode, const QString &url = QString(),
                             const QStringList &more = QStringList());

// Offers Studio 2.6.0 on server as a package update: its description at
// /studio.icf, and package as the answer at /dl/studio.msi, where the
// description points.
void offerNewerStudio(testsupport::ScriptedHttpServer &server, const testsupport::HttpResponse &package);

// The newer full installer's "[PKG]" description of the web, named name.
QByteArray installerDescription(const QString &name, const QString &url);

// A full installer of the web: program (a script, say) followed by a payload
// whose configuration names manufacturer and a main package of upgradeCode
// in version. Answers its path below workFolder, empty with error set.
QString suiteInstaller(const QString &workFolder, const QString &program, const QString &manufacturer,
                       const QString &upgradeCode, const QString &version, QString *error);

// A stand-in for a newer installer in folder: a script that writes its
// arguments to marker when it is started. Answers its path, empty on failure.
QString writeInstallerScript(const QString &folder, const QString &marker);

} // namespace webupdatefixture
