/*
 * Turns validator events into text lines: it looks up each message id's template in a fixed table,
 * fills "%1" to "%4" with the event's arguments, adds a prefix chosen by severity and counts
 * warnings and errors. The lines go to a function that can be swapped in process-wide, or to the
 * standard-error stream when none is set; a single mutex guards both the swapping and the writing,
 * so the two never overlap.
 */
#include "eventlog.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

// The message texts of the validator's events; "%1" to "%4" stand for the
// event's arguments.
const QHash<int, QString> &MessageTable()
{
    // As a function-local static, the table is built once, on first use, and C++ makes that first
    // construction thread-safe.
    static const QHash<int, QString> table{
        {2030, QStringLiteral("The mandatory value %1 is missing in the segment %2.")},
        {2031, QStringLiteral("%1 on line %2: \"%3\" does not name a package section (PKG followed by digits).")},
        {2032, QStringLiteral("Unknown key %1 on line %2 in the segment %3.")},
        {2039, QStringLiteral("Line %2 cannot be read: \"%1\".")},
        {2045, QStringLiteral("%1 on line %2 has a value that is not allowed: \"%3\".")},
        {2046, QStringLiteral("The main package PKG%1 has no package section.")},
        {2049, QStringLiteral("The default language %1 is not one of the LANGUAGES.")},
        {2051, QStringLiteral("The blocking product %1 names the package %2, which does not exist.")},
        {2052, QStringLiteral("The required product %1 names the package %2, which does not exist.")},
        {2054, QStringLiteral("%1 on line %2 has the value \"%3\"; allowed are %4.")},
        {2055, QStringLiteral("A variant of the package %1 has the language %2, which is not one of the LANGUAGES.")},
        {2056, QStringLiteral("A variant of the package %1 names the system %2, which the package does not target.")},
        {2061, QStringLiteral("The UPGRADECODE of the package %1 on line %2 is not a GUID in braces.")},
        {2062, QStringLiteral("The PRODUCTCODE of the package %1 on line %2 is not a GUID in braces.")},
        {2068, QStringLiteral("REPAIR in the package %1 on line %2 has no effect there.")},
        {2089, QStringLiteral("The segment %1 names %2 with the platform %3 more than once.")},
    };
    return table;
}

// This mutex and the sink below are shared by every CEventLog instance; SetLineSink and WriteLine
// always take the mutex before they touch the sink.
QMutex g_sinkMutex;
CEventLog::LineSink g_sink;

} // namespace

QString CEventLog::LoadMessage(int messageId)
{
    // QHash::value returns an empty string for an id that is not in the table, and AddEvent drops
    // such events; left(259) caps each message at 259 characters.
    return MessageTable().value(messageId).left(259);
}

void CEventLog::SetLineSink(LineSink sink)
{
    QMutexLocker lock(&g_sinkMutex);
    g_sink = std::move(sink);
}

void CEventLog::AddEvent(validationEvent_t event)
{
    QString text = LoadMessage(event.messageId);
    // An event whose id has no text produces no line and leaves both counters unchanged.
    if (text.isEmpty())
        return;
    // Each placeholder is replaced in its own pass; a pass continues behind
    // the argument it inserted, so an argument is never searched again for
    // the same placeholder.
    for (int n = 1; n <= 4; ++n) {
        const QString placeholder = QLatin1Char('%') + QString::number(n);
        const QString &argument = event.args[n - 1];
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = text.indexOf(placeholder, from);
            if (at < 0)
                break;
            text.replace(at, placeholder.size(), argument);
            // Tracing "%1 and %1" with the argument "x%1": the first match becomes "x%1", and the
            // search resumes at index 3, behind the inserted text, so the "%1" inside the argument
            // is not replaced again.
            from = at + argument.size();
        }
    }
    WriteLine(event.severity, event.reserved, text);
}

void CEventLog::WriteLine(int severity, int reserved, const QString &message)
{
    Q_UNUSED(reserved)
    QString prefix;
    // Severity 1 counts as a warning and 2 or 3 as an error; 0 or any other value prints the bare
    // message and changes neither counter.
    switch (severity) {
    case 1:
        prefix = QStringLiteral("WARNING: ");
        ++m_warningCount;
        break;
    case 2:
    case 3:
        prefix = QStringLiteral("ERROR: ");
        ++m_errorCount;
        break;
    default:
        break;
    }
    const QString line = prefix + message;
    // The lock is held while the sink runs, so a sink that calls SetLineSink or WriteLine from
    // inside would block on this same mutex.
    QMutexLocker lock(&g_sinkMutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    // The line is converted to the local 8-bit encoding, and stderr is flushed right away so each
    // line appears at once.
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
