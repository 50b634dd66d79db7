/*
 * Tests the combo box with its popup delegate and its tooltip for elided rows, as well as the
 * combo box button with its menu. The input test style installed in initTestCase records the last
 * combo label it drew, which testStyle reads back. Combo, menu and tooltip animations are turned
 * off so popups open and close without fades. ComboWindow sets the combo box between two line
 * edits so Tab in the popup can be checked against the focus order. The button tests read from
 * CPopupDriver how many menus opened, which menu and where, and hand it a function that acts on
 * the open menu.
 */
#include "widgets/comboboxmenu.h"
#include "widgets/marlcombobox.h"
#include "widgets/marlcomboboxbutton.h"
#include "widgets/marllistpopupdelegate.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltooltiplabel.h"

#include "marlinputteststyle.h"
#include "marlpopupdriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

CMarlInputTestStyle *testStyle()
{
    // The cast holds only while the style from initTestCase is installed.
    return static_cast<CMarlInputTestStyle *>(QApplication::style());
}

// A window with a line edit, the combo box and another line edit, in this
// focus order.
struct ComboWindow
{
    // Declared first so the window exists before the members below take it as their parent;
    // members are built in declaration order.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    CMarlComboBox *combo = new CMarlComboBox(&window);
    QLineEdit *after = new QLineEdit(&window);

    ComboWindow()
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(combo);
        layout->addWidget(after);
        // Three items, so row 2 is "French".
        combo->addItems({QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("French")});
        window.show();
        // Activation lets qWaitForWindowActive succeed and lets keyboard focus move between the
        // three widgets.
        window.activateWindow();
    }
};

} // namespace

class tst_MarlComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void comboRoles();
    void hintTextWhileNoItemIsCurrent();
    void tabInPopupCommits_data();
    void tabInPopupCommits();
    void tabWithoutCurrentRowChangesNothing();
    void popupRowHeight();
    void popupSeparatorLines();
    void popupTipForElidedRow();

    void buttonRoleAndSize();
    void buttonIgnoresUselessPresses_data();
    void buttonIgnoresUselessPresses();
    void choosingAnAction_data();
    void choosingAnAction();
    void menuWidthAndSubMenus();
    void menuItemsSpanThePopupWidth();
};

void tst_MarlComboBox::initTestCase()
{
    QApplication::setStyle(new CMarlInputTestStyle);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
}

void tst_MarlComboBox::cleanup()
{
    // The shared tooltip label is a top-level window. Deleting it keeps it from failing the check
    // that no top-level widget is left.
    delete CMarlToolTipLabel::instance();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlComboBox::comboRoles()
{
    CMarlComboBox combo;
    QCOMPARE(combo.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.combobox"));
    QCOMPARE(combo.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.combobox.frame.text"));
    QVERIFY(combo.testAttribute(Qt::WA_Hover));
    QAbstractItemView *view = combo.view();
    QCOMPARE(view->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.listpopup.view"));
    QCOMPARE(view->property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.listpopup.view.text"));
    QVERIFY(qobject_cast<CMarlListPopupDelegate *>(view->itemDelegate()));
    // The view sits inside the popup's frame widget, which has its own style role.
    QVERIFY(view->parentWidget());
    QCOMPARE(view->parentWidget()->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.listpopup.view.frame"));
    QCOMPARE(combo.hintText(), QString());
}

void tst_MarlComboBox::hintTextWhileNoItemIsCurrent()
{
    CMarlComboBox combo;
    combo.addItems({QStringLiteral("English"), QStringLiteral("German")});
    combo.setHintText(QStringLiteral("Choose a language"));
    QCOMPARE(combo.property("hintText").toString(), QStringLiteral("Choose a language"));

    // With index -1 nothing is current; grab paints the combo box so the style records the hint
    // text as the label.
    combo.setCurrentIndex(-1);
    combo.grab();
    QCOMPARE(testStyle()->lastComboLabel, QStringLiteral("Choose a language"));

    combo.setCurrentIndex(1);
    combo.grab();
    QCOMPARE(testStyle()->lastComboLabel, QStringLiteral("German"));
}

void tst_MarlComboBox::tabInPopupCommits_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusMovesOn");
    // Both keys commit the highlighted row, but only Tab moves focus on to the next line edit;
    // Backtab leaves it on the combo box.
    QTest::newRow("tab") << int(Qt::Key_Tab) << true;
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << false;
}

void tst_MarlComboBox::tabInPopupCommits()
{
    QFETCH(int, key);
    QFETCH(bool, focusMovesOn);

    ComboWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.combo->setFocus();
    QSignalSpy changed(w.combo, &QComboBox::currentIndexChanged);
    w.combo->showPopup();
    QAbstractItemView *view = w.combo->view();
    QTRY_VERIFY(view->isVisible());
    // This only highlights row 2 in the view; the combo box's index changes when the key commits
    // it.
    view->setCurrentIndex(view->model()->index(2, 0));

    QTest::keyClick(view, Qt::Key(key));

    QCOMPARE(w.combo->currentIndex(), 2);
    // Committing emits exactly one change, so the key does not commit twice.
    QCOMPARE(changed.count(), 1);
    QTRY_VERIFY(!view->window()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), focusMovesOn ? static_cast<QWidget *>(w.after)
                                                           : static_cast<QWidget *>(w.combo));
}

void tst_MarlComboBox::tabWithoutCurrentRowChangesNothing()
{
    ComboWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.combo->setCurrentIndex(-1);
    w.combo->setFocus();
    w.combo->showPopup();
    QAbstractItemView *view = w.combo->view();
    QTRY_VERIFY(view->isVisible());
    // With no current row in the view, Tab has nothing to commit.
    view->setCurrentIndex(QModelIndex());

    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(w.combo->currentIndex(), -1);
    // Closes the popup that Tab left open.
    w.combo->hidePopup();
}

void tst_MarlComboBox::popupRowHeight()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Row")));
    CMarlListPopupDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 150, 10);

    QFont small = QApplication::font();
    small.setPixelSize(6);
    option.fontMetrics = QFontMetrics(small);
    // A 6 px font gives the 19 px row height, while a 40 px font gives the font's own height. The
    // width is always the option's 150.
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(150, 19));

    QFont large = QApplication::font();
    large.setPixelSize(40);
    option.fontMetrics = QFontMetrics(large);
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(150, option.fontMetrics.height()));
    // An invalid index gets an empty size.
    QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(0, 0));
}

void tst_MarlComboBox::popupSeparatorLines()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("First")));
    model.appendRow(new QStandardItem(QStringLiteral("Second")));
    CMarlListPopupDelegate delegate;

    // The separator colour reaches the delegate through the AlternateBase palette role.
    const QColor separator(10, 200, 30);
    const auto paintRow = [&](int row) {
        QImage image(120, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled;
        option.palette.setColor(QPalette::AlternateBase, separator);
        option.fontMetrics = QFontMetrics(QApplication::font());
        delegate.paint(&painter, option, model.index(row, 0));
        return image;
    };
    const QImage first = paintRow(0);
    const QImage second = paintRow(1);
    // The first row has no line at its top.
    QVERIFY(QColor(first.pixel(60, 0)) != separator);
    QCOMPARE(QColor(second.pixel(0, 0)), separator);
    // The second row's line spans its full width, from x 0 to x 119, at y 0 and is one pixel high,
    // because y 1 is not the separator colour.
    QCOMPARE(QColor(second.pixel(119, 0)), separator);
    QVERIFY(QColor(second.pixel(60, 1)) != separator);
}

void tst_MarlComboBox::popupTipForElidedRow()
{
    QWidget window;
    auto *combo = new CMarlComboBox(&window);
    combo->addItems({QStringLiteral("Short"),
                     QStringLiteral("A language name far too long for the popup list to show at once")});
    // The fixed width of 120 together with this policy keeps the combo box too narrow for the long
    // item.
    combo->setFixedWidth(120);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // The popup is as wide as the combo box, so the long row is elided.
    view->window()->resize(120, view->window()->height());

    // Sends a ToolTip help event at a row's centre to the viewport, as hovering there would.
    const auto request = [view](int row) {
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
    };
    request(1);
    QVERIFY(CMarlToolTipLabel::instance());
    // The long row is elided, so its tooltip shows the full text.
    QCOMPARE(CMarlToolTipLabel::instance()->text(), combo->itemText(1));
    request(0);
    // The short row fits, so either no label exists or it is hidden.
    QTRY_VERIFY(!CMarlToolTipLabel::instance() || !CMarlToolTipLabel::instance()->isVisible());
    combo->hidePopup();
}

void tst_MarlComboBox::buttonRoleAndSize()
{
    CMarlComboBoxButton button;
    QCOMPARE(button.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.button.combomenu"));
    QVERIFY(button.textAutoUpdate());
    QVERIFY(button.menu());
    // The menu is the button's child and is destroyed with it.
    QCOMPARE(button.menu()->parent(), &button);
    QCOMPARE(button.menu()->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.menu.combobox"));
    QVERIFY(!button.menu()->subMenu());

    button.setText(QStringLiteral("Typical installation"));
    QStyleOptionComboBox option;
    option.initFrom(&button);
    option.currentText = button.text();
    const QSize text = button.fontMetrics().boundingRect(button.text()).size();
    // The size hint is the style's combo box size around the text's bounding box; the minimum uses
    // a placeholder of "XXX" instead.
    QCOMPARE(button.sizeHint(), button.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &button));
    const QSize placeholder = button.fontMetrics().boundingRect(QStringLiteral("XXX")).size();
    QCOMPARE(button.minimumSizeHint(),
             button.style()->sizeFromContents(QStyle::CT_ComboBox, &option, placeholder, &button));
    QVERIFY(button.minimumSizeHint().width() < button.sizeHint().width());
}

void tst_MarlComboBox::buttonIgnoresUselessPresses_data()
{
    QTest::addColumn<bool>("withActions");
    QTest::addColumn<int>("button");
    // An empty menu has nothing to show. Right and middle presses are ignored even when actions
    // exist.
    QTest::newRow("empty menu, left") << false << int(Qt::LeftButton);
    QTest::newRow("right press") << true << int(Qt::RightButton);
    QTest::newRow("middle press") << true << int(Qt::MiddleButton);
}

void tst_MarlComboBox::buttonIgnoresUselessPresses()
{
    QFETCH(bool, withActions);
    QFETCH(int, button);

    CMarlComboBoxButton combo;
    combo.setText(QStringLiteral("Typical"));
    if (withActions)
        combo.menu()->addAction(QStringLiteral("Custom"));
    combo.resize(150, 27);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QSignalSpy pressed(&combo, &QAbstractButton::pressed);
    QSignalSpy clicked(&combo, &QAbstractButton::clicked);

    // Created before the click so it sees any popup the click would open.
    CPopupDriver driver;
    QTest::mouseClick(&combo, Qt::MouseButton(button), {}, QPoint(20, 10));
    QCoreApplication::processEvents();
    QCOMPARE(driver.popups, 0);
    QCOMPARE(combo.text(), QStringLiteral("Typical"));
    // An ignored press emits neither pressed nor clicked.
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(clicked.count(), 0);
}

void tst_MarlComboBox::choosingAnAction_data()
{
    QTest::addColumn<bool>("autoUpdate");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("text");
    // The text changes only when an action is chosen and auto update is on.
    QTest::newRow("chosen, auto update") << true << true << QStringLiteral("Custom");
    QTest::newRow("chosen, no auto update") << false << true << QStringLiteral("Typical");
    QTest::newRow("cancelled") << true << false << QStringLiteral("Typical");
}

void tst_MarlComboBox::choosingAnAction()
{
    QFETCH(bool, autoUpdate);
    QFETCH(bool, choose);
    QFETCH(QString, text);

    QWidget window;
    auto *combo = new CMarlComboBoxButton(&window);
    combo->setText(QStringLiteral("Typical"));
    combo->setTextAutoUpdate(autoUpdate);
    QCOMPARE(combo->property("textAutoUpdate").toBool(), autoUpdate);
    combo->menu()->addAction(QStringLiteral("Typical"));
    QAction *custom = combo->menu()->addAction(QStringLiteral("Custom"));
    combo->setGeometry(20, 20, 150, 27);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(combo, &QAbstractButton::clicked);

    // Runs while the menu is open, either choosing "Custom" or closing it without a choice.
    CPopupDriver driver([&](QMenu *menu) {
        if (choose)
            CPopupDriver::choose(menu, custom);
        else
            menu->close();
    });
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(20, 10));

    QCOMPARE(driver.popups, 1);
    QCOMPARE(driver.seen.data(), static_cast<QMenu *>(combo->menu()));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QRect popup = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxListBoxPopup, combo);
    // The menu opens at the bottom-left of the style's popup rect, in global coordinates.
    QCOMPARE(driver.position, combo->mapToGlobal(popup.bottomLeft()));
    QCOMPARE(combo->text(), text);
    // Choosing from the menu does not emit clicked.
    QCOMPARE(clicked.count(), 0);
}

void tst_MarlComboBox::menuWidthAndSubMenus()
{
    CMarlComboBoxButton button;
    button.resize(230, 27);
    CComboBoxMenu *menu = button.menu();
    menu->addAction(QStringLiteral("One"));
    QStyleOptionComboBox option;
    option.initFrom(&button);
    option.rect = button.rect();
    const int popupWidth = menu->style()
                               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup,
                                                &button)
                               .width();
    // The top menu is exactly as wide as the button's popup rect; its minimum size hint matches.
    QCOMPARE(menu->sizeHint().width(), popupWidth);
    QCOMPARE(menu->minimumSizeHint(), menu->sizeHint());

    // A sub-menu takes the role, is marked and keeps its own width.
    auto *sub = new QMenu(QStringLiteral("More"), menu);
    sub->addAction(QStringLiteral("A rather long entry of the sub-menu"));
    menu->addMenu(sub);
    QCOMPARE(sub->property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.menu.combobox"));
    QVERIFY(sub->property("subMenu").toBool());

    auto *own = new CComboBoxMenu(menu);
    own->addAction(QStringLiteral("Entry"));
    menu->addMenu(own);
    QVERIFY(own->subMenu());
    // A CComboBoxMenu used as a sub-menu falls back to QMenu's own width.
    QCOMPARE(own->sizeHint().width(), own->QMenu::sizeHint().width());

    // A menu without a parent keeps its own width too.
    CComboBoxMenu alone;
    alone.addAction(QStringLiteral("Entry"));
    QCOMPARE(alone.sizeHint(), alone.QMenu::sizeHint());
}

// The menu is as wide as the button's pop-up, and so are its items: a menu
// widened only through its size hint leaves the part right of its items
// unpainted.
void tst_MarlComboBox::menuItemsSpanThePopupWidth()
{
    QWidget window;
    auto *combo = new CMarlComboBoxButton(&window);
    combo->setText(QStringLiteral("One"));
    QAction *one = combo->menu()->addAction(QStringLiteral("One"));
    combo->menu()->addAction(QStringLiteral("Two"));
    combo->setGeometry(20, 20, 260, 27);
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const int popupWidth = combo->style()
                               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, combo)
                               .width();
    // Well over 200 pixels, so the pop-up is clearly wider than the two short entries need.
    QVERIFY(popupWidth > 200);

    int menuWidth = 0;
    QRect item;
    // Reads the width and item geometry while the menu is open, then closes it so the click
    // returns.
    CPopupDriver driver([&](QMenu *menu) {
        menuWidth = menu->width();
        item = menu->actionGeometry(one);
        menu->close();
    });
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(driver.popups, 1);
    // The width is set as the menu's minimum, not only through its size hint.
    QCOMPARE(combo->menu()->minimumWidth(), popupWidth);
    QCOMPARE(menuWidth, popupWidth);
    // Only the menu's frame and margins lie beside the items.
    const QStyle *style = combo->menu()->style();
    const int edge = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, combo->menu())
                     + style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, combo->menu());
    const QMargins margins = combo->menu()->contentsMargins();
    // For example, with a popup 240 wide, an edge of 3 and no contents margins, each item would be
    // 240 - 6 = 234 wide.
    QCOMPARE(item.width(), menuWidth - 2 * edge - margins.left() - margins.right());
}

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed for the
// Q_OBJECT class in this file.
QTEST_MAIN(tst_MarlComboBox)
#include "tst_marlcombobox.moc"
