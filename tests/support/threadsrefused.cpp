#include "threadsrefused.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<bool> g_refuseAll{false};
std::atomic<bool> g_refuseOne{false};
std::atomic<pthread_t> g_refuseFrom{};
std::atomic<int> g_refused{0};

// Whether the start asked for now is one to refuse.
bool refuseThisStart()
{
    if (g_refuseAll.load())
        return true;
    if (!g_refuseOne.load() || !pthread_equal(g_refuseFrom.load(), pthread_self()))
        return false;
    bool armed = true;
    return g_refuseOne.compare_exchange_strong(armed, false);
}

} // namespace

namespace testsupport {
// Whether the thread start asked for now is one to let through although
// it is to be refused: none, unless a program defines its own (see
// threadsrefusedpreload.cpp).
__attribute__((weak)) bool spareThisStart()
{
    return false;
}
} // namespace testsupport

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*start)(void *),
                              void *argument)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto create = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (refuseThisStart() && !testsupport::spareThisStart()) {
        ++g_refused;
        return EAGAIN;
    }
    return create(thread, attributes, start, argument);
}

namespace testsupport {

ThreadsRefused::ThreadsRefused()
{
    g_refused = 0;
    g_refuseAll = true;
}

ThreadsRefused::~ThreadsRefused()
{
    g_refuseAll = false;
}

int ThreadsRefused::refused() const
{
    return g_refused.load();
}

void refuseNextThreadStartHere()
{
    g_refused = 0;
    g_refuseFrom = pthread_self();
    g_refuseOne = true;
}

int refusedThreadStarts()
{
    return g_refused.load();
}

} // namespace testsupport
