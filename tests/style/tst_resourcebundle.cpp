// The compiled-in resource bundle: every picture at its size, the six font
// faces, and nothing outside the bundle's root.

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

// Qt resource prefix under which the bundle is registered; the trailing slash lets callers append
// "Images/" or "Fonts/" directly, and missingNames checks that the same names do not load under
// other roots.
const QString kRoot = QStringLiteral(":/InstallerStyle/Resources/");

// One group of rows in the picture table: every file in files lives in the folder below Images/
// and must decode at exactly width by height pixels.
struct Group
{
    // Path below Images/ with no slash at either end; it may hold a subfolder, as in
    // SecondaryButton/Default.
    const char *folder;
    // Bare file names that all share the group's size, so a folder with pictures of several sizes
    // appears in several groups.
    QList<const char *> files;
    int width;
    int height;
};

// The bundle's pictures by folder, with the sizes the style's metrics rely on.
const QList<Group> &pictureGroups()
{
    // Built once, on the first call, and kept for the rest of the process. A folder recurs
    // wherever its pictures differ in size: ActionToolTip has three 14x36 slices in one group and
    // an 11x36 pointer in another.
    static const QList<Group> groups = {
        {"ActionToolTip", {"ActionToolTip_Left.png", "ActionToolTip_Middle.png", "ActionToolTip_Right.png"}, 14, 36},
        {"ActionToolTip", {"ActionToolTip_Pointer.png"}, 11, 36},
        {"Backgrounds", {"home_bg.png", "home_bg_mouseover.png"}, 423, 240},
        {"Backgrounds", {"pane_header_bg.png"}, 9, 27},
        {"Backgrounds", {"recipient_popup.png"}, 532, 139},
        {"Backgrounds", {"textHighlightBubble.png"}, 20, 26},
        {"Backgrounds", {"vertical_makkara.png"}, 14, 196},
        {"Bridge", {"Bridge_mouseover_and_selected_bg.png"}, 54, 65},
        {"Buttons", {"DownloadButton_normal.png", "DownloadButton_hover.png", "DownloadButton_pressed.png"}, 82, 19},
        {"Carousel", {"phonepaneBall.png"}, 25, 10},
        {"CheckBox",
         {"checkbox_checked.png", "checkbox_checked_rollover.png", "checkbox_disabled.png", "checkbox_unchecked.png",
          "checkbox_unchecked_rollover.png"},
         13, 13},
        {"CheckBoxSpecial",
         {"checkboxspecial_checked.png", "checkboxspecial_checked_rollover.png", "checkboxspecial_disabled.png",
          "checkboxspecial_unchecked.png", "checkboxspecial_unchecked_rollover.png"},
         73, 14},
        {"ComboBox", {"ComboBox_normal.png", "ComboBox_hover.png", "ComboBox_pressed.png"}, 164, 27},
        {"ComboBox", {"ListShadow.png"}, 172, 223},
        {"CommonIcons", {"add_17x17_normal.png"}, 17, 17},
        {"CommonIcons", {"Cancel_normal.png"}, 12, 12},
        {"CommonIcons",
         {"close_alone_light_normal.png", "close_alone_light_hover.png", "Delete_normal.png", "Delete_hover.png"},
         14, 14},
        {"CommonIcons", {"DefaultPhone_32x32.png"}, 32, 32},
        {"CommonIcons", {"DefaultPhone_48x48.png"}, 48, 48},
        {"CommonIcons", {"Info_12x13.png"}, 12, 13},
        {"CommonIcons", {"progress_done_normal.png"}, 23, 20},
        {"CommonIcons", {"Save_normal.png"}, 13, 12},
        {"CommonIcons", {"Search_normal.png", "trash_16x16_normal.png"}, 16, 16},
        {"Dialog", {"blue_top.png"}, 308, 25},
        {"Dialog", {"gray_top.png"}, 313, 25},
        {"Dialog", {"green_top.png", "purple_top.png", "yellow_top.png"}, 278, 25},
        {"Dialog", {"bottom.png"}, 278, 41},
        {"DnD", {"DnD_Bubble.png", "DnD_semitrans_bubble.png"}, 19, 21},
        {"DnD",
         {"DnD_Copy.png", "DnD_Move.png", "DnD_NotAllowed.png", "DnD_semitrans_Copy.png", "DnD_semitrans_Move.png",
          "DnD_semitrans_NotAllowed.png"},
         25, 25},
        {"DnD", {"DnD_Paper.png"}, 30, 37},
        {"DnD", {"MouseCursor.png"}, 20, 29},
        {"GradientButton",
         {"Black_normal.png", "Black_hover.png", "Black_pressed.png", "Black_disabled.png", "Toolbar_normal.png",
          "Toolbar_hover.png", "Toolbar_pressed.png", "Toolbar_disabled.png", "White_normal.png", "White_hover.png",
          "White_pressed.png", "White_disabled.png"},
         87, 30},
        {"Installer", {"Icon_info.png"}, 20, 20},
        {"Installer", {"Icon_Repair.png", "Icon_Uninstall.png"}, 61, 53},
        {"Installer", {"Icon_OK.png", "Icon_Failed.png"}, 48, 48},
        {"Installer", {"IconShadow80x7.png"}, 80, 7},
        {"Installer", {"Icon_icon-shadow128x15.png"}, 128, 15},
        {"Installer", {"ProgressPageSplitter.png"}, 14, 196},
        {"Installer", {"mls2_installer_splash.png"}, 234, 119},
        {"Installer", {"marl2_green_RGB.png"}, 199, 150},
        {"Installer", {"corvane_logo.png"}, 52, 11},
        {"LineEdit", {"border.png"}, 15, 15},
        {"LineEdit", {"border_active.png", "border_active_in.png"}, 28, 28},
        {"LineEdit", {"filterBorder.png"}, 24, 30},
        {"MainWindow", {"mainframe-shadow.png"}, 1053, 612},
        {"MainWindow", {"mainframeTopL.png", "mainframeTopR.png"}, 22, 22},
        {"MainWindow", {"mainframeTopM.png"}, 983, 22},
        {"MainWindow", {"mainframeBottomL.png"}, 18, 75},
        {"MainWindow", {"mainframeBottomM.png"}, 990, 75},
        {"MainWindow", {"mainframeBottomR.png"}, 19, 75},
        {"MainWindow", {"title_close_normal.png", "title_close_hover.png", "title_close_pressed.png"}, 30, 17},
        {"MainWindow",
         {"title_max_normal.png", "title_max_hover.png", "title_max_pressed.png", "title_rst_normal.png",
          "title_rst_hover.png", "title_rst_pressed.png"},
         29, 17},
        {"MainWindow", {"title_min_normal.png", "title_min_hover.png", "title_min_pressed.png"}, 31, 17},
        {"MainWindow", {"titleBarIcon.png"}, 52, 13},
        {"MainWindow", {"toolBar.png"}, 1025, 66},
        {"MainWindow", {"sizeGrip.png"}, 19, 19},
        {"MainWindow", {"marl_16x16.png"}, 16, 16},
        {"MainWindow", {"marl_48x48.png"}, 48, 48},
        {"MainWindow", {"corvane_logo.png"}, 52, 11},
        {"Menu", {"arrow_to_right_normal.png", "arrow_to_right_selected.png", "arrow_to_right_disabled.png"}, 5, 9},
        {"Menu", {"menu.png"}, 201, 217},
        {"Menu", {"menu_highlight.png"}, 31, 18},
        {"MenuButton", {"arrow_down.png", "arrow_down_pressed.png"}, 9, 7},
        {"Music", {"music_player_progress_bg.png", "music_player_progress_fill.png"}, 6, 6},
        {"OptionGroup", {"toggle_left_normal.png", "toggle_left_pressed.png"}, 24, 20},
        {"OptionGroup", {"toggle_middle_normal.png", "toggle_middle_pressed.png"}, 22, 20},
        {"OptionGroup", {"toggle_right_normal.png", "toggle_right_pressed.png"}, 23, 20},
        {"ProgressBar", {"progbar_bg.png", "progbar_progress.png"}, 9, 9},
        {"ProgressBar", {"progbar_busy_pattern.png"}, 14, 9},
        {"ProgressBar", {"ProgressBarV2_bg.png", "ProgressBarV2_fill.png"}, 219, 19},
        {"ProgressBar", {"ProgressBarV2_busy.png"}, 32, 9},
        {"ProgressBar", {"ProgressBarV2_fillcap.png"}, 6, 19},
        {"RadioButton",
         {"radiobutton_checked.png", "radiobutton_checked_rollover.png", "radiobutton_disabled.png",
          "radiobutton_unchecked.png", "radiobutton_unchecked_rollover.png"},
         13, 13},
        {"SecondaryButton/Default",
         {"SecondaryButton_normal.png", "SecondaryButton_hover.png", "SecondaryButton_pressed.png",
          "SecondaryButton_disabled.png"},
         24, 24},
        {"SecondaryButton/TextLink",
         {"textlink_normal.png", "textlink_hover.png", "textlink_pressed.png", "textlink_disabled.png"}, 6, 5},
        {"SecondaryWindow", {"Bottom.png"}, 549, 42},
        {"SecondaryWindow", {"WizardTop.png"}, 549, 24},
        {"SecondaryWindow", {"TabViewTop.png"}, 426, 24},
        {"SecondaryWindow", {"ToolBar.png"}, 595, 47},
        {"SecondaryWindow", {"secondaryWindow_bottomL.png", "secondaryWindow_bottomR.png"}, 18, 43},
        {"SecondaryWindow", {"secondaryWindow_bottomM.png"}, 256, 43},
        {"SecondaryWindow",
         {"close_alone_dark_normal.png", "close_alone_dark_hover.png", "close_alone_dark_pressed.png"}, 16, 16},
        {"ToolTip", {"ToolTip.png"}, 167, 30},
        {"ToolTip", {"ToolTip_Arrowed.png"}, 201, 75},
        {"ToolTip", {"ToolTip_Arrow_Up.png", "ToolTip_Arrow_Down.png"}, 23, 24},
        {"ToolTip", {"ToolTip_Arrow_Left.png", "ToolTip_Arrow_Right.png"}, 15, 24},
    };
    return groups;
}

} // namespace

// Each name_data slot fills a table and the matching slot runs once per row. picture and
// scrollBarPictures use the same columns, so one set of checks serves both tables.
class tst_ResourceBundle : public QObject
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void scrollBarPictures_data();
    void scrollBarPictures();
    void pictureCount();
    void programIcon();
    void fontFaces();
    void missingNames_data();
    void missingNames();
};

// Adds one row per picture, tagged with its path below Images/ so a failing row names its file.
// The rows are the table groups, then the eight animation frames progress0.png to progress7.png at
// 22x22, then the phased bar's 4 sets by 3 slices, which gives twelve 1x8 rows.
void tst_ResourceBundle::picture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const Group &group : pictureGroups()) {
        for (const char *file : group.files) {
            // Folder and file joined with a slash, e.g. "Dialog/bottom.png", which picture appends
            // to kRoot plus "Images/".
            const QString name = QStringLiteral("%1/%2").arg(QLatin1String(group.folder), QLatin1String(file));
            QTest::newRow(qPrintable(name)) << name << QSize(group.width, group.height);
        }
    }
    for (int frame = 0; frame < 8; ++frame) {
        const QString name = QStringLiteral("WaitAnimation/progress%1.png").arg(frame);
        QTest::newRow(qPrintable(name)) << name << QSize(22, 22);
    }
    for (const char *set : {"Past", "CurrentDark", "CurrentLight", "Future"}) {
        for (const char *slice : {"left", "middle", "right"}) {
            const QString name = QStringLiteral("PhasedProgressBar/%1_%2.png").arg(QLatin1String(set), QLatin1String(slice));
            QTest::newRow(qPrintable(name)) << name << QSize(1, 8);
        }
    }
}

// Checks one row in steps that each fail with their own message: the file exists (the message is
// the full path), the reader reports PNG, the image decodes (the message is the reader's error),
// and its size matches exactly.
void tst_ResourceBundle::picture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = kRoot + QStringLiteral("Images/") + name;
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
}

// Uses the same columns as picture_data so that picture can read these rows. It adds 16 horizontal
// rows (4 kinds by normal, hover, pressed and disabled) and 20 vertical rows, because each
// vertical kind adds a fifth, rollover picture.
void tst_ResourceBundle::scrollBarPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const QList<const char *> states = {"normal", "hover", "pressed", "disabled"};
    const QList<std::pair<const char *, QSize>> horizontal = {{"Horizontal_Background", QSize(25, 21)},
                                                              {"Horizontal_Button_Left", QSize(21, 21)},
                                                              {"Horizontal_Button_Right", QSize(21, 21)},
                                                              {"Horizontal_Slider", QSize(55, 21)}};
    for (const auto &kind : horizontal) {
        for (const char *state : states) {
            const QString name = QStringLiteral("ScrollBar/Horizontal/%1_%2.png")
                                     .arg(QLatin1String(kind.first), QLatin1String(state));
            QTest::newRow(qPrintable(name)) << name << kind.second;
        }
    }
    // Vertical kinds carry a second size because their rollover picture is wider than their other
    // states. For example, Vertical_Background is 21x25 in the four states but 23x27 on rollover,
    // while the slider keeps its height at 23x55.
    struct Vertical
    {
        const char *kind;
        QSize size;
        QSize rollover;
    };
    const QList<Vertical> vertical = {{"Vertical_Background", QSize(21, 25), QSize(23, 27)},
                                      {"Vertical_Button_Up", QSize(21, 21), QSize(23, 23)},
                                      {"Vertical_Button_Down", QSize(21, 21), QSize(23, 23)},
                                      {"Vertical_Slider", QSize(21, 55), QSize(23, 55)}};
    for (const Vertical &kind : vertical) {
        for (const char *state : states) {
            const QString name = QStringLiteral("ScrollBar/Vertical/%1_%2.png")
                                     .arg(QLatin1String(kind.kind), QLatin1String(state));
            QTest::newRow(qPrintable(name)) << name << kind.size;
        }
        // Only vertical kinds get a rollover row; horizontal kinds are checked in the four states
        // alone.
        const QString name = QStringLiteral("ScrollBar/Vertical/%1_rollover.png").arg(QLatin1String(kind.kind));
        QTest::newRow(qPrintable(name)) << name << kind.rollover;
    }
}

// Reuses picture's checks. QFETCH reads the current row of whichever data function ran, so this
// works only while both tables keep the name and size columns with those types.
void tst_ResourceBundle::scrollBarPictures()
{
    picture();
}

// Every file under the picture folder is one of the listed pictures (218
// with the icon file).
void tst_ResourceBundle::pictureCount()
{
    int count = 0;
    // Declared as std::function so the lambda can call itself for each subfolder. It counts files,
    // not pictures, so a stray file of any type raises the total.
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        const QDir dir(folder);
        count += dir.entryList(QDir::Files).size();
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            walk(dir.filePath(sub));
    };
    walk(kRoot + QStringLiteral("Images"));
    // The expected total covers every row of the two picture tables plus the icon file read by
    // programIcon, which no table lists.
    QCOMPARE(count, 218);
}

// The program icon holds 32-bit images of 256, 48, 32 and 16 pixels.
void tst_ResourceBundle::programIcon()
{
    QFile file(kRoot + QStringLiteral("Images/Installer/Marl.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The ICO header is 6 bytes and each directory entry is 16, so the first four entries end at
    // byte 70. Every read below lies inside that range; the last one is at 6 + 16 * 3 + 6 = 60.
    QVERIFY(bytes.size() > 6 + 4 * 16);
    QCOMPARE(quint8(bytes.at(2)), quint8(1)); // icon, not cursor
    QCOMPARE(quint8(bytes.at(4)), quint8(4)); // four images
    QList<int> sizes;
    for (int i = 0; i < 4; ++i) {
        // Entry i starts right after the header, at offsets 6, 22, 38 and 54. Its first byte is
        // the width, and byte 6 of the entry is the low byte of the bit count.
        const int entry = 6 + 16 * i;
        const int size = quint8(bytes.at(entry));
        // The width field is one byte, so ICO stores a width of 256 as 0. A 256-pixel image
        // therefore reads 0 here and is mapped back to 256.
        sizes.append(size == 0 ? 256 : size);
        QCOMPARE(quint8(bytes.at(entry + 6)), quint8(32)); // bits per pixel
    }
    // Order matters: the directory must list the largest image first and the smallest last.
    QCOMPARE(sizes, QList<int>({256, 48, 32, 16}));
}

// Each face must load as a font and report one family name shared by all six files, so the files
// differ only in style. The last check makes sure the folder holds no further file.
void tst_ResourceBundle::fontFaces()
{
    const QStringList faces = {
        QStringLiteral("Corvane Standard Multi v2.1.ttf"), QStringLiteral("Corvane Standard Multi Bold v2.1.ttf"),
        QStringLiteral("Corvane Standard Multi Italic v1.1.ttf"),
        QStringLiteral("Corvane Standard Multi Bold Italic v1.1.ttf"),
        QStringLiteral("Corvane Standard Multi Light v1.1.ttf"),
        QStringLiteral("Corvane Standard Multi Light Italic v1.1.ttf")};
    QSet<QString> styles;
    for (const QString &face : faces) {
        QFile file(kRoot + QStringLiteral("Fonts/CorvaneStandardMS/") + face);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(face));
        // Loads the font from the bytes read through QFile. A result below zero means Qt did not
        // accept the data as a font, and the failure names the face's file.
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        QVERIFY2(id >= 0, qPrintable(face));
        QCOMPARE(QFontDatabase::applicationFontFamilies(id),
                 QStringList(QStringLiteral("Corvane Standard Multiscript")));
        // Each face is removed before the next one loads, so nothing registered here outlives its
        // own iteration.
        QFontDatabase::removeApplicationFont(id);
    }
    // Compares file counts only, so a renamed face fails when it is opened above, not here.
    QCOMPARE(QDir(kRoot + QStringLiteral("Fonts/CorvaneStandardMS")).entryList(QDir::Files).size(), faces.size());
}

// Paths from which no picture may load: names close to real ones (a V2 folder, a
// checked-and-disabled box that the CheckBox folder lacks) and real picture names under roots
// other than kRoot.
void tst_ResourceBundle::missingNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("name the bundle lacks") << kRoot + QStringLiteral("Images/SplashWidget/splashLogo.png");
    QTest::newRow("radio button V2") << kRoot + QStringLiteral("Images/RadioButtonV2/radiobutton_checked.png");
    QTest::newRow("checked disabled") << kRoot + QStringLiteral("Images/CheckBox/checkbox_checked_disabled.png");
    QTest::newRow("other root") << QStringLiteral(":/Images/Resources/Images/CheckBox/checkbox_checked.png");
    QTest::newRow("style root") << QStringLiteral(":/MarlCommonStyle/Images/CheckBox/checkbox_checked.png");
}

// A QPixmap built from a path that cannot be loaded is null and 0x0. Both are checked, so a
// picture that does load fails either way.
void tst_ResourceBundle::missingNames()
{
    QFETCH(QString, path);
    const QPixmap pixmap(path);
    QVERIFY(pixmap.isNull());
    QCOMPARE(pixmap.size(), QSize(0, 0));
}

// QTEST_MAIN creates the application object that the pixmap and font checks need before any slot
// runs. The moc include is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_ResourceBundle)
#include "tst_resourcebundle.moc"
