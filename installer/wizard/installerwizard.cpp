#include "installerwizard.h"

#include "completepage.h"
#include "installerwizard_p.h"
#include "installerwizardpage.h"

#include "engine/installerutils.h"

#include "widgets/marlphasedprogressbar.h"
#include "widgets/marlstylevalues.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Layout of the frame, in pixels.
constexpr int kSideMargin = 25;         // left and right of header, step bar and button row
constexpr int kHeaderTopSpacing = 6;    // above the header
constexpr int kHeaderStepSpacing = 12;  // between header and step bar

QString standardButtonText(const char *source)
{
    return QCoreApplication::translate("Button text", source, "Text for a push button or tooltip.");
}

// The object name of the frame that holds the pages.
constexpr char kPageAreaName[] = "pageArea";

// The frame of the pages as a screen reader finds it: the page that shows
// is in it, the pages the wizard has not shown or has left are not, so
// that nothing of them (a list's rows, its current row) is found as
// showing or as having the keyboard.
class PageAreaAccessible : public QAccessibleWidget
{
public:
    explicit PageAreaAccessible(QWidget *area)
        : QAccessibleWidget(area, QAccessible::Pane)
    {
    }

    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> shown = shownChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QWidget *page = child ? qobject_cast<QWidget *>(child->object()) : nullptr;
        return page ? int(shownChildren().indexOf(page)) : -1;
    }

private:
    QList<QWidget *> shownChildren() const
    {
        QList<QWidget *> shown;
        const QObjectList children = widget()->children();
        for (QObject *child : children) {
            auto *page = qobject_cast<QWidget *>(child);
            if (page && !page->isWindow() && !page->isHidden())
                shown << page;
        }
        return shown;
    }
};

QAccessibleInterface *pageAreaAccessible(const QString &className, QObject *object)
{
    auto *area = qobject_cast<QFrame *>(object);
    if (className != QLatin1String("QFrame") || !area || area->objectName() != QLatin1String(kPageAreaName))
        return nullptr;
    for (QWidget *up = area->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<CInstallerWizard *>(up))
            return new PageAreaAccessible(area);
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and widgets

CInstallerWizard::CInstallerWizard(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    setObjectName(QStringLiteral("CInstallerWizard"));
    m_utils = new CInstallerUtils;
    if (parent) {
        // Return, Enter and Escape reaching the main window act on the row.
        parent->installEventFilter(this);
        m_filteredParent = parent;
    }
}

CInstallerWizard::~CInstallerWizard()
{
    if (m_filteredParent)
        m_filteredParent->removeEventFilter(this);
    // The pages hold the utility object: they go first.
    if (m_pageArea)
        qDeleteAll(m_pageArea->findChildren<CInstallerWizardPage *>(Qt::FindDirectChildrenOnly));
    m_pages.clear();
    delete m_utils;
}

void CInstallerWizard::initUi(const QString &)
{
    if (m_mainLayout) {
        qWarning("CInstallerWizard::initUi: the widgets are built already");
        return;
    }
    m_mainLayout = new QVBoxLayout(this);
    m_header = new QLabel(this);
    m_stepBar = new CMarlPhasedProgressBar(this);

    m_header->setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.header.label"));
    m_header->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    // The header is as wide as the window; a title wider than that (a
    // vendor's long name) is elided to it.
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_header->installEventFilter(this);

    m_stepBar->setColor(CMarlPhasedProgressBar::Dark);
    m_stepBar->setTextVisible(true);
    auto *stepLayout = new QHBoxLayout;
    stepLayout->setSpacing(0);
    stepLayout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    stepLayout->addWidget(m_stepBar);

    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addSpacing(kHeaderTopSpacing);
    m_mainLayout->addWidget(m_header);
    m_mainLayout->addSpacing(kHeaderStepSpacing);
    m_mainLayout->addLayout(stepLayout);
    // The pages take all the room between the step bar and the button row,
    // whatever the page shown asks for: the stretch below would otherwise
    // share that room with them, and a page with more lines than it asked
    // for (a longer language, another outcome) would be cut short.
    m_mainLayout->addWidget(createCentralWidget(), 1);
    m_mainLayout->addStretch(0);

    auto *bottomFrame = new QFrame;
    bottomFrame->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.window.dialog.bottomFrame"));
    bottomFrame->setFrameShape(QFrame::StyledPanel);
    bottomFrame->setLineWidth(0);
    bottomFrame->setMidLineWidth(0);
    m_buttons = new CMarlWizardButtons(bottomFrame);
    auto *bottomLayout = new QHBoxLayout(bottomFrame);
    bottomLayout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    bottomLayout->setSpacing(0);
    bottomLayout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    bottomLayout->addWidget(m_buttons);
    m_mainLayout->addWidget(bottomFrame);

    adjustSize();
    connect(m_buttons, &CMarlWizardButtons::buttonClicked, this, &CInstallerWizard::handleButtonClicked);
    applyCurrentPage();
    update();
}

QWidget *CInstallerWizard::createCentralWidget()
{
    installerwizard::LogScope log(__LINE__, "CInstallerWizard::createCentralWidget");
    m_centralWidget = new QFrame(this);
    m_centralWidget->setContentsMargins(0, 0, 0, 0);
    m_centralLayout = new QHBoxLayout(m_centralWidget);
    m_centralLayout->setContentsMargins(0, 0, 0, 0);
    m_centralLayout->setSpacing(0);

    static const bool accessible = (QAccessible::installFactory(pageAreaAccessible), true);
    Q_UNUSED(accessible)
    m_pageArea = new QFrame(this);
    m_pageArea->setObjectName(QLatin1String(kPageAreaName));
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    m_pageArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pageLayout = new QVBoxLayout(m_pageArea);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    m_centralLayout->addWidget(m_pageArea);
    return m_centralWidget;
}

// ---------------------------------------------------------------------------
// Pages

void CInstallerWizard::setPage(int id, CInstallerWizardPage *page)
{
    if (!page)
        return;
    if (!m_pageArea) {
        qWarning("CInstallerWizard::setPage: initUi has not run; page %d not registered", id);
        return;
    }
    page->setParent(m_pageArea);
    m_pages.insert(id, page);
    page->m_wizard = this;
    page->m_utils = m_utils;

    const bool enabled = m_pageLayout->isEnabled();
    m_pageLayout->setEnabled(false);
    m_pageLayout->insertWidget(qMax(0, m_pageLayout->count() - 1), page);
    page->hide();
    m_pageLayout->setEnabled(enabled);
}

int CInstallerWizard::addPage(CInstallerWizardPage *page)
{
    const int id = m_pages.isEmpty() ? 0 : m_pages.lastKey() + 1;
    setPage(id, page);
    return id;
}

CInstallerWizardPage *CInstallerWizard::page(int id) const
{
    return m_pages.value(id, nullptr);
}

int CInstallerWizard::currentId() const
{
    return m_currentId;
}

int CInstallerWizard::startId() const
{
    if (m_startId != -1)
        return m_startId;
    return m_pages.isEmpty() ? -1 : m_pages.firstKey();
}

void CInstallerWizard::setStartId(int id)
{
    if (m_pages.contains(id))
        m_startId = id;
}

QList<int> CInstallerWizard::history() const
{
    return m_history;
}

void CInstallerWizard::clearHistory()
{
    m_history.clear();
}

// ---------------------------------------------------------------------------
// Steps and properties

void CInstallerWizard::setSteps(const QStringList &names)
{
    if (!m_stepBar)
        return;
    for (int index = 0; index < names.size(); ++index)
        m_stepBar->setPhaseText(index, QStringLiteral("%1. %2").arg(QString::number(index + 1), names.at(index)));
}

void CInstallerWizard::setStepCount(int count)
{
    if (m_stepBar)
        m_stepBar->setMaximum(m_stepBar->minimum() + qMax(0, count));
}

int CInstallerWizard::stepCount() const
{
    return m_stepBar ? qMax(0, m_stepBar->maximum() - m_stepBar->minimum()) : 0;
}

void CInstallerWizard::setStepsVisible(bool visible)
{
    if (m_stepBar)
        m_stepBar->setVisible(visible);
}

QStringList CInstallerWizard::stepNames() const
{
    QStringList names;
    for (int index = 0; index < stepCount(); ++index)
        names.append(m_stepBar->phaseText(index));
    return names;
}

void CInstallerWizard::setOperType(int type)
{
    m_operType = type;
}

int CInstallerWizard::operType() const
{
    return m_operType;
}

void CInstallerWizard::setRebootRequired(bool required)
{
    m_rebootRequired = required;
}

bool CInstallerWizard::rebootRequired() const
{
    return m_rebootRequired;
}

void CInstallerWizard::setLanguage(int languageId, const QString &languageCode)
{
    m_languageId = languageId;
    m_languageCode = languageCode;
}

int CInstallerWizard::languageId() const
{
    return m_languageId;
}

QString CInstallerWizard::languageCode() const
{
    return m_languageCode;
}

QString CInstallerWizard::unpackFolder() const
{
    return m_unpackFolder;
}

void CInstallerWizard::setUnpackFolder(const QString &folder)
{
    // An unknown folder stays unknown rather than becoming the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        m_unpackFolder = folder;
    else
        m_unpackFolder = folder + QLatin1Char('/');
}

void CInstallerWizard::setHeaderText(const QString &text)
{
    if (!m_header)
        return;
    m_headerText = text;
    fitHeader();
    // The header is the title a person sees at the top of the window (its
    // caption shows none): a screen reader names the window after it. The
    // window title itself stays what the taskbar shows.
    window()->setAccessibleName(text);
}

void CInstallerWizard::fitHeader()
{
    const QRect contents = m_header->contentsRect();
    const int room = contents.width() - 2 * m_header->margin();
    // Not laid out yet: whole, until the header has its width.
    const QString shown = !m_header->testAttribute(Qt::WA_Resized) || room <= 0
        ? m_headerText
        : m_header->fontMetrics().elidedText(m_headerText, Qt::ElideRight, room);
    if (m_header->text() != shown)
        m_header->setText(shown);
    m_header->setToolTip(shown != m_headerText ? m_headerText : QString());
    m_header->setAccessibleName(m_headerText);
}

// ---------------------------------------------------------------------------
// Forwarders to the button row

void CInstallerWizard::setButton(int which, QAbstractButton *button)
{
    if (m_buttons)
        m_buttons->setButton(which, button);
}

QAbstractButton *CInstallerWizard::button(int which) const
{
    return m_buttons ? m_buttons->button(which) : nullptr;
}

void CInstallerWizard::setButtonText(int which, const QString &text)
{
    if (m_buttons)
        m_buttons->setButtonText(which, text);
}

QString CInstallerWizard::buttonText(int which) const
{
    return m_buttons ? m_buttons->buttonText(which) : QString();
}

void CInstallerWizard::setButtonEnabled(int which, bool enabled)
{
    setRowButtonEnabled(which, enabled);
}

void CInstallerWizard::setRowButtonEnabled(int which, bool enabled)
{
    if (!m_buttons || !m_buttons->button(which))
        return;
    m_rowEnabled.insert(which, enabled);
    m_buttons->setButtonEnabled(which, enabled);
}

void CInstallerWizard::setButtonVisible(int which, bool visible)
{
    if (m_buttons)
        m_buttons->setButtonVisible(which, visible);
}

void CInstallerWizard::setDefaultButton(int which)
{
    if (m_buttons)
        m_buttons->setDefaultButton(which);
}

void CInstallerWizard::setButtonLayout(const QList<int> &layout)
{
    if (m_buttons)
        m_buttons->setButtonLayout(layout);
}

void CInstallerWizard::setButtonFocus(int which)
{
    if (m_buttons)
        m_buttons->setButtonFocus(which);
}

void CInstallerWizard::hideButtonKeepSpace(int which)
{
    if (m_buttons)
        m_buttons->hideButtonKeepSpace(which);
}

// ---------------------------------------------------------------------------
// Buttons, keys, language and relays

void CInstallerWizard::handleButtonClicked(CMarlWizardButtons::WizardButton which)
{
    switch (which) {
    case CMarlWizardButtons::CancelButton:
        emit rejected();
        break;
    case CMarlWizardButtons::BackButton:
        backClicked();
        break;
    case CMarlWizardButtons::NextButton:
        nextClicked();
        break;
    case CMarlWizardButtons::ExitButton:
        finishClicked();
        break;
    case CMarlWizardButtons::HelpButton:
        helpClicked();
        break;
    default:
        if (which >= 5 && which <= 9)
            customButtonClicked(which);
        break;
    }
}

void CInstallerWizard::customButtonClicked(CMarlWizardButtons::WizardButton)
{
}

void CInstallerWizard::cancelClicked()
{
    emit rejected();
}

void CInstallerWizard::finishClicked()
{
    const auto *complete = qobject_cast<const CCompletePage *>(page(PAGE_COMPLETE));
    if (m_rebootRequired && complete) {
        emit accepted(true, complete->isRestartNowChecked());
        return;
    }
    emit accepted(m_rebootRequired, false);
}

void CInstallerWizard::helpClicked()
{
    emit download();
}

bool CInstallerWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::FontChange || type == QEvent::StyleChange)
            fitHeader();
        return QFrame::eventFilter(watched, event);
    }
    if (watched != m_filteredParent || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    // Keys act only on a page that shows. A wizard that is not on screen (a
    // run without pages, the window hidden) or whose current page is passed
    // over takes none, so that no key presses a button nobody can see.
    const CInstallerWizardPage *shown = page(m_currentId);
    if (!isVisible() || !shown || shown->m_skip)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
    const bool keypadEnter = keyEvent->key() == Qt::Key_Enter && modifiers == Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && !keypadEnter)
        return false;

    switch (keyEvent->key()) {
    case Qt::Key_Escape: {
        // Escape acts while the row offers a way out: Cancel, or the last
        // button (Finish, or Cancel after a cancelled or failed repair or
        // removal). The window decides what leaving means.
        auto offered = [this](int which) {
            QAbstractButton *candidate = button(which);
            return candidate && candidate->isVisible() && candidate->isEnabled();
        };
        if (offered(CMarlWizardButtons::CancelButton) || offered(CMarlWizardButtons::ExitButton))
            emit closeRequested();
        return false;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        CInstallerWizardPage *current = page(m_currentId);
        if (!current || !m_buttons)
            return false;
        const int defaultId = current->m_defaultButton;
        int focused = -1;
        for (int id : std::as_const(current->m_buttonList)) {
            if (id < 0 || id >= CMarlWizardButtons::ButtonCount)
                continue;
            QAbstractButton *candidate = m_buttons->button(id);
            if (candidate && candidate->hasFocus()) {
                focused = id;
                break;
            }
        }
        if (defaultId == -1)
            return true;
        if (focused != -1) {
            handleButtonClicked(static_cast<CMarlWizardButtons::WizardButton>(focused));
            return true;
        }
        QAbstractButton *defaultButton = m_buttons->button(defaultId);
        if (defaultButton && defaultButton->isEnabled()) {
            handleButtonClicked(static_cast<CMarlWizardButtons::WizardButton>(defaultId));
            return true;
        }
        return false;
    }
    default:
        event->ignore();
        return false;
    }
}

void CInstallerWizard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_buttons) {
        m_buttons->setButtonText(CMarlWizardButtons::CancelButton, standardButtonText("Cancel"));
        m_buttons->setButtonText(CMarlWizardButtons::BackButton, standardButtonText("Back"));
        m_buttons->setButtonText(CMarlWizardButtons::NextButton, standardButtonText("Next"));
        m_buttons->setButtonText(CMarlWizardButtons::ExitButton, standardButtonText("Exit"));
        m_buttons->setButtonText(CMarlWizardButtons::HelpButton, standardButtonText("Help"));
        // The page was entered before this event came: its own texts ("I
        // accept", "Finish", ...) go on over the standard ones.
        retranslateCurrentPage();
    }
    QFrame::changeEvent(event);
}

void CInstallerWizard::operationProgressReset(uint minimum, uint maximum)
{
    emit progressReset(minimum, maximum);
}

void CInstallerWizard::operationProgress(uint value)
{
    emit progress(value);
}

void CInstallerWizard::operationFinished()
{
    emit finish();
}
