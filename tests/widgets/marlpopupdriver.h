#pragma once

// Drives a modal pop-up menu from inside its own event loop: as soon as a
// menu is the active pop-up, the callback gets it and chooses an action or
// closes it. The driver remembers which menu it saw and what it offered.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>

class CPopupDriver : public QObject
{
public:
    explicit CPopupDriver(std::function<void(QMenu *)> onPopup = {})
        : m_onPopup(std::move(onPopup))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            m_timer.stop();
            seen = menu;
            ++popups;
            position = menu->pos();
            const QList<QAction *> offered = menu->actions();
            for (QAction *action : offered) {
                actionTexts.append(action->text());
                actionEnabled.append(action->isEnabled());
            }
            if (m_onPopup)
                m_onPopup(menu);
            else
                menu->close();
        });
        m_timer.start();
    }

    // Chooses an action as a user would: highlight it and press Return.
    static void choose(QMenu *menu, QAction *action)
    {
        menu->setActiveAction(action);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
    }

    // The offered action whose text contains part, or -1.
    int indexOf(const QString &part) const
    {
        for (int i = 0; i < actionTexts.size(); ++i) {
            if (actionTexts.at(i).contains(part, Qt::CaseInsensitive))
                return i;
        }
        return -1;
    }

    QPointer<QMenu> seen;
    int popups = 0;
    QPoint position;
    QStringList actionTexts;
    QList<bool> actionEnabled;

private:
    std::function<void(QMenu *)> m_onPopup;
    QTimer m_timer;
};
