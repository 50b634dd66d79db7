#include "installationcontroller.h"

#include "cachelayout.h"
#include "installationpackagehandler.h"
#include "resourcehandler.h"
#include "unpacker.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/msi/windowsinstaller.h"
#include "platform/threadstart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

// Operation lists, their steps and the overall progress of an operation.

namespace {

constexpr uint kProgressRange = 10000;

std::atomic<CInstallationController::UnpackAheadWaitObserver> g_unpackAheadWaitObserver{nullptr};

// A Windows Installer property value in double quotes, embedded quotes
// doubled, so that the value cannot end early and add properties.
QString QuotedValue(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The running program's file name; Windows Installer learns where the
// installer came from through it.
QString ProgramFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString ProgramFolder()
{
    return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

// Runs the clean-up of old installations when the configuration names a
// main package. The folder kept is the run's own unpack root, fixed at
// start-up: it holds what this run unpacked and downloaded, whatever product
// code the main package has by now (a web update may have changed it).
void CleanCache(CInstallationSettings *settings, CInstallationPackageHandler *handler, const QString &cacheRoot,
                const QString &unpackRoot)
{
    pkgInfo_t *main = nullptr;
    if (!settings || !handler || !settings->GetPackage(settings->GetMainPackageIndex(), main) || !main)
        return;
    QString keep = main->productCode;
    const QString root = WithTrailingSlash(cacheRoot);
    if (unpackRoot.startsWith(root)) {
        QString own = unpackRoot.mid(root.size());
        if (own.endsWith(QLatin1Char('/')))
            own.chop(1);
        if (!own.isEmpty() && !own.contains(QLatin1Char('/')))
            keep = own;
    }
    handler->CleanOldInstallations(cacheRoot, keep);
}

// The package a custom action belongs to: the one it was fitted to when the
// actions were fitted to the system, found by its segment number, because
// its product code may have changed since (a web update of the package, or
// the installed product's code taken for an uninstall).
pkgInfo_t *AffectedPackage(CInstallationSettings *settings, const customActionInfo_t &action)
{
    if (!settings)
        return nullptr;
    const bool byNumber = action.affectedPackageNumber >= 0;
    for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (!settings->GetPackage(i, pkg) || !pkg)
            continue;
        if (byNumber ? pkg->packageNumber == action.affectedPackageNumber
                     : pkg->productCode == action.affectedProductCode)
            return pkg;
    }
    return nullptr;
}

bool PackagePathPartsValid(const pkgInfo_t &pkg)
{
    if (IsSinglePathComponent(pkg.packageDirectory) && IsSinglePathComponent(pkg.packageName))
        return true;
    TraceLine(QStringLiteral("CInstallationController: package folder or file name refused: ")
              + pkg.packageDirectory + QLatin1Char(' ') + pkg.packageName);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Building the operation lists

void CInstallationController::InstallInitCommand()
{
    WaitForWebUpdateCheck();
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    // The packages downloaded in this run replace the payload's only when
    // the user went on with the download.
    if (UsesDownloadedPackages()) {
        uint code = 0;
        QString cause;
        if (!ApplyDownloadedPackages(&code, &cause)) {
            SetFailureCause(code, cause);
            EndWithFailure(code);
            return;
        }
    } else {
        DropDownloadedPackages();
    }
    if (settings && handler)
        handler->RemoveNotSelectedInstallations(settings);
    PlanAndStartOperation(OPERATION_INSTALL);
}

void CInstallationController::UninstallInitCommand()
{
    if (CInstallationSettings *settings = ReadPackageStates()) {
        // What the removal takes is decided before anything goes: a main
        // package of another version would answer "unknown product" only
        // after the hidden packages had been removed.
        if (EndOnMainPackageNotInstalled())
            return;
        const uint configured = settings->GetNumberOfPackages();
        NoteKeptAddOns(settings);
        PackageHandler()->RemoveNotAllowedUninstalls(settings);
        // Products that cannot be read are not "not installed": nothing is
        // left out of the removal, nothing removed, on the strength of it.
        if (EndOnQueryFailure())
            return;
        // No package of the suite is installed (an add-on is never one to
        // remove): nothing is removed, and the run does not pass for a
        // removal that took place.
        if (configured != 0 && settings->GetNumberOfPackages() == 0) {
            TraceLine(QStringLiteral("CInstallationController: no package of the suite is installed"));
            EndWithFailure(platform::ERROR_UNKNOWN_PRODUCT);
            return;
        }
    }
    // Packages are removed in the reverse of their configured order; an
    // uninstall runs the custom actions an earlier install left behind.
    PlanAndStartOperation(OPERATION_UNINSTALL);
}

void CInstallationController::RepairInitCommand()
{
    if (CInstallationSettings *settings = ReadPackageStates())
        PackageHandler()->RemoveNotAllowedRepairs(settings);
    PlanAndStartOperation(OPERATION_REPAIR);
}

CInstallationSettings *CInstallationController::ReadPackageStates()
{
    WaitForWebUpdateCheck();
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    if (!settings || !handler)
        return nullptr;
    handler->UpdateToSystemVersion(settings);
    handler->UpdatePackageStates(settings, false);
    return settings;
}

bool CInstallationController::EndOnMainPackageNotInstalled()
{
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    pkgInfo_t *main = nullptr;
    if (!settings || !handler || !settings->GetPackage(settings->GetMainPackageIndex(), main) || !main)
        return false;
    QList<installedProductInfo_t> installed;
    handler->GetInstalledProduct(main->upgradeCode, installed);
    if (EndOnQueryFailure())
        return true;
    if (installed.isEmpty())
        return false;
    for (const installedProductInfo_t &product : std::as_const(installed)) {
        if (product.productCode.compare(main->productCode, Qt::CaseInsensitive) == 0)
            return false;
    }
    const installedProductInfo_t &other = installed.first();
    const QString name = other.name.isEmpty() ? main->packageName : other.name;
    TraceLine(QStringLiteral("CInstallationController: the installed main package is another version: ")
              + other.productCode + QLatin1Char(' ') + other.version);
    SetFailureCause(platform::ERROR_UNKNOWN_PRODUCT,
                    tr("%1 %2 is installed, not the version %3 this setup removes; nothing was removed.",
                       "%1 = the name of the installed product, %2 = its version, %3 = the version of this setup")
                        .arg(name, other.version, main->version));
    EndWithFailure(platform::ERROR_UNKNOWN_PRODUCT);
    return true;
}

void CInstallationController::PlanAndStartOperation(int type)
{
    CInstallationSettings *settings = Settings();
    if (settings && PackageHandler()) {
        AppendPackageSteps(type == OPERATION_UNINSTALL);
        InsertCustomActions(type);
        const bool cleanBefore = (type == OPERATION_INSTALL && settings->GetCleanCacheBeforeInstallation())
            || (type == OPERATION_UNINSTALL && settings->GetCleanCacheBeforeUninstallation());
        if (cleanBefore)
            CleanOldInstallations();
    }
    if (EndOnQueryFailure())
        return;
    StartPlannedOperation(type, type != OPERATION_UNINSTALL);
}

void CInstallationController::CleanOldInstallations()
{
    if (m_cancelRequested)
        return;
    CInstallationPackageHandler *handler = PackageHandler();
    if (!handler)
        return;
    // Nothing is cleaned where the system no longer gives the cache's folder.
    QString cacheRoot;
    if (!GetCacheRoot(cacheRoot)) {
        TraceLine(QStringLiteral("CInstallationController::CleanOldInstallations() no cache folder to clean"));
        return;
    }
    // While the clean-up runs, a cancel reaches it through the handler.
    handler->ResetCancel();
    m_busy = true;
    if (m_cancelRequested)
        handler->CancelOperation();
    CleanCache(Settings(), handler, cacheRoot, m_unpackRoot);
    m_busy = false;
}

void CInstallationController::AppendPackageSteps(bool reverse)
{
    CInstallationSettings *settings = Settings();
    for (uint i = 0; settings && i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (!settings->GetPackage(i, pkg) || !pkg)
            continue;
        // The name its product is installed under as the operation starts,
        // for an outcome asked when the products can no longer be read.
        QString name;
        if (!pkg->productCode.isEmpty()
            && platform::windowsInstaller()->MsiGetProductInfo(pkg->productCode,
                                                               QStringLiteral("InstalledProductName"), &name)
                == platform::ERROR_SUCCESS
            && !name.isEmpty()) {
            QMutexLocker lock(&m_queueMutex);
            m_installedNamesAtStart.insert(pkg->productCode.toUpper(), name);
        }
        auto *step = new operationInfo_t{pkg->productCode, customActionInfo_t()};
        if (reverse)
            m_operations.prepend(step);
        else
            m_operations.append(step);
    }
}

void CInstallationController::StartPlannedOperation(int type, bool unpackCustomActions)
{
    if (m_cancelRequested) {
        EndWithCancel();
        return;
    }
    CUnpacker *unpacker = Unpacker();
    if (unpackCustomActions && unpacker && unpacker->IsPacked() && EndAfterUnpack(UnpackForPlannedSteps()))
        return;
    CInstallationSettings *settings = Settings();
    SetProgressSteps(settings ? settings->GetNumberOfPackages() : 0, type);
    execCurrentOperation();
}

void CInstallationController::ContinueCommand()
{
    if (!CheckAllOperationsDone())
        execCurrentOperation();
}

void CInstallationController::InsertCustomActions(int type)
{
    CInstallationSettings *settings = Settings();
    if (!settings)
        return;
    customActionPhase_t before = CA_PHASE_BEFORE_INSTALL;
    customActionPhase_t after = CA_PHASE_AFTER_INSTALL;
    if (type == OPERATION_UNINSTALL) {
        before = CA_PHASE_BEFORE_UNINSTALL;
        after = CA_PHASE_AFTER_UNINSTALL;
    } else if (type == OPERATION_REPAIR) {
        before = CA_PHASE_BEFORE_REPAIR;
        after = CA_PHASE_AFTER_REPAIR;
    }
    for (uint i = 0; i < settings->GetNumberOfCAs(before); ++i) {
        customActionInfo_t action;
        if (settings->GetCA(before, i, action))
            InsertCustomAction(action, true);
    }
    for (uint i = 0; i < settings->GetNumberOfCAs(after); ++i) {
        customActionInfo_t action;
        if (settings->GetCA(after, i, action))
            InsertCustomAction(action, false);
    }
}

void CInstallationController::InsertCustomAction(customActionInfo_t action, bool before)
{
    // The unpack root of the run (a web update may have changed the main
    // package's product code since).
    QString folder = m_unpackRoot;
    if (folder.isEmpty())
        GetUnpackRoot(folder, Settings());
    if (action.affectedProductCode.isEmpty()) {
        folder = InstallerFolder(folder, kCommonCustomActionsFolder);
        int position = 0;
        // A common action is a custom-action step without an affected
        // package; a package's own actions stay next to their package.
        auto isCommonAction = [this](int index) {
            const operationInfo_t *op = m_operations.at(index);
            return op->productCode.isEmpty() && op->customAction.affectedProductCode.isEmpty();
        };
        if (before) {
            // Behind the common actions at the front, ahead of everything else.
            while (position < m_operations.size() && isCommonAction(position))
                ++position;
        } else {
            // Directly behind the last step that is not a common action.
            position = int(m_operations.size());
            while (position > 0 && isCommonAction(position - 1))
                --position;
        }
        action.folder = folder;
        m_operations.insert(position, new operationInfo_t{QString(), action});
        return;
    }

    // A package that left the list (not selected, not to be removed) takes
    // its actions with it.
    const pkgInfo_t *pkg = AffectedPackage(Settings(), action);
    if (!pkg)
        return;
    action.affectedProductCode = pkg->productCode;
    int packageStep = -1;
    for (int i = 0; i < m_operations.size(); ++i) {
        if (m_operations.at(i)->productCode == action.affectedProductCode) {
            packageStep = i;
            break;
        }
    }
    if (packageStep < 0)
        return;
    if (!IsSinglePathComponent(pkg->packageDirectory)) {
        TraceLine(QStringLiteral("CInstallationController::InsertCustomAction() package folder refused: ")
                  + pkg->packageDirectory);
        return;
    }
    folder = PackageFolder(folder, pkg->packageDirectory) + kCustomActionsFolder;
    action.folder = folder;
    m_operations.insert(before ? packageStep : packageStep + 1, new operationInfo_t{QString(), action});
}

uint CInstallationController::CountTimedCustomActions(int type)
{
    CInstallationSettings *settings = Settings();
    if (!settings)
        return 0;
    customActionPhase_t phases[2] = {CA_PHASE_BEFORE_INSTALL, CA_PHASE_AFTER_INSTALL};
    if (type == OPERATION_UNINSTALL) {
        phases[0] = CA_PHASE_BEFORE_UNINSTALL;
        phases[1] = CA_PHASE_AFTER_UNINSTALL;
    } else if (type == OPERATION_REPAIR) {
        phases[0] = CA_PHASE_BEFORE_REPAIR;
        phases[1] = CA_PHASE_AFTER_REPAIR;
    }
    uint count = 0;
    for (customActionPhase_t phase : phases) {
        for (uint i = 0; i < settings->GetNumberOfCAs(phase); ++i) {
            customActionInfo_t action;
            if (settings->GetCA(phase, i, action) && action.estimatedDuration > 0)
                ++count;
        }
    }
    return count;
}

void CInstallationController::SetProgressSteps(uint packages, int type)
{
    m_stepCount = packages + CountTimedCustomActions(type);
}

// ---------------------------------------------------------------------------
// Running the steps

void CInstallationController::execCurrentOperation()
{
    if (m_cancelRequested) {
        EndWithCancel();
        return;
    }
    if (m_currentOperation >= m_operations.size()) {
        EndWithSuccess();
        return;
    }
    operationInfo_t *op = m_operations.at(m_currentOperation);
    if (op->productCode.isEmpty()) {
        StartCustomAction();
        return;
    }
    m_busy = true;
    const QString productCode = op->productCode;
    switch (m_operationType) {
    case OPERATION_INSTALL:
        if (!EndAfterUnpack(PreparePackageFilesOnce(productCode)))
            InstallOperation(productCode);
        break;
    case OPERATION_UNINSTALL:
        UninstallOperation(productCode);
        break;
    case OPERATION_REPAIR:
        if (!EndAfterUnpack(PreparePackageFilesOnce(productCode)))
            RepairOperation(productCode);
        break;
    default:
        m_busy = false;
        break;
    }
    // Handing a request over forgets a cancel the handler held: one that
    // came while the step was being prepared is passed on now, so that the
    // running call rolls back instead of finishing.
    QMutexLocker lock(&m_queueMutex);
    if (m_busy && m_cancelRequested && m_packageHandler)
        m_packageHandler->CancelOperation();
}

uint CInstallationController::UnpackFailure()
{
    CUnpacker *unpacker = Unpacker();
    const long error = unpacker ? unpacker->LastWriteError() : 0;
    const uint code = error != 0 ? uint(error) : uint(platform::ERROR_WRITE_FAULT);
    TraceLine(QStringLiteral("CInstallationController: unpacking failed, ec = ") + QString::number(code));
    // The person is told which file could not be written and what stands
    // in its way; for a link that leads out, which link to remove, as at
    // start-up.
    const QString file = unpacker ? unpacker->LastWriteFailure() : QString();
    if (code == ERROR_INSTALL_INVALID_DRIVE)
        SetFailureCause(code, InvalidDriveText(file));
    else if (!file.isEmpty())
        SetFailureCause(code, UnwrittenFileText(file));
    return code;
}

uint CInstallationController::UnpackForPlannedSteps()
{
    StopUnpackAhead();
    CUnpacker *unpacker = Unpacker();
    CInstallationSettings *settings = Settings();
    const CUnpacker::FileRequest commonActions{CUnpacker::FileRequest::Matching,
                                               FolderName(kCommonCustomActionsFolder)};
    // The files the steps will ask for, in the order they ask: the common
    // custom actions now, then each package's folder before its first step
    // (a package's own custom action may come before the package).
    QList<CUnpacker::FileRequest> requests{commonActions};
    QStringList productCodes;
    for (const operationInfo_t *op : std::as_const(m_operations)) {
        const QString productCode = op->productCode.isEmpty() ? op->customAction.affectedProductCode : op->productCode;
        pkgInfo_t *pkg = nullptr;
        if (productCode.isEmpty() || productCodes.contains(productCode) || m_preparedPackages.contains(productCode)
            || !settings || !settings->FindPackage(productCode, pkg) || !pkg || !PackagePathPartsValid(*pkg))
            continue;
        productCodes.append(productCode);
        requests.append({CUnpacker::FileRequest::PackageFolder, pkg->packageDirectory});
    }
    if (unpacker->FollowsPayloadOrder(requests)) {
        // Each step's unpack goes on where the one before stopped.
        return unpacker->UnpackMatchingFiles(commonActions.text) == CUnpacker::UNPACK_OK ? 0 : UnpackFailure();
    }
    // Asked for one by one, the packages would make the payload's solid
    // block be decoded again for each that lies behind the one before.
    TraceLine(QStringLiteral("CInstallationController: the packages are unpacked in one pass"));
    // Files the web update downloaded are newer than the payload's copies.
    KeepDownloadsFromUnpack();
    const int unpacked = unpacker->UnpackInOnePass(requests);
    if (unpacked != CUnpacker::UNPACK_OK)
        return UnpackFailure();
    for (const QString &productCode : std::as_const(productCodes))
        m_preparedPackages.insert(productCode);
    return 0;
}

bool CInstallationController::EndAfterUnpack(uint unpacked)
{
    if (m_cancelRequested) {
        EndWithCancel();
        return true;
    }
    if (unpacked != 0) {
        EndWithFailure(unpacked);
        return true;
    }
    return false;
}

uint CInstallationController::PreparePackageFilesOnce(const QString &productCode)
{
    // A package's before-action may already have brought its files.
    if (m_preparedPackages.contains(productCode))
        return 0;
    m_preparedPackages.insert(productCode);
    CInstallationSettings *settings = Settings();
    pkgInfo_t *pkg = nullptr;
    if (settings && settings->FindPackage(productCode, pkg) && pkg) {
        if (const std::optional<int> ahead = TakeUnpackedAhead(pkg->packageDirectory))
            return *ahead == CUnpacker::UNPACK_OK ? 0 : UnpackFailure();
    }
    StopUnpackAhead();
    return PreparePackageFiles(productCode, m_unpackRoot, ResourceHandler());
}

void CInstallationController::StartUnpackAhead()
{
    QMutexLocker lock(&m_unpackAheadMutex);
    CUnpacker *unpacker = Unpacker();
    CInstallationSettings *settings = Settings();
    if (m_unpackAhead.joinable() || !unpacker || !settings || !unpacker->IsPacked() || m_cancelRequested
        || (m_operationType != OPERATION_INSTALL && m_operationType != OPERATION_REPAIR))
        return;
    // The packages of the steps still to come, in their order; only where
    // each lies behind the one before in the payload, so that the decoding
    // goes on where the running step's unpack stopped.
    QStringList folders;
    QList<CUnpacker::FileRequest> requests;
    for (int i = m_currentOperation + 1; i < m_operations.size(); ++i) {
        const operationInfo_t *op = m_operations.at(i);
        pkgInfo_t *pkg = nullptr;
        if (op->productCode.isEmpty() || m_preparedPackages.contains(op->productCode)
            || !settings->FindPackage(op->productCode, pkg) || !pkg || !PackagePathPartsValid(*pkg)
            || folders.contains(pkg->packageDirectory) || m_unpackAheadFolders.contains(pkg->packageDirectory))
            continue;
        folders.append(pkg->packageDirectory);
        requests.append({CUnpacker::FileRequest::PackageFolder, pkg->packageDirectory});
    }
    if (folders.isEmpty() || !unpacker->FollowsPayloadOrder(requests))
        return;
    // Files the web update downloaded are newer than the payload's copies.
    KeepDownloadsFromUnpack();
    m_unpackAheadFolders += folders;
    m_unpackAheadStop = false;
    TraceLine(QStringLiteral("CInstallationController: unpacking ahead: ") + folders.join(QLatin1Char(',')));
    const bool started = platform::startThread(&m_unpackAhead, [this, unpacker, folders] {
        for (const QString &folder : folders) {
            if (m_unpackAheadStop)
                break;
            const int result = unpacker->UnpackPackageFolder(folder);
            m_unpackAheadResults.insert(folder, result);
            if (result != CUnpacker::UNPACK_OK)
                break;
        }
    });
    if (!started) {
        // No thread to be had: each step unpacks its own package, on this
        // thread, as where nothing is unpacked ahead.
        TraceLine(QStringLiteral("CInstallationController: no thread to unpack ahead; each step unpacks its own"));
        for (const QString &folder : std::as_const(folders))
            m_unpackAheadFolders.removeAll(folder);
    }
}

std::optional<int> CInstallationController::TakeUnpackedAhead(const QString &packageDirectory)
{
    QMutexLocker lock(&m_unpackAheadMutex);
    if (!m_unpackAheadFolders.contains(packageDirectory))
        return std::nullopt;
    if (m_unpackAhead.joinable()) {
        if (const UnpackAheadWaitObserver observer = g_unpackAheadWaitObserver.load())
            observer();
        m_unpackAhead.join();
    }
    // One that was not reached (a failure or a stop before it) is
    // unpacked by its own step.
    const auto found = m_unpackAheadResults.constFind(packageDirectory);
    if (found == m_unpackAheadResults.constEnd())
        return std::nullopt;
    m_unpackAheadFolders.removeAll(packageDirectory);
    return found.value();
}

void CInstallationController::SetUnpackAheadWaitObserver(UnpackAheadWaitObserver observer)
{
    g_unpackAheadWaitObserver.store(observer);
}

void CInstallationController::StopUnpackAhead(bool forget)
{
    QMutexLocker lock(&m_unpackAheadMutex);
    m_unpackAheadStop = true;
    if (m_unpackAhead.joinable())
        m_unpackAhead.join();
    if (forget) {
        m_unpackAheadFolders.clear();
        m_unpackAheadResults.clear();
    }
}

uint CInstallationController::PreparePackageFiles(const QString &productCode, const QString &unpackRoot,
                                                  CResourceHandler *resourceHandler)
{
    CInstallationSettings *settings = Settings();
    CUnpacker *unpacker = Unpacker();
    if (!settings || !resourceHandler || !unpacker)
        return 0;
    pkgInfo_t *pkg = nullptr;
    if (!settings->FindPackage(productCode, pkg) || !pkg || !PackagePathPartsValid(*pkg))
        return 0;
    // Files the web update downloaded are newer than the payload's copies.
    KeepDownloadsFromUnpack();
    uint result = 0;
    if (unpacker->IsPacked()) {
        // A package that did not unpack whole is not installed from what
        // came out: the operation ends with the unpack's failure.
        if (unpacker->UnpackPackageFolder(pkg->packageDirectory) != CUnpacker::UNPACK_OK)
            result = UnpackFailure();
    } else if (m_operationType == OPERATION_INSTALL || m_operationType == OPERATION_REPAIR) {
        // From the folder the program's other resources are copied from
        // (its own). The Setup folder's files (the package, its transforms,
        // the files beside it) are copied with the digest of the bytes
        // written, as an unpack takes it: they are installed only while
        // they hold them.
        QString root;
        resourceHandler->GetRoot(root);
        const QString packageFolder = PackageFolder(QString(), pkg->packageDirectory);
        for (QLatin1String sub : {kLanguageFolder, kGraphicFolder, kCustomActionsFolder, kSetupFolder}) {
            const QString relative = packageFolder + sub;
            resourceHandler->CopyFolder(resourceHandler, root + relative, unpackRoot + relative, sub == kSetupFolder);
        }
    }
    return result;
}

// The parts of a Windows Installer request that every operation shares.
struct CInstallationController::PackageRequest
{
    QString options;
    QString logFile;
};

bool CInstallationController::BuildRequest(const pkgInfo_t &pkg, bool withPatches, PackageRequest &request)
{
    CInstallationSettings *settings = Settings();
    if (!settings)
        return false;
    // The log lies in the unpack root, named after the package folder; a
    // folder name that is not one plain name could put it anywhere.
    if (!IsSinglePathComponent(pkg.packageDirectory)) {
        TraceLine(QStringLiteral("CInstallationController: package folder refused: ") + pkg.packageDirectory);
        return false;
    }
    request.options = settings->GetCommonCustomOptions() + QLatin1Char(' ') + pkg.customOptions;
    if (withPatches && !pkg.patchFiles.isEmpty())
        request.options += QStringLiteral(" PATCH=") + QuotedValue(pkg.patchFiles.join(QLatin1Char(';')));
    request.logFile = settings->IsLoggingOff() ? QString() : PackageLogPath(m_unpackRoot, pkg.packageDirectory);
    return true;
}

void CInstallationController::InstallOperation(const QString &productCode)
{
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    pkgInfo_t *pkg = nullptr;
    if (!settings || !handler || !settings->FindPackage(productCode, pkg) || !pkg || !PackagePathPartsValid(*pkg)) {
        // No request can start, so no result would ever end the step.
        EndWithFailure(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED);
        return;
    }
    PackageRequest request;
    if (!BuildRequest(*pkg, true, request)) {
        EndWithFailure(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED);
        return;
    }
    // Only the package the configuration describes is installed: a file
    // another product or version put at its name is refused, and so is any
    // other file than a download's own, held since its checks, and any
    // other bytes than the ones checked.
    QString packagePath;
    checkedPackage_t checked;
    if (!CheckedPackage(*pkg, tr("nothing of it was installed"), false, &packagePath, &checked))
        return;
    if (packagePath.isEmpty()) {
        EndWithFailure(platform::ERROR_INSTALL_PACKAGE_OPEN_FAILED);
        return;
    }
    QString transform;
    const uint language = GetLanguage();
    if (pkg->transformsRequired && language != 0xFFFFFFFFu)
        transform = PackageSetupFolder(m_unpackRoot, pkg->packageDirectory)
            + QString::asprintf("%d.mst", int(language));
    // A transform this run unpacked is applied as it unpacked it.
    CUnpacker *unpacker = transform.isEmpty() ? nullptr : Unpacker();
    if (unpacker && !(checked.transformDigest = unpacker->UnpackedDigest(transform)).isEmpty())
        checked.transform = transform;
    BeginProductStep(pkg->packageName, packagePath, pkg->productCode);
    handler->ExpectPackage(pkg->productCode, pkg->version, std::move(checked));
    handler->InstallPackage(packagePath, m_targetFolder, m_unpackRoot, ProgramFileName(), request.options, transform,
                            request.logFile);
    StartUnpackAhead();
}

void CInstallationController::UninstallOperation(const QString &productCode)
{
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    pkgInfo_t *pkg = nullptr;
    if (!settings || !handler || !settings->FindPackage(productCode, pkg) || !pkg) {
        EndWithFailure(platform::ERROR_UNKNOWN_PRODUCT);
        return;
    }
    PackageRequest request;
    if (!BuildRequest(*pkg, false, request)) {
        EndWithFailure(platform::ERROR_BAD_CONFIGURATION);
        return;
    }
    // The name the user knows the product by, for a removal that is
    // cancelled after this step ended.
    QString name = pkg->packageName;
    QList<installedProductInfo_t> installed;
    if (handler->GetInstalledProduct(pkg->upgradeCode, installed)) {
        for (const installedProductInfo_t &product : std::as_const(installed)) {
            if (product.productCode.compare(pkg->productCode, Qt::CaseInsensitive) == 0 && !product.name.isEmpty())
                name = product.name;
        }
    }
    BeginProductStep(name);
    handler->UninstallPackage(pkg->productCode, ProgramFolder(), request.options, ProgramFileName(),
                              request.logFile);
}

void CInstallationController::RepairOperation(const QString &productCode)
{
    CInstallationSettings *settings = Settings();
    CInstallationPackageHandler *handler = PackageHandler();
    pkgInfo_t *pkg = nullptr;
    if (!settings || !handler || !settings->FindPackage(productCode, pkg) || !pkg) {
        // Nothing of this package to repair: the others still are.
        StepDone();
        return;
    }
    switch (pkg->installedState) {
    case 2: {
        PackageRequest request;
        if (!BuildRequest(*pkg, false, request)) {
            EndWithFailure(platform::ERROR_BAD_CONFIGURATION);
            break;
        }
        // The repair reads the package the configuration names, as it was
        // checked, where it stands.
        QString packagePath;
        checkedPackage_t checked;
        if (!CheckedPackage(*pkg, tr("nothing was repaired from it"), true, &packagePath, &checked))
            break;
        // The package's own name for the product is the one its checked
        // copy gives it, looked up when the name is asked for.
        BeginProductStep(pkg->packageName, UnpackedPackagePath(*pkg), pkg->productCode);
        handler->ExpectRepairPackage(packagePath, pkg->productCode, pkg->version, std::move(checked));
        handler->RepairPackage(pkg->productCode, QString(), request.options, ProgramFolder(), ProgramFileName(),
                               request.logFile);
        StartUnpackAhead();
        break;
    }
    case 0:
    case 1:
        InstallOperation(productCode);
        break;
    default:
        // A newer version is installed: leave it alone and repair the rest.
        StepDone();
        break;
    }
}

void CInstallationController::StepDone()
{
    ++m_currentOperation;
    ++m_progressStepsDone;
    m_busy = false;
    queueNextOperation();
}

bool CInstallationController::CheckAllOperationsDone()
{
    if (m_currentOperation < m_operations.size())
        return false;
    CInstallationSettings *settings = Settings();
    long error = 0;
    if (m_operationType == OPERATION_INSTALL && !StoreRunLanguage(&error)) {
        // The install is not complete without its language: the run fails
        // with the registry's code, and what was installed stays, as after
        // a later package's failure; the window names the language as what
        // failed.
        m_languageNotStored = true;
        EndWithFailure(uint(error));
        return true;
    }
    if (settings
        && ((m_operationType == OPERATION_INSTALL && settings->GetCleanCacheAfterInstallation())
            || (m_operationType == OPERATION_UNINSTALL && settings->GetCleanCacheAfterUninstallation())))
        CleanOldInstallations();
    // A clean-up that could not tell what is installed deleted nothing; the
    // run says why.
    if (!EndOnQueryFailure())
        EndWithSuccess();
    return true;
}

// ---------------------------------------------------------------------------
// Results and progress (GUI thread)

void CInstallationController::progressReset(uint total)
{
    m_msiProgressTotal = total;
    m_caTicks = 0;
    // Only the first step that carries progress starts the bar anew.
    if (m_progressStepsDone == 0)
        Report(&CInstallationController::installProgressReset, 0, kProgressRange);
}

void CInstallationController::progress(uint current, bool forward)
{
    Q_UNUSED(forward)
    if (m_stepCount == 0 || m_msiProgressTotal == 0)
        return;
    const quint64 step = kProgressRange / m_stepCount;
    const quint64 within = qMin<quint64>(current, m_msiProgressTotal);
    quint64 value = within * step / m_msiProgressTotal + quint64(m_progressStepsDone) * step;
    if (value > kProgressRange)
        value = kProgressRange;
    Report(&CInstallationController::installProgress, uint(value));
}

void CInstallationController::finish(bool rebootRequired)
{
    if (rebootRequired && (m_operationType == OPERATION_INSTALL || m_operationType == OPERATION_REPAIR))
        m_rebootRequired = true;
    NoteFinishedProduct();
    // The suite has its language from the first package an install puts
    // on: a run that ends before the last one (failed, cancelled, ended
    // from outside) leaves it stored for the next run on what stays.
    if (m_operationType == OPERATION_INSTALL)
        StoreRunLanguage();
    StepDone();
}

bool CInstallationController::StoreRunLanguage(long *error)
{
    if (error)
        *error = 0;
    const uint language = GetLanguage();
    if (language == 0xFFFFFFFFu || m_languageStored)
        return true;
    CInstallationSettings *settings = Settings();
    pkgInfo_t *main = nullptr;
    if (!settings || !settings->GetPackage(settings->GetMainPackageIndex(), main) || !main)
        return true;
    long failure = 0;
    if (!settings->SetInstalledLanguage(main->productCode, language, &failure) && failure != 0) {
        TraceLine(QStringLiteral("CInstallationController: the installed language could not be stored, ec = ")
                  + QString::number(failure));
        if (error)
            *error = failure;
        return false;
    }
    m_languageStored = true;
    return true;
}

void CInstallationController::NoteKeptAddOns(CInstallationSettings *settings)
{
    QList<ProductStep> kept;
    for (uint i = 0; i < settings->GetNumberOfPackages(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (settings->GetPackage(i, pkg) && pkg && pkg->type == PKG_TYPE_ADDON && pkg->installedState != 0)
            kept.append(ProductStep{pkg->packageName, QString(), pkg->productCode});
    }
    QMutexLocker lock(&m_queueMutex);
    m_keptProducts = kept;
}

void CInstallationController::BeginProductStep(const QString &name, const QString &packagePath,
                                               const QString &productCode)
{
    QMutexLocker lock(&m_queueMutex);
    m_stepProduct = ProductStep{name, packagePath, productCode};
}

void CInstallationController::NoteFinishedProduct()
{
    QMutexLocker lock(&m_queueMutex);
    if (!m_stepProduct)
        return;
    m_finishedProducts.append(*m_stepProduct);
    m_stepProduct.reset();
    m_allFinished = true;
    for (int i = m_currentOperation + 1; i < m_operations.size(); ++i) {
        if (!m_operations.at(i)->productCode.isEmpty())
            m_allFinished = false;
    }
}

void CInstallationController::operationFailed(uint ec)
{
    m_busy = false;
    if (ec == platform::ERROR_INSTALL_USEREXIT) {
        EndWithCancel();
        return;
    }
    // A package that is not the one the configuration describes was
    // refused before Windows Installer saw it: the run says which file,
    // and why.
    QString refusal;
    CInstallationPackageHandler *handler = PackageHandler();
    if (handler && handler->TakePackageRefusal(&refusal) == ec && !refusal.isEmpty()) {
        // What the downloads of this run brought for packages it did not
        // install leaves the cache, which is as it was before them.
        PutBackCacheBeforeDownloads();
        SetFailureCause(ec, refusal);
        EndWithFailure(ec);
        return;
    }
    // The window was given the step's Windows Installer error already; the
    // code still ends what the window says of the failure.
    if (m_errorShown)
        SetFailureCause(ec, QString());
    EndWithFailure(m_errorShown ? 0 : ec);
}
