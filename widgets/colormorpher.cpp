/*
 * Keeps one step per channel, each the start-to-end difference divided by the time line's frame
 * span. The current colour is the start minus the last frame number times each step. The time
 * line's frameChanged drives updateColor, which stores the frame and emits colorUpdated for the
 * caller to repaint.
 */
#include "widgets/colormorpher.h"

#include <QTimeLine>
#include <QWidget>

namespace {
constexpr int DefaultDurationMs = 500;
constexpr int DefaultEndFrame = 100;
} // namespace

CColorMorpher::CColorMorpher(QWidget *parent, QTimeLine *timeLine)
    : QObject(parent)
    , m_timeLine(timeLine)
{
    if (!m_timeLine) {
        m_timeLine = new QTimeLine(DefaultDurationMs, this);
        m_timeLine->setFrameRange(0, DefaultEndFrame);
    }
    connect(m_timeLine, &QTimeLine::frameChanged, this, &CColorMorpher::updateColor);
}

CColorMorpher::~CColorMorpher() = default;

void CColorMorpher::setStartColor(const QColor &color)
{
    m_startColor = color;
    updateSteps();
}

void CColorMorpher::setEndColor(const QColor &color)
{
    m_endColor = color;
    updateSteps();
}

void CColorMorpher::setColors(const QColor &start, const QColor &end)
{
    m_startColor = start;
    m_endColor = end;
    updateSteps();
}

QColor CColorMorpher::currentColor() const
{
    int r = 0, g = 0, b = 0, a = 0;
    m_startColor.getRgb(&r, &g, &b, &a);
    // Example: red from 200 to 100 over frames 0..100 gives a step of 1.0, so frame 50 yields red
    // 150 and frame 100 yields 100.
    return QColor(r - int(m_progress * m_redStep), g - int(m_progress * m_greenStep),
                  b - int(m_progress * m_blueStep), a - int(m_progress * m_alphaStep));
}

void CColorMorpher::updateColor(int progress)
{
    m_progress = progress;
    emit colorUpdated();
}

void CColorMorpher::updateSteps()
{
    int sr = 0, sg = 0, sb = 0, sa = 0;
    int er = 0, eg = 0, eb = 0, ea = 0;
    m_startColor.getRgb(&sr, &sg, &sb, &sa);
    m_endColor.getRgb(&er, &eg, &eb, &ea);
    // The QPointer reads null once an outside time line is destroyed, which also gives a span of
    // 0.
    const int span = m_timeLine ? m_timeLine->endFrame() - m_timeLine->startFrame() : 0;
    if (span <= 0) {
        // A time line without frames cannot morph; stay at the start colour.
        m_redStep = m_greenStep = m_blueStep = m_alphaStep = 0.0;
        return;
    }
    m_redStep = (sr - er) / double(span);
    m_greenStep = (sg - eg) / double(span);
    m_blueStep = (sb - eb) / double(span);
    m_alphaStep = (sa - ea) / double(span);
}
