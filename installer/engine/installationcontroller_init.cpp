#include "installationcontroller.h"

#include "cachelayout.h"
#include "installationpackagehandler.h"
#include "resourcehandler.h"
#include "rootrefusals.h"
#include "unpacker.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"
#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/session/session.h"
#include "platform/system/diskspace.h"
#include "platform/system/refusaltext.h"
#include "platform/system/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Initialisation: the payload, the configuration, the folders and the
// start-up mode; then, for a fresh install, the checks that must pass
// before the install may start.

namespace {

const char kCacheFolder[] = "MarlInstallerCache/";
// Shown with the media-framework error: where the vendor offers the
// missing media components.
const char kMediaFrameworkAddress[] = "https://www.microsoft.com/";

// Folder names from the configuration and the command line are written the
// Windows way; inside the program '/' separates folders.
QString ProgramSeparators(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// A sentence of the controller's in the run's language.
QString Words(const char *source, const char *comment = nullptr)
{
    return QCoreApplication::translate("CInstallationController", source, comment);
}

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

namespace confined = platform::confined;

// Why the cache folder at folder (the cache root, or a folder in it: the
// unpack root, its Packages folder) cannot hold this run's cache, with the
// code of the failure; empty while it is missing (the run makes it). The
// cache root holds programs and configurations that run with administrator
// rights: it must be a folder of this user's that nobody else may write
// to, and that this user may use. A folder in it must be a folder; a link
// there is followed while it stays in the drive (one that leads out is
// refused on its own, RefuseFolderLeadingOut). A folder on the way that
// this user may not look into is named itself, not the entry below it.
QString CacheFolderProblem(const QString &folder, bool cacheRoot, uint *code)
{
    const QString path = QDir::cleanPath(folder);
    struct stat st {};
    if (!confined::statEntry(path, &st)) {
        const int error = errno;
        if (error == ENOENT)
            return QString();
        *code = uint(platform::writeErrorFromErrno(error));
        const QString closed = error == EACCES ? platform::closedFolderOnTheWay(path) : QString();
        if (!closed.isEmpty())
            return CRootRefusals::Text(platform::rightsCause(closed, R_OK | X_OK));
        return CRootRefusals::Text(platform::failedCause(path, platform::EntryCause::LookAt, error));
    }
    if (!cacheRoot && S_ISLNK(st.st_mode)) {
        const bool opens = confined::openFolder(path).isOpen();
        const int error = errno;
        if (opens || error != ENOTDIR)
            return QString();
        *code = platform::ERROR_PATH_NOT_FOUND;
        const QString target = QFile::symLinkTarget(path);
        return CRootRefusals::Refusal(
            path, Words("is a symbolic link to %1, which is no folder", "%1 = where the link leads").arg(target),
            CRootRefusals::FolderRemoval(path));
    }
    if (S_ISDIR(st.st_mode)) {
        if (!cacheRoot)
            return QString();
        QString who;
        if (st.st_uid != ::geteuid())
            who = Words("belongs to another user (user id %1)", "%1 = the number of the user").arg(st.st_uid);
        else if (st.st_mode & (S_IWGRP | S_IWOTH))
            who = Words("may be written by other users (mode %1)", "%1 = the folder's mode in octal, as 0777")
                      .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        else if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK | W_OK | X_OK, AT_EACCESS) != 0
                 && errno == EACCES) {
            // This user's own, with rights taken away: the cache cannot be
            // read or written in.
            *code = platform::ERROR_ACCESS_DENIED;
            return CRootRefusals::Text(platform::rightsCause(path, R_OK | W_OK | X_OK));
        } else {
            return QString();
        }
        *code = platform::ERROR_ACCESS_DENIED;
        return Words("%1 %2, and the cache holds programs that run with administrator rights: it must be this "
                     "user's alone; %3.",
                     "%1 = the folder of the cache; %2 = whose it is, or who may write to it; %3 = remove it, and "
                     "what becomes of it then")
            .arg(path, who, CRootRefusals::FolderRemoval(path));
    }
    *code = platform::ERROR_PATH_NOT_FOUND;
    return CRootRefusals::Text(platform::notFolderCause(path, st.st_mode));
}

// Why Windows Installer could not make the folder where it keeps the files
// it sets aside while it works (Config.Msi at the top of the drive) for
// this user, or empty. What stands there already is Windows Installer's to
// tell when it is first called.
QString WorkRootProblem()
{
    const QString workRoot = confined::workRoots().value(0);
    struct stat st {};
    if (workRoot.isEmpty() || confined::statEntry(workRoot, &st) || errno != ENOENT)
        return QString();
    const QString drive = QFileInfo(workRoot).path();
    if (::faccessat(AT_FDCWD, QFile::encodeName(drive).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return QString();
    return Words("%1 cannot be written by this user (%2), and Windows Installer makes %3 there for the files it "
                 "sets aside while it works; give this user the right to write to %1.",
                 "%1 = the top folder of the drive; %2 = the system's error text; %3 = the folder Windows Installer "
                 "makes")
        .arg(drive, qt_error_string(errno), workRoot);
}

// Whether a folder on the way to path is a link that leads out of the
// root's drive (a part that is missing would be made in the drive).
bool LeadsOutOfDrive(const QString &path)
{
    return confined::leadsOut(QDir::cleanPath(path));
}

// Why a known folder's lookup failed, in words that name what stands in
// its way.
QString SystemFolderCause(int csidl)
{
    const QString problem = CRootRefusals::Text(platform::knownFolderCause(csidl));
    if (!problem.isEmpty())
        return problem;
    return csidl == platform::CSIDL_PROGRAM_FILES ? Words("The system cannot give its program files folder.")
                                                  : Words("The system cannot give its common application data folder.");
}

// The absolute path as the system reaches it from outside the root: every
// link on its way followed (one that leads nowhere too: what would be made
// is made where it points) until the way enters the root, from where on
// the rest is named as it is, for the gate to walk by the root's rules. A
// link that cannot be followed (a loop) is left in the path, where the walk
// fails on it.
QString ReachedPath(const QString &absolute)
{
    constexpr int kMaxLinks = 40;
    QStringList pending = QDir::cleanPath(absolute).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList reached;
    int links = 0;
    auto path = [](const QStringList &names) { return QLatin1Char('/') + names.join(QLatin1Char('/')); };
    while (!pending.isEmpty() && confined::placeOf(path(reached)) == confined::Place::Outside) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            if (!reached.isEmpty())
                reached.removeLast();
            continue;
        }
        // symLinkTarget() names the target by an absolute path.
        const QString target = QFile::symLinkTarget(path(reached + QStringList{name}));
        if (target.isEmpty() || ++links > kMaxLinks) {
            reached.append(name);
            continue;
        }
        pending = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
        reached.clear();
    }
    return QDir::cleanPath(path(reached + pending));
}

} // namespace

bool CInstallationController::GetCacheRoot(QString &folder)
{
    QString common;
    if (platform::system()->SHGetFolderPath(platform::CSIDL_COMMON_APPDATA, &common) != 0 || common.isEmpty()) {
        folder.clear();
        return false;
    }
    folder = WithSlash(common) + QLatin1String(kCacheFolder);
    return true;
}

bool CInstallationController::GetUnpackRoot(QString &folder, CInstallationSettings *settings)
{
    if (!GetCacheRoot(folder))
        return false;
    if (!settings)
        return true;
    pkgInfo_t *main = nullptr;
    if (!settings->GetPackage(settings->GetMainPackageIndex(), main) || !main)
        return true;
    if (main->productCode.isEmpty())
        return true;
    if (!IsGuidText(main->productCode)) {
        TraceLine(QStringLiteral("CInstallationController::GetUnpackRoot() product code refused as a folder: ")
                  + main->productCode);
        return true;
    }
    folder = WithSlash(folder + main->productCode);
    return true;
}

QString CInstallationController::NamedGraphicFolder()
{
    QString unpackRoot;
    if (!GetUnpackRoot(unpackRoot, Settings()))
        return QString();
    return InstallerFolder(unpackRoot, kGraphicFolder);
}

bool CInstallationController::GetDefaultTargetFolder(QString &folder, CInstallationSettings *settings, bool make)
{
    bool fromCommandLine = false;
    QString configured;
    if (settings)
        settings->GetTargetFolder(configured, fromCommandLine);
    if (fromCommandLine) {
        folder = WithSlash(ProgramSeparators(configured));
        return true;
    }
    // Without a program files folder the system can give there is no
    // default target: the run ends with the cause (see CheckStartFolders).
    QString programFiles;
    if (platform::system()->SHGetFolderPath(platform::CSIDL_PROGRAM_FILES, &programFiles) != 0
        && platform::system()->SHGetFolderPath(platform::CSIDL_PROGRAM_FILES | platform::CSIDL_FLAG_CREATE,
                                               &programFiles) != 0) {
        folder.clear();
        return false;
    }
    QString name = ProgramSeparators(configured);
    if (!IsRelativeInside(name)) {
        // A folder name that climbs out of the program-files folder would
        // install somewhere the user never chose.
        TraceLine(QStringLiteral("CInstallationController::GetDefaultTargetFolder() folder name refused: ") + name);
        name.clear();
    }
    folder = WithSlash(programFiles) + name;
    // Only a folder in the drive is made here.
    if (make && confined::placeOf(QDir::cleanPath(folder)) == confined::Place::Drive && !confined::isFolder(folder)) {
        // The folders this makes, deepest first: a run that fails before
        // it uses them takes them away again (Shutdown). Nothing is made
        // when a folder on the way leads out of the drive.
        QStringList missing;
        struct stat st {};
        for (QString walk = QDir::cleanPath(folder); !confined::statEntry(walk, &st) && errno == ENOENT;) {
            missing.append(walk);
            const QString parent = QFileInfo(walk).path();
            if (parent == walk)
                break;
            walk = parent;
        }
        if (!confined::makeFolders(QDir::cleanPath(folder)))
            TraceLine(QStringLiteral("CInstallationController::GetDefaultTargetFolder() cannot make ") + folder);
        for (const QString &made : std::as_const(missing)) {
            if (confined::isFolder(made))
                m_madeTargetFolders.append(made);
        }
    }
    folder = WithSlash(folder);
    return true;
}

void CInstallationController::RemoveUnusedTargetFolder()
{
    for (const QString &made : std::as_const(m_madeTargetFolders)) {
        // A folder that is not empty stays, and so do the ones above it; a
        // link that took its place is left as it is.
        if (confined::removeFolder(made))
            TraceLine(QStringLiteral("CInstallationController: removed the unused target folder ") + made);
        else if (errno != ENOENT)
            break;
    }
    m_madeTargetFolders.clear();
}

bool CInstallationController::RefuseFolderLeadingOut(quint8 mode, const QString &folder)
{
    if (!LeadsOutOfDrive(folder))
        return false;
    RefuseStart(mode, ERROR_INSTALL_INVALID_DRIVE, InvalidDriveText(QDir::cleanPath(folder)));
    return true;
}

void CInstallationController::SetFailureCause(uint code, const QString &cause)
{
    QMutexLocker lock(&m_queueMutex);
    m_failureCode = code;
    m_failureCause = cause;
}

void CInstallationController::RefuseStart(quint8 mode, uint code, const QString &cause)
{
    SetFailureCause(code, cause);
    m_folderRefused = true;
    const QString line =
        QStringLiteral("CInstallationController::InitCommand() the run cannot start: %1 (%2)").arg(cause).arg(code);
    if (mode == STARTUP_WEB_UPDATE_CHECK) {
        // No check takes place, and nothing is made: the window ends the run
        // as one that did not check. The line says why, so it is always
        // written.
        platform::session()->OutputDebugString(line + QLatin1Char('\n'));
        m_startUpMode = mode;
        Report(&CInstallationController::operationTypeDetected, OPERATION_WEB_UPDATE_CHECK);
        return;
    }
    // The window reports the failure with what stands in the way, as it
    // reports a lock file that cannot be used.
    TraceLine(line);
    Report(&CInstallationController::graphicFolderDetected, NamedGraphicFolder());
    Report(&CInstallationController::fatalError, code);
}

bool CInstallationController::CheckStartFolders(quint8 mode, QString &cacheRoot, QString &unpackRoot,
                                                bool lookUpUnpackRoot, QString &unpackTarget)
{
    // The system folders the run builds its paths from, looked up as the
    // start-up always looks them up: one the system cannot give (a file in
    // its place, a drive that is a link) ends the run, naming what stands
    // there; no path is built from a lookup that failed.
    if (!GetCacheRoot(cacheRoot) || (lookUpUnpackRoot && !GetUnpackRoot(unpackRoot, Settings()))) {
        RefuseStart(mode, platform::ERROR_PATH_NOT_FOUND, SystemFolderCause(platform::CSIDL_COMMON_APPDATA));
        return false;
    }
    // The program files folder is judged once the mode is known
    // (CheckWorkFolders): a removal may not need it.
    GetDefaultTargetFolder(m_targetFolder, Settings(), false);
    if (mode != STARTUP_FORCED_UNPACK) {
        // The temporary folder is made where it is used (Windows Installer's
        // TempFolder, the web update's download), when missing; one the
        // system cannot give ends the run now, before anything is made,
        // rather than half-way through an install.
        const QString tempProblem = CRootRefusals::Text(platform::tempFolderCause());
        if (!tempProblem.isEmpty()) {
            RefuseStart(mode, platform::ERROR_PATH_NOT_FOUND, tempProblem);
            return false;
        }
        return true;
    }
    // The folder a person named for an unpack is theirs, but for the root's
    // own folders, which hold the root's own files only: judged where the
    // system reaches it (through a link of the person's, say), and used as
    // it was judged.
    const QString named = ProgramSeparators(unpackTarget);
    if (!QDir::isAbsolutePath(named))
        return true;
    const QString reached = ReachedPath(named);
    if (confined::placeOf(reached) == confined::Place::Root) {
        const QString where = QDir::cleanPath(named) == reached
            ? named
            : Words("%1 (reached as %2)", "%1 = the folder named; %2 = where the system reaches it")
                  .arg(named, reached);
        RefuseStart(mode, platform::ERROR_ACCESS_DENIED,
                    Words("%1 lies in the system root %2, outside its drive: the root's own folders hold only its own "
                          "files. Name a folder outside the root, or in its drive.",
                          "%1 = the folder named for the unpack; %2 = the folder of the system root")
                        .arg(where, platform::systemRoot()));
        return false;
    }
    unpackTarget = reached;
    return true;
}

bool CInstallationController::CheckWorkFolders(quint8 mode, bool removal, const QString &cacheRoot,
                                               const QString &unpackRoot)
{
    // An install and a repair lay their packages out from the system's
    // folders, the program files folder among them, whatever the target
    // folder; a removal acts on the files its products recorded, and one
    // whose files lie in a program files folder that is no folder fails at
    // its first step, naming the file. Every other run looks the folder up
    // as the start-up always did.
    QString programFiles;
    if (!removal
        && platform::system()->SHGetFolderPath(platform::CSIDL_PROGRAM_FILES | platform::CSIDL_FLAG_CREATE,
                                               &programFiles)
            != 0) {
        RefuseStart(mode, platform::ERROR_PATH_NOT_FOUND, SystemFolderCause(platform::CSIDL_PROGRAM_FILES));
        return false;
    }
    // The cache: the root must be this user's alone, the unpack root a
    // folder, each made when missing. Nothing is made before all is known.
    uint code = 0;
    QString problem = CacheFolderProblem(cacheRoot, true, &code);
    if (problem.isEmpty() && confined::isFolder(cacheRoot))
        problem = CacheFolderProblem(unpackRoot, false, &code);
    // The start-up tidies the package folders in it before anything reads
    // them.
    if (problem.isEmpty())
        problem = CacheFolderProblem(unpackRoot + kPackagesFolder, false, &code);
    // Every operation has Windows Installer set files aside.
    const bool operation =
        mode == STARTUP_INSTALL || mode == STARTUP_SAME_PRODUCT || mode == STARTUP_SAME_VERSION_OTHER_PRODUCT;
    if (problem.isEmpty() && operation && !(problem = WorkRootProblem()).isEmpty())
        code = platform::ERROR_ACCESS_DENIED;
    if (!problem.isEmpty()) {
        RefuseStart(mode, code, problem);
        return false;
    }
    const QString path = QDir::cleanPath(cacheRoot);
    struct stat st {};
    if (!confined::statEntry(path, &st)) {
        if (!confined::makeFolders(path) || !confined::statEntry(path, &st)) {
            const int error = errno;
            const bool denied = error == EACCES || error == EPERM || error == EROFS;
            platform::EntryCause missing;
            missing.kind = platform::EntryCause::Missing;
            missing.path = path;
            platform::setFolderRemedy(&missing, path);
            RefuseStart(mode, uint(platform::writeErrorFromErrno(error)),
                        denied ? CRootRefusals::Text(missing)
                               : Words("%1 cannot be made: %2.", "%1 = a folder; %2 = the system's error text")
                                     .arg(path, qt_error_string(error)));
            return false;
        }
    }
    if ((st.st_mode & 0777) != 0700)
        confined::setMode(path, 0700);
    return true;
}

void CInstallationController::InitCommand()
{
    CTraceScope trace(QStringLiteral("CInstallationController::InitCommand()"));
    CUnpacker *unpacker = Unpacker();
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    CResourceHandler *resources = ResourceHandler();
    if (!unpacker || !settings || !handler) {
        Report(&CInstallationController::operationTypeDetected, OPERATION_INIT_FAILED);
        return;
    }

    // Without a payload the program runs from an unpacked folder.
    unpacker->Init(this);
    // A program that cannot name its own file, or whose file at that name
    // is not the one that runs, reads nothing beside it and copies nothing
    // of it: the run ends once the command line is known.
    const QString programProblem = unpacker->ProgramFileProblem();

    CUnicodeLineBuffer buffer;
    const QString configName = kConfigurationFile;
    const QString configFolder = kInstallerFolder;
    if (programProblem.isEmpty())
        unpacker->UnpackConfigurationFile(configName, configFolder, buffer, false);
    // A configuration refused for its size leaves the model empty; a run
    // that ends for want of one names the file.
    const QString refused = unpacker->LastRefusedConfiguration();
    if (!refused.isEmpty()) {
        QMutexLocker lock(&m_queueMutex);
        m_failureCode = ERROR_FILE_TOO_LARGE;
        m_failureCause = refused;
    }
    // After an install that took a web update of its packages, the cache
    // describes what is installed, and the payload's configuration no
    // longer does.
    CUnicodeLineBuffer cached;
    QString cachedRoot;
    QStringList updatedFolders;
    const bool fromCache =
        programProblem.isEmpty() && TakeCachedConfiguration(buffer, cached, cachedRoot, updatedFolders);
    settings->LoadSettings(fromCache ? cached : buffer);
    settings->ParseCommandLine();

    // The modes the command line asks for; the rest is decided after a look
    // at the installed products.
    quint8 mode = 0;
    uninstallMode_t uninstallMode = UNINSTALL_MODE_NO;
    QString unpackTarget;
    if (settings->IsForcedUninstall(uninstallMode)) {
        TraceLine(QStringLiteral("CInstallationController: Forced uninstall detected."));
        mode = STARTUP_SAME_VERSION_OTHER_PRODUCT;
    } else if (settings->IsForcedUnpack(unpackTarget)) {
        TraceLine(QStringLiteral("CInstallationController: Forced unpack detected."));
        mode = STARTUP_FORCED_UNPACK;
    } else if (settings->IsMaintenanceMode()) {
        mode = STARTUP_MAINTENANCE_SWITCH;
    } else if (settings->IsCheckWebUpdateOnly()) {
        mode = STARTUP_WEB_UPDATE_CHECK;
    }
    // Nothing so far has changed anything (the cache was only read): the
    // folders, the cache and every change to the machine come after the lock.
    if (!TakeInstanceLock(mode))
        return;
    if (!programProblem.isEmpty()) {
        RefuseStart(mode, platform::ERROR_FILE_NOT_FOUND, programProblem);
        return;
    }
    // A check with the web update disabled asks nothing: it does not take
    // place, and makes nothing more. The line says why, so it is always
    // written.
    if (mode == STARTUP_WEB_UPDATE_CHECK && !IsWebUpdateEnabled()) {
        platform::session()->OutputDebugString(
            QStringLiteral("CInstallationController::InitCommand() the check cannot take place: the web update is "
                           "disabled (/D=WEBUPDATE, or ENABLED in the configuration's [WEBUPDATE] is not 1)\n"));
        m_checkDisabled = true;
        m_startUpMode = mode;
        Report(&CInstallationController::operationTypeDetected, OPERATION_WEB_UPDATE_CHECK);
        return;
    }

    QString unpackRoot = cachedRoot;
    QString cacheRoot;
    if (!CheckStartFolders(mode, cacheRoot, unpackRoot, !fromCache, unpackTarget))
        return;
    const bool modeFromInstalled = mode == 0;
    if (!ReadInstalledProducts(mode, InstallerFolder(unpackRoot, kGraphicFolder)))
        return;

    // Nothing is made in a folder reached through a link that leads out of
    // the drive: the unpack cache, and the target folder of a run that may
    // install (which alone makes it), whether named on the command line (in
    // the drive-letter form or below the drive) or not. A target outside the
    // drive is Windows Installer's to refuse.
    // A silent run on the installed suite removes it, as /X does.
    installerSilentMode_t flags;
    settings->GetSilentMode(flags);
    const bool removal =
        mode == STARTUP_SAME_VERSION_OTHER_PRODUCT || (mode == STARTUP_SAME_PRODUCT && flags.silent);
    const bool mayInstall = (mode == STARTUP_INSTALL || mode == STARTUP_SAME_PRODUCT) && !removal;
    const QString targetInDrive = platform::localDrivePath(m_targetFolder);
    if (RefuseFolderLeadingOut(mode, unpackRoot) || RefuseFolderLeadingOut(mode, unpackRoot + kPackagesFolder)
        || (mayInstall && !targetInDrive.isEmpty() && RefuseFolderLeadingOut(mode, targetInDrive))
        || !CheckWorkFolders(mode, removal, cacheRoot, unpackRoot))
        return;
    if (mayInstall && !GetDefaultTargetFolder(m_targetFolder, settings, true)) {
        RefuseStart(mode, platform::ERROR_PATH_NOT_FOUND, SystemFolderCause(platform::CSIDL_PROGRAM_FILES));
        return;
    }
    m_unpackRoot = unpackRoot;
    unpacker->SetUnpackFolder(m_unpackRoot);
    SetUnpackFolder(m_unpackRoot);
    uint tidyCode = 0;
    QString tidyCause;
    if (!TidyPackageFolders(&tidyCode, &tidyCause)) {
        // What kept the package folders from being listed, where the tidy
        // named nothing itself; the run never ends without a cause.
        const int error = errno;
        if (tidyCode == 0 || tidyCause.isEmpty()) {
            const QString packages = QDir::cleanPath(m_unpackRoot + kPackagesFolder);
            tidyCode = uint(platform::writeErrorFromErrno(error));
            // A folder this user may not list is named with the rights the
            // run needs there.
            tidyCause = error == EACCES
                ? CRootRefusals::Text(platform::rightsCause(packages, R_OK | W_OK | X_OK))
                : CRootRefusals::Text(platform::failedCause(packages, platform::EntryCause::Read, error));
        }
        RefuseStart(mode, tidyCode, tidyCause);
        return;
    }
    // What a run killed while it renamed the newer installer left in the
    // folder it was downloaded into (an unpack uses no temporary folder).
    const QString temp = mode != STARTUP_FORCED_UNPACK ? platform::system()->GetTempPath() : QString();
    if (!temp.isEmpty() && !CWebUpdateCore::TidyDownloadFolders(temp))
        TraceLine(QStringLiteral("CInstallationController: cannot tidy the download folders in ") + temp);

    if (fromCache) {
        KeepUpdatedPackageFiles(updatedFolders);
    } else {
        // Now that the unpack folder is known, a program without payload
        // copies its configuration there.
        unpacker->UnpackConfigurationFile(configName, configFolder, buffer, false);
    }

    handler->SetLoggingInfo(settings->GetLoggingInfo());

    Report(&CInstallationController::unpackFolderDetected, m_unpackRoot);

    if (mode == STARTUP_FORCED_UNPACK) {
        unpacker->SetUnpackFolder(WithSlash(ProgramSeparators(unpackTarget)));
    } else if (modeFromInstalled) {
        // What is installed decides the run (read above): a query that
        // failed since ends it here.
        if (EndOnQueryFailure(InstallerFolder(m_unpackRoot, kGraphicFolder)))
            return;
    }
    m_startUpMode = mode;

    if (mode == STARTUP_WEB_UPDATE_CHECK) {
        Report(&CInstallationController::operationTypeDetected, OPERATION_WEB_UPDATE_CHECK);
        return;
    }

    if (mode == STARTUP_NEWER_INSTALLED || mode == STARTUP_INSTALL) {
        if (unpacker->IsPacked()) {
            Report(&CInstallationController::operationTypeDetected, OPERATION_UNPACK_RESOURCES);
            // The teasers come first: the end of the resource unpack starts
            // the checks on the GUI thread, and the install they offer shows
            // the teasers.
            if (mode == STARTUP_INSTALL) {
                const int teasers = unpacker->UnpackMatchingFiles(FolderName(kTeasersFolder));
                if (teasers != CUnpacker::UNPACK_OK)
                    TraceLine(QStringLiteral("CInstallationController::InitCommand() teasers not unpacked, status ")
                              + QString::number(teasers));
            }
            connect(unpacker, &CUnpacker::unpackResourcesFinished, this,
                    &CInstallationController::resourceFilesCopied,
                    Qt::ConnectionType(EngineConnection() | Qt::UniqueConnection));
            QStringList files;
            GetResourceFileList(files);
            files.append(QStringLiteral("%1%2").arg(configFolder, configName));
            unpacker->UnpackResources(files);
        } else if (resources) {
            connect(resources, &CResourceHandler::resourceFilesCopied, this,
                    &CInstallationController::resourceFilesCopied,
                    Qt::ConnectionType(EngineConnection() | Qt::UniqueConnection));
            unpacker->CopyInstallerExecutable(m_unpackRoot, false);
            resources->StartResourceCopy(0, m_unpackRoot, QString());
        }
        return;
    }

    Report(&CInstallationController::graphicFolderDetected, InstallerFolder(m_unpackRoot, kGraphicFolder));
    pkgInfo_t *main = nullptr;
    if (!settings->GetPackage(settings->GetMainPackageIndex(), main) || !main) {
        Report(&CInstallationController::operationTypeDetected, OPERATION_INIT_FAILED);
        return;
    }
    // The installed language, for the runs on the installed suite only: an
    // unpack alone needs nothing of the store, and reads none of it.
    int languageId = -1;
    switch (mode) {
    case STARTUP_SAME_PRODUCT:
        settings->GetInstalledLanguage(main->productCode, languageId);
        Report(&CInstallationController::operationTypeDetected, OPERATION_MAINTENANCE);
        Report(&CInstallationController::languageDetected, uint(languageId));
        break;
    case STARTUP_SAME_VERSION_OTHER_PRODUCT:
        settings->GetInstalledLanguage(main->productCode, languageId);
        Report(&CInstallationController::operationTypeDetected, OPERATION_UNINSTALL);
        Report(&CInstallationController::languageDetected, uint(languageId));
        break;
    case STARTUP_FORCED_UNPACK:
        ForcedUnpack();
        break;
    default:
        Report(&CInstallationController::unknownStartupMode);
        break;
    }
}

bool CInstallationController::ReadInstalledProducts(quint8 &mode, const QString &graphicFolder)
{
    // A forced removal and the web-update check go by what is installed as
    // well; for them the answer tells whether it can be read, and for the
    // removal whether a newer version stands in the suite's place.
    if (mode != 0 && mode != STARTUP_SAME_VERSION_OTHER_PRODUCT && mode != STARTUP_WEB_UPDATE_CHECK)
        return true;
    CInstallationPackageHandler *handler = PackageHandler();
    const quint8 installed = handler->GetStartUpMode(Settings());
    if (mode == 0)
        mode = installed;
    // A removal of a suite that a newer version replaced takes nothing:
    // the run says that a newer version is installed, as a run without /X
    // does (the newer main package is not this setup's to remove, and its
    // hidden packages are its own).
    else if (mode == STARTUP_SAME_VERSION_OTHER_PRODUCT && installed == STARTUP_NEWER_INSTALLED)
        mode = installed;
    if (mode != STARTUP_WEB_UPDATE_CHECK)
        return !EndOnQueryFailure(graphicFolder);
    const long failure = handler->TakeQueryFailure();
    if (failure == 0)
        return true;
    // No check can take place: the window ends the run as one that did
    // not, and the line says why, so it is always written.
    m_storeUnreadable = true;
    platform::session()->OutputDebugString(
        QStringLiteral("CInstallationController::InitCommand() the check cannot take place, the installed products "
                       "cannot be read: %1 (%2)\n")
            .arg(platform::system()->FormatMessage(quint32(failure)).trimmed())
            .arg(failure));
    m_startUpMode = mode;
    Report(&CInstallationController::operationTypeDetected, OPERATION_WEB_UPDATE_CHECK);
    return false;
}

bool CInstallationController::TakeInstanceLock(quint8 mode)
{
    const long result = m_instanceLock.tryLock();
    if (result == platform::ERROR_SUCCESS)
        return true;
    // In the run's language, as the window's own words around it.
    const QString cause = CRootRefusals::Text(m_instanceLock.failure());
    SetFailureCause(uint(result), cause);
    m_lockRefused = true;
    const QString text = QStringList{platform::system()->FormatMessage(uint(result)), cause}.join(QLatin1Char(' '));
    const QString line = QStringLiteral("CInstallationController::InitCommand() the run cannot start: %1 (%2)")
                             .arg(text.trimmed())
                             .arg(result);
    if (mode == STARTUP_WEB_UPDATE_CHECK) {
        // The check writes into the cache too (the teasers, the rewritten
        // configuration), so it waits its turn like any run: it checks
        // nothing, and the window ends it as a check that did not take
        // place. The line says why, so it is always written.
        platform::session()->OutputDebugString(line + QLatin1Char('\n'));
        m_startUpMode = mode;
        Report(&CInstallationController::operationTypeDetected, OPERATION_WEB_UPDATE_CHECK);
        return false;
    }
    // The window reports the failure, in its own style, as it reports every
    // failure of the start-up: the graphic folder comes first. The folder
    // is only named, not made.
    TraceLine(line);
    Report(&CInstallationController::graphicFolderDetected, NamedGraphicFolder());
    Report(&CInstallationController::fatalError, uint(result));
    return false;
}

uint CInstallationController::GetFailureCause(QString *cause)
{
    QMutexLocker lock(&m_queueMutex);
    if (cause)
        *cause = m_failureCause;
    return m_failureCode;
}

bool CInstallationController::TakeCachedConfiguration(const CUnicodeLineBuffer &payload, CUnicodeLineBuffer &cached,
                                                      QString &folder, QStringList &updatedFolders)
{
    CInstallationPackageHandler *handler = PackageHandler();
    if (!handler)
        return false;
    CInstallationSettings fromPayload;
    CUnicodeLineBuffer payloadText(payload.Data());
    fromPayload.LoadSettings(payloadText);
    // Nothing is read where the system cannot give the folder the cache lies
    // in; the start-up then ends with the cause.
    QString root;
    QString cacheRoot;
    if (!GetUnpackRoot(root, &fromPayload) || !GetCacheRoot(cacheRoot))
        return false;
    // Only a cache that is this user's alone is read (it does not exist
    // before the first run).
    uint refused = 0;
    if (root == cacheRoot || !confined::isFolder(cacheRoot) || !CacheFolderProblem(cacheRoot, true, &refused).isEmpty())
        return false;
    // Only a plain file is read, and nothing in its place makes the read
    // wait. One beyond the bound is not read: the payload's configuration
    // stays in use.
    const QString path = ConfigurationPath(root);
    QByteArray bytes;
    if (!confined::readFile(path, &bytes, CUnpacker::kMaxConfigurationFileBytes)) {
        if (errno == EFBIG)
            CUnpacker::RefuseConfiguration(path);
        return false;
    }
    if (bytes.isEmpty() || bytes == payload.Data())
        return false;
    // An unpack alone unpacks the payload as it is, and reads no store to
    // tell whether the cache's configuration describes what is installed.
    fromPayload.ParseCommandLine();
    uninstallMode_t uninstallMode = UNINSTALL_MODE_NO;
    QString unpackTarget;
    if (!fromPayload.IsForcedUninstall(uninstallMode) && fromPayload.IsForcedUnpack(unpackTarget))
        return false;
    CInstallationSettings fromCache;
    CUnicodeLineBuffer cacheText(bytes);
    fromCache.LoadSettings(cacheText);

    // The packages whose description the web update changed: the payload's
    // version of none of them is installed, and the cache's version of at
    // least one is. Anything else that differs (another build of the
    // installer, an edited copy) leaves the payload's configuration in use.
    QStringList folders;
    bool cachedInstalled = false;
    for (uint i = 0; i < fromCache.GetNumberOfPackages(); ++i) {
        pkgInfo_t *now = nullptr;
        if (!fromCache.GetPackage(i, now) || !now)
            continue;
        pkgInfo_t *before = nullptr;
        for (uint j = 0; j < fromPayload.GetNumberOfPackages() && !before; ++j) {
            pkgInfo_t *candidate = nullptr;
            if (fromPayload.GetPackage(j, candidate) && candidate && candidate->packageNumber == now->packageNumber)
                before = candidate;
        }
        if (!before)
            return false;
        if (before->productCode == now->productCode)
            continue;
        if (before->upgradeCode.compare(now->upgradeCode, Qt::CaseInsensitive) != 0
            || !IsSinglePathComponent(now->packageDirectory))
            return false;
        QList<installedProductInfo_t> products;
        handler->GetInstalledProduct(now->upgradeCode, products);
        for (const installedProductInfo_t &product : std::as_const(products)) {
            if (product.productCode.compare(before->productCode, Qt::CaseInsensitive) == 0)
                return false;
            if (product.productCode.compare(now->productCode, Qt::CaseInsensitive) == 0)
                cachedInstalled = true;
        }
        folders.append(now->packageDirectory);
    }
    if (!cachedInstalled)
        return false;
    TraceLine(QStringLiteral("CInstallationController: the cached configuration describes what is installed: ")
              + path);
    cached = CUnicodeLineBuffer(bytes);
    folder = root;
    updatedFolders = folders;
    return true;
}

void CInstallationController::KeepUpdatedPackageFiles(const QStringList &folders)
{
    // The payload's older copies of these packages must not replace the
    // downloaded files in the cache when a package's folder is unpacked.
    QMap<QString, QStringList> kept;
    for (const QString &folder : folders) {
        const QString setup = PackageSetupFolder(m_unpackRoot, folder);
        QList<confined::Entry> entries;
        confined::list(setup, &entries);
        QStringList files;
        for (const confined::Entry &entry : std::as_const(entries)) {
            if (entry.isFile())
                files.append(entry.name);
        }
        kept[folder] = files;
    }
    QMutexLocker lock(&m_queueMutex);
    m_downloadedFiles = kept;
}

void CInstallationController::UnpackAllCommand()
{
    if (CUnpacker *unpacker = Unpacker())
        unpacker->UnpackAll();
}

void CInstallationController::unpackReady(bool ok)
{
    if (m_startUpMode & STARTUP_FORCED_UNPACK) {
        // A forced unpack that did not write everything is a failure, not
        // a finished unpack.
        if (ok)
            Report(&CInstallationController::forcedUnpackFinished);
        else
            Report(&CInstallationController::fatalError, UnpackFailure());
        return;
    }
    Report(&CInstallationController::filecopyFinished, ok);
}

void CInstallationController::resourceFilesCopied(bool ok)
{
    CTraceScope trace(QStringLiteral("CInstallationController::resourceFilesCopied()"));
    Report(&CInstallationController::graphicFolderDetected, InstallerFolder(GetUnpackFolder(), kGraphicFolder));
    Report(&CInstallationController::filecopyFinished, ok);
    if (!ok) {
        // Without its language files, licence texts and teasers the run
        // cannot go on; it must not be reported as ready to install.
        Report(&CInstallationController::fatalError, UnpackFailure());
        return;
    }

    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    if (!settings || !handler)
        return;
    pkgInfo_t *main = nullptr;

    if (m_startUpMode & STARTUP_NEWER_INSTALLED) {
        int languageId = -1;
        if (settings->GetPackage(settings->GetMainPackageIndex(), main) && main)
            settings->GetInstalledLanguage(main->productCode, languageId);
        uint language = uint(languageId);
        if (languageId == -1)
            GetDefaultLanguageID(language);
        Report(&CInstallationController::languageDetected, language);
        Report(&CInstallationController::newerVersionInstalled);
        return;
    }

    handler->UpdateToSystemVersion(settings);
    handler->UpdatePackageStates(settings, true);
    if (EndOnQueryFailure())
        return;
    main = nullptr;
    settings->GetPackage(settings->GetMainPackageIndex(), main);

    if (!handler->IsUserAnAdmin()) {
        Report(qOverload<uint>(&CInstallationController::initError), 20123);
        return;
    }

    osSupportInfo_t current;
    handler->GetCurrentOS(current);
    const bool is64 = handler->Is64BitWindows();
    if (settings->GetNumberOfSupportedOSs() > 0) {
        const platform_t platformNow = is64 ? PLATFORM_64 : PLATFORM_32;
        bool found = false;
        for (uint i = 0; i < settings->GetNumberOfSupportedOSs(); ++i) {
            osSupportInfo_t entry;
            if (!settings->GetOsSupport(i, entry))
                break;
            if (entry.targetOs != current.targetOs || entry.platform != platformNow)
                continue;
            found = true;
            if (current.requiredSpLevel < entry.requiredSpLevel) {
                Report(qOverload<uint, QString>(&CInstallationController::initError), 20127,
                       QString::number(entry.requiredSpLevel));
                return;
            }
            break;
        }
        if (!found) {
            Report(qOverload<uint>(&CInstallationController::initError), 20126);
            return;
        }
    } else if (main) {
        const bool systemListed = main->targetOSs.contains(current.targetOs);
        const bool wrongPlatform = (main->platform == PLATFORM_32 && is64) || (main->platform == PLATFORM_64 && !is64);
        if (!systemListed || wrongPlatform) {
            // An unsupported system stops here, whether or not the
            // configuration lists the supported systems.
            Report(qOverload<uint>(&CInstallationController::initError), 20126);
            return;
        }
    }

    for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (!settings->GetPackage(i, pkg) || !pkg)
            continue;
        QString name, version;
        const int blocked = handler->CheckForBlockingProducts(pkg, settings, name, version);
        // A product that cannot be read neither blocks nor is missing.
        if (EndOnQueryFailure())
            return;
        if (blocked == 2) {
            Report(qOverload<uint, QString>(&CInstallationController::initError), 20401, name);
            return;
        }
        if (blocked != 0) {
            Report(qOverload<uint, QString>(&CInstallationController::initError), 20185, name);
            return;
        }
        const bool required = handler->CheckForRequiredProducts(pkg, settings);
        if (EndOnQueryFailure())
            return;
        if (!required) {
            Report(qOverload<uint>(&CInstallationController::initError), 20245);
            return;
        }
    }

    if ((m_currentOS == TARGET_OS_WINVISTA || m_currentOS == TARGET_OS_WIN7) && settings->GetExecuteWMFCheck()
        && !IsMediaFrameworkInstalled())
        Report(qOverload<uint, QString>(&CInstallationController::initError), 23000,
               QLatin1String(kMediaFrameworkAddress));

    Report(&CInstallationController::operationTypeDetected, OPERATION_INSTALL);
}

bool CInstallationController::IsMediaFrameworkInstalled()
{
    TraceLine(QStringLiteral("Check if windows media framework is installed"));
    if (platform::system()->CreatePortableDeviceManager()) {
        TraceLine(QStringLiteral("Media framework is installed"));
        return true;
    }
    TraceLine(QStringLiteral("Media framework is not installed"));
    return false;
}
