#pragma once

#include "widgets/marldraggabletitlebar.h"

#include <memory>

class CMarlDialogTitleBarPrivate;
class QMenu;
class QToolButton;

// The title bar of the widget set's dialogs: a draggable bar with a close
// button at the right, a one-entry system menu on a right click and a colour
// that selects the style's look (through the role) and the close icon.
class CMarlDialogTitleBar : public CMarlDraggableTitleBar
{
    Q_OBJECT
    Q_PROPERTY(Color color READ color WRITE setColor)
public:
    enum Color { Gray = 0, Purple = 1, Blue = 2, Yellow = 3, Green = 4 };
    Q_ENUM(Color)

    explicit CMarlDialogTitleBar(QWidget *parent = nullptr);
    ~CMarlDialogTitleBar() override;

    void setColor(Color color);
    Color color() const;

    QString qstyleRole() const override;

    QToolButton *closeButton() const;
    QMenu *systemMenu() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlDialogTitleBar)
    friend class CMarlDialogTitleBarPrivate;
    std::unique_ptr<CMarlDialogTitleBarPrivate> d;
};
