#pragma once

#include <QPushButton>

#include <memory>

class CMarlGradientButtonPrivate;

// The widget set's push button. The style draws it from gradient pictures
// chosen by its role, which ends in its type: Positive for the button that
// moves forward or confirms, Negative for the others. It clicks on Return and
// Enter and shows its text as a tip when the text does not fit.
class CMarlGradientButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(ButtonType buttonType READ buttonType WRITE setButtonType)
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
public:
    enum ButtonType {
        Positive = 0,
        Negative = 1
    };
    Q_ENUM(ButtonType)

    explicit CMarlGradientButton(QWidget *parent = nullptr, ButtonType type = Positive);
    ~CMarlGradientButton() override;

    void setButtonType(ButtonType type);
    ButtonType buttonType() const;

    // "marl.commonuilibrary.button.gradient." followed by the type's name.
    QString qstyleRole() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlGradientButton)
    std::unique_ptr<CMarlGradientButtonPrivate> d;
};
