#pragma once

#include <QString>

// The Internet service: the WinINet calls of the web update. Handles are
// plain numbers, 0 for none; a failing call leaves its error code (the
// WinINet numbers below or a Windows error) for GetLastError on the calling
// thread.
//
// A request opened with InternetOpenUrl has received the headers of its
// final response; its body is pulled by the caller in chunks through
// InternetQueryDataAvailable and InternetReadFile, so memory does not grow
// with the size of the body. As with WinINet, an HTTP error status still
// opens and delivers its body: only a connection that fails (or a URL that
// is refused) fails to open. Only http and https are spoken, also after a
// redirect, an https request is never redirected to http, and redirects are
// followed a bounded number of times. A chunked body ends with its last
// chunk: it has no content length, whatever the response declares.
//
// InternetCloseHandle may be called from any thread. Closing a request, or
// the session it belongs to, ends a call that is blocked on it at once: the
// call fails with ERROR_INTERNET_OPERATION_CANCELLED.
namespace platform {

using HINTERNET = quintptr;

// Access types of InternetOpen.
enum : quint32 {
    INTERNET_OPEN_TYPE_PRECONFIG = 0,
    INTERNET_OPEN_TYPE_DIRECT = 1,
};

// Options of InternetSetOption, values in milliseconds.
enum : quint32 {
    INTERNET_OPTION_CONNECT_TIMEOUT = 2,
    INTERNET_OPTION_RECEIVE_TIMEOUT = 6,
};

// Flags of InternetOpenUrl.
enum : quint32 {
    INTERNET_FLAG_RELOAD = 0x80000000,
};

// Info levels and modifiers of HttpQueryInfo.
enum : quint32 {
    HTTP_QUERY_CONTENT_LENGTH = 5,
    HTTP_QUERY_STATUS_CODE = 19,
    HTTP_QUERY_FLAG_NUMBER64 = 0x08000000,
    HTTP_QUERY_FLAG_NUMBER = 0x20000000,
    HTTP_QUERY_MODIFIER_FLAGS_MASK = 0xF0000000 | HTTP_QUERY_FLAG_NUMBER64,
};

// Connection flags of InternetGetConnectedState.
enum : quint32 {
    INTERNET_CONNECTION_LAN = 0x02,
    INTERNET_CONNECTION_OFFLINE = 0x20,
    INTERNET_CONNECTION_CONFIGURED = 0x40,
};

// WinINet's error numbers.
enum : quint32 {
    ERROR_INTERNET_TIMEOUT = 12002,
    ERROR_INTERNET_EXTENDED_ERROR = 12003,
    ERROR_INTERNET_INTERNAL_ERROR = 12004,
    ERROR_INTERNET_INVALID_URL = 12005,
    ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006,
    ERROR_INTERNET_NAME_NOT_RESOLVED = 12007,
    ERROR_INTERNET_INVALID_OPTION = 12009,
    ERROR_INTERNET_OPERATION_CANCELLED = 12017,
    ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018,
    ERROR_INTERNET_CANNOT_CONNECT = 12029,
    ERROR_INTERNET_CONNECTION_ABORTED = 12030,
    ERROR_INTERNET_CONNECTION_RESET = 12031,
    ERROR_INTERNET_INVALID_CA = 12045,
    ERROR_HTTP_HEADER_NOT_FOUND = 12150,
    ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152,
    ERROR_HTTP_REDIRECT_FAILED = 12156,
    ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157,
    ERROR_INTERNET_DISCONNECTED = 12163,
};

class Internet
{
public:
    virtual ~Internet() = default;

    // InternetOpenW: a session handle for the agent name (no proxy name or
    // bypass list; INTERNET_OPEN_TYPE_PRECONFIG takes the proxy from the
    // environment, INTERNET_OPEN_TYPE_DIRECT uses none).
    virtual HINTERNET InternetOpen(const QString &agent, quint32 accessType) = 0;
    // InternetSetOptionW with a 4-byte value on a session handle: the
    // connect time-out, and the time a request may wait for more data
    // before it fails with ERROR_INTERNET_TIMEOUT. 0 keeps the default.
    virtual bool InternetSetOption(HINTERNET session, quint32 option, quint32 value) = 0;
    // InternetGetConnectedState: false with INTERNET_CONNECTION_OFFLINE when
    // the machine is offline.
    virtual bool InternetGetConnectedState(quint32 *flags) = 0;
    // InternetOpenUrlW: a GET request, opened once the headers of the final
    // response have arrived; 0 on failure.
    virtual HINTERNET InternetOpenUrl(HINTERNET session, const QString &url, quint32 flags) = 0;
    // HttpQueryInfoW with HTTP_QUERY_FLAG_NUMBER or HTTP_QUERY_FLAG_NUMBER64:
    // the content length (ERROR_HTTP_HEADER_NOT_FOUND when the response
    // declared none) or the status code.
    virtual bool HttpQueryInfo(HINTERNET request, quint32 infoLevel, quint64 *number) = 0;
    // InternetQueryDataAvailable: waits until a part of the body is at hand
    // and answers its size; 0 at the end of the body.
    virtual bool InternetQueryDataAvailable(HINTERNET request, quint32 *bytesAvailable) = 0;
    // InternetReadFile: fills the buffer, or less at the end of the body
    // (0 bytes: the body is complete). A body that ends before its declared
    // length, or a connection that breaks, fails the read.
    virtual bool InternetReadFile(HINTERNET request, char *buffer, quint32 bytesToRead, quint32 *bytesRead) = 0;
    // InternetGetLastResponseInfoW: the error and text of the calling
    // thread's last failed request.
    virtual bool InternetGetLastResponseInfo(quint32 *error, QString *text) = 0;
    // InternetCloseHandle: a request, or a session with its requests.
    virtual bool InternetCloseHandle(HINTERNET handle) = 0;
    // The error code left by the calling thread's last failing call.
    virtual quint32 GetLastError() = 0;
};

// The process-wide service. setInternet replaces it (tests); nullptr puts
// the stand-in back.
Internet *internet();
void setInternet(Internet *replacement);

} // namespace platform
