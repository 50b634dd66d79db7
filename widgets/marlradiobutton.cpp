/*
 * Specialises the wrap button for radio use: init makes it checkable and auto-exclusive and sets
 * its font role and a radio-button size policy whose height depends on its width, while the
 * overrides give the base the radio indicator element and the style metrics for placing the label.
 */
#include "widgets/marlradiobutton.h"

#include "widgets/marlstylevalues.h"

#include <QStyleOptionButton>

CMarlRadioButton::CMarlRadioButton(QWidget *parent)
    : CMarlAbstractWrapButton(parent)
{
    init();
}

CMarlRadioButton::CMarlRadioButton(const QString &text, QWidget *parent)
    : CMarlAbstractWrapButton(parent)
{
    init();
    setText(text);
}

CMarlRadioButton::~CMarlRadioButton() = default;

void CMarlRadioButton::init()
{
    setCheckable(true);
    setAutoExclusive(true);
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.button.radio.label"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::RadioButton);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString CMarlRadioButton::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("radiobutton");
}

// The label's offset is the indicator width, plus the indicator-to-label spacing when there is
// text, plus the icon width and icon-to-label spacing when there is an icon.
int CMarlRadioButton::labelIndent() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    int indent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, this);
    if (!text().isEmpty())
        indent += style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, this);
    if (!icon().isNull())
        indent += iconSize().width() + style()->pixelMetric(PM_MarlIconLabelSpacing);
    return indent;
}

QSize CMarlRadioButton::indicatorSize() const
{
    return QSize(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth),
                 style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight));
}

int CMarlRadioButton::iconLabelSpacing() const
{
    return style()->pixelMetric(PM_MarlIconLabelSpacing);
}

QStyle::PrimitiveElement CMarlRadioButton::indicatorElement() const
{
    return QStyle::PE_IndicatorRadioButton;
}
