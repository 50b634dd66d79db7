/*
 * Tests CMarlSplitter, its CMarlSplitterHandle handles and the CHoverHandle grip that a handle
 * creates when it is entered. Before each test, init builds a 500x300 window holding a horizontal
 * three-pane splitter sized 100, 150 and 150, under the metrics test style that initTestCase
 * installs once. After each test, cleanup destroys that window and checks that no top-level widget
 * and no override cursor remain. The helpers deliver synthetic enter, leave and mouse events
 * straight to a widget through QApplication::sendEvent, so the tests do not depend on real pointer
 * movement. The cases cover where the grip is placed, its fade in and out together with the split
 * cursor, which drags emit its moved signal, and teardown while the grip is shown.
 */
#include "widgets/hoverhandle.h"
#include "widgets/marlsplitter.h"
#include "widgets/marlsplitterhandle.h"
#include "widgets/marlstylevalues.h"

#include "marlmetricsteststyle.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimeLine>
#include <QtTest>

#include <memory>

namespace {

using Style = CMarlMetricsTestStyle;

// Enters at local point (1, 1), with the scene and global positions both mapped to screen
// coordinates; the tests use this to make a handle create and show its grip.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)), widget->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(widget, &event);
}

// A plain Leave event carries no position; the tests also set QCursor's position where that
// matters.
void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// A mouse event at a point of the grip, with the left button held when
// pressed is set.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &pos, bool pressed = true)
{
    // A move reports no button that changed, while a press or release reports the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The left button is never reported as held on release, because it has just gone up; with
    // pressed false a move reports no held button, which movingWithoutAButtonEmitsNothing relies
    // on.
    const Qt::MouseButtons buttons = pressed && type != QEvent::MouseButtonRelease ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class tst_MarlSplitter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roleAndHandles();
    void gripPlacement_data();
    void gripPlacement();
    void gripFollowsTheHandle();
    void gripHoldsTheSplitCursorWhileShown();
    void leavingTheHandleForTheGripKeepsIt();
    void transparentGripHidesAtOnce();
    void dragThreshold_data();
    void dragThreshold();
    void movingWithoutAButtonEmitsNothing();
    void destroyingTheSplitterWhileTheGripIsShown_data();
    void destroyingTheSplitterWhileTheGripIsShown();
    void noGripWithoutRoomForIt_data();
    void noGripWithoutRoomForIt();

private:
    // Owns the top-level window; resetting it deletes the splitter and the grips parented to the
    // window.
    std::unique_ptr<QWidget> m_window;
    // Child of m_window and not owned here; destroyingTheSplitterWhileTheGripIsShown sets it to
    // null after deleting it.
    CMarlSplitter *m_splitter = nullptr;
};

void tst_MarlSplitter::initTestCase()
{
    // Installed once so that every test shares the style's HoverHandleWidth, SplitterBottomInset
    // and the grip colour it draws; QApplication takes the style over.
    QApplication::setStyle(new Style);
}

void tst_MarlSplitter::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(50, 50, 500, 300);
    // The splitter sits at (20, 10) inside the window, so grip positions are compared in window
    // coordinates through mapTo.
    m_splitter = new CMarlSplitter(Qt::Horizontal, m_window.get());
    m_splitter->setGeometry(20, 10, 400, 250);
    m_splitter->addWidget(new QWidget);
    m_splitter->addWidget(new QWidget);
    m_splitter->addWidget(new QWidget);
    // With three panes, handle(1) lies between the 100 and 150 pixel panes, and the tests hover
    // that handle.
    m_splitter->setSizes({100, 150, 150});
    // Away from every window, so that no mouse move reaches the splitter.
    QCursor::setPos(QPoint(0, 0));
    m_window->show();
    // Mapping to global coordinates and grabbing pixels both need the window to be on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_MarlSplitter::cleanup()
{
    m_window.reset();
    // Polls because deletion can be deferred; it keeps any stray window from leaking into the next
    // test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    // Each shown grip holds an override cursor, so a test that leaves one shown fails here.
    QVERIFY(!QApplication::overrideCursor());
}

void tst_MarlSplitter::roleAndHandles()
{
    QCOMPARE(m_splitter->property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.splitter"));
    // setProperty returns true only for a declared Q_PROPERTY, so the role is a real property, and
    // styleRole reads the same value back.
    QVERIFY(m_splitter->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.navigation.splitter")));
    QCOMPARE(m_splitter->styleRole(), QStringLiteral("marl.commonuilibrary.navigation.splitter"));
    // Handle 0 is checked too; no handle has a grip before it is entered.
    for (int i = 0; i < m_splitter->count(); ++i) {
        auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(i));
        QVERIFY(handle);
        QCOMPARE(handle->orientation(), Qt::Horizontal);
        QVERIFY(!handle->hoverHandle());
    }
}

void tst_MarlSplitter::gripPlacement_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("heightLoss");

    const QString plain = QStringLiteral("marl.commonuilibrary.splitter");
    const QString main = QStringLiteral("marl.commonuilibrary.window.main.splitter");
    QTest::newRow("left to right") << Qt::LeftToRight << plain << 0;
    QTest::newRow("right to left") << Qt::RightToLeft << plain << 0;
    // A splitter with the main window role makes the grip shorter than the handle by the style's
    // bottom inset; the other rows keep the full height.
    QTest::newRow("main window splitter") << Qt::LeftToRight << main << Style::SplitterBottomInset;
}

void tst_MarlSplitter::gripPlacement()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, role);
    QFETCH(int, heightLoss);

    m_splitter->setStyleRole(role);
    m_splitter->setLayoutDirection(direction);
    auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(1));
    enter(handle);
    CHoverHandle *grip = handle->hoverHandle();
    QVERIFY(grip);
    // The grip's parent is the window and not the splitter, so it can lie over the neighbouring
    // pane.
    QCOMPARE(grip->parentWidget(), m_window.get());
    QCOMPARE(grip->handle(), handle);
    QCOMPARE(grip->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.splitter.hoverhandle"));
    QVERIFY(grip->isVisible());

    // The grip starts at the handle's left edge and reaches right over the
    // next pane; right to left it ends at that edge and reaches left.
    const QPoint topLeft = handle->mapTo(m_window.get(), QPoint(0, 0));
    // Right to left the grip ends at the handle's left edge, so its x is that edge minus
    // HoverHandleWidth.
    const int x = direction == Qt::LeftToRight ? topLeft.x() : topLeft.x() - Style::HoverHandleWidth;
    QCOMPARE(grip->geometry(), QRect(x, topLeft.y(), Style::HoverHandleWidth, handle->height() - heightLoss));

    // The style draws it.
    QTRY_COMPARE(grip->opacity(), 1.0);
    // Pure green is the colour the test style paints for the grip role.
    QCOMPARE(grip->grab().toImage().pixelColor(1, 1), QColor(0, 128, 0));
}

void tst_MarlSplitter::gripFollowsTheHandle()
{
    auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(1));
    enter(handle);
    CHoverHandle *grip = handle->hoverHandle();
    // Widening the first pane to 180 moves handle 1, and the grip's top left must move with it.
    m_splitter->setSizes({180, 70, 150});
    QCOMPARE(grip->geometry().topLeft(), handle->mapTo(m_window.get(), QPoint(0, 0)));
    // One grip per handle, kept across hovers.
    leave(handle);
    enter(handle);
    QCOMPARE(handle->hoverHandle(), grip);
    // The window holds one grip in total, so a second hover reuses the grip instead of creating
    // another.
    QCOMPARE(m_window->findChildren<CHoverHandle *>().size(), 1);
}

void tst_MarlSplitter::gripHoldsTheSplitCursorWhileShown()
{
    auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(1));
    enter(handle);
    CHoverHandle *grip = handle->hoverHandle();
    // A horizontal splitter pushes the horizontal split cursor as soon as its grip appears.
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SplitHCursor);
    // Entering again does not stack a second cursor.
    enter(handle);
    QTRY_COMPARE(grip->opacity(), 1.0);

    // Leaving fades the grip out; hidden, it gives the cursor back and is
    // ready for the next fade in.
    leave(handle);
    // Right after the leave the grip is still fading out, so it is still visible.
    QVERIFY(grip->isVisible());
    QTRY_VERIFY(!grip->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(grip->opacity(), 1.0);
}

void tst_MarlSplitter::leavingTheHandleForTheGripKeepsIt()
{
    auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(1));
    enter(handle);
    CHoverHandle *grip = handle->hoverHandle();
    QTRY_COMPARE(grip->opacity(), 1.0);
    // The cursor is put over the grip first; with it there, leaving the handle neither hides the
    // grip nor starts a fade.
    QCursor::setPos(grip->mapToGlobal(grip->rect().center()));
    leave(handle);
    QVERIFY(grip->isVisible());
    // At full opacity, no fade out has started.
    QCOMPARE(grip->opacity(), 1.0);

    // Leaving the grip fades it out.
    leave(grip);
    QTRY_VERIFY(!grip->isVisible());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_MarlSplitter::transparentGripHidesAtOnce()
{
    auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(1));
    enter(handle);
    CHoverHandle *grip = handle->hoverHandle();
    // The fade in has just begun: nothing of the grip shows yet.
    QCOMPARE(grip->opacity(), 0.0);
    // Hiding at opacity 0 takes effect at once and still releases the cursor.
    grip->hide();
    QVERIFY(!grip->isVisible());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_MarlSplitter::dragThreshold_data()
{
    QTest::addColumn<int>("pressX");
    QTest::addColumn<QList<int>>("moves");   // grip x positions in turn
    QTest::addColumn<QList<int>>("emitted");

    // The rows trace the threshold. Pressed at x 1 in the left half, moves to 3 and half-1 emit
    // nothing, the move to half emits 1, and the move to half+2 emits 2. Pressed in the right half
    // at width-2, the moves to width-3 and half+1 emit nothing, and the move to half-2 emits -3.
    const int half = Style::HoverHandleWidth / 2;
    // Right from the left half: nothing until the cursor reaches the middle.
    QTest::newRow("right from the left half") << 1 << QList<int>{3, half - 1, half, half + 2}
                                              << QList<int>{1, 2};
    // Left from the right half: nothing until the cursor is left of it.
    QTest::newRow("left from the right half") << Style::HoverHandleWidth - 2
                                              << QList<int>{Style::HoverHandleWidth - 3, half + 1, half - 2}
                                              << QList<int>{-3};
    // Moving away from the middle on the side that was pressed emits at once: from half+1 to
    // half+4 gives 3.
    QTest::newRow("right from the right half") << half + 1 << QList<int>{half + 4} << QList<int>{3};
}

void tst_MarlSplitter::dragThreshold()
{
    QFETCH(int, pressX);
    QFETCH(QList<int>, moves);
    QFETCH(QList<int>, emitted);

    auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(1));
    enter(handle);
    CHoverHandle *grip = handle->hoverHandle();
    QSignalSpy moved(grip, &CHoverHandle::moved);
    const QList<int> before = m_splitter->sizes();

    // The grip stays where it is during the drag so that the positions mean
    // the same; moving the handle would move it along.
    QObject::disconnect(grip, &CHoverHandle::moved, handle, nullptr);
    mouse(grip, QEvent::MouseButtonPress, QPoint(pressX, 20));
    for (const int x : moves) {
        mouse(grip, QEvent::MouseMove, QPoint(x, 20));
    }
    // The release is sent at the last move position, so it adds no movement of its own.
    mouse(grip, QEvent::MouseButtonRelease, QPoint(moves.last(), 20));
    QList<int> movements;
    // Each emission's first argument is the signed movement in pixels since the previous position.
    for (const auto &arguments : moved) {
        movements.append(arguments.first().toInt());
    }
    QCOMPARE(movements, emitted);
    // With the handle disconnected, the emissions must leave the pane sizes unchanged.
    QCOMPARE(m_splitter->sizes(), before);
}

void tst_MarlSplitter::movingWithoutAButtonEmitsNothing()
{
    auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(1));
    enter(handle);
    CHoverHandle *grip = handle->hoverHandle();
    QSignalSpy moved(grip, &CHoverHandle::moved);
    mouse(grip, QEvent::MouseMove, QPoint(1, 20), false);
    mouse(grip, QEvent::MouseMove, QPoint(10, 20), false);
    // Without a held button, moving over the grip emits nothing.
    QCOMPARE(moved.count(), 0);

    // Pressed, the same movement moves the handle by as much.
    const QList<int> before = m_splitter->sizes();
    mouse(grip, QEvent::MouseButtonPress, QPoint(1, 20));
    mouse(grip, QEvent::MouseMove, QPoint(10, 20));
    QCOMPARE(moved.count(), 1);
    // A 9 pixel drag, from x 1 to 10, grows the first pane by 9 and shrinks the second by 9: 100
    // and 150 become 109 and 141.
    QCOMPARE(m_splitter->sizes(), (QList<int>{before.at(0) + 9, before.at(1) - 9, before.at(2)}));
    // Here the moved connection is kept, so the grip follows the handle to its new place.
    QCOMPARE(grip->geometry().left(), handle->mapTo(m_window.get(), QPoint(0, 0)).x());
}

void tst_MarlSplitter::destroyingTheSplitterWhileTheGripIsShown_data()
{
    QTest::addColumn<bool>("destroyParent");

    QTest::newRow("splitter") << false;
    QTest::newRow("parent of the splitter") << true;
}

void tst_MarlSplitter::destroyingTheSplitterWhileTheGripIsShown()
{
    QFETCH(bool, destroyParent);

    auto *handle = qobject_cast<CMarlSplitterHandle *>(m_splitter->handle(1));
    enter(handle);
    // QPointer becomes null when the grip is deleted, so the check after the deletion touches no
    // freed memory.
    QPointer<CHoverHandle> grip = handle->hoverHandle();
    QTRY_COMPARE(grip->opacity(), 1.0);
    QVERIFY(QApplication::overrideCursor());

    // One row deletes the whole window and the other deletes only the splitter, which leaves the
    // window alive.
    if (destroyParent) {
        m_window.reset();
    } else {
        delete m_splitter;
        m_splitter = nullptr;
    }
    // The grip went with its handle and gave the cursor back.
    QVERIFY(!grip);
    QVERIFY(!QApplication::overrideCursor());
    if (m_window) {
        QVERIFY(m_window->findChildren<CHoverHandle *>().isEmpty());
        // A repaint and an event pass on the surviving window must run without the grip.
        m_window->update();
        QCoreApplication::processEvents();
    }
}

void tst_MarlSplitter::noGripWithoutRoomForIt_data()
{
    QTest::addColumn<bool>("vertical");

    QTest::newRow("splitter without parent") << false;
    QTest::newRow("vertical splitter") << true;
}

void tst_MarlSplitter::noGripWithoutRoomForIt()
{
    QFETCH(bool, vertical);

    // A parentless splitter is owned here, while the vertical one is owned by the window.
    std::unique_ptr<CMarlSplitter> loose;
    CMarlSplitter *splitter = nullptr;
    if (vertical) {
        splitter = new CMarlSplitter(Qt::Vertical, m_window.get());
        // The vertical splitter sits right of the main splitter, in the window's last 70 pixels.
        splitter->setGeometry(430, 10, 60, 250);
    } else {
        loose = std::make_unique<CMarlSplitter>(Qt::Horizontal);
        splitter = loose.get();
        splitter->resize(300, 200);
    }
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    splitter->show();
    auto *handle = qobject_cast<CMarlSplitterHandle *>(splitter->handle(1));
    QVERIFY(handle);
    enter(handle);
    // Neither a parentless splitter nor a vertical one creates a grip or pushes a cursor when its
    // handle is entered.
    QVERIFY(!handle->hoverHandle());
    QVERIFY(!QApplication::overrideCursor());
    leave(handle);
}

QTEST_MAIN(tst_MarlSplitter)
#include "tst_marlsplitter.moc"
