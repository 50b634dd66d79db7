// The termination signals caught for the whole life of the process, as
// main() catches them before it makes anything: a signal that comes while
// no object watches (before the first, after the last) never ends the
// process and waits for the next object; ignored signals stay ignored.
//
// Once caught for the process's life the handlers stay, so these cases have
// an executable of their own.

#include "wizard/terminationsignals.h"

#include "threadsafespy.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class tst_LifelongSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void signalBeforeTheObjectWaitsForIt();
    void signalAfterTheObjectWentWaitsForTheNext();
    void ignoredSignalStaysIgnored();
    void secondObjectStaysInactive();
};

void tst_LifelongSignals::initTestCase()
{
    // Started as with "trap '' INT": the interrupt is not a request to end.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    QCOMPARE(::sigaction(SIGINT, &ignore, nullptr), 0);

    QVERIFY(CTerminationSignals::catchForProcessLife());
    // Once is enough; asking again changes nothing.
    QVERIFY(CTerminationSignals::catchForProcessLife());
}

void tst_LifelongSignals::signalBeforeTheObjectWaitsForIt()
{
    // With the default action this ends the test program.
    QCOMPARE(::raise(SIGTERM), 0);
    QCOMPARE(::raise(SIGHUP), 0);

    CTerminationSignals bridge;
    QVERIFY(bridge.isActive());
    QSignalSpy spy(&bridge, &CTerminationSignals::terminationRequested);
    // Reported by the loop, in the order they came.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(testsupport::firstIntArguments(spy), (QList<int>{SIGTERM, SIGHUP}));
}

void tst_LifelongSignals::signalAfterTheObjectWentWaitsForTheNext()
{
    {
        CTerminationSignals first;
        QVERIFY(first.isActive());
    }
    // The handlers outlive the object that watched them.
    QCOMPARE(::raise(SIGHUP), 0);

    CTerminationSignals next;
    QVERIFY(next.isActive());
    QSignalSpy spy(&next, &CTerminationSignals::terminationRequested);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(testsupport::firstIntArguments(spy), QList<int>{SIGHUP});
}

void tst_LifelongSignals::ignoredSignalStaysIgnored()
{
    CTerminationSignals bridge;
    QSignalSpy spy(&bridge, &CTerminationSignals::terminationRequested);
    QCOMPARE(::raise(SIGINT), 0);
    // The requests arrive in order: had the interrupt been taken, it would
    // come before this one.
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(testsupport::firstIntArguments(spy), QList<int>{SIGTERM});
}

void tst_LifelongSignals::secondObjectStaysInactive()
{
    CTerminationSignals first;
    QSignalSpy firstSpy(&first, &CTerminationSignals::terminationRequested);
    {
        QTest::ignoreMessage(QtWarningMsg, "CTerminationSignals: another object handles the signals already");
        CTerminationSignals second;
        QVERIFY(!second.isActive());
        QSignalSpy secondSpy(&second, &CTerminationSignals::terminationRequested);
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(firstSpy.count(), 1);
        QCOMPARE(secondSpy.count(), 0);
    }
    // The inactive one going leaves the first one watching.
    QCOMPARE(::raise(SIGHUP), 0);
    QTRY_COMPARE(firstSpy.count(), 2);
    QCOMPARE(testsupport::firstIntArguments(firstSpy), (QList<int>{SIGTERM, SIGHUP}));
}

QTEST_GUILESS_MAIN(tst_LifelongSignals)
#include "tst_lifelongsignals.moc"
