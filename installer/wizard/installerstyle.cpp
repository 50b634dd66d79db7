#include "installerstyle.h"

#include "widgets/marlstylevalues.h"
#include "widgets/marltextruns.h"

#include <QFrame>
#include <QPainter>
#include <QRegion>
#include <QStyleOption>
#include <QTextLayout>

namespace {

const char kGrayScheme[] = "Gray";
// Border widths of the grey title picture: its ends keep their shape, the
// middle stretches.
constexpr int kTitleBorder = 18;
// Colour-table entry of the highlight green, which marks a list frame that
// has the keyboard focus.
constexpr int kHighlightColour = 6;

} // namespace

CInstallerStyle::CInstallerStyle(const QString &resourceRoot)
    : CMarlWindowsStyle(resourceRoot)
{
    m_info = loadPicture(QStringLiteral("Installer/Icon_info.png"));
    m_repair = loadPicture(QStringLiteral("Installer/Icon_Repair.png"));
    m_uninstall = loadPicture(QStringLiteral("Installer/Icon_Uninstall.png"));
    m_success = loadPicture(QStringLiteral("Installer/Icon_OK.png"));
    m_failure = loadPicture(QStringLiteral("Installer/Icon_Failed.png"));
    m_iconShadow = loadPicture(QStringLiteral("Installer/IconShadow80x7.png"));
    m_splitter = loadPicture(QStringLiteral("Installer/ProgressPageSplitter.png"));
    m_teaserShadow = loadPicture(QStringLiteral("Installer/Icon_icon-shadow128x15.png"));
    m_schemes.insert(QLatin1String(kGrayScheme), loadPicture(QStringLiteral("Dialog/gray_top.png")));
}

CInstallerStyle::~CInstallerStyle() = default;

QPixmap CInstallerStyle::standardPixmap(StandardPixmap standardPixmap, const QStyleOption *option,
                                        const QWidget *widget) const
{
    switch (static_cast<uint>(standardPixmap)) {
    case SP_InstallerInfo:
        return m_info;
    case SP_InstallerRepair:
        return m_repair;
    case SP_InstallerIconShadow:
        return m_iconShadow;
    case SP_InstallerSplitter:
        return m_splitter;
    case SP_InstallerUninstall:
        return m_uninstall;
    case SP_InstallerSuccess:
        return m_success;
    case SP_InstallerFailure:
        return m_failure;
    case SP_InstallerTeaserShadow:
        return m_teaserShadow;
    default:
        return CMarlWindowsStyle::standardPixmap(standardPixmap, option, widget);
    }
}

void CInstallerStyle::drawGrayTitle(QPainter *painter, const QRect &rect) const
{
    drawBorderPixmap(painter, m_schemes.value(QLatin1String(kGrayScheme)), rect, kTitleBorder, 0, kTitleBorder, 0);
}

void CInstallerStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const
{
    if (control == CC_TitleBar && qstyleoption_cast<const QStyleOptionTitleBar *>(option)
        && styleRole(widget) == QLatin1String("window.main.titleBar")) {
        drawGrayTitle(painter, option->rect);
        return;
    }
    CMarlWindowsStyle::drawComplexControl(control, option, painter, widget);
}

void CInstallerStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    CMarlWindowsStyle::drawPrimitive(element, option, painter, widget);
    // A read-only text (the licence) has no cursor to show that it has the
    // keyboard focus: its frame shows it.
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (element != PE_Frame || !frame || !painter || !(option->state & State_HasFocus)
        || frame->frameShape == QFrame::NoFrame || styleRole(widget) != QLatin1String("listview"))
        return;
    painter->save();
    painter->setPen(colorTableEntry(kHighlightColour));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void CInstallerStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                   bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    const bool rightToLeft = (flags & Qt::TextForceRightToLeft)
                          || (!(flags & Qt::TextForceLeftToRight) && painter
                              && painter->layoutDirection() == Qt::RightToLeft);
    if (!painter || text.isEmpty() || !(flags & Qt::TextWordWrap) || !rightToLeft
        || (flags & Qt::TextShowMnemonic)) {
        CMarlWindowsStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // The toolkit's own text drawing places a right-to-left line that was
    // broken at a space as if that space were part of the line: a full line
    // then reaches past the left edge by a space and loses its last word
    // there. Laid out with the alignment in the text option, as a text
    // document lays it out, the same lines stay inside the rectangle. The
    // line breaks are the same, so the label's measured height holds.
    QTextOption option;
    MarlTextRuns::setParagraphDirection(option, Qt::RightToLeft, Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
    option.setWrapMode(QTextOption::WordWrap);
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, painter->font(), painter->device());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    qreal top = rect.top();
    if (flags & Qt::AlignBottom)
        top = rect.bottom() + 1 - height;
    else if (flags & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - height) / 2;

    painter->save();
    if (!enabled)
        painter->setPen(palette.color(QPalette::Disabled, QPalette::WindowText));
    else if (textRole != QPalette::NoRole)
        painter->setPen(palette.color(textRole));
    if (!(flags & Qt::TextDontClip))
        painter->setClipRect(rect, Qt::IntersectClip);
    layout.draw(painter, QPointF(rect.left(), top));
    painter->restore();
}

void CInstallerStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (element == CE_MenuBarEmptyArea && option && painter) {
        // The grey title reaches up over the menu bar's first row, which the
        // clip of the empty area may leave out. A painter without a clip
        // paints the whole empty area.
        const QRegion area = painter->hasClipping() ? painter->clipRegion() : QRegion(option->rect);
        const QRegion region = area.united(QRect(option->rect.left(), option->rect.top(), option->rect.width(), 1));
        painter->setClipRegion(region);
        drawGrayTitle(painter, region.boundingRect());
        return;
    }
    CMarlWindowsStyle::drawControl(element, option, painter, widget);
}

QRegion CInstallerStyle::mainWindowMask(const QRect &rect)
{
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.top() + rect.bottom();
    auto rows = [](int firstRow, int lastRow, int firstColumn, int lastColumn) {
        return QRegion(QRect(QPoint(firstColumn, firstRow), QPoint(lastColumn, lastRow)));
    };
    QRegion mask;
    mask += rows(t, t, l + 6, r);
    mask += rows(t + 1, t + 1, l + 4, r);
    mask += rows(t + 2, t + 2, l + 3, r);
    mask += rows(t + 3, t + 3, l + 2, r);
    mask += rows(t + 4, t + 5, l + 1, r);
    mask += rows(t + 6, rect.bottom() - 6, l, r);
    mask += rows(b - 5, b - 4, l + 1, r - 1);
    mask += rows(b - 3, b - 3, l + 2, r - 2);
    mask += rows(b - 2, b - 2, l + 3, r - 3);
    mask += rows(b - 1, b - 1, l + 4, r - 4);
    mask += rows(b, b, l + 6, r - 6);
    return mask;
}

int CInstallerStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                               QStyleHintReturn *returnData) const
{
    if (hint == SH_WindowFrame_Mask && widget && returnData) {
        auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData);
        if (!mask)
            return 0;
        if (styleRole(widget) == QLatin1String("window.main")) {
            mask->region = mainWindowMask(option ? option->rect : widget->rect());
            return 1;
        }
    }
    return CMarlWindowsStyle::styleHint(hint, option, widget, returnData);
}
