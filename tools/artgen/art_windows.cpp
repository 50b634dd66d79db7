// Window frames: shadows, title bars, bottom bars, caption buttons and the
// dialog title pictures.

#include "artkit.h"

#include <QPainter>

namespace art {

namespace {

// A soft two-layer drop shadow around a window that occupies the picture
// less the margins; the nine-part painter stretches the edges.
void paintWindowShadow(QImage &image, int left, int top, int right, int bottom, qreal radius, int strength)
{
    // The window is the picture less its margins. For the main frame, 1053 by 612 with margins 18,
    // 10, 18 and 32 leaves a 1017 by 570 window; the shadow shape is then inset one more pixel
    // inside it.
    const QRectF window(left, top, image.width() - left - right, image.height() - top - bottom);
    const QPainterPath shape = roundedRect(window.adjusted(1, 1, -1, -1), radius);
    // Ambient: all around, close to the edge.
    dropShadow(image, shape, QPointF(0, 1), 6, QColor(0, 0, 0, strength));
    // Key light from above: falls below the window.
    dropShadow(image, shape.translated(0, 0), QPointF(0, 5), 12, QColor(0, 0, 0, strength * 2 / 3));
}

// The window glyphs of the caption buttons, drawn in a 10 x 10 box.
enum class Glyph { Close, Minimize, Maximize, Restore };

void paintGlyph(QPainter &painter, Glyph glyph, const QPointF &centre, const QColor &color)
{
    // The state is saved and restored so the translation and pen do not carry over into the
    // caller's painter.
    painter.save();
    // Shifting by (5, 5) from the centre lets each glyph use coordinates in a 0 to 10 box.
    painter.translate(centre - QPointF(5, 5));
    QPen pen(color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    // Miter joins keep the rectangle corners of the maximize and restore glyphs sharp.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Close:
        painter.drawLine(QPointF(1.5, 1.5), QPointF(8.5, 8.5));
        painter.drawLine(QPointF(8.5, 1.5), QPointF(1.5, 8.5));
        break;
    case Glyph::Minimize:
        painter.drawLine(QPointF(1.5, 7.5), QPointF(8.5, 7.5));
        break;
    case Glyph::Maximize:
        pen.setWidthF(1.2);
        painter.setPen(pen);
        painter.drawRect(QRectF(1.5, 1.5, 7, 7));
        // A second line just below the top edge thickens the top of the maximize box like a title
        // bar.
        painter.drawLine(QPointF(1.5, 2.2), QPointF(8.5, 2.2));
        break;
    case Glyph::Restore:
        pen.setWidthF(1.2);
        painter.setPen(pen);
        painter.drawRect(QRectF(1, 3.5, 5.5, 5.5));
        // The polyline draws only the visible part of the rear window: it starts on the front
        // box's top edge at y 3.5 and ends on its right edge at x 6.5, so no line crosses the
        // front box.
        painter.drawPolyline(QPolygonF({QPointF(3.5, 3.5), QPointF(3.5, 1), QPointF(9, 1), QPointF(9, 6.5),
                                        QPointF(6.5, 6.5)}));
        break;
    }
    painter.restore();
}

// Caption button: the buttons hang from the top edge of the title bar at its
// right end; the leftmost has a rounded lower left corner.
void paintCaptionButton(QImage &image, Glyph glyph, State state, bool roundLeft)
{
    QPainter painter(&image);
    prepare(painter);
    // The box is one pixel shorter than the picture, leaving the bottom row empty.
    const QRectF box(0, 0, image.width(), image.height() - 1);
    const QPainterPath shape = roundedRect(box, 3.5, false, false, false, roundLeft);
    // Only the close button gets the red hover and pressed fills and a white glyph.
    const bool closeGlyph = glyph == Glyph::Close;
    QColor glyphColor(99, 99, 99);
    switch (state) {
    case State::Hover:
        if (closeGlyph) {
            fillVertical(painter, shape, box, QColor(226, 86, 76), QColor(200, 58, 48));
            glyphColor = colors::white();
        } else {
            fillVertical(painter, shape, box, QColor(255, 255, 255, 230), QColor(228, 228, 230, 230));
            glyphColor = colors::text();
        }
        break;
    case State::Pressed:
        if (closeGlyph) {
            fillVertical(painter, shape, box, QColor(176, 44, 36), QColor(196, 60, 50));
            glyphColor = colors::white();
        } else {
            fillVertical(painter, shape, box, QColor(206, 206, 208, 240), QColor(222, 222, 224, 240));
            glyphColor = QColor(30, 30, 30);
        }
        break;
    // Normal, and any state besides Hover and Pressed, paints no background and keeps the grey
    // glyph.
    default:
        break;
    }
    if (state != State::Normal) {
        // The 2 px stroke straddles the outline, so clipping to the shape keeps only its inner
        // pixel, a rim inside the fill.
        painter.setClipPath(shape);
        stroke(painter, shape, QColor(0, 0, 0, 40), 2.0);
        painter.setClipping(false);
    }
    // The centre is raised half a pixel to match the box, which is one row shorter than the
    // picture: its centre is at height / 2 - 0.5.
    paintGlyph(painter, glyph, QPointF(image.width() / 2.0, image.height() / 2.0 - 0.5), glyphColor);
}

// Title strip of the main window: light, with a hairline below and the
// frame's outline on the outer side.
void paintMainTop(QImage &image, bool leftEnd, bool rightEnd)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0, 0, image.width(), image.height());
    // A corner radius of 0 gives a plain rectangle.
    fillVertical(painter, roundedRect(box, 0), box, QColor(252, 252, 252), QColor(238, 238, 239));
    // Antialiasing is turned off so the 1 px lines on whole rows and columns come out sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawLine(0, 1, image.width() - 1, 1);
    painter.setPen(QColor(214, 214, 215));
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
    painter.setPen(colors::border());
    // The border row is drawn after the highlight row and the end columns after that, so the outer
    // outline lies on top where lines meet.
    painter.drawLine(0, 0, image.width() - 1, 0);
    if (leftEnd)
        painter.drawLine(0, 0, 0, image.height() - 1);
    if (rightEnd)
        painter.drawLine(image.width() - 1, 0, image.width() - 1, image.height() - 1);
}

// The main window's bottom strip (75 high): a quiet panel for the buttons.
void paintMainBottom(QImage &image, bool leftEnd, bool rightEnd)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0, 0, image.width(), image.height());
    // The three bottom pieces are 75 high with widths 18, 990 and 19; the outer pieces add the
    // side border.
    fillVertical(painter, roundedRect(box, 0), box, QColor(246, 246, 247), QColor(238, 238, 239));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colors::line());
    // The top row is a divider line with a white highlight row below it; the bottom row is the
    // frame border.
    painter.drawLine(0, 0, image.width() - 1, 0);
    painter.setPen(colors::white());
    painter.drawLine(0, 1, image.width() - 1, 1);
    painter.setPen(colors::border());
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
    if (leftEnd)
        painter.drawLine(0, 0, 0, image.height() - 1);
    if (rightEnd)
        painter.drawLine(image.width() - 1, 0, image.width() - 1, image.height() - 1);
}

// Secondary windows and dialogs: a flat bottom bar for the buttons.
void paintDialogBottom(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0, 0, image.width(), image.height());
    // Unlike the main strips this one has no side or bottom border; the gradient follows each
    // picture's own height, 41 to 43 px in the registrations.
    fillVertical(painter, roundedRect(box, 0), box, QColor(247, 247, 248), QColor(241, 241, 242));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(226, 226, 227));
    painter.drawLine(0, 0, image.width() - 1, 0);
    painter.setPen(colors::white());
    painter.drawLine(0, 1, image.width() - 1, 1);
}

// Title pictures of dialogs and secondary windows. Light tints carry a dark
// close icon, the saturated ones (green, purple) a light one.
void paintTitle(QImage &image, const QColor &top, const QColor &bottom, const QColor &hairline)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0, 0, image.width(), image.height());
    fillVertical(painter, roundedRect(box, 0), box, top, bottom);
    // A soft sheen in the upper half keeps the strip from looking flat.
    QLinearGradient sheen(box.topLeft(), QPointF(0, box.height() * 0.55));
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(0, 0, box.width(), box.height() * 0.55), sheen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(hairline);
    // The hairline sits on the bottom row in the colour passed by the caller.
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
}

void paintCloseAlone(QImage &image, State state, bool light)
{
    QPainter painter(&image);
    prepare(painter);
    // The hover and pressed disc is inset one pixel from each edge.
    const QRectF circle(1, 1, image.width() - 2, image.height() - 2);
    // The light variant uses a translucent white glyph; Normal draws no disc at all.
    QColor glyph = light ? QColor(255, 255, 255, 220) : QColor(110, 110, 112);
    if (state == State::Hover) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(light ? QColor(255, 255, 255, 60) : QColor(0, 0, 0, 28));
        painter.drawEllipse(circle);
        glyph = light ? colors::white() : colors::text();
    } else if (state == State::Pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(light ? QColor(0, 0, 0, 50) : QColor(0, 0, 0, 52));
        painter.drawEllipse(circle);
        glyph = light ? colors::white() : QColor(25, 25, 25);
    }
    const qreal c = image.width() / 2.0;
    // The cross arm is 19% of the width: for 16 px the lines run from 4.96 to 11.04 on both axes,
    // for 14 px the arm is 2.66 and the pen 1.4.
    const qreal arm = image.width() * 0.19;
    QPen pen(glyph, image.width() >= 16 ? 1.6 : 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(c - arm, c - arm), QPointF(c + arm, c + arm));
    painter.drawLine(QPointF(c + arm, c - arm), QPointF(c - arm, c + arm));
}

void paintToolBar(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0, 0, image.width(), image.height());
    // The same toolbar painter fills the 1025 by 66 and 595 by 47 pictures, with a divider on the
    // bottom row.
    fillVertical(painter, roundedRect(box, 0), box, QColor(255, 255, 255), QColor(241, 241, 242));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colors::line());
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
}

void paintSizeGrip(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    painter.setPen(Qt::NoPen);
    // Six dots in a triangle against the lower right corner.
    const int w = image.width();
    const int h = image.height();
    // Row r holds r + 1 dots, giving 1 + 2 + 3 = 6. On 19 px the bottom row lies at y 14.5 with
    // dots at x 14.5, 10.5 and 6.5, and the single top dot at (14.5, 6.5), so the right angle sits
    // at the lower right.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col <= row; ++col) {
            const QPointF centre(w - 4.5 - col * 4, h - 4.5 - (2 - row) * 4 + 0);
            // A light copy offset 0.6 down and right is drawn first and the grey dot over it,
            // leaving a light edge along each dot's lower right.
            painter.setBrush(QColor(255, 255, 255, 220));
            painter.drawEllipse(centre + QPointF(0.6, 0.6), 1.2, 1.2);
            painter.setBrush(QColor(160, 160, 162));
            painter.drawEllipse(centre, 1.2, 1.2);
        }
    }
}

} // namespace

void addWindowPictures(PictureList &list)
{
    // Entries are brace-initialised straight into the list as name, size and callback.
    list.push_back({QStringLiteral("MainWindow/mainframe-shadow.png"), QSize(1053, 612),
                    [](QImage &image) { paintWindowShadow(image, 18, 10, 18, 32, 5, 70); }});
    // The top pieces are 22 high; the 22 px ends carry the outer side border and the 983 px middle
    // repeats.
    list.push_back({QStringLiteral("MainWindow/mainframeTopL.png"), QSize(22, 22),
                    [](QImage &image) { paintMainTop(image, true, false); }});
    list.push_back({QStringLiteral("MainWindow/mainframeTopM.png"), QSize(983, 22),
                    [](QImage &image) { paintMainTop(image, false, false); }});
    list.push_back({QStringLiteral("MainWindow/mainframeTopR.png"), QSize(22, 22),
                    [](QImage &image) { paintMainTop(image, false, true); }});
    list.push_back({QStringLiteral("MainWindow/mainframeBottomL.png"), QSize(18, 75),
                    [](QImage &image) { paintMainBottom(image, true, false); }});
    list.push_back({QStringLiteral("MainWindow/mainframeBottomM.png"), QSize(990, 75),
                    [](QImage &image) { paintMainBottom(image, false, false); }});
    list.push_back({QStringLiteral("MainWindow/mainframeBottomR.png"), QSize(19, 75),
                    [](QImage &image) { paintMainBottom(image, false, true); }});

    // One caption button: file name stem, pixel width, glyph and whether its rounded corner is
    // drawn.
    struct Caption
    {
        const char *stem;
        int width;
        Glyph glyph;
        bool roundLeft;
    };
    // Widths are 29 to 31 px at a common 17 px height; only title_min sets roundLeft.
    const Caption captions[] = {
        {"title_close", 30, Glyph::Close, false},
        {"title_max", 29, Glyph::Maximize, false},
        {"title_rst", 29, Glyph::Restore, false},
        {"title_min", 31, Glyph::Minimize, true},
    };
    const std::pair<const char *, State> states[] = {
        {"normal", State::Normal}, {"hover", State::Hover}, {"pressed", State::Pressed}};
    // Four buttons times three states give twelve pictures, such as
    // MainWindow/title_close_pressed.png.
    for (const Caption &caption : captions) {
        for (const auto &state : states) {
            // Plain copies are captured so the callbacks do not refer to the arrays.
            const Glyph glyph = caption.glyph;
            const bool roundLeft = caption.roundLeft;
            const State s = state.second;
            list.push_back({QStringLiteral("MainWindow/%1_%2.png")
                                .arg(QLatin1String(caption.stem), QLatin1String(state.first)),
                            QSize(caption.width, 17),
                            [glyph, s, roundLeft](QImage &image) { paintCaptionButton(image, glyph, s, roundLeft); }});
        }
    }
    list.push_back({QStringLiteral("MainWindow/toolBar.png"), QSize(1025, 66), paintToolBar});
    list.push_back({QStringLiteral("MainWindow/sizeGrip.png"), QSize(19, 19), paintSizeGrip});

    // The four secondary window bottoms share one painter, so pieces of different widths still
    // match.
    list.push_back({QStringLiteral("SecondaryWindow/Bottom.png"), QSize(549, 42), paintDialogBottom});
    list.push_back({QStringLiteral("SecondaryWindow/secondaryWindow_bottomL.png"), QSize(18, 43), paintDialogBottom});
    list.push_back({QStringLiteral("SecondaryWindow/secondaryWindow_bottomM.png"), QSize(256, 43), paintDialogBottom});
    list.push_back({QStringLiteral("SecondaryWindow/secondaryWindow_bottomR.png"), QSize(18, 43), paintDialogBottom});
    list.push_back({QStringLiteral("SecondaryWindow/ToolBar.png"), QSize(595, 47), paintToolBar});
    // This gray title lambda is reused for four pictures below.
    const auto grayTitle = [](QImage &image) {
        paintTitle(image, QColor(251, 251, 251), QColor(236, 236, 237), QColor(212, 212, 213));
    };
    list.push_back({QStringLiteral("SecondaryWindow/WizardTop.png"), QSize(549, 24), grayTitle});
    list.push_back({QStringLiteral("SecondaryWindow/TabViewTop.png"), QSize(426, 24), grayTitle});
    // The dark close icon comes in all three states at 16 px; the light one below only in normal
    // and hover at 14 px.
    for (const auto &state : states) {
        const State s = state.second;
        list.push_back({QStringLiteral("SecondaryWindow/close_alone_dark_%1.png").arg(QLatin1String(state.first)),
                        QSize(16, 16), [s](QImage &image) { paintCloseAlone(image, s, false); }});
    }
    list.push_back({QStringLiteral("CommonIcons/close_alone_light_normal.png"), QSize(14, 14),
                    [](QImage &image) { paintCloseAlone(image, State::Normal, true); }});
    list.push_back({QStringLiteral("CommonIcons/close_alone_light_hover.png"), QSize(14, 14),
                    [](QImage &image) { paintCloseAlone(image, State::Hover, true); }});

    list.push_back({QStringLiteral("Dialog/gray_top.png"), QSize(313, 25), grayTitle});
    list.push_back({QStringLiteral("Dialog/blue_top.png"), QSize(308, 25), [](QImage &image) {
                        paintTitle(image, QColor(240, 246, 252), QColor(219, 232, 245), QColor(190, 210, 230));
                    }});
    list.push_back({QStringLiteral("Dialog/yellow_top.png"), QSize(278, 25), [](QImage &image) {
                        paintTitle(image, QColor(255, 251, 226), QColor(250, 238, 178), QColor(226, 208, 140));
                    }});
    list.push_back({QStringLiteral("Dialog/green_top.png"), QSize(278, 25), [](QImage &image) {
                        paintTitle(image, QColor(96, 184, 80), QColor(62, 152, 46), QColor(48, 128, 36));
                    }});
    list.push_back({QStringLiteral("Dialog/purple_top.png"), QSize(278, 25), [](QImage &image) {
                        paintTitle(image, QColor(176, 56, 146), QColor(142, 24, 112), QColor(118, 16, 92));
                    }});
    list.push_back({QStringLiteral("Dialog/bottom.png"), QSize(278, 41), paintDialogBottom});

    // The menu reuses the main frame's margins with a smaller radius of 3 and strength 55.
    list.push_back({QStringLiteral("Menu/menu.png"), QSize(201, 217),
                    [](QImage &image) { paintWindowShadow(image, 18, 10, 18, 32, 3, 55); }});
    list.push_back({QStringLiteral("ComboBox/ListShadow.png"), QSize(172, 223), [](QImage &image) {
                        // The list rect leaves 7 px left and right, 6 above and 11 below: 158 by
                        // 206 in the 172 by 223 picture. This local rect is separate from the
                        // function's list parameter, which the lambda does not capture.
                        const QRectF list(7, 6, image.width() - 14, image.height() - 17);
                        // The shape is pulled in by one pixel at the sides and bottom but not at
                        // the top; the shadow is offset 2 px down with blur 6.
                        const QPainterPath shape = roundedRect(list.adjusted(1, 0, -1, -1), 3);
                        dropShadow(image, shape, QPointF(0, 2), 6, QColor(0, 0, 0, 60));
                    }});
}

} // namespace art
