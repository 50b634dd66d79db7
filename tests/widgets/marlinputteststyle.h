/*
 * A test style whose overrides each handle a few elements of their own and pass every other
 * request on to CMarlTestProxyStyle. Tests compare the rendered sizes, pixels and margins against
 * the public constants. The mutable members are written during const drawing calls and read by the
 * test after a repaint. Nothing here resets them, so a test counts label draws relative to the
 * value of comboLabelDraws before it acts.
 */
#pragma once

// A test style for the widget set's input and list controls: it answers the
// pictures and metrics they ask for with fixed, easily told apart values,
// draws a line edit's panel only when it has a frame (as the widget set's
// style does), and remembers what the combo-box label and the drop-down
// arrow were last drawn with.

#include "marltestproxystyle.h"

#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

class CMarlInputTestStyle : public CMarlTestProxyStyle
{
public:
    // Every picture has its own size and colour, so a test can tell from a rendered pixel or a
    // size which picture a widget used.
    static constexpr QSize DeleteIconSize = QSize(11, 10);
    static constexpr QSize InfoIconSize = QSize(12, 13);
    static constexpr QSize SearchIconSize = QSize(14, 14);
    // Colours are ARGB with alpha 0xff, so every filled pixel is opaque.
    static constexpr QRgb DeleteColour = 0xffd00000;
    static constexpr QRgb InfoColour = 0xff0000d0;
    static constexpr QRgb SearchColour = 0xff00a000;
    static constexpr QRgb PanelColour = 0xfffafafa;
    static constexpr int MenuIndicatorWidth = 13;
    // PM_MarlLineEditIconMargin, as the widget set's style answers it.
    static constexpr int LineEditIconMargin = 5;
    static constexpr int OtherIconMargin = 2;

    // PM_DefaultFrameWidth for the role "textedit"; tests change it.
    int textEditFrameWidth = 1;

    // These members are mutable because Qt's drawing hooks are const.
    mutable QString lastComboLabel;
    mutable int comboLabelDraws = 0;
    mutable QRect lastArrowRect;

    static QPixmap filled(const QSize &size, QRgb colour)
    {
        QPixmap picture(size);
        picture.fill(QColor::fromRgba(colour));
        return picture;
    }

    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (uint(pixmap)) {
        case SP_MarlDelete:
            return filled(DeleteIconSize, DeleteColour);
        case SP_MarlInfo:
            return filled(InfoIconSize, InfoColour);
        case SP_MarlSearch:
            return filled(SearchIconSize, SearchColour);
        default:
            break;
        }
        return CMarlTestProxyStyle::standardPixmap(pixmap, option, widget);
    }

    // The icon is built from this style's own pixmap, so an icon and a pixmap of the same kind
    // always match in size and colour.
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (uint(pixmap)) {
        case SP_MarlDelete:
        case SP_MarlInfo:
        case SP_MarlSearch:
            return QIcon(standardPixmap(pixmap, option, widget));
        default:
            break;
        }
        return CMarlTestProxyStyle::standardIcon(pixmap, option, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // qobject_cast also accepts subclasses of QLineEdit; any other widget, or none at all,
        // gets a margin of 2 instead of 5.
        if (metric == PM_MarlLineEditIconMargin)
            return qobject_cast<const QLineEdit *>(widget) ? LineEditIconMargin : OtherIconMargin;
        if (metric == PM_MenuButtonIndicator)
            return MenuIndicatorWidth;
        // Only widgets whose role is the text edit's get the adjustable frame width; every other
        // widget gets the base style's answer.
        if (metric == PM_DefaultFrameWidth && roleOf(widget) == QLatin1String("marl.commonuilibrary.textedit"))
            return textEditFrameWidth;
        return CMarlTestProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_PanelLineEdit) {
            const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            // If the option is not a frame option, or its lineWidth is 0, nothing is painted.
            // Either way the method returns without calling the base, so a frameless line edit
            // gets no panel at all.
            if (frame && frame->lineWidth > 0)
                painter->fillRect(option->rect, QColor::fromRgba(PanelColour));
            return;
        }
        // The arrow's rectangle is recorded, and the arrow is then still drawn by the base style.
        if (element == PE_IndicatorArrowDown)
            lastArrowRect = option->rect;
        CMarlTestProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // The label is recorded only when the option really is a combo-box option; the label is
        // drawn by the base style in every case.
        if (element == CE_ComboBoxLabel) {
            if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
                lastComboLabel = combo->currentText;
                ++comboLabelDraws;
            }
        }
        CMarlTestProxyStyle::drawControl(element, option, painter, widget);
    }
};
