// Shows the wizard frame as the installer's window holds it, with two small
// pages, its step bar and its button row, in the installer's style, and saves
// what the screen shows: the first page, then the second after Next.
//
//   wizard_screenshot <output.png>

#include "wizard/installerstyle.h"
#include "wizard/installerwizard.h"
#include "wizard/installerwizardpage.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Gives the window time to show and lay out before each grab; the same wait follows Next.
constexpr int SettleMs = 500;
// The grab reaches this far past the window frame, so the surrounding screen is shown too.
constexpr int Margin = 20;

class SamplePage : public CInstallerWizardPage
{
public:
    SamplePage(CInstallerWizard *wizard, int stepIndex, const QString &title, const QString &text)
        : CInstallerWizardPage(wizard, true, stepIndex, false)
    {
        // Each page holds one top-left wrapping label, with 25 pixel margins at the sides and
        // bottom.
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(label);
        setTitle(title);
        setContentsMargins(25, 0, 25, 25);
    }

    // There is nothing to retranslate, since the texts are fixed strings.
    void retranslate() override {}
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: wizard_screenshot <output.png>\n");
        return 2;
    }
    const QString output = arguments.at(1);
    QApplication::setStyle(new CInstallerStyle(CInstallerStyle::defaultResourceRoot()));

    // A frameless window of fixed size with zero layout margins gives the whole area to the
    // wizard.
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(553, 382);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *wizard = new CInstallerWizard(&window);
    wizard->initUi(QString());
    layout->addWidget(wizard);

    wizard->setOperType(3);
    wizard->setStepCount(4);
    wizard->setSteps({QStringLiteral("Get started"), QStringLiteral("Accept agreement"), QStringLiteral("Install"),
                      QStringLiteral("Finish")});
    wizard->setPage(PAGE_WELCOME,
                    new SamplePage(wizard, 0, QStringLiteral("Install Corvane Marl Suite"),
                                   QStringLiteral("Welcome. This wizard installs the suite on your computer.")));
    wizard->setPage(PAGE_LICENSE,
                    new SamplePage(wizard, 1, QStringLiteral("Install Corvane Marl Suite"),
                                   QStringLiteral("Please read the licence agreement and accept it to go on.")));
    // A fixed position keeps the grab, including its 20 pixel margin, on screen.
    window.move(100, 100);
    window.show();

    QPixmap shots[2];
    int status = 1;
    // Grabs the screen area rather than the widget, so the capture is what the screen really
    // shows.
    auto grab = [&window] {
        const QRect area = window.frameGeometry().adjusted(-Margin, -Margin, Margin, Margin);
        return window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    };
    // The second timer starts only after Next, so the second page gets its own time to settle.
    QTimer::singleShot(SettleMs, &window, [&] {
        shots[0] = grab();
        wizard->nextClicked();
        QTimer::singleShot(SettleMs, &window, [&] {
            shots[1] = grab();
            // The sheet is as wide as both grabs together and as tall as the taller one, and any
            // uncovered space stays gray.
            QImage sheet(shots[0].width() + shots[1].width(), qMax(shots[0].height(), shots[1].height()),
                         QImage::Format_RGB32);
            sheet.fill(QColor(60, 60, 60));
            QPainter painter(&sheet);
            painter.drawPixmap(0, 0, shots[0]);
            painter.drawPixmap(shots[0].width(), 0, shots[1]);
            painter.end();
            status = sheet.save(output) ? 0 : 1;
            QApplication::quit();
        });
    });
    // The inner timer's quit ends exec; if it never runs, status stays 1.
    app.exec();
    return status;
}
