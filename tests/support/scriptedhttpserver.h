#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

#include <memory>

namespace testsupport {

// What the scripted server answers for one path.
struct HttpResponse
{
    int status = 200;
    QByteArray reason; // empty: the usual phrase for the status
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A file whose bytes are the body, read when the request comes.
    QString bodyFile;
    // >= 0: a body of this many bytes made by generatedBytes() instead of
    // body (large bodies without holding them in memory).
    qint64 generatedSize = -1;
    // The Content-Length sent; -1: the body's own size.
    qint64 declaredLength = -1;
    // No Content-Length at all: the body ends when the connection closes.
    bool noLength = false;
    // >= 0: the connection is closed after this many body bytes.
    qint64 cutAfter = -1;
    // >= 0: nothing more is sent after this many body bytes, and the
    // connection stays open until the client or the server gives up.
    qint64 stallAfter = -1;
    // The body goes out in chunks (Transfer-Encoding: chunked); the
    // Content-Length above is still sent unless noLength is set.
    bool chunked = false;
    // >= 0: the body goes out one byte every this many milliseconds, and
    // with dripHeaders the headers before it too.
    int dripIntervalMs = -1;
    bool dripHeaders = false;
    // Nothing at all is answered; the connection stays open.
    bool silent = false;
    // Nothing is answered until releaseHeld(); then the response goes out
    // as scripted.
    bool held = false;

    static HttpResponse ok(const QByteArray &body);
    static HttpResponse file(const QString &path);
    static HttpResponse withStatus(int status, const QByteArray &body = QByteArray());
    static HttpResponse redirect(const QByteArray &location, int status = 302);
    // The page a web server shows for a missing file.
    static HttpResponse notFound();
};

// One request the server received.
struct HttpRequestRecord
{
    QByteArray method;
    QByteArray path; // as sent, with its query
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A real HTTP/1.1 server on 127.0.0.1 for tests, on a thread of its own (so
// that a test may block in a client call while the server answers). It
// answers each path with a scripted response, closes the connection after
// every response, and logs every request. Paths without a script get the
// notFound() page.
class ScriptedHttpServer
{
public:
    ScriptedHttpServer();
    // An https server with the certificate and private key (PEM files).
    ScriptedHttpServer(const QString &certificateFile, const QString &keyFile);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer &) = delete;
    ScriptedHttpServer &operator=(const ScriptedHttpServer &) = delete;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>" (https for an https server) followed by
    // path (which starts with '/').
    QString url(const QString &path) const;

    void setResponse(const QString &path, const HttpResponse &response);
    // Answers every path below urlPrefix with the file of the same
    // relative name below folder, or notFound().
    void serveFolder(const QString &urlPrefix, const QString &folder);
    void clearResponses();

    QList<HttpRequestRecord> requests() const;
    // Requests whose path (without query) equals path.
    int requestCount(const QString &path) const;
    void clearRequests();

    // Stops listening and drops open connections (a server that is down).
    void close();
    // Drops the open connections (a stalled answer ends there); the server
    // goes on listening.
    void dropConnections();
    // Sends the held responses of the requests received so far.
    void releaseHeld();

    // Byte i of a generated body.
    static char generatedByte(qint64 offset);
    static QByteArray generatedBytes(qint64 offset, qint64 count);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::HttpResponse)
