/*
 * Implements the sizing ring as an event filter on two widgets: the attached window, whose resizes
 * reshape the ring's mask and whose state changes hide the ring while maximised, and the ring
 * itself, whose mouse events drive hovering, pressing and dragging. A hover sets the edge bits and
 * cursor from the mouse position; a left press then tries the window manager's sizing and, when
 * that is not taken, starts a drag in which each move sets the window's geometry from the mouse's
 * global travel. Until setWidget runs, the ring has no parent and the window is not watched.
 */
#include "widgets/marlresizeframe.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

CMarlResizeFrame::CMarlResizeFrame(QObject *parent)
    : QObject(parent)
    , m_border(new QWidget)
{
    m_border->installEventFilter(this);
}

CMarlResizeFrame::~CMarlResizeFrame()
{
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    if (m_border) {
        m_border->removeEventFilter(this);
        // Before setWidget the ring has no parent to delete it.
        if (!m_border->parent()) {
            delete m_border;
        }
    }
}

void CMarlResizeFrame::setWidget(QWidget *window)
{
    if (!window || !m_border) {
        return;
    }
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    // The ring covers the whole window above its children; the mask set in windowResized leaves
    // only the border strip taking the mouse.
    m_border->setParent(window);
    m_border->setGeometry(QRect(QPoint(0, 0), window->size()));
    m_border->show();
    m_border->raise();
    // Tracking delivers moves with no button held, which hovers need.
    m_border->setAttribute(Qt::WA_MouseTracking);
    m_enabled = !window->windowState().testFlag(Qt::WindowMaximized);
    window->installEventFilter(this);
    windowResized(window->size());
    updateEnabled();
}

void CMarlResizeFrame::nativeSizingFinished()
{
    m_nativeSizing = false;
    setCursorShape(Qt::ArrowCursor);
}

void CMarlResizeFrame::resetDrag()
{
    m_dragging = false;
    m_lastGlobalPos = QPoint();
}

QWidget *CMarlResizeFrame::borderWidget() const
{
    return m_border;
}

int CMarlResizeFrame::edges() const
{
    return m_edges;
}

bool CMarlResizeFrame::isNativeSizing() const
{
    return m_nativeSizing;
}

Qt::CursorShape CMarlResizeFrame::cursorShapeForEdges(int edges)
{
    // Checks run from least to most specific: TopEdge alone gives the vertical cursor,
    // TopEdge|RightEdge the back-diagonal one, TopEdge|LeftEdge the forward-diagonal one.
    Qt::CursorShape shape = (edges & (TopEdge | BottomEdge)) ? Qt::SizeVerCursor : Qt::ArrowCursor;
    if (edges & (LeftEdge | RightEdge)) {
        shape = Qt::SizeHorCursor;
    }
    if (((edges & TopEdge) && (edges & RightEdge)) || ((edges & BottomEdge) && (edges & LeftEdge))) {
        shape = Qt::SizeBDiagCursor;
    }
    if (edges == (TopEdge | LeftEdge) || edges == (RightEdge | BottomEdge)) {
        shape = Qt::SizeFDiagCursor;
    }
    return shape;
}

Qt::Edges CMarlResizeFrame::systemEdgesForEdges(int edges)
{
    // For example TopEdge|BottomEdge|RightEdge becomes Qt::TopEdge|Qt::RightEdge.
    Qt::Edges result;
    // Top wins over bottom.
    if (edges & TopEdge) {
        result |= Qt::TopEdge;
    } else if (edges & BottomEdge) {
        result |= Qt::BottomEdge;
    }
    if (edges & LeftEdge) {
        result |= Qt::LeftEdge;
    } else if (edges & RightEdge) {
        result |= Qt::RightEdge;
    }
    if (!result) {
        result = Qt::RightEdge;
    }
    return result;
}

bool CMarlResizeFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            windowResized(static_cast<QResizeEvent *>(event)->size());
            break;
        case QEvent::WindowStateChange:
            updateEnabled();
            break;
        default:
            break;
        }
    } else if (watched == m_border) {
        switch (event->type()) {
        case QEvent::Leave:
            if (!m_nativeSizing) {
                setCursorShape(Qt::ArrowCursor);
            }
            break;
        case QEvent::MouseMove:
            if (!m_enabled) {
                break;
            }
            if (m_dragging) {
                dragMove(static_cast<QMouseEvent *>(event));
            } else {
                hoverMove(static_cast<QMouseEvent *>(event));
            }
            break;
        case QEvent::MouseButtonPress:
            press(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseButtonRelease:
            // A release ends a drag and a native sizing run alike; m_edges stays until the next
            // hover.
            m_dragging = false;
            m_lastGlobalPos = QPoint();
            m_nativeSizing = false;
            break;
        default:
            break;
        }
    }
    // Returning false lets every event still reach its widget after the frame has seen it.
    return false;
}

void CMarlResizeFrame::windowResized(const QSize &size)
{
    if (!m_border) {
        return;
    }
    const QRect area(QPoint(0, 0), size);
    m_border->resize(size);
    // For a 300x200 window the mask is the whole area minus the inner 296x196 rectangle at (2, 2),
    // a 2-pixel ring.
    m_border->setMask(QRegion(area).subtracted(
        QRegion(area.adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth))));
    m_border->raise();
}

void CMarlResizeFrame::updateEnabled()
{
    if (!m_window || !m_border) {
        return;
    }
    m_enabled = !m_window->windowState().testFlag(Qt::WindowMaximized);
    m_border->setVisible(m_enabled);
    if (!m_enabled) {
        m_dragging = false;
        setCursorShape(Qt::ArrowCursor);
    }
}

void CMarlResizeFrame::hoverMove(const QMouseEvent *event)
{
    // After a native sizing run the next plain move over the ring is ours
    // again (the window manager reports no end of its sizing loop).
    if (event->buttons() == Qt::NoButton) {
        m_nativeSizing = false;
    }
    const QRegion ring = m_border->mask();
    const QPoint pos = event->position().toPoint();
    if (!ring.contains(pos)) {
        return;
    }
    const QRect bounds = ring.boundingRect();
    int edges = NoEdge;
    // With the 18-pixel corner size on a 300x200 ring, the point (10, 100) gives LeftEdge only and
    // (290, 5) gives TopEdge|RightEdge.
    if (pos.y() <= bounds.top() + m_cornerSize) {
        edges |= TopEdge;
    }
    if (pos.y() >= bounds.bottom() - m_cornerSize) {
        edges |= BottomEdge;
    }
    if (pos.x() <= bounds.left() + m_cornerSize) {
        edges |= LeftEdge;
    }
    if (pos.x() >= bounds.right() - m_cornerSize) {
        edges |= RightEdge;
    }
    m_edges = edges;
    setCursorShape(cursorShapeForEdges(edges));
}

void CMarlResizeFrame::dragMove(const QMouseEvent *event)
{
    if (m_nativeSizing || !m_window) {
        // The window manager is sizing the window.
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const QPoint last = m_lastGlobalPos;
    // Each move adds the mouse's travel since the last move to the ring's size, which tracks the
    // window's size because windowResized resizes the ring.
    int width = m_window->width();
    int height = m_window->height();
    if (m_edges & TopEdge) {
        // Dragging the top edge up from global y 100 to 90 with a 200-high ring gives height 210.
        height = m_border->height() + last.y() - global.y();
    } else if (m_edges & BottomEdge) {
        height = m_border->height() + global.y() - last.y();
    }
    if (m_edges & LeftEdge) {
        width = m_border->width() + last.x() - global.x();
    } else if (m_edges & RightEdge) {
        width = m_border->width() + global.x() - last.x();
    }
    // The window's size limits and height for width may change the asked size, so the geometry
    // below uses this result.
    const QSize size = QLayout::closestAcceptableSize(m_window, QSize(width, height));

    const QRect borderGlobal(m_border->mapToGlobal(QPoint(0, 0)), m_border->size());
    QRect target(borderGlobal.topLeft(), size);
    // Dragging the top or left edge keeps the opposite edge fixed by anchoring the rectangle at
    // the ring's bottom or right.
    if (m_edges & TopEdge) {
        target.moveBottom(borderGlobal.bottom());
    }
    if (m_edges & LeftEdge) {
        target.moveRight(borderGlobal.right());
    }
    if (QWidget *parent = m_window->parentWidget(); parent && !m_window->isWindow()) {
        target.moveTopLeft(parent->mapFromGlobal(target.topLeft()));
    }
    m_window->setGeometry(target);
    m_lastGlobalPos = global;
}

void CMarlResizeFrame::press(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_enabled || !m_window) {
        return;
    }
    m_dragging = true;
    // The start point is kept even before the native try, so a refused startSystemResize leaves a
    // ready drag.
    m_lastGlobalPos = event->globalPosition().toPoint();
    if (!canSizeNatively()) {
        return;
    }
    // startSystemResize reports whether the platform took over; only then does the frame drop its
    // own drag.
    if (m_window->windowHandle()->startSystemResize(systemEdgesForEdges(m_edges))) {
        m_dragging = false;
        m_nativeSizing = true;
    }
    // Without a window manager that sizes windows the frame resizes the
    // window itself while the button is held.
}

bool CMarlResizeFrame::canSizeNatively() const
{
    if (!m_window->isWindow() || !m_window->windowHandle() || m_window->testAttribute(Qt::WA_DontShowOnScreen)) {
        return false;
    }
    // A window with a layout is judged by its layout's height for width alone, otherwise by its
    // size policy.
    if (const QLayout *layout = m_window->layout()) {
        return !layout->hasHeightForWidth();
    }
    return !m_window->sizePolicy().hasHeightForWidth();
}

void CMarlResizeFrame::setCursorShape(Qt::CursorShape shape)
{
    if (!m_border || m_cursorShape == shape) {
        return;
    }
    m_cursorShape = shape;
    // The cursor belongs to the ring alone: it shows only while the mouse is
    // over the ring and never outlives a resize.
    if (shape == Qt::ArrowCursor) {
        m_border->unsetCursor();
    } else {
        m_border->setCursor(shape);
    }
}
