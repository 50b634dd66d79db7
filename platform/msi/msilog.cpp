/*
 * Writes the log of one Windows Installer call. The constructor opens it through the file gate,
 * appending to a plain file already there when asked and otherwise making a new one, then writes a
 * start line. write() drops lines whose kind the log mode lacks, and the destructor adds a stop
 * line. trace() goes to the session's debug output, never to the log.
 */
#include "platform/msi/msilog.h"

#include "platform/session/session.h"
#include "platform/msi/windowsinstaller.h"

#include <QDateTime>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

MsiLog::MsiLog(quint32 logMode, const QString &logFile, quint32 logAttributes)
    : m_mode(logMode), m_flushEachLine(logAttributes & INSTALLLOGATTRIBUTES_FLUSHEACHLINE)
{
    if (logMode == 0 || logFile.isEmpty())
        return;
    // Appended to where a plain file stands; anything else at the name (a
    // link among them) is replaced by a new log, never written through.
    if (logAttributes & INSTALLLOGATTRIBUTES_APPEND) {
        m_appended = confined::open(logFile, O_WRONLY | O_APPEND);
        // When the QFile cannot take over the held descriptor, closing it sends the call on to
        // make a new log below.
        if (m_appended.isOpen()
            && !confined::openOnDescriptor(m_file, m_appended.handle(),
                                           QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            m_appended.close();
    }
    if (!m_file.isOpen()) {
        if (!m_new.open(logFile) || !m_new.commit()
            || !confined::openOnDescriptor(m_file, m_new.handle(), QIODevice::WriteOnly | QIODevice::Text)) {
            // Any failed step leaves m_file closed, so isOpen() is false and every later write()
            // does nothing.
            m_new.discard();
            return;
        }
    }
    write(0, QStringLiteral("=== Logging started: %1 ===")
                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss"))));
}

MsiLog::~MsiLog()
{
    if (!isOpen())
        return;
    write(0, QStringLiteral("=== Logging stopped: %1 ===")
                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss"))));
    m_file.close();
}

void MsiLog::write(quint32 modeBit, const QString &line)
{
    // A bit outside the mode is skipped: with mode 0x5, modeBit 0x2 writes nothing, while 0x4
    // writes.
    if (!isOpen() || (modeBit != 0 && !(m_mode & modeBit)))
        return;
    m_file.write(line.toUtf8());
    m_file.write("\n");
    if (m_flushEachLine)
        m_file.flush();
}

void MsiLog::trace(const QString &line)
{
    session()->OutputDebugString(QStringLiteral("Windows Installer: ") + line + QLatin1Char('\n'));
}

} // namespace platform
