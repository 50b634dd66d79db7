/*
 * Qt Test cases for CMarlMainTitleBar and the standalone CMarlSystemMenu button, all run under the
 * metrics test style that initTestCase installs once. Each test builds its windows as locals, and
 * cleanup waits until no top-level widget is left, so whatever a test shows must be gone when it
 * returns. TitledWindow puts a bar at the top of a plain window, shownButtons lists the visible
 * caption buttons in x order, and menuEntries flattens a menu into "text:on/off" strings to
 * compare with the data rows. closeNextMenu queues a zero-delay timer that records and closes
 * whatever popup is open when the timer fires. After a window changes state, the tests call the
 * bar's onButtonVisibilityChange by name before they check which buttons or commands it offers.
 */
#include "widgets/marlmaintitlebar.h"
#include "widgets/marlmenu.h"
#include "widgets/marlmenubar.h"
#include "widgets/marlstandardwindow.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marlsystemmenu.h"
#include "widgets/marltextlabel.h"

#include "marlmetricsteststyle.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

using Style = CMarlMetricsTestStyle;
using Button = CMarlMainTitleBar::TitleBarButton;

// Flags for an ordinary main window; buttons_data shows that they give Minimize, Maximize and
// Close.
constexpr Qt::WindowFlags MainWindowFlags = Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
// Lacks the maximise hint, so neither Maximize nor Restore shows, and a double click on the bar
// emits nothing.
constexpr Qt::WindowFlags InstallerFlags = Qt::Window | Qt::WindowMinimizeButtonHint;

// The buttons a title bar shows, from the left.
QList<int> shownButtons(const CMarlMainTitleBar &bar)
{
    // Pairs are (x, id), so sorting orders first by position and only then by id.
    QList<QPair<int, int>> placed;
    // Restore is listed too; the data rows show that only one of Maximize and Restore appears at a
    // time.
    for (const int id : {CMarlMainTitleBar::Close, CMarlMainTitleBar::Minimize, CMarlMainTitleBar::Maximize,
                         CMarlMainTitleBar::Restore}) {
        const QToolButton *button = bar.button(id);
        // isVisibleTo is measured against the bar rather than the screen, so a button counts as
        // shown by the bar's own logic even when the window is not on screen.
        if (button && button->isVisibleTo(&bar)) {
            placed.append(qMakePair(button->x(), id));
        }
    }
    // QPair compares its first member first, so the list ends up sorted from left to right.
    std::sort(placed.begin(), placed.end());
    QList<int> ids;
    for (const auto &entry : placed) {
        ids.append(entry.second);
    }
    return ids;
}

// Entries of a menu as "text:enabled", separators as "-".
QStringList menuEntries(const QMenu *menu)
{
    QStringList entries;
    const auto actions = menu->actions();
    for (const QAction *action : actions) {
        // For example, an enabled "Move" action gives "Move:on" and a disabled one gives
        // "Move:off".
        entries.append(action->isSeparator()
                           ? QStringLiteral("-")
                           : action->text() + (action->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off")));
    }
    return entries;
}

// Closes the next pop-up menu once it is up and remembers where it was.
void closeNextMenu(QPoint *position, QPointer<QWidget> *menu = nullptr)
{
    // The lambda keeps raw pointers, so the caller's variables must stay alive until the timer
    // fires. The callers keep them as locals and read them right after the press that opens the
    // menu.
    QTimer::singleShot(0, qApp, [position, menu]() {
        QWidget *popup = QApplication::activePopupWidget();
        // If no popup is up, nothing is written, and a caller's QPointer stays null; the
        // double-click test uses this to show that no menu opened.
        if (!popup) {
            return;
        }
        *position = popup->pos();
        if (menu) {
            *menu = popup;
        }
        popup->close();
    });
}

// A window with a main title bar at its top.
struct TitledWindow
{
    // A null menuBar lets the bar create its own (construction finds a CMarlMenuBar). The fixed
    // geometry keeps positions the same from run to run.
    explicit TitledWindow(Qt::WindowFlags flags, QWidget *menuBar = nullptr)
    {
        window.setGeometry(60, 60, 500, 300);
        auto *layout = new QVBoxLayout(&window);
        // Without margins the bar spans the whole window width, which the right-edge check in
        // construction relies on.
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new CMarlMainTitleBar(&window, menuBar);
        layout->addWidget(bar);
        // The stretch holds the bar at the top at its fixed height instead of letting it take the
        // free space.
        layout->addStretch();
        // Set after construction; construction reads the same flags back through buttonFlags.
        bar->setButtonFlags(flags);
    }

    // The layout parents the bar to this window, so the bar is destroyed with the TitledWindow, as
    // cleanup requires.
    QWidget window;
    CMarlMainTitleBar *bar = nullptr;
};

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class tst_MarlMainTitleBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void construction();
    void buttons_data();
    void buttons();
    void blockedWindowDisablesEveryCommand();
    void disabledButton();
    void buttonsEmitTheirIds();
    void drivesAStandardWindow();
    void doubleClick_data();
    void doubleClick();
    void systemMenu_data();
    void systemMenu();
    void eachTitleBarHasItsOwnSystemMenu();
    void rightClickOpensTheSystemMenu();
    void styleChangeResizesTheButtons();
    void ownMenuBarShowsAllItsMenus();
    void givenMenuBar();
    void replacingTheMenuBar();

    // These four use CMarlSystemMenu on its own, placed in a bare QWidget rather than in a title
    // bar.
    void systemMenuButton();
    void systemMenuButtonDoubleClick();
    void systemMenuButtonRightToLeft();
    void systemMenuButtonInInactiveWindow();
};

void tst_MarlMainTitleBar::initTestCase()
{
    // QApplication takes ownership of the style. Sizes such as Style::TitleButtonSize are correct
    // only while it is installed.
    QApplication::setStyle(new Style);
}

void tst_MarlMainTitleBar::cleanup()
{
    // Uses QTRY because widgets deleted with deleteLater, such as replaced menu bars, go away only
    // once events are processed.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlMainTitleBar::construction()
{
    TitledWindow titled(MainWindowFlags);
    CMarlMainTitleBar *bar = titled.bar;
    QCOMPARE(bar->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.main.titleBar"));
    // Height comes from CMarlTestProxyStyle::TitleBarHeight, and the fixed vertical policy stops
    // the layout from stretching it.
    QCOMPARE(bar->height(), CMarlTestProxyStyle::TitleBarHeight);
    QCOMPARE(bar->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(bar->buttonFlags(), MainWindowFlags);

    // Its own menu bar, at the left.
    auto *menuBar = qobject_cast<CMarlMenuBar *>(bar->menuBar());
    QVERIFY(menuBar);
    QCOMPARE(menuBar->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.mainWindow.menuBar"));
    QCOMPARE(menuBar->property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.menu.item.text"));
    QVERIFY(menuBar->testAttribute(Qt::WA_Hover));
    QVERIFY(!menuBar->isNativeMenuBar());

    bar->setTitle(QStringLiteral("Suite"));
    QCOMPARE(bar->title(), QStringLiteral("Suite"));
    auto *label = bar->findChild<CMarlTextLabel *>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Suite"));
    QCOMPARE(label->property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.window.main.title"));

    // Real tool buttons, as large as the style's pictures.
    for (const int id : {int(CMarlMainTitleBar::Close), int(CMarlMainTitleBar::Minimize),
                         int(CMarlMainTitleBar::Maximize), int(CMarlMainTitleBar::Restore)}) {
        // All four buttons exist whatever the flags are; the flags only decide which of them are
        // visible.
        QToolButton *button = bar->button(id);
        QVERIFY(button);
        QCOMPARE(button->size(), Style::TitleButtonSize);
        QCOMPARE(button->iconSize(), Style::TitleButtonSize);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->property(MarlStyleRoleProperty).toString(),
                 QStringLiteral("marl.commonuilibrary.mainWindow.toolButton"));
        QCOMPARE(button->parentWidget(), bar);
    }
    // Size and Move have actions but no buttons, so they can be reached only through the actions,
    // as in buttonsEmitTheirIds.
    QCOMPARE(bar->buttonAction(CMarlMainTitleBar::Close)->text(), QStringLiteral("Close"));
    QCOMPARE(bar->buttonAction(CMarlMainTitleBar::Size)->text(), QStringLiteral("Resize"));
    QCOMPARE(bar->buttonAction(CMarlMainTitleBar::Move)->text(), QStringLiteral("Move"));

    // The geometry checks below need the window to be shown and laid out.
    titled.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&titled.window));
    // Left to right: menu bar, title, then the buttons at the right edge,
    // five pixels in.
    QVERIFY(menuBar->x() < label->x());
    QVERIFY(label->geometry().right() < bar->button(CMarlMainTitleBar::Minimize)->x());
    // geometry().right() is x + width - 1, so with the bar 500 wide Close ends at column 494, five
    // pixels in from the last column, 499.
    QCOMPARE(bar->button(CMarlMainTitleBar::Close)->geometry().right(), bar->width() - 1 - 5);
    QCOMPARE(bar->button(CMarlMainTitleBar::Close)->y(), 0);
}

void tst_MarlMainTitleBar::buttons_data()
{
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QList<int>>("shown");

    using B = CMarlMainTitleBar;
    QTest::newRow("normal") << MainWindowFlags << false << QList<int>{B::Minimize, B::Maximize, B::Close};
    QTest::newRow("maximised") << MainWindowFlags << true << QList<int>{B::Minimize, B::Restore, B::Close};
    QTest::newRow("minimise only") << InstallerFlags << false << QList<int>{B::Minimize, B::Close};
    // With only Qt::Window, Close is the one button left.
    QTest::newRow("no hints") << Qt::WindowFlags(Qt::Window) << false << QList<int>{B::Close};
}

void tst_MarlMainTitleBar::buttons()
{
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, maximised);
    QFETCH(QList<int>, shown);

    TitledWindow titled(flags);
    if (maximised) {
        // The call to showMaximized runs before the refresh, so the refresh sees the maximised
        // state and offers Restore.
        titled.window.showMaximized();
        // The title bar follows its window when told to.
        QMetaObject::invokeMethod(titled.bar, "onButtonVisibilityChange");
    } else {
        titled.window.show();
    }
    QCOMPARE(shownButtons(*titled.bar), shown);
    for (const int id : shown) {
        // In an unblocked window each shown button's action is enabled.
        QVERIFY(titled.bar->buttonAction(id)->isEnabled());
    }
}

void tst_MarlMainTitleBar::blockedWindowDisablesEveryCommand()
{
    // CMarlStandardWindow is used here because it provides isWindowBlocked.
    CMarlStandardWindow window(nullptr, MainWindowFlags);
    auto *bar = new CMarlMainTitleBar(&window);
    window.addContentWidget(bar);
    bar->setButtonFlags(MainWindowFlags);
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // As a modal child the dialog blocks the window. WA_DeleteOnClose makes close() delete it.
    auto *dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    // QTRY because the window becomes blocked through events, not at once.
    QTRY_VERIFY(window.isWindowBlocked());
    QMetaObject::invokeMethod(bar, "onButtonVisibilityChange");
    // From buttonsEmitTheirIds, 1 is Close, 2 Minimize, 3 Maximize, 5 Move and 6 Size; the loop
    // checks every id from 1 to 6.
    for (const int id : {1, 2, 3, 4, 5, 6}) {
        QVERIFY2(!bar->buttonAction(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    // The same buttons show; they only do nothing.
    QCOMPARE(shownButtons(*bar),
             (QList<int>{CMarlMainTitleBar::Minimize, CMarlMainTitleBar::Maximize, CMarlMainTitleBar::Close}));

    dialog->close();
    QTRY_VERIFY(!window.isWindowBlocked());
    // The bar must be refreshed again after the dialog goes before its commands are enabled again.
    QMetaObject::invokeMethod(bar, "onButtonVisibilityChange");
    QVERIFY(bar->buttonAction(CMarlMainTitleBar::Close)->isEnabled());
    QVERIFY(bar->buttonAction(CMarlMainTitleBar::Size)->isEnabled());
}

void tst_MarlMainTitleBar::disabledButton()
{
    TitledWindow titled(MainWindowFlags);
    CMarlMainTitleBar *bar = titled.bar;
    // Disables the action and the button alike, but the button stays visible.
    bar->setButtonEnabled(CMarlMainTitleBar::Close, false);
    QVERIFY(!bar->buttonAction(CMarlMainTitleBar::Close)->isEnabled());
    QVERIFY(!bar->button(CMarlMainTitleBar::Close)->isEnabled());
    QVERIFY(bar->button(CMarlMainTitleBar::Close)->isVisibleTo(bar));
    QSignalSpy clicked(bar, &CMarlMainTitleBar::buttonClicked);
    // QAction ignores trigger() while it is disabled, so no buttonClicked is emitted.
    bar->buttonAction(CMarlMainTitleBar::Close)->trigger();
    QCOMPARE(clicked.count(), 0);
    bar->setButtonEnabled(CMarlMainTitleBar::Close, true);
    QVERIFY(bar->buttonAction(CMarlMainTitleBar::Close)->isEnabled());
}

void tst_MarlMainTitleBar::buttonsEmitTheirIds()
{
    TitledWindow titled(MainWindowFlags);
    titled.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&titled.window));
    CMarlMainTitleBar *bar = titled.bar;
    QSignalSpy clicked(bar, &CMarlMainTitleBar::buttonClicked);
    // Clicks on real buttons emit buttonClicked with their ids. Move and Size have no button, so
    // their actions are triggered directly.
    QTest::mouseClick(bar->button(CMarlMainTitleBar::Maximize), Qt::LeftButton);
    QTest::mouseClick(bar->button(CMarlMainTitleBar::Minimize), Qt::LeftButton);
    QTest::mouseClick(bar->button(CMarlMainTitleBar::Close), Qt::LeftButton);
    bar->buttonAction(CMarlMainTitleBar::Move)->trigger();
    bar->buttonAction(CMarlMainTitleBar::Size)->trigger();
    QList<int> ids;
    for (const auto &arguments : clicked) {
        ids.append(arguments.first().toInt());
    }
    // Same order as the clicks: Maximize 3, Minimize 2, Close 1, then Move 5 and Size 6.
    QCOMPARE(ids, (QList<int>{3, 2, 1, 5, 6}));
}

void tst_MarlMainTitleBar::drivesAStandardWindow()
{
    CMarlStandardWindow window(nullptr, MainWindowFlags);
    auto *bar = new CMarlMainTitleBar(&window);
    window.addContentWidget(bar);
    bar->setButtonFlags(MainWindowFlags);
    // The bar only reports ids. This connection passes them on to the window's
    // onTitleButtonClicked, called by name, which acts on them.
    QObject::connect(bar, &CMarlMainTitleBar::buttonClicked, &window, [&window](int id) {
        QMetaObject::invokeMethod(&window, "onTitleButtonClicked", Q_ARG(int, id));
    });
    window.setGeometry(60, 60, 500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(bar->button(CMarlMainTitleBar::Maximize), Qt::LeftButton);
    // The window is checked right after the click, with no waiting.
    QVERIFY(window.isMaximized());
    // The bar must show Restore in place of Maximize before Restore can be clicked below.
    QMetaObject::invokeMethod(bar, "onButtonVisibilityChange");
    QCOMPARE(shownButtons(*bar),
             (QList<int>{CMarlMainTitleBar::Minimize, CMarlMainTitleBar::Restore, CMarlMainTitleBar::Close}));
    QTest::mouseClick(bar->button(CMarlMainTitleBar::Restore), Qt::LeftButton);
    QVERIFY(!window.isMaximized());
}

void tst_MarlMainTitleBar::doubleClick_data()
{
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QList<int>>("emitted");

    // A double click on the bar emits the id that the Maximize or Restore button would emit,
    // chosen by the window state.
    QTest::newRow("normal: maximise") << MainWindowFlags << false << QList<int>{CMarlMainTitleBar::Maximize};
    QTest::newRow("maximised: restore") << MainWindowFlags << true << QList<int>{CMarlMainTitleBar::Restore};
    QTest::newRow("no maximise hint: nothing") << InstallerFlags << false << QList<int>{};
}

void tst_MarlMainTitleBar::doubleClick()
{
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, maximised);
    QFETCH(QList<int>, emitted);

    TitledWindow titled(flags);
    if (maximised) {
        titled.window.showMaximized();
        QMetaObject::invokeMethod(titled.bar, "onButtonVisibilityChange");
    } else {
        titled.window.show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&titled.window));
    QSignalSpy clicked(titled.bar, &CMarlMainTitleBar::buttonClicked);
    // The click is at the bar's horizontal middle, 5 pixels down, away from the buttons at the
    // right edge.
    QTest::mouseDClick(titled.bar, Qt::LeftButton, Qt::NoModifier, QPoint(titled.bar->width() / 2, 5));
    QList<int> ids;
    for (const auto &arguments : clicked) {
        ids.append(arguments.first().toInt());
    }
    QCOMPARE(ids, emitted);
}

void tst_MarlMainTitleBar::systemMenu_data()
{
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QStringList>("entries");

    // Rows list the menu from the top down; a separator always comes before Close. Restore is on
    // only when maximised, and then Move, Resize and Maximise are off.
    QTest::newRow("normal")
        << MainWindowFlags << false
        << QStringList{QStringLiteral("Restore:off"), QStringLiteral("Move:on"), QStringLiteral("Resize:on"),
                       QStringLiteral("Minimise:on"), QStringLiteral("Maximise:on"), QStringLiteral("-"),
                       QStringLiteral("Close:on")};
    QTest::newRow("maximised")
        << MainWindowFlags << true
        << QStringList{QStringLiteral("Restore:on"), QStringLiteral("Move:off"), QStringLiteral("Resize:off"),
                       QStringLiteral("Minimise:on"), QStringLiteral("Maximise:off"), QStringLiteral("-"),
                       QStringLiteral("Close:on")};
    // Without the maximise hint, Resize and Maximise are off as well.
    QTest::newRow("minimise only")
        << InstallerFlags << false
        << QStringList{QStringLiteral("Restore:off"), QStringLiteral("Move:on"), QStringLiteral("Resize:off"),
                       QStringLiteral("Minimise:on"), QStringLiteral("Maximise:off"), QStringLiteral("-"),
                       QStringLiteral("Close:on")};
}

void tst_MarlMainTitleBar::systemMenu()
{
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, maximised);
    QFETCH(QStringList, entries);

    TitledWindow titled(flags);
    if (maximised) {
        titled.window.showMaximized();
        QMetaObject::invokeMethod(titled.bar, "onButtonVisibilityChange");
    }
    // The menu is there before the window is ever shown and is parented to the bar.
    CMarlMenu *menu = titled.bar->systemMenu();
    QVERIFY(menu);
    QCOMPARE(menu->parentWidget(), titled.bar);
    QVERIFY(menu->shortcutsVisible());
    QCOMPARE(menuEntries(menu), entries);
}

void tst_MarlMainTitleBar::eachTitleBarHasItsOwnSystemMenu()
{
    TitledWindow first(MainWindowFlags);
    TitledWindow second(InstallerFlags);
    // Each bar builds its own menu, so the two pointers differ.
    QVERIFY(first.bar->systemMenu() != second.bar->systemMenu());
    QSignalSpy firstClicked(first.bar, &CMarlMainTitleBar::buttonClicked);
    QSignalSpy secondClicked(second.bar, &CMarlMainTitleBar::buttonClicked);
    // The last entry is Close. Triggering it on the second bar emits only from that bar.
    second.bar->systemMenu()->actions().last()->trigger();
    QCOMPARE(firstClicked.count(), 0);
    QCOMPARE(secondClicked.count(), 1);
    // Index 2 is the Resize entry; each menu reflects its own bar's flags, MainWindowFlags in the
    // first and InstallerFlags in the second.
    QCOMPARE(menuEntries(first.bar->systemMenu()).at(2), QStringLiteral("Resize:on"));
    QCOMPARE(menuEntries(second.bar->systemMenu()).at(2), QStringLiteral("Resize:off"));
}

void tst_MarlMainTitleBar::rightClickOpensTheSystemMenu()
{
    TitledWindow titled(MainWindowFlags);
    titled.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&titled.window));
    QPoint shownAt;
    QPointer<QWidget> shown;
    closeNextMenu(&shownAt, &shown);
    // 6 pixels down, well inside the bar's height, and away from the buttons at the right edge.
    const QPoint click(titled.bar->width() / 2, 6);
    QTest::mousePress(titled.bar, Qt::RightButton, Qt::NoModifier, click);
    // The comparisons run right after the press, so they rely on the timer having fired while the
    // menu was open.
    QCOMPARE(shown.data(), static_cast<QWidget *>(titled.bar->systemMenu()));
    // The menu opens at the press point, mapped to screen coordinates.
    QCOMPARE(shownAt, titled.bar->mapToGlobal(click));
    // Releases the button so that no press is left pending.
    QTest::mouseRelease(titled.bar, Qt::RightButton, Qt::NoModifier, click);
}

void tst_MarlMainTitleBar::styleChangeResizesTheButtons()
{
    TitledWindow titled(MainWindowFlags);
    CMarlMainTitleBar *bar = titled.bar;
    // A style with the toolkit's own caption pictures.
    CMarlTestProxyStyle plain;
    // QWidget::setStyle does not take ownership, so the bar must drop this stack-allocated style
    // before it goes out of scope, which the reset to null below does.
    bar->setStyle(&plain);
    // Button id 1 is Close.
    const QIcon icon = plain.standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, bar->button(1));
    QVERIFY(!icon.availableSizes().isEmpty());
    // The buttons take the first size the new style's close icon offers, so the bar resizes them
    // when the style changes.
    QCOMPARE(bar->button(CMarlMainTitleBar::Close)->size(), icon.availableSizes().first());
    QCOMPARE(bar->height(), CMarlTestProxyStyle::TitleBarHeight);
    bar->setStyle(nullptr);
    // With no style of its own the bar uses the application's style again, and the buttons go back
    // to its picture size.
    QCOMPARE(bar->button(CMarlMainTitleBar::Close)->size(), Style::TitleButtonSize);
}

void tst_MarlMainTitleBar::ownMenuBarShowsAllItsMenus()
{
    TitledWindow titled(MainWindowFlags);
    auto *menuBar = qobject_cast<QMenuBar *>(titled.bar->menuBar());
    for (const char *title : {"File", "Edit", "View", "Help"}) {
        menuBar->addMenu(QString::fromLatin1(title));
    }
    titled.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&titled.window));
    // As wide as its menus, so that none goes to the extension button.
    auto *extension = menuBar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(extension);
    // QTRY because the menu bar lays itself out after it is shown.
    QTRY_VERIFY(!extension->isVisible());
    const QRect last = menuBar->actionGeometry(menuBar->actions().last());
    QVERIFY(!last.isEmpty());
    QVERIFY(menuBar->rect().contains(last));
    // Wide enough for its menus, yet the menu bar does not stretch to fill the title bar.
    QVERIFY(menuBar->width() < titled.bar->width() / 2);
}

void tst_MarlMainTitleBar::givenMenuBar()
{
    // Created without a parent; the bar reparents it to itself.
    auto *menuBar = new QMenuBar;
    menuBar->addMenu(QStringLiteral("File"));
    TitledWindow titled(MainWindowFlags, menuBar);
    QCOMPARE(titled.bar->menuBar(), menuBar);
    QCOMPARE(menuBar->parentWidget(), titled.bar);
    QCOMPARE(menuBar->property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.window.main.menuBar"));
    QCOMPARE(menuBar->property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.menu.item.text"));
    QVERIFY(!menuBar->isNativeMenuBar());
    // A menu bar given to the constructor gets Maximum in both directions, whereas one set later
    // through setMenuBar keeps a Preferred vertical policy.
    QCOMPARE(menuBar->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(menuBar->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
}

void tst_MarlMainTitleBar::replacingTheMenuBar()
{
    TitledWindow titled(MainWindowFlags);
    CMarlMainTitleBar *bar = titled.bar;
    QLayout *layout = bar->layout();
    QPointer<QWidget> original = bar->menuBar();
    const int index = layout->indexOf(original);
    // Index 1: the menu bar follows item 0, the leading spacer that is checked further down.
    QCOMPARE(index, 1);

    // In place of the old one, which goes.
    auto *replacement = new QMenuBar;
    // The replacement takes the old one's layout slot. The old bar is deleted later, which is why
    // the check at the end of this block uses QTRY.
    bar->setMenuBar(replacement);
    QCOMPARE(bar->menuBar(), replacement);
    QCOMPARE(replacement->parentWidget(), bar);
    QCOMPARE(layout->indexOf(replacement), index);
    QCOMPARE(replacement->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.main.menuBar"));
    QCOMPARE(replacement->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QTRY_VERIFY(!original);

    // The same menu bar again changes nothing.
    bar->setMenuBar(replacement);
    QCOMPARE(bar->menuBar(), replacement);
    QCOMPARE(layout->indexOf(replacement), index);

    // Removed...
    QPointer<QWidget> removed = replacement;
    const int count = layout->count();
    // Null removes the menu bar's layout item, so the count drops by one, and the widget is
    // deleted later.
    bar->setMenuBar(nullptr);
    QVERIFY(!bar->menuBar());
    QCOMPARE(layout->count(), count - 1);
    QTRY_VERIFY(!removed);

    // ...and put back after a wider leading space, before the title.
    auto *back = new QWidget;
    back->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.custom"));
    bar->setMenuBar(back);
    QCOMPARE(bar->menuBar(), back);
    // After removal and re-adding, the menu bar sits at index 3 and the title label at 4, and
    // spacer item 0 is 28 pixels wide.
    QCOMPARE(layout->indexOf(back), 3);
    QCOMPARE(layout->itemAt(0)->spacerItem()->sizeHint().width(), 28);
    QCOMPARE(layout->indexOf(bar->findChild<CMarlTextLabel *>()), 4);
    // A role of its own is kept.
    QCOMPARE(back->property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.custom"));
}

void tst_MarlMainTitleBar::systemMenuButton()
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    // Its size comes from Style::SystemMenuSize.
    auto *button = new CMarlSystemMenu(&window);
    button->move(20, 30);
    QCOMPARE(button->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.mainWindow.systemMenu"));
    QCOMPARE(button->size(), Style::SystemMenuSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Without a menu a click does nothing.
    QSignalSpy doubleClicked(button, &CMarlSystemMenu::doubleClicked);
    // With no menu set, a press opens nothing, and as the end of the test shows, it counts toward
    // no double click either.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QVERIFY(!QApplication::activePopupWidget());

    QMenu menu;
    menu.addAction(QStringLiteral("Close"));
    button->setMenu(&menu);
    QCOMPARE(button->menu(), &menu);
    QPoint shownAt;
    QPointer<QWidget> shown;
    closeNextMenu(&shownAt, &shown);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QCOMPARE(shown.data(), &menu);
    // Below the button, one pixel down.
    QCOMPARE(shownAt, button->mapToGlobal(QPoint(0, button->height() - 1)) + QPoint(0, 1));
    // A single press never counts as a double click.
    QCOMPARE(doubleClicked.count(), 0);
}

void tst_MarlMainTitleBar::systemMenuButtonDoubleClick()
{
    QWidget window;
    auto *button = new CMarlSystemMenu(&window);
    QMenu menu;
    menu.addAction(QStringLiteral("Close"));
    button->setMenu(&menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy doubleClicked(button, &CMarlSystemMenu::doubleClicked);

    // The first click opens the menu; a second one soon after reports a
    // double click instead of opening it again.
    const int interval = QApplication::doubleClickInterval();
    // An interval of 60 seconds makes sure the second press falls within it. The application-wide
    // value is restored at the end of the test.
    QApplication::setDoubleClickInterval(60000);
    QPoint shownAt;
    QPointer<QWidget> shown;
    closeNextMenu(&shownAt, &shown);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QVERIFY(shown);
    // Cleared so that the check below shows whether a second menu opened.
    shown = nullptr;
    closeNextMenu(&shownAt, &shown);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QCOMPARE(doubleClicked.count(), 1);
    // Fires the pending timer; it finds no popup, so shown stays null.
    QCoreApplication::processEvents();
    QVERIFY(!shown);

    // A real double click reports one too.
    QMouseEvent dclick(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(button->mapToGlobal(QPoint(3, 3))),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &dclick);
    QCOMPARE(doubleClicked.count(), 2);
    QVERIFY(dclick.isAccepted());

    // Once the interval has passed since the click that opened the menu, a
    // click opens it again.
    QApplication::setDoubleClickInterval(0);
    QElapsedTimer since;
    since.start();
    QTRY_VERIFY(since.elapsed() > 1);
    closeNextMenu(&shownAt, &shown);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QVERIFY(shown);
    QCOMPARE(doubleClicked.count(), 2);
    QApplication::setDoubleClickInterval(interval);
}

void tst_MarlMainTitleBar::systemMenuButtonRightToLeft()
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    // In a right-to-left layout the menu is aligned to the button's right edge instead of its left
    // edge.
    window.setLayoutDirection(Qt::RightToLeft);
    auto *button = new CMarlSystemMenu(&window);
    button->move(250, 30);
    QMenu menu;
    // The long text makes the menu wider than the button, so right alignment gives a different
    // position from left alignment.
    menu.addAction(QStringLiteral("A rather long entry"));
    button->setMenu(&menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPoint shownAt;
    closeNextMenu(&shownAt);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // The menu's right edge lines up with the button's.
    const QPoint bottomRight = button->mapToGlobal(QPoint(button->width() - 1, button->height() - 1));
    // With the button's bottom-right corner at (x, y) on screen and a menu w wide, the menu starts
    // at x - w + 1, so its last column is x, and its top is at y + 1.
    QCOMPARE(shownAt, QPoint(bottomRight.x() - menu.sizeHint().width() + 1, bottomRight.y() + 1));
}

void tst_MarlMainTitleBar::systemMenuButtonInInactiveWindow()
{
    QWidget window;
    auto *button = new CMarlSystemMenu(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Renders the button into a transparent image and samples pixel (4, 4) as the icon's colour.
    const auto iconColour = [button]() {
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        button->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.pixelColor(4, 4);
    };

    QApplication::setActiveWindow(&window);
    // The platform may refuse activation, so the colour in an active window is checked only when
    // activation took effect.
    if (QApplication::activeWindow() == &window) {
        QCOMPARE(iconColour(), QColor::fromRgba(Style::SystemMenuColour));
    }
    QApplication::setActiveWindow(nullptr);
    QVERIFY(QApplication::activeWindow() != &window);
    const QColor faded = iconColour();
    QCOMPARE(faded.blue(), 255);
    // Inactive, the icon is drawn at about half alpha. The ±1 allows for rounding when pixelColor
    // converts the premultiplied pixel back.
    QVERIFY(qAbs(faded.alpha() - 128) <= 1);
}

// QTEST_MAIN creates the QApplication. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(tst_MarlMainTitleBar)
#include "tst_marlmaintitlebar.moc"
