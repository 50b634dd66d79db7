/*
 * Adds only the style role string; everything else is the toolkit check box's own behaviour.
 */
#include "widgets/marlcheckboxspecial.h"

#include "widgets/marlstylevalues.h"

CMarlCheckBoxSpecial::CMarlCheckBoxSpecial(QWidget *parent)
    : QCheckBox(parent)
{
}

CMarlCheckBoxSpecial::~CMarlCheckBoxSpecial() = default;

QString CMarlCheckBoxSpecial::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("checkbox.special");
}
