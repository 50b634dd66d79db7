#pragma once

#include <system_error>
#include <thread>

// Threads started for work that the caller may as well do itself: the
// system may refuse to start one (pthread_create(3) answers EAGAIN when
// threads or memory run short, and std::thread throws). Such a refusal
// never ends the program: the work is done on the calling thread instead.
// Every std::thread of the stand-ins and the engine starts here. The
// engine's QThreads do the same on their own (QThread::start() fails
// without throwing): the controller serves its commands on the thread
// that started it, the package handler serves each request on the thread
// that makes it, and the custom-action watch ticks from a timer.
namespace platform {

// Starts work (a copy of it) on a thread of its own in *thread; false,
// with nothing started and *thread left as it was, where the system will
// not start one. The caller then does the work itself, or leaves it to
// the code that does it where nothing ran ahead.
template<typename Work>
bool startThread(std::thread *thread, const Work &work)
{
    try {
        *thread = std::thread(work);
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

// Starts work on a thread of its own, or does it on the calling thread
// before it returns where the system will not start one: the thread, or
// an empty one (not joinable) once the work is done.
template<typename Work>
std::thread startOrRunHere(const Work &work)
{
    std::thread thread;
    if (!startThread(&thread, work))
        work();
    return thread;
}

} // namespace platform
