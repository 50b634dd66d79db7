// GLib headers come before Qt's, which defines "signals" as a keyword.
#include <libmsi.h>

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

bool writePatch(const QString &path, const QString &targets, QString *error)
{
    QFile::remove(path);
    const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray targetText = targets.toUtf8();
    GError *failure = nullptr;
    auto failed = [&](const char *what) {
        *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                              failure ? QString::fromUtf8(failure->message) : QString());
        if (failure)
            g_error_free(failure);
        return false;
    };
    LibmsiDatabase *db = libmsi_database_new(nativePath.constData(), LIBMSI_DB_FLAGS_CREATE | LIBMSI_DB_FLAGS_PATCH,
                                             nativePath.constData(), &failure);
    if (!db)
        return failed("cannot create the patch");
    LibmsiSummaryInfo *summary = libmsi_summary_info_new(db, 10, &failure);
    bool ok = summary
              && libmsi_summary_info_set_string(summary, LIBMSI_PROPERTY_TEMPLATE, targetText.constData(), &failure)
              && libmsi_summary_info_persist(summary, &failure) && libmsi_database_commit(db, &failure);
    if (summary)
        g_object_unref(summary);
    g_object_unref(db);
    return ok ? true : failed("cannot write the patch");
}

} // namespace msitest
