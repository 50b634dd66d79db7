/*
 * Provides a frameless tooltip window that holds one button for each QAction added to it, laid out
 * in a row, with the window's width fixed to its visible buttons. Watched widgets send their
 * tooltip requests through eventFilter, which shows the tip under the pointer for a set time. A
 * QBasicTimer ends that time, and mouse movement over the tip starts it again. Dismissal goes
 * through the private dismiss, which fades out or hides according to the fade-out setting. A press
 * on the tip's own area, or any triggered action, hides it at once.
 */
#include "widgets/marlactiontooltip.h"

#include "widgets/actionbutton.h"
#include "widgets/marlactiontooltip_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/tipwindowshape.h"
#include "widgets/windowfadeeffect.h"

#include <QAction>
#include <QActionEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
constexpr int FadeDurationMs = 300;
// Display time of a tip shown for a tooltip request.
constexpr int RequestDisplayMs = 3000;
// Contents margins of the row: 15 on the left and right, 2 below and none above.
constexpr int SideMargin = 15;
constexpr int BottomMargin = 2;
constexpr int ButtonSpacing = 15;
} // namespace

CMarlActionToolTipPrivate::CMarlActionToolTipPrivate(CMarlActionToolTip *tip)
    : CMarlWidgetPrivate(tip)
{
}

CMarlActionToolTip *CMarlActionToolTipPrivate::q() const
{
    return static_cast<CMarlActionToolTip *>(q_ptr);
}

void CMarlActionToolTipPrivate::dismiss()
{
    CMarlActionToolTip *tip = q();
    if (fadeOutEnabled) {
        tip->fadeOut();
    } else {
        tip->hide();
    }
}

// Every button, shown or not, is fixed to its size hint, but only buttons whose action is visible
// count towards the width. The margins are added and the total is raised to the style's minimum
// before the spacings go in. Example: visible buttons of 60 and 80 with margins of 15 and a
// minimum of 100 give 170, and one spacing of 15 makes 185.
void CMarlActionToolTipPrivate::updateWidth()
{
    CMarlActionToolTip *tip = q();
    int width = 0;
    int shown = 0;
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
        CActionButton *button = it.value();
        const QSize hint = button->sizeHint();
        button->setFixedSize(hint);
        // The action's visibility is tested, not the button's, because a button inside a hidden
        // tip reports itself as not visible.
        if (it.key()->isVisible()) {
            width += hint.width();
            ++shown;
        }
    }
    const QMargins margins = layout->contentsMargins();
    width += margins.left() + margins.right();
    width = qMax(width, tip->style()->pixelMetric(PM_MarlActionToolTipMinimumWidth, nullptr, tip));
    // One spacing between each two neighbouring buttons.
    if (shown > 1) {
        width += (shown - 1) * layout->spacing();
    }
    tip->setFixedWidth(width);
}

CMarlActionToolTip::CMarlActionToolTip(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , d(std::make_unique<CMarlActionToolTipPrivate>(this))
{
    // Mouse tracking sends MouseMove to event without a pressed button; that is what restarts the
    // hide timer.
    setAttribute(Qt::WA_MouseTracking);
    // Translucent where the display blends it, else cut to its frame.
    new CTipWindowShape(this);
    d->fadeEffect = new CWindowFadeEffect(this);
    d->layout = new QHBoxLayout(this);
    d->layout->setContentsMargins(SideMargin, 0, SideMargin, BottomMargin);
    d->layout->setSpacing(ButtonSpacing);

    const int height = style()->pixelMetric(PM_MarlActionToolTipHeight, nullptr, this);
    const int width = style()->pixelMetric(PM_MarlActionToolTipMinimumWidth, nullptr, this);
    // A style metric of 0 or less leaves the height to the layout.
    if (height > 0) {
        setFixedHeight(height);
        resize(width, height);
    }
}

CMarlActionToolTip::~CMarlActionToolTip()
{
    d.reset();
}

QString CMarlActionToolTip::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.tooltip.action");
}

void CMarlActionToolTip::watch(QWidget *widget)
{
    // A null widget only logs a warning. Several widgets can share this one tip.
    if (!widget) {
        qWarning("CMarlActionToolTip::watch: no widget to watch");
        return;
    }
    widget->installEventFilter(this);
}

void CMarlActionToolTip::showAt(const QPoint &centre, int msecs)
{
    // A tip already visible at the same centre is left alone, so repeated requests at a still
    // pointer restart neither the fade nor the timer.
    if (isVisible() && geometry().center() == centre) {
        return;
    }
    if (d->fadeInEnabled) {
        // With fade-in on, the tip is hidden first so the fade starts over at the new place.
        hide();
    }
    QRect geometry(QPoint(0, 0), size());
    geometry.moveCenter(centre);
    setGeometry(geometry);
    if (d->fadeInEnabled) {
        d->fadeEffect->setDirection(QTimeLine::Forward);
        d->fadeEffect->start(FadeDurationMs);
    } else {
        show();
    }
    // The length is kept in timeout so that mouse movement can restart the timer for the same
    // time.
    if (msecs > 0) {
        d->timeout = msecs;
        d->hideTimer.start(msecs, this);
    }
}

void CMarlActionToolTip::fadeOut()
{
    d->fadeEffect->setDirection(QTimeLine::Backward);
    d->fadeEffect->start(FadeDurationMs);
}

void CMarlActionToolTip::setFadeInEnabled(bool enabled)
{
    d->fadeInEnabled = enabled;
}

bool CMarlActionToolTip::isFadeInEnabled() const
{
    return d->fadeInEnabled;
}

void CMarlActionToolTip::setFadeOutEnabled(bool enabled)
{
    d->fadeOutEnabled = enabled;
}

bool CMarlActionToolTip::isFadeOutEnabled() const
{
    return d->fadeOutEnabled;
}

bool CMarlActionToolTip::isFading() const
{
    return d->fadeEffect->isRunning();
}

bool CMarlActionToolTip::event(QEvent *event)
{
    switch (event->type()) {
    // A press on the tip's own area, outside its buttons, hides it and is consumed.
    case QEvent::MouseButtonPress:
        hide();
        return true;
    case QEvent::MouseMove:
        // Restarted only while it runs, so a tip shown with no time limit stays without one.
        if (d->hideTimer.isActive()) {
            d->hideTimer.start(d->timeout, this);
        }
        break;
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        // The tip never takes the focus or the activation.
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

bool CMarlActionToolTip::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        // The request is consumed, so Qt's own tooltip never appears for a watched widget. The
        // centre lies one size-hint height below the pointer, which puts the tip's top half a
        // height under it.
        const QPoint global = static_cast<QHelpEvent *>(event)->globalPos();
        showAt(QPoint(global.x(), global.y() + sizeHint().height()), RequestDisplayMs);
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
        // Going over to the tip itself keeps it.
        if (isVisible() && !geometry().contains(QCursor::pos())) {
            d->dismiss();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CMarlActionToolTip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->hideTimer.timerId()) {
        // Stopped first because a QBasicTimer repeats until it is stopped; other timers go to
        // QWidget.
        d->hideTimer.stop();
        d->dismiss();
        return;
    }
    QWidget::timerEvent(event);
}

void CMarlActionToolTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // A translucent window is first cleared with Source composition, so any area the style leaves
    // unpainted stays see-through.
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(option.rect, Qt::transparent);
    }
    // An opaque tip lays its background over its own.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void CMarlActionToolTip::actionEvent(QActionEvent *event)
{
    // One button is kept per action in buttons. Adding, changing or removing an action ends by
    // recomputing the width; other action events go to QWidget and skip that step.
    QAction *action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded: {
        auto *button = new CActionButton(this);
        // The font and style roles pick the look of the tooltip's buttons from the style.
        button->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.button.actiontooltip.label"));
        button->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.toolbutton.actiontooltip"));
        button->setDefaultAction(action);
        // Triggering any action closes the tip; the connection is undone when the action is
        // removed.
        connect(action, &QAction::triggered, this, &QWidget::hide);
        d->layout->addWidget(button);
        d->buttons.insert(action, button);
        if (!action->isVisible()) {
            button->hide();
        }
        break;
    }
    case QEvent::ActionChanged:
        // value gives null for an action with no button, so such an action is ignored.
        if (CActionButton *button = d->buttons.value(action)) {
            button->setVisible(action->isVisible());
        }
        break;
    case QEvent::ActionRemoved:
        if (CActionButton *button = d->buttons.take(action)) {
            d->layout->removeWidget(button);
            // The removal may come from the button's own click.
            button->hide();
            button->deleteLater();
        }
        disconnect(action, &QAction::triggered, this, &QWidget::hide);
        break;
    default:
        QWidget::actionEvent(event);
        return;
    }
    d->updateWidth();
}
