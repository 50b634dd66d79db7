#pragma once

#include "diagnostics/debuginfo.h"

#include <QString>

namespace installerwizard {

// The installer registers no log source, so these lines go nowhere unless an
// application registers one under this id.
inline constexpr int kLogPluginId = 0;

// Writes the diagnostics logger's Begin and End lines around a function of
// the wizard frame.
class LogScope
{
public:
    LogScope(int line, const char *function)
        : m_line(line)
        , m_function(QString::fromLatin1(function))
    {
        CDebugInfo::LogBegin(kLogPluginId, m_line, sourceFile(), m_function);
    }
    ~LogScope() { CDebugInfo::LogEnd(kLogPluginId, m_line, sourceFile(), m_function); }

    LogScope(const LogScope &) = delete;
    LogScope &operator=(const LogScope &) = delete;

private:
    static QString sourceFile() { return QStringLiteral(".\\InstallerWizard"); }

    int m_line;
    QString m_function;
};

} // namespace installerwizard
