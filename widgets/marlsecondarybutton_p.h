#pragma once

#include "widgets/marlsecondarybutton.h"
#include "widgets/marlwidgetprivate_p.h"

#include <QIcon>
#include <QSize>

class CMarlSecondaryButtonPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlSecondaryButtonPrivate(CMarlSecondaryButton *button);

    CMarlSecondaryButton *q() const;

    // The style icon with the button's own icon drawn centred over its
    // picture for one mode and state.
    QIcon composedIcon(QIcon::Mode mode, QIcon::State state) const;

    CMarlSecondaryButton::iconType buttonType = CMarlSecondaryButton::UserDefined;
    QIcon styleIcon;
    QSize styleIconSize = QSize(-1, -1);
    bool invertedLook = false;
};
