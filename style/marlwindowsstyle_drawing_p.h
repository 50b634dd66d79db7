#pragma once

// Small helpers and table keys shared by the style's implementation files
// (drawing, metrics, polish). Not part of the style's interface.

#include "style/marlwindowsstyle.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace marldrawing {

// Keys of the colour table.
constexpr int kOutlineColour = 1;      // (187, 188, 186)
constexpr int kAlternateColour = 2;    // (248, 248, 248)
constexpr int kGreenColour = 6;        // (68, 170, 51)
constexpr int kSeparatorColour = 9;    // (221, 221, 221)
constexpr int kMenuBarTextColour = 11; // (99, 99, 99)
constexpr int kLineColour = 18;        // (235, 235, 236)

// Keys of the border-width table.
constexpr int kShadowBorders = 0;
constexpr int kComboBoxBorders = 1;
constexpr int kListShadowBorders = 2;
constexpr int kSyncBorders = 3;
constexpr int kRestoreToolTipBorders = 4;
constexpr int kSmallSyncBorders = 5;
constexpr int kToolTipBorders = 6;
constexpr int kArrowedToolTipBorders = 7;
constexpr int kLineEditBorders = 8;
constexpr int kDownloadButtonBorders = 9;
constexpr int kMenuBorders = 10;
constexpr int kVideoBorders = 11;

// Distance of an item-list row's check indicator and delete icon from the
// row's edges.
constexpr int kItemListEdgeInset = 10;

// A rectangle from inclusive edges.
inline QRect fromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

inline bool isRole(const QString &role, const char *name)
{
    return role == QLatin1String(name);
}

// A widget's boolean property; false without a widget or the property.
inline bool boolProperty(const QWidget *widget, const char *name)
{
    if (!widget)
        return false;
    const QVariant value = widget->property(name);
    return value.isValid() && value.toBool();
}

// Saves the painter on construction and restores it on destruction, so that
// no drawing function leaves a pen, brush, clip, opacity or composition mode
// behind.
class PainterStateSaver
{
public:
    explicit PainterStateSaver(QPainter *painter) : m_painter(painter) { m_painter->save(); }
    ~PainterStateSaver() { m_painter->restore(); }
    PainterStateSaver(const PainterStateSaver &) = delete;
    PainterStateSaver &operator=(const PainterStateSaver &) = delete;

private:
    QPainter *m_painter;
};

// Index into a picture family stored as normal, pressed, hover, disabled.
enum PictureState { StateNormal = 0, StatePressed = 1, StateHover = 2, StateDisabled = 3 };

inline int pictureStateIndex(QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return StateDisabled;
    if (state & QStyle::State_Sunken)
        return StatePressed;
    if (state & QStyle::State_MouseOver)
        return StateHover;
    return StateNormal;
}

// Icon mode of a control's state: disabled, active under the mouse, else
// normal.
inline QIcon::Mode iconMode(QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return QIcon::Disabled;
    if (state & QStyle::State_MouseOver)
        return QIcon::Active;
    return QIcon::Normal;
}

inline QIcon::State iconState(QStyle::State state)
{
    return (state & QStyle::State_On) ? QIcon::On : QIcon::Off;
}

// Text flags of button and menu labels: vertically centred, mnemonics shown
// when the style underlines shortcuts and hidden otherwise.
inline int labelTextFlags(const QStyle *style, const QStyleOption *option, const QWidget *widget)
{
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!style->styleHint(QStyle::SH_UnderlineShortcut, option, widget))
        flags |= Qt::TextHideMnemonic;
    return flags;
}

// Size of a pixmap in the painter's coordinates.
inline QSize logicalSize(const QPixmap &pixmap)
{
    return pixmap.deviceIndependentSize().toSize();
}

// A rectangle of the size centred in another (halves truncated).
inline QRect centredRect(const QSize &size, const QRect &within)
{
    return QRect(within.left() + (within.width() - size.width()) / 2,
                 within.top() + (within.height() - size.height()) / 2, size.width(), size.height());
}

// Fraction of a progress bar that is filled, always between 0 and 1: a bar
// whose minimum and maximum are both 0 has no range and counts as full; a
// bar with another empty range is full once its progress reaches the
// maximum; a progress below the minimum (a bar after reset()) is empty.
inline qreal progressFraction(int minimum, int maximum, int progress)
{
    if (minimum == 0 && maximum == 0)
        return 1.0;
    const qint64 span = qint64(maximum) - minimum;
    if (span <= 0)
        return progress >= maximum ? 1.0 : 0.0;
    const qreal fraction = qreal(qint64(progress) - minimum) / qreal(span);
    return std::clamp(fraction, qreal(0.0), qreal(1.0));
}

} // namespace marldrawing

// The second half of the control drawing (marlwindowsstyle_views.cpp); the
// first half (marlwindowsstyle_controls.cpp) hands it what it does not draw.
struct CMarlWindowsStyle::ViewDrawing
{
    static bool draw(const CMarlWindowsStyle &style, ControlElement element, const QStyleOption *option,
                     QPainter *painter, const QWidget *widget, const QString &role);

    static bool progressBar(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget, const QString &role);
    static void barProgress(const CMarlWindowsStyle &style, const QStyleOptionProgressBar *bar, QPainter *painter,
                            const QWidget *widget);
    static void musicProgress(const CMarlWindowsStyle &style, const QStyleOptionProgressBar *bar,
                              QPainter *painter);
    static void videoProgress(const CMarlWindowsStyle &style, const QStyleOptionProgressBar *bar, QPainter *painter,
                              const QWidget *widget);
    static void menuItem(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                         const QWidget *widget, const QString &role);
    static void menuBarItem(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget);
    static void menuBarEmptyArea(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter);
    static void bridgeButtonLabel(const CMarlWindowsStyle &style, const QStyleOptionToolButton *button,
                                  QPainter *painter);
    static void tabShape(const CMarlWindowsStyle &style, const QStyleOptionTab *tab, QPainter *painter);
    static void splitter(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                         const QWidget *widget, const QString &role);
    static void itemListRow(const CMarlWindowsStyle &style, const QStyleOptionViewItem *item, QPainter *painter,
                            const QWidget *widget);
    static void listWidgetFrame(const QStyleOption *option, QPainter *painter);
};
