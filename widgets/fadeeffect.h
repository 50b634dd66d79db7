#pragma once

#include <QObject>
#include <QPointer>
#include <QTimeLine>

class QWidget;

// Runs a number of the caller's from 0 to 1 (or back) that the caller reads
// while painting its widget; a fade out ends with the widget hidden and the
// number back at 1.
class CFadeEffect : public QObject
{
    Q_OBJECT
public:
    // value must outlive the effect (it is normally a member of the widget
    // that owns the effect). Without a time line the effect makes its own
    // (300 ms, frames 0..100).
    CFadeEffect(QWidget *parent, double *value, QTimeLine *timeLine = nullptr);
    ~CFadeEffect() override;

    void setDirection(QTimeLine::Direction direction);
    void start(int msecs);
    bool isRunning() const;
    bool isFadingOut() const;

private slots:
    void onFadeUpdated(int iProgress);
    void onFadeFinished();

private:
    Q_DISABLE_COPY(CFadeEffect)

    void finishFadeOut();

    QPointer<QWidget> m_widget;
    QPointer<QTimeLine> m_timeLine;
    double *m_value;
};
