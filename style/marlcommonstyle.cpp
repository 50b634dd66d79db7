/*
 * Paints the application's custom widgets on top of the toolkit's Windows style and passes
 * everything else to that base style. Custom widgets are picked out by a role string read from a
 * widget property. The constructor loads every picture once from the root's Images/ folder, and
 * the sizing and painting code then read those pixmaps, so a picture that fails to load gives zero
 * sizes and draws nothing. polish() gives the popup role to a named tool button. sizeFromContents,
 * drawControl and drawComplexControl route option-group push buttons, phased progress bars and
 * popup tool buttons to their own painters. The static helpers mirror, flip, reflect, overlay and
 * tint pixmaps and icons without touching the style's state.
 */
#include "style/marlcommonstyle.h"

#include "widgets/marlpixmaphelpers.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

// The toolkit's classic Windows style answers whatever this style leaves.
QStyle *createBaseStyle()
{
    return QStyleFactory::create(QStringLiteral("Windows"));
}

// Gap between the phase labels and the bar.
constexpr int kPhaseLabelGap = 7;

// Object name that turns a role-less tool button into the popup button.
const char kPopupButtonName[] = "popupButton";

} // namespace

// Loads each picture once here. Sizes and painting later read only these members, never the files.
CMarlCommonStyle::CMarlCommonStyle(const QString &root)
    : QProxyStyle(createBaseStyle())
    , m_root(root)
{
    // Each array must list its names in the same order as the set and slice indices. For example,
    // set CurrentDark with slice _left loads PhasedProgressBar/CurrentDark_left.png.
    static const char *const setNames[PhasedSetCount] = {"CurrentDark", "CurrentLight", "Past", "Future"};
    static const char *const sliceNames[SliceCount] = {"_left.png", "_middle.png", "_right.png"};
    for (int set = 0; set < PhasedSetCount; ++set) {
        for (int slice = 0; slice < SliceCount; ++slice) {
            m_phasedSlices[set][slice] = loadPicture(QStringLiteral("PhasedProgressBar/%1%2")
                                                         .arg(QLatin1String(setNames[set]),
                                                              QLatin1String(sliceNames[slice])));
        }
    }
    m_ballPixmap = loadPicture(QStringLiteral("Carousel/phonepaneBall.png"));
    // Each pressed picture must come right after its normal one, because drawOptionGroupBevel
    // reaches the pressed picture by adding 1 to the normal index.
    static const char *const toggleNames[TogglePictureCount] = {
        "OptionGroup/toggle_left_normal.png",   "OptionGroup/toggle_left_pressed.png",
        "OptionGroup/toggle_middle_normal.png", "OptionGroup/toggle_middle_pressed.png",
        "OptionGroup/toggle_right_normal.png",  "OptionGroup/toggle_right_pressed.png"};
    for (int i = 0; i < TogglePictureCount; ++i)
        m_optionGroupPixmaps[i] = loadPicture(QLatin1String(toggleNames[i]));
}

CMarlCommonStyle::~CMarlCommonStyle() = default;

// Returns the property text with the shared prefix removed, or an empty string when the widget is
// null or the text lacks the prefix. All the role tests in this style compare against this
// stripped text.
QString CMarlCommonStyle::styleRole(const QWidget *widget)
{
    if (!widget)
        return QString();
    const QString value = widget->property(MarlStyleRoleProperty).toString();
    const QLatin1String prefix(MarlStyleRolePrefix);
    if (!value.startsWith(prefix))
        return QString();
    return value.mid(prefix.size());
}

QString CMarlCommonStyle::imagePath() const
{
    // The root is joined without a separator, so it has to end with one for the paths to resolve.
    return m_root + QLatin1String("Images/");
}

QPixmap CMarlCommonStyle::loadPicture(const QString &name) const
{
    QPixmap pixmap;
    pixmap.load(imagePath() + name);
    return pixmap;
}

// Only a widget with no role and the popup object name is changed: it gets the "toolbutton.popup"
// role, which drawComplexControl tests, and a width fixed to the ball picture.
void CMarlCommonStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (!widget)
        return;
    if (styleRole(widget).isEmpty() && widget->objectName() == QLatin1String(kPopupButtonName)) {
        widget->setProperty(MarlStyleRoleProperty,
                            QString(QLatin1String(MarlStyleRolePrefix) + QLatin1String("toolbutton.popup")));
        widget->setFixedWidth(m_ballPixmap.width());
    }
}

// The two bar heights and the ball size come from the loaded pictures. The other custom metrics
// are fixed pixel counts. Anything not listed falls to the base style.
int CMarlCommonStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Custom values are not enumerators: compare them as plain numbers.
    switch (static_cast<uint>(metric)) {
    case PM_MarlMainBottomBarHeight:
        return 75;
    case PM_MarlMainToolBarHeight:
        return 66;
    case PM_MarlDialogBottomFrameHeight:
        return 42;
    case PM_MarlCarouselBallSize:
        return m_ballPixmap.height();
    case PM_MarlPhasedProgressHeight:
        return m_phasedSlices[PhasedCurrentDark][SliceMiddle].height();
    case PM_MarlMainSplitterBottomInset:
        return 7;
    case PM_MarlCommonSpacing:
        return 8;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// Only push buttons with an option-group role and progress bars with the phased role are sized
// here. Everything else keeps the base style's size.
QSize CMarlCommonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                         const QWidget *widget) const
{
    const QString role = styleRole(widget);
    if (type == CT_PushButton && role.startsWith(QLatin1String("button.optiongroup")))
        return optionGroupSize(role);
    if (type == CT_ProgressBar && role == QLatin1String("progressbar.phased"))
        return phasedProgressBarSize(option, contentsSize, widget);
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

// The role's ending picks the picture: "first" gives the left one, "last" the right one, anything
// else the middle one. The normal picture is used whatever the layout direction or pressed state.
QSize CMarlCommonStyle::optionGroupSize(const QString &role) const
{
    if (role.endsWith(QLatin1String("first")))
        return m_optionGroupPixmaps[ToggleLeftNormal].size();
    if (role.endsWith(QLatin1String("last")))
        return m_optionGroupPixmaps[ToggleRightNormal].size();
    return m_optionGroupPixmaps[ToggleMiddleNormal].size();
}

// A non-progress-bar option gets (-1, -1). Otherwise the height is the text spacing metric plus
// the bar picture's height, plus one font height when there is visible text, and never less than
// the contents height. For example, spacing 4, bar 20 and font 16 give 40, with the width taken
// from the contents.
QSize CMarlCommonStyle::phasedProgressBarSize(const QStyleOption *option, const QSize &contentsSize,
                                              const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (!bar)
        return QSize(-1, -1);
    int height = proxy()->pixelMetric(PM_MarlProgressTextSpacing, option, widget)
               + m_phasedSlices[PhasedCurrentDark][SliceMiddle].height();
    if (bar->textVisible && !bar->text.isEmpty())
        height += bar->fontMetrics.height();
    return QSize(contentsSize.width(), std::max(contentsSize.height(), height));
}

void CMarlCommonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    const QString role = styleRole(widget);
    // Only the bevel is replaced. Other push button elements, such as the label, still come from
    // the base style.
    if (element == CE_PushButtonBevel && role.startsWith(QLatin1String("button.optiongroup"))) {
        drawOptionGroupBevel(option, painter, role);
        return;
    }
    if (element == CE_ProgressBar && role == QLatin1String("progressbar.phased")) {
        drawPhasedProgressBar(option, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CMarlCommonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                          QPainter *painter, const QWidget *widget) const
{
    // A popup tool button is painted entirely by drawPopupToolButton. The base style draws none of
    // it.
    if (control == CC_ToolButton && styleRole(widget) == QLatin1String("toolbutton.popup")) {
        drawPopupToolButton(option, painter);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// The picture is stretched over the whole button rectangle.
void CMarlCommonStyle::drawOptionGroupBevel(const QStyleOption *option, QPainter *painter, const QString &role) const
{
    if (!option || !painter)
        return;
    const bool leading = role.endsWith(QLatin1String("first"));
    const bool trailing = !leading && role.endsWith(QLatin1String("last"));
    const bool rightToLeft = option->direction == Qt::RightToLeft;
    // In a right-to-left layout the first and last buttons swap end pictures. A "first" button in
    // such a layout takes the right picture, and if it is checked, the right pressed one.
    int picture = ToggleMiddleNormal;
    if (leading)
        picture = rightToLeft ? ToggleRightNormal : ToggleLeftNormal;
    else if (trailing)
        picture = rightToLeft ? ToggleLeftNormal : ToggleRightNormal;
    if (option->state & State_On)
        ++picture; // the pressed picture follows the normal one
    painter->drawPixmap(option->rect, m_optionGroupPixmaps[picture]);
}

// The bar is split into one segment per phase, from the minimum to the
// maximum; each segment is a lead slice and a stretched middle slice, and the
// last one is closed by an end slice. Phase labels sit above their segments.
// A right-to-left bar is the exact mirror image of the left-to-right one:
// every place is worked out left to right and then reflected, and every
// picture is drawn reflected, so the gaps between the segments and the
// margins at both ends stay where the mirror puts them.
void CMarlCommonStyle::drawPhasedProgressBar(const QStyleOption *option, QPainter *painter,
                                             const QWidget *widget) const
{
    // Without a progress-bar option nothing is drawn. The phased option is optional: without it
    // the bar is light and has no labels.
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (!bar || !painter)
        return;
    const auto *phased = marlstyleoption_cast<CMarlStyleOptionPhasedProgressBar>(option);
    const bool dark = phased && phased->dark;

    // Phases run from the minimum to the maximum, so a bar whose range does
    // not start at 0 still numbers its phases from the first one.
    const int phaseCount = bar->maximum - bar->minimum;
    if (phaseCount <= 0)
        return;
    // The bar maps progress to phases. With minimum 0, maximum 4 and progress 2, phases 0 and 1
    // are past, phase 2 is current and phase 3 is future. Progress below the minimum makes every
    // phase future, and progress at the maximum makes every phase past.
    const int current = bar->progress - bar->minimum;

    const QRect rect = bar->rect;
    const int x1 = rect.left();
    const int x2 = rect.right();
    const int y1 = rect.top();
    const int y2 = rect.bottom();
    // The width is split evenly and the leftover columns are shared between the margins. A
    // 203-pixel bar with 4 phases gives 50-pixel segments and 3 spare columns: 1 on the left and 2
    // on the right.
    const int segmentWidth = rect.width() / phaseCount;
    const int remainder = rect.width() % phaseCount;
    const bool rightToLeft = bar->direction == Qt::RightToLeft;

    // Left-to-right places reflected inside the bar's rectangle, and the
    // pictures that go with them.
    auto placed = [&](const QRect &place) {
        // Reflects a left-to-right place across the bar's centre. With x1 0 and x2 199, columns 10
        // to 59 become columns 140 to 189.
        return rightToLeft ? QRect(x1 + x2 - place.right(), place.top(), place.width(), place.height()) : place;
    };
    // In a right-to-left bar every picture is mirrored to match its reflected place. Otherwise
    // only the lead and end slices follow the application's layout direction, and the stretched
    // middle is drawn as it is.
    auto drawn = [rightToLeft](const QPixmap &picture, bool followsLayout) {
        if (rightToLeft)
            return mirroredPixmap(picture);
        return followsLayout ? layoutMirroredPixmap(picture) : picture;
    };

    const int barHeight = proxy()->pixelMetric(PM_MarlPhasedProgressHeight, nullptr, widget);
    // The bar picture sits on the bottom edge of the rectangle, and any rows above it belong to
    // the labels.
    const int barTop = y2 - barHeight + 1;

    int labelBottom = barTop - kPhaseLabelGap;
    if (bar->textVisible) {
        const int fontHeight = bar->fontMetrics.height();
        // When a font height fits above the gap, the label area shrinks to one font height from
        // the top. With y1 0 and barTop 30, labelBottom starts at 23, and a 16-pixel font moves it
        // to 15.
        if (fontHeight < labelBottom - y1 + 1)
            labelBottom = y1 + fontHeight - 1;
    }

    int segmentLeft = x1 + remainder / 2;
    for (int phase = 0; phase < phaseCount; ++phase) {
        const int segmentRight = segmentLeft + segmentWidth - 1;
        int set = PhasedFuture;
        if (phase < current)
            set = PhasedPast;
        else if (phase == current)
            set = dark ? PhasedCurrentDark : PhasedCurrentLight;
        const QPixmap &lead = m_phasedSlices[set][SliceLeft];
        const QPixmap &middle = m_phasedSlices[set][SliceMiddle];
        const QPixmap &end = m_phasedSlices[set][SliceRight];

        painter->drawPixmap(placed(QRect(QPoint(segmentLeft, barTop), lead.size())), drawn(lead, true));
        // The middle slice is stretched from just after the lead slice to the segment's last
        // column and down to the bottom edge.
        painter->drawPixmap(placed(QRect(QPoint(segmentLeft + lead.width(), barTop), QPoint(segmentRight, y2))),
                            drawn(middle, false));
        // Only the last phase gets an end slice, which starts at that segment's last column.
        if (phase == phaseCount - 1)
            painter->drawPixmap(placed(QRect(QPoint(segmentRight, barTop), end.size())), drawn(end, true));

        // phaseTexts is keyed by phase index counted from the minimum. A phase with no entry gets
        // no label.
        if (bar->textVisible && phased && phased->phaseTexts.contains(phase)) {
            const QString text = bar->fontMetrics.elidedText(phased->phaseTexts.value(phase), Qt::ElideRight,
                                                             segmentWidth, Qt::AlignHCenter | Qt::AlignBottom);
            // The current phase's label is drawn as enabled and every other label as disabled.
            // Each label is elided to its segment's width.
            proxy()->drawItemText(painter, placed(QRect(QPoint(segmentLeft, y1), QPoint(segmentRight, labelBottom))),
                                  Qt::AlignHCenter | Qt::AlignBottom, bar->palette, phase == current, text,
                                  QPalette::NoRole);
        }
        // Segments abut, so the next one starts right after this one's last column.
        segmentLeft = segmentRight + 1;
    }
}

void CMarlCommonStyle::drawPopupToolButton(const QStyleOptionComplex *option, QPainter *painter) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (!button || !painter)
        return;
    const QRect rect = button->rect;
    // The ball is drawn at its own size from the top-left corner, which matches the width polish()
    // fixes for this button.
    painter->drawPixmap(rect.topLeft(), m_ballPixmap);
    QIcon::Mode mode = QIcon::Normal;
    // A disabled button shows the disabled icon even under the mouse. Hover only matters when the
    // button is enabled.
    if (!(button->state & State_Enabled))
        mode = QIcon::Disabled;
    else if (button->state & State_MouseOver)
        mode = QIcon::Active;
    const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
    const QPixmap pixmap = button->icon.pixmap(button->iconSize, mode, state);
    // The device-independent size keeps the centring right for high-DPI pixmaps, whose plain size
    // counts device pixels.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    painter->drawPixmap(rect.left() + rect.width() / 2 - size.width() / 2, rect.top() + rect.height() - size.height(),
                        pixmap);
}

// The four edges become the corners of one rectangle, which the shared nine-part painter takes.
void CMarlCommonStyle::drawBorderPixmap(QPainter *painter, const QPixmap &pixmap, const QRect &target, int left,
                                        int top, int right, int bottom)
{
    // One nine-part painter serves the widget set and the style.
    ::drawBorderPixmap(painter, pixmap, target, QRect(QPoint(left, top), QPoint(right, bottom)));
}

QPixmap CMarlCommonStyle::mirroredPixmap(const QPixmap &pixmap)
{
    return ::mirroredHorizontally(pixmap);
}

QPixmap CMarlCommonStyle::flippedPixmap(const QPixmap &pixmap)
{
    return ::flippedVertically(pixmap);
}

// Mirrors only when the application lays out right to left, and checks that at each call rather
// than once.
QPixmap CMarlCommonStyle::layoutMirroredPixmap(const QPixmap &pixmap)
{
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        return mirroredPixmap(pixmap);
    return pixmap;
}

// A negative width or height, as in a default QSize, falls back to 32 by 32. The result holds one
// mirrored pixmap for each of the 4 modes in both states, all at that one size.
QIcon CMarlCommonStyle::mirroredIcon(const QIcon &icon, QSize size)
{
    if (size.width() < 0 || size.height() < 0)
        size = QSize(32, 32);
    QIcon mirrored;
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled};
    for (const QIcon::State state : {QIcon::On, QIcon::Off}) {
        for (const QIcon::Mode mode : modes)
            mirrored.addPixmap(mirroredPixmap(icon.pixmap(size, mode, state)), mode, state);
    }
    return mirrored;
}

QPixmap CMarlCommonStyle::reflectionPixmap(const QPixmap &source, int height)
{
    // The reflection is at most as tall as the source. With a 100-row source and height 30, source
    // rows 70 to 99 are copied, and a null source or a non-positive height gives a null pixmap.
    const int rows = std::min(source.height(), height);
    if (source.isNull() || rows <= 0)
        return QPixmap();
    const int width = source.width();
    QPixmap reflection(width, rows);
    reflection.fill(Qt::transparent);
    {
        QPainter painter(&reflection);
        painter.drawPixmap(QRect(0, 0, width, rows), source, QRect(0, source.height() - height, width, height));
        // Opaque enough at the edge that touches the source, gone at the far end.
        fadeReflection(painter, QRect(0, 0, width, rows), QPointF(width / 2.0, height), QPointF(width / 2.0, 0));
    }
    // The vertical flip puts the source's bottom row on the reflection's top row, so the
    // reflection continues the source when placed below it.
    return flippedPixmap(reflection);
}

QImage CMarlCommonStyle::reflectionImage(const QImage &source, int height)
{
    const int rows = std::min(source.height(), height);
    if (source.isNull() || rows <= 0)
        return QImage();
    const int width = source.width();
    // The premultiplied alpha format lets the transparent fill and the fade keep an alpha channel.
    QImage reflection(width, rows, QImage::Format_ARGB32_Premultiplied);
    reflection.fill(Qt::transparent);
    {
        QPainter painter(&reflection);
        painter.drawImage(QRect(0, 0, width, rows), source, QRect(0, source.height() - height, width, height));
        // Opaque enough at the edge that touches the source, gone at the far end.
        fadeReflection(painter, QRect(0, 0, width, rows), QPointF(width / 2.0, height), QPointF(width / 2.0, 0));
    }
    return reflection.mirrored(false, true);
}

// Only the given mode and state get the combined picture. Other modes and states keep the base
// icon's pixmaps. The overlay is centred, so a 32-pixel base with a 16-pixel overlay puts it at
// (8, 8).
QIcon CMarlCommonStyle::overlaidIcon(const QIcon &base, const QIcon &overlay, QSize size, QSize overlaySize,
                                     QIcon::Mode mode, QIcon::State state)
{
    QIcon result = base;
    QPixmap pixmap = base.pixmap(size, mode, state);
    // When the base icon gives no pixmap, nothing is painted over it.
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        painter.drawPixmap((pixmap.width() - overlaySize.width()) / 2, (pixmap.height() - overlaySize.height()) / 2,
                           overlay.pixmap(overlaySize, mode, state));
    }
    result.addPixmap(pixmap, mode, state);
    return result;
}

QPixmap CMarlCommonStyle::colorizedPixmap(const QPixmap &pixmap, Qt::GlobalColor color)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        // SourceAtop takes its alpha from the existing pixels, so the colour fills the picture's
        // shape and transparent areas stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(image.rect(), color);
    }
    return QPixmap::fromImage(image);
}

QString CMarlCommonStyle::stripMnemonics(const QString &text)
{
    // Removes each ampersand not followed by another one. "&File" becomes "File", and "A && B"
    // becomes "A & B", because the second ampersand of the pair is the one dropped.
    static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
    QString stripped = text;
    stripped.remove(mnemonic);
    return stripped;
}
