/*
 * Guarded pointers to the menu and the current action, which the button does not own; each reads
 * as null once destroyed.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

class CMarlMenuButton;

class CMarlMenuButtonPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlMenuButtonPrivate(CMarlMenuButton *button);

    QPointer<QAction> currentAction;
    QPointer<QMenu> menu;
};
