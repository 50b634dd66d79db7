#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QPixmap>

class CMarlPopupWidget;
class CTipWindowShape;
class CWindowFadeEffect;
class QWidget;

class CMarlPopupWidgetPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlPopupWidgetPrivate(CMarlPopupWidget *popup);

    // True while a fade runs or is being started: its opacities are not the
    // caller's and are neither saved nor replaced.
    bool fading() const;
    void startFade(bool forward);

    QWidget *contentWidget = nullptr;
    QPixmap background;
    int borderLeft = 0;
    int borderTop = 0;
    int borderRight = 0;
    int borderBottom = 0;
    double savedOpacity = 1.0;
    CWindowFadeEffect *fadeEffect = nullptr;
    bool fadeStarting = false;
    // Only for a pop-up that is a window of its own.
    CTipWindowShape *shape = nullptr;
};
