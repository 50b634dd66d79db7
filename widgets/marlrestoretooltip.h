#pragma once

#include <QWidget>

#include <memory>

class CMarlRestoreToolTipPrivate;

// A small notice with a text and a close button. It slides 40 pixels
// sideways while it fades in, stays 2 seconds, slides back while it fades out
// and then closes.
class CMarlRestoreToolTip : public QWidget
{
    Q_OBJECT
public:
    explicit CMarlRestoreToolTip(QWidget *parent = nullptr);
    ~CMarlRestoreToolTip() override;

    void setText(const QString &text);
    QString text() const;

    // Starts the slide in beside a global point.
    void showAt(const QPoint &globalPoint);

    // Shows a tip that deletes itself when it is done, beside point in
    // widget's coordinates (global ones without a widget).
    static CMarlRestoreToolTip *showRestoreTip(const QString &text, const QPoint &point, QWidget *widget);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onMoved(int iPosition);

private:
    Q_DISABLE_COPY(CMarlRestoreToolTip)
    friend class CMarlRestoreToolTipPrivate;
    std::unique_ptr<CMarlRestoreToolTipPrivate> d;
};
