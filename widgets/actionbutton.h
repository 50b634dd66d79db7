#pragma once

#include <QToolButton>

// The text button that an action tooltip creates for each of its actions. It
// is exactly as large as its text and fires its action on the press.
class CActionButton : public QToolButton
{
public:
    explicit CActionButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    Q_DISABLE_COPY(CActionButton)
};
