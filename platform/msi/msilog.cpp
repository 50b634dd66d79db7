#include "platform/msi/msilog.h"

#include "platform/session/session.h"
#include "platform/msi/windowsinstaller.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace platform {

MsiLog::MsiLog(quint32 logMode, const QString &logFile, quint32 logAttributes)
    : m_mode(logMode), m_flushEachLine(logAttributes & INSTALLLOGATTRIBUTES_FLUSHEACHLINE)
{
    if (logMode == 0 || logFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(logFile).absolutePath());
    m_file.setFileName(logFile);
    const QIODevice::OpenMode mode = (logAttributes & INSTALLLOGATTRIBUTES_APPEND)
                                         ? QIODevice::WriteOnly | QIODevice::Append
                                         : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_file.open(mode | QIODevice::Text))
        return;
    write(0, QStringLiteral("=== Logging started: %1 ===")
                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss"))));
}

MsiLog::~MsiLog()
{
    if (!isOpen())
        return;
    write(0, QStringLiteral("=== Logging stopped: %1 ===")
                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss"))));
}

void MsiLog::write(quint32 modeBit, const QString &line)
{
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
