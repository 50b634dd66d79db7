/*
 * Provides free text helpers built on the style's font roles and on QTextLayout. fontForRole
 * passes a request object through a custom style hint; the style may rewrite the request's font
 * and palette, and both are copied back. htmlFontText turns that result into an inline CSS font
 * element. drawSpacedText lays out its lines itself so that it can add extra space between them.
 */
#include "widgets/marltextdrawing.h"

#include "widgets/marlstylevalues.h"
#include "widgets/marltextruns.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

void fontForRole(QFont &font, QPalette &palette, const QString &role, QWidget *widget)
{
    CMarlStyleHintReturnFont request;
    request.fontRole = role;
    request.palette = widget ? widget->palette() : QApplication::palette();
    request.font = widget ? widget->font() : QApplication::font();
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Without a style, the request keeps its starting font and palette, and those are returned.
    if (style)
        style->styleHint(SH_MarlFontForRole, nullptr, nullptr, &request);
    font = request.font;
    palette = request.palette;
}

QString htmlDocument(const QString &text)
{
    return QStringLiteral("<html><body>%1</body></html>").arg(text);
}

QString htmlFontText(const QString &role, const QString &text)
{
    QFont font;
    QPalette palette;
    fontForRole(font, palette, role);

    // Qt's weights are the CSS numbers already (1 to 1000).
    QString weight;
    // Example: a weight of 600 matches neither name and is written as "600".
    if (font.weight() == QFont::Normal)
        weight = QStringLiteral("normal");
    else if (font.weight() == QFont::Bold)
        weight = QStringLiteral("bold");
    else
        weight = QString::number(int(font.weight()));

    // One pass over the template, so that a family name or a text holding
    // "%3" is never taken for a place holder.
    return QStringLiteral("<font style=\"color: %1; font-family: %2; font-size: %3pt; font-weight: %4\">%5</font>")
        .arg(palette.color(QPalette::WindowText).name(), font.family(), QString::number(font.pointSize()), weight,
             text);
}

void drawSpacedText(QPainter *painter, const QRect &rect, int flags, const QString &text, int lineSpacing)
{
    // A null painter or an invalid rectangle returns before any layout work.
    if (!painter || !rect.isValid())
        return;

    const QFont font = painter->font();
    const QFontMetrics metrics(font, painter->device());
    const Qt::LayoutDirection direction = painter->layoutDirection();

    QTextOption option;
    // Masking keeps flags above the low eight bits, such as Qt::TextWordWrap, out of the
    // alignment.
    MarlTextRuns::setParagraphDirection(option, direction, Qt::Alignment(flags & 0xff));
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::WrapAnywhere);

    QTextLayout layout(text, font, painter->device());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        y += metrics.leading();
        if (lines > 0)
            y += lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();

    // Wrapped right-to-left text would otherwise touch the right edge.
    const int shift = (lines > 1 && direction == Qt::RightToLeft) ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    if (shift)
        painter->translate(-shift, 0);
    layout.draw(painter, rect.topLeft());
    // Translating back returns the painter's transform to what the caller set.
    if (shift)
        painter->translate(shift, 0);
}
