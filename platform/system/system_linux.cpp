/*
 * Answers the System calls from system.ini in the system root, and maps the known folders to
 * folders under the root's drive/ directory. It also tells why an ini file or a folder cannot be
 * used. readRootIni looks up one "section/key" in bytes from readRootIniBytes, which reads through
 * confined::readFile capped at kRootIniMaxBytes. Each LinuxSystem method reads its key again
 * through iniValue or iniNumber with a default, so a change to system.ini shows on the next call.
 * knownFolder finds, and can make, a layout folder for SHGetFolderPath and GetTempPath, while the
 * *Cause functions report as an EntryCause why it cannot be given.
 */
#include "platform/system/system_linux.h"

#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/system/refusaltext.h"

#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Only "true", "1" or "yes", in any case and with surrounding spaces, count as true; anything
// else, such as "on" or "2", is false.
bool toBool(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

QString iniValue(const QString &sectionAndKey, const QString &defaultValue)
{
    return readRootIni(QStringLiteral("system.ini"), sectionAndKey, defaultValue);
}

quint32 iniNumber(const QString &sectionAndKey, quint32 defaultValue)
{
    bool ok = false;
    // Base 0 takes C prefixes, so "0x1A" gives 26 and "010" gives 8. A missing key (the empty
    // default) or a non-number falls back to defaultValue.
    const quint32 value = iniValue(sectionAndKey, QString()).toUInt(&ok, 0);
    return ok ? value : defaultValue;
}

// The texts the system shows for the codes the program reports.
const QHash<quint32, QString> &messageTable()
{
    // Built once on first use. A code not listed gives an empty QString from value().
    static const QHash<quint32, QString> table = {
        {0, QStringLiteral("The operation completed successfully.")},
        {2, QStringLiteral("The system cannot find the file specified.")},
        {3, QStringLiteral("The system cannot find the path specified.")},
        {5, QStringLiteral("Access is denied.")},
        {8, QStringLiteral("Not enough storage is available to process this command.")},
        {87, QStringLiteral("The parameter is incorrect.")},
        {112, QStringLiteral("There is not enough space on the disk.")},
        {161, QStringLiteral("The specified path is invalid.")},
        {170, QStringLiteral("The requested resource is in use.")},
        {1015, QStringLiteral("The configuration registry database is corrupt.")},
        {1016, QStringLiteral("An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, or write out, or flush, one of the files that contain the system's image of the registry.")},
        {1601, QStringLiteral("The Windows Installer Service could not be accessed.")},
        {1602, QStringLiteral("User cancelled installation.")},
        {1603, QStringLiteral("Fatal error during installation.")},
        {1604, QStringLiteral("Installation suspended, incomplete.")},
        {1605, QStringLiteral("This action is only valid for products that are currently installed.")},
        {1608, QStringLiteral("Unknown property.")},
        {1610, QStringLiteral("The configuration data for this product is corrupt. Contact your support personnel.")},
        {1612, QStringLiteral("The installation source for this product is not available.")},
        {1618, QStringLiteral("Another installation is already in progress. Complete that installation before proceeding with this install.")},
        {1619, QStringLiteral("This installation package could not be opened. Verify that the package exists and that you can access it.")},
        {1620, QStringLiteral("This installation package could not be opened. Contact the application vendor to verify that this is a valid Windows Installer package.")},
        {1622, QStringLiteral("There was an error opening installation log file. Verify that the specified log file location exists and that you can write to it.")},
        {1624, QStringLiteral("Error applying transforms. Verify that the specified transform paths are valid.")},
        {1625, QStringLiteral("This installation is forbidden by system policy.")},
        {1633, QStringLiteral("This installation package is not supported by this processor type.")},
        {1638, QStringLiteral("Another version of this product is already installed.")},
        {1639, QStringLiteral("Invalid command line argument.")},
        {1641, QStringLiteral("The requested operation completed successfully. The system will be restarted so the changes can take effect.")},
        {3010, QStringLiteral("The requested operation is successful. Changes will not be effective until the system is rebooted.")},
    };
    return table;
}

} // namespace

QString readRootIni(const QString &fileName, const QString &sectionAndKey, const QString &defaultValue)
{
    // Example: "version/major" gives section "version" and key "major". Without a '/', slash is
    // -1, and both section and key become the whole text.
    const int slash = sectionAndKey.indexOf(QLatin1Char('/'));
    const QString section = sectionAndKey.left(slash);
    const QString key = sectionAndKey.mid(slash + 1);
    QByteArray bytes;
    // A missing or unreadable file, including one over the size cap, answers the default.
    if (!readRootIniBytes(fileName, &bytes))
        return defaultValue;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    QString current;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A ';' cuts the line wherever it stands, even inside a value: "path=a;b" reads as "a".
        const int comment = line.indexOf(QLatin1Char(';'));
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // The section stays current until the next header. Keys before any header have an empty
        // section, which matches only an empty section name.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Sections and keys compare without case, and the first match wins, so a later duplicate
        // of a key is ignored.
        if (current.compare(section, Qt::CaseInsensitive) == 0
            && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return defaultValue;
}

bool readRootIniBytes(const QString &fileName, QByteArray *bytes)
{
    // Cleared first so a failed read leaves no bytes from an earlier call.
    bytes->clear();
    return confined::readFile(systemRootPath(fileName), bytes, kRootIniMaxBytes);
}

EntryCause rootIniCause(const QString &fileName)
{
    const QString path = systemRootPath(fileName);
    struct stat st {};
    // Readable means a plain file that opens and whose fstat size is within kRootIniMaxBytes.
    if (const confined::HeldFile ini = confined::openPlain(path); ini.isOpen()) {
        const bool looked = ::fstat(ini.handle(), &st) == 0;
        const int error = looked ? 0 : errno;
        if (looked && st.st_size <= kRootIniMaxBytes)
            return EntryCause();
        // errno carries the too-large or fstat failure out of this block, so the switch below
        // handles it like an open failure.
        errno = looked ? EFBIG : error;
    }
    const int error = errno;
    EntryCause cause;
    cause.path = path;
    cause.error = error;
    switch (error) {
    case EFBIG:
        cause.kind = EntryCause::IniTooLarge;
        // The size is st_size from the fstat above. For example, a 2 MiB file reports 2097152
        // against a limit of 1048576.
        cause.size = qint64(st.st_size);
        cause.limit = kRootIniMaxBytes;
        return cause;
    case ENOENT:
        // A missing file is no problem: every key then reads as its default.
        return EntryCause();
    case ELOOP:
    case EISDIR:
    case EINVAL:
        cause.kind = EntryCause::IniNotFile;
        // ELOOP records a link, EISDIR a folder, and EINVAL leaves the mode 0.
        cause.mode = error == ELOOP ? int(S_IFLNK) : error == EISDIR ? int(S_IFDIR) : 0;
        return cause;
    default:
        return failedCause(path, EntryCause::Read, error);
    }
}

QString rootIniProblem(const QString &fileName, int *errorOut)
{
    const EntryCause cause = rootIniCause(fileName);
    // errorOut is left untouched when there is no cause.
    if (errorOut && !cause.isNone())
        *errorOut = cause.error;
    return causeText(cause);
}

bool LinuxSystem::GetVersionEx(OsVersionInfo *info)
{
    if (!info)
        return false;
    // Each field comes from the [version] section. The defaults give major 6, minor 1, build 7601
    // and service pack 1.
    info->majorVersion = iniNumber(QStringLiteral("version/major"), 6);
    info->minorVersion = iniNumber(QStringLiteral("version/minor"), 1);
    info->buildNumber = iniNumber(QStringLiteral("version/build"), 7601);
    info->platformId = 2;
    // Cast to 16 bits, so a value of 65537 becomes 1.
    info->servicePackMajor = quint16(iniNumber(QStringLiteral("version/servicePack"), 1));
    info->servicePackMinor = 0;
    // Example: servicePack=2 gives "Service Pack 2", and servicePack=0 gives an empty csdVersion.
    info->csdVersion = info->servicePackMajor
        ? QStringLiteral("Service Pack %1").arg(info->servicePackMajor)
        : QString();
    info->productType = quint8(iniNumber(QStringLiteral("version/productType"), 1));
    info->suiteMask = 0;
    return true;
}

quint16 LinuxSystem::GetNativeProcessorArchitecture()
{
    const QString arch = iniValue(QStringLiteral("system/architecture"), QStringLiteral("amd64")).toLower();
    // Only "x86", in any case, gives INTEL. Any other value, "ia64" included, answers AMD64.
    return arch == QLatin1String("x86") ? PROCESSOR_ARCHITECTURE_INTEL : PROCESSOR_ARCHITECTURE_AMD64;
}

bool LinuxSystem::IsWow64Process(bool *wow64)
{
    if (wow64)
        *wow64 = GetNativeProcessorArchitecture() == PROCESSOR_ARCHITECTURE_AMD64;
    return true;
}

bool LinuxSystem::HasGetProductInfo()
{
    // Reads the same key as GetVersionEx's major version, so major=5 makes this false.
    return iniNumber(QStringLiteral("version/major"), 6) >= 6;
}

quint16 LinuxSystem::GetSystemDefaultUILanguage()
{
    return quint16(iniNumber(QStringLiteral("system/uiLanguage"), 2057));
}

namespace {

// The temporary folder of the root's layout.
constexpr QLatin1String kTempFolder("drive/Temp");

// The folder of the root's layout that a known folder stands for; empty
// for one the stand-in does not keep.
QString knownFolderPath(int csidl)
{
    // The create flag is masked off, so 0x8026 maps the same way as 0x0026.
    switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_PROGRAM_FILES:
        return QStringLiteral("drive/Program Files");
    case CSIDL_COMMON_APPDATA:
        return QStringLiteral("drive/ProgramData");
    default:
        return QString();
    }
}

// The folder at relative below the root when the system can give it: a
// folder, or a link at its place (a folder moved to another disk), where
// the link leads being judged where the folder is used, so that one leading
// out of the drive, or nowhere, is named there. Made first when create.
bool knownFolder(const QString &relative, bool create, QString *path)
{
    const QString folder = systemRootPath(relative);
    // A failure to make the folders is not checked here; the stat below decides.
    if (create)
        confined::makeFolders(folder);
    struct stat st {};
    // Only a folder or a link counts, taken as it stands here. A failed stat or any other kind of
    // entry gives no folder, and path is left untouched.
    if (!confined::statEntry(folder, &st) || !(S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)))
        return false;
    *path = folder;
    return true;
}

} // namespace

long LinuxSystem::SHGetFolderPath(int csidl, QString *path)
{
    const QString relative = knownFolderPath(csidl);
    QString folder;
    // An unknown csidl answers 1 without making anything. The create bit becomes the bool create.
    if (relative.isEmpty() || !knownFolder(relative, csidl & CSIDL_FLAG_CREATE, &folder))
        return 1;
    // path may be null; the folder is still made when creation was asked for.
    if (path)
        *path = folder;
    return 0;
}

QString LinuxSystem::GetTempPath()
{
    // Made when missing; without a folder there (a file in its place, a
    // drive that cannot be opened) there is none to give.
    QString folder;
    if (!knownFolder(kTempFolder, true, &folder))
        return QString();
    // The trailing '/' matches GetTempPathW, whose path ends with a separator.
    return folder + QLatin1Char('/');
}

EntryCause knownFolderCause(int csidl)
{
    const QString relative = knownFolderPath(csidl);
    EntryCause cause;
    if (relative.isEmpty()) {
        // The unknown csidl travels in limit so the text can name it.
        cause.kind = EntryCause::NoKnownFolder;
        cause.limit = csidl;
        return cause;
    }
    cause = layoutFolderCause(relative);
    // within names the folder that is blocked, with the create flag masked off first.
    if (!cause.isNone())
        cause.within = (csidl & ~CSIDL_FLAG_CREATE) == CSIDL_PROGRAM_FILES ? EntryCause::ProgramFilesFolder
                                                                          : EntryCause::CommonAppDataFolder;
    return cause;
}

EntryCause tempFolderCause()
{
    // A folder, or a link at its place (judged where it is used); missing,
    // it is made when it is first used.
    struct stat st {};
    // No cause when the entry is missing (it is made on first use), is a folder or is a link. Only
    // another kind of entry, such as a plain file, or an entry that stat reports, goes on.
    if (!confined::statEntry(systemRootPath(kTempFolder), &st) || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))
        return EntryCause();
    EntryCause cause = layoutFolderCause(kTempFolder);
    cause.within = EntryCause::TempFolder;
    return cause;
}

QString knownFolderProblem(int csidl)
{
    return causeText(knownFolderCause(csidl));
}

QString tempFolderProblem()
{
    return causeText(tempFolderCause());
}

QString LinuxSystem::GetLongPathName(const QString &path)
{
    // Only checks that the path exists and returns it unchanged, without expanding short names.
    return QFileInfo::exists(path) ? path : QString();
}

bool LinuxSystem::IsUserAnAdmin()
{
    // True when the key is missing.
    return toBool(iniValue(QStringLiteral("system/administrator"), QStringLiteral("true")));
}

QString LinuxSystem::FormatMessage(quint32 code)
{
    return messageTable().value(code);
}

bool LinuxSystem::CreatePortableDeviceManager()
{
    // True when the key is missing, so the device manager counts as created unless system.ini says
    // otherwise.
    return toBool(iniValue(QStringLiteral("system/portableDevices"), QStringLiteral("true")));
}

} // namespace platform
