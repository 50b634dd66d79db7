/*
 * Tests the multi-line text edit against a test style whose textEditFrameWidth sets the frame
 * width. It covers the role properties and defaults, and the fixed height taken from the document
 * layout when auto resize is on. It also covers the palette behind the background flag, and the
 * guide text drawn in the palette's Light colour while the document is empty and nothing is being
 * composed. Last come the context menu and what it leaves behind. init resets the frame width to 1
 * before each test, and cleanup waits for no top-level widget to remain, so a leaked window or
 * menu fails the test.
 */
#include "widgets/marlmenu.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltextedit.h"

#include "marlinputteststyle.h"
#include "marlpopupdriver.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QtTest>

namespace {

// Pure red, so guidePixels can tell the guide from black text and the white ground.
const QColor kGuideColour(255, 0, 0);

// Valid only because initTestCase installs a CMarlInputTestStyle as the application style.
CMarlInputTestStyle *testStyle()
{
    return static_cast<CMarlInputTestStyle *>(QApplication::style());
}

// The area of the viewport covered by the guide's colour; empty when none.
QRect guidePixels(CMarlTextEdit &edit)
{
    const QImage image = edit.viewport()->grab().toImage();
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Anti-aliased edges are mixed with the ground: any clearly red
            // pixel belongs to the guide text.
            const QColor c(image.pixel(x, y));
            // Red must exceed both other channels by more than 80, so black, grey and white never
            // count. found grows to the bounding rectangle of every matching pixel.
            if (c.red() - qMax(c.green(), c.blue()) > 80)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// The Light role is set to red before the guide text is given, so the guide is drawn in
// kGuideColour.
void prepareGuide(CMarlTextEdit &edit, const QString &guide)
{
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Light, kGuideColour);
    edit.setPalette(palette);
    edit.setGuideText(guide);
}

// Counts menus still parented to the owner plus parentless top-level menus; a context menu that
// outlives its popup shows up here.
int menusAlive(QWidget *owner)
{
    int count = int(owner->findChildren<QMenu *>().size());
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        if (qobject_cast<QMenu *>(top) && !top->parent())
            ++count;
    }
    return count;
}

} // namespace

class tst_MarlTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rolesAndConstruction();
    void autoHeight_data();
    void autoHeight();
    void autoHeightFollowsTyping();
    void autoHeightOffKeepsLastHeight();
    void paletteSwitching();
    void guideTextFollowsTheDocument();
    void guideTextHiddenWhileComposing();
    void guideTextInsideTheViewport();
    void contextMenuLeavesNothingBehind();
};

void tst_MarlTextEdit::initTestCase()
{
    QApplication::setStyle(new CMarlInputTestStyle);
    // Menu animation and fading are switched off so menus show and close without effects.
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
}

void tst_MarlTextEdit::init()
{
    // Each test starts from a one-pixel frame, so a test that changes it cannot affect the next.
    testStyle()->textEditFrameWidth = 1;
}

void tst_MarlTextEdit::cleanup()
{
    // Every widget in these tests lives on the stack, so a top-level widget that remains means a
    // window or menu was left behind.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlTextEdit::rolesAndConstruction()
{
    CMarlTextEdit edit;
    QCOMPARE(edit.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.textedit"));
    QCOMPARE(edit.property(MarlFontRoleProperty).toString(), QStringLiteral("widgetlibrary.textedit.textfield.text"));
    QVERIFY(edit.backgroundVisible());
    QVERIFY(!edit.autoResize());
    QVERIFY(!edit.viewport()->autoFillBackground());
    // The flag starts on without its palette step.
    QCOMPARE(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

void tst_MarlTextEdit::autoHeight_data()
{
    QTest::addColumn<qreal>("documentHeight");
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("height");
    // The height is the truncated document height plus twice the frame. For example, 20.9 gives 20
    // + 2 = 22, 33.99 gives 33 + 12 = 45, and 17.5 with no frame gives 17.
    QTest::newRow("20.9 with 1") << 20.9 << 1 << 22;
    QTest::newRow("20.0 with 1") << 20.0 << 1 << 22;
    QTest::newRow("33.99 with 6") << 33.99 << 6 << 45;
    QTest::newRow("no frame") << 17.5 << 0 << 17;
}

void tst_MarlTextEdit::autoHeight()
{
    QFETCH(qreal, documentHeight);
    QFETCH(int, frameWidth);
    QFETCH(int, height);

    testStyle()->textEditFrameWidth = frameWidth;
    CMarlTextEdit edit;
    edit.setAutoResize(true);
    QVERIFY(edit.property("autoResize").toBool());
    // The layout's signal is emitted by hand with a chosen size, so the height is checked without
    // real layout or a shown widget.
    emit edit.document()->documentLayout()->documentSizeChanged(QSizeF(100, documentHeight));
    QCOMPARE(edit.minimumHeight(), height);
    QCOMPARE(edit.maximumHeight(), height);
}

void tst_MarlTextEdit::autoHeightFollowsTyping()
{
    CMarlTextEdit edit;
    edit.resize(200, 40);
    edit.setAutoResize(true);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setPlainText(QStringLiteral("one"));
    // The one-line height is read right after setPlainText; the taller height is then awaited with
    // QTRY_VERIFY.
    const int oneLine = edit.maximumHeight();
    edit.setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
    QTRY_VERIFY(edit.maximumHeight() > oneLine);
    QCOMPARE(edit.maximumHeight(),
             int(edit.document()->documentLayout()->documentSize().height()) + 2 * testStyle()->textEditFrameWidth);
}

void tst_MarlTextEdit::autoHeightOffKeepsLastHeight()
{
    CMarlTextEdit edit;
    edit.setAutoResize(true);
    edit.setAutoResize(true); // a second call connects nothing more
    auto *layout = edit.document()->documentLayout();
    emit layout->documentSizeChanged(QSizeF(100, 30.5));
    // 30.5 truncates to 30, plus twice the one-pixel frame.
    QCOMPARE(edit.maximumHeight(), 32);

    edit.setAutoResize(false);
    emit layout->documentSizeChanged(QSizeF(100, 80));
    // Once switched off, further size changes leave both minimum and maximum at the last height,
    // 32.
    QCOMPARE(edit.maximumHeight(), 32);
    QCOMPARE(edit.minimumHeight(), 32);

    edit.setAutoResize(true);
    emit layout->documentSizeChanged(QSizeF(100, 40.2));
    // Switched on again, 40.2 gives 40 + 2.
    QCOMPARE(edit.maximumHeight(), 42);
}

// With the background flag on, Base is transparent in all three colour groups while Text keeps the
// application's colour. Off, Base returns to the application's opaque colour in each group.
void tst_MarlTextEdit::paletteSwitching()
{
    CMarlTextEdit edit;
    edit.setBackgroundVisible(true);
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    for (QPalette::ColorGroup group : groups)
        QCOMPARE(edit.palette().color(group, QPalette::Base).alpha(), 0);
    QCOMPARE(edit.palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));

    // Switched off through the property, and the getter must agree.
    edit.setProperty("backgroundVisible", false);
    QVERIFY(!edit.backgroundVisible());
    for (QPalette::ColorGroup group : groups) {
        QCOMPARE(edit.palette().color(group, QPalette::Base), QApplication::palette().color(group, QPalette::Base));
        QCOMPARE(edit.palette().color(group, QPalette::Base).alpha(), 255);
    }
}

void tst_MarlTextEdit::guideTextFollowsTheDocument()
{
    CMarlTextEdit edit;
    edit.resize(200, 80);
    prepareGuide(edit, QStringLiteral("Describe the problem"));
    QCOMPARE(edit.guideText(), QStringLiteral("Describe the problem"));

    const QRect shown = guidePixels(edit);
    QVERIFY(!shown.isEmpty());
    // Top left, inside the document margin.
    const int margin = int(edit.document()->documentMargin());
    QVERIFY(shown.left() >= margin);
    QVERIFY(shown.top() >= margin);
    QVERIFY(shown.left() < margin + 5);

    // Typing one letter hides the guide, and the backspace that empties the document shows it
    // again.
    QTest::keyClick(edit.viewport(), Qt::Key_X);
    QCOMPARE(edit.toPlainText(), QStringLiteral("x"));
    QVERIFY(guidePixels(edit).isEmpty());
    QTest::keyClick(edit.viewport(), Qt::Key_Backspace);
    QVERIFY(!guidePixels(edit).isEmpty());
}

void tst_MarlTextEdit::guideTextHiddenWhileComposing()
{
    CMarlTextEdit edit;
    edit.resize(200, 80);
    prepareGuide(edit, QStringLiteral("Describe the problem"));
    // A pre-edit string hides the guide even though the document is still empty; an event with an
    // empty pre-edit string ends the composition and brings it back.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(&edit, &composing);
    QVERIFY(guidePixels(edit).isEmpty());
    QInputMethodEvent done(QString(), {});
    QApplication::sendEvent(&edit, &done);
    QVERIFY(!guidePixels(edit).isEmpty());
}

void tst_MarlTextEdit::guideTextInsideTheViewport()
{
    // A wide frame makes the widget much larger than its viewport.
    testStyle()->textEditFrameWidth = 15;
    CMarlTextEdit edit;
    edit.resize(240, 100);
    prepareGuide(edit, QStringLiteral("Right"));
    edit.setAlignment(Qt::AlignRight);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // The viewport loses 15 pixels of frame on each side, so 240 - 30 = 210.
    QCOMPARE(edit.viewport()->width(), 240 - 30);

    const QRect shown = guidePixels(edit);
    QVERIFY(!shown.isEmpty());
    const int margin = int(edit.document()->documentMargin());
    // Right-aligned to the viewport's edge, not cut off beyond it.
    QVERIFY2(shown.right() < edit.viewport()->width() - margin, "the guide text overruns the viewport");
    // The right-aligned guide's last column must fall within the four pixels before the right
    // margin, not beyond the viewport.
    QVERIFY(shown.right() >= edit.viewport()->width() - margin - 4);
}

void tst_MarlTextEdit::contextMenuLeavesNothingBehind()
{
    CMarlTextEdit edit;
    edit.resize(200, 80);
    edit.setPlainText(QStringLiteral("Some text"));
    edit.selectAll();
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    // Repeated three times, so a menu left over from one click would show in menusAlive.
    for (int click = 0; click < 3; ++click) {
        bool marlMenu = false;
        bool shortcutsShown = true;
        bool parentless = false;
        // The callback records what kind of menu popped up and whether it has a parent, then
        // closes it.
        CPopupDriver driver([&](QMenu *menu) {
            auto *marl = qobject_cast<CMarlMenu *>(menu);
            marlMenu = marl;
            shortcutsShown = marl && marl->shortcutsVisible();
            parentless = !menu->parent();
            menu->close();
        });
        const QPoint at(10, 10);
        // The event goes to the viewport, with its global position mapped from the viewport point
        // (10, 10).
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit.viewport()->mapToGlobal(at));
        QApplication::sendEvent(edit.viewport(), &event);
        QCOMPARE(driver.popups, 1);
        // The menu must be a CMarlMenu with shortcuts hidden and no parent, and after closing no
        // menu may remain.
        QVERIFY(marlMenu);
        QVERIFY(!shortcutsShown);
        QVERIFY(parentless);
        QVERIFY(driver.indexOf(QStringLiteral("Copy")) >= 0);
        // Copy must be enabled because the whole text was selected before showing.
        QVERIFY(driver.actionEnabled.at(driver.indexOf(QStringLiteral("Copy"))));
        QCOMPARE(menusAlive(&edit), 0);
    }
}

QTEST_MAIN(tst_MarlTextEdit)
#include "tst_marltextedit.moc"
