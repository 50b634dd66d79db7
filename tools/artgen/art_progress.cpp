// Progress bars (plain, phased, music), the busy stripes and the wait
// animation frames.

#include "artkit.h"

#include <QPainter>
#include <QtMath>

namespace art {

namespace {

// The bar's channel inside the 19-pixel V2 pictures: the style lays the busy
// stripes over rows 5 to 13, so the channel spans rows 4 to 14.
constexpr qreal kChannelTop = 4;
constexpr qreal kChannelHeight = 11;

void fillGreen(QPainter &painter, const QPainterPath &shape, const QRectF &span)
{
    QLinearGradient gradient(span.topLeft(), span.bottomLeft());
    gradient.setColorAt(0, QColor(116, 202, 98));
    gradient.setColorAt(0.5, QColor(80, 176, 62));
    gradient.setColorAt(1, QColor(58, 150, 42));
    painter.fillPath(shape, gradient);
}

void paintV2Background(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF outer(0.5, kChannelTop - 0.5, image.width() - 1, kChannelHeight + 1);
    const QPainterPath shape = roundedRect(outer, outer.height() / 2);
    // A white line under the groove sets it into the surface.
    stroke(painter, shape.translated(0, 1), QColor(255, 255, 255, 200));
    fillVertical(painter, shape, outer, QColor(226, 226, 227), QColor(240, 240, 241));
    painter.save();
    painter.setClipPath(shape);
    QLinearGradient shade(outer.topLeft(), outer.topLeft() + QPointF(0, 3));
    shade.setColorAt(0, QColor(0, 0, 0, 26));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(outer, shade);
    painter.restore();
    stroke(painter, shape, QColor(196, 197, 195));
}

void paintV2Fill(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF channel(1, kChannelTop, image.width() - 2, kChannelHeight);
    const QPainterPath shape = roundedRect(channel, channel.height() / 2);
    fillGreen(painter, shape, channel);
    painter.setClipPath(shape);
    painter.setPen(QColor(255, 255, 255, 90));
    painter.drawLine(QPointF(channel.left() + 4, channel.top() + 1.5), QPointF(channel.right() - 4, channel.top() + 1.5));
}

// The rounded end that the style draws just after the cut end of the fill.
void paintV2FillCap(QImage &image)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF channel(-12, kChannelTop, 12 + image.width() - 0.5, kChannelHeight);
    const QPainterPath shape = roundedRect(channel, channel.height() / 2);
    fillGreen(painter, shape, channel);
    painter.setClipPath(shape);
    painter.setPen(QColor(255, 255, 255, 90));
    painter.drawLine(QPointF(0, channel.top() + 1.5), QPointF(image.width() - 4, channel.top() + 1.5));
}

// Diagonal light stripes that tile along the bar: the period divides the
// picture's width.
void paintStripes(QImage &image, int period, int alpha)
{
    QPainter painter(&image);
    prepare(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, alpha));
    const int h = image.height();
    for (int x = -2 * period; x < image.width() + 2 * period; x += period) {
        QPolygonF band({QPointF(x, h), QPointF(x + period / 2.0, h), QPointF(x + period / 2.0 + h, 0),
                        QPointF(x + h, 0)});
        painter.drawPolygon(band);
    }
}

void paintSimpleBar(QImage &image, bool filled)
{
    QPainter painter(&image);
    prepare(painter);
    const QRectF box(0.5, 0.5, image.width() - 1, image.height() - 1);
    const QPainterPath shape = roundedRect(box, 3.5);
    if (filled) {
        fillGreen(painter, shape, box);
        stroke(painter, shape, QColor(52, 136, 38, 160));
    } else {
        fillVertical(painter, shape, box, QColor(226, 226, 227), QColor(242, 242, 243));
        stroke(painter, shape, QColor(196, 197, 195));
    }
}

// One slice of the phased bar, 1 x 8. The end slices are gaps: left to right
// the left slice leads each phase, right to left the right slice does, so a
// clear column separates neighbouring phases in both directions.
void paintPhaseSlice(QImage &image, const QColor &top, const QColor &bottom, bool gap)
{
    if (gap)
        return;
    QPainter painter(&image);
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        QColor c = mix(top, bottom, qreal(y) / (h - 1));
        if (y == 0)
            c = c.lighter(108);
        if (y == h - 1)
            c = c.darker(108);
        painter.setPen(c);
        painter.drawPoint(0, y);
    }
}

// A ring of eight dots; the head moves by one dot per frame and a fading
// tail follows it.
void paintWaitFrame(QImage &image, int frame)
{
    QPainter painter(&image);
    prepare(painter);
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const qreal ringRadius = 7.2;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        // Distance behind the head, 0 for the head itself.
        const int age = (frame - i + 8) % 8;
        const qreal angle = qDegreesToRadians(-90.0 + i * 45.0);
        const QPointF p = centre + QPointF(std::cos(angle), std::sin(angle)) * ringRadius;
        const qreal t = age / 7.0;
        const QColor color = mix(colors::accent(), QColor(210, 212, 209), std::min(1.0, t * 1.6));
        const qreal r = 2.5 - 0.9 * t;
        painter.setBrush(color);
        painter.drawEllipse(p, r, r);
    }
}

} // namespace

void addProgressPictures(PictureList &list)
{
    list.push_back({QStringLiteral("ProgressBar/ProgressBarV2_bg.png"), QSize(219, 19), paintV2Background});
    list.push_back({QStringLiteral("ProgressBar/ProgressBarV2_fill.png"), QSize(219, 19), paintV2Fill});
    list.push_back({QStringLiteral("ProgressBar/ProgressBarV2_fillcap.png"), QSize(6, 19), paintV2FillCap});
    list.push_back({QStringLiteral("ProgressBar/ProgressBarV2_busy.png"), QSize(32, 9),
                    [](QImage &image) { paintStripes(image, 16, 70); }});
    list.push_back({QStringLiteral("ProgressBar/progbar_bg.png"), QSize(9, 9),
                    [](QImage &image) { paintSimpleBar(image, false); }});
    list.push_back({QStringLiteral("ProgressBar/progbar_progress.png"), QSize(9, 9),
                    [](QImage &image) { paintSimpleBar(image, true); }});
    list.push_back({QStringLiteral("ProgressBar/progbar_busy_pattern.png"), QSize(14, 9),
                    [](QImage &image) { paintStripes(image, 14, 80); }});

    struct Phase
    {
        const char *name;
        QColor top;
        QColor bottom;
    };
    const Phase phases[] = {
        {"Past", QColor(104, 192, 86), QColor(64, 156, 48)},
        {"CurrentDark", QColor(70, 150, 54), QColor(40, 116, 28)},
        {"CurrentLight", QColor(164, 216, 152), QColor(124, 195, 112)},
        {"Future", QColor(226, 226, 227), QColor(210, 210, 211)},
    };
    const char *slices[] = {"left", "middle", "right"};
    for (const Phase &phase : phases) {
        for (const char *slice : slices) {
            const QColor top = phase.top;
            const QColor bottom = phase.bottom;
            const bool gap = QLatin1String(slice) != QLatin1String("middle");
            list.push_back({QStringLiteral("PhasedProgressBar/%1_%2.png")
                                .arg(QLatin1String(phase.name), QLatin1String(slice)),
                            QSize(1, 8), [top, bottom, gap](QImage &image) { paintPhaseSlice(image, top, bottom, gap); }});
        }
    }

    list.push_back({QStringLiteral("Music/music_player_progress_bg.png"), QSize(6, 6), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        painter.fillPath(roundedRect(QRectF(0, 1, 6, 4), 2), QColor(218, 218, 219));
                    }});
    list.push_back({QStringLiteral("Music/music_player_progress_fill.png"), QSize(6, 6), [](QImage &image) {
                        QPainter painter(&image);
                        prepare(painter);
                        painter.fillPath(roundedRect(QRectF(0, 1, 6, 4), 2), colors::accent());
                    }});

    for (int frame = 0; frame < 8; ++frame) {
        list.push_back({QStringLiteral("WaitAnimation/progress%1.png").arg(frame), QSize(22, 22),
                        [frame](QImage &image) { paintWaitFrame(image, frame); }});
    }
}

} // namespace art
