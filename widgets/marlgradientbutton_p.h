/*
 * Stores the button's own type, given at construction; drawnType may replace it while the row has
 * focus.
 */
#pragma once

#include "widgets/marlgradientbutton.h"
#include "widgets/marlwidgetprivate_p.h"

class CMarlGradientButtonPrivate : public CMarlWidgetPrivate
{
public:
    CMarlGradientButtonPrivate(CMarlGradientButton *button, CMarlGradientButton::ButtonType type)
        : CMarlWidgetPrivate(button)
        , buttonType(type)
    {
    }

    CMarlGradientButton::ButtonType buttonType;
};
