#include "widgets/marllistview.h"

#include "widgets/marllistview_p.h"
#include "widgets/marlstylevalues.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

void CMarlListViewPrivate::paintPermanentRows()
{
    CMarlListView *view = q();
    QPainter painter(view->viewport());
    const QPalette::ColorGroup group =
        view->testAttribute(Qt::WA_Disabled) ? QPalette::Disabled : QPalette::Active;
    const int height = int(permanentRowHeight);
    const int bottom = view->rect().bottom();
    QRect stripe(view->viewport()->rect().topLeft(), QSize(view->width(), height));
    for (int i = 0; stripe.top() <= bottom; ++i) {
        painter.fillRect(stripe, view->palette().brush(group, i % 2 == 0 ? QPalette::Base : QPalette::AlternateBase));
        stripe.translate(0, height);
    }
}

CMarlListView::CMarlListView(QWidget *parent)
    : QListView(parent)
    , d(std::make_unique<CMarlListViewPrivate>(this))
{
}

CMarlListView::~CMarlListView()
{
    d.reset();
}

QString CMarlListView::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("listview");
}

void CMarlListView::setPermanentRowsEnabled(bool enabled)
{
    d->permanentRowsEnabled = enabled;
    update();
}

bool CMarlListView::permanentRowsEnabled() const
{
    return d->permanentRowsEnabled;
}

void CMarlListView::setPermanentRowHeight(quint32 height)
{
    if (height == 0) {
        qWarning("CMarlListView::setPermanentRowHeight: a stripe must be at least 1 pixel high; keeping %u",
                 d->permanentRowHeight);
        return;
    }
    d->permanentRowHeight = height;
    update();
}

quint32 CMarlListView::permanentRowHeight() const
{
    return d->permanentRowHeight;
}

bool CMarlListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && d->permanentRowsEnabled) {
        const QScrollBar *bar = verticalScrollBar();
        if (!bar || !bar->isVisible())
            d->paintPermanentRows();
    }
    return QListView::viewportEvent(event);
}
