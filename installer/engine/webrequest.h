#pragma once

#include "platform/internet.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

class CWebRequestTracker;

// One GET request of the web update over the Internet service, closed when
// the object goes. A response counts only with a 2xx status; a body is read
// to its declared length, or to a clean end when none is declared, and a
// body that ends early is a failure.
class CWebRequest
{
public:
    // What became of an attempt to fetch a body.
    enum result_t {
        RESULT_OK = 0,
        RESULT_OPEN_FAILED,  // no response at all (refused URL, no connection, cancelled)
        RESULT_BAD_STATUS,   // a response, but not a 2xx one
        RESULT_TOO_LARGE,    // more than the caller's cap (refused before reading)
        RESULT_READ_FAILED,  // the body broke off, ended early, or the read was cancelled
        RESULT_ERROR_PAGE,   // the text of a web server's error page
    };

    // tracker (optional) lists the open request so that another thread can
    // close it to end a blocked read.
    explicit CWebRequest(platform::HINTERNET session, CWebRequestTracker *tracker = nullptr);
    ~CWebRequest();
    CWebRequest(const CWebRequest &) = delete;
    CWebRequest &operator=(const CWebRequest &) = delete;

    // Opens the URL (http and https only). False when no response came.
    bool Open(const QUrl &url);
    bool IsOpen() const { return m_request != 0; }
    platform::HINTERNET Handle() const { return m_request; }
    // The status code of the response; 0 before it opened.
    int Status() const { return m_status; }
    bool IsSuccessStatus() const { return m_status >= 200 && m_status < 300; }
    // The declared body length; -1 when the response declared none.
    qint64 ContentLength() const { return m_contentLength; }
    // The error of the last failing call.
    quint32 LastError() const { return m_lastError; }

    // Reads the whole body, at most cap bytes: a body declared larger is
    // refused before anything is allocated, one that grows past the cap
    // while it is read is refused then.
    result_t ReadAll(qint64 cap, QByteArray &body);
    // Reads the next part of the body, at most size bytes; 0 at its clean
    // end. False when the read failed or the body ended before its
    // declared length.
    bool ReadSome(char *buffer, qint64 size, qint64 *read);

    // Opens, checks the status and reads the body (ReadAll), then applies
    // the error-page test.
    result_t Fetch(const QUrl &url, qint64 cap, QByteArray &body);

    // True when the body, read as 8-bit text up to its first zero byte and
    // lower-cased, holds one of the error-page markers.
    static bool IsErrorPage(const QByteArray &body);
    // Only http and https URLs with a host are ever requested.
    static bool IsAllowedUrl(const QUrl &url);

private:
    void Close();

    platform::HINTERNET m_session = 0;
    platform::HINTERNET m_request = 0;
    CWebRequestTracker *m_tracker = nullptr;
    int m_status = 0;
    qint64 m_contentLength = -1;
    qint64 m_received = 0;
    bool m_ended = false;
    quint32 m_lastError = 0;
};

// The requests of one job that a cancel from another thread may close.
class CWebRequestTracker
{
public:
    void Add(platform::HINTERNET request);
    void Remove(platform::HINTERNET request);
    // Closes every listed request; blocked reads on them fail at once.
    void CloseAll();

private:
    QMutex m_mutex;
    QList<platform::HINTERNET> m_requests;
};
