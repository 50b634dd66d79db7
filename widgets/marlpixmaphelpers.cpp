/*
 * Implements free picture helpers, most of which copy their argument, paint on the copy and return
 * it, leaving the caller's picture as it was. The image and pixmap overloads of flattening and of
 * focus framing share one template each, and both reflections share the fade of fadeReflection.
 * flippedVertically builds on mirroredHorizontally, the pixmap reflection on flippedVertically,
 * and shrinkImageToSize calls encodeImage once for each size it tries.
 */
#include "widgets/marlpixmaphelpers.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// Each shrinking step takes at least 5% off the width, so an image reaches
// no width long before this; the limit only guards against a format whose
// size does not fall with the image's.
constexpr int MaximumShrinkSteps = 200;

// Paints white under the picture's transparent parts; null stays null.
template <typename Picture>
Picture flattenedOnWhite(Picture flat)
{
    if (!flat.isNull()) {
        QPainter painter(&flat);
        // DestinationOver paints white only behind what is there: opaque pixels stay, transparent
        // ones turn white and half-transparent ones are blended with white.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(flat.rect(), Qt::white);
    }
    return flat;
}

template <typename Picture>
Picture focusFramed(const Picture &picture, const QPalette &palette, QPalette::ColorGroup group)
{
    if (picture.isNull())
        return Picture();
    // Painting on the copy detaches it from the shared data, so picture keeps its pixels.
    Picture framed = picture;
    QPainter painter(&framed);
    drawFocusFrame(&painter, framed.rect(), palette, group);
    return framed;
}

} // namespace

void fadeReflection(QPainter &painter, const QRect &area, const QPointF &from, const QPointF &to)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, QColor(0, 0, 0, 150));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    // DestinationIn multiplies each pixel already in area by the gradient's alpha and ignores its
    // colour; the mode stays set on the painter after the call.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(area, gradient);
}

void drawBorderPixmap(QPainter *painter, const QPixmap &pixmap, const QRect &target, const QRect &borders)
{
    if (!painter)
        return;
    const qreal pw = pixmap.width();
    const qreal ph = pixmap.height();
    const qreal tx = target.x();
    const qreal ty = target.y();
    const qreal tw = target.width();
    const qreal th = target.height();
    const qreal l = borders.left();
    const qreal t = borders.top();
    const qreal r = borders.right();
    const qreal b = borders.bottom();

    struct Part
    {
        QRectF source;
        QRectF target;
    };
    // With a 30x30 pixmap, borders of 10 and a 100x40 target, the corners copy 10x10 unchanged,
    // the top edge stretches 10x10 to 80x10, the left edge 10x10 to 10x20 and the centre 10x10 to
    // 80x20.
    const Part parts[] = {
        {{0, 0, l, t}, {tx, ty, l, t}},                                             // top left
        {{pw - r, 0, r, t}, {tx + tw - r, ty, r, t}},                               // top right
        {{0, ph - b, l, b}, {tx, ty + th - b, l, b}},                               // bottom left
        {{pw - r, ph - b, r, b}, {tx + tw - r, ty + th - b, r, b}},                 // bottom right
        {{l, t, pw - l - r, ph - t - b}, {tx + l, ty + t, tw - l - r, th - t - b}}, // centre
        {{l, 0, pw - l - r, t}, {tx + l, ty, tw - l - r, t}},                       // top edge
        {{l, ph - b, pw - l - r, b}, {tx + l, ty + th - b, tw - l - r, b}},         // bottom edge
        {{0, t, l, ph - t - b}, {tx, ty + t, l, th - t - b}},                       // left edge
        {{pw - r, t, r, ph - t - b}, {tx + tw - r, ty + t, r, th - t - b}},         // right edge
    };

    const QPainter::RenderHints previous = painter->renderHints();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Part &part : parts) {
        // A target no wider than its left and right borders together, say 20 with borders of 10
        // and 10, gives the centre and the top and bottom edges a width of 0, and they are
        // skipped.
        if (part.target.width() > 0 && part.target.height() > 0)
            painter->drawPixmap(part.target, pixmap, part.source);
    }
    painter->setRenderHints(previous, true);
}

QImage flattenOnWhite(const QImage &image)
{
    return flattenedOnWhite(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QPixmap flattenOnWhite(const QPixmap &pixmap)
{
    return flattenedOnWhite(pixmap);
}

void drawFocusFrame(QPainter *painter, const QRect &rect, const QPalette &palette, QPalette::ColorGroup group)
{
    if (!painter)
        return;
    painter->save();
    // The pen of width 2 is centred on a rectangle one pixel inside rect, so it covers the two
    // outermost rows and columns of rect; save and restore return the caller's pen and brush.
    painter->setPen(QPen(palette.color(group, QPalette::Highlight), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

QImage withFocusFrame(const QImage &image, const QPalette &palette, QPalette::ColorGroup group)
{
    return focusFramed(image, palette, group);
}

QPixmap withFocusFrame(const QPixmap &pixmap, const QPalette &palette, QPalette::ColorGroup group)
{
    return focusFramed(pixmap, palette, group);
}

QPixmap mirroredHorizontally(const QPixmap &pixmap)
{
    // transformed() moves the result back to the origin, so the mirror matrix needs no
    // translation.
    return pixmap.transformed(QTransform(-1, 0, 0, 1, 0, 0), Qt::FastTransformation);
}

QPixmap flippedVertically(const QPixmap &pixmap)
{
    QTransform turn;
    // A half turn flips both ways; mirroring left to right afterwards undoes the horizontal part
    // and leaves the picture upside down.
    turn.rotate(180);
    return mirroredHorizontally(pixmap.transformed(turn, Qt::FastTransformation));
}

QPixmap croppedToAspectRatio(const QPixmap &pixmap, double ratio)
{
    if (pixmap.isNull() || !(ratio > 0))
        return QPixmap();
    const double width = pixmap.width();
    const double height = pixmap.height();
    // 400x300 at ratio 2 is too tall: rows = 200, top = 50, giving copy(0, 50, 400, 200); 400x100
    // at ratio 2 is too wide: columns = 200, left = 100.
    if (width / height < ratio) {
        const double rows = width / ratio;
        return pixmap.copy(0, qRound((height - rows) * 0.5), pixmap.width(), qRound(rows));
    }
    const double columns = height * ratio;
    return pixmap.copy(qRound((width - columns) * 0.5), 0, qRound(columns), pixmap.height());
}

QPixmap scaledToWidthCropped(const QPixmap &pixmap, int width, int height)
{
    const QPixmap scaled = pixmap.scaledToWidth(width, Qt::SmoothTransformation);
    // A scaled picture lower than height gives top 0 and is kept whole.
    const int top = qMax(0, qRound((scaled.height() - height) * 0.5));
    return scaled.copy(0, top, width, qMin(height, scaled.height()));
}

QPixmap softenedCorners(QPixmap pixmap)
{
    if (pixmap.isNull())
        return QPixmap();
    QPixmap soft(pixmap.size());
    soft.fill(Qt::transparent);
    QPainter painter(&soft);
    painter.drawPixmap(0, 0, pixmap);
    const int x1 = 0;
    const int y1 = 0;
    const int x2 = pixmap.width() - 1;
    const int y2 = pixmap.height() - 1;
    painter.setPen(Qt::NoPen);
    // Clear empties the corner pixels; DestinationIn with alpha 127 then keeps 127/255 of each
    // neighbour's opacity.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QPoint &corner : {QPoint(x1, y1), QPoint(x2, y1), QPoint(x1, y2), QPoint(x2, y2)})
        painter.fillRect(QRect(corner, QSize(1, 1)), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const QPoint neighbours[] = {{x1 + 1, y1}, {x2 - 1, y1}, {x1, y1 + 1}, {x2, y1 + 1},
                                 {x1 + 1, y2}, {x2 - 1, y2}, {x1, y2 - 1}, {x2, y2 - 1}};
    for (const QPoint &point : neighbours)
        painter.fillRect(QRect(point, QSize(1, 1)), QColor(0, 0, 0, 127));
    return soft;
}

QPixmap reflection(const QPixmap &pixmap, int height)
{
    // A 100-row picture with height 30 gives rows 70 to 99.
    const int rows = qMin(height, pixmap.height());
    if (pixmap.isNull() || rows < 1)
        return QPixmap();
    const int width = pixmap.width();
    QPixmap result(width, rows);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.drawPixmap(QRect(0, 0, width, rows), pixmap, QRect(0, pixmap.height() - rows, width, rows));
        // The fade runs from the bottom row up; the flip then puts that strongest row at the top.
        fadeReflection(painter, result.rect(), QPointF(width / 2.0, rows), QPointF(width / 2.0, 0));
    }
    return flippedVertically(result);
}

QImage reflection(const QImage &image, int height)
{
    const int rows = qMin(height, image.height());
    if (image.isNull() || rows < 1)
        return QImage();
    const int width = image.width();
    QImage result(width, rows, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Here the band is mirrored before it is painted, so the fade runs from the top row down.
    painter.drawImage(0, 0, image.copy(0, image.height() - rows, width, rows).mirrored(false, true));
    fadeReflection(painter, result.rect(), QPointF(width / 2.0, 0), QPointF(width / 2.0, rows));
    return result;
}

bool encodeImage(const QImage &image, const char *format, QByteArray &bytes)
{
    bytes.clear();
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    // A quality of -1 asks the writer for its default.
    if (!image.save(&buffer, format, -1)) {
        bytes.clear();
        return false;
    }
    return true;
}

QImage shrinkImageToSize(const QImage &image, const char *format, int maximumBytes)
{
    if (maximumBytes <= 0 || image.isNull())
        return QImage();
    QByteArray bytes;
    if (!encodeImage(image, format, bytes))
        return QImage();
    QImage result = image;
    double factor = 1.0;
    for (int step = 0; bytes.size() > maximumBytes; ++step) {
        if (step == MaximumShrinkSteps)
            return QImage();
        // Scaling the width by f scales the pixel count by f squared, hence the square root of the
        // byte ratio, compounded on the previous factor. From 400000 bytes with a budget of 100000
        // and width 1000: factor = sqrt(0.25) × 0.95 = 0.475, width 475; if that still takes
        // 120000 bytes, factor = sqrt(0.833) × 0.475 × 0.95 ≈ 0.412, width 411.
        factor = std::sqrt(double(maximumBytes) / double(bytes.size())) * factor * 0.95;
        const int width = int(std::floor(image.width() * factor));
        // A factor so small that the width floors to 0 means no size fits.
        if (width < 1)
            return QImage();
        // Each step scales the given image, never the previous result.
        result = image.scaledToWidth(width, Qt::SmoothTransformation);
        if (!encodeImage(result, format, bytes))
            return QImage();
    }
    return result;
}
