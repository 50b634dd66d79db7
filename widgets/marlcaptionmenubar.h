#pragma once

#include <QMenuBar>

#include <memory>

class CMarlCaptionMenuBarPrivate;
class CMarlMenu;

// The caption of the frameless standard window: a menu bar that also draws
// the window title and the caption buttons (Close, Maximize, Restore,
// Minimize) at its outer edge, drags the window, maximises or restores it on
// a double click and offers the system menu on a right click. The buttons
// emit the caption button ids of MarlTitleBar::Button.
class CMarlCaptionMenuBar : public QMenuBar
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
public:
    explicit CMarlCaptionMenuBar(QWidget *parent = nullptr);
    ~CMarlCaptionMenuBar() override;

    // The window flags decide which buttons apply (minimise and maximise
    // hints).
    void setButtonFlags(Qt::WindowFlags flags);
    Qt::WindowFlags buttonFlags() const;

    // Shown on the next paint.
    void setTitle(const QString &title);
    QString title() const;

    void setButtonEnabled(int buttonId, bool enabled);
    // Decides which buttons show and which actions are enabled for the
    // window state; a blocked window has every action disabled.
    void updateButtons(Qt::WindowStates state, bool blocked);

    // A new menu (owned by the caller) with the applicable actions: Restore,
    // Move, Size, Minimize, Maximize, a separator and Close.
    CMarlMenu *createSystemMenu();

    // The action behind a button id, or null.
    QAction *buttonAction(int buttonId) const;
    // The buttons drawn in the caption, outermost first, with their places.
    QList<QPair<int, QRect>> buttonRects() const;

    QString qstyleRole() const;

signals:
    void buttonClicked(int buttonId);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlCaptionMenuBar)
    friend class CMarlCaptionMenuBarPrivate;
    std::unique_ptr<CMarlCaptionMenuBarPrivate> d;
};
