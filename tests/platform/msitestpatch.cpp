// GLib headers come before Qt's, which defines "signals" as a keyword.
#include <libmsi.h>

#include "msitestpatch.h"

#include <QFile>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace msitest {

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
              && libmsi_summary_info_persist(summary, &failure);
    if (ok) {
#if defined(__SANITIZE_ADDRESS__)
        // libmsi loses a small block of its own when it commits a new
        // database; only this test helper ever commits one.
        __lsan::ScopedDisabler keepLeakCheckerOut;
#endif
        ok = libmsi_database_commit(db, &failure);
    }
    if (summary)
        g_object_unref(summary);
    g_object_unref(db);
    return ok ? true : failed("cannot write the patch");
}

} // namespace msitest
