/*
 * Turns a menu bar into a window caption. Caption buttons are painted as icons from the outer edge
 * inward, the window title is drawn next to them, and the free part of the bar drags or maximises
 * the window. Each caption command is a QAction stored by button id in buttonActions.
 * Painted-button clicks, title double clicks and the system menu all trigger these same actions,
 * and each action's trigger emits buttonClicked(id). updateButtons asks CMarlCaptionButtonRules
 * which ids are shown and which actions are enabled. layoutButtons recomputes the button
 * rectangles for every paint, hit test and tooltip, so no button geometry is kept between calls.
 */
#include "widgets/marlcaptionmenubar.h"

#include "widgets/marlcaptionbuttonrules.h"
#include "widgets/marlcaptionmenubar_p.h"
#include "widgets/marlmenu.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltooltip.h"
#include "widgets/marlwidgettypes.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWindow>

namespace {
// Gap between the outer edge of the bar and the first caption button.
constexpr int OuterButtonMargin = 5;
// Gap between the title text and the innermost caption button.
constexpr int TitleButtonGap = 10;
// Passed to the application style's SH_MarlFontForRole hint in the constructor to get the title
// font and palette.
constexpr char TitleFontRole[] = "widgetlibrary.window.main.title";
constexpr char MenuItemFontRole[] = "widgetlibrary.menu.item.text";

// Order of the buttons from the outer edge inward.
constexpr int LayoutOrder[] = {MarlTitleBar::Close, MarlTitleBar::Maximize, MarlTitleBar::Restore,
                               MarlTitleBar::Minimize};
} // namespace

CMarlCaptionMenuBarPrivate::CMarlCaptionMenuBarPrivate(CMarlCaptionMenuBar *bar)
    : CMarlWidgetPrivate(bar)
{
}

CMarlCaptionMenuBar *CMarlCaptionMenuBarPrivate::bar() const
{
    return static_cast<CMarlCaptionMenuBar *>(q_ptr);
}

// Creates one action per id, including Size and Move. Those two get no icon, so layoutButtons
// never places them, but they still serve the system menu. The actions are children of the bar.
void CMarlCaptionMenuBarPrivate::createActions()
{
    CMarlCaptionMenuBar *q = bar();
    const struct {
        int id;
        bool hasIcon;
        QStyle::StandardPixmap pixmap;
    } buttons[] = {
        {MarlTitleBar::Minimize, true, QStyle::SP_TitleBarMinButton},
        {MarlTitleBar::Restore, true, QStyle::SP_TitleBarNormalButton},
        {MarlTitleBar::Maximize, true, QStyle::SP_TitleBarMaxButton},
        {MarlTitleBar::Size, false, QStyle::SP_CustomBase},
        {MarlTitleBar::Close, true, QStyle::SP_TitleBarCloseButton},
        {MarlTitleBar::Move, false, QStyle::SP_CustomBase},
    };
    for (const auto &button : buttons) {
        auto *action = new QAction(q);
        if (button.hasIcon) {
            action->setIcon(q->style()->standardIcon(button.pixmap));
        }
        const int id = button.id;
        // The id is copied into the lambda so each action reports its own button, not the loop
        // variable.
        QObject::connect(action, &QAction::triggered, q, [q, id]() { emit q->buttonClicked(id); });
        buttonActions.insert(id, action);
    }
    // Runs after the loop because applyTexts only sets texts on actions already in buttonActions.
    applyTexts();
}

// Each text doubles as the action's tooltip, which event() shows over a hovered caption button.
// changeEvent calls this again on a language change so the texts are retranslated.
void CMarlCaptionMenuBarPrivate::applyTexts()
{
    const auto setText = [this](int id, const QString &text) {
        if (QAction *action = buttonActions.value(id)) {
            action->setText(text);
            action->setToolTip(text);
        }
    };
    setText(MarlTitleBar::Close,
            QCoreApplication::translate("Dialog caption", "Close",
                                        "Tooltip/menu item for the close button in the caption"));
    setText(MarlTitleBar::Minimize,
            QCoreApplication::translate("Dialog caption", "Minimise",
                                        "Tooltip/menu item for the minimize button in the caption"));
    setText(MarlTitleBar::Maximize,
            QCoreApplication::translate("Dialog caption", "Maximise",
                                        "Tooltip/menu item for the maximize button in the caption"));
    setText(MarlTitleBar::Restore,
            QCoreApplication::translate("Dialog caption", "Restore",
                                        "Tooltip/menu item for the restore button in the caption"));
    setText(MarlTitleBar::Move,
            QCoreApplication::translate("Dialog caption", "Move",
                                        "Menu item for the moving the window in the system menu"));
    setText(MarlTitleBar::Size,
            QCoreApplication::translate("Dialog caption", "Resize",
                                        "Menu item for the resizing the window in the system menu"));
}

// Only the four painted buttons get icons again; Size and Move stay without one, which keeps them
// off the bar.
void CMarlCaptionMenuBarPrivate::applyIcons()
{
    const QStyle *style = bar()->style();
    const auto setIcon = [this, style](int id, QStyle::StandardPixmap pixmap) {
        if (QAction *action = buttonActions.value(id)) {
            action->setIcon(style->standardIcon(pixmap));
        }
    };
    setIcon(MarlTitleBar::Close, QStyle::SP_TitleBarCloseButton);
    setIcon(MarlTitleBar::Maximize, QStyle::SP_TitleBarMaxButton);
    setIcon(MarlTitleBar::Minimize, QStyle::SP_TitleBarMinButton);
    setIcon(MarlTitleBar::Restore, QStyle::SP_TitleBarNormalButton);
}

QList<QPair<int, QRect>> CMarlCaptionMenuBarPrivate::layoutButtons() const
{
    const QRect barRect = bar()->rect();
    const bool rightToLeft = bar()->layoutDirection() == Qt::RightToLeft;
    // Example, left to right, bar 200 wide: the cursor starts at 194. A 30×20 Close icon gets x
    // 164..193, and the cursor moves to 164. A second 30-wide button gets 134..163. Right to left,
    // the cursor starts at 5 and the first button takes 5..34.
    int cursor = rightToLeft ? barRect.left() + OuterButtonMargin : barRect.right() - OuterButtonMargin;
    QList<QPair<int, QRect>> placed;
    for (const int id : LayoutOrder) {
        const QAction *action = buttonActions.value(id);
        // A button is placed only when its id is in shownButtons, it has an icon, and that icon
        // reports at least one size for the Normal/Off state.
        if (!action || !shownButtons.contains(id) || action->icon().isNull()) {
            continue;
        }
        const QList<QSize> sizes = action->icon().availableSizes(QIcon::Normal, QIcon::Off);
        if (sizes.isEmpty()) {
            continue;
        }
        // The icon's first available size, not the bar height, sets the button's size; every
        // button is aligned to the bar's top.
        const QSize size = sizes.first();
        QRect rect;
        if (rightToLeft) {
            rect = QRect(QPoint(cursor, barRect.top()), size);
            cursor += size.width();
        } else {
            // The right coordinate is one less than the cursor.
            rect = QRect(QPoint(cursor - size.width(), barRect.top()), size);
            cursor -= size.width();
        }
        placed.append(qMakePair(id, rect));
    }
    return placed;
}

// Returns 0 when the point is over no button. Callers use the result as a flag, and rect is filled
// only on a hit.
int CMarlCaptionMenuBarPrivate::buttonAt(const QPoint &point, QRect *rect) const
{
    const auto placed = layoutButtons();
    for (const auto &button : placed) {
        if (button.second.contains(point)) {
            if (rect) {
                *rect = button.second;
            }
            return button.first;
        }
    }
    return 0;
}

// With no menus, the whole bar is drag area. Otherwise x is measured from the leading edge
// (mirrored right to left). A point counts when it lies inside the leading margin or past the
// menus' size-hint width. Example: margin 4, hint 120: x = 2 and x = 150 drag, x = 60 lies over
// the menus. The caption buttons also lie past the hint, so callers exclude them with buttonAt.
bool CMarlCaptionMenuBarPrivate::isDragArea(const QPoint &point) const
{
    const CMarlCaptionMenuBar *q = bar();
    if (q->actions().isEmpty()) {
        return true;
    }
    const int margin = q->style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, q);
    const int menuWidth = q->sizeHint().width();
    const int x = q->layoutDirection() == Qt::RightToLeft ? q->width() - 1 - point.x() : point.x();
    return x < margin || x > menuWidth;
}

CMarlCaptionMenuBar::CMarlCaptionMenuBar(QWidget *parent)
    : QMenuBar(parent)
    , d(std::make_unique<CMarlCaptionMenuBarPrivate>(this))
{
    // Actions are created before anything else reads buttonActions.
    d->createActions();
    // The caption is drawn inside the window, never handed to a desktop-wide
    // menu bar.
    setNativeMenuBar(false);
    setAttribute(Qt::WA_Hover);
    setProperty(MarlFontRoleProperty, QString::fromLatin1(MenuItemFontRole));
    // The bar is exactly as tall as the style's title bar height.
    setFixedHeight(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));

    // The font and palette start as the application defaults, so they keep those values if the
    // style's hint leaves them unchanged.
    CMarlStyleHintReturnFont fontReturn;
    fontReturn.fontRole = QString::fromLatin1(TitleFontRole);
    fontReturn.font = QApplication::font();
    fontReturn.palette = QApplication::palette();
    QApplication::style()->styleHint(SH_MarlFontForRole, nullptr, nullptr, &fontReturn);
    d->titleFont = fontReturn.font;
    d->titlePalette = fontReturn.palette;
}

CMarlCaptionMenuBar::~CMarlCaptionMenuBar()
{
    d.reset();
}

// updateButtons is called with blocked false here, so an earlier blocked state from updateButtons
// is replaced until updateButtons is called again.
void CMarlCaptionMenuBar::setButtonFlags(Qt::WindowFlags flags)
{
    d->buttonFlags = flags;
    updateButtons(window()->windowState(), false);
}

Qt::WindowFlags CMarlCaptionMenuBar::buttonFlags() const
{
    return d->buttonFlags;
}

void CMarlCaptionMenuBar::setTitle(const QString &title)
{
    d->title = title;
}

QString CMarlCaptionMenuBar::title() const
{
    return d->title;
}

// Switched-off ids are kept in a set, so they survive later state changes. mouseReleaseEvent and
// paintEvent also read this set directly.
void CMarlCaptionMenuBar::setButtonEnabled(int buttonId, bool enabled)
{
    if (enabled) {
        d->disabledButtons.remove(buttonId);
    } else {
        d->disabledButtons.insert(buttonId);
    }
    updateButtons(window()->windowState(), false);
}

void CMarlCaptionMenuBar::updateButtons(Qt::WindowStates state, bool blocked)
{
    // Example: a maximise hint on a maximised window shows Close, Restore and Minimize, and leaves
    // Maximize hidden. Size and Move are disabled because Restore applies.
    const CMarlCaptionButtonRules rules(d->buttonFlags, state, blocked, d->disabledButtons);
    for (const int id : {MarlTitleBar::Minimize, MarlTitleBar::Maximize, MarlTitleBar::Restore, MarlTitleBar::Size,
                         MarlTitleBar::Move, MarlTitleBar::Close}) {
        QAction *action = d->buttonActions.value(id);
        if (!action) {
            continue;
        }
        // Only the four caption buttons are ever drawn.
        if (rules.applies(id)) {
            d->shownButtons.insert(id);
        } else {
            d->shownButtons.remove(id);
        }
        action->setEnabled(rules.isEnabled(id));
    }
    update();
}

// The menu reuses the bar's own actions, so its entries share texts and enabled states with the
// buttons. Entries whose rules do not apply appear disabled rather than being left out.
CMarlMenu *CMarlCaptionMenuBar::createSystemMenu()
{
    auto *menu = new CMarlMenu(this, true);
    for (const int id : {MarlTitleBar::Restore, MarlTitleBar::Move, MarlTitleBar::Size, MarlTitleBar::Minimize,
                         MarlTitleBar::Maximize}) {
        if (QAction *action = d->buttonActions.value(id)) {
            menu->addAction(action);
        }
    }
    menu->addSeparator();
    if (QAction *closeAction = d->buttonActions.value(MarlTitleBar::Close)) {
        menu->addAction(closeAction);
    }
    return menu;
}

QAction *CMarlCaptionMenuBar::buttonAction(int buttonId) const
{
    return d->buttonActions.value(buttonId);
}

QList<QPair<int, QRect>> CMarlCaptionMenuBar::buttonRects() const
{
    return d->layoutButtons();
}

QString CMarlCaptionMenuBar::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.mainWindow.menuBar");
}

bool CMarlCaptionMenuBar::event(QEvent *event)
{
    // d is null once the destructor has reset it, so this branch is skipped then.
    if (event->type() == QEvent::ToolTip && d) {
        auto *help = static_cast<QHelpEvent *>(event);
        QRect buttonRect;
        const int id = d->buttonAt(help->pos(), &buttonRect);
        if (id) {
            // The button's rectangle goes with the text. The base handler still runs, but the
            // request is then marked handled.
            CMarlToolTip::showText(help->globalPos(), d->buttonActions.value(id)->toolTip(), this, buttonRect);
            QMenuBar::event(event);
            // The tip belongs to the button: the request is not offered to
            // the window behind the bar.
            event->accept();
            return true;
        }
        // Off the buttons an empty text is sent to CMarlToolTip, and the base handler then gets
        // the request as usual.
        CMarlToolTip::showText(help->globalPos(), QString(), this);
    }
    return QMenuBar::event(event);
}

void CMarlCaptionMenuBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The pressed id is recorded for any mouse button; only a left press on free drag area can arm
    // a drag.
    d->pressedId = d->buttonAt(pos);
    if (event->button() == Qt::LeftButton && d->isDragArea(pos) && !d->pressedId) {
        if (QWidget *parent = parentWidget()) {
            // A maximised window never starts a drag; with no parent widget the armed state stays
            // unchanged.
            d->dragArmed = !parent->window()->windowState().testFlag(Qt::WindowMaximized);
        }
        d->lastGlobalPos = event->globalPosition().toPoint();
    }
    if (d->pressedId) {
        update();
    }
    QMenuBar::mousePressEvent(event);
}

void CMarlCaptionMenuBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int previous = d->hoveredId;
    d->hoveredId = d->buttonAt(pos);
    // Moving continues only while the previous move was not over a button. Any move outside the
    // drag area, or that follows one over a button, disarms the drag for the rest of the press.
    if (d->dragArmed && d->isDragArea(pos) && previous == 0) {
        const QPoint oldGlobal = d->lastGlobalPos;
        d->lastGlobalPos = event->globalPosition().toPoint();
        QWidget *target = window();
        if (target->isWindow()) {
            if (!target->testAttribute(Qt::WA_DontShowOnScreen) && target->windowHandle()
                && target->windowHandle()->startSystemMove()) {
                // The window manager moves the window from here on; it also
                // takes the button release.
                d->dragArmed = false;
                return;
            }
            // Not shown on screen, or no window manager to hand the move to.
            target->move(target->pos() + d->lastGlobalPos - oldGlobal);
        }
    } else {
        d->dragArmed = false;
    }
    if (d->hoveredId != previous) {
        update();
    }
    QMenuBar::mouseMoveEvent(event);
}

void CMarlCaptionMenuBar::mouseReleaseEvent(QMouseEvent *event)
{
    d->dragArmed = false;
    const int id = d->buttonAt(event->position().toPoint());
    // The click counts only when the release lands on the button that was pressed and the
    // application has not switched that id off.
    if (id && id == d->pressedId && !d->disabledButtons.contains(id)) {
        d->buttonActions.value(id)->activate(QAction::Trigger);
        event->accept();
    }
    d->pressedId = 0;
    update();
    QMenuBar::mouseReleaseEvent(event);
}

void CMarlCaptionMenuBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A double click on free drag area picks Restore for a maximised window and Maximize
    // otherwise. The action runs only if it exists, is visible and is enabled, which the rules
    // allow only when that id applies.
    if (d->isDragArea(pos) && !d->buttonAt(pos)) {
        const bool maximized = window()->windowState().testFlag(Qt::WindowMaximized);
        int id = 0;
        if (maximized && d->buttonActions.contains(MarlTitleBar::Restore)) {
            id = MarlTitleBar::Restore;
        } else if (!maximized && d->buttonActions.contains(MarlTitleBar::Maximize)) {
            id = MarlTitleBar::Maximize;
        }
        QAction *action = d->buttonActions.value(id);
        if (action && action->isVisible() && action->isEnabled()) {
            action->activate(QAction::Trigger);
            event->accept();
        }
    }
    QMenuBar::mouseDoubleClickEvent(event);
}

void CMarlCaptionMenuBar::leaveEvent(QEvent *event)
{
    // Leaving the bar disarms a drag, so it cannot resume when the pointer comes back with the
    // button still held.
    d->dragArmed = false;
    QMenuBar::leaveEvent(event);
}

void CMarlCaptionMenuBar::paintEvent(QPaintEvent *event)
{
    QMenuBar::paintEvent(event);

    QPainter painter(this);
    const auto placed = d->layoutButtons();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // innerEdge starts at the bar's margin edge, for a bar with no buttons. After the loop it
    // holds the inner edge of the innermost placed button.
    int innerEdge = rightToLeft ? rect().left() + OuterButtonMargin : rect().right() - OuterButtonMargin + 1;
    for (const auto &button : placed) {
        const int id = button.first;
        const QRect &buttonRect = button.second;
        bool hovered = id == d->hoveredId && testAttribute(Qt::WA_UnderMouse);
        // While a press is held, only the pressed button can show as hovered. Moving off it while
        // pressed therefore paints it as Normal.
        if (d->pressedId) {
            hovered = hovered && id == d->pressedId;
        }
        const bool down = id == d->pressedId && hovered;
        QIcon::Mode mode = QIcon::Normal;
        // The application's own switch-off wins over press and hover; the Disabled mode comes only
        // from disabledButtons.
        if (d->disabledButtons.contains(id)) {
            mode = QIcon::Disabled;
        } else if (down) {
            mode = QIcon::Selected;
        } else if (hovered) {
            mode = QIcon::Active;
        }
        // The pixmap is requested at the widget's device pixel ratio, so the icon stays sharp on
        // high-density screens.
        const QPixmap pixmap = d->buttonActions.value(id)->icon().pixmap(buttonRect.size(), devicePixelRatioF(), mode,
                                                                         QIcon::Off);
        painter.drawPixmap(buttonRect, pixmap);
        innerEdge = rightToLeft ? buttonRect.right() + 1 : buttonRect.left();
    }

    // Example, left to right: an inner edge at 134 gives a title rectangle of x 0..123, which
    // keeps a 10-pixel gap before the buttons. Right to left, the rectangle runs from innerEdge +
    // 10 to the bar's right edge.
    const QRect titleRect = rightToLeft
        ? QRect(QPoint(innerEdge + TitleButtonGap, 0), QPoint(rect().right(), height() - 1))
        : QRect(0, 0, innerEdge - TitleButtonGap, height());
    painter.setFont(d->titleFont);
    style()->drawItemText(&painter, titleRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          d->titlePalette, true, d->title, QPalette::WindowText);
}

void CMarlCaptionMenuBar::contextMenuEvent(QContextMenuEvent *event)
{
    // The system menu opens for a context menu anywhere on the bar, and it is deleted when exec
    // returns.
    std::unique_ptr<CMarlMenu> menu(createSystemMenu());
    menu->exec(event->globalPos());
}

void CMarlCaptionMenuBar::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
        d->applyTexts();
        break;
    case QEvent::LayoutDirectionChange:
    case QEvent::StyleChange:
        // A style or direction change can change the standard title bar icons, so they are fetched
        // again.
        d->applyIcons();
        break;
    default:
        break;
    }
    QMenuBar::changeEvent(event);
}
