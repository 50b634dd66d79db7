#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimeLine>

class QWidget;

// Interpolates a colour between a start and an end colour along a time line.
// It never starts the time line itself: a caller that wants the morph to run
// passes a time line and runs it.
class CColorMorpher : public QObject
{
    Q_OBJECT
public:
    // Without a time line the morpher makes its own (500 ms, frames 0..100).
    explicit CColorMorpher(QWidget *parent, QTimeLine *timeLine = nullptr);
    ~CColorMorpher() override;

    void setStartColor(const QColor &color);
    void setEndColor(const QColor &color);
    void setColors(const QColor &start, const QColor &end);
    QColor currentColor() const;

public slots:
    void updateColor(int progress);

signals:
    void colorUpdated();

private:
    Q_DISABLE_COPY(CColorMorpher)

    void updateSteps();

    QPointer<QTimeLine> m_timeLine;
    QColor m_startColor;
    QColor m_endColor;
    int m_progress = 0;
    double m_redStep = 0.0;
    double m_greenStep = 0.0;
    double m_blueStep = 0.0;
    double m_alphaStep = 0.0;
};
