/*
 * Performs single GET requests through the platform Internet service and lets other threads end
 * them by closing their sessions. CWebRequest::Open takes a session from the tracker when one is
 * given, else opens its own, then opens the URL and records the status and declared length;
 * ReadSome, ReadAll and Fetch read the body on top of that. CWebRequestTracker keeps a
 * mutex-guarded list of sessions with their group and deadline. Cancel closes a group's sessions,
 * and a lazily started watch thread closes any session whose deadline passed, which makes the
 * owning request's blocked call fail. The tracker closes handles only after releasing its mutex.
 */
#include "webrequest.h"

#include "config/sharedconstants.h"
#include "platform/threadstart.h"

#include <QMutexLocker>

#include <limits>

namespace {

// The piece of a body handed over by one read while a body is collected.
constexpr qint64 kReadChunk = 16 * 1024;

} // namespace

CWebRequest::CWebRequest(CWebRequestTracker *tracker, int group)
    : m_tracker(tracker)
    , m_group(group)
{
}

CWebRequest::~CWebRequest()
{
    Close();
}

void CWebRequest::Close()
{
    platform::Internet *net = platform::internet();
    // The request handle is closed before its session, so no request handle outlives the session
    // it was opened in.
    if (m_request) {
        // Fails harmlessly when the session was closed already.
        net->InternetCloseHandle(m_request);
        m_request = 0;
    }
    if (m_session) {
        // Through the tracker the session also leaves its list, so neither a cancel nor the watch
        // thread closes it a second time.
        if (m_tracker)
            m_tracker->CloseSession(m_session);
        else
            net->InternetCloseHandle(m_session);
        m_session = 0;
    }
}

void CWebRequest::ClearDeadline()
{
    // The tracker's entry gets the same unending deadline, so the watch thread stops considering
    // this session and TimedOut turns false.
    m_deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    if (m_tracker && m_session)
        m_tracker->SetDeadline(m_session, m_deadline);
}

bool CWebRequest::IsAllowedUrl(const QUrl &url)
{
    // A relative URL or one without a host, such as a file URL with an empty host, is refused.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool CWebRequest::Open(const QUrl &url, const QDeadlineTimer &deadline)
{
    // The object can be reopened: the old handles are closed and every per-response field is
    // reset, so nothing of an earlier response leaks into this one.
    Close();
    m_deadline = deadline;
    m_status = 0;
    m_contentLength = -1;
    m_received = 0;
    m_ended = false;
    platform::Internet *net = platform::internet();
    if (!IsAllowedUrl(url)) {
        m_lastError = platform::ERROR_INTERNET_UNRECOGNIZED_SCHEME;
        return false;
    }
    // The session is listed before the request connects, so that a cancel
    // or the deadline ends a request that is still opening.
    if (m_tracker) {
        m_session = m_tracker->OpenSession(m_group, deadline);
    } else {
        m_session = net->InternetOpen(QStringLiteral("Installer"), platform::INTERNET_OPEN_TYPE_PRECONFIG);
    }
    if (!m_session) {
        // A null session means either that the group is cancelled or that no session could be
        // opened; both are reported as a cancel.
        m_lastError = platform::ERROR_INTERNET_OPERATION_CANCELLED;
        return false;
    }
    m_request = net->InternetOpenUrl(m_session, QString::fromLatin1(url.toEncoded()), platform::INTERNET_FLAG_RELOAD);
    if (!m_request) {
        // Once the deadline has passed, the failure comes from the watch thread closing the
        // session, so a time-out is reported instead of the service's own error.
        m_lastError = TimedOut() ? quint32(platform::ERROR_INTERNET_TIMEOUT) : net->GetLastError();
        Close();
        return false;
    }
    quint64 number = 0;
    if (net->HttpQueryInfo(m_request, platform::HTTP_QUERY_STATUS_CODE | platform::HTTP_QUERY_FLAG_NUMBER64, &number))
        m_status = int(qMin<quint64>(number, 999));
    // A length too large for qint64 is treated as undeclared, leaving -1.
    if (net->HttpQueryInfo(m_request, platform::HTTP_QUERY_CONTENT_LENGTH | platform::HTTP_QUERY_FLAG_NUMBER64,
                           &number)
        && number <= quint64(std::numeric_limits<qint64>::max()))
        m_contentLength = qint64(number);
    return true;
}

bool CWebRequest::ReadSome(char *buffer, qint64 size, qint64 *read)
{
    *read = 0;
    if (!m_request)
        return false;
    if (m_ended || size <= 0)
        return true;
    qint64 wanted = size;
    // The read never asks past the declared end; for example, with a length of 100, 90 bytes
    // received and a size of 16384, only 10 bytes are requested.
    if (m_contentLength >= 0)
        wanted = qMin(wanted, m_contentLength - m_received);
    if (wanted <= 0) {
        m_ended = true;
        return true;
    }
    platform::Internet *net = platform::internet();
    quint32 count = 0;
    // The request is capped so that it fits the service's 32-bit count.
    if (!net->InternetReadFile(m_request, buffer, quint32(qMin<qint64>(wanted, 0x40000000)), &count)) {
        m_lastError = TimedOut() ? quint32(platform::ERROR_INTERNET_TIMEOUT) : net->GetLastError();
        return false;
    }
    // Without a declared length, a zero-byte read is the clean end.
    if (count == 0) {
        m_ended = true;
        // The declared length was not reached: the body was cut short.
        if (m_contentLength >= 0 && m_received < m_contentLength) {
            m_lastError = platform::ERROR_INTERNET_CONNECTION_ABORTED;
            return false;
        }
        return true;
    }
    m_received += count;
    *read = count;
    return true;
}

CWebRequest::result_t CWebRequest::ReadAll(qint64 cap, QByteArray &body)
{
    body.clear();
    // A declared length over the cap is refused before any memory is reserved; -1 skips both this
    // check and the reserve.
    if (m_contentLength > cap)
        return RESULT_TOO_LARGE;
    if (m_contentLength > 0)
        body.reserve(qsizetype(m_contentLength));
    char chunk[kReadChunk];
    for (;;) {
        qint64 read = 0;
        if (!ReadSome(chunk, kReadChunk, &read)) {
            body.clear();
            return RESULT_READ_FAILED;
        }
        if (read == 0)
            return RESULT_OK;
        // For example, with a cap of 20000, 16384 bytes held and 16384 more read, 32768 exceeds
        // the cap. The body is cleared on every failure.
        if (body.size() + read > cap) {
            body.clear();
            return RESULT_TOO_LARGE;
        }
        body.append(chunk, qsizetype(read));
    }
}

CWebRequest::result_t CWebRequest::Fetch(const QUrl &url, qint64 cap, QByteArray &body,
                                         const QDeadlineTimer &deadline)
{
    body.clear();
    if (!Open(url, deadline))
        return RESULT_OPEN_FAILED;
    // On a bad status the body is never read; the request stays open until the next Open or the
    // destructor.
    if (!IsSuccessStatus())
        return RESULT_BAD_STATUS;
    const result_t result = ReadAll(cap, body);
    if (result != RESULT_OK)
        return result;
    if (IsErrorPage(body)) {
        body.clear();
        return RESULT_ERROR_PAGE;
    }
    return RESULT_OK;
}

bool CWebRequest::IsErrorPage(const QByteArray &body)
{
    const qsizetype end = body.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? body : body.left(end)).toLower();
    for (const QString &marker : {TITLE_NOT_FOUND, TITLE_404_NOT_FOUND, TITLE_PAGE_CANNOT_BE_FOUND}) {
        if (text.contains(marker))
            return true;
    }
    return false;
}

CWebRequestTracker::CWebRequestTracker() = default;

CWebRequestTracker::~CWebRequestTracker()
{
    QList<entry_t> entries;
    {
        QMutexLocker lock(&m_mutex);
        // Setting every group bit makes OpenSession refuse new sessions and, with m_ending set,
        // keeps Reopen from clearing the bits. The wake lets Watch leave its loop before the join.
        m_ending = true;
        m_cancelled = ~0;
        entries.swap(m_entries);
        m_changed.wakeAll();
    }
    for (const entry_t &entry : std::as_const(entries))
        platform::internet()->InternetCloseHandle(entry.session);
    if (m_watch.joinable())
        m_watch.join();
}

void CWebRequestTracker::SetConnectTimeout(quint32 ms)
{
    QMutexLocker lock(&m_mutex);
    m_connectTimeoutMs = ms;
}

platform::HINTERNET CWebRequestTracker::OpenSession(int group, const QDeadlineTimer &deadline)
{
    quint32 connectTimeout = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The group is checked again after opening, because InternetOpen runs without the lock.
        if (m_cancelled & group)
            return 0;
        connectTimeout = m_connectTimeoutMs;
    }
    platform::Internet *net = platform::internet();
    const platform::HINTERNET session =
        net->InternetOpen(QStringLiteral("Installer"), platform::INTERNET_OPEN_TYPE_PRECONFIG);
    if (!session)
        return 0;
    if (connectTimeout > 0)
        net->InternetSetOption(session, platform::INTERNET_OPTION_CONNECT_TIMEOUT, connectTimeout);
    {
        QMutexLocker lock(&m_mutex);
        // A cancel that came meanwhile holds for this session too.
        // A deadline needs the watch's thread: where the system will not
        // start one, the request is not made, as without a connection.
        if (!(m_cancelled & group)
            && (deadline.isForever() || m_watch.joinable() || platform::startThread(&m_watch, [this] { Watch(); }))) {
            m_entries.append({session, group, deadline});
            if (!deadline.isForever())
                m_changed.wakeAll();
            return session;
        }
    }
    net->InternetCloseHandle(session);
    return 0;
}

void CWebRequestTracker::SetDeadline(platform::HINTERNET session, const QDeadlineTimer &deadline)
{
    QMutexLocker lock(&m_mutex);
    for (entry_t &entry : m_entries) {
        if (entry.session == session)
            entry.deadline = deadline;
    }
    // The wake comes even when no entry matched; Watch then only rescans.
    m_changed.wakeAll();
}

void CWebRequestTracker::CloseSession(platform::HINTERNET session)
{
    {
        QMutexLocker lock(&m_mutex);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).session == session) {
                m_entries.removeAt(i);
                break;
            }
        }
    }
    // Fails harmlessly when a cancel or the deadline closed it already.
    platform::internet()->InternetCloseHandle(session);
}

void CWebRequestTracker::Cancel(int groups)
{
    QList<platform::HINTERNET> sessions;
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled |= groups;
        // Walking backwards lets takeAt remove an entry without shifting the ones not yet visited.
        for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
            if (m_entries.at(i).group & groups)
                sessions.append(m_entries.takeAt(i).session);
        }
    }
    for (platform::HINTERNET session : std::as_const(sessions))
        platform::internet()->InternetCloseHandle(session);
}

void CWebRequestTracker::Reopen(int groups)
{
    QMutexLocker lock(&m_mutex);
    // Once the destructor has begun, the groups stay cancelled.
    if (!m_ending)
        m_cancelled &= ~groups;
}

bool CWebRequestTracker::IsCancelled(int group) const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled & group;
}

void CWebRequestTracker::Watch()
{
    QMutexLocker lock(&m_mutex);
    while (!m_ending) {
        QList<platform::HINTERNET> expired;
        QDeadlineTimer next(QDeadlineTimer::Forever);
        // Expired sessions are taken off the list, and the earliest remaining deadline sets the
        // next wait.
        for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
            const QDeadlineTimer &deadline = m_entries.at(i).deadline;
            if (deadline.hasExpired())
                expired.append(m_entries.takeAt(i).session);
            else if (deadline < next)
                next = deadline;
        }
        if (!expired.isEmpty()) {
            // Handles are closed without the lock, and the list is rescanned after it is retaken,
            // since it may have changed meanwhile.
            lock.unlock();
            for (platform::HINTERNET session : std::as_const(expired))
                platform::internet()->InternetCloseHandle(session);
            lock.relock();
            continue;
        }
        // The thread sleeps until the earliest deadline, or, when none is listed, until a wake
        // from OpenSession, SetDeadline or the destructor.
        m_changed.wait(&m_mutex, next);
    }
}
