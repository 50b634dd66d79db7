/*
 * Builds a frameless QMainWindow whose caption menu bar replaces the native title bar, and maps
 * the caption's button clicks to close, minimise, maximise, restore and the window manager's move
 * or resize. The private part keeps the window mask, the dimming layer, the size grip and the
 * maximised geometry in step with the window. event() hands each relevant event to the private
 * part, and does so only while a caption exists. Maximising stores the normal geometry in
 * restoreGeometry and the screen's work area in appliedWorkArea, and followWorkArea reads both
 * when the window leaves the maximised state.
 */
#include "widgets/marlstandardwindow.h"

#include "widgets/layerwidget.h"
#include "widgets/marlcaptionmenubar.h"
#include "widgets/marlresizeframe.h"
#include "widgets/marlstandardwindow_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marlwidgettypes.h"

#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {

// The window never has the native frame; its own caption replaces the
// title, minimise, maximise and close hints.
Qt::WindowFlags framelessFlags(Qt::WindowFlags flags)
{
    flags |= Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
    flags &= ~(Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
               | Qt::WindowCloseButtonHint);
    return flags;
}

} // namespace

CMarlStandardWindowPrivate::CMarlStandardWindowPrivate(CMarlStandardWindow *window)
    : CMarlWindowPrivate(window)
{
}

CMarlStandardWindow *CMarlStandardWindowPrivate::q() const
{
    return static_cast<CMarlStandardWindow *>(q_ptr);
}

void CMarlStandardWindowPrivate::updateMask()
{
    CMarlStandardWindow *w = q();
    QStyleOption option;
    option.initFrom(w);
    QStyleHintReturnMask mask;
    // The mask is set only when the style answers the hint; otherwise the current mask stays as it
    // is and is not cleared.
    if (w->style()->styleHint(QStyle::SH_WindowFrame_Mask, &option, w, &mask)) {
        w->setMask(mask.region);
    }
}

QRect CMarlStandardWindowPrivate::layerGeometry() const
{
    const CMarlStandardWindow *w = q();
    // Needs a caption, which is why it is only called from inside event()'s caption check.
    // Example: a caption at (0,0,800,30) in an 800×600 window gives (0,30,800,570), since bottom()
    // is 29 and the layer starts one row below it.
    const QRect captionRect = caption->geometry();
    return QRect(captionRect.left(), captionRect.bottom() + 1, w->width(), w->height() - captionRect.height());
}

void CMarlStandardWindowPrivate::placeSizeGrip()
{
    if (!sizeGrip) {
        return;
    }
    // One pixel stays free at the right and bottom edges for the border.
    const CMarlStandardWindow *w = q();
    // Example: an 800×600 window with a 16-pixel grip puts it at (783,583), so the grip ends at
    // 798 and column 799 is left free; raise keeps it above content added later.
    sizeGrip->move(w->width() - sizeGrip->width() - 1, w->height() - sizeGrip->height() - 1);
    sizeGrip->raise();
}

void CMarlStandardWindowPrivate::followWorkArea(Qt::WindowStates oldState)
{
    CMarlStandardWindow *w = q();
    const Qt::WindowStates state = w->windowState();
    // Returning here keeps appliedWorkArea and restoreGeometry as they are.
    if (state.testFlag(Qt::WindowMinimized) || state.testFlag(Qt::WindowFullScreen)) {
        return;
    }
    // The geometry goes to the native window directly: QWidget::setGeometry
    // would end the maximised state it is meant to fill.
    QWindow *handle = w->windowHandle();
    if (state.testFlag(Qt::WindowMaximized)) {
        QScreen *screen = w->screen();
        if (!screen || !handle) {
            return;
        }
        // Only on entering the maximised state; later maximised-state events keep the first saved
        // normal geometry.
        if (!oldState.testFlag(Qt::WindowMaximized)) {
            restoreGeometry = w->normalGeometry();
        }
        appliedWorkArea = screen->availableGeometry();
        // Skips the native request when the window already covers the work area.
        if (w->geometry() != appliedWorkArea) {
            handle->setGeometry(appliedWorkArea);
        }
        return;
    }
    // Restores only while the window still sits exactly on the area it was given; if the window
    // manager has already moved or resized it, its geometry differs and is left alone.
    if (oldState.testFlag(Qt::WindowMaximized) && appliedWorkArea.isValid() && w->geometry() == appliedWorkArea
        && restoreGeometry.isValid() && restoreGeometry != appliedWorkArea) {
        w->setGeometry(restoreGeometry);
    }
    // Cleared on every other state change, so a later unrelated change never restores an old
    // geometry.
    appliedWorkArea = QRect();
    restoreGeometry = QRect();
}

void CMarlStandardWindowPrivate::startSystemMove()
{
    CMarlStandardWindow *w = q();
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
        return;
    }
    if (QWindow *handle = w->windowHandle()) {
        handle->startSystemMove();
    }
}

void CMarlStandardWindowPrivate::startSystemResize()
{
    CMarlStandardWindow *w = q();
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
        return;
    }
    if (QWindow *handle = w->windowHandle()) {
        // Always resizes from the bottom-right corner, where the size grip sits.
        handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
    }
}

CMarlStandardWindow::CMarlStandardWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, framelessFlags(flags))
    , d(std::make_unique<CMarlStandardWindowPrivate>(this))
{
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.window.main"));

    auto *central = new QWidget(this);
    setCentralWidget(central);
    // addContentWidget and addContentLayout find this QVBoxLayout through the central widget; with
    // no margins or spacing, content starts right below the caption.
    auto *contentLayout = new QVBoxLayout(central);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    auto *caption = new CMarlCaptionMenuBar(this);
    // Calls this class's setMenuBar, which stores the caption in d before QMainWindow takes it
    // over.
    setMenuBar(caption);
    // Uses the caller's flags, not the cleared ones the base received, so the requested buttons
    // still appear.
    caption->setButtonFlags(flags);
    connect(caption, &CMarlCaptionMenuBar::buttonClicked, this, &CMarlStandardWindow::onTitleButtonClicked);

    d->layer = new CLayerWidget(this);
    // Stays hidden until a WindowBlocked event shows it over the content.
    d->layer->hide();

    // Tested on the caller's flags: only maximisable windows get the resize frame and size grip.
    if (flags.testFlag(Qt::WindowMaximizeButtonHint)) {
        d->resizeFrame = new CMarlResizeFrame(this);
        d->resizeFrame->setWidget(this);

        d->sizeGrip = new QSizeGrip(this);
        d->sizeGrip->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.window.main.sizeGrip"));
        // The size is read again on every StyleChange event.
        const int gripSize = style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, d->sizeGrip);
        d->sizeGrip->setFixedSize(gripSize, gripSize);
        d->placeSizeGrip();
    }
    d->updateMask();
}

CMarlStandardWindow::~CMarlStandardWindow()
{
    // Releases the private data in the destructor body; event() tests d before using it.
    d.reset();
}

void CMarlStandardWindow::addContentWidget(QWidget *widget)
{
    // Does nothing if the central widget was replaced or its layout is not a QVBoxLayout. Stretch
    // 0 stacks items at their size hints.
    if (auto *contentLayout = centralWidget() ? qobject_cast<QVBoxLayout *>(centralWidget()->layout()) : nullptr) {
        contentLayout->addWidget(widget, 0);
    }
}

void CMarlStandardWindow::addContentLayout(QLayout *layout)
{
    if (auto *contentLayout = centralWidget() ? qobject_cast<QVBoxLayout *>(centralWidget()->layout()) : nullptr) {
        contentLayout->addLayout(layout, 0);
    }
}

void CMarlStandardWindow::setMenuBar(QMenuBar *menuBar)
{
    // A plain QMenuBar casts to null, which turns off caption handling in event() and
    // setTitleButtonEnabled.
    d->caption = qobject_cast<CMarlCaptionMenuBar *>(menuBar);
    QMainWindow::setMenuBar(menuBar);
}

void CMarlStandardWindow::setTitleButtonEnabled(Qt::WindowType hint, bool enabled)
{
    if (!d->caption) {
        return;
    }
    // Any hint other than the three below selects the Restore button.
    int id = MarlTitleBar::Restore;
    switch (hint) {
    case Qt::WindowCloseButtonHint:
        id = MarlTitleBar::Close;
        break;
    case Qt::WindowMinimizeButtonHint:
        id = MarlTitleBar::Minimize;
        break;
    case Qt::WindowMaximizeButtonHint:
        id = MarlTitleBar::Maximize;
        break;
    default:
        break;
    }
    d->caption->setButtonEnabled(id, enabled);
}

bool CMarlStandardWindow::isWindowBlocked() const
{
    // The layer pointer becomes null if the layer is deleted, and the window then reports itself
    // unblocked.
    return d->layer && d->layer->isVisible();
}

bool CMarlStandardWindow::canClose()
{
    // The base window always allows closing; subclasses can refuse.
    return true;
}

bool CMarlStandardWindow::event(QEvent *event)
{
    if (d && d->caption) {
        switch (event->type()) {
        case QEvent::Resize:
            // A hidden layer is skipped, because it gets its geometry when a WindowBlocked event
            // shows it.
            if (d->layer && d->layer->isVisible()) {
                d->layer->setGeometry(d->layerGeometry());
            }
            break;
        case QEvent::Show:
            d->updateMask();
            break;
        case QEvent::WindowTitleChange:
            d->caption->setTitle(windowTitle());
            break;
        case QEvent::StyleChange:
            if (d->sizeGrip) {
                const int gripSize = style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, d->sizeGrip);
                d->sizeGrip->setFixedSize(gripSize, gripSize);
            }
            break;
        case QEvent::WindowBlocked:
            if (d->layer) {
                d->layer->setGeometry(d->layerGeometry());
                d->layer->raise();
                d->layer->show();
            }
            // Passes true explicitly, even with no layer, where isWindowBlocked would answer
            // false.
            d->caption->updateButtons(windowState(), true);
            break;
        case QEvent::WindowUnblocked:
            if (d->layer) {
                d->layer->hide();
            }
            d->caption->updateButtons(windowState(), false);
            break;
        case QEvent::WindowStateChange:
            d->caption->updateButtons(windowState(), isWindowBlocked());
            break;
        default:
            break;
        }
    }
    // Runs whether or not there is a caption, so maximising to the work area does not depend on
    // it.
    if (d && event->type() == QEvent::WindowStateChange) {
        d->followWorkArea(static_cast<QWindowStateChangeEvent *>(event)->oldState());
    }
    // The base class always gets the event; nothing here consumes it.
    return QMainWindow::event(event);
}

void CMarlStandardWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect();
    // The fill is inset by one pixel on each side, leaving room for the border.
    painter.fillRect(area.adjusted(1, 1, -1, -1), palette().brush(QPalette::Window));
    // For an 800×600 window the rectangle spans x 0 to 798 and y −1 to 601; with a one-pixel pen,
    // Qt draws its right line at 799 and its bottom line at 602, so the top and bottom lines lie
    // outside the window.
    painter.setPen(palette().brush(QPalette::Mid).color());
    // Only the left and right border lines fall inside the window.
    painter.drawRect(QRect(QPoint(area.left(), area.top() - 1), QPoint(area.right() - 1, area.bottom() + 1)));
}

void CMarlStandardWindow::resizeEvent(QResizeEvent *event)
{
    // The base resize runs first; the grip position and the mask then use the new size.
    QMainWindow::resizeEvent(event);
    d->placeSizeGrip();
    d->updateMask();
}

void CMarlStandardWindow::onTitleButtonClicked(int buttonId)
{
    switch (buttonId) {
    case MarlTitleBar::Close:
        if (canClose()) {
            close();
        }
        break;
    case MarlTitleBar::Minimize:
        showMinimized();
        break;
    case MarlTitleBar::Maximize:
        showMaximized();
        break;
    case MarlTitleBar::Restore:
        // A window minimised from the maximised state returns to maximised; every other state
        // returns to normal.
        if (windowState().testFlag(Qt::WindowMinimized) && windowState().testFlag(Qt::WindowMaximized)) {
            showMaximized();
        } else {
            showNormal();
        }
        break;
    // Move and Size come from the caption and are ignored while minimised or maximised.
    case MarlTitleBar::Move:
        d->startSystemMove();
        break;
    case MarlTitleBar::Size:
        d->startSystemResize();
        break;
    default:
        break;
    }
}
