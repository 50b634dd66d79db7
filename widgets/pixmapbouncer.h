#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimeLine>

class QWidget;

// Produces a "bounce" of a picture: it grows from a small scale to a large
// one, holds, and settles at its natural size. The owner repaints on
// pixmapUpdated() and draws pixmap().
class CPixmapBouncer : public QObject
{
    Q_OBJECT
public:
    // Without a time line the bouncer makes its own (5000 ms, frames 0..100).
    explicit CPixmapBouncer(QWidget *parent, QTimeLine *timeLine = nullptr);
    ~CPixmapBouncer() override;

    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const;
    QPixmap sourcePixmap() const;

    // Sets the duration and the frame range 0..200 and starts the time line.
    void start(int msecs);
    bool isRunning() const;
    // true runs the time line backward.
    void setDirection(bool backward);

    void setMinimumScale(double scale);
    double minimumScale() const;
    void setMaximumScale(double scale);
    double maximumScale() const;

signals:
    void pixmapUpdated();

private slots:
    void onUpdatePixmap(int progress);

private:
    Q_DISABLE_COPY(CPixmapBouncer)

    QPointer<QTimeLine> m_timeLine;
    QImage m_source;
    QImage m_result;
    double m_shrink = 0.6;   // 1 - minimum scale
    double m_grow = 0.3;     // maximum scale - 1
};
