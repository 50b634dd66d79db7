#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QList>
#include <QPixmap>
#include <QTimer>

class CMarlAnimationWidget;

class CMarlAnimationWidgetPrivate : public CMarlWidgetPrivate
{
public:
    CMarlAnimationWidgetPrivate(CMarlAnimationWidget *widget, const QList<QPixmap> &frames);

    CMarlAnimationWidget *q() const;

    // Fills the empty list with the current style's wait animation.
    void loadDefaultFrames();
    int frameInterval() const;

    QList<QPixmap> frames;
    int frameRate = 12;
    int currentFrame = 0;
    // Owned here rather than by the widget, so that it never shows up among
    // the widget's children.
    QTimer frameTimer;
};
