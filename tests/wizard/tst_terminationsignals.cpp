// The bridge from SIGTERM, SIGINT and SIGHUP to the event loop: each signal
// becomes one Qt signal, in order, without ending the process; ignored
// signals stay ignored and the previous handlers come back.

#include "wizard/terminationsignals.h"

#include "threadsafespy.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

volatile std::sig_atomic_t g_previousHandlerRan = 0;

extern "C" void previousHandler(int)
{
    g_previousHandlerRan = 1;
}

// Sets a signal's disposition for the life of the object.
class Disposition
{
public:
    Disposition(int signalNumber, void (*handler)(int))
        : m_signal(signalNumber)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(m_signal, &action, &m_saved);
    }
    ~Disposition() { ::sigaction(m_signal, &m_saved, nullptr); }
    Disposition(const Disposition &) = delete;
    Disposition &operator=(const Disposition &) = delete;

private:
    int m_signal;
    struct sigaction m_saved = {};
};


} // namespace

class tst_TerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void eachSignalArrivesInTheLoop_data();
    void eachSignalArrivesInTheLoop();
    void signalsInARowArriveInOrder();
    void ignoredSignalStaysIgnored();
    void previousHandlerComesBack();
    void secondObjectStaysInactive();
};

void tst_TerminationSignals::eachSignalArrivesInTheLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_TerminationSignals::eachSignalArrivesInTheLoop()
{
    QFETCH(int, signalNumber);
    CTerminationSignals bridge;
    QVERIFY(bridge.isActive());
    QSignalSpy spy(&bridge, &CTerminationSignals::terminationRequested);
    // Without the bridge this ends the test program.
    QCOMPARE(::raise(signalNumber), 0);
    // Nothing is reported from inside the handler: only the loop reports.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
}

void tst_TerminationSignals::signalsInARowArriveInOrder()
{
    CTerminationSignals bridge;
    QSignalSpy spy(&bridge, &CTerminationSignals::terminationRequested);
    ::raise(SIGTERM);
    ::raise(SIGINT);
    ::raise(SIGTERM);
    QTRY_COMPARE(spy.count(), 3);
    QCOMPARE(testsupport::firstIntArguments(spy), (QList<int>{SIGTERM, SIGINT, SIGTERM}));
}

void tst_TerminationSignals::ignoredSignalStaysIgnored()
{
    // Started with nohup: the hang-up is not a request to end.
    Disposition ignored(SIGHUP, SIG_IGN);
    CTerminationSignals bridge;
    QSignalSpy spy(&bridge, &CTerminationSignals::terminationRequested);
    ::raise(SIGHUP);
    // The requests arrive in order: had the hang-up been taken, it would
    // come before this one.
    ::raise(SIGTERM);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(testsupport::firstIntArguments(spy), QList<int>{SIGTERM});
}

void tst_TerminationSignals::previousHandlerComesBack()
{
    Disposition previous(SIGHUP, previousHandler);
    g_previousHandlerRan = 0;
    {
        CTerminationSignals bridge;
        QSignalSpy spy(&bridge, &CTerminationSignals::terminationRequested);
        ::raise(SIGHUP);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(int(g_previousHandlerRan), 0);
    }
    ::raise(SIGHUP);
    QCOMPARE(int(g_previousHandlerRan), 1);
}

void tst_TerminationSignals::secondObjectStaysInactive()
{
    CTerminationSignals first;
    QSignalSpy firstSpy(&first, &CTerminationSignals::terminationRequested);
    {
        QTest::ignoreMessage(QtWarningMsg, "CTerminationSignals: another object handles the signals already");
        CTerminationSignals second;
        QVERIFY(!second.isActive());
        QSignalSpy secondSpy(&second, &CTerminationSignals::terminationRequested);
        ::raise(SIGTERM);
        QTRY_COMPARE(firstSpy.count(), 1);
        QCOMPARE(secondSpy.count(), 0);
    }
    // The inactive one going leaves the first one's handlers in place.
    ::raise(SIGINT);
    QTRY_COMPARE(firstSpy.count(), 2);
    QCOMPARE(testsupport::firstIntArguments(firstSpy), (QList<int>{SIGTERM, SIGINT}));
}

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_terminationsignals.moc"
