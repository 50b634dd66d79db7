// Control drawing by role, probed pixel by pixel on pictures of solid
// colours: gradient bevels, button labels and the fading text, progress
// bars, menu items, item-list rows and splitters.

#include "drawingtestsupport.h"
#include "styletestsupport.h"

#include "widgets/marlprogressbar.h"

#include <QApplication>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>

using styletest::render;
using styletest::roleWidget;
using styletest::sameColour;

namespace {

// Colour the label tests expect on a negative gradient button while hovered or pressed, and never
// in the other rows; the menu test uses it as the highlight colour because it differs from white.
const QColor kGreen(68, 170, 51);
// Set as both ButtonText and WindowText in labelPalette, so a normal label's pixels can be counted
// in one exact colour.
const QColor kButtonText(51, 51, 51);
// Set as the palette's Light role; the positive-button row expects its label in this colour even
// under the mouse.
const QColor kLight(131, 131, 131);
// Colour counted along the top pixel row of an item-list row when a separator is drawn above it.
const QColor kSeparator(221, 221, 221);

// A font whose full-block glyph paints solid rectangles of text.
QFont blockFont()
{
    // A pixel size fixes the glyph height whatever the screen's resolution, so the text stays
    // inside the 30-pixel-high rectangles the fading tests draw into.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Four full-block characters drawn with blockFont make one solid bar, whose width the fading tests
// measure with the same font.
const QString kBlocks = QStringLiteral("\u2588\u2588\u2588\u2588");

// Bold 14-pixel font used to paint button and menu labels; the label tests copy the painter's
// metrics into the option after setting it, so eliding and centring are measured with the font
// actually drawn.
QFont labelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

// Gives each label colour the tests count its own role: ButtonText and WindowText share
// kButtonText, Light holds kLight, and every other role keeps the default.
QPalette labelPalette()
{
    QPalette palette;
    palette.setColor(QPalette::ButtonText, kButtonText);
    palette.setColor(QPalette::Light, kLight);
    palette.setColor(QPalette::WindowText, kButtonText);
    return palette;
}

} // namespace

// Each private slot is a QTest test run in declaration order; a slot ending in _data fills the
// rows for the slot of the same name without that suffix. All tests share one style and one
// picture root built once in initTestCase, and cleanup restores the style's state after every
// test.
class tst_MarlStyleControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // Push-button bevels and labels, and the check-box label icon.
    void gradientBevel_data();
    void gradientBevel();
    void gradientBevelOtherEnding();
    void labelHoverColour_data();
    void labelHoverColour();
    void labelElided();
    void iconOnlyLabel();
    void readOnlyCheckBoxIcon();

    // drawFadingText: where the fade starts, its shadow and an empty rectangle.
    void fadingWidths_data();
    void fadingWidths();
    void fadingShadowKeepsTextColour();
    void fadingTextInEmptyRectangle();

    // Progress bars: fill width, busy stripes, disabled and right-to-left drawing, ranges that
    // could divide by zero, and a real widget after reset.
    void progressFill_data();
    void progressFill();
    void progressStripes_data();
    void progressStripes();
    void progressStripesMove();
    void progressDisabled();
    void progressRightToLeft();
    void progressDegenerateRanges_data();
    void progressDegenerateRanges();
    void progressBarAfterReset();

    // Menu items: label and shortcut, check mark position, highlight under the mouse, separators
    // and sub-menu arrows.
    void menuLabelAndShortcut_data();
    void menuLabelAndShortcut();
    void menuCheckArea_data();
    void menuCheckArea();
    void menuDisabledItemUnderMouse_data();
    void menuDisabledItemUnderMouse();
    void menuSeparatorAndArrow();

    // Item-list rows and splitter handles.
    void itemListSeparator();
    void itemListIconsWhereTheMetricsSay();
    void splitterNeedsSplitter();

private:
    // Paints one control element with the shared style into a new image of the given size, so a
    // test probes only what that element drew.
    QImage drawControl(QStyle::ControlElement element, const QStyleOption &option, const QWidget *widget,
                       QSize size) const;
    // Every picture under the root is one solid colour, so finding a pixel of this colour shows
    // where the style drew that picture.
    QColor picture(const QString &name) const { return m_root->colour(name); }
    // The progress bar's track as the style lays it out in a rectangle of
    // 219 x 29: the picture's height, centred.
    static QRect barTrack() { return QRect(0, 5, 219, 19); }

    // Settings directory for the whole test case; it must outlive every test because the isolated
    // settings point into it.
    QTemporaryDir m_settingsDir;
    // Declared before m_style, so it is destroyed after the style that was built on its root.
    std::unique_ptr<styletest::SolidPictureRoot> m_root;
    // Style under test, shared by every test; its busy frame and recorded menu mouse position are
    // the state cleanup resets.
    std::unique_ptr<styletest::DrawingStyle> m_style;
};

// The settings are isolated before the picture root and the style exist. A failing QVERIFY ends
// initTestCase early, and QTest then skips every test function.
void tst_MarlStyleControls::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    styletest::isolateSettings(m_settingsDir.path());
    m_root = std::make_unique<styletest::SolidPictureRoot>();
    QVERIFY(m_root->isValid());
    m_style = std::make_unique<styletest::DrawingStyle>(m_root->root());
}

// Runs after every test function and undoes what a test may have changed on the shared style and
// on the application, so the next test starts from the same state.
void tst_MarlStyleControls::cleanup()
{
    m_style->setBusyFrame(0);
    m_style->setMenuMousePos(QPoint());
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // Each test must already have destroyed every widget it created; a widget that is still alive
    // here fails the test that left it.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QImage tst_MarlStyleControls::drawControl(QStyle::ControlElement element, const QStyleOption &option,
                                          const QWidget *widget, QSize size) const
{
    // The lambda captures by reference and runs inside render, so the option and widget only need
    // to live for this call.
    return render(size, [&](QPainter &painter) { m_style->drawControl(element, &option, &painter, widget); });
}

// State is stored as an int so each row can combine flags; the test converts it back to
// QStyle::State. Each row names the frame picture expected and the gradient colours expected near
// the bevel's top and bottom.
void tst_MarlStyleControls::gradientBevel_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("bottom");

    const int enabled = QStyle::State_Enabled;
    const QColor darkGrey(67, 67, 67);
    const QColor lightGrey(138, 138, 138);
    const QColor white(255, 255, 255);
    const QColor pale(225, 225, 225);
    // Normal: light at the top, dark at the bottom.
    QTest::newRow("positive normal") << "Positive" << enabled << "GradientButton/Black_normal.png" << lightGrey
                                     << darkGrey;
    // Pressed turns the gradient upside down, and it wins over hover: this row also has
    // State_MouseOver but expects the pressed frame.
    QTest::newRow("positive pressed") << "Positive" << (enabled | QStyle::State_Sunken | QStyle::State_MouseOver)
                                      << "GradientButton/Black_pressed.png" << darkGrey << lightGrey;
    QTest::newRow("positive hover") << "Positive" << (enabled | QStyle::State_MouseOver)
                                    << "GradientButton/Black_hover.png" << lightGrey << darkGrey;
    // Disabled wins over hover and pressed; its gradient has alpha 102.
    QTest::newRow("positive disabled") << "Positive" << int(QStyle::State_Sunken | QStyle::State_MouseOver)
                                       << "GradientButton/Black_disabled.png" << QColor(138, 138, 138, 102)
                                       << QColor(67, 67, 67, 102);
    // Negative buttons run from white down to a pale grey; pressed swaps the two ends, as it does
    // for positive buttons.
    QTest::newRow("negative normal") << "Negative" << enabled << "GradientButton/White_normal.png" << white << pale;
    QTest::newRow("negative pressed") << "Negative" << (enabled | QStyle::State_Sunken)
                                      << "GradientButton/White_pressed.png" << pale << white;
    // A tool button under the mouse gets the negative normal gradient with its own toolbar hover
    // frame.
    QTest::newRow("tool hover") << "Tool" << (enabled | QStyle::State_MouseOver) << "GradientButton/Toolbar_hover.png"
                                << white << pale;
}

// The gradient fills the button inset by 5 and 6 pixels; the frame picture
// lies over it, one pixel below the top.
void tst_MarlStyleControls::gradientBevel()
{
    QFETCH(QString, type);
    QFETCH(int, state);
    QFETCH(QString, frame);
    QFETCH(QColor, top);
    QFETCH(QColor, bottom);
    const auto widget = roleWidget(QStringLiteral("button.gradient.") + type);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 100, 40);
    option.state = QStyle::State(state);
    const QImage image = drawControl(QStyle::CE_PushButtonBevel, option, widget.get(), QSize(100, 40));
    // Column 50 of row 1 lies on the frame's top edge and row 20 of column 1 on its left edge;
    // both must show the frame picture's colour.
    QVERIFY(sameColour(image.pixelColor(50, 1), picture(frame)));
    QVERIFY(sameColour(image.pixelColor(1, 20), picture(frame)));
    QVERIFY(sameColour(image.pixelColor(50, 0), QColor()));
    // Rows 6 and 33 lie near the two ends of the gradient inside the 40-pixel button, so they show
    // its top and bottom colours; on failure the colour actually drawn is printed as #AARRGGBB.
    QVERIFY2(sameColour(image.pixelColor(50, 6), top, 6), qPrintable(image.pixelColor(50, 6).name(QColor::HexArgb)));
    QVERIFY2(sameColour(image.pixelColor(50, 33), bottom, 6),
             qPrintable(image.pixelColor(50, 33).name(QColor::HexArgb)));
}

// A gradient role whose ending names none of the known button types must draw no pixel at all.
void tst_MarlStyleControls::gradientBevelOtherEnding()
{
    const auto widget = roleWidget(QStringLiteral("button.gradient.Other"));
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 100, 40);
    option.state = QStyle::State_Enabled;
    const QImage image = drawControl(QStyle::CE_PushButtonBevel, option, widget.get(), QSize(100, 40));
    QCOMPARE(styletest::countPainted(image, image.rect()), 0);
}

// Each row gives a colour that must make up the label and a colour that must not appear anywhere
// in it.
void tst_MarlStyleControls::labelHoverColour_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QColor>("absent");
    const int enabled = QStyle::State_Enabled;
    QTest::newRow("normal") << "button.gradient.Negative" << enabled << kButtonText << kGreen;
    QTest::newRow("hover turns green") << "button.gradient.Negative" << (enabled | QStyle::State_MouseOver) << kGreen
                                       << kButtonText;
    QTest::newRow("pressed turns green") << "button.gradient.Negative" << (enabled | QStyle::State_Sunken) << kGreen
                                         << kButtonText;
    // A positive button keeps its Light colour under the mouse rather than turning green.
    QTest::newRow("positive keeps its light colour")
        << "button.gradient.Positive" << (enabled | QStyle::State_MouseOver) << kLight << kGreen;
    // No State_Enabled flag: the row expects the grey the test puts in the disabled group, even
    // with the mouse over the button.
    QTest::newRow("disabled hover stays disabled") << "button.gradient.Negative" << int(QStyle::State_MouseOver)
                                                   << QColor(120, 120, 120) << kGreen;
}

void tst_MarlStyleControls::labelHoverColour()
{
    QFETCH(QString, role);
    QFETCH(int, state);
    QFETCH(QColor, expected);
    QFETCH(QColor, absent);
    const auto widget = roleWidget(role);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 120, 30);
    option.state = QStyle::State(state);
    option.text = QStringLiteral("Next");
    option.palette = labelPalette();
    // A disabled widget's palette is in its disabled group.
    option.palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    // Rows without State_Enabled make Disabled the palette's current group, so the palette reads
    // as a disabled widget's would.
    if (!(state & QStyle::State_Enabled))
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    const QImage image = render(QSize(120, 30), [&](QPainter &painter) {
        // The font is set before the metrics are read from the painter, so the option's metrics
        // match the font the label is drawn with.
        painter.setFont(labelFont());
        option.fontMetrics = painter.fontMetrics();
        m_style->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, widget.get());
    });
    // More than 10 pixels in the expected colour show the text was drawn in it; none in the absent
    // colour rules out the other state's colour.
    QVERIFY(styletest::countColour(image, image.rect(), expected) > 10);
    QCOMPARE(styletest::countColour(image, image.rect(), absent), 0);
}

// A label wider than the button is elided at the right: nothing is drawn
// outside the button.
void tst_MarlStyleControls::labelElided()
{
    const auto widget = roleWidget(QStringLiteral("button.gradient.Negative"));
    QStyleOptionButton option;
    // The button spans x 40 to 99 inside a 140-pixel image, which leaves a 40-pixel margin on each
    // side to check for stray paint.
    option.rect = QRect(40, 0, 60, 30);
    option.state = QStyle::State_Enabled;
    option.text = QStringLiteral("A very long label indeed");
    option.palette = labelPalette();
    const QImage image = render(QSize(140, 30), [&](QPainter &painter) {
        painter.setFont(labelFont());
        option.fontMetrics = painter.fontMetrics();
        m_style->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, widget.get());
    });
    // Some text must still show inside the button, and the two margins outside it must stay empty.
    QVERIFY(styletest::countPainted(image, option.rect) > 10);
    QCOMPARE(styletest::countPainted(image, QRect(0, 0, 40, 30)), 0);
    QCOMPARE(styletest::countPainted(image, QRect(100, 0, 40, 30)), 0);

    // A label that fits is centred.
    option.text = QStringLiteral("Ok");
    const QImage fitting = render(QSize(140, 30), [&](QPainter &painter) {
        painter.setFont(labelFont());
        option.fontMetrics = painter.fontMetrics();
        m_style->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, widget.get());
    });
    // The button is split at its middle, x = 40 + 60 / 2 = 70; a centred two-letter label paints
    // on both halves.
    const int left = styletest::countPainted(fitting, QRect(40, 0, 30, 30));
    const int right = styletest::countPainted(fitting, QRect(70, 0, 30, 30));
    QVERIFY(left > 0 && right > 0);
}

// A label with only an icon draws the icon centred in the whole button.
void tst_MarlStyleControls::iconOnlyLabel()
{
    QPixmap icon(10, 10);
    icon.fill(QColor(3, 150, 3));
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 60, 30);
    option.state = QStyle::State_Enabled;
    option.icon = QIcon(icon);
    option.iconSize = QSize(10, 10);
    const auto widget = roleWidget(QStringLiteral("toolbutton.icononly"));
    const QImage image = drawControl(QStyle::CE_PushButtonLabel, option, widget.get(), QSize(60, 30));
    // Centring puts the icon at ((60 − 10) / 2, (30 − 10) / 2) = (25, 10), so all 100 of its
    // pixels fill that square.
    QCOMPARE(styletest::countColour(image, QRect(25, 10, 10, 10), QColor(3, 150, 3)), 100);
    // The whole image also has exactly 100 painted pixels, so no frame or text is drawn besides
    // the icon.
    QCOMPARE(styletest::countPainted(image, image.rect()), 100);
}

// The wrap buttons' icon: normal while enabled or read-only, disabled
// otherwise.
void tst_MarlStyleControls::readOnlyCheckBoxIcon()
{
    QPixmap normal(8, 8);
    normal.fill(QColor(200, 10, 10));
    QPixmap disabled(8, 8);
    disabled.fill(QColor(10, 10, 200));
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(disabled, QIcon::Disabled);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, 8, 8);
    option.icon = icon;
    option.iconSize = QSize(8, 8);
    // No State_Enabled: the first draw is of a disabled box and is expected to take the blue
    // Disabled pixmap.
    option.state = QStyle::State_None;
    const auto widget = roleWidget(QStringLiteral("checkbox"));
    QImage image = drawControl(QStyle::CE_CheckBoxLabel, option, widget.get(), QSize(8, 8));
    QVERIFY(sameColour(image.pixelColor(4, 4), QColor(10, 10, 200)));
    // Only the property changes between the two draws, so the switch to the red Normal pixmap
    // comes from readOnly alone.
    widget->setProperty("readOnly", true);
    image = drawControl(QStyle::CE_CheckBoxLabel, option, widget.get(), QSize(8, 8));
    QVERIFY(sameColour(image.pixelColor(4, 4), QColor(200, 10, 10)));
}

void tst_MarlStyleControls::fadingWidths_data()
{
    // overflow is how many pixels the text is wider than its rectangle; a negative value leaves
    // room to spare. The rows expect a fade of at least 5 and at most 10 pixels, and equal to the
    // overflow in between: 3 gives 5, 7 gives 7, 30 gives 10.
    QTest::addColumn<int>("overflow");
    QTest::addColumn<int>("fadeLength");
    QTest::newRow("fits") << -4 << 0;
    QTest::newRow("3 pixels too wide fades over 5") << 3 << 5;
    QTest::newRow("7 pixels too wide fades over 7") << 7 << 7;
    QTest::newRow("30 pixels too wide fades over 10") << 30 << 10;
}

// Drawn with full-block glyphs, the text is solid: its alpha across the
// rectangle shows where the fade starts and that it ends at the edge.
void tst_MarlStyleControls::fadingWidths()
{
    QFETCH(int, overflow);
    QFETCH(int, fadeLength);
    const QFontMetrics metrics(blockFont());
    // The rectangle is sized from the bounding rectangle, the same measure the fade is expected to
    // be worked out from.
    const int textWidth = metrics.boundingRect(kBlocks).width();
    const QRect rect(0, 0, textWidth - overflow, 30);
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    // The image is 20 pixels wider than the text, so pixels past the rectangle's right edge can be
    // checked for being empty.
    const QImage image = render(QSize(textWidth + 20, 30), [&](QPainter &painter) {
        painter.setFont(blockFont());
        painter.setPen(QColor(200, 0, 0));
        m_style->drawFadingText(&painter, rect, Qt::AlignLeft | Qt::AlignVCenter, palette, true, kBlocks, true,
                                false, QPalette::NoRole);
    });
    // Row 15 is the middle of the 30-pixel rectangle, inside the vertically centred block glyphs.
    const int y = 15;
    const int width = rect.width();
    auto alpha = [&](int x) { return image.pixelColor(x, y).alpha(); };
    if (fadeLength == 0) {
        // The glyphs' ink ends at their advance, a little before the
        // bounding rectangle the fade is measured with.
        const int inkWidth = metrics.horizontalAdvance(kBlocks);
        QCOMPARE(alpha(inkWidth / 2), 255);
        QCOMPARE(alpha(inkWidth - 2), 255);
        return;
    }
    // Full before the fade, falling off inside it, gone beyond the edge.
    QCOMPARE(alpha(width - fadeLength - 2), 255);
    const int middle = alpha(width - fadeLength / 2 - 1);
    QVERIFY2(middle > 40 && middle < 215, qPrintable(QString::number(middle)));
    QVERIFY(alpha(width - 1) < 60);
    QCOMPARE(alpha(width + 1), 0);
    // Before the fade the pixel is still the pen's red, so the fade lowers alpha without changing
    // the colour.
    QVERIFY(sameColour(image.pixelColor(width - fadeLength - 2, y), QColor(200, 0, 0)));
}

// The shadow lies one pixel lower in the palette's shadow colour; the text
// itself keeps the caller's pen.
void tst_MarlStyleControls::fadingShadowKeepsTextColour()
{
    QPalette palette;
    palette.setColor(QPalette::Shadow, QColor(0, 0, 250));
    palette.setColor(QPalette::WindowText, QColor(0, 250, 0));
    const QRect rect(0, 0, 200, 30);
    // The image is two pixels taller than the rectangle, leaving room below for the shadow, which
    // lies one pixel lower.
    const QImage image = render(QSize(200, 32), [&](QPainter &painter) {
        painter.setFont(blockFont());
        // The pen's red differs from the palette's green WindowText, so the counts show which of
        // the two the text takes.
        painter.setPen(QColor(250, 0, 0));
        m_style->drawFadingText(&painter, rect, Qt::AlignLeft | Qt::AlignVCenter, palette, true, kBlocks, false,
                                true, QPalette::NoRole);
    });
    QVERIFY(styletest::countColour(image, image.rect(), QColor(250, 0, 0)) > 100);
    // The shadow shows along the text's lower edge.
    QVERIFY(styletest::countColour(image, image.rect(), QColor(0, 0, 250)) > 10);
    // WindowText never appears: the text keeps the caller's pen.
    QCOMPARE(styletest::countColour(image, image.rect(), QColor(0, 250, 0)), 0);
}

void tst_MarlStyleControls::fadingTextInEmptyRectangle()
{
    QPalette palette;
    const QImage image = render(QSize(100, 30), [&](QPainter &painter) {
        painter.setFont(blockFont());
        const QPen pen = painter.pen();
        // A zero-width rectangle at x 10 must draw nothing, even with both flags that the other
        // two tests set one at a time.
        m_style->drawFadingText(&painter, QRect(10, 0, 0, 30), Qt::AlignLeft | Qt::AlignVCenter, palette, true,
                                kBlocks, true, true, QPalette::NoRole);
        // Compared while the painter is still active: the call must leave the pen as it found it
        // even when it draws nothing.
        QCOMPARE(painter.pen(), pen);
    });
    QCOMPARE(styletest::countPainted(image, image.rect()), 0);
}

void tst_MarlStyleControls::progressFill_data()
{
    // fillWidth is the track's 219 pixels times the fraction, truncated: half gives 219 × 50 / 100
    // = 109.5, so 109; 125 in 100..200 gives 219 × 0.25 = 54.75, so 54; a value past the maximum
    // still fills all 219.
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("fillWidth");
    QTest::newRow("half") << 0 << 100 << 50 << 109;
    QTest::newRow("offset range") << 100 << 200 << 125 << 54;
    QTest::newRow("empty") << 0 << 100 << 0 << 0;
    QTest::newRow("full") << 0 << 10 << 10 << 219;
    QTest::newRow("beyond the maximum") << 0 << 10 << 12 << 219;
}

// The fill covers the track's width times the fraction; the cap continues
// it for 6 pixels.
void tst_MarlStyleControls::progressFill()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, progress);
    QFETCH(int, fillWidth);
    const auto widget = roleWidget(QStringLiteral("progressbar"));
    CMarlStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 219, 29);
    option.state = QStyle::State_Enabled;
    option.minimum = minimum;
    option.maximum = maximum;
    option.progress = progress;
    const QImage image = drawControl(QStyle::CE_ProgressBar, option, widget.get(), QSize(219, 29));
    // QRect::center gives (5 + 23) / 2 = 14, the track's middle row, which the other progress
    // tests also probe.
    const int y = barTrack().center().y();
    const QColor background = picture(QStringLiteral("ProgressBar/ProgressBarV2_bg.png"));
    const QColor fill = picture(QStringLiteral("ProgressBar/ProgressBarV2_fill.png"));
    const QColor cap = picture(QStringLiteral("ProgressBar/ProgressBarV2_fillcap.png"));
    // Above and below the track nothing is drawn.
    QCOMPARE(styletest::countPainted(image, QRect(0, 0, 219, 5)), 0);
    QCOMPARE(styletest::countPainted(image, QRect(0, 24, 219, 5)), 0);
    if (fillWidth == 0) {
        QCOMPARE(styletest::countColour(image, image.rect(), fill), 0);
        QCOMPARE(styletest::countColour(image, image.rect(), cap), 0);
        QVERIFY(sameColour(image.pixelColor(100, y), background));
        return;
    }
    // Exactly fillWidth pixels of the middle row show the fill picture.
    QCOMPARE(styletest::countColour(image, QRect(0, y, 219, 1), fill), fillWidth);
    // The cap is clipped to the bar's rounded corners.
    if (fillWidth + 6 < 216) {
        QVERIFY(sameColour(image.pixelColor(fillWidth - 1, y), fill));
        QCOMPARE(styletest::countColour(image, QRect(fillWidth, y, 6, 1), cap), 6);
        QVERIFY(sameColour(image.pixelColor(fillWidth + 6, y), background));
    }
}

void tst_MarlStyleControls::progressStripes_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("progress");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("stripes");
    // Stripes show only for a busy bar below its maximum, or for a range-less bar (minimum and
    // maximum both 0) whether it is busy or not.
    QTest::newRow("busy below full") << 0 << 100 << 50 << true << true;
    QTest::newRow("busy at full stops") << 0 << 100 << 100 << true << false;
    QTest::newRow("not busy") << 0 << 100 << 50 << false << false;
    QTest::newRow("range-less") << 0 << 0 << 0 << false << true;
    QTest::newRow("range-less busy") << 0 << 0 << 0 << true << true;
}

void tst_MarlStyleControls::progressStripes()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, progress);
    QFETCH(bool, busy);
    QFETCH(bool, stripes);
    const auto widget = roleWidget(QStringLiteral("progressbar"));
    CMarlStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 219, 29);
    option.state = QStyle::State_Enabled;
    option.minimum = minimum;
    option.maximum = maximum;
    option.progress = progress;
    option.busy = busy;
    const QImage image = drawControl(QStyle::CE_ProgressBar, option, widget.get(), QSize(219, 29));
    const QString name = QStringLiteral("ProgressBar/ProgressBarV2_busy.png");
    // The stripes run 5 pixels inside the fill's top and bottom.
    const QRect band(10, 10, 90, 9);
    // The stripe pattern uses two colours, the picture's own and its second colour, so between
    // them they must cover each of the 90 × 9 = 810 pixels of the band.
    const int striped = styletest::countColour(image, band, picture(name))
                      + styletest::countColour(image, band, m_root->secondColour(name));
    QCOMPARE(striped, stripes ? band.width() * band.height() : 0);
    // The top 5 rows of the track, 5 to 9, must have none of the stripe's first colour.
    QCOMPARE(styletest::countColour(image, QRect(0, 5, 219, 5), picture(name)), 0);
}

// The stripes start one period before the fill and move with the busy
// counter: the 32-pixel pattern's halves shift by the counter modulo 32.
void tst_MarlStyleControls::progressStripesMove()
{
    const auto widget = roleWidget(QStringLiteral("progressbar"));
    CMarlStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 219, 29);
    option.state = QStyle::State_Enabled;
    option.maximum = 100;
    option.progress = 50;
    option.busy = true;
    const QString name = QStringLiteral("ProgressBar/ProgressBarV2_busy.png");
    for (const int counter : {0, 8, 45}) {
        m_style->setBusyFrame(counter);
        const QImage image = drawControl(QStyle::CE_ProgressBar, option, widget.get(), QSize(219, 29));
        // Worked: counter 45 gives 45 % 32 = 13 and origin −19; at x 10, (10 + 19) % 32 = 29, the
        // second half. Counter 8 gives origin −24 and (10 + 24) % 32 = 2, the first half.
        const int origin = (counter % 32) - 32;
        // Probing every third pixel of row 14 crosses both halves of each 32-pixel period.
        for (int x = 10; x < 100; x += 3) {
            const bool firstHalf = ((x - origin) % 32) < 16;
            const QColor expected = firstHalf ? picture(name) : m_root->secondColour(name);
            QVERIFY2(sameColour(image.pixelColor(x, 14), expected),
                     qPrintable(QStringLiteral("counter %1, x %2").arg(counter).arg(x)));
        }
    }
}

void tst_MarlStyleControls::progressDisabled()
{
    const auto widget = roleWidget(QStringLiteral("progressbar"));
    CMarlStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 219, 29);
    // No State_Enabled, so the bar is drawn as disabled.
    option.state = QStyle::State_None;
    option.maximum = 100;
    option.progress = 50;
    const QImage image = drawControl(QStyle::CE_ProgressBar, option, widget.get(), QSize(219, 29));
    // Past the fill at x 180 the track shows its picture at alpha 128.
    QVERIFY(sameColour(image.pixelColor(180, 14),
                       styletest::withAlpha(picture(QStringLiteral("ProgressBar/ProgressBarV2_bg.png")), 128)));
    // Half a fill over half a track.
    QVERIFY(qAbs(image.pixelColor(50, 14).alpha() - 191) <= 3);
}

void tst_MarlStyleControls::progressRightToLeft()
{
    const auto widget = roleWidget(QStringLiteral("progressbar"));
    CMarlStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 219, 29);
    option.state = QStyle::State_Enabled;
    option.direction = Qt::RightToLeft;
    option.maximum = 100;
    option.progress = 50;
    const QImage image = drawControl(QStyle::CE_ProgressBar, option, widget.get(), QSize(219, 29));
    // Right to left, the fill grows from the right edge, so x 200 lies inside it.
    QVERIFY(sameColour(image.pixelColor(200, 14), picture(QStringLiteral("ProgressBar/ProgressBarV2_fill.png"))));
    // The cap sits left of the fill, which starts at 219 - 109 = 110.
    QVERIFY(sameColour(image.pixelColor(106, 14), picture(QStringLiteral("ProgressBar/ProgressBarV2_fillcap.png"))));
    QVERIFY(sameColour(image.pixelColor(50, 14), picture(QStringLiteral("ProgressBar/ProgressBarV2_bg.png"))));
}

void tst_MarlStyleControls::progressDegenerateRanges_data()
{
    // started says whether x 20 shows the fill and full whether x 200 does. INT_MIN..INT_MAX is a
    // span too wide for an int; 0 sits halfway, so the bar is started but not full.
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("progress");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("started");
    QTest::newRow("equal range reached") << "progressbar" << 5 << 5 << 5 << true << true;
    QTest::newRow("equal range after reset") << "progressbar" << 5 << 5 << 4 << false << false;
    QTest::newRow("after reset") << "progressbar" << 0 << 100 << -1 << false << false;
    QTest::newRow("extreme range") << "progressbar" << INT_MIN << INT_MAX << 0 << false << true;
    QTest::newRow("music equal range") << "progressbar.music.player" << 3 << 3 << 3 << true << true;
    QTest::newRow("music after reset") << "progressbar.music.player" << 0 << 100 << -1 << false << false;
    // A video bar with an equal range shows no groove fill at all, unlike the other two roles.
    QTest::newRow("videos equal range") << "progressbar.videos" << 3 << 3 << 3 << false << false;
}

// Ranges that would divide by zero or give a negative width draw a full or
// an empty bar, never a crash or a width from a NaN.
void tst_MarlStyleControls::progressDegenerateRanges()
{
    QFETCH(QString, role);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, progress);
    QFETCH(bool, full);
    QFETCH(bool, started);
    const auto widget = roleWidget(role);
    CMarlStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 219, 29);
    option.state = QStyle::State_Enabled;
    option.minimum = minimum;
    option.maximum = maximum;
    option.progress = progress;
    const QImage image = drawControl(QStyle::CE_ProgressBar, option, widget.get(), QSize(219, 29));
    // Each role draws from its own pictures, so each branch checks colours of its own.
    if (role == QLatin1String("progressbar")) {
        const QColor fill = picture(QStringLiteral("ProgressBar/ProgressBarV2_fill.png"));
        QCOMPARE(sameColour(image.pixelColor(20, 14), fill), started);
        QCOMPARE(sameColour(image.pixelColor(200, 14), fill), full);
        // A full bar without range-less or busy state shows no stripes.
        const QString busy = QStringLiteral("ProgressBar/ProgressBarV2_busy.png");
        QCOMPARE(styletest::countColour(image, image.rect(), picture(busy)), 0);
    } else if (role == QLatin1String("progressbar.music.player")) {
        // The 6-pixel track, centred.
        const QColor fill = picture(QStringLiteral("Music/music_player_progress_fill.png"));
        // Row 14 lies inside a 6-pixel track centred in 29 rows, whichever way (29 − 6) / 2 = 11.5
        // is rounded.
        QCOMPARE(sameColour(image.pixelColor(20, 14), fill), started);
        QVERIFY(sameColour(image.pixelColor(200, 14),
                           full ? fill : picture(QStringLiteral("Music/music_player_progress_bg.png"))));
    } else {
        // Only the video background shows at x 5, and no groove fill appears anywhere in the
        // image.
        QVERIFY(sameColour(image.pixelColor(5, 14), picture(QStringLiteral("VideoPlayer/background_normal.png"))));
        QCOMPARE(styletest::countColour(image, image.rect(), picture(QStringLiteral("Slider/Groove_fill.png"))), 0);
    }
}

// A real progress bar after reset() (value below the minimum) draws its
// empty track.
void tst_MarlStyleControls::progressBarAfterReset()
{
    // A real widget with no parent; it is destroyed when this function returns, before cleanup
    // checks for top-level widgets.
    CMarlProgressBar bar;
    // QWidget::setStyle does not take ownership, so the shared style stays owned by the test.
    bar.setStyle(m_style.get());
    bar.resize(219, 29);
    bar.setRange(0, 100);
    bar.setValue(60);
    bar.reset();
    // The grabbed pixmap is converted to a fixed 32-bit format with alpha before its pixels are
    // counted.
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(styletest::countColour(image, image.rect(), picture(QStringLiteral("ProgressBar/ProgressBarV2_fill.png"))),
             0);
    QVERIFY(sameColour(image.pixelColor(100, 14), picture(QStringLiteral("ProgressBar/ProgressBarV2_bg.png"))));
}

void tst_MarlStyleControls::menuLabelAndShortcut_data()
{
    // An invalid QVariant in shortcutsVisible leaves the property unset; unset and true both show
    // the shortcut, false hides it, and a combobox menu ignores the property.
    QTest::addColumn<QString>("role");
    QTest::addColumn<QVariant>("shortcutsVisible");
    QTest::addColumn<bool>("shortcutShown");
    QTest::newRow("menu") << "menu" << QVariant() << true;
    QTest::newRow("shortcuts visible") << "menu" << QVariant(true) << true;
    QTest::newRow("shortcuts hidden") << "menu" << QVariant(false) << false;
    QTest::newRow("other role ignores the property") << "menu.combobox" << QVariant(false) << true;
}

// "Label\tShortcut": the label at the left, the shortcut at the right.
void tst_MarlStyleControls::menuLabelAndShortcut()
{
    QFETCH(QString, role);
    QFETCH(QVariant, shortcutsVisible);
    QFETCH(bool, shortcutShown);
    const auto widget = roleWidget(role);
    if (shortcutsVisible.isValid())
        widget->setProperty("shortcutsVisible", shortcutsVisible);
    const QColor ink(200, 20, 20);
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 240, 24);
    option.menuRect = option.rect;
    option.state = QStyle::State_Enabled;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("Open\tCtrl+O");
    option.font = labelFont();
    // Only Window is set, so the ink the test counts can only come from the painter's pen.
    option.palette.setColor(QPalette::Window, Qt::white);
    const QImage image = render(QSize(240, 24), [&](QPainter &painter) {
        painter.setPen(ink);
        m_style->drawControl(QStyle::CE_MenuItem, &option, &painter, widget.get());
    });
    // The label must lie in the first 60 pixels but not in the 5-pixel margin; x 80 to 159 stays
    // empty; the shortcut lies in 170 to 239 but not in the last 5 pixels.
    QVERIFY(styletest::countColour(image, QRect(0, 0, 60, 24), ink) > 10);
    QCOMPARE(styletest::countColour(image, QRect(0, 0, 5, 24), ink), 0);
    QCOMPARE(styletest::countColour(image, QRect(80, 0, 80, 24), ink), 0);
    QCOMPARE(styletest::countColour(image, QRect(170, 0, 70, 24), ink) > 10, shortcutShown);
    QCOMPARE(styletest::countColour(image, QRect(235, 0, 5, 24), ink), 0);
}

void tst_MarlStyleControls::menuCheckArea_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QRect>("checkArea");
    // Left to right the mark starts at 240 − 5 − 12 = 223; right to left it starts 5 from the left
    // edge.
    QTest::newRow("left to right") << int(Qt::LeftToRight) << QRect(223, 0, 12, 24);
    QTest::newRow("right to left") << int(Qt::RightToLeft) << QRect(5, 0, 12, 24);
}

// In a menu with checkable items the check mark takes 12 pixels, 5 from
// the item's trailing edge (leading edge right to left).
void tst_MarlStyleControls::menuCheckArea()
{
    QFETCH(int, direction);
    QFETCH(QRect, checkArea);
    const QColor ink(10, 10, 200);
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 240, 24);
    option.menuRect = option.rect;
    option.direction = Qt::LayoutDirection(direction);
    option.state = QStyle::State_Enabled;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    // A checkable menu with the item checked; there is no text, so WindowText ink can come only
    // from the check mark.
    option.menuHasCheckableItems = true;
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    option.checked = true;
    option.palette.setColor(QPalette::Window, Qt::white);
    option.palette.setColor(QPalette::WindowText, ink);
    const auto widget = roleWidget(QStringLiteral("menu"));
    const QImage image = drawControl(QStyle::CE_MenuItem, option, widget.get(), QSize(240, 24));
    const int inside = styletest::countColour(image, checkArea, ink);
    QVERIFY(inside > 4);
    // All ink in the image lies in the check area, so the mark is drawn nowhere else.
    QCOMPARE(styletest::countColour(image, image.rect(), ink), inside);
}

void tst_MarlStyleControls::menuDisabledItemUnderMouse_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<bool>("highlighted");
    // (5, 5) lies inside the item at the origin, while a null QPoint records no position at all.
    const int selected = QStyle::State_Selected;
    QTest::newRow("selected") << (selected | QStyle::State_Enabled) << QPoint(5, 5) << true;
    QTest::newRow("disabled under the mouse") << selected << QPoint(5, 5) << false;
    QTest::newRow("disabled without a mouse position") << selected << QPoint() << true;
}

// Without a widget the recorded mouse position maps to the origin.
void tst_MarlStyleControls::menuDisabledItemUnderMouse()
{
    QFETCH(int, state);
    QFETCH(QPoint, mouse);
    QFETCH(bool, highlighted);
    // The position is kept on the shared style until cleanup resets it.
    m_style->setMenuMousePos(mouse);
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 100, 20);
    option.state = QStyle::State(state);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.palette.setColor(QPalette::Highlight, kGreen);
    option.palette.setColor(QPalette::Window, Qt::white);
    const QImage image = drawControl(QStyle::CE_MenuItem, option, nullptr, QSize(100, 20));
    // The middle of the item is either the highlight green or the window white, never both.
    QCOMPARE(sameColour(image.pixelColor(50, 10), kGreen), highlighted);
    QCOMPARE(sameColour(image.pixelColor(50, 10), Qt::white), !highlighted);
}

void tst_MarlStyleControls::menuSeparatorAndArrow()
{
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 100, 9);
    option.state = QStyle::State_Enabled;
    option.menuItemType = QStyleOptionMenuItem::Separator;
    option.palette.setColor(QPalette::Window, Qt::white);
    option.palette.setColor(QPalette::Mid, QColor(187, 188, 186));
    QImage image = drawControl(QStyle::CE_MenuItem, option, nullptr, QSize(100, 9));
    // A 9-pixel separator has one line in Mid along its middle row 4; the other 8 rows are white:
    // 8 × 100 = 800.
    QCOMPARE(styletest::countColour(image, QRect(0, 4, 100, 1), QColor(187, 188, 186)), 100);
    QCOMPARE(styletest::countColour(image, image.rect(), Qt::white), 800);

    // A sub-menu arrow 7 pixels inside the right edge, centred vertically.
    option.rect = QRect(0, 0, 100, 21);
    option.menuItemType = QStyleOptionMenuItem::SubMenu;
    image = drawControl(QStyle::CE_MenuItem, option, nullptr, QSize(100, 21));
    const QColor arrow = picture(QStringLiteral("Menu/arrow_to_right_normal.png"));
    // The 5 × 9 arrow picture is 45 pixels, at x 100 − 7 − 5 = 88 and y (21 − 9) / 2 = 6, and none
    // of it lies elsewhere.
    QCOMPARE(styletest::countColour(image, QRect(88, 6, 5, 9), arrow), 45);
    QCOMPARE(styletest::countColour(image, image.rect(), arrow), 45);
    // Selecting the item swaps the arrow for the selected picture at the same place.
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    image = drawControl(QStyle::CE_MenuItem, option, nullptr, QSize(100, 21));
    const QColor selected = picture(QStringLiteral("Menu/arrow_to_right_selected.png"));
    QCOMPARE(styletest::countColour(image, QRect(88, 6, 5, 9), selected), 45);
}

// The separator above an item-list row is never drawn above the first row.
void tst_MarlStyleControls::itemListSeparator()
{
    QStandardItemModel model(3, 1);
    const auto widget = roleWidget(QStringLiteral("itemlist.view"));
    // Both rows ask for a separator above; only their index into the model differs.
    for (const int row : {0, 1}) {
        CMarlStyleOptionItemListRow option;
        option.rect = QRect(0, 0, 100, 20);
        option.state = QStyle::State_Enabled;
        option.index = model.index(row, 0);
        option.separatorAbove = true;
        const QImage image = drawControl(QStyle::CE_ItemViewItem, option, widget.get(), QSize(100, 20));
        // Row 0 gets no separator pixels, while row 1 gets 94 of the top line's 100.
        QCOMPARE(styletest::countColour(image, QRect(0, 0, 100, 1), kSeparator), row == 0 ? 0 : 94);
    }
}

// The row draws its check box and delete icon in the rectangles the style's
// metrics report; pictures of an odd height in a row of an even height show
// whether "centred" is rounded the same way in both.
void tst_MarlStyleControls::itemListIconsWhereTheMetricsSay()
{
    // A local root and style replace the shared ones so that the delete picture can be 13 × 13: in
    // a 20-pixel row, (20 − 13) / 2 = 3.5 has to be rounded.
    styletest::SolidPictureRoot root;
    root.addSolid(QStringLiteral("CommonIcons/Delete_normal.png"), QSize(13, 13));
    QVERIFY(root.isValid());
    const styletest::DrawingStyle style(root.root());
    const QColor check = root.colour(QStringLiteral("CheckBox/checkbox_checked.png"));
    const QColor remove = root.colour(QStringLiteral("CommonIcons/Delete_normal.png"));

    QStandardItemModel model(3, 1);
    const auto widget = roleWidget(QStringLiteral("itemlist.view"));
    CMarlStyleOptionItemListRow option;
    option.rect = QRect(0, 0, 140, 20);
    option.state = QStyle::State_Enabled;
    option.index = model.index(1, 0);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::Checked;
    option.deleteIconShown = true;
    // The rectangles come from the same option that is drawn afterwards, so metrics and drawing
    // are asked about the same row.
    const QRect checkRect = style.subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget.get());
    const QRect deleteRect = style.subElementRect(SE_MarlItemDeleteIconRect, &option, widget.get());
    QCOMPARE(checkRect.size(), QSize(13, 13));
    QCOMPARE(deleteRect.size(), QSize(13, 13));

    const QImage image = render(QSize(140, 20), [&](QPainter &painter) {
        style.drawControl(QStyle::CE_ItemViewItem, &option, &painter, widget.get());
    });
    // Each picture's 169 pixels lie exactly inside the rectangle the metrics report, and nowhere
    // else in the image.
    QCOMPARE(styletest::countColour(image, checkRect, check), 13 * 13);
    QCOMPARE(styletest::countColour(image, image.rect(), check), 13 * 13);
    QCOMPARE(styletest::countColour(image, deleteRect, remove), 13 * 13);
    QCOMPARE(styletest::countColour(image, image.rect(), remove), 13 * 13);
}

// A splitter handle paints with its splitter as the widget; for any other
// widget nothing is drawn.
void tst_MarlStyleControls::splitterNeedsSplitter()
{
    QStyleOption option;
    option.rect = QRect(0, 0, 7, 30);
    option.state = QStyle::State_Horizontal;
    const auto plain = roleWidget(QStringLiteral("splitter"));
    // A plain widget with the splitter role is not a QSplitter, so nothing is drawn.
    QImage image = drawControl(QStyle::CE_Splitter, option, plain.get(), QSize(7, 30));
    QCOMPARE(styletest::countPainted(image, image.rect()), 0);

    QSplitter splitter;
    // The QSplitter gets the same role as the plain widget, so the only difference between the two
    // draws is the widget's type.
    splitter.setProperty(MarlStyleRoleProperty,
                         QString(QLatin1String(MarlStyleRolePrefix) + QStringLiteral("splitter")));
    image = drawControl(QStyle::CE_Splitter, option, &splitter, QSize(7, 30));
    // The handle is one line at x 3, the middle of 7 pixels, and 30 rows tall; its 30 pixels are
    // all that is painted.
    QCOMPARE(styletest::countColour(image, QRect(3, 0, 1, 30), QColor(219, 219, 221)), 30);
    QCOMPARE(styletest::countPainted(image, image.rect()), 30);
}

// Creates the application and runs every private slot in order. The moc include supplies the
// meta-object for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(tst_MarlStyleControls)
#include "tst_marlstylecontrols.moc"
