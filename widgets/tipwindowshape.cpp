#include "widgets/tipwindowshape.h"

#include "widgets/marlstylevalues.h"

#include <QEvent>
#include <QImage>
#include <QStyle>
#include <QWidget>

namespace {
// A pixel belongs to the shape from this alpha on: the frame's body and the
// inner half of its anti-aliased rim, not its soft shadow.
constexpr int OpaqueAlpha = 128;
} // namespace

CTipWindowShape::CTipWindowShape(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    if (!window || !window->isWindow())
        return;
    m_translucent = translucentWindowsBlend(window);
    if (m_translucent) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    window->installEventFilter(this);
}

CTipWindowShape::~CTipWindowShape() = default;

bool CTipWindowShape::translucentWindowsBlend(const QWidget *widget)
{
    return widget && widget->style()->styleHint(SH_MarlTranslucentWindows, nullptr, widget) != 0;
}

QRegion CTipWindowShape::opaqueRegion(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        int x = 0;
        while (x < argb.width()) {
            while (x < argb.width() && qAlpha(line[x]) < OpaqueAlpha)
                ++x;
            const int first = x;
            while (x < argb.width() && qAlpha(line[x]) >= OpaqueAlpha)
                ++x;
            if (x > first)
                region += QRect(first, y, x - first, 1);
        }
    }
    return region;
}

bool CTipWindowShape::isTranslucent() const
{
    return m_translucent;
}

void CTipWindowShape::update()
{
    if (m_translucent || !m_window || !m_window->isWindow() || m_measuring)
        return;
    const QSize size = m_window->size();
    if (size.isEmpty()) {
        m_window->clearMask();
        return;
    }
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    // The window's own painting only: no background, no children, and not
    // cut by the mask of its former shape.
    m_measuring = true;
    m_window->render(&frame, QPoint(), QRegion(), QWidget::IgnoreMask);
    m_measuring = false;
    const QRegion shape = opaqueRegion(frame);
    // A style that draws no frame leaves the window a plain rectangle.
    if (shape.isEmpty())
        m_window->clearMask();
    else if (m_window->mask() != shape)
        m_window->setMask(shape);
}

bool CTipWindowShape::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            update();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
