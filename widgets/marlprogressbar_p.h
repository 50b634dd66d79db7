#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QTimer>

class CMarlProgressBar;

class CMarlProgressBarPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlProgressBarPrivate(CMarlProgressBar *bar);

    // Measures the quiet time since the last value change; nothing is
    // connected to its expiry: an expired timer with a positive interval
    // is the busy state.
    QTimer busyTimer;
};
