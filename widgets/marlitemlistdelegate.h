#pragma once

#include <QIcon>
#include <QSize>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QHelpEvent;

// Paints every cell of a CMarlItemListView: the text elided in the middle,
// the detail right-aligned, the delete or info icon, and the two empty
// edges. Tooltips go to the widget set's tooltip.
class CMarlItemListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Width of the empty edge columns and the margin of the cells.
    static constexpr int EdgeWidth = 12;
    static constexpr int Margin = 2;

    explicit CMarlItemListDelegate(QObject *parent = nullptr);
    ~CMarlItemListDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Shared with the combo box's popup delegate: shows the index's tooltip
    // text, or its display text when that does not fit the style's text
    // rectangle, with the widget set's tooltip (hiding it when the text
    // fits). False when the index has neither.
    static bool showItemToolTip(QHelpEvent *e, QAbstractItemView *pView, const QStyleOptionViewItem &option,
                                const QModelIndex &index);

public slots:
    bool helpEvent(QHelpEvent *e, QAbstractItemView *pView, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    Q_DISABLE_COPY(CMarlItemListDelegate)

    QIcon m_deleteIcon;
    QIcon m_infoIcon;
    QSize m_deleteIconSize;
    QSize m_infoIconSize;
};
