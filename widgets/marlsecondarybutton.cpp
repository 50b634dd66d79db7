/*
 * Implements a push button whose look setButtonType chooses. For the text-link and secondary looks
 * it fetches an icon and an icon size from the style, switches the font role property and
 * repolishes so that the role applies. sizeHint, minimumSizeHint and heightForWidth measure that
 * icon plus the text, and heightForWidth reuses sizeHint's padding. paintEvent fills a
 * CMarlStyleOptionSecondaryButton and leaves all drawing to the style; the secondary look paints
 * the caller's icon over the style icon. A button with a menu opens it centred on itself, guarding
 * against its own deletion while the menu runs.
 */
#include "widgets/marlsecondarybutton.h"

#include "widgets/marlsecondarybutton_p.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// Gap between the look's icon and the text in the size hint.
constexpr int IconTextSpacing = 7;
// Height of the rectangle the wrapped text is measured in.
constexpr int WrapMeasureHeight = 4000;

// Values stored in MarlFontRoleProperty: the default role applies at construction and for the
// user-defined look, and setButtonType picks the other two.
constexpr char DefaultFontRole[] = "widgetlibrary.button.secondary.default";
constexpr char TextLinkFontRole[] = "widgetlibrary.button.secondary.textlink";
constexpr char SecondaryFontRole[] = "widgetlibrary.button.secondary.secondary";
} // namespace

CMarlSecondaryButtonPrivate::CMarlSecondaryButtonPrivate(CMarlSecondaryButton *button)
    : CMarlWidgetPrivate(button)
{
}

// Casts the base's q_ptr back to the button that constructed this object.
CMarlSecondaryButton *CMarlSecondaryButtonPrivate::q() const
{
    return static_cast<CMarlSecondaryButton *>(q_ptr);
}

QIcon CMarlSecondaryButtonPrivate::composedIcon(QIcon::Mode mode, QIcon::State state) const
{
    const CMarlSecondaryButton *button = q();
    QIcon composed = styleIcon;
    // expandedTo turns the unset size (-1,-1) into 0x0, so no negative size reaches pixmap.
    QPixmap base = styleIcon.pixmap(styleIconSize.expandedTo(QSize(0, 0)), mode, state);
    const QIcon own = button->icon();
    // Without a style picture or an own icon there is nothing to overlay, so the style icon is
    // returned as it is.
    if (base.isNull() || own.isNull()) {
        return composed;
    }
    const QSize ownSize = button->iconSize();
    {
        // The painter's scope ends before addPixmap so that the painting is finished; for a 24x24
        // base and a 16x16 own icon, the own icon lands at (4,4).
        QPainter painter(&base);
        const QSize baseSize = base.deviceIndependentSize().toSize();
        painter.drawPixmap(QRect(QPoint((baseSize.width() - ownSize.width()) / 2,
                                        (baseSize.height() - ownSize.height()) / 2),
                                 ownSize),
                           own.pixmap(ownSize, mode, state));
    }
    // Only this mode and state get the overlaid picture, on a copy, so the stored styleIcon stays
    // untouched.
    composed.addPixmap(base, mode, state);
    return composed;
}

CMarlSecondaryButton::CMarlSecondaryButton(QWidget *parent)
    : QPushButton(parent)
    , d(std::make_unique<CMarlSecondaryButtonPrivate>(this))
{
    // Matches the UserDefined type that the private object starts with.
    setProperty(MarlFontRoleProperty, QString::fromLatin1(DefaultFontRole));
}

CMarlSecondaryButton::~CMarlSecondaryButton()
{
    d.reset();
}

QString CMarlSecondaryButton::qstyleRole() const
{
    QString role = QLatin1String(MarlStyleRolePrefix) + QStringLiteral("button.secondary");
    // Values outside the enum fall through to ".user", and the secondary look maps to ".default"
    // although its font role is ".secondary".
    switch (d->buttonType) {
    case TextLink:
        return role + QStringLiteral(".textlink");
    case Secondary:
        return role + QStringLiteral(".default");
    case UserDefined:
        break;
    }
    return role + QStringLiteral(".user");
}

void CMarlSecondaryButton::setButtonType(iconType type)
{
    CMarlStyleHintReturnButtonSize buttonSize;
    QString fontRole = QString::fromLatin1(DefaultFontRole);
    if (type == TextLink || type == Secondary) {
        // Each style look has its own standard pixmap, used both for the icon and as the key of
        // the size query the style answers in buttonSize.
        const QStyle::StandardPixmap pixmap = type == TextLink ? SP_MarlTextLink : SP_MarlSecondaryButton;
        d->styleIcon = style()->standardIcon(pixmap, nullptr, this);
        buttonSize.pixmap = pixmap;
        style()->styleHint(SH_MarlToolButtonSize, nullptr, this, &buttonSize);
        fontRole = QString::fromLatin1(type == TextLink ? TextLinkFontRole : SecondaryFontRole);

        if (buttonSize.width <= 0 || buttonSize.height <= 0) {
            // A style without a registered icon size: the picture's own size,
            // so that the look never measures a negative width.
            QSize size = style()->standardPixmap(pixmap, nullptr, this).size();
            // Fallback order: the standard pixmap's size, then the icon's first available size,
            // then 0x0; the qMax calls below clamp any negative value to 0.
            if (size.isEmpty()) {
                const QList<QSize> sizes = d->styleIcon.availableSizes();
                size = sizes.isEmpty() ? QSize(0, 0) : sizes.first();
            }
            buttonSize.width = qMax(0, size.width());
            buttonSize.height = qMax(0, size.height());
        }
    }
    setProperty(MarlFontRoleProperty, fontRole);
    // For the user-defined look the stored size changes only if the hint struct's default width or
    // height is non-zero; otherwise the previous size stays.
    if (type == TextLink || type == Secondary || buttonSize.width != 0 || buttonSize.height != 0) {
        d->styleIconSize = QSize(buttonSize.width, buttonSize.height);
    }

    d->buttonType = type;
    // The new font role takes effect only through a new polish.
    style()->unpolish(this);
    style()->polish(this);
    // The icon size and the font role may both have changed, so layouts must ask for the size hint
    // again.
    updateGeometry();
    update();
}

CMarlSecondaryButton::iconType CMarlSecondaryButton::buttonType() const
{
    return d->buttonType;
}

void CMarlSecondaryButton::setWordWrap(bool wrap)
{
    // Goes through QWidget's setter, because this class's own setSizePolicy would reapply the
    // current flag and undo the change.
    QSizePolicy policy = QWidget::sizePolicy();
    policy.setHeightForWidth(wrap);
    QWidget::setSizePolicy(policy);
}

bool CMarlSecondaryButton::wordWrap() const
{
    return QWidget::sizePolicy().hasHeightForWidth();
}

void CMarlSecondaryButton::setInvertedLook(bool inverted)
{
    d->invertedLook = inverted;
    update();
}

bool CMarlSecondaryButton::invertedLook() const
{
    return d->invertedLook;
}

void CMarlSecondaryButton::setSizePolicy(QSizePolicy policy)
{
    policy.setHeightForWidth(wordWrap());
    QWidget::setSizePolicy(policy);
}

void CMarlSecondaryButton::setSizePolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    // Keeps the current control type, and the overload above then restores the word-wrap flag.
    setSizePolicy(QSizePolicy(horizontal, vertical, QWidget::sizePolicy().controlType()));
}

QSizePolicy CMarlSecondaryButton::sizePolicy() const
{
    return QWidget::sizePolicy();
}

QIcon CMarlSecondaryButton::styleIcon() const
{
    return d->styleIcon;
}

QSize CMarlSecondaryButton::styleIconSize() const
{
    return d->styleIconSize;
}

QSize CMarlSecondaryButton::sizeHint() const
{
    // Measuring follows the style's polish, so the metrics reflect the font role in effect.
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);

    const bool styleLook = d->buttonType == TextLink || d->buttonType == Secondary;
    const bool showsIcon = !icon().isNull() || styleLook;
    const QString label = text();

    int width = 0;
    int height = 0;
    if (showsIcon) {
        // The style looks measure the style's icon size and the user look the option's icon size;
        // for "Help" with a 16x16 style icon the width becomes 16 + 7 + the text width.
        const QSize iconSize = styleLook ? d->styleIconSize : option.iconSize;
        width = qMax(0, iconSize.width());
        if (!label.isEmpty()) {
            width += IconTextSpacing;
        }
        height = qMax(0, iconSize.height());
    }

    // An empty button without an icon height measures a placeholder.
    const QString measured = label.isEmpty() && height == 0 ? QStringLiteral("XXXX") : label;
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, measured);
    // The text width counts when there is a label, or when there is no icon width; the text height
    // counts the same way, so an icon-only 16x16 button measures exactly 16x16.
    if (!label.isEmpty() || width == 0) {
        width += textSize.width();
    }
    if (!label.isEmpty() || height == 0) {
        height = qMax(height, textSize.height());
    }
    // Qt 6 has no global strut any more; the style's size is the result.
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), this);
}

QSize CMarlSecondaryButton::minimumSizeHint() const
{
    QSize hint = sizeHint();
    if (wordWrap()) {
        // With wrap on, the button may shrink to about three characters wide, while the height
        // stays sizeHint's one-line height.
        hint.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("XXX")));
    }
    return hint;
}

int CMarlSecondaryButton::heightForWidth(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    // The tall rectangle leaves the height open; e.g. 3 wrapped lines of 15 with a sizeHint height
    // of 30 give 45 + 30 - 15 = 60.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, WrapMeasureHeight),
                                               Qt::TextShowMnemonic | Qt::TextWordWrap, text());
    // The size hint's extra height around one line of text.
    return wrapped.height() + sizeHint().height() - metrics.height();
}

void CMarlSecondaryButton::mousePressEvent(QMouseEvent *event)
{
    QMenu *buttonMenu = menu();
    // Without a menu the press goes to QPushButton; with one, the menu is shown here directly.
    if (!buttonMenu) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // The button may go while the menu runs its own event loop (an action
    // that closes the button's window, for one).
    QPointer<CMarlSecondaryButton> self(this);
    // Emitted before the menu's size hint is read, so listeners may still change the menu.
    emit menuAboutToShow();
    if (!self)
        return;
    // The menu's top-left is the button's global centre minus half the menu's size hint; a centre
    // of (200,100) and a 120x80 menu give (140,60).
    const QSize menuSize = buttonMenu->sizeHint();
    const QPoint centre = mapToGlobal(rect().center());
    buttonMenu->exec(QPoint(centre.x() - menuSize.width() / 2, centre.y() - menuSize.height() / 2));
    if (!self)
        return;
    // Reached only while the button still exists; accepting the event skips QPushButton's own
    // press handling.
    emit menuHidden();
    event->accept();
}

void CMarlSecondaryButton::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter click at once; every other key keeps QPushButton's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CMarlSecondaryButton::paintEvent(QPaintEvent *)
{
    // Filled by hand rather than through initStyleOption, adding the sunken and checked states and
    // the extra fields the style reads.
    CMarlStyleOptionSecondaryButton option;
    option.initFrom(this);
    if (isDown()) {
        option.state |= QStyle::State_Sunken;
    }
    if (isCheckable()) {
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    }
    option.icon = icon();
    option.iconWidth = iconSize().width();
    option.iconHeight = iconSize().height();
    option.inverted = d->invertedLook;
    option.text = text();
    option.wordWrap = wordWrap();

    if (d->buttonType == Secondary) {
        QIcon::Mode mode = QIcon::Normal;
        // Disabled when the button is disabled or its window inactive, Active under the mouse,
        // otherwise Normal.
        if (!option.state.testFlag(QStyle::State_Enabled) || !isActiveWindow()) {
            mode = QIcon::Disabled;
        } else if (option.state.testFlag(QStyle::State_MouseOver)) {
            mode = QIcon::Active;
        }
        const QIcon::State state = option.state.testFlag(QStyle::State_On) ? QIcon::On : QIcon::Off;
        // Only the secondary look overlays the caller's icon; the text-link look shows the style
        // icon alone, and the user look keeps the icon and size set above.
        option.icon = d->composedIcon(mode, state);
        option.iconWidth = d->styleIconSize.width();
        option.iconHeight = d->styleIconSize.height();
    } else if (d->buttonType == TextLink) {
        option.icon = d->styleIcon;
        option.iconWidth = d->styleIconSize.width();
        option.iconHeight = d->styleIconSize.height();
    }

    QPainter painter(this);
    style()->drawControl(CE_MarlSecondaryButton, &option, &painter, this);
}
