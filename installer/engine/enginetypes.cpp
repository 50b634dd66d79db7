#include "enginetypes.h"

#include "rootrefusals.h"

#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/session/session.h"
#include "platform/system/refusaltext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

namespace {

// A sentence of the engine's in the run's language.
QString Words(const char *source, const char *comment = nullptr)
{
    return QCoreApplication::translate("CInstallationController", source, comment);
}

} // namespace

QString InvalidDriveText(const QString &path)
{
    // The link to remove: the first folder on the way whose own way leads
    // out; what the next run does without it.
    // Windows Installer's own text, then the link and what to do about it.
    const QString installerText = QStringLiteral("Error 1327. Invalid Drive: %1").arg(path);
    const QString link = platform::confined::linkLeadingOut(path);
    if (link.isEmpty())
        return installerText;
    return Words("%1 (%2 is a link that leads out of the drive); remove the link (%3).",
                 "%1 = Windows Installer's text, which names the folder; %2 = the link; %3 = what becomes of the "
                 "folder then")
        .arg(installerText, link, CRootRefusals::FolderRemedy(link));
}

QString UnwrittenFileText(const QString &path)
{
    // The deepest entry on the way that stands; a folder's place held by
    // something else is what kept the file from being written. A link on
    // the way is followed while it stays in the drive, and one that leads
    // out is told as such (InvalidDriveText).
    const QString file = QDir::cleanPath(path);
    for (QString walk = QFileInfo(file).path(); walk != QFileInfo(walk).path(); walk = QFileInfo(walk).path()) {
        struct stat st {};
        if (!platform::confined::statEntry(walk, &st))
            continue;
        if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
            return Words("%1 cannot be written: %2", "%1 = a file; %2 = what stands in its way, a sentence")
                .arg(file, CRootRefusals::Text(platform::notFolderCause(walk, st.st_mode)));
        break;
    }
    return Words("%1 cannot be written.", "%1 = a file").arg(file);
}

QString RefuseTooLargeFile(const QString &path, qint64 maxBytes, const QString &what)
{
    const QString text = Words("%1 was not read: it holds more than %2 bytes, the most %3 may hold.",
                               "%1 = the file; %2 = a number; %3 = the kind of file, as \"a configuration file\"")
                             .arg(path)
                             .arg(maxBytes)
                             .arg(what);
    platform::session()->OutputDebugString(text + QLatin1Char('\n'));
    return text;
}

bool OnMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

namespace {
thread_local int t_eventWaitDepth = 0;
} // namespace

int EventWaitDepth()
{
    return t_eventWaitDepth;
}

bool ServeEventsUntil(const std::function<bool()> &ready, QDeadlineTimer deadline)
{
    ++t_eventWaitDepth;
    const auto leave = qScopeGuard([] { --t_eventWaitDepth; });
    // What another thread makes hold, and the deadline, are seen at the
    // timer's ticks at the latest: each tick ends the wait for events.
    constexpr int kLookIntervalMs = 20;
    QTimer look;
    look.start(kLookIntervalMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        // Not a local event loop: the application's exit would end every
        // loop of the thread at once, this wait included.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void CAutoResetEvent::Set()
{
    QMutexLocker lock(&m_mutex);
    m_signalled = true;
    m_condition.wakeOne();
}

bool CAutoResetEvent::Wait(unsigned long msecs)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline{qint64(msecs)};
    while (!m_signalled) {
        if (!m_condition.wait(&m_mutex, deadline))
            break;
    }
    const bool signalled = m_signalled;
    m_signalled = false;
    return signalled;
}

void CAnswerEvent::Set()
{
    errorInfo_t *record = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (m_set)
            return;
        m_set = true;
        record = m_record;
        m_condition.wakeAll();
    }
    if (record)
        record->Release();
}

bool CAnswerEvent::Wait(unsigned long msecs)
{
    QDeadlineTimer deadline{qint64(msecs)};
    if (OnMainThread()) {
        ServeEventsUntil(
            [this] {
                QMutexLocker lock(&m_mutex);
                return m_set || m_interrupted;
            },
            deadline);
        QMutexLocker lock(&m_mutex);
        return m_set;
    }
    QMutexLocker lock(&m_mutex);
    while (!m_set && !m_interrupted) {
        if (!m_condition.wait(&m_mutex, deadline))
            break;
    }
    return m_set;
}

void CAnswerEvent::Interrupt()
{
    QMutexLocker lock(&m_mutex);
    m_interrupted = true;
    m_condition.wakeAll();
}

errorInfo_t *errorInfo_t::CreateShared()
{
    auto *record = new errorInfo_t;
    record->m_holds = 2;
    record->event.m_record = record;
    return record;
}

void errorInfo_t::Release()
{
    if (m_holds.load() > 0 && m_holds.fetch_sub(1) == 1)
        delete this;
}
