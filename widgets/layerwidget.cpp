/*
 * Fills its whole area with black at alpha 60 of 255, darkening what lies behind it.
 */
#include "widgets/layerwidget.h"

#include <QPainter>

namespace {
constexpr int DimAlpha = 60;
}

CLayerWidget::CLayerWidget(QWidget *parent)
    : QWidget(parent)
{
}

void CLayerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, DimAlpha));
}
