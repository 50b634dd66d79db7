/*
 * Tests CMarlListView's permanent rows. When they are on, the view paints alternating fixed-height
 * stripes of Base and AlternateBase over its whole viewport, even with no items. Pixels of a
 * grabbed, frameless 120x100 view are compared against a palette with distinct colours per colour
 * group. Other checks cover: stripes giving way while a vertical scroll bar shows, output
 * identical to a plain QListView when the feature is off, refusal of a zero height with a warning,
 * and the rows exposed to accessibility as list items. Fusion style keeps the painting the same
 * across platforms.
 */
#include "widgets/marllistview.h"
#include "widgets/marlstylevalues.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Four distinct colours, so one pixel tells both which stripe and which colour group painted it.
const QColor kBase(200, 40, 40);
const QColor kAlternate(40, 200, 40);
const QColor kDisabledBase(120, 20, 20);
const QColor kDisabledAlternate(20, 120, 20);

QPalette stripePalette()
{
    QPalette palette = QApplication::palette();
    // Active and Inactive share colours, so results do not depend on window focus; only Disabled
    // differs.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, kBase);
        palette.setColor(group, QPalette::AlternateBase, kAlternate);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, kDisabledBase);
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, kDisabledAlternate);
    return palette;
}

// A frameless view, so that its viewport and its own rectangle coincide.
void prepare(QListView *view, int rows)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setPalette(stripePalette());
    QStringList texts;
    for (int i = 0; i < rows; ++i)
        texts.append(QString::number(i));
    // Parented to the view, so the model dies with it; zero rows gives an empty model.
    view->setModel(new QStringListModel(texts, view));
    // Column 60 lies mid-width, and rows 0 to 99 cover the whole viewport.
    view->resize(120, 100);
}

QImage paintView(QWidget *view)
{
    return view->grab().toImage();
}

} // namespace

class tst_MarlListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roleAndDefaults();
    void stripesFillTheView_data();
    void stripesFillTheView();
    void noStripesWithScrollBar();
    void rowsOffPaintsAsToolkitView();
    void zeroHeightIsRefused();
    void screenReaderRows();
};

void tst_MarlListView::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void tst_MarlListView::roleAndDefaults()
{
    CMarlListView view;
    QCOMPARE(view.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.listview"));
    QCOMPARE(view.property("permanentRowsEnabled").toBool(), false);
    QCOMPARE(view.property("permanentRowHeigth").toUInt(), 40u);
    // setProperty returns true only when the name is a declared, writable property; the default
    // height read before is 40.
    QVERIFY(view.setProperty("permanentRowHeigth", 25u));
    QCOMPARE(view.permanentRowHeight(), 25u);
    QVERIFY(view.setProperty("permanentRowsEnabled", true));
    QVERIFY(view.permanentRowsEnabled());
}

void tst_MarlListView::stripesFillTheView_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<quint32>("height");
    QTest::addColumn<QColor>("even");
    QTest::addColumn<QColor>("odd");

    QTest::newRow("enabled view, default height") << true << 40u << kBase << kAlternate;
    QTest::newRow("disabled view") << false << 40u << kDisabledBase << kDisabledAlternate;
    QTest::newRow("one-pixel stripes") << true << 1u << kBase << kAlternate;
}

void tst_MarlListView::stripesFillTheView()
{
    QFETCH(bool, enabled);
    QFETCH(quint32, height);
    QFETCH(QColor, even);
    QFETCH(QColor, odd);

    CMarlListView view;
    prepare(&view, 0);
    view.setPermanentRowHeight(height);
    view.setPermanentRowsEnabled(true);
    view.setEnabled(enabled);
    const QImage image = paintView(&view);

    const int stripe = int(height);
    for (int y = 0; y < 100; ++y) {
        // Stripe index is y divided by the height. With 40, rows 0-39 are even, 40-79 odd and
        // 80-99 even again; with 1, colours alternate on every pixel.
        const QColor expected = (y / stripe) % 2 == 0 ? even : odd;
        QCOMPARE(image.pixelColor(60, y), expected);
    }
}

void tst_MarlListView::noStripesWithScrollBar()
{
    CMarlListView view;
    // 200 rows overflow the 100-pixel height, so the vertical scroll bar appears.
    prepare(&view, 200);
    view.setPermanentRowsEnabled(true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.verticalScrollBar()->isVisible());

    const QImage image = paintView(&view);
    // The items paint no background of their own: beside their short
    // texts the viewport's base shows, also where the second stripe was.
    QCOMPARE(image.pixelColor(60, 60), kBase);

    // A short list again: the stripes come back.
    view.setModel(new QStringListModel(QStringList{QStringLiteral("a")}, &view));
    QTRY_VERIFY(!view.verticalScrollBar()->isVisible());
    // Point (60,60) lies in the second 40-pixel stripe (40-79), hence AlternateBase once the
    // stripes are back.
    QCOMPARE(paintView(&view).pixelColor(60, 60), kAlternate);
}

void tst_MarlListView::rowsOffPaintsAsToolkitView()
{
    CMarlListView marl;
    QListView plain;
    prepare(&marl, 3);
    prepare(&plain, 3);
    marl.setPermanentRowHeight(10);
    // Permanent rows are off by default; setting a height alone must not change a single pixel.
    QCOMPARE(paintView(&marl), paintView(&plain));
}

void tst_MarlListView::zeroHeightIsRefused()
{
    CMarlListView view;
    prepare(&view, 0);
    view.setPermanentRowsEnabled(true);
    view.setPermanentRowHeight(30);
    // The warning must end with the height that is kept, 30; QTest also fails if the expected
    // warning never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^CMarlListView::setPermanentRowHeight: .*30$")));
    view.setPermanentRowHeight(0);
    QCOMPARE(view.permanentRowHeight(), 30u);
    // Painting still ends, with the height kept.
    const QImage image = paintView(&view);
    // y = 45 falls in stripe 1 (30-59) of the kept 30-pixel height, hence the alternate colour.
    QCOMPARE(image.pixelColor(60, 45), kAlternate);
}

// A screen reader finds the rows as the list's items: showing while the
// list shows them, the current one focused while the list has the
// keyboard, and the rows of a new list once the model changed.
void tst_MarlListView::screenReaderRows()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new CMarlListView;
    auto *other = new QPushButton(QStringLiteral("Next"));
    layout->addWidget(view);
    layout->addWidget(other);
    QStringListModel model(QStringList{QStringLiteral("Arabic"), QStringLiteral("English"), QStringLiteral("German")});
    view->setModel(&model);
    view->setCurrentIndex(model.index(1, 0));
    window.show();
    // Waits for an active window, because the focused state checked below requires keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 3);
    QAccessibleInterface *english = list->child(1);
    QCOMPARE(english->role(), QAccessible::ListItem);
    QCOMPARE(english->text(QAccessible::Name), QStringLiteral("English"));
    QCOMPARE(english->parent(), list);
    QCOMPARE(list->indexOfChild(english), 1);
    QCOMPARE(list->child(1), english);
    // rect() is in screen coordinates, and childAt takes screen coordinates, so the row's own
    // centre must map back to it.
    QCOMPARE(list->childAt(english->rect().center().x(), english->rect().center().y()), english);
    QVERIFY(!english->state().invisible);

    view->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(view->hasFocus());
    QVERIFY(english->state().focused);
    QCOMPARE(list->focusChild(), english);
    QVERIFY(!list->child(0)->state().focused);
    other->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(other->hasFocus());
    QVERIFY(!english->state().focused);
    QCOMPARE(list->focusChild(), nullptr);

    // The action of a row makes it current, with the keyboard in the list.
    QAccessibleActionInterface *actions = list->child(2)->actionInterface();
    QVERIFY(actions);
    // The row's focus action makes row 2 current and gives the view keyboard focus.
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(view->currentIndex().row(), 2);
    QTRY_VERIFY(view->hasFocus());

    view->hide();
    QVERIFY(english->state().invisible);
    view->show();
    // Replacing the model's strings resets the rows; the interface must then report the new single
    // row and nothing beyond it.
    model.setStringList(QStringList{QStringLiteral("French")});
    QCOMPARE(list->childCount(), 1);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("French"));
    QCOMPARE(list->child(1), nullptr);
}

// Creates the QApplication and runs the private slots, with initTestCase first.
QTEST_MAIN(tst_MarlListView)
#include "tst_marllistview.moc"
