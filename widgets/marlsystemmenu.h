#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QMenu;

// A small system-menu icon button: a click pops its menu up below it, a
// second click within the double-click interval (or a double click) reports
// doubleClicked() instead.
class CMarlSystemMenu : public QWidget
{
    Q_OBJECT
public:
    explicit CMarlSystemMenu(QWidget *parent = nullptr);
    ~CMarlSystemMenu() override;

    void setMenu(QMenu *menu);
    QMenu *menu() const;

signals:
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlSystemMenu)

    QPointer<QMenu> m_menu;
    // Started at the last click that opened the menu; invalid before.
    QElapsedTimer m_lastClick;
};
