#include "widgets/marlscrollingtext.h"

#include "widgets/marlpixmaphelpers.h"

#include <QPainter>
#include <QScrollBar>

namespace MarlScrollingText {

namespace {

// The width of the frame that shows the keyboard (drawFocusFrame's pen).
constexpr int kCueWidth = 2;

} // namespace

bool scrolls(const QAbstractScrollArea *area)
{
    const QScrollBar *bar = area->verticalScrollBar();
    return bar->maximum() > bar->minimum();
}

bool scrollToEdge(QAbstractScrollArea *area, const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Home && event->key() != Qt::Key_End)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
        return false;
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
    return true;
}

bool showsKeyboardCue(const QAbstractScrollArea *area)
{
    // As every stop of the window: once the keyboard has moved in it.
    return area->hasFocus() && area->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool cueAroundViewport(const QMargins &room)
{
    return qMin(qMin(room.left(), room.right()), qMin(room.top(), room.bottom())) >= kCueWidth;
}

void drawKeyboardCue(QWidget *on, const QRect &rect)
{
    QPainter painter(on);
    drawFocusFrame(&painter, rect, on->palette(), QPalette::Active);
}

void keepFocusOnTheArea(QAbstractScrollArea *area)
{
    // The toolkit makes the widget the viewport's focus proxy, so that the
    // viewport says it has the focus whenever the widget has it: two
    // focused objects for a screen reader, the viewport without a name.
    // A click on the viewport still gives the widget the focus (the
    // viewport takes none itself).
    area->viewport()->setFocusProxy(nullptr);
}

} // namespace MarlScrollingText
