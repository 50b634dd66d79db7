// Primitive drawing by role: frames, panels and indicators from the style's
// pictures and colour table, and the widget set's own primitives. Whatever
// is not drawn here is drawn by the toolkit's Windows style.

#include "style/marlwindowsstyle.h"
#include "style/marlwindowsstyle_drawing_p.h"

#include "widgets/marlstylevalues.h"

#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStyleOption>

using namespace marldrawing;

namespace {

// Height of the coloured strip of the "line." roles.
constexpr int kLineStripHeight = 3;
// The menu button's down arrow sits this far below the centre.
constexpr int kArrowDownDrop = 3;
// Opacity of a read-only check box.
constexpr qreal kReadOnlyOpacity = 0.4;

// The rectangle one pixel smaller at the right and the bottom, so that a
// one-pixel outline drawn with it stays inside the original.
QRect outlineRect(const QRect &rect)
{
    // Draws primitives by the asking widget's role. drawPrimitive saves the painter state and
    // hands the element and role to PrimitiveDrawing::draw. draw dispatches per element to static
    // helpers that use the style's pictures, border widths and colour table. Each branch tells
    // whether it drew; a false answer, or a missing option or painter, sends the element to
    // CMarlCommonStyle::drawPrimitive once the painter is restored. The helpers keep no state
    // between calls and read only the style's members, so any call order works.
    return QRect(rect.topLeft(), QPoint(rect.right() - 1, rect.bottom() - 1));
}

// Where something of the extent starts between the inclusive edges first
// and last: centred, else `leading` after the first edge when it sits at the
// start, else `trailing` before the last edge.
int placeBetween(int first, int last, int extent, bool centred, bool atStart, int leading, int trailing)
{
    // Example: first 0, last 99, extent 20 gives 0 + (100 - 20) / 2 = 40.
    if (centred)
        return first + (last - first + 1 - extent) / 2;
    if (atStart)
        return first + leading;
    // Example: last 99, trailing 5, extent 20 gives 75, so the piece covers 75 to 94 and leaves 5
    // pixels before the last edge.
    return last - trailing - extent + 1;
}

// The indicator picture of a family stored as unchecked rollover,
// unchecked, checked rollover, checked, checked disabled, disabled.
const QPixmap &indicatorPicture(const QPixmap *family, bool enabled, bool on, bool hover)
{
    // Enabled: checked uses index 2 or 3 and unchecked uses 0 or 1, with hover taking the lower
    // index. Disabled uses 4 or 5, and hover does not count.
    if (enabled) {
        if (on)
            return family[hover ? 2 : 3];
        return family[hover ? 0 : 1];
    }
    return family[on ? 4 : 5];
}

// As indicatorPicture; a family without a picture for the disabled checked
// state shows its checked picture in the style's disabled look, so that a
// disabled choice still shows its state.
QPixmap indicatorPixmap(const QStyle *style, const QPixmap *family, const QStyleOption *option, bool enabled,
                        bool on, bool hover)
{
    const QPixmap &picture = indicatorPicture(family, enabled, on, hover);
    // The chosen picture is used as it is unless the choice is disabled, checked and the picture
    // is empty.
    if (!picture.isNull() || enabled || !on)
        return picture;
    // The style's disabled look is derived from the enabled, checked, non-hover picture at index
    // 3.
    return style->generatedIconPixmap(QIcon::Disabled, indicatorPicture(family, true, true, false), option);
}

// The strip colour of a role beginning "line.": an unknown ending paints
// black.
QColor lineStripColour(const QString &role, const QColor &green)
{
    // Roles are matched by ending, so "line.yellow" and "line.dark.yellow" both paint yellow.
    if (role.endsWith(QLatin1String("yellow")))
        return QColor(254, 238, 18);
    if (role.endsWith(QLatin1String("purple")))
        return QColor(187, 1, 136);
    if (role.endsWith(QLatin1String("green")))
        return green;
    return QColor(Qt::black);
}

} // namespace

// As a nested type, its static helpers can read the style's private pictures and tables directly.
struct CMarlWindowsStyle::PrimitiveDrawing
{
    // Draws the element for the role and answers true, or answers false
    // when the Windows style is to draw it.
    static bool draw(const CMarlWindowsStyle &style, PrimitiveElement element, const QStyleOption *option,
                     QPainter *painter, const QWidget *widget, const QString &role);

    // Returns false for roles it does not know, so those frames go to the base style.
    static bool frame(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                      const QWidget *widget, const QString &role);
    static void windowFrame(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                            const QString &role);
    static void tabWidgetFrame(const QStyleOption *option, QPainter *painter);
    static void lineEditPanel(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget);
    static void menuButtonArrow(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter);
    static void triangleArrow(PrimitiveElement element, const QStyleOption *option, QPainter *painter);
    static void checkIndicator(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget, const QString &role);
    static void radioIndicator(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                               const QString &role);
    static bool toolTipFrame(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                             const QString &role);
    static void arrowToolTip(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter);
    static void actionToolTip(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter);
    static void listPopupItem(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget);
    static void popupPanel(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                           const QString &role);
    static void homePanel(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                          const QString &role);
    static void notifyPanel(const QRect &rect, QPainter *painter);
    static void tintedLineEditPanel(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget);
};

void CMarlWindowsStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    // Without an option or a painter, the element goes straight to the base style.
    if (option && painter) {
        bool handled;
        {
            // The saver's scope ends before the fallback call, so the base style gets the painter
            // as it was.
            const PainterStateSaver saver(painter);
            // The role is read once here and passed to every helper.
            handled = PrimitiveDrawing::draw(*this, element, option, painter, widget, styleRole(widget));
        }
        if (handled)
            return;
    }
    CMarlCommonStyle::drawPrimitive(element, option, painter, widget);
}

bool CMarlWindowsStyle::PrimitiveDrawing::draw(const CMarlWindowsStyle &style, PrimitiveElement element,
                                               const QStyleOption *option, QPainter *painter,
                                               const QWidget *widget, const QString &role)
{
    const QRect &r = option->rect;
    // Custom values are not enumerators: compare them as plain numbers.
    switch (static_cast<uint>(element)) {
    case PE_Frame:
        return frame(style, option, painter, widget, role);
    case PE_FrameGroupBox:
        painter->setPen(QColor(214, 213, 211));
        // outlineRect keeps the one-pixel outline within the option rectangle.
        painter->drawRoundedRect(outlineRect(r), 3, 3);
        return true;
    case PE_FrameMenu:
        // Drawn inside the menu's border ring only: the source mode puts the
        // window colour there whatever lay below.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(option->palette.color(QPalette::Window));
        painter->drawRect(outlineRect(r));
        return true;
    // Answering true without painting keeps the base style from drawing these at all.
    case PE_FrameStatusBarItem:
    case PE_PanelMenuBar:
    case PE_PanelStatusBar:
        return true;
    case PE_FrameTabWidget:
        tabWidgetFrame(option, painter);
        return true;
    case PE_PanelButtonTool:
        // Only the bridge button is drawn here; its background shows only while the button is on.
        if (role != QLatin1String("button.bridge"))
            return false;
        if (option->state & State_On)
            painter->drawPixmap(r, style.m_bridgeBackground);
        return true;
    case PE_PanelLineEdit:
        lineEditPanel(style, option, painter, widget);
        return true;
    case PE_IndicatorArrowDown:
        menuButtonArrow(style, option, painter);
        return true;
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
    case PE_IndicatorArrowUp:
        triangleArrow(element, option, painter);
        return true;
    case PE_IndicatorItemViewItemCheck:
    case PE_IndicatorCheckBox:
        checkIndicator(style, option, painter, widget, role);
        return true;
    case PE_IndicatorRadioButton:
        radioIndicator(style, option, painter, role);
        return true;
    case PE_PanelTipLabel:
    case PE_MarlToolTipFrame:
        return toolTipFrame(style, option, painter, role);
    case PE_Widget:
        if (role != QLatin1String("tooltip.action"))
            return false;
        actionToolTip(style, option, painter);
        return true;
    case PE_PanelItemViewItem:
        if (role != QLatin1String("listpopup.view") && role != QLatin1String("listpopup.view.frame"))
            return false;
        listPopupItem(style, option, painter, widget);
        return true;
    case PE_PanelItemViewRow:
        // Rows of the item list view are left blank; rows of other roles go to the base style.
        return role == QLatin1String("itemlist.view");
    case PE_PanelMenu:
        // An opaque top-level menu is filled with its window colour.
        if (widget && widget->isWindow() && !widget->testAttribute(Qt::WA_TranslucentBackground)) {
            // A transparent pixel of an opaque menu window shows black: its
            // last row and whatever its items leave free.
            painter->fillRect(r, option->palette.color(QPalette::Window));
            return true;
        }
        // A translucent menu is first cleared to transparent. Then a two-row band just above the
        // bottom row takes the window colour, and the bottom row stays clear.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(r, Qt::transparent);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->fillRect(fromEdges(r.left(), r.bottom() - 2, r.right(), r.bottom() - 1),
                          option->palette.color(QPalette::Window));
        return true;
    case PE_MarlMainBottomBar:
        // The three pictures are drawn as left piece, middle and right piece across the rectangle.
        style.drawHorizontalSlices(painter, r, style.m_mainFrameBottom[0], style.m_mainFrameBottom[1],
                                   style.m_mainFrameBottom[2]);
        return true;
    case PE_MarlToastPanel:
    case PE_MarlPopupPanel:
        popupPanel(style, option, painter, role);
        return true;
    case PE_MarlHomeWidgetPanel:
    case PE_MarlNotifyWidgetPanel:
        homePanel(style, option, painter, role);
        return true;
    case PE_MarlSplitterHoverHandle:
        // The picture is mirrored to match the layout direction.
        painter->drawPixmap(r, layoutMirroredPixmap(style.m_hoverHandle));
        return true;
    case PE_MarlSplashPanel:
        // The 22-pixel borders of the splash picture keep their size; the middle stretches.
        drawBorderPixmap(painter, style.m_splashBackground, r, 22, 22, 22, 22);
        return true;
    case PE_MarlTintedLineEditPanel:
        tintedLineEditPanel(style, option, painter, widget);
        return true;
    default:
        return false;
    }
}

bool CMarlWindowsStyle::PrimitiveDrawing::frame(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                QPainter *painter, const QWidget *widget, const QString &role)
{
    const QRect &r = option->rect;
    // A text edit draws a panel only when its "backgroundVisible" property is true, and answers
    // true either way.
    if (role == QLatin1String("textedit")) {
        if (boolProperty(widget, "backgroundVisible")) {
            QStyleOptionFrame frameOption;
            // A frame option is copied whole. Any other option fills only the base fields and
            // keeps the frame defaults.
            if (const auto *given = qstyleoption_cast<const QStyleOptionFrame *>(option))
                frameOption = *given;
            else
                frameOption.QStyleOption::operator=(*option);
            // The polish gives a text edit's frame a line width of 0, and a
            // line-edit panel without a line draws nothing: a text edit whose
            // background shows takes its edge from the panel all the same.
            frameOption.lineWidth = qMax(frameOption.lineWidth, 1);
            // Going through the proxy lets a proxy style replace the line-edit panel.
            style.proxy()->drawPrimitive(PE_PanelLineEdit, &frameOption, painter, widget);
        }
        return true;
    }
    // Tested in this order, so the exact "itemlist.hline" is handled before the wider "line" tests
    // further down.
    if (role == QLatin1String("itemlist.hline")) {
        painter->fillRect(r, style.colorTableEntry(kOutlineColour));
        return true;
    }
    if (role.startsWith(QLatin1String("window."))) {
        windowFrame(style, option, painter, role);
        return true;
    }
    // Matched by ending, so any role ending in "frame.alternatebackground" fills with the
    // alternate colour.
    if (role.endsWith(QLatin1String("frame.alternatebackground"))) {
        painter->fillRect(r, style.colorTableEntry(kAlternateColour));
        return true;
    }
    if (role == QLatin1String("frame.pane.header")) {
        // With all borders at 0, the whole header picture is stretched over the rectangle.
        drawBorderPixmap(painter, style.m_paneHeader, r, 0, 0, 0, 0);
        return true;
    }
    if (role == QLatin1String("frame.pane.infostripe")) {
        painter->drawPixmap(r, style.m_infoStripe);
        return true;
    }
    // The plain line role and the content-pane line fill their whole rectangle with the line
    // colour.
    if (role == QLatin1String("line") || role == QLatin1String("messages.contentpane.hline")) {
        painter->fillRect(r, style.colorTableEntry(kLineColour));
        return true;
    }
    if (role.startsWith(QLatin1String("line."))) {
        // With the 5-row height the polish gives, rows 0 to 2 take the coloured strip, row 3 is
        // left alone and row 4 takes the grey line.
        painter->fillRect(QRect(r.left(), r.top(), r.width(), kLineStripHeight),
                          lineStripColour(role, style.colorTableEntry(kGreenColour)));
        painter->setPen(QColor(235, 235, 235));
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        return true;
    }
    if (role == QLatin1String("itemlist")) {
        // Only the item list with this object name gets the popup picture; other item lists get a
        // 5-pixel rounded outline.
        if (widget && widget->objectName() == QLatin1String("widgetLibrary.itemList")) {
            drawBorderPixmap(painter, style.m_recipientPopup, r, 28, 28, 28, 28);
        } else {
            painter->setPen(style.colorTableEntry(kOutlineColour));
            painter->drawRoundedRect(outlineRect(r), 5, 5);
        }
        return true;
    }
    // Drawn only when the label's parent is a pane header; the same role elsewhere goes to the
    // base style.
    if (role == QLatin1String("custom.shadowlabel") && widget
        && styleRole(widget->parentWidget()) == QLatin1String("frame.pane.header")) {
        // Rounded by ten percent of the size, as the toolkit's older
        // rounded-rectangle call did.
        QPen pen(QColor(235, 235, 235));
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->drawRoundedRect(r, 10, 10, Qt::RelativeSize);
        pen.setColor(QColor(198, 198, 198));
        painter->setPen(pen);
        // The darker outline is one row shorter and drawn over the light one, so the light colour
        // stays along the bottom edge only.
        painter->drawRoundedRect(fromEdges(r.left(), r.top(), r.right(), r.bottom() - 1), 10, 10, Qt::RelativeSize);
        return true;
    }
    if (role == QLatin1String("frame.vertical.makkara")) {
        const QPixmap &picture = style.m_verticalMakkara;
        // Example: a frame 12 pixels wide with a 6-pixel picture draws it over x 6 to 11, at full
        // height.
        painter->drawPixmap(QRect(r.left() + r.width() / 2, r.top(), picture.width(), r.height()), picture);
        return true;
    }
    if (role == QLatin1String("frame.roundedgray")) {
        const QColor grey(248, 248, 248);
        painter->setPen(grey);
        painter->setBrush(grey);
        // Filled and outlined in the same grey, with 8-pixel corners.
        painter->drawRoundedRect(outlineRect(r), 8, 8);
        return true;
    }
    if (role.endsWith(QLatin1String("testFrame"))) {
        // Any role ending in "testFrame" is filled solid red.
        painter->fillRect(r, Qt::red);
        return true;
    }
    if (role == QLatin1String("listview")) {
        const auto *frameOption = qstyleoption_cast<const QStyleOptionFrame *>(option);
        // Without a frame option, or with no frame or a box frame, the list view's frame goes to
        // the base style.
        if (!frameOption || frameOption->frameShape == QFrame::NoFrame || frameOption->frameShape == QFrame::Box)
            return false;
        painter->setPen(option->palette.color(QPalette::Mid));
        // Other shapes get a one-pixel outline in the palette's mid colour.
        painter->drawRect(outlineRect(r));
        return true;
    }
    return false;
}

void CMarlWindowsStyle::PrimitiveDrawing::windowFrame(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                      QPainter *painter, const QString &role)
{
    const QRect &r = option->rect;
    // The side lines of the main window's parts: the top and bottom edges
    // of this rectangle lie outside the part, so only the sides show.
    const QRect sides = fromEdges(r.left(), r.top() - 1, r.right() - 1, r.bottom() + 1);
    // Secondary and dialog bottom frames stretch their picture between 18-pixel side borders. Main
    // ones use the three slices. Any other bottom frame draws nothing.
    if (role.endsWith(QLatin1String(".bottomFrame"))) {
        if (role.contains(QLatin1String(".secondary.")) || role.contains(QLatin1String(".dialog.")))
            drawBorderPixmap(painter, style.m_secondaryBottom, r, 18, 0, 18, 0);
        else if (role.contains(QLatin1String(".main.")))
            style.drawHorizontalSlices(painter, r, style.m_mainFrameBottom[0], style.m_mainFrameBottom[1],
                                       style.m_mainFrameBottom[2]);
    } else if (role.contains(QLatin1String(".main.toolBar"))) {
        // The side lines are drawn first, then the toolbar picture is drawn one pixel in from each
        // side.
        painter->setPen(style.colorTableEntry(kOutlineColour));
        painter->drawRect(sides);
        painter->drawPixmap(fromEdges(r.left() + 1, r.top(), r.right() - 1, r.bottom()), style.m_toolBar);
    } else if (role.endsWith(QLatin1String(".contentFrame")) || role == QLatin1String("window.main")) {
        painter->fillRect(r, option->palette.brush(QPalette::Window));
        if (role.contains(QLatin1String(".main"))) {
            painter->setPen(style.colorTableEntry(kOutlineColour));
            painter->drawRect(sides);
        }
    }
}

void CMarlWindowsStyle::PrimitiveDrawing::tabWidgetFrame(const QStyleOption *option, QPainter *painter)
{
    const auto *tabFrame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option);
    // Without a tab widget frame option nothing is drawn. The element still counts as handled.
    if (!tabFrame)
        return;
    const QRect &r = option->rect;
    painter->fillRect(r, Qt::white);
    // With no tab bar, the frame is plain white with no outline.
    if (tabFrame->tabBarSize == QSize(0, 0))
        return;
    // Square upper corners under the tabs, rounded lower corners: the lower
    // half of a rounded outline and the upper half of a square one.
    painter->setPen(QColor(190, 190, 190));
    const QRect outline = fromEdges(r.left(), r.top() + 2, r.right() - 1, r.bottom() - 1);
    const int half = outline.height() / 2;
    // Example: an outline 100 rows high gives half 50. The rounded outline shows from its row 50
    // down, and the square one through row 49, so the two meet exactly.
    painter->setClipRect(fromEdges(r.left(), outline.top() + half, r.right(), r.bottom()));
    painter->drawRoundedRect(outline, 5, 5);
    painter->setClipRect(fromEdges(r.left(), outline.top(), r.right(), outline.bottom() - half));
    painter->drawRect(outline);
}

void CMarlWindowsStyle::PrimitiveDrawing::lineEditPanel(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                        QPainter *painter, const QWidget *widget)
{
    const auto *frameOption = qstyleoption_cast<const QStyleOptionFrame *>(option);
    // A frame option with no line draws nothing, which is why the text edit raises lineWidth to 1.
    if (!frameOption || frameOption->lineWidth <= 0)
        return;
    // The filter look uses the third picture with fixed 8-pixel borders and ignores focus.
    if (boolProperty(widget, "filterLook")) {
        drawBorderPixmap(painter, style.m_lineEditBorders[2], option->rect, 8, 8, 8, 8);
        return;
    }
    // Picture 1 is used while the edit has focus, picture 0 otherwise. Both are drawn with the
    // line-edit border widths.
    const QPixmap &picture = style.m_lineEditBorders[(option->state & State_HasFocus) ? 1 : 0];
    const BorderWidths b = style.borderWidths(kLineEditBorders);
    drawBorderPixmap(painter, picture, option->rect, b.left, b.top, b.right, b.bottom);
}

void CMarlWindowsStyle::PrimitiveDrawing::menuButtonArrow(const CMarlWindowsStyle &style,
                                                          const QStyleOption *option, QPainter *painter)
{
    // Pressed or hovered both select the second arrow picture.
    const bool pressed = option->state & (State_Sunken | State_MouseOver);
    const QPixmap &picture = style.m_menuButtonArrows[pressed ? 1 : 0];
    QRect target(QPoint(0, 0), logicalSize(picture));
    // The arrow is centred on the option rectangle before being moved down.
    target.moveCenter(option->rect.center());
    painter->drawPixmap(target.translated(0, kArrowDownDrop), picture);
}

void CMarlWindowsStyle::PrimitiveDrawing::triangleArrow(PrimitiveElement element, const QStyleOption *option,
                                                        QPainter *painter)
{
    const QRect &r = option->rect;
    // The centre is kept in fractions so that odd sizes are not rounded.
    const QPointF c(r.left() + r.width() * 0.5, r.top() + r.height() * 0.5);
    QPointF points[3];
    // Each arrow is 4 pixels across and 2 deep around the centre. Any element other than left or
    // right is drawn as up.
    switch (element) {
    case PE_IndicatorArrowLeft:
        points[0] = c + QPointF(1, -2);
        points[1] = c + QPointF(1, 2);
        points[2] = c + QPointF(-1, 0);
        break;
    case PE_IndicatorArrowRight:
        points[0] = c + QPointF(-1, -2);
        points[1] = c + QPointF(1, 0);
        points[2] = c + QPointF(-1, 2);
        break;
    default: // up
        points[0] = c + QPointF(-2, 1);
        points[1] = c + QPointF(2, 1);
        points[2] = c + QPointF(0, -1);
        break;
    }
    // The triangle is both outlined and filled in the button text colour.
    const QColor colour = option->palette.color(QPalette::ButtonText);
    painter->setPen(colour);
    painter->setBrush(colour);
    painter->drawPolygon(points, 3);
}

void CMarlWindowsStyle::PrimitiveDrawing::checkIndicator(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                         QPainter *painter, const QWidget *widget,
                                                         const QString &role)
{
    State state;
    bool on;
    if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
        // A view item's check box never shows the hover look.
        state = item->state & ~State_MouseOver;
        // Checked, or marked on by state, counts as on; partial checks count as off otherwise.
        on = item->checkState == Qt::Checked || (item->state & State_On);
    } else if (qstyleoption_cast<const QStyleOptionButton *>(option)) {
        state = option->state;
        on = option->state & State_On;
    } else {
        // Options that are neither view items nor buttons draw nothing.
        return;
    }
    const QPixmap *family =
        role == QLatin1String("checkbox.special") ? style.m_checkBoxSpecial : style.m_checkBox;
    // A read-only check box is drawn as enabled and without hover, at 40 percent opacity. This
    // applies only to the exact role "checkbox".
    if (role == QLatin1String("checkbox") && boolProperty(widget, "readOnly")) {
        state = (state | State_Enabled) & ~State_MouseOver;
        painter->setOpacity(kReadOnlyOpacity);
    }
    // The proxy makes the disabled look come from a proxy style when one is set.
    painter->drawPixmap(option->rect, indicatorPixmap(style.proxy(), family, option, state & State_Enabled, on,
                                                      state & State_MouseOver));
}

void CMarlWindowsStyle::PrimitiveDrawing::radioIndicator(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                         QPainter *painter, const QString &role)
{
    // Without a button option nothing is drawn.
    if (!qstyleoption_cast<const QStyleOptionButton *>(option))
        return;
    // Only the exact role "radiobutton" uses the first family; every other role uses the second.
    const QPixmap *family = role == QLatin1String("radiobutton") ? style.m_radioButton : style.m_radioButtonV2;
    const State state = option->state;
    painter->drawPixmap(option->rect, indicatorPixmap(style.proxy(), family, option, state & State_Enabled,
                                                      state & State_On, state & State_MouseOver));
}

bool CMarlWindowsStyle::PrimitiveDrawing::toolTipFrame(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                       QPainter *painter, const QString &role)
{
    const QRect &r = option->rect;
    if (role == QLatin1String("tooltip")) {
        // The plain tooltip stretches its picture between the tooltip border widths.
        const BorderWidths b = style.borderWidths(kToolTipBorders);
        drawBorderPixmap(painter, style.m_toolTip, r, b.left, b.top, b.right, b.bottom);
        return true;
    }
    if (role == QLatin1String("tooltip.restore")) {
        const BorderWidths b = style.borderWidths(kRestoreToolTipBorders);
        const bool rightToLeft = option->direction == Qt::RightToLeft;
        // In a right-to-left option the left and right border widths are swapped, matching the
        // mirrored picture.
        drawBorderPixmap(painter, layoutMirroredPixmap(style.m_restoreArrow), r, rightToLeft ? b.right : b.left,
                         b.top, rightToLeft ? b.left : b.right, b.bottom);
        return true;
    }
    if (role == QLatin1String("tooltip.textfield")) {
        arrowToolTip(style, option, painter);
        return true;
    }
    // Other roles go to the base style.
    return false;
}

// The panel of an arrow tooltip with its arrow on one edge: the arrow's
// place is cut out of the panel picture, then the arrow is drawn there.
void CMarlWindowsStyle::PrimitiveDrawing::arrowToolTip(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                       QPainter *painter)
{
    const auto *arrowOption = marlstyleoption_cast<CMarlStyleOptionArrowToolTip>(option);
    if (!arrowOption)
        return;
    // The values index m_toolTipArrows.
    enum { ArrowUp, ArrowDown, ArrowRight, ArrowLeft };
    const QRect &r = option->rect;
    const Qt::Alignment alignment = arrowOption->arrowAlignment;
    const bool vertical = arrowOption->arrowOrientation == Qt::Vertical;
    int arrow;
    // Vertical arrows point up when aligned to the top and down otherwise; horizontal arrows point
    // left when aligned left and right otherwise.
    if (vertical)
        arrow = (alignment & Qt::AlignTop) ? ArrowUp : ArrowDown;
    else
        arrow = (alignment & Qt::AlignLeft) ? ArrowLeft : ArrowRight;
    // The size comes from the up or left picture and serves both directions of that orientation.
    QRect a = style.m_toolTipArrows[vertical ? ArrowUp : ArrowLeft].rect();
    const BorderWidths b = style.borderWidths(kArrowedToolTipBorders);
    const int gap = style.m_arrowMargin;

    // Along its edge the arrow is centred or keeps the margin and the border
    // from the edge's end; across, it sits at the tooltip's edge.
    const bool left = alignment.testFlag(Qt::AlignLeft);
    const bool top = alignment.testFlag(Qt::AlignTop);
    if (vertical) {
        // Example: edges 0 and 199, arrow 16 wide, gap 4, left border 10: left-aligned gives 14.
        // Right-aligned with a right border of 10 gives 199 - 14 - 16 + 1 = 170.
        a.moveLeft(placeBetween(r.left(), r.right(), a.width(), alignment.testFlag(Qt::AlignHCenter), left,
                                gap + b.left, gap + b.right));
        // Across the edge, the arrow sits at the top when aligned top and otherwise ends on the
        // bottom row.
        a.moveTop(placeBetween(r.top(), r.bottom(), a.height(), false, top, 0, 0));
    } else {
        a.moveTop(placeBetween(r.top(), r.bottom(), a.height(), alignment.testFlag(Qt::AlignVCenter), top,
                               gap + b.top, gap + b.bottom));
        a.moveLeft(placeBetween(r.left(), r.right(), a.width(), false, left, 0, 0));
    }

    {
        const PainterStateSaver saver(painter);
        // The arrow's rectangle is cut out of the clip, so the panel does not show beneath the
        // arrow.
        painter->setClipRegion(QRegion(r).subtracted(QRegion(a)), Qt::IntersectClip);
        drawBorderPixmap(painter, style.m_toolTipArrowed, r, b.left, b.top, b.right, b.bottom);
    }
    // Drawn after the saver has restored the clip, so the arrow is not cut out.
    painter->drawPixmap(a, style.m_toolTipArrows[arrow]);
}

// Left piece, middle, pointer in the centre, middle again, right piece.
void CMarlWindowsStyle::PrimitiveDrawing::actionToolTip(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                        QPainter *painter)
{
    enum { Left, Middle, Right, Pointer };
    const QPixmap *pieces = style.m_actionToolTip;
    // The pointer is centred on the option rectangle; the other pieces are placed from x 0.
    QRect pointer(QPoint(0, 0), logicalSize(pieces[Pointer]));
    pointer.moveCenter(option->rect.center());
    const QSize leftSize = logicalSize(pieces[Left]);
    const int middleHeight = logicalSize(pieces[Middle]).height();
    const QRect left(QPoint(0, 0), leftSize);
    // Example: a left piece 10 wide and a pointer at x 50 to 61 give middles at 10 to 49 and 62 to
    // 101, with the right piece from 102.
    const QRect firstMiddle(QPoint(left.right() + 1, 0), QPoint(pointer.left() - 1, middleHeight - 1));
    const QRect secondMiddle(pointer.right() + 1, 0, firstMiddle.width(), middleHeight);
    const QRect right(QPoint(secondMiddle.right() + 1, 0), logicalSize(pieces[Right]));
    painter->drawPixmap(pointer, pieces[Pointer]);
    painter->drawPixmap(left, pieces[Left]);
    // When the rectangle is too narrow for any middle, both middles are skipped and the pieces
    // butt together.
    if (firstMiddle.width() > 0) {
        painter->drawPixmap(firstMiddle, pieces[Middle]);
        painter->drawPixmap(secondMiddle, pieces[Middle]);
    }
    painter->drawPixmap(right, pieces[Right]);
}

void CMarlWindowsStyle::PrimitiveDrawing::listPopupItem(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                        QPainter *painter, const QWidget *widget)
{
    const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
    if (!item)
        return;
    // Disabled items use the disabled colours and items in an inactive window the inactive ones;
    // all others use the active colours.
    QPalette::ColorGroup group = QPalette::Active;
    if (!(item->state & State_Enabled))
        group = QPalette::Disabled;
    else if (!(item->state & State_Active))
        group = QPalette::Inactive;

    const bool selected = item->state & State_Selected;
    QRect highlight = item->rect;
    // With showDecorationSelected and a selected or focused item, the whole rectangle is
    // highlighted. Otherwise the background brush is painted, and a selected item highlights only
    // its text rectangle.
    if (!item->showDecorationSelected || !(item->state & (State_Selected | State_HasFocus))) {
        if (item->backgroundBrush.style() != Qt::NoBrush) {
            painter->setBrushOrigin(item->rect.topLeft());
            painter->fillRect(item->rect, item->backgroundBrush);
        }
        if (!selected)
            return;
        highlight = style.proxy()->subElementRect(SE_ItemViewItemText, item, widget);
    }
    painter->fillRect(highlight, item->palette.brush(group, QPalette::Highlight));
}

void CMarlWindowsStyle::PrimitiveDrawing::popupPanel(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                     QPainter *painter, const QString &role)
{
    if (role.endsWith(QLatin1String("toast"))) {
        // The toast picture keeps 40-pixel sides and 46-pixel top and bottom.
        drawBorderPixmap(painter, style.m_toastBackground, option->rect, 40, 46, 40, 46);
        return;
    }
    const auto *popup = marlstyleoption_cast<CMarlStyleOptionPopup>(option);
    if (!popup)
        return;
    // A popup option without a pixmap gets the recipient popup picture with 28-pixel borders;
    // otherwise the option's own pixmap and borders are used.
    if (popup->pixmap.isNull())
        drawBorderPixmap(painter, style.m_recipientPopup, option->rect, 28, 28, 28, 28);
    else
        drawBorderPixmap(painter, popup->pixmap, option->rect, popup->borderLeft, popup->borderTop,
                         popup->borderRight, popup->borderBottom);
}

void CMarlWindowsStyle::PrimitiveDrawing::homePanel(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                    QPainter *painter, const QString &role)
{
    if (role.endsWith(QLatin1String("homewidget"))) {
        drawBorderPixmap(painter, style.m_homeBackground, option->rect, 18, 20, 18, 22);
        // The hover picture is drawn over the normal one, not instead of it.
        if (option->state & State_MouseOver)
            drawBorderPixmap(painter, style.m_homeBackgroundHover, option->rect, 18, 20, 18, 22);
    } else if (role.endsWith(QLatin1String("notifywidget"))) {
        notifyPanel(option->rect, painter);
    }
}

// A pale blue gradient panel with cut corners and a rounded outline.
void CMarlWindowsStyle::PrimitiveDrawing::notifyPanel(const QRect &r, QPainter *painter)
{
    // Two rectangles inset differently make a region whose corners are cut away.
    QRegion cutCorners(fromEdges(r.left() + 1, r.top() + 3, r.right() - 1, r.bottom() - 3));
    cutCorners += fromEdges(r.left() + 3, r.top() + 1, r.right() - 3, r.bottom() - 1);
    const QRect inside = fromEdges(r.left() + 2, r.top() + 2, r.right() - 2, r.bottom() - 2);
    QLinearGradient gradient(inside.topLeft(), inside.bottomLeft());
    gradient.setColorAt(0.0, Qt::white);
    gradient.setColorAt(0.649, QColor(252, 254, 255));
    gradient.setColorAt(0.65, QColor(251, 254, 255));
    gradient.setColorAt(1.0, QColor(243, 250, 255));
    {
        const PainterStateSaver saver(painter);
        painter->setClipRegion(cutCorners, Qt::IntersectClip);
        // The gradient runs top to bottom over the inner rectangle and is clipped to the
        // cut-corner region.
        painter->fillRect(inside, gradient);
    }
    painter->setPen(QPen(QColor(194, 231, 255), 1));
    // A one-pixel rounded outline in light blue.
    painter->drawRoundedRect(fromEdges(r.left() + 1, r.top() + 1, r.right() - 2, r.bottom() - 2), 5, 5);
}

void CMarlWindowsStyle::PrimitiveDrawing::tintedLineEditPanel(const CMarlWindowsStyle &style,
                                                              const QStyleOption *option, QPainter *painter,
                                                              const QWidget *widget)
{
    const auto *frameOption = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (!frameOption)
        return;
    // The normal panel is drawn first, through the proxy; only then is the tint added.
    style.proxy()->drawPrimitive(PE_PanelLineEdit, frameOption, painter, widget);
    // Only features exactly equal to Flat get the tint, so Flat combined with any other flag does
    // not.
    if (frameOption->features != QStyleOptionFrame::Flat)
        return;
    const QRect &r = option->rect;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QColor(245, 238, 238, 221));
    painter->setPen(QPen(QColor(162, 134, 133), 1.0));
    // The antialiased rounded panel sits two pixels inside the top and left edges and three inside
    // the right and bottom edges.
    painter->drawRoundedRect(fromEdges(r.left() + 2, r.top() + 2, r.right() - 3, r.bottom() - 3), 4, 4);
}
