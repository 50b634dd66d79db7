/*
 * Declares the radio button, whose overrides supply the metrics and indicator element that the
 * wrap button base asks for.
 */
#pragma once

#include "widgets/marlabstractwrapbutton.h"

// The widget set's radio button: an auto-exclusive wrap button with the
// radio indicator.
class CMarlRadioButton : public CMarlAbstractWrapButton
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
public:
    explicit CMarlRadioButton(QWidget *parent = nullptr);
    explicit CMarlRadioButton(const QString &text, QWidget *parent = nullptr);
    ~CMarlRadioButton() override;

    // "marl.commonuilibrary.radiobutton".
    QString qstyleRole() const;

protected:
    // Each override reads the current style on every call, so its values follow a style change.
    int labelIndent() const override;
    QSize indicatorSize() const override;
    int iconLabelSpacing() const override;
    QStyle::PrimitiveElement indicatorElement() const override;

private:
    Q_DISABLE_COPY(CMarlRadioButton)
    void init();
};
