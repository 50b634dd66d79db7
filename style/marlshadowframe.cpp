/*
 * Keeps a translucent second window behind each owner widget, showing a nine-part shadow picture
 * with a hole cut where the owner's shape lies. A process-wide registry maps owners and shadow
 * windows to their frames and holds the single application event filter. The first
 * createShadowWindow installs the filter and the destructor of the last frame removes it. The
 * filter routes the owner's moves, resizes, state changes, shows and hides to its frame.
 * updateShadow computes the geometry, the region and a full-alpha image, and shadowImage applies
 * the alpha only when the window paints; for menus with the fade effect, a timeline drives
 * updateShadow.
 */
#include "style/marlshadowframe.h"

#include "style/marlcommonstyle.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QRasterWindow>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QSurfaceFormat>
#include <QTimeLine>
#include <QWidget>

#if defined(MARL_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

// Margins of a new frame, for both the picture's borders and the offsets.
const QMargins kDefaultMargins(14, 10, 14, 18);

// The menu fade: 120 ms from alpha 0 to 255.
constexpr int kFadeDuration = 120;
// Full alpha. It is also the timeline's last frame, the upper clamp in updateShadow and the
// divisor that turns an alpha into painter opacity.
constexpr int kOpaque = 255;
// Alpha of a shown shadow while the application is not active.
constexpr int kInactiveAlpha = 125;

} // namespace

// The window that shows a shadow: it paints the frame's image and nothing
// else, and passes every input to what lies below it.
class CMarlShadowWindow : public QRasterWindow
{
public:
    // Holds only a plain pointer to the frame; the frame's destructor deletes this window, so the
    // pointer stays valid whenever the window can paint.
    explicit CMarlShadowWindow(const CMarlShadowFrame *frame)
        : m_frame(frame)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Source mode writes pixels as they are, alpha included, so the transparent fill replaces
        // what was painted before instead of blending with it; the fill also leaves the window
        // empty when the image is null.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
        painter.drawImage(0, 0, m_frame->shadowImage());
    }

private:
    const CMarlShadowFrame *m_frame;
};

// Follows the owners of all frames: one event filter on the application,
// installed with the first frame and removed with the last.
class CMarlShadowHook : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

namespace {

// Both maps gain their entries together in createShadowWindow; the owner map serves the event
// filter and frameFor, and its size is the frame count.
struct ShadowRegistry
{
    QMap<const QWidget *, CMarlShadowFrame *> frameByOwner;
    QMap<const QWindow *, CMarlShadowFrame *> frameByShadowWindow;
    CMarlShadowHook hook;
    bool hookInstalled = false;
};

// A function-local static, so the registry and its hook object are built on first use and live
// until the program exits.
ShadowRegistry &registry()
{
    static ShadowRegistry shadows;
    return shadows;
}

void installHook()
{
    ShadowRegistry &shadows = registry();
    // Without an application object there is nothing to filter yet; the flag stays false, so a
    // later frame tries again.
    if (shadows.hookInstalled || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(&shadows.hook);
    shadows.hookInstalled = true;
}

void removeHook()
{
    ShadowRegistry &shadows = registry();
    if (!shadows.hookInstalled)
        return;
    // The application may already be gone at exit; the flag is cleared either way.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(&shadows.hook);
    shadows.hookInstalled = false;
}

#if defined(MARL_HAVE_XCB)
// True when a compositing manager owns the selection "_NET_WM_CM_S<n>" of a
// screen of the display.
bool x11CompositingManagerRunning()
{
    // Outside an X11 application there is no connection, and the answer is that no compositing
    // manager runs.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        // With only_if_exists set to 1, an atom nobody has created comes back as XCB_ATOM_NONE, so
        // that screen is skipped; for screen 0 the name is "_NET_WM_CM_S0".
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
        if (!atom)
            continue;
        const xcb_atom_t selection = atom->atom;
        // xcb replies are allocated with malloc and belong to the caller, so each is freed as soon
        // as the needed field is copied out.
        std::free(atom);
        if (selection == XCB_ATOM_NONE)
            continue;
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        if (!owner)
            continue;
        const bool owned = owner->owner != XCB_NONE;
        std::free(owner);
        if (owned)
            return true;
    }
    return false;
}
#endif

} // namespace

bool CMarlShadowHook::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // An application-wide filter sees this event type for any object it reaches, so only the event
    // sent to the application itself is acted on.
    if (type == QEvent::ApplicationStateChange) {
        if (watched != QCoreApplication::instance())
            return false;
        const bool active =
            static_cast<QApplicationStateChangeEvent *>(event)->applicationState() == Qt::ApplicationActive;
        // Only visible shadows are rebuilt, at 255 when active and 125 otherwise; hidden ones keep
        // their last alpha.
        const QList<CMarlShadowFrame *> frames = registry().frameByOwner.values();
        for (CMarlShadowFrame *frame : frames) {
            if (frame->isShadowVisible())
                frame->updateShadow(QRect(), active ? kOpaque : kInactiveAlpha);
        }
        return false;
    }
    // Cheap type test first, so most events never reach the map lookup.
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show && type != QEvent::Hide
        && type != QEvent::WindowStateChange)
        return false;
    if (!watched->isWidgetType())
        return false;
    // The isWidgetType test above makes the cast valid; a widget that owns no frame falls through.
    CMarlShadowFrame *frame = registry().frameByOwner.value(static_cast<QWidget *>(watched));
    if (!frame)
        return false;
    switch (type) {
    case QEvent::Move:
        frame->ownerMoved();
        break;
    case QEvent::Resize:
        frame->ownerResized(static_cast<QResizeEvent *>(event)->size());
        break;
    case QEvent::WindowStateChange:
        frame->ownerStateChanged();
        break;
    case QEvent::Show:
        frame->ownerShown();
        break;
    case QEvent::Hide:
        frame->hide();
        break;
    default:
        break;
    }
    // Always false, so the owner and every other object still receive every event.
    return false;
}

// The owner is the QObject parent, so the frame dies with its owner. With a null owner no window
// is made and nothing is registered, and show and updateShadow return at once.
CMarlShadowFrame::CMarlShadowFrame(QWidget *owner)
    : QObject(owner)
    , m_shadowBorders(kDefaultMargins)
    , m_shadowOffsets(kDefaultMargins)
    , m_owner(owner)
{
    if (!owner)
        return;
    // Decided once: a later change of the menu fade effect is not seen by an existing frame.
    m_fadeEnabled = qobject_cast<QMenu *>(owner) && QApplication::isEffectEnabled(Qt::UI_FadeMenu);
    // The style picks the picture by the owner's role.
    m_shadowPicture = owner->style()->standardPixmap(SP_MarlShadow, nullptr, owner);
    if (m_fadeEnabled) {
        // Emits frames 0 to 255 over 120 ms; onFadeUpdated turns each frame number into the
        // shadow's alpha.
        m_fadeTimeLine = new QTimeLine(kFadeDuration, this);
        m_fadeTimeLine->setFrameRange(0, kOpaque);
        connect(m_fadeTimeLine, &QTimeLine::frameChanged, this, &CMarlShadowFrame::onFadeUpdated);
    }
    createShadowWindow();
}

CMarlShadowFrame::~CMarlShadowFrame()
{
    ShadowRegistry &shadows = registry();
    // The entry is removed only while it still points to this frame, so a newer frame registered
    // for the same owner keeps its entry.
    if (shadows.frameByOwner.value(m_owner) == this)
        shadows.frameByOwner.remove(m_owner);
    if (shadows.frameByOwner.isEmpty())
        removeHook();
    if (CMarlShadowWindow *window = m_shadowWindow) {
        m_shadowWindow = nullptr;
        // Disconnecting first keeps the destroyed handler, which captures this, from running
        // during the delete; the window's registry entry is removed by hand instead.
        disconnect(window, nullptr, this, nullptr);
        shadows.frameByShadowWindow.remove(window);
        delete window;
    }
}

void CMarlShadowFrame::createShadowWindow()
{
    auto *window = new CMarlShadowWindow(this);
    // A tooltip-type window is never activated, on any platform; it can also
    // be placed exactly where the owner is.
    window->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                     | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    QSurfaceFormat format = window->format();
    // An 8-bit alpha buffer is what lets the shadow's soft edges be partly transparent.
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    // A 1 by 1 placeholder until the first updateShadow sets the real geometry.
    window->setGeometry(0, 0, 1, 1);
    m_shadowWindow = window;

    ShadowRegistry &shadows = registry();
    // Insert replaces any earlier frame of the same owner; after the window was destroyed, show
    // calls this again and the same frame registers anew.
    shadows.frameByOwner.insert(m_owner, this);
    shadows.frameByShadowWindow.insert(window, this);
    // Covers a window destroyed by anything other than this frame's destructor: the entry goes and
    // m_shadowWindow is nulled, so the next show builds a new window.
    connect(window, &QObject::destroyed, this, [this](QObject *destroyed) {
        registry().frameByShadowWindow.remove(static_cast<QWindow *>(destroyed));
        if (m_shadowWindow == destroyed)
            m_shadowWindow = nullptr;
    });
    installHook();
}

void CMarlShadowFrame::setShadowBorders(int left, int top, int right, int bottom)
{
    m_shadowBorders = QMargins(left, top, right, bottom);
}

void CMarlShadowFrame::setShadowOffsets(int left, int top, int right, int bottom)
{
    m_shadowOffsets = QMargins(left, top, right, bottom);
}

QWidget *CMarlShadowFrame::owner() const
{
    return m_owner;
}

QMargins CMarlShadowFrame::shadowBorders() const
{
    return m_shadowBorders;
}

QMargins CMarlShadowFrame::shadowOffsets() const
{
    return m_shadowOffsets;
}

bool CMarlShadowFrame::isFadeEnabled() const
{
    return m_fadeEnabled;
}

QWindow *CMarlShadowFrame::shadowWindow() const
{
    return m_shadowWindow;
}

bool CMarlShadowFrame::isShadowVisible() const
{
    return m_shadowWindow && m_shadowWindow->isVisible();
}

QRect CMarlShadowFrame::ownerGeometry() const
{
    if (!m_owner)
        return QRect();
    // A top-level owner reports its frame geometry, window decorations included; a child widget
    // maps its origin to screen coordinates and keeps its own size.
    if (m_owner->isWindow())
        return m_owner->frameGeometry();
    return QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size());
}

int CMarlShadowFrame::shadowAlpha() const
{
    return m_alpha;
}

QRegion CMarlShadowFrame::shadowRegion() const
{
    return m_region;
}

QImage CMarlShadowFrame::shadowImage() const
{
    // At full alpha, or with nothing rendered, the stored image is returned as it is; otherwise a
    // copy is painted at opacity alpha / 255, for example 125 gives about 0.49.
    if (m_alpha >= kOpaque || m_image.isNull())
        return m_image;
    QImage image(m_image.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(m_alpha / qreal(kOpaque));
    painter.drawImage(0, 0, m_image);
    return image;
}

CMarlShadowFrame *CMarlShadowFrame::frameFor(const QWidget *owner)
{
    return registry().frameByOwner.value(owner);
}

int CMarlShadowFrame::frameCount()
{
    return registry().frameByOwner.size();
}

bool CMarlShadowFrame::isFollowingOwners()
{
    return registry().hookInstalled;
}

bool CMarlShadowFrame::translucencyComposites()
{
    const QString platform = QGuiApplication::platformName();
    // Offscreen windows are images, and Wayland compositors always blend.
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("wayland")))
        return true;
#if defined(MARL_HAVE_XCB)
    if (platform == QLatin1String("xcb"))
        return x11CompositingManagerRunning();
#endif
    // Every other platform answers false, as does xcb when support for it was not built in.
    return false;
}

void CMarlShadowFrame::show()
{
    if (!m_owner)
        return;
    if (!m_shadowWindow)
        createShadowWindow();
    const QRect owner = ownerGeometry();
    const QRect shadow = m_shadowWindow->geometry();
    // QRect's right and bottom are inclusive, so edges are compared: an owner at x 100 with width
    // 300 ends at 399, and with offsets of 14 the shadow must span 86 to 413. A mismatch rebuilds
    // the shadow at full alpha; a match keeps the image and the alpha it has.
    if (shadow.left() + m_shadowOffsets.left() != owner.left() || shadow.right() - m_shadowOffsets.right() != owner.right()
        || shadow.top() + m_shadowOffsets.top() != owner.top()
        || shadow.bottom() - m_shadowOffsets.bottom() != owner.bottom())
        updateShadow(owner, kOpaque);
    if (m_fadeEnabled)
        fadeShowShadow();
    else
        showShadowWindow();
}

void CMarlShadowFrame::showShadowWindow()
{
    // Without compositing the transparent parts would show black.
    if (!m_shadowWindow || !translucencyComposites())
        return;
    // When the owner's top-level window has a native window, it becomes the shadow's transient
    // parent.
    if (QWindow *ownerWindow = m_owner->window()->windowHandle())
        m_shadowWindow->setTransientParent(ownerWindow);
    m_shadowWindow->setVisible(true);
}

void CMarlShadowFrame::hide()
{
    // Stops a running fade and leaves the shadow at alpha 0 before hiding.
    if (m_fadeEnabled && m_fadeTimeLine) {
        m_fadeTimeLine->stop();
        updateShadow(ownerGeometry(), 0);
    }
    if (m_shadowWindow)
        m_shadowWindow->setVisible(false);
}

void CMarlShadowFrame::fadeShowShadow()
{
    if (!m_fadeTimeLine)
        return;
    if (m_fadeTimeLine->state() != QTimeLine::NotRunning)
        m_fadeTimeLine->stop();
    // Rewinds and paints at alpha 0 before showing, so the window never appears at full strength
    // before the first timeline frame.
    m_fadeTimeLine->setCurrentTime(0);
    updateShadow(QRect(), 0);
    showShadowWindow();
    m_fadeTimeLine->start();
}

void CMarlShadowFrame::fadeIn()
{
}

void CMarlShadowFrame::onFadeUpdated(int iValue)
{
    // Each frame rebuilds the region and the image from the owner's current geometry at the new
    // alpha.
    updateShadow(QRect(), iValue);
}

bool CMarlShadowFrame::ownerHasNormalState() const
{
    const Qt::WindowStates state = m_owner->window()->windowState();
    // Checked on the owner's top-level window; normal means neither minimised, maximised nor full
    // screen.
    return !(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void CMarlShadowFrame::ownerMoved()
{
    // A move keeps the size, so only the position changes and the image is reused.
    moveShadow(ownerGeometry().topLeft());
}

// A minimised or maximised owner has no shadow; otherwise the shadow takes
// the new size (and shows when the owner does).
void CMarlShadowFrame::ownerResized(const QSize &size)
{
    if (!ownerHasNormalState()) {
        hide();
        return;
    }
    // The size comes from the resize event and is paired with the current top-left corner.
    updateShadow(QRect(ownerGeometry().topLeft(), size), kOpaque);
    if (m_owner->isVisible())
        show();
}

void CMarlShadowFrame::ownerStateChanged()
{
    if (!ownerHasNormalState()) {
        hide();
        return;
    }
    if (m_owner->isVisible()) {
        // Back to a normal state: rebuilt at full alpha before showing, since hiding may have left
        // it at 0.
        updateShadow(QRect(), kOpaque);
        show();
    }
}

void CMarlShadowFrame::ownerShown()
{
    if (ownerHasNormalState())
        show();
}

void CMarlShadowFrame::moveShadow(const QPoint &ownerTopLeft)
{
    if (m_shadowWindow)
        m_shadowWindow->setPosition(ownerTopLeft - QPoint(m_shadowOffsets.left(), m_shadowOffsets.top()));
}

void CMarlShadowFrame::updateShadow(const QRect &rect, int alpha)
{
    if (!m_owner)
        return;
    const QRect ownerRect = rect.isNull() ? ownerGeometry() : rect;
    // Example: an owner at (100, 50) of 300 by 200 with offsets 14, 10, 14, 18 gives a target at
    // (86, 40) of 328 by 228.
    const QRect target(ownerRect.topLeft() - QPoint(m_shadowOffsets.left(), m_shadowOffsets.top()),
                       ownerRect.size().grownBy(m_shadowOffsets));
    m_region = computeRegion(ownerRect.width(), ownerRect.height());
    m_image = renderShadow(target.size(), m_region);
    // Clamped to 0..255, so -5 becomes 0 and 300 becomes 255.
    m_alpha = qBound(0, alpha, kOpaque);
    // Without a window the image, region and alpha are still stored, so shadowImage and
    // shadowRegion stay current.
    if (!m_shadowWindow)
        return;
    m_shadowWindow->setGeometry(target);
    // Offscreen warns of every mask; a mask that stays is not set again.
    if (m_shadowWindow->mask() != m_region)
        m_shadowWindow->setMask(m_region);
    m_shadowWindow->update();
}

// The shadow window's area less the owner's shape, as the style gives it for
// the owner's size; empty when the style gives no shape.
QRegion CMarlShadowFrame::computeRegion(int width, int height) const
{
    QStyleOption option;
    option.rect = QRect(0, 0, width, height);
    QStyleHintReturnMask mask;
    // The style answers with the owner's shape for a rectangle of the owner's size at the origin,
    // in owner coordinates.
    m_owner->style()->styleHint(QStyle::SH_WindowFrame_Mask, &option, m_owner, &mask);
    if (mask.region.isEmpty())
        return QRegion();
    const QRegion area(0, 0, width + m_shadowOffsets.left() + m_shadowOffsets.right(),
                       height + m_shadowOffsets.top() + m_shadowOffsets.bottom());
    // Moving the shape by the left and top offsets puts it in shadow-window coordinates; with the
    // defaults the hole starts at (14, 10).
    return area.subtracted(mask.region.translated(m_shadowOffsets.left(), m_shadowOffsets.top()));
}

QImage CMarlShadowFrame::renderShadow(const QSize &size, const QRegion &region) const
{
    // An empty size yields a null image, which shadowImage passes on unchanged.
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty region clips everything away: the shadow stays invisible.
    if (region.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setClipRegion(region);
    // The picture is stretched in nine parts over the whole window area, and the clip keeps only
    // the region around the owner.
    CMarlCommonStyle::drawBorderPixmap(&painter, m_shadowPicture, QRect(QPoint(0, 0), size), m_shadowBorders.left(),
                                       m_shadowBorders.top(), m_shadowBorders.right(), m_shadowBorders.bottom());
    return image;
}
