#include "webrequest.h"

#include "config/sharedconstants.h"

#include <QMutexLocker>

#include <limits>

namespace {

// The piece of a body handed over by one read while a body is collected.
constexpr qint64 kReadChunk = 16 * 1024;

} // namespace

CWebRequest::CWebRequest(platform::HINTERNET session, CWebRequestTracker *tracker)
    : m_session(session)
    , m_tracker(tracker)
{
}

CWebRequest::~CWebRequest()
{
    Close();
}

void CWebRequest::Close()
{
    if (!m_request)
        return;
    if (m_tracker)
        m_tracker->Remove(m_request);
    // Fails harmlessly when a cancel closed it already.
    platform::internet()->InternetCloseHandle(m_request);
    m_request = 0;
}

bool CWebRequest::IsAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool CWebRequest::Open(const QUrl &url)
{
    Close();
    m_status = 0;
    m_contentLength = -1;
    m_received = 0;
    m_ended = false;
    platform::Internet *net = platform::internet();
    if (!IsAllowedUrl(url)) {
        m_lastError = platform::ERROR_INTERNET_UNRECOGNIZED_SCHEME;
        return false;
    }
    m_request = net->InternetOpenUrl(m_session, QString::fromLatin1(url.toEncoded()), platform::INTERNET_FLAG_RELOAD);
    if (!m_request) {
        m_lastError = net->GetLastError();
        return false;
    }
    if (m_tracker)
        m_tracker->Add(m_request);
    quint64 number = 0;
    if (net->HttpQueryInfo(m_request, platform::HTTP_QUERY_STATUS_CODE | platform::HTTP_QUERY_FLAG_NUMBER64, &number))
        m_status = int(qMin<quint64>(number, 999));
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
    if (m_contentLength >= 0)
        wanted = qMin(wanted, m_contentLength - m_received);
    if (wanted <= 0) {
        m_ended = true;
        return true;
    }
    platform::Internet *net = platform::internet();
    quint32 count = 0;
    if (!net->InternetReadFile(m_request, buffer, quint32(qMin<qint64>(wanted, 0x40000000)), &count)) {
        m_lastError = net->GetLastError();
        return false;
    }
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
        if (body.size() + read > cap) {
            body.clear();
            return RESULT_TOO_LARGE;
        }
        body.append(chunk, qsizetype(read));
    }
}

CWebRequest::result_t CWebRequest::Fetch(const QUrl &url, qint64 cap, QByteArray &body)
{
    body.clear();
    if (!Open(url))
        return RESULT_OPEN_FAILED;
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

void CWebRequestTracker::Add(platform::HINTERNET request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

void CWebRequestTracker::Remove(platform::HINTERNET request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.removeOne(request);
}

void CWebRequestTracker::CloseAll()
{
    QList<platform::HINTERNET> requests;
    {
        QMutexLocker lock(&m_mutex);
        requests.swap(m_requests);
    }
    for (platform::HINTERNET request : std::as_const(requests))
        platform::internet()->InternetCloseHandle(request);
}
