#pragma once

#include <QWidget>

#include <memory>

class CMarlMenuButtonPrivate;
class QAction;
class QMenu;

// A small selector that shows the text of the current action of a menu with
// a drop-down arrow. A left click pops the menu up centred over the button;
// the chosen action becomes the current one. The button owns neither the
// menu nor the actions; both are forgotten when they are destroyed.
class CMarlMenuButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
public:
    explicit CMarlMenuButton(QWidget *parent = nullptr);
    ~CMarlMenuButton() override;

    // "marl.commonuilibrary.button.menu".
    QString qstyleRole() const;

    // A menu with actions makes its first action the current one.
    void setMenu(QMenu *menu);
    QMenu *menu() const;
    // Changes the shown action without emitting anything.
    void setCurrentAction(QAction *action);
    QAction *currentAction() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void aboutToPopup();
    void selectionChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlMenuButton)
    std::unique_ptr<CMarlMenuButtonPrivate> d;
};
