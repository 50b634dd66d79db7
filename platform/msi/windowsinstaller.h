#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The Windows Installer service: the msi.dll calls the installer makes and
// the external user-interface protocol through which Windows Installer
// reports errors, questions and progress. Calls answer Windows Installer's
// own result codes (platform/errors.h): 0, 1602, 1603, 1605, 1641, 3010, ...
namespace platform {

// Message types; the top byte of the type handed to the external handler.
// The low three bytes carry the button set, icon and default button.
enum : quint32 {
    INSTALLMESSAGE_FATALEXIT = 0x00000000,
    INSTALLMESSAGE_ERROR = 0x01000000,
    INSTALLMESSAGE_WARNING = 0x02000000,
    INSTALLMESSAGE_USER = 0x03000000,
    INSTALLMESSAGE_INFO = 0x04000000,
    INSTALLMESSAGE_FILESINUSE = 0x05000000,
    INSTALLMESSAGE_RESOLVESOURCE = 0x06000000,
    INSTALLMESSAGE_OUTOFDISKSPACE = 0x07000000,
    INSTALLMESSAGE_ACTIONSTART = 0x08000000,
    INSTALLMESSAGE_ACTIONDATA = 0x09000000,
    INSTALLMESSAGE_PROGRESS = 0x0A000000,
    INSTALLMESSAGE_COMMONDATA = 0x0B000000,
    INSTALLMESSAGE_INITIALIZE = 0x0C000000,
    INSTALLMESSAGE_TERMINATE = 0x0D000000,
    INSTALLMESSAGE_SHOWDIALOG = 0x0E000000,
    INSTALLMESSAGE_RMFILESINUSE = 0x19000000,
    INSTALLMESSAGE_TYPEMASK = 0xFF000000,
};

// Filter and log-mode bits: one bit per message type (1 << type byte).
enum : quint32 {
    INSTALLLOGMODE_FATALEXIT = 1u << 0,
    INSTALLLOGMODE_ERROR = 1u << 1,
    INSTALLLOGMODE_WARNING = 1u << 2,
    INSTALLLOGMODE_USER = 1u << 3,
    INSTALLLOGMODE_INFO = 1u << 4,
    INSTALLLOGMODE_FILESINUSE = 1u << 5,
    INSTALLLOGMODE_RESOLVESOURCE = 1u << 6,
    INSTALLLOGMODE_OUTOFDISKSPACE = 1u << 7,
    INSTALLLOGMODE_ACTIONSTART = 1u << 8,
    INSTALLLOGMODE_ACTIONDATA = 1u << 9,
    INSTALLLOGMODE_PROGRESS = 1u << 10,
    INSTALLLOGMODE_PROPERTYDUMP = 1u << 10, // in a log mode
    INSTALLLOGMODE_COMMONDATA = 1u << 11,
    INSTALLLOGMODE_INITIALIZE = 1u << 12,
    INSTALLLOGMODE_VERBOSE = 1u << 12,      // in a log mode
    INSTALLLOGMODE_TERMINATE = 1u << 13,
    INSTALLLOGMODE_EXTRADEBUG = 1u << 13,   // in a log mode
    INSTALLLOGMODE_SHOWDIALOG = 1u << 14,
    INSTALLLOGMODE_RMFILESINUSE = 1u << 25,
};

enum : quint32 {
    INSTALLLOGATTRIBUTES_APPEND = 0x1,
    INSTALLLOGATTRIBUTES_FLUSHEACHLINE = 0x2,
};

enum : int {
    INSTALLUILEVEL_NOCHANGE = 0,
    INSTALLUILEVEL_DEFAULT = 1,
    INSTALLUILEVEL_NONE = 2,
    INSTALLUILEVEL_BASIC = 3,
    INSTALLUILEVEL_REDUCED = 4,
    INSTALLUILEVEL_FULL = 5,
};

enum : int {
    INSTALLSTATE_BADCONFIG = -6,
    INSTALLSTATE_MOREDATA = -3,
    INSTALLSTATE_INVALIDARG = -2,
    INSTALLSTATE_UNKNOWN = -1,
    INSTALLSTATE_ABSENT = 2,
    INSTALLSTATE_LOCAL = 3,
    INSTALLSTATE_SOURCE = 4,
    INSTALLSTATE_DEFAULT = 5,
};

enum : int {
    INSTALLLEVEL_DEFAULT = 0,
    INSTALLLEVEL_MINIMUM = 1,
    INSTALLLEVEL_MAXIMUM = 0xFFFF,
};

// dwReinstallMode bits of MsiReinstallProduct.
enum : quint32 {
    REINSTALLMODE_REPAIR = 0x001,
    REINSTALLMODE_FILEMISSING = 0x002,
    REINSTALLMODE_FILEOLDERVERSION = 0x004,
    REINSTALLMODE_FILEEQUALVERSION = 0x008,
    REINSTALLMODE_FILEEXACT = 0x010,
    REINSTALLMODE_FILEVERIFY = 0x020,
    REINSTALLMODE_FILEREPLACE = 0x040,
    REINSTALLMODE_MACHINEDATA = 0x080,
    REINSTALLMODE_USERDATA = 0x100,
    REINSTALLMODE_SHORTCUT = 0x200,
    REINSTALLMODE_PACKAGE = 0x400,
};

// Button sets, icons and answers of the message-box protocol.
enum : quint32 {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_CANCELTRYCONTINUE = 0x6,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDTRYAGAIN = 10,
    IDCONTINUE = 11,
};

namespace confined {
class HeldFile;
}

// A package handed to Windows Installer held open, in place of a name to
// open it by: file is what it reads (a copy of the package that nothing can
// write to, say), through its descriptor alone, whatever stands at any name
// meanwhile; name is where the package lies, which an install records as
// its source (InstallSource, PackageName), and whose folder holds its
// transforms. cabinets are its external cabinets (the Media table's
// cabinets not stored in the package), handed over held with it by the
// name the Media table gives each: an install or repair of a held package
// reads them from these alone, never by their names beside the package;
// one the package names that is not among them fails the call (1603),
// and its log names it.
using HeldCabinets = QHash<QString, const confined::HeldFile *>;
struct HeldPackage
{
    const confined::HeldFile *file = nullptr;
    QString name;
    HeldCabinets cabinets{};
};

// Lets go of what Windows Installer keeps of the package held open at file
// for the calls that follow it (the database a query of a sealed copy's
// properties read, kept for its install), so that the copy goes with the
// caller's hold: called as the caller lets go of it, whether it was
// installed, refused or never handed over.
void letGoOfHeldPackage(const confined::HeldFile &file);

// The names of the external cabinets of the package held open at file (a
// cabinet of its Media table that is not stored in it), each once, in the
// table's order, as a HeldPackage hands them over. A sealed copy's database
// kept for its install (see letGoOfHeldPackage) is read, and kept again.
// 0; 1619 for a file that cannot be opened as a package, 1620 for one that
// is no valid package or names a cabinet that is not one file name.
long externalCabinetsOf(const confined::HeldFile &file, QStringList *names);

// The external user-interface handler: called on the thread that runs the
// Windows Installer call, for the message types in its filter. The answer
// is 0 (no action taken), -1 (an error in the handler) or an ID... answer.
using INSTALLUI_HANDLER = int (*)(void *context, quint32 messageType, const QString &message);

class WindowsInstaller
{
public:
    virtual ~WindowsInstaller() = default;

    // Sets the internal user-interface level; answers the previous level.
    // The owner window is not used (the stand-in shows no interface).
    virtual int MsiSetInternalUI(int uiLevel, quintptr *ownerWindow) = 0;

    // Registers the external handler with its message filter (INSTALLLOGMODE
    // bits) and context; answers the previous handler. A null handler
    // removes the registration. Process-wide, like the real call.
    virtual INSTALLUI_HANDLER MsiSetExternalUI(INSTALLUI_HANDLER handler, quint32 messageFilter,
                                               void *context) = 0;

    // Sets the log of the following calls of this process. A log mode of 0
    // or an empty file switches logging off.
    virtual long MsiEnableLog(quint32 logMode, const QString &logFile, quint32 logAttributes) = 0;

    // Installs (or removes, REMOVE=ALL; or repairs, REINSTALL=ALL) the
    // package at packagePath with the property command line.
    virtual long MsiInstallProduct(const QString &packagePath, const QString &commandLine) = 0;

    // The same for a package handed over held (see HeldPackage): installed
    // from file, recorded as installed from name. 1619 when no file is
    // held. Services without package files answer 1619.
    virtual long MsiInstallProductFrom(const HeldPackage &package, const QString &commandLine);

    // Configures an installed product: INSTALLSTATE_ABSENT removes it;
    // with REINSTALL=ALL on the command line it is repaired.
    virtual long MsiConfigureProductEx(const QString &productCode, int installLevel, int installState,
                                       const QString &commandLine) = 0;

    // The same, but a repair reads the package handed over held (see
    // HeldPackage) in place of its cached package or its source, and caches
    // it; its product code must be the product's (1612 otherwise). What the
    // installation recorded of its source stays. A removal needs no
    // package, and takes none. Services without package files answer 1619.
    virtual long MsiConfigureProductFrom(const HeldPackage &package, const QString &productCode, int installLevel,
                                         int installState, const QString &commandLine);

    // Repairs an installed product from its cached package.
    virtual long MsiReinstallProduct(const QString &productCode, quint32 reinstallMode) = 0;

    // One property of an installed product: "InstalledProductName",
    // "VersionString", "InstallSource", "InstallLocation", "Publisher",
    // "Language", "LocalPackage", "InstallDate", "PackageName" and
    // "VersionMajor"/"VersionMinor". 1605 for an unknown product, 1608 for
    // an unknown property, 87 for a product code that is not a GUID.
    virtual long MsiGetProductInfo(const QString &productCode, const QString &property, QString *value) = 0;

    // The index-th installed product with the upgrade code; 259 past the end.
    virtual long MsiEnumRelatedProducts(const QString &upgradeCode, quint32 reserved, quint32 index,
                                        QString *productCode) = 0;

    // The full path of a component's key file (or its folder, ending with
    // '/', for a component without one): INSTALLSTATE_LOCAL when present,
    // INSTALLSTATE_ABSENT when its key file is missing, INSTALLSTATE_UNKNOWN
    // when the product does not have the component.
    virtual int MsiGetComponentPath(const QString &productCode, const QString &componentCode,
                                    QString *path) = 0;

    // A property of the package file at packagePath, read without installing
    // anything (MsiOpenPackageEx ignoring the machine state, then
    // MsiGetProductProperty and MsiCloseHandle, in one call): a value of its
    // Property table. A patch file (.msp) has no Property table; for it only
    // PATCH_TARGETS_PROPERTY answers, with the product codes the patch
    // targets (its summary information's template, separated by ";").
    // 0, 1608 for a property the file does not have, 1619 for a file that
    // cannot be opened, 1620 for one that is no valid package or patch.
    // Services without package files answer 1619.
    virtual long MsiGetProductProperty(const QString &packagePath, const QString &property, QString *value);

    // The error record of the last call of this process that failed for a
    // reason it can tell a person (MsiGetLastErrorRecord and MsiFormatRecord
    // in one call): that call's result code, with the record's text in text
    // (what stands in the way, by name, and what to do about it); 0 when
    // there is none. Each call that looks at the machine first clears it,
    // and reading it takes it. Services without records answer 0.
    virtual long MsiGetLastErrorRecord(QString *text);
};

// The property of MsiGetProductProperty that a patch file answers.
inline constexpr char16_t PATCH_TARGETS_PROPERTY[] = u"PatchTargets";

// The process-wide service. setWindowsInstaller replaces it (tests);
// nullptr puts the stand-in back.
WindowsInstaller *windowsInstaller();
void setWindowsInstaller(WindowsInstaller *replacement);

// The bit of a message type in a filter or log mode.
constexpr quint32 installLogModeBit(quint32 messageType)
{
    return 1u << ((messageType >> 24) & 0x1F);
}

} // namespace platform
