/*
 * Overrides the proxy test style so that widget layout and painting can be checked against known
 * numbers. Pixel metrics, the button-size hint, contents sizes and standard pictures come back as
 * the class constants. Any query it does not handle falls through to CMarlTestProxyStyle. The
 * public flags let a test withdraw the button-size answer or the look pictures before a widget
 * asks. The const draw overrides copy fields of the custom style options into the mutable last*
 * members and counters, so a test can read them back after a paint to see what the widget passed
 * in.
 */
#pragma once

// A test style that answers the metrics, hints and pictures the widget set's
// tips, pop-ups, buttons, splitter and main windows ask for, with fixed and
// easily told apart values, and remembers the options its custom elements
// were drawn with so that tests can see what the widgets handed over.

#include "marltestproxystyle.h"

#include <QIcon>
#include <QPixmap>

class CMarlMetricsTestStyle : public CMarlTestProxyStyle
{
public:
    // Arrow tooltips.
    static constexpr int ArrowOffsetLeft = 20;     // arrow near the left (or top) end of its edge
    // pixelMetric returns these for PM_MarlArrowOffset. The sign alone tells a start-aligned arrow
    // from an end-aligned one, and a centred arrow gets 0.
    static constexpr int ArrowOffsetRight = -20;   // near the right (or bottom) end
    // Answer for PM_MarlArrowToolTipMargin. The horizontal value is used only for a horizontal
    // arrow option; the vertical one is used for everything else, including a missing option.
    static constexpr int ArrowMarginVertical = 7;
    static constexpr int ArrowMarginHorizontal = 3;
    // Action tooltips.
    static constexpr int ActionTipHeight = 28;
    // Splitter and main window.
    static constexpr int HoverHandleWidth = 12;
    static constexpr int SplitterBottomInset = 7;
    static constexpr int MainToolBarHeight = 66;
    static constexpr int MainBottomBarHeight = 40;
    // Buttons.
    static constexpr int ButtonIconSpacing = 10;
    // Added to the contents size in sizeFromContents. An 80 x 20 push-button label becomes 90 x
    // 26, and the same label on a tool button becomes 86 x 24.
    static constexpr QSize PushButtonPadding = QSize(10, 6);
    static constexpr QSize ToolButtonPadding = QSize(6, 4);
    // The same sizes serve as the button-size hint answer and as the size of the filled look
    // pictures, so a test can match one against the other.
    static constexpr QSize TextLinkIconSize = QSize(16, 12);
    static constexpr QSize SecondaryIconSize = QSize(24, 20);
    // Caption pictures.
    static constexpr QSize TitleButtonSize = QSize(27, 20);
    // Every title-bar button picture has the size above and only titleButtonColour tells them
    // apart; the system menu picture has its own size and colour.
    static constexpr QSize SystemMenuSize = QSize(16, 16);

    // The fill colours of the filled pictures and of the bridge-role tool button panel differ from
    // each other, so a grabbed pixel tells which one was painted.
    static constexpr QRgb TextLinkColour = 0xff3060c0;
    static constexpr QRgb SecondaryColour = 0xff40a040;
    static constexpr QRgb BridgePanelColour = 0xffff0000;
    static constexpr QRgb SystemMenuColour = 0xff0000ff;

    // The minimum width of an action tooltip; tests change it.
    int actionTipMinimumWidth = 60;
    // False: SH_MarlToolButtonSize is not answered (a style that gives no
    // icon size for the secondary button's pictures).
    bool answersButtonSize = true;
    // False: the style has no pictures for the text-link and secondary looks.
    bool providesLookPictures = true;

    // What the custom elements were last drawn with.
    mutable QPixmap lastPopupPixmap;
    // These are mutable because the overrides that write them are const. The style never clears
    // them; each is simply overwritten by the next matching draw.
    mutable QMargins lastPopupBorders;
    // The popup count rises only when the option really is a CMarlStyleOptionPopup. The toast
    // count rises on every PE_MarlToastPanel call.
    mutable int popupPanelDraws = 0;
    mutable int toastPanelDraws = 0;
    mutable QRect lastBottomBarRect;
    mutable QRect lastMainFrameRect;
    mutable Qt::Alignment lastArrowAlignment;
    // Starts as Vertical, so before any arrow frame is drawn it reads as a vertical arrow.
    mutable Qt::Orientation lastArrowOrientation = Qt::Vertical;
    mutable int lastSecondaryIconWidth = 0;
    mutable int lastSecondaryIconHeight = 0;
    mutable QIcon lastSecondaryIcon;
    mutable QString lastSecondaryText;
    mutable bool lastSecondaryInverted = false;
    mutable bool lastSecondaryWordWrap = false;

    // Builds a solid picture of the given size; the alpha byte of the ARGB value is kept through
    // QColor::fromRgba.
    static QPixmap filled(const QSize &size, QRgb colour)
    {
        QPixmap picture(size);
        picture.fill(QColor::fromRgba(colour));
        return picture;
    }

    // Gives the minimise, maximise and normal pixmaps each their own colour.
    // SP_TitleBarCloseButton and any other value share the default branch.
    static QRgb titleButtonColour(StandardPixmap pixmap)
    {
        switch (uint(pixmap)) {
        case SP_TitleBarMinButton:
            return 0xff101010;
        case SP_TitleBarMaxButton:
            return 0xff202020;
        case SP_TitleBarNormalButton:
            return 0xff303030;
        default:
            return 0xff404040;
        }
    }

    // The two arrow metrics need the arrow option, so they are checked before the switch. For
    // example, a vertical arrow with Qt::AlignLeft gives 20, a horizontal one with Qt::AlignBottom
    // gives -20, and Qt::AlignHCenter gives 0.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_MarlArrowOffset) {
            const auto *arrow = marlstyleoption_cast<CMarlStyleOptionArrowToolTip>(option);
            // Without an arrow option no side can be told, so the offset is 0.
            if (!arrow) {
                return 0;
            }
            const Qt::Alignment a = arrow->arrowAlignment;
            // The orientation picks which flag pair counts: left/right for a vertical arrow,
            // top/bottom for a horizontal one. A horizontal arrow with only Qt::AlignLeft
            // therefore reads as centred.
            const bool nearStart = arrow->arrowOrientation == Qt::Vertical ? a.testFlag(Qt::AlignLeft)
                                                                           : a.testFlag(Qt::AlignTop);
            const bool nearEnd = arrow->arrowOrientation == Qt::Vertical ? a.testFlag(Qt::AlignRight)
                                                                         : a.testFlag(Qt::AlignBottom);
            // When both the start and end flags are set, the start wins.
            return nearStart ? ArrowOffsetLeft : nearEnd ? ArrowOffsetRight : 0;
        }
        if (metric == PM_MarlArrowToolTipMargin) {
            const auto *arrow = marlstyleoption_cast<CMarlStyleOptionArrowToolTip>(option);
            return arrow && arrow->arrowOrientation == Qt::Horizontal ? ArrowMarginHorizontal : ArrowMarginVertical;
        }
        switch (uint(metric)) {
        case PM_MarlActionToolTipHeight:
            return ActionTipHeight;
        case PM_MarlActionToolTipMinimumWidth:
            // Read from the member at each call, so a test's change takes effect at the widget's
            // next query.
            return actionTipMinimumWidth;
        case PM_MarlSplitterHoverHandleWidth:
            return HoverHandleWidth;
        case PM_MarlMainSplitterBottomInset:
            return SplitterBottomInset;
        case PM_MarlMainToolBarHeight:
            return MainToolBarHeight;
        case PM_MarlMainBottomBarHeight:
            return MainBottomBarHeight;
        case PM_MarlButtonIconSpacing:
            return ButtonIconSpacing;
        default:
            break;
        }
        return CMarlTestProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the two look pixmaps are answered here. Any other pixmap, a missing return object,
        // or answersButtonSize being false passes on to the base style, which answers the close
        // pictures and returns 0 for everything else.
        if (hint == SH_MarlToolButtonSize) {
            auto *size = marlstylehint_cast<CMarlStyleHintReturnButtonSize>(returnData);
            if (answersButtonSize && size
                && (size->pixmap == int(SP_MarlTextLink) || size->pixmap == int(SP_MarlSecondaryButton))) {
                const QSize extent = size->pixmap == int(SP_MarlTextLink) ? TextLinkIconSize : SecondaryIconSize;
                size->width = extent.width();
                size->height = extent.height();
                // Returning 1 tells the caller that width and height were filled in.
                return 1;
            }
        }
        return CMarlTestProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        if (type == CT_PushButton) {
            return contents + PushButtonPadding;
        }
        if (type == CT_ToolButton) {
            return contents + ToolButtonPadding;
        }
        return CMarlTestProxyStyle::sizeFromContents(type, option, contents, widget);
    }

    // The look pictures are null when providesLookPictures is false. The title-bar pictures are
    // built unconditionally, so a caption's buttons can always be measured and colour-checked.
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (uint(pixmap)) {
        case SP_MarlTextLink:
            return providesLookPictures ? filled(TextLinkIconSize, TextLinkColour) : QPixmap();
        case SP_MarlSecondaryButton:
            return providesLookPictures ? filled(SecondaryIconSize, SecondaryColour) : QPixmap();
        case SP_TitleBarMinButton:
        case SP_TitleBarMaxButton:
        case SP_TitleBarNormalButton:
        case SP_TitleBarCloseButton:
            return filled(TitleButtonSize, titleButtonColour(pixmap));
        case SP_TitleBarMenuButton:
            return filled(SystemMenuSize, SystemMenuColour);
        default:
            break;
        }
        return CMarlTestProxyStyle::standardPixmap(pixmap, option, widget);
    }

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (uint(pixmap)) {
        case SP_MarlTextLink:
        case SP_MarlSecondaryButton:
            // Built through the virtual standardPixmap, so icon and picture agree in size and
            // colour. With the look pictures withdrawn, a null icon comes back without a picture
            // being asked for.
            return providesLookPictures ? QIcon(standardPixmap(pixmap, option, widget)) : QIcon();
        case SP_TitleBarMinButton:
        case SP_TitleBarMaxButton:
        case SP_TitleBarNormalButton:
        case SP_TitleBarCloseButton:
        case SP_TitleBarMenuButton:
            return QIcon(standardPixmap(pixmap, option, widget));
        default:
            break;
        }
        return CMarlTestProxyStyle::standardIcon(pixmap, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (uint(element)) {
        case PE_MarlPopupPanel:
            // Only a CMarlStyleOptionPopup is recorded and filled; with any other option nothing
            // is painted. Either way the base style is not asked.
            if (const auto *popup = marlstyleoption_cast<CMarlStyleOptionPopup>(option)) {
                ++popupPanelDraws;
                lastPopupPixmap = popup->pixmap;
                // QMargins takes left, top, right, bottom, which is the order in which the
                // option's border fields are read.
                lastPopupBorders = QMargins(popup->borderLeft, popup->borderTop, popup->borderRight,
                                            popup->borderBottom);
                painter->fillRect(option->rect, QColor(200, 220, 255));
            }
            return;
        case PE_MarlToastPanel:
            ++toastPanelDraws;
            painter->fillRect(option->rect, QColor(40, 40, 40, 200));
            return;
        case PE_MarlMainBottomBar:
            lastBottomBarRect = option->rect;
            painter->fillRect(option->rect, QColor(90, 90, 90));
            return;
        case PE_MarlSplitterHoverHandle:
            painter->fillRect(option->rect, QColor(0, 128, 0));
            return;
        case PE_MarlToolTipFrame:
            // Recorded and then passed on with break, so the base style still paints the tool-tip
            // frame.
            if (const auto *arrow = marlstyleoption_cast<CMarlStyleOptionArrowToolTip>(option)) {
                lastArrowAlignment = arrow->arrowAlignment;
                lastArrowOrientation = arrow->arrowOrientation;
            }
            break;
        case PE_Frame:
            // Matched by class name through the meta-object, so a subclass of CMarlMainWindow is
            // recorded too. The frame itself is still drawn by the base style.
            if (widget && widget->inherits("CMarlMainWindow")) {
                lastMainFrameRect = option->rect;
            }
            break;
        case PE_PanelButtonTool:
            // A tool button with the bridge role gets a solid panel and nothing from the base
            // style; other tool buttons draw normally.
            if (roleOf(widget) == QLatin1String("marl.commonuilibrary.button.bridge")) {
                painter->fillRect(option->rect, QColor::fromRgba(BridgePanelColour));
                return;
            }
            break;
        default:
            break;
        }
        CMarlTestProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Only the option is recorded and nothing is painted, so tests check what the widget
        // handed over rather than pixels.
        if (element == CE_MarlSecondaryButton) {
            if (const auto *button = marlstyleoption_cast<CMarlStyleOptionSecondaryButton>(option)) {
                lastSecondaryIcon = button->icon;
                lastSecondaryIconWidth = button->iconWidth;
                lastSecondaryIconHeight = button->iconHeight;
                lastSecondaryText = button->text;
                lastSecondaryInverted = button->inverted;
                lastSecondaryWordWrap = button->wordWrap;
            }
            return;
        }
        // For the bridge role the label is skipped, leaving only the panel fill from
        // drawPrimitive.
        if (element == CE_ToolButtonLabel && roleOf(widget) == QLatin1String("marl.commonuilibrary.button.bridge")) {
            return;
        }
        CMarlTestProxyStyle::drawControl(element, option, painter, widget);
    }
};
