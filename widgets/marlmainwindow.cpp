/*
 * Builds the application main window: a standard window with minimise and maximise hints and a
 * least size of 1024 by 576, a fixed, unmovable tool bar at the top, a horizontal splitter as
 * content and a bottom bar below it, with the bar heights taken from the style. Each constructor
 * records its window as the instance, and only that same window's destructor clears it. On resize,
 * show and layout requests the splitter's first visible handle is masked so it stops short of the
 * bottom, and paintEvent splits the window into a framed area and a bottom strip.
 */
#include "widgets/marlmainwindow.h"

#include "widgets/marlmaintoolbar.h"
#include "widgets/marlmainwindow_p.h"
#include "widgets/marlsplitter.h"
#include "widgets/marlstylevalues.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QSplitterHandle>
#include <QStyleOption>

namespace {
constexpr Qt::WindowFlags MainWindowFlags = Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
constexpr QSize MinimumWindowSize(1024, 576);

// Set by every constructor, so the newest window wins; instance() returns it.
CMarlMainWindow *s_instance = nullptr;
} // namespace

CMarlMainWindowPrivate::CMarlMainWindowPrivate(CMarlMainWindow *window)
    : CMarlWidgetPrivate(window)
{
}

void CMarlMainWindowPrivate::updateSplitterHandleMask()
{
    // QSplitter never shows handle 0; handle 1 lies between the first two panes, so with fewer
    // than two panes there is nothing to mask.
    if (!splitter || splitter->count() < 2) {
        return;
    }
    QSplitterHandle *handle = splitter->handle(1);
    if (!handle) {
        return;
    }
    QRect area = handle->rect();
    const QStyle *style = static_cast<CMarlMainWindow *>(q_ptr)->style();
    // The mask keeps the handle's full width and trims the style's inset from the bottom: a handle
    // 600 pixels high (rows 0 to 599) with an inset of 20 keeps rows 0 to 579.
    area.setBottom(area.bottom() - style->pixelMetric(PM_MarlMainSplitterBottomInset, nullptr, nullptr));
    handle->setMask(QRegion(area));
}

CMarlMainWindow::CMarlMainWindow(QWidget *parent)
    : CMarlStandardWindow(parent, MainWindowFlags)
    , d(std::make_unique<CMarlMainWindowPrivate>(this))
{
    setMinimumSize(MinimumWindowSize);

    d->toolBar = new CMarlMainToolBar(this);
    d->toolBar->setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    d->toolBar->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.window.main.toolBar"));
    addToolBar(Qt::TopToolBarArea, d->toolBar);
    // Fixed after adding: adding a tool bar that cannot move resets its
    // minimum size.
    d->toolBar->setFixedHeight(style()->pixelMetric(PM_MarlMainToolBarHeight, nullptr, d->toolBar));

    d->splitter = new CMarlSplitter(Qt::Horizontal, this);
    d->splitter->setStyleRole(QStringLiteral("marl.commonuilibrary.window.main.splitter"));
    d->splitter->setChildrenCollapsible(false);
    d->splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->splitter->setContentsMargins(1, 0, 1, 0);
    addContentWidget(d->splitter);

    d->bottomBar = new QFrame(this);
    d->bottomBar->setFrameStyle(QFrame::StyledPanel);
    d->bottomBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->bottomBar->setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.window.main.bottomBar"));
    d->bottomBar->setFixedHeight(style()->pixelMetric(PM_MarlMainBottomBarHeight, nullptr, d->bottomBar));
    addContentWidget(d->bottomBar);

    setStatusBar(nullptr);
    d->updateSplitterHandleMask();
    s_instance = this;
}

CMarlMainWindow::~CMarlMainWindow()
{
    // Another window constructed later keeps its place as the instance.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // Resetting d here makes event(), which checks d, skip the mask update for events that arrive
    // while the base class is torn down.
    d.reset();
}

CMarlMainWindow *CMarlMainWindow::instance()
{
    return s_instance;
}

CMarlMainToolBar *CMarlMainWindow::toolBar() const
{
    return d->toolBar;
}

CMarlSplitter *CMarlMainWindow::splitter() const
{
    return d->splitter;
}

QFrame *CMarlMainWindow::bottomBar() const
{
    return d->bottomBar;
}

bool CMarlMainWindow::event(QEvent *event)
{
    // d is null once the destructor has reset it.
    if (d) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            d->updateSplitterHandleMask();
            break;
        default:
            break;
        }
    }
    return CMarlStandardWindow::event(event);
}

void CMarlMainWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Starts from a transparent fill, so only what the style draws below shows.
    painter.fillRect(rect(), Qt::transparent);

    QStyleOption option;
    option.initFrom(this);
    const int bottomHeight = style()->pixelMetric(PM_MarlMainBottomBarHeight, &option, this);

    // The window without its bottom strip gets the frame, the strip the
    // bottom bar's picture.
    QStyleOption frame = option;
    // With a window 700 pixels high (rows 0 to 699) and a bottom height of 40, the frame covers
    // rows 0 to 659 and the strip rows 660 to 699, exactly 40 rows.
    frame.rect.setBottom(option.rect.bottom() - bottomHeight);
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);

    QStyleOption bottom = option;
    bottom.rect.setTop(frame.rect.bottom() + 1);
    bottom.rect.setBottom(option.rect.bottom());
    style()->drawPrimitive(PE_MarlMainBottomBar, &bottom, &painter, this);
}
