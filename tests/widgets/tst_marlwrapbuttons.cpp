/*
 * Tests the wrap check box and radio button, which show their text through a child QLabel beside
 * the indicator. A proxy style over Fusion fixes every metric these buttons read to small known
 * numbers. It also records the last indicator and focus rectangles it was asked to draw. Each test
 * paints a button off screen with paint(), then compares the recorded rectangles and the label's
 * geometry with sizes rebuilt from those constants and the label's own hints. initTestCase must
 * install the style first, since wrapStyle() casts the application style to it, and cleanup waits
 * until no top-level window is left.
 */
#include "widgets/marlcheckbox.h"
#include "widgets/marlcheckboxspecial.h"
#include "widgets/marlradiobutton.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Fixed metrics for the wrap buttons, and a record of the indicator and
// focus rectangles each button asked the style to draw.
class WrapStyle : public QProxyStyle
{
public:
    // Tests rebuild expected sizes from these numbers: a check box puts its label 13 + 6 = 19
    // pixels after the focus margin, and a radio button puts it 15 + 5 = 20 pixels after.
    static constexpr int IndicatorExtent = 13;
    static constexpr int RadioExtent = 15;
    static constexpr int CheckSpacing = 6;
    static constexpr int RadioSpacing = 5;
    static constexpr int IconSpacing = 12;
    // The focus frame surrounds the label, 2 pixels on each side horizontally and 1 vertically, so
    // a size hint grows by 2 * 2 in width and 2 * 1 in height.
    static constexpr int FocusH = 2;
    static constexpr int FocusV = 1;

    // Anything not overridden goes to Fusion, so buttons are really drawn and only the metrics
    // below are fixed.
    WrapStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // The switch runs on int so the case for the custom PM_MarlIconLabelSpacing can stand
        // beside the standard PixelMetric values.
        switch (int(metric)) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return IndicatorExtent;
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return RadioExtent;
        case PM_CheckBoxLabelSpacing:
            return CheckSpacing;
        case PM_RadioButtonLabelSpacing:
            return RadioSpacing;
        case PM_FocusFrameHMargin:
            return FocusH;
        case PM_FocusFrameVMargin:
            return FocusV;
        // The gap between icon and label: a check box with a 16 pixel icon puts its label 13 + 6 +
        // 16 + 12 = 47 pixels in.
        case int(PM_MarlIconLabelSpacing):
            return IconSpacing;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // Records and still draws. Only the latest indicator and focus frame are kept, so tests call
    // reset() before painting and read the record afterwards.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) {
            indicatorElement = element;
            indicatorRect = option->rect;
            indicatorState = option->state;
        } else if (element == PE_FrameFocusRect) {
            focusRect = option->rect;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // After reset, an element not drawn in the next paint reads as an invalid rectangle, and
    // PE_CustomBase means no indicator was drawn.
    void reset()
    {
        indicatorElement = PE_CustomBase;
        indicatorRect = QRect();
        indicatorState = {};
        focusRect = QRect();
    }

    // These are mutable because drawPrimitive is const but has to store what it was asked.
    mutable PrimitiveElement indicatorElement = PE_CustomBase;
    mutable QRect indicatorRect;
    mutable State indicatorState;
    mutable QRect focusRect;
};

WrapStyle *wrapStyle()
{
    // The cast is unchecked and holds only while the WrapStyle set in initTestCase is still the
    // application style.
    return static_cast<WrapStyle *>(QApplication::style());
}

// Paints the button into an image so the style records what it was asked.
void paint(QWidget *widget)
{
    wrapStyle()->reset();
    // Rendering into an image paints at once, so the record is complete when render returns; the
    // image itself is discarded.
    QImage image(widget->size(), QImage::Format_ARGB32);
    widget->render(&image);
}

QLabel *labelOf(QWidget *button)
{
    // Takes the first QLabel child, which the tests treat as the label that holds the button's
    // text.
    return button->findChild<QLabel *>();
}

// The vertical middle of the first text line of a label laid out in rect.
int firstLineMiddle(const QLabel *label, const QRect &geometry)
{
    // Assumes the text block is centred vertically in the rect. Example: a one-line label with 20
    // pixel lines in a rect from y 0 to 21 has center().y() 10, so top = 10 - 10 + 1 = 1 and the
    // middle is 1 + 10 = 11.
    const int textHeight = label->heightForWidth(geometry.width());
    const int top = geometry.center().y() - (textHeight + 1) / 2 + 1;
    return top + label->fontMetrics().height() / 2;
}

// Rich text breaks force three lines, so the first line's middle lies well above the label's
// centre.
const QString kThreeLines = QStringLiteral("one<br>two<br>three");

} // namespace

class tst_MarlWrapButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void rolesAndPolicies();
    void emptyTextSizesToIndicator();
    void sizeFromLabel_data();
    void sizeFromLabel();
    void heightGrowsWithWrappedText();
    void indicatorFollowsFirstLine_data();
    void indicatorFollowsFirstLine();
    void cachedHeightFollowsTextFontAndWrap_data();
    void cachedHeightFollowsTextFontAndWrap();
    void rightToLeftPutsIndicatorRight();
    void focusRectOnlyWithText();
    void clickOnTextToggles();
    void linkDoesNotToggleNorStayPressed();
    void checkStateValues();
    void radioButtonsExclude();
    void readOnlyBox();
    void readOnlyOnDisabledBoxAndBack();
};

void tst_MarlWrapButtons::initTestCase()
{
    // QApplication takes ownership of the style, which stays in place for every test.
    QApplication::setStyle(new WrapStyle);
}

void tst_MarlWrapButtons::cleanup()
{
    // Keeps processing events until every top-level widget is gone, so no window from one test
    // affects the next.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlWrapButtons::rolesAndPolicies()
{
    CMarlCheckBox box;
    // The style looks for these role strings; the check box has no font role, but the radio button
    // does.
    QCOMPARE(box.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.checkbox"));
    QVERIFY(box.property(MarlFontRoleProperty).isNull());
    QVERIFY(box.isCheckable());
    QCOMPARE(box.sizePolicy().controlType(), QSizePolicy::CheckBox);
    // Height for width lets layouts give wrapped text the height it needs at a given width.
    QVERIFY(box.sizePolicy().hasHeightForWidth());

    CMarlRadioButton radio(QStringLiteral("Choice"));
    QCOMPARE(radio.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.radiobutton"));
    QCOMPARE(radio.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.button.radio.label"));
    QVERIFY(radio.autoExclusive());
    QCOMPARE(radio.text(), QStringLiteral("Choice"));
    QCOMPARE(labelOf(&radio)->text(), QStringLiteral("Choice"));
    QCOMPARE(radio.sizePolicy().controlType(), QSizePolicy::RadioButton);
    QVERIFY(radio.sizePolicy().hasHeightForWidth());
    // The label must not take keyboard focus from the button it belongs to.
    QCOMPARE(labelOf(&radio)->focusPolicy(), Qt::NoFocus);

    CMarlCheckBoxSpecial special;
    QCOMPARE(special.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.checkbox.special"));
}

void tst_MarlWrapButtons::emptyTextSizesToIndicator()
{
    CMarlCheckBox box;
    // Empty text means no label spacing and no focus margin, only the 13 by 13 indicator, and the
    // minimum equals the preferred size.
    QCOMPARE(box.sizeHint(), QSize(WrapStyle::IndicatorExtent, WrapStyle::IndicatorExtent));
    QCOMPARE(box.minimumSizeHint(), box.sizeHint());
    CMarlRadioButton radio;
    QCOMPARE(radio.sizeHint(), QSize(WrapStyle::RadioExtent, WrapStyle::RadioExtent));
}

void tst_MarlWrapButtons::sizeFromLabel_data()
{
    QTest::addColumn<bool>("radio");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<int>("indent");

    // indent is the offset from the focus margin to the label, and an icon adds its 16 pixels plus
    // 12 of spacing.
    QTest::newRow("check box") << false << false << WrapStyle::IndicatorExtent + WrapStyle::CheckSpacing;
    QTest::newRow("radio button") << true << false << WrapStyle::RadioExtent + WrapStyle::RadioSpacing;
    QTest::newRow("check box with icon")
        << false << true << WrapStyle::IndicatorExtent + WrapStyle::CheckSpacing + 16 + WrapStyle::IconSpacing;
    QTest::newRow("radio button with icon")
        << true << true << WrapStyle::RadioExtent + WrapStyle::RadioSpacing + 16 + WrapStyle::IconSpacing;
}

void tst_MarlWrapButtons::sizeFromLabel()
{
    QFETCH(bool, radio);
    QFETCH(bool, withIcon);
    QFETCH(int, indent);

    // Held through the common base so one test body covers both button kinds.
    std::unique_ptr<CMarlAbstractWrapButton> button;
    if (radio)
        button = std::make_unique<CMarlRadioButton>();
    else
        button = std::make_unique<CMarlCheckBox>();
    button->setText(QStringLiteral("Remember my choice"));
    if (withIcon) {
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        button->setIcon(QIcon(picture));
        button->setIconSize(QSize(16, 16));
    }
    // Expected hint for a check box with no icon whose label wants 120 by 16: width 19 + 4 + 120 =
    // 143, height 16 + 2 = 18.
    const QSize label = labelOf(button.get())->sizeHint();
    QCOMPARE(button->sizeHint(), QSize(indent + 2 * WrapStyle::FocusH + label.width(),
                                       label.height() + 2 * WrapStyle::FocusV));

    // The label stands after the indent, inside the focus margins.
    button->resize(button->sizeHint());
    button->show();
    // Waiting for exposure makes sure the layout has run before the label's geometry is read.
    QVERIFY(QTest::qWaitForWindowExposed(button.get()));
    // The label starts at x = 2 + indent and y = 1, with exactly its hinted size.
    QCOMPARE(labelOf(button.get())->geometry(),
             QRect(WrapStyle::FocusH + indent, WrapStyle::FocusV, label.width(), label.height()));
}

void tst_MarlWrapButtons::heightGrowsWithWrappedText()
{
    CMarlRadioButton radio;
    radio.setWordWrap(true);
    QVERIFY(radio.wordWrap());
    radio.setText(QStringLiteral("A long text that has to wrap over several lines when the button is narrow"));
    // At 2000 pixels the text fits on one line; at 120 the label gets 120 - 15 - 5 - 4 = 96 pixels
    // and must wrap.
    const int oneLine = radio.heightForWidth(2000);
    const int narrow = radio.heightForWidth(120);
    // Taking the 2 pixels of vertical focus margin off the one-line height leaves one text line,
    // and the narrow height has to hold at least three of them.
    QVERIFY2(narrow >= 3 * (oneLine - 2 * WrapStyle::FocusV), qPrintable(QStringLiteral("%1 %2").arg(narrow).arg(oneLine)));
    const int labelWidth = 120 - WrapStyle::RadioExtent - WrapStyle::RadioSpacing - 2 * WrapStyle::FocusH;
    // The button's height at a width is exactly the label's height at the remaining width plus the
    // vertical focus margins.
    QCOMPARE(narrow, labelOf(&radio)->heightForWidth(labelWidth) + 2 * WrapStyle::FocusV);
}

void tst_MarlWrapButtons::indicatorFollowsFirstLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");

    // A height of 0 sizes the button to its own height for width 300. The 160 row makes it taller
    // than the text, so an indicator centred on the button would miss the first line.
    QTest::newRow("one line") << QStringLiteral("Install now") << 0;
    QTest::newRow("three lines") << kThreeLines << 0;
    QTest::newRow("three lines in a tall button") << kThreeLines << 160;
}

void tst_MarlWrapButtons::indicatorFollowsFirstLine()
{
    QFETCH(QString, text);
    QFETCH(int, height);

    CMarlRadioButton radio(text);
    radio.resize(300, height ? height : radio.heightForWidth(300));
    radio.show();
    QVERIFY(QTest::qWaitForWindowExposed(&radio));
    paint(&radio);

    QCOMPARE(wrapStyle()->indicatorElement, QStyle::PE_IndicatorRadioButton);
    const QRect indicator = wrapStyle()->indicatorRect;
    QCOMPARE(indicator.size(), QSize(WrapStyle::RadioExtent, WrapStyle::RadioExtent));
    // In left-to-right layout the indicator starts at the left edge, not inside the focus margin.
    QCOMPARE(indicator.left(), 0);
    const QLabel *label = labelOf(&radio);
    const int middle = firstLineMiddle(label, label->geometry());
    // One pixel of slack covers the rounding of the half line and of QRect::center.
    QVERIFY2(qAbs(indicator.center().y() - middle) <= 1,
             qPrintable(QStringLiteral("indicator %1, first line %2").arg(indicator.center().y()).arg(middle)));
}

void tst_MarlWrapButtons::cachedHeightFollowsTextFontAndWrap_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("font") << QStringLiteral("font");
    QTest::newRow("word wrap") << QStringLiteral("wrap");
}

// Each row paints once at width 140, then changes one thing that affects text height. The
// indicator must still line up with the first line, which fails if a height stored for that width
// is reused after the change.
void tst_MarlWrapButtons::cachedHeightFollowsTextFontAndWrap()
{
    QFETCH(QString, change);

    const QString longText = QStringLiteral("A long text that wraps over several lines in a narrow button");
    CMarlCheckBox box;
    // Only the wrap row starts unwrapped, and only the text row starts short, so every change
    // makes the text taller.
    box.setWordWrap(change != QLatin1String("wrap"));
    box.setText(change == QLatin1String("text") ? QStringLiteral("Short") : longText);
    box.resize(140, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    paint(&box); // fills the height cache for this width

    if (change == QLatin1String("text")) {
        box.setText(longText);
    } else if (change == QLatin1String("font")) {
        QFont font = box.font();
        font.setPointSize(font.pointSize() * 2);
        box.setFont(font);
    } else {
        box.setWordWrap(true);
    }
    // The change must not resize the button, so the new layout uses the same width as the stored
    // height.
    QCOMPARE(box.width(), 140);
    paint(&box);

    const QLabel *label = labelOf(&box);
    // The label has to follow the button's font for the font row to change the text height at all.
    QCOMPARE(label->font(), box.font());
    const int middle = firstLineMiddle(label, label->geometry());
    const int centre = wrapStyle()->indicatorRect.center().y();
    QVERIFY2(qAbs(centre - middle) <= 1, qPrintable(QStringLiteral("indicator %1, first line %2").arg(centre).arg(middle)));
}

void tst_MarlWrapButtons::rightToLeftPutsIndicatorRight()
{
    CMarlCheckBox box;
    box.setText(QStringLiteral("Text"));
    box.setLayoutDirection(Qt::RightToLeft);
    box.resize(200, box.heightForWidth(200));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    paint(&box);
    // In right to left the indicator ends on the last column and the label is mirrored. With width
    // 200 the label runs from 2 to 199 - 2 - 13 - 6 = 178.
    QCOMPARE(wrapStyle()->indicatorRect.right(), box.width() - 1);
    const QRect label = labelOf(&box)->geometry();
    QCOMPARE(label.left(), WrapStyle::FocusH);
    QCOMPARE(label.right(), box.width() - 1 - WrapStyle::FocusH - WrapStyle::IndicatorExtent - WrapStyle::CheckSpacing);

    // Back to left to right: the label moves again.
    box.setLayoutDirection(Qt::LeftToRight);
    // Switching back must lay the label out again at once, with no resize or show, at x = 2 + 13 +
    // 6 = 21.
    QCOMPARE(labelOf(&box)->geometry().left(), WrapStyle::FocusH + WrapStyle::IndicatorExtent + WrapStyle::CheckSpacing);
}

void tst_MarlWrapButtons::focusRectOnlyWithText()
{
    QWidget window;
    auto *empty = new CMarlCheckBox(&window);
    auto *withText = new CMarlCheckBox(&window);
    withText->setText(QStringLiteral("Text"));
    withText->setGeometry(0, 40, 200, 30);
    window.show();
    // The window has to be active for setFocus to give real keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    empty->setFocus();
    QTRY_VERIFY(empty->hasFocus());
    paint(empty);
    QVERIFY(wrapStyle()->indicatorRect.isValid());
    // Without text there is no label to frame, so a focused empty box draws its indicator but no
    // focus rectangle.
    QVERIFY(!wrapStyle()->focusRect.isValid());

    withText->setFocus();
    QTRY_VERIFY(withText->hasFocus());
    paint(withText);
    const QRect label = labelOf(withText)->geometry();
    // The focus frame is the label's rectangle grown by 2 pixels on each side and 1 above and
    // below.
    QCOMPARE(wrapStyle()->focusRect, label.adjusted(-WrapStyle::FocusH, -WrapStyle::FocusV,
                                                     WrapStyle::FocusH, WrapStyle::FocusV));
}

void tst_MarlWrapButtons::clickOnTextToggles()
{
    CMarlCheckBox box;
    box.setText(QStringLiteral("Plain text"));
    box.resize(200, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy states(&box, &CMarlCheckBox::stateChanged);

    QLabel *label = labelOf(&box);
    // The click lands on the label, not on the button, and still has to toggle the box.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, label->height() / 2));
    QVERIFY(box.isChecked());
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, label->height() / 2));
    QVERIFY(!box.isChecked());
    QCOMPARE(states.count(), 2);
    // stateChanged sends the new state as an int, first Checked, then Unchecked.
    QCOMPARE(states.at(0).at(0).toInt(), int(Qt::Checked));
    QCOMPARE(states.at(1).at(0).toInt(), int(Qt::Unchecked));
}

void tst_MarlWrapButtons::linkDoesNotToggleNorStayPressed()
{
    CMarlCheckBox box;
    // The link is at the start, so x 4 hits it, and the words after it leave plain text near the
    // right edge.
    box.setText(QStringLiteral("<a href=\"terms\">terms</a> and more words after the link"));
    box.resize(300, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy links(&box, &CMarlAbstractWrapButton::linkActivated);
    QSignalSpy clicks(&box, &QAbstractButton::clicked);

    QLabel *label = labelOf(&box);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("terms"));
    // A link click sends linkActivated with the href, but it must not click the button or leave it
    // pressed.
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!box.isChecked());
    QVERIFY(!box.isDown());

    // A later click on the plain text still toggles the box.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() - 4, label->height() / 2));
    QCOMPARE(links.count(), 1);
    QVERIFY(box.isChecked());
    QVERIFY(!box.isDown());
}

void tst_MarlWrapButtons::checkStateValues()
{
    CMarlCheckBox box;
    QSignalSpy states(&box, &CMarlCheckBox::stateChanged);
    box.setCheckState(Qt::Checked);
    QVERIFY(box.isChecked());
    QCOMPARE(box.checkState(), int(Qt::Checked));
    // Partially checked is not kept: the box ends up unchecked, and both calls are counted as
    // changes.
    box.setCheckState(Qt::PartiallyChecked);
    QVERIFY(!box.isChecked());
    QCOMPARE(box.checkState(), int(Qt::Unchecked));
    QCOMPARE(states.count(), 2);
}

void tst_MarlWrapButtons::radioButtonsExclude()
{
    QWidget window;
    auto *first = new CMarlRadioButton(QStringLiteral("First"), &window);
    auto *second = new CMarlRadioButton(QStringLiteral("Second"), &window);
    // Without the move both buttons would sit at 0,0, and the click could hit either one.
    second->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    first->setChecked(true);
    // Clicking the second button's label checks it, and auto-exclusivity among siblings clears the
    // first.
    QTest::mouseClick(labelOf(second), Qt::LeftButton, {}, QPoint(3, 5));
    QVERIFY(second->isChecked());
    QVERIFY(!first->isChecked());
}

void tst_MarlWrapButtons::readOnlyBox()
{
    // Each group gets its own colour, so the test can tell the normal text colour from the
    // disabled one.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);

    CMarlCheckBox box;
    box.setPalette(palette);
    box.setText(QStringLiteral("Managed by the administrator"));
    box.resize(250, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    box.setReadOnly(true);
    QVERIFY(box.readOnly());
    // Read-only is expected to disable the box.
    QVERIFY(!box.isEnabled());
    // Disabled, the text shows in the normal colour.
    const QLabel *label = labelOf(&box);
    QVERIFY(!label->isEnabled());
    // The label's disabled text colour is the normal black, not the disabled gray.
    QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));
    QStyleOptionButton option;
    box.initStyleOption(&option);
    // The style option reports the active group, so the indicator is also drawn in normal colours.
    QCOMPARE(option.palette.currentColorGroup(), QPalette::Active);

    QSignalSpy clicks(&box, &QAbstractButton::clicked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 15));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!box.isChecked());
    // The wheel event arrives already accepted; the box has to leave it ignored so a scrolling
    // parent can still take it.
    QWheelEvent wheel(QPointF(5, 15), box.mapToGlobal(QPointF(5, 15)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.accept();
    QApplication::sendEvent(&box, &wheel);
    QVERIFY(!wheel.isAccepted());

    // Clearing read-only leaves the box disabled.
    box.setReadOnly(false);
    QVERIFY(!box.isEnabled());
}

void tst_MarlWrapButtons::readOnlyOnDisabledBoxAndBack()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);

    CMarlCheckBox box;
    box.setPalette(palette);
    box.setText(QStringLiteral("Text"));
    box.setEnabled(false);
    box.setReadOnly(true);
    // Read-only set on a box that is already disabled still gives the label the normal colour.
    QCOMPARE(labelOf(&box)->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));

    // Toggling enabled states while read-only must not lose the colours:
    // once enabled and writable again the box is drawn as before.
    box.setEnabled(true);
    box.setEnabled(false);
    box.setReadOnly(false);
    box.setEnabled(true);
    // After the whole sequence the box keeps the caller's colours in both groups, and the label
    // shows black when active.
    QCOMPARE(box.palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
    QCOMPARE(box.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::gray));
    QCOMPARE(labelOf(&box)->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
}

// QTEST_MAIN creates the QApplication, which the widgets and the style in initTestCase need.
QTEST_MAIN(tst_MarlWrapButtons)
#include "tst_marlwrapbuttons.moc"
