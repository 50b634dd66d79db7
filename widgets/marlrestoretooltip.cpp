/*
 * Runs the restore notice through a QTimeLine from frame 0 to 255: each frame moves the window
 * sideways from baseX by the frame's share of SlideDistance and sets the opacity to frame/255.
 * Reaching the last frame starts the stay timer, whose expiry runs the time line backward, and
 * frame 0 on the way back closes or hides the tip. showAt sets baseX and baseY and starts the
 * forward run.
 */
#include "widgets/marlrestoretooltip.h"

#include "widgets/marlpixmapsize.h"
#include "widgets/marlrestoretooltip_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/tipwindowshape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QTimeLine>
#include <QTimerEvent>
#include <QToolButton>

namespace {
constexpr int SlideDurationMs = 500;
// Highest frame and opacity divisor: frame 255 is fully opaque.
constexpr int OpaqueFrame = 255;
// How far the tip slides while it fades in.
constexpr int SlideDistance = 40;
constexpr int StayMs = 2000;
constexpr int LabelButtonSpacing = 10;
} // namespace

CMarlRestoreToolTipPrivate::CMarlRestoreToolTipPrivate(CMarlRestoreToolTip *tip)
    : CMarlWidgetPrivate(tip)
{
}

CMarlRestoreToolTip::CMarlRestoreToolTip(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , d(std::make_unique<CMarlRestoreToolTipPrivate>(this))
{
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.tooltip.restore"));
    // Translucent where the display blends it, else cut to its frame.
    new CTipWindowShape(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(LabelButtonSpacing);

    d->textLabel = new QLabel(this);
    d->textLabel->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.tooltip.normal.label"));
    layout->addWidget(d->textLabel);

    d->closeButton = new QToolButton(this);
    d->closeButton->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.toolbutton.icononly"));
    d->closeButton->setIcon(style()->standardIcon(SP_MarlCloseDark, nullptr, d->closeButton));
    d->closeButton->setIconSize(marlStandardPixmapSize(style(), SP_MarlCloseDark, d->closeButton));
    connect(d->closeButton, &QToolButton::clicked, this, &QWidget::close);
    layout->addWidget(d->closeButton);

    d->timeLine = new QTimeLine(SlideDurationMs, this);
    d->timeLine->setFrameRange(0, OpaqueFrame);
    connect(d->timeLine, &QTimeLine::frameChanged, this, &CMarlRestoreToolTip::onMoved);
}

CMarlRestoreToolTip::~CMarlRestoreToolTip()
{
    d.reset();
}

void CMarlRestoreToolTip::setText(const QString &text)
{
    d->textLabel->setText(text);
}

QString CMarlRestoreToolTip::text() const
{
    return d->textLabel->text();
}

void CMarlRestoreToolTip::showAt(const QPoint &globalPoint)
{
    ensurePolished();
    // The label's height is known once the layout has placed it at the
    // tip's size; a hidden tip has no resize event to do that yet.
    adjustSize();
    layout()->setGeometry(rect());
    const QMargins margins = layout()->contentsMargins();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;

    // The label's vertical centre lines up with the point: the tip's top sits half the label's
    // height above it.
    d->baseY = globalPoint.y() - margins.top() - d->textLabel->height() / 2;
    // Left to right the tip starts just right of the point; right to left its width is subtracted
    // so it ends just left of it.
    d->baseX = rightToLeft ? globalPoint.x() - sizeHint().width() - margins.right()
                           : globalPoint.x() + margins.left();

    d->timeLine->setDirection(QTimeLine::Forward);
    const int span = d->timeLine->endFrame() - d->timeLine->startFrame();
    move(rightToLeft ? d->baseX + span : d->baseX - span, d->baseY);
    // Opacity 0 before show keeps the first frame from appearing fully opaque.
    setWindowOpacity(0.0);
    show();
    d->timeLine->start();
}

CMarlRestoreToolTip *CMarlRestoreToolTip::showRestoreTip(const QString &text, const QPoint &point, QWidget *widget)
{
    auto *tip = new CMarlRestoreToolTip(widget);
    tip->setText(text);
    tip->setAttribute(Qt::WA_DeleteOnClose);
    // Without a widget the point is taken as global and the tip has no parent.
    tip->showAt(widget ? widget->mapToGlobal(point) : point);
    return tip;
}

void CMarlRestoreToolTip::onMoved(int iPosition)
{
    const int span = d->timeLine->endFrame() - d->timeLine->startFrame();
    // For frame 128 of 255: percent 50, slide 20 pixels, opacity about 0.5; the span check keeps a
    // zero frame range from dividing by zero.
    const int percent = span > 0 ? iPosition * 100 / span : 100;
    const int slide = percent * SlideDistance / 100;
    const int x = layoutDirection() == Qt::RightToLeft ? d->baseX + slide : d->baseX - slide;
    move(x, d->baseY);
    setWindowOpacity(iPosition / double(OpaqueFrame));
    repaint();

    if (iPosition == d->timeLine->endFrame()) {
        d->stayTimer.start(StayMs, this);
    } else if (iPosition == 0) {
        // The end of the slide back.
        if (testAttribute(Qt::WA_DeleteOnClose)) {
            // close() deletes a tip made by showRestoreTip, which sets WA_DeleteOnClose; any other
            // tip is only hidden.
            close();
        } else {
            hide();
        }
    }
}

void CMarlRestoreToolTip::timerEvent(QTimerEvent *event)
{
    // Other timers go to the base class; only the stay timer's expiry starts the slide back.
    if (event->timerId() != d->stayTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // QBasicTimer repeats, so it is stopped at once to fire only once.
    d->stayTimer.stop();
    d->timeLine->setDirection(QTimeLine::Backward);
    d->timeLine->start();
}

void CMarlRestoreToolTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(PE_MarlToolTipFrame, &option, &painter, this);
}
