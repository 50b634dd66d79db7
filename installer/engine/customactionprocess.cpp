#include "customactionprocess.h"

#include "platform/errors.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#if __has_include(<sys/pidfd.h>)
// The C library's declaration, which some of its versions leave without
// C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#endif
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Where the system cannot watch a process through a descriptor, its end is
// looked for this often.
constexpr int kPollIntervalMs = 10;
// Windows' code for a process that ended abnormally.
constexpr uint kProcessAborted = 1067; // ERROR_PROCESS_ABORTED

// Collects pid when it has ended: 1 ended (status filled), 0 still running,
// -1 not a child of this process (any more).
int CollectChild(pid_t pid, int &status)
{
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return 0;
    return result == pid ? 1 : -1;
}

} // namespace

CCustomActionProcess::~CCustomActionProcess()
{
    if (m_pid > 0)
        Collect();
}

int CCustomActionProcess::Start(const QString &program, const QStringList &arguments)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(arguments.size()) + 1);
    encoded.push_back(path);
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The program starts with no signal blocked, whatever the calling
    // thread blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, path.constData(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return error;

    m_pid = pid;
    m_finished = false;
    m_crashed = false;
    m_exitCode = 0;
#if __has_include(<sys/pidfd.h>)
    // Readable once the program has ended; closed on exec, so no other
    // program inherits it.
    m_watch.reset(::pidfd_open(pid, 0));
#endif
    return 0;
}

bool CCustomActionProcess::WaitForFinished(int msecs)
{
    if (m_pid <= 0 || Collect())
        return true;
    QDeadlineTimer deadline(msecs);
    while (!deadline.hasExpired()) {
        const int remaining = int(std::max<qint64>(deadline.remainingTime(), 0));
        if (m_watch.isOpen()) {
            pollfd watch = {m_watch.handle(), POLLIN, 0};
            if (::poll(&watch, 1, remaining) < 0 && errno != EINTR)
                m_watch.close(); // looked for at intervals from now on
        } else {
            QThread::msleep(ulong(std::min(remaining, kPollIntervalMs)));
        }
        if (Collect())
            return true;
    }
    return Collect();
}

pid_t CCustomActionProcess::Release()
{
    const pid_t pid = (m_pid > 0 && !Collect()) ? m_pid : -1;
    m_watch.close();
    m_pid = -1;
    return pid;
}

void CCustomActionProcess::Reap(std::vector<pid_t> &pids)
{
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](pid_t pid) {
                                  int status = 0;
                                  return pid <= 0 || CollectChild(pid, status) != 0;
                              }),
               pids.end());
}

CCustomActionProcess::Outcome CCustomActionProcess::Run(const QString &program, const QStringList &arguments,
                                                        qint64 timeoutMs, int sliceMs,
                                                        const std::function<bool()> &stopWaiting)
{
    Outcome outcome;
    CCustomActionProcess process;
    outcome.startError = process.Start(program, arguments);
    if (outcome.startError != 0)
        return outcome;
    QElapsedTimer elapsed;
    elapsed.start();
    while (true) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (process.WaitForFinished(int(std::clamp<qint64>(left, 0, std::max(sliceMs, 1)))))
            break;
        if (elapsed.elapsed() >= timeoutMs || (stopWaiting && stopWaiting())) {
            // Not waited for any longer, and not stopped either (unless it
            // has just ended).
            outcome.released = process.Release();
            if (outcome.released > 0) {
                outcome.code = uint(platform::STILL_ACTIVE);
                return outcome;
            }
            break;
        }
    }
    outcome.code = process.Crashed() ? kProcessAborted : uint(process.ExitCode());
    return outcome;
}

bool CCustomActionProcess::Collect()
{
    if (m_finished)
        return true;
    int status = 0;
    const int collected = CollectChild(m_pid, status);
    if (collected == 0)
        return false;
    m_finished = true;
    m_watch.close();
    if (collected > 0 && WIFEXITED(status)) {
        m_exitCode = WEXITSTATUS(status);
    } else {
        // Ended by a signal, or collected elsewhere: no exit code to tell.
        m_crashed = true;
    }
    return true;
}

