#include "widgets/marltoast.h"

#include "widgets/marlstylevalues.h"

#include <QPainter>
#include <QStyleOption>

CMarlToast::CMarlToast(QWidget *parent, Qt::WindowFlags flags)
    : CMarlPopupWidget(parent, flags)
{
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.popup.toast"));
}

void CMarlToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The panel's pixels, alpha included, replace whatever was there; an
    // opaque toast lays them over its own background.
    if (testAttribute(Qt::WA_TranslucentBackground))
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(PE_MarlToastPanel, &option, &painter, this);
    painter.end();
}
