/*
 * Storage for CMarlSlider's two end pictures; presses ignore a null one.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QPixmap>

class CMarlSlider;

class CMarlSliderPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlSliderPrivate(CMarlSlider *slider);

    QPixmap minimumIcon;
    QPixmap maximumIcon;
};
