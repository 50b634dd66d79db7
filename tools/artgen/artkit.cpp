/*
 * Provides the drawing helpers for the pictures: a fixed palette, colour blending, transparent
 * premultiplied canvases, rounded paths with per-corner choice, gradient fills, round-capped
 * strokes, and a separable box blur. dropShadow and outerGlow both paint the shape onto a scratch
 * image of the target's size, blur it with blur, and then composite it onto the target with a
 * QPainter of their own. Because a paint device takes one active painter at a time, call those two
 * while no other painter is open on the target.
 */
#include "artkit.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace art {

namespace colors {
QColor white() { return QColor(255, 255, 255); }
QColor text() { return QColor(51, 51, 51); }
QColor hint() { return QColor(131, 131, 131); }
QColor border() { return QColor(187, 188, 186); }
QColor line() { return QColor(221, 221, 221); }
QColor light() { return QColor(235, 235, 236); }
QColor faint() { return QColor(248, 248, 248); }
QColor accent() { return QColor(68, 170, 51); }
QColor accentDark() { return QColor(92, 156, 42); }
QColor accentLight() { return QColor(124, 195, 112); }
QColor accentPale() { return QColor(0xda, 0xee, 0xd6); }
QColor danger() { return QColor(204, 62, 52); }
QColor info() { return QColor(52, 132, 196); }
} // namespace colors

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // Each channel, alpha included, is interpolated linearly and rounded: x = 0, y = 255, t = 0.5
    // gives 127.5, which std::lround turns into 128.
    auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

QImage newImage(const QSize &size)
{
    // The premultiplied format is the one blur works in, so images from here need no conversion.
    // The fill matters because a new QImage starts with uninitialised pixels.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath roundedRect(const QRectF &rect, qreal radius, bool topLeft, bool topRight, bool bottomRight,
                         bool bottomLeft)
{
    // d is the side of the square holding each quarter-circle arc. The radius is not clamped, so a
    // radius above half the rectangle's shorter side makes arcs overlap.
    const qreal d = radius * 2;
    QPainterPath path;
    // The outline runs top-left, top-right, bottom-right, bottom-left. Each rounded corner ends
    // where the next edge starts: 180 with a sweep of -90 ends at the top point of the arc box.
    if (topLeft) {
        path.moveTo(rect.left(), rect.top() + radius);
        path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    } else {
        // A square corner simply starts or passes through the corner point.
        path.moveTo(rect.topLeft());
    }
    if (topRight) {
        path.lineTo(rect.right() - radius, rect.top());
        path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
    } else {
        path.lineTo(rect.topRight());
    }
    if (bottomRight) {
        path.lineTo(rect.right(), rect.bottom() - radius);
        path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(rect.bottomRight());
    }
    if (bottomLeft) {
        path.lineTo(rect.left() + radius, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(rect.bottomLeft());
    }
    path.closeSubpath();
    return path;
}

void fillVertical(QPainter &painter, const QPainterPath &path, const QRectF &span, const QColor &top,
                  const QColor &bottom)
{
    // The gradient follows span, not the path's own bounds, so several paths filled with one span
    // line up. Parts of the path outside span take the end colours.
    QLinearGradient gradient(span.topLeft(), span.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(path, gradient);
}

void fillHorizontal(QPainter &painter, const QPainterPath &path, const QRectF &span, const QColor &left,
                    const QColor &right)
{
    QLinearGradient gradient(span.topLeft(), span.topRight());
    gradient.setColorAt(0, left);
    gradient.setColorAt(1, right);
    painter.fillPath(path, gradient);
}

void stroke(QPainter &painter, const QPainterPath &path, const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(path, pen);
}

QPen roundPen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void paintCross(QPainter &painter, const QPointF &c, qreal arm, const QColor &color, qreal width)
{
    painter.setPen(roundPen(color, width));
    painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    painter.drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
}

namespace {

// One box pass along rows (horizontal) or columns, on all four channels.
void boxPass(QImage &image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    // Columns are treated as lines when vertical, so one loop serves both directions. With radius
    // 2 the window is 5 samples.
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = radius * 2 + 1;
    // The line is copied first because results are written back in place while the running sums
    // still need the original values.
    std::vector<quint32> source(static_cast<size_t>(length));
    for (int lineIndex = 0; lineIndex < lines; ++lineIndex) {
        auto pixel = [&](int i) -> quint32 & {
            if (horizontal)
                return reinterpret_cast<quint32 *>(image.scanLine(lineIndex))[i];
            // Vertical passes step down column lineIndex through every row's scan line.
            return reinterpret_cast<quint32 *>(image.scanLine(i))[lineIndex];
        };
        for (int i = 0; i < length; ++i)
            source[size_t(i)] = pixel(i);
        int sums[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Samples past either end count as zero, yet the sum is still divided by the full
            // window. At i = 0 with radius 2, only 3 of 5 samples count, so edges fade toward
            // transparent.
            if (i < 0 || i >= length)
                return;
            const quint32 p = source[size_t(i)];
            // The word is 0xAARRGGBB; sums hold alpha, red, green and blue in that order.
            sums[0] += sign * int((p >> 24) & 0xff);
            sums[1] += sign * int((p >> 16) & 0xff);
            sums[2] += sign * int((p >> 8) & 0xff);
            sums[3] += sign * int(p & 0xff);
        };
        // This primes the window centred on index 0.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            // Each colour sum never exceeds the alpha sum, so the truncating divisions keep colour
            // at or below alpha, as premultiplied pixels require.
            const quint32 a = quint32(sums[0] / window);
            const quint32 r = quint32(sums[1] / window);
            const quint32 g = quint32(sums[2] / window);
            const quint32 b = quint32(sums[3] / window);
            pixel(i) = (a << 24) | (r << 16) | (g << 8) | b;
            // Sliding the window drops the sample leaving on the left and adds the one entering on
            // the right, so each output costs constant time whatever the radius.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

void blur(QImage &image, int radius)
{
    // A radius of zero or less leaves the image untouched.
    if (radius <= 0)
        return;
    // boxPass reads raw 32-bit words as premultiplied ARGB, so other formats are converted first.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of a third of the radius each approximate a Gaussian.
    const int box = std::max(1, radius / 3);
    // For example, radius 8 gives boxes of radius 2, and radius 2 gives boxes of radius 1 rather
    // than 0.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, box, true);
        boxPass(image, box, false);
    }
}

void dropShadow(QImage &target, const QPainterPath &path, const QPointF &offset, int radius, const QColor &color)
{
    QImage shadow = newImage(target.size());
    {
        // This painter lives in its own scope so it is finished before blur rewrites the image.
        QPainter painter(&shadow);
        prepare(painter);
        painter.fillPath(path.translated(offset), color);
    }
    blur(shadow, radius);
    QPainter painter(&target);
    // The default source-over mode lays the shadow on top of what the target already holds.
    painter.drawImage(0, 0, shadow);
}

void outerGlow(QImage &target, const QPainterPath &path, int radius, const QColor &color)
{
    QImage glow = newImage(target.size());
    {
        QPainter painter(&glow);
        prepare(painter);
        painter.fillPath(path, color);
        // A stroke as wide as the radius widens the shape by half the radius on each side before
        // blurring, so the glow reaches further out.
        QPen pen(color, radius);
        painter.strokePath(path, pen);
    }
    blur(glow, radius);
    {
        // Only outside the shape: the inside belongs to the control.
        QPainter painter(&glow);
        prepare(painter);
        // Clear mode erases the shape's interior from the glow layer, leaving only the halo
        // outside.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(path, Qt::black);
    }
    QPainter painter(&target);
    painter.drawImage(0, 0, glow);
}

void drawText(QPainter &painter, const QRectF &rect, const QString &text, qreal pixelSize, int weight,
              const QColor &color, int flags)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Half pixel sizes round away from zero: 12.5 gives 13.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    // save and restore keep the font and pen from leaking into the caller's later drawing.
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, flags, text);
    painter.restore();
}

} // namespace art
