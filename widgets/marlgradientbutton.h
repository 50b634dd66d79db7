#pragma once

#include <QPushButton>

#include <memory>

class CMarlGradientButtonPrivate;

// The widget set's push button. The style draws it from gradient pictures
// chosen by its role, which ends in the type it is drawn with: Positive, the
// dark look, for the button that moves forward or confirms, Negative for the
// others. It clicks on Return and Enter and shows its text as a tip when the
// text does not fit.
//
// The dark look marks the button that Return presses. A focused button
// takes Return itself, so while a gradient button has its window's keyboard
// focus it is drawn Positive and the gradient buttons beside it (the other
// children of its parent: a wizard's row, a message's row) are drawn
// Negative. Once the focus is elsewhere, each is drawn with its own type
// again.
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
    // The type the button is drawn with now: its own, unless it or a
    // gradient button beside it has the window's keyboard focus.
    ButtonType drawnType() const;

    // "marl.commonuilibrary.button.gradient." followed by the name of the
    // type it is drawn with.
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
