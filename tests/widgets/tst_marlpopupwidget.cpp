/*
 * Checks the pop-up panel widget and its toast variant against a counting test style: whether it
 * becomes a window, the style role it takes, a content widget in a margin-free layout, and how the
 * window opacity is saved across hides, shows and fades. initTestCase installs the style once for
 * the whole run. Each test then resets the style's draw counters, grabs the widget and reads back
 * what the style recorded. cleanup waits until no top-level widget is left, so windows from one
 * test cannot affect the next.
 */
#include "widgets/marlpopupwidget.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltoast.h"

#include "marlmetricsteststyle.h"

#include <QApplication>
#include <QLayout>
#include <QTimeLine>
#include <QtTest>

namespace {

using Style = CMarlMetricsTestStyle;

// The toolkit keeps window opacities in steps of 1/255.
int opacityStep(const QWidget &widget)
{
    // Rounding makes the comparisons exact, e.g. an opacity set as 204 / 255.0 reads back as 204.
    return qRound(widget.windowOpacity() * 255);
}

// The fade tests rely on the popup owning a single QTimeLine child that drives its fades, and wait
// for it to stop before they check the opacity.
QTimeLine *fadeTimeLine(const QWidget &widget)
{
    return widget.findChild<QTimeLine *>();
}

} // namespace

class tst_MarlPopupWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowOrChild_data();
    void windowOrChild();
    void toastHasItsOwnRole();
    void contentWidgetFillsThePanel();
    void opacityKeptAcrossHideAndShow_data();
    void opacityKeptAcrossHideAndShow();
    void fadedOutPopupShowsAgain_data();
    void fadedOutPopupShowsAgain();
    void hiddenDuringAFadeInKeepsTheSavedOpacity();
    void backgroundGoesToTheStyle();
    void toastPaintsItsPanel();

private:
    // Set once in initTestCase; QApplication::setStyle takes ownership, so the pointer stays valid
    // for every test.
    Style *m_style = nullptr;
};

void tst_MarlPopupWidget::initTestCase()
{
    m_style = new Style;
    QApplication::setStyle(m_style);
}

void tst_MarlPopupWidget::cleanup()
{
    // QTRY_VERIFY runs the event loop while it waits, so deferred deletions can finish before the
    // check.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_MarlPopupWidget::windowOrChild_data()
{
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("window");

    // A child panel with no window flag is not a window, so it gets no translucent background and
    // no role. Popup and Tool both make a window.
    QTest::newRow("child panel") << Qt::WindowFlags() << false;
    QTest::newRow("pop-up window") << Qt::WindowFlags(Qt::Popup) << true;
    QTest::newRow("tool window") << Qt::WindowFlags(Qt::Tool) << true;
}

void tst_MarlPopupWidget::windowOrChild()
{
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, window);

    QWidget parent;
    CMarlPopupWidget popup(&parent, flags);
    QCOMPARE(popup.isWindow(), window);
    // Frameless in every row, even as a child.
    QVERIFY(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(popup.testAttribute(Qt::WA_TranslucentBackground), window);
    // The role property is set only for windows and is empty otherwise.
    QCOMPARE(popup.property(MarlStyleRoleProperty).toString(),
             window ? QStringLiteral("marl.commonuilibrary.popup.itemlist") : QString());
}

void tst_MarlPopupWidget::toastHasItsOwnRole()
{
    // A Tool toast gets the toast role, not the item-list role a plain popup window gets.
    CMarlToast toast(nullptr, Qt::Tool);
    QCOMPARE(toast.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.popup.toast"));
    QVERIFY(toast.testAttribute(Qt::WA_TranslucentBackground));
}

void tst_MarlPopupWidget::contentWidgetFillsThePanel()
{
    CMarlPopupWidget popup(nullptr, Qt::Tool);
    QWidget *content = popup.contentWidget();
    QVERIFY(content);
    QCOMPARE(content->parentWidget(), &popup);
    // Zero margins let the content cover the panel, so a 200x120 popup gives content geometry (0,
    // 0, 200, 120).
    QCOMPARE(popup.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    popup.resize(200, 120);
    popup.show();
    // Waits for the window to be exposed, so the layout has applied the content geometry before
    // the comparison.
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QCOMPARE(content->geometry(), popup.rect());
}

void tst_MarlPopupWidget::opacityKeptAcrossHideAndShow_data()
{
    QTest::addColumn<int>("step");

    // 204 is 0.8 * 255.
    QTest::newRow("0.8") << 204;
    QTest::newRow("opaque") << 255;
    QTest::newRow("faint") << 30;
}

void tst_MarlPopupWidget::opacityKeptAcrossHideAndShow()
{
    QFETCH(int, step);

    CMarlPopupWidget popup(nullptr, Qt::Tool);
    popup.resize(100, 60);
    popup.show();
    popup.setWindowOpacity(step / 255.0);
    popup.hide();
    // Hidden, the window is blank for the next show...
    QCOMPARE(opacityStep(popup), 0);
    popup.show();
    // ...which brings back the opacity it had.
    QCOMPARE(opacityStep(popup), step);
    popup.hide();
    // A second hide in a row must not save the blank 0 over the saved opacity.
    popup.hide();
    popup.show();
    QCOMPARE(opacityStep(popup), step);
}

void tst_MarlPopupWidget::fadedOutPopupShowsAgain_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("fadedIn");

    QTest::newRow("shown, faded out") << 255 << false;
    QTest::newRow("faded in and out") << 255 << true;
    QTest::newRow("at 0.8, faded out") << 204 << false;
}

void tst_MarlPopupWidget::fadedOutPopupShowsAgain()
{
    QFETCH(int, step);
    QFETCH(bool, fadedIn);

    CMarlPopupWidget popup(nullptr, Qt::Tool);
    popup.resize(100, 60);
    if (fadedIn) {
        popup.fadeIn();
        QVERIFY(popup.isVisible());
        // Waits for the fade-in to finish, so a late tick cannot overwrite the opacity set below.
        QTRY_COMPARE(fadeTimeLine(popup)->state(), QTimeLine::NotRunning);
    } else {
        popup.show();
    }
    // Set after any fade-in, so this is the opacity the popup has to save.
    popup.setWindowOpacity(step / 255.0);

    popup.fadeOut();
    // fadeOut hides the popup when it ends; QTRY polls the event loop until then.
    QTRY_VERIFY(!popup.isVisible());
    QTRY_COMPARE(fadeTimeLine(popup)->state(), QTimeLine::NotRunning);

    // The fade's last opacity (0) is not taken for the caller's.
    popup.show();
    QVERIFY(popup.isVisible());
    QCOMPARE(opacityStep(popup), step);
}

void tst_MarlPopupWidget::hiddenDuringAFadeInKeepsTheSavedOpacity()
{
    CMarlPopupWidget popup(nullptr, Qt::Tool);
    popup.resize(100, 60);
    popup.show();
    popup.setWindowOpacity(204 / 255.0);
    popup.hide();

    popup.fadeIn();
    // The fade starts from transparent, whatever was saved.
    QCOMPARE(opacityStep(popup), 0);
    // Hidden while the fade-in is still running.
    popup.hide();
    // Waits for the timeline to stop, so no later tick changes the opacity after the check below.
    QTRY_COMPARE(fadeTimeLine(popup)->state(), QTimeLine::NotRunning);
    popup.show();
    // The 204 saved before fadeIn comes back, not the 0 the fade started from.
    QCOMPARE(opacityStep(popup), 204);
}

void tst_MarlPopupWidget::backgroundGoesToTheStyle()
{
    CMarlPopupWidget popup(nullptr, Qt::Tool);
    popup.resize(100, 60);
    QVERIFY(popup.background().isNull());
    QCOMPARE(popup.backgroundBorders(), QMargins());

    // grab paints the widget once into a pixmap, so the counter goes from 0 to 1 within the call.
    m_style->popupPanelDraws = 0;
    popup.grab();
    QCOMPARE(m_style->popupPanelDraws, 1);
    // With no background set, the style receives a null pixmap.
    QVERIFY(m_style->lastPopupPixmap.isNull());

    const QPixmap picture = Style::filled(QSize(40, 40), 0xff804020);
    // The four numbers go to the borders as left, top, right, bottom: QMargins(10, 11, 12, 13).
    popup.setBackground(picture, 10, 11, 12, 13);
    // Equal cache keys show that the popup returns the very pixmap it was given.
    QCOMPARE(popup.background().cacheKey(), picture.cacheKey());
    QCOMPARE(popup.backgroundBorders(), QMargins(10, 11, 12, 13));
    popup.grab();
    QCOMPARE(m_style->popupPanelDraws, 2);
    QCOMPARE(m_style->lastPopupPixmap.cacheKey(), picture.cacheKey());
    QCOMPARE(m_style->lastPopupBorders, QMargins(10, 11, 12, 13));
}

void tst_MarlPopupWidget::toastPaintsItsPanel()
{
    CMarlToast toast(nullptr, Qt::Tool);
    toast.resize(100, 60);
    m_style->toastPanelDraws = 0;
    // Both counters are reset so the test can show the toast draws its own panel element and never
    // the popup one.
    m_style->popupPanelDraws = 0;
    const QImage image = toast.grab().toImage();
    QCOMPARE(m_style->toastPanelDraws, 1);
    QCOMPARE(m_style->popupPanelDraws, 0);
    // Drawn in source mode: the panel's alpha replaces the ground.
    QCOMPARE(image.pixelColor(50, 30).rgba(), qRgba(40, 40, 40, 200));
}

QTEST_MAIN(tst_MarlPopupWidget)
#include "tst_marlpopupwidget.moc"
