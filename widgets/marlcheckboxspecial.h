#pragma once

#include <QCheckBox>

// A plain toolkit check box that the style draws with pictures of its own.
class CMarlCheckBoxSpecial : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
public:
    explicit CMarlCheckBoxSpecial(QWidget *parent = nullptr);
    ~CMarlCheckBoxSpecial() override;

    // "marl.commonuilibrary.checkbox.special".
    QString qstyleRole() const;

private:
    Q_DISABLE_COPY(CMarlCheckBoxSpecial)
};
