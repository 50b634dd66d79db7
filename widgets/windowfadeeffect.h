#pragma once

#include <QObject>
#include <QPointer>
#include <QTimeLine>

class QWidget;

// Fades a top-level window in or out through its window opacity. A fade in
// starts transparent and shows the window; a fade out ends with the window
// hidden and back at full opacity, ready for the next plain show.
class CWindowFadeEffect : public QObject
{
    Q_OBJECT
public:
    // The effect is a child of the window. Without a time line it makes its
    // own (300 ms); a given one is set to the frame range 0..255.
    explicit CWindowFadeEffect(QWidget *window, QTimeLine *timeLine = nullptr);
    ~CWindowFadeEffect() override;

    // QTimeLine::Backward fades out, anything else fades in.
    void setDirection(QTimeLine::Direction direction);
    // Sets the duration; a fade in first makes the window transparent and
    // shows it. A running fade is not restarted.
    void start(int msecs);
    bool isRunning() const;
    bool isFadingOut() const;
    QTimeLine *timeLine() const;

private slots:
    void onFadeUpdated(int iProgress);
    void onFadeFinished();

private:
    Q_DISABLE_COPY(CWindowFadeEffect)

    // End of a fade out: hidden, and opaque for the next show.
    void finishFadeOut();

    QPointer<QWidget> m_window;
    QPointer<QTimeLine> m_timeLine;
};
