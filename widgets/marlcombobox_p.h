/*
 * Private part of the combo box, holding only its hint text.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QString>

class CMarlComboBox;

class CMarlComboBoxPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlComboBoxPrivate(CMarlComboBox *box);

    QString hintText;
};
