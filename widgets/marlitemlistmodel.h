#pragma once

#include "widgets/marlwidgettypes.h"

#include <QAbstractListModel>
#include <QList>

// The entries of a CMarlItemList in row order, shown in five columns: a
// left edge, the text, the detail, the icon and a right edge. The model owns
// its entries: it frees those still present when it is destroyed and those
// that leave it through removeItem() or removeRows(); takeItem() hands an
// entry back to the caller instead.
class CMarlItemListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Column {
        LeftEdgeColumn = 0,
        TextColumn = 1,
        DetailColumn = 2,
        IconColumn = 3,
        RightEdgeColumn = 4,
        ColumnCount = 5
    };

    enum Role {
        DetailRole = Qt::UserRole,          // detail text; invalid for an info entry
        RemovableRole = Qt::UserRole + 1,   // bool: a removable entry
        InformationRole = Qt::UserRole + 2  // bool: an info entry
    };

    explicit CMarlItemListModel(QObject *parent = nullptr);
    ~CMarlItemListModel() override;

    // Appends the entry and takes it over. A null entry or one that is
    // already in the list is refused with a warning.
    void addItem(MarlListItem *pItem);
    // Removes and frees the entry; false when it is not in the list.
    bool removeItem(MarlListItem *pItem);
    // Removes the entry of a row without freeing it and hands it to the
    // caller; null for a row that does not exist.
    MarlListItem *takeItem(int row);
    // Removes and frees every entry.
    void clear();
    QList<MarlListItem *> items() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Removes and frees the entries of the rows. Refuses (false) an empty or
    // negative count and rows outside the list.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    Q_DISABLE_COPY(CMarlItemListModel)
    // The entry of a valid index of this model, else null.
    const MarlListItem *itemAt(const QModelIndex &index) const;

    QList<MarlListItem *> m_items;
};
