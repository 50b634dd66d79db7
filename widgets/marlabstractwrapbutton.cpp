/*
 * Shows a button's text in a child label placed beside an indicator that the style draws. Each
 * resize, layout-direction change and text change moves the label to labelRect. The size hints and
 * the height for a width are the label's own figures plus the subclass's label indent and the
 * style's focus margins on both sides. Palette, font and enabled changes on the button are copied
 * onto the label. The label's enter and leave events repaint the button, so the hover state drawn
 * on the indicator follows the mouse over the text. Painting draws the indicator, an optional icon
 * and a focus frame, while the label paints its own text.
 */
#include "widgets/marlabstractwrapbutton.h"

#include "widgets/marlabstractwrapbutton_p.h"
#include "widgets/wraplabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

int CMarlAbstractWrapButtonPrivate::focusHMargin() const
{
    return q()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
}

int CMarlAbstractWrapButtonPrivate::focusVMargin() const
{
    return q()->style()->pixelMetric(QStyle::PM_FocusFrameVMargin);
}

// Takes the focus margins off every side and labelIndent off the leading side, then mirrors the
// result inside the button for right to left. Example: a 200x40 button with margins 2 and 1 and an
// indent of 20 gives (22,1) 176x38 left to right, and (2,1) 176x38 right to left.
QRect CMarlAbstractWrapButtonPrivate::labelRect() const
{
    const int hm = focusHMargin();
    const int vm = focusVMargin();
    const QRect rect = q()->rect().adjusted(hm + q()->labelIndent(), vm, -hm, -vm);
    return QStyle::visualRect(q()->layoutDirection(), q()->rect(), rect);
}

// Where the label really is, which paintEvent uses; it is set from labelRect only on text, resize
// and direction changes.
QRect CMarlAbstractWrapButtonPrivate::labelGeometry() const
{
    return label->geometry();
}

// Keeps one width and height pair. A call with the last width returns the stored height unless
// invalidateLabelHeight has reset it. The value is the whole button's heightForWidth with the
// focus margins included, so the caller subtracts them.
int CMarlAbstractWrapButtonPrivate::labelHeightForWidth(int width)
{
    if (cachedLabelHeight == -1 || width != cachedLabelWidth) {
        cachedLabelHeight = q()->heightForWidth(width);
        cachedLabelWidth = width;
    }
    return cachedLabelHeight;
}

CMarlAbstractWrapButton::CMarlAbstractWrapButton(QWidget *parent)
    : QAbstractButton(parent)
    , d(std::make_unique<CMarlAbstractWrapButtonPrivate>(this))
{
    // The label never takes focus, so keyboard focus and the focus frame stay with the button. The
    // event filter passes the label's enter and leave events to eventFilter, and the label's link
    // signals are forwarded as the button's own.
    d->label = new CWrapLabel(this);
    d->label->setFocusPolicy(Qt::NoFocus);
    d->label->setVisible(true);
    d->label->installEventFilter(this);
    connect(d->label, &QLabel::linkActivated, this, &CMarlAbstractWrapButton::linkActivated);
    connect(d->label, &QLabel::linkHovered, this, &CMarlAbstractWrapButton::linkHovered);

    // The Label control type lets the style pick the spacing it uses for labels in layouts.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label);
    setSizePolicy(policy);
}

CMarlAbstractWrapButton::~CMarlAbstractWrapButton()
{
    // Drops the private part while the button is still whole, before QWidget deletes the child
    // label.
    d.reset();
}

void CMarlAbstractWrapButton::setText(const QString &text)
{
    // The same text returns early, so nothing is laid out again.
    if (text == d->label->text())
        return;
    d->label->setText(text);
    d->invalidateLabelHeight();
    // The indent depends on whether there is text at all.
    d->label->setGeometry(d->labelRect());
    // The size hints have changed, so the layout must ask for them again.
    updateGeometry();
    update();
}

QString CMarlAbstractWrapButton::text() const
{
    return d->label->text();
}

void CMarlAbstractWrapButton::setWordWrap(bool wrap)
{
    if (wrap == d->label->wordWrap())
        return;
    d->label->setWordWrap(wrap);
    // Wrapping changes the label's height for a width, so the cached height no longer holds.
    d->invalidateLabelHeight();
    updateGeometry();
    update();
}

bool CMarlAbstractWrapButton::wordWrap() const
{
    return d->label->wordWrap();
}

QSize CMarlAbstractWrapButton::sizeHint() const
{
    // A button without text is only as big as its indicator.
    if (text().isEmpty())
        return indicatorSize();
    const QSize label = d->label->sizeHint();
    // Example: a label hint of 120x18 with an indent of 20 and margins of 2 and 1 gives 144x20.
    return QSize(labelIndent() + 2 * d->focusHMargin() + label.width(), label.height() + 2 * d->focusVMargin());
}

QSize CMarlAbstractWrapButton::minimumSizeHint() const
{
    if (text().isEmpty())
        return indicatorSize();
    const QSize label = d->label->minimumSizeHint();
    return QSize(labelIndent() + 2 * d->focusHMargin() + label.width(), label.height() + 2 * d->focusVMargin());
}

int CMarlAbstractWrapButton::heightForWidth(int width) const
{
    // The label gets the width left after the indent and both horizontal margins; for example,
    // width 200 with indent 20 and margin 2 leaves 176, the same as labelRect. Both vertical
    // margins are then added back.
    const int labelWidth = width - labelIndent() - 2 * d->focusHMargin();
    return d->label->heightForWidth(labelWidth) + 2 * d->focusVMargin();
}

void CMarlAbstractWrapButton::initStyleOption(QStyleOptionButton *option) const
{
    // A null option returns at once.
    if (!option)
        return;
    option->initFrom(this);
    option->text = d->label->text();
    option->icon = icon();
    option->iconSize = iconSize();
    if (isDown())
        option->state |= QStyle::State_Sunken;
    option->state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    // Hover counts over the label as well as over the button. That is why the label's enter and
    // leave events trigger a repaint.
    if (d->label->underMouse() || underMouse())
        option->state |= QStyle::State_MouseOver;
}

bool CMarlAbstractWrapButton::event(QEvent *event)
{
    // Each event is handled here first and then always passed on to QAbstractButton.
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutDirectionChange:
        d->label->setGeometry(d->labelRect());
        updateGeometry();
        break;
    case QEvent::PaletteChange: {
        // The label draws its text in WindowText, so each colour group's ButtonText is copied
        // there to give the text the button text colours.
        QPalette labelPalette = palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive})
            labelPalette.setColor(group, QPalette::WindowText, labelPalette.color(group, QPalette::ButtonText));
        d->label->setPalette(labelPalette);
        d->label->update();
        break;
    }
    case QEvent::FontChange:
        // A new font changes line heights and wrapping, so the cached height is dropped.
        d->label->setFont(font());
        d->invalidateLabelHeight();
        break;
    case QEvent::StyleChange:
        // Margins and indicator sizes come from the style.
        d->invalidateLabelHeight();
        break;
    case QEvent::EnabledChange:
        // Keeps the label's enabled state, and so its greyed look, with the button's.
        d->label->setEnabled(isEnabled());
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

bool CMarlAbstractWrapButton::eventFilter(QObject *watched, QEvent *event)
{
    // Only the label's enter and leave events repaint the button, which keeps the indicator's
    // hover state right.
    if (watched == d->label && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        update();
    return QAbstractButton::eventFilter(watched, event);
}

void CMarlAbstractWrapButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool hasText = !option.text.isEmpty();
    const bool enabled = option.palette.currentColorGroup() != QPalette::Disabled;

    // Without text, the indicator and icon are centred on the button's height.
    int centreY = option.rect.height() / 2;
    const QSize indicator = indicatorSize();
    int indicatorTop = option.rect.top() + (option.rect.height() - indicator.height()) / 2;

    if (hasText) {
        // initStyleOption read option.text from the label, so the label is written only when an
        // override supplied other text.
        if (option.text != d->label->text())
            d->label->setText(option.text);
        const QRect geometry = d->labelGeometry();
        // The label centres its text block vertically; aim at the middle of
        // the block's first line.
        const int textHeight = d->labelHeightForWidth(option.rect.width()) - 2 * d->focusVMargin();
        // Example: a label geometry with top 1 and height 38 has centre y 19. A font height of 16
        // and a text height of 32 then give 19 + 8 - 16 = 11, the middle of the first of two
        // lines.
        centreY = geometry.center().y() + (fontMetrics().height() + 1) / 2 - (textHeight + 1) / 2;
        // Clamped at 0, so a tall indicator beside a short first line never starts above the
        // button.
        indicatorTop = qMax(centreY - indicator.height() / 2, 0);
    }

    QPainter painter(this);
    QStyleOptionButton indicatorOption;
    indicatorOption.initFrom(this);
    indicatorOption.state = option.state;
    indicatorOption.palette = option.palette;
    // The rect at x 0 is mirrored to the right edge for right to left.
    indicatorOption.rect = QStyle::visualRect(layoutDirection(), option.rect,
                                              QRect(0, indicatorTop, indicator.width(), indicator.height()));
    style()->drawPrimitive(indicatorElement(), &indicatorOption, &painter, this);

    if (!option.icon.isNull()) {
        const int iconTop = qMax(centreY - option.iconSize.height() / 2, 0);
        // The icon sits after the indicator and the spacing, on the same centre line.
        const int iconLeft = option.rect.left() + indicator.width() + iconLabelSpacing();
        const QRect iconRect = QStyle::visualRect(layoutDirection(), option.rect,
                                                  QRect(QPoint(iconLeft, iconTop), option.iconSize));
        const QPixmap pixmap = option.icon.pixmap(option.iconSize, devicePixelRatio(),
                                                  enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        painter.drawPixmap(iconRect, pixmap);
    }

    // Drawn only when there is text. The frame is labelRect grown back by the focus margins, so it
    // encloses the label area but not the indicator.
    if ((option.state & QStyle::State_HasFocus) && hasText) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        const int hm = d->focusHMargin();
        const int vm = d->focusVMargin();
        focus.rect = d->labelRect().adjusted(-hm, -vm, hm, vm);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
