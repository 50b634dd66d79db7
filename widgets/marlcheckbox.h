#pragma once

#include "widgets/marlabstractwrapbutton.h"

#include <memory>

class CMarlCheckBoxPrivate;

// The widget set's check box: a wrap button with the check-box indicator.
// A read-only box is disabled but shows its text in the normal colour.
class CMarlCheckBox : public CMarlAbstractWrapButton
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
public:
    explicit CMarlCheckBox(QWidget *parent = nullptr);
    ~CMarlCheckBox() override;

    // "marl.commonuilibrary.checkbox".
    QString qstyleRole() const;

    // Checks the box exactly for 2 (Qt::Checked); 1 unchecks it.
    void setCheckState(int state);
    // 2 when checked, else 0.
    int checkState() const;

    // Setting read-only disables the box; clearing it does not enable it.
    void setReadOnly(bool readOnly);
    bool readOnly() const;

    void initStyleOption(QStyleOptionButton *option) const override;

signals:
    void stateChanged(int state);

protected:
    int labelIndent() const override;
    QSize indicatorSize() const override;
    int iconLabelSpacing() const override;
    QStyle::PrimitiveElement indicatorElement() const override;
    bool event(QEvent *event) override;

private slots:
    void onToggled(bool checked);

private:
    Q_DISABLE_COPY(CMarlCheckBox)
    std::unique_ptr<CMarlCheckBoxPrivate> d;
};
