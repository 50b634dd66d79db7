#pragma once

#include "widgets/marlwindowprivate_p.h"

#include <QPointer>
#include <QRect>

class CLayerWidget;
class CMarlCaptionMenuBar;
class CMarlResizeFrame;
class CMarlStandardWindow;
class QSizeGrip;

class CMarlStandardWindowPrivate : public CMarlWindowPrivate
{
public:
    explicit CMarlStandardWindowPrivate(CMarlStandardWindow *window);

    CMarlStandardWindow *q() const;

    void updateMask();
    // The area below the caption that the dimming layer covers.
    QRect layerGeometry() const;
    void placeSizeGrip();
    // A maximised window covers the work area of its screen (never the
    // panels); leaving the maximised state returns to the normal geometry
    // when nobody else (the window manager) has done so.
    void followWorkArea(Qt::WindowStates oldState);
    // The window manager's interactive move or resize; nothing while
    // minimised or maximised.
    void startSystemMove();
    void startSystemResize();

    QPointer<QSizeGrip> sizeGrip;
    QPointer<CMarlResizeFrame> resizeFrame;
    QPointer<CLayerWidget> layer;
    QPointer<CMarlCaptionMenuBar> caption;
    QRect appliedWorkArea;
    QRect restoreGeometry;
};
