// Takes pictures of the whole screen at a fixed interval for a while and
// keeps each one that differs from the one before, to look at what a run of
// the installer shows on a real display, for instance
//
//   xvfb-run -a -s '-screen 0 1280x800x24' sh -c 'installer & screengrab shot 8000 40'
//
//   screengrab <file prefix> <duration ms> <interval ms>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool durationOk = false;
    bool intervalOk = false;
    const int duration = arguments.value(2).toInt(&durationOk);
    const int interval = arguments.value(3).toInt(&intervalOk);
    if (arguments.size() != 4 || !durationOk || !intervalOk || interval <= 0) {
        std::fprintf(stderr, "usage: screengrab <file prefix> <duration ms> <interval ms>\n");
        return 2;
    }
    const QString prefix = arguments.at(1);
    QImage previous;
    int saved = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (shot != previous) {
            const QString file = QStringLiteral("%1-%2-%3ms.png")
                                     .arg(prefix)
                                     .arg(saved, 3, 10, QLatin1Char('0'))
                                     .arg(clock.elapsed());
            if (shot.save(file))
                ++saved;
            previous = shot;
        }
        if (clock.elapsed() >= duration)
            QCoreApplication::quit();
    });
    timer.start(interval);
    const int result = QApplication::exec();
    std::printf("%d pictures\n", saved);
    return result;
}
