/*
 * A combo box with a hint text, a styled popup list and Tab commit. The constructor tags the box,
 * its popup view and the view's frame with style and font roles. It also gives the view the list
 * delegate and filters the view's events. eventFilter then commits the highlighted row on Tab or
 * Backtab and moves the focus. paintEvent draws the hint in place of the empty current text.
 */
#include "widgets/marlcombobox.h"

#include "widgets/marlcombobox_p.h"
#include "widgets/marllistpopupdelegate.h"
#include "widgets/marlstylevalues.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The next widget after start in its window's focus chain that Tab would
// give the focus to; null when there is none.
QWidget *nextTabStop(QWidget *start)
{
    // The walk stops when it comes back to start, so a chain with no other stop yields null.
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        // A candidate needs tab focus, must be enabled, and must be visible within and belong to
        // the same window.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(start->window()) && w->isEnabled()
            && w->window() == start->window())
            return w;
    }
    return nullptr;
}

} // namespace

CMarlComboBoxPrivate::CMarlComboBoxPrivate(CMarlComboBox *box)
    : CMarlWidgetPrivate(box)
{
}

CMarlComboBox::CMarlComboBox(QWidget *parent)
    : QComboBox(parent)
    , d(std::make_unique<CMarlComboBoxPrivate>(this))
{
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.combobox.frame.text"));
    // Hover lets the style repaint the box when the mouse enters or leaves.
    setAttribute(Qt::WA_Hover);
    if (QAbstractItemView *popup = view()) {
        popup->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.listpopup.view"));
        popup->setItemDelegate(new CMarlListPopupDelegate(popup));
        popup->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.listpopup.view.text"));
        if (auto *frame = qobject_cast<QFrame *>(popup->parentWidget()))
            frame->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.listpopup.view.frame"));
        // This filter on the view is what lets eventFilter see keys typed in the open popup.
        popup->installEventFilter(this);
    }
}

CMarlComboBox::~CMarlComboBox()
{
    d.reset();
}

QString CMarlComboBox::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("combobox");
}

QString CMarlComboBox::hintText() const
{
    return d->hintText;
}

void CMarlComboBox::setHintText(const QString &text)
{
    d->hintText = text;
    update();
}

bool CMarlComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == view()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = view()->currentIndex();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && current.isValid()) {
            setCurrentIndex(current.row());
            // Tab moves on to the next stop; Backtab leaves the focus on the box itself.
            QWidget *target = key == Qt::Key_Tab ? nextTabStop(this) : this;
            if (target)
                target->setFocus(Qt::TabFocusReason);
            hidePopup();
        }
    }
    // The key event always goes on to the base filter as well.
    return QComboBox::eventFilter(watched, event);
}

void CMarlComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The hint goes in only after the frame is drawn, so only the label shows it; with no current
    // item the label text would otherwise be empty.
    if (currentIndex() == -1)
        option.currentText = d->hintText;
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
