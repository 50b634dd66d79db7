#pragma once

#include "widgets/marldraggabletitlebar.h"
#include "widgets/marlwidgettypes.h"

#include <memory>

class CMarlMainTitleBarPrivate;
class CMarlMenu;
class QAction;
class QToolButton;

// A window caption built from widgets: a menu bar on the left, the title,
// and tool buttons for Minimize, Restore, Maximize and Close on the right,
// with Move and Resize actions and a system menu on a right click. It
// emits the caption button ids, so that it can drive a standard window like
// the caption menu bar does. Which buttons show follows the same rules as
// the caption menu bar.
class CMarlMainTitleBar : public CMarlDraggableTitleBar
{
    Q_OBJECT
public:
    // The caption button ids of the whole widget set.
    enum TitleBarButton {
        Close = MarlTitleBar::Close,
        Minimize = MarlTitleBar::Minimize,
        Maximize = MarlTitleBar::Maximize,
        Restore = MarlTitleBar::Restore,
        Move = MarlTitleBar::Move,
        Size = MarlTitleBar::Size
    };
    Q_ENUM(TitleBarButton)

    // Without a menu bar the title bar makes its own CMarlMenuBar.
    explicit CMarlMainTitleBar(QWidget *parent = nullptr, QWidget *menuBar = nullptr);
    ~CMarlMainTitleBar() override;

    void setTitle(const QString &title);
    QString title() const;

    QWidget *menuBar() const;
    // Replaces (and deletes) the menu bar in place; null removes it.
    void setMenuBar(QWidget *menuBar);

    // The window flags decide which buttons apply (minimise and maximise
    // hints).
    void setButtonFlags(Qt::WindowFlags flags);
    Qt::WindowFlags buttonFlags() const;
    void setButtonEnabled(int buttonId, bool enabled);
    // Shows the buttons that apply to the window state and enables the
    // commands; a blocked window has every command disabled.
    void updateButtons(Qt::WindowStates state, bool blocked);

    // The action of a button id (Move and Size have no button), or null.
    QAction *buttonAction(int buttonId) const;
    // The tool button of Close, Minimize, Maximize or Restore, or null.
    QToolButton *button(int buttonId) const;
    CMarlMenu *systemMenu() const;

    QString qstyleRole() const override;

signals:
    void buttonClicked(int buttonId);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    // Updates the buttons for the current state of the bar's window.
    void onButtonVisibilityChange();

private:
    Q_DISABLE_COPY(CMarlMainTitleBar)
    friend class CMarlMainTitleBarPrivate;
    std::unique_ptr<CMarlMainTitleBarPrivate> d;
};
