/*
 * Sends trace lines to the session's debug output while a process-wide switch is on. CTraceScope
 * writes START when it is built, and END with the last result set when it is destroyed.
 */
#include "trace.h"

#include "platform/session/session.h"

#include <atomic>

namespace {
std::atomic<bool> g_traceOn{false};
}

bool IsTraceOn()
{
    // Relaxed order is enough, because the flag guards no other data.
    return g_traceOn.load(std::memory_order_relaxed);
}

void SetTraceOn(bool on)
{
    g_traceOn.store(on, std::memory_order_relaxed);
}

void TraceLine(const QString &line)
{
    if (!IsTraceOn())
        return;
    platform::session()->OutputDebugString(line + QLatin1Char('\n'));
}

CTraceScope::CTraceScope(const QString &function)
    : m_function(function)
{
    TraceLine(m_function + QStringLiteral(" START"));
}

CTraceScope::~CTraceScope()
{
    if (m_hasResult)
        TraceLine(m_function + QStringLiteral(" END, retCode = ") + m_result);
    else
        TraceLine(m_function + QStringLiteral(" END"));
}

void CTraceScope::SetResult(qint64 result)
{
    m_result = QString::number(result);
    m_hasResult = true;
}

void CTraceScope::SetResult(const QString &result)
{
    m_result = result;
    m_hasResult = true;
}
