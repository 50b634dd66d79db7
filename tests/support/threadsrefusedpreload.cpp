// Thread starts refused for a whole program, loaded ahead of the C library
// with LD_PRELOAD: with REFUSE_THREAD_STARTS=1 in the program's environment,
// every thread it starts is refused from its first instruction on (see
// threadsrefused.h), but for three that Qt (6.4) starts for itself and
// cannot do without: its thread pool (its image conversion hands parts of a
// large picture to the pool and waits for them), the D-Bus connection a
// window's menu bar asks for (waited for as it starts) and the X11 event
// reader (without it no window is ever drawn). Refused, such a run waits
// for ever in Qt, or shows nothing, before any of the program's work.

#include "threadsrefused.h"

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <execinfo.h>

namespace {

__attribute__((constructor)) void refuseFromTheStart()
{
    const char *value = std::getenv("REFUSE_THREAD_STARTS");
    if (value && std::strcmp(value, "1") == 0)
        new testsupport::ThreadsRefused; // for the rest of the process
}

} // namespace

namespace testsupport {

bool spareThisStart()
{
    // A start asked for by QThreadPool, the D-Bus connection or the X11
    // connection (an exported function of Qt's on the way to it).
    void *frames[16];
    const int count = ::backtrace(frames, 16);
    for (int i = 0; i < count; ++i) {
        Dl_info info;
        if (::dladdr(frames[i], &info) && info.dli_sname
            && (std::strstr(info.dli_sname, "11QThreadPool") || std::strstr(info.dli_sname, "15QDBusConnection")
                || std::strstr(info.dli_sname, "14QXcbConnection")))
            return true;
    }
    return false;
}

} // namespace testsupport
