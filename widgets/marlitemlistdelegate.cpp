/*
 * Paints and measures the cells of the item list's table view and routes its tooltips. The
 * constructor loads the delete and info icons once from the parent widget's style, or the
 * application style, and caches the first size each offers. paint() and sizeHint() then branch on
 * the column: both edge columns draw nothing and stay small, the text is elided in the middle, the
 * detail is right-aligned, and the icon column shows a delete icon for removable rows or an info
 * icon for info rows. helpEvent() sends tooltip events through showItemToolTip() and leaves every
 * other help event to the base delegate.
 */
#include "widgets/marlitemlistdelegate.h"

#include "widgets/marlitemlistmodel.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltooltip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>

namespace {

// The first size the icon offers for its normal, unchecked look; (-1, -1)
// for a null icon.
QSize firstIconSize(const QIcon &icon)
{
    // A null icon and an icon that lists no sizes both give (-1, -1); sizeHint() clamps that to
    // zero, so the cell takes no room.
    if (icon.isNull())
        return QSize(-1, -1);
    // Only the normal, unchecked state is asked for, and when several sizes are listed the first
    // one is used as it is.
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    return sizes.isEmpty() ? QSize(-1, -1) : sizes.first();
}

// A widget's own style is preferred so that a style set on that widget applies; a null or
// non-widget object falls back to the application style.
QStyle *styleOf(const QObject *object)
{
    if (object && object->isWidgetType())
        return static_cast<const QWidget *>(object)->style();
    return QApplication::style();
}

} // namespace

CMarlItemListDelegate::CMarlItemListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    // The owner passed to standardIcon() is the parent only when the parent is a widget, otherwise
    // null.
    const QWidget *owner = parent && parent->isWidgetType() ? static_cast<QWidget *>(parent) : nullptr;
    QStyle *style = styleOf(parent);
    m_deleteIcon = style->standardIcon(SP_MarlDelete, nullptr, owner);
    m_infoIcon = style->standardIcon(SP_MarlInfo, nullptr, owner);
    // The sizes are read once here; nothing in this class loads the icons or their sizes again.
    m_deleteIconSize = firstIconSize(m_deleteIcon);
    m_infoIconSize = firstIconSize(m_infoIcon);
}

CMarlItemListDelegate::~CMarlItemListDelegate() = default;

void CMarlItemListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool selected = option.state & QStyle::State_Selected;
    // The highlight is filled before the edge check, so the edge cells of a selected row are
    // highlighted too and the selection reads as one bar.
    if (selected)
        painter->fillRect(option.rect, option.palette.color(QPalette::Highlight));

    const int column = index.column();
    // Without a model the column counts as the last one and nothing is painted; with the
    // five-column model the last column is 4, the right edge.
    const int lastColumn = index.model() ? index.model()->columnCount(index.parent()) - 1 : column;
    if (column == CMarlItemListModel::LeftEdgeColumn || column == lastColumn)
        return;

    QStyle *style = QApplication::style();
    const QRect &rect = option.rect;
    switch (column) {
    case CMarlItemListModel::TextColumn: {
        const QString text = index.data(Qt::DisplayRole).toString();
        // Eliding in the middle keeps both ends of a long text visible; the full cell width is
        // used, with no margin taken off.
        const QString elided = option.fontMetrics.elidedText(text, Qt::ElideMiddle, rect.width());
        style->drawItemText(painter, rect, Qt::AlignLeft | Qt::AlignVCenter, option.palette, enabled, elided,
                            selected ? QPalette::HighlightedText : QPalette::WindowText);
        break;
    }
    case CMarlItemListModel::DetailColumn:
        style->drawItemText(painter, rect, Qt::AlignRight | Qt::AlignVCenter, option.palette, enabled,
                            index.data(CMarlItemListModel::DetailRole).toString(),
                            selected ? QPalette::HighlightedText : QPalette::Light);
        break;
    // With five columns, the icon column is the only one that reaches this branch.
    default: {
        QPixmap pixmap;
        if (index.data(CMarlItemListModel::RemovableRole).toBool()) {
            // The delete icon looks disabled in a disabled view and active while the mouse is over
            // the cell; the view turns on mouse tracking so hover states arrive here.
            const QIcon::Mode mode = !enabled ? QIcon::Disabled
                : (option.state & QStyle::State_MouseOver) ? QIcon::Active
                                                           : QIcon::Normal;
            pixmap = m_deleteIcon.pixmap(m_deleteIconSize, mode, QIcon::Off);
        } else if (index.data(CMarlItemListModel::InformationRole).toBool()) {
            // The info icon is always drawn in its normal mode and checked state, whatever the
            // enabled or hover state.
            pixmap = m_infoIcon.pixmap(m_infoIconSize, QIcon::Normal, QIcon::On);
        }
        // An entry that is neither removable nor informational yields a null pixmap, so its icon
        // cell stays empty.
        if (!pixmap.isNull())
            style->drawItemPixmap(painter, rect, Qt::AlignCenter, pixmap);
        break;
    }
    }
}

QSize CMarlItemListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    const int lastColumn = index.model() ? index.model()->columnCount(index.parent()) - 1 : column;
    if (column == CMarlItemListModel::LeftEdgeColumn || column == lastColumn)
        return QSize(EdgeWidth, 2 * Margin);

    if (column == CMarlItemListModel::IconColumn) {
        QSize icon;
        if (index.data(CMarlItemListModel::RemovableRole).toBool())
            icon = m_deleteIconSize;
        else if (index.data(CMarlItemListModel::InformationRole).toBool())
            icon = m_infoIconSize;
        else
            return QSize(0, 0);
        // A null icon measures (-1, -1); it takes no room.
        icon = icon.expandedTo(QSize(0, 0));
        // A 16 x 16 delete icon, for example, asks for 16 x 20: the icon plus two 2-pixel margins.
        return QSize(icon.width(), icon.height() + 2 * Margin);
    }

    QString text = column == CMarlItemListModel::TextColumn
        ? index.data(Qt::DisplayRole).toString()
        : index.data(CMarlItemListModel::DetailRole).toString();
    // An empty text is measured as "X", so a row with no text keeps one line's height instead of
    // collapsing.
    if (text.isEmpty())
        text = QStringLiteral("X");
    const QSize size = option.fontMetrics.boundingRect(QRect(), Qt::AlignCenter, text).size();
    // The text gets 4 * Margin (8) pixels of height on top of its line, so a 14-pixel line gives a
    // 22-pixel cell.
    return QSize(size.width(), size.height() + 4 * Margin);
}

bool CMarlItemListDelegate::showItemToolTip(QHelpEvent *e, QAbstractItemView *pView,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The model gives a tooltip only for the icon column; when there is one, it is shown and the
    // event counts as handled.
    const QVariant tip = index.data(Qt::ToolTipRole);
    if (tip.canConvert<QString>()) {
        CMarlToolTip::showText(e->globalPos(), tip.toString(), pView);
        return true;
    }
    // Otherwise the display text serves as a tooltip, but only when it does not fit.
    const QVariant display = index.data(Qt::DisplayRole);
    if (!display.canConvert<QString>())
        return false;
    const QString text = display.toString();
    // The fit is judged against the style's text rectangle and the option's elide mode, not
    // against the width paint() elides to.
    const QRect textRect = pView->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, pView);
    const QString elided = option.fontMetrics.elidedText(text, option.textElideMode, textRect.width());
    // A text that fits hides any tooltip left over from another cell and still returns true, so
    // the base delegate shows none of its own.
    if (elided == text)
        CMarlToolTip::hideText();
    else
        CMarlToolTip::showText(e->globalPos(), text, pView);
    return true;
}

bool CMarlItemListDelegate::helpEvent(QHelpEvent *e, QAbstractItemView *pView, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // A null event or view is refused before anything reads it.
    if (!e || !pView)
        return false;
    // Only tooltip events get the custom handling; when showItemToolTip() finds no text, the base
    // delegate handles the event.
    if (e->type() == QEvent::ToolTip && showItemToolTip(e, pView, option, index))
        return true;
    return QStyledItemDelegate::helpEvent(e, pView, option, index);
}
