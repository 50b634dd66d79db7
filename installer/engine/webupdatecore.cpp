/*
 * Runs the web-update client on two QThread workers that share one mutex-guarded event mask. The
 * public calls only set bits in that mask and return. Each worker loops in WebUpdateThread and
 * takes the first pending event of its own mask, one job at a time. Stop and the destructor raise
 * the stop flag, cancel every request group, close the shared Internet session and then wait for
 * both workers. The download estimate runs on a QTimer owned by the thread that started the
 * download, and it reads atomic byte counters written by the worker.
 */
#include "webupdatecore.h"

#include "cachelayout.h"
#include "installerutils.h"
#include "webupdatecore_p.h"

#include "config/pathrules.h"
#include "config/installationsettings.h"
#include "config/trace.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <limits>

// The web-update client: its worker thread and events, the public
// operations, and the download-time estimate.

namespace {

// Matches the default tickSeconds of 3 in EstimateRemainingSeconds, which DownloadTimer relies on;
// changing one without the other skews every estimate.
constexpr int kEstimateIntervalMs = 3000;
constexpr unsigned long kDestructorWaitMs = 4000;

} // namespace

// Owns no state of its own: run() hands its served event mask to the owner's loop, so the owner
// must outlive the thread.
class CWebUpdateCore::Worker : public QThread
{
public:
    Worker(CWebUpdateCore *owner, quint32 served, const QString &name)
        : m_owner(owner)
        , m_served(served)
    {
        setObjectName(name);
    }

protected:
    void run() override { m_owner->WebUpdateThread(m_served); }

private:
    CWebUpdateCore *m_owner;
    quint32 m_served;
};

CWebUpdateCore::CWebUpdateCore()
    : m_utils(std::make_unique<CInstallerUtils>())
{
}

CWebUpdateCore::~CWebUpdateCore()
{
    // Both threads are checked because either may still be busy. When neither runs, Stop(0) still
    // raises the flags and closes the session without waiting.
    const bool running = (m_worker && m_worker->isRunning()) || (m_teaserWorker && m_teaserWorker->isRunning());
    if (running) {
        if (Stop(kDestructorWaitMs)) {
            WebUpdateDebug(QStringLiteral("DCWebUpdateCore::~CWebUpdateCore(): WU thread closed successfully"));
        } else {
            // The worker is never terminated: every job ends once the
            // session is closed, so it is only late.
            WebUpdateDebug(QStringLiteral(
                "CWebUpdateCore::~CWebUpdateCore(): WU thread didn't repsponse to termination, waiting for it..."));
            if (m_worker)
                m_worker->wait();
            if (m_teaserWorker)
                m_teaserWorker->wait();
        }
    } else {
        Stop(0);
    }
    // A QTimer may only be deleted on its own thread; from another thread, deleteLater posts the
    // deletion there.
    if (QTimer *timer = m_estimateTimer.exchange(nullptr)) {
        if (timer->thread() == QThread::currentThread())
            delete timer;
        else
            timer->deleteLater();
    }
}

bool CWebUpdateCore::Init(const QString &languageCode, int languageId, CInstallationSettings *settings,
                          CInstallationPackageHandler *packageHandler, const QString &unpackFolder)
{
    CTraceScope trace(QStringLiteral("CWebUpdateCore::Init()"));
    if (!settings || !packageHandler)
        return trace.Return(false);
    if (m_worker) {
        // One worker per client: a second initialisation changes nothing.
        TraceLine(QStringLiteral("CWebUpdateCore::Init() already initialised"));
        // A repeated Init reports the state of the existing worker instead of storing the new
        // arguments.
        return trace.Return(m_internet.load() != 0 && m_worker->isRunning());
    }
    m_downloadCancel = false;
    m_teaserCancel = false;
    m_unpackFolder = WithTrailingSlash(unpackFolder);
    m_configPath = ConfigurationPath(m_unpackFolder);
    m_languageId = languageId;
    m_packageHandler = packageHandler;
    m_settings = settings;

    // Without a language there is no suffix: the file for all languages
    // is asked for directly.
    m_languageSuffix.clear();
    // Only the last dash becomes an underscore: "zh-HK" gives "_zh_HK", and "a-b-c" gives
    // "_a-b_c".
    if (!languageCode.isEmpty()) {
        QString code = languageCode;
        const qsizetype dash = code.lastIndexOf(QLatin1Char('-'));
        if (dash >= 0)
            code[dash] = QLatin1Char('_');
        m_languageSuffix = QLatin1Char('_') + code;
    }

    QString enabled, timeout, url;
    settings->GetWebUpdateSettings(enabled, timeout, url);
    platform::Internet *net = platform::internet();
    const platform::HINTERNET session =
        net->InternetOpen(QStringLiteral("Installer"), platform::INTERNET_OPEN_TYPE_PRECONFIG);
    if (session) {
        bool ok = false;
        // An unparsable or negative time-out becomes 0. For example "30" becomes 30000 ms, and
        // huge values are clamped to the quint32 maximum.
        qint64 seconds = timeout.toLongLong(&ok, 10);
        if (!ok || seconds < 0)
            seconds = 0;
        const quint64 ms = qMin<quint64>(quint64(seconds) * 1000, std::numeric_limits<quint32>::max());
        // The session is stored before the option call, so a failed option leaves it open with no
        // worker; Init then returns false, and Stop closes it later.
        m_internet = session;
        if (net->InternetSetOption(session, platform::INTERNET_OPTION_CONNECT_TIMEOUT, quint32(ms))) {
            m_requests.SetConnectTimeout(quint32(ms));
            // The main worker alone serves EVENT_STOP; the teaser worker ends through m_stopping
            // in the wait loop.
            m_worker = std::make_unique<Worker>(this, EVENT_CHECK | EVENT_DOWNLOAD | EVENT_STOP,
                                                QStringLiteral("WebUpdateWorker"));
            m_teaserWorker = std::make_unique<Worker>(this, EVENT_DOWNLOAD_TEASERS | EVENT_UPDATE_TEASER_INFO,
                                                      QStringLiteral("WebUpdateTeasers"));
            m_worker->start();
            m_teaserWorker->start();
        }
    }
    return trace.Return(m_internet.load() != 0 && m_worker && m_worker->isRunning());
}

bool CWebUpdateCore::IsInitialized() const
{
    return m_settings.load() != nullptr;
}

bool CWebUpdateCore::SetEvent(quint32 event)
{
    QMutexLocker lock(&m_eventMutex);
    // OR-ing means a repeated request made before a worker picks it up collapses into a single
    // job. wakeAll wakes both workers, and each one tests only its own mask.
    m_pendingEvents |= event;
    m_eventCondition.wakeAll();
    return true;
}

bool CWebUpdateCore::StartJob(std::atomic<bool> &cancel, int groups, quint32 event)
{
    cancel = false;
    m_requests.Reopen(groups);
    return SetEvent(event);
}

bool CWebUpdateCore::CheckForUpdate()
{
    if (!m_settings.load() || !m_internet.load())
        return false;
    // The check runs on the download's worker and reads no flag itself.
    return StartJob(m_downloadCancel, GROUP_CHECK, EVENT_CHECK);
}

bool CWebUpdateCore::DownloadTeasers()
{
    return m_settings.load() && StartJob(m_teaserCancel, GROUP_TEASERS, EVENT_DOWNLOAD_TEASERS);
}

bool CWebUpdateCore::UpdateTeaserInfo()
{
    // Groups 0 reopens no request group, so requests cancelled earlier stay cancelled for this
    // job.
    return m_settings.load() && StartJob(m_teaserCancel, 0, EVENT_UPDATE_TEASER_INFO);
}

bool CWebUpdateCore::DownloadUpdate()
{
    if (!m_settings.load() || m_stopping)
        return false;
    // The exchange lets exactly one concurrent caller start a run; every other caller gets false
    // while the flag is set.
    if (m_downloadRunning.exchange(true))
        return false;
    m_downloadCancel = false;
    m_requests.Reopen(GROUP_DOWNLOAD);
    // The counters are reset before the event is set, so the first tick of the new run sees
    // lastEstimate 0 and takes the first-tick branch.
    m_totalBytes = 0;
    m_downloadedBytes = 0;
    m_bytesSinceTick = 0;
    m_lastEstimate = 0;
    // The timer belongs to the calling thread, which also stops it.
    auto *timer = new QTimer;
    timer->setInterval(kEstimateIntervalMs);
    connect(timer, &QTimer::timeout, this, [this] { DownloadTimer(); });
    timer->start();
    // Replacing an older timer schedules its deletion on its own thread instead of deleting it
    // here.
    if (QTimer *old = m_estimateTimer.exchange(timer))
        old->deleteLater();
    return SetEvent(EVENT_DOWNLOAD);
}

void CWebUpdateCore::Cancel()
{
    // Only the download: the teasers go on.
    m_downloadCancel = true;
    // A request of the download ends at once, also one that is still
    // connecting or waiting for its headers.
    m_requests.Cancel(GROUP_DOWNLOAD);
}

bool CWebUpdateCore::Stop(unsigned long msecs)
{
    // The flags are raised before the event and the request cancels, so a worker that wakes
    // already sees m_stopping and returns without starting another job.
    m_stopping = true;
    m_downloadCancel = true;
    m_teaserCancel = true;
    SetEvent(EVENT_STOP);
    m_requests.Cancel(GROUP_ALL);
    // Closing the session ends every request opened on it.
    if (const platform::HINTERNET session = m_internet.exchange(0))
        platform::internet()->InternetCloseHandle(session);
    // The estimate timer stops here when this thread owns it; otherwise the
    // end of the download run asks its thread to stop it.
    QTimer *timer = m_estimateTimer.load();
    // The compare-exchange loses if StopEstimateTimer took the pointer meanwhile, which prevents a
    // double delete.
    if (timer && timer->thread() == QThread::currentThread() && m_estimateTimer.compare_exchange_strong(timer, nullptr))
        delete timer;
    // One deadline is shared by both waits, so the total wait stays within msecs. With 0 it has
    // already expired, and no wait blocks. The wait is evaluated before "&& ended", so a failed
    // first wait does not skip the second.
    const QDeadlineTimer deadline{qint64(msecs)};
    bool ended = true;
    for (Worker *worker : {m_worker.get(), m_teaserWorker.get()}) {
        if (worker && worker->isRunning())
            ended = worker->wait(deadline) && ended;
    }
    return ended;
}

QString CWebUpdateCore::GetLanguageSuffix() const
{
    return m_languageSuffix;
}

QVector<updateFileInfo_t> CWebUpdateCore::GetUpdateList() const
{
    QMutexLocker lock(&m_dataMutex);
    return m_publishedUpdateList;
}

QVector<updateFileInfo_t> CWebUpdateCore::GetDownloadedPackages() const
{
    QMutexLocker lock(&m_dataMutex);
    return m_downloadedPackages;
}

checkedDownload_t CWebUpdateCore::TakeDownloadedPackageFile(const QString &readyPath)
{
    QMutexLocker lock(&m_dataMutex);
    // The entry is erased after its move, so a second take for the same path returns an empty
    // record.
    const auto it = m_downloadedPackageFiles.find(readyPath);
    if (it == m_downloadedPackageFiles.end())
        return checkedDownload_t();
    checkedDownload_t held = std::move(it->second);
    m_downloadedPackageFiles.erase(it);
    return held;
}

platform::confined::HeldFile CWebUpdateCore::TakeDownloadedInstaller(const QString &path)
{
    QMutexLocker lock(&m_dataMutex);
    // An empty path never matches, even when no installer path is stored.
    if (path.isEmpty() || path != m_downloadedInstallerPath)
        return platform::confined::HeldFile();
    m_downloadedInstallerPath.clear();
    return std::move(m_downloadedInstaller);
}

void CWebUpdateCore::WebUpdateThread(quint32 served)
{
    // A later bit is served only when no earlier one is pending in this worker's mask.
    static constexpr quint32 kOrder[] = {EVENT_CHECK, EVENT_DOWNLOAD, EVENT_STOP, EVENT_DOWNLOAD_TEASERS,
                                         EVENT_UPDATE_TEASER_INFO};
    for (;;) {
        quint32 event = 0;
        {
            QMutexLocker lock(&m_eventMutex);
            // The loop re-tests after each wake, because wakeAll also wakes the worker whose mask
            // holds none of the new bits.
            while ((m_pendingEvents & served) == 0 && !m_stopping)
                m_eventCondition.wait(&m_eventMutex);
            // A stop comes before any job still waiting.
            if (m_stopping)
                return;
            // Only one event is cleared per pass. With CHECK and DOWNLOAD both pending, the check
            // runs first and the download on the next pass.
            for (quint32 candidate : kOrder) {
                if (m_pendingEvents & served & candidate) {
                    event = candidate;
                    m_pendingEvents &= ~candidate;
                    break;
                }
            }
        }
        WebUpdateDebug(QStringLiteral("CWebUpdateCore::WebUpdateThread() signaled."));
        switch (event) {
        case EVENT_CHECK:
            _CheckForUpdate();
            break;
        case EVENT_DOWNLOAD:
            _DownloadUpdate();
            break;
        case EVENT_DOWNLOAD_TEASERS:
            _DownloadTeasers();
            break;
        case EVENT_UPDATE_TEASER_INFO:
            _UpdateTeaserInfo();
            break;
        case EVENT_STOP:
        default:
            return;
        }
    }
}

quint32 CWebUpdateCore::InternetOpenURLThread(internetOpenUrlInfo_t *info, quint32 delayMs)
{
    // The sleep comes first, so even an invalid record costs the full delay.
    QThread::msleep(delayMs);
    if (!info || !info->internet || info->url.isEmpty())
        return 0;
    WebUpdateDebug(QStringLiteral("Opening URL: "));
    info->request = platform::internet()->InternetOpenUrl(info->internet, info->url, platform::INTERNET_FLAG_RELOAD);
    return 0;
}

// ---------------------------------------------------------------------------
// The remaining-time estimate

quint64 CWebUpdateCore::EstimateRemainingSeconds(quint64 totalBytes, quint64 downloadedBytes, quint64 bytesSinceTick,
                                                 quint64 lastEstimate, quint64 tickSeconds)
{
    // First tick: the whole-download time at the rate seen so far. With total 1,000,000,
    // downloaded 100,000 and tick 3, the result is 30. With total 0 the branch is skipped, and 328
    // keeps the last estimate.
    if (lastEstimate == 0 && totalBytes > 0) {
        // The time the whole download takes at the rate of the first tick.
        if (downloadedBytes == 0)
            return 0;
        return quint64(double(tickSeconds) * double(totalBytes) / double(downloadedBytes));
    }
    if (bytesSinceTick == 0 || totalBytes == 0)
        return lastEstimate;
    // Later ticks use the last tick's rate only. With 50,000 bytes in 3 s the whole download takes
    // 60 s; with 400,000 of 1,000,000 done, 0.6 × 60 = 36 seconds remain.
    const quint64 wholeTime = quint64(double(tickSeconds) * double(totalBytes) / double(bytesSinceTick));
    if (wholeTime == 0)
        return lastEstimate;
    if (downloadedBytes >= totalBytes)
        return 0;
    return quint64((1.0 - double(downloadedBytes) / double(totalBytes)) * double(wholeTime));
}

int CWebUpdateCore::ProgressPercent(quint64 downloadedBytes, quint64 totalBytes)
{
    if (totalBytes == 0)
        return -1;
    if (downloadedBytes >= totalBytes)
        return 100;
    // 250 of 1000 gives 25. The bound guards against rounding outside 0..100.
    return qBound(0, int(double(downloadedBytes) * 100.0 / double(totalBytes)), 100);
}

void CWebUpdateCore::DownloadTimer()
{
    // Exchanging to zero makes bytes that arrive during this computation count toward the next
    // tick.
    const quint64 since = m_bytesSinceTick.exchange(0);
    const quint64 estimate = EstimateRemainingSeconds(m_totalBytes, m_downloadedBytes, since, m_lastEstimate);
    m_lastEstimate = estimate;
    // A zero estimate (unknown, or finished) emits nothing, so the receiver keeps its last shown
    // time.
    if (estimate == 0)
        return;
    // For example 3725 s becomes 1 h, 2 min, 5 s. The hours are capped so that the int conversion
    // cannot overflow.
    const quint64 hours = qMin<quint64>(estimate / 3600, std::numeric_limits<int>::max());
    emit downloadTimer(int(hours), int(estimate % 3600 / 60), int(estimate % 60));
}

void CWebUpdateCore::StopEstimateTimer()
{
    QTimer *timer = m_estimateTimer.exchange(nullptr);
    if (!timer)
        return;
    // With the timer as context object, the queued lambda runs on the timer's own thread, where
    // stop() and deleteLater are allowed.
    QMetaObject::invokeMethod(
        timer,
        [timer] {
            timer->stop();
            timer->deleteLater();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Names

QString CWebUpdateCore::InsertBeforeExtension(const QString &name, const QString &text)
{
    // Uses the last dot: "setup.msi" with "_de" gives "setup_de.msi", and "a.b.c" gives
    // "a.b_de.c".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    return name.left(dot) + text + name.mid(dot);
}

QString CWebUpdateCore::AllLanguagesName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The check is case-sensitive: "x_ALL.msi" stays, "x.msi" becomes "x_ALL.msi", and a name
    // without a dot is returned unchanged.
    if (dot < 0 || name.left(dot).endsWith(QLatin1String("_ALL")))
        return name;
    return InsertBeforeExtension(name, QStringLiteral("_ALL"));
}
