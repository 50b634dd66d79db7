#include "msitestpackage.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

namespace msitest {

QString buildPackage(const QString &folder, const PackageSpec &spec, const QString &fileName, QString *error)
{
    const QString work = folder + QStringLiteral("/src-") + fileName;
    QDir().mkpath(work);
    QFile::remove(work + QStringLiteral("/sample.wxs"));
    if (!QFile::copy(QStringLiteral(MSI_TEST_SOURCES "/sample.wxs"), work + QStringLiteral("/sample.wxs"))
        || !testsupport::writeFile(work + QStringLiteral("/app.txt"), spec.appText)
        || !testsupport::writeFile(work + QStringLiteral("/doc.txt"), spec.docText)) {
        *error = QStringLiteral("cannot write the sources to %1").arg(work);
        return QString();
    }
    const QString appFile = QStringLiteral("<File Id=\"AppTxt\" Name=\"app.txt\" Source=\"app.txt\" KeyPath=\"yes\"/>");
    if (spec.appTwice) {
        const QString wxs = work + QStringLiteral("/sample.wxs");
        const QString text = QString::fromUtf8(testsupport::readFile(wxs));
        const QString twice = appFile + QStringLiteral("\n            <File Id=\"AppTwice\" Name=\"app.txt\" Source=\"app2.txt\"/>");
        if (!testsupport::writeFile(work + QStringLiteral("/app2.txt"), "app, second row\n")
            || !testsupport::writeFile(wxs, QString(text).replace(appFile, twice).toUtf8())) {
            *error = QStringLiteral("cannot write the sources to %1").arg(work);
            return QString();
        }
    }
    if (spec.extraFiles > 0) {
        QStringList names;
        for (int i = 1; i <= spec.extraFiles; ++i) {
            const QString name = QStringLiteral("extra%1.txt").arg(i);
            const QByteArray line = QStringLiteral("%1 of %2\n").arg(name, spec.version).toUtf8();
            QByteArray bytes = line.repeated(spec.extraBytes / line.size() + 1);
            bytes.truncate(spec.extraBytes);
            if (!testsupport::writeFile(work + QLatin1Char('/') + name, bytes)) {
                *error = QStringLiteral("cannot write the sources to %1").arg(work);
                return QString();
            }
            names.append(name);
        }
        if (!testsupport::addFilesToPackageSource(
                work + QStringLiteral("/sample.wxs"), appFile, names, error))
            return QString();
    }
    const QString output = folder + QLatin1Char('/') + fileName;
    const QStringList defines = {
        QStringLiteral("ProductCode=") + spec.productCode, QStringLiteral("UpgradeCode=") + spec.upgradeCode,
        QStringLiteral("MainComponent=") + spec.mainComponent, QStringLiteral("DocComponent=") + spec.docComponent,
        QStringLiteral("Version=") + spec.version,
        QStringLiteral("ProductName=") + spec.productName, QStringLiteral("Language=") + spec.language,
        QStringLiteral("DocName=") + spec.docName};
    if (!testsupport::runWixl(work, QStringLiteral("sample.wxs"), defines, output, error))
        return QString();
    return output;
}

} // namespace msitest
