#pragma once

#include <QObject>
#include <QString>

// Process-wide diagnostics logger for named log sources ("plug-ins").
// A source registers by name and logs lines at a level; lines pass a level
// mask per source read from debug_conf.txt beside the program and go to the
// debug output and, when that file switches it on, to debug_log.txt in the
// temporary folder. Unregistered ids log nothing. Every operation that reads
// or changes the plug-in list holds the logger's lock, so sources may
// register while other threads log.
class CDebugInfo : public QObject
{
    Q_OBJECT
public:
    enum Level {
        LevelInfo = 1,
        LevelError = 2,
        LevelWarning = 4,
    };

    static void Log(const int &pluginId, const int &level, const int &line, const QString &file,
                    const QString &message, const QString &function);
    static void LogBegin(const int &pluginId, const int &line, const QString &file, const QString &function);
    static void LogEnd(const int &pluginId, const int &line, const QString &file, const QString &function);

    static int RegisterPluginToLogger(const QString &name);
    static void ReadConfigurationFile(const int &pluginId);
    static void WriteToLogFile(const QString &text);
    static bool IsLevelEnabled(const int &pluginId, const int &level);
    static QString GetPluginName(const int &pluginId);
    static void SetPluginLevel(const int &pluginId, const int &mask);

    // Back to the state at start: no plug-ins, file logging off, the next
    // logged line starts a new log file (tests).
    static void ResetForTesting();

private:
    CDebugInfo() = delete;
    // The work of the operations of the same name; the caller holds the
    // logger's lock.
    static void readConfigurationFile(int pluginId);
    static void writeToLogFile(const QString &text);
    static bool levelEnabled(int pluginId, int level);
    static QString pluginName(int pluginId);
    static void setPluginLevel(int pluginId, int mask);
};
