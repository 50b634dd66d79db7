/*
 * Drives a window's opacity from a time line whose frames 0..255 map to opacity 0..1. start shows
 * a transparent window for a fade in. Frame updates set the opacity, and a backward run that
 * reaches frame 0, or that finishes without reaching it, hides the window and restores full
 * opacity. setDirection must be called before start so that start knows whether to show the
 * window.
 */
#include "widgets/windowfadeeffect.h"

#include <QWidget>

namespace {
constexpr int DefaultDurationMs = 300;
// Opacity is frame / 255, so frame 128 gives about 0.502.
constexpr int OpaqueFrame = 255;
} // namespace

CWindowFadeEffect::CWindowFadeEffect(QWidget *window, QTimeLine *timeLine)
    : QObject(window)
    , m_window(window)
    , m_timeLine(timeLine)
{
    if (!m_timeLine) {
        m_timeLine = new QTimeLine(DefaultDurationMs, this);
    }
    // A given time line is also forced to this range, so the opacity mapping holds for it too.
    m_timeLine->setFrameRange(0, OpaqueFrame);
    connect(m_timeLine, &QTimeLine::frameChanged, this, &CWindowFadeEffect::onFadeUpdated);
    connect(m_timeLine, &QTimeLine::finished, this, &CWindowFadeEffect::onFadeFinished);
}

CWindowFadeEffect::~CWindowFadeEffect()
{
    if (m_timeLine) {
        // No late frame or finish reaches the effect once its destruction has begun.
        disconnect(m_timeLine, nullptr, this, nullptr);
        // Only the effect's own time line is stopped; a shared one stays with whoever gave it.
        if (m_timeLine->parent() == this) {
            m_timeLine->stop();
        }
    }
}

void CWindowFadeEffect::setDirection(QTimeLine::Direction direction)
{
    if (m_timeLine) {
        // Any value other than Backward counts as a fade in.
        m_timeLine->setDirection(direction == QTimeLine::Backward ? QTimeLine::Backward : QTimeLine::Forward);
    }
}

void CWindowFadeEffect::start(int msecs)
{
    if (!m_timeLine) {
        return;
    }
    if (msecs > 0) {
        m_timeLine->setDuration(msecs);
    }
    // The window is made transparent before it is shown, so a fade in does not flash at full
    // opacity; a fade out leaves the window as it is.
    if (!isFadingOut() && m_window) {
        m_window->setWindowOpacity(0.0);
        m_window->update();
        m_window->show();
    }
    // A running fade keeps its place; only the new duration takes effect.
    if (m_timeLine->state() != QTimeLine::Running) {
        m_timeLine->start();
    }
}

bool CWindowFadeEffect::isRunning() const
{
    return m_timeLine && m_timeLine->state() == QTimeLine::Running;
}

bool CWindowFadeEffect::isFadingOut() const
{
    return m_timeLine && m_timeLine->direction() == QTimeLine::Backward;
}

QTimeLine *CWindowFadeEffect::timeLine() const
{
    return m_timeLine;
}

void CWindowFadeEffect::onFadeUpdated(int iProgress)
{
    if (!m_window || !m_timeLine) {
        return;
    }
    m_window->setWindowOpacity(iProgress / double(OpaqueFrame));
    // A fade out that reaches frame 0 ends the fade here rather than waiting for finished.
    if (isFadingOut() && iProgress == m_timeLine->startFrame()) {
        finishFadeOut();
    } else {
        m_window->update();
    }
}

void CWindowFadeEffect::onFadeFinished()
{
    // A fade out that ends without reaching a new frame (reversed at its
    // first frame, or started there) reports no last frame; it must still
    // hide the window, or a transparent window would keep catching input.
    if (isFadingOut()) {
        finishFadeOut();
    } else if (m_window) {
        // A fade in ends at exactly full opacity, whatever its last frame was.
        m_window->setWindowOpacity(1.0);
    }
}

void CWindowFadeEffect::finishFadeOut()
{
    if (!m_window) {
        return;
    }
    // The window is hidden before full opacity is restored, so it never shows opaque on the way
    // out.
    m_window->hide();
    m_window->setWindowOpacity(1.0);
}
