/*
 * Draws the style's title-bar menu pixmap as a fixed-size button and turns presses into either a
 * popup of the attached menu or the doubleClicked() signal. m_lastClick carries state from one
 * press to the next: a press that opens the menu starts it, and a later press within the
 * double-click interval emits instead of opening again. The icon is faded while the button's
 * window is not the active window.
 */
#include "widgets/marlsystemmenu.h"

#include "widgets/marlpixmapsize.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
// Opacity of the icon while the button's window is not the active one.
constexpr double InactiveOpacity = 0.5;
} // namespace

CMarlSystemMenu::CMarlSystemMenu(QWidget *parent)
    : QWidget(parent)
{
    setProperty(MarlStyleRoleProperty, QStringLiteral("marl.commonuilibrary.mainWindow.systemMenu"));
    // The fixed size is the standard size of the same pixmap that paintEvent draws into rect().
    setFixedSize(marlStandardPixmapSize(style(), QStyle::SP_TitleBarMenuButton, this));
}

CMarlSystemMenu::~CMarlSystemMenu() = default;

void CMarlSystemMenu::setMenu(QMenu *menu)
{
    m_menu = menu;
}

QMenu *CMarlSystemMenu::menu() const
{
    return m_menu;
}

void CMarlSystemMenu::mousePressEvent(QMouseEvent *event)
{
    // The menu is held through a QPointer, so a deleted menu reads as null; the press then neither
    // opens anything nor emits.
    if (!m_menu) {
        return;
    }
    // Measured on a monotonic clock: a time of day would break across
    // midnight.
    if (m_lastClick.isValid() && m_lastClick.elapsed() <= QApplication::doubleClickInterval()) {
        // The timer is not restarted here, so a third quick press, still within the interval of
        // the opening click, emits again.
        emit doubleClicked();
        return;
    }
    m_lastClick.start();

    // In right-to-left layouts, bottomRight().x() is one less than the right edge, so adding 1
    // aligns the menu's right edge with the button's. Example: button right column 119 and menu
    // width 200 give x = -80, so the menu spans -80 to 119.
    QPoint position = mapToGlobal(rect().bottomLeft());
    if (layoutDirection() == Qt::RightToLeft) {
        position.setX(mapToGlobal(rect().bottomRight()).x() - m_menu->sizeHint().width() + 1);
    }
    // bottomLeft() lies on the button's own last row, so one more pixel places the menu just below
    // the button.
    position.ry() += 1;
    m_menu->exec(position);
    event->accept();
}

void CMarlSystemMenu::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    event->accept();
}

void CMarlSystemMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (window() != QApplication::activeWindow()) {
        painter.setOpacity(InactiveOpacity);
    }
    const QPixmap icon = style()->standardPixmap(QStyle::SP_TitleBarMenuButton, nullptr, this);
    painter.drawPixmap(rect(), icon);
}
