#pragma once

#include "widgets/marlwindowprivate_p.h"

#include <QPointer>

class CMarlDialog;
class CMarlDialogTitleBar;
class QFrame;
class QWidget;

class CMarlDialogPrivate : public CMarlWindowPrivate
{
public:
    explicit CMarlDialogPrivate(CMarlDialog *dialog);

    CMarlDialog *q() const;

    // The first title bar among the dialog's descendants, not stored.
    CMarlDialogTitleBar *findTitleBar() const;
    // The window the dialog centres on, or null.
    QWidget *referenceWindow() const;
    void centre();

    QPointer<QWidget> contentFrame;
    QPointer<QWidget> bottomFrame;
    QPointer<CMarlDialogTitleBar> titleBar;
};
