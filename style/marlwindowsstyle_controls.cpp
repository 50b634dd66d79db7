// Control drawing by role, first half: push buttons of every role, check-box
// and radio-button labels, the widget set's label and button elements, and
// the fading text every button and label text goes through. The second half
// (progress bars, menus, item views, frames) is marlwindowsstyle_views.cpp.

#include "style/marlwindowsstyle.h"
#include "style/marlwindowsstyle_drawing_p.h"

#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

using namespace marldrawing;

namespace {

// A text that does not fit fades out over at least this many pixels...
constexpr int kMinFade = 5;
// ...and at most this many.
constexpr int kMaxFade = 10;

// A disabled download button shows its normal picture this faintly.
constexpr qreal kDisabledDownloadOpacity = 0.4;

// A copy of the palette whose button text is green while the control is
// enabled and under the mouse or pressed.
QPalette hoverPalette(const QPalette &palette, QStyle::State state, const QColor &green)
{
    QPalette result = palette;
    if ((state & QStyle::State_Enabled) && (state & (QStyle::State_MouseOver | QStyle::State_Sunken)))
        result.setColor(QPalette::ButtonText, green);
    return result;
}

// The row that an icon and a text needing `needed` pixels take together:
// centred in the rectangle and no wider than it.
QRect centredLabelRow(const QRect &rect, int needed)
{
    // The row keeps the rectangle's top and height and is centred across it: a 100-pixel rectangle
    // at left 10 and a need of 60 give a row from 30 to 89; a need of 150 is clamped to the full
    // 100 pixels at left 10.
    QRect row(0, rect.top(), std::min(needed, rect.width()), rect.height());
    row.moveLeft(rect.left() + (rect.width() - row.width()) / 2);
    return row;
}

// The place of an icon of the size at the start of a label row, centred on
// the row's height.
QRect leadingIconRect(const QRect &row, const QSize &size)
{
    // With integer division, a row at top 0 that is 30 high and a 16-pixel icon put the icon's top
    // at 7.
    return QRect(row.left(), row.top() + (row.height() - size.height()) / 2, size.width(), size.height());
}

// A one-pixel vertical line whose colour runs from top to bottom.
void gradientLine(QPainter *painter, int x, int top, int bottom, const QColor &topColour, const QColor &bottomColour)
{
    // The gradient runs along the line's own x from top to bottom, so the colour changes only
    // vertically.
    QLinearGradient gradient(x, top, x, bottom);
    gradient.setColorAt(0, topColour);
    gradient.setColorAt(1, bottomColour);
    QPen pen(QBrush(gradient), 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->drawLine(x, top, x, bottom);
}

} // namespace

// Gathers the static helpers behind drawControl for the push-button, indicator-label, text-label,
// secondary-button and download-button elements; each receives the style explicitly and, as a
// nested type, reads its members such as the picture tables and special roles. draw is the single
// entry point: it switches on the element and returns whether the element was taken, and the other
// helpers are reached only through it.
struct CMarlWindowsStyle::ControlDrawing
{
    static bool draw(const CMarlWindowsStyle &style, ControlElement element, const QStyleOption *option,
                     QPainter *painter, const QWidget *widget, const QString &role);

    static bool pushButtonBevel(const CMarlWindowsStyle &style, const QStyleOptionButton *button,
                                QPainter *painter, const QString &role);
    static void gradientBevel(const CMarlWindowsStyle &style, const QStyleOptionButton *button, QPainter *painter,
                              const QString &role);
    static void specialBevel(const CMarlWindowsStyle &style, const QStyleOptionButton *button, QPainter *painter,
                             const QString &role);
    static void pushButtonLabel(const CMarlWindowsStyle &style, const QStyleOptionButton *button,
                                QPainter *painter, const QWidget *widget, const QString &role);
    static bool indicatorLabel(const QStyleOption *option, QPainter *painter, const QWidget *widget,
                               const QString &role);
    static void textLabel(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter);
    static void secondaryButton(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget, const QString &role);
    static void downloadButton(const CMarlWindowsStyle &style, const QStyleOption *option, QPainter *painter);
};

// Each element is offered first to the control drawers and then to the view drawers, and the base
// style draws it only when neither takes it or when the option or painter is null.
void CMarlWindowsStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    if (option && painter) {
        const QString role = styleRole(widget);
        bool handled;
        {
            // The saver ends before the fallback, so opacity or pens set by a drawer that declined
            // cannot leak into the base style's drawing.
            const PainterStateSaver saver(painter);
            handled = ControlDrawing::draw(*this, element, option, painter, widget, role)
                   || ViewDrawing::draw(*this, element, option, painter, widget, role);
        }
        if (handled)
            return;
    }
    CMarlCommonStyle::drawControl(element, option, painter, widget);
}

bool CMarlWindowsStyle::ControlDrawing::draw(const CMarlWindowsStyle &style, ControlElement element,
                                             const QStyleOption *option, QPainter *painter, const QWidget *widget,
                                             const QString &role)
{
    // Custom values are not enumerators: compare them as plain numbers.
    switch (static_cast<uint>(element)) {
    // A bevel is taken only when its option is a button option and its role is a gradient or
    // special one; otherwise false lets the later drawers handle it.
    case CE_PushButtonBevel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            return pushButtonBevel(style, button, painter, role);
        return false;
    // The label case reports true whatever the cast gives, so the base style is never asked for a
    // push button label.
    case CE_PushButtonLabel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            pushButtonLabel(style, button, painter, widget, role);
        return true;
    case CE_CheckBoxLabel:
    case CE_RadioButtonLabel:
        return indicatorLabel(option, painter, widget, role);
    case CE_MarlTextLabel:
        textLabel(style, option, painter);
        return true;
    case CE_MarlSecondaryButton:
        secondaryButton(style, option, painter, widget, role);
        return true;
    case CE_MarlDownloadButton:
        downloadButton(style, option, painter);
        return true;
    default:
        return false;
    }
}

// The gradient prefix is tested before the special-role set, so a role matching both draws as a
// gradient button.
bool CMarlWindowsStyle::ControlDrawing::pushButtonBevel(const CMarlWindowsStyle &style,
                                                        const QStyleOptionButton *button, QPainter *painter,
                                                        const QString &role)
{
    if (role.startsWith(QLatin1String("button.gradient"))) {
        gradientBevel(style, button, painter, role);
        return true;
    }
    if (style.m_specialButtonRoles.contains(role)) {
        specialBevel(style, button, painter, role);
        return true;
    }
    return false;
}

void CMarlWindowsStyle::ControlDrawing::gradientBevel(const CMarlWindowsStyle &style,
                                                      const QStyleOptionButton *button, QPainter *painter,
                                                      const QString &role)
{
    // The role's last word picks the look table; a gradient role ending in none of the three words
    // draws nothing, yet the bevel still counts as handled.
    const GradientButtonLook *looks = nullptr;
    if (role.endsWith(QLatin1String("Positive")))
        looks = style.m_blackLooks;
    else if (role.endsWith(QLatin1String("Negative")))
        looks = style.m_whiteLooks;
    else if (role.endsWith(QLatin1String("Tool")))
        looks = style.m_toolbarLooks;
    if (!looks)
        return;
    // A disabled button shows its disabled look whatever else its state has.
    style.drawGradientLook(painter, button->rect, looks[pictureStateIndex(button->state)]);
}

void CMarlWindowsStyle::ControlDrawing::specialBevel(const CMarlWindowsStyle &style,
                                                     const QStyleOptionButton *button, QPainter *painter,
                                                     const QString &role)
{
    // Pressed wins over hover; the enabled flag is not consulted here except for the download
    // picture below.
    const State state = button->state;
    int index = StateNormal;
    if (state & State_Sunken)
        index = StatePressed;
    else if (state & State_MouseOver)
        index = StateHover;

    const QPixmap *pictures;
    int borderKey;
    // Any special role other than the three named ones draws with the video pictures and borders.
    if (role == QLatin1String("button.dashboard")) {
        pictures = style.m_sync;
        borderKey = kSyncBorders;
    } else if (role == QLatin1String("button.syncall")) {
        pictures = style.m_smallSync;
        borderKey = kSmallSyncBorders;
    } else if (role == QLatin1String("button.downloadmap")) {
        pictures = style.m_downloadButton;
        borderKey = kDownloadButtonBorders;
        // A disabled download button uses its normal picture at 0.4 opacity; the opacity stays set
        // for the separators too and is undone by the saver in drawControl.
        if (!(state & State_Enabled)) {
            index = StateNormal;
            painter->setOpacity(kDisabledDownloadOpacity);
        }
    } else {
        pictures = style.m_videoPlayer;
        borderKey = kVideoBorders;
    }
    const QRect &r = button->rect;
    const BorderWidths b = style.borderWidths(borderKey);
    drawBorderPixmap(painter, pictures[index], r, b.left, b.top, b.right, b.bottom);

    // Only roles beginning with "button.videos." get separators; every other special role is done
    // after the picture.
    if (!role.startsWith(QLatin1String("button.videos.")))
        return;
    // Separators between the video buttons: a dark line at the leading
    // edge and, for a middle button, a light line just inside it.
    const bool rightToLeft = button->direction == Qt::RightToLeft;
    // In right-to-left layout the leading edge is the right one; the line is inset by one pixel at
    // the top and two at the bottom, so a rectangle from 0 to 29 gets a line from 1 to 27.
    const int edge = rightToLeft ? r.right() : r.left();
    const int top = r.top() + 1;
    const int bottom = r.bottom() - 2;
    gradientLine(painter, edge, top, bottom, QColor(0, 0, 0, 50), QColor(0, 0, 0, 10));
    // The light line sits one pixel inward from the dark one: to its right in left-to-right
    // layout, to its left otherwise.
    if (role.endsWith(QLatin1String("middle")))
        gradientLine(painter, rightToLeft ? edge - 1 : edge + 1, top, bottom, QColor(255, 255, 255, 150),
                     QColor(255, 255, 255, 30));
}

// Icon and text centred together in the button; a text that does not fit
// is elided at the right.
void CMarlWindowsStyle::ControlDrawing::pushButtonLabel(const CMarlWindowsStyle &style,
                                                        const QStyleOptionButton *button, QPainter *painter,
                                                        const QWidget *widget, const QString &role)
{
    // Changes to palette, state and features are made on a copy, so the caller's option is left as
    // given.
    QStyleOptionButton copy = *button;
    const bool shadow = role == QLatin1String("button.dashboard");
    // Only roles ending in "button.gradient.Positive" draw their text in the Light colour; all
    // others use ButtonText.
    const QPalette::ColorRole textRole =
        role.endsWith(QLatin1String("button.gradient.Positive")) ? QPalette::Light : QPalette::ButtonText;
    // The action tooltip button's text takes the highlighted-text colour while hovered, and the
    // copy's focus bit is cleared before it reaches labelTextFlags.
    if (role == QLatin1String("toolbutton.actiontooltip")) {
        if ((copy.state & State_Enabled) && (copy.state & State_MouseOver))
            copy.palette.setColor(QPalette::ButtonText, copy.palette.color(QPalette::HighlightedText));
        copy.state &= ~State_HasFocus;
    } else if (role == QLatin1String("button.downloadmap")) {
        // Only the four lowest feature bits are cleared, on the copy alone.
        copy.features = QStyleOptionButton::ButtonFeatures(int(copy.features) & ~0xf);
    }

    int flags = labelTextFlags(style.proxy(), &copy, widget);
    // The qualified call bypasses virtual dispatch, so this class's own pixelMetric supplies the
    // spacing.
    const int spacing = style.CMarlWindowsStyle::pixelMetric(PM_MarlButtonIconSpacing, &copy, widget);
    const QRect &r = copy.rect;
    const QFontMetrics &metrics = copy.fontMetrics;
    QString text = copy.text;
    const bool hasIcon = !copy.icon.isNull();
    // Room the icon takes beside the text.
    const int iconRoom = hasIcon ? copy.iconSize.width() + (text.isEmpty() ? 0 : spacing) : 0;
    const int needed = metrics.boundingRect(text).width() + iconRoom;
    // Example: a 100-pixel button, a 120-pixel text and 20 pixels of icon room need 140, so the
    // text is elided to 80 pixels.
    if (r.width() < needed)
        text = metrics.elidedText(text, Qt::ElideRight, r.width() - iconRoom);

    // needed is measured before eliding, so an elided label's row fills the whole button width.
    const QRect content = centredLabelRow(r, needed);
    QRect textRect = content;

    if (!hasIcon) {
        flags |= Qt::AlignHCenter;
    } else {
        const QPixmap pixmap = copy.icon.pixmap(copy.iconSize, iconMode(copy.state), iconState(copy.state));
        const QSize size = logicalSize(pixmap);
        if (text.isEmpty()) {
            // An icon without text is centred in the whole button rather than in the row.
            style.proxy()->drawItemPixmap(painter, r, Qt::AlignCenter, pixmap);
        } else {
            const QRect iconRect = leadingIconRect(content, size);
            painter->drawPixmap(iconRect, pixmap);
            // The text starts after the requested icon width plus spacing, even if the pixmap's
            // logical size differs.
            textRect.setLeft(iconRect.left() + copy.iconSize.width() + spacing);
            flags |= Qt::AlignLeft;
        }
    }

    const QPalette palette = hoverPalette(copy.palette, copy.state, style.colorTableEntry(kGreenColour));
    // The text is elided once more against the final text area, which in the icon case begins
    // after the icon.
    if (textRect.width() < metrics.boundingRect(text).width())
        text = metrics.elidedText(text, Qt::ElideRight, textRect.width());
    // Fading is off for button labels, so drawFadingText only adds the dashboard shadow and
    // applies the colour role.
    style.drawFadingText(painter, textRect, flags, palette, copy.state & State_Enabled, text, false, shadow,
                         textRole);
}

// The wrap buttons draw their own labels; the style draws only their icon.
bool CMarlWindowsStyle::ControlDrawing::indicatorLabel(const QStyleOption *option, QPainter *painter,
                                                       const QWidget *widget, const QString &role)
{
    const bool checkBox = role == QLatin1String("checkbox");
    // Roles other than these two are left to the view drawers or the base style.
    if (!checkBox && role != QLatin1String("radiobutton"))
        return false;
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    // A wrap button without an icon counts as drawn, since its label is painted elsewhere.
    if (!button || button->icon.isNull())
        return true;
    bool normal = button->state & State_Enabled;
    // A check box whose readOnly property reads true keeps its normal icon even while disabled.
    if (checkBox)
        normal = normal || boolProperty(widget, "readOnly");
    // The icon is always taken in its Off state and scaled into the whole option rectangle.
    painter->drawPixmap(button->rect,
                        button->icon.pixmap(button->iconSize, normal ? QIcon::Normal : QIcon::Disabled, QIcon::Off));
    return true;
}

void CMarlWindowsStyle::ControlDrawing::textLabel(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                  QPainter *painter)
{
    // An option of another kind draws nothing, yet the element still counts as handled.
    const auto *label = marlstyleoption_cast<CMarlStyleOptionTextLabel>(option);
    if (!label)
        return;
    QString text = label->text;
    // A fading label is not elided; the fade takes the place of the ellipsis.
    if (!label->fade)
        text = label->fontMetrics.elidedText(text, Qt::ElideRight, label->rect.width());
    // The NoRole role leaves the text colour to the painter's pen, which drawFadingText replaces
    // with the fading gradient when the text overflows.
    style.drawFadingText(painter, label->rect, label->textFlags, label->palette, label->state & State_Enabled, text,
                         label->fade, label->shadow, QPalette::NoRole);
}

void CMarlWindowsStyle::ControlDrawing::secondaryButton(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                        QPainter *painter, const QWidget *widget,
                                                        const QString &role)
{
    const auto *button = marlstyleoption_cast<CMarlStyleOptionSecondaryButton>(option);
    if (!button)
        return;
    const QRect &r = button->rect;
    const QFontMetrics &metrics = button->fontMetrics;
    int flags = labelTextFlags(style.proxy(), button, widget);
    if (button->wordWrap)
        flags |= Qt::TextWordWrap;
    const int spacing = style.CMarlWindowsStyle::pixelMetric(PM_MarlButtonIconSpacing, button, widget);
    const bool hasIcon = !button->icon.isNull();
    // Negative icon dimensions are treated as zero.
    const QSize iconSize(std::max(0, button->iconWidth), std::max(0, button->iconHeight));
    // Unlike the push button label, the spacing is reserved even when the text is empty.
    const int iconRoom = hasIcon ? iconSize.width() + spacing : 0;

    QString text = button->text;
    // The text is measured inside the button rectangle with the same flags, so a wrapped text's
    // width is that of its widest line.
    const int needed = metrics.boundingRect(r, flags, text).width() + iconRoom;
    // Wrapped text is never elided.
    if (!button->wordWrap && r.width() < needed)
        text = metrics.elidedText(text, Qt::ElideRight, r.width() - iconRoom);

    const QRect content = centredLabelRow(r, needed);
    QRect textRect = content;
    if (!hasIcon) {
        flags |= Qt::AlignHCenter;
    } else {
        const QPixmap pixmap = button->icon.pixmap(iconSize, iconMode(button->state), iconState(button->state));
        const QSize size = logicalSize(pixmap);
        QRect iconRect = leadingIconRect(content, size);
        textRect.setLeft(content.left() + iconSize.width() + spacing);
        // An inverted button mirrors icon and text within the button so the icon trails: in a
        // button from 0 to 99, an icon at 10 to 25 moves to 74 to 89.
        if (button->inverted) {
            iconRect = visualRect(Qt::RightToLeft, r, iconRect);
            textRect = visualRect(Qt::RightToLeft, r, textRect);
        }
        if (button->wordWrap && !text.isEmpty()) {
            // The wrapped lines are centred on the button's height, as the
            // icon is.
            QRect wrapped = metrics.boundingRect(textRect, flags, text);
            // Only the vertical extent changes: a 40-pixel-high button at top 0 and 30 pixels of
            // wrapped text give a text area from 5 to 34.
            wrapped.moveTop(r.top() + (r.height() - wrapped.height()) / 2);
            textRect.setTop(wrapped.top());
            textRect.setBottom(wrapped.bottom());
        }
        // The layout direction mirrors once more, so an inverted button in right-to-left layout
        // ends with its icon back on the left.
        iconRect = visualRect(button->direction, r, iconRect);
        textRect = visualRect(button->direction, r, textRect);
        painter->drawPixmap(iconRect, pixmap);
        flags |= Qt::AlignLeft;
    }
    // Without wrapping, the text is elided against the final text area, whether or not there is an
    // icon.
    if (!button->wordWrap)
        text = metrics.elidedText(text, Qt::ElideRight, textRect.width());

    const QPalette palette = hoverPalette(button->palette, button->state, style.colorTableEntry(kGreenColour));
    style.drawFadingText(painter, textRect, flags, palette, button->state & State_Enabled, text, false, false,
                         QPalette::ButtonText);

    // The focus frame surrounds the whole button and is drawn after the text.
    if (button->state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the base option part is copied, which carries state, palette and direction into the
        // focus option.
        focus.QStyleOption::operator=(*button);
        focus.rect = r;
        style.proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

void CMarlWindowsStyle::ControlDrawing::downloadButton(const CMarlWindowsStyle &style, const QStyleOption *option,
                                                       QPainter *painter)
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    // The picture index follows the same precedence as the special bevel, but a disabled button
    // here is not drawn faint.
    int index = StateNormal;
    if (button->state & State_Sunken)
        index = StatePressed;
    else if (button->state & State_MouseOver)
        index = StateHover;
    const BorderWidths b = style.borderWidths(kDownloadButtonBorders);
    drawBorderPixmap(painter, style.m_downloadButton[index], button->rect, b.left, b.top, b.right, b.bottom);
    // The text is centred without eliding; the enabled flag decides how drawItemText colours it.
    style.proxy()->drawItemText(painter, button->rect, Qt::AlignCenter, button->palette,
                                button->state & State_Enabled, button->text, QPalette::ButtonText);
}

void CMarlWindowsStyle::drawFadingText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                       bool enabled, const QString &text, bool fade, bool shadow,
                                       QPalette::ColorRole textRole) const
{
    if (!painter)
        return;
    // Pens and translations set below are undone on return, so the caller's painter is left as it
    // was.
    const PainterStateSaver saver(painter);

    // Where the fade begins, as a fraction of the rectangle's width.
    qreal stop = 1.0;
    if (fade) {
        const int width = rect.width();
        // A rectangle without width has no room for any part of the text.
        if (width <= 0)
            return;
        // Overflow is measured with the painter's font, not an option's font metrics.
        const int overflow = painter->fontMetrics().boundingRect(text).width() - width;
        if (overflow > 0) {
            // The fade length is the overflow clamped to 5 to 10 pixels: in a 100-pixel rectangle,
            // 7 pixels of overflow give a stop of 0.93, 30 give 0.9 and 2 give 0.95.
            const int length = std::max(std::min(overflow, kMaxFade), kMinFade);
            // A rectangle narrower than the fade fades over its whole width.
            stop = std::max(qreal(0.0), 1.0 - qreal(length) / width);
        }
    }

    QPointF start = rect.topLeft();
    QPointF end = rect.topRight();
    // The direction comes from the application, not the option; in right-to-left layout the
    // gradient runs from the right edge, so the fade falls at the left end.
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        std::swap(start, end);
    // The colour is solid up to the stop and only then runs to transparent; a stop of 1 adds no
    // transparent point and leaves the pen solid. Past the rectangle the gradient pads with its
    // end colour, so overflowing text stays invisible.
    auto fadingPen = [&](const QColor &colour) {
        QLinearGradient gradient(start, end);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(stop, colour);
        if (stop != 1.0)
            gradient.setColorAt(1.0, Qt::transparent);
        return QPen(QBrush(gradient), 0);
    };

    // The shadow is drawn one pixel lower in the Shadow colour, always as enabled and with NoRole
    // so that it keeps its fading pen.
    if (shadow) {
        // The shadow pass keeps the caller's pen for the text itself.
        const PainterStateSaver shadowSaver(painter);
        painter->translate(0, 1);
        painter->setPen(fadingPen(palette.color(QPalette::Shadow)));
        proxy()->drawItemText(painter, rect, flags, palette, true, text, QPalette::NoRole);
    }
    // The pen is replaced only when the text fades; otherwise the caller's pen stays. QStyle's own
    // drawItemText sets the pen from the palette for any role but NoRole, so a fade shows only for
    // callers that pass NoRole.
    if (stop < 1.0)
        painter->setPen(fadingPen(palette.color(QPalette::WindowText)));
    proxy()->drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}
