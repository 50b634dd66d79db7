// The small selectors of the widget set: menu button, option group and the
// slider with end icons.

#include "widgets/marlmenubutton.h"
#include "widgets/marloptiongroup.h"
#include "widgets/marlslider.h"
#include "widgets/marlstylevalues.h"

#include "marlinputteststyle.h"
#include "marlpopupdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Assumes initTestCase has already installed a CMarlInputTestStyle. The static_cast does not check
// the type.
CMarlInputTestStyle *testStyle()
{
    return static_cast<CMarlInputTestStyle *>(QApplication::style());
}

// Keeps the last dot-separated part of each segment's role, so
// "marl.commonuilibrary.button.optiongroup.first" becomes "first".
QStringList rolesOf(const CMarlOptionGroup &group)
{
    QStringList roles;
    for (int i = 0; i < group.count(); ++i)
        roles.append(group.button(i)->property(MarlStyleRoleProperty).toString().section(QLatin1Char('.'), -1));
    return roles;
}

// The fill colour plays no part in the checks. Only the size is compared or used for the slider's
// end icons.
QPixmap solid(const QSize &size)
{
    QPixmap picture(size);
    picture.fill(Qt::darkGreen);
    return picture;
}

} // namespace

class tst_MarlSelectors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // Menu button.
    void menuButtonRoles();
    void menuButtonWithoutMenuIgnoresClicks();
    void menuButtonWithOneAction();
    void menuButtonChoosing_data();
    void menuButtonChoosing();
    void menuButtonKeepsActionForEmptyMenu();
    void menuButtonForgetsDestroyedAction();
    void menuButtonSize();
    void menuButtonArrowSide_data();
    void menuButtonArrowSide();

    // Option group.
    void groupWithoutSegments_data();
    void groupWithoutSegments();
    void groupGrowsAndShrinks();
    void groupIgnoresCountsBelowTwo();
    void groupSelection();
    void groupIsOneTabStop();
    void groupHandsItsStyleToSegments();

    // Slider.
    void sliderProperties();
    void sliderWithoutIconsIsPlain();
    void sliderIconPresses_data();
    void sliderIconPresses();
};

void tst_MarlSelectors::initTestCase()
{
    // QApplication takes ownership of the style, and testStyle() reads it back later.
    QApplication::setStyle(new CMarlInputTestStyle);
    // Menu animation and fade are switched off so popups appear without an animated effect while
    // the tests drive them.
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
}

void tst_MarlSelectors::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlSelectors::menuButtonRoles()
{
    CMarlMenuButton button;
    QCOMPARE(button.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.button.menu"));
    QCOMPARE(button.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.button.menu.label"));
    // Mouse tracking and WA_Hover are expected on a new menu button, which starts with no menu and
    // no current action.
    QVERIFY(button.hasMouseTracking());
    QVERIFY(button.testAttribute(Qt::WA_Hover));
    QVERIFY(!button.menu());
    QVERIFY(!button.currentAction());
}

void tst_MarlSelectors::menuButtonWithoutMenuIgnoresClicks()
{
    CMarlMenuButton button;
    button.resize(100, 20);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy popup(&button, &CMarlMenuButton::aboutToPopup);
    QSignalSpy changed(&button, &CMarlMenuButton::selectionChanged);
    // Without a menu, a click neither announces a popup nor changes the selection.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(popup.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void tst_MarlSelectors::menuButtonWithOneAction()
{
    CMarlMenuButton button;
    QMenu menu;
    QAction *only = menu.addAction(QStringLiteral("Only"));
    button.setMenu(&menu);
    // Setting a menu makes its first action current.
    QCOMPARE(button.currentAction(), only);
    button.resize(100, 20);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy popup(&button, &CMarlMenuButton::aboutToPopup);
    QSignalSpy changed(&button, &CMarlMenuButton::selectionChanged);

    CPopupDriver driver;
    QTest::mouseClick(&button, Qt::LeftButton);
    // Lets any popup the click queued come up before the counts are read.
    QCoreApplication::processEvents();
    QCOMPARE(popup.count(), 1);
    // With a single action the click still emits aboutToPopup, but the driver sees no popup shown
    // and the selection stays the same.
    QCOMPARE(driver.popups, 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(button.currentAction(), only);

    // Other buttons are not for the menu.
    QTest::mouseClick(&button, Qt::RightButton);
    QCOMPARE(popup.count(), 1);
}

void tst_MarlSelectors::menuButtonChoosing_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void tst_MarlSelectors::menuButtonChoosing()
{
    QFETCH(bool, choose);

    QWidget window;
    auto *button = new CMarlMenuButton(&window);
    QMenu menu;
    QAction *first = menu.addAction(QStringLiteral("Daily"));
    QAction *second = menu.addAction(QStringLiteral("Weekly"));
    menu.addAction(QStringLiteral("Monthly"));
    button->setMenu(&menu);
    QCOMPARE(button->menu(), &menu);
    QCOMPARE(button->currentAction(), first);
    button->setGeometry(100, 100, 120, 24);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy popup(button, &CMarlMenuButton::aboutToPopup);
    QSignalSpy changed(button, &CMarlMenuButton::selectionChanged);

    // The callback receives the shown menu. It also checks that aboutToPopup was emitted before
    // the menu appeared.
    CPopupDriver driver([&](QMenu *shown) {
        QCOMPARE(popup.count(), 1);
        if (choose)
            CPopupDriver::choose(shown, second);
        else
            shown->close();
    });
    // Returns after the driver has chosen an action or closed the menu.
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(driver.popups, 1);
    const QSize hint = menu.sizeHint();
    const QPoint centre = button->mapToGlobal(button->rect().center());
    // The same centring rule as the secondary button: the menu's sizeHint halved and subtracted
    // from the button's global centre.
    QCOMPARE(driver.position, QPoint(centre.x() - hint.width() / 2, centre.y() - hint.height() / 2));
    QCOMPARE(changed.count(), choose ? 1 : 0);
    // A cancelled menu keeps the first action current.
    QCOMPARE(button->currentAction(), choose ? second : first);
}

void tst_MarlSelectors::menuButtonKeepsActionForEmptyMenu()
{
    CMarlMenuButton button;
    QMenu full;
    QAction *action = full.addAction(QStringLiteral("Kept"));
    button.setMenu(&full);
    QMenu empty;
    QSignalSpy changed(&button, &CMarlMenuButton::selectionChanged);
    // Switching to an empty menu keeps the previous current action rather than clearing it.
    button.setMenu(&empty);
    QCOMPARE(button.menu(), &empty);
    QCOMPARE(button.currentAction(), action);

    QAction other(QStringLiteral("Other"));
    // Setting the action directly emits no selectionChanged. Choosing from the menu does, as the
    // choosing test shows.
    button.setCurrentAction(&other);
    QCOMPARE(button.currentAction(), &other);
    QCOMPARE(changed.count(), 0);
}

void tst_MarlSelectors::menuButtonForgetsDestroyedAction()
{
    CMarlMenuButton button;
    auto *menu = new QMenu;
    menu->addAction(QStringLiteral("A rather long action text"));
    button.setMenu(menu);
    // The action belongs to the menu and is deleted with it, so the button must drop both its menu
    // and its current action.
    delete menu;
    QVERIFY(!button.menu());
    QVERIFY(!button.currentAction());
    const QSize placeholder = button.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("XXXX"));
    // With no action the size is the "XXXX" placeholder alone, with no indicator width added.
    QCOMPARE(button.sizeHint(), placeholder);
    button.resize(80, 20);
    button.grab(); // paints without an action or a menu
}

void tst_MarlSelectors::menuButtonSize()
{
    CMarlMenuButton button;
    QMenu menu;
    menu.addAction(QStringLiteral("&Weekly"));
    menu.addAction(QString());
    button.setMenu(&menu);
    const QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("&Weekly"));
    // TextShowMnemonic measures "&Weekly" without counting the ampersand as a visible character.
    // The width gains MenuIndicatorWidth and the height stays the text height.
    QCOMPARE(button.sizeHint(), QSize(text.width() + CMarlInputTestStyle::MenuIndicatorWidth, text.height()));
    QCOMPARE(button.minimumSizeHint(), button.sizeHint());

    // An empty text measures the placeholder.
    button.setCurrentAction(menu.actions().at(1));
    const QSize placeholder = button.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("XXXX"));
    QCOMPARE(button.sizeHint().width(), placeholder.width() + CMarlInputTestStyle::MenuIndicatorWidth);
}

void tst_MarlSelectors::menuButtonArrowSide_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("left to right") << int(Qt::LeftToRight);
    QTest::newRow("right to left") << int(Qt::RightToLeft);
}

void tst_MarlSelectors::menuButtonArrowSide()
{
    QFETCH(int, direction);

    CMarlMenuButton button;
    QMenu menu;
    menu.addAction(QStringLiteral("Daily"));
    button.setMenu(&menu);
    button.setLayoutDirection(Qt::LayoutDirection(direction));
    button.resize(120, 24);
    button.grab();
    // The style records the arrow rectangle while grab() paints.
    const QRect arrow = testStyle()->lastArrowRect;
    QCOMPARE(arrow.size(), QSize(CMarlInputTestStyle::MenuIndicatorWidth, 24));
    // The arrow sits at the trailing edge: at x = 120 minus MenuIndicatorWidth left to right, and
    // at x = 0 right to left.
    QCOMPARE(arrow.left(), direction == Qt::LeftToRight ? 120 - CMarlInputTestStyle::MenuIndicatorWidth : 0);
}

void tst_MarlSelectors::groupWithoutSegments_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
}

void tst_MarlSelectors::groupWithoutSegments()
{
    QFETCH(int, count);

    // Counts of 0 and 1 create no segments, and the index is -1.
    CMarlOptionGroup group(nullptr, count);
    QCOMPARE(group.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.optiongroup"));
    QCOMPARE(group.count(), 0);
    QCOMPARE(group.currentIndex(), -1);
    QVERIFY(!group.button(0));
    QVERIFY(!group.button(-1));
    // Clicking a segment that does not exist must do nothing.
    group.clickButton(0);

    // Growing from nothing creates first, middle and last.
    QSignalSpy selected(&group, &CMarlOptionGroup::selected);
    group.setButtonCount(3);
    QCOMPARE(group.count(), 3);
    QCOMPARE(rolesOf(group), (QStringList{QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("last")}));
    QCOMPARE(group.button(0)->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.button.optiongroup.first"));
    // Segments created by growing from nothing start with none checked and emit nothing.
    QCOMPARE(group.currentIndex(), -1);
    QCOMPARE(selected.count(), 0);
    group.clickButton(2);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 2);
}

void tst_MarlSelectors::groupGrowsAndShrinks()
{
    CMarlOptionGroup group(nullptr, 2);
    // A group built with segments starts with the first one checked.
    QCOMPARE(group.currentIndex(), 0);
    QPointer<QAbstractButton> oldLast = group.button(1);
    group.setButtonCount(4);
    QCOMPARE(rolesOf(group), (QStringList{QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("middle"),
                                          QStringLiteral("last")}));
    // Growing keeps the existing buttons and appends new ones. Roles are reassigned by position,
    // so the old last segment becomes a middle one at index 1.
    QCOMPARE(group.button(1), oldLast.data());
    for (int i = 0; i < 4; ++i) {
        QAbstractButton *segment = group.button(i);
        QVERIFY(segment->isCheckable());
        QVERIFY(segment->autoExclusive());
        QCOMPARE(segment->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(segment->parentWidget(), &group);
    }

    QPointer<QAbstractButton> third = group.button(2);
    QPointer<QAbstractButton> fourth = group.button(3);
    // Shrinking deletes segments from the end. The QPointers to them become null, and index 1
    // takes the "last" role again.
    group.setButtonCount(2);
    QCOMPARE(group.count(), 2);
    QVERIFY(!third);
    QVERIFY(!fourth);
    QCOMPARE(rolesOf(group), (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
    QCOMPARE(group.button(1), oldLast.data());
    QVERIFY(!group.button(2));
}

void tst_MarlSelectors::groupIgnoresCountsBelowTwo()
{
    CMarlOptionGroup group(nullptr, 3);
    // Counts below two are ignored whether they come from 1, 0 or a negative number.
    group.setButtonCount(1);
    QCOMPARE(group.count(), 3);
    group.setButtonCount(0);
    group.setButtonCount(-4);
    QCOMPARE(group.count(), 3);
    QCOMPARE(rolesOf(group), (QStringList{QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("last")}));
}

void tst_MarlSelectors::groupSelection()
{
    CMarlOptionGroup group(nullptr, 3);
    QVERIFY(group.button(0)->isChecked());
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QSignalSpy selected(&group, &CMarlOptionGroup::selected);

    QTest::mouseClick(group.button(2), Qt::LeftButton);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 2);
    QCOMPARE(group.currentIndex(), 2);
    QVERIFY(!group.button(0)->isChecked());
    QVERIFY(!group.button(1)->isChecked());

    group.clickButton(1);
    QCOMPARE(selected.last().at(0).toInt(), 1);
    QCOMPARE(group.currentIndex(), 1);
    // Index 7 is out of range, so no signal is emitted and the count stays at 2.
    group.clickButton(7);
    QCOMPARE(selected.count(), 2);

    // A segment added later reports its own index.
    group.setButtonCount(4);
    group.clickButton(3);
    QCOMPARE(selected.last().at(0).toInt(), 3);
    QCOMPARE(group.currentIndex(), 3);
}

void tst_MarlSelectors::groupIsOneTabStop()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    auto *group = new CMarlOptionGroup(&window, 3);
    auto *after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(group);
    layout->addWidget(after);
    // The group itself is the tab stop, while its segments take only click focus.
    QCOMPARE(group->focusPolicy(), Qt::TabFocus);
    group->clickButton(1);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), before);

    // Tab enters the group on its checked segment.
    QTest::keyClick(before, Qt::Key_Tab);
    // Focus enters the group on its checked segment rather than on the first one.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(group->button(1)));
    // Tab again leaves it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), after);
    // Back into it, then Shift+Tab leaves it at once.
    QTest::keyClick(after, Qt::Key_Backtab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(group->button(1)));
    // Shift+Tab from inside the group goes straight back to the widget before it, without stepping
    // through other segments.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), before);
}

void tst_MarlSelectors::groupHandsItsStyleToSegments()
{
    CMarlInputTestStyle own;
    CMarlOptionGroup group(nullptr, 2);
    // Segments follow the application style until the group is given its own.
    QCOMPARE(group.button(0)->style(), QApplication::style());

    group.setStyle(&own);
    QCOMPARE(group.button(0)->style(), static_cast<QStyle *>(&own));
    QCOMPARE(group.button(1)->style(), static_cast<QStyle *>(&own));
    group.setButtonCount(3);
    // A segment added after setStyle also receives the group's style.
    QCOMPARE(group.button(2)->style(), static_cast<QStyle *>(&own));
}

void tst_MarlSelectors::sliderProperties()
{
    CMarlSlider slider;
    QCOMPARE(slider.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.slider"));
    QVERIFY(slider.minimumIcon().isNull());
    QVERIFY(slider.maximumIcon().isNull());
    // Setting through the property system proves "minimumIcon" is a writable property taking a
    // QPixmap.
    slider.setProperty("minimumIcon", solid(QSize(8, 8)));
    slider.setMaximumIcon(solid(QSize(9, 7)));
    // The style reads them through the property system.
    QCOMPARE(slider.property("minimumIcon").value<QPixmap>().size(), QSize(8, 8));
    QCOMPARE(slider.property("maximumIcon").value<QPixmap>().size(), QSize(9, 7));
}

void tst_MarlSelectors::sliderWithoutIconsIsPlain()
{
    QWidget window;
    auto *marl = new CMarlSlider(&window);
    auto *plain = new QSlider(&window);
    // Both sliders get identical ranges, values and sizes, so without end icons a click at the
    // same point must give the same value.
    for (QSlider *slider : {static_cast<QSlider *>(marl), plain}) {
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        slider->resize(200, 30);
    }
    plain->move(0, 40);
    window.resize(220, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // These are the same points that hit the end icons in sliderIconPresses.
    const QPoint points[] = {QPoint(8, 22), QPoint(192, 8), QPoint(60, 15)};
    for (const QPoint &at : points) {
        QTest::mouseClick(marl, Qt::LeftButton, {}, at);
        QTest::mouseClick(plain, Qt::LeftButton, {}, at);
        QCOMPARE(marl->value(), plain->value());
    }
}

void tst_MarlSelectors::sliderIconPresses_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("value"); // -1: neither end

    const QSize wide(200, 30);
    QTest::newRow("minimum icon") << int(Qt::LeftToRight) << wide << QPoint(8, 22) << 0;
    QTest::newRow("maximum icon") << int(Qt::LeftToRight) << wide << QPoint(192, 8) << 100;
    QTest::newRow("minimum icon, right to left") << int(Qt::RightToLeft) << wide << QPoint(192, 22) << 0;
    QTest::newRow("maximum icon, right to left") << int(Qt::RightToLeft) << wide << QPoint(8, 8) << 100;
    // The rows expect the minimum at the right and the maximum at the left in right-to-left
    // layouts, so the left-to-right minimum spot hits neither icon.
    QTest::newRow("bottom-left corner right to left") << int(Qt::RightToLeft) << wide << QPoint(8, 22) << -1;
    // -2: both icons cover the press.
    QTest::newRow("overlap: maximum wins") << int(Qt::LeftToRight) << QSize(12, 12) << QPoint(5, 5) << -2;
}

void tst_MarlSelectors::sliderIconPresses()
{
    QFETCH(int, direction);
    QFETCH(QSize, size);
    QFETCH(QPoint, press);
    QFETCH(int, value);

    QWidget window;
    auto *slider = new CMarlSlider(&window);
    slider->setOrientation(Qt::Horizontal);
    slider->setLayoutDirection(Qt::LayoutDirection(direction));
    slider->setRange(0, 100);
    slider->setValue(50);
    slider->setMinimumIcon(solid(QSize(16, 16)));
    slider->setMaximumIcon(solid(QSize(16, 16)));
    // A minimum size is set along with the resize, and the size check after showing confirms the
    // slider really has the requested size.
    slider->setMinimumSize(size);
    slider->resize(size);
    window.resize(240, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(slider->size(), size);

    QSignalSpy changed(slider, &QSlider::valueChanged);
    QTest::mouseClick(slider, Qt::LeftButton, {}, press);
    if (value >= 0) {
        QCOMPARE(slider->value(), value);
        // The first emitted value must already be the end value, with no intermediate steps.
        QCOMPARE(changed.first().at(0).toInt(), value);
    } else if (value == -2) {
        // Both icons cover the press: the minimum is set, then the maximum.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toInt(), 0);
        QCOMPARE(changed.at(1).at(0).toInt(), 100);
    } else {
        // Not on an icon: no jump to either end.
        QVERIFY(slider->value() != 0);
        QVERIFY(slider->value() != 100);
    }
}

QTEST_MAIN(tst_MarlSelectors)
#include "tst_marlselectors.moc"
