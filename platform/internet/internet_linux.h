#pragma once

#include "platform/internet/internet.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace platform {

// Internet stand-in over libcurl. Every request has its own transfer, which
// is driven by the thread that calls into it; the body is held in a bounded
// buffer and the transfer is paused while that buffer is full, so a body of
// any size streams through a fixed amount of memory. Nothing is cached.
//
// The machine is offline when system.ini in the root says so
// ([system] online=false); requests then fail with ERROR_INTERNET_DISCONNECTED.
class LinuxInternet final : public Internet
{
public:
    LinuxInternet();
    ~LinuxInternet() override;

    HINTERNET InternetOpen(const QString &agent, quint32 accessType) override;
    bool InternetSetOption(HINTERNET session, quint32 option, quint32 value) override;
    bool InternetGetConnectedState(quint32 *flags) override;
    HINTERNET InternetOpenUrl(HINTERNET session, const QString &url, quint32 flags) override;
    bool HttpQueryInfo(HINTERNET request, quint32 infoLevel, quint64 *number) override;
    bool InternetQueryDataAvailable(HINTERNET request, quint32 *bytesAvailable) override;
    bool InternetReadFile(HINTERNET request, char *buffer, quint32 bytesToRead, quint32 *bytesRead) override;
    bool InternetGetLastResponseInfo(quint32 *error, QString *text) override;
    bool InternetCloseHandle(HINTERNET handle) override;
    quint32 GetLastError() override;

    struct Object;
    struct Session;
    struct Request;

private:
    std::shared_ptr<Object> find(HINTERNET handle);
    std::shared_ptr<Session> findSession(HINTERNET handle);
    std::shared_ptr<Request> findRequest(HINTERNET handle);
    HINTERNET add(const std::shared_ptr<Object> &object);

    QMutex m_mutex;
    QHash<HINTERNET, std::shared_ptr<Object>> m_handles;
    HINTERNET m_nextHandle = 0xCC0000;
};

} // namespace platform
