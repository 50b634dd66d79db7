/*
 * Implements the busy state with a single-shot timer that every value change restarts; once it
 * runs out with a positive interval isBusy turns true, and paintEvent passes that to the style in
 * its option.
 */
#include "widgets/marlprogressbar.h"

#include "widgets/marlprogressbar_p.h"
#include "widgets/marlstylevalues.h"

#include <QPainter>
#include <QStyle>

#include <limits>

namespace {
constexpr int kDefaultBusyTimeout = 3; // seconds
}

CMarlProgressBarPrivate::CMarlProgressBarPrivate(CMarlProgressBar *bar)
    : CMarlWidgetPrivate(bar)
{
    busyTimer.setSingleShot(true);
    // Interval 0 only until the constructor's setBusyTimeout sets the real one.
    busyTimer.setInterval(0);
}

CMarlProgressBar::CMarlProgressBar(QWidget *parent)
    : QProgressBar(parent)
    , d(std::make_unique<CMarlProgressBarPrivate>(this))
{
    // Every value change restarts the quiet time. A negative timeout keeps
    // the timer off (the toolkit refuses negative intervals).
    QTimer *timer = &d->busyTimer;
    connect(this, &QProgressBar::valueChanged, timer, [timer] {
        if (timer->interval() >= 0)
            timer->start();
    });
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.progressbar.normal.label"));
    QProgressBar::setTextVisible(false);
    setBusyTimeout(kDefaultBusyTimeout);
}

CMarlProgressBar::~CMarlProgressBar()
{
    d.reset();
}

QString CMarlProgressBar::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("progressbar");
}

void CMarlProgressBar::setBusyTimeout(int iTimeout)
{
    // A timeout of 0 stops the timer and sets interval 0, so isBusy stays false.
    if (iTimeout <= 0)
        d->busyTimer.stop();
    // Seconds beyond what an int of milliseconds holds are cut to it.
    const qint64 msecs = qBound(qint64(std::numeric_limits<int>::min()), qint64(iTimeout) * 1000,
                                qint64(std::numeric_limits<int>::max()));
    d->busyTimer.setInterval(int(msecs));
    if (iTimeout > 0)
        d->busyTimer.start();
}

int CMarlProgressBar::busyTimeout() const
{
    // Integer division: an interval cut to the int maximum reads back as 2147483 seconds.
    return d->busyTimer.interval() / 1000;
}

bool CMarlProgressBar::isBusy() const
{
    return !d->busyTimer.isActive() && d->busyTimer.interval() > 0;
}

void CMarlProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CMarlStyleOptionProgressBar option;
    initStyleOption(&option);
    option.busy = isBusy();
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
}
