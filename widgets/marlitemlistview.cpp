#include "widgets/marlitemlistview.h"

#include "widgets/marlitemlistdelegate.h"
#include "widgets/marlstylevalues.h"

#include <QHeaderView>

namespace {
// Inset of the rows inside the view.
constexpr int kViewMargin = 10;
} // namespace

CMarlItemListView::CMarlItemListView(QWidget *parent)
    : QTableView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    setTabKeyNavigation(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    viewport()->setProperty(MarlFontRoleProperty, QStringLiteral("common.pane.items.item"));
    // Hovering has to reach the delegate for the delete icon's hover look.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    m_delegate = new CMarlItemListDelegate(this);
    setItemDelegate(m_delegate);
}

CMarlItemListView::~CMarlItemListView() = default;

CMarlItemListDelegate *CMarlItemListView::delegate() const
{
    return m_delegate;
}

void CMarlItemListView::updateGeometries()
{
    // The rows keep a margin inside the view. A frame keeps its contents
    // margins in step with its frame width and the table view sets the
    // viewport margins for its headers (hidden here), so the margin is
    // applied after the table view's own geometry update.
    QTableView::updateGeometries();
    const QMargins margins(kViewMargin, kViewMargin, kViewMargin, kViewMargin);
    if (viewportMargins() != margins)
        setViewportMargins(margins);
}

void CMarlItemListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
}
