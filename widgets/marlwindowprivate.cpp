/*
 * Keeps the window as the private part's owner and hands it back as a QWidget.
 */
#include "widgets/marlwindowprivate_p.h"

#include <QWidget>

CMarlWindowPrivate::CMarlWindowPrivate(QWidget *window)
    : CMarlWidgetPrivate(window)
{
}

CMarlWindowPrivate::~CMarlWindowPrivate() = default;

QWidget *CMarlWindowPrivate::window() const
{
    return static_cast<QWidget *>(q_ptr);
}
