/*
 * A drop-down selector drawn through the style: it shows the current action's text on the left and
 * a down arrow at the trailing edge, sized from that text plus the style's menu indicator width. A
 * left press emits aboutToPopup, then pops the menu centred on the button, and a chosen action
 * becomes current and is announced with selectionChanged. The menu and the current action are held
 * through guarded pointers in the private data, so either one reads as null once destroyed.
 */
#include "widgets/marlmenubutton.h"

#include "widgets/marlmenubutton_p.h"
#include "widgets/marlstylevalues.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CMarlMenuButtonPrivate::CMarlMenuButtonPrivate(CMarlMenuButton *button)
    : CMarlWidgetPrivate(button)
{
}

CMarlMenuButton::CMarlMenuButton(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<CMarlMenuButtonPrivate>(this))
{
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.button.menu.label"));
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_Hover);
}

CMarlMenuButton::~CMarlMenuButton()
{
    d.reset();
}

QString CMarlMenuButton::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("button.menu");
}

void CMarlMenuButton::setMenu(QMenu *menu)
{
    d->menu = menu;
    // A null or empty menu leaves the previous current action in place.
    if (menu && !menu->actions().isEmpty())
        setCurrentAction(menu->actions().first());
}

QMenu *CMarlMenuButton::menu() const
{
    return d->menu;
}

void CMarlMenuButton::setCurrentAction(QAction *action)
{
    d->currentAction = action;
    updateGeometry();
    update();
}

QAction *CMarlMenuButton::currentAction() const
{
    return d->currentAction;
}

QSize CMarlMenuButton::sizeHint() const
{
    QString text = d->currentAction ? d->currentAction->text() : QString();
    // Without text, a four-character placeholder keeps the button from shrinking to no width.
    if (text.isEmpty())
        text = QStringLiteral("XXXX");
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text);
    int width = textSize.width();
    const int height = qMax(0, textSize.height());
    if (d->menu) {
        QStyleOptionButton option;
        option.initFrom(this);
        // Room for the arrow is added only when a menu is set.
        width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    }
    // Qt 6 has no global strut any more.
    return QSize(width, height);
}

QSize CMarlMenuButton::minimumSizeHint() const
{
    return sizeHint();
}

void CMarlMenuButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !d->menu) {
        event->ignore();
        return;
    }
    emit aboutToPopup();
    // A receiver of aboutToPopup may have destroyed the menu.
    QPointer<QMenu> menu = d->menu;
    // A menu with one action or none offers no other choice, so it does not pop up.
    if (!menu || menu->actions().size() <= 1)
        return;
    const QSize menuSize = menu->sizeHint();
    const QPoint centre = mapToGlobal(rect().center());
    QPointer<CMarlMenuButton> self(this);
    // The top-left corner is the button's centre minus half the menu's size: with a centre at
    // (400, 300) and a 120 by 80 menu, the menu opens at (340, 260). exec runs a nested event
    // loop, and the button may be deleted during it, which is why self is checked afterwards.
    QAction *chosen = menu->exec(QPoint(centre.x() - menuSize.width() / 2, centre.y() - menuSize.height() / 2));
    if (!self)
        return;
    if (chosen) {
        setCurrentAction(chosen);
        emit selectionChanged();
    }
    event->accept();
}

void CMarlMenuButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = d->currentAction ? d->currentAction->text() : QString();
    if (d->menu)
        option.features |= QStyleOptionButton::HasMenu;

    const int arrowWidth = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    QStyleOptionButton arrow;
    const QRect r = rect();
    // In right-to-left layouts the arrow takes the left edge; otherwise it takes the rightmost
    // arrowWidth columns, so with a width of 100 and an arrow 16 wide it starts at x 84.
    arrow.rect = layoutDirection() == Qt::RightToLeft ? QRect(r.left(), r.top(), arrowWidth, r.height())
                                                      : QRect(r.right() - arrowWidth + 1, r.top(), arrowWidth, r.height());
    if (underMouse())
        arrow.state |= QStyle::State_MouseOver;

    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    style()->drawItemText(&painter, r, Qt::AlignLeft | Qt::AlignVCenter, option.palette, isEnabled(), option.text,
                          QPalette::ButtonText);
}
