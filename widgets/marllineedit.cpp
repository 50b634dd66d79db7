/*
 * A one-line text field built from three children in a horizontal layout: a search icon label, a
 * frameless inner line edit and an icon button. The private part builds them in init(), which the
 * constructor calls only after the private part is stored, and the outer widget forwards text,
 * mask, alignment and read-only calls to the inner edit. The inner edit's textChanged signal
 * drives the button's auto-hide and the one-time guide text. An event filter on the inner edit
 * tracks input-method composition and repaints on focus changes, because the outer widget draws
 * the panel and the guide text itself.
 */
#include "widgets/marllineedit.h"

#include "widgets/lineeditwidget.h"
#include "widgets/marlchildstyle_p.h"
#include "widgets/marllineedit_p.h"
#include "widgets/marlsecondarybutton.h"
#include "widgets/marlstylevalues.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// The guide text keeps this distance from the ends of the inner line edit.
constexpr int kGuideTextInset = 3;
} // namespace

CMarlLineEditPrivate::CMarlLineEditPrivate(CMarlLineEdit *edit)
    : CMarlWidgetPrivate(edit)
{
}

void CMarlLineEditPrivate::init()
{
    auto *edit = static_cast<CMarlLineEdit *>(q_ptr);
    layout = new QHBoxLayout;
    lineEdit = new CLineEditWidget(edit);
    searchIcon = new QLabel(edit);
    iconButton = new CMarlSecondaryButton(edit);
    iconButton->setAutoDefault(true);

    // The filter lets the outer widget see the inner edit's input-method and focus events.
    lineEdit->installEventFilter(edit);
    lineEdit->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.lineedit.textfield"));

    // The margins start at 7 pixels left and right and 4 pixels top and bottom; applyMargins()
    // swaps them for the filter look.
    layout->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    layout->setSpacing(0);
    searchIcon->setPixmap(edit->style()->standardPixmap(SP_MarlSearch, nullptr, edit));

    layout->addWidget(searchIcon);
    layout->addWidget(lineEdit);
    layout->addWidget(iconButton);
    // Both start hidden; setIcon() shows the button and setFilterLook() shows the search icon.
    iconButton->hide();
    searchIcon->hide();

    edit->setLayout(layout);
    lineEdit->setFrame(false);
    // With the inner edit as focus proxy, giving the composite focus puts the cursor in the text.
    edit->setFocusProxy(lineEdit);
    // SetMinAndMaxSize makes the composite's minimum and maximum sizes follow its layout.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    QObject::connect(lineEdit, &QLineEdit::textChanged, edit, &CMarlLineEdit::onTextInputted);
    // The tooltip is set here and again on each LanguageChange event.
    retranslate();
}

void CMarlLineEditPrivate::retranslate()
{
    iconButton->setToolTip(
        QCoreApplication::translate("Button tooltip", "Clear", "Tooltip of the filter clear button."));
}

void CMarlLineEditPrivate::applyMargins()
{
    auto *edit = static_cast<CMarlLineEdit *>(q_ptr);
    if (filterLook) {
        // The filter look uses one margin on every side: the style's icon margin plus the vertical
        // margin, so a 6-pixel metric gives 10 pixels all round.
        const int margin = edit->style()->pixelMetric(PM_MarlLineEditIconMargin, nullptr, edit) + verticalMargin;
        layout->setContentsMargins(margin, margin, margin, margin);
    } else {
        layout->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    }
}

bool CMarlLineEditPrivate::guideTextVisible() const
{
    // Composition text, or text once typed in once-only mode, hides the guide text; in once-only
    // mode, typing and then deleting everything leaves it hidden.
    return lineEdit->text().isEmpty() && !guideText.isEmpty() && !preEdit
        && !(showGuideTextOnce && guideTextUsed);
}

CMarlLineEdit::CMarlLineEdit(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<CMarlLineEditPrivate>(this))
{
    // init() runs only after d is set, so events sent while the children are created can reach the
    // private part.
    d->init();
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.lineedit.textfield.text"));
    setAttribute(Qt::WA_Hover);
}

CMarlLineEdit::~CMarlLineEdit()
{
    d.reset();
}

QString CMarlLineEdit::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("lineedit.iconized");
}

QLineEdit *CMarlLineEdit::lineEdit() const
{
    return d->lineEdit;
}

CMarlSecondaryButton *CMarlLineEdit::iconButton() const
{
    return d->iconButton;
}

Qt::Alignment CMarlLineEdit::iconAlignment() const
{
    // Moving the button to the left puts it at layout index 1, after the search icon and before
    // the text, so the index comparison gives AlignLeft.
    return d->layout->indexOf(d->iconButton) < d->layout->indexOf(d->lineEdit) ? Qt::AlignLeft : Qt::AlignRight;
}

void CMarlLineEdit::setIconAlignment(Qt::Alignment alignment)
{
    // The layout is disabled while the button moves so it does not lay out the half-changed state
    // in between.
    d->layout->setEnabled(false);
    d->layout->removeWidget(d->iconButton);
    // Only the horizontal flags count: AlignLeft alone puts the button before the text, and any
    // other value, AlignHCenter included, puts it at the end.
    if ((alignment & (Qt::AlignLeft | Qt::AlignRight)) == Qt::AlignLeft)
        d->layout->insertWidget(1, d->iconButton);
    else
        d->layout->addWidget(d->iconButton);
    d->layout->setEnabled(true);
}

bool CMarlLineEdit::iconAutoHide() const
{
    return d->iconAutoHide;
}

void CMarlLineEdit::setIconAutoHide(bool on)
{
    d->iconAutoHide = on;
    // Turning auto-hide on applies it at once if there is an icon; turning it off leaves the
    // button as it is.
    if (on && !d->iconButton->icon().isNull())
        d->iconButton->setVisible(!d->lineEdit->text().isEmpty());
}

QIcon CMarlLineEdit::icon() const
{
    return d->iconButton->icon();
}

void CMarlLineEdit::setIcon(const QIcon &icon)
{
    if (icon.isNull())
        d->iconButton->hide();
    d->iconButton->setIcon(icon);
    // With auto-hide on, the button's visibility is left to the text-change handling.
    if (!d->iconAutoHide)
        d->iconButton->show();
}

QSize CMarlLineEdit::iconSize() const
{
    return d->iconButton->iconSize();
}

void CMarlLineEdit::setIconSize(const QSize &size)
{
    d->iconButton->setIconSize(size);
}

QString CMarlLineEdit::guideText() const
{
    return d->guideText;
}

void CMarlLineEdit::setGuideText(const QString &text)
{
    d->guideText = text;
    update();
}

bool CMarlLineEdit::showGuideTextOnce() const
{
    return d->showGuideTextOnce;
}

void CMarlLineEdit::setShowGuideTextOnce(bool on)
{
    d->showGuideTextOnce = on;
}

QString CMarlLineEdit::text() const
{
    return d->lineEdit->text();
}

void CMarlLineEdit::setText(const QString &text)
{
    d->lineEdit->setText(text);
    // Setting the cursor to 0 shows a long text from its beginning rather than its end.
    if (!text.isEmpty())
        d->lineEdit->setCursorPosition(0);
}

QString CMarlLineEdit::inputMask() const
{
    return d->lineEdit->inputMask();
}

void CMarlLineEdit::setInputMask(const QString &mask)
{
    d->lineEdit->setInputMask(mask);
}

bool CMarlLineEdit::isReadOnly() const
{
    return d->lineEdit->isReadOnly();
}

void CMarlLineEdit::setReadOnly(bool on)
{
    d->lineEdit->setReadOnly(on);
}

Qt::Alignment CMarlLineEdit::alignment() const
{
    return d->lineEdit->alignment();
}

void CMarlLineEdit::setAlignment(Qt::Alignment alignment)
{
    d->lineEdit->setAlignment(alignment);
}

bool CMarlLineEdit::filterLook() const
{
    return d->filterLook;
}

void CMarlLineEdit::setFilterLook(bool on)
{
    d->filterLook = on;
    // The margins and the search icon follow the flag, and the repaint makes the panel show the
    // new look.
    d->applyMargins();
    d->searchIcon->setVisible(on);
    update();
}

void CMarlLineEdit::onTextInputted(const QString &text)
{
    // A button without an icon is never shown or hidden by auto-hide.
    if (d->iconAutoHide && !d->iconButton->icon().isNull())
        d->iconButton->setVisible(!text.isEmpty());
    // textChanged also fires for setText(), so a programmatic text counts as used too.
    if (d->showGuideTextOnce)
        d->guideTextUsed = true;
}

bool CMarlLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->lineEdit) {
        switch (event->type()) {
        case QEvent::InputMethod: {
            // The signal carries the committed text plus the text being composed, so "ab" with "c"
            // being composed gives "abc".
            const QString preedit = static_cast<QInputMethodEvent *>(event)->preeditString();
            d->preEdit = !preedit.isEmpty();
            emit inputTextChanged(d->lineEdit->text() + preedit);
            update();
            // Composition marks the guide text as used even outside once-only mode;
            // guideTextVisible() consults the flag only in once-only mode.
            d->guideTextUsed = true;
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The panel is drawn by the outer widget from its own state, so it is repainted
            // whenever the inner edit gains or loses focus.
            update();
            break;
        default:
            break;
        }
    }
    // The filter only observes; every event goes on to the inner edit.
    return QWidget::eventFilter(watched, event);
}

bool CMarlLineEdit::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // When the field is shown without an input mask, the cursor goes to 0 so the text's
        // beginning is visible.
        if (d->lineEdit->inputMask().isEmpty())
            d->lineEdit->setCursorPosition(0);
        break;
    case QEvent::LanguageChange:
        d->retranslate();
        break;
    default:
        break;
    }
    // Every event passes through marlShareOwnStyle() before the base handling.
    marlShareOwnStyle(this, event);
    return QWidget::event(event);
}

void CMarlLineEdit::paintEvent(QPaintEvent *)
{
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.features = QStyleOptionFrame::None;

    QPainter painter(this);
    // The panel is drawn for the whole composite, so the style frames the icon, the text and the
    // button as one field.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    if (!d->guideTextVisible())
        return;
    // The guide text sits over the inner edit's area, 3 pixels in from each end.
    const QRect rect = d->lineEdit->geometry().adjusted(kGuideTextInset, 0, -kGuideTextInset, 0);
    const QString elided = option.fontMetrics.elidedText(d->guideText, Qt::ElideRight, rect.width());
    painter.setPen(option.palette.color(QPalette::Active, QPalette::Light));
    // No text role is passed, so drawItemText() keeps the painter's Light pen set above.
    style()->drawItemText(&painter, rect, int(d->lineEdit->alignment()), option.palette, true, elided);
}
