#pragma once

// Fixtures of the config tests: configuration texts written as lists of
// lines and turned into UTF-16LE the way the shipped files are stored.

#include "config/installationsettings.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"

#include "testsupport.h"

#include <QString>
#include <QStringList>

namespace configtest {

using testsupport::icfBytes;

// Reads the lines into settings as Configuration.icf.
inline void load(CInstallationSettings &settings, const QStringList &lines)
{
    CUnicodeLineBuffer buffer(icfBytes(lines));
    settings.LoadSettings(buffer);
}

// Turns the trace switch on for its lifetime.
class TraceOn
{
public:
    TraceOn() { SetTraceOn(true); }
    ~TraceOn() { SetTraceOn(false); }
    TraceOn(const TraceOn &) = delete;
    TraceOn &operator=(const TraceOn &) = delete;
};

} // namespace configtest
