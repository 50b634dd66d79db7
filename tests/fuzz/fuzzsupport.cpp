#include "fuzzsupport.h"

#include "config/trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

namespace {

struct Environment
{
    Environment()
    {
        // The stand-ins keep their state below this root, never in the home
        // folder of whoever runs the fuzzer.
        if (dir.isValid()) {
            qputenv("INSTALLER_SYSROOT", QFile::encodeName(dir.filePath(QStringLiteral("sysroot"))));
            QDir().mkpath(dir.filePath(QStringLiteral("work")));
        }
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(text));
                std::abort();
            }
        });
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        SetTraceOn(false);
    }

    QTemporaryDir dir;
    QCoreApplication *app = nullptr;
};

Environment &environment()
{
    // Lives until the process ends: libFuzzer leaves through exit().
    static Environment *env = new Environment;
    return *env;
}

} // namespace

void setUp()
{
    environment();
}

QString workFolder()
{
    return environment().dir.filePath(QStringLiteral("work"));
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzzsupport
