#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the thread that made
// the object, so that a request to end the program is handled by the event
// loop like any other event instead of ending the process on the spot. The
// handler only writes the signal's number to a socket pair whose other end a
// QSocketNotifier watches. A signal that was ignored when the handlers were
// installed (a program started with nohup, for one) stays ignored.
//
// The handlers belong either to one object, which puts the previous ones
// back when it is destroyed, or, once catchForProcessLife() was called, to
// the process until it ends: an object made then watches the process's
// socket, and a signal that comes while no object watches (before the event
// loop can have one, after it has ended) waits there for the next object;
// when none comes, it is dropped with the process.
//
// One object at a time; a second one stays inactive.
class CTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit CTerminationSignals(QObject *parent = nullptr);
    ~CTerminationSignals() override;

    // Installs the handlers for the rest of the process's life; call it
    // first thing in main(), before anything else is made (it needs no
    // application object). Answers whether the handlers are in place (also
    // when they were already).
    static bool catchForProcessLife();

    // The handlers are installed and the notifier watches.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    // Once per signal received, in the order they came.
    void terminationRequested(int signalNumber);

private:
    Q_DISABLE_COPY(CTerminationSignals)

    void readSignals();

    // The socket the notifier reads.
    int m_readSocket = -1;
    // The object installed the handlers itself (no process-wide ones were
    // there) and puts the previous ones back when it goes.
    bool m_ownsHandlers = false;
    QSocketNotifier *m_notifier = nullptr;
};
