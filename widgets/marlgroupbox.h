#pragma once

#include <QGroupBox>

// A group box in the widget set's look (role and header font role).
class CMarlGroupBox : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
public:
    explicit CMarlGroupBox(QWidget *parent = nullptr);

    QString qstyleRole() const;

private:
    Q_DISABLE_COPY(CMarlGroupBox)
};
