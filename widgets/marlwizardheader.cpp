/*
 * Builds a header from two stacked text labels and an expanding spacer, with all font sizing
 * routed through setLabelSize. The getters read text and point size straight back from the labels,
 * so the labels themselves hold the state.
 */
#include "widgets/marlwizardheader.h"

#include "widgets/marltextlabel.h"

#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int DefaultPrimarySize = 16;
constexpr int DefaultSecondarySize = 12;

} // namespace

CMarlWizardHeader::CMarlWizardHeader(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout)
    , m_primaryLabel(new CMarlTextLabel(this))
    , m_secondaryLabel(new CMarlTextLabel(this))
    , m_spacer(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding))
{
    m_primaryLabel->setText(QString());
    // Both sizes go through setLabelSize so the labels carry normal weight from the start, not
    // only after a later resize.
    setLabelSize(true, DefaultPrimarySize);
    setLabelSize(false, DefaultSecondarySize);
    m_layout->addWidget(m_primaryLabel);
    m_layout->addWidget(m_secondaryLabel);
    // The expanding spacer takes any extra height below the labels, keeping them at the top of the
    // header.
    m_layout->addItem(m_spacer);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);
}

CMarlWizardHeader::~CMarlWizardHeader() = default;

QString CMarlWizardHeader::primaryLabel() const
{
    return m_primaryLabel->text();
}

void CMarlWizardHeader::setPrimaryLabel(const QString &text)
{
    m_primaryLabel->setText(text);
}

QString CMarlWizardHeader::secondaryLabel() const
{
    return m_secondaryLabel->text();
}

void CMarlWizardHeader::setSecondaryLabel(const QString &text)
{
    m_secondaryLabel->setText(text);
}

int CMarlWizardHeader::primaryLabelSize() const
{
    return m_primaryLabel->font().pointSize();
}

void CMarlWizardHeader::setPrimaryLabelSize(int size)
{
    setLabelSize(true, size);
}

int CMarlWizardHeader::secondaryLabelSize() const
{
    return m_secondaryLabel->font().pointSize();
}

void CMarlWizardHeader::setSecondaryLabelSize(int size)
{
    setLabelSize(false, size);
}

void CMarlWizardHeader::setLabelSize(bool primary, int size)
{
    // A zero or negative size only warns; for example, setPrimaryLabelSize(0) leaves the primary
    // line at its current size, such as 16.
    if (size <= 0) {
        qWarning("CMarlWizardHeader::setLabelSize: point size %d is not positive", size);
        return;
    }
    CMarlTextLabel *label = primary ? m_primaryLabel : m_secondaryLabel;
    QFont font = label->font();
    font.setPointSize(size);
    // The weight is reset on every size change, so a bold font given to a label earlier does not
    // survive it.
    font.setWeight(QFont::Normal);
    label->setFont(font);
}
