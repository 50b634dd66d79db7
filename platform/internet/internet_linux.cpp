/*
 * Implements the WinINet-style Internet interface on libcurl. Handles are integers that map to
 * shared Session or Request objects in m_handles, and each Request owns its own easy and multi
 * handle. InternetOpenUrl sets up the transfer and pumps it on the calling thread until the final
 * response's headers arrive. InternetQueryDataAvailable and InternetReadFile pump again only when
 * the body buffer is empty. The header and write callbacks run inside curl_multi_perform, under
 * the request's use mutex, and fill in the status, length and a bounded body buffer. Errors go to
 * thread-local slots, and closing sets an atomic flag that a blocked pump sees.
 */
#include "platform/internet/internet_linux.h"

#include "platform/trust/trustfolder.h"

#include "platform/errors.h"
#include "platform/gate/sysroot.h"
#include "platform/system/system_linux.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace platform {
namespace {

// The stand-in's defaults where the caller sets no time-out.
constexpr int kDefaultConnectTimeoutMs = 60000;
constexpr int kDefaultReceiveTimeoutMs = 30000;
// Redirects followed for one request before it fails.
constexpr long kMaxRedirects = 8;
// The body buffer of a request: the transfer pauses while it is full and
// goes on once the caller has taken this much out of it.
constexpr qsizetype kBufferCapacity = 256 * 1024;
// The transfer stays paused until this much room is free. With 200 KiB buffered, only 56 KiB is
// free, so it resumes once 192 KiB or less remain unread.
constexpr qsizetype kResumeWhenFree = 64 * 1024;
// Longest single wait for the network, so that a close is seen in time
// even if a wake-up were missed.
constexpr int kPollSliceMs = 250;

// Thread-local, so each thread reads only the error of its own last call through GetLastError.
thread_local quint32 t_lastError = 0;
// Set only when InternetOpenUrl refuses or fails a request, and read by
// InternetGetLastResponseInfo. Later successful calls do not clear it.
thread_local quint32 t_responseError = 0;
thread_local QString t_responseText;

// Returns false so that callers can write "return fail(code)".
bool fail(quint32 error)
{
    t_lastError = error;
    return false;
}

// Every successful call clears the error, so GetLastError then reports 0.
void succeed()
{
    t_lastError = 0;
}

// The setting is read from system.ini under the root, trimmed and lowercased, with "true" passed
// as the third argument. Only "false", "0" and "no" mean offline; any other value, such as "off",
// counts as online.
bool machineOnline()
{
    const QString value = readRootIni(QStringLiteral("system.ini"), QStringLiteral("system/online"),
                                      QStringLiteral("true"))
                              .trimmed()
                              .toLower();
    return value != QLatin1String("false") && value != QLatin1String("0") && value != QLatin1String("no");
}

// The hosts that never go through a proxy: loopback, and what the
// environment's no_proxy lists.
QByteArray noProxyList()
{
    QByteArray list("localhost,127.0.0.1,::1");
    QByteArray fromEnvironment = qgetenv("no_proxy");
    if (fromEnvironment.isEmpty())
        fromEnvironment = qgetenv("NO_PROXY");
    if (!fromEnvironment.isEmpty())
        list += ',' + fromEnvironment;
    return list;
}

// Servers of https requests are trusted when the system's authorities vouch
// for them, and also when their certificate (or an issuer's) lies in the
// root's trust/ folder, the one store of trusted certificates of the
// machine, as on Windows.
CURLcode addTrustFolder(CURL *, void *sslContext, void *)
{
    // Runs as CURLOPT_SSL_CTX_FUNCTION while libcurl builds the TLS context, adding the trust
    // folder's certificates to that context's store. It returns CURLE_OK, so the handshake goes
    // on.
    addTrustFolderCertificates(SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext)));
    return CURLE_OK;
}

// The redirected flag changes only the unsupported-protocol case. A scheme refused after a
// redirect, such as https to http, reports a redirect failure rather than an unknown scheme. Codes
// not listed here become an internal error.
quint32 mapCurlError(CURLcode code, bool redirected)
{
    switch (code) {
    case CURLE_OK:
        return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return redirected ? ERROR_HTTP_REDIRECT_FAILED : ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PEER_FAILED_VERIFICATION:
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Handles

struct LinuxInternet::Object
{
    virtual ~Object() = default;
    virtual bool isSession() const = 0;
    // May be called on any thread; ends a blocked call on the object.
    virtual void close() { closed = true; }

    // Atomic because close runs on any thread while the thread driving the transfer polls this
    // flag in pump.
    std::atomic<bool> closed{false};
};

// Holds the settings that InternetOpenUrl reads when it opens a request. Each request copies the
// receive time-out once, so later changes apply only to new requests. children lets
// InternetCloseHandle close a session's requests along with it, and childMutex guards it.
struct LinuxInternet::Session final : LinuxInternet::Object
{
    bool isSession() const override { return true; }

    QString agent;
    quint32 accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    // Atomic because InternetSetOption may write these while InternetOpenUrl reads them on another
    // thread.
    std::atomic<int> connectTimeoutMs{kDefaultConnectTimeoutMs};
    std::atomic<int> receiveTimeoutMs{kDefaultReceiveTimeoutMs};
    QMutex childMutex;
    QList<HINTERNET> children;
};

struct LinuxInternet::Request final : LinuxInternet::Object
{
    // Runs when the last shared_ptr drops. If a blocked call still holds one, that can be after
    // InternetCloseHandle. The easy handle leaves the multi handle before either is cleaned up.
    ~Request() override
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }

    bool isSession() const override { return false; }

    // The wakeup breaks curl_multi_poll at once, so pump sees the flag without waiting out its
    // poll slice.
    void close() override
    {
        closed = true;
        if (multi)
            curl_multi_wakeup(multi);
    }

    // Unread bytes: everything from readPos to the end of body.
    qsizetype buffered() const { return body.size() - readPos; }

    // Takes up to count bytes out of the body buffer.
    qsizetype take(char *target, qsizetype count)
    {
        // When every byte has been taken, the buffer is emptied. For example, with 100 bytes and
        // readPos 60, a take of 50 copies 40 bytes, and readPos reaches 100, which clears body.
        const qsizetype n = qMin(count, buffered());
        if (n <= 0)
            return 0;
        memcpy(target, body.constData() + readPos, size_t(n));
        readPos += n;
        if (readPos == body.size()) {
            body.clear();
            readPos = 0;
        }
        return n;
    }

    // Lets a paused transfer go on once the buffer has room again.
    void resumeIfRoom()
    {
        // Before resuming, the consumed prefix is dropped so body holds only unread bytes ahead of
        // the data libcurl hands back.
        if (!paused || kBufferCapacity - buffered() < kResumeWhenFree)
            return;
        if (readPos > 0) {
            body.remove(0, readPos);
            readPos = 0;
        }
        paused = false;
        // May hand the held-back data to the write callback at once.
        curl_easy_pause(easy, CURLPAUSE_CONT);
    }

    // The error a failed or ended transfer leaves for the caller; 0 when it
    // ended cleanly.
    quint32 endError() const { return forcedError ? forcedError : mapCurlError(result, redirected); }

    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    // One caller at a time works on the transfer (the callbacks run inside
    // that caller's curl call).
    QMutex use;
    // libcurl writes its message here through CURLOPT_ERRORBUFFER. A failed open reports this
    // text.
    char errorText[CURL_ERROR_SIZE] = {};

    // Appended by writeCallback. take consumes it by advancing readPos, not by moving bytes.
    QByteArray body;
    qsizetype readPos = 0;
    // Set when writeCallback refused a chunk. libcurl holds that chunk until resumeIfRoom
    // unpauses.
    bool paused = false;
    // Set by either callback and reset by pump each round. It restarts the idle timer.
    bool activity = false;

    // The response being received: its status and headers.
    int responseStatus = 0;
    // These per-response fields reset at each status line, because interim 1xx replies and
    // redirects each bring their own headers.
    qint64 responseLength = -1;
    bool responseChunked = false;
    bool responseHasLocation = false;

    // The final response, once its headers are complete.
    bool headersDone = false;
    int status = 0;
    qint64 contentLength = -1;
    // Set once any redirect response is seen. mapCurlError uses it to choose the error code.
    bool redirected = false;

    bool finished = false;
    CURLcode result = CURLE_OK;
    quint32 forcedError = 0;

    // Copied from the session at open, and used as the idle limit for each body wait.
    int receiveTimeoutMs = kDefaultReceiveTimeoutMs;
    // The session the request was opened on, which lists it as a child.
    std::weak_ptr<Session> owner;
};

namespace {

using Request = LinuxInternet::Request;

// libcurl passes one header line per call: the status line, each field, and the blank line that
// ends the block. Returning total accepts the line.
size_t headerCallback(char *data, size_t size, size_t count, void *context)
{
    auto *r = static_cast<Request *>(context);
    const size_t total = size * count;
    r->activity = true;
    const QByteArray line = QByteArray(data, qsizetype(total)).trimmed();
    if (line.startsWith("HTTP/")) {
        const QList<QByteArray> parts = line.split(' ');
        // "HTTP/1.1 404 Not Found" gives 404, and "HTTP/2 200" gives 200. A line with no second
        // field gives 0.
        r->responseStatus = parts.size() > 1 ? parts.at(1).toInt() : 0;
        r->responseLength = -1;
        r->responseChunked = false;
        r->responseHasLocation = false;
        return total;
    }
    // The blank line closes this response's headers. Only a non-interim, non-redirect response
    // becomes the caller's.
    if (line.isEmpty()) {
        if (r->responseStatus >= 100 && r->responseStatus < 200)
            return total; // an interim response; the real one follows
        // A redirect status without a Location header counts as final. A 302 with no Location is
        // therefore delivered to the caller like any other response.
        const bool redirect = r->responseHasLocation
                              && (r->responseStatus == 301 || r->responseStatus == 302 || r->responseStatus == 303
                                  || r->responseStatus == 307 || r->responseStatus == 308);
        if (redirect) {
            r->redirected = true;
            return total; // libcurl follows it, or fails the transfer
        }
        // headersDone is the condition InternetOpenUrl pumps for.
        r->headersDone = true;
        r->status = r->responseStatus;
        // A chunked body ends with its last chunk, whatever length the
        // response also declares.
        r->contentLength = r->responseChunked ? -1 : r->responseLength;
        return total;
    }
    const qsizetype colon = line.indexOf(':');
    // Lines without a name before a colon are ignored.
    if (colon <= 0)
        return total;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length") {
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        // A length that does not parse, or a negative one, is treated as undeclared.
        r->responseLength = ok && length >= 0 ? length : -1;
    } else if (name == "transfer-encoding") {
        // Any encoding list that names chunked counts, such as "gzip, chunked".
        r->responseChunked = value.toLower().contains("chunked");
    } else if (name == "location") {
        r->responseHasLocation = !value.isEmpty();
    }
    return total;
}

size_t writeCallback(char *data, size_t size, size_t count, void *context)
{
    auto *r = static_cast<Request *>(context);
    const size_t total = size * count;
    r->activity = true;
    // Bodies of responses before the final one (a redirect's page) are not
    // the caller's.
    if (!r->headersDone)
        return total;
    // Pauses only when something is already buffered, so an empty buffer accepts any chunk, even
    // one larger than the capacity. With 250 KiB buffered, a 16 KiB chunk would make 266 KiB, so
    // libcurl is told to pause and will deliver the same chunk again after CURLPAUSE_CONT.
    if (r->buffered() > 0 && r->buffered() + qsizetype(total) > kBufferCapacity) {
        r->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // A fully consumed buffer is reset before appending, so it does not grow with data already
    // taken.
    if (r->readPos > 0 && r->readPos == r->body.size()) {
        r->body.clear();
        r->readPos = 0;
    }
    r->body.append(data, qsizetype(total));
    return total;
}

// Drives the transfer on the calling thread until done() holds or the
// transfer ends. False with the error when the request was closed or
// nothing arrived for idleMs; the request is then finished for good.
bool pump(Request &r, const std::function<bool()> &done, int idleMs, quint32 *error)
{
    QElapsedTimer idle;
    idle.start();
    for (;;) {
        // Checked before curl runs again, so a closed request makes no further progress.
        if (r.closed) {
            *error = ERROR_INTERNET_OPERATION_CANCELLED;
            r.finished = true;
            r.forcedError = *error;
            return false;
        }
        // Only callbacks made during this round count as activity.
        r.activity = false;
        int running = 0;
        curl_multi_perform(r.multi, &running);
        int queued = 0;
        // Drains every queued message. CURLMSG_DONE records libcurl's final result for endError.
        while (CURLMsg *message = curl_multi_info_read(r.multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                r.finished = true;
                r.result = message->data.result;
            }
        }
        // A close that lands during curl_multi_perform is reported as a cancellation on the next
        // pass.
        if (r.closed)
            continue;
        // done() is tested as well as finished, so data that arrives together with the end of the
        // transfer still counts as success.
        if (done() || r.finished)
            return true;
        // With idleMs 30000, 30 seconds without any callback ends the request with
        // ERROR_INTERNET_TIMEOUT.
        if (r.activity) {
            idle.restart();
        } else if (idle.elapsed() >= idleMs) {
            *error = ERROR_INTERNET_TIMEOUT;
            r.finished = true;
            r.forcedError = *error;
            return false;
        }
        // Waits for the remaining idle time, at least 1 ms and at most kPollSliceMs. With 30000 ms
        // left it polls for 250 ms; with 100 ms left, for 100 ms.
        const qint64 left = qMax<qint64>(1, idleMs - idle.elapsed());
        curl_multi_poll(r.multi, nullptr, 0, int(qMin<qint64>(left, kPollSliceMs)), nullptr);
    }
}

void initialiseCurl()
{
    static std::once_flag once;
    // call_once runs curl_global_init once per process, however many LinuxInternet objects are
    // built or on whatever threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// ---------------------------------------------------------------------------
// LinuxInternet

LinuxInternet::LinuxInternet()
{
    initialiseCurl();
}

LinuxInternet::~LinuxInternet() = default;

std::shared_ptr<LinuxInternet::Object> LinuxInternet::find(HINTERNET handle)
{
    // An unknown handle yields a null pointer. The returned shared_ptr keeps the object alive even
    // if another thread closes the handle meanwhile.
    QMutexLocker lock(&m_mutex);
    return m_handles.value(handle);
}

std::shared_ptr<LinuxInternet::Session> LinuxInternet::findSession(HINTERNET handle)
{
    std::shared_ptr<Object> object = find(handle);
    if (!object || !object->isSession())
        return nullptr;
    return std::static_pointer_cast<Session>(object);
}

std::shared_ptr<LinuxInternet::Request> LinuxInternet::findRequest(HINTERNET handle)
{
    std::shared_ptr<Object> object = find(handle);
    if (!object || object->isSession())
        return nullptr;
    return std::static_pointer_cast<Request>(object);
}

HINTERNET LinuxInternet::add(const std::shared_ptr<Object> &object)
{
    QMutexLocker lock(&m_mutex);
    // Handles come from a counter that only increases, so a closed handle's number is not handed
    // out again.
    const HINTERNET handle = ++m_nextHandle;
    m_handles.insert(handle, object);
    return handle;
}

HINTERNET LinuxInternet::InternetOpen(const QString &agent, quint32 accessType)
{
    // Only the two access types are accepted. No network work happens until InternetOpenUrl.
    if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto session = std::make_shared<Session>();
    session->agent = agent;
    session->accessType = accessType;
    succeed();
    return add(session);
}

bool LinuxInternet::InternetSetOption(HINTERNET handle, quint32 option, quint32 value)
{
    std::shared_ptr<Object> object = find(handle);
    if (!object)
        return fail(ERROR_INVALID_HANDLE);
    if (!object->isSession())
        return fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    auto *session = static_cast<Session *>(object.get());
    // 0 restores the default, and values above INT_MAX are clamped. For example, 0xFFFFFFFF
    // becomes 2147483647 ms.
    const int ms = value == 0 ? -1 : int(qMin<quint32>(value, 0x7FFFFFFF));
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        session->connectTimeoutMs = ms < 0 ? kDefaultConnectTimeoutMs : ms;
        break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        session->receiveTimeoutMs = ms < 0 ? kDefaultReceiveTimeoutMs : ms;
        break;
    default:
        return fail(ERROR_INTERNET_INVALID_OPTION);
    }
    succeed();
    return true;
}

bool LinuxInternet::InternetGetConnectedState(quint32 *flags)
{
    // The state comes from the system.ini setting, not from probing the network. CONFIGURED is
    // reported either way.
    const bool online = machineOnline();
    if (flags)
        *flags = online ? INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED
                        : INTERNET_CONNECTION_OFFLINE | INTERNET_CONNECTION_CONFIGURED;
    if (!online)
        return fail(ERROR_INTERNET_DISCONNECTED);
    succeed();
    return true;
}

HINTERNET LinuxInternet::InternetOpenUrl(HINTERNET sessionHandle, const QString &url, quint32 flags)
{
    Q_UNUSED(flags) // nothing is cached, so every request is a reload
    auto refuse = [](quint32 error, const QString &text) -> HINTERNET {
        // Every refusal also records the error and text for InternetGetLastResponseInfo on this
        // thread.
        t_responseError = error;
        t_responseText = text;
        fail(error);
        return 0;
    };
    std::shared_ptr<Session> session = findSession(sessionHandle);
    if (!session)
        return refuse(find(sessionHandle) ? quint32(ERROR_INTERNET_INCORRECT_HANDLE_TYPE) : quint32(ERROR_INVALID_HANDLE),
                      QString());
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.isRelative())
        return refuse(ERROR_INTERNET_INVALID_URL, QStringLiteral("invalid URL"));
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refuse(ERROR_INTERNET_UNRECOGNIZED_SCHEME, QStringLiteral("scheme not supported: ") + scheme);
    if (address.host().isEmpty())
        return refuse(ERROR_INTERNET_INVALID_URL, QStringLiteral("no host"));
    // The offline check comes before any curl handle is created.
    if (!machineOnline())
        return refuse(ERROR_INTERNET_DISCONNECTED, QStringLiteral("the machine is offline"));

    auto request = std::make_shared<Request>();
    request->easy = curl_easy_init();
    request->multi = curl_multi_init();
    if (!request->easy || !request->multi)
        return refuse(ERROR_NOT_ENOUGH_MEMORY, QString());
    request->receiveTimeoutMs = session->receiveTimeoutMs;
    request->owner = session;
    CURL *easy = request->easy;
    const QByteArray encoded = address.toEncoded();
    const QByteArray agent = session->agent.toUtf8();
    const QByteArray noProxy = noProxyList();
    curl_easy_setopt(easy, CURLOPT_URL, encoded.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began encrypted stays encrypted through its redirects.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme == QLatin1String("https") ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(session->connectTimeoutMs));
    // No signals are used for time-outs, as needed when these calls run on several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &headerCallback);
    // The raw pointer stays valid for the callbacks, because the easy handle is cleaned up only in
    // ~Request.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &addTrustFolder);
    // For direct access, an empty proxy overrides any proxy from the environment. Otherwise
    // libcurl takes the proxy from the environment, and the hosts from noProxyList bypass it.
    if (session->accessType == INTERNET_OPEN_TYPE_DIRECT)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    else
        curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.constData());
    // Added to the multi handle here, but nothing is sent until pump calls curl_multi_perform.
    curl_multi_add_handle(request->multi, easy);

    // Registered before the transfer starts, so that closing the session
    // ends a request that is still opening.
    const HINTERNET handle = add(request);
    {
        QMutexLocker lock(&session->childMutex);
        session->children.append(handle);
    }
    // This catches a session closed between findSession and the registration above, so the pump
    // below ends at once.
    if (session->closed)
        request->close();

    bool opened = false;
    quint32 error = 0;
    {
        QMutexLocker use(&request->use);
        // Opening may idle for both time-outs combined. The defaults give 60000 + 30000 = 90000 ms
        // without any data.
        const int idleMs = session->connectTimeoutMs + request->receiveTimeoutMs;
        opened = pump(*request, [&request] { return request->headersDone; }, idleMs, &error);
        // The transfer ended without final headers. This reports libcurl's error, or an invalid
        // server response when libcurl saw none.
        if (opened && !request->headersDone) {
            error = request->endError();
            if (!error)
                error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
            opened = false;
        }
    }
    if (!opened) {
        // Prefers libcurl's detailed message and falls back to the generic text for its result
        // code.
        QString text = QString::fromUtf8(request->errorText);
        if (text.isEmpty() && request->result != CURLE_OK)
            text = QString::fromUtf8(curl_easy_strerror(request->result));
        // Closing removes the handle from m_handles and from the session's children before the
        // refusal is returned.
        InternetCloseHandle(handle);
        return refuse(error, text);
    }
    succeed();
    return handle;
}

bool LinuxInternet::HttpQueryInfo(HINTERNET handle, quint32 infoLevel, quint64 *number)
{
    std::shared_ptr<Request> request = findRequest(handle);
    if (!request)
        return fail(find(handle) ? quint32(ERROR_INTERNET_INCORRECT_HANDLE_TYPE) : quint32(ERROR_INVALID_HANDLE));
    // Only numeric queries are served, and a null output pointer is refused.
    if (!number || !(infoLevel & (HTTP_QUERY_FLAG_NUMBER | HTTP_QUERY_FLAG_NUMBER64)))
        return fail(ERROR_INVALID_PARAMETER);
    const bool wide = infoLevel & HTTP_QUERY_FLAG_NUMBER64;
    QMutexLocker use(&request->use);
    quint64 value = 0;
    // Modifier bits are masked off before the level is compared. HTTP_QUERY_STATUS_CODE |
    // HTTP_QUERY_FLAG_NUMBER selects the status code.
    switch (infoLevel & ~HTTP_QUERY_MODIFIER_FLAGS_MASK) {
    case HTTP_QUERY_CONTENT_LENGTH:
        // A chunked or undeclared body has no length to report.
        if (request->contentLength < 0)
            return fail(ERROR_HTTP_HEADER_NOT_FOUND);
        value = quint64(request->contentLength);
        break;
    case HTTP_QUERY_STATUS_CODE:
        value = quint64(request->status);
        break;
    default:
        return fail(ERROR_HTTP_HEADER_NOT_FOUND);
    }
    // The 32-bit form cannot hold a larger number.
    if (!wide && value > 0xFFFFFFFFull)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    *number = value;
    succeed();
    return true;
}

bool LinuxInternet::InternetQueryDataAvailable(HINTERNET handle, quint32 *bytesAvailable)
{
    std::shared_ptr<Request> request = findRequest(handle);
    if (!request)
        return fail(find(handle) ? quint32(ERROR_INTERNET_INCORRECT_HANDLE_TYPE) : quint32(ERROR_INVALID_HANDLE));
    if (!bytesAvailable)
        return fail(ERROR_INVALID_PARAMETER);
    QMutexLocker use(&request->use);
    Request &r = *request;
    if (r.closed)
        return fail(ERROR_INTERNET_OPERATION_CANCELLED);
    // Pumps only when nothing is buffered and the transfer is still running. Resuming first lets a
    // paused transfer deliver its held-back chunk.
    if (r.buffered() == 0 && !r.finished) {
        r.resumeIfRoom();
        quint32 error = 0;
        if (!pump(r, [&r] { return r.buffered() > 0; }, r.receiveTimeoutMs, &error))
            return fail(error);
    }
    // A clean end of the body answers 0 bytes. A broken transfer fails once its buffered bytes are
    // gone.
    if (r.buffered() == 0 && r.endError() != 0)
        return fail(r.endError());
    *bytesAvailable = quint32(qMin<qsizetype>(r.buffered(), 0x7FFFFFFF));
    succeed();
    return true;
}

bool LinuxInternet::InternetReadFile(HINTERNET handle, char *buffer, quint32 bytesToRead, quint32 *bytesRead)
{
    std::shared_ptr<Request> request = findRequest(handle);
    if (!request)
        return fail(find(handle) ? quint32(ERROR_INTERNET_INCORRECT_HANDLE_TYPE) : quint32(ERROR_INVALID_HANDLE));
    // A null buffer is allowed only for a zero-byte read.
    if (!bytesRead || (!buffer && bytesToRead > 0))
        return fail(ERROR_INVALID_PARAMETER);
    *bytesRead = 0;
    QMutexLocker use(&request->use);
    Request &r = *request;
    if (r.closed)
        return fail(ERROR_INTERNET_OPERATION_CANCELLED);
    qsizetype copied = 0;
    while (copied < qsizetype(bytesToRead)) {
        copied += r.take(buffer + copied, qsizetype(bytesToRead) - copied);
        // Unpauses after each take, so the next pump can refill the buffer.
        r.resumeIfRoom();
        if (copied == qsizetype(bytesToRead))
            break;
        // More data may have arrived while resuming, so it is taken before pumping again.
        if (r.buffered() > 0)
            continue;
        if (r.finished) {
            // The bytes that arrived are the caller's; a broken transfer
            // fails the read that finds nothing more.
            if (copied == 0 && r.endError() != 0)
                return fail(r.endError());
            break;
        }
        quint32 error = 0;
        if (!pump(r, [&r] { return r.buffered() > 0; }, r.receiveTimeoutMs, &error)) {
            // A cancellation always fails the read. A time-out after some bytes returns those
            // bytes, and the next read fails with the time-out recorded in forcedError.
            if (error == ERROR_INTERNET_OPERATION_CANCELLED || copied == 0)
                return fail(error);
            break;
        }
    }
    *bytesRead = quint32(copied);
    succeed();
    return true;
}

// Always succeeds. It returns the error and text of this thread's last refused InternetOpenUrl, or
// empty values if none was refused.
bool LinuxInternet::InternetGetLastResponseInfo(quint32 *error, QString *text)
{
    if (error)
        *error = t_responseError;
    if (text)
        *text = t_responseText;
    return true;
}

bool LinuxInternet::InternetCloseHandle(HINTERNET handle)
{
    std::shared_ptr<Object> object;
    QList<std::shared_ptr<Object>> children;
    {
        // The handle, and a session's children, leave m_handles under one lock, so no other call
        // can find them afterwards. This takes m_mutex before childMutex; the request path below
        // takes childMutex alone.
        QMutexLocker lock(&m_mutex);
        object = m_handles.take(handle);
        if (object && object->isSession()) {
            auto *session = static_cast<Session *>(object.get());
            QMutexLocker childLock(&session->childMutex);
            for (HINTERNET child : std::as_const(session->children)) {
                if (std::shared_ptr<Object> request = m_handles.take(child))
                    children.append(request);
            }
            session->children.clear();
        }
    }
    if (!object)
        return fail(ERROR_INVALID_HANDLE);
    if (!object->isSession()) {
        // A closed request also leaves its owner's children list, if the session still exists.
        if (std::shared_ptr<Session> session = static_cast<Request *>(object.get())->owner.lock()) {
            QMutexLocker childLock(&session->childMutex);
            session->children.removeOne(handle);
        }
    }
    // The close calls run outside the locks. Each object is destroyed only when its last
    // shared_ptr drops, such as after a blocked call returns.
    for (const std::shared_ptr<Object> &child : std::as_const(children))
        child->close();
    object->close();
    succeed();
    return true;
}

quint32 LinuxInternet::GetLastError()
{
    // Returns the code left by the last call on the calling thread.
    return t_lastError;
}

} // namespace platform
