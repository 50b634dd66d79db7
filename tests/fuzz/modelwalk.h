#pragma once

#include "config/installationsettings.h"

// Reads everything the configuration model hands out, indices past the end
// included, the way the engine and the window do; checks what must hold
// for any input.
void WalkSettingsModel(CInstallationSettings &settings);
