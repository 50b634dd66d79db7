#pragma once

#include "widgets/marlwidgetprivate_p.h"

class CMarlOptionGroup;
class QHBoxLayout;
class QPushButton;

class CMarlOptionGroupPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlOptionGroupPrivate(CMarlOptionGroup *group);
    // Builds the children once the public object holds this part, so that
    // the events their creation sends find it.
    void init();

    CMarlOptionGroup *q() const;
    QPushButton *segment(int index) const;
    QPushButton *checkedSegment() const;
    // Appends a segment with the middle role.
    void appendSegment();

    // Holds the segments; segment i is the widget of layout item i. Each
    // segment's click is turned into its index by a connection of its own.
    QHBoxLayout *layout = nullptr;
};
