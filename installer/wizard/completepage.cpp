#include "completepage.h"

#include "installerstyle.h"
#include "installerwizard.h"

#include "engine/outcomewords.h"
#include "widgets/marlradiobutton.h"
#include "widgets/marlscrollingcolumn.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kTitleWidth = 178;
constexpr int kTopMargin = 16;
constexpr int kIconTitleSpacing = 5;
constexpr int kTextSpacing = 10;
constexpr int kSplitterSpacing = 20;

using Operation = operationTypes_t;

static_assert(int(CCompletePage::RESULT_SUCCEEDED) == int(COutcomeWords::RESULT_SUCCEEDED)
              && int(CCompletePage::RESULT_FAILED) == int(COutcomeWords::RESULT_FAILED)
              && int(CCompletePage::RESULT_CANCELLED) == int(COutcomeWords::RESULT_CANCELLED));

} // namespace

CCompletePage::CCompletePage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip,
                             bool startedByUpdater)
    : CInstallerWizardPage(wizard, showSteps, stepIndex, skip)
    , m_startedByUpdater(startedByUpdater)
{
    setDefaultButton(CMarlWizardButtons::ExitButton);

    m_iconLabel = new QLabel(this);
    m_titleLabel = newTextLabel(QStringLiteral("common.wizard.body.bolded"), true, Qt::AlignHCenter);
    m_titleLabel->setFixedWidth(kTitleWidth);
    m_messageLabel = newTextLabel(QStringLiteral("common.wizard.body.normal"));
    m_detailLabel = newTextLabel(QStringLiteral("common.wizard.body.normal"));
    m_splitterLabel = newPictureLabel(SP_InstallerSplitter);
    m_restartNowButton = newChoiceButton();
    m_restartLaterButton = newChoiceButton();
    m_restartNowButton->hide();
    m_restartLaterButton->hide();
    // What happened, what stays and what to do can take more lines than
    // the page has room for in a long language: that column scrolls.
    m_textColumn = new CMarlScrollingColumn(this);
    retranslate();
    m_mainLayout = new QHBoxLayout;
    m_mainLayout->setContentsMargins(0, kTopMargin, 0, 0);
    m_mainLayout->setSpacing(0);
}

CCompletePage::~CCompletePage()
{
    if (!m_mainLayout->parent())
        delete m_mainLayout;
}

void CCompletePage::setResult(int result)
{
    m_result = result;
    // A result that comes while the page shows (the operation ran behind
    // it) replaces what it said, and the buttons with it.
    if (isCurrentPage() && !isSkipped()) {
        initializePage();
        updateWizardButtons();
    }
}

void CCompletePage::setOutcome(const operationOutcome_t &outcome)
{
    m_outcome = outcome;
}

bool CCompletePage::isRestartNowChecked() const
{
    // A choice the page does not offer is no choice.
    return offersRestart() && m_restartNowButton->isChecked();
}

bool CCompletePage::offersRestart() const
{
    // Only the texts of a successful install or repair ask about a restart.
    const int type = operation();
    return rebootRequired() && m_result == RESULT_SUCCEEDED
        && (type == Operation::OPERATION_INSTALL || type == Operation::OPERATION_REPAIR);
}

QString CCompletePage::titleText() const
{
    return m_texts.title;
}

QString CCompletePage::messageText() const
{
    return m_texts.message;
}

QString CCompletePage::detailText() const
{
    return m_texts.detail;
}

bool CCompletePage::rebootRequired() const
{
    return wizard() && wizard()->rebootRequired();
}

operationTypes_t::operationType CCompletePage::operation() const
{
    return wizard() ? operationTypes_t::operationType(wizard()->operType())
                    : operationTypes_t::OPERATION_INIT_FAILED;
}

void CCompletePage::retranslate()
{
    const operationTypes_t::operationType type = operation();
    if (type != Operation::OPERATION_INSTALL && type != Operation::OPERATION_REPAIR
        && type != Operation::OPERATION_UNINSTALL)
        return;
    COutcomeWords::pageTexts_t texts;
    if (m_result == RESULT_RUNNING) {
        // The progress page's own words while the operation goes on.
        const QString product = COutcomeWords::ProductName();
        const char *status = type == Operation::OPERATION_INSTALL ? "Installing %1"
            : type == Operation::OPERATION_REPAIR                ? "Repairing %1"
                                                                 : "Uninstalling %1";
        texts.title = QCoreApplication::translate("CProgressPage", status, "%1 = Name of the product").arg(product);
        texts.message = QCoreApplication::translate("CProgressPage", "This may take several minutes. Please wait.");
    } else {
        texts = COutcomeWords::PageTexts(type, COutcomeWords::result_t(m_result), m_outcome, rebootRequired(),
                                         m_startedByUpdater);
    }
    m_texts = texts;
    // The column that scrolls is named by the title that heads it.
    m_textColumn->setAccessibleName(texts.title);
    const QStringList names = COutcomeWords::NamesKeptWhole(m_outcome);
    showText(m_titleLabel, texts.title, names);
    showText(m_messageLabel, texts.message, names);
    showText(m_detailLabel, texts.detail, names);
    m_restartNowButton->setText(texts.restartNow);
    m_restartLaterButton->setText(texts.restartLater);
}

void CCompletePage::initializePage()
{
    retranslate();
    takeAllItems(m_mainLayout);

    if (m_result == RESULT_RUNNING) {
        m_iconLabel->clear();
        m_iconLabel->setFixedSize(0, 0);
        m_iconLabel->setAccessibleName(QString());
    } else {
        const QPixmap icon = style()->standardPixmap(
            m_result == RESULT_SUCCEEDED ? SP_InstallerSuccess : SP_InstallerFailure, nullptr, this);
        m_iconLabel->setPixmap(icon);
        m_iconLabel->setFixedSize(icon.size());
        // The picture stands for the outcome the title beside it names: a
        // screen reader reads that as its name.
        m_iconLabel->setAccessibleName(m_texts.title);
    }
    announceOutcome();

    QVBoxLayout *left = newColumn();
    left->setAlignment(Qt::AlignVCenter);
    left->addStretch();
    left->addWidget(m_iconLabel, 0, Qt::AlignCenter);
    left->addSpacing(kIconTitleSpacing);
    left->addWidget(m_titleLabel);
    left->addStretch();

    QVBoxLayout *right = m_textColumn->column();
    takeAllItems(right);
    right->addStretch();
    right->addWidget(m_messageLabel);
    right->addSpacing(kTextSpacing);
    right->addWidget(m_detailLabel);
    if (offersRestart()) {
        m_restartNowButton->setChecked(true);
        right->addSpacing(kTextSpacing);
        right->addWidget(m_restartNowButton);
        right->addSpacing(kTextSpacing);
        right->addWidget(m_restartLaterButton);
        // Shown once in the column: a layout that takes a widget from
        // another parent shows it only when the events run again.
        m_restartNowButton->show();
        m_restartLaterButton->show();
    } else {
        m_restartNowButton->hide();
        m_restartLaterButton->hide();
    }
    right->addStretch();

    m_mainLayout->addLayout(left);
    m_mainLayout->addSpacing(kSplitterSpacing);
    m_mainLayout->addWidget(m_splitterLabel);
    m_mainLayout->addSpacing(kSplitterSpacing);
    m_mainLayout->addWidget(m_textColumn);
    if (layout() != m_mainLayout)
        setLayout(m_mainLayout);
}

void CCompletePage::announceOutcome()
{
    // The page tells how the operation ended when it appears: a screen
    // reader speaks an alert, and the page is named by the outcome with its
    // text as the description, so that what is read is the outcome, not
    // only the button that has the focus.
    if (m_result == RESULT_RUNNING || m_texts.title.isEmpty()) {
        setAccessibleName(QString());
        setAccessibleDescription(QString());
        return;
    }
    QStringList text{m_texts.message, m_texts.detail};
    text.removeAll(QString());
    setAccessibleName(m_texts.title);
    setAccessibleDescription(text.join(QLatin1Char(' ')));
    if (!isVisible())
        return;
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void CCompletePage::pageShown()
{
    CInstallerWizardPage::pageShown();
    announceOutcome();
}

void CCompletePage::buttonLayout(QList<int> &items)
{
    const bool maintenance =
        operation() == Operation::OPERATION_REPAIR || operation() == Operation::OPERATION_UNINSTALL;
    const auto backRow = [this, &items] {
        items << CMarlWizardButtons::Stretch << CMarlWizardButtons::BackButton << CMarlWizardButtons::NextButton
              << CMarlWizardButtons::Spacing << CMarlWizardButtons::ExitButton;
        setButtonVisible(CMarlWizardButtons::NextButton, false);
        setButtonEnabled(CMarlWizardButtons::ExitButton, true);
        setButtonText(CMarlWizardButtons::ExitButton, tr("Cancel"));
    };
    // A row without Back: Next hidden by an earlier result no longer is.
    const auto finishRow = [this, &items](bool enabled) {
        items << CMarlWizardButtons::Stretch << CMarlWizardButtons::ExitButton;
        setButtonVisible(CMarlWizardButtons::NextButton, true);
        setButtonEnabled(CMarlWizardButtons::ExitButton, enabled);
    };
    switch (m_result) {
    case RESULT_SUCCEEDED:
        finishRow(true);
        break;
    case RESULT_CANCELLED:
    case RESULT_FAILED:
        if (maintenance)
            backRow();
        else
            finishRow(true);
        break;
    case RESULT_RUNNING:
        finishRow(false);
        break;
    default:
        break;
    }
}
