// The pictures of the widget graphics plug-in: busy-bar frames, button and
// contact icons, the curtain and shadow pieces, message icons, transfer and
// zoom buttons, devices, highlight pieces and a few small icons. Their names
// and sizes are what applications of the suite ask the plug-in for.

#include "artkit.h"

#include <QPainter>

#include <cmath>

namespace art {

namespace {

// Wraps a name, pixel size and painting callback into one Picture and appends it to the list; the
// callback is only stored here, not run.
void add(PictureList &list, const QString &name, QSize size, std::function<void(QImage &)> paint)
{
    list.push_back(Picture{name, size, std::move(paint)});
}

// One column of a bar drawn in three pieces (left, middle, right) of the
// width, between top and top + height: the outer pieces are rounded on their
// outer side and run on past their inner edge, the middle one is plain.
QPainterPath barPiece(int column, qreal width, qreal top, qreal height, qreal radius)
{
    QPainterPath shape;
    // Column 1 is the middle piece: a plain rectangle exactly as wide as the picture, so it can be
    // repeated without seams.
    if (column == 1)
        shape.addRect(QRectF(0, top, width, height));
    else
        shape = roundedRect(QRectF(column == 0 ? 0.5 : -(radius + 2), top, width + radius + 1.5, height), radius,
                            column == 0, column == 2, column == 2, column == 0);
    return shape;
}

// A round badge with a vertical gradient and a soft shadow.
void badge(QImage &image, const QRectF &circle, const QColor &top, const QColor &bottom)
{
    QPainterPath shape;
    shape.addEllipse(circle);
    // The shadow goes onto the image before any painter is opened on it, so the fill below covers
    // the shadow's inner part and only the offset and blurred rim shows.
    dropShadow(image, shape, QPointF(0, 1), 2, QColor(0, 0, 0, 70));
    QPainter painter(&image);
    prepare(painter);
    // The gradient runs over the circle's own bounds, so top and bottom colours land at the
    // circle's top and bottom whatever its position.
    fillVertical(painter, shape, circle, top, bottom);
    stroke(painter, shape, bottom.darker(125), 1.0);
    QPainterPath sheen;
    // The sheen is the circle inset 20% of its width on each side, 1.2 down from the top and cut
    // by half its height below. For the 27 px button circle that is about 16.2 wide and 12.3 tall,
    // a highlight across the upper part.
    sheen.addEllipse(circle.adjusted(circle.width() * 0.2, 1.2, -circle.width() * 0.2, -circle.height() * 0.5));
    painter.fillPath(sheen, QColor(255, 255, 255, 50));
}

// Draws a check mark whose three points are fractions of the box (20%/52%, 42%/74%, 80%/28%), so
// the same shape scales to any box size.
void tick(QPainter &painter, const QRectF &box, const QColor &color, qreal width)
{
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.74);
    path.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.28);
    painter.strokePath(path, roundPen(color, width));
}

// An arrow pointing right (or left) through the centre.
void arrow(QPainter &painter, const QPointF &c, qreal arm, bool right, const QColor &color, qreal width)
{
    // d only flips the x offsets; the y offsets stay unsigned, so both barbs are mirror images
    // above and below the shaft.
    const qreal d = right ? 1 : -1;
    painter.setPen(roundPen(color, width));
    painter.drawLine(c + QPointF(-arm * d, 0), c + QPointF(arm * d, 0));
    // Each barb starts 10% of the arm past the centre on the tip side and meets the shaft at the
    // tip. With arm 7 the shaft runs from -7 to 7 and the barbs from (0.7, ±5.6) to (7, 0).
    painter.drawLine(c + QPointF(arm * d * 0.1, -arm * 0.8), c + QPointF(arm * d, 0));
    painter.drawLine(c + QPointF(arm * d * 0.1, arm * 0.8), c + QPointF(arm * d, 0));
}

// --- Busy bar --------------------------------------------------------------

void busyFrame(QImage &image, int frame)
{
    // Insetting by half a pixel puts the 1 px outline on pixel centres; the radius of half the
    // height makes both ends fully round (13 px track, radius 6.5, for the 14 px high frames).
    const QRectF track(0.5, 0.5, image.width() - 1, image.height() - 1);
    const QPainterPath shape = roundedRect(track, track.height() / 2);
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, shape, track, colors::accentLight(), colors::accentDark());
    // Clipping to the track keeps the stripes inside the rounded ends.
    painter.setClipPath(shape);
    // Diagonal stripes a quarter period further on in each frame.
    const qreal period = 16;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 60));
    // The start moves on by period / 4 = 4 px per frame, so frames 0 to 3 are shifted by 0, 4, 8
    // and 12 px; a fifth step would equal a full period and look like frame 0, so the four frames
    // loop. Starting at -period and running past width + period leaves no gap at either end.
    for (qreal x = -period + frame * period / 4; x < image.width() + period; x += period) {
        QPainterPath stripe;
        // Each stripe is a parallelogram 8 px wide whose top edge is shifted right by the image
        // height, giving a 45 degree slant: on a 14 px frame the bottom spans x to x + 8 and the
        // top x + 14 to x + 22.
        stripe.moveTo(x, image.height());
        stripe.lineTo(x + period / 2, image.height());
        stripe.lineTo(x + period / 2 + image.height(), 0);
        stripe.lineTo(x + image.height(), 0);
        stripe.closeSubpath();
        painter.drawPath(stripe);
    }
    // Clipping is switched off before the outline so the stroke, which straddles the path, is not
    // cut to its inner half.
    painter.setClipping(false);
    stroke(painter, shape, colors::accentDark().darker(120), 1.0);
}

// --- Button icons ----------------------------------------------------------

enum class Glyph { Close, Help, Next, Open, Previous };

void buttonIcon(QImage &image, Glyph glyph)
{
    // The 27 px circle centred at (19, 18) leaves 5.5 px on each side and 4.5 px above and below
    // in the 38 by 36 picture, room for the badge's shadow.
    const QRectF circle(5.5, 4.5, 27, 27);
    badge(image, circle, QColor(250, 250, 250), QColor(214, 214, 216));
    QPainter painter(&image);
    prepare(painter);
    const QPointF c = circle.center();
    // Only the Open glyph uses this ink colour.
    const QColor ink = colors::text();
    switch (glyph) {
    case Glyph::Close:
        paintCross(painter, c, 5.5, colors::danger(), 2.6);
        break;
    case Glyph::Help:
        drawText(painter, circle, QStringLiteral("?"), 17, QFont::Bold, colors::info(), Qt::AlignCenter);
        break;
    case Glyph::Next:
        arrow(painter, c, 7, true, colors::accent(), 2.6);
        break;
    case Glyph::Previous:
        arrow(painter, c, 7, false, colors::accent(), 2.6);
        break;
    case Glyph::Open: {
        QPainterPath folder;
        // The folder outline is built around the centre: a tab from x -8 to -3 at y -5 that steps
        // down to y -3, then a 16 px wide body down to y 6.
        folder.moveTo(c + QPointF(-8, -5));
        folder.lineTo(c + QPointF(-3, -5));
        folder.lineTo(c + QPointF(-1.5, -3));
        folder.lineTo(c + QPointF(8, -3));
        folder.lineTo(c + QPointF(8, 6));
        folder.lineTo(c + QPointF(-8, 6));
        folder.closeSubpath();
        // The gradient spans the folder's bounding rect so it runs over exactly the folder's
        // height.
        fillVertical(painter, folder, folder.boundingRect(), QColor(250, 214, 110), QColor(226, 170, 52));
        stroke(painter, folder, ink, 1.0);
        break;
    }
    }
}

// --- Contact icons ---------------------------------------------------------

enum class Contact { Email, Mobile, Phone };

// Matches the kind exactly and case-sensitively; any other kind, including the General kind
// registered below, gets the neutral grey.
QColor contactTint(const QString &kind)
{
    if (kind == QLatin1String("Business"))
        return colors::info();
    if (kind == QLatin1String("Home"))
        return colors::accent();
    return QColor(120, 120, 124);
}

void contactIcon(QImage &image, Contact contact, const QColor &tint)
{
    QPainter painter(&image);
    prepare(painter);
    switch (contact) {
    case Contact::Email: {
        // The flap lines run from the envelope's top corners to a point 1 px below its centre.
        const QRectF envelope(1.5, 4.5, 15, 10);
        painter.setPen(QPen(tint.darker(130), 1));
        painter.setBrush(colors::white());
        painter.drawRect(envelope);
        painter.drawLine(envelope.topLeft(), envelope.center() + QPointF(0, 1));
        painter.drawLine(envelope.topRight(), envelope.center() + QPointF(0, 1));
        break;
    }
    case Contact::Mobile: {
        const QRectF body(5.5, 1.5, 7, 15);
        painter.setPen(QPen(tint.darker(130), 1));
        painter.setBrush(tint);
        painter.drawRoundedRect(body, 1.5, 1.5);
        // A white screen rectangle is painted inside the tinted body after the outline.
        painter.fillRect(QRectF(7, 3.5, 4, 8), colors::white());
        break;
    }
    case Contact::Phone: {
        QPainterPath handset;
        // The handset top is a cubic from (3, 5) to (15, 5) with both control points at y 2, so
        // its highest point lies at y 2.75; the lines then drop back down to form the two ends.
        handset.moveTo(3, 5);
        handset.cubicTo(3, 2, 15, 2, 15, 5);
        handset.lineTo(12.5, 7.5);
        handset.lineTo(11, 6);
        handset.lineTo(7, 6);
        handset.lineTo(5.5, 7.5);
        handset.closeSubpath();
        painter.fillPath(handset, tint);
        // The base sits below the handset in a lighter shade of the same tint.
        const QRectF base(4.5, 9.5, 9, 6);
        painter.setPen(QPen(tint.darker(130), 1));
        painter.setBrush(tint.lighter(120));
        painter.drawRoundedRect(base, 1.5, 1.5);
        break;
    }
    }
}

void businessCard(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    // A 15 by 11 card inside the 18 px picture; the half-pixel origin keeps its 1 px outline on
    // pixel centres.
    const QRectF card(1.5, 3.5, 15, 11);
    painter.setPen(QPen(QColor(120, 120, 124), 1));
    painter.setBrush(colors::white());
    painter.drawRoundedRect(card, 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::info());
    // A round spot on the left with three hint-coloured bars to its right and below it.
    painter.drawEllipse(QPointF(5.5, 8), 2, 2);
    painter.fillRect(QRectF(9, 6.5, 5, 1), colors::hint());
    painter.fillRect(QRectF(9, 9, 5, 1), colors::hint());
    painter.fillRect(QRectF(4, 11.5, 10, 1), colors::hint());
}

// --- Curtain ----------------------------------------------------------------

void curtainPiece(QImage &image, int column)
{
    // Pale panel with a border on the outer side of the end pieces.
    QPainter painter(&image);
    // Line coordinates are whole pixels, so the border lines fill the last row and, on end pieces,
    // the first or last column exactly.
    painter.fillRect(image.rect(), colors::faint());
    painter.setPen(colors::border());
    // Every column gets the bottom border; only the end columns get a side border.
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
    if (column == 0)
        painter.drawLine(0, 0, 0, image.height() - 1);
    else if (column == 2)
        painter.drawLine(image.width() - 1, 0, image.width() - 1, image.height() - 1);
}

void curtainTopGradient(QImage &image, int column)
{
    QPainter painter(&image);
    // The gradient runs the full picture height, white at the top row to the light colour at the
    // bottom; unlike the plain pieces it draws no bottom border.
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, colors::white());
    gradient.setColorAt(1, colors::light());
    painter.fillRect(image.rect(), gradient);
    painter.setPen(colors::border());
    if (column == 0)
        painter.drawLine(0, 0, 0, image.height() - 1);
    else if (column == 2)
        painter.drawLine(image.width() - 1, 0, image.width() - 1, image.height() - 1);
}

void curtainBottom(QImage &image, int column)
{
    const qreal w = image.width();
    const qreal h = image.height();
    // The shape stops at h - 0.5 so the 1 px outline's lower edge lies on the last pixel row's
    // centre. Radius 8 needs the 21 px wide end pieces; the middle piece is 7 px.
    const QPainterPath shape = barPiece(column, w, 0, h - 0.5, 8);
    QPainter painter(&image);
    prepare(painter);
    // The gradient rect is the whole picture, and all three pieces are 23 high, so the colours
    // match where the pieces meet.
    fillVertical(painter, shape, QRectF(0, 0, w, h), colors::light(), QColor(214, 214, 216));
    stroke(painter, shape, colors::border(), 1.0);
}

void curtainBar(QImage &image)
{
    // The bar is inset half a pixel for a crisp outline and rounded with radius 4.
    const QRectF bar(0.5, 0.5, image.width() - 1, image.height() - 1);
    const QPainterPath shape = roundedRect(bar, 4);
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, shape, bar, QColor(250, 250, 250), QColor(222, 222, 223));
    stroke(painter, shape, colors::border(), 1.0);
}

// --- Shadows ----------------------------------------------------------------

void softShadow(QImage &image, const QRectF &shape, qreal radius, int blurRadius, int alpha)
{
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    // A zero offset spreads the shadow evenly around the shape. For shadow.png the 76 by 67 rect
    // leaves 10 px left and right, 8 above and 12 below in the 96 by 87 picture.
    dropShadow(image, path, QPointF(0, 0), blurRadius, QColor(0, 0, 0, alpha));
}

// A band darkest along one edge, fading across.
void edgeShadow(QImage &image, Qt::Orientation fade, int alpha)
{
    QPainter painter(&image);
    // Vertical runs the gradient from (0, 0) to (0, height): darkest on the top row, clear at the
    // bottom. Horizontal runs it across the width: darkest in the left column, clear at the right.
    QLinearGradient gradient(0, 0, fade == Qt::Vertical ? 0 : image.width(), fade == Qt::Vertical ? image.height() : 0);
    gradient.setColorAt(0, QColor(0, 0, 0, alpha));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(image.rect(), gradient);
}

void ellipseShadow(QImage &image)
{
    // The gradient is painted into a separate image first; the inner block ends that painter
    // before the result is drawn onto the target.
    QImage shadow = newImage(image.size());
    {
        QPainter painter(&shadow);
        prepare(painter);
        QRadialGradient gradient(QPointF(image.width() / 2.0, image.height() / 2.0), image.width() / 2.0);
        gradient.setColorAt(0, QColor(0, 0, 0, 110));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        // A square as wide as the picture is filled with the circular gradient and squashed by
        // height / width, making the round fade a flat ellipse; for 80 by 7 the factor is 0.0875.
        painter.scale(1, qreal(image.height()) / image.width());
        painter.fillRect(QRectF(0, 0, image.width(), image.width()), gradient);
    }
    QPainter painter(&image);
    painter.drawImage(0, 0, shadow);
}

// --- Message icons ---------------------------------------------------------

enum class Message { Error, Info, Ok, Warning };

void messageIcon(QImage &image, Message kind)
{
    // Sizes come from the width only; every message picture registered here is square.
    const qreal s = image.width();
    // The circle spans 88% of the size, 6% in from the left but only 4% from the top, leaving more
    // space below for the shadow. For 48 px: x 3.38, y 2.42, diameter 41.24.
    const QRectF circle(s * 0.06 + 0.5, s * 0.04 + 0.5, s * 0.88 - 1, s * 0.88 - 1);
    // Warning draws its own triangle and returns early, so it never gets the round badge or
    // reaches the colour switch below.
    if (kind == Message::Warning) {
        QPainterPath triangle;
        triangle.moveTo(s * 0.5, s * 0.06);
        triangle.lineTo(s * 0.96, s * 0.9);
        triangle.lineTo(s * 0.04, s * 0.9);
        triangle.closeSubpath();
        // The shadow blur is 2 above 20 px and 1 for smaller icons.
        dropShadow(image, triangle, QPointF(0, 1), s > 20 ? 2 : 1, QColor(0, 0, 0, 70));
        QPainter painter(&image);
        prepare(painter);
        fillVertical(painter, triangle, triangle.boundingRect(), QColor(255, 222, 90), QColor(236, 170, 20));
        stroke(painter, triangle, QColor(180, 120, 10), 1.0);
        // The mark is centred in a band from 25% to 87% of the height, lower than the picture
        // centre, to sit in the triangle's wider part.
        drawText(painter, QRectF(0, s * 0.25, s, s * 0.62), QStringLiteral("!"), s * 0.5, QFont::Bold,
                 colors::text(), Qt::AlignCenter);
        return;
    }
    QColor top;
    QColor bottom;
    switch (kind) {
    case Message::Error:
        top = QColor(236, 104, 94);
        bottom = colors::danger();
        break;
    case Message::Info:
        top = QColor(110, 176, 230);
        bottom = colors::info();
        break;
    // Ok and any other kind that reaches here get the accent colours.
    default:
        top = colors::accentLight();
        bottom = colors::accent();
        break;
    }
    badge(image, circle, top, bottom);
    QPainter painter(&image);
    prepare(painter);
    const QPointF c = circle.center();
    switch (kind) {
    case Message::Error:
        // The cross arm is 16% and the stroke 10% of the size: for 16 px that is an arm of 2.56
        // and a 1.6 wide line.
        paintCross(painter, c, s * 0.16, colors::white(), s * 0.1);
        break;
    case Message::Info:
        drawText(painter, circle, QStringLiteral("i"), s * 0.62, QFont::Bold, colors::white(), Qt::AlignCenter);
        break;
    default:
        // The tick is fitted to the circle's box, so it scales with the badge.
        tick(painter, circle, colors::white(), s * 0.1);
        break;
    }
}

// --- Transfer buttons and indicators ----------------------------------------

void computer(QPainter &painter, const QColor &ink)
{
    // The monitor fills the upper left of the 16 px picture, leaving the lower right free for the
    // arrow or dot centred at (12.5, 10.5).
    painter.setPen(QPen(ink, 1));
    painter.setBrush(QColor(190, 220, 245));
    painter.drawRect(QRectF(1.5, 2.5, 10, 7));
    painter.drawLine(QPointF(6.5, 10), QPointF(6.5, 12));
    painter.drawLine(QPointF(3.5, 12.5), QPointF(9.5, 12.5));
}

void handset(QPainter &painter, const QColor &ink)
{
    // A 6 by 12 phone body with a screen in the badge's light blue.
    painter.setPen(QPen(ink, 1));
    painter.setBrush(QColor(90, 92, 96));
    painter.drawRoundedRect(QRectF(3.5, 1.5, 6, 12), 1.2, 1.2);
    painter.fillRect(QRectF(5, 3, 3, 6), QColor(190, 220, 245));
}

void transferIcon(QImage &image, bool phone, int direction, bool dim)
{
    // direction: 1 up, -1 down, 0 an "is in" indicator (a green dot).
    QImage icon = newImage(image.size());
    {
        // The symbol is built in a separate image so the dim variant can fade it as a whole.
        QPainter painter(&icon);
        prepare(painter);
        const QColor ink(70, 72, 76);
        if (phone)
            handset(painter, ink);
        else
            computer(painter, ink);
        const QPointF c(12.5, 10.5);
        // Zero draws the dot; any other value draws an arrow whose sign picks the direction.
        if (direction == 0) {
            painter.setPen(QPen(colors::white(), 1));
            painter.setBrush(colors::accent());
            painter.drawEllipse(c, 3, 3);
        } else {
            painter.setPen(roundPen(colors::accent(), 1.8));
            painter.drawLine(c + QPointF(0, -3.5), c + QPointF(0, 3.5));
            // Negative y is up, so a positive direction puts the tip at -3.5. The barbs start 2.5
            // px to each side at a fifth of the tip offset (±0.7) and meet at the tip.
            const qreal tip = direction > 0 ? -3.5 : 3.5;
            painter.drawLine(c + QPointF(-2.5, tip * 0.2), c + QPointF(0, tip));
            painter.drawLine(c + QPointF(2.5, tip * 0.2), c + QPointF(0, tip));
        }
    }
    // The finished symbol is drawn once, so opacity 0.4 fades it evenly; painting the parts with
    // that opacity directly would let overlapping strokes show darker.
    QPainter painter(&image);
    if (dim)
        painter.setOpacity(0.4);
    painter.drawImage(0, 0, icon);
}

void zoomIcon(QImage &image, bool in, bool dim)
{
    QImage icon = newImage(image.size());
    {
        QPainter painter(&icon);
        prepare(painter);
        painter.setPen(roundPen(QColor(90, 92, 96), 2.4));
        painter.setBrush(QColor(255, 255, 255, 200));
        // The lens is a circle of radius 9 at (13, 13); the wider handle starts just outside it at
        // (20, 20) and runs to (28, 28).
        painter.drawEllipse(QPointF(13, 13), 9, 9);
        painter.setPen(roundPen(QColor(90, 92, 96), 4));
        painter.drawLine(QPointF(20, 20), QPointF(28, 28));
        painter.setPen(roundPen(colors::accent(), 2.4));
        // The horizontal bar is 9 px wide across the lens centre; the zoom-in variant adds the
        // matching vertical bar to make a plus.
        painter.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
        if (in)
            painter.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
    }
    QPainter painter(&image);
    if (dim)
        painter.setOpacity(0.4);
    painter.drawImage(0, 0, icon);
}

// --- Devices ----------------------------------------------------------------

void device(QImage &image)
{
    const qreal w = image.width();
    const qreal h = image.height();
    // The body is 44% of the width, centred with 28% margins, and 88% of the height from 6% down.
    // For 32 px: x 8.96, width 14.08, y 1.92, height 28.16; the same proportions serve all three
    // device sizes.
    const QRectF body(w * 0.28, h * 0.06, w * 0.44, h * 0.88);
    const QPainterPath shape = roundedRect(body, w * 0.07);
    dropShadow(image, shape, QPointF(0, 1), 2, QColor(0, 0, 0, 70));
    QPainter painter(&image);
    prepare(painter);
    fillHorizontal(painter, shape, body, QColor(84, 86, 90), QColor(50, 52, 56));
    stroke(painter, shape, QColor(34, 36, 38), 1.0);
    // The screen is inset 10% of the body width on each side, 12% of its height from the top and
    // 20% from the bottom.
    const QRectF screen = body.adjusted(body.width() * 0.1, body.height() * 0.12, -body.width() * 0.1,
                                        -body.height() * 0.2);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor(150, 200, 240));
    glass.setColorAt(1, QColor(70, 130, 190));
    painter.fillRect(screen, glass);
}

void usb(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    painter.setPen(QPen(QColor(70, 72, 76), 1));
    painter.setBrush(QColor(200, 202, 206));
    // A 7 by 7 plug head with two dark contacts sits at the top; the 11 by 13 body below fills
    // most of the 16 by 21 picture.
    painter.drawRect(QRectF(4.5, 0.5, 7, 7));
    painter.fillRect(QRectF(6, 2, 1.5, 2), QColor(70, 72, 76));
    painter.fillRect(QRectF(8.5, 2, 1.5, 2), QColor(70, 72, 76));
    painter.setBrush(QColor(60, 62, 66));
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 13), 2, 2);
}

void thumbnail(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    // A 45 px frame inside the 50 px picture; the hills and the sun circle share one darkened
    // shade.
    const QRectF frame(2.5, 2.5, 45, 45);
    painter.setPen(QPen(colors::border(), 1));
    painter.setBrush(colors::faint());
    painter.drawRect(frame);
    QPainterPath hills;
    hills.moveTo(8, 40);
    hills.lineTo(20, 24);
    hills.lineTo(28, 33);
    hills.lineTo(34, 27);
    hills.lineTo(42, 40);
    hills.closeSubpath();
    painter.fillPath(hills, colors::light().darker(115));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::light().darker(115));
    painter.drawEllipse(QPointF(36, 14), 4, 4);
}

// --- Highlight and arrows ----------------------------------------------------

void highlightPiece(QImage &image, int column)
{
    const qreal w = image.width();
    const qreal h = image.height();
    // Same three-piece scheme as the curtain bottom, with radius 6 and half-pixel margins top and
    // bottom. For an 8 px column 0 the rect runs from 0.5 to 16, so its inner corners are cut off.
    // No outline is drawn.
    const QPainterPath shape = barPiece(column, w, 0.5, h - 1, 6);
    QPainter painter(&image);
    prepare(painter);
    // The gradient rect is the whole picture, so all three 30 px high pieces share one colour
    // ramp.
    fillVertical(painter, shape, QRectF(0, 0, w, h), colors::accentLight(), colors::accent());
}

void smallArrow(QImage &image, const QColor &color)
{
    // A downward triangle: the top edge spans the width half a pixel in, the apex sits at the
    // bottom centre. For 10 by 6 the points are (0.5, 0.5), (9.5, 0.5) and (5, 5.5).
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.5);
    triangle.lineTo(image.width() - 0.5, 0.5);
    triangle.lineTo(image.width() / 2.0, image.height() - 0.5);
    triangle.closeSubpath();
    QPainter painter(&image);
    prepare(painter);
    painter.fillPath(triangle, color);
}

// --- Small numbered icons ----------------------------------------------------

void star(QImage &image)
{
    constexpr qreal pi = 3.14159265358979323846;
    QPainterPath path;
    const QPointF c(8, 8.5);
    // Ten points 36 degrees apart, starting straight up; even indices sit on the outer radius 7
    // and odd ones on the inner radius 3. With the centre at (8, 8.5) the top point is at y 1.5
    // and the two lower tips at about y 14.16.
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -pi / 2 + i * pi / 5;
        const qreal radius = (i % 2) ? 3 : 7;
        const QPointF p = c + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, path, path.boundingRect(), QColor(255, 222, 90), QColor(236, 170, 20));
    stroke(painter, path, QColor(180, 120, 10), 1.0);
}

void gear(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    // Moving the origin to the centre lets every tooth be drawn at the same place and rotated into
    // position.
    painter.translate(8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(110, 112, 116));
    for (int i = 0; i < 8; ++i) {
        // Each tooth covers radii 4 to 7; after eight 45 degree turns the painter is back at 0
        // degrees, so the hub is drawn unrotated.
        painter.drawRect(QRectF(-1.2, -7, 2.4, 3));
        painter.rotate(45);
    }
    // The hub of radius 5 overlaps the teeth's inner ends so they join; the white disc of radius 2
    // makes the hole.
    painter.drawEllipse(QPointF(0, 0), 5, 5);
    painter.setBrush(colors::white());
    painter.drawEllipse(QPointF(0, 0), 2, 2);
}

void clock(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    painter.setPen(QPen(QColor(90, 92, 96), 1.2));
    painter.setBrush(colors::white());
    // A face of radius 6.5 at (8, 8); the two hands both start at the centre.
    painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    painter.setPen(roundPen(colors::text(), 1.4));
    painter.drawLine(QPointF(8, 8), QPointF(8, 4));
    painter.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void envelope(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    // A 13 by 10 envelope in the 16 by 13 picture; both flap lines meet at (8, 7.5), one pixel
    // below the body's centre.
    const QRectF body(1.5, 1.5, 13, 10);
    painter.setPen(QPen(QColor(90, 92, 96), 1));
    painter.setBrush(colors::white());
    painter.drawRect(body);
    painter.drawLine(body.topLeft(), QPointF(8, 7.5));
    painter.drawLine(body.topRight(), QPointF(8, 7.5));
}

} // namespace

// Registers each picture of this file in a fixed order. Every lambda captures its loop values by
// value, so the callbacks stay valid after the loops have ended.
void addWidgetartPictures(PictureList &list)
{
    // Names are numbered 1 to 4 while busyFrame gets 0 to 3, so Frame1 is the unshifted one.
    for (int frame = 1; frame <= 4; ++frame)
        add(list, QStringLiteral("BusyBar-Frame%1.png").arg(frame), QSize(437, 14),
            [frame](QImage &image) { busyFrame(image, frame - 1); });

    const std::pair<const char *, Glyph> buttons[] = {
        {"Close", Glyph::Close}, {"Help", Glyph::Help}, {"Next", Glyph::Next},
        {"Open", Glyph::Open},   {"Previous", Glyph::Previous},
    };
    for (const auto &entry : buttons) {
        const Glyph glyph = entry.second;
        // Five 38 by 36 pictures, for example ButtonIcon_Next.png.
        add(list, QStringLiteral("ButtonIcon_%1.png").arg(QLatin1String(entry.first)), QSize(38, 36),
            [glyph](QImage &image) { buttonIcon(image, glyph); });
    }
    // OK and Cancel are small bare glyphs without a badge; the tick fills the whole 15 by 16 box.
    add(list, QStringLiteral("ButtonIcon_OK.png"), QSize(15, 16), [](QImage &image) {
        QPainter painter(&image);
        prepare(painter);
        tick(painter, QRectF(0, 0, 15, 16), colors::accent(), 2.2);
    });
    add(list, QStringLiteral("ButtonIcon_Cancel.png"), QSize(16, 16), [](QImage &image) {
        QPainter painter(&image);
        prepare(painter);
        paintCross(painter, QPointF(8, 8), 4.5, colors::danger(), 2.2);
    });

    const std::pair<const char *, Contact> contacts[] = {
        {"Email", Contact::Email}, {"Mobile", Contact::Mobile}, {"Phone", Contact::Phone}};
    for (const auto &contact : contacts) {
        // Three shapes times three kinds give nine pictures, such as ContactIcon_PhoneHome.png in
        // the accent tint; General takes the grey fallback.
        for (const char *kind : {"Business", "General", "Home"}) {
            // The shape and tint are taken out per iteration so the lambda captures plain values.
            const Contact shape = contact.second;
            const QColor tint = contactTint(QLatin1String(kind));
            add(list, QStringLiteral("ContactIcon_%1%2.png").arg(QLatin1String(contact.first), QLatin1String(kind)),
                QSize(18, 18), [shape, tint](QImage &image) { contactIcon(image, shape, tint); });
        }
    }
    // A plain function with the right signature is passed directly as the callback.
    add(list, QStringLiteral("Icon_BusinessCard.png"), QSize(18, 18), businessCard);

    const char *const columns[] = {"LEFT", "MIDDLE", "RIGHT"};
    // Column indices 0, 1 and 2 name the LEFT, MIDDLE and RIGHT pieces and choose their painting.
    for (int column = 0; column < 3; ++column) {
        const QLatin1String name(columns[column]);
        add(list, QStringLiteral("Curtain%1.png").arg(name), QSize(7, 7),
            [column](QImage &image) { curtainPiece(image, column); });
        add(list, QStringLiteral("CurtainTopGradient%1.png").arg(name), QSize(7, 150),
            [column](QImage &image) { curtainTopGradient(image, column); });
        // The bottom end pieces are 21 wide to hold the radius 8 corners; the middle piece stays 7
        // wide.
        add(list, QStringLiteral("CurtainBottom%1.png").arg(name), column == 1 ? QSize(7, 23) : QSize(21, 23),
            [column](QImage &image) { curtainBottom(image, column); });
    }
    add(list, QStringLiteral("CurtainBottomBAR.png"), QSize(626, 26), curtainBar);

    add(list, QStringLiteral("shadow.png"), QSize(96, 87),
        [](QImage &image) { softShadow(image, QRectF(10, 8, 76, 67), 6, 5, 110); });
    // The horizontal shadow bands use the Vertical fade, darkest along their top edge; the
    // vertical bands below fade across their width from the left.
    add(list, QStringLiteral("Horizontal_shadow.png"), QSize(468, 12),
        [](QImage &image) { edgeShadow(image, Qt::Vertical, 70); });
    add(list, QStringLiteral("HorizontalShadow408x14.png"), QSize(408, 14),
        [](QImage &image) { edgeShadow(image, Qt::Vertical, 80); });
    add(list, QStringLiteral("VerticalShadow10x183.png"), QSize(10, 183),
        [](QImage &image) { edgeShadow(image, Qt::Horizontal, 70); });
    add(list, QStringLiteral("VerticalShadow14x86.png"), QSize(14, 86),
        [](QImage &image) { edgeShadow(image, Qt::Horizontal, 80); });
    add(list, QStringLiteral("IconShadow80x7.png"), QSize(80, 7), ellipseShadow);

    const std::pair<const char *, Message> large[] = {
        {"Error", Message::Error}, {"Info", Message::Info}, {"OK", Message::Ok}, {"Warning", Message::Warning}};
    for (const auto &entry : large) {
        const Message kind = entry.second;
        // The name is put together from parts, for example Icon_Warning48x48.png.
        add(list, QStringLiteral("Icon_") + QLatin1String(entry.first) + QStringLiteral("48x48.png"), QSize(48, 48),
            [kind](QImage &image) { messageIcon(image, kind); });
    }
    // The 16 px set has no Warning picture and calls the Info icon Note.
    const std::pair<const char *, Message> small[] = {
        {"Error", Message::Error}, {"Note", Message::Info}, {"OK", Message::Ok}};
    for (const auto &entry : small) {
        const Message kind = entry.second;
        add(list, QStringLiteral("Icon_") + QLatin1String(entry.first) + QStringLiteral("16x16.png"), QSize(16, 16),
            [kind](QImage &image) { messageIcon(image, kind); });
    }
    add(list, QStringLiteral("info.png"), QSize(21, 21), [](QImage &image) { messageIcon(image, Message::Info); });

    struct Transfer
    {
        const char *name;
        bool phone;
        int direction;
    };
    // Each of the six entries is registered twice, plain and with _dim appended, giving twelve
    // pictures such as but_phoneup_16_dim.png.
    const Transfer transfers[] = {
        {"but_pcdown_16", false, -1},   {"but_pcup_16", false, 1},   {"but_phonedown_16", true, -1},
        {"but_phoneup_16", true, 1},    {"ind_incomputer_16", false, 0}, {"ind_inphone_16", true, 0},
    };
    for (const Transfer &transfer : transfers) {
        for (const bool dim : {false, true}) {
            // A copy of the entry is captured so the callback does not depend on the array.
            const Transfer t = transfer;
            add(list, QStringLiteral("%1%2.png").arg(QLatin1String(t.name), dim ? QStringLiteral("_dim") : QString()),
                QSize(16, 16), [t, dim](QImage &image) { transferIcon(image, t.phone, t.direction, dim); });
        }
    }
    // Four pictures: but_zoomin_32.png, but_zoomin_32_dim.png, but_zoomout_32.png and
    // but_zoomout_32_dim.png.
    for (const bool in : {true, false}) {
        for (const bool dim : {false, true}) {
            add(list,
                QStringLiteral("but_zoom%1_32%2.png")
                    .arg(in ? QStringLiteral("in") : QStringLiteral("out"), dim ? QStringLiteral("_dim") : QString()),
                QSize(32, 32), [in, dim](QImage &image) { zoomIcon(image, in, dim); });
        }
    }

    // One painter serves three sizes because device works in fractions of the picture size.
    add(list, QStringLiteral("device_default_32.png"), QSize(32, 32), device);
    add(list, QStringLiteral("device_default_48.png"), QSize(48, 48), device);
    add(list, QStringLiteral("device_normal.png"), QSize(67, 164), device);
    add(list, QStringLiteral("USB.png"), QSize(16, 21), usb);
    add(list, QStringLiteral("Thumbnail_empty.png"), QSize(50, 50), thumbnail);

    const char *const highlights[] = {"Left", "Middle", "Right"};
    // The highlight pieces are all 8 by 30, matched to barPiece's column numbers.
    for (int column = 0; column < 3; ++column)
        add(list, QStringLiteral("highLight%1.png").arg(QLatin1String(highlights[column])), QSize(8, 30),
            [column](QImage &image) { highlightPiece(image, column); });
    add(list, QStringLiteral("arrow_green.png"), QSize(10, 6),
        [](QImage &image) { smallArrow(image, colors::accent()); });
    // Both arrows share one shape and differ only in colour.
    add(list, QStringLiteral("arrow_grey.png"), QSize(10, 6), [](QImage &image) { smallArrow(image, colors::hint()); });

    // These four names are registered as given; all are 16 by 16 except the 16 by 13 envelope.
    add(list, QStringLiteral("qz10265.png"), QSize(16, 16), star);
    add(list, QStringLiteral("qz11772.png"), QSize(16, 16), gear);
    add(list, QStringLiteral("qz11789.png"), QSize(16, 16), clock);
    add(list, QStringLiteral("qz10266.png"), QSize(16, 13), envelope);
}

} // namespace art
