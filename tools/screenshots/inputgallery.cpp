// inputgallery: shows the widget set's input and list controls under the
// installer's style on a real display and saves screenshots of the screen.
//
// usage: inputgallery <output folder>
//
// inputs.png         item list, combo boxes, line edits, text edits, menu
//                    button, option group and slider (a note in its place
//                    while the bundle has no slider pictures)
// inputs-popup.png   the same with the combo box's popup list open
// inputs-menu.png    the same with the combo-box button's menu open
// inputs-detail.png  the line edits, text edits and selectors enlarged three
//                    times, to judge edges and icons

#include "galleryhelpers.h"
#include "wizard/installerstyle.h"
#include "widgets/comboboxmenu.h"
#include "widgets/marlcombobox.h"
#include "widgets/marlcomboboxbutton.h"
#include "widgets/marlitemlist.h"
#include "widgets/marllineedit.h"
#include "widgets/marllineeditv2.h"
#include "widgets/marlmenubutton.h"
#include "widgets/marloptiongroup.h"
#include "widgets/marlsecondarybutton.h"
#include "widgets/marlslider.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextedit.h"
#include "widgets/marltooltip.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

bool saveScreen(const QString &path)
{
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QDir output(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    if (!output.exists() && !QDir().mkpath(output.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(output.path()));
        return 1;
    }

    auto *style = new CInstallerStyle(CInstallerStyle::defaultResourceRoot());
    QApplication::setStyle(style);
    new CMarlToolTip(&app);
    const std::unique_ptr<QWidget> desktop(gallery::showDesktop());

    QWidget window;
    window.setWindowTitle(QStringLiteral("Input controls"));
    window.setAutoFillBackground(true);
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    int row = 0;

    // Item list: removable entries with details, an info entry, a plain one.
    auto *list = new CMarlItemList;
    list->addItem(new MarlListItem(QStringLiteral("Marl Suite Core"), QStringLiteral("84 MB"), MarlListItem::Removable));
    list->addItem(new MarlListItem(QStringLiteral("Media Sync with a rather long name that does not fit"),
                                   QStringLiteral("12 MB"), MarlListItem::Removable));
    list->addItem(new MarlListItem(QStringLiteral("Device Drivers"), QStringLiteral("3 MB"), MarlListItem::Removable));
    list->addItem(new MarlListItem(QStringLiteral("Plain entry"), QStringLiteral("1 MB"), MarlListItem::Plain));
    list->setFixedSize(330, 130);
    grid->addWidget(caption(QStringLiteral("Item list")), row, 0);
    grid->addWidget(list, row++, 1, 1, 2);

    auto *infoList = new CMarlItemList;
    infoList->addItem(new MarlListItem(QStringLiteral("Requires a restart"),
                                       QStringLiteral("Windows must restart to finish."), MarlListItem::Information));
    infoList->addItem(new MarlListItem(QStringLiteral("Uses 96 MB of disk space"), QString(),
                                       MarlListItem::Information));
    infoList->setFixedSize(330, 64);
    grid->addWidget(caption(QStringLiteral("Info entries")), row, 0);
    grid->addWidget(infoList, row++, 1, 1, 2);

    // Combo boxes: one showing its hint text, one with a current item.
    auto *hinted = new CMarlComboBox;
    hinted->addItems({QStringLiteral("English (UK)"), QStringLiteral("German"), QStringLiteral("French"),
                      QStringLiteral("Portuguese (Brazil) with a name too long for the list")});
    hinted->setHintText(QStringLiteral("Choose a language"));
    hinted->setCurrentIndex(-1);
    hinted->setFixedWidth(200);
    auto *chosen = new CMarlComboBox;
    chosen->addItems({QStringLiteral("English (UK)"), QStringLiteral("German")});
    chosen->setFixedWidth(160);
    grid->addWidget(caption(QStringLiteral("Combo box")), row, 0);
    grid->addWidget(hinted, row, 1);
    grid->addWidget(chosen, row++, 2);

    auto *comboButton = new CMarlComboBoxButton;
    comboButton->setText(QStringLiteral("Typical installation"));
    comboButton->menu()->addAction(QStringLiteral("Typical installation"));
    comboButton->menu()->addAction(QStringLiteral("Custom installation"));
    comboButton->menu()->addAction(QStringLiteral("Complete installation"));
    comboButton->setFixedWidth(200);
    grid->addWidget(caption(QStringLiteral("Combo-box button")), row, 0);
    grid->addWidget(comboButton, row++, 1);

    // Composite line edits: guide text, and text with an icon button.
    auto *guided = new CMarlLineEdit;
    guided->setGuideText(QStringLiteral("Type a folder name"));
    guided->setFixedWidth(200);
    auto *filter = new CMarlLineEdit;
    filter->setFilterLook(true);
    filter->setIcon(style->standardIcon(SP_MarlCloseDark));
    filter->setIconSize(QSize(12, 12));
    filter->setText(QStringLiteral("marl"));
    filter->setFixedWidth(160);
    grid->addWidget(caption(QStringLiteral("Line edit")), row, 0);
    grid->addWidget(guided, row, 1);
    grid->addWidget(filter, row++, 2);

    // Single-widget line edits.
    auto *guidedV2 = new CMarlLineEditV2;
    guidedV2->setGuideText(QStringLiteral("Search the help"));
    guidedV2->setFixedWidth(200);
    auto *filterV2 = new CMarlLineEditV2;
    filterV2->setFilterLook(true);
    filterV2->setIcon(style->standardIcon(SP_MarlCloseDark));
    filterV2->setIconSize(QSize(12, 12));
    filterV2->setText(QStringLiteral("drivers"));
    filterV2->setFixedWidth(160);
    grid->addWidget(caption(QStringLiteral("Line edit, one widget")), row, 0);
    grid->addWidget(guidedV2, row, 1);
    grid->addWidget(filterV2, row++, 2);

    // Text edits: guide text over an empty document, automatic height.
    auto *notes = new CMarlTextEdit;
    notes->setBackgroundVisible(true);
    notes->setGuideText(QStringLiteral("Describe what went wrong"));
    notes->setFixedSize(200, 60);
    auto *growing = new CMarlTextEdit;
    growing->setBackgroundVisible(true);
    growing->setAutoResize(true);
    growing->setPlainText(QStringLiteral("The height follows\nthe document."));
    growing->setFixedWidth(160);
    grid->addWidget(caption(QStringLiteral("Text edit")), row, 0);
    grid->addWidget(notes, row, 1);
    grid->addWidget(growing, row++, 2, Qt::AlignTop);

    // Menu button and option group.
    auto *menuButton = new CMarlMenuButton;
    auto *schedule = new QMenu(menuButton);
    schedule->addAction(QStringLiteral("Check daily"));
    schedule->addAction(QStringLiteral("Check weekly"));
    schedule->addAction(QStringLiteral("Never check"));
    menuButton->setMenu(schedule);
    // The segments are small toggles sized by their pictures: icons, not texts.
    auto *group = new CMarlOptionGroup(nullptr, 3);
    const QStyle::StandardPixmap segments[] = {QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView,
                                               QStyle::SP_FileDialogContentsView};
    for (int i = 0; i < 3; ++i) {
        group->button(i)->setIcon(style->standardIcon(segments[i]));
        group->button(i)->setIconSize(QSize(12, 12));
    }
    group->clickButton(1);
    grid->addWidget(caption(QStringLiteral("Menu button, option group")), row, 0);
    grid->addWidget(menuButton, row, 1, Qt::AlignLeft);
    grid->addWidget(group, row++, 2, Qt::AlignLeft);

    // Slider with end icons; its groove and handle are pictures.
    grid->addWidget(caption(QStringLiteral("Slider")), row, 0);
    const QStringList sliderPictures = gallery::missingPictures(
        CInstallerStyle::defaultResourceRoot(),
        {QStringLiteral("Slider/Groove_normal.png"), QStringLiteral("Slider/Handle_normal.png")});
    if (sliderPictures.isEmpty()) {
        auto *slider = new CMarlSlider;
        slider->setOrientation(Qt::Horizontal);
        slider->setMinimumIcon(style->standardIcon(QStyle::SP_MediaVolumeMuted).pixmap(16, 16));
        slider->setMaximumIcon(style->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
        slider->setRange(0, 100);
        slider->setValue(60);
        slider->setFixedWidth(200);
        grid->addWidget(slider, row++, 1);
    } else {
        grid->addWidget(gallery::missingPictureNote(QStringLiteral("Slider"), sliderPictures), row++, 1, 1, 2);
    }

    grid->setRowStretch(row, 1);
    window.move(40, 30);
    window.show();

    // Screens one after the other, each once the previous has settled.
    const QList<std::function<void()>> steps = {
        [&] {
            saveScreen(output.filePath(QStringLiteral("inputs.png")));
            const QRect area = QRect(guided->geometry().topLeft(), group->geometry().bottomRight())
                                   .united(filterV2->geometry())
                                   .adjusted(-4, -4, 4, 4);
            const QPixmap detail = window.grab(area);
            const bool saved = detail.scaled(detail.size() * 3).save(output.filePath(QStringLiteral("inputs-detail.png")));
            std::fprintf(stderr, "%s inputs-detail.png\n", saved ? "saved" : "could not save");
        },
        [&] { hinted->showPopup(); },
        [&] {
            saveScreen(output.filePath(QStringLiteral("inputs-popup.png")));
            hinted->hidePopup();
        },
        [&] {
            // A click, as a user opens the menu; the button runs it modally
            // from the posted press while the steps go on.
            const QPointF at(20, comboButton->height() / 2);
            QApplication::postEvent(comboButton,
                                    new QMouseEvent(QEvent::MouseButtonPress, at, comboButton->mapToGlobal(at),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        },
        [&] {
            saveScreen(output.filePath(QStringLiteral("inputs-menu.png")));
            comboButton->menu()->close();
        },
        [&] { app.quit(); },
    };
    int next = 0;
    QTimer timer;
    timer.setInterval(700);
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        if (next < steps.size())
            steps.at(next++)();
    });
    timer.start();
    return app.exec();
}
