// The window shadow: a translucent window around the owner that follows its
// moves, size, showing, hiding and window state, dims while the application
// is inactive and fades in for menus. Offscreen windows are images, so the
// shadow shows there and is checked through its image.

#include "style/marlshadowframe.h"
#include "style/marlwindowsstyle.h"
#include "styletestsupport.h"
#include "widgets/marlstylevalues.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeLine>
#include <QWindow>

#include <memory>

namespace {

void setRole(QWidget *widget, const char *role)
{
    widget->setProperty(MarlStyleRoleProperty, QString(QLatin1String(MarlStyleRolePrefix) + QLatin1String(role)));
}

// A frameless dialog at (100, 100), 400 by 300; the style gives it a shadow
// reaching 18, 10, 18 and 32 pixels beyond it.
std::unique_ptr<QWidget> makeDialog()
{
    auto dialog = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    setRole(dialog.get(), "window.dialog");
    dialog->setGeometry(100, 100, 400, 300);
    return dialog;
}

QRect shadowGeometry(const QRect &owner)
{
    return owner.adjusted(-18, -10, 18, 32);
}

int maximumAlpha(const QImage &image, const QRect &area)
{
    int alpha = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
    return alpha;
}

} // namespace

class tst_MarlShadowFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void defaults();
    void followsMoves();
    void followsSize();
    void picture();
    void neverTakesFocus();
    void hidesWithItsOwner();
    void minimiseAndMaximise();
    void alphaByApplicationState();
    void menuFade();
    void menuWithoutFade();
    void ownerWithoutMask();
    void destroyedWindowComesBack();
    void filterLivesWithTheFrames();

private:
    QTemporaryDir m_settingsDir;
};

void tst_MarlShadowFrame::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    styletest::isolateSettings(m_settingsDir.path());
    QApplication::setStyle(new CMarlWindowsStyle(styletest::bundleRoot()));
    QVERIFY(CMarlShadowFrame::translucencyComposites());
}

void tst_MarlShadowFrame::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(CMarlShadowFrame::frameCount(), 0);
    QVERIFY(!CMarlShadowFrame::isFollowingOwners());
}

void tst_MarlShadowFrame::defaults()
{
    QWidget owner;
    CMarlShadowFrame frame(&owner);
    QCOMPARE(frame.parent(), &owner);
    QCOMPARE(frame.owner(), &owner);
    QCOMPARE(frame.shadowBorders(), QMargins(14, 10, 14, 18));
    QCOMPARE(frame.shadowOffsets(), QMargins(14, 10, 14, 18));
    QVERIFY(frame.shadowWindow());
    QVERIFY(!frame.isShadowVisible());
    QVERIFY(!frame.isFadeEnabled());
    QCOMPARE(CMarlShadowFrame::frameFor(&owner), &frame);
}

// Moving the owner moves the shadow without painting it again: 18 pixels
// left of and 10 above the owner.
void tst_MarlShadowFrame::followsMoves()
{
    const auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(dialog.get());
    QVERIFY(frame);
    QVERIFY(frame->isShadowVisible());
    QCOMPARE(frame->shadowWindow()->geometry(), shadowGeometry(dialog->frameGeometry()));
    const qint64 picture = frame->shadowImage().cacheKey();

    dialog->move(300, 200);
    QTRY_COMPARE(frame->shadowWindow()->position(), QPoint(300 - 18, 200 - 10));
    QCOMPARE(frame->shadowWindow()->size(), QSize(400 + 36, 300 + 42));
    QCOMPARE(frame->shadowImage().cacheKey(), picture);
}

void tst_MarlShadowFrame::followsSize()
{
    const auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(dialog.get());
    dialog->resize(500, 350);
    QTRY_COMPARE(frame->shadowWindow()->geometry(), shadowGeometry(QRect(100, 100, 500, 350)));
    QCOMPARE(frame->shadowImage().size(), QSize(536, 392));
    QVERIFY(frame->isShadowVisible());
    // The hole follows the owner's new shape: its bottom row ends 6 short.
    QVERIFY(!frame->shadowRegion().contains(QPoint(18 + 499 - 6, 10 + 349)));
    QVERIFY(frame->shadowRegion().contains(QPoint(18 + 499 - 5, 10 + 349)));
}

// The shadow area is the shadow window less the owner's shape, so the
// owner's stepped corners show shadow and its inside none.
void tst_MarlShadowFrame::picture()
{
    const auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(dialog.get());
    const QRegion region = frame->shadowRegion();
    QVERIFY(region.contains(QPoint(0, 0)));
    QVERIFY(region.contains(QPoint(18, 10)));          // the owner's cut upper left corner
    QVERIFY(!region.contains(QPoint(18 + 6, 10)));     // its first row starts at column 6
    QVERIFY(!region.contains(QPoint(18 + 399, 10)));   // its upper right corner is square
    QVERIFY(!region.contains(QPoint(18 + 200, 10 + 150)));
    QVERIFY(region.contains(QPoint(18 + 200, 10 + 300)));

    const QImage image = frame->shadowImage();
    QCOMPARE(image.size(), QSize(436, 342));
    QCOMPARE(maximumAlpha(image, QRect(18 + 6, 10 + 6, 388, 288)), 0);
    QVERIFY(maximumAlpha(image, QRect(18, 10 + 300, 400, 32)) > 0);
    QCOMPARE(frame->shadowWindow()->mask(), region);
}

void tst_MarlShadowFrame::neverTakesFocus()
{
    const auto dialog = makeDialog();
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(dialog.get());
    QVERIFY(frame->isShadowVisible());
    QCOMPARE(QApplication::activeWindow(), dialog.get());
    QCOMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
    QVERIFY(frame->shadowWindow()->flags() & Qt::WindowTransparentForInput);
    QVERIFY(frame->shadowWindow()->flags() & Qt::WindowDoesNotAcceptFocus);
}

void tst_MarlShadowFrame::hidesWithItsOwner()
{
    const auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(dialog.get());
    dialog->hide();
    QVERIFY(!frame->isShadowVisible());
    dialog->show();
    QVERIFY(frame->isShadowVisible());
}

// A minimised or maximised owner has no shadow; restored, it has one again
// at its size.
void tst_MarlShadowFrame::minimiseAndMaximise()
{
    const auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(dialog.get());

    dialog->showMinimized();
    QTRY_VERIFY(!frame->isShadowVisible());
    dialog->showNormal();
    QTRY_VERIFY(frame->isShadowVisible());

    dialog->showMaximized();
    QTRY_VERIFY(!frame->isShadowVisible());
    dialog->showNormal();
    QTRY_VERIFY(frame->isShadowVisible());
    QTRY_COMPARE(frame->shadowWindow()->geometry(), shadowGeometry(dialog->frameGeometry()));
    QCOMPARE(frame->shadowAlpha(), 255);
}

// While the application is inactive a shown shadow is drawn at alpha 125.
void tst_MarlShadowFrame::alphaByApplicationState()
{
    const auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(dialog.get());
    const auto hidden = makeDialog();
    hidden->ensurePolished();
    CMarlShadowFrame *hiddenFrame = CMarlShadowFrame::frameFor(hidden.get());
    const QRect band(18, 10 + 300, 400, 32);
    const int opaque = maximumAlpha(frame->shadowImage(), band);
    QVERIFY(opaque > 0);

    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &inactive);
    QCOMPARE(frame->shadowAlpha(), 125);
    const int dimmed = maximumAlpha(frame->shadowImage(), band);
    QVERIFY(qAbs(dimmed - opaque * 125 / 255) <= 2);
    QCOMPARE(hiddenFrame->shadowAlpha(), 255);

    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QCoreApplication::sendEvent(qApp, &active);
    QCOMPARE(frame->shadowAlpha(), 255);
    QCOMPARE(maximumAlpha(frame->shadowImage(), band), opaque);
}

// With the menu fade effect on, a menu's shadow rises from alpha 0 to 255;
// hiding the menu stops a running fade.
void tst_MarlShadowFrame::menuFade()
{
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, true);
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Repair"));
    menu->addAction(QStringLiteral("Remove"));
    menu->ensurePolished();
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    QApplication::setEffectEnabled(Qt::UI_General, false);

    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(menu.get());
    QVERIFY(frame);
    QVERIFY(frame->isFadeEnabled());
    auto *fade = frame->findChild<QTimeLine *>();
    QVERIFY(fade);
    QCOMPARE(fade->duration(), 120);

    menu->popup(QPoint(200, 200));
    QVERIFY(frame->isShadowVisible());
    QCOMPARE(frame->shadowAlpha(), 0);
    QCOMPARE(fade->state(), QTimeLine::Running);
    QTRY_COMPARE(frame->shadowAlpha(), 255);
    QCOMPARE(fade->state(), QTimeLine::NotRunning);

    menu->hide();
    QVERIFY(!frame->isShadowVisible());
    menu->popup(QPoint(200, 200));
    QCOMPARE(fade->state(), QTimeLine::Running);
    menu->hide();
    QCOMPARE(fade->state(), QTimeLine::NotRunning);
    QCOMPARE(frame->shadowAlpha(), 0);
    QVERIFY(!frame->isShadowVisible());
}

void tst_MarlShadowFrame::menuWithoutFade()
{
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Repair"));
    menu->popup(QPoint(200, 200));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(menu.get());
    QVERIFY(frame);
    QVERIFY(!frame->isFadeEnabled());
    QVERIFY(frame->isShadowVisible());
    QCOMPARE(frame->shadowAlpha(), 255);
    // The menu's shape rounds its bottom corners; the shadow fills them.
    const QRect owner = frame->ownerGeometry();
    QVERIFY(frame->shadowRegion().contains(QPoint(18, 10 + owner.height() - 1)));
    QVERIFY(!frame->shadowRegion().contains(QPoint(18 + 2, 10 + owner.height() - 1)));
    menu->hide();
}

// An owner whose style gives no window mask gets a shadow that shows nothing.
void tst_MarlShadowFrame::ownerWithoutMask()
{
    QWidget owner(nullptr, Qt::Window | Qt::FramelessWindowHint);
    setRole(&owner, "tooltip");
    owner.setGeometry(50, 50, 120, 40);
    CMarlShadowFrame frame(&owner);
    QStyleOption option;
    option.rect = QRect(0, 0, 120, 40);
    QStyleHintReturnMask mask;
    owner.style()->styleHint(QStyle::SH_WindowFrame_Mask, &option, &owner, &mask);
    QVERIFY(mask.region.isEmpty());
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QVERIFY(frame.isShadowVisible());
    QVERIFY(frame.shadowRegion().isEmpty());
    const QImage image = frame.shadowImage();
    QCOMPARE(image.size(), QSize(120 + 28, 40 + 28));
    QCOMPARE(maximumAlpha(image, image.rect()), 0);
}

// A shadow window destroyed from outside is made again by the next show.
void tst_MarlShadowFrame::destroyedWindowComesBack()
{
    const auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    CMarlShadowFrame *frame = CMarlShadowFrame::frameFor(dialog.get());
    delete frame->shadowWindow();
    QVERIFY(!frame->shadowWindow());
    QVERIFY(!frame->isShadowVisible());
    dialog->move(150, 150);
    frame->show();
    QVERIFY(frame->shadowWindow());
    QVERIFY(frame->isShadowVisible());
    QCOMPARE(frame->shadowWindow()->geometry(), shadowGeometry(dialog->frameGeometry()));
}

// One application filter follows every owner; it goes with the last frame
// and comes back with the next.
void tst_MarlShadowFrame::filterLivesWithTheFrames()
{
    QVERIFY(!CMarlShadowFrame::isFollowingOwners());
    auto first = makeDialog();
    auto second = makeDialog();
    first->ensurePolished();
    second->ensurePolished();
    QCOMPARE(CMarlShadowFrame::frameCount(), 2);
    QVERIFY(CMarlShadowFrame::isFollowingOwners());
    first.reset();
    QCOMPARE(CMarlShadowFrame::frameCount(), 1);
    QVERIFY(CMarlShadowFrame::isFollowingOwners());
    second.reset();
    QCOMPARE(CMarlShadowFrame::frameCount(), 0);
    QVERIFY(!CMarlShadowFrame::isFollowingOwners());

    const auto third = makeDialog();
    third->show();
    QVERIFY(QTest::qWaitForWindowExposed(third.get()));
    QVERIFY(CMarlShadowFrame::isFollowingOwners());
    third->move(120, 130);
    QTRY_COMPARE(CMarlShadowFrame::frameFor(third.get())->shadowWindow()->position(), QPoint(120 - 18, 130 - 10));
}

QTEST_MAIN(tst_MarlShadowFrame)
#include "tst_marlshadowframe.moc"
