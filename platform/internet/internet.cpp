#include "platform/internet/internet.h"

#include "platform/internet/internet_linux.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<Internet *> g_replacement{nullptr};
}

Internet *internet()
{
    if (Internet *replacement = g_replacement.load())
        return replacement;
    static LinuxInternet standIn;
    return &standIn;
}

void setInternet(Internet *replacement)
{
    g_replacement.store(replacement);
}

} // namespace platform
