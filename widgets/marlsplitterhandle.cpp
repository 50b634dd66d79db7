#include "widgets/marlsplitterhandle.h"

#include "widgets/hoverhandle.h"
#include "widgets/marlsplitter.h"
#include "widgets/marlstylevalues.h"

#include <QCursor>
#include <QEnterEvent>
#include <QStyle>

namespace {
constexpr char MainWindowSplitterRole[] = "marl.commonuilibrary.window.main.splitter";
} // namespace

CMarlSplitterHandle::CMarlSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
}

CMarlSplitterHandle::~CMarlSplitterHandle()
{
    // The grip lives in the splitter's parent, which may outlive the
    // splitter; it must not outlive its handle.
    delete m_hoverHandle.data();
}

CHoverHandle *CMarlSplitterHandle::hoverHandle() const
{
    return m_hoverHandle;
}

bool CMarlSplitterHandle::canHaveGrip() const
{
    // The grip moves the handle sideways only, and floats in the splitter's
    // parent: a vertical splitter or a splitter without a parent gets none.
    return orientation() == Qt::Horizontal && splitter() && splitter()->parentWidget();
}

QPoint CMarlSplitterHandle::positionInParent() const
{
    return mapTo(splitter()->parentWidget(), QPoint(0, 0));
}

QRect CMarlSplitterHandle::hoverHandleGeometry(const QPoint &p) const
{
    const int width = style()->pixelMetric(PM_MarlSplitterHoverHandleWidth, nullptr, splitter());
    const int x = layoutDirection() == Qt::RightToLeft ? p.x() - width : p.x();
    int height = this->height();
    if (splitter()->property(MarlStyleRoleProperty).toString() == QLatin1String(MainWindowSplitterRole)) {
        height -= style()->pixelMetric(PM_MarlMainSplitterBottomInset, nullptr, splitter());
    }
    return QRect(x, p.y(), width, height);
}

void CMarlSplitterHandle::enterEvent(QEnterEvent *event)
{
    if (canHaveGrip()) {
        QWidget *floatParent = splitter()->parentWidget();
        if (m_hoverHandle && m_hoverHandle->parentWidget() != floatParent) {
            // The splitter moved to another parent since the grip was made.
            delete m_hoverHandle.data();
        }
        if (!m_hoverHandle) {
            m_hoverHandle = new CHoverHandle(orientation(), this);
            connect(m_hoverHandle, &CHoverHandle::moved, this, &CMarlSplitterHandle::onHandleMove);
        }
        m_hoverHandle->setGeometry(hoverHandleGeometry(positionInParent()));
        m_hoverHandle->show();
    }
    QSplitterHandle::enterEvent(event);
}

void CMarlSplitterHandle::leaveEvent(QEvent *event)
{
    if (m_hoverHandle && !m_hoverHandle->rect().contains(m_hoverHandle->mapFromGlobal(QCursor::pos()))) {
        m_hoverHandle->hide();
    }
    QSplitterHandle::leaveEvent(event);
}

void CMarlSplitterHandle::moveEvent(QMoveEvent *event)
{
    if (m_hoverHandle && canHaveGrip()) {
        m_hoverHandle->setGeometry(hoverHandleGeometry(positionInParent()));
    }
    QSplitterHandle::moveEvent(event);
}

void CMarlSplitterHandle::onHandleMove(int movement)
{
    moveSplitter(closestLegalPosition(x() + movement));
}
