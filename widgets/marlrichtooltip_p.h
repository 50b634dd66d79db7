/*
 * Private state of CMarlRichToolTip: the link text that linkActivated carries and pointers to the
 * panel's parts, each null by default.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QString>

class CMarlCheckBox;
class CMarlRichToolTip;
class CMarlSecondaryButton;
class QLabel;
class QToolButton;
class QWidget;

class CMarlRichToolTipPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlRichToolTipPrivate(CMarlRichToolTip *tip);

    // Centres the close button on the panel's top-right corner.
    void placeCloseButton();

    // Kept apart from the link button's visible text, which setLinkText sets.
    QString link;
    QWidget *panel = nullptr;
    QLabel *headerLabel = nullptr;
    QLabel *infoLabel = nullptr;
    CMarlSecondaryButton *linkButton = nullptr;
    CMarlCheckBox *checkBox = nullptr;
    QToolButton *closeButton = nullptr;
};
