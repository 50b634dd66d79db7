/*
 * Qt Test cases for CMarlMainWindow: its window flags and style role, the parts it builds (caption
 * menu bar, tool bar, splitter, bottom bar, resize frame and size grip), its minimum size, the
 * mask on its splitter handle, the tool bar's refusal of a context menu, the static instance()
 * pointer, and the rectangles the style is asked to paint. The metrics test style is installed
 * once and kept in m_style, so painting can read the rectangles it records. cleanup requires that
 * no top-level widget remains and that instance() is null, so each test must destroy every main
 * window it creates.
 */
#include "widgets/marlcaptionmenubar.h"
#include "widgets/marlmaintoolbar.h"
#include "widgets/marlmainwindow.h"
#include "widgets/marlresizeframe.h"
#include "widgets/marlsplitter.h"
#include "widgets/marlstylevalues.h"

#include "marlmetricsteststyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace {

using Style = CMarlMetricsTestStyle;

// The first handle's mask: the handle without its bottom inset.
QRect expectedMask(const QSplitterHandle *handle)
{
    // For a handle h pixels high, the mask is the full width and h - SplitterBottomInset high,
    // starting at the top.
    return QRect(0, 0, handle->width(), handle->height() - Style::SplitterBottomInset);
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // sendEvent delivers the event at once with local and global positions filled in, so it works
    // on a window that is not shown on screen.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class tst_MarlMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void construction();
    void partsAndRoles();
    void minimumSize();
    void splitterHandleMask();
    void toolBarOffersNoContextMenu();
    void instance();
    void painting();

private:
    // Not owned here; QApplication owns the style after setStyle.
    Style *m_style = nullptr;
};

void tst_MarlMainWindow::initTestCase()
{
    m_style = new Style;
    QApplication::setStyle(m_style);
}

void tst_MarlMainWindow::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    // Once every main window is destroyed, no instance may be left behind.
    QVERIFY(!CMarlMainWindow::instance());
}

void tst_MarlMainWindow::construction()
{
    CMarlMainWindow window;
    // Frameless with a custom hint; the caption menu bar takes the place of the system caption.
    QCOMPARE(window.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QCOMPARE(window.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.window.main"));
    auto *caption = qobject_cast<CMarlCaptionMenuBar *>(window.menuBar());
    QVERIFY(caption);
    // The caption offers minimise and maximise.
    QCOMPARE(caption->buttonFlags(), Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // Maximisable: it has a resize frame and a size grip.
    QVERIFY(window.findChild<CMarlResizeFrame *>());
    QVERIFY(window.findChild<QSizeGrip *>());
    // A size grip exists even though the window has no status bar.
    QVERIFY(!window.findChild<QStatusBar *>());
}

void tst_MarlMainWindow::partsAndRoles()
{
    CMarlMainWindow window;
    CMarlMainToolBar *toolBar = window.toolBar();
    QVERIFY(toolBar);
    QCOMPARE(toolBar->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.main.toolBar"));
    QVERIFY(!toolBar->isMovable());
    QCOMPARE(window.toolBarArea(toolBar), Qt::TopToolBarArea);
    QCOMPARE(window.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(toolBar->minimumHeight(), Style::MainToolBarHeight);
    QCOMPARE(toolBar->maximumHeight(), Style::MainToolBarHeight);

    CMarlSplitter *splitter = window.splitter();
    QVERIFY(splitter);
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(splitter->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.main.splitter"));
    QVERIFY(!splitter->childrenCollapsible());
    QCOMPARE(splitter->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(splitter->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // One pixel of margin at the left and right only.
    QCOMPARE(splitter->contentsMargins(), QMargins(1, 0, 1, 0));

    QFrame *bottom = window.bottomBar();
    QVERIFY(bottom);
    QCOMPARE(bottom->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.main.bottomBar"));
    QCOMPARE(bottom->frameStyle(), int(QFrame::StyledPanel));
    QCOMPARE(bottom->minimumHeight(), Style::MainBottomBarHeight);
    QCOMPARE(bottom->maximumHeight(), Style::MainBottomBarHeight);

    // Below the caption: the tool bar, then the splitter, then the bottom
    // bar at the window's bottom.
    window.resize(1100, 650);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int toolBarBottom = toolBar->mapTo(&window, QPoint(0, toolBar->height())).y();
    QVERIFY(toolBar->mapTo(&window, QPoint(0, 0)).y() >= window.menuBar()->height());
    QCOMPARE(toolBar->height(), Style::MainToolBarHeight);
    QVERIFY(splitter->mapTo(&window, QPoint(0, 0)).y() >= toolBarBottom);
    // The bottom bar's lower edge is the window's bottom.
    QCOMPARE(bottom->mapTo(&window, QPoint(0, bottom->height())).y(), window.height());
    // The splitter ends exactly where the bottom bar starts, with no gap.
    QCOMPARE(splitter->mapTo(&window, QPoint(0, splitter->height())).y(), bottom->mapTo(&window, QPoint(0, 0)).y());
}

void tst_MarlMainWindow::minimumSize()
{
    CMarlMainWindow window;
    // resize() below asks for 500×300, but the minimum of 1024×576 wins.
    QCOMPARE(window.minimumSize(), QSize(1024, 576));
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(1024, 576));

    // Nor by the resize frame, which sizes the window itself when it is not
    // shown on screen.
    CMarlMainWindow offScreen;
    // Off screen, the resize frame sizes the window itself, which is the path being checked.
    offScreen.setAttribute(Qt::WA_DontShowOnScreen);
    offScreen.setGeometry(100, 100, 1100, 640);
    offScreen.show();
    QWidget *border = offScreen.findChild<CMarlResizeFrame *>()->borderWidget();
    const QPoint corner(border->width() - 1, border->height() - 1);
    // Dragging the corner up and left by (400, 300) would make the window 700×340, but it is
    // clamped to 1024×576 and the top-left corner stays at (100, 100).
    const QPoint dragged = corner - QPoint(400, 300);
    // The pointer moves onto the corner with no button held, as a real pointer would, before the
    // press.
    sendMouse(border, QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
    sendMouse(border, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    sendMouse(border, QEvent::MouseMove, dragged, Qt::NoButton, Qt::LeftButton);
    sendMouse(border, QEvent::MouseButtonRelease, dragged, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(offScreen.geometry(), QRect(100, 100, 1024, 576));
}

void tst_MarlMainWindow::splitterHandleMask()
{
    CMarlMainWindow window;
    // With one pane there is no handle between panes to mask.
    window.splitter()->addWidget(new QWidget);
    window.resize(1100, 650);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With one pane, handle(0) exists but there is no handle(1).
    QVERIFY(!window.splitter()->handle(1));
    QVERIFY(window.splitter()->handle(0)->mask().isEmpty());

    window.splitter()->addWidget(new QWidget);
    QSplitterHandle *handle = window.splitter()->handle(1);
    QVERIFY(handle);
    // QTRY because the mask is set once the handle has been laid out.
    QTRY_COMPARE(handle->mask().boundingRect(), expectedMask(handle));
    QVERIFY(handle->height() > Style::SplitterBottomInset);

    window.resize(1300, 760);
    QTRY_COMPARE(window.height(), 760);
    // After the resize the mask follows the handle's new height.
    QTRY_COMPARE(handle->mask().boundingRect(), expectedMask(handle));
    // The handle is as tall as the splitter, so the mask spans the splitter minus the inset.
    QCOMPARE(handle->mask().boundingRect().height(),
             window.splitter()->height() - Style::SplitterBottomInset);
}

void tst_MarlMainWindow::toolBarOffersNoContextMenu()
{
    CMarlMainWindow window;
    window.toolBar()->addAction(QStringLiteral("Import"));
    window.resize(1100, 650);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QToolBar *toolBar = window.toolBar();
    // 20 pixels in from the right edge, halfway down the tool bar.
    const QPoint pos(toolBar->width() - 20, toolBar->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, toolBar->mapToGlobal(pos));
    QApplication::sendEvent(toolBar, &event);
    // Accepted with no popup: the tool bar takes the event and shows nothing.
    QVERIFY(event.isAccepted());
    QVERIFY(!QApplication::activePopupWidget());

    // What the tool bar keeps away: the main window's menu of tool bars.
    const QPoint onWindow = toolBar->mapTo(&window, pos);
    QContextMenuEvent windowEvent(QContextMenuEvent::Mouse, onWindow, window.mapToGlobal(onWindow));
    // Sent to the window at the same spot, the event produces a popup, showing that the tool bar's
    // handling is what kept it away.
    QApplication::sendEvent(&window, &windowEvent);
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    // The popup is closed so that cleanup finds no top-level widgets.
    popup->close();
}

void tst_MarlMainWindow::instance()
{
    QVERIFY(!CMarlMainWindow::instance());
    // Heap allocation lets the test choose the order of destruction with reset().
    auto first = std::make_unique<CMarlMainWindow>();
    QCOMPARE(CMarlMainWindow::instance(), first.get());
    auto second = std::make_unique<CMarlMainWindow>();
    // The newest window becomes the instance.
    QCOMPARE(CMarlMainWindow::instance(), second.get());

    // Destroying an older window leaves the current instance alone.
    first.reset();
    QCOMPARE(CMarlMainWindow::instance(), second.get());
    second.reset();
    // Destroying the current window clears the instance.
    QVERIFY(!CMarlMainWindow::instance());
}

void tst_MarlMainWindow::painting()
{
    CMarlMainWindow window;
    window.resize(1100, 650);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Cleared so that only the paint done by grab() can fill them.
    m_style->lastBottomBarRect = QRect();
    m_style->lastMainFrameRect = QRect();
    window.grab();
    const int h = Style::MainBottomBarHeight;
    // With the bottom bar h high, the main frame covers 1100×(650 - h) from the top, and the
    // bottom bar starts at y = 650 - h across the full width.
    QCOMPARE(m_style->lastMainFrameRect, QRect(0, 0, 1100, 650 - h));
    QCOMPARE(m_style->lastBottomBarRect, QRect(0, 650 - h, 1100, h));
}

QTEST_MAIN(tst_MarlMainWindow)
#include "tst_marlmainwindow.moc"
