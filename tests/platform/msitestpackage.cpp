#include "msitestpackage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace msitest {
namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

QString buildPackage(const QString &folder, const PackageSpec &spec, const QString &fileName, QString *error)
{
    const QString wixl = QStandardPaths::findExecutable(QStringLiteral("wixl"));
    if (wixl.isEmpty()) {
        *error = QStringLiteral("wixl not found");
        return QString();
    }
    const QString work = folder + QStringLiteral("/src-") + fileName;
    QDir().mkpath(work);
    QFile::remove(work + QStringLiteral("/sample.wxs"));
    if (!QFile::copy(QStringLiteral(MSI_TEST_SOURCES "/sample.wxs"), work + QStringLiteral("/sample.wxs"))
        || !writeFile(work + QStringLiteral("/app.txt"), spec.appText)
        || !writeFile(work + QStringLiteral("/doc.txt"), spec.docText)) {
        *error = QStringLiteral("cannot write the sources to %1").arg(work);
        return QString();
    }
    const QString output = folder + QLatin1Char('/') + fileName;
    QProcess process;
    process.setWorkingDirectory(work);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(wixl, {QStringLiteral("-D"), QStringLiteral("ProductCode=") + spec.productCode,
                         QStringLiteral("-D"), QStringLiteral("UpgradeCode=") + spec.upgradeCode,
                         QStringLiteral("-D"), QStringLiteral("MainComponent=") + spec.mainComponent,
                         QStringLiteral("-D"), QStringLiteral("Version=") + spec.version,
                         QStringLiteral("-D"), QStringLiteral("ProductName=") + spec.productName,
                         QStringLiteral("-D"), QStringLiteral("Language=") + spec.language,
                         QStringLiteral("-D"), QStringLiteral("DocName=") + spec.docName,
                         QStringLiteral("-o"), output, QStringLiteral("sample.wxs")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("wixl failed: %1").arg(QString::fromLocal8Bit(process.readAll()));
        return QString();
    }
    return output;
}

} // namespace msitest
