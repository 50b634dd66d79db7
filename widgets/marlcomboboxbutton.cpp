#include "widgets/marlcomboboxbutton.h"

#include "widgets/comboboxmenu.h"
#include "widgets/marlcomboboxbutton_p.h"
#include "widgets/marlstylevalues.h"

#include <QAction>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CMarlComboBoxButtonPrivate::CMarlComboBoxButtonPrivate(CMarlComboBoxButton *button)
    : CMarlWidgetPrivate(button)
{
}

void CMarlComboBoxButtonPrivate::init()
{
    auto *button = static_cast<CMarlComboBoxButton *>(q_ptr);
    menu = new CComboBoxMenu(button);
}

CMarlComboBoxButton::CMarlComboBoxButton(QWidget *parent)
    : QAbstractButton(parent)
    , d(std::make_unique<CMarlComboBoxButtonPrivate>(this))
{
    d->init();
}

CMarlComboBoxButton::~CMarlComboBoxButton()
{
    d.reset();
}

QString CMarlComboBoxButton::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("button.combomenu");
}

CComboBoxMenu *CMarlComboBoxButton::menu() const
{
    return d->menu;
}

bool CMarlComboBoxButton::textAutoUpdate() const
{
    return d->textAutoUpdate;
}

void CMarlComboBoxButton::setTextAutoUpdate(bool on)
{
    d->textAutoUpdate = on;
}

void CMarlComboBoxButton::initStyleOption(QStyleOptionComboBox *option) const
{
    option->initFrom(this);
    option->rect = rect();
    option->currentText = text();
}

QSize CMarlComboBoxButton::sizeForText(const QString &measured) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize textSize = fontMetrics().boundingRect(measured).size();
    // Qt 6 has no global strut any more; the style's size is the result.
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, textSize, this);
}

QSize CMarlComboBoxButton::sizeHint() const
{
    return sizeForText(text());
}

QSize CMarlComboBoxButton::minimumSizeHint() const
{
    return sizeForText(QStringLiteral("XXX"));
}

void CMarlComboBoxButton::mousePressEvent(QMouseEvent *event)
{
    // The base press handling is left out on purpose: presses open the menu
    // and never press or click the button.
    if (event->button() != Qt::LeftButton || d->menu->actions().isEmpty())
        return;
    d->menu->updateGeometry();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect popup = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, this);
    // The menu lays its items out to its minimum width, not to its size
    // hint: without this the part right of the items stays unpainted.
    d->menu->setMinimumWidth(popup.width());
    QPointer<CMarlComboBoxButton> self(this);
    QAction *chosen = d->menu->exec(mapToGlobal(popup.bottomLeft()));
    if (self && chosen && d->textAutoUpdate)
        setText(chosen->text());
}

void CMarlComboBoxButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
