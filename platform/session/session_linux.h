#pragma once

#include "platform/session/session.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace platform {

// Session stand-in. Debugger output goes to stderr (and to the active
// captures). The desktop comes from the [session] section of system.ini,
// every key optional:
//
//   [session]
//   user=Administrator        ; the account the program runs as
//   integrityLevel=high       ; the program's level: low, medium, high, system
//                             ; or a number (8192); default high when
//                             ; [system] administrator is true, else medium
//   desktopUser=user          ; the account of the desktop shell
//   shell=true                ; the shell window "Progman" and its process
//                             ; explorer.exe exist
//   shellProcessId=4194305    ; the shell's process id (above Linux's
//                             ; largest pid, so it never meets a real one)
//   shellIntegrityLevel=medium ; the shell's level
//
// The program's own process is the real one (its pid). Tokens carry a user,
// a level and privileges; an elevated (high) token holds the administrator's
// privileges, a medium one those of a standard user (SeShutdownPrivilege
// among them, disabled until adjusted). Impersonation is a thread-local
// identity, which is what CurrentIdentity answers and so whose HKCU the
// registry stand-in uses.
//
// Nothing here touches the real machine: ExitWindowsEx only records the
// request in <root>/session.log, and a process "started with the desktop
// user's token" is started normally (QProcess) and recorded there too.
// Lines of session.log:
//   ExitWindowsEx flags=0x00000002 reason=0x00030002 user=Administrator
//   CreateProcessWithTokenW user=user integrityLevel=8192 program="..." commandLine="..." result=started pid=1234
//   CreateProcess user=Administrator integrityLevel=12288 program="..." commandLine="..." result=failed error=2
class LinuxSession : public Session
{
public:
    LinuxSession();
    ~LinuxSession() override;

    void OutputDebugString(const QString &text) override;
    QString CurrentIdentity() override;
    quint32 GetLastError() override;

    HWND FindWindow(const QString &className, const QString &windowName) override;
    quint32 GetWindowThreadProcessId(HWND window, quint32 *processId) override;
    quint32 GetCurrentProcessId() override;
    HANDLE GetCurrentProcess() override;
    HANDLE OpenProcess(quint32 access, bool inheritHandle, quint32 processId) override;
    bool OpenProcessToken(HANDLE process, quint32 access, HANDLE *token) override;
    bool GetTokenIntegrityLevel(HANDLE token, quint32 *level) override;
    bool DuplicateTokenEx(HANDLE token, quint32 access, SECURITY_IMPERSONATION_LEVEL level,
                          TOKEN_TYPE type, HANDLE *newToken) override;
    bool ImpersonateLoggedOnUser(HANDLE token) override;
    bool RevertToSelf() override;
    bool LookupPrivilegeValue(const QString &systemName, const QString &name, quint64 *luid) override;
    bool AdjustTokenPrivileges(HANDLE token, bool disableAll, quint64 luid, quint32 attributes) override;
    bool CloseHandle(HANDLE handle) override;
    bool ExitWindowsEx(quint32 flags, quint32 reason) override;
    bool WTSEnumerateSessions(QVector<WtsSessionInfo> *sessions) override;
    bool WTSEnumerateProcesses(QVector<WtsProcessInfo> *processes) override;
    bool HasCreateProcessWithToken() override;
    bool CreateProcessWithToken(HANDLE token, quint32 logonFlags, const QString &applicationName,
                                const QString &commandLine, quint32 creationFlags,
                                ProcessInformation *info, const QString &currentDirectory = QString()) override;
    bool CreateProcess(const QString &applicationName, const QString &commandLine, quint32 creationFlags,
                       ProcessInformation *info, const QString &currentDirectory = QString()) override;
    bool CreateProcessFromFile(int programFd, const QString &applicationName, const QString &commandLine,
                               quint32 creationFlags, ProcessInformation *info,
                               const QString &currentDirectory = QString()) override;

    struct Token;
    struct Process;
    struct Object;

private:
    // Sets the thread's last error and answers whether it is 0.
    bool setError(quint32 error);
    // The state kept for one system root; rebuilt when the root changes.
    void syncWithRoot();
    Process *processById(quint32 processId);
    // The token behind a handle that grants neededAccess; null, with the
    // last error set, when the handle is no token or lacks that access.
    std::shared_ptr<Token> tokenForHandle(HANDLE handle, quint32 neededAccess);
    HANDLE newHandle(const Object &object);
    // The user and level of the program's own process.
    void ownToken(QString *user, quint32 *level);
    // Starts the program (the file open at programFd when that is not -1)
    // and records the start.
    bool startRecorded(const QString &call, const QString &user, quint32 level, const QString &applicationName,
                       const QString &commandLine, const QString &currentDirectory, ProcessInformation *info,
                       int programFd = -1);
    void appendLog(const QString &line);

    QMutex m_mutex;
    quint64 m_rootGeneration = 0;
    QByteArray m_systemIni;
    QHash<quint32, std::shared_ptr<Process>> m_processes;
    QHash<HANDLE, std::shared_ptr<Object>> m_handles;
    HANDLE m_nextHandle = 0x100;
};

} // namespace platform
