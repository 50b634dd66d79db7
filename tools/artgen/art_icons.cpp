// Small icons: common icons, drag-and-drop badges, the application mark.

#include "artkit.h"

#include <QPainter>

namespace art {

namespace {

// A round badge with a soft shadow and a vertical gradient.
void paintBadge(QImage &image, const QRectF &circle, const QColor &top, const QColor &bottom, const QColor &rim,
                bool shadow = true)
{
    // The shadow is drawn onto the image before this function opens its own painter, so the badge
    // body is painted over it rather than under it.
    QPainterPath shape;
    shape.addEllipse(circle);
    if (shadow)
        dropShadow(image, shape, QPointF(0, 1), 2, QColor(0, 0, 0, 60));
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, shape, circle, top, bottom);
    stroke(painter, shape, rim, 1.0);
    // Sheen on the upper half.
    QPainterPath sheen;
    // QRectF::adjusted moves each edge separately: for the 14×14 circle at (1.5, 1) the left and
    // right edges each move in by 2.52, the top moves down 1.2 and the bottom moves up 6.72. That
    // gives a highlight about 9 wide and 6 tall sitting in the upper half.
    sheen.addEllipse(circle.adjusted(circle.width() * 0.18, 1.2, -circle.width() * 0.18, -circle.height() * 0.48));
    painter.fillPath(sheen, QColor(255, 255, 255, 46));
}

// Draws two strokes of length 2*arm that cross at c, so the plus spans arm on each side of the
// centre.
void paintPlus(QPainter &painter, const QPointF &c, qreal arm, const QColor &color, qreal width)
{
    painter.setPen(roundPen(color, width));
    painter.drawLine(c + QPointF(-arm, 0), c + QPointF(arm, 0));
    painter.drawLine(c + QPointF(0, -arm), c + QPointF(0, arm));
}

// The three tick points are fractions of the box. For the 19×20 box at (2, 0) they come to (6.18,
// 10.6), (9.98, 14.4) and (16.82, 6): a short stroke down, then a long one up to the right.
void paintTick(QPainter &painter, const QRectF &box, const QColor &color, qreal width)
{
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.53);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.3);
    painter.strokePath(tick, roundPen(color, width));
}

// The "i" of information: a dot and a stem.
void paintInfoGlyph(QPainter &painter, const QRectF &box, const QColor &color)
{
    // Both the dot radius and the stem width scale with the box width only. For the 11-wide info
    // circle the dot radius is about 0.94 and the stem is 1.65 wide.
    const qreal w = box.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(box.center().x(), box.top() + box.height() * 0.28), w * 0.085, w * 0.085);
    painter.setPen(roundPen(color, w * 0.15));
    painter.drawLine(QPointF(box.center().x(), box.top() + box.height() * 0.46),
                     QPointF(box.center().x(), box.top() + box.height() * 0.74));
}

// Fixed coordinates sized for a 16×16 image. The handle starts at (9.8, 9.8), about 4.67 from the
// lens centre. That is inside the ring's outer edge (radius 4.3 plus half of the 1.6 pen), so the
// handle joins the ring without a gap.
void paintSearch(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    painter.setPen(roundPen(QColor(120, 120, 122), 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(6.5, 6.5), 4.3, 4.3);
    painter.setPen(roundPen(QColor(120, 120, 122), 2.2));
    painter.drawLine(QPointF(9.8, 9.8), QPointF(13.6, 13.6));
}

// Fixed coordinates for a 16×16 image: a lid line at y 4, a handle drawn as three segments above
// it, and a tapered can.
void paintTrash(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    const QColor color(110, 110, 112);
    painter.setPen(roundPen(color, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
    painter.drawLine(QPointF(6.5, 4), QPointF(6.5, 2.2));
    painter.drawLine(QPointF(6.5, 2.2), QPointF(9.5, 2.2));
    painter.drawLine(QPointF(9.5, 2.2), QPointF(9.5, 4));
    // The can path is never closed, so with no brush only three sides are stroked; the lid line
    // above stands in for its top.
    QPainterPath can;
    can.moveTo(3.8, 5.5);
    can.lineTo(4.6, 14);
    can.lineTo(11.4, 14);
    can.lineTo(12.2, 5.5);
    painter.drawPath(can);
    painter.setPen(roundPen(color, 1.0));
    // The two ribs lean inward by 0.2 from top to bottom, following the taper of the can walls.
    painter.drawLine(QPointF(6.6, 7.2), QPointF(6.8, 12));
    painter.drawLine(QPointF(9.4, 7.2), QPointF(9.2, 12));
}

// Fixed coordinates for a 13×12 image. The arrow head's two strokes meet at y 7.4, just below the
// shaft end at 7.2.
void paintSave(QImage &image)
{
    // A tray with an arrow into it.
    QPainter painter(&image);
    prepare(painter);
    const QColor color(96, 96, 98);
    painter.setPen(roundPen(color, 1.4));
    painter.drawLine(QPointF(6.5, 1), QPointF(6.5, 7.2));
    painter.drawLine(QPointF(3.8, 4.6), QPointF(6.5, 7.4));
    painter.drawLine(QPointF(9.2, 4.6), QPointF(6.5, 7.4));
    // The tray path is left open, so it has no top edge and the arrow points into it.
    QPainterPath tray;
    tray.moveTo(1, 7.5);
    tray.lineTo(1, 11);
    tray.lineTo(12, 11);
    tray.lineTo(12, 7.5);
    painter.drawPath(tray);
}

// A generic handset: a rounded slab with a screen.
void paintPhone(QImage &image)
{
    // Geometry is laid out on a 32-unit grid and scaled by s, so the same drawing serves both
    // sizes. At 48 wide, s is 1.5 and the body becomes (14.25, 3.75, 19.5, 40.5). Only the width
    // is read, so a non-square image would stretch nothing vertically.
    const qreal s = image.width() / 32.0;
    const QRectF body(9.5 * s, 2.5 * s, 13 * s, 27 * s);
    const QPainterPath shape = roundedRect(body, 2.6 * s);
    dropShadow(image, shape, QPointF(0, 1 * s), int(2 * s), QColor(0, 0, 0, 70));
    QPainter painter(&image);
    prepare(painter);
    fillHorizontal(painter, shape, body, QColor(84, 86, 90), QColor(52, 54, 58));
    stroke(painter, shape, QColor(36, 38, 40), 1.0);
    // The screen is inset 1.5s at the sides and 3.5s at the top. Its bottom sits 4.5s above the
    // body bottom, which leaves room for the button circle. That circle spans from 3.3s to 1.1s
    // above the bottom.
    const QRectF screen(body.left() + 1.5 * s, body.top() + 3.5 * s, body.width() - 3 * s, body.height() - 8 * s);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor(150, 200, 240));
    glass.setColorAt(1, QColor(70, 130, 190));
    painter.fillRect(screen, glass);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 122, 126));
    painter.drawEllipse(QPointF(body.center().x(), body.bottom() - 2.2 * s), 1.1 * s, 1.1 * s);
}

void paintPaper(QImage &image)
{
    // The page is inset from the image size. For 30×37 it is (4.5, 2.5, 21, 31), so its right edge
    // is 25.5 and its bottom is 33.5.
    const QRectF page(4.5, 2.5, image.width() - 9, image.height() - 6);
    QPainterPath shape;
    // The top-right corner is cut off diagonally, fold units along each edge. For the 30×37 image
    // it runs from (18.5, 2.5) to (25.5, 9.5).
    const qreal fold = 7;
    shape.moveTo(page.topLeft());
    shape.lineTo(page.right() - fold, page.top());
    shape.lineTo(page.right(), page.top() + fold);
    shape.lineTo(page.bottomRight());
    shape.lineTo(page.bottomLeft());
    shape.closeSubpath();
    dropShadow(image, shape, QPointF(0, 1), 2, QColor(0, 0, 0, 70));
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, shape, page, colors::white(), QColor(244, 244, 245));
    stroke(painter, shape, QColor(170, 171, 169));
    // The flap is the triangle under the cut, filled a shade darker than the page so the corner
    // reads as folded over.
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    painter.fillPath(corner, QColor(230, 230, 231));
    stroke(painter, corner, QColor(170, 171, 169));
    painter.setPen(QPen(QColor(200, 200, 201), 1));
    // Five text lines are drawn at y 15, 19, 23, 27 and 31 for the 30×37 image. They start 12.5
    // below the top, clear of the fold. The last line stops 9 from the right instead of 4, so it
    // is shorter than the others.
    for (int i = 0; i < 5; ++i) {
        const qreal y = page.top() + 12.5 + i * 4;
        painter.drawLine(QPointF(page.left() + 4, y), QPointF(page.right() - (i == 4 ? 9 : 4), y));
    }
}

// Fixed arrow outline; its largest point (16.3, 24.2) leaves room inside the 20×29 image for the
// (1, 1.5) shadow offset.
void paintCursor(QImage &image)
{
    QPainterPath arrow;
    arrow.moveTo(2.5, 1.5);
    arrow.lineTo(2.5, 20.5);
    arrow.lineTo(7, 16.3);
    arrow.lineTo(10.4, 24.2);
    arrow.lineTo(13.6, 22.8);
    arrow.lineTo(10.3, 15.2);
    arrow.lineTo(16.3, 15.2);
    arrow.closeSubpath();
    dropShadow(image, arrow, QPointF(1, 1.5), 2, QColor(0, 0, 0, 80));
    QPainter painter(&image);
    prepare(painter);
    painter.fillPath(arrow, colors::white());
    stroke(painter, arrow, QColor(20, 20, 20), 1.2);
}

// Drag-and-drop badges: copy (plus), move (arrow), not allowed (bar).
enum class Drop { Copy, Move, NotAllowed };

// The badge and its glyph are first composed in a separate image, and only the result is drawn
// with opacity. With 0.6 opacity the glyph therefore covers the body cleanly instead of letting
// the body show through it.
void paintDropBadge(QImage &image, Drop kind, bool translucent)
{
    QImage badge = newImage(image.size());
    // For the 25×25 image this gives a 20×20 circle at (2.5, 2), with its centre at (12.5, 12).
    const QRectF circle(2.5, 2, image.width() - 5, image.height() - 5);
    switch (kind) {
    case Drop::Copy:
        paintBadge(badge, circle, QColor(110, 198, 92), QColor(58, 150, 42), QColor(44, 124, 32));
        break;
    case Drop::Move:
        paintBadge(badge, circle, QColor(96, 160, 220), QColor(52, 120, 186), QColor(40, 98, 158));
        break;
    case Drop::NotAllowed:
        paintBadge(badge, circle, QColor(230, 100, 90), QColor(196, 56, 46), QColor(160, 40, 32));
        break;
    }
    {
        QPainter painter(&badge);
        prepare(painter);
        const QPointF c = circle.center();
        switch (kind) {
        case Drop::Copy:
            paintPlus(painter, c, 5, colors::white(), 2.4);
            break;
        case Drop::Move: {
            painter.setPen(roundPen(colors::white(), 2.2));
            // The shaft runs from x −5 to 4.5 around the centre, and both head strokes meet at the
            // tip at +5.
            painter.drawLine(c + QPointF(-5, 0), c + QPointF(4.5, 0));
            painter.drawLine(c + QPointF(1, -3.8), c + QPointF(5, 0));
            painter.drawLine(c + QPointF(1, 3.8), c + QPointF(5, 0));
            break;
        }
        case Drop::NotAllowed:
            painter.setPen(roundPen(colors::white(), 2.4));
            painter.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
            break;
        }
    }
    QPainter painter(&image);
    // Opacity 0.6 selects the semi-translucent variant; 1.0 draws the badge opaque.
    painter.setOpacity(translucent ? 0.6 : 1.0);
    painter.drawImage(0, 0, badge);
}

// The count bubble shown next to dragged items.
void paintDropBubble(QImage &image, bool translucent)
{
    QImage bubble = newImage(image.size());
    // The width sets both sides of the circle. In the 19×21 image this gives a 17×17 circle at (1,
    // 1), and the rows below it stay empty.
    paintBadge(bubble, QRectF(1, 1, image.width() - 2, image.width() - 2), QColor(108, 196, 90), QColor(58, 150, 42),
               QColor(44, 124, 32));
    QPainter painter(&image);
    painter.setOpacity(translucent ? 0.6 : 1.0);
    painter.drawImage(0, 0, bubble);
}

} // namespace

// The application's mark: a green rounded square with a white "M" of two
// soft peaks. Used for the window icon and the logos.
void paintMark(QImage &image, const QRectF &box)
{
    // Everything scales with the box width, and the height is never read, so the box is expected
    // to be square.
    const qreal s = box.width();
    const QPainterPath shape = roundedRect(box, s * 0.22);
    // Shadow and rim are only drawn at 24 and up. The 15-wide mark skips both. The 42-wide mark
    // gets a shadow offset of 1.26 and a blur of int(2.1) + 1 = 3.
    if (s >= 24)
        dropShadow(image, shape, QPointF(0, s * 0.03), int(s * 0.05) + 1, QColor(0, 0, 0, 60));
    QPainter painter(&image);
    prepare(painter);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(122, 206, 102));
    fill.setColorAt(1, QColor(46, 140, 34));
    painter.fillPath(shape, fill);
    // The clip confines the sheen to the rounded square, and restore removes it again so the rim
    // and the M drawn later are not clipped.
    painter.save();
    painter.setClipPath(shape);
    QPainterPath sheen;
    // The ellipse's bottom edge sits at top + 0.45s, so after clipping only the upper part of the
    // square is lightened.
    sheen.addEllipse(QRectF(box.left() - s * 0.3, box.top() - s * 0.75, s * 1.6, s * 1.2));
    painter.fillPath(sheen, QColor(255, 255, 255, 40));
    painter.restore();
    if (s >= 24)
        stroke(painter, shape, QColor(40, 118, 30, 160), 1.0);
    QPainterPath m;
    m.moveTo(box.left() + s * 0.24, box.top() + s * 0.72);
    m.lineTo(box.left() + s * 0.24, box.top() + s * 0.32);
    m.lineTo(box.left() + s * 0.5, box.top() + s * 0.58);
    m.lineTo(box.left() + s * 0.76, box.top() + s * 0.32);
    m.lineTo(box.left() + s * 0.76, box.top() + s * 0.72);
    // The pen width is 0.11s with a floor of 1.6. That gives 1.65 at s 15 and about 4.62 at s 42.
    painter.strokePath(m, roundPen(colors::white(), std::max(1.6, s * 0.11)));
}

// Each entry pairs an output path and pixel size with a callable that paints into the given image.
// Several entries reuse the same painter function at different sizes.
void addIconPictures(PictureList &list)
{
    list.push_back({QStringLiteral("CommonIcons/add_17x17_normal.png"), QSize(17, 17), [](QImage &image) {
                        // The 14×14 badge at (1.5, 1) is centred on (8.5, 8), and the plus is
                        // placed at that same point.
                        paintBadge(image, QRectF(1.5, 1, 14, 14), QColor(108, 196, 90), QColor(58, 150, 42),
                                   QColor(44, 124, 32));
                        QPainter painter(&image);
                        prepare(painter);
                        paintPlus(painter, QPointF(8.5, 8), 3.6, colors::white(), 1.8);
                    }});
    list.push_back({QStringLiteral("CommonIcons/Cancel_normal.png"), QSize(12, 12), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        paintCross(painter, QPointF(6, 6), 3.6, QColor(120, 120, 122), 1.7);
                    }});
    list.push_back({QStringLiteral("CommonIcons/Delete_normal.png"), QSize(14, 14), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        painter.setPen(Qt::NoPen);
                        painter.setBrush(QColor(196, 197, 195));
                        painter.drawEllipse(QRectF(1, 1, 12, 12));
                        paintCross(painter, QPointF(7, 7), 2.6, colors::white(), 1.6);
                    }});
    list.push_back({QStringLiteral("CommonIcons/Delete_hover.png"), QSize(14, 14), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        painter.setPen(Qt::NoPen);
                        // The hover variant differs from the normal one only in its fill colour.
                        painter.setBrush(colors::danger());
                        painter.drawEllipse(QRectF(1, 1, 12, 12));
                        paintCross(painter, QPointF(7, 7), 2.6, colors::white(), 1.6);
                    }});
    list.push_back({QStringLiteral("CommonIcons/DefaultPhone_32x32.png"), QSize(32, 32), paintPhone});
    list.push_back({QStringLiteral("CommonIcons/DefaultPhone_48x48.png"), QSize(48, 48), paintPhone});
    list.push_back({QStringLiteral("CommonIcons/Info_12x13.png"), QSize(12, 13), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        const QRectF circle(0.5, 1, 11, 11);
                        QPainterPath shape;
                        shape.addEllipse(circle);
                        // This icon has no shadow and no rim, only a gradient disc with the glyph
                        // on it.
                        fillVertical(painter, shape, circle, QColor(96, 160, 220), QColor(52, 120, 186));
                        paintInfoGlyph(painter, circle, colors::white());
                    }});
    list.push_back({QStringLiteral("CommonIcons/progress_done_normal.png"), QSize(23, 20), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        paintTick(painter, QRectF(2, 0, 19, 20), colors::accent(), 3.0);
                    }});
    list.push_back({QStringLiteral("CommonIcons/Save_normal.png"), QSize(13, 12), paintSave});
    list.push_back({QStringLiteral("CommonIcons/Search_normal.png"), QSize(16, 16), paintSearch});
    list.push_back({QStringLiteral("CommonIcons/trash_16x16_normal.png"), QSize(16, 16), paintTrash});

    list.push_back({QStringLiteral("DnD/DnD_Bubble.png"), QSize(19, 21),
                    [](QImage &image) { paintDropBubble(image, false); }});
    list.push_back({QStringLiteral("DnD/DnD_semitrans_bubble.png"), QSize(19, 21),
                    [](QImage &image) { paintDropBubble(image, true); }});
    // Each row yields two entries, opaque and semi-translucent, so the three rows give six files
    // such as DnD/DnD_Copy.png and DnD/DnD_semitrans_Copy.png.
    const std::pair<const char *, Drop> drops[] = {
        {"Copy", Drop::Copy}, {"Move", Drop::Move}, {"NotAllowed", Drop::NotAllowed}};
    for (const auto &drop : drops) {
        const Drop kind = drop.second;
        // The lambda captures kind by value, so each entry keeps its own kind after the loop
        // variable moves on.
        list.push_back({QStringLiteral("DnD/DnD_%1.png").arg(QLatin1String(drop.first)), QSize(25, 25),
                        [kind](QImage &image) { paintDropBadge(image, kind, false); }});
        list.push_back({QStringLiteral("DnD/DnD_semitrans_%1.png").arg(QLatin1String(drop.first)), QSize(25, 25),
                        [kind](QImage &image) { paintDropBadge(image, kind, true); }});
    }
    list.push_back({QStringLiteral("DnD/DnD_Paper.png"), QSize(30, 37), paintPaper});
    list.push_back({QStringLiteral("DnD/MouseCursor.png"), QSize(20, 29), paintCursor});

    // The 15-wide box falls below the 24 threshold in paintMark, so this small mark has no shadow
    // and no rim.
    list.push_back({QStringLiteral("MainWindow/marl_16x16.png"), QSize(16, 16),
                    [](QImage &image) { paintMark(image, QRectF(0.5, 0.5, 15, 15)); }});
    list.push_back({QStringLiteral("MainWindow/marl_48x48.png"), QSize(48, 48),
                    [](QImage &image) { paintMark(image, QRectF(3, 2, 42, 42)); }});
}

} // namespace art
