/*
 * Holds the state a page hands to the wizard frame: title, subtitle, button texts, enabled and
 * visible maps, button row and default button. Setters only store, except that title and subtitle
 * changes reach the frame at once while this page is its current one. Most virtual hooks are empty
 * defaults for derived pages. changeEvent turns language and layout-direction changes into
 * retranslate and layoutDirectionChanged calls, and the static and member helpers build the
 * layouts, labels and choice buttons that pages assemble their contents from.
 */
#include "installerwizardpage.h"

#include "installerwizard.h"

#include "widgets/marlradiobutton.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextruns.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QStyle>

// No parent is set here; the stored wizard pointer is what isCurrentPage and updateWizardButtons
// rely on, and with a null wizard both do nothing.
CInstallerWizardPage::CInstallerWizardPage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip)
    : QWidget(nullptr)
    , m_wizard(wizard)
    , m_skip(skip)
    , m_stepIndex(stepIndex)
    , m_showSteps(showSteps)
{
}

CInstallerWizardPage::~CInstallerWizardPage() = default;

bool CInstallerWizardPage::isCurrentPage() const
{
    // The page the frame holds under its current id is compared by address with this one; without
    // a wizard the answer is false, so setters on a page not yet shown only store.
    return m_wizard && m_wizard->page(m_wizard->currentId()) == this;
}

void CInstallerWizardPage::setTitle(const QString &title)
{
    m_title = title;
    // Only the header text changes here, whereas a new subtitle makes the frame apply the whole
    // page again.
    if (isCurrentPage())
        m_wizard->setHeaderText(m_title);
}

QString CInstallerWizardPage::title() const
{
    return m_title;
}

void CInstallerWizardPage::setSubTitle(const QString &subTitle)
{
    m_subTitle = subTitle;
    if (isCurrentPage())
        m_wizard->applyCurrentPage();
}

QString CInstallerWizardPage::subTitle() const
{
    return m_subTitle;
}

void CInstallerWizardPage::setButtonText(int button, const QString &text)
{
    // insert replaces an earlier entry for the same button id, so the last call per button wins.
    m_buttonTexts.insert(button, text);
}

void CInstallerWizardPage::setButtonEnabled(int button, bool enabled)
{
    m_buttonEnabled.insert(button, enabled);
}

void CInstallerWizardPage::setButtonVisible(int button, bool visible)
{
    m_buttonVisible.insert(button, visible);
}

void CInstallerWizardPage::setButtonList(const QList<int> &buttons)
{
    m_buttonList = buttons;
}

QList<int> CInstallerWizardPage::buttonList() const
{
    return m_buttonList;
}

void CInstallerWizardPage::setDefaultButton(int button)
{
    m_defaultButton = button;
}

int CInstallerWizardPage::defaultButton() const
{
    return m_defaultButton;
}

bool CInstallerWizardPage::isSkipped() const
{
    return m_skip;
}

void CInstallerWizardPage::updateWizardButtons()
{
    // The frame applies its current page; nothing here checks that this page is that page.
    if (m_wizard)
        m_wizard->applyCurrentPage();
}

void CInstallerWizardPage::refreshButtonStates()
{
}

void CInstallerWizardPage::pageSkipped()
{
}

void CInstallerWizardPage::pageShown()
{
}

void CInstallerWizardPage::buttonLayout(QList<int> &)
{
}

void CInstallerWizardPage::layoutDirectionChanged(Qt::LayoutDirection)
{
}

void CInstallerWizardPage::wuResult(bool)
{
}

void CInstallerWizardPage::wuProgress(int)
{
}

void CInstallerWizardPage::wuFinished(int)
{
}

void CInstallerWizardPage::wuEstimatedTimeLeft(int, int, int)
{
}

void CInstallerWizardPage::initializePage()
{
}

void CInstallerWizardPage::cleanupPage()
{
}

CInstallerWizard *CInstallerWizardPage::wizard() const
{
    return m_wizard;
}

void CInstallerWizardPage::changeEvent(QEvent *event)
{
    // The new direction is read from the application, not from the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::LayoutDirectionChange)
        layoutDirectionChanged(QApplication::layoutDirection());
    // The base handler still runs for every event, including the two handled above.
    QWidget::changeEvent(event);
}

QVBoxLayout *CInstallerWizardPage::newColumn()
{
    auto *layout = new QVBoxLayout;
    // With no margins or spacing, the addSpacing calls of a page set every gap in its column.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void CInstallerWizardPage::addCentredColumn(QBoxLayout *row, QLayout *column)
{
    // The column's share against the spacers on both sides.
    constexpr int kColumnStretch = 132;
    // Each spacer has no size of its own, grows in width only and keeps a fixed height.
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    row->addLayout(column, kColumnStretch);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
}

QLabel *CInstallerWizardPage::newTextLabel(const QString &fontRole, bool wrap, Qt::Alignment alignment)
{
    auto *label = new QLabel(this);
    label->setWordWrap(wrap);
    // An empty alignment leaves the label's default alignment untouched.
    if (alignment)
        label->setAlignment(alignment);
    label->setProperty(MarlFontRoleProperty, fontRole);
    return label;
}

QLabel *CInstallerWizardPage::newPictureLabel(int standardPixmap)
{
    auto *label = new QLabel(this);
    // The int is cast to the style's enum, so ids beyond the standard ones pass through; passing
    // the page lets the style choose per widget.
    const QPixmap picture = style()->standardPixmap(QStyle::StandardPixmap(standardPixmap), nullptr, this);
    label->setPixmap(picture);
    // A fixed size keeps the layout from stretching or squeezing the picture.
    label->setFixedSize(picture.size());
    return label;
}

CMarlRadioButton *CInstallerWizardPage::newChoiceButton()
{
    auto *button = new CMarlRadioButton(this);
    button->setWordWrap(true);
    button->setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.body.bolded"));
    return button;
}

void CInstallerWizardPage::showText(QLabel *label, const QString &text, const QStringList &names)
{
    MarlTextRuns::showText(label, text, names);
}

QString CInstallerWizardPage::shownText(const QLabel *label)
{
    return MarlTextRuns::withoutRunMarks(label->text());
}

void CInstallerWizardPage::takeAllItems(QLayout *layout)
{
    // Taking the last item each time means no remaining item changes its index during the loop.
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(layout->count() - 1);
        // A nested layout is emptied first, then deleted with its items; for widget and spacer
        // items only the item is deleted, and widgets stay children of the page.
        if (QLayout *inner = item->layout()) {
            takeAllItems(inner);
            delete inner;
        } else {
            delete item;
        }
    }
}
