#pragma once

#include "widgets/marlwidgetprivate_p.h"

class CComboBoxMenu;
class CMarlComboBoxButton;

class CMarlComboBoxButtonPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlComboBoxButtonPrivate(CMarlComboBoxButton *button);
    // Builds the children once the public object holds this part, so that
    // the events their creation sends find it.
    void init();

    bool textAutoUpdate = true;
    CComboBoxMenu *menu = nullptr;  // child of the button
};
