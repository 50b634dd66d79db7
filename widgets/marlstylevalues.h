#pragma once

// The vocabulary shared by the widget set and its style: the style and font
// role properties, the custom QStyle values (primitive and control elements,
// sub-elements, contents types, pixel metrics, style hints, standard pixmaps)
// and the option and hint-return records that carry data with them.
//
// Widgets pass these values to the ordinary QStyle calls of whatever style is
// current; a style that does not know them answers neutrally (0, a null
// pixmap, no drawing) and the widgets fall back on that.
//
// Reading a record: a style must never take a plain toolkit option for one of
// the records below, or it reads past the end of the caller's object. Every
// record therefore carries its own option type or version marker AND is known
// to be a live record of that kind, so that neither a sliced copy
// (QStyleOptionProgressBar copy = *opt) nor an option that merely carries the
// same numbers is taken for one. Use marlstyleoption_cast /
// marlstylehint_cast, which check both, instead of qstyleoption_cast when the
// trailing fields are to be read.

#include <QFont>
#include <QIcon>
#include <QMap>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStyle>
#include <QStyleOption>

// ---------------------------------------------------------------------------
// Style and font roles
// ---------------------------------------------------------------------------

// String property naming a widget's style role: MarlStyleRolePrefix + role.
inline constexpr char MarlStyleRoleProperty[] = "com_corvane_qstyleRole";
// Dynamic string property naming a widget's font role (four or more parts
// separated by ".", for example "widgetlibrary.tooltip.normal.label").
inline constexpr char MarlFontRoleProperty[] = "com_corvane_fontRole";
// Every style role starts with this prefix; the style compares the rest.
inline constexpr char MarlStyleRolePrefix[] = "marl.commonuilibrary.";

// ---------------------------------------------------------------------------
// Custom primitive elements (QStyle::drawPrimitive)
// ---------------------------------------------------------------------------

inline constexpr QStyle::PrimitiveElement PE_MarlMainBottomBar = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 0);
inline constexpr QStyle::PrimitiveElement PE_MarlToolTipFrame = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 1);
inline constexpr QStyle::PrimitiveElement PE_MarlToastPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 2);
inline constexpr QStyle::PrimitiveElement PE_MarlPopupPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 3);
inline constexpr QStyle::PrimitiveElement PE_MarlHomeWidgetPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 4);
inline constexpr QStyle::PrimitiveElement PE_MarlNotifyWidgetPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 5);
inline constexpr QStyle::PrimitiveElement PE_MarlSplitterHoverHandle = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 6);
inline constexpr QStyle::PrimitiveElement PE_MarlSplashPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 7);
inline constexpr QStyle::PrimitiveElement PE_MarlTintedLineEditPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 8);

// ---------------------------------------------------------------------------
// Custom control elements (QStyle::drawControl)
// ---------------------------------------------------------------------------

inline constexpr QStyle::ControlElement CE_MarlTextLabel = QStyle::ControlElement(QStyle::CE_CustomBase + 0);
inline constexpr QStyle::ControlElement CE_MarlSecondaryButton = QStyle::ControlElement(QStyle::CE_CustomBase + 1);
inline constexpr QStyle::ControlElement CE_MarlDownloadButton = QStyle::ControlElement(QStyle::CE_CustomBase + 2);

// ---------------------------------------------------------------------------
// Custom sub-elements (QStyle::subElementRect)
// ---------------------------------------------------------------------------

inline constexpr QStyle::SubElement SE_MarlItemDeleteIconRect = QStyle::SubElement(QStyle::SE_CustomBase + 0);
inline constexpr QStyle::SubElement SE_MarlInsetContentsRect = QStyle::SubElement(QStyle::SE_CustomBase + 1);
inline constexpr QStyle::SubElement SE_MarlBottomTrimmedRect = QStyle::SubElement(QStyle::SE_CustomBase + 2);

// ---------------------------------------------------------------------------
// Custom contents types (QStyle::sizeFromContents)
// ---------------------------------------------------------------------------

inline constexpr QStyle::ContentsType CT_MarlDownloadButton = QStyle::ContentsType(QStyle::CT_CustomBase + 1);

// ---------------------------------------------------------------------------
// Custom pixel metrics (QStyle::pixelMetric)
// ---------------------------------------------------------------------------

inline constexpr QStyle::PixelMetric PM_MarlMainBottomBarHeight = QStyle::PixelMetric(QStyle::PM_CustomBase + 0);
inline constexpr QStyle::PixelMetric PM_MarlMainToolBarHeight = QStyle::PixelMetric(QStyle::PM_CustomBase + 1);
inline constexpr QStyle::PixelMetric PM_MarlWaitAnimationFrameCount = QStyle::PixelMetric(QStyle::PM_CustomBase + 2);
inline constexpr QStyle::PixelMetric PM_MarlDialogBottomFrameHeight = QStyle::PixelMetric(QStyle::PM_CustomBase + 3);
inline constexpr QStyle::PixelMetric PM_MarlCarouselBallSize = QStyle::PixelMetric(QStyle::PM_CustomBase + 4);
inline constexpr QStyle::PixelMetric PM_MarlActionToolTipHeight = QStyle::PixelMetric(QStyle::PM_CustomBase + 5);
inline constexpr QStyle::PixelMetric PM_MarlActionToolTipMinimumWidth = QStyle::PixelMetric(QStyle::PM_CustomBase + 6);
inline constexpr QStyle::PixelMetric PM_MarlArrowOffset = QStyle::PixelMetric(QStyle::PM_CustomBase + 7);
inline constexpr QStyle::PixelMetric PM_MarlPaneHeaderHeight = QStyle::PixelMetric(QStyle::PM_CustomBase + 8);
inline constexpr QStyle::PixelMetric PM_MarlPhasedProgressHeight = QStyle::PixelMetric(QStyle::PM_CustomBase + 9);
inline constexpr QStyle::PixelMetric PM_MarlProgressTextSpacing = QStyle::PixelMetric(QStyle::PM_CustomBase + 10);
inline constexpr QStyle::PixelMetric PM_MarlScriptSpacingLarge = QStyle::PixelMetric(QStyle::PM_CustomBase + 11);
inline constexpr QStyle::PixelMetric PM_MarlScriptSpacingSmall = QStyle::PixelMetric(QStyle::PM_CustomBase + 12);
inline constexpr QStyle::PixelMetric PM_MarlFixedExtent = QStyle::PixelMetric(QStyle::PM_CustomBase + 13);
inline constexpr QStyle::PixelMetric PM_MarlMainSplitterBottomInset = QStyle::PixelMetric(QStyle::PM_CustomBase + 14);
inline constexpr QStyle::PixelMetric PM_MarlSplitterHoverHandleWidth = QStyle::PixelMetric(QStyle::PM_CustomBase + 15);
inline constexpr QStyle::PixelMetric PM_MarlCommonSpacing = QStyle::PixelMetric(QStyle::PM_CustomBase + 16);
inline constexpr QStyle::PixelMetric PM_MarlLineEditIconMargin = QStyle::PixelMetric(QStyle::PM_CustomBase + 17);
inline constexpr QStyle::PixelMetric PM_MarlArrowToolTipMargin = QStyle::PixelMetric(QStyle::PM_CustomBase + 18);
inline constexpr QStyle::PixelMetric PM_MarlIconLabelSpacing = QStyle::PixelMetric(QStyle::PM_CustomBase + 19);
inline constexpr QStyle::PixelMetric PM_MarlButtonIconSpacing = QStyle::PixelMetric(QStyle::PM_CustomBase + 20);
inline constexpr QStyle::PixelMetric PM_MarlScrollBarButtonExtent = QStyle::PixelMetric(QStyle::PM_CustomBase + 21);

// ---------------------------------------------------------------------------
// Custom style hints (QStyle::styleHint)
// ---------------------------------------------------------------------------

inline constexpr QStyle::StyleHint SH_MarlToolButtonSize = QStyle::StyleHint(QStyle::SH_CustomBase + 0);
inline constexpr QStyle::StyleHint SH_MarlLightColor = QStyle::StyleHint(QStyle::SH_CustomBase + 1);
inline constexpr QStyle::StyleHint SH_MarlPaleGreenColor = QStyle::StyleHint(QStyle::SH_CustomBase + 2);
inline constexpr QStyle::StyleHint SH_MarlPaleGrayColor = QStyle::StyleHint(QStyle::SH_CustomBase + 3);
inline constexpr QStyle::StyleHint SH_MarlLineEditIconMargins = QStyle::StyleHint(QStyle::SH_CustomBase + 4);
inline constexpr QStyle::StyleHint SH_MarlFontForRole = QStyle::StyleHint(QStyle::SH_CustomBase + 5);
// 1 where the display blends a translucent window with what lies below it (a
// compositing window manager, Wayland, the offscreen platform), 0 where its
// transparent pixels would show black (X11 without a compositing manager).
// The widget set's tip and pop-up windows are translucent only where the
// style answers 1; a style that does not know the value answers 0, and they
// are then opaque, cut to the shape of their frame.
inline constexpr QStyle::StyleHint SH_MarlTranslucentWindows = QStyle::StyleHint(QStyle::SH_CustomBase + 6);

// ---------------------------------------------------------------------------
// Custom standard pixmaps (QStyle::standardPixmap / standardIcon)
// ---------------------------------------------------------------------------

inline constexpr QStyle::StandardPixmap SP_MarlShadow = QStyle::StandardPixmap(QStyle::SP_CustomBase + 0);
inline constexpr QStyle::StandardPixmap SP_MarlTitleClose = QStyle::StandardPixmap(QStyle::SP_CustomBase + 1);
inline constexpr QStyle::StandardPixmap SP_MarlWaitAnimationFrame = QStyle::StandardPixmap(QStyle::SP_CustomBase + 2);
inline constexpr QStyle::StandardPixmap SP_MarlCloseDark = QStyle::StandardPixmap(QStyle::SP_CustomBase + 3);
inline constexpr QStyle::StandardPixmap SP_MarlTextLink = QStyle::StandardPixmap(QStyle::SP_CustomBase + 4);
inline constexpr QStyle::StandardPixmap SP_MarlSecondaryButton = QStyle::StandardPixmap(QStyle::SP_CustomBase + 5);
inline constexpr QStyle::StandardPixmap SP_MarlAdd = QStyle::StandardPixmap(QStyle::SP_CustomBase + 6);
inline constexpr QStyle::StandardPixmap SP_MarlCancel = QStyle::StandardPixmap(QStyle::SP_CustomBase + 7);
inline constexpr QStyle::StandardPixmap SP_MarlSave = QStyle::StandardPixmap(QStyle::SP_CustomBase + 8);
inline constexpr QStyle::StandardPixmap SP_MarlDelete = QStyle::StandardPixmap(QStyle::SP_CustomBase + 9);
inline constexpr QStyle::StandardPixmap SP_MarlCloseLight = QStyle::StandardPixmap(QStyle::SP_CustomBase + 10);
inline constexpr QStyle::StandardPixmap SP_MarlDragBubble = QStyle::StandardPixmap(QStyle::SP_CustomBase + 11);
inline constexpr QStyle::StandardPixmap SP_MarlDragCopy = QStyle::StandardPixmap(QStyle::SP_CustomBase + 12);
inline constexpr QStyle::StandardPixmap SP_MarlDragMove = QStyle::StandardPixmap(QStyle::SP_CustomBase + 13);
inline constexpr QStyle::StandardPixmap SP_MarlDragNotAllowed = QStyle::StandardPixmap(QStyle::SP_CustomBase + 14);
inline constexpr QStyle::StandardPixmap SP_MarlDragPaper = QStyle::StandardPixmap(QStyle::SP_CustomBase + 15);
inline constexpr QStyle::StandardPixmap SP_MarlDragCursor = QStyle::StandardPixmap(QStyle::SP_CustomBase + 16);
inline constexpr QStyle::StandardPixmap SP_MarlSearch = QStyle::StandardPixmap(QStyle::SP_CustomBase + 17);
inline constexpr QStyle::StandardPixmap SP_MarlDragBubbleTranslucent = QStyle::StandardPixmap(QStyle::SP_CustomBase + 18);
inline constexpr QStyle::StandardPixmap SP_MarlDragMoveTranslucent = QStyle::StandardPixmap(QStyle::SP_CustomBase + 19);
inline constexpr QStyle::StandardPixmap SP_MarlDragCopyTranslucent = QStyle::StandardPixmap(QStyle::SP_CustomBase + 20);
inline constexpr QStyle::StandardPixmap SP_MarlDragNotAllowedTranslucent = QStyle::StandardPixmap(QStyle::SP_CustomBase + 21);
inline constexpr QStyle::StandardPixmap SP_MarlTextHighlightBubble = QStyle::StandardPixmap(QStyle::SP_CustomBase + 22);
inline constexpr QStyle::StandardPixmap SP_MarlApplicationIcon = QStyle::StandardPixmap(QStyle::SP_CustomBase + 23);
inline constexpr QStyle::StandardPixmap SP_MarlSplashLogo = QStyle::StandardPixmap(QStyle::SP_CustomBase + 24);
inline constexpr QStyle::StandardPixmap SP_MarlDefaultPhone = QStyle::StandardPixmap(QStyle::SP_CustomBase + 25);
inline constexpr QStyle::StandardPixmap SP_MarlInfo = QStyle::StandardPixmap(QStyle::SP_CustomBase + 26);
inline constexpr QStyle::StandardPixmap SP_MarlProgressDone = QStyle::StandardPixmap(QStyle::SP_CustomBase + 27);
inline constexpr QStyle::StandardPixmap SP_MarlContactDefault = QStyle::StandardPixmap(QStyle::SP_CustomBase + 28);

// ---------------------------------------------------------------------------
// Custom option types (QStyleOption::type)
// ---------------------------------------------------------------------------

inline constexpr int SO_MarlTextLabel = QStyleOption::SO_CustomBase + 1;
inline constexpr int SO_MarlPopup = QStyleOption::SO_CustomBase + 3;
inline constexpr int SO_MarlSecondaryButton = QStyleOption::SO_CustomBase + 5;
inline constexpr int SO_MarlArrowToolTip = QStyleOption::SO_CustomBase + 6;
// The wait-animation record has a type of its own, so that a plain
// QStyleOption passed with SP_MarlWaitAnimationFrame is never read as one.
inline constexpr int SO_MarlWaitAnimation = QStyleOption::SO_CustomBase + 7;

// Version markers of the records that extend a toolkit option and keep its
// type (so that the toolkit's own casts still accept them). They are above
// every toolkit version, which the toolkit's casts accept ("at least").
inline constexpr int MarlOptionVersionProgressBar = 0x4d01;
inline constexpr int MarlOptionVersionPhasedProgressBar = 0x4d02;
inline constexpr int MarlOptionVersionItemListRow = 0x4d03;

// Types of the custom hint-return records (after the toolkit's SH_Default,
// SH_Mask and SH_Variant).
inline constexpr int SH_MarlReturnButtonSize = QStyleHintReturn::SH_Default + 0x100;
inline constexpr int SH_MarlReturnMargins = QStyleHintReturn::SH_Default + 0x101;
inline constexpr int SH_MarlReturnFont = QStyleHintReturn::SH_Default + 0x102;

// ---------------------------------------------------------------------------
// Record marks: which objects are live records of which kind.
// ---------------------------------------------------------------------------

// A member of every record below. It registers the record's address with its
// type and version for the record's lifetime, on the creating thread (styles
// draw on the thread that built the option). Copying a record through the
// toolkit base class does not copy the mark, so a sliced copy is never taken
// for a record.
class CMarlStyleRecordMark
{
public:
    // Registers the address of the toolkit part, which is what a style gets.
    CMarlStyleRecordMark(const QStyleOption *record, int type, int version);
    CMarlStyleRecordMark(const QStyleHintReturn *record, int type, int version);
    ~CMarlStyleRecordMark();
    CMarlStyleRecordMark(const CMarlStyleRecordMark &) = delete;
    // Assignment copies the record's fields, never its identity.
    CMarlStyleRecordMark &operator=(const CMarlStyleRecordMark &) { return *this; }

    // True when record is a live record created with this type and version.
    static bool isRecord(const void *record, int type, int version);

private:
    void enter(int type, int version);

    const void *m_record;
};

// Casts to a record of this vocabulary when, and only when, the option is one.
template <typename T>
const T *marlstyleoption_cast(const QStyleOption *option)
{
    if (option && option->type == T::Type && option->version == T::Version
        && CMarlStyleRecordMark::isRecord(option, T::Type, T::Version))
        return static_cast<const T *>(option);
    return nullptr;
}

template <typename T>
T *marlstyleoption_cast(QStyleOption *option)
{
    return const_cast<T *>(marlstyleoption_cast<T>(static_cast<const QStyleOption *>(option)));
}

template <typename T>
const T *marlstylehint_cast(const QStyleHintReturn *hint)
{
    if (hint && hint->type == T::Type && hint->version == T::Version
        && CMarlStyleRecordMark::isRecord(hint, T::Type, T::Version))
        return static_cast<const T *>(hint);
    return nullptr;
}

template <typename T>
T *marlstylehint_cast(QStyleHintReturn *hint)
{
    return const_cast<T *>(marlstylehint_cast<T>(static_cast<const QStyleHintReturn *>(hint)));
}

// ---------------------------------------------------------------------------
// Custom style options
// ---------------------------------------------------------------------------

// Read by CE_MarlTextLabel.
class CMarlStyleOptionTextLabel : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_MarlTextLabel };
    enum StyleOptionVersion { Version = 1 };

    CMarlStyleOptionTextLabel() : QStyleOption(Version, Type), m_mark(this, Type, Version) {}
    CMarlStyleOptionTextLabel(const CMarlStyleOptionTextLabel &other)
        : QStyleOption(Version, Type), m_mark(this, Type, Version) { *this = other; }
    CMarlStyleOptionTextLabel &operator=(const CMarlStyleOptionTextLabel &) = default;

    bool fade = false;      // the text is not elided but fades out where it does not fit
    bool shadow = false;
    QString text;
    int textFlags = 0;      // Qt::AlignmentFlag and Qt::TextFlag values

private:
    CMarlStyleRecordMark m_mark;
};

// Read by PE_MarlPopupPanel.
class CMarlStyleOptionPopup : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_MarlPopup };
    enum StyleOptionVersion { Version = 1 };

    CMarlStyleOptionPopup() : QStyleOption(Version, Type), m_mark(this, Type, Version) {}
    CMarlStyleOptionPopup(const CMarlStyleOptionPopup &other)
        : QStyleOption(Version, Type), m_mark(this, Type, Version) { *this = other; }
    CMarlStyleOptionPopup &operator=(const CMarlStyleOptionPopup &) = default;

    QPixmap pixmap;         // null: the style's own popup picture
    int borderLeft = 0;
    int borderTop = 0;
    int borderRight = 0;
    int borderBottom = 0;

private:
    CMarlStyleRecordMark m_mark;
};

// Read by CE_MarlSecondaryButton.
class CMarlStyleOptionSecondaryButton : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_MarlSecondaryButton };
    enum StyleOptionVersion { Version = 1 };

    CMarlStyleOptionSecondaryButton() : QStyleOption(Version, Type), m_mark(this, Type, Version) {}
    CMarlStyleOptionSecondaryButton(const CMarlStyleOptionSecondaryButton &other)
        : QStyleOption(Version, Type), m_mark(this, Type, Version) { *this = other; }
    CMarlStyleOptionSecondaryButton &operator=(const CMarlStyleOptionSecondaryButton &) = default;

    QIcon icon;
    int iconWidth = -1;
    int iconHeight = -1;
    QString text;
    bool inverted = false;  // icon and text rectangles mirrored: the icon follows the text
    bool wordWrap = false;  // the text wraps instead of being elided

private:
    CMarlStyleRecordMark m_mark;
};

// Read by PM_MarlArrowOffset, PM_MarlArrowToolTipMargin and
// PE_MarlToolTipFrame with role "tooltip.textfield".
class CMarlStyleOptionArrowToolTip : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_MarlArrowToolTip };
    enum StyleOptionVersion { Version = 1 };

    CMarlStyleOptionArrowToolTip() : QStyleOption(Version, Type), m_mark(this, Type, Version) {}
    CMarlStyleOptionArrowToolTip(const CMarlStyleOptionArrowToolTip &other)
        : QStyleOption(Version, Type), m_mark(this, Type, Version) { *this = other; }
    CMarlStyleOptionArrowToolTip &operator=(const CMarlStyleOptionArrowToolTip &) = default;

    Qt::Alignment arrowAlignment;
    // Qt::Vertical: the arrow sits on the top or bottom edge;
    // Qt::Horizontal: on the left or right edge.
    Qt::Orientation arrowOrientation = Qt::Vertical;

private:
    CMarlStyleRecordMark m_mark;
};

// Read by SP_MarlWaitAnimationFrame.
class CMarlStyleOptionWaitAnimation : public QStyleOption
{
public:
    enum StyleOptionType { Type = SO_MarlWaitAnimation };
    enum StyleOptionVersion { Version = 1 };

    CMarlStyleOptionWaitAnimation() : QStyleOption(Version, Type), m_mark(this, Type, Version) {}
    CMarlStyleOptionWaitAnimation(const CMarlStyleOptionWaitAnimation &other)
        : QStyleOption(Version, Type), m_mark(this, Type, Version) { *this = other; }
    CMarlStyleOptionWaitAnimation &operator=(const CMarlStyleOptionWaitAnimation &) = default;

    int frameIndex = 0;     // 0 to PM_MarlWaitAnimationFrameCount - 1

private:
    CMarlStyleRecordMark m_mark;
};

// ---------------------------------------------------------------------------
// Records that extend a toolkit option
// ---------------------------------------------------------------------------

// QStyle::CE_ProgressBar for role "progressbar".
class CMarlStyleOptionProgressBar : public QStyleOptionProgressBar
{
public:
    enum StyleOptionVersion { Version = MarlOptionVersionProgressBar };

    CMarlStyleOptionProgressBar() : m_mark(this, Type, Version) { version = Version; }
    CMarlStyleOptionProgressBar(const CMarlStyleOptionProgressBar &other)
        : QStyleOptionProgressBar(other), m_mark(this, Type, Version)
    {
        *this = other;
        version = Version;
    }
    CMarlStyleOptionProgressBar &operator=(const CMarlStyleOptionProgressBar &) = default;

    bool busy = false;

private:
    CMarlStyleRecordMark m_mark;
};

// QStyle::CE_ProgressBar for role "progressbar.phased".
class CMarlStyleOptionPhasedProgressBar : public QStyleOptionProgressBar
{
public:
    enum StyleOptionVersion { Version = MarlOptionVersionPhasedProgressBar };

    CMarlStyleOptionPhasedProgressBar() : m_mark(this, Type, Version) { version = Version; }
    CMarlStyleOptionPhasedProgressBar(const CMarlStyleOptionPhasedProgressBar &other)
        : QStyleOptionProgressBar(other), m_mark(this, Type, Version)
    {
        *this = other;
        version = Version;
    }
    CMarlStyleOptionPhasedProgressBar &operator=(const CMarlStyleOptionPhasedProgressBar &) = default;

    QMap<int, QString> phaseTexts;   // phase index -> text
    bool dark = false;

private:
    CMarlStyleRecordMark m_mark;
};

// Row option of role "itemlist.view": SE_MarlItemDeleteIconRect and
// QStyle::CE_ItemViewItem.
class CMarlStyleOptionItemListRow : public QStyleOptionViewItem
{
public:
    enum StyleOptionVersion { Version = MarlOptionVersionItemListRow };

    CMarlStyleOptionItemListRow() : m_mark(this, Type, Version) { version = Version; }
    CMarlStyleOptionItemListRow(const CMarlStyleOptionItemListRow &other)
        : QStyleOptionViewItem(other), m_mark(this, Type, Version)
    {
        *this = other;
        version = Version;
    }
    CMarlStyleOptionItemListRow &operator=(const CMarlStyleOptionItemListRow &) = default;

    bool deleteIconShown = false;
    bool reserved = false;          // not read by the style
    bool checkIndicatorHovered = false;
    bool deleteIconHovered = false;
    bool separatorAbove = false;

private:
    CMarlStyleRecordMark m_mark;
};

// ---------------------------------------------------------------------------
// Custom hint-return records
// ---------------------------------------------------------------------------

// SH_MarlToolButtonSize: the style fills width and height with the icon size
// registered for the pixmap and answers 1. A zero or negative size means the
// asker falls back on the pixmap's own size.
class CMarlStyleHintReturnButtonSize : public QStyleHintReturn
{
public:
    enum HintReturnType { Type = SH_MarlReturnButtonSize };
    enum HintReturnVersion { Version = 1 };

    CMarlStyleHintReturnButtonSize() : QStyleHintReturn(Version, Type), m_mark(this, Type, Version) {}
    CMarlStyleHintReturnButtonSize(const CMarlStyleHintReturnButtonSize &other)
        : QStyleHintReturn(Version, Type), m_mark(this, Type, Version) { *this = other; }
    CMarlStyleHintReturnButtonSize &operator=(const CMarlStyleHintReturnButtonSize &) = default;

    int pixmap = 0;         // a QStyle::StandardPixmap value
    int width = -1;
    int height = -1;

private:
    CMarlStyleRecordMark m_mark;
};

// SH_MarlLineEditIconMargins.
class CMarlStyleHintReturnMargins : public QStyleHintReturn
{
public:
    enum HintReturnType { Type = SH_MarlReturnMargins };
    enum HintReturnVersion { Version = 1 };

    CMarlStyleHintReturnMargins() : QStyleHintReturn(Version, Type), m_mark(this, Type, Version) {}
    CMarlStyleHintReturnMargins(const CMarlStyleHintReturnMargins &other)
        : QStyleHintReturn(Version, Type), m_mark(this, Type, Version) { *this = other; }
    CMarlStyleHintReturnMargins &operator=(const CMarlStyleHintReturnMargins &) = default;

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

private:
    CMarlStyleRecordMark m_mark;
};

// SH_MarlFontForRole: the asker fills fontRole, font and palette; the style
// sets font and palette of the role and its line spacing where it has one.
class CMarlStyleHintReturnFont : public QStyleHintReturn
{
public:
    enum HintReturnType { Type = SH_MarlReturnFont };
    enum HintReturnVersion { Version = 1 };

    CMarlStyleHintReturnFont() : QStyleHintReturn(Version, Type), m_mark(this, Type, Version) {}
    CMarlStyleHintReturnFont(const CMarlStyleHintReturnFont &other)
        : QStyleHintReturn(Version, Type), m_mark(this, Type, Version) { *this = other; }
    CMarlStyleHintReturnFont &operator=(const CMarlStyleHintReturnFont &) = default;

    QString fontRole;
    QFont font;
    QPalette palette;
    int lineSpacing = 0;    // written by the style only; the asker does not read it back

private:
    CMarlStyleRecordMark m_mark;
};
