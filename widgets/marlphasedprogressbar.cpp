#include "widgets/marlphasedprogressbar.h"

#include "widgets/marlphasedprogressbar_p.h"
#include "widgets/marlstylevalues.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {

// What a screen reader gets of the bar: a progress bar named by its current
// phase ("2. Repair/Uninstall"), which is also its value; a name set on the
// bar comes first. The number of the phase is its numeric value.
class PhasedProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit PhasedProgressBarAccessible(CMarlPhasedProgressBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? currentPhase() : name;
        }
        case QAccessible::Value:
            return currentPhase();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    CMarlPhasedProgressBar *bar() const { return static_cast<CMarlPhasedProgressBar *>(widget()); }
    QString currentPhase() const
    {
        if (bar()->value() < bar()->minimum())
            return QString();
        return bar()->phaseText(bar()->value() - bar()->minimum());
    }
};

QAccessibleInterface *phasedProgressBarAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("CMarlPhasedProgressBar") && object && object->isWidgetType())
        return new PhasedProgressBarAccessible(static_cast<CMarlPhasedProgressBar *>(object));
    return nullptr;
}

} // namespace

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
    static const bool accessible = (QAccessible::installFactory(phasedProgressBarAccessible), true);
    Q_UNUSED(accessible)
    // The name is the current phase: a screen reader hears the new one.
    connect(this, &QProgressBar::valueChanged, this, [this] {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    });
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
