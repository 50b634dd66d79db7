#pragma once

#include "widgets/marlphasedprogressbar.h"
#include "widgets/marlwidgetprivate_p.h"

#include <QMap>
#include <QString>

class CMarlPhasedProgressBarPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlPhasedProgressBarPrivate(CMarlPhasedProgressBar *bar)
        : CMarlWidgetPrivate(bar)
    {
    }

    CMarlPhasedProgressBar *q() const { return static_cast<CMarlPhasedProgressBar *>(q_ptr); }

    // Measures the widest phase text in the bar's current font and asks
    // layouts for new size hints. Size hints only read the cached width.
    void measurePhaseTexts();

    QMap<int, QString> phaseTexts;
    CMarlPhasedProgressBar::Color color = CMarlPhasedProgressBar::Light;
    int widestPhaseWidth = 0;
};
