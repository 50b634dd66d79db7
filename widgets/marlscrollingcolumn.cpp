#include "widgets/marlscrollingcolumn.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Room around the texts for the frame that shows the keyboard focus; kept
// whether or not the column has the focus, so that nothing moves when it
// comes.
constexpr int kFocusFrameWidth = 2;

} // namespace

CMarlScrollingColumn::CMarlScrollingColumn(QWidget *parent)
    : CMarlScrollingText<QScrollArea>(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth);
    // The parent shows through: the column has no background of its own.
    viewport()->setAutoFillBackground(false);
    auto *contents = new QWidget;
    contents->setAutoFillBackground(false);
    m_column = new QVBoxLayout(contents);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setWidget(contents);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CMarlScrollingColumn::updateKeyboardStop);
    updateKeyboardStop();
}

CMarlScrollingColumn::~CMarlScrollingColumn() = default;

void CMarlScrollingColumn::updateKeyboardStop()
{
    // Tab passes a column that has nothing to scroll.
    setKeyboardStop(scrolls());
}
