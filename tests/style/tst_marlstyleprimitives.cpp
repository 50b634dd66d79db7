// Primitive drawing by role, probed pixel by pixel on pictures of solid
// colours: frames and panels, line-edit borders, check and radio indicators,
// tooltip panels, arrows, menus and the widget set's own primitives.

#include "drawingtestsupport.h"
#include "styletestsupport.h"
#include "widgets/marltextbrowser.h"
#include "widgets/marltextedit.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

using styletest::render;
using styletest::roleWidget;
using styletest::sameColour;

namespace {

// Colours of the style's tables that the drawing uses.
const QColor kOutline(187, 188, 186);
const QColor kAlternate(248, 248, 248);
const QColor kLine(235, 235, 236);
const QColor kGreen(68, 170, 51);

const QSize kCanvas(120, 40);

} // namespace

// Tests a drawing style's primitives with widgets made per role by roleWidget. Each case draws
// onto a fresh canvas and compares probe pixels against the single colour of the picture it
// expects. initTestCase must run first, because every case reads m_root and m_style. An expected
// QColor() marks a pixel that should stay transparent.
class tst_MarlStylePrimitives : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test. Settings are sent to the temporary directory before the picture
    // root is built, and the root is checked valid before a frame is added or the style is made
    // from it.
    void initTestCase();
    // Runs after every test function, so a test that fails halfway still resets the layout
    // direction for the next one.
    void cleanup();

    void frameByRole_data();
    void frameByRole();
    void mainWindowSides();
    void lineEditPanel_data();
    void lineEditPanel();
    void textEditShowsItsEdge();
    void checkIndicator_data();
    void checkIndicator();
    void radioIndicator_data();
    void radioIndicator();
    void arrowToolTip_data();
    void arrowToolTip();
    void arrowToolTipNeedsItsOption();
    void toolTipPanels();
    void menuButtonArrow_data();
    void menuButtonArrow();
    void tabWidgetFrame();
    void panelMenu();
    void listPopupItem();
    void popupPanel();

private:
    // Gives the style's drawPrimitive the option, painter and widget, and returns the canvas. The
    // widget may be null, and several tests pass nullptr. Each call starts from an unpainted
    // canvas, which is why a countPainted of 0 can show that a primitive drew nothing.
    QImage drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption &option, const QWidget *widget,
                         QSize size = kCanvas) const;
    // Each picture in the root is one solid colour, so any pixel the style copies from it must
    // show this colour.
    QColor picture(const QString &name) const { return m_root->colour(name); }

    // Kept as a member so the directory, and the settings isolated in it, last as long as the test
    // object.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<styletest::SolidPictureRoot> m_root;
    // Declared after m_root, so it is destroyed first and never outlives the picture root it was
    // built from.
    std::unique_ptr<styletest::DrawingStyle> m_style;
};

void tst_MarlStylePrimitives::initTestCase()
{
    // A failed check here aborts the whole run, not just one test.
    QVERIFY(m_settingsDir.isValid());
    styletest::isolateSettings(m_settingsDir.path());
    m_root = std::make_unique<styletest::SolidPictureRoot>();
    QVERIFY(m_root->isValid());
    // An arrow with a transparent middle shows whether the panel was
    // painted under it.
    m_root->addFrame(QStringLiteral("ToolTip/ToolTip_Arrow_Up.png"), QSize(23, 24), 3);
    // Made last, once the root already holds every picture, including the three-frame arrow added
    // above.
    m_style = std::make_unique<styletest::DrawingStyle>(m_root->root());
}

void tst_MarlStylePrimitives::cleanup()
{
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // Every test must have destroyed its widgets by now. roleWidget's result is an owning pointer
    // that deletes its widget when the test's scope ends.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QImage tst_MarlStylePrimitives::drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption &option,
                                              const QWidget *widget, QSize size) const
{
    // The lambda captures by reference, so option and widget must stay alive only for the length
    // of this call.
    return render(size, [&](QPainter &painter) { m_style->drawPrimitive(element, &option, &painter, widget); });
}

// Each row names a role for roleWidget, a probe point and the expected colour. Rows whose colour
// comes from a picture hold QColor() here, and frameByRole swaps in the picture colour by tag.
void tst_MarlStylePrimitives::frameByRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("expected");

    // The centre of the 120 x 40 canvas.
    const QPoint middle(60, 20);
    QTest::newRow("item list line") << "itemlist.hline" << middle << kOutline;
    QTest::newRow("alternate background") << "pane.frame.alternatebackground" << middle << kAlternate;
    QTest::newRow("line") << "line" << middle << kLine;
    QTest::newRow("message line") << "messages.contentpane.hline" << middle << kLine;
    // The coloured strips are probed at rows 0 to 2, while row 3 must be unpainted, so each strip
    // covers exactly the top three rows.
    QTest::newRow("yellow strip") << "line.yellow" << QPoint(60, 1) << QColor(254, 238, 18);
    QTest::newRow("purple strip") << "line.purple" << QPoint(60, 2) << QColor(187, 1, 136);
    QTest::newRow("green strip") << "line.green" << QPoint(60, 0) << kGreen;
    // A strip colour the style's table does not know is drawn black, not skipped.
    QTest::newRow("unknown strip colour is black") << "line.orange" << QPoint(60, 1) << QColor(Qt::black);
    QTest::newRow("strip is 3 pixels high") << "line.yellow" << QPoint(60, 3) << QColor();
    // Under a strip, the last row, 39, is a separate line in (235, 235, 235).
    QTest::newRow("strip's bottom line") << "line.yellow" << QPoint(60, 39) << QColor(235, 235, 235);
    QTest::newRow("test frame") << "dialog.testFrame" << middle << QColor(Qt::red);
    QTest::newRow("dialog bottom frame") << "window.dialog.bottomFrame" << middle << QColor();
    QTest::newRow("main bottom bar left") << "window.main.bottomFrame" << QPoint(5, 20) << QColor();
    QTest::newRow("other window part") << "window.main.bottomBar" << middle << QColor();
    // Column 66 shows the picture but column 58 stays clear, so the vertical picture lies to the
    // right of the middle, not across it.
    QTest::newRow("makkara beside the middle") << "frame.vertical.makkara" << QPoint(66, 20) << QColor();
    QTest::newRow("makkara outside") << "frame.vertical.makkara" << QPoint(58, 20) << QColor();
}

// The probe colours that come from pictures are filled in here, since the
// picture root is built in initTestCase.
void tst_MarlStylePrimitives::frameByRole()
{
    QFETCH(QString, role);
    QFETCH(QPoint, probe);
    QFETCH(QColor, expected);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // Tags must match the data rows word for word. Otherwise the QColor() placeholder stays, and
    // the row would silently test for an unpainted pixel.
    if (tag == QLatin1String("dialog bottom frame"))
        expected = picture(QStringLiteral("SecondaryWindow/Bottom.png"));
    else if (tag == QLatin1String("main bottom bar left"))
        expected = picture(QStringLiteral("MainWindow/mainframeBottomL.png"));
    else if (tag == QLatin1String("makkara beside the middle"))
        expected = picture(QStringLiteral("Backgrounds/vertical_makkara.png"));

    const auto widget = roleWidget(role);
    QStyleOptionFrame option;
    option.rect = QRect(QPoint(0, 0), kCanvas);
    const QImage image = drawPrimitive(QStyle::PE_Frame, option, widget.get());
    // On failure, the message shows the actual pixel as #AARRGGBB.
    QVERIFY2(sameColour(image.pixelColor(probe), expected),
             qPrintable(image.pixelColor(probe).name(QColor::HexArgb)));
}

// The main window's content frame and tool bar have side lines in the
// outline colour; their top and bottom edges lie outside the part.
void tst_MarlStylePrimitives::mainWindowSides()
{
    QStyleOptionFrame option;
    option.rect = QRect(QPoint(0, 0), kCanvas);
    // An unusual window colour, so a pixel filled from the palette can be told apart from the
    // outline and the pictures.
    option.palette.setColor(QPalette::Window, QColor(10, 20, 30));

    const auto content = roleWidget(QStringLiteral("window.main.contentFrame"));
    QImage image = drawPrimitive(QStyle::PE_Frame, option, content.get());
    QVERIFY(sameColour(image.pixelColor(0, 20), kOutline));
    QVERIFY(sameColour(image.pixelColor(119, 20), kOutline));
    // Top and bottom rows show the window colour, not the outline, so the fill reaches the edges
    // and only the sides get lines.
    QVERIFY(sameColour(image.pixelColor(60, 0), QColor(10, 20, 30)));
    QVERIFY(sameColour(image.pixelColor(60, 39), QColor(10, 20, 30)));

    const auto dialogContent = roleWidget(QStringLiteral("window.dialog.contentFrame"));
    image = drawPrimitive(QStyle::PE_Frame, option, dialogContent.get());
    // The dialog's content frame gets no side line: its left column is plain window colour.
    QVERIFY(sameColour(image.pixelColor(0, 20), QColor(10, 20, 30)));

    const auto toolBar = roleWidget(QStringLiteral("window.main.toolBar"));
    image = drawPrimitive(QStyle::PE_Frame, option, toolBar.get());
    QVERIFY(sameColour(image.pixelColor(0, 20), kOutline));
    QVERIFY(sameColour(image.pixelColor(119, 20), kOutline));
    // Between its side lines, the tool bar is filled from its picture, not from the palette.
    QVERIFY(sameColour(image.pixelColor(60, 20), picture(QStringLiteral("MainWindow/toolBar.png"))));
}

// An empty expected picture means the primitive must paint nothing at all.
void tst_MarlStylePrimitives::lineEditPanel_data()
{
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("filterLook");
    QTest::addColumn<QString>("expected");
    QTest::newRow("normal") << 1 << false << false << "LineEdit/border_active.png";
    QTest::newRow("focus") << 1 << true << false << "LineEdit/border_active_in.png";
    // With the filter look, the focus state does not switch to the focused border: the filter
    // border wins.
    QTest::newRow("filter look") << 1 << true << true << "LineEdit/filterBorder.png";
    // Line width 0 turns the panel off, even with focus.
    QTest::newRow("no line") << 0 << true << false << QString();
}

void tst_MarlStylePrimitives::lineEditPanel()
{
    QFETCH(int, lineWidth);
    QFETCH(bool, focus);
    QFETCH(bool, filterLook);
    QFETCH(QString, expected);
    QWidget widget;
    // The property is set only when wanted, so the other rows test a widget that has no such
    // property at all.
    if (filterLook)
        widget.setProperty("filterLook", true);
    QStyleOptionFrame option;
    option.rect = QRect(QPoint(0, 0), kCanvas);
    option.lineWidth = lineWidth;
    // Without focus, only State_Enabled is set.
    option.state = QStyle::State_Enabled | (focus ? QStyle::State_HasFocus : QStyle::State_None);
    const QImage image = drawPrimitive(QStyle::PE_PanelLineEdit, option, &widget);
    if (expected.isEmpty())
        QCOMPARE(styletest::countPainted(image, image.rect()), 0);
    else
        QVERIFY(sameColour(image.pixelColor(60, 20), picture(expected)));
}

// The polish takes a text edit's frame line away, which would leave an
// editable text edit without any edge; the message box's text browser, whose
// background does not show, stays borderless.
void tst_MarlStylePrimitives::textEditShowsItsEdge()
{
    const QColor panel = picture(QStringLiteral("LineEdit/border_active.png"));

    CMarlTextEdit edit;
    edit.setStyle(m_style.get());
    edit.resize(kCanvas);
    // Polish is applied before the line width is read, since the polish is what sets it to 0.
    edit.ensurePolished();
    QVERIFY(edit.backgroundVisible());
    QCOMPARE(edit.lineWidth(), 0);
    QImage shot = edit.grab().toImage();
    // The left edge (1, 20) and top edge (60, 1) still show the border picture, even though the
    // frame line is 0.
    QVERIFY2(sameColour(shot.pixelColor(1, 20), panel), qPrintable(shot.pixelColor(1, 20).name()));
    QVERIFY(sameColour(shot.pixelColor(60, 1), panel));

    CMarlTextBrowser body;
    body.setStyle(m_style.get());
    body.resize(kCanvas);
    shot = body.grab().toImage();
    // The browser's left edge must not show the line-edit border picture.
    QVERIFY2(!sameColour(shot.pixelColor(1, 20), panel), qPrintable(shot.pixelColor(1, 20).name()));
}

// viewItem picks the option type and primitive. state is an int holding QStyle::State bits. alpha
// is the expected opacity, from 0 to 255.
void tst_MarlStylePrimitives::checkIndicator_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("viewItem");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("alpha");

    // Kept as ints so the flags can be combined with | and stored in the int column.
    const int enabled = QStyle::State_Enabled;
    const int hover = QStyle::State_MouseOver;
    const int on = QStyle::State_On;
    const int off = QStyle::State_Off;
    const QString box = QStringLiteral("checkbox");
    QTest::newRow("unchecked") << box << false << (enabled | off) << false << "CheckBox/checkbox_unchecked.png" << 255;
    QTest::newRow("unchecked hover") << box << false << (enabled | off | hover) << false
                                     << "CheckBox/checkbox_unchecked_rollover.png" << 255;
    QTest::newRow("checked") << box << false << (enabled | on) << false << "CheckBox/checkbox_checked.png" << 255;
    QTest::newRow("checked hover") << box << false << (enabled | on | hover) << false
                                   << "CheckBox/checkbox_checked_rollover.png" << 255;
    // No State_Enabled means disabled. The disabled picture is chosen even though hover is set, so
    // hover is ignored here.
    QTest::newRow("disabled checked") << box << false << (on | hover) << false
                                      << "CheckBox/checkbox_checked_disabled.png" << 255;
    QTest::newRow("disabled unchecked") << box << false << off << false << "CheckBox/checkbox_disabled.png" << 255;
    QTest::newRow("special") << "checkbox.special" << false << (enabled | on) << false
                             << "CheckBoxSpecial/checkboxspecial_checked.png" << 255;
    QTest::newRow("role-less") << QString() << false << (enabled | on) << false << "CheckBox/checkbox_checked.png"
                               << 255;
    // A read-only check box shows the enabled picture without hover at 40 %
    // opacity, even disabled and under the mouse.
    QTest::newRow("read-only disabled hover") << box << false << (on | hover) << true
                                              << "CheckBox/checkbox_checked.png" << 102;
    QTest::newRow("read-only unchecked") << box << false << (enabled | off | hover) << true
                                         << "CheckBox/checkbox_unchecked.png" << 102;
    // readOnly is ignored for this role: full opacity and the special picture.
    QTest::newRow("read-only other role") << "checkbox.special" << false << (enabled | on) << true
                                          << "CheckBoxSpecial/checkboxspecial_checked.png" << 255;
    // A view item's check box never shows the hover look.
    QTest::newRow("view item hover") << box << true << (enabled | on | hover) << false
                                     << "CheckBox/checkbox_checked.png" << 255;
}

void tst_MarlStylePrimitives::checkIndicator()
{
    QFETCH(QString, role);
    QFETCH(bool, viewItem);
    QFETCH(int, state);
    QFETCH(bool, readOnly);
    QFETCH(QString, expected);
    QFETCH(int, alpha);
    const auto widget = roleWidget(role);
    if (readOnly)
        widget->setProperty("readOnly", true);
    // The 13 x 13 indicator covers pixels 2 to 14 of the 20 x 20 canvas, so the probe at (8, 8)
    // lies well inside it.
    const QRect rect(2, 2, 13, 13);
    QImage image;
    if (viewItem) {
        QStyleOptionViewItem option;
        option.rect = rect;
        option.state = QStyle::State(state);
        // checkState is set from the same State_On bit as the state, so both say the same thing to
        // the style.
        option.checkState = (state & QStyle::State_On) ? Qt::Checked : Qt::Unchecked;
        image = drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, option, widget.get(), QSize(20, 20));
    } else {
        QStyleOptionButton option;
        option.rect = rect;
        option.state = QStyle::State(state);
        image = drawPrimitive(QStyle::PE_IndicatorCheckBox, option, widget.get(), QSize(20, 20));
    }
    const QColor pixel = image.pixelColor(8, 8);
    // withAlpha sets the expected colour's alpha. For 102, the picture's colour is expected at 40
    // % opacity.
    QVERIFY2(sameColour(pixel, styletest::withAlpha(picture(expected), alpha)),
             qPrintable(pixel.name(QColor::HexArgb)));
}

void tst_MarlStylePrimitives::radioIndicator_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");
    const int enabled = QStyle::State_Enabled;
    QTest::newRow("radio button") << "radiobutton" << (enabled | QStyle::State_On)
                                  << "RadioButton/radiobutton_checked.png";
    QTest::newRow("radio hover") << "radiobutton" << (enabled | QStyle::State_MouseOver | QStyle::State_Off)
                                 << "RadioButton/radiobutton_unchecked_rollover.png";
    // Without State_Enabled, this role draws the disabled picture from a different picture set.
    QTest::newRow("other role") << "radiobutton.conflict" << int(QStyle::State_Off)
                                << "RadioButtonV2/radiobutton_disabled.png";
}

void tst_MarlStylePrimitives::radioIndicator()
{
    QFETCH(QString, role);
    QFETCH(int, state);
    QFETCH(QString, expected);
    const auto widget = roleWidget(role);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 20, 20);
    option.state = QStyle::State(state);
    const QImage image = drawPrimitive(QStyle::PE_IndicatorRadioButton, option, widget.get(), QSize(20, 20));
    QVERIFY(sameColour(image.pixelColor(10, 10), picture(expected)));
    // The last pixel (19, 19) also shows the picture, so the indicator fills the whole 20 x 20
    // rectangle.
    QVERIFY(sameColour(image.pixelColor(19, 19), picture(expected)));
}

// Worked numbers: top centre x = (200 − 23) / 2 = 88.5, drawn at 88. Bottom left x = left border
// 20 + gap 10 = 30, and y = 100 − 24 = 76. Bottom right x = 200 − 22 − 10 − 23 = 145. Right edge x
// = 200 − 15 = 185 and y = (100 − 24) / 2 = 38. Left top y = top border 18 + gap 10 = 28.
void tst_MarlStylePrimitives::arrowToolTip_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QRect>("arrowRect");

    // Panel (0, 0, 200, 100); arrows 23 x 24 (up, down) and 15 x 24 (left,
    // right); borders of the arrowed panel 20, 18, 22, 22 and a gap of 10.
    QTest::newRow("centred on top") << int(Qt::Vertical) << int(Qt::AlignHCenter | Qt::AlignTop)
                                    << "ToolTip/ToolTip_Arrow_Up.png" << QRect(88, 0, 23, 24);
    QTest::newRow("left at the bottom") << int(Qt::Vertical) << int(Qt::AlignLeft | Qt::AlignBottom)
                                        << "ToolTip/ToolTip_Arrow_Down.png" << QRect(30, 76, 23, 24);
    QTest::newRow("right at the bottom") << int(Qt::Vertical) << int(Qt::AlignRight | Qt::AlignBottom)
                                         << "ToolTip/ToolTip_Arrow_Down.png" << QRect(145, 76, 23, 24);
    QTest::newRow("middle of the right edge") << int(Qt::Horizontal) << int(Qt::AlignRight | Qt::AlignVCenter)
                                              << "ToolTip/ToolTip_Arrow_Right.png" << QRect(185, 38, 15, 24);
    QTest::newRow("top of the left edge") << int(Qt::Horizontal) << int(Qt::AlignLeft | Qt::AlignTop)
                                          << "ToolTip/ToolTip_Arrow_Left.png" << QRect(0, 28, 15, 24);
}

void tst_MarlStylePrimitives::arrowToolTip()
{
    QFETCH(int, orientation);
    QFETCH(int, alignment);
    QFETCH(QString, arrow);
    QFETCH(QRect, arrowRect);
    const auto widget = roleWidget(QStringLiteral("tooltip.textfield"));
    CMarlStyleOptionArrowToolTip option;
    option.rect = QRect(0, 0, 200, 100);
    option.arrowOrientation = Qt::Orientation(orientation);
    option.arrowAlignment = Qt::Alignment(alignment);
    // Uses the style's own element with the arrow option type, which carries the orientation and
    // alignment.
    const QImage image = drawPrimitive(PE_MarlToolTipFrame, option, widget.get(), QSize(200, 100));
    const QColor panel = picture(QStringLiteral("ToolTip/ToolTip_Arrowed.png"));
    // QRect's bottomRight is inclusive, (110, 23) for the top arrow, so these two corners show
    // that the arrow fills exactly arrowRect.
    QVERIFY(sameColour(image.pixelColor(arrowRect.topLeft()), picture(arrow)));
    QVERIFY(sameColour(image.pixelColor(arrowRect.bottomRight()), picture(arrow)));
    QVERIFY(sameColour(image.pixelColor(100, 50), panel));
    // Only the up arrow was given a transparent middle in initTestCase, so only it can show
    // whether the panel was painted below. Its centre is (99, 11), and (87, 5) lies just left of
    // it.
    if (arrow.endsWith(QLatin1String("Up.png"))) {
        // The panel is cut out under the arrow.
        QVERIFY(sameColour(image.pixelColor(arrowRect.center()), QColor()));
        QVERIFY(sameColour(image.pixelColor(arrowRect.left() - 1, 5), panel));
    }
}

// Same role and element, but with a plain QStyleOption in place of the arrow option.
void tst_MarlStylePrimitives::arrowToolTipNeedsItsOption()
{
    const auto widget = roleWidget(QStringLiteral("tooltip.textfield"));
    QStyleOption option;
    option.rect = QRect(0, 0, 200, 100);
    const QImage image = drawPrimitive(PE_MarlToolTipFrame, option, widget.get(), QSize(200, 100));
    // Without the arrow option, the frame draws nothing, not even the panel.
    QCOMPARE(styletest::countPainted(image, image.rect()), 0);
}

void tst_MarlStylePrimitives::toolTipPanels()
{
    QStyleOption option;
    option.rect = QRect(QPoint(0, 0), kCanvas);
    const auto tip = roleWidget(QStringLiteral("tooltip"));
    QImage image = drawPrimitive(QStyle::PE_PanelTipLabel, option, tip.get());
    QVERIFY(sameColour(image.pixelColor(60, 20), picture(QStringLiteral("ToolTip/ToolTip.png"))));

    const auto restore = roleWidget(QStringLiteral("tooltip.restore"));
    // For the restore role, the same element takes a plain QStyleOption and draws the restore
    // picture.
    image = drawPrimitive(PE_MarlToolTipFrame, option, restore.get());
    QVERIFY(sameColour(image.pixelColor(60, 20), picture(QStringLiteral("RestoreToolTip/restore_arrow.png"))));
}

// Hover and sunken share the pressed picture.
void tst_MarlStylePrimitives::menuButtonArrow_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("expected");
    QTest::newRow("normal") << int(QStyle::State_Enabled) << "MenuButton/arrow_down.png";
    QTest::newRow("hover") << int(QStyle::State_Enabled | QStyle::State_MouseOver)
                           << "MenuButton/arrow_down_pressed.png";
    QTest::newRow("sunken") << int(QStyle::State_Enabled | QStyle::State_Sunken)
                            << "MenuButton/arrow_down_pressed.png";
}

// The 9 x 7 arrow is centred on the rectangle and then moved 3 pixels down.
void tst_MarlStylePrimitives::menuButtonArrow()
{
    QFETCH(int, state);
    QFETCH(QString, expected);
    QStyleOption option;
    option.rect = QRect(0, 0, 21, 21);
    option.state = QStyle::State(state);
    // Drawn without a widget, so the result depends only on the option.
    const QImage image = drawPrimitive(QStyle::PE_IndicatorArrowDown, option, nullptr, QSize(21, 21));
    // x = (21 − 9) / 2 = 6, and y = (21 − 7) / 2 = 7, then + 3 = 10.
    const QRect arrow(6, 7 + 3, 9, 7);
    // 63 = 9 × 7. The second count shows that no pixel outside the arrow is painted.
    QCOMPARE(styletest::countColour(image, arrow, picture(expected)), 63);
    QCOMPARE(styletest::countPainted(image, image.rect()), 63);
}

// Square upper corners under the tabs, rounded lower corners.
void tst_MarlStylePrimitives::tabWidgetFrame()
{
    QStyleOptionTabWidgetFrame option;
    option.rect = QRect(0, 0, 100, 60);
    option.tabBarSize = QSize(80, 20);
    // Tolerance-free probes except the last, which passes 40 to sameColour.
    const QColor outline(190, 190, 190);
    QImage image = drawPrimitive(QStyle::PE_FrameTabWidget, option, nullptr, QSize(100, 60));
    QVERIFY(sameColour(image.pixelColor(50, 30), Qt::white));
    // An outline at (0, 2), close to the top-left, shows that the upper corner is square.
    QVERIFY(sameColour(image.pixelColor(0, 2), outline));
    QVERIFY(sameColour(image.pixelColor(50, 2), outline));
    QVERIFY(sameColour(image.pixelColor(0, 40), outline));
    // The bottom-left pixel is far from the outline, even with a tolerance of 40, because the
    // lower corner is rounded away.
    QVERIFY(!sameColour(image.pixelColor(0, 59), outline, 40));

    // With no tab bar, 6000 = 100 × 60, so every pixel is white and no outline is drawn.
    option.tabBarSize = QSize(0, 0);
    image = drawPrimitive(QStyle::PE_FrameTabWidget, option, nullptr, QSize(100, 60));
    QCOMPARE(styletest::countColour(image, image.rect(), Qt::white), 6000);
}

// A menu's panel clears what lay below and paints its two bottom rows.
void tst_MarlStylePrimitives::panelMenu()
{
    QStyleOption option;
    option.rect = QRect(0, 0, 50, 30);
    option.palette.setColor(QPalette::Window, QColor(1, 2, 3));
    const QImage image = render(QSize(50, 30), [&](QPainter &painter) {
        // Red first, so any pixel the panel clears shows up as transparent, not red.
        painter.fillRect(0, 0, 50, 30, Qt::red);
        m_style->drawPrimitive(QStyle::PE_PanelMenu, &option, &painter, nullptr);
    });
    // The middle is cleared. Rows 27 and 28 take the window colour, while the last row, 29, is
    // left transparent.
    QVERIFY(sameColour(image.pixelColor(25, 10), QColor()));
    QVERIFY(sameColour(image.pixelColor(25, 27), QColor(1, 2, 3)));
    QVERIFY(sameColour(image.pixelColor(25, 28), QColor(1, 2, 3)));
    QVERIFY(sameColour(image.pixelColor(25, 29), QColor()));

    // An opaque menu window would show those transparent pixels black: its
    // panel is the window colour throughout.
    QMenu menu;
    // A default QMenu has no translucent background, so this draw goes through the opaque case.
    QVERIFY(!menu.testAttribute(Qt::WA_TranslucentBackground));
    const QImage opaque = render(QSize(50, 30), [&](QPainter &painter) {
        painter.fillRect(0, 0, 50, 30, Qt::red);
        m_style->drawPrimitive(QStyle::PE_PanelMenu, &option, &painter, &menu);
    });
    // 50 × 30 = 1500: every pixel, the last row included, is the window colour, and no red is
    // left.
    QCOMPARE(styletest::countColour(opaque, opaque.rect(), QColor(1, 2, 3)), 50 * 30);
}

void tst_MarlStylePrimitives::listPopupItem()
{
    const auto widget = roleWidget(QStringLiteral("listpopup.view"));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 20);
    // The highlight is set only for the Active group, matching the State_Active in the state.
    option.palette.setColor(QPalette::Active, QPalette::Highlight, kGreen);
    option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected;
    option.showDecorationSelected = true;
    QImage image = drawPrimitive(QStyle::PE_PanelItemViewItem, option, widget.get(), QSize(100, 20));
    // 2000 = 100 × 20: the whole item, decoration included, is filled with the highlight.
    QCOMPARE(styletest::countColour(image, image.rect(), kGreen), 2000);

    // Not selected: only the item's own background.
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    // Without State_Selected, the item's backgroundBrush fills it, and no highlight shows.
    option.backgroundBrush = QColor(9, 8, 7);
    image = drawPrimitive(QStyle::PE_PanelItemViewItem, option, widget.get(), QSize(100, 20));
    QCOMPARE(styletest::countColour(image, image.rect(), QColor(9, 8, 7)), 2000);
    QCOMPARE(styletest::countColour(image, image.rect(), kGreen), 0);
}

void tst_MarlStylePrimitives::popupPanel()
{
    const auto widget = roleWidget(QStringLiteral("popup"));
    CMarlStyleOptionPopup option;
    option.rect = QRect(QPoint(0, 0), kCanvas);
    // With no pixmap in the option, the popup panel uses the role's background picture.
    QImage image = drawPrimitive(PE_MarlPopupPanel, option, widget.get());
    QVERIFY(sameColour(image.pixelColor(60, 20), picture(QStringLiteral("Backgrounds/recipient_popup.png"))));

    QPixmap own(30, 30);
    own.fill(QColor(5, 100, 5));
    option.pixmap = own;
    // Once a pixmap and its borders are given, the option's pixmap is drawn in place of the role's
    // picture.
    option.borderLeft = option.borderTop = option.borderRight = option.borderBottom = 10;
    image = drawPrimitive(PE_MarlPopupPanel, option, widget.get());
    QVERIFY(sameColour(image.pixelColor(60, 20), QColor(5, 100, 5)));

    // A plain option is no popup option: nothing.
    QStyleOption plain;
    plain.rect = option.rect;
    image = drawPrimitive(PE_MarlPopupPanel, plain, widget.get());
    QCOMPARE(styletest::countPainted(image, image.rect()), 0);

    // The main bottom bar: left, stretched middle, right.
    image = drawPrimitive(PE_MarlMainBottomBar, plain, nullptr);
    QVERIFY(sameColour(image.pixelColor(2, 20), picture(QStringLiteral("MainWindow/mainframeBottomL.png"))));
    QVERIFY(sameColour(image.pixelColor(60, 20), picture(QStringLiteral("MainWindow/mainframeBottomM.png"))));
    // Column 117 is near the right edge of the 120-wide canvas, so it falls inside the right part.
    QVERIFY(sameColour(image.pixelColor(117, 20), picture(QStringLiteral("MainWindow/mainframeBottomR.png"))));
}

// Supplies main() and the application object the widgets need.
QTEST_MAIN(tst_MarlStylePrimitives)
#include "tst_marlstyleprimitives.moc"
