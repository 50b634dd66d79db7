/*
 * Builds and runs the widget set's message box, a dialog made of a title bar, a content frame and
 * a bottom frame. The content frame holds an optional picture column beside a column of header,
 * progress row, body text and check box, and the bottom frame holds the button row. Every
 * constructor runs init, which builds the form, hides the optional parts, fills in the picture,
 * text and header, places the standard buttons around two spacers, and last bounds the body's
 * height to the screen. All clicks pass through one QSignalMapper: standard buttons map to
 * themselves and end the dialog with their QMessageBox value, while added buttons map to a role
 * number. A check box, shown only for options with a settings key, writes its state to QSettings,
 * and an accessibility factory presents the box as a dialog or an alert, with its header as a
 * heading.
 */
#include "widgets/marlmessagebox.h"

#include "widgets/marlanimationwidget.h"
#include "widgets/marlcheckbox.h"
#include "widgets/marldialogtitlebar.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marloverlappinglabel.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextbrowser.h"
#include "widgets/marltextruns.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpacerItem>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The box's widths, its title bar's and bottom frame's heights and the
// least height of its content.
constexpr int MinimumWidth = 290;
constexpr int MaximumWidth = 350;
constexpr int TitleBarHeight = 25;
constexpr int BottomFrameHeight = 42;
constexpr int MinimumContentHeight = 100;
// The box keeps this far from its screen's edges, and shows at least this
// many lines of its text before the text scrolls.
constexpr int ScreenMargin = 16;
constexpr int MinimumTextLines = 3;
constexpr int Unbounded = QWIDGETSIZE_MAX;
// The picture column and the picture in it.
constexpr int IconColumnWidth = 55;
constexpr int IconMargin = 15;
constexpr int IconExtent = 40;
// Around and between the header, the text and the check box.
constexpr int TextMargin = 15;
constexpr int TextSpacing = 5;
// The header's lines stand closer together than the font's.
constexpr int HeaderLineSpacing = -10;
// The button row.
constexpr int ButtonSpacing = 2;
constexpr int ButtonRowMargin = 5;

// The group under which isSuppressed and setSuppressed read and write their keys.
constexpr char SettingsGroup[] = "Common/CommonMessageBox";
constexpr char DonePicture[] = ":/MarlCommonStyle/Images/CommonIcons/progress_done_normal.png";

// One row of the standard-button table: the QMessageBox value, its untranslated text with its
// translator comment, and whether the button is drawn positive or negative.
struct ButtonInfo
{
    int value;
    struct
    {
        const char *source;
        const char *comment;
    } text;
    CMarlGradientButton::ButtonType type;
};

constexpr CMarlGradientButton::ButtonType Positive = CMarlGradientButton::Positive;
constexpr CMarlGradientButton::ButtonType Negative = CMarlGradientButton::Negative;

// Every standard button the box knows, with its text and type.
constexpr ButtonInfo StandardButtons[] = {
    {QMessageBox::Ok, QT_TRANSLATE_NOOP3("Button text", "OK", "Text for a push button or tooltip."), Positive},
    {QMessageBox::Save, QT_TRANSLATE_NOOP3("Button text", "Save", "Text for a push button or tooltip."), Positive},
    {QMessageBox::SaveAll, QT_TRANSLATE_NOOP3("Button text", "Save all", "Text for a push button or tooltip."),
     Negative},
    {QMessageBox::Open, QT_TRANSLATE_NOOP3("Button text", "Open", "Text for a push button or tooltip."), Positive},
    {QMessageBox::Yes, QT_TRANSLATE_NOOP3("Button text", "Yes", "Text for a push button or tooltip."), Positive},
    {QMessageBox::YesToAll, QT_TRANSLATE_NOOP3("Button text", "Yes to all", "Text for a push button or tooltip."),
     Negative},
    {QMessageBox::No, QT_TRANSLATE_NOOP3("Button text", "No", "Text for a push button or tooltip."), Negative},
    {QMessageBox::NoToAll, QT_TRANSLATE_NOOP3("Button text", "No to all", "Text for a push button or tooltip."),
     Negative},
    {QMessageBox::Abort, QT_TRANSLATE_NOOP3("Button text", "Abort", "Text for a push button or tooltip."), Negative},
    {QMessageBox::Retry, QT_TRANSLATE_NOOP3("Button text", "Retry", "Text for a push button or tooltip."), Positive},
    {QMessageBox::Ignore, QT_TRANSLATE_NOOP3("Button text", "Ignore", "Text for a push button or tooltip."),
     Negative},
    {QMessageBox::Close, QT_TRANSLATE_NOOP3("Button text", "Close", "Text for a push button or tooltip."), Negative},
    {QMessageBox::Cancel, QT_TRANSLATE_NOOP3("Button text", "Cancel", "Text for a push button or tooltip."),
     Negative},
    {QMessageBox::Discard, QT_TRANSLATE_NOOP3("Button text", "Discard", "Text for a push button or tooltip."),
     Negative},
    {QMessageBox::Help, QT_TRANSLATE_NOOP3("Button text", "Help", "Text for a push button or tooltip."), Negative},
    {QMessageBox::Apply, QT_TRANSLATE_NOOP3("Button text", "Apply", "Text for a push button or tooltip."), Positive},
    {QMessageBox::Reset, QT_TRANSLATE_NOOP3("Button text", "Reset", "Text for a push button or tooltip."), Negative},
    {QMessageBox::RestoreDefaults,
     QT_TRANSLATE_NOOP3("Button text", "Restore default settings", "Text for a push button or tooltip."), Negative},
};

// The picture of each kind of box, and what a screen reader says of it.
struct IconKindInfo
{
    int kind;
    QStyle::StandardPixmap picture;
    struct
    {
        const char *source;
        const char *comment;
    } name;
};

// Only these four kinds get a picture; any other kind, such as the 0 the kind-less constructors
// pass, leaves the picture column hidden unless setPixmap is called.
constexpr IconKindInfo IconKinds[] = {
    {CMarlMessageBox::Question, QStyle::SP_MessageBoxQuestion,
     QT_TRANSLATE_NOOP3("Message box icon", "Question", "What a screen reader says of the picture beside a message.")},
    {CMarlMessageBox::Warning, QStyle::SP_MessageBoxWarning,
     QT_TRANSLATE_NOOP3("Message box icon", "Warning", "What a screen reader says of the picture beside a message.")},
    {CMarlMessageBox::Critical, QStyle::SP_MessageBoxCritical,
     QT_TRANSLATE_NOOP3("Message box icon", "Error", "What a screen reader says of the picture beside a message.")},
    {CMarlMessageBox::Information, QStyle::SP_MessageBoxInformation,
     QT_TRANSLATE_NOOP3("Message box icon", "Information",
                        "What a screen reader says of the picture beside a message.")},
};

// The row: these stand between the two spacers, at the left ...
constexpr int LeadingButtons[] = {QMessageBox::Help, QMessageBox::Reset, QMessageBox::RestoreDefaults};
// ... and these, in this order, at the right end.
constexpr int TrailingButtons[] = {QMessageBox::Ok,     QMessageBox::Yes,     QMessageBox::YesToAll,
                                   QMessageBox::Open,   QMessageBox::Save,    QMessageBox::SaveAll,
                                   QMessageBox::No,     QMessageBox::NoToAll, QMessageBox::Cancel,
                                   QMessageBox::Close,  QMessageBox::Discard, QMessageBox::Apply,
                                   QMessageBox::Abort,  QMessageBox::Retry,   QMessageBox::Ignore};

// A linear lookup; a value missing from the table, a combination of flags included, gives null.
const ButtonInfo *buttonInfo(int value)
{
    for (const ButtonInfo &info : StandardButtons) {
        if (info.value == value)
            return &info;
    }
    return nullptr;
}

// Translated again for every box, so that a new translator takes effect on
// the next one.
QString buttonText(int value)
{
    const ButtonInfo *info = buttonInfo(value);
    return info ? QCoreApplication::translate("Button text", info->text.source, info->text.comment) : QString();
}

// The settings key of a suppression option; empty for options that are
// never stored.
QString suppressionKey(int option)
{
    switch (option) {
    case CMarlMessageBox::DeleteItemSuppression:
        return QStringLiteral("DeleteItemDialogSuppressed");
    case CMarlMessageBox::DeleteItemGroupSuppression:
        return QStringLiteral("DeleteItemGroupDialogSuppressed");
    case CMarlMessageBox::CopyingFromDeviceSuppression:
        return QStringLiteral("CopyingFromDeviceToPCDialogSuppressed");
    default:
        return QString();
    }
}

// A box is a dialog to a screen reader, and an alert, which it announces
// at once, when it reports an error or warns.
class MessageBoxAccessible : public QAccessibleWidget
{
public:
    explicit MessageBoxAccessible(CMarlMessageBox *box)
        : QAccessibleWidget(box, QAccessible::Dialog)
    {
    }

    QAccessible::Role role() const override
    {
        const int kind = static_cast<CMarlMessageBox *>(widget())->iconKind();
        // Critical and Warning boxes are alerts; Question, Information and boxes without a kind
        // stay dialogs.
        return kind == CMarlMessageBox::Critical || kind == CMarlMessageBox::Warning ? QAccessible::AlertMessage
                                                                                     : QAccessible::Dialog;
    }
};

// The box and its header line, which paints its text itself and would
// otherwise be an unnamed filler to a screen reader: a heading.
QAccessibleInterface *messageBoxAccessible(const QString &className, QObject *object)
{
    // Qt asks this factory about every object; anything other than the two cases below gets null,
    // so Qt's own interfaces apply to it.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("CMarlMessageBox"))
        return new MessageBoxAccessible(static_cast<CMarlMessageBox *>(widget));
    // Only the label named header inside a message box window becomes a heading; other overlapping
    // labels keep their usual interface.
    if (className == QLatin1String("CMarlOverlappingLabel") && widget->objectName() == QLatin1String("header")
        && qobject_cast<CMarlMessageBox *>(widget->window()))
        return new QAccessibleWidget(widget, QAccessible::Heading);
    return nullptr;
}

QSpacerItem *rowSpacer()
{
    // Zero-sized and horizontally MinimumExpanding, so the row's spacers take up its spare width.
    return new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

QString formRole(const char *role)
{
    return QCoreApplication::translate("Form", role);
}

} // namespace

// Kind 0 matches no entry in IconKinds, and with no text, header or buttons the box starts empty.
CMarlMessageBox::CMarlMessageBox(QWidget *parent)
    : CMarlDialog(parent)
{
    init(0, QString(), QString(), 0, NoSuppression);
    // Positioned after init, so frameGeometry already reflects the built form.
    positionAtConstruction();
}

CMarlMessageBox::CMarlMessageBox(const QString &header, const QString &text, const int &buttons,
                                 const int &option, QWidget *parent)
    : CMarlDialog(parent)
{
    init(0, header, text, buttons, option);
    positionAtConstruction();
}

CMarlMessageBox::CMarlMessageBox(int iconKind, const QString &header, const QString &text, const int &buttons,
                                 const int &option, QWidget *parent)
    : CMarlDialog(parent)
{
    init(iconKind, header, text, buttons, option);
    positionAtConstruction();
}

CMarlMessageBox::~CMarlMessageBox()
{
    // The standard buttons are deleted here, before the base destructors run; the map is cleared
    // first, so lookups made during those deletions find no stale entries.
    const QList<QAbstractButton *> own = m_buttons.values();
    m_buttons.clear();
    qDeleteAll(own);
}

// Builds the fixed widget tree and hands back the two layouts init still fills, the content row
// and the progress row. The outer layout's SetFixedSize constraint makes the dialog take its
// layout's size hint, so the box grows and shrinks as its parts are shown or hidden.
void CMarlMessageBox::buildForm(QHBoxLayout **contentLayout, QHBoxLayout **progressLayout)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Form"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumWidth(MinimumWidth);
    setMaximumWidth(MaximumWidth);

    auto *vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(0);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    vboxLayout->setSizeConstraint(QLayout::SetFixedSize);

    auto *titleBar = new CMarlDialogTitleBar(this);
    titleBar->setObjectName(QStringLiteral("marlDialogTitleBar"));
    titleBar->setMinimumSize(MinimumWidth, TitleBarHeight);
    titleBar->setMaximumSize(MaximumWidth, TitleBarHeight);

    auto *contentFrame = new QFrame(this);
    contentFrame->setObjectName(QStringLiteral("contentFrame"));
    contentFrame->setFrameShape(QFrame::StyledPanel);
    contentFrame->setMinimumSize(MinimumWidth, MinimumContentHeight);
    contentFrame->setMaximumSize(MaximumWidth, Unbounded);
    contentFrame->setProperty(MarlStyleRoleProperty, formRole("marl.commonuilibrary.window.dialog.contentFrame"));

    auto *horizontalLayout = new QHBoxLayout(contentFrame);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    m_iconHolder = new QWidget(contentFrame);
    m_iconHolder->setObjectName(QStringLiteral("iconHolder"));
    // The picture column is 55 pixels wide, a 15-pixel margin plus the 40-pixel picture, and at
    // least one pixel high.
    m_iconHolder->setMinimumSize(IconColumnWidth, 1);
    m_iconHolder->setMaximumSize(IconColumnWidth, Unbounded);
    auto *verticalLayout = new QVBoxLayout(m_iconHolder);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setSizeConstraint(QLayout::SetFixedSize);
    verticalLayout->setContentsMargins(IconMargin, IconMargin, 0, 0);
    m_icon = new QLabel(m_iconHolder);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setFixedSize(IconExtent, IconExtent);
    m_icon->setFrameShape(QFrame::NoFrame);
    m_icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    verticalLayout->addWidget(m_icon);
    // The expanding spacer keeps the picture at the top of its column while the text beside it
    // grows.
    verticalLayout->addItem(new QSpacerItem(5, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *textLayout = new QVBoxLayout();
    textLayout->setObjectName(QStringLiteral("textLayout"));
    textLayout->setSpacing(TextSpacing);
    textLayout->setContentsMargins(TextMargin, TextMargin, TextMargin, TextMargin);
    textLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    m_header = new CMarlOverlappingLabel(contentFrame);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setProperty("lineSpacing", HeaderLineSpacing);

    auto *horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_progressBar = new CMarlProgressBar(contentFrame);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    horizontalLayout2->addWidget(m_progressBar);
    // The animation starts with no frames; only showProgressBar and showBusy start and show it.
    m_animation = new CMarlAnimationWidget(contentFrame, QList<QPixmap>());
    m_animation->setObjectName(QStringLiteral("animationWidget"));
    horizontalLayout2->addWidget(m_animation);

    m_text = new CMarlTextBrowser(contentFrame);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWidth(0);

    m_checkBox = new CMarlCheckBox(contentFrame);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *bottomFrame = new QFrame(this);
    bottomFrame->setObjectName(QStringLiteral("bottomFrame"));
    bottomFrame->setFrameShape(QFrame::StyledPanel);
    bottomFrame->setMinimumSize(MinimumWidth, BottomFrameHeight);
    bottomFrame->setMaximumSize(MaximumWidth, BottomFrameHeight);
    bottomFrame->setProperty(MarlStyleRoleProperty, formRole("marl.commonuilibrary.window.dialog.bottomFrame"));

    vboxLayout->addWidget(titleBar);
    vboxLayout->addWidget(contentFrame);
    vboxLayout->addWidget(bottomFrame);
    horizontalLayout->addWidget(m_iconHolder);
    horizontalLayout->addLayout(textLayout);
    textLayout->addWidget(m_header);
    textLayout->addLayout(horizontalLayout2);
    textLayout->addWidget(m_text);
    textLayout->addWidget(m_checkBox);

    // init replaces this title with the header.
    setWindowTitle(QCoreApplication::translate("Form", "Form"));
    *contentLayout = horizontalLayout;
    *progressLayout = horizontalLayout2;
}

void CMarlMessageBox::init(int iconKind, const QString &header, const QString &text, int buttons, int option)
{
    // A function-local static installs the factory once per process, however many boxes are built.
    static const bool accessible = (QAccessible::installFactory(messageBoxAccessible), true);
    Q_UNUSED(accessible)

    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.window.dialog"));
    setMinimumWidth(MinimumWidth);
    setMaximumWidth(MaximumWidth);
    QHBoxLayout *contentLayout = nullptr;
    QHBoxLayout *progressLayout = nullptr;
    buildForm(&contentLayout, &progressLayout);

    m_header->setProperty(MarlFontRoleProperty, QStringLiteral("common.dialog.header.label"));
    m_text->setProperty(MarlFontRoleProperty, QStringLiteral("common.dialog.body.normal"));

    // The content row is disabled while its parts are hidden and filled in, so it does not manage
    // its widgets' geometry until it is enabled again after the buttons are added.
    contentLayout->setEnabled(false);
    m_iconKind = iconKind;
    m_suppressOption = option;

    // Links in the body respond to mouse and keyboard and open externally by default;
    // setOpenExternalLinks can change that.
    m_text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_text->setOpenExternalLinks(true);
    m_text->setAutoResize(true);
    // Every optional part starts hidden; setText, setHeader and the show methods make a part
    // visible once it has content.
    m_text->hide();
    m_header->hide();
    m_progressBar->hide();
    m_animation->hide();

    // A style without the widget set's values answers 0: the form's height
    // stays.
    const int bottomHeight = style()->pixelMetric(PM_MarlDialogBottomFrameHeight, nullptr, this);
    if (bottomHeight > 0)
        bottomFrame()->setFixedHeight(bottomHeight);

    setWindowTitle(header);
    // The picture column stays hidden until setPixmap shows it.
    m_iconHolder->hide();
    for (const IconKindInfo &kind : IconKinds) {
        if (kind.kind != iconKind)
            continue;
        // The picture takes the style's message box icon size but no more than the 40-pixel label:
        // a style answering 64 gives a 40 by 40 pixmap, one answering 32 a 32 by 32 one.
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        const QIcon icon = style()->standardIcon(kind.picture, nullptr, this);
        if (!icon.isNull())
            setPixmap(icon.pixmap(QSize(extent, extent).boundedTo(QSize(IconExtent, IconExtent))));
        // The picture says what kind of message this is; the header and
        // the text say the rest.
        m_icon->setAccessibleName(
            QCoreApplication::translate("Message box icon", kind.name.source, kind.name.comment));
    }

    // Both setters call limitTextToScreen, which does its work only once m_built is set at the end
    // of init.
    setText(text);
    setHeader(header);

    // The button row goes on the bottom frame: this spacer first, then addStandardButtons adds the
    // leading buttons, a second spacer and the trailing buttons.
    m_buttonLayout = new QHBoxLayout(bottomFrame());
    m_buttonLayout->setSpacing(ButtonSpacing);
    m_buttonLayout->setContentsMargins(ButtonRowMargin, 0, ButtonRowMargin, 0);
    m_buttonLayout->addItem(rowSpacer());

    addStandardButtons(buttons);
    // Buttons from addButton arrive here with their role; standard buttons are mapped to objects
    // and reach the other overload through the connection made in addStandardButtons.
    connect(&m_mapper, &QSignalMapper::mappedInt, this, qOverload<int>(&CMarlMessageBox::onButtonClicked));

    contentLayout->setEnabled(true);
    // Only options that have a settings key show the check box, since only they can store its
    // state.
    if (suppressionKey(option).isEmpty())
        m_checkBox->hide();
    // Each change of state writes the setting at once, not when the box closes.
    connect(m_checkBox, &CMarlCheckBox::stateChanged, this, &CMarlMessageBox::onCheckBoxStateChanged);

    // The side text and the done picture sit in the progress row beside the progress bar and the
    // animation; showBusy moves the message into the side text.
    m_sideText = new CMarlTextBrowser(this);
    m_sideText->hide();
    m_sideText->setAutoResize(true);
    m_doneLabel = new QLabel(this);
    m_doneLabel->hide();
    progressLayout->addWidget(m_sideText);
    progressLayout->addWidget(m_doneLabel);

    // When the body starts or stops scrolling, the browser checks again whether it needs a
    // keyboard stop.
    connect(m_text->verticalScrollBar(), &QScrollBar::rangeChanged, m_text, &CMarlTextBrowser::updateKeyboardStop);
    m_built = true;
    // The first bound that takes effect, now that the whole form exists.
    limitTextToScreen();
}

void CMarlMessageBox::addStandardButtons(int buttons)
{
    // Buttons follow the order of the two tables, not the order of the bits: Ok|Cancel|Help puts
    // Help between the spacers, then OK and Cancel at the right end.
    m_standardButtons = buttons;
    // With no buttons the row holds only its first spacer, and the object mapping is still
    // connected.
    if (buttons) {
        for (const int value : LeadingButtons) {
            if (buttons & value)
                addStandardButton(value);
        }
        m_buttonLayout->addItem(rowSpacer());
        for (const int value : TrailingButtons) {
            if (buttons & value)
                addStandardButton(value);
        }
    }
    // The lambda passes the clicked object on to the QWidget overload of onButtonClicked.
    connect(&m_mapper, &QSignalMapper::mappedObject, this,
            [this](QObject *object) { onButtonClicked(qobject_cast<QWidget *>(object)); });
}

void CMarlMessageBox::addStandardButton(int standardButton)
{
    // Every button starts Positive and turns Negative only where the table says so; a value
    // missing from the table stays Positive and gets empty text.
    auto *button = new CMarlGradientButton(nullptr, CMarlGradientButton::Positive);
    const ButtonInfo *info = buttonInfo(standardButton);
    if (info && info->type == CMarlGradientButton::Negative)
        button->setButtonType(CMarlGradientButton::Negative);
    const QString text = buttonText(standardButton);
    button->setText(text);
    button->setToolTip(text);
    m_buttonLayout->addWidget(button);
    // Keyed by its QMessageBox value, which button(), standardButton() and buttons() look up.
    m_buttons.insert(standardButton, button);
    connect(button, &QAbstractButton::clicked, &m_mapper, qOverload<>(&QSignalMapper::map));
    // Mapped to itself, so the click reaches onButtonClicked(QWidget*), which turns the button
    // back into its standard value.
    m_mapper.setMapping(button, static_cast<QObject *>(button));
}

void CMarlMessageBox::showText(CMarlTextBrowser *browser, const QString &text)
{
    // Only the body's text is kept as m_bodyText; side text is not, so text() and
    // setNamesKeptWhole keep working on the body alone.
    if (browser == m_text)
        m_bodyText = text;
    Qt::TextFormat format = m_textFormat;
    // AutoText is decided for each string: text that Qt::mightBeRichText accepts, such as text
    // that begins with a tag, is shown as HTML, and anything else takes the plain path.
    if (format == Qt::AutoText)
        format = Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText;
    switch (format) {
    case Qt::RichText:
        browser->setHtml(text);
        break;
    case Qt::MarkdownText:
        browser->setMarkdown(text);
        break;
    default:
        // A path, a code or a name breaks only where it is longer than a
        // line of the box (a name between its words, a path after its
        // separators), and stays in its order in a right-to-left paragraph.
        MarlTextRuns::showPlainText(browser, text, m_namesKeptWhole);
        break;
    }
    // The keyboard stops at the text for its links, which show when they
    // take the focus, and for a text longer than the box shows.
    browser->updateKeyboardStop();
    // A screen reader reads a text area's name, not its contents: the
    // message is its name, as shown (rich text without its markup).
    browser->setAccessibleName(shownText(browser, text));
}

QString CMarlMessageBox::shownText(const CMarlTextBrowser *browser, const QString &text) const
{
    // This is the same plain test showText uses. Plain text goes through a fresh QTextDocument, so
    // the result reads as the document would give it, while rich or Markdown text takes the
    // browser's own document, whose plain form drops the markup.
    const bool plain = m_textFormat == Qt::PlainText || (m_textFormat == Qt::AutoText && !Qt::mightBeRichText(text));
    if (!plain)
        return browser->document()->toPlainText();
    QTextDocument asGiven;
    asGiven.setPlainText(text);
    return asGiven.toPlainText();
}

void CMarlMessageBox::setText(const QString &text)
{
    // m_rawText keeps the caller's string for setTextFormat and showBusy to show again;
    // m_bodyText, set inside showText, follows what the body shows now.
    m_rawText = text;
    showText(m_text, text);
    m_text->setVisible(!text.isEmpty());
    // What the box says, for the screen reader that announces it.
    setAccessibleDescription(this->text());
    limitTextToScreen();
}

QString CMarlMessageBox::text() const
{
    return shownText(m_text, m_bodyText);
}

void CMarlMessageBox::setNamesKeptWhole(const QStringList &names)
{
    // An unchanged list does nothing, and an empty body is not redrawn.
    if (m_namesKeptWhole == names)
        return;
    m_namesKeptWhole = names;
    if (!m_bodyText.isEmpty()) {
        showText(m_text, m_bodyText);
        limitTextToScreen();
    }
}

void CMarlMessageBox::limitTextToScreen()
{
    if (!m_built)
        return;
    // The screen is the parent window's, else the box's own, else the primary screen; with none,
    // or before the layout exists, the bound stays as it was.
    const QWidget *reference = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = reference && reference->screen() ? reference->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || !layout())
        return;
    // Polishing first settles fonts and style values before any size is measured.
    ensurePolished();
    // What the rest of the box takes, at the narrowest the box may be (the
    // header's lines are the most there).
    const int shown = m_text->isVisibleTo(this) ? m_text->height() : 0;
    // The form's height at the 290-pixel minimum width, less the body's present height, is what
    // the rest of the box needs.
    const int box = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(MinimumWidth)
                                                  : layout()->totalSizeHint().height();
    const int rest = qMax(0, box - shown);
    // An available height of 1040, margins of 2 × 16 and 300 pixels for the rest leave 708 pixels
    // for the body; if the result fell below three lines, say 3 × 18 = 54, the body would still
    // get 54.
    const int room = screen->availableGeometry().height() - 2 * ScreenMargin - rest;
    m_text->setAutoResizeLimit(qMax(room, MinimumTextLines * m_text->fontMetrics().lineSpacing()));
}

void CMarlMessageBox::setTextFormat(Qt::TextFormat format)
{
    if (m_textFormat == format)
        return;
    m_textFormat = format;
    // A box without a body yet only records the format, which the next setText uses.
    if (!m_text->document()->isEmpty()) {
        // The caller's string is parsed again in the new format.
        showText(m_text, m_rawText);
        setAccessibleDescription(text());
        limitTextToScreen();
    }
}

void CMarlMessageBox::setHeader(const QString &header)
{
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
    // The header is the title the box shows (its title bar shows none),
    // and the label paints its text itself: a screen reader gets both
    // through their names.
    m_header->setAccessibleName(header);
    setAccessibleName(header);
    limitTextToScreen();
}

QString CMarlMessageBox::header() const
{
    return m_header->text();
}

void CMarlMessageBox::setPixmap(const QPixmap &pixmap)
{
    m_icon->setPixmap(pixmap);
    // Showing the column makes room for the picture; a null pixmap still shows the empty column.
    m_iconHolder->show();
}

QPixmap CMarlMessageBox::pixmap() const
{
    return m_icon->pixmap();
}

void CMarlMessageBox::setOpenExternalLinks(bool open)
{
    m_text->setOpenExternalLinks(open);
}

bool CMarlMessageBox::openExternalLinks() const
{
    return m_text->openExternalLinks();
}

void CMarlMessageBox::addButton(QAbstractButton *button, int role, bool atStart)
{
    if (!button) {
        qWarning("CMarlMessageBox::addButton: no button");
        return;
    }
    // atStart puts the button before the first spacer, at the very left; otherwise it follows the
    // trailing standard buttons.
    if (atStart)
        m_buttonLayout->insertWidget(0, button);
    else
        m_buttonLayout->addWidget(button);
    connect(button, &QAbstractButton::clicked, &m_mapper, qOverload<>(&QSignalMapper::map));
    // Mapped to its role, so a click ends the dialog with that role through onButtonClicked(int).
    // Added buttons are not stored in m_buttons, so button(), standardButton() and buttons() never
    // report them.
    m_mapper.setMapping(button, role);
}

QAbstractButton *CMarlMessageBox::button(int standardButton) const
{
    return m_buttons.value(standardButton);
}

int CMarlMessageBox::standardButton(QAbstractButton *button) const
{
    // A linear search over the standard buttons; an added button or null gives NoButton.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value() == button)
            return it.key();
    }
    return QMessageBox::NoButton;
}

QList<QAbstractButton *> CMarlMessageBox::buttons() const
{
    return m_buttons.values();
}

void CMarlMessageBox::setDefaultButton(const int &standardButton)
{
    // Only a QPushButton can be made the default; an unknown value gives null, and nothing
    // happens.
    if (auto *push = qobject_cast<QPushButton *>(button(standardButton))) {
        push->setDefault(true);
        push->setFocus(Qt::OtherFocusReason);
    }
}

bool CMarlMessageBox::setButtonPositive(const int &standardButton, bool positive)
{
    auto *gradient = qobject_cast<CMarlGradientButton *>(button(standardButton));
    // False when no standard button has that value or the button is not a gradient button.
    if (!gradient)
        return false;
    gradient->setButtonType(positive ? CMarlGradientButton::Positive : CMarlGradientButton::Negative);
    return true;
}

void CMarlMessageBox::setCheckBoxVisible(bool visible)
{
    m_checkBox->setVisible(visible);
}

bool CMarlMessageBox::isCheckBoxVisible() const
{
    // isHidden, not isVisible, so the answer reflects the setting even before the box itself is
    // shown.
    return !m_checkBox->isHidden();
}

void CMarlMessageBox::setCheckBoxText(const QString &text)
{
    m_checkBox->setText(text);
}

QString CMarlMessageBox::checkBoxText() const
{
    return m_checkBox->text();
}

void CMarlMessageBox::setCheckBoxChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

bool CMarlMessageBox::isCheckBoxChecked() const
{
    return m_checkBox->isChecked();
}

CMarlProgressBar *CMarlMessageBox::showProgressBar()
{
    m_animation->start();
    m_animation->show();
    m_progressBar->show();
    return m_progressBar;
}

void CMarlMessageBox::showBusy()
{
    // The message moves into the side text beside the animation.
    showText(m_sideText, m_rawText);
    // The body keeps its place in the layout, empty.
    showText(m_text, QString());
    // Fixed at its hint, so the animation neither stretches nor shrinks in the progress row.
    m_animation->setFixedSize(m_animation->sizeHint());
    m_animation->start();
    m_animation->show();
    m_sideText->show();
}

void CMarlMessageBox::showDone()
{
    // 100 marks completion; the animation gives way to the done picture loaded from the resource
    // path above.
    m_progressBar->setValue(100);
    m_progressBar->show();
    m_animation->hide();
    m_doneLabel->setPixmap(QPixmap(QLatin1String(DonePicture)));
    m_doneLabel->show();
}

void CMarlMessageBox::adjustHeightForWidth()
{
    const QSize hint = sizeHint();
    // The width is the size hint clamped between minimumWidth and maximumWidth, or maximumWidth
    // when the hint is invalid: with bounds of 290 and 350, a hint 400 wide gives 350, and the
    // height becomes what the layout needs at that width.
    const int width = hint.isValid() ? qBound(minimumWidth(), hint.width(), maximumWidth()) : maximumWidth();
    int height = hint.height();
    if (layout() && layout()->hasHeightForWidth())
        height = layout()->totalHeightForWidth(width);
    setFixedHeight(height);
}

bool CMarlMessageBox::isSuppressed(const int &option)
{
    const QString key = suppressionKey(option);
    // Options without a settings key never count as suppressed.
    if (key.isEmpty())
        return false;
    // A default-constructed QSettings, so the organisation and application names set on the
    // application decide where the value is kept.
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    return settings.value(key, false).toBool();
}

void CMarlMessageBox::setSuppressed(const int &option, bool suppressed)
{
    const QString key = suppressionKey(option);
    if (key.isEmpty())
        return;
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    settings.setValue(key, suppressed);
}

int CMarlMessageBox::execModal(QWidget *parent, const QString &header, const QString &text, const int &buttons,
                               int defaultButton)
{
    // A box on the stack, without a kind and without suppression; exec returns the clicked
    // standard button's QMessageBox value, an added button's role, or QDialog's rejected result
    // when the box is closed any other way.
    CMarlMessageBox box(0, header, text, buttons, NoSuppression, parent);
    // A default value that matches no button leaves the focus where Qt puts it.
    if (QAbstractButton *focus = box.button(defaultButton))
        focus->setFocus(Qt::OtherFocusReason);
    return box.exec();
}

int CMarlMessageBox::execModalWithPixmap(QWidget *parent, const QString &header, const QString &text,
                                         const int &buttons, int defaultButton, const QPixmap &pixmap)
{
    CMarlMessageBox box(header, text, buttons, NoSuppression, parent);
    box.setPixmap(pixmap);
    if (QAbstractButton *focus = box.button(defaultButton))
        focus->setFocus(Qt::OtherFocusReason);
    return box.exec();
}

void CMarlMessageBox::showNonModal(QWidget *parent, const QString &header, const QString &text,
                                   const int &buttons, int defaultButton, const QPixmap &pixmap, int titleBarColor)
{
    auto *box = new CMarlMessageBox(header, text, buttons, NoSuppression, parent);
    if (!pixmap.isNull())
        box->setPixmap(pixmap);
    if (QAbstractButton *focus = box->button(defaultButton))
        focus->setFocus(Qt::OtherFocusReason);
    box->setTitleBarColor(CMarlDialogTitleBar::Color(titleBarColor));
    // Deleted when it closes, since no caller holds it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // exec starts from the event loop after this function returns, so the caller is not blocked;
    // the box then runs its own nested loop.
    QTimer::singleShot(0, box, &QDialog::exec);
}

void CMarlMessageBox::onButtonClicked(QWidget *button)
{
    auto *clicked = qobject_cast<QAbstractButton *>(button);
    if (!clicked)
        return;
    const int value = standardButton(clicked);
    // Help answers nothing: the box stays open.
    if (value != QMessageBox::Help)
        done(value);
}

void CMarlMessageBox::onButtonClicked(int role)
{
    done(role);
}

void CMarlMessageBox::onCheckBoxStateChanged(int state)
{
    // Only a full check suppresses; unchecked and partially checked both store false, and options
    // without a key store nothing.
    setSuppressed(m_suppressOption, state == Qt::Checked);
}

void CMarlMessageBox::positionAtConstruction()
{
    // Centres the box on its visible parent window; when there is none, or the centred box would
    // leave the primary screen's available area, it centres on a whole screen instead.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    ensurePolished();
    QRect area = frameGeometry();
    QPoint centre;
    if (window && window->isVisible()) {
        centre = window->frameGeometry().center();
        area.moveCenter(centre);
    }
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect available = primary ? primary->availableGeometry() : QRect();
    // A centre of (0, 0) counts as unset.
    if (centre.isNull() || !available.contains(area)) {
        QPoint point = available.center();
        // A hidden parent window that is not marked outside the window system's range still picks
        // the screen by its centre.
        if (window && window->isHidden() && !window->testAttribute(Qt::WA_OutsideWSRange))
            point = window->frameGeometry().center();
        QScreen *screen = QGuiApplication::screenAt(point);
        if (!screen)
            screen = primary;
        // The box centres on the screen under that point, or on the primary screen; with no screen
        // at all, it centres on the point itself.
        centre = screen ? screen->geometry().center() : point;
    }
    area.moveCenter(centre);
    move(area.topLeft());
}
