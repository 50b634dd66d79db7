/*
 * Implements a framed list of entries shown by a table view over the list's own model. The private
 * part wires up the model and view, sizes the columns (two fixed edges of EdgeWidth and a
 * stretched text column) and removes an entry on a click in its icon column. The Delete key
 * removes the selected removable entries. Each removal goes through removeRow, which takes the
 * entry from the model, emits itemRemoved and then deletes it. A rowHeight of -1 means rows follow
 * their contents; any other value fixes every row to that height.
 */
#include "widgets/marlitemlist.h"

#include "widgets/marlitemlist_p.h"
#include "widgets/marlitemlistdelegate.h"
#include "widgets/marlitemlistmodel.h"
#include "widgets/marlitemlistview.h"
#include "widgets/marlstylevalues.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Added to the font's height for the rows of a list with info entries.
constexpr int kInfoRowPadding = 5;
// Default height of a row before its contents are measured.
constexpr int kDefaultRowHeight = 10;
} // namespace

CMarlItemListPrivate::CMarlItemListPrivate(CMarlItemList *list)
    : CMarlWidgetPrivate(list)
{
}

void CMarlItemListPrivate::init()
{
    // q_ptr is the list that this private part was made for.
    auto *list = static_cast<CMarlItemList *>(q_ptr);
    model = new CMarlItemListModel(list);
    view = new CMarlItemListView(list);
    view->setModel(model);

    QObject::connect(view, &QAbstractItemView::clicked, list, &CMarlItemList::onClicked);
    // Rows follow their contents unless a height is fixed; a fixed height
    // must survive every insertion and removal.
    const auto resize = [this] {
        // rowHeight is -1 unless a height is fixed, either by setRowHeight or by the first info
        // entry.
        if (rowHeight < 0)
            view->resizeRowsToContents();
        view->resizeColumnsToContents();
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, resize);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, resize);

    QHeaderView *columns = view->horizontalHeader();
    columns->setSectionResizeMode(CMarlItemListModel::LeftEdgeColumn, QHeaderView::Fixed);
    columns->setSectionResizeMode(CMarlItemListModel::TextColumn, QHeaderView::Stretch);
    columns->setSectionResizeMode(CMarlItemListModel::DetailColumn, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(CMarlItemListModel::IconColumn, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(CMarlItemListModel::RightEdgeColumn, QHeaderView::Fixed);
    // A zero default and minimum let the edge columns be exactly EdgeWidth; the other columns
    // follow their own resize modes.
    columns->setDefaultSectionSize(0);
    columns->setMinimumSectionSize(0);
    columns->resizeSection(CMarlItemListModel::LeftEdgeColumn, CMarlItemListDelegate::EdgeWidth);
    columns->resizeSection(CMarlItemListModel::RightEdgeColumn, CMarlItemListDelegate::EdgeWidth);
    QHeaderView *rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::ResizeToContents);
    rows->setDefaultSectionSize(kDefaultRowHeight);
    rows->setMinimumSectionSize(0);

    auto *layout = new QVBoxLayout(list);
    layout->setSpacing(0);
    // The margins are one pixel on the sides and bottom and three on top.
    layout->setContentsMargins(1, 3, 1, 1);
    layout->addWidget(view);
}

CMarlItemList *CMarlItemListPrivate::q() const
{
    return static_cast<CMarlItemList *>(q_ptr);
}

void CMarlItemListPrivate::removeRow(int row)
{
    // A row with no entry gives null, and then nothing is removed or emitted.
    MarlListItem *item = model->takeItem(row);
    if (!item)
        return;
    // The entry is out of the list; receivers see it alive, then it goes.
    // Nothing of the list is touched after the signal, which may destroy it.
    std::unique_ptr<MarlListItem> owned(item);
    // The entry is still alive during the signal; owned deletes it when this function returns.
    emit q()->itemRemoved(item);
}

void CMarlItemListPrivate::applyRowHeight()
{
    QHeaderView *rows = view->verticalHeader();
    // A negative height goes back to content-sized rows instead of fixing them.
    if (rowHeight < 0) {
        rows->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->resizeRowsToContents();
        return;
    }
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rowHeight);
    // Existing rows are set one by one; addItem sets each new row as it comes.
    for (int row = 0; row < model->rowCount(); ++row)
        view->setRowHeight(row, rowHeight);
}

CMarlItemList::CMarlItemList(QWidget *parent)
    : QFrame(parent)
    , d(std::make_unique<CMarlItemListPrivate>(this))
{
    d->init();
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.listwidget"));
}

CMarlItemList::~CMarlItemList()
{
    d.reset();
}

void CMarlItemList::addItem(MarlListItem *pItem)
{
    if (!pItem) {
        qWarning("CMarlItemList::addItem: null entry");
        return;
    }
    // The same entry twice is refused with a warning and the list stays unchanged.
    if (d->model->items().contains(pItem)) {
        qWarning("CMarlItemList::addItem: the entry is already in the list");
        return;
    }
    d->model->addItem(pItem);
    // Info entries turn off selection. The first one fixes a height if none is set: for example, a
    // font 16 pixels high gives rows of 21.
    if (pItem->type == MarlListItem::Information) {
        d->view->setSelectionMode(QAbstractItemView::NoSelection);
        if (d->rowHeight < 0) {
            d->rowHeight = d->view->fontMetrics().height() + kInfoRowPadding;
            d->applyRowHeight();
        }
    }
    // With a fixed height, the row just appended is set to it as well.
    if (d->rowHeight >= 0)
        d->view->setRowHeight(d->model->rowCount() - 1, d->rowHeight);
}

void CMarlItemList::removeItem(MarlListItem *pItem)
{
    // A null entry, or one not in the list, gives -1 and nothing happens.
    const int row = pItem ? int(d->model->items().indexOf(pItem)) : -1;
    if (row >= 0)
        d->removeRow(row);
}

QList<MarlListItem *> CMarlItemList::items() const
{
    return d->model->items();
}

void CMarlItemList::clear()
{
    // This goes straight to the model, not through removeRow.
    d->model->clear();
}

void CMarlItemList::setRowHeight(int h)
{
    // Any negative value becomes -1. For example, setRowHeight(-5) restores content-sized rows.
    d->rowHeight = h < 0 ? -1 : h;
    d->applyRowHeight();
}

void CMarlItemList::onClicked(const QModelIndex &index)
{
    // Only a click in the icon column of an entry marked removable removes that entry.
    if (index.column() != CMarlItemListModel::IconColumn
        || !index.data(CMarlItemListModel::RemovableRole).toBool())
        return;
    d->removeRow(index.row());
}

void CMarlItemList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && d->view->selectionModel()) {
        // Removal goes from the bottom up; persistent indexes keep pointing
        // at their entries when a receiver of itemRemoved changes the list.
        QList<QPersistentModelIndex> selected;
        const QModelIndexList indexes = d->view->selectionModel()->selectedIndexes();
        for (const QModelIndex &index : indexes) {
            // Only the icon cells of removable entries count, so each selected row is removed at
            // most once.
            if (index.column() == CMarlItemListModel::IconColumn
                && index.data(CMarlItemListModel::RemovableRole).toBool())
                selected.append(QPersistentModelIndex(index));
        }
        // The sort puts the largest row first. For example, rows 2 and 5 are removed as 5, then 2,
        // so row 2 is not shifted by the first removal.
        std::sort(selected.begin(), selected.end(),
                  [](const QPersistentModelIndex &a, const QPersistentModelIndex &b) { return a.row() > b.row(); });
        // A receiver may also destroy the list: nothing of it is touched
        // after a removal that did.
        QPointer<CMarlItemList> self(this);
        for (const QPersistentModelIndex &index : std::as_const(selected)) {
            // An index becomes invalid when its entry was removed by a receiver of an earlier
            // signal.
            if (index.isValid())
                onClicked(index);
            if (!self)
                return;
        }
    }
    // The base class still gets every key, Delete included.
    QFrame::keyPressEvent(event);
}
