#include "platform/msi/windowsinstaller.h"

#include "platform/msi/windowsinstaller_linux.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<WindowsInstaller *> g_replacement{nullptr};
}

long WindowsInstaller::MsiGetProductProperty(const QString &, const QString &, QString *)
{
    return 1619; // ERROR_INSTALL_PACKAGE_OPEN_FAILED
}

long WindowsInstaller::MsiGetLastErrorRecord(QString *text)
{
    if (text)
        text->clear();
    return 0;
}

WindowsInstaller *windowsInstaller()
{
    if (WindowsInstaller *replacement = g_replacement.load())
        return replacement;
    static LinuxWindowsInstaller standIn;
    return &standIn;
}

void setWindowsInstaller(WindowsInstaller *replacement)
{
    g_replacement.store(replacement);
}

} // namespace platform
