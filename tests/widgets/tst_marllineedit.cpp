/*
 * Tests the composite line edit CMarlLineEdit (an inner QLineEdit, an icon button and a hidden
 * search label in one layout), the single-widget CMarlLineEditV2, and the shared helper
 * CLineEditWidget::execContextMenu. Most checks read observable results rather than internal
 * state. The guide text is detected by painting it pure red through QPalette::Light and scanning a
 * grab for red pixels. Menus are caught by CPopupDriver, which is handed each popup, counts it and
 * records its action texts and enabled states, so no test blocks on a modal menu. initTestCase
 * installs the test style once, and cleanup then waits until no top-level widget is left, so every
 * test must destroy each window and menu it made.
 */
#include "widgets/lineeditwidget.h"
#include "widgets/marllineedit.h"
#include "widgets/marllineeditv2.h"
#include "widgets/marlmenu.h"
#include "widgets/marlsecondarybutton.h"
#include "widgets/marlstylevalues.h"

#include "marlinputteststyle.h"
#include "marlpopupdriver.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Pure red, so that the threshold in guidePixels separates it clearly from any neutral grey the
// style paints.
const QColor kGuideColour(255, 0, 0);

// Paints the guide text in a colour of its own.
void markGuideColour(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Light, kGuideColour);
    widget->setPalette(palette);
}

// The area covered by pixels of the guide's colour; empty when none.
QRect guidePixels(QWidget *widget)
{
    // grab() renders the widget together with its children, so text painted by the inner line edit
    // of the composite is included.
    const QImage image = widget->grab().toImage();
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Anti-aliased edges are mixed with the ground: any clearly red
            // pixel belongs to the guide text.
            const QColor c(image.pixel(x, y));
            // Worked values: pure red (255,0,0) scores 255; a half blend with white (255,128,128)
            // scores 127; a half blend with black (128,0,0) scores 128; any grey scores 0. All but
            // the grey pass the 80 threshold.
            if (c.red() - qMax(c.green(), c.blue()) > 80)
                found |= QRect(x, y, 1, 1);
        }
    }
    // Bounding box of every matching pixel, so callers can use it both as a presence flag and for
    // containment checks.
    return found;
}

// Non-null icon, so the button's null-icon hiding rule never applies; the 12x12 default matches
// the icon size several tests set.
QIcon solidIcon(const QSize &size = QSize(12, 12))
{
    QPixmap picture(size);
    picture.fill(Qt::darkCyan);
    return QIcon(picture);
}

void sendPreedit(QWidget *target, const QString &preedit)
{
    // A preedit string with no attributes and no commit string; sending an empty preedit ends the
    // composition.
    QInputMethodEvent event(preedit, {});
    QApplication::sendEvent(target, &event);
}

// Every menu alive: children of the field and parentless ones.
int menusAlive(QWidget *field)
{
    // findChildren is recursive, so menus anywhere below the field count, as well as parentless
    // top-level menus.
    int count = int(field->findChildren<QMenu *>().size());
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        if (qobject_cast<QMenu *>(top) && !top->parent())
            ++count;
    }
    return count;
}

// Right-clicks the field and records the menu it offers, then closes it.
void openContextMenu(QWidget *target, CPopupDriver &driver)
{
    const QPoint at(5, 5);
    // Mouse-reason event at (5,5) in field coordinates, sent synchronously, so no real pointer or
    // window-system event is needed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    // Exactly one popup per right click; a second would mean the field showed a nested or
    // duplicate menu.
    QCOMPARE(driver.popups, 1);
}

// A menu standing in for the toolkit's standard context menu.
class QUnicodeControlCharacterMenu : public QMenu
{
    Q_OBJECT
public:
    using QMenu::QMenu;
};

} // namespace

class tst_MarlLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // The composite line edit.
    void rolesAndChildren();
    void guideText_data();
    void guideText();
    void guideTextShownOnce_data();
    void guideTextShownOnce();
    void guideTextStaysInsideTheField();
    void iconAutoHide();
    void nullIconWithoutAutoHideShowsTheButton();
    void iconAlignment_data();
    void iconAlignment();
    void textShowsItsBeginning();
    void filterLookMargins();
    void onlyCompositionReportsInput();
    void buttonTipFollowsLanguage();
    void childrenGetTheFieldsStyle();

    // The shared context menu.
    void contextMenuHelper_data();
    void contextMenuHelper();
    void contextMenuOwnerGoneWhileOpen();
    void passwordFieldContextMenu_data();
    void passwordFieldContextMenu();
    void innerLineEditKeepsFontHeight();

    // The single-widget line edit.
    void v2Roles();
    void clearButtonClears_data();
    void clearButtonClears();
    void v2Placement_data();
    void v2Placement();
    void v2PlacedAgainOnIconAndFilterLook();
    void v2SizeHintFollowsButton();
    void v2AutoHideOffLeavesButton();
    void v2GuideText();
    void v2CursorOverTextArea();
};

void tst_MarlLineEdit::initTestCase()
{
    // QApplication takes ownership of the style; its constants (SearchIconSize, OtherIconMargin,
    // LineEditIconMargin) are what the geometry checks below compare against.
    QApplication::setStyle(new CMarlInputTestStyle);
    // With animation and fade off, menus open and close immediately instead of through timed
    // effects.
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
}

void tst_MarlLineEdit::cleanup()
{
    // Polls until the deadline, so menus freed by deferred deletion can disappear; a test that
    // leaks any top-level widget fails here.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Checks the default construction: style and font roles, a frameless inner edit acting as focus
// proxy, a hidden auto-default button, fixed margins, and "text" as the user property.
void tst_MarlLineEdit::rolesAndChildren()
{
    CMarlLineEdit edit;
    QCOMPARE(edit.property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.lineedit.iconized"));
    QCOMPARE(edit.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.lineedit.textfield.text"));
    QCOMPARE(edit.lineEdit()->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.lineedit.textfield"));
    QVERIFY(!edit.lineEdit()->hasFrame());
    QCOMPARE(edit.focusProxy(), edit.lineEdit());
    QVERIFY(edit.iconButton()->autoDefault());
    QVERIFY(edit.iconButton()->isHidden());
    QCOMPARE(edit.layout()->contentsMargins(), QMargins(7, 4, 7, 4));
    QCOMPARE(edit.layout()->spacing(), 0);
    // With no alignment set, the search label is item 0 and the inner edit item 1; iconAlignment
    // relies on this order.
    QCOMPARE(edit.layout()->itemAt(1)->widget(), edit.lineEdit());
    auto *search = qobject_cast<QLabel *>(edit.layout()->itemAt(0)->widget());
    QVERIFY(search);
    QVERIFY(search->isHidden());
    QCOMPARE(search->pixmap().size(), CMarlInputTestStyle::SearchIconSize);
    QCOMPARE(edit.iconButton()->toolTip(), QStringLiteral("Clear"));
    QCOMPARE(QString::fromLatin1(edit.metaObject()->userProperty().name()), QStringLiteral("text"));
}

void tst_MarlLineEdit::guideText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("guide");
    QTest::addColumn<bool>("shown");
    // The guide shows only when the field is empty, no composition is running and a guide text is
    // set.
    QTest::newRow("empty field") << QString() << QString() << QStringLiteral("Search") << true;
    QTest::newRow("with text") << QStringLiteral("abc") << QString() << QStringLiteral("Search") << false;
    QTest::newRow("composing") << QString() << QStringLiteral("ka") << QStringLiteral("Search") << false;
    QTest::newRow("no guide text") << QString() << QString() << QString() << false;
}

void tst_MarlLineEdit::guideText()
{
    QFETCH(QString, text);
    QFETCH(QString, preedit);
    QFETCH(QString, guide);
    QFETCH(bool, shown);

    CMarlLineEdit edit;
    markGuideColour(&edit);
    edit.resize(200, 30);
    edit.setGuideText(guide);
    // The guide text must also be readable through the property system, not only through the
    // setter.
    QCOMPARE(edit.property("guideText").toString(), guide);
    edit.setText(text);
    if (!preedit.isEmpty())
        sendPreedit(edit.lineEdit(), preedit);
    // Compares whether any red pixel was found with the expected visibility.
    QCOMPARE(!guidePixels(&edit).isEmpty(), shown);

    if (!preedit.isEmpty()) {
        // The composition ends: the guide text comes back.
        sendPreedit(edit.lineEdit(), QString());
        QVERIFY(!guidePixels(&edit).isEmpty());
    }
}

void tst_MarlLineEdit::guideTextShownOnce_data()
{
    QTest::addColumn<bool>("once");
    QTest::newRow("every time") << false;
    QTest::newRow("once") << true;
}

// With show-once set, the guide stays away after the field has had text once; otherwise clearing
// the field brings it back.
void tst_MarlLineEdit::guideTextShownOnce()
{
    QFETCH(bool, once);

    CMarlLineEdit edit;
    markGuideColour(&edit);
    edit.resize(200, 30);
    edit.setGuideText(QStringLiteral("Search"));
    edit.setShowGuideTextOnce(once);
    QCOMPARE(edit.property("showGuideTextOnce").toBool(), once);
    QVERIFY(!guidePixels(&edit).isEmpty());

    QTest::keyClicks(edit.lineEdit(), QStringLiteral("ab"));
    QVERIFY(guidePixels(&edit).isEmpty());
    edit.lineEdit()->clear();
    // once is true means no red pixels after clearing, so isEmpty() must equal once.
    QCOMPARE(guidePixels(&edit).isEmpty(), once);
}

void tst_MarlLineEdit::guideTextStaysInsideTheField()
{
    CMarlLineEdit edit;
    markGuideColour(&edit);
    edit.resize(90, 30);
    edit.setGuideText(QStringLiteral("A guide text much longer than the narrow field"));
    const QRect drawn = guidePixels(&edit);
    QVERIFY(!drawn.isEmpty());
    // The inner edit's rectangle narrowed by 3 pixels on each side; elided guide text must fall
    // entirely inside it.
    const QRect allowed = edit.lineEdit()->geometry().adjusted(3, 0, -3, 0);
    QVERIFY2(allowed.contains(drawn), "the guide text is elided to the text area");
}

// Auto-hide shows the button only while the field holds text, and a null icon keeps it hidden
// regardless of text.
void tst_MarlLineEdit::iconAutoHide()
{
    CMarlLineEdit edit;
    edit.setIcon(solidIcon());
    QVERIFY(!edit.iconButton()->isHidden());
    edit.setIconAutoHide(true);
    QVERIFY(edit.iconAutoHide());
    // Applied at once to the empty field.
    QVERIFY(edit.iconButton()->isHidden());

    QTest::keyClick(edit.lineEdit(), Qt::Key_A);
    QVERIFY(!edit.iconButton()->isHidden());
    QTest::keyClick(edit.lineEdit(), Qt::Key_Backspace);
    QVERIFY(edit.iconButton()->isHidden());

    // A null icon hides the button, whatever the text.
    QTest::keyClick(edit.lineEdit(), Qt::Key_A);
    edit.setIcon(QIcon());
    QVERIFY(edit.iconButton()->isHidden());
    QTest::keyClick(edit.lineEdit(), Qt::Key_B);
    QVERIFY(edit.iconButton()->isHidden());
}

// Without auto-hide, a null icon does not hide the button, unlike the auto-hide case; the icon
// size is also forwarded to the button.
void tst_MarlLineEdit::nullIconWithoutAutoHideShowsTheButton()
{
    CMarlLineEdit edit;
    edit.setIcon(QIcon());
    QVERIFY(!edit.iconButton()->isHidden());
    QVERIFY(edit.icon().isNull());
    edit.setIconSize(QSize(9, 7));
    QCOMPARE(edit.iconSize(), QSize(9, 7));
    QCOMPARE(edit.iconButton()->iconSize(), QSize(9, 7));
}

void tst_MarlLineEdit::iconAlignment_data()
{
    // Columns: the requested alignment, the layout index the button must land at (1 is before the
    // inner edit, 2 is after it), and the value read back.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("readBack");
    QTest::newRow("left") << int(Qt::AlignLeft) << 1 << int(Qt::AlignLeft);
    QTest::newRow("left, vertical centre") << int(Qt::AlignLeft | Qt::AlignVCenter) << 1 << int(Qt::AlignLeft);
    // Only an explicit AlignLeft reads back as left; no horizontal bit, left together with right,
    // and centre all fall to AlignRight at index 2.
    QTest::newRow("right") << int(Qt::AlignRight) << 2 << int(Qt::AlignRight);
    QTest::newRow("no horizontal bit") << int(Qt::AlignTop) << 2 << int(Qt::AlignRight);
    QTest::newRow("left and right") << int(Qt::AlignLeft | Qt::AlignRight) << 2 << int(Qt::AlignRight);
    QTest::newRow("centre") << int(Qt::AlignHCenter) << 2 << int(Qt::AlignRight);
}

void tst_MarlLineEdit::iconAlignment()
{
    QFETCH(int, alignment);
    QFETCH(int, position);
    QFETCH(int, readBack);

    CMarlLineEdit edit;
    // From the other side first, so that every row moves the button.
    edit.setIconAlignment(position == 1 ? Qt::AlignRight : Qt::AlignLeft);
    // Set through the Q_PROPERTY path with a Qt::Alignment variant, not the typed setter.
    edit.setProperty("iconAlignment", QVariant::fromValue(Qt::Alignment(alignment)));
    QCOMPARE(edit.layout()->indexOf(edit.iconButton()), position);
    QCOMPARE(int(edit.iconAlignment()), readBack);
    // Moving the button reorders the items without adding or dropping any: the search label, the
    // inner edit and the button.
    QCOMPARE(edit.layout()->count(), 3);
    QVERIFY(edit.layout()->isEnabled());
}

// A long text set through the "text" property leaves the cursor at 0, so the start of the path is
// visible rather than its end; read-only, alignment and input mask are forwarded to the inner
// edit.
void tst_MarlLineEdit::textShowsItsBeginning()
{
    CMarlLineEdit edit;
    edit.setProperty("text", QStringLiteral("C:/Program Files/Corvane/Marl Suite"));
    QCOMPARE(edit.text(), QStringLiteral("C:/Program Files/Corvane/Marl Suite"));
    QCOMPARE(edit.lineEdit()->cursorPosition(), 0);

    edit.setReadOnly(true);
    QVERIFY(edit.lineEdit()->isReadOnly());
    edit.setAlignment(Qt::AlignRight);
    QCOMPARE(edit.alignment(), edit.lineEdit()->alignment());
    edit.setInputMask(QStringLiteral("999"));
    QCOMPARE(edit.inputMask(), edit.lineEdit()->inputMask());
}

void tst_MarlLineEdit::filterLookMargins()
{
    CMarlLineEdit edit;
    QLabel *search = qobject_cast<QLabel *>(edit.layout()->itemAt(0)->widget());
    edit.setFilterLook(true);
    QVERIFY(edit.filterLook());
    // Filter look uses equal margins on all four sides, OtherIconMargin plus 4, in place of the
    // default 7,4,7,4.
    const int margin = CMarlInputTestStyle::OtherIconMargin + 4;
    QCOMPARE(edit.layout()->contentsMargins(), QMargins(margin, margin, margin, margin));
    QVERIFY(!search->isHidden());

    edit.setFilterLook(false);
    QCOMPARE(edit.layout()->contentsMargins(), QMargins(7, 4, 7, 4));
    QVERIFY(search->isHidden());
}

// inputTextChanged stays quiet for ordinary typing and fires on a composition change.
void tst_MarlLineEdit::onlyCompositionReportsInput()
{
    CMarlLineEdit edit;
    QSignalSpy input(&edit, &CMarlLineEdit::inputTextChanged);
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("ab"));
    QCOMPARE(input.count(), 0);

    sendPreedit(edit.lineEdit(), QStringLiteral("ka"));
    QCOMPARE(input.count(), 1);
    // The argument is the committed text followed by the preedit: "ab" plus "ka" gives "abka".
    QCOMPARE(input.at(0).at(0).toString(), QStringLiteral("abka"));
}

// A LanguageChange event re-applies the button tooltip, overwriting whatever was set by hand.
void tst_MarlLineEdit::buttonTipFollowsLanguage()
{
    CMarlLineEdit edit;
    edit.iconButton()->setToolTip(QStringLiteral("stale"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&edit, &change);
    QCOMPARE(edit.iconButton()->toolTip(), QStringLiteral("Clear"));
}

void tst_MarlLineEdit::childrenGetTheFieldsStyle()
{
    // Declared first, so the style outlives both edits that use it; the inner block destroys the
    // composite before the single-widget edit is made.
    CMarlInputTestStyle own;
    {
        CMarlLineEdit edit;
        edit.setStyle(&own);
        QCOMPARE(edit.lineEdit()->style(), static_cast<QStyle *>(&own));
        QCOMPARE(edit.iconButton()->style(), static_cast<QStyle *>(&own));
        // A child added after setStyle still gets the field's style.
        auto *added = new QLabel(&edit);
        QCOMPARE(added->style(), static_cast<QStyle *>(&own));
    }
    CMarlLineEditV2 single;
    single.setStyle(&own);
    QCOMPARE(single.iconButton()->style(), static_cast<QStyle *>(&own));
}

void tst_MarlLineEdit::contextMenuHelper_data()
{
    QTest::addColumn<int>("echoMode");
    QTest::addColumn<bool>("copyEnabled");
    QTest::newRow("normal") << int(QLineEdit::Normal) << true;
    QTest::newRow("password") << int(QLineEdit::Password) << false;
    // Cut and copy are disabled only for Password echo; NoEcho leaves them enabled.
    QTest::newRow("no echo") << int(QLineEdit::NoEcho) << true;
}

void tst_MarlLineEdit::contextMenuHelper()
{
    QFETCH(int, echoMode);
    QFETCH(bool, copyEnabled);

    QWidget owner;
    // Stands in for the line edit's standard menu, parented to the owner, with tab-separated
    // native shortcut texts on its entries.
    auto *standard = new QMenu(&owner);
    // Native shortcut text, used to build the entries and later to find them among the shown
    // actions by their text.
    const QString copy = QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
    const QString cut = QKeySequence(QKeySequence::Cut).toString(QKeySequence::NativeText);
    const QString paste = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    standard->addAction(QStringLiteral("Cu&t\t") + cut);
    standard->addAction(QStringLiteral("&Copy\t") + copy);
    standard->addAction(QStringLiteral("&Paste\t") + paste);
    auto *unicode = new QUnicodeControlCharacterMenu(QStringLiteral("Insert Unicode control character"), standard);
    // QPointer guards report whether the sub-menu, its action and the standard menu were deleted
    // by the helper.
    QPointer<QAction> unicodeAction = standard->addMenu(unicode);
    QPointer<QMenu> unicodeMenu = unicode;
    QPointer<QMenu> standardGuard = standard;

    QPointer<QMenu> shown;
    bool shortcutsVisible = true;
    // Records the menu, whether a CMarlMenu hides its shortcuts, and closes it so that
    // execContextMenu returns.
    CPopupDriver driver([&](QMenu *menu) {
        shown = menu;
        if (auto *marl = qobject_cast<CMarlMenu *>(menu))
            shortcutsVisible = marl->shortcutsVisible();
        menu->close();
    });
    CLineEditWidget::execContextMenu(standard, &owner, QPoint(10, 10), QLineEdit::EchoMode(echoMode));

    QCOMPARE(driver.popups, 1);
    QVERIFY(!shortcutsVisible);
    // Three entries: cut, copy and paste, with the Unicode sub-menu entry gone.
    QCOMPARE(driver.actionTexts.size(), 3);
    QCOMPARE(driver.indexOf(QStringLiteral("Unicode")), -1);
    QCOMPARE(driver.actionEnabled.at(driver.indexOf(copy)), copyEnabled);
    QCOMPARE(driver.actionEnabled.at(driver.indexOf(cut)), copyEnabled);
    // Paste stays enabled in every echo mode.
    QVERIFY(driver.actionEnabled.at(driver.indexOf(paste)));

    // Both menus and the Unicode sub-menu are gone once the menu closed.
    QVERIFY(!unicodeMenu);
    QVERIFY(!unicodeAction);
    QVERIFY(!standardGuard);
    QVERIFY(!shown);
    // Neither a child of the owner nor a parentless menu is left alive.
    QCOMPARE(menusAlive(&owner), 0);
}

void tst_MarlLineEdit::contextMenuOwnerGoneWhileOpen()
{
    // On the heap because the popup callback deletes it while the menu is running; the standard
    // menu, its child, goes with it.
    auto *owner = new QWidget;
    auto *standard = new QMenu(owner);
    standard->addAction(QStringLiteral("&Paste"));
    CPopupDriver driver([&](QMenu *) {
        // The field goes away while its menu runs: the menus go with it.
        delete owner;
    });
    CLineEditWidget::execContextMenu(standard, owner, QPoint(10, 10), QLineEdit::Normal);
    QCOMPARE(driver.popups, 1);
    QVERIFY(!driver.seen);
}

void tst_MarlLineEdit::passwordFieldContextMenu_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("inner line edit") << 0;
    QTest::newRow("single-widget line edit") << 1;
}

// Runs the same checks on the composite's inner edit and on the single-widget edit, both in a
// shown window.
void tst_MarlLineEdit::passwordFieldContextMenu()
{
    QFETCH(int, kind);

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QLineEdit *field = nullptr;
    if (kind == 0) {
        auto *composite = new CMarlLineEdit(&window);
        layout->addWidget(composite);
        field = composite->lineEdit();
    } else {
        field = new CMarlLineEditV2(&window);
        layout->addWidget(field);
    }
    field->setEchoMode(QLineEdit::Password);
    field->setText(QStringLiteral("secret"));
    // A selection exists, so disabled copy and cut come from the password mode and not from an
    // empty selection.
    field->selectAll();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Three clicks in a row show that no menu from a previous click lingers or changes the next
    // one.
    for (int click = 0; click < 3; ++click) {
        CPopupDriver driver;
        openContextMenu(field, driver);
        QVERIFY(!driver.actionTexts.isEmpty());
        const int copy = driver.indexOf(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
        const int cut = driver.indexOf(QKeySequence(QKeySequence::Cut).toString(QKeySequence::NativeText));
        QVERIFY(copy >= 0);
        QVERIFY(cut >= 0);
        QVERIFY(!driver.actionEnabled.at(copy));
        QVERIFY(!driver.actionEnabled.at(cut));
        // No menu is left behind by a right click.
        QCOMPARE(menusAlive(field), 0);
    }
}

// The inner edit's maximum height tracks its font height and follows a font change, here to a
// 30-pixel font.
void tst_MarlLineEdit::innerLineEditKeepsFontHeight()
{
    CMarlLineEdit edit;
    QLineEdit *inner = edit.lineEdit();
    QCOMPARE(inner->maximumHeight(), inner->fontMetrics().height());
    QFont large = inner->font();
    large.setPixelSize(30);
    inner->setFont(large);
    QCOMPARE(inner->maximumHeight(), QFontMetrics(large).height());
}

// Checks the single-widget edit's defaults: style and font roles, hover and mouse tracking on, no
// frame, and a hidden icon-only button with a "Clear" tooltip.
void tst_MarlLineEdit::v2Roles()
{
    CMarlLineEditV2 edit;
    QCOMPARE(edit.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.lineeditor"));
    QCOMPARE(edit.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.lineedit.textfield.text"));
    QVERIFY(edit.testAttribute(Qt::WA_Hover));
    QVERIFY(edit.hasMouseTracking());
    QVERIFY(!edit.hasFrame());
    QCOMPARE(edit.iconButton()->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.toolbutton.icononly"));
    QVERIFY(edit.iconButton()->isHidden());
    QCOMPARE(edit.iconButton()->toolTip(), QStringLiteral("Clear"));
}

void tst_MarlLineEdit::clearButtonClears_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("left");
    QTest::newRow("editable") << false << QString();
    QTest::newRow("read-only") << true << QStringLiteral("Keep me");
}

// Clicking the button empties an editable field but leaves a read-only one unchanged.
void tst_MarlLineEdit::clearButtonClears()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, left);

    CMarlLineEditV2 edit;
    edit.resize(200, 30);
    edit.setText(QStringLiteral("Keep me"));
    edit.setReadOnly(readOnly);
    edit.setIcon(solidIcon());
    edit.setIconSize(QSize(12, 12));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QVERIFY(edit.iconButton()->isVisible());
    // Clicked at the button's centre; the button must already be visible, which the window
    // exposure above ensures.
    QTest::mouseClick(edit.iconButton(), Qt::LeftButton, {}, edit.iconButton()->rect().center());
    QCOMPARE(edit.text(), left);
}

void tst_MarlLineEdit::v2Placement_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("left to right") << int(Qt::LeftToRight);
    QTest::newRow("right to left") << int(Qt::RightToLeft);
}

// Both the button and the search icon sit at LineEditIconMargin from their edges and are centred
// on y = 15 of the 30-pixel height, so the 10-pixel button starts at y = 10.
void tst_MarlLineEdit::v2Placement()
{
    QFETCH(int, direction);

    CMarlLineEditV2 edit;
    edit.setLayoutDirection(Qt::LayoutDirection(direction));
    edit.setIconSize(QSize(12, 10));
    edit.setIcon(solidIcon());
    edit.setFilterLook(true);
    edit.resize(200, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    const int m = CMarlInputTestStyle::LineEditIconMargin;
    QLabel *search = edit.findChild<QLabel *>();
    QVERIFY(search);
    QVERIFY(search->isVisible());
    const QRect button = edit.iconButton()->geometry();
    const QRect icon = search->geometry();
    QCOMPARE(button.size(), QSize(12, 10));
    QCOMPARE(button.top(), 15 - 5);
    QCOMPARE(icon.size(), CMarlInputTestStyle::SearchIconSize);
    QCOMPARE(icon.top(), 15 - 7);
    if (direction == Qt::LeftToRight) {
        // Button right edge at 199 - m; with m = 4 its left is 183.
        QCOMPARE(button.left(), 199 - 12 - m);
        QCOMPARE(icon.left(), m);
    } else {
        // Mirrored: the button at the left edge, the search icon at the right.
        QCOMPARE(button.left(), 200 - (199 - 12 - m) - 12);
        QCOMPARE(icon.right(), 199 - m);
    }
    QCOMPARE(edit.property("filterLook").toBool(), true);
}

void tst_MarlLineEdit::v2PlacedAgainOnIconAndFilterLook()
{
    CMarlLineEditV2 edit;
    edit.setIconSize(QSize(12, 10));
    edit.resize(200, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // The direction changes without a resize: nothing is placed yet.
    edit.setLayoutDirection(Qt::RightToLeft);
    const int m = CMarlInputTestStyle::LineEditIconMargin;

    edit.setIcon(solidIcon());
    QCOMPARE(edit.iconButton()->geometry().left(), 200 - (199 - 12 - m) - 12);

    edit.setLayoutDirection(Qt::LeftToRight);
    edit.setFilterLook(true);
    QCOMPARE(edit.findChild<QLabel *>()->geometry().left(), m);
    QCOMPARE(edit.iconButton()->geometry().left(), 199 - 12 - m);
}

// A visible 20-pixel-wide button adds exactly 20 to the width hint; auto-hide on an empty field
// removes it again, and text brings it back.
void tst_MarlLineEdit::v2SizeHintFollowsButton()
{
    CMarlLineEditV2 edit;
    edit.setIconSize(QSize(20, 40));
    const QSize hidden = edit.sizeHint();
    edit.setIcon(solidIcon());
    const QSize shown = edit.sizeHint();
    QCOMPARE(shown.width(), hidden.width() + 20);
    QVERIFY(shown.height() >= 40);
    QLineEdit frameless;
    frameless.setFrame(false);
    // The style's frame width counts on both sides, added to a frameless QLineEdit's minimum and
    // the button width.
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    QCOMPARE(edit.minimumSizeHint().width(), frameless.minimumSizeHint().width() + 20 + 2 * frame);

    edit.setIconAutoHide(true);
    QVERIFY(edit.iconButton()->isHidden());
    QCOMPARE(edit.sizeHint(), hidden);
    edit.setText(QStringLiteral("x"));
    QVERIFY(!edit.iconButton()->isHidden());
    QCOMPARE(edit.sizeHint().width(), hidden.width() + 20);
}

// Turning auto-hide off does not show the button again.
void tst_MarlLineEdit::v2AutoHideOffLeavesButton()
{
    CMarlLineEditV2 edit;
    edit.setIcon(solidIcon());
    edit.setIconAutoHide(true);
    QVERIFY(edit.iconButton()->isHidden());
    edit.setIconAutoHide(false);
    QVERIFY(!edit.iconAutoHide());
    QVERIFY(edit.iconButton()->isHidden());
    // Disconnected: typing no longer shows it.
    edit.setText(QStringLiteral("x"));
    QVERIFY(edit.iconButton()->isHidden());
}

// The single-widget edit has no show-once rule: the guide returns after clear(); a composition
// hides it and reports empty text plus preedit, here "ka".
void tst_MarlLineEdit::v2GuideText()
{
    CMarlLineEditV2 edit;
    markGuideColour(&edit);
    edit.resize(200, 30);
    edit.setGuideText(QStringLiteral("Search"));
    QVERIFY(!guidePixels(&edit).isEmpty());

    QSignalSpy input(&edit, &CMarlLineEditV2::inputTextChanged);
    sendPreedit(&edit, QStringLiteral("ka"));
    QCOMPARE(input.count(), 1);
    QCOMPARE(input.at(0).at(0).toString(), QStringLiteral("ka"));
    QVERIFY(guidePixels(&edit).isEmpty());
    sendPreedit(&edit, QString());

    edit.setText(QStringLiteral("abc"));
    QVERIFY(guidePixels(&edit).isEmpty());
    edit.clear();
    // No show-once rule here.
    QVERIFY(!guidePixels(&edit).isEmpty());
    QTest::keyClicks(&edit, QStringLiteral("typed"));
    // One more emission in all, across ending the composition, setText, clear and the five typed
    // keys.
    QCOMPARE(input.count(), 2);
}

void tst_MarlLineEdit::v2CursorOverTextArea()
{
    QWidget window;
    auto *edit = new CMarlLineEditV2(&window);
    edit->setGeometry(10, 10, 200, 30);
    window.resize(250, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The toolkit's I-beam is taken off at construction.
    QVERIFY(!edit->testAttribute(Qt::WA_SetCursor));

    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = 1;
    // Asks the style for the text area of this edit, the only region where the I-beam is shown.
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    QVERIFY(contents.isValid());
    QTest::mouseMove(edit, contents.center());
    QTRY_VERIFY(edit->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(edit->cursor().shape(), Qt::IBeamCursor);

    // Outside the text area, and after leaving, the cursor is the window's.
    QMouseEvent outside(QEvent::MouseMove, QPointF(contents.right() + 2, 1), edit->mapToGlobal(QPointF(contents.right() + 2, 1)),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &outside);
    QVERIFY(!edit->testAttribute(Qt::WA_SetCursor));
    // One pixel off the earlier point, so the move does not go to the same spot.
    QTest::mouseMove(edit, contents.center() + QPoint(1, 0));
    QTRY_VERIFY(edit->testAttribute(Qt::WA_SetCursor));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(edit, &leave);
    QVERIFY(!edit->testAttribute(Qt::WA_SetCursor));
}

// Creates the QApplication and runs every private slot, with initTestCase first and cleanup after
// each test function.
QTEST_MAIN(tst_MarlLineEdit)
#include "tst_marllineedit.moc"
