/*
 * A QLineEdit subclass that draws its own panel and guide text and lays a search icon label and a
 * clear tool button over itself by hand, without a layout. placeChildren() sets their positions
 * from the style's icon margin on show, resize and changes to the icon, its size or the filter
 * look. adjustedHint() widens both size hints by the visible children and a frame, and turning
 * auto-hide on connects textChanged so the button follows the text. The mouse cursor is an I-beam
 * only over the style's contents rectangle and an arrow elsewhere.
 */
#include "widgets/marllineeditv2.h"

#include "widgets/lineeditwidget.h"
#include "widgets/marlchildstyle_p.h"
#include "widgets/marllineeditv2_p.h"
#include "widgets/marlstylevalues.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace {
// The guide text keeps this distance from the ends of the text area.
constexpr int kGuideTextInset = 3;

// One panel option serves painting and mouse tracking, so both use the same contents rectangle.
QStyleOptionFrame panelOption(const CMarlLineEditV2 *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.features = QStyleOptionFrame::None;
    return option;
}
} // namespace

CMarlLineEditV2Private::CMarlLineEditV2Private(CMarlLineEditV2 *edit)
    : CMarlWidgetPrivate(edit)
{
}

void CMarlLineEditV2Private::init()
{
    auto *edit = static_cast<CMarlLineEditV2 *>(q_ptr);
    // QLineEdit sets an I-beam cursor on itself; removing it here leaves the cursor to
    // mouseMoveEvent().
    edit->unsetCursor();
    // The built-in frame is turned off because paintEvent() draws the panel itself.
    edit->setFrame(false);
    searchIcon = new QLabel(edit);
    clearButton = new QToolButton(edit);
    // The filter repaints when the button gains or loses focus and resets the cursor when the
    // mouse enters it.
    clearButton->installEventFilter(edit);
    searchIcon->setPixmap(edit->style()->standardPixmap(SP_MarlSearch, nullptr, edit));
    searchIcon->hide();
    clearButton->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.toolbutton.icononly"));
    clearButton->hide();
    // A read-only field keeps its text.
    QObject::connect(clearButton, &QToolButton::clicked, edit, [edit] {
        if (!edit->isReadOnly())
            edit->clear();
    });
    retranslate();
}

CMarlLineEditV2 *CMarlLineEditV2Private::q() const
{
    return static_cast<CMarlLineEditV2 *>(q_ptr);
}

void CMarlLineEditV2Private::retranslate()
{
    clearButton->setToolTip(
        QCoreApplication::translate("Button tooltip", "Clear", "Tooltip of the filter clear button."));
}

void CMarlLineEditV2Private::placeChildren()
{
    CMarlLineEditV2 *edit = q();
    const int margin = edit->style()->pixelMetric(PM_MarlLineEditIconMargin, nullptr, edit);
    const QRect r = edit->rect();

    const QSize icon = clearButton->iconSize();
    // The button's right side keeps the margin from the widget's right edge and the button is
    // centred vertically: in a 200-pixel-wide field with a 16-pixel icon and a 4-pixel margin, it
    // starts at x = 199 - 16 - 4 = 179. visualRect() mirrors the position for right-to-left
    // layouts.
    const QRect button(r.right() - icon.width() - margin, r.height() / 2 - icon.height() / 2, icon.width(),
                       icon.height());
    clearButton->setGeometry(QStyle::visualRect(edit->layoutDirection(), r, button));

    const QPixmap search = searchIcon->pixmap();
    // A label without a pixmap is not placed.
    if (!search.isNull()) {
        // The device-independent size keeps a high-DPI pixmap at its logical size.
        const QSize size = search.deviceIndependentSize().toSize();
        const QRect place(r.left() + margin, r.height() / 2 - size.height() / 2, size.width(), size.height());
        searchIcon->setGeometry(QStyle::visualRect(edit->layoutDirection(), r, place));
    }
}

QSize CMarlLineEditV2Private::adjustedHint(QSize hint) const
{
    CMarlLineEditV2 *edit = q();
    // Only a visible button adds its width, and the height grows to at least the icon's height.
    if (!clearButton->isHidden()) {
        const QSize icon = clearButton->iconSize();
        hint.rwidth() += icon.width();
        hint.setHeight(qMax(hint.height(), icon.height()));
    }
    const QPixmap search = searchIcon->pixmap();
    if (!searchIcon->isHidden() && !search.isNull()) {
        const QSize size = search.deviceIndependentSize().toSize();
        hint.rwidth() += size.width();
        hint.setHeight(qMax(hint.height(), size.height()));
    }
    // A frame is added on both sides: the icon margin in the filter look, otherwise the default
    // frame width, so a 2-pixel frame adds 4 pixels each way.
    const int frame = filterLook ? edit->style()->pixelMetric(PM_MarlLineEditIconMargin, nullptr, edit)
                                 : edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    return hint + QSize(2 * frame, 2 * frame);
}

CMarlLineEditV2::CMarlLineEditV2(QWidget *parent)
    : QLineEdit(parent)
    , d(std::make_unique<CMarlLineEditV2Private>(this))
{
    // init() runs only after d is set, so events sent while the children are created can reach the
    // private part.
    d->init();
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.lineedit.textfield.text"));
    setAttribute(Qt::WA_Hover);
    // Mouse tracking delivers moves with no button pressed, which the cursor switching in
    // mouseMoveEvent() needs.
    setAttribute(Qt::WA_MouseTracking);
}

CMarlLineEditV2::~CMarlLineEditV2()
{
    d.reset();
}

QString CMarlLineEditV2::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("lineeditor");
}

QToolButton *CMarlLineEditV2::iconButton() const
{
    return d->clearButton;
}

bool CMarlLineEditV2::iconAutoHide() const
{
    return d->iconAutoHide;
}

void CMarlLineEditV2::setIconAutoHide(bool on)
{
    d->iconAutoHide = on;
    // The old connection is dropped first so that repeated calls never connect twice; an empty
    // connection is just not disconnected.
    disconnect(d->autoHideConnection);
    if (on) {
        d->autoHideConnection = connect(this, &QLineEdit::textChanged, this, &CMarlLineEditV2::onButtonAutoHide);
        // The current text is applied at once; turning auto-hide off leaves the button as it is.
        onButtonAutoHide(text());
    }
}

QIcon CMarlLineEditV2::icon() const
{
    return d->clearButton->icon();
}

void CMarlLineEditV2::setIcon(const QIcon &icon)
{
    if (icon.isNull())
        d->clearButton->hide();
    d->clearButton->setIcon(icon);
    if (!d->iconAutoHide)
        d->clearButton->show();
    // The button's visibility and size change the size hint, so it is placed again and the layout
    // is told.
    d->placeChildren();
    updateGeometry();
}

QSize CMarlLineEditV2::iconSize() const
{
    return d->clearButton->iconSize();
}

void CMarlLineEditV2::setIconSize(const QSize &size)
{
    d->clearButton->setIconSize(size);
    d->placeChildren();
    updateGeometry();
}

QString CMarlLineEditV2::guideText() const
{
    return d->guideText;
}

void CMarlLineEditV2::setGuideText(const QString &text)
{
    d->guideText = text;
    update();
}

bool CMarlLineEditV2::filterLook() const
{
    return d->filterLook;
}

void CMarlLineEditV2::setFilterLook(bool on)
{
    d->filterLook = on;
    d->searchIcon->setVisible(on);
    d->placeChildren();
    updateGeometry();
    update();
}

QSize CMarlLineEditV2::sizeHint() const
{
    // Both hints pass through adjustedHint(), so the layout reserves room for the icons and the
    // frame.
    return d->adjustedHint(QLineEdit::sizeHint());
}

QSize CMarlLineEditV2::minimumSizeHint() const
{
    return d->adjustedHint(QLineEdit::minimumSizeHint());
}

void CMarlLineEditV2::onButtonAutoHide(const QString &text)
{
    // A button without an icon is never shown by auto-hide.
    if (d->clearButton->icon().isNull())
        return;
    const bool show = !text.isEmpty();
    // The test is true only when the state must change: a hidden button and non-empty text show
    // it, for example, and only then is the layout told.
    if (d->clearButton->isHidden() == show) {
        d->clearButton->setVisible(show);
        updateGeometry();
    }
}

bool CMarlLineEditV2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->clearButton) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        case QEvent::Enter:
            // Entering the button resets the cursor, so the arrow shows over it instead of the
            // I-beam.
            unsetCursor();
            break;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

bool CMarlLineEditV2::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (inputMask().isEmpty())
            setCursorPosition(0);
        // The children are placed on show, when the widget's final size is known.
        d->placeChildren();
        break;
    case QEvent::InputMethod: {
        // Composition text hides the guide text, and the signal carries the committed text
        // followed by the text being composed.
        const QString preedit = static_cast<QInputMethodEvent *>(event)->preeditString();
        d->preEdit = !preedit.isEmpty();
        emit inputTextChanged(text() + preedit);
        update();
        break;
    }
    case QEvent::LanguageChange:
        d->retranslate();
        break;
    default:
        break;
    }
    // Every event passes through marlShareOwnStyle() before the base handling.
    marlShareOwnStyle(this, event);
    return QLineEdit::event(event);
}

void CMarlLineEditV2::mouseMoveEvent(QMouseEvent *event)
{
    const QStyleOptionFrame option = panelOption(this);
    // Over the search icon, the button or the frame margin the cursor stays the default arrow.
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    if (contents.contains(event->position().toPoint()))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    QLineEdit::mouseMoveEvent(event);
}

void CMarlLineEditV2::leaveEvent(QEvent *event)
{
    // Leaving the widget resets the cursor so no I-beam is left behind.
    unsetCursor();
    QLineEdit::leaveEvent(event);
}

void CMarlLineEditV2::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in this inner block so it is finished before the base paintEvent()
        // opens its own painter on the same widget.
        const QStyleOptionFrame option = panelOption(this);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

        // Unlike the composite field there is no once-only mode: the guide text returns whenever
        // the field is empty and nothing is being composed.
        if (text().isEmpty() && !d->guideText.isEmpty() && !d->preEdit) {
            const QRect rect = style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                                   .adjusted(kGuideTextInset, 0, -kGuideTextInset, 0);
            const QString elided = option.fontMetrics.elidedText(d->guideText, Qt::ElideRight, rect.width());
            painter.setPen(option.palette.color(QPalette::Active, QPalette::Light));
            // No text role is passed, so the Light pen set above colours the guide text.
            style()->drawItemText(&painter, rect, int(alignment()), option.palette, true, elided);
        }
    }
    // The line edit's own painting draws the text and the cursor over it.
    QLineEdit::paintEvent(event);
}

void CMarlLineEditV2::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The children are placed after the base resize, against the new rectangle.
    d->placeChildren();
}

void CMarlLineEditV2::contextMenuEvent(QContextMenuEvent *event)
{
    // The standard menu is shown through CLineEditWidget::execContextMenu() together with the
    // field's echo mode.
    CLineEditWidget::execContextMenu(createStandardContextMenu(), this, event->globalPos(), echoMode());
}
