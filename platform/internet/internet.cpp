/*
 * Holds the process-wide Internet service: a LinuxInternet unless setInternet installs a
 * replacement.
 */
#include "platform/internet/internet.h"

#include "platform/internet/internet_linux.h"
#include "platform/processwide.h"

namespace platform {
namespace {
ProcessWide<Internet, LinuxInternet> g_service;
}

Internet *internet() { return g_service.get(); }
void setInternet(Internet *replacement) { g_service.replace(replacement); }

} // namespace platform
