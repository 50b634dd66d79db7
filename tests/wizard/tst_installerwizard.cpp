/*
 * Drives CInstallerWizard inside a Host window, using recording TestPage instances and a few real
 * pages. The tests cover page registration, Next and Back navigation, skipped pages, the signals
 * sent to the window and the controller, the header title, the step bar, forwarded controller
 * progress, the finish choice and language changes. init builds a fresh TempSystemRoot and Host
 * before every slot, and cleanup tears them down in reverse and waits until no top-level widget
 * remains. Pages write their init, shown, skipped and cleanup calls into the shared m_log, so
 * several tests compare that log to fix the order in which the wizard enters and leaves pages.
 */
#include "wizard/completepage.h"
#include "wizard/installerwizard.h"
#include "wizard/installerwizardpage.h"
#include "wizard/welcomepage.h"

#include "widgets/marlradiobutton.h"

#include "engine/installationcontroller.h"
#include "widgets/marlphasedprogressbar.h"

#include "testsupport.h"
#include "wizardtestpages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

// One page for addPages to register: its id, whether it asks to be skipped when entered, and its
// step on the step bar.
struct PageSetup
{
    int id;
    bool skip;
    // -1 puts the page in no step, as for the language page; an index past the bar's phases leaves
    // the bar where it was.
    int stepIndex;
};

} // namespace

// Each slot gets its own wizard from init; m_wizard points into m_host and is cleared before
// m_host goes, so no slot sees a dangling pointer.
class tst_InstallerWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageRegistry();
    void showingEntersTheStartPage();
    void installForwardAndBack();
    void downloadChosenOnTheWelcomePage();
    void skippedWelcomePage();
    void skippedProgressPageStartsTheOperation();
    void repairBackReturnsToTheStartPage_data();
    void repairBackReturnsToTheStartPage();
    void setCurrentPageSendsNoSignals();
    void onlyTheCurrentPageIsVisible();
    void titles();
    void steps();
    void stepBarFollowsThePages();
    void controllerProgressReachesThePage_data();
    void controllerProgressReachesThePage();
    void controllerProgressAcrossThreads();
    void operationEndReachesThePage();
    void buttonsSignalTheWindow();
    void finishReportsTheRestartChoice_data();
    void finishReportsTheRestartChoice();
    void unpackFolder_data();
    void unpackFolder();
    void languageChange();

private:
    // Registers recording test pages and returns them by id.
    QMap<int, TestPage *> addPages(const QList<PageSetup> &setups);
    // Waits until the window is exposed, because the wizard enters its start page on showing and
    // the tests act only after that.
    void showHost();

    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    std::unique_ptr<Host> m_host;
    CInstallerWizard *m_wizard = nullptr;
    // The shared log every TestPage appends to; init clears it so each slot starts empty.
    QStringList m_log;
};

void tst_InstallerWizard::init()
{
    // The system root comes first and cleanup destroys it last, so the host and its wizard never
    // outlive it.
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_host = std::make_unique<Host>();
    m_wizard = m_host->wizard;
    m_log.clear();
}

void tst_InstallerWizard::cleanup()
{
    m_wizard = nullptr;
    m_host.reset();
    m_root.reset();
    // QTRY_VERIFY processes events until the list is empty or it times out, so a window left
    // behind by a test fails that test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QMap<int, TestPage *> tst_InstallerWizard::addPages(const QList<PageSetup> &setups)
{
    QMap<int, TestPage *> pages;
    for (const PageSetup &setup : setups) {
        // The wizard is the parent and every page shares m_log; the second bool is the skip flag
        // from the setup.
        auto *page = new TestPage(m_wizard, setup.id, true, setup.stepIndex, setup.skip, &m_log);
        m_wizard->setPage(setup.id, page);
        pages.insert(setup.id, page);
    }
    return pages;
}

void tst_InstallerWizard::showHost()
{
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

void tst_InstallerWizard::pageRegistry()
{
    QCOMPARE(m_wizard->objectName(), QStringLiteral("CInstallerWizard"));
    // With no pages registered there is no start page, which is -1.
    QCOMPARE(m_wizard->startId(), -1);
    auto pages = addPages({{3, false, 1}, {1, false, 0}, {8, false, 2}});
    QCOMPARE(m_wizard->page(3), pages.value(3));
    QVERIFY(!m_wizard->page(2));
    QCOMPARE(m_wizard->currentId(), -1);
    // With no start set, the lowest registered id is taken, even though 3 was added before 1.
    QCOMPARE(m_wizard->startId(), 1);
    // 5 has no page, so the start stays at 1; the registered 3 is then accepted.
    m_wizard->setStartId(5);
    QCOMPARE(m_wizard->startId(), 1);
    m_wizard->setStartId(3);
    QCOMPARE(m_wizard->startId(), 3);

    for (TestPage *page : pages) {
        QCOMPARE(page->wizard(), m_wizard);
        QVERIFY(m_wizard->isAncestorOf(page));
        // Registered pages stay hidden until the wizard enters them.
        QVERIFY(page->isHidden());
    }

    // Made without a parent: addPage takes the id from the page itself, returns it and adopts the
    // page.
    auto *extra = new TestPage(nullptr, 9, false, -1, false, &m_log);
    QCOMPARE(m_wizard->addPage(extra), 9);
    QCOMPARE(extra->wizard(), m_wizard);

    // A page registered again under an id replaces the earlier one.
    auto *replacement = new TestPage(nullptr, 3, false, 1, false, &m_log);
    m_wizard->setPage(3, replacement);
    QCOMPARE(m_wizard->page(3), replacement);
}

void tst_InstallerWizard::showingEntersTheStartPage()
{
    auto pages = addPages({{1, false, 0}, {3, false, 1}});
    QSignalSpy changed(m_wizard, &CInstallerWizard::currentIdChanged);
    QSignalSpy checks(m_wizard, &CInstallerWizard::checkWebUpdate);
    showHost();
    QCOMPARE(m_wizard->currentId(), 1);
    QVERIFY(pages.value(1)->isVisible());
    QCOMPARE(m_wizard->history(), QList<int>({1}));
    // Exactly one currentIdChanged, carrying the start id 1.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    // Entering the welcome page, id 1, sends one web-update check.
    QCOMPARE(checks.count(), 1);
    // Entering a page runs init before shown.
    QCOMPARE(m_log, QStringList({QStringLiteral("init 1"), QStringLiteral("shown 1")}));
    // The header label shows the current page's title, which is "Page 1" for this TestPage.
    QCOMPARE(m_wizard->findChild<QLabel *>()->text(), QStringLiteral("Page 1"));

    // Showing again does not enter the start page again.
    m_host->hide();
    m_host->show();
    QCOMPARE(changed.count(), 1);
}

void tst_InstallerWizard::installForwardAndBack()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{0, false, -1}, {1, false, 0}, {2, false, 0}, {3, false, 1}, {7, false, 2}, {8, false, 3}});
    QSignalSpy checks(m_wizard, &CInstallerWizard::checkWebUpdate);
    QSignalSpy teasers(m_wizard, &CInstallerWizard::updateTeasers);
    QSignalSpy downloads(m_wizard, &CInstallerWizard::download);
    QSignalSpy starts(m_wizard, &CInstallerWizard::startOperation);
    showHost();
    QCOMPARE(m_wizard->currentId(), 0);

    // Leaving the language page for the welcome page is what sends the check.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 1);
    QCOMPARE(checks.count(), 1);
    // Without the download chosen, Next passes the download page.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 3);
    QCOMPARE(downloads.count(), 0);
    QCOMPARE(m_wizard->history(), QList<int>({0, 1, 3}));

    // Back on the licence page returns to the welcome page; entering it
    // again sends no second web-update check.
    m_wizard->backClicked();
    QCOMPARE(m_wizard->currentId(), 1);
    QCOMPARE(m_wizard->history(), QList<int>({0, 1}));
    QCOMPARE(checks.count(), 1);
    QCOMPARE(teasers.count(), 0);
    // Leaving a page backwards runs its cleanup.
    QVERIFY(m_log.contains(QStringLiteral("cleanup 3")));

    // Two Next presses go 1 to 3, then 3 to the progress page 7, and entering 7 sends
    // startOperation once.
    m_wizard->nextClicked();
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 7);
    QCOMPARE(starts.count(), 1);
    QCOMPARE(m_wizard->history(), QList<int>({0, 1, 3, 7}));

    // The completion page is the last one: Next there goes nowhere.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 8);
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 8);
    // Staying on the completion page sends no second startOperation.
    QCOMPARE(starts.count(), 1);
    QVERIFY(pages.value(8)->isVisible());
}

void tst_InstallerWizard::downloadChosenOnTheWelcomePage()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    // The real welcome page: the check found an update, whose download is
    // preselected.
    auto *welcome = new CWelcomePage(m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_WELCOME, welcome);
    addPages({{2, false, 0}, {3, false, 1}});
    QSignalSpy downloads(m_wizard, &CInstallerWizard::download);
    showHost();
    // Without a result Next cannot lead to the download page.
    QVERIFY(!welcome->isDownloadSelected());
    // Reporting a found update preselects its download on the real welcome page.
    welcome->wuResult(true);
    QVERIFY(welcome->isDownloadSelected());
    m_wizard->nextClicked();
    // With the download selected, Next goes to page 2 and asks the window to download once.
    QCOMPARE(m_wizard->currentId(), 2);
    QCOMPARE(downloads.count(), 1);
    // Back on the licence page never goes to the download page.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 3);
    m_wizard->backClicked();
    QCOMPARE(m_wizard->currentId(), 1);
}

void tst_InstallerWizard::skippedWelcomePage()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    // Both the welcome page 1 and the download page 2 ask to be skipped; only 1 is ever reached.
    auto pages = addPages({{0, false, -1}, {1, true, 0}, {2, true, 0}, {3, false, 0}, {8, false, 1}});
    QSignalSpy checks(m_wizard, &CInstallerWizard::checkWebUpdate);
    QSignalSpy teasers(m_wizard, &CInstallerWizard::updateTeasers);
    QSignalSpy changed(m_wizard, &CInstallerWizard::currentIdChanged);
    showHost();
    m_log.clear();

    m_wizard->nextClicked();
    // The welcome page was entered, passed over and left at once.
    QCOMPARE(m_wizard->currentId(), 3);
    // A skipped page still gets init, reports skipped and is shown, then is cleaned up before the
    // next page's init.
    QCOMPARE(m_log, QStringList({QStringLiteral("cleanup 0"), QStringLiteral("init 1"), QStringLiteral("skipped 1"),
                                 QStringLiteral("shown 1"), QStringLiteral("cleanup 1"), QStringLiteral("init 3"),
                                 QStringLiteral("shown 3")}));
    QVERIFY(!m_log.contains(QStringLiteral("init 2")));
    // Passing the skipped welcome page asks for teaser updates instead of the web-update check.
    QCOMPARE(teasers.count(), 1);
    QCOMPARE(checks.count(), 0);
    QVERIFY(pages.value(1)->isHidden());
    // Three changes: 0 on showing, then 1, then 3.
    QCOMPARE(changed.count(), 3);
    // The skipped page stays in the history, yet the Back below passes over it.
    QCOMPARE(m_wizard->history(), QList<int>({0, 1, 3}));

    // Back on the licence page goes to the language page.
    m_wizard->backClicked();
    QCOMPARE(m_wizard->currentId(), 0);
    // Forward again: the teaser update is not requested twice.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 3);
    QCOMPARE(teasers.count(), 1);
}

void tst_InstallerWizard::skippedProgressPageStartsTheOperation()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{3, false, 0}, {7, true, 1}, {8, false, 2}});
    QSignalSpy starts(m_wizard, &CInstallerWizard::startOperation);
    showHost();
    // Next from page 3 reaches the skipped progress page, which still starts the operation before
    // the wizard moves on to 8.
    m_wizard->nextClicked();
    QCOMPARE(starts.count(), 1);
    QCOMPARE(m_wizard->currentId(), 8);
    QVERIFY(pages.value(7)->isHidden());
    QVERIFY(m_log.contains(QStringLiteral("skipped 7")));
}

void tst_InstallerWizard::repairBackReturnsToTheStartPage_data()
{
    QTest::addColumn<int>("operType");
    QTest::addColumn<int>("expected");
    // Repair and uninstall return from the completion page to the start page 4; install returns to
    // the previous page 7.
    QTest::newRow("repair") << 5 << 4;
    QTest::newRow("uninstall") << 4 << 4;
    QTest::newRow("install") << 3 << 7;
}

void tst_InstallerWizard::repairBackReturnsToTheStartPage()
{
    QFETCH(int, operType);
    QFETCH(int, expected);
    m_wizard->setOperType(operType);
    addPages({{4, false, 0}, {7, false, 1}, {8, false, 2}});
    m_wizard->setStartId(4);
    showHost();
    // Two Next presses go 4, 7, 8.
    m_wizard->nextClicked();
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 8);
    m_wizard->backClicked();
    QCOMPARE(m_wizard->currentId(), expected);
}

void tst_InstallerWizard::setCurrentPageSendsNoSignals()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{1, false, 0}, {7, false, 1}, {8, false, 2}});
    showHost();
    QSignalSpy starts(m_wizard, &CInstallerWizard::startOperation);
    QSignalSpy checks(m_wizard, &CInstallerWizard::checkWebUpdate);
    QSignalSpy changed(m_wizard, &CInstallerWizard::currentIdChanged);
    // Jumping straight to the progress page returns false here, shows it and records it in the
    // history, but sends only currentIdChanged and no startOperation.
    QCOMPARE(m_wizard->setCurrentPage(7), false);
    QCOMPARE(m_wizard->currentId(), 7);
    QCOMPARE(starts.count(), 0);
    QCOMPARE(changed.count(), 1);
    QVERIFY(pages.value(7)->isVisible());
    QCOMPARE(m_wizard->history(), QList<int>({1, 7}));
    m_wizard->setCurrentPage(8);
    QCOMPARE(m_wizard->history(), QList<int>({1, 7, 8}));
    QCOMPARE(checks.count(), 0);
}

void tst_InstallerWizard::onlyTheCurrentPageIsVisible()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{0, false, -1}, {1, false, 0}, {3, false, 1}});
    showHost();
    // At each of the pages 0, 1 and 3 exactly the current page is visible.
    for (int step = 0; step < 3; ++step) {
        for (auto it = pages.cbegin(); it != pages.cend(); ++it)
            QCOMPARE(it.value()->isVisible(), it.key() == m_wizard->currentId());
        m_wizard->nextClicked();
    }
}

void tst_InstallerWizard::titles()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{1, false, 0}, {3, false, 1}});
    showHost();
    auto *header = m_wizard->findChild<QLabel *>();
    QCOMPARE(header->text(), QStringLiteral("Page 1"));
    // A page that is not current leaves the header alone.
    pages.value(3)->setTitle(QStringLiteral("Licence"));
    QCOMPARE(header->text(), QStringLiteral("Page 1"));
    pages.value(1)->setTitle(QStringLiteral("Welcome"));
    QCOMPARE(header->text(), QStringLiteral("Welcome"));
    m_wizard->nextClicked();
    // The licence title set earlier while the page was not current appears once that page is
    // entered.
    QCOMPARE(header->text(), QStringLiteral("Licence"));
}

void tst_InstallerWizard::steps()
{
    m_wizard->setStepCount(3);
    m_wizard->setSteps({QStringLiteral("Get started"), QStringLiteral("Uninstall %1"), QStringLiteral("Finish")});
    QCOMPARE(m_wizard->stepCount(), 3);
    // Each name gets its number from 1, and the %1 placeholder is left as it is.
    QCOMPARE(m_wizard->stepNames(), QStringList({QStringLiteral("1. Get started"), QStringLiteral("2. Uninstall %1"),
                                                 QStringLiteral("3. Finish")}));
    auto *bar = m_wizard->findChild<CMarlPhasedProgressBar *>();
    QVERIFY(bar);
    QCOMPARE(bar->color(), CMarlPhasedProgressBar::Dark);
    QVERIFY(bar->isTextVisible());
    // Phases count from 0, so phase 1 carries the second name.
    QCOMPARE(bar->phaseText(1), QStringLiteral("2. Uninstall %1"));

    // Lowering the count trims the step names to match.
    m_wizard->setStepCount(2);
    QCOMPARE(m_wizard->stepNames().size(), 2);
}

void tst_InstallerWizard::stepBarFollowsThePages()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    m_wizard->setStepCount(3);
    m_wizard->setSteps({QStringLiteral("Get started"), QStringLiteral("Install"), QStringLiteral("Finish")});
    // The language page shows no step bar and belongs to no step.
    m_wizard->setPage(0, new TestPage(nullptr, 0, false, -1, false, &m_log));
    // Page 8 names step 5, outside the three phases, to check the out-of-range case below.
    addPages({{1, false, 0}, {3, true, 1}, {7, false, 1}, {8, false, 5}});
    auto *bar = m_wizard->findChild<CMarlPhasedProgressBar *>();
    showHost();

    QCOMPARE(m_wizard->currentId(), 0);
    QVERIFY(!bar->isVisible());
    m_wizard->nextClicked();
    QVERIFY(bar->isVisible());
    // The welcome page belongs to step 0.
    QCOMPARE(bar->value(), 0);
    // The skipped licence page is passed; the progress page moves the bar.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 7);
    QCOMPARE(bar->value(), 1);
    // An index outside the bar's range leaves the phase unchanged.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 8);
    QCOMPARE(bar->value(), 1);
    // Jumping back to the welcome page resets the phase to 0.
    m_wizard->setCurrentPage(1);
    QCOMPARE(bar->value(), 0);
    // The language page hides the bar and leaves its phase at 0.
    m_wizard->setCurrentPage(0);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!bar->isVisible());
}

void tst_InstallerWizard::controllerProgressReachesThePage_data()
{
    QTest::addColumn<QList<uint>>("values");
    // Values run from 0 to 10000, the range the page's reset reports.
    QTest::newRow("start and end") << QList<uint>{0, 10000};
    QTest::newRow("across the range") << QList<uint>{1, 2500, 5000, 7500, 9999, 10000};
}

void tst_InstallerWizard::controllerProgressReachesThePage()
{
    QFETCH(QList<uint>, values);

    // Connected as the main window connects it.
    CInstallationController controller;
    connect(&controller, &CInstallationController::installProgressReset, m_wizard,
            &CInstallerWizard::operationProgressReset);
    connect(&controller, &CInstallationController::installProgress, m_wizard, &CInstallerWizard::operationProgress);

    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{3, false, 0}, {7, false, 1}, {8, false, 2}});
    // Makes the page record each reset and progress value it receives, and separately the values
    // received while it is current.
    pages.value(7)->listenToProgress();
    showHost();
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), 7);

    // The controller's own slot starts the bar at the first step.
    controller.progressReset(123);
    QCOMPARE(pages.value(7)->resets, (QList<QPair<uint, uint>>{{0u, 10000u}}));
    for (uint value : values)
        emit controller.installProgress(value);
    // Every value arrives unchanged and in order while page 7 is current.
    QCOMPARE(pages.value(7)->valuesWhileCurrent, values);
}

void tst_InstallerWizard::controllerProgressAcrossThreads()
{
    CInstallationController controller;
    connect(&controller, &CInstallationController::installProgressReset, m_wizard,
            &CInstallerWizard::operationProgressReset);
    connect(&controller, &CInstallationController::installProgress, m_wizard, &CInstallerWizard::operationProgress);

    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{7, false, 0}, {8, false, 1}});
    pages.value(7)->listenToProgress();
    showHost();
    QCOMPARE(m_wizard->currentId(), 7);

    // As the controller's command loop sends them: queued to the GUI thread.
    std::thread loop([&controller] {
        emit controller.installProgressReset(0, 10000);
        // Six values, 0 to 10000 in steps of 2000.
        for (uint value = 0; value <= 10000; value += 2000)
            emit controller.installProgress(value);
    });
    loop.join();
    // QTRY_COMPARE runs the event loop, which delivers the queued calls.
    QTRY_COMPARE(pages.value(7)->values.size(), 6);
    QCOMPARE(pages.value(7)->resets.size(), 1);
    QCOMPARE(pages.value(7)->values, QList<uint>({0, 2000, 4000, 6000, 8000, 10000}));
}

void tst_InstallerWizard::operationEndReachesThePage()
{
    // The real controller runs an operation; without a configuration it
    // has no steps and reports its end from the command loop.
    CInstallationController controller;
    connect(&controller, &CInstallationController::installEnd, m_wizard,
            [this](bool) { m_wizard->operationFinished(); });
    connect(m_wizard, &CInstallerWizard::startOperation, &controller,
            [this, &controller] { controller.StartOperation(m_wizard->operType()); });
    QSignalSpy types(&controller, &CInstallationController::operationTypeDetected);
    // The command loop is started first, and the detected type signals that it is ready before the
    // wizard moves.
    controller.Start();
    // Shuts the controller down even if a check below fails and returns early.
    auto stop = qScopeGuard([&controller] { controller.Shutdown(10000); });
    QTRY_COMPARE(types.count(), 1);

    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{3, false, 0}, {7, false, 1}, {8, false, 2}});
    pages.value(7)->listenToProgress();
    // As the progress page does: the end moves the wizard on.
    connect(m_wizard, &CInstallerWizard::finish, m_wizard, &CInstallerWizard::nextClicked);
    showHost();
    m_wizard->nextClicked();
    // The end travels from the command loop through operationFinished to the page, and finish then
    // takes the wizard to 8.
    QTRY_COMPARE(pages.value(7)->finished, 1);
    QCOMPARE(m_wizard->currentId(), 8);
    // Dismissed so the final Shutdown's result can itself be checked.
    stop.dismiss();
    QVERIFY(controller.Shutdown(10000));
}

void tst_InstallerWizard::buttonsSignalTheWindow()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    addPages({{1, false, 0}, {3, false, 1}});
    showHost();
    QSignalSpy rejected(m_wizard, &CInstallerWizard::rejected);
    QSignalSpy downloads(m_wizard, &CInstallerWizard::download);
    QSignalSpy accepted(m_wizard, &CInstallerWizard::accepted);

    // Cancel by button and by direct call each emit rejected, giving two.
    m_wizard->handleButtonClicked(CMarlWizardButtons::CancelButton);
    m_wizard->cancelClicked();
    QCOMPARE(rejected.count(), 2);
    // The Help button asks the window to download.
    m_wizard->handleButtonClicked(CMarlWizardButtons::HelpButton);
    QCOMPARE(downloads.count(), 1);
    // Value 6 and Stretch have no action, so the wizard stays on page 1.
    m_wizard->handleButtonClicked(static_cast<CMarlWizardButtons::WizardButton>(6));
    m_wizard->handleButtonClicked(CMarlWizardButtons::Stretch);
    QCOMPARE(m_wizard->currentId(), 1);

    // A click on the row's Next goes through the row's signal.
    m_wizard->button(CMarlWizardButtons::NextButton)->click();
    QCOMPARE(m_wizard->currentId(), 3);
    m_wizard->handleButtonClicked(CMarlWizardButtons::BackButton);
    QCOMPARE(m_wizard->currentId(), 1);
    // Exit emits accepted once.
    m_wizard->handleButtonClicked(CMarlWizardButtons::ExitButton);
    QCOMPARE(accepted.count(), 1);
}

void tst_InstallerWizard::finishReportsTheRestartChoice_data()
{
    QTest::addColumn<bool>("rebootRequired");
    QTest::addColumn<bool>("completionPage");
    QTest::addColumn<bool>("restartNow");
    QTest::addColumn<bool>("chosen");

    // Chosen is true only when a restart is required, the real completion page is shown and "now"
    // stays checked.
    QTest::newRow("no restart needed") << false << true << true << false;
    QTest::newRow("restart chosen") << true << true << true << true;
    QTest::newRow("restart declined") << true << true << false << false;
    // A TestPage at id 8 offers no restart choice, so nothing is chosen though a restart is
    // required.
    QTest::newRow("other page at 8") << true << false << true << false;
}

void tst_InstallerWizard::finishReportsTheRestartChoice()
{
    QFETCH(bool, rebootRequired);
    QFETCH(bool, completionPage);
    QFETCH(bool, restartNow);
    QFETCH(bool, chosen);

    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    CCompletePage *complete = nullptr;
    if (completionPage) {
        complete = new CCompletePage(m_wizard, true, 0, false, false);
        m_wizard->setPage(PAGE_COMPLETE, complete);
    } else {
        m_wizard->setPage(8, new TestPage(nullptr, 8, true, 0, false, &m_log));
    }
    m_wizard->setRebootRequired(rebootRequired);
    QCOMPARE(m_wizard->rebootRequired(), rebootRequired);
    showHost();
    if (complete && rebootRequired) {
        // The page offers the restart, "now" first; the user may change it.
        QVERIFY(complete->restartNowButton()->isChecked());
        if (!restartNow)
            complete->restartLaterButton()->click();
    }
    QSignalSpy accepted(m_wizard, &CInstallerWizard::accepted);
    m_wizard->button(CMarlWizardButtons::ExitButton)->click();
    QCOMPARE(accepted.count(), 1);
    // accepted carries whether a restart is required, then whether it was chosen.
    QCOMPARE(accepted.at(0).at(0).toBool(), rebootRequired);
    QCOMPARE(accepted.at(0).at(1).toBool(), chosen);
}

void tst_InstallerWizard::unpackFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("stored");
    // A missing trailing separator is added, an existing one is not doubled, and an empty folder
    // stays null.
    QTest::newRow("without separator") << QStringLiteral("/cache/{A}") << QStringLiteral("/cache/{A}/");
    QTest::newRow("with separator") << QStringLiteral("/cache/{A}/") << QStringLiteral("/cache/{A}/");
    QTest::newRow("empty stays unknown") << QString() << QString();
}

void tst_InstallerWizard::unpackFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, stored);
    m_wizard->setUnpackFolder(folder);
    QCOMPARE(m_wizard->unpackFolder(), stored);
}

void tst_InstallerWizard::languageChange()
{
    m_wizard->setOperType(CInstallationController::OPERATION_INSTALL);
    auto pages = addPages({{1, false, 0}});
    showHost();
    // The id and the code are stored as given.
    m_wizard->setLanguage(1031, QStringLiteral("ger"));
    QCOMPARE(m_wizard->languageId(), 1031);
    QCOMPARE(m_wizard->languageCode(), QStringLiteral("ger"));

    m_wizard->setButtonText(CMarlWizardButtons::NextButton, QStringLiteral("Download"));
    m_wizard->setButtonText(CMarlWizardButtons::HelpButton, QStringLiteral("?"));
    QEvent change(QEvent::LanguageChange);
    // The change event restores the default texts of buttons whose texts were replaced, and the
    // page is asked to retranslate once.
    QApplication::sendEvent(m_wizard, &change);
    QCOMPARE(m_wizard->buttonText(CMarlWizardButtons::NextButton), QStringLiteral("Next"));
    QCOMPARE(m_wizard->buttonText(CMarlWizardButtons::HelpButton), QStringLiteral("Help"));
    // The pages translate their own texts.
    QCOMPARE(pages.value(1)->retranslations, 1);
}

// QTEST_MAIN creates a full QApplication, which these widget tests need, unlike the windowless
// message-table test.
QTEST_MAIN(tst_InstallerWizard)
#include "tst_installerwizard.moc"
