/*
 * Private state behind the main title bar: the menu bar, the title label, the four caption tool
 * buttons, the Move and Size actions, the system menu and the layout they sit in, together with
 * the window flags that decide which buttons apply and the set of disabled button ids.
 */
#pragma once

#include "widgets/marlwidgetprivate_p.h"

#include <QPointer>
#include <QSet>
#include <QStyle>

class CMarlMainTitleBar;
class CMarlMenu;
class CMarlTextLabel;
class QAction;
class QHBoxLayout;
class QToolButton;
class QWidget;

class CMarlMainTitleBarPrivate : public CMarlWidgetPrivate
{
public:
    explicit CMarlMainTitleBarPrivate(CMarlMainTitleBar *bar);

    CMarlMainTitleBar *q() const;

    QToolButton *createButton(int id, QStyle::StandardPixmap pixmap, const QString &text);
    QAction *createAction(int id, const QString &text);
    void createSystemMenu();
    // Icons again from the style; with resize, the buttons take the new
    // icons' size.
    void applyIcons(bool resize);
    // The updateButtons of the bar's window state.
    void refresh();

    // A QPointer, so a menu bar destroyed elsewhere reads as null here instead of dangling.
    QPointer<QWidget> menuBar;
    CMarlTextLabel *titleLabel = nullptr;
    Qt::WindowFlags buttonFlags;
    QSet<int> disabledButtons;
    QToolButton *closeButton = nullptr;
    QToolButton *minimizeButton = nullptr;
    QToolButton *maximizeButton = nullptr;
    QToolButton *restoreButton = nullptr;
    QAction *resizeAction = nullptr;
    QAction *moveAction = nullptr;
    QHBoxLayout *layout = nullptr;
    CMarlMenu *systemMenu = nullptr;
};
