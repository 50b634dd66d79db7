// The overlapping label (word-wrapped text with line spacing) and the text
// label (one line drawn by the style, with fade, shadow and a tip for a cut
// text).

#include "widgets/marloverlappinglabel.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextlabel.h"
#include "widgets/marltooltip.h"
#include "widgets/marltooltiplabel.h"

#include "marltestproxystyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QtTest>

namespace {

// Records what the text label hands to the style.
class RecordingStyle : public CMarlTestProxyStyle
{
public:
    // Intercepts only CE_MarlTextLabel: it counts the call and, when the option casts to the
    // text-label option, copies its fields and the painter's opacity into the members, then
    // returns without drawing. Every other element goes on to the base proxy style. The members
    // are mutable because drawControl is const.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MarlTextLabel) {
            ++drawn;
            if (const auto *label = marlstyleoption_cast<CMarlStyleOptionTextLabel>(option)) {
                fade = label->fade;
                shadow = label->shadow;
                text = label->text;
                flags = label->textFlags;
                rect = label->rect;
                // Opacity is read from the painter, not from the option, so a label with
                // setOpacity(0.5) shows up here as 0.5 only if it set that opacity on the painter
                // before calling the style.
                opacity = painter->opacity();
            }
            return;
        }
        CMarlTestProxyStyle::drawControl(element, option, painter, widget);
    }

    // Tests read this counter before and after a paint, so they check for exactly one new draw no
    // matter how often earlier tests painted.
    mutable int drawn = 0;
    mutable bool fade = false;
    mutable bool shadow = false;
    mutable QString text;
    mutable int flags = 0;
    mutable QRect rect;
    mutable double opacity = 0;
};

// A fixed family and pixel size keep the metrics each test computes the same as the application
// font set in initTestCase.
QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    return font;
}

// Rightmost column with ink, -1 when none.
int rightmostInk(QWidget &widget)
{
    // grab renders the widget off-screen, so the widget need not be shown. Every pixel whose gray
    // value is below 128 counts as ink. For example, a label whose darkest text pixel lies in
    // column 120 returns 120.
    const QImage image = widget.grab().toImage();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                right = qMax(right, x);
        }
    }
    return right;
}

bool requestToolTip(QWidget *widget)
{
    // Sends the ToolTip help event a hover would produce at widget point (2, 2), with the matching
    // global position. The return value tells whether the event was accepted, and the callers here
    // ignore it.
    const QPoint local(2, 2);
    QHelpEvent help(QEvent::ToolTip, local, widget->mapToGlobal(local));
    return QApplication::sendEvent(widget, &help);
}

QString shownTip()
{
    // Returns an empty string when no tip label exists or when it is hidden, so a leftover hidden
    // tip never counts as shown.
    CMarlToolTipLabel *tip = CMarlToolTipLabel::instance();
    return tip && tip->isVisible() ? tip->text() : QString();
}

} // namespace

// Qt Test runs initTestCase once, then each slot in turn with cleanup after it, and runs each
// data-driven slot once per row of its _data function.
class tst_MarlLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void overlappingProperties();
    void overlappingEmptyTextMeasuresPlaceholder();
    void overlappingMinimumSize();
    void overlappingLineSpacingLimit_data();
    void overlappingLineSpacingLimit();
    void overlappingThreeLineSpacing_data();
    void overlappingThreeLineSpacing();
    void overlappingRightToLeft();
    void overlappingPaintsItsText();

    void textLabelProperties();
    void textLabelSizeHints();
    void textLabelFadeMinimumWidth();
    void textLabelHandsItsOptionToTheStyle();
    void textLabelToolTip_data();
    void textLabelToolTip();

private:
    // QApplication takes ownership of the style in setStyle, and this pointer is kept only to read
    // the recorded values.
    RecordingStyle *m_style = nullptr;
};

void tst_MarlLabels::initTestCase()
{
    // With the fade effect off, a tip becomes visible at once instead of animating in, which the
    // polling in textLabelToolTip relies on.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    m_style = new RecordingStyle;
    QApplication::setStyle(m_style);
    QApplication::setFont(testFont());
}

void tst_MarlLabels::cleanup()
{
    // Deletes the shared tip label so that no test inherits one from the test before it. The check
    // after it requires each test to leave no top-level widget alive, the tip included.
    if (CMarlToolTipLabel *tip = CMarlToolTipLabel::instance())
        delete tip;
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlLabels::overlappingProperties()
{
    CMarlOverlappingLabel label;
    QCOMPARE(label.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.custom.overlappinglabel"));
    QCOMPARE(int(label.alignment()), 0x1001);
    QCOMPARE(label.lineSpacing(), 0);
    QVERIFY(label.sizePolicy().hasHeightForWidth());
    QCOMPARE(label.sizePolicy().controlType(), QSizePolicy::Label);
    QCOMPARE(label.metaObject()->userProperty().name(), "text");
    // setProperty returns true only for a declared property, so this proves lineSpacing is a
    // writable property that keeps negative values.
    QVERIFY(label.setProperty("lineSpacing", -10));
    QCOMPARE(label.lineSpacing(), -10);
}

void tst_MarlLabels::overlappingEmptyTextMeasuresPlaceholder()
{
    CMarlOverlappingLabel empty;
    CMarlOverlappingLabel placeholder;
    placeholder.setText(QStringLiteral("XXXX"));
    empty.resize(200, 50);
    placeholder.resize(200, 50);
    // An empty label measures as if it held "XXXX", so all three hints match a label that really
    // holds that text.
    QCOMPARE(empty.sizeHint(), placeholder.sizeHint());
    QCOMPARE(empty.minimumSizeHint(), placeholder.minimumSizeHint());
    QCOMPARE(empty.heightForWidth(120), placeholder.heightForWidth(120));
    const QFontMetrics metrics(testFont());
    QVERIFY(qAbs(empty.sizeHint().width() - metrics.horizontalAdvance(QStringLiteral("XXXX"))) <= 1);
    // Integer division gives 1 for any height from one line up to just under two, so this checks
    // for a single line without fixing the exact height.
    QCOMPARE(empty.sizeHint().height() / metrics.height(), 1);
}

void tst_MarlLabels::overlappingMinimumSize()
{
    CMarlOverlappingLabel label;
    label.setText(QStringLiteral("a widestword b"));
    const QFontMetrics metrics(testFont());
    const QSize minimum = label.minimumSizeHint();
    // The minimum width is the bounding width of the widest word, "widestword", because the text
    // may wrap at each space. The minimum height stays a single line.
    QCOMPARE(minimum.width(), metrics.boundingRect(QStringLiteral("widestword")).width());
    QCOMPARE(minimum.height(), metrics.height());
}

void tst_MarlLabels::overlappingLineSpacingLimit_data()
{
    // belowFontHeight is how far under the font height the spacing is set. Only values at least 2
    // below it are accepted: with a font height of 17, spacings of 17 and 16 are refused and 15 is
    // kept.
    QTest::addColumn<int>("belowFontHeight");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("font height") << 0 << false;
    QTest::newRow("font height - 1") << 1 << false;
    QTest::newRow("font height - 2") << 2 << true;
    QTest::newRow("far below") << 1000 << true;
}

void tst_MarlLabels::overlappingLineSpacingLimit()
{
    QFETCH(int, belowFontHeight);
    QFETCH(bool, accepted);

    CMarlOverlappingLabel label;
    // A known accepted value is set first, so a refused setting shows up as the value staying at
    // -3.
    label.setLineSpacing(-3);
    const int spacing = QFontMetrics(testFont()).height() - belowFontHeight;
    label.setLineSpacing(spacing);
    QCOMPARE(label.lineSpacing(), accepted ? spacing : -3);
}

void tst_MarlLabels::overlappingThreeLineSpacing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("lines");

    QTest::newRow("three lines pulled together") << QStringLiteral("one\ntwo\nthree") << -10 << 3;
    QTest::newRow("three lines spread") << QStringLiteral("one\ntwo\nthree") << 5 << 3;
    QTest::newRow("one line") << QStringLiteral("one") << -10 << 1;
    // Wrapped at the width, not broken by hand.
    QTest::newRow("three wrapped lines") << QStringLiteral("alpha beta gamma") << -10 << 3;
}

void tst_MarlLabels::overlappingThreeLineSpacing()
{
    QFETCH(QString, text);
    QFETCH(int, spacing);
    QFETCH(int, lines);

    CMarlOverlappingLabel plain;
    plain.setText(text);
    CMarlOverlappingLabel spaced;
    spaced.setText(text);
    spaced.setLineSpacing(spacing);

    // Narrow enough that "alpha beta gamma" wraps into the three lines its row expects, while each
    // hand-broken line still fits on one line.
    const int width = QFontMetrics(testFont()).horizontalAdvance(QStringLiteral("gamma")) + 4;
    const QFontMetrics metrics(testFont());
    // The plain label's height divided by the line height gives the expected line count.
    QCOMPARE(plain.heightForWidth(width) / metrics.height(), lines);
    // Lines come closer by at most the font's leading.
    const int effective = qMax(spacing, -metrics.leading());
    QCOMPARE(spaced.heightForWidth(width), plain.heightForWidth(width) + (lines - 1) * effective);
    // However negative the spacing, the lines never stand closer than the
    // font's ascent plus descent.
    QVERIFY(spaced.heightForWidth(width) >= lines * (metrics.ascent() + metrics.descent()));

    // Both labels take the test width before their size hints are compared, so each hint's height
    // must carry the same per-gap difference as heightForWidth.
    plain.resize(width, 10);
    spaced.resize(width, 10);
    QCOMPARE(spaced.sizeHint().height(), plain.sizeHint().height() + (lines - 1) * effective);
}

void tst_MarlLabels::overlappingRightToLeft()
{
    const QString text = QStringLiteral("Header");
    QWidget window;
    window.resize(300, 60);
    auto *ltr = new CMarlOverlappingLabel(&window);
    ltr->setText(text);
    ltr->setAlignment(Qt::AlignRight);
    ltr->setGeometry(0, 0, 150, 30);
    auto *rtl = new CMarlOverlappingLabel(&window);
    rtl->setText(text);
    rtl->setLayoutDirection(Qt::RightToLeft);
    rtl->setGeometry(0, 30, 150, 30);

    const int x = QFontMetrics(testFont()).horizontalAdvance(QLatin1Char('x'));
    // Both hints of a right-to-left label are exactly one "x" advance wider than those of the
    // left-to-right label with the same text.
    QCOMPARE(rtl->sizeHint().width(), ltr->sizeHint().width() + x);
    QCOMPARE(rtl->minimumSizeHint().width(), ltr->minimumSizeHint().width() + x);
    // The height for a width leaves room for the wider measure.
    QCOMPARE(rtl->heightForWidth(ltr->sizeHint().width() + x), ltr->heightForWidth(ltr->sizeHint().width()));

    // Left alignment of a right-to-left label stands at the right, half an
    // "x" inside the edge.
    const int ltrRight = rightmostInk(*ltr);
    // With a 150-pixel label aligned right, the ink must end past column 100, which shows the text
    // really sits at the right edge.
    QVERIFY(ltrRight > 100);
    QCOMPARE(rightmostInk(*rtl), ltrRight - x / 2);
}

void tst_MarlLabels::overlappingPaintsItsText()
{
    CMarlOverlappingLabel label;
    label.resize(150, 40);
    // Although an empty label measures "XXXX", it paints no ink. Ink appears only once real text
    // is set.
    QCOMPARE(rightmostInk(label), -1);
    label.setText(QStringLiteral("Text"));
    QVERIFY(rightmostInk(label) > 0);
}

void tst_MarlLabels::textLabelProperties()
{
    CMarlTextLabel label;
    QCOMPARE(label.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.custom.shadowlabel"));
    QCOMPARE(int(label.alignment()), 0x81);
    QCOMPARE(label.opacity(), 1.0);
    QVERIFY(!label.fade());
    QVERIFY(!label.shadow());
    QVERIFY(!label.fadeTextToolTip());
    QCOMPARE(label.metaObject()->userProperty().name(), "text");
    // The minimum width is set on the widget itself, as the mnemonic-aware width of "XX", not only
    // returned as a hint.
    QCOMPARE(label.minimumWidth(), QFontMetrics(testFont()).size(Qt::TextShowMnemonic, QStringLiteral("XX")).width());
}

void tst_MarlLabels::textLabelSizeHints()
{
    const QFontMetrics metrics(testFont());
    const auto measured = [&](const QString &text) {
        // The rectangle is QWIDGETSIZE_MAX on each side and no wrap flag is given, so this
        // measures the text on one line.
        return metrics.boundingRect(QRect(0, 0, 16777215, 16777215), Qt::AlignLeft | Qt::AlignVCenter, text).size();
    };
    CMarlTextLabel label;
    QCOMPARE(label.sizeHint(), measured(QStringLiteral("XXXX")));
    label.setText(QStringLiteral("A longer text"));
    QCOMPARE(label.sizeHint(), measured(QStringLiteral("A longer text")));
    QCOMPARE(label.sizeHint().height() / metrics.height(), 1);
    // Wrapped at a narrow width, the text takes three lines.
    QCOMPARE(label.heightForWidth(metrics.horizontalAdvance(QStringLiteral("longer")) + 2) / metrics.height(), 3);
    QCOMPARE(label.heightForWidth(1000) / metrics.height(), 1);
}

void tst_MarlLabels::textLabelFadeMinimumWidth()
{
    const QFontMetrics metrics(testFont());
    const auto width = [&](const QString &text) {
        return metrics.boundingRect(QRect(0, 0, 16777215, 16777215), Qt::AlignLeft | Qt::AlignVCenter, text).width();
    };
    CMarlTextLabel label;
    label.setText(QStringLiteral("Quite a long caption"));
    QCOMPARE(label.minimumSizeHint().width(), width(QStringLiteral("Quite a long caption")));
    label.setFade(true);
    // With fade on, the minimum width drops from the full caption to the width of "XX", while the
    // minimum height stays that of the size hint.
    QCOMPARE(label.minimumSizeHint().width(), width(QStringLiteral("XX")));
    QCOMPARE(label.minimumSizeHint().height(), label.sizeHint().height());
}

void tst_MarlLabels::textLabelHandsItsOptionToTheStyle()
{
    CMarlTextLabel label;
    label.resize(120, 20);
    label.setText(QStringLiteral("Caption"));
    label.setFade(true);
    label.setShadow(true);
    label.setAlignment(Qt::AlignRight | Qt::AlignBottom);
    label.setOpacity(0.5);
    // Counting from the current value keeps earlier paints by other tests from mattering.
    const int before = m_style->drawn;
    label.grab();
    QCOMPARE(m_style->drawn, before + 1);
    QVERIFY(m_style->fade);
    QVERIFY(m_style->shadow);
    QCOMPARE(m_style->text, QStringLiteral("Caption"));
    // The flags must equal the alignment exactly, so the label adds no other text flags.
    QCOMPARE(m_style->flags, int(Qt::AlignRight | Qt::AlignBottom));
    // The style receives the label's whole rectangle, with no margins removed.
    QCOMPARE(m_style->rect, QRect(0, 0, 120, 20));
    QCOMPARE(m_style->opacity, 0.5);
}

void tst_MarlLabels::textLabelToolTip_data()
{
    // The text shows as the tip only when it is cut, fadeTextToolTip is on and the label has no
    // tip of its own. In every other row, shown is empty.
    QTest::addColumn<bool>("fadeTextToolTip");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("ownTip");
    QTest::addColumn<QString>("shown");

    const QString text = QStringLiteral("A caption that is cut");
    QTest::newRow("text fits") << true << 400 << QString() << QString();
    QTest::newRow("text cut") << true << 40 << QString() << text;
    QTest::newRow("cut, tips off") << false << 40 << QString() << QString();
    QTest::newRow("cut, own tip") << true << 40 << QStringLiteral("Own tip") << QString();
}

void tst_MarlLabels::textLabelToolTip()
{
    QFETCH(bool, fadeTextToolTip);
    QFETCH(int, width);
    QFETCH(QString, ownTip);
    QFETCH(QString, shown);

    QWidget window;
    // The parent's own tip must not replace the label's.
    window.setToolTip(QStringLiteral("Window tip"));
    // Created on the stack with the window as its argument, before the label, so it lives for the
    // whole test.
    CMarlToolTip filter(&window);
    auto *label = new CMarlTextLabel(&window);
    label->setText(QStringLiteral("A caption that is cut"));
    label->setGeometry(0, 0, width, 20);
    label->setFadeTextToolTip(fadeTextToolTip);
    label->setToolTip(ownTip);
    window.resize(420, 40);
    window.show();
    // The window must be shown and exposed before a tip can be requested at the label's global
    // position.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    requestToolTip(label);
    // When nothing is expected, the test checks only that the caption is not the shown tip, since
    // the label's own tip or the window's may appear. Otherwise QTRY_COMPARE keeps polling until
    // the tip shows the full caption.
    if (shown.isEmpty())
        QVERIFY(shownTip() != QLatin1String("A caption that is cut"));
    else
        QTRY_COMPARE(shownTip(), shown);
}

// Generates main, which creates the application object and runs every slot. The moc include after
// it is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_MarlLabels)
#include "tst_marllabels.moc"
