#pragma once

#include <QWidget>

#include <memory>

class CMarlActionToolTipPrivate;

// A tooltip made of buttons: every QAction added to it (QWidget::addAction)
// becomes a text button in a row. Shown under the mouse when a watched widget
// asks for a tooltip, it goes away after 3 seconds unless the mouse moves
// over it, and hides when one of its actions is triggered.
class CMarlActionToolTip : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole CONSTANT)
public:
    explicit CMarlActionToolTip(QWidget *parent = nullptr);
    ~CMarlActionToolTip() override;

    QString qstyleRole() const;

    // Tooltip requests of widget show this tip.
    void watch(QWidget *widget);
    // Shows the tip centred on a global point for msecs milliseconds (0 or
    // less: until something hides it).
    void showAt(const QPoint &centre, int msecs);
    void fadeOut();

    void setFadeInEnabled(bool enabled);
    bool isFadeInEnabled() const;
    void setFadeOutEnabled(bool enabled);
    bool isFadeOutEnabled() const;
    bool isFading() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void actionEvent(QActionEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlActionToolTip)
    friend class CMarlActionToolTipPrivate;
    std::unique_ptr<CMarlActionToolTipPrivate> d;
};
