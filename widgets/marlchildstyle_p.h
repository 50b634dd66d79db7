#pragma once

#include <QEvent>
#include <QWidget>

// Composite widgets of the widget set hand a style of their own to their
// children: to a child when it is added and to every descendant when the
// style changes. The toolkit passes an explicitly set style on only through
// style sheets.
inline void marlShareOwnStyle(QWidget *owner, QEvent *event)
{
    if (!owner->testAttribute(Qt::WA_SetStyle))
        return;
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child && child->isWidgetType())
            static_cast<QWidget *>(child)->setStyle(owner->style());
    } else if (event->type() == QEvent::StyleChange) {
        const QList<QWidget *> descendants = owner->findChildren<QWidget *>();
        for (QWidget *descendant : descendants) {
            if (descendant->style() != owner->style())
                descendant->setStyle(owner->style());
        }
    }
}
