#include "installationpackagehandler.h"

#include "cachelayout.h"
#include "unpacker.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"
#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/system/system.h"
#include "platform/msi/windowsinstaller.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

// Clean-up of old installations: cache folders and package folders that no
// installed product needs any more, and installed-language keys of products
// that Windows Installer no longer knows. A folder is needed while an
// installed package's source, or an uninstall entry's, is that folder (or
// lies in it), told on disk as well as by its text: the system records the
// folder a package was opened from as it reached it, through a link in the
// drive, say.
//
// Everything it deletes lies inside the cache root: folder names from old
// configurations must be single path components, no folder below the root
// on the way to what goes may be a link, everything is listed, read and
// removed through the file gate, and links are removed, never followed.

namespace {

const QString kUninstallKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
const QString kInstallerKey = QStringLiteral("SOFTWARE\\Corvane\\Installer");
const QString kInstallSource = QStringLiteral("InstallSource");
const QString kUninstallString = QStringLiteral("UninstallString");
// The texts of an uninstall entry had to fit 260 units with the terminator.
constexpr qsizetype kMaxPathUnits = 259;

// The Windows error code for the errno of a failed delete.
quint32 DeleteError(int error)
{
    switch (error) {
    case ENOENT:
        return platform::ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return platform::ERROR_ACCESS_DENIED;
    case ENOTEMPTY:
    case EEXIST:
        return 145; // ERROR_DIR_NOT_EMPTY
    default:
        return platform::ERROR_WRITE_FAULT;
    }
}

namespace confined = platform::confined;

// The entry at path as it stands: a link is a link, never followed.
bool EntryAt(const QString &path, struct stat *st)
{
    return confined::statEntry(QDir::cleanPath(path), st);
}

bool IsPresent(const QString &path)
{
    struct stat st {};
    return EntryAt(path, &st);
}

// A path that names an entry strictly below the folder root, with a real
// name, and whose folders between root and it are real folders, not links.
bool LiesInside(const QString &path, const QString &root)
{
    const QString clean = QDir::cleanPath(path);
    const QString top = QDir::cleanPath(root);
    if (top.isEmpty() || !clean.startsWith(top + QLatin1Char('/')))
        return false;
    const QStringList names = clean.mid(top.size() + 1).split(QLatin1Char('/'));
    QString folder = top;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return false;
        if (i + 1 == names.size())
            break;
        folder += QLatin1Char('/') + name;
        if (!confined::isFolder(folder))
            return false;
    }
    return true;
}

// Whether the folder source names, or a folder above it, is folder: by its
// text, or on disk (confined::sameFolder), for the system may record a
// folder reached another way than the cache's own path (through a link in
// the drive, say).
bool LiesInFolder(const QString &source, const QString &folder)
{
    if (source.startsWith(folder, Qt::CaseInsensitive))
        return true;
    QString above = QDir::cleanPath(source);
    while (QDir::isAbsolutePath(above)) {
        if (confined::sameFolder(above, folder))
            return true;
        const QString up = QFileInfo(above).path();
        if (up == above)
            break;
        above = up;
    }
    return false;
}

bool RemoveEntry(const QString &path)
{
    // A read-only file goes all the same: its folder's permissions decide.
    errno = 0;
    if (confined::removeFile(path))
        return true;
    TraceLine(QStringLiteral("CInstallationPackageHandler::ReoveFilesAndFolder() file delete failed, ec = ")
              + QString::number(DeleteError(errno)));
    return false;
}

QString ReadStringValue(platform::RegKey key, const QString &name)
{
    quint32 type = platform::REG_NONE;
    QByteArray data;
    if (platform::registry()->RegQueryValueEx(key, name, &type, &data) != platform::ERROR_SUCCESS)
        return QString();
    if (type != platform::REG_SZ && type != platform::REG_EXPAND_SZ)
        return QString();
    return platform::regStringFromData(data).left(kMaxPathUnits);
}

} // namespace

bool CInstallationPackageHandler::IsValidGUID(const QString &name)
{
    TraceLine(QStringLiteral("CInstallationPackageHandler::IsValidGUID() ") + name);
    return name.size() == 38 && name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}'))
        && name.at(9) == QLatin1Char('-') && name.at(14) == QLatin1Char('-') && name.at(19) == QLatin1Char('-')
        && name.at(24) == QLatin1Char('-');
}

void CInstallationPackageHandler::CleanOldInstallations(const QString &cacheRoot, const QString &keepCode)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::CleanOldInstallations()"));
    _CleanOldInstallations(cacheRoot, keepCode);
}

void CInstallationPackageHandler::_CleanOldInstallations(const QString &cacheRoot, const QString &keepCode)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations()"));
    TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() strUnpackRoot: ") + cacheRoot);

    const QString root = QDir::cleanPath(cacheRoot);
    QList<uninstallInfo_t> uninstallInfo;
    // Set once the installed products or the uninstall entries cannot be
    // read: from then on nothing is deleted in this run, and the caller
    // learns why (TakeQueryFailure).
    bool unknown = false;
    auto cannotTell = [this, &unknown](const QString &what, long code) {
        if (code != platform::ERROR_SUCCESS)
            NoteQueryFailure(code, what);
        if (!unknown)
            TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() ") + what
                      + QStringLiteral(" cannot be read -> nothing is cleaned in this run."));
        unknown = true;
    };
    if (IsValidGUID(keepCode)) {
        QString source;
        const long probe = platform::windowsInstaller()->MsiGetProductInfo(keepCode, kInstallSource, &source);
        if (!IsProductAnswer(probe))
            cannotTell(QStringLiteral("the installed products (") + QString::number(probe) + QLatin1Char(')'), probe);
    }
    // The uninstall entries are read before anything goes, for the same
    // reason (GetUninstallInfo records why it failed).
    if (!unknown && !GetUninstallInfo(uninstallInfo))
        cannotTell(QStringLiteral("the uninstall entries"), platform::ERROR_SUCCESS);
    // The cache root's entries as they stand, listed through the gate.
    QList<confined::Entry> entries;
    if (!unknown && confined::isFolder(root))
        confined::list(root, &entries);
    for (const confined::Entry &entry : std::as_const(entries)) {
        const QString &name = entry.name;
        // Product codes name the same product in any letter case.
        if (!name.startsWith(QLatin1Char('{')) || !IsValidGUID(name) || name.compare(keepCode, Qt::CaseInsensitive) == 0
            || IsCancelled() || unknown)
            continue;
        const QString folder = root + QLatin1Char('/') + name;
        if (entry.isLink()) {
            // A link is never followed: it goes, what it points to stays.
            TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() removing link: ")
                      + folder);
            RemoveEntry(folder);
            continue;
        }
        if (!entry.isFolder())
            continue;

        bool keep = false;
        bool referenced = false;
        const bool olderLayout = !confined::isFolder(folder + QLatin1Char('/') + FolderName(kInstallerFolder))
            && confined::isFolder(folder + QLatin1Char('/') + FolderName(kOlderPackagesFolder));
        if (olderLayout)
            TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() old folder structure."));

        CUnpacker unpacker;
        CUnicodeLineBuffer buffer;
        const QString configFolder = folder + QLatin1Char('/') + kInstallerFolder;
        // The configuration is read only from a real folder inside the cache
        // folder, and only when it is a plain file there (never through a
        // link, and a fifo never makes the read wait).
        const int unpacked = confined::isFolder(configFolder)
            ? unpacker.UnpackConfigurationFile(kConfigurationFile, configFolder, buffer, false)
            : int(CUnpacker::UNPACK_NOT_FOUND);
        if (unpacked != 0) {
            TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() config file unpack "
                                     "failed, ec = ")
                      + QString::number(unpacked));
        } else {
            CInstallationSettings settings(&unpacker);
            if (!settings.LoadSettingsForValidator(buffer)) {
                TraceLine(QStringLiteral(
                    "CInstallationPackageHandler::_CleanOldInstallations() LoadSettingsForValidator() failed."));
            } else {
                for (uint i = 0; i < settings.GetNumberOfPackages() && !IsCancelled() && !unknown; ++i) {
                    pkgInfo_t *pkg = nullptr;
                    if (!settings.GetPackage(i, pkg) || !pkg)
                        continue;
                    if (!IsSinglePathComponent(pkg->packageDirectory)) {
                        TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() package "
                                                 "folder refused, keeping the cache folder: ")
                                  + pkg->packageDirectory);
                        keep = true;
                        break;
                    }
                    const QString packageFolder = folder + QLatin1Char('/')
                        + (olderLayout ? kOlderPackagesFolder : kPackagesFolder) + pkg->packageDirectory;
                    const QString location =
                        olderLayout ? packageFolder : packageFolder + QLatin1Char('/') + FolderName(kSetupFolder);
                    if (!IsPresent(packageFolder))
                        continue;
                    TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() Calling "
                                             "MsiGetProductInfo() for ")
                              + pkg->productCode);
                    QString source;
                    const long result =
                        platform::windowsInstaller()->MsiGetProductInfo(pkg->productCode, kInstallSource, &source);
                    if (result == platform::ERROR_UNKNOWN_PRODUCT) {
                        TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() Installation "
                                                 "not found -> can be cleaned."));
                        ReoveFilesAndFolder(packageFolder, root);
                    } else if (result != platform::ERROR_SUCCESS) {
                        TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() "
                                                 "MsiGetProductInfo() failed -> not cleaning, nRet = ")
                                  + QString::number(result));
                        keep = true;
                        if (!IsProductAnswer(result))
                            cannotTell(QStringLiteral("the installed products"), result);
                    } else {
                        source = source.left(kMaxPathUnits);
                        TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() Installation "
                                                 "found from: ")
                                  + source);
                        TraceLine(QStringLiteral(
                                      "CInstallationPackageHandler::_CleanOldInstallations() Package location: ")
                                  + location);
                        // The same folder by its text, or on disk: Windows
                        // Installer records the folder a package was opened
                        // from as the system names it, which may run through
                        // another way into it than the cache's own path (a
                        // link in the drive on the way).
                        if (WithTrailingSlash(location).compare(WithTrailingSlash(source), Qt::CaseInsensitive) == 0
                            || confined::sameFolder(location, source)) {
                            TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() this is "
                                                     "the installed package -> no cleaning."));
                            keep = true;
                        } else {
                            TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() this is "
                                                     "not the installed package -> can be cleaned."));
                            ReoveFilesAndFolder(packageFolder, root);
                        }
                    }
                }
            }
        }
        // A cancel that came while the folder was examined left some of its
        // packages unexamined: one of them may be installed from here.
        if (keep || IsCancelled())
            continue;

        TraceLine(QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() checking if there is a "
                                 "reference in unistall info."));
        if (unknown)
            continue;
        // There are no short path names here: the short form is the path.
        const QString upperFolder = folder.toUpper();
        for (const uninstallInfo_t &info : std::as_const(uninstallInfo)) {
            if ((!info.installSource.isEmpty() && LiesInFolder(info.installSource, folder))
                || info.uninstallString.toUpper().contains(upperFolder)) {
                referenced = true;
                break;
            }
        }
        TraceLine(referenced ? QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() refernce found "
                                              "-> no cleaning.")
                             : QStringLiteral("CInstallationPackageHandler::_CleanOldInstallations() refernce not "
                                              "found -> can be cleaned."));
        if (!referenced)
            ReoveFilesAndFolder(folder, root);
    }

    if (!unknown)
        CleanInstallerRegistry();
    emit cleanCacheComplete();
}

bool CInstallationPackageHandler::GetUninstallInfo(QList<uninstallInfo_t> &entries)
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::GetUninstallInfo()"));
    platform::Registry *registry = platform::registry();
    platform::RegKey uninstall = 0;
    const long opened =
        registry->RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kUninstallKey, platform::KEY_READ, &uninstall);
    if (opened != platform::ERROR_SUCCESS) {
        TraceLine(QStringLiteral("RegOpenKeyEx() failed for key: ") + kUninstallKey);
        if (opened == platform::ERROR_FILE_NOT_FOUND)
            return true;
        NoteQueryFailure(opened, QStringLiteral("the uninstall entries"));
        return false;
    }
    long failure = platform::ERROR_SUCCESS;
    // An entry that names a folder off the drive: what it refers to cannot
    // be told, so the list is no answer (though the store could be read).
    bool trusted = true;
    QString name;
    quint32 index = 0;
    long enumerated = platform::ERROR_SUCCESS;
    for (; (enumerated = registry->RegEnumKeyEx(uninstall, index, &name)) == platform::ERROR_SUCCESS; ++index) {
        platform::RegKey product = 0;
        const long productOpened = registry->RegOpenKeyEx(uninstall, name, platform::KEY_QUERY_VALUE, &product);
        if (productOpened != platform::ERROR_SUCCESS) {
            if (productOpened != platform::ERROR_FILE_NOT_FOUND && failure == platform::ERROR_SUCCESS)
                failure = productOpened;
            continue;
        }
        uninstallInfo_t info;
        QString source = ReadStringValue(product, kInstallSource);
        if (platform::hasDriveForm(source)) {
            // Written as Windows writes it, on the system's drive: the
            // folder it names here, which is compared with the cache's.
            // One that leaves the drive cannot be told.
            source = platform::localDrivePath(source);
            if (source.isEmpty()) {
                TraceLine(QStringLiteral("CInstallationPackageHandler::GetUninstallInfo() install source refused: ")
                          + name);
                trusted = false;
            }
        }
        if (!source.isEmpty()) {
            // A source whose long form cannot be had (it is gone) still
            // refers to its folder.
            const QString longForm = platform::system()->GetLongPathName(source);
            info.installSource = (longForm.isEmpty() ? source : longForm).left(kMaxPathUnits);
        }
        // Each value is read on its own: a missing uninstall string stays
        // empty rather than repeating the install source.
        info.uninstallString =
            platform::ExpandEnvironmentStrings(ReadStringValue(product, kUninstallString)).left(kMaxPathUnits);
        registry->RegCloseKey(product);
        if (!info.installSource.isEmpty() || !info.uninstallString.isEmpty())
            entries.append(info);
    }
    registry->RegCloseKey(uninstall);
    if (failure == platform::ERROR_SUCCESS && enumerated != platform::ERROR_NO_MORE_ITEMS)
        failure = enumerated;
    if (failure != platform::ERROR_SUCCESS) {
        NoteQueryFailure(failure, QStringLiteral("the uninstall entries"));
        return false;
    }
    return trusted;
}

void CInstallationPackageHandler::ReoveFilesAndFolder(const QString &rootPath, const QString &boundary)
{
    TraceLine(QStringLiteral("CInstallationPackageHandler::ReoveFilesAndFolder() strRootPath: ") + rootPath);
    const QString path = QDir::cleanPath(rootPath);
    if (!LiesInside(path, boundary)) {
        TraceLine(QStringLiteral("CInstallationPackageHandler::ReoveFilesAndFolder() outside the cache, refused: ")
                  + rootPath);
        return;
    }
    struct stat st {};
    if (!EntryAt(path, &st))
        return;
    if (S_ISLNK(st.st_mode)) {
        TraceLine(QStringLiteral("CInstallationPackageHandler::ReoveFilesAndFolder() deleting file: ") + path);
        RemoveEntry(path);
        return;
    }
    if (!S_ISDIR(st.st_mode))
        return;
    // The gate's removal: however deep the folder, a few descriptors at a
    // time, no link inside followed, nothing outside the folder touched.
    TraceLine(QStringLiteral("CInstallationPackageHandler::ReoveFilesAndFolder() deleting folder: ") + path);
    errno = 0;
    if (!confined::removeTree(path))
        TraceLine(QStringLiteral("CInstallationPackageHandler::ReoveFilesAndFolder() deleting folder failed, ec = ")
                  + QString::number(DeleteError(errno)));
}

void CInstallationPackageHandler::CleanInstallerRegistry()
{
    CTraceScope trace(QStringLiteral("CInstallationPackageHandler::CleanInstallerRegistry()"));
    platform::Registry *registry = platform::registry();
    platform::RegKey key = 0;
    if (registry->RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kInstallerKey, platform::KEY_READ, &key)
        != platform::ERROR_SUCCESS) {
        TraceLine(QStringLiteral("RegOpenKeyEx() failed for key: ") + kInstallerKey);
        return;
    }
    // The keys to go are collected first, so that deleting one does not
    // move another out of the enumeration's way.
    QStringList unknown;
    QString name;
    for (quint32 index = 0; registry->RegEnumKeyEx(key, index, &name) == platform::ERROR_SUCCESS; ++index) {
        QString source;
        const long result = platform::windowsInstaller()->MsiGetProductInfo(name, kInstallSource, &source);
        if (result == platform::ERROR_UNKNOWN_PRODUCT)
            unknown.append(name);
        else if (!IsProductAnswer(result))
            NoteQueryFailure(result, QStringLiteral("the installed products"));
    }
    for (const QString &product : std::as_const(unknown)) {
        const long result = registry->RegDeleteKey(key, product);
        if (result == platform::ERROR_SUCCESS) {
            TraceLine(QStringLiteral("CInstallationPackageHandler::CleanInstallerRegistry() Deleted key: ") + product);
        } else {
            TraceLine(QStringLiteral("CInstallationPackageHandler::CleanInstallerRegistry() Failed to delete key: ")
                      + product);
            TraceLine(QStringLiteral("CInstallationPackageHandler::CleanInstallerRegistry() Error code: ")
                      + QString::number(result));
        }
    }
    registry->RegCloseKey(key);
}
