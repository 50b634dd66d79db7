/*
 * Writes debug text to stderr and passes it on to the active captures, and answers the program's
 * user from the root's system.ini.
 */
#include "session_linux.h"

#include "system_linux.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace platform {

void LinuxSession::OutputDebugString(const QString &text)
{
    // A single lock shared by every thread keeps concurrent messages from interleaving on stderr;
    // deliverDebugOutput is called after the lock is released.
    static QMutex outputMutex;
    {
        QMutexLocker lock(&outputMutex);
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
    deliverDebugOutput(text);
}

QString LinuxSession::CurrentIdentity()
{
    return readRootIni(QStringLiteral("system.ini"), QStringLiteral("session/user"),
                       QStringLiteral("Administrator"));
}

} // namespace platform
