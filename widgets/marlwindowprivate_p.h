#pragma once

#include "widgets/marlwidgetprivate_p.h"

class QWidget;

// Common base of the private parts of the two top-level window classes,
// CMarlStandardWindow and CMarlDialog.
class CMarlWindowPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlWindowPrivate(QWidget *window);
    ~CMarlWindowPrivate() override;

    QWidget *window() const;
};
