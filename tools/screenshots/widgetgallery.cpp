// widgetgallery: shows the widget set's main application window with its
// tool bar, two panes, bottom bar and a main title bar, with a rich tooltip,
// an action tooltip, the widget set's tooltip of a tool button, a toast and a
// restore tip over it, drawn by the installer's style, and saves a screenshot
// of the screen and one of the window alone.
//
// usage: widgetgallery <output folder>
//
// mainwindow-screen.png  the screen: the window and its tips as shown
// mainwindow.png         the window alone (without the top-level tips)
//
// Meant for a real display (Xvfb). Without a compositing manager the tips
// are opaque, cut to the shape of their frames. Where a widget needs a
// picture that the bundle does not have (the toast's panel, the restore
// tip's frame, the splitter's grip), a note stands in its place.

#include "galleryhelpers.h"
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
#include "widgets/marltooltip.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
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
#include <memory>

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
    const std::unique_ptr<QWidget> desktop(gallery::showDesktop());
    // The widget set answers every tooltip request, as in the installer.
    new CMarlToolTip(&app);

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
    const QStringList toastPictures = gallery::missingPictures(kRoot, {QStringLiteral("Toast/Background.png")});
    auto *toast = new CMarlToast(&window, Qt::Tool);
    auto *toastLayout = new QVBoxLayout(toast->contentWidget());
    toastLayout->setContentsMargins(46, 30, 46, 36);
    auto *toastText = new QLabel(QStringLiteral("Phone connected"));
    toastText->setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.tooltip.normal.label"));
    toastLayout->addWidget(toastText);
    const QStringList restorePictures =
        gallery::missingPictures(kRoot, {QStringLiteral("RestoreToolTip/restore_arrow.png")});
    const QStringList gripPictures = gallery::missingPictures(kRoot, {QStringLiteral("Splitters/hoverHandle.png")});

    // An action tooltip for the folder list.
    auto *actions = new CMarlActionToolTip(&window);
    actions->addAction(QStringLiteral("Open"));
    actions->addAction(QStringLiteral("Rename"));
    actions->addAction(QStringLiteral("Delete"));

    QTimer::singleShot(200, &app, [&]() {
        rich->showTipAt(QPoint(saveButton->width() / 2, saveButton->height()), true);

        toast->adjustSize();
        const QPoint toastAt((window.width() - toast->width()) / 2 + 130, window.height() - toast->height() - 150);
        if (toastPictures.isEmpty()) {
            toast->move(window.mapToGlobal(toastAt));
            toast->fadeIn();
        } else {
            QLabel *note = gallery::missingPictureNote(QStringLiteral("Toast \"Phone connected\""), toastPictures,
                                                       &window);
            note->setFixedWidth(300);
            note->adjustSize();
            note->move(toastAt);
            note->show();
        }

        QWidget *list = window.splitter()->widget(0);
        actions->showAt(list->mapToGlobal(QPoint(list->width() / 2, 120)), 0);

        // The tooltip of the "Search" tool button, as hovering asks for it.
        QWidget *searchButton = window.toolBar()->widgetForAction(window.toolBar()->actions().at(3));
        searchButton->setToolTip(QStringLiteral("Search the pictures and the phone"));
        const QPoint hover(searchButton->width() / 2, searchButton->height() / 2);
        QHelpEvent help(QEvent::ToolTip, hover, searchButton->mapToGlobal(hover));
        QApplication::sendEvent(searchButton, &help);

        const QPoint restoreAt(window.width() / 2, 20);
        if (restorePictures.isEmpty()) {
            CMarlRestoreToolTip::showRestoreTip(QStringLiteral("Window restored to its last size"), restoreAt,
                                                window.centralWidget());
        } else {
            QLabel *note = gallery::missingPictureNote(
                QStringLiteral("Restore tip \"Window restored to its last size\""), restorePictures,
                window.centralWidget());
            note->setFixedWidth(360);
            note->adjustSize();
            // Below the pane's first lines of text.
            note->move(restoreAt + QPoint(0, 70));
            note->show();
        }

        // The splitter's grip, as the mouse over the handle shows it.
        if (QSplitterHandle *handle = window.splitter()->handle(1)) {
            if (gripPictures.isEmpty()) {
                const QPointF inside(1, 10);
                QEnterEvent enter(inside, inside, handle->mapToGlobal(inside));
                QApplication::sendEvent(handle, &enter);
            } else {
                QLabel *note =
                    gallery::missingPictureNote(QStringLiteral("Splitter grip"), gripPictures, &window);
                note->setFixedWidth(200);
                note->adjustSize();
                note->move(window.mapFromGlobal(handle->mapToGlobal(QPoint(handle->width() + 4, handle->height() / 2))));
                note->show();
            }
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
