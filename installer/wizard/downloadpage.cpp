/*
 * The page has two states, chosen by m_downloadComplete. While the flag is false it shows the
 * progress bar, the product line and the estimate, with Cancel alone in the button row. Once
 * wuFinishedForFullPackage sets the flag, it shows the completion text and Restart. rebuildLayout
 * and buttonLayout both read the flag. While the download runs, pageShown hooks the wizard's
 * Cancel with a filter that swallows Return and Enter, and releaseCancelButton unhooks it when the
 * page is left, completed or destroyed.
 */
#include "downloadpage.h"

#include "installerwizard.h"

#include "widgets/marlprogressbar.h"
#include "widgets/marlwizardbuttons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QSize kBarSize(178, 13);
constexpr int kTopSpacing = 83;
constexpr int kBarTextSpacing = 21;
constexpr int kTextSpacing = 3;
constexpr int kCompleteSideRoom = 50;

} // namespace

CDownloadPage::CDownloadPage(CInstallerWizard *wizard, bool showSteps, int stepIndex, bool skip)
    : CInstallerWizardPage(wizard, showSteps, stepIndex, skip)
{
    m_progressBar = new CMarlProgressBar(this);
    m_progressBar->setFixedSize(kBarSize);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);

    m_timeLeftLabel = newTextLabel(QStringLiteral("common.wizard.body.hinttext"), false, Qt::AlignHCenter);
    m_timeLeftLabel->hide();
    m_downloadingLabel = newTextLabel(QStringLiteral("common.wizard.body.bolded"), true, Qt::AlignHCenter);
    m_completeLabel = newTextLabel(QStringLiteral("common.wizard.body.normal"), true, Qt::AlignHCenter);
    m_completeLabel->hide();

    // The layout has no parent until rebuildLayout installs it with setLayout, which hands it to
    // the page.
    m_mainLayout = new QHBoxLayout;
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    // While the download runs Return does nothing (see eventFilter): the page
    // has no default button.
    setDefaultButton(-1);
}

CDownloadPage::~CDownloadPage()
{
    releaseCancelButton();
    // A layout that was never installed belongs to nothing else, so it is deleted here; an
    // installed one goes with the page.
    if (!m_mainLayout->parent())
        delete m_mainLayout;
}

QString CDownloadPage::timeLeftText() const
{
    return m_timeLeftLabel->text();
}

bool CDownloadPage::isTimeLeftShown() const
{
    return !m_timeLeftLabel->isHidden();
}

QString CDownloadPage::timeLeftText(int hours, int minutes, int seconds)
{
    // The estimate uses the largest unit above zero together with the next one. (1, 5, 30) gives
    // about 1 hours 5 minutes, dropping the seconds, and (0, 0, 0) or all-negative input gives an
    // empty string.
    if (hours > 0)
        return tr("About %1 hours %2 minutes left", "%1 = remaining hours, %2 = remaining minutes")
            .arg(hours)
            .arg(minutes);
    if (minutes > 0)
        return tr("About %1 minutes %2 seconds left", "%1 = remaining minutes, %2 = remaining seconds")
            .arg(minutes)
            .arg(seconds);
    if (seconds > 0)
        return tr("About %1 seconds left", "%1 = remaining seconds").arg(seconds);
    return QString();
}

void CDownloadPage::retranslate()
{
    const QString product = tr("Corvane Marl Suite");
    showText(m_downloadingLabel, tr("Downloading %1", "%1 = Name of the product").arg(product), {product});
    m_completeLabel->setText(tr("Download complete. Corvane Installer must be restarted in order to continue with "
                                "the installation. Click Restart to restart the installer and to proceed to the "
                                "license agreement."));
}

void CDownloadPage::initializePage()
{
    m_progressBar->setValue(0);
    retranslate();
    rebuildLayout();
}

void CDownloadPage::wuProgress(int percent)
{
    m_progressBar->setValue(percent);
}

void CDownloadPage::wuFinished(int status)
{
    Q_UNUSED(status)
    m_timeLeftLabel->hide();
}

void CDownloadPage::wuEstimatedTimeLeft(int hours, int minutes, int seconds)
{
    const QString text = timeLeftText(hours, minutes, seconds);
    m_timeLeftLabel->setText(text);
    // An empty estimate or a finished download keeps the label hidden.
    m_timeLeftLabel->setVisible(!text.isEmpty() && !m_downloadComplete);
}

void CDownloadPage::pageShown()
{
    if (m_downloadComplete || !wizard())
        return;
    // Cancel, the only way on while the download runs, has the keyboard.
    wizard()->setButtonFocus(CMarlWizardButtons::CancelButton);
    QAbstractButton *cancel = wizard()->button(CMarlWizardButtons::CancelButton);
    // The button is hooked only when it has changed, so the filter is never installed twice on the
    // same Cancel. The QPointer turns null if the button is destroyed.
    if (cancel && cancel != m_cancelButton) {
        releaseCancelButton();
        m_cancelButton = cancel;
        cancel->installEventFilter(this);
    }
}

void CDownloadPage::cleanupPage()
{
    releaseCancelButton();
}

void CDownloadPage::releaseCancelButton()
{
    if (m_cancelButton)
        m_cancelButton->removeEventFilter(this);
    m_cancelButton = nullptr;
}

bool CDownloadPage::eventFilter(QObject *watched, QEvent *event)
{
    // A focused button presses itself on Return; Cancel would end the
    // download at once, without a question.
    if (watched == m_cancelButton && !m_downloadComplete && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Swallowing the key stops the button's own press. Every other event, and every key after
        // completion, goes to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return CInstallerWizardPage::eventFilter(watched, event);
}

void CDownloadPage::wuFinishedForFullPackage()
{
    // The flag is set first because rebuildLayout and buttonLayout branch on it.
    m_downloadComplete = true;
    releaseCancelButton();
    // Return presses Restart, the only button left.
    setDefaultButton(CMarlWizardButtons::ExitButton);
    rebuildLayout();
    updateWizardButtons();
}

void CDownloadPage::rebuildLayout()
{
    for (QWidget *widget : {static_cast<QWidget *>(m_completeLabel), static_cast<QWidget *>(m_progressBar),
                            static_cast<QWidget *>(m_downloadingLabel), static_cast<QWidget *>(m_timeLeftLabel)})
        widget->hide();
    // Hiding every widget and emptying the layout lets the same layout be refilled for either
    // state on each call.
    takeAllItems(m_mainLayout);

    auto *column = newColumn();
    column->addSpacing(kTopSpacing);
    if (m_downloadComplete) {
        // This keeps 50 pixels of the page's width free: a page 400 wide allows 350, and a page
        // narrower than 50 allows 0.
        m_completeLabel->setMaximumWidth(qMax(0, width() - kCompleteSideRoom));
        m_completeLabel->show();
        column->addWidget(m_completeLabel);
    } else {
        m_progressBar->show();
        m_downloadingLabel->show();
        m_timeLeftLabel->show();
        column->addWidget(m_progressBar);
        column->addSpacing(kBarTextSpacing);
        column->addWidget(m_downloadingLabel);
        column->addSpacing(kTextSpacing);
        column->addWidget(m_timeLeftLabel);
    }
    column->addStretch();
    addCentredColumn(m_mainLayout, column);
    // setLayout is called only the first time; later calls refill the layout already installed.
    if (layout() != m_mainLayout)
        setLayout(m_mainLayout);
}

void CDownloadPage::buttonLayout(QList<int> &items)
{
    if (m_downloadComplete) {
        // The stretch comes first, so the single button sits at the right end of the row.
        items << CMarlWizardButtons::Stretch << CMarlWizardButtons::ExitButton;
        setButtonText(CMarlWizardButtons::ExitButton, tr("Restart"));
        setButtonEnabled(CMarlWizardButtons::ExitButton, true);
    } else {
        items << CMarlWizardButtons::Stretch << CMarlWizardButtons::CancelButton;
        setButtonEnabled(CMarlWizardButtons::CancelButton, true);
    }
}
