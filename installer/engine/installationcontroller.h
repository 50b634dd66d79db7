#pragma once

#include "enginetypes.h"
#include "installationpackagehandler.h"
#include "installerutils.h"
#include "webupdatecore.h"

#include "platform/system/instancelock.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class CInstallationController;
class CInstallationPackageHandler;
class CInstallationSettings;
class CResourceHandler;
class CUnicodeLineBuffer;
class CUnpacker;

// Creates the engine objects that the controller thread works with. The
// controller asks for them on its own thread when its loop starts; tests
// hand in a factory that makes doubles.
class CEngineFactory
{
public:
    virtual ~CEngineFactory();

    virtual std::unique_ptr<CUnpacker> CreateUnpacker();
    virtual std::unique_ptr<CInstallationSettings> CreateSettings();
    virtual std::unique_ptr<CInstallationPackageHandler> CreatePackageHandler();
    virtual std::unique_ptr<CResourceHandler> CreateResourceHandler(CUnpacker *unpacker);
};

// Ticks while a custom action with an estimated duration runs.
class CCAWatch : public QThread
{
    Q_OBJECT
public:
    // interval in milliseconds.
    CCAWatch(CInstallationController *controller, int interval);

    // Starts ticking every interval, on a thread of its own; where the
    // system will not start one, from a timer on the thread this object
    // lives on (the controller's, whose slots run there), started there by
    // a queued call.
    void Begin();
    // Ends the ticking and waits for the thread; safe when it does not run.
    // The timer stops at once on its own thread, else by a queued call; it
    // ticks no more meanwhile.
    void Stop();
    // The interval of the next Begin, in milliseconds.
    void SetInterval(int interval) { m_interval = interval; }

signals:
    void notify();

protected:
    void run() override;

private:
    // The timer's tick: notify() unless Stop() came.
    void TimerTick();

    CInstallationController *m_controller = nullptr;
    std::atomic<int> m_interval{2000}; // milliseconds
    QMutex m_stopMutex;
    QWaitCondition m_stopCondition;
    bool m_stopRequested = false;
    // Ticks where the thread could not be started (this object's thread);
    // m_timerStarted (under m_stopMutex) from Begin to Stop.
    QTimer m_timer;
    bool m_timerStarted = false;
};

// The engine's coordinator: a thread object that lives on the GUI thread
// (its slots run there) while run() serves the command queue on the
// controller thread. Where the system will not start that thread, Start()
// makes the engine objects on the calling thread and each queued command
// is served there, from its event loop (ServeHere).
class CInstallationController : public QThread, public operationTypes_t
{
    Q_OBJECT
public:
    enum command {
        CMD_EXIT = 0,
        CMD_INIT = 1,
        CMD_UNPACK_ALL = 2,
        CMD_INSTALL_INIT = 3,
        CMD_INSTALL_CONTINUE = 4,
        CMD_UNINSTALL_INIT = 5,
        CMD_UNINSTALL_CONTINUE = 6,
        CMD_REPAIR_INIT = 7,
        CMD_REPAIR_CONTINUE = 8,
    };

    enum startUpMode : quint8 {
        STARTUP_NEWER_INSTALLED = 1,
        STARTUP_INSTALL = 2,
        STARTUP_SAME_VERSION_OTHER_PRODUCT = 4,
        STARTUP_MAINTENANCE_SWITCH = 8,
        STARTUP_SAME_PRODUCT = 12,
        STARTUP_FORCED_UNPACK = 16,
        STARTUP_WEB_UPDATE_CHECK = 32,
    };

    CInstallationController();
    explicit CInstallationController(std::unique_ptr<CEngineFactory> factory);
    ~CInstallationController() override;

    // Window operations (GUI thread).
    void Start();
    void StartOperation(int type);
    void CancelOperation();
    void GetLanguageCode(uint &languageId, QString &code);
    void GetLanguageFile(QString &folder, QString &fileName);
    void GetEulaFileInfo(QString &folder, QString &prefix, QString &format);
    bool GetLanguages(QMap<uint, QString> &languages, uint &defaultLanguage, uint &cmdLineLanguage);
    void GetSilentMode(installerSilentMode_t &mode);
    bool IsWebUpdateEnabled();
    bool IsStartedByUpdater();
    bool IsRebootRequired() const;
    // The last web-update check could not be made (no connection, no usable
    // answer); valid once wuFound came.
    bool IsWebUpdateCheckFailed() const;
    // The web-update check could not take place on this machine: the web
    // update is disabled (on the command line or in the configuration),
    // another installer holds the system root (or its lock file cannot be
    // used), a folder the run needs cannot be used (see RefuseStart), or
    // the installed products could not be read, before the check or by one
    // of its queries. Valid once the start-up reported the check's
    // operation type, and again once wuFound came.
    bool IsWebUpdateCheckImpossible() const;
    // What the last install, removal or repair had done when it ended (see
    // operationOutcome_t). Valid once its end was reported.
    operationOutcome_t GetOperationOutcome();
    void CheckWebUpdate();
    void UpdateTeasers();
    void DownloadUpdate();
    // Whether the install that starts next takes the packages the last
    // download brought (the window tells the user's choice when the install
    // starts; DownloadUpdate chooses them). Without them the downloaded
    // files are dropped and the payload's packages are installed.
    void SetDownloadChosen(bool chosen);
    bool StartDownloadedInstaller();
    void AddAutostartsToRunOnce();
    bool RebootSystem();
    void ExecuteAutostarts();

    uint GetLanguage();
    QString GetUnpackFolder();
    void GetTeasers(QVector<teaserUiInfo_t *> &teasers);
    // The pictures and the animation file in the unpack root's teaser
    // folder (Installer/Teasers/); nothing in the program asks for them.
    void GetTeaserPictures(QList<QImage> &pictures);
    void GetTeaserAnimation(QString &file);
    // A failure the controller names itself: 0 while there is none, else
    // its code, with cause naming the file or folder and what stands
    // there: a start-up refusal (ERROR_INSTALL_ALREADY_RUNNING while
    // another installer holds the system root, a lock file or a folder the
    // run needs that cannot be used, ERROR_INSTALL_INVALID_DRIVE for a link
    // that leads out of the drive), a file the unpacking could not write,
    // or what keeps Windows Installer from answering the start-up's
    // queries (the code an operation gets for it). A step whose Windows
    // Installer error the window was given already ends with 0
    // (fatalError); its code is kept here, without a cause. Valid once the
    // failure was reported.
    uint GetFailureCause(QString *cause = nullptr);
    bool IsMediaFrameworkInstalled();

    // Runs a custom-action program from the unpack folder (the package's
    // CustomActions folder when packageDirectory is given, else the common
    // one) and waits for it; answers its exit code, or 1 when it did not
    // start. Nothing in the program calls it.
    uint RunCustomAction(const QString &fileName, const QString &commandLine, const QString &packageDirectory);

    // How often the watch ticks, in milliseconds (2000); each tick still
    // counts as 2 seconds of the estimated duration. Tests shorten it. Set
    // it only while no custom action runs.
    void SetCustomActionTickInterval(int msecs);

    // Stops the controller thread and the workers it owns and waits for them
    // at most msecs in all; false when something did not stop in time.
    // Once they stopped, a run that failed leaves no target folder that it
    // made and nothing filled: those still empty are removed.
    bool Shutdown(unsigned long msecs);

    // For tests alone: called on the controller's thread when a step is
    // about to wait for the thread that unpacks ahead before it takes a
    // package (TakeUnpackedAhead), so that a test may let a held unpack end
    // only then; nullptr for none.
    using UnpackAheadWaitObserver = void (*)();
    static void SetUnpackAheadWaitObserver(UnpackAheadWaitObserver observer);

signals:
    void operationTypeDetected(CInstallationController::operationType type);
    void silentModeDetected(installerSilentMode_t silentMode);
    void graphicFolderDetected(QString grpahicRoot);
    void initError(uint errorId);
    void initError(uint errorId, QString strVariable);
    void languageDetected(uint langId);
    void filecopyStart(uint files);
    void filecopyProgress(uint filesCopied);
    void filecopyFinished(bool ok);
    void forcedUnpackFinished();
    void wuFound(bool result);
    void wuProgress(int nProgress);
    void wuFinished(int nStatus);
    void wuEstimatedTimeLeft(int nHours, int nMinutes, int nSeconds);
    void fullWebUpdateDownloaded();
    void fullWebUpdateCorrupted();
    void installStart(QString name);
    void installProgressReset(uint min, uint max);
    void installProgress(uint current);
    void installEnd(bool success);
    void installCanceled();
    void installerError(errorInfo_t *pError);
    void unpackFolderDetected(QString unpackFolder);
    // Declared for the window, which connects it; never sent.
    void customActionFailed(uint nErrorId);
    void newerVersionInstalled();
    void unknownStartupMode();
    void teasersReady(QVector<teaserUiInfo_t *> teasers);
    void fatalError(uint ec);

public slots:
    void progressReset(uint total);
    void progress(uint current, bool forward);
    void finish(bool rebootRequired);
    void operationFailed(uint ec);
    void checkUpdateFinished(int count, bool ok);
    void downloadProgress(int percent);
    void downloadStatus(int status, const QString &path);
    void downloadTimer(int hours, int minutes, int seconds);
    void resourceFilesCopied(bool ok);
    void userError(errorInfo_t *pError);
    void setLanguage(uint language);
    void cleanCacheComplete();
    void downloadTeasers(bool ok);
    void unpackReady(bool ok);
    void caProgressEvent();
    // Ends the running custom-action step, whatever ec says: an action,
    // also one whose program could not be started, never stops the
    // operation.
    void caComplete(uint ec);
    void rebootRequested();

protected:
    void customEvent(QEvent *event) override;
    void run() override;

    // Appends a command code and wakes the controller thread.
    void QueueCommand(int code);
    // Under m_queueMutex: wakes whoever serves the command queue (the
    // controller thread, or a queued call of ServeHere).
    void WakeQueue();
    // Where the controller thread could not be started: serves the first
    // queued command on this thread, and has the next one served on the
    // next turn of its event loop. A command that waits for this thread's
    // events (a question, the web-update check) serves them meanwhile: the
    // commands queued then wait for its end.
    void ServeHere();
    // Serves one command code on the controller thread.
    virtual void HandleCommand(int code);

    // The engine objects as published for other threads (under the lock).
    CInstallationSettings *Settings();
    CInstallationPackageHandler *PackageHandler();
    CUnpacker *Unpacker();
    CResourceHandler *ResourceHandler();

private:
    // Emits one of the controller's signals with the arguments as they are
    // now. A command served on the window's thread (ServeHere) reports as
    // the controller thread does: the receivers there get the signal once
    // the command is over (queued), never in its middle, where a slot that
    // waits (a dialog's own loop) would wait for the rest of the command.
    // A slot that runs while the command waits for the thread's events
    // reports at once, as on the window's thread.
    template<typename... Params, typename... Args>
    void Report(void (CInstallationController::*signal)(Params...), Args &&...args)
    {
        if (!m_servingHere || EventWaitDepth() != m_commandWaitDepth) {
            (this->*signal)(std::forward<Args>(args)...);
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, signal, values = std::make_tuple(std::decay_t<Params>(std::forward<Args>(args))...)] {
                std::apply([this, signal](const auto &...value) { (this->*signal)(value...); }, values);
            },
            Qt::QueuedConnection);
    }

    // A value that the window's thread and the controller's thread share,
    // read and written under m_queueMutex.
    template<typename T>
    T ReadQueued(const T &member)
    {
        QMutexLocker lock(&m_queueMutex);
        return member;
    }
    template<typename T>
    void WriteQueued(T &member, const T &value)
    {
        QMutexLocker lock(&m_queueMutex);
        member = value;
    }

    // Makes the engine objects, publishes them and connects them (on the
    // thread that serves the commands); ReleaseEngineObjects takes them
    // away again, nothing reaching them once they are gone.
    void MakeEngineObjects();
    void ReleaseEngineObjects();
    void ConnectEngineObjects();
    // How the engine objects' signals reach the controller's slots: queued
    // where the commands are served on the thread the controller lives on
    // (ServeHere), as they are from the controller thread, so that a slot
    // never runs in the middle of the command that made the signal.
    Qt::ConnectionType EngineConnection() const;

    // Initialisation and start-up.
    void InitCommand();
    // One installer per system root: takes the lock before the run touches
    // anything, or reports the refusal for the start-up mode the command
    // line asked for and answers false.
    bool TakeInstanceLock(quint8 mode);
    // Reads what is installed, before the run makes or copies anything:
    // mode is the start-up mode the command line asked for (0 when what is
    // installed decides it). Answers false when the installed products
    // cannot be read, having reported it for the mode: the run ends, and
    // has changed nothing. graphicFolder is named, not made.
    bool ReadInstalledProducts(quint8 &mode, const QString &graphicFolder);
    // Removes the folders that GetDefaultTargetFolder made for this run,
    // deepest first, while they are empty.
    void RemoveUnusedTargetFolder();
    void UnpackAllCommand();
    // The target folder; with make, missing folders of the default one are
    // made (and remembered for RemoveUnusedTargetFolder). False, with no
    // folder, when the default one is asked for and the system cannot give
    // its program files folder.
    bool GetDefaultTargetFolder(QString &folder, CInstallationSettings *settings, bool make);
    // When a folder on the way to folder is a link that leads out of the
    // root's drive: reports the refusal (1327, naming the folder) for the
    // start-up mode and answers true; nothing has been made.
    bool RefuseFolderLeadingOut(quint8 mode, const QString &folder);
    // Ends the run at start-up, before anything is made, with the failure
    // and its cause (see GetFailureCause): the window reports it; a
    // web-update check ends as one that did not take place.
    void RefuseStart(quint8 mode, uint code, const QString &cause);
    // The checks of what the run builds its paths from, made before
    // anything is made: the system folders it looks up (cacheRoot, and
    // unpackRoot when lookUpUnpackRoot, are set from them) and the folder
    // of a forced unpack (unpackTarget, the folder as it is reached once
    // the links on its way are followed, on success). Reports the first
    // failure (RefuseStart) and answers false.
    bool CheckStartFolders(quint8 mode, QString &cacheRoot, QString &unpackRoot, bool lookUpUnpackRoot,
                           QString &unpackTarget);
    // The checks of what the run, its mode known, makes its files in: the
    // program files folder unless the run is a removal (an install or a
    // repair needs it whatever the target folder), the cache root and the
    // unpack root, and the drive where Windows Installer keeps what it
    // sets aside. Reports the first failure (RefuseStart) and answers
    // false; then nothing has been made. Else makes the cache root when
    // missing.
    bool CheckWorkFolders(quint8 mode, bool removal, const QString &cacheRoot, const QString &unpackRoot);
    // Keeps a failure the controller names itself (see GetFailureCause).
    void SetFailureCause(uint code, const QString &cause);
    // The graphic folder of the unpack root, only named; empty when the
    // system cannot give the folder the unpack root lies in.
    QString NamedGraphicFolder();
    // The cache root and the unpack root; false, with no folder, when the
    // system cannot give its common application data folder (no path is
    // built from a lookup that failed).
    bool GetCacheRoot(QString &folder);
    bool GetUnpackRoot(QString &folder, CInstallationSettings *settings);
    void SetUnpackFolder(const QString &folder);
    void ForcedUnpack();

    // Operations and progress.
    void InstallInitCommand();
    void UninstallInitCommand();
    void RepairInitCommand();
    // The start of a removal and a repair: the packages fitted to this
    // system, with their installed states. Answers the settings, nullptr
    // (nothing read) without settings or package handler.
    CInstallationSettings *ReadPackageStates();
    // Before a removal takes anything: where a product of the main
    // package's upgrade code is installed, but not the main package itself
    // (another version), the removal ends at once with ERROR_UNKNOWN_PRODUCT
    // and says what is installed. True when the operation ended.
    bool EndOnMainPackageNotInstalled();
    // The steps of the operation from the package list as it now stands,
    // its custom actions and the clean-up before it; then its start.
    void PlanAndStartOperation(int type);
    void ContinueCommand();
    // One step per package of the configuration, in list order or reversed.
    void AppendPackageSteps(bool reverse);
    // The cancel checks and the unpacking that stand between planning an
    // operation and its first step.
    void StartPlannedOperation(int type, bool unpackCustomActions);
    void execCurrentOperation();
    void InsertCustomActions(int type);
    void InsertCustomAction(customActionInfo_t action, bool before);
    uint CountTimedCustomActions(int type);
    void SetProgressSteps(uint packages, int type);
    // 0, or the Windows error of an unpack that failed (which ends the
    // operation).
    uint PreparePackageFiles(const QString &productCode, const QString &unpackRoot,
                             CResourceHandler *resourceHandler);
    // PreparePackageFiles once per package and operation.
    uint PreparePackageFilesOnce(const QString &productCode);
    // While Windows Installer installs or repairs one package, the payload's
    // later packages are unpacked on a thread of their own, in the
    // payload's order, where the steps ask for them in that order: their
    // decoding overlaps the install rather than following it. Started once
    // the running step's package was handed over; a step that needs a
    // package's files (or anything else of the unpacker's) first waits for
    // that thread (TakeUnpackedAhead, StopUnpackAhead). A package whose
    // unpack failed ahead fails its own step, as it would have then.
    void StartUnpackAhead();
    // The outcome of the unpack ahead of the package folder (after the
    // thread ended); nothing when it was not unpacked ahead.
    std::optional<int> TakeUnpackedAhead(const QString &packageDirectory);
    // Lets no further package be begun ahead and waits for the one being
    // unpacked; what was unpacked stays (the cache holds it, as after a
    // step). With forget, what was unpacked ahead is forgotten too (a new
    // operation). Any thread may call it: the end of an operation comes on
    // the window's thread or the controller's.
    void StopUnpackAhead(bool forget = false);
    // With a payload, before the first step of an install or a repair:
    // unpacks the common custom actions, and, when the steps would ask for
    // their packages' files against the payload's order, every package's
    // files with them in one pass over the payload. 0 or the Windows error.
    uint UnpackForPlannedSteps();
    // After an unpack for the operation's steps (0 or its Windows error):
    // ends the operation as cancelled when a cancel came meanwhile, else as
    // failed when the unpack failed. True when the operation ended.
    bool EndAfterUnpack(uint unpacked);
    // The Windows error of the unpacker's failed write (112 for a full
    // disk), traced; ERROR_WRITE_FAULT when it has none.
    uint UnpackFailure();
    // The clean-up of old installations in the cache root, keeping the main
    // package's folder; a cancel stops it.
    void CleanOldInstallations();
    void InstallOperation(const QString &productCode);
    void UninstallOperation(const QString &productCode);
    void RepairOperation(const QString &productCode);
    bool CheckAllOperationsDone();
    void queueNextOperation();
    // Counts the current step as done and moves on.
    void StepDone();
    // A package step begins: the product's name as it is known now, the
    // package it comes from (an install's or a repair's), and its product
    // code, by which its shown name is looked up when it is asked for.
    void BeginProductStep(const QString &name, const QString &packagePath = QString(),
                          const QString &productCode = QString());
    // A package step ended: its product is installed, gone or repaired.
    void NoteFinishedProduct();
    // Before a removal takes its packages: the installed add-ons, which it
    // keeps.
    void NoteKeptAddOns(CInstallationSettings *settings);
    // Stores the run's language (when one is chosen) as the suite's, once
    // per operation; false, with the registry's code, when it cannot be.
    bool StoreRunLanguage(long *error = nullptr);
    // The one lookup of the name the user knows a product by: as Windows
    // Installer has it installed (by its product code), else as its package
    // named it when the package handler took it (see CheckedProductName),
    // else as Windows Installer had it installed when the operation began,
    // else fallback (the package's file name, or the name a removal read
    // before the product went). No package is opened by its name for it.
    // Asked on the window's thread once an operation has ended.
    QString ProductDisplayName(const QString &productCode, const QString &fallback);
    // The product name of the package this run unpacked at path, read from
    // a copy of the bytes the unpack recorded; empty where there is none.
    QString UnpackedProductName(const QString &path);
    // Where a package's file is once it is unpacked; empty where its folder
    // or file name is not a single name.
    QString UnpackedPackagePath(const pkgInfo_t &pkg) const;
    // The package file a Windows Installer call for pkg takes (*path; empty
    // where there is none), and what was checked of it (*checked): the
    // download this run took for it, at the name it took; else the file
    // unpacked for it, with the digest of the bytes this run unpacked
    // there; else a download an earlier run took, whose signature is
    // checked again now (on a copy of its bytes that nothing can change),
    // with the digest the cache recorded when it took its name
    // (Installer/Downloads.sha256), which its bytes must match. False where
    // that download no longer bears the maker's signature, or where its
    // bytes are not the ones recorded, or the record names no bytes of it,
    // and where a file stands at a name the configuration gives in a folder
    // this run unpacked the payload's package into, but not at the name it
    // unpacked: the operation has then ended with that failure and its
    // cause, which outcome ends. For a repair (repair), a cache without any record (an
    // older version wrote it) gives no file: Windows Installer repairs from
    // its own copy of the package; an install is refused there.
    bool CheckedPackage(const pkgInfo_t &pkg, const QString &outcome, bool repair, QString *path,
                        checkedPackage_t *checked);
    // The custom-action part of execCurrentOperation.
    void StartCustomAction();
    struct PackageRequest;
    bool BuildRequest(const pkgInfo_t &pkg, bool withPatches, PackageRequest &request);
    void ClearOperations();

    // Every operation ends with exactly one of these three.
    void EndWithSuccess();
    void EndWithCancel();
    void EndWithFailure(uint ec);
    // A query of the installed products that could not be answered since
    // the last look (the store cannot be read): nothing may be decided on
    // the strength of it, so it ends the running operation, or the start-up,
    // with its code. Answers whether it did. A start-up failure that the
    // window has no pictures for yet names their folder (emitted first).
    bool EndOnQueryFailure(const QString &graphicFolder = QString());

    // The web update: the client's start, and the package updates it
    // downloaded in this run, which the install then takes instead of the
    // payload's older copies.
    bool InitWebUpdate();
    void SetWebUpdateCheckRunning(bool running);
    // Returns once no web-update check runs: the check reads the package
    // list that an operation is about to change.
    void WaitForWebUpdateCheck();
    bool UsesDownloadedPackages();
    // Puts the downloaded package files in place of the cache's, records the
    // digests of their checked bytes (Installer/Downloads.sha256) and has
    // the cached configuration describe them; false, with the Windows error
    // and the reason, when one cannot take its place or the record or the
    // configuration cannot be written: the cache is then put back as it was
    // (PutBackCacheBeforeDownloads).
    bool ApplyDownloadedPackages(uint *code, QString *cause);
    // Removes the downloaded package files that have not taken their place
    // (and, with forgetTaken, forgets those that have).
    void DropDownloadedPackages(bool forgetTaken = true);
    // After a refused download (or a package refused before it was
    // installed), or a download that could not take its place: every file
    // that a download of this run put in the cache for a package not
    // installed in this run gives way to what stood at its name before (the
    // download itself goes, where nothing stood there), and the cached
    // configuration and the digests' record are what they were before the
    // downloads took their names, but for the packages installed.
    void PutBackCacheBeforeDownloads();
    // At start-up: the configuration in the run's cache folder when it
    // describes what is installed and the payload's does not (an earlier
    // install took a web update of its packages). Fills cached, the folder
    // (the cache folder of the payload's main package) and the folders of
    // the updated packages, and answers true when it is the one to use.
    bool TakeCachedConfiguration(const CUnicodeLineBuffer &payload, CUnicodeLineBuffer &cached, QString &folder,
                                 QStringList &updatedFolders);
    // Keeps the files in the Setup folders of the updated packages in the
    // cache when the payload's copies of those packages are unpacked.
    void KeepUpdatedPackageFiles(const QStringList &folders);
    // Has the unpacker leave the payload's copies of the downloaded files
    // out, so that they never replace what a download brought.
    void KeepDownloadsFromUnpack();
    // Puts back over the payload's copy every downloaded file that a run of
    // an earlier build, ended early, left set aside in the cache's package
    // folders, and removes what downloads killed half-way left there and
    // the hidden names of new files killed writes left in the cache folder;
    // false, with the Windows error and the reason, when a download cannot
    // be put back.
    bool TidyPackageFolders(uint *code, QString *cause);
    // Whether the downloaded installer, read through the held file, is
    // still signed by the maker and the newer installer of this suite.
    bool IsDownloadedInstallerTrusted();
    // Removes the downloaded installer this run holds and did not start,
    // while its name still names it, and lets it go.
    void DropDownloadedInstaller();

    // Languages, licence texts and teasers.
    friend class tst_ControllerResources;
    void GetDefaultLanguageID(uint &languageId);
    void GetResourceFileList(QStringList &files);

    std::unique_ptr<CEngineFactory> m_factory;
    // The engine objects while the commands are served (made by
    // MakeEngineObjects on the thread that serves them).
    std::unique_ptr<CUnpacker> m_ownedUnpacker;
    std::unique_ptr<CInstallationSettings> m_ownedSettings;
    std::unique_ptr<CInstallationPackageHandler> m_ownedPackageHandler;
    std::unique_ptr<CResourceHandler> m_ownedResourceHandler;
    // The system refused the controller thread: the commands are served on
    // the thread that called Start() (ServeHere), which alone writes
    // m_servingHere, set while a command is served there.
    std::atomic<bool> m_servedHere{false};
    bool m_servingHere = false;
    // The event waits (EventWaitDepth) the served command runs in.
    int m_commandWaitDepth = 0;

    std::atomic<quint8> m_startUpMode{0};
    std::atomic<bool> m_downloading{false};
    std::atomic<bool> m_busy{false};
    QWaitCondition m_queueCondition;
    QList<int> m_commands;
    uint m_languageId = 0xFFFFFFFFu;
    std::atomic<bool> m_rebootRequired{false};
    bool m_wuCheckStarted = false;
    int m_updateCount = 0;
    bool m_wuCheckFailed = false;
    QMutex m_queueMutex;
    QMutex m_caMutex;
    CWebUpdateCore m_webUpdate;
    CInstallerUtils m_utils;
    // The running (or last) operation: set by StartOperation alone.
    std::atomic<operationType> m_operationType{OPERATION_INIT_FAILED};
    CInstallationSettings *m_settings = nullptr;
    CInstallationPackageHandler *m_packageHandler = nullptr;
    CUnpacker *m_unpacker = nullptr;
    CResourceHandler *m_resourceHandler = nullptr;
    QString m_unpackFolder;
    QWaitCondition m_cleanCacheCondition;
    std::atomic<bool> m_errorShown{false};
    uint m_msiProgressTotal = 0;
    std::atomic<bool> m_cancelRequested{false};
    std::vector<std::unique_ptr<teaserUiInfo_t>> m_teasers; // owns what teasersReady hands out
    QString m_downloadedInstaller;
    // The downloaded installer itself, held open since the client's checks
    // read it: what is checked again and started, whatever stands at its
    // name meanwhile.
    platform::confined::HeldFile m_downloadedInstallerFile;
    uint m_stepCount = 0;
    uint m_caTicks = 0;
    quint64 m_caDurationMs = 0;
    int m_caTickMs = 2000;
    // Packages whose files this operation has already prepared.
    QSet<QString> m_preparedPackages;
    // The unpack ahead (StartUnpackAhead): its thread, the package folders
    // it unpacks, and their outcomes by folder, read once it ended.
    QMutex m_unpackAheadMutex; // guards the thread's handle, its folders and results
    std::thread m_unpackAhead;
    std::atomic<bool> m_unpackAheadStop{false};
    QStringList m_unpackAheadFolders;
    QHash<QString, int> m_unpackAheadResults;
    QList<operationInfo_t *> m_operations;
    int m_currentOperation = 0;
    // The product of the running package step, and the products installed,
    // removed or repaired so far (under m_queueMutex).
    struct ProductStep
    {
        QString name;
        QString packagePath;
        QString productCode;
    };
    std::optional<ProductStep> m_stepProduct;
    QList<ProductStep> m_finishedProducts;
    bool m_allFinished = false;
    // The install's language could not be stored (see GetOperationOutcome).
    std::atomic<bool> m_languageNotStored{false};
    // The operation has stored the run's language.
    std::atomic<bool> m_languageStored{false};
    // The add-ons a removal keeps (under m_queueMutex).
    QList<ProductStep> m_keptProducts;
    // Product code (upper case) -> the name it was installed under as the
    // operation's package steps were planned (under m_queueMutex).
    QHash<QString, QString> m_installedNamesAtStart;
    uint m_progressStepsDone = 0;
    QString m_targetFolder;
    QString m_unpackRoot;
    CCAWatch *m_caWatch = nullptr;
    int m_currentOS = 0;
    // Package folder -> files the web update downloaded there (under
    // m_queueMutex).
    QMap<QString, QStringList> m_downloadedFiles;
    // A downloaded package that took its name in this run: that name, and
    // what was checked of it (held since its checks, with the digest of
    // the bytes they read).
    struct TakenDownload
    {
        QString path;
        checkedPackage_t checked;
    };
    // The downloaded packages that took their names in this run, by the
    // number of the package each replaces: the files their installs take
    // (under m_queueMutex).
    QMap<qint32, TakenDownload> m_takenDownloads;
    // What the downloads that took their names in this run changed in the
    // cache, to be put back (PutBackCacheBeforeDownloads; controller thread).
    struct AppliedDownload
    {
        updateFileInfo_t file;
        QString path;
        // The download at path, held since its checks, and the digest of
        // the bytes they read.
        std::shared_ptr<const platform::confined::HeldFile> download;
        QByteArray digest;
        // The file that stood at path before, held open; none where nothing
        // stood there.
        std::shared_ptr<const platform::confined::HeldFile> previous;
    };
    struct CacheBeforeDownloads
    {
        QList<AppliedDownload> applied;
        // The cached configuration and the digests' record as they were
        // before (read in whole; absent where no file stood there).
        std::optional<QByteArray> configuration;
        mode_t configurationMode = 0644;
        std::optional<QByteArray> digests;
        // No record stood there (as in a cache an older version wrote).
        bool noDigests = false;
    };
    CacheBeforeDownloads m_cacheBeforeDownloads;
    // The install takes the downloaded packages (under m_queueMutex).
    bool m_downloadChosen = false;
    // A web-update check runs and reads the package list (under
    // m_queueMutex); m_wuCheckCondition wakes the waiters when it ends.
    bool m_wuCheckRunning = false;
    QWaitCondition m_wuCheckCondition;

    // An operation was started and has not reported its end yet.
    std::atomic<bool> m_operationActive{false};
    // Held from start-up to the end of the program (taken on the controller
    // thread during initialisation).
    platform::InstanceLock m_instanceLock;
    // Another installer held the lock, or the lock file cannot be used:
    // this run touches nothing.
    std::atomic<bool> m_lockRefused{false};
    // The installed products could not be read for the web-update check.
    std::atomic<bool> m_storeUnreadable{false};
    // The run was refused at start-up (a folder it would make leads out of
    // the drive, a system folder it needs cannot be given, its own file is
    // not the one that runs): this run makes nothing.
    std::atomic<bool> m_folderRefused{false};
    // A web-update check was asked for with the web update disabled.
    std::atomic<bool> m_checkDisabled{false};
    // The folders GetDefaultTargetFolder made (controller thread, read once
    // it stopped), and whether an operation of the run ended with success.
    QStringList m_madeTargetFolders;
    std::atomic<bool> m_runSucceeded{false};
    // A failure the controller names itself, and its cause (under
    // m_queueMutex; see GetFailureCause()).
    uint m_failureCode = 0;
    QString m_failureCause;
    // The watch of the running custom action may move the progress.
    std::atomic<bool> m_caWatchActive{false};
};
