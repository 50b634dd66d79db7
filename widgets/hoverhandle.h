#pragma once

#include <QPointer>
#include <QWidget>

class CFadeEffect;
class CMarlSplitterHandle;

// The grip that fades in over a splitter handle while the mouse is on it. It
// floats in the splitter's parent widget, shows the split cursor (as the
// application's override cursor, held exactly while it is shown) and reports
// sideways drags as moved(int).
class CHoverHandle : public QWidget
{
    Q_OBJECT
public:
    // The orientation is not used: the grip serves side-by-side panes.
    CHoverHandle(Qt::Orientation orientation, CMarlSplitterHandle *handle);
    ~CHoverHandle() override;

    CMarlSplitterHandle *handle() const;
    // The opacity the grip paints with; follows the fade.
    double opacity() const;

signals:
    // Movement in pixels, positive to the right.
    void moved(int movement);

public slots:
    // Fades in over 200 ms.
    void show();
    // Fades out over 200 ms when shown; at once when already transparent.
    void hide();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Q_DISABLE_COPY(CHoverHandle)

    void restoreCursor();

    QPointer<CMarlSplitterHandle> m_handle;
    QPoint m_lastGlobalPos;
    CFadeEffect *m_fadeEffect = nullptr;
    double m_opacity = 1.0;
    bool m_cursorOverridden = false;
    bool m_pressed = false;
};
