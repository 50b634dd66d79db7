// Complex controls by role and their sub-control rectangles, probed pixel by
// pixel on pictures of solid colours: title bars, caption and gradient tool
// buttons, combo boxes, scroll bars (full and mini) and sliders.

#include "drawingtestsupport.h"
#include "styletestsupport.h"

#include <QApplication>
#include <QSlider>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

using styletest::render;
using styletest::roleWidget;
using styletest::sameColour;

namespace {

// Words that build scroll bar picture names. The scroll bar rows' expected lists use indices into
// this table: 0 normal, 1 pressed, 2 hover, 3 disabled.
const char *const kStateWords[] = {"normal", "pressed", "hover", "disabled"};

// Returns a pixmap of one colour, 10 by 10 unless a size is given. The tests use it for icons, so
// that every drawn icon pixel can be matched against a single colour.
QPixmap solid(const QColor &colour, QSize size = QSize(10, 10))
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

// Each *_data slot fills the rows that QtTest feeds to the slot of the same name. All the tests
// draw through one style that was built over a root of solid-colour pictures, so each picture can
// be recognised by its colour.
class tst_MarlStyleComplex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void titleBar_data();
    void titleBar();
    void mainTitleBarIcon();
    void captionButton_data();
    void captionButton();
    void gradientToolButton();
    void comboBox_data();
    void comboBox();
    void comboBoxEditField();

    void scrollBarParts_data();
    void scrollBarParts();
    void miniScrollBar_data();
    void miniScrollBar();
    void miniScrollBarDrawing();

    void sliderParts_data();
    void sliderParts();
    void sliderTicks_data();
    void sliderTicks();
    void sliderEndIcons();
    void videoSliderFill_data();
    void videoSliderFill();

private:
    // Paints the complex control with the test style into an image of the given size. A pixel that
    // the style leaves alone keeps whatever render gives it.
    QImage drawComplex(QStyle::ComplexControl control, const QStyleOptionComplex &option, const QWidget *widget,
                       QSize size) const;
    // Gives the single colour the picture root holds for a picture name. The tests compare pixels
    // against it to tell which picture was drawn where.
    QColor picture(const QString &name) const { return m_root->colour(name); }

    // The path of this directory goes to isolateSettings. It lives as long as the test object, so
    // it outlasts every test function.
    QTemporaryDir m_settingsDir;
    // Declared before m_style, so it is destroyed after the style that was built from its root.
    std::unique_ptr<styletest::SolidPictureRoot> m_root;
    std::unique_ptr<styletest::DrawingStyle> m_style;
};

void tst_MarlStyleComplex::initTestCase()
{
    // Settings are isolated first, so the picture root and the style are set up against the
    // temporary settings.
    QVERIFY(m_settingsDir.isValid());
    styletest::isolateSettings(m_settingsDir.path());
    m_root = std::make_unique<styletest::SolidPictureRoot>();
    QVERIFY(m_root->isValid());
    // The style gets the root of the solid pictures, so everything it draws comes from those
    // pictures.
    m_style = std::make_unique<styletest::DrawingStyle>(m_root->root());
}

void tst_MarlStyleComplex::cleanup()
{
    // Runs after each test function. It puts the application's direction back to left-to-right and
    // checks that no top-level widget outlived the test.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QImage tst_MarlStyleComplex::drawComplex(QStyle::ComplexControl control, const QStyleOptionComplex &option,
                                         const QWidget *widget, QSize size) const
{
    // The lambda captures by reference, but it is called while option and widget are still in
    // scope.
    return render(size, [&](QPainter &painter) { m_style->drawComplexControl(control, &option, &painter, widget); });
}

void tst_MarlStyleComplex::titleBar_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("expected");
    // role is the widget's style role; expected is the picture expected in the middle of the bar.
    // An empty expected means nothing may be painted.
    QTest::newRow("green dialog") << "window.dialog.titleBar.Green" << "Dialog/green_top.png";
    QTest::newRow("gray dialog") << "window.dialog.titleBar.Gray" << "Dialog/gray_top.png";
    // A colour word the style does not know gets the same yellow picture as a role without any
    // colour word.
    QTest::newRow("unknown colour falls back to yellow") << "window.dialog.titleBar.Orange" << "Dialog/yellow_top.png";
    QTest::newRow("no colour word") << "window.dialog.titleBar" << "Dialog/yellow_top.png";
    QTest::newRow("wizard") << "window.secondary.titleBar.Wizard" << "SecondaryWindow/WizardTop.png";
    QTest::newRow("settings") << "window.secondary.titleBar.Settings" << "SecondaryWindow/TabViewTop.png";
    QTest::newRow("other secondary") << "window.secondary.titleBar" << "Dialog/yellow_top.png";
    QTest::newRow("main") << "window.main.titleBar" << "MainWindow/mainframeTopM.png";
    QTest::newRow("main window") << "window.main" << "MainWindow/mainframeTopM.png";
    // A role outside the window roles draws no title bar at all.
    QTest::newRow("other role") << "mainWindow.titleBar" << QString();
}

void tst_MarlStyleComplex::titleBar()
{
    QFETCH(QString, role);
    QFETCH(QString, expected);
    const auto widget = roleWidget(role);
    QStyleOptionTitleBar option;
    option.rect = QRect(0, 0, 300, 25);
    option.subControls = QStyle::SC_None;
    const QImage image = drawComplex(QStyle::CC_TitleBar, option, widget.get(), QSize(300, 25));
    // For a role without a title bar, not one pixel of the 300 by 25 image may be painted.
    if (expected.isEmpty()) {
        QCOMPARE(styletest::countPainted(image, image.rect()), 0);
        return;
    }
    // The point (150, 12) lies in the middle of the bar, away from its ends.
    QVERIFY(sameColour(image.pixelColor(150, 12), picture(expected)));
    // The corner pixel at (2, 2) shows the same picture as the middle, except on main title bars.
    // For example, "window.main" expects mainframeTopM in the middle and mainframeTopL at the
    // corner.
    QVERIFY(sameColour(image.pixelColor(2, 2), picture(expected.endsWith(QLatin1String("TopM.png"))
                                                            ? QStringLiteral("MainWindow/mainframeTopL.png")
                                                            : expected)));
}

// The main title bar's icon sits at the system menu's place, which lies 4
// pixels right and 2 down of the Windows style's.
void tst_MarlStyleComplex::mainTitleBarIcon()
{
    const auto widget = roleWidget(QStringLiteral("window.main.titleBar"));
    QStyleOptionTitleBar option;
    option.rect = QRect(0, 0, 300, 25);
    option.subControls = QStyle::SC_TitleBarSysMenu;
    option.titleBarFlags = Qt::Window | Qt::WindowSystemMenuHint;
    const QRect menu = m_style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarSysMenu, widget.get());
    const QColor icon = picture(QStringLiteral("MainWindow/titleBarIcon.png"));
    QImage image = drawComplex(QStyle::CC_TitleBar, option, widget.get(), QSize(300, 25));
    // The icon's colour at the menu rectangle's top-left corner, and not at the pixel diagonally
    // before it, shows that the icon starts exactly at that corner.
    QVERIFY(sameColour(image.pixelColor(menu.topLeft()), icon));
    QVERIFY(!sameColour(image.pixelColor(menu.topLeft() - QPoint(1, 1)), icon));

    option.titleBarFlags = Qt::Window;
    image = drawComplex(QStyle::CC_TitleBar, option, widget.get(), QSize(300, 25));
    // Without the system menu hint, no pixel of the icon's colour appears anywhere.
    QCOMPARE(styletest::countColour(image, image.rect(), icon), 0);
}

void tst_MarlStyleComplex::captionButton_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("expected");
    // Every row is enabled and auto-raised. Each row adds hover, or hover plus sunken, and expects
    // the colour of the icon mode the style should pick.
    const int enabled = QStyle::State_Enabled | QStyle::State_AutoRaise;
    QTest::newRow("normal") << enabled << QColor(200, 0, 0);
    QTest::newRow("hover shows the hover image") << (enabled | QStyle::State_MouseOver) << QColor(0, 200, 0);
    QTest::newRow("pressed shows the pressed image")
        << (enabled | QStyle::State_MouseOver | QStyle::State_Sunken) << QColor(0, 0, 200);
}

// Without an active window (as in this test) the caption buttons are drawn
// at half opacity.
void tst_MarlStyleComplex::captionButton()
{
    QFETCH(int, state);
    QFETCH(QColor, expected);
    QIcon icon;
    // The three modes get distinct colours: red for Normal, green for Active (hover) and blue for
    // Selected (pressed).
    icon.addPixmap(solid(QColor(200, 0, 0)), QIcon::Normal);
    icon.addPixmap(solid(QColor(0, 200, 0)), QIcon::Active);
    icon.addPixmap(solid(QColor(0, 0, 200)), QIcon::Selected);
    // The half-opacity check below relies on no window being active.
    QVERIFY(!QApplication::activeWindow());
    const auto widget = roleWidget(QStringLiteral("mainWindow.toolButton"));
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 20, 20);
    option.state = QStyle::State(state);
    option.icon = icon;
    option.iconSize = QSize(10, 10);
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    option.subControls = QStyle::SC_ToolButton;
    const QImage image = drawComplex(QStyle::CC_ToolButton, option, widget.get(), QSize(20, 20));
    const QColor pixel = image.pixelColor(10, 10);
    // The expected colour is the icon's colour at alpha 128. On failure the actual pixel is
    // printed as ARGB.
    QVERIFY2(sameColour(pixel, styletest::withAlpha(expected, 128)), qPrintable(pixel.name(QColor::HexArgb)));
}

void tst_MarlStyleComplex::gradientToolButton()
{
    const auto widget = roleWidget(QStringLiteral("button.gradient.Tool"));
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 80, 30);
    option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    option.subControls = QStyle::SC_ToolButton;
    const QImage image = drawComplex(QStyle::CC_ToolButton, option, widget.get(), QSize(80, 30));
    // The hover look's frame, one pixel below the top, over the option's
    // rectangle.
    const QColor frame = picture(QStringLiteral("GradientButton/Toolbar_hover.png"));
    // The samples near the top, the bottom and the right end all sit on the frame. The top row is
    // checked against a default QColor, the same check the slider test uses for the pixels just
    // outside the groove.
    QVERIFY(sameColour(image.pixelColor(40, 1), frame));
    QVERIFY(sameColour(image.pixelColor(40, 29), frame));
    QVERIFY(sameColour(image.pixelColor(79, 15), frame));
    QVERIFY(sameColour(image.pixelColor(40, 0), QColor()));
}

void tst_MarlStyleComplex::comboBox_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("alpha");
    const int enabled = QStyle::State_Enabled;
    // Each row gives a state, the picture expected, and the alpha that picture should be drawn
    // with.
    QTest::newRow("normal") << enabled << "ComboBox/ComboBox_normal.png" << 255;
    QTest::newRow("hover") << (enabled | QStyle::State_MouseOver) << "ComboBox/ComboBox_hover.png" << 255;
    QTest::newRow("selected") << (enabled | QStyle::State_Selected | QStyle::State_MouseOver)
                              << "ComboBox/ComboBox_pressed.png" << 255;
    // Without State_Enabled, hover and selected are ignored: the normal picture shows at alpha
    // 128.
    QTest::newRow("disabled") << int(QStyle::State_MouseOver | QStyle::State_Selected) << "ComboBox/ComboBox_normal.png"
                              << 128;
}

void tst_MarlStyleComplex::comboBox()
{
    QFETCH(int, state);
    QFETCH(QString, expected);
    QFETCH(int, alpha);
    const auto widget = roleWidget(QStringLiteral("combobox"));
    QStyleOptionComboBox option;
    option.rect = QRect(0, 0, 164, 27);
    option.state = QStyle::State(state);
    option.subControls = QStyle::SC_All;
    const QImage image = drawComplex(QStyle::CC_ComboBox, option, widget.get(), QSize(164, 27));
    // Both samples sit on the middle row of the 27-pixel box, one mid-way along and one near the
    // right end. They must show the same picture at the row's alpha.
    QVERIFY(sameColour(image.pixelColor(80, 13), styletest::withAlpha(picture(expected), alpha)));
    QVERIFY(sameColour(image.pixelColor(160, 13), styletest::withAlpha(picture(expected), alpha)));
}

void tst_MarlStyleComplex::comboBoxEditField()
{
    QStyleOptionComboBox option;
    option.rect = QRect(0, 0, 164, 27);
    // No widget is passed, so these rectangles depend on the option alone.
    QCOMPARE(m_style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxFrame), option.rect);
    // The edit field runs from x 10 to 142 and from y 3 to 21, leaving a margin of 21 at the right
    // for the box's right part.
    QCOMPARE(m_style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField),
             QRect(QPoint(10, 3), QPoint(142, 21)));
    option.direction = Qt::RightToLeft;
    // Right to left, the field is mirrored inside the 164-wide box: the right edge 142 becomes 163
    // - 142 = 21 and the left edge 10 becomes 163 - 10 = 153.
    QCOMPARE(m_style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField),
             QRect(QPoint(21, 3), QPoint(153, 21)));
}

void tst_MarlStyleComplex::scrollBarParts_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("active");
    // Picture state index of groove, slider, sub-line and add-line buttons.
    QTest::addColumn<QList<int>>("expected");
    const int enabled = QStyle::State_Enabled;
    const int horizontal = Qt::Horizontal;
    // Each row gives the orientation, the state, the active sub-control and the kStateWords
    // indices for the four parts.
    QTest::newRow("normal") << horizontal << enabled << int(QStyle::SC_None) << QList<int>{0, 0, 0, 0};
    QTest::newRow("slider hovered") << horizontal << (enabled | QStyle::State_MouseOver)
                                    << int(QStyle::SC_ScrollBarSlider) << QList<int>{2, 2, 0, 0};
    // The groove follows the bar's Sunken state (pressed); of the parts, only the active sub-line
    // button does.
    QTest::newRow("sub-line pressed") << horizontal << (enabled | QStyle::State_Sunken)
                                      << int(QStyle::SC_ScrollBarSubLine) << QList<int>{1, 0, 1, 0};
    QTest::newRow("add-line hovered") << horizontal << (enabled | QStyle::State_MouseOver)
                                      << int(QStyle::SC_ScrollBarAddLine) << QList<int>{2, 0, 0, 2};
    // Without State_Enabled every part uses index 3, even with hover and an active slider.
    QTest::newRow("disabled") << horizontal << int(QStyle::State_MouseOver) << int(QStyle::SC_ScrollBarSlider)
                              << QList<int>{3, 3, 3, 3};
    QTest::newRow("vertical slider pressed") << int(Qt::Vertical) << (enabled | QStyle::State_Sunken)
                                             << int(QStyle::SC_ScrollBarSlider) << QList<int>{1, 1, 0, 0};
}

// Only the active sub-control follows hover and pressed (the groove follows
// the bar's state); a disabled bar shows every part disabled.
void tst_MarlStyleComplex::scrollBarParts()
{
    QFETCH(int, orientation);
    QFETCH(int, state);
    QFETCH(int, active);
    QFETCH(QList<int>, expected);
    const bool vertical = orientation == Qt::Vertical;
    const auto widget = roleWidget(QStringLiteral("scrollbar"));
    QStyleOptionSlider option;
    option.rect = vertical ? QRect(0, 0, 21, 300) : QRect(0, 0, 300, 21);
    option.orientation = Qt::Orientation(orientation);
    // State_Horizontal is set only for horizontal bars, so that it matches the orientation.
    option.state = QStyle::State(state) | (vertical ? QStyle::State_None : QStyle::State_Horizontal);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SubControl(active);
    option.maximum = 100;
    option.pageStep = 10;
    // With range 0 to 100, page 10 and value 50, the slider sits in the middle, away from both
    // buttons.
    option.sliderPosition = option.sliderValue = 50;
    const QImage image = drawComplex(QStyle::CC_ScrollBar, option, widget.get(), option.rect.size());

    const QString folder = vertical ? QStringLiteral("ScrollBar/Vertical/Vertical_")
                                    : QStringLiteral("ScrollBar/Horizontal/Horizontal_");
    // Builds a picture name from a part and a state index. For example, ("Slider", 2) on a
    // horizontal bar gives "ScrollBar/Horizontal/Horizontal_Slider_hover.png".
    auto name = [&](const char *part, int index) {
        return folder + QLatin1String(part) + QLatin1Char('_') + QLatin1String(kStateWords[index]) +
               QStringLiteral(".png");
    };
    auto rect = [&](QStyle::SubControl part) {
        return m_style->subControlRect(QStyle::CC_ScrollBar, &option, part, widget.get());
    };
    const QRect subLine = rect(QStyle::SC_ScrollBarSubLine);
    const QRect addLine = rect(QStyle::SC_ScrollBarAddLine);
    const QRect slider = rect(QStyle::SC_ScrollBarSlider);
    // Empty rectangles would make the sampled centres meaningless.
    QVERIFY(!subLine.isEmpty() && !addLine.isEmpty() && !slider.isEmpty());
    // Between the sub-line button and the slider (which reaches 8 pixels
    // beyond its rectangle) only the groove shows.
    const QPoint groove = vertical ? QPoint(10, (subLine.bottom() + slider.top() - 8) / 2)
                                   : QPoint((subLine.right() + slider.left() - 8) / 2, 10);
    QVERIFY(sameColour(image.pixelColor(groove), picture(name("Background", expected.at(0)))));
    QVERIFY(sameColour(image.pixelColor(slider.center()), picture(name("Slider", expected.at(1)))));
    // A point 4 pixels before the slider rectangle must still show the slider picture, which
    // proves the 8-pixel overhang.
    QVERIFY(sameColour(image.pixelColor(vertical ? QPoint(10, slider.top() - 4) : QPoint(slider.left() - 4, 10)),
                       picture(name("Slider", expected.at(1)))));
    QVERIFY(sameColour(image.pixelColor(subLine.center()),
                       picture(name(vertical ? "Button_Up" : "Button_Left", expected.at(2)))));
    QVERIFY(sameColour(image.pixelColor(addLine.center()),
                       picture(name(vertical ? "Button_Down" : "Button_Right", expected.at(3)))));
}

void tst_MarlStyleComplex::miniScrollBar_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("position");
    QTest::addColumn<QRect>("slider");
    const int h = Qt::Horizontal;
    // 200 long: slider = 200 x page / (range + page), at least 16 (twice the
    // 8-pixel mini slider picture), positioned over the remaining length.
    QTest::newRow("quarter") << h << 0 << 150 << 50 << 0 << QRect(0, 0, 50, 8);
    QTest::newRow("at the end") << h << 0 << 150 << 50 << 150 << QRect(150, 0, 50, 8);
    // A one-step page over a range of 10000 gives 200 / 10001 = 0 pixels, which is raised to 16.
    QTest::newRow("never below the minimum") << h << 0 << 10000 << 1 << 0 << QRect(0, 0, 16, 8);
    // The range and the page together go past what an int holds; the row expects the 16-pixel
    // minimum at the start.
    QTest::newRow("huge range uses the minimum") << h << -0x40000000 << 0x40000000 << 0x40000000 << -0x40000000
                                                 << QRect(0, 0, 16, 8);
    // With no range there is nothing to scroll, and the slider takes the whole 200 pixels whatever
    // the page is.
    QTest::newRow("no range fills the bar") << h << 5 << 5 << 0 << 5 << QRect(0, 0, 200, 8);
    QTest::newRow("no range, no page") << h << 0 << 0 << 0 << 0 << QRect(0, 0, 200, 8);
    // Vertically, position 75 of 150 over the 150 pixels left gives y 75 and length 50, across the
    // bar's width of 8.
    QTest::newRow("vertical") << int(Qt::Vertical) << 0 << 150 << 50 << 75 << QRect(0, 75, 8, 50);
}

// The mini scroll bar has no arrow buttons: the groove is the whole bar.
void tst_MarlStyleComplex::miniScrollBar()
{
    QFETCH(int, orientation);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(int, position);
    QFETCH(QRect, slider);
    const auto widget = roleWidget(QStringLiteral("scrollbar.mini"));
    QStyleOptionSlider option;
    option.orientation = Qt::Orientation(orientation);
    option.rect = orientation == Qt::Horizontal ? QRect(0, 0, 200, 8) : QRect(0, 0, 8, 200);
    option.minimum = minimum;
    option.maximum = maximum;
    option.pageStep = pageStep;
    option.sliderPosition = option.sliderValue = position;
    auto rect = [&](QStyle::SubControl part) {
        return m_style->subControlRect(QStyle::CC_ScrollBar, &option, part, widget.get());
    };
    QCOMPARE(rect(QStyle::SC_ScrollBarSlider), slider);
    QCOMPARE(rect(QStyle::SC_ScrollBarGroove), option.rect);
    // Both arrow rectangles must be invalid, not just empty, because the mini bar has no buttons.
    QVERIFY(!rect(QStyle::SC_ScrollBarSubLine).isValid());
    QVERIFY(!rect(QStyle::SC_ScrollBarAddLine).isValid());
    // The slider's centre hits the slider, so hit testing agrees with the rectangle computed
    // above.
    QCOMPARE(m_style->hitTestComplexControl(QStyle::CC_ScrollBar, &option, slider.center(), widget.get()),
             QStyle::SC_ScrollBarSlider);
}

void tst_MarlStyleComplex::miniScrollBarDrawing()
{
    const auto widget = roleWidget(QStringLiteral("scrollbar.mini"));
    QStyleOptionSlider option;
    option.orientation = Qt::Horizontal;
    option.rect = QRect(0, 0, 200, 8);
    // Range 150 and page 50 at position 0 put the slider over x 0 to 49, so x 25 is on the slider
    // and x 120 is on the groove.
    option.maximum = 150;
    option.pageStep = 50;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.subControls = QStyle::SC_All;
    const QImage image = drawComplex(QStyle::CC_ScrollBar, option, widget.get(), QSize(200, 8));
    QVERIFY(sameColour(image.pixelColor(25, 4), picture(QStringLiteral("ScrollBar/Horizontal_Mini/slider.png"))));
    QVERIFY(sameColour(image.pixelColor(120, 4), picture(QStringLiteral("ScrollBar/Horizontal_Mini/background.png"))));
    // No pixel of the full bar's left button picture may show, since the mini bar draws no arrows.
    QCOMPARE(styletest::countColour(image, image.rect(),
                                    picture(QStringLiteral("ScrollBar/Horizontal/Horizontal_Button_Left_normal.png"))),
             0);
}

void tst_MarlStyleComplex::sliderParts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("groove");
    QTest::addColumn<QString>("handle");
    const int enabled = QStyle::State_Enabled;
    // Each row gives the state, the active sub-control and the state words of the groove and
    // handle pictures expected.
    QTest::newRow("normal") << enabled << int(QStyle::SC_None) << "normal" << "normal";
    // Hovering the groove changes neither picture, because the handle reacts only when it is the
    // active sub-control.
    QTest::newRow("hover elsewhere") << (enabled | QStyle::State_MouseOver) << int(QStyle::SC_SliderGroove) << "normal"
                                     << "normal";
    QTest::newRow("handle hovered") << (enabled | QStyle::State_MouseOver) << int(QStyle::SC_SliderHandle) << "normal"
                                    << "hover";
    QTest::newRow("handle pressed") << (enabled | QStyle::State_Sunken) << int(QStyle::SC_SliderHandle) << "normal"
                                    << "pressed";
    // Without State_Enabled both parts show the disabled pictures, whatever is hovered or pressed.
    QTest::newRow("disabled") << int(QStyle::State_MouseOver | QStyle::State_Sunken) << int(QStyle::SC_SliderHandle)
                              << "disabled" << "disabled";
}

void tst_MarlStyleComplex::sliderParts()
{
    QFETCH(int, state);
    QFETCH(int, active);
    QFETCH(QString, groove);
    QFETCH(QString, handle);
    const auto widget = roleWidget(QStringLiteral("slider"));
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 200, 30);
    option.orientation = Qt::Horizontal;
    option.state = QStyle::State(state) | QStyle::State_Horizontal;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.activeSubControls = QStyle::SubControl(active);
    option.maximum = 100;
    option.sliderPosition = option.sliderValue = 50;
    // The handle is as long as its picture (11) and as thick as the
    // control's business part.
    const int offset = m_style->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option, widget.get());
    const int thickness = m_style->pixelMetric(QStyle::PM_SliderControlThickness, &option, widget.get());
    // The handle's left edge for value 50, over the 189 pixels (200 - 11) that the handle can
    // travel.
    const int position = QStyle::sliderPositionFromValue(0, 100, 50, 200 - 11);
    const QRect handleRect = m_style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, widget.get());
    QCOMPARE(handleRect, QRect(position, offset, 11, thickness));
    const QImage image = drawComplex(QStyle::CC_Slider, option, widget.get(), QSize(200, 30));
    const QColor grooveColour = picture(QStringLiteral("Slider/Groove_%1.png").arg(groove));
    // The 6-pixel groove picture is centred across the groove.
    const int grooveTop = offset + (thickness - 6) / 2;
    QVERIFY(sameColour(image.pixelColor(20, grooveTop), grooveColour));
    QVERIFY(sameColour(image.pixelColor(20, grooveTop + 5), grooveColour));
    // The rows just above and below the 6 groove rows are compared with a default QColor, so the
    // groove picture must not reach them.
    QVERIFY(sameColour(image.pixelColor(20, grooveTop - 1), QColor()));
    QVERIFY(sameColour(image.pixelColor(20, grooveTop + 6), QColor()));
    // The handle picture, drawn into the handle rectangle shrunk by half the
    // difference of their sizes at both ends (an odd difference leaves a
    // pixel more, to which the picture is stretched).
    const QColor handleColour = picture(QStringLiteral("Slider/Handle_%1.png").arg(handle));
    // For example, a thickness of 20 gives an inset of 4 and a drawn height of 12, so the 11-pixel
    // picture is stretched by one row.
    const int inset = (thickness - 11) / 2;
    const QRect drawn = handleRect.adjusted(0, inset, 0, -inset);
    // The colour count over the whole image equals the drawn area, and the count inside the drawn
    // rectangle equals it too. Together they show that the handle fills that rectangle and nothing
    // else.
    QCOMPARE(styletest::countColour(image, image.rect(), handleColour), drawn.width() * drawn.height());
    QCOMPARE(styletest::countColour(image, drawn, handleColour), drawn.width() * drawn.height());
}

void tst_MarlStyleComplex::sliderTicks_data()
{
    QTest::addColumn<int>("ticks");
    QTest::newRow("above") << int(QSlider::TicksAbove);
    QTest::newRow("below") << int(QSlider::TicksBelow);
    QTest::newRow("both sides") << int(QSlider::TicksBothSides);
}

// Ticks at the minimum and the maximum are 4 long, the others 3; with ticks
// on both sides every tick lies one pixel further from the groove.
void tst_MarlStyleComplex::sliderTicks()
{
    QFETCH(int, ticks);
    const QColor dark(120, 0, 120);
    const auto widget = roleWidget(QStringLiteral("slider"));
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 211, 40);
    option.orientation = Qt::Horizontal;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.subControls = QStyle::SC_SliderTickmarks;
    option.tickPosition = QSlider::TickPosition(ticks);
    // Ticks at 0, 50 and 100. Only tick marks are drawn, in the palette's Dark colour, so every
    // dark pixel is a tick.
    option.tickInterval = 50;
    option.maximum = 100;
    option.palette.setColor(QPalette::Dark, dark);
    const int offset = m_style->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option, widget.get());
    const int thickness = m_style->pixelMetric(QStyle::PM_SliderControlThickness, &option, widget.get());
    // With ticks on both sides, each set of ticks moves one pixel away from the groove.
    const int shift = ticks == QSlider::TicksBothSides ? 1 : 0;
    const QImage image = drawComplex(QStyle::CC_Slider, option, widget.get(), QSize(211, 40));

    // Handle 11 long: the ticks of 0, 50 and 100 lie at 5, 105 and 205.
    const int columns[] = {5, 105, 205};
    const int lengths[] = {4, 3, 4};
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        const int x = columns[i];
        // A line of length k covers k + 1 pixels, ending where it starts
        // plus k.
        if (ticks & QSlider::TicksAbove) {
            // For example, an offset of 10 with no shift puts the tick's pixel nearest the groove
            // in row 9. A 4-long end tick then covers rows 5 to 9.
            const int start = offset - shift - 1;
            QCOMPARE(styletest::countColour(image, QRect(x, start - lengths[i], 1, lengths[i] + 1), dark),
                     lengths[i] + 1);
            total += lengths[i] + 1;
        }
        if (ticks & QSlider::TicksBelow) {
            // Ticks below start on the first row after the control's thickness, plus the shift.
            const int start = offset + thickness + shift;
            QCOMPARE(styletest::countColour(image, QRect(x, start, 1, lengths[i] + 1), dark), lengths[i] + 1);
            total += lengths[i] + 1;
        }
    }
    // The whole image holds exactly as many dark pixels as the ticks counted above, so no other
    // tick or stray line is drawn.
    QCOMPARE(styletest::countColour(image, image.rect(), dark), total);
}

// End icons: the maximum at the right, the minimum at the left, with the
// groove and the handle's track between them.
void tst_MarlStyleComplex::sliderEndIcons()
{
    QWidget widget;
    // A plain widget carries the slider role through the role property, so that the icon
    // properties can be added to it.
    widget.setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + QStringLiteral("slider")));
    widget.setProperty("minimumIcon", solid(QColor(250, 0, 0), QSize(12, 10)));
    widget.setProperty("maximumIcon", solid(QColor(0, 0, 250), QSize(16, 10)));
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 200, 30);
    option.orientation = Qt::Horizontal;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.maximum = 100;
    const QRect groove = m_style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &widget);
    // The 12-wide minimum icon and a 2-pixel gap put the groove's left edge at 14. The 16-wide
    // maximum icon starts at 184, and its 2-pixel gap puts the groove's right edge at 181.
    QCOMPARE(groove.left(), 14);
    QCOMPARE(groove.right(), 181);
    // At value 0 the handle starts at the groove's left edge, and at value 100 it ends at the
    // groove's right edge.
    QCOMPARE(m_style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &widget).left(), 14);
    option.sliderPosition = option.sliderValue = 100;
    QCOMPARE(m_style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &widget).right(), 181);

    const QImage image = drawComplex(QStyle::CC_Slider, option, &widget, QSize(200, 30));
    // The 10-pixel-high icons are centred in the 30-pixel height, at rows 10 to 19. That gives 12
    // × 10 = 120 and 16 × 10 = 160 pixels of their colours.
    QCOMPARE(styletest::countColour(image, QRect(0, 10, 12, 10), QColor(250, 0, 0)), 120);
    QCOMPARE(styletest::countColour(image, QRect(184, 10, 16, 10), QColor(0, 0, 250)), 160);
}

void tst_MarlStyleComplex::videoSliderFill_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("fillWidth");
    QTest::addColumn<bool>("leftColourAtStart");
    QTest::newRow("at the minimum") << int(Qt::LeftToRight) << 0 << 0 << false;
    // On the 200-pixel groove, value 2 of 100 fills 4 pixels, and value 50 fills 100 pixels.
    QTest::newRow("short fill shows the leading end") << int(Qt::LeftToRight) << 2 << 4 << true;
    // Right to left the fill starts at x 199, and there the picture's left colour must not show.
    QTest::newRow("short fill right to left") << int(Qt::RightToLeft) << 2 << 4 << false;
    QTest::newRow("long fill") << int(Qt::LeftToRight) << 50 << 100 << true;
}

// The video bar's groove fills up to the value; a fill narrower than the
// picture's two borders shows only the leading end of the picture.
void tst_MarlStyleComplex::videoSliderFill()
{
    QFETCH(int, direction);
    QFETCH(int, value);
    QFETCH(int, fillWidth);
    QFETCH(bool, leftColourAtStart);
    const auto widget = roleWidget(QStringLiteral("progressbar.videos"));
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 200, 30);
    option.direction = Qt::LayoutDirection(direction);
    option.orientation = Qt::Horizontal;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.subControls = QStyle::SC_SliderGroove;
    option.maximum = 100;
    option.sliderPosition = option.sliderValue = value;
    const QImage image = drawComplex(QStyle::CC_Slider, option, widget.get(), QSize(200, 30));
    const QString name = QStringLiteral("Slider/Groove_fill.png");
    const QColor left = picture(name);
    // The fill picture's second colour, which is expected at the fill's far end.
    const QColor right = m_root->secondColour(name);
    // Everything on the groove's middle row that is not the groove is fill
    // (the stretched middle of the fill picture blends its two colours).
    const QColor groove = picture(QStringLiteral("Slider/Groove_normal.png"));
    // Row 14 is the middle of the 30-pixel height. Every pixel on it is painted, either with
    // groove or with fill.
    QCOMPARE(styletest::countPainted(image, QRect(0, 14, 200, 1)), 200);
    QCOMPARE(200 - styletest::countColour(image, QRect(0, 14, 200, 1), groove), fillWidth);
    // With no fill there are no ends to check.
    if (fillWidth == 0)
        return;
    const bool rightToLeft = direction == Qt::RightToLeft;
    const QPoint start(rightToLeft ? 199 : 0, 14);
    QCOMPARE(sameColour(image.pixelColor(start), left), leftColourAtStart);
    if (fillWidth > 10) {
        // Nine parts: the picture's left end at the start, its right end at
        // the fill's end.
        QVERIFY(sameColour(image.pixelColor(fillWidth - 1, 14), right));
    } else {
        // Left to right, the fill's last pixel still shows the left colour. Right to left, the
        // fill covers x 196 to 199 for a width of 4, and its far pixel shows the right colour.
        QVERIFY(sameColour(image.pixelColor(rightToLeft ? 200 - fillWidth : fillWidth - 1, 14),
                           rightToLeft ? right : left));
    }
}

// Creates the application and runs each private slot, with its data rows where they exist. The moc
// include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(tst_MarlStyleComplex)
#include "tst_marlstylecomplex.moc"
