#pragma once

#include "session.h"

namespace platform {

// Session stand-in. Debugger output goes to stderr (and to the active
// captures). The program runs as the user named by [session] user in
// system.ini ("Administrator" by default).
class LinuxSession : public Session
{
public:
    void OutputDebugString(const QString &text) override;
    QString CurrentIdentity() override;
};

} // namespace platform
