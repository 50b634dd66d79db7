// widgetgallery: shows the widget set's main application window with its
// tool bar, two panes, bottom bar and a main title bar, with a rich tooltip,
// a toast and a restore tip over it, drawn by the installer's style, and
// saves a screenshot of the screen and one of the window alone.
//
// usage: widgetgallery <output folder>
//
// mainwindow-screen.png  the screen: the window and its tips as shown
// mainwindow.png         the window alone (without the top-level tips)
//
// Meant for a real display (Xvfb); without a compositing manager the
// translucent tips show black where they are transparent.

#include "style/marlwindowsstyle.h"
#include "widgets/marlactiontooltip.h"
#include "widgets/marlmaintitlebar.h"
#include "widgets/marlmaintoolbar.h"
#include "widgets/marlmainwindow.h"
#include "widgets/marlmenubar.h"
#include "widgets/marlrestoretooltip.h"
#include "widgets/marlrichtooltip.h"
#include "widgets/marlsecondarybutton.h"
#include "widgets/marlsplitter.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltoast.h"
#include "widgets/marltoolbutton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSplitterHandle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace {

const QString kRoot = QStringLiteral(":/InstallerStyle/Resources/");
// Time for the fades (300 ms) and the restore tip's slide (500 ms) to end;
// the restore tip rests for two seconds after that.
constexpr int SettleMs = 1200;

bool save(const QPixmap &pixmap, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    if (pixmap.isNull() || !pixmap.save(path)) {
        std::fprintf(stderr, "widgetgallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

QWidget *folderPane()
{
    auto *list = new QListWidget;
    for (const char *name : {"Music", "Pictures", "Videos", "Podcasts", "Contacts", "Messages"}) {
        list->addItem(QString::fromLatin1(name));
    }
    list->setCurrentRow(1);
    list->setMinimumWidth(220);
    return list;
}

QWidget *detailPane()
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto *text = new QTextEdit;
    text->setPlainText(QStringLiteral("Pictures on this computer: 1 204\nPictures on the phone: 318\n\n"
                                      "Drag pictures between the panes to copy them."));
    layout->addWidget(text);
    auto *links = new QHBoxLayout;
    auto *help = new CMarlSecondaryButton;
    help->setButtonType(CMarlSecondaryButton::TextLink);
    help->setText(QStringLiteral("How do I copy pictures?"));
    links->addWidget(help);
    links->addStretch();
    auto *sync = new CMarlToolButton;
    sync->setText(QStringLiteral("Synchronise"));
    links->addWidget(sync);
    layout->addLayout(links);
    return pane;
}

// The main title bar replaces the window's caption and drives the window.
CMarlMainTitleBar *installTitleBar(CMarlMainWindow *window)
{
    auto *menuBar = new CMarlMenuBar;
    QMenu *file = menuBar->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Import..."));
    menuBar->addMenu(QStringLiteral("Edit"));
    menuBar->addMenu(QStringLiteral("View"));
    menuBar->addMenu(QStringLiteral("Help"));

    auto *titleBar = new CMarlMainTitleBar(window, menuBar);
    titleBar->setTitle(QStringLiteral("Corvane Marl Suite"));
    window->setMenuWidget(titleBar);
    titleBar->setButtonFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    QObject::connect(titleBar, &CMarlMainTitleBar::buttonClicked, window, [window](int id) {
        QMetaObject::invokeMethod(window, "onTitleButtonClicked", Q_ARG(int, id));
    });
    return titleBar;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: widgetgallery <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    auto *style = new CMarlWindowsStyle(kRoot);
    QApplication::setStyle(style);

    CMarlMainWindow window;
    CMarlMainTitleBar *titleBar = installTitleBar(&window);
    const struct {
        QStyle::StandardPixmap pixmap;
        const char *text;
    } tools[] = {
        {SP_MarlAdd, "Add"}, {SP_MarlSave, "Save"}, {SP_MarlDelete, "Delete"}, {SP_MarlSearch, "Search"}};
    for (const auto &tool : tools) {
        window.toolBar()->addAction(style->standardIcon(tool.pixmap), QString::fromLatin1(tool.text));
    }
    window.splitter()->addWidget(folderPane());
    window.splitter()->addWidget(detailPane());
    window.splitter()->setSizes({260, 760});
    auto *status = new QLabel(QStringLiteral("318 pictures selected"), window.bottomBar());
    status->move(20, 12);
    window.setGeometry(150, 40, 1100, 700);
    window.show();
    if (QWindow *handle = window.windowHandle()) {
        QObject::connect(handle, &QWindow::windowStateChanged, titleBar,
                         [titleBar, &window]() { titleBar->updateButtons(window.windowState(), false); });
    }

    // A rich tooltip pointing at the "Save" tool button.
    QWidget *saveButton = window.toolBar()->widgetForAction(window.toolBar()->actions().at(1));
    auto *rich = new CMarlRichToolTip(saveButton, true);
    rich->setHeaderText(QStringLiteral("Save your selection"));
    rich->setInfoText(QStringLiteral("The pictures you picked are kept for the next synchronisation."));
    rich->setLinkText(QStringLiteral("Learn more"));
    rich->setCheckBoxText(QStringLiteral("Do not show this again"));

    // A toast at the bottom of the right pane.
    auto *toast = new CMarlToast(&window, Qt::Tool);
    auto *toastLayout = new QVBoxLayout(toast->contentWidget());
    toastLayout->setContentsMargins(46, 30, 46, 36);
    auto *toastText = new QLabel(QStringLiteral("Phone connected"));
    toastText->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.tooltip.normal.label"));
    toastLayout->addWidget(toastText);

    // An action tooltip for the folder list.
    auto *actions = new CMarlActionToolTip(&window);
    actions->addAction(QStringLiteral("Open"));
    actions->addAction(QStringLiteral("Rename"));
    actions->addAction(QStringLiteral("Delete"));

    QTimer::singleShot(200, &app, [&]() {
        rich->showTipAt(QPoint(saveButton->width() / 2, saveButton->height()), true);

        toast->adjustSize();
        const QPoint toastAt = window.mapToGlobal(QPoint((window.width() - toast->width()) / 2 + 130,
                                                         window.height() - toast->height() - 150));
        toast->move(toastAt);
        toast->fadeIn();

        QWidget *list = window.splitter()->widget(0);
        actions->showAt(list->mapToGlobal(QPoint(list->width() / 2, 120)), 0);

        CMarlRestoreToolTip::showRestoreTip(QStringLiteral("Window restored to its last size"),
                                            QPoint(window.width() / 2, 20), window.centralWidget());

        // The splitter's grip, as the mouse over the handle shows it.
        if (QSplitterHandle *handle = window.splitter()->handle(1)) {
            const QPointF inside(1, 10);
            QEnterEvent enter(inside, inside, handle->mapToGlobal(inside));
            QApplication::sendEvent(handle, &enter);
        }
    });

    int result = 1;
    QTimer::singleShot(200 + SettleMs, &app, [&]() {
        bool ok = save(window.screen()->grabWindow(0), folder, QStringLiteral("mainwindow-screen.png"));
        ok = save(window.grab(), folder, QStringLiteral("mainwindow.png")) && ok;
        result = ok ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
