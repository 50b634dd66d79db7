/*
 * Shows the running operation as a progress bar, a status text naming install, repair or
 * uninstall, and a hint. When teasers are enabled and delivered, a column of rotating teasers
 * appears beside them. The wizard's progressReset, progress and finish signals drive the bar and,
 * at the end, move the wizard on. rebuildLayout arranges one or two columns in the single
 * m_mainLayout, and runs again when teasers arrive, the layout direction changes or a cancel
 * starts. m_cancelling is set by cancelClicked and cleared on each entry; while set, retranslate
 * shows the cancelling text instead of the operation.
 */
#include "progresspage.h"

#include "installerstyle.h"
#include "installerwizard.h"
#include "teaserwidget.h"

#include "widgets/marlprogressbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr QSize kBarSize(178, 13);
constexpr int kTeaserSeconds = 10;
constexpr int kTopMargin = 16;
constexpr int kBarTopSpacing = 67;
constexpr int kBarStatusSpacing = 18;
constexpr int kStatusHintSpacing = 5;
constexpr int kColumnSplitterSpacing = 20;
constexpr int kSplitterTeaserSpacing = 10;
constexpr int kTeaserTopSpacing = 24;
// Seconds without progress before the bar turns busy.
constexpr int kBusySeconds = 3;

bool usablePicture(const QImage &picture)
{
    return !picture.isNull() && picture.width() > 0;
}

} // namespace

CProgressPage::CProgressPage(bool teasersEnabled, CInstallerWizard *wizard, bool showSteps, int stepIndex,
                             bool skip)
    : CInstallerWizardPage(wizard, showSteps, stepIndex, skip)
    , m_teasersEnabled(teasersEnabled)
{
    m_progressBar = new CMarlProgressBar(this);
    m_progressBar->setFixedSize(kBarSize);
    m_progressBar->setValue(0);

    m_statusLabel = newTextLabel(QStringLiteral("common.wizard.body.bolded"), true, Qt::AlignHCenter);
    m_hintLabel = newTextLabel(QStringLiteral("common.wizard.body.smallhint"), true, Qt::AlignHCenter);
    // Status and hint are filled at once from the wizard's operation type; with no wizard they
    // stay empty.
    retranslate();

    m_teaserWidget = new CTeaserWidget(this);
    m_teaserWidget->setSeconds(kTeaserSeconds);
    m_teaserWidget->hide();

    m_splitterLabel = newPictureLabel(SP_InstallerSplitter);
    m_splitterLabel->hide();

    // The page's one horizontal layout: rebuildLayout refills it and installs it on the first call
    // only.
    m_mainLayout = new QHBoxLayout;
    m_mainLayout->setContentsMargins(0, kTopMargin, 0, 0);
    m_mainLayout->setSpacing(0);
    rebuildLayout();

    // Without a wizard no signal reaches the page, and the bar stays as showEvent leaves it.
    if (wizard) {
        connect(wizard, &CInstallerWizard::progressReset, this, &CProgressPage::setProgressRange);
        connect(wizard, &CInstallerWizard::progress, this, &CProgressPage::doProgress);
        connect(wizard, &CInstallerWizard::finish, this, &CProgressPage::finish);
    }
}

CProgressPage::~CProgressPage() = default;

bool CProgressPage::teasersActive() const
{
    // False until fillTeaserWidget has handed over at least one usable teaser, and always false
    // when teasers are disabled.
    return m_teaserWidget && m_teasersEnabled && m_hasTeasers;
}

QString CProgressPage::statusText() const
{
    return shownText(m_statusLabel);
}

QString CProgressPage::hintText() const
{
    return m_hintLabel->text();
}

void CProgressPage::retranslate()
{
    if (!wizard() || !m_statusLabel || !m_hintLabel)
        return;
    // A cancel in progress replaces the status whatever the operation, and leaves the hint as it
    // was.
    if (m_cancelling) {
        showText(m_statusLabel, tr("Cancelling..."), {});
        return;
    }
    const QString product = tr("Corvane Marl Suite");
    const QStringList kept{product};
    // Any operation type other than install or repair is shown as an uninstall.
    switch (wizard()->operType()) {
    case operationTypes_t::OPERATION_INSTALL:
        showText(m_statusLabel, tr("Installing %1", "%1 = Name of the product").arg(product), kept);
        break;
    case operationTypes_t::OPERATION_REPAIR:
        showText(m_statusLabel, tr("Repairing %1", "%1 = Name of the product").arg(product), kept);
        break;
    default:
        showText(m_statusLabel, tr("Uninstalling %1", "%1 = Name of the product").arg(product), kept);
        break;
    }
    m_hintLabel->setText(tr("This may take several minutes. Please wait."));
}

void CProgressPage::rebuildLayout()
{
    takeAllItems(m_mainLayout);

    QVBoxLayout *progress = newColumn();
    progress->addSpacing(kBarTopSpacing);
    progress->addWidget(m_progressBar);
    progress->addSpacing(kBarStatusSpacing);
    progress->addWidget(m_statusLabel);
    progress->addSpacing(kStatusHintSpacing);
    progress->addWidget(m_hintLabel);
    progress->addStretch();

    // With teasers the row is: progress column, gap, splitter picture, gap, teaser column. Without
    // them, the progress column stands alone and centred, with the splitter and teaser widget
    // hidden.
    if (teasersActive()) {
        QVBoxLayout *teasers = newColumn();
        teasers->addSpacing(kTeaserTopSpacing);
        teasers->addWidget(m_teaserWidget, 0, Qt::AlignLeft | Qt::AlignTop);
        m_mainLayout->addLayout(progress);
        m_mainLayout->addSpacing(kColumnSplitterSpacing);
        m_mainLayout->addWidget(m_splitterLabel);
        m_mainLayout->addSpacing(kSplitterTeaserSpacing);
        m_mainLayout->addLayout(teasers);
        m_splitterLabel->show();
    } else {
        m_splitterLabel->hide();
        m_teaserWidget->hide();
        addCentredColumn(m_mainLayout, progress);
    }
    if (layout() != m_mainLayout)
        setLayout(m_mainLayout);
}

void CProgressPage::fillTeaserWidget()
{
    // The widget is emptied and the flag cleared first, so a second delivery replaces the first
    // and disabled teasers leave none.
    m_teaserWidget->clear();
    m_hasTeasers = false;
    if (!m_teasersEnabled)
        return;
    const bool rightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    for (const teaserUiInfo_t *teaser : std::as_const(m_teasers)) {
        // Both picture forms are required because the direction can change later. Of three records
        // where one has a null right-to-left picture, two reach the widget.
        if (!teaser || !usablePicture(teaser->picture) || !usablePicture(teaser->pictureRtl)
            || teaser->texts.isEmpty())
            continue;
        m_teaserWidget->addPicture(QPixmap::fromImage(rightToLeft ? teaser->pictureRtl : teaser->picture));
        m_teaserWidget->addTexts(teaser->texts);
        m_hasTeasers = true;
    }
}

void CProgressPage::setTeaserInfo(QVector<teaserUiInfo_t *> teasers)
{
    m_teasers = teasers;
    // Read before fillTeaserWidget clears the widget, so a column that is already rotating goes on
    // with the new teasers.
    const bool rotating = m_teaserWidget->isRotating();
    fillTeaserWidget();
    rebuildLayout();
    // Teasers that come while the page is on screen rotate at once; the
    // page is entered only once per operation.
    if (teasersActive() && (rotating || (isCurrentPage() && isVisible()))) {
        m_teaserWidget->setLanguageId(wizard()->languageId());
        m_teaserWidget->show();
        m_teaserWidget->start();
    }
}

void CProgressPage::initializePage()
{
    // Every entry starts an operation: a cancel of an earlier one is over.
    m_cancelling = false;
    retranslate();
    if (teasersActive()) {
        m_teaserWidget->setLanguageId(wizard()->languageId());
        m_teaserWidget->show();
        m_teaserWidget->start();
    }
}

void CProgressPage::cleanupPage()
{
    if (teasersActive())
        m_teaserWidget->stop();
}

void CProgressPage::showEvent(QShowEvent *event)
{
    CInstallerWizardPage::showEvent(event);
    // A window restored from the taskbar shows its pages again: only the
    // page's own showing starts the bar afresh.
    if (event->spontaneous())
        return;
    // Each showing of the page starts the bar at 0 with a range of 0 to 0, until progressReset
    // gives the real range.
    m_progressBar->setBusyTimeout(kBusySeconds);
    m_progressBar->setValue(0);
    m_progressBar->setRange(0, 0);
}

void CProgressPage::setProgressRange(uint minimum, uint maximum)
{
    m_progressBar->setRange(int(minimum), int(maximum));
}

void CProgressPage::doProgress(uint value)
{
    m_progressBar->setValue(int(value));
}

void CProgressPage::finish()
{
    // Only the page that shows the operation moves the wizard on.
    if (wizard() && isCurrentPage())
        wizard()->nextClicked();
}

void CProgressPage::cancelClicked()
{
    // Cancel is disabled so a cancel cannot be asked for twice. The status then turns to the
    // cancelling text and the layout is rebuilt around it.
    if (wizard())
        wizard()->setButtonEnabled(CMarlWizardButtons::CancelButton, false);
    m_cancelling = true;
    retranslate();
    rebuildLayout();
}

void CProgressPage::buttonLayout(QList<int> &items)
{
    // The page offers only Cancel, placed after a stretch.
    items << CMarlWizardButtons::Stretch << CMarlWizardButtons::CancelButton;
}

void CProgressPage::layoutDirectionChanged(Qt::LayoutDirection direction)
{
    Q_UNUSED(direction)
    m_teaserWidget->repolishLabels();
    // The pictures have a form for each direction.
    if (!m_teasers.isEmpty())
        setTeaserInfo(m_teasers);
}
