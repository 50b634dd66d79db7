// One Windows Installer call of the stand-in, for bench_install to time the
// install, the repair and the removal of one package on their own, without
// the setup program around them:
//
// bench_msicall install PACKAGE | repair PRODUCTCODE | repair-all PRODUCTCODE
//               | remove PRODUCTCODE
//
// A repair is asked as the setup asks it (no reinstall mode: a file that
// holds the package's bytes stays); repair-all lays every file out again
// (reinstall mode "a").
//
// The system root is the one INSTALLER_SYSROOT names. Exits with 0 when the
// call succeeded, else prints its result and exits with 1.

#include "platform/errors.h"
#include "platform/msi/windowsinstaller.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

using namespace platform;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_msicall install PACKAGE | repair PRODUCTCODE | repair-all PRODUCTCODE | "
                             "remove PRODUCTCODE\n");
        return 2;
    }
    const QString &what = args.at(1);
    const QString &argument = args.at(2);
    long result = ERROR_INVALID_PARAMETER;
    if (what == QLatin1String("install"))
        result = windowsInstaller()->MsiInstallProduct(argument, QString());
    else if (what == QLatin1String("repair"))
        result = windowsInstaller()->MsiReinstallProduct(argument, REINSTALLMODE_PACKAGE);
    else if (what == QLatin1String("repair-all"))
        result = windowsInstaller()->MsiReinstallProduct(argument, REINSTALLMODE_FILEREPLACE | REINSTALLMODE_PACKAGE);
    else if (what == QLatin1String("remove"))
        result = windowsInstaller()->MsiConfigureProductEx(argument, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                          QString());
    if (result == ERROR_SUCCESS)
        return 0;
    std::fprintf(stderr, "%s %s: %ld\n", qPrintable(what), qPrintable(argument), result);
    return 1;
}
