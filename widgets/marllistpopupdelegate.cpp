/*
 * Paints each popup row with the style of the parent widget, or with the application style when
 * the parent is not a widget, and gives every row at least MinimumRowHeight of height. Tooltip
 * events go first to the item-list delegate's shared tip handling and fall back to the base
 * delegate when that does not take them.
 */
#include "widgets/marllistpopupdelegate.h"

#include "widgets/marlitemlistdelegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>

CMarlListPopupDelegate::CMarlListPopupDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

CMarlListPopupDelegate::~CMarlListPopupDelegate() = default;

void CMarlListPopupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The pen and font are saved here and put back at the end, because the separator and the style
    // calls below may change them on the shared painter.
    const QPen pen = painter->pen();
    const QFont font = painter->font();

    // The parent is used as the owner only when it really is a widget; otherwise the style comes
    // from the application and the metrics come from the option.
    const QWidget *owner = parent() && parent()->isWidgetType() ? static_cast<QWidget *>(parent()) : nullptr;
    QStyle *style = owner ? owner->style() : QApplication::style();

    const QRect &rect = option.rect;
    // The line is drawn on the top edge of each row after the first, so row 0 has no line above it
    // and each later row has exactly one between it and the row before.
    if (index.row() > 0) {
        painter->setPen(option.palette.color(QPalette::AlternateBase));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->setPen(pen);
    }
    // The row panel is drawn first and the item panel on top of it, so the item's selection or
    // hover look covers the row background.
    style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, painter, owner);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, owner);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, owner);
    // The owner's font metrics are preferred over the option's, so the elision width matches the
    // font the popup widget actually shows.
    const QFontMetrics metrics = owner ? owner->fontMetrics() : option.fontMetrics;
    const QString text = metrics.elidedText(index.data(Qt::DisplayRole).toString(), option.textElideMode,
                                            textRect.width());
    // Focus alone, without selection, is enough to switch the text to the highlighted colour.
    const bool highlighted = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    style->drawItemText(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, option.palette,
                        option.state & QStyle::State_Enabled, text,
                        highlighted ? QPalette::HighlightedText : QPalette::WindowText);

    painter->setPen(pen);
    painter->setFont(font);
}

QSize CMarlListPopupDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return QSize(0, 0);
    // The height is the font height or 19, whichever is larger: a 13-pixel font gives a 19-pixel
    // row and a 24-pixel font gives a 24-pixel row. The width is taken as it is from the option.
    return QSize(option.rect.width(), qMax(option.fontMetrics.height(), MinimumRowHeight));
}

bool CMarlListPopupDelegate::helpEvent(QHelpEvent *e, QAbstractItemView *pView, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // A null event or view is reported as not handled and is never passed to the base delegate.
    if (!e || !pView)
        return false;
    if (e->type() == QEvent::ToolTip && CMarlItemListDelegate::showItemToolTip(e, pView, option, index))
        return true;
    return QStyledItemDelegate::helpEvent(e, pView, option, index);
}
