// Shows the copy dialog as the installer does while it copies its resources,
// lets the fade in end and the animation turn, and saves what the screen
// shows around the dialog, with every frame of the animation below it.
//
//   copydlg_screenshot <output.png>

#include "wizard/copyfilesdlg.h"

#include "widgets/marlanimationwidget.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {
constexpr int SettleMs = 700;
constexpr int Margin = 20;
constexpr int FramesPerRow = 4;
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: copydlg_screenshot <output.png>\n");
        return 2;
    }
    const QString output = arguments.at(1);

    CCopyFilesDlg dialog;
    int status = 1;
    QTimer::singleShot(SettleMs, &dialog, [&] {
        QScreen *screen = dialog.screen();
        const QRect area = dialog.frameGeometry().adjusted(-Margin, -Margin, Margin, Margin);
        const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());

        // Below it, twice as large, and the dialog's own rendering at each
        // frame of the animation, four to a row.
        auto *animation = dialog.findChild<CMarlAnimationWidget *>();
        animation->stop();
        const int frames = animation->frameCount();
        const QSize cell = dialog.size() + QSize(Margin, Margin);
        const int rows = (frames + FramesPerRow - 1) / FramesPerRow;
        QImage sheet(qMax(2 * shot.width(), FramesPerRow * cell.width() + Margin),
                     2 * shot.height() + rows * cell.height() + Margin, QImage::Format_RGB32);
        sheet.fill(QColor(60, 60, 60));
        QPainter painter(&sheet);
        painter.drawPixmap(QRect(QPoint(0, 0), 2 * shot.size()), shot);
        for (int frame = 0; frame < frames; ++frame) {
            const QPoint at(Margin + (frame % FramesPerRow) * cell.width(),
                            2 * shot.height() + Margin + (frame / FramesPerRow) * cell.height());
            painter.drawPixmap(at, dialog.grab());
            QMetaObject::invokeMethod(animation, "onFrameChange");
        }
        painter.end();
        status = sheet.save(output) ? 0 : 1;
        dialog.filecopyDone();
    });
    dialog.exec();
    return status;
}
