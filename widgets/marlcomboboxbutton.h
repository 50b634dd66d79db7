#pragma once

#include <QAbstractButton>

#include <memory>

class CComboBoxMenu;
class CMarlComboBoxButtonPrivate;
class QStyleOptionComboBox;

// A button drawn as a combo box that pops up a menu of actions below itself.
// The application adds the actions to menu(); choosing one copies its text
// to the button while textAutoUpdate is on. Mouse presses open the menu and
// never click the button.
class CMarlComboBoxButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(bool textAutoUpdate READ textAutoUpdate WRITE setTextAutoUpdate)
public:
    explicit CMarlComboBoxButton(QWidget *parent = nullptr);
    ~CMarlComboBoxButton() override;

    // "marl.commonuilibrary.button.combomenu".
    QString qstyleRole() const;

    CComboBoxMenu *menu() const;

    bool textAutoUpdate() const;
    void setTextAutoUpdate(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlComboBoxButton)
    void initStyleOption(QStyleOptionComboBox *option) const;
    QSize sizeForText(const QString &text) const;

    std::unique_ptr<CMarlComboBoxButtonPrivate> d;
};
