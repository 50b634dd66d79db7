#pragma once

#include "engine/installationcontroller.h"

#include <memory>

namespace testsupport {

// Stops the controller thread before the object goes.
struct ShutdownDeleter
{
    void operator()(CInstallationController *controller) const
    {
        controller->Shutdown(20000);
        delete controller;
    }
};
using ControllerPtr = std::unique_ptr<CInstallationController, ShutdownDeleter>;

} // namespace testsupport
