#include "platform/msi/msiexecution.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/msibehaviour.h"
#include "platform/msi/msicommandline.h"
#include "platform/msi/msilog.h"
#include "platform/msi/msipackage.h"
#include "platform/system/diskspace.h"
#include "platform/threadstart.h"
#include "platform/system/system.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

enum : int {
    msidbUpgradeAttributesOnlyDetect = 0x002,
    msidbUpgradeAttributesVersionMinInclusive = 0x100,
    msidbUpgradeAttributesVersionMaxInclusive = 0x200,
};

// Windows Installer compares versions field by field, as numbers.
int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const uint va = i < pa.size() ? pa.at(i).toUInt() : 0;
        const uint vb = i < pb.size() ? pb.at(i).toUInt() : 0;
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    return path;
}

// The standard folders the stand-in knows, by Directory table id, each
// looked up once per call. False when the system cannot give one: failed
// names it and code holds the system's answer, and no path is built from
// it.
bool lookUpStandardFolders(QHash<QString, QString> *folders, QString *failed, long *code)
{
    auto known = [&](int csidl, const char *name, const QStringList &ids) {
        QString path;
        const long answer = system()->SHGetFolderPath(csidl, &path);
        if (answer != 0 || path.isEmpty()) {
            *failed = QStringLiteral("%1 (%2)").arg(ids.first(), QLatin1String(name));
            *code = answer != 0 ? answer : 1;
            return false;
        }
        for (const QString &id : ids)
            folders->insert(id, withSlash(path));
        return true;
    };
    if (!known(CSIDL_PROGRAM_FILES, "CSIDL_PROGRAM_FILES",
               {QStringLiteral("ProgramFilesFolder"), QStringLiteral("ProgramFiles64Folder")})
        || !known(CSIDL_COMMON_APPDATA, "CSIDL_COMMON_APPDATA", {QStringLiteral("CommonAppDataFolder")}))
        return false;
    const QString temp = system()->GetTempPath();
    if (temp.isEmpty()) {
        *failed = QStringLiteral("TempFolder (GetTempPath)");
        *code = 1;
        return false;
    }
    folders->insert(QStringLiteral("TempFolder"), withSlash(temp));
    folders->insert(QStringLiteral("WindowsFolder"), systemRootPath(QStringLiteral("drive/Windows/")));
    folders->insert(QStringLiteral("SystemFolder"), systemRootPath(QStringLiteral("drive/Windows/System32/")));
    folders->insert(QStringLiteral("System64Folder"), systemRootPath(QStringLiteral("drive/Windows/System32/")));
    return true;
}

// A drive-letter path ("D:", then a separator or nothing) on another drive
// than C:, the root's.
bool isOtherDrive(const QString &value)
{
    return value.size() >= 2 && value.at(0).isLetter() && value.at(0).unicode() < 128
        && value.at(1) == QLatin1Char(':') && value.at(0).toUpper() != QLatin1Char('C')
        && (value.size() == 2 || value.at(2) == QLatin1Char('/') || value.at(2) == QLatin1Char('\\'));
}

QString outcome(long result)
{
    return result == ERROR_SUCCESS || result == ERROR_SUCCESS_REBOOT_REQUIRED || result == ERROR_SUCCESS_REBOOT_INITIATED
        ? QStringLiteral("completed successfully")
        : QStringLiteral("failed");
}

// The folders of the system (standard: by Directory table id), which an
// installation never takes over; the drive first.
QStringList systemFolders(const QHash<QString, QString> &standard)
{
    QStringList folders{QDir::cleanPath(systemRootPath(QStringLiteral("drive")))};
    for (const QString &folder : standard) {
        if (!folders.contains(QDir::cleanPath(folder)))
            folders.append(QDir::cleanPath(folder));
    }
    return folders;
}

// Folders from folder up to the first one that stays, parents first: the
// ones the installation makes, and the ones it takes over because they are
// empty or hold only the next one on the way (a target folder that the
// caller made for it, say), so that a rollback leaves no empty folder of
// its own behind. Folders of the system are never taken over.
QStringList foldersToMake(const QString &folder, const QStringList &removedFolders, const QStringList &system)
{
    // Whether the folder holds anything but the entry named next (reads no
    // more of a full folder than it must); one that cannot be read does.
    auto holdsMore = [](const QString &path, const QString &next) {
        const confined::HeldFile folder = confined::openFolder(path);
        const QByteArray nextName = QFile::encodeName(next);
        bool more = false;
        const bool listed = folder.isOpen() && confined::list(folder.handle(), [&nextName, &more](const QByteArray &name, mode_t) {
            more = name != nextName;
            return !more;
        });
        return more || !listed;
    };
    const QString drive = system.first();
    QStringList missing;
    QString path = QDir::cleanPath(folder);
    QString next; // the name of the folder below on the way, taken already
    while (!path.isEmpty() && path != QLatin1String("/") && path != drive) {
        const QFileInfo info(path);
        struct stat st {};
        if (confined::statEntry(path, &st) && !removedFolders.contains(withSlash(path))) {
            if (system.contains(path) || !S_ISDIR(st.st_mode) || holdsMore(path, next))
                break;
        }
        missing.prepend(withSlash(path));
        next = info.fileName();
        path = info.path();
    }
    return missing;
}

// A package file stands at path, as a read finds it.
bool isPlainFile(const QString &path)
{
    struct stat st {};
    return confined::statPlain(path, &st);
}

} // namespace

// ---------------------------------------------------------------------------
// The calls

long MsiExecution::installProduct(const QString &packagePath, const MsiCommandLine &commandLine,
                                  const QString &name, const HeldCabinets *cabinets)
{
    initialize();
    actionStart(QStringLiteral("INSTALL"), QString());
    return terminate(install(packagePath, commandLine, name, cabinets));
}

long MsiExecution::removeProduct(const MsiProductRecord &product, const MsiCommandLine &commandLine)
{
    initialize();
    actionStart(QStringLiteral("INSTALL"), QString());
    return terminate(remove(product, commandLine));
}

long MsiExecution::repairProduct(const MsiProductRecord &product, const MsiCommandLine &commandLine,
                                 const QString &packagePath, const QString &name, const HeldCabinets *cabinets)
{
    initialize();
    actionStart(QStringLiteral("INSTALL"), QString());
    return terminate(repair(product, commandLine, packagePath, name, cabinets));
}

long MsiExecution::install(const QString &packagePath, const MsiCommandLine &commandLine, const QString &name,
                           const HeldCabinets *cabinets)
{
    MsiPackage package;
    const auto extractionEnds = qScopeGuard([this] { endExtraction(); });
    long result = openPackage(&package, packagePath, commandLine, name, cabinets);
    if (result != ERROR_SUCCESS)
        return result;

    const QString productCode = package.productCode();
    MsiProductRecord installed;
    const long read = MsiProductStore::read(productCode, &installed);
    if (read != ERROR_SUCCESS && read != ERROR_UNKNOWN_PRODUCT) {
        m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("The product store cannot be read, error %1.").arg(read));
        return ERROR_BAD_CONFIGURATION;
    }
    const bool isInstalled = read == ERROR_SUCCESS;
    const bool removeAll = commandLine.value(QStringLiteral("REMOVE")).compare(QLatin1String("ALL"),
                                                                               Qt::CaseInsensitive) == 0;
    if (isInstalled && removeAll)
        return remove(installed, commandLine);
    if (isInstalled && !commandLine.value(QStringLiteral("REINSTALL")).isEmpty())
        return repair(installed, commandLine);
    if (removeAll)
        return ERROR_UNKNOWN_PRODUCT;
    if (isInstalled) {
        if (installed.version != package.productVersion()) {
            send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
                 QStringLiteral("Another version of this product is already installed. Installation of this "
                                "version cannot continue. To configure or remove the existing version of this "
                                "product, use Add/Remove Programs on the Control Panel."));
            return ERROR_PRODUCT_VERSION;
        }
        m_log->write(INSTALLLOGMODE_INFO, QStringLiteral("Product %1 is already installed.").arg(productCode));
        return ERROR_SUCCESS;
    }

    MsiCommandLine properties = commandLine;
    QStringList toRemove;
    actionStart(QStringLiteral("FindRelatedProducts"), QStringLiteral("Searching for related applications"));
    result = findRelatedProducts(package, &properties, &toRemove);
    if (result != ERROR_SUCCESS)
        return result;
    actionStart(QStringLiteral("LaunchConditions"), QStringLiteral("Evaluating launch conditions"));
    if (!launchConditionsHold(package, properties))
        return ERROR_INSTALL_FAILURE;
    actionStart(QStringLiteral("CostFinalize"), QStringLiteral("Computing space requirements"));

    // Every older product goes in one removal, run before the new product's
    // files are laid out (two script phases).
    // An install shares folders with the products that stay; the removal
    // of older ones also needs what those hold of their components.
    QList<MsiProductRecord> others;
    result = otherProducts(toRemove + QStringList{productCode}, &others, toRemove.isEmpty());
    if (result != ERROR_SUCCESS)
        return result;
    MsiScript removal;
    QStringList removedFolders;
    for (const QString &code : std::as_const(toRemove)) {
        MsiProductRecord old;
        if (MsiProductStore::read(code, &old) == ERROR_SUCCESS) {
            m_log->write(INSTALLLOGMODE_INFO, QStringLiteral("Removing older product %1 %2 (%3).")
                                                  .arg(old.productName, old.version, old.productCode));
            removal.steps += planRemoval(old, others).steps;
            removedFolders += old.folders;
        }
    }
    MsiScript main;
    result = planInstall(package, properties, nullptr, removedFolders, others, &main);
    if (result != ERROR_SUCCESS)
        return result;

    result = run(main, toRemove.isEmpty() ? nullptr : &removal,
                 MsiBehaviour::scriptFor(productCode, QStringLiteral("install")));
    dumpProperties(&package, properties);
    send(INSTALLMESSAGE_INFO, QStringLiteral("Product: %1 -- Installation %2.")
                                  .arg(package.productName(), outcome(result)));
    return result;
}

long MsiExecution::remove(const MsiProductRecord &product, const MsiCommandLine &commandLine)
{
    m_readRecord = product;
    QList<MsiProductRecord> others;
    const long read = otherProducts({product.productCode}, &others);
    if (read != ERROR_SUCCESS)
        return read;
    const MsiScript script = planRemoval(product, others);
    const long result = run(script, nullptr, MsiBehaviour::scriptFor(product.productCode, QStringLiteral("remove")));
    dumpProperties(nullptr, commandLine);
    send(INSTALLMESSAGE_INFO, QStringLiteral("Product: %1 -- Removal %2.").arg(product.productName, outcome(result)));
    return result;
}

long MsiExecution::repair(const MsiProductRecord &product, const MsiCommandLine &commandLine,
                          const QString &givenPath, const QString &name, const HeldCabinets *cabinets)
{
    // The package handed over; else the cached package first, as Windows
    // Installer does, and the source when the cache is gone.
    QString packagePath = givenPath;
    if (packagePath.isEmpty()) {
        packagePath = product.localPackage;
        if (!isPlainFile(packagePath))
            packagePath = product.installSource + product.packageName;
    }
    if (!isPlainFile(packagePath)) {
        m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("The package of %1 is not available.").arg(product.productCode));
        return ERROR_INSTALL_SOURCE_ABSENT;
    }
    m_readRecord = product;
    MsiPackage package;
    const auto extractionEnds = qScopeGuard([this] { endExtraction(); });
    // Cabinets handed over belong to the package handed over alone.
    long result = openPackage(&package, packagePath, commandLine, name, givenPath.isEmpty() ? nullptr : cabinets);
    if (result == ERROR_SUCCESS && package.productCode().compare(product.productCode, Qt::CaseInsensitive) != 0)
        result = ERROR_INSTALL_SOURCE_ABSENT;
    if (result != ERROR_SUCCESS)
        return result;

    MsiCommandLine properties = commandLine;
    if (!properties.contains(QStringLiteral("INSTALLDIR")) && !product.installLocation.isEmpty())
        properties.setValue(QStringLiteral("INSTALLDIR"), product.installLocation);
    m_log->write(INSTALLLOGMODE_INFO, QStringLiteral("Repairing %1, REINSTALL=%2 REINSTALLMODE=%3.")
                                          .arg(product.productCode, properties.value(QStringLiteral("REINSTALL")),
                                               properties.value(QStringLiteral("REINSTALLMODE"))));
    QList<MsiProductRecord> others;
    result = otherProducts({product.productCode}, &others, true);
    if (result != ERROR_SUCCESS)
        return result;
    MsiScript script;
    result = planInstall(package, properties, &product, QStringList(), others, &script);
    if (result != ERROR_SUCCESS)
        return result;
    result = run(script, nullptr, MsiBehaviour::scriptFor(product.productCode, QStringLiteral("repair")));
    dumpProperties(&package, properties);
    send(INSTALLMESSAGE_INFO, QStringLiteral("Product: %1 -- Configuration %2.").arg(product.productName, outcome(result)));
    return result;
}

// ---------------------------------------------------------------------------
// Planning

long MsiExecution::openPackage(MsiPackage *package, const QString &packagePath, const MsiCommandLine &commandLine,
                               const QString &packageName, const HeldCabinets *cabinets)
{
    // Transforms named without a folder lie beside the package, where it
    // has its name.
    const QString packageFolder =
        QFileInfo(packageName.isEmpty() ? packagePath : packageName).absolutePath() + QLatin1Char('/');
    QStringList transforms;
    const QStringList names = commandLine.value(QStringLiteral("TRANSFORMS")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString name : names) {
        if (name.startsWith(QLatin1Char('@')) || name.startsWith(QLatin1Char('|')))
            name.remove(0, 1);
        if (name.startsWith(QLatin1Char(':'))) {
            // Transforms stored inside the package are not supported.
            m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("Embedded transform %1 is not available.").arg(name));
            return ERROR_INSTALL_TRANSFORM_FAILURE;
        }
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        transforms.append(QDir::isAbsolutePath(name) ? name : packageFolder + name);
    }
    QString error;
    const long result =
        package->open(packagePath, transforms, &error, transforms.isEmpty() ? QString() : m_journal.folder(),
                      packageName);
    if (result != ERROR_SUCCESS) {
        m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("Cannot use package %1: %2").arg(packagePath, error));
        return result;
    }
    if (!cabinets)
        return ERROR_SUCCESS;
    // A package handed over held reads its external cabinets from what came
    // with it: one that did not come is not read by its name beside it.
    package->readCabinetsFrom(*cabinets);
    const QStringList external = package->externalCabinets();
    for (const QString &cabinet : external) {
        if (cabinets->contains(cabinet))
            continue;
        m_log->write(INSTALLLOGMODE_ERROR,
                     QStringLiteral("Cannot use package %1: its cabinet %2 was not handed over with it, and is not "
                                    "read by its name.")
                         .arg(package->path(), cabinet));
        send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
             QStringLiteral("Error 1311. Source file not found: %1. The cabinet did not come with the package.")
                 .arg(packageFolder + cabinet));
        return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
}

bool MsiExecution::resolveDirectories(const MsiPackage &package, const MsiCommandLine &commandLine,
                                      const QHash<QString, QString> &standardFolders,
                                      QHash<QString, QString> *paths, QString *error, QString *invalidDrive)
{
    QHash<QString, MsiDirectoryRow> rows;
    for (const MsiDirectoryRow &row : package.directories())
        rows.insert(row.id, row);

    // Resolves one id after its parents; QSet guards against cycles.
    QSet<QString> resolving;
    std::function<bool(const QString &)> resolve = [&](const QString &id) -> bool {
        if (paths->contains(id))
            return true;
        if (resolving.contains(id) || !rows.contains(id)) {
            *error = QStringLiteral("directory %1 cannot be resolved").arg(id);
            return false;
        }
        resolving.insert(id);
        const MsiDirectoryRow row = rows.value(id);
        QString path;
        if (commandLine.contains(id) && !commandLine.value(id).isEmpty() && id == id.toUpper()) {
            QString value = commandLine.value(id);
            value.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Windows's own form names a folder of the root's drive, the
            // only drive there is (one that climbs out of it is refused
            // with the others that lie outside).
            if (hasDriveForm(value))
                value = systemRootPath(QStringLiteral("drive")) + value.mid(2);
            if (isOtherDrive(value)) {
                // The machine has no drive but C:.
                *error = QStringLiteral("%1 lies on a drive that does not exist: %2").arg(id, value);
                if (invalidDrive)
                    *invalidDrive = value.left(2).toUpper() + QLatin1Char('\\');
                return false;
            }
            if (!QDir::isAbsolutePath(value)) {
                *error = QStringLiteral("%1 is not a full path: %2").arg(id, value);
                return false;
            }
            path = withSlash(QDir::cleanPath(value));
        } else if (row.parent.isEmpty()) {
            path = systemRootPath(QStringLiteral("drive/"));
        } else if (standardFolders.contains(id)) {
            path = standardFolders.value(id);
        } else {
            if (!resolve(row.parent))
                return false;
            path = paths->value(row.parent);
            if (row.targetName != QLatin1String("."))
                path += row.targetName + QLatin1Char('/');
        }
        paths->insert(id, path);
        return true;
    };
    for (const MsiDirectoryRow &row : package.directories()) {
        if (!resolve(row.id))
            return false;
    }
    return true;
}

long MsiExecution::otherProducts(const QStringList &excluded, QList<MsiProductRecord> *others, bool foldersOnly)
{
    QStringList codes;
    long result = MsiProductStore::products(&codes);
    for (const QString &code : std::as_const(codes)) {
        if (result != ERROR_SUCCESS)
            break;
        if (excluded.contains(code, Qt::CaseInsensitive))
            continue;
        MsiProductRecord record;
        const long read =
            foldersOnly ? MsiProductStore::readSummary(code, &record) : MsiProductStore::read(code, &record);
        if (read == ERROR_SUCCESS)
            others->append(record);
        else if (read != ERROR_BAD_CONFIGURATION && read != ERROR_UNKNOWN_PRODUCT)
            result = read;
    }
    if (result != ERROR_SUCCESS) {
        m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("The product store cannot be read, error %1.").arg(result));
        return ERROR_BAD_CONFIGURATION;
    }
    return ERROR_SUCCESS;
}

long MsiExecution::planInstall(const MsiPackage &package, const MsiCommandLine &commandLine,
                               const MsiProductRecord *installed, const QStringList &removedFolders,
                               const QList<MsiProductRecord> &others, MsiScript *script)
{
    // The system's folders first: a path is never built from one that the
    // system cannot give, and the call fails before anything changes.
    QHash<QString, QString> standardFolders;
    QString unavailable;
    long lookup = 0;
    if (!lookUpStandardFolders(&standardFolders, &unavailable, &lookup)) {
        const QString line =
            QStringLiteral("The system cannot give the folder %1, error %2").arg(unavailable).arg(lookup);
        m_log->write(INSTALLLOGMODE_ERROR, line + QLatin1Char('.'));
        MsiLog::trace(line + QStringLiteral("; nothing is changed"));
        send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
             QStringLiteral("The system cannot give the folder %1.").arg(unavailable));
        return ERROR_INSTALL_FAILURE;
    }
    QHash<QString, QString> directories;
    QString error;
    QString invalidDrive;
    if (!resolveDirectories(package, commandLine, standardFolders, &directories, &error, &invalidDrive)) {
        m_log->write(INSTALLLOGMODE_ERROR, error);
        if (!invalidDrive.isEmpty()) {
            send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
                 QStringLiteral("Error 1327. Invalid Drive: %1").arg(invalidDrive));
            return ERROR_INSTALL_FAILURE;
        }
        send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
             QStringLiteral("Error 1324. The folder path contains an invalid character: %1").arg(error));
        return ERROR_INSTALL_FAILURE;
    }
    // Everything is laid out in the system root's drive, which is the only
    // drive the machine has: a folder elsewhere (INSTALLDIR outside the root,
    // or a folder on the way that is a link leading out of it) is refused
    // before anything changes.
    QStringList targets;
    for (const MsiComponentRow &component : package.components())
        targets << directories.value(component.directory);
    targets << systemRootPath(QStringLiteral("drive/Windows/Installer/"));
    targets.removeDuplicates();
    for (const QString &folder : std::as_const(targets)) {
        if (!folder.isEmpty() && (localDrivePath(folder).isEmpty() || confined::leadsOut(folder))) {
            m_log->write(INSTALLLOGMODE_ERROR,
                         QStringLiteral("The folder %1 lies outside the system root's drive.").arg(folder));
            send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, QStringLiteral("Error 1327. Invalid Drive: %1").arg(folder));
            return ERROR_INSTALL_FAILURE;
        }
    }

    QHash<QString, MsiComponentRow> components;
    for (const MsiComponentRow &component : package.components())
        components.insert(component.id, component);
    // Where a file of the File table goes; empty for a file without a folder.
    auto targetOf = [&](const MsiFileRow &file) {
        const auto component = components.constFind(file.component);
        const QString folder = component == components.cend() ? QString() : directories.value(component->directory);
        return folder.isEmpty() ? folder : folder + file.fileName;
    };

    // The files are extracted while the rest is planned (awaitExtraction).
    // A repair leaves a file that holds the package's bytes already, as
    // Windows Installer leaves a current one, unless the reinstall mode
    // asks for every file ("a"): each file is compared with the one at its
    // target as it is extracted.
    const QString staging = workFolder(QStringLiteral("staging"));
    if (staging.isEmpty())
        return extractionFailed(MsiPackage::ExtractFailure::Folder,
                                QStringLiteral("cannot make the work folder: %1")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))),
                                staging);
    // Two rows that name one target are both laid out, the last one
    // staying, as in an install.
    QHash<QString, QString> compare;
    if (installed && !commandLine.value(QStringLiteral("REINSTALLMODE")).contains(QLatin1Char('a'), Qt::CaseInsensitive)) {
        QHash<QString, QString> keyOf; // target -> its row's key, empty for a target of two rows
        keyOf.reserve(package.files().size());
        for (const MsiFileRow &file : package.files()) {
            const QString target = targetOf(file);
            if (target.isEmpty())
                continue;
            const auto found = keyOf.find(target);
            if (found == keyOf.end())
                keyOf.insert(target, file.key);
            else
                found->clear();
        }
        compare.reserve(keyOf.size());
        for (auto it = keyOf.cbegin(); it != keyOf.cend(); ++it) {
            if (!it.value().isEmpty())
                compare.insert(it.value(), it.key());
        }
    }
    m_package = &package;
    startExtraction(package, staging, std::move(compare));

    MsiProductRecord record;
    record.productCode = package.productCode();
    record.productName = package.productName();
    record.version = package.productVersion();
    record.publisher = package.property(QStringLiteral("Manufacturer"));
    record.upgradeCode = package.upgradeCode();
    record.language = package.property(QStringLiteral("ProductLanguage"));
    record.installSource = QFileInfo(package.path()).absolutePath() + QLatin1Char('/');
    record.packageName = QFileInfo(package.path()).fileName();
    record.installLocation = directories.value(QStringLiteral("INSTALLDIR"),
                                               commandLine.value(QStringLiteral("ARPINSTALLLOCATION")));
    record.localPackage = systemRootPath(QStringLiteral("drive/Windows/Installer/")) + record.productCode
        + QStringLiteral(".msi");
    record.installDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    if (installed) {
        // A repair keeps what the installation recorded about its origin.
        record.installSource = installed->installSource;
        record.packageName = installed->packageName;
        record.installDate = installed->installDate;
        record.folders = installed->folders;
    }

    QStringList folders;
    QSet<QString> looked; // each folder's way up is looked at once
    const QStringList system = systemFolders(standardFolders);
    auto addFolders = [&](const QString &folder) {
        if (looked.contains(folder))
            return;
        looked.insert(folder);
        for (const QString &missing : foldersToMake(folder, removedFolders, system)) {
            if (!folders.contains(missing))
                folders.append(missing);
        }
    };
    QList<MsiScriptStep> fileSteps;
    for (const MsiComponentRow &component : package.components()) {
        const QString folder = directories.value(component.directory);
        if (folder.isEmpty()) {
            m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("Component %1 has no folder.").arg(component.id));
            return ERROR_INSTALL_PACKAGE_INVALID;
        }
        addFolders(folder);
        if (!component.componentCode.isEmpty() && component.keyPath.isEmpty())
            record.components.insert(component.componentCode, folder);
    }
    // Thousands of files: each is looked up in a set, not in the list.
    QSet<QString> recordedFiles(record.files.cbegin(), record.files.cend());
    for (qsizetype index = 0; index < package.files().size(); ++index) {
        const MsiFileRow &file = package.files().at(index);
        const MsiComponentRow component = components.value(file.component);
        MsiScriptStep step;
        step.path = targetOf(file);
        if (step.path.isEmpty()) {
            m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("File %1 has no component.").arg(file.key));
            return ERROR_INSTALL_PACKAGE_INVALID;
        }
        step.kind = MsiScriptStep::InstallFile;
        // The size the File table gives until the extraction tells its own.
        step.source = staging + QLatin1Char('/') + MsiPackage::extractedName(index);
        step.row = index;
        step.size = file.size;
        fileSteps.append(step);
        if (!recordedFiles.contains(step.path)) {
            recordedFiles.insert(step.path);
            record.files.append(step.path);
        }
        if (!component.componentCode.isEmpty()) {
            QStringList &files = record.componentFiles[component.componentCode];
            if (!files.contains(step.path))
                files.append(step.path);
            if (component.keyPath == file.key)
                record.components.insert(component.componentCode, step.path);
        }
    }

    // A folder on the way that another installed product made (one of the
    // system's among them) is shared with it: the last of them to go takes
    // it away once it is empty.
    QStringList othersFolders;
    for (const MsiProductRecord &other : others)
        othersFolders += other.folders;
    auto shareFolders = [&](const QString &folder) {
        for (QString path = QDir::cleanPath(folder); path != system.first() && path.size() > 1;
             path = QFileInfo(path).path()) {
            const QString shared = withSlash(path);
            if (othersFolders.contains(shared) && !folders.contains(shared) && !record.folders.contains(shared))
                record.folders.append(shared);
        }
    };
    for (const QString &folder : std::as_const(looked))
        shareFolders(folder);

    // The package is cached in a folder of the stand-in's, which the
    // installation makes like the others when it is missing (a repair from
    // the cached package itself leaves it). The copy is made from the
    // package as the call holds it open, the one installed from.
    struct stat source {}, cachedCopy {};
    const bool sourceStands = ::fstat(package.handle(), &source) == 0;
    const bool cached = !sourceStands || !confined::statEntry(record.localPackage, &cachedCopy)
        || !confined::sameFile(source, cachedCopy);
    if (cached) {
        addFolders(QFileInfo(record.localPackage).path());
        shareFolders(QFileInfo(record.localPackage).path());
    }
    // Folders are recorded as the execution makes them (RegisterProduct).
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.size() < b.size(); });
    for (const QString &folder : std::as_const(folders)) {
        MsiScriptStep step;
        step.kind = MsiScriptStep::CreateFolder;
        step.path = folder;
        script->steps.append(step);
    }
    script->steps += fileSteps;
    if (cached) {
        MsiScriptStep cache;
        cache.kind = MsiScriptStep::CachePackage;
        cache.path = record.localPackage;
        cache.sourceFile = package.handle();
        cache.size = sourceStands ? qint64(source.st_size) : 0;
        script->steps.append(cache);
    }
    MsiScriptStep registration;
    registration.kind = MsiScriptStep::RegisterProduct;
    registration.record = record;
    script->steps.append(registration);
    script->productCode = record.productCode;
    return ERROR_SUCCESS;
}

void MsiExecution::startExtraction(const MsiPackage &package, const QString &staging, QHash<QString, QString> compare)
{
    endExtraction();
    m_extraction = std::make_unique<Extraction>();
    Extraction *extraction = m_extraction.get();
    extraction->staging = staging;
    extraction->compare = std::move(compare);
    // Where no thread can be had, extracted here before the script is
    // planned.
    extraction->thread = startOrRunHere([extraction, &package] {
        extraction->ok = package.extractFiles(extraction->staging, &extraction->extracted, &extraction->error,
                                              &extraction->failure,
                                              extraction->compare.isEmpty() ? nullptr : &extraction->compare);
    });
}

void MsiExecution::endExtraction()
{
    if (!m_extraction)
        return;
    if (m_extraction->thread.joinable())
        m_extraction->thread.join();
    m_extraction.reset();
}

long MsiExecution::awaitExtraction(MsiScript *script, QString *staging)
{
    if (!m_extraction)
        return ERROR_SUCCESS;
    const std::unique_ptr<Extraction> extraction = std::move(m_extraction);
    if (extraction->thread.joinable())
        extraction->thread.join();
    if (!extraction->ok)
        return extractionFailed(extraction->failure, extraction->error, extraction->staging);
    QHash<QString, const MsiPackage::ExtractedFile *> byPath;
    byPath.reserve(extraction->extracted.size());
    for (const MsiPackage::ExtractedFile &file : std::as_const(extraction->extracted))
        byPath.insert(file.path, &file);
    for (MsiScriptStep &step : script->steps) {
        const MsiPackage::ExtractedFile *file =
            step.kind == MsiScriptStep::InstallFile ? byPath.value(step.source) : nullptr;
        if (file) {
            step.size = file->size;
            step.same = file->same;
            step.compared = file->compared;
        }
    }
    *staging = extraction->staging;
    return ERROR_SUCCESS;
}

long MsiExecution::extractionFailed(MsiPackage::ExtractFailure failure, const QString &error, const QString &staging)
{
    m_log->write(INSTALLLOGMODE_ERROR, error);
    if (failure == MsiPackage::ExtractFailure::DiskFull) {
        send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
             writeErrorText(staging, ERROR_DISK_FULL) + systemErrorSuffix(ERROR_DISK_FULL));
        return ERROR_DISK_FULL;
    }
    if (failure == MsiPackage::ExtractFailure::Folder) {
        // The work folder cannot be made or opened in the drive.
        const QString folder = staging.isEmpty() ? m_journal.folder() : staging;
        send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
             writeErrorText(folder.isEmpty() ? systemRootPath(QStringLiteral("drive/Config.Msi")) : folder));
        return ERROR_INSTALL_FAILURE;
    }
    send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
         QStringLiteral("Error 1335. The cabinet file required for this installation is corrupt and cannot be "
                        "used: %1").arg(error));
    return ERROR_INSTALL_FAILURE;
}

MsiScript MsiExecution::planRemoval(const MsiProductRecord &product, const QList<MsiProductRecord> &others)
{
    // The component of each file: by the record's files of each component,
    // or (an older build's record) by the key paths alone.
    QHash<QString, QString> componentOf;
    for (auto it = product.components.constBegin(); it != product.components.constEnd(); ++it)
        componentOf.insert(it.value(), it.key());
    for (auto it = product.componentFiles.constBegin(); it != product.componentFiles.constEnd(); ++it) {
        for (const QString &file : it.value())
            componentOf.insert(file, it.key());
    }
    // A file such a record knows no component of: the component another
    // product's record lists it under, where this product has that
    // component too.
    auto hasComponent = [&product](const QString &component) {
        for (auto it = product.components.constBegin(); it != product.components.constEnd(); ++it) {
            if (it.key().compare(component, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    for (const MsiProductRecord &other : others) {
        for (auto it = other.componentFiles.constBegin(); it != other.componentFiles.constEnd(); ++it) {
            if (!hasComponent(it.key()))
                continue;
            for (const QString &file : it.value()) {
                if (!componentOf.contains(file))
                    componentOf.insert(file, it.key());
            }
        }
    }
    // A component stays while another installed product holds it, as
    // Windows Installer counts a component's clients.
    auto heldByAnother = [&others](const QString &component) {
        for (const MsiProductRecord &other : others) {
            for (auto it = other.components.constBegin(); it != other.components.constEnd(); ++it) {
                if (it.key().compare(component, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        return false;
    };
    // A file another installed product's record lists stays with it too:
    // by its files of each component, or, for an older build's record,
    // which keeps none, by its files and key paths.
    QSet<QString> listedByOthers;
    for (const MsiProductRecord &other : others) {
        if (other.componentFiles.isEmpty()) {
            for (const QString &file : other.files)
                listedByOthers.insert(file);
            for (const QString &keyPath : other.components)
                listedByOthers.insert(keyPath);
        }
        for (const QStringList &files : other.componentFiles) {
            for (const QString &file : files)
                listedByOthers.insert(file);
        }
    }
    MsiScript script;
    script.productCode = product.productCode;
    for (const QString &file : product.files) {
        const QString component = componentOf.value(file);
        if (!component.isEmpty() && heldByAnother(component)) {
            m_log->write(INSTALLLOGMODE_VERBOSE,
                         QStringLiteral("MSI (s): Disallowing uninstallation of component: %1 since another client "
                                        "exists (%2)")
                             .arg(component, file));
            continue;
        }
        if (listedByOthers.contains(file)) {
            m_log->write(INSTALLLOGMODE_VERBOSE,
                         QStringLiteral("MSI (s): Disallowing uninstallation of file: %1 since another client "
                                        "lists it")
                             .arg(file));
            continue;
        }
        MsiScriptStep step;
        step.kind = MsiScriptStep::RemoveFile;
        step.path = file;
        script.steps.append(step);
    }
    // The cached package goes with the files, before the folders (its own
    // among them): undone in reverse, every folder is back before a file
    // returns into it.
    if (!product.localPackage.isEmpty()) {
        MsiScriptStep cache;
        cache.kind = MsiScriptStep::RemoveCachedPackage;
        cache.path = product.localPackage;
        script.steps.append(cache);
    }
    QStringList folders = product.folders;
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : std::as_const(folders)) {
        MsiScriptStep step;
        step.kind = MsiScriptStep::RemoveFolder;
        step.path = folder;
        script.steps.append(step);
    }
    MsiScriptStep registration;
    registration.kind = MsiScriptStep::UnregisterProduct;
    registration.productCode = product.productCode;
    script.steps.append(registration);
    return script;
}

long MsiExecution::findRelatedProducts(const MsiPackage &package, MsiCommandLine *properties, QStringList *toRemove)
{
    for (const MsiUpgradeRow &row : package.upgrades()) {
        QStringList related;
        long result = MsiProductStore::relatedProducts(row.upgradeCode, &related);
        if (result != ERROR_SUCCESS) {
            m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("The product store cannot be read, error %1.").arg(result));
            return ERROR_BAD_CONFIGURATION;
        }
        for (const QString &code : std::as_const(related)) {
            if (code.compare(package.productCode(), Qt::CaseInsensitive) == 0)
                continue;
            MsiProductRecord product;
            result = MsiProductStore::read(code, &product);
            if (result == ERROR_UNKNOWN_PRODUCT)
                continue;
            if (result != ERROR_SUCCESS) {
                m_log->write(INSTALLLOGMODE_ERROR,
                             QStringLiteral("The product store cannot be read, error %1.").arg(result));
                return ERROR_BAD_CONFIGURATION;
            }
            if (!row.versionMin.isEmpty()) {
                const int c = compareVersions(product.version, row.versionMin);
                if (c < 0 || (c == 0 && !(row.attributes & msidbUpgradeAttributesVersionMinInclusive)))
                    continue;
            }
            if (!row.versionMax.isEmpty()) {
                const int c = compareVersions(product.version, row.versionMax);
                if (c > 0 || (c == 0 && !(row.attributes & msidbUpgradeAttributesVersionMaxInclusive)))
                    continue;
            }
            if (!row.actionProperty.isEmpty()) {
                QString value = properties->value(row.actionProperty);
                value += (value.isEmpty() ? QString() : QStringLiteral(";")) + product.productCode;
                properties->setValue(row.actionProperty, value);
            }
            if (!(row.attributes & msidbUpgradeAttributesOnlyDetect) && !toRemove->contains(product.productCode))
                toRemove->append(product.productCode);
            m_log->write(INSTALLLOGMODE_INFO, QStringLiteral("FindRelatedProducts: Found application: %1 (%2)")
                                                  .arg(product.productCode, product.version));
        }
    }
    return ERROR_SUCCESS;
}

bool MsiExecution::launchConditionsHold(const MsiPackage &package, const MsiCommandLine &properties)
{
    // The conditions a package builder writes for upgrades: a property, or
    // NOT and a property. Other conditions are not evaluated and hold.
    static const QRegularExpression form(QStringLiteral("^\\s*(NOT\\s+)?([A-Za-z_][A-Za-z0-9_.]*)\\s*$"));
    for (const MsiLaunchConditionRow &row : package.launchConditions()) {
        const QRegularExpressionMatch match = form.match(row.condition);
        if (!match.hasMatch()) {
            m_log->write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (s): Condition not evaluated: %1").arg(row.condition));
            continue;
        }
        const QString name = match.captured(2);
        const bool set = !(properties.contains(name) ? properties.value(name) : package.property(name)).isEmpty();
        const bool holds = match.captured(1).isEmpty() ? set : !set;
        if (!holds) {
            send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, row.description);
            return false;
        }
    }
    return true;
}

void MsiExecution::dumpProperties(const MsiPackage *package, const MsiCommandLine &commandLine)
{
    if (!m_log->wants(INSTALLLOGMODE_PROPERTYDUMP))
        return;
    QMap<QString, QString> all;
    if (package)
        all = package->properties();
    for (auto it = commandLine.properties().constBegin(); it != commandLine.properties().constEnd(); ++it)
        all.insert(it.key(), it.value());
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        m_log->write(INSTALLLOGMODE_PROPERTYDUMP, QStringLiteral("Property(S): %1 = %2").arg(it.key(), it.value()));
}

} // namespace platform
