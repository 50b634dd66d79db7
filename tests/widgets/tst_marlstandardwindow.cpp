/*
 * Tests CMarlStandardWindow, a frameless window whose CMarlCaptionMenuBar menu bar serves as its
 * title bar with buttons, a system menu, dragging and double-click handling. Each test builds a
 * window on the stack from one of two flag sets. InstallerFlags requests only a minimise button,
 * and MaximizableFlags adds maximise. The tests then check the window flags and child widgets that
 * result, the button layout, the state changes each button action makes, the enabled entries of
 * the system menu, tooltips, and the dim layer shown while a modal dialog blocks the window. The
 * helpers read that state back as button ids, menu entry strings and the layer child, so most
 * expectations reduce to simple list comparisons.
 */
#include "widgets/layerwidget.h"
#include "widgets/marlcaptionmenubar.h"
#include "widgets/marlmenu.h"
#include "widgets/marlresizeframe.h"
#include "widgets/marlstandardwindow.h"
#include "widgets/marltooltip.h"
#include "widgets/marltooltiplabel.h"
#include "widgets/marlwidgettypes.h"

#include "marltestproxystyle.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QSizeGrip>
#include <QtTest>

#include <memory>

using namespace MarlTitleBar;

namespace {

// Without the maximise hint there is no resize frame, no size grip and no Maximize button, and a
// double click does nothing.
constexpr Qt::WindowFlags InstallerFlags = Qt::Window | Qt::WindowMinimizeButtonHint;
constexpr Qt::WindowFlags MaximizableFlags =
    Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

// Returns null if the menu bar is not a caption bar; installerFlagsMakeAFramelessWindow checks
// that it is one.
CMarlCaptionMenuBar *captionOf(const QMainWindow &window)
{
    return qobject_cast<CMarlCaptionMenuBar *>(window.menuBar());
}

// Looks only at direct children of the window and returns the first CLayerWidget, or null if there
// is none.
CLayerWidget *layerOf(const QWidget &window)
{
    const auto children = window.children();
    for (QObject *child : children) {
        if (auto *layer = dynamic_cast<CLayerWidget *>(child)) {
            return layer;
        }
    }
    return nullptr;
}

// Keeps the ids in the order of buttonRects, which puts the outermost button first, as
// captionShowsButtonsAtTheOuterEdge checks.
QList<int> shownButtons(const CMarlCaptionMenuBar *caption)
{
    QList<int> ids;
    const auto rects = caption->buttonRects();
    for (const auto &button : rects) {
        ids.append(button.first);
    }
    return ids;
}

// Entries of a system menu as "text:enabled", separators as "-".
QStringList menuEntries(const QMenu *menu)
{
    QStringList entries;
    const auto actions = menu->actions();
    for (const QAction *action : actions) {
        // For example, an enabled Move entry becomes "Move:on" and a disabled one "Move:off".
        entries.append(action->isSeparator()
                           ? QStringLiteral("-")
                           : action->text() + (action->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off")));
    }
    return entries;
}

// Press and release happen at the same point; pressAndReleaseOnDifferentPlacesTriggerNothing shows
// that a click needs both on the same button.
void click(QWidget *widget, const QPoint &pos)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

class CClosingRefusedWindow : public CMarlStandardWindow
{
public:
    using CMarlStandardWindow::CMarlStandardWindow;
    // Refusing every close lets closeAsksCanClose show that the Close action consults canClose
    // first.
    bool canClose() override { return false; }
};

} // namespace

class tst_MarlStandardWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void installerFlagsMakeAFramelessWindow();
    void maximizableWindowHasResizeFrameAndSizeGrip();
    void captionShowsButtonsAtTheOuterEdge_data();
    void captionShowsButtonsAtTheOuterEdge();
    void titleFollowsTheWindowTitle();
    void captionCommands_data();
    void captionCommands();
    void maximiseCoversTheWorkArea();
    void closeAsksCanClose();
    void clickOnCaptionButton();
    void pressAndReleaseOnDifferentPlacesTriggerNothing();
    void disabledButtonIgnoresClicks();
    void systemMenu_data();
    void systemMenu();
    void doubleClickOnCaption_data();
    void doubleClickOnCaption();
    void captionDragMovesTheWindow();
    void captionDragOfMaximisedWindowDoesNothing();
    void captionButtonTooltip();
    void dimmedWhileModalDialogIsUp();
    void contentWidgetsGoBelowTheCaption();
};

void tst_MarlStandardWindow::initTestCase()
{
    // Supplies TitleBarHeight and the other metrics that the caption and grip sizes are compared
    // with.
    QApplication::setStyle(new CMarlTestProxyStyle);
}

void tst_MarlStandardWindow::cleanup()
{
    // The windows live on the stack and are gone already, so this only waits until none is left,
    // including the dialog that deletes itself on close.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlStandardWindow::installerFlagsMakeAFramelessWindow()
{
    CMarlStandardWindow window(nullptr, InstallerFlags);
    // The window drops the requested button hints and becomes frameless and customised, while the
    // caption keeps the original flags to decide which buttons to show.
    QCOMPARE(window.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QCOMPARE(window.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.window.main"));
    CMarlCaptionMenuBar *caption = captionOf(window);
    QVERIFY(caption);
    QCOMPARE(caption->buttonFlags(), InstallerFlags);
    QCOMPARE(caption->height(), CMarlTestProxyStyle::TitleBarHeight);
    QCOMPARE(caption->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.mainWindow.menuBar"));
    // Without the maximise hint the window is not resizable, so neither a resize frame nor a size
    // grip is created.
    QVERIFY(!window.findChild<CMarlResizeFrame *>());
    QVERIFY(!window.findChild<QSizeGrip *>());
    QVERIFY(!window.isWindowBlocked());
}

void tst_MarlStandardWindow::maximizableWindowHasResizeFrameAndSizeGrip()
{
    CMarlStandardWindow window(nullptr, MaximizableFlags);
    QVERIFY(window.findChild<CMarlResizeFrame *>());
    QSizeGrip *grip = window.findChild<QSizeGrip *>();
    QVERIFY(grip);
    // The metric is asked with the grip as the widget, so the size follows what the style answers
    // for it.
    const int extent = window.style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, grip);
    QCOMPARE(grip->size(), QSize(extent, extent));
    window.resize(400, 300);
    window.show();
    // The grip's bottom right stays 2 pixels inside the window: a 400x300 window gives (398, 298),
    // and this follows the resize below.
    QCOMPARE(grip->geometry().bottomRight(), QPoint(400 - 2, 300 - 2));
    window.resize(450, 320);
    QCOMPARE(grip->geometry().bottomRight(), QPoint(450 - 2, 320 - 2));
}

void tst_MarlStandardWindow::captionShowsButtonsAtTheOuterEdge_data()
{
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QList<int>>("buttons");

    // Close comes first because it is outermost; maximising swaps Maximize for Restore in the same
    // place.
    QTest::newRow("installer") << InstallerFlags << false << QList<int>{Close, Minimize};
    QTest::newRow("maximizable") << MaximizableFlags << false << QList<int>{Close, Maximize, Minimize};
    QTest::newRow("maximised") << MaximizableFlags << true << QList<int>{Close, Restore, Minimize};
}

void tst_MarlStandardWindow::captionShowsButtonsAtTheOuterEdge()
{
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, maximised);
    QFETCH(QList<int>, buttons);

    CMarlStandardWindow window(nullptr, flags);
    window.resize(400, 300);
    if (maximised) {
        window.showMaximized();
    } else {
        window.show();
    }
    CMarlCaptionMenuBar *caption = captionOf(window);
    QCOMPARE(shownButtons(caption), buttons);

    // Left to right the first button ends 5 pixels before the right edge and
    // the others follow inward without gaps.
    auto rects = caption->buttonRects();
    // The last column is width-1, and 5 pixels of gap come before the first button, so a 400 pixel
    // caption gives a right edge of 393.
    QCOMPARE(rects.first().second.right(), caption->width() - 1 - 5 - 1);
    QCOMPARE(rects.first().second.top(), 0);
    for (int i = 1; i < rects.size(); ++i) {
        // Each next button ends one pixel left of the previous one's left edge, so no gap is left
        // between them.
        QCOMPARE(rects.at(i).second.right(), rects.at(i - 1).second.left() - 1);
    }

    // Right to left they start 5 pixels from the left edge.
    caption->setLayoutDirection(Qt::RightToLeft);
    rects = caption->buttonRects();
    QCOMPARE(shownButtons(caption), buttons);
    QCOMPARE(rects.first().second.left(), 5);
    for (int i = 1; i < rects.size(); ++i) {
        QCOMPARE(rects.at(i).second.left(), rects.at(i - 1).second.right() + 1);
    }
}

void tst_MarlStandardWindow::titleFollowsTheWindowTitle()
{
    CMarlStandardWindow window(nullptr, InstallerFlags);
    window.setWindowTitle(QStringLiteral("Installer"));
    // The caption's title tracks setWindowTitle.
    QCOMPARE(captionOf(window)->title(), QStringLiteral("Installer"));
}

void tst_MarlStandardWindow::captionCommands_data()
{
    QTest::addColumn<bool>("startMaximised");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<Qt::WindowStates>("state");

    QTest::newRow("minimise") << false << QList<int>{Minimize} << Qt::WindowStates(Qt::WindowMinimized);
    QTest::newRow("maximise") << false << QList<int>{Maximize} << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("restore from maximised")
        << true << QList<int>{Restore} << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("restore minimised normal window")
        << false << QList<int>{Minimize, Restore} << Qt::WindowStates(Qt::WindowNoState);
    // Restore after Minimize returns to the state held before minimising, so a window that was
    // maximised comes back maximised.
    QTest::newRow("restore minimised maximised window")
        << true << QList<int>{Minimize, Restore} << Qt::WindowStates(Qt::WindowMaximized);
}

void tst_MarlStandardWindow::captionCommands()
{
    QFETCH(bool, startMaximised);
    QFETCH(QList<int>, commands);
    QFETCH(Qt::WindowStates, state);

    CMarlStandardWindow window(nullptr, MaximizableFlags);
    window.setGeometry(50, 60, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The geometry is read back after the window is exposed, so the restore rows compare against
    // the geometry it actually got.
    const QRect normal = window.geometry();
    if (startMaximised) {
        window.showMaximized();
    }
    CMarlCaptionMenuBar *caption = captionOf(window);
    for (const int id : commands) {
        QAction *action = caption->buttonAction(id);
        // Each command's action must be enabled before it is triggered, in list order.
        QVERIFY(action->isEnabled());
        action->trigger();
    }
    QCOMPARE(window.windowState(), state);
    if (state == Qt::WindowNoState) {
        // Geometry changes arrive asynchronously, so they are polled for.
        QTRY_COMPARE(window.geometry(), normal);
    } else if (state == Qt::WindowMaximized) {
        // Maximised means the screen's available geometry, the work area, and not the full screen.
        QTRY_COMPARE(window.geometry(), window.screen()->availableGeometry());
    }
}

void tst_MarlStandardWindow::maximiseCoversTheWorkArea()
{
    CMarlStandardWindow window(nullptr, MaximizableFlags);
    window.setGeometry(50, 60, 400, 300);
    window.show();
    captionOf(window)->buttonAction(Maximize)->trigger();
    QVERIFY(window.isMaximized());
    QTRY_COMPARE(window.geometry(), window.screen()->availableGeometry());
    QCOMPARE(shownButtons(captionOf(window)), (QList<int>{Close, Restore, Minimize}));
    // The resize frame's border hides while the window is maximised and returns on restore.
    QCOMPARE(window.findChild<CMarlResizeFrame *>()->borderWidget()->isVisible(), false);
    captionOf(window)->buttonAction(Restore)->trigger();
    QTRY_COMPARE(window.geometry(), QRect(50, 60, 400, 300));
    QVERIFY(window.findChild<CMarlResizeFrame *>()->borderWidget()->isVisible());
}

void tst_MarlStandardWindow::closeAsksCanClose()
{
    CClosingRefusedWindow refusing(nullptr, InstallerFlags);
    refusing.show();
    captionOf(refusing)->buttonAction(Close)->trigger();
    // canClose returned false, so the window stays shown.
    QVERIFY(refusing.isVisible());

    CMarlStandardWindow window(nullptr, InstallerFlags);
    window.show();
    captionOf(window)->buttonAction(Close)->trigger();
    QVERIFY(!window.isVisible());
}

void tst_MarlStandardWindow::clickOnCaptionButton()
{
    CMarlStandardWindow window(nullptr, InstallerFlags);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CMarlCaptionMenuBar *caption = captionOf(window);
    QSignalSpy clicked(caption, &CMarlCaptionMenuBar::buttonClicked);
    // The first rect is Close, the outermost button.
    const QRect closeRect = caption->buttonRects().first().second;
    click(caption, closeRect.center());
    QCOMPARE(clicked.count(), 1);
    // buttonClicked carries the id of the clicked button.
    QCOMPARE(clicked.first().first().toInt(), int(Close));
    QVERIFY(!window.isVisible());
}

void tst_MarlStandardWindow::pressAndReleaseOnDifferentPlacesTriggerNothing()
{
    CMarlStandardWindow window(nullptr, InstallerFlags);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CMarlCaptionMenuBar *caption = captionOf(window);
    QSignalSpy clicked(caption, &CMarlCaptionMenuBar::buttonClicked);
    const QRect closeRect = caption->buttonRects().first().second;

    // One press on Close released elsewhere, then one press elsewhere released on Close; neither
    // pair counts as a click.
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, closeRect.center());
    QTest::mouseRelease(caption, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    QTest::mouseRelease(caption, Qt::LeftButton, Qt::NoModifier, closeRect.center());
    QCOMPARE(clicked.count(), 0);
    QVERIFY(window.isVisible());
}

void tst_MarlStandardWindow::disabledButtonIgnoresClicks()
{
    CMarlStandardWindow window(nullptr, InstallerFlags);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The button is addressed by its Qt window hint, and disabling it disables the Close action.
    window.setTitleButtonEnabled(Qt::WindowCloseButtonHint, false);
    CMarlCaptionMenuBar *caption = captionOf(window);
    QVERIFY(!caption->buttonAction(Close)->isEnabled());
    // A click on the disabled button leaves the window shown.
    click(caption, caption->buttonRects().first().second.center());
    QVERIFY(window.isVisible());

    window.setTitleButtonEnabled(Qt::WindowCloseButtonHint, true);
    QVERIFY(caption->buttonAction(Close)->isEnabled());
}

void tst_MarlStandardWindow::systemMenu_data()
{
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QStringList>("entries");

    // Entries come in a fixed order: Restore, Move, Resize, Minimise, Maximise, a separator,
    // Close. Without the maximise hint, Resize and Maximise are off.
    QTest::newRow("installer")
        << InstallerFlags << false << false
        << QStringList{QStringLiteral("Restore:off"), QStringLiteral("Move:on"), QStringLiteral("Resize:off"),
                       QStringLiteral("Minimise:on"), QStringLiteral("Maximise:off"), QStringLiteral("-"),
                       QStringLiteral("Close:on")};
    QTest::newRow("maximizable")
        << MaximizableFlags << false << false
        << QStringList{QStringLiteral("Restore:off"), QStringLiteral("Move:on"), QStringLiteral("Resize:on"),
                       QStringLiteral("Minimise:on"), QStringLiteral("Maximise:on"), QStringLiteral("-"),
                       QStringLiteral("Close:on")};
    // While maximised, Restore turns on, and Move, Resize and Maximise turn off.
    QTest::newRow("maximised")
        << MaximizableFlags << true << false
        << QStringList{QStringLiteral("Restore:on"), QStringLiteral("Move:off"), QStringLiteral("Resize:off"),
                       QStringLiteral("Minimise:on"), QStringLiteral("Maximise:off"), QStringLiteral("-"),
                       QStringLiteral("Close:on")};
    // While blocked, every entry is off.
    QTest::newRow("blocked")
        << MaximizableFlags << false << true
        << QStringList{QStringLiteral("Restore:off"), QStringLiteral("Move:off"), QStringLiteral("Resize:off"),
                       QStringLiteral("Minimise:off"), QStringLiteral("Maximise:off"), QStringLiteral("-"),
                       QStringLiteral("Close:off")};
}

void tst_MarlStandardWindow::systemMenu()
{
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, maximised);
    QFETCH(bool, blocked);
    QFETCH(QStringList, entries);

    CMarlStandardWindow window(nullptr, flags);
    window.resize(400, 300);
    if (maximised) {
        window.showMaximized();
    } else {
        window.show();
    }
    CMarlCaptionMenuBar *caption = captionOf(window);
    if (blocked) {
        // The blocked state comes from calling updateButtons with true instead of from a real
        // modal dialog.
        caption->updateButtons(window.windowState(), true);
    }
    // The test owns the returned menu and deletes it at the end of scope.
    std::unique_ptr<CMarlMenu> menu(caption->createSystemMenu());
    QVERIFY(menu->shortcutsVisible());
    QCOMPARE(menuEntries(menu.get()), entries);
}

void tst_MarlStandardWindow::doubleClickOnCaption_data()
{
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<Qt::WindowStates>("state");

    // With the installer flags a double click changes nothing; otherwise it toggles between
    // maximised and normal.
    QTest::newRow("installer: nothing") << InstallerFlags << false << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("normal: maximise") << MaximizableFlags << false << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("maximised: restore") << MaximizableFlags << true << Qt::WindowStates(Qt::WindowNoState);
}

void tst_MarlStandardWindow::doubleClickOnCaption()
{
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, maximised);
    QFETCH(Qt::WindowStates, state);

    CMarlStandardWindow window(nullptr, flags);
    window.setGeometry(50, 60, 400, 300);
    if (maximised) {
        window.showMaximized();
    } else {
        window.show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Point (30, 5) is on the caption's left part, far from the buttons at the right edge.
    QTest::mouseDClick(captionOf(window), Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    QCOMPARE(window.windowState(), state);
}

void tst_MarlStandardWindow::captionDragMovesTheWindow()
{
    CMarlStandardWindow window(nullptr, InstallerFlags);
    window.setGeometry(50, 60, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    CMarlCaptionMenuBar *caption = captionOf(window);
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    QTest::mouseMove(caption, QPoint(60, 25));
    QTest::mouseRelease(caption, Qt::LeftButton, Qt::NoModifier, QPoint(60, 25));
    // Without a window manager to hand the move to, the caption moves the
    // window itself.
    QTRY_COMPARE(window.pos(), start + QPoint(30, 20));
}

void tst_MarlStandardWindow::captionDragOfMaximisedWindowDoesNothing()
{
    CMarlStandardWindow window(nullptr, MaximizableFlags);
    window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    CMarlCaptionMenuBar *caption = captionOf(window);
    QTest::mousePress(caption, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    QTest::mouseMove(caption, QPoint(60, 25));
    QTest::mouseRelease(caption, Qt::LeftButton, Qt::NoModifier, QPoint(60, 25));
    // A maximised window does not move on a caption drag.
    QCOMPARE(window.pos(), start);
}

void tst_MarlStandardWindow::captionButtonTooltip()
{
    // Kept alive for the whole test; the ToolTip event sent to the caption is expected to produce
    // the shared CMarlToolTipLabel checked below.
    CMarlToolTip filter(qApp);
    CMarlStandardWindow window(nullptr, InstallerFlags);
    window.resize(400, 300);
    window.show();
    CMarlCaptionMenuBar *caption = captionOf(window);
    const QRect closeRect = caption->buttonRects().first().second;
    QHelpEvent help(QEvent::ToolTip, closeRect.center(), caption->mapToGlobal(closeRect.center()));
    QApplication::sendEvent(caption, &help);
    CMarlToolTipLabel *label = CMarlToolTipLabel::instance();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Close"));
    // The tip's rect is the Close button's rect, and its widget is the caption.
    QCOMPARE(label->tipRect(), closeRect);
    QCOMPARE(label->tipWidget(), caption);

    // Away from the buttons the tip goes.
    QHelpEvent away(QEvent::ToolTip, QPoint(20, 5), caption->mapToGlobal(QPoint(20, 5)));
    QApplication::sendEvent(caption, &away);
    // A ToolTip event away from every button removes the label, so instance returns null.
    QVERIFY(!CMarlToolTipLabel::instance());
}

void tst_MarlStandardWindow::dimmedWhileModalDialogIsUp()
{
    CMarlStandardWindow window(nullptr, InstallerFlags);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CMarlCaptionMenuBar *caption = captionOf(window);
    CLayerWidget *layer = layerOf(window);
    QVERIFY(layer);
    // The layer exists from the start but stays hidden until the window is blocked.
    QVERIFY(!layer->isVisible());

    auto *dialog = new QDialog(&window);
    // Deleting itself on close means close() below leaves no top-level dialog for cleanup.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    // Blocking is reported through events after show, so it is polled for.
    QTRY_VERIFY(window.isWindowBlocked());
    QVERIFY(layer->isVisible());
    // The layer covers everything below the caption; the caption stays
    // undimmed.
    QCOMPARE(layer->geometry(), QRect(0, caption->height(), 400, 300 - caption->height()));
    // Every action is disabled while blocked, the Move and Size commands included.
    const QList<int> allIds{Close, Minimize, Maximize, Restore, Move, Size};
    for (const int id : allIds) {
        QVERIFY2(!caption->buttonAction(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    // The content is dimmed, the caption is not.
    const QImage shot = window.grab().toImage();
    // Point (200, 200) lies in the content area under the layer, and the second sample lies in the
    // middle of the caption.
    const QColor content = shot.pixelColor(200, 200);
    const QColor captionColour = shot.pixelColor(20, caption->height() / 2);
    QVERIFY2(content.lightness() < window.palette().color(QPalette::Window).lightness(), "content not dimmed");
    QVERIFY(captionColour.lightness() > content.lightness());

    window.resize(420, 320);
    // The layer follows the resize to 420x320.
    QCOMPARE(layer->geometry(), QRect(0, caption->height(), 420, 320 - caption->height()));

    dialog->close();
    QTRY_VERIFY(!window.isWindowBlocked());
    QVERIFY(!layer->isVisible());
    QVERIFY(caption->buttonAction(Close)->isEnabled());
    QVERIFY(caption->buttonAction(Minimize)->isEnabled());
    QVERIFY(caption->buttonAction(Move)->isEnabled());
    // Maximize stays disabled after unblocking because the installer flags have no maximise hint.
    QVERIFY(!caption->buttonAction(Maximize)->isEnabled());
}

void tst_MarlStandardWindow::contentWidgetsGoBelowTheCaption()
{
    CMarlStandardWindow window(nullptr, InstallerFlags);
    auto *label = new QLabel(QStringLiteral("Content"));
    // A widget and then a layout are added to the window's content area below the caption.
    window.addContentWidget(label);
    auto *row = new QHBoxLayout;
    auto *second = new QLabel(QStringLiteral("Row"));
    row->addWidget(second);
    window.addContentLayout(row);
    window.resize(400, 300);
    window.show();
    // Adding the label made it a descendant of the window.
    QCOMPARE(label->window(), &window);
    QVERIFY(label->mapTo(&window, QPoint(0, 0)).y() >= captionOf(window)->height());
    // The layout added second is placed below the label added first.
    QVERIFY(second->mapTo(&window, QPoint(0, 0)).y() > label->mapTo(&window, QPoint(0, 0)).y());
}

QTEST_MAIN(tst_MarlStandardWindow)
#include "tst_marlstandardwindow.moc"
