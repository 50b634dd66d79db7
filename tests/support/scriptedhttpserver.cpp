/*
 * Runs a local HTTP/1.1 server, plain or TLS, on a thread of its own, answering each request with
 * a scripted response. The constructor makes the server on that thread through an anchor object
 * and blocks until it listens on a free localhost port. Each accepted socket gets a Connection,
 * which reads the request head, logs the request, looks up the answer by exact path and then by
 * folder, and streams the body in pieces as the socket drains. Test-thread calls lock a shared
 * mutex for the scripts and the log. close, dropConnections and releaseHeld run on the server
 * thread and block until they finish.
 */
#include "scriptedhttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

namespace testsupport {
namespace {

// Bytes handed to a socket at a time, and how much may wait in its buffer.
constexpr qint64 kWriteChunk = 64 * 1024;
// sendMore stops filling once this many bytes wait unsent, and bytesWritten resumes it; a 1 MiB
// body goes out as four 64 KiB writes, then more as the buffer empties.
constexpr qint64 kWriteBacklog = 256 * 1024;
// The largest request head accepted.
constexpr qsizetype kMaxHead = 64 * 1024;

// Statuses not listed get "Status", so a scripted 418 without a reason yields "HTTP/1.1 418
// Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// One connection: reads the request head, then sends the response in
// chunks as the socket drains.
class Connection
{
public:
    // Nothing owns a Connection: it deletes itself when its socket is destroyed.
    Connection(QTcpSocket *socket, ScriptedHttpServer::Private *server);

private:
    void readHead();
    // released is true only for the second call made by releaseHeld, so a held response is not
    // held again.
    void respond(const HttpRequestRecord &request, bool released = false);
    void sendMore();
    void drip(const QByteArray &bytes);

    QTcpSocket *m_socket;
    ScriptedHttpServer::Private *m_server;
    // Bytes received so far, kept until the blank line that ends the head arrives.
    QByteArray m_head;
    // Set once the head is parsed; each connection serves a single request.
    bool m_responding = false;
    HttpResponse m_response;
    // Open only while the body streams from a file; chunked and drip bodies are read whole
    // instead.
    QFile m_file;
    qint64 m_bodySize = 0; // bytes of body to send in all
    // Body bytes written so far, which is also the offset of the next read from the file, the
    // generated bytes or body.
    qint64 m_sent = 0;
    bool m_bodyDone = false;
};

} // namespace

// Shared by the test thread and the server thread; the comments on the fields say which thread may
// touch them.
struct ScriptedHttpServer::Private
{
    // Strips the query and percent-decodes before looking up, so "/files/a%20b.txt?x=1" looks up
    // "/files/a b.txt". An exact script wins; otherwise each folder whose prefix matches is tried
    // in hash order, and the first existing regular file is served.
    HttpResponse responseFor(const QByteArray &path) const
    {
        QString plain = QString::fromLatin1(path);
        const qsizetype query = plain.indexOf(QLatin1Char('?'));
        if (query >= 0)
            plain.truncate(query);
        plain = QUrl::fromPercentEncoding(plain.toLatin1());
        // Locked only after decoding; setResponse and serveFolder may change the maps from the
        // test thread at any time.
        QMutexLocker lock(&mutex);
        const auto it = responses.constFind(plain);
        if (it != responses.constEnd())
            return *it;
        for (auto folder = folders.constBegin(); folder != folders.constEnd(); ++folder) {
            if (!plain.startsWith(folder.key()))
                continue;
            const QString relative = plain.mid(folder.key().size());
            const QString cleaned = QDir::cleanPath(relative);
            // Skips the prefix itself (empty relative) and anything that cleans to a path leaving
            // the folder, such as "/files/../x", which becomes "../x".
            if (relative.isEmpty() || cleaned.startsWith(QLatin1String("..")) || cleaned.startsWith(QLatin1Char('/')))
                continue;
            const QString path = QDir(folder.value()).filePath(cleaned);
            // A directory or missing file falls through to the next folder and finally to
            // notFound().
            if (QFileInfo(path).isFile())
                return HttpResponse::file(path);
        }
        return HttpResponse::notFound();
    }

    void record(const HttpRequestRecord &request)
    {
        QMutexLocker lock(&mutex);
        log.append(request);
    }

    // Runs fn with the server on the server's thread and waits for it; does
    // nothing once the server is closed.
    void onServerThread(const std::function<void(QTcpServer *)> &fn)
    {
        // A blocking call into a thread with no running event loop would never return, so calls
        // after the thread has stopped are dropped.
        if (!thread.isRunning())
            return;
        // Blocking, so fn may be captured by reference and the caller sees its effects on return;
        // server is null after close, which turns later calls into no-ops.
        QMetaObject::invokeMethod(
            anchor,
            [this, &fn] {
                if (server)
                    fn(server);
            },
            Qt::BlockingQueuedConnection);
    }

    // Aborts the connections the server has open (on its thread).
    static void abortConnections(QTcpServer *server)
    {
        // Accepted sockets are children of the server (TlsServer parents its own), so findChildren
        // reaches every open connection.
        const QList<QTcpSocket *> sockets = server->findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
    }

    QThread thread;
    QString certificateFile; // an https server's
    QString keyFile;
    // Deleted by deleteLater when the thread finishes.
    QObject *anchor = nullptr;    // lives on thread: runs the calls made there
    QTcpServer *server = nullptr; // lives on thread
    // Stays 0 when listen fails; isListening relies on that.
    quint16 port = 0;
    mutable QMutex mutex;
    QHash<QString, HttpResponse> responses;
    // Keys always end with '/'; serveFolder adds it.
    QHash<QString, QString> folders;
    QList<HttpRequestRecord> log;
    // Server thread only: the answers of held responses, with their
    // connections' sockets (a connection goes with its socket).
    QList<QPair<QPointer<QTcpSocket>, std::function<void()>>> held;
};

namespace {

// Accepts connections that speak TLS before HTTP.
class TlsServer : public QTcpServer
{
public:
    // A missing or unreadable file leaves a null certificate or key. The key is tried as EC first
    // and as RSA only if that parse gave nothing.
    TlsServer(const QString &certificateFile, const QString &keyFile)
    {
        QFile certificate(certificateFile);
        QFile key(keyFile);
        if (certificate.open(QIODevice::ReadOnly))
            m_certificate = QSslCertificate(&certificate, QSsl::Pem);
        const QByteArray keyBytes = key.open(QIODevice::ReadOnly) ? key.readAll() : QByteArray();
        for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
            if (m_key.isNull())
                m_key = QSslKey(keyBytes, algorithm, QSsl::Pem);
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Parented to the server so abortConnections and the server's deletion reach it.
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // No client certificate is requested or checked.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        addPendingConnection(socket);
        // The handshake runs on after the socket is queued; the Connection sees readyRead only for
        // decrypted request bytes.
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

Connection::Connection(QTcpSocket *socket, ScriptedHttpServer::Private *server)
    : m_socket(socket)
    , m_server(server)
{
    // Each handler uses the socket as context, so none can run once the socket is gone.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { readHead(); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this] { sendMore(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The Connection lives exactly as long as its socket: a disconnect schedules the socket's
    // deletion, and any destruction of the socket, including via the server's deletion, frees the
    // Connection.
    QObject::connect(socket, &QObject::destroyed, [this] { delete this; });
}

// Splits the head on '\n' and trims, which drops the '\r'. "GET /a?b HTTP/1.1\r\nHost: x\r\n\r\n"
// gives method GET, path "/a?b" and header Host "x". Lines with no colon, or a colon first, are
// skipped; a request body is never parsed.
void Connection::readHead()
{
    // Bytes after the head are read and thrown away, so they don't pile up in the socket.
    if (m_responding) {
        m_socket->readAll();
        return;
    }
    m_head += m_socket->readAll();
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    if (end < 0) {
        // Aborts only once more than 64 KiB has arrived with no blank line.
        if (m_head.size() > kMaxHead)
            m_socket->abort();
        return;
    }
    HttpRequestRecord request;
    const QList<QByteArray> lines = m_head.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    // Set before answering, so sendMore, which returns while this is false, can start, and later
    // reads are discarded.
    m_responding = true;
    // Logged before the lookup, so silent and held requests appear in requests() too.
    m_server->record(request);
    respond(request);
}

void Connection::respond(const HttpRequestRecord &request, bool released)
{
    // Looked up again when a held answer is released, so a script changed in between is what gets
    // sent.
    m_response = m_server->responseFor(request.path);
    if (m_response.silent)
        return;
    if (m_response.held && !released) {
        // The QPointer lets releaseHeld skip answers whose socket, and so whose Connection, no
        // longer exists.
        m_server->held.append(qMakePair(QPointer<QTcpSocket>(m_socket), [this, request] { respond(request, true); }));
        return;
    }
    // Folds a generated or file body into body. A 10-byte body "0123456789" becomes
    // "7\r\n0123456\r\n3\r\n789\r\n0\r\n\r\n", 25 bytes, while Content-Length still says 10 unless
    // noLength is set.
    if (m_response.chunked || m_response.dripIntervalMs >= 0) {
        // Both need the whole body at hand.
        QByteArray body = m_response.body;
        if (m_response.generatedSize >= 0)
            body = ScriptedHttpServer::generatedBytes(0, m_response.generatedSize);
        if (!m_response.bodyFile.isEmpty()) {
            QFile file(m_response.bodyFile);
            body = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        // Cleared so the size and send steps below take the in-memory body.
        m_response.generatedSize = -1;
        m_response.bodyFile.clear();
        // Taken before chunk encoding, so it is the size of the plain body.
        if (m_response.declaredLength < 0)
            m_response.declaredLength = body.size();
        if (m_response.chunked) {
            QByteArray encoded;
            constexpr qsizetype kChunk = 7;
            for (qsizetype at = 0; at < body.size(); at += kChunk) {
                const QByteArray part = body.mid(at, kChunk);
                encoded += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
            }
            encoded += "0\r\n\r\n";
            body = encoded;
            m_response.headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
        }
        m_response.body = body;
    }
    if (!m_response.bodyFile.isEmpty()) {
        m_file.setFileName(m_response.bodyFile);
        if (!m_file.open(QIODevice::ReadOnly)) {
            // The notFound() page replaces a file that cannot be opened.
            m_response = HttpResponse::notFound();
        }
    }
    if (m_file.isOpen())
        m_bodySize = m_file.size();
    else if (m_response.generatedSize >= 0)
        m_bodySize = m_response.generatedSize;
    else
        m_bodySize = m_response.body.size();

    QByteArray head = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' '
                      + (m_response.reason.isEmpty() ? reasonPhrase(m_response.status) : m_response.reason) + "\r\n";
    head += "Connection: close\r\n";
    if (!m_response.noLength) {
        // A declaredLength of 100 with a 40-byte body announces 100 and sends 40.
        const qint64 declared = m_response.declaredLength >= 0 ? m_response.declaredLength : m_bodySize;
        head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
    }
    for (const auto &header : std::as_const(m_response.headers))
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    if (m_response.dripIntervalMs >= 0) {
        // A HEAD request still gets the Content-Length of the full body.
        const QByteArray body = request.method == "HEAD" ? QByteArray() : m_response.body;
        if (m_response.dripHeaders) {
            drip(head + body);
        } else {
            m_socket->write(head);
            drip(body);
        }
        return;
    }
    m_socket->write(head);
    // HEAD keeps the full Content-Length but makes the limit 0, so sendMore closes straight away.
    if (request.method == "HEAD")
        m_bodySize = 0;
    // Sends the first pieces now; bytesWritten drives the rest.
    sendMore();
}

// One byte goes out per tick; the timer is a child of the socket and dies with it, and the shared
// counter keeps the position between ticks. Five bytes at 100 ms take about 500 ms, plus one tick
// to disconnect.
void Connection::drip(const QByteArray &bytes)
{
    // Stops bytesWritten from triggering the streaming path.
    m_bodyDone = true; // sendMore has nothing to do
    auto *timer = new QTimer(m_socket);
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, m_socket, [this, timer, sent, bytes] {
        if (*sent >= bytes.size()) {
            timer->stop();
            m_socket->disconnectFromHost();
            return;
        }
        m_socket->write(bytes.mid(*sent, 1));
        ++*sent;
    });
    timer->start(m_response.dripIntervalMs);
}

// With a 1000-byte body and cutAfter 300 the limit is 300 and the connection closes there; adding
// stallAfter 200 lowers it to 200 and leaves the connection open. A stall only wins when it is
// below the cut.
void Connection::sendMore()
{
    if (!m_responding || m_bodyDone)
        return;
    qint64 limit = m_bodySize;
    bool closeAtLimit = true;
    if (m_response.cutAfter >= 0 && m_response.cutAfter < limit)
        limit = m_response.cutAfter;
    if (m_response.stallAfter >= 0 && m_response.stallAfter < limit) {
        limit = m_response.stallAfter;
        closeAtLimit = false;
    }
    while (m_sent < limit && m_socket->bytesToWrite() < kWriteBacklog) {
        const qint64 count = qMin(kWriteChunk, limit - m_sent);
        QByteArray chunk;
        if (m_file.isOpen())
            chunk = m_file.read(count);
        else if (m_response.generatedSize >= 0)
            chunk = ScriptedHttpServer::generatedBytes(m_sent, count);
        else
            chunk = m_response.body.mid(m_sent, count);
        // A short file read ends this pass without marking the body done.
        if (chunk.isEmpty())
            break;
        m_socket->write(chunk);
        m_sent += chunk.size();
    }
    // A stall also ends here with m_bodyDone set, so nothing more is written while the socket
    // stays open.
    if (m_sent >= limit) {
        m_bodyDone = true;
        if (closeAtLimit)
            m_socket->disconnectFromHost(); // after the written bytes went out
    }
}

} // namespace

HttpResponse HttpResponse::ok(const QByteArray &body)
{
    HttpResponse response;
    response.body = body;
    return response;
}

HttpResponse HttpResponse::file(const QString &path)
{
    HttpResponse response;
    response.bodyFile = path;
    return response;
}

HttpResponse HttpResponse::withStatus(int status, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray &location, int status)
{
    HttpResponse response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Location"), location));
    // The redirect carries a small HTML body, so its Content-Length is not zero.
    response.body = "<html><body>Moved</body></html>";
    return response;
}

HttpResponse HttpResponse::notFound()
{
    HttpResponse response;
    response.status = 404;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    response.body = "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
                    "<body><h1>Not Found</h1><p>The requested URL was not found on this server.</p></body></html>\n";
    return response;
}

ScriptedHttpServer::ScriptedHttpServer()
    : ScriptedHttpServer(QString(), QString())
{
}

// The anchor is moved before the thread starts, and its call is blocking, so port is already set
// when the constructor returns. Private is captured as a raw pointer because d outlives the
// thread.
ScriptedHttpServer::ScriptedHttpServer(const QString &certificateFile, const QString &keyFile)
    : d(std::make_unique<Private>())
{
    d->certificateFile = certificateFile;
    d->keyFile = keyFile;
    d->thread.setObjectName(QStringLiteral("ScriptedHttpServer"));
    d->anchor = new QObject;
    d->anchor->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->anchor, &QObject::deleteLater);
    d->thread.start();
    Private *p = d.get();
    QMetaObject::invokeMethod(
        d->anchor,
        [p] {
            p->server = p->certificateFile.isEmpty() ? new QTcpServer
                                                     : new TlsServer(p->certificateFile, p->keyFile);
            // Drains every pending socket per signal, since one signal may stand for several
            // connections.
            QObject::connect(p->server, &QTcpServer::newConnection, p->server, [p] {
                while (QTcpSocket *socket = p->server->nextPendingConnection())
                    new Connection(socket, p);
            });
            // Port 0 asks the system for a free port; a failed listen leaves port at 0.
            if (p->server->listen(QHostAddress::LocalHost, 0))
                p->port = p->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

// close must run while the thread still runs its event loop; quit and wait then end it, and
// finished deletes the anchor.
ScriptedHttpServer::~ScriptedHttpServer()
{
    close();
    d->thread.quit();
    d->thread.wait();
}

bool ScriptedHttpServer::isListening() const
{
    return d->port != 0;
}

quint16 ScriptedHttpServer::port() const
{
    return d->port;
}

QString ScriptedHttpServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(d->certificateFile.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(d->port)
        .arg(path);
}

void ScriptedHttpServer::setResponse(const QString &path, const HttpResponse &response)
{
    QMutexLocker lock(&d->mutex);
    // Replaces any earlier script for the path; the key is compared with the decoded path without
    // its query.
    d->responses.insert(path, response);
}

void ScriptedHttpServer::serveFolder(const QString &urlPrefix, const QString &folder)
{
    QMutexLocker lock(&d->mutex);
    // "/files" becomes "/files/", so "/filesx/a" does not match the prefix.
    d->folders.insert(urlPrefix.endsWith(QLatin1Char('/')) ? urlPrefix : urlPrefix + QLatin1Char('/'), folder);
}

// The request log is kept.
void ScriptedHttpServer::clearResponses()
{
    QMutexLocker lock(&d->mutex);
    d->responses.clear();
    d->folders.clear();
}

QList<HttpRequestRecord> ScriptedHttpServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->log;
}

// Strips and decodes the same way as responseFor, so counts use the same keys as the scripts.
int ScriptedHttpServer::requestCount(const QString &path) const
{
    QMutexLocker lock(&d->mutex);
    int count = 0;
    for (const HttpRequestRecord &request : std::as_const(d->log)) {
        QByteArray plain = request.path;
        const qsizetype query = plain.indexOf('?');
        if (query >= 0)
            plain.truncate(query);
        if (QUrl::fromPercentEncoding(plain) == path)
            ++count;
    }
    return count;
}

void ScriptedHttpServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->log.clear();
}

// Deleting the server also deletes its sockets and so their Connections; the null server makes
// later close, dropConnections and releaseHeld calls do nothing.
void ScriptedHttpServer::close()
{
    Private *p = d.get();
    d->onServerThread([p](QTcpServer *server) {
        server->close();
        Private::abortConnections(server);
        delete server;
        p->server = nullptr;
    });
}

void ScriptedHttpServer::dropConnections()
{
    d->onServerThread(&Private::abortConnections);
}

// std::exchange takes the list out before answering. Entries whose socket is gone are skipped, and
// requests arriving later wait for the next call.
void ScriptedHttpServer::releaseHeld()
{
    Private *p = d.get();
    d->onServerThread([p](QTcpServer *) {
        const auto held = std::exchange(p->held, {});
        for (const auto &answer : held) {
            if (answer.first)
                answer.second();
        }
    });
}

char ScriptedHttpServer::generatedByte(qint64 offset)
{
    // Depends only on the offset, so any range can be produced or checked on its own: offset 0
    // gives 0, offset 1 gives 7, offset 4093 gives 28652 % 251 = 38. Values stay in 0..250.
    return char((offset * 7 + offset / 4093) % 251);
}

QByteArray ScriptedHttpServer::generatedBytes(qint64 offset, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        bytes[i] = generatedByte(offset + i);
    return bytes;
}

} // namespace testsupport
