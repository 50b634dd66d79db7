#pragma once

#include "widgets/marlcheckbox.h"
#include "widgets/marlwidgetprivate_p.h"

#include <QPalette>

class CMarlCheckBoxPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlCheckBoxPrivate(CMarlCheckBox *box)
        : CMarlWidgetPrivate(box)
        , rememberedPalette(box->palette())
    {
    }

    // The remembered palette with the Active and Disabled button-text
    // colours of palette swapped, so that a disabled read-only box shows its
    // text in the normal colour.
    QPalette readOnlyPalette(const QPalette &palette) const;
    // Sets a palette of the box's own making without taking it as the
    // palette to remember.
    void applyOwnPalette(const QPalette &palette);

    bool readOnly = false;
    QPalette rememberedPalette;
    bool applyingOwnPalette = false;
};
