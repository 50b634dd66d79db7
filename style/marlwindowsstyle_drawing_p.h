#pragma once

// Small helpers shared by the style's drawing files (primitives, controls,
// item views, complex controls). Not part of the style's interface.

#include "style/marlwindowsstyle.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace marldrawing {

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

// Gap between a button's icon and its text, as the style's metrics answer
// it (PM_MarlButtonIconSpacing).
inline int buttonIconSpacing(const QString &role)
{
    return role.startsWith(QLatin1String("button.secondary")) ? 4 : 10;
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
    static void barProgress(const CMarlWindowsStyle &style, const QStyleOptionProgressBar *bar, QPainter *painter);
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

    // The rectangles the style's metrics give the item list's row and the
    // progress bar.
    static QRect progressBarContents(const CMarlWindowsStyle &style, const QRect &rect);
    static QRect itemListCheckRect(const CMarlWindowsStyle &style, const QStyleOptionViewItem *item);
    static QRect itemListDeleteRect(const CMarlWindowsStyle &style, const QStyleOptionViewItem *item,
                                    const QWidget *widget);
    static QRect itemListTextRect(const CMarlWindowsStyle &style, const QStyleOptionViewItem *item,
                                  const QWidget *widget);
};
