/*
 * Provides a frameless tooltip with an arrow. Its contents are a picture and a word-wrapped text
 * label, or a caller's widget, in a fixed-size row. The parent widget is the anchor: showTip
 * places the window from a global point, an arrow alignment and an orientation through
 * geometryFor. Event filters on the anchor, on its top-level window and on an enclosing scroll
 * area's content then move the tip along with them. When another widget covers the anchor's centre
 * after a move, the tip hides and comes back once the anchor shows again; hiddenBecauseCovered and
 * hidingForCover track this. Window opacity is set around each show and hide, and keepOpacity
 * marks the shows that must keep the opacity set before them.
 */
#include "widgets/marlarrowtooltip.h"

#include "widgets/marlarrowtooltip_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/tipwindowshape.h"
#include "widgets/windowfadeeffect.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace {
constexpr int FadeDurationMs = 300;
// Opacity of the tip while a modal window blocks its anchor's window.
constexpr double BlockedOpacity = 0.5;
// The horizontal part of a Qt::Alignment.
constexpr int HorizontalAlignmentBits = 0x1f;
// A help request shows the tip this far below (or above) the mouse.
constexpr int HelpOffset = 2;
} // namespace

CMarlArrowToolTipPrivate::CMarlArrowToolTipPrivate(CMarlArrowToolTip *tip)
    : CMarlWidgetPrivate(tip)
{
}

CMarlArrowToolTip *CMarlArrowToolTipPrivate::q() const
{
    return static_cast<CMarlArrowToolTip *>(q_ptr);
}

QWidget *CMarlArrowToolTipPrivate::anchor() const
{
    return q()->parentWidget();
}

// Centres the tip's current size on the point. For a vertical arrow the top edge goes to the
// point, or the bottom edge goes margin below it for AlignBottom, and the rect shifts right by the
// style's arrow offset. For a horizontal arrow the left edge goes margin before the point for
// AlignLeft, otherwise the right edge goes margin after it, and the rect shifts up by the offset.
// Example: a tip 40 high with a vertical arrow and top alignment at y 300 spans y 300 to 339.
QRect CMarlArrowToolTipPrivate::geometryFor(const QPoint &point, Qt::Alignment alignment,
                                            Qt::Orientation arrowOrientation) const
{
    const CMarlArrowToolTip *tip = q();
    QRect geometry(QPoint(0, 0), tip->size());
    geometry.moveCenter(point);

    CMarlStyleOptionArrowToolTip option;
    option.initFrom(tip);
    option.arrowAlignment = alignment;
    option.arrowOrientation = arrowOrientation;
    const int offset = tip->style()->pixelMetric(PM_MarlArrowOffset, &option, tip);
    const int margin = tip->style()->pixelMetric(PM_MarlArrowToolTipMargin, &option, tip);

    if (arrowOrientation == Qt::Vertical) {
        if (alignment.testFlag(Qt::AlignBottom)) {
            geometry.moveBottom(point.y() + margin);
        } else {
            geometry.moveTop(point.y());
        }
        geometry.translate(offset, 0);
    } else {
        if (alignment.testFlag(Qt::AlignLeft)) {
            geometry.moveLeft(point.x() - margin);
        } else {
            geometry.moveRight(point.x() + margin);
        }
        geometry.translate(0, -offset);
    }
    return geometry;
}

QRect CMarlArrowToolTipPrivate::anchorGlobalRect() const
{
    const QWidget *widget = anchor();
    // Without an anchor this is an empty rect; otherwise it is the anchor's rect in global
    // coordinates, compared with the stored anchorRect to find how far the anchor moved.
    return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
}

// Given the topmost widget at the anchor's centre, tells whether that widget leaves the anchor in
// sight. A null widget or a missing anchor counts as not in sight.
bool CMarlArrowToolTipPrivate::showsAnchor(const QWidget *widget) const
{
    const QWidget *anchorWidget = anchor();
    if (!widget || !anchorWidget) {
        return false;
    }
    // The anchor's own children, and the tip itself, do not hide the anchor.
    return widget == anchorWidget || anchorWidget->isAncestorOf(widget) || widget == q() || q()->isAncestorOf(widget);
}

// Runs on move events of the anchor or of the scroll content. It does nothing while the anchor's
// global rect is unchanged; otherwise the tip moves by the same delta, so the arrow stays on its
// point.
void CMarlArrowToolTipPrivate::followScrolling()
{
    CMarlArrowToolTip *tip = q();
    const QRect current = anchorGlobalRect();
    if (current == anchorRect) {
        return;
    }
    const QPoint delta = current.topLeft() - anchorRect.topLeft();
    anchorRect = current;
    tip->move(tip->pos() + delta);

    const bool inSight = showsAnchor(QApplication::widgetAt(current.center()));
    if (!inSight && tip->isVisible()) {
        // The flag is set only around the hide, so setVisible leaves the covered state alone for
        // this hide.
        hidingForCover = true;
        tip->hide();
        hidingForCover = false;
        hiddenBecauseCovered = true;
    } else if (inSight && hiddenBecauseCovered && !tip->isVisible()) {
        hiddenBecauseCovered = false;
        // A plain show: the tip comes back at full opacity.
        tip->show();
    }
}

bool CMarlArrowToolTipPrivate::handleHelpEvent(QWidget *widget, QHelpEvent *event)
{
    CMarlArrowToolTip *tip = q();
    // A disabled tip still swallows the request, so no other tooltip appears, and true is returned
    // in every case.
    if (!tip->isEnabled()) {
        return true;
    }
    if (useWidgetToolTip) {
        tip->setText(widget->toolTip());
    }
    // The point moves 2 px away from the arrow's side: up when the arrow is at the bottom, down
    // otherwise.
    const int offset = requestedAlignment.testFlag(Qt::AlignBottom) ? -HelpOffset : HelpOffset;
    tip->showTip(widget->mapToGlobal(event->pos()) + QPoint(0, offset), true);
    return true;
}

// FramelessWindowHint is added to whatever flags the caller passes.
CMarlArrowToolTip::CMarlArrowToolTip(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
    , d(std::make_unique<CMarlArrowToolTipPrivate>(this))
{
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.tooltip.textfield"));
    // Translucent where the display blends it, else cut to its frame.
    d->shape = new CTipWindowShape(this);

    d->layout = new QHBoxLayout(this);
    d->pictureLabel = new QLabel(this);
    d->pictureLabel->hide();
    d->textLabel = new QLabel(this);
    d->textLabel->setWordWrap(true);
    // The box layout mirrors itself in a right-to-left layout; adding the
    // picture after the text there keeps it at the left edge.
    if (QApplication::layoutDirection() == Qt::LeftToRight) {
        d->layout->addWidget(d->pictureLabel);
        d->layout->addWidget(d->textLabel);
    } else {
        d->layout->addWidget(d->textLabel);
        d->layout->addWidget(d->pictureLabel);
    }
    // The window always takes the layout's size hint, so adjustSize in showTip fits it to the
    // current contents.
    d->layout->setSizeConstraint(QLayout::SetFixedSize);

    d->fadeEffect = new CWindowFadeEffect(this);
}

CMarlArrowToolTip::~CMarlArrowToolTip()
{
    // Only the filters this tip installed are removed, and only before the private part that
    // records them goes.
    if (QWidget *anchor = d->anchor(); anchor && d->parentFilterInstalled) {
        anchor->removeEventFilter(this);
    }
    if (d->filteredWindow) {
        d->filteredWindow->removeEventFilter(this);
    }
    if (d->scrollContent) {
        d->scrollContent->removeEventFilter(this);
    }
    d.reset();
}

void CMarlArrowToolTip::setText(const QString &text)
{
    d->textLabel->setText(text);
    // Empty text hides the label, so it takes no space in the row.
    d->textLabel->setVisible(!text.isEmpty());
}

QString CMarlArrowToolTip::text() const
{
    return d->textLabel->text();
}

void CMarlArrowToolTip::setPixmap(const QPixmap &pixmap)
{
    d->pictureLabel->setPixmap(pixmap);
    d->pictureLabel->setVisible(!pixmap.isNull());
}

void CMarlArrowToolTip::setContentWidget(QWidget *widget)
{
    // A new widget goes in front of the text and picture, which are both hidden. The tip keeps it
    // as a child.
    if (widget) {
        d->layout->insertWidget(0, widget);
        d->textLabel->hide();
        d->pictureLabel->hide();
    } else if (d->layout->count() == 3) {
        if (d->contentWidget) {
            // Out of the layout it would still be shown over the text; it
            // stays the tip's child.
            d->layout->removeWidget(d->contentWidget);
            d->contentWidget->hide();
        }
        d->textLabel->setVisible(!d->textLabel->text().isEmpty());
        d->pictureLabel->setVisible(!d->pictureLabel->pixmap().isNull());
    }
    d->contentWidget = widget;
}

QWidget *CMarlArrowToolTip::contentWidget() const
{
    return d->contentWidget;
}

void CMarlArrowToolTip::setArrowAlignment(Qt::Alignment alignment)
{
    // Stored mirrored for right to left. arrowAlignment instead returns the alignment used by the
    // last showTip, which the screen-edge check may have changed.
    d->requestedAlignment = QStyle::visualAlignment(layoutDirection(), alignment);
    update();
}

Qt::Alignment CMarlArrowToolTip::arrowAlignment() const
{
    return d->arrowAlignment;
}

void CMarlArrowToolTip::setOrientation(Qt::Orientation orientation)
{
    d->orientation = orientation;
    // The frame's outline depends on where the arrow points, so the shape is redone.
    d->shape->update();
    update();
}

Qt::Orientation CMarlArrowToolTip::orientation() const
{
    return d->orientation;
}

void CMarlArrowToolTip::setUseWidgetToolTip(bool use)
{
    // When on, each help request first copies the requesting widget's toolTip into the text.
    d->useWidgetToolTip = use;
}

QPoint CMarlArrowToolTip::targetPosition() const
{
    return d->targetPosition;
}

// Uses the requested alignment, without the screen-edge change that showTip can make.
QRect CMarlArrowToolTip::tipGeometry(const QPoint &point) const
{
    return d->geometryFor(point, d->requestedAlignment, d->orientation);
}

// point is in the anchor's coordinates; without an anchor nothing happens.
void CMarlArrowToolTip::showTipAt(const QPoint &point, bool animate)
{
    QWidget *anchor = d->anchor();
    if (!anchor) {
        return;
    }
    d->targetPosition = point;
    showTip(anchor->mapToGlobal(point), animate);
}

void CMarlArrowToolTip::showTip(const QPoint &globalPoint, bool animate)
{
    d->arrowAlignment = d->requestedAlignment;
    // A fresh show cancels any return that is pending after the tip was covered.
    d->hiddenBecauseCovered = false;
    adjustSize();

    QWidget *anchor = d->anchor();
    if (anchor) {
        d->targetPosition = anchor->mapFromGlobal(globalPoint);
        d->anchorRect = d->anchorGlobalRect();
        // The anchor's filter is installed once and kept until destruction.
        if (!d->parentFilterInstalled) {
            anchor->installEventFilter(this);
            d->parentFilterInstalled = true;
        }
        if (!d->scrollContent) {
            // The nearest QScrollArea ancestor that has a content widget is watched, because
            // scrolling moves that content rather than the anchor inside it. Once found, it is
            // kept.
            for (QWidget *widget = anchor; widget; widget = widget->parentWidget()) {
                auto *area = qobject_cast<QScrollArea *>(widget);
                if (area && area->widget()) {
                    d->scrollContent = area->widget();
                    d->scrollContent->installEventFilter(this);
                    break;
                }
            }
        }
    } else {
        // Without an anchor the arrow moves to the side that keeps the tip on
        // its screen.
        const QRect wanted = d->geometryFor(globalPoint, d->requestedAlignment, d->orientation);
        QScreen *screen = QGuiApplication::screenAt(globalPoint);
        if (!screen) {
            screen = QGuiApplication::primaryScreen();
        }
        if (screen) {
            const QRect screenRect = screen->geometry();
            // Only the horizontal part changes: AlignRight when the wanted rect runs past the
            // screen's right edge, AlignLeft when it starts before the left edge. The rect is then
            // computed again below with the result.
            const Qt::Alignment vertical = d->arrowAlignment & ~Qt::Alignment(HorizontalAlignmentBits);
            if (wanted.right() > screenRect.right() + 1) {
                d->arrowAlignment = vertical | Qt::AlignRight;
            } else if (wanted.left() < screenRect.left()) {
                d->arrowAlignment = vertical | Qt::AlignLeft;
            }
        }
    }

    const QRect geometry = d->geometryFor(globalPoint, d->arrowAlignment, d->orientation);
    if (animate) {
        // A visible tip is blanked and hidden so that the fade starts over at the new place.
        if (isVisible()) {
            setWindowOpacity(0.0);
            repaint();
            hide();
        } else {
            // Lay the window out at its new place before the fade begins.
            const double opacity = windowOpacity();
            setWindowOpacity(0.0);
            // keepOpacity stops setVisible from forcing full opacity during this hidden show.
            d->keepOpacity = true;
            show();
            d->keepOpacity = false;
            repaint();
            setGeometry(geometry);
            hide();
            setWindowOpacity(opacity);
        }
    }
    setGeometry(geometry);
    // The arrow may have moved to another place on the frame.
    d->shape->update();

    // A hidden anchor leaves the tip placed but not shown.
    if (anchor && !anchor->isVisible()) {
        return;
    }
    if (animate) {
        d->fadeEffect->setDirection(QTimeLine::Forward);
        // Set around the start so that any show happening while the fade starts keeps the opacity
        // the fade uses.
        d->keepOpacity = true;
        d->fadeEffect->start(FadeDurationMs);
        d->keepOpacity = false;
    } else {
        setWindowOpacity(1.0);
        show();
    }
}

void CMarlArrowToolTip::fadeOut()
{
    d->fadeEffect->setDirection(QTimeLine::Backward);
    d->fadeEffect->start(FadeDurationMs);
}

// Every show and hide passes through here, so the opacity and the covered state can be set before
// QWidget acts.
void CMarlArrowToolTip::setVisible(bool visible)
{
    if (visible && d && !isVisible() && !d->keepOpacity && !d->fadeEffect->isRunning()) {
        // Hiding left the window transparent; a plain show is a visible one.
        setWindowOpacity(1.0);
    }
    if (!visible && d) {
        if (!d->hidingForCover) {
            // Hidden by its caller: scrolling must not bring it back.
            d->hiddenBecauseCovered = false;
        }
        if (isVisible()) {
            // The next show starts from a blank window.
            setWindowOpacity(0.0);
            repaint();
        }
    }
    QWidget::setVisible(visible);
}

bool CMarlArrowToolTip::eventFilter(QObject *watched, QEvent *event)
{
    // No event is ever consumed. Without an anchor, or once the private part is gone, every event
    // is ignored.
    QWidget *anchor = d ? d->anchor() : nullptr;
    if (!anchor) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Paint:
        // Each paint of the anchor compares its global rect with the stored one and shifts the tip
        // by the difference. This catches any move made since the last check.
        if (watched == anchor) {
            const QRect current = d->anchorGlobalRect();
            if (current != d->anchorRect) {
                move(pos() + current.topLeft() - d->anchorRect.topLeft());
                d->anchorRect = current;
            }
        }
        break;
    case QEvent::Move:
        // The window's move event gives the delta directly. Example: a move from (100,100) to
        // (130,90) shifts the tip by (30,-10), and the stored anchor rect with it, so a later
        // comparison does not count the move twice.
        if (watched == anchor->window()) {
            const auto *moveEvent = static_cast<QMoveEvent *>(event);
            const QPoint delta = moveEvent->pos() - moveEvent->oldPos();
            move(pos() + delta);
            d->anchorRect.translate(delta);
        } else {
            d->followScrolling();
        }
        break;
    case QEvent::WindowBlocked:
        // While a modal window blocks the anchor's window, the tip shows at half opacity.
        setWindowOpacity(BlockedOpacity);
        break;
    case QEvent::WindowUnblocked:
        setWindowOpacity(1.0);
        break;
    default:
        break;
    }
    return false;
}

void CMarlArrowToolTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CMarlStyleOptionArrowToolTip option;
    option.initFrom(this);
    // The effective alignment is drawn, not the requested one.
    option.arrowAlignment = d->arrowAlignment;
    option.arrowOrientation = d->orientation;
    style()->drawPrimitive(PE_MarlToolTipFrame, &option, &painter, this);
}

void CMarlArrowToolTip::showEvent(QShowEvent *event)
{
    QWidget *anchor = d->anchor();
    // The anchor's top-level window is watched only while the tip is shown and only when the
    // anchor is not itself a window; hideEvent removes the filter again.
    if (anchor && anchor->window() != anchor && !d->filteredWindow) {
        d->filteredWindow = anchor->window();
        d->filteredWindow->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

void CMarlArrowToolTip::hideEvent(QHideEvent *event)
{
    if (d->filteredWindow) {
        d->filteredWindow->removeEventFilter(this);
        d->filteredWindow = nullptr;
    }
    QWidget::hideEvent(event);
}
