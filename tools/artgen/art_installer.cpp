// The installer's own pictures: page icons and their shadows, the splash of
// the copy dialog, logos and the program icon.

#include "artkit.h"

#include <QPainter>

namespace art {

namespace {

// Shadows the disc before the painter opens, because dropShadow writes into the image itself and
// the fill must land on top of it. The sheen is the upper half of the circle, narrowed by 16% of
// its width on each side: for a 42-pixel circle it is about 28.6 wide, from 1.5 below the top down
// to the middle.
void paintRoundBadge(QImage &image, const QRectF &circle, const QColor &top, const QColor &bottom,
                     const QColor &rim)
{
    QPainterPath shape;
    shape.addEllipse(circle);
    dropShadow(image, shape, QPointF(0, 1), 2, QColor(0, 0, 0, 55));
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, shape, circle, top, bottom);
    stroke(painter, shape, rim);
    QPainterPath sheen;
    sheen.addEllipse(circle.adjusted(circle.width() * 0.16, 1.5, -circle.width() * 0.16, -circle.height() * 0.5));
    painter.fillPath(sheen, QColor(255, 255, 255, 50));
}

// Square of the given size, centred across the image and placed at the given top. For a 48-wide
// image and size 42 the left is (48 - 42) / 2 = 3.
QRectF centred(const QImage &image, qreal size, qreal top)
{
    return QRectF((image.width() - size) / 2.0, top, size, size);
}

// The tick's three points are offsets from the circle's top-left, so they follow the badge if
// centred() places it elsewhere. In a 48 x 48 image the circle starts at (3, 2), so the tick
// starts at (14.5, 24).
void paintSuccess(QImage &image)
{
    const QRectF circle = centred(image, 42, 2);
    paintRoundBadge(image, circle, QColor(112, 200, 94), QColor(52, 144, 38), QColor(40, 120, 28));
    QPainter painter(&image);
    prepare(painter);
    QPainterPath tick;
    tick.moveTo(circle.left() + 11.5, circle.top() + 22);
    tick.lineTo(circle.left() + 18.5, circle.top() + 29);
    tick.lineTo(circle.left() + 31, circle.top() + 14);
    painter.strokePath(tick, roundPen(QColor(255, 255, 255), 4.2));
}

// Each arm of the cross runs 8 pixels each way from the circle's centre, which in a 48 x 48 image
// is (24, 23).
void paintFailure(QImage &image)
{
    const QRectF circle = centred(image, 42, 2);
    paintRoundBadge(image, circle, QColor(232, 104, 92), QColor(190, 50, 40), QColor(156, 36, 28));
    QPainter painter(&image);
    prepare(painter);
    const QPointF c = circle.center();
    painter.setPen(roundPen(QColor(255, 255, 255), 4.2));
    painter.drawLine(c + QPointF(-8, -8), c + QPointF(8, 8));
    painter.drawLine(c + QPointF(8, -8), c + QPointF(-8, 8));
}

void paintInfo(QImage &image)
{
    const QRectF circle(1, 0.5, image.width() - 2, image.height() - 2);
    QPainter painter(&image);
    prepare(painter);
    QPainterPath shape;
    shape.addEllipse(circle);
    fillVertical(painter, shape, circle, QColor(96, 160, 220), QColor(44, 112, 180));
    stroke(painter, shape, QColor(36, 92, 150, 200));
    const qreal w = circle.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(circle.center().x(), circle.top() + w * 0.27), w * 0.085, w * 0.085);
    painter.setPen(roundPen(Qt::white, w * 0.15));
    painter.drawLine(QPointF(circle.center().x(), circle.top() + w * 0.45),
                     QPointF(circle.center().x(), circle.top() + w * 0.74));
}

// A closed package, the subject of the maintenance icons; a badge at its
// lower right tells repair from removal. Its base rests where the page puts
// the icon shadow (seven rows from 42 down).
void paintPackage(QImage &image)
{
    const QRectF box(7.5, 8.5, 38, 37);
    const QPainterPath shape = roundedRect(box, 5);
    dropShadow(image, shape, QPointF(0, 1), 2, QColor(0, 0, 0, 50));
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, shape, box, QColor(252, 252, 252), QColor(224, 224, 226));
    // The clip keeps the lid and band inside the rounded corners; restore() comes before the
    // outline so the stroke is not cut by the clip.
    painter.save();
    painter.setClipPath(shape);
    // Lid and band.
    const QRectF lid(box.left(), box.top(), box.width(), 11);
    fillVertical(painter, roundedRect(lid, 0), lid, QColor(255, 255, 255), QColor(238, 238, 239));
    painter.setPen(QPen(QColor(196, 197, 195), 1));
    // Separator just under the 11-pixel lid, across the full width of the box.
    painter.drawLine(QPointF(box.left(), lid.bottom() + 0.5), QPointF(box.right(), lid.bottom() + 0.5));
    // An 8-pixel band centred on the box, from x 22.5 to 30.5, over the full height.
    const QRectF band(box.center().x() - 4, box.top(), 8, box.height());
    fillVertical(painter, roundedRect(band, 0), band, QColor(150, 212, 138), QColor(96, 176, 80));
    painter.restore();
    stroke(painter, shape, QColor(160, 161, 159));
}

void paintRepair(QImage &image)
{
    paintPackage(image);
    // The badge (x 33 to 58, y 23 to 48 in the 61 x 53 picture) overlaps the package's lower right
    // and is painted after it, so it sits on top.
    const QRectF circle(33, 23, 25, 25);
    paintRoundBadge(image, circle, QColor(112, 200, 94), QColor(52, 144, 38), QColor(40, 120, 28));
    QPainter painter(&image);
    prepare(painter);
    // Repair: a circular arrow going round once more.
    const QPointF c = circle.center();
    const qreal r = 6.2;
    const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPainterPath arc;
    arc.arcMoveTo(ring, 120);
    // In Qt a negative sweep runs clockwise, so the arc goes 250 degrees from 120 down to -130,
    // which is the same place as 230.
    arc.arcTo(ring, 120, -250);
    painter.strokePath(arc, roundPen(Qt::white, 2.4));
    // Arrowhead at the end of the arc (about 230 degrees), pointing along it.
    const QPointF end = arc.currentPosition();
    // With Qt's y-down angles the point at angle a is centre + r(cos a, -sin a); moving toward
    // smaller angles goes along (sin a, cos a), which at 230 degrees is about (-0.766, -0.643).
    const QPointF along(-0.766, -0.643); // clockwise direction at the end
    // The direction along the arc turned by a right angle; it spreads the arrowhead's base to both
    // sides of the arc's end.
    const QPointF across(along.y(), -along.x());
    // Tip 3.6 ahead of the arc's end; the two base corners sit 3.4 to each side and 0.6 behind it,
    // so the head covers the stroke's round cap.
    QPolygonF head({end + along * 3.6, end + across * 3.4 - along * 0.6, end - across * 3.4 - along * 0.6});
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(head);
}

void paintUninstall(QImage &image)
{
    paintPackage(image);
    const QRectF circle(33, 23, 25, 25);
    paintRoundBadge(image, circle, QColor(232, 104, 92), QColor(190, 50, 40), QColor(156, 36, 28));
    QPainter painter(&image);
    prepare(painter);
    const QPointF c = circle.center();
    painter.setPen(roundPen(Qt::white, 3.0));
    // A 12-pixel minus sign through the badge's centre.
    painter.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
}

// A soft elliptical contact shadow.
void paintContactShadow(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0, 0, image.width(), image.height());
    // The gradient and circle are set up in a width x width square; the vertical scale then
    // squashes both to the image's height. For 80 x 7 the factor is 7 / 80, giving an 80 x 7
    // ellipse that fades to clear at its rim.
    QRadialGradient shade(box.center(), box.width() / 2);
    shade.setColorAt(0, QColor(0, 0, 0, 70));
    shade.setColorAt(0.6, QColor(0, 0, 0, 28));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.scale(1, box.height() / box.width());
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(0, 0, box.width(), box.width()));
}

void paintWordmark(QImage &image, const QString &word, const QColor &color, qreal pixelSize, int weight)
{
    QPainter painter(&image);
    prepare(painter);
    // The text rectangle reaches a pixel above and below the image, so its vertical centre is
    // unchanged.
    drawText(painter, QRectF(0, -1, image.width(), image.height() + 2), word, pixelSize, weight, color,
             Qt::AlignCenter);
}

// The copy dialog's splash: the mark and the product's name, with the lower
// right corner left calm for the wait animation (at 196, 78, 22 x 22).
void paintSplash(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0, 0, image.width(), image.height());
    fillVertical(painter, roundedRect(box, 0), box, colors::white(), QColor(244, 245, 244));
    QLinearGradient accent(box.topLeft(), box.topRight());
    accent.setColorAt(0, QColor(116, 202, 98));
    accent.setColorAt(1, QColor(52, 144, 38));
    // A 4-pixel accent stripe across the top, shaded from left to right.
    painter.fillRect(QRectF(0, 0, box.width(), 4), accent);
    // paintMark takes the image itself, so the painter ends first. begin() resets the painter's
    // settings, which is why prepare() runs again after it.
    painter.end();
    paintMark(image, QRectF(20, 30, 46, 46));
    painter.begin(&image);
    prepare(painter);
    // Both text lines start to the right of the 46-pixel mark, which ends at x 66.
    drawText(painter, QRectF(80, 28, 150, 16), QStringLiteral("Corvane"), 12, 400, colors::hint(),
             Qt::AlignLeft | Qt::AlignVCenter);
    drawText(painter, QRectF(79, 42, 150, 30), QStringLiteral("Marl Suite"), 23, 600, colors::text(),
             Qt::AlignLeft | Qt::AlignVCenter);
    // Antialiasing off so the 1-pixel frame falls on whole pixels; the rectangle is one short in
    // each direction so its right and bottom edges land on the last column and row.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(200, 201, 199));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, image.width() - 1, image.height() - 1));
}

void paintLogo(QImage &image)
{
    // A 92-pixel mark centred across the image, with the name in the 36 rows below it from y 106.
    paintMark(image, QRectF((image.width() - 92) / 2.0, 8, 92, 92));
    QPainter painter(&image);
    prepare(painter);
    drawText(painter, QRectF(0, 106, image.width(), 36), QStringLiteral("Marl"), 30, 600, QColor(58, 150, 42),
             Qt::AlignCenter);
}

void paintTitleBarIcon(QImage &image)
{
    paintMark(image, QRectF(0.5, 0.5, 12, 12));
    QPainter painter(&image);
    prepare(painter);
    // The name starts at x 16, leaving a gap after the 12-pixel mark, and takes the rest of the
    // width.
    drawText(painter, QRectF(16, -1, image.width() - 16, image.height() + 2), QStringLiteral("Marl"), 10, 700,
             QColor(84, 84, 86), Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

void addInstallerPictures(PictureList &list)
{
    // Each entry pairs an output path with a size and the function that paints it; the paint
    // functions read the size from the image, not from fixed numbers.
    list.push_back({QStringLiteral("Installer/Icon_info.png"), QSize(20, 20), paintInfo});
    list.push_back({QStringLiteral("Installer/Icon_Repair.png"), QSize(61, 53), paintRepair});
    list.push_back({QStringLiteral("Installer/Icon_Uninstall.png"), QSize(61, 53), paintUninstall});
    list.push_back({QStringLiteral("Installer/Icon_OK.png"), QSize(48, 48), paintSuccess});
    list.push_back({QStringLiteral("Installer/Icon_Failed.png"), QSize(48, 48), paintFailure});
    // Both shadow files share one painter because it stretches its ellipse to whatever size the
    // image has.
    list.push_back({QStringLiteral("Installer/IconShadow80x7.png"), QSize(80, 7), paintContactShadow});
    list.push_back({QStringLiteral("Installer/Icon_icon-shadow128x15.png"), QSize(128, 15), paintContactShadow});
    list.push_back({QStringLiteral("Installer/mls2_installer_splash.png"), QSize(234, 119), paintSplash});
    list.push_back({QStringLiteral("Installer/marl2_green_RGB.png"), QSize(199, 150), paintLogo});
    // One painter serves both wordmark files, in the Installer and MainWindow folders, so the two
    // come out alike.
    const auto corvane = [](QImage &image) {
        paintWordmark(image, QStringLiteral("corvane"), QColor(120, 120, 122), 10, 600);
    };
    list.push_back({QStringLiteral("Installer/corvane_logo.png"), QSize(52, 11), corvane});
    list.push_back({QStringLiteral("MainWindow/corvane_logo.png"), QSize(52, 11), corvane});
    list.push_back({QStringLiteral("MainWindow/titleBarIcon.png"), QSize(52, 13), paintTitleBarIcon});
    list.push_back({QStringLiteral("Installer/Marl.ico"), QSize(256, 256),
                    [](QImage &image) {
                        const qreal s = image.width();
                        // Images 32 wide or more get a margin of 6% of the width; smaller ones
                        // only half a pixel. At 256 the margin is 15.36 and the mark is 225.28
                        // square at (15.36, 12.288).
                        const qreal inset = s >= 32 ? s * 0.06 : 0.5;
                        paintMark(image, QRectF(inset, inset * 0.8, s - 2 * inset, s - 2 * inset));
                    },
                    true});
}

} // namespace art
