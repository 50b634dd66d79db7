#pragma once

#include <QToolBar>

// The main application window's tool bar. It offers no context menu (the
// main window's menu of tool bars included).
class CMarlMainToolBar : public QToolBar
{
public:
    explicit CMarlMainToolBar(QWidget *parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlMainToolBar)
};
