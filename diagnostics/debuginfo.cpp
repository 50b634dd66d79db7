#include "diagnostics/debuginfo.h"

#include "platform/gate/confined.h"
#include "platform/session/session.h"
#include "platform/system/system.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTextStream>
#include <QTime>
#include <QVector>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct pluginInfo_t
{
    QString name;
    int levelMask = 0;
};

QVector<pluginInfo_t> g_plugins;
QMutex g_logMutex;
bool g_fileLog = false;
bool g_firstWrite = true;
// Set once a line could not be written to the log file: file logging then
// stays off for the rest of the run, whatever the settings file says.
bool g_fileLogStopped = false;

const char kConfigurationFile[] = "debug_conf.txt";
const char kLogFile[] = "debug_log.txt";
// The most of the settings file that is read; one larger is left as it is.
constexpr qint64 kMaxConfigurationBytes = 1 << 20;

const char *const kHelpText[] = {
    "//**********************************************************************//",
    "How to use:",
    "",
    "NOTE THAT THE DEBUGINFO INTERFACE ONLY READS THE FIRST AND THE SECOND ROWS OF THIS FILE!",
    "",
    "All debug information is printed as a default but it is possible to change debug levels that will be printed out",
    "to the output window of Visual Studio. It is also possible to make a log file from all debug output by editing",
    "the second row of the file. There is FILELOG=FALSE. If you change it to FILELOG=TRUE, the log file (debug_log.txt)",
    "will be created to the %TEMP% folder.",
    "",
    "Here is an example of debug levels: \"ContactPlugin=0x07;MessagesPlugin=0x02\"",
    "The example would show Error debug info from the Message plug-in and all debug info from the Contact plug-in.",
    "Remember that the separator value is semi-colon \";\" between each plug-in.",
    "",
    "",
    "This is alternatives:",
    "0x00 = All Debug info is ignored",
    "0x01 = Info level is printed",
    "0x02 = Error level is printed",
    "0x03 = Info and Error levels are printed",
    "0x04 = Warning level",
    "0x05 = Warning and Info levels are printed",
    "0x06 = Warning and Error levels are printed",
    "0x07 = All levels are printed",
};

QString levelWord(int level)
{
    switch (level) {
    case CDebugInfo::LevelInfo:
        return QStringLiteral("Info,  ");
    case CDebugInfo::LevelError:
        return QStringLiteral("ERROR, ");
    case CDebugInfo::LevelWarning:
        return QStringLiteral("Warning, ");
    default:
        return QStringLiteral("Unknown, ");
    }
}

void debugOutput(const QString &text)
{
    platform::session()->OutputDebugString(text + QLatin1Char('\n'));
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool validId(int pluginId)
{
    return pluginId >= 0 && pluginId < g_plugins.size();
}

QString logFilePath()
{
    QString temp = platform::system()->GetTempPath();
    if (temp.endsWith(QLatin1Char('/')))
        temp.chop(1);
    return temp + QLatin1Char('/') + QLatin1String(kLogFile);
}

} // namespace

void CDebugInfo::Log(const int &pluginId, const int &level, const int &line, const QString &file,
                     const QString &message, const QString &function)
{
    QMutexLocker lock(&g_logMutex);
    if (!levelEnabled(pluginId, level))
        return;
    QString text;
    text += QLatin1Char('[') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss:zzz")) + QStringLiteral("] ");
    text += QStringLiteral("%1, ").arg(pluginName(pluginId));
    text += levelWord(level);
    text += QStringLiteral("Line %1,\t").arg(line);
    text += file + QStringLiteral(", ");
    text += function + QStringLiteral("(): ");
    text += message;
    debugOutput(quoted(text));
    writeToLogFile(text);
}

void CDebugInfo::LogBegin(const int &pluginId, const int &line, const QString &file, const QString &function)
{
    Log(pluginId, LevelInfo, line, file, QStringLiteral("Begin"), function);
}

void CDebugInfo::LogEnd(const int &pluginId, const int &line, const QString &file, const QString &function)
{
    Log(pluginId, LevelInfo, line, file, QStringLiteral("End"), function);
}

int CDebugInfo::RegisterPluginToLogger(const QString &name)
{
    // Registration changes the list that logging threads read.
    QMutexLocker lock(&g_logMutex);
    debugOutput(QStringLiteral("CDebugInfo::RegisterPluginToLogger(): BEGIN, Plugin name is ") + quoted(name));
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < g_plugins.size(); ++i) {
        if (g_plugins.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    g_plugins.append({name, LevelInfo | LevelError | LevelWarning});
    const int id = int(g_plugins.size()) - 1;
    readConfigurationFile(id);
    debugOutput(QStringLiteral("CDebugInfo::RegisterPluginToLogger(): END, Plugin Id is ") + QString::number(id));
    return id;
}

void CDebugInfo::ReadConfigurationFile(const int &pluginId)
{
    QMutexLocker lock(&g_logMutex);
    readConfigurationFile(pluginId);
}

void CDebugInfo::readConfigurationFile(int pluginId)
{
    if (g_plugins.isEmpty() || !validId(pluginId))
        return;
    // Beside the program, which may be the setup copy in the unpack cache
    // under the system root: read and written through the file gate, a
    // plain file only, never through a link at its name. A missing one is
    // made below.
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/')
        + QLatin1String(kConfigurationFile);
    QByteArray bytes;
    if (!platform::confined::readFile(path, &bytes, kMaxConfigurationBytes) && errno != ENOENT) {
        debugOutput(QStringLiteral("CDebugInfo::ReadConfigurationFile(): Could not open configuration file!"));
        return;
    }
    QString masks;
    QString fileLog;
    bool hasSecondRow = false;
    {
        QString text = QString::fromLocal8Bit(bytes);
        QTextStream in(&text);
        if (!in.atEnd())
            masks = in.readLine();
        if (!in.atEnd()) {
            fileLog = in.readLine();
            hasSecondRow = true;
        }
    }
    if (hasSecondRow) {
        const int eq = fileLog.indexOf(QLatin1Char('='));
        if (eq >= 0 && eq + 1 < fileLog.size())
            g_fileLog = fileLog.mid(eq + 1).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    }
    bool found = false;
    const QStringList entries = masks.split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        const QStringList pieces = entry.split(QLatin1Char('='));
        if (pieces.size() != 2)
            continue;
        bool ok = false;
        int mask = pieces.at(1).toInt(&ok, 16);
        if (!ok)
            mask = LevelInfo | LevelError | LevelWarning;
        if (pieces.at(0).compare(g_plugins.at(pluginId).name, Qt::CaseInsensitive) == 0) {
            setPluginLevel(pluginId, mask);
            found = true;
            break;
        }
    }
    if (found)
        return;

    if (!masks.isEmpty())
        masks += QLatin1Char(';');
    masks += g_plugins.at(pluginId).name + QStringLiteral("=0x07");
    fileLog = g_fileLog ? QStringLiteral("FILELOG=TRUE") : QStringLiteral("FILELOG=FALSE");
    QString text = masks + QLatin1Char('\n') + fileLog + QStringLiteral("\n\n\n");
    for (const char *helpLine : kHelpText)
        text += QLatin1String(helpLine) + QLatin1Char('\n');
    if (!platform::confined::writeFile(path, text.toLocal8Bit()))
        debugOutput(QStringLiteral("CDebugInfo::ReadConfigurationFile(): Could not write to the configuration file!"));
}

void CDebugInfo::WriteToLogFile(const QString &text)
{
    QMutexLocker lock(&g_logMutex);
    writeToLogFile(text);
}

void CDebugInfo::writeToLogFile(const QString &text)
{
    if (!g_fileLog || g_fileLogStopped)
        return;
    // In the temporary folder under the system root, through the file
    // gate: the first line of a run starts the file anew (what stands at
    // its name goes, a link itself, never what it points to), and each
    // line is appended to a plain file only, never through a link.
    const QString path = logFilePath();
    if (g_firstWrite) {
        platform::confined::removeFile(path);
        g_firstWrite = false;
    }
    const platform::confined::HeldFile file =
        platform::confined::open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (!file.isOpen()) {
        debugOutput(QStringLiteral("CDebugInfo::WriteToLogFile(): Could not write log info to a file because the "
                                   "file opening failed. The log info was: ")
                    + quoted(text));
        return;
    }
    // A file with another name (a hard link made at the log's name since
    // the run started it) is another file's too: a line written to it would
    // change that file. The line is not written, as no line is where the
    // file cannot be opened.
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0 || st.st_nlink > 1) {
        const QString why = st.st_nlink > 1
            ? QStringLiteral("%1 has another name (a hard link), so that a line written to it would change another "
                             "file; remove it")
                  .arg(path)
            : QStringLiteral("%1 cannot be looked at: %2").arg(path, qt_error_string(errno));
        debugOutput(QStringLiteral("CDebugInfo::WriteToLogFile(): Could not write log info to a file because %1. "
                                   "The log info was: ")
                        .arg(why)
                    + quoted(text));
        return;
    }
    const QByteArray line = (text + QLatin1Char('\n')).toLocal8Bit();
    if (!platform::confined::writeAll(file.handle(), line.constData(), line.size())) {
        // A full disk, say: the file holds the lines before, and perhaps a
        // part of this one. Logging to the file stops for the rest of the
        // run, so that no later line is lost unseen, or written in part
        // after a gap; the debug output goes on.
        g_fileLogStopped = true;
        debugOutput(QStringLiteral("CDebugInfo::WriteToLogFile(): Could not write log info to %1: %2. Logging to "
                                   "the file stops; the debug output goes on. The log info was: ")
                        .arg(path, qt_error_string(errno))
                    + quoted(text));
    }
}

bool CDebugInfo::IsLevelEnabled(const int &pluginId, const int &level)
{
    QMutexLocker lock(&g_logMutex);
    return levelEnabled(pluginId, level);
}

bool CDebugInfo::levelEnabled(int pluginId, int level)
{
    if (!validId(pluginId))
        return false;
    return (g_plugins.at(pluginId).levelMask & level) != 0;
}

QString CDebugInfo::GetPluginName(const int &pluginId)
{
    QMutexLocker lock(&g_logMutex);
    return pluginName(pluginId);
}

QString CDebugInfo::pluginName(int pluginId)
{
    if (!validId(pluginId))
        return QStringLiteral("UnknownPlugin");
    return g_plugins.at(pluginId).name;
}

void CDebugInfo::SetPluginLevel(const int &pluginId, const int &mask)
{
    QMutexLocker lock(&g_logMutex);
    setPluginLevel(pluginId, mask);
}

void CDebugInfo::setPluginLevel(int pluginId, int mask)
{
    if (!validId(pluginId))
        return;
    g_plugins[pluginId] = {g_plugins.at(pluginId).name, mask};
}

void CDebugInfo::ResetForTesting()
{
    QMutexLocker lock(&g_logMutex);
    g_plugins.clear();
    g_fileLog = false;
    g_firstWrite = true;
    g_fileLogStopped = false;
}
