/*
 * Finds a standard pixmap's size by trying the style's pixmap, then its icon's first available
 * size, then the small icon metric.
 */
#include "widgets/marlpixmapsize.h"

#include <QIcon>
#include <QPixmap>

QSize marlStandardPixmapSize(const QStyle *style, QStyle::StandardPixmap pixmap, const QWidget *widget)
{
    // Without a style the size is 0 by 0.
    if (!style) {
        return QSize(0, 0);
    }
    const QSize size = style->standardPixmap(pixmap, nullptr, widget).size();
    if (!size.isEmpty()) {
        return size;
    }
    const QList<QSize> sizes = style->standardIcon(pixmap, nullptr, widget).availableSizes();
    if (!sizes.isEmpty() && !sizes.first().isEmpty()) {
        return sizes.first();
    }
    const int extent = qMax(0, style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget));
    return QSize(extent, extent);
}
