#pragma once

#include <QToolButton>

#include <memory>

class CMarlBridgeButtonPrivate;

// A checkable, auto-exclusive tool button with its text under its icon. While
// checked, bounce(true) lets its icon bounce in as the button fades in;
// bounce(false) bounces it out as it fades out.
class CMarlBridgeButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
public:
    explicit CMarlBridgeButton(QWidget *parent = nullptr);
    ~CMarlBridgeButton() override;

    QString qstyleRole() const;

public slots:
    void bounce(bool bBounceIn);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlBridgeButton)
    std::unique_ptr<CMarlBridgeButtonPrivate> d;
};
