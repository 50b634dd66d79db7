/*
 * Implements a fixed-height strip that the style draws as a title bar. A left press records the
 * cursor's global position and starts a drag unless the parent window is maximized. Moves first
 * offer the drag to the window manager and otherwise shift the parent by the cursor's travel, and
 * a release ends the drag. The height follows the style's title bar metric again after every style
 * change.
 */
#include "widgets/marldraggabletitlebar.h"

#include "widgets/marldraggabletitlebar_p.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWindow>

CMarlDraggableTitleBarPrivate::CMarlDraggableTitleBarPrivate(CMarlDraggableTitleBar *bar)
    : CMarlWidgetPrivate(bar)
{
}

CMarlDraggableTitleBar::CMarlDraggableTitleBar(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<CMarlDraggableTitleBarPrivate>(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFixedHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CMarlDraggableTitleBar::~CMarlDraggableTitleBar()
{
    d.reset();
}

QString CMarlDraggableTitleBar::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.mainWindow.titleBar");
}

bool CMarlDraggableTitleBar::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        // A new style can have a different title bar height, so the fixed height is read again.
        setFixedHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    }
    return QWidget::event(event);
}

void CMarlDraggableTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (QWidget *parent = parentWidget()) {
        // With no parent, the flag keeps whatever value it had before.
        d->dragging = !parent->windowState().testFlag(Qt::WindowMaximized);
    }
    d->lastGlobalPos = event->globalPosition().toPoint();
}

void CMarlDraggableTitleBar::mouseReleaseEvent(QMouseEvent *)
{
    d->dragging = false;
}

void CMarlDraggableTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->dragging) {
        return;
    }
    const QPoint oldGlobal = d->lastGlobalPos;
    // The position is stored before the window checks, so the next move measures from this point.
    d->lastGlobalPos = event->globalPosition().toPoint();
    QWidget *target = parentWidget();
    if (!target || !target->isWindow()) {
        return;
    }
    if (!target->testAttribute(Qt::WA_DontShowOnScreen) && target->windowHandle()
        && target->windowHandle()->startSystemMove()) {
        // The window manager moves the window and takes the release.
        d->dragging = false;
        // The drag ends here, so later move events do nothing until the next press.
        return;
    }
    // Not shown on screen, or no window manager to hand the move to.
    target->move(target->pos() + d->lastGlobalPos - oldGlobal);
}

void CMarlDraggableTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget has no system background, so the transparent fill leaves the area clear for the
    // style to draw.
    painter.fillRect(rect(), Qt::transparent);
    QStyleOptionTitleBar option;
    option.initFrom(this);
    style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, this);
}
