#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QHelpEvent;

// Paints the rows of a combo box's popup list: a separator line above every
// row but the first, the style's row and item panels, and the text elided to
// the style's text rectangle. Rows whose text is elided show it as a tip.
class CMarlListPopupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The smallest height of a row.
    static constexpr int MinimumRowHeight = 19;

    explicit CMarlListPopupDelegate(QObject *parent = nullptr);
    ~CMarlListPopupDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

public slots:
    bool helpEvent(QHelpEvent *e, QAbstractItemView *pView, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    Q_DISABLE_COPY(CMarlListPopupDelegate)
};
