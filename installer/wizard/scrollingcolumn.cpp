#include "scrollingcolumn.h"

#include "widgets/marlpixmaphelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Room around the texts for the frame that shows the keyboard focus; kept
// whether or not the column has the focus, so that nothing moves when it
// comes.
constexpr int kFocusFrameWidth = 2;

} // namespace

CScrollingColumn::CScrollingColumn(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth);
    // The page shows through: the column has no background of its own.
    viewport()->setAutoFillBackground(false);
    auto *contents = new QWidget;
    contents->setAutoFillBackground(false);
    m_column = new QVBoxLayout(contents);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setWidget(contents);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CScrollingColumn::updateKeyboardStop);
    updateKeyboardStop();
}

CScrollingColumn::~CScrollingColumn() = default;

bool CScrollingColumn::scrolls() const
{
    return verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
}

void CScrollingColumn::updateKeyboardStop()
{
    // Tab passes a column that has nothing to scroll.
    setFocusPolicy(scrolls() ? Qt::StrongFocus : Qt::NoFocus);
    if (!scrolls() && hasFocus())
        focusNextChild();
}

bool CScrollingColumn::event(QEvent *event)
{
    const bool handled = QScrollArea::event(event);
    // As every stop of the window, the column shows that it has the
    // keyboard once the keyboard has moved in the window.
    if (event->type() == QEvent::Paint && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPainter painter(this);
        drawFocusFrame(&painter, rect(), palette(), QPalette::Active);
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        update();
    }
    return handled;
}

void CScrollingColumn::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        bar->setValue(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}
