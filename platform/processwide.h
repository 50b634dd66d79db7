#pragma once

#include <atomic>

namespace platform {

// How each service is reached: the stand-in, made on first use, unless a
// replacement (a test's double) stands in its place. The replacement is
// read and set without a lock, so that a test can swap it while other
// threads ask for the service; nullptr puts the stand-in back. One object of
// this type per service, with a constant initialiser, so that a call made
// while the program's statics are still being set up finds it ready.
template<typename Service, typename StandIn>
class ProcessWide
{
public:
    Service *get()
    {
        if (Service *replacement = m_replacement.load())
            return replacement;
        static StandIn standIn;
        return &standIn;
    }
    void replace(Service *replacement) { m_replacement.store(replacement); }

private:
    std::atomic<Service *> m_replacement{nullptr};
};

} // namespace platform
