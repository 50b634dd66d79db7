/*
 * Implements the shared tip window: a label that registers itself as the single current tip, sizes
 * itself to its text and places itself beside the mouse within a screen. It fades or hides on
 * input, on the mouse leaving its area, or when its expiry timer fires. Once hidden it unregisters
 * and deletes itself, so the next request builds a new label. paintEvent draws the style's frame,
 * or the toolkit's tip panel when the style draws nothing.
 */
#include "widgets/marltooltiplabel.h"

#include "widgets/marlstylevalues.h"
#include "widgets/tipwindowshape.h"
#include "widgets/windowfadeeffect.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int FadeDurationMs = 300;
constexpr int BaseExpireMs = 10000;
// Long texts stay longer: 40 ms for every character beyond 100.
constexpr int FreeCharacters = 100;
constexpr int MsPerExtraCharacter = 40;
// The tip sits below and right of the cursor's hot spot.
constexpr int CursorOffsetX = 2;
constexpr int CursorOffsetY = 21;

// True when the style drew anything for the tip frame. Styles that do not
// know the widget set's vocabulary draw nothing; the tip then falls back on
// the toolkit's tip panel so that its text stays readable.
QImage renderFrame(const QStyle *style, const QStyleOption &option, const QWidget *widget, bool *drawn)
{
    // The frame is drawn offscreen at the widget's device pixel ratio and scanned row by row; the
    // scan stops at the first row holding a pixel with non-zero alpha.
    const qreal ratio = widget->devicePixelRatioF();
    QImage image(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        style->drawPrimitive(PE_MarlToolTipFrame, &option, &painter, widget);
    }
    *drawn = false;
    for (int y = 0; y < image.height() && !*drawn; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        *drawn = std::any_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; });
    }
    return image;
}
} // namespace

CMarlToolTipLabel *CMarlToolTipLabel::s_instance = nullptr;

CMarlToolTipLabel::CMarlToolTipLabel(const QString &text, QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // Deleting the previous current tip first keeps at most one registered tip.
    delete s_instance;
    s_instance = this;

    // Translucent where the display blends it, else cut to its frame.
    new CTipWindowShape(this);
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.tooltip"));
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.tooltip.normal.label"));
    // The margin is one pixel more than the style's tip frame width, so the text clears the frame.
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(1);
    // Only text that may be rich text wraps; plain text stays on one line.
    setWordWrap(Qt::mightBeRichText(text));
    setMouseTracking(true);

    m_fadeEffect = new CWindowFadeEffect(this);
    ensurePolished();
    // Watching every object of the application lets input anywhere hide the tip; the destructor
    // removes this filter.
    qApp->installEventFilter(this);
    reuseTip(text);
}

CMarlToolTipLabel::~CMarlToolTipLabel()
{
    qApp->removeEventFilter(this);
    // The slot is left alone when another tip has already replaced this one.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    m_expireTimer.stop();
}

CMarlToolTipLabel *CMarlToolTipLabel::instance()
{
    return s_instance;
}

// For example, a text of 250 characters expires after 10000 + 40 × 150 = 16000 ms; any text of 100
// characters or fewer gets 10000 ms.
int CMarlToolTipLabel::expireTimeout(const QString &text)
{
    return BaseExpireMs + MsPerExtraCharacter * std::max(0, int(text.length()) - FreeCharacters);
}

void CMarlToolTipLabel::setTipRect(QWidget *widget, const QRect &rect)
{
    // With a rectangle already stored, a null widget is refused and the stored widget and
    // rectangle stay as they were.
    if (!m_tipRect.isNull() && !widget) {
        qWarning("CMarlToolTipLabel::setTipRect: Cannot pass null widget if rect is set");
        return;
    }
    m_tipWidget = widget;
    m_tipRect = rect;
}

void CMarlToolTipLabel::reuseTip(const QString &text)
{
    setText(text);
    const QFontMetrics metrics(font());
    // Some fonts with a descent of exactly 2 clip their lowest pixel row.
    const int extraHeight = (metrics.descent() == 2 && metrics.ascent() >= 11) ? 1 : 0;
    resize(sizeHint() + QSize(1, extraHeight));
    restartExpireTimer();
}

void CMarlToolTipLabel::restartExpireTimer()
{
    m_expireTimer.start(expireTimeout(text()), this);
}

bool CMarlToolTipLabel::tipChanged(const QPoint &pos, const QString &text, QObject *widget) const
{
    // A new text or widget always counts as a change. Otherwise the tip changes only when it has
    // an area and pos, in the widget's coordinates, lies outside it.
    if (text != this->text() || widget != m_tipWidget) {
        return true;
    }
    return !m_tipRect.isNull() && !m_tipRect.contains(pos);
}

QScreen *CMarlToolTipLabel::tipScreen(const QPoint &globalPos, QWidget *widget) const
{
    // The screen under the cursor comes first, then the widget's screen, then the primary screen.
    // With none of them, placement skips the clamping.
    if (QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        return screen;
    }
    if (widget && widget->screen()) {
        return widget->screen();
    }
    return QGuiApplication::primaryScreen();
}

void CMarlToolTipLabel::placeTip(const QPoint &globalPos, QWidget *widget)
{
    QScreen *screen = tipScreen(globalPos, widget);
    const QRect area = screen ? screen->geometry() : QRect();
    const Qt::LayoutDirection direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();

    // Right to left, the tip's right edge sits CursorOffsetX pixels left of the cursor; left to
    // right, its left edge sits that far right. In both cases it sits CursorOffsetY pixels below.
    QPoint corner = globalPos
        + QPoint(direction == Qt::RightToLeft ? -(width() + CursorOffsetX) : CursorOffsetX, CursorOffsetY);
    if (area.isValid()) {
        // A tip running off the right or bottom edge first flips to the other side of the cursor
        // and is then clamped into the screen. For example, a 200-pixel tip at x 1900 on a
        // 1920-wide screen moves to 1696 and fits.
        if (corner.x() + width() > area.x() + area.width()) {
            corner.rx() -= 4 + width();
        }
        if (corner.y() + height() > area.y() + area.height()) {
            corner.ry() -= 24 + height();
        }
        if (corner.y() < area.y()) {
            corner.setY(area.y());
        }
        if (corner.x() + width() > area.x() + area.width()) {
            corner.setX(area.x() + area.width() - width());
        }
        if (corner.x() < area.x()) {
            corner.setX(area.x());
        }
        if (corner.y() + height() > area.y() + area.height()) {
            corner.setY(area.y() + area.height() - height());
        }
    }
    move(corner);
}

bool CMarlToolTipLabel::isFadingOut() const
{
    // A stopped effect is neither fading in nor fading out.
    return m_fadeEffect->isRunning() && m_fadeEffect->isFadingOut();
}

bool CMarlToolTipLabel::isFadingIn() const
{
    return m_fadeEffect->isRunning() && !m_fadeEffect->isFadingOut();
}

void CMarlToolTipLabel::onHideTip()
{
    if (isHidden()) {
        return;
    }
    // A fade already running is not restarted; it is only given the backward direction.
    if (QApplication::isEffectEnabled(Qt::UI_FadeTooltip)) {
        m_fadeEffect->setDirection(QTimeLine::Backward);
        if (!m_fadeEffect->isRunning()) {
            m_fadeEffect->start(FadeDurationMs);
        }
    } else {
        hide();
    }
}

void CMarlToolTipLabel::onShowTip()
{
    if (QApplication::isEffectEnabled(Qt::UI_FadeTooltip)) {
        m_fadeEffect->setDirection(QTimeLine::Forward);
        if (!m_fadeEffect->isRunning()) {
            m_fadeEffect->start(FadeDurationMs);
        }
    } else {
        show();
    }
}

void CMarlToolTipLabel::showTimedText(const QString &text, const QPoint &centre, int msecs, bool fadeIn,
                                      bool deleteWhenHidden)
{
    // The label is built with an empty text and given its text afterwards, so its expiry timer
    // runs for the empty text's 10000 ms.
    auto *label = new CMarlToolTipLabel(QString(), nullptr);
    label->setText(text);
    label->resize(label->sizeHint());
    QRect area(QPoint(), label->minimumSizeHint());
    area.moveCenter(centre);
    label->setGeometry(area);
    if (fadeIn) {
        label->m_fadeEffect->setDirection(QTimeLine::Forward);
        label->m_fadeEffect->start(FadeDurationMs);
    } else {
        label->show();
    }
    label->m_timedTip = true;
    label->m_deleteWhenHidden = deleteWhenHidden;
    // Bound to the label: the call is dropped when the label goes first.
    QTimer::singleShot(msecs, label, &CMarlToolTipLabel::onHideTip);
}

bool CMarlToolTipLabel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // Only mouse moves over the tip's own widget are checked against its area, in that
        // widget's coordinates.
        if (watched == m_tipWidget && !m_tipRect.isNull()
            && !m_tipRect.contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            onHideTip();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Leave:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Wheel:
        onHideTip();
        break;
    default:
        break;
    }
    return false;
}

void CMarlToolTipLabel::timerEvent(QTimerEvent *event)
{
    // Only the expiry timer is handled here; other timers go on to QLabel.
    if (event->timerId() == m_expireTimer.timerId()) {
        m_expireTimer.stop();
        onHideTip();
        return;
    }
    QLabel::timerEvent(event);
}

void CMarlToolTipLabel::mousePressEvent(QMouseEvent *event)
{
    onHideTip();
    QLabel::mousePressEvent(event);
}

void CMarlToolTipLabel::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    bool drawn = false;
    // The frame is rendered on every paint to learn whether the style drew anything.
    const QImage frame = renderFrame(style(), option, this, &drawn);

    QPainter painter(this);
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        // The frame's pixels, alpha included, replace the transparent fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(option.rect, Qt::transparent);
    }
    // An opaque tip lays its frame over its own background.
    if (drawn) {
        painter.drawImage(option.rect.topLeft(), frame);
    } else {
        style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, this);
    }
    painter.end();
    // The label's text is drawn last, over the frame or the panel.
    QLabel::paintEvent(event);
}

void CMarlToolTipLabel::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    // A hidden tip is finished: the next request gets a new label, and this
    // one goes on the next pass of the event loop.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    m_expireTimer.stop();
    deleteLater();
}
