#pragma once

#include "platform/gate/heldfile.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <vector>

// One custom-action program: started with the installer's environment,
// current folder and standard streams, without a shell, and waited for. The
// installer never stops it: once nobody waits for it any longer it is let go
// (Release) and runs on, also past the installer's end.
//
// It is the installer's child, so its end must be collected: by
// WaitForFinished while it is waited for, by Reap once it was let go. What
// is still running when the installer ends passes to the system, which
// collects it.
class CCustomActionProcess
{
public:
    CCustomActionProcess() = default;
    // Collects the program when it has ended; a running one is left alone.
    ~CCustomActionProcess();
    CCustomActionProcess(const CCustomActionProcess &) = delete;
    CCustomActionProcess &operator=(const CCustomActionProcess &) = delete;

    // Starts program with arguments; 0, or the system's error number when
    // it could not be started (then nothing runs).
    int Start(const QString &program, const QStringList &arguments);
    // Waits up to msecs for the program to end; true once it has ended.
    bool WaitForFinished(int msecs);
    // How the program ended, once WaitForFinished said it has: its exit
    // code, or killed by a signal.
    bool Crashed() const { return m_crashed; }
    int ExitCode() const { return m_exitCode; }
    // Lets the running program go and answers its process id, which the
    // caller passes to Reap from then on; the object then has no program.
    pid_t Release();

    // Collects the programs of pids that have ended and takes them out of
    // the list; the others keep running.
    static void Reap(std::vector<pid_t> &pids);

    // How a run of Run ended.
    struct Outcome
    {
        // 0, or the system's error number when the program could not be
        // started (then nothing ran).
        int startError = 0;
        // The program's exit code, 1067 when it was killed by a signal, or
        // 259 (STILL_ACTIVE) when it was still running and was let go.
        uint code = 0;
        // The let-go program's process id (to be passed to Reap), else -1.
        pid_t released = -1;
    };
    // The one way an action's program is run: started with program and
    // arguments, then waited for up to timeoutMs, in slices of sliceMs
    // after each of which stopWaiting (when given) may end the wait early.
    // A program still running then is never stopped: it is let go and runs
    // on.
    static Outcome Run(const QString &program, const QStringList &arguments, qint64 timeoutMs, int sliceMs,
                       const std::function<bool()> &stopWaiting = {});

private:
    // Collects the program when it has ended; true when it has.
    bool Collect();

    pid_t m_pid = -1;
    // The program's process descriptor, which turns readable when it ends;
    // nothing held where the system cannot give one.
    platform::confined::HeldFile m_watch;
    bool m_finished = false;
    bool m_crashed = false;
    int m_exitCode = 0;
};
