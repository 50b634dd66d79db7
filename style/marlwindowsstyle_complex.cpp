// Complex controls by role: title bars, tool buttons (among them the caption
// buttons), combo boxes, scroll bars and sliders, with the sub-control
// rectangles that differ from the toolkit's Windows style.

#include "style/marlwindowsstyle.h"
#include "style/marlwindowsstyle_drawing_p.h"

#include "widgets/marlstylevalues.h"

#include <QPainter>
#include <QSlider>
#include <QStyleOption>
#include <QTransform>

#include <algorithm>
#include <climits>

using namespace marldrawing;

namespace {

// Key into the dialog title pictures, used as the fallback picture for dialog title bars and for
// secondary windows that are neither wizards nor settings; if the table lacks it, the fallback is
// a null pixmap.
const char kFallbackDialogColour[] = "Yellow";
// The title pictures' ends keep their shape; the middle stretches.
constexpr int kTitleBorder = 18;
// Borders of the scroll-bar pictures along the bar, and how far the slider
// picture reaches under the arrow buttons at both ends.
constexpr int kScrollBarBorder = 9;
// The scrollBar drawing grows the slider rectangle by this many pixels at both ends along the bar,
// so the slider picture runs under the arrow buttons.
constexpr int kScrollBarSliderOverlap = 8;
// Borders of the slider groove pictures along the groove.
constexpr int kGrooveBorder = 5;
// Room between a slider's end icon and its groove.
constexpr int kSliderIconGap = 2;
// Where the system-menu icon sits relative to the Windows style's place.
constexpr QPoint kSysMenuOffset(4, 2);
// Set on the painter only while the application has no active window; the painter-state saver in
// drawComplexControl undoes it after the button.
constexpr qreal kInactiveCaptionOpacity = 0.5;
// A disabled combo box keeps the normal picture and is drawn at this opacity instead of having a
// picture of its own.
constexpr qreal kDisabledComboBoxOpacity = 0.5;

// A null pixmap for a null widget, an unset property or a value that qvariant_cast cannot turn
// into a pixmap, so callers need only test isNull.
QPixmap pixmapProperty(const QWidget *widget, const char *name)
{
    if (!widget)
        return QPixmap();
    const QVariant value = widget->property(name);
    return value.isValid() ? qvariant_cast<QPixmap>(value) : QPixmap();
}

// A slider's end icons, read from the widget's properties.
struct SliderIcons
{
    // Both sizes stay default-constructed, and so invalid, when the widget has no such icon;
    // sliderRect reserves room only for a valid size.
    QSize minimum;
    QSize maximum;

    // Reads the widget's "minimumIcon" and "maximumIcon" properties once and keeps only their
    // logical sizes.
    explicit SliderIcons(const QWidget *widget)
    {
        const QPixmap minimumIcon = pixmapProperty(widget, "minimumIcon");
        const QPixmap maximumIcon = pixmapProperty(widget, "maximumIcon");
        if (!minimumIcon.isNull())
            minimum = logicalSize(minimumIcon);
        if (!maximumIcon.isNull())
            maximum = logicalSize(maximumIcon);
    }
};

} // namespace

// Static helpers that take the style by reference, so they can read its protected pictures and
// tables while drawing stays const.
struct CMarlWindowsStyle::ComplexDrawing
{
    // Returns true when the control was drawn here; false sends drawComplexControl on to the
    // common style.
    static bool draw(const CMarlWindowsStyle &style, ComplexControl control, const QStyleOptionComplex *option,
                     QPainter *painter, const QWidget *widget, const QString &role);

    static void titleBar(const CMarlWindowsStyle &style, const QStyleOptionComplex *option, QPainter *painter,
                         const QWidget *widget, const QString &role);
    static bool toolButton(const CMarlWindowsStyle &style, const QStyleOptionToolButton *button, QPainter *painter,
                           const QWidget *widget, const QString &role);
    static void captionButton(const QStyleOptionToolButton *button, QPainter *painter, const QWidget *widget,
                              const QStyle *style);
    static void pushLikeToolButton(const CMarlWindowsStyle &style, const QStyleOptionToolButton *button,
                                   QPainter *painter, const QWidget *widget, const QString &role);
    static void comboBox(const CMarlWindowsStyle &style, const QStyleOptionComplex *option, QPainter *painter,
                         const QWidget *widget);
    static bool scrollBar(const CMarlWindowsStyle &style, const QStyleOptionComplex *option, QPainter *painter,
                          const QWidget *widget, const QString &role);
    static void slider(const CMarlWindowsStyle &style, const QStyleOptionComplex *option, QPainter *painter,
                       const QWidget *widget, const QString &role);
    static void sliderTicks(const CMarlWindowsStyle &style, const QStyleOptionSlider *slider, QPainter *painter,
                            const QWidget *widget);

    static QRect miniScrollBarRect(const CMarlWindowsStyle &style, const QStyleOptionSlider *bar,
                                   SubControl subControl, const QWidget *widget);
    static QRect sliderRect(const CMarlWindowsStyle &style, const QStyleOptionSlider *slider, SubControl subControl,
                            const QWidget *widget, const QRect &windowsRect);
};

// The role is looked up once per call and handed to every helper, so all helpers agree on which
// role branch applies.
void CMarlWindowsStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    if (option && painter) {
        bool handled;
        {
            // Saving in an inner scope restores opacity and other painter changes before
            // returning, and before the common style draws anything if this style declined.
            const PainterStateSaver saver(painter);
            handled = ComplexDrawing::draw(*this, control, option, painter, widget, styleRole(widget));
        }
        // A null option or painter also ends here, in the common style, without trying the drawing
        // above.
        if (handled)
            return;
    }
    CMarlCommonStyle::drawComplexControl(control, option, painter, widget);
}

bool CMarlWindowsStyle::ComplexDrawing::draw(const CMarlWindowsStyle &style, ComplexControl control,
                                             const QStyleOptionComplex *option, QPainter *painter,
                                             const QWidget *widget, const QString &role)
{
    switch (control) {
    // Always handled: a title bar whose role matches no branch draws nothing, and the common style
    // does not draw it either.
    case CC_TitleBar:
        titleBar(style, option, painter, widget, role);
        return true;
    case CC_ToolButton:
        // A tool-button option that fails the cast still counts as handled and draws nothing.
        if (const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option))
            return toolButton(style, button, painter, widget, role);
        return true;
    case CC_ComboBox:
        comboBox(style, option, painter, widget);
        return true;
    case CC_ScrollBar:
        // Only the two scroll-bar roles are handled; every other scroll bar is drawn by the common
        // style.
        return scrollBar(style, option, painter, widget, role);
    case CC_Slider:
        slider(style, option, painter, widget, role);
        return true;
    default:
        return false;
    }
}

void CMarlWindowsStyle::ComplexDrawing::titleBar(const CMarlWindowsStyle &style, const QStyleOptionComplex *option,
                                                 QPainter *painter, const QWidget *widget, const QString &role)
{
    const auto *title = qstyleoption_cast<const QStyleOptionTitleBar *>(option);
    if (!title)
        return;
    const QRect &r = title->rect;
    // Looked up before the branches because both the secondary-window and the dialog branches fall
    // back to it.
    const QPixmap yellow = style.m_dialogTops.value(QLatin1String(kFallbackDialogColour));
    // A substring test, so any role containing this text takes this branch before the dialog test
    // below.
    if (role.contains(QLatin1String("window.secondary"))) {
        QPixmap picture = yellow;
        if (role.endsWith(QLatin1String("Wizard")))
            picture = style.m_wizardTop;
        else if (role.endsWith(QLatin1String("Settings")))
            picture = style.m_tabViewTop;
        // Only this branch skips a null picture; the dialog branch always draws whatever the
        // lookup returned.
        if (!picture.isNull())
            drawBorderPixmap(painter, picture, r, kTitleBorder, 0, kTitleBorder, 0);
    } else if (role.contains(QLatin1String("window.dialog.titleBar"))) {
        // The colour word follows the role's last ".".
        const QString colour = role.mid(role.lastIndexOf(QLatin1Char('.')) + 1);
        const QPixmap picture = style.m_dialogTops.value(colour, yellow);
        drawBorderPixmap(painter, picture, r, kTitleBorder, 0, kTitleBorder, 0);
    } else if (role == QLatin1String("window.main.titleBar") || role == QLatin1String("window.main")) {
        style.drawHorizontalSlices(painter, r, style.m_mainFrameTop[0], style.m_mainFrameTop[1],
                                   style.m_mainFrameTop[2]);
        // The icon needs both the requested sub-control and the window's system-menu flag; its
        // place comes through the proxy, so the offset that subControlRect adds applies here.
        if ((title->subControls & SC_TitleBarSysMenu) && (title->titleBarFlags & Qt::WindowSystemMenuHint)) {
            const QRect menu = style.proxy()->subControlRect(CC_TitleBar, title, SC_TitleBarSysMenu, widget);
            painter->drawPixmap(menu.topLeft(), style.m_titleBarIcon);
        }
    }
}

bool CMarlWindowsStyle::ComplexDrawing::toolButton(const CMarlWindowsStyle &style,
                                                   const QStyleOptionToolButton *button, QPainter *painter,
                                                   const QWidget *widget, const QString &role)
{
    // Caption buttons are recognised by the role's ending, whatever precedes it.
    if (role.endsWith(QLatin1String("Window.toolButton"))) {
        captionButton(button, painter, widget, style.proxy());
        return true;
    }
    // The info-pane button draws only its icon, centred at its logical size, with no frame; the
    // mode and state follow the button state.
    if (role == QLatin1String("toolbutton.infopane")) {
        const QPixmap pixmap =
            button->icon.pixmap(button->iconSize, iconMode(button->state), iconState(button->state));
        painter->drawPixmap(centredRect(logicalSize(pixmap), button->rect), pixmap);
        return true;
    }
    // These three roles are drawn through the push-button drawing instead of the tool-button
    // drawing.
    if (role == QLatin1String("button.gradient.Tool") || role == QLatin1String("toolbutton.icononly")
        || role == QLatin1String("toolbutton.actiontooltip")) {
        pushLikeToolButton(style, button, painter, widget, role);
        return true;
    }
    // Any other role leaves the tool button to the common style.
    return false;
}

// The caption buttons show their state icons: the hover image under the
// mouse, the pressed image while pressed, all faded while the application
// has no active window.
void CMarlWindowsStyle::ComplexDrawing::captionButton(const QStyleOptionToolButton *button, QPainter *painter,
                                                      const QWidget *widget, const QStyle *style)
{
    // A copy, so the state and icon can change without altering the caller's option.
    QStyleOptionToolButton copy = *button;
    if (!hasActiveWindow())
        painter->setOpacity(kInactiveCaptionOpacity);
    // Pictures change only under the mouse: a pressed button that the mouse has left shows its
    // plain icon.
    if (copy.state & State_MouseOver) {
        QIcon::Mode mode = QIcon::Active;
        // Pressed wins over hover; Sunken is cleared so the label is not drawn in its pressed form
        // on top of the pressed picture.
        if (copy.state & State_Sunken) {
            mode = QIcon::Selected;
            copy.state &= ~State_Sunken;
        }
        // The icon is rebuilt so that its Normal mode holds the hover or pressed pictures for both
        // the off and on states, which the label then draws as if normal.
        QIcon replaced;
        for (const QIcon::State state : {QIcon::Off, QIcon::On})
            replaced.addPixmap(button->icon.pixmap(button->iconSize, mode, state), QIcon::Normal, state);
        copy.icon = replaced;
    }
    // Drawn through the proxy that toolButton handed in, so a style wrapping this one still draws
    // the label.
    style->drawControl(CE_ToolButtonLabel, &copy, painter, widget);
}

// Tool buttons drawn as push buttons: the gradient tool button with its
// bevel, the icon-only and action-tooltip buttons as a bare label.
void CMarlWindowsStyle::ComplexDrawing::pushLikeToolButton(const CMarlWindowsStyle &style,
                                                           const QStyleOptionToolButton *button, QPainter *painter,
                                                           const QWidget *widget, const QString &role)
{
    const QStyle *proxy = style.proxy();
    // With a widget, initFrom supplies state, palette and direction; without one, the generic part
    // of the tool-button option is copied. The rectangle is set from the button just after, either
    // way.
    QStyleOptionButton push;
    if (widget)
        push.initFrom(widget);
    else
        push.QStyleOption::operator=(*button);
    push.rect = button->rect;
    push.icon = button->icon;
    push.iconSize = button->iconSize;
    // Icon-only buttons leave the text empty, so the push-button label draws just the icon.
    if (button->toolButtonStyle != Qt::ToolButtonIconOnly)
        push.text = button->text;
    // Only adds flags: hover, pressed and checked from the tool button join whatever state the
    // widget supplied.
    push.state |= button->state & (State_MouseOver | State_Sunken | State_On);

    if (role == QLatin1String("button.gradient.Tool")) {
        // Bevel first, then the label over it, moved one pixel down inside the push-button
        // contents rectangle.
        proxy->drawControl(CE_PushButtonBevel, &push, painter, widget);
        QStyleOptionButton label = push;
        label.rect = proxy->subElementRect(SE_PushButtonContents, &push, widget).translated(0, 1);
        proxy->drawControl(CE_PushButtonLabel, &label, painter, widget);
        // The focus rectangle is taken from a copy one pixel taller at the bottom.
        if (push.state & State_HasFocus) {
            QStyleOptionButton extended = push;
            extended.rect = button->rect.adjusted(0, 0, 0, 1);
            QStyleOptionFocusRect focus;
            // The focus option takes the generic fields of the push option; only its rectangle is
            // replaced.
            focus.QStyleOption::operator=(push);
            focus.rect = proxy->subElementRect(SE_PushButtonFocusRect, &extended, widget);
            proxy->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    } else {
        // The bare-label roles never show a pressed label, even while the button is held.
        push.state &= ~State_Sunken;
        proxy->drawControl(CE_PushButtonLabel, &push, painter, widget);
        if (push.state & State_HasFocus) {
            // Here the focus rectangle keeps the whole button rectangle copied from the push
            // option.
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(push);
            proxy->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }

    if (button->features & QStyleOptionToolButton::Arrow) {
        // Down is the default, so a down arrow and no arrow type both draw the down indicator.
        PrimitiveElement arrow = PE_IndicatorArrowDown;
        switch (button->arrowType) {
        case Qt::RightArrow:
            arrow = PE_IndicatorArrowRight;
            break;
        case Qt::LeftArrow:
            arrow = PE_IndicatorArrowLeft;
            break;
        case Qt::UpArrow:
            arrow = PE_IndicatorArrowUp;
            break;
        default:
            break;
        }
        QStyleOptionToolButton copy = *button;
        // The arrow is drawn in the button's main sub-control rectangle from the proxy, over the
        // label.
        copy.rect = proxy->subControlRect(CC_ToolButton, button, SC_ToolButton, widget);
        proxy->drawPrimitive(arrow, &copy, painter, widget);
    }
    // A menu part gets the drop-down indicator in its own sub-control rectangle, after the arrow.
    if (button->subControls & SC_ToolButtonMenu) {
        QStyleOptionToolButton copy = *button;
        copy.rect = proxy->subControlRect(CC_ToolButton, button, SC_ToolButtonMenu, widget);
        proxy->drawPrimitive(PE_IndicatorButtonDropDown, &copy, painter, widget);
    }
}

void CMarlWindowsStyle::ComplexDrawing::comboBox(const CMarlWindowsStyle &style, const QStyleOptionComplex *option,
                                                 QPainter *painter, const QWidget *widget)
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo)
        return;
    const QRect frame = style.proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxFrame, widget);
    // Indexes into the three combo-box pictures.
    enum { ComboNormal, ComboPressed, ComboHover };
    int index = ComboNormal;
    // Checked in order: disabled, then selected as pressed, then hover; a disabled combo box never
    // shows the pressed or hover picture.
    if (!(combo->state & State_Enabled))
        painter->setOpacity(kDisabledComboBoxOpacity);
    else if (combo->state & State_Selected)
        index = ComboPressed;
    else if (combo->state & State_MouseOver)
        index = ComboHover;
    const BorderWidths b = style.borderWidths(kComboBoxBorders);
    const bool rightToLeft = combo->direction == Qt::RightToLeft;
    // For a right-to-left combo box the left and right border widths trade places; top and bottom
    // stay.
    drawBorderPixmap(painter, layoutMirroredPixmap(style.m_comboBox[index]), frame, rightToLeft ? b.right : b.left,
                     b.top, rightToLeft ? b.left : b.right, b.bottom);
}

bool CMarlWindowsStyle::ComplexDrawing::scrollBar(const CMarlWindowsStyle &style, const QStyleOptionComplex *option,
                                                  QPainter *painter, const QWidget *widget, const QString &role)
{
    // Exact role matches; any other role, or an option that is not a slider option, returns false
    // to the common style.
    const bool full = role == QLatin1String("scrollbar");
    const bool mini = role == QLatin1String("scrollbar.mini");
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if ((!full && !mini) || !bar)
        return false;
    const QStyle *proxy = style.proxy();
    const QRect &r = bar->rect;
    // Every orientation other than horizontal is treated as vertical.
    const bool vertical = bar->orientation != Qt::Horizontal;
    // Borders lie along the bar only: a horizontal bar gets left and right borders of 9 and none
    // top and bottom; a vertical bar the reverse.
    const int along = vertical ? 0 : kScrollBarBorder;
    const int across = vertical ? kScrollBarBorder : 0;
    // The base colour is filled first and the pictures are drawn over it.
    painter->fillRect(r, bar->palette.color(QPalette::Base));

    // Taken through the proxy, so a mini bar gets the rectangle from miniScrollBarRect.
    const QRect slider = proxy->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // Mini bars have one background and one slider picture per orientation, index 0 horizontal and
    // 1 vertical, with no states and no arrow buttons.
    if (mini) {
        drawBorderPixmap(painter, style.m_miniScrollBarBackgrounds[vertical ? 1 : 0], r, along, across, along,
                         across);
        drawBorderPixmap(painter, style.m_miniScrollBarSliders[vertical ? 1 : 0], slider, along, across, along,
                         across);
        return true;
    }

    // Only the active part follows hover and pressed; a disabled bar shows
    // every part disabled.
    const int stateIndex = pictureStateIndex(bar->state);
    const int baseIndex = (bar->state & State_Enabled) ? StateNormal : StateDisabled;
    // For example, while the slider is pressed the slider picture takes the pressed state and both
    // buttons the normal one; on a disabled bar every part takes the disabled one.
    auto partIndex = [&](SubControl part) { return (bar->activeSubControls & part) ? stateIndex : baseIndex; };
    // Each picture array holds the horizontal states first and the vertical states after them, so
    // a vertical bar's state index is offset by ScrollBarStates.
    const int family = vertical ? ScrollBarStates : 0;
    // The background follows the bar's own state, not the active part.
    drawBorderPixmap(painter, style.m_scrollBarBackgrounds[family + stateIndex], r, along, across, along, across);
    // The slider picture is drawn over the grown rectangle, covering kScrollBarSliderOverlap
    // pixels under each arrow button.
    const QRect extended = vertical ? slider.adjusted(0, -kScrollBarSliderOverlap, 0, kScrollBarSliderOverlap)
                                    : slider.adjusted(-kScrollBarSliderOverlap, 0, kScrollBarSliderOverlap, 0);
    drawBorderPixmap(painter, style.m_scrollBarSliders[family + partIndex(SC_ScrollBarSlider)], extended, along,
                     across, along, across);
    // Buttons: left, right, up, down.
    const int subLine = (vertical ? 2 : 0) * ScrollBarStates;
    const int addLine = (vertical ? 3 : 1) * ScrollBarStates;
    // Each button picture is drawn into its sub-control rectangle from the proxy.
    painter->drawPixmap(proxy->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget),
                        style.m_scrollBarButtons[subLine + partIndex(SC_ScrollBarSubLine)]);
    painter->drawPixmap(proxy->subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget),
                        style.m_scrollBarButtons[addLine + partIndex(SC_ScrollBarAddLine)]);
    return true;
}

void CMarlWindowsStyle::ComplexDrawing::slider(const CMarlWindowsStyle &style, const QStyleOptionComplex *option,
                                               QPainter *painter, const QWidget *widget, const QString &role)
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!slider)
        return;
    const QStyle *proxy = style.proxy();
    const bool horizontal = slider->orientation == Qt::Horizontal;
    // Groove and handle share this base index, so a disabled slider shows the disabled pictures.
    const int baseIndex = (slider->state & State_Enabled) ? StateNormal : StateDisabled;

    // The groove picture, turned upright for a vertical slider, centred
    // across the groove rectangle.
    QRect groove = proxy->subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    QPixmap groovePicture = style.m_sliderGroove[baseIndex];
    int left = kGrooveBorder, top = 0, right = kGrooveBorder, bottom = 0;
    if (horizontal) {
        // Centres the picture's height: a groove 20 high with a picture 6 high gives an inset of
        // 7, leaving 6; with 21 the integer division leaves 7.
        const int inset = (groove.height() - logicalSize(groovePicture).height()) / 2;
        groove.adjust(0, inset, 0, -inset);
    } else {
        // Rotated upright, with the borders swapped so the 5-pixel ends lie at top and bottom;
        // left and right become 0.
        groovePicture = groovePicture.transformed(QTransform().rotate(90));
        std::swap(left, top);
        std::swap(right, bottom);
        const int inset = (groove.width() - logicalSize(groovePicture).width()) / 2;
        groove.adjust(inset, 0, -inset, 0);
    }
    // The groove rectangle, now centred, is reused below for the video fill.
    drawBorderPixmap(painter, groovePicture, groove, left, top, right, bottom);

    if (slider->subControls & SC_SliderTickmarks)
        sliderTicks(style, slider, painter, widget);

    // Only the active handle follows hover or press; otherwise it takes the normal or disabled
    // picture.
    const int handleIndex =
        (slider->activeSubControls & SC_SliderHandle) ? pictureStateIndex(slider->state) : baseIndex;
    const QRect handle = proxy->subControlRect(CC_Slider, slider, SC_SliderHandle, widget);

    const int minimum = slider->minimum;
    const int maximum = slider->maximum;
    const int value = slider->sliderValue;
    // The fill is drawn only for the video progress role, and only once the value has passed the
    // minimum.
    if (role == QLatin1String("progressbar.videos") && minimum < value) {
        QRect fill(groove.topLeft(),
                   QSize(int(progressFraction(minimum, maximum, value) * groove.width()), groove.height()));
        // Right to left, the fill is anchored at the groove's right edge instead of its left.
        if (slider->direction == Qt::RightToLeft)
            fill.moveRight(groove.right());
        const QPixmap &fillPicture = style.m_sliderGrooveFill;
        const QSize pictureSize = logicalSize(fillPicture);
        // Only a horizontal groove can take this branch, since a vertical one has left and right
        // borders of 0.
        if (fill.width() < left + right) {
            // Too short for both ends: only the leading end of the picture.
            const int sourceLeft = slider->direction == Qt::RightToLeft ? pictureSize.width() - fill.width() : 0;
            painter->drawPixmap(fill, fillPicture, QRect(sourceLeft, 0, fill.width(), pictureSize.height()));
        } else {
            drawBorderPixmap(painter, fillPicture, fill, left, top, right, bottom);
        }
    }

    if (slider->subControls & SC_SliderHandle) {
        const QPixmap &picture = style.m_sliderHandle[handleIndex];
        const QSize size = logicalSize(picture);
        // Centres the picture at its own size; a picture larger than the handle rectangle gives
        // negative margins and grows the target.
        const int dx = (handle.width() - size.width()) / 2;
        const int dy = (handle.height() - size.height()) / 2;
        painter->drawPixmap(handle.adjusted(dx, dy, -dx, -dy), picture);
    }

    // The focus option copies the slider option's generic fields and takes its rectangle from
    // SE_SliderFocusRect.
    if (slider->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*slider);
        focus.rect = proxy->subElementRect(SE_SliderFocusRect, slider, widget);
        proxy->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }

    // End icons: the maximum at the right (top), the minimum at the left
    // (bottom), each centred across the slider.
    const QRect &r = slider->rect;
    const QPixmap maximumIcon = pixmapProperty(widget, "maximumIcon");
    const QPixmap minimumIcon = pixmapProperty(widget, "minimumIcon");
    if (!maximumIcon.isNull()) {
        // Each icon is centred in the whole slider rectangle, then moved to its end; sliderRect
        // reserves matching room before and after the groove.
        QRect place = centredRect(logicalSize(maximumIcon), r);
        if (horizontal)
            place.moveRight(r.right());
        else
            place.moveTop(r.top());
        painter->drawPixmap(place, maximumIcon);
    }
    if (!minimumIcon.isNull()) {
        QRect place = centredRect(logicalSize(minimumIcon), r);
        if (horizontal)
            place.moveLeft(r.left());
        else
            place.moveBottom(r.bottom());
        painter->drawPixmap(place, minimumIcon);
    }
}

void CMarlWindowsStyle::ComplexDrawing::sliderTicks(const CMarlWindowsStyle &style, const QStyleOptionSlider *slider,
                                                    QPainter *painter, const QWidget *widget)
{
    const QStyle *proxy = style.proxy();
    const bool horizontal = slider->orientation == Qt::Horizontal;
    // Offset and thickness go through the proxy; the handle length below calls this class's
    // pixelMetric directly, skipping any proxy.
    const int offset = proxy->pixelMetric(PM_SliderTickmarkOffset, slider, widget);
    const int thickness = proxy->pixelMetric(PM_SliderControlThickness, slider, widget);
    const int length = style.CMarlWindowsStyle::pixelMetric(PM_SliderLength, slider, widget);
    // The handle's travel: the slider's length along its orientation minus the handle length.
    const int available = (horizontal ? slider->rect.width() : slider->rect.height()) - length;
    const int minimum = slider->minimum;
    const int maximum = slider->maximum;

    // Without a tick interval, the single step is used, unless its ticks would lie less than 3
    // pixels apart, in which case the page step is used.
    int interval = slider->tickInterval;
    if (interval < 1) {
        interval = slider->singleStep;
        if (sliderPositionFromValue(minimum, maximum, interval, available)
                - sliderPositionFromValue(minimum, maximum, 0, available)
            < 3)
            interval = slider->pageStep;
    }
    // A step of 0 or below would never reach the maximum.
    if (interval < 1)
        interval = 1;

    // 1 when ticks are drawn on both sides; it moves each tick one pixel further from the groove.
    const int both = (slider->tickPosition & QSlider::TicksAbove) && (slider->tickPosition & QSlider::TicksBelow);
    painter->setPen(slider->palette.color(QPalette::Dark));
    // A 64-bit counter, so adding the interval near INT_MAX cannot wrap and loop forever.
    for (qint64 x = minimum; x <= maximum; x += interval) {
        // The first tick and the last one, at or past the maximum, are 4 pixels long; the rest are
        // 3.
        const int tick = (x == minimum || x >= maximum) ? 4 : 3;
        // Adding half the handle length puts each tick under the handle's centre at that value;
        // upsideDown is not applied.
        const int p = sliderPositionFromValue(minimum, maximum, int(x), available, false) + length / 2;
        if (slider->tickPosition & QSlider::TicksAbove) {
            // Above ticks run away from the groove: with offset 8 and ticks on both sides, start
            // is 6 and the line runs from 6 to 2 (or to 1 for an end tick).
            const int start = offset - both - 1;
            if (horizontal)
                painter->drawLine(p, start, p, start - tick);
            else
                painter->drawLine(start, p, start - tick, p);
        }
        if (slider->tickPosition & QSlider::TicksBelow) {
            // Below ticks start just past the control's thickness and run outward by the tick
            // length.
            const int start = offset + thickness + both;
            if (horizontal)
                painter->drawLine(p, start, p, start + tick);
            else
                painter->drawLine(start, p, start + tick, p);
        }
    }
}

QRect CMarlWindowsStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                        SubControl subControl, const QWidget *widget) const
{
    // Computed first, because every sub-control not overridden below returns this rectangle
    // unchanged.
    const QRect windowsRect = CMarlCommonStyle::subControlRect(control, option, subControl, widget);
    if (!option)
        return windowsRect;
    const QRect &r = option->rect;
    switch (control) {
    case CC_ComboBox:
        switch (subControl) {
        case SC_ComboBoxListBoxPopup:
            // The popup list is 7 pixels narrower at each side and 3 pixels shorter.
            return windowsRect.adjusted(7, 0, -7, -3);
        case SC_ComboBoxFrame:
            // The frame is the whole combo-box rectangle, which the combo-box drawing fills with
            // its picture.
            return r;
        case SC_ComboBoxEditField:
            // Insets of 10 left, 3 top, 21 right and 5 bottom; for a rectangle 200 by 30 at the
            // origin the edges are 10, 3, 178 and 24. Right to left, visualRect mirrors them,
            // leaving the 21 pixels at the left.
            return visualRect(option->direction, r,
                              fromEdges(r.left() + 10, r.top() + 3, r.right() - 21, r.bottom() - 5));
        default:
            return windowsRect;
        }
    case CC_TitleBar:
        // The system-menu place is shifted by kSysMenuOffset; the title-bar drawing asks for it
        // through the proxy and so puts the icon there.
        if (subControl == SC_TitleBarSysMenu)
            return windowsRect.translated(kSysMenuOffset);
        return windowsRect;
    case CC_ScrollBar:
        // The mini geometry depends on the widget's role, not on the option alone.
        if (styleRole(widget) == QLatin1String("scrollbar.mini")) {
            if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
                return ComplexDrawing::miniScrollBarRect(*this, bar, subControl, widget);
        }
        return windowsRect;
    case CC_Slider:
        // Every slider sub-control goes to sliderRect, which changes only the groove and the
        // handle.
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option))
            return ComplexDrawing::sliderRect(*this, slider, subControl, widget, windowsRect);
        return windowsRect;
    default:
        return windowsRect;
    }
}

// The toolkit's scroll-bar geometry with arrow buttons of length 0: the
// groove is the whole bar and the slider moves over all of it.
QRect CMarlWindowsStyle::ComplexDrawing::miniScrollBarRect(const CMarlWindowsStyle &style,
                                                           const QStyleOptionSlider *bar, SubControl subControl,
                                                           const QWidget *widget)
{
    const QRect &r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    // The range is 64-bit, so extreme minimum and maximum values cannot overflow it.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int sliderLength = length;
    // Without a range the slider fills the bar.
    if (range > 0) {
        const qint64 whole = range + bar->pageStep;
        if (whole > 0)
            sliderLength = int(qint64(bar->pageStep) * length / whole);
        const int minimum = style.CMarlWindowsStyle::pixelMetric(PM_ScrollBarSliderMin, bar, widget);
        // Raised to the style's minimum slider length, which also replaces the computed length
        // when the range is over INT_MAX / 2.
        if (sliderLength < minimum || range > INT_MAX / 2)
            sliderLength = minimum;
        // Never longer than the bar, even when the minimum is larger.
        sliderLength = std::min(sliderLength, length);
    }
    // The slider's start runs over the bar length minus the slider length; in the example a
    // position at the maximum puts it at 75.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - sliderLength, bar->upsideDown);
    // Positions along the bar, from its start.
    auto span = [&](int from, int extent) {
        return horizontal ? QRect(r.left() + from, r.top(), extent, r.height())
                          : QRect(r.left(), r.top() + from, r.width(), extent);
    };
    QRect result;
    switch (subControl) {
    case SC_ScrollBarSubLine:
        // Both arrow buttons have zero length, at the bar's start and at its end.
        result = span(0, 0);
        break;
    case SC_ScrollBarAddLine:
        result = span(length, 0);
        break;
    case SC_ScrollBarSubPage:
        result = span(0, start);
        break;
    case SC_ScrollBarAddPage:
        // The add page runs from the slider's end to the bar's end, so both pages and the slider
        // together fill the bar.
        result = span(start + sliderLength, length - start - sliderLength);
        break;
    case SC_ScrollBarGroove:
        result = span(0, length);
        break;
    case SC_ScrollBarSlider:
        result = span(start, sliderLength);
        break;
    default:
        // Sub-controls other than those listed return an empty rectangle, without mirroring.
        return QRect();
    }
    // visualRect mirrors the result for a right-to-left bar.
    return visualRect(bar->direction, r, result);
}

// The groove and handle leave room for the end icons: the maximum icon at
// the right (at the top of a vertical slider, where the drawing puts it),
// the minimum icon at the left (at the bottom).
QRect CMarlWindowsStyle::ComplexDrawing::sliderRect(const CMarlWindowsStyle &style, const QStyleOptionSlider *slider,
                                                    SubControl subControl, const QWidget *widget,
                                                    const QRect &windowsRect)
{
    const QRect &r = slider->rect;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QStyle *proxy = style.proxy();
    // Only the icons' sizes are needed here; the slider drawing reads the pictures again itself.
    const SliderIcons icons(widget);
    // Room before and after the groove along the slider.
    int before;
    int after;
    // For a horizontal slider the minimum icon comes first (left) and the maximum last; for a
    // vertical one the maximum comes first (top). A 16-pixel-wide minimum icon with no maximum
    // gives before 18 and after 0.
    if (horizontal) {
        before = icons.minimum.isValid() ? icons.minimum.width() + kSliderIconGap : 0;
        after = icons.maximum.isValid() ? icons.maximum.width() + kSliderIconGap : 0;
    } else {
        before = icons.maximum.isValid() ? icons.maximum.height() + kSliderIconGap : 0;
        after = icons.minimum.isValid() ? icons.minimum.height() + kSliderIconGap : 0;
    }
    QRect result;
    switch (subControl) {
    case SC_SliderGroove: {
        const int offset = proxy->pixelMetric(PM_SliderTickmarkOffset, slider, widget);
        const int thickness = proxy->pixelMetric(PM_SliderControlThickness, slider, widget);
        // The groove sits at the tickmark offset with the control's thickness, then is shortened
        // by the room kept for the icons.
        result = horizontal ? QRect(r.left(), r.top() + offset, r.width(), thickness)
                            : QRect(r.left() + offset, r.top(), thickness, r.height());
        if (horizontal)
            result.adjust(before, 0, -after, 0);
        else
            result.adjust(0, before, 0, -after);
        break;
    }
    case SC_SliderHandle: {
        const int offset = proxy->pixelMetric(PM_SliderTickmarkOffset, slider, widget);
        const int thickness = proxy->pixelMetric(PM_SliderControlThickness, slider, widget);
        const int length = style.CMarlWindowsStyle::pixelMetric(PM_SliderLength, slider, widget);
        // The handle travels within the shortened span: width 200 with 18 kept at each end and a
        // handle 20 long leaves a span of 164, so the handle's left edge runs from 18 to 162 past
        // the slider's left.
        const int span = (horizontal ? r.width() : r.height()) - before - after;
        const int position = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                                     span - length, slider->upsideDown);
        result = horizontal ? QRect(r.left() + before + position, r.top() + offset, length, thickness)
                            : QRect(r.left() + offset, r.top() + before + position, thickness, length);
        break;
    }
    default:
        result = windowsRect;
        break;
    }
    return visualRect(slider->direction, r, result);
}
