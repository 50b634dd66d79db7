/*
 * Builds the concrete look on top of CMarlCommonStyle. The constructor loads the pictures from the
 * picture folder, builds three gradient-button families and registers standard pixmaps. It also
 * fills keyed tables of border widths and colours, which are read back through borderWidths and
 * colorTableEntry. applyPalette takes its colours from the colour table and serves both the
 * palette polish and standardPalette. A process-wide logical DPI override stands in for the
 * primary screen's DPI in dpiScaleFactor, and two helpers paint three-part slices and framed
 * gradients.
 */
#include "style/marlwindowsstyle.h"

#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSettings>

namespace {

// Logical DPI the pictures are drawn for.
constexpr qreal kBaseDpi = 96.0;
// Margin of an arrow tooltip's arrow from the panel's corner.
constexpr int kArrowMargin = 10;
// The gradient of a gradient button is inset from the target so that the
// frame picture's rounded outline covers its corners.
constexpr int kGradientInsetX = 5;
constexpr int kGradientInsetY = 6;
// Width of every side of the gradient frame picture when it is painted in nine parts.
constexpr int kGradientFrameBorder = 10;

// QSettings key read by readLanguage.
const char kLanguageKey[] = "Current Language";

} // namespace

CMarlWindowsStyle::CMarlWindowsStyle(const QString &resourceRoot)
    : CMarlCommonStyle(resourceRoot)
    , m_resourceRoot(resourceRoot)
{
    // The picture loaders resolve names through the base class's picture folder, which the base
    // constructor has already set from the root.
    loadPictures();
    buildGradientLooks();
    registerStandardPixmaps();
    fillBorderWidths();
    m_arrowMargin = kArrowMargin;
    // Fills the colour table that applyPalette reads.
    fillColorTable();
    readLanguage();
    // Five role names in the form styleRole returns, without its prefix.
    m_specialButtonRoles = {QStringLiteral("button.dashboard"), QStringLiteral("button.syncall"),
                            QStringLiteral("button.downloadmap"), QStringLiteral("button.videos.left"),
                            QStringLiteral("button.videos.middle")};
}

CMarlWindowsStyle::~CMarlWindowsStyle() = default;

// Every name is relative to the picture folder; a missing file leaves a null pixmap rather than
// failing, and painting a null pixmap draws nothing.
void CMarlWindowsStyle::loadPictures()
{
    static const char *const stateSuffixes[ScrollBarStates] = {"_normal.png", "_pressed.png", "_hover.png",
                                                               "_disabled.png"};
    // Fills ScrollBarStates consecutive slots starting at target, one per state suffix in order.
    auto loadStates = [this](QPixmap *target, const QString &stem) {
        for (int state = 0; state < ScrollBarStates; ++state)
            target[state] = loadPicture(stem + QLatin1String(stateSuffixes[state]));
    };
    loadStates(m_scrollBarBackgrounds, QStringLiteral("ScrollBar/Horizontal/Horizontal_Background"));
    // Each array holds blocks of ScrollBarStates pictures: horizontal first, vertical in the
    // second block.
    loadStates(m_scrollBarBackgrounds + ScrollBarStates, QStringLiteral("ScrollBar/Vertical/Vertical_Background"));
    loadStates(m_scrollBarSliders, QStringLiteral("ScrollBar/Horizontal/Horizontal_Slider"));
    loadStates(m_scrollBarSliders + ScrollBarStates, QStringLiteral("ScrollBar/Vertical/Vertical_Slider"));
    loadStates(m_scrollBarButtons, QStringLiteral("ScrollBar/Horizontal/Horizontal_Button_Left"));
    loadStates(m_scrollBarButtons + ScrollBarStates, QStringLiteral("ScrollBar/Horizontal/Horizontal_Button_Right"));
    // Button blocks run left, right, up, down; for example the up button's normal picture sits at
    // index 2 * ScrollBarStates.
    loadStates(m_scrollBarButtons + 2 * ScrollBarStates, QStringLiteral("ScrollBar/Vertical/Vertical_Button_Up"));
    loadStates(m_scrollBarButtons + 3 * ScrollBarStates, QStringLiteral("ScrollBar/Vertical/Vertical_Button_Down"));
    m_miniScrollBarSliders[0] = loadPicture(QStringLiteral("ScrollBar/Horizontal_Mini/slider.png"));
    m_miniScrollBarSliders[1] = loadPicture(QStringLiteral("ScrollBar/Vertical_Mini/slider.png"));
    m_miniScrollBarBackgrounds[0] = loadPicture(QStringLiteral("ScrollBar/Horizontal_Mini/background.png"));
    m_miniScrollBarBackgrounds[1] = loadPicture(QStringLiteral("ScrollBar/Vertical_Mini/background.png"));

    m_titleBarIcon = loadPicture(QStringLiteral("MainWindow/titleBarIcon.png"));
    m_toolBar = loadPicture(QStringLiteral("MainWindow/toolBar.png"));
    m_wizardTop = loadPicture(QStringLiteral("SecondaryWindow/WizardTop.png"));
    m_tabViewTop = loadPicture(QStringLiteral("SecondaryWindow/TabViewTop.png"));
    m_secondaryBottom = loadPicture(QStringLiteral("SecondaryWindow/Bottom.png"));
    for (const char *colour : {"Yellow", "Gray", "Blue", "Purple", "Green"}) {
        const QString name = QLatin1String(colour);
        // Keyed by the capitalised name with a lowercase file name: "Blue" loads
        // "Dialog/blue_top.png".
        m_dialogTops.insert(name, loadPicture(QStringLiteral("Dialog/%1_top.png").arg(name.toLower())));
    }
    m_mainFrameTop[0] = loadPicture(QStringLiteral("MainWindow/mainframeTopL.png"));
    m_mainFrameTop[1] = loadPicture(QStringLiteral("MainWindow/mainframeTopM.png"));
    m_mainFrameTop[2] = loadPicture(QStringLiteral("MainWindow/mainframeTopR.png"));
    m_mainFrameBottom[0] = loadPicture(QStringLiteral("MainWindow/mainframeBottomL.png"));
    m_mainFrameBottom[1] = loadPicture(QStringLiteral("MainWindow/mainframeBottomM.png"));
    m_mainFrameBottom[2] = loadPicture(QStringLiteral("MainWindow/mainframeBottomR.png"));
    m_sizeGrip = loadPicture(QStringLiteral("MainWindow/sizeGrip.png"));
    m_comboBox[0] = loadPicture(QStringLiteral("ComboBox/ComboBox_normal.png"));
    m_comboBox[1] = loadPicture(QStringLiteral("ComboBox/ComboBox_pressed.png"));
    m_comboBox[2] = loadPicture(QStringLiteral("ComboBox/ComboBox_hover.png"));
    m_listShadow = loadPicture(QStringLiteral("ComboBox/ListShadow.png"));
    m_mainFrameShadow = loadPicture(QStringLiteral("MainWindow/mainframe-shadow.png"));
    m_menu = loadPicture(QStringLiteral("Menu/menu.png"));
    m_menuHighlight = loadPicture(QStringLiteral("Menu/menu_highlight.png"));
    m_menuArrows[0] = loadPicture(QStringLiteral("Menu/arrow_to_right_normal.png"));
    m_menuArrows[1] = loadPicture(QStringLiteral("Menu/arrow_to_right_selected.png"));
    // Slot 2 shares slot 1's picture; no separate file is loaded for it.
    m_menuArrows[2] = m_menuArrows[1];
    m_menuArrows[3] = loadPicture(QStringLiteral("Menu/arrow_to_right_disabled.png"));
    m_menuButtonArrows[0] = loadPicture(QStringLiteral("MenuButton/arrow_down.png"));
    m_menuButtonArrows[1] = loadPicture(QStringLiteral("MenuButton/arrow_down_pressed.png"));
    for (int frame = 0; frame < 8; ++frame)
        m_waitFrames[frame] = loadPicture(QStringLiteral("WaitAnimation/progress%1.png").arg(frame));
    m_lineEditBorders[0] = loadPicture(QStringLiteral("LineEdit/border_active.png"));
    m_lineEditBorders[1] = loadPicture(QStringLiteral("LineEdit/border_active_in.png"));
    m_lineEditBorders[2] = loadPicture(QStringLiteral("LineEdit/filterBorder.png"));
    static const char *const progressNames[7] = {
        "ProgressBar/progbar_bg.png",         "ProgressBar/progbar_progress.png",
        "ProgressBar/progbar_busy_pattern.png", "ProgressBar/ProgressBarV2_bg.png",
        "ProgressBar/ProgressBarV2_fill.png", "ProgressBar/ProgressBarV2_fillcap.png",
        "ProgressBar/ProgressBarV2_busy.png"};
    // Indices follow the name list, from the background at 0 to the busy picture of the second
    // kind at 6.
    for (int i = 0; i < 7; ++i)
        m_progressBar[i] = loadPicture(QLatin1String(progressNames[i]));

    static const char *const indicatorSuffixes[6] = {"_unchecked_rollover.png", "_unchecked.png",
                                                     "_checked_rollover.png",   "_checked.png",
                                                     "_checked_disabled.png",   "_disabled.png"};
    // Six pictures per indicator kind, in the order of indicatorSuffixes.
    auto loadIndicators = [this](QPixmap *target, const QString &stem) {
        for (int i = 0; i < 6; ++i)
            target[i] = loadPicture(stem + QLatin1String(indicatorSuffixes[i]));
    };
    loadIndicators(m_checkBox, QStringLiteral("CheckBox/checkbox"));
    loadIndicators(m_checkBoxSpecial, QStringLiteral("CheckBoxSpecial/checkboxspecial"));
    loadIndicators(m_radioButton, QStringLiteral("RadioButton/radiobutton"));
    loadIndicators(m_radioButtonV2, QStringLiteral("RadioButtonV2/radiobutton"));

    m_actionToolTip[0] = loadPicture(QStringLiteral("ActionToolTip/ActionToolTip_Left.png"));
    m_actionToolTip[1] = loadPicture(QStringLiteral("ActionToolTip/ActionToolTip_Middle.png"));
    m_actionToolTip[2] = loadPicture(QStringLiteral("ActionToolTip/ActionToolTip_Right.png"));
    m_actionToolTip[3] = loadPicture(QStringLiteral("ActionToolTip/ActionToolTip_Pointer.png"));
    m_restoreArrow = loadPicture(QStringLiteral("RestoreToolTip/restore_arrow.png"));
    m_toolTip = loadPicture(QStringLiteral("ToolTip/ToolTip.png"));
    m_toolTipBackground = loadPicture(QStringLiteral("ToolTip/ToolTip_bg.png"));
    m_toolTipArrows[0] = loadPicture(QStringLiteral("ToolTip/ToolTip_Arrow_Up.png"));
    m_toolTipArrows[1] = loadPicture(QStringLiteral("ToolTip/ToolTip_Arrow_Down.png"));
    m_toolTipArrows[2] = loadPicture(QStringLiteral("ToolTip/ToolTip_Arrow_Right.png"));
    m_toolTipArrows[3] = loadPicture(QStringLiteral("ToolTip/ToolTip_Arrow_Left.png"));
    m_toolTipArrowed = loadPicture(QStringLiteral("ToolTip/ToolTip_Arrowed.png"));
    m_musicProgress[0] = loadPicture(QStringLiteral("Music/music_player_progress_bg.png"));
    m_musicProgress[1] = loadPicture(QStringLiteral("Music/music_player_progress_fill.png"));
    m_videoPlayer[0] = loadPicture(QStringLiteral("VideoPlayer/background_normal.png"));
    m_videoPlayer[1] = loadPicture(QStringLiteral("VideoPlayer/background_pressed.png"));
    m_videoPlayer[2] = loadPicture(QStringLiteral("VideoPlayer/background_hover.png"));

    m_toastBackground = loadPicture(QStringLiteral("Toast/Background.png"));
    m_paneHeader = loadPicture(QStringLiteral("Backgrounds/pane_header_bg.png"));
    m_infoStripe = loadPicture(QStringLiteral("Backgrounds/infostripe_bg.png"));
    m_carouselHandle = loadPicture(QStringLiteral("Splitters/carouselHandle.png"));
    m_hoverHandle = loadPicture(QStringLiteral("Splitters/hoverHandle.png"));
    m_bridgeBackground = loadPicture(QStringLiteral("Bridge/Bridge_mouseover_and_selected_bg.png"));
    m_verticalMakkara = loadPicture(QStringLiteral("Backgrounds/vertical_makkara.png"));
    m_textHighlightBubble = loadPicture(QStringLiteral("Backgrounds/textHighlightBubble.png"));
    m_recipientPopup = loadPicture(QStringLiteral("Backgrounds/recipient_popup.png"));
    m_homeBackground = loadPicture(QStringLiteral("Backgrounds/home_bg.png"));
    m_homeBackgroundHover = loadPicture(QStringLiteral("Backgrounds/home_bg_mouseover.png"));
    m_tabSelected = loadPicture(QStringLiteral("TabWidget/tab_selected.png"));
    m_tabUnselected = loadPicture(QStringLiteral("TabWidget/tab_unselected.png"));

    static const char *const sliderSuffixes[4] = {"_normal.png", "_pressed.png", "_hover.png", "_disabled.png"};
    for (int i = 0; i < 4; ++i) {
        m_sliderHandle[i] = loadPicture(QStringLiteral("Slider/Handle") + QLatin1String(sliderSuffixes[i]));
        m_sliderGroove[i] = loadPicture(QStringLiteral("Slider/Groove") + QLatin1String(sliderSuffixes[i]));
    }
    m_sliderGrooveFill = loadPicture(QStringLiteral("Slider/Groove_fill.png"));
    static const char *const buttonSuffixes[3] = {"_normal.png", "_pressed.png", "_hover.png"};
    // Three states per button, in the order of buttonSuffixes.
    for (int i = 0; i < 3; ++i) {
        m_sync[i] = loadPicture(QStringLiteral("SyncButton/sync") + QLatin1String(buttonSuffixes[i]));
        m_smallSync[i] = loadPicture(QStringLiteral("SyncButton/smallsync") + QLatin1String(buttonSuffixes[i]));
        m_downloadButton[i] = loadPicture(QStringLiteral("Buttons/DownloadButton") + QLatin1String(buttonSuffixes[i]));
    }
    m_splashBackground = loadPicture(QStringLiteral("SplashWidget/splashWidgetBackground.png"));
    m_splashLogo = loadPicture(QStringLiteral("SplashWidget/splashLogo.png"));
}

void CMarlWindowsStyle::buildGradientLooks()
{
    static const char *const stateNames[GradientStateCount] = {"normal", "pressed", "hover", "disabled"};
    auto fill = [this](GradientButtonLook *looks, const char *kind, const QColor &top, const QColor &bottom) {
        const QColor faded[2] = {QColor(top.red(), top.green(), top.blue(), 102),
                                 QColor(bottom.red(), bottom.green(), bottom.blue(), 102)};
        // Normal and hover use the same colours, pressed reverses top and bottom, and disabled
        // keeps the normal order at alpha 102, that is 40 percent.
        const QColor colours[GradientStateCount][2] = {{top, bottom}, {bottom, top}, {top, bottom}, {faded[0], faded[1]}};
        for (int state = 0; state < GradientStateCount; ++state) {
            // For example, the pressed black look loads "GradientButton/Black_pressed.png".
            looks[state].pixmap = loadPicture(QStringLiteral("GradientButton/%1_%2.png")
                                                  .arg(QLatin1String(kind), QLatin1String(stateNames[state])));
            looks[state].topColor = colours[state][0];
            looks[state].bottomColor = colours[state][1];
        }
    };
    fill(m_blackLooks, "Black", QColor(138, 138, 138), QColor(67, 67, 67));
    fill(m_whiteLooks, "White", QColor(255, 255, 255), QColor(225, 225, 225));
    // The toolbar family shares the white colours and differs only in its pictures.
    fill(m_toolbarLooks, "Toolbar", QColor(255, 255, 255), QColor(225, 225, 225));
}

void CMarlWindowsStyle::fillBorderWidths()
{
    const BorderWidths widths[12] = {
        {18, 10, 18, 32}, // main-window and top-level shadow
        {12, 0, 25, 0},   // combo-box frames
        {7, 6, 7, 11},    // combo-box list shadow
        {12, 10, 12, 10}, // sync button
        {35, 0, 20, 0},   // restore tooltip
        {14, 0, 14, 0},   // small sync button
        {9, 5, 8, 11},    // tooltip
        {20, 18, 22, 22}, // arrowed tooltip
        {10, 6, 10, 8},   // line-edit borders
        {9, 9, 9, 9},     // download button
        {18, 10, 18, 32}, // menu
        {0, 0, 0, 0},     // video-player background
    };
    // The key is the position in the list, so the comments above name keys 0 to 11.
    for (int key = 0; key < 12; ++key)
        m_borderWidths.insert(key, widths[key]);
}

void CMarlWindowsStyle::fillColorTable()
{
    const QColor colours[20] = {
        QColor(255, 255, 255), QColor(187, 188, 186), QColor(248, 248, 248), QColor(156, 156, 156),
        QColor(170, 221, 255), QColor(255, 238, 17),  QColor(68, 170, 51),   QColor(187, 0, 136),
        QColor(0, 0, 119),     QColor(221, 221, 221), QColor(186, 186, 186), QColor(99, 99, 99),
        QColor(92, 156, 42),   QColor(222, 222, 223), QColor(247, 247, 247), QColor(131, 131, 131),
        QColor(51, 51, 51),    QColor(167, 167, 167), QColor(235, 235, 236), QColor(169, 169, 169),
    };
    // Keys 0 to 19 follow the list order.
    for (int key = 0; key < 20; ++key)
        m_colorTable.insert(key, colours[key]);
}

void CMarlWindowsStyle::readLanguage()
{
    const QSettings settings;
    const QString key = QLatin1String(kLanguageKey);
    // When the key is absent, m_language keeps the value it already had.
    if (settings.contains(key))
        m_language = settings.value(key).toString();
    // The five codes listed give script class 2 and "ara" gives 1; any other value gives 0.
    if (m_language == QLatin1String("chi-hk") || m_language == QLatin1String("chi-sc")
        || m_language == QLatin1String("chi-tc") || m_language == QLatin1String("jpn")
        || m_language == QLatin1String("tha"))
        m_scriptClass = 2;
    else if (m_language == QLatin1String("ara"))
        m_scriptClass = 1;
    else
        m_scriptClass = 0;
}

QColor CMarlWindowsStyle::colorTableEntry(int key) const
{
    // An unknown key gives a default QColor, which is invalid.
    return m_colorTable.value(key);
}

CMarlWindowsStyle::BorderWidths CMarlWindowsStyle::borderWidths(int key) const
{
    // An unknown key gives a default-constructed BorderWidths.
    return m_borderWidths.value(key);
}

namespace {
// Logical DPI that replaces the screen's; invalid while the screen answers.
QSizeF &logicalDpiOverride()
{
    // A default QSizeF is invalid, so the screen's DPI is used until an override is set; setting
    // QSizeF() again hands control back to the screen.
    static QSizeF dpi;
    return dpi;
}
} // namespace

void CMarlWindowsStyle::setLogicalDpiOverride(const QSizeF &dpi)
{
    logicalDpiOverride() = dpi;
}

qreal CMarlWindowsStyle::dpiScaleFactor()
{
    qreal horizontal = logicalDpiOverride().width();
    qreal vertical = logicalDpiOverride().height();
    if (!logicalDpiOverride().isValid()) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 1.0;
        horizontal = screen->logicalDotsPerInchX();
        vertical = screen->logicalDotsPerInchY();
    }
    // Only the vertical DPI sets the factor, and only above 96: 144 gives 1.5, horizontal 96 with
    // vertical 120 gives 1.25, and horizontal 120 with vertical 96 gives 1.0. Lower DPI never
    // scales down, and a missing screen gives 1.0.
    if (horizontal > kBaseDpi || vertical > kBaseDpi)
        return vertical / kBaseDpi;
    return 1.0;
}

void CMarlWindowsStyle::polish(QPalette &palette)
{
    // The base style polishes first, so the widget set's colours override what it set.
    CMarlCommonStyle::polish(palette);
    applyPalette(palette);
}

// The toolkit 6 builds the application's palette from the style's standard
// palette and lets a palette set on the application win over what the
// style's palette polish adds. The standard palette therefore carries the
// widget set's colours itself, so the application ends up with them whether
// or not the caller sets the standard palette on it.
QPalette CMarlWindowsStyle::standardPalette() const
{
    QPalette palette = CMarlCommonStyle::standardPalette();
    // The built-in style's palette polish is applied before the widget set's colours, so whatever
    // it adds is present and then overridden where applyPalette sets a role.
    baseStyle()->polish(palette);
    applyPalette(palette);
    return palette;
}

void CMarlWindowsStyle::applyPalette(QPalette &palette) const
{
    auto set = [&palette](QPalette::ColorGroup group, QPalette::ColorRole role, const QColor &colour) {
        palette.setBrush(group, role, QBrush(colour));
    };
    // Text is table entry 16; disabled button text is the same colour at alpha 85, one third
    // opacity. Groups and roles not set below keep what the palette already had.
    const QColor text = colorTableEntry(16);
    QColor disabledButtonText = text;
    disabledButtonText.setAlpha(85);
    set(QPalette::All, QPalette::Base, colorTableEntry(0));
    set(QPalette::All, QPalette::Window, colorTableEntry(0));
    set(QPalette::Active, QPalette::Highlight, colorTableEntry(6));
    set(QPalette::Disabled, QPalette::Highlight, colorTableEntry(6));
    set(QPalette::Inactive, QPalette::Highlight, QColor(124, 195, 112));
    set(QPalette::Active, QPalette::HighlightedText, Qt::white);
    set(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    set(QPalette::All, QPalette::AlternateBase, colorTableEntry(14));
    set(QPalette::Active, QPalette::Text, text);
    set(QPalette::Inactive, QPalette::Text, text);
    set(QPalette::Active, QPalette::WindowText, text);
    set(QPalette::Inactive, QPalette::WindowText, text);
    set(QPalette::Disabled, QPalette::WindowText, colorTableEntry(9));
    set(QPalette::Active, QPalette::Link, colorTableEntry(6));
    set(QPalette::Inactive, QPalette::Link, colorTableEntry(6));
    set(QPalette::Disabled, QPalette::Link, colorTableEntry(9));
    set(QPalette::Active, QPalette::ButtonText, text);
    set(QPalette::Disabled, QPalette::ButtonText, disabledButtonText);
    set(QPalette::All, QPalette::Mid, colorTableEntry(1));
    set(QPalette::All, QPalette::Light, colorTableEntry(15));
}

void CMarlWindowsStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                     bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    if (!painter)
        return;
    const QPen pen = painter->pen();
    // A disabled item's pen switches to the disabled WindowText colour before drawing.
    if (!enabled)
        painter->setPen(palette.color(QPalette::Disabled, QPalette::WindowText));
    // The qualified call runs QStyle's own implementation instead of forwarding to the proxied
    // style.
    QStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    // The caller's pen is restored, so the painter leaves as it came.
    painter->setPen(pen);
}

void CMarlWindowsStyle::drawHorizontalSlices(QPainter *painter, const QRect &target, const QPixmap &left,
                                             const QPixmap &middle, const QPixmap &right) const
{
    if (!painter)
        return;
    // The caps keep their own widths and the middle stretches between them, all at the target's
    // height. For a target 100 wide at x 0 with caps 10 and 12: the left cap covers 0..9, the
    // right cap 88..99 and the middle 10..87.
    painter->drawPixmap(QRect(target.left(), target.top(), left.width(), target.height()), left);
    // The plus one is needed because QRect's right edge is inclusive.
    painter->drawPixmap(QRect(target.right() - right.width() + 1, target.top(), right.width(), target.height()), right);
    painter->drawPixmap(QRect(target.left() + left.width(), target.top(), target.width() - left.width() - right.width(),
                              target.height()),
                        middle);
}

void CMarlWindowsStyle::drawGradientLook(QPainter *painter, const QRect &target, const GradientButtonLook &look) const
{
    if (!painter)
        return;
    // For a target of (0, 0, 100, 30) the gradient fills (5, 6) to (94, 23), that is 90 by 18.
    const QRect inside(QPoint(target.left() + kGradientInsetX, target.top() + kGradientInsetY),
                       QPoint(target.right() - kGradientInsetX, target.bottom() - kGradientInsetY));
    // The gradient runs top to bottom, so the top and bottom colours vary only vertically.
    QLinearGradient gradient(inside.topLeft(), inside.bottomLeft());
    gradient.setColorAt(0, look.topColor);
    gradient.setColorAt(1, look.bottomColor);
    painter->fillRect(inside, gradient);
    // The frame starts one pixel below the target's top and is painted over the gradient, so its
    // outline covers the gradient's corners.
    const QRect frame(QPoint(target.left(), target.top() + 1), target.bottomRight());
    drawBorderPixmap(painter, look.pixmap, frame, kGradientFrameBorder, kGradientFrameBorder, kGradientFrameBorder,
                     kGradientFrameBorder);
}

bool CMarlWindowsStyle::hasActiveWindow()
{
    // True while any window of the application has focus activation.
    return QApplication::activeWindow() != nullptr;
}
