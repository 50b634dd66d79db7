#pragma once

#include "platform/gate/confined.h"

#include <QFile>
#include <QString>

namespace platform {

// The log of one Windows Installer call, as MsiEnableLog set it up: lines
// of the kinds in the log mode, appended or replacing the file. The log is
// opened through the file gate: made anew, or appended to only where a
// plain file stands at its name.
class MsiLog
{
public:
    MsiLog(quint32 logMode, const QString &logFile, quint32 logAttributes);
    ~MsiLog();
    MsiLog(const MsiLog &) = delete;
    MsiLog &operator=(const MsiLog &) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    bool wants(quint32 modeBit) const { return isOpen() && (m_mode & modeBit); }

    // Writes the line when the log mode holds modeBit; 0 writes it always.
    void write(quint32 modeBit, const QString &line);

    // A line of the stand-in's own in the debug output, after
    // "Windows Installer: ".
    static void trace(const QString &line);

private:
    confined::HeldFile m_appended; // a log that stood, appended to
    confined::NewFile m_new;       // a log made anew, put in place at once
    QFile m_file;                  // writes through the log's descriptor
    quint32 m_mode = 0;
    bool m_flushEachLine = false;
};

} // namespace platform
