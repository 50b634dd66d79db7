#include "engine/installationcontroller.h"
#include "wizard/installermainwindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {
// How long the engine threads get to stop at exit.
constexpr unsigned long kShutdownWaitMs = 20000;
}

int main(int argc, char *argv[])
{
    int result = 0;
    {
        QApplication app(argc, argv);
        // Allocated once and never released: its thread and workers are
        // stopped below, the object itself lives until the process ends.
        auto *controller = new CInstallationController;
        {
            CInstallerMainWindow window;
            window.setWindowTitle(QStringLiteral("Installer"));
            window.setController(controller);
            result = app.exec();
            // Threads left running while the window, the application and the
            // static objects are destroyed crash the process on Linux.
            if (!controller->Shutdown(kShutdownWaitMs)) {
                std::fflush(nullptr);
                std::_Exit(result);
            }
        }
    }
    return result;
}
