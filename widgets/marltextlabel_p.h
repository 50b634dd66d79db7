#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QString>

class CMarlTextLabelPrivate : public CMarlWidgetPrivate
{
public:
    using CMarlWidgetPrivate::CMarlWidgetPrivate;

    // The text measured: "XXXX" while the label's own text is empty.
    QString measuredText() const { return text.isEmpty() ? QStringLiteral("XXXX") : text; }

    QString text;
    bool fade = false;
    bool shadow = false;
    bool fadeTextToolTip = false;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double opacity = 1.0;
};
