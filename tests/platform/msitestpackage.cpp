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
    const QString output = folder + QLatin1Char('/') + fileName;
    const QStringList defines = {
        QStringLiteral("ProductCode=") + spec.productCode, QStringLiteral("UpgradeCode=") + spec.upgradeCode,
        QStringLiteral("MainComponent=") + spec.mainComponent, QStringLiteral("Version=") + spec.version,
        QStringLiteral("ProductName=") + spec.productName, QStringLiteral("Language=") + spec.language,
        QStringLiteral("DocName=") + spec.docName};
    if (!testsupport::runWixl(work, QStringLiteral("sample.wxs"), defines, output, error))
        return QString();
    return output;
}

} // namespace msitest
