#include "widgets/marlwizardbuttons.h"

#include "widgets/marlgradientbutton.h"

#include "diagnostics/debuginfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

// Layout item sizes of the row.
constexpr int kButtonSpacing = 5;     // between neighbouring items
constexpr int kGapSpacing = 25;       // the Spacing item
constexpr int kTrailingSpacing = 5;   // kept after a hidden last button

// The widget library's id with the diagnostics logger. The library is not
// registered with the logger in this program, so its lines are not written.
constexpr int kWidgetLibraryPluginId = 0;

QString defaultText(int which)
{
    const char *source = nullptr;
    switch (which) {
    case CMarlWizardButtons::CancelButton:
        source = "Cancel";
        break;
    case CMarlWizardButtons::BackButton:
        source = "Back";
        break;
    case CMarlWizardButtons::NextButton:
        source = "Next";
        break;
    case CMarlWizardButtons::ExitButton:
        source = "Exit";
        break;
    case CMarlWizardButtons::HelpButton:
        source = "Help";
        break;
    default:
        return QString();
    }
    return QCoreApplication::translate("Button text", source, "Text for a push button or tooltip.");
}

} // namespace

CMarlWizardButtons::CMarlWizardButtons(QWidget *parent)
    : QWidget(parent)
    , m_owner(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(kButtonSpacing);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (int which = CancelButton; which <= HelpButton; ++which)
        ensureButton(which);
    if (m_owner)
        installEventFilter(m_owner);
}

CMarlWizardButtons::~CMarlWizardButtons()
{
    if (m_owner)
        removeEventFilter(m_owner);
    delete m_layout;
    m_layout = nullptr;
}

QAbstractButton *CMarlWizardButtons::ensureButton(int which)
{
    if (!isValidId(which))
        return nullptr;
    if (m_buttons[which])
        return m_buttons[which];
    // A child of the row from the start, hidden until a layout names it:
    // a parentless button would become a window of its own when shown.
    auto *button = new CMarlGradientButton(this, CMarlGradientButton::Positive);
    button->hide();
    if (which <= HelpButton)
        button->setText(defaultText(which));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, &CMarlWizardButtons::emitButtonClicked);
    m_buttons[which] = button;
    return button;
}

void CMarlWizardButtons::applyDefaultText(int which)
{
    if (which >= CancelButton && which <= HelpButton && m_buttons[which])
        m_buttons[which]->setText(defaultText(which));
}

QAbstractButton *CMarlWizardButtons::button(int which)
{
    return ensureButton(which);
}

void CMarlWizardButtons::setButtonText(int which, const QString &text)
{
    QAbstractButton *button = ensureButton(which);
    if (!button)
        return;
    button->setText(text);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString CMarlWizardButtons::buttonText(int which)
{
    QAbstractButton *button = ensureButton(which);
    return button ? button->text() : QString();
}

void CMarlWizardButtons::setButtonVisible(int which, bool visible)
{
    if (QAbstractButton *button = ensureButton(which)) {
        button->setVisible(visible);
        passFocusFromHiddenButton();
    }
}

void CMarlWizardButtons::setButtonEnabled(int which, bool enabled)
{
    if (QAbstractButton *button = ensureButton(which))
        button->setEnabled(enabled);
}

void CMarlWizardButtons::setButtonFocus(int which)
{
    if (!isValidId(which))
        return;
    QAbstractButton *button = m_buttons[which];
    if (button && button->isEnabled())
        button->setFocus(Qt::OtherFocusReason);
}

void CMarlWizardButtons::setDefaultButton(int which)
{
    QAbstractButton *target = ensureButton(which);
    if (!target)
        return;
    m_defaultButton = which;
    for (QAbstractButton *button : m_buttons) {
        if (auto *push = qobject_cast<QPushButton *>(button))
            push->setDefault(false);
    }
    if (auto *push = qobject_cast<QPushButton *>(target))
        push->setDefault(true);
    if (auto *gradient = qobject_cast<CMarlGradientButton *>(target))
        gradient->setButtonType(CMarlGradientButton::Positive);
}

void CMarlWizardButtons::setButtonLayout(const QList<int> &layout)
{
    while (m_layout->count() > 0) {
        QLayoutItem *item = m_layout->takeAt(m_layout->count() - 1);
        if (QWidget *widget = item->widget())
            widget->hide();
        delete item;
    }

    QWidget *previous = m_owner;
    for (int entry : layout) {
        if (entry == Stretch) {
            m_layout->addStretch(0);
            continue;
        }
        if (entry == Spacing) {
            m_layout->addSpacing(kGapSpacing);
            continue;
        }
        QAbstractButton *button = ensureButton(entry);
        if (!button)
            continue;
        m_layout->addWidget(button);
        applyDefaultText(entry);
        button->setEnabled(true);
        button->show();
        if (entry == m_defaultButton)
            setDefaultButton(entry);
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
    m_layout->setSpacing(kButtonSpacing);
    passFocusFromHiddenButton();

    for (int which = 0; which < ButtonCount; ++which) {
        auto *gradient = qobject_cast<CMarlGradientButton *>(m_buttons[which]);
        if (!gradient)
            continue;
        if (which == NextButton || which == ExitButton)
            setDefaultButton(which);
        else
            gradient->setButtonType(CMarlGradientButton::Negative);
    }
}

void CMarlWizardButtons::hideButtonKeepSpace(int which)
{
    if (!isValidId(which) || !m_buttons[which])
        return;
    QAbstractButton *button = m_buttons[which];
    for (int index = 0; index < m_layout->count(); ++index) {
        QLayoutItem *item = m_layout->itemAt(index);
        if (item->widget() != button)
            continue;
        // The width the button takes in the row: its laid-out width while
        // the row is shown (after a rebuild the layout is brought up to date
        // first), else the width the layout will give it.
        int width;
        if (isVisible()) {
            m_layout->activate();
            width = button->width();
        } else {
            width = item->sizeHint().width();
        }
        const bool last = index == m_layout->count() - 1;
        if (last) {
            m_layout->addSpacing(kTrailingSpacing);
        } else {
            // The layout puts its spacing only between visible widgets, so
            // hiding one of two or more takes one spacing away: keep it.
            for (int other = 0; other < m_layout->count(); ++other) {
                QWidget *widget = m_layout->itemAt(other)->widget();
                if (other != index && widget && !widget->isHidden()) {
                    width += m_layout->spacing();
                    break;
                }
            }
        }
        m_layout->insertSpacing(index, width);
        button->hide();
        passFocusFromHiddenButton();
        break;
    }
}

void CMarlWizardButtons::passFocusFromHiddenButton()
{
    // The toolkit passes the focus of a widget it hides on to the next one in
    // the tab chain only when some widget can take it. A rebuild hides every
    // button before it shows the new ones, so there may be none: the hidden
    // button would keep the keyboard and press itself on Return, unseen.
    QWidget *focus = window()->focusWidget();
    const bool ours = std::find(std::begin(m_buttons), std::end(m_buttons), focus) != std::end(m_buttons);
    if (!focus || !ours || !focus->isHidden())
        return;
    for (int index = 0; index < m_layout->count(); ++index) {
        QWidget *widget = m_layout->itemAt(index)->widget();
        if (widget && !widget->isHidden() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    focus->clearFocus();
}

void CMarlWizardButtons::setButton(int which, QAbstractButton *button)
{
    if (!button || !isValidId(which))
        return;
    button->setParent(this);
    m_buttons[which] = button;
    button->hide();
}

void CMarlWizardButtons::connectButton(int which, const char *member)
{
    if (which < CancelButton || which > HelpButton || !m_owner || !member)
        return;
    if (QAbstractButton *button = ensureButton(which))
        connect(button, SIGNAL(clicked()), m_owner, member);
}

void CMarlWizardButtons::setBackground(const QPixmap &pixmap, int number)
{
    m_background = pixmap;
    m_backgroundNumber = number;
    setFixedWidth(pixmap.width());
}

void CMarlWizardButtons::emitButtonClicked()
{
    int which = -1;
    for (int slot = 0; slot < ButtonCount; ++slot) {
        if (m_buttons[slot] && m_buttons[slot] == sender()) {
            which = slot;
            break;
        }
    }
    if (which < 0)
        return;

    if (!m_clickTimer) {
        m_clickTimer = new QTimer(this);
        m_clickTimer->setSingleShot(true);
        m_guardInterval = QApplication::doubleClickInterval() / 2;
    }
    if (m_clickTimer->isActive()) {
        CDebugInfo::Log(kWidgetLibraryPluginId, CDebugInfo::LevelInfo, 400, QStringLiteral("MarlWizardButtons"),
                        QStringLiteral("Button click skipped - double click"),
                        QStringLiteral("CMarlWizardButtons::emitButtonClicked"));
        return;
    }
    m_clickTimer->start(m_guardInterval);
    emit buttonClicked(static_cast<WizardButton>(which));
}

void CMarlWizardButtons::paintEvent(QPaintEvent *)
{
    // The row has no picture of its own; its buttons draw themselves.
}
