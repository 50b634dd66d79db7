/*
 * Holds the restore tip's child widgets, its slide time line, the stay timer and the base position
 * that onMoved offsets the window from.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QBasicTimer>

class CMarlRestoreToolTip;
class QLabel;
class QTimeLine;
class QToolButton;

class CMarlRestoreToolTipPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlRestoreToolTipPrivate(CMarlRestoreToolTip *tip);

    QLabel *textLabel = nullptr;
    QToolButton *closeButton = nullptr;
    QTimeLine *timeLine = nullptr;
    QBasicTimer stayTimer;
    // Resting place of the window's top-left corner.
    int baseX = 0;
    int baseY = 0;
};
