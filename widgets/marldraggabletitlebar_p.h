/*
 * Holds a draggable title bar's drag flag and the last cursor position in global coordinates.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QPoint>

class CMarlDraggableTitleBar;

class CMarlDraggableTitleBarPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlDraggableTitleBarPrivate(CMarlDraggableTitleBar *bar);

    QPoint lastGlobalPos;
    bool dragging = false;
};
