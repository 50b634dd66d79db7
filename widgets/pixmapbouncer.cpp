/*
 * Scales a stored source picture along a three-phase curve driven by the time line's frameChanged.
 * The curve grows linearly from the minimum to the maximum scale over the first half, holds the
 * maximum until 0.8, then falls linearly to the natural size. Each frame stores a scaled copy in
 * m_result and emits pixmapUpdated.
 */
#include "widgets/pixmapbouncer.h"

#include <QWidget>

#include <cmath>

namespace {
constexpr int DefaultDurationMs = 5000;
constexpr int DefaultEndFrame = 100;
// The curve uses progress over the frame span, so its shape is the same for 0..100 and 0..200.
constexpr int BounceEndFrame = 200;
// The settling phase runs over the last fifth of the bounce; the divisor is
// the double value of 0.8 - 1.0, kept as it is so the curve ends exactly at
// the natural size.
constexpr double SettleSpan = 0.8 - 1.0;
} // namespace

CPixmapBouncer::CPixmapBouncer(QWidget *parent, QTimeLine *timeLine)
    : QObject(parent)
    , m_timeLine(timeLine)
{
    // A given time line is not owned; QPointer turns every call into a no-op once it is deleted.
    if (!m_timeLine) {
        m_timeLine = new QTimeLine(DefaultDurationMs, this);
        m_timeLine->setFrameRange(0, DefaultEndFrame);
    }
    connect(m_timeLine, &QTimeLine::frameChanged, this, &CPixmapBouncer::onUpdatePixmap);
}

CPixmapBouncer::~CPixmapBouncer() = default;

void CPixmapBouncer::setPixmap(const QPixmap &pixmap)
{
    m_source = pixmap.toImage();
}

QPixmap CPixmapBouncer::pixmap() const
{
    return QPixmap::fromImage(m_result);
}

QPixmap CPixmapBouncer::sourcePixmap() const
{
    return QPixmap::fromImage(m_source);
}

void CPixmapBouncer::start(int msecs)
{
    if (!m_timeLine) {
        return;
    }
    // A duration of zero or less keeps the time line's current duration.
    if (msecs > 0) {
        m_timeLine->setDuration(msecs);
    }
    m_timeLine->setFrameRange(0, BounceEndFrame);
    m_timeLine->start();
}

bool CPixmapBouncer::isRunning() const
{
    return m_timeLine && m_timeLine->state() == QTimeLine::Running;
}

void CPixmapBouncer::setDirection(bool backward)
{
    if (m_timeLine) {
        m_timeLine->setDirection(backward ? QTimeLine::Backward : QTimeLine::Forward);
    }
}

void CPixmapBouncer::setMinimumScale(double scale)
{
    // Stored as a distance below 1: setMinimumScale(0.4) stores 0.6.
    m_shrink = 1.0 - scale;
}

double CPixmapBouncer::minimumScale() const
{
    return 1.0 - m_shrink;
}

void CPixmapBouncer::setMaximumScale(double scale)
{
    m_grow = scale - 1.0;
}

double CPixmapBouncer::maximumScale() const
{
    return m_grow + 1.0;
}

void CPixmapBouncer::onUpdatePixmap(int progress)
{
    if (!m_timeLine) {
        return;
    }
    const int span = m_timeLine->endFrame() - m_timeLine->startFrame();
    // An empty span gives t = 1, which is the natural size.
    const double t = span > 0 ? progress / double(span) : 1.0;
    double scale = 1.0;
    if (t < 0.5) {
        // With the defaults, t = 0 gives 0.4 and t = 0.5 gives 1.3, the maximum.
        scale = t * (2 * m_grow + 2 * m_shrink) + (1 - m_shrink);
    } else if (t < 0.8) {
        scale = m_grow + 1;
    } else {
        // With the defaults, g = 0.3 / -0.2 = -1.5 and scale = 2.5 - 1.5t, so t = 0.8 gives 1.3
        // and t = 1 gives 1.0.
        const double g = m_grow / SettleSpan;
        scale = t * g + 1 - g;
    }
    // Without a source, m_result keeps its last picture, but the signal still fires.
    if (!m_source.isNull()) {
        const QSize size(int(std::lround(m_source.width() * scale)), int(std::lround(m_source.height() * scale)));
        m_result = m_source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    emit pixmapUpdated();
}
