// The controller's plans and checks with engine doubles: the pre-install
// checks, the order of the steps, the arguments of each Windows Installer
// request, the overall progress and how a step's result ends an operation.

#include "engine/installationcontroller.h"
#include "engine/installationpackagehandler.h"
#include "engine/installerutils.h"
#include "engine/resourcehandler.h"
#include "engine/unpacker.h"

#include "config/installationsettings.h"
#include "config/trace.h"
#include "config/unicodelinebuffer.h"
#include "platform/errors.h"
#include "platform/registry/registry.h"
#include "platform/session/session.h"
#include "platform/gate/sysroot.h"

#include "testsupport.h"
#include "threadsafespy.h"
#include "threadsrefused.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

// Set once a step waited for the unpack ahead (see
// CInstallationController::SetUnpackAheadWaitObserver).
std::atomic<bool> g_aheadWaited{false};
// Set: the next thread that the thread bringing a package's custom-action
// files into place starts is refused (armed once).
std::atomic<bool> g_refuseAfterActionFiles{false};

// Product codes of the three packages in baseConfiguration(), in the order PKG1 to PKG3. The same
// strings also key the installed products and the component paths, and appear in the expected
// uninstall and repair steps.
const QString kMain = QStringLiteral("{11111111-0000-4000-8000-000000000001}");
const QString kCodecs = QStringLiteral("{11111111-0000-4000-8000-000000000002}");
const QString kTools = QStringLiteral("{11111111-0000-4000-8000-000000000003}");
// Upgrade code of a product outside the configuration. The blocking-product and required-product
// rows of checks() name it, and those rows install a product under it.
const QString kOtherUpgrade = QStringLiteral("{22222222-0000-4000-8000-0000000000AA}");

// The configuration every test starts from; extra segments are appended.
QString baseConfiguration(const QString &mainPackageKeys = QString(),
                          const QString &targetFolder = QStringLiteral("Corvane Studio"))
{
    // The five placeholders are filled in a single multi-argument arg() call. %4 sits inside the
    // [PKG1] segment, so extra keys such as PLATFORM=32 belong to the main package. %5 is the
    // TARGETFOLDER value, which targetFolder() varies.
    return QStringLiteral(
        "[GENERAL]\n"
        "MANUFACTURER=Corvane\n"
        "TARGETFOLDER=%5\n"
        "LANGUAGES=1031,2057\n"
        "MAINPACKAGE=PKG1\n"
        "COMMONCUSTOMOPTIONS=REBOOT=ReallySuppress\n"
        "[PKG1]\n"
        "PACKAGENAME=studio.msi\n"
        "PACKAGEDIRECTORY=Studio\n"
        "VERSION=2.5.0\n"
        "PRODUCTCODE=%1\n"
        "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000001}\n"
        "TARGETOSS=WINXP,WINVISTA,WIN7\n"
        "CUSTOMOPTIONS=ADDLOCAL=ALL\n"
        "TRANSFORMSREQUIRED=1\n"
        "%4"
        "[PKG2]\n"
        "PACKAGENAME=codecs.msi\n"
        "PACKAGEDIRECTORY=Codecs\n"
        "VERSION=1.0\n"
        "PRODUCTCODE=%2\n"
        "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000002}\n"
        "[PKG3]\n"
        "PACKAGENAME=tools.msi\n"
        "PACKAGEDIRECTORY=Tools\n"
        "VERSION=1.0\n"
        "PRODUCTCODE=%3\n"
        "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000003}\n")
        .arg(kMain, kCodecs, kTools, mainPackageKeys, targetFolder);
}

// What happened in which order across the fakes: package files brought
// into place and custom actions started.
QMutex g_timelineMutex;
// Cleared by init() before each test. Only FakeResources::CopyFolder and RecordingHandler::ExecCA
// append to it, and they can run on different threads, so every access holds g_timelineMutex.
QStringList g_timeline;

void recordEvent(const QString &event)
{
    // The lock is needed because the resource handler and the package handler can record from
    // threads other than the test's.
    QMutexLocker lock(&g_timelineMutex);
    g_timeline.append(event);
}

QStringList timeline()
{
    QMutexLocker lock(&g_timelineMutex);
    // Returns a copy made under the lock, so the test can compare the list while fakes may still
    // append.
    return g_timeline;
}

QByteArray encode(const QString &text)
{
    // Newlines become CR LF before the text is turned into UTF-16LE bytes.
    // FakeUnpacker::UnpackConfigurationFile appends these bytes to a CUnicodeLineBuffer.
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return testsupport::utf16le(crlf);
}

// Hands out the test's configuration; there is no payload, unless the
// test asks for one (onUnpack set): then each package folder's unpack is
// handed to it, which answers the unpack's outcome.
class FakeUnpacker : public CUnpacker
{
public:
    // An empty onUnpack makes IsPacked() false, so the controller takes the configuration as
    // having no payload. Factory passes a callable only when a test sets Factory::packed.
    explicit FakeUnpacker(QByteArray configuration, std::function<int(const QString &)> onUnpack = {})
        : m_configuration(std::move(configuration))
        , m_onUnpack(std::move(onUnpack))
    {
    }
    // Init always answers that there is no payload, even when IsPacked() reports true.
    int Init(QObject *) override { return UNPACK_NO_PAYLOAD_INIT; }
    bool IsPacked() const override { return bool(m_onUnpack); }
    int UnpackConfigurationFile(const QString &, const QString &, CUnicodeLineBuffer &buffer, bool) override
    {
        // Every request yields the same configuration bytes, whatever source, target or flag the
        // controller passes.
        buffer.Append(m_configuration);
        return UNPACK_OK;
    }
    bool CopyInstallerExecutable(const QString &, bool) override { return true; }
    // Without onUnpack each package folder counts as unpacked at once. With it, the callable
    // decides the result, which is how Factory makes one folder's unpack fail.
    int UnpackPackageFolder(const QString &folder) override { return m_onUnpack ? m_onUnpack(folder) : UNPACK_OK; }
    // Each matching-files request succeeds without doing anything.
    int UnpackMatchingFiles(const QString &) override { return UNPACK_OK; }

private:
    QByteArray m_configuration;
    std::function<int(const QString &)> m_onUnpack;
};

// The resources are always in place.
class FakeResources : public CResourceHandler
{
public:
    using CResourceHandler::CResourceHandler;
    int StartResourceCopy(int, const QString &, const QString &) override
    {
        // The resource copy is reported as done before StartResourceCopy returns, with no thread
        // in between.
        emit resourceFilesCopied(true);
        return 0;
    }
    bool CopyFolder(CResourceHandler *, const QString &, const QString &target, bool) override
    {
        // For a target such as ".../Packages/Codecs/CustomActions/", splitting on '/' ends in
        // "Codecs", "CustomActions" and an empty string. Section -3 is therefore "Codecs", and the
        // timeline gets "files Codecs".
        if (target.endsWith(QStringLiteral("/CustomActions/")))
            recordEvent(QStringLiteral("files ") + target.section(QLatin1Char('/'), -3, -3));
        // The flag is reset here, so only one refusal is armed. The thread the controller starts
        // next, from this thread, is refused. watchTicksAndOverrun uses this to deny the watch its
        // thread.
        if (g_refuseAfterActionFiles.exchange(false))
            testsupport::refuseNextThreadStartHere();
        // Every folder copy reports success, whether or not the target is a custom-action folder.
        return true;
    }
};

// Records every request and answers it the way the test scripted.
class RecordingHandler : public CInstallationPackageHandler
{
public:
    // No parent object is given, and the false argument goes to the base constructor unchanged.
    RecordingHandler()
        : CInstallationPackageHandler(nullptr, false)
    {
    }

    bool InstallPackage(const QString &packagePath, const QString &installDir, const QString &installerExeDir,
                        const QString &installerExePath, const QString &commandLine, const QString &transforms,
                        const QString &logFile) override
    {
        // A step is named by the package file name. The seven strings are stored in parameter
        // order, which requestArguments() checks by index (0 package path, ... 6 log file).
        record(QStringLiteral("install ") + QFileInfo(packagePath).fileName(),
               {packagePath, installDir, installerExeDir, installerExePath, commandLine, transforms, logFile});
        // Results for installs are looked up by file name, such as "codecs.msi". Uninstall and
        // repair results are looked up by product code.
        answer(QFileInfo(packagePath).fileName());
        return true;
    }
    bool UninstallPackage(const QString &productCode, const QString &installerExeDir, const QString &commandLine,
                          const QString &installerExePath, const QString &logFile) override
    {
        record(QStringLiteral("uninstall ") + productCode,
               {productCode, installerExeDir, commandLine, installerExePath, logFile});
        answer(productCode);
        return true;
    }
    bool RepairPackage(const QString &productCode, const QString &reinstallMode, const QString &commandLine,
                       const QString &installerExeDir, const QString &installerExePath,
                       const QString &logFile) override
    {
        record(QStringLiteral("repair ") + productCode,
               {productCode, reinstallMode, commandLine, installerExeDir, installerExePath, logFile});
        answer(productCode);
        return true;
    }
    bool ExecCA(customActionInfo_t action) override
    {
        // Stored under "ca " plus the file name, with the folder first and the command line
        // second. A later action with the same file name replaces the stored arguments.
        record(QStringLiteral("ca ") + action.fileName, {action.folder, action.commandLine});
        // Only custom actions and custom-action file copies go into the shared timeline; package
        // requests are kept per handler in m_steps.
        recordEvent(QStringLiteral("ca ") + action.fileName);
        // A program that is not there does not start: the handler reports
        // the action's end with the system's reason.
        if (action.fileName == QLatin1String("missing.exe")) {
            // The completion is emitted before ExecCA returns, so the controller receives it while
            // it is still inside its own call.
            emit caComplete(platform::ERROR_FILE_NOT_FOUND);
            return true;
        }
        // A held action runs until the test releases it.
        if (action.fileName == held) {
            // No caComplete is emitted here. The operation stays inside this action until
            // release() is called, and tests poll `running` to know the action has begun.
            running = true;
            return true;
        }
        // Every other action ends at once with result 0.
        emit caComplete(0);
        return true;
    }
    bool GetComponentPath(const QString &productCode, const QString &componentCode, QString &path) override
    {
        // The key is the product code followed by the component code, matching how tests fill
        // Factory::components. A missing key leaves path empty and returns false.
        path = components.value(productCode + componentCode);
        return components.contains(productCode + componentCode);
    }
    void CleanOldInstallations(const QString &cacheRoot, const QString &keepCode) override
    {
        // The counter is read and then increased, so the first clean-up of a handler is "clean 0"
        // and the second is "clean 1". Each entry stores the cache root and the product code to
        // keep.
        record(QStringLiteral("clean ") + QString::number(cleanups++), {cacheRoot, keepCode});
        // A held clean-up examines folders until it is cancelled.
        if (holdCleanup) {
            // The handler's IsCancelled() ends the wait, and a cancel from the test reaches it
            // because this loop polls it every millisecond. The 20000 ms bound keeps a test from
            // hanging when no cancel comes.
            cleaning = true;
            QElapsedTimer waited;
            waited.start();
            while (!IsCancelled() && waited.elapsed() < 20000)
                QThread::msleep(1);
            cleaning = false;
        }
    }
    // Ends the held action (on the test's thread).
    void release(uint ec)
    {
        // `running` is cleared before the completion is emitted, so a test that sees the end never
        // also sees the action as running.
        running = false;
        emit caComplete(ec);
    }
    bool GetInstalledProduct(const QString &upgradeCode, QList<installedProductInfo_t> &products) override
    {
        products.clear();
        // The lookup is by upgrade code, and at most one product is returned per code. The false
        // result for an empty list tells the controller that nothing is installed under that code.
        if (installed.contains(upgradeCode))
            products.append(installed.value(upgradeCode));
        return !products.isEmpty();
    }

    QStringList steps() const
    {
        // Returns a copy made under the lock, because requests are recorded on the controller's
        // threads while the test reads.
        QMutexLocker lock(&m_mutex);
        return m_steps;
    }
    QStringList arguments(const QString &step) const
    {
        QMutexLocker lock(&m_mutex);
        // An unknown step yields an empty list, so callers that use .at() depend on the step
        // having been recorded.
        return m_arguments.value(step);
    }

    // Result per package file or product code; a step without one succeeds.
    QMap<QString, uint> results;
    // Keyed by upgrade code. Factory copies these maps in when the handler is created, so changes
    // made later do not reach it.
    QMap<QString, installedProductInfo_t> installed;
    QMap<QString, QString> components; // product code + component code -> path
    QString held;
    bool holdCleanup = false;
    // Atomic because ExecCA sets it on the controller's thread and the test polls it.
    std::atomic<bool> running{false};
    // Set and cleared by CleanOldInstallations while a held clean-up runs, and read by
    // cancelDuringCleanup on the test's thread.
    std::atomic<bool> cleaning{false};
    std::atomic<int> cleanups{0};

private:
    void record(const QString &step, const QStringList &args)
    {
        QMutexLocker lock(&m_mutex);
        m_steps.append(step);
        m_arguments.insert(step, args);
    }
    void answer(const QString &key)
    {
        // Every step reports a scale of 100 and then its half-way mark, 50. progressOverThreeSteps
        // derives the overall values 1666, 4999 and 8332 from these two signals.
        emit progressReset(100);
        emit progress(50, true);
        const uint result = results.value(key, 0);
        // A reboot-required result still finishes the step, with finish(true). Any other non-zero
        // result goes to operationFailed, so for example 1603 for codecs.msi stops the operation
        // before tools.msi.
        if (result == 0 || result == platform::ERROR_SUCCESS_REBOOT_REQUIRED)
            emit finish(result != 0);
        else
            emit operationFailed(result);
    }

    // Mutable so that the const readers steps() and arguments() can lock it.
    mutable QMutex m_mutex;
    QStringList m_steps;
    // Keyed by step name, so two requests with the same name keep only the later arguments.
    QMap<QString, QStringList> m_arguments;
};

// The engine factory the controller is built from. Tests set the public fields before startRun()
// moves the factory into the controller, and read the handler and the unpack records afterwards
// through Run::factory.
class Factory : public CEngineFactory
{
public:
    Factory(QString configuration, QStringList arguments)
        : m_configuration(std::move(configuration))
        , m_arguments(std::move(arguments))
    {
    }
    std::unique_ptr<CUnpacker> CreateUnpacker() override
    {
        // Without packed, the unpacker has no onUnpack callable, so IsPacked() is false and no
        // unpack is recorded.
        if (!packed)
            return std::make_unique<FakeUnpacker>(encode(m_configuration));
        // The lambda captures this, which stays valid while the controller owns the factory.
        return std::make_unique<FakeUnpacker>(encode(m_configuration), [this](const QString &folder) {
            // Where each package folder was unpacked: on which thread, and
            // after which of the handler's requests.
            RecordingHandler *recording = handler;
            {
                QMutexLocker lock(&unpackMutex);
                // Records the calling thread and a copy of the handler's requests at the time of
                // the call. handler is still null before the handler exists, which gives an empty
                // list.
                unpacks.append({folder, std::this_thread::get_id(), recording ? recording->steps() : QStringList()});
            }
            // The test's hook runs after the record is stored. A slow hook therefore delays the
            // unpack result while the record already shows the unpack began.
            if (onUnpack)
                onUnpack(folder);
            // Only the folder named by failUnpack fails; an empty failUnpack never matches a
            // folder name. laterPackagesUnpackWhileOneInstalls expects the controller to report
            // this as ERROR_WRITE_FAULT.
            return folder == failUnpack ? int(CUnpacker::UNPACK_WRITE_FAILED) : int(CUnpacker::UNPACK_OK);
        });
    }
    std::unique_ptr<CInstallationSettings> CreateSettings() override
    {
        auto settings = CEngineFactory::CreateSettings();
        // The application path is put first, in the place of the program name, so the test's
        // switches such as "/LOG=OFF" follow it as they would on a real command line.
        settings->SetArguments(QStringList{QCoreApplication::applicationFilePath()} + m_arguments);
        return settings;
    }
    std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler() override
    {
        auto created = std::make_unique<RecordingHandler>();
        // The scripted answers are copied in at creation. Anything a test wants the handler to
        // know must be set before startRun() returns, typically in its prepare callable.
        created->results = results;
        created->installed = installed;
        created->components = components;
        created->held = held;
        created->holdCleanup = holdCleanup;
        // Keeps a raw pointer while the controller owns the handler. The pointer is valid only
        // while the Run's controller lives, and it is null until the controller creates its
        // handler.
        handler = created.get();
        return created;
    }
    std::unique_ptr<CResourceHandler> CreateResourceHandler(CUnpacker *unpacker) override
    {
        return std::make_unique<FakeResources>(unpacker);
    }

    QMap<QString, uint> results;
    QMap<QString, installedProductInfo_t> installed;
    QMap<QString, QString> components;
    QString held;
    bool holdCleanup = false;
    // Atomic because the controller may create the handler on its own thread while the test or an
    // unpack thread loads the pointer.
    std::atomic<RecordingHandler *> handler{nullptr};
    // With packed, the packages come from a payload (see FakeUnpacker);
    // failUnpack names a folder whose unpack fails.
    bool packed = false;
    // Compared with the folder name passed to UnpackPackageFolder, for example "Codecs".
    QString failUnpack;
    std::function<void(const QString &)> onUnpack; // after each unpack was recorded
    struct Unpack
    {
        QString folder;
        std::thread::id thread;
        QStringList stepsBefore; // the handler's requests when it began
    };
    // Guards unpacks, which unpack threads append to while the test reads it.
    QMutex unpackMutex;
    // One entry per UnpackPackageFolder call, in call order. laterPackagesUnpackWhileOneInstalls
    // checks both the order and the threads.
    QList<Unpack> unpacks;

private:
    // Kept as text and encoded on each CreateUnpacker call, so every unpacker sees the same bytes.
    QString m_configuration;
    QStringList m_arguments;
};

struct ShutdownDeleter
{
    void operator()(CInstallationController *controller) const
    {
        // Shutdown runs before delete so the controller's threads end first. 20000 is the same
        // upper bound the tests use for their waits.
        controller->Shutdown(20000);
        delete controller;
    }
};

// Holds one started controller and its signal spies. Members are destroyed in reverse order, so
// the spies disconnect before ShutdownDeleter stops and deletes the controller.
struct Run
{
    // Not owning: the factory belongs to the controller and lives as long as it does.
    Factory *factory = nullptr;
    // The deleter stops the controller before deleting it.
    std::unique_ptr<CInstallationController, ShutdownDeleter> controller;
    std::unique_ptr<testsupport::ThreadSafeSignalSpy> types;
    std::unique_ptr<testsupport::ThreadSafeSignalSpy> errors;
    // initError has two overloads, so one spy watches the code-only form and this one watches the
    // code-with-text form.
    std::unique_ptr<testsupport::ThreadSafeSignalSpy> errorsWithText;
};

// Starts a controller and waits until its checks reported.
Run startRun(const QString &configuration, const QStringList &arguments = {},
             const QMap<QString, uint> &results = {}, const QMap<QString, installedProductInfo_t> &installed = {},
             const std::function<void(Factory &)> &prepare = {})
{
    // Returned by move, so the spies remain connected to the same controller.
    Run run;
    auto factory = std::make_unique<Factory>(configuration, arguments);
    factory->results = results;
    factory->installed = installed;
    // prepare runs before the factory is moved, the only point where scripted fields still reach
    // the handler and the unpacker.
    if (prepare)
        prepare(*factory);
    // The raw pointer is taken before the unique_ptr gives up ownership to the controller.
    run.factory = factory.get();
    run.controller.reset(new CInstallationController(std::move(factory)));
    // All three spies connect before Start(), so nothing the checks emit right away is missed.
    run.types = std::make_unique<testsupport::ThreadSafeSignalSpy>(run.controller.get(), &CInstallationController::operationTypeDetected);
    // qOverload picks the code-only initError overload; errorsWithText watches the other.
    run.errors = std::make_unique<testsupport::ThreadSafeSignalSpy>(run.controller.get(), qOverload<uint>(&CInstallationController::initError));
    run.errorsWithText = std::make_unique<testsupport::ThreadSafeSignalSpy>(run.controller.get(),
                                                      qOverload<uint, QString>(&CInstallationController::initError));
    // Start() begins the checks. The caller then waits on types or errors, since startRun does not
    // wait itself.
    run.controller->Start();
    return run;
}

// The three packages of baseConfiguration() as installed, by upgrade code;
// codecs: the product code of the installed codecs.
QMap<QString, installedProductInfo_t> threePackagesInstalled(const QString &codecs = kCodecs)
{
    // Each key is the upgrade code of one package in baseConfiguration(), paired with a display
    // name, product code and version.
    QMap<QString, installedProductInfo_t> installed;
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000001}"),
                     {QStringLiteral("Studio"), kMain, QStringLiteral("2.5.0")});
    // A product code other than kCodecs makes the installed codecs a different product from the
    // configured one under the same upgrade code.
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000002}"),
                     {QStringLiteral("Codecs"), codecs, QStringLiteral("1.0")});
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000003}"),
                     {QStringLiteral("Tools"), kTools, QStringLiteral("1.0")});
    return installed;
}

QString unpackRoot(const testsupport::TempSystemRoot &root)
{
    // The controller unpacks under a per-product folder named by the main product code, inside the
    // temporary system root. The trailing '/' lets tests append folder names directly.
    return root.filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/") + kMain + QLatin1Char('/'));
}

} // namespace

class tst_ControllerOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void installOrderWithCustomActions();
    void uninstallRunsInReverse_data();
    void uninstallRunsInReverse();
    void requestArguments_data();
    void requestArguments();
    void targetFolder_data();
    void targetFolder();
    void progressOverThreeSteps();
    void stepResults_data();
    void stepResults();
    void repairSkipsNewerPackages();
    void commonActionsAheadOfPackageActions();
    void packageActionsByListPosition_data();
    void packageActionsByListPosition();
    void packageFilesBeforeTheirOwnAction();
    void laterPackagesUnpackWhileOneInstalls_data();
    void laterPackagesUnpackWhileOneInstalls();
    void cancelWhileALaterPackageUnpacks();
    void componentPathIsOneArgument();
    void refusedPackageFolder_data();
    void refusedPackageFolder();
    void cacheCleanupFlags_data();
    void cacheCleanupFlags();
    void watchTicksAndOverrun_data();
    void watchTicksAndOverrun();
    void longEstimateDoesNotOverflow();
    void restartPendingSkipsAction_data();
    void restartPendingSkipsAction();
    void cancelWhileActionRuns();
    void cancelDuringCleanup();
    void hiddenPackageActionsFollowTheInstalledProduct();
    void actionThatCannotStartIsPassedOver_data();
    void actionThatCannotStartIsPassedOver();
    void runCustomAction();
    void runCustomActionLetsALongOneGo();
    void finishingActions_data();
    void finishingActions();
    void runOnceEntryThatCannotBeWrittenIsReported();

private:
    // Replaced in init() and released in cleanup(), so each test function gets its own system
    // root, registry and files.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

// Runs before each test function, and before each data row.
void tst_ControllerOperations::init()
{
    {
        QMutexLocker lock(&g_timelineMutex);
        // The timeline is global, so one test's events must not leak into the next.
        g_timeline.clear();
    }
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    // The spies store the operation-type signal's argument as a QVariant, which needs the
    // registered type; checks() reads it back with value<>().
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
}

void tst_ControllerOperations::cleanup()
{
    // Destroys the system root after the test's Run has shut its controller down.
    m_root.reset();
}

void tst_ControllerOperations::checks_data()
{
    // systemIni is the fake system's description; an empty value leaves the defaults of the
    // temporary root.
    QTest::addColumn<QByteArray>("systemIni");
    QTest::addColumn<QString>("mainPackageKeys");
    QTest::addColumn<QString>("extraSegments");
    QTest::addColumn<bool>("blockerInstalled");
    QTest::addColumn<uint>("error");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<bool>("installOffered");

    // An empty string for columns that add nothing, and for rows that expect no error text.
    const QString none;
    // A blocking segment placed in front of the packages, naming the upgrade code of a product the
    // row may install.
    const QString blocking = QStringLiteral("[BLOCKINGPRODUCT1]\nUPGRADECODE=%1\n").arg(kOtherUpgrade);
    const QString required = QStringLiteral("[REQUIREDPRODUCT1]\nUPGRADECODE=%1\n").arg(kOtherUpgrade);
    // OS support for 64-bit Windows 7 with service pack level 1 or higher.
    const QString win7Sp1 = QStringLiteral("[OSSUPPORT]\nTARGETOS=WIN7\nPLATFORM=64\nREQUIREDSPLEVEL=1\n");

    // A clean run: no error signal of either kind, and the install type is offered.
    QTest::newRow("all checks pass") << QByteArray() << none << none << false << 0u << none << true;
    QTest::newRow("not an administrator")
        << QByteArray("[system]\nadministrator=false\n") << none << none << false << 20123u << none << false;
    QTest::newRow("system not among the main package's")
        << QByteArray("[version]\nmajor=5\nminor=0\n") << none << none << false << 20126u << none << false;
    // Adds PLATFORM=32 to [PKG1] through the mainPackageKeys placeholder.
    QTest::newRow("main package for 32-bit on 64-bit Windows")
        << QByteArray() << QStringLiteral("PLATFORM=32\n") << none << false << 20126u << none << false;
    QTest::newRow("supported system with its service pack")
        << QByteArray("[version]\nservicePack=1\n") << none << win7Sp1 << false << 0u << none << true;
    // Service pack 0 against REQUIREDSPLEVEL=1. The error is sent with the required level, "1", as
    // its text.
    QTest::newRow("service pack too old")
        << QByteArray("[version]\nservicePack=0\n") << none << win7Sp1 << false << 20127u << QStringLiteral("1")
        << false;
    QTest::newRow("system not listed")
        << QByteArray() << none << QStringLiteral("[OSSUPPORT]\nTARGETOS=WINXP\nPLATFORM=32\nREQUIREDSPLEVEL=2\n")
        << false << 20126u << none << false;
    // The error text is the installed blocker's display name, taken from the installed map filled
    // in checks().
    QTest::newRow("blocking product installed")
        << QByteArray() << none << blocking << true << 20185u << QStringLiteral("Old Studio") << false;
    QTest::newRow("blocking product older than allowed")
        << QByteArray() << none
        << QStringLiteral("[BLOCKINGPRODUCT1]\nUPGRADECODE=%1\nVERSIONMIN=2.0\n").arg(kOtherUpgrade) << true
        << 20401u << QStringLiteral("Old Studio") << false;
    QTest::newRow("required product missing") << QByteArray() << none << required << false << 20245u << none << false;
    // The required product is installed through blockerInstalled, so the checks pass.
    QTest::newRow("required product present") << QByteArray() << none << required << true << 0u << none << true;
    // The media check reports and the install is still offered.
    QTest::newRow("media framework missing")
        << QByteArray("[system]\nportableDevices=false\n") << none << QStringLiteral("[GENERAL]\nEXECUTEWMFCHECK=1\n")
        << false << 23000u << QStringLiteral("https://www.microsoft.com/") << true;
    QTest::newRow("media framework not asked for")
        << QByteArray("[system]\nportableDevices=false\n") << none << none << false << 0u << none << true;
}

void tst_ControllerOperations::checks()
{
    // Fetched in column order as checks_data() declared them.
    QFETCH(QByteArray, systemIni);
    QFETCH(QString, mainPackageKeys);
    QFETCH(QString, extraSegments);
    QFETCH(bool, blockerInstalled);
    QFETCH(uint, error);
    QFETCH(QString, errorText);
    QFETCH(bool, installOffered);

    // Only rows that describe the system write a system.ini; the others keep the root's defaults.
    if (!systemIni.isEmpty())
        m_root->writeSystemIni(systemIni);
    // blockerInstalled puts a product under kOtherUpgrade, whether the row's segment calls it
    // blocking or required.
    QMap<QString, installedProductInfo_t> installed;
    if (blockerInstalled)
        installed.insert(kOtherUpgrade, {QStringLiteral("Old Studio"),
                                         QStringLiteral("{33333333-0000-4000-8000-000000000001}"),
                                         QStringLiteral("1.0.0")});
    // Product rules concern the packages that follow them in the file.
    Run run = startRun(extraSegments + baseConfiguration(mainPackageKeys), {}, {}, installed);
    // The checks end with the install type or with an error that stops them.
    QTRY_VERIFY_WITH_TIMEOUT(run.types->count() > 0 || (!installOffered && run.errors->count() + run.errorsWithText->count() > 0),
                             20000);
    // The condition above can hold on the first signal, so a short wait lets any further signal
    // arrive before the counts are compared.
    QTest::qWait(50);
    // Only the last operation type counts, and only OPERATION_INSTALL counts as the install being
    // offered.
    const bool offered = !run.types->isEmpty()
        && run.types->last().at(0).value<CInstallationController::operationType>()
               == CInstallationController::OPERATION_INSTALL;
    QCOMPARE(offered, installOffered);
    // Which spy must hold the error depends on whether the row expects text. Exactly one signal of
    // that kind is allowed, and none of the other.
    if (error == 0) {
        QVERIFY(run.errors->isEmpty());
        QVERIFY(run.errorsWithText->isEmpty());
    } else if (errorText.isEmpty()) {
        QCOMPARE(run.errors->count(), 1);
        QCOMPARE(run.errors->at(0).at(0).toUInt(), error);
        QVERIFY(run.errorsWithText->isEmpty());
    } else {
        QCOMPARE(run.errorsWithText->count(), 1);
        QCOMPARE(run.errorsWithText->at(0).at(0).toUInt(), error);
        QCOMPARE(run.errorsWithText->at(0).at(1).toString(), errorText);
        QVERIFY(run.errors->isEmpty());
    }
}

void tst_ControllerOperations::installOrderWithCustomActions()
{
    // u.exe runs before an uninstall, so it must not show up in this install's steps.
    const QString actions = QStringLiteral(
        "[CUSTOMACTION]\nFILENAME=b1.exe\nEXECUTE=BeforeInstall\n"
        "[CUSTOMACTION]\nFILENAME=b2.exe\nEXECUTE=BeforeInstall\n"
        "[CUSTOMACTION]\nFILENAME=a1.exe\nEXECUTE=AfterInstall\n"
        "[CUSTOMACTION]\nFILENAME=a2.exe\nEXECUTE=AfterInstall\n"
        "[CUSTOMACTION]\nFILENAME=pb.exe\nEXECUTE=BeforeInstall\nAFFECTEDPKG=PKG2\n"
        "[CUSTOMACTION]\nFILENAME=pa.exe\nEXECUTE=AfterInstall\nAFFECTEDPKG=PKG2\nCOMMANDLINE=/quiet\n"
        "[CUSTOMACTION]\nFILENAME=u.exe\nEXECUTE=BeforeUninstall\n");
    Run run = startRun(baseConfiguration() + actions);
    // Without a payload, one operation type is reported, as soon as the checks end.
    QTRY_COMPARE(run.types->count(), 1);
    // Connected before StartOperation, so a quickly finished install is still counted.
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    // Valid until run is destroyed at the end of the test.
    RecordingHandler *handler = run.factory->handler;
    // Common before-actions ahead of everything, package actions around
    // their package, common after-actions behind the last package in the
    // reverse of their configured order.
    QCOMPARE(handler->steps(),
             QStringList({QStringLiteral("ca b1.exe"), QStringLiteral("ca b2.exe"), QStringLiteral("install studio.msi"),
                          QStringLiteral("ca pb.exe"), QStringLiteral("install codecs.msi"), QStringLiteral("ca pa.exe"),
                          QStringLiteral("install tools.msi"), QStringLiteral("ca a2.exe"), QStringLiteral("ca a1.exe")}));
    const QString root = unpackRoot(*m_root);
    // Common actions take their files from the installer's common folder in the unpack root.
    QCOMPARE(handler->arguments(QStringLiteral("ca b1.exe")).at(0), root + QStringLiteral("Installer/CommonCustomActions/"));
    // A package action takes its files from its own package's folder and keeps its configured
    // command line.
    QCOMPARE(handler->arguments(QStringLiteral("ca pa.exe")),
             QStringList({root + QStringLiteral("Packages/Codecs/CustomActions/"), QStringLiteral("/quiet")}));
}

void tst_ControllerOperations::uninstallRunsInReverse_data()
{
    // The row with true checks that product codes are compared without regard to case.
    QTest::addColumn<bool>("lowerCase"); // the configuration names the product codes in lower case
    QTest::newRow("product codes as installed") << false;
    // A product code names the same product in any letter case.
    QTest::newRow("product codes in lower case") << true;
}

void tst_ControllerOperations::uninstallRunsInReverse()
{
    QFETCH(bool, lowerCase);
    const QString actions = QStringLiteral("[CUSTOMACTION]\nFILENAME=u.exe\nEXECUTE=BeforeUninstall\n");
    QString configuration = baseConfiguration();
    QMap<QString, installedProductInfo_t> installed = threePackagesInstalled();
    // The codes the steps are expected to name; in the lower-case row they become the codes as
    // recorded.
    QString main = kMain;
    QString codecs = kCodecs;
    QString tools = kTools;
    if (lowerCase) {
        // Codes with letters, recorded in upper case as Windows Installer
        // records them.
        for (QString *code : {&main, &codecs, &tools}) {
            // Characters 1 to 6 become letters, so for example kMain becomes
            // "{ABCDEF11-0000-4000-8000-000000000001}". The configuration gets the lower-case form
            // and the installed map the upper-case one.
            const QString recorded = QString(*code).replace(1, 6, QStringLiteral("ABCDEF"));
            // replace() changes every occurrence of the original code, so each code is replaced
            // while *code still holds it.
            configuration.replace(*code, recorded.toLower());
            for (installedProductInfo_t &product : installed) {
                if (product.productCode == *code)
                    product.productCode = recorded;
            }
            *code = recorded;
        }
    }
    // The uninstall needs the packages to be installed; the before-uninstall action runs ahead of
    // every removal.
    Run run = startRun(configuration + actions, {}, {}, installed);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    testsupport::ThreadSafeSignalSpy failed(run.controller.get(), &CInstallationController::fatalError);
    run.controller->StartOperation(CInstallationController::OPERATION_UNINSTALL);
    // Waits for either ending, so a failure is reported by the comparison below instead of a
    // timeout.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count() + failed.count(), 1, 20000);
    QCOMPARE(failed.count(), 0);
    // Each product removed, named in either letter case.
    QCOMPARE(run.factory->handler.load()->steps().join(QLatin1Char('\n')).toUpper(),
             QStringList({QStringLiteral("ca u.exe"), QStringLiteral("uninstall ") + tools,
                          QStringLiteral("uninstall ") + codecs, QStringLiteral("uninstall ") + main})
                 .join(QLatin1Char('\n'))
                 .toUpper());
}

void tst_ControllerOperations::requestArguments_data()
{
    // Extra switches passed after the program name.
    QTest::addColumn<QStringList>("arguments");
    // 0xFFFFFFFF means setLanguage() is not called.
    QTest::addColumn<uint>("language");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("transform");
    QTest::addColumn<bool>("logged");

    // The options are COMMONCUSTOMOPTIONS followed by the package's CUSTOMOPTIONS. The transform
    // is the language number plus ".mst".
    QTest::newRow("language chosen") << QStringList() << 1031u
                                     << QStringLiteral("REBOOT=ReallySuppress ADDLOCAL=ALL")
                                     << QStringLiteral("1031.mst") << true;
    // Without a chosen language no "-1.mst" transform is asked for.
    QTest::newRow("no language") << QStringList() << 0xFFFFFFFFu
                                 << QStringLiteral("REBOOT=ReallySuppress ADDLOCAL=ALL") << QString() << true;
    // /LOG=OFF leaves the log-file argument empty.
    QTest::newRow("logs off") << QStringList{QStringLiteral("/LOG=OFF")} << 2057u
                              << QStringLiteral("REBOOT=ReallySuppress ADDLOCAL=ALL") << QStringLiteral("2057.mst")
                              << false;
    // /O= takes the place of the common options, and /PATCH= is added as a quoted PATCH property.
    // @PATCH@ stands for the file written in requestArguments().
    QTest::newRow("command-line options and patch")
        << QStringList{QStringLiteral("/O=X=1"), QStringLiteral("/PATCH=@PATCH@")} << 1031u
        << QStringLiteral("X=1 ADDLOCAL=ALL PATCH=\"@PATCH@\"") << QStringLiteral("1031.mst") << true;
}

void tst_ControllerOperations::requestArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(uint, language);
    QFETCH(QString, options);
    QFETCH(QString, transform);
    QFETCH(bool, logged);

    // The patch name contains a space and double quotes, so the expected options show how quotes
    // inside the quoted value are doubled.
    const QString patch = m_root->filePath(QStringLiteral("fix \"1\".msp"));
    testsupport::writeFile(patch, "patch");
    // The switch gets the file path as written, while the expected options get the path with each
    // '"' doubled.
    arguments.replaceInStrings(QStringLiteral("@PATCH@"), patch);
    QString quotedPatch = patch;
    quotedPatch.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    options.replace(QStringLiteral("@PATCH@"), quotedPatch);

    Run run = startRun(baseConfiguration(), arguments);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    // Rows that skip this leave the controller without a chosen language.
    if (language != 0xFFFFFFFFu)
        run.controller->setLanguage(language);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);

    const QString root = unpackRoot(*m_root);
    // The main package's request; the codecs request is checked only for its transform.
    const QStringList args = run.factory->handler.load()->arguments(QStringLiteral("install studio.msi"));
    QCOMPARE(args.size(), 7);
    // The package file lies in its package folder's Setup subfolder under the unpack root.
    QCOMPARE(args.at(0), root + QStringLiteral("Packages/Studio/Setup/studio.msi"));
    // The target is the configured TARGETFOLDER under the system root's program-files folder, with
    // a trailing '/'.
    QCOMPARE(args.at(1), m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/")));
    QCOMPARE(args.at(2), root);
    // Only the installer's file name is passed; its folder is the unpack root in argument 2.
    QCOMPARE(args.at(3), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCOMPARE(args.at(4), options);
    // The transform, when there is one, lies next to the package file.
    QCOMPARE(args.at(5), transform.isEmpty() ? QString() : root + QStringLiteral("Packages/Studio/Setup/") + transform);
    // The log file is named after the main package's folder and placed in the unpack root.
    QCOMPARE(args.at(6), logged ? root + QStringLiteral("Studio.log") : QString());
    // A package without TRANSFORMSREQUIRED never gets one.
    QCOMPARE(run.factory->handler.load()->arguments(QStringLiteral("install codecs.msi")).at(5), QString());
}

void tst_ControllerOperations::targetFolder_data()
{
    // The TARGETFOLDER value handed to baseConfiguration().
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // @ROOT@ stands for the temporary system root and is replaced in targetFolder().
    QTest::newRow("one folder") << QStringLiteral("Corvane Studio") << QStringList()
                                << QStringLiteral("@ROOT@/drive/Program Files/Corvane Studio/");
    QTest::newRow("Windows separators") << QStringLiteral("Corvane\\Studio") << QStringList()
                                        << QStringLiteral("@ROOT@/drive/Program Files/Corvane/Studio/");
    // A name that climbs out of the program-files folder is not used.
    QTest::newRow("climbing out") << QStringLiteral("..\\..\\Windows") << QStringList()
                                  << QStringLiteral("@ROOT@/drive/Program Files/");
    // A /T= switch takes the place of the configured folder and gets a trailing '/'.
    QTest::newRow("command line") << QStringLiteral("Corvane Studio") << QStringList{QStringLiteral("/T=@ROOT@/Apps")}
                                  << QStringLiteral("@ROOT@/Apps/");
}

void tst_ControllerOperations::targetFolder()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // The placeholder is resolved per run because each test has a new root.
    arguments.replaceInStrings(QStringLiteral("@ROOT@"), m_root->path());
    expected.replace(QStringLiteral("@ROOT@"), m_root->path());

    Run run = startRun(baseConfiguration(QString(), configured), arguments);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    // Argument 1 of the install request is the install folder.
    QCOMPARE(run.factory->handler.load()->arguments(QStringLiteral("install studio.msi")).at(1), expected);
}

void tst_ControllerOperations::progressOverThreeSteps()
{
    Run run = startRun(baseConfiguration());
    QTRY_COMPARE(run.types->count(), 1);
    // The handler's own resets of 100 are not counted here: only the controller's overall reset
    // reaches this spy.
    testsupport::ThreadSafeSignalSpy resets(run.controller.get(), &CInstallationController::installProgressReset);
    testsupport::ThreadSafeSignalSpy progress(run.controller.get(), &CInstallationController::installProgress);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    // Each step is half way through its own scale when it reports: shares of
    // 10000 / 3 = 3333 each.
    QList<uint> values;
    // Argument 0 of each installProgress is the overall value.
    for (const QList<QVariant> &args : std::as_const(progress))
        values << args.at(0).toUInt();
    // Step i reports i * 3333 plus 50 * 3333 / 100 = 1666 (1666.5 cut down), giving 1666, 3333 +
    // 1666 = 4999 and 6666 + 1666 = 8332.
    QCOMPARE(values, QList<uint>({1666, 4999, 8332}));
    QCOMPARE(resets.count(), 1);
    // Argument 1 of the single overall reset is the scale of 10000.
    QCOMPARE(resets.at(0).at(1).toUInt(), 10000u);
}

void tst_ControllerOperations::stepResults_data()
{
    QTest::addColumn<uint>("result");
    QTest::addColumn<QString>("ending");

    // 1602 goes to installCanceled and 1603 to fatalError with its code. Neither sends installEnd.
    QTest::newRow("cancelled inside Windows Installer") << 1602u << QStringLiteral("canceled");
    QTest::newRow("fatal error") << 1603u << QStringLiteral("failed 1603");
}

void tst_ControllerOperations::stepResults()
{
    QFETCH(uint, result);
    QFETCH(QString, ending);

    // Only codecs.msi gets the scripted result; studio.msi succeeds first.
    Run run = startRun(baseConfiguration(), {}, {{QStringLiteral("codecs.msi"), result}});
    QTRY_COMPARE(run.types->count(), 1);
    QStringList endings;
    // Direct connections record every ending in arrival order, so a second ending would show up as
    // a second entry.
    connect(run.controller.get(), &CInstallationController::installEnd, this,
            [&endings](bool) { endings << QStringLiteral("end"); });
    connect(run.controller.get(), &CInstallationController::installCanceled, this,
            [&endings] { endings << QStringLiteral("canceled"); });
    connect(run.controller.get(), &CInstallationController::fatalError, this,
            [&endings](uint ec) { endings << QStringLiteral("failed %1").arg(ec); });
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(endings.size(), 1, 20000);
    // Lets a late second ending arrive before the single-entry list is compared.
    QTest::qWait(50);
    QCOMPARE(endings, QStringList{ending});
    // The failed step ends the operation: the third package is never asked for.
    QCOMPARE(run.factory->handler.load()->steps(),
             QStringList({QStringLiteral("install studio.msi"), QStringLiteral("install codecs.msi")}));
}

void tst_ControllerOperations::repairSkipsNewerPackages()
{
    QMap<QString, installedProductInfo_t> installed;
    // The installed studio has kMain at the configured version 2.5.0, so it is repaired by product
    // code.
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000001}"),
                     {QStringLiteral("Studio"), kMain, QStringLiteral("2.5.0")});
    // A newer codec package is installed; tools is not installed at all.
    installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000002}"),
                     {QStringLiteral("Codecs"), QStringLiteral("{44444444-0000-4000-8000-000000000002}"),
                      QStringLiteral("9.0")});
    // tools.msi is not in the installed map, so GetInstalledProduct answers false for its upgrade
    // code.
    Run run = startRun(baseConfiguration(), {}, {}, installed);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_REPAIR);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QTest::qWait(50);
    QCOMPARE(ended.count(), 1);
    // A newer codecs product (9.0, another product code) gets no step. The missing tools package
    // is installed instead of repaired.
    QCOMPARE(run.factory->handler.load()->steps(),
             QStringList({QStringLiteral("repair ") + kMain, QStringLiteral("install tools.msi")}));
}

void tst_ControllerOperations::commonActionsAheadOfPackageActions()
{
    // The package actions are configured first: the common ones still run
    // ahead of and behind everything.
    const QString actions = QStringLiteral(
        "[CUSTOMACTION]\nFILENAME=pb.exe\nEXECUTE=BeforeInstall\nAFFECTEDPKG=PKG1\n"
        "[CUSTOMACTION]\nFILENAME=b1.exe\nEXECUTE=BeforeInstall\n"
        "[CUSTOMACTION]\nFILENAME=pa.exe\nEXECUTE=AfterInstall\nAFFECTEDPKG=PKG3\n"
        "[CUSTOMACTION]\nFILENAME=a1.exe\nEXECUTE=AfterInstall\n");
    Run run = startRun(baseConfiguration() + actions);
    QTRY_COMPARE(run.types->count(), 1);
    // A plain QSignalSpy: QTRY_COMPARE runs the event loop, so signals queued to the test thread
    // are counted.
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    // pb.exe still comes after b1.exe, and pa.exe after the last package but ahead of a1.exe,
    // although both package actions come first in the file.
    QCOMPARE(run.factory->handler.load()->steps(),
             QStringList({QStringLiteral("ca b1.exe"), QStringLiteral("ca pb.exe"), QStringLiteral("install studio.msi"),
                          QStringLiteral("install codecs.msi"), QStringLiteral("install tools.msi"),
                          QStringLiteral("ca pa.exe"), QStringLiteral("ca a1.exe")}));
}

void tst_ControllerOperations::packageActionsByListPosition_data()
{
    // The same AFFECTEDPKG is used for both actions, so they bracket one package.
    QTest::addColumn<QString>("affected");      // AFFECTEDPKG of a before- and an after-action
    QTest::addColumn<QStringList>("arguments"); // the command line
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("folder"); // the actions' package folder; none when they do not run

    // [PKG2] is an add-on, so the list reads studio, tools, codecs.
    const QString studio = QStringLiteral("install studio.msi");
    const QString tools = QStringLiteral("install tools.msi");
    const QString codecs = QStringLiteral("install codecs.msi");
    const QString before = QStringLiteral("ca pb.exe");
    const QString after = QStringLiteral("ca pa.exe");
    // The second list entry is tools, so the actions bracket the tools install and take their
    // files from Tools.
    QTest::newRow("PKG2 names the second entry")
        << QStringLiteral("PKG2") << QStringList() << QStringList({studio, before, tools, after, codecs})
        << QStringLiteral("Tools");
    // The third entry is the add-on codecs, moved to the end by ADDONPACKAGES.
    QTest::newRow("PKG3 names the add-on at the end")
        << QStringLiteral("PKG3") << QStringList() << QStringList({studio, tools, before, codecs, after})
        << QStringLiteral("Codecs");
    // With tools left out, PKG3 still names codecs: the position is counted in the configured
    // list, not in what remains.
    QTest::newRow("EXCLUDE ahead of the action's package")
        << QStringLiteral("PKG3") << QStringList{QStringLiteral("/EXCLUDE=tools.msi")}
        << QStringList({studio, before, codecs, after}) << QStringLiteral("Codecs");
    // When the action's package is left out, its actions do not run and are not handed to codecs.
    QTest::newRow("EXCLUDE of the action's package")
        << QStringLiteral("PKG2") << QStringList{QStringLiteral("/EXCLUDE=tools.msi")} << QStringList({studio, codecs})
        << QString();
}

void tst_ControllerOperations::packageActionsByListPosition()
{
    // AFFECTEDPKG "PKG<n>" names the n-th package of the ordered list as
    // the configuration gives it; leaving a package out moves no action
    // onto its neighbour.
    QFETCH(QString, affected);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, steps);
    QFETCH(QString, folder);
    // ADDONPACKAGES=PKG2 makes the ordered list studio, tools, codecs. %4 fills the AFFECTEDPKG of
    // both actions.
    const QString configuration =
        QStringLiteral("[GENERAL]\nMANUFACTURER=Corvane\nTARGETFOLDER=Corvane Studio\nLANGUAGES=1031,2057\n"
                       "MAINPACKAGE=PKG1\nADDONPACKAGES=PKG2\n"
                       "[PKG1]\nPACKAGENAME=studio.msi\nPACKAGEDIRECTORY=Studio\nVERSION=2.5.0\nPRODUCTCODE=%1\n"
                       "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000001}\nTARGETOSS=WIN7\n"
                       "[PKG2]\nPACKAGENAME=codecs.msi\nPACKAGEDIRECTORY=Codecs\nVERSION=1.0\nPRODUCTCODE=%2\n"
                       "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000002}\n"
                       "[PKG3]\nPACKAGENAME=tools.msi\nPACKAGEDIRECTORY=Tools\nVERSION=1.0\nPRODUCTCODE=%3\n"
                       "UPGRADECODE={AAAAAAAA-0000-4000-8000-000000000003}\n"
                       "[CUSTOMACTION]\nFILENAME=pb.exe\nEXECUTE=BeforeInstall\nAFFECTEDPKG=%4\n"
                       "[CUSTOMACTION]\nFILENAME=pa.exe\nEXECUTE=AfterInstall\nAFFECTEDPKG=%4\n")
            .arg(kMain, kCodecs, kTools, affected);
    Run run = startRun(configuration, arguments);
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    RecordingHandler *handler = run.factory->handler;
    QCOMPARE(handler->steps(), steps);
    // The folder check only applies to rows where the actions run; an empty folder means they must
    // not.
    if (!folder.isEmpty()) {
        const QString expected = unpackRoot(*m_root) + QStringLiteral("Packages/") + folder
                                 + QStringLiteral("/CustomActions/");
        // value(0) gives an empty string instead of failing when the action was never recorded.
        QCOMPARE(handler->arguments(QStringLiteral("ca pb.exe")).value(0), expected);
        QCOMPARE(handler->arguments(QStringLiteral("ca pa.exe")).value(0), expected);
    }
}

void tst_ControllerOperations::packageFilesBeforeTheirOwnAction()
{
    const QString actions = QStringLiteral(
        "[CUSTOMACTION]\nFILENAME=pb.exe\nEXECUTE=BeforeInstall\nAFFECTEDPKG=PKG2\n"
        "[CUSTOMACTION]\nFILENAME=pa.exe\nEXECUTE=AfterInstall\nAFFECTEDPKG=PKG2\n");
    Run run = startRun(baseConfiguration() + actions);
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    // The package's files are in place before its own before-action, and
    // are not brought a second time for the package's step.
    QCOMPARE(timeline(), QStringList({QStringLiteral("files Studio"), QStringLiteral("files Codecs"),
                                      QStringLiteral("ca pb.exe"), QStringLiteral("ca pa.exe"),
                                      QStringLiteral("files Tools")}));
}

void tst_ControllerOperations::laterPackagesUnpackWhileOneInstalls_data()
{
    QTest::addColumn<QString>("failUnpack");
    // The folder whose unpack is held until a step waits for the unpack ahead.
    QTest::addColumn<QString>("slowUnpack");    // unpacked ahead until its step waits for it
    QTest::addColumn<QStringList>("installed"); // the handler's install requests
    // The refusal is armed in the Studio unpack hook and hits the next thread start.
    QTest::addColumn<bool>("noThread");         // the system refuses the thread to unpack ahead on
    const QStringList all{QStringLiteral("install studio.msi"), QStringLiteral("install codecs.msi"),
                          QStringLiteral("install tools.msi")};
    // Every package unpacks and all three installs are requested.
    QTest::newRow("every package unpacks") << QString() << QString() << all << false;
    // The failure ends the step of the package that failed, after the
    // one that ran meanwhile was installed; nothing later is unpacked.
    QTest::newRow("a later package fails to unpack")
        << QStringLiteral("Codecs") << QString() << QStringList{QStringLiteral("install studio.msi")} << false;
    // Its step comes while it is still unpacked: the step waits for it,
    // and takes it as unpacked then.
    QTest::newRow("a later package still unpacks when its step comes")
        << QString() << QStringLiteral("Codecs") << all << false;
    // No thread to be had: each step unpacks its own package, on the
    // controller's thread, and the operation goes on.
    QTest::newRow("no thread to unpack ahead on") << QString() << QString() << all << true;
}

void tst_ControllerOperations::laterPackagesUnpackWhileOneInstalls()
{
    // From a payload, the packages of later steps are unpacked while the
    // first one installs, each before its own step asks for it.
    QFETCH(QString, failUnpack);
    // Fetched after failUnpack, in the order the columns were declared.
    QFETCH(QString, slowUnpack);
    QFETCH(QStringList, installed);
    QFETCH(bool, noThread);
    // Reset because the flag is global and a previous row may have set it.
    g_aheadWaited = false;
    // The observer is a process-wide setting of the controller, so the guard below clears it even
    // when a check fails.
    CInstallationController::SetUnpackAheadWaitObserver([] { g_aheadWaited = true; });
    const auto noObserver = qScopeGuard([] { CInstallationController::SetUnpackAheadWaitObserver(nullptr); });
    // slowed makes only the first unpack of slowUnpack wait; takenWhileSlow records whether the
    // handler already had that package's install step when the wait ended.
    std::atomic<bool> slowed{false};
    std::atomic<bool> takenWhileSlow{false};
    Run run = startRun(baseConfiguration(), {}, {}, {}, [&](Factory &factory) {
        factory.packed = true;
        factory.failUnpack = failUnpack;
        // Without a thread: the next thread the controller starts once the
        // first package is unpacked (on its thread) is the one to unpack
        // the later ones on. A slow unpack ends once a step waits for the
        // unpack ahead (or after ten seconds, when none does); its package
        // must not have been handed over by then.
        factory.onUnpack = [&slowed, &takenWhileSlow, slowUnpack, noThread,
                            recorded = &factory](const QString &folder) {
            // Studio is unpacked on the controller's thread, so the thread it starts next, the one
            // meant for unpacking ahead, is refused.
            if (noThread && folder == QLatin1String("Studio"))
                testsupport::refuseNextThreadStartHere();
            // exchange() both tests and sets the flag, so a second unpack of the same folder does
            // not wait again.
            if (folder != slowUnpack || slowed.exchange(true))
                return;
            QElapsedTimer waited;
            waited.start();
            // Polls the global set by the observer; the 10000 ms bound ends the wait when no step
            // ever waits.
            while (!g_aheadWaited && waited.elapsed() < 10000)
                QThread::msleep(1);
            const RecordingHandler *handler = recorded->handler;
            // Turns the folder into its step name, for example "Codecs" into "install codecs.msi".
            const QString step = QStringLiteral("install %1.msi").arg(folder.toLower());
            // A step that already holds this package's install request would have used it before
            // its unpack ended.
            takenWhileSlow = handler && handler->steps().contains(step);
        };
    });
    // From a payload, the resources are unpacked first, then the checks
    // tell the operation.
    QTRY_COMPARE(run.types->count(), 2);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    testsupport::ThreadSafeSignalSpy failed(run.controller.get(), &CInstallationController::fatalError);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count() + failed.count(), 1, 20000);
    // A failed unpack ends the operation with fatalError instead of installEnd.
    QCOMPARE(ended.count(), failUnpack.isEmpty() ? 1 : 0);
    if (!failUnpack.isEmpty())
        QCOMPARE(failed.at(0).at(0).toUInt(), uint(platform::ERROR_WRITE_FAULT));
    // Only the row with a slow folder may have waited.
    QCOMPARE(slowed.load(), !slowUnpack.isEmpty());
    QVERIFY(!takenWhileSlow);

    QStringList requests;
    // Clean-up and custom-action steps are filtered out, leaving only the install requests.
    for (const QString &step : run.factory->handler.load()->steps()) {
        if (step.startsWith(QStringLiteral("install ")))
            requests.append(step);
    }
    QCOMPARE(requests, installed);
    // Unpack threads might still append, so the list is copied under its lock.
    QMutexLocker lock(&run.factory->unpackMutex);
    const QList<Factory::Unpack> unpacks = run.factory->unpacks;
    QStringList folders;
    for (const Factory::Unpack &unpack : unpacks)
        folders.append(unpack.folder);
    // After Codecs fails, Tools is never unpacked.
    QCOMPARE(folders, failUnpack.isEmpty()
                          ? QStringList({QStringLiteral("Studio"), QStringLiteral("Codecs"), QStringLiteral("Tools")})
                          : QStringList({QStringLiteral("Studio"), QStringLiteral("Codecs")}));
    // The first package's files before its own step, on the controller's
    // thread; the later ones on another, once the first was handed over,
    // and before their own steps.
    QVERIFY(!unpacks.at(0).stepsBefore.contains(QStringLiteral("install studio.msi")));
    // The expected step name for an unpack, such as "install tools.msi" for "Tools".
    const auto install = [](const Factory::Unpack &unpack) {
        return QStringLiteral("install ") + unpack.folder.toLower() + QStringLiteral(".msi");
    };
    for (qsizetype i = 1; i < unpacks.size(); ++i) {
        QVERIFY(!unpacks.at(i).stepsBefore.contains(install(unpacks.at(i))));
        // Without a second thread, each package is unpacked on the controller's thread by its own
        // step.
        if (noThread) {
            // By its own step, once the one before was installed.
            QVERIFY(unpacks.at(i).stepsBefore.contains(install(unpacks.at(i - 1))));
            continue;
        }
        // With a thread, every later package comes from a thread other than the first unpack's,
        // after studio's request and before codecs' request.
        QVERIFY(unpacks.at(i).thread != unpacks.at(0).thread);
        QVERIFY(unpacks.at(i).stepsBefore.contains(QStringLiteral("install studio.msi")));
        QVERIFY(!unpacks.at(i).stepsBefore.contains(QStringLiteral("install codecs.msi")));
    }
    if (noThread)
        QCOMPARE(testsupport::refusedThreadStarts(), 1);
}

void tst_ControllerOperations::cancelWhileALaterPackageUnpacks()
{
    // A cancel that comes while a later package is unpacked ahead ends the
    // operation as cancelled once that unpack ended: no later package is
    // installed, and nothing is unpacked after the end.
    CInstallationController *controller = nullptr;
    // controller is still null while startRun runs the checks; it is set before the operation
    // starts, so the hook can cancel during the operation.
    Run run = startRun(baseConfiguration(), {}, {}, {}, [&controller](Factory &factory) {
        factory.packed = true;
        factory.onUnpack = [&controller](const QString &folder) {
            // The cancel is sent from within the Codecs unpack, on the thread doing it.
            if (folder == QLatin1String("Codecs") && controller)
                controller->CancelOperation();
        };
    });
    controller = run.controller.get();
    QTRY_COMPARE(run.types->count(), 2);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    testsupport::ThreadSafeSignalSpy cancelled(run.controller.get(), &CInstallationController::installCanceled);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    // The cancel must end the operation as cancelled, not as finished or failed.
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 20000);
    QCOMPARE(ended.count(), 0);
    QStringList requests;
    for (const QString &step : run.factory->handler.load()->steps()) {
        if (step.startsWith(QStringLiteral("install ")))
            requests.append(step);
    }
    // Studio was installed before Codecs' unpack began; nothing later is requested.
    QCOMPARE(requests, QStringList{QStringLiteral("install studio.msi")});
    qsizetype unpacked = 0;
    {
        QMutexLocker lock(&run.factory->unpackMutex);
        unpacked = run.factory->unpacks.size();
    }
    // Studio and Codecs at least; Tools may have begun before the cancel took effect.
    QVERIFY(unpacked >= 2);
    // Any unpack still running after the end would show up during this wait.
    QTest::qWait(100);
    QMutexLocker lock(&run.factory->unpackMutex);
    QCOMPARE(run.factory->unpacks.size(), unpacked);
}

void tst_ControllerOperations::componentPathIsOneArgument()
{
    const QString component = QStringLiteral("{CCCCCCCC-0000-4000-8000-000000000001}");
    // The path contains spaces, so it reaches the program as one argument only if it is quoted in
    // the command line.
    const QString path = QStringLiteral("C:\\Program Files\\Corvane Studio\\studio.exe");
    // COMMANDLINE "component" is compared without regard to case, like "COMPONENT" below. It is
    // replaced by the component's installed path. gone.exe names a component code not in
    // Factory::components.
    const QString actions = QStringLiteral(
        "[CUSTOMACTION]\nFILENAME=reg.exe\nEXECUTE=AfterInstall\nCOMMANDLINE=component\n"
        "COMPONENTPRODUCTCODE=%1\nCOMPONENTCODE=%2\n"
        "[CUSTOMACTION]\nFILENAME=gone.exe\nEXECUTE=AfterInstall\nCOMMANDLINE=COMPONENT\n"
        "COMPONENTPRODUCTCODE=%1\nCOMPONENTCODE={CCCCCCCC-0000-4000-8000-00000000FFFF}\n")
                                .arg(kMain, component);
    // Created before the run, so lines the controller writes during the checks and the operation
    // are captured.
    platform::DebugOutputCapture capture;
    Run run = startRun(baseConfiguration() + actions, {}, {}, {},
                       [&](Factory &factory) { factory.components.insert(kMain + component, path); });
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);

    RecordingHandler *handler = run.factory->handler;
    // The action whose component is not installed is skipped.
    QVERIFY(!handler->steps().contains(QStringLiteral("ca gone.exe")));
    // The skipped action leaves a log line, even though no request reaches the handler.
    QVERIFY(capture.lines().contains(
        QStringLiteral("CInstallationController::execCurrentOperation() component path not found")));
    QVERIFY(capture.lines().contains(
        QStringLiteral("CInstallationController::execCurrentOperation() component path: ") + path));

    // Rebuilds the action from what the handler received, to see how the real command line would
    // split.
    customActionInfo_t action;
    action.folder = handler->arguments(QStringLiteral("ca reg.exe")).at(0);
    action.fileName = QStringLiteral("reg.exe");
    action.commandLine = handler->arguments(QStringLiteral("ca reg.exe")).at(1);
    QString program;
    QStringList arguments;
    // Builds the command line the package handler would start and splits it again as a program and
    // its arguments.
    CInstallationPackageHandler::SplitCommandLine(CInstallationPackageHandler::CustomActionCommandLine(action),
                                                  program, arguments);
    QCOMPARE(program, unpackRoot(*m_root) + QStringLiteral("Installer/CommonCustomActions/reg.exe"));
    // The path with its spaces comes back as a single argument.
    QCOMPARE(arguments, QStringList{path});
}

void tst_ControllerOperations::refusedPackageFolder_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("skippedStep");

    // The skipped step is the one for the refused codecs package; its name differs for each
    // operation.
    QTest::newRow("install") << int(CInstallationController::OPERATION_INSTALL) << QStringLiteral("install codecs.msi");
    QTest::newRow("uninstall") << int(CInstallationController::OPERATION_UNINSTALL)
                               << QStringLiteral("uninstall ") + kCodecs;
    QTest::newRow("repair") << int(CInstallationController::OPERATION_REPAIR) << QStringLiteral("repair ") + kCodecs;
}

void tst_ControllerOperations::refusedPackageFolder()
{
    QFETCH(int, operation);
    QFETCH(QString, skippedStep);

    // An edited cached configuration names a folder outside the cache.
    QString configuration = baseConfiguration();
    // The relative path climbs three levels above Packages, out of the unpack root.
    configuration.replace(QStringLiteral("PACKAGEDIRECTORY=Codecs"),
                          QStringLiteral("PACKAGEDIRECTORY=..\\..\\..\\Outside"));
    QMap<QString, installedProductInfo_t> installed;
    // Uninstall and repair need the installed products; install does not.
    if (operation != CInstallationController::OPERATION_INSTALL)
        installed = threePackagesInstalled();
    Run run = startRun(configuration, {}, {}, installed);
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy failed(run.controller.get(), &CInstallationController::fatalError);
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(operation);
    // The refused folder ends the operation with fatalError.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    QCOMPARE(ended.count(), 0);
    RecordingHandler *handler = run.factory->handler;
    // Some other package step ran, so the test does not pass merely because nothing happened.
    QVERIFY(!handler->steps().isEmpty());
    QVERIFY(!handler->steps().contains(skippedStep));
    const QStringList steps = handler->steps();
    // No argument of any request may name the folder outside the cache.
    for (const QString &step : steps) {
        const QStringList arguments = handler->arguments(step);
        for (const QString &argument : arguments)
            QVERIFY2(!argument.contains(QStringLiteral("Outside")), qPrintable(argument));
    }
}

void tst_ControllerOperations::cacheCleanupFlags_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QStringList>("cleanSteps");

    // All four flags, to show that each operation uses only its own pair.
    const QString all = QStringLiteral("[CLEANCACHE]\nBEFOREINSTALLATION=1\nAFTERINSTALLATION=1\n"
                                       "BEFOREUNINSTALLATION=1\nAFTERUNINSTALLATION=1\n");
    const int install = CInstallationController::OPERATION_INSTALL;
    const int uninstall = CInstallationController::OPERATION_UNINSTALL;
    const int repair = CInstallationController::OPERATION_REPAIR;
    // The main package's step and the numbered clean-ups as the handler saw them.
    QTest::newRow("install, flags off") << QString() << install << QStringList{QStringLiteral("install studio.msi")};
    QTest::newRow("install, all flags") << all << install
                                        << QStringList{QStringLiteral("clean 0"), QStringLiteral("install studio.msi"),
                                                       QStringLiteral("clean 1")};
    // With only the after-flag, the one clean-up follows the install and is "clean 0".
    QTest::newRow("install, after only")
        << QStringLiteral("[CLEANCACHE]\nAFTERINSTALLATION=1\n") << install
        << QStringList{QStringLiteral("install studio.msi"), QStringLiteral("clean 0")};
    QTest::newRow("install, uninstall flags only")
        << QStringLiteral("[CLEANCACHE]\nBEFOREUNINSTALLATION=1\nAFTERUNINSTALLATION=1\n") << install
        << QStringList{QStringLiteral("install studio.msi")};
    QTest::newRow("uninstall, all flags")
        << all << uninstall
        << QStringList{QStringLiteral("clean 0"), QStringLiteral("uninstall ") + kMain, QStringLiteral("clean 1")};
    QTest::newRow("uninstall, before only") << QStringLiteral("[CLEANCACHE]\nBEFOREUNINSTALLATION=1\n") << uninstall
                                            << QStringList{QStringLiteral("clean 0"), QStringLiteral("uninstall ") + kMain};
    // A repair does no clean-up even with every flag set.
    QTest::newRow("repair never cleans") << all << repair << QStringList{QStringLiteral("repair ") + kMain};
}

void tst_ControllerOperations::cacheCleanupFlags()
{
    QFETCH(QString, flags);
    QFETCH(int, operation);
    QFETCH(QStringList, cleanSteps);

    QMap<QString, installedProductInfo_t> installed;
    // Only the main package is installed; the other packages' steps are filtered out below.
    if (operation != CInstallationController::OPERATION_INSTALL)
        installed.insert(QStringLiteral("{AAAAAAAA-0000-4000-8000-000000000001}"),
                         {QStringLiteral("Studio"), kMain, QStringLiteral("2.5.0")});
    Run run = startRun(baseConfiguration() + flags, {}, {}, installed);
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(operation);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    RecordingHandler *handler = run.factory->handler;
    QStringList seen;
    const QStringList steps = handler->steps();
    for (const QString &step : steps) {
        // Keeps the clean-ups and the main package's step, whether it is named by file name or
        // ends with kMain for an uninstall or repair.
        if (step.startsWith(QStringLiteral("clean")) || step.contains(QStringLiteral("studio.msi"))
            || step.endsWith(kMain))
            seen.append(step);
    }
    QCOMPARE(seen, cleanSteps);
    // Every clean-up is given the shared cache root, not the per-product unpack root, and kMain as
    // the product to keep.
    const QString cacheRoot = m_root->filePath(QStringLiteral("drive/ProgramData/MarlInstallerCache/"));
    for (const QString &step : std::as_const(seen)) {
        if (step.startsWith(QStringLiteral("clean")))
            QCOMPARE(handler->arguments(step), QStringList({cacheRoot, kMain}));
    }
}

void tst_ControllerOperations::watchTicksAndOverrun_data()
{
    // An empty value makes the action a common one.
    QTest::addColumn<QString>("affected"); // AFFECTEDPKG of the action
    QTest::addColumn<bool>("noThread");    // the system refuses the watch's thread
    QTest::newRow("common action") << QString() << false;
    // PKG1 makes the action the main package's, so its files are copied just ahead of it.
    QTest::newRow("the main package's action") << QStringLiteral("PKG1") << false;
    // The watch starts right after the package's action files are in
    // place, on the same thread: its thread is the one refused.
    QTest::newRow("no thread for the watch") << QStringLiteral("PKG1") << true;
}

void tst_ControllerOperations::watchTicksAndOverrun()
{
    QFETCH(QString, affected);
    QFETCH(bool, noThread);
    // The action runs ahead of three packages: four steps, 2500 each.
    QString actions = QStringLiteral("[CUSTOMACTION]\nFILENAME=slow.exe\nEXECUTE=BeforeInstall\n"
                                     "ESTIMATEDDURATION=120\n");
    if (!affected.isEmpty())
        actions += QStringLiteral("AFFECTEDPKG=%1\n").arg(affected);
    // Armed before the run and cleared by the guard, so no refusal is left for the next test.
    g_refuseAfterActionFiles = noThread;
    const auto disarm = qScopeGuard([] { g_refuseAfterActionFiles = false; });
    // The tick and overrun lines are written only with the trace on.
    SetTraceOn(true);
    platform::DebugOutputCapture capture;
    Run run = startRun(baseConfiguration() + actions, {}, {}, {},
                       [](Factory &factory) { factory.held = QStringLiteral("slow.exe"); });
    // Set before the operation starts.
    run.controller->SetCustomActionTickInterval(2);
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy progress(run.controller.get(), &CInstallationController::installProgress);
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    const QString overrun = QStringLiteral("CInstallationController::caProgressEvent() estimated duration exceeded!");
    // The overrun line comes at the 61st tick; waiting for it means every tick before it was
    // emitted.
    QTRY_VERIFY_WITH_TIMEOUT(capture.lines().contains(overrun), 20000);
    SetTraceOn(false);

    // Tick n stands for 2n seconds of 120: n * 2000 * 1000 / 120000 on the
    // step's scale of 1000 (16, 33, 50, ...); the 60th reaches 1000 and the
    // 61st stops the watch.
    QList<uint> expected;
    for (uint n = 1; n <= 60; ++n)
        expected.append((n * 2000u * 1000u / 120000u) * 2500u / 1000u);
    // Ticks 1 to 3 give 16, 33 and 50, and overall 40, 82 and 125 after cutting down.
    QCOMPARE(expected.mid(0, 3), QList<uint>({16u * 2500u / 1000u, 33u * 2500u / 1000u, 50u * 2500u / 1000u}));
    QList<uint> values;
    for (const QList<QVariant> &arguments : std::as_const(progress))
        values.append(arguments.at(0).toUInt());
    // Each of the 60 ticks emits exactly one progress value before the overrun, and no package
    // progress has been added yet.
    QCOMPARE(values, expected);
    // The 61st tick is traced and the watch stops there, so there is no 62nd.
    QVERIFY(capture.lines().contains(QStringLiteral("CInstallationController::caProgressEvent() 61")));
    QVERIFY(!capture.lines().contains(QStringLiteral("CInstallationController::caProgressEvent() 62")));

    if (noThread)
        QCOMPARE(testsupport::refusedThreadStarts(), 1);

    // The operation waits for the action itself.
    RecordingHandler *handler = run.factory->handler;
    // The watch stopped while the action itself still runs.
    QVERIFY(handler->running);
    QCOMPARE(ended.count(), 0);
    handler->release(0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    // The packages' shares follow the action's full share.
    QVERIFY(progress.last().at(0).toUInt() >= 2500u);
}

void tst_ControllerOperations::longEstimateDoesNotOverflow()
{
    // 4294968 seconds are more milliseconds than 32 bits hold; cut to 32
    // bits they would be 704 ms, which the first tick exceeds.
    const QString actions = QStringLiteral("[CUSTOMACTION]\nFILENAME=slow.exe\nEXECUTE=BeforeInstall\n"
                                           "ESTIMATEDDURATION=4294968\n");
    // The overrun line would be traced only with the trace on, so its absence is checked while the
    // trace is on.
    SetTraceOn(true);
    platform::DebugOutputCapture capture;
    Run run = startRun(baseConfiguration() + actions, {}, {}, {},
                       [](Factory &factory) { factory.held = QStringLiteral("slow.exe"); });
    run.controller->SetCustomActionTickInterval(2);
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy progress(run.controller.get(), &CInstallationController::installProgress);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    // Three progress values mean at least three ticks passed without an overrun being traced.
    QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 3, 20000);
    SetTraceOn(false);
    QVERIFY(!capture.lines().contains(
        QStringLiteral("CInstallationController::caProgressEvent() estimated duration exceeded!")));
    // The first tick is 2000 * 1000 / 4294968000, which is 0.
    QCOMPARE(progress.at(0).at(0).toUInt(), 0u);
    RecordingHandler *handler = run.factory->handler;
    // Releasing the held action lets the operation go on, so the controller can shut down when run
    // ends.
    handler->release(0);
}

void tst_ControllerOperations::restartPendingSkipsAction_data()
{
    QTest::addColumn<uint>("studioResult");
    QTest::addColumn<bool>("actionRuns");

    // The reboot-required result makes the handler finish studio.msi with finish(true).
    QTest::newRow("restart requested") << uint(platform::ERROR_SUCCESS_REBOOT_REQUIRED) << false;
    QTest::newRow("no restart") << 0u << true;
}

void tst_ControllerOperations::restartPendingSkipsAction()
{
    QFETCH(uint, studioResult);
    QFETCH(bool, actionRuns);

    const QString actions = QStringLiteral("[CUSTOMACTION]\nFILENAME=late.exe\nEXECUTE=AfterInstall\n"
                                           "IGNOREINREBOOTCASE=1\n");
    QMap<QString, uint> results;
    results.insert(QStringLiteral("studio.msi"), studioResult);
    Run run = startRun(baseConfiguration() + actions, {}, results);
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QCOMPARE(run.factory->handler.load()->steps().contains(QStringLiteral("ca late.exe")), actionRuns);
    // The restart request comes from studio's result and is exactly the case in which the action
    // is skipped.
    QCOMPARE(run.controller->IsRebootRequired(), !actionRuns);
}

void tst_ControllerOperations::cancelWhileActionRuns()
{
    const QString actions = QStringLiteral("[CUSTOMACTION]\nFILENAME=slow.exe\nEXECUTE=BeforeInstall\n"
                                           "ESTIMATEDDURATION=10\n");
    Run run = startRun(baseConfiguration() + actions, {}, {}, {},
                       [](Factory &factory) { factory.held = QStringLiteral("slow.exe"); });
    run.controller->SetCustomActionTickInterval(2);
    QTRY_COMPARE(run.types->count(), 1);
    QSignalSpy canceled(run.controller.get(), &CInstallationController::installCanceled);
    QSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    // The handler pointer is null until the controller creates the handler, so it is checked
    // before running is read.
    QTRY_VERIFY_WITH_TIMEOUT(run.factory->handler.load() && run.factory->handler.load()->running, 20000);
    RecordingHandler *handler = run.factory->handler;
    run.controller->CancelOperation();
    // The action runs to its end; only its completion reports the cancel.
    QCoreApplication::processEvents();
    QCOMPARE(canceled.count(), 0);
    // Only the action's completion lets the controller end the operation as cancelled.
    handler->release(0);
    QTRY_COMPARE_WITH_TIMEOUT(canceled.count(), 1, 20000);
    QCOMPARE(ended.count(), 0);
    // No package was asked for after the cancelled action.
    QCOMPARE(handler->steps(), QStringList{QStringLiteral("ca slow.exe")});
}

void tst_ControllerOperations::cancelDuringCleanup()
{
    // The clean-up before the install runs on the controller thread; a
    // cancel reaches it there and ends the operation before any package.
    Run run = startRun(baseConfiguration() + QStringLiteral("[CLEANCACHE]\nBEFOREINSTALLATION=1\n"), {}, {}, {},
                       [](Factory &factory) { factory.holdCleanup = true; });
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy cancelled(run.controller.get(), &CInstallationController::installCanceled);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    // cleaning is true only inside the held clean-up, so the cancel is sent while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(run.factory->handler.load() && run.factory->handler.load()->cleaning, 20000);
    run.controller->CancelOperation();
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 20000);
    QCOMPARE(ended.count(), 0);
    // The operation ends after "clean 0", and no package request follows.
    QCOMPARE(run.factory->handler.load()->steps(), QStringList{QStringLiteral("clean 0")});
}

void tst_ControllerOperations::hiddenPackageActionsFollowTheInstalledProduct()
{
    // The codecs on the machine are another product of their upgrade code
    // than the configuration names: the uninstall removes the installed
    // one, and the codecs' own actions go along with it.
    const QString installedCodecs = QStringLiteral("{11111111-0000-4000-8000-0000000000C2}");
    const QString actions = QStringLiteral(
        "[CUSTOMACTION]\nFILENAME=before.exe\nEXECUTE=BeforeUninstall\nAFFECTEDPKG=PKG2\n"
        "[CUSTOMACTION]\nFILENAME=after.exe\nEXECUTE=AfterUninstall\nAFFECTEDPKG=PKG2\n");
    // threePackagesInstalled() with the installed codecs' own product code.
    Run run = startRun(baseConfiguration() + actions, {}, {}, threePackagesInstalled(installedCodecs));
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_UNINSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    RecordingHandler *handler = run.factory->handler;
    // The codecs' before- and after-uninstall actions bracket the removal of the installed codecs
    // product, in the reverse order tools, codecs, studio.
    QCOMPARE(handler->steps(),
             QStringList({QStringLiteral("uninstall ") + kTools, QStringLiteral("ca before.exe"),
                          QStringLiteral("uninstall ") + installedCodecs, QStringLiteral("ca after.exe"),
                          QStringLiteral("uninstall ") + kMain}));
    // The after-action still takes its files from the configured codecs package folder.
    QCOMPARE(handler->arguments(QStringLiteral("ca after.exe")).at(0),
             unpackRoot(*m_root) + QStringLiteral("Packages/Codecs/CustomActions/"));
}

void tst_ControllerOperations::actionThatCannotStartIsPassedOver_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("steps");
    // Empty when the handler itself reports the failure, as it does for missing.exe.
    QTest::addColumn<QString>("reason"); // written by the controller itself; none when the handler reports

    const QString install = QStringLiteral("install ");
    // missing.exe reaches the handler, which ends it with ERROR_FILE_NOT_FOUND. The operation
    // still goes on.
    QTest::newRow("program missing")
        << QStringLiteral("missing.exe")
        << QStringList({install + QStringLiteral("studio.msi"), QStringLiteral("ca missing.exe"),
                        install + QStringLiteral("codecs.msi"), install + QStringLiteral("tools.msi")})
        << QString();
    // Refused by the controller itself, before the handler sees it.
    const QStringList refused({install + QStringLiteral("studio.msi"), install + QStringLiteral("codecs.msi"),
                               install + QStringLiteral("tools.msi")});
    // The reason text with its system error number, as the controller writes it.
    const QString badPath = QStringLiteral("The specified path is invalid. (161)");
    // A name with a parent-folder part, or any folder part with either separator, is refused
    // before the handler sees it.
    QTest::newRow("file name refused") << QStringLiteral("../evil.exe") << refused << badPath;
    QTest::newRow("folder part") << QStringLiteral("sub\\x.exe") << refused << badPath;
    QTest::newRow("folder part with a slash") << QStringLiteral("sub/x.exe") << refused << badPath;
}

void tst_ControllerOperations::actionThatCannotStartIsPassedOver()
{
    // The studio's own action comes right after the studio, and its program
    // cannot be started. The action counts as done: the operation goes on
    // and ends as a success.
    QFETCH(QString, fileName);
    QFETCH(QStringList, steps);
    QFETCH(QString, reason);
    const QString actions =
        QStringLiteral("[CUSTOMACTION]\nFILENAME=%1\nEXECUTE=AfterInstall\nAFFECTEDPKG=PKG1\n").arg(fileName);
    // The line checked below must be written with the trace off.
    QVERIFY(!IsTraceOn());
    platform::DebugOutputCapture capture;
    Run run = startRun(baseConfiguration() + actions);
    QTRY_COMPARE(run.types->count(), 1);
    testsupport::ThreadSafeSignalSpy failedAction(run.controller.get(), &CInstallationController::customActionFailed);
    testsupport::ThreadSafeSignalSpy failed(run.controller.get(), &CInstallationController::fatalError);
    testsupport::ThreadSafeSignalSpy ended(run.controller.get(), &CInstallationController::installEnd);
    run.controller->StartOperation(CInstallationController::OPERATION_INSTALL);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    // installEnd's argument is true.
    QCOMPARE(ended.at(0).at(0).toBool(), true);
    QCOMPARE(failed.count(), 0);
    // Neither the action's failure nor a fatal error is reported; the action counts as done.
    QCOMPARE(failedAction.count(), 0);
    // For refused names there is no "ca" step at all; for missing.exe there is one.
    QCOMPARE(run.factory->handler.load()->steps(), steps);
    if (reason.isEmpty())
        return;
    // The line that names the program and why is written without the trace.
    const QString line = QStringLiteral("CInstallationController::execCurrentOperation() the program %1 could not be "
                                        "started: %2")
                             .arg(unpackRoot(*m_root) + QStringLiteral("Packages/Studio/CustomActions/") + fileName,
                                  reason);
    // Exactly once, with the full path the program would have had in studio's action folder.
    QVERIFY2(capture.lines().count(line) == 1, qPrintable(capture.lines().join(QLatin1Char('\n'))));
}

void tst_ControllerOperations::runCustomAction()
{
    Run run = startRun(baseConfiguration());
    QTRY_COMPARE(run.types->count(), 1);
    // RunCustomAction looks in the unpack root that the checks prepared.
    const QString root = unpackRoot(*m_root);
    // The script exits with its first argument, so the returned value shows the exit code was
    // passed through.
    const QByteArray script = "#!/bin/sh\nexit $1\n";
    // The common folder and the codecs package's folder each get the same script.
    for (const QString &folder :
         {QStringLiteral("Installer/CommonCustomActions/"), QStringLiteral("Packages/Codecs/CustomActions/")}) {
        const QString path = root + folder + QStringLiteral("code.sh");
        QVERIFY(testsupport::writeFile(path, script));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    // An empty package folder selects the common actions folder; exit code 7 comes back.
    QCOMPARE(run.controller->RunCustomAction(QStringLiteral("code.sh"), QStringLiteral("7"), QString()), 7u);
    // "Codecs" selects that package's CustomActions folder.
    QCOMPARE(run.controller->RunCustomAction(QStringLiteral("code.sh"), QStringLiteral("9"), QStringLiteral("Codecs")),
             9u);
    // An empty name and a missing program both return 1.
    QCOMPARE(run.controller->RunCustomAction(QString(), QStringLiteral("7"), QString()), 1u);
    QCOMPARE(run.controller->RunCustomAction(QStringLiteral("missing.sh"), QString(), QString()), 1u);
    // Names that would leave the unpack folder are refused.
    QCOMPARE(run.controller->RunCustomAction(QStringLiteral("../Codecs/CustomActions/code.sh"), QStringLiteral("7"),
                                             QStringLiteral("x")),
             1u);
    QCOMPARE(run.controller->RunCustomAction(QStringLiteral("code.sh"), QStringLiteral("7"), QStringLiteral("..")),
             1u);
}

// A program that outlives the wait is let go, as every action's program
// is: the call answers STILL_ACTIVE and the program runs on, never stopped.
void tst_ControllerOperations::runCustomActionLetsALongOneGo()
{
    Run run = startRun(baseConfiguration());
    QTRY_COMPARE(run.types->count(), 1);
    QTRY_VERIFY(run.factory->handler.load());
    // A short custom-action timeout, so the call returns while the script still waits.
    run.factory->handler.load()->SetCustomActionTimeout(300);
    const QString root = unpackRoot(*m_root);
    const QString gate = m_root->filePath(QStringLiteral("gate"));
    const QString done = m_root->filePath(QStringLiteral("done"));
    // Waits for the test to open its gate, then says it ran to its end.
    const QString path = root + QStringLiteral("Installer/CommonCustomActions/waits.sh");
    // The script waits for the gate file ($1) and then creates the done file ($2).
    QVERIFY(testsupport::writeFile(path, "#!/bin/sh\nwhile [ ! -e \"$1\" ]; do sleep 0.05; done\ntouch \"$2\"\n"));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    // Opens the gate when the test leaves, so the script ends even if a check fails first.
    const auto opened = qScopeGuard([&gate] { testsupport::writeFile(gate, QByteArray()); });

    CInstallationController *controller = run.controller.get();
    // Each path is quoted, so a path with spaces stays one argument.
    const QString arguments = QStringLiteral("\"%1\" \"%2\"").arg(gate, done);
    // Runs the blocking call on another thread while the test's thread keeps polling.
    std::future<uint> answer = std::async(std::launch::async, [controller, arguments] {
        return controller->RunCustomAction(QStringLiteral("waits.sh"), arguments, QString());
    });
    QTRY_VERIFY_WITH_TIMEOUT(answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 20000);
    // The call returns once the timeout passes and answers STILL_ACTIVE instead of the exit code.
    QCOMPARE(answer.get(), uint(platform::STILL_ACTIVE));
    // Still running: let through, it ends by itself.
    QVERIFY(!QFileInfo::exists(done));
    // Opening the gate shows the let-go program still runs and ends by itself.
    QVERIFY(testsupport::writeFile(gate, QByteArray()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), 20000);
}

void tst_ControllerOperations::finishingActions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("runOnce");

    // Without /D=AUTORUN the run-once entry is written.
    QTest::newRow("start programs allowed") << QStringList() << true;
    QTest::newRow("autorun disabled") << QStringList{QStringLiteral("/D=AUTORUN")} << false;
}

void tst_ControllerOperations::finishingActions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, runOnce);

    const QString first = QStringLiteral("{CCCCCCCC-0000-4000-8000-000000000001}");
    const QString second = QStringLiteral("{CCCCCCCC-0000-4000-8000-000000000002}");
    // The folder the components point into; both scripts are written there.
    const QString folder = m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio"));
    // Each program notes the folder it was started in.
    for (const QString &name : {QStringLiteral("start.sh"), QStringLiteral("after.sh")}) {
        const QString path = folder + QLatin1Char('/') + name;
        // $0 is the script's path, so each script writes its folder and its arguments next to
        // itself.
        QVERIFY(testsupport::writeFile(path, "#!/bin/sh\npwd > \"$0.folder\"\necho \"$@\" > \"$0.arguments\"\n"));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    // AUTOSTART1 has a quoted argument. AUTOSTART2 is left out of the restart with
    // INCLUDEINREBOOT=0. AUTOSTART3 names a component that is not installed, so it is passed over.
    const QString autostarts = QStringLiteral(
        "[AUTOSTART1]\nCOMPONENTCODE=%2\nPRODUCTCODE=%1\nCOMMANDLINE=/first \"two words\"\n"
        "[AUTOSTART2]\nCOMPONENTCODE=%3\nPRODUCTCODE=%1\nINCLUDEINREBOOT=0\n"
        "[AUTOSTART3]\nCOMPONENTCODE={CCCCCCCC-0000-4000-8000-00000000FFFF}\nPRODUCTCODE=%1\n")
                                   .arg(kMain, first, second);
    // The component paths are known to the handler, keyed by product code plus component code.
    Run run = startRun(baseConfiguration() + autostarts, arguments, {}, {}, [&](Factory &factory) {
        factory.components.insert(kMain + first, folder + QStringLiteral("/start.sh"));
        factory.components.insert(kMain + second, folder + QStringLiteral("/after.sh"));
    });
    QTRY_COMPARE(run.types->count(), 1);

    // After a restart: run-once entries for the desktop user.
    run.controller->AddAutostartsToRunOnce();
    CInstallerUtils utils;
    // HKEY_CURRENT_USER is read as the desktop user, the user the controller writes for.
    utils.ImpersonateExplorerUser();
    const QStringList entries = testsupport::registryValues(
        platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"));
    utils.RevertImpersonation();
    // The value is named after the program file, and its data is the quoted program path followed
    // by the configured command line.
    QCOMPARE(entries, runOnce ? QStringList{QStringLiteral("start.sh=\"%1/start.sh\" /first \"two words\"").arg(folder)}
                              : QStringList());

    // Without a restart: the programs start in their own folder, and the
    // installer's current folder stays.
    const QString current = QDir::currentPath();
    // Starts AUTOSTART1 and AUTOSTART2 directly, each in its own folder.
    run.controller->ExecuteAutostarts();
    QCOMPARE(QDir::currentPath(), current);
    for (const QString &program : {QStringLiteral("start.sh"), QStringLiteral("after.sh")}) {
        const QString noted = folder + QLatin1Char('/') + program + QStringLiteral(".folder");
        // Each script writes its folder asynchronously, so the test waits until the file has
        // content.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(noted).size() > 0, 20000);
        QFile file(noted);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // pwd gives the resolved folder, so it is compared with the canonical path.
        QCOMPARE(QString::fromLocal8Bit(file.readAll()).trimmed(), QFileInfo(folder).canonicalFilePath());
    }
    QFile startArguments(folder + QStringLiteral("/start.sh.arguments"));
    QTRY_VERIFY_WITH_TIMEOUT(startArguments.size() > 0, 20000);
    QVERIFY(startArguments.open(QIODevice::ReadOnly));
    // The shell removes the quotes, so "two words" reaches the script as one argument.
    QCOMPARE(startArguments.readAll().trimmed(), QByteArray("/first two words"));

    // The restart is asked for with the software-installation reason.
    QVERIFY(run.controller->RebootSystem());
    // The fake session writes its calls to this log under the system root.
    QFile log(m_root->filePath(QStringLiteral("session.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString session = QString::fromUtf8(log.readAll());
    // The flags and reason are passed through as the session logs them.
    QVERIFY2(session.contains(QStringLiteral("ExitWindowsEx flags=0x00000002 reason=0x00030002")), qPrintable(session));
    // Started at the desktop user's (medium) level, in their own folder.
    const QStringList starts = session.split(QLatin1Char('\n')).filter(QStringLiteral("start.sh"));
    QCOMPARE(starts.size(), 1);
    QVERIFY2(starts.first().startsWith(QStringLiteral("CreateProcessWithTokenW ")), qPrintable(starts.first()));
    // 8192 is the level the session logs for the desktop user's start.
    QVERIFY(starts.first().contains(QStringLiteral(" integrityLevel=8192 ")));
    QVERIFY(starts.first().contains(QStringLiteral("currentDirectory=\"%1\"").arg(folder)));
}

void tst_ControllerOperations::runOnceEntryThatCannotBeWrittenIsReported()
{
    const QString component = QStringLiteral("{CCCCCCCC-0000-4000-8000-000000000001}");
    const QString program = m_root->filePath(QStringLiteral("drive/Program Files/Corvane Studio/start.sh"));
    const QString autostarts = QStringLiteral("[AUTOSTART1]\nCOMPONENTCODE=%2\nPRODUCTCODE=%1\n").arg(kMain, component);
    Run run = startRun(baseConfiguration() + autostarts, {}, {}, {},
                       [&](Factory &factory) { factory.components.insert(kMain + component, program); });
    QTRY_COMPARE(run.types->count(), 1);
    // The registry database is damaged while the program runs: written
    // once, let go of by this process (another root), then overwritten.
    auto touchRegistry = [] {
        platform::RegKeyHolder key;
        return platform::registry()->RegCreateKeyEx(platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"),
                                                    platform::KEY_READ, key.out());
    };
    QCOMPARE(touchRegistry(), long(platform::ERROR_SUCCESS));
    {
        QTemporaryDir elsewhere;
        // Pointing the system root elsewhere makes this process let go of the first database, so
        // it can be overwritten.
        platform::setSystemRoot(elsewhere.path());
        QCOMPARE(touchRegistry(), long(platform::ERROR_SUCCESS));
    }
    // Back to the test's root, whose database is now closed.
    platform::setSystemRoot(m_root->path());
    const QString database = m_root->filePath(QStringLiteral("registry/registry.db"));
    QVERIFY(QFileInfo::exists(database));
    // 600 copies of a text line leave nothing a database could be read from.
    QVERIFY(testsupport::writeFile(database, QByteArray("not a database\n").repeated(600)));

    // The entry is not written, and the log says so and why.
    platform::DebugOutputCapture output;
    run.controller->AddAutostartsToRunOnce();
    // The log line names the program and carries the system's reason with its number.
    QVERIFY2(!output.lines()
                  .filter(QStringLiteral("CInstallationController::AddAutostartsToRunOnce() %1 does not start after "
                                         "the restart: The configuration registry database is corrupt. (1015)")
                              .arg(program))
                  .isEmpty(),
             qPrintable(output.lines().join(QLatin1Char('\n'))));
}

// Only QCoreApplication is needed: the test drives signals and threads, with no widgets.
QTEST_GUILESS_MAIN(tst_ControllerOperations)
#include "tst_controlleroperations.moc"
