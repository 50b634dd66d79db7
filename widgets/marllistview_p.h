/*
 * Private part of CMarlListView: holds the stripe height and switch that its setters write and
 * paints the stripes.
 */
#pragma once

#include "widgets/marllistview.h"
#include "widgets/marlwidgetprivate_p.h"

class CMarlListViewPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlListViewPrivate(CMarlListView *view)
        : CMarlWidgetPrivate(view)
    {
    }

    CMarlListView *q() const { return static_cast<CMarlListView *>(q_ptr); }

    void paintPermanentRows();

    quint32 permanentRowHeight = 40;
    bool permanentRowsEnabled = false;
};
