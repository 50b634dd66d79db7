#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QPointer>

class CMarlMainToolBar;
class CMarlMainWindow;
class CMarlSplitter;
class QFrame;

class CMarlMainWindowPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlMainWindowPrivate(CMarlMainWindow *window);

    // The first splitter handle stops short of the bottom of the content.
    void updateSplitterHandleMask();

    QPointer<CMarlMainToolBar> toolBar;
    QPointer<QFrame> bottomBar;
    QPointer<CMarlSplitter> splitter;
};
