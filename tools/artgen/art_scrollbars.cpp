// Scroll bars: a slim track with a rounded thumb and small arrow buttons.

#include "artkit.h"

#include <QPainter>
#include <QTransform>

#include <utility>

namespace art {

namespace {

// Back and Forward are the arrow buttons: left and right when horizontal, up and down when
// vertical.
enum class Part { Background, ButtonBack, ButtonForward, Slider };

// Hover and Pressed darken the thumb and Disabled lightens it; default covers Normal.
QColor thumbColor(State state)
{
    switch (state) {
    case State::Hover:
        return QColor(158, 159, 157);
    case State::Pressed:
        return QColor(124, 125, 123);
    case State::Disabled:
        return QColor(222, 222, 223);
    default:
        return QColor(188, 189, 187);
    }
}

// Paints a part of a horizontal bar into an image of width w and height h;
// vertical parts are painted horizontally and turned afterwards.
void paintHorizontalPart(QImage &image, Part part, State state)
{
    QPainter painter(&image);
    prepare(painter);
    const qreal w = image.width();
    const qreal h = image.height();
    const qreal cy = h / 2.0;
    switch (part) {
    case Part::Background: {
        const qreal thickness = 5;
        // A 5-pixel track centred on the bar, one pixel in from each end. Hover and Pressed share
        // the darkest shade.
        const QRectF track(1, cy - thickness / 2, w - 2, thickness);
        const QColor color = state == State::Disabled ? QColor(244, 244, 245)
                           : state == State::Normal   ? QColor(236, 236, 237)
                                                      : QColor(228, 228, 229);
        painter.fillPath(roundedRect(track, thickness / 2), color);
        break;
    }
    case Part::Slider: {
        // The style stretches the slider 8 pixels beyond the real slider at
        // both ends; the rounded ends sit inside that overhang.
        const qreal thickness = state == State::Normal || state == State::Disabled ? 7 : 9;
        const QRectF thumb(5, cy - thickness / 2, w - 10, thickness);
        const QPainterPath shape = roundedRect(thumb, thickness / 2);
        const QColor base = thumbColor(state);
        fillVertical(painter, shape, thumb, base.lighter(106), base.darker(104));
        break;
    }
    case Part::ButtonBack:
    case Part::ButtonForward: {
        // Opaque, so that the track does not show through under the arrow.
        painter.fillRect(QRectF(0, 0, w, h), colors::white());
        if (state == State::Hover || state == State::Pressed) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(state == State::Pressed ? QColor(218, 218, 219) : QColor(236, 236, 237));
            // A hover or press disc 3 pixels in from each edge: radius 7.5 in a 21 x 21 button.
            painter.drawEllipse(QPointF(w / 2, cy), w / 2 - 3, h / 2 - 3);
        }
        const QColor color = state == State::Disabled ? QColor(214, 214, 215)
                           : state == State::Pressed  ? colors::text()
                           : state == State::Hover    ? QColor(90, 90, 92)
                                                      : QColor(150, 151, 149);
        // dir turns the chevron round: with 1 in a 21-wide button its points are (8.7, cy - 3.6),
        // (12.3, cy) and (8.7, cy + 3.6), pointing right; -1 mirrors them to point left.
        const qreal dir = part == Part::ButtonBack ? -1 : 1;
        QPainterPath chevron;
        chevron.moveTo(w / 2 - dir * 1.8, cy - 3.6);
        chevron.lineTo(w / 2 + dir * 1.8, cy);
        chevron.lineTo(w / 2 - dir * 1.8, cy + 3.6);
        QPen pen(color, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(chevron, pen);
        break;
    }
    }
}

void paintPart(QImage &image, Part part, State state, bool vertical)
{
    if (!vertical) {
        paintHorizontalPart(image, part, state);
        return;
    }
    // Paint lying down, then stand it up: up is "back", down is "forward".
    QImage lying = newImage(QSize(image.height(), image.width()));
    paintHorizontalPart(lying, part, state);
    QTransform turn;
    // A 90-degree turn in y-down coordinates sends right to down and the top edge to the right
    // side.
    turn.rotate(90);
    QImage standing = lying.transformed(turn);
    if (part != Part::ButtonBack && part != Part::ButtonForward)
        standing = standing.mirrored(true, false);
    // The caller's image is replaced by the turned one, converted back to the premultiplied
    // format.
    image = standing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void addScrollBarPictures(PictureList &list)
{
    // Each state with the suffix used in its file name.
    const std::pair<const char *, State> states[] = {
        {"normal", State::Normal}, {"hover", State::Hover}, {"pressed", State::Pressed}, {"disabled", State::Disabled}};

    struct Kind
    {
        const char *name;
        Part part;
        QSize size;
    };
    const Kind horizontal[] = {
        {"Horizontal_Background", Part::Background, QSize(25, 21)},
        {"Horizontal_Button_Left", Part::ButtonBack, QSize(21, 21)},
        {"Horizontal_Button_Right", Part::ButtonForward, QSize(21, 21)},
        {"Horizontal_Slider", Part::Slider, QSize(55, 21)},
    };
    // Four kinds in four states give 16 horizontal files; part and s are copied into each lambda
    // so every entry keeps its own pair.
    for (const Kind &kind : horizontal) {
        for (const auto &state : states) {
            const Part part = kind.part;
            const State s = state.second;
            list.push_back({QStringLiteral("ScrollBar/Horizontal/%1_%2.png")
                                .arg(QLatin1String(kind.name), QLatin1String(state.first)),
                            kind.size, [part, s](QImage &image) { paintPart(image, part, s, false); }});
        }
    }

    // Vertical parts also come as "rollover", two pixels larger: the hover
    // look of a bar that grows under the mouse.
    struct VerticalKind
    {
        const char *name;
        Part part;
        QSize size;
        QSize rollover;
    };
    // Normal sizes are the horizontal ones swapped; rollover adds two pixels across the bar and,
    // except for the slider, along it as well.
    const VerticalKind vertical[] = {
        {"Vertical_Background", Part::Background, QSize(21, 25), QSize(23, 27)},
        {"Vertical_Button_Up", Part::ButtonBack, QSize(21, 21), QSize(23, 23)},
        {"Vertical_Button_Down", Part::ButtonForward, QSize(21, 21), QSize(23, 23)},
        {"Vertical_Slider", Part::Slider, QSize(21, 55), QSize(23, 55)},
    };
    for (const VerticalKind &kind : vertical) {
        for (const auto &state : states) {
            const Part part = kind.part;
            const State s = state.second;
            list.push_back({QStringLiteral("ScrollBar/Vertical/%1_%2.png")
                                .arg(QLatin1String(kind.name), QLatin1String(state.first)),
                            kind.size, [part, s](QImage &image) { paintPart(image, part, s, true); }});
        }
        const Part part = kind.part;
        // One extra file per kind: the hover look at the rollover size, so each kind gives five
        // vertical files and the loop 20 in all.
        list.push_back({QStringLiteral("ScrollBar/Vertical/%1_rollover.png").arg(QLatin1String(kind.name)),
                        kind.rollover, [part](QImage &image) { paintPart(image, part, State::Hover, true); }});
    }
}

} // namespace art
