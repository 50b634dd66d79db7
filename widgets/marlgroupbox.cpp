/*
 * Gives a group box the widget set's header font role and a fixed style role.
 */
#include "widgets/marlgroupbox.h"

#include "widgets/marlstylevalues.h"

CMarlGroupBox::CMarlGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.groupbox.header.label"));
}

QString CMarlGroupBox::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.groupbox");
}
