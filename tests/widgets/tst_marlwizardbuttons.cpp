/*
 * Tests the wizard button row: five standard slots (Cancel, Back, Next, Exit, Help at ids 0 to 4)
 * and custom slots, reached through button(), setButtonLayout(), click reporting and focus
 * handling. Each test gets a fresh Owner widget from init() that holds the row in a QHBoxLayout,
 * so the row is a child and no button should become a window of its own. Layouts are read back
 * through items() and slotOf(). In those layouts 10 adds a stretch, 11 adds a 25 px spacing, and
 * other unknown ids are skipped. cleanup() deletes the owner and checks that no top-level widget
 * is left.
 */
#include "widgets/marlgradientbutton.h"
#include "widgets/marlwizardbuttons.h"

#include "platform/session/session.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTimer>
#include <QtTest>

#include <memory>

// Lets QTest carry QList<int> columns in the data-driven tests below.
Q_DECLARE_METATYPE(QList<int>)

namespace {

using Buttons = CMarlWizardButtons;

// The widget the row belongs to: it counts the row's events that pass
// through it and offers a slot for connectButton.
class Owner : public QWidget
{
    Q_OBJECT
public:
    // Counted by eventFilter only for the row's events. A nonzero count shows the row has
    // installed its owner as an event filter.
    int rowEvents = 0;
    // Raised by poke(); connectButtonReachesTheOwner expects exactly one call.
    int pokes = 0;
    // Set in init() after the row is created; until then no event is counted.
    QObject *row = nullptr;

public slots:
    void poke() { ++pokes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == row)
            ++rowEvents;
        // Returns the base result, so counting never stops an event from reaching the row.
        return QWidget::eventFilter(watched, event);
    }
};

// What one layout item is: a button slot, a stretch (-2) or a fixed
// spacing (its width).
struct Item
{
    // Stays -1 for a spacer, and for a widget that is in no slot.
    int slot = -1;
    // Width of a fixed spacer; -1 for a button or a stretch.
    int spacing = -1;
    bool stretch = false;
};

// Returns null when the slot holds a button of another class, such as the QPushButton set in
// callerMadeButtonIsNotReported.
CMarlGradientButton *gradient(Buttons &row, int which)
{
    return qobject_cast<CMarlGradientButton *>(row.button(which));
}

} // namespace

class tst_MarlWizardButtons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void standardButtonsAreHiddenChildren();
    void customButtonsOnDemand();
    void invalidIdsDoNothing();
    void layoutOrdersItems_data();
    void layoutOrdersItems();
    void layoutSetsTypesAndDefault();
    void layoutResetsStandardTexts();
    void layoutChainsTheTabOrder();
    void setDefaultButton();
    void clickReportsTheSlot_data();
    void clickReportsTheSlot();
    void doubleClickGuard();
    void callerMadeButtonIsNotReported();
    void connectButtonReachesTheOwner();
    void hideButtonKeepSpace_data();
    void hideButtonKeepSpace();
    void setButtonFocus();
    void hiddenButtonKeepsNoFocus_data();
    void hiddenButtonKeepsNoFocus();
    void visibleCustomButtonIsNoWindow();
    void backgroundFixesTheWidth();

private:
    QList<Item> items() const;
    int slotOf(QWidget *widget) const;

    // Owns the whole widget tree; the row and its buttons are deleted with it.
    std::unique_ptr<Owner> m_owner;
    // Non-owning: the row is a child of m_owner.
    Buttons *m_row = nullptr;
};

void tst_MarlWizardButtons::init()
{
    m_owner = std::make_unique<Owner>();
    // Parenting to the owner keeps the row and its buttons out of the top-level widget list.
    m_row = new Buttons(m_owner.get());
    m_owner->row = m_row;
    auto *layout = new QHBoxLayout(m_owner.get());
    // The layout gives the row a geometry once the owner is shown, which the click and placement
    // tests need.
    layout->addWidget(m_row);
}

void tst_MarlWizardButtons::cleanup()
{
    // Cleared first, because resetting the owner deletes the row.
    m_row = nullptr;
    m_owner.reset();
    // Spins the event loop until no top-level widget remains, so any button that became a window
    // of its own fails the test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Returns the slot that holds the widget, or -1. Because button() creates custom buttons on
// demand, one call can create every custom button.
int tst_MarlWizardButtons::slotOf(QWidget *widget) const
{
    for (int which = 0; which < Buttons::ButtonCount; ++which) {
        if (m_row->button(which) == widget)
            return which;
    }
    return -1;
}

QList<Item> tst_MarlWizardButtons::items() const
{
    QList<Item> result;
    QLayout *layout = m_row->layout();
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        Item entry;
        if (QWidget *widget = item->widget()) {
            entry.slot = slotOf(widget);
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            // An expanding spacer is a stretch; any other spacer is recorded by its hinted width,
            // such as 25 for id 11.
            if (spacer->expandingDirections() & Qt::Horizontal)
                entry.stretch = true;
            else
                entry.spacing = spacer->sizeHint().width();
        }
        result.append(entry);
    }
    return result;
}

void tst_MarlWizardButtons::standardButtonsAreHiddenChildren()
{
    // Indexed by slot id, so the order must match CancelButton 0 through HelpButton 4.
    const QStringList texts = {QStringLiteral("Cancel"), QStringLiteral("Back"), QStringLiteral("Next"),
                               QStringLiteral("Exit"), QStringLiteral("Help")};
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    for (int which = Buttons::CancelButton; which <= Buttons::HelpButton; ++which) {
        QAbstractButton *button = m_row->button(which);
        QVERIFY(button);
        QCOMPARE(button->parentWidget(), m_row);
        // The owner is shown, so isVisible() is false only because the row never showed these
        // buttons.
        QVERIFY(!button->isVisible());
        QCOMPARE(button->text(), texts.at(which));
        QCOMPARE(m_row->buttonText(which), texts.at(which));
        QVERIFY(gradient(*m_row, which));
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    // Only the owner is a window; none of the hidden buttons became a top-level widget.
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList({m_owner.get()}));

    // The owner sees the row's events first.
    const int before = m_owner->rowEvents;
    // A resize sends the row resize events, which must pass the owner's filter.
    m_row->resize(m_row->width() + 10, m_row->height());
    QVERIFY(m_owner->rowEvents > before);
}

void tst_MarlWizardButtons::customButtonsOnDemand()
{
    const int childrenBefore = m_row->findChildren<QAbstractButton *>().size();
    // The first request for a custom slot creates its button.
    QAbstractButton *custom = m_row->button(7);
    QVERIFY(custom);
    QVERIFY(custom->text().isEmpty());
    QCOMPARE(custom->parentWidget(), m_row);
    // Exactly one new button was created for slot 7.
    QCOMPARE(m_row->findChildren<QAbstractButton *>().size(), childrenBefore + 1);
    // Not in the row until a layout names it.
    QCOMPARE(m_row->layout()->indexOf(custom), -1);
    // A second request returns the same button instead of creating another.
    QCOMPARE(m_row->button(7), custom);

    // Setting a text also creates the custom button and stores the text on it.
    m_row->setButtonText(5, QStringLiteral("Extra"));
    QCOMPARE(m_row->buttonText(5), QStringLiteral("Extra"));
}

void tst_MarlWizardButtons::invalidIdsDoNothing()
{
    const int childrenBefore = m_row->findChildren<QAbstractButton *>().size();
    QVERIFY(!m_row->button(-1));
    QVERIFY(!m_row->button(10));
    // Ids -1, -3, 10, 11 and 12 lie outside the slots. Each call below must neither create a
    // button nor touch the layout.
    QVERIFY(m_row->buttonText(12).isEmpty());
    m_row->setButtonText(12, QStringLiteral("x"));
    m_row->setButtonEnabled(-3, false);
    m_row->setButtonVisible(10, true);
    m_row->setDefaultButton(12);
    m_row->setButtonFocus(12);
    m_row->hideButtonKeepSpace(11);
    m_row->setButton(10, nullptr);
    QCOMPARE(m_row->findChildren<QAbstractButton *>().size(), childrenBefore);
    // The layout stays empty because no setButtonLayout() call has run yet.
    QCOMPARE(m_row->layout()->count(), 0);
}

void tst_MarlWizardButtons::layoutOrdersItems_data()
{
    QTest::addColumn<QList<int>>("layout");
    QTest::addColumn<QString>("expected"); // slot ids, S stretch, number-with-px spacing

    // 10 turns into a stretch and 11 into a 25 px spacing, in the order given.
    QTest::newRow("help stretch back next gap cancel") << QList<int>{4, 10, 1, 2, 11, 0} << QStringLiteral("4 S 1 2 25px 0");
    QTest::newRow("finish page") << QList<int>{10, 3} << QStringLiteral("S 3");
    // -1, 12 and -7 leave no item, while 10 still adds its stretch.
    QTest::newRow("skips -1 and invalid ids") << QList<int>{-1, 10, 12, 2, -7, 0} << QStringLiteral("S 2 0");
    QTest::newRow("custom buttons") << QList<int>{5, 11, 9} << QStringLiteral("5 25px 9");
    // An empty list leaves an empty layout, and the joined description is an empty string.
    QTest::newRow("empty") << QList<int>{} << QString();
}

void tst_MarlWizardButtons::layoutOrdersItems()
{
    QFETCH(QList<int>, layout);
    QFETCH(QString, expected);

    // A previous layout is replaced entirely; its buttons are hidden.
    m_row->setButtonLayout({Buttons::HelpButton, Buttons::ExitButton, Buttons::Spacing});
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    // Replaces the previous layout with the data row's ids.
    m_row->setButtonLayout(layout);

    QStringList described;
    QList<int> shown;
    // Builds the same notation as the data, for example "4 S 1 2 25px 0".
    for (const Item &item : items()) {
        if (item.slot >= 0) {
            described << QString::number(item.slot);
            shown << item.slot;
        } else if (item.stretch) {
            described << QStringLiteral("S");
        } else {
            described << QStringLiteral("%1px").arg(item.spacing);
        }
    }
    QCOMPARE(described.join(QLatin1Char(' ')), expected);
    // The row keeps a 5 px spacing between items; hideButtonKeepSpace accounts for the same 5.
    QCOMPARE(static_cast<QHBoxLayout *>(m_row->layout())->spacing(), 5);
    // Calls button() for every slot, creating the custom ones. Only slots named in the layout may
    // be visible, and each of those must be enabled.
    for (int which = 0; which < Buttons::ButtonCount; ++which) {
        QAbstractButton *button = m_row->button(which);
        QCOMPARE(button->isVisible(), shown.contains(which));
        if (shown.contains(which))
            QVERIFY(button->isEnabled());
    }
}

void tst_MarlWizardButtons::layoutSetsTypesAndDefault()
{
    // Back is made default first, so the check shows the rebuild overrides it.
    m_row->setDefaultButton(Buttons::BackButton);
    m_row->setButtonLayout({4, 10, 1, 2, 11, 0});
    for (int which = 0; which < 5; ++which) {
        // Only Next and Exit are Positive after a rebuild; Cancel, Back and Help are Negative.
        const auto expected = (which == Buttons::NextButton || which == Buttons::ExitButton)
            ? CMarlGradientButton::Positive
            : CMarlGradientButton::Negative;
        QCOMPARE(gradient(*m_row, which)->buttonType(), expected);
        // Exit is the default after every rebuild, shown or not.
        QCOMPARE(gradient(*m_row, which)->isDefault(), which == Buttons::ExitButton);
    }
    // The style role string ends in the button type's name.
    QCOMPARE(gradient(*m_row, Buttons::NextButton)->qstyleRole(),
             QStringLiteral("marl.commonuilibrary.button.gradient.Positive"));
    QCOMPARE(gradient(*m_row, Buttons::CancelButton)->qstyleRole(),
             QStringLiteral("marl.commonuilibrary.button.gradient.Negative"));
}

void tst_MarlWizardButtons::layoutResetsStandardTexts()
{
    m_row->setButtonText(Buttons::NextButton, QStringLiteral("I accept"));
    m_row->setButtonText(6, QStringLiteral("Own"));
    QCOMPARE(m_row->buttonText(Buttons::NextButton), QStringLiteral("I accept"));
    // The rebuild restores the standard Next text but leaves custom slot 6 as it was.
    m_row->setButtonLayout({10, 2, 6});
    QCOMPARE(m_row->buttonText(Buttons::NextButton), QStringLiteral("Next"));
    QCOMPARE(m_row->buttonText(6), QStringLiteral("Own"));
    // A text set after the rebuild stays.
    m_row->setButtonText(Buttons::NextButton, QStringLiteral("Install"));
    QCOMPARE(m_row->button(Buttons::NextButton)->text(), QStringLiteral("Install"));
}

void tst_MarlWizardButtons::layoutChainsTheTabOrder()
{
    m_row->setButtonLayout({10, 1, 2, 11, 0});
    QWidget *back = m_row->button(Buttons::BackButton);
    QWidget *next = m_row->button(Buttons::NextButton);
    QWidget *cancel = m_row->button(Buttons::CancelButton);
    // The focus chain follows the buttons in layout order, skipping the stretch and the spacing.
    QCOMPARE(back->nextInFocusChain(), next);
    QCOMPARE(next->nextInFocusChain(), cancel);
}

void tst_MarlWizardButtons::setDefaultButton()
{
    m_row->setDefaultButton(Buttons::CancelButton);
    // Custom slots are created here as well, and they are gradient buttons too.
    for (int which = 0; which < Buttons::ButtonCount; ++which)
        QCOMPARE(gradient(*m_row, which)->isDefault(), which == Buttons::CancelButton);
    // The default button is switched to Positive, even though Cancel is Negative after a rebuild.
    QCOMPARE(gradient(*m_row, Buttons::CancelButton)->buttonType(), CMarlGradientButton::Positive);

    // The remembered default is applied again when a layout names it, but
    // the rebuild's last step makes Exit the default.
    m_row->setButtonLayout({0, 2});
    QVERIFY(!gradient(*m_row, Buttons::CancelButton)->isDefault());
    QVERIFY(gradient(*m_row, Buttons::ExitButton)->isDefault());
    // As a caller does it after the rebuild.
    m_row->setDefaultButton(Buttons::NextButton);
    QVERIFY(gradient(*m_row, Buttons::NextButton)->isDefault());
    QVERIFY(!gradient(*m_row, Buttons::ExitButton)->isDefault());
}

void tst_MarlWizardButtons::clickReportsTheSlot_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("cancel") << 0;
    QTest::newRow("back") << 1;
    QTest::newRow("next") << 2;
    QTest::newRow("exit") << 3;
    QTest::newRow("help") << 4;
    QTest::newRow("custom 5") << 5;
    QTest::newRow("custom 9") << 9;
}

void tst_MarlWizardButtons::clickReportsTheSlot()
{
    QFETCH(int, which);
    QSignalSpy clicked(m_row, &Buttons::buttonClicked);
    // The stretch pushes the single button to the right, and showing the owner gives it a place
    // where mouseClick can land.
    m_row->setButtonLayout({10, which});
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    QTest::mouseClick(m_row->button(which), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The signal's argument is the slot id as a WizardButton, the same for standard and custom
    // slots.
    QCOMPARE(clicked.at(0).at(0).value<Buttons::WizardButton>(), static_cast<Buttons::WizardButton>(which));
}

void tst_MarlWizardButtons::doubleClickGuard()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int savedInterval = hints->mouseDoubleClickInterval();
    // With a double-click interval of 500 ms, the guard timer must run for 250 ms.
    hints->setMouseDoubleClickInterval(500);
    platform::DebugOutputCapture capture;

    QSignalSpy clicked(m_row, &Buttons::buttonClicked);
    // click() works on hidden buttons, so no show is needed here.
    m_row->button(Buttons::NextButton)->click();
    m_row->button(Buttons::NextButton)->click();
    // A click on another button inside the guard is dropped as well.
    m_row->button(Buttons::BackButton)->click();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<Buttons::WizardButton>(), Buttons::NextButton);

    // Assumes the guard is the row's only QTimer child.
    auto *guard = m_row->findChild<QTimer *>();
    QVERIFY(guard);
    QVERIFY(guard->isSingleShot());
    QCOMPARE(guard->interval(), 250);
    // The setup program registers no log source: the skipped clicks write
    // nothing.
    QVERIFY(capture.texts().isEmpty());

    // Waits for the single-shot guard to expire; the next click must then pass and restart the
    // timer.
    QTRY_VERIFY(!guard->isActive());
    m_row->button(Buttons::NextButton)->click();
    QCOMPARE(clicked.count(), 2);
    QVERIFY(guard->isActive());

    // The interval was fixed at the first click.
    hints->setMouseDoubleClickInterval(100);
    QTRY_VERIFY(!guard->isActive());
    m_row->button(Buttons::CancelButton)->click();
    QCOMPARE(guard->interval(), 250);
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(clicked.at(2).at(0).value<Buttons::WizardButton>(), Buttons::CancelButton);
    // Restores the application-wide hint so that later tests see the value that was there before.
    hints->setMouseDoubleClickInterval(savedInterval);
}

void tst_MarlWizardButtons::callerMadeButtonIsNotReported()
{
    QAbstractButton *previous = m_row->button(5);
    auto *own = new QPushButton(QStringLiteral("Own"));
    // setButton reparents the caller's button into the row and leaves it hidden.
    m_row->setButton(5, own);
    QCOMPARE(own->parentWidget(), m_row);
    QCOMPARE(m_row->button(5), own);
    QVERIFY(own->isHidden());
    // The button that held the slot before stays alive.
    QCOMPARE(previous->parentWidget(), m_row);

    QSignalSpy clicked(m_row, &Buttons::buttonClicked);
    // Neither the caller's button nor the replaced one emits buttonClicked.
    own->click();
    previous->click();
    QCOMPARE(clicked.count(), 0);
}

void tst_MarlWizardButtons::connectButtonReachesTheOwner()
{
    // connectButton links the standard button to the given slot on the row's owner.
    m_row->connectButton(Buttons::HelpButton, SLOT(poke()));
    m_row->connectButton(7, SLOT(poke()));   // not a standard button: ignored
    m_row->button(Buttons::HelpButton)->click();
    m_row->button(7)->click();
    // Only the Help click reached poke(), so the count is 1.
    QCOMPARE(m_owner->pokes, 1);
}

void tst_MarlWizardButtons::hideButtonKeepSpace_data()
{
    QTest::addColumn<QList<int>>("layout");
    QTest::addColumn<int>("hidden");
    // The rows cover a middle, a first and a last button, and a button in a layout without
    // spacers.
    QTest::newRow("middle button") << QList<int>{10, 1, 2, 11, 0} << int(Buttons::NextButton);
    QTest::newRow("first button") << QList<int>{10, 1, 2, 11, 0} << int(Buttons::BackButton);
    QTest::newRow("between buttons") << QList<int>{1, 2, 0} << int(Buttons::NextButton);
    QTest::newRow("last button") << QList<int>{10, 1, 2, 11, 0} << int(Buttons::CancelButton);
}

void tst_MarlWizardButtons::hideButtonKeepSpace()
{
    QFETCH(QList<int>, layout);
    QFETCH(int, hidden);
    // As in a wizard: the row takes its own width at the right of its
    // owner, so any change of its size hint would move the buttons.
    auto *ownerLayout = static_cast<QHBoxLayout *>(m_owner->layout());
    // The stretch at index 0 places the row at the owner's right edge.
    ownerLayout->insertStretch(0, 1);
    m_row->setButtonLayout(layout);
    // 500 px is wider than the row, so the stretch takes the rest of the width.
    m_owner->resize(500, 60);
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));

    // Maps a button's rectangle into owner coordinates, so a shift of the whole row would show up.
    auto placeOf = [this](int which) {
        QWidget *button = m_row->button(which);
        return QRect(button->mapTo(m_owner.get(), QPoint(0, 0)), button->size());
    };
    QMap<int, QRect> before;
    // Only slots 0, 1 and 2 appear in every data row's layout.
    for (int which : {0, 1, 2})
        before.insert(which, placeOf(which));
    const QSize hintBefore = m_row->sizeHint();
    const int itemsBefore = m_row->layout()->count();
    // The hidden button's old position, used below to find the spacer that stands in for it.
    const int index = m_row->layout()->indexOf(m_row->button(hidden));

    m_row->hideButtonKeepSpace(hidden);
    QVERIFY(m_row->button(hidden)->isHidden());
    // An unchanged size hint keeps the owner's layout from moving the row.
    QCOMPARE(m_row->sizeHint(), hintBefore);
    // Applies both layouts before the places are compared.
    m_owner->layout()->activate();
    m_row->layout()->activate();
    for (int which : {0, 1, 2}) {
        if (which != hidden)
            QCOMPARE(placeOf(which), before.value(which));
    }

    const QList<Item> now = items();
    const bool last = index == itemsBefore - 1;
    // The spacing stands in for the button and, where the layout would drop
    // a spacing between the remaining buttons, for that too.
    QCOMPARE(now.at(index).spacing, before.value(hidden).width() + (last ? 0 : 5));
    QCOMPARE(now.at(index + 1).slot, hidden);
    // A last button also gets a trailing 5 px spacing. For Cancel in the full layout, 5 items
    // become 7.
    QCOMPARE(now.size(), itemsBefore + (last ? 2 : 1));
    if (last)
        QCOMPARE(now.last().spacing, 5);
}

void tst_MarlWizardButtons::setButtonFocus()
{
    m_row->setButtonLayout({10, 1, 2, 0});
    m_owner->show();
    m_owner->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));

    m_row->setButtonFocus(Buttons::BackButton);
    QTRY_VERIFY(m_row->button(Buttons::BackButton)->hasFocus());

    m_row->setButtonEnabled(Buttons::NextButton, false);
    // A disabled button cannot take the focus, so Back keeps it.
    m_row->setButtonFocus(Buttons::NextButton);
    QVERIFY(m_row->button(Buttons::BackButton)->hasFocus());

    const int childrenBefore = m_row->findChildren<QAbstractButton *>().size();
    // -1 is invalid. Custom slot 8 was never created and is not created here, so the child count
    // stays the same.
    m_row->setButtonFocus(-1);
    m_row->setButtonFocus(8);
    QVERIFY(m_row->button(Buttons::BackButton)->hasFocus());
    QCOMPARE(m_row->findChildren<QAbstractButton *>().size(), childrenBefore);

    m_row->setButtonEnabled(Buttons::NextButton, true);
    m_row->setButtonFocus(Buttons::NextButton);
    // Re-enabling Next lets it take the focus.
    QTRY_VERIFY(m_row->button(Buttons::NextButton)->hasFocus());
}

void tst_MarlWizardButtons::hiddenButtonKeepsNoFocus_data()
{
    QTest::addColumn<QList<int>>("layout");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("newLayout"); // for the change "layout"
    // The slot the row moves the focus to after the change, checked in the test against the
    // window's focus widget.
    QTest::addColumn<int>("expected");         // the button with the focus after it; -1 for none

    const QList<int> full{10, 1, 2, 11, 0};
    // A rebuild hides every button before it shows the new ones, so the
    // toolkit finds nothing to pass the focus to.
    QTest::newRow("rebuild without Next") << full << int(Buttons::NextButton) << QStringLiteral("layout")
                                          << QList<int>{10, 0} << int(Buttons::CancelButton);
    QTest::newRow("rebuild without Back") << full << int(Buttons::BackButton) << QStringLiteral("layout")
                                          << QList<int>{10, 2, 11, 0} << int(Buttons::NextButton);
    QTest::newRow("rebuild without buttons") << full << int(Buttons::NextButton) << QStringLiteral("layout")
                                             << QList<int>{} << -1;
    QTest::newRow("keeping the space of the only button") << QList<int>{10, 2} << int(Buttons::NextButton)
                                                           << QStringLiteral("keep space") << QList<int>{} << -1;
    QTest::newRow("hiding the only button") << QList<int>{10, 2} << int(Buttons::NextButton)
                                            << QStringLiteral("hide") << QList<int>{} << -1;
}

// The keyboard focus never stays on a button the row hides: a hidden
// button that had it would take Return and press itself unseen.
void tst_MarlWizardButtons::hiddenButtonKeepsNoFocus()
{
    QFETCH(QList<int>, layout);
    QFETCH(int, focused);
    QFETCH(QString, change);
    QFETCH(QList<int>, newLayout);
    QFETCH(int, expected);

    m_row->setButtonLayout(layout);
    m_owner->show();
    m_owner->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
    // Puts the focus on the button that the change will hide.
    m_row->setButtonFocus(focused);
    QTRY_VERIFY(m_row->button(focused)->hasFocus());

    if (change == QLatin1String("layout"))
        m_row->setButtonLayout(newLayout);
    else if (change == QLatin1String("keep space"))
        m_row->hideButtonKeepSpace(focused);
    else
        m_row->setButtonVisible(focused, false);

    QWidget *focus = m_owner->focusWidget();
    if (expected == -1) {
        // With -1 there may be no focus at all, or the focus may sit on a visible widget that is
        // none of the row's buttons.
        QVERIFY2(!focus || (!focus->isHidden() && slotOf(focus) == -1),
                 qPrintable(QStringLiteral("the focus is on slot %1").arg(slotOf(focus))));
    } else {
        QCOMPARE(slotOf(focus), expected);
        QVERIFY(!focus->isHidden());
    }

    // Return where the keyboard is presses only a button that shows.
    QSignalSpy clicked(m_row, &Buttons::buttonClicked);
    // With no focus widget, Return goes to the owner window instead.
    QTest::keyClick(focus ? focus : m_owner.get(), Qt::Key_Return);
    if (expected == -1) {
        // With no visible button focused, Return must not emit buttonClicked.
        QVERIFY(clicked.isEmpty());
    } else {
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toInt(), expected);
    }
}

void tst_MarlWizardButtons::visibleCustomButtonIsNoWindow()
{
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    // Slot 8 is in no layout, yet showing it must keep it a child of the row.
    m_row->setButtonVisible(8, true);
    QVERIFY(m_row->button(8)->isVisible());
    QVERIFY(!m_row->button(8)->isWindow());
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList({m_owner.get()}));
}

void tst_MarlWizardButtons::backgroundFixesTheWidth()
{
    QPixmap picture(321, 20);
    picture.fill(Qt::red);
    // The pixmap's width of 321 becomes both the row's minimum and maximum width.
    m_row->setBackground(picture, 2);
    QCOMPARE(m_row->minimumWidth(), 321);
    QCOMPARE(m_row->maximumWidth(), 321);
}

// The Q_OBJECT classes in this .cpp need the moc include below.
QTEST_MAIN(tst_MarlWizardButtons)
#include "tst_marlwizardbuttons.moc"
