// textwidgetgallery: shows the widget set's text widgets and message box,
// drawn by the installer's style, on the display and saves pictures of them,
// to look at them as a user would see them.
//
// usage: textwidgetgallery <output folder>
//
// messagebox.png      a message box with a header, a three-line text, the
//                     suppression check box and OK and Cancel
// messagebox-rtl.png  the same box laid out right to left
// installerbox.png    a package's question as the installer shows it: its
//                     text as it stands, Retry and Cancel
// labels.png          the wizard header, overlapping labels and text labels,
//                     left to right and right to left
// screen.png          the whole screen with all of them on it

#include "galleryhelpers.h"
#include "wizard/installerstyle.h"

#include "widgets/marlmessagebox.h"
#include "widgets/marloverlappinglabel.h"
#include "widgets/marltextlabel.h"
#include "widgets/marlwizardheader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// Lets the window system show and paint what was shown.
void settle(int ms = 300)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(const QPixmap &picture, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

CMarlMessageBox *suppressibleBox(Qt::LayoutDirection direction)
{
    auto *box = new CMarlMessageBox(QStringLiteral("Delete the selected item?"),
                                    QStringLiteral("The item is removed from this computer and from every device it "
                                                   "was copied to. You cannot undo this. Copies in the recycle bin "
                                                   "stay until you empty it."),
                                    QMessageBox::Ok | QMessageBox::Cancel, CMarlMessageBox::DeleteItemSuppression);
    box->setCheckBoxText(QStringLiteral("Do not ask me again"));
    box->setTitleBarColor(CMarlDialogTitleBar::Blue);
    box->setLayoutDirection(direction);
    return box;
}

QWidget *labels()
{
    auto *panel = new QFrame;
    panel->setWindowTitle(QStringLiteral("Labels"));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    auto *layout = new QGridLayout(panel);
    layout->setHorizontalSpacing(24);
    layout->setVerticalSpacing(10);

    // Every widget of a column is as wide as the column: a wider cell would
    // have the layout ask the labels for their height at its width.
    constexpr int ColumnWidth = 240;
    const QStringList rows = {QStringLiteral("Wizard header"), QStringLiteral("Overlapping label, spacing -10"),
                              QStringLiteral("Overlapping label, spacing 0"), QStringLiteral("Text label, elided"),
                              QStringLiteral("Text label, faded, shadow")};
    for (int row = 0; row < rows.size(); ++row)
        layout->addWidget(caption(rows.at(row)), row + 1, 0, Qt::AlignTop);

    const QString header = QStringLiteral("A header of three lines that stand closer together than the font's own "
                                          "line spacing");
    const QString arabic = QStringLiteral("عنوان من ثلاثة أسطر تقف أقرب إلى بعضها من المسافة المعتادة بين أسطر الخط");
    for (int column = 1; column <= 2; ++column) {
        const bool rtl = column == 2;
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        QLabel *title = caption(rtl ? QStringLiteral("Right to left") : QStringLiteral("Left to right"));
        title->setFixedWidth(ColumnWidth);
        layout->addWidget(title, 0, column);

        auto *wizardHeader = new CMarlWizardHeader;
        wizardHeader->setLayoutDirection(direction);
        wizardHeader->setPrimaryLabel(rtl ? QStringLiteral("مرحبا بكم في Corvane Marl Suite")
                                          : QStringLiteral("Welcome to Corvane Marl Suite"));
        wizardHeader->setSecondaryLabel(rtl ? QStringLiteral("تثبيت البرامج على هذا الكمبيوتر")
                                            : QStringLiteral("Install the suite on this computer"));
        wizardHeader->setFixedWidth(ColumnWidth);
        layout->addWidget(wizardHeader, 1, column);

        for (const int spacing : {-10, 0}) {
            auto *label = new CMarlOverlappingLabel;
            label->setLayoutDirection(direction);
            label->setProperty("com_corvane_fontRole", QStringLiteral("common.dialog.header.label"));
            label->setText(rtl ? arabic : header);
            // Polishing may give the label its role's line spacing; the
            // row's own comes after it.
            label->ensurePolished();
            label->setLineSpacing(spacing);
            label->setFixedWidth(ColumnWidth);
            layout->addWidget(label, spacing < 0 ? 2 : 3, column);
        }

        auto *elided = new CMarlTextLabel;
        elided->setLayoutDirection(direction);
        elided->setText(rtl ? arabic : QStringLiteral("A text label whose text is too long for it"));
        elided->setFixedWidth(ColumnWidth);
        elided->setFadeTextToolTip(true);
        layout->addWidget(elided, 4, column);

        auto *faded = new CMarlTextLabel;
        faded->setLayoutDirection(direction);
        faded->setText(rtl ? arabic : QStringLiteral("A text label that fades out where it ends"));
        faded->setFade(true);
        faded->setShadow(true);
        faded->setFixedWidth(ColumnWidth);
        layout->addWidget(faded, 5, column);
    }
    return panel;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: textwidgetgallery <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    // The check box's flag is written when it changes: keep it out of the
    // user's settings.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("CorvaneGallery"));

    QApplication::setStyle(new CInstallerStyle(CInstallerStyle::defaultResourceRoot()));
    const std::unique_ptr<QWidget> desktop(gallery::showDesktop());

    std::unique_ptr<CMarlMessageBox> box(suppressibleBox(Qt::LeftToRight));
    box->show();
    box->move(20, 20);
    std::unique_ptr<CMarlMessageBox> rtlBox(suppressibleBox(Qt::RightToLeft));
    rtlBox->show();
    rtlBox->move(20, 300);

    std::unique_ptr<CMarlMessageBox> installerBox(new CMarlMessageBox(
        4, QStringLiteral("Installer"),
        QStringLiteral("Studio cannot write <b>studio.txt</b>: the disk is busy. Close the programs that use it, "
                       "then choose Retry."),
        QMessageBox::Retry | QMessageBox::Cancel, CMarlMessageBox::NoSuppression));
    installerBox->setTitleBarColor(CMarlDialogTitleBar::Blue);
    installerBox->show();
    installerBox->move(20, 560);

    std::unique_ptr<QWidget> labelPanel(labels());
    labelPanel->show();
    labelPanel->move(420, 20);

    settle();
    // Polishing gave the labels their role fonts after the panel took its
    // size; a top-level window does not grow by itself.
    labelPanel->adjustSize();
    // The dialogs centre themselves when shown; put them side by side again.
    box->move(20, 20);
    rtlBox->move(20, 300);
    installerBox->move(20, 560);
    labelPanel->move(420, 20);
    settle();

    bool ok = save(box->grab(), folder, QStringLiteral("messagebox.png"));
    ok = save(rtlBox->grab(), folder, QStringLiteral("messagebox-rtl.png")) && ok;
    ok = save(installerBox->grab(), folder, QStringLiteral("installerbox.png")) && ok;
    ok = save(labelPanel->grab(), folder, QStringLiteral("labels.png")) && ok;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        ok = save(screen->grabWindow(0), folder, QStringLiteral("screen.png")) && ok;
    return ok ? 0 : 1;
}
