/*
 * A QMenu with hover tracking whose shortcut column can be left out of its width: while shortcuts
 * are hidden, sizeHint subtracts the widest shortcut text and one tab's width from the width Qt
 * computes.
 */
#include "widgets/marlmenu.h"

#include "widgets/marlmenu_p.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>

CMarlMenuPrivate::CMarlMenuPrivate(CMarlMenu *menu, bool shortcutsVisible)
    : CMarlWidgetPrivate(menu)
    , shortcutsVisible(shortcutsVisible)
{
}

CMarlMenu::CMarlMenu(QWidget *parent, bool shortcutsVisible)
    : QMenu(parent)
    , d(std::make_unique<CMarlMenuPrivate>(this, shortcutsVisible))
{
    setAttribute(Qt::WA_Hover);
}

CMarlMenu::~CMarlMenu()
{
    d.reset();
}

bool CMarlMenu::shortcutsVisible() const
{
    return d->shortcutsVisible;
}

void CMarlMenu::setShortcutsVisible(bool visible)
{
    d->shortcutsVisible = visible;
}

QSize CMarlMenu::sizeHint() const
{
    QSize hint = QMenu::sizeHint();
    if (d->shortcutsVisible) {
        return hint;
    }
    const QFontMetrics metrics(font());
    int widest = 0;
    const auto menuActions = actions();
    for (const QAction *action : menuActions) {
        // An action's own shortcut counts first; without one, the text after a tab counts, since
        // QMenu shows that part as the shortcut column, so "Open\tCtrl+O" contributes the width of
        // "Ctrl+O".
        if (!action->shortcut().isEmpty()) {
            widest = std::max(widest, metrics.horizontalAdvance(action->shortcut().toString(QKeySequence::PortableText)));
        } else if (action->text().contains(QLatin1Char('\t'))) {
            const QStringList parts = action->text().split(QLatin1Char('\t'));
            if (parts.size() >= 2) {
                widest = std::max(widest, metrics.horizontalAdvance(parts.last()));
            }
        }
    }
    // When no action has shortcut text, the hint stays as QMenu computed it.
    if (widest >= 1) {
        hint.rwidth() -= widest + metrics.horizontalAdvance(QLatin1Char('\t'));
    }
    return hint;
}
