#include "terminationsignals.h"

#include "platform/gate/heldfile.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int SignalCount = int(sizeof(HandledSignals) / sizeof(HandledSignals[0]));

// The socket the handler writes to; -1 while no handlers are installed.
// Read in the handler, so it must be lock-free.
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

// A socket pair and the handlers that write to it. Made once and never
// destroyed (below): the process-wide one stays in place while the
// process exits.
struct Catch
{
    platform::confined::HeldFile sockets[2];
    struct sigaction previous[SignalCount] = {};
    bool installed[SignalCount] = {};

    // Makes the socket pair and installs the handlers; false when no socket
    // pair could be made.
    bool begin()
    {
        // Both ends non-blocking (the handler must never wait, the reader
        // reads until nothing is left) and closed on exec, so that programs
        // the installer starts do not inherit them.
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) {
            qWarning("CTerminationSignals: no socket pair (errno %d)", errno);
            return false;
        }
        sockets[0].reset(pair[0]);
        sockets[1].reset(pair[1]);
        g_writeSocket = sockets[0].handle();
        for (int i = 0; i < SignalCount; ++i) {
            struct sigaction current = {};
            installed[i] = false;
            if (::sigaction(HandledSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
                continue;
            struct sigaction action = {};
            action.sa_handler = onTerminationSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            installed[i] = ::sigaction(HandledSignals[i], &action, &previous[i]) == 0;
        }
        return true;
    }

    // Puts the previous handlers back and closes the sockets.
    void end()
    {
        for (int i = 0; i < SignalCount; ++i) {
            if (installed[i])
                ::sigaction(HandledSignals[i], &previous[i], nullptr);
            installed[i] = false;
        }
        g_writeSocket = -1;
        sockets[0].close();
        sockets[1].close();
    }
};

// Installed by catchForProcessLife and never ended.
Catch &g_processCatch = *new Catch;
bool g_processWide = false;
// The handlers of the object that installed its own.
Catch &g_objectCatch = *new Catch;
// The object whose notifier watches (GUI thread only).
const CTerminationSignals *g_active = nullptr;

} // namespace

bool CTerminationSignals::catchForProcessLife()
{
    if (g_processWide)
        return true;
    if (g_active) {
        qWarning("CTerminationSignals: an object handles the signals already");
        return false;
    }
    g_processWide = g_processCatch.begin();
    return g_processWide;
}

CTerminationSignals::CTerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (g_active) {
        qWarning("CTerminationSignals: another object handles the signals already");
        return;
    }
    if (g_processWide) {
        // What came before the object waits in the socket: the notifier
        // reports it once the loop runs.
        m_readSocket = g_processCatch.sockets[1].handle();
    } else {
        if (!g_objectCatch.begin())
            return;
        m_ownsHandlers = true;
        m_readSocket = g_objectCatch.sockets[1].handle();
    }
    g_active = this;
    m_notifier = new QSocketNotifier(m_readSocket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CTerminationSignals::readSignals);
}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_notifier)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    if (m_ownsHandlers)
        g_objectCatch.end();
    g_active = nullptr;
}

void CTerminationSignals::readSignals()
{
    unsigned char numbers[64];
    for (;;) {
        const ssize_t count = ::read(m_readSocket, numbers, sizeof(numbers));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            emit terminationRequested(int(numbers[i]));
    }
}
