#pragma once

#include "widgets/marlwidgettypes.h"

#include <QFrame>
#include <QList>

#include <memory>

class CMarlItemListPrivate;
class QModelIndex;

// A list of entries that the user can remove. Each row shows an entry's text,
// its right-aligned detail and, in a narrow column, a delete icon (a click on
// it or the Delete key removes a removable entry) or an info icon whose
// tooltip is the entry's detail.
//
// The list owns the entries handed to addItem(). Every removal follows one
// rule: the entry leaves the list, itemRemoved() is emitted once with it
// while it is still alive, and the list frees it when the signal returns.
// Receivers may read the entry during the signal but must not keep or free
// it.
class CMarlItemList : public QFrame
{
    Q_OBJECT
public:
    explicit CMarlItemList(QWidget *parent = nullptr);
    ~CMarlItemList() override;

    // Appends the entry and takes it over. The first info entry turns
    // selection off and, unless a row height is fixed, fixes it at the
    // font's height plus 5.
    void addItem(MarlListItem *pItem);
    // Removes the entry, reports it and frees it; an entry that is not in
    // the list is left alone and not reported.
    void removeItem(MarlListItem *pItem);
    QList<MarlListItem *> items() const;
    // Removes and frees every entry without reporting them.
    void clear();
    // Fixes the height of every row, present and future; a negative height
    // lets rows follow their contents again.
    void setRowHeight(int h);

signals:
    void itemRemoved(MarlListItem *pItem);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void onClicked(const QModelIndex &index);

private:
    Q_DISABLE_COPY(CMarlItemList)
    friend class CMarlItemListPrivate;
    std::unique_ptr<CMarlItemListPrivate> d;
};
