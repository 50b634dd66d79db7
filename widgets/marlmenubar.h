#pragma once

#include <QMenuBar>

// The menu bar a main title bar creates when its caller gives none.
class CMarlMenuBar : public QMenuBar
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
public:
    explicit CMarlMenuBar(QWidget *parent = nullptr);

    QString qstyleRole() const;

private:
    Q_DISABLE_COPY(CMarlMenuBar)
};
