/*
 * A check box that can be read-only: read-only means disabled, with a palette whose Active and
 * Disabled button-text colours are swapped. The widget remembers each palette set from outside. It
 * rebuilds the read-only palette from that one whenever the enabled state or the read-only flag
 * changes. Its own palette changes are flagged so they are not remembered in turn. The state has
 * two values, mapped onto Qt::Checked and Qt::Unchecked.
 */
#include "widgets/marlcheckbox.h"

#include "widgets/marlcheckbox_p.h"
#include "widgets/marlstylevalues.h"

#include <QEvent>
#include <QLabel>
#include <QStyleOptionButton>

QPalette CMarlCheckBoxPrivate::readOnlyPalette(const QPalette &palette) const
{
    // Every colour except the button text comes from the remembered palette, not from the
    // argument.
    QPalette result = rememberedPalette;
    result.setColor(QPalette::Active, QPalette::ButtonText, palette.color(QPalette::Disabled, QPalette::ButtonText));
    result.setColor(QPalette::Disabled, QPalette::ButtonText, palette.color(QPalette::Active, QPalette::ButtonText));
    return result;
}

void CMarlCheckBoxPrivate::applyOwnPalette(const QPalette &palette)
{
    // setPalette sends the PaletteChange event before it returns, so event() still sees this flag
    // set.
    applyingOwnPalette = true;
    static_cast<CMarlCheckBox *>(q_ptr)->setPalette(palette);
    applyingOwnPalette = false;
}

CMarlCheckBox::CMarlCheckBox(QWidget *parent)
    : CMarlAbstractWrapButton(parent)
    , d(std::make_unique<CMarlCheckBoxPrivate>(this))
{
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, &CMarlCheckBox::onToggled);
    // Height for width makes layouts ask for the height at a given width; the CheckBox control
    // type lets the style treat the box as a check box.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CMarlCheckBox::~CMarlCheckBox()
{
    // Drops the private part before the base-class destructors run.
    d.reset();
}

QString CMarlCheckBox::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("checkbox");
}

void CMarlCheckBox::setCheckState(int state)
{
    setChecked(state == Qt::Checked);
}

int CMarlCheckBox::checkState() const
{
    return isChecked() ? Qt::Checked : Qt::Unchecked;
}

void CMarlCheckBox::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    // The label, if there is one, gets its own palette: the read-only one while read-only,
    // otherwise the widget's current palette.
    if (QLabel *label = findChild<QLabel *>())
        label->setPalette(readOnly ? d->readOnlyPalette(palette()) : palette());
    if (readOnly)
        setEnabled(false);
    // A box that was disabled already sees no enabled change; give it the
    // matching palette here.
    d->applyOwnPalette(readOnly ? d->readOnlyPalette(d->rememberedPalette) : d->rememberedPalette);
    update();
}

bool CMarlCheckBox::readOnly() const
{
    return d->readOnly;
}

void CMarlCheckBox::initStyleOption(QStyleOptionButton *option) const
{
    CMarlAbstractWrapButton::initStyleOption(option);
    // Drawing with the Active group makes the disabled read-only box use the Active colours of its
    // read-only palette, which hold the swapped button text.
    if (option && d->readOnly)
        option->palette.setCurrentColorGroup(QPalette::Active);
}

int CMarlCheckBox::labelIndent() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // Example: a 16-pixel indicator, 4-pixel label spacing and a 16-pixel icon with 4-pixel icon
    // spacing give 16 + 4 + 16 + 4 = 40.
    int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    if (!text().isEmpty())
        indent += style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    if (!icon().isNull())
        indent += iconSize().width() + style()->pixelMetric(PM_MarlIconLabelSpacing);
    return indent;
}

QSize CMarlCheckBox::indicatorSize() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return QSize(style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
                 style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this));
}

int CMarlCheckBox::iconLabelSpacing() const
{
    return style()->pixelMetric(PM_MarlIconLabelSpacing);
}

QStyle::PrimitiveElement CMarlCheckBox::indicatorElement() const
{
    return QStyle::PE_IndicatorCheckBox;
}

bool CMarlCheckBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Each enabled change reapplies the palette that matches the read-only flag.
        d->applyOwnPalette(d->readOnly ? d->readOnlyPalette(d->rememberedPalette) : d->rememberedPalette);
        break;
    case QEvent::PaletteChange:
        // Only palettes from outside are remembered; taking the box's own
        // read-only palette here would swap the colours for good.
        if (!d->applyingOwnPalette)
            d->rememberedPalette = palette();
        break;
    case QEvent::Wheel:
        // A disabled box marks wheel events ignored, so the parent can handle them.
        if (!isEnabled())
            event->ignore();
        break;
    default:
        break;
    }
    return CMarlAbstractWrapButton::event(event);
}

void CMarlCheckBox::onToggled(bool checked)
{
    // Checked maps to 2 and unchecked to 0; no partial state is ever emitted.
    emit stateChanged(checked ? Qt::Checked : Qt::Unchecked);
}
