/*
 * Paints a brush over the parent at an opacity interpolated across a one-second time line's
 * frames. It repaints on each frame and, after the last one, closes and so deletes itself.
 */
#include "faderwidget.h"

#include <QPainter>
#include <QTimeLine>

namespace {

constexpr int kFadeMs = 1000;
// The time line counts down from this frame to 0.
constexpr int kFrames = 1000;

} // namespace

FaderWidget::FaderWidget(QWidget *parent, bool brushGiven)
    : QWidget(parent)
{
    if (!brushGiven)
        m_brush = parent ? parent->palette().window() : QBrush(Qt::white);
    m_timeLine = new QTimeLine(kFadeMs, this);
    m_timeLine->setFrameRange(kFrames, 0);
    connect(m_timeLine, &QTimeLine::frameChanged, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        resize(parent->size());
}

FaderWidget::~FaderWidget() = default;

void FaderWidget::start(double from, double to)
{
    // The per-frame step for start(1.0, 0.0) is -0.001, so frame 1000 paints 1.0, frame 500 paints
    // 0.5 and frame 0 paints 0.0.
    m_opacityStep = (to - from) / kFrames;
    m_fromOpacity = from;
    m_timeLine->start();
    show();
}

void FaderWidget::start()
{
    start(1.0, 0.0);
}

double FaderWidget::currentOpacity() const
{
    return m_fromOpacity + (kFrames - m_timeLine->currentFrame()) * m_opacityStep;
}

void FaderWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(qBound(0.0, currentOpacity(), 1.0));
    painter.fillRect(rect(), m_brush);
    painter.end();
    // Frame 0 ends the time line, so fadingDone follows the final paint.
    if (m_timeLine->currentFrame() <= 0) {
        emit fadingDone();
        close();
    }
}
