#include "widgets/marlmenubar.h"

#include "widgets/marlstylevalues.h"

CMarlMenuBar::CMarlMenuBar(QWidget *parent)
    : QMenuBar(parent)
{
    // The bar lives in a title bar, never in a desktop-wide menu bar.
    setNativeMenuBar(false);
    setAttribute(Qt::WA_Hover);
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.menu.item.text"));
}

QString CMarlMenuBar::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.mainWindow.menuBar");
}
