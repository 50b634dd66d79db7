#pragma once

#include <QPointer>
#include <QSplitterHandle>

class CHoverHandle;

// A handle of CMarlSplitter. When the mouse enters it, a wider grip fades in
// over it in the splitter's parent widget (so that it can reach over the
// neighbouring panes); dragging the grip sideways moves the handle.
//
// Only side-by-side panes (a horizontal splitter) get a grip, and only when
// the splitter has a parent widget to float it in. The grip belongs to its
// handle: it goes with the handle (or before it, with the parent widget).
class CMarlSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    CMarlSplitterHandle(Qt::Orientation orientation, QSplitter *parent);
    ~CMarlSplitterHandle() override;

    // The hover grip, null until the mouse first entered the handle.
    CHoverHandle *hoverHandle() const;
    // The grip's rectangle, in the splitter parent's coordinates, for the
    // handle's top-left corner p in those coordinates.
    QRect hoverHandleGeometry(const QPoint &p) const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private slots:
    void onHandleMove(int movement);

private:
    Q_DISABLE_COPY(CMarlSplitterHandle)

    bool canHaveGrip() const;
    QPoint positionInParent() const;

    QPointer<CHoverHandle> m_hoverHandle;
};
