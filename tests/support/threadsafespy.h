#pragma once

#include <QMetaMethod>
#include <QSignalSpy>

namespace testsupport {

// A QSignalSpy that records on the thread it lives on (the test's thread).
// A plain QSignalSpy records on the emitting thread and has no lock, so a
// test that reads it while the controller or a worker thread emits races
// with that thread. This one is connected with the automatic kind:
// emissions from another thread reach it queued, in emission order, and
// the test reads and waits on it without a race; emissions on the test's
// own thread are recorded at once, as with QSignalSpy.
//
// The signal's argument types must be known to the meta-type system (the
// same condition as for any queued connection).
class ThreadSafeSignalSpy : public QSignalSpy
{
public:
    template <typename Func>
    ThreadSafeSignalSpy(const typename QtPrivate::FunctionPointer<Func>::Object *sender, Func signal)
        : QSignalSpy(sender, signal)
    {
        const int signalIndex = QMetaMethod::fromSignal(signal).methodIndex();
        // QSignalSpy records through its first own meta-method.
        const int recordIndex = QObject::staticMetaObject.methodCount();
        QMetaObject::disconnect(sender, signalIndex, this, recordIndex);
        QMetaObject::connect(sender, signalIndex, this, recordIndex, Qt::AutoConnection, nullptr);
    }
};

// The first argument of every signal a spy recorded, as numbers.
inline QList<int> firstIntArguments(const QSignalSpy &spy)
{
    QList<int> seen;
    for (const QList<QVariant> &arguments : spy)
        seen << arguments.at(0).toInt();
    return seen;
}

} // namespace testsupport
