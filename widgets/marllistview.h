#pragma once

#include <QListView>

#include <memory>

class CMarlListViewPrivate;

// The toolkit's list view with the widget set's role. With permanent rows on,
// the viewport is striped in rows of a fixed height (Base and AlternateBase
// in turn) behind the items, so that a short list still looks like a full
// table; the stripes are left out while the vertical scroll bar shows.
//
// A screen reader finds the rows as the list's items: a row shows only
// while the list shows it, and the current row has the focus only while
// the list has the keyboard.
class CMarlListView : public QListView
{
    Q_OBJECT
    Q_PROPERTY(QString com_corvane_qstyleRole READ qstyleRole)
    Q_PROPERTY(bool permanentRowsEnabled READ permanentRowsEnabled WRITE setPermanentRowsEnabled)
    // The name is spelt this way on purpose: style sheets and callers use it.
    Q_PROPERTY(quint32 permanentRowHeigth READ permanentRowHeight WRITE setPermanentRowHeight)
public:
    explicit CMarlListView(QWidget *parent = nullptr);
    ~CMarlListView() override;

    // "marl.commonuilibrary.listview".
    QString qstyleRole() const;

    void setPermanentRowsEnabled(bool enabled);
    bool permanentRowsEnabled() const;
    // Pixels per stripe, 40 at first. 0 is refused (with a warning) and the
    // height stays as it was.
    void setPermanentRowHeight(quint32 height);
    quint32 permanentRowHeight() const;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlListView)
    std::unique_ptr<CMarlListViewPrivate> d;
};
