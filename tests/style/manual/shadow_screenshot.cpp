// Shows a standard window with a dialog on it in the installer's style and
// saves a sheet: on the left what the screen shows, on the right each
// window over a grey ground with its shadow as a compositing window manager
// would blend it. Without a compositing manager (plain Xvfb) the screen shows
// no shadow at all, and no black box instead of one. Meant for a real
// display, not for CTest:
//   xvfb-run -s '-screen 0 1280x800x24' ./shadow_screenshot shot.png

#include "style/marlshadowframe.h"
#include "widgets/marldialog.h"
#include "widgets/marldialogtitlebar.h"
#include "widgets/marlstandardwindow.h"
#include "wizard/installerstyle.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int SettleMs = 800;
constexpr int Margin = 40;
const QColor Ground(150, 150, 150);

class SampleDialog : public CMarlDialog
{
public:
    explicit SampleDialog(QWidget *parent)
        : CMarlDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new CMarlDialogTitleBar(this));
        auto *text = new QLabel(QStringLiteral("Do you really want to cancel the installation?"), this);
        text->setWordWrap(true);
        text->setContentsMargins(15, 15, 15, 15);
        layout->addWidget(text);
        auto *bottom = new QFrame(this);
        auto *buttons = new QHBoxLayout(bottom);
        buttons->addStretch();
        buttons->addWidget(new QPushButton(QStringLiteral("Yes"), bottom));
        buttons->addWidget(new QPushButton(QStringLiteral("No"), bottom));
        layout->addWidget(bottom);
        setFixedWidth(320);
        setTitleBarColor(CMarlDialogTitleBar::Blue);
    }
};

// The window over a grey ground with its shadow blended below it.
QImage composed(QWidget *owner)
{
    const CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(owner);
    const QImage shadow = frame ? frame->shadowImage() : QImage();
    const QMargins offsets = frame ? frame->shadowOffsets() : QMargins();
    QImage image(owner->size().grownBy(offsets) + QSize(2 * Margin, 2 * Margin), QImage::Format_RGB32);
    image.fill(Ground);
    QPainter painter(&image);
    painter.drawImage(Margin, Margin, shadow);
    const QPoint ownerAt(Margin + offsets.left(), Margin + offsets.top());
    painter.setClipRegion(owner->mask().isEmpty() ? QRegion(owner->rect()).translated(ownerAt)
                                                  : owner->mask().translated(ownerAt));
    painter.drawPixmap(ownerAt, owner->grab());
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shadow.png");
    QApplication::setStyle(new CInstallerStyle(CInstallerStyle::defaultResourceRoot()));

    CMarlStandardWindow window(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint);
    window.setWindowTitle(QStringLiteral("Installer"));
    auto *content = new QLabel(QStringLiteral("Welcome to the setup of the suite."));
    content->setAlignment(Qt::AlignCenter);
    window.addContentWidget(content);
    window.setGeometry(200, 120, 553, 382);
    window.show();

    SampleDialog dialog(&window);
    dialog.show();

    int status = 1;
    QTimer::singleShot(SettleMs, &app, [&]() {
        const QRect area = window.frameGeometry().united(dialog.frameGeometry()).adjusted(-Margin, -Margin, Margin,
                                                                                          Margin);
        const QPixmap screen = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QImage windowShadow = composed(&window);
        const QImage dialogShadow = composed(&dialog);
        QImage sheet(screen.width() + qMax(windowShadow.width(), dialogShadow.width()),
                     qMax(screen.height(), windowShadow.height() + dialogShadow.height()), QImage::Format_RGB32);
        sheet.fill(QColor(60, 60, 60));
        QPainter painter(&sheet);
        painter.drawPixmap(0, 0, screen);
        painter.drawImage(screen.width(), 0, windowShadow);
        painter.drawImage(screen.width(), windowShadow.height(), dialogShadow);
        painter.end();
        std::fprintf(stderr, "translucent windows %s here; the shadow windows are %s\n",
                     CMarlShadowFrame::translucencyComposites() ? "composite" : "do not composite",
                     CMarlShadowFrame::frameFor(&window) && CMarlShadowFrame::frameFor(&window)->isShadowVisible()
                         ? "shown"
                         : "not shown");
        status = sheet.save(output) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
