/*
 * Checks how the installer wizard's button row looks and behaves on each page and for each
 * operation type, and how it handles keys. Each test builds a fresh host window holding the
 * wizard, registers plain test pages by id, shows the host and then drives the wizard through
 * setCurrentPage, nextClicked and backClicked. rowText and disabledButtons turn the row's layout
 * and button states into short values that the data tables compare against. The tests check three
 * things: page-level settings reach the row only when the page is applied, states set directly on
 * the row last only until the page changes, and Return and Escape are either consumed by the row
 * or passed on to the host.
 */
#include "wizard/installerwizard.h"
#include "wizard/installerwizardpage.h"

#include "engine/installationcontroller.h"
#include "widgets/marlwizardbuttons.h"

#include "testsupport.h"
#include "wizardtestpages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QtTest>

#include <memory>

using Buttons = CMarlWizardButtons;

// The wizard's button row and key handling, page by page.
class tst_InstallerWizardButtons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowPerPage_data();
    void rowPerPage();
    void disabledStaysDisabledWhenThePageIsApplied();
    void rowStatesEndWithThePage();
    void pageEntriesOverrideTheRow();
    void pageTextsWaitForAnUpdate();
    void hiddenButtonKeepsItsSpace();
    void defaultButtonGetsTheFocus();
    void keys_data();
    void keys();
    void returnPressesTheFocusedButton();
    void rowButtonsAreNoWindows();

private:
    // Registers plain test pages; those named in skipped are passed over.
    QMap<int, TestPage *> addPages(const QList<int> &ids, const QList<int> &skipped = {});
    // Waits until the host is exposed; with active set it also waits for window activation, which
    // the focus and key tests need before focus can settle or key clicks can reach the wizard.
    void showHost(bool active = false);
    // The visible items of the row: slot ids, "S" for a stretch, "<n>px"
    // for a fixed spacing.
    QString rowText() const;
    // Lists the ids of the visible buttons that are disabled, in ascending order, for direct
    // comparison with a QList<int> from the data table.
    QList<int> disabledButtons() const;

    // Created before the host and released after it, so the host is built and torn down while this
    // temporary root exists.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<Host> m_host;
    // Not owned here; it points into m_host and is cleared before the host goes, so no test can
    // use it after the host is destroyed.
    CInstallerWizard *m_wizard = nullptr;
    // Shared by every TestPage that addPages creates; each page receives its address.
    QStringList m_log;
};

void tst_InstallerWizardButtons::init()
{
    // The root comes first so that constructing the host already sees it; cleanup releases the two
    // in reverse order.
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_host = std::make_unique<Host>();
    m_wizard = m_host->wizard;
}

void tst_InstallerWizardButtons::cleanup()
{
    m_wizard = nullptr;
    m_host.reset();
    m_root.reset();
    // Polls until no top-level widget is left, so a test that leaves a stray window fails here
    // rather than in the next test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QMap<int, TestPage *> tst_InstallerWizardButtons::addPages(const QList<int> &ids, const QList<int> &skipped)
{
    QMap<int, TestPage *> pages;
    for (int id : ids) {
        // The page is parented to the wizard and learns whether its id is in skipped; the other
        // constructor arguments are the same for every page.
        auto *page = new TestPage(m_wizard, id, true, 0, skipped.contains(id), &m_log);
        // Registering an id a second time replaces the earlier page under that id in the wizard.
        m_wizard->setPage(id, page);
        pages.insert(id, page);
    }
    return pages;
}

void tst_InstallerWizardButtons::showHost(bool active)
{
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    if (active) {
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    }
}

QString tst_InstallerWizardButtons::rowText() const
{
    // Takes the first row widget found under the wizard and assumes one exists; with no row, the
    // call on row would dereference null.
    auto *row = m_wizard->findChild<Buttons *>();
    QStringList parts;
    for (int index = 0; index < row->layout()->count(); ++index) {
        QLayoutItem *item = row->layout()->itemAt(index);
        if (QWidget *widget = item->widget()) {
            // Hidden buttons leave no trace in the text; any space they keep shows up only as a
            // fixed spacer, as hiddenButtonKeepsItsSpace checks.
            if (widget->isHidden())
                continue;
            // A widget that matches none of the wizard's buttons adds nothing, so only row slots
            // appear in the text.
            for (int which = 0; which < Buttons::ButtonCount; ++which) {
                if (m_wizard->button(which) == widget)
                    parts << QString::number(which);
            }
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            // A horizontally expanding spacer prints as S and any other spacer as its width, so a
            // stretch, slot 2, a 25 pixel gap and slot 0 read "S 2 25px 0".
            if (spacer->expandingDirections() & Qt::Horizontal)
                parts << QStringLiteral("S");
            else
                parts << QStringLiteral("%1px").arg(spacer->sizeHint().width());
        }
    }
    // A row with no visible items yields an empty string, which compares equal to the QString()
    // used in the last data row.
    return parts.join(QLatin1Char(' '));
}

QList<int> tst_InstallerWizardButtons::disabledButtons() const
{
    QList<int> disabled;
    // Stops at HelpButton inclusive, whereas rowText goes up to ButtonCount, so slots after
    // HelpButton are never reported here.
    for (int which = 0; which <= Buttons::HelpButton; ++which) {
        QAbstractButton *button = m_wizard->button(which);
        // A hidden button is skipped even when it is disabled, so the list describes only what the
        // user can see.
        if (!button->isHidden() && !button->isEnabled())
            disabled << which;
    }
    return disabled;
}

void tst_InstallerWizardButtons::rowPerPage_data()
{
    // Each row gives the operation type, the pages to register, those that skip, the page to show,
    // the expected row text, the expected disabled buttons, and one slot whose text is checked
    // against the last column.
    QTest::addColumn<int>("operType");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QList<int>>("skipped");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QList<int>>("disabled");
    QTest::addColumn<int>("textButton");
    QTest::addColumn<QString>("text");

    const QString next = QStringLiteral("Next");
    // On the first page of {0, 1, 3} the row shows no slot 1, and slot 2 is present but disabled
    // while reading Next.
    QTest::newRow("install, language page") << 3 << QList<int>{0, 1, 3} << QList<int>{} << 0 << QStringLiteral("S 2 25px 0")
                                            << QList<int>{2} << 2 << next;
    QTest::newRow("install, welcome page first") << 3 << QList<int>{1, 3} << QList<int>{} << 1 << QStringLiteral("S 2 25px 0")
                                                 << QList<int>{} << 2 << next;
    QTest::newRow("install, welcome after language") << 3 << QList<int>{0, 1, 3} << QList<int>{} << 1
                                                     << QStringLiteral("S 1 2 25px 0") << QList<int>{} << 2 << next;
    // Same pages as the row above, but page 0 skips, so page 1 behaves as the first page and slot
    // 1 drops out of "S 1 2 25px 0".
    QTest::newRow("install, welcome after skipped language") << 3 << QList<int>{0, 1, 3} << QList<int>{0} << 1
                                                             << QStringLiteral("S 2 25px 0") << QList<int>{} << 2 << next;
    QTest::newRow("install, licence after skipped welcome") << 3 << QList<int>{1, 3, 7} << QList<int>{1} << 3
                                                            << QStringLiteral("S 2 25px 0") << QList<int>{} << 2
                                                            << QStringLiteral("I accept");
    QTest::newRow("install, licence") << 3 << QList<int>{1, 3, 7} << QList<int>{} << 3 << QStringLiteral("S 1 2 25px 0")
                                      << QList<int>{} << 2 << QStringLiteral("I accept");
    QTest::newRow("install, download page") << 3 << QList<int>{1, 2, 3} << QList<int>{} << 2 << QStringLiteral("S 1 2 25px 0")
                                            << QList<int>{} << 2 << next;
    // On page 7 slots 1 and 2 are visible but disabled, and slot 0 reads Cancel.
    QTest::newRow("install, progress") << 3 << QList<int>{3, 7, 8} << QList<int>{} << 7 << QStringLiteral("S 1 2 25px 0")
                                       << QList<int>{1, 2} << 0 << QStringLiteral("Cancel");
    // Page 8 shows only a stretch and slot 3, which reads Finish.
    QTest::newRow("install, completion") << 3 << QList<int>{3, 7, 8} << QList<int>{} << 8 << QStringLiteral("S 3") << QList<int>{}
                                         << 3 << QStringLiteral("Finish");
    // Under operation type 4 the 25px gap before slot 0 is absent on every page.
    QTest::newRow("uninstall, maintenance") << 4 << QList<int>{4, 7, 8} << QList<int>{} << 4 << QStringLiteral("S 2 0")
                                            << QList<int>{} << 2 << QStringLiteral("Continue");
    QTest::newRow("uninstall, progress") << 4 << QList<int>{4, 7, 8} << QList<int>{} << 7 << QStringLiteral("S 1 2 0")
                                         << QList<int>{1, 2} << 2 << next;
    QTest::newRow("uninstall, completion") << 4 << QList<int>{4, 7, 8} << QList<int>{} << 8 << QStringLiteral("S 3") << QList<int>{}
                                           << 3 << QStringLiteral("Finish");
    QTest::newRow("maintenance, maintenance") << 2 << QList<int>{4} << QList<int>{} << 4 << QStringLiteral("S 0") << QList<int>{}
                                              << 0 << QStringLiteral("Cancel");
    QTest::newRow("repair, maintenance") << 5 << QList<int>{4, 7, 8} << QList<int>{} << 4 << QStringLiteral("S 0") << QList<int>{}
                                         << 0 << QStringLiteral("Cancel");
    QTest::newRow("repair, progress") << 5 << QList<int>{4, 7, 8} << QList<int>{} << 7 << QStringLiteral("S 1 2 0")
                                      << QList<int>{1, 2} << 1 << QStringLiteral("Back");
    QTest::newRow("repair, completion") << 5 << QList<int>{4, 7, 8} << QList<int>{} << 8 << QStringLiteral("S 3") << QList<int>{}
                                        << 3 << QStringLiteral("Finish");
    // Under operation type 4, page 1 shows no row items at all.
    QTest::newRow("uninstall, other page has no row") << 4 << QList<int>{1, 4} << QList<int>{} << 1 << QString() << QList<int>{}
                                                      << 2 << next;
}

void tst_InstallerWizardButtons::rowPerPage()
{
    QFETCH(int, operType);
    QFETCH(QList<int>, pages);
    QFETCH(QList<int>, skipped);
    QFETCH(int, current);
    QFETCH(QString, row);
    QFETCH(QList<int>, disabled);
    QFETCH(int, textButton);
    QFETCH(QString, text);

    // The operation type is set before any page is registered or shown, so the first page is
    // already applied under it.
    m_wizard->setOperType(operType);
    QCOMPARE(m_wizard->operType(), operType);
    addPages(pages, skipped);
    showHost();
    // Runs after showing, so the row is checked for a page entered while the window is up.
    m_wizard->setCurrentPage(current);
    QCOMPARE(m_wizard->currentId(), current);
    QCOMPARE(rowText(), row);
    QCOMPARE(disabledButtons(), disabled);
    QCOMPARE(m_wizard->buttonText(textButton), text);

    // Applying the page again changes none of it.
    m_wizard->page(current)->updateWizardButtons();
    QCOMPARE(rowText(), row);
    QCOMPARE(disabledButtons(), disabled);
    QCOMPARE(m_wizard->buttonText(textButton), text);
}

void tst_InstallerWizardButtons::disabledStaysDisabledWhenThePageIsApplied()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({3, 7, 8});
    showHost();
    // Moves from the start page 3 to page 7, which was registered next.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 7);

    // A confirmed cancel disables Cancel on the row.
    m_wizard->setButtonEnabled(Buttons::CancelButton, false);
    pages.value(7)->updateWizardButtons();
    QVERIFY(!m_wizard->button(Buttons::CancelButton)->isEnabled());
    pages.value(7)->setSubTitle(QStringLiteral("Cancelling"));
    QVERIFY(!m_wizard->button(Buttons::CancelButton)->isEnabled());
    QVERIFY(!m_wizard->button(Buttons::BackButton)->isEnabled());
    QVERIFY(!m_wizard->button(Buttons::NextButton)->isEnabled());
    // Disabled is not hidden: Cancel stays on screen.
    QVERIFY(m_wizard->button(Buttons::CancelButton)->isVisible());
}

void tst_InstallerWizardButtons::rowStatesEndWithThePage()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    addPages({1, 3});
    showHost();
    m_wizard->setButtonEnabled(Buttons::CancelButton, false);
    m_wizard->setButtonEnabled(Buttons::NextButton, false);
    // nextClicked still moves on even though Next is disabled, and both row states set above are
    // dropped on the new page.
    m_wizard->nextClicked();    // Return or a script; the button is disabled
    QCOMPARE(m_wizard->currentId(), 3);
    QVERIFY(m_wizard->button(Buttons::CancelButton)->isEnabled());
    QVERIFY(m_wizard->button(Buttons::NextButton)->isEnabled());
    m_wizard->backClicked();
    // Going back applies page 1 afresh, so Cancel comes back enabled.
    QVERIFY(m_wizard->button(Buttons::CancelButton)->isEnabled());
}

void tst_InstallerWizardButtons::pageEntriesOverrideTheRow()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({0, 1, 3});
    showHost();
    QCOMPARE(m_wizard->currentId(), 0);
    QVERIFY(!m_wizard->button(Buttons::NextButton)->isEnabled());
    // The language page enables Next through its own map once a language
    // is chosen.
    pages.value(0)->setButtonEnabled(Buttons::NextButton, true);
    QVERIFY(!m_wizard->button(Buttons::NextButton)->isEnabled());
    pages.value(0)->updateWizardButtons();
    QVERIFY(m_wizard->button(Buttons::NextButton)->isEnabled());

    // And a page's own false entry disables a button the row enabled.
    m_wizard->nextClicked();
    // A false entry on the page overrides the Back button that the row would otherwise enable on
    // page 1.
    pages.value(1)->setButtonEnabled(Buttons::BackButton, false);
    pages.value(1)->updateWizardButtons();
    QVERIFY(!m_wizard->button(Buttons::BackButton)->isEnabled());
}

void tst_InstallerWizardButtons::pageTextsWaitForAnUpdate()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({1, 3});
    showHost();
    // Stays pending until updateWizardButtons is called, so the row still reads Next.
    pages.value(1)->setButtonText(Buttons::NextButton, QStringLiteral("Onwards"));
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("Next"));
    pages.value(1)->updateWizardButtons();
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("Onwards"));
    // A text set on the row directly lasts until the page is applied again.
    m_wizard->setButtonText(Buttons::NextButton, QStringLiteral("Download"));
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("Download"));
    // Page 3 brings its own text, and coming back reapplies page 1's pending text in place of the
    // direct one.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("I accept"));
    m_wizard->backClicked();
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("Onwards"));
}

void tst_InstallerWizardButtons::hiddenButtonKeepsItsSpace()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({0, 1, 3});
    showHost();
    m_wizard->nextClicked();
    QCOMPARE(rowText(), QStringLiteral("S 1 2 25px 0"));
    QWidget *next = m_wizard->button(Buttons::NextButton);
    // Recorded in host coordinates so that a shift anywhere in the row shows up in the comparison.
    const QPoint before = next->mapTo(m_host.get(), QPoint(0, 0));
    const int backWidth = m_wizard->button(Buttons::BackButton)->width();

    pages.value(1)->setButtonVisible(Buttons::BackButton, false);
    pages.value(1)->updateWizardButtons();
    QVERIFY(m_wizard->button(Buttons::BackButton)->isHidden());
    // Back is replaced by a fixed spacer five pixels wider than it was: a Back button 80 wide
    // reads "S 85px 2 25px 0".
    QCOMPARE(rowText(), QStringLiteral("S %1px 2 25px 0").arg(backWidth + 5));
    // Both layouts are activated so geometry is recomputed before Next's position is compared.
    m_host->layout()->activate();
    m_wizard->findChild<Buttons *>()->layout()->activate();
    QCOMPARE(next->mapTo(m_host.get(), QPoint(0, 0)), before);
}

void tst_InstallerWizardButtons::defaultButtonGetsTheFocus()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({1, 3});
    showHost(true);
    // Polled, because focus arrives only after activation; by default Next receives focus on page
    // 1.
    QTRY_VERIFY(m_wizard->button(Buttons::NextButton)->hasFocus());
    // Set on page 3 before it is entered, so entering the page moves focus to Cancel.
    pages.value(3)->setDefaultButton(Buttons::CancelButton);
    QCOMPARE(pages.value(3)->defaultButton(), int(Buttons::CancelButton));
    m_wizard->nextClicked();
    QTRY_VERIFY(m_wizard->button(Buttons::CancelButton)->hasFocus());
}

void tst_InstallerWizardButtons::keys_data()
{
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<int>("closeRequests");
    QTest::addColumn<bool>("wentOn");

    // Modifiers and keys are stored as int and cast back to Qt::Key and Qt::KeyboardModifiers in
    // keys.
    const int none = Qt::NoModifier;
    // The last three values are the page after the key, the count of closeRequested signals, and
    // whether the host received the key.
    QTest::newRow("return presses next") << QList<int>{1, 3} << 1 << 2 << int(Qt::Key_Return) << none << 3 << 0 << false;
    QTest::newRow("keypad enter presses next") << QList<int>{1, 3} << 1 << 2 << int(Qt::Key_Enter)
                                               << int(Qt::KeypadModifier) << 3 << 0 << false;
    // On page 0 Next starts disabled, so Return stays on page 0 and reaches the host.
    QTest::newRow("return with next disabled goes on") << QList<int>{0, 1} << 0 << 2 << int(Qt::Key_Return) << none
                                                       << 0 << 0 << true;
    // A default of -1 means no default button: Return is consumed without moving and without
    // reaching the host.
    QTest::newRow("return without default is swallowed") << QList<int>{1, 3} << 1 << -1 << int(Qt::Key_Return)
                                                         << none << 1 << 0 << false;
    // Control is held, so the row leaves Return alone and the host gets it.
    QTest::newRow("ctrl return goes on") << QList<int>{1, 3} << 1 << 2 << int(Qt::Key_Return)
                                         << int(Qt::ControlModifier) << 1 << 0 << true;
    // Escape asks the window to close, as its close button does, while the
    // row offers Cancel or the last button.
    QTest::newRow("escape closes") << QList<int>{1, 3} << 1 << 2 << int(Qt::Key_Escape) << none << 1 << 1 << true;
    QTest::newRow("escape on the completion page") << QList<int>{7, 8} << 8 << 3 << int(Qt::Key_Escape) << none
                                                   << 8 << 1 << true;
    QTest::newRow("escape on the progress page") << QList<int>{7, 8} << 7 << 2 << int(Qt::Key_Escape) << none
                                                 << 7 << 1 << true;
    // Keys the row does not handle always reach the host and leave the page unchanged.
    QTest::newRow("other key goes on") << QList<int>{1, 3} << 1 << 2 << int(Qt::Key_A) << none << 1 << 0 << true;
}

void tst_InstallerWizardButtons::keys()
{
    QFETCH(QList<int>, pages);
    QFETCH(int, start);
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expectedPage);
    QFETCH(int, closeRequests);
    QFETCH(bool, wentOn);

    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto registered = addPages(pages);
    // The default is set before the start id and before showing, so it is in place on entry.
    registered.value(start)->setDefaultButton(defaultButton);
    m_wizard->setStartId(start);
    showHost(true);
    QCOMPARE(m_wizard->currentId(), start);
    // The page's contents have the focus, not a button of the row.
    CInstallerWizardPage *page = m_wizard->page(start);
    // Focus goes to the page itself so that no row button is focused; Return must then come from
    // the default-button path.
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    // Escape may request a close, but the wizard must never be rejected by a key.
    QSignalSpy rejected(m_wizard, &CInstallerWizard::rejected);
    QSignalSpy closes(m_wizard, &CInstallerWizard::closeRequested);
    QTest::keyClick(m_host.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_wizard->currentId(), expectedPage);
    QCOMPARE(closes.count(), closeRequests);
    QCOMPARE(rejected.count(), 0);
    // The host records the keys that reach it, which shows whether the wizard consumed the key or
    // let it pass.
    QCOMPARE(m_host->keys.contains(key), wentOn);
}

void tst_InstallerWizardButtons::returnPressesTheFocusedButton()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    addPages({1, 3});
    m_wizard->setStartId(3);
    showHost(true);
    // With Back focused, Return presses Back rather than the default, returning to page 1 and
    // consuming the key.
    m_wizard->setButtonFocus(Buttons::BackButton);
    QTRY_VERIFY(m_wizard->button(Buttons::BackButton)->hasFocus());
    QTest::keyClick(m_host.get(), Qt::Key_Return);
    QCOMPARE(m_wizard->currentId(), 1);
    QVERIFY(m_host->keys.isEmpty());
}

void tst_InstallerWizardButtons::rowButtonsAreNoWindows()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    addPages({1, 3, 7, 8});
    showHost();
    // Walks through every page once so that each page's row setup has been built before the check.
    for (int id : {3, 7, 8, 1})
        m_wizard->setCurrentPage(id);
    // Slot 6 is shown as well, so the window check below covers it too.
    m_wizard->setButtonVisible(6, true);
    for (int which = 0; which < Buttons::ButtonCount; ++which)
        QVERIFY(!m_wizard->button(which)->isWindow());
    // The host must be the only top-level widget: no row button may have become a window of its
    // own.
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList({m_host.get()}));
}

QTEST_MAIN(tst_InstallerWizardButtons)
#include "tst_installerwizardbuttons.moc"
