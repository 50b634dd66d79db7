/*
 * Builds the title bar of the widget set's dialogs on top of the draggable bar. The constructor
 * lays out an expanding spacer, the close button and a fixed end gap, so the button sits at the
 * right edge. The private part makes the button from the style's close picture and gives it an
 * action that closes the bar's parent widget. The one-entry system menu reuses that action and
 * pops up on a right press. The stored colour picks the close picture and the suffix of the style
 * role, and a language change re-reads the close text.
 */
#include "widgets/marldialogtitlebar.h"

#include "widgets/marldialogtitlebar_p.h"
#include "widgets/marlstylevalues.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

namespace {
// Space between the close button and the bar's right edge.
constexpr int CloseButtonEndSpacing = 5;
} // namespace

CMarlDialogTitleBarPrivate::CMarlDialogTitleBarPrivate(CMarlDialogTitleBar *bar)
    : CMarlWidgetPrivate(bar)
{
}

CMarlDialogTitleBar *CMarlDialogTitleBarPrivate::q() const
{
    return static_cast<CMarlDialogTitleBar *>(q_ptr);
}

QStyle::StandardPixmap CMarlDialogTitleBarPrivate::closePixmap(CMarlDialogTitleBar::Color color)
{
    // Purple and Green take the light close picture; Gray, Blue and Yellow take the dark one. For
    // example, setColor(Blue) leads to SP_MarlCloseDark.
    return (color == CMarlDialogTitleBar::Purple || color == CMarlDialogTitleBar::Green) ? SP_MarlCloseLight
                                                                                          : SP_MarlCloseDark;
}

QIcon CMarlDialogTitleBarPrivate::closeIcon(const QStyle *style, QStyle::StandardPixmap pixmap, const QWidget *widget)
{
    // A style that does not know the widget set's picture returns a null icon here, which the next
    // step replaces.
    QIcon icon = style->standardIcon(pixmap, nullptr, widget);
    if (icon.isNull()) {
        icon = style->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, widget);
    }
    return icon;
}

QString CMarlDialogTitleBarPrivate::closeText()
{
    // changeEvent calls this again on a language change, so the text follows the current
    // translation.
    return QCoreApplication::translate("Dialog caption", "Close",
                                       "Tooltip/menu item for the close button in the caption");
}

QToolButton *CMarlDialogTitleBarPrivate::createToolButton(QStyle::StandardPixmap pixmap, const QString &text)
{
    auto *button = new QToolButton;
    // The style reads this role property to draw the button as a secondary window's tool button.
    button->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.secondaryWindow.toolButton"));
    button->setAttribute(Qt::WA_Hover);
    button->setAttribute(Qt::WA_MouseTracking);

    const QStyle *style = button->style();
    // The action is a child of the bar, not of the button. The system menu adds this same action,
    // so both lead to one close.
    auto *action = new QAction(q());
    action->setIcon(closeIcon(style, pixmap, button));
    action->setText(text);

    CMarlStyleHintReturnButtonSize buttonSize;
    buttonSize.pixmap = pixmap;
    // The style fills in the width and height through the hint. A style that ignores the hint
    // leaves values that the next test rejects.
    style->styleHint(SH_MarlToolButtonSize, nullptr, button, &buttonSize);
    QSize size(buttonSize.width, buttonSize.height);
    // For example, a width still at -1, or a zero height, falls back to the size of the style's
    // own picture for the pixmap.
    if (buttonSize.width < 0 || buttonSize.height < 0 || size.isEmpty()) {
        size = style->standardPixmap(pixmap, nullptr, button).size();
    }
    if (size.isEmpty()) {
        // A style without the widget set's pictures: the size of the
        // toolkit's own icon.
        const QList<QSize> sizes = action->icon().availableSizes();
        const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, button);
        // The icon's first listed size is used, or else a square of the style's small icon extent.
        size = sizes.isEmpty() ? QSize(extent, extent) : sizes.first();
    }
    button->setIconSize(size);
    // The button is exactly the icon's size, with no padding around the picture.
    button->setFixedSize(size);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setDefaultAction(action);
    // Clicking close does not take the keyboard focus from the dialog's contents.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void CMarlDialogTitleBarPrivate::createCloseButton()
{
    closeButton = createToolButton(closePixmap(color), closeText());
    // Only a parent present at construction is connected; reparenting the bar later does not
    // rewire the close.
    if (QWidget *target = q()->parentWidget()) {
        QPointer<QWidget> guarded(target);
        QObject::connect(closeButton->defaultAction(), &QAction::triggered, target, [guarded]() {
            // The target is checked again at trigger time, so nothing is called once it has been
            // destroyed.
            if (guarded) {
                guarded->close();
            }
        });
    }
    // The button is added after the expanding spacer, which pushes it to the right.
    layout->addWidget(closeButton, 0);
    layout->setAlignment(closeButton, Qt::AlignVCenter);
}

void CMarlDialogTitleBarPrivate::createSystemMenu()
{
    systemMenu = new QMenu(q());
    // The menu's single entry is the close button's own action, so it closes the same widget.
    systemMenu->addAction(closeButton->defaultAction());
}

CMarlDialogTitleBar::CMarlDialogTitleBar(QWidget *parent)
    : CMarlDraggableTitleBar(parent)
    , d(std::make_unique<CMarlDialogTitleBarPrivate>(this))
{
    // The order matters: createCloseButton adds to this layout, and createSystemMenu reads the
    // close button it made.
    d->layout = new QHBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->setSpacing(0);
    d->layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
    d->createCloseButton();
    d->layout->addSpacing(CloseButtonEndSpacing);
    d->createSystemMenu();
    // Re-applies the style's title bar height to this subclass, with the same metric the base
    // class uses.
    setFixedHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CMarlDialogTitleBar::~CMarlDialogTitleBar()
{
    d.reset();
}

void CMarlDialogTitleBar::setColor(Color color)
{
    // qstyleRole reads this stored colour, so the style picks up the new look on the next repaint.
    d->color = color;
    if (d->closeButton && d->closeButton->defaultAction()) {
        // The icon comes from the bar's style, and a style without the widget set's pictures still
        // yields the toolkit's close icon.
        d->closeButton->defaultAction()->setIcon(
            CMarlDialogTitleBarPrivate::closeIcon(style(), CMarlDialogTitleBarPrivate::closePixmap(color), this));
    }
    update();
}

CMarlDialogTitleBar::Color CMarlDialogTitleBar::color() const
{
    return d->color;
}

QString CMarlDialogTitleBar::qstyleRole() const
{
    const QMetaEnum colors = QMetaEnum::fromType<Color>();
    // valueToKey gives the enumerator's name. For example, Green gives
    // "marl.commonuilibrary.window.dialog.titleBar.Green".
    return QStringLiteral("marl.commonuilibrary.window.dialog.titleBar.")
        + QString::fromLatin1(colors.valueToKey(d->color));
}

QToolButton *CMarlDialogTitleBar::closeButton() const
{
    return d->closeButton;
}

QMenu *CMarlDialogTitleBar::systemMenu() const
{
    return d->systemMenu;
}

void CMarlDialogTitleBar::mousePressEvent(QMouseEvent *event)
{
    // A right press opens the menu at the cursor's global position and returns, so it never starts
    // a drag.
    if (event->button() == Qt::RightButton) {
        d->systemMenu->popup(event->globalPosition().toPoint());
        return;
    }
    CMarlDraggableTitleBar::mousePressEvent(event);
}

void CMarlDialogTitleBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && d->closeButton) {
        // The button's text is set again from the translation. The base handler still runs
        // afterwards.
        d->closeButton->setText(CMarlDialogTitleBarPrivate::closeText());
    }
    CMarlDraggableTitleBar::changeEvent(event);
}
