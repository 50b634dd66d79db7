/*
 * Implements a label whose text and flags live in the private object and are handed to the style's
 * CE_MarlTextLabel control at each paint. Size hints measure the text, or "XXXX" while it is
 * empty, with the label's font and alignment; heightForWidth measures the same text word-wrapped
 * at a given width. When fadeTextToolTip is on, the event handler shows the whole text as a tip
 * where it is cut off.
 */
#include "widgets/marltextlabel.h"

#include "widgets/marlstylevalues.h"
#include "widgets/marltextlabel_p.h"
#include "widgets/marltooltip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>

namespace {

// The widest rectangle text is measured in: no limit in practice.
constexpr int Unbounded = 16777215;

} // namespace

CMarlTextLabel::CMarlTextLabel(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<CMarlTextLabelPrivate>(this))
{
    // The floor is the width of "XX" in the current font, so a layout cannot squeeze the label
    // below two characters.
    setMinimumWidth(fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("XX")).width());
}

CMarlTextLabel::~CMarlTextLabel()
{
    d.reset();
}

QString CMarlTextLabel::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("custom.shadowlabel");
}

QString CMarlTextLabel::text() const
{
    return d->text;
}

void CMarlTextLabel::setText(const QString &text)
{
    d->text = text;
    // Of the setters only the text changes the measured size, so only this one updates the
    // geometry before repainting.
    updateGeometry();
    update();
}

bool CMarlTextLabel::fade() const
{
    return d->fade;
}

void CMarlTextLabel::setFade(bool bEnabled)
{
    d->fade = bEnabled;
    update();
}

bool CMarlTextLabel::shadow() const
{
    return d->shadow;
}

void CMarlTextLabel::setShadow(bool bEnabled)
{
    d->shadow = bEnabled;
    update();
}

bool CMarlTextLabel::fadeTextToolTip() const
{
    return d->fadeTextToolTip;
}

void CMarlTextLabel::setFadeTextToolTip(bool enabled)
{
    d->fadeTextToolTip = enabled;
}

Qt::Alignment CMarlTextLabel::alignment() const
{
    return Qt::Alignment(d->alignment);
}

void CMarlTextLabel::setAlignment(Qt::Alignment alignment)
{
    d->alignment = int(alignment);
    update();
}

double CMarlTextLabel::opacity() const
{
    return d->opacity;
}

void CMarlTextLabel::setOpacity(double opacity)
{
    d->opacity = opacity;
}

QSize CMarlTextLabel::sizeHint() const
{
    // Polishing first puts the style's font in place before the metrics are read.
    ensurePolished();
    QStyleOption option;
    option.initFrom(this);
    // No word-wrap flag is passed, so a multi-line text measures as wide as its longest line, with
    // one line per line break.
    const QRect bounds =
        option.fontMetrics.boundingRect(QRect(0, 0, Unbounded, Unbounded), d->alignment, d->measuredText());
    // Qt 6 has no global strut to grow to.
    return QSize(qMax(0, bounds.width()), qMax(0, bounds.height()));
}

QSize CMarlTextLabel::minimumSizeHint() const
{
    QSize size = sizeHint();
    // With fade the width drops to that of "XX" while the height stays the text's own.
    if (d->fade) {
        QStyleOption option;
        option.initFrom(this);
        size.setWidth(option.fontMetrics.boundingRect(QRect(0, 0, Unbounded, Unbounded), d->alignment,
                                                      QStringLiteral("XX"))
                          .width());
    }
    return size;
}

int CMarlTextLabel::heightForWidth(int width) const
{
    QStyleOption option;
    option.initFrom(this);
    // This is the sizeHint measurement wrapped within width, so a narrower label reports a taller
    // height.
    return option.fontMetrics
        .boundingRect(QRect(0, 0, width, Unbounded), d->alignment | Qt::TextWordWrap, d->measuredText())
        .height();
}

bool CMarlTextLabel::event(QEvent *event)
{
    bool shown = false;
    // The tip is shown only when no tip of its own is set and the whole text's advance exceeds the
    // label's width.
    if (event->type() == QEvent::ToolTip && d->fadeTextToolTip && toolTip().isEmpty()
        && fontMetrics().horizontalAdvance(d->text) > width()) {
        CMarlToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), d->text, this);
        shown = true;
    }
    // The base handler still runs for every event, including a tip request.
    const bool handled = QWidget::event(event);
    if (shown) {
        // Without a tip of its own the toolkit would offer the request to
        // the parent next, whose tip would replace this one.
        event->accept();
        return true;
    }
    return handled;
}

void CMarlTextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Opacity goes on the painter, so everything the style draws, shadow included, fades together.
    painter.setOpacity(d->opacity);
    CMarlStyleOptionTextLabel option;
    option.initFrom(this);
    option.fade = d->fade;
    option.shadow = d->shadow;
    option.text = d->text;
    option.textFlags = d->alignment;
    style()->drawControl(CE_MarlTextLabel, &option, &painter, this);
}
