#pragma once

#include "widgets/marlwidgetprivate_p.h"

class CMarlItemList;
class CMarlItemListModel;
class CMarlItemListView;
struct MarlListItem;

class CMarlItemListPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlItemListPrivate(CMarlItemList *list);
    // Builds the children once the public object holds this part, so that
    // the events their creation sends find it.
    void init();

    CMarlItemList *q() const;
    // Takes the entry of a row out of the model, reports it and frees it.
    void removeRow(int row);
    // Applies the fixed row height, or the contents' heights, to the rows.
    void applyRowHeight();

    CMarlItemListModel *model = nullptr;
    CMarlItemListView *view = nullptr;
    int rowHeight = -1;     // -1: rows follow their contents
};
