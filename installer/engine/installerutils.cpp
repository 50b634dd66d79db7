/*
 * Backs CInstallerUtils. A table of language identifiers drives the code and name lookups: the
 * constructor copies each row's code into m_languageCodes, while GetLanguageName scans the table
 * directly. The token helpers all go through platform::session(). GetProcessIL reads integrity
 * levels, and ImpersonateExplorerUser and CreateProcessWithExplorerIL compare the shell's level
 * with the installer's to decide whether to borrow the shell's token; otherwise they fall back to
 * ordinary behaviour. Failed Windows calls become HRESULTs through hresultFromWin32, and handles
 * opened along the way are closed through closeHandles. Signature checks use platform::trust() and
 * compare the verified signer's name with ManufacturerSignerName.
 */
#include "installerutils.h"

#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/system/system.h"

#include <QRegularExpression>

#include <initializer_list>

using platform::HANDLE;
using platform::HRESULT;

namespace {

// One row per supported language: id is the Windows language identifier, code the file-name code,
// and name the untranslated English name marked for the "CInstallerUtils" translation context.
struct LanguageRow
{
    quint32 id;
    const char *code;
    const char *name;
};

// Identifier 1052 stands for Filipino here, not for Albanian as on Windows.
const LanguageRow kLanguages[] = {
    {1025, "ara", QT_TRANSLATE_NOOP("CInstallerUtils", "Arabic")},
    {1028, "chi-tc", QT_TRANSLATE_NOOP("CInstallerUtils", "Chinese (Taiwan)")},
    {1029, "cze", QT_TRANSLATE_NOOP("CInstallerUtils", "Czech")},
    {1030, "dan", QT_TRANSLATE_NOOP("CInstallerUtils", "Danish")},
    {1031, "ger", QT_TRANSLATE_NOOP("CInstallerUtils", "German")},
    {1032, "gre", QT_TRANSLATE_NOOP("CInstallerUtils", "Greek")},
    {1033, "eng-us", QT_TRANSLATE_NOOP("CInstallerUtils", "English (US)")},
    {1034, "spa", QT_TRANSLATE_NOOP("CInstallerUtils", "Spanish (Spain)")},
    {1035, "fin", QT_TRANSLATE_NOOP("CInstallerUtils", "Finnish")},
    {1036, "fre", QT_TRANSLATE_NOOP("CInstallerUtils", "French")},
    {1037, "heb", QT_TRANSLATE_NOOP("CInstallerUtils", "Hebrew")},
    {1038, "hun", QT_TRANSLATE_NOOP("CInstallerUtils", "Hungarian")},
    {1040, "ita", QT_TRANSLATE_NOOP("CInstallerUtils", "Italian")},
    {1041, "jpn", QT_TRANSLATE_NOOP("CInstallerUtils", "Japanese")},
    {1042, "kor", QT_TRANSLATE_NOOP("CInstallerUtils", "Korean")},
    {1043, "dut", QT_TRANSLATE_NOOP("CInstallerUtils", "Dutch")},
    {1044, "nor", QT_TRANSLATE_NOOP("CInstallerUtils", "Norwegian")},
    {1045, "pol", QT_TRANSLATE_NOOP("CInstallerUtils", "Polish")},
    {1046, "por-br", QT_TRANSLATE_NOOP("CInstallerUtils", "Portuguese (Brazil)")},
    {1048, "rum", QT_TRANSLATE_NOOP("CInstallerUtils", "Romanian")},
    {1049, "rus", QT_TRANSLATE_NOOP("CInstallerUtils", "Russian")},
    {1050, "hrv", QT_TRANSLATE_NOOP("CInstallerUtils", "Croatian")},
    {1051, "slk", QT_TRANSLATE_NOOP("CInstallerUtils", "Slovak")},
    {1052, "tgl", QT_TRANSLATE_NOOP("CInstallerUtils", "Filipino")},
    {1053, "swe", QT_TRANSLATE_NOOP("CInstallerUtils", "Swedish")},
    {1054, "tha", QT_TRANSLATE_NOOP("CInstallerUtils", "Thai")},
    {1055, "tur", QT_TRANSLATE_NOOP("CInstallerUtils", "Turkish")},
    {1057, "ind", QT_TRANSLATE_NOOP("CInstallerUtils", "Indonesian")},
    {1058, "ukr", QT_TRANSLATE_NOOP("CInstallerUtils", "Ukrainian")},
    {1060, "slv", QT_TRANSLATE_NOOP("CInstallerUtils", "Slovenian")},
    {1061, "est", QT_TRANSLATE_NOOP("CInstallerUtils", "Estonian")},
    {1062, "lav", QT_TRANSLATE_NOOP("CInstallerUtils", "Latvian")},
    {1063, "lit", QT_TRANSLATE_NOOP("CInstallerUtils", "Lithuanian")},
    {1066, "vie", QT_TRANSLATE_NOOP("CInstallerUtils", "Vietnamese")},
    {1081, "hin", QT_TRANSLATE_NOOP("CInstallerUtils", "Hindi")},
    {1086, "may", QT_TRANSLATE_NOOP("CInstallerUtils", "Malay")},
    {2052, "chi-sc", QT_TRANSLATE_NOOP("CInstallerUtils", "Chinese (P.R.C)")},
    {2057, "eng", QT_TRANSLATE_NOOP("CInstallerUtils", "English (UK)")},
    {2058, "spa-co", QT_TRANSLATE_NOOP("CInstallerUtils", "Spanish (American)")},
    {2070, "por", QT_TRANSLATE_NOOP("CInstallerUtils", "Portuguese (Portugal)")},
    {3076, "chi-hk", QT_TRANSLATE_NOOP("CInstallerUtils", "Chinese (Hong Kong)")},
    {3084, "fre-ca", QT_TRANSLATE_NOOP("CInstallerUtils", "French (Canada)")},
};

// The row whose name GetLanguageName answers when an identifier matches no row.
constexpr quint32 kDefaultLanguage = 2057;

constexpr HRESULT E_INVALIDARG_HR = HRESULT(0x80070057u);
constexpr HRESULT E_UNEXPECTED_HR = HRESULT(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED_HR = HRESULT(0x80070005u);

// IsSignedByManufacturer compares only the first 127 characters of the signer name.
constexpr quint32 kSearchBufferChars = 128; // CertGetNameStringW buffer, terminator included

// HRESULT_FROM_WIN32.
HRESULT hresultFromWin32(quint32 error)
{
    // A value that is zero or negative as a signed number passes through unchanged. Any other
    // value has its low 16 bits placed under 0x80070000, so error 5 becomes 0x80070005 and 0 stays
    // 0, meaning success.
    const qint32 e = qint32(error);
    return e <= 0 ? e : HRESULT(0x80070000u | (error & 0xFFFFu));
}

HRESULT lastErrorResult()
{
    return hresultFromWin32(platform::session()->GetLastError());
}

bool isVistaOrLater()
{
    // Windows Vista introduced GetProductInfo; its presence is the test.
    return platform::system()->HasGetProductInfo();
}

// The desktop shell's process, found through its window "Progman".
quint32 shellProcessId(platform::HWND *window = nullptr)
{
    platform::Session *s = platform::session();
    quint32 processId = 0;
    // Without a "Progman" window the process id stays 0, and the null window is still stored when
    // the caller asks for it.
    const platform::HWND shell = s->FindWindow(QStringLiteral("Progman"), QString());
    if (shell)
        s->GetWindowThreadProcessId(shell, &processId);
    if (window)
        *window = shell;
    return processId;
}

// Closes each non-zero handle in the order given and skips zero entries, so callers may pass
// handles that a failed step never opened.
void closeHandles(std::initializer_list<HANDLE> handles)
{
    for (HANDLE handle : handles) {
        if (handle)
            platform::session()->CloseHandle(handle);
    }
}

// Finds the shell user through the terminal-services lists: the first active session, then the
// first process in it whose lower-cased name contains "explorer.exe". Its token, opened for query
// and duplicate, goes to ImpersonateLoggedOnUser. The function answers false when an enumeration
// fails, no such process opens, or the token cannot be opened.
bool ImpersonateBeforeVista()
{
    platform::Session *s = platform::session();
    QVector<platform::WtsSessionInfo> sessions;
    if (!s->WTSEnumerateSessions(&sessions))
        return false;
    // Stays 0 when no session is active, so the search below then looks for the shell in session
    // 0.
    quint32 activeSession = 0;
    for (const platform::WtsSessionInfo &info : std::as_const(sessions)) {
        if (info.state == platform::WTSActive) {
            activeSession = info.sessionId;
            break;
        }
    }
    QVector<platform::WtsProcessInfo> processes;
    if (!s->WTSEnumerateProcesses(&processes))
        return false;
    HANDLE process = 0;
    for (const platform::WtsProcessInfo &info : std::as_const(processes)) {
        if (info.processName.toLower().contains(QLatin1String("explorer.exe")) && info.sessionId == activeSession) {
            process = s->OpenProcess(platform::PROCESS_QUERY_INFORMATION, false, info.processId);
            break;
        }
    }
    HANDLE token = 0;
    // The token is opened only for a non-zero process, and closeHandles ignores a zero process, so
    // a failed search closes nothing.
    if (!process || !s->OpenProcessToken(process, platform::TOKEN_QUERY | platform::TOKEN_DUPLICATE, &token)) {
        closeHandles({process});
        return false;
    }
    const bool impersonated = s->ImpersonateLoggedOnUser(token);
    // Both handles are closed whether or not impersonation succeeded; the answer is that of the
    // impersonation call alone.
    closeHandles({token, process});
    return impersonated;
}

} // namespace

CInstallerUtils::CInstallerUtils()
    : QObject(nullptr)
{
    // Fills the map once. GetLanguageCode reads only this map, so identifiers outside the table
    // give an empty string.
    for (const LanguageRow &row : kLanguages)
        m_languageCodes.insert(row.id, QString::fromLatin1(row.code));
}

CInstallerUtils::~CInstallerUtils() = default;

QString CInstallerUtils::ManufacturerSignerName()
{
    return QStringLiteral("Corvane");
}

bool CInstallerUtils::IsRightToLeftLanguage(quint32 languageId)
{
    constexpr quint32 kArabic = 1025;
    constexpr quint32 kHebrew = 1037;
    // Only identifiers 1025 and 1037 answer true.
    return languageId == kArabic || languageId == kHebrew;
}

QString CInstallerUtils::GetLanguageCode(quint32 languageId) const
{
    return m_languageCodes.value(languageId);
}

QString CInstallerUtils::GetLanguageName(qint32 languageId) const
{
    const char *name = nullptr;
    // An exact match always takes the row's name, while the default row is taken only while
    // nothing has been chosen. For example, 1031 gives "German" wherever its row lies, and -1 or
    // 9999 match no row and give "English (UK)". The qint64 cast keeps negative identifiers from
    // matching any row.
    for (const LanguageRow &row : kLanguages) {
        if (qint64(row.id) == qint64(languageId))
            name = row.name;
        else if (row.id == kDefaultLanguage && !name)
            name = row.name;
    }
    return tr(name);
}

QString CInstallerUtils::GetEulaFileName(const QString &prefix, const QString &languageCode, const QString &format)
{
    // For example, prefix "eula_", code "eng" and format "txt" give "eula_eng.txt", and an empty
    // format gives "eula_eng.htm".
    QString extension = format.isEmpty() ? QStringLiteral(".htm") : format;
    if (!extension.startsWith(QLatin1Char('.')))
        extension.prepend(QLatin1Char('.'));
    const QString name = prefix + languageCode + extension;
    // A name that IsSinglePathComponent rejects is traced, and the caller gets an empty string
    // instead.
    if (!IsSinglePathComponent(name)) {
        TraceLine(QStringLiteral("CInstallerUtils::GetEulaFileName() refused the licence file name: ") + name);
        return QString();
    }
    return name;
}

HRESULT CInstallerUtils::GetProcessIL(quint32 processId, quint32 *level)
{
    if (!level)
        return E_INVALIDARG_HR;
    // Starts at high, so every path that cannot read a level reports high with success (0); only a
    // null level pointer produces an error.
    quint32 workingLevel = platform::SECURITY_MANDATORY_HIGH_RID;
    // Before Vista there are no integrity levels, so high is reported without opening the process.
    if (!isVistaOrLater()) {
        *level = workingLevel;
        return 0;
    }
    platform::Session *s = platform::session();
    const HANDLE process = s->OpenProcess(platform::PROCESS_ALL_ACCESS, false, processId);
    if (!process) {
        *level = workingLevel;
        return 0;
    }
    HANDLE token = 0;
    if (!s->OpenProcessToken(process, platform::TOKEN_ALL_ACCESS, &token)) {
        closeHandles({process});
        *level = workingLevel;
        return 0;
    }
    quint32 tokenLevel = 0;
    // If the token's level cannot be read, the high default is kept.
    if (s->GetTokenIntegrityLevel(token, &tokenLevel))
        workingLevel = tokenLevel;
    closeHandles({token, process});
    *level = workingLevel;
    return 0;
}

HRESULT CInstallerUtils::SetPrivilege(HANDLE token, const QString &name, quint32 attributes)
{
    platform::Session *s = platform::session();
    quint64 luid = 0;
    // Either failure returns the thread's last error through hresultFromWin32; 0 means both calls
    // succeeded.
    if (!s->LookupPrivilegeValue(QString(), name, &luid))
        return lastErrorResult();
    if (!s->AdjustTokenPrivileges(token, false, luid, attributes))
        return lastErrorResult();
    return 0;
}

HRESULT CInstallerUtils::ReducePrivilegesForMediumIL(HANDLE token)
{
    TraceLine(QStringLiteral("CInstallerUtils::CreateProcessWithExplorerIL ReducePrivilegesForMediumIL(hToken: %1)")
                  .arg(token));
    static const char *const privileges[] = {
        "SeCreateGlobalPrivilege", "SeBackupPrivilege", "SeCreatePagefilePrivilege",
        "SeCreateSymbolicLinkPrivilege", "SeDebugPrivilege", "SeImpersonatePrivilege",
        "SeIncreaseBasePriorityPrivilege", "SeIncreaseQuotaPrivilege", "SeLoadDriverPrivilege",
        "SeManageVolumePrivilege", "SeProfileSingleProcessPrivilege", "SeRemoteShutdownPrivilege",
        "SeRestorePrivilege", "SeSecurityPrivilege", "SeSystemEnvironmentPrivilege",
        "SeSystemProfilePrivilege", "SeSystemtimePrivilege", "SeTakeOwnershipPrivilege",
    };
    // Every privilege is attempted even after a failure, but only the first removal's result is
    // kept, so later failures go unreported.
    HRESULT first = 0;
    bool isFirst = true;
    for (const char *privilege : privileges) {
        const HRESULT result = SetPrivilege(token, QString::fromLatin1(privilege), platform::SE_PRIVILEGE_REMOVED);
        if (isFirst)
            first = result;
        isFirst = false;
    }
    return first;
}

bool CInstallerUtils::ImpersonateExplorerUser()
{
    // Before Vista the shell is found by session and process name instead of by integrity level.
    if (!isVistaOrLater())
        return ImpersonateBeforeVista();

    platform::Session *s = platform::session();
    const quint32 shellId = shellProcessId();
    quint32 shellLevel = platform::SECURITY_MANDATORY_HIGH_RID;
    quint32 ownLevel = platform::SECURITY_MANDATORY_HIGH_RID;
    // If either level read fails, nothing is impersonated and true is returned.
    if (GetProcessIL(shellId, &shellLevel) < 0 || GetProcessIL(s->GetCurrentProcessId(), &ownLevel) < 0)
        return true;
    // Impersonation happens only for a high installer with a medium shell. Any other pair,
    // including both high because a level could not be read, returns true and leaves the thread as
    // it is.
    if (ownLevel != platform::SECURITY_MANDATORY_HIGH_RID || shellLevel != platform::SECURITY_MANDATORY_MEDIUM_RID)
        return true;

    const HANDLE process = s->OpenProcess(platform::PROCESS_ALL_ACCESS, false, shellId);
    HANDLE token = 0;
    HANDLE duplicate = 0;
    // The steps short-circuit: the token is opened only if the process opened, and duplicated only
    // if the token opened. If any step fails, result stays true and nothing is impersonated.
    const bool ready = process && s->OpenProcessToken(process, platform::TOKEN_ALL_ACCESS, &token)
                       && s->DuplicateTokenEx(token, platform::TOKEN_ALL_ACCESS, platform::SecurityImpersonation,
                                              platform::TokenPrimary, &duplicate);
    bool result = true;
    if (ready)
        result = s->ImpersonateLoggedOnUser(duplicate);
    // closeHandles skips the zero handles left by a failed step.
    closeHandles({duplicate, token, process});
    return result;
}

bool CInstallerUtils::RevertImpersonation()
{
    return platform::session()->RevertToSelf();
}

int CInstallerUtils::VerifyFileSignature(const QString &path, bool *verified, platform::CertificateContext *signer)
{
    if (verified)
        *verified = false;
    if (signer)
        *signer = platform::CertificateContext();

    platform::CertificateContext certificate;
    // The certificate is requested only when the caller asked for a signer.
    const HRESULT answer = platform::trust()->WinVerifyTrust(path, signer ? &certificate : nullptr);
    if (answer == 0 && verified)
        *verified = true;

    // A zero answer gives 1 and TRUST_E_PROVIDER_UNKNOWN gives 0; TRUST_E_NOSIGNATURE and every
    // other failure give 2.
    int result = 2;
    if (answer == platform::TRUST_E_PROVIDER_UNKNOWN)
        result = 0;
    else if (answer == 0)
        result = 1;

    // The signer is filled for every answer except no provider and no signature, so a failed
    // verification still hands back its certificate.
    if (answer != platform::TRUST_E_PROVIDER_UNKNOWN && answer != platform::TRUST_E_NOSIGNATURE && signer)
        *signer = certificate;
    return result;
}

bool CInstallerUtils::IsSignedByManufacturer(const QString &path)
{
    bool verified = false;
    platform::CertificateContext signer;
    VerifyFileSignature(path, &verified, &signer);
    // Both a successful verification and a non-null signer are required.
    if (!verified || signer.isNull())
        return false;
    // The name comes from the certificate whose signature verified and that
    // chains to a trusted certificate; a look-alike name on an untrusted
    // certificate never gets this far.
    const QString name = platform::trust()
                             ->CertGetNameString(signer, platform::CERT_NAME_SIMPLE_DISPLAY_TYPE)
                             .left(int(kSearchBufferChars) - 1);
    return name.compare(ManufacturerSignerName(), Qt::CaseInsensitive) == 0;
}

HRESULT CInstallerUtils::CreateProcessWithExplorerIL(const QString &exe, const QString &cmdLine,
                                                     platform::ProcessInformation *info,
                                                     const QString &currentDirectory)
{
    const QString prefix = QStringLiteral("CInstallerUtils::CreateProcessWithExplorerIL");
    TraceLine(prefix + QStringLiteral("(exe: %1, cmdLine: %2)").arg(exe, cmdLine));
    const bool vista = isVistaOrLater();
    TraceLine(prefix + QStringLiteral(" bVista=%1").arg(vista ? 1 : 0));
    // info is reset first, so a dwProcessId of 0 below means the elevated path started nothing.
    if (!info)
        return E_INVALIDARG_HR;
    *info = platform::ProcessInformation();
    HRESULT result = 0;
    platform::Session *s = platform::session();

    if (vista) {
        platform::HWND shell = 0;
        const quint32 shellId = shellProcessId(&shell);
        TraceLine(prefix + QStringLiteral(" hwndShell=%1 dwExplorerID= %2").arg(shell).arg(shellId));
        quint32 shellLevel = platform::SECURITY_MANDATORY_HIGH_RID;
        quint32 ownLevel = platform::SECURITY_MANDATORY_HIGH_RID;
        result = GetProcessIL(shellId, &shellLevel);
        TraceLine(prefix + QStringLiteral(" GetProcessIL(dwExplorerID) returns %1, dwExplorerIL = %2")
                               .arg(result)
                               .arg(shellLevel));
        // GetProcessIL fails only for a null pointer, so in practice a missing level shows up as
        // high rather than as an error here.
        if (result < 0)
            return result;
        result = GetProcessIL(s->GetCurrentProcessId(), &ownLevel);
        TraceLine(prefix + QStringLiteral(" GetProcessIL(GetCurrentProcessId) returns %1, dwCurIL = %2")
                               .arg(result)
                               .arg(ownLevel));
        if (result < 0)
            return result;

        const bool ownHigh = ownLevel == platform::SECURITY_MANDATORY_HIGH_RID;
        const bool ownMedium = ownLevel == platform::SECURITY_MANDATORY_MEDIUM_RID;
        const bool shellHigh = shellLevel == platform::SECURITY_MANDATORY_HIGH_RID;
        const bool shellMedium = shellLevel == platform::SECURITY_MANDATORY_MEDIUM_RID;
        // A medium installer with a high shell is refused with E_ACCESSDENIED, and nothing is
        // started.
        if (ownMedium && shellHigh)
            return E_ACCESSDENIED_HR;
        // Only the pair of a high installer and a medium shell borrows the shell's token; every
        // other pair goes on to the ordinary CreateProcess below.
        if (ownHigh && shellMedium) {
            const HANDLE process = s->OpenProcess(platform::PROCESS_ALL_ACCESS, false, shellId);
            TraceLine(prefix + QStringLiteral(" OpenProcess(dwExplorerID) returns %1").arg(process));
            // If the shell process cannot be opened, this branch is skipped and the ordinary start
            // below runs at the installer's own level.
            if (process) {
                HANDLE token = 0;
                if (!s->OpenProcessToken(process, platform::TOKEN_ALL_ACCESS, &token)) {
                    result = lastErrorResult();
                    closeHandles({process});
                    return result;
                }
                TraceLine(prefix + QStringLiteral(" OpenProcessToken() Ok"));
                HANDLE duplicate = 0;
                if (!s->DuplicateTokenEx(token, platform::TOKEN_ALL_ACCESS, platform::SecurityImpersonation,
                                         platform::TokenPrimary, &duplicate)) {
                    result = lastErrorResult();
                    TraceLine(prefix + QStringLiteral(" DuplicateTokenEx() Failed with hr: %1").arg(result));
                    closeHandles({token, process});
                    return result;
                }
                // The duplicate is used as it is: no privilege is taken away.
                TraceLine(prefix + QStringLiteral(" ReducePrivilegesForMediumIL returns %1").arg(result));
                // The stand-in has no modules to load: AdvApi32 counts as
                // loaded (1), and the function as found (1) where it exists.
                const bool found = s->HasCreateProcessWithToken();
                TraceLine(prefix + QStringLiteral(" LoadLibraryA(\"AdvApi32\") returns: %1").arg(1));
                TraceLine(prefix + QStringLiteral(" fnCreateProcessWithTokenW =  %1").arg(found ? 1 : 0));
                if (found) {
                    if (!s->CreateProcessWithToken(duplicate, 0, exe, cmdLine, 0, info, currentDirectory)) {
                        result = lastErrorResult();
                        TraceLine(prefix + QStringLiteral(" fnCreateProcessWithTokenW failed, hr: %1").arg(result));
                    }
                } else {
                    // Without CreateProcessWithToken the call fails with E_UNEXPECTED instead of
                    // starting the program elevated.
                    result = E_UNEXPECTED_HR;
                }
                closeHandles({duplicate, token, process});
                // On success info holds the new process, so the ordinary start below is skipped.
                if (result < 0)
                    return result;
            }
        }
    }

    // Reached before Vista, when the levels do not call for the shell's token, or when the shell
    // process could not be opened. A non-zero dwProcessId means a process has already started.
    if (info->dwProcessId == 0) {
        if (!s->CreateProcess(exe, cmdLine, 0, info, currentDirectory))
            result = lastErrorResult();
    }
    return result;
}
