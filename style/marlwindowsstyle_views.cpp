// Control drawing by role, second half: progress bars, menu items and the
// menu bar, tool-button labels, tabs, the size grip, splitters, combo-box
// labels, tool bars, the item list's rows and the list widget's frame.

#include "style/marlwindowsstyle.h"
#include "style/marlwindowsstyle_drawing_p.h"

#include "widgets/marlstylevalues.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QRegion>
#include <QSplitter>
#include <QStyleOption>

#include <algorithm>

using namespace marldrawing;

namespace {

// Progress bar pictures, in the order of the style's list.
enum ProgressPicture { BarBackground = 3, BarFill = 4, BarFillCap = 5, BarBusy = 6 };
// The bar's ends keep their shape; its middle stretches.
constexpr int kBarBorder = 8;
// The busy stripes leave this much of the fill free at the top and bottom.
constexpr int kBusyInset = 5;
// When the bar is not enabled, the painter's opacity is set to this value before the track is
// drawn, so the track, fill, cap and stripes all come out at half strength.
constexpr qreal kDisabledBarOpacity = 0.5;

// Menu items: width of the check area and its distance from the item's
// edge, the sub-menu arrow's distance from the edge, the label's margin.
constexpr int kCheckAreaWidth = 12;
// Distance of the check area from the item's trailing edge: from the right edge left to right,
// from the left edge right to left.
constexpr int kCheckAreaInset = 5;
// The sub-menu arrow sits this far in from the same trailing edge as the check area.
constexpr int kSubMenuArrowInset = 7;
// The label rectangle is inset by this many pixels on both its left and right sides.
constexpr int kMenuLabelMargin = 5;
// Applied to the whole menu-bar item while no window is active, so the bar looks dimmed.
constexpr qreal kInactiveMenuBarOpacity = 0.5;

// Item-list rows: padding of the text inside the style's text rectangle,
// and the inset of the separator line.
constexpr int kItemListTextPadding = 4;
// The separator line stops this many pixels short of each end of the row.
constexpr int kItemListSeparatorInset = 3;

// Rows of the list widget's frame that have rounded corners.
constexpr int kRoundedFrameRows = 4;
// Depth of the drop shadow under a tab's icon.
constexpr int kTabIconShadow = 5;

// The icon's picture with a soft shadow falling right and down by
// kTabIconShadow pixels, on a transparent picture that much larger.
QPixmap shadowedPixmap(const QPixmap &pixmap)
{
    // The result is built from this size, so the shadow adds exactly kTabIconShadow pixels to each
    // dimension.
    const QSize size = logicalSize(pixmap);
    // Premultiplied ARGB gives the SourceIn fill below a per-pixel alpha to work with.
    QImage silhouette = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&silhouette);
        // SourceIn keeps only where the icon has coverage, so the fill turns the icon into a faint
        // black silhouette of its own shape.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(silhouette.rect(), QColor(0, 0, 0, 40));
    }
    // The picture grows by the shadow depth in each direction, so the copy drawn at offset 5 still
    // fits. For example, a 16×16 icon becomes 21×21.
    QPixmap result(size + QSize(kTabIconShadow, kTabIconShadow));
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Copies land at offsets 5, 4, 3, 2 and 1 and pile up. A pixel near the icon is covered by
    // several translucent copies, while one at the far edge gets only the offset-5 copy, so the
    // shadow fades outward.
    for (int offset = kTabIconShadow; offset > 0; --offset)
        painter.drawImage(QRect(QPoint(offset, offset), size), silhouette);
    // The icon goes on last, at the origin, so no silhouette darkens it.
    painter.drawPixmap(QRect(QPoint(0, 0), size), pixmap);
    return result;
}

} // namespace

// Draws the controls this half handles by element and role. Returning true means the element has
// been painted. Returning false leaves the caller to draw it some other way, which happens for
// unknown elements, unmatched roles and some mismatched option types.
bool CMarlWindowsStyle::ViewDrawing::draw(const CMarlWindowsStyle &style, ControlElement element,
                                          const QStyleOption *option, QPainter *painter, const QWidget *widget,
                                          const QString &role)
{
    // Only the size grip and the tool bar read this rectangle directly.
    const QRect &r = option->rect;
    switch (element) {
    case CE_ProgressBar:
        // Whether this counts as handled depends on the role; see progressBar.
        return progressBar(style, option, painter, widget, role);
    case CE_MenuItem:
        // Reported as handled even when the option is not a menu-item option; in that case
        // menuItem simply returns without drawing.
        menuItem(style, option, painter, widget, role);
        return true;
    case CE_MenuBarItem:
        menuBarItem(style, option, painter, widget);
        return true;
    case CE_MenuBarEmptyArea:
        menuBarEmptyArea(style, option, painter);
        return true;
    case CE_ToolButtonLabel: {
        const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
        // Only tool buttons with the "button.bridge" role get the bridge label. Other tool buttons
        // fall through to the caller's drawing.
        if (!button || role != QLatin1String("button.bridge"))
            return false;
        bridgeButtonLabel(style, button, painter);
        return true;
    }
    case CE_TabBarTab: {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (!tab)
            return false;
        // The shape goes first so that the label and icon paint over it.
        style.proxy()->drawControl(CE_TabBarTabShape, tab, painter, widget);
        if (tab->icon.isNull()) {
            style.proxy()->drawControl(CE_TabBarTabLabel, tab, painter, widget);
        } else {
            // A copy, so the caller's option keeps its original icon and size.
            QStyleOptionTab shadowed = *tab;
            // The pixmap is taken at the tab's icon size, in the icon mode matching the tab's
            // state, before the shadow is added.
            shadowed.icon = QIcon(shadowedPixmap(tab->icon.pixmap(tab->iconSize, iconMode(tab->state))));
            // The icon size grows by the shadow depth so the label's layout makes room for the
            // larger shadowed picture.
            shadowed.iconSize = tab->iconSize + QSize(kTabIconShadow, kTabIconShadow);
            style.proxy()->drawControl(CE_TabBarTabLabel, &shadowed, painter, widget);
        }
        return true;
    }
    case CE_TabBarTabShape: {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (!tab)
            return false;
        tabShape(style, tab, painter);
        return true;
    }
    case CE_SizeGrip:
        // The size-grip picture is drawn at its own size from the top-left corner, not stretched
        // to the rectangle.
        painter->drawPixmap(r.topLeft(), style.m_sizeGrip);
        return true;
    case CE_Splitter:
        // splitter draws nothing unless the widget is a QSplitter, but the element is still
        // reported as handled.
        splitter(style, option, painter, widget, role);
        return true;
    case CE_ComboBoxLabel: {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (!combo)
            return false;
        // The text goes where the combo box's edit field would be.
        const QRect textRect = style.proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
        // Text that is too long is cut at the right with an ellipsis to fit the field's width.
        const QString text = combo->fontMetrics.elidedText(combo->currentText, Qt::ElideRight, textRect.width());
        painter->setPen(combo->palette.color(QPalette::WindowText));
        // With QPalette::NoRole, drawItemText keeps the WindowText pen set just above.
        style.proxy()->drawItemText(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, combo->palette,
                                    combo->state & State_Enabled, text, QPalette::NoRole);
        return true;
    }
    case CE_ToolBar:
        painter->setPen(style.colorTableEntry(kOutlineColour));
        // The tool-bar picture is scaled to cover the whole rectangle.
        painter->drawPixmap(r, style.m_toolBar);
        return true;
    case CE_ItemViewItem: {
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        // Rows of any other view, or options of another type, are left to the caller.
        if (!item || role != QLatin1String("itemlist.view"))
            return false;
        itemListRow(style, item, painter, widget);
        return true;
    }
    case CE_ShapedFrame:
        // Only list widgets with a frame option get the part-rounded outline.
        if (role != QLatin1String("listwidget") || !qstyleoption_cast<const QStyleOptionFrame *>(option))
            return false;
        listWidgetFrame(option, painter);
        return true;
    default:
        return false;
    }
}

// Picks one of three progress-bar looks by role. For each of these roles it returns true even when
// the option is not a progress-bar option and nothing is drawn, so no fallback paints such a bar.
// Any other role returns false.
bool CMarlWindowsStyle::ViewDrawing::progressBar(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                 QPainter *painter, const QWidget *widget, const QString &role)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (role == QLatin1String("progressbar")) {
        if (bar)
            barProgress(style, bar, painter, widget);
        return true;
    }
    if (role == QLatin1String("progressbar.music.player")) {
        if (bar)
            musicProgress(style, bar, painter);
        return true;
    }
    if (role == QLatin1String("progressbar.videos")) {
        if (bar)
            videoProgress(style, bar, painter, widget);
        return true;
    }
    return false;
}

// The track, the fill up to the progress with a cap that rounds its end,
// and, while the bar is busy or has no range, stripes moving over the fill.
void CMarlWindowsStyle::ViewDrawing::barProgress(const CMarlWindowsStyle &style, const QStyleOptionProgressBar *bar,
                                                 QPainter *painter, const QWidget *widget)
{
    // Busy comes only from the style's own option subtype; a plain Qt option never counts as busy.
    const auto *marlBar = marlstyleoption_cast<CMarlStyleOptionProgressBar>(bar);
    const bool busy = marlBar && marlBar->busy;
    // A minimum and maximum both of zero mark a bar with no range, which always shows the stripes.
    const bool rangeLess = bar->minimum == 0 && bar->maximum == 0;
    const bool rightToLeft = bar->direction == Qt::RightToLeft;
    // The bar's place as the style's own metrics answer it, past any proxy.
    const QRect b = style.CMarlWindowsStyle::subElementRect(SE_ProgressBarContents, bar, widget);

    if (!(bar->state & State_Enabled))
        painter->setOpacity(kDisabledBarOpacity);
    // Borders of 8 on the left and right and 0 on top and bottom: the picture stretches only
    // horizontally and keeps the shape of its ends.
    drawBorderPixmap(painter, style.m_progressBar[BarBackground], b, kBarBorder, 0, kBarBorder, 0);

    const qreal fraction = progressFraction(bar->minimum, bar->maximum, bar->progress);
    // The fill's width is truncated to whole pixels. For example, a 200-pixel bar at fraction
    // 0.375 gets a 75-pixel fill.
    QRect fill(b.left(), b.top(), int(b.width() * fraction), b.height());
    if (rightToLeft)
        fill.moveRight(b.right());
    if (!fill.isEmpty()) {
        // The full fill picture is stretched over the whole bar and clipped to the filled part.
        // Its look then stays fixed as progress changes instead of being squeezed into the fill's
        // width.
        painter->setClipRect(fill);
        drawBorderPixmap(painter, style.m_progressBar[BarFill], b, kBarBorder, 0, kBarBorder, 0);
    }

    // Rounded corners of the bar, stepped one pixel a row.
    QRegion rounded(fromEdges(b.left() + 3, b.top() + 7, b.right() - 3, b.bottom() - 7));
    // The four inner spans each step one pixel inward and taller, and the full-height span starts
    // 7 in. This cuts each corner into a staircase.
    rounded += fromEdges(b.left() + 4, b.top() + 6, b.right() - 4, b.bottom() - 6);
    rounded += fromEdges(b.left() + 5, b.top() + 5, b.right() - 5, b.bottom() - 5);
    rounded += fromEdges(b.left() + 6, b.top() + 4, b.right() - 6, b.bottom() - 4);
    rounded += fromEdges(b.left() + 7, b.top(), b.right() - 7, b.bottom());
    // This replaces the fill clip, so the cap and stripes are limited by the bar's rounded
    // outline, not by the fill rectangle.
    painter->setClipRegion(rounded);
    if (fill.isEmpty())
        return;

    const QPixmap cap = layoutMirroredPixmap(style.m_progressBar[BarFillCap]);
    const int capWidth = logicalSize(cap).width();
    // The cap sits just past the fill's end. For example, a fill from x=10 to 84 puts the cap at
    // 85 left to right; right to left, it ends one pixel before the fill's left edge.
    painter->drawPixmap(rightToLeft ? fill.left() - capWidth : fill.right() + 1, fill.top(), cap);

    // Stripes show while the bar is busy and not yet full, or whenever it has no range.
    if (!((busy && fraction < 1.0) || rangeLess))
        return;
    const QPixmap &stripes = style.m_progressBar[BarBusy];
    const int period = logicalSize(stripes).width();
    // A zero-width stripe picture would make the modulo below divide by zero, so nothing is drawn.
    if (period <= 0)
        return;
    // The stripes start up to one period before the fill and move on as the
    // busy-animation counter advances.
    const int phase = ((style.m_busyFrame % period) + period) % period;
    // The stripe band spans the fill's width but stays kBusyInset pixels clear of its top and
    // bottom.
    QRect area = fromEdges(fill.left(), fill.top() + kBusyInset, fill.right(), fill.bottom() - kBusyInset);
    // Only the left edge moves, so the band still ends at the fill's far end. Left to right it
    // starts between 1 and period pixels before the fill, which keeps tiling continuous as the
    // phase shifts.
    area.setLeft(area.left() + (rightToLeft ? -phase : phase - period));
    painter->drawTiledPixmap(area, stripes);
}

void CMarlWindowsStyle::ViewDrawing::musicProgress(const CMarlWindowsStyle &style,
                                                   const QStyleOptionProgressBar *bar, QPainter *painter)
{
    const QPixmap &background = style.m_musicProgress[0];
    // The track spans the bar's full width and is as tall as the background picture.
    QRect track(0, 0, bar->rect.width(), logicalSize(background).height());
    // The track is centred in the bar, so a bar taller than the picture leaves space above and
    // below.
    track.moveCenter(bar->rect.center());
    painter->drawPixmap(track, background);
    // setWidth keeps the left edge, so the fill picture is stretched from the left over the
    // completed fraction of the track.
    track.setWidth(int(progressFraction(bar->minimum, bar->maximum, bar->progress) * track.width()));
    // A zero-width fill, such as at no progress, is skipped.
    if (track.width() > 0)
        painter->drawPixmap(track, style.m_musicProgress[1]);
}

// The video player's bar: its background, a slider groove filled up to the
// progress, and the text (a time, say) beside the groove.
void CMarlWindowsStyle::ViewDrawing::videoProgress(const CMarlWindowsStyle &style,
                                                   const QStyleOptionProgressBar *bar, QPainter *painter,
                                                   const QWidget *widget)
{
    const QRect &r = bar->rect;
    const BorderWidths b = style.borderWidths(11);
    // The background picture is stretched over the whole bar, keeping borders of the widths the
    // style returns.
    drawBorderPixmap(painter, style.m_videoPlayer[0], r, b.left, b.top, b.right, b.bottom);

    QStyleOptionSlider slider;
    // Only the base QStyleOption part (state, palette, direction, rect) is copied; the slider
    // fields are set one by one below.
    slider.QStyleOption::operator=(*bar);
    // The groove starts 10 pixels in from the left and ends 13 pixels in from the right.
    slider.rect = r.adjusted(10, 0, -13, 0);
    slider.subControls = SC_SliderGroove;
    slider.orientation = Qt::Horizontal;
    slider.minimum = bar->minimum;
    slider.maximum = bar->maximum;
    slider.sliderPosition = bar->progress;
    slider.sliderValue = bar->progress;

    QRect textRect;
    if (!bar->text.isEmpty()) {
        textRect = bar->fontMetrics.boundingRect(r, Qt::TextSingleLine, bar->text);
        // The groove is shortened by the text's width plus a 10-pixel gap. For example, a
        // 300-pixel bar has its groove ending at 286; 40-pixel text moves that end to 236 and puts
        // the text at 246 to 285.
        slider.rect.setRight(slider.rect.right() - (textRect.width() + 10));
        textRect.moveLeft(slider.rect.right() + 10);
        textRect.setTop(slider.rect.top());
        textRect.setBottom(slider.rect.bottom());
        // Everything is laid out left to right first, then mirrored for right to left, which puts
        // the text left of the groove.
        textRect = visualRect(bar->direction, r, textRect);
    }
    slider.rect = visualRect(bar->direction, r, slider.rect);
    // Drawn through the proxy, so the style's slider drawing paints only the groove up to
    // sliderPosition.
    style.proxy()->drawComplexControl(CC_Slider, &slider, painter, widget);
    if (!bar->text.isEmpty())
        style.proxy()->drawItemText(painter, textRect, Qt::AlignVCenter | Qt::AlignHCenter, bar->palette,
                                    bar->state & State_Enabled, bar->text, QPalette::WindowText);
}

void CMarlWindowsStyle::ViewDrawing::menuItem(const CMarlWindowsStyle &style, const QStyleOption *option,
                                              QPainter *painter, const QWidget *widget, const QString &role)
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Any other option type draws nothing.
    if (!item)
        return;
    const QPalette &palette = item->palette;
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const QRect &r = item->rect;
        painter->fillRect(r, palette.color(QPalette::Window));
        painter->setPen(palette.color(QPalette::Mid));
        // With an odd height the line sits just above the exact middle because of integer
        // division.
        const int middle = r.top() + r.height() / 2;
        painter->drawLine(r.left(), middle, r.right(), middle);
        return;
    }

    const bool selected = item->state & State_Selected;
    const bool enabled = item->state & State_Enabled;
    const bool rightToLeft = item->direction == Qt::RightToLeft;
    QRect itemRect = item->rect;
    bool shortcutHidden = false;
    // For plain menus, a widget property controls both the item's extent and the shortcut's
    // visibility. Without the property, the rectangle is unchanged and shortcuts show.
    if (role == QLatin1String("menu") && widget) {
        const QVariant visible = widget->property("shortcutsVisible");
        if (visible.isValid()) {
            // The item reaches to one pixel inside the menu's right edge, whatever width the
            // option's own rect had.
            itemRect.setRight(item->menuRect.right() - 1);
            shortcutHidden = !visible.toBool();
        }
    }

    // A disabled item that the mouse rests on is not highlighted, even when
    // the keyboard selected it.
    bool highlighted = selected;
    // A null mouse position means none has been recorded, and the keyboard selection then
    // highlights as usual.
    if (selected && !enabled && !style.m_menuMousePos.isNull()) {
        // Without a widget the stored global position cannot be mapped, so (0, 0) is tested
        // instead.
        const QPoint mouse = widget ? widget->mapFromGlobal(style.m_menuMousePos) : QPoint(0, 0);
        if (itemRect.contains(mouse))
            highlighted = false;
    }
    if (highlighted) {
        painter->fillRect(itemRect, palette.color(QPalette::Highlight));
        // A disabled highlighted item keeps the current pen, since the label and shortcut below
        // draw with NoRole and use whatever pen is set.
        if (enabled)
            painter->setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        painter->fillRect(itemRect, palette.color(QPalette::Window));
    }

    QRect textRect = itemRect;
    // The check area is reserved for every item of a menu that has any checkable item, so all
    // labels end at the same place.
    if (item->menuHasCheckableItems) {
        QRect check(0, itemRect.top(), kCheckAreaWidth, itemRect.height());
        if (rightToLeft) {
            check.moveLeft(itemRect.left() + kCheckAreaInset);
            textRect.setLeft(textRect.left() + kCheckAreaWidth);
        } else {
            // Left to right, the check area sits at the right. For example, with an item from 0 to
            // 199, the check spans 183 to 194 and the text ends at 187.
            check.moveRight(itemRect.right() - kCheckAreaInset);
            textRect.setRight(textRect.right() - kCheckAreaWidth);
        }
        if (item->checked) {
            QStyleOptionMenuItem mark = *item;
            mark.rect = check;
            // The mark's colour follows selection, not highlighting, so a disabled but selected
            // item still gets HighlightedText.
            mark.palette.setColor(QPalette::Text,
                                  palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
            style.proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &mark, painter, widget);
        }
    }

    QRect arrowRect;
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        enum { ArrowNormal = 0, ArrowSelected = 1, ArrowDisabled = 3 };
        // Disabled takes precedence over selected when choosing the arrow picture.
        const int index = !enabled ? ArrowDisabled : (selected ? ArrowSelected : ArrowNormal);
        const QPixmap arrow = layoutMirroredPixmap(style.m_menuArrows[index]);
        const QSize size = logicalSize(arrow);
        // The arrow is centred vertically in the item at its own picture size.
        arrowRect = QRect(0, itemRect.top() + (itemRect.height() - size.height()) / 2, size.width(), size.height());
        if (rightToLeft)
            arrowRect.moveLeft(itemRect.left() + kSubMenuArrowInset);
        else
            arrowRect.moveRight(itemRect.right() - kSubMenuArrowInset);
        painter->drawPixmap(arrowRect, arrow);
    }

    // "Label\tShortcut": the label left, the shortcut right.
    const QStringList parts = item->text.split(QLatin1Char('\t'));
    QString label = parts.value(0);
    const QString shortcut = parts.size() >= 2 ? parts.constLast() : QString();
    // In a combo box's sub-menu, the label must stop at the arrow and is elided to fit. arrowRect
    // is valid only for sub-menu items.
    if (role == QLatin1String("menu.combobox") && boolProperty(widget, "subMenu")) {
        if (arrowRect.isValid()) {
            if (rightToLeft)
                textRect.setLeft(arrowRect.right());
            else
                textRect.setRight(arrowRect.left());
        }
        label = item->fontMetrics.elidedText(label, Qt::ElideRight, textRect.width());
    }

    const int flags = labelTextFlags(style.proxy(), item, widget);
    painter->setFont(item->font);
    const QRect labelRect = fromEdges(textRect.left() + kMenuLabelMargin, textRect.top(),
                                      textRect.right() - kMenuLabelMargin, textRect.bottom());
    // The label and the shortcut share one rectangle, aligned to opposite sides.
    style.proxy()->drawItemText(painter, labelRect, flags | Qt::AlignLeft, palette, enabled, label,
                                QPalette::NoRole);
    if (!shortcut.isEmpty() && !shortcutHidden)
        style.proxy()->drawItemText(painter, labelRect, flags | Qt::AlignRight, palette, enabled, shortcut,
                                    QPalette::NoRole);
}

void CMarlWindowsStyle::ViewDrawing::menuBarItem(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                 QPainter *painter, const QWidget *widget)
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    // When no window is active, the whole item is drawn at half opacity.
    const bool active = hasActiveWindow();
    if (!active)
        painter->setOpacity(kInactiveMenuBarOpacity);
    const QRect &r = item->rect;
    // A pressed item always shows as sunken; a merely selected one only while a window is active.
    const bool sunken = (item->state & State_Sunken) || ((item->state & State_Selected) && active);
    if (sunken) {
        const QColor green = style.colorTableEntry(kGreenColour);
        // The fill starts two rows down, and a line one pixel shorter at each end fills row top+1.
        // This leaves the top corners one pixel cut.
        painter->fillRect(fromEdges(r.left(), r.top() + 2, r.right(), r.bottom()), green);
        painter->setPen(green);
        painter->drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        painter->setPen(Qt::white);
    } else {
        painter->setPen(style.colorTableEntry(kMenuBarTextColour));
    }
    int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
    // Mnemonic underlines are hidden unless the style hint asks for them.
    if (!style.proxy()->styleHint(SH_UnderlineShortcut, item, widget))
        flags |= Qt::TextHideMnemonic;
    // The text moves down 2 pixels, matching the fill that starts 2 rows below the top.
    style.proxy()->drawItemText(painter, r.translated(0, 2), flags, item->palette, item->state & State_Enabled,
                                item->text, QPalette::NoRole);
}

void CMarlWindowsStyle::ViewDrawing::menuBarEmptyArea(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                      QPainter *painter)
{
    const QRect &r = option->rect;
    // The title picture reaches up over the bar's first row, which the
    // clip of the empty area may leave out.
    QRegion region = painter->hasClipping() ? painter->clipRegion() : QRegion(r);
    // Only the top row of r is added to the existing clip, or to r itself when there was none.
    region += QRect(r.left(), r.top(), r.width(), 1);
    painter->setClipRegion(region);
    // The three pieces of the main frame's top picture are spread across the empty area by
    // drawHorizontalSlices.
    style.drawHorizontalSlices(painter, r, style.m_mainFrameTop[0], style.m_mainFrameTop[1],
                               style.m_mainFrameTop[2]);
}

// The bridge's buttons: the icon above, the text in a strip along the
// bottom, fading where it does not fit.
void CMarlWindowsStyle::ViewDrawing::bridgeButtonLabel(const CMarlWindowsStyle &style,
                                                       const QStyleOptionToolButton *button, QPainter *painter)
{
    const QRect &r = button->rect;
    const int fontHeight = button->fontMetrics.height();
    // The strip is one font height tall and ends 3 pixels above the button's bottom. For example,
    // with a bottom at 63 and a font height of 14, it covers rows 47 to 60.
    const QRect strip(r.left(), r.bottom() - 3 - fontHeight + 1, r.width(), fontHeight);
    // The icon is never requested larger than the button itself.
    const QPixmap pixmap = button->icon.pixmap(button->iconSize.boundedTo(r.size()), iconMode(button->state),
                                               iconState(button->state));
    // The icon area runs from top+5 to the bottom after the 3-pixel shift, and the icon is centred
    // in it at its own size.
    const QRect area = fromEdges(r.left(), r.top() + 2, r.right(), r.bottom() - 3).translated(0, 3);
    QRect iconRect(QPoint(0, 0), logicalSize(pixmap));
    iconRect.moveCenter(area.center());
    painter->drawPixmap(iconRect, pixmap);
    if (!(button->state & State_On))
        painter->setPen(button->palette.color(QPalette::Inactive, QPalette::WindowText));
    // Any opacity left by earlier drawing is reset, so the text paints at full strength.
    painter->setOpacity(1.0);
    style.drawFadingText(painter, strip, Qt::AlignCenter, button->palette, button->state & State_Enabled,
                         button->text, true, true, QPalette::NoRole);
}

void CMarlWindowsStyle::ViewDrawing::tabShape(const CMarlWindowsStyle &style, const QStyleOptionTab *tab,
                                              QPainter *painter)
{
    const bool rightToLeft = tab->direction == Qt::RightToLeft;
    // The selected and unselected tabs use different pictures.
    QPixmap picture = (tab->state & State_Selected) ? style.m_tabSelected : style.m_tabUnselected;
    if (rightToLeft)
        picture = mirroredPixmap(picture);
    QRect target = tab->rect;
    const bool first =
        tab->position == QStyleOptionTab::Beginning || tab->position == QStyleOptionTab::OnlyOneTab;
    if (first && !rightToLeft)
        target.setLeft(target.left() - 1);
    // Borders of 9 on the left, top and right and none at the bottom: the lower part of the
    // picture stretches to the tab's height.
    drawBorderPixmap(painter, picture, target, 9, 9, 9, 0);
}

void CMarlWindowsStyle::ViewDrawing::splitter(const CMarlWindowsStyle &style, const QStyleOption *option,
                                              QPainter *painter, const QWidget *widget, const QString &role)
{
    // The handle paints with its splitter as the widget; anything else has
    // no handle to draw.
    if (!qobject_cast<const QSplitter *>(widget))
        return;
    const QRect &r = option->rect;
    if (role == QLatin1String("window.main.splitter") || role == QLatin1String("splitter")) {
        painter->setPen(QColor(219, 219, 221));
        // A one-pixel line at the handle's horizontal centre, using integer division. For example,
        // a handle spanning x 100 to 105 gets its line at 102.
        const int x = (r.left() + r.right()) / 2;
        painter->drawLine(x, r.top(), x, r.bottom());
    } else if (role == QLatin1String("navigation.splitter")) {
        // The carousel handle picture is stretched over the whole handle.
        painter->drawPixmap(r, style.m_carouselHandle);
    } else {
        painter->setPen((option->state & State_Horizontal) ? style.colorTableEntry(kOutlineColour)
                                                           : QColor(235, 235, 236));
        // Calling the base class directly skips this style's own drawControl and the proxy, so
        // this path cannot route back into the role handling here.
        style.CMarlCommonStyle::drawControl(CE_Splitter, option, painter, widget);
    }
}

// One row of the item list: alternating background, a separator above, the
// selection, a check box at the left, a delete icon at the right and the
// elided text between them.
void CMarlWindowsStyle::ViewDrawing::itemListRow(const CMarlWindowsStyle &style, const QStyleOptionViewItem *item,
                                                 QPainter *painter, const QWidget *widget)
{
    // Null when the option is not the style's own row subtype, so every use of row below checks it
    // first.
    const auto *row = marlstyleoption_cast<CMarlStyleOptionItemListRow>(item);
    const QRect &r = item->rect;
    // Intersecting with the existing clip keeps the row's drawing inside both the row and whatever
    // clip the painter already had.
    painter->setClipRect(r, Qt::IntersectClip);

    // The check box, the delete icon and the text where the style's own
    // metrics put them, past any proxy.
    const QRect check = style.CMarlWindowsStyle::subElementRect(SE_ItemViewItemCheckIndicator, item, widget);
    const QRect remove = style.CMarlWindowsStyle::subElementRect(SE_MarlItemDeleteIconRect, item, widget);
    // The text keeps kItemListTextPadding pixels clear of each side of its rectangle.
    const QRect text = style.CMarlWindowsStyle::subElementRect(SE_ItemViewItemText, item, widget)
                           .adjusted(kItemListTextPadding, 0, -kItemListTextPadding, 0);

    const auto *view = qobject_cast<const QAbstractItemView *>(widget);
    // Even rows (0, 2, 4, …) get the alternate background, and only when the view asks for
    // alternating colours.
    if (view && view->alternatingRowColors() && item->index.row() % 2 == 0)
        painter->fillRect(r, item->palette.brush(QPalette::AlternateBase));
    // The first row never gets a separator, even when it asks for one.
    if (row && row->separatorAbove && item->index.row() != 0) {
        painter->setPen(style.colorTableEntry(kSeparatorColour));
        painter->drawLine(r.left() + kItemListSeparatorInset, r.top(), r.right() - kItemListSeparatorInset, r.top());
    }
    // The item panel goes over the background and separator, so a selected row's panel covers
    // both.
    style.proxy()->drawPrimitive(PE_PanelItemViewItem, item, painter, widget);

    const bool enabled = item->state & State_Enabled;
    if (check.isValid()) {
        QStyleOptionButton box;
        box.QStyleOption::operator=(*item);
        box.rect = check;
        // The box takes hover only from its own hover flag, not from the row's, and never shows
        // focus.
        box.state &= ~(State_HasFocus | State_MouseOver);
        if (row && row->checkIndicatorHovered)
            box.state |= State_MouseOver;
        // Only Qt::Checked turns the box on; partially checked rows draw as off.
        box.state |= item->checkState == Qt::Checked ? State_On : State_Off;
        style.proxy()->drawPrimitive(PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }
    if (remove.isValid()) {
        QIcon::Mode mode = QIcon::Normal;
        // Disabled wins over hover when choosing the delete icon's mode.
        if (!enabled)
            mode = QIcon::Disabled;
        else if (row && row->deleteIconHovered)
            mode = QIcon::Active;
        style.proxy()->standardIcon(SP_MarlDelete, item, widget).paint(painter, remove, Qt::AlignCenter, mode);
    }

    QPalette::ColorGroup group = QPalette::Disabled;
    if (enabled)
        group = (item->state & State_Active) ? QPalette::Active : QPalette::Inactive;
    const bool selected = item->state & State_Selected;
    if (!item->text.isEmpty()) {
        // A selected row being edited uses the normal text colour instead of the highlighted one.
        const bool highlightedText = selected && !(item->state & State_Editing);
        painter->setPen(item->palette.color(group, highlightedText ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(item->font);
        const QString elided =
            item->fontMetrics.elidedText(item->text, Qt::ElideRight, text.width() - remove.width());
        style.proxy()->drawItemText(painter, text, int(item->displayAlignment), item->palette, enabled, elided,
                                    QPalette::NoRole);
    }
    if (item->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*item);
        // Unlike the rectangles above, the focus rectangle is asked through the proxy.
        focus.rect = style.proxy()->subElementRect(SE_ItemViewItemFocusRect, item, widget);
        focus.state |= State_KeyboardFocusChange | State_Item;
        // The focus frame is told the colour behind it: the highlight for a selected row,
        // otherwise the window colour.
        focus.backgroundColor = item->palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style.proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

// An outline with rounded top corners and square bottom corners.
void CMarlWindowsStyle::ViewDrawing::listWidgetFrame(const QStyleOption *option, QPainter *painter)
{
    const QRect &r = option->rect;
    // Shrinking by one pixel keeps the one-pixel pen's right and bottom edges inside r.
    const QRect outline = r.adjusted(0, 0, -1, -1);
    painter->setPen(QPen(option->palette.color(QPalette::Mid), 1));
    painter->setBrush(Qt::NoBrush);
    {
        // The saver restores the clip after the rounded part, so the next clip does not intersect
        // with it.
        const PainterStateSaver saver(painter);
        painter->setClipRect(QRect(r.left(), r.top(), r.width(), kRoundedFrameRows), Qt::IntersectClip);
        // Only the top kRoundedFrameRows rows of the rounded rectangle show, giving the rounded
        // top corners.
        painter->drawRoundedRect(outline, 4, 4);
    }
    // Below those rows, a plain rectangle gives the sides and square bottom corners; its top edge
    // is clipped away.
    painter->setClipRect(QRect(r.left(), r.top() + kRoundedFrameRows, r.width(), r.height() - kRoundedFrameRows),
                         Qt::IntersectClip);
    painter->drawRect(outline);
}
