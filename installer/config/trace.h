#pragma once

#include <QString>

// The process-wide trace switch and the trace lines written while it is on.
// Lines go to the debugger output, each ending with a line feed.

bool IsTraceOn();
void SetTraceOn(bool on);

// Writes one line when tracing is on.
void TraceLine(const QString &line);

// Writes "<function> START" when created and "<function> END" or
// "<function> END, retCode = <result>" when it goes out of scope.
// function is the qualified name with parentheses: "Class::Method()".
class CTraceScope
{
public:
    explicit CTraceScope(const QString &function);
    ~CTraceScope();
    CTraceScope(const CTraceScope &) = delete;
    CTraceScope &operator=(const CTraceScope &) = delete;

    void SetResult(qint64 result);
    void SetResult(const QString &result);

    // Records the result and hands it back: return trace.Return(value);
    template<typename T>
    T Return(T result)
    {
        SetResult(qint64(result));
        return result;
    }

private:
    QString m_function;
    QString m_result;
    bool m_hasResult = false;
};
