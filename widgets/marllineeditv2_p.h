#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QMetaObject>
#include <QString>

class CMarlLineEditV2;
class QLabel;
class QSize;
class QToolButton;

class CMarlLineEditV2Private : public CMarlWidgetPrivate
{
public:
    explicit CMarlLineEditV2Private(CMarlLineEditV2 *edit);
    // Builds the children once the public object holds this part, so that
    // the events their creation sends find it.
    void init();

    CMarlLineEditV2 *q() const;
    void retranslate();
    // Places the clear button and the search icon inside the field.
    void placeChildren();
    QSize adjustedHint(QSize hint) const;

    QLabel *searchIcon = nullptr;
    QToolButton *clearButton = nullptr;
    bool iconAutoHide = false;
    QString guideText;
    bool filterLook = false;
    bool preEdit = false;           // an input method is composing text
    QMetaObject::Connection autoHideConnection;
};
