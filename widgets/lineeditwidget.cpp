#include "widgets/lineeditwidget.h"

#include "widgets/marlmenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QPointer>

CLineEditWidget::CLineEditWidget(QWidget *parent)
    : QLineEdit(parent)
{
    keepHeightToFont();
}

CLineEditWidget::~CLineEditWidget() = default;

void CLineEditWidget::keepHeightToFont()
{
    setMaximumHeight(fontMetrics().height());
}

bool CLineEditWidget::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        keepHeightToFont();
    return QLineEdit::event(event);
}

void CLineEditWidget::contextMenuEvent(QContextMenuEvent *event)
{
    execContextMenu(createStandardContextMenu(), this, event->globalPos(), echoMode());
}

void CLineEditWidget::execContextMenu(QMenu *standardMenu, QWidget *menuParent, const QPoint &globalPos,
                                      QLineEdit::EchoMode echoMode)
{
    // Both menus are guarded: the field (and with it a menu parented to it)
    // may be destroyed while the menu runs its own event loop.
    QPointer<QMenu> standard(standardMenu);
    QPointer<CMarlMenu> menu(new CMarlMenu(menuParent, false));
    menu->setShortcutsVisible(false);

    if (standard) {
        const QString copyText = QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
        const QString cutText = QKeySequence(QKeySequence::Cut).toString(QKeySequence::NativeText);
        const QList<QAction *> actions = standard->actions();
        for (QAction *action : actions) {
            QMenu *sub = action->menu();
            if (sub && qstrcmp(sub->metaObject()->className(), "QUnicodeControlCharacterMenu") == 0) {
                // The sub-menu usually owns its menu action; the guard sees
                // whether deleting the sub-menu took the action with it.
                QPointer<QAction> guard(action);
                standard->removeAction(action);
                delete sub;
                delete guard.data();
                continue;
            }
            menu->addAction(action);
            if (echoMode == QLineEdit::Password
                && ((!copyText.isEmpty() && action->text().contains(copyText, Qt::CaseInsensitive))
                    || (!cutText.isEmpty() && action->text().contains(cutText, Qt::CaseInsensitive))))
                action->setEnabled(false);
        }
    }

    menu->exec(globalPos);

    delete standard.data();
    delete menu.data();
}
