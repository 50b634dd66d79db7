/*
 * Wraps the Fusion style and answers a handful of custom style values with fixed numbers, so
 * widget tests can tell whether a widget asked for them. These cover the title-bar height,
 * close-button sizes and pictures, one role's font, translucency and the tool-tip frame. Dialog
 * title bars are painted in one flat colour chosen from the last part of the widget's style role.
 * Every other request goes on to QProxyStyle.
 */
#pragma once

// A small style for the widget tests: it answers a few of the widget set's
// custom style values so that tests can see that widgets ask for them, and
// draws the dialog title bars in a plain colour per role.

#include "widgets/marlstylevalues.h"

#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

class CMarlTestProxyStyle : public QProxyStyle
{
public:
    static constexpr QRgb LightClose = 0xffeeeeee;
    static constexpr QRgb DarkClose = 0xff222222;
    static constexpr int CloseButtonExtent = 13;
    static constexpr int TitleBarHeight = 25;

    // SH_MarlTranslucentWindows: whether the display blends translucent
    // windows (the offscreen platform does); tests change it.
    bool blendsTranslucentWindows = true;

    // The style created by the factory becomes the proxy's base style.
    CMarlTestProxyStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    // The colour the style paints a dialog title bar of this role in.
    static QColor titleBarColor(const QString &role)
    {
        // Only the text after the last dot is compared, so a role such as
        // x.window.dialog.titleBar.Blue gives (30, 80, 200). A role without a dot is compared
        // whole, and an unknown colour gives black.
        const QString colour = role.section(QLatin1Char('.'), -1);
        if (colour == QLatin1String("Gray"))
            return QColor(128, 128, 128);
        if (colour == QLatin1String("Purple"))
            return QColor(110, 40, 140);
        if (colour == QLatin1String("Blue"))
            return QColor(30, 80, 200);
        if (colour == QLatin1String("Yellow"))
            return QColor(230, 200, 20);
        if (colour == QLatin1String("Green"))
            return QColor(30, 160, 60);
        return QColor(0, 0, 0);
    }

    static QString roleOf(const QWidget *widget)
    {
        // A null widget, or a widget without the role property, gives an empty string.
        return widget ? widget->property(MarlStyleRoleProperty).toString() : QString();
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TitleBarHeight) {
            return TitleBarHeight;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Both custom hints return 0 for any request they do not fill, rather than reaching the
        // Fusion style.
        if (hint == SH_MarlToolButtonSize) {
            if (auto *size = marlstylehint_cast<CMarlStyleHintReturnButtonSize>(returnData)) {
                // Close pictures are square, 13 by 13, matching the icons standardIcon builds for
                // the same pixmaps.
                if (size->pixmap == int(SP_MarlCloseLight) || size->pixmap == int(SP_MarlCloseDark)) {
                    size->width = CloseButtonExtent;
                    size->height = CloseButtonExtent;
                    return 1;
                }
            }
            return 0;
        }
        if (hint == SH_MarlFontForRole) {
            if (auto *font = marlstylehint_cast<CMarlStyleHintReturnFont>(returnData)) {
                // Only the main-window title role is answered: the font is made bold and the
                // window text colour is set in the returned palette.
                if (font->fontRole == QLatin1String("widgetlibrary.window.main.title")) {
                    font->font.setBold(true);
                    font->palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
                    return 1;
                }
            }
            return 0;
        }
        if (hint == SH_WindowFrame_Mask) {
            return 0;
        }
        if (hint == SH_MarlTranslucentWindows) {
            // Read at each call, so a test can switch the answer before a widget asks.
            return blendsTranslucentWindows ? 1 : 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        if (pixmap == SP_MarlCloseLight || pixmap == SP_MarlCloseDark) {
            QPixmap picture(CloseButtonExtent, CloseButtonExtent);
            picture.fill(QColor::fromRgba(pixmap == SP_MarlCloseLight ? LightClose : DarkClose));
            return QIcon(picture);
        }
        return QProxyStyle::standardIcon(pixmap, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_MarlToolTipFrame) {
            painter->fillRect(option->rect, QColor(255, 255, 220));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const QString role = roleOf(widget);
        // The role only has to contain the title-bar part, so any prefix and colour suffix match.
        // The bar then gets one solid fill and nothing else from the base style.
        if (control == CC_TitleBar && role.contains(QLatin1String("window.dialog.titleBar"))) {
            painter->fillRect(option->rect, titleBarColor(role));
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};
