// Widget polish and unpolish by the widget set's style, its event filter
// (Alt key, pop-up focus, menu mouse position) and the busy animation of
// progress bars. The style is the application's, as in the program.

#include "style/marlshadowframe.h"
#include "style/marlwindowsstyle.h"
#include "styletestsupport.h"
#include "widgets/marlanimationwidget.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

const QString kFamily = QStringLiteral("Corvane Standard Multiscript");

// Reaches the state the event filter keeps.
class StyleProbe : public CMarlWindowsStyle
{
public:
    using CMarlWindowsStyle::CMarlWindowsStyle;
    bool altDown() const { return m_altDown; }
    bool mnemonicsShown() const { return m_mnemonicsShown; }
    QPoint menuMousePos() const { return m_menuMousePos; }
    QSet<QWidget *> menuBars() const { return m_menuBars; }
    QList<QWidget *> busyBars() const { return m_busyBars; }
    // The tests read a timer id of 0 as meaning that no busy timer is running; cleanup and
    // busyTimer both rely on that.
    int busyTimerId() const { return m_busyTimerId; }
    int busyFrame() const { return m_busyFrame; }
    QSet<QLabel *> rtlLabels() const { return m_rtlLabels; }
};

// Stores the bare role behind the style's prefix. roleOf is compared against the bare text, so the
// tests expect styleRole to strip the prefix again: setRole(w, "scrollbar.mini") later reads back
// as "scrollbar.mini".
void setRole(QWidget *widget, const char *role)
{
    widget->setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + QLatin1String(role)));
}

QString roleOf(const QWidget *widget)
{
    return CMarlCommonStyle::styleRole(widget);
}

// A missing or unreadable file gives a null pixmap of size 0x0, so callers that need a real
// picture check for a positive height first.
QSize bundlePictureSize(const char *name)
{
    return QPixmap(styletest::bundleRoot() + QStringLiteral("Images/") + QLatin1String(name)).size();
}

// Integer division rounds down, so an advance of 7 gives 3. This is the extra right margin the
// tests expect on a right-to-left text label.
int halfX(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    // The counter has no parent, so it lives as long as the stack object in the test that made it.
    // Its count only covers paints that arrive after construction.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the paint on to the widget, so counting never stops the widget
        // from drawing.
        return false;
    }
};

// The "progressbar" role is what the busy list requires. busyTimerOnlyForItsRole shows that a bar
// without a role, or with "progressbar.phased", is not tracked. A maximum of 0 (with the minimum
// of 0) also makes the bar busy by its range.
QProgressBar *busyCapableBar(QWidget *parent, int maximum)
{
    auto *bar = new QProgressBar(parent);
    setRole(bar, "progressbar");
    bar->setRange(0, maximum);
    return bar;
}

} // namespace

class tst_MarlStylePolish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void menu();
    void toolkitWidgetsGetRoles_data();
    void toolkitWidgetsGetRoles();
    void hover();
    void lineFrames_data();
    void lineFrames();
    void shadows_data();
    void shadows();
    void unpolishTakesTheShadow();
    void polishTwice();
    void toolTipMargins();
    void otherRoleRules();
    void fontRoles();
    void lineSpacing();
    void rightToLeftLabel();
    void rightToLeftLabelLeftAlone();
    void rightToLeftLabelShownWithPixmap();
    void waitAnimationAndFonts();

    void altRepaintsMenuBars();
    void menuMousePosition();
    void popupFocusShowsMnemonics();
    void busyTimer();
    void busyTimerOnlyForItsRole();
    void busyRepaint();
    void isBusy_data();
    void isBusy();
    void deletedBarLeavesTheList();

private:
    // Kept as a member so the isolated settings path stays valid for every test function, not just
    // initTestCase.
    QTemporaryDir m_settingsDir;
    // QApplication::setStyle takes ownership of the style. This pointer is only kept to reach the
    // probe's accessors and to call polish and unpolish directly.
    StyleProbe *m_style = nullptr;
};

void tst_MarlStylePolish::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // Settings are isolated before the style is built and installed, so the style only ever sees
    // the temporary settings path.
    styletest::isolateSettings(m_settingsDir.path());
    m_style = new StyleProbe(styletest::bundleRoot());
    // From here on, every widget is polished by this style through ensurePolished or show. Tests
    // call polish directly only to repeat a polish, as a style change would.
    QApplication::setStyle(m_style);
}

void tst_MarlStylePolish::cleanup()
{
    // QtTest runs this after each test function. It checks that each test freed its windows,
    // shadow frames and busy bars and stopped the timer, so nothing leaks into the next test.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(CMarlShadowFrame::frameCount(), 0);
    QVERIFY(m_style->busyBars().isEmpty());
    QCOMPARE(m_style->busyTimerId(), 0);
}

// --- Polish ------------------------------------------------------------------

void tst_MarlStylePolish::menu()
{
    QMenu menu;
    menu.ensurePolished();
    // A QMenu gets the "menu" role and a font role with no setup at all. Its 8-point size comes
    // from that font role, while fontRoles shows the application default is 10.
    QCOMPARE(roleOf(&menu), QStringLiteral("menu"));
    QCOMPARE(menu.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.menu.item.text"));
    QCOMPARE(menu.font().pointSize(), 8);
    QVERIFY(menu.testAttribute(Qt::WA_MouseTracking));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(&menu);
    QVERIFY(frame);
    QCOMPARE(frame->parent(), &menu);
    // Borders and offsets match the main-window margins used in shadows_data.
    QCOMPARE(frame->shadowBorders(), QMargins(18, 10, 18, 32));
    QCOMPARE(frame->shadowOffsets(), QMargins(18, 10, 18, 30));
}

void tst_MarlStylePolish::toolkitWidgetsGetRoles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("fontRole");
    QTest::newRow("menu bar") << "menubar" << "menubar" << "widgetlibrary.menu.item.text";
    QTest::newRow("scroll bar") << "scrollbar" << "scrollbar" << QString();
    QTest::newRow("tab bar") << "tabbar" << "default" << QString();
    QTest::newRow("tab widget") << "tabwidget" << "default" << QString();
    QTest::newRow("list widget") << "listwidget" << "listwidget" << QString();
    // Only the plain QWidget gets no role. Tab bars and tab widgets share "default" rather than a
    // role of their own.
    QTest::newRow("plain widget") << "widget" << QString() << QString();
}

void tst_MarlStylePolish::toolkitWidgetsGetRoles()
{
    QFETCH(QString, kind);
    QFETCH(QString, role);
    QFETCH(QString, fontRole);
    // Each widget is top-level and owned here, so it is gone before cleanup checks that no
    // top-level widgets remain.
    std::unique_ptr<QWidget> widget;
    if (kind == QLatin1String("menubar"))
        widget = std::make_unique<QMenuBar>();
    else if (kind == QLatin1String("scrollbar"))
        widget = std::make_unique<QScrollBar>();
    else if (kind == QLatin1String("tabbar"))
        widget = std::make_unique<QTabBar>();
    else if (kind == QLatin1String("tabwidget"))
        widget = std::make_unique<QTabWidget>();
    else if (kind == QLatin1String("listwidget"))
        widget = std::make_unique<QListWidget>();
    else
        widget = std::make_unique<QWidget>();
    widget->ensurePolished();
    QCOMPARE(roleOf(widget.get()), role);
    QCOMPARE(widget->property(MarlFontRoleProperty).toString(), fontRole);
    // None of these kinds gets a shadow, unlike a menu.
    QVERIFY(!CMarlShadowFrame::frameFor(widget.get()));
    // A widget that already has a role keeps it.
    auto other = std::make_unique<QScrollBar>();
    setRole(other.get(), "scrollbar.mini");
    other->ensurePolished();
    QCOMPARE(roleOf(other.get()), QStringLiteral("scrollbar.mini"));
}

void tst_MarlStylePolish::hover()
{
    QPushButton button;
    QSlider slider;
    QListView view;
    QWidget plain;
    for (QWidget *widget : {static_cast<QWidget *>(&button), static_cast<QWidget *>(&slider),
                            static_cast<QWidget *>(&view), &plain})
        widget->ensurePolished();
    QVERIFY(button.testAttribute(Qt::WA_Hover));
    QVERIFY(slider.testAttribute(Qt::WA_Hover));
    // For a view, hover is expected on the viewport, which receives the mouse events, not on the
    // view itself.
    QVERIFY(view.viewport()->testAttribute(Qt::WA_Hover));
    // A plain widget stays without hover, so the attribute is given by kind and not to every
    // widget.
    QVERIFY(!plain.testAttribute(Qt::WA_Hover));
}

void tst_MarlStylePolish::lineFrames_data()
{
    QTest::addColumn<int>("shape");
    // Only the sign of the height is used, to choose which maximum to check; -1 marks the
    // dimension that stays free.
    QTest::addColumn<QSize>("fixed");
    QTest::newRow("horizontal") << int(QFrame::HLine) << QSize(-1, 1);
    QTest::newRow("vertical") << int(QFrame::VLine) << QSize(1, -1);
}

// A line frame without a role becomes a one-pixel styled panel with the role
// "line"; polished again it takes the rule of that role, a height of 5.
void tst_MarlStylePolish::lineFrames()
{
    QFETCH(int, shape);
    QFETCH(QSize, fixed);
    QFrame frame;
    frame.setFrameShape(QFrame::Shape(shape));
    frame.ensurePolished();
    QCOMPARE(roleOf(&frame), QStringLiteral("line"));
    QCOMPARE(frame.frameShape(), QFrame::StyledPanel);
    // A horizontal line is capped at 1 in height and a vertical one at 1 in width.
    if (fixed.height() > 0)
        QCOMPARE(frame.maximumHeight(), 1);
    else
        QCOMPARE(frame.maximumWidth(), 1);
    // This second pass finds the "line" role already set, so both rows, the vertical one included,
    // end up at a fixed height of 5.
    m_style->polish(&frame);
    QCOMPARE(frame.minimumHeight(), 5);
    QCOMPARE(frame.maximumHeight(), 5);

    // A Box is not a line shape, so neither its role nor its shape changes.
    QFrame box;
    box.setFrameShape(QFrame::Box);
    box.ensurePolished();
    QCOMPARE(roleOf(&box), QString());
    QCOMPARE(box.frameShape(), QFrame::Box);
}

void tst_MarlStylePolish::shadows_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("window");
    // frame picks QFrame over QWidget, and window picks a parentless top-level widget over a child
    // of holder. Null margins mean no shadow is expected.
    QTest::addColumn<QMargins>("margins");
    const QMargins none;
    const QMargins main(18, 10, 18, 32);
    const QMargins list(7, 6, 7, 11);
    QTest::newRow("main window") << "window.main" << false << true << main;
    QTest::newRow("dialog") << "window.dialog" << false << true << main;
    QTest::newRow("secondary window") << "window.secondary" << true << true << main;
    // The same role on a child gets nothing, so the shadow rule depends on the widget being a
    // window.
    QTest::newRow("main role on a child") << "window.main" << false << false << none;
    // A longer role that starts with "window.main" gets no shadow, so the role is matched whole,
    // not by prefix.
    QTest::newRow("title bar window") << "window.main.titleBar" << false << true << none;
    QTest::newRow("item list window") << "itemlist" << false << true << main;
    QTest::newRow("item list child") << "itemlist" << false << false << none;
    QTest::newRow("list pop-up frame") << "listpopup.view.frame" << true << true << list;
    // The list pop-up role needs a QFrame; on a plain QWidget it gets no shadow.
    QTest::newRow("list pop-up, not a frame") << "listpopup.view.frame" << false << true << none;
    // Combo-box menus are the one row that gets a shadow as a child widget.
    QTest::newRow("combo box menu") << "menu.combobox" << false << false << list;
    QTest::newRow("tooltip window") << "tooltip" << false << true << none;
}

// Windows, list pop-ups and combo-box menus get a shadow; its borders and
// offsets come from the border table.
void tst_MarlStylePolish::shadows()
{
    QFETCH(QString, role);
    QFETCH(bool, frame);
    QFETCH(bool, window);
    QFETCH(QMargins, margins);
    QWidget holder;
    // A child is freed with holder. A window has no parent, so owned deletes it instead, before
    // cleanup runs.
    QWidget *widget = frame ? new QFrame(window ? nullptr : &holder) : new QWidget(window ? nullptr : &holder);
    const std::unique_ptr<QWidget> owned(window ? widget : nullptr);
    // The row's role is a QString, so the prefix is added here instead of through setRole.
    widget->setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + role));
    widget->ensurePolished();
    CMarlShadowFrame *shadow = CMarlShadowFrame::frameFor(widget);
    // A shadow must exist exactly when the row gives non-null margins; the rest of the checks only
    // apply to rows that have one.
    QCOMPARE(shadow != nullptr, !margins.isNull());
    if (!shadow)
        return;
    QCOMPARE(shadow->parent(), widget);
    QCOMPARE(shadow->shadowBorders(), margins);
    QCOMPARE(shadow->shadowOffsets(), margins);
    if (frame) {
        auto *asFrame = static_cast<QFrame *>(widget);
        if (role == QLatin1String("listpopup.view.frame")) {
            // The list pop-up's own frame drawing is removed entirely, so only the shadow frames
            // it.
            QCOMPARE(asFrame->frameShape(), QFrame::NoFrame);
            QCOMPARE(asFrame->lineWidth(), 0);
            QCOMPARE(asFrame->midLineWidth(), 0);
        }
    }
}

void tst_MarlStylePolish::unpolishTakesTheShadow()
{
    QWidget window;
    setRole(&window, "window.dialog");
    // The child is a separate window (Qt::Window) but still a QObject child of the dialog, so it
    // could be swept up by an unpolish of its parent.
    auto *child = new QWidget(&window, Qt::Window);
    setRole(child, "window.secondary");
    window.ensurePolished();
    child->ensurePolished();
    QVERIFY(CMarlShadowFrame::frameFor(&window));
    QVERIFY(CMarlShadowFrame::frameFor(child));
    m_style->unpolish(&window);
    QVERIFY(!CMarlShadowFrame::frameFor(&window));
    // The check is limited to direct children, so only the dialog's own shadow is counted, not the
    // child window's.
    QVERIFY(window.findChildren<CMarlShadowFrame *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    // The child window keeps the style and its shadow.
    QVERIFY(CMarlShadowFrame::frameFor(child));

    // A window that never had a shadow leaves its children's alone.
    QWidget plain;
    auto *menu = new QMenu(&plain);
    menu->ensurePolished();
    m_style->unpolish(&plain);
    QVERIFY(CMarlShadowFrame::frameFor(menu));
}

// Polishing again, as a style change does, keeps one shadow per widget and
// widens a right-to-left label once.
void tst_MarlStylePolish::polishTwice()
{
    QWidget window;
    setRole(&window, "window.dialog");
    window.ensurePolished();
    CMarlShadowFrame *first = CMarlShadowFrame::frameFor(&window);
    m_style->polish(&window);
    // The second polish reuses the existing shadow. The global frame count of 1 shows that no
    // second frame was made anywhere else either.
    QCOMPARE(CMarlShadowFrame::frameFor(&window), first);
    QCOMPARE(window.findChildren<CMarlShadowFrame *>().size(), 1);
    QCOMPARE(CMarlShadowFrame::frameCount(), 1);

    QLabel label(QStringLiteral("Text"));
    label.setLayoutDirection(Qt::RightToLeft);
    label.ensurePolished();
    // The widened margin is recorded so the repeat polish can be shown not to add it twice. Two
    // unpolishes leave 0 rather than a negative value, and a later polish adds it exactly once
    // again.
    const int widened = label.contentsMargins().right();
    QVERIFY(widened > 0);
    m_style->polish(&label);
    QCOMPARE(label.contentsMargins().right(), widened);
    m_style->unpolish(&label);
    QCOMPARE(label.contentsMargins().right(), 0);
    m_style->unpolish(&label);
    QCOMPARE(label.contentsMargins().right(), 0);
    m_style->polish(&label);
    QCOMPARE(label.contentsMargins().right(), widened);
}

void tst_MarlStylePolish::toolTipMargins()
{
    QWidget tip;
    setRole(&tip, "tooltip");
    tip.ensurePolished();
    // The tooltip role sets the widget's own contents margins.
    QCOMPARE(tip.contentsMargins(), QMargins(6, 3, 6, 9));

    QWidget textField;
    setRole(&textField, "tooltip.textfield");
    auto *layout = new QHBoxLayout(&textField);
    textField.ensurePolished();
    // This role sets the margins of the layout, not of the widget, so the layout has to exist
    // before polishing.
    QCOMPARE(layout->contentsMargins(), QMargins(30, 27, 32, 33));

    for (const bool rightToLeft : {false, true}) {
        QWidget restore;
        setRole(&restore, "tooltip.restore");
        restore.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto *restoreLayout = new QHBoxLayout(&restore);
        restore.ensurePolished();
        // The 35-pixel side follows the layout direction: left for left-to-right, right for
        // right-to-left. Top and bottom stay the same.
        QCOMPARE(restoreLayout->contentsMargins(), rightToLeft ? QMargins(20, 12, 35, 16) : QMargins(35, 12, 20, 16));
        // The installer's pictures have no restore arrow: its height is 0.
        QCOMPARE(restore.maximumHeight(), bundlePictureSize("RestoreToolTip/restore_arrow.png").height());
    }

    // Without a layout the layout rule changes nothing and the polish goes on.
    QWidget bare;
    setRole(&bare, "tooltip.textfield");
    bare.setProperty(MarlFontRoleProperty, QStringLiteral("widgetlibrary.tooltip.normal.label"));
    bare.ensurePolished();
    // The 8-point size shows that the font-role step still ran after the layout rule found no
    // layout.
    QCOMPARE(bare.font().pointSize(), 8);
}

void tst_MarlStylePolish::otherRoleRules()
{
    QWidget home;
    setRole(&home, "placeholder.homewidget");
    auto *homeLayout = new QHBoxLayout(&home);
    home.ensurePolished();
    QCOMPARE(homeLayout->contentsMargins(), QMargins(12, 12, 12, 12));

    QWidget notify;
    setRole(&notify, "placeholder.notifywidget");
    auto *notifyLayout = new QHBoxLayout(&notify);
    notify.ensurePolished();
    QCOMPARE(notifyLayout->contentsMargins(), QMargins(1, 1, 1, 1));

    QWidget toast;
    setRole(&toast, "popup.toast");
    toast.ensurePolished();
    QCOMPARE(toast.contentsMargins(), QMargins(4, 3, 8, 11));

    QWidget itemList;
    setRole(&itemList, "popup.itemlist");
    auto *itemListLayout = new QHBoxLayout(&itemList);
    itemList.ensurePolished();
    QCOMPARE(itemListLayout->contentsMargins(), QMargins(14, 9, 14, 18));

    QWidget dashboard;
    setRole(&dashboard, "dashboard");
    dashboard.ensurePolished();
    // Only the inactive Base colour is checked for the dashboard role.
    QCOMPARE(dashboard.palette().color(QPalette::Inactive, QPalette::Base), QColor(235, 235, 235));

    QWidget contact;
    setRole(&contact, "frame.editcontact");
    contact.ensurePolished();
    QCOMPARE(contact.palette().color(QPalette::Active, QPalette::Window), QColor(247, 247, 248));

    QSplitter splitter;
    setRole(&splitter, "window.main.splitter");
    splitter.ensurePolished();
    // The splitter under the main window gets a 1-pixel handle.
    QCOMPARE(splitter.handleWidth(), 1);

    QTextEdit edit;
    setRole(&edit, "textedit");
    edit.setLineWidth(3);
    edit.ensurePolished();
    // Polishing overrides the line width of 3 that was set beforehand.
    QCOMPARE(edit.lineWidth(), 0);

    QFrame bottom;
    setRole(&bottom, "window.dialog.bottomFrame");
    bottom.ensurePolished();
    const int bottomHeight = bundlePictureSize("SecondaryWindow/Bottom.png").height();
    // Guards against a missing picture, which would make the height 0 and let the comparisons
    // below pass trivially.
    QVERIFY(bottomHeight > 0);
    // Minimum and maximum are both pinned to the picture's height, so the bottom frame cannot
    // stretch.
    QCOMPARE(bottom.maximumHeight(), bottomHeight);
    QCOMPARE(bottom.minimumHeight(), bottomHeight);

    QFrame line;
    setRole(&line, "line.separator");
    line.ensurePolished();
    // A sub-role of "line" still gets the 5-pixel height and the styled-panel shape.
    QCOMPARE(line.maximumHeight(), 5);
    QCOMPARE(line.frameShape(), QFrame::StyledPanel);

    QFrame hline;
    setRole(&hline, "itemlist.hline");
    hline.ensurePolished();
    // The item-list rule gives a 1-pixel line instead.
    QCOMPARE(hline.maximumHeight(), 1);
    QCOMPARE(hline.frameShape(), QFrame::StyledPanel);

    QPushButton syncAll;
    setRole(&syncAll, "button.syncall");
    syncAll.ensurePolished();
    // The button role also assigns a font role, which in turn gives a bold 9-point font.
    QCOMPARE(syncAll.property(MarlFontRoleProperty).toString(), QStringLiteral("common.mainframe.button.syncall"));
    QVERIFY(syncAll.font().bold());
    QCOMPARE(syncAll.font().pointSize(), 9);
}

void tst_MarlStylePolish::fontRoles()
{
    QLabel header(QStringLiteral("Welcome"));
    header.setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.header.label"));
    header.ensurePolished();
    // Both the requested family and, below, the family the font database actually matched are
    // compared against kFamily.
    QCOMPARE(header.font().pointSize(), 16);
    QCOMPARE(header.font().family(), kFamily);
    // The embedded family is there, so the label shows it.
    QCOMPARE(QFontInfo(header.font()).family(), kFamily);
    // All three colour groups get the same text colour, so a disabled header is not greyed out.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(header.palette().color(group, QPalette::WindowText), QColor(51, 51, 51));

    // Without a font role a widget keeps the application's font.
    QLabel plain(QStringLiteral("Text"));
    plain.ensurePolished();
    // No font role means the font is left exactly as the application's, 10 points.
    QCOMPARE(plain.font(), QApplication::font());
    QCOMPARE(plain.font().pointSize(), 10);
}

// Only a widget that has the "lineSpacing" property gets the role's line
// spacing.
void tst_MarlStylePolish::lineSpacing()
{
    QLabel without;
    without.setProperty(MarlFontRoleProperty, QStringLiteral("common.dialog.header.label"));
    without.ensurePolished();
    // Polishing does not create the property when the widget lacks it, although the font role is
    // still applied.
    QVERIFY(!without.property("lineSpacing").isValid());
    QCOMPARE(without.font().pointSize(), 16);

    QLabel with;
    with.setProperty("lineSpacing", 3);
    with.setProperty(MarlFontRoleProperty, QStringLiteral("common.dialog.header.label"));
    with.ensurePolished();
    // This font role replaces the widget's own value of 3 with -10.
    QCOMPARE(with.property("lineSpacing").toInt(), -10);

    QLabel keeps;
    keeps.setProperty("lineSpacing", 3);
    keeps.setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.body.normal"));
    keeps.ensurePolished();
    // A font role without a line spacing leaves the widget's value untouched.
    QCOMPARE(keeps.property("lineSpacing").toInt(), 3);
}

// A right-to-left label gains half an "x" at its right edge; unpolishing
// takes it back.
void tst_MarlStylePolish::rightToLeftLabel()
{
    QLabel label(QStringLiteral("Text"));
    label.setLayoutDirection(Qt::RightToLeft);
    // Both values are set before polishing to show what polish does to them. With x = 3 the
    // margins become (1, 2, 6, 4), and the indent of 4 is dropped to 0.
    label.setIndent(4);
    label.setContentsMargins(1, 2, 3, 4);
    label.setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.header.label"));
    label.ensurePolished();
    const int x = halfX(label.font());
    QVERIFY(x > 0);
    QCOMPARE(label.contentsMargins(), QMargins(1, 2, 3 + x, 4));
    QCOMPARE(label.indent(), 0);
    QVERIFY(m_style->rtlLabels().contains(&label));
    m_style->unpolish(&label);
    // Unpolish gives back exactly the original margins by taking x off the right edge again.
    QCOMPARE(label.contentsMargins(), QMargins(1, 2, 3, 4));
    QVERIFY(!m_style->rtlLabels().contains(&label));

    // A deleted label leaves the list.
    auto *deleted = new QLabel(QStringLiteral("Text"));
    deleted->setLayoutDirection(Qt::RightToLeft);
    deleted->ensurePolished();
    QVERIFY(m_style->rtlLabels().contains(deleted));
    delete deleted;
    // Destroying a label removes it from the tracked set, so the set never holds a pointer to a
    // deleted label.
    QCOMPARE(m_style->rtlLabels().size(), 0);
}

void tst_MarlStylePolish::rightToLeftLabelLeftAlone()
{
    QLabel tip(QStringLiteral("Tip"));
    setRole(&tip, "tooltip");
    tip.setLayoutDirection(Qt::RightToLeft);
    tip.ensurePolished();
    // A tooltip label keeps the tooltip margin of 6 and gets no extra half x.
    QCOMPARE(tip.contentsMargins().right(), 6);

    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    QLabel withPixmap;
    withPixmap.setPixmap(picture);
    withPixmap.setLayoutDirection(Qt::RightToLeft);
    withPixmap.ensurePolished();
    // A label that already shows a pixmap when polished is neither widened nor tracked.
    QCOMPARE(withPixmap.contentsMargins(), QMargins());

    QLabel leftToRight(QStringLiteral("Text"));
    leftToRight.ensurePolished();
    QCOMPARE(leftToRight.contentsMargins(), QMargins());
    // None of the three labels above enters the tracked set.
    QVERIFY(m_style->rtlLabels().isEmpty());
}

// A widened label that turns out to show a pixmap loses the extra margin when
// it is shown, never going below 0; one shown without a pixmap keeps it.
void tst_MarlStylePolish::rightToLeftLabelShownWithPixmap()
{
    QWidget window;
    auto *label = new QLabel(QStringLiteral("Text"), &window);
    label->setLayoutDirection(Qt::RightToLeft);
    label->ensurePolished();
    const int x = halfX(label->font());
    QCOMPARE(label->contentsMargins().right(), x);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first show, with no pixmap, changes nothing and keeps the label tracked.
    QCOMPARE(label->contentsMargins().right(), x);
    QVERIFY(m_style->rtlLabels().contains(label));

    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    label->hide();
    label->setPixmap(picture);
    // Setting the margin to x - 1 means that taking x off would give -1. With x = 3, for example,
    // 2 - 3 is clamped to 0.
    label->setContentsMargins(0, 0, x - 1, 0);
    label->show();
    QCOMPARE(label->contentsMargins().right(), 0);
    // After that correction the label leaves the set, so later shows no longer adjust it.
    QVERIFY(!m_style->rtlLabels().contains(label));
    // Shown again it is left alone.
    label->hide();
    label->setContentsMargins(0, 0, 5, 0);
    label->show();
    QCOMPARE(label->contentsMargins().right(), 5);
}

// What the welcome page shows: the wait animation has the style's eight
// frames, and its header's font role gives the embedded family.
void tst_MarlStylePolish::waitAnimationAndFonts()
{
    QWidget page;
    auto *layout = new QHBoxLayout(&page);
    auto *wait = new CMarlAnimationWidget(&page);
    auto *text = new QLabel(QStringLiteral("Welcome"), &page);
    text->setProperty(MarlFontRoleProperty, QStringLiteral("common.wizard.header.label"));
    layout->addWidget(wait);
    layout->addWidget(text);
    // The frame count is known before the widget is ever shown.
    QCOMPARE(wait->frameCount(), 8);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(QFontInfo(text->font()).family(), kFamily);
    QCOMPARE(text->font().pointSize(), 16);

    // A picture counts as inked when any pixel is neither fully transparent nor white, so a blank
    // or all-white grab fails the check.
    auto inked = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0 && image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    const QImage first = wait->grab().toImage();
    QVERIFY(inked(first));
    wait->start();
    // QTRY_VERIFY keeps the event loop running until the animation advances past frame 0 or the
    // default timeout runs out.
    QTRY_VERIFY(wait->currentFrame() != 0);
    wait->stop();
    QVERIFY(wait->grab().toImage() != first);
    QVERIFY(inked(text->grab().toImage()));
}

// --- Event filter --------------------------------------------------------------

void tst_MarlStylePolish::altRepaintsMenuBars()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *menuBar = new QMenuBar(&window);
    // A non-native menu bar is a real widget that paints itself, so the style can track it and
    // repaints can be counted.
    menuBar->setNativeMenuBar(false);
    menuBar->addMenu(QStringLiteral("&File"));
    layout->addWidget(menuBar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Once the window is exposed, the style already knows the menu bar.
    QVERIFY(m_style->menuBars().contains(menuBar));
    PaintCounter paints(menuBar);

    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(m_style->altDown());
    QVERIFY(paints.count > 0);
    // While Alt is held, the style reports that shortcuts are underlined; releasing Alt turns the
    // hint off again.
    QCOMPARE(m_style->styleHint(QStyle::SH_UnderlineShortcut), 1);
    const int afterPress = paints.count;
    QTest::keyRelease(&window, Qt::Key_Alt);
    QVERIFY(!m_style->altDown());
    QVERIFY(paints.count > afterPress);
    QCOMPARE(m_style->styleHint(QStyle::SH_UnderlineShortcut), 0);

    // A deleted menu bar is forgotten.
    delete menuBar;
    // Deleting the menu bar removes it from the style's set. The Alt key that follows must still
    // work without touching the deleted bar.
    QVERIFY(m_style->menuBars().isEmpty());
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&window, Qt::Key_Alt);
    QVERIFY(!m_style->altDown());
}

void tst_MarlStylePolish::menuMousePosition()
{
    QMenu menu;
    menu.addAction(QStringLiteral("Repair"));
    QWidget other;
    // A move over a widget that is not a menu leaves the recorded position at its initial (0, 0).
    QMouseEvent overOther(QEvent::MouseMove, QPointF(3, 3), QPointF(40, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&other, &overOther);
    QCOMPARE(m_style->menuMousePos(), QPoint(0, 0));
    QMouseEvent overMenu(QEvent::MouseMove, QPointF(5, 5), QPointF(120, 80), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&menu, &overMenu);
    // The global position (120, 80) is recorded, not the local (5, 5).
    QCOMPARE(m_style->menuMousePos(), QPoint(120, 80));
    // Any key forgets it.
    QTest::keyClick(&other, Qt::Key_A);
    QCOMPARE(m_style->menuMousePos(), QPoint(0, 0));
}

// Mnemonics follow the Alt key when focus moves because a pop-up opened or
// closed, and only then.
void tst_MarlStylePolish::popupFocusShowsMnemonics()
{
    QWidget widget;
    auto focus = [&widget](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QApplication::sendEvent(&widget, &event);
    };
    QTest::keyPress(&widget, Qt::Key_Alt, Qt::AltModifier);
    // Alt is down, but a focus change for any reason other than a pop-up does not show mnemonics.
    focus(QEvent::FocusOut, Qt::OtherFocusReason);
    QVERIFY(!m_style->mnemonicsShown());
    focus(QEvent::FocusIn, Qt::PopupFocusReason);
    QVERIFY(m_style->mnemonicsShown());
    QTest::keyRelease(&widget, Qt::Key_Alt);
    QVERIFY(!m_style->altDown());
    // Alt is up, yet the hint stays 1 because mnemonics are still shown from the pop-up focus. The
    // hint follows either state.
    QCOMPARE(m_style->styleHint(QStyle::SH_UnderlineShortcut), 1);
    // Leaving the pop-up with Alt already up hides the mnemonics and turns the hint off.
    focus(QEvent::FocusOut, Qt::PopupFocusReason);
    QVERIFY(!m_style->mnemonicsShown());
    QCOMPARE(m_style->styleHint(QStyle::SH_UnderlineShortcut), 0);
}

// --- Busy animation ----------------------------------------------------------

void tst_MarlStylePolish::busyTimer()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QProgressBar *first = busyCapableBar(&window, 100);
    QProgressBar *second = busyCapableBar(&window, 100);
    layout->addWidget(first);
    layout->addWidget(second);
    // No timer runs before any bar is shown, since membership comes from showing.
    QCOMPARE(m_style->busyTimerId(), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A 0 to 100 bar is not busy, yet it joins the list: membership depends on role and
    // visibility, and busyRepaint shows only busy bars are repainted. Each count of 1 shows there
    // are no duplicates.
    QCOMPARE(m_style->busyBars().count(first), 1);
    QCOMPARE(m_style->busyBars().count(second), 1);
    const int timer = m_style->busyTimerId();
    QVERIFY(timer != 0);

    first->hide();
    // The timer survives as long as one bar remains shown; hiding the last one stops it.
    QCOMPARE(m_style->busyTimerId(), timer);
    QVERIFY(!m_style->busyBars().contains(first));
    second->hide();
    QCOMPARE(m_style->busyTimerId(), 0);
    QVERIFY(m_style->busyBars().isEmpty());
    second->show();
    QVERIFY(m_style->busyTimerId() != 0);
    window.hide();
    // Hiding the window hides its children too, which removes the last bar and stops the timer.
    QCOMPARE(m_style->busyTimerId(), 0);
}

void tst_MarlStylePolish::busyTimerOnlyForItsRole()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *plain = new QProgressBar(&window);
    plain->setRange(0, 0);
    auto *phased = new QProgressBar(&window);
    setRole(phased, "progressbar.phased");
    QProgressBar *hidden = busyCapableBar(&window, 0);
    hidden->setVisible(false);
    layout->addWidget(plain);
    layout->addWidget(phased);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The bar without a role, the "progressbar.phased" bar and the never-shown bar all fail to
    // start a timer.
    QCOMPARE(m_style->busyTimerId(), 0);
    QVERIFY(m_style->busyBars().isEmpty());
}

// Every tick repaints the bars that are busy: a range of 0 to 0, or the
// "isBusy" property.
void tst_MarlStylePolish::busyRepaint()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QProgressBar *indefinite = busyCapableBar(&window, 0);
    QProgressBar *counting = busyCapableBar(&window, 100);
    layout->addWidget(indefinite);
    layout->addSpacing(40);
    layout->addWidget(counting);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Pending paints from showing the window are flushed before the counters are installed, so the
    // counts only reflect timer ticks.
    QCoreApplication::processEvents();
    PaintCounter indefinitePaints(indefinite);
    PaintCounter countingPaints(counting);

    const int start = m_style->busyFrame();
    QTRY_VERIFY(m_style->busyFrame() >= start + 5);
    QTRY_VERIFY(indefinitePaints.count >= 3);
    // The counting bar, which is not busy, gets no repaint even after five or more ticks.
    QCOMPARE(countingPaints.count, 0);

    // Setting the property while the bar is shown makes later ticks repaint it without another
    // polish.
    counting->setProperty("isBusy", true);
    QTRY_VERIFY(countingPaints.count >= 3);
}

void tst_MarlStylePolish::isBusy_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QVariant>("property");
    QTest::addColumn<bool>("busy");
    QTest::newRow("empty range") << 0 << 0 << QVariant() << true;
    // A range of 0 to 0 is busy even when the property says false; the range wins.
    QTest::newRow("empty range, not busy by property") << 0 << 0 << QVariant(false) << true;
    QTest::newRow("range") << 0 << 100 << QVariant() << false;
    QTest::newRow("range, busy by property") << 0 << 100 << QVariant(true) << true;
    QTest::newRow("range, property false") << 0 << 100 << QVariant(false) << false;
    // An empty range other than 0 to 0 does not count as busy.
    QTest::newRow("other empty range") << 5 << 5 << QVariant() << false;
}

void tst_MarlStylePolish::isBusy()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QVariant, property);
    QFETCH(bool, busy);
    QProgressBar bar;
    bar.setRange(minimum, maximum);
    if (property.isValid())
        bar.setProperty("isBusy", property);
    QCOMPARE(CMarlWindowsStyle::isBusy(&bar), busy);
    // A null bar is treated as not busy.
    QCOMPARE(CMarlWindowsStyle::isBusy(nullptr), false);
}

// A bar deleted while shown gets no hide event; it leaves the list at once
// and the ticks that follow touch only the bars that live.
void tst_MarlStylePolish::deletedBarLeavesTheList()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QProgressBar *kept = busyCapableBar(&window, 0);
    QProgressBar *deleted = busyCapableBar(&window, 0);
    layout->addWidget(kept);
    layout->addWidget(deleted);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(m_style->busyBars().size(), 2);

    delete deleted;
    // Deleting a bar while it is shown sends no hide event, yet the list shrinks to the kept bar
    // at once and the timer keeps running.
    QCOMPARE(m_style->busyBars(), QList<QWidget *>({kept}));
    QVERIFY(m_style->busyTimerId() != 0);
    const int start = m_style->busyFrame();
    // Twenty ticks must pass without touching the deleted bar.
    QTRY_VERIFY(m_style->busyFrame() >= start + 20);

    delete kept;
    QVERIFY(m_style->busyBars().isEmpty());
    // Deleting the last bar, again without a hide event, both empties the list and stops the
    // timer.
    QCOMPARE(m_style->busyTimerId(), 0);
}

// QTEST_MAIN creates the QApplication that the widgets and the installed style need.
QTEST_MAIN(tst_MarlStylePolish)
#include "tst_marlstylepolish.moc"
