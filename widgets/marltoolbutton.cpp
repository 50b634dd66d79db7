/*
 * Gives a tool button the gradient buttons' font role and style role, sizes it from its icon and
 * text through the style's tool-button size, and lets Return and Enter click it.
 */
#include "widgets/marltoolbutton.h"

#include "widgets/marlstylevalues.h"

#include <QKeyEvent>
#include <QStyleOptionButton>

CMarlToolButton::CMarlToolButton(QWidget *parent)
    : QToolButton(parent)
{
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.button.gradient.label"));
}

QString CMarlToolButton::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.button.gradient.Tool");
}

QSize CMarlToolButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionButton option;
    option.initFrom(this);
    option.icon = icon();
    option.iconSize = iconSize();
    option.text = text();

    int width = 0;
    int height = 0;
    if (!icon().isNull()) {
        width = option.iconSize.width() + style()->pixelMetric(PM_MarlButtonIconSpacing, &option, this);
        height = option.iconSize.height();
    }
    const QString label = text();
    // With neither text nor icon, a four-letter placeholder is measured so that the button never
    // measures as empty.
    const QString measured = label.isEmpty() && icon().isNull() ? QStringLiteral("XXXX") : label;
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, measured);
    // An icon-only button keeps the icon's width plus spacing and its height alone; the text's
    // width and height count only when there is text or no icon.
    if (!(label.isEmpty() && width != 0)) {
        width += textSize.width();
    }
    if (!(label.isEmpty() && height != 0)) {
        height = qMax(height, textSize.height());
    }
    // Qt 6 has no global strut any more; the style's size is the result.
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(width, height), this);
}

void CMarlToolButton::keyPressEvent(QKeyEvent *event)
{
    // These keys click the button here and do not reach QToolButton.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}
