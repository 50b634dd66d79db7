#include "widgets/marlphasedprogressbar.h"

#include "widgets/marlphasedprogressbar_p.h"
#include "widgets/marlstylevalues.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

void CMarlPhasedProgressBarPrivate::measurePhaseTexts()
{
    const QFontMetrics metrics = q()->fontMetrics();
    widestPhaseWidth = 0;
    for (const QString &text : std::as_const(phaseTexts))
        widestPhaseWidth = qMax(widestPhaseWidth, metrics.horizontalAdvance(text));
    q()->updateGeometry();
}

CMarlPhasedProgressBar::CMarlPhasedProgressBar(QWidget *parent)
    : QProgressBar(parent)
    , d(std::make_unique<CMarlPhasedProgressBarPrivate>(this))
{
    connect(this, &QProgressBar::valueChanged, this, qOverload<>(&QWidget::update));
    // The style makes room for the phase labels only while the bar has a
    // value in its range (its toolkit text is empty before): ask layouts
    // again, or the labels stay cut off.
    connect(this, &QProgressBar::valueChanged, this, &QWidget::updateGeometry);
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.progressbar.phased.label"));
}

CMarlPhasedProgressBar::~CMarlPhasedProgressBar()
{
    d.reset();
}

QString CMarlPhasedProgressBar::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("progressbar.phased");
}

void CMarlPhasedProgressBar::setColor(Color color)
{
    d->color = color;
    update();
}

CMarlPhasedProgressBar::Color CMarlPhasedProgressBar::color() const
{
    return d->color;
}

void CMarlPhasedProgressBar::setPhaseText(int phase, const QString &text)
{
    d->phaseTexts.insert(phase, text);
    update();
    d->measurePhaseTexts();
}

QString CMarlPhasedProgressBar::phaseText(int phase) const
{
    return d->phaseTexts.value(phase);
}

void CMarlPhasedProgressBar::setPhaseList(const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    d->phaseTexts.clear();
    for (int phase = 0; phase < texts.size(); ++phase)
        d->phaseTexts.insert(phase, texts.at(phase));
    d->measurePhaseTexts();
}

QStringList CMarlPhasedProgressBar::phaseList() const
{
    return d->phaseTexts.values();
}

QSize CMarlPhasedProgressBar::widenedHint(const QSize &hint) const
{
    // A range whose maximum does not exceed its minimum has no phases.
    const qint64 phases = qMax<qint64>(0, qint64(maximum()) - minimum());
    const qint64 width = qMin<qint64>(phases * d->widestPhaseWidth, QWIDGETSIZE_MAX);
    return QSize(qMax<qint64>(hint.width(), width), hint.height());
}

QSize CMarlPhasedProgressBar::sizeHint() const
{
    return widenedHint(QProgressBar::sizeHint());
}

QSize CMarlPhasedProgressBar::minimumSizeHint() const
{
    return widenedHint(QProgressBar::minimumSizeHint());
}

void CMarlPhasedProgressBar::changeEvent(QEvent *event)
{
    // The style sets the font role's font while polishing, after the texts
    // were usually set: measure them again, or they would be cut off.
    if (event->type() == QEvent::FontChange)
        d->measurePhaseTexts();
    QProgressBar::changeEvent(event);
}

void CMarlPhasedProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CMarlStyleOptionPhasedProgressBar option;
    initStyleOption(&option);
    option.phaseTexts = d->phaseTexts;
    option.dark = d->color == Dark;
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
}
