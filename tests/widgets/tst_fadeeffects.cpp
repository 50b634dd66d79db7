/*
 * Checks the fade helpers from start to end state. Window fades run their own or a borrowed
 * QTimeLine and must leave the window opaque and either shown or hidden. A widget fade writes its
 * progress into a caller's double. The colour morpher blends two colours by a step value, and the
 * pixmap bouncer scales a picture by frame. Windows live on the stack or are deleted inside each
 * test, and cleanup fails the test if any top-level widget is left. Most runs use FadeMs so that
 * signal waits return quickly.
 */
#include "widgets/colormorpher.h"
#include "widgets/fadeeffect.h"
#include "widgets/pixmapbouncer.h"
#include "widgets/windowfadeeffect.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <QWidget>

#include <memory>

namespace {
// Short runs keep the tests quick; the end states do not depend on it.
constexpr int FadeMs = 60;
} // namespace

class tst_FadeEffects : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void windowFadeEndStates_data();
    void windowFadeEndStates();
    void fadeInStartsTransparentAndShown();
    void fadeOutReversedAtItsFirstFrameHides();
    void windowDestroyedDuringFadeWithForeignTimeLine();
    void effectDestroyedBeforeForeignTimeLineEnds();

    void widgetFadeEndStates();
    void widgetFadeWithoutWidgetOnlyUpdatesNumber();

    void colorMorph();
    void pixmapBounce_data();
    void pixmapBounce();
};

void tst_FadeEffects::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_FadeEffects::windowFadeEndStates_data()
{
    QTest::addColumn<bool>("startVisible");
    QTest::addColumn<bool>("fadeOut");
    QTest::addColumn<bool>("plainShowAfterwards");
    QTest::addColumn<bool>("visibleAtEnd");

    // Every row ends at full opacity. A fade in from hidden ends shown, a fade out from shown ends
    // hidden, and a plain show after that fade out brings the window back.
    QTest::newRow("fade in") << false << false << false << true;
    QTest::newRow("fade out") << true << true << false << false;
    QTest::newRow("plain show after fade out") << true << true << true << true;
}

void tst_FadeEffects::windowFadeEndStates()
{
    QFETCH(bool, startVisible);
    QFETCH(bool, fadeOut);
    QFETCH(bool, plainShowAfterwards);
    QFETCH(bool, visibleAtEnd);

    QWidget window;
    window.resize(100, 50);
    if (startVisible) {
        window.show();
    }
    auto *effect = new CWindowFadeEffect(&window);
    // Spies on the effect's own time line, so the wait returns when the run is over rather than
    // after a fixed sleep.
    QSignalSpy finished(effect->timeLine(), &QTimeLine::finished);
    effect->setDirection(fadeOut ? QTimeLine::Backward : QTimeLine::Forward);
    QCOMPARE(effect->isFadingOut(), fadeOut);
    effect->start(FadeMs);
    QVERIFY(effect->isRunning());
    QVERIFY(finished.wait());
    QVERIFY(!effect->isRunning());

    if (plainShowAfterwards) {
        window.show();
    }
    QCOMPARE(window.isVisible(), visibleAtEnd);
    QCOMPARE(window.windowOpacity(), 1.0);
}

void tst_FadeEffects::fadeInStartsTransparentAndShown()
{
    QWidget window;
    auto *effect = new CWindowFadeEffect(&window);
    // Ten times the usual length keeps the opacity low when it is read right after the start.
    effect->start(10 * FadeMs);
    QVERIFY(window.isVisible());
    QVERIFY(window.windowOpacity() < 0.5);
    // Every fade-in start makes the window transparent first, also while a
    // fade runs; the running time line is not restarted.
    window.setWindowOpacity(0.7);
    // Reading the time before the second start lets the test see that it was not reset to zero.
    const int currentTime = effect->timeLine()->currentTime();
    effect->start(10 * FadeMs);
    QCOMPARE(window.windowOpacity(), 0.0);
    QVERIFY(effect->timeLine()->currentTime() >= currentTime);
}

void tst_FadeEffects::fadeOutReversedAtItsFirstFrameHides()
{
    // A fade out that starts at the time line's first frame reports no new
    // frame; the window must still end hidden and opaque.
    QWidget window;
    window.resize(100, 50);
    auto *effect = new CWindowFadeEffect(&window);
    QSignalSpy finished(effect->timeLine(), &QTimeLine::finished);
    effect->setDirection(QTimeLine::Forward);
    effect->start(FadeMs);
    QVERIFY(window.isVisible());
    // Reversed straight after the start, while the time line is still at its first frame.
    effect->setDirection(QTimeLine::Backward);
    QVERIFY(finished.wait());
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowOpacity(), 1.0);
}

void tst_FadeEffects::windowDestroyedDuringFadeWithForeignTimeLine()
{
    // The time line belongs to the test and outlives both the window and the effect.
    QTimeLine timeLine(FadeMs);
    QSignalSpy finished(&timeLine, &QTimeLine::finished);
    auto *window = new QWidget;
    auto *effect = new CWindowFadeEffect(window, &timeLine);
    // Handing the time line to the effect sets its end frame to 255.
    QCOMPARE(timeLine.endFrame(), 255);
    effect->start(FadeMs);
    // Deleted while the fade runs; finished must still arrive without a crash.
    delete window;
    // The time line runs on without an effect or a window to touch.
    QVERIFY(finished.wait());
}

void tst_FadeEffects::effectDestroyedBeforeForeignTimeLineEnds()
{
    QTimeLine timeLine(FadeMs);
    QSignalSpy finished(&timeLine, &QTimeLine::finished);
    QWidget window;
    auto *effect = new CWindowFadeEffect(&window, &timeLine);
    effect->setDirection(QTimeLine::Backward);
    window.show();
    effect->start(FadeMs);
    // The effect is deleted before the fade out ends, so nothing hides the window.
    delete effect;
    QVERIFY(finished.wait());
    // Nobody hid the window: the effect was gone.
    QVERIFY(window.isVisible());
}

void tst_FadeEffects::widgetFadeEndStates()
{
    QWidget window;
    window.resize(100, 50);
    auto *child = new QWidget(&window);
    window.show();
    double value = -1.0;
    // The effect writes its progress into value. It starts at -1 so that the first write can be
    // seen.
    auto *effect = new CFadeEffect(child, &value);
    // Hidden first: starting a fade in must show the child and set the value to 0.
    child->hide();
    effect->start(FadeMs);
    QCOMPARE(value, 0.0);
    QVERIFY(child->isVisible());
    QTRY_VERIFY(!effect->isRunning());
    QCOMPARE(value, 1.0);
    QVERIFY(child->isVisible());

    effect->setDirection(QTimeLine::Backward);
    QVERIFY(effect->isFadingOut());
    effect->start(FadeMs);
    QTRY_VERIFY(!effect->isRunning());
    QVERIFY(!child->isVisible());
    // A fade out ends with the widget hidden but the value back at 1.
    QCOMPARE(value, 1.0);
}

void tst_FadeEffects::widgetFadeWithoutWidgetOnlyUpdatesNumber()
{
    double value = -1.0;
    // With no widget, only the number moves from 0 to 1.
    CFadeEffect effect(nullptr, &value);
    effect.start(FadeMs);
    QCOMPARE(value, 0.0);
    QTRY_VERIFY(!effect.isRunning());
    QCOMPARE(value, 1.0);
}

void tst_FadeEffects::colorMorph()
{
    CColorMorpher morpher(nullptr);
    morpher.setColors(QColor(200, 100, 0, 255), QColor(0, 200, 100, 55));
    QSignalSpy updated(&morpher, &CColorMorpher::colorUpdated);
    QCOMPARE(morpher.currentColor(), QColor(200, 100, 0, 255));
    // 50 is the midpoint, so each channel is the average: (200+0)/2 = 100, (100+200)/2 = 150,
    // (0+100)/2 = 50, and alpha (255+55)/2 = 155. Each call emits one colorUpdated.
    morpher.updateColor(50);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(morpher.currentColor(), QColor(100, 150, 50, 155));
    morpher.updateColor(100);
    QCOMPARE(morpher.currentColor(), QColor(0, 200, 100, 55));
}

void tst_FadeEffects::pixmapBounce_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("side");

    // Frames of the bounce run 0..200.
    QTest::newRow("first frame") << 0 << 40;
    // Against a 100-pixel source, frame 0 uses the 0.4 minimum scale (40), frames 100 to 160 use
    // the 1.3 maximum (130), and frame 200 returns to the source size.
    QTest::newRow("half") << 100 << 130;
    QTest::newRow("held") << 140 << 130;
    QTest::newRow("four fifths") << 160 << 130;
    QTest::newRow("end") << 200 << 100;
}

void tst_FadeEffects::pixmapBounce()
{
    QFETCH(int, frame);
    QFETCH(int, side);

    CPixmapBouncer bouncer(nullptr);
    QCOMPARE(bouncer.minimumScale(), 0.4);
    QCOMPARE(bouncer.maximumScale(), 1.3);
    QPixmap picture(100, 100);
    picture.fill(Qt::red);
    bouncer.setPixmap(picture);
    // A minute-long run keeps the timer from moving the frame during the test. The slot is then
    // called by name with the wanted frame.
    bouncer.start(60000);
    QSignalSpy updated(&bouncer, &CPixmapBouncer::pixmapUpdated);
    QVERIFY(QMetaObject::invokeMethod(&bouncer, "onUpdatePixmap", Q_ARG(int, frame)));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(bouncer.pixmap().size(), QSize(side, side));
    // Scaling makes a new picture; the source keeps its 100 x 100 size.
    QCOMPARE(bouncer.sourcePixmap().size(), QSize(100, 100));
}

QTEST_MAIN(tst_FadeEffects)
#include "tst_fadeeffects.moc"
