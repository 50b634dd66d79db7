#include "widgets/marldragfeedback.h"

#include "widgets/marlpixmaphelpers.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextdrawing.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// Room around the number inside the bubble, and the bubble picture's
// unstretched ends.
constexpr int BubbleTextPadding = 12;
constexpr int BubbleBorder = 7;
// The cursor pictures: size, where the arrow and the mark are drawn.
constexpr QSize CursorSize(32, 42);
constexpr QPoint ArrowOffset(-4, -2);
constexpr QPoint MarkOffset(6, 16);

QPixmap stylePixmap(QStyle::StandardPixmap pixmap)
{
    QStyle *style = qApp ? QApplication::style() : nullptr;
    return style ? style->standardPixmap(pixmap) : QPixmap();
}

QPixmap cursor(const QPixmap &arrow, QStyle::StandardPixmap mark)
{
    QPixmap picture(CursorSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(ArrowOffset, arrow);
    painter.drawPixmap(MarkOffset, stylePixmap(mark));
    return picture;
}

} // namespace

QPixmap dragBubble(int number, bool translucent)
{
    QFont font;
    QPalette palette;
    fontForRole(font, palette, QStringLiteral("common.mainframe.bubble.number"));
    const QString text = QString::number(number);
    const QPixmap bubble = stylePixmap(translucent ? SP_MarlDragBubbleTranslucent : SP_MarlDragBubble);
    if (bubble.isNull())
        return QPixmap();

    // The largest size, down from the role's own, whose line fits the
    // bubble's height (1 point at the least); the number is drawn in that
    // font.
    for (int size = font.pointSize(); size >= 1; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).height() <= bubble.height())
            break;
    }
    const QFontMetrics metrics(font);
    QRect bubbleRect(QPoint(0, 0), bubble.size());
    bubbleRect.setWidth(qMax(bubbleRect.width(), metrics.horizontalAdvance(text) + BubbleTextPadding));

    QPixmap result(bubbleRect.size());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setBackgroundMode(Qt::TransparentMode);
    drawBorderPixmap(&painter, bubble, bubbleRect, QRect(QPoint(BubbleBorder, 0), QPoint(BubbleBorder, 0)));
    QStyleOption option(1);
    option.rect = bubbleRect;
    QRect textRect = QApplication::style()->subElementRect(SE_MarlBottomTrimmedRect, &option, nullptr);
    // A style without the widget set's values gives no rectangle.
    if (!textRect.isValid())
        textRect = bubbleRect;
    painter.setPen(palette.color(QPalette::WindowText));
    painter.setFont(font);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, text);
    return result;
}

void setDragCursors(QDrag *drag)
{
    if (!drag)
        return;
    const QPixmap arrow = stylePixmap(SP_MarlDragCursor);
    drag->setDragCursor(cursor(arrow, SP_MarlDragCopy), Qt::CopyAction);
    const QPixmap move = cursor(arrow, SP_MarlDragMove);
    drag->setDragCursor(move, Qt::MoveAction);
    drag->setDragCursor(move, Qt::LinkAction);
    drag->setDragCursor(cursor(arrow, SP_MarlDragNotAllowed), Qt::IgnoreAction);
}
