/*
 * Adds striped background rows and an accessibility tree of rows to the list view. The constructor
 * installs a factory, once per process, that gives each CMarlListView a ListViewAccessible. That
 * interface creates a ListItemAccessible for a row only when asked, registers it, and caches its
 * id under a persistent model index, so repeated queries for a row return the same interface.
 * Cached rows whose index has gone invalid are unregistered on the next child lookup, and every
 * remaining one is released when the list interface is destroyed. The private part paints the
 * stripes on viewport paint events, before the base view draws the items.
 */
#include "widgets/marllistview.h"

#include "widgets/marllistview_p.h"
#include "widgets/marlstylevalues.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>

namespace {

// What a screen reader finds of one row of the list. A row that the view
// does not show (the view hidden, or the row scrolled out of it) is not
// showing; the current row has the focus only while the view has it, so
// that the row and the widget that really has the keyboard never both
// claim it.
class ListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ListItemAccessible(CMarlListView *view, const QModelIndex &index)
        : m_view(view)
        , m_index(index)
    {
    }

    // A row turns invalid once the view is destroyed (the QPointer becomes null) or the model
    // drops the row (the persistent index becomes invalid); after that the other methods return
    // empty values or the invalid state.
    bool isValid() const override { return m_view && m_index.isValid(); }
    // A row has no QObject of its own, so null is returned.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        switch (t) {
        case QAccessible::Name: {
            // The model's accessible text wins; the display text is used only when the accessible
            // text is empty.
            const QString name = m_index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // visualRect is in viewport coordinates, so only its top-left corner is mapped to screen
        // coordinates and the size is kept as it is.
        const QRect cell = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // A row counts as invisible when the view is hidden or when the row's rectangle misses the
        // viewport, for example when it is scrolled out of sight.
        if (!m_view->isVisible() || !m_view->viewport()->rect().intersects(m_view->visualRect(m_index)))
            state.invisible = true;
        if (m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index))
            state.selected = true;
        if (m_view->hasFocus() && m_view->currentIndex() == m_index)
            state.focused = true;
        // Selectable rows are also reported as focusable. Multi- or extended-selectable follows
        // the view's selection mode, so at most one of the two is set.
        if (m_index.flags() & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        // The row is disabled if either the row itself or the whole view is disabled.
        if (!(m_index.flags() & Qt::ItemIsEnabled) || !m_view->isEnabled())
            state.disabled = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; every other interface type gets null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // The row becomes the view's current one, with the keyboard in the
    // view, as a click on it makes it.
    QStringList actionNames() const override { return QStringList{setFocusAction()}; }
    void doAction(const QString &action) override
    {
        if (action != setFocusAction() || !isValid())
            return;
        // The view takes the keyboard before the row becomes current, so the row meets both
        // conditions of its focused state at once.
        m_view->setFocus(Qt::OtherFocusReason);
        m_view->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return QStringList(); }

    QModelIndex index() const { return m_index; }

private:
    QPointer<CMarlListView> m_view;
    QPersistentModelIndex m_index;
};

// The list as a screen reader finds it: the list, its rows its children.
class ListViewAccessible : public QAccessibleWidget
{
public:
    explicit ListViewAccessible(CMarlListView *view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    ~ListViewAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const CMarlListView *view = listView();
        // Only rows under the root index are counted, and a view with no model has no children.
        return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
    }

    QAccessibleInterface *child(int row) const override
    {
        const CMarlListView *view = listView();
        if (!view || !view->model() || row < 0 || row >= childCount())
            return nullptr;
        // Rows the model has removed are unregistered on every child lookup, so the cache does not
        // keep interfaces for rows that are gone.
        forgetRowsGone();
        const QPersistentModelIndex index(view->model()->index(row, view->modelColumn(), view->rootIndex()));
        // A cached row returns its registered interface. A new row is wrapped, registered and
        // recorded, so later calls for the same row get the same id.
        auto found = m_items.constFind(index);
        if (found != m_items.cend())
            return QAccessible::accessibleInterface(found.value());
        auto *item = new ListItemAccessible(const_cast<CMarlListView *>(view), index);
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *item = dynamic_cast<const ListItemAccessible *>(child);
        // Returns -1 for an interface that belongs to another list, is not a row, or whose row is
        // no longer valid.
        return item && item->parent() == this && item->isValid() ? item->index().row() : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const CMarlListView *view = listView();
        if (!view)
            return nullptr;
        // The screen point is mapped into viewport coordinates for indexAt; a point that lies on
        // no row gives null.
        const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const CMarlListView *view = listView();
        // There is a focus child only while the view has the keyboard and a current row, the same
        // rule the row uses for its focused state.
        if (!view || !view->hasFocus() || !view->currentIndex().isValid())
            return nullptr;
        return child(view->currentIndex().row());
    }

private:
    const CMarlListView *listView() const { return static_cast<const CMarlListView *>(widget()); }

    // Rows the model has dropped (a new list of names, say) are forgotten.
    void forgetRowsGone() const
    {
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (it.key().isValid()) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_items.erase(it);
        }
    }

    // Declared mutable because the const methods child() and forgetRowsGone() create, cache and
    // erase entries lazily.
    mutable QHash<QPersistentModelIndex, QAccessible::Id> m_items;
};

QAccessibleInterface *listViewAccessible(const QString &, QObject *object)
{
    // Only CMarlListView objects get this interface; any other object gets null, so other
    // factories or the default handling can answer for it.
    if (auto *view = qobject_cast<CMarlListView *>(object))
        return new ListViewAccessible(view);
    return nullptr;
}

} // namespace

void CMarlListViewPrivate::paintPermanentRows()
{
    CMarlListView *view = q();
    QPainter painter(view->viewport());
    // Only the Disabled or Active group is used, never Inactive, so the stripes keep their colours
    // while the window is inactive.
    const QPalette::ColorGroup group =
        view->testAttribute(Qt::WA_Disabled) ? QPalette::Disabled : QPalette::Active;
    // Stripes start at the viewport's top and go on while their top is still within the view.
    // Example: with a height of 40 and a view bottom of 99, stripes start at 0, 40 and 80 and are
    // filled Base, AlternateBase, Base.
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
    // The static initializer runs installFactory exactly once, when the first view is constructed;
    // later views skip it.
    static const bool accessible = (QAccessible::installFactory(listViewAccessible), true);
    Q_UNUSED(accessible)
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
    // The view is repainted at once so the stripes appear or vanish without waiting for another
    // paint.
    update();
}

bool CMarlListView::permanentRowsEnabled() const
{
    return d->permanentRowsEnabled;
}

void CMarlListView::setPermanentRowHeight(quint32 height)
{
    // With a 0-pixel stripe the paint loop would never move past the top and would not end, so the
    // value is refused.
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
    // Stripes are painted before the base view handles the paint, so the items are drawn over
    // them. With no scroll bar they are still painted.
    if (event->type() == QEvent::Paint && d->permanentRowsEnabled) {
        const QScrollBar *bar = verticalScrollBar();
        if (!bar || !bar->isVisible())
            d->paintPermanentRows();
    }
    return QListView::viewportEvent(event);
}
