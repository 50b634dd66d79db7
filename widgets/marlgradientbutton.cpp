#include "widgets/marlgradientbutton.h"

#include "widgets/marlgradientbutton_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltooltip.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QStyle>
#include <QStyleOptionButton>

CMarlGradientButton::CMarlGradientButton(QWidget *parent, ButtonType type)
    : QPushButton(parent)
    , d(std::make_unique<CMarlGradientButtonPrivate>(this, type))
{
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.button.gradient.label"));
}

CMarlGradientButton::~CMarlGradientButton()
{
    d.reset();
}

void CMarlGradientButton::setButtonType(ButtonType type)
{
    d->buttonType = type;
    update();
}

CMarlGradientButton::ButtonType CMarlGradientButton::buttonType() const
{
    return d->buttonType;
}

CMarlGradientButton::ButtonType CMarlGradientButton::drawnType() const
{
    // The window's focus widget stays while another window (a message over
    // the wizard) is active: the look does not flicker when it opens.
    const auto *focused = qobject_cast<const CMarlGradientButton *>(window()->focusWidget());
    if (focused && parentWidget() && focused->parentWidget() == parentWidget())
        return focused == this ? Positive : Negative;
    return d->buttonType;
}

QString CMarlGradientButton::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("button.gradient.")
        + QLatin1String(QMetaEnum::fromType<ButtonType>().valueToKey(drawnType()));
}

QSize CMarlGradientButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);

    int width = 0;
    int height = 0;
    if (!icon().isNull()) {
        height = option.iconSize.height();
        width = option.iconSize.width() + style()->pixelMetric(PM_MarlButtonIconSpacing, &option, this);
    }

    // An empty button measures a placeholder so that it keeps a usable size.
    QString measured = text();
    if (measured.isEmpty() && icon().isNull())
        measured = QStringLiteral("XXXX");
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, measured);
    if (!text().isEmpty() || width == 0)
        width += textSize.width();
    if (!text().isEmpty() || height == 0)
        height = qMax(height, textSize.height());

    // Qt 6 has no global strut any more; the style's size is the result.
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), this);
}

QSize CMarlGradientButton::minimumSizeHint() const
{
    return sizeHint();
}

bool CMarlGradientButton::event(QEvent *event)
{
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && parentWidget()) {
        // The look of every button beside this one may change with it.
        const QList<CMarlGradientButton *> row =
            parentWidget()->findChildren<CMarlGradientButton *>(QString(), Qt::FindDirectChildrenOnly);
        for (CMarlGradientButton *button : row)
            button->update();
    }
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        if (contents.width() < textWidth) {
            CMarlToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
            return true;
        }
    }
    return QPushButton::event(event);
}

void CMarlGradientButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
