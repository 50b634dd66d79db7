// The widget set's picture helpers: the nine-part painter shared with the
// style, flattening, focus frames, mirroring, cropping, soft corners,
// reflections, shrinking to a byte budget, and the drag feedback.

#include "widgets/marldragfeedback.h"
#include "widgets/marlpixmaphelpers.h"
#include "widgets/marlstylevalues.h"

#include "style/marlcommonstyle.h"

#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QtTest>

namespace {

// Pictures of known sizes for the drag feedback, and a bubble font role
// that is far too large for the bubble.
class PictureStyle : public QProxyStyle
{
public:
    // Built on Fusion, so every role not answered below gets a real style's answer. initTestCase
    // installs it as the application style, and that is where the drag feedback tests expect the
    // bubble, cursor and mark pictures to come from.
    PictureStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // The size of the bubble picture handed out for both bubble kinds. dragBubbleFitsItsNumber
    // expects the finished bubble to keep this height and to be at least this wide.
    static constexpr QSize BubbleSize{40, 20};

    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (static_cast<uint>(pixmap)) {
        // Both bubble kinds share one picture, so the translucent and opaque bubbles can only
        // differ by what is drawn on top of it.
        case SP_MarlDragBubble:
        case SP_MarlDragBubbleTranslucent: {
            // Transparent, so that only the number leaves ink.
            QPixmap bubble(BubbleSize);
            bubble.fill(Qt::transparent);
            return bubble;
        }
        // The arrow is larger than the marks and each mark has its own colour, so dragCursors can
        // tell from a pixel colour which mark went into which cursor.
        case SP_MarlDragCursor:
            return solid(QSize(12, 20), Qt::black);
        case SP_MarlDragCopy:
            return solid(QSize(10, 10), Qt::green);
        case SP_MarlDragMove:
            return solid(QSize(10, 10), Qt::blue);
        case SP_MarlDragNotAllowed:
            return solid(QSize(10, 10), Qt::red);
        default:
            return QProxyStyle::standardPixmap(pixmap, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the bubble number role is answered, with 1. Any other role returns 0 and gets no
        // font, rather than falling through to Fusion.
        if (hint == SH_MarlFontForRole) {
            auto *font = marlstylehint_cast<CMarlStyleHintReturnFont>(returnData);
            // The answer applies only when the cast yields a font return and the role matches
            // exactly. At 40 points the font is far taller than the 20-pixel bubble, which forces
            // the drag bubble to measure and draw its number smaller.
            if (font && font->fontRole == QLatin1String("common.mainframe.bubble.number")) {
                font->font = QFont(QStringLiteral("DejaVu Sans"), 40);
                font->palette.setColor(QPalette::WindowText, Qt::black);
                return 1;
            }
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override
    {
        // Takes two pixels off the bottom of the option's rect. All other sub-elements are left to
        // Fusion.
        if (element == SE_MarlBottomTrimmedRect)
            return option->rect.adjusted(0, 0, 0, -2);
        return QProxyStyle::subElementRect(element, option, widget);
    }

    static QPixmap solid(const QSize &size, const QColor &colour)
    {
        QPixmap pixmap(size);
        pixmap.fill(colour);
        return pixmap;
    }
};

// A 9 by 9 picture of nine 3 by 3 zones, each of its own colour.
QColor zoneColour(int column, int row)
{
    // Red follows the column and green the row, each 40, 120 or 200, with blue fixed at 200 and
    // full alpha. Every zone therefore differs and none is transparent; for example zone (2, 1) is
    // (200, 120, 200).
    return QColor(40 + 80 * column, 40 + 80 * row, 200, 255);
}

QPixmap zones()
{
    // Pixel (x, y) takes the colour of zone (x / 3, y / 3); for example pixel (7, 4) gets zone (2,
    // 1).
    QImage image(9, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x)
            image.setPixelColor(x, y, zoneColour(x / 3, y / 3));
    }
    return QPixmap::fromImage(image);
}

// A picture with a different colour at every pixel.
QPixmap gradientPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256, 128 + (x + y) % 128));
    }
    return QPixmap::fromImage(image);
}

QImage transparentCanvas(int width, int height)
{
    // A premultiplied canvas cleared to full transparency. Tests read alpha 0 on it as "nothing
    // drawn here" and compare whole canvases against a fresh one.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool contains(const QImage &image, const QColor &colour)
{
    // A linear scan that wants exact equality, so it finds only colours that survive drawing
    // without blending.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// A picture whose every row has its own colour: row r is (r, 0, 0).
QImage rowImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // Red is 10 * row, wrapping at 256, and green stays at 100. For example row 19 is (190, 100,
    // 0) and row 18 is (180, 100, 0). Within the 20 rows used below, every row is distinct.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(10 * y % 256, 100, 0));
    }
    return image;
}

// A noisy image that compresses badly.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed and a linear congruential step make the noise the same on every run. Each pixel
    // takes the top 24 bits of the seed as RGB, with alpha forced opaque.
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    }
    return image;
}

int encodedSize(const QImage &image, const char *format)
{
    // The byte count of the image saved in the given format, measured in memory. It is used both
    // to set budgets and to check results.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return int(bytes.size());
}

// Columns of the image that carry ink (alpha above a half).
QPair<int, int> inkColumns(const QImage &image)
{
    // Starts with left at the width and right at -1, so an image with no pixel over alpha 128
    // comes back with right below left. dragBubbleFitsItsNumber reads that as nothing drawn.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return {left, right};
}

} // namespace

class tst_MarlPixmapHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void borderPixmapParts();
    void borderPixmapSkipsEmptyParts_data();
    void borderPixmapSkipsEmptyParts();
    void borderPixmapMatchesTheStyle_data();
    void borderPixmapMatchesTheStyle();
    void borderPixmapKeepsRenderHints();
    void flattenOnWhite();
    void focusFrame();
    void mirrorAndFlip();
    void croppedToAspectRatio_data();
    void croppedToAspectRatio();
    void scaledToWidthCropped_data();
    void scaledToWidthCropped();
    void softenedCorners();
    void reflection_data();
    void reflection();
    void encodeImage();
    void shrinkImageToSize_data();
    void shrinkImageToSize();
    void dragBubbleFitsItsNumber_data();
    void dragBubbleFitsItsNumber();
    void dragCursors();
};

void tst_MarlPixmapHelpers::initTestCase()
{
    // Runs before every other test, so each helper that consults the application style sees
    // PictureStyle.
    QApplication::setStyle(new PictureStyle);
}

void tst_MarlPixmapHelpers::borderPixmapParts()
{
    // The target spans x 5..34 and y 5..24. The borders rect carries 3 on each side through left,
    // top, right and bottom. Corners therefore cover x 5..7 and 32..34, which the probes at 6 and
    // 33 hit. The probes at x 20 and y 15 land in the stretched middle.
    QImage image = transparentCanvas(40, 30);
    QPainter painter(&image);
    drawBorderPixmap(&painter, zones(), QRect(5, 5, 30, 20), QRect(QPoint(3, 3), QPoint(3, 3)));
    painter.end();
    // Corners unscaled at the target's corners, edges and centre stretched.
    QCOMPARE(image.pixelColor(6, 6), zoneColour(0, 0));
    QCOMPARE(image.pixelColor(33, 6), zoneColour(2, 0));
    QCOMPARE(image.pixelColor(6, 23), zoneColour(0, 2));
    QCOMPARE(image.pixelColor(33, 23), zoneColour(2, 2));
    QCOMPARE(image.pixelColor(20, 6), zoneColour(1, 0));
    QCOMPARE(image.pixelColor(20, 23), zoneColour(1, 2));
    QCOMPARE(image.pixelColor(6, 15), zoneColour(0, 1));
    QCOMPARE(image.pixelColor(33, 15), zoneColour(2, 1));
    QCOMPARE(image.pixelColor(20, 15), zoneColour(1, 1));
    // Nothing outside the target.
    QCOMPARE(qAlpha(image.pixel(4, 4)), 0);
    QCOMPARE(qAlpha(image.pixel(35, 25)), 0);
}

void tst_MarlPixmapHelpers::borderPixmapSkipsEmptyParts_data()
{
    QTest::addColumn<QSize>("target");
    // The zone index matches the loop below, which splits it with zone / 3 for the column and zone
    // % 3 for the row.
    QTest::addColumn<QList<int>>("absentZones"); // column * 3 + row

    // Narrower than both borders: the centre column (top edge, centre,
    // bottom edge) has no width and is skipped.
    QTest::newRow("narrow") << QSize(5, 30) << QList<int>{3, 4, 5};
    // Lower than both borders: the middle row drops out.
    QTest::newRow("low") << QSize(30, 5) << QList<int>{1, 4, 7};
    // Both middles drop out, so only the four corner zones, 0, 2, 6 and 8, are expected to remain.
    QTest::newRow("small") << QSize(5, 5) << QList<int>{1, 3, 4, 5, 7};
}

void tst_MarlPixmapHelpers::borderPixmapSkipsEmptyParts()
{
    QFETCH(QSize, target);
    QFETCH(QList<int>, absentZones);

    QImage image = transparentCanvas(target.width(), target.height());
    QPainter painter(&image);
    // Smoothing is off so that scaled zones keep their exact colours, which contains() relies on.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    drawBorderPixmap(&painter, zones(), QRect(QPoint(0, 0), target), QRect(QPoint(3, 3), QPoint(3, 3)));
    painter.end();
    for (int zone = 0; zone < 9; ++zone) {
        const QColor colour = zoneColour(zone / 3, zone % 3);
        QCOMPARE(contains(image, colour), !absentZones.contains(zone));
    }
}

void tst_MarlPixmapHelpers::borderPixmapMatchesTheStyle_data()
{
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QRect>("borders");

    // The borders are left 6, top 5, right 7 and bottom 8. The other rows try zero sides, a target
    // smaller than the borders (9 against 13 across, 6 against 13 down), and a target equal to the
    // picture's own 24 by 18.
    QTest::newRow("stretched") << QRect(3, 4, 70, 45) << QRect(QPoint(6, 5), QPoint(7, 8));
    QTest::newRow("unequal borders") << QRect(0, 0, 60, 60) << QRect(QPoint(0, 12), QPoint(20, 0));
    QTest::newRow("smaller than the borders") << QRect(2, 2, 9, 6) << QRect(QPoint(6, 5), QPoint(7, 8));
    QTest::newRow("same size") << QRect(0, 0, 24, 18) << QRect(QPoint(4, 4), QPoint(4, 4));
}

void tst_MarlPixmapHelpers::borderPixmapMatchesTheStyle()
{
    QFETCH(QRect, target);
    QFETCH(QRect, borders);

    const QPixmap picture = gradientPicture(24, 18);
    QImage ours = transparentCanvas(80, 60);
    QImage styles = transparentCanvas(80, 60);
    {
        QPainter painter(&ours);
        drawBorderPixmap(&painter, picture, target, borders);
    }
    {
        QPainter painter(&styles);
        CMarlCommonStyle::drawBorderPixmap(&painter, picture, target, borders.left(), borders.top(), borders.right(),
                                           borders.bottom());
    }
    // Expects pixel-for-pixel agreement with the style's four-integer drawBorderPixmap over the
    // same picture, target and borders.
    QCOMPARE(ours, styles);
    // Guards against both paths passing by drawing nothing at all.
    QVERIFY(ours != transparentCanvas(80, 60));
    // A null painter draws nothing and does not fail.
    drawBorderPixmap(nullptr, picture, target, borders);
}

void tst_MarlPixmapHelpers::borderPixmapKeepsRenderHints()
{
    QImage image = transparentCanvas(20, 20);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBorderPixmap(&painter, zones(), QRect(0, 0, 20, 20), QRect(QPoint(3, 3), QPoint(3, 3)));
    // The hints are read back on the same painter after the call. The test expects the two
    // antialiasing hints it set to remain, and SmoothPixmapTransform to be on even though this
    // test never set it.
    QVERIFY(painter.testRenderHint(QPainter::Antialiasing));
    QVERIFY(painter.testRenderHint(QPainter::TextAntialiasing));
    QVERIFY(painter.testRenderHint(QPainter::SmoothPixmapTransform));
}

void tst_MarlPixmapHelpers::flattenOnWhite()
{
    QImage image = transparentCanvas(4, 1);
    // Pixel 0 stays fully transparent, pixel 1 is opaque red and pixel 2 is red at alpha 128.
    image.setPixelColor(1, 0, QColor(255, 0, 0));
    image.setPixelColor(2, 0, QColor(255, 0, 0, 128));
    const QImage flat = ::flattenOnWhite(image);
    QCOMPARE(flat.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(flat.pixelColor(1, 0), QColor(255, 0, 0));
    const QColor half = flat.pixelColor(2, 0);
    QCOMPARE(half.alpha(), 255);
    QCOMPARE(half.red(), 255);
    // Half-transparent red over white gives red 255 and green about 255 * (1 - 128/255), which is
    // 127. Two units of slack cover rounding.
    QVERIFY(qAbs(half.green() - 127) <= 2);
    // The argument is left alone; the pixmap form does the same.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    const QImage flatPixmap = ::flattenOnWhite(QPixmap::fromImage(image)).toImage();
    QCOMPARE(flatPixmap.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(flatPixmap.pixelColor(1, 0), QColor(255, 0, 0));
}

void tst_MarlPixmapHelpers::focusFrame()
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 255));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 255, 0));
    // The test expects an unchanged size and the highlight colour one pixel in from the edges, at
    // (1, 1), (6, 1) and (10, 5), while the centre (6, 5) stays transparent.
    const QImage framed = withFocusFrame(transparentCanvas(12, 10), palette, QPalette::Active);
    QCOMPARE(framed.size(), QSize(12, 10));
    QCOMPARE(framed.pixelColor(1, 1), QColor(0, 0, 255));
    QCOMPARE(framed.pixelColor(6, 1), QColor(0, 0, 255));
    QCOMPARE(framed.pixelColor(10, 5), QColor(0, 0, 255));
    QCOMPARE(qAlpha(framed.pixel(6, 5)), 0);
    const QImage inactive =
        withFocusFrame(QPixmap::fromImage(transparentCanvas(12, 10)), palette, QPalette::Inactive).toImage();
    // The colour group argument picks the palette entry, so the Inactive group gives the green
    // highlight.
    QCOMPARE(inactive.pixelColor(1, 1), QColor(0, 255, 0));
    QVERIFY(withFocusFrame(QImage(), palette, QPalette::Active).isNull());
    QVERIFY(withFocusFrame(QPixmap(), palette, QPalette::Active).isNull());
}

void tst_MarlPixmapHelpers::mirrorAndFlip()
{
    // A single red pixel at (0, 0) of a 3 by 2 picture. Mirroring should move it to (2, 0) and
    // flipping to (0, 1).
    QImage image = transparentCanvas(3, 2);
    image.setPixelColor(0, 0, Qt::red);
    const QPixmap picture = QPixmap::fromImage(image);
    QCOMPARE(mirroredHorizontally(picture).toImage().pixelColor(2, 0), QColor(Qt::red));
    QCOMPARE(flippedVertically(picture).toImage().pixelColor(0, 1), QColor(Qt::red));
    QCOMPARE(flippedVertically(picture).size(), QSize(3, 2));
}

void tst_MarlPixmapHelpers::croppedToAspectRatio_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("part");

    // A 100 by 50 picture at ratio 1 keeps the full height of 50 and a width of 50, centred at
    // (100 - 50) / 2 = 25. A 100 by 100 picture at ratio 2 keeps height 50, starting at y 25.
    QTest::newRow("wide to square") << QSize(100, 50) << 1.0 << QRect(25, 0, 50, 50);
    QTest::newRow("tall to square") << QSize(50, 100) << 1.0 << QRect(0, 25, 50, 50);
    QTest::newRow("to wide") << QSize(100, 100) << 2.0 << QRect(0, 25, 100, 50);
    QTest::newRow("already right") << QSize(80, 40) << 2.0 << QRect(0, 0, 80, 40);
    // A ratio of 0 expects a null pixmap. The null QRect marks that case in the test below.
    QTest::newRow("no ratio") << QSize(80, 40) << 0.0 << QRect();
}

void tst_MarlPixmapHelpers::croppedToAspectRatio()
{
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    QFETCH(QRect, part);

    // Every column and row of its own colour, to tell where the part lies.
    QImage image(size, QImage::Format_ARGB32);
    // Pixel (x, y) has colour (x, y, 0), so the cropped picture's top-left colour gives the crop's
    // offset. This needs both sides to be at most 256, which all rows meet.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(x, y, 0));
    }
    const QPixmap cropped = ::croppedToAspectRatio(QPixmap::fromImage(image), ratio);
    if (part.isNull()) {
        QVERIFY(cropped.isNull());
        return;
    }
    QCOMPARE(cropped.size(), part.size());
    QCOMPARE(cropped.toImage().pixelColor(0, 0), QColor(part.left(), part.top(), 0));
    QVERIFY(::croppedToAspectRatio(QPixmap(), ratio).isNull());
}

void tst_MarlPixmapHelpers::scaledToWidthCropped_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("result");
    QTest::addColumn<int>("firstRow"); // row of the scaled picture at the top

    // Scaling 100 by 200 to width 50 gives 50 by 100. A centred 40-row band starts at (100 - 40) /
    // 2 = 30. Asking for 300 rows is more than the scaled 100, so all 100 rows are kept, starting
    // at 0.
    QTest::newRow("band of the middle") << 50 << 40 << QSize(50, 40) << 30;
    QTest::newRow("lower than wanted") << 50 << 300 << QSize(50, 100) << 0;
}

void tst_MarlPixmapHelpers::scaledToWidthCropped()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, result);
    QFETCH(int, firstRow);

    const QImage source = rowImage(100, 200);
    const QPixmap cropped = ::scaledToWidthCropped(QPixmap::fromImage(source), width, height);
    QCOMPARE(cropped.size(), result);
    const QImage scaled = QPixmap::fromImage(source).scaledToWidth(width, Qt::SmoothTransformation).toImage();
    // Compares with Qt's own smooth scale to width, so the helper is expected to scale the same
    // way before cropping.
    QCOMPARE(cropped.toImage().pixelColor(10, 0), scaled.pixelColor(10, firstRow));
}

void tst_MarlPixmapHelpers::softenedCorners()
{
    QPixmap picture(5, 4);
    picture.fill(Qt::red);
    const QImage soft = ::softenedCorners(picture).toImage();
    // Each corner pixel is expected to be fully transparent.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(4, 0), QPoint(0, 3), QPoint(4, 3)})
        QCOMPARE(qAlpha(soft.pixel(corner)), 0);
    // The two pixels next to each corner, along its two edges, are expected near half alpha (127,
    // plus or minus 1).
    for (const QPoint &next : {QPoint(1, 0), QPoint(3, 0), QPoint(0, 1), QPoint(4, 1), QPoint(1, 3), QPoint(3, 3),
                               QPoint(0, 2), QPoint(4, 2)})
        QVERIFY2(qAbs(qAlpha(soft.pixel(next)) - 127) <= 1, qPrintable(QStringLiteral("%1,%2").arg(next.x()).arg(next.y())));
    // Pixels away from the corners are untouched: one inner pixel and the middle of the top edge.
    QCOMPARE(soft.pixelColor(2, 1), QColor(Qt::red));
    QCOMPARE(qAlpha(soft.pixel(2, 0)), 255);
    QVERIFY(::softenedCorners(QPixmap()).isNull());
}

void tst_MarlPixmapHelpers::reflection_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");

    // The source has 20 rows. A height of 50 is capped at 20 rows, and a height of zero or less
    // yields a null result.
    QTest::newRow("part of the picture") << 5 << 5;
    QTest::newRow("more than the picture") << 50 << 20;
    QTest::newRow("one row") << 1 << 1;
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("negative") << -3 << 0;
}

void tst_MarlPixmapHelpers::reflection()
{
    QFETCH(int, height);
    QFETCH(int, rows);

    const QImage source = rowImage(8, 20);
    const QImage fromImage = ::reflection(source, height);
    const QImage fromPixmap = ::reflection(QPixmap::fromImage(source), height).toImage();
    if (rows == 0) {
        QVERIFY(fromImage.isNull());
        QVERIFY(fromPixmap.isNull());
        return;
    }
    for (const QImage &image : {fromImage, fromPixmap}) {
        QCOMPARE(image.size(), QSize(8, rows));
        // The picture's last row stands at the top at 150/255 of its
        // opacity (less half a row of the fade, taken at the pixel's
        // centre); the rows below it go back up the picture and fade out.
        const QColor top = image.pixelColor(4, 0);
        // For 5 rows the top alpha is about 150 * 0.9 = 135, for 1 row it is 75, and for 20 rows
        // 146.25 rounds to 146.
        const int expected = qRound(150 * (1 - 0.5 / rows));
        QVERIFY2(qAbs(top.alpha() - expected) <= 4, qPrintable(QString::number(top.alpha())));
        // The top row repeats source row 19 (red 190) and row 1 repeats row 18 (red 180), so the
        // reflection reads the picture from the bottom up.
        QVERIFY(qAbs(top.red() - source.pixelColor(4, 19).red()) <= 3);
        if (rows > 2) {
            // By the last row the fade has brought alpha to under half the top row's, with 8 units
            // of slack.
            QVERIFY(image.pixelColor(4, rows - 1).alpha() < top.alpha() / 2 + 8);
            QVERIFY(qAbs(image.pixelColor(4, 1).red() - source.pixelColor(4, 18).red()) <= 3);
        }
    }
    QVERIFY(::reflection(QImage(), height).isNull());
    QVERIFY(::reflection(QPixmap(), height).isNull());
}

void tst_MarlPixmapHelpers::encodeImage()
{
    // Starts non-empty to show that the helper replaces the contents. Success leaves the PNG
    // signature at the front, and failure is expected to leave the array empty.
    QByteArray bytes("old contents");
    QVERIFY(::encodeImage(rowImage(10, 10), "PNG", bytes));
    QVERIFY(bytes.startsWith("\x89PNG"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "PNG"));
    QCOMPARE(decoded.size(), QSize(10, 10));

    QVERIFY(!::encodeImage(rowImage(10, 10), "NO-SUCH-FORMAT", bytes));
    QVERIFY(bytes.isEmpty());
}

void tst_MarlPixmapHelpers::shrinkImageToSize_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("fits");

    // Noise keeps the PNG close to its raw size, so halving the byte budget forces real shrinking.
    // Budgets come from the encoder's actual output, not fixed numbers.
    const QImage big = noise(200, 150);
    const int full = encodedSize(big, "PNG");
    QTest::newRow("fits already") << big << QByteArray("PNG") << full << true;
    QTest::newRow("half the bytes") << big << QByteArray("PNG") << full / 2 << true;
    QTest::newRow("a tenth") << big << QByteArray("PNG") << full / 10 << true;
    QTest::newRow("no budget") << big << QByteArray("PNG") << 0 << false;
    QTest::newRow("negative budget") << big << QByteArray("PNG") << -100 << false;
    // Even a 1 by 1 PNG takes more than this.
    QTest::newRow("impossible budget") << big << QByteArray("PNG") << 10 << false;
    QTest::newRow("unknown format") << big << QByteArray("NO-SUCH-FORMAT") << full << false;
    QTest::newRow("null image") << QImage() << QByteArray("PNG") << full << false;
}

void tst_MarlPixmapHelpers::shrinkImageToSize()
{
    QFETCH(QImage, image);
    QFETCH(QByteArray, format);
    QFETCH(int, limit);
    QFETCH(bool, fits);

    const QImage shrunk = ::shrinkImageToSize(image, format.constData(), limit);
    if (!fits) {
        QVERIFY(shrunk.isNull());
        return;
    }
    QVERIFY(!shrunk.isNull());
    QVERIFY(encodedSize(shrunk, format.constData()) <= limit);
    // A picture that already fits must come back unchanged. Otherwise it must be narrower while
    // keeping 4:3 within 0.05; for example 100 by 75 passes.
    if (encodedSize(image, format.constData()) <= limit) {
        QCOMPARE(shrunk, image);
    } else {
        QVERIFY(shrunk.width() < image.width());
        // The aspect ratio stays.
        QVERIFY(qAbs(double(shrunk.width()) / shrunk.height() - double(image.width()) / image.height()) < 0.05);
    }
}

void tst_MarlPixmapHelpers::dragBubbleFitsItsNumber_data()
{
    QTest::addColumn<int>("number");

    QTest::newRow("one digit") << 7;
    QTest::newRow("five digits") << 12345;
}

void tst_MarlPixmapHelpers::dragBubbleFitsItsNumber()
{
    QFETCH(int, number);

    // PictureStyle gives both kinds the same transparent bubble, so in either case only the number
    // puts ink on it.
    for (const bool translucent : {false, true}) {
        const QPixmap bubble = dragBubble(number, translucent);
        QVERIFY(!bubble.isNull());
        // The role's 40 points do not fit a bubble 20 pixels high: the
        // number is measured and drawn in a smaller font.
        QCOMPARE(bubble.height(), PictureStyle::BubbleSize.height());
        // The width may grow beyond 40, as it may need to for five digits, but the height may not.
        QVERIFY(bubble.width() >= PictureStyle::BubbleSize.width());
        const auto ink = inkColumns(bubble.toImage());
        QVERIFY2(ink.second >= ink.first, "no number drawn");
        // The number keeps clear of both ends of the bubble.
        QVERIFY2(ink.first >= 3 && ink.second <= bubble.width() - 4,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(ink.first).arg(ink.second).arg(bubble.width())));
    }
}

void tst_MarlPixmapHelpers::dragCursors()
{
    QObject source;
    // QDrag takes its source object as its parent.
    QDrag drag(&source);
    setDragCursors(&drag);
    const QPixmap copy = drag.dragCursor(Qt::CopyAction);
    const QPixmap move = drag.dragCursor(Qt::MoveAction);
    // Copy and move cursors are both expected at 32 by 42, and the link cursor is expected to
    // reuse the move cursor.
    QCOMPARE(copy.size(), QSize(32, 42));
    QCOMPARE(move.size(), QSize(32, 42));
    QCOMPARE(drag.dragCursor(Qt::LinkAction).toImage(), move.toImage());
    // The arrow at (-4, -2), the mark at (6, 16).
    QCOMPARE(copy.toImage().pixelColor(2, 2), QColor(Qt::black));
    QCOMPARE(copy.toImage().pixelColor(12, 22), QColor(Qt::green));
    QCOMPARE(move.toImage().pixelColor(12, 22), QColor(Qt::blue));
    // The far corner is expected to be left transparent.
    QCOMPARE(qAlpha(copy.toImage().pixel(30, 40)), 0);
    // A null drag is expected to be accepted without failing.
    setDragCursors(nullptr);
}

// QTEST_MAIN creates the application object before initTestCase sets its style.
QTEST_MAIN(tst_MarlPixmapHelpers)
#include "tst_marlpixmaphelpers.moc"
