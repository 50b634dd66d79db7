/*
 * Builds the installer's message box and reads it back. The constructor stacks three parts in a
 * fixed-size vertical layout: the dialog title bar, a content frame with the header and body
 * labels, and a bottom frame with the button row. Each mask bit that matches a known standard
 * button goes through addButton. addButton makes the button, records it by value and in row order,
 * and connects its click to done() with that value. The first positive button in row order then
 * becomes the default and takes the focus.
 */
#include "installermessagedialog.h"

#include "widgets/marldialogtitlebar.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marlstylevalues.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The widths of the widget set's message boxes.
constexpr int MinimumWidth = 290;
constexpr int MaximumWidth = 350;
constexpr int TitleBarHeight = 25;
constexpr int MinimumContentHeight = 100;
// Used when the style gives no height for the dialog's bottom frame.
constexpr int DefaultBottomFrameHeight = 42;
constexpr int TextMargin = 15;
constexpr int TextSpacing = 5;
constexpr int ButtonSpacing = 2;
constexpr int ButtonRowMargin = 5;

// value is one QMessageBox::StandardButton bit. text is the untranslated source string, translated
// only when a button is made. positive chooses the Positive gradient style and makes the button a
// candidate for the default.
struct ButtonInfo
{
    int value;
    const char *text;
    bool positive;
};

// Every standard button the dialog can show, in the order of its row: the
// three helper buttons stand at the left, the others at the right end.
constexpr ButtonInfo LeftButtons[] = {
    {QMessageBox::Help, QT_TRANSLATE_NOOP("Button text", "Help"), false},
    {QMessageBox::Reset, QT_TRANSLATE_NOOP("Button text", "Reset"), false},
    {QMessageBox::RestoreDefaults, QT_TRANSLATE_NOOP("Button text", "Restore default settings"), false},
};
constexpr ButtonInfo RightButtons[] = {
    {QMessageBox::Ok, QT_TRANSLATE_NOOP("Button text", "OK"), true},
    {QMessageBox::Yes, QT_TRANSLATE_NOOP("Button text", "Yes"), true},
    {QMessageBox::YesToAll, QT_TRANSLATE_NOOP("Button text", "Yes to all"), false},
    {QMessageBox::Open, QT_TRANSLATE_NOOP("Button text", "Open"), true},
    {QMessageBox::Save, QT_TRANSLATE_NOOP("Button text", "Save"), true},
    {QMessageBox::SaveAll, QT_TRANSLATE_NOOP("Button text", "Save all"), false},
    {QMessageBox::No, QT_TRANSLATE_NOOP("Button text", "No"), false},
    {QMessageBox::NoToAll, QT_TRANSLATE_NOOP("Button text", "No to all"), false},
    {QMessageBox::Cancel, QT_TRANSLATE_NOOP("Button text", "Cancel"), false},
    {QMessageBox::Close, QT_TRANSLATE_NOOP("Button text", "Close"), false},
    {QMessageBox::Discard, QT_TRANSLATE_NOOP("Button text", "Discard"), false},
    {QMessageBox::Apply, QT_TRANSLATE_NOOP("Button text", "Apply"), true},
    {QMessageBox::Abort, QT_TRANSLATE_NOOP("Button text", "Abort"), false},
    {QMessageBox::Retry, QT_TRANSLATE_NOOP("Button text", "Retry"), true},
    {QMessageBox::Ignore, QT_TRANSLATE_NOOP("Button text", "Ignore"), false},
};

// Searches both tables in order and returns null for any value not listed, such as zero or a mask
// of several bits; addButton then adds nothing.
const ButtonInfo *findButton(int value)
{
    for (const ButtonInfo &info : LeftButtons) {
        if (info.value == value)
            return &info;
    }
    for (const ButtonInfo &info : RightButtons) {
        if (info.value == value)
            return &info;
    }
    return nullptr;
}

QString buttonText(const ButtonInfo &info)
{
    // Translated at each call, so a button shows the translation loaded when the dialog is built.
    return QCoreApplication::translate("Button text", info.text, "Text for a push button or tooltip.");
}

} // namespace

CInstallerMessageDialog::CInstallerMessageDialog(int iconKind, const QString &header, const QString &text,
                                                 int buttons, QWidget *parent)
    : CMarlDialog(parent)
    , m_iconKind(iconKind)
    , m_standardButtons(buttons)
{
    setMinimumWidth(MinimumWidth);
    setMaximumWidth(MaximumWidth);
    setWindowTitle(header);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // SetFixedSize fixes the dialog to the layout's size hint, so the user cannot resize it and it
    // follows the size of the labels it shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *titleBar = new CMarlDialogTitleBar(this);
    titleBar->setMinimumSize(MinimumWidth, TitleBarHeight);
    titleBar->setMaximumSize(MaximumWidth, TitleBarHeight);
    layout->addWidget(titleBar);

    auto *content = new QFrame(this);
    content->setObjectName(QStringLiteral("contentFrame"));
    content->setFrameShape(QFrame::StyledPanel);
    content->setMinimumSize(MinimumWidth, MinimumContentHeight);
    content->setMaximumWidth(MaximumWidth);
    auto *textLayout = new QVBoxLayout(content);
    textLayout->setContentsMargins(TextMargin, TextMargin, TextMargin, TextMargin);
    textLayout->setSpacing(TextSpacing);
    m_header = new QLabel(header, content);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setProperty(MarlFontRoleProperty, QStringLiteral("common.dialog.header.label"));
    m_header->setWordWrap(true);
    m_header->setTextFormat(Qt::PlainText);
    // An empty header is hidden so it leaves no blank row and no extra spacing above the text; the
    // body label below is treated the same way.
    m_header->setVisible(!header.isEmpty());
    textLayout->addWidget(m_header);
    m_text = new QLabel(text, content);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setProperty(MarlFontRoleProperty, QStringLiteral("common.dialog.body.normal"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    // With the default plain-text format these link settings have no effect; they only matter
    // after setTextFormat switches the body to rich text.
    m_text->setOpenExternalLinks(true);
    m_text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setVisible(!text.isEmpty());
    textLayout->addWidget(m_text);
    // The stretch keeps both labels at the top when the frame's 100-pixel minimum height is taller
    // than the text.
    textLayout->addStretch(1);
    layout->addWidget(content);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottomFrame"));
    bottom->setFrameShape(QFrame::StyledPanel);
    const int bottomHeight = style()->pixelMetric(PM_MarlDialogBottomFrameHeight, nullptr, this);
    bottom->setFixedHeight(bottomHeight > 0 ? bottomHeight : DefaultBottomFrameHeight);
    bottom->setMinimumWidth(MinimumWidth);
    bottom->setMaximumWidth(MaximumWidth);
    m_buttonRow = new QHBoxLayout(bottom);
    m_buttonRow->setContentsMargins(ButtonRowMargin, 0, ButtonRowMargin, 0);
    m_buttonRow->setSpacing(ButtonSpacing);
    layout->addWidget(bottom);

    // The row is built as stretch, helper buttons, stretch, other buttons; the two stretches share
    // the free width equally.
    m_buttonRow->addStretch(1);
    for (const ButtonInfo &info : LeftButtons) {
        if (buttons & info.value)
            addButton(info.value);
    }
    // For a mask of 0 the row holds only the first stretch and no button, so the dialog can end
    // only by rejection and exec() returns 0.
    if (buttons) {
        m_buttonRow->addStretch(1);
        for (const ButtonInfo &info : RightButtons) {
            if (buttons & info.value)
                addButton(info.value);
        }
    }
    // Return presses the first button that moves on (OK, Yes, Retry ...).
    for (QAbstractButton *button : std::as_const(m_rowOrder)) {
        // Every entry of m_rowOrder is made by addButton as a CMarlGradientButton, and this cast
        // relies on that. Example: Ok | Cancel makes OK the default; Cancel | Close has no
        // positive button, so no button is default.
        auto *gradient = static_cast<CMarlGradientButton *>(button);
        if (gradient->buttonType() == CMarlGradientButton::Positive) {
            gradient->setDefault(true);
            gradient->setFocus(Qt::OtherFocusReason);
            break;
        }
    }

    setTitleBarColor(CMarlDialogTitleBar::Blue);
}

CInstallerMessageDialog::~CInstallerMessageDialog() = default;

void CInstallerMessageDialog::addButton(int standardButton)
{
    const ButtonInfo *info = findButton(standardButton);
    if (!info)
        return;
    // Created without a parent; addWidget reparents it to the bottom frame, which then owns it.
    auto *button = new CMarlGradientButton(nullptr, info->positive ? CMarlGradientButton::Positive
                                                                    : CMarlGradientButton::Negative);
    const QString text = buttonText(*info);
    button->setText(text);
    button->setToolTip(text);
    // Without auto-default, a focused button does not take over Return, so only the button chosen
    // in the constructor answers it.
    button->setAutoDefault(false);
    m_buttonRow->addWidget(button);
    // The map serves button() by value; the list keeps the row order for buttons() and for the
    // search for a default button.
    m_buttons.insert(standardButton, button);
    m_rowOrder.append(button);
    // The value is captured by copy, so done() ends exec() with that standard-button value.
    connect(button, &QAbstractButton::clicked, this, [this, standardButton] {
        // Help answers nothing: the box stays open.
        if (standardButton != QMessageBox::Help)
            done(standardButton);
    });
}

void CInstallerMessageDialog::setTextFormat(Qt::TextFormat format)
{
    // Only the body label changes; the header stays plain text.
    m_text->setTextFormat(format);
}

QString CInstallerMessageDialog::header() const
{
    return m_header->text();
}

QString CInstallerMessageDialog::text() const
{
    return m_text->text();
}

QAbstractButton *CInstallerMessageDialog::button(int standardButton) const
{
    // A value with no button gives the map's default, a null pointer.
    return m_buttons.value(standardButton);
}

QList<QAbstractButton *> CInstallerMessageDialog::buttons() const
{
    return m_rowOrder;
}
