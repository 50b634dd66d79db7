/*
 * Shows the first page of an install while an update check runs and after it answers, in one of
 * four check states. initializePage() marks the check as running on the first entry, and
 * wuResult() stores the answer; both then call retranslate() for the texts and rebuildLayout() to
 * pick which widgets stand in the page's column. Next is enabled and relabelled only while the
 * page is current. The radio buttons' clicked signals set Next's label, and pageShown() clicks the
 * checked choice again so the label is set anew.
 */
#include "welcomepage.h"

#include "installerstyle.h"
#include "installerwizard.h"

#include "widgets/marlanimationwidget.h"
#include "widgets/marlradiobutton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The message starts this far from the page's left edge, whatever stands
// before it; the radio buttons are indented as far on both sides.
constexpr int kTextIndent = 35;
constexpr int kTopSpacing = 36;
// Gap above each radio button's row.
constexpr int kChoiceSpacing = 18;

} // namespace

CWelcomePage::CWelcomePage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip)
    : CInstallerWizardPage(wizard, showSteps, stepIndex, skip)
{
    m_busyAnimation = new CMarlAnimationWidget(this);
    // Fixed to its size hint, which is the width messageRow() subtracts from kTextIndent while
    // checking.
    m_busyAnimation->setFixedSize(m_busyAnimation->sizeHint());

    m_iconLabel = newPictureLabel(SP_InstallerInfo);
    m_messageLabel = newTextLabel(QStringLiteral("common.wizard.body.normal"));
    m_downloadButton = newChoiceButton();
    m_currentButton = newChoiceButton();
    // Only clicked relabels Next, and setChecked() does not emit it, which is why wuResult() and
    // pageShown() use click().
    connect(m_downloadButton, &QAbstractButton::clicked, this, &CWelcomePage::downloadSelected);
    connect(m_currentButton, &QAbstractButton::clicked, this, &CWelcomePage::currentSelected);

    m_mainLayout = newColumn();
    // The state starts at CHECK_NOT_STARTED, so this builds the checking layout.
    rebuildLayout();
}

CWelcomePage::~CWelcomePage() = default;

QString CWelcomePage::messageText() const
{
    return shownText(m_messageLabel);
}

bool CWelcomePage::isDownloadSelected() const
{
    return m_checkState == CHECK_UPDATE_FOUND && m_downloadButton->isChecked();
}

void CWelcomePage::retranslate()
{
    const QString product = tr("Corvane Marl Suite");
    // CHECK_NOT_STARTED and CHECK_RUNNING both fall to default and show the checking message.
    switch (m_checkState) {
    case CHECK_UPDATE_FOUND:
        showText(m_messageLabel,
                 tr("There is an updated version of %1 available. What would you like to do?",
                    "%1 = Name of the product")
                     .arg(product),
                 {product});
        m_downloadButton->setText(tr("Download and install the latest version (highly recommended)"));
        m_currentButton->setText(tr("Install the current version"));
        break;
    case CHECK_NO_UPDATE:
        // Without an answer from the web nothing is known of a newer version.
        showText(m_messageLabel,
                 m_checkFailed ? tr("The internet could not be checked for a newer version of %1. The version of "
                                    "this installer will be installed.",
                                    "%1 = Name of the product")
                                     .arg(product)
                               : tr("You are installing the latest version of %1.", "%1 = Name of the product")
                                     .arg(product),
                 {product});
        // Outside an update found the radio texts are emptied; rebuildLayout() also keeps the
        // buttons hidden then.
        m_downloadButton->setText(QString());
        m_currentButton->setText(QString());
        break;
    default:
        showText(m_messageLabel,
                 tr("Checking the internet for the latest version of %1", "%1 = Name of the product").arg(product),
                 {product});
        m_downloadButton->setText(QString());
        m_currentButton->setText(QString());
        break;
    }
    // A language change resets the row's texts: Next names the choice again.
    if (m_checkState == CHECK_UPDATE_FOUND && isCurrentPage()) {
        if (m_downloadButton->isChecked())
            downloadSelected();
        else if (m_currentButton->isChecked())
            currentSelected();
    }
}

void CWelcomePage::setCheckFailed(bool failed)
{
    // The value is only stored; the message changes at the next retranslate(), which wuResult()
    // runs.
    m_checkFailed = failed;
}

void CWelcomePage::initializePage()
{
    retranslate();
    rebuildLayout();
    // Only the first entry moves to CHECK_RUNNING and starts the animation; entering again keeps a
    // result already received.
    if (m_checkState == CHECK_NOT_STARTED) {
        m_checkState = CHECK_RUNNING;
        m_busyAnimation->start();
    }
}

void CWelcomePage::wuResult(bool updateFound)
{
    // From here on retranslate() and rebuildLayout() take the result branches, and buttonLayout()
    // adds Back and Next.
    m_checkState = updateFound ? CHECK_UPDATE_FOUND : CHECK_NO_UPDATE;
    m_busyAnimation->stop();
    retranslate();
    rebuildLayout();
    // The row belongs to the page that is current; entering this page again
    // applies the result there.
    if (isCurrentPage())
        updateWizardButtons();
    if (updateFound) {
        // On the current page click() checks the button and emits clicked, so Next reads Download
        // at once; on another page only the check is set, and pageShown() clicks later.
        if (isCurrentPage())
            m_downloadButton->click();
        else
            m_downloadButton->setChecked(true);
    }
}

void CWelcomePage::downloadSelected()
{
    // Ignored on another page, so a late result cannot relabel that page's Next.
    if (wizard() && isCurrentPage())
        wizard()->setButtonText(CMarlWizardButtons::NextButton,
                                tr("Download", "button text when user has selected to download new version"));
}

void CWelcomePage::currentSelected()
{
    // Restores Next's own translated label after Download.
    if (wizard() && isCurrentPage())
        wizard()->setButtonText(CMarlWizardButtons::NextButton,
                                QCoreApplication::translate("Button text", "Next",
                                                            "Text for a push button or tooltip."));
}

void CWelcomePage::pageShown()
{
    // The frame has just applied the row: make Next name the choice again.
    if (m_downloadButton->isChecked())
        m_downloadButton->click();
    else if (m_currentButton->isChecked())
        m_currentButton->click();
}

void CWelcomePage::buttonLayout(QList<int> &items)
{
    // Without a wizard or a PAGE_LANGUAGE page, nothing is added to items.
    if (!wizard() || !wizard()->page(PAGE_LANGUAGE))
        return;
    // Once the check has answered, items gets Stretch, Back, Next, Spacing, Cancel; while it runs
    // only Stretch and Cancel, so Cancel alone stands on the row.
    if (m_checkState == CHECK_UPDATE_FOUND || m_checkState == CHECK_NO_UPDATE) {
        items << CMarlWizardButtons::Stretch << CMarlWizardButtons::BackButton << CMarlWizardButtons::NextButton
              << CMarlWizardButtons::Spacing << CMarlWizardButtons::CancelButton;
    } else {
        items << CMarlWizardButtons::Stretch << CMarlWizardButtons::CancelButton;
    }
}

void CWelcomePage::setNextEnabled(bool enabled)
{
    if (wizard() && isCurrentPage())
        wizard()->setButtonEnabled(CMarlWizardButtons::NextButton, enabled);
}

void CWelcomePage::rebuildLayout()
{
    // Everything is hidden first, so that widgets left out of the new rows do not stay visible
    // where they stood.
    for (QWidget *widget : {static_cast<QWidget *>(m_messageLabel), static_cast<QWidget *>(m_busyAnimation),
                            static_cast<QWidget *>(m_downloadButton), static_cast<QWidget *>(m_currentButton),
                            static_cast<QWidget *>(m_iconLabel)})
        widget->hide();
    takeAllItems(m_mainLayout);
    m_mainLayout->addSpacing(kTopSpacing);

    auto messageRow = [this](QWidget *lead, int leadWidth) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(lead);
        // Puts the message at kTextIndent whatever leads it: a 24-pixel icon gets 11 pixels of
        // spacing, so the text starts at 35.
        row->addSpacing(kTextIndent - leadWidth);
        row->addWidget(m_messageLabel);
        return row;
    };
    // Measured from the pixmap, so the spacing follows the icon's own width.
    const int iconWidth = m_iconLabel->pixmap().width();

    switch (m_checkState) {
    case CHECK_UPDATE_FOUND: {
        m_mainLayout->addLayout(messageRow(m_iconLabel, iconWidth));
        for (CMarlRadioButton *button : {m_downloadButton, m_currentButton}) {
            auto *row = new QHBoxLayout;
            // Indented by kTextIndent on both sides, so each button lines up with the message
            // text.
            row->setContentsMargins(kTextIndent, 0, kTextIndent, 0);
            row->setSpacing(0);
            row->addWidget(button);
            m_mainLayout->addSpacing(kChoiceSpacing);
            m_mainLayout->addLayout(row);
        }
        // Next is enabled only once the check has answered; the checking branch disables it.
        setNextEnabled(true);
        m_iconLabel->show();
        m_messageLabel->show();
        m_downloadButton->show();
        m_currentButton->show();
        break;
    }
    case CHECK_NO_UPDATE:
        m_mainLayout->addLayout(messageRow(m_iconLabel, iconWidth));
        setNextEnabled(true);
        m_iconLabel->show();
        m_messageLabel->show();
        break;
    default:
        m_mainLayout->addLayout(messageRow(m_busyAnimation, m_busyAnimation->sizeHint().width()));
        setNextEnabled(false);
        m_busyAnimation->show();
        m_messageLabel->show();
        break;
    }
    // The rows stand at the top with their spacings; the room below them
    // stays empty.
    m_mainLayout->addStretch(1);
    // The column is installed on the first rebuild only; later rebuilds refill it in place.
    if (layout() != m_mainLayout)
        setLayout(m_mainLayout);
}
