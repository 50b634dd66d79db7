#pragma once

#include "webrequest.h"

#include "platform/gate/heldfile.h"
#include "platform/internet/internet.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <map>
#include <memory>

class CInstallationPackageHandler;
class CInstallationSettings;
class CInstallerUtils;
class QTimer;
struct pkgInfo_t;

// The suffix of a download under way, beside its target: renamed once
// whole and verified, removed otherwise.
inline constexpr QLatin1String kDownloadPartSuffix(".part");
// The suffix of a downloaded package file that is whole and verified,
// beside its target: the install that takes it renames it over the target,
// and a run that does not take it removes it. Until then the target (an
// earlier download's, which the cached configuration names) stays as it is.
inline constexpr QLatin1String kDownloadReadySuffix(".ready");

// One file the update check found to download.
struct updateFileInfo_t
{
    QString upgradeCode;       // UPGRADECODE of the downloaded package configuration
    QString productCode;       // its PRODUCTCODE; finds the configuration again
    qint32 packageNumber = 0;  // n of the local [PKG<n>] section the update replaces
    QString downloadUrl;
    QString packageDirectory;  // the folder below Packages/ that receives the file
    QString fileName;
    bool transformsRequired = false;
    bool isPatch = false;      // the file patches the installed product
    bool isPackageFile = false; // a package's own file (not a transform, not the installer)
    QString fullTargetPath;    // the full installer only: where it goes
};

// A downloaded package file as its checks left it: held open since they
// read it, and the digest (platform/gate/sealedcopy.h) of the bytes they
// read, which the file must still hold when it is used.
struct checkedDownload_t
{
    platform::confined::HeldFile file;
    QByteArray digest;
};

// The record of CWebUpdateCore::InternetOpenURLThread: an Internet session
// and a URL in, the request handle out.
struct internetOpenUrlInfo_t
{
    platform::HINTERNET internet = 0;
    QString url;
    platform::HINTERNET request = 0;
};

// The web-update client: the update check, the downloads of what it found,
// the teasers, and the rewrite of the cached configuration once package
// updates are in place. The check and the downloads run on one worker
// thread that serves one job at a time; the teasers have a worker of their
// own, so that a chosen download never waits behind them. The public
// operations only hand the workers jobs and return, and the results come
// back through the signals.
//
// Every request has its own Internet session, listed before it connects,
// and ends at a deadline (configurations and teasers) or below a lowest
// speed (packages and installers). Every job stops cooperatively: Cancel
// closes the download's sessions, Stop and the destructor close all of
// them, which ends any blocked transfer at once, and wait for the workers
// (which are never terminated).
class CWebUpdateCore : public QObject
{
    Q_OBJECT
public:
    // nStatus of downloadStatus.
    enum downloadResult_t : int {
        DOWNLOAD_OK = 0,
        DOWNLOAD_CANCELLED = 1,
        DOWNLOAD_TRANSFER_FAILED = 3, // no response, a bad status, or the body broke off
        DOWNLOAD_ACCESS_DENIED = 5,   // a target file could not be created: access denied
        DOWNLOAD_WRITE_FAILED = 6,    // a target file could not be created or written
        DOWNLOAD_NOT_TRUSTED = 7,     // a downloaded file failed the signature or identity check
    };

    // The time limits of the requests; tests shorten them.
    struct timeLimits_t
    {
        // A configuration, a teaser list or a teaser file, whole; also the
        // whole update check, and the wait for a download's headers.
        qint64 requestMs = 60000;
        // A package or installer download fails when less than
        // lowSpeedBytes arrived in any window of lowSpeedWindowMs.
        qint64 lowSpeedWindowMs = 30000;
        qint64 lowSpeedBytes = 30 * 1024;
    };

    // Configuration and teaser files larger than this are refused.
    static constexpr qint64 kMaxSmallFileBytes = 1024 * 1024;
    // Package and installer downloads larger than this are refused.
    static constexpr qint64 kMaxDownloadBytes = qint64(4) * 1024 * 1024 * 1024;
    // Teasers taken from one list, and what the teaser folder may hold.
    static constexpr uint kMaxTeasers = 32;
    static constexpr qint64 kMaxTeaserFolderBytes = 16 * 1024 * 1024;
    // A language-specific installer at least this large is taken instead
    // of the one for all languages.
    static constexpr qint64 kLanguageInstallerMinBytes = 2000000;

    CWebUpdateCore();
    ~CWebUpdateCore() override;

    // Stores the language, settings, package handler and unpack folder
    // (ending with '/'), opens the Internet session with the configured
    // connect time-out and starts the workers. True when both worked. A
    // client that runs already keeps what it has.
    bool Init(const QString &languageCode, int languageId, CInstallationSettings *settings,
              CInstallationPackageHandler *packageHandler, const QString &unpackFolder);
    // True once Init stored a settings pointer.
    bool IsInitialized() const;
    bool CheckForUpdate();
    bool DownloadTeasers();
    bool UpdateTeaserInfo();
    // Starts a download run of the last check's files, with the estimate
    // timer on the calling thread; false while a run is active.
    bool DownloadUpdate();
    // Cancels a running download at once.
    void Cancel();
    // Stops the workers and waits for them (at most msecs); true when they
    // ended.
    bool Stop(unsigned long msecs);
    // Before Init.
    void SetTimeLimits(const timeLimits_t &limits) { m_limits = limits; }
    // Takes away, from the folders the full installer's downloads were made
    // in below tempFolder ("installer-" and 12 letters or digits), what a
    // run killed there left under the gate's hidden names
    // (confined::removeLeftovers); the folders and the installers in them
    // stay. False when tempFolder cannot be listed (a missing one has
    // nothing to tidy).
    static bool TidyDownloadFolders(const QString &tempFolder);

    // "_" and the language code ("_chi_hk"); empty without a language.
    QString GetLanguageSuffix() const;
    // The files of the last check (valid once checkUpdateFinished came).
    QVector<updateFileInfo_t> GetUpdateList() const;
    // The first answer of a product query of the last check that told
    // neither what is installed nor that nothing is (the installed products
    // cannot be read: 1015, 5, ...); 0 when every query was answered. Such
    // a check ends failed without deciding anything, and did not take
    // place (valid once checkUpdateFinished came).
    long GetQueryFailure() const { return m_queryFailure.load(); }
    // The records of the last download run of package updates that ended
    // with every file downloaded and verified; empty otherwise.
    QVector<updateFileInfo_t> GetDownloadedPackages() const;
    // A package file of that run, waiting at readyPath (its target's path
    // with kDownloadReadySuffix): the very file its checks read, held open
    // since, with the digest of the bytes they read. The caller takes it
    // over, to put it in place or remove it as held (confined::rename and
    // removeFile with it), never by its name alone; nothing is held when
    // it was taken already, or for another path.
    checkedDownload_t TakeDownloadedPackageFile(const QString &readyPath);
    // The full installer of the last download run, when that run reported
    // path as its installer (downloadStatus): the very file its checks
    // read, held open for reading. The caller takes it over; nothing is
    // held when path is another one or the installer was taken already.
    platform::confined::HeldFile TakeDownloadedInstaller(const QString &path);
    // Whether the installer read at path is the newer installer of this
    // suite: its payload's configuration names the maker, the main package
    // (its upgrade code or product code) and a newer version of it. A
    // trace line names what did not match.
    bool IsClaimedInstaller(const QString &path) const;
    // Rewrites the package sections of the cached configuration so that they
    // describe the downloaded packages of the records (the install that
    // takes the downloads asks for it, on its own thread); true when the
    // file was replaced, else false with the system's error in error.
    bool RewriteConfigurationFile(const QVector<updateFileInfo_t> &files, int *error = nullptr);

    // The remaining-time estimate of one timer tick (every tickSeconds)
    // from the download counters; answers the new estimate in seconds.
    static quint64 EstimateRemainingSeconds(quint64 totalBytes, quint64 downloadedBytes, quint64 bytesSinceTick,
                                            quint64 lastEstimate, quint64 tickSeconds = 3);
    // Download progress in percent, 0..100; -1 while the total is unknown.
    static int ProgressPercent(quint64 downloadedBytes, quint64 totalBytes);
    // Inserts text before the last "." of a file name (unchanged without
    // one), and the "_ALL" rule: "_ALL" before the extension unless the
    // name ends in it already.
    static QString InsertBeforeExtension(const QString &name, const QString &text);
    static QString AllLanguagesName(const QString &name);
    // A teaser list (the bytes of a Teasers.icf) that adds at most
    // maxTeasers teasers: the list itself when it adds no more, else a list
    // of its first maxTeasers. count (optional) receives how many the
    // list would add.
    static QByteArray LimitTeaserList(const QByteArray &bytes, uint maxTeasers, uint *count = nullptr);
    // Whether a package description fetched from origin may name address
    // as the place of its later descriptions (its PackageConfigUrl): from
    // an https description, any https address; from an http one, an http
    // or https address of the same host (in any letter case) and port. An
    // absent port is the scheme's default, and the two defaults (80, 443)
    // count as one port, so that http://host/ may name https://host/.
    static bool IsAllowedPackageConfigUrl(const QUrl &address, const QUrl &origin);

    // How long InternetOpenURLThread waits before it opens its URL.
    static constexpr quint32 kOpenUrlDelayMs = 10000;
    // A thread procedure; nothing in the program starts it. Waits delayMs,
    // then, when the record holds a session and a URL, opens the URL on that
    // session (a GET that no cache answers) and stores the request handle in
    // the record (0 when the request failed); the caller closes it. A record
    // without a session or a URL is left as it is. Answers 0. The Internet
    // service takes calls from any thread.
    static quint32 InternetOpenURLThread(internetOpenUrlInfo_t *info, quint32 delayMs = kOpenUrlDelayMs);

signals:
    void checkUpdateFinished(int updateCount, bool fSucceeded);
    void downloadProgress(int nProgress);
    void downloadStatus(int nStatus, const QString &strFullPackagePath);
    void downloadTimer(int nHours, int nMinutes, int nSeconds);
    void downloadTeasers(bool fSucceeded);

private:
    class Worker;
    enum event_t : quint32 {
        EVENT_CHECK = 1u << 0,
        EVENT_DOWNLOAD = 1u << 1,
        EVENT_STOP = 1u << 2,
        EVENT_DOWNLOAD_TEASERS = 1u << 3,
        EVENT_UPDATE_TEASER_INFO = 1u << 4,
    };

    // The groups of requests that a cancel ends together.
    enum requestGroup_t : int {
        GROUP_CHECK = 1,
        GROUP_DOWNLOAD = 2,
        GROUP_TEASERS = 4,
        GROUP_ALL = GROUP_CHECK | GROUP_DOWNLOAD | GROUP_TEASERS,
    };

    bool SetEvent(quint32 event);
    // Hands a job to its worker: the job's cancel flag cleared, the
    // requests of its groups (0: none) allowed again, its event set.
    bool StartJob(std::atomic<bool> &cancel, int groups, quint32 event);
    // A worker's loop: waits for the events it serves and serves them in
    // the order check, download, stop, teasers, teaser information.
    void WebUpdateThread(quint32 served);

    // Jobs, on the worker.
    void _CheckForUpdate();
    void CheckInstaller(const QString &configUrl, bool &installerFound);
    void CheckPackage(const pkgInfo_t &local, bool &succeeded);
    // A product query's answer: true when it tells whether the product is
    // there; otherwise the check cannot go on, and the failure is kept
    // (NoteQueryFailure).
    bool IsProductAnswer(long result);
    // Keeps the first failure of the check's queries and says so in the
    // debug output.
    void NoteQueryFailure(long result);
    // What became of fetching and reading one package configuration.
    enum configFetch_t { CONFIG_OK, CONFIG_NO_RESPONSE, CONFIG_UNUSABLE, CONFIG_NOT_PARSED };
    // The package configuration at url added to the web-update list; the
    // entry it added, or nullptr with the outcome.
    pkgInfo_t *FetchPackageConfiguration(const QString &function, const QString &url, configFetch_t &outcome);
    void _AddPackageUpdate(const pkgInfo_t &local, const pkgInfo_t &web, bool isPatch);
    // The web's folder and file of local's update are another package's
    // place in the cache: the folder of another payload package or update
    // (unless it is local's own folder too), or its file there.
    bool TakesAnotherPackagesPlace(const pkgInfo_t &local, const pkgInfo_t &web) const;
    // Drops what a web configuration may not decide: Windows Installer
    // options the payload does not give the package, a PackageConfigUrl
    // that IsAllowedPackageConfigUrl refuses for configUrl (the address it
    // came from; the cached configuration keeps it for later checks), which
    // becomes local's own (empty without local), and a PackageUrl that is
    // not http or https. The download itself may come from any http or
    // https server: its signature and identity are checked. local is the
    // payload's package it describes (none for the full installer). True
    // when its download address was refused.
    bool RestrictWebEntry(pkgInfo_t &web, const QString &configUrl, const pkgInfo_t *local) const;
    bool _RewriteConfigurationFile(const QVector<updateFileInfo_t> &files, int *error);
    void _DownloadUpdate();
    // Downloads one record next to its target, verifies it and moves it
    // into place; answers the download status.
    // A package file is left waiting beside its target and held open at
    // ready, from its checks on, with the digest of the bytes they read.
    int DownloadFile(CWebRequest &request, const updateFileInfo_t &file, QString &target, int &lastPercent,
                     checkedDownload_t &ready);
    // Whether the verified download at path is what its record claims; a
    // trace line names what did not match.
    bool IsClaimedPackage(const QString &path, const updateFileInfo_t &file) const;
    void _DownloadTeasers();
    void _UpdateTeaserInfo();
    bool DownloadTeaserFile(const QUrl &url, const QString &localPath, bool parse);
    bool readLocalTeasers(const QString &path);
    // Hands a teaser list to the settings, cut to its first kMaxTeasers.
    void TakeTeaserList(const QByteArray &bytes);
    // Removes the files of the teaser folder that no teaser names.
    void PruneTeaserFolder(const QString &folder);
    QString TeaserFolder() const;

    // The estimate timer's tick, on the thread that requested the download.
    void DownloadTimer();
    // Asks the timer's own thread to stop and delete it.
    void StopEstimateTimer();

    // The cancel flags of the two workers' jobs: Cancel ends a download
    // and leaves the teasers alone.
    bool IsDownloadCancelled() const { return m_downloadCancel.load(); }
    bool IsTeaserCancelled() const { return m_teaserCancel.load(); }

    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<Worker> m_teaserWorker;
    std::atomic<platform::HINTERNET> m_internet{0};
    timeLimits_t m_limits;

    QMutex m_eventMutex;
    QWaitCondition m_eventCondition;
    quint32 m_pendingEvents = 0;

    QString m_configPath;
    QString m_unpackFolder;
    QString m_languageSuffix;
    int m_languageId = 0;
    std::atomic<CInstallationSettings *> m_settings{nullptr};
    CInstallationPackageHandler *m_packageHandler = nullptr;
    std::unique_ptr<CInstallerUtils> m_utils;

    // Worker only: the files of the last check.
    QVector<updateFileInfo_t> m_updateList;
    std::atomic<long> m_queryFailure{0};
    // The end of the running check's time.
    QDeadlineTimer m_checkDeadline;
    // Teaser worker only: a teaser file found no room in the folder.
    bool m_teaserFolderFull = false;
    // Copies for other threads.
    mutable QMutex m_dataMutex;
    QVector<updateFileInfo_t> m_publishedUpdateList;
    QVector<updateFileInfo_t> m_downloadedPackages;
    // Their files, each held open from its checks, by the path it waits at.
    std::map<QString, checkedDownload_t> m_downloadedPackageFiles;
    // The full installer the last download run verified, and its path.
    platform::confined::HeldFile m_downloadedInstaller;
    QString m_downloadedInstallerPath;

    std::atomic<bool> m_downloadCancel{false};
    std::atomic<bool> m_teaserCancel{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_downloadRunning{false};
    CWebRequestTracker m_requests;

    // Download counters, written by the worker and read by the timer.
    std::atomic<quint64> m_totalBytes{0};
    std::atomic<quint64> m_downloadedBytes{0};
    std::atomic<quint64> m_bytesSinceTick{0};
    std::atomic<quint64> m_lastEstimate{0};
    std::atomic<QTimer *> m_estimateTimer{nullptr};
};
