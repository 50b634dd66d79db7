/*
 * Drives *value from the frames of a QTimeLine, its own or the caller's: each frame stores
 * frame/span and repaints the parent widget. A fade out that reaches the start frame, or whose
 * time line finishes, hides the widget and resets the value to 1. The widget and the time line are
 * guarded pointers, so the effect does nothing once either has gone.
 */
#include "widgets/fadeeffect.h"

#include <QWidget>

namespace {
constexpr int DefaultDurationMs = 300;
constexpr int DefaultEndFrame = 100;
} // namespace

CFadeEffect::CFadeEffect(QWidget *parent, double *value, QTimeLine *timeLine)
    : QObject(parent)
    , m_widget(parent)
    , m_timeLine(timeLine)
    , m_value(value)
{
    if (!m_timeLine) {
        m_timeLine = new QTimeLine(DefaultDurationMs, this);
        m_timeLine->setFrameRange(0, DefaultEndFrame);
    }
    connect(m_timeLine, &QTimeLine::frameChanged, this, &CFadeEffect::onFadeUpdated);
    connect(m_timeLine, &QTimeLine::finished, this, &CFadeEffect::onFadeFinished);
}

CFadeEffect::~CFadeEffect()
{
    if (m_timeLine) {
        // Disconnecting first keeps a shared time line from calling into a half-destroyed effect;
        // only the effect's own time line is stopped.
        disconnect(m_timeLine, nullptr, this, nullptr);
        if (m_timeLine->parent() == this) {
            m_timeLine->stop();
        }
    }
}

void CFadeEffect::setDirection(QTimeLine::Direction direction)
{
    if (m_timeLine) {
        m_timeLine->setDirection(direction == QTimeLine::Backward ? QTimeLine::Backward : QTimeLine::Forward);
    }
}

void CFadeEffect::start(int msecs)
{
    if (!m_timeLine) {
        return;
    }
    // A duration of 0 or less keeps the current one.
    if (msecs > 0) {
        m_timeLine->setDuration(msecs);
    }
    // A fade in starts from 0 and needs the widget shown; a fade out continues from the current
    // value.
    if (!isFadingOut()) {
        if (m_value) {
            *m_value = 0.0;
        }
        if (m_widget) {
            m_widget->show();
        }
    }
    // A running time line is not restarted; a new direction just reverses it from where it is.
    if (m_timeLine->state() != QTimeLine::Running) {
        m_timeLine->start();
    }
}

bool CFadeEffect::isRunning() const
{
    return m_timeLine && m_timeLine->state() == QTimeLine::Running;
}

bool CFadeEffect::isFadingOut() const
{
    return m_timeLine && m_timeLine->direction() == QTimeLine::Backward;
}

void CFadeEffect::onFadeUpdated(int iProgress)
{
    if (!m_timeLine) {
        return;
    }
    const int span = m_timeLine->endFrame() - m_timeLine->startFrame();
    if (m_value) {
        *m_value = span > 0 ? iProgress / double(span) : 1.0;
    }
    if (!m_widget) {
        return;
    }
    if (isFadingOut() && iProgress == m_timeLine->startFrame()) {
        finishFadeOut();
    } else {
        m_widget->update();
    }
}

void CFadeEffect::onFadeFinished()
{
    // See CWindowFadeEffect: a fade out that reports no last frame still
    // ends hidden.
    if (isFadingOut()) {
        finishFadeOut();
    }
}

void CFadeEffect::finishFadeOut()
{
    if (!m_widget) {
        return;
    }
    m_widget->hide();
    if (m_value) {
        *m_value = 1.0;
    }
}
