#pragma once

#include <QBrush>
#include <QWidget>

class QTimeLine;

// A transparent overlay that paints a brush over its parent with an opacity
// that changes over one second, then closes and deletes itself.
class FaderWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QBrush fadeBrush READ fadeBrush WRITE setFadeBrush)
    Q_PROPERTY(int fadeDuration READ fadeDuration WRITE setFadeDuration)
public:
    // Without brushGiven the overlay paints the parent palette's window
    // brush (white without a parent); with it the caller sets fadeBrush
    // before start().
    explicit FaderWidget(QWidget *parent, bool brushGiven = false);
    ~FaderWidget() override;

    QBrush fadeBrush() const { return m_brush; }
    void setFadeBrush(const QBrush &brush) { m_brush = brush; }
    // Stored only: the fade always takes one second.
    int fadeDuration() const { return m_duration; }
    void setFadeDuration(int milliseconds) { m_duration = milliseconds; }

    // Fades from one opacity to the other and shows the overlay.
    void start(double from, double to);
    void start();

    // The opacity painted at the time line's current frame.
    double currentOpacity() const;

signals:
    void fadingDone();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(FaderWidget)

    QTimeLine *m_timeLine = nullptr;
    QBrush m_brush;
    int m_duration = 0;
    double m_fromOpacity = 1.0;
    double m_opacityStep = 0.0;
};
