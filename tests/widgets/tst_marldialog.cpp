/*
 * Checks the frameless dialog under a proxy style installed once for the whole run. It covers the
 * dialog's window flags and style role, and where it centres itself when shown: on its parent's
 * window, on the main frame, or on the screen. It also covers which child frames and title bar it
 * finds, how the title bar colour sets the bar's role and close icon, and dragging, closing and
 * the system menu. CFormDialog builds the layout the dialog looks into, and the helpers compare
 * centres with a two-pixel tolerance. cleanup closes leftover menus and then requires every
 * top-level widget to be gone, so each test must destroy its own windows.
 */
#include "widgets/marldialog.h"
#include "widgets/marldialogtitlebar.h"

#include "marltestproxystyle.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The suite's main application window: a parentless dialog prefers it.
class CMainFrame : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// The size a CFormDialog is expected to take. The content frame's minimum height leaves room for
// the style's title bar height, and the layout has no margins or spacing. With a bar of height H
// the frame is 200 x (120 - H), so the dialog comes to 200 x 120.
constexpr QSize DialogSize(200, 120);

// A dialog as the widget set's forms build it: a title bar on top, a content
// frame and a bottom frame.
class CFormDialog : public CMarlDialog
{
public:
    explicit CFormDialog(QWidget *parent = nullptr)
        : CMarlDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new CMarlDialogTitleBar(this));
        // The frame is created without a parent and named before setParent, so the name is already
        // there when the dialog gets the child. recognisedFrames expects that to earn the content
        // role, while a frame named after it was added gets none.
        auto *content = new QFrame;
        content->setObjectName(QStringLiteral("contentFrame"));
        content->setMinimumSize(DialogSize.width(), DialogSize.height() - CMarlTestProxyStyle::TitleBarHeight);
        content->setParent(this);
        layout->addWidget(content);
    }
};

QPoint centreOf(const QRect &rect)
{
    return rect.center();
}

// A Manhattan distance of up to 2 accepts an off-by-one on each axis, since integer centres of
// rectangles with odd and even sizes can differ by one. For example, (101, 80) against (100, 79)
// gives 2 and passes.
bool nearlyEqual(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength() <= 2;
}

} // namespace

class tst_MarlDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void framelessDialogWithRole();
    void centredOnParentWindow();
    void centredOnScreenWhenParentCentreDoesNotFit();
    void centredOnHiddenParentWindow();
    void parentlessPrefersTheMainFrame();
    void parentlessWithoutWindowsUsesTheScreen();
    void recognisedFrames();
    void titleBarColour_data();
    void titleBarColour();
    void titleBarColourWithoutTitleBar();
    void dragMovesTheDialog_data();
    void dragMovesTheDialog();
    void dragOfMaximisedDialogDoesNothing();
    void closeButtonClosesTheDialog();
    void systemMenuHasCloseOnly();
};

void tst_MarlDialog::initTestCase()
{
    // Set before any widget exists, so the title bar height, close button extent and icon colours
    // compared below all come from CMarlTestProxyStyle. QApplication takes ownership of the style.
    QApplication::setStyle(new CMarlTestProxyStyle);
}

void tst_MarlDialog::cleanup()
{
    // A system menu a test opened is a top-level widget, so menus are closed first. The emptiness
    // check then only trips on windows a test left behind. QTRY_VERIFY keeps processing events
    // until the list empties or it times out.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QMenu *>(window)) {
            window->close();
        }
    }
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlDialog::framelessDialogWithRole()
{
    CMarlDialog dialog;
    // An exact comparison: any flag beyond these three fails.
    QCOMPARE(dialog.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    QCOMPARE(dialog.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.window.dialog"));
}

void tst_MarlDialog::centredOnParentWindow()
{
    QWidget window;
    window.setGeometry(100, 80, 500, 400);
    auto *child = new QWidget(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The parent is a child widget, yet the dialog must centre on the top-level window's frame, so
    // placement goes up from the parent to its window.
    CFormDialog dialog(child);
    dialog.show();
    QCOMPARE(dialog.size(), DialogSize);
    // On failure the message prints the dialog's position.
    QVERIFY2(nearlyEqual(centreOf(dialog.geometry()), centreOf(window.frameGeometry())),
             qPrintable(QStringLiteral("%1,%2").arg(dialog.x()).arg(dialog.y())));
}

void tst_MarlDialog::centredOnScreenWhenParentCentreDoesNotFit()
{
    // The window and dialog are assumed to land on the primary screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // The window's centre sits so close to the screen's corner that a dialog
    // centred on it would stick out.
    window.setGeometry(available.right() - 60, available.bottom() - 40, 100, 60);
    window.show();

    CFormDialog dialog(&window);
    dialog.show();
    // Centring on a corner window would push the dialog out, so it falls back to the centre of the
    // available area and must lie wholly inside it.
    QVERIFY(available.contains(dialog.geometry()));
    QVERIFY(nearlyEqual(centreOf(dialog.geometry()), available.center()));
}

void tst_MarlDialog::centredOnHiddenParentWindow()
{
    QWidget window;
    // The window is never shown; the dialog still centres on its frame geometry.
    window.setGeometry(150, 100, 400, 300);
    CFormDialog dialog(&window);
    dialog.show();
    QVERIFY(nearlyEqual(centreOf(dialog.geometry()), centreOf(window.frameGeometry())));
}

void tst_MarlDialog::parentlessPrefersTheMainFrame()
{
    // The main frame is neither the first nor the last window shown, so the test expects the
    // dialog to pick the CMainFrame instance wherever it comes in the window list.
    QWidget first;
    first.setGeometry(0, 0, 200, 150);
    first.show();
    CMainFrame mainFrame;
    mainFrame.setGeometry(300, 200, 400, 300);
    mainFrame.show();
    QWidget last;
    last.setGeometry(20, 300, 200, 150);
    last.show();

    CFormDialog dialog;
    dialog.show();
    QVERIFY(nearlyEqual(centreOf(dialog.geometry()), centreOf(mainFrame.frameGeometry())));
}

void tst_MarlDialog::parentlessWithoutWindowsUsesTheScreen()
{
    // cleanup leaves no other top-level widgets, so there is nothing to centre on but the primary
    // screen.
    CFormDialog dialog;
    dialog.show();
    QVERIFY(nearlyEqual(centreOf(dialog.geometry()), QGuiApplication::primaryScreen()->availableGeometry().center()));
}

void tst_MarlDialog::recognisedFrames()
{
    CFormDialog dialog;
    // Found by the object name CFormDialog gave it before parenting it.
    QFrame *content = dialog.contentFrame();
    QVERIFY(content);
    QCOMPARE(content->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.dialog.contentFrame"));

    // Named only after it was added: found, but given no role.
    auto *bottom = new QFrame(&dialog);
    bottom->setObjectName(QStringLiteral("bottomFrame"));
    // Lookup by name works even for a frame named after it was added.
    QCOMPARE(dialog.bottomFrame(), bottom);
    QVERIFY(!bottom->property(MarlStyleRoleProperty).isValid());

    QVERIFY(dialog.titleBar());
    QCOMPARE(dialog.titleBar(), dialog.findChild<CMarlDialogTitleBar *>());
}

void tst_MarlDialog::titleBarColour_data()
{
    // Data columns hold the enum as int. lightClose says whether the close icon should be the
    // light variant; only purple and green expect it.
    QTest::addColumn<int>("colour");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("lightClose");

    QTest::newRow("gray") << int(CMarlDialogTitleBar::Gray) << QStringLiteral("Gray") << false;
    QTest::newRow("purple") << int(CMarlDialogTitleBar::Purple) << QStringLiteral("Purple") << true;
    QTest::newRow("blue") << int(CMarlDialogTitleBar::Blue) << QStringLiteral("Blue") << false;
    QTest::newRow("yellow") << int(CMarlDialogTitleBar::Yellow) << QStringLiteral("Yellow") << false;
    QTest::newRow("green") << int(CMarlDialogTitleBar::Green) << QStringLiteral("Green") << true;
}

void tst_MarlDialog::titleBarColour()
{
    QFETCH(int, colour);
    QFETCH(QString, suffix);
    QFETCH(bool, lightClose);

    CFormDialog dialog;
    CMarlDialogTitleBar *bar = dialog.titleBar();
    // A new title bar is purple with the light close icon.
    QCOMPARE(bar->color(), CMarlDialogTitleBar::Purple);
    QCOMPARE(bar->qstyleRole(), QStringLiteral("marl.commonuilibrary.window.dialog.titleBar.Purple"));
    QCOMPARE(bar->closeButton()->size(),
             QSize(CMarlTestProxyStyle::CloseButtonExtent, CMarlTestProxyStyle::CloseButtonExtent));
    QCOMPARE(bar->closeButton()->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.secondaryWindow.toolButton"));

    // The row's int is cast back to the enum; the role suffix and the icon must both follow the
    // new colour.
    dialog.setTitleBarColor(CMarlDialogTitleBar::Color(colour));
    QCOMPARE(dialog.titleBarColor(), CMarlDialogTitleBar::Color(colour));
    QCOMPARE(bar->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.window.dialog.titleBar.") + suffix);

    // The icon is rendered at the close button's extent. Pixel (3, 3) must carry the colour the
    // test style uses for the light or dark close icon.
    const QImage icon = bar->closeButton()->defaultAction()->icon().pixmap(CMarlTestProxyStyle::CloseButtonExtent).toImage();
    QCOMPARE(icon.pixel(3, 3), lightClose ? CMarlTestProxyStyle::LightClose : CMarlTestProxyStyle::DarkClose);

    // The style paints the bar by its role.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The bar is grabbed after it is shown, so the check goes through actual painting by role and
    // not only through the property.
    const QImage shot = bar->grab().toImage();
    QCOMPARE(shot.pixelColor(4, 4), CMarlTestProxyStyle::titleBarColor(bar->qstyleRole()));
}

void tst_MarlDialog::titleBarColourWithoutTitleBar()
{
    CMarlDialog dialog;
    QVERIFY(!dialog.titleBar());
    // Without a title bar the getter is expected to report Blue rather than the Green just set.
    dialog.setTitleBarColor(CMarlDialogTitleBar::Green);
    QCOMPARE(dialog.titleBarColor(), CMarlDialogTitleBar::Blue);
}

void tst_MarlDialog::dragMovesTheDialog_data()
{
    // The second row sets WA_DontShowOnScreen, so dragging must work even when the dialog is never
    // exposed; only the first row waits for exposure.
    QTest::addColumn<bool>("notOnScreen");

    QTest::newRow("shown") << false;
    QTest::newRow("not shown on screen") << true;
}

void tst_MarlDialog::dragMovesTheDialog()
{
    QFETCH(bool, notOnScreen);

    CFormDialog dialog;
    dialog.setAttribute(Qt::WA_DontShowOnScreen, notOnScreen);
    dialog.show();
    if (!notOnScreen) {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    const QPoint start = dialog.pos();
    CMarlDialogTitleBar *bar = dialog.titleBar();
    // Press at (10, 10) and release at (40, 30): the dialog must move by the delta (30, 20).
    // QTRY_COMPARE gives the window system time to apply the move.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(bar, QPoint(40, 30));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    QTRY_COMPARE(dialog.pos(), start + QPoint(30, 20));
}

void tst_MarlDialog::dragOfMaximisedDialogDoesNothing()
{
    CFormDialog dialog;
    dialog.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    CMarlDialogTitleBar *bar = dialog.titleBar();
    // The same drag on a maximised dialog must leave its position unchanged, checked at once.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(bar, QPoint(40, 30));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    QCOMPARE(dialog.pos(), start);
}

void tst_MarlDialog::closeButtonClosesTheDialog()
{
    CFormDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QToolButton *close = dialog.titleBar()->closeButton();
    QCOMPARE(close->defaultAction()->text(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void tst_MarlDialog::systemMenuHasCloseOnly()
{
    CFormDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CMarlDialogTitleBar *bar = dialog.titleBar();
    // A right press on the bar is expected to open the system menu with a single Close action, and
    // triggering it hides the dialog.
    QTest::mousePress(bar, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QMenu *menu = bar->systemMenu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Close"));
    menu->actions().first()->trigger();
    QVERIFY(!dialog.isVisible());
    // The menu is closed here as well as in cleanup, so it does not stay open after the dialog is
    // hidden.
    menu->close();
}

QTEST_MAIN(tst_MarlDialog)
#include "tst_marldialog.moc"
