/*
 * Checks a resize frame that lays a masked border ring over a frameless window. It turns mouse
 * positions near the edges into edge flags and cursor shapes, maps those flags to system resize
 * edges, and resizes the window itself on press, move and release. init builds a 300x200 window at
 * (100, 100) that is not shown on screen and attaches a new frame to it. cleanup destroys the
 * window, then checks that no override cursor and no top-level widget is left. Mouse events are
 * sent synchronously, so each check sees the frame's state at once.
 */
#include "widgets/marlresizeframe.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QtTest>
#include <QWidget>

#include <memory>

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The global position is mapped from the widget, so the frame can work in either coordinate
    // space.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void hover(QWidget *widget, const QPoint &pos)
{
    // Moves with no button down only update the edges and cursor; they start no resize.
    sendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

} // namespace

class tst_MarlResizeFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ringFollowsTheWindow();
    void cursorFollowsTheEdges_data();
    void cursorFollowsTheEdges();
    void leavingTheRingRestoresTheCursor();
    void systemEdgesOfAPress_data();
    void systemEdgesOfAPress();
    void manualResize_data();
    void manualResize();
    void manualResizeKeepsTheMinimumSize();
    void maximisingHidesTheRing();
    void frameWithoutWindowStaysHidden();

private:
    // Owns the window; the frame is its child and is deleted with it.
    std::unique_ptr<QWidget> m_window;
    CMarlResizeFrame *m_frame = nullptr;
};

void tst_MarlResizeFrame::init()
{
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // Not shown on screen: the frame sizes the window itself.
    m_window->setAttribute(Qt::WA_DontShowOnScreen);
    m_window->setGeometry(100, 100, 300, 200);
    m_frame = new CMarlResizeFrame(m_window.get());
    // The frame is both parented to and watching the same window.
    m_frame->setWidget(m_window.get());
    m_window->show();
}

void tst_MarlResizeFrame::cleanup()
{
    m_window.reset();
    // Checked after the window is gone, so a cursor left behind by any test would show here.
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlResizeFrame::ringFollowsTheWindow()
{
    QWidget *ring = m_frame->borderWidget();
    QCOMPARE(ring->parentWidget(), m_window.get());
    QVERIFY(ring->isVisible());
    QCOMPARE(ring->geometry(), QRect(0, 0, 300, 200));
    // The band is two pixels wide: x = 1 lies in the mask and x = 2 does not. Bottom row 198 of
    // 200 is inside it.
    QVERIFY(ring->mask().contains(QPoint(1, 100)));
    QVERIFY(!ring->mask().contains(QPoint(2, 100)));
    QVERIFY(ring->mask().contains(QPoint(150, 198)));
    m_window->resize(320, 240);
    // After a resize the ring and its mask follow: 319 of 320 is inside, 317 is not.
    QCOMPARE(ring->size(), QSize(320, 240));
    QVERIFY(ring->mask().contains(QPoint(319, 100)));
    QVERIFY(!ring->mask().contains(QPoint(317, 100)));
}

void tst_MarlResizeFrame::cursorFollowsTheEdges_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("shape");

    QTest::newRow("left edge") << QPoint(0, 100) << int(CMarlResizeFrame::LeftEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("right edge") << QPoint(299, 100) << int(CMarlResizeFrame::RightEdge) << int(Qt::SizeHorCursor);
    QTest::newRow("top edge") << QPoint(150, 0) << int(CMarlResizeFrame::TopEdge) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom edge") << QPoint(150, 199) << int(CMarlResizeFrame::BottomEdge) << int(Qt::SizeVerCursor);
    // Points close to a corner count as both edges: (0, 15) is 15 pixels below the top and (285,
    // 1) is 14 pixels left of the right edge. Top-left and bottom-right give the forward diagonal
    // cursor; the other two corners give the back diagonal.
    QTest::newRow("near top-left") << QPoint(0, 15)
                                   << int(CMarlResizeFrame::TopEdge | CMarlResizeFrame::LeftEdge)
                                   << int(Qt::SizeFDiagCursor);
    QTest::newRow("near bottom-left") << QPoint(1, 185)
                                      << int(CMarlResizeFrame::BottomEdge | CMarlResizeFrame::LeftEdge)
                                      << int(Qt::SizeBDiagCursor);
    QTest::newRow("near top-right") << QPoint(285, 1)
                                    << int(CMarlResizeFrame::TopEdge | CMarlResizeFrame::RightEdge)
                                    << int(Qt::SizeBDiagCursor);
    QTest::newRow("near bottom-right") << QPoint(299, 190)
                                       << int(CMarlResizeFrame::BottomEdge | CMarlResizeFrame::RightEdge)
                                       << int(Qt::SizeFDiagCursor);
}

void tst_MarlResizeFrame::cursorFollowsTheEdges()
{
    QFETCH(QPoint, pos);
    QFETCH(int, edges);
    QFETCH(int, shape);

    QWidget *ring = m_frame->borderWidget();
    hover(ring, pos);
    QCOMPARE(m_frame->edges(), edges);
    QCOMPARE(int(CMarlResizeFrame::cursorShapeForEdges(edges)), shape);
    // WA_SetCursor shows that the ring carries its own cursor.
    QVERIFY(ring->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(int(ring->cursor().shape()), shape);
    // The cursor is the ring's own, never the application's.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_MarlResizeFrame::leavingTheRingRestoresTheCursor()
{
    QWidget *ring = m_frame->borderWidget();
    hover(ring, QPoint(0, 100));
    QVERIFY(ring->testAttribute(Qt::WA_SetCursor));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ring, &leave);
    // Leave clears the ring's cursor.
    QVERIFY(!ring->testAttribute(Qt::WA_SetCursor));

    // A resize from press to release leaves no cursor behind either.
    hover(ring, QPoint(299, 100));
    // A full drag on the right edge: press, move 10 pixels and release.
    sendMouse(ring, QEvent::MouseButtonPress, QPoint(299, 100), Qt::LeftButton, Qt::LeftButton);
    sendMouse(ring, QEvent::MouseMove, QPoint(309, 100), Qt::NoButton, Qt::LeftButton);
    sendMouse(ring, QEvent::MouseButtonRelease, QPoint(309, 100), Qt::LeftButton, Qt::NoButton);
    QApplication::sendEvent(ring, &leave);
    QVERIFY(!ring->testAttribute(Qt::WA_SetCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_MarlResizeFrame::systemEdgesOfAPress_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<Qt::Edges>("systemEdges");

    using F = CMarlResizeFrame;
    QTest::newRow("top-left") << int(F::TopEdge | F::LeftEdge) << (Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("top-right") << int(F::TopEdge | F::RightEdge) << (Qt::TopEdge | Qt::RightEdge);
    QTest::newRow("top") << int(F::TopEdge) << Qt::Edges(Qt::TopEdge);
    QTest::newRow("left") << int(F::LeftEdge) << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("right") << int(F::RightEdge) << Qt::Edges(Qt::RightEdge);
    // The table expects no edge to map to the right edge.
    QTest::newRow("no edge") << int(F::NoEdge) << Qt::Edges(Qt::RightEdge);
    QTest::newRow("bottom-left") << int(F::BottomEdge | F::LeftEdge) << (Qt::BottomEdge | Qt::LeftEdge);
    QTest::newRow("bottom-right") << int(F::BottomEdge | F::RightEdge) << (Qt::BottomEdge | Qt::RightEdge);
    QTest::newRow("bottom") << int(F::BottomEdge) << Qt::Edges(Qt::BottomEdge);
    // The table expects top to win when both top and bottom are set.
    QTest::newRow("top wins over bottom") << int(F::TopEdge | F::BottomEdge) << Qt::Edges(Qt::TopEdge);
}

void tst_MarlResizeFrame::systemEdgesOfAPress()
{
    QFETCH(int, edges);
    QFETCH(Qt::Edges, systemEdges);
    QCOMPARE(CMarlResizeFrame::systemEdgesForEdges(edges), systemEdges);
}

void tst_MarlResizeFrame::manualResize_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("geometry");

    // The right edge adds only delta.x: 300 + 25 = 325, and the vertical 7 is ignored.
    QTest::newRow("right edge") << QPoint(299, 100) << QPoint(25, 7) << QRect(100, 100, 325, 200);
    QTest::newRow("bottom edge") << QPoint(150, 199) << QPoint(9, 30) << QRect(100, 100, 300, 230);
    // Dragging the top or left edge keeps the opposite edge in place.
    QTest::newRow("top edge") << QPoint(150, 0) << QPoint(0, -20) << QRect(100, 80, 300, 220);
    // Left: x goes 100 + 15 = 115 and width 300 - 15 = 285, so the right stays at 400.
    QTest::newRow("left edge") << QPoint(0, 100) << QPoint(15, 0) << QRect(115, 100, 285, 200);
    // The corner moves both: (90, 90) with size 310x210.
    QTest::newRow("top-left corner") << QPoint(1, 1) << QPoint(-10, -10) << QRect(90, 90, 310, 210);
}

void tst_MarlResizeFrame::manualResize()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, delta);
    QFETCH(QRect, geometry);

    QWidget *ring = m_frame->borderWidget();
    hover(ring, press);
    sendMouse(ring, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(ring, QEvent::MouseMove, press + delta, Qt::NoButton, Qt::LeftButton);
    sendMouse(ring, QEvent::MouseButtonRelease, press + delta, Qt::LeftButton, Qt::NoButton);
    // The geometry is set by the move, before this check.
    QCOMPARE(m_window->geometry(), geometry);

    // After the release moves only hover.
    sendMouse(ring, QEvent::MouseMove, press + delta + delta, Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_window->geometry(), geometry);
}

void tst_MarlResizeFrame::manualResizeKeepsTheMinimumSize()
{
    m_window->setMinimumSize(250, 150);
    QWidget *ring = m_frame->borderWidget();
    hover(ring, QPoint(0, 100));
    sendMouse(ring, QEvent::MouseButtonPress, QPoint(0, 100), Qt::LeftButton, Qt::LeftButton);
    // Dragging the left edge 200 pixels would leave a width of 100.
    sendMouse(ring, QEvent::MouseMove, QPoint(200, 100), Qt::NoButton, Qt::LeftButton);
    sendMouse(ring, QEvent::MouseButtonRelease, QPoint(200, 100), Qt::LeftButton, Qt::NoButton);
    // The width is held at the 250 minimum and the right edge stays at 400, so x = 400 - 250 =
    // 150.
    QCOMPARE(m_window->geometry(), QRect(150, 100, 250, 200));
}

void tst_MarlResizeFrame::maximisingHidesTheRing()
{
    QWidget *ring = m_frame->borderWidget();
    m_window->showMaximized();
    // A maximised window hides the ring.
    QVERIFY(!ring->isVisible());
    // Presses while maximised do nothing.
    const QRect maximised = m_window->geometry();
    // sendEvent still reaches the hidden ring, yet the window does not change.
    sendMouse(ring, QEvent::MouseButtonPress, QPoint(0, 100), Qt::LeftButton, Qt::LeftButton);
    sendMouse(ring, QEvent::MouseMove, QPoint(40, 100), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(m_window->geometry(), maximised);
    sendMouse(ring, QEvent::MouseButtonRelease, QPoint(40, 100), Qt::LeftButton, Qt::NoButton);

    m_window->showNormal();
    // Restoring shows the ring again at the window's size, with the mask rebuilt for that size.
    QVERIFY(ring->isVisible());
    QCOMPARE(ring->size(), m_window->size());
    QVERIFY(ring->mask().contains(QPoint(m_window->width() - 1, 50)));
}

void tst_MarlResizeFrame::frameWithoutWindowStaysHidden()
{
    // With no parent and no widget, the ring still exists, stays hidden and is a window of its
    // own.
    CMarlResizeFrame frame;
    frame.setWidget(nullptr);
    QVERIFY(frame.borderWidget());
    QVERIFY(!frame.borderWidget()->isVisible());
    QVERIFY(frame.borderWidget()->isWindow());
}

QTEST_MAIN(tst_MarlResizeFrame)
#include "tst_marlresizeframe.moc"
