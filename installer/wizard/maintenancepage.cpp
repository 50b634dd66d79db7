/*
 * Offers the choice between repairing and removing the installed suite, each as a row of icon,
 * text and button under an intro text. The constructor makes every widget, with the repair text
 * and button hidden. initializePage builds the layout once, and adds the repair row only when
 * repair is offered. retranslateStrings gives both buttons one width, which actionRow then reads
 * to size each row's text. Clicks come back out as repairSelected or uninstallSelected.
 */
#include "maintenancepage.h"

#include "installerstyle.h"

#include "widgets/marlgradientbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kTopSpacing = 27;
constexpr int kIntroSpacing = 20;
// A row spans this width: icon, text, button.
constexpr int kRowWidth = 485;
// The icon's shadow starts this far down the picture.
constexpr int kShadowTop = 42;

} // namespace

CMaintenancePage::CMaintenancePage(bool repairOffered, CInstallerWizard *wizard, bool showSteps, int stepIndex,
                                   bool skip)
    : CInstallerWizardPage(wizard, showSteps, stepIndex, skip)
    , m_repairOffered(repairOffered)
{
    m_introLabel = newTextLabel(QStringLiteral("common.wizard.body.normal"));
    m_repairLabel = newTextLabel(QStringLiteral("common.wizard.body.bolded"));
    m_uninstallLabel = newTextLabel(QStringLiteral("common.wizard.body.bolded"));
    m_repairButton = new CMarlGradientButton(this, CMarlGradientButton::Negative);
    m_uninstallButton = new CMarlGradientButton(this, CMarlGradientButton::Negative);
    // Hidden until initializePage finds repair offered; a page built without repair never shows
    // them.
    m_repairLabel->hide();
    m_repairButton->hide();
    connect(m_repairButton, &QAbstractButton::clicked, this, &CMaintenancePage::repairClicked);
    connect(m_uninstallButton, &QAbstractButton::clicked, this, &CMaintenancePage::uninstallClicked);
}

CMaintenancePage::~CMaintenancePage() = default;

void CMaintenancePage::retranslateStrings()
{
    const QString product = tr("Corvane Marl Suite");
    const QStringList kept{product};
    showText(m_repairLabel, tr("Repair your %1 installation", "%1 = Name of the product").arg(product), kept);
    showText(m_uninstallLabel, tr("Uninstall %1 from your computer", "%1 = Name of the product").arg(product), kept);
    showText(m_introLabel,
             tr("Repair your %1 installation or remove the application completely.", "%1 = Name of the product")
                 .arg(product),
             kept);
    m_repairButton->setText(tr("Repair"));
    m_uninstallButton->setText(tr("Uninstall"));
    // Measured without the fixed width of an earlier language.
    m_repairButton->setMinimumWidth(0);
    m_repairButton->setMaximumWidth(QWIDGETSIZE_MAX);
    m_uninstallButton->setMinimumWidth(0);
    m_uninstallButton->setMaximumWidth(QWIDGETSIZE_MAX);
    // Both buttons take the wider size hint, so hints of 90 and 120 pixels fix both at 120 and the
    // two rows line up.
    const int width = qMax(m_repairButton->sizeHint().width(), m_uninstallButton->sizeHint().width());
    m_repairButton->setFixedWidth(width);
    m_uninstallButton->setFixedWidth(width);
}

void CMaintenancePage::repairClicked()
{
    emit repairSelected();
}

void CMaintenancePage::uninstallClicked()
{
    emit uninstallSelected();
}

QLayout *CMaintenancePage::actionRow(QStyle::StandardPixmap iconKey, QLabel *label, CMarlGradientButton *button)
{
    const QPixmap icon = style()->standardPixmap(iconKey, nullptr, this);
    const QPixmap shadow = style()->standardPixmap(SP_InstallerIconShadow, nullptr, this);
    // The picture is as wide as the shadow and as tall as the icon. The shadow is drawn from
    // kShadowTop down, and what reaches past the bottom is cut off. The icon is centred across the
    // picture: a 64-pixel shadow and a 48-pixel icon put it at x = 8.
    QPixmap picture(shadow.width(), icon.height());
    // An icon or shadow of zero size leaves the picture null, so nothing is painted and the label
    // gets the null pixmap.
    if (!picture.isNull()) {
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.drawPixmap(0, kShadowTop, shadow);
        painter.drawPixmap((shadow.width() - icon.width()) / 2, 0, icon);
    }
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(picture);
    iconLabel->setFixedSize(picture.size());

    // Icon, text and button side by side: the text takes what the icon and
    // the button leave of the row.
    label->setFixedWidth(kRowWidth - button->width() - picture.width());

    // The stretch under the text keeps it at the top of the row. With a 120-pixel button and a
    // 64-pixel picture, the text is fixed at 485 - 120 - 64 = 301 pixels.
    auto *text = newColumn();
    text->addWidget(label);
    text->addStretch();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(iconLabel);
    row->addSpacing(0);
    row->addLayout(text);
    row->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

void CMaintenancePage::pageShown()
{
    // The first choice has the focus: Return on the page chooses it rather
    // than the row's Cancel.
    CMarlGradientButton *first = m_repairOffered ? m_repairButton : m_uninstallButton;
    first->setFocus(Qt::OtherFocusReason);
}

void CMaintenancePage::initializePage()
{
    // The layout is built only once: the page can be entered again, and Qt ignores a second
    // setLayout on a widget that already has one.
    if (m_layoutBuilt)
        return;
    // The button widths must be fixed before actionRow subtracts them from kRowWidth.
    retranslateStrings();
    auto *layout = newColumn();
    layout->addSpacing(kTopSpacing);
    layout->addWidget(m_introLabel);
    layout->addSpacing(kIntroSpacing);
    if (m_repairOffered) {
        m_repairLabel->show();
        m_repairButton->show();
        layout->addLayout(actionRow(SP_InstallerRepair, m_repairLabel, m_repairButton));
    }
    layout->addLayout(actionRow(SP_InstallerUninstall, m_uninstallLabel, m_uninstallButton));
    // The room below the rows goes here, not into the rows: each keeps its
    // button beside its text.
    layout->addStretch(1);
    setLayout(layout);
    m_layoutBuilt = true;
}
