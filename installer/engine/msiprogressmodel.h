#pragma once

#include <QObject>
#include <QString>

#include <atomic>

// Maps the progress messages of Windows Installer (script generation,
// execution, the two operations of an upgrade, a rollback) onto one bar
// from 0 to Total() and reports it with its signals. Fed from the external
// user-interface handler on the package handler's worker thread; only the
// cancel-seen record is touched from other threads.
class CMsiProgressModel : public QObject
{
    Q_OBJECT
public:
    // One progress message as Windows Installer writes it:
    // "1: <kind> 2: <n> 3: <n> 4: <n> ".
    struct message_t
    {
        int kind = -1; // 0 reset, 1 action info, 2 increment, 3 other
        int field2 = 0;
        int field3 = 0;
        int field4 = 0;
    };

    // A move of the bar smaller than Total() / kReportedSteps waits for
    // the next one (see progress).
    static constexpr qint64 kReportedSteps = 2000;

    explicit CMsiProgressModel(QObject *parent = nullptr);

    // Back to the initial values (INITIALIZE and TERMINATE messages).
    void Reset();
    // One INSTALLMESSAGE_PROGRESS text; false when it could not be read.
    bool ProgressMessage(const QString &text);
    // One INSTALLMESSAGE_ACTIONSTART message.
    void ActionStart();

    void SetCancelSeen(bool seen) { m_cancelSeen = seen; }
    bool IsCancelSeen() const { return m_cancelSeen; }

    qint64 Position() const { return m_position; }
    qint64 Total() const { return m_total; }
    bool IsUpgrade() const { return m_upgrade; }

    // Reads the fields of a progress message; false when incomplete.
    static bool ParseMessage(const QString &text, message_t &message);

signals:
    void progressReset(uint total);
    void progress(uint current, bool forward);

private:
    void OnReset(qint64 total, bool forward, bool script);
    void OnActionInfo(qint64 ticks, bool enable);
    void OnIncrement(qint64 ticks);
    // Percent of the total that a phase's full range moves the bar.
    int PhaseWeight() const;
    // The upgrade's mark that ends the current phase.
    qint64 PhaseCap() const;
    void Report();

    qint64 m_position = 0;
    qint64 m_total = 0;
    qint64 m_range = 0;
    int m_phaseCounter = -1;
    bool m_forward = true;
    // The position and direction last told (progress), -1 for none since
    // the bar was reset.
    qint64 m_reported = -1;
    bool m_reportedForward = true;
    bool m_scriptPhase = false;
    bool m_upgrade = false;
    bool m_inExecution = false;
    bool m_rollback = false;
    qint64 m_rollbackStart = 0;   // the position when the rollback began
    qint64 m_rollbackTicks = 0;   // rollback ticks seen so far
    std::atomic<bool> m_cancelSeen{false};
    bool m_actionStepEnabled = false;
    qint64 m_actionStep = 0;
};
