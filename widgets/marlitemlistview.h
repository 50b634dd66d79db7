#pragma once

#include <QTableView>

class CMarlItemListDelegate;

// The table view inside a CMarlItemList: no frame, grid or headers, whole
// rows selected, no tab navigation between cells, and the list's delegate
// painting every cell.
class CMarlItemListView : public QTableView
{
    Q_OBJECT
public:
    explicit CMarlItemListView(QWidget *parent = nullptr);
    ~CMarlItemListView() override;

    CMarlItemListDelegate *delegate() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    Q_DISABLE_COPY(CMarlItemListView)
    CMarlItemListDelegate *m_delegate;
};
