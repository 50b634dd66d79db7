#include "widgets/marlgradientbutton.h"

#include "widgets/marlgradientbutton_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltooltip.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaEnum>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The button's text as a screen reader speaks it: without the marks of
// its mnemonic ("&&" stands for "&").
QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        plain += text.at(i);
    }
    return plain;
}

// What a screen reader gets of a gradient button: a push button, named by
// its text, that it can press. A tip that only repeats the name describes
// nothing (a message box gives each of its buttons its own text as a tip),
// so the description is the one set, else a tip that says something else.
class GradientButtonAccessible : public QAccessibleWidget
{
public:
    explicit GradientButtonAccessible(CMarlGradientButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::Role role() const override
    {
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? withoutMnemonic(button()->text()) : name;
        }
        case QAccessible::Description: {
            const QString description = widget()->accessibleDescription();
            if (!description.isEmpty())
                return description;
            const QString tip = widget()->toolTip();
            return tip == text(QAccessible::Name) ? QString() : tip;
        }
        case QAccessible::Accelerator:
            if (button()->isDefault())
                return QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
            return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        state.defaultButton = button()->isDefault();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (!widget()->isEnabled())
            return;
        if (actionName == pressAction())
            button()->animateClick();
        else if (actionName == toggleAction())
            button()->toggle();
        else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction() && !button()->shortcut().isEmpty())
            return {button()->shortcut().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    CMarlGradientButton *button() const { return static_cast<CMarlGradientButton *>(widget()); }
};

QAccessibleInterface *gradientButtonAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("CMarlGradientButton") && object && object->isWidgetType())
        return new GradientButtonAccessible(static_cast<CMarlGradientButton *>(object));
    return nullptr;
}

} // namespace

CMarlGradientButton::CMarlGradientButton(QWidget *parent, ButtonType type)
    : QPushButton(parent)
    , d(std::make_unique<CMarlGradientButtonPrivate>(this, type))
{
    static const bool accessible = (QAccessible::installFactory(gradientButtonAccessible), true);
    Q_UNUSED(accessible)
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
