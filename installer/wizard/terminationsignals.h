#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the thread that made
// the object, so that a request to end the program is handled by the event
// loop like any other event instead of ending the process on the spot. The
// handler only writes the signal's number to a socket pair whose other end a
// QSocketNotifier watches. A signal that was ignored when the object was made
// (a program started with nohup, for one) stays ignored. Destroying the
// object puts the previous handlers back.
//
// One object per process; a second one stays inactive.
class CTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit CTerminationSignals(QObject *parent = nullptr);
    ~CTerminationSignals() override;

    // The handlers are installed and the notifier watches.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    // Once per signal received, in the order they came.
    void terminationRequested(int signalNumber);

private:
    Q_DISABLE_COPY(CTerminationSignals)

    void readSignals();

    static constexpr int SignalCount = 3;
    int m_sockets[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[SignalCount] = {};
    bool m_installed[SignalCount] = {};
};
