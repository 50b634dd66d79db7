#pragma once

#include <QString>

#include <functional>

// One finding of the configuration validator: a message id of the event
// log's string table, a severity and up to four texts for the message's
// placeholders "%1" to "%4".
struct validationEvent_t
{
    int severity = 0; // 1 warning, 2 and 3 error
    int reserved = 0;
    int messageId = 0;
    QString args[4];
};

// Turns validation events into lines on the standard-error stream
// ("WARNING: " or "ERROR: " and the message with its arguments filled in)
// and counts warnings and errors. Events whose id has no message text are
// dropped without a line and without being counted.
class CEventLog
{
public:
    CEventLog() = default;
    CEventLog(const CEventLog &other) = default;
    CEventLog &operator=(const CEventLog &other) = default;
    virtual ~CEventLog() = default;

    void AddEvent(validationEvent_t event);
    // Prefixes the text by severity, counts it and writes the line.
    void WriteLine(int severity, int reserved, const QString &message);

    int GetErrorCount() const { return m_errorCount; }
    int GetWarningCount() const { return m_warningCount; }

    // The message text of an id, empty when the table has none (at most
    // 259 characters).
    static QString LoadMessage(int messageId);

    // Where lines go instead of the standard-error stream (tests); an empty
    // function puts the stream back.
    using LineSink = std::function<void(const QString &line)>;
    static void SetLineSink(LineSink sink);

private:
    int m_errorCount = 0;
    int m_warningCount = 0;
};
