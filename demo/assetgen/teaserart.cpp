/*
 * Draws four small teaser pictures, chosen by name, into a transparent image of kWidth by kHeight
 * with antialiased QPainter strokes and fills. paint maps the name to one of four drawing
 * functions, and for right-to-left it mirrors the whole painter horizontally before calling it.
 * The drawing functions share a few colours and helpers: rounded paths, round pens, a layered soft
 * shadow and a top-to-bottom gradient fill. Symbols that must keep their direction go through
 * unmirrored, which flips them back inside their own box when the painter is mirrored.
 */
#include "teaserart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace teaserart {

namespace {

// The look of the installer: its highlight green and text grey.
const QColor kGreen(68, 170, 51);
const QColor kGreenDark(40, 120, 28);
const QColor kGreenLight(124, 195, 112);
const QColor kText(51, 51, 51);
const QColor kLine(200, 200, 200);

// A radius of 0 gives a plain rectangle path, which is how rectangles are passed to united and
// fillVertical.
QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Round caps and joins give the tick, the wave and the stems soft ends instead of square ones.
QPen roundPen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A soft shadow: the shape painted a few times, growing and fading.
void softShadow(QPainter &painter, const QPainterPath &shape, const QPointF &offset)
{
    // The pen is set to none for the fills, and restore hands the caller's pen back.
    painter.save();
    painter.setPen(Qt::NoPen);
    // Passes run from widest to narrowest: stroke widths 6, 4, then 2, so the shadow reaches 3, 2
    // and 1 px past the outline. Each pass adds alpha 14, so it darkens toward the shape, where
    // all three layers overlap.
    for (int step = 3; step >= 1; --step) {
        QPainterPathStroker stroker;
        stroker.setWidth(step * 2.0);
        stroker.setJoinStyle(Qt::RoundJoin);
        // The union with the shape fills the inside and not just a ring, and the offset is applied
        // last so the whole shadow moves together.
        const QPainterPath grown = stroker.createStroke(shape).united(shape).translated(offset);
        painter.fillPath(grown, QColor(0, 0, 0, 14));
    }
    painter.restore();
}

void fillVertical(QPainter &painter, const QPainterPath &path, const QColor &top, const QColor &bottom)
{
    // The gradient runs over the path's own bounding box, so top and bottom land on the shape's
    // edges wherever it is drawn.
    const QRectF span = path.boundingRect();
    QLinearGradient gradient(span.topLeft(), span.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(path, gradient);
}

// Draws a symbol that reads one way only (a tick, a note) at its place in a
// picture that may be mirrored: mirrored once more about the symbol's own
// box, it keeps its place and reads the right way.
template<typename Draw>
void unmirrored(QPainter &painter, const QRectF &box, Draw draw)
{
    // m11 is the horizontal scale term, and it turns negative once paint has mirrored the painter.
    // Inside the -14 degree rotation in paintCodecs its sign still follows the mirror, because cos
    // 14° ≈ 0.97.
    if (painter.transform().m11() >= 0) {
        draw();
        return;
    }
    painter.save();
    // Flipping about the box's vertical centre line maps the box onto itself. For the notes' box x
    // 70..98 (centre 84) under the outer mirror x → 106 − x, the combined map is x → x − 62, a
    // plain shift with no flip.
    painter.translate(box.center());
    painter.scale(-1, 1);
    painter.translate(-box.center());
    draw();
    painter.restore();
}

// A green badge with a white tick, the sign of "ready to use".
void paintTickBadge(QPainter &painter, const QPointF &centre, qreal radius)
{
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    softShadow(painter, circle, QPointF(0, 1.5));
    // The centre is moved 0.5r up and to the left, so the farthest edge point is 1.5r away, still
    // inside the 1.6r gradient radius. The light spot sits at the top left.
    QRadialGradient gradient(centre - QPointF(radius * 0.3, radius * 0.4), radius * 1.6);
    gradient.setColorAt(0, kGreenLight);
    gradient.setColorAt(1, kGreenDark);
    painter.fillPath(circle, gradient);
    painter.strokePath(circle, QPen(QColor(255, 255, 255), 1.6));
    QPainterPath tick;
    // Tick points are given in units of the radius, so the badge scales as a whole; the pen below
    // is 0.28r wide, about 3.9 px at radius 14.
    tick.moveTo(centre + QPointF(-radius * 0.45, radius * 0.02));
    tick.lineTo(centre + QPointF(-radius * 0.12, radius * 0.36));
    tick.lineTo(centre + QPointF(radius * 0.48, -radius * 0.34));
    painter.strokePath(tick, roundPen(QColor(255, 255, 255), radius * 0.28));
}

// The editor: a window with a picture preview, a sound wave and a timeline.
void paintStudio(QPainter &painter)
{
    // Spans x 5..101 and y 9..85, which leaves room in the 106 x 96 image for the shadow.
    const QRectF frame(5, 9, 96, 76);
    const QPainterPath window = rounded(frame, 5);
    softShadow(painter, window, QPointF(0, 2));
    painter.fillPath(window, QColor(255, 255, 255));

    QPainterPath titleBar;
    titleBar.addRoundedRect(QRectF(frame.left(), frame.top(), frame.width(), 14), 5, 5);
    // The title bar is 14 tall with all corners rounded. Uniting it with a square-cornered
    // rectangle over its lower 7 px squares off the bottom corners.
    titleBar = titleBar.united(rounded(QRectF(frame.left(), frame.top() + 7, frame.width(), 7), 0));
    fillVertical(painter, titleBar, kGreenLight, kGreen);
    // Dots at x 75, 83 and 91; a radius of 2 on a 4 px square makes each a circle.
    for (int i = 0; i < 3; ++i)
        painter.fillPath(rounded(QRectF(frame.right() - 26 + i * 8, frame.top() + 5, 4, 4), 2), QColor(255, 255, 255));
    painter.strokePath(window, QPen(kGreenDark, 1));

    // Preview: a night landscape with a moon.
    const QRectF preview(frame.left() + 7, frame.top() + 20, 46, 30);
    const QPainterPath screen = rounded(preview, 2);
    fillVertical(painter, screen, QColor(54, 96, 158), QColor(142, 190, 230));
    painter.save();
    // The clip keeps the hills and moon inside the screen's rounded corners; restore lifts it
    // before the outline is stroked.
    painter.setClipPath(screen);
    QPainterPath hills;
    hills.moveTo(preview.bottomLeft());
    hills.lineTo(preview.left(), preview.top() + 20);
    hills.quadTo(preview.left() + 12, preview.top() + 12, preview.left() + 22, preview.top() + 19);
    hills.quadTo(preview.left() + 33, preview.top() + 9, preview.right(), preview.top() + 18);
    hills.lineTo(preview.bottomRight());
    hills.closeSubpath();
    fillVertical(painter, hills, QColor(88, 160, 72), QColor(40, 104, 34));
    QPainterPath moon;
    moon.addEllipse(QPointF(preview.right() - 10, preview.top() + 8), 4.5, 4.5);
    painter.fillPath(moon, QColor(255, 236, 150));
    painter.restore();
    painter.strokePath(screen, QPen(kText, 0.8));

    // Sound wave beside the preview.
    const QRectF waveBox(preview.right() + 6, preview.top(), frame.right() - preview.right() - 13, preview.height());
    painter.fillPath(rounded(waveBox, 2), QColor(240, 246, 238));
    QPainterPath wave;
    const int samples = 40;
    for (int i = 0; i <= samples; ++i) {
        // Points span the box less 2 px on each side, in 40 equal steps.
        const qreal x = waveBox.left() + 2 + (waveBox.width() - 4) * i / samples;
        // The sine envelope is 0 at i = 0 and i = 40, so the wave starts and ends on the centre
        // line; it peaks at ±11 against a half-height of 15.
        const qreal envelope = std::sin(M_PI * i / samples);
        const qreal y = waveBox.center().y() + envelope * 11 * std::sin(i * 1.7) * std::cos(i * 0.45);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    painter.strokePath(wave, roundPen(kGreen, 1.3));

    // Timeline: two tracks of clips and the play head.
    const qreal trackTop = preview.bottom() + 6;
    const QColor clipColours[] = {QColor(82, 142, 214), QColor(236, 160, 58), kGreen, QColor(190, 98, 180)};
    // Each clip is {track, x offset, width}; track × 9 puts the two rows at y 65 and 74, each clip
    // 7 tall.
    const qreal clips[][3] = {{0, 0, 30}, {0, 32, 24}, {0, 58, 24}, {1, 6, 40}, {1, 48, 30}};
    int colour = 0;
    for (const auto &clip : clips) {
        const QRectF box(frame.left() + 7 + clip[1], trackTop + clip[0] * 9, clip[2], 7);
        const QPainterPath path = rounded(box, 2);
        // Colours cycle modulo 4, so the fifth clip reuses the first colour.
        const QColor c = clipColours[colour++ % 4];
        fillVertical(painter, path, c.lighter(118), c);
        painter.strokePath(path, QPen(c.darker(130), 0.7));
    }
    // x = 56, inside clip 0, 32, 24 and clip 1, 48, 30.
    const qreal head = frame.left() + 7 + 44;
    painter.setPen(roundPen(QColor(214, 48, 40), 1.4));
    // Runs from y 62 to 82, covering both rows (74 + 7 = 81).
    painter.drawLine(QPointF(head, trackTop - 3), QPointF(head, trackTop + 17));
    QPainterPath marker;
    marker.moveTo(head - 3, trackTop - 5);
    marker.lineTo(head + 3, trackTop - 5);
    marker.lineTo(head, trackTop - 1);
    marker.closeSubpath();
    painter.fillPath(marker, QColor(214, 48, 40));
}

// The codecs: a film strip that every format plays from.
void paintCodecs(QPainter &painter)
{
    painter.save();
    // The strip is drawn around the origin, tilted about (53, 44); the matching restore comes
    // before the badge, so the badge is not tilted.
    painter.translate(53, 44);
    painter.rotate(-14);
    const QRectF strip(-46, -20, 92, 40);
    const QPainterPath film = rounded(strip, 3);
    softShadow(painter, film, QPointF(1, 2));
    fillVertical(painter, film, QColor(70, 70, 74), QColor(34, 34, 38));
    // Eleven holes 8 apart, from x −42 to 38; the last ends at 42.5, inside the strip's right edge
    // at 46.
    for (int i = 0; i < 11; ++i) {
        const qreal x = strip.left() + 4 + i * 8;
        painter.fillPath(rounded(QRectF(x, strip.top() + 2.5, 4.5, 4), 1), QColor(236, 236, 236));
        painter.fillPath(rounded(QRectF(x, strip.bottom() - 6.5, 4.5, 4), 1), QColor(236, 236, 236));
    }
    const QColor tops[] = {QColor(255, 196, 92), QColor(120, 186, 236), QColor(150, 214, 120)};
    const QColor bottoms[] = {QColor(222, 96, 54), QColor(46, 98, 176), QColor(46, 130, 52)};
    for (int i = 0; i < 3; ++i) {
        // Three cells start at −41, −12.5 and 16 and are 25 wide, so the last ends at 41.
        const QRectF cell(strip.left() + 5 + i * 28.5, strip.top() + 9, 25, 22);
        const QPainterPath path = rounded(cell, 1.5);
        fillVertical(painter, path, tops[i], bottoms[i]);
        // A play sign in the middle frame, simple shapes in the others.
        if (i == 1) {
            // Play points forward in every language.
            unmirrored(painter, cell, [&] {
                QPainterPath play;
                play.moveTo(cell.center() + QPointF(-4, -6));
                play.lineTo(cell.center() + QPointF(6, 0));
                play.lineTo(cell.center() + QPointF(-4, 6));
                play.closeSubpath();
                painter.fillPath(play, QColor(255, 255, 255, 230));
            });
        } else {
            QPainterPath sun;
            // The shapes lean out to the left in the first cell and to the right in the third.
            sun.addEllipse(cell.center() + QPointF(i == 0 ? -4 : 4, -3), 4, 4);
            painter.fillPath(sun, QColor(255, 255, 255, 170));
        }
    }
    painter.restore();
    const QPointF badge(82, 72);
    // The 32 px square box is centred on the badge, so flipping it leaves the circle in place and
    // turns only the tick back.
    unmirrored(painter, QRectF(badge - QPointF(16, 16), QSizeF(32, 32)),
               [&] { paintTickBadge(painter, badge, 14); });
}

// A musical note: a slanted head and a stem.
void paintNote(QPainter &painter, const QPointF &head, qreal stem, const QColor &colour)
{
    painter.save();
    painter.translate(head);
    // Only the oval is rotated; restore comes before the stem, so the stem stays vertical.
    painter.rotate(-22);
    QPainterPath oval;
    oval.addEllipse(QPointF(0, 0), 5, 3.6);
    painter.fillPath(oval, colour);
    painter.restore();
    painter.setPen(roundPen(colour, 1.8));
    // The stem rises from just above the head to a height of `stem` over the head's centre.
    painter.drawLine(head + QPointF(4.3, -1.5), head + QPointF(4.3, -stem));
}

// The sound pack: a loudspeaker, its waves and a pair of notes.
void paintSoundPack(QPainter &painter)
{
    // A 12 x 20 box from x 12 to 24, widening into a cone that spans y 22..74 at x 42.
    QPainterPath speaker;
    speaker.moveTo(12, 38);
    speaker.lineTo(24, 38);
    speaker.lineTo(42, 22);
    speaker.lineTo(42, 74);
    speaker.lineTo(24, 58);
    speaker.lineTo(12, 58);
    speaker.closeSubpath();
    softShadow(painter, speaker, QPointF(0, 2));
    fillVertical(painter, speaker, QColor(112, 112, 118), QColor(48, 48, 54));
    painter.strokePath(speaker, QPen(QColor(30, 30, 34), 1));
    painter.fillPath(rounded(QRectF(14, 40, 8, 16), 1.5), QColor(150, 150, 156));

    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // Radii 11, 20 and 29 about (44, 48), with pens 3.2, 2.7 and 2.2. Angles are in sixteenths
        // of a degree, so each arc runs from −42° over 84°, symmetric about the horizontal to the
        // right.
        const qreal r = 11 + i * 9;
        painter.setPen(roundPen(i == 2 ? kGreenLight : kGreen, 3.2 - i * 0.5));
        painter.drawArc(QRectF(44 - r, 48 - r, 2 * r, 2 * r), -42 * 16, 84 * 16);
    }

    unmirrored(painter, QRectF(70, 51, 28, 33), [&] {
        const QColor noteColour(82, 142, 214);
        paintNote(painter, QPointF(76, 80), 22, noteColour);
        paintNote(painter, QPointF(92, 74), 22, noteColour);
        QPainterPath beam;
        // The beam joins the stem tops: x 76 + 4.3 and 92 + 4.3, at y 80 − 22 = 58 and 74 − 22 =
        // 52.
        beam.moveTo(80.3, 58);
        beam.lineTo(96.3, 52);
        beam.lineTo(96.3, 56.5);
        beam.lineTo(80.3, 62.5);
        beam.closeSubpath();
        painter.fillPath(beam, noteColour);
    });
    // The box is centred on the note's head x of 80.
    unmirrored(painter, QRectF(74, 10, 12, 21),
               [&] { paintNote(painter, QPointF(80, 27), 16, QColor(236, 160, 58)); });
}

// A four-pointed sparkle, the sign of something new.
QPainterPath sparkle(const QPointF &centre, qreal radius)
{
    QPainterPath path;
    // Control points sit on the diagonals at 0.28 of the radius, pinching each side inward between
    // two tips.
    const qreal waist = radius * 0.28;
    path.moveTo(centre + QPointF(0, -radius));
    path.quadTo(centre + QPointF(waist, -waist), centre + QPointF(radius, 0));
    path.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, radius));
    path.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-radius, 0));
    path.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -radius));
    return path;
}

// What is new in the Studio update from the web: a picture being graded
// from grey to colour, with sparkles.
void paintWhatsNew(QPainter &painter)
{
    const QRectF frame(8, 14, 82, 60);
    const QPainterPath card = rounded(frame, 5);
    softShadow(painter, card, QPointF(0, 2));
    painter.fillPath(card, QColor(255, 255, 255));
    painter.strokePath(card, QPen(kLine, 1));

    // The picture: its left half still grey, its right half graded.
    const QRectF picture(frame.left() + 6, frame.top() + 6, frame.width() - 12, frame.height() - 20);
    const QPainterPath screen = rounded(picture, 2);
    painter.save();
    painter.setClipPath(screen);
    // The split is at x = 49.
    const qreal split = picture.center().x();
    fillVertical(painter, rounded(QRectF(picture.left(), picture.top(), split - picture.left(), picture.height()), 0),
                 QColor(150, 150, 150), QColor(200, 200, 200));
    fillVertical(painter, rounded(QRectF(split, picture.top(), picture.right() - split, picture.height()), 0),
                 QColor(54, 120, 200), QColor(150, 206, 240));
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    hills.lineTo(picture.left(), picture.top() + 26);
    hills.quadTo(picture.left() + 20, picture.top() + 14, picture.center().x(), picture.top() + 24);
    hills.quadTo(picture.right() - 16, picture.top() + 30, picture.right(), picture.top() + 20);
    hills.lineTo(picture.bottomRight());
    hills.closeSubpath();
    painter.save();
    // The hills are filled twice under two clips, grey on the left and green on the right, so
    // their colour changes exactly at the split.
    painter.setClipRect(QRectF(picture.left(), picture.top(), split - picture.left(), picture.height()));
    painter.fillPath(hills, QColor(110, 110, 110));
    painter.restore();
    painter.setClipRect(QRectF(split, picture.top(), picture.right() - split, picture.height()));
    fillVertical(painter, hills, QColor(96, 176, 76), QColor(40, 112, 34));
    // This drops the clip set for the picture before the outline and divider are drawn.
    painter.restore();
    painter.strokePath(screen, QPen(kText, 0.8));
    painter.setPen(roundPen(QColor(255, 255, 255), 1.6));
    // The white divider reaches 2 px past the picture at the top and bottom.
    painter.drawLine(QPointF(split, picture.top() - 2), QPointF(split, picture.bottom() + 2));

    // A colour slider below the picture.
    const QRectF slider(picture.left(), frame.bottom() - 9, picture.width(), 4);
    QLinearGradient colours(slider.topLeft(), slider.topRight());
    colours.setColorAt(0, QColor(160, 160, 160));
    colours.setColorAt(0.5, QColor(82, 142, 214));
    colours.setColorAt(1, QColor(236, 160, 58));
    painter.fillPath(rounded(slider, 2), colours);
    QPainterPath knob;
    // The knob sits 62% along the slider.
    knob.addEllipse(QPointF(slider.left() + slider.width() * 0.62, slider.center().y()), 4, 4);
    painter.fillPath(knob, QColor(255, 255, 255));
    painter.strokePath(knob, QPen(kGreenDark, 1.2));

    // Sparkles may reach past the card, as at 88 + 11 = 99.
    painter.fillPath(sparkle(QPointF(88, 16), 11), QColor(255, 206, 84));
    painter.fillPath(sparkle(QPointF(98, 34), 6), QColor(255, 226, 140));
    painter.fillPath(sparkle(QPointF(14, 82), 5), kGreenLight);
}

} // namespace

QStringList names()
{
    // Each name here has a matching branch in paint.
    return {QStringLiteral("studio"), QStringLiteral("codecs"), QStringLiteral("soundpack"), QStringLiteral("whatsnew")};
}

bool paint(const QString &name, bool rightToLeft, QImage *image)
{
    void (*painterFunction)(QPainter &) = nullptr;
    if (name == QLatin1String("studio"))
        painterFunction = paintStudio;
    else if (name == QLatin1String("codecs"))
        painterFunction = paintCodecs;
    else if (name == QLatin1String("soundpack"))
        painterFunction = paintSoundPack;
    else if (name == QLatin1String("whatsnew"))
        painterFunction = paintWhatsNew;
    // Unknown names return before image is touched, so it keeps its contents.
    if (!painterFunction)
        return false;
    *image = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // Areas outside the shapes stay fully transparent.
    image->fill(Qt::transparent);
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (rightToLeft) {
        // Mirrors with x → kWidth − x. The studio frame at 5..101 maps onto itself, and the codecs
        // centre at 53 stays put.
        painter.translate(kWidth, 0);
        painter.scale(-1, 1);
    }
    painterFunction(painter);
    // Painting must end before the image is replaced by its converted copy.
    painter.end();
    *image = image->convertToFormat(QImage::Format_ARGB32);
    return true;
}

} // namespace teaserart
