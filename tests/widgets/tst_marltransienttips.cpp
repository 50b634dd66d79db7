/*
 * Exercises two transient popups under a metrics test style. The action tip builds one fixed-size
 * button per added action and sizes itself from them. The restore tip slides and fades in beside a
 * point, then slides back out. The helpers find the action tip's buttons and recompute its
 * expected width from their size hints, and the width tests compare against that. The style
 * instance is kept so rows can change its minimum action tip width; cleanup puts that back to 60
 * and waits until no top-level widget remains.
 */
#include "widgets/actionbutton.h"
#include "widgets/marlactiontooltip.h"
#include "widgets/marlrestoretooltip.h"
#include "widgets/marlstylevalues.h"

#include "marlmetricsteststyle.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimeLine>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

using Style = CMarlMetricsTestStyle;

QList<CActionButton *> buttonsOf(const CMarlActionToolTip &tip)
{
    // findChildren is recursive by default, so buttons nested below the tip are found as well.
    return tip.findChildren<CActionButton *>();
}

CActionButton *buttonOf(const CMarlActionToolTip &tip, const QAction *action)
{
    for (CActionButton *button : buttonsOf(tip)) {
        // Matches on defaultAction, the action the button was made for; returns null when no
        // button has it.
        if (button->defaultAction() == action) {
            return button;
        }
    }
    return nullptr;
}

// The width the tip must take: its visible buttons side by side, with one
// spacing between each two of them, inside its margins, never below the
// style's minimum.
int expectedWidth(const CMarlActionToolTip &tip, int minimumWidth)
{
    int width = 0;
    int shown = 0;
    for (const CActionButton *button : buttonsOf(tip)) {
        // Buttons of invisible actions add neither width nor a spacing.
        if (button->defaultAction()->isVisible()) {
            width += button->sizeHint().width();
            ++shown;
        }
    }
    // Example: two visible buttons 30 and 40 wide with minimum 60 give max(100, 60) + 15 = 115.
    // With minimum 400, the same tip gives 400 + 15 = 415, because the spacing is added after the
    // minimum is applied.
    return qMax(width + 15 + 15, minimumWidth) + qMax(0, shown - 1) * 15;
}

} // namespace

class tst_MarlTransientTips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void actionTipConstruction();
    void actionButtonsFollowTheActions();
    void actionTipWidth_data();
    void actionTipWidth();
    void hiddenActionShrinksTheTip();
    void triggeringAnActionHidesTheTip();
    void pressingAButtonFiresItsAction();
    void tooltipRequestShowsTheTip();
    void leavingTheWatchedWidget_data();
    void leavingTheWatchedWidget();
    void displayTimeEnds();
    void tipNeverTakesFocus();

    void restoreTipSlidesInAndBack_data();
    void restoreTipSlidesInAndBack();
    void restoreTipDeletesItself_data();
    void restoreTipDeletesItself();

private:
    // Owned by QApplication after setStyle; kept only to change actionTipMinimumWidth.
    Style *m_style = nullptr;
};

void tst_MarlTransientTips::initTestCase()
{
    m_style = new Style;
    QApplication::setStyle(m_style);
}

void tst_MarlTransientTips::cleanup()
{
    // actionTipWidth changes the minimum per row, so it is reset before the next test.
    m_style->actionTipMinimumWidth = 60;
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlTransientTips::actionTipConstruction()
{
    CMarlActionToolTip tip;
    QVERIFY(tip.windowFlags().testFlag(Qt::ToolTip));
    QVERIFY(tip.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(tip.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(tip.hasMouseTracking());
    QCOMPARE(tip.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.tooltip.action"));
    // With no actions, expectedWidth gives max(0 + 30, 60) = 60, which matches the starting width;
    // the height is pinned by equal minimum and maximum.
    QCOMPARE(tip.size(), QSize(60, Style::ActionTipHeight));
    QCOMPARE(tip.minimumHeight(), Style::ActionTipHeight);
    QCOMPARE(tip.maximumHeight(), Style::ActionTipHeight);
    QVERIFY(tip.isFadeInEnabled());
    QVERIFY(tip.isFadeOutEnabled());
}

void tst_MarlTransientTips::actionButtonsFollowTheActions()
{
    CMarlActionToolTip tip;
    QAction copy(QStringLiteral("Copy"));
    QAction paste(QStringLiteral("Paste"));
    tip.addAction(&copy);
    tip.addAction(&paste);
    QCOMPARE(buttonsOf(tip).size(), 2);
    CActionButton *copyButton = buttonOf(tip, &copy);
    QVERIFY(copyButton);
    QCOMPARE(copyButton->property(MarlStyleRoleProperty).toString(),
             QStringLiteral("marl.commonuilibrary.toolbutton.actiontooltip"));
    QCOMPARE(copyButton->property(MarlFontRoleProperty).toString(),
             QStringLiteral("widgetlibrary.button.actiontooltip.label"));
    // Exactly as large as its text, and fixed at that size.
    const QSize textSize = copyButton->fontMetrics().boundingRect(QRect(), Qt::AlignLeft, QStringLiteral("Copy")).size();
    // Minimum, maximum and hint all equal the text's bounding size, so the layout can neither
    // stretch nor squeeze a button.
    QCOMPARE(copyButton->sizeHint(), textSize);
    QCOMPARE(copyButton->minimumSize(), textSize);
    QCOMPARE(copyButton->maximumSize(), textSize);
    // In the order the actions came.
    QVERIFY(tip.layout()->indexOf(copyButton) < tip.layout()->indexOf(buttonOf(tip, &paste)));

    // A changed text changes the button and the tip.
    copy.setText(QStringLiteral("Copy everything"));
    // Changing the action's text resizes its button and the tip straight away, with no further
    // call.
    QCOMPARE(copyButton->maximumWidth(),
             copyButton->fontMetrics().boundingRect(QRect(), Qt::AlignLeft, QStringLiteral("Copy everything")).width());
    QCOMPARE(tip.width(), expectedWidth(tip, 60));

    QPointer<CActionButton> removed = copyButton;
    // Removal hides the button at once and deletes it later; the QPointer wait lets that deletion
    // run before the buttons are counted.
    tip.removeAction(&copy);
    QVERIFY(!removed->isVisibleTo(&tip));
    QTRY_VERIFY(!removed);
    QCOMPARE(buttonsOf(tip).size(), 1);
    QCOMPARE(tip.width(), expectedWidth(tip, 60));

    // A removed action no longer hides the tip.
    tip.show();
    // The removed action's trigger must no longer reach the tip.
    copy.trigger();
    QVERIFY(tip.isVisible());
}

void tst_MarlTransientTips::actionTipWidth_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("minimumWidth");

    QTest::newRow("two actions") << QStringList{QStringLiteral("Open"), QStringLiteral("Delete")} << 60;
    QTest::newRow("three actions")
        << QStringList{QStringLiteral("Open"), QStringLiteral("Rename"), QStringLiteral("Delete")} << 60;
    QTest::newRow("four actions") << QStringList{QStringLiteral("A"), QStringLiteral("Bb"), QStringLiteral("Ccc"),
                                                 QStringLiteral("Dddd")}
                                  << 60;
    QTest::newRow("one action") << QStringList{QStringLiteral("Undo")} << 60;
    QTest::newRow("two actions, wide minimum") << QStringList{QStringLiteral("Open"), QStringLiteral("Delete")} << 400;
}

void tst_MarlTransientTips::actionTipWidth()
{
    QFETCH(QStringList, texts);
    QFETCH(int, minimumWidth);

    m_style->actionTipMinimumWidth = minimumWidth;
    CMarlActionToolTip tip;
    std::vector<std::unique_ptr<QAction>> actions;
    for (const QString &text : texts) {
        actions.push_back(std::make_unique<QAction>(text));
        tip.addAction(actions.back().get());
    }
    QCOMPARE(tip.width(), expectedWidth(tip, minimumWidth));
    // Equal minimum and maximum fix the width, so the layout cannot resize the tip.
    QCOMPARE(tip.minimumWidth(), tip.maximumWidth());

    // Every button fits beside the others: none is cut.
    tip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tip));
    for (const CActionButton *button : buttonsOf(tip)) {
        // Each button sits at exactly its hint and inside the tip's rect, which shows the computed
        // width left room for all of them.
        QCOMPARE(button->size(), button->sizeHint());
        QVERIFY2(tip.rect().contains(button->geometry()), qPrintable(button->text()));
    }
}

void tst_MarlTransientTips::hiddenActionShrinksTheTip()
{
    CMarlActionToolTip tip;
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second one"));
    QAction third(QStringLiteral("Third"));
    tip.addActions({&first, &second, &third});
    const int full = tip.width();
    QCOMPARE(full, expectedWidth(tip, 60));

    second.setVisible(false);
    QVERIFY(!buttonOf(tip, &second)->isVisibleTo(&tip));
    QCOMPARE(tip.width(), expectedWidth(tip, 60));
    // Example: buttons 30, 70 and 35 wide give 135 + 30 + 30 = 195. Hiding the 70 gives 65 + 30 +
    // 15 = 110, a drop of 85 = 70 + 15, as long as the minimum does not bind.
    QCOMPARE(full - tip.width(), buttonOf(tip, &second)->sizeHint().width() + 15);

    second.setVisible(true);
    QVERIFY(buttonOf(tip, &second)->isVisibleTo(&tip));
    QCOMPARE(tip.width(), full);

    // An action added while invisible starts with a hidden button.
    QAction hidden(QStringLiteral("Hidden"));
    hidden.setVisible(false);
    tip.addAction(&hidden);
    QVERIFY(!buttonOf(tip, &hidden)->isVisibleTo(&tip));
    // The hidden fourth action adds nothing, so the width still equals full.
    QCOMPARE(tip.width(), full);
}

void tst_MarlTransientTips::triggeringAnActionHidesTheTip()
{
    CMarlActionToolTip tip;
    tip.setFadeInEnabled(false);
    QAction action(QStringLiteral("Do it"));
    tip.addAction(&action);
    // Fade-in is off so the tip is fully shown at once; the trigger then hides it synchronously.
    tip.showAt(QPoint(300, 300), 0);
    QVERIFY(tip.isVisible());
    action.trigger();
    QVERIFY(!tip.isVisible());
}

void tst_MarlTransientTips::pressingAButtonFiresItsAction()
{
    CMarlActionToolTip tip;
    tip.setFadeInEnabled(false);
    QAction action(QStringLiteral("Fire"));
    QSignalSpy triggered(&action, &QAction::triggered);
    tip.addAction(&action);
    tip.showAt(QPoint(300, 300), 0);
    // A press alone, without a release, fires the action and hides the tip.
    QTest::mousePress(buttonOf(tip, &action), Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!tip.isVisible());
}

void tst_MarlTransientTips::tooltipRequestShowsTheTip()
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto *watched = new QWidget(&window);
    watched->setGeometry(10, 10, 100, 50);
    window.show();
    CMarlActionToolTip tip;
    tip.setFadeInEnabled(false);
    QAction action(QStringLiteral("Action"));
    tip.addAction(&action);
    // watch makes the tip answer tooltip requests sent to that widget, which the true return of
    // sendEvent below confirms.
    tip.watch(watched);

    const QPoint global = watched->mapToGlobal(QPoint(20, 20));
    QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), global);
    QVERIFY(QApplication::sendEvent(watched, &help));
    QVERIFY(tip.isVisible());
    // Centred horizontally on the cursor and one tip height lower: for a cursor at (130, 130) and
    // a hint height of 30, the centre is (130, 160).
    QCOMPARE(tip.geometry().center(), QPoint(global.x(), global.y() + tip.sizeHint().height()));

    // Asked again at the same place, it stays as it is.
    const QRect placed = tip.geometry();
    QVERIFY(QApplication::sendEvent(watched, &help));
    // A second request at the same point leaves the geometry unchanged.
    QCOMPARE(tip.geometry(), placed);
}

void tst_MarlTransientTips::leavingTheWatchedWidget_data()
{
    QTest::addColumn<int>("eventType");
    QTest::addColumn<bool>("cursorOnTip");
    QTest::addColumn<bool>("hides");

    QTest::newRow("leave") << int(QEvent::Leave) << false << true;
    QTest::newRow("leave to the tip") << int(QEvent::Leave) << true << false;
    QTest::newRow("press") << int(QEvent::MouseButtonPress) << false << true;
    QTest::newRow("press on the tip") << int(QEvent::MouseButtonPress) << true << false;
    QTest::newRow("other event") << int(QEvent::Enter) << false << false;
}

void tst_MarlTransientTips::leavingTheWatchedWidget()
{
    QFETCH(int, eventType);
    QFETCH(bool, cursorOnTip);
    QFETCH(bool, hides);

    QWidget watched;
    CMarlActionToolTip tip;
    tip.setFadeInEnabled(false);
    tip.setFadeOutEnabled(false);
    tip.watch(&watched);
    tip.showAt(QPoint(300, 300), 0);
    // Moves the real cursor, either onto the tip's centre or well away from it, because the rows
    // differ only in where the cursor is.
    QCursor::setPos(cursorOnTip ? tip.geometry().center() : QPoint(10, 10));

    if (eventType == int(QEvent::MouseButtonPress)) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&watched, &press);
    } else {
        QEvent event{QEvent::Type(eventType)};
        QApplication::sendEvent(&watched, &event);
    }
    // Leave and press hide the tip only when the cursor is not on it, and Enter never hides it;
    // with fade-out off, the hide is immediate.
    QCOMPARE(tip.isVisible(), !hides);
}

void tst_MarlTransientTips::displayTimeEnds()
{
    CMarlActionToolTip tip;
    QAction action(QStringLiteral("Soon gone"));
    tip.addAction(&action);
    tip.showAt(QPoint(300, 300), 200);
    QVERIFY(tip.isVisible());
    // Faded out at the end of the display time.
    QTRY_VERIFY(!tip.isVisible());
    // Once hidden, the fade has finished, not merely started.
    QVERIFY(!tip.isFading());

    // A press on the tip hides it at once.
    tip.setFadeInEnabled(false);
    tip.showAt(QPoint(200, 200), 0);
    // Unlike the end of the display time, a press on the tip itself needs no wait.
    QTest::mousePress(&tip, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QVERIFY(!tip.isVisible());
}

void tst_MarlTransientTips::tipNeverTakesFocus()
{
    CMarlActionToolTip tip;
    QFocusEvent focusIn(QEvent::FocusIn);
    // True returns show that the tip consumes focus-in and activation events itself.
    QVERIFY(QApplication::sendEvent(&tip, &focusIn));
    QEvent activate(QEvent::WindowActivate);
    QVERIFY(QApplication::sendEvent(&tip, &activate));
}

void tst_MarlTransientTips::restoreTipSlidesInAndBack_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");

    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void tst_MarlTransientTips::restoreTipSlidesInAndBack()
{
    QFETCH(Qt::LayoutDirection, direction);

    CMarlRestoreToolTip tip;
    tip.setLayoutDirection(direction);
    QCOMPARE(tip.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.tooltip.restore"));
    QVERIFY(tip.windowFlags().testFlag(Qt::ToolTip));
    QVERIFY(tip.testAttribute(Qt::WA_TranslucentBackground));
    tip.setText(QStringLiteral("Window restored"));
    QCOMPARE(tip.text(), QStringLiteral("Window restored"));

    const QPoint point(500, 300);
    tip.showAt(point);
    QVERIFY(tip.isVisible());
    // Starts fully transparent at its starting point, before the slide.
    QCOMPARE(tip.windowOpacity(), 0.0);
    auto *label = tip.findChild<QLabel *>();
    // Example: point (500, 300) and a label 20 high give baseY 290. Left to right, the tip starts
    // at x 500 and rests at 460; right to left, it starts at 500 minus its width and rests 40
    // further right.
    const int baseY = point.y() - label->height() / 2;
    const int baseX = direction == Qt::LeftToRight ? point.x() : point.x() - tip.sizeHint().width();
    const int slide = direction == Qt::LeftToRight ? -40 : 40;

    // Slides 40 pixels while it fades in, then rests at full opacity.
    QTRY_COMPARE(tip.pos(), QPoint(baseX + slide, baseY));
    QCOMPARE(tip.windowOpacity(), 1.0);
    auto *timeLine = tip.findChild<QTimeLine *>();
    QVERIFY(timeLine);
    // The timeline finishes while still Forward, which shows the slide-in ended without reversing.
    QTRY_COMPARE(timeLine->state(), QTimeLine::NotRunning);
    QCOMPARE(timeLine->direction(), QTimeLine::Forward);

    // Two seconds later it slides back, fades out and hides (it was not
    // made to delete itself).
    QTRY_COMPARE_WITH_TIMEOUT(timeLine->direction(), QTimeLine::Backward, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!tip.isVisible(), 5000);
    // Sliding back returns the tip to the position it started from.
    QCOMPARE(tip.pos(), QPoint(baseX, baseY));
}

void tst_MarlTransientTips::restoreTipDeletesItself_data()
{
    QTest::addColumn<bool>("clickClose");

    QTest::newRow("after sliding back") << false;
    QTest::newRow("close button") << true;
}

void tst_MarlTransientTips::restoreTipDeletesItself()
{
    QFETCH(bool, clickClose);

    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QPointer<CMarlRestoreToolTip> tip =
        CMarlRestoreToolTip::showRestoreTip(QStringLiteral("Restored"), QPoint(10, 20), &window);
    QVERIFY(tip);
    QVERIFY(tip->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(tip->text(), QStringLiteral("Restored"));
    // The resting x is window x 100 plus point x 10, less the 40-pixel slide: 70.
    QTRY_COMPARE(tip->pos().x(), 100 + 10 - 40);

    if (clickClose) {
        auto *close = tip->findChild<QToolButton *>();
        QCOMPARE(close->property(MarlStyleRoleProperty).toString(),
                 QStringLiteral("marl.commonuilibrary.toolbutton.icononly"));
        QCOMPARE(close->iconSize(), QSize(CMarlTestProxyStyle::CloseButtonExtent, CMarlTestProxyStyle::CloseButtonExtent));
        // Clicking the close button ends the tip early; the other row waits for its own slide
        // back.
        QTest::mouseClick(close, Qt::LeftButton);
    }
    // In either row, the QPointer clears once the tip has deleted itself.
    QTRY_VERIFY_WITH_TIMEOUT(!tip, 6000);
}

QTEST_MAIN(tst_MarlTransientTips)
#include "tst_marltransienttips.moc"
