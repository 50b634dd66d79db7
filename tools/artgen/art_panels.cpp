// Tooltips, pop-up panels and backgrounds.

#include "artkit.h"

#include <QPainter>

namespace art {

namespace {

// Body of the arrowed tooltip inside its 201 x 75 picture; the arrow
// pictures repeat the body's edge at the same distance from their side.
constexpr qreal kArrowedLeft = 10.5;
constexpr qreal kArrowedTop = 12.5;
constexpr qreal kArrowedRight = 12.5;
constexpr qreal kArrowedBottom = 14.5;

// The arrow pictures take their fill and border from these same functions as the panel, so their
// lines share the panel's border colour.
QColor tipFill() { return QColor(255, 255, 255); }
QColor tipBorder() { return QColor(196, 197, 195); }

// The shadow goes into the image before the painter opens; offset moves it down, and callers
// choose its strength and blur to suit the panel's size.
void paintPanel(QImage &image, const QRectF &body, qreal radius, int shadowAlpha, int blurRadius, qreal offset)
{
    const QPainterPath shape = roundedRect(body, radius);
    dropShadow(image, shape, QPointF(0, offset), blurRadius, QColor(0, 0, 0, shadowAlpha));
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, shape, body, tipFill(), QColor(250, 250, 250));
    stroke(painter, shape, tipBorder());
}

// Arrow of the arrowed tooltip. The picture holds the tip and a piece of the
// body next to it, with the body's border line outside the arrow's base, so
// that it joins the panel, which the style leaves out under the arrow.
void paintTipArrow(QImage &image, Qt::Edge edge)
{
    // For each edge, base is where the panel's border lies in the arrowed tooltip, the same
    // distance from that side as kArrowed*; body reaches a pixel past the other three sides so the
    // fill meets the picture's edges. For Up in 23 x 24 the tip runs from (3.5, 12.5) through
    // (11.5, 1) to (19.5, 12.5).
    QPainter painter(&image);
    prepare(painter);
    const qreal w = image.width();
    const qreal h = image.height();
    QPolygonF tip;
    QRectF body;
    QLineF edgeA;
    QLineF edgeB;
    switch (edge) {
    case Qt::TopEdge: {
        const qreal base = kArrowedTop;
        body = QRectF(-1, base, w + 2, h - base + 1);
        tip = QPolygonF({QPointF(3.5, base), QPointF(w / 2, 1), QPointF(w - 3.5, base)});
        edgeA = QLineF(-1, base, 3.5, base);
        edgeB = QLineF(w - 3.5, base, w + 1, base);
        break;
    }
    case Qt::BottomEdge: {
        const qreal base = h - kArrowedBottom;
        body = QRectF(-1, -1, w + 2, base + 1);
        tip = QPolygonF({QPointF(3.5, base), QPointF(w / 2, h - 3), QPointF(w - 3.5, base)});
        edgeA = QLineF(-1, base, 3.5, base);
        edgeB = QLineF(w - 3.5, base, w + 1, base);
        break;
    }
    case Qt::LeftEdge: {
        const qreal base = kArrowedLeft;
        body = QRectF(base, -1, w - base + 1, h + 2);
        tip = QPolygonF({QPointF(base, 4), QPointF(1, h / 2), QPointF(base, h - 4)});
        edgeA = QLineF(base, -1, base, 4);
        edgeB = QLineF(base, h - 4, base, h + 1);
        break;
    }
    case Qt::RightEdge: {
        const qreal base = w - kArrowedRight;
        body = QRectF(-1, -1, base + 1, h + 2);
        tip = QPolygonF({QPointF(base, 4), QPointF(w - 1, h / 2), QPointF(base, h - 4)});
        edgeA = QLineF(base, -1, base, 4);
        edgeB = QLineF(base, h - 4, base, h + 1);
        break;
    }
    }
    // Body and tip are filled with no pen first, so they form one area with no seam between them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(tipFill());
    painter.drawRect(body);
    painter.drawPolygon(tip);
    QPen pen(tipBorder(), 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // A polyline, not a polygon, leaves the tip's base unstroked, so the inside of the arrow flows
    // into the body; edgeA and edgeB draw the border on either side of that opening.
    painter.drawPolyline(tip);
    painter.drawLine(edgeA);
    painter.drawLine(edgeB);
}

// The action tooltip: a dark pill in three pieces and a pointer piece that
// carries the arrow below the body.
constexpr qreal kActionBodyHeight = 27;

// Alpha 242 leaves the dark pill slightly see-through.
QColor actionTop() { return QColor(78, 78, 80, 242); }
QColor actionBottom() { return QColor(52, 52, 54, 242); }

void paintActionPiece(QImage &image, bool roundLeft, bool roundRight, bool pointer)
{
    QPainter painter(&image);
    prepare(painter);
    const qreal w = image.width();
    // Square ends run past the picture's edge so that neighbours join.
    const qreal left = roundLeft ? 0.5 : -1;
    const qreal right = roundRight ? w - 0.5 : w + 1;
    // The body is 27 high from y 0.5; the pieces are 36 high, which leaves room below for the
    // pointer's arrow.
    const QRectF body(left, 0.5, right - left, kActionBodyHeight);
    QPainterPath shape = roundedRect(body, 5, roundLeft, roundRight, roundRight, roundLeft);
    if (pointer) {
        QPainterPath arrow;
        // The arrow's base starts half a pixel inside the body so the union has no gap, and its
        // tip reaches 6 below it: in the 11-wide pointer piece, from (0.5, 27) through (5.5, 33.5)
        // to (10.5, 27).
        arrow.moveTo(w / 2 - 5, body.bottom() - 0.5);
        arrow.lineTo(w / 2, body.bottom() + 6);
        arrow.lineTo(w / 2 + 5, body.bottom() - 0.5);
        arrow.closeSubpath();
        shape = shape.united(arrow);
    }
    // The gradient spans the body's rows in every piece, so the pieces meet with the same shade at
    // each row whatever their ends.
    fillVertical(painter, shape, QRectF(0, 0.5, w, kActionBodyHeight), actionTop(), actionBottom());
    painter.setClipPath(shape);
    painter.setPen(QColor(255, 255, 255, 40));
    // A faint top highlight clipped to the shape, stopping 4 pixels short of a rounded end so it
    // stays off the curve.
    painter.drawLine(QPointF(body.left() + (roundLeft ? 4 : 0), 1.5), QPointF(body.right() - (roundRight ? 4 : 0), 1.5));
}

// A card with a soft shadow; the highlight version is a green ring laid over
// it under the mouse.
void paintCard(QImage &image, bool highlight)
{
    // The right margin equals the left, 9.5; the bottom one is 12.5, room for the shadow's offset
    // and blur. For 423 x 240 the card is 404 x 219.
    const QRectF card(9.5, 8.5, image.width() - 19, image.height() - 21);
    const QPainterPath shape = roundedRect(card, 6);
    // The highlight picture holds only the glow and a 1.5-wide ring with no fill, so the card
    // beneath shows through.
    if (highlight) {
        outerGlow(image, shape, 4, withAlpha(colors::accent(), 110));
        QPainter painter(&image);
        prepare(painter);
        stroke(painter, shape, colors::accent(), 1.5);
        return;
    }
    dropShadow(image, shape, QPointF(0, 2), 6, QColor(0, 0, 0, 45));
    QPainter painter(&image);
    prepare(painter);
    fillVertical(painter, shape, card, colors::white(), QColor(249, 249, 249));
    stroke(painter, shape, QColor(214, 214, 215));
}

// A vertical divider whose ends fade out.
void paintDivider(QImage &image)
{
    QPainter painter(&image);
    const qreal h = image.height();
    // Two 1-pixel columns meet at the middle, dark on the left and white on the right; for the
    // 14-wide pictures they are columns 6 and 7.
    const int x = image.width() / 2;
    QLinearGradient dark(0, 0, 0, h);
    dark.setColorAt(0, QColor(200, 200, 201, 0));
    // Fully opaque over the middle half: rows 49 to 147 of 196, fading out to either end.
    dark.setColorAt(0.25, QColor(200, 200, 201, 255));
    dark.setColorAt(0.75, QColor(200, 200, 201, 255));
    dark.setColorAt(1, QColor(200, 200, 201, 0));
    painter.fillRect(QRectF(x - 1, 0, 1, h), dark);
    QLinearGradient light(0, 0, 0, h);
    light.setColorAt(0, QColor(255, 255, 255, 0));
    light.setColorAt(0.25, QColor(255, 255, 255, 255));
    light.setColorAt(0.75, QColor(255, 255, 255, 255));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(x, 0, 1, h), light);
}

} // namespace

void addPanelPictures(PictureList &list)
{
    list.push_back({QStringLiteral("ToolTip/ToolTip.png"), QSize(167, 30), [](QImage &image) {
                        // A 159.5 x 21 body at (3.5, 1.5) in the 167 x 30 picture, leaving the
                        // bottom rows for the shadow that sits 2 pixels down.
                        paintPanel(image, QRectF(3.5, 1.5, image.width() - 7.5, image.height() - 9), 3.5, 70, 4, 2);
                    }});
    list.push_back({QStringLiteral("ToolTip/ToolTip_Arrowed.png"), QSize(201, 75), [](QImage &image) {
                        // The body is the picture less the kArrowed* margins: 201 - 10.5 - 12.5 =
                        // 178 wide and 75 - 12.5 - 14.5 = 48 high.
                        const QRectF body(kArrowedLeft, kArrowedTop, image.width() - kArrowedLeft - kArrowedRight,
                                          image.height() - kArrowedTop - kArrowedBottom);
                        paintPanel(image, body, 4, 60, 6, 2);
                    }});
    // Up and Down are 23 wide with the arrow across; Left and Right are 15 wide with it upright.
    list.push_back({QStringLiteral("ToolTip/ToolTip_Arrow_Up.png"), QSize(23, 24),
                    [](QImage &image) { paintTipArrow(image, Qt::TopEdge); }});
    list.push_back({QStringLiteral("ToolTip/ToolTip_Arrow_Down.png"), QSize(23, 24),
                    [](QImage &image) { paintTipArrow(image, Qt::BottomEdge); }});
    list.push_back({QStringLiteral("ToolTip/ToolTip_Arrow_Left.png"), QSize(15, 24),
                    [](QImage &image) { paintTipArrow(image, Qt::LeftEdge); }});
    list.push_back({QStringLiteral("ToolTip/ToolTip_Arrow_Right.png"), QSize(15, 24),
                    [](QImage &image) { paintTipArrow(image, Qt::RightEdge); }});

    // The left, middle and right pieces are 14 wide and the pointer 11; all share the 36-pixel
    // height so they line up side by side.
    list.push_back({QStringLiteral("ActionToolTip/ActionToolTip_Left.png"), QSize(14, 36),
                    [](QImage &image) { paintActionPiece(image, true, false, false); }});
    list.push_back({QStringLiteral("ActionToolTip/ActionToolTip_Middle.png"), QSize(14, 36),
                    [](QImage &image) { paintActionPiece(image, false, false, false); }});
    list.push_back({QStringLiteral("ActionToolTip/ActionToolTip_Right.png"), QSize(14, 36),
                    [](QImage &image) { paintActionPiece(image, false, true, false); }});
    list.push_back({QStringLiteral("ActionToolTip/ActionToolTip_Pointer.png"), QSize(11, 36),
                    [](QImage &image) { paintActionPiece(image, false, false, true); }});

    list.push_back({QStringLiteral("Backgrounds/home_bg.png"), QSize(423, 240),
                    [](QImage &image) { paintCard(image, false); }});
    list.push_back({QStringLiteral("Backgrounds/home_bg_mouseover.png"), QSize(423, 240),
                    [](QImage &image) { paintCard(image, true); }});
    // A flat header strip with a separator on its last row.
    list.push_back({QStringLiteral("Backgrounds/pane_header_bg.png"), QSize(9, 27), [](QImage &image) {
                        QPainter painter(&image);
                        const QRectF box(0, 0, image.width(), image.height());
                        fillVertical(painter, roundedRect(box, 0), box, colors::white(), QColor(242, 242, 243));
                        painter.setPen(colors::line());
                        painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
                    }});
    list.push_back({QStringLiteral("Backgrounds/recipient_popup.png"), QSize(532, 139), [](QImage &image) {
                        paintPanel(image, QRectF(12.5, 10.5, image.width() - 25, image.height() - 27), 6, 60, 8, 3);
                    }});
    list.push_back({QStringLiteral("Backgrounds/textHighlightBubble.png"), QSize(20, 26), [](QImage &image) {
                        // A 17 x 16 green badge at (1.5, 4.5), with the rows below left for its
                        // shadow.
                        const QRectF badge(1.5, 4.5, image.width() - 3, image.height() - 10);
                        const QPainterPath shape = roundedRect(badge, 5);
                        dropShadow(image, shape, QPointF(0, 1), 2, QColor(0, 0, 0, 60));
                        QPainter painter(&image);
                        prepare(painter);
                        fillVertical(painter, shape, badge, QColor(108, 196, 90), QColor(58, 150, 42));
                        stroke(painter, shape, QColor(44, 124, 32));
                    }});
    // The same fading divider is written under two names.
    list.push_back({QStringLiteral("Backgrounds/vertical_makkara.png"), QSize(14, 196), paintDivider});
    list.push_back({QStringLiteral("Installer/ProgressPageSplitter.png"), QSize(14, 196), paintDivider});
}

} // namespace art
