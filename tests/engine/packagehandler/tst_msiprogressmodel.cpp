#include "engine/msiprogressmodel.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

QString reset(int total, bool forward, bool script)
{
    return QStringLiteral("1: 0 2: %1 3: %2 4: %3 ").arg(total).arg(forward ? 0 : 1).arg(script ? 1 : 0);
}

QString increment(int ticks)
{
    return QStringLiteral("1: 2 2: %1 3: 0 ").arg(ticks);
}

QString actionInfo(int ticks, bool enable)
{
    return QStringLiteral("1: 1 2: %1 3: %2 ").arg(ticks).arg(enable ? 1 : 0);
}

// Collects the positions the model reports and checks each against the
// total announced last.
struct Bar
{
    explicit Bar(CMsiProgressModel &model)
    {
        QObject::connect(&model, &CMsiProgressModel::progressReset, [this](uint total) {
            totals.append(total);
            current = total;
        });
        QObject::connect(&model, &CMsiProgressModel::progress, [this, &model](uint position, bool forward) {
            positions.append(position);
            directions.append(forward);
            if (qint64(position) > model.Total() || position > current)
                outside = true;
        });
    }
    QList<uint> totals;
    QList<uint> positions;
    QList<bool> directions;
    uint current = 0;
    bool outside = false;
};

} // namespace

class tst_MsiProgressModel : public QObject
{
    Q_OBJECT

private slots:
    void parseMessage_data();
    void parseMessage();
    void singleOperation();
    void thousandsOfFilesMoveTheBarInFewerSteps();
    void upgradeMarks();
    void actionStepsStayBelowMarks();
    void cancelThenRollback();
    void rollbackWithoutCancelIsAPhase();
    void noScriptNoProgress();
    void zeroRangeIsHarmless();
    void positionStaysOnTheBar();
    void resetForgetsEverything();
};

void tst_MsiProgressModel::parseMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field2");
    QTest::addColumn<int>("field3");
    QTest::addColumn<int>("field4");

    QTest::newRow("reset") << QStringLiteral("1: 0 2: 1234 3: 0 4: 1 ") << true << 0 << 1234 << 0 << 1;
    QTest::newRow("reset without trailing blank") << QStringLiteral("1: 0 2: 5 3: 1 4: 0") << true << 0 << 5 << 1 << 0;
    QTest::newRow("action info") << QStringLiteral("1: 1 2: 24576 3: 1 ") << true << 1 << 24576 << 1 << 0;
    QTest::newRow("increment stops after field 2") << QStringLiteral("1: 2 2: 17 3: x") << true << 2 << 17 << 0 << 0;
    QTest::newRow("negative increment") << QStringLiteral("1: 2 2: -3 ") << true << 2 << -3 << 0 << 0;
    QTest::newRow("leading digits only") << QStringLiteral("1: 2 2: 12ab ") << true << 2 << 12 << 0 << 0;
    QTest::newRow("other kind") << QStringLiteral("1: 3 2: 9 ") << true << 3 << 9 << 0 << 0;
    QTest::newRow("empty") << QString() << false << -1 << 0 << 0 << 0;
    QTest::newRow("reset cut short") << QStringLiteral("1: 0 2: 5 3: 0") << false << 0 << 5 << 0 << 0;
    QTest::newRow("field number 5") << QStringLiteral("1: 0 5: 1 ") << false << 0 << 0 << 0 << 0;
    QTest::newRow("kind not a digit") << QStringLiteral("1: x 2: 1 ") << false << -1 << 0 << 0 << 0;
}

void tst_MsiProgressModel::parseMessage()
{
    QFETCH(QString, text);
    QFETCH(bool, complete);
    CMsiProgressModel::message_t message;
    QCOMPARE(CMsiProgressModel::ParseMessage(text, message), complete);
    QTEST(message.kind, "kind");
    QTEST(message.field2, "field2");
    QTEST(message.field3, "field3");
    QTEST(message.field4, "field4");
}

void tst_MsiProgressModel::singleOperation()
{
    CMsiProgressModel model;
    Bar bar(model);

    // Script generation: ten ticks fill the first tenth of 100.
    QVERIFY(model.ProgressMessage(reset(10, true, true)));
    QCOMPARE(bar.totals, QList<uint>{100});
    for (int i = 0; i < 10; ++i)
        model.ProgressMessage(increment(1));
    QCOMPARE(bar.positions.last(), 10u);

    // Execution: its 200 ticks take the bar from 10 to 95.
    model.ProgressMessage(reset(200, true, false));
    QCOMPARE(bar.positions.last(), 10u);
    for (int i = 0; i < 5; ++i)
        model.ProgressMessage(increment(40));
    QCOMPARE(bar.positions.last(), 95u);

    // The clean-up after the execution fills the rest.
    const int reported = bar.positions.size();
    model.ProgressMessage(reset(10, true, false));
    QCOMPARE(bar.positions.size(), reported); // the mark is reported by the next movement
    QCOMPARE(model.Position(), 95);
    model.ProgressMessage(increment(10));
    QCOMPARE(bar.positions.last(), 100u);
    QVERIFY(!bar.outside);
    QVERIFY(!model.IsUpgrade());
}

void tst_MsiProgressModel::thousandsOfFilesMoveTheBarInFewerSteps()
{
    // A script of 40,000 steps (a package of as many files): the bar is
    // told of a move once it makes a two-thousandth of it, never more
    // than that behind, and of its end.
    constexpr int kSteps = 40000;
    CMsiProgressModel model;
    Bar bar(model);
    QVERIFY(model.ProgressMessage(reset(kSteps, true, true)));
    for (int i = 0; i < kSteps; ++i)
        model.ProgressMessage(increment(1));
    model.ProgressMessage(reset(kSteps, true, false));
    qint64 behind = 0;
    for (int i = 0; i < kSteps; ++i) {
        model.ProgressMessage(increment(1));
        behind = std::max<qint64>(behind, model.Position() - qint64(bar.positions.isEmpty() ? 0 : bar.positions.last()));
    }
    model.ProgressMessage(reset(1, true, false));
    model.ProgressMessage(increment(1));
    QCOMPARE(model.Position(), model.Total());
    QCOMPARE(qint64(bar.positions.last()), model.Total());
    QVERIFY2(bar.positions.size() <= 2 * CMsiProgressModel::kReportedSteps + 10, qPrintable(QString::number(bar.positions.size())));
    QVERIFY(behind < model.Total() / CMsiProgressModel::kReportedSteps);
    QVERIFY(std::is_sorted(bar.positions.cbegin(), bar.positions.cend()));
    QVERIFY(!bar.outside);
}

void tst_MsiProgressModel::upgradeMarks()
{
    CMsiProgressModel model;
    Bar bar(model);
    model.ProgressMessage(reset(100, true, true));
    QCOMPARE(bar.totals, QList<uint>{1000});
    for (int i = 0; i < 100; ++i)
        model.ProgressMessage(increment(1));
    model.ProgressMessage(reset(100, true, true));
    QVERIFY(model.IsUpgrade());
    QCOMPARE(bar.positions.last(), 100u); // first script end
    for (int i = 0; i < 100; ++i)
        model.ProgressMessage(increment(1));
    QCOMPARE(model.Position(), 200);

    // Four execution phases of 100 ticks each: the removal and its clean-up,
    // the installation and its clean-up. Each reset moves the bar to the
    // mark where the phase before ended.
    const QList<qint64> starts{200, 550, 600, 950};
    const QList<qint64> ends{550, 600, 950, 1000};
    for (int phase = 0; phase < 4; ++phase) {
        model.ProgressMessage(reset(100, true, false));
        QCOMPARE(model.Position(), starts.at(phase));
        for (int i = 0; i < 10; ++i)
            model.ProgressMessage(increment(10));
        QCOMPARE(model.Position(), ends.at(phase));
        // Ticks beyond the phase's range or past its mark are dropped.
        model.ProgressMessage(increment(10));
        QCOMPARE(model.Position(), ends.at(phase));
    }
    QVERIFY(!bar.outside);

    // A fifth phase has no mark: the bar stays where it is.
    model.ProgressMessage(reset(100, true, false));
    QCOMPARE(model.Position(), 1000);
}

void tst_MsiProgressModel::actionStepsStayBelowMarks()
{
    CMsiProgressModel model;
    Bar bar(model);
    model.ProgressMessage(reset(10, true, true));
    model.ProgressMessage(reset(10, true, true));
    model.ProgressMessage(reset(100, true, false)); // phase 1 of an upgrade at 20
    model.ProgressMessage(actionInfo(50, true)); // 0.5 * 0.35 * 100 = 17 per action
    model.ActionStart();
    QCOMPARE(model.Position(), 37);
    model.ActionStart();
    QCOMPARE(model.Position(), 54);
    model.ActionStart(); // 71 would pass the mark at 55
    QCOMPARE(model.Position(), 54);
    model.ProgressMessage(actionInfo(50, false));
    model.ActionStart();
    QCOMPARE(model.Position(), 54);
    QVERIFY(!bar.outside);
}

void tst_MsiProgressModel::cancelThenRollback()
{
    CMsiProgressModel model;
    Bar bar(model);
    model.ProgressMessage(reset(10, true, true));
    model.ProgressMessage(reset(200, true, false));
    model.ProgressMessage(increment(100)); // 10 + 42
    QCOMPARE(model.Position(), 52);

    // The answer to the last message carried the cancel; the backward reset
    // keeps the bar, and the rollback's ticks bring it down to 0.
    model.SetCancelSeen(true);
    const int reported = bar.positions.size();
    model.ProgressMessage(reset(3, false, false));
    QCOMPARE(bar.positions.size(), reported);
    QCOMPARE(model.Position(), 52);
    for (int i = 0; i < 3; ++i)
        model.ProgressMessage(increment(1));
    QCOMPARE(bar.positions.mid(reported), (QList<uint>{35, 18, 0}));
    QCOMPARE(bar.directions.last(), false);
    QVERIFY(!bar.outside);
}

void tst_MsiProgressModel::rollbackWithoutCancelIsAPhase()
{
    // A backward reset without a cancel (a failure's rollback) is another
    // execution phase; the bar goes back by its share and never below 0.
    CMsiProgressModel model;
    Bar bar(model);
    model.ProgressMessage(reset(10, true, true));
    model.ProgressMessage(reset(100, true, false));
    model.ProgressMessage(reset(4, false, false));
    QCOMPARE(model.Position(), 95);
    for (int i = 0; i < 8; ++i)
        model.ProgressMessage(increment(1));
    QVERIFY(model.Position() < 95);
    QVERIFY(!bar.outside);
}

void tst_MsiProgressModel::noScriptNoProgress()
{
    CMsiProgressModel model;
    QSignalSpy resets(&model, &CMsiProgressModel::progressReset);
    QSignalSpy moves(&model, &CMsiProgressModel::progress);
    model.ProgressMessage(reset(100, true, false));
    model.ProgressMessage(increment(50));
    model.ProgressMessage(actionInfo(10, true));
    model.ActionStart();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(moves.count(), 0);
}

void tst_MsiProgressModel::zeroRangeIsHarmless()
{
    CMsiProgressModel model;
    Bar bar(model);
    model.ProgressMessage(reset(10, true, true));
    model.ProgressMessage(reset(0, true, false)); // an execution without ticks
    const int reported = bar.positions.size();
    model.ProgressMessage(increment(5));
    QCOMPARE(bar.positions.size(), reported);
    model.ProgressMessage(actionInfo(5, true));
    model.ActionStart();
    QCOMPARE(model.Position(), 10);
    for (uint position : bar.positions.mid(reported))
        QCOMPARE(position, 10u);

    // A script of 0 ticks gives an empty bar that never moves.
    CMsiProgressModel empty;
    Bar emptyBar(empty);
    empty.ProgressMessage(reset(0, true, true));
    empty.ProgressMessage(increment(3));
    QVERIFY(emptyBar.positions.isEmpty());
}

void tst_MsiProgressModel::positionStaysOnTheBar()
{
    CMsiProgressModel model;
    Bar bar(model);
    // Script ticks beyond the announced count, then backward script ticks
    // beyond the start: reported positions stay within 0..total.
    model.ProgressMessage(reset(2, true, true));
    for (int i = 0; i < 50; ++i)
        model.ProgressMessage(increment(1));
    QCOMPARE(bar.positions.last(), 20u);
    model.ProgressMessage(reset(2, false, true)); // a second script: upgrade
    for (int i = 0; i < 50; ++i)
        model.ProgressMessage(increment(1));
    QCOMPARE(bar.positions.last(), 0u);
    model.ProgressMessage(increment(0));
    model.ProgressMessage(increment(-5));
    QCOMPARE(model.Position(), 0);
    QVERIFY(!bar.outside);
}

void tst_MsiProgressModel::resetForgetsEverything()
{
    CMsiProgressModel model;
    model.ProgressMessage(reset(10, true, true));
    model.ProgressMessage(reset(10, true, true));
    model.SetCancelSeen(true);
    model.Reset();
    QCOMPARE(model.Total(), 0);
    QCOMPARE(model.Position(), 0);
    QVERIFY(!model.IsUpgrade());
    QVERIFY(!model.IsCancelSeen());
}

QTEST_GUILESS_MAIN(tst_MsiProgressModel)
#include "tst_msiprogressmodel.moc"
