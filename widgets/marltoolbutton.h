#pragma once

#include <QToolButton>

// A tool button drawn as the "Tool" variant of the widget set's gradient
// buttons: sized like them, and clicked by Return and Enter.
class CMarlToolButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
public:
    explicit CMarlToolButton(QWidget *parent = nullptr);

    QString qstyleRole() const;

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlToolButton)
};
