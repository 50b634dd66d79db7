#pragma once

// Helpers of the drawing tests: a style over a picture root of solid colours
// whose animation and menu state the tests can set, widgets carrying a role,
// and pixel probes.

#include "solidpictureroot.h"
#include "style/marlwindowsstyle.h"
#include "widgets/marlstylevalues.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <memory>

namespace styletest {

// The widget set's Windows style with the state its event filter and busy
// timer keep made settable.
class DrawingStyle : public CMarlWindowsStyle
{
public:
    using CMarlWindowsStyle::CMarlWindowsStyle;
    void setBusyFrame(int frame) { m_busyFrame = frame; }
    void setMenuMousePos(const QPoint &position) { m_menuMousePos = position; }
};

// A widget that publishes the role (without the prefix).
inline std::unique_ptr<QWidget> roleWidget(const QString &role)
{
    auto widget = std::make_unique<QWidget>();
    widget->setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + role));
    return widget;
}

// Paints on a transparent image of the size and returns it as plain ARGB, so
// that pixelColor gives the colours as drawn with their alpha.
inline QImage render(const QSize &size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paint(painter);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// True when the colours agree within the tolerance in every channel; a fully
// transparent pixel matches an invalid expected colour.
inline bool sameColour(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    if (!expected.isValid())
        return actual.alpha() == 0;
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance && qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

inline QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// Number of pixels of the area that have the colour (opaque parts of
// antialiased text have it exactly).
inline int countColour(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 3)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (sameColour(image.pixelColor(x, y), colour, tolerance))
                ++count;
    return count;
}

// Number of pixels of the area that are not fully transparent.
inline int countPainted(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                ++count;
    return count;
}

} // namespace styletest
