/*
 * A floating grip that runs CFadeEffect on m_opacity and paints the style's hover-handle primitive
 * at that opacity. The show and hide slots only start fades; the real QWidget show and hide happen
 * inside the effect. showEvent and hideEvent then push and pop the override cursor.
 */
#include "widgets/hoverhandle.h"

#include "widgets/fadeeffect.h"
#include "widgets/marlsplitter.h"
#include "widgets/marlsplitterhandle.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {
constexpr int FadeDurationMs = 200;
} // namespace

// Parented to the splitter's parent so the grip can sit above the splitter, or to nothing when
// there is no splitter; it starts hidden without a fade.
CHoverHandle::CHoverHandle(Qt::Orientation, CMarlSplitterHandle *handle)
    : QWidget(handle && handle->splitter() ? handle->splitter()->parentWidget() : nullptr)
    , m_handle(handle)
{
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.splitter.hoverhandle"));
    m_fadeEffect = new CFadeEffect(this, &m_opacity);
    QWidget::hide();
}

CHoverHandle::~CHoverHandle()
{
    // The fade effect points at m_opacity; it goes first. A grip destroyed
    // while shown gets no hide event, so it gives the cursor back here.
    delete m_fadeEffect;
    m_fadeEffect = nullptr;
    restoreCursor();
}

CMarlSplitterHandle *CHoverHandle::handle() const
{
    return m_handle;
}

double CHoverHandle::opacity() const
{
    return m_opacity;
}

void CHoverHandle::show()
{
    m_fadeEffect->setDirection(QTimeLine::Forward);
    m_fadeEffect->start(FadeDurationMs);
}

void CHoverHandle::hide()
{
    if (!isVisible()) {
        return;
    }
    // At opacity 0, as right after a fade in has started, there is nothing to fade, so the grip
    // hides at once.
    if (m_opacity == 0.0) {
        QWidget::hide();
        return;
    }
    m_fadeEffect->setDirection(QTimeLine::Backward);
    m_fadeEffect->start(FadeDurationMs);
}

void CHoverHandle::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_lastGlobalPos = event->globalPosition().toPoint();
}

void CHoverHandle::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}

void CHoverHandle::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    const int delta = global.x() - m_lastGlobalPos.x();
    m_lastGlobalPos = global;

    // A drag counts only once the cursor has passed the grip's middle in the
    // direction of the drag, so that the grip does not run off under it.
    const QRect area = rect();
    const int half = area.width() / 2;
    const int x = event->position().toPoint().x();
    // Example: a width of 10 gives half 5; a move right counts at x 5 or more, a move left only at
    // x below 4 (right edge 9 minus 5).
    const bool counts = (delta > 0 && x >= area.left() + half) || (delta < 0 && x < area.right() - half);
    if (counts && m_pressed) {
        emit moved(delta);
    }
}

void CHoverHandle::leaveEvent(QEvent *event)
{
    hide();
    m_pressed = false;
    QWidget::leaveEvent(event);
}

void CHoverHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(PE_MarlSplitterHoverHandle, &option, &painter, this);
}

void CHoverHandle::showEvent(QShowEvent *event)
{
    raise();
    // Override cursors stack, so the flag keeps one push per show and one pop in restoreCursor.
    if (!m_cursorOverridden) {
        QApplication::setOverrideCursor(Qt::SplitHCursor);
        m_cursorOverridden = true;
    }
    QWidget::showEvent(event);
}

void CHoverHandle::hideEvent(QHideEvent *event)
{
    // Lowering the grip and repainting the splitter handle show the handle that the grip covered.
    lower();
    if (m_handle) {
        m_handle->update();
    }
    restoreCursor();
    m_pressed = false;
    QWidget::hideEvent(event);
}

void CHoverHandle::restoreCursor()
{
    if (m_cursorOverridden) {
        QApplication::restoreOverrideCursor();
        m_cursorOverridden = false;
    }
}
