#include "config/installationsettings.h"
#include "engine/installationcontroller.h"
#include "engine/startlanguage.h"
#include "wizard/installermainwindow.h"
#include "wizard/terminationsignals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// How long the engine threads get to stop at exit.
constexpr unsigned long kShutdownWaitMs = 20000;

// A run that shows nothing (SILENT=1, or the web-update check alone) needs
// no display: where there is none and no platform is named, it takes the
// toolkit's offscreen platform, as a script on a machine without a desktop
// expects. Any other run needs a display, and the toolkit says so when there
// is none.
void RunWindowlessWithoutDisplay(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (CInstallationSettings::AsksForRunWithoutWindow(arguments))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
} // namespace

int main(int argc, char *argv[])
{
    // From here until the process ends, SIGTERM, SIGINT and SIGHUP never end
    // it on the spot. While the event loop runs they reach the window, which
    // cancels the run as its Cancel button does, without a question, and
    // lets the running operation roll back. One that comes before the loop
    // runs waits for it: the run ends as cancelled before any operation
    // started. Those that come once the loop has ended (while the engine
    // stops, while the program exits) are dropped: the run ends with the
    // result it has.
    CTerminationSignals::catchForProcessLife();
    RunWindowlessWithoutDisplay(argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        CTerminationSignals terminationSignals;
        // The language the command line names, before anything can be
        // refused (the system root that cannot be made, say): until the
        // window sets the run's own, what the run says is in it.
        CStartLanguage startLanguage;
        startLanguage.Apply(QCoreApplication::arguments());
        auto controller = std::make_unique<CInstallationController>();
        // Once the run knows what it does (an operation, or the installed
        // language), the window sets the language its kind calls for, or
        // none: the command line's gives way. Unpacking the resources and
        // the initialisation errors that follow it come before.
        QObject::connect(controller.get(), &CInstallationController::operationTypeDetected, &startLanguage,
                         [&startLanguage](CInstallationController::operationType type) {
                             if (type != CInstallationController::OPERATION_INIT_FAILED
                                 && type != CInstallationController::OPERATION_UNPACK_RESOURCES)
                                 startLanguage.Withdraw();
                         });
        QObject::connect(controller.get(), &CInstallationController::languageDetected, &startLanguage,
                         [&startLanguage](uint) { startLanguage.Withdraw(); });
        {
            CInstallerMainWindow window;
            window.setWindowTitle(QStringLiteral("Installer"));
            QObject::connect(&terminationSignals, &CTerminationSignals::terminationRequested, &window,
                             &CInstallerMainWindow::terminateRun);
            window.setController(controller.get());
            result = app.exec();
            // Threads left running while the window, the application and the
            // static objects are destroyed crash the process on Linux: when
            // they do not stop in time, the process ends here.
            if (!controller->Shutdown(kShutdownWaitMs)) {
                std::fflush(nullptr);
                std::_Exit(result);
            }
        }
        // Its threads have stopped: the controller goes before the
        // application object, like everything else the program made.
        controller.reset();
    }
    return result;
}
