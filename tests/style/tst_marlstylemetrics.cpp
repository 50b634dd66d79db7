// The style's measuring: pixel metrics, sizes from contents, sub-element
// rectangles, style hints and window masks.
//
// Most answers are sizes of pictures. The tests run the style on a resource
// root of their own whose pictures all have different sizes, so that a size
// taken from the wrong picture, or a width taken for a height, shows.

#include "style/marlcommonstyle.h"
#include "style/marlshadowframe.h"
#include "style/marlwindowsstyle.h"
#include "styletestsupport.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One picture written into the temporary resource root: a path below Images/ and the pixel size
// the image is created with.
struct Picture
{
    // Path relative to the Images/ folder of the generated root. The slashes become sub-folders,
    // which initTestCase creates before saving.
    const char *name;
    // Width and height of the generated image. Expectations below are built from these numbers.
    // For example, the horizontal scroll bar extent of 11 is the height of
    // Horizontal_Background_normal.png, not its width of 30.
    int width;
    int height;
};

// Every picture the measuring reads, each with a size of its own.
const Picture kPictures[] = {
    {"ScrollBar/Horizontal/Horizontal_Background_normal.png", 30, 11},
    {"ScrollBar/Vertical/Vertical_Background_normal.png", 12, 31},
    {"ScrollBar/Horizontal_Mini/background.png", 32, 5},
    {"ScrollBar/Vertical_Mini/background.png", 6, 33},
    {"ScrollBar/Horizontal/Horizontal_Slider_normal.png", 41, 18},
    {"ScrollBar/Vertical/Vertical_Slider_normal.png", 14, 40},
    {"ScrollBar/Horizontal_Mini/slider.png", 9, 3},
    {"ScrollBar/Vertical_Mini/slider.png", 4, 8},
    {"ScrollBar/Horizontal/Horizontal_Button_Left_normal.png", 17, 15},
    {"ScrollBar/Vertical/Vertical_Button_Up_normal.png", 15, 16},
    {"Slider/Handle_normal.png", 17, 19},
    {"SecondaryWindow/WizardTop.png", 50, 35},
    {"MainWindow/mainframeTopM.png", 3, 22},
    {"MainWindow/mainframeBottomL.png", 5, 40},
    {"MainWindow/sizeGrip.png", 11, 12},
    {"CheckBox/checkbox_checked.png", 13, 15},
    {"CheckBoxSpecial/checkboxspecial_checked.png", 16, 18},
    {"RadioButton/radiobutton_checked.png", 19, 20},
    {"RadioButtonV2/radiobutton_checked.png", 21, 23},
    {"RadioButton/radiobutton_unchecked_rollover.png", 24, 25},
    {"RadioButtonV2/radiobutton_unchecked_rollover.png", 26, 27},
    {"ActionToolTip/ActionToolTip_Left.png", 6, 1},
    {"ActionToolTip/ActionToolTip_Right.png", 5, 1},
    {"ActionToolTip/ActionToolTip_Pointer.png", 7, 9},
    {"ToolTip/ToolTip_Arrow_Up.png", 16, 8},
    {"ToolTip/ToolTip_Arrow_Left.png", 8, 14},
    {"Backgrounds/pane_header_bg.png", 2, 30},
    {"Splitters/hoverHandle.png", 9, 40},
    {"Bridge/Bridge_mouseover_and_selected_bg.png", 60, 30},
    {"SyncButton/sync_normal.png", 40, 28},
    {"Buttons/DownloadButton_normal.png", 70, 26},
    {"VideoPlayer/background_normal.png", 20, 33},
    {"ComboBox/ComboBox_normal.png", 30, 24},
    {"Music/music_player_progress_bg.png", 10, 6},
    {"ProgressBar/progbar_bg.png", 10, 9},
    {"ProgressBar/ProgressBarV2_bg.png", 10, 11},
    {"CommonIcons/Delete_normal.png", 12, 12},
    {"CommonIcons/Search_normal.png", 14, 14},
};

// Joins the shared role prefix to a short suffix, so rows can name roles such as "checkbox"
// without the full prefix.
QString role(const QString &suffix)
{
    return QLatin1String(MarlStyleRolePrefix) + suffix;
}

// A widget with a role; an empty role gives a widget without one.
template <typename Widget = QWidget>
std::unique_ptr<Widget> withRole(const QString &suffix)
{
    // The widget has no parent, so it is a top-level widget until the returned pointer destroys it
    // at the end of the test. That is what lets cleanup demand an empty list of top-level widgets.
    auto widget = std::make_unique<Widget>();
    // An empty suffix leaves the role property unset rather than setting the bare prefix. Rows
    // that pass QString() therefore exercise the style's answer for a widget without any role.
    if (!suffix.isEmpty())
        widget->setProperty(MarlStyleRoleProperty, role(suffix));
    return widget;
}

// First and last column of a row of a region, or (-1, -1) for an empty row.
std::pair<int, int> rowSpan(const QRegion &region, int y, int width)
{
    int first = -1;
    int last = -1;
    // Scans every column from 0 to width - 1 and keeps the first and last hit. Gaps inside the row
    // are not seen, so the pair only describes the outer edges. A dialog mask whose top row covers
    // 6..399 gives (6, 399).
    for (int x = 0; x < width; ++x) {
        if (region.contains(QPoint(x, y))) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// Only the orientation is set; every other field keeps QStyleOptionSlider's defaults. The scroll
// bar metrics must therefore depend on the orientation and the role alone.
QStyleOptionSlider sliderOption(Qt::Orientation orientation)
{
    QStyleOptionSlider option;
    option.orientation = orientation;
    return option;
}

// The default rect (0, 0, 100, 40) is the one the push-button rectangles refer to as (0, 0) to
// (99, 39). The font metrics come from the application font, so sizes the tests compute with the
// same metrics match the style's.
QStyleOptionButton buttonOption(const QString &text, const QRect &rect = QRect(0, 0, 100, 40))
{
    QStyleOptionButton option;
    option.text = text;
    option.rect = rect;
    option.fontMetrics = QFontMetrics(QApplication::font());
    return option;
}

} // namespace

// QTest runs each private slot as a test function. A slot ending in _data fills the rows for the
// slot of the same name without the suffix. initTestCase runs once before all tests and cleanup
// after each one.
class tst_MarlStyleMetrics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pixelMetric_data();
    void pixelMetric();
    void frameWidth();
    void lineEditMargins();
    void scrollBarMetrics_data();
    void scrollBarMetrics();
    void scaledMetrics_data();
    void scaledMetrics();
    void titleHeightOfInstallerPictures_data();
    void titleHeightOfInstallerPictures();
    void languageMetrics_data();
    void languageMetrics();
    void arrowOffset_data();
    void arrowOffset();
    void arrowToolTipMargin();

    void buttonSize_data();
    void buttonSize();
    void radioButtonSize();
    void comboBoxSize();
    void progressBarSize();
    void menuSizes();
    void otherSizes();

    void buttonRects_data();
    void buttonRects();
    void indicatorRects_data();
    void indicatorRects();
    void checkContentsRects();
    void progressBarContents();
    void itemViewRects();
    void lineEditContents_data();
    void lineEditContents();
    void frameRects();
    void customRects();

    void plainHints();
    void translucentWindowsAsTheShadowsSeeThem();
    void lineEditIconMargins();
    void windowMask_data();
    void windowMask();
    void windowMaskFallsBack();
    void windowMaskOtherReturnData();
    void menuMask();

private:
    // Builds a style on the generated root while the given language is active. An empty language
    // gives the default style, as used for m_style.
    std::unique_ptr<CMarlWindowsStyle> makeStyle(const QString &language = QString());

    // Passed to styletest::isolateSettings once. QTemporaryDir removes the folder when the test
    // object is destroyed, so it outlives every test function.
    QTemporaryDir m_settingsDir;
    // Holds the generated picture tree. It is removed with the test object, like the settings
    // folder.
    QTemporaryDir m_rootDir;
    // Root path ending in a slash. It is given to every style's constructor, and initTestCase
    // appends "Images/" to it with plain concatenation.
    QString m_root;
    // The shared style, built once with no language. Tests that need a language or another root
    // build their own style and leave this one untouched.
    std::unique_ptr<CMarlWindowsStyle> m_style;
};

void tst_MarlStyleMetrics::initTestCase()
{
    // Both folders must exist before anything is written. A failed QVERIFY in initTestCase stops
    // the whole run rather than one test.
    QVERIFY(m_settingsDir.isValid());
    QVERIFY(m_rootDir.isValid());
    // Settings are isolated before any style is constructed, so no style sees settings from
    // outside the temporary folder.
    styletest::isolateSettings(m_settingsDir.path());
    // The trailing slash is needed because picture paths and the style's root are formed by
    // concatenating strings.
    m_root = m_rootDir.path() + QStringLiteral("/");
    for (const Picture &picture : kPictures) {
        const QString path = m_root + QStringLiteral("Images/") + QLatin1String(picture.name);
        // mkpath creates every missing folder level and also succeeds when the folder exists.
        // Several pictures share a folder without failing.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // Only the dimensions matter to the measuring. The fill colour just gives defined pixels,
        // and save picks the PNG format from the .png suffix of the path.
        QImage image(picture.width, picture.height, QImage::Format_ARGB32);
        image.fill(Qt::darkGray);
        QVERIFY(image.save(path));
    }
    // The shared style is made only after every picture is on disk, so whatever it reads from the
    // root is already there.
    m_style = makeStyle();
}

void tst_MarlStyleMetrics::cleanup()
{
    // An empty QSizeF clears the DPI override after every test. Without this, a row run at 120 DPI
    // would scale the metrics of whatever test runs next.
    CMarlWindowsStyle::setLogicalDpiOverride(QSizeF());
    // Every widget a test creates must be destroyed by now. The unique_ptr from withRole and stack
    // widgets ensure that, so a leftover top-level window points to a widget the test leaked.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

std::unique_ptr<CMarlWindowsStyle> tst_MarlStyleMetrics::makeStyle(const QString &language)
{
    // The language is active only while the constructor runs and is reset right after. It
    // therefore matters only at construction, and languageMetrics shows the finished style keeps
    // it.
    styletest::setLanguage(language);
    auto style = std::make_unique<CMarlWindowsStyle>(m_root);
    styletest::setLanguage(QString());
    return style;
}

// --- Pixel metrics -----------------------------------------------------------

void tst_MarlStyleMetrics::pixelMetric_data()
{
    // Metrics are stored as int so that QStyle::PixelMetric values and the style's own PM_Marl
    // values share one column. Each is cast back to QStyle::PixelMetric in pixelMetric.
    QTest::addColumn<int>("metric");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("expected");
    QTest::newRow("menu button indicator") << int(QStyle::PM_MenuButtonIndicator) << QString() << 13;
    QTest::newRow("button shift horizontal") << int(QStyle::PM_ButtonShiftHorizontal) << QString() << 0;
    QTest::newRow("button shift vertical") << int(QStyle::PM_ButtonShiftVertical) << QString() << 0;
    QTest::newRow("menu h margin") << int(QStyle::PM_MenuHMargin) << QString() << 0;
    QTest::newRow("menu v margin") << int(QStyle::PM_MenuVMargin) << QString() << 0;
    QTest::newRow("menu bar v margin") << int(QStyle::PM_MenuBarVMargin) << QString() << 0;
    QTest::newRow("mdi frame") << int(QStyle::PM_MdiSubWindowFrameWidth) << QString() << 0;
    QTest::newRow("slider length") << int(QStyle::PM_SliderLength) << QString() << 17;
    QTest::newRow("chunk width") << int(QStyle::PM_ProgressBarChunkWidth) << QString() << 1;
    // The panel width depends on the role: the combo box menu gets 0 and any other menu 1.
    // menuSizes relies on the width of 1 for its one-pixel case.
    QTest::newRow("menu panel combobox") << int(QStyle::PM_MenuPanelWidth) << "menu.combobox" << 0;
    QTest::newRow("menu panel other") << int(QStyle::PM_MenuPanelWidth) << "menu" << 1;
    QTest::newRow("menu bar h margin") << int(QStyle::PM_MenuBarHMargin) << QString() << 15;
    // Indicator sizes follow the check box pictures. "checkbox.special" reads the CheckBoxSpecial
    // picture (16 × 18), and "checkbox" reads the ordinary one (13 × 15).
    QTest::newRow("indicator width special") << int(QStyle::PM_IndicatorWidth) << "checkbox.special" << 16;
    QTest::newRow("indicator height special") << int(QStyle::PM_IndicatorHeight) << "checkbox.special" << 18;
    QTest::newRow("indicator width") << int(QStyle::PM_IndicatorWidth) << "checkbox" << 13;
    // With no role the height is still 15, the ordinary check box picture's height.
    QTest::newRow("indicator height") << int(QStyle::PM_IndicatorHeight) << QString() << 15;
    // "radiobutton" reads the RadioButton picture (19 × 20). No role, or the
    // "radiobutton.conflict" role, reads the RadioButtonV2 picture (21 × 23).
    QTest::newRow("radio width") << int(QStyle::PM_ExclusiveIndicatorWidth) << "radiobutton" << 19;
    QTest::newRow("radio height") << int(QStyle::PM_ExclusiveIndicatorHeight) << "radiobutton" << 20;
    QTest::newRow("radio v2 width") << int(QStyle::PM_ExclusiveIndicatorWidth) << QString() << 21;
    QTest::newRow("radio v2 height") << int(QStyle::PM_ExclusiveIndicatorHeight) << "radiobutton.conflict" << 23;
    QTest::newRow("small icon") << int(QStyle::PM_SmallIconSize) << QString() << 16;
    QTest::newRow("button icon") << int(QStyle::PM_ButtonIconSize) << QString() << 16;
    QTest::newRow("label spacing") << int(QStyle::PM_CheckBoxLabelSpacing) << QString() << 12;
    // 11 is the width of sizeGrip.png, not its height of 12.
    QTest::newRow("size grip") << int(QStyle::PM_SizeGripSize) << QString() << 11;

    // 40 is the height of mainframeBottomL.png. scaledMetrics shows that this value grows with the
    // DPI.
    QTest::newRow("main bottom bar") << int(PM_MarlMainBottomBarHeight) << QString() << 40;
    QTest::newRow("main tool bar") << int(PM_MarlMainToolBarHeight) << QString() << 66;
    QTest::newRow("wait frames") << int(PM_MarlWaitAnimationFrameCount) << QString() << 8;
    // The animation role makes no difference to the frame count.
    QTest::newRow("wait frames any role") << int(PM_MarlWaitAnimationFrameCount) << "animation.wait" << 8;
    QTest::newRow("dialog bottom frame") << int(PM_MarlDialogBottomFrameHeight) << QString() << 42;
    // The action tooltip is as high as its pointer picture (9). Its minimum width adds the widths
    // of the pointer, right and left pictures: 7 + 5 + 6 = 18.
    QTest::newRow("action tip height") << int(PM_MarlActionToolTipHeight) << QString() << 9;
    QTest::newRow("action tip width") << int(PM_MarlActionToolTipMinimumWidth) << QString() << 7 + 5 + 6;
    // With no option at all, the arrow offset is 0.
    QTest::newRow("arrow offset without option") << int(PM_MarlArrowOffset) << QString() << 0;
    QTest::newRow("progress text spacing") << int(PM_MarlProgressTextSpacing) << "progressbar.phased" << 7;
    QTest::newRow("script large") << int(PM_MarlScriptSpacingLarge) << QString() << 11;
    QTest::newRow("script small") << int(PM_MarlScriptSpacingSmall) << QString() << 10;
    // 41 is the width of the horizontal scroll bar slider picture, the only picture with that
    // number.
    QTest::newRow("fixed extent") << int(PM_MarlFixedExtent) << QString() << 41;
    QTest::newRow("splitter inset") << int(PM_MarlMainSplitterBottomInset) << QString() << 7;
    // 9 is the width of hoverHandle.png; its height is 40.
    QTest::newRow("hover handle") << int(PM_MarlSplitterHoverHandleWidth) << QString() << 9;
    QTest::newRow("common spacing") << int(PM_MarlCommonSpacing) << QString() << 8;
    QTest::newRow("icon label spacing") << int(PM_MarlIconLabelSpacing) << QString() << 12;
    // Only the secondary text-link role gets the narrower spacing of 4. Another button role gets
    // 10.
    QTest::newRow("icon spacing secondary") << int(PM_MarlButtonIconSpacing) << "button.secondary.textlink" << 4;
    QTest::newRow("icon spacing other") << int(PM_MarlButtonIconSpacing) << "button.gradient.Positive" << 10;
    // The mini scroll bar has no buttons, so its button extent is 0. Without a role and without an
    // option, the answer is 17, the same as the horizontal row in scrollBarMetrics.
    QTest::newRow("bar button mini") << int(PM_MarlScrollBarButtonExtent) << "scrollbar.mini" << 0;
    QTest::newRow("bar button other role") << int(PM_MarlScrollBarButtonExtent) << QString() << 17;
}

void tst_MarlStyleMetrics::pixelMetric()
{
    QFETCH(int, metric);
    QFETCH(QString, role);
    QFETCH(int, expected);
    const auto widget = withRole(role);
    // Each row passes a null option; the widget serves only to carry the row's role.
    QCOMPARE(m_style->pixelMetric(QStyle::PixelMetric(metric), nullptr, widget.get()), expected);
}

void tst_MarlStyleMetrics::frameWidth()
{
    const auto textEdit = withRole(QStringLiteral("textedit"));
    QCOMPARE(m_style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, textEdit.get()), 2);
    // A dynamic property named backgroundVisible on the widget changes the frame width of a
    // "textedit" from 2 to 6.
    textEdit->setProperty("backgroundVisible", true);
    QCOMPARE(m_style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, textEdit.get()), 6);
    const auto editor = withRole(QStringLiteral("lineeditor"));
    QCOMPARE(m_style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, editor.get()), 3);
    // Without a widget, the default frame width is 2, the same as a "textedit" without a visible
    // background.
    QCOMPARE(m_style->pixelMetric(QStyle::PM_DefaultFrameWidth), 2);
}

void tst_MarlStyleMetrics::lineEditMargins()
{
    QLineEdit edit;
    QWidget other;
    // The answer depends on the widget's type, not on a role: neither widget has one. A QLineEdit
    // gets 5, and any other widget 2.
    QCOMPARE(m_style->pixelMetric(PM_MarlLineEditIconMargin, nullptr, &edit), 5);
    QCOMPARE(m_style->pixelMetric(PM_MarlLineEditIconMargin, nullptr, &other), 2);
}

void tst_MarlStyleMetrics::scrollBarMetrics_data()
{
    QTest::addColumn<int>("metric");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("expected");
    // Orientations are stored as int so the column type stays plain. They are cast back to
    // Qt::Orientation in scrollBarMetrics.
    const int h = Qt::Horizontal;
    const int v = Qt::Vertical;
    // The extent comes from the background pictures: a horizontal bar is as high as its background
    // (11), and a vertical bar as wide as its background (12). The mini role reads the mini
    // backgrounds, giving 5 and 6.
    QTest::newRow("extent horizontal") << int(QStyle::PM_ScrollBarExtent) << "scrollbar" << h << 11;
    QTest::newRow("extent vertical") << int(QStyle::PM_ScrollBarExtent) << "scrollbar" << v << 12;
    QTest::newRow("extent mini horizontal") << int(QStyle::PM_ScrollBarExtent) << "scrollbar.mini" << h << 5;
    QTest::newRow("extent mini vertical") << int(QStyle::PM_ScrollBarExtent) << "scrollbar.mini" << v << 6;
    // The slider pictures of the other orientation give the minimum.
    QTest::newRow("slider min horizontal") << int(QStyle::PM_ScrollBarSliderMin) << "scrollbar" << h << 14 / 2;
    // The vertical minimum is half the horizontal slider picture's height: 18 / 2 = 9. The
    // horizontal minimum is half the vertical slider's width: 14 / 2 = 7.
    QTest::newRow("slider min vertical") << int(QStyle::PM_ScrollBarSliderMin) << "scrollbar" << v << 18 / 2;
    // The mini bars double instead of halving. Horizontal uses twice the vertical mini slider's
    // width (2 × 4 = 8), and vertical uses twice the horizontal mini slider's height (2 × 3 = 6).
    QTest::newRow("slider min mini horizontal") << int(QStyle::PM_ScrollBarSliderMin) << "scrollbar.mini" << h << 2 * 4;
    QTest::newRow("slider min mini vertical") << int(QStyle::PM_ScrollBarSliderMin) << "scrollbar.mini" << v << 2 * 3;
    // The vertical button extent is the up button picture's height (16). The horizontal extent is
    // the left button picture's width (17).
    QTest::newRow("button vertical") << int(PM_MarlScrollBarButtonExtent) << "scrollbar" << v << 16;
    QTest::newRow("button horizontal") << int(PM_MarlScrollBarButtonExtent) << "scrollbar" << h << 17;
}

void tst_MarlStyleMetrics::scrollBarMetrics()
{
    QFETCH(int, metric);
    QFETCH(QString, role);
    QFETCH(int, orientation);
    QFETCH(int, expected);
    const auto widget = withRole(role);
    const QStyleOptionSlider option = sliderOption(Qt::Orientation(orientation));
    // This check uses both the slider option and the scroll bar role.
    QCOMPARE(m_style->pixelMetric(QStyle::PixelMetric(metric), &option, widget.get()), expected);

    // Without a slider option, and for other roles, the toolkit's Windows
    // style answers the standard metrics.
    if (metric == int(PM_MarlScrollBarButtonExtent))
        return;
    // The toolkit's Windows style, made by the factory, is the reference. unique_ptr deletes it at
    // the end of the row.
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    // With the scroll bar role but no option, the style must give the same value as the Windows
    // style with no arguments.
    QCOMPARE(m_style->pixelMetric(QStyle::PixelMetric(metric), nullptr, widget.get()),
             windows->pixelMetric(QStyle::PixelMetric(metric)));
    // With a slider option but a role that is not a scroll bar role, the answer must equal the
    // Windows style's answer for that same option.
    const auto plain = withRole(QStringLiteral("listview"));
    QCOMPARE(m_style->pixelMetric(QStyle::PixelMetric(metric), &option, plain.get()),
             windows->pixelMetric(QStyle::PixelMetric(metric), &option));
}

// Scaled metrics use the vertical logical DPI over 96 once either DPI is above
// 96; the secondary title height is never scaled.
void tst_MarlStyleMetrics::scaledMetrics_data()
{
    QTest::addColumn<int>("metric");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QSizeF>("dpi");
    QTest::addColumn<int>("expected");
    const QSizeF dpi96(96, 96);
    const QSizeF dpi120(120, 120);
    // 22 is the height of mainframeTopM.png. At 120 DPI the factor is 120 / 96 = 1.25, and 22 ×
    // 1.25 = 27.5 gives 27, so the fraction is dropped.
    QTest::newRow("title 96") << int(QStyle::PM_TitleBarHeight) << "window.main.titleBar" << dpi96 << 22;
    QTest::newRow("title 120") << int(QStyle::PM_TitleBarHeight) << "window.main.titleBar" << dpi120 << 27;
    // With no role, the title height is still the main title's 22, here scaled by 144 / 96 = 1.5
    // to 33.
    QTest::newRow("title 144") << int(QStyle::PM_TitleBarHeight) << QString() << QSizeF(144, 144) << 33;
    // Only the horizontal DPI is above 96. The vertical factor of 96 / 96 leaves 22 unchanged.
    QTest::newRow("title 120 x 96") << int(QStyle::PM_TitleBarHeight) << QString() << QSizeF(120, 96) << 22;
    QTest::newRow("title 96 x 120") << int(QStyle::PM_TitleBarHeight) << QString() << QSizeF(96, 120) << 27;
    // 35 is the height of WizardTop.png. The next row shows that even a bare "window.secondary"
    // role at 120 DPI stays at 35.
    QTest::newRow("secondary title 96") << int(QStyle::PM_TitleBarHeight) << "window.secondary.titleBar.Wizard"
                                        << dpi96 << 35;
    QTest::newRow("secondary title 120") << int(QStyle::PM_TitleBarHeight) << "window.secondary" << dpi120 << 35;
    QTest::newRow("bottom bar 96") << int(PM_MarlMainBottomBarHeight) << QString() << dpi96 << 40;
    // The bottom bar scales as 40 × 1.25 = 50. The pane header scales as 30 × 1.25 = 37.5, which
    // drops to 37.
    QTest::newRow("bottom bar 120") << int(PM_MarlMainBottomBarHeight) << QString() << dpi120 << 50;
    QTest::newRow("pane header 96") << int(PM_MarlPaneHeaderHeight) << QString() << dpi96 << 30;
    QTest::newRow("pane header 120") << int(PM_MarlPaneHeaderHeight) << QString() << dpi120 << 37;
}

void tst_MarlStyleMetrics::scaledMetrics()
{
    QFETCH(int, metric);
    QFETCH(QString, role);
    QFETCH(QSizeF, dpi);
    QFETCH(int, expected);
    // The override holds for the whole row; cleanup clears it again.
    CMarlWindowsStyle::setLogicalDpiOverride(dpi);
    const auto widget = withRole(role);
    QCOMPARE(m_style->pixelMetric(QStyle::PixelMetric(metric), nullptr, widget.get()), expected);
}

void tst_MarlStyleMetrics::titleHeightOfInstallerPictures_data()
{
    QTest::addColumn<QSizeF>("dpi");
    QTest::addColumn<int>("expected");
    QTest::newRow("96 dpi") << QSizeF(96, 96) << 22;
    QTest::newRow("120 dpi") << QSizeF(120, 120) << 27;
}

void tst_MarlStyleMetrics::titleHeightOfInstallerPictures()
{
    QFETCH(QSizeF, dpi);
    QFETCH(int, expected);
    CMarlWindowsStyle::setLogicalDpiOverride(dpi);
    // This style is built on the root from styletest::bundleRoot() instead of the generated
    // pictures. It must give the same title heights of 22 and 27 as the generated
    // mainframeTopM.png.
    const CMarlWindowsStyle style(styletest::bundleRoot());
    QCOMPARE(style.pixelMetric(QStyle::PM_TitleBarHeight), expected);
}

void tst_MarlStyleMetrics::languageMetrics_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSizeF>("dpi");
    QTest::addColumn<int>("paneHeader");
    QTest::addColumn<int>("large");
    QTest::addColumn<int>("small");
    QTest::newRow("english") << "eng" << QSizeF(96, 96) << 30 << 11 << 10;
    // Arabic adds 4 to the pane header and 1 to each script spacing compared with English.
    QTest::newRow("arabic") << "ara" << QSizeF(96, 96) << 30 + 4 << 12 << 11;
    // The test computes (30 + 4) × 5 / 4 in integer arithmetic: 170 / 4 = 42. The language's
    // addition is thus scaled along with the base height. Scaling first and then adding would give
    // 37 + 4 = 41.
    QTest::newRow("arabic 120 dpi") << "ara" << QSizeF(120, 120) << (30 + 4) * 5 / 4 << 12 << 11;
    // Japanese also adds 4 to the pane header (written as 2 × 2), but its spacings are 13 and 12.
    QTest::newRow("japanese") << "jpn" << QSizeF(96, 96) << 30 + 2 * 2 << 13 << 12;
    // Thai at 120 DPI gives 42, the same as Arabic at 120 DPI.
    QTest::newRow("thai 120 dpi") << "tha" << QSizeF(120, 120) << 42 << 13 << 12;
}

void tst_MarlStyleMetrics::languageMetrics()
{
    QFETCH(QString, language);
    QFETCH(QSizeF, dpi);
    QFETCH(int, paneHeader);
    QFETCH(int, large);
    QFETCH(int, small);
    CMarlWindowsStyle::setLogicalDpiOverride(dpi);
    // A language-specific style is made for the row; m_style keeps the default language.
    const auto style = makeStyle(language);
    QCOMPARE(style->pixelMetric(PM_MarlPaneHeaderHeight), paneHeader);
    QCOMPARE(style->pixelMetric(PM_MarlScriptSpacingLarge), large);
    QCOMPARE(style->pixelMetric(PM_MarlScriptSpacingSmall), small);
}

// Arrow tooltips: borders 20, 18, 22, 22 and a gap of 10; the up arrow is 16
// wide and the left arrow 14 high.
void tst_MarlStyleMetrics::arrowOffset_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("expected");
    const int v = Qt::Vertical;
    const int h = Qt::Horizontal;
    // A centred arrow has offset 0 whatever the rectangle's size.
    QTest::newRow("centred top arrow") << v << int(Qt::AlignHCenter) << QSize(200, 100) << 0;
    // AlignHCenter combined with AlignTop still counts as centred, even for a tiny 31 × 7
    // rectangle.
    QTest::newRow("centred top arrow, other size") << v << int(Qt::AlignHCenter | Qt::AlignTop) << QSize(31, 7) << 0;
    // Half the width is 100. Subtracting half the up arrow's width (16 / 2 = 8) and the gap of 10
    // gives 82, and taking off the left border of 20 gives 62.
    QTest::newRow("left") << v << int(Qt::AlignLeft) << QSize(200, 100) << (100 - 8 - 10) - 20;
    // For the right alignment, the right border of 22 minus the same 82 gives -60, which is
    // negative.
    QTest::newRow("right") << v << int(Qt::AlignRight) << QSize(200, 100) << 22 - (100 - 8 - 10);
    // A width of 201 gives the same 62 as a width of 200, so the half width is taken with integer
    // division.
    QTest::newRow("odd width") << v << int(Qt::AlignLeft) << QSize(201, 100) << (100 - 8 - 10) - 20;
    QTest::newRow("centred side arrow") << h << int(Qt::AlignVCenter) << QSize(200, 100) << 0;
    // For side arrows, half the height is 50 and half the left arrow's height is 14 / 2 = 7. Top
    // gives 18 - (50 - 7 - 10) = -15, and bottom gives 33 - 22 = 11.
    QTest::newRow("top") << h << int(Qt::AlignTop) << QSize(200, 100) << 18 - (50 - 7 - 10);
    QTest::newRow("bottom") << h << int(Qt::AlignBottom) << QSize(200, 100) << (50 - 7 - 10) - 22;
}

void tst_MarlStyleMetrics::arrowOffset()
{
    QFETCH(int, orientation);
    QFETCH(int, alignment);
    QFETCH(QSize, size);
    QFETCH(int, expected);
    CMarlStyleOptionArrowToolTip option;
    option.arrowOrientation = Qt::Orientation(orientation);
    option.arrowAlignment = Qt::Alignment(alignment);
    // Every row places the rectangle at (5, 5); only the size changes between rows.
    option.rect = QRect(QPoint(5, 5), size);
    QCOMPARE(m_style->pixelMetric(PM_MarlArrowOffset, &option), expected);
}

void tst_MarlStyleMetrics::arrowToolTipMargin()
{
    CMarlStyleOptionArrowToolTip option;
    option.arrowOrientation = Qt::Vertical;
    // The margin is 7 for a vertical arrow and 3 for a horizontal one.
    QCOMPARE(m_style->pixelMetric(PM_MarlArrowToolTipMargin, &option), 7);
    option.arrowOrientation = Qt::Horizontal;
    QCOMPARE(m_style->pixelMetric(PM_MarlArrowToolTipMargin, &option), 3);
    // Without an arrow option it answers as the line-edit icon margin.
    QLineEdit edit;
    const QStyleOption plain;
    // A plain QStyleOption is not the arrow-tooltip type, so the QLineEdit yields 5, as in
    // lineEditMargins.
    QCOMPARE(m_style->pixelMetric(PM_MarlArrowToolTipMargin, &plain, &edit), 5);
    // With neither an option nor a widget, the answer is 2, the margin lineEditMargins shows for a
    // widget that is not a line edit.
    QCOMPARE(m_style->pixelMetric(PM_MarlArrowToolTipMargin, nullptr, nullptr), 2);
}

// --- Sizes from contents -----------------------------------------------------

void tst_MarlStyleMetrics::buttonSize_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QSize>("contents");
    QTest::addColumn<QSize>("expected");
    // Gradient buttons add a fixed 31 to the width and 17 to the height: 50 × 20 becomes 81 × 37.
    // The tool variant does the same, so 10 × 10 becomes 41 × 27.
    QTest::newRow("gradient") << "button.gradient.Positive" << QSize(50, 20) << QSize(81, 37);
    QTest::newRow("gradient tool") << "button.gradient.Tool" << QSize(10, 10) << QSize(41, 27);
    // Secondary and icon-only buttons keep their contents size unchanged.
    QTest::newRow("secondary") << "button.secondary.default" << QSize(50, 20) << QSize(50, 20);
    QTest::newRow("icon only") << "toolbutton.icononly" << QSize(16, 16) << QSize(16, 16);
    // A bridge button grows to at least its picture (60 × 30). The next row shows that larger
    // contents (70 × 40) stay as they are.
    QTest::newRow("bridge small") << "button.bridge" << QSize(50, 20) << QSize(60, 30);
    QTest::newRow("bridge large") << "button.bridge" << QSize(70, 40) << QSize(70, 40);
    // (50, 20 - 4) grown to the sync picture (40, 28), then 10 wider.
    QTest::newRow("dashboard") << "button.dashboard" << QSize(50, 20) << QSize(60, 28);
    // For a tall dashboard button, the height is 40 - 4 = 36, taller than the sync picture's 28.
    // The width of 20 is first raised to the picture's 40 and then made 10 wider, giving 50.
    QTest::newRow("dashboard tall") << "button.dashboard" << QSize(20, 40) << QSize(50, 36);
}

void tst_MarlStyleMetrics::buttonSize()
{
    QFETCH(QString, role);
    QFETCH(QSize, contents);
    QFETCH(QSize, expected);
    const auto button = withRole<QPushButton>(role);
    const QStyleOptionButton option = buttonOption(QStringLiteral("Go"));
    // A push button and a tool button with the same role and contents must give the same size.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, &option, contents, button.get()), expected);
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ToolButton, &option, contents, button.get()), expected);
}

void tst_MarlStyleMetrics::radioButtonSize()
{
    const auto radio = withRole(QStringLiteral("radiobutton"));
    const auto other = withRole(QString());
    const QStyleOptionButton empty = buttonOption(QString());
    // With an empty text, the contents of 5 × 5 are ignored. The size is the unchecked rollover
    // picture: RadioButton's 24 × 25 for "radiobutton", or RadioButtonV2's 26 × 27 with no role.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_RadioButton, &empty, QSize(5, 5), radio.get()), QSize(24, 25));
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_RadioButton, &empty, QSize(5, 5), other.get()), QSize(26, 27));
    // With a text the common style measures, as for a radio button without a
    // role (whose indicator is the other picture).
    const QStyleOptionButton text = buttonOption(QStringLiteral("Repair"));
    const QSize common = m_style->sizeFromContents(QStyle::CT_RadioButton, &text, QSize(50, 16), other.get());
    const QSize withText = m_style->sizeFromContents(QStyle::CT_RadioButton, &text, QSize(50, 16), radio.get());
    // The two widths differ only by the indicator widths: the role-less radio button's 21 is
    // replaced by the "radiobutton" picture's 19.
    QCOMPARE(withText.width(), common.width() - 21 + 19);
    // The height is only checked to be at least the "radiobutton" indicator's height of 20, since
    // the text height depends on the font.
    QVERIFY(withText.height() >= 20);
}

void tst_MarlStyleMetrics::comboBoxSize()
{
    QStyleOptionComboBox option;
    option.fontMetrics = QFontMetrics(QApplication::font());
    const auto combo = withRole(QStringLiteral("combobox"));
    // A common style on the same root is the reference, called without a widget.
    const CMarlCommonStyle common(m_root);
    const QSize base = common.sizeFromContents(QStyle::CT_ComboBox, &option, QSize(80, 16));
    // A "combobox" is 14 wider than the common style's combo box and exactly as high as
    // ComboBox_normal.png (24), whatever the contents height.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(80, 16), combo.get()),
             QSize(base.width() + 14, 24));
}

// A "progressbar" is as high as its background picture plus 7 plus its
// text, or as its contents, whichever is more.
void tst_MarlStyleMetrics::progressBarSize()
{
    const auto bar = withRole(QStringLiteral("progressbar"));
    // Without an option, the style returns the invalid size (-1, -1).
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, nullptr, QSize(100, 2), bar.get()), QSize(-1, -1));
    QStyleOptionProgressBar option;
    option.fontMetrics = QFontMetrics(QApplication::font());
    option.textVisible = false;
    option.text = QStringLiteral("50%");
    // With the text hidden, the height is the progbar_bg picture's 9 plus 7, which is 16. The next
    // check shows that contents of 30 are taller and are used instead.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), bar.get()), QSize(100, 9 + 7));
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 30), bar.get()), QSize(100, 30));
    option.textVisible = true;
    // A visible text adds the height of its bounding rectangle in the option's font metrics.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), bar.get()),
             QSize(100, 9 + 7 + option.fontMetrics.boundingRect(option.text).height()));
    option.text.clear();
    // A visible but empty text adds nothing, leaving 16.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), bar.get()), QSize(100, 16));

    const auto music = withRole(QStringLiteral("progressbar.music.player"));
    // A music player bar is as high as its own picture (6), even with taller contents and a
    // visible text.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 20), music.get()), QSize(100, 6));

    // The phased bar of the common style counts this style's spacing of 7.
    const auto phased = withRole(QStringLiteral("progressbar.phased"));
    option.textVisible = false;
    // The phased bar's height here is only the spacing of 7, with the contents height of 2 not
    // counted.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), phased.get()), QSize(100, 7));

    const auto videos = withRole(QStringLiteral("progressbar.videos"));
    const auto plain = withRole(QString());
    const QSize common = m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), plain.get());
    // A "progressbar.videos" bar is the role-less size made at least 33 high, the height of the
    // VideoPlayer background picture.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ProgressBar, &option, QSize(100, 2), videos.get()),
             common.expandedTo(QSize(0, 33)));
}

void tst_MarlStyleMetrics::menuSizes()
{
    const auto combo = withRole(QStringLiteral("menu.combobox"));
    const auto plain = withRole(QString());
    QStyleOptionMenuItem item;
    item.fontMetrics = QFontMetrics(QApplication::font());
    item.text = QStringLiteral("Deutsch");
    item.menuItemType = QStyleOptionMenuItem::Normal;
    // Without an option, a menu item also gets the invalid size (-1, -1).
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_MenuItem, nullptr, QSize(50, 20), combo.get()), QSize(-1, -1));
    const QSize itemSize = m_style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(50, 20), plain.get());
    // A normal item in the combo box menu measures the same as one in a menu without a role.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(50, 20), combo.get()), itemSize);
    combo->resize(120, 30);
    // The subMenu property makes the item's width follow the widget's width: a 120-pixel widget
    // gives 120 - 13 = 107. The height stays the ordinary item's height.
    combo->setProperty("subMenu", true);
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(50, 20), combo.get()),
             QSize(120 - 13, itemSize.height()));
    item.menuItemType = QStyleOptionMenuItem::Separator;
    // A separator in the combo box menu is one pixel high.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(50, 20), combo.get()).height(), 1);

    // A menu bar is at least as high as the main title bar.
    const CMarlCommonStyle common(m_root);
    const QStyleOptionMenuItem bar;
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_MenuBar, &bar, QSize(10, 5), plain.get()),
             common.sizeFromContents(QStyle::CT_MenuBar, &bar, QSize(10, 5)).expandedTo(QSize(22, 22)));
    const QSize wide = common.sizeFromContents(QStyle::CT_MenuBar, &bar, QSize(300, 30));
    // A menu bar already larger than 22 in both directions keeps the common style's size.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_MenuBar, &bar, QSize(300, 30), plain.get()), wide);

    // A menu gets two more pixels of height; one whose size is only its
    // panel (a single pixel with a panel width of 1) is no size at all.
    const QStyleOption menu;
    const QSize menuSize = common.sizeFromContents(QStyle::CT_Menu, &menu, QSize(80, 40));
    // A menu with contents gets exactly 2 pixels more height than the common style gives it.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_Menu, &menu, QSize(80, 40), plain.get()), menuSize + QSize(0, 2));
    // The common style returns 1 × 1 for contents of 1 × 1. This style turns that single pixel of
    // panel into (0, 0), and an empty menu stays at (0, 0).
    QCOMPARE(common.sizeFromContents(QStyle::CT_Menu, &menu, QSize(1, 1)), QSize(1, 1));
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_Menu, &menu, QSize(1, 1), plain.get()), QSize(0, 0));
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_Menu, &menu, QSize(0, 0), plain.get()), QSize(0, 0));
}

void tst_MarlStyleMetrics::otherSizes()
{
    const auto textField = withRole(QStringLiteral("lineedit.textfield"));
    const QStyleOptionFrame frame;
    // A "lineedit.textfield" keeps the width of 90 but has a fixed height of 21, ignoring the
    // contents height of 40.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(90, 40), textField.get()), QSize(90, 21));

    const auto view = withRole(QStringLiteral("itemlist.view"));
    const auto plain = withRole(QString());
    QStyleOptionViewItem item;
    item.text = QStringLiteral("Codecs");
    item.features = QStyleOptionViewItem::HasDisplay;
    item.fontMetrics = QFontMetrics(QApplication::font());
    item.font = QApplication::font();
    const QSize common = m_style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), plain.get());
    // An "itemlist.view" item is 23 wider and 8 higher than the same item without a role.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), view.get()), common + QSize(23, 8));

    QStyleOptionButton download = buttonOption(QStringLiteral("Download"));
    // The download button measures the option's text with the centred-text size from its font
    // metrics, then adds 26 × 13. The contents size passed in is empty and is not used.
    QCOMPARE(m_style->sizeFromContents(CT_MarlDownloadButton, &download, QSize()),
             download.fontMetrics.size(Qt::AlignCenter, download.text) + QSize(26, 13));
    // Without an option, the download button also gets the invalid size.
    QCOMPARE(m_style->sizeFromContents(CT_MarlDownloadButton, nullptr, QSize()), QSize(-1, -1));

    // Text buttons measure their own text.
    const auto syncAll = withRole(QStringLiteral("button.syncall"));
    const QStyleOptionButton sync = buttonOption(QStringLiteral("Sync all"));
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, &sync, QSize(1, 1), syncAll.get()),
             sync.fontMetrics.boundingRect(sync.text).size() + QSize(14, 6));
    const QStyleOptionButton noText = buttonOption(QString());
    // With no text, the size is 28 × 6. With no option at all, it is the invalid size.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, &noText, QSize(1, 1), syncAll.get()), QSize(28, 6));
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, nullptr, QSize(1, 1), syncAll.get()), QSize(-1, -1));

    const auto downloadMap = withRole(QStringLiteral("button.downloadmap"));
    const QStyleOptionButton longText = buttonOption(QStringLiteral("Download the map of the whole region"));
    // For "button.downloadmap", the width is the text's horizontal advance plus 18. The height is
    // the font height plus 6, but never less than DownloadButton_normal.png's height of 26.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, &longText, QSize(1, 1), downloadMap.get()),
             QSize(longText.fontMetrics.horizontalAdvance(longText.text) + 18,
                   std::max(longText.fontMetrics.height() + 6, 26)));
    // With no text, the size is exactly the download button picture, 70 × 26.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, &noText, QSize(1, 1), downloadMap.get()), QSize(70, 26));

    // A dashboard button with a large font grows by 2 more.
    const auto dashboard = withRole(QStringLiteral("button.dashboard"));
    QStyleOptionButton large = buttonOption(QStringLiteral("Home"));
    QFont font = QApplication::font();
    font.setPixelSize(40);
    large.fontMetrics = QFontMetrics(font);
    // This is a precondition of the next check: the font must be large enough that its height
    // minus 8 exceeds 20. Otherwise the row would not reach the large-font case it means to test.
    QVERIFY(large.fontMetrics.height() - 8 > 20);
    // The result is 60 × 30, where the same contents with the default font gave 60 × 28 in
    // buttonSize. The large font adds 2 to the height.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, &large, QSize(50, 20), dashboard.get()), QSize(60, 30));
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, nullptr, QSize(50, 20), dashboard.get()), QSize(-1, -1));

    const auto videos = withRole(QStringLiteral("button.videos.left"));
    const QSize commonButton = m_style->sizeFromContents(QStyle::CT_PushButton, &sync, QSize(10, 10), plain.get());
    // A "button.videos.left" button is the role-less button size raised to at least the
    // VideoPlayer picture's height of 33.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_PushButton, &sync, QSize(10, 10), videos.get()),
             commonButton.expandedTo(QSize(0, 33)));
}

// --- Sub-element rectangles --------------------------------------------------

void tst_MarlStyleMetrics::buttonRects_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QRect>("expected");
    // Option rectangle (0, 0) to (99, 39).
    const int contents = QStyle::SE_PushButtonContents;
    // In English, a gradient button's contents keep 15 pixels inside each side, 5 at the top and 7
    // at the bottom (39 - 32).
    QTest::newRow("gradient") << contents << "button.gradient.Positive" << "eng"
                              << QRect(QPoint(15, 5), QPoint(84, 32));
    // In Arabic, the horizontal insets are unchanged, but the top inset is 0 and the bottom inset
    // is 1.
    QTest::newRow("gradient arabic") << contents << "button.gradient.Positive" << "ara"
                                     << QRect(QPoint(15, 0), QPoint(84, 38));
    // The focus rectangle of a gradient button is (6, 7) to (93, 32).
    QTest::newRow("gradient focus") << int(QStyle::SE_PushButtonFocusRect) << "button.gradient.Negative" << "eng"
                                    << QRect(QPoint(6, 7), QPoint(93, 32));
}

void tst_MarlStyleMetrics::buttonRects()
{
    QFETCH(int, element);
    QFETCH(QString, role);
    QFETCH(QString, language);
    QFETCH(QRect, expected);
    // Each row builds a style for its language, because that is the only way the Arabic row can
    // differ.
    const auto style = makeStyle(language);
    const auto button = withRole<QPushButton>(role);
    const QStyleOptionButton option = buttonOption(QStringLiteral("Next"));
    QCOMPARE(style->subElementRect(QStyle::SubElement(element), &option, button.get()), expected);
}

// The checked indicator picture, centred vertically at the leading edge.
void tst_MarlStyleMetrics::indicatorRects_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QRect>("expected");
    const int check = QStyle::SE_CheckBoxIndicator;
    const int radio = QStyle::SE_RadioButtonIndicator;
    // Centred on a height of 30: top 15 less half the picture's height.
    QTest::newRow("check box") << check << "checkbox" << false << QRect(0, 8, 13, 15);
    // Right to left, the indicator sits at the trailing edge: 100 - 13 = 87.
    QTest::newRow("check box rtl") << check << "checkbox" << true << QRect(87, 8, 13, 15);
    // The special picture is 18 high, giving a top of 15 - 9 = 6. The role-less check box uses the
    // ordinary picture, like "checkbox".
    QTest::newRow("special") << check << "checkbox.special" << false << QRect(0, 6, 16, 18);
    QTest::newRow("plain check box") << check << QString() << false << QRect(0, 8, 13, 15);
    // Radio tops are 15 - 20 / 2 = 5 for the RadioButton picture and 15 - 23 / 2 = 4 for the V2
    // picture. Right to left with no role, the V2 indicator starts at 100 - 21 = 79.
    QTest::newRow("radio") << radio << "radiobutton" << false << QRect(0, 5, 19, 20);
    QTest::newRow("radio v2") << radio << "radiobutton.conflict" << false << QRect(0, 4, 21, 23);
    QTest::newRow("radio v2 rtl") << radio << QString() << true << QRect(79, 4, 21, 23);
}

void tst_MarlStyleMetrics::indicatorRects()
{
    QFETCH(int, element);
    QFETCH(QString, role);
    QFETCH(bool, rightToLeft);
    QFETCH(QRect, expected);
    const auto widget = withRole(role);
    QStyleOptionButton option = buttonOption(QStringLiteral("Agree"), QRect(0, 0, 100, 30));
    // The direction is taken from the option; the widget's own layout direction is never changed.
    option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    QCOMPARE(m_style->subElementRect(QStyle::SubElement(element), &option, widget.get()), expected);
}

void tst_MarlStyleMetrics::checkContentsRects()
{
    const auto checkBox = withRole(QStringLiteral("checkbox"));
    const auto radio = withRole(QStringLiteral("radiobutton"));
    QStyleOptionButton option = buttonOption(QStringLiteral("Agree"), QRect(0, 0, 100, 30));
    option.iconSize = QSize(16, 16);
    // Left edge after the spacing of 12 and the indicator.
    QCOMPARE(m_style->subElementRect(QStyle::SE_CheckBoxContents, &option, checkBox.get()), QRect(12 + 13, 7, 16, 16));
    QCOMPARE(m_style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio.get()), QRect(12 + 19, 7, 16, 16));
    option.direction = Qt::RightToLeft;
    QCOMPARE(m_style->subElementRect(QStyle::SE_CheckBoxContents, &option, checkBox.get()),
             QRect(100 - 25 - 16, 7, 16, 16));

    // The focus rectangle surrounds the contents only when there is an icon.
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    // The Windows style's focus-frame margins are the amounts the expected focus rectangles grow
    // by.
    const int h = windows->pixelMetric(QStyle::PM_FocusFrameHMargin);
    const int v = windows->pixelMetric(QStyle::PM_FocusFrameVMargin);
    option.direction = Qt::LeftToRight;
    const auto plain = withRole(QString());
    QCOMPARE(m_style->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, checkBox.get()),
             m_style->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, plain.get()));
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    option.icon = QIcon(icon);
    // Once there is an icon, the focus rectangle is the contents box from above, (25, 7, 16, 16)
    // or (31, 7, 16, 16) for the radio button, grown by the Windows margins on every side.
    QCOMPARE(m_style->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, checkBox.get()),
             QRect(25, 7, 16, 16).adjusted(-h, -v, h, v));
    QCOMPARE(m_style->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, radio.get()),
             QRect(31, 7, 16, 16).adjusted(-h, -v, h, v));

    // The whole button is clickable.
    QCOMPARE(m_style->subElementRect(QStyle::SE_CheckBoxClickRect, &option, checkBox.get()), option.rect);
    QCOMPARE(m_style->subElementRect(QStyle::SE_RadioButtonClickRect, &option, radio.get()), option.rect);
}

void tst_MarlStyleMetrics::progressBarContents()
{
    const auto bar = withRole(QStringLiteral("progressbar"));
    QStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 200, 31);
    // The contents band is 11 high and placed 5 above the centre. For a height of 31, the centre
    // is 31 / 2 = 15 in integer division, so the top is 10.
    QCOMPARE(m_style->subElementRect(QStyle::SE_ProgressBarContents, &option, bar.get()),
             QRect(0, 15 - 5, 200, 11));
    option.rect = QRect(4, 10, 200, 40);
    // The rectangle's own top counts: 10 + 40 / 2 - 5 = 25. The left edge and width follow the
    // option.
    QCOMPARE(m_style->subElementRect(QStyle::SE_ProgressBarContents, &option, bar.get()), QRect(4, 10 + 20 - 5, 200, 11));
    // Any other bar has no contents rectangle of its own.
    const auto phased = withRole(QStringLiteral("progressbar.phased"));
    // A phased bar gets an empty rectangle. So does a plain bar given an option that is not a
    // progress bar option.
    QCOMPARE(m_style->subElementRect(QStyle::SE_ProgressBarContents, &option, phased.get()), QRect());
    const QStyleOption plain;
    QCOMPARE(m_style->subElementRect(QStyle::SE_ProgressBarContents, &plain, bar.get()), QRect());
}

void tst_MarlStyleMetrics::itemViewRects()
{
    const auto view = withRole(QStringLiteral("itemlist.view"));
    const auto plain = withRole(QString());
    QStyleOptionViewItem item;
    item.rect = QRect(0, 0, 200, 40);
    item.features = QStyleOptionViewItem::HasDisplay;
    item.text = QStringLiteral("Codecs");
    item.fontMetrics = QFontMetrics(QApplication::font());
    // Without the HasCheckIndicator feature, the view's check rectangle is empty.
    QCOMPARE(m_style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, view.get()), QRect());
    const QRect text = m_style->subElementRect(QStyle::SE_ItemViewItemText, &item, plain.get());
    // In an "itemlist.view", the text is narrowed by 10 on the left and 9 on the right compared
    // with a view without a role.
    QCOMPARE(m_style->subElementRect(QStyle::SE_ItemViewItemText, &item, view.get()), text.adjusted(10, 0, -9, 0));

    item.features |= QStyleOptionViewItem::HasCheckIndicator;
    // The check indicator is the check box picture (13 × 15) placed 10 from the left and centred
    // vertically: 40 / 2 - 15 / 2 = 13.
    QCOMPARE(m_style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, view.get()), QRect(10, 20 - 7, 13, 15));
    const QRect checkedText = m_style->subElementRect(QStyle::SE_ItemViewItemText, &item, plain.get());
    // With a check indicator, the text moves 20 in on the left instead of 10.
    QCOMPARE(m_style->subElementRect(QStyle::SE_ItemViewItemText, &item, view.get()),
             checkedText.adjusted(20, 0, -9, 0));

    const auto popup = withRole(QStringLiteral("listpopup.view"));
    QCOMPARE(m_style->subElementRect(QStyle::SE_ItemViewItemText, &item, popup.get()),
             QRect(QPoint(3, 0), QPoint(196, 39)));
}

void tst_MarlStyleMetrics::lineEditContents_data()
{
    QTest::addColumn<bool>("filterLook");
    QTest::addColumn<bool>("iconButton");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QRect>("expected");
    // Option rectangle (0, 0, 200, 30); the search icon is 14 wide, the
    // icon button's icon 20.
    QTest::newRow("plain") << false << false << false << QRect(QPoint(7, 0), QPoint(192, 29));
    // The filter look moves the left edge past the search icon, 14 wide, plus 8: 14 + 8 = 22.
    QTest::newRow("filter look") << true << false << false << QRect(QPoint(14 + 8, 0), QPoint(192, 29));
    // A visible icon button takes 28 from the right edge: 199 - 28 = 171.
    QTest::newRow("icon button") << false << true << false << QRect(QPoint(7, 0), QPoint(199 - 28, 29));
    // Right to left, both insets are mirrored: the button's 28 moves to the left, and the filter
    // look's 22 moves to the right.
    QTest::newRow("both, right to left") << true << true << true << QRect(QPoint(28, 0), QPoint(199 - 22, 29));
}

void tst_MarlStyleMetrics::lineEditContents()
{
    QFETCH(bool, filterLook);
    QFETCH(bool, iconButton);
    QFETCH(bool, rightToLeft);
    QFETCH(QRect, expected);
    const auto editor = withRole(QStringLiteral("lineeditor"));
    editor->setProperty("filterLook", filterLook);
    // The editor's icon property is an empty QIcon; only its iconSize (20 × 20) enters the
    // measurements.
    editor->setProperty("icon", QIcon());
    editor->setProperty("iconSize", QSize(20, 20));
    // The child button is owned by the editor and deleted with it. The test changes only whether
    // it is visible.
    auto *button = new QPushButton(editor.get());
    button->setVisible(iconButton);
    QStyleOptionFrame option;
    option.rect = QRect(0, 0, 200, 30);
    option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    QCOMPARE(m_style->subElementRect(QStyle::SE_LineEditContents, &option, editor.get()), expected);
}

void tst_MarlStyleMetrics::frameRects()
{
    // The frame's contents reach one pixel into the frame of width 2.
    QStyleOptionFrame frame;
    frame.rect = QRect(0, 0, 100, 50);
    const auto plain = withRole(QString());
    // With a frame width of 2, the contents are inset by only 1 on each side: 100 × 50 becomes (1,
    // 1, 98, 48).
    QCOMPARE(m_style->subElementRect(QStyle::SE_FrameContents, &frame, plain.get()), QRect(1, 1, 98, 48));

    const auto list = withRole(QStringLiteral("listwidget"));
    const QRect shaped = m_style->subElementRect(QStyle::SE_ShapedFrameContents, &frame, plain.get());
    // A "listwidget" lowers the top of the shaped frame's contents by 4 and leaves the other edges
    // as they are.
    QCOMPARE(m_style->subElementRect(QStyle::SE_ShapedFrameContents, &frame, list.get()), shaped.adjusted(0, 4, 0, 0));
}

void tst_MarlStyleMetrics::customRects()
{
    QStyleOption option;
    option.rect = QRect(10, 20, 100, 50);
    // From (10, 20) to (109, 69), the inset rectangle moves the left and right edges in by 11, the
    // top down by 8 and the bottom up by 10. The bottom-trimmed rectangle only takes 2 off the
    // bottom.
    QCOMPARE(m_style->subElementRect(SE_MarlInsetContentsRect, &option), QRect(QPoint(21, 28), QPoint(98, 59)));
    QCOMPARE(m_style->subElementRect(SE_MarlBottomTrimmedRect, &option), QRect(QPoint(10, 20), QPoint(109, 67)));
    // Without an option, the inset rectangle is empty.
    QCOMPARE(m_style->subElementRect(SE_MarlInsetContentsRect, nullptr), QRect());

    // The delete icon of an item-list row: 10 pixels inside the trailing
    // edge, centred vertically; only a row that shows it has one.
    CMarlStyleOptionItemListRow row;
    row.rect = QRect(0, 0, 200, 40);
    QCOMPARE(m_style->subElementRect(SE_MarlItemDeleteIconRect, &row), QRect());
    row.deleteIconShown = true;
    // The delete icon is 12 × 12. Its left edge is 199 - 10 - 11 = 178, so the right edge lies 10
    // inside the row's last column at 199. It is centred vertically: (40 - 12) / 2 = 14.
    QCOMPARE(m_style->subElementRect(SE_MarlItemDeleteIconRect, &row), QRect(199 - 10 - 11, 14, 12, 12));
    row.direction = Qt::RightToLeft;
    // Right to left, the icon moves to 10 from the left edge.
    QCOMPARE(m_style->subElementRect(SE_MarlItemDeleteIconRect, &row), QRect(10, 14, 12, 12));
    QStyleOptionViewItem plainRow;
    plainRow.rect = row.rect;
    // A view item option with the same rectangle is not the item-list row type, so it gets no
    // rectangle.
    QCOMPARE(m_style->subElementRect(SE_MarlItemDeleteIconRect, &plainRow), QRect());
}

// --- Style hints -------------------------------------------------------------

void tst_MarlStyleMetrics::plainHints()
{
    QCOMPARE(m_style->styleHint(QStyle::SH_EtchDisabledText), 0);
    // Underlines only while the keyboard asks for them, as on Windows.
    QCOMPARE(m_style->styleHint(QStyle::SH_UnderlineShortcut), 0);
    // The tooltip label opacity is 235.
    QCOMPARE(m_style->styleHint(QStyle::SH_ToolTipLabel_Opacity), 235);
    // The colour hints return an int that is read as a QRgb, including its alpha byte.
    QCOMPARE(QRgb(m_style->styleHint(SH_MarlLightColor)), qRgb(131, 131, 131));
    QCOMPARE(QRgb(m_style->styleHint(SH_MarlPaleGreenColor)), QRgb(0xffdaeed6));
    QCOMPARE(QRgb(m_style->styleHint(SH_MarlPaleGrayColor)), QRgb(0xfff2f2f2));
}

// Tips and pop-ups ask whether translucent windows blend; the style answers
// what the shadow windows go by. The offscreen platform blends (its windows
// are images).
void tst_MarlStyleMetrics::translucentWindowsAsTheShadowsSeeThem()
{
    // This is a precondition: the expectations below hold for the offscreen platform, so the test
    // stops if another platform is active.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    // The style must agree with CMarlShadowFrame's answer: translucency composites, and the hint
    // answers 1.
    QVERIFY(CMarlShadowFrame::translucencyComposites());
    QCOMPARE(m_style->styleHint(SH_MarlTranslucentWindows), 1);
    QLabel tip;
    // Passing a tooltip label as the widget gives the same answer as passing no widget.
    QCOMPARE(m_style->styleHint(SH_MarlTranslucentWindows, nullptr, &tip), 1);
    // A style that does not know the value: tips are opaque.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // Fusion does not know this hint value and answers 0.
    QCOMPARE(fusion->styleHint(SH_MarlTranslucentWindows, nullptr, &tip), 0);
}

void tst_MarlStyleMetrics::lineEditIconMargins()
{
    const auto iconized = withRole(QStringLiteral("lineedit.iconized"));
    CMarlStyleHintReturnMargins margins;
    // For a "lineedit.iconized" widget, the hint returns 1 and fills the margins record with 3 on
    // every side.
    QCOMPARE(m_style->styleHint(SH_MarlLineEditIconMargins, nullptr, iconized.get(), &margins), 1);
    QCOMPARE(QMargins(margins.left, margins.top, margins.right, margins.bottom), QMargins(3, 3, 3, 3));

    const auto other = withRole(QStringLiteral("lineeditor"));
    CMarlStyleHintReturnMargins untouched;
    untouched.left = 9;
    // For another role, the hint returns 0 and leaves the record untouched: left is still 9
    // afterwards.
    QCOMPARE(m_style->styleHint(SH_MarlLineEditIconMargins, nullptr, other.get(), &untouched), 0);
    QCOMPARE(untouched.left, 9);
    // Even the iconized role answers 0 when there is no record to fill.
    QCOMPARE(m_style->styleHint(SH_MarlLineEditIconMargins, nullptr, iconized.get(), nullptr), 0);
}

void tst_MarlStyleMetrics::windowMask_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Rectangle (0, 0) to (399, 299).
    QTest::newRow("dialog top row") << "window.dialog" << 0 << 6 << 399;
    // A dialog's top-left corner is cut in steps (6, 4, 2, 1 on rows 0, 1, 3 and 5) and is square
    // from row 6. The top-right corner is not cut: every row here ends at 399.
    QTest::newRow("dialog row 1") << "window.dialog" << 1 << 4 << 399;
    QTest::newRow("dialog row 3") << "window.dialog" << 3 << 2 << 399;
    QTest::newRow("dialog row 5") << "window.dialog" << 5 << 1 << 399;
    QTest::newRow("dialog row 6") << "window.dialog" << 6 << 0 << 399;
    QTest::newRow("dialog row 293") << "window.dialog" << 293 << 0 << 399;
    // The bottom corners of a dialog are cut on both sides, 6 pixels deep on the last row: 6 to
    // 393.
    QTest::newRow("dialog row 294") << "window.dialog" << 294 << 1 << 398;
    QTest::newRow("dialog row 297") << "window.dialog" << 297 << 3 << 396;
    QTest::newRow("dialog bottom row") << "window.dialog" << 299 << 6 << 393;
    // A secondary window's top and bottom rows match the dialog's.
    QTest::newRow("secondary top row") << "window.secondary" << 0 << 6 << 399;
    QTest::newRow("secondary bottom row") << "window.secondary" << 299 << 6 << 393;
    // A main window cuts smaller corners: 4 pixels on rows 0 and 299, square from row 4. Its
    // bottom right is cut too, its top right is not.
    QTest::newRow("main top row") << "window.main" << 0 << 4 << 399;
    QTest::newRow("main row 1") << "window.main" << 1 << 2 << 399;
    QTest::newRow("main row 3") << "window.main" << 3 << 1 << 399;
    QTest::newRow("main row 4") << "window.main" << 4 << 0 << 399;
    QTest::newRow("main row 295") << "window.main" << 295 << 0 << 399;
    QTest::newRow("main row 296") << "window.main" << 296 << 1 << 398;
    QTest::newRow("main row 298") << "window.main" << 298 << 2 << 397;
    QTest::newRow("main bottom row") << "window.main" << 299 << 4 << 395;
    // An item list is cut symmetrically at all four corners, 3 pixels on the first and last rows.
    QTest::newRow("item list top row") << "itemlist" << 0 << 3 << 396;
    QTest::newRow("item list row 2") << "itemlist" << 2 << 1 << 398;
    QTest::newRow("item list row 3") << "itemlist" << 3 << 0 << 399;
    QTest::newRow("item list row 297") << "itemlist" << 297 << 1 << 398;
    QTest::newRow("item list bottom row") << "itemlist" << 299 << 3 << 396;
    // A dynamic gradient has a square top but a bottom cut 9 pixels deep, starting at row 291.
    QTest::newRow("gradient top row") << "gradient.dynamic" << 0 << 0 << 399;
    QTest::newRow("gradient row 290") << "gradient.dynamic" << 290 << 0 << 399;
    QTest::newRow("gradient row 291") << "gradient.dynamic" << 291 << 1 << 398;
    QTest::newRow("gradient row 294") << "gradient.dynamic" << 294 << 2 << 397;
    QTest::newRow("gradient row 298") << "gradient.dynamic" << 298 << 6 << 393;
    QTest::newRow("gradient bottom row") << "gradient.dynamic" << 299 << 9 << 390;
    // A list pop-up frame and the combo box menu keep square corners. A plain menu cuts its bottom
    // corners by up to 2 pixels.
    QTest::newRow("list pop-up top row") << "listpopup.view.frame" << 0 << 0 << 399;
    QTest::newRow("list pop-up bottom row") << "listpopup.view.frame" << 299 << 0 << 399;
    QTest::newRow("combo menu bottom row") << "menu.combobox" << 299 << 0 << 399;
    QTest::newRow("menu row 297") << "menu" << 297 << 0 << 399;
    QTest::newRow("menu row 298") << "menu" << 298 << 1 << 398;
    QTest::newRow("menu bottom row") << "menu" << 299 << 2 << 397;
}

void tst_MarlStyleMetrics::windowMask()
{
    QFETCH(QString, role);
    QFETCH(int, row);
    QFETCH(int, first);
    QFETCH(int, last);
    const auto window = withRole(role);
    QStyleOption option;
    option.rect = QRect(0, 0, 400, 300);
    QStyleHintReturnMask mask;
    // The hint answers 1 and fills the mask's region for the row's role.
    QCOMPARE(m_style->styleHint(QStyle::SH_WindowFrame_Mask, &option, window.get(), &mask), 1);
    QCOMPARE(rowSpan(mask.region, row, 400), std::make_pair(first, last));
    // Whatever the shape, the mask never reaches outside the option rectangle.
    QVERIFY(QRect(0, 0, 400, 300).contains(mask.region.boundingRect()));
}

// Roles that no mask rule names, and asks without a widget or without return
// data, get the toolkit's Windows style's answer.
void tst_MarlStyleMetrics::windowMaskFallsBack()
{
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    QStyleOption option;
    option.rect = QRect(0, 0, 400, 300);
    // These three roles (none, the main title bar, and the tooltip) all fall back to the Windows
    // style.
    for (const QString &role : {QString(), QStringLiteral("window.main.titleBar"), QStringLiteral("tooltip")}) {
        const auto window = withRole(role);
        QStyleHintReturnMask mask;
        QStyleHintReturnMask windowsMask;
        // Both the return value and the filled region must match the Windows style's.
        QCOMPARE(m_style->styleHint(QStyle::SH_WindowFrame_Mask, &option, window.get(), &mask),
                 windows->styleHint(QStyle::SH_WindowFrame_Mask, &option, window.get(), &windowsMask));
        QCOMPARE(mask.region, windowsMask.region);
    }
    const auto dialog = withRole(QStringLiteral("window.dialog"));
    // A mask rule's role asked without return data must also give the Windows answer.
    QCOMPARE(m_style->styleHint(QStyle::SH_WindowFrame_Mask, &option, dialog.get(), nullptr),
             windows->styleHint(QStyle::SH_WindowFrame_Mask, &option, dialog.get(), nullptr));
    QStyleHintReturnMask noWidget;
    QStyleHintReturnMask windowsNoWidget;
    // Without a widget, there is no role to match, so the Windows answer is given here as well.
    QCOMPARE(m_style->styleHint(QStyle::SH_WindowFrame_Mask, &option, nullptr, &noWidget),
             windows->styleHint(QStyle::SH_WindowFrame_Mask, &option, nullptr, &windowsNoWidget));
    QCOMPARE(noWidget.region, windowsNoWidget.region);
}

// A return record of another kind answers 0 and stays as it was.
void tst_MarlStyleMetrics::windowMaskOtherReturnData()
{
    const auto dialog = withRole(QStringLiteral("window.dialog"));
    QStyleOption option;
    option.rect = QRect(0, 0, 400, 300);
    QStyleHintReturnVariant variant;
    variant.variant = 42;
    // This holds both for the window frame mask and for the menu mask: the variant keeps its 42.
    QCOMPARE(m_style->styleHint(QStyle::SH_WindowFrame_Mask, &option, dialog.get(), &variant), 0);
    QCOMPARE(variant.variant, QVariant(42));
    QCOMPARE(m_style->styleHint(QStyle::SH_Menu_Mask, &option, dialog.get(), &variant), 0);
    QCOMPARE(variant.variant, QVariant(42));
}

void tst_MarlStyleMetrics::menuMask()
{
    QStyleOption option;
    option.rect = QRect(0, 0, 120, 80);
    QStyleHintReturnMask mask;
    // The menu mask needs no widget, so it is given even without one.
    QCOMPARE(m_style->styleHint(QStyle::SH_Menu_Mask, &option, nullptr, &mask), 1);
    // Only the last two rows of an 80-high menu are cut: row 78 spans 1..118 and row 79 spans
    // 2..117, while rows 0 to 77 are full.
    QCOMPARE(rowSpan(mask.region, 0, 120), std::make_pair(0, 119));
    QCOMPARE(rowSpan(mask.region, 77, 120), std::make_pair(0, 119));
    QCOMPARE(rowSpan(mask.region, 78, 120), std::make_pair(1, 118));
    QCOMPARE(rowSpan(mask.region, 79, 120), std::make_pair(2, 117));
    // Without return data, the menu mask answers 0.
    QCOMPARE(m_style->styleHint(QStyle::SH_Menu_Mask, &option, nullptr, nullptr), 0);
}

// QTEST_MAIN creates the QApplication that the widgets and the style need, then runs every private
// slot of the test class.
QTEST_MAIN(tst_MarlStyleMetrics)
#include "tst_marlstylemetrics.moc"
