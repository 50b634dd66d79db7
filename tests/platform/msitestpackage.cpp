// GLib headers come before Qt's, which defines "signals" as a keyword.
#include <libmsi.h>

#include "msitestpackage.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace msitest {

// Opens the package in transaction mode, reads the first '#'-prefixed cabinet name from Media,
// copies that stream's bytes out of _Streams, gives the Media row the outside name and deletes the
// stream, commits, and only after a successful commit writes the bytes beside the package.
bool moveCabinetOut(const QString &path, const QString &cabinet, QString *error)
{
#if defined(__SANITIZE_ADDRESS__)
    // libmsi loses small blocks of its own when it opens a database to
    // change it, runs changes on it and commits it; only the test helpers
    // ever change one.
    __lsan::ScopedDisabler keepLeakCheckerOut;
#endif
    const QByteArray nativePath = QFile::encodeName(path);
    GError *failure = nullptr;
    // Fills error from what and the GError message, if any, frees the GError and yields false, so
    // each failure site can return its result directly.
    auto failed = [&](const char *what) {
        *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                              failure ? QString::fromUtf8(failure->message) : QString());
        if (failure)
            g_error_free(failure);
        return false;
    };
    // The path is given both as the file to open and as the one to persist to, so the commit
    // writes the changes back into the package.
    LibmsiDatabase *db = libmsi_database_new(nativePath.constData(), LIBMSI_DB_FLAGS_TRANSACT, nativePath.constData(),
                                             &failure);
    if (!db)
        return failed("cannot open the package");
    // Prepares and executes one statement; with onRow it fetches records until none is left and
    // releases each after the callback. The query is closed and released whether or not it ran,
    // and the result reflects only preparing and executing.
    const auto run = [&](const char *sql, const std::function<void(LibmsiRecord *)> &onRow = {}) {
        LibmsiQuery *query = libmsi_query_new(db, sql, &failure);
        bool ok = query && libmsi_query_execute(query, nullptr, &failure);
        while (ok && onRow) {
            LibmsiRecord *record = libmsi_query_fetch(query, nullptr);
            if (!record)
                break;
            onRow(record);
            g_object_unref(record);
        }
        if (query) {
            libmsi_query_close(query, nullptr);
            g_object_unref(query);
        }
        return ok;
    };
    // The cabinet the package stores: its Media table names it "#name".
    QByteArray stored;
    // Only the first cabinet with a leading '#' is kept, without it: '#data.cab' gives stored =
    // data.cab. Rows without '#' already name an outside file and are skipped.
    bool ok = run("SELECT `Cabinet` FROM `Media`", [&stored](LibmsiRecord *record) {
        gchar *text = libmsi_record_get_string(record, 1);
        if (stored.isEmpty() && text && text[0] == '#')
            stored = QByteArray(text + 1);
        g_free(text);
    });
    const QByteArray select = "SELECT `Data` FROM `_Streams` WHERE `Name` = '" + stored + "'";
    QByteArray bytes;
    // An empty stored means no embedded cabinet, so the stream query is skipped and the call ends
    // in failure.
    ok = ok && !stored.isEmpty() && run(select.constData(), [&bytes](LibmsiRecord *record) {
        GInputStream *stream = libmsi_record_get_stream(record, 1);
        // Reads in 64 KiB chunks until the stream returns 0 at its end or a negative value on
        // error.
        char buffer[65536];
        gssize read = 0;
        while (stream && (read = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0)
            bytes.append(buffer, qsizetype(read));
        if (stream)
            g_object_unref(stream);
    });
    // The Media row is matched by its '#name' form and gets the bare outside name, e.g.
    // '#data.cab' becomes the value of cabinet.
    const QByteArray update =
        "UPDATE `Media` SET `Cabinet` = '" + cabinet.toUtf8() + "' WHERE `Cabinet` = '#" + stored + "'";
    const QByteArray drop = "DELETE FROM `_Streams` WHERE `Name` = '" + stored + "'";
    // Nothing is changed or committed unless the stream gave bytes; each step runs only if all
    // before it succeeded.
    ok = ok && !bytes.isEmpty() && run(update.constData()) && run(drop.constData());
    if (ok)
        ok = libmsi_database_commit(db, &failure);
    g_object_unref(db);
    if (!ok)
        return failed("cannot move the cabinet out of the package");
    // The cabinet goes into the package's own folder, taken as an absolute path.
    const QString besideIt = QFileInfo(path).absolutePath() + QLatin1Char('/') + cabinet;
    if (!testsupport::writeFile(besideIt, bytes)) {
        *error = QStringLiteral("cannot write %1").arg(besideIt);
        return false;
    }
    return true;
}

// Each package gets its own src-fileName folder below folder, so builds of several file names do
// not share sources. The template is removed first because QFile::copy does not overwrite an
// existing file.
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
    // The replace below only changes anything when this exact text appears in the template.
    const QString appFile = QStringLiteral("<File Id=\"AppTxt\" Name=\"app.txt\" Source=\"app.txt\" KeyPath=\"yes\"/>");
    if (spec.appTwice) {
        const QString wxs = work + QStringLiteral("/sample.wxs");
        const QString text = QString::fromUtf8(testsupport::readFile(wxs));
        // The second element keeps the name app.txt but reads its bytes from app2.txt, and is
        // placed right after the first.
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
            // Repeats the line past extraBytes, then cuts it to size; e.g. "extra1.txt of 1.0.0\n"
            // is 20 bytes, so 64 bytes take 64 / 20 + 1 = 4 copies, 80 bytes cut to 64.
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
    // Hands the spec's fields to wixl as Name=value defines.
    const QStringList defines = {
        QStringLiteral("ProductCode=") + spec.productCode, QStringLiteral("UpgradeCode=") + spec.upgradeCode,
        QStringLiteral("MainComponent=") + spec.mainComponent, QStringLiteral("DocComponent=") + spec.docComponent,
        QStringLiteral("Version=") + spec.version,
        QStringLiteral("ProductName=") + spec.productName, QStringLiteral("Language=") + spec.language,
        QStringLiteral("DocName=") + spec.docName};
    if (!testsupport::runWixl(work, QStringLiteral("sample.wxs"), defines, output, error))
        return QString();
    // The cabinet is moved out only after wixl wrote the package with it inside.
    if (!spec.externalCabinet.isEmpty() && !moveCabinetOut(output, spec.externalCabinet, error))
        return QString();
    return output;
}

// spec is taken by value, so the changed appText gives the cabinet other bytes without touching
// the caller's spec, while codes and version stay as given.
QString buildAnotherBuildsCabinet(const QString &folder, PackageSpec spec, const QString &fileName, QString *error)
{
    spec.appText.prepend("another build of ");
    // Without an external cabinet name there would be no cabinet beside the package to return.
    if (spec.externalCabinet.isEmpty() || !QDir().mkpath(folder)) {
        *error = QStringLiteral("no folder %1 for a package with its cabinet beside it").arg(folder);
        return QString();
    }
    if (buildPackage(folder, spec, fileName, error).isEmpty())
        return QString();
    // The path answered is the cabinet's, not the package's.
    return folder + QLatin1Char('/') + spec.externalCabinet;
}

} // namespace msitest
