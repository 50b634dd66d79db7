#pragma once

#include "platform/internet/internet.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <QWaitCondition>

#include <thread>

class CWebRequestTracker;

// One GET request of the web update over the Internet service, closed when
// the object goes. A response counts only with a 2xx status; a body is read
// to its declared length, or to a clean end when none is declared, and a
// body that ends early is a failure.
//
// Every request has an Internet session of its own, which the tracker lists
// before the request connects: closing that session (a cancel, the end of
// the request's time) ends the request at once, also while it is still
// connecting or waiting for the response's headers.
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

    // group: the tracker's group the request belongs to (what a cancel
    // ends).
    CWebRequest(CWebRequestTracker *tracker, int group);
    ~CWebRequest();
    CWebRequest(const CWebRequest &) = delete;
    CWebRequest &operator=(const CWebRequest &) = delete;

    // Opens the URL (http and https only). False when no response came.
    // The request ends at the deadline, whatever it is doing then; a
    // deadline that never expires leaves it to the idle limit.
    bool Open(const QUrl &url, const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool IsOpen() const { return m_request != 0; }
    platform::HINTERNET Handle() const { return m_request; }
    // The status code of the response; 0 before it opened.
    int Status() const { return m_status; }
    bool IsSuccessStatus() const { return m_status >= 200 && m_status < 300; }
    // The declared body length; -1 when the response declared none.
    qint64 ContentLength() const { return m_contentLength; }
    // The error of the last failing call.
    quint32 LastError() const { return m_lastError; }
    // The request's time ran out (the deadline given to Open passed).
    bool TimedOut() const { return m_deadline.hasExpired(); }
    // Lets the rest of the request run without the deadline of Open.
    void ClearDeadline();

    // Reads the whole body, at most cap bytes: a body declared larger is
    // refused before anything is allocated, one that grows past the cap
    // while it is read is refused then.
    result_t ReadAll(qint64 cap, QByteArray &body);
    // Reads the next part of the body, at most size bytes; 0 at its clean
    // end. False when the read failed or the body ended before its
    // declared length.
    bool ReadSome(char *buffer, qint64 size, qint64 *read);

    // Opens, checks the status and reads the body (ReadAll), then applies
    // the error-page test; the whole of it ends at the deadline.
    result_t Fetch(const QUrl &url, qint64 cap, QByteArray &body,
                   const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // True when the body, read as 8-bit text up to its first zero byte and
    // lower-cased, holds one of the error-page markers.
    static bool IsErrorPage(const QByteArray &body);
    // Only http and https URLs with a host are ever requested.
    static bool IsAllowedUrl(const QUrl &url);

private:
    void Close();

    CWebRequestTracker *m_tracker = nullptr;
    int m_group = 0;
    platform::HINTERNET m_session = 0;
    platform::HINTERNET m_request = 0;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    int m_status = 0;
    qint64 m_contentLength = -1;
    qint64 m_received = 0;
    bool m_ended = false;
    quint32 m_lastError = 0;
};

// The Internet sessions of the requests of one client, in groups (the jobs
// that a cancel ends together). It opens a session for each request and
// closes it when the request ends, when its group is cancelled, or when
// the request's deadline passes (a watch thread of its own, running while
// a deadline is listed).
class CWebRequestTracker
{
public:
    CWebRequestTracker();
    ~CWebRequestTracker();
    CWebRequestTracker(const CWebRequestTracker &) = delete;
    CWebRequestTracker &operator=(const CWebRequestTracker &) = delete;

    // The connect time-out of the sessions opened from now on (0: the
    // service's default).
    void SetConnectTimeout(quint32 ms);
    // A new session for a request of group, closed at the deadline; 0 while
    // the group is cancelled or the session cannot be opened.
    platform::HINTERNET OpenSession(int group, const QDeadlineTimer &deadline);
    void SetDeadline(platform::HINTERNET session, const QDeadlineTimer &deadline);
    // Closes a session opened here (harmless when it was closed already).
    void CloseSession(platform::HINTERNET session);
    // Closes every session of the groups (a bit mask) at once, and refuses
    // new ones for them until Reopen.
    void Cancel(int groups);
    void Reopen(int groups);
    bool IsCancelled(int group) const;

private:
    struct entry_t
    {
        platform::HINTERNET session = 0;
        int group = 0;
        QDeadlineTimer deadline;
    };
    void Watch();

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QList<entry_t> m_entries;
    int m_cancelled = 0;
    quint32 m_connectTimeoutMs = 0;
    bool m_ending = false;
    std::thread m_watch;
};
