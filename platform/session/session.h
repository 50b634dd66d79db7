#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The session service: the desktop session the program runs in, its shell,
// processes and their tokens (integrity levels, privileges, impersonation),
// starting processes, restarting Windows, and the debugger output.
//
// Calls that are BOOL calls on Windows answer bool and leave their error
// code for GetLastError on the calling thread; handles are plain numbers,
// 0 for none.
namespace platform {

using HANDLE = quintptr;
using HWND = quintptr;

// The pseudo handle of GetCurrentProcess.
constexpr HANDLE CURRENT_PROCESS_HANDLE = HANDLE(-1);

// Integrity levels: the last sub-authority of a token's integrity label.
enum : quint32 {
    SECURITY_MANDATORY_UNTRUSTED_RID = 0x0000,
    SECURITY_MANDATORY_LOW_RID = 0x1000,
    SECURITY_MANDATORY_MEDIUM_RID = 0x2000,
    SECURITY_MANDATORY_HIGH_RID = 0x3000,
    SECURITY_MANDATORY_SYSTEM_RID = 0x4000,
};

// Access rights of processes and tokens.
enum : quint32 {
    PROCESS_QUERY_INFORMATION = 0x0400,
    PROCESS_QUERY_LIMITED_INFORMATION = 0x1000,
    PROCESS_ALL_ACCESS = 0x1FFFFF,
    TOKEN_ASSIGN_PRIMARY = 0x0001,
    TOKEN_DUPLICATE = 0x0002,
    TOKEN_IMPERSONATE = 0x0004,
    TOKEN_QUERY = 0x0008,
    TOKEN_ADJUST_PRIVILEGES = 0x0020,
    TOKEN_ALL_ACCESS = 0xF01FF,
};

// Privilege attributes of AdjustTokenPrivileges.
enum : quint32 {
    SE_PRIVILEGE_ENABLED_BY_DEFAULT = 0x1,
    SE_PRIVILEGE_ENABLED = 0x2,
    SE_PRIVILEGE_REMOVED = 0x4,
};

// ExitWindowsEx flags and shutdown reasons.
enum : quint32 {
    EWX_LOGOFF = 0x0,
    EWX_SHUTDOWN = 0x1,
    EWX_REBOOT = 0x2,
    EWX_FORCE = 0x4,
    EWX_POWEROFF = 0x8,
    SHTDN_REASON_MAJOR_SOFTWARE = 0x00030000,
    SHTDN_REASON_MINOR_INSTALLATION = 0x00000002,
};

enum SECURITY_IMPERSONATION_LEVEL {
    SecurityAnonymous = 0,
    SecurityIdentification = 1,
    SecurityImpersonation = 2,
    SecurityDelegation = 3,
};

enum TOKEN_TYPE {
    TokenPrimary = 1,
    TokenImpersonation = 2,
};

// WTS_CONNECTSTATE_CLASS values used here.
enum : quint32 {
    WTSActive = 0,
    WTSDisconnected = 4,
};

struct ProcessInformation
{
    HANDLE hProcess = 0;
    HANDLE hThread = 0;
    quint32 dwProcessId = 0;
    quint32 dwThreadId = 0;
};

struct WtsSessionInfo
{
    quint32 sessionId = 0;
    QString winStationName;
    quint32 state = WTSActive;
};

struct WtsProcessInfo
{
    quint32 sessionId = 0;
    quint32 processId = 0;
    QString processName;
};

class Session
{
public:
    virtual ~Session() = default;

    // OutputDebugStringW: the text as given, nothing appended.
    virtual void OutputDebugString(const QString &text) = 0;

    // The identity the calling thread acts as: the desktop user while the
    // thread impersonates it, otherwise the user the program runs as.
    // Chooses whose HKEY_CURRENT_USER the registry uses.
    virtual QString CurrentIdentity() = 0;

    // The error code left by the last failing call of this thread (0 after
    // a call that succeeded; AdjustTokenPrivileges may leave 1300 when it
    // succeeds without assigning everything, as on Windows).
    virtual quint32 GetLastError() = 0;

    // FindWindowW; windowName may be empty (any title). 0 when not found.
    virtual HWND FindWindow(const QString &className, const QString &windowName) = 0;
    // GetWindowThreadProcessId: the window's thread id, 0 for an unknown window.
    virtual quint32 GetWindowThreadProcessId(HWND window, quint32 *processId) = 0;

    virtual quint32 GetCurrentProcessId() = 0;
    virtual HANDLE GetCurrentProcess() = 0;
    // OpenProcess; 0 on failure (87 for an unknown process or id 0, 5 when a
    // lower-level caller asks for more than limited query rights).
    virtual HANDLE OpenProcess(quint32 access, bool inheritHandle, quint32 processId) = 0;
    virtual bool OpenProcessToken(HANDLE process, quint32 access, HANDLE *token) = 0;
    // GetTokenInformation(TokenIntegrityLevel) followed by the label SID's
    // last sub-authority. Needs TOKEN_QUERY.
    virtual bool GetTokenIntegrityLevel(HANDLE token, quint32 *level) = 0;
    virtual bool DuplicateTokenEx(HANDLE token, quint32 access, SECURITY_IMPERSONATION_LEVEL level,
                                  TOKEN_TYPE type, HANDLE *newToken) = 0;
    // Impersonation lasts on the calling thread until RevertToSelf there.
    virtual bool ImpersonateLoggedOnUser(HANDLE token) = 0;
    virtual bool RevertToSelf() = 0;
    // LookupPrivilegeValueW (systemName empty: the local system).
    virtual bool LookupPrivilegeValue(const QString &systemName, const QString &name, quint64 *luid) = 0;
    // AdjustTokenPrivileges with one privilege (or disableAll). Succeeds
    // with last error 1300 when the token does not hold the privilege.
    virtual bool AdjustTokenPrivileges(HANDLE token, bool disableAll, quint64 luid, quint32 attributes) = 0;
    virtual bool CloseHandle(HANDLE handle) = 0;

    // ExitWindowsEx: needs SeShutdownPrivilege enabled in the process token.
    virtual bool ExitWindowsEx(quint32 flags, quint32 reason) = 0;

    // WTSEnumerateSessionsW / WTSEnumerateProcessesW on the local server.
    virtual bool WTSEnumerateSessions(QVector<WtsSessionInfo> *sessions) = 0;
    virtual bool WTSEnumerateProcesses(QVector<WtsProcessInfo> *processes) = 0;

    // Whether AdvApi32 exports CreateProcessWithTokenW (Vista and later).
    virtual bool HasCreateProcessWithToken() = 0;
    // CreateProcessWithTokenW with a primary token and no environment.
    // applicationName empty: the program is the first item of commandLine.
    // The command line is split as Windows programs split theirs. The
    // program starts in currentDirectory, or in the caller's current folder
    // when that is empty; the caller's own current folder never changes.
    virtual bool CreateProcessWithToken(HANDLE token, quint32 logonFlags, const QString &applicationName,
                                        const QString &commandLine, quint32 creationFlags,
                                        ProcessInformation *info, const QString &currentDirectory = QString()) = 0;
    // CreateProcessW without inherited handles or environment; the program
    // runs as the program's own user and level, in currentDirectory (empty:
    // the caller's current folder).
    virtual bool CreateProcess(const QString &applicationName, const QString &commandLine,
                               quint32 creationFlags, ProcessInformation *info,
                               const QString &currentDirectory = QString()) = 0;
    // CreateProcess for a program file held open: what starts is the file
    // open at programFd (opened for reading, with its run bit), whatever
    // stands at applicationName meanwhile; applicationName is the name the
    // start is known by. The descriptor stays the caller's.
    virtual bool CreateProcessFromFile(int programFd, const QString &applicationName, const QString &commandLine,
                                       quint32 creationFlags, ProcessInformation *info,
                                       const QString &currentDirectory = QString()) = 0;
};

// Splits a Windows command line into its items as CommandLineToArgvW does.
QStringList splitWindowsCommandLine(const QString &commandLine);

Session *session();
void setSession(Session *replacement);

// Collects the debugger output written through the session stand-in while
// it exists (tests). Captures may nest; each sees every text.
class DebugOutputCapture
{
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture &) = delete;
    DebugOutputCapture &operator=(const DebugOutputCapture &) = delete;

    // Every text in the order written.
    QStringList texts() const;
    // The output joined and split into lines (without the line feeds).
    QStringList lines() const;
    void clear();

private:
    friend void deliverDebugOutput(const QString &text);
    void append(const QString &text);
    struct Private;
    Private *d;
};

// Hands a debugger text to the active captures; used by the stand-in.
void deliverDebugOutput(const QString &text);

} // namespace platform
