#pragma once

// Thread starts that the system refuses, as it does where threads or
// memory run short: pthread_create(3) answers EAGAIN (std::thread then
// throws, QThread::start() fails). A program linked with this library has
// its own pthread_create in place of the C library's, which starts every
// thread as that one does but while a refusal below holds.
namespace testsupport {

// While it lives, every thread this program starts is refused.
class ThreadsRefused
{
public:
    ThreadsRefused();
    ~ThreadsRefused();
    ThreadsRefused(const ThreadsRefused &) = delete;
    ThreadsRefused &operator=(const ThreadsRefused &) = delete;

    // The thread starts refused since it was made.
    int refused() const;
};

// The next thread that the calling thread starts is refused; the rest
// start. For a test that fails one start, called on the thread that makes
// it (from a hook that runs there).
void refuseNextThreadStartHere();
// The thread starts refused since the last refusal was set up.
int refusedThreadStarts();

} // namespace testsupport
