#include "system.h"

#include "system_linux.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<System *> g_replacement{nullptr};
}

System *system()
{
    // A non-null replacement set through setSystem wins. Otherwise one LinuxSystem, built on first
    // call, serves the whole process.
    if (System *replacement = g_replacement.load())
        return replacement;
    static LinuxSystem standIn;
    return &standIn;
}

void setSystem(System *replacement)
{
    g_replacement.store(replacement);
}

} // namespace platform
