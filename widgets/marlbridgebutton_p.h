#pragma once

#include "widgets/marlwidgetprivate_p.h"

class CMarlBridgeButton;
class CPixmapBouncer;
class QTimeLine;

class CMarlBridgeButtonPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlBridgeButtonPrivate(CMarlBridgeButton *button);

    CPixmapBouncer *bouncer = nullptr;
    QTimeLine *timeLine = nullptr;
    // Painter opacity of the button; follows the bounce while checked.
    double opacity = 1.0;
};
