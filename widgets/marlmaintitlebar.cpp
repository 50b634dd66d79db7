/*
 * Builds a main window's title bar: a menu bar, a title label and minimize, restore, maximize and
 * close buttons in one row, plus Resize and Move actions, all gathered in a system menu that opens
 * on a right click. Each button and action emits buttonClicked with its own id when triggered.
 * CMarlCaptionButtonRules decides which buttons show and which are enabled, from the button flags,
 * the window state, whether the window is blocked and the set of disabled ids, and refresh()
 * applies that again after each change. Icons are fetched again on style and layout-direction
 * changes.
 */
#include "widgets/marlmaintitlebar.h"

#include "widgets/marlcaptionbuttonrules.h"
#include "widgets/marlmaintitlebar_p.h"
#include "widgets/marlmenu.h"
#include "widgets/marlmenubar.h"
#include "widgets/marlpixmapsize.h"
#include "widgets/marlstandardwindow.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextlabel.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

namespace {
// Fixed gaps in pixels: before the menu bar, between the title and the buttons, and after the last
// button.
constexpr int MenuBarLeadingSpacing = 11;
constexpr int TitleButtonSpacing = 20;
constexpr int TrailingSpacing = 5;
// Room before a menu bar put back into a title bar that had none.
constexpr int RestoredMenuBarSpacing = 28;
// Where a menu bar put back goes, after that room: before the title.
constexpr int RestoredMenuBarIndex = 3;

constexpr char MenuBarRole[] = "marl.commonuilibrary.window.main.menuBar";
constexpr char MenuBarFontRole[] = "widgetlibrary.menu.item.text";

// The text is translated in the "Dialog caption" context, with the comment telling apart texts
// that read the same.
QString captionText(const char *text, const char *comment)
{
    return QCoreApplication::translate("Dialog caption", text, comment);
}
} // namespace

CMarlMainTitleBarPrivate::CMarlMainTitleBarPrivate(CMarlMainTitleBar *bar)
    : CMarlWidgetPrivate(bar)
{
}

CMarlMainTitleBar *CMarlMainTitleBarPrivate::q() const
{
    return static_cast<CMarlMainTitleBar *>(q_ptr);
}

QAction *CMarlMainTitleBarPrivate::createAction(int id, const QString &text)
{
    CMarlMainTitleBar *bar = q();
    auto *action = new QAction(text, bar);
    // The lambda captures the id, so each action reports its own id through buttonClicked. The
    // action is parented to the bar and lives as long as the bar does.
    QObject::connect(action, &QAction::triggered, bar, [bar, id]() { emit bar->buttonClicked(id); });
    return action;
}

QToolButton *CMarlMainTitleBarPrivate::createButton(int id, QStyle::StandardPixmap pixmap, const QString &text)
{
    // The button is made without a parent; adding it to the layout below puts it into the bar. The
    // layout must exist before the first call.
    auto *button = new QToolButton;
    button->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.mainWindow.toolButton"));
    button->setAttribute(Qt::WA_Hover);
    button->setAttribute(Qt::WA_MouseTracking);

    QAction *action = createAction(id, text);
    const QStyle *style = button->style();
    action->setIcon(style->standardIcon(pixmap, nullptr, button));
    // The button is fixed to the icon's standard pixmap size, so the icon fills it exactly.
    const QSize size = marlStandardPixmapSize(style, pixmap, button);
    button->setIconSize(size);
    button->setFixedSize(size);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setDefaultAction(action);
    // Clicking a caption button does not take the keyboard away from the window's content.
    button->setFocusPolicy(Qt::NoFocus);
    // Buttons are appended in call order, so the constructor's order (minimize, restore, maximize,
    // close) is their order along the row.
    layout->addWidget(button, 0, Qt::AlignTop);
    return button;
}

void CMarlMainTitleBarPrivate::createSystemMenu()
{
    // The menu reuses the buttons' default actions, so enabling or disabling a button also greys
    // or ungreys its menu item. All four buttons and both actions must already exist.
    systemMenu = new CMarlMenu(q(), true);
    systemMenu->addAction(restoreButton->defaultAction());
    systemMenu->addAction(moveAction);
    systemMenu->addAction(resizeAction);
    systemMenu->addAction(minimizeButton->defaultAction());
    systemMenu->addAction(maximizeButton->defaultAction());
    systemMenu->addSeparator();
    systemMenu->addAction(closeButton->defaultAction());
}

// Style changes pass true: each icon is fetched again and its first available size becomes the
// button and icon size. Layout-direction changes only swap the icons.
void CMarlMainTitleBarPrivate::applyIcons(bool resize)
{
    const struct {
        QToolButton *button;
        QStyle::StandardPixmap pixmap;
    } buttons[] = {
        {closeButton, QStyle::SP_TitleBarCloseButton},
        {maximizeButton, QStyle::SP_TitleBarMaxButton},
        {minimizeButton, QStyle::SP_TitleBarMinButton},
        {restoreButton, QStyle::SP_TitleBarNormalButton},
    };
    for (const auto &entry : buttons) {
        // Buttons that are not created yet, or have no default action, are skipped.
        if (!entry.button || !entry.button->defaultAction()) {
            continue;
        }
        const QIcon icon = q()->style()->standardIcon(entry.pixmap, nullptr, entry.button);
        entry.button->defaultAction()->setIcon(icon);
        const QList<QSize> sizes = icon.availableSizes();
        if (resize && !sizes.isEmpty()) {
            entry.button->setFixedSize(sizes.first());
            entry.button->setIconSize(sizes.first());
        }
    }
}

void CMarlMainTitleBarPrivate::refresh()
{
    CMarlMainTitleBar *bar = q();
    QWidget *window = bar->window();
    const auto *standardWindow = qobject_cast<const CMarlStandardWindow *>(window);
    // Only a CMarlStandardWindow can be blocked; any other window counts as not blocked.
    bar->updateButtons(window->windowState(), standardWindow && standardWindow->isWindowBlocked());
}

CMarlMainTitleBar::CMarlMainTitleBar(QWidget *parent, QWidget *menuBar)
    : CMarlDraggableTitleBar(parent)
    , d(std::make_unique<CMarlMainTitleBarPrivate>(this))
{
    // A given menu bar gets the role and font properties; without one, the bar makes its own
    // CMarlMenuBar.
    if (menuBar) {
        menuBar->setProperty(MarlStyleRoleProperty, QString::fromLatin1(MenuBarRole));
        menuBar->setProperty(MarlFontRoleProperty, QString::fromLatin1(MenuBarFontRole));
    } else {
        menuBar = new CMarlMenuBar(this);
    }
    if (auto *bar = qobject_cast<QMenuBar *>(menuBar)) {
        // A menu bar inside a title bar, never a desktop-wide one.
        bar->setNativeMenuBar(false);
    }
    d->menuBar = menuBar;

    d->layout = new QHBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->setSpacing(0);
    d->layout->addSpacing(MenuBarLeadingSpacing);
    d->layout->addWidget(menuBar, 0, Qt::AlignVCenter);
    // With the Maximum policy the menu bar never grows past its hint, so the spare width goes to
    // the stretch, which pushes the title and buttons to the trailing edge.
    menuBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    d->layout->addStretch(0);
    d->titleLabel = new CMarlTextLabel(this);
    d->titleLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    d->titleLabel->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.window.main.title"));
    d->layout->addWidget(d->titleLabel, 0, Qt::AlignVCenter);
    d->layout->addSpacing(TitleButtonSpacing);

    d->minimizeButton =
        d->createButton(Minimize, QStyle::SP_TitleBarMinButton,
                        captionText("Minimise", "Tooltip/menu item for the minimize button in the caption"));
    d->restoreButton =
        d->createButton(Restore, QStyle::SP_TitleBarNormalButton,
                        captionText("Restore", "Tooltip/menu item for the restore button in the caption"));
    d->maximizeButton =
        d->createButton(Maximize, QStyle::SP_TitleBarMaxButton,
                        captionText("Maximise", "Tooltip/menu item for the maximize button in the caption"));
    d->resizeAction =
        d->createAction(Size, captionText("Resize", "Menu item for the resizing the window in the system menu"));
    d->closeButton = d->createButton(Close, QStyle::SP_TitleBarCloseButton,
                                     captionText("Close", "Tooltip/menu item for the close button in the caption"));
    d->moveAction =
        d->createAction(Move, captionText("Move", "Menu item for the moving the window in the system menu"));
    d->layout->addSpacing(TrailingSpacing);

    d->createSystemMenu();
    // The height is fixed to the style's title bar height and never follows the contents.
    setFixedHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The first refresh sets the buttons to match the window's current state.
    d->refresh();
}

CMarlMainTitleBar::~CMarlMainTitleBar()
{
    d.reset();
}

void CMarlMainTitleBar::setTitle(const QString &title)
{
    d->titleLabel->setText(title);
}

QString CMarlMainTitleBar::title() const
{
    return d->titleLabel->text();
}

QWidget *CMarlMainTitleBar::menuBar() const
{
    return d->menuBar;
}

void CMarlMainTitleBar::setMenuBar(QWidget *menuBar)
{
    // Passing the current menu bar again does nothing, while null removes the current one.
    if (menuBar && menuBar == d->menuBar) {
        return;
    }
    if (menuBar) {
        // An existing role is kept here, unlike in the constructor, which always sets it on a
        // given menu bar.
        if (menuBar->property(MarlStyleRoleProperty).toString().isEmpty()) {
            menuBar->setProperty(MarlStyleRoleProperty, QString::fromLatin1(MenuBarRole));
        }
        menuBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        if (auto *bar = qobject_cast<QMenuBar *>(menuBar)) {
            bar->setNativeMenuBar(false);
        }
    }

    if (d->menuBar) {
        const int index = d->layout->indexOf(d->menuBar);
        // When the current menu bar is not in this layout, only the pointer changes and the new
        // bar is not placed in the layout.
        if (index < 0) {
            d->menuBar = menuBar;
            return;
        }
        QLayoutItem *item = d->layout->takeAt(index);
        if (QWidget *old = item->widget()) {
            old->hide();
            // Later: the request may come from the old menu bar's own menu.
            old->deleteLater();
        }
        delete item;
        if (!menuBar) {
            d->menuBar = nullptr;
            return;
        }
        // The new bar is put into the bar and inserted at the old bar's index, so it takes exactly
        // that place.
        menuBar->setParent(this);
        d->layout->insertWidget(index, menuBar, 0, Qt::AlignVCenter);
    } else {
        if (!menuBar) {
            return;
        }
        // Example: after removal the layout starts with the 11-pixel spacing, the stretch and the
        // title. Inserting 28 pixels at 0 makes the title index 3, so the bar lands after the
        // stretch and the 28- and 11-pixel gaps.
        d->layout->insertSpacing(0, RestoredMenuBarSpacing);
        d->layout->insertWidget(RestoredMenuBarIndex, menuBar, 0, Qt::AlignVCenter);
    }
    d->layout->update();
    d->menuBar = menuBar;
}

void CMarlMainTitleBar::setButtonFlags(Qt::WindowFlags flags)
{
    d->buttonFlags = flags;
    d->refresh();
}

Qt::WindowFlags CMarlMainTitleBar::buttonFlags() const
{
    return d->buttonFlags;
}

void CMarlMainTitleBar::setButtonEnabled(int buttonId, bool enabled)
{
    if (enabled) {
        d->disabledButtons.remove(buttonId);
    } else {
        d->disabledButtons.insert(buttonId);
    }
    d->refresh();
}

void CMarlMainTitleBar::updateButtons(Qt::WindowStates state, bool blocked)
{
    // The rules are worked out once from all four inputs and then applied to every button and
    // action.
    const CMarlCaptionButtonRules rules(d->buttonFlags, state, blocked, d->disabledButtons);
    const struct {
        int id;
        QToolButton *button;
    } buttons[] = {
        {Minimize, d->minimizeButton},
        {Maximize, d->maximizeButton},
        {Restore, d->restoreButton},
        {Close, d->closeButton},
    };
    for (const auto &entry : buttons) {
        if (!entry.button) {
            continue;
        }
        // Close applies always, so it always shows.
        entry.button->setVisible(rules.applies(entry.id));
        // Enabling the default action also enables the matching system menu item, which shares it.
        entry.button->defaultAction()->setEnabled(rules.isEnabled(entry.id));
    }
    if (d->resizeAction) {
        d->resizeAction->setEnabled(rules.isEnabled(Size));
    }
    if (d->moveAction) {
        d->moveAction->setEnabled(rules.isEnabled(Move));
    }
}

// Size and Move exist only as actions; the other ids go through their buttons, and unknown ids
// give null.
QAction *CMarlMainTitleBar::buttonAction(int buttonId) const
{
    switch (buttonId) {
    case Size:
        return d->resizeAction;
    case Move:
        return d->moveAction;
    default:
        break;
    }
    QToolButton *toolButton = button(buttonId);
    return toolButton ? toolButton->defaultAction() : nullptr;
}

QToolButton *CMarlMainTitleBar::button(int buttonId) const
{
    switch (buttonId) {
    case Close:
        return d->closeButton;
    case Minimize:
        return d->minimizeButton;
    case Maximize:
        return d->maximizeButton;
    case Restore:
        return d->restoreButton;
    default:
        return nullptr;
    }
}

CMarlMenu *CMarlMainTitleBar::systemMenu() const
{
    return d->systemMenu;
}

QString CMarlMainTitleBar::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.window.main.titleBar");
}

bool CMarlMainTitleBar::event(QEvent *event)
{
    // d is checked so that an event arriving while the private part is gone skips the icon work.
    if (d && (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange)) {
        d->applyIcons(event->type() == QEvent::StyleChange);
    }
    return CMarlDraggableTitleBar::event(event);
}

void CMarlMainTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // A right click opens the system menu at the cursor and is not passed on, so it never
        // starts a drag.
        d->systemMenu->exec(event->globalPosition().toPoint());
        return;
    }
    CMarlDraggableTitleBar::mousePressEvent(event);
}

void CMarlMainTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A maximized window is restored. Otherwise the window is maximized only if the maximize flag
    // is set. The event is accepted either way and never reaches the base class.
    if (window()->isMaximized()) {
        d->restoreButton->defaultAction()->trigger();
    } else if (d->buttonFlags.testFlag(Qt::WindowMaximizeButtonHint)) {
        d->maximizeButton->defaultAction()->trigger();
    }
    event->accept();
}

void CMarlMainTitleBar::onButtonVisibilityChange()
{
    // Applies the button rules again against the window's current state.
    d->refresh();
}
