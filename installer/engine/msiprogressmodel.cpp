#include "msiprogressmodel.h"

#include "config/trace.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace {

// The total is ten times the first script's tick count, so that script
// generation fills the first tenth of the bar.
constexpr qint64 kScriptScale = 10;

// Marks of an upgrade (two operations), in percent of the total: where the
// phase with counter 1, 2, 3 and 4 ends, with the name the trace gives it.
// Shares are computed from whole percentages so that 95 % of 1000 is 950,
// not 949.
struct upgradeMark_t
{
    int percent;
    const char *name;
};
constexpr upgradeMark_t kUpgradeMarks[] = {
    {20, "first operation end"},
    {55, "first operation clean up end"},
    {60, "second operation end"},
    {95, "second operation clean up end"},
};
constexpr int kUpgradeMarkCount = int(std::size(kUpgradeMarks));
// A single operation's execution ends here; what follows fills the rest.
constexpr int kOperationEnd = 95;

// Percent of the total that a phase's full range moves the bar.
constexpr int kWeightOutsideExecution = 5;
constexpr int kWeightUpgradeCleanup = 5;
constexpr int kWeightUpgradeOperation = 35;
constexpr int kWeightSingleOperation = 85;

qint64 percentOf(int percent, qint64 total)
{
    return total * percent / 100;
}

// ticks/range of percent of the total, truncated toward zero.
qint64 movementOf(qint64 ticks, qint64 range, int percent, qint64 total)
{
    return qint64(double(ticks) * double(percent) * double(total) / (100.0 * double(range)));
}

// A signed decimal number at the start of text, as far as it reads; 0 when
// none.
qint64 leadingNumber(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        value = value * 10 + text.at(i).digitValue();
        if (value > std::numeric_limits<int>::max())
            value = std::numeric_limits<int>::max(); // keeps reading, saturated
    }
    return negative ? -value : value;
}

} // namespace

CMsiProgressModel::CMsiProgressModel(QObject *parent) : QObject(parent) {}

void CMsiProgressModel::Reset()
{
    m_position = 0;
    m_total = 0;
    m_range = 0;
    m_phaseCounter = -1;
    m_forward = true;
    m_scriptPhase = false;
    m_upgrade = false;
    m_inExecution = false;
    m_rollback = false;
    m_rollbackStart = 0;
    m_rollbackTicks = 0;
    m_cancelSeen = false;
    m_actionStepEnabled = false;
    m_actionStep = 0;
    m_reported = -1;
}

bool CMsiProgressModel::ParseMessage(const QString &text, message_t &message)
{
    message = message_t();
    if (text.isEmpty())
        return false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar number = text.at(pos);
        const qsizetype valueStart = pos + 3; // "<n>: "
        if (number < QLatin1Char('1') || number > QLatin1Char('4') || valueStart >= text.size())
            return false;
        const int field = number.digitValue();
        if (field == 1) {
            if (!text.at(valueStart).isDigit())
                return false;
            message.kind = text.at(valueStart).digitValue();
            pos = valueStart + 2;
        } else {
            qsizetype end = text.indexOf(QLatin1Char(' '), valueStart);
            if (end < 0)
                end = text.size();
            const int value = int(leadingNumber(QStringView(text).mid(valueStart, end - valueStart)));
            (field == 2 ? message.field2 : field == 3 ? message.field3 : message.field4) = value;
            pos = end + 1;
        }
        if (field == 4 || (field == 2 && (message.kind == 2 || message.kind == 3))
            || (field == 3 && message.kind == 1))
            return true;
    }
    return false;
}

bool CMsiProgressModel::ProgressMessage(const QString &text)
{
    message_t message;
    if (!ParseMessage(text, message))
        return false;
    switch (message.kind) {
    case 0:
        OnReset(message.field2, message.field3 == 0, message.field4 == 1);
        break;
    case 1:
        OnActionInfo(message.field2, message.field3 == 1);
        break;
    case 2:
        if (message.field2 > 0)
            OnIncrement(message.field2);
        break;
    default:
        break;
    }
    return true;
}

int CMsiProgressModel::PhaseWeight() const
{
    if (!m_inExecution)
        return kWeightOutsideExecution;
    if (!m_upgrade)
        return kWeightSingleOperation;
    return (m_phaseCounter == 2 || m_phaseCounter == 4) ? kWeightUpgradeCleanup : kWeightUpgradeOperation;
}

qint64 CMsiProgressModel::PhaseCap() const
{
    // An upgrade's phase moves the bar up to the end of the phase after it.
    if (m_phaseCounter >= 1 && m_phaseCounter < kUpgradeMarkCount)
        return percentOf(kUpgradeMarks[m_phaseCounter].percent, m_total);
    return m_total;
}

void CMsiProgressModel::Report()
{
    // Never outside the bar, whatever the messages say.
    m_position = std::clamp<qint64>(m_position, 0, m_total);
    // A package of thousands of files moves the bar by a hair per file: a
    // move is told once it makes a two-thousandth of the bar (finer than a
    // pixel of the window's bar), at either end, or when the direction
    // turns.
    const qint64 least = std::max<qint64>(1, m_total / kReportedSteps);
    if (m_reported >= 0 && m_forward == m_reportedForward && m_position != 0 && m_position != m_total
        && std::abs(m_position - m_reported) < least)
        return;
    m_reported = m_position;
    m_reportedForward = m_forward;
    emit progress(uint(std::min<qint64>(m_position, std::numeric_limits<uint>::max())), m_forward);
}

void CMsiProgressModel::OnReset(qint64 total, bool forward, bool script)
{
    total = std::max<qint64>(total, 0);
    if (m_cancelSeen && !forward) {
        // The rollback after a cancel: its ticks bring the bar from where it
        // stands back to 0.
        m_range = total;
        m_rollback = true;
        m_rollbackStart = m_position;
        m_rollbackTicks = 0;
        m_total = m_position;
    } else if (script) {
        if (!m_scriptPhase) {
            m_total = std::min<qint64>(kScriptScale * total, std::numeric_limits<uint>::max());
            m_range = kScriptScale * total;
            m_position = 0;
            m_reported = -1;
            emit progressReset(uint(m_total));
            TraceLine(QStringLiteral("Setting progress range: 0 to ") + QString::number(m_total));
        } else {
            m_upgrade = true;
            TraceLine(QStringLiteral("Upgrade case notified."));
            m_range = kScriptScale * total;
            m_position = m_total / 10;
            m_forward = forward;
            Report();
            TraceLine(QStringLiteral("Updating to first script end: ") + QString::number(m_position));
        }
        m_phaseCounter = 0;
    } else {
        m_phaseCounter += 1;
        if (m_scriptPhase) {
            m_position = m_upgrade ? 2 * (m_total / 10) : m_total / 10;
            TraceLine((m_upgrade ? QStringLiteral("Updating to scripts end: ") : QStringLiteral("Updating to script end: "))
                      + QString::number(m_position));
            m_forward = forward;
            Report();
            m_inExecution = true;
        } else if (m_inExecution) {
            m_inExecution = false;
            if (!m_upgrade) {
                m_position = percentOf(kOperationEnd, m_total);
                TraceLine(QStringLiteral("Updating to operation end: ") + QString::number(m_position));
            } else {
                m_inExecution = true;
                // A fifth or later execution phase has no mark: the bar
                // stays where it is rather than jumping back to 0.
                if (m_phaseCounter >= 1 && m_phaseCounter <= kUpgradeMarkCount) {
                    const upgradeMark_t &mark = kUpgradeMarks[m_phaseCounter - 1];
                    m_position = percentOf(mark.percent, m_total);
                    TraceLine(QStringLiteral("Updating to ") + QLatin1String(mark.name) + QStringLiteral(": ")
                              + QString::number(m_position));
                }
            }
        }
        m_range = total;
    }
    m_scriptPhase = script;
    m_forward = forward;
}

void CMsiProgressModel::OnActionInfo(qint64 ticks, bool enable)
{
    m_actionStepEnabled = enable;
    m_actionStep = m_range > 0 ? movementOf(ticks, m_range, PhaseWeight(), m_total) : 0;
}

void CMsiProgressModel::ActionStart()
{
    if (!m_actionStepEnabled || m_total == 0)
        return;
    const qint64 next = m_forward ? m_position + m_actionStep : m_position - m_actionStep;
    if (m_upgrade && next > PhaseCap())
        return;
    if (next < 0 || next > m_total)
        return;
    m_position = next;
    Report();
}

void CMsiProgressModel::OnIncrement(qint64 ticks)
{
    if (m_total == 0)
        return;
    if (m_scriptPhase) {
        m_position += m_forward ? ticks : -ticks;
        Report();
        return;
    }
    if (m_range <= 0)
        return; // no phase announced its ticks: nothing to scale by

    if (m_rollback) {
        // Counted from the rollback's start, so that its last tick lands on
        // 0 however the shares round.
        m_rollbackTicks = std::min(m_rollbackTicks + ticks, m_range);
        m_position = m_rollbackStart - movementOf(m_rollbackTicks, m_range, 100, m_rollbackStart);
        Report();
        return;
    }
    qint64 movement = 0;
    if (!m_inExecution || !m_upgrade) {
        movement = movementOf(ticks, m_range, PhaseWeight(), m_total);
    } else if (ticks <= m_range) {
        movement = movementOf(ticks, m_range, PhaseWeight(), m_total);
        const qint64 next = m_position + movement;
        if (next > PhaseCap() || next <= m_position || next > m_total)
            return;
    }
    m_position += m_forward ? movement : -movement;
    Report();
}
