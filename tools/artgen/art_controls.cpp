// Buttons, check boxes, radio buttons, combo boxes, line edits, option
// groups and the small arrows of menus and menu buttons.

#include "artkit.h"

#include <QPainter>

#include <utility>

namespace art {

namespace {

// Paints the picture files of the style's controls and adds them to a PictureList.
// addControlPictures pushes one entry per picture, holding a relative file path, a pixel size and
// a lambda that paints into the image for that size. Each paint function opens a QPainter on that
// image, calls prepare, and builds its shape from roundedRect, fillVertical and stroke. dropShadow
// and outerGlow take the image itself and are called before that painter is opened. This
// four-state list is shared by gradient buttons and secondary buttons and gives each state its
// file name suffix.
const std::pair<const char *, State> kFourStates[] = {
    {"normal", State::Normal}, {"hover", State::Hover}, {"pressed", State::Pressed}, {"disabled", State::Disabled}};

// The three gradient button looks: Black darkens the shadow, sheen, pressed shade and hover or
// pressed outline, and Toolbar alone gets no shadow when normal.
enum class Look { Black, White, Toolbar };

// The frame of a gradient button. The style fills the inside (five pixels in
// from the sides, six from the top and bottom of the target) with the look's
// gradient first, then paints this picture over it with borders of 10, one
// pixel lower. So the outline here runs one pixel outside that gradient, and
// its corner radius is small enough to cover the gradient's square corners.
void paintGradientFrame(QImage &image, Look look, State state)
{
    // For the 87x30 picture the body spans x 4.5..82.5 and y 4.5..24.5, so the bottom margin (5.5)
    // is one pixel more than the top (4.5). The half-pixel offsets put a 1-pixel stroke on whole
    // pixels.
    const QRectF body(4.5, 4.5, image.width() - 9, image.height() - 10);
    const QPainterPath shape = roundedRect(body, 3.5);
    const bool dark = look == Look::Black;

    // Hover gets a glow instead of a shadow; pressed and disabled get neither.
    if (state == State::Hover)
        outerGlow(image, shape, 3, withAlpha(colors::accent(), 150));
    else if (state == State::Normal && look != Look::Toolbar)
        dropShadow(image, shape, QPointF(0, 1.5), 2, QColor(0, 0, 0, dark ? 70 : 36));

    QPainter painter(&image);
    prepare(painter);
    // The inside shows the style's gradient: keep shadow and glow out of it.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // Clear mode ignores the brush colour and makes every pixel the shape covers transparent, so
    // any brush works here.
    painter.fillPath(shape, Qt::black);
    // Normal blending must come back before the shade, sheen and outline, or they would erase
    // pixels too.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The clip keeps shade and sheen inside the rounded outline.
    painter.setClipPath(shape);
    // One pixel inside the body, so the shade and sheen start under the outline stroke and not on
    // it.
    const QRectF inner = body.adjusted(1, 1, -1, -1);
    if (state == State::Pressed) {
        // Pressed in: shade under the top edge.
        QLinearGradient shade(inner.topLeft(), inner.topLeft() + QPointF(0, 4));
        shade.setColorAt(0, QColor(0, 0, 0, dark ? 90 : 40));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(inner, shade);
    } else if (state != State::Disabled) {
        // A sheen along the top edge.
        QPen sheen(QColor(255, 255, 255, dark ? 60 : 210), 1.0);
        painter.setPen(sheen);
        // The y of top + 0.5 puts the line on one pixel row, and the 1.5 inset at each end keeps
        // it clear of the rounded corners.
        painter.drawLine(QPointF(inner.left() + 1.5, inner.top() + 0.5),
                         QPointF(inner.right() - 1.5, inner.top() + 0.5));
    }
    // The outline is stroked on the shape's edge, so with the clip still on its outer half would
    // be cut away.
    painter.setClipping(false);

    QColor outline;
    switch (look) {
    case Look::Black:
        outline = QColor(42, 42, 42);
        break;
    case Look::White:
        outline = QColor(172, 173, 171);
        break;
    case Look::Toolbar:
        outline = QColor(196, 197, 195);
        break;
    }
    // The state colours replace the look's outline; disabled keeps the look's colour at alpha 100
    // of 255.
    if (state == State::Hover)
        outline = dark ? QColor(38, 110, 28) : colors::accent();
    else if (state == State::Pressed)
        outline = dark ? QColor(24, 24, 24) : QColor(140, 141, 139);
    else if (state == State::Disabled)
        outline = withAlpha(outline, 100);
    stroke(painter, shape, outline, 1.0);
}

// States outside the switch, such as Pressed, paint nothing and leave the image as it was passed
// in.
void paintCheckBox(QImage &image, State state)
{
    QPainter painter(&image);
    prepare(painter);
    // For the 13x13 picture the box spans 0.5..12.5, so a 1-pixel stroke covers exactly the outer
    // ring of pixels.
    const QRectF box(0.5, 0.5, image.width() - 1, image.height() - 1);
    const QPainterPath shape = roundedRect(box, 2.5);
    switch (state) {
    case State::Normal:
        fillVertical(painter, shape, box, colors::white(), QColor(238, 238, 239));
        stroke(painter, shape, QColor(150, 151, 149));
        break;
    case State::Hover:
        fillVertical(painter, shape, box, colors::white(), QColor(232, 244, 229));
        stroke(painter, shape, colors::accent());
        break;
    case State::Disabled:
        painter.fillPath(shape, QColor(244, 244, 244));
        stroke(painter, shape, QColor(204, 204, 204));
        break;
    case State::Checked:
    case State::CheckedHover: {
        const bool hover = state == State::CheckedHover;
        fillVertical(painter, shape, box, hover ? QColor(112, 200, 94) : QColor(90, 184, 72),
                     hover ? QColor(70, 168, 54) : QColor(56, 148, 40));
        stroke(painter, shape, QColor(44, 124, 32));
        // The tick's points are fixed coordinates fitted to the 13x13 picture; another size would
        // place it off centre.
        QPainterPath tick;
        tick.moveTo(3.2, 6.7);
        tick.lineTo(5.5, 9.0);
        tick.lineTo(9.9, 3.9);
        QPen pen(colors::white(), 1.9);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(tick, pen);
        break;
    }
    default:
        break;
    }
}

// Uses the same states and colours as the check box, with an ellipse in place of the rounded
// square.
void paintRadioButton(QImage &image, State state)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0.5, 0.5, image.width() - 1, image.height() - 1);
    QPainterPath shape;
    shape.addEllipse(box);
    switch (state) {
    case State::Normal:
        fillVertical(painter, shape, box, colors::white(), QColor(238, 238, 239));
        stroke(painter, shape, QColor(150, 151, 149));
        break;
    case State::Hover:
        fillVertical(painter, shape, box, colors::white(), QColor(232, 244, 229));
        stroke(painter, shape, colors::accent());
        break;
    case State::Disabled:
        painter.fillPath(shape, QColor(244, 244, 244));
        stroke(painter, shape, QColor(204, 204, 204));
        break;
    case State::Checked:
    case State::CheckedHover: {
        const bool hover = state == State::CheckedHover;
        fillVertical(painter, shape, box, hover ? QColor(112, 200, 94) : QColor(90, 184, 72),
                     hover ? QColor(70, 168, 54) : QColor(56, 148, 40));
        stroke(painter, shape, QColor(44, 124, 32));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::white());
        // A white dot of radius 2.4 (4.8 pixels across) at the centre, (6.5, 6.5) for the 13x13
        // picture.
        painter.drawEllipse(box.center(), 2.4, 2.4);
        break;
    }
    default:
        break;
    }
}

// A wide on/off switch: the knob sits left when off, right when on.
void paintSwitch(QImage &image, State state)
{
    // On and hover are read separately from the state, so CheckedHover is both on and hovered.
    QPainter painter(&image);
    prepare(painter);
    const QRectF track(0.5, 0.5, image.width() - 1, image.height() - 1);
    // A radius of half the height rounds both ends fully: for the 73x14 picture the track is 13
    // high with a radius of 6.5.
    const QPainterPath shape = roundedRect(track, track.height() / 2);
    const bool on = state == State::Checked || state == State::CheckedHover;
    const bool hover = state == State::Hover || state == State::CheckedHover;
    if (state == State::Disabled) {
        painter.fillPath(shape, QColor(240, 240, 240));
        stroke(painter, shape, QColor(206, 206, 206));
    } else if (on) {
        fillVertical(painter, shape, track, hover ? QColor(104, 194, 86) : QColor(84, 178, 66),
                     hover ? QColor(72, 166, 56) : QColor(58, 150, 42));
        stroke(painter, shape, QColor(44, 124, 32));
        QPainterPath tick;
        // The tick sits at fixed coordinates near the left end, so it shows beside the knob, which
        // is on the right when on.
        tick.moveTo(9.5, 7.2);
        tick.lineTo(11.8, 9.6);
        tick.lineTo(16.2, 4.4);
        QPen pen(colors::white(), 1.7);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(tick, pen);
    } else {
        fillVertical(painter, shape, track, QColor(226, 226, 227), QColor(238, 238, 239));
        stroke(painter, shape, hover ? colors::accent() : QColor(170, 171, 169));
    }
    // The knob is a circle 1 pixel inside the track: d = 13 - 2 = 11, so x is 72.5 - 11 - 1 = 60.5
    // when on and 1.5 when off.
    const qreal d = track.height() - 2;
    const QRectF knob(on ? track.right() - d - 1 : track.left() + 1, track.top() + 1, d, d);
    QPainterPath knobShape;
    knobShape.addEllipse(knob);
    painter.setPen(Qt::NoPen);
    // A translucent copy of the knob, 0.6 pixel lower, is drawn first and acts as its shadow.
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawEllipse(knob.translated(0, 0.6));
    fillVertical(painter, knobShape, knob, colors::white(),
                 state == State::Disabled ? QColor(246, 246, 246) : QColor(236, 236, 237));
    stroke(painter, knobShape, state == State::Disabled ? QColor(212, 212, 212) : QColor(160, 161, 159), 0.8);
}

// Draws a V that is 2 * half wide and half tall, centred on centre; with half 3.5 it is 7 wide and
// 3.5 tall.
void paintChevronDown(QPainter &painter, const QPointF &centre, qreal half, const QColor &color, qreal width)
{
    QPainterPath path;
    path.moveTo(centre + QPointF(-half, -half / 2));
    path.lineTo(centre + QPointF(0, half / 2));
    path.lineTo(centre + QPointF(half, -half / 2));
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}

// Combo box: a field with an arrow area of 25 pixels at the right; the
// bottom rows hold a faint shadow (the style's text field stops 5 pixels
// above the bottom).
void paintComboBox(QImage &image, State state)
{
    // For the 164x27 picture the field spans y 1.5..23.5, leaving the rows below it free for the
    // shadow.
    const QRectF field(0.5, 1.5, image.width() - 1, image.height() - 5);
    const QPainterPath shape = roundedRect(field, 3);
    // Pressed has no shadow and a gradient that runs dark to light from the top, so it reads as
    // pushed in.
    if (state != State::Pressed)
        dropShadow(image, shape, QPointF(0, 1), 1, QColor(0, 0, 0, 26));
    QPainter painter(&image);
    prepare(painter);
    if (state == State::Pressed)
        fillVertical(painter, shape, field, QColor(236, 236, 237), QColor(248, 248, 248));
    else if (state == State::Hover)
        fillVertical(painter, shape, field, colors::white(), QColor(240, 247, 238));
    else
        fillVertical(painter, shape, field, colors::white(), QColor(242, 242, 243));
    stroke(painter, shape, state == State::Hover ? colors::accent() : QColor(176, 177, 175));
    // Antialiasing is off so the two divider lines fall on whole pixels: split is 164 - 25 = 139,
    // giving lines at x 139 and 140 from y 5 to int(23.5) - 4 = 19.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int split = image.width() - 25;
    painter.setPen(QColor(214, 214, 215));
    painter.drawLine(split, 5, split, int(field.bottom()) - 4);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawLine(split + 1, 5, split + 1, int(field.bottom()) - 4);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A centre of split + 12.5 (151.5) is the middle of the 25-pixel arrow area.
    paintChevronDown(painter, QPointF(split + 12.5, field.center().y() + 0.5), 3.5,
                     state == State::Hover ? colors::accentDark() : QColor(99, 99, 99), 1.6);
}

// The field is inset 1.5 rather than 0.5, which leaves one ring of pixels outside it for the focus
// halo.
void paintLineEditBorder(QImage &image, bool focused, qreal radius)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF field(1.5, 1.5, image.width() - 3, image.height() - 3);
    const QPainterPath shape = roundedRect(field, radius);
    // The halo is a translucent accent stroke one pixel outside the field, with the radius grown
    // by one to stay parallel.
    if (focused) {
        stroke(painter, roundedRect(field.adjusted(-1, -1, 1, 1), radius + 1), withAlpha(colors::accent(), 60), 1.0);
    }
    // The white fill goes down before the shade, which only darkens the first 3 rows.
    painter.fillPath(shape, colors::white());
    // A faint inner shade at the top tells a field from a button.
    painter.save();
    painter.setClipPath(shape);
    QLinearGradient shade(field.topLeft(), field.topLeft() + QPointF(0, 3));
    shade.setColorAt(0, QColor(0, 0, 0, 18));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(field, shade);
    painter.restore();
    stroke(painter, shape, focused ? colors::accent() : QColor(184, 185, 183));
}

// The three places of a segmented option group; the checked segment is
// "pressed".
enum class Segment { Left, Middle, Right };

// The box leaves the bottom pixel row of the 20-high picture free for the highlight line drawn at
// the end.
void paintSegment(QImage &image, Segment segment, bool checked)
{
    QPainter painter(&image);
    prepare(painter);
    const bool left = segment == Segment::Left;
    const bool right = segment == Segment::Right;
    // Neighbouring segments share the dividing line: every segment but the
    // first leaves out its left edge.
    const QRectF box(left ? 0.5 : -0.5, 0.5, image.width() - (left ? 1 : 0), image.height() - 2);
    // Only the left segment passes true for left and only the right for right, so only the group's
    // outer ends are rounded and the middle segment passes all false and stays square.
    const QPainterPath shape = roundedRect(box, 3, left, right, right, left);
    if (checked) {
        fillVertical(painter, shape, box, QColor(206, 232, 200), QColor(224, 242, 219));
        painter.save();
        painter.setClipPath(shape);
        QLinearGradient shade(box.topLeft(), box.topLeft() + QPointF(0, 4));
        shade.setColorAt(0, QColor(30, 90, 20, 50));
        shade.setColorAt(1, QColor(30, 90, 20, 0));
        painter.fillRect(box, shade);
        painter.restore();
        stroke(painter, shape, QColor(92, 156, 42));
    } else {
        fillVertical(painter, shape, box, colors::white(), QColor(236, 236, 237));
        stroke(painter, shape, QColor(176, 177, 175));
    }
    // Bottom highlight under the group.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(255, 255, 255, 180));
    // Drawn without antialiasing across the full width of the last row, under every segment alike.
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
}

// For the 82x19 picture the box is 17 high with a radius of 8.5, so both ends are half circles,
// and the bottom row is left for the shadow.
void paintPill(QImage &image, State state)
{
    const QRectF box(0.5, 0.5, image.width() - 1, image.height() - 2);
    const QPainterPath shape = roundedRect(box, box.height() / 2);
    if (state != State::Pressed)
        dropShadow(image, shape, QPointF(0, 1), 1, QColor(0, 0, 0, 40));
    QPainter painter(&image);
    prepare(painter);
    switch (state) {
    case State::Hover:
        fillVertical(painter, shape, box, QColor(112, 200, 94), QColor(74, 168, 56));
        break;
    case State::Pressed:
        fillVertical(painter, shape, box, QColor(52, 140, 38), QColor(74, 164, 58));
        break;
    default:
        fillVertical(painter, shape, box, QColor(94, 186, 76), QColor(58, 150, 42));
        break;
    }
    stroke(painter, shape, QColor(44, 124, 32));
}

// The icon of a secondary button: a round button with a forward arrow.
void paintSecondaryIcon(QImage &image, State state)
{
    // An inset of 2.5 leaves room around the 19-pixel circle of the 24x24 picture for the shadow.
    const QRectF circle(2.5, 2.5, image.width() - 5, image.height() - 5);
    QPainterPath shape;
    shape.addEllipse(circle);
    // Only normal and hover get a shadow, so pressed and disabled look flat.
    if (state == State::Normal || state == State::Hover)
        dropShadow(image, shape, QPointF(0, 1), 1, QColor(0, 0, 0, 36));
    QPainter painter(&image);
    prepare(painter);
    QColor arrow = colors::accent();
    switch (state) {
    case State::Hover:
        fillVertical(painter, shape, circle, colors::white(), QColor(226, 242, 222));
        stroke(painter, shape, colors::accent());
        arrow = colors::accentDark();
        break;
    case State::Pressed:
        fillVertical(painter, shape, circle, QColor(58, 150, 42), QColor(84, 178, 66));
        stroke(painter, shape, QColor(44, 124, 32));
        arrow = colors::white();
        break;
    case State::Disabled:
        painter.fillPath(shape, QColor(244, 244, 244));
        stroke(painter, shape, QColor(210, 210, 210));
        arrow = QColor(190, 190, 190);
        break;
    default:
        fillVertical(painter, shape, circle, colors::white(), QColor(238, 238, 239));
        stroke(painter, shape, QColor(176, 177, 175));
        break;
    }
    QPainterPath chevron;
    const QPointF c = circle.center();
    // A chevron pointing right, 4 wide and 8 tall, shifted 0.2 right of the centre.
    chevron.moveTo(c + QPointF(-1.8, -4));
    chevron.lineTo(c + QPointF(2.2, 0));
    chevron.lineTo(c + QPointF(-1.8, 4));
    QPen pen(arrow, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(chevron, pen);
}

// A filled polygon with no outline; the callers give corner points fitted to their picture.
void paintTriangle(QImage &image, const QPolygonF &points, const QColor &color)
{
    QPainter painter(&image);
    prepare(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(points);
}

} // namespace

// Each lambda captures its look, state or colour by value, since the loop variables are gone by
// the time the pictures are painted.
void addControlPictures(PictureList &list)
{
    // Three looks by four states give twelve 87x30 pictures, such as
    // GradientButton/Black_hover.png.
    const std::pair<const char *, Look> looks[] = {
        {"Black", Look::Black}, {"White", Look::White}, {"Toolbar", Look::Toolbar}};
    for (const auto &look : looks) {
        for (const auto &state : kFourStates) {
            const Look l = look.second;
            const State s = state.second;
            list.push_back({QStringLiteral("GradientButton/%1_%2.png")
                                .arg(QLatin1String(look.first), QLatin1String(state.first)),
                            QSize(87, 30), [l, s](QImage &image) { paintGradientFrame(image, l, s); }});
        }
    }

    // There is no Pressed here, so the empty default branches of the check box and radio painters
    // are not reached from this list.
    const std::pair<const char *, State> checkStates[] = {{"checked", State::Checked},
                                                          {"checked_rollover", State::CheckedHover},
                                                          {"disabled", State::Disabled},
                                                          {"unchecked", State::Normal},
                                                          {"unchecked_rollover", State::Hover}};
    // Each suffix yields three pictures, a 13x13 check box, a 73x14 switch and a 13x13 radio
    // button, so the switch uses the check box's state names.
    for (const auto &state : checkStates) {
        const State s = state.second;
        const QLatin1String suffix(state.first);
        list.push_back({QStringLiteral("CheckBox/checkbox_%1.png").arg(suffix), QSize(13, 13),
                        [s](QImage &image) { paintCheckBox(image, s); }});
        list.push_back({QStringLiteral("CheckBoxSpecial/checkboxspecial_%1.png").arg(suffix), QSize(73, 14),
                        [s](QImage &image) { paintSwitch(image, s); }});
        list.push_back({QStringLiteral("RadioButton/radiobutton_%1.png").arg(suffix), QSize(13, 13),
                        [s](QImage &image) { paintRadioButton(image, s); }});
    }

    // The combo box and the pill get no disabled picture.
    const std::pair<const char *, State> threeStates[] = {
        {"normal", State::Normal}, {"hover", State::Hover}, {"pressed", State::Pressed}};
    for (const auto &state : threeStates) {
        const State s = state.second;
        const QLatin1String suffix(state.first);
        list.push_back({QStringLiteral("ComboBox/ComboBox_%1.png").arg(suffix), QSize(164, 27),
                        [s](QImage &image) { paintComboBox(image, s); }});
        list.push_back({QStringLiteral("Buttons/DownloadButton_%1.png").arg(suffix), QSize(82, 19),
                        [s](QImage &image) { paintPill(image, s); }});
    }

    // Only border_active_in.png gets the focus halo; the radius follows the size: 2 for 15x15, 3
    // for 28x28 and 7 for the 24x30 filterBorder.
    list.push_back({QStringLiteral("LineEdit/border.png"), QSize(15, 15),
                    [](QImage &image) { paintLineEditBorder(image, false, 2); }});
    list.push_back({QStringLiteral("LineEdit/border_active.png"), QSize(28, 28),
                    [](QImage &image) { paintLineEditBorder(image, false, 3); }});
    list.push_back({QStringLiteral("LineEdit/border_active_in.png"), QSize(28, 28),
                    [](QImage &image) { paintLineEditBorder(image, true, 3); }});
    list.push_back({QStringLiteral("LineEdit/filterBorder.png"), QSize(24, 30),
                    [](QImage &image) { paintLineEditBorder(image, false, 7); }});

    // Each segment has its own width in a group that is 20 pixels high.
    struct Toggle
    {
        const char *name;
        int width;
        Segment segment;
    };
    const Toggle toggles[] = {
        {"left", 24, Segment::Left}, {"middle", 22, Segment::Middle}, {"right", 23, Segment::Right}};
    for (const Toggle &toggle : toggles) {
        const Segment segment = toggle.segment;
        list.push_back({QStringLiteral("OptionGroup/toggle_%1_normal.png").arg(QLatin1String(toggle.name)),
                        QSize(toggle.width, 20), [segment](QImage &image) { paintSegment(image, segment, false); }});
        list.push_back({QStringLiteral("OptionGroup/toggle_%1_pressed.png").arg(QLatin1String(toggle.name)),
                        QSize(toggle.width, 20), [segment](QImage &image) { paintSegment(image, segment, true); }});
    }

    for (const auto &state : kFourStates) {
        const State s = state.second;
        const QLatin1String suffix(state.first);
        list.push_back({QStringLiteral("SecondaryButton/Default/SecondaryButton_%1.png").arg(suffix), QSize(24, 24),
                        [s](QImage &image) { paintSecondaryIcon(image, s); }});
        // The link colour is chosen per state before the lambda and captured, so each picture
        // keeps its own colour.
        QColor linkColor = colors::accent();
        if (s == State::Hover)
            linkColor = colors::accentDark();
        else if (s == State::Pressed)
            linkColor = QColor(52, 120, 30);
        else if (s == State::Disabled)
            linkColor = QColor(190, 190, 190);
        list.push_back({QStringLiteral("SecondaryButton/TextLink/textlink_%1.png").arg(suffix), QSize(6, 5),
                        [linkColor](QImage &image) {
                            // A triangle pointing right that fills the 6x5 picture from x 1 to
                            // 5.5.
                            paintTriangle(image, QPolygonF({QPointF(1, 0), QPointF(5.5, 2.5), QPointF(1, 5)}),
                                          linkColor);
                        }});
    }

    // Centre (4.5, 3.5) of the 9x7 picture with half 3.2 gives a V 6.4 wide and 3.2 tall; the
    // pressed arrow is thicker and darker.
    list.push_back({QStringLiteral("MenuButton/arrow_down.png"), QSize(9, 7), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        paintChevronDown(painter, QPointF(4.5, 3.5), 3.2, QColor(99, 99, 99), 1.6);
                    }});
    list.push_back({QStringLiteral("MenuButton/arrow_down_pressed.png"), QSize(9, 7), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        paintChevronDown(painter, QPointF(4.5, 3.5), 3.2, colors::accentDark(), 1.8);
                    }});
    // Submenu arrows in three colours, each a right-pointing triangle filling the 5x9 picture.
    const std::pair<const char *, QColor> menuArrows[] = {{"normal", QColor(99, 99, 99)},
                                                          {"selected", colors::white()},
                                                          {"disabled", QColor(190, 190, 190)}};
    for (const auto &arrow : menuArrows) {
        const QColor color = arrow.second;
        list.push_back({QStringLiteral("Menu/arrow_to_right_%1.png").arg(QLatin1String(arrow.first)), QSize(5, 9),
                        [color](QImage &image) {
                            paintTriangle(image, QPolygonF({QPointF(0.5, 0.5), QPointF(4.8, 4.5), QPointF(0.5, 8.5)}),
                                          color);
                        }});
    }
    // A gradient fill with no outline, unlike most shapes here.
    list.push_back({QStringLiteral("Menu/menu_highlight.png"), QSize(31, 18), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        const QRectF box(0.5, 0.5, image.width() - 1, image.height() - 1);
                        const QPainterPath shape = roundedRect(box, 2.5);
                        fillVertical(painter, shape, box, QColor(88, 182, 70), QColor(62, 156, 46));
                    }});
    list.push_back({QStringLiteral("Bridge/Bridge_mouseover_and_selected_bg.png"), QSize(54, 65),
                    [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        // An inset of 1.5 keeps the whole 1-pixel stroke of radius 5 inside the
                        // 54x65 picture.
                        const QRectF box(1.5, 1.5, image.width() - 3, image.height() - 3);
                        const QPainterPath shape = roundedRect(box, 5);
                        fillVertical(painter, shape, box, QColor(236, 246, 233), QColor(218, 238, 214));
                        stroke(painter, shape, withAlpha(colors::accent(), 150));
                    }});
    list.push_back({QStringLiteral("Carousel/phonepaneBall.png"), QSize(25, 10), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        const QRectF box(1, 1, image.width() - 2, image.height() - 2);
                        QPainterPath shape;
                        shape.addEllipse(box);
                        // The radial gradient has radius 11.5 while the ellipse is only 8 high, so
                        // the shadow fades fully only to the sides: at the top edge, 4 from the
                        // centre, alpha is about 60 * (1 - 4 / 11.5), near 39.
                        QRadialGradient glow(box.center(), box.width() / 2);
                        glow.setColorAt(0, QColor(0, 0, 0, 60));
                        glow.setColorAt(1, QColor(0, 0, 0, 0));
                        painter.fillPath(shape, glow);
                    }});
}

} // namespace art
