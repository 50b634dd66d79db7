// Moving between pages, the button row of each page and applying a page to
// the frame.

#include "installerwizard.h"

#include "installerwizard_p.h"
#include "installerwizardpage.h"
#include "maintenancepage.h"
#include "welcomepage.h"

#include "engine/enginetypes.h"

#include "widgets/marlphasedprogressbar.h"

#include <QAbstractButton>
#include <QLabel>

using installerwizard::LogScope;

namespace {

using Button = CMarlWizardButtons;
using Operation = operationTypes_t;

// Navigation forward looks at page ids up to this.
constexpr int kPageIdLimit = 10;

} // namespace

void CInstallerWizard::leaveCurrentPage(Direction direction)
{
    if (CInstallerWizardPage *current = page(m_currentId)) {
        current->hide();
        current->cleanupPage();
        if (direction == Backward && !m_history.isEmpty())
            m_history.removeLast();
    }
    // Row states set for the page that was current end with it.
    m_rowEnabled.clear();
}

bool CInstallerWizard::enterPage(int id, Direction direction)
{
    setUpdatesEnabled(false);
    leaveCurrentPage(direction);
    m_currentId = id;

    CInstallerWizardPage *next = page(id);
    const bool skipped = next && next->m_skip;
    if (next) {
        if (direction == Forward)
            m_history.append(id);
        next->initializePage();
        if (skipped)
            next->pageSkipped();
        else
            next->show();
    }
    setupButtons(id);
    setUpdatesEnabled(true);
    return skipped;
}

void CInstallerWizard::switchToPage(int id, Direction direction)
{
    const bool skipped = enterPage(id, direction);
    CInstallerWizardPage *next = page(id);
    if (next) {
        if (!skipped)
            applyCurrentPage();
        next->pageShown();
    }
    emit currentIdChanged(id);

    switch (id) {
    case PAGE_PROGRESS:
        emit startOperation();
        break;
    case PAGE_WELCOME:
        if (!m_welcomeVisited) {
            if (skipped)
                emit updateTeasers();
            else
                emit checkWebUpdate();
            m_welcomeVisited = true;
        }
        break;
    case PAGE_DOWNLOAD:
        emit download();
        break;
    default:
        break;
    }

    // A page that is passed over is left at once; its signal above was sent.
    if (skipped)
        nextClicked();
}

void CInstallerWizard::switchToPage(int id)
{
    switchToPage(id, Forward);
}

bool CInstallerWizard::setCurrentPage(int id)
{
    const bool skipped = enterPage(id, Forward);
    CInstallerWizardPage *next = page(id);

    if (next) {
        applyCurrentPage();
        next->pageShown();
    }
    emit currentIdChanged(id);

    if (skipped)
        nextClicked();
    return false;
}

void CInstallerWizard::restart()
{
    LogScope log(__LINE__, "CInstallerWizard::restart");
    setUpdatesEnabled(false);
    switchToPage(startId(), Forward);
    setUpdatesEnabled(true);
}

void CInstallerWizard::setVisible(bool visible)
{
    LogScope log(__LINE__, "CInstallerWizard::setVisible");
    // The first showing enters the start page.
    if (visible && m_currentId == -1)
        restart();
    QFrame::setVisible(visible);
}

int CInstallerWizard::nextId() const
{
    int candidate = m_currentId + 1;
    // The download page follows the welcome page only when the user chose
    // the download there.
    if (m_currentId == PAGE_WELCOME) {
        const auto *welcome = qobject_cast<const CWelcomePage *>(page(PAGE_WELCOME));
        if (!welcome || !welcome->isDownloadSelected())
            candidate = PAGE_LICENSE;
    }
    while (!m_pages.contains(candidate) && candidate < kPageIdLimit)
        ++candidate;
    return m_pages.contains(candidate) ? candidate : -1;
}

int CInstallerWizard::prevId() const
{
    if (m_currentId == 0)
        return 0;
    int candidate = m_currentId - 1;
    while (!m_pages.contains(candidate) && candidate >= 0)
        --candidate;
    return m_pages.contains(candidate) ? candidate : -1;
}

void CInstallerWizard::nextClicked()
{
    LogScope log(__LINE__, "CInstallerWizard::nextClicked");
    if (m_currentId == -1)
        return;
    const int next = nextId();
    if (next == -1 || !m_pages.contains(next))
        return;
    switchToPage(next, Forward);
}

void CInstallerWizard::backClicked()
{
    LogScope log(__LINE__, "CInstallerWizard::backClicked");
    if (m_currentId == -1)
        return;
    int previous = prevId();
    // Repair and uninstall return to the maintenance page (their start page).
    if (m_operType == Operation::OPERATION_UNINSTALL || m_operType == Operation::OPERATION_REPAIR)
        previous = m_startId;
    if (m_currentId == PAGE_LICENSE) {
        // Back on the licence page never goes to the download page.
        CInstallerWizardPage *welcome = page(PAGE_WELCOME);
        if (welcome && !welcome->m_skip)
            previous = PAGE_WELCOME;
        else if (m_pages.contains(PAGE_LANGUAGE))
            previous = PAGE_LANGUAGE;
    }
    if (previous == -1 || !m_pages.contains(previous))
        return;
    switchToPage(previous, Backward);
}

bool CInstallerWizard::hasEarlierShownPage(int id) const
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend() && it.key() < id; ++it) {
        if (!it.value()->m_skip)
            return true;
    }
    return false;
}

void CInstallerWizard::setupButtons(int id)
{
    CInstallerWizardPage *target = page(id);
    if (!target)
        return;

    QList<int> items;
    target->buttonLayout(items);
    const bool back = hasEarlierShownPage(id);
    m_frameTexts.clear();
    // An install, or a run on the installed suite: the maintenance page's,
    // a removal or a repair.
    const bool install = m_operType == Operation::OPERATION_INSTALL;
    const bool maintenance = m_operType == Operation::OPERATION_MAINTENANCE
        || m_operType == Operation::OPERATION_UNINSTALL || m_operType == Operation::OPERATION_REPAIR;
    if (id == PAGE_PROGRESS && (install || maintenance)) {
        // Back and Next stand, disabled, while the operation runs; an
        // install's row keeps its space before Cancel.
        items << Button::Stretch << Button::BackButton << Button::NextButton;
        if (install)
            items << Button::Spacing;
        items << Button::CancelButton;
        setRowButtonEnabled(Button::BackButton, false);
        setRowButtonEnabled(Button::NextButton, false);
    } else if (id == PAGE_COMPLETE && (install || maintenance)) {
        items << Button::Stretch << Button::ExitButton;
        setRowButtonEnabled(Button::CancelButton, false);
        setFrameText(target, Button::ExitButton, QT_TR_NOOP("Finish"));
    } else if (install) {
        switch (id) {
        case PAGE_LANGUAGE:
            items << Button::Stretch << Button::NextButton << Button::Spacing << Button::CancelButton;
            setRowButtonEnabled(Button::NextButton, false);
            break;
        case PAGE_WELCOME:
        case PAGE_LICENSE:
            items << Button::Stretch;
            if (back)
                items << Button::BackButton;
            items << Button::NextButton << Button::Spacing << Button::CancelButton;
            if (id == PAGE_LICENSE) {
                setRowButtonEnabled(Button::NextButton, true);
                setFrameText(target, Button::NextButton, QT_TR_NOOP("I accept"));
            }
            break;
        default:
            items << Button::Stretch << Button::BackButton << Button::NextButton << Button::Spacing
                  << Button::CancelButton;
            break;
        }
    } else if (id == PAGE_MAINTENANCE && maintenance) {
        // A removal's own page (/X) goes on with "Continue"; the
        // maintenance run's page, also Back from a removal that did not
        // end, keeps its own row, without it.
        if (m_operType == Operation::OPERATION_UNINSTALL && !offersRepair(target)) {
            items << Button::Stretch << Button::NextButton << Button::CancelButton;
            setFrameText(target, Button::NextButton, QT_TR_NOOP("Continue"));
        } else {
            items << Button::Stretch << Button::CancelButton;
        }
    }
    target->setButtonList(items);
}

void CInstallerWizard::setFrameText(CInstallerWizardPage *target, int which, const char *source)
{
    m_frameTexts.insert(which, source);
    target->setButtonText(which, tr(source));
}

bool CInstallerWizard::offersRepair(const CInstallerWizardPage *target)
{
    const auto *maintenance = qobject_cast<const CMaintenancePage *>(target);
    return maintenance && maintenance->repairOffered();
}

void CInstallerWizard::retranslateCurrentPage()
{
    CInstallerWizardPage *current = page(m_currentId);
    if (!current || !m_buttons)
        return;
    for (auto it = m_frameTexts.cbegin(); it != m_frameTexts.cend(); ++it)
        current->setButtonText(it.key(), tr(it.value()));
    // Pages that name buttons of their own do so while giving their layout.
    // Only the texts are applied again: the row and its focus stay as the
    // user left them.
    QList<int> items;
    current->buttonLayout(items);
    for (auto it = current->m_buttonTexts.cbegin(); it != current->m_buttonTexts.cend(); ++it)
        m_buttons->setButtonText(it.key(), it.value());
}

void CInstallerWizard::applyCurrentPage()
{
    setUpdatesEnabled(false);
    CInstallerWizardPage *current = page(m_currentId);
    if (!current || !m_buttons) {
        setUpdatesEnabled(true);
        return;
    }
    setHeaderText(current->m_title);

    QList<int> items;
    current->buttonLayout(items);
    m_buttons->setDefaultButton(current->m_defaultButton);
    m_buttons->setButtonLayout(items.isEmpty() ? current->m_buttonList : items);
    // The rebuild enabled every button of the row: states set on the row
    // for this page (the table of setupButtons, the window, the page) hold.
    for (auto it = m_rowEnabled.cbegin(); it != m_rowEnabled.cend(); ++it)
        m_buttons->setButtonEnabled(it.key(), it.value());

    const int steps = stepCount();
    if (!current->m_skip && current->m_stepIndex >= 0 && current->m_stepIndex < steps)
        m_stepBar->setValue(m_stepBar->minimum() + current->m_stepIndex);
    m_stepBar->setVisible(current->m_showSteps);

    for (auto it = current->m_buttonTexts.cbegin(); it != current->m_buttonTexts.cend(); ++it)
        m_buttons->setButtonText(it.key(), it.value());
    for (auto it = current->m_buttonEnabled.cbegin(); it != current->m_buttonEnabled.cend(); ++it)
        m_buttons->setButtonEnabled(it.key(), it.value());
    for (auto it = current->m_buttonVisible.cbegin(); it != current->m_buttonVisible.cend(); ++it) {
        if (!it.value())
            m_buttons->hideButtonKeepSpace(it.key());
    }
    // Focus last, once the enabled states are final: focusing a button that
    // is then disabled would pass the focus on to another button.
    m_buttons->setButtonFocus(current->m_defaultButton);
    setUpdatesEnabled(true);
}
