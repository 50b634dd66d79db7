#pragma once

#include <QMenu>

#include <memory>

class CMarlMenuPrivate;

// The widget set's menu: system menus and context menus. Without visible
// shortcuts it is as narrow as if its actions had none.
class CMarlMenu : public QMenu
{
    Q_OBJECT
    Q_PROPERTY(bool shortcutsVisible READ shortcutsVisible WRITE setShortcutsVisible)
public:
    explicit CMarlMenu(QWidget *parent = nullptr, bool shortcutsVisible = true);
    ~CMarlMenu() override;

    bool shortcutsVisible() const;
    void setShortcutsVisible(bool visible);

    QSize sizeHint() const override;

private:
    Q_DISABLE_COPY(CMarlMenu)
    std::unique_ptr<CMarlMenuPrivate> d;
};
