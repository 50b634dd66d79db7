/*
 * Holds the menu's one setting: whether shortcuts count toward its width.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

class CMarlMenu;

class CMarlMenuPrivate : public CMarlWidgetPrivate
{
public:
    CMarlMenuPrivate(CMarlMenu *menu, bool shortcutsVisible);

    bool shortcutsVisible;
};
