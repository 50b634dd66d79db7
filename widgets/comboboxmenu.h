#pragma once

#include <QMenu>

// The menu of a CMarlComboBoxButton. Unless it is a sub-menu it is as wide
// as the combo box's popup would be under its parent; every sub-menu added
// to it takes the same role and is marked as a sub-menu.
class CComboBoxMenu : public QMenu
{
    Q_OBJECT
    Q_PROPERTY(bool subMenu READ subMenu WRITE setSubMenu)
public:
    explicit CComboBoxMenu(QWidget *parent = nullptr);
    ~CComboBoxMenu() override;

    bool subMenu() const;
    void setSubMenu(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void actionEvent(QActionEvent *event) override;

private:
    Q_DISABLE_COPY(CComboBoxMenu)
    bool m_subMenu = false;
};
