// The widget set's font and text helpers: the font of a role, the HTML
// wrappers and the text painter with line spacing.

#include "widgets/marlstylevalues.h"
#include "widgets/marltextdrawing.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QtTest>

namespace {

// Answers SH_MarlFontForRole for the role "test.font.role.weight" with a
// font of that weight and a red text colour, and for "test.font.role.size"
// with 17 points.
class FontRoleStyle : public QProxyStyle
{
public:
    // Wraps the Fusion style, so every hint other than SH_MarlFontForRole gets Fusion's answer.
    FontRoleStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint != SH_MarlFontForRole)
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        // Counted before any check, so declined requests count too; the tests use this to see that
        // fontForRole asked exactly once.
        ++asked;
        // Returns 0 when the hint return is not a font record.
        auto *font = marlstylehint_cast<CMarlStyleHintReturnFont>(returnData);
        if (!font)
            return 0;
        // Only four-part roles starting with test are answered; the second part is not checked.
        // For example, test.font.weight.700 splits into test, font, weight and 700.
        const QStringList parts = font->fontRole.split(QLatin1Char('.'));
        if (parts.size() != 4 || parts.at(0) != QLatin1String("test"))
            return 0;
        if (parts.at(2) == QLatin1String("weight")) {
            // The number is cast straight to QFont::Weight, so a weight between named ones, such
            // as 504, passes through unchanged.
            font->font.setWeight(QFont::Weight(parts.at(3).toInt()));
            font->font.setFamily(QStringLiteral("DejaVu Sans"));
            font->font.setPointSize(9);
            font->palette.setColor(QPalette::WindowText, QColor(200, 10, 20));
        } else if (parts.at(2) == QLatin1String("size")) {
            font->font.setPointSize(parts.at(3).toInt());
        }
        // Returns 1 for any four-part test role, even when the third part is neither weight nor
        // size and the font is left untouched.
        return 1;
    }

    // Mutable because styleHint is const.
    mutable int asked = 0;
};

// A white canvas, so black text stands out to inkBounds.
QImage canvas(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// First and last rows and columns with ink (dark pixels); invalid when none.
QRect inkBounds(const QImage &image)
{
    // left starts at the width and right at -1, so the first dark pixel sets both; top stays -1
    // until ink is found.
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A gray level below 128 counts as ink, so only the darker anti-aliased pixels join
            // the glyphs.
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    // With no ink, top is still -1 and a null, invalid rectangle is returned.
    if (top < 0)
        return QRect();
    // Built from two corner points, so right and bottom are the inclusive last ink column and row.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws in black 14-pixel DejaVu Sans on an 80 by 200 canvas. The default rectangle is 60 wide,
// leaving 20 pixels of canvas to its right.
QImage spacedText(const QString &text, int flags, int spacing, Qt::LayoutDirection direction = Qt::LeftToRight,
                  const QRect &rect = QRect(0, 0, 60, 200))
{
    QImage image = canvas(QSize(80, 200));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setLayoutDirection(direction);
    drawSpacedText(&painter, rect, flags, text, spacing);
    return image;
}

} // namespace

class tst_MarlTextDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fontForRoleAsksTheStyle();
    void fontForRoleUsesTheWidgetsStyleAndFont();
    void htmlDocument();
    void htmlFontText_data();
    void htmlFontText();
    void htmlFontTextTakesTextLiterally();
    void spacedTextSingleLineIgnoresSpacing();
    void spacedTextThreeLines_data();
    void spacedTextThreeLines();
    void spacedTextInvalidRectangleDrawsNothing();
    void spacedTextRightToLeftShiftsWrappedLines();

private:
    FontRoleStyle *m_style = nullptr;
};

// Installs the proxy style for the whole application, so fontForRole and htmlFontText without a
// widget are answered by it.
void tst_MarlTextDrawing::initTestCase()
{
    m_style = new FontRoleStyle;
    QApplication::setStyle(m_style);
}

// The weight role must give a bold font and the red WindowText, with the style asked exactly once.
void tst_MarlTextDrawing::fontForRoleAsksTheStyle()
{
    QFont font;
    QPalette palette;
    const int before = m_style->asked;
    fontForRole(font, palette, QStringLiteral("test.font.weight.700"));
    QCOMPARE(m_style->asked, before + 1);
    QCOMPARE(font.weight(), QFont::Bold);
    QCOMPARE(palette.color(QPalette::WindowText), QColor(200, 10, 20));

    // A role the style does not know leaves the application's font.
    QFont unknown(QStringLiteral("Courier"), 31);
    QPalette unknownPalette;
    fontForRole(unknown, unknownPalette, QStringLiteral("no.such.role"));
    // The font and palette passed in are replaced by the application's, even though the font
    // started as 31-point Courier.
    QCOMPARE(unknown, QApplication::font());
    QCOMPARE(unknownPalette, QApplication::palette());
}

// With a widget, its own style instance is asked, and the role changes only the point size of a
// font otherwise taken from the widget.
void tst_MarlTextDrawing::fontForRoleUsesTheWidgetsStyleAndFont()
{
    QWidget widget;
    QFont own(QStringLiteral("DejaVu Serif"), 23);
    widget.setFont(own);
    FontRoleStyle widgetStyle;
    widget.setStyle(&widgetStyle);

    QFont font;
    QPalette palette;
    fontForRole(font, palette, QStringLiteral("test.font.size.17"), &widget);
    QCOMPARE(widgetStyle.asked, 1);
    QCOMPARE(font.pointSize(), 17);
    // The rest of the font comes from the widget.
    QCOMPARE(font.family(), own.family());
}

void tst_MarlTextDrawing::htmlDocument()
{
    // The text is wrapped as it is, placeholder and unclosed tag included.
    QCOMPARE(::htmlDocument(QStringLiteral("a %1 <b>")), QStringLiteral("<html><body>a %1 <b></body></html>"));
}

void tst_MarlTextDrawing::htmlFontText_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("word");

    QTest::newRow("normal") << int(QFont::Normal) << QStringLiteral("normal");
    QTest::newRow("bold") << int(QFont::Bold) << QStringLiteral("bold");
    QTest::newRow("between") << 504 << QStringLiteral("504");
    QTest::newRow("light") << int(QFont::Light) << QStringLiteral("300");
    QTest::newRow("black") << int(QFont::Black) << QStringLiteral("900");
}

// Only the weights normal and bold become words; any other weight, such as 504, 300 or 900, is
// written as its number.
void tst_MarlTextDrawing::htmlFontText()
{
    QFETCH(int, weight);
    QFETCH(QString, word);

    // #c80a14 is the hex form of the style's colour 200, 10, 20, followed by the family and 9pt
    // size the style sets.
    QCOMPARE(::htmlFontText(QStringLiteral("test.font.weight.%1").arg(weight), QStringLiteral("Hello")),
             QStringLiteral("<font style=\"color: #c80a14; font-family: DejaVu Sans; font-size: 9pt; font-weight: "
                            "%1\">Hello</font>")
                 .arg(word));
}

void tst_MarlTextDrawing::htmlFontTextTakesTextLiterally()
{
    // Place holders in the text are not filled again.
    const QString html = ::htmlFontText(QStringLiteral("test.font.weight.400"), QStringLiteral("%1 %2 %3"));
    QVERIFY2(html.endsWith(QLatin1String("font-weight: normal\">%1 %2 %3</font>")), qPrintable(html));
}

void tst_MarlTextDrawing::spacedTextSingleLineIgnoresSpacing()
{
    // Spacing only applies between lines, so a single line must give the same image, compared
    // pixel for pixel, for spacings of 0, -10 and 12.
    const QImage plain = spacedText(QStringLiteral("Wy"), Qt::AlignLeft | Qt::TextWordWrap, 0);
    QVERIFY(inkBounds(plain).isValid());
    QCOMPARE(spacedText(QStringLiteral("Wy"), Qt::AlignLeft | Qt::TextWordWrap, -10), plain);
    QCOMPARE(spacedText(QStringLiteral("Wy"), Qt::AlignLeft | Qt::TextWordWrap, 12), plain);
}

void tst_MarlTextDrawing::spacedTextThreeLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");

    QTest::newRow("word wrap") << QStringLiteral("Wy Wy Wy") << int(Qt::AlignLeft | Qt::TextWordWrap);
    // Without word wrap a line breaks anywhere: nine letters of about 13
    // pixels wrap three to a line in a rectangle 45 pixels wide.
    QTest::newRow("anywhere") << QStringLiteral("WWWWWWWWW") << int(Qt::AlignLeft);
}

void tst_MarlTextDrawing::spacedTextThreeLines()
{
    QFETCH(QString, text);
    QFETCH(int, flags);

    // A rectangle 45 pixels wide forces three lines in both data rows.
    const QRect rect(0, 0, 45, 200);
    const QRect normal = inkBounds(spacedText(text, flags, 0, Qt::LeftToRight, rect));
    const QRect pulled = inkBounds(spacedText(text, flags, -10, Qt::LeftToRight, rect));
    const QRect spread = inkBounds(spacedText(text, flags, 4, Qt::LeftToRight, rect));
    QVERIFY(normal.isValid());
    // Three lines: the first stays, the last moves by twice the spacing.
    QVERIFY2(normal.height() > 40, "the text does not wrap into three lines");
    QCOMPARE(pulled.top(), normal.top());
    // With -10 the bottom rises by 20 pixels; with 4 it drops by 8.
    QCOMPARE(pulled.bottom(), normal.bottom() - 20);
    QCOMPARE(spread.bottom(), normal.bottom() + 8);
}

void tst_MarlTextDrawing::spacedTextInvalidRectangleDrawsNothing()
{
    // A rectangle of width -5 is invalid, and nothing may be drawn.
    const QImage image = spacedText(QStringLiteral("Wy"), Qt::AlignLeft, 0, Qt::LeftToRight, QRect(10, 10, -5, 20));
    QVERIFY(!inkBounds(image).isValid());
}

void tst_MarlTextDrawing::spacedTextRightToLeftShiftsWrappedLines()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    // Half the advance of "x" in the font spacedText draws with, integer-divided; this is the
    // expected shift of wrapped right-to-left lines.
    const int half = QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2;
    QVERIFY(half > 0);
    const QRect rect(0, 0, 60, 200);

    // One line: aligned to the right edge like a right-aligned left-to-right
    // text.
    const QRect ltrOne = inkBounds(spacedText(QStringLiteral("WW"), Qt::AlignRight, 0, Qt::LeftToRight, rect));
    const QRect rtlOne = inkBounds(spacedText(QStringLiteral("WW"), Qt::AlignLeft, 0, Qt::RightToLeft, rect));
    // A single right-to-left line must end at the same column as a right-aligned left-to-right
    // line.
    QCOMPARE(rtlOne.right(), ltrOne.right());

    // Wrapped lines stand half an "x" further left.
    const QRect ltrTwo = inkBounds(spacedText(QStringLiteral("WWWWWW"), Qt::AlignRight, 0, Qt::LeftToRight, rect));
    const QRect rtlTwo = inkBounds(spacedText(QStringLiteral("WWWWWW"), Qt::AlignLeft, 0, Qt::RightToLeft, rect));
    // Confirms that six letters really wrap in 60 pixels before the shift is compared.
    QVERIFY(ltrTwo.height() > ltrOne.height());
    QCOMPARE(rtlTwo.right(), ltrTwo.right() - half);
}

QTEST_MAIN(tst_MarlTextDrawing)
#include "tst_marltextdrawing.moc"
