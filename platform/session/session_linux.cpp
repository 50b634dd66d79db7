/*
 * Implements Session on Linux around an in-memory table of processes and their tokens, which
 * syncWithRoot rebuilds from the system root's system.ini, plus a handle table mapping plain
 * numbers to process, token or thread objects. Most calls take m_mutex, resynchronise, resolve
 * handles and report through a thread-local last error set by setError. Impersonation is a
 * thread-local user name that CurrentIdentity answers. Process starts go through startRecorded,
 * which splits the Windows command line, starts a real detached program either by path or from a
 * held descriptor, appends a line to session.log, and enters the new process with fresh handles.
 */
#include "platform/session/session_linux.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/heldfile.h"
#include "platform/gate/sysroot.h"
#include "platform/system/system.h"
#include "platform/system/system_linux.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

struct LinuxSession::Token
{
    QString user;
    // A token built without a level counts as high.
    quint32 level = SECURITY_MANDATORY_HIGH_RID;
    QHash<quint64, quint32> privileges; // held privileges and their attributes
    TOKEN_TYPE type = TokenPrimary;
};

struct LinuxSession::Process
{
    quint32 id = 0;
    QString name;
    quint32 sessionId = 1;
    std::shared_ptr<Token> token; // shared by every handle opened on it
};

struct LinuxSession::Object
{
    enum Kind { ProcessObject, TokenObject, ThreadObject };
    // ThreadObject entries come only from startRecorded. The token member is filled only for
    // TokenObject entries.
    Kind kind = ProcessObject;
    quint32 processId = 0;
    std::shared_ptr<Token> token;
    // The access mask asked for at opening; tokenForHandle and OpenProcessToken test it later.
    quint32 access = 0;
};

namespace {

// Writes all of size bytes to fd, in a child after fork (no allocation).
void writeAllRaw(int fd, const void *data, std::size_t size)
{
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        // An interrupted write is retried. Any other error, or a zero-byte write, ends silently,
        // since a forked child has nowhere to report it.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += n;
        size -= std::size_t(n);
    }
}

// Starts the program open at programFd (close-on-exec, as every descriptor
// of this process) with arguments, in folder, detached from this process;
// its process id goes to *pid. The descriptor reaches the started program
// alone, and only for its start: a compiled program is started from the
// descriptor itself, which the start closes; a script, which its
// interpreter reads by the descriptor's name once started, gets a copy
// that stays open across the start in the started process alone. Nothing
// is made inheritable in this process, where another thread may start a
// program at any moment.
bool startFromDescriptor(int programFd, const QString &name, const QStringList &arguments, const QString &folder,
                         qint64 *pid)
{
    // Everything the children use is made before the fork.
    QList<QByteArray> bytes{QFile::encodeName(name)};
    // argv[0] is the program name in file-name encoding; the arguments follow in the local 8-bit
    // encoding.
    for (const QString &argument : arguments)
        bytes.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(folder);
    // Filled in the grandchild only, but allocated here so nothing is allocated after the fork.
    char fdName[32] = {};

    int report[2];
    // Both ends are close-on-exec, so neither reaches the started program or programs that other
    // threads start; the write end closes by itself when the exec succeeds.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    confined::HeldFile reading(report[0]);
    confined::HeldFile writing(report[1]);
    // Double fork: the intermediate child calls setsid, forks the program, reports its id and
    // exits. The program is then no child of this process, and only the intermediate child is
    // waited for.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        reading.close();
        ::setsid();
        const pid_t started = ::fork();
        if (started == 0) {
            int error = 0;
            // The folder changes in the grandchild only, so this process's own current folder
            // stays as it is.
            if (::chdir(directory.constData()) != 0) {
                error = errno;
            } else {
                ::fexecve(programFd, argv.data(), environ);
                error = errno;
                if (error == ENOENT) {
                    // A script: its interpreter opens it by the name of a
                    // descriptor that stays open across the start.
                    const int open = confined::duplicateForStartedProgram(programFd);
                    if (open >= 0 && confined::descriptorPath(open, fdName, sizeof fdName))
                        ::execve(fdName, argv.data(), environ);
                    error = errno;
                }
            }
            // A failure report is two words, -1 and errno, followed by exit code 127.
            const qint64 failed[2] = {-1, qint64(error)};
            writeAllRaw(writing.handle(), failed, sizeof failed);
            ::_exit(127);
        }
        // When the second fork failed, started is -1 and that is what gets written, which the
        // parent treats as a failure.
        const qint64 id = started;
        writeAllRaw(writing.handle(), &id, sizeof id);
        ::_exit(started > 0 ? 0 : 1);
    }
    // Without closing this copy of the write end, the read loop below would never see end of file.
    writing.close();
    int status = 0;
    // The intermediate child writes at most one word, well within a pipe's buffer, so waiting for
    // it before reading cannot block.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The started program's id; and, from the started process, -1 and the
    // error when its start failed (before or after the id: the two write
    // independently), or the end of the pipe once it started.
    qint64 words[3] = {0, 0, 0};
    std::size_t got = 0;
    char *into = reinterpret_cast<char *>(words);
    while (got < sizeof words) {
        const ssize_t n = ::read(reading.handle(), into + got, sizeof words - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    reading.close();
    // Traces: a clean start sends only the id (8 bytes, then EOF). A failed exec adds -1 and errno
    // in either order, 24 bytes in all, so the error is words[1] when words[0] is -1, otherwise
    // words[2]. Any other byte count, such as a lone -1 from a failed second fork, gives ECHILD.
    if (got != sizeof(qint64) || words[0] <= 0) {
        if (got != sizeof words)
            errno = ECHILD;
        else
            errno = int(words[0] == -1 ? words[1] : words[2]);
        return false;
    }
    *pid = words[0];
    return true;
}

// Error codes and the access right used here that errors.h and session.h do not define.
enum : quint32 {
    ERROR_CALL_NOT_IMPLEMENTED = 120,
    ERROR_NO_SUCH_PRIVILEGE = 1313,
    ERROR_BAD_TOKEN_TYPE = 1349,
    RPC_S_SERVER_UNAVAILABLE = 1722,
    SYNCHRONIZE = 0x00100000,
};

// The only window handle FindWindow returns and GetWindowThreadProcessId recognises.
constexpr HWND kShellWindow = 0x10010;
// The console session: the own process, the shell and every started process are placed in it.
constexpr quint32 kActiveSession = 1;
constexpr quint32 kSystemProcessId = 4;

// Per thread, as on Windows: one thread's impersonation or error never shows on another.
thread_local quint32 t_lastError = 0;
thread_local bool t_impersonating = false;
thread_local QString t_impersonatedUser;

// The privileges Windows knows, with their LUIDs.
const QHash<QString, quint64> &privilegeTable()
{
    // LUIDs are numbered from 2 in list order (SeCreateTokenPrivilege 2,
    // SeAssignPrimaryTokenPrivilege 3, …). Keys are lower-cased, so lookups ignore case.
    static const QHash<QString, quint64> table = [] {
        const char *const names[] = {
            "SeCreateTokenPrivilege", "SeAssignPrimaryTokenPrivilege", "SeLockMemoryPrivilege",
            "SeIncreaseQuotaPrivilege", "SeMachineAccountPrivilege", "SeTcbPrivilege",
            "SeSecurityPrivilege", "SeTakeOwnershipPrivilege", "SeLoadDriverPrivilege",
            "SeSystemProfilePrivilege", "SeSystemtimePrivilege", "SeProfileSingleProcessPrivilege",
            "SeIncreaseBasePriorityPrivilege", "SeCreatePagefilePrivilege", "SeCreatePermanentPrivilege",
            "SeBackupPrivilege", "SeRestorePrivilege", "SeShutdownPrivilege", "SeDebugPrivilege",
            "SeAuditPrivilege", "SeSystemEnvironmentPrivilege", "SeChangeNotifyPrivilege",
            "SeRemoteShutdownPrivilege", "SeUndockPrivilege", "SeSyncAgentPrivilege",
            "SeEnableDelegationPrivilege", "SeManageVolumePrivilege", "SeImpersonatePrivilege",
            "SeCreateGlobalPrivilege", "SeTrustedCredManAccessPrivilege", "SeRelabelPrivilege",
            "SeIncreaseWorkingSetPrivilege", "SeTimeZonePrivilege", "SeCreateSymbolicLinkPrivilege",
        };
        QHash<QString, quint64> out;
        quint64 luid = 2;
        for (const char *name : names)
            out.insert(QString::fromLatin1(name).toLower(), luid++);
        return out;
    }();
    return table;
}

quint64 privilegeLuid(const char *name)
{
    // An unknown name gives 0, QHash's default value.
    return privilegeTable().value(QString::fromLatin1(name).toLower());
}

// What a token of the level holds, as Windows gives it to a user at that level.
QHash<quint64, quint32> defaultPrivileges(quint32 level)
{
    // Sets are cumulative by level. Below medium, only SeChangeNotifyPrivilege is held, enabled.
    // Medium adds four held but disabled. High adds sixteen more disabled, plus impersonate and
    // create-global enabled. System adds five enabled. SeShutdownPrivilege is therefore never
    // enabled at first and must be enabled through AdjustTokenPrivileges.
    QHash<quint64, quint32> out;
    auto hold = [&out](const char *name, quint32 attributes = 0) { out.insert(privilegeLuid(name), attributes); };
    const quint32 onByDefault = SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT;
    hold("SeChangeNotifyPrivilege", onByDefault);
    if (level < SECURITY_MANDATORY_MEDIUM_RID)
        return out;
    for (const char *name : {"SeShutdownPrivilege", "SeUndockPrivilege", "SeIncreaseWorkingSetPrivilege",
                             "SeTimeZonePrivilege"})
        hold(name);
    if (level < SECURITY_MANDATORY_HIGH_RID)
        return out;
    for (const char *name :
         {"SeIncreaseQuotaPrivilege", "SeSecurityPrivilege", "SeTakeOwnershipPrivilege", "SeLoadDriverPrivilege",
          "SeSystemProfilePrivilege", "SeSystemtimePrivilege", "SeProfileSingleProcessPrivilege",
          "SeIncreaseBasePriorityPrivilege", "SeCreatePagefilePrivilege", "SeBackupPrivilege",
          "SeRestorePrivilege", "SeDebugPrivilege", "SeSystemEnvironmentPrivilege", "SeRemoteShutdownPrivilege",
          "SeManageVolumePrivilege", "SeCreateSymbolicLinkPrivilege"})
        hold(name);
    hold("SeImpersonatePrivilege", onByDefault);
    hold("SeCreateGlobalPrivilege", onByDefault);
    if (level < SECURITY_MANDATORY_SYSTEM_RID)
        return out;
    for (const char *name : {"SeTcbPrivilege", "SeAssignPrimaryTokenPrivilege", "SeLockMemoryPrivilege",
                             "SeCreatePermanentPrivilege", "SeAuditPrivilege"})
        hold(name, onByDefault);
    return out;
}

QString sessionValue(const char *key, const QString &defaultValue)
{
    // Reads the "session/<key>" entry of system.ini through readRootIni, with defaultValue when it
    // is absent.
    return readRootIni(QStringLiteral("system.ini"), QStringLiteral("session/") + QLatin1String(key), defaultValue);
}

quint32 levelFromText(const QString &text, quint32 defaultLevel)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("untrusted"))
        return SECURITY_MANDATORY_UNTRUSTED_RID;
    if (word == QLatin1String("low"))
        return SECURITY_MANDATORY_LOW_RID;
    if (word == QLatin1String("medium"))
        return SECURITY_MANDATORY_MEDIUM_RID;
    if (word == QLatin1String("high"))
        return SECURITY_MANDATORY_HIGH_RID;
    if (word == QLatin1String("system"))
        return SECURITY_MANDATORY_SYSTEM_RID;
    bool ok = false;
    // Base 0 accepts decimal, 0x hex and leading-0 octal: "0x2000" gives medium. Empty or
    // unparseable text gives defaultLevel.
    const quint32 value = word.toUInt(&ok, 0);
    return ok ? value : defaultLevel;
}

bool flagFromText(const QString &text)
{
    const QString word = text.trimmed().toLower();
    // Anything else, including empty text, counts as false.
    return word == QLatin1String("true") || word == QLatin1String("1") || word == QLatin1String("yes");
}

// system.ini as it stands, when it is a plain file within its bound (see
// rootIniProblem).
QByteArray systemIniBytes()
{
    QByteArray bytes;
    // An unreadable system.ini and an empty one both give an empty array, so syncWithRoot cannot
    // tell them apart.
    return readRootIniBytes(QStringLiteral("system.ini"), &bytes) ? bytes : QByteArray();
}

QString ownProcessName()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Without a QCoreApplication there is no executable path to take the name from.
    return QStringLiteral("installer");
}

QString quoted(const QString &text)
{
    QString out = text;
    // Only quote marks are escaped; backslashes pass unchanged. Used for the log line only.
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

QStringList splitWindowsCommandLine(const QString &commandLine)
{
    QStringList items;
    const int n = int(commandLine.size());
    int i = 0;
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // Empty or all-blank input gives an empty list, so no program.
    while (i < n && isBlank(commandLine[i]))
        ++i;
    if (i >= n)
        return items;

    // The program name: quotes group, backslashes are plain characters.
    QString first;
    // An unterminated quote takes the rest of the line as the program name. Characters right after
    // the closing quote start the next argument scan.
    if (commandLine[i] == QLatin1Char('"')) {
        ++i;
        while (i < n && commandLine[i] != QLatin1Char('"'))
            first.append(commandLine[i++]);
        if (i < n)
            ++i;
    } else {
        // Unquoted, a quote mark inside the name is an ordinary character.
        while (i < n && !isBlank(commandLine[i]))
            first.append(commandLine[i++]);
    }
    items.append(first);

    // The arguments: 2n backslashes before a quote give n and a quote mark
    // that toggles quoting; 2n+1 give n and a literal quote; "" inside
    // quotes gives a literal quote.
    for (;;) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        QString item;
        bool inQuotes = false;
        while (i < n) {
            const QChar c = commandLine[i];
            if (isBlank(c) && !inQuotes)
                break;
            if (c == QLatin1Char('\\')) {
                int count = 0;
                while (i < n && commandLine[i] == QLatin1Char('\\')) {
                    ++count;
                    ++i;
                }
                // Example: a\\\"b has three backslashes before the quote, giving one backslash and
                // a literal quote: a\"b. Two backslashes before a quote give one backslash, and
                // the quote toggles quoting.
                if (i < n && commandLine[i] == QLatin1Char('"')) {
                    item.append(QString(count / 2, QLatin1Char('\\')));
                    if (count % 2) {
                        item.append(QLatin1Char('"'));
                        ++i;
                    }
                } else {
                    item.append(QString(count, QLatin1Char('\\')));
                }
                continue;
            }
            if (c == QLatin1Char('"')) {
                // Inside quotes, "" gives one quote and quoting continues: "a""b" gives a"b. A
                // bare "" argument gives an empty item, which is still appended.
                if (inQuotes && i + 1 < n && commandLine[i + 1] == QLatin1Char('"')) {
                    item.append(QLatin1Char('"'));
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
                continue;
            }
            item.append(c);
            ++i;
        }
        items.append(item);
    }
    return items;
}

LinuxSession::LinuxSession() = default;
LinuxSession::~LinuxSession() = default;

void LinuxSession::OutputDebugString(const QString &text)
{
    // Serialises the stderr writes of several threads so texts do not interleave. Captures get the
    // text after this lock is released.
    static QMutex outputMutex;
    {
        QMutexLocker lock(&outputMutex);
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    deliverDebugOutput(text);
}

QString LinuxSession::CurrentIdentity()
{
    if (t_impersonating)
        return t_impersonatedUser;
    // Read from system.ini on each call, not from the cached token, so it follows later edits to
    // the file.
    return sessionValue("user", QStringLiteral("Administrator"));
}

quint32 LinuxSession::GetLastError()
{
    return t_lastError;
}

bool LinuxSession::setError(quint32 error)
{
    // Returns true only for 0, so BOOL-style calls can end with return setError(code).
    t_lastError = error;
    return error == 0;
}

// Called with m_mutex held. A rebuild clears m_processes, dropping processes entered by
// startRecorded and any privilege changes. Handles in m_handles keep their Token objects through
// their shared pointers, but their process ids may no longer resolve.
void LinuxSession::syncWithRoot()
{
    // Rebuilt when the root or its system.ini changes; the adjusted
    // privileges of a token last as long as the desktop they belong to.
    const quint64 generation = systemRootGeneration();
    const QByteArray ini = systemIniBytes();
    // The isEmpty test forces the first build even when generation and ini still match their
    // initial members.
    if (generation == m_rootGeneration && ini == m_systemIni && !m_processes.isEmpty())
        return;
    m_rootGeneration = generation;
    m_systemIni = ini;
    m_processes.clear();

    // system/administrator (true when absent) chooses the default own level, high or medium;
    // session/integrityLevel overrides it.
    const bool admin = flagFromText(readRootIni(QStringLiteral("system.ini"), QStringLiteral("system/administrator"),
                                                QStringLiteral("true")));
    auto own = std::make_shared<Process>();
    own->id = quint32(QCoreApplication::applicationPid());
    own->name = ownProcessName();
    own->sessionId = kActiveSession;
    own->token = std::make_shared<Token>();
    own->token->user = sessionValue("user", QStringLiteral("Administrator"));
    own->token->level = levelFromText(sessionValue("integrityLevel", QString()),
                                      admin ? SECURITY_MANDATORY_HIGH_RID : SECURITY_MANDATORY_MEDIUM_RID);
    own->token->privileges = defaultPrivileges(own->token->level);
    m_processes.insert(own->id, own);

    if (flagFromText(sessionValue("shell", QStringLiteral("true")))) {
        auto shell = std::make_shared<Process>();
        // Parsed with base 0. An absent, zero or unparseable value falls back to a fixed id.
        shell->id = sessionValue("shellProcessId", QString()).toUInt(nullptr, 0);
        if (shell->id == 0)
            shell->id = 4194305;
        shell->name = QStringLiteral("explorer.exe");
        shell->sessionId = kActiveSession;
        shell->token = std::make_shared<Token>();
        shell->token->user = sessionValue("desktopUser", QStringLiteral("user"));
        shell->token->level = levelFromText(sessionValue("shellIntegrityLevel", QString()),
                                            SECURITY_MANDATORY_MEDIUM_RID);
        shell->token->privileges = defaultPrivileges(shell->token->level);
        // A shell id equal to the own id leaves the own entry in place, so no explorer.exe exists
        // and FindWindow fails.
        if (shell->id != own->id)
            m_processes.insert(shell->id, shell);
    }
}

LinuxSession::Process *LinuxSession::processById(quint32 processId)
{
    auto it = m_processes.find(processId);
    return it == m_processes.end() ? nullptr : it->get();
}

HANDLE LinuxSession::newHandle(const Object &object)
{
    const HANDLE handle = m_nextHandle;
    // Handle numbers grow by 4 and are never reused; CloseHandle only removes entries.
    m_nextHandle += 4;
    m_handles.insert(handle, std::make_shared<Object>(object));
    return handle;
}

std::shared_ptr<LinuxSession::Token> LinuxSession::tokenForHandle(HANDLE handle, quint32 neededAccess)
{
    auto it = m_handles.find(handle);
    // An unknown or non-token handle is checked first, then access. Every needed bit must be
    // present: a TOKEN_QUERY-only handle asked for TOKEN_QUERY|TOKEN_DUPLICATE gets
    // ERROR_ACCESS_DENIED.
    if (it == m_handles.end() || (*it)->kind != Object::TokenObject) {
        setError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (((*it)->access & neededAccess) != neededAccess) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return (*it)->token;
}

HWND LinuxSession::FindWindow(const QString &className, const QString &windowName)
{
    QMutexLocker lock(&m_mutex);
    syncWithRoot();
    // The shell window exists only while an explorer.exe process is in the table.
    const bool shell = std::any_of(m_processes.cbegin(), m_processes.cend(),
                                   [](const std::shared_ptr<Process> &p) { return p->name == QLatin1String("explorer.exe"); });
    // The class matches case-insensitively, the title exactly.
    if (shell && className.compare(QLatin1String("Progman"), Qt::CaseInsensitive) == 0
        && (windowName.isEmpty() || windowName == QLatin1String("Program Manager"))) {
        setError(0);
        return kShellWindow;
    }
    setError(ERROR_FILE_NOT_FOUND);
    return 0;
}

quint32 LinuxSession::GetWindowThreadProcessId(HWND window, quint32 *processId)
{
    QMutexLocker lock(&m_mutex);
    syncWithRoot();
    if (window == kShellWindow) {
        for (const auto &process : std::as_const(m_processes)) {
            if (process->name == QLatin1String("explorer.exe")) {
                if (processId)
                    *processId = process->id;
                setError(0);
                // The thread id is derived as the shell's process id plus 4.
                return process->id + 4;
            }
        }
    }
    setError(1400); // ERROR_INVALID_WINDOW_HANDLE
    return 0;
}

quint32 LinuxSession::GetCurrentProcessId()
{
    // The real pid, which is also the key of the own entry that syncWithRoot builds.
    return quint32(QCoreApplication::applicationPid());
}

HANDLE LinuxSession::GetCurrentProcess()
{
    return CURRENT_PROCESS_HANDLE;
}

HANDLE LinuxSession::OpenProcess(quint32 access, bool inheritHandle, quint32 processId)
{
    Q_UNUSED(inheritHandle)
    QMutexLocker lock(&m_mutex);
    syncWithRoot();
    Process *target = processId ? processById(processId) : nullptr;
    if (!target) {
        setError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Process *own = processById(GetCurrentProcessId());
    // When the own process is missing from the table, the caller counts as medium.
    const quint32 ownLevel = own ? own->token->level : SECURITY_MANDATORY_MEDIUM_RID;
    // Only targets above the caller's level are restricted. A medium caller may open a high
    // process for PROCESS_QUERY_LIMITED_INFORMATION or SYNCHRONIZE, but asking for
    // PROCESS_QUERY_INFORMATION gives ERROR_ACCESS_DENIED.
    if (target->token->level > ownLevel
        && (access & ~quint32(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE)) != 0) {
        setError(ERROR_ACCESS_DENIED);
        return 0;
    }
    Object object;
    object.kind = Object::ProcessObject;
    object.processId = processId;
    object.access = access;
    setError(0);
    return newHandle(object);
}

bool LinuxSession::OpenProcessToken(HANDLE process, quint32 access, HANDLE *token)
{
    QMutexLocker lock(&m_mutex);
    syncWithRoot();
    // Zeroed first, so every failure leaves 0 for the caller.
    if (token)
        *token = 0;
    quint32 processId = 0;
    // The pseudo handle needs no table entry and no access check.
    if (process == CURRENT_PROCESS_HANDLE) {
        processId = GetCurrentProcessId();
    } else {
        auto it = m_handles.find(process);
        if (it == m_handles.end() || (*it)->kind != Object::ProcessObject)
            return setError(ERROR_INVALID_HANDLE);
        // Either query right is enough to open the token.
        if (!((*it)->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)))
            return setError(ERROR_ACCESS_DENIED);
        processId = (*it)->processId;
    }
    Process *target = processById(processId);
    if (!target || !token)
        return setError(ERROR_INVALID_PARAMETER);
    Object object;
    object.kind = Object::TokenObject;
    object.processId = processId;
    // The process's own Token is shared, not copied, so privilege changes through this handle
    // change the process (until the next rebuild).
    object.token = target->token;
    object.access = access;
    *token = newHandle(object);
    return setError(0);
}

bool LinuxSession::GetTokenIntegrityLevel(HANDLE token, quint32 *level)
{
    QMutexLocker lock(&m_mutex);
    const auto state = tokenForHandle(token, TOKEN_QUERY);
    if (!state)
        return false;
    if (!level)
        return setError(ERROR_INVALID_PARAMETER);
    *level = state->level;
    return setError(0);
}

bool LinuxSession::DuplicateTokenEx(HANDLE token, quint32 access, SECURITY_IMPERSONATION_LEVEL level,
                                    TOKEN_TYPE type, HANDLE *newToken)
{
    Q_UNUSED(level)
    QMutexLocker lock(&m_mutex);
    if (newToken)
        *newToken = 0;
    const auto state = tokenForHandle(token, TOKEN_DUPLICATE);
    if (!state)
        return false;
    if (!newToken)
        return setError(ERROR_INVALID_PARAMETER);
    Object object;
    object.kind = Object::TokenObject;
    // A copy: changes through the new handle leave the original alone. The new handle carries
    // exactly the requested access.
    object.token = std::make_shared<Token>(*state);
    object.token->type = type;
    object.access = access;
    *newToken = newHandle(object);
    return setError(0);
}

bool LinuxSession::ImpersonateLoggedOnUser(HANDLE token)
{
    QMutexLocker lock(&m_mutex);
    auto state = tokenForHandle(token, TOKEN_QUERY);
    if (!state)
        return false;
    // The first lookup resolves the token type. A primary token then also needs TOKEN_DUPLICATE,
    // an impersonation token TOKEN_IMPERSONATE.
    const quint32 needed = state->type == TokenPrimary ? quint32(TOKEN_DUPLICATE) : quint32(TOKEN_IMPERSONATE);
    state = tokenForHandle(token, needed);
    if (!state)
        return false;
    t_impersonating = true;
    // Only the user name is carried into the thread; level and privileges are not.
    t_impersonatedUser = state->user;
    return setError(0);
}

bool LinuxSession::RevertToSelf()
{
    // Touches thread-locals only, so no lock is needed.
    t_impersonating = false;
    t_impersonatedUser.clear();
    return setError(0);
}

bool LinuxSession::LookupPrivilegeValue(const QString &systemName, const QString &name, quint64 *luid)
{
    // Only the local system is known.
    if (!systemName.isEmpty())
        return setError(RPC_S_SERVER_UNAVAILABLE);
    const auto &table = privilegeTable();
    auto it = table.constFind(name.toLower());
    if (it == table.constEnd())
        return setError(ERROR_NO_SUCH_PRIVILEGE);
    if (luid)
        *luid = *it;
    return setError(0);
}

bool LinuxSession::AdjustTokenPrivileges(HANDLE token, bool disableAll, quint64 luid, quint32 attributes)
{
    QMutexLocker lock(&m_mutex);
    const auto state = tokenForHandle(token, TOKEN_ADJUST_PRIVILEGES);
    if (!state)
        return false;
    // Clears the enabled bit on every held privilege but keeps them held; luid and attributes are
    // ignored.
    if (disableAll) {
        for (auto it = state->privileges.begin(); it != state->privileges.end(); ++it)
            it.value() &= ~quint32(SE_PRIVILEGE_ENABLED);
        return setError(0);
    }
    auto it = state->privileges.find(luid);
    // A privilege the token lacks gives true with ERROR_NOT_ALL_ASSIGNED, so callers must check
    // GetLastError.
    if (it == state->privileges.end()) {
        setError(ERROR_NOT_ALL_ASSIGNED);
        return true;
    }
    // SE_PRIVILEGE_REMOVED wins over SE_PRIVILEGE_ENABLED. Attributes of 0 disable the privilege.
    if (attributes & SE_PRIVILEGE_REMOVED)
        state->privileges.erase(it);
    else if (attributes & SE_PRIVILEGE_ENABLED)
        it.value() |= SE_PRIVILEGE_ENABLED;
    else
        it.value() &= ~quint32(SE_PRIVILEGE_ENABLED);
    return setError(0);
}

bool LinuxSession::CloseHandle(HANDLE handle)
{
    // Closing the pseudo handle succeeds without touching the table.
    if (handle == CURRENT_PROCESS_HANDLE)
        return setError(0);
    QMutexLocker lock(&m_mutex);
    return setError(m_handles.remove(handle) ? 0 : quint32(ERROR_INVALID_HANDLE));
}

bool LinuxSession::ExitWindowsEx(quint32 flags, quint32 reason)
{
    QString user;
    {
        QMutexLocker lock(&m_mutex);
        syncWithRoot();
        const Process *own = processById(GetCurrentProcessId());
        if (!own)
            return setError(ERROR_ACCESS_DENIED);
        // Logoff (flags 0, or EWX_FORCE alone) needs no privilege. The privilege is read from the
        // own process's token, which OpenProcessToken(GetCurrentProcess()) shares, so enabling it
        // there takes effect here.
        if (flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) {
            const quint32 attributes = own->token->privileges.value(privilegeLuid("SeShutdownPrivilege"), 0);
            if (!(attributes & SE_PRIVILEGE_ENABLED))
                return setError(ERROR_PRIVILEGE_NOT_HELD);
        }
        user = own->token->user;
    }
    // Nothing is shut down: the request is only recorded, outside m_mutex.
    appendLog(QStringLiteral("ExitWindowsEx flags=0x%1 reason=0x%2 user=%3")
                  .arg(flags, 8, 16, QLatin1Char('0'))
                  .arg(reason, 8, 16, QLatin1Char('0'))
                  .arg(user));
    return setError(0);
}

bool LinuxSession::WTSEnumerateSessions(QVector<WtsSessionInfo> *sessions)
{
    if (!sessions)
        return setError(ERROR_INVALID_PARAMETER);
    *sessions = {{0, QStringLiteral("Services"), WTSDisconnected},
                 {kActiveSession, QStringLiteral("Console"), WTSActive}};
    return setError(0);
}

bool LinuxSession::WTSEnumerateProcesses(QVector<WtsProcessInfo> *processes)
{
    if (!processes)
        return setError(ERROR_INVALID_PARAMETER);
    QMutexLocker lock(&m_mutex);
    syncWithRoot();
    processes->clear();
    // System always comes first, then the table's processes sorted by id.
    processes->append({0, kSystemProcessId, QStringLiteral("System")});
    QList<quint32> ids = m_processes.keys();
    std::sort(ids.begin(), ids.end());
    for (quint32 id : std::as_const(ids)) {
        const Process *p = processById(id);
        processes->append({p->sessionId, p->id, p->name});
    }
    return setError(0);
}

bool LinuxSession::HasCreateProcessWithToken()
{
    return system()->HasGetProductInfo();
}

bool LinuxSession::CreateProcessWithToken(HANDLE token, quint32 logonFlags, const QString &applicationName,
                                          const QString &commandLine, quint32 creationFlags,
                                          ProcessInformation *info, const QString &currentDirectory)
{
    Q_UNUSED(logonFlags)
    Q_UNUSED(creationFlags)
    if (!HasCreateProcessWithToken())
        return setError(ERROR_CALL_NOT_IMPLEMENTED);
    QString user;
    quint32 level = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The token must allow query, duplicate and assign-primary together, and must be primary.
        const auto state = tokenForHandle(token, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY);
        if (!state)
            return false;
        if (state->type != TokenPrimary)
            return setError(ERROR_BAD_TOKEN_TYPE);
        user = state->user;
        level = state->level;
    }
    // m_mutex is released before the start; startRecorded takes it again to enter the process.
    return startRecorded(QStringLiteral("CreateProcessWithTokenW"), user, level, applicationName, commandLine,
                         currentDirectory, info);
}

void LinuxSession::ownToken(QString *user, quint32 *level)
{
    QMutexLocker lock(&m_mutex);
    syncWithRoot();
    const Process *own = processById(GetCurrentProcessId());
    *user = own ? own->token->user : QString();
    *level = own ? own->token->level : 0;
}

bool LinuxSession::CreateProcess(const QString &applicationName, const QString &commandLine, quint32 creationFlags,
                                 ProcessInformation *info, const QString &currentDirectory)
{
    Q_UNUSED(creationFlags)
    QString user;
    quint32 level = 0;
    ownToken(&user, &level);
    return startRecorded(QStringLiteral("CreateProcess"), user, level, applicationName, commandLine,
                         currentDirectory, info);
}

bool LinuxSession::CreateProcessFromFile(int programFd, const QString &applicationName, const QString &commandLine,
                                         quint32 creationFlags, ProcessInformation *info,
                                         const QString &currentDirectory)
{
    Q_UNUSED(creationFlags)
    if (programFd < 0)
        return setError(ERROR_INVALID_PARAMETER);
    QString user;
    quint32 level = 0;
    ownToken(&user, &level);
    return startRecorded(QStringLiteral("CreateProcess"), user, level, applicationName, commandLine,
                         currentDirectory, info, programFd);
}

bool LinuxSession::startRecorded(const QString &call, const QString &user, quint32 level,
                                 const QString &applicationName, const QString &commandLine,
                                 const QString &currentDirectory, ProcessInformation *info, int programFd)
{
    if (!info)
        return setError(ERROR_INVALID_PARAMETER);
    // A folder that does not exist fails the start, as on Windows.
    if (!currentDirectory.isEmpty() && !QFileInfo(currentDirectory).isDir())
        return setError(ERROR_DIRECTORY);
    const QString folder = currentDirectory.isEmpty() ? QDir::currentPath() : currentDirectory;
    QStringList items = splitWindowsCommandLine(commandLine);
    QString program = applicationName;
    if (program.isEmpty() && !items.isEmpty())
        program = items.first();
    // The arguments are always the items after the first, even when applicationName is given:
    // "/bin/x" with "x -a" starts /bin/x with "-a".
    const QStringList arguments = items.mid(1);

    qint64 pid = 0;
    bool started = false;
    if (programFd >= 0) {
        // The program is the held file, whatever stands at its name.
        started = startFromDescriptor(programFd, program, arguments, folder, &pid);
    } else {
        // An empty program fails without any start attempt.
        started = !program.isEmpty() && QProcess::startDetached(program, arguments, folder, &pid);
    }
    QString line = QStringLiteral("%1 user=%2 integrityLevel=%3 program=%4 commandLine=%5 currentDirectory=%6")
                       .arg(call, user)
                       .arg(level)
                       .arg(quoted(program), quoted(commandLine), quoted(folder));
    if (!started) {
        // Every failed start is logged and reported as ERROR_FILE_NOT_FOUND, whatever errno the
        // start left.
        appendLog(line + QStringLiteral(" result=failed error=2"));
        return setError(ERROR_FILE_NOT_FOUND);
    }
    appendLog(line + QStringLiteral(" result=started pid=%1").arg(pid));

    QMutexLocker lock(&m_mutex);
    syncWithRoot();
    // The new process gets a fresh token with its level's default privileges, independent of the
    // token it was started with, and stays until the next rebuild.
    auto process = std::make_shared<Process>();
    process->id = quint32(pid);
    process->name = QFileInfo(program).fileName();
    process->sessionId = kActiveSession;
    process->token = std::make_shared<Token>();
    process->token->user = user;
    process->token->level = level;
    process->token->privileges = defaultPrivileges(level);
    m_processes.insert(process->id, process);

    Object processObject;
    processObject.kind = Object::ProcessObject;
    processObject.processId = process->id;
    // The process handle gets full access and the thread handle no access; the thread id equals
    // the process id.
    processObject.access = PROCESS_ALL_ACCESS;
    Object threadObject;
    threadObject.kind = Object::ThreadObject;
    threadObject.processId = process->id;
    info->hProcess = newHandle(processObject);
    info->hThread = newHandle(threadObject);
    info->dwProcessId = process->id;
    info->dwThreadId = process->id;
    return setError(0);
}

void LinuxSession::appendLog(const QString &line)
{
    static QMutex logMutex;
    QMutexLocker lock(&logMutex);
    // Appended to a plain file only, opened without following a link or
    // waiting on a fifo, and only while it has no other name: a hard link
    // to a file elsewhere would have the line written into that file.
    const QString path = systemRootPath(QStringLiteral("session.log"));
    const confined::HeldFile log = confined::open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    // Failures are only reported through OutputDebugString; the calls that log still succeed.
    if (!log.isOpen()) {
        OutputDebugString(QStringLiteral("Session: the restart request cannot be recorded in %1: %2\n")
                              .arg(path, qt_error_string(errno)));
        return;
    }
    struct stat st {};
    // When fstat fails, st stays zeroed, so st_nlink is 0 and errno describes the failure.
    if (::fstat(log.handle(), &st) != 0 || st.st_nlink > 1) {
        const QString why = st.st_nlink > 1
            ? QStringLiteral("it has another name (a hard link), so that a line written to it would change another "
                             "file; remove it")
            : qt_error_string(errno);
        OutputDebugString(QStringLiteral("Session: the restart request cannot be recorded in %1: %2\n").arg(path, why));
        return;
    }
    // One write per line, so that lines of several processes never mix.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // A short write is reported, not retried.
    if (::write(log.handle(), bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()))
        OutputDebugString(QStringLiteral("Session: the restart request cannot be recorded in %1: %2\n")
                              .arg(path, qt_error_string(errno)));
}

} // namespace platform
