#include "terminationsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The socket the handler writes to; -1 while no object is active. Read in
// the handler, so it must be lock-free.
std::atomic<int> g_writeSocket{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads g_writeSocket");

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int socket = g_writeSocket.load();
    if (socket >= 0) {
        const unsigned char number = static_cast<unsigned char>(signalNumber);
        // A full socket drops the byte: the requests already queued end the
        // run just as well.
        [[maybe_unused]] const ssize_t written = ::write(socket, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

CTerminationSignals::CTerminationSignals(QObject *parent)
    : QObject(parent)
{
    static_assert(sizeof(HandledSignals) / sizeof(HandledSignals[0]) == SignalCount);
    if (g_writeSocket.load() >= 0) {
        qWarning("CTerminationSignals: another object handles the signals already");
        return;
    }
    // Both ends non-blocking (the handler must never wait, the reader reads
    // until nothing is left) and closed on exec, so that programs the
    // installer starts do not inherit them.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_sockets) != 0) {
        qWarning("CTerminationSignals: no socket pair (errno %d)", errno);
        m_sockets[0] = m_sockets[1] = -1;
        return;
    }
    g_writeSocket = m_sockets[0];
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CTerminationSignals::readSignals);

    for (int i = 0; i < SignalCount; ++i) {
        struct sigaction current = {};
        if (::sigaction(HandledSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        m_installed[i] = ::sigaction(HandledSignals[i], &action, &m_previous[i]) == 0;
    }
}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < SignalCount; ++i) {
        if (m_installed[i])
            ::sigaction(HandledSignals[i], &m_previous[i], nullptr);
    }
    g_writeSocket = -1;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void CTerminationSignals::readSignals()
{
    unsigned char numbers[64];
    for (;;) {
        const ssize_t count = ::read(m_sockets[1], numbers, sizeof(numbers));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            emit terminationRequested(int(numbers[i]));
    }
}
