#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QMouseEvent;
class QWidget;

// Gives a frameless window its sizing border back: a transparent two-pixel
// ring along the window's edges that shows the sizing cursor of the edge or
// corner under the mouse and, on a left press, hands the sizing to the
// window manager. Where that is not possible (not a native top-level window,
// a height that depends on the width, no window manager) it resizes the
// window itself. The ring is hidden while the window is maximised.
class CMarlResizeFrame : public QObject
{
    Q_OBJECT
public:
    enum Edge { NoEdge = 0, TopEdge = 1, LeftEdge = 2, RightEdge = 4, BottomEdge = 8 };

    explicit CMarlResizeFrame(QObject *parent = nullptr);
    ~CMarlResizeFrame() override;

    // Attaches the frame to the window; null does nothing.
    void setWidget(QWidget *window);

    // Ends the state of a native sizing run.
    void nativeSizingFinished();
    void resetDrag();

    // The transparent ring widget.
    QWidget *borderWidget() const;
    // Edges under the mouse at the last hover (Edge bits).
    int edges() const;
    bool isNativeSizing() const;

    // Cursor shape for a set of Edge bits.
    static Qt::CursorShape cursorShapeForEdges(int edges);
    // The window manager's edges for a set of Edge bits (no edge at all
    // means the right edge).
    static Qt::Edges systemEdgesForEdges(int edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(CMarlResizeFrame)

    void windowResized(const QSize &size);
    void updateEnabled();
    void hoverMove(const QMouseEvent *event);
    void dragMove(const QMouseEvent *event);
    void press(const QMouseEvent *event);
    // Whether the window manager can size the window: a shown top-level
    // window whose height does not depend on its width.
    bool canSizeNatively() const;
    void setCursorShape(Qt::CursorShape shape);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_border;
    const int m_borderWidth = 2;
    const int m_cornerSize = 18;
    bool m_enabled = true;
    bool m_nativeSizing = false;
    QPoint m_lastGlobalPos;
    bool m_dragging = false;
    int m_edges = NoEdge;
    int m_cursorShape = 0;
};
