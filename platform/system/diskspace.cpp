/*
 * Counts the bytes written against a per-process limit and refuses a write with ENOSPC once it
 * would pass that limit. The limit comes from setDiskWriteLimit, or else from disk/writeLimit in
 * the root's system.ini. It is cached together with the system root generation it was read for. A
 * matching generation costs two atomic loads; a changed one rereads the limit under g_limitMutex.
 * The file also maps the errno of a failed write to Windows errors.
 */
#include "platform/system/diskspace.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/system/system.h"
#include "platform/system/system_linux.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

// Means no limit in every limit variable; setDiskWriteLimit folds any negative value into it.
constexpr qint64 kNoLimit = -1;

QMutex g_limitMutex;
qint64 g_explicitLimit = kNoLimit;
// The limit in force for the root generation beside it; read on every
// write, so it stays a pair of atomics.
std::atomic<qint64> g_cachedLimit{kNoLimit};
std::atomic<quint64> g_cachedGeneration{0};
std::atomic<qint64> g_written{0};

qint64 currentLimit()
{
    const quint64 generation = systemRootGeneration();
    if (g_cachedGeneration.load() == generation)
        return g_cachedLimit.load();
    QMutexLocker lock(&g_limitMutex);
    qint64 limit = g_explicitLimit;
    if (limit == kNoLimit) {
        bool ok = false;
        const qint64 value = readRootIni(QStringLiteral("system.ini"), QStringLiteral("disk/writeLimit"), QString())
                                 .toLongLong(&ok);
        // A missing key, text that is not a number, or a negative number all mean no limit, while
        // "0" is a limit that fails every write of one byte or more.
        limit = ok && value >= 0 ? value : kNoLimit;
    }
    g_cachedLimit.store(limit);
    g_cachedGeneration.store(generation);
    return limit;
}

// The gate charges every byte it writes here from the start of the
// program on.
[[maybe_unused]] const bool g_chargesGateWrites = (confined::setWriteCharge(chargeDiskWrite), true);

} // namespace

bool chargeDiskWrite(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    const qint64 limit = currentLimit();
    if (limit == kNoLimit)
        return true;
    qint64 written = g_written.load();
    // A failed exchange reloads written with the current total, so a concurrent charge is counted
    // before the limit is checked again; with limit 100 and 90 written, a charge of 20 fails and
    // charges nothing.
    do {
        if (written + bytes > limit) {
            errno = ENOSPC;
            return false;
        }
    } while (!g_written.compare_exchange_weak(written, written + bytes));
    return true;
}

void setDiskWriteLimit(qint64 bytes)
{
    QMutexLocker lock(&g_limitMutex);
    g_explicitLimit = bytes < 0 ? kNoLimit : bytes;
    g_cachedGeneration.store(0); // worked out again at the next write
    g_written.store(0);
}

qint64 diskBytesWritten()
{
    return g_written.load();
}

long writeErrorFromErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_WRITE_FAULT;
    }
}

QString systemErrorSuffix(long windowsError)
{
    if (windowsError != ERROR_DISK_FULL)
        return QString();
    return QStringLiteral(" System error %1. %2").arg(windowsError).arg(system()->FormatMessage(quint32(windowsError)));
}

} // namespace platform
