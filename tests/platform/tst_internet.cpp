// The Internet stand-in against a real HTTP server on loopback: bodies in
// small pulls, a large body in bounded memory, refused connections and
// schemes, redirects, short and stalled bodies, time-outs, an abort from
// another thread, and an offline machine.

#include "platform/errors.h"
#include "platform/internet/internet.h"

#include "scriptedhttpserver.h"
#include "signingfixture.h"
#include "testsupport.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace platform;
using testsupport::HttpResponse;
using testsupport::ScriptedHttpServer;

namespace {

// The resident memory of the process in KiB, from /proc.
qint64 residentKiB()
{
    // Returns the VmRSS value, which /proc reports as a number followed by a unit, so the text
    // after the "VmRSS:" label is trimmed and only its first space-separated field is parsed. The
    // result is -1 when the file cannot be opened or has no such line, which the large-body test
    // rejects through its check for a positive reading.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A session that closes itself.
struct Session
{
    // Opens with the preconfigured access type; if the open fails the handle stays 0 and the
    // destructor leaves it alone.
    Session() { handle = internet()->InternetOpen(QStringLiteral("Installer"), INTERNET_OPEN_TYPE_PRECONFIG); }
    ~Session()
    {
        if (handle)
            internet()->InternetCloseHandle(handle);
    }
    HINTERNET handle = 0;
};

// Reads the whole body in pulls of at most pull bytes, asking for the
// available bytes before each; false when a call failed (error set).
bool readBody(HINTERNET request, quint32 pull, QByteArray *body, quint32 *error)
{
    // Each turn asks for the available count and then reads; the loop ends only on a zero-byte
    // read or on a failed call.
    for (;;) {
        quint32 available = 0;
        if (!internet()->InternetQueryDataAvailable(request, &available)) {
            *error = internet()->GetLastError();
            return false;
        }
        // The buffer is at least one byte, so a read is still attempted when nothing is reported
        // available; that read is what detects the end. With pull 7 and 100 bytes available, 7
        // bytes are asked for.
        QByteArray chunk(qMax<quint32>(1, qMin(available, pull)), '\0');
        quint32 read = 0;
        if (!internet()->InternetReadFile(request, chunk.data(), quint32(chunk.size()), &read)) {
            *error = internet()->GetLastError();
            return false;
        }
        // A zero-byte read counts as a clean end only if the preceding query also reported zero
        // available. A zero read while bytes were still reported makes the call return false with
        // the error left untouched.
        if (read == 0)
            return available == 0;
        body->append(chunk.constData(), read);
    }
}

// Asks for the header as a 64-bit number. ok reports whether the query succeeded, and the value
// stays 0 when it did not.
quint64 queryNumber(HINTERNET request, quint32 level, bool *ok)
{
    quint64 value = 0;
    *ok = internet()->HttpQueryInfo(request, level | HTTP_QUERY_FLAG_NUMBER64, &value);
    return value;
}

} // namespace

class tst_Internet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bodiesArriveByteExact_data();
    void bodiesArriveByteExact();
    void largeBodyStreamsInBoundedMemory();
    void bodyWithoutLengthEndsCleanly();
    void chunkedBodyIgnoresContentLength_data();
    void chunkedBodyIgnoresContentLength();
    void shortBodyFailsTheRead();
    void refusedConnectionFailsToOpen();
    void onlyHttpAndHttps_data();
    void onlyHttpAndHttps();
    void redirectsAreFollowedAndBounded();
    void httpsIsNeverRedirectedToHttp_data();
    void httpsIsNeverRedirectedToHttp();
    void abortEndsAStalledRead_data();
    void abortEndsAStalledRead();
    void stalledTransferTimesOut();
    void offlineMachineOpensNothing();

private:
    // Each test gets a fresh temporary system root and a fresh scripted server from init, so
    // responses, request counts and the offline setting never carry over from one test to the
    // next.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<ScriptedHttpServer> m_server;
};

void tst_Internet::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->isListening());
}

void tst_Internet::cleanup()
{
    // The server is dropped before the root, the reverse of the order init builds them.
    m_server.reset();
    m_root.reset();
}

void tst_Internet::bodiesArriveByteExact_data()
{
    QTest::addColumn<HttpResponse>("response");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // The body is built from 2000 numbered lines, which is far larger than one 7-byte pull, so the
    // read loop below takes many turns.
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + QByteArray::number(i) + " \xff\x00\r\n";
    QTest::newRow("200") << HttpResponse::ok(text) << 200 << text;
    // The 404 row expects the server's own not-found page as the body. An error status still
    // delivers its body through the read calls.
    QTest::newRow("404 page") << HttpResponse::notFound() << 404 << HttpResponse::notFound().body;
    // A 500 with no body must report a Content-Length of 0 and end on the first read.
    QTest::newRow("500, empty") << HttpResponse::withStatus(500) << 500 << QByteArray();
}

void tst_Internet::bodiesArriveByteExact()
{
    QFETCH(HttpResponse, response);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_server->setResponse(QStringLiteral("/file.bin"), response);

    Session session;
    QVERIFY(session.handle);
    const HINTERNET request =
        internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/file.bin")), INTERNET_FLAG_RELOAD);
    QVERIFY2(request, qPrintable(QString::number(internet()->GetLastError())));
    bool ok = false;
    // The status and length come from the final headers before any body byte is read. The length
    // must match the expected body byte for byte.
    QCOMPARE(int(queryNumber(request, HTTP_QUERY_STATUS_CODE, &ok)), status);
    QVERIFY(ok);
    QCOMPARE(qint64(queryNumber(request, HTTP_QUERY_CONTENT_LENGTH, &ok)), qint64(body.size()));
    QVERIFY(ok);

    QByteArray received;
    quint32 error = 0;
    // Pulls of 7 bytes rarely line up with the server's writes, so the body arrives split at many
    // different offsets.
    QVERIFY2(readBody(request, 7, &received, &error), qPrintable(QString::number(error)));
    QCOMPARE(received, body);
    // At the end a read keeps answering 0 bytes.
    char byte = 0;
    quint32 read = 1;
    QVERIFY(internet()->InternetReadFile(request, &byte, 1, &read));
    QCOMPARE(read, 0u);
    QVERIFY(internet()->InternetCloseHandle(request));
    // Closing a handle twice fails the second time with ERROR_INVALID_HANDLE, so a closed handle
    // is not reused.
    QVERIFY(!internet()->InternetCloseHandle(request));
    QCOMPARE(internet()->GetLastError(), quint32(ERROR_INVALID_HANDLE));
    // The whole exchange costs exactly one request to the server, with no retry and no second
    // fetch.
    QCOMPARE(m_server->requestCount(QStringLiteral("/file.bin")), 1);
}

void tst_Internet::largeBodyStreamsInBoundedMemory()
{
    // The body is 64 MiB. It is generated by the server from byte offsets and never held whole in
    // the test.
    const qint64 size = 64ll * 1024 * 1024;
    HttpResponse response;
    response.generatedSize = size;
    m_server->setResponse(QStringLiteral("/big"), response);

    Session session;
    const HINTERNET request =
        internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/big")), INTERNET_FLAG_RELOAD);
    QVERIFY(request);
    bool ok = false;
    // ok is not checked here; a wrong or missing length already fails the comparison.
    QCOMPARE(qint64(queryNumber(request, HTTP_QUERY_CONTENT_LENGTH, &ok)), size);
    // The 32-bit form cannot carry what does not fit.
    quint64 narrow = 0;
    QVERIFY(internet()->HttpQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &narrow));
    QCOMPARE(qint64(narrow), size);

    // The baseline is taken after the headers have arrived, so only the growth caused by streaming
    // the body is measured.
    const qint64 before = residentKiB();
    QVERIFY(before > 0);
    qint64 peak = before;
    QByteArray buffer(64 * 1024, '\0');
    qint64 offset = 0;
    qint64 mismatches = 0;
    for (;;) {
        quint32 read = 0;
        QVERIFY(internet()->InternetReadFile(request, buffer.data(), quint32(buffer.size()), &read));
        if (read == 0)
            break;
        for (quint32 i = 0; i < read; ++i) {
            // generatedByte gives the expected byte at any offset, so each 64 KiB buffer is
            // checked in place without keeping what came before.
            if (buffer.at(i) != ScriptedHttpServer::generatedByte(offset + i))
                ++mismatches;
        }
        offset += read;
        // The condition is true when offset has just crossed a 4 MiB boundary. For example, with
        // full 64 KiB reads, offset reaches 4194304, the masked value is 0, and 0 is less than
        // 65536. This samples the resident size about 16 times over the transfer.
        if ((offset & 0x3FFFFF) < qint64(read))
            peak = qMax(peak, residentKiB());
    }
    QCOMPARE(offset, size);
    QCOMPARE(mismatches, 0);
    // Client, server and test together stay far below the body's size.
    // AddressSanitizer keeps freed blocks in quarantine, so the resident
    // size says nothing there.
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(peak - before < 24 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(peak - before)));
#else
    // Under AddressSanitizer, peak is computed but never checked.
    Q_UNUSED(peak)
#endif
    internet()->InternetCloseHandle(request);
}

void tst_Internet::bodyWithoutLengthEndsCleanly()
{
    // The 5000-byte body is sent without a Content-Length, so its end is marked only by the server
    // closing the connection.
    HttpResponse response = HttpResponse::ok(QByteArray(5000, 'x'));
    response.noLength = true;
    m_server->setResponse(QStringLiteral("/stream"), response);

    Session session;
    const HINTERNET request =
        internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/stream")), INTERNET_FLAG_RELOAD);
    QVERIFY(request);
    bool ok = true;
    // The returned value is ignored; only the failure and its error code matter.
    queryNumber(request, HTTP_QUERY_CONTENT_LENGTH, &ok);
    QVERIFY(!ok);
    QCOMPARE(internet()->GetLastError(), quint32(ERROR_HTTP_HEADER_NOT_FOUND));
    QByteArray received;
    quint32 error = 0;
    // A close after the full body must count as a normal end, not as an aborted connection.
    QVERIFY(readBody(request, 4096, &received, &error));
    QCOMPARE(received, response.body);
    internet()->InternetCloseHandle(request);
}

void tst_Internet::chunkedBodyIgnoresContentLength_data()
{
    QTest::addColumn<qint64>("declared"); // -1: no Content-Length
    QTest::newRow("shorter length declared") << qint64(5);
    QTest::newRow("longer length declared") << qint64(5000);
    QTest::newRow("no length") << qint64(-1);
}

void tst_Internet::chunkedBodyIgnoresContentLength()
{
    QFETCH(qint64, declared);
    // A chunked body ends with its last chunk, whatever length the response
    // also declares.
    HttpResponse response = HttpResponse::ok(QByteArray("the whole chunked body, not its first bytes"));
    // declaredLength puts a Content-Length of the given size beside the chunked encoding. noLength
    // drops the header for the row that uses -1.
    response.chunked = true;
    response.declaredLength = declared;
    response.noLength = declared < 0;
    m_server->setResponse(QStringLiteral("/chunked"), response);

    Session session;
    const HINTERNET request =
        internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/chunked")), INTERNET_FLAG_RELOAD);
    QVERIFY(request);
    bool ok = true;
    // The length query fails in every row, including the ones where the server sent a
    // Content-Length, so the declared length is not reported for a chunked body.
    queryNumber(request, HTTP_QUERY_CONTENT_LENGTH, &ok);
    QVERIFY(!ok);
    QByteArray received;
    quint32 error = 0;
    // Pulls of 4 bytes make reads cross chunk boundaries. A short declared length must not stop
    // the read early, and a long one must not make it wait.
    QVERIFY2(readBody(request, 4, &received, &error), qPrintable(QString::number(error)));
    QCOMPARE(received, QByteArray("the whole chunked body, not its first bytes"));
    internet()->InternetCloseHandle(request);
}

void tst_Internet::shortBodyFailsTheRead()
{
    HttpResponse response = HttpResponse::ok(QByteArray(1000, 'y'));
    // The server declares 1000 bytes but closes after sending 400 of them.
    response.cutAfter = 400;
    m_server->setResponse(QStringLiteral("/short"), response);

    Session session;
    const HINTERNET request =
        internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/short")), INTERNET_FLAG_RELOAD);
    QVERIFY(request);
    QByteArray received;
    quint32 error = 0;
    // The failure appears only once the 400 bytes have been read; those bytes stay in received
    // rather than being discarded.
    QVERIFY(!readBody(request, 100, &received, &error));
    QCOMPARE(error, quint32(ERROR_INTERNET_CONNECTION_ABORTED));
    QCOMPARE(received, QByteArray(400, 'y'));
    internet()->InternetCloseHandle(request);
}

void tst_Internet::refusedConnectionFailsToOpen()
{
    quint16 port = 0;
    {
        // A listener on port 0 gets a free port from the system. It closes when the block ends,
        // which leaves a port that nothing listens on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    Session session;
    const HINTERNET request = internet()->InternetOpenUrl(
        session.handle, QStringLiteral("http://127.0.0.1:%1/x").arg(port), INTERNET_FLAG_RELOAD);
    QCOMPARE(request, HINTERNET(0));
    QCOMPARE(internet()->GetLastError(), quint32(ERROR_INTERNET_CANNOT_CONNECT));
    quint32 error = 0;
    QString text;
    // The last response info repeats the connect error and adds a non-empty text, which a caller
    // can show to the user.
    QVERIFY(internet()->InternetGetLastResponseInfo(&error, &text));
    QCOMPARE(error, quint32(ERROR_INTERNET_CANNOT_CONNECT));
    QVERIFY(!text.isEmpty());

    // A server that went down refuses the same way.
    m_server->close();
    // The session is reused after the failed open, so one failure does not spoil later opens on
    // the same session.
    QCOMPARE(internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/")), 0), HINTERNET(0));
    QCOMPARE(internet()->GetLastError(), quint32(ERROR_INTERNET_CANNOT_CONNECT));
}

void tst_Internet::onlyHttpAndHttps_data()
{
    QTest::addColumn<QString>("url"); // "%1" stands for the server's base URL
    QTest::addColumn<quint32>("error");
    QTest::addColumn<int>("requests");

    // The rows whose URLs use file, ftp or no scheme at all are refused before anything is sent,
    // so the server sees no request. The redirect rows reach the server once and are refused at
    // the redirect target.
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname") << quint32(ERROR_INTERNET_UNRECOGNIZED_SCHEME) << 0;
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/pub/x") << quint32(ERROR_INTERNET_UNRECOGNIZED_SCHEME) << 0;
    QTest::newRow("relative") << QStringLiteral("Teasers.icf") << quint32(ERROR_INTERNET_INVALID_URL) << 0;
    QTest::newRow("redirect to file") << QStringLiteral("%1/to-file") << quint32(ERROR_HTTP_REDIRECT_FAILED) << 1;
    QTest::newRow("redirect to ftp") << QStringLiteral("%1/to-ftp") << quint32(ERROR_HTTP_REDIRECT_FAILED) << 1;
}

void tst_Internet::onlyHttpAndHttps()
{
    QFETCH(QString, url);
    QFETCH(quint32, error);
    QFETCH(int, requests);
    m_server->setResponse(QStringLiteral("/to-file"), HttpResponse::redirect("file:///etc/hostname"));
    m_server->setResponse(QStringLiteral("/to-ftp"), HttpResponse::redirect("ftp://127.0.0.1/pub/x"));

    Session session;
    // url(QString()) gives the server's base URL, which replaces "%1" in the redirect rows; the
    // other rows are used as written.
    const QString address = url.contains(QLatin1String("%1")) ? url.arg(m_server->url(QString())) : url;
    QCOMPARE(internet()->InternetOpenUrl(session.handle, address, INTERNET_FLAG_RELOAD), HINTERNET(0));
    QCOMPARE(internet()->GetLastError(), error);
    QCOMPARE(m_server->requests().size(), requests);
}

void tst_Internet::redirectsAreFollowedAndBounded()
{
    // The chain goes /old to /new by a relative 301, then /new to /final by an absolute 307. Both
    // kinds of Location must be resolved.
    m_server->setResponse(QStringLiteral("/old"), HttpResponse::redirect("/new", 301));
    m_server->setResponse(QStringLiteral("/new"), HttpResponse::redirect(m_server->url(QStringLiteral("/final")).toLatin1(), 307));
    m_server->setResponse(QStringLiteral("/final"), HttpResponse::ok("the body"));
    m_server->setResponse(QStringLiteral("/loop"), HttpResponse::redirect("/loop"));

    Session session;
    const HINTERNET request =
        internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/old")), INTERNET_FLAG_RELOAD);
    QVERIFY(request);
    bool ok = false;
    // The handle reports the final response's status and length, not those of the redirects before
    // it; 8 is the length of "the body".
    QCOMPARE(queryNumber(request, HTTP_QUERY_STATUS_CODE, &ok), 200u);
    QCOMPARE(queryNumber(request, HTTP_QUERY_CONTENT_LENGTH, &ok), 8u);
    QByteArray body;
    quint32 error = 0;
    QVERIFY(readBody(request, 3, &body, &error));
    QCOMPARE(body, QByteArray("the body"));
    internet()->InternetCloseHandle(request);

    // Clearing the log makes the count below reflect only the loop.
    m_server->clearRequests();
    QCOMPARE(internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/loop")), 0), HINTERNET(0));
    QCOMPARE(internet()->GetLastError(), quint32(ERROR_HTTP_REDIRECT_FAILED));
    // A redirect to itself ends in ERROR_HTTP_REDIRECT_FAILED after at most 10 requests, not in an
    // endless chain.
    QVERIFY(m_server->requestCount(QStringLiteral("/loop")) <= 10);
}

void tst_Internet::httpsIsNeverRedirectedToHttp_data()
{
    QTest::addColumn<QString>("target"); // "http" or "https"
    QTest::addColumn<bool>("followed");
    QTest::newRow("https to https") << "https" << true;
    QTest::newRow("https to http") << "http" << false;
}

void tst_Internet::httpsIsNeverRedirectedToHttp()
{
    QFETCH(QString, target);
    QFETCH(bool, followed);
    // An https server whose certificate the machine trusts.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The factory writes a certificate and key for a loopback server into the temporary directory.
    // Trusting it lets the TLS handshake succeed without weakening verification.
    signingfixture::CertificateFactory factory(work.path());
    const signingfixture::Identity tls = factory.loopbackServer(QStringLiteral("tls"));
    QVERIFY2(!tls.certificate.isEmpty(), qPrintable(factory.lastError()));
    QVERIFY(signingfixture::trustCertificate(tls, QStringLiteral("tls.pem")));
    ScriptedHttpServer secure(tls.certificate, tls.key);
    QVERIFY(secure.isListening());
    // For the https row the redirect stays on the secure server. For the http row it points at the
    // plain server from init.
    ScriptedHttpServer &destination = target == QLatin1String("https") ? secure : *m_server;
    destination.setResponse(QStringLiteral("/final"), HttpResponse::ok("the body"));
    secure.setResponse(QStringLiteral("/moved"), HttpResponse::redirect(destination.url(QStringLiteral("/final")).toLatin1()));

    Session session;
    const HINTERNET request =
        internet()->InternetOpenUrl(session.handle, secure.url(QStringLiteral("/moved")), INTERNET_FLAG_RELOAD);
    QCOMPARE(secure.requestCount(QStringLiteral("/moved")), 1);
    // In the refused row the plain server is never contacted, so nothing is sent in the clear.
    QCOMPARE(destination.requestCount(QStringLiteral("/final")), followed ? 1 : 0);
    if (!followed) {
        QCOMPARE(request, HINTERNET(0));
        QCOMPARE(internet()->GetLastError(), quint32(ERROR_HTTP_REDIRECT_FAILED));
        return;
    }
    QVERIFY(request);
    QByteArray body;
    quint32 error = 0;
    QVERIFY(readBody(request, 100, &body, &error));
    QCOMPARE(body, QByteArray("the body"));
    internet()->InternetCloseHandle(request);
}

void tst_Internet::abortEndsAStalledRead_data()
{
    QTest::addColumn<bool>("closeSession");
    QTest::newRow("request closed") << false;
    QTest::newRow("session closed") << true;
}

void tst_Internet::abortEndsAStalledRead()
{
    QFETCH(bool, closeSession);
    HttpResponse response;
    // The server announces 1000000 bytes but stops sending after 3000 of them without closing, so
    // the reader blocks in a read.
    response.generatedSize = 1000000;
    response.stallAfter = 3000;
    m_server->setResponse(QStringLiteral("/stall"), response);

    // Raw handles are used instead of Session because the test closes them itself and Join closes
    // the session again on the way out.
    const HINTERNET session = internet()->InternetOpen(QStringLiteral("Installer"), INTERNET_OPEN_TYPE_DIRECT);
    const HINTERNET request =
        internet()->InternetOpenUrl(session, m_server->url(QStringLiteral("/stall")), INTERNET_FLAG_RELOAD);
    QVERIFY(request);

    std::atomic<qint64> received{0};
    std::atomic<bool> finished{false};
    std::atomic<quint32> error{0};
    // Pulls what is available, as the web update does, until a call fails.
    std::thread reader([&] {
        QByteArray buffer(1024, '\0');
        for (;;) {
            quint32 available = 0;
            quint32 read = 0;
            if (!internet()->InternetQueryDataAvailable(request, &available)
                || !internet()->InternetReadFile(request, buffer.data(), qMin<quint32>(available, 1024), &read)) {
                error = internet()->GetLastError();
                break;
            }
            if (read == 0)
                break;
            // The shared counters are atomics because the test thread polls them while the reader
            // thread updates them.
            received += read;
        }
        finished = true;
    });
    // Whatever a check below finds, the reader ends before the test does.
    struct Join
    {
        std::thread &thread;
        HINTERNET session;
        // Join is declared after reader, so its destructor runs first at scope exit. Closing the
        // session wakes a blocked read, and the join that follows ensures the std::thread is never
        // destroyed while still joinable, which would terminate the process.
        ~Join()
        {
            internet()->InternetCloseHandle(session);
            thread.join();
        }
    } join{reader, session};
    // The reader blocks once it has what the server sent.
    QTRY_COMPARE_WITH_TIMEOUT(received.load(), qint64(3000), 10000);
    // The reader has not finished, which shows it is blocked inside a call and not stopped on an
    // error.
    QVERIFY(!finished);
    // The close comes from the test thread while the reader is blocked. In one row the request is
    // closed directly; in the other, closing its session must also end it.
    QVERIFY(internet()->InternetCloseHandle(closeSession ? session : request));
    QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 5000);
    // The blocked call fails with ERROR_INTERNET_OPERATION_CANCELLED, not with a time-out or an
    // aborted connection.
    QCOMPARE(error.load(), quint32(ERROR_INTERNET_OPERATION_CANCELLED));
    // The session took its request with it.
    QCOMPARE(internet()->InternetCloseHandle(request), false);
    // The session can still be closed only in the row that closed just the request. Join's later
    // close of the session has its result ignored.
    QCOMPARE(internet()->InternetCloseHandle(session), !closeSession);
}

void tst_Internet::stalledTransferTimesOut()
{
    HttpResponse response = HttpResponse::ok(QByteArray(100, 'z'));
    // The server sends 10 of the 100 bytes and then goes silent while keeping the connection open.
    response.stallAfter = 10;
    m_server->setResponse(QStringLiteral("/slow"), response);

    Session session;
    // The receive time-out is set on the session and is carried by the requests opened from it.
    QVERIFY(internet()->InternetSetOption(session.handle, INTERNET_OPTION_RECEIVE_TIMEOUT, 300));
    // Option 77 is refused, so only the options the code handles can be set.
    QVERIFY(!internet()->InternetSetOption(session.handle, 77, 1));
    const HINTERNET request =
        internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/slow")), INTERNET_FLAG_RELOAD);
    QVERIFY(request);
    QByteArray body;
    quint32 error = 0;
    // The read fails with ERROR_INTERNET_TIMEOUT instead of hanging, and the 10 bytes that did
    // arrive are kept in body.
    QVERIFY(!readBody(request, 100, &body, &error));
    QCOMPARE(error, quint32(ERROR_INTERNET_TIMEOUT));
    QCOMPARE(body, QByteArray(10, 'z'));
    internet()->InternetCloseHandle(request);
}

void tst_Internet::offlineMachineOpensNothing()
{
    quint32 flags = 0;
    // With the default system root the machine reports a LAN connection.
    QVERIFY(internet()->InternetGetConnectedState(&flags));
    QVERIFY(flags & INTERNET_CONNECTION_LAN);

    // Writing online=false to the temporary system ini switches the machine to offline. The next
    // connected-state check reads this file.
    m_root->writeSystemIni("[system]\nonline=false\n");
    QVERIFY(!internet()->InternetGetConnectedState(&flags));
    QVERIFY(flags & INTERNET_CONNECTION_OFFLINE);
    Session session;
    QCOMPARE(internet()->InternetOpenUrl(session.handle, m_server->url(QStringLiteral("/")), 0), HINTERNET(0));
    QCOMPARE(internet()->GetLastError(), quint32(ERROR_INTERNET_DISCONNECTED));
    // While offline the open fails with ERROR_INTERNET_DISCONNECTED before any connection is made,
    // so the server logs nothing.
    QCOMPARE(m_server->requests().size(), 0);
}

// The tests run without a GUI application object; the loopback servers and all of the client calls
// work without one.
QTEST_GUILESS_MAIN(tst_Internet)
#include "tst_internet.moc"
