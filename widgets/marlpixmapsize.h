#pragma once

#include <QSize>
#include <QStyle>

class QWidget;

// The size of the current style's picture for a standard pixmap, as the
// widget set's icon buttons are sized. A style that lacks the picture (a null
// pixmap) still gives a usable size: the first size of its standard icon, or
// else the style's small icon size. Never negative.
QSize marlStandardPixmapSize(const QStyle *style, QStyle::StandardPixmap pixmap, const QWidget *widget);
