// The style's measuring: pixel metrics, sizes from contents, sub-element
// rectangles, style hints and the window-frame masks, mostly taken from the
// sizes of the style's pictures. What is not answered here goes to the common
// style and from there to the toolkit's Windows style.

#include "style/marlwindowsstyle.h"

#include "style/marlshadowframe.h"
#include "style/marlwindowsstyle_drawing_p.h"

#include "widgets/marlstylevalues.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QRegion>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

using namespace marldrawing;

namespace {

// Indexes into the indicator picture rows (see the header's order).
constexpr int kIndicatorUncheckedRollover = 0;
constexpr int kIndicatorChecked = 3;

// Indexes of the state picture sets: the normal state comes first.
constexpr int kNormal = 0;

// Tooltip arrow pictures: up, down, right, left.
constexpr int kArrowUp = 0;
constexpr int kArrowLeft = 3;

// Action tooltip pictures: left, middle, right, pointer.
constexpr int kActionLeft = 0;
constexpr int kActionRight = 2;
constexpr int kActionPointer = 3;

// Progress bar pictures.
constexpr int kProgressBackground = 0;
constexpr int kProgressV2Background = 3;

// The orientation of a scroll bar: from its slider option, else from the
// widget itself.
bool isVerticalBar(const QStyleOption *option, const QWidget *widget)
{
    if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option))
        return slider->orientation == Qt::Vertical;
    if (const auto *bar = qobject_cast<const QAbstractSlider *>(widget))
        return bar->orientation() == Qt::Vertical;
    return false;
}

// The top of something of the height centred vertically in the rectangle.
int centredTop(const QRect &rect, int height)
{
    return rect.top() + rect.height() / 2 - height / 2;
}

// Adds the pixel rows first to last, each from column `from` to column `to`;
// spans that a small rectangle turns inside out add nothing.
void addRows(QRegion &region, int first, int last, int from, int to)
{
    if (first <= last && from <= to)
        region += fromEdges(from, first, to, last);
}

} // namespace

int CMarlWindowsStyle::scaled(int value) const
{
    // Truncated toward zero.
    return static_cast<int>(value * dpiScaleFactor());
}

// --- Pixel metrics -----------------------------------------------------------

int CMarlWindowsStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const QString role = styleRole(widget);
    switch (static_cast<uint>(metric)) {
    case PM_MenuButtonIndicator:
        return 13;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuBarVMargin:
    case PM_MdiSubWindowFrameWidth:
        return 0;
    case PM_DefaultFrameWidth:
        // The textedit frame width depends on the widget's backgroundVisible property: 6 when it
        // is set, 2 otherwise, so a visible background gets a wider frame.
        if (isRole(role, "textedit"))
            return boolProperty(widget, "backgroundVisible") ? 6 : 2;
        if (isRole(role, "lineeditor"))
            return 3;
        return 2;
    // Answered only for slider options whose role is scrollbar or scrollbar.mini; any other case
    // breaks to the common style. The vertical pictures start ScrollBarStates entries after the
    // horizontal ones, so a vertical bar's width comes from that second set, while mini bars keep
    // horizontal at index 0 and vertical at index 1.
    case PM_ScrollBarExtent:
        if (qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            const bool vertical = isVerticalBar(option, widget);
            if (isRole(role, "scrollbar"))
                return vertical ? m_scrollBarBackgrounds[ScrollBarStates + kNormal].width()
                                : m_scrollBarBackgrounds[kNormal].height();
            if (isRole(role, "scrollbar.mini"))
                return vertical ? m_miniScrollBarBackgrounds[1].width() : m_miniScrollBarBackgrounds[0].height();
        }
        break;
    // A normal bar's minimum is half a slider picture and a mini bar's is twice one. For example,
    // a 16-pixel picture gives 8 for a normal bar and 32 for a mini bar.
    case PM_ScrollBarSliderMin:
        // The slider pictures of the other orientation give the minimum.
        if (qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            const bool vertical = isVerticalBar(option, widget);
            if (isRole(role, "scrollbar"))
                return vertical ? m_scrollBarSliders[kNormal].height() / 2
                                : m_scrollBarSliders[ScrollBarStates + kNormal].width() / 2;
            if (isRole(role, "scrollbar.mini"))
                return vertical ? 2 * m_miniScrollBarSliders[0].height() : 2 * m_miniScrollBarSliders[1].width();
        }
        break;
    case PM_SliderLength:
        // One handle picture's width serves as the slider length whatever the slider's
        // orientation.
        return m_sliderHandle[kNormal].width();
    case PM_ProgressBarChunkWidth:
        return 1;
    case PM_TitleBarHeight:
        // Any role containing ".secondary" uses the wizard top picture unscaled; every other role
        // uses the second main-frame top picture, scaled to the display.
        if (role.contains(QLatin1String(".secondary")))
            return m_wizardTop.height();
        return scaled(m_mainFrameTop[1].height());
    case PM_MenuPanelWidth:
        return isRole(role, "menu.combobox") ? 0 : 1;
    case PM_MenuBarHMargin:
        return 15;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight: {
        // Both indicator dimensions come from the checked picture, so indicator metrics do not
        // change with the check state.
        const QPixmap &picture =
            isRole(role, "checkbox.special") ? m_checkBoxSpecial[kIndicatorChecked] : m_checkBox[kIndicatorChecked];
        return metric == PM_IndicatorWidth ? picture.width() : picture.height();
    }
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: {
        // Only the radiobutton role uses the first picture set; every other role, including an
        // empty one, is measured from the V2 set.
        const QPixmap &picture =
            isRole(role, "radiobutton") ? m_radioButton[kIndicatorChecked] : m_radioButtonV2[kIndicatorChecked];
        return metric == PM_ExclusiveIndicatorWidth ? picture.width() : picture.height();
    }
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
        return 16;
    case PM_CheckBoxLabelSpacing:
        return 12;
    case PM_SizeGripSize:
        return m_sizeGrip.width();

    case PM_MarlMainBottomBarHeight:
        // Scaled like the title bar, so the main window's top and bottom bars follow the same
        // display factor.
        return scaled(m_mainFrameBottom[0].height());
    case PM_MarlWaitAnimationFrameCount:
        return 8;
    case PM_MarlActionToolTipHeight:
        // The pointer picture alone sets the action tooltip's height.
        return m_actionToolTip[kActionPointer].height();
    case PM_MarlActionToolTipMinimumWidth:
        // The minimum width leaves out the middle picture (index 1) and adds only the pointer and
        // the two ends.
        return m_actionToolTip[kActionPointer].width() + m_actionToolTip[kActionRight].width()
             + m_actionToolTip[kActionLeft].width();
    case PM_MarlArrowOffset:
        // Without an arrow tooltip option this metric goes to the common style rather than
        // returning 0.
        if (marlstyleoption_cast<CMarlStyleOptionArrowToolTip>(option))
            return arrowOffset(option);
        break;
    case PM_MarlPaneHeaderHeight: {
        // For the language "ara" the header grows 4 pixels per script class, otherwise 2 per class
        // when the class is positive; the sum is scaled afterwards. For example, height 20 and
        // class 2 give 28 for Arabic and 24 otherwise, and 24 becomes 36 at a factor of 1.5.
        int height = m_paneHeader.height();
        if (m_language == QLatin1String("ara"))
            height += 4 * m_scriptClass;
        else if (m_scriptClass > 0)
            height += 2 * m_scriptClass;
        return scaled(height);
    }
    case PM_MarlProgressTextSpacing:
        return 7;
    case PM_MarlScriptSpacingLarge:
        // Both script spacings grow one for one with the script class: class 0 gives 11 and 10.
        return m_scriptClass + 11;
    case PM_MarlScriptSpacingSmall:
        return m_scriptClass + 10;
    case PM_MarlFixedExtent:
        return 41;
    case PM_MarlSplitterHoverHandleWidth:
        return m_hoverHandle.width();
    case PM_MarlLineEditIconMargin:
        return qobject_cast<const QLineEdit *>(widget) ? 5 : 2;
    case PM_MarlArrowToolTipMargin:
        // A vertical arrow gets 7 and a horizontal one 3; without an arrow option this falls back
        // to the same line-edit rule as the metric above.
        if (const auto *arrow = marlstyleoption_cast<CMarlStyleOptionArrowToolTip>(option))
            return arrow->arrowOrientation == Qt::Vertical ? 7 : 3;
        return qobject_cast<const QLineEdit *>(widget) ? 5 : 2;
    case PM_MarlIconLabelSpacing:
        return 12;
    case PM_MarlButtonIconSpacing:
        return role.startsWith(QLatin1String("button.secondary")) ? 4 : 10;
    case PM_MarlScrollBarButtonExtent:
        // Only a vertical normal bar reads the up-button set (third set). Mini bars have no
        // buttons. Every other case, including a horizontal bar and widgets of other roles, gets
        // the left button's width.
        if (isRole(role, "scrollbar") && isVerticalBar(option, widget))
            return m_scrollBarButtons[2 * ScrollBarStates + kNormal].height(); // up button
        if (isRole(role, "scrollbar.mini"))
            return 0;
        return m_scrollBarButtons[kNormal].width(); // left button
    default:
        break;
    }
    // Every case that breaks, and every metric not listed, is answered by the common style with
    // the same arguments.
    return CMarlCommonStyle::pixelMetric(metric, option, widget);
}

// Where the arrow tip of an arrow tooltip sits along its arrow edge, measured
// from the centre of that edge.
int CMarlWindowsStyle::arrowOffset(const QStyleOption *option) const
{
    const auto *arrow = marlstyleoption_cast<CMarlStyleOptionArrowToolTip>(option);
    if (!arrow)
        return 0;
    const BorderWidths borders = borderWidths(kArrowedToolTipBorders);
    const QRect &rect = arrow->rect;
    // A centred flag is tested first, so it wins over left or right. With no left flag, the
    // right-hand formula is used. Example: width 100, arrow 16, margin 10 gives v = 50 - 8 - 10 =
    // 32; with a left border of 5, left alignment returns 27, and with a right border of 5, other
    // alignments return -27.
    if (arrow->arrowOrientation == Qt::Vertical) {
        if (arrow->arrowAlignment & Qt::AlignHCenter)
            return 0;
        const int v = rect.width() / 2 - m_toolTipArrows[kArrowUp].width() / 2 - m_arrowMargin;
        return (arrow->arrowAlignment & Qt::AlignLeft) ? v - borders.left : borders.right - v;
    }
    // The same scheme on the vertical axis: top alignment gives borders.top - v, and every other
    // non-centred alignment gives v - borders.bottom.
    if (arrow->arrowAlignment & Qt::AlignVCenter)
        return 0;
    const int v = rect.height() / 2 - m_toolTipArrows[kArrowLeft].height() / 2 - m_arrowMargin;
    return (arrow->arrowAlignment & Qt::AlignTop) ? borders.top - v : v - borders.bottom;
}

// --- Sizes from contents -----------------------------------------------------

QSize CMarlWindowsStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                          const QWidget *widget) const
{
    const QString role = styleRole(widget);
    // The lambda defers to the common style with this call's arguments. It runs only in the cases
    // that call it, so branches with their own answer never compute it.
    auto common = [&]() { return CMarlCommonStyle::sizeFromContents(type, option, contentsSize, widget); };
    switch (static_cast<uint>(type)) {
    case CT_PushButton:
    case CT_ToolButton:
        return buttonSize(role, option, contentsSize, widget, type);
    case CT_RadioButton:
        // Only a radio button without text is sized to the bare indicator, here the
        // unchecked-rollover picture. With text, it goes to the common style.
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option); button && button->text.isEmpty()) {
            const QPixmap &picture = isRole(role, "radiobutton") ? m_radioButton[kIndicatorUncheckedRollover]
                                                                 : m_radioButtonV2[kIndicatorUncheckedRollover];
            return picture.size();
        }
        break;
    case CT_ComboBox: {
        const QSize size = common();
        // The width is widened by 14 beyond the common style, but the height is always the combo
        // box picture's height, whatever the contents.
        return QSize(size.width() + 14, m_comboBox[kNormal].height());
    }
    case CT_ProgressBar:
        // The music-player role takes its height from its picture. The plain progressbar role
        // needs a progress option, otherwise it returns the invalid size (-1, -1).
        if (isRole(role, "progressbar.music.player"))
            return QSize(contentsSize.width(), m_musicProgress[0].height());
        if (isRole(role, "progressbar")) {
            const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
            if (!bar)
                return QSize(-1, -1);
            // The height is the text spacing (through the proxy, 7 here) plus the background
            // picture, plus the text's height when shown. For example, 7 + 10 + 15 = 32, and never
            // less than the contents height.
            int height = proxy()->pixelMetric(PM_MarlProgressTextSpacing, option, widget)
                       + m_progressBar[kProgressBackground].height();
            if (bar->textVisible && !bar->text.isEmpty())
                height += bar->fontMetrics.boundingRect(bar->text).height();
            return QSize(contentsSize.width(), std::max(contentsSize.height(), height));
        }
        if (isRole(role, "progressbar.videos"))
            return common().expandedTo(QSize(0, m_videoPlayer[kNormal].height()));
        break;
    case CT_MenuItem: {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // The option check comes before the role check, so any widget asking without a menu item
        // option gets (-1, -1).
        if (!item)
            return QSize(-1, -1);
        if (isRole(role, "menu.combobox")) {
            QSize size = common();
            // A combobox menu with the subMenu property is sized to its widget's width minus 13;
            // separators are 1 pixel high.
            if (boolProperty(widget, "subMenu"))
                size.setWidth(widget->width() - 13);
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                size.setHeight(1);
            return size;
        }
        break;
    }
    case CT_MenuBar:
        // Going through the proxy, the menu bar is at least as tall as PM_TitleBarHeight above and
        // at least 22 wide.
        return common().expandedTo(QSize(22, proxy()->pixelMetric(PM_TitleBarHeight, option, widget)));
    case CT_Menu: {
        QSize size = common();
        // With panel width 1 this is 1, and for combobox menus (panel width 0) it is -1. A
        // common-style size of exactly panel by panel collapses to 0x0; any other non-empty size
        // gains 2 pixels of height.
        const int panel = 2 * proxy()->pixelMetric(PM_MenuPanelWidth, option, widget) - 1;
        if (size == QSize(panel, panel))
            return QSize(0, 0);
        if (!size.isEmpty())
            size.rheight() += 2;
        return size;
    }
    case CT_LineEdit:
        if (isRole(role, "lineedit.textfield"))
            return QSize(contentsSize.width(), 21);
        break;
    case CT_ItemViewItem: {
        QSize size = common();
        // Item-list view items gain 23 pixels of width and 8 of height over the common style.
        if (isRole(role, "itemlist.view"))
            size += QSize(23, 8);
        return size;
    }
    case CT_MarlDownloadButton:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            return button->fontMetrics.size(Qt::AlignCenter, button->text) + QSize(26, 13);
        return QSize(-1, -1);
    default:
        break;
    }
    return common();
}

QSize CMarlWindowsStyle::buttonSize(const QString &role, const QStyleOption *option, const QSize &contentsSize,
                                    const QWidget *widget, ContentsType type) const
{
    // Prefix roles are tested before exact ones, so any button.gradient… role takes the first
    // branch whatever follows the prefix.
    if (role.startsWith(QLatin1String("button.gradient")))
        return contentsSize + QSize(31, 17);
    if (role.startsWith(QLatin1String("button.secondary")) || isRole(role, "toolbutton.icononly"))
        return contentsSize;
    if (isRole(role, "button.bridge"))
        return contentsSize.expandedTo(m_bridgeBackground.size());
    if (isRole(role, "button.dashboard")) {
        if (!option)
            return QSize(-1, -1);
        // The contents height is cut by 4 before it is widened to the sync picture, and 10 is
        // added to the width after. Example: font height 20 and borders of 5 and 5 give 12 > 10,
        // so 2 more pixels of height.
        QSize size = QSize(contentsSize.width(), contentsSize.height() - 4).expandedTo(m_sync[kNormal].size());
        size.rwidth() += 10;
        const BorderWidths borders = borderWidths(kSyncBorders);
        if (option->fontMetrics.height() - 8 > borders.top + borders.bottom)
            size.rheight() += 2;
        return size;
    }
    if (isRole(role, "button.syncall")) {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (!button)
            return QSize(-1, -1);
        const BorderWidths borders = borderWidths(kSmallSyncBorders);
        // The text's bounding size plus 14 by 6, but never smaller than the sum of the small sync
        // borders in each direction.
        return (button->fontMetrics.boundingRect(button->text).size() + QSize(14, 6))
            .expandedTo(QSize(borders.left + borders.right, borders.top + borders.bottom));
    }
    if (isRole(role, "button.downloadmap")) {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (!button)
            return QSize(-1, -1);
        const BorderWidths borders = borderWidths(kDownloadButtonBorders);
        // The width is the text advance plus both side borders, the height is the font height plus
        // 6, and the result is widened to the download button picture.
        const QSize size(button->fontMetrics.horizontalAdvance(button->text) + borders.left + borders.right,
                         button->fontMetrics.height() + 6);
        return size.expandedTo(m_downloadButton[kNormal].size());
    }
    const QSize common = CMarlCommonStyle::sizeFromContents(type, option, contentsSize, widget);
    // Video buttons keep the common size but are at least as tall as the video player picture.
    if (role.startsWith(QLatin1String("button.videos.")))
        return common.expandedTo(QSize(0, m_videoPlayer[kNormal].height()));
    return common;
}

// --- Sub-element rectangles --------------------------------------------------

QRect CMarlWindowsStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    const QString role = styleRole(widget);
    // The check and radio roles share the contents, focus and click rectangles below; other roles
    // get the common style for those.
    const bool checkRole = isRole(role, "checkbox") || isRole(role, "radiobutton");
    switch (static_cast<uint>(element)) {
    case SE_PushButtonContents:
        if (role.startsWith(QLatin1String("button.gradient"))) {
            if (!qstyleoption_cast<const QStyleOptionButton *>(option))
                break;
            const QRect &r = option->rect;
            // Both look variants inset 15 pixels at the sides. For "ara" the top stays and the
            // bottom loses 1; otherwise top +5 and bottom -7, so (0,0,100x30) gives edges 15,5 to
            // 84,22.
            if (m_language == QLatin1String("ara"))
                return fromEdges(r.left() + 15, r.top(), r.right() - 15, r.bottom() - 1);
            return fromEdges(r.left() + 15, r.top() + 5, r.right() - 15, r.bottom() - 7);
        }
        if ((isRole(role, "button.syncall") || isRole(role, "button.downloadmap"))
            && m_language == QLatin1String("ara"))
            return CMarlCommonStyle::subElementRect(element, option, widget).translated(0, -1);
        break;
    case SE_PushButtonFocusRect:
        if (role.startsWith(QLatin1String("button.gradient")) && qstyleoption_cast<const QStyleOptionButton *>(option)) {
            const QRect &r = option->rect;
            // The gradient button's focus rectangle sits 6 pixels in at the sides and 7 at top and
            // bottom.
            return fromEdges(r.left() + 6, r.top() + 7, r.right() - 6, r.bottom() - 7);
        }
        break;
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator:
        // Any role gets this style's indicator placement as long as an option is given.
        if (option)
            return indicatorRect(element, role, option);
        break;
    case SE_CheckBoxContents:
    case SE_RadioButtonContents:
        if (checkRole && qstyleoption_cast<const QStyleOptionButton *>(option))
            return buttonContentsRect(element, option, widget);
        break;
    case SE_CheckBoxFocusRect:
    case SE_RadioButtonFocusRect:
        // Only a check or radio button with an icon gets a focus rectangle here: its icon
        // rectangle grown by the focus frame margins.
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            checkRole && button && !button->icon.isNull()) {
            const SubElement contents = element == SE_CheckBoxFocusRect ? SE_CheckBoxContents : SE_RadioButtonContents;
            const int h = proxy()->pixelMetric(PM_FocusFrameHMargin, option, widget);
            const int v = proxy()->pixelMetric(PM_FocusFrameVMargin, option, widget);
            return buttonContentsRect(contents, option, widget).adjusted(-h, -v, h, v);
        }
        break;
    case SE_CheckBoxClickRect:
    case SE_RadioButtonClickRect:
        // Clicks count anywhere in the whole option rectangle, not only on the indicator or the
        // label.
        if (checkRole && option)
            return option->rect;
        break;
    case SE_ProgressBarContents:
        // The height comes from the V2 background picture, centred in the option rectangle. Every
        // other role gets an empty rectangle, not the common style's.
        if (isRole(role, "progressbar") && qstyleoption_cast<const QStyleOptionProgressBar *>(option)) {
            const QRect &r = option->rect;
            const int height = m_progressBar[kProgressV2Background].height();
            return QRect(r.left(), centredTop(r, height), r.width(), height);
        }
        return QRect();
    case SE_ItemViewItemCheckIndicator:
        if (isRole(role, "itemlist.view")) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
                // An item without a check indicator gets an empty rectangle. Otherwise the
                // indicator sits kItemListEdgeInset from the left edge, without right-to-left
                // mirroring.
                if (!(item->features & QStyleOptionViewItem::HasCheckIndicator))
                    return QRect();
                const QSize size = m_checkBox[kIndicatorChecked].size();
                const QRect &r = item->rect;
                return QRect(QPoint(r.left() + kItemListEdgeInset, centredTop(r, size.height())), size);
            }
        }
        break;
    case SE_LineEditContents:
        if (isRole(role, "lineeditor") && option)
            return lineEditContentsRect(option, widget);
        break;
    case SE_FrameContents:
        // The frame contents grow by one pixel on each side beyond the common style's rectangle.
        return CMarlCommonStyle::subElementRect(element, option, widget).adjusted(-1, -1, 1, 1);
    case SE_ItemViewItemText:
        if (isRole(role, "itemlist.view")) {
            QRect rect = CMarlCommonStyle::subElementRect(element, option, widget);
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
                // With an item option the text is inset 20 pixels on the left when a check
                // indicator is present, 10 otherwise, and 9 on the right; without one, the common
                // rectangle is returned unchanged.
                const bool check = item->features & QStyleOptionViewItem::HasCheckIndicator;
                rect.setLeft(rect.left() + (check ? 20 : 10));
                rect.setRight(rect.right() - 9);
            }
            return rect;
        }
        if (isRole(role, "listpopup.view") && option) {
            const QRect &r = option->rect;
            // List popup text is inset 3 pixels at each side over the full height.
            return fromEdges(r.left() + 3, r.top(), r.right() - 3, r.bottom());
        }
        break;
    case SE_ShapedFrameContents: {
        QRect rect = CMarlCommonStyle::subElementRect(element, option, widget);
        // List widgets start their contents 4 pixels lower than the common style.
        if (isRole(role, "listwidget"))
            rect.setTop(rect.top() + 4);
        return rect;
    }
    case SE_MarlItemDeleteIconRect: {
        const auto *row = marlstyleoption_cast<CMarlStyleOptionItemListRow>(option);
        // No row option, or a hidden delete icon, gives an empty rectangle. The size follows the
        // delete pixmap as the proxy returns it.
        if (!row || !row->deleteIconShown)
            return QRect();
        const QSize size = proxy()->standardPixmap(SP_MarlDelete, option, widget).size();
        const QRect &r = row->rect;
        const int top = centredTop(r, size.height());
        if (row->direction == Qt::RightToLeft)
            return QRect(QPoint(r.left() + kItemListEdgeInset, top), size);
        // The +1 is there because right() is inclusive. With right 199, inset 4 and width 16, the
        // icon spans 180..195, leaving exactly 4 pixels (196..199) at the edge.
        return QRect(QPoint(r.right() - kItemListEdgeInset - size.width() + 1, top), size);
    }
    case SE_MarlInsetContentsRect:
        // Without an option both extra rectangles are empty.
        return option ? option->rect.adjusted(11, 8, -11, -10) : QRect();
    case SE_MarlBottomTrimmedRect:
        return option ? option->rect.adjusted(0, 0, 0, -2) : QRect();
    default:
        break;
    }
    return CMarlCommonStyle::subElementRect(element, option, widget);
}

// The checked indicator picture's size, centred vertically at the leading
// edge of the option rectangle.
QRect CMarlWindowsStyle::indicatorRect(SubElement element, const QString &role, const QStyleOption *option) const
{
    QSize size;
    // The caller guarantees a non-null option. The picture choice matches the indicator metrics in
    // pixelMetric, so sizes and rectangles agree.
    if (element == SE_CheckBoxIndicator)
        size = (isRole(role, "checkbox.special") ? m_checkBoxSpecial : m_checkBox)[kIndicatorChecked].size();
    else
        size = (isRole(role, "radiobutton") ? m_radioButton : m_radioButtonV2)[kIndicatorChecked].size();
    // alignedRect reads AlignLeft against the option's direction, so in right to left the
    // indicator moves to the right edge.
    return alignedRect(option->direction, Qt::AlignLeft | Qt::AlignVCenter, size, option->rect);
}

// The icon of a check box or radio button: after the indicator and the
// spacing, centred vertically, mirrored right to left.
QRect CMarlWindowsStyle::buttonContentsRect(SubElement element, const QStyleOption *option,
                                            const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return QRect();
    const PixelMetric indicator = element == SE_CheckBoxContents ? PM_IndicatorWidth : PM_ExclusiveIndicatorWidth;
    // The icon starts after the icon-label spacing (12) and the indicator width, both read through
    // the proxy. Example: left 0 and a 13-pixel indicator put the icon at x = 25 before mirroring.
    const int left = button->rect.left() + proxy()->pixelMetric(PM_MarlIconLabelSpacing, option, widget)
                   + proxy()->pixelMetric(indicator, option, widget);
    const QSize size = button->iconSize;
    const QRect rect(QPoint(left, centredTop(button->rect, size.height())), size);
    return visualRect(button->direction, button->rect, rect);
}

// The text area of a line editor: inside its frame, beside the search icon of
// the filter look and the icon button when it shows.
QRect CMarlWindowsStyle::lineEditContentsRect(const QStyleOption *option, const QWidget *widget) const
{
    // -1 marks a missing part, and the +8 below turns it into a plain 7-pixel inset. A 16-pixel
    // search icon makes the left inset 24.
    int searchWidth = -1;
    int buttonWidth = -1;
    if (widget) {
        if (boolProperty(widget, "filterLook"))
            searchWidth = proxy()->standardPixmap(SP_MarlSearch, option, widget).width();
        const QVariant icon = widget->property("icon");
        const QVariant iconSize = widget->property("iconSize");
        if (icon.isValid() && iconSize.isValid()) {
            // A direct child button is preferred; only without one is any descendant button used.
            const auto *button = widget->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
            if (!button)
                button = widget->findChild<QAbstractButton *>();
            // Visible as far as the editor goes, so that the answer is the
            // same before the editor is first shown.
            if (button && button->isVisibleTo(widget))
                buttonWidth = iconSize.toSize().width();
        }
    }
    const QRect &r = option->rect;
    // With no widget, both sides get the plain 7-pixel inset.
    const QRect rect = r.adjusted(searchWidth + 8, 0, -(buttonWidth + 8), 0);
    return visualRect(option->direction, r, rect);
}

// --- Style hints -------------------------------------------------------------

int CMarlWindowsStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                 QStyleHintReturn *returnData) const
{
    switch (static_cast<uint>(hint)) {
    case SH_EtchDisabledText:
        return 0;
    case SH_UnderlineShortcut:
        // The toolkit's Windows style underlines always off Windows; the
        // Windows default is to underline only while the keyboard asks for it.
        return (m_altDown || m_mnemonicsShown) ? 1 : 0;
    case SH_ToolTipLabel_Opacity:
        // The tooltip opacity on the 0 to 255 scale.
        return 235;
    case SH_WindowFrame_Mask: {
        // Without a widget or return data, the common style answers. A return of the wrong type
        // gives 0, and menu roles are answered as SH_Menu_Mask through the proxy.
        if (!widget || !returnData)
            break;
        auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData);
        if (!mask)
            return 0;
        const QString role = styleRole(widget);
        if (isRole(role, "menu"))
            return proxy()->styleHint(SH_Menu_Mask, option, widget, returnData);
        QRegion region;
        // The option's rectangle is preferred over the widget's. Roles with no shape here break to
        // the common style.
        if (windowFrameMask(role, option ? option->rect : widget->rect(), region)) {
            mask->region = region;
            return 1;
        }
        break;
    }
    case SH_Menu_Mask: {
        auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData);
        // Needs a mask return and either an option or a widget for the rectangle; otherwise 0 and
        // no mask is set.
        if (!mask || (!option && !widget))
            return 0;
        mask->region = menuMask(option ? option->rect : widget->rect());
        return 1;
    }
    case SH_MarlFontForRole: {
        auto *font = marlstylehint_cast<CMarlStyleHintReturnFont>(returnData);
        if (!font)
            return 0;
        // Returns 1 only when resolveFontRole fills the return for its role.
        return resolveFontRole(font->fontRole, font->palette, font->font, font->lineSpacing) ? 1 : 0;
    }
    case SH_MarlToolButtonSize: {
        auto *size = marlstylehint_cast<CMarlStyleHintReturnButtonSize>(returnData);
        // Only pixmaps registered in m_iconSizes get a size; others go to the common style.
        if (size && m_iconSizes.contains(size->pixmap)) {
            const QSize registered = m_iconSizes.value(size->pixmap);
            size->width = registered.width();
            size->height = registered.height();
            return 1;
        }
        break;
    }
    case SH_MarlLightColor:
        // The colour hints pass packed colour values through the int result by a static cast.
        return static_cast<int>(colorTableEntry(15).rgb());
    case SH_MarlPaleGreenColor:
        return static_cast<int>(0xffdaeed6u);
    case SH_MarlPaleGrayColor:
        return static_cast<int>(0xfff2f2f2u);
    case SH_MarlTranslucentWindows:
        // The shadow windows ask the same question.
        return CMarlShadowFrame::translucencyComposites() ? 1 : 0;
    case SH_MarlLineEditIconMargins: {
        auto *margins = marlstylehint_cast<CMarlStyleHintReturnMargins>(returnData);
        // Only the lineedit.iconized role gets margins: 3 pixels on every side. Any other widget
        // gets 0 and untouched margins.
        if (!margins || !isRole(styleRole(widget), "lineedit.iconized"))
            return 0;
        margins->left = margins->top = margins->right = margins->bottom = 3;
        return 1;
    }
    default:
        break;
    }
    return CMarlCommonStyle::styleHint(hint, option, widget, returnData);
}

// --- Window masks ------------------------------------------------------------

// The shapes of the widget set's windows. L, T, R and B are the rectangle's
// inclusive edges; the rows near the bottom count from b = T + B, which is B
// for the rectangles at (0, 0) that every caller passes.
bool CMarlWindowsStyle::windowFrameMask(const QString &role, const QRect &rect, QRegion &region) const
{
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int bottom = rect.bottom();
    const int b = t + bottom;
    // The region is cleared first, so a false return leaves it empty.
    region = QRegion();
    if (isRole(role, "window.main")) {
        // The top rows trim only the left end, by 4, 2 and 1 pixels; the bottom rows trim both
        // ends. For (0,0,100x50), the last row spans 4..95 and the first 4..99.
        addRows(region, t, t, l + 4, r);
        addRows(region, t + 1, t + 1, l + 2, r);
        addRows(region, t + 2, t + 3, l + 1, r);
        addRows(region, t + 4, bottom - 4, l, r);
        addRows(region, b - 3, b - 2, l + 1, r - 1);
        addRows(region, b - 1, b - 1, l + 2, r - 2);
        addRows(region, b, b, l + 4, r - 4);
        return true;
    }
    if (isRole(role, "window.secondary") || isRole(role, "window.dialog")) {
        // The same shape as the main window with a deeper curve: the top rows trim 6, 4, 3, 2, 1
        // pixels at the left only, and the bottom rows trim 6 down to 1 at both ends.
        addRows(region, t, t, l + 6, r);
        addRows(region, t + 1, t + 1, l + 4, r);
        addRows(region, t + 2, t + 2, l + 3, r);
        addRows(region, t + 3, t + 3, l + 2, r);
        addRows(region, t + 4, t + 5, l + 1, r);
        addRows(region, t + 6, bottom - 6, l, r);
        addRows(region, b - 5, b - 4, l + 1, r - 1);
        addRows(region, b - 3, b - 3, l + 2, r - 2);
        addRows(region, b - 2, b - 2, l + 3, r - 3);
        addRows(region, b - 1, b - 1, l + 4, r - 4);
        addRows(region, b, b, l + 6, r - 6);
        return true;
    }
    if (isRole(role, "itemlist")) {
        // A narrow band over the full height comes first. Then all four corners are rounded
        // symmetrically by 3, 2 and 1 pixels.
        addRows(region, t, bottom, l + 3, r - 3);
        addRows(region, t, t, l + 3, r - 3);
        addRows(region, t + 1, t + 1, l + 2, r - 2);
        addRows(region, t + 2, t + 2, l + 1, r - 1);
        addRows(region, t + 3, bottom - 3, l, r);
        addRows(region, b - 2, b - 2, l + 1, r - 1);
        addRows(region, b - 1, b - 1, l + 2, r - 2);
        addRows(region, b, b, l + 3, r - 3);
        return true;
    }
    if (isRole(role, "gradient.dynamic")) {
        // The top is square, and the bottom nine rows curve in at both sides from 1 up to 9 pixels
        // on the last row.
        addRows(region, t, bottom - 9, l, r);
        addRows(region, b - 8, b - 6, l + 1, r - 1);
        addRows(region, b - 5, b - 5, l + 2, r - 2);
        addRows(region, b - 4, b - 4, l + 3, r - 3);
        addRows(region, b - 3, b - 3, l + 4, r - 4);
        addRows(region, b - 2, b - 2, l + 5, r - 5);
        addRows(region, b - 1, b - 1, l + 6, r - 6);
        addRows(region, b, b, l + 9, r - 9);
        return true;
    }
    if (isRole(role, "listpopup.view.frame") || isRole(role, "menu.combobox")) {
        // These roles keep the full rectangle with no rounding.
        region = rect;
        return true;
    }
    // Unknown roles return false, so the caller falls through to the common style.
    return false;
}

// Rounds the two bottom corners of a menu.
QRegion CMarlWindowsStyle::menuMask(const QRect &rect)
{
    QRegion region;
    // The top stays square; the last two rows lose 1 and 2 pixels at each end. For (0,0,50x20),
    // rows 0..17 are full, row 18 spans 1..48 and row 19 spans 2..47.
    addRows(region, rect.top(), rect.bottom() - 2, rect.left(), rect.right());
    addRows(region, rect.bottom() - 1, rect.bottom() - 1, rect.left() + 1, rect.right() - 1);
    addRows(region, rect.bottom(), rect.bottom(), rect.left() + 2, rect.right() - 2);
    return region;
}
