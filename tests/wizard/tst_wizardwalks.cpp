// Walks through the real window over the real controller and the Windows
// Installer stand-in with a suite of real packages: install, language,
// right to left, repair, removal, forced removal, cancelling, and the runs
// that once ended wrongly.

#include "wizard/completepage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerwizard.h"
#include "wizard/languagepage.h"
#include "wizard/licensepage.h"
#include "wizard/maintenancepage.h"
#include "wizard/progresspage.h"
#include "wizard/welcomepage.h"

#include "engine/installationcontroller.h"
#include "engine/resourcehandler.h"

#include "config/installationsettings.h"
#include "platform/errors.h"
#include "platform/session/session.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marllistview.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlradiobutton.h"

#include "forwardingregistry.h"
#include "programfileunpacker.h"
#include "suitefixture.h"
#include "testsupport.h"
#include "windowtestrun.h"
#include "wizardrow.h"
#include "wizardwalk.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QAccessible>
#include <QTextLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace suitefixture;
using namespace wizardwalk;
using windowtest::BoxAnswerer;
using wizardrow::visibleButtons;
using Buttons = CMarlWizardButtons;
using testsupport::FullDiskAtTheLanguage;
using testsupport::plainText;

namespace {

// Title the completion page shows after a successful install. fullInstall compares with it at the
// end, and completionWaitsWithoutProgressPage also requires that the title is not yet this text
// while the operation is still running.
const QString kInstalled = QStringLiteral("Corvane Marl Suite installed");

// The first step of a walk that starts the operation: Next on the licence
// page of an install, the choice on the maintenance page of a repair or a
// removal.
void startOperation(Walk &walk, CInstallerMainWindow &window, int operation)
{
    // Only an install goes through the licence page. Every other operation value starts from the
    // maintenance page, so the window must reach that page for the walk to begin. The install step
    // waits for Next to be enabled as well as for the page, because before that the click would
    // not move the wizard on.
    if (operation == CInstallationController::OPERATION_INSTALL) {
        // A right-to-left licence text comes a moment after the page, and
        // "I accept" with it.
        walk.step(QStringLiteral("licence"),
                  [&window] {
                      return window.isVisible() && window.wizard()->currentId() == PAGE_LICENSE
                          && window.wizard()->button(Buttons::NextButton)->isEnabled();
                  },
                  [&window] { click(window, Buttons::NextButton); });
        // The install's step is queued and the walk is left to the caller, who adds the completion
        // step after it.
        return;
    }
    walk.step(QStringLiteral("maintenance"),
              [&window] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; },
              [&window, operation] {
                  // The maintenance page's buttons are clicked directly, since they are its own
                  // widgets and not wizard buttons.
                  auto *maintenance = static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE));
                  // Any value other than OPERATION_REPAIR, OPERATION_UNINSTALL included, clicks
                  // Uninstall. A run started with /X also goes through this branch in
                  // unfinishedOperationSaysWhatItLeft.
                  if (operation == CInstallationController::OPERATION_REPAIR)
                      maintenance->repairButton()->click();
                  else
                      maintenance->uninstallButton()->click();
              });
}

QString installedLanguage()
{
    // Reads the LangID value kept under the suite's installer key for Studio's product code. The
    // tests expect an identifier such as 2057 here when the language was stored, and an empty
    // string where it was not, as after a failed first package or a full disk.
    return machineValue(QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + kStudioCode, QStringLiteral("LangID"));
}

// Where a text wrapped at each width from 60 pixels up breaks a piece:
// "piece at width" for every line that ends inside one of them.
// The text of the page's label that shows text (as it shows it, its runs
// kept whole); empty where none does.
QString shownOnPage(const QWidget *page, const QString &text)
{
    // The label is found by its accessible name, which must equal the text the test expects. Its
    // own text() is returned, so breaksInside measures the markup the page really lays out rather
    // than the expected plain text.
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // The isEmpty test keeps an empty text from matching a label that has no accessible name
        // at all.
        if (!text.isEmpty() && label->accessibleName() == text)
            return label->text();
    }
    // An empty result makes the caller's QVERIFY2 fail and print the text that no label carried.
    return QString();
}

// Lays the text out again with word wrap at 71 widths, 60 to 480 pixels in steps of 6. It reports
// each place where a line ends strictly inside one of the pieces as "piece at width". The text may
// hold markup, so each break offset is first mapped to an offset in the plain text before it is
// compared with where the pieces stand.
QStringList breaksInside(const QString &text, const QFont &font, const QStringList &pieces)
{
    QStringList found;
    // The plain form is computed once; every occurrence of every piece is searched in it, not in
    // the marked-up text.
    const QString plain = plainText(text);
    for (int width = 60; width <= 480; width += 6) {
        // A fresh layout is built for each width and every line gets that same width, so a break
        // found depends only on the width and the font.
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<int> ends;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // A line's end is its start plus its length, counted in the text as given, markup
            // included.
            ends << line.textStart() + line.textLength();
        }
        layout.endLayout();
        // The last line ends where the text ends, which is not a break, so it is dropped before
        // the check.
        ends.removeLast();
        // The break positions in the text as read.
        for (const int end : std::as_const(ends)) {
            // The length of the plain form of everything before the break is the break's offset in
            // the plain text. A tag in front of the words, for example, counts in end but not in
            // at.
            const int at = plainText(text.left(end)).size();
            for (const QString &piece : pieces) {
                // Every occurrence of a piece is checked, not just the first. For the plain text
                // "Parts: Corvane Studio." the piece starts at 7 and stops before 21. A break with
                // at 15, right after "Corvane ", lies inside, and since "Corvane " is not blank it
                // is reported as "Corvane Studio at w". A break at 7 or at 21 sits on an edge and
                // passes.
                for (qsizetype from = plain.indexOf(piece); from >= 0; from = plain.indexOf(piece, from + 1)) {
                    // A blank the line ends on is outside the text read.
                    if (at > from && at < from + piece.size()
                        && !(plain.at(at - 1) == QLatin1Char(' ') && plain.mid(from, at - from).trimmed().isEmpty()))
                        found << QStringLiteral("%1 at %2").arg(piece).arg(width);
                }
            }
        }
    }
    // The same piece broken at the same width in two occurrences would otherwise be listed twice.
    // An empty result means no width breaks any piece.
    found.removeDuplicates();
    return found;
}

} // namespace

// Each slot is one walk through a real CInstallerMainWindow driven by a CInstallationController.
// The fixture it inherits privately holds m_work and m_program, and its walk setup and cleanup run
// around every slot through init and cleanup.
class tst_WizardWalks : public QObject, private WalkFixture
{
    Q_OBJECT

private slots:
    // Builds the shared two-package suite and its program once, before any slot runs.
    void initTestCase();
    // Runs before each slot and each data row, so every run starts from the fixture's fresh walk
    // state.
    void init();
    // Runs after each slot and each data row, even when a check in it failed.
    void cleanup();

    void fullInstall();
    void onlyLanguageAndLicence();
    void rightToLeftLicenceLoadsLate();
    void repairThenUninstall();
    void forcedUninstall();
    void cancelDuringInstall();
    void cancelDuringRepair();
    void keyboardInstall();

    void secondCancelDuringCheckAsks();
    void lateWebUpdateResultChangesNothing();
    void closingWhileCancellingWaits();
    // Each slot ending in _data fills the rows that the slot of the same name runs with, one run
    // per row.
    void completionWaitsWithoutProgressPage_data();
    void completionWaitsWithoutProgressPage();
    void closedErrorBoxCancels();
    void actionThatCannotStartStopsNothing_data();
    void actionThatCannotStartStopsNothing();
    void restartChoiceIsHonoured_data();
    void restartChoiceIsHonoured();
    void failedInstallSaysWhatStays_data();
    void failedInstallSaysWhatStays();
    void languageThatCannotBeStoredFailsTheRun();
    void unfinishedOperationSaysWhatItLeft_data();
    void unfinishedOperationSaysWhatItLeft();
    void errorMessagesOnlySayWhatStays_data();
    void errorMessagesOnlySayWhatStays();
    void partialInstallKeepsItsLanguage_data();
    void partialInstallKeepsItsLanguage();

private:
    // Installs the suite in German without a walk, so a later run starts from the maintenance page
    // in that language.
    void installSilently();
    // The suite with the demo's catalogues (English, German, Arabic), made
    // once; empty with a failed check when it cannot be made.
    QString translatedProgram();

    // Path of the translated suite's program. It stays empty until translatedProgram has built the
    // program, and a failed build leaves it empty, so the next call tries again.
    QString m_translatedProgram;
};

// The suite and its payload program are built once here and kept in m_program for the slots that
// use the fixture's default controller. The configuration and the Arabic licence are added before
// makePayloadProgram is called, so the program is made from them.
void tst_WizardWalks::initTestCase()
{
    // The application is prepared before anything is checked or built.
    prepareApplication();
    // Every suite in this file is built under m_work, so a failed working directory stops the
    // whole case here.
    QVERIFY(m_work.isValid());
    Suite suite(m_work.path());
    QString error;
    // The error text filled in by the build is shown when it fails.
    QVERIFY2(buildTwoPackageSuite(suite, &error), qPrintable(error));
    // Three languages, one of them right to left.
    QVERIFY(suite.setConfiguration(
        twoPackageConfiguration(QStringLiteral("1031,2057,1025"), QStringLiteral("REPAIR=1\n"))));
    // The Arabic licence file that the right-to-left walk later expects, as the licence browser's
    // plain text.
    QVERIFY(suite.addFile(QStringLiteral("Installer/Eula/eula_ara.htm"),
                          QStringLiteral("<p>اتفاقية الترخيص</p>").toUtf8()));
    // An empty path means the program could not be made; error then says why.
    m_program = suite.makePayloadProgram(&error);
    QVERIFY2(!m_program.isEmpty(), qPrintable(error));
}

void tst_WizardWalks::init()
{
    // Every walk slot needs this setup; the data rows of a slot each get it again.
    initWalk();
}

void tst_WizardWalks::cleanup()
{
    // Undoes what initWalk set up, so the next slot or row starts from an empty machine.
    cleanupWalk();
}

void tst_WizardWalks::installSilently()
{
    // 1031 is the language the maintenance runs later report back, as "ger" in
    // repairThenUninstall.
    installSilentlyIn(QStringLiteral("1031"));
    // Studio's file proves the silent install really laid the suite out before the test goes on.
    QVERIFY(QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
}

// ---------------------------------------------------------------------------

void tst_WizardWalks::fullInstall()
{
    // All steps are queued before setController hands the engine to the window. walk.run then
    // drives the window until it exits and returns its exit code, which is compared with 0 here.
    auto engine = controller();
    CInstallerMainWindow window;
    // barValues and barMaximum are filled by a connection made on the licence page, before the
    // install starts. They are read only after the run.
    QList<int> barValues;
    int barMaximum = 0;
    Walk walk;
    walk.step(QStringLiteral("language page"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LANGUAGE; },
              [&] {
                  // The cast is to the page type the wizard is expected to hold for PAGE_LANGUAGE;
                  // the same pattern is used for every page below.
                  auto *languages = static_cast<CLanguagePage *>(page(window, PAGE_LANGUAGE));
                  // The list is sorted by name, so English (UK), the default, is row 1 and German
                  // is row 2. The lines that follow pick row 2, German.
                  QCOMPARE(languages->names(), QStringList({QStringLiteral("Arabic"), QStringLiteral("English (UK)"),
                                                            QStringLiteral("German")}));
                  QCOMPARE(languages->listView()->currentIndex().data().toString(), QStringLiteral("English (UK)"));
                  // The language page offers no Back, since nothing comes before it.
                  QCOMPARE(visibleButtons(window.wizard()), QStringList({QStringLiteral("Next"), QStringLiteral("Cancel")}));
                  languages->listView()->setCurrentIndex(languages->listView()->model()->index(2, 0));
                  click(window, Buttons::NextButton);
              });
    walk.step(QStringLiteral("welcome in German"),
              [&] {
                  // Once the web-update check, which answers from its own
                  // thread, has ended.
                  return window.wizard()->currentId() == PAGE_WELCOME
                         && window.wizard()->button(Buttons::NextButton)->isEnabled();
              },
              [&] {
        // The German choice reaches both the wizard, as "ger", and the engine, as the language
        // identifier 1031.
        QCOMPARE(window.wizard()->languageCode(), QStringLiteral("ger"));
        QCOMPARE(engine->GetLanguage(), 1031u);
        // The step waited for Next to be enabled, so the check has already answered; with no
        // update it reports CHECK_NO_UPDATE.
        QCOMPARE(static_cast<CWelcomePage *>(page(window, PAGE_WELCOME))->checkState(),
                 int(CWelcomePage::CHECK_NO_UPDATE));
        // The welcome page adds Back to the language page's buttons.
        QCOMPARE(visibleButtons(window.wizard()),
                 QStringList({QStringLiteral("Back"), QStringLiteral("Next"), QStringLiteral("Cancel")}));
        // Back returns to the language page, so the choice can be changed before anything is
        // installed.
        click(window, Buttons::BackButton);
    });
    walk.step(QStringLiteral("language page again"), [&] { return window.wizard()->currentId() == PAGE_LANGUAGE; }, [&] {
        auto *languages = static_cast<CLanguagePage *>(page(window, PAGE_LANGUAGE));
        // The page keeps the earlier choice. Row 1 then switches the language to English (UK).
        QCOMPARE(languages->listView()->currentIndex().data().toString(), QStringLiteral("German"));
        languages->listView()->setCurrentIndex(languages->listView()->model()->index(1, 0));
        click(window, Buttons::NextButton);
    });
    walk.step(QStringLiteral("welcome in English"),
              [&] {
                  // Once the web-update check, which answers from its own
                  // thread, has ended.
                  return window.wizard()->currentId() == PAGE_WELCOME
                         && window.wizard()->button(Buttons::NextButton)->isEnabled();
              },
              [&] {
        QCOMPARE(window.wizard()->languageCode(), QStringLiteral("eng"));
        // STATE_IDLE shows that the second web-update check has ended as well, so Next moves on at
        // once.
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_IDLE);
        click(window, Buttons::NextButton);
    });
    walk.step(QStringLiteral("licence"), [&] { return window.wizard()->currentId() == PAGE_LICENSE; }, [&] {
        auto *licence = static_cast<CLicensePage *>(page(window, PAGE_LICENSE));
        // The plain licence of the English run is the single word that buildTwoPackageSuite put
        // in.
        QCOMPARE(licence->browser()->toPlainText(), QStringLiteral("Licence"));
        QCOMPARE(visibleButtons(window.wizard()),
                 QStringList({QStringLiteral("Back"), QStringLiteral("I accept"), QStringLiteral("Cancel")}));
        auto *progress = static_cast<CProgressPage *>(page(window, PAGE_PROGRESS));
        connect(progress->progressBar(), &QProgressBar::valueChanged, &walk, [&, progress](int value) {
            barValues << value;
            // The maximum is read at each change and the largest is kept, so barMaximum holds the
            // range the bar had while it moved.
            barMaximum = qMax(barMaximum, progress->progressBar()->maximum());
        });
        click(window, Buttons::NextButton);
    });
    walk.step(QStringLiteral("progress"), [&] { return window.wizard()->currentId() == PAGE_PROGRESS; }, [&] {
        // During the install only Cancel is shown; Back and Next are gone.
        QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Cancel")});
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_INSTALLING);
    });
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
        QCOMPARE(complete->result(), int(CCompletePage::RESULT_SUCCEEDED));
        QCOMPARE(complete->titleText(), kInstalled);
        QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Finish")});
        // ExitButton is the button that is shown as Finish on the completion page.
        click(window, Buttons::ExitButton);
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());

    // The bar moved through its range.
    QCOMPARE(barMaximum, 10000);
    // A value strictly between 0 and 10000 proves the bar passed through its range instead of
    // jumping to an end. The last value only has to reach 9900, within one hundredth of the end.
    QVERIFY(std::any_of(barValues.cbegin(), barValues.cend(), [](int v) { return v > 0 && v < 10000; }));
    QVERIFY(barValues.last() >= 9900);
    QVERIFY(QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
    QVERIFY(uninstallEntryExists(kStudioCode));
    // LangID holds 2057, the language chosen last. German, picked first and then left, was not
    // stored.
    QCOMPARE(machineValue(QStringLiteral("SOFTWARE\\Corvane\\Installer\\") + kStudioCode, QStringLiteral("LangID")),
             QStringLiteral("2057"));
}

void tst_WizardWalks::onlyLanguageAndLicence()
{
    // The letters after /S= name the pages the run may show. Judged by the list compared at the
    // end, G and L leave only the language and licence pages.
    auto engine = controller({QStringLiteral("/S=GL")});
    CInstallerMainWindow window;
    QList<int> shown;
    Walk walk;
    // This step runs as soon as the wizard exists, so its first page is recorded directly and
    // every later page is recorded through currentIdChanged.
    walk.step(QStringLiteral("wizard"), [&] { return window.wizard() != nullptr; }, [&] {
        // The first page is current by now.
        shown << window.wizard()->currentId();
        // The walk is the context of the connection, so the lambda, which captures locals by
        // reference, is disconnected when the walk is destroyed.
        connect(window.wizard(), &CInstallerWizard::currentIdChanged, &walk, [&](int id) {
            // Pages the wizard enters only to skip them are not counted, so shown lists only pages
            // that actually stayed on screen.
            if (page(window, id) && !page(window, id)->isSkipped())
                shown << id;
        });
    });
    walk.step(QStringLiteral("language page"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LANGUAGE; },
              [&] {
                  // Accept agreement is the only step left to the user in this run.
                  QCOMPARE(window.stepSources(), QStringList{QStringLiteral("Accept agreement")});
                  click(window, Buttons::NextButton);
              });
    clickOnPage(walk, QStringLiteral("licence"), window, PAGE_LICENSE, Buttons::NextButton);
    window.setController(engine.get());
    // Nobody presses Finish: the run ends with the operation.
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    // Welcome, progress and completion never show up, although the install ran through them.
    QCOMPARE(shown, QList<int>({PAGE_LANGUAGE, PAGE_LICENSE}));
    QVERIFY(QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
}

void tst_WizardWalks::rightToLeftLicenceLoadsLate()
{
    // /L=1025 starts the run in Arabic, which turns both the application and the window right to
    // left before the language page is checked.
    auto engine = controller({QStringLiteral("/L=1025")});
    CInstallerMainWindow window;
    // After the run the answerer is reached through the raw pointer; the unique_ptr frees it when
    // the test returns, also on an early return from a failed check.
    auto *answerer = new BoxAnswerer({QMessageBox::Yes});
    std::unique_ptr<BoxAnswerer> guard(answerer);
    Walk walk;
    walk.step(QStringLiteral("language page"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LANGUAGE; },
              [&] {
                  QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
                  QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
                  auto *languages = static_cast<CLanguagePage *>(page(window, PAGE_LANGUAGE));
                  // Arabic is preselected because the command line chose it, not the default.
                  QCOMPARE(languages->listView()->currentIndex().data().toString(), QStringLiteral("Arabic"));
                  click(window, Buttons::NextButton);
              });
    walk.step(QStringLiteral("welcome"),
              [&] {
                  return window.wizard()->currentId() == PAGE_WELCOME
                         && window.wizard()->button(Buttons::NextButton)->isEnabled();
              }, [&] {
        // Each ignoreMessage is registered before the click that prints the message. QTest fails
        // the test if an expected message never arrives, so these also check that the licence is
        // loaded through these four steps.
        QTest::ignoreMessage(QtDebugMsg, "NextButton disabled");
        QTest::ignoreMessage(QtDebugMsg, "loadEulaFile");
        QTest::ignoreMessage(QtDebugMsg, "loadEulaFile - end");
        QTest::ignoreMessage(QtDebugMsg, "NextButton enabled");
        click(window, Buttons::NextButton);
        // Entered: empty, and "I accept" waits for the text.
        auto *licence = static_cast<CLicensePage *>(page(window, PAGE_LICENSE));
        // The click moved the wizard to the licence page at once, before its text arrived.
        QCOMPARE(window.wizard()->currentId(), int(PAGE_LICENSE));
        QCOMPARE(licence->browser()->toPlainText(), QString());
        QVERIFY(!window.wizard()->button(Buttons::NextButton)->isEnabled());
    });
    walk.step(QStringLiteral("licence loaded"),
              [&] {
                  auto *licence = static_cast<CLicensePage *>(page(window, PAGE_LICENSE));
                  // The step waits until the browser holds text, which only happens after the
                  // click has returned and events have run again.
                  return !licence->browser()->toPlainText().isEmpty();
              },
              [&] {
                  auto *licence = static_cast<CLicensePage *>(page(window, PAGE_LICENSE));
                  // The loaded text is the Arabic licence file that initTestCase added.
                  QCOMPARE(licence->browser()->toPlainText(), QStringLiteral("اتفاقية الترخيص"));
                  QVERIFY(window.wizard()->button(Buttons::NextButton)->isEnabled());
                  QCOMPARE(window.wizard()->button(Buttons::NextButton)->text(), QStringLiteral("I accept"));
                  // Right to left: Cancel stands left of "I accept".
                  QCOMPARE(visibleButtons(window.wizard()),
                           QStringList({QStringLiteral("Cancel"), QStringLiteral("I accept"), QStringLiteral("Back")}));
                  // Cancel here asks the close question. The answerer says Yes, so the run ends
                  // with EXIT_CANCELLED and nothing is installed.
                  click(window, Buttons::CancelButton);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    // Exactly one box was shown, the close question, and no other message.
    QCOMPARE(answerer->boxes.size(), 1);
    QCOMPARE(answerer->boxes.first().text, QStringLiteral("Are you sure you want to close the application?"));
    QVERIFY(!QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
}

void tst_WizardWalks::repairThenUninstall()
{
    // Studio's file is deleted after the silent install, so that only a repair can bring it back,
    // which the first walk checks.
    installSilently();
    QFile::remove(target(QStringLiteral("Studio/studio.txt")));
    {
        // Each run has its own block, so its window and controller are destroyed before the next
        // run starts on the machine state it left.
        auto engine = controller();
        CInstallerMainWindow window;
        Walk walk;
        // The installed language comes in a report of its own, after the
        // one that builds the pages.
        walk.step(QStringLiteral("maintenance"),
                  [&] {
                      // The language code is checked as well, because the maintenance page can be
                      // current before the installed language has arrived.
                      return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE
                             && !window.wizard()->languageCode().isEmpty();
                  },
                  [&] {
                      QCOMPARE(window.wizard()->languageCode(), QStringLiteral("ger"));
                      // The maintenance page offers its choices as its own buttons, so the wizard
                      // shows only Cancel.
                      QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Cancel")});
                      auto *maintenance = static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE));
                      QVERIFY(maintenance->repairButton()->isVisible());
                      maintenance->repairButton()->click();
                      // Clicking Repair sets the operation type at once, before any event runs,
                      // together with the three step labels of a repair.
                      QCOMPARE(window.operationType(), int(CInstallationController::OPERATION_REPAIR));
                      QCOMPARE(window.stepSources(), QStringList({QStringLiteral("Get started"), QStringLiteral("Repair"),
                                                                  QStringLiteral("Finish")}));
                  });
        walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
            auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
            QCOMPARE(complete->titleText(), QStringLiteral("Corvane Marl Suite repaired"));
            QCOMPARE(complete->title(), QStringLiteral("Repair Corvane Marl Suite"));
            QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Finish")});
            click(window, Buttons::ExitButton);
        });
        window.setController(engine.get());
        QCOMPARE(walk.run(), 0);
        QCOMPARE(walk.stepsDone(), walk.stepCount());
        // The file deleted before the run is back, which only the repair can have done.
        QVERIFY2(QFile::exists(target(QStringLiteral("Studio/studio.txt"))), "the repair lays the file out again");
    }
    {
        // The second run finds the repaired suite and removes it. Both product codes must be gone
        // from the uninstall entries afterwards.
        auto engine = controller();
        CInstallerMainWindow window;
        Walk walk;
        walk.step(QStringLiteral("maintenance"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; },
                  [&] { static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE))->uninstallButton()->click(); });
        walk.step(QStringLiteral("progress"), [&] { return window.wizard()->currentId() == PAGE_PROGRESS; }, [&] {
            // The progress page names the operation in its status line.
            QCOMPARE(static_cast<CProgressPage *>(page(window, PAGE_PROGRESS))->statusText(),
                     QStringLiteral("Uninstalling Corvane Marl Suite"));
        });
        walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
            QCOMPARE(static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->titleText(),
                     QStringLiteral("Corvane Marl Suite uninstalled"));
            click(window, Buttons::ExitButton);
        });
        window.setController(engine.get());
        QCOMPARE(walk.run(), 0);
        QCOMPARE(walk.stepsDone(), walk.stepCount());
        QVERIFY(!QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
        QVERIFY(!uninstallEntryExists(kStudioCode));
        QVERIFY(!uninstallEntryExists(kCodecsCode));
    }
}

void tst_WizardWalks::forcedUninstall()
{
    installSilently();
    // /X goes straight to removal. The maintenance page hides Repair, changes its title, and Next
    // is shown as Continue.
    auto engine = controller({QStringLiteral("/X")});
    CInstallerMainWindow window;
    Walk walk;
    walk.step(QStringLiteral("maintenance"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; },
              [&] {
                  auto *maintenance = static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE));
                  QVERIFY(!maintenance->repairButton()->isVisible());
                  QCOMPARE(maintenance->title(), QStringLiteral("Start uninstallation"));
                  QCOMPARE(visibleButtons(window.wizard()),
                           QStringList({QStringLiteral("Continue"), QStringLiteral("Cancel")}));
                  // Continue is the wizard's Next button, not the page's Uninstall button.
                  click(window, Buttons::NextButton);
              });
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        // The completion page's title follows the forced removal, as the maintenance page's did.
        QCOMPARE(page(window, PAGE_COMPLETE)->title(), QStringLiteral("Complete uninstallation"));
        click(window, Buttons::ExitButton);
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(!QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_WizardWalks::cancelDuringInstall()
{
    // The second package takes its time, so that the cancel meets it.
    writeBehaviour(QStringLiteral("[%1]\ndelay=300\n").arg(kCodecsCode));
    // /S=LPF leaves the licence, progress and completion pages, so the walk starts on the licence
    // page.
    auto engine = controller({QStringLiteral("/S=LPF")});
    CInstallerMainWindow window;
    // Yes confirms the cancel question the Cancel click raises.
    BoxAnswerer answerer({QMessageBox::Yes});
    // The spy counts the engine's installCanceled; exactly one must arrive for the one confirmed
    // cancel.
    QSignalSpy cancelled(engine.get(), &CInstallationController::installCanceled);
    Walk walk;
    walk.step(QStringLiteral("licence"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LICENSE; },
              [&] { click(window, Buttons::NextButton); });
    walk.step(QStringLiteral("second package"),
              [&] {
                  auto *progress = static_cast<CProgressPage *>(page(window, PAGE_PROGRESS));
                  // A value over half of the bar's 10000 range is taken as the point where the
                  // delayed second package runs, so the cancel meets Codecs and not Studio.
                  return progress->progressBar()->value() > 5000;
              },
              [&] {
                  click(window, Buttons::CancelButton);
                  // Checked before the events run again: the engine's end
                  // of the cancel may already be on its way.
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_CANCELLING);
                  auto *progress = static_cast<CProgressPage *>(page(window, PAGE_PROGRESS));
                  QCOMPARE(progress->statusText(), QStringLiteral("Cancelling..."));
                  // After the click Cancel is still shown, in the form visibleButtons gives with
                  // "(off)", unlike the plain Cancel it had before.
                  QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Cancel (off)")});
              });
    // Studio stays installed: the page says so before the run ends.
    walk.step(QStringLiteral("completion"),
              [&] {
                  // The step waits for the cancelled result as well as for the page, so it does
                  // not check the page before the engine's end of the cancel has reached it.
                  return window.wizard()->currentId() == PAGE_COMPLETE
                         && static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result()
                                == int(CCompletePage::RESULT_CANCELLED);
              },
              [&] {
                  auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
                  QCOMPARE(complete->titleText(), QStringLiteral("Corvane Marl Suite not completely installed"));
                  QCOMPARE(plainText(complete->messageText()),
                           QStringLiteral("Corvane Marl Suite installation was cancelled. These parts stay installed "
                                          "on your computer: Corvane Studio."));
                  QCOMPARE(plainText(complete->detailText()),
                           QStringLiteral("These parts are not installed: Corvane Codecs. Start the setup again: "
                                          "Repair completes Corvane Marl Suite, Uninstall removes it."));
                  QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Finish")});
                  click(window, Buttons::ExitButton);
              });
    window.setController(engine.get());
    // The run ends with EXIT_CANCELLED even though Studio was installed.
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(answerer.boxes.size(), 1);
    // The question's header names the operation being cancelled.
    QCOMPARE(answerer.boxes.first().header, QStringLiteral("Cancel installation?"));
    // The package that was cancelled left nothing behind.
    QVERIFY(!QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    QVERIFY(uninstallEntryExists(kStudioCode));
}

void tst_WizardWalks::cancelDuringRepair()
{
    installSilently();
    // Written after installSilently, so only this run's repair of Studio is slowed, long enough
    // for Cancel on the progress page to meet it.
    writeBehaviour(QStringLiteral("[%1.repair]\ndelay=300\n").arg(kStudioCode));
    auto engine = controller();
    CInstallerMainWindow window;
    // Yes confirms the cancel question that the progress page's Cancel raises.
    BoxAnswerer answerer({QMessageBox::Yes});
    Walk walk;
    walk.step(QStringLiteral("maintenance"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE; },
              [&] { static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE))->repairButton()->click(); });
    // Cancel is clicked as soon as the progress page appears.
    clickOnPage(walk, QStringLiteral("progress"), window, PAGE_PROGRESS, Buttons::CancelButton);
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
        QCOMPARE(complete->result(), int(CCompletePage::RESULT_CANCELLED));
        QCOMPARE(complete->titleText(), QStringLiteral("Corvane Marl Suite not repaired"));
        // The message is compared as given, without plainText.
        QCOMPARE(complete->messageText(), QStringLiteral("Corvane Marl Suite repair was cancelled. Click Back to go to "
                                                         "the maintenance menu and complete the repair."));
        // A cancelled repair offers Back to the maintenance menu, where a cancelled install offers
        // only Finish.
        QCOMPARE(visibleButtons(window.wizard()), QStringList({QStringLiteral("Back"), QStringLiteral("Cancel")}));
        click(window, Buttons::ExitButton);
    });
    window.setController(engine.get());
    // A cancelled repair ends the run with EXIT_CANCELLED.
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().header, QStringLiteral("Cancel repair?"));
    // The suite stays installed.
    QVERIFY(uninstallEntryExists(kStudioCode));
}

void tst_WizardWalks::keyboardInstall()
{
    auto engine = controller();
    CInstallerMainWindow window;
    // Sends a key to whatever has focus, as a keyboard would, instead of clicking a known widget.
    auto focusedKey = [](int key) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key));
    };
    Walk walk;
    // isActiveWindow is awaited rather than isVisible, so the focus widget belongs to this window
    // when Return is sent.
    walk.step(QStringLiteral("language page"), [&] { return window.isActiveWindow() && window.wizard()->currentId() == PAGE_LANGUAGE; },
              [&] { focusedKey(Qt::Key_Return); });
    walk.step(QStringLiteral("welcome"),
              [&] {
                  return window.wizard()->currentId() == PAGE_WELCOME
                         && window.wizard()->button(Buttons::NextButton)->isEnabled();
              },
              [&] { focusedKey(Qt::Key_Return); });
    walk.step(QStringLiteral("licence"), [&] { return window.wizard()->currentId() == PAGE_LICENSE; }, [&] {
        // The licence page has no default button: Return does nothing.
        focusedKey(Qt::Key_Return);
        // The page is unchanged after Return.
        QCOMPARE(window.wizard()->currentId(), int(PAGE_LICENSE));
        QAbstractButton *accept = window.wizard()->button(Buttons::NextButton);
        for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != accept; ++tabs)
            focusedKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), accept);
        focusedKey(Qt::Key_Space);
    });
    // Return on the completion page ends the run, with exit code 0 as compared below.
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; },
              [&] { focusedKey(Qt::Key_Return); });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
}

// ---------------------------------------------------------------------------
// Runs that once ended wrongly

void tst_WizardWalks::secondCancelDuringCheckAsks()
{
    // /S=GWLPF includes the welcome page, so the web-update check runs while the walk goes through
    // it.
    auto engine = controller({QStringLiteral("/S=GWLPF")});
    CInstallerMainWindow window;
    BoxAnswerer answerer({QMessageBox::No});
    Walk walk;
    // Disconnecting every receiver of wuFound before Next keeps the window from ever hearing the
    // check's answer, so the check stays pending for the whole test.
    walk.step(QStringLiteral("language page"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LANGUAGE; },
              [&] {
                  // The check will not answer: it is still running.
                  disconnect(engine.get(), &CInstallationController::wuFound, nullptr, nullptr);
                  click(window, Buttons::NextButton);
              });
    walk.step(QStringLiteral("welcome"), [&] { return window.wizard()->currentId() == PAGE_WELCOME; },
              [&] {
                  // The welcome page is current while the check has not answered.
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_WU_CHECK);
                  // The first Cancel skips the wait.
                  click(window, Buttons::CancelButton);
                  // The page moves on to the licence at once, and no question box is shown.
                  QCOMPARE(window.wizard()->currentId(), int(PAGE_LICENSE));
                  QVERIFY(answerer.boxes.isEmpty());
              });
    // The always-true condition runs this step straight after the previous one, on the licence
    // page that step left.
    walk.step(QStringLiteral("licence"), [] { return true; }, [&] {
        // The second one asks, and No keeps the licence page.
        click(window, Buttons::CancelButton);
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().text, QStringLiteral("Are you sure you want to close the application?"));
        QCOMPARE(window.wizard()->currentId(), int(PAGE_LICENSE));
        // The check is still pending, so the state is unchanged. Next then installs although the
        // check never answered.
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_WU_CHECK);
        click(window, Buttons::NextButton);
    });
    // The install runs to its end and Finish exits with 0.
    clickOnPage(walk, QStringLiteral("completion"), window, PAGE_COMPLETE, Buttons::ExitButton);
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QVERIFY(QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
}

void tst_WizardWalks::lateWebUpdateResultChangesNothing()
{
    // Codecs is delayed, so the install is still running when Cancel is clicked on the progress
    // page.
    writeBehaviour(QStringLiteral("[%1]\ndelay=200\n").arg(kCodecsCode));
    // /S=WLPF has no language page, so the walk starts on the welcome page.
    auto engine = controller({QStringLiteral("/S=WLPF")});
    CInstallerMainWindow window;
    // No is the single answer: the cancel question is refused.
    BoxAnswerer answerer({QMessageBox::No});
    // The spy counts closeMessageBox; the late results must not cause one while the question is
    // open.
    QSignalSpy closes(&window, &CInstallerMainWindow::closeMessageBox);
    bool lateSent = false;
    // The hook runs while a box is open, before it is answered. The flag makes the late signals go
    // out only once, for the first box.
    answerer.beforeAnswer = [&](CMarlMessageBox *) {
        if (!lateSent) {
            // Results of a check and a download that nobody waits for any
            // more, while the cancel question is open.
            lateSent = true;
            // The three signals are emitted from the test's thread, as results of a check and a
            // download the window no longer waits for.
            emit engine->wuFound(true);
            emit engine->fullWebUpdateCorrupted();
            emit engine->wuFinished(1);
            return false;
        }
        return true;
    };
    Walk walk;
    // The web-update check answers from its own thread: Next is enabled
    // once it has.
    walk.step(QStringLiteral("welcome"),
              [&] {
                  return window.isVisible() && window.wizard()->currentId() == PAGE_WELCOME
                         && window.wizard()->button(Buttons::NextButton)->isEnabled();
              },
              [&] { click(window, Buttons::NextButton); });
    clickOnPage(walk, QStringLiteral("licence"), window, PAGE_LICENSE, Buttons::NextButton);
    walk.step(QStringLiteral("progress"), [&] { return window.wizard()->currentId() == PAGE_PROGRESS; }, [&] {
        // Cleared here, so only signals from the cancel onward are counted.
        closes.clear();
        // Next's text is kept, to show afterwards that the late results did not relabel the hidden
        // button.
        const QString nextText = window.wizard()->buttonText(Buttons::NextButton);
        click(window, Buttons::CancelButton);
        // Back from the question, answered No after the late results.
        QVERIFY(lateSent);
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(closes.count(), 0);
        // Answering No leaves the install running on the progress page, with only Cancel shown.
        QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_INSTALLING);
        QCOMPARE(window.wizard()->currentId(), int(PAGE_PROGRESS));
        QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Cancel")});
        QCOMPARE(window.wizard()->buttonText(Buttons::NextButton), nextText);
    });
    clickOnPage(walk, QStringLiteral("completion"), window, PAGE_COMPLETE, Buttons::ExitButton);
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    // Codecs was installed, so the refused cancel stopped nothing.
    QVERIFY(QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
}

void tst_WizardWalks::closingWhileCancellingWaits()
{
    // Codecs is delayed, so the rollback is still under way when the window is closed.
    writeBehaviour(QStringLiteral("[%1]\ndelay=300\n").arg(kCodecsCode));
    auto engine = controller({QStringLiteral("/S=LPF")});
    CInstallerMainWindow window;
    // Yes confirms the cancel; the close attempts that follow must not ask again.
    BoxAnswerer answerer({QMessageBox::Yes});
    QSignalSpy cancelled(engine.get(), &CInstallationController::installCanceled);
    Walk walk;
    walk.step(QStringLiteral("licence"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LICENSE; },
              [&] { click(window, Buttons::NextButton); });
    walk.step(QStringLiteral("second package"),
              [&] { return static_cast<CProgressPage *>(page(window, PAGE_PROGRESS))->progressBar()->value() > 5000; },
              [&] {
                  // The cancel question is answered inside this call.
                  click(window, Buttons::CancelButton);
                  // Before the events run again, the window has not taken
                  // the engine's end of the cancel, whenever that comes.
                  QCOMPARE(answerer.boxes.size(), 1);
                  QCOMPARE(window.busyState(), CInstallerMainWindow::STATE_CANCELLING);
                  // Alt+F4 and the close button during the rollback.
                  window.close();
                  window.close();
                  // Neither close asks again or hides the window: it stays up until the engine's
                  // cancel comes back.
                  QCOMPARE(answerer.boxes.size(), 1);
                  QVERIFY(window.isVisible());
              });
    // Studio stays installed: the completion page says so and waits.
    walk.step(QStringLiteral("completion"),
              [&] {
                  return window.wizard()->currentId() == PAGE_COMPLETE
                         && static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result()
                                == int(CCompletePage::RESULT_CANCELLED);
              },
              [&] { click(window, Buttons::ExitButton); });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    // Still one box, the cancel question, after both close attempts.
    QCOMPARE(answerer.boxes.size(), 1);
    // The run ended only once the engine had reported the cancel.
    QCOMPARE(cancelled.count(), 1);
    // Codecs, which was being installed when the cancel came, left no file and no uninstall entry.
    QVERIFY(!QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
}

void tst_WizardWalks::completionWaitsWithoutProgressPage_data()
{
    QTest::addColumn<QString>("silent");
    QTest::addColumn<bool>("completionShown");
    QTest::addColumn<bool>("restart");

    // W, L and F: the welcome, licence and completion pages, without the progress page.
    QTest::newRow("progress page not allowed") << QStringLiteral("/S=WLF") << true << false;
    // Studio's install answers 3010 in this row, which the completion page turns into the restart
    // offer checked below.
    QTest::newRow("progress page not allowed, restart needed") << QStringLiteral("/S=WLF") << true << true;
    // With no completion page the walk has only the welcome and licence steps, and the run ends by
    // itself with 0.
    QTest::newRow("completion page not allowed") << QStringLiteral("/S=WLP") << false << false;
}

void tst_WizardWalks::completionWaitsWithoutProgressPage()
{
    QFETCH(QString, silent);
    QFETCH(bool, completionShown);
    QFETCH(bool, restart);

    // Codecs is delayed, so the completion page is reached while the operation is still running.
    QString behaviour = QStringLiteral("[%1]\ndelay=100\n").arg(kCodecsCode);
    if (restart)
        behaviour += QStringLiteral("[%1.install]\nresult=3010\n").arg(kStudioCode);
    writeBehaviour(behaviour);
    auto engine = controller({silent});
    CInstallerMainWindow window;
    // installEnd must arrive exactly once in every row, checked while the page is shown and after
    // the run.
    QSignalSpy ends(engine.get(), &CInstallationController::installEnd);
    Walk walk;
    // The web-update check answers from its own thread: Next is enabled
    // once it has.
    walk.step(QStringLiteral("welcome"),
              [&] {
                  return window.isVisible() && window.wizard()->currentId() == PAGE_WELCOME
                         && window.wizard()->button(Buttons::NextButton)->isEnabled();
              },
              [&] { click(window, Buttons::NextButton); });
    clickOnPage(walk, QStringLiteral("licence"), window, PAGE_LICENSE, Buttons::NextButton);
    // Without a completion page no step waits for the operation, and walk.run returns when the run
    // does.
    if (completionShown) {
        walk.step(QStringLiteral("completion while the operation runs"),
                  [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
                      // The page came before the engine reported the end.
                      QCOMPARE(ends.count(), 0);
                      auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
                      // While running, the page has neither the installed title nor an enabled
                      // Finish.
                      QCOMPARE(complete->result(), int(CCompletePage::RESULT_RUNNING));
                      QVERIFY(complete->titleText() != kInstalled);
                      QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Finish (off)")});
                  });
        // The spy counts the end in the engine's thread; the page shows it
        // once the window has taken it in its own.
        walk.step(QStringLiteral("completion after the operation"),
                  [&] {
                      return ends.count() == 1
                             && static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result()
                                    != int(CCompletePage::RESULT_RUNNING);
                  },
                  [&] {
            auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
            QCOMPARE(complete->titleText(), kInstalled);
            QCOMPARE(visibleButtons(window.wizard()), QStringList{QStringLiteral("Finish")});
            // The restart the operation asks for is offered at once.
            QCOMPARE(complete->restartNowButton()->isVisible(), restart);
            if (restart)
                complete->restartLaterButton()->click();
            click(window, Buttons::ExitButton);
        });
    }
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    // Exactly one end: the page waiting for it did not cause a second.
    QCOMPARE(ends.count(), 1);
    QVERIFY(QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))));
}

void tst_WizardWalks::closedErrorBoxCancels()
{
    // Windows Installer asks with OK and Cancel; the box is closed without
    // a button. That is Cancel, not OK: the package is not installed.
    writeBehaviour(QStringLiteral("[%1.install]\nmessage1=error;0x01;1: 2 2: The disk is busy.\n").arg(kStudioCode));
    // /S=ELPF adds error messages to the pages shown, so the package's error reaches a box.
    auto engine = controller({QStringLiteral("/S=ELPF")});
    CInstallerMainWindow window;
    // The single answer is 0, neither OK nor Cancel. The run has to treat it as Cancel and end
    // with EXIT_CANCELLED.
    BoxAnswerer answerer({0});
    Walk walk;
    // Only the licence step is walked; after the box the run ends on its own.
    walk.step(QStringLiteral("licence"), [&] { return window.isVisible() && window.wizard()->currentId() == PAGE_LICENSE; },
              [&] { click(window, Buttons::NextButton); });
    window.setController(engine.get());
    QCOMPARE(walk.run(), int(CInstallerMainWindow::EXIT_CANCELLED));
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 1);
    // The box offered OK and Cancel, as the error's type asked, and neither was pressed.
    QCOMPARE(answerer.boxes.first().buttonTexts, QStringList({QStringLiteral("OK"), QStringLiteral("Cancel")}));
    QVERIFY(!QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(!uninstallEntryExists(kStudioCode));
}

void tst_WizardWalks::partialInstallKeepsItsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");       // the language code the next run takes
    QTest::addColumn<QString>("repair");     // the maintenance page's Repair in it
    QTest::addColumn<int>("result");         // 1602 cancels the codecs' install, 1603 fails it

    // Each tuple holds the language identifier, the wizard's code for it and its Repair button
    // text. Every language gets a cancelled row and a failed row, six rows in all.
    const QList<std::tuple<const char *, const char *, QString>> languages{
        {"2057", "eng", QStringLiteral("Repair")},
        {"1031", "ger", QStringLiteral("Reparieren")},
        {"1025", "ara", QStringLiteral("إصلاح")}};
    for (const auto &[language, code, repair] : languages) {
        // addRow formats the row name from the code, for example "ger, cancelled after Studio".
        QTest::addRow("%s, cancelled after Studio", code) << language << code << repair << 1602;
        QTest::addRow("%s, codecs failed", code) << language << code << repair << 1603;
    }
}

// A run keeps the language of the suite from the first package it
// installs: the next run's maintenance page speaks it, and the repair that
// completes the suite leaves it stored.
void tst_WizardWalks::partialInstallKeepsItsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QString, repair);
    QFETCH(int, result);

    const QString program = translatedProgram();
    QVERIFY(!program.isEmpty());
    // Controllers here are built on the translated program, so the maintenance page can speak the
    // stored language.
    auto controllerFor = [&program](const QStringList &arguments) {
        return ControllerPtr(new CInstallationController(std::make_unique<PayloadFactory>(program, arguments)));
    };
    // Only Codecs' install is made to answer result, so Studio is installed first and then the run
    // stops.
    writeBehaviour(QStringLiteral("[%1.install]\nresult=%2\n").arg(kCodecsCode).arg(result));
    {
        // The first run is silent with /S=1, in the row's language.
        auto engine = controllerFor({QStringLiteral("/S=1"), QStringLiteral("/L=") + language});
        CInstallerMainWindow window;
        window.setController(engine.get());
        // There is no walk; runLoop returns 2 where 1602 cancelled Codecs and 1 where 1603 failed
        // it.
        QCOMPARE(windowtest::runLoop({}, 120000), result == 1602 ? 2 : 1);
    }
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(!uninstallEntryExists(kCodecsCode));
    // Studio's entry kept the language although the suite is incomplete.
    QCOMPARE(installedLanguage(), language);
    // Cleared, so the repair run that follows installs Codecs normally.
    writeBehaviour(QString());

    // No arguments: the run finds Studio installed and opens on the maintenance page.
    auto engine = controllerFor(QStringList());
    CInstallerMainWindow window;
    Walk walk;
    walk.step(QStringLiteral("maintenance"),
              [&] {
                  // The page speaks the language once the catalogue's
                  // change reached it.
                  auto *maintenance = static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE));
                  return window.isVisible() && window.wizard()->currentId() == PAGE_MAINTENANCE
                         && maintenance->repairButton()->text() == repair;
              },
              [&] {
                  // The wizard's code matches the stored identifier, without the run being told
                  // the language.
                  QCOMPARE(window.wizard()->languageCode(), code);
                  static_cast<CMaintenancePage *>(page(window, PAGE_MAINTENANCE))->repairButton()->click();
              });
    walk.step(QStringLiteral("completion"),
              [&] {
                  // The step waits for success, since the page also shows results other than
                  // success.
                  return window.wizard()->currentId() == PAGE_COMPLETE
                         && static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result()
                                == int(CCompletePage::RESULT_SUCCEEDED);
              },
              [&] { click(window, Buttons::ExitButton); });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    // The repair completed the suite, in its language.
    QVERIFY(uninstallEntryExists(kCodecsCode));
    // The language is unchanged after the repair added Codecs.
    QCOMPARE(installedLanguage(), language);
}

// QTEST_MAIN provides main, which creates the application and runs every private slot of the
// class.
QTEST_MAIN(tst_WizardWalks)
void tst_WizardWalks::actionThatCannotStartStopsNothing_data()
{
    QTest::addColumn<int>("operation");
    // The actions are appended to the configuration built for the row.
    QTest::addColumn<QString>("actions"); // CUSTOMACTION segments of this operation only
    QTest::addColumn<QString>("title");   // of the completion page

    // Programs the payload does not carry: a package's own and a common one.
    QTest::newRow("install") << int(CInstallationController::OPERATION_INSTALL)
                             << QStringLiteral("[CUSTOMACTION]\nFILENAME=welcome.sh\nEXECUTE=AfterInstall\n"
                                               "AFFECTEDPKG=PKG1\n[CUSTOMACTION]\nFILENAME=hello.sh\n"
                                               "EXECUTE=BeforeInstall\n")
                             << kInstalled;
    // Each row names an action tied to PKG1 with AFFECTEDPKG and an action without one. The
    // EXECUTE values belong to the row's own operation.
    QTest::newRow("repair") << int(CInstallationController::OPERATION_REPAIR)
                            << QStringLiteral("[CUSTOMACTION]\nFILENAME=again.sh\nEXECUTE=BeforeRepair\n"
                                              "[CUSTOMACTION]\nFILENAME=mend.sh\nEXECUTE=AfterRepair\n"
                                              "AFFECTEDPKG=PKG1\n")
                            << QStringLiteral("Corvane Marl Suite repaired");
    QTest::newRow("uninstall") << int(CInstallationController::OPERATION_UNINSTALL)
                               << QStringLiteral("[CUSTOMACTION]\nFILENAME=farewell.sh\nEXECUTE=BeforeUninstall\n"
                                                 "[CUSTOMACTION]\nFILENAME=bye.sh\nEXECUTE=AfterUninstall\n"
                                                 "AFFECTEDPKG=PKG1\n")
                               << QStringLiteral("Corvane Marl Suite uninstalled");
}

void tst_WizardWalks::actionThatCannotStartStopsNothing()
{
    // An action whose program cannot be started is passed over: the
    // operation runs to its end and the window reports it as done.
    QFETCH(int, operation);
    QFETCH(QString, actions);
    QFETCH(QString, title);
    // Each row builds its own suite in a directory named after its data tag, so the shared program
    // in m_program keeps its configuration.
    Suite suite(m_work.filePath(QStringLiteral("missingaction-") + QString::fromLatin1(QTest::currentDataTag())));
    QString error;
    QVERIFY2(buildTwoPackageSuite(suite, &error), qPrintable(error));
    // Two languages are enough here; the appended actions follow the configuration's own text.
    QVERIFY(suite.setConfiguration(twoPackageConfiguration(QStringLiteral("1031,2057"), QStringLiteral("REPAIR=1\n"))
                                   + actions));
    const QString program = suite.makePayloadProgram(&error);
    QVERIFY2(!program.isEmpty(), qPrintable(error));
    auto controllerFor = [&](const QStringList &arguments) {
        return ControllerPtr(new CInstallationController(std::make_unique<PayloadFactory>(program, arguments)));
    };
    const bool install = operation == CInstallationController::OPERATION_INSTALL;
    // A repair or removal needs the suite installed first. A silent run with /S=1 on the same
    // program does that, and Studio's file is then deleted.
    if (!install) {
        auto engine = controllerFor({QStringLiteral("/S=1")});
        CInstallerMainWindow window;
        window.setController(engine.get());
        // The silent install must end with 0 before the walk can start from the maintenance page.
        QCOMPARE(windowtest::runLoop(), 0);
        QFile::remove(target(QStringLiteral("Studio/studio.txt")));
    }

    // Only the install needs /S=ELPF to start on the licence page; the other runs start on the
    // maintenance page with no arguments.
    auto engine = controllerFor(install ? QStringList{QStringLiteral("/S=ELPF")} : QStringList());
    CInstallerMainWindow window;
    // Ok would answer a box, but none may appear: the count after the run must be 0.
    BoxAnswerer answerer({QMessageBox::Ok});
    Walk walk;
    startOperation(walk, window, operation);
    walk.step(QStringLiteral("completion"), [&] { return window.wizard()->currentId() == PAGE_COMPLETE; }, [&] {
        auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
        // The run succeeds although none of its actions could start.
        QCOMPARE(complete->result(), int(CCompletePage::RESULT_SUCCEEDED));
        QCOMPARE(complete->titleText(), title);
        click(window, Buttons::ExitButton);
    });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QCOMPARE(answerer.boxes.size(), 0);
    // Removal is the only operation after which Studio's file and both uninstall entries are gone;
    // install and repair leave all three.
    const bool removed = operation == CInstallationController::OPERATION_UNINSTALL;
    QCOMPARE(QFile::exists(target(QStringLiteral("Studio/studio.txt"))), !removed);
    QCOMPARE(uninstallEntryExists(kStudioCode), !removed);
    QCOMPARE(uninstallEntryExists(kCodecsCode), !removed);
}

// The restart the completion page offers is made when it is chosen, after
// every operation whose page offers it; a page that does not offer one
// restarts nothing.
void tst_WizardWalks::restartChoiceIsHonoured_data()
{
    QTest::addColumn<QString>("operation"); // install, repair or remove; Studio's step answers 3010
    QTest::addColumn<bool>("restartNow");    // the choice made when the page offers it
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("restarted");

    // Both install rows offer the restart; the choice alone decides whether it is made.
    QTest::newRow("install, restart now") << "install" << true << true << true;
    QTest::newRow("install, restart later") << "install" << false << true << false;
    QTest::newRow("repair, restart now") << "repair" << true << true << true;
    QTest::newRow("repair, restart later") << "repair" << false << true << false;
    // The removal row offers no restart, so its restartNow choice is never made and nothing
    // restarts.
    QTest::newRow("removal") << "remove" << true << false << false;
}

void tst_WizardWalks::restartChoiceIsHonoured()
{
    QFETCH(QString, operation);
    QFETCH(bool, restartNow);
    QFETCH(bool, offered);
    QFETCH(bool, restarted);

    // Repair and removal rows need the suite installed first, by installSilently.
    const bool install = operation == QLatin1String("install");
    if (!install)
        installSilently();
    // The operation's name is the section suffix, so "remove" names Studio's removal. It is
    // written after installSilently, so the install before a repair or removal is not affected.
    writeBehaviour(QStringLiteral("[%1.%2]\nresult=3010\n").arg(kStudioCode, operation));
    // Only the install takes arguments; /S=LPF lets it start on the licence page.
    auto engine = controller(install ? QStringList{QStringLiteral("/S=LPF")} : QStringList());
    CInstallerMainWindow window;
    Walk walk;
    // The row's name is mapped to the controller's operation value for startOperation.
    startOperation(walk, window,
                   install ? CInstallationController::OPERATION_INSTALL
                   : operation == QLatin1String("repair") ? CInstallationController::OPERATION_REPAIR
                                                          : CInstallationController::OPERATION_UNINSTALL);
    walk.step(QStringLiteral("completion"),
              [&] {
                  // The step waits for success, since 3010 still counts as a succeeded operation
                  // on the page.
                  return window.wizard()->currentId() == PAGE_COMPLETE
                         && static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result()
                                == int(CCompletePage::RESULT_SUCCEEDED);
              },
              [&] {
                  auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
                  // Restart now and Restart later are offered together or not at all.
                  QCOMPARE(complete->restartNowButton()->isVisible(), offered);
                  QCOMPARE(complete->restartLaterButton()->isVisible(), offered);
                  if (offered)
                      (restartNow ? complete->restartNowButton() : complete->restartLaterButton())->click();
                  click(window, Buttons::ExitButton);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), 0);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    // restartRequested reports whether the run asked the machine to restart, which only the
    // "restart now" rows may do.
    QCOMPARE(restartRequested(), restarted);
}

// A failed install whose earlier packages stay installed says so on its
// completion page: what stays and what failed, never that nothing is.
void tst_WizardWalks::failedInstallSaysWhatStays_data()
{
    QTest::addColumn<QString>("failing"); // the product code whose install answers 1603; "language": the
                                          // language cannot be stored (a full disk)
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("studioStays");
    QTest::addColumn<bool>("codecsStay");

    // With Studio failing first nothing was installed, so the page has no detail text.
    QTest::newRow("first package fails")
        << kStudioCode << "Corvane Marl Suite not installed"
        << "Corvane Marl Suite was not installed on your computer." << QString() << false << false;
    // Studio stays and Codecs is missing; the detail names Codecs as what could not be installed.
    QTest::newRow("a later package fails")
        << kCodecsCode << "Corvane Marl Suite not completely installed"
        << "Corvane Marl Suite was not completely installed. These parts stay installed on your computer: "
           "Corvane Studio."
        << "Corvane Codecs could not be installed. Start the setup again: Repair completes Corvane Marl Suite, "
           "Uninstall removes it."
        << true << false;
    // The language is what failed.
    QTest::newRow("the language cannot be stored")
        << "language" << "Corvane Marl Suite not completely installed"
        << "Corvane Marl Suite was not completely installed. These parts stay installed on your computer: "
           "Corvane Studio, Corvane Codecs."
        << "The installation language could not be stored. To store it, uninstall Corvane Marl Suite and install "
           "it again."
        << true << true;
}

void tst_WizardWalks::failedInstallSaysWhatStays()
{
    QFETCH(QString, failing);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(bool, studioStays);
    QFETCH(bool, codecsStay);

    // The full-disk registry must outlive the run. It is declared before the scope guard, so the
    // guard puts the real registry back before fullDisk is destroyed.
    FullDiskAtTheLanguage fullDisk;
    // Each row sets one cause: the language row swaps in the registry and writes no behaviour, the
    // others make one package's install answer 1603.
    if (failing == QLatin1String("language"))
        platform::setRegistry(&fullDisk);
    else
        writeBehaviour(QStringLiteral("[%1.install]\nresult=1603\n").arg(failing));
    const auto realRegistry = qScopeGuard([] { platform::setRegistry(nullptr); });
    // /L=2057 fixes the language, so the stored LangID can be compared below.
    auto engine = controller({QStringLiteral("/S=LPF"), QStringLiteral("/L=2057")});
    CInstallerMainWindow window;
    Walk walk;
    startOperation(walk, window, CInstallationController::OPERATION_INSTALL);
    walk.step(QStringLiteral("completion"),
              [&] {
                  // The step waits for RESULT_FAILED, not just for the page.
                  return window.wizard()->currentId() == PAGE_COMPLETE
                         && static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result()
                                == int(CCompletePage::RESULT_FAILED);
              },
              [&] {
                  auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
                  QCOMPARE(complete->titleText(), title);
                  QCOMPARE(plainText(complete->messageText()), message);
                  QCOMPARE(plainText(complete->detailText()), detail);
                  click(window, Buttons::ExitButton);
              });
    window.setController(engine.get());
    // walk.run returns 1 for these failed runs.
    QCOMPARE(walk.run(), 1);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    // The page tells what the machine holds.
    QCOMPARE(QFile::exists(target(QStringLiteral("Studio/studio.txt"))), studioStays);
    QCOMPARE(uninstallEntryExists(kStudioCode), studioStays);
    QCOMPARE(QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))), codecsStay);
    QCOMPARE(uninstallEntryExists(kCodecsCode), codecsStay);
    // The language stays stored with the first package.
    QCOMPARE(installedLanguage(), failing == kCodecsCode ? QStringLiteral("2057") : QString());
}

// The language an install stores is part of it: a silent install that
// cannot store it fails with the registry's code, and what it installed
// stays, as after a later package's failure.
void tst_WizardWalks::languageThatCannotBeStoredFailsTheRun()
{
    FullDiskAtTheLanguage fullDisk;
    // Every registry write of the run goes to fullDisk until the guard below restores the real
    // registry.
    platform::setRegistry(&fullDisk);
    const auto realRegistry = qScopeGuard([] { platform::setRegistry(nullptr); });
    // The capture is made before the run, so every line the window prints is collected; only lines
    // with the CInstallerMainWindow: prefix are compared.
    platform::DebugOutputCapture output;
    auto engine = controller({QStringLiteral("/S=1"), QStringLiteral("/L=1031")});
    CInstallerMainWindow window;
    window.setController(engine.get());
    // No walk: the silent run ends by itself with 1.
    QCOMPARE(windowtest::runLoop(), 1);
    // The last line says that the language could not be stored, and that
    // the packages stay installed.
    const QStringList said = output.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QVERIFY(!said.isEmpty());
    // The line ends with the registry's code in parentheses, 112 here, after the message for that
    // code.
    QCOMPARE(said.last().trimmed(),
             QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: Installation operation failed. There is not "
                            "enough space on the disk. Corvane Marl Suite was not completely installed. These parts "
                            "stay installed on your computer: Corvane Studio, Corvane Codecs. The installation "
                            "language could not be stored. To store it, uninstall Corvane Marl Suite and install it "
                            "again. (112)"));
    // Both packages stay installed; only the language is missing.
    QVERIFY(QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(uninstallEntryExists(kCodecsCode));
    QCOMPARE(installedLanguage(), QString());
}

QString tst_WizardWalks::translatedProgram()
{
    // A program already built is returned at once, so every row after the first reuses it.
    if (!m_translatedProgram.isEmpty())
        return m_translatedProgram;
    // It lives in its own directory apart from the shared suite, with the same three languages and
    // REPAIR=1 as initTestCase.
    Suite suite(m_work.filePath(QStringLiteral("translated")));
    QString error;
    if (!buildTwoPackageSuite(suite, &error)
        || !suite.setConfiguration(twoPackageConfiguration(QStringLiteral("1031,2057,1025"),
                                                           QStringLiteral("REPAIR=1\n")))) {
        // qFail records the failure with this file and line and then returns, so the function
        // returns an empty path; the callers' QVERIFY on the result then ends the test.
        QTest::qFail(qPrintable(QStringLiteral("the translated suite cannot be made: ") + error), __FILE__, __LINE__);
        return QString();
    }
    // One catalogue per language in the configuration.
    for (const char *code : {"eng", "ger", "ara"}) {
        // The name is built from a code such as "ger", giving installer_2_5_ger.qm. The catalogue
        // is read from TEST_CATALOGUE_DIR and stored under Installer/Language in the payload.
        const QString name = QStringLiteral("installer_2_5_%1.qm").arg(QLatin1String(code));
        const QByteArray catalogue = testsupport::readFile(QStringLiteral(TEST_CATALOGUE_DIR "/") + name);
        // An empty read counts as a missing catalogue, so a lost file fails the build instead of
        // giving an untranslated program.
        if (catalogue.isEmpty() || !suite.addFile(QStringLiteral("Installer/Language/") + name, catalogue)) {
            QTest::qFail(qPrintable(QStringLiteral("the demo's catalogue cannot be added: ") + name), __FILE__,
                         __LINE__);
            return QString();
        }
    }
    // Cached only here, after every catalogue was added; an empty result is reported and stays
    // uncached.
    m_translatedProgram = suite.makePayloadProgram(&error);
    if (m_translatedProgram.isEmpty())
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return m_translatedProgram;
}

// An install, a removal or a repair that fails or is cancelled after it
// changed something says so, on its completion page, in its message and its
// last line: what it did, what stays, what failed and what to do, in the
// language of the run (for a removal and a repair, the one the suite was
// installed in).
void tst_WizardWalks::unfinishedOperationSaysWhatItLeft_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("operation");  // install, repair, uninstall (on the maintenance page), forced (/X)
    QTest::addColumn<QString>("behaviour");  // msi-behaviour.ini of the run
    QTest::addColumn<int>("result");         // the completion page's
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("box");        // the failure's message, if any
    QTest::addColumn<QString>("line");       // the last line after "CInstallerMainWindow: Corvane Marl Suite: "
    QTest::addColumn<int>("exitCode");

    // The sections .remove, .install and .repair act only on that operation of the package; 1603
    // fails it and 1602 cancels it.
    const QString studioFails = QStringLiteral("[%1.remove]\nresult=1603\n").arg(kStudioCode);
    const QString studioCancels = QStringLiteral("[%1.remove]\nresult=1602\n").arg(kStudioCode);
    const QString codecsCancel = QStringLiteral("[%1.install]\nresult=1602\n").arg(kCodecsCode);
    const QString codecsFail = QStringLiteral("[%1.repair]\nresult=1603\n").arg(kCodecsCode);
    // The same English sentence is expected in every row, German and Arabic included.
    const QString system = QStringLiteral("Fatal error during installation.");
    const int failedPage = CCompletePage::RESULT_FAILED;
    const int cancelledPage = CCompletePage::RESULT_CANCELLED;
    const int failedRun = CInstallerMainWindow::EXIT_FAILED;
    const int cancelledRun = CInstallerMainWindow::EXIT_CANCELLED;
    // failure builds the expected box: the failed sentence, the system text, then the outcome and
    // its advice, separated by blank lines. For example, failure("A.", "B.", "C.") gives
    // "A.\n\nFatal error during installation.\n\nB. C.".
    auto failure = [&system](const QString &failed, const QString &outcome, const QString &advice) {
        return failed + QStringLiteral("\n\n") + system + QStringLiteral("\n\n") + outcome + QLatin1Char(' ') + advice;
    };
    // failureLine is the same text on one line with single spaces, ending in " (1603)". The box
    // carries the page's retry advice, while the line carries the general advice.
    auto failureLine = [&system](const QString &failed, const QString &outcome, const QString &advice) {
        return failed + QLatin1Char(' ') + system + QLatin1Char(' ') + outcome + QLatin1Char(' ') + advice
            + QStringLiteral(" (1603)");
    };

    // English
    const QString failed = QStringLiteral("Installation operation failed.");
    // The general advice, used by the last line of every row.
    const QString advice = QStringLiteral("To complete Corvane Marl Suite, start the setup again and choose Repair; to "
                                          "remove it, choose Uninstall or start the setup with /X /S=1.");
    const QString removed = QStringLiteral("Corvane Marl Suite was not completely uninstalled. These parts were "
                                           "removed: Corvane Codecs. These parts stay installed on your computer: "
                                           "Corvane Studio.");
    // retry starts with a blank, so it can follow removed directly on the page; trimmed, it ends
    // the box text.
    const QString retry = QStringLiteral(" Click Back to go to the maintenance menu to retry the uninstallation.");
    // The removal's detail text, shared by every English removal row.
    const QString removalDetail = QStringLiteral("Click Cancel to exit without completing the uninstallation.");
    // Both ways of starting a removal get the same expectations, forced through /X and uninstall
    // through the page's button.
    for (const char *operation : {"forced", "uninstall"}) {
        QTest::addRow("%s removal fails, English", operation)
            << "2057" << operation << studioFails << failedPage << "Corvane Marl Suite not completely uninstalled"
            << removed + retry << removalDetail << failure(failed, removed, retry.trimmed())
            << failureLine(failed, removed, advice) << failedRun;
    }
    const QString repaired = QStringLiteral("Corvane Marl Suite repair failed. These parts were repaired: Corvane "
                                            "Studio. Corvane Codecs could not be repaired.");
    QTest::newRow("repair fails, English")
        << "2057" << "repair" << codecsFail << failedPage << "Corvane Marl Suite not completely repaired"
        << repaired + QStringLiteral(" Click Back to go to the maintenance menu and complete the repair.")
        << "Click Cancel to exit without completing the repair."
        << failure(failed, repaired, QStringLiteral("Click Back to go to the maintenance menu and complete the repair."))
        << failureLine(failed, repaired, advice) << failedRun;
    const QString cancelledRemoval = QStringLiteral("Corvane Marl Suite uninstallation was cancelled. These parts "
                                                    "were removed: Corvane Codecs. These parts stay installed on your "
                                                    "computer: Corvane Studio.");
    // A cancelled run shows no failure box, hence the empty box column, and its line has no exit
    // code.
    QTest::newRow("removal cancelled by its last package, English")
        << "2057" << "forced" << studioCancels << cancelledPage << "Corvane Marl Suite not completely uninstalled"
        << cancelledRemoval + QStringLiteral(" Click Back to go to the maintenance menu and complete the "
                                             "uninstallation.")
        << removalDetail << QString() << cancelledRemoval + QLatin1Char(' ') + advice << cancelledRun;

    // German
    const QString failedDe = QStringLiteral("Der Installationsvorgang ist fehlgeschlagen.");
    const QString adviceDe = QStringLiteral("Um Corvane Marl Suite zu vervollständigen, starten Sie das "
                                            "Installationsprogramm erneut und wählen Sie „Reparieren“; zum Entfernen "
                                            "wählen Sie „Deinstallieren“ oder starten es mit /X /S=1.");
    const QString removedDe = QStringLiteral("Corvane Marl Suite wurde nicht vollständig deinstalliert. Diese Teile "
                                             "wurden entfernt: Corvane Codecs. Diese Teile bleiben auf Ihrem Computer "
                                             "installiert: Corvane Studio.");
    // The German removal row uses the forced start and the German cancelled row uses the page's
    // button, so each path is checked in German too.
    QTest::newRow("forced removal fails, German")
        << "1031" << "forced" << studioFails << failedPage << "Corvane Marl Suite nicht vollständig deinstalliert"
        << removedDe
               + QStringLiteral(" Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Deinstallation "
                                "erneut zu versuchen.")
        << "Klicken Sie auf „Abbrechen“, um das Programm ohne Abschluss der Deinstallation zu beenden."
        << failure(failedDe, removedDe,
                   QStringLiteral("Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Deinstallation "
                                  "erneut zu versuchen."))
        << failureLine(failedDe, removedDe, adviceDe) << failedRun;
    // A removal cancelled part-way speaks the run's language too.
    const QString cancelledRemovalDe = QStringLiteral("Die Deinstallation von Corvane Marl Suite wurde abgebrochen. "
                                                      "Diese Teile wurden entfernt: Corvane Codecs. Diese Teile bleiben "
                                                      "auf Ihrem Computer installiert: Corvane Studio.");
    QTest::newRow("removal cancelled by its last package, German")
        << "1031" << "uninstall" << studioCancels << cancelledPage << "Corvane Marl Suite nicht vollständig deinstalliert"
        << cancelledRemovalDe
               + QStringLiteral(" Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Deinstallation "
                                "abzuschließen.")
        << "Klicken Sie auf „Abbrechen“, um das Programm ohne Abschluss der Deinstallation zu beenden." << QString()
        << cancelledRemovalDe + QLatin1Char(' ') + adviceDe << cancelledRun;
    // The German cancelled install names only what stays in its message; what is missing goes to
    // the detail.
    const QString cancelledDe = QStringLiteral("Die Installation von Corvane Marl Suite wurde abgebrochen. Diese "
                                               "Teile bleiben auf Ihrem Computer installiert: Corvane Studio.");
    // missingDe ends with a blank, so the advice that follows it reads on directly.
    const QString missingDe = QStringLiteral("Diese Teile sind nicht installiert: Corvane Codecs. ");
    // The install row runs with /S=LPF and the row's language, so it shows no maintenance page.
    QTest::newRow("install cancelled by its last package, German")
        << "1031" << "install" << codecsCancel << cancelledPage << "Corvane Marl Suite nicht vollständig installiert"
        << cancelledDe
        << missingDe
               + QStringLiteral("Starten Sie das Installationsprogramm erneut: „Reparieren“ vervollständigt Corvane "
                                "Marl Suite, „Deinstallieren“ entfernt es.")
        << QString() << cancelledDe + QLatin1Char(' ') + missingDe + adviceDe << cancelledRun;
    // The German repair row repeats the English one's structure with its own texts.
    const QString repairedDe = QStringLiteral("Die Reparatur von Corvane Marl Suite ist fehlgeschlagen. Diese Teile "
                                              "wurden repariert: Corvane Studio. Corvane Codecs konnte nicht "
                                              "repariert werden.");
    QTest::newRow("repair fails, German")
        << "1031" << "repair" << codecsFail << failedPage << "Corvane Marl Suite nicht vollständig repariert"
        << repairedDe
               + QStringLiteral(" Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Reparatur "
                                "abzuschließen.")
        << "Klicken Sie auf „Abbrechen“, um das Programm ohne Abschluss der Reparatur zu beenden."
        << failure(failedDe, repairedDe,
                   QStringLiteral("Klicken Sie auf „Zurück“, um zum Wartungsmenü zu gelangen und die Reparatur "
                                  "abzuschließen."))
        << failureLine(failedDe, repairedDe, adviceDe) << failedRun;

    // Arabic
    const QString failedAr = QStringLiteral("فشلت عملية التثبيت.");
    // The switches keep their order left to right (a left-to-right mark
    // before them).
    const QString adviceAr = QStringLiteral("لإكمال Corvane Marl Suite، شغّل برنامج التثبيت مرة أخرى واختر إصلاح؛ "
                                            "ولإزالته، اختر إلغاء التثبيت أو شغّله باستخدام \u200E/X /S=1.");
    // The Arabic rows follow the same layout as the German ones.
    const QString removedAr = QStringLiteral("لم يتم إلغاء تثبيت Corvane Marl Suite بالكامل. تمت إزالة هذه الأجزاء: "
                                             "Corvane Codecs. تبقى هذه الأجزاء مثبتة على جهاز الكمبيوتر: Corvane "
                                             "Studio.");
    // The Arabic removal row goes through the page's Uninstall button.
    QTest::newRow("uninstall removal fails, Arabic")
        << "1025" << "uninstall" << studioFails << failedPage << "لم يتم إلغاء تثبيت Corvane Marl Suite بالكامل"
        << removedAr + QStringLiteral(" انقر فوق رجوع للانتقال إلى قائمة الصيانة وإعادة محاولة إلغاء التثبيت.")
        << "انقر فوق إلغاء للخروج دون إكمال إلغاء التثبيت."
        << failure(failedAr, removedAr, QStringLiteral("انقر فوق رجوع للانتقال إلى قائمة الصيانة وإعادة محاولة إلغاء التثبيت."))
        << failureLine(failedAr, removedAr, adviceAr) << failedRun;
    const QString cancelledRemovalAr = QStringLiteral("تم إلغاء عملية إلغاء تثبيت Corvane Marl Suite. تمت إزالة هذه "
                                                      "الأجزاء: Corvane Codecs. تبقى هذه الأجزاء مثبتة على جهاز "
                                                      "الكمبيوتر: Corvane Studio.");
    QTest::newRow("removal cancelled by its last package, Arabic")
        << "1025" << "uninstall" << studioCancels << cancelledPage << "لم يتم إلغاء تثبيت Corvane Marl Suite بالكامل"
        << cancelledRemovalAr + QStringLiteral(" انقر فوق رجوع للانتقال إلى قائمة الصيانة وإكمال إلغاء التثبيت.")
        << "انقر فوق إلغاء للخروج دون إكمال إلغاء التثبيت." << QString()
        << cancelledRemovalAr + QLatin1Char(' ') + adviceAr << cancelledRun;
    const QString cancelledAr = QStringLiteral("تم إلغاء عملية تثبيت Corvane Marl Suite. تبقى هذه الأجزاء مثبتة على "
                                               "جهاز الكمبيوتر: Corvane Studio.");
    // As in German, the missing part ends with a blank before the advice.
    const QString missingAr = QStringLiteral("هذه الأجزاء غير مثبتة: Corvane Codecs. ");
    QTest::newRow("install cancelled by its last package, Arabic")
        << "1025" << "install" << codecsCancel << cancelledPage << "لم يتم تثبيت Corvane Marl Suite بالكامل"
        << cancelledAr
        << missingAr + QStringLiteral("شغّل برنامج التثبيت مرة أخرى: إصلاح يكمل Corvane Marl Suite، وإلغاء التثبيت يزيله.")
        << QString() << cancelledAr + QLatin1Char(' ') + missingAr + adviceAr << cancelledRun;
    const QString repairedAr = QStringLiteral("فشل إصلاح Corvane Marl Suite. تم إصلاح هذه الأجزاء: Corvane Studio. "
                                              "تعذر إصلاح Corvane Codecs.");
    QTest::newRow("repair fails, Arabic")
        << "1025" << "repair" << codecsFail << failedPage << "لم يتم إصلاح Corvane Marl Suite بالكامل"
        << repairedAr + QStringLiteral(" انقر فوق رجوع للانتقال إلى قائمة الصيانة وإكمال الإصلاح.")
        << "انقر فوق إلغاء للخروج دون إكمال الإصلاح."
        << failure(failedAr, repairedAr, QStringLiteral("انقر فوق رجوع للانتقال إلى قائمة الصيانة وإكمال الإصلاح."))
        << failureLine(failedAr, repairedAr, adviceAr) << failedRun;
}

void tst_WizardWalks::unfinishedOperationSaysWhatItLeft()
{
    QFETCH(QString, language);
    QFETCH(QString, operation);
    QFETCH(QString, behaviour);
    QFETCH(int, result);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(QString, box);
    QFETCH(QString, line);
    QFETCH(int, exitCode);
    // The part names and the removal switch, none of which may be split across lines, on the page
    // or in a box.
    const QStringList unbreakable{QStringLiteral("Corvane Studio"), QStringLiteral("Corvane Codecs"),
                                  QStringLiteral("/X /S=1")};

    const QString program = translatedProgram();
    QVERIFY(!program.isEmpty());
    auto controllerFor = [&program](const QStringList &arguments) {
        return ControllerPtr(new CInstallationController(std::make_unique<PayloadFactory>(program, arguments)));
    };
    const bool install = operation == QLatin1String("install");
    // For a repair or removal the suite is first installed silently in the row's language, so the
    // run that follows takes it over.
    if (!install) {
        auto engine = controllerFor({QStringLiteral("/S=1"), QStringLiteral("/L=") + language});
        CInstallerMainWindow window;
        window.setController(engine.get());
        QCOMPARE(windowtest::runLoop(), 0);
    }
    // The behaviour is written only after that install, so its failure or cancel hits this run
    // alone.
    writeBehaviour(behaviour);
    // The capture exists before the run, so the run's last line is among its lines.
    platform::DebugOutputCapture output;
    QStringList arguments;
    // Uninstall and repair take no arguments and start on the maintenance page; forced only adds
    // /X.
    if (install)
        arguments = QStringList{QStringLiteral("/S=LPF"), QStringLiteral("/L=") + language};
    else if (operation == QLatin1String("forced"))
        arguments = QStringList{QStringLiteral("/X")};
    auto engine = controllerFor(arguments);
    CInstallerMainWindow window;
    // Ok answers the failure box where a row has one.
    BoxAnswerer answerer({QMessageBox::Ok});
    Walk walk;
    startOperation(walk, window,
                   install                                  ? CInstallationController::OPERATION_INSTALL
                       : operation == QLatin1String("repair") ? CInstallationController::OPERATION_REPAIR
                                                              : CInstallationController::OPERATION_UNINSTALL);
    walk.step(QStringLiteral("completion"),
              [&] {
                  // No modal widget may be open, so a failure box has been answered before the
                  // page is checked. The result must equal the row's page result.
                  return window.wizard()->currentId() == PAGE_COMPLETE && !QApplication::activeModalWidget()
                         && static_cast<CCompletePage *>(page(window, PAGE_COMPLETE))->result() == result;
              },
              [&] {
                  auto *complete = static_cast<CCompletePage *>(page(window, PAGE_COMPLETE));
                  QCOMPARE(complete->titleText(), title);
                  QCOMPARE(plainText(complete->messageText()), message);
                  QCOMPARE(plainText(complete->detailText()), detail);
                  // No line of the page's ends inside a part's name or a
                  // switch, whatever its width: the labels keep them whole.
                  for (const QString &text : {complete->messageText(), complete->detailText()}) {
                      // Each text is looked up on the page and measured as the page shows it.
                      const QString shown = shownOnPage(complete, text);
                      QVERIFY2(!shown.isEmpty(), qPrintable(text));
                      QCOMPARE(breaksInside(shown, complete->font(), unbreakable), QStringList());
                  }
                  // A screen reader is told the outcome as the page
                  // appears: the page is named by it, and its text is the
                  // page's description.
                  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(complete);
                  QVERIFY(face);
                  // The accessible name equals the page title, and its description begins with the
                  // message.
                  QCOMPARE(face->text(QAccessible::Name), title);
                  QVERIFY(plainText(face->text(QAccessible::Description)).startsWith(message));
                  click(window, Buttons::ExitButton);
              });
    window.setController(engine.get());
    QCOMPARE(walk.run(), exitCode);
    QCOMPARE(walk.stepsDone(), walk.stepCount());
    QStringList boxes;
    // Every box is compared: header and window title equal the page title, the icon kind is 3, and
    // its raw text, measured with the application font, splits no piece.
    for (const BoxAnswerer::Box &shown : std::as_const(answerer.boxes)) {
        boxes << plainText(shown.text);
        // The failure's message is headed and named by the failure, with a
        // failure's picture.
        QCOMPARE(shown.header, title);
        QCOMPARE(shown.windowTitle, title);
        QCOMPARE(shown.iconKind, 3);
        QCOMPARE(breaksInside(shown.rawText, QApplication::font(), unbreakable), QStringList());
    }
    // Rows with an empty box expect no box at all, the others exactly one.
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
    // The suite keeps the run's language, whatever became of the run.
    QCOMPARE(installedLanguage(), language);
    const QStringList said = output.lines().filter(QStringLiteral("CInstallerMainWindow: "));
    QVERIFY(!said.isEmpty());
    // The last line the window printed is compared with the row's line, after the prefix the
    // window puts in front of it.
    QCOMPARE(said.last().trimmed(), QStringLiteral("CInstallerMainWindow: Corvane Marl Suite: ") + line);
    // The page and the line tell what the machine holds: Studio stays
    // installed, the codecs are gone, or were never installed.
    QVERIFY(uninstallEntryExists(kStudioCode));
    QVERIFY(QFile::exists(target(QStringLiteral("Studio/studio.txt"))));
    // Only a repair leaves Codecs installed: its repair failed but the package stays, removals
    // took it away, and the cancelled install never finished it.
    const bool codecsStay = operation == QLatin1String("repair");
    QCOMPARE(uninstallEntryExists(kCodecsCode), codecsStay);
    QCOMPARE(QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))), codecsStay);
}

// A run that shows error messages only (/S=E) has no completion page: its
// own failure's message comes after the package's error, and says what
// the completion page would, in the run's language.
void tst_WizardWalks::errorMessagesOnlySayWhatStays_data()
{
    QTest::addColumn<QString>("failing");   // the package whose install fails; "language": the language cannot be
                                            // stored (a full disk)
    QTest::addColumn<QString>("error");     // the error it sends before it fails, if any
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("boxes"); // the texts of the messages, in order
    QTest::addColumn<bool>("studioStays");
    QTest::addColumn<bool>("codecsStay");
    QTest::addColumn<QString>("header");    // the run's own message's: the failure, as the page would title it

    // failed already holds the system text; rows with a package error add it on the same line,
    // after a space.
    const QString failed = QStringLiteral("Installation operation failed.\n\nFatal error during installation.");
    // The outcome begins with a blank line, so it follows the failure text as its own paragraph.
    const QString studioStays = QStringLiteral("\n\nCorvane Marl Suite was not completely installed. These parts stay "
                                               "installed on your computer: Corvane Studio. Corvane Codecs could not "
                                               "be installed. To complete Corvane Marl Suite, start the setup again "
                                               "and choose Repair; to remove it, choose Uninstall or start the setup "
                                               "with /X /S=1.");
    // The package's error comes first as a box of its own; the run's box follows and repeats the
    // error after the system text.
    QTest::newRow("the first package sends an error, then fails")
        << kStudioCode << "Studio needs a newer player" << "2057"
        << QStringList{QStringLiteral("Studio needs a newer player"),
                       failed + QStringLiteral(" Studio needs a newer player\n\nCorvane Marl Suite was not installed "
                                               "on your computer.")}
        << false << false << "Corvane Marl Suite not installed";
    // Studio stays, so the run's box adds what stays and the advice after the error.
    QTest::newRow("a later package sends an error, then fails")
        << kCodecsCode << "Codecs need a newer player" << "2057"
        << QStringList{QStringLiteral("Codecs need a newer player"),
                       failed + QStringLiteral(" Codecs need a newer player") + studioStays}
        << true << false << "Corvane Marl Suite not completely installed";
    // Without a package error only the run's box is shown.
    QTest::newRow("a later package fails") << kCodecsCode << QString() << "2057" << QStringList{failed + studioStays}
                                           << true << false << "Corvane Marl Suite not completely installed";
    QTest::newRow("a later package fails, in German")
        << kCodecsCode << QString() << "1031"
        << QStringList{QStringLiteral("Der Installationsvorgang ist fehlgeschlagen.\n\nFatal error during "
                                      "installation.\n\nCorvane Marl Suite wurde nicht vollständig installiert. "
                                      "Diese Teile bleiben auf Ihrem Computer installiert: Corvane Studio. Corvane "
                                      "Codecs konnte nicht installiert werden. Um Corvane Marl Suite zu "
                                      "vervollständigen, starten Sie das Installationsprogramm erneut und wählen Sie "
                                      "„Reparieren“; zum Entfernen wählen Sie „Deinstallieren“ oder starten es mit "
                                      "/X /S=1.")}
        << true << false << "Corvane Marl Suite nicht vollständig installiert";
    QTest::newRow("a later package fails, in Arabic")
        << kCodecsCode << QString() << "1025"
        << QStringList{QStringLiteral("فشلت عملية التثبيت.\n\nFatal error during installation.\n\nلم يتم تثبيت "
                                      "Corvane Marl Suite بالكامل. تبقى هذه الأجزاء مثبتة على جهاز الكمبيوتر: "
                                      "Corvane Studio. تعذر تثبيت Corvane Codecs. لإكمال Corvane Marl Suite، شغّل "
                                      "برنامج التثبيت مرة أخرى واختر إصلاح؛ ولإزالته، اختر إلغاء التثبيت أو شغّله "
                                      "باستخدام \u200E/X /S=1.")}
        << true << false << "لم يتم تثبيت Corvane Marl Suite بالكامل";
    // The registry's text replaces the system text, and both packages stay.
    QTest::newRow("the language cannot be stored")
        << "language" << QString() << "2057"
        << QStringList{QStringLiteral("Installation operation failed.\n\nThere is not enough space on the disk.\n\n"
                                      "Corvane Marl Suite was not completely installed. These parts stay installed on "
                                      "your computer: Corvane Studio, Corvane Codecs. The installation language could "
                                      "not be stored. To store it, uninstall Corvane Marl Suite and install it "
                                      "again.")}
        << true << true << "Corvane Marl Suite not completely installed";
    // A list in Arabic is joined with the Arabic comma.
    QTest::newRow("the language cannot be stored, in Arabic")
        << "language" << QString() << "1025"
        << QStringList{QStringLiteral("فشلت عملية التثبيت.\n\nThere is not enough space on the disk.\n\nلم يتم تثبيت "
                                      "Corvane Marl Suite بالكامل. تبقى هذه الأجزاء مثبتة على جهاز الكمبيوتر: "
                                      "Corvane Studio، Corvane Codecs. تعذر حفظ لغة التثبيت. لحفظها، ألغِ تثبيت "
                                      "Corvane Marl Suite ثم ثبّته مرة أخرى.")}
        << true << true << "لم يتم تثبيت Corvane Marl Suite بالكامل";
}

void tst_WizardWalks::errorMessagesOnlySayWhatStays()
{
    QFETCH(QString, failing);
    QFETCH(QString, error);
    QFETCH(QString, language);
    QFETCH(QStringList, boxes);
    QFETCH(bool, studioStays);
    QFETCH(bool, codecsStay);
    QFETCH(QString, header);

    const QString program = translatedProgram();
    QVERIFY(!program.isEmpty());
    FullDiskAtTheLanguage fullDisk;
    // As in failedInstallSaysWhatStays, each row sets one cause: the registry for the language,
    // otherwise a behaviour for the failing package.
    if (failing == QLatin1String("language"))
        platform::setRegistry(&fullDisk);
    else
        writeBehaviour(QStringLiteral("[%1.install]\nresult=1603\n").arg(failing)
                       + (error.isEmpty() ? QString() : QStringLiteral("message1=error;0x0;%1\n").arg(error)));
    // Declared after fullDisk, so the real registry is back before fullDisk is destroyed.
    const auto realRegistry = qScopeGuard([] { platform::setRegistry(nullptr); });
    auto engine = ControllerPtr(new CInstallationController(std::make_unique<PayloadFactory>(
        program, QStringList{QStringLiteral("/S=E"), QStringLiteral("/L=") + language})));
    // Two Oks answer at most two boxes: the package's error and the run's own failure.
    BoxAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
    int result = 0;
    {
        // The window lives only in this block, so it is gone before the boxes are checked.
        CInstallerMainWindow window;
        window.setController(engine.get());
        // runLoop runs without a walk; /S=E shows no page to step through.
        result = windowtest::runLoop({}, 120000);
    }
    // Every row ends the run with EXIT_FAILED, including the language row in which both packages
    // stayed.
    QCOMPARE(result, int(CInstallerMainWindow::EXIT_FAILED));
    QStringList texts;
    for (const BoxAnswerer::Box &box : std::as_const(answerer.boxes))
        texts << plainText(box.text);
    // The texts, in order, match the row's list exactly.
    QCOMPARE(texts, boxes);
    // The run's own message is the product's, the package's error its own.
    QCOMPARE(answerer.boxes.last().header, header);
    // The run's own box has the failure's icon kind 3.
    QCOMPARE(answerer.boxes.last().iconKind, 3);
    // The page-less run leaves what the row says: the files and the uninstall entries agree for
    // each package.
    QCOMPARE(QFile::exists(target(QStringLiteral("Studio/studio.txt"))), studioStays);
    QCOMPARE(uninstallEntryExists(kStudioCode), studioStays);
    QCOMPARE(QFile::exists(target(QStringLiteral("Codecs/codecs.txt"))), codecsStay);
    QCOMPARE(uninstallEntryExists(kCodecsCode), codecsStay);
}

#include "tst_wizardwalks.moc"
