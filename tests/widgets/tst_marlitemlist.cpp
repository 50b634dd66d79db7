/*
 * Tests the item list widget together with its table model, view and delegate under
 * CMarlInputTestStyle. Entries are CountedItem objects that record themselves in a static set, so
 * a test can see when the list or model frees one; cleanup fails if any survive. The model's data
 * per column and role, its index checks and its row removal are tested directly. The widget tests
 * cover view setup, fixed row heights, removal by clicking the icon column or pressing Delete, and
 * the timing of itemRemoved as RemovalLog records it. They also cover receivers that change or
 * destroy the list inside that signal, delegate sizing and painting, and tool tips.
 */
#include "widgets/marlitemlist.h"
#include "widgets/marlitemlistdelegate.h"
#include "widgets/marlitemlistmodel.h"
#include "widgets/marlitemlistview.h"
#include "widgets/marlstylevalues.h"
#include "widgets/marltooltiplabel.h"

#include "marlinputteststyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

namespace {

// An entry that knows whether it is alive, so that tests can see when the
// list frees it.
struct CountedItem : MarlListItem
{
    // A function-local static set shared by every test and emptied only by the entries'
    // destructors. cleanup requires it empty, so each test must let the list or model free its
    // entries, or own them itself like the stack entry in removeItemIgnoresForeignEntries.
    static QSet<const MarlListItem *> &alive()
    {
        static QSet<const MarlListItem *> set;
        return set;
    }

    // The type argument is passed straight on; the tests use 0 for a plain entry, 1 for a
    // removable one, 2 for an info entry and 7 for a type the model does not treat specially.
    CountedItem(const QString &text, const QString &detail, int type)
        : MarlListItem(text, detail, type)
    {
        alive().insert(this);
    }
    // The override keyword compiles only if MarlListItem's destructor is virtual. Deleting through
    // the base pointer therefore reaches this destructor, and membership in the set means not yet
    // freed.
    ~CountedItem() override { alive().remove(this); }
};

// Compares the pointer only and never dereferences it, so it can be asked about an entry that is
// already freed.
bool isAlive(const MarlListItem *item)
{
    return CountedItem::alive().contains(item);
}

CMarlItemListView *viewOf(CMarlItemList &list)
{
    // Each list is assumed to hold one view, found as a child.
    return list.findChild<CMarlItemListView *>();
}

// Records each itemRemoved: the entry, whether it was alive then and
// whether it had already left the list.
struct RemovalLog
{
    // Every pointer reported, in order of the signals.
    QList<const MarlListItem *> entries;
    // Texts are read only from entries still alive, so a freed entry is never dereferenced.
    QList<QString> texts;
    int aliveDuringSignal = 0;
    // Counts reports where the entry was still in items(); the tests expect 0, meaning the entry
    // leaves the list before it is reported.
    int stillListed = 0;

    void connectTo(CMarlItemList &list)
    {
        // The list is the connection's context, so the connection ends when the list is destroyed.
        QObject::connect(&list, &CMarlItemList::itemRemoved, &list, [this, &list](MarlListItem *item) {
            entries.append(item);
            if (isAlive(item)) {
                ++aliveDuringSignal;
                texts.append(item->text);
            }
            if (list.items().contains(item))
                ++stillListed;
        });
    }
};

} // namespace

class tst_MarlItemList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void roles_data();
    void roles();
    void invalidIndexesYieldNothing();
    void removeRows_data();
    void removeRows();
    void roleProperties();
    void firstInfoEntryFixesRowsAndTurnsSelectionOff();
    void explicitRowHeightWinsOverInfoEntry();
    void fixedRowHeightHoldsWhenRowsChange();
    void clickOnIcon_data();
    void clickOnIcon();
    void deleteKeyRemovesSelectedFromTheBottomUp();
    void receiverChangingTheListDuringDelete();
    void receiverDestroyingTheListDuringDelete();
    void removeItemReportsAndFrees();
    void removeItemIgnoresForeignEntries();
    void clearAndDestructionFreeSilently();
    void refusesNullAndDuplicateEntries();
    void sizeHints();
    void iconsArePaintedInTheIconColumn();
    void tooltips_data();
    void tooltips();
    void fittingTextHidesVisibleTip();
};

void tst_MarlItemList::initTestCase()
{
    QApplication::setStyle(new CMarlInputTestStyle);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
}

void tst_MarlItemList::cleanup()
{
    delete CMarlToolTipLabel::instance();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY2(CountedItem::alive().isEmpty(), "an entry was leaked");
}

void tst_MarlItemList::roles_data()
{
    // Each row gives an entry type, a column, a role and the expected value; an invalid QVariant
    // means no data. The display text comes back in columns 0, 1 and 3. Column 3's tip is "Remove"
    // for a removable entry and the detail for an info entry. UserRole holds the detail except on
    // info entries, UserRole + 1 marks removable and UserRole + 2 marks info.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    const QVariant none;
    const QVariant text(QStringLiteral("Main"));
    const QVariant detail(QStringLiteral("Side"));
    QTest::newRow("display, text column") << 0 << 1 << int(Qt::DisplayRole) << text;
    QTest::newRow("display, edge column") << 1 << 0 << int(Qt::DisplayRole) << text;
    QTest::newRow("display, info entry") << 2 << 3 << int(Qt::DisplayRole) << text;
    QTest::newRow("tooltip, removable icon") << 1 << 3 << int(Qt::ToolTipRole) << QVariant(QStringLiteral("Remove"));
    QTest::newRow("tooltip, info icon") << 2 << 3 << int(Qt::ToolTipRole) << detail;
    QTest::newRow("tooltip, plain icon") << 0 << 3 << int(Qt::ToolTipRole) << none;
    QTest::newRow("tooltip, info text column") << 2 << 1 << int(Qt::ToolTipRole) << none;
    QTest::newRow("detail, plain") << 0 << 2 << int(Qt::UserRole) << detail;
    QTest::newRow("detail, removable") << 1 << 2 << int(Qt::UserRole) << detail;
    QTest::newRow("detail, info") << 2 << 2 << int(Qt::UserRole) << none;
    QTest::newRow("removable, removable") << 1 << 3 << int(Qt::UserRole + 1) << QVariant(true);
    QTest::newRow("removable, info") << 2 << 3 << int(Qt::UserRole + 1) << QVariant(false);
    QTest::newRow("removable, other type") << 7 << 3 << int(Qt::UserRole + 1) << QVariant(false);
    QTest::newRow("info, info") << 2 << 3 << int(Qt::UserRole + 2) << QVariant(true);
    QTest::newRow("info, plain") << 0 << 3 << int(Qt::UserRole + 2) << QVariant(false);
    QTest::newRow("decoration") << 1 << 3 << int(Qt::DecorationRole) << none;
    QTest::newRow("beyond the roles") << 1 << 1 << int(Qt::UserRole + 3) << none;
}

void tst_MarlItemList::roles()
{
    QFETCH(int, type);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    CMarlItemListModel model;
    model.addItem(new CountedItem(QStringLiteral("Main"), QStringLiteral("Side"), type));
    const QVariant value = model.data(model.index(0, column), role);
    // Validity is compared first, so a row expecting nothing fails on any value; values are
    // compared only when one is expected.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value, expected);
}

void tst_MarlItemList::invalidIndexesYieldNothing()
{
    CMarlItemListModel model;
    for (int i = 0; i < 3; ++i)
        model.addItem(new CountedItem(QStringLiteral("Entry %1").arg(i), QStringLiteral("d"), 1));
    QCOMPARE(model.rowCount(), 3);
    // A valid parent index is expected to give the same count as the root.
    QCOMPARE(model.rowCount(model.index(0, 0)), 3);
    QCOMPARE(model.columnCount(), 5);

    // After removing rows 1 and 2, the persistent index is invalidated. The plain index still says
    // row 2, which now lies beyond the single remaining row.
    const QPersistentModelIndex kept = model.index(2, 1);
    const QModelIndex stale = model.index(2, 1);
    QVERIFY(model.removeRows(1, 2));
    // A plain index that outlived its row now points beyond the list.
    QCOMPARE(stale.row(), 2);
    QVERIFY(!kept.isValid());
    const QList<int> roles = {Qt::DisplayRole, Qt::ToolTipRole, Qt::UserRole, Qt::UserRole + 1, Qt::UserRole + 2};
    for (int role : roles) {
        QVERIFY(!model.data(stale, role).isValid());
        QVERIFY(!model.data(QModelIndex(), role).isValid());
        QVERIFY(!model.data(model.index(-1, 1), role).isValid());
        // Column 5 is one past the last of the five columns.
        QVERIFY(!model.data(model.index(0, 5), role).isValid());
    }

    // An index of another model whose row exists here.
    CMarlItemListModel other;
    other.addItem(new CountedItem(QStringLiteral("Other"), QString(), 1));
    // Row 0 exists here too, yet an index from another model yields no data and only
    // ItemIsEnabled, so the model must check the index's model.
    QVERIFY(!model.data(other.index(0, 1), Qt::DisplayRole).isValid());
    QCOMPARE(model.flags(other.index(0, 1)), Qt::ItemFlags(Qt::ItemIsEnabled));

    QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(model.flags(stale), Qt::ItemFlags(Qt::ItemIsEnabled));
    // Only a real cell is selectable; the model is read-only, so setData fails and the text stays.
    QCOMPARE(model.flags(model.index(0, 3)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("x")));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Entry 0"));
}

void tst_MarlItemList::removeRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("left");

    // Refused calls return false and leave a, b, c: count 0 or negative, a negative row, or a
    // range past the end. For example, row 2 with count 2 needs rows 2 and 3, but only rows 0 to 2
    // exist. Even an empty removal at row 3 is refused.
    const QStringList all = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("count 0") << 0 << 0 << false << all;
    QTest::newRow("count 0 at the end") << 3 << 0 << false << all;
    QTest::newRow("negative row") << -1 << 1 << false << all;
    QTest::newRow("negative count") << 0 << -1 << false << all;
    QTest::newRow("beyond the list") << 2 << 2 << false << all;
    QTest::newRow("row past the end") << 3 << 1 << false << all;
    QTest::newRow("middle") << 1 << 1 << true << QStringList{QStringLiteral("a"), QStringLiteral("c")};
    QTest::newRow("last two") << 1 << 2 << true << QStringList{QStringLiteral("a")};
    QTest::newRow("all") << 0 << 3 << true << QStringList();
}

void tst_MarlItemList::removeRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, removed);
    QFETCH(QStringList, left);

    CMarlItemListModel model;
    for (const char *text : {"a", "b", "c"})
        model.addItem(new CountedItem(QString::fromLatin1(text), QString(), 1));
    // A successful call is expected to announce one removal block; a refused call announces none.
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);

    QCOMPARE(model.removeRows(row, count), removed);
    QStringList texts;
    const QList<MarlListItem *> items = model.items();
    for (const MarlListItem *item : items)
        texts.append(item->text);
    QCOMPARE(texts, left);
    QCOMPARE(removing.count(), removed ? 1 : 0);
    // Entries that left the model were freed by it.
    QCOMPARE(CountedItem::alive().size(), left.size());
}

void tst_MarlItemList::roleProperties()
{
    CMarlItemList list;
    QCOMPARE(list.property(MarlStyleRoleProperty).toString(), QStringLiteral("marl.commonuilibrary.listwidget"));
    CMarlItemListView *view = viewOf(list);
    QVERIFY(view);
    QCOMPARE(view->viewport()->property(MarlFontRoleProperty).toString(), QStringLiteral("common.pane.items.item"));
    QVERIFY(view->viewport()->hasMouseTracking());
    QVERIFY(!view->showGrid());
    QVERIFY(view->horizontalHeader()->isHidden());
    QVERIFY(view->verticalHeader()->isHidden());
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    list.resize(200, 100);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The viewport is inset 10 pixels from every edge of the view.
    QCOMPARE(view->viewport()->geometry(), view->rect().adjusted(10, 10, -10, -10));
    QVERIFY(qobject_cast<CMarlItemListDelegate *>(view->itemDelegate()));
    // The text column stretches and the icon column fits its contents; rows fit their contents
    // until a height is fixed.
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(3), QHeaderView::ResizeToContents);
    list.addItem(new CountedItem(QStringLiteral("Row"), QString(), 1));
    QCOMPARE(view->verticalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
}

void tst_MarlItemList::firstInfoEntryFixesRowsAndTurnsSelectionOff()
{
    CMarlItemList list;
    CMarlItemListView *view = viewOf(list);
    list.addItem(new CountedItem(QStringLiteral("Removable"), QStringLiteral("1 MB"), 1));
    // With only removable entries, several rows can be selected.
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The first info entry turns selection off and fixes every row at font height plus 5, for
    // example 13 + 5 = 18. Rows added later get the same height, and the vertical sections become
    // Fixed.
    list.addItem(new CountedItem(QStringLiteral("Note"), QStringLiteral("Why"), 2));
    const int fixed = view->fontMetrics().height() + 5;
    QCOMPARE(view->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(view->rowHeight(0), fixed);
    QCOMPARE(view->rowHeight(1), fixed);

    list.addItem(new CountedItem(QStringLiteral("Later"), QString(), 0));
    QCOMPARE(view->rowHeight(2), fixed);
    QCOMPARE(view->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

void tst_MarlItemList::explicitRowHeightWinsOverInfoEntry()
{
    CMarlItemList list;
    // A height set before any info entry arrives is kept at 31, but selection is still turned off.
    list.setRowHeight(31);
    list.addItem(new CountedItem(QStringLiteral("Note"), QStringLiteral("Why"), 2));
    QCOMPARE(viewOf(list)->rowHeight(0), 31);
    QCOMPARE(viewOf(list)->selectionMode(), QAbstractItemView::NoSelection);
}

void tst_MarlItemList::fixedRowHeightHoldsWhenRowsChange()
{
    CMarlItemList list;
    list.resize(300, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    CMarlItemListView *view = viewOf(list);

    list.addItem(new CountedItem(QStringLiteral("Before"), QString(), 1));
    const int contents = view->rowHeight(0);
    // 17 pixels over the natural height, so a row that went back to fitting its contents would
    // show.
    const int fixed = contents + 17;
    list.setRowHeight(fixed);
    QCOMPARE(view->rowHeight(0), fixed);

    QList<MarlListItem *> added;
    for (int i = 0; i < 4; ++i) {
        added.append(new CountedItem(QStringLiteral("Entry %1").arg(i), QStringLiteral("detail"), 1));
        list.addItem(added.last());
    }
    list.removeItem(added.at(1));
    list.removeItem(added.at(3));
    // Rows are now Before, Entry 0, Entry 2 and After. All of them, including rows added after
    // setRowHeight, must keep the fixed height.
    list.addItem(new CountedItem(QStringLiteral("After"), QString(), 0));
    // Lets deferred layout work run before the heights are compared.
    QCoreApplication::processEvents();

    QCOMPARE(view->model()->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(view->rowHeight(row), fixed);

    // Unfixed again, rows follow their contents.
    list.setRowHeight(-1);
    QCOMPARE(view->rowHeight(0), contents);
}

void tst_MarlItemList::clickOnIcon_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("removes");

    // Only the icon column of a removable entry removes it; the text and detail columns, and the
    // icons of info and plain entries, do nothing.
    QTest::newRow("removable, icon") << 1 << 3 << true;
    QTest::newRow("removable, text") << 1 << 1 << false;
    QTest::newRow("removable, detail") << 1 << 2 << false;
    QTest::newRow("info, icon") << 2 << 3 << false;
    QTest::newRow("plain, icon") << 0 << 3 << false;
}

void tst_MarlItemList::clickOnIcon()
{
    QFETCH(int, type);
    QFETCH(int, column);
    QFETCH(bool, removes);

    CMarlItemList list;
    list.resize(300, 200);
    auto *first = new CountedItem(QStringLiteral("First"), QStringLiteral("1 MB"), type);
    auto *second = new CountedItem(QStringLiteral("Second"), QStringLiteral("2 MB"), 1);
    list.addItem(first);
    list.addItem(second);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    RemovalLog log;
    log.connectTo(list);

    CMarlItemListView *view = viewOf(list);
    const QRect cell = view->visualRect(view->model()->index(0, column));
    QVERIFY(cell.isValid());
    // The click goes to the viewport, where the view receives its mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());

    // On removal, itemRemoved fired once for first. first was alive during the signal but already
    // out of items(), and it was freed afterwards.
    if (removes) {
        QCOMPARE(log.entries.size(), 1);
        QCOMPARE(log.entries.first(), first);
        QCOMPARE(log.aliveDuringSignal, 1);
        QCOMPARE(log.texts, QStringList{QStringLiteral("First")});
        QCOMPARE(log.stillListed, 0);
        QVERIFY(!isAlive(first));
        QCOMPARE(list.items(), QList<MarlListItem *>{second});
    } else {
        QVERIFY(log.entries.isEmpty());
        QCOMPARE(list.items().size(), 2);
        QVERIFY(isAlive(first));
    }
}

void tst_MarlItemList::deleteKeyRemovesSelectedFromTheBottomUp()
{
    CMarlItemList list;
    list.resize(300, 300);
    // Entries 0, 2 and 3 are removable; 1 and 4 are plain and 5 is of another type. With all rows
    // selected, Delete must remove only the removable ones, reported bottom-up as 3, 2, 0, so each
    // removal leaves the rows above it in place.
    const int types[] = {1, 0, 1, 1, 0, 7};
    QList<MarlListItem *> entries;
    for (int i = 0; i < 6; ++i) {
        entries.append(new CountedItem(QStringLiteral("Entry %1").arg(i), QString(), types[i]));
        list.addItem(entries.last());
    }
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    RemovalLog log;
    log.connectTo(list);

    CMarlItemListView *view = viewOf(list);
    view->setFocus();
    view->selectAll();
    // The key goes to the view, which has the focus, and on to the list. On
    // X11 it carries the DEL character as its text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(view, &press);

    // The remaining entries keep their order: 1, 4, 5.
    const QList<const MarlListItem *> expected = {entries.at(3), entries.at(2), entries.at(0)};
    QCOMPARE(log.entries, expected);
    QCOMPARE(log.aliveDuringSignal, 3);
    QCOMPARE(log.stillListed, 0);
    for (const MarlListItem *gone : expected)
        QVERIFY(!isAlive(gone));
    QCOMPARE(list.items(), (QList<MarlListItem *>{entries.at(1), entries.at(4), entries.at(5)}));
    QCOMPARE(CountedItem::alive().size(), 3);

    // Nothing selected: nothing removed.
    view->clearSelection();
    QTest::keyClick(view, Qt::Key_Delete);
    // With nothing selected, the second Delete reports nothing.
    QCOMPARE(log.entries.size(), 3);
}

void tst_MarlItemList::receiverChangingTheListDuringDelete()
{
    CMarlItemList list;
    list.resize(300, 300);
    QList<MarlListItem *> entries;
    for (int i = 0; i < 4; ++i) {
        entries.append(new CountedItem(QStringLiteral("Entry %1").arg(i), QString(), 1));
        list.addItem(entries.last());
    }
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    CMarlItemListView *view = viewOf(list);
    // Rows 2 and 3 are selected; each select call adds one full row.
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // The first report removes an entry above the selection, which moves
    // the remaining selected row up.
    QList<const MarlListItem *> reported;
    MarlListItem *top = entries.at(0);
    // Entry 3 is reported first, and the receiver then removes entry 0, whose report comes nested
    // before the loop goes on. Entry 2 has moved from row 2 to row 1, yet it must still be the
    // third report. Only entry 1 remains.
    connect(&list, &CMarlItemList::itemRemoved, &list, [&](MarlListItem *item) {
        reported.append(item);
        if (reported.size() == 1)
            list.removeItem(top);
    });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);

    QCOMPARE(reported.size(), 3);
    QCOMPARE(reported.at(0), entries.at(3));
    QCOMPARE(reported.at(1), top);
    QCOMPARE(reported.at(2), entries.at(2));
    QCOMPARE(list.items(), QList<MarlListItem *>{entries.at(1)});
    QCOMPARE(CountedItem::alive().size(), 1);
}

void tst_MarlItemList::receiverDestroyingTheListDuringDelete()
{
    // A receiver may destroy the list while it reports the last selected
    // entry; the key handling must not touch the list afterwards.
    QPointer<CMarlItemList> list = new CMarlItemList;
    list->resize(300, 300);
    auto *entry = new CountedItem(QStringLiteral("Last"), QString(), 1);
    list->addItem(entry);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QPointer<CMarlItemListView> view = viewOf(*list);
    view->selectAll();

    QList<QString> reported;
    connect(list, &CMarlItemList::itemRemoved, list, [&](MarlListItem *item) {
        reported.append(item->text);
        delete list.data();
    });
    view->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(view, &press);

    QCOMPARE(reported, QList<QString>{QStringLiteral("Last")});
    QVERIFY(list.isNull());
    QVERIFY(view.isNull());
    QVERIFY(!isAlive(entry));
}

void tst_MarlItemList::removeItemReportsAndFrees()
{
    CMarlItemList list;
    auto *entry = new CountedItem(QStringLiteral("Gone"), QString(), 0);
    auto *other = new CountedItem(QStringLiteral("Stays"), QString(), 1);
    list.addItem(entry);
    list.addItem(other);
    RemovalLog log;
    log.connectTo(list);

    list.removeItem(entry);
    // removeItem reports the entry while it is alive but already out of the list, then frees it.
    QCOMPARE(log.entries, QList<const MarlListItem *>{entry});
    QCOMPARE(log.aliveDuringSignal, 1);
    QCOMPARE(log.stillListed, 0);
    QVERIFY(!isAlive(entry));
    QCOMPARE(list.items(), QList<MarlListItem *>{other});
}

void tst_MarlItemList::removeItemIgnoresForeignEntries()
{
    CMarlItemList list;
    list.addItem(new CountedItem(QStringLiteral("Mine"), QString(), 1));
    QSignalSpy removed(&list, &CMarlItemList::itemRemoved);

    // An entry the list does not hold is neither reported nor freed, and nullptr is ignored as
    // well. The stack entry is destroyed when the test returns, before cleanup checks the set.
    CountedItem foreign(QStringLiteral("Foreign"), QString(), 1);
    list.removeItem(&foreign);
    list.removeItem(nullptr);
    QCOMPARE(removed.count(), 0);
    QVERIFY(isAlive(&foreign));
    QCOMPARE(list.items().size(), 1);
}

void tst_MarlItemList::clearAndDestructionFreeSilently()
{
    // Held by unique_ptr so the list can be destroyed mid-test. Both clear() and destruction must
    // free every entry without emitting itemRemoved.
    auto list = std::make_unique<CMarlItemList>();
    QSignalSpy removed(list.get(), &CMarlItemList::itemRemoved);
    for (int i = 0; i < 3; ++i)
        list->addItem(new CountedItem(QStringLiteral("Entry %1").arg(i), QString(), 1));
    list->clear();
    QCOMPARE(removed.count(), 0);
    QVERIFY(list->items().isEmpty());
    QVERIFY(CountedItem::alive().isEmpty());

    for (int i = 0; i < 2; ++i)
        list->addItem(new CountedItem(QStringLiteral("Entry %1").arg(i), QString(), 2));
    QCOMPARE(CountedItem::alive().size(), 2);
    list.reset();
    QVERIFY(CountedItem::alive().isEmpty());
}

void tst_MarlItemList::refusesNullAndDuplicateEntries()
{
    CMarlItemList list;
    auto *entry = new CountedItem(QStringLiteral("Once"), QString(), 1);
    list.addItem(entry);
    // Each ignoreMessage must come before the call that warns and match its text exactly; the list
    // keeps its one entry.
    QTest::ignoreMessage(QtWarningMsg, "CMarlItemList::addItem: the entry is already in the list");
    list.addItem(entry);
    QTest::ignoreMessage(QtWarningMsg, "CMarlItemList::addItem: null entry");
    list.addItem(nullptr);
    QCOMPARE(list.items().size(), 1);
}

void tst_MarlItemList::sizeHints()
{
    CMarlItemListModel model;
    model.addItem(new CountedItem(QStringLiteral("Main text"), QStringLiteral("Side"), 1));
    model.addItem(new CountedItem(QStringLiteral("Info"), QString(), 2));
    model.addItem(new CountedItem(QString(), QString(), 0));
    CMarlItemListDelegate delegate;
    // Only the font metrics are set; the hints must not need a view.
    QStyleOptionViewItem option;
    option.fontMetrics = QFontMetrics(QApplication::font());
    const auto hint = [&](int row, int column) { return delegate.sizeHint(option, model.index(row, column)); };

    // Columns 0 and 4 are fixed at 12 x 4. The icon column is the style's icon size plus 4 in
    // height, and a plain entry's icon column is 0 x 0.
    QCOMPARE(hint(0, 0), QSize(12, 4));
    QCOMPARE(hint(0, 4), QSize(12, 4));
    QCOMPARE(hint(0, 3), QSize(CMarlInputTestStyle::DeleteIconSize.width(),
                               CMarlInputTestStyle::DeleteIconSize.height() + 4));
    QCOMPARE(hint(1, 3), QSize(CMarlInputTestStyle::InfoIconSize.width(),
                               CMarlInputTestStyle::InfoIconSize.height() + 4));
    QCOMPARE(hint(2, 3), QSize(0, 0));

    const QSize text = option.fontMetrics.boundingRect(QRect(), Qt::AlignCenter, QStringLiteral("Main text")).size();
    // Text columns add 8 to the height of the text's bounding rectangle.
    QCOMPARE(hint(0, 1), QSize(text.width(), text.height() + 8));
    const QSize detail = option.fontMetrics.boundingRect(QRect(), Qt::AlignCenter, QStringLiteral("Side")).size();
    QCOMPARE(hint(0, 2), QSize(detail.width(), detail.height() + 8));
    // Empty texts measure "X".
    const QSize x = option.fontMetrics.boundingRect(QRect(), Qt::AlignCenter, QStringLiteral("X")).size();
    QCOMPARE(hint(2, 1), QSize(x.width(), x.height() + 8));
    // The info entry's detail is empty, so its detail column also measures "X".
    QCOMPARE(hint(1, 2), QSize(x.width(), x.height() + 8));
}

void tst_MarlItemList::iconsArePaintedInTheIconColumn()
{
    CMarlItemList list;
    list.resize(300, 200);
    list.addItem(new CountedItem(QStringLiteral("Removable"), QString(), 1));
    list.addItem(new CountedItem(QStringLiteral("Plain"), QString(), 0));
    list.setRowHeight(24);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    CMarlItemListView *view = viewOf(list);

    const QImage image = view->viewport()->grab().toImage();
    const QRect deleteCell = view->visualRect(view->model()->index(0, 3));
    // The centre of the removable entry's icon cell must carry the test style's delete colour, and
    // the text cell's corner must not.
    QCOMPARE(image.pixel(deleteCell.center()), CMarlInputTestStyle::DeleteColour);
    const QRect textCell = view->visualRect(view->model()->index(0, 1));
    QVERIFY(image.pixel(textCell.left() + 1, textCell.top() + 1) != CMarlInputTestStyle::DeleteColour);
}

void tst_MarlItemList::tooltips_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("tip");

    // Too long for a 220-pixel list, so the text is elided and its tip must be the full text.
    // Icons give "Remove" or the detail, and fitting text gives no visible tip.
    const QString longText = QStringLiteral("An entry with a text far longer than the narrow list can show at once");
    QTest::newRow("removable icon") << 1 << QStringLiteral("Short") << 3 << QStringLiteral("Remove");
    QTest::newRow("info icon") << 2 << QStringLiteral("Short") << 3 << QStringLiteral("The detail");
    QTest::newRow("elided text") << 1 << longText << 1 << longText;
    QTest::newRow("fitting text") << 1 << QStringLiteral("Short") << 1 << QString();
}

void tst_MarlItemList::tooltips()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QString, tip);

    CMarlItemList list;
    list.resize(220, 120);
    list.addItem(new CountedItem(text, QStringLiteral("The detail"), type));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    CMarlItemListView *view = viewOf(list);

    const QPoint at = view->visualRect(view->model()->index(0, column)).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    // The event goes to the viewport, which is where the view handles tool tip requests for its
    // cells.
    QVERIFY(QApplication::sendEvent(view->viewport(), &help));

    CMarlToolTipLabel *label = CMarlToolTipLabel::instance();
    if (tip.isEmpty()) {
        QVERIFY(!label || !label->isVisible());
    } else {
        QVERIFY(label);
        QCOMPARE(label->text(), tip);
    }
}

void tst_MarlItemList::fittingTextHidesVisibleTip()
{
    CMarlItemList list;
    list.resize(220, 120);
    list.addItem(new CountedItem(QStringLiteral("Short"), QString(), 1));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    CMarlItemListView *view = viewOf(list);

    const auto request = [view](int column) {
        const QPoint at = view->visualRect(view->model()->index(0, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
    };
    // The icon of the removable entry shows the label. The fitting text cell must then hide the
    // label already on screen, not just avoid creating one.
    request(3);
    QVERIFY(CMarlToolTipLabel::instance());
    QTRY_VERIFY(CMarlToolTipLabel::instance()->isVisible());
    request(1);
    QTRY_VERIFY(!CMarlToolTipLabel::instance() || !CMarlToolTipLabel::instance()->isVisible());
}

QTEST_MAIN(tst_MarlItemList)
#include "tst_marlitemlist.moc"
