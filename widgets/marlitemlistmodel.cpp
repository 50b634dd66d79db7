/*
 * Holds the list's entries as owned pointers in row order and shows them as a read-only table of
 * five columns. Every insertion and removal happens between the matching begin and end
 * notifications, so attached views update in step. removeItem(), clear() and removeRows() free the
 * entries they remove, while takeItem() hands its entry back so the caller can report it before
 * freeing it. data() turns an entry's type into the roles and tooltip the delegate reads.
 */
#include "widgets/marlitemlistmodel.h"

#include <QCoreApplication>

CMarlItemListModel::CMarlItemListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

CMarlItemListModel::~CMarlItemListModel()
{
    // Entries still present are freed without row notifications, since the model itself is going
    // away.
    qDeleteAll(m_items);
}

void CMarlItemListModel::addItem(MarlListItem *pItem)
{
    if (!pItem) {
        qWarning("CMarlItemListModel::addItem: null entry");
        return;
    }
    // The same pointer twice would later be freed twice, so a duplicate is refused.
    if (m_items.contains(pItem)) {
        qWarning("CMarlItemListModel::addItem: the entry is already in the list");
        return;
    }
    // The new row is always the current count; with three entries it becomes row 3.
    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.append(pItem);
    endInsertRows();
}

bool CMarlItemListModel::removeItem(MarlListItem *pItem)
{
    // A null entry is treated as absent without searching the list.
    const int row = pItem ? int(m_items.indexOf(pItem)) : -1;
    if (row < 0)
        return false;
    // The row is removed and announced before the entry is freed, so no view holds a freed
    // pointer.
    delete takeItem(row);
    return true;
}

MarlListItem *CMarlItemListModel::takeItem(int row)
{
    if (row < 0 || row >= m_items.size())
        return nullptr;
    beginRemoveRows(QModelIndex(), row, row);
    MarlListItem *item = m_items.takeAt(row);
    endRemoveRows();
    return item;
}

void CMarlItemListModel::clear()
{
    // Row 0 is removed each time, one notification per entry, until the list is empty.
    while (!m_items.isEmpty())
        delete takeItem(0);
}

QList<MarlListItem *> CMarlItemListModel::items() const
{
    return m_items;
}

int CMarlItemListModel::rowCount(const QModelIndex &) const
{
    return int(m_items.size());
}

int CMarlItemListModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

const MarlListItem *CMarlItemListModel::itemAt(const QModelIndex &index) const
{
    // Indexes from another model and indexes whose row or column falls outside this model give
    // null.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= m_items.size()
        || index.column() < 0 || index.column() >= ColumnCount)
        return nullptr;
    return m_items.at(index.row());
}

QVariant CMarlItemListModel::data(const QModelIndex &index, int role) const
{
    const MarlListItem *item = itemAt(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return item->text;
    case Qt::ToolTipRole:
        // Tooltips exist only on the icon column: an info entry shows its detail, a removable
        // entry a translated "Remove", and any other entry none.
        if (index.column() != IconColumn)
            return QVariant();
        if (item->type == MarlListItem::Information)
            return item->detail;
        if (item->type == MarlListItem::Removable)
            return QCoreApplication::translate("Button tooltip", "Remove",
                                               "Tooltip for a button that removes the selected list item.");
        return QVariant();
    case DetailRole:
        // An info entry's detail is withheld here because it appears as the info icon's tooltip
        // instead.
        if (item->type == MarlListItem::Information)
            return QVariant();
        return item->detail;
    case RemovableRole:
        return item->type == MarlListItem::Removable;
    case InformationRole:
        return item->type == MarlListItem::Information;
    default:
        return QVariant();
    }
}

bool CMarlItemListModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

bool CMarlItemListModel::removeRows(int row, int count, const QModelIndex &)
{
    // Checking row against size minus count avoids adding row and count; with 5 entries, row 3 and
    // count 3 is refused because 3 > 2.
    if (row < 0 || count <= 0 || row > m_items.size() - count)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The entries are copied out first and freed only after endRemoveRows(), once views have let
    // go of the rows.
    const QList<MarlListItem *> removed = m_items.mid(row, count);
    m_items.remove(row, count);
    endRemoveRows();
    qDeleteAll(removed);
    return true;
}

Qt::ItemFlags CMarlItemListModel::flags(const QModelIndex &index) const
{
    // An invalid index stays enabled but cannot be selected.
    if (!itemAt(index))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
