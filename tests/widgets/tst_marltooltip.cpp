/*
 * Drives the application-wide tooltip filter and its single tip label, through real QHelpEvent
 * requests and direct showText calls. Each test gets a fresh window with a child target carrying a
 * tooltip, plus a filter parented to the application. Cleanup deletes the filter and any remaining
 * label, then waits until no top-level widget is left. The label is reached through a static
 * instance() that is null while no tip is alive. Tests hold it in a QPointer where the tip is
 * deleted later rather than at once, and QTRY macros spin the event loop until that deletion runs.
 */
#include "widgets/marltooltip.h"
#include "widgets/marltooltiplabel.h"

#include "marltestproxystyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// Sends the toolkit's tooltip request to a widget, as hovering does.
bool requestToolTip(QWidget *widget, const QPoint &localPos)
{
    // The help event carries both the local point and its global position, as a hover does; the
    // return value tells whether the receiver, or a filter in front of it, accepted the event.
    QHelpEvent help(QEvent::ToolTip, localPos, widget->mapToGlobal(localPos));
    return QApplication::sendEvent(widget, &help);
}

} // namespace

class tst_MarlToolTip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestShowsTheWidgetSetsTip();
    void emptyTextGoesToTheParent();
    void oneFilterServesEveryWindow();
    void destroyingTheFilterDisposesOfTheTip();
    void sameRequestLeavesTheTipAlone();
    void changedTextReusesTheTip();
    void hideOnUserInput_data();
    void hideOnUserInput();
    void mouseMoveOutsideTheTipRectHides();
    void nextRequestAfterHidingCreatesANewTip();
    void hideTextWithoutTipDoesNothing();
    void setTipRectWithoutWidgetKeepsTheRect();
    void expiryTime_data();
    void expiryTime();
    void placement_data();
    void placement();
    void fadingTipIsReplaced();
    void timedTip();
    void timedTipDestroyedBeforeItsTimer();

private:
    // Owns the per-test window; m_target is its child and is freed with it.
    std::unique_ptr<QWidget> m_window;
    QWidget *m_target = nullptr;
    // Parented to qApp, but deleted by hand in cleanup so that each test starts with a new filter.
    CMarlToolTip *m_filter = nullptr;
};

void tst_MarlToolTip::initTestCase()
{
    QApplication::setStyle(new CMarlTestProxyStyle);
}

void tst_MarlToolTip::init()
{
    // The fade is off for every test so that showing and hiding take effect at once;
    // fadingTipIsReplaced turns it back on for itself.
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(100, 100, 300, 200);
    m_target = new QWidget(m_window.get());
    m_target->setGeometry(10, 10, 100, 50);
    m_target->setToolTip(QStringLiteral("Target tip"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_filter = new CMarlToolTip(qApp);
}

void tst_MarlToolTip::cleanup()
{
    delete m_filter;
    m_filter = nullptr;
    // Deleting a null pointer does nothing, so this line is harmless when the test already saw the
    // tip go.
    delete CMarlToolTipLabel::instance();
    m_window.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlToolTip::requestShowsTheWidgetSetsTip()
{
    // The true return shows the filter consumed the request, and the QToolTip check below shows
    // the toolkit's own tip was not shown instead.
    QVERIFY(requestToolTip(m_target, QPoint(5, 5)));
    CMarlToolTipLabel *label = CMarlToolTipLabel::instance();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Target tip"));
    QVERIFY(label->isVisible());
    // tipWidget records the widget whose text is shown, and later tests compare against it.
    QCOMPARE(label->tipWidget(), m_target);
    QVERIFY(label->windowFlags().testFlag(Qt::ToolTip));
    QCOMPARE(label->property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.tooltip"));
    QVERIFY(!QToolTip::isVisible());

    // The style draws the tip's frame.
    const QImage shot = label->grab().toImage();
    QCOMPARE(shot.pixelColor(1, 1), QColor(255, 255, 220));
}

void tst_MarlToolTip::emptyTextGoesToTheParent()
{
    auto *child = new QWidget(m_target);
    child->setGeometry(0, 0, 20, 20);
    child->show();
    // The child has no tooltip of its own; the request reaches m_target, whose text and widget the
    // tip then takes. The return value is deliberately not checked here.
    requestToolTip(child, QPoint(2, 2));
    QVERIFY(CMarlToolTipLabel::instance());
    QCOMPARE(CMarlToolTipLabel::instance()->text(), QStringLiteral("Target tip"));
    QCOMPARE(CMarlToolTipLabel::instance()->tipWidget(), m_target);
}

void tst_MarlToolTip::oneFilterServesEveryWindow()
{
    QWidget other;
    other.setToolTip(QStringLiteral("Other window"));
    other.setGeometry(500, 300, 100, 100);
    other.show();
    // The second window is a separate top level, and the same filter still answers it; the next
    // request switches the single label back to the target's text.
    QVERIFY(requestToolTip(&other, QPoint(3, 3)));
    QCOMPARE(CMarlToolTipLabel::instance()->text(), QStringLiteral("Other window"));
    QVERIFY(requestToolTip(m_target, QPoint(3, 3)));
    QCOMPARE(CMarlToolTipLabel::instance()->text(), QStringLiteral("Target tip"));
}

void tst_MarlToolTip::destroyingTheFilterDisposesOfTheTip()
{
    QVERIFY(requestToolTip(m_target, QPoint(5, 5)));
    QPointer<CMarlToolTipLabel> label = CMarlToolTipLabel::instance();
    QVERIFY(label);
    delete m_filter;
    m_filter = nullptr;
    QTRY_VERIFY(!label);
    QVERIFY(!CMarlToolTipLabel::instance());
}

void tst_MarlToolTip::sameRequestLeavesTheTipAlone()
{
    const QPoint global = m_target->mapToGlobal(QPoint(5, 5));
    CMarlToolTip::showText(global, QStringLiteral("Same"), m_target);
    CMarlToolTipLabel *label = CMarlToolTipLabel::instance();
    const QPoint placed = label->pos();
    // Same text and widget but a point 30 right and 10 down: the label instance and its position
    // stay unchanged, so a repeated request does not make the tip follow the cursor.
    CMarlToolTip::showText(global + QPoint(30, 10), QStringLiteral("Same"), m_target);
    QCOMPARE(CMarlToolTipLabel::instance(), label);
    QCOMPARE(label->pos(), placed);
}

void tst_MarlToolTip::changedTextReusesTheTip()
{
    const QPoint global = m_target->mapToGlobal(QPoint(5, 5));
    CMarlToolTip::showText(global, QStringLiteral("First"), m_target);
    CMarlToolTipLabel *label = CMarlToolTipLabel::instance();
    CMarlToolTip::showText(global + QPoint(30, 10), QStringLiteral("Second, longer text"), m_target);
    // New text for the same widget updates the existing label in place and resizes it; being wider
    // than the advance of "Second, longer" shows that the size followed the new text.
    QCOMPARE(CMarlToolTipLabel::instance(), label);
    QCOMPARE(label->text(), QStringLiteral("Second, longer text"));
    QVERIFY(label->width() > label->fontMetrics().horizontalAdvance(QStringLiteral("Second, longer")));
    QVERIFY(label->isVisible());
}

void tst_MarlToolTip::hideOnUserInput_data()
{
    QTest::addColumn<int>("eventType");
    QTest::addColumn<bool>("hides");

    QTest::newRow("mouse press") << int(QEvent::MouseButtonPress) << true;
    QTest::newRow("mouse release") << int(QEvent::MouseButtonRelease) << true;
    QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << true;
    QTest::newRow("focus in") << int(QEvent::FocusIn) << true;
    QTest::newRow("focus out") << int(QEvent::FocusOut) << true;
    QTest::newRow("leave") << int(QEvent::Leave) << true;
    QTest::newRow("window activate") << int(QEvent::WindowActivate) << true;
    QTest::newRow("window deactivate") << int(QEvent::WindowDeactivate) << true;
    QTest::newRow("wheel") << int(QEvent::Wheel) << true;
    QTest::newRow("key press") << int(QEvent::KeyPress) << false;
    // UpdateRequest stands in for painting; like KeyPress, it must leave the tip up.
    QTest::newRow("paint") << int(QEvent::UpdateRequest) << false;
}

void tst_MarlToolTip::hideOnUserInput()
{
    QFETCH(int, eventType);
    QFETCH(bool, hides);

    QVERIFY(requestToolTip(m_target, QPoint(5, 5)));
    QPointer<CMarlToolTipLabel> label = CMarlToolTipLabel::instance();
    QVERIFY(label && label->isVisible());

    // The tip watches the whole application; the event may go to any object.
    QObject anyObject;
    // A bare QEvent of the row's type is sent, so the rows carry no event data.
    QEvent event{QEvent::Type(eventType)};
    QApplication::sendEvent(&anyObject, &event);

    if (hides) {
        // On a hiding event the label is hidden and instance() is cleared at once, while its
        // deletion is deferred, which is why only the QPointer check has to wait.
        QVERIFY(!label->isVisible());
        QVERIFY(!CMarlToolTipLabel::instance());
        QTRY_VERIFY(!label);
    } else {
        QVERIFY(label->isVisible());
        QCOMPARE(CMarlToolTipLabel::instance(), label.data());
    }
}

void tst_MarlToolTip::mouseMoveOutsideTheTipRectHides()
{
    const QRect area(0, 0, 40, 40);
    CMarlToolTip::showText(m_target->mapToGlobal(QPoint(5, 5)), QStringLiteral("Area"), m_target, area);
    CMarlToolTipLabel *label = CMarlToolTipLabel::instance();
    // The rect is in m_target's coordinates: (20,20) lies inside the 40x40 area and (60,20) lies
    // outside, so only the second move hides the tip.
    QCOMPARE(label->tipRect(), area);

    const auto moveTo = [this](const QPoint &pos) {
        QMouseEvent move(QEvent::MouseMove, pos, m_target->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_target, &move);
    };
    moveTo(QPoint(20, 20));
    QVERIFY(label->isVisible());
    moveTo(QPoint(60, 20));
    QVERIFY(!label->isVisible());
}

void tst_MarlToolTip::nextRequestAfterHidingCreatesANewTip()
{
    QVERIFY(requestToolTip(m_target, QPoint(5, 5)));
    QPointer<CMarlToolTipLabel> first = CMarlToolTipLabel::instance();
    // onHideTip hides the tip but does not destroy it at once.
    first->onHideTip();
    // Asked again before the hidden tip is gone: a new tip, not the dying one.
    QVERIFY(requestToolTip(m_target, QPoint(5, 5)));
    CMarlToolTipLabel *second = CMarlToolTipLabel::instance();
    QVERIFY(second);
    QVERIFY(second != first);
    QVERIFY(second->isVisible());
    QTRY_VERIFY(!first);
    // After the first label is destroyed, instance() still points at the second, so the dying
    // tip's teardown must not clear its successor.
    QCOMPARE(CMarlToolTipLabel::instance(), second);
    QVERIFY(second->isVisible());
}

void tst_MarlToolTip::hideTextWithoutTipDoesNothing()
{
    QVERIFY(!CMarlToolTipLabel::instance());
    // With no tip alive, hideText changes nothing, and showText with empty text creates no label.
    CMarlToolTip::hideText();
    QVERIFY(!CMarlToolTipLabel::instance());
    CMarlToolTip::showText(QPoint(10, 10), QString(), m_target);
    QVERIFY(!CMarlToolTipLabel::instance());
}

void tst_MarlToolTip::setTipRectWithoutWidgetKeepsTheRect()
{
    CMarlToolTip::showText(m_target->mapToGlobal(QPoint(5, 5)), QStringLiteral("Tip"), m_target, QRect(0, 0, 9, 9));
    CMarlToolTipLabel *label = CMarlToolTipLabel::instance();
    QTest::ignoreMessage(QtWarningMsg, "CMarlToolTipLabel::setTipRect: Cannot pass null widget if rect is set");
    // A null widget with a non-empty rect is refused with the warning declared above.
    // ignoreMessage also fails the test if that warning never comes, and both tipWidget and
    // tipRect keep their earlier values.
    label->setTipRect(nullptr, QRect(0, 0, 5, 5));
    QCOMPARE(label->tipWidget(), m_target);
    QCOMPARE(label->tipRect(), QRect(0, 0, 9, 9));
}

void tst_MarlToolTip::expiryTime_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("timeout");

    QTest::newRow("short") << 5 << 10000;
    QTest::newRow("100 characters") << 100 << 10000;
    // The rows pin expireTimeout at 10000 for 5 and for 100 characters, and at 12000 for 150.
    QTest::newRow("150 characters") << 150 << 12000;
}

void tst_MarlToolTip::expiryTime()
{
    QFETCH(int, length);
    QFETCH(int, timeout);
    QCOMPARE(CMarlToolTipLabel::expireTimeout(QString(length, QLatin1Char('x'))), timeout);
}

void tst_MarlToolTip::placement_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("fromRight");   // cursor distance from the screen's right edge
    QTest::addColumn<int>("fromBottom");  // and from its bottom edge
    QTest::addColumn<QString>("expected");

    QTest::newRow("room everywhere") << false << 400 << 300 << QStringLiteral("right below");
    QTest::newRow("at the right edge") << false << 10 << 300 << QStringLiteral("left below");
    QTest::newRow("at the bottom edge") << false << 400 << 10 << QStringLiteral("right above");
    QTest::newRow("right to left") << true << 400 << 300 << QStringLiteral("rtl below");
}

void tst_MarlToolTip::placement()
{
    QFETCH(bool, rightToLeft);
    QFETCH(int, fromRight);
    QFETCH(int, fromBottom);
    QFETCH(QString, expected);

    m_target->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const QRect screen = m_target->screen()->geometry();
    // The cursor is placed fromRight and fromBottom pixels in from the screen's bottom-right
    // corner, so each row chooses whether the tip fits to the right and below.
    const QPoint cursor(screen.right() - fromRight, screen.bottom() - fromBottom);
    CMarlToolTip::showText(cursor, QStringLiteral("Placed tip"), m_target);
    const CMarlToolTipLabel *label = CMarlToolTipLabel::instance();
    const int w = label->width();
    const int h = label->height();

    QPoint corner;
    if (expected == QLatin1String("right below")) {
        corner = cursor + QPoint(2, 21);
    } else if (expected == QLatin1String("left below")) {
        // Example: a tip 80 wide with the cursor 10 from the right edge gives x = cursor.x + 2 - 4
        // - 80 = cursor.x - 82, flipping it to the cursor's left.
        corner = cursor + QPoint(2 - 4 - w, 21);
    } else if (expected == QLatin1String("right above")) {
        // Near the bottom edge the corner moves up by 24 + h from the below position, putting the
        // tip above the cursor.
        corner = cursor + QPoint(2, 21 - 24 - h);
    } else {
        // In right-to-left layout the tip's left edge is w + 2 before the cursor, so it ends 2
        // pixels left of it.
        corner = cursor + QPoint(-w - 2, 21);
    }
    QCOMPARE(label->pos(), corner);
    // Every row must also keep the whole tip on the screen.
    QVERIFY(screen.contains(label->geometry()));
}

void tst_MarlToolTip::fadingTipIsReplaced()
{
    // The test platform turns the toolkit's effects off; the test turns the
    // tooltip fade on itself.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, true);
    // qScopeGuard runs on any exit, including QSKIP and a failed check. Only UI_General is
    // switched back here; init turns the tooltip fade off again for the next test.
    const auto restoreEffects = qScopeGuard([]() { QApplication::setEffectEnabled(Qt::UI_General, false); });
    if (!QApplication::isEffectEnabled(Qt::UI_FadeTooltip)) {
        QSKIP("The platform turns the toolkit's tooltip effects off");
    }
    QVERIFY(requestToolTip(m_target, QPoint(5, 5)));
    QPointer<CMarlToolTipLabel> first = CMarlToolTipLabel::instance();
    QVERIFY(first->isVisible());
    // Waiting for full opacity ensures the fade-in is over, so the hide below starts a fade-out.
    QTRY_COMPARE(first->windowOpacity(), 1.0);
    first->onHideTip();
    QVERIFY(first->isFadingOut());
    QVERIFY(requestToolTip(m_target, QPoint(5, 5)));
    // A request that arrives during the fade-out removes the fading label synchronously, with no
    // wait, and shows a new one.
    QVERIFY(!first);
    QVERIFY(CMarlToolTipLabel::instance());
    QVERIFY(CMarlToolTipLabel::instance()->isVisible());
    CMarlToolTipLabel::instance()->onHideTip();
    // With the fade on, instance() clears only after the fade-out ends, hence the wait.
    QTRY_VERIFY(!CMarlToolTipLabel::instance());
}

void tst_MarlToolTip::timedTip()
{
    const QPoint centre = m_window->geometry().center();
    CMarlToolTipLabel::showTimedText(QStringLiteral("Saved"), centre, 50, false, true);
    QPointer<CMarlToolTipLabel> label = CMarlToolTipLabel::instance();
    QVERIFY(label);
    QVERIFY(label->isTimedTip());
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Saved"));
    // A Manhattan distance of at most 1 allows for one pixel of rounding when the label's size is
    // odd.
    QVERIFY((label->geometry().center() - centre).manhattanLength() <= 1);
    // The timed tip removes itself with no further call.
    QTRY_VERIFY(!label);
    QVERIFY(!CMarlToolTipLabel::instance());
}

void tst_MarlToolTip::timedTipDestroyedBeforeItsTimer()
{
    CMarlToolTipLabel::showTimedText(QStringLiteral("Gone"), QPoint(200, 200), 30, true, false);
    // Deleted right after creation, while its timed hide is still pending.
    delete CMarlToolTipLabel::instance();
    QVERIFY(!CMarlToolTipLabel::instance());
    // Let the timed hide come due: it must not reach the deleted tip.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy due(&later, &QTimer::timeout);
    // 90 is three times the 30 passed to showTimedText, so the pending hide has come due before
    // the check; a stale hide would show up as a crash or as a new label.
    later.start(90);
    QVERIFY(due.wait());
    QVERIFY(!CMarlToolTipLabel::instance());
}

QTEST_MAIN(tst_MarlToolTip)
#include "tst_marltooltip.moc"
