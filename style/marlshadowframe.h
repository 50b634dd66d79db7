#pragma once

#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QRegion>

class QTimeLine;
class QWidget;
class QWindow;
class CMarlShadowWindow;

// The soft drop shadow of a frameless top-level window of the widget set
// (main window, dialogs, menus, list pop-ups). A window cannot paint outside
// itself, so the shadow lives in a second window: translucent, frameless,
// input-transparent and never focused, sized to the owner plus a margin on
// every side and holding the nine-part shadow picture with a hole where the
// owner's shape lies. One application-wide event filter makes every shadow
// follow its owner's moves, resizes, showing, hiding, window state and the
// application's activation; menus fade their shadow in.
//
// The style's widget polish creates the frames; a frame is a child object of
// its owner and goes with it at the latest.
//
// Translucent windows paint black where no compositing manager blends them
// (plain X11), so the shadow window is shown only where translucency
// composites; elsewhere the frame keeps its state and shows nothing.
class CMarlShadowFrame : public QObject
{
    Q_OBJECT
public:
    explicit CMarlShadowFrame(QWidget *owner);
    ~CMarlShadowFrame() override;

    // Border widths of the nine-part shadow picture; 14, 10, 14, 18 at
    // first. Taken at the next update.
    void setShadowBorders(int left, int top, int right, int bottom);
    // How far the shadow reaches beyond the owner on each side; 14, 10, 14,
    // 18 at first. Taken at the next update.
    void setShadowOffsets(int left, int top, int right, int bottom);

    QWidget *owner() const;
    QMargins shadowBorders() const;
    QMargins shadowOffsets() const;
    // True for menus while the application's menu fade effect was on when
    // the frame was made.
    bool isFadeEnabled() const;
    // The shadow window; null once it has been destroyed, until the next
    // show makes a new one.
    QWindow *shadowWindow() const;
    bool isShadowVisible() const;
    // The owner's window rectangle in screen coordinates.
    QRect ownerGeometry() const;
    // The alpha of the shadow, 0 to 255.
    int shadowAlpha() const;
    // The shadow area: the shadow window's rectangle less the owner's
    // shape; empty when the style gives the owner no window mask.
    QRegion shadowRegion() const;
    // What the shadow window shows: the picture in nine parts clipped to the
    // shadow region, at the shadow's alpha.
    QImage shadowImage() const;

    // The frame of an owner, or null.
    static CMarlShadowFrame *frameFor(const QWidget *owner);
    // Number of live frames; the event filter that follows the owners is
    // installed while there is at least one.
    static int frameCount();
    static bool isFollowingOwners();
    // True where a translucent window is blended with what lies below it.
    static bool translucencyComposites();

public slots:
    void show();
    void hide();
    void fadeShowShadow();
    void fadeIn();

private slots:
    void onFadeUpdated(int iValue);

private:
    friend class CMarlShadowHook;

    void createShadowWindow();
    void showShadowWindow();
    // Follow the owner.
    void ownerMoved();
    void ownerResized(const QSize &size);
    void ownerStateChanged();
    void ownerShown();
    // Moves the shadow to the owner's position without painting it again.
    void moveShadow(const QPoint &ownerTopLeft);
    // Rebuilds the shadow for the owner's rectangle (a null rectangle: its
    // current one) at the alpha.
    void updateShadow(const QRect &rect, int alpha);
    QRegion computeRegion(int width, int height) const;
    QImage renderShadow(const QSize &size, const QRegion &region) const;
    bool ownerHasNormalState() const;

    CMarlShadowWindow *m_shadowWindow = nullptr;
    QPixmap m_shadowPicture;
    QMargins m_shadowBorders;
    QMargins m_shadowOffsets;
    QWidget *m_owner = nullptr;
    QTimeLine *m_fadeTimeLine = nullptr;
    bool m_fadeEnabled = false;
    // The rendered shadow at full alpha, its region and the alpha it shows
    // with.
    QImage m_image;
    QRegion m_region;
    int m_alpha = 255;
};
