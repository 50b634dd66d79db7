/*
 * Private data of CMarlSplitter: it adds one style role string to CMarlWidgetPrivate's state.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QString>

class CMarlSplitter;

class CMarlSplitterPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlSplitterPrivate(CMarlSplitter *splitter);

    QString styleRole;
};
