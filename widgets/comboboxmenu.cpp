/*
 * A QMenu tagged with the combo box menu style role, whose width follows the style's popup
 * rectangle for its parent's full rect, and which passes the role on to every sub-menu added to
 * it.
 */
#include "widgets/comboboxmenu.h"

#include "widgets/marlstylevalues.h"

#include <QActionEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {
constexpr char kMenuRole[] = "marl.commonuilibrary.menu.combobox";
}

CComboBoxMenu::CComboBoxMenu(QWidget *parent)
    : QMenu(parent)
{
    setProperty(MarlStyleRoleProperty, QString::fromLatin1(kMenuRole));
}

CComboBoxMenu::~CComboBoxMenu() = default;

bool CComboBoxMenu::subMenu() const
{
    return m_subMenu;
}

void CComboBoxMenu::setSubMenu(bool on)
{
    m_subMenu = on;
}

QSize CComboBoxMenu::sizeHint() const
{
    QSize hint = QMenu::sizeHint();
    const QWidget *owner = parentWidget();
    if (owner && !m_subMenu) {
        QStyleOptionComboBox option;
        option.initFrom(owner);
        option.rect = owner->rect();
        hint.setWidth(style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, owner)
                          .width());
    }
    return hint;
}

QSize CComboBoxMenu::minimumSizeHint() const
{
    // Equal to sizeHint, so a layout cannot shrink the menu below the popup width.
    return sizeHint();
}

void CComboBoxMenu::actionEvent(QActionEvent *event)
{
    if (event->type() == QEvent::ActionAdded && event->action()) {
        if (QMenu *sub = event->action()->menu()) {
            sub->setProperty(MarlStyleRoleProperty, QString::fromLatin1(kMenuRole));
            // Unpolish and polish make the style pick up the newly set role.
            sub->style()->unpolish(sub);
            sub->style()->polish(sub);
            // On a CComboBoxMenu this sets the subMenu property, so that menu keeps its own width
            // instead of the combo box's.
            sub->setProperty("subMenu", true);
            sub->update();
        }
    }
    QMenu::actionEvent(event);
}
