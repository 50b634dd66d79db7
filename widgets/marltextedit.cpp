/*
 * Implements a text edit whose state lives in the private part: background and auto-resize
 * switches, the resize connection, the guide text and whether an input-method composition is under
 * way. event records the composition state. viewportEvent then paints the guide only over an empty
 * document with no composition. Auto-resize follows the document layout's size signal and sets a
 * fixed height. The context menu is Qt's standard menu for the clicked document position, shown
 * through CLineEditWidget::execContextMenu.
 */
#include "widgets/marltextedit.h"

#include "widgets/lineeditwidget.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextedit_p.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>

CMarlTextEditPrivate::CMarlTextEditPrivate(CMarlTextEdit *edit)
    : CMarlWidgetPrivate(edit)
{
}

CMarlTextEdit::CMarlTextEdit(QWidget *parent)
    : QTextEdit(parent)
    , d(std::make_unique<CMarlTextEditPrivate>(this))
{
    viewport()->setAutoFillBackground(false);
    setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.textedit.textfield.text"));
}

CMarlTextEdit::~CMarlTextEdit()
{
    d.reset();
}

QString CMarlTextEdit::qstyleRole() const
{
    return QLatin1String(MarlStyleRolePrefix) + QStringLiteral("textedit");
}

bool CMarlTextEdit::backgroundVisible() const
{
    return d->backgroundVisible;
}

void CMarlTextEdit::setBackgroundVisible(bool on)
{
    d->backgroundVisible = on;
    if (on) {
        QPalette transparent = palette();
        // Applied to every colour group, so the base stays transparent when the window is inactive
        // or the widget is disabled.
        transparent.setColor(QPalette::All, QPalette::Base, Qt::transparent);
        setPalette(transparent);
    } else {
        // Off replaces the whole palette with the application's, so a palette set earlier on the
        // widget is dropped.
        setPalette(QApplication::palette());
    }
    update();
}

bool CMarlTextEdit::autoResize() const
{
    return d->autoResize;
}

void CMarlTextEdit::setAutoResize(bool on)
{
    // A second enable is ignored, so only one connection exists and the single disconnect removes
    // it.
    if (on && !d->autoResize) {
        d->autoResizeConnection = connect(document()->documentLayout(),
                                          &QAbstractTextDocumentLayout::documentSizeChanged, this,
                                          &CMarlTextEdit::onAutoResize);
    } else if (!on && d->autoResize) {
        disconnect(d->autoResizeConnection);
    }
    d->autoResize = on;
}

QString CMarlTextEdit::guideText() const
{
    return d->guideText;
}

void CMarlTextEdit::setGuideText(const QString &text)
{
    d->guideText = text;
    // The guide is painted on the viewport, so only the viewport needs repainting.
    viewport()->update();
}

void CMarlTextEdit::onAutoResize(const QSizeF &size)
{
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = lineWidth();
    option.midLineWidth = midLineWidth();
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    // Example: a document 80.4 high with a frame width of 1 gives a fixed height of 82.
    setFixedHeight(int(size.height()) + 2 * frameWidth);
}

bool CMarlTextEdit::event(QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        // A non-empty pre-edit string hides the guide while characters are composed; the event
        // that commits or cancels them clears the flag. The repaint shows the change at once.
        d->preEdit = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        viewport()->update();
    }
    return QTextEdit::event(event);
}

bool CMarlTextEdit::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && document() && document()->isEmpty() && !d->guideText.isEmpty()
        && !d->preEdit) {
        // The painter ends at the close of this block, before QTextEdit paints the same viewport.
        QPainter painter(viewport());
        const int margin = int(document()->documentMargin());
        // Insetting by the document margin places the guide where typed text would begin.
        const QRect rect = viewport()->rect().adjusted(margin, margin, -margin, -margin);
        painter.setPen(palette().color(QPalette::Light));
        // With the default text role, drawItemText uses the painter's pen, which is the palette's
        // Light colour.
        style()->drawItemText(&painter, rect, int(alignment()), palette(), true, d->guideText);
    }
    return QTextEdit::viewportEvent(event);
}

void CMarlTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Event positions are in viewport coordinates; adding the scroll offsets gives document
    // coordinates. Example: a click at (10, 20) with vertical scroll 300 gives (10, 320).
    const QPoint documentPos = event->pos() + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    CLineEditWidget::execContextMenu(createStandardContextMenu(documentPos), nullptr, event->globalPos(),
                                     QLineEdit::Normal);
}
