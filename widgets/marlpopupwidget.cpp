/*
 * Builds the pop-up as a margin-free layout around one content widget, with a window shape for a
 * top-level pop-up and a fade effect; paintEvent hands the background picture and border widths to
 * the style's pop-up panel primitive. Fades go through the private startFade, and setVisible saves
 * the caller's window opacity on hide and restores it on show unless fading() says a fade owns the
 * opacity.
 */
#include "widgets/marlpopupwidget.h"

#include "widgets/marlpopupwidget_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/tipwindowshape.h"
#include "widgets/windowfadeeffect.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int FadeDurationMs = 300;
} // namespace

CMarlPopupWidgetPrivate::CMarlPopupWidgetPrivate(CMarlPopupWidget *popup)
    : CMarlWidgetPrivate(popup)
{
}

bool CMarlPopupWidgetPrivate::fading() const
{
    // fadeStarting covers start() itself, before the effect reports running, so a show or hide the
    // effect makes while starting still counts as part of the fade.
    return fadeStarting || (fadeEffect && fadeEffect->isRunning());
}

void CMarlPopupWidgetPrivate::startFade(bool forward)
{
    CMarlPopupWidget *popup = static_cast<CMarlPopupWidget *>(q_ptr);
    // Only a visible pop-up that is not already fading saves its opacity, so a fade out that cuts
    // into a fade in keeps the caller's opacity, not a partial one.
    if (!forward && !fading() && popup->isVisible()) {
        // The opacity the caller gave, before the fade changes it.
        savedOpacity = popup->windowOpacity();
    }
    fadeEffect->setDirection(forward ? QTimeLine::Forward : QTimeLine::Backward);
    // A fade in shows the window before its time line runs.
    fadeStarting = true;
    fadeEffect->start(FadeDurationMs);
    fadeStarting = false;
}

CMarlPopupWidget::CMarlPopupWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
    , d(std::make_unique<CMarlPopupWidgetPrivate>(this))
{
    if (isWindow()) {
        // Translucent where the display blends it, else cut to its frame.
        d->shape = new CTipWindowShape(this);
        setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.popup.itemlist"));
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->contentWidget = new QWidget(this);
    layout->addWidget(d->contentWidget);
    d->fadeEffect = new CWindowFadeEffect(this);
}

CMarlPopupWidget::~CMarlPopupWidget()
{
    d.reset();
}

QWidget *CMarlPopupWidget::contentWidget() const
{
    return d->contentWidget;
}

void CMarlPopupWidget::setBackground(const QPixmap &pixmap, int left, int top, int right, int bottom)
{
    d->background = pixmap;
    d->borderLeft = left;
    d->borderTop = top;
    d->borderRight = right;
    d->borderBottom = bottom;
    if (d->shape)
        d->shape->update();
}

QPixmap CMarlPopupWidget::background() const
{
    return d->background;
}

QMargins CMarlPopupWidget::backgroundBorders() const
{
    return QMargins(d->borderLeft, d->borderTop, d->borderRight, d->borderBottom);
}

void CMarlPopupWidget::setVisible(bool visible)
{
    if (d && !d->fading()) {
        if (visible) {
            // A show restores the opacity saved at the last hide, or 1.0 if there was none.
            setWindowOpacity(d->savedOpacity);
        } else if (isVisible()) {
            d->savedOpacity = windowOpacity();
        }
    }
    // Unlike the save above, this also runs during a fade; it leaves savedOpacity alone, so the
    // next plain show restores the opacity saved before the fade.
    if (d && !visible && isVisible()) {
        // The next show starts from a blank window.
        setWindowOpacity(0.0);
        repaint();
    }
    QWidget::setVisible(visible);
}

void CMarlPopupWidget::fadeIn()
{
    d->startFade(true);
}

void CMarlPopupWidget::fadeOut()
{
    d->startFade(false);
}

void CMarlPopupWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CMarlStyleOptionPopup option;
    option.initFrom(this);
    option.pixmap = d->background;
    option.borderLeft = d->borderLeft;
    option.borderTop = d->borderTop;
    option.borderRight = d->borderRight;
    option.borderBottom = d->borderBottom;
    style()->drawPrimitive(PE_MarlPopupPanel, &option, &painter, this);
}
