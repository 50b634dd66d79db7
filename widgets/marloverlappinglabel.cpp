#include "widgets/marloverlappinglabel.h"

#include "widgets/marloverlappinglabel_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextdrawing.h"

#include <QFontMetrics>
#include <QPainter>

CMarlOverlappingLabelPrivate::CMarlOverlappingLabelPrivate(CMarlOverlappingLabel *label)
    : CMarlWidgetPrivate(label)
{
}

CMarlOverlappingLabel *CMarlOverlappingLabelPrivate::q() const
{
    return static_cast<CMarlOverlappingLabel *>(q_ptr);
}

// With a leading of 3, a spacing of -5 becomes -3 and a spacing of 4 stays 4; with a leading of 0
// no negative spacing survives.
int CMarlOverlappingLabelPrivate::effectiveSpacing() const
{
    // Lines come together by at most the font's leading: any closer, the
    // descenders of one line would run into the capitals of the next (the
    // lines would stand less than ascent plus descent apart).
    return qMax(lineSpacing, -q()->fontMetrics().leading());
}

QString CMarlOverlappingLabelPrivate::measuredText() const
{
    return text.isEmpty() ? QStringLiteral("XXXX") : text;
}

int CMarlOverlappingLabelPrivate::textFlags() const
{
    return alignment | Qt::TextWordWrap;
}

// Counts the lines by dividing the block's height by the font height and adds the spacing once per
// gap: 48 pixels of a 16-pixel font are 3 lines, so a spacing of -2 gives 48 - 4 = 44. One line
// gets no spacing, and a font height of 0 counts no lines.
int CMarlOverlappingLabelPrivate::spacedHeight(const QRect &bounds) const
{
    const int fontHeight = q()->fontMetrics().height();
    int height = bounds.height();
    const int lines = fontHeight > 0 ? height / fontHeight : 0;
    if (lines >= 2)
        height += (lines - 1) * effectiveSpacing();
    return qMax(0, height);
}

int CMarlOverlappingLabelPrivate::rightToLeftExtra() const
{
    if (q()->layoutDirection() != Qt::RightToLeft)
        return 0;
    return q()->fontMetrics().horizontalAdvance(QLatin1Char('x'));
}

CMarlOverlappingLabel::CMarlOverlappingLabel(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<CMarlOverlappingLabelPrivate>(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label);
    // Lets layouts ask heightForWidth for the height of the wrapped text at the width they offer.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CMarlOverlappingLabel::~CMarlOverlappingLabel()
{
    d.reset();
}

QString CMarlOverlappingLabel::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("custom.overlappinglabel");
}

QString CMarlOverlappingLabel::text() const
{
    return d->text;
}

void CMarlOverlappingLabel::setText(const QString &text)
{
    d->text = text;
    updateGeometry();
    update();
}

int CMarlOverlappingLabel::lineSpacing() const
{
    return d->lineSpacing;
}

void CMarlOverlappingLabel::setLineSpacing(int iSpacing)
{
    // Only the current font is checked; a later font change leaves the stored spacing as it is,
    // and effectiveSpacing still clamps it.
    if (iSpacing >= fontMetrics().height() - 1)
        return;
    d->lineSpacing = iSpacing;
    updateGeometry();
    update();
}

Qt::Alignment CMarlOverlappingLabel::alignment() const
{
    return Qt::Alignment(d->alignment);
}

void CMarlOverlappingLabel::setAlignment(Qt::Alignment alignment)
{
    d->alignment = int(alignment);
    updateGeometry();
    update();
}

QSize CMarlOverlappingLabel::sizeHint() const
{
    ensurePolished();
    // Wraps at the widget's current width, so the hint follows the size the label has now.
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, width(), height()), d->textFlags(),
                                                    d->measuredText());
    // Qt 6 has no global strut to grow to.
    return QSize(bounds.width() + d->rightToLeftExtra(), d->spacedHeight(bounds));
}

QSize CMarlOverlappingLabel::minimumSizeHint() const
{
    ensurePolished();
    // One pixel wide: every word stands on a line of its own.
    const QFontMetrics metrics = fontMetrics();
    const QRect bounds = metrics.boundingRect(QRect(0, 0, 1, 0), d->textFlags(), d->measuredText());
    // The height is a single font line; the layout can ask heightForWidth for more.
    return QSize(bounds.width() + d->rightToLeftExtra(), metrics.height());
}

int CMarlOverlappingLabel::heightForWidth(int width) const
{
    // Takes off the "x" that the hints add for right-to-left, so the text wraps within the width
    // that painting keeps after its insets.
    const int available = width - d->rightToLeftExtra();
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, available, 0), d->textFlags(), d->measuredText());
    return d->spacedHeight(bounds);
}

void CMarlOverlappingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setLayoutDirection(layoutDirection());
    QRect area = rect();
    if (layoutDirection() == Qt::RightToLeft) {
        // Half an "x" on each side adds up to the one "x" of rightToLeftExtra.
        const int inset = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        area.adjust(inset, 0, -inset, 0);
    }
    drawSpacedText(&painter, area, d->textFlags(), d->text, d->effectiveSpacing());
}
