#include "installationcontroller.h"

#include "cachelayout.h"
#include "installationpackagehandler.h"
#include "resourcehandler.h"
#include "unpacker.h"

#include "config/installationsettings.h"
#include "config/pathrules.h"
#include "config/trace.h"
#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sealedcopy.h"
#include "platform/msi/windowsinstaller.h"
#include "platform/session/session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFileInfo>
#include <QMutexLocker>

#include <utility>

namespace {

void DebugText(const char *text)
{
    platform::session()->OutputDebugString(QString::fromLatin1(text));
}

} // namespace

// ---------------------------------------------------------------------------
// CEngineFactory

CEngineFactory::~CEngineFactory() = default;

std::unique_ptr<CUnpacker> CEngineFactory::CreateUnpacker()
{
    return std::make_unique<CUnpacker>();
}

std::unique_ptr<CInstallationSettings> CEngineFactory::CreateSettings()
{
    return std::make_unique<CInstallationSettings>();
}

std::unique_ptr<CInstallationPackageHandler> CEngineFactory::CreatePackageHandler()
{
    return std::make_unique<CInstallationPackageHandler>(nullptr, true);
}

std::unique_ptr<CResourceHandler> CEngineFactory::CreateResourceHandler(CUnpacker *unpacker)
{
    return std::make_unique<CResourceHandler>(unpacker);
}

// ---------------------------------------------------------------------------
// CCAWatch

CCAWatch::CCAWatch(CInstallationController *controller, int interval)
    : m_controller(controller)
    , m_interval(interval)
{
    connect(&m_timer, &QTimer::timeout, this, &CCAWatch::TimerTick);
}

void CCAWatch::Begin()
{
    if (isRunning())
        return;
    {
        QMutexLocker lock(&m_stopMutex);
        m_stopRequested = false;
    }
    start(QThread::InheritPriority);
    // A thread the system would not start is neither running nor finished:
    // the timer ticks instead, started on its own thread.
    if (!isRunning() && !isFinished() && m_controller) {
        {
            QMutexLocker lock(&m_stopMutex);
            m_timerStarted = true;
        }
        QMetaObject::invokeMethod(
            &m_timer,
            [this] {
                QMutexLocker lock(&m_stopMutex);
                if (!m_stopRequested)
                    m_timer.start(m_interval.load());
            },
            Qt::QueuedConnection);
    }
}

void CCAWatch::Stop()
{
    bool timerStarted = false;
    {
        QMutexLocker lock(&m_stopMutex);
        m_stopRequested = true;
        m_stopCondition.wakeAll();
        timerStarted = std::exchange(m_timerStarted, false);
    }
    if (timerStarted && QThread::currentThread() == m_timer.thread())
        m_timer.stop();
    else if (timerStarted)
        QMetaObject::invokeMethod(&m_timer, &QTimer::stop, Qt::QueuedConnection);
    if (QThread::currentThread() != this)
        wait();
}

void CCAWatch::TimerTick()
{
    {
        QMutexLocker lock(&m_stopMutex);
        if (m_stopRequested) {
            m_timer.stop();
            return;
        }
    }
    emit notify();
}

void CCAWatch::run()
{
    if (!m_controller)
        return;
    QMutexLocker lock(&m_stopMutex);
    for (;;) {
        // Sleeps on the condition so that Stop ends the wait at once.
        QDeadlineTimer deadline(qint64(m_interval.load()));
        while (!m_stopRequested) {
            if (!m_stopCondition.wait(&m_stopMutex, deadline))
                break;
        }
        if (m_stopRequested)
            return;
        lock.unlock();
        emit notify();
        lock.relock();
    }
}

// ---------------------------------------------------------------------------
// CInstallationController: construction and the command loop

CInstallationController::CInstallationController()
    : CInstallationController(std::make_unique<CEngineFactory>())
{
}

CInstallationController::CInstallationController(std::unique_ptr<CEngineFactory> factory)
    : m_factory(factory ? std::move(factory) : std::make_unique<CEngineFactory>())
{
    m_caWatch = new CCAWatch(this, m_caTickMs);
    connect(m_caWatch, &CCAWatch::notify, this, &CInstallationController::caProgressEvent);
}

CInstallationController::~CInstallationController()
{
    // Served on this thread and not shut down: the engine objects go
    // first, in their order.
    if (m_servedHere)
        ReleaseEngineObjects();
    StopUnpackAhead();
    ClearOperations();
    if (m_caWatch) {
        m_caWatch->Stop();
        delete m_caWatch;
        m_caWatch = nullptr;
    }
}

void CInstallationController::customEvent(QEvent *event)
{
    if (event->type() == QEvent::User) {
        QThread::msleep(3000);
        event->accept();
        return;
    }
    QThread::customEvent(event);
}

void CInstallationController::Start()
{
    start(QThread::NormalPriority);
    // A thread the system would not start is neither running nor finished
    // (Qt has said so on the debug output): the engine's work is done on
    // this thread instead, each command served from its event loop.
    if (!isRunning() && !isFinished()) {
        TraceLine(QStringLiteral("CInstallationController: no thread for the engine; its commands are served on "
                                 "the thread that started it"));
        m_servedHere = true;
        MakeEngineObjects();
    }
    QueueCommand(CMD_INIT);
}

void CInstallationController::QueueCommand(int code)
{
    QMutexLocker lock(&m_queueMutex);
    m_commands.append(code);
    WakeQueue();
}

void CInstallationController::WakeQueue()
{
    m_queueCondition.wakeOne();
    if (m_servedHere)
        QMetaObject::invokeMethod(this, &CInstallationController::ServeHere, Qt::QueuedConnection);
}

void CInstallationController::ServeHere()
{
    if (m_servingHere)
        return;
    int code = CMD_EXIT;
    {
        QMutexLocker lock(&m_queueMutex);
        // Shutdown() leaves CMD_EXIT first: nothing is served after it.
        if (m_commands.isEmpty() || m_commands.first() == CMD_EXIT)
            return;
        code = m_commands.takeFirst();
    }
    m_servingHere = true;
    m_commandWaitDepth = EventWaitDepth();
    HandleCommand(code);
    m_servingHere = false;
    QMutexLocker lock(&m_queueMutex);
    if (!m_commands.isEmpty())
        WakeQueue();
}

void CInstallationController::MakeEngineObjects()
{
    m_ownedUnpacker = m_factory->CreateUnpacker();
    m_ownedSettings = m_factory->CreateSettings();
    m_ownedPackageHandler = m_factory->CreatePackageHandler();
    m_ownedResourceHandler = m_factory->CreateResourceHandler(m_ownedUnpacker.get());
    {
        QMutexLocker lock(&m_queueMutex);
        m_unpacker = m_ownedUnpacker.get();
        m_settings = m_ownedSettings.get();
        m_packageHandler = m_ownedPackageHandler.get();
        m_resourceHandler = m_ownedResourceHandler.get();
    }
    m_currentOS = m_ownedPackageHandler ? m_ownedPackageHandler->GetCurrentOS() : 0;

    ConnectEngineObjects();
}

void CInstallationController::ReleaseEngineObjects()
{
    // Nothing may reach the objects once they are gone.
    {
        QMutexLocker lock(&m_queueMutex);
        m_resourceHandler = nullptr;
        m_packageHandler = nullptr;
        m_settings = nullptr;
        m_unpacker = nullptr;
    }
    m_ownedResourceHandler.reset();
    m_ownedPackageHandler.reset();
    m_ownedSettings.reset();
    m_ownedUnpacker.reset();
}

void CInstallationController::run()
{
    MakeEngineObjects();

    for (;;) {
        int code = CMD_EXIT;
        {
            QMutexLocker lock(&m_queueMutex);
            while (m_commands.isEmpty())
                m_queueCondition.wait(&m_queueMutex);
            code = m_commands.takeFirst();
        }
        if (code == CMD_EXIT)
            break;
        HandleCommand(code);
    }

    ReleaseEngineObjects();
}

Qt::ConnectionType CInstallationController::EngineConnection() const
{
    return m_servedHere ? Qt::QueuedConnection : Qt::AutoConnection;
}

void CInstallationController::ConnectEngineObjects()
{
    const Qt::ConnectionType type = EngineConnection();
    if (CUnpacker *unpacker = Unpacker()) {
        connect(unpacker, &CUnpacker::unpackAllStart, this, &CInstallationController::filecopyStart, type);
        connect(unpacker, &CUnpacker::unpackAllProgress, this, &CInstallationController::filecopyProgress, type);
        connect(unpacker, &CUnpacker::unpackAllFinished, this, &CInstallationController::unpackReady, type);
    }
    if (CInstallationPackageHandler *handler = PackageHandler()) {
        connect(handler, &CInstallationPackageHandler::progressReset, this, &CInstallationController::progressReset,
                type);
        connect(handler, &CInstallationPackageHandler::progress, this, &CInstallationController::progress, type);
        connect(handler, &CInstallationPackageHandler::finish, this, &CInstallationController::finish, type);
        connect(handler, &CInstallationPackageHandler::operationFailed, this,
                &CInstallationController::operationFailed, type);
        qRegisterMetaType<errorInfo_t *>("errorInfo_t");
        connect(handler, &CInstallationPackageHandler::userError, this, &CInstallationController::userError, type);
        connect(handler, &CInstallationPackageHandler::caComplete, this, &CInstallationController::caComplete, type);
    }
    connect(&m_webUpdate, &CWebUpdateCore::checkUpdateFinished, this,
            &CInstallationController::checkUpdateFinished, Qt::UniqueConnection);
    connect(&m_webUpdate, &CWebUpdateCore::downloadProgress, this, &CInstallationController::downloadProgress,
            Qt::UniqueConnection);
    connect(&m_webUpdate, &CWebUpdateCore::downloadStatus, this, &CInstallationController::downloadStatus,
            Qt::UniqueConnection);
    connect(&m_webUpdate, &CWebUpdateCore::downloadTimer, this, &CInstallationController::downloadTimer,
            Qt::UniqueConnection);
    connect(&m_webUpdate, &CWebUpdateCore::downloadTeasers, this, &CInstallationController::downloadTeasers,
            Qt::UniqueConnection);
}

void CInstallationController::HandleCommand(int code)
{
    switch (code) {
    case CMD_INIT:
        InitCommand();
        break;
    case CMD_UNPACK_ALL:
        UnpackAllCommand();
        break;
    case CMD_INSTALL_INIT:
        DebugText("installInit\n");
        InstallInitCommand();
        break;
    case CMD_UNINSTALL_INIT:
        DebugText("uninstallInit\n");
        UninstallInitCommand();
        break;
    case CMD_REPAIR_INIT:
        DebugText("repairInit\n");
        RepairInitCommand();
        break;
    case CMD_INSTALL_CONTINUE:
    case CMD_UNINSTALL_CONTINUE:
    case CMD_REPAIR_CONTINUE:
        DebugText("operContinue\n");
        ContinueCommand();
        break;
    default:
        break;
    }
}

bool CInstallationController::Shutdown(unsigned long msecs)
{
    QDeadlineTimer deadline{qint64(msecs)};
    // The web-update worker reads and extends the configuration model: it
    // must have stopped before the controller thread destroys the model.
    if (!m_webUpdate.Stop(qMax<qint64>(0, deadline.remainingTime())))
        return false;
    {
        QMutexLocker lock(&m_queueMutex);
        m_cancelRequested = true;
        if (m_packageHandler && m_busy)
            m_packageHandler->CancelOperation();
        if (m_downloading)
            m_webUpdate.Cancel();
        // Leave the loop before any command still waiting.
        m_commands.prepend(CMD_EXIT);
        m_queueCondition.wakeOne();
        // The stopped check reports nothing more.
        m_wuCheckRunning = false;
        m_wuCheckCondition.wakeAll();
    }
    m_caWatchActive = false;
    m_caWatch->Stop();
    if (m_servedHere) {
        // Served on this thread: the objects go here, but not under a
        // command that is still served (it waits for this thread's events
        // below this call) and would use them afterwards.
        if (m_servingHere)
            return false;
        ReleaseEngineObjects();
    } else if (isRunning() && !wait(deadline)) {
        return false;
    }
    // A downloaded installer that was not started, and downloaded package
    // files that no install took, are of no use once the run ends.
    DropDownloadedInstaller();
    DropDownloadedPackages();
    // As a rollback of Windows Installer takes away the empty folder it
    // took over, a run that did not succeed takes away the target folder it
    // made while nothing is in it: one that failed (Windows Installer
    // refused to start, say), and one cancelled at any moment, before its
    // first package's call made anything in it or after that call's
    // rollback.
    if (!m_runSucceeded)
        RemoveUnusedTargetFolder();
    return true;
}

CInstallationSettings *CInstallationController::Settings()
{
    return ReadQueued(m_settings);
}

CInstallationPackageHandler *CInstallationController::PackageHandler()
{
    return ReadQueued(m_packageHandler);
}

CUnpacker *CInstallationController::Unpacker()
{
    return ReadQueued(m_unpacker);
}

CResourceHandler *CInstallationController::ResourceHandler()
{
    return ReadQueued(m_resourceHandler);
}

// ---------------------------------------------------------------------------
// Operations started and cancelled by the window

void CInstallationController::StartOperation(int type)
{
    TraceLine(QStringLiteral("CInstallationController::StartOperation() type = ") + QString::number(type));
    if (m_operationActive) {
        // The controller thread may still walk the list; it must not be freed.
        TraceLine(QStringLiteral("CInstallationController::StartOperation() refused, an operation is running"));
        return;
    }
    StopUnpackAhead(true);
    QMutexLocker lock(&m_queueMutex);
    m_cancelRequested = false;
    m_errorShown = false;
    m_busy = false;
    m_currentOperation = 0;
    m_progressStepsDone = 0;
    m_stepCount = 0;
    m_preparedPackages.clear();
    m_stepProduct.reset();
    m_finishedProducts.clear();
    m_allFinished = false;
    m_languageNotStored = false;
    m_languageStored = false;
    m_keptProducts.clear();
    m_installedNamesAtStart.clear();
    // A failure named for an earlier operation says nothing of this one.
    m_failureCode = 0;
    m_failureCause.clear();
    m_operationType = operationType(type);
    for (operationInfo_t *op : std::as_const(m_operations))
        delete op;
    m_operations.clear();
    int code = CMD_EXIT;
    switch (type) {
    case OPERATION_INSTALL:
        code = CMD_INSTALL_INIT;
        break;
    case OPERATION_UNINSTALL:
        code = CMD_UNINSTALL_INIT;
        break;
    case OPERATION_REPAIR:
        code = CMD_REPAIR_INIT;
        break;
    default:
        break;
    }
    if (code != CMD_EXIT) {
        m_operationActive = true;
        m_commands.append(code);
    }
    WakeQueue();
}

void CInstallationController::CancelOperation()
{
    TraceLine(QStringLiteral("CInstallationController::CancelOperation()"));
    bool reportNow = false;
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_downloading) {
            TraceLine(QStringLiteral("CInstallationController::CancelOperation() wu ongoing"));
            m_webUpdate.Cancel();
        } else if (m_busy) {
            TraceLine(QStringLiteral("CInstallationController::CancelOperation() pkgHandler in progress"));
            if (m_packageHandler)
                m_packageHandler->CancelOperation();
        } else {
            TraceLine(QStringLiteral("CInstallationController::CancelOperation() in idle"));
            // While an operation is between steps or runs a custom action, the
            // step that ends next reports the cancel; reporting it here too
            // would end the operation twice.
            reportNow = !m_operationActive;
        }
        m_cancelRequested = true;
    }
    if (reportNow)
        Report(&CInstallationController::installCanceled);
}

void CInstallationController::queueNextOperation()
{
    if (m_cancelRequested) {
        EndWithCancel();
        return;
    }
    QMutexLocker lock(&m_queueMutex);
    switch (m_operationType) {
    case OPERATION_INSTALL:
        m_commands.append(CMD_INSTALL_CONTINUE);
        break;
    case OPERATION_UNINSTALL:
        m_commands.append(CMD_UNINSTALL_CONTINUE);
        break;
    case OPERATION_REPAIR:
        m_commands.append(CMD_REPAIR_CONTINUE);
        break;
    default:
        return;
    }
    WakeQueue();
}

void CInstallationController::EndWithSuccess()
{
    // Nothing of the unpacker runs on once the operation ended.
    StopUnpackAhead();
    m_busy = false;
    if (m_operationActive.exchange(false)) {
        m_runSucceeded = true;
        Report(&CInstallationController::installEnd, true);
    }
}

void CInstallationController::EndWithCancel()
{
    // Nothing of the unpacker runs on once the operation ended.
    StopUnpackAhead();
    m_busy = false;
    if (m_operationActive.exchange(false))
        Report(&CInstallationController::installCanceled);
}

void CInstallationController::EndWithFailure(uint ec)
{
    // Nothing of the unpacker runs on once the operation ended.
    StopUnpackAhead();
    m_busy = false;
    if (m_operationActive.exchange(false))
        Report(&CInstallationController::fatalError, ec);
}

bool CInstallationController::EndOnQueryFailure(const QString &graphicFolder)
{
    CInstallationPackageHandler *handler = PackageHandler();
    long failure = handler ? handler->TakeQueryFailure() : 0;
    if (failure == 0)
        return false;
    TraceLine(QStringLiteral("CInstallationController: the installed products cannot be read, ec = ")
              + QString::number(failure));
    // What keeps Windows Installer from answering a query (a folder in the
    // way of what it sets aside, a journal it cannot undo) is named in its
    // error record, and keeps an install, a repair or a removal from
    // starting as well: the run ends with the code an operation gets for
    // it, and the one message says what stands in the way.
    QString cause;
    if (failure == platform::ERROR_BAD_CONFIGURATION
        && platform::windowsInstaller()->MsiGetLastErrorRecord(&cause) == failure && !cause.isEmpty()) {
        failure = platform::ERROR_INSTALL_FAILURE;
        SetFailureCause(uint(failure), cause);
    }
    if (m_operationActive) {
        EndWithFailure(uint(failure));
        return true;
    }
    if (!graphicFolder.isEmpty())
        Report(&CInstallationController::graphicFolderDetected, graphicFolder);
    Report(&CInstallationController::fatalError, uint(failure));
    return true;
}

void CInstallationController::ClearOperations()
{
    QMutexLocker lock(&m_queueMutex);
    for (operationInfo_t *op : std::as_const(m_operations))
        delete op;
    m_operations.clear();
}

void CInstallationController::ForcedUnpack()
{
    QueueCommand(CMD_UNPACK_ALL);
}

// ---------------------------------------------------------------------------
// Queries of the window

void CInstallationController::setLanguage(uint language)
{
    WriteQueued(m_languageId, language);
}

uint CInstallationController::GetLanguage()
{
    return ReadQueued(m_languageId);
}

void CInstallationController::SetUnpackFolder(const QString &folder)
{
    WriteQueued(m_unpackFolder, folder);
}

QString CInstallationController::GetUnpackFolder()
{
    return ReadQueued(m_unpackFolder);
}

void CInstallationController::GetSilentMode(installerSilentMode_t &mode)
{
    QMutexLocker lock(&m_queueMutex);
    if (m_settings)
        m_settings->GetSilentMode(mode);
}

bool CInstallationController::IsWebUpdateEnabled()
{
    CInstallationSettings *settings = Settings();
    if (!settings)
        return false;
    QString enabled, timeout, url;
    settings->GetWebUpdateSettings(enabled, timeout, url);
    return enabled == QLatin1String("1");
}

bool CInstallationController::IsStartedByUpdater()
{
    CInstallationSettings *settings = Settings();
    return settings && settings->IsStartedByUpdater();
}

bool CInstallationController::IsRebootRequired() const
{
    return m_rebootRequired;
}

bool CInstallationController::IsWebUpdateCheckFailed() const
{
    return m_wuCheckFailed;
}

bool CInstallationController::IsWebUpdateCheckImpossible() const
{
    return m_checkDisabled || m_lockRefused || m_storeUnreadable || m_folderRefused;
}

operationOutcome_t CInstallationController::GetOperationOutcome()
{
    // The operation has ended: its list stays as it was until the next
    // one starts.
    operationOutcome_t outcome;
    std::optional<ProductStep> step;
    QList<ProductStep> finished;
    QList<ProductStep> kept;
    QStringList productCodes;
    {
        QMutexLocker lock(&m_queueMutex);
        outcome.operation = m_operationType;
        outcome.allFinished = m_allFinished;
        step = m_stepProduct;
        finished = m_finishedProducts;
        kept = m_keptProducts;
        for (int i = m_currentOperation; i < m_operations.size(); ++i) {
            if (!m_operations.at(i)->productCode.isEmpty())
                productCodes.append(m_operations.at(i)->productCode);
        }
    }
    outcome.languageNotStored = m_languageNotStored;
    for (const ProductStep &product : std::as_const(finished))
        outcome.finished.append(ProductDisplayName(product.productCode, product.name));
    if (step)
        outcome.interrupted = ProductDisplayName(step->productCode, step->name);
    for (const ProductStep &product : std::as_const(kept))
        outcome.kept.append(ProductDisplayName(product.productCode, product.name));
    // A repair installs the products that are not installed: those it did
    // not install are missing still.
    const bool repair = outcome.operation == OPERATION_REPAIR;
    CInstallationSettings *settings = Settings();
    for (qsizetype i = 0; i < productCodes.size(); ++i) {
        pkgInfo_t *pkg = nullptr;
        if (!settings || !settings->FindPackage(productCodes.at(i), pkg) || !pkg)
            continue;
        const bool missing = repair && pkg->installedState == 0;
        // The step that had begun is the current one.
        if (i == 0 && step) {
            if (missing)
                outcome.missing.append(outcome.interrupted);
            continue;
        }
        QString name = ProductDisplayName(pkg->productCode, QString());
        if (name.isEmpty())
            name = UnpackedProductName(UnpackedPackagePath(*pkg));
        if (name.isEmpty())
            name = pkg->packageName;
        outcome.notReached.append(name);
        if (missing)
            outcome.missing.append(name);
    }
    return outcome;
}

QString CInstallationController::ProductDisplayName(const QString &productCode, const QString &fallback)
{
    if (productCode.isEmpty())
        return fallback;
    // Asked for a name only: a query that fails here is not one the
    // operation's end reports.
    QString name;
    if (platform::windowsInstaller()->MsiGetProductInfo(productCode, QStringLiteral("InstalledProductName"), &name)
            == platform::ERROR_SUCCESS
        && !name.isEmpty())
        return name;
    // The package's own name as its checked copy held it: the file at its
    // name may hold anything by now.
    CInstallationPackageHandler *handler = PackageHandler();
    if (handler && !(name = handler->CheckedProductName(productCode)).isEmpty())
        return name;
    {
        QMutexLocker lock(&m_queueMutex);
        name = m_installedNamesAtStart.value(productCode.toUpper());
    }
    return name.isEmpty() ? fallback : name;
}

QString CInstallationController::UnpackedProductName(const QString &path)
{
    // The package this run unpacked, as a copy whose bytes are the ones the
    // unpack recorded: the file at its name may hold anything by now.
    CUnpacker *unpacker = Unpacker();
    const QByteArray expected = unpacker && !path.isEmpty() ? unpacker->UnpackedDigest(path) : QByteArray();
    if (expected.isEmpty())
        return QString();
    const platform::confined::HeldFile held = platform::confined::openPlain(path);
    if (!held.isOpen())
        return QString();
    QByteArray digest;
    const platform::confined::HeldFile copy = platform::confined::sealedCopy(held.handle(), &digest);
    QString name;
    if (!copy.isOpen() || digest != expected
        || platform::windowsInstaller()->MsiGetProductProperty(copy.path(), QStringLiteral("ProductName"), &name)
            != platform::ERROR_SUCCESS)
        return QString();
    return name;
}

QString CInstallationController::UnpackedPackagePath(const pkgInfo_t &pkg) const
{
    if (m_unpackRoot.isEmpty() || !IsSinglePathComponent(pkg.packageDirectory)
        || !IsSinglePathComponent(pkg.packageName))
        return QString();
    return PackageSetupFolder(m_unpackRoot, pkg.packageDirectory) + pkg.packageName;
}

// ---------------------------------------------------------------------------
// Slots of the engine objects

void CInstallationController::userError(errorInfo_t *pError)
{
    m_errorShown = true;
    Report(&CInstallationController::installerError, pError);
}

void CInstallationController::cleanCacheComplete()
{
    m_cleanCacheCondition.wakeAll();
}

void CInstallationController::rebootRequested()
{
    m_rebootRequired = true;
}

void CInstallationController::checkUpdateFinished(int count, bool ok)
{
    m_updateCount = count;
    m_wuCheckFailed = !ok;
    // A product query of the check that could not be answered: the check
    // decided nothing (its client said why).
    if (m_webUpdate.GetQueryFailure() != 0)
        m_storeUnreadable = true;
    Report(&CInstallationController::wuFound, count > 0);
    // An operation that waits for the check may now change the package list.
    SetWebUpdateCheckRunning(false);
}

void CInstallationController::downloadProgress(int percent)
{
    Report(&CInstallationController::wuProgress, percent);
}

void CInstallationController::downloadTimer(int hours, int minutes, int seconds)
{
    Report(&CInstallationController::wuEstimatedTimeLeft, hours, minutes, seconds);
}
