/*
 * Paints a checkable tool button whose icon can be swapped, while the button is checked, for the
 * frames of a pixmap bouncer driven by a 400 ms time line. bounce() gives the bouncer the button's
 * current icon at its icon size and starts it. Each frame the bouncer reports forces an immediate
 * repaint. paintEvent then reads the bouncer's current frame and the time line's progress to pick
 * both the icon and the painter opacity. An unchecked button always paints fully opaque.
 */
#include "widgets/marlbridgebutton.h"

#include "widgets/marlbridgebutton_p.h"
#include "widgets/marlstylevalues.h"
#include "widgets/pixmapbouncer.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QTimeLine>

#include <cmath>

namespace {
constexpr int BounceDurationMs = 400;
constexpr double BounceMinimumScale = 0.8;
constexpr double BounceMaximumScale = 1.5;
} // namespace

CMarlBridgeButtonPrivate::CMarlBridgeButtonPrivate(CMarlBridgeButton *button)
    : CMarlWidgetPrivate(button)
{
}

CMarlBridgeButton::CMarlBridgeButton(QWidget *parent)
    : QToolButton(parent)
    , d(std::make_unique<CMarlBridgeButtonPrivate>(this))
{
    d->timeLine = new QTimeLine(BounceDurationMs, this);
    // The bouncer shares this time line, so paintEvent can read the bounce progress from it
    // directly.
    d->bouncer = new CPixmapBouncer(this, d->timeLine);
    d->bouncer->setMinimumScale(BounceMinimumScale);
    d->bouncer->setMaximumScale(BounceMaximumScale);
    // repaint() paints at once rather than queueing an update, so every bounce frame reaches the
    // screen.
    connect(d->bouncer, &CPixmapBouncer::pixmapUpdated, this, qOverload<>(&QWidget::repaint));

    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.button.bridge.label"));
    setCheckable(true);
    setAutoExclusive(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

CMarlBridgeButton::~CMarlBridgeButton()
{
    // The private data goes here, before the QObject base destructor deletes the time line and
    // bouncer, which are children of the button.
    d.reset();
}

QString CMarlBridgeButton::qstyleRole() const
{
    return QStringLiteral("marl.commonuilibrary.button.bridge");
}

void CMarlBridgeButton::bounce(bool bBounceIn)
{
    // The bouncer's direction is the inverse of bBounceIn.
    d->bouncer->setDirection(!bBounceIn);
    // The pixmap comes from the icon's Normal/Off state at the button's icon size.
    d->bouncer->setPixmap(icon().pixmap(iconSize(), QIcon::Normal, QIcon::Off));
    d->bouncer->start(BounceDurationMs);
}

void CMarlBridgeButton::paintEvent(QPaintEvent *)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);

    if (option.state.testFlag(QStyle::State_On)) {
        if (d->bouncer->isRunning()) {
            const QPixmap frame = d->bouncer->pixmap();
            option.icon = QIcon(frame);
            option.iconSize = frame.deviceIndependentSize().toSize();
            // A zero span would divide by zero; it counts as finished (f = 1), so the button
            // paints fully opaque. Example: frames 0..100 at frame 50 give f = 0.5 and opacity 1 -
            // 0.5^6 ≈ 0.984; at frame 0 the opacity is 0.
            const int span = d->timeLine->endFrame() - d->timeLine->startFrame();
            const double f = span > 0 ? double(d->timeLine->currentFrame()) / span : 1.0;
            // Fast start, gentle end.
            d->opacity = 1.0 - std::pow(f - 1.0, 6);
        }
        // Idle while checked: the opacity the last bounce reached stays.
    } else {
        d->opacity = 1.0;
    }

    QPainter painter(this);
    painter.setOpacity(d->opacity);
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &painter, this);
}
