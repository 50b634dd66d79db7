/*
 * Plays a list of pictures as an animation. A repeating QTimer moves currentFrame through the
 * list, wraps it to 0 with a loopCompleted signal and repaints on each tick, with the picture
 * stretched over the widget. When no pictures are given, the style's wait animation is loaded,
 * both at construction and at a style change while the list is still empty. The size hints are the
 * largest picture, and the timer interval comes from the frame rate.
 */
#include "widgets/marlanimationwidget.h"

#include "widgets/marlanimationwidget_p.h"
#include "widgets/marlstylevalues.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

namespace {
constexpr char StyleRole[] = "marl.commonuilibrary.animation.wait";
constexpr int MillisecondsPerSecond = 1000;
} // namespace

CMarlAnimationWidgetPrivate::CMarlAnimationWidgetPrivate(CMarlAnimationWidget *widget, const QList<QPixmap> &frames)
    : CMarlWidgetPrivate(widget)
    , frames(frames)
{
}

CMarlAnimationWidget *CMarlAnimationWidgetPrivate::q() const
{
    return static_cast<CMarlAnimationWidget *>(q_ptr);
}

void CMarlAnimationWidgetPrivate::loadDefaultFrames()
{
    CMarlAnimationWidget *widget = q();
    QStyle *style = widget->style();
    // The frame count is a style metric; 0 or less leaves the list empty. The option differs
    // between frames only in frameIndex.
    const int count = style->pixelMetric(PM_MarlWaitAnimationFrameCount, nullptr, nullptr);
    if (count <= 0)
        return;
    CMarlStyleOptionWaitAnimation option;
    option.initFrom(widget);
    frames.reserve(count);
    for (int index = 0; index < count; ++index) {
        option.frameIndex = index;
        // A null picture is kept too: the frame count is the style's.
        frames.append(style->standardPixmap(SP_MarlWaitAnimationFrame, &option, widget));
    }
    // The size hint is the largest frame, so the layout must ask for it again.
    widget->updateGeometry();
}

int CMarlAnimationWidgetPrivate::frameInterval() const
{
    // Integer division: 12 frames per second gives 1000/12 = 83 ms. setFrameRate keeps the rate at
    // least 1, so the divisor is never zero.
    return MillisecondsPerSecond / frameRate;
}

CMarlAnimationWidget::CMarlAnimationWidget(QWidget *parent, const QList<QPixmap> &frames)
    : QWidget(parent)
    , d(std::make_unique<CMarlAnimationWidgetPrivate>(this, frames))
{
    if (d->frames.isEmpty())
        d->loadDefaultFrames();
    d->frameTimer.setSingleShot(false);
    d->frameTimer.setInterval(d->frameInterval());
    connect(&d->frameTimer, &QTimer::timeout, this, &CMarlAnimationWidget::onFrameChange);
}

CMarlAnimationWidget::~CMarlAnimationWidget() = default;

int CMarlAnimationWidget::frameRate() const
{
    return d->frameRate;
}

void CMarlAnimationWidget::setFrameRate(int framesPerSecond)
{
    // Rates below 1 are refused with a warning and the old rate is kept.
    if (framesPerSecond < 1) {
        qWarning("CMarlAnimationWidget::setFrameRate: %d frames per second ignored, the rate must be at least 1",
                 framesPerSecond);
        return;
    }
    d->frameRate = framesPerSecond;
    // A running timer restarts itself with the new interval.
    d->frameTimer.setInterval(d->frameInterval());
}

void CMarlAnimationWidget::addFrame(const QPixmap &frame)
{
    d->frames.append(frame);
    updateGeometry();
}

int CMarlAnimationWidget::frameCount() const
{
    return d->frames.size();
}

void CMarlAnimationWidget::clearFrames()
{
    d->frameTimer.stop();
    // Reset so the index stays inside any frames added later.
    d->currentFrame = 0;
    d->frames.clear();
    updateGeometry();
}

int CMarlAnimationWidget::currentFrame() const
{
    return d->currentFrame;
}

bool CMarlAnimationWidget::isRunning() const
{
    return d->frameTimer.isActive();
}

QString CMarlAnimationWidget::qstyleRole() const
{
    return QLatin1String(StyleRole);
}

QSize CMarlAnimationWidget::sizeHint() const
{
    QSize size(0, 0);
    // Each dimension is the largest over all frames: 40x20 and 30x30 give 40x30, and no frames
    // give 0x0.
    for (const QPixmap &frame : std::as_const(d->frames))
        size = size.expandedTo(frame.size());
    return size;
}

QSize CMarlAnimationWidget::minimumSizeHint() const
{
    return sizeHint();
}

void CMarlAnimationWidget::start()
{
    // Without frames the timer is never started.
    if (d->frames.isEmpty())
        return;
    d->frameTimer.start(d->frameInterval());
}

void CMarlAnimationWidget::stop()
{
    d->frameTimer.stop();
}

bool CMarlAnimationWidget::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange && d->frames.isEmpty())
        d->loadDefaultFrames();
    return QWidget::event(event);
}

void CMarlAnimationWidget::paintEvent(QPaintEvent *event)
{
    if (d->frames.isEmpty())
        return;
    QPainter painter(this);
    // The current frame is stretched over the whole widget, whatever its own size.
    painter.drawPixmap(rect(), d->frames.at(d->currentFrame));
    event->accept();
}

void CMarlAnimationWidget::onFrameChange()
{
    if (d->frames.isEmpty())
        return;
    // Example: with 8 frames, index 7 is the last; the next tick emits loopCompleted and goes back
    // to 0.
    if (d->currentFrame + 1 >= d->frames.size()) {
        // A receiver may delete the widget.
        const QPointer<CMarlAnimationWidget> guard(this);
        emit loopCompleted();
        if (!guard)
            return;
        d->currentFrame = 0;
    } else {
        ++d->currentFrame;
    }
    // repaint draws at once rather than queueing an update.
    repaint();
}
