#include "widgets/actionbutton.h"

#include <QAction>
#include <QMouseEvent>

CActionButton::CActionButton(QWidget *parent)
    : QToolButton(parent)
{
}

QSize CActionButton::sizeHint() const
{
    const QString label = defaultAction() ? defaultAction()->text() : text();
    return fontMetrics().boundingRect(QRect(), Qt::AlignLeft, label).size();
}

void CActionButton::mousePressEvent(QMouseEvent *event)
{
    // The action fires on the press, before the tip it sits in goes away.
    click();
    event->accept();
}
