/*
 * Holds the process-wide Session, reached through session() and replaced through setSession(), and
 * the list of live DebugOutputCapture objects. A capture adds itself to g_captures on construction
 * and removes itself on destruction, both under g_captureMutex. deliverDebugOutput holds that same
 * lock while appending to every capture, so a capture cannot be destroyed in the middle of a
 * delivery. Locks are always taken global first, then per capture.
 */
#include "platform/session/session.h"

#include "platform/session/session_linux.h"
#include "platform/processwide.h"

#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace platform {
namespace {
ProcessWide<Session, LinuxSession> g_service;
QMutex g_captureMutex;
std::vector<DebugOutputCapture *> g_captures;
}

struct DebugOutputCapture::Private
{
    mutable QMutex mutex;
    QStringList texts;
};

Session *session() { return g_service.get(); }
void setSession(Session *replacement) { g_service.replace(replacement); }

DebugOutputCapture::DebugOutputCapture()
    : d(new Private)
{
    QMutexLocker lock(&g_captureMutex);
    g_captures.push_back(this);
}

DebugOutputCapture::~DebugOutputCapture()
{
    {
        QMutexLocker lock(&g_captureMutex);
        // Only the first matching entry is erased; each capture registers once.
        for (auto it = g_captures.begin(); it != g_captures.end(); ++it) {
            if (*it == this) {
                g_captures.erase(it);
                break;
            }
        }
    }
    delete d;
}

QStringList DebugOutputCapture::texts() const
{
    QMutexLocker lock(&d->mutex);
    return d->texts;
}

QStringList DebugOutputCapture::lines() const
{
    // Texts are joined before splitting, so a line may span several writes: "a\nb" and "c\n" give
    // "a" and "bc". The trailing empty piece after a final line feed is dropped, and no texts at
    // all give an empty list.
    QStringList out = texts().join(QString()).split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

void DebugOutputCapture::clear()
{
    QMutexLocker lock(&d->mutex);
    d->texts.clear();
}

void DebugOutputCapture::append(const QString &text)
{
    QMutexLocker lock(&d->mutex);
    d->texts.append(text);
}

void deliverDebugOutput(const QString &text)
{
    QMutexLocker lock(&g_captureMutex);
    for (DebugOutputCapture *capture : g_captures)
        capture->append(text);
}

} // namespace platform
