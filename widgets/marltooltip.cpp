/*
 * Answers tooltip events of the watched object with one shared CMarlToolTipLabel. The filter reads
 * the widget's tooltip text and hands it to showText. showText updates the current label while it
 * is not fading out, or else builds a new one, which becomes the current label. hideText is
 * showText with an empty text.
 */
#include "widgets/marltooltip.h"

#include "widgets/marltooltiplabel.h"

#include <QHelpEvent>
#include <QWidget>

CMarlToolTip::CMarlToolTip(QObject *watched)
    : QObject(watched)
{
    if (watched) {
        watched->installEventFilter(this);
    }
}

CMarlToolTip::~CMarlToolTip()
{
    if (parent()) {
        parent()->removeEventFilter(this);
    }
    // Destroying the filter also removes the current tip, on the next pass of the event loop.
    if (CMarlToolTipLabel *label = CMarlToolTipLabel::instance()) {
        label->deleteLater();
    }
}

bool CMarlToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
        return false;
    }
    QWidget *widget = static_cast<QWidget *>(watched);
    const QString text = widget->toolTip();
    if (text.isEmpty()) {
        // The toolkit then offers the request to the parent widget, which
        // comes through here again.
        return false;
    }
    showText(static_cast<QHelpEvent *>(event)->globalPos(), text, widget);
    return true;
}

void CMarlToolTip::showText(const QPoint &globalPos, const QString &text, QWidget *widget, const QRect &rect)
{
    if (CMarlToolTipLabel *label = CMarlToolTipLabel::instance()) {
        if (text.isEmpty()) {
            label->onHideTip();
            return;
        }
        // A tip that is showing or fading in is updated in place. tipChanged is false when the
        // text and widget match and the point stays inside the tip's area, and then the tip is
        // left as it is.
        if (!label->isFadingOut()) {
            const QPoint localPos = widget ? widget->mapFromGlobal(globalPos) : globalPos;
            if (!label->tipChanged(localPos, text, widget)) {
                return;
            }
            label->reuseTip(text);
            label->setTipRect(widget, rect);
            label->placeTip(globalPos, widget);
            if (label->isHidden()) {
                label->onShowTip();
            }
            return;
        }
        // A tip that fades out is replaced by a new one.
    }
    if (text.isEmpty()) {
        return;
    }
    auto *label = new CMarlToolTipLabel(text, widget);
    label->setTipRect(widget, rect);
    label->placeTip(globalPos, widget);
    label->onShowTip();
}

void CMarlToolTip::hideText()
{
    showText(QPoint(), QString(), nullptr);
}
