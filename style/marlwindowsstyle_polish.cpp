// Widget polish and unpolish, the style's event filter and the busy
// animation of progress bars.

#include "style/marlwindowsstyle.h"
#include "style/marlwindowsstyle_drawing_p.h"

#include "style/marlshadowframe.h"
#include "widgets/marlstylevalues.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimerEvent>

#include <algorithm>

using namespace marldrawing;

namespace {

// Interval of the busy animation: about 30 frames a second.
constexpr int kBusyInterval = 33;

// Sets up widgets for the style as they are polished, and takes that set-up back when they are
// unpolished. polish turns on hover tracking and lists menu bars. It then applies either the type
// rules of polishRoleless or the role rules of polishRole. It attaches a CMarlShadowFrame when a
// rule requests one, applies the font role, and widens right-to-left labels. eventFilter follows
// menu mouse positions, the Alt key and mnemonic display, and the showing and hiding of busy
// progress bars. Those progress bars drive one shared timer that advances m_busyFrame.
// watchDestruction ties each listed widget to forgetWidget, which drops it from every list when it
// is destroyed.
const char kLineSpacingProperty[] = "lineSpacing";
// Font role given to both menu bars and menus.
const char kMenuFontRole[] = "widgetlibrary.menu.item.text";

// The stored role is the prefix followed by the name, so "menubar" is stored as
// MarlStyleRolePrefix plus "menubar".
void setStyleRole(QWidget *widget, const char *role)
{
    widget->setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + QLatin1String(role)));
}

// Unlike style roles, font roles are stored without a prefix.
void setFontRole(QWidget *widget, const char *role)
{
    widget->setProperty(MarlFontRoleProperty, QString(QLatin1String(role)));
}

// Half the width of an "x": the extra right margin of a right-to-left label.
int halfX(const QFont &font)
{
    // Integer division: an "x" 7 pixels wide gives 3.
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2;
}

void setRightMargin(QLabel *label, int right)
{
    // Only the right margin changes; the other three are kept.
    QMargins margins = label->contentsMargins();
    margins.setRight(right);
    label->setContentsMargins(margins);
}

void setSolidColor(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    // Setting the brush for all colour groups keeps the colour the same when the widget is
    // inactive or disabled.
    palette.setBrush(QPalette::All, role, QBrush(colour));
    widget->setPalette(palette);
}

} // namespace

// Borders of the nine-part shadow picture and how far the shadow reaches
// beyond the widget.
struct CMarlWindowsStyle::ShadowRequest
{
    // While this stays false, polish attaches no shadow frame.
    bool requested = false;
    // Border widths of the shadow picture, passed to setShadowBorders.
    BorderWidths borders;
    // How far the shadow reaches past each edge, passed to setShadowOffsets.
    BorderWidths offsets;

    // A later call overwrites an earlier one, so the last rule that requests a shadow decides.
    void request(const BorderWidths &shadowBorders, const BorderWidths &shadowOffsets)
    {
        requested = true;
        borders = shadowBorders;
        offsets = shadowOffsets;
    }
};

// --- Polish ------------------------------------------------------------------

void CMarlWindowsStyle::polish(QWidget *widget)
{
    // The base style polishes first, and the role is read after it has done so.
    CMarlCommonStyle::polish(widget);
    // A null widget still reaches the base polish above.
    if (!widget)
        return;
    // Every test below uses the role the widget came with, also where a rule
    // gives it a new one.
    const QString role = styleRole(widget);

    // An item view gets hover on its viewport, which receives the mouse, or on itself if it has
    // none. Buttons and sliders get it directly.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        (view->viewport() ? view->viewport() : widget)->setAttribute(Qt::WA_Hover);
    else if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractSlider *>(widget))
        widget->setAttribute(Qt::WA_Hover);

    if (qobject_cast<QMenuBar *>(widget)) {
        // Listed so that an Alt press or release can repaint every menu bar.
        m_menuBars.insert(widget);
        watchDestruction(widget);
    } else if (qobject_cast<QMenu *>(widget)) {
        // Mouse tracking delivers MouseMove without a held button, which keeps m_menuMousePos
        // current.
        widget->setAttribute(Qt::WA_MouseTracking);
    }

    ShadowRequest shadow;
    // The two rule sets never both run in one pass: a widget that polishRoleless gives a role
    // meets the role rules only when it is polished again.
    if (role.isEmpty())
        polishRoleless(widget, shadow);
    else
        polishRole(widget, role, shadow);

    if (shadow.requested) {
        // A widget polished again keeps its one shadow and takes the new
        // margins.
        CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(widget);
        // frameFor finds the frame a previous polish attached, so no second frame is made.
        if (!frame)
            frame = new CMarlShadowFrame(widget);
        frame->setShadowBorders(shadow.borders.left, shadow.borders.top, shadow.borders.right, shadow.borders.bottom);
        frame->setShadowOffsets(shadow.offsets.left, shadow.offsets.top, shadow.offsets.right, shadow.offsets.bottom);
    }

    // The font as applyFontRole leaves it is also the one halfX measures below.
    QFont font = widget->font();
    applyFontRole(widget, font);

    // Right-to-left labels get half an "x" more room at their right edge,
    // once, until they turn out to show a pixmap or are unpolished.
    auto *label = qobject_cast<QLabel *>(widget);
    // Tooltip labels, labels that already show a pixmap and labels already listed are skipped.
    // Being listed is what keeps the margin from growing on a second polish.
    if (label && label->layoutDirection() == Qt::RightToLeft && !isRole(role, "tooltip") && label->pixmap().isNull()
        && !m_rtlLabels.contains(label)) {
        // With the indent at 0, the contents margin alone sets the gap at the edge.
        label->setIndent(0);
        setRightMargin(label, label->contentsMargins().right() + halfX(font));
        m_rtlLabels.insert(label);
        watchDestruction(label);
        // The filter catches the label's Show, where a pixmap set after polish is detected.
        label->installEventFilter(this);
    }
}

// The toolkit's own widgets get the widget set's roles; line frames become
// one-pixel panels.
void CMarlWindowsStyle::polishRoleless(QWidget *widget, ShadowRequest &shadow)
{
    // Type rules pick the first matching type. The QFrame rule further down runs independently of
    // them.
    if (qobject_cast<QMenuBar *>(widget)) {
        setFontRole(widget, kMenuFontRole);
        setStyleRole(widget, "menubar");
    } else if (qobject_cast<QMenu *>(widget)) {
        setFontRole(widget, kMenuFontRole);
        setStyleRole(widget, "menu");
        const BorderWidths borders = borderWidths(kMenuBorders);
        BorderWidths offsets = borders;
        // The shadow reaches two pixels less below the menu than its border: a bottom border of 10
        // gives an offset of 8.
        offsets.bottom -= 2;
        shadow.request(borders, offsets);
    } else if (qobject_cast<QScrollBar *>(widget)) {
        setStyleRole(widget, "scrollbar");
    } else if (qobject_cast<QTabWidget *>(widget) || qobject_cast<QTabBar *>(widget)) {
        setStyleRole(widget, "default");
    } else if (qobject_cast<QListWidget *>(widget)) {
        setStyleRole(widget, "listwidget");
    }

    if (auto *frame = qobject_cast<QFrame *>(widget)) {
        const QFrame::Shape shape = frame->frameShape();
        // A line frame becomes a one-pixel StyledPanel with the role "line", which the primitive
        // drawing fills with the line colour.
        if (shape == QFrame::HLine || shape == QFrame::VLine) {
            if (shape == QFrame::HLine)
                frame->setFixedHeight(1);
            else
                frame->setFixedWidth(1);
            frame->setFrameShape(QFrame::StyledPanel);
            setStyleRole(widget, "line");
        }
    }
}

void CMarlWindowsStyle::polishRole(QWidget *widget, const QString &role, ShadowRequest &shadow)
{
    // Only the restore tooltip's margins use the direction.
    const bool rightToLeft = widget->layoutDirection() == Qt::RightToLeft;
    QLayout *layout = widget->layout();

    // Margins and colours: the first rule that matches.
    if (role.startsWith(QLatin1String("placeholder")) && layout) {
        if (role.endsWith(QLatin1String("homewidget")))
            layout->setContentsMargins(12, 12, 12, 12);
        else if (role.endsWith(QLatin1String("notifywidget")))
            layout->setContentsMargins(1, 1, 1, 1);
    } else if (role.startsWith(QLatin1String("popup"))) {
        // The toast margins go on the widget itself; the item list margins go on its layout.
        if (role.endsWith(QLatin1String("toast")))
            widget->setContentsMargins(4, 3, 8, 11);
        else if (role.endsWith(QLatin1String("itemlist")) && layout)
            layout->setContentsMargins(14, 9, 14, 18);
    } else if (isRole(role, "dashboard")) {
        setSolidColor(widget, QPalette::Base, QColor(235, 235, 235));
    } else if (isRole(role, "frame.sendmessage") || isRole(role, "frame.editcontact")) {
        setSolidColor(widget, QPalette::Window, QColor(247, 247, 248));
    } else if (isRole(role, "tooltip")) {
        const BorderWidths tip = borderWidths(kToolTipBorders);
        // The margins follow the tooltip picture's borders less a few pixels: a left border of 10
        // gives a margin of 7.
        widget->setContentsMargins(tip.left - 3, tip.top - 2, tip.right - 2, tip.bottom - 2);
    } else if (isRole(role, "tooltip.textfield")) {
        if (layout) {
            const BorderWidths tip = borderWidths(kArrowedToolTipBorders);
            layout->setContentsMargins(tip.left + 10, tip.top + 9, tip.right + 10, tip.bottom + 11);
        }
    } else if (isRole(role, "tooltip.restore")) {
        if (layout) {
            // The wider side follows the arrow, so it moves to the right when the layout runs
            // right to left.
            if (rightToLeft)
                layout->setContentsMargins(20, 12, 35, 16);
            else
                layout->setContentsMargins(35, 12, 20, 16);
        }
        // The height is fixed to the restore picture's height, so the picture is never stretched
        // vertically.
        widget->setFixedHeight(m_restoreArrow.height());
    }

    // Shadows, frames and sizes: the first rule that matches.
    auto *frame = qobject_cast<QFrame *>(widget);
    // "window.main" or "window.dialog" qualify; "window.main.toolBar" does not, since it ends in
    // "toolBar".
    const bool windowRole = role.startsWith(QLatin1String("window"))
                         && (role.endsWith(QLatin1String("main")) || role.endsWith(QLatin1String("secondary"))
                             || role.endsWith(QLatin1String("dialog")));
    // Only top-level widgets get the window shadow; the same role on a child widget gets none
    // here.
    if (windowRole && widget->isWindow()) {
        shadow.request(borderWidths(kShadowBorders), borderWidths(kShadowBorders));
    } else if (isRole(role, "itemlist") && widget->isWindow()) {
        // The shadow picture of this role is the main window's, so its
        // border widths are the main window's too.
        shadow.request(borderWidths(kShadowBorders), borderWidths(kShadowBorders));
    } else if (isRole(role, "listpopup.view.frame")) {
        if (frame) {
            // The frame draws no line of its own; the list shadow frames it instead.
            frame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
            frame->setLineWidth(0);
            frame->setMidLineWidth(0);
            shadow.request(borderWidths(kListShadowBorders), borderWidths(kListShadowBorders));
        }
    } else if (isRole(role, "menu.combobox")) {
        shadow.request(borderWidths(kListShadowBorders), borderWidths(kListShadowBorders));
    } else if (auto *splitter = qobject_cast<QSplitter *>(widget)) {
        // The navigation splitter's handle is as wide as the carousel handle picture is tall;
        // every other splitter gets 1 pixel.
        splitter->setHandleWidth(isRole(role, "navigation.splitter") ? m_carouselHandle.height() : 1);
    } else if (isRole(role, "textedit")) {
        if (frame)
            frame->setLineWidth(0);
    } else if (frame) {
        if (role.endsWith(QLatin1String(".secondary.bottomFrame")) || role.endsWith(QLatin1String(".dialog.bottomFrame"))) {
            frame->setFixedHeight(m_secondaryBottom.height());
        } else if (role.startsWith(QLatin1String("line"))) {
            // Five rows leave room for the 3-row coloured strip and the bottom line that the
            // primitive drawing paints for "line." roles.
            frame->setFixedHeight(5);
            frame->setFrameShape(QFrame::StyledPanel);
        } else if (isRole(role, "itemlist.hline") || isRole(role, "messages.contentpane.hline")) {
            frame->setFrameShape(QFrame::StyledPanel);
            frame->setFixedHeight(1);
        } else if (isRole(role, "frame.vertical.makkara")) {
            // The primitive drawing places the picture from the horizontal middle, so doubling its
            // width lets it fill the right half exactly.
            frame->setFixedWidth(2 * m_verticalMakkara.width());
            frame->setFrameShape(QFrame::StyledPanel);
        }
    } else if (isRole(role, "button.dashboard")) {
        setFontRole(widget, "common.dashboard.button.label");
    } else if (isRole(role, "button.syncall")) {
        setFontRole(widget, "common.mainframe.button.syncall");
    } else if (isRole(role, "button.downloadmap")) {
        setFontRole(widget, "maps.pane.content.downloadbutton");
    }
}

// Gives the widget the font and palette of its font role; a widget with a
// "lineSpacing" property gets the role's line spacing as well. The font is
// left as the widget will show it.
void CMarlWindowsStyle::applyFontRole(QWidget *widget, QFont &font)
{
    // The palette and font are filled in by resolveFontRole. If it answers false, the widget is
    // left untouched.
    QPalette palette = widget->palette();
    const QVariant spacing = widget->property(kLineSpacingProperty);
    // A widget without the property starts from a line spacing of 0.
    int lineSpacing = spacing.isValid() ? spacing.toInt() : 0;
    const QString fontRole = widget->property(MarlFontRoleProperty).toString();
    if (!resolveFontRole(fontRole, palette, font, lineSpacing))
        return;
    widget->setFont(font);
    widget->setPalette(palette);
    // Line spacing is written back only to widgets that already had the property.
    if (spacing.isValid())
        widget->setProperty(kLineSpacingProperty, lineSpacing);
}

void CMarlWindowsStyle::unpolish(QWidget *widget)
{
    // A null widget is passed straight to the base unpolish.
    if (!widget) {
        CMarlCommonStyle::unpolish(widget);
        return;
    }
    if (qobject_cast<QMenuBar *>(widget))
        m_menuBars.remove(widget);

    // Only the widget's own shadow goes: a child window keeps its shadow
    // while it keeps the style.
    delete CMarlShadowFrame::frameFor(widget);

    auto *label = qobject_cast<QLabel *>(widget);
    // remove answers true only for a listed label, so only a margin that was added is taken back.
    // max keeps it from going negative if the font has grown since.
    if (label && m_rtlLabels.remove(label)) {
        label->setIndent(0);
        setRightMargin(label, std::max(0, label->contentsMargins().right() - halfX(label->font())));
        label->removeEventFilter(this);
    }

    CMarlCommonStyle::unpolish(widget);
}

// --- Event filter and busy animation -----------------------------------------

bool CMarlWindowsStyle::eventFilter(QObject *watched, QEvent *event)
{
    // Only widget events are looked at. The filter always answers false, so each event still
    // reaches its widget.
    if (!watched || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
        if (qobject_cast<QMenu *>(widget))
            m_menuMousePos = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Alt pressed or released sets m_altDown and repaints every menu bar, iterating over a
        // copy so a change to the set during a repaint does not disturb the loop.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt) {
            m_altDown = event->type() == QEvent::KeyPress;
            const QSet<QWidget *> menuBars = m_menuBars;
            for (QWidget *menuBar : menuBars)
                menuBar->repaint();
        }
        // Every key press or release resets the menu position, not only Alt.
        m_menuMousePos = QPoint(0, 0);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        QWidget *focus = QApplication::focusWidget();
        // While mnemonics show and focus sits on a menu or menu bar, the flag is kept as it is.
        if (m_mnemonicsShown && (qobject_cast<QMenu *>(focus) || qobject_cast<QMenuBar *>(focus)))
            break;
        // Only focus changes caused by a popup take the Alt state over into m_mnemonicsShown.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
            m_mnemonicsShown = m_altDown;
        break;
    }
    case QEvent::Destroy:
        m_menuBars.remove(widget);
        break;
    case QEvent::Show:
        if (qobject_cast<QProgressBar *>(widget)) {
            // Only progress bars with the "progressbar" role join the busy animation.
            if (isRole(styleRole(widget), "progressbar"))
                busyBarShown(widget);
        } else if (auto *label = qobject_cast<QLabel *>(widget); label && m_rtlLabels.contains(label)) {
            // The check happens once, at the first show: a label showing a pixmap gives back its
            // extra margin and leaves the list. Either way the filter is removed.
            if (!label->pixmap().isNull()) {
                setRightMargin(label, std::max(0, label->contentsMargins().right() - halfX(label->font())));
                m_rtlLabels.remove(label);
            }
            // A label left in the list keeps its margin until unpolish removes it.
            label->removeEventFilter(this);
        }
        break;
    case QEvent::Hide:
        if (qobject_cast<QProgressBar *>(widget) && isRole(styleRole(widget), "progressbar"))
            busyBarHidden(widget);
        break;
    default:
        break;
    }
    return false;
}

void CMarlWindowsStyle::busyBarShown(QWidget *bar)
{
    // A bar shown twice without a hide is listed twice; removeAll in busyBarHidden takes out every
    // copy.
    m_busyBars.append(bar);
    watchDestruction(bar);
    // The first listed bar starts the shared timer.
    if (m_busyBars.size() == 1 && m_busyTimerId == 0)
        m_busyTimerId = startTimer(kBusyInterval);
}

void CMarlWindowsStyle::busyBarHidden(QWidget *bar)
{
    m_busyBars.removeAll(bar);
    // The timer stops when the last bar goes.
    if (m_busyBars.isEmpty() && m_busyTimerId != 0) {
        killTimer(m_busyTimerId);
        m_busyTimerId = 0;
    }
}

void CMarlWindowsStyle::timerEvent(QTimerEvent *event)
{
    // Ignores timer events that are not the busy timer's, including any that arrive while no busy
    // timer runs.
    if (event->timerId() != m_busyTimerId || m_busyTimerId == 0)
        return;
    // One frame counter is shared by all bars, so they animate in step.
    ++m_busyFrame;
    // Iterates over a copy so the list may change during an update.
    const QList<QWidget *> bars = m_busyBars;
    for (QWidget *bar : bars) {
        // Bars that are not busy stay listed and keep the timer running, but they are not
        // repainted.
        if (isBusy(bar))
            bar->update();
    }
}

bool CMarlWindowsStyle::isBusy(const QWidget *progressBar)
{
    if (!progressBar)
        return false;
    // A range of 0 to 0 counts as busy; otherwise the widget's "isBusy" property decides.
    if (const auto *bar = qobject_cast<const QProgressBar *>(progressBar); bar && bar->minimum() == 0 && bar->maximum() == 0)
        return true;
    return progressBar->property("isBusy").toBool();
}

void CMarlWindowsStyle::watchDestruction(QWidget *widget)
{
    // UniqueConnection keeps a widget watched more than once from calling forgetWidget more than
    // once.
    connect(widget, &QObject::destroyed, this, &CMarlWindowsStyle::forgetWidget, Qt::UniqueConnection);
}

// A widget deleted while it is listed (a progress bar deleted while shown gets
// no hide event) leaves every list at once, so that nothing here touches it
// again.
void CMarlWindowsStyle::forgetWidget(QObject *object)
{
    // Only addresses are compared: destroyed is sent from the QObject destructor, where the widget
    // part is already gone and qobject_cast no longer works.
    auto same = [object](const QObject *entry) { return entry == object; };
    m_menuBars.removeIf([&same](QWidget *entry) { return same(entry); });
    m_rtlLabels.removeIf([&same](QLabel *entry) { return same(entry); });
    // The timer stops only when this removal emptied the busy list.
    if (m_busyBars.removeIf([&same](QWidget *entry) { return same(entry); }) > 0 && m_busyBars.isEmpty()
        && m_busyTimerId != 0) {
        killTimer(m_busyTimerId);
        m_busyTimerId = 0;
    }
}
