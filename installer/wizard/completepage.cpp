#include "completepage.h"

#include "installerstyle.h"
#include "installerwizard.h"

#include "widgets/marlradiobutton.h"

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

constexpr int kInstall = 3;
constexpr int kUninstall = 4;
constexpr int kRepair = 5;

// Sentences one after the other; empty ones are left out.
QString joinedSentences(QStringList sentences)
{
    sentences.removeAll(QString());
    return sentences.join(QLatin1Char(' '));
}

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

CCompletePage::OutcomeSentences CCompletePage::outcomeSentences(int operation, int result,
                                                                const operationOutcome_t &outcome)
{
    const QString product = tr("Corvane Marl Suite");
    const QString separator = QStringLiteral(", ");
    const bool cancelled = result == RESULT_CANCELLED;
    const QString notInstalled =
        tr("These parts are not installed: %1.", "%1 = names of the parts, separated by commas");
    // The suite is left in part: a repair adds what is missing, a removal
    // takes what stays. A script removes it with the command line's
    // switches; the page is for the person at the window, and has less room.
    const QString advice = tr("To complete %1, start the setup again and choose Repair; to remove it, choose "
                              "Uninstall or start the setup with /X /S=1.",
                              "%1 = Name of the product")
                               .arg(product);
    const QString pageAdvice =
        tr("Start the setup again: Repair completes %1, Uninstall removes it.", "%1 = Name of the product")
            .arg(product);
    OutcomeSentences sentences;
    if (operation == kInstall && !outcome.finished.isEmpty()) {
        // What was installed before the failure or the cancel stays
        // installed; the step that failed or was rolled back, and those not
        // reached, are not.
        sentences.done = cancelled
            ? tr("%1 installation was cancelled. These parts stay installed on your computer: %2.",
                 "%1 = Name of the product, %2 = names of the installed parts, separated by commas")
                  .arg(product, outcome.finished.join(separator))
            : tr("%1 was not completely installed. These parts stay installed on your computer: %2.",
                 "%1 = Name of the product, %2 = names of the installed parts, separated by commas")
                  .arg(product, outcome.finished.join(separator));
        QStringList missing = outcome.notReached;
        QString failed;
        if (!outcome.interrupted.isEmpty() && cancelled)
            missing.prepend(outcome.interrupted);
        else if (!outcome.interrupted.isEmpty())
            failed = tr("%1 could not be installed.", "%1 = Name of the part that failed").arg(outcome.interrupted);
        else if (outcome.languageNotStored)
            failed = tr("The installation language could not be stored.");
        sentences.notDone =
            joinedSentences({failed, missing.isEmpty() ? QString() : notInstalled.arg(missing.join(separator))});
        // Repair stores no language: only parts that are not installed
        // call for it.
        if (!outcome.interrupted.isEmpty() || !missing.isEmpty()) {
            sentences.advice = advice;
            sentences.pageAdvice = pageAdvice;
        }
        return sentences;
    }
    if (operation == kUninstall && !outcome.finished.isEmpty()) {
        // The parts removed before the end are gone; the one whose step was
        // rolled back is as it was, and so are those the removal did not
        // reach.
        QStringList remaining = outcome.notReached;
        if (!outcome.interrupted.isEmpty())
            remaining.prepend(outcome.interrupted);
        if (remaining.isEmpty())
            return sentences;
        sentences.done = cancelled
            ? tr("%1 uninstallation was cancelled. These parts were removed: %2. These parts stay installed on your "
                 "computer: %3.",
                 "%1 = Name of the product, %2 = names of the removed parts, %3 = names of the parts that stay "
                 "installed, each separated by commas")
                  .arg(product, outcome.finished.join(separator), remaining.join(separator))
            : tr("%1 was not completely uninstalled. These parts were removed: %2. These parts stay installed on "
                 "your computer: %3.",
                 "%1 = Name of the product, %2 = names of the removed parts, %3 = names of the parts that stay "
                 "installed, each separated by commas")
                  .arg(product, outcome.finished.join(separator), remaining.join(separator));
        sentences.advice = advice;
        return sentences;
    }
    if (operation == kRepair) {
        // A failed repair names the part that failed and what is missing
        // still (after an earlier removal that was not completed, say); a
        // cancelled one what it repaired.
        const bool failedPart = !cancelled && !outcome.interrupted.isEmpty();
        if (outcome.finished.isEmpty() && (cancelled || (!failedPart && outcome.missing.isEmpty())))
            return sentences;
        sentences.done = joinedSentences(
            {cancelled ? tr("%1 repair was cancelled.", "%1 = Name of the product").arg(product)
                       : tr("%1 repair failed.", "%1 = Name of the product").arg(product),
             outcome.finished.isEmpty()
                 ? QString()
                 : tr("These parts were repaired: %1.", "%1 = names of the repaired parts, separated by commas")
                       .arg(outcome.finished.join(separator))});
        sentences.notDone = joinedSentences(
            {failedPart ? tr("%1 could not be repaired.", "%1 = Name of the part that failed").arg(outcome.interrupted)
                        : QString(),
             outcome.missing.isEmpty() ? QString() : notInstalled.arg(outcome.missing.join(separator))});
        sentences.advice = advice;
        return sentences;
    }
    return sentences;
}

QString CCompletePage::outcomeText(int result, const operationOutcome_t &outcome, bool whenNothingChanged)
{
    const OutcomeSentences sentences = outcomeSentences(outcome.operation, result, outcome);
    if (sentences.done.isEmpty()) {
        return whenNothingChanged && outcome.operation == kInstall
            ? tr("%1 was not installed on your computer.", "%1 = Name of the product").arg(tr("Corvane Marl Suite"))
            : QString();
    }
    return joinedSentences({sentences.done, sentences.notDone, sentences.advice});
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
    return rebootRequired() && m_result == RESULT_SUCCEEDED && (type == kInstall || type == kRepair);
}

QString CCompletePage::titleText() const
{
    return m_titleLabel->text();
}

QString CCompletePage::messageText() const
{
    return m_messageLabel->text();
}

QString CCompletePage::detailText() const
{
    return m_detailLabel->text();
}

bool CCompletePage::rebootRequired() const
{
    return wizard() && wizard()->rebootRequired();
}

int CCompletePage::operation() const
{
    return wizard() ? wizard()->operType() : 0;
}

void CCompletePage::retranslate()
{
    const int type = operation();
    if (type != kInstall && type != kRepair && type != kUninstall)
        return;
    const QString product = tr("Corvane Marl Suite");
    auto withName = [&product](const QString &text) { return text.arg(product); };
    QString title, message, detail, restartNow, restartLater;
    const bool restart = rebootRequired();
    const QString restartDetail = tr("Before you can use the application, you must restart your computer.");

    if (m_result == RESULT_RUNNING) {
        // The progress page's own words while the operation goes on.
        const char *status = type == kInstall ? "Installing %1" : type == kRepair ? "Repairing %1" : "Uninstalling %1";
        title = QCoreApplication::translate("CProgressPage", status, "%1 = Name of the product").arg(product);
        message = QCoreApplication::translate("CProgressPage", "This may take several minutes. Please wait.");
    } else if (type == kInstall) {
        const OutcomeSentences partly = m_result != RESULT_SUCCEEDED ? outcomeSentences(type, m_result, m_outcome)
                                                                     : OutcomeSentences();
        if (!partly.done.isEmpty()) {
            title = withName(tr("%1 not completely installed", "%1 = Name of the product"));
            message = partly.done;
            detail = joinedSentences({partly.notDone, partly.pageAdvice});
        } else if (m_result != RESULT_SUCCEEDED) {
            title = withName(tr("%1 not installed", "%1 = Name of the product"));
            message = withName(tr("%1 was not installed on your computer.", "%1 = Name of the product"));
        } else {
            title = withName(tr("%1 installed", "%1 = Name of the product"));
            message = withName(tr("%1 has been successfully installed on your computer.", "%1 = Name of the product"));
            if (restart) {
                detail = restartDetail;
                restartNow = tr("I want to restart my computer now (highly recommended)");
                restartLater = tr("I will restart my computer later");
            } else if (!m_startedByUpdater) {
                detail = tr("Click Finish to start a wizard, which will guide you to make the most of your new "
                            "application in a few easy steps.");
            }
        }
    } else if (type == kRepair) {
        if (m_result == RESULT_SUCCEEDED) {
            title = withName(tr("%1 repaired", "%1 = Name of the product"));
            if (restart) {
                message = withName(tr("%1 has been successfully repaired.", "%1 = Name of the product"));
                detail = restartDetail;
                restartNow = tr("I want to restart my computer now (highly recommended)");
                restartLater = tr("I will restart my computer later");
            } else {
                message = withName(tr("%1 has been successfully repaired. Click Finish to finish the repair.",
                                      "%1 = Name of the product"));
            }
        } else {
            const OutcomeSentences partly = outcomeSentences(type, m_result, m_outcome);
            title = m_outcome.finished.isEmpty() || partly.done.isEmpty()
                ? withName(tr("%1 not repaired", "%1 = Name of the product"))
                : withName(tr("%1 not completely repaired", "%1 = Name of the product"));
            if (!partly.done.isEmpty())
                message = joinedSentences(
                    {partly.done, partly.notDone,
                     tr("Click Back to go to the maintenance menu and complete the repair.")});
            else if (m_result == RESULT_CANCELLED)
                message = withName(tr("%1 repair was cancelled. Click Back to go to the maintenance menu and "
                                      "complete the repair.",
                                      "%1 = Name of the product"));
            else
                message = withName(tr("%1 repair failed. Click Back to go to the maintenance menu and complete the "
                                      "repair.",
                                      "%1 = Name of the product"));
            detail = tr("Click Cancel to exit without completing the repair.");
        }
    } else {
        if (m_result == RESULT_SUCCEEDED) {
            title = withName(tr("%1 uninstalled", "%1 = Name of the product"));
            message = withName(tr("%1 has been successfully uninstalled. Click Finish to finish the uninstallation.",
                                  "%1 = Name of the product"));
        } else {
            const OutcomeSentences partly = outcomeSentences(type, m_result, m_outcome);
            if (!partly.done.isEmpty()) {
                // What it removed is gone whether it failed or was cancelled.
                title = withName(tr("%1 not completely uninstalled", "%1 = Name of the product"));
                message = joinedSentences(
                    {partly.done, m_result == RESULT_CANCELLED
                                      ? tr("Click Back to go to the maintenance menu and complete the uninstallation.")
                                      : tr("Click Back to go to the maintenance menu to retry the uninstallation.")});
            } else {
                title = withName(tr("%1 not uninstalled", "%1 = Name of the product"));
                message = m_result == RESULT_CANCELLED
                    ? withName(tr("%1 uninstallation was cancelled. Click Back to go to the maintenance menu and "
                                  "complete the uninstallation.",
                                  "%1 = Name of the product"))
                    : withName(tr("%1 uninstallation failed. Click Back to go to the maintenance menu to retry "
                                  "the uninstallation.",
                                  "%1 = Name of the product"));
            }
            detail = tr("Click Cancel to exit without completing the uninstallation.");
        }
    }
    m_titleLabel->setText(title);
    m_messageLabel->setText(message);
    m_detailLabel->setText(detail);
    m_restartNowButton->setText(restartNow);
    m_restartLaterButton->setText(restartLater);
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
        m_iconLabel->setAccessibleName(m_titleLabel->text());
    }

    QVBoxLayout *left = newColumn();
    left->setAlignment(Qt::AlignVCenter);
    left->addStretch();
    left->addWidget(m_iconLabel, 0, Qt::AlignCenter);
    left->addSpacing(kIconTitleSpacing);
    left->addWidget(m_titleLabel);
    left->addStretch();

    QVBoxLayout *right = newColumn();
    right->addStretch();
    right->addWidget(m_messageLabel);
    right->addSpacing(kTextSpacing);
    right->addWidget(m_detailLabel);
    if (offersRestart()) {
        m_restartNowButton->setChecked(true);
        m_restartNowButton->show();
        m_restartLaterButton->show();
        right->addSpacing(kTextSpacing);
        right->addWidget(m_restartNowButton);
        right->addSpacing(kTextSpacing);
        right->addWidget(m_restartLaterButton);
    } else {
        m_restartNowButton->hide();
        m_restartLaterButton->hide();
    }
    right->addStretch();

    m_mainLayout->addLayout(left);
    m_mainLayout->addSpacing(kSplitterSpacing);
    m_mainLayout->addWidget(m_splitterLabel);
    m_mainLayout->addSpacing(kSplitterSpacing);
    m_mainLayout->addLayout(right);
    if (layout() != m_mainLayout)
        setLayout(m_mainLayout);
}

void CCompletePage::buttonLayout(QList<int> &items)
{
    const bool maintenance = operation() == kRepair || operation() == kUninstall;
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
