// Shows a standard window with a modal dialog on it and saves a screenshot
// of the screen. Meant for a real display (Xvfb), not for CTest:
//   xvfb-run -s '-screen 0 1280x800x24' ./widgets_screenshot shot.png

#include "widgets/marldialog.h"
#include "widgets/marldialogtitlebar.h"
#include "widgets/marlstandardwindow.h"
#include "widgets/marltooltip.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Stacks a title bar, a text frame and a 42-pixel button bar with no outer margins or spacing, so
// the three parts meet edge to edge.
class CSampleDialog : public CMarlDialog
{
public:
    explicit CSampleDialog(QWidget *parent)
        : CMarlDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new CMarlDialogTitleBar(this));

        auto *content = new QFrame;
        content->setObjectName(QStringLiteral("contentFrame"));
        content->setFrameShape(QFrame::StyledPanel);
        auto *text = new QLabel(QStringLiteral("Do you really want to cancel the installation?"), content);
        text->setWordWrap(true);
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(15, 15, 15, 15);
        contentLayout->addWidget(text);
        content->setParent(this);
        layout->addWidget(content);

        auto *bottom = new QFrame;
        bottom->setObjectName(QStringLiteral("bottomFrame"));
        bottom->setFrameShape(QFrame::StyledPanel);
        bottom->setFixedHeight(42);
        auto *buttons = new QHBoxLayout(bottom);
        buttons->addStretch();
        auto *yes = new QPushButton(QStringLiteral("Yes"), bottom);
        auto *no = new QPushButton(QStringLiteral("No"), bottom);
        // Yes accepts and No rejects; this only matters if someone clicks while the window is
        // still on screen.
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(yes);
        buttons->addWidget(no);
        bottom->setParent(this);
        layout->addWidget(bottom);

        // Only the width is fixed; the height follows from the title bar, the wrapped text and the
        // button bar.
        setFixedWidth(320);
        setTitleBarColor(CMarlDialogTitleBar::Blue);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // With no argument the picture goes to widgets.png in the current directory.
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("widgets.png");

    // Parented to the application, the tooltip lives until the application is destroyed.
    new CMarlToolTip(&app);

    CMarlStandardWindow window(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    window.setWindowTitle(QStringLiteral("Installer"));
    auto *content = new QLabel(QStringLiteral("Welcome to the setup of the suite."));
    content->setAlignment(Qt::AlignCenter);
    content->setMinimumHeight(300);
    window.addContentWidget(content);
    window.setGeometry(200, 120, 553, 382);
    window.show();

    CSampleDialog dialog(&window);
    // open() shows the dialog window-modal and returns at once, unlike exec(), so app.exec() below
    // runs and the timer can fire.
    dialog.open();

    // The 800 ms delay gives both windows time to be mapped and painted before the grab; the exit
    // code is 0 when the picture was saved and 1 otherwise.
    QTimer::singleShot(800, &app, [&]() {
        // Window id 0 grabs the whole screen, so the picture includes both windows and the desktop
        // around them.
        const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(output);
        std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(output));
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
