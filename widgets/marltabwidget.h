#pragma once

#include <QTabWidget>

// A tab widget in the widget set's look (role only).
class CMarlTabWidget : public QTabWidget
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
public:
    explicit CMarlTabWidget(QWidget *parent = nullptr);

    QString qstyleRole() const;

private:
    Q_DISABLE_COPY(CMarlTabWidget)
};
