#pragma once

#include "platform/session/session.h"

#include <QString>

// Helpers shared by the source files of CWebUpdateCore.

// The web update's failure and progress texts go to the debugger output
// whether or not tracing is on, one line each.
inline void WebUpdateDebug(const QString &text)
{
    platform::session()->OutputDebugString(text + QLatin1Char('\n'));
}
