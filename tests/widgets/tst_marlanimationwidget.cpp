/*
 * Tests CMarlAnimationWidget. Its frames come either from the constructor and addFrame or, when
 * the widget has none, from the current style's wait-animation metric and pictures. The private
 * onFrameChange slot is called by name to step frames without waiting on the timer. grab renders
 * the widget so the colour shown can be checked against the frame it should be on. Fusion is
 * restored before each test because CWaitStyle tests install their own application style.
 */
#include "widgets/marlanimationwidget.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

namespace {

QPixmap filled(const QSize &size, const QColor &colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Frames cycle red, green, blue, so frame i shows FrameColours[i % 3].
const QColor FrameColours[] = {Qt::red, Qt::green, Qt::blue};

QList<QPixmap> colouredFrames(int count, const QSize &size = QSize(10, 10))
{
    QList<QPixmap> frames;
    for (int index = 0; index < count; ++index)
        frames.append(filled(size, FrameColours[index % 3]));
    return frames;
}

// A style with a wait animation of its own: frameCount pictures, picture i
// being i + 10 pixels wide and 20 - i high, so that every one is told apart.
// It answers only for a real wait-animation option, as the widget style
// does.
class CWaitStyle : public QProxyStyle
{
public:
    // The frame count is fixed per instance; 0 makes a style that offers no frames.
    explicit CWaitStyle(int frameCount)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , m_frameCount(frameCount)
    {
    }

    // Frame 0 is 10 x 20 and frame 7 is 17 x 13, so with 8 frames the widest is the last and the
    // highest is the first.
    static QSize frameSize(int index) { return QSize(index + 10, 20 - index); }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_MarlWaitAnimationFrameCount)
            return m_frameCount;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        if (pixmap == SP_MarlWaitAnimationFrame) {
            // Any other option type, or none, gives a null pixmap, so a widget that does not pass
            // its wait option gets no pictures.
            if (const auto *wait = marlstyleoption_cast<CMarlStyleOptionWaitAnimation>(option))
                return filled(frameSize(wait->frameIndex), Qt::darkCyan);
            return QPixmap();
        }
        return QProxyStyle::standardPixmap(pixmap, option, widget);
    }

private:
    int m_frameCount;
};

// Advances the animation by one timer tick.
void tick(CMarlAnimationWidget &widget, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(&widget, "onFrameChange"));
}

QColor shownColour(CMarlAnimationWidget &widget, const QPoint &point)
{
    // grab paints the widget into a pixmap even while it is hidden, so none of these widgets needs
    // to be shown.
    return widget.grab().toImage().pixelColor(point);
}

} // namespace

class tst_MarlAnimationWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void publishesItsRole();
    void defaultFramesFromTheStyle();
    void noDefaultFramesFromAStyleWithoutThem();
    void styleChangeLoadsFramesOnlyWhenEmpty();
    void sizeHint_data();
    void sizeHint();
    void showsTheFirstFrameAtRest();
    void showsNothingWithoutFrames();
    void ticksAdvanceAndWrap_data();
    void ticksAdvanceAndWrap();
    void timerDrivesTheAnimation();
    void stopAndStartContinue();
    void startWithoutFramesDoesNothing();
    void frameRate();
    void frameRateBelowOneIsRefused();
    void clearFramesStopsAndEmpties();
    void receiverMayDeleteTheWidgetOnLoop();
};

// Runs before every test function and undoes any CWaitStyle an earlier test installed as the
// application style.
void tst_MarlAnimationWidget::init()
{
    // The toolkit's own styles have no wait animation.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void tst_MarlAnimationWidget::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlAnimationWidget::publishesItsRole()
{
    // A single frame is enough. The widget is built stopped, with the default rate of 12.
    CMarlAnimationWidget widget(nullptr, colouredFrames(1));
    QCOMPARE(widget.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.animation.wait"));
    QVERIFY(!widget.isRunning());
    QCOMPARE(widget.frameRate(), 12);
}

void tst_MarlAnimationWidget::defaultFramesFromTheStyle()
{
    // The widget reads its frames from the application style when it is built.
    QApplication::setStyle(new CWaitStyle(8));
    CMarlAnimationWidget widget;
    QCOMPARE(widget.frameCount(), 8);
    // Widest picture is the last (17), highest the first (20).
    QCOMPARE(widget.sizeHint(), QSize(17, 20));
    QCOMPARE(widget.minimumSizeHint(), QSize(17, 20));
}

void tst_MarlAnimationWidget::noDefaultFramesFromAStyleWithoutThem()
{
    QApplication::setStyle(new CWaitStyle(0));
    CMarlAnimationWidget widget;
    QCOMPARE(widget.frameCount(), 0);
    QCOMPARE(widget.sizeHint(), QSize(0, 0));
}

void tst_MarlAnimationWidget::styleChangeLoadsFramesOnlyWhenEmpty()
{
    CWaitStyle without(0);
    CWaitStyle with(8);

    CMarlAnimationWidget empty;
    // own already has frames, so a style change leaves them alone.
    CMarlAnimationWidget own(nullptr, colouredFrames(2));
    QCOMPARE(empty.frameCount(), 0);

    empty.setStyle(&with);
    own.setStyle(&with);
    QCOMPARE(empty.frameCount(), 8);
    QCOMPARE(empty.sizeHint(), QSize(17, 20));
    QCOMPARE(own.frameCount(), 2);

    // Once loaded, the frames are kept across the next change too.
    empty.setStyle(&without);
    QCOMPARE(empty.frameCount(), 8);
}

void tst_MarlAnimationWidget::sizeHint_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QSize>("expected");

    // Width and height are maxima taken separately: 10 x 40 and 30 x 20 give 30 x 40.
    QTest::newRow("each maximum on its own") << QList<QSize>{QSize(10, 40), QSize(30, 20)} << QSize(30, 40);
    QTest::newRow("one frame") << QList<QSize>{QSize(22, 22)} << QSize(22, 22);
    // A null QPixmap still counts as a frame but adds nothing to the size.
    QTest::newRow("null frame counts as nothing") << QList<QSize>{QSize(), QSize(5, 6)} << QSize(5, 6);
}

void tst_MarlAnimationWidget::sizeHint()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(QSize, expected);

    // Built with one frame and then cleared, so addFrame starts from an empty list rather than
    // from the style's frames.
    CMarlAnimationWidget widget(nullptr, {filled(QSize(1, 1), Qt::black)});
    widget.clearFrames();
    for (const QSize &size : std::as_const(sizes))
        widget.addFrame(size.isValid() ? filled(size, Qt::black) : QPixmap());
    QCOMPARE(widget.frameCount(), sizes.size());
    QCOMPARE(widget.sizeHint(), expected);
    QCOMPARE(widget.minimumSizeHint(), expected);
}

void tst_MarlAnimationWidget::showsTheFirstFrameAtRest()
{
    CMarlAnimationWidget widget(nullptr, colouredFrames(3));
    widget.resize(40, 30);
    // The 10 x 10 picture covers the whole widget.
    QCOMPARE(shownColour(widget, QPoint(0, 0)), QColor(Qt::red));
    QCOMPARE(shownColour(widget, QPoint(39, 29)), QColor(Qt::red));

    // Two ticks from frame 0 reach frame 2, the blue one.
    tick(widget, 2);
    QCOMPARE(widget.currentFrame(), 2);
    QCOMPARE(shownColour(widget, QPoint(20, 15)), QColor(Qt::blue));
}

void tst_MarlAnimationWidget::showsNothingWithoutFrames()
{
    QWidget parent;
    parent.resize(40, 30);
    // The parent's own background at that point, taken before the animation is added.
    const QColor background = parent.grab().toImage().pixelColor(20, 15);

    CMarlAnimationWidget widget(&parent);
    widget.setGeometry(0, 0, 40, 30);
    // With no frames the widget paints nothing over its parent.
    QCOMPARE(parent.grab().toImage().pixelColor(20, 15), background);
}

void tst_MarlAnimationWidget::ticksAdvanceAndWrap_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("loops");
    QTest::addColumn<int>("frame");

    QTest::newRow("3 frames, 2 ticks") << 3 << 2 << 0 << 2;
    // Wrapping from the last frame back to 0 emits loopCompleted. 7 ticks on 3 frames wrap at
    // ticks 3 and 6 and stop on frame 1.
    QTest::newRow("3 frames, 3 ticks") << 3 << 3 << 1 << 0;
    QTest::newRow("3 frames, 6 ticks") << 3 << 6 << 2 << 0;
    QTest::newRow("3 frames, 7 ticks") << 3 << 7 << 2 << 1;
    // With one frame every tick wraps, so 4 ticks give 4 loops.
    QTest::newRow("single frame") << 1 << 4 << 4 << 0;
}

void tst_MarlAnimationWidget::ticksAdvanceAndWrap()
{
    QFETCH(int, frames);
    QFETCH(int, ticks);
    QFETCH(int, loops);
    QFETCH(int, frame);

    CMarlAnimationWidget widget(nullptr, colouredFrames(frames));
    QSignalSpy loopCompleted(&widget, &CMarlAnimationWidget::loopCompleted);
    tick(widget, ticks);
    QCOMPARE(loopCompleted.count(), loops);
    QCOMPARE(widget.currentFrame(), frame);
    QCOMPARE(shownColour(widget, QPoint(5, 5)), FrameColours[frame]);
}

void tst_MarlAnimationWidget::timerDrivesTheAnimation()
{
    CMarlAnimationWidget widget(nullptr, colouredFrames(3));
    // A fast rate keeps two full loops well within QTRY's default wait.
    widget.setFrameRate(50);
    QSignalSpy loopCompleted(&widget, &CMarlAnimationWidget::loopCompleted);
    widget.start();
    QVERIFY(widget.isRunning());
    QTRY_VERIFY(loopCompleted.count() >= 2);

    widget.stop();
    QVERIFY(!widget.isRunning());
}

void tst_MarlAnimationWidget::stopAndStartContinue()
{
    CMarlAnimationWidget widget(nullptr, colouredFrames(5));
    widget.start();
    // Ticks while running move the frame just as the timer would, and stop keeps the position.
    tick(widget, 2);
    widget.stop();
    QVERIFY(!widget.isRunning());
    QCOMPARE(widget.currentFrame(), 2);

    widget.start();
    QVERIFY(widget.isRunning());
    QCOMPARE(widget.currentFrame(), 2);
    // Starting a running animation restarts the timer only.
    widget.start();
    QCOMPARE(widget.currentFrame(), 2);
    QVERIFY(widget.isRunning());
}

void tst_MarlAnimationWidget::startWithoutFramesDoesNothing()
{
    CMarlAnimationWidget widget;
    QCOMPARE(widget.frameCount(), 0);
    widget.start();
    QVERIFY(!widget.isRunning());
    // A tick with no frames leaves the frame at 0 instead of wrapping.
    tick(widget);
    QCOMPARE(widget.currentFrame(), 0);
}

void tst_MarlAnimationWidget::frameRate()
{
    CMarlAnimationWidget widget(nullptr, colouredFrames(3));
    widget.start();
    widget.setFrameRate(25);
    QCOMPARE(widget.frameRate(), 25);
    // The rate is also a Qt property, readable and writable by name, and changing it does not stop
    // the animation.
    QCOMPARE(widget.property("frameRate").toInt(), 25);
    QVERIFY(widget.isRunning());

    QVERIFY(widget.setProperty("frameRate", 5));
    QCOMPARE(widget.frameRate(), 5);
    QVERIFY(widget.isRunning());
}

void tst_MarlAnimationWidget::frameRateBelowOneIsRefused()
{
    CMarlAnimationWidget widget(nullptr, colouredFrames(3));
    // The warning is expected, so the test fails if it is missing; the rate keeps its default of
    // 12.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^CMarlAnimationWidget::setFrameRate: ")));
    widget.setFrameRate(0);
    QCOMPARE(widget.frameRate(), 12);
    widget.start();
    QVERIFY(widget.isRunning());
}

void tst_MarlAnimationWidget::clearFramesStopsAndEmpties()
{
    CMarlAnimationWidget widget(nullptr, colouredFrames(3));
    widget.start();
    tick(widget);
    // Clearing after a tick resets the position to 0 and stops the timer. start stays refused
    // until a frame is added.
    widget.clearFrames();
    QVERIFY(!widget.isRunning());
    QCOMPARE(widget.frameCount(), 0);
    QCOMPARE(widget.currentFrame(), 0);
    QCOMPARE(widget.sizeHint(), QSize(0, 0));
    widget.start();
    QVERIFY(!widget.isRunning());

    widget.addFrame(filled(QSize(4, 4), Qt::green));
    QCOMPARE(widget.frameCount(), 1);
    widget.start();
    QVERIFY(widget.isRunning());
}

void tst_MarlAnimationWidget::receiverMayDeleteTheWidgetOnLoop()
{
    auto *widget = new CMarlAnimationWidget(nullptr, colouredFrames(1));
    QPointer<CMarlAnimationWidget> watch(widget);
    // The receiver deletes the sender inside the loopCompleted emission, so the widget must not
    // touch itself after emitting.
    connect(widget, &CMarlAnimationWidget::loopCompleted, this, [widget] { delete widget; });
    tick(*widget);
    // One tick on one frame completes a loop, so the widget is already gone here.
    QVERIFY(watch.isNull());
}

QTEST_MAIN(tst_MarlAnimationWidget)
#include "tst_marlanimationwidget.moc"
