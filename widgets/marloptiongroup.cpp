/*
 * Builds a segmented control: a row of checkable, mutually exclusive push buttons packed edge to
 * edge, where clicking segment i emits selected(i). Each segment carries a style role (first,
 * middle or last), and setButtonCount keeps these roles current as the row grows or shrinks. The
 * group itself takes Tab focus and hands it on to the checked segment. An event filter on each
 * segment steers Tab and backward focus travel through the group.
 */
#include "widgets/marloptiongroup.h"

#include "widgets/marlchildstyle_p.h"
#include "widgets/marloptiongroup_p.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {
constexpr char kFirstRole[] = "marl.commonuilibrary.button.optiongroup.first";
constexpr char kMiddleRole[] = "marl.commonuilibrary.button.optiongroup.middle";
constexpr char kLastRole[] = "marl.commonuilibrary.button.optiongroup.last";

// Accepts null so callers can pass segment() results straight through, even for an empty group.
void setRole(QWidget *segment, const char *role)
{
    if (segment)
        segment->setProperty(MarlStyleRoleProperty, QString::fromLatin1(role));
}
} // namespace

CMarlOptionGroupPrivate::CMarlOptionGroupPrivate(CMarlOptionGroup *group)
    : CMarlWidgetPrivate(group)
{
}

void CMarlOptionGroupPrivate::init()
{
    auto *group = static_cast<CMarlOptionGroup *>(q_ptr);
    layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize ties the group's size to its segments' size hints, so it resizes as segments
    // are added or removed.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    group->setLayout(layout);
}

CMarlOptionGroup *CMarlOptionGroupPrivate::q() const
{
    return static_cast<CMarlOptionGroup *>(q_ptr);
}

QPushButton *CMarlOptionGroupPrivate::segment(int index) const
{
    // Out-of-range indexes give null, so every public method taking an index accepts any value.
    if (index < 0 || index >= layout->count())
        return nullptr;
    return qobject_cast<QPushButton *>(layout->itemAt(index)->widget());
}

QPushButton *CMarlOptionGroupPrivate::checkedSegment() const
{
    for (int i = 0; i < layout->count(); ++i) {
        QPushButton *button = segment(i);
        if (button && button->isChecked())
            return button;
    }
    return nullptr;
}

void CMarlOptionGroupPrivate::appendSegment()
{
    CMarlOptionGroup *group = q();
    const int index = layout->count();
    auto *button = new QPushButton(group);
    setRole(button, kMiddleRole);
    button->setCheckable(true);
    // Auto-exclusive buttons with the same parent uncheck each other, so at most one segment is
    // checked.
    button->setAutoExclusive(true);
    // Click focus only: the keyboard reaches a segment through the group's FocusIn forwarding in
    // event().
    button->setFocusPolicy(Qt::ClickFocus);
    button->installEventFilter(group);
    layout->addWidget(button);
    // index is captured at creation and stays valid because setButtonCount removes segments only
    // from the end.
    QObject::connect(button, &QAbstractButton::clicked, group, [group, index] { emit group->selected(index); });
}

CMarlOptionGroup::CMarlOptionGroup(QWidget *parent, int count)
    : QWidget(parent)
    , d(std::make_unique<CMarlOptionGroupPrivate>(this))
{
    d->init();
    setButtonCount(count);
    // Checks the first segment and emits selected(0). If the group has no segments, nothing
    // happens.
    clickButton(0);
    setFocusPolicy(Qt::TabFocus);
}

CMarlOptionGroup::~CMarlOptionGroup()
{
    d.reset();
}

QString CMarlOptionGroup::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("optiongroup");
}

void CMarlOptionGroup::setButtonCount(int n)
{
    const int present = count();
    // Counts below 2 are ignored, so a built group never drops below two segments.
    if (n == present || n < 2)
        return;
    // Example, 3 to 5: segment 2 turns from last to middle, and 3 and 4 are appended as middle.
    // Then 0 is marked first and 4 last.
    if (n > present) {
        // An empty group has no last segment to turn into a middle one.
        setRole(d->segment(present - 1), kMiddleRole);
        while (count() < n)
            d->appendSegment();
    } else {
        while (count() > n) {
            QLayoutItem *item = d->layout->takeAt(count() - 1);
            delete item->widget();
            delete item;
        }
    }
    setRole(d->segment(0), kFirstRole);
    setRole(d->segment(count() - 1), kLastRole);
}

int CMarlOptionGroup::count() const
{
    return d->layout->count();
}

QAbstractButton *CMarlOptionGroup::button(int index) const
{
    return d->segment(index);
}

void CMarlOptionGroup::clickButton(int index)
{
    if (QPushButton *segment = d->segment(index))
        segment->click();
}

int CMarlOptionGroup::currentIndex() const
{
    for (int i = 0; i < count(); ++i) {
        QPushButton *segment = d->segment(i);
        if (segment && segment->isChecked())
            return i;
    }
    // -1 when no segment is checked, for instance when the group has no segments.
    return -1;
}

bool CMarlOptionGroup::eventFilter(QObject *watched, QEvent *event)
{
    auto *segment = qobject_cast<QPushButton *>(watched);
    // Handles only this group's own segments. The event is never consumed, because the base
    // filter's result is returned.
    if (segment && segment->parent() == this) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
            // Tab in a segment moves focus to the group, whose FocusIn handler passes it to the
            // checked segment.
            setFocus(Qt::TabFocusReason);
        } else if (event->type() == QEvent::FocusOut
                   && static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason
                   && segment == d->checkedSegment()) {
            // Backward focus travel left the segment for the group, which
            // would hand the focus straight back: leave the group instead.
            QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Tab, Qt::ShiftModifier, QString(), false, 1);
            // QWidget::event treats Tab with Shift as backward travel and moves focus to the
            // widget before the group.
            this->event(&backtab);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CMarlOptionGroup::event(QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // The original focus reason is passed on, so the segment sees the same Tab or Backtab
        // cause.
        if (QPushButton *checked = d->checkedSegment())
            checked->setFocus(static_cast<QFocusEvent *>(event)->reason());
    }
    marlShareOwnStyle(this, event);
    return QWidget::event(event);
}
