/*
 * Default answers of the base service for package-file and error-record calls, and the accessors
 * of the process-wide service held in g_service.
 */
#include "platform/msi/windowsinstaller.h"

#include "platform/msi/windowsinstaller_linux.h"
#include "platform/processwide.h"


namespace platform {
namespace {
ProcessWide<WindowsInstaller, LinuxWindowsInstaller> g_service;
}

// The base service has no package files, so each package call answers 1619 without reading its
// arguments.
long WindowsInstaller::MsiGetProductProperty(const QString &, const QString &, QString *)
{
    return 1619; // ERROR_INSTALL_PACKAGE_OPEN_FAILED
}

long WindowsInstaller::MsiInstallProductFrom(const HeldPackage &, const QString &)
{
    return 1619; // ERROR_INSTALL_PACKAGE_OPEN_FAILED
}

long WindowsInstaller::MsiConfigureProductFrom(const HeldPackage &, const QString &, int, int, const QString &)
{
    return 1619;
}

long WindowsInstaller::MsiGetLastErrorRecord(QString *text)
{
    // A null text is allowed; otherwise it is emptied so that the answer 0 comes with no record
    // text.
    if (text)
        text->clear();
    return 0;
}

WindowsInstaller *windowsInstaller() { return g_service.get(); }
void setWindowsInstaller(WindowsInstaller *replacement) { g_service.replace(replacement); }

} // namespace platform
