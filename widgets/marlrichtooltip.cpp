/*
 * Builds a rich tip on the arrow tip base: a panel at most 200 pixels wide holding a header, the
 * info text, an optional link button and an optional check box, handed to the base as its content
 * widget. The close button is a direct child of the tip, outside the panel's layout, so each
 * resize places it again over the panel's top-right corner. Setting header or link text shows that
 * item only when the text is not empty, and a link click re-emits the stored link.
 */
#include "widgets/marlrichtooltip.h"

#include "widgets/marlcheckbox.h"
#include "widgets/marlpixmapsize.h"
#include "widgets/marlrichtooltip_p.h"
#include "widgets/marlsecondarybutton.h"
#include "widgets/marlstylevalues.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int MinimumTipWidth = 100;
constexpr int MaximumPanelWidth = 200;
constexpr int HeaderSpacing = 10;
constexpr int SectionSpacing = 20;
// The close button's centre lies this far right of and above the panel's
// top-right corner.
constexpr int CloseButtonOffset = 3;
} // namespace

CMarlRichToolTipPrivate::CMarlRichToolTipPrivate(CMarlRichToolTip *tip)
    : CMarlWidgetPrivate(tip)
{
}

void CMarlRichToolTipPrivate::placeCloseButton()
{
    auto *tip = static_cast<CMarlRichToolTip *>(q_ptr);
    QRect area(QPoint(0, 0), closeButton->size());
    // For a panel whose top-right corner is (180, 10), the button's centre goes to (183, 7).
    area.moveCenter(panel->geometry().topRight() + QPoint(CloseButtonOffset, -CloseButtonOffset));
    // visualRect mirrors the area across the tip's rectangle in right-to-left layouts.
    closeButton->setGeometry(QStyle::visualRect(tip->layoutDirection(), tip->rect(), area));
}

CMarlRichToolTip::CMarlRichToolTip(QWidget *parent, bool withCheckBox)
    : CMarlArrowToolTip(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint)
    , d(std::make_unique<CMarlRichToolTipPrivate>(this))
{
    setMinimumWidth(MinimumTipWidth);

    d->panel = new QWidget(this);
    d->panel->setMaximumWidth(MaximumPanelWidth);
    auto *panelLayout = new QVBoxLayout(d->panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    d->headerLabel = new QLabel(d->panel);
    d->headerLabel->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.richtooltip.header.label"));
    d->headerLabel->setWordWrap(true);
    d->headerLabel->hide();
    panelLayout->addWidget(d->headerLabel);
    // The header spacing stays even while the header is hidden.
    panelLayout->addSpacing(HeaderSpacing);

    auto *textLayout = new QVBoxLayout;
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(SectionSpacing);
    d->infoLabel = new QLabel(d->panel);
    d->infoLabel->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.richtooltip.info.label"));
    d->infoLabel->setWordWrap(true);
    d->infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textLayout->addWidget(d->infoLabel);

    d->linkButton = new CMarlSecondaryButton(d->panel);
    d->linkButton->setObjectName(QStringLiteral("MarlRichTooltip_HelpLink"));
    d->linkButton->setButtonType(CMarlSecondaryButton::TextLink);
    d->linkButton->hide();
    connect(d->linkButton, &CMarlSecondaryButton::clicked, this, &CMarlRichToolTip::onLinkClicked);
    // AlignLeft keeps the link button at its own width rather than the panel's.
    textLayout->addWidget(d->linkButton, 0, Qt::AlignLeft);
    panelLayout->addLayout(textLayout);

    d->checkBox = new CMarlCheckBox(d->panel);
    d->checkBox->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.richtooltip.checkbox.label"));
    d->checkBox->setWordWrap(true);
    d->checkBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without the check box it is still created, only hidden and left out of the layout, so
    // setCheckBoxText and isChecked still work on it.
    if (withCheckBox) {
        panelLayout->addSpacing(SectionSpacing);
        panelLayout->addWidget(d->checkBox);
    } else {
        d->checkBox->hide();
    }

    d->closeButton = new QToolButton(this);
    d->closeButton->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.toolbutton.icononly"));
    d->closeButton->setIcon(style()->standardIcon(SP_MarlCloseDark, nullptr, d->closeButton));
    d->closeButton->setIconSize(marlStandardPixmapSize(style(), SP_MarlCloseDark, d->closeButton));
    d->closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is only as large as its icon.
    d->closeButton->resize(d->closeButton->iconSize());
    connect(d->closeButton, &QToolButton::clicked, this, &QWidget::close);
    // Raised above its sibling widgets so the corner overlap shows the button.
    d->closeButton->raise();

    setContentWidget(d->panel);
}

CMarlRichToolTip::~CMarlRichToolTip()
{
    d.reset();
}

void CMarlRichToolTip::setHeaderText(const QString &text)
{
    d->headerLabel->setText(text);
    d->headerLabel->setVisible(!text.isEmpty());
}

void CMarlRichToolTip::setInfoText(const QString &text)
{
    d->infoLabel->setText(text);
}

void CMarlRichToolTip::setLinkText(const QString &text)
{
    d->linkButton->setText(text);
    d->linkButton->setVisible(!text.isEmpty());
}

void CMarlRichToolTip::setLink(const QString &link)
{
    d->link = link;
}

QString CMarlRichToolTip::link() const
{
    return d->link;
}

void CMarlRichToolTip::setCheckBoxText(const QString &text)
{
    d->checkBox->setText(text);
}

bool CMarlRichToolTip::isChecked() const
{
    return d->checkBox->isChecked();
}

void CMarlRichToolTip::resizeEvent(QResizeEvent *event)
{
    CMarlArrowToolTip::resizeEvent(event);
    // The close button follows the panel on every resize.
    if (d && d->closeButton) {
        d->placeCloseButton();
    }
}

void CMarlRichToolTip::onLinkClicked()
{
    // The stored link is sent even when empty; setLink and setLinkText are independent.
    emit linkActivated(d->link);
}
