#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QBasicTimer>
#include <QMap>

class CActionButton;
class CMarlActionToolTip;
class CWindowFadeEffect;
class QAction;
class QHBoxLayout;

class CMarlActionToolTipPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlActionToolTipPrivate(CMarlActionToolTip *tip);

    CMarlActionToolTip *q() const;

    // Fades out or hides, as enabled.
    void dismiss();
    // Fixes the tip's width to its visible buttons.
    void updateWidth();

    bool fadeInEnabled = true;
    bool fadeOutEnabled = true;
    CWindowFadeEffect *fadeEffect = nullptr;
    int timeout = 0;
    QBasicTimer hideTimer;
    QHBoxLayout *layout = nullptr;
    QMap<QAction *, CActionButton *> buttons;
};
