#pragma once

#include "platform/gate/sysroot.h"

#include <QString>

// The system service: what the Windows version, shell folder and kernel
// calls tell about the machine. Folders come back with '/' separators.
namespace platform {

struct OsVersionInfo
{
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 buildNumber = 0;
    quint32 platformId = 2; // VER_PLATFORM_WIN32_NT
    QString csdVersion;     // "Service Pack 1", empty without one
    quint16 servicePackMajor = 0;
    quint16 servicePackMinor = 0;
    quint16 suiteMask = 0;
    quint8 productType = 1; // VER_NT_WORKSTATION
};

enum : quint8 {
    VER_NT_WORKSTATION = 1,
    VER_NT_DOMAIN_CONTROLLER = 2,
    VER_NT_SERVER = 3,
};

enum : quint16 {
    PROCESSOR_ARCHITECTURE_INTEL = 0,
    PROCESSOR_ARCHITECTURE_IA64 = 6,
    PROCESSOR_ARCHITECTURE_AMD64 = 9,
};

enum : int {
    CSIDL_COMMON_APPDATA = 0x0023,
    CSIDL_PROGRAM_FILES = 0x0026,
    CSIDL_FLAG_CREATE = 0x8000,
};

class System
{
public:
    virtual ~System() = default;

    // GetVersionExW with an OSVERSIONINFOEXW; false when the call fails.
    virtual bool GetVersionEx(OsVersionInfo *info) = 0;
    // wProcessorArchitecture of GetNativeSystemInfo.
    virtual quint16 GetNativeProcessorArchitecture() = 0;
    // IsWow64Process for the running program, a 32-bit program: true on a
    // 64-bit Windows. False when the function is not available.
    virtual bool IsWow64Process(bool *wow64) = 0;
    // Whether kernel32 exports GetProductInfo (Windows Vista and later).
    virtual bool HasGetProductInfo() = 0;
    virtual quint16 GetSystemDefaultUILanguage() = 0;
    // SHGetFolderPathW for CSIDL_PROGRAM_FILES and CSIDL_COMMON_APPDATA,
    // optionally with CSIDL_FLAG_CREATE. Answers an HRESULT-like 0 or 1;
    // path is set only with 0.
    virtual long SHGetFolderPath(int csidl, QString *path) = 0;
    // GetTempPathW, ending with '/'; empty when there is no temporary
    // folder to give (the call's 0).
    virtual QString GetTempPath() = 0;
    // GetLongPathNameW: the path itself when it exists, else empty.
    virtual QString GetLongPathName(const QString &path) = 0;
    virtual bool IsUserAnAdmin() = 0;
    // FormatMessageW with FORMAT_MESSAGE_FROM_SYSTEM; empty for an unknown code.
    virtual QString FormatMessage(quint32 code) = 0;
    // CoCreateInstance of the portable devices manager succeeds.
    virtual bool CreatePortableDeviceManager() = 0;
};

System *system();
void setSystem(System *replacement);

// Why SHGetFolderPath cannot give the folder that csidl stands for: the
// entry in its way and what stands there, within the folder it keeps
// from being given; none when nothing stands in its way.
EntryCause knownFolderCause(int csidl);
// Why GetTempPath cannot give the temporary folder: the entry in its place
// and what stands there; none when it can, and when nothing is there yet
// (GetTempPath makes it).
EntryCause tempFolderCause();
// The two in the system's own words (refusaltext.h); empty for none.
QString knownFolderProblem(int csidl);
QString tempFolderProblem();

// ExpandEnvironmentStringsW over the process's environment: each %NAME%
// becomes the variable's value. Names are not case-sensitive on the system
// these texts come from: an exact match wins, else any spelling does.
// Unknown references stay as written.
QString ExpandEnvironmentStrings(const QString &text);

} // namespace platform
