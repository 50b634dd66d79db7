/*
 * A QTabWidget whose only addition is its style role.
 */
#include "widgets/marltabwidget.h"

CMarlTabWidget::CMarlTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
}

QString CMarlTabWidget::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.tabwidget");
}
