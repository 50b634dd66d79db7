#pragma once

// Drawing kit of the picture generator: the colours of the look, the state
// of a control picture, and helpers for shapes, gradients and soft shadows.

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace art {

// The states a control picture is drawn in.
enum class State { Normal, Hover, Pressed, Disabled, Checked, CheckedHover };

// Colours of the look. They follow the style's colour table, so that the
// pictures and the style's own drawing agree.
namespace colors {
QColor white();
QColor text();          // table entry 16
QColor hint();          // table entry 15
QColor border();        // table entry 1
QColor line();          // table entry 9
QColor light();         // table entry 18
QColor faint();         // table entry 2
QColor accent();        // table entry 6, highlight and link green
QColor accentDark();    // table entry 12
QColor accentLight();   // inactive highlight (124, 195, 112)
QColor accentPale();    // 0xdaeed6
QColor danger();        // failures and removal
QColor info();          // information
} // namespace colors

QColor withAlpha(QColor color, int alpha);
// Mixes a into b: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor &a, const QColor &b, qreal t);

// A transparent image of the size, ready for painting.
QImage newImage(const QSize &size);
// A painter with antialiasing and smooth pixmap transformation on.
void prepare(QPainter &painter);

QPainterPath roundedRect(const QRectF &rect, qreal radius);
// Rounded only at the corners named.
QPainterPath roundedRect(const QRectF &rect, qreal radius, bool topLeft, bool topRight, bool bottomRight,
                         bool bottomLeft);

// Fills a path with a vertical gradient over the rectangle's height.
void fillVertical(QPainter &painter, const QPainterPath &path, const QRectF &span, const QColor &top,
                  const QColor &bottom);
void fillHorizontal(QPainter &painter, const QPainterPath &path, const QRectF &span, const QColor &left,
                    const QColor &right);
// Strokes a path with a pen of the width and colour.
void stroke(QPainter &painter, const QPainterPath &path, const QColor &color, qreal width = 1.0);
// A pen with round caps and joins.
QPen roundPen(const QColor &color, qreal width);
// An "x" of two strokes through the centre, each arm long in both directions.
void paintCross(QPainter &painter, const QPointF &c, qreal arm, const QColor &color, qreal width);

// Blurs the image in place (three box passes, close to a Gaussian of the
// radius); premultiplied ARGB.
void blur(QImage &image, int radius);
// Paints a soft shadow of the path under whatever is painted later.
void dropShadow(QImage &target, const QPainterPath &path, const QPointF &offset, int radius,
                const QColor &color);
// A soft glow around the path (outside only).
void outerGlow(QImage &target, const QPainterPath &path, int radius, const QColor &color);

// Draws text centred in a rectangle with the system's sans family.
void drawText(QPainter &painter, const QRectF &rect, const QString &text, qreal pixelSize, int weight,
              const QColor &color, int flags);

// The application's mark (a green rounded square with a white "M") in the
// box; the window icon and the logos use it.
void paintMark(QImage &image, const QRectF &box);

// One picture of the bundle: its name below the picture folder, its size and
// how to paint it. An icon file is painted once per size of the icon
// (256, 48, 32 and 16 pixels) and the size given is the largest.
struct Picture
{
    QString name;
    QSize size;
    std::function<void(QImage &)> paint;
    bool iconFile = false;
};

using PictureList = std::vector<Picture>;

// The families of pictures, by topic.
void addWindowPictures(PictureList &list);
void addControlPictures(PictureList &list);
void addScrollBarPictures(PictureList &list);
void addProgressPictures(PictureList &list);
void addPanelPictures(PictureList &list);
void addIconPictures(PictureList &list);
void addInstallerPictures(PictureList &list);
// The widget graphics plug-in's pictures (a set of their own).
void addWidgetartPictures(PictureList &list);

} // namespace art
