#pragma once

#include <QObject>
#include <QRegion>

class QImage;
class QWidget;

// Keeps a tip or pop-up window of the widget set (tooltips, arrow, action and
// restore tips, pop-ups, toasts) free of black margins.
//
// These windows draw a frame picture with soft, transparent edges. Where the
// display blends translucent windows with what lies below them, the window
// gets Qt::WA_TranslucentBackground, as before. Where it does not (X11
// without a compositing manager), transparent pixels would show black, so the
// window stays opaque, paints its frame over its own background, and is
// masked to the opaque shape of that frame: the pixels that the window's own
// painting (without its children) leaves at least half opaque. The mask
// follows the window's size, style and layout direction; a window whose frame
// changes otherwise calls update().
//
// Which of the two applies is the style's answer to SH_MarlTranslucentWindows
// when the shape is made. A widget that is not a window is left as it is.
class CTipWindowShape : public QObject
{
    Q_OBJECT
public:
    // The shape is a child of the window.
    explicit CTipWindowShape(QWidget *window);
    ~CTipWindowShape() override;

    // True where the style of the widget says translucent windows blend.
    static bool translucentWindowsBlend(const QWidget *widget);
    // The pixels of the image whose alpha is at least half.
    static QRegion opaqueRegion(const QImage &image);

    // True when the window was made translucent.
    bool isTranslucent() const;
    // Masks an opaque window again to the shape of its frame as it paints
    // now; nothing for a translucent window.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(CTipWindowShape)

    QWidget *m_window = nullptr;
    bool m_translucent = false;
    // Set while the window is painted for its shape.
    bool m_measuring = false;
};
