// What holds for every drawing operation of the style: elements and roles it
// does not handle are drawn exactly as the toolkit's Windows style draws
// them, and no drawing leaves a changed painter behind.

#include "drawingtestsupport.h"
#include "styletestsupport.h"

#include <QApplication>
#include <QFrame>
#include <QRubberBand>
#include <QHash>
#include <QSlider>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using styletest::render;

namespace {

// Joins MarlStyleRolePrefix in front of a bare role. kRoles and the data rows hold roles
// unprefixed, and the widget property always carries the prefixed form.
QString prefixed(const QString &role)
{
    return QLatin1String(MarlStyleRolePrefix) + role;
}

// Every role the style compares against, and two it does not know.
const char *const kRoles[] = {
    "", "unknown.role", "window.main", "window.dialog", "window.secondary", "window.main.titleBar",
    "window.dialog.titleBar.Green", "window.dialog.titleBar.Orange", "window.secondary.titleBar.Wizard",
    "window.secondary.titleBar.Settings", "mainWindow.toolButton", "window.main.bottomFrame",
    "window.dialog.bottomFrame", "window.main.contentFrame", "window.dialog.contentFrame", "window.main.toolBar",
    "frame.pane.header", "frame.pane.infostripe", "frame.roundedgray", "frame.vertical.makkara",
    "custom.shadowlabel", "line", "line.green", "line.other", "itemlist.hline", "messages.contentpane.hline",
    "pane.frame.alternatebackground", "pane.testFrame", "popup.toast", "start.homewidget", "start.notifywidget",
    "button.gradient.Positive", "button.gradient.Negative", "button.gradient.Tool", "button.gradient.Other",
    "button.secondary", "button.bridge", "button.dashboard", "button.syncall", "button.downloadmap",
    "button.videos.left", "button.videos.middle", "button.optiongroup.first", "toolbutton.icononly",
    "toolbutton.actiontooltip", "toolbutton.infopane", "toolbutton.popup", "checkbox", "checkbox.special",
    "radiobutton", "radiobutton.conflict", "progressbar", "progressbar.music.player", "progressbar.phased",
    "progressbar.videos", "textedit", "lineeditor", "itemlist", "itemlist.view", "listview", "listwidget",
    "listpopup.view", "listpopup.view.frame", "menu", "menu.combobox", "tooltip", "tooltip.action",
    "tooltip.restore", "tooltip.textfield", "scrollbar", "scrollbar.mini", "splitter", "window.main.splitter",
    "navigation.splitter",
};

// Everything a painter can be left with.
struct PainterState
{
    // Each field mirrors one painter getter that of() reads, and each one takes part in
    // operator==. A drawing that changes any of these and does not put it back is caught.
    QPen pen;
    QBrush brush;
    QPointF brushOrigin;
    qreal opacity = 1.0;
    bool clipping = false;
    QRegion clip;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    QTransform transform;
    QFont font;
    QPainter::RenderHints hints;
    QBrush background;
    Qt::BGMode backgroundMode = Qt::TransparentMode;

    // Takes a by-value snapshot of the painter's current settings. It is called before and after a
    // draw so the two results can be compared.
    static PainterState of(const QPainter &painter)
    {
        PainterState state;
        state.pen = painter.pen();
        state.brush = painter.brush();
        state.brushOrigin = painter.brushOrigin();
        state.opacity = painter.opacity();
        state.clipping = painter.hasClipping();
        state.clip = painter.clipRegion();
        state.composition = painter.compositionMode();
        state.transform = painter.worldTransform();
        state.font = painter.font();
        state.hints = painter.renderHints();
        state.background = painter.background();
        state.backgroundMode = painter.backgroundMode();
        return state;
    }

    // Every field must match. Opacity is a qreal and goes through qFuzzyCompare, so tiny rounding
    // from a save/restore cycle does not count as a change, while a reset from 0.9 to 1.0 does.
    bool operator==(const PainterState &other) const
    {
        return pen == other.pen && brush == other.brush && brushOrigin == other.brushOrigin
            && qFuzzyCompare(opacity, other.opacity) && clipping == other.clipping && clip == other.clip
            && composition == other.composition && transform == other.transform && font == other.font
            && hints == other.hints && background == other.background && backgroundMode == other.backgroundMode;
    }
};

// Sets a painter state that no drawing function sets by itself.
void prepare(QPainter &painter)
{
    // A dashed red pen two pixels wide is unlike any pen a style would pick, so a pen left behind
    // by a drawing cannot match it by chance.
    painter.setPen(QPen(QColor(200, 10, 10), 2, Qt::DashLine));
    painter.setBrush(QColor(10, 10, 200));
    // A non-zero origin lets the test notice a drawing that resets the brush origin to (0, 0).
    painter.setBrushOrigin(3, 3);
    // Below 1.0, so a drawing that restores opacity to the default instead of the incoming value
    // is noticed.
    painter.setOpacity(0.9);
    // On the 80x40 image this leaves a one-pixel border outside the clip. It also turns clipping
    // on, so both a dropped clip and a narrowed one show up in the snapshot.
    painter.setClipRect(QRect(1, 1, 78, 38));
    // SourceOver is already the default. Setting it explicitly makes the incoming mode a known
    // value, so a drawing that switches modes must switch back.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // Text antialiasing is turned off so a drawing that turns it on for its own text must restore
    // it.
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // A background colour that differs from the default. The background mode stays transparent.
    painter.setBackground(QColor(1, 2, 3));
}

using OptionFactory = std::function<std::unique_ptr<QStyleOption>(QStyle::State)>;

// A solid 8x8 pixmap. It matches the 8x8 iconSize given to the options that carry an icon, so no
// scaling path is involved.
QIcon testIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor(0, 120, 0));
    return QIcon(pixmap);
}

// Each option gets the same rect: a two-pixel margin inside the 80x40 image used by render(). The
// option also gets the caller's state. The derived type is returned so a factory can fill its own
// fields before the pointer is widened to QStyleOption.
template <typename T>
std::unique_ptr<T> baseOption(QStyle::State state)
{
    auto option = std::make_unique<T>();
    option->rect = QRect(2, 2, 76, 36);
    option->state = state;
    return option;
}

// The option kinds each element is drawn with besides a plain option: the
// kind its widgets pass.
QStringList kindsForPrimitive(int element)
{
    // Standard elements are matched in the switch. The style's own primitive elements are compared
    // after it. An element with no entry gets an empty list, and callers append "plain" either
    // way, so that element is drawn with a plain option only.
    switch (element) {
    case QStyle::PE_Frame:
    case QStyle::PE_FrameGroupBox:
    case QStyle::PE_FrameMenu:
    case QStyle::PE_FrameLineEdit:
    case QStyle::PE_PanelLineEdit:
        return {QStringLiteral("frame")};
    case QStyle::PE_FrameTabWidget:
        return {QStringLiteral("tab frame")};
    case QStyle::PE_IndicatorCheckBox:
    case QStyle::PE_IndicatorRadioButton:
    case QStyle::PE_PanelButtonTool:
    case QStyle::PE_PanelButtonCommand:
        return {QStringLiteral("button")};
    case QStyle::PE_IndicatorItemViewItemCheck:
    case QStyle::PE_PanelItemViewItem:
    case QStyle::PE_PanelItemViewRow:
        return {QStringLiteral("item row")};
    case QStyle::PE_PanelTipLabel:
        return {QStringLiteral("arrow tooltip")};
    case QStyle::PE_IndicatorMenuCheckMark:
        return {QStringLiteral("menu item")};
    default:
        break;
    }
    // Each name returned here and below is a key that optionKinds() also defines. That match is
    // what lets the caller's kinds.value() lookup find a factory.
    if (element == PE_MarlToolTipFrame)
        return {QStringLiteral("arrow tooltip")};
    if (element == PE_MarlPopupPanel || element == PE_MarlToastPanel)
        return {QStringLiteral("popup")};
    if (element == PE_MarlTintedLineEditPanel)
        return {QStringLiteral("frame")};
    return {};
}

// Takes uint because the style's own control elements are compared through uint casts below.
// Callers pass the same unsigned values they loop over.
QStringList kindsForControl(uint element)
{
    switch (element) {
    case QStyle::CE_PushButton:
    case QStyle::CE_PushButtonBevel:
    case QStyle::CE_PushButtonLabel:
    case QStyle::CE_CheckBox:
    case QStyle::CE_CheckBoxLabel:
    case QStyle::CE_RadioButton:
    case QStyle::CE_RadioButtonLabel:
        return {QStringLiteral("button")};
    case QStyle::CE_ProgressBar:
    case QStyle::CE_ProgressBarContents:
    case QStyle::CE_ProgressBarGroove:
    case QStyle::CE_ProgressBarLabel:
        return {QStringLiteral("progress")};
    case QStyle::CE_MenuItem:
    case QStyle::CE_MenuBarItem:
    case QStyle::CE_MenuBarEmptyArea:
    case QStyle::CE_MenuEmptyArea:
        return {QStringLiteral("menu item")};
    case QStyle::CE_ToolButtonLabel:
        return {QStringLiteral("tool button")};
    case QStyle::CE_TabBarTab:
    case QStyle::CE_TabBarTabShape:
    case QStyle::CE_TabBarTabLabel:
        return {QStringLiteral("tab")};
    case QStyle::CE_ComboBoxLabel:
        return {QStringLiteral("combo box")};
    case QStyle::CE_ItemViewItem:
        return {QStringLiteral("item row")};
    case QStyle::CE_ShapedFrame:
        return {QStringLiteral("frame")};
    case QStyle::CE_ScrollBarSlider:
    case QStyle::CE_ScrollBarAddLine:
    case QStyle::CE_ScrollBarSubLine:
        return {QStringLiteral("slider")};
    default:
        break;
    }
    // Checked after the switch, in the same way as the primitive mapping. CE_MarlDownloadButton
    // reuses the standard button option.
    if (element == uint(CE_MarlTextLabel))
        return {QStringLiteral("text label")};
    if (element == uint(CE_MarlSecondaryButton))
        return {QStringLiteral("secondary button")};
    if (element == uint(CE_MarlDownloadButton))
        return {QStringLiteral("button")};
    return {};
}

// Returns exactly one kind, never a list. Every complex control without its own case, such as spin
// box, scroll bar, dial, group box or MDI controls, gets the slider option. All four results are
// QStyleOptionComplex subclasses, so the callers' static_cast always lands on a complex option.
QString kindForComplexControl(int control)
{
    switch (control) {
    case QStyle::CC_ToolButton:
        return QStringLiteral("tool button");
    case QStyle::CC_TitleBar:
        return QStringLiteral("title bar");
    case QStyle::CC_ComboBox:
        return QStringLiteral("combo box");
    default:
        return QStringLiteral("slider");
    }
}

} // namespace

// QTest runs initTestCase once, then each test slot in turn (feeding the _data rows to the
// matching slot), and calls cleanup after every test function.
class tst_MarlStyleDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after each test function and fails if a top-level widget is still alive. The tests keep
    // their widgets on the stack, so those are destroyed before this check runs.
    void cleanup();

    void unhandledDrawsAsWindowsStyle_data();
    void unhandledDrawsAsWindowsStyle();
    void painterStateRestored();

private:
    std::vector<std::pair<QString, OptionFactory>> optionKinds() const;

    // Its path is handed to isolateSettings(). Because the directory lives as long as the fixture,
    // it stays in place for every test.
    QTemporaryDir m_settingsDir;
    // Built in initTestCase and checked with isValid() before its root() is passed to the style
    // under test.
    std::unique_ptr<styletest::SolidPictureRoot> m_root;
    // The style under test. Its baseStyle() draws the reference images in
    // unhandledDrawsAsWindowsStyle.
    std::unique_ptr<styletest::DrawingStyle> m_style;
    // A standalone Windows style that painterStateRestored uses to decide which painter changes
    // are allowed.
    std::unique_ptr<QStyle> m_windows;
    // Three rows and one column. Item-row options point at row 1, a valid index that has a row on
    // each side.
    QStandardItemModel m_model{3, 1};
};

// Settings are isolated before the root and the style are created. Each step is verified before
// the next one depends on it.
void tst_MarlStyleDrawing::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    styletest::isolateSettings(m_settingsDir.path());
    m_root = std::make_unique<styletest::SolidPictureRoot>();
    QVERIFY(m_root->isValid());
    m_style = std::make_unique<styletest::DrawingStyle>(m_root->root());
    // QStyleFactory::create returns null for an unknown key, which the QVERIFY below catches. The
    // caller owns the returned style, so it is held in a unique_ptr.
    m_windows.reset(QStyleFactory::create(QStringLiteral("Windows")));
    QVERIFY(m_windows);
}

void tst_MarlStyleDrawing::cleanup()
{
    // A widget leaked by a test would appear here and fail that test.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Options of every kind the drawing reads, filled so that the drawing takes
// its longest way (icons, texts, checks, focus, busy, sub-menus).
std::vector<std::pair<QString, OptionFactory>> tst_MarlStyleDrawing::optionKinds() const
{
    // The vector keeps the insertion order. unhandledDrawsAsWindowsStyle searches it linearly by
    // name, and painterStateRestored copies it into a hash, so names must stay unique.
    std::vector<std::pair<QString, OptionFactory>> kinds;
    // A bare QStyleOption. qstyleoption_cast to any subtype fails on it, so drawings take the
    // branches that need no specific option.
    kinds.emplace_back(QStringLiteral("plain"), [](QStyle::State state) { return baseOption<QStyleOption>(state); });
    kinds.emplace_back(QStringLiteral("focus"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionFocusRect>(state);
        option->backgroundColor = Qt::white;
        return option;
    });
    kinds.emplace_back(QStringLiteral("rubber band"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionRubberBand>(state);
        // An opaque rectangle band, which makes the style fill the area rather than only outline
        // it.
        option->shape = QRubberBand::Rectangle;
        option->opaque = true;
        return option;
    });
    kinds.emplace_back(QStringLiteral("frame"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionFrame>(state);
        option->lineWidth = 1;
        // A one-pixel flat styled panel. This is the shape that frame-drawing paths branch on.
        option->frameShape = QFrame::StyledPanel;
        option->features = QStyleOptionFrame::Flat;
        return option;
    });
    kinds.emplace_back(QStringLiteral("tab frame"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionTabWidgetFrame>(state);
        // A 40x10 tab bar area inside the 76x36 rect, so the frame has a gap or edge to draw
        // around.
        option->tabBarSize = QSize(40, 10);
        return option;
    });
    kinds.emplace_back(QStringLiteral("button"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionButton>(state);
        // The ampersand marks a mnemonic, so label drawing goes through mnemonic handling as well
        // as plain text.
        option->text = QStringLiteral("&Button text");
        option->icon = testIcon();
        option->iconSize = QSize(8, 8);
        return option;
    });
    kinds.emplace_back(QStringLiteral("tool button"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionToolButton>(state);
        option->text = QStringLiteral("Tool");
        option->icon = testIcon();
        option->iconSize = QSize(8, 8);
        // Both the arrow feature and the menu-button popup are enabled, with both subcontrols, so
        // the arrow and the separate menu part are drawn. unhandledDrawsAsWindowsStyle strips
        // these again.
        option->features = QStyleOptionToolButton::Arrow | QStyleOptionToolButton::MenuButtonPopup;
        option->subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option->toolButtonStyle = Qt::ToolButtonTextBesideIcon;
        return option;
    });
    // Captures this to reach m_model. The returned factory must therefore not be used after the
    // fixture is gone.
    kinds.emplace_back(QStringLiteral("item row"), [this](QStyle::State state) {
        auto option = baseOption<CMarlStyleOptionItemListRow>(state);
        option->text = QStringLiteral("An item of the list");
        // A check indicator, display text and the alternate-row flag together exercise the
        // checkbox, text and alternating-background branches in one option.
        option->features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
                         | QStyleOptionViewItem::Alternate;
        option->checkState = Qt::Checked;
        option->index = m_model.index(1, 0);
        option->showDecorationSelected = true;
        option->backgroundBrush = QColor(240, 240, 240);
        // A chained assignment that sets all three hover and visibility flags to true.
        option->deleteIconShown = option->checkIndicatorHovered = option->deleteIconHovered = true;
        option->separatorAbove = true;
        return option;
    });
    kinds.emplace_back(QStringLiteral("menu item"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionMenuItem>(state);
        // The ampersand gives a mnemonic, and the text after the tab is the shortcut column.
        // Together with SubMenu and a checked non-exclusive item, this draws the check, label,
        // shortcut and sub-menu arrow.
        option->text = QStringLiteral("&Open\tCtrl+O");
        option->menuItemType = QStyleOptionMenuItem::SubMenu;
        option->menuHasCheckableItems = true;
        option->checkType = QStyleOptionMenuItem::NonExclusive;
        option->checked = true;
        option->menuRect = option->rect;
        return option;
    });
    kinds.emplace_back(QStringLiteral("progress"), [](QStyle::State state) {
        auto option = baseOption<CMarlStyleOptionProgressBar>(state);
        // With the default minimum of 0, progress 4 of maximum 10 is 40 percent, which matches the
        // text. busy is set as well, so both the busy and the determinate branches can be reached.
        option->maximum = 10;
        option->progress = 4;
        option->busy = true;
        option->text = QStringLiteral("40 %");
        option->textVisible = true;
        return option;
    });
    kinds.emplace_back(QStringLiteral("tab"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionTab>(state);
        option->text = QStringLiteral("Tab");
        option->icon = testIcon();
        option->iconSize = QSize(8, 8);
        // Beginning marks the first tab in a row, which is the case that changes the outer edge of
        // the tab shape.
        option->position = QStyleOptionTab::Beginning;
        return option;
    });
    kinds.emplace_back(QStringLiteral("combo box"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionComboBox>(state);
        option->currentText = QStringLiteral("Current choice");
        // SC_All asks for every subcontrol: frame, edit field and arrow.
        option->subControls = QStyle::SC_All;
        return option;
    });
    kinds.emplace_back(QStringLiteral("slider"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionSlider>(state);
        option->maximum = 100;
        // Position and value are both 30 on the default range 0 to 100, with a page step of 10.
        // Ticks on both sides and an active handle make the slider draw all of its parts.
        option->sliderPosition = option->sliderValue = 30;
        option->pageStep = 10;
        option->tickPosition = QSlider::TicksBothSides;
        option->subControls = QStyle::SC_All;
        option->activeSubControls = QStyle::SC_SliderHandle;
        return option;
    });
    kinds.emplace_back(QStringLiteral("title bar"), [](QStyle::State state) {
        auto option = baseOption<QStyleOptionTitleBar>(state);
        option->text = QStringLiteral("Title");
        option->subControls = QStyle::SC_All;
        // The system-menu hint adds the title-bar button for that menu, so a title bar with SC_All
        // has a button to draw.
        option->titleBarFlags = Qt::Window | Qt::WindowSystemMenuHint;
        return option;
    });
    kinds.emplace_back(QStringLiteral("text label"), [](QStyle::State state) {
        auto option = baseOption<CMarlStyleOptionTextLabel>(state);
        // The text is long enough to overflow the 76-pixel-wide rect. With fade and shadow both
        // set, the overflow and shadow branches are exercised.
        option->text = QStringLiteral("A label that is far too long for its place");
        option->fade = true;
        option->shadow = true;
        option->textFlags = Qt::AlignLeft | Qt::AlignVCenter;
        return option;
    });
    kinds.emplace_back(QStringLiteral("secondary button"), [](QStyle::State state) {
        auto option = baseOption<CMarlStyleOptionSecondaryButton>(state);
        option->text = QStringLiteral("Secondary");
        option->icon = testIcon();
        // The icon size for this option is given in two fields, both set to 8 to match the pixmap.
        option->iconWidth = option->iconHeight = 8;
        option->inverted = true;
        option->wordWrap = true;
        return option;
    });
    kinds.emplace_back(QStringLiteral("arrow tooltip"), [](QStyle::State state) {
        auto option = baseOption<CMarlStyleOptionArrowToolTip>(state);
        // The arrow is placed at the bottom left, so the frame is drawn with an arrow on one edge.
        option->arrowAlignment = Qt::AlignLeft | Qt::AlignBottom;
        return option;
    });
    kinds.emplace_back(QStringLiteral("popup"), [](QStyle::State state) {
        // A default popup option. Only the rect and state from baseOption are set.
        auto option = baseOption<CMarlStyleOptionPopup>(state);
        return option;
    });
    return kinds;
}

void tst_MarlStyleDrawing::unhandledDrawsAsWindowsStyle_data()
{
    QTest::addColumn<int>("kind");      // 0 primitive, 1 control, 2 complex control
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("optionKind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("extraState");

    // Columns in order: the drawing function to call, the element value, the name of a factory
    // from optionKinds(), the unprefixed role (empty means no property), and state bits added to
    // the base state.
    QTest::newRow("tool bar handle") << 0 << int(QStyle::PE_IndicatorToolBarHandle) << "plain" << QString() << 0;
    // Item, sibling and children together make a branch indicator draw both its connecting lines
    // and its expand mark.
    QTest::newRow("tree branch") << 0 << int(QStyle::PE_IndicatorBranch) << "plain" << "itemlist.view"
                                 << int(QStyle::State_Item | QStyle::State_Sibling | QStyle::State_Children);
    QTest::newRow("command button panel") << 0 << int(QStyle::PE_PanelButtonCommand) << "button" << "button" << 0;
    // Three frames checked against the reference: one with an unknown role, one with none, and one
    // with a role the style knows for something other than a plain frame.
    QTest::newRow("frame of an unknown role") << 0 << int(QStyle::PE_Frame) << "frame" << "unknown.role" << 0;
    QTest::newRow("frame without role") << 0 << int(QStyle::PE_Frame) << "frame" << QString() << 0;
    QTest::newRow("frame of another window part") << 0 << int(QStyle::PE_Frame) << "frame" << "custom.shadowlabel" << 0;
    QTest::newRow("tool panel of another role") << 0 << int(QStyle::PE_PanelButtonTool) << "button"
                                                << "toolbutton.icononly" << 0;
    QTest::newRow("tip panel of another role") << 0 << int(QStyle::PE_PanelTipLabel) << "plain" << "tooltip.action"
                                               << 0;
    QTest::newRow("item panel of another role") << 0 << int(QStyle::PE_PanelItemViewItem) << "item row"
                                                << "listview" << 0;
    QTest::newRow("item row of another role") << 0 << int(QStyle::PE_PanelItemViewRow) << "item row" << "listview" << 0;
    QTest::newRow("header section") << 1 << int(QStyle::CE_HeaderSection) << "plain" << QString() << 0;
    QTest::newRow("rubber band") << 1 << int(QStyle::CE_RubberBand) << "rubber band" << QString() << 0;
    QTest::newRow("check-box label of another role") << 1 << int(QStyle::CE_CheckBoxLabel) << "button"
                                                     << "checkbox.special" << 0;
    QTest::newRow("tool-button label of another role") << 1 << int(QStyle::CE_ToolButtonLabel) << "tool button"
                                                       << "toolbutton.icononly" << 0;
    QTest::newRow("shaped frame of another role") << 1 << int(QStyle::CE_ShapedFrame) << "frame" << "listview" << 0;
    QTest::newRow("tool button of another role") << 2 << int(QStyle::CC_ToolButton) << "tool button" << "menu" << 0;
}

void tst_MarlStyleDrawing::unhandledDrawsAsWindowsStyle()
{
    // QFETCH reads the current row's columns into locals of the same names.
    QFETCH(int, kind);
    QFETCH(int, element);
    QFETCH(QString, optionKind);
    QFETCH(QString, role);
    QFETCH(int, extraState);
    // Lives on the stack for this test only, so it is gone before cleanup() checks for leftover
    // widgets.
    QWidget widget;
    // An empty role leaves the property unset. painterStateRestored, by contrast, always sets the
    // prefix even for the empty role.
    if (!role.isEmpty())
        widget.setProperty(MarlStyleRoleProperty, prefixed(role));
    OptionFactory factory;
    // A linear search by name. The factory stays empty when no name matches, and the QVERIFY turns
    // a misspelt kind in a data row into a failure.
    for (const auto &entry : optionKinds()) {
        if (entry.first == optionKind)
            factory = entry.second;
    }
    QVERIFY(factory);
    // Every row is drawn enabled, focused and selected, plus the row's own extra state bits.
    const auto option = factory(QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_Selected
                                | QStyle::State(extraState));
    // Only the tool-button option passes this cast, so options of every other kind are drawn
    // exactly as built.
    if (auto *tool = qstyleoption_cast<QStyleOptionToolButton *>(option.get())) {
        // Plainly a tool button: no arrow and no menu of its own.
        tool->features = QStyleOptionToolButton::None;
        tool->subControls = QStyle::SC_ToolButton;
    }
    // Draws the same option on the same widget into a fresh 80x40 image, choosing the call from
    // the row's kind. For kind 2 the data row must name a complex option kind for the static_cast
    // to hold.
    auto draw = [&](const QStyle *style) {
        return render(QSize(80, 40), [&](QPainter &painter) {
            switch (kind) {
            case 0:
                style->drawPrimitive(QStyle::PrimitiveElement(element), option.get(), &painter, &widget);
                break;
            case 1:
                style->drawControl(QStyle::ControlElement(element), option.get(), &painter, &widget);
                break;
            default:
                style->drawComplexControl(QStyle::ComplexControl(element),
                                          static_cast<const QStyleOptionComplex *>(option.get()), &painter, &widget);
                break;
            }
        });
    };
    // The proxy's base style asks the style under test for its metrics and
    // hints, so the reference is drawn by that base, not by a bare Windows
    // style with metrics of its own.
    const QImage ours = draw(m_style.get());
    const QImage windows = draw(m_style->baseStyle());
    // The reference must paint at least one pixel. Otherwise two blank images would compare equal
    // and the row would prove nothing.
    QVERIFY(styletest::countPainted(windows, windows.rect()) > 0);
    // QCOMPARE on two QImages compares their size, format and pixels, so any difference in what
    // was drawn fails the row.
    QCOMPARE(ours, windows);
}

// One loop over every element, option kind and role, enabled and disabled:
// whatever the style draws, the painter is handed back as it came. Where the
// style hands an element to the Windows style, the Windows style's own
// habits are allowed.
void tst_MarlStyleDrawing::painterStateRestored()
{
    // The dynamic properties below are set on this splitter, which serves as the widget for every
    // draw. QSplitter declares none of these names, so setProperty stores them as dynamic
    // properties that any drawing reading them will find.
    QSplitter widget;
    widget.setProperty("readOnly", true);
    widget.setProperty("backgroundVisible", true);
    widget.setProperty("filterLook", true);
    widget.setProperty("shortcutsVisible", false);
    widget.setProperty("subMenu", true);
    // A 6x6 solid pixmap stored in the two icon properties.
    QPixmap icon(6, 6);
    icon.fill(Qt::darkCyan);
    widget.setProperty("minimumIcon", icon);
    widget.setProperty("maximumIcon", icon);
    // Style-wide settings for the whole loop. They are put back to an empty point and to 0 after
    // the loop.
    m_style->setMenuMousePos(QPoint(5, 5));
    m_style->setBusyFrame(7);

    // Every integer from 0 to PE_PanelMenu, followed by every integer in the style's own range
    // from PE_MarlMainBottomBar to PE_MarlTintedLineEditPanel, both ends included.
    std::vector<int> primitives;
    for (int pe = 0; pe <= QStyle::PE_PanelMenu; ++pe)
        primitives.push_back(pe);
    for (int pe = PE_MarlMainBottomBar; pe <= PE_MarlTintedLineEditPanel; ++pe)
        primitives.push_back(pe);
    std::vector<uint> controls;
    // All standard control elements up to CE_ShapedFrame, plus the style's three own control
    // elements.
    for (uint ce = 0; ce <= uint(QStyle::CE_ShapedFrame); ++ce)
        controls.push_back(ce);
    for (const QStyle::ControlElement ce : {CE_MarlTextLabel, CE_MarlSecondaryButton, CE_MarlDownloadButton})
        controls.push_back(ce);
    std::vector<int> complexControls;
    // Complex controls 0 through CC_MdiControls. Each one is drawn with the single kind chosen by
    // kindForComplexControl.
    for (int cc = 0; cc <= int(QStyle::CC_MdiControls); ++cc)
        complexControls.push_back(cc);

    // Every name that the kindsFor functions return, and "plain", is a key here. That is what
    // keeps kinds.value() from returning an empty function.
    QHash<QString, OptionFactory> kinds;
    for (const auto &entry : optionKinds())
        kinds.insert(entry.first, entry.second);

    // Draws once with this style and, when the painter came back changed,
    // once with the Windows style, whose changes are then allowed.
    auto check = [&](const QString &what, const std::function<void(const QStyle *, QPainter &)> &call) {
        PainterState before;
        PainterState after;
        // The snapshot is taken after prepare(), so "before" holds the settings as the painter
        // reports them back, for example the clip as a region, rather than the values that were
        // passed in.
        render(QSize(80, 40), [&](QPainter &painter) {
            prepare(painter);
            before = PainterState::of(painter);
            call(m_style.get(), painter);
            after = PainterState::of(painter);
        });
        // Unchanged, so the Windows style is never consulted for this draw.
        if (after == before)
            return true;
        // A fresh image prepared the same way, drawn with the same option and widget, so its
        // resulting state can be compared field by field with ours.
        PainterState windows;
        render(QSize(80, 40), [&](QPainter &painter) {
            prepare(painter);
            call(m_windows.get(), painter);
            windows = PainterState::of(painter);
        });
        // Allowed only when our painter ends in exactly the state the Windows style leaves. A
        // change that the Windows style does not make fails.
        if (after == windows)
            return true;
        // QVERIFY reports only a false result, so this warning names the element, option kind,
        // role and state that left the painter changed.
        qWarning("%s changed the painter", qPrintable(what));
        return false;
    };

    for (const char *role : kRoles) {
        // Set for every role, including the empty and unknown ones, and left on the widget until
        // the next role replaces it.
        widget.setProperty(MarlStyleRoleProperty, prefixed(QLatin1String(role)));
        // Two states: nearly every interaction flag with State_Enabled, and a disabled one that is
        // hovered and on. Each element is therefore drawn both enabled and disabled.
        for (const QStyle::State state : {QStyle::State(QStyle::State_Enabled | QStyle::State_Active
                                                        | QStyle::State_MouseOver | QStyle::State_HasFocus
                                                        | QStyle::State_Sunken | QStyle::State_On
                                                        | QStyle::State_Selected | QStyle::State_Horizontal),
                                          QStyle::State(QStyle::State_MouseOver | QStyle::State_On)}) {
            // The state is printed as its integer value, alongside the role text.
            const QString where = QStringLiteral(", role \"%1\", state %2").arg(QLatin1String(role)).arg(int(state));
            for (const int pe : primitives) {
                // The element's specific kinds come first and "plain" is appended, so every
                // primitive is drawn at least once with a bare option.
                const QStringList kindNames = kindsForPrimitive(pe) << QStringLiteral("plain");
                for (const QString &kind : kindNames) {
                    // Built once per kind, outside the draw call, so both styles in check()
                    // receive the very same option object.
                    const auto option = kinds.value(kind)(state);
                    QVERIFY(check(QStringLiteral("primitive %1 with %2").arg(pe).arg(kind) + where,
                                  [&](const QStyle *style, QPainter &painter) {
                                      style->drawPrimitive(QStyle::PrimitiveElement(pe), option.get(), &painter,
                                                           &widget);
                                  }));
                }
            }
            for (const uint ce : controls) {
                const QStringList kindNames = kindsForControl(ce) << QStringLiteral("plain");
                for (const QString &kind : kindNames) {
                    const auto option = kinds.value(kind)(state);
                    QVERIFY(check(QStringLiteral("control %1 with %2").arg(ce).arg(kind) + where,
                                  [&](const QStyle *style, QPainter &painter) {
                                      style->drawControl(QStyle::ControlElement(ce), option.get(), &painter, &widget);
                                  }));
                }
            }
            for (const int cc : complexControls) {
                // Complex controls get no "plain" run, because a bare QStyleOption is not a
                // QStyleOptionComplex and the cast below would not hold.
                const QString kind = kindForComplexControl(cc);
                const auto option = kinds.value(kind)(state);
                QVERIFY(check(QStringLiteral("complex control %1 with %2").arg(cc).arg(kind) + where,
                              [&](const QStyle *style, QPainter &painter) {
                                  style->drawComplexControl(QStyle::ComplexControl(cc),
                                                            static_cast<const QStyleOptionComplex *>(option.get()),
                                                            &painter, &widget);
                              }));
            }
        }
    }
    // Returns the two style settings to an empty point and frame 0 after the loop.
    m_style->setMenuMousePos(QPoint());
    m_style->setBusyFrame(0);
}

// QTEST_MAIN creates the application object and runs the test slots. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_MarlStyleDrawing)
#include "tst_marlstyledrawing.moc"
