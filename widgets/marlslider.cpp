/*
 * Stores the two end pictures for the style to read, and on a mouse press checks whether the press
 * falls on one of them. Each picture counts as a rectangle of its device-independent size in a
 * corner, mirrored for right-to-left layouts. A hit sets the value to the minimum or maximum
 * before QSlider's ordinary press handling runs.
 */
#include "widgets/marlslider.h"

#include "widgets/marlslider_p.h"
#include "widgets/marlstylevalues.h"

#include <QMouseEvent>

CMarlSliderPrivate::CMarlSliderPrivate(CMarlSlider *slider)
    : CMarlWidgetPrivate(slider)
{
}

CMarlSlider::CMarlSlider(QWidget *parent)
    : QSlider(parent)
    , d(std::make_unique<CMarlSliderPrivate>(this))
{
}

CMarlSlider::~CMarlSlider()
{
    d.reset();
}

QString CMarlSlider::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("slider");
}

QPixmap CMarlSlider::maximumIcon() const
{
    return d->maximumIcon;
}

void CMarlSlider::setMaximumIcon(const QPixmap &icon)
{
    d->maximumIcon = icon;
}

QPixmap CMarlSlider::minimumIcon() const
{
    return d->minimumIcon;
}

void CMarlSlider::setMinimumIcon(const QPixmap &icon)
{
    d->minimumIcon = icon;
}

void CMarlSlider::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QRect r = rect();
    if (!d->minimumIcon.isNull()) {
        // Bottom-left corner, bottom-right right to left.
        QRect icon(QPoint(0, 0), d->minimumIcon.deviceIndependentSize().toSize());
        if (rightToLeft)
            icon.moveBottomRight(r.bottomRight());
        else
            icon.moveBottomLeft(r.bottomLeft());
        if (icon.contains(at))
            setValue(minimum());
    }
    if (!d->maximumIcon.isNull()) {
        // Top-right corner, top-left right to left.
        QRect icon(QPoint(0, 0), d->maximumIcon.deviceIndependentSize().toSize());
        if (rightToLeft)
            icon.moveTopLeft(r.topLeft());
        else
            icon.moveTopRight(r.topRight());
        if (icon.contains(at))
            setValue(maximum());
    }
    // Always runs, so a press on a picture that overlaps the groove or handle also acts as usual.
    QSlider::mousePressEvent(event);
}
