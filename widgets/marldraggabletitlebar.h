#pragma once

#include <QWidget>

#include <memory>

class CMarlDraggableTitleBarPrivate;

// A fixed-height strip drawn by the style as a title bar (by its role); a
// left drag moves the window it belongs to through the window manager's
// move. The bar must be a direct child of its window to move it.
class CMarlDraggableTitleBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
public:
    explicit CMarlDraggableTitleBar(QWidget *parent = nullptr);
    ~CMarlDraggableTitleBar() override;

    virtual QString qstyleRole() const;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlDraggableTitleBar)
    std::unique_ptr<CMarlDraggableTitleBarPrivate> d;
};
