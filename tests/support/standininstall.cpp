// Installs one Windows Installer package through the stand-in on the system
// root that INSTALLER_SYSROOT names, as a product's own setup would, so that
// a test can put a version of a suite on a root without its installer.
//
//   standininstall <package.msi>
// Exits with 0 after the install, else 1 with the stand-in's code on stderr.

#include "platform/msi/windowsinstaller.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: standininstall <package.msi>\n");
        return 1;
    }
    const long result = platform::windowsInstaller()->MsiInstallProduct(arguments.at(1), QString());
    if (result != 0) {
        std::fprintf(stderr, "standininstall: %s answered %ld\n", qPrintable(arguments.at(1)), result);
        return 1;
    }
    return 0;
}
