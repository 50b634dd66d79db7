// The wizard's pages on the real frame: what each page shows and offers in
// each of its states, and the tables behind them.

#include "wizard/completepage.h"
#include "wizard/downloadpage.h"
#include "wizard/installerstyle.h"
#include "wizard/languagepage.h"
#include "wizard/licensepage.h"
#include "wizard/maintenancepage.h"
#include "wizard/progresspage.h"
#include "wizard/teaserwidget.h"
#include "wizard/welcomepage.h"

#include "config/trace.h"
#include "platform/session/session.h"
#include "widgets/marlgradientbutton.h"
#include "widgets/marllistview.h"
#include "widgets/marlmessagebox.h"
#include "widgets/marlphasedprogressbar.h"
#include "widgets/marlprogressbar.h"
#include "widgets/marlradiobutton.h"
#include "widgets/marltextruns.h"

#include "testsupport.h"
#include "wizardrow.h"
#include "wizardtestpages.h"

#include <QAbstractProxyModel>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

using Buttons = CMarlWizardButtons;
using wizardrow::visibleButtons;

namespace {

// The product name every page text is checked against: expected texts hold %1, so "%1 installed"
// with arg(kProduct) gives "Corvane Marl Suite installed", which is what the completion test
// expects after the operation succeeds.
const QString kProduct = QStringLiteral("Corvane Marl Suite");

// Operation codes handed to setOperType. The wizard chooses each page's texts by them, so the
// completion, progress and maintenance tests pick their rows with these values.
enum Operation { Install = 3, Uninstall = 4, Repair = 5 };

// Builds a picture filled with one colour, 90 pixels high. It gives the teaser widget and the
// teaser records a non-null picture without reading any file.
QPixmap colouredPicture(const QColor &colour, int width = 100)
{
    QPixmap picture(width, 90);
    picture.fill(colour);
    return picture;
}

// A teaser record as the controller hands it out.
std::unique_ptr<teaserUiInfo_t> teaser(const QString &text, bool withPicture = true, bool withRtlPicture = true)
{
    // A fresh record for each call: each test owns its own and passes raw pointers to the page.
    auto record = std::make_unique<teaserUiInfo_t>();
    // Each of the three parts can be left out alone, so progressTeaserRecords can drop just one of
    // them per row and see the page refuse the record.
    if (withPicture)
        record->picture = colouredPicture(Qt::red).toImage();
    if (withRtlPicture)
        record->pictureRtl = colouredPicture(Qt::blue).toImage();
    // An empty text adds no entry at all, not an empty one. The "no texts" row relies on this.
    // Text is stored under 2057, the language id the English runs use here.
    if (!text.isEmpty())
        record->texts.insert(2057, text);
    return record;
}

// A catalogue with the one text of the licence page's save filter, made to
// its key: the context, the source text and no comment.
class FilterKeyCatalogue : public QTranslator
{
public:
    // Nothing is loaded into this catalogue from a file, so it reports itself as not empty.
    bool isEmpty() const override { return false; }
    // Answers only the one key the licence page asks for. Every other lookup gets a null string,
    // which tells the toolkit this catalogue has no text for it.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int) const override
    {
        // All three parts of the key must match: context "CLicensePage", source "(*.txt)", and a
        // disambiguation that is null or empty.
        if (qstrcmp(context, "CLicensePage") == 0 && qstrcmp(sourceText, "(*.txt)") == 0
            && (!disambiguation || !*disambiguation))
            return QStringLiteral("Plain text (*.txt)");
        // A null result lets the toolkit fall through to the next installed catalogue, or to the
        // source text itself.
        return QString();
    }
};

// A catalogue installed for as long as it lives: "key" for the filter key's
// own, else one of the demo's compiled catalogues by its file name.
class InstalledCatalogue
{
public:
    // Picks the translator by name, then installs it only if it exists. The catalogue is in effect
    // from construction to destruction.
    explicit InstalledCatalogue(const QString &name)
    {
        // "key" means the hand-made catalogue above, which needs no file.
        if (name == QLatin1String("key")) {
            m_translator = std::make_unique<FilterKeyCatalogue>();
        } else {
            // Any other name is the file name of a compiled catalogue looked up in
            // TEST_CATALOGUE_DIR, for example "installer_2_5_ger.qm".
            m_translator = std::make_unique<QTranslator>();
            // A file that does not load leaves no translator. isInstalled then reports false, and
            // the callers fail with QVERIFY instead of testing the untranslated texts.
            if (!m_translator->load(name, QStringLiteral(TEST_CATALOGUE_DIR)))
                m_translator.reset();
        }
        if (m_translator)
            QCoreApplication::installTranslator(m_translator.get());
    }
    // Removing the translator here keeps a language from one data row or test out of the next one.
    ~InstalledCatalogue()
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
    }
    // False when the named catalogue could not be loaded.
    bool isInstalled() const { return m_translator != nullptr; }

private:
    // The object owns the one installed translator and removes it once, so copying is disabled.
    Q_DISABLE_COPY(InstalledCatalogue)
    std::unique_ptr<QTranslator> m_translator;
};

// Calls the widget's onFrameChange by name through the meta-object, the same way its timer would,
// so a test can step frames without waiting. A missing or non-invokable name fails the QVERIFY.
// That records the failure and returns only from this helper.
void invokeFrameChange(CTeaserWidget *widget)
{
    QVERIFY(QMetaObject::invokeMethod(widget, "onFrameChange"));
}

} // namespace

// Checks the wizard's real pages, each inside a fresh Host. init gives every test function and
// data row a new temporary system root and host, and cleanup tears them down, so no page,
// translator, trace setting or layout direction carries over.
class tst_WizardPages : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, and calls init before and cleanup after each test function
    // or data row.
    void initTestCase();
    void init();
    void cleanup();

    void completionTextsAndButtons_data();
    void completionTextsAndButtons();
    void completionWaitsForTheOperation();

    void welcomeStates_data();
    void welcomeStates();
    void welcomeChoiceNamesNext();
    void welcomeLateResultLeavesTheRowAlone();
    void languageChangeKeepsThePageTexts_data();
    void languageChangeKeepsThePageTexts();
    void languageChangeKeepsTheFocus();

    void licencePath_data();
    void licencePath();
    void licenceLoadsInItsLanguage();
    void licenceLoadsLateForArabic();
    void licenceMissingFile();
    void licenceTooLarge_data();
    void licenceTooLarge();
    void licenceSavedAsUtf8_data();
    void licenceSavedAsUtf8();
    void licenceSaveDialogSpeaksTheRunsLocale();
    void licenceSaveFilterLabel_data();
    void licenceSaveFilterLabel();
    void licenceSaveGivesTheKeyboardBack_data();
    void licenceSaveGivesTheKeyboardBack();

    void teaserOrder();
    void teaserTextChoice_data();
    void teaserTextChoice();
    void teaserWithoutPictures();
    void progressTeasersReplaced();
    void progressTeaserRecords_data();
    void progressTeaserRecords();
    void progressCancelAndReentry();
    void progressBarOnEntry();

    void languageNamesSortedAndDistinct();
    void languageLeavingEmitsTheChoice();
    void languageWithoutCurrentRow();
    void screenReaderFindsThePageShown_data();
    void screenReaderFindsThePageShown();
    void scrollingTextWithTheKeyboard_data();
    void scrollingTextWithTheKeyboard();
    void stepBarNamesTheCurrentStep();

    void downloadTimeLeft_data();
    void downloadTimeLeft();
    void downloadComplete();

    void maintenanceWithoutRepair();
    void maintenanceButtons();
    void maintenanceButtonsAtTheRight_data();
    void maintenanceButtonsAtTheRight();

private:
    // Shows the host window and fails if it is never exposed.
    void showHost();
    // Writes bytes into the shared licence folder and returns the full path. A later write to the
    // same name replaces the earlier one.
    QString writeEula(const QString &name, const QByteArray &html);
    // A licence page of the texts writeEula wrote, alone in the wizard,
    // shown in the language given.
    CLicensePage *showLicencePage(int language, const QString &code);

    // The temporary system root of the current test. It is created before the host and destroyed
    // after it.
    std::unique_ptr<testsupport::TempSystemRoot> m_root;
    // The host window, which owns the wizard and every page given to it with setPage.
    std::unique_ptr<Host> m_host;
    // Borrowed from m_host. It is cleared in cleanup before the host is destroyed.
    CInstallerWizard *m_wizard = nullptr;
    // One folder for the whole run, so licence files written by one test stay for later ones. No
    // test writes Licence_fre.htm, which is what licenceMissingFile counts on.
    QTemporaryDir m_eulaDir;
    // The home folder of the run: the toolkit's dialogs keep their state
    // (the folder visited last) there, never in the real one.
    QTemporaryDir m_home;
};

// Runs once, before any test.
void tst_WizardPages::initTestCase()
{
    // Both temporary folders must exist before HOME and the licence pages point into them.
    QVERIFY(m_eulaDir.isValid() && m_home.isValid());
    // Every dialog opened later, including the toolkit's save dialog, reads and writes its state
    // under this folder.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // QStandardPaths test mode sends the writable standard locations to test folders, so no real
    // configuration of the account is touched.
    QStandardPaths::setTestModeEnabled(true);
}

// Made in this order because the host is built while the temporary root already exists.
void tst_WizardPages::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
    m_host = std::make_unique<Host>();
    m_wizard = m_host->wizard;
    // Every test starts as an install. Tests that need a repair or an uninstall set it again
    // before their pages are entered.
    m_wizard->setOperType(Install);
}

// Tears down in the reverse order of init.
void tst_WizardPages::cleanup()
{
    // Cleared first so nothing can reach the wizard after the host has freed it.
    m_wizard = nullptr;
    m_host.reset();
    m_root.reset();
    // licenceMissingFile turns tracing on, so it is turned off for the next test.
    SetTraceOn(false);
    // maintenanceButtonsAtTheRight changes the direction for the whole application.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // Waits until deferred deletions have removed every window. Otherwise a later test's
    // activeModalWidget, activeWindow or focus checks could see a window left over from this one.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_WizardPages::showHost()
{
    m_host->show();
    // Pages read their texts and set their buttons when entered, so tests wait for the window to
    // be exposed before checking them.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

QString tst_WizardPages::writeEula(const QString &name, const QByteArray &html)
{
    // For example "Licence_eng.htm" becomes that name inside m_eulaDir.
    const QString path = m_eulaDir.filePath(name);
    testsupport::writeFile(path, html);
    return path;
}

// Builds the licence page on the shared folder with prefix "Licence_" and format "htm", so
// language code "eng" reads Licence_eng.htm, as licencePath shows. The language is set before the
// window shows, so the page reads the file for that language when it is first entered.
CLicensePage *tst_WizardPages::showLicencePage(int language, const QString &code)
{
    auto *page = new CLicensePage(m_wizard, true, 1, false, m_eulaDir.path() + QLatin1Char('/'),
                                  QStringLiteral("Licence_"), QStringLiteral("htm"));
    m_wizard->setPage(PAGE_LICENSE, page);
    m_wizard->setLanguage(language, code);
    showHost();
    return page;
}

// ---------------------------------------------------------------------------
// Completion page

void tst_WizardPages::completionTextsAndButtons_data()
{
    // One row per operation and outcome. restart is the wizard's reboot flag and updater the
    // page's last constructor argument. title, message and detail are the expected texts, with %1
    // for the product. choices says whether the two restart buttons show. row lists the visible
    // wizard buttons, where " (off)" marks a disabled one.
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("updater");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("choices");
    QTest::addColumn<QStringList>("row");

    // Only successful installs and repairs that need a restart show this detail, and only they
    // offer the two restart choices.
    const QString restartDetail = QStringLiteral("Before you can use the application, you must restart your computer.");
    const QStringList finish{QStringLiteral("Finish")};
    const QStringList backCancel{QStringLiteral("Back"), QStringLiteral("Cancel")};
    const int ok = CCompletePage::RESULT_SUCCEEDED;
    const int failed = CCompletePage::RESULT_FAILED;
    const int cancelled = CCompletePage::RESULT_CANCELLED;

    // A plain successful install: the detail points the user to the wizard that Finish starts.
    QTest::newRow("install, no restart")
        << int(Install) << ok << false << false << QStringLiteral("%1 installed")
        << QStringLiteral("%1 has been successfully installed on your computer.")
        << QStringLiteral("Click Finish to start a wizard, which will guide you to make the most of your new "
                          "application in a few easy steps.")
        << false << finish;
    // The same install with the updater flag set: same title and message, no detail.
    QTest::newRow("install, no restart, updater")
        << int(Install) << ok << false << true << QStringLiteral("%1 installed")
        << QStringLiteral("%1 has been successfully installed on your computer.") << QString() << false << finish;
    // A restart is needed: the detail asks for it and both choices show, with Finish still the
    // only button.
    QTest::newRow("install, restart")
        << int(Install) << ok << true << false << QStringLiteral("%1 installed")
        << QStringLiteral("%1 has been successfully installed on your computer.") << restartDetail << true << finish;
    // A failed install has no detail and offers only Finish.
    QTest::newRow("install failed") << int(Install) << failed << false << false << QStringLiteral("%1 not installed")
                                    << QStringLiteral("%1 was not installed on your computer.") << QString() << false
                                    << finish;
    // An install has no maintenance page to go back to: Finish ends it.
    QTest::newRow("install cancelled")
        << int(Install) << cancelled << false << false << QStringLiteral("%1 not installed")
        << QStringLiteral("%1 was not installed on your computer.") << QString() << false << finish;
    // A successful repair that needs a restart gets the same detail and choices as an install.
    QTest::newRow("repair, restart") << int(Repair) << ok << true << false << QStringLiteral("%1 repaired")
                                     << QStringLiteral("%1 has been successfully repaired.") << restartDetail << true
                                     << finish;
    // Without a restart, the repair's message itself tells the user to click Finish.
    QTest::newRow("repair, no restart")
        << int(Repair) << ok << false << false << QStringLiteral("%1 repaired")
        << QStringLiteral("%1 has been successfully repaired. Click Finish to finish the repair.") << QString()
        << false << finish;
    // A cancelled repair sends the user back: Back leads to the maintenance menu, Cancel exits.
    QTest::newRow("repair cancelled")
        << int(Repair) << cancelled << false << false << QStringLiteral("%1 not repaired")
        << QStringLiteral("%1 repair was cancelled. Click Back to go to the maintenance menu and complete the repair.")
        << QStringLiteral("Click Cancel to exit without completing the repair.") << false << backCancel;
    // The reboot flag is set here, yet a failed repair offers no restart choices and keeps the
    // Back and Cancel row.
    QTest::newRow("repair failed")
        << int(Repair) << failed << true << false << QStringLiteral("%1 not repaired")
        << QStringLiteral("%1 repair failed. Click Back to go to the maintenance menu and complete the repair.")
        << QStringLiteral("Click Cancel to exit without completing the repair.") << false << backCancel;
    // A successful uninstall puts the Finish sentence into its message and has no detail.
    QTest::newRow("uninstall") << int(Uninstall) << ok << false << false << QStringLiteral("%1 uninstalled")
                               << QStringLiteral("%1 has been successfully uninstalled. Click Finish to finish the "
                                                 "uninstallation.")
                               << QString() << false << finish;
    // A removal has no texts that ask about a restart: none is offered.
    QTest::newRow("uninstall, restart") << int(Uninstall) << ok << true << false << QStringLiteral("%1 uninstalled")
                                        << QStringLiteral("%1 has been successfully uninstalled. Click Finish to "
                                                          "finish the uninstallation.")
                                        << QString() << false << finish;
    // A cancelled or failed uninstall offers Back and Cancel, like a repair in the same state.
    QTest::newRow("uninstall cancelled")
        << int(Uninstall) << cancelled << false << false << QStringLiteral("%1 not uninstalled")
        << QStringLiteral("%1 uninstallation was cancelled. Click Back to go to the maintenance menu and complete the "
                          "uninstallation.")
        << QStringLiteral("Click Cancel to exit without completing the uninstallation.") << false << backCancel;
    QTest::newRow("uninstall failed")
        << int(Uninstall) << failed << false << false << QStringLiteral("%1 not uninstalled")
        << QStringLiteral("%1 uninstallation failed. Click Back to go to the maintenance menu to retry the "
                          "uninstallation.")
        << QStringLiteral("Click Cancel to exit without completing the uninstallation.") << false << backCancel;
    // The operation still runs (its progress page was passed over).
    QTest::newRow("install running") << int(Install) << int(CCompletePage::RESULT_RUNNING) << false << false
                                     << QStringLiteral("Installing %1")
                                     << QStringLiteral("This may take several minutes. Please wait.") << QString()
                                     << false << QStringList{QStringLiteral("Finish (off)")};
}

// Applies one row's operation, reboot flag, updater flag and result to a real completion page,
// then compares its texts, its restart choices, the wizard's buttons and the accessible name of
// the result picture.
void tst_WizardPages::completionTextsAndButtons()
{
    QFETCH(int, operation);
    QFETCH(int, result);
    QFETCH(bool, restart);
    QFETCH(bool, updater);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(bool, choices);
    QFETCH(QStringList, row);

    // The operation and the reboot flag are set on the wizard before the page is built, and the
    // result is set before the page is shown, so the page enters already in the row's state.
    m_wizard->setOperType(operation);
    m_wizard->setRebootRequired(restart);
    auto *page = new CCompletePage(m_wizard, true, 0, false, updater);
    m_wizard->setPage(PAGE_COMPLETE, page);
    page->setResult(result);
    showHost();

    // The completion page is the only page, so it is the one shown.
    QCOMPARE(m_wizard->currentId(), int(PAGE_COMPLETE));
    QCOMPARE(page->titleText(), title.arg(kProduct));
    QCOMPARE(page->messageText(), message.arg(kProduct));
    QCOMPARE(page->detailText(), detail);
    // The two restart buttons show or hide together.
    QCOMPARE(page->restartNowButton()->isVisible(), choices);
    QCOMPARE(page->restartLaterButton()->isVisible(), choices);
    if (choices) {
        QCOMPARE(page->restartNowButton()->text(),
                 QStringLiteral("I want to restart my computer now (highly recommended)"));
        QCOMPARE(page->restartLaterButton()->text(), QStringLiteral("I will restart my computer later"));
        // When the choice is offered, restarting now is preselected.
        QVERIFY(page->isRestartNowChecked());
    }
    QCOMPARE(visibleButtons(m_wizard), row);

    // The result's picture (the installer's style draws it) reaches a
    // screen reader with the name of the outcome it stands for; the page of
    // a running operation shows none.
    auto *style = new CInstallerStyle(CInstallerStyle::defaultResourceRoot());
    // The page is the style's parent, so the style is freed together with the page.
    style->setParent(page);
    page->setStyle(style);
    // Entered again under the installer's style, the page's labels hold the pictures this style
    // draws, which the loop below compares with.
    page->initializePage();
    QStringList pictures;
    // Compares every label's picture with both standard result pictures. Each match adds that
    // label's accessible name.
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        const QImage shown = label->pixmap().toImage();
        for (QStyle::StandardPixmap standard : {SP_InstallerSuccess, SP_InstallerFailure}) {
            const QImage picture = page->style()->standardPixmap(standard, nullptr, page).toImage();
            // Labels without a picture are skipped, so a null picture never counts as a match.
            if (!shown.isNull() && shown == picture)
                pictures << QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label))
                                ->text(QAccessible::Name);
        }
    }
    // A finished outcome gives exactly one match, named by the page title, for example "Corvane
    // Marl Suite not installed". A running operation gives none.
    QCOMPARE(pictures, result == CCompletePage::RESULT_RUNNING ? QStringList() : QStringList{title.arg(kProduct)});
}

void tst_WizardPages::completionWaitsForTheOperation()
{
    // The progress page was passed over: the completion page is current
    // while the operation runs, and must neither claim success nor offer
    // Finish before it ends.
    auto *page = new CCompletePage(m_wizard, true, 0, false, false);
    m_wizard->setPage(PAGE_COMPLETE, page);
    page->setResult(CCompletePage::RESULT_RUNNING);
    showHost();
    QCOMPARE(visibleButtons(m_wizard), QStringList{QStringLiteral("Finish (off)")});
    QVERIFY(!page->titleText().contains(QLatin1String("installed")));

    // A new result, delivered while the page shows, updates the title and enables Finish without
    // entering the page again.
    page->setResult(CCompletePage::RESULT_SUCCEEDED);
    QCOMPARE(page->titleText(), QStringLiteral("Corvane Marl Suite installed"));
    QCOMPARE(visibleButtons(m_wizard), QStringList{QStringLiteral("Finish")});
}

// ---------------------------------------------------------------------------
// Welcome page

void tst_WizardPages::welcomeStates_data()
{
    // result -1 leaves the update check running. 0 and 1 are delivered through wuResult, where 1
    // means an update was found. row is the visible button row in each state.
    QTest::addColumn<bool>("languagePage");
    QTest::addColumn<int>("result"); // -1 none yet, 0 no update, 1 update found
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("row");

    const QString checking = QStringLiteral("Checking the internet for the latest version of Corvane Marl Suite");
    const QString latest = QStringLiteral("You are installing the latest version of Corvane Marl Suite.");
    const QString found =
        QStringLiteral("There is an updated version of Corvane Marl Suite available. What would you like to do?");
    // While the check runs with no page before it, Next shows but is disabled.
    QTest::newRow("checking") << false << -1 << checking
                              << QStringList{QStringLiteral("Next (off)"), QStringLiteral("Cancel")};
    // With the language page before it, the running check leaves only Cancel visible.
    QTest::newRow("checking after the language page") << true << -1 << checking
                                                      << QStringList{QStringLiteral("Cancel")};
    // No update: Next is enabled, and Back appears only when there is a page to go back to.
    QTest::newRow("no update") << false << 0 << latest << QStringList{QStringLiteral("Next"), QStringLiteral("Cancel")};
    QTest::newRow("no update after the language page")
        << true << 0 << latest << QStringList{QStringLiteral("Back"), QStringLiteral("Next"), QStringLiteral("Cancel")};
    // An update found turns Next into Download.
    QTest::newRow("update found") << false << 1 << found
                                  << QStringList{QStringLiteral("Download"), QStringLiteral("Cancel")};
    QTest::newRow("update found after the language page")
        << true << 1 << found
        << QStringList{QStringLiteral("Back"), QStringLiteral("Download"), QStringLiteral("Cancel")};
}

void tst_WizardPages::welcomeStates()
{
    QFETCH(bool, languagePage);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QStringList, row);

    // A page placed at PAGE_LANGUAGE before the welcome page gives Back something to lead to.
    if (languagePage)
        m_wizard->setPage(PAGE_LANGUAGE, new TestPage(m_wizard, 0, false, -1, false, nullptr));
    auto *welcome = new CWelcomePage(m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_WELCOME, welcome);
    // Starting at the welcome page keeps a language page, when present, behind it in the history.
    m_wizard->setStartId(PAGE_WELCOME);
    showHost();
    // Entering the page starts the check, so the page reports it as running before any result.
    QCOMPARE(welcome->checkState(), int(CWelcomePage::CHECK_RUNNING));
    // Only rows with a result deliver one. The -1 rows stay in the checking state.
    if (result >= 0)
        welcome->wuResult(result == 1);

    QLabel *text = nullptr;
    const QList<QLabel *> labels = welcome->findChildren<QLabel *>();
    // Takes the last visible, non-empty label that is a direct child of the page. Labels inside
    // the choices are not direct children, so they never win.
    for (QLabel *label : labels) {
        // The page's own message, not the text of a choice.
        if (label->parentWidget() == welcome && label->isVisible() && !label->text().isEmpty())
            text = label;
    }
    QVERIFY(text);
    // The product's name stands in one run that no line ends inside.
    QCOMPARE(MarlTextRuns::withoutRunMarks(text->text()), message);
    QVERIFY(text->text().contains(MarlTextRuns::keptWhole(kProduct)));
    QCOMPARE(visibleButtons(m_wizard), row);
    // Download is selected exactly when an update was found.
    QCOMPARE(welcome->isDownloadSelected(), result == 1);
    const QList<CMarlRadioButton *> choices = welcome->findChildren<CMarlRadioButton *>();
    // Both choices always exist. They are visible only when an update was found.
    QCOMPARE(choices.size(), 2);
    for (CMarlRadioButton *choice : choices)
        QCOMPARE(choice->isVisible(), result == 1);
}

// Checks that the chosen option names the Next button and decides which page Next leads to, and
// that both survive going back.
void tst_WizardPages::welcomeChoiceNamesNext()
{
    auto *welcome = new CWelcomePage(m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_WELCOME, welcome);
    m_wizard->setPage(PAGE_DOWNLOAD, new TestPage(m_wizard, 2, true, 0, false, nullptr));
    m_wizard->setPage(PAGE_LICENSE, new TestPage(m_wizard, 3, true, 1, false, nullptr));
    showHost();
    // An update found selects Download, and Next takes its name.
    welcome->wuResult(true);
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("Download"));

    // The other choice: Next is Next again and leads to the licence page.
    const QList<CMarlRadioButton *> choices = welcome->findChildren<CMarlRadioButton *>();
    // The second choice installs the current version.
    CMarlRadioButton *current = choices.value(1);
    QCOMPARE(current->text(), QStringLiteral("Install the current version"));
    current->click();
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("Next"));
    QVERIFY(!welcome->isDownloadSelected());
    // With the current version chosen, Next passes over the download page and goes to the licence
    // page.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_LICENSE));

    // Back keeps the last choice and its text.
    m_wizard->backClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_WELCOME));
    QVERIFY(current->isChecked());
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("Next"));
    // The first choice brings the Download name back, and Next then leads to the download page.
    choices.value(0)->click();
    QCOMPARE(m_wizard->buttonText(Buttons::NextButton), QStringLiteral("Download"));
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_DOWNLOAD));
}

void tst_WizardPages::languageChangeKeepsThePageTexts_data()
{
    // Each row shows a page whose button row differs from the standard Back, Next, Cancel.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("row");

    QTest::newRow("licence") << QStringLiteral("licence")
                             << QStringList({QStringLiteral("Back"), QStringLiteral("I accept"), QStringLiteral("Cancel")});
    QTest::newRow("welcome, download chosen")
        << QStringLiteral("welcome") << QStringList({QStringLiteral("Download"), QStringLiteral("Cancel")});
    QTest::newRow("cancelled repair") << QStringLiteral("repair")
                                      << QStringList({QStringLiteral("Back"), QStringLiteral("Cancel")});
}

// The language-change event reaches the row after the page has set its own
// texts: they stay, in the new language, over the standard ones.
void tst_WizardPages::languageChangeKeepsThePageTexts()
{
    // Brings the named page up in its own state, then sends a language change and expects the same
    // row.
    QFETCH(QString, page);
    QFETCH(QStringList, row);

    if (page == QLatin1String("licence")) {
        m_wizard->setPage(PAGE_WELCOME, new TestPage(m_wizard, 1, true, 0, false, nullptr));
        m_wizard->setPage(PAGE_LICENSE, new TestPage(m_wizard, 3, true, 1, false, nullptr));
        showHost();
        m_wizard->nextClicked();
    } else if (page == QLatin1String("welcome")) {
        // Welcome with an update found, so Next reads Download.
        auto *welcome = new CWelcomePage(m_wizard, true, 0, false);
        m_wizard->setPage(PAGE_WELCOME, welcome);
        m_wizard->setPage(PAGE_DOWNLOAD, new TestPage(m_wizard, 2, true, 0, false, nullptr));
        showHost();
        welcome->wuResult(true);
    } else {
        // A repair that starts on the maintenance page and is put straight onto a completion page
        // with a cancelled result.
        m_wizard->setOperType(Repair);
        m_wizard->setPage(PAGE_MAINTENANCE, new TestPage(m_wizard, 4, true, 0, false, nullptr));
        m_wizard->setPage(PAGE_PROGRESS, new TestPage(m_wizard, 7, true, 1, false, nullptr));
        auto *complete = new CCompletePage(m_wizard, true, 2, false, false);
        m_wizard->setPage(PAGE_COMPLETE, complete);
        m_wizard->setStartId(PAGE_MAINTENANCE);
        showHost();
        complete->setResult(CCompletePage::RESULT_CANCELLED);
        m_wizard->setCurrentPage(PAGE_COMPLETE);
    }
    QCOMPARE(visibleButtons(m_wizard), row);
    // Sent directly to the host, so it reaches the wizard and its row while the page's own texts
    // are already in place.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(m_host.get(), &change);
    QCOMPARE(visibleButtons(m_wizard), row);
}

// The language chosen at the start changes the texts once the first page
// shows; the keyboard stays where the page put it (the list, not Next).
void tst_WizardPages::languageChangeKeepsTheFocus()
{
    auto *page = new CLanguagePage(m_wizard, false, -1, false);
    m_wizard->setPage(PAGE_LANGUAGE, page);
    m_wizard->setPage(PAGE_WELCOME, new TestPage(m_wizard, 1, true, 0, false, nullptr));
    // German and English are offered, with 2057 preselected. An empty name lets the page supply
    // one.
    page->setLanguages({{1031, QString()}, {2057, QString()}}, 2057);
    showHost();
    // The window must be active before any widget can have focus. The QTRY then waits for the page
    // to put focus on its list.
    m_host->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), page->listView());
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(m_host.get(), &change);
    QCOMPARE(QApplication::focusWidget(), page->listView());
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("Next"), QStringLiteral("Cancel")}));
}

// Checks that a check result arriving after the user has left the welcome page neither changes the
// licence page's row nor shows the welcome page, and that it is kept for when the page shows
// again.
void tst_WizardPages::welcomeLateResultLeavesTheRowAlone()
{
    auto *welcome = new CWelcomePage(m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_WELCOME, welcome);
    auto *licence = new TestPage(m_wizard, 3, true, 1, false, nullptr);
    licence->setButtonText(Buttons::NextButton, QStringLiteral("I accept"));
    m_wizard->setPage(PAGE_LICENSE, licence);
    showHost();
    // The user went on while the check ran.
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_LICENSE));
    const QStringList licenceRow{QStringLiteral("Back"), QStringLiteral("I accept"), QStringLiteral("Cancel")};
    QCOMPARE(visibleButtons(m_wizard), licenceRow);

    // An update found, delivered late: the row stays the licence page's.
    welcome->wuResult(true);
    QCOMPARE(visibleButtons(m_wizard), licenceRow);
    QVERIFY(!welcome->isVisible());

    // Shown again, the page offers what the check found.
    m_wizard->backClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_WELCOME));
    // The late result was kept: back on the page, Download is selected and named.
    QVERIFY(welcome->isDownloadSelected());
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("Download"), QStringLiteral("Cancel")}));
}

// ---------------------------------------------------------------------------
// Licence page

void tst_WizardPages::licencePath_data()
{
    // name is the expected file name inside the folder. An empty name means eulaFilePath refuses
    // the request and returns an empty string.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name"); // empty: refused

    // A leading dot in the format, or its absence, gives one dot either way: "htm" and ".htm" both
    // give Licence_eng.htm.
    QTest::newRow("format without dot") << QStringLiteral("Licence_") << QStringLiteral("eng") << QStringLiteral("htm")
                                        << QStringLiteral("Licence_eng.htm");
    QTest::newRow("format with dot") << QStringLiteral("Licence_") << QStringLiteral("eng") << QStringLiteral(".htm")
                                     << QStringLiteral("Licence_eng.htm");
    // An empty format falls back to htm.
    QTest::newRow("empty format") << QStringLiteral("Licence_") << QStringLiteral("eng") << QString()
                                  << QStringLiteral("Licence_eng.htm");
    // The format's letters keep their case: ".HTML" stays ".HTML".
    QTest::newRow("dotted format keeps its case") << QStringLiteral("Licence_") << QStringLiteral("ger")
                                                  << QStringLiteral(".HTML") << QStringLiteral("Licence_ger.HTML");
    QTest::newRow("other format") << QStringLiteral("eula_") << QStringLiteral("ara") << QStringLiteral("txt")
                                  << QStringLiteral("eula_ara.txt");
    // A prefix or a format that would take the path out of the folder is refused, whatever the
    // code.
    QTest::newRow("prefix leaving the folder") << QStringLiteral("../eula_") << QStringLiteral("eng")
                                               << QStringLiteral("htm") << QString();
    QTest::newRow("format naming a folder") << QStringLiteral("eula_") << QStringLiteral("eng")
                                            << QStringLiteral("htm/../../x") << QString();
}

void tst_WizardPages::licencePath()
{
    QFETCH(QString, prefix);
    QFETCH(QString, code);
    QFETCH(QString, format);
    QFETCH(QString, name);

    // The folder is never read here. The page only builds the path, so the folder need not exist.
    const QString folder = QStringLiteral("/cache/{A}/Installer/Eula/");
    CLicensePage page(m_wizard, true, 0, false, folder, prefix, format);
    // For example, prefix "eula_", code "ara" and format "txt" give
    // "/cache/{A}/Installer/Eula/eula_ara.txt".
    QCOMPARE(page.eulaFilePath(code), name.isEmpty() ? QString() : folder + name);
}

void tst_WizardPages::licenceLoadsInItsLanguage()
{
    writeEula(QStringLiteral("Licence_eng.htm"), "<p>English terms</p>");
    auto *page = new CLicensePage(m_wizard, true, 1, false, m_eulaDir.path() + QLatin1Char('/'),
                                  QStringLiteral("Licence_"), QStringLiteral("htm"));
    m_wizard->setPage(PAGE_WELCOME, new TestPage(m_wizard, 1, true, 0, false, nullptr));
    m_wizard->setPage(PAGE_LICENSE, page);
    // Language 2057 with code "eng" selects Licence_eng.htm.
    m_wizard->setLanguage(2057, QStringLiteral("eng"));
    // Starting at the licence page, with a page before it, gives the row its Back button.
    m_wizard->setStartId(PAGE_LICENSE);
    showHost();

    QCOMPARE(page->browser()->toPlainText(), QStringLiteral("English terms"));
    QCOMPARE(visibleButtons(m_wizard),
             QStringList({QStringLiteral("Back"), QStringLiteral("I accept"), QStringLiteral("Cancel")}));
    // The page names no default button.
    QCOMPARE(page->defaultButton(), -1);
    // The licence text itself has the keyboard, so it can be scrolled at once.
    QVERIFY(page->browser()->hasFocus());

    // Entering again in the same language keeps the text as it was read.
    writeEula(QStringLiteral("Licence_eng.htm"), "<p>Changed terms</p>");
    m_wizard->backClicked();
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_LICENSE));
    // Same language on re-entry: the text read first is still shown, not the changed file.
    QCOMPARE(page->browser()->toPlainText(), QStringLiteral("English terms"));
    QCOMPARE(visibleButtons(m_wizard),
             QStringList({QStringLiteral("Back"), QStringLiteral("I accept"), QStringLiteral("Cancel")}));
}

void tst_WizardPages::licenceLoadsLateForArabic()
{
    // The Arabic licence text is written as UTF-8.
    writeEula(QStringLiteral("Licence_ara.htm"), QStringLiteral("<p>شروط الترخيص</p>").toUtf8());
    auto *page = new CLicensePage(m_wizard, true, 1, false, m_eulaDir.path() + QLatin1Char('/'),
                                  QStringLiteral("Licence_"), QStringLiteral("htm"));
    m_wizard->setPage(PAGE_LICENSE, page);
    m_wizard->setLanguage(1025, QStringLiteral("ara"));
    // These four debug lines are expected in this order, and QtTest fails the test if any of them
    // never appears.
    QTest::ignoreMessage(QtDebugMsg, "NextButton disabled");
    QTest::ignoreMessage(QtDebugMsg, "loadEulaFile");
    QTest::ignoreMessage(QtDebugMsg, "loadEulaFile - end");
    QTest::ignoreMessage(QtDebugMsg, "NextButton enabled");
    // Shown without waiting, so the checks just after it see the page before any event has been
    // handled.
    m_host->show();

    // First empty, Next disabled; the text follows once the page shows.
    // Checked before the events are let in, which may already bring it.
    QCOMPARE(page->browser()->toPlainText(), QString());
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("I accept (off)"), QStringLiteral("Cancel")}));
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QTRY_COMPARE(page->browser()->toPlainText(), QStringLiteral("شروط الترخيص"));
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("I accept"), QStringLiteral("Cancel")}));
    // The page's own entry agrees: applying the page again keeps Next.
    page->updateWizardButtons();
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("I accept"), QStringLiteral("Cancel")}));
}

void tst_WizardPages::licenceMissingFile()
{
    // Tracing on, and its output captured, so the missing path can be read back.
    SetTraceOn(true);
    platform::DebugOutputCapture debug;
    auto *page = showLicencePage(1036, QStringLiteral("fre"));

    QCOMPARE(page->browser()->toPlainText(), QString());
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("I accept"), QStringLiteral("Cancel")}));
    const QString missing = m_eulaDir.filePath(QStringLiteral("Licence_fre.htm"));
    // On failure, the captured lines are printed to show what was traced instead.
    QVERIFY2(debug.lines().contains(QStringLiteral("CLicensePage: licence file not found: ") + missing),
             qPrintable(debug.lines().join(QLatin1Char('\n'))));
}

void tst_WizardPages::licenceTooLarge_data()
{
    // file is the one grown past its limit, size its length, and bound the limit the refusal
    // names. shown is the text left on the page.
    QTest::addColumn<QString>("file");   // grown beyond its bound
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("bound");   // named in the line that refuses it
    QTest::addColumn<QString>("shown");  // the text the page shows

    // A licence text may hold 4 MiB, a picture it shows 1 MiB.
    QTest::newRow("the licence text") << QStringLiteral("Licence_eng.htm") << qint64(4 * 1024 * 1024 + 1)
                                      << qint64(4 * 1024 * 1024) << QString();
    // A picture one byte over 1 MiB is refused, while the licence text around it is still shown.
    QTest::newRow("a picture in it") << QStringLiteral("logo.png") << qint64(1024 * 1024 + 1) << qint64(1024 * 1024)
                                     << QStringLiteral("English terms");
}

// Writes the licence text and the picture it shows, grows one of them to one byte past its limit,
// and checks the traced refusal, the text shown and the row.
void tst_WizardPages::licenceTooLarge()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(qint64, bound);
    QFETCH(QString, shown);

    // The licence text grows by a comment, the picture by a hole in it.
    QByteArray licence("<p>English terms</p><img src=\"logo.png\">");
    if (file == QLatin1String("Licence_eng.htm"))
        licence += "<!--" + QByteArray(size - licence.size() - 7, 'x') + "-->";
    writeEula(QStringLiteral("Licence_eng.htm"), licence);
    writeEula(QStringLiteral("logo.png"), QByteArray());
    // makeSparse must succeed for the row's file, growing the empty picture to 1048577 bytes
    // without writing its content.
    QVERIFY(testsupport::makeSparse(m_eulaDir.filePath(file), size));
    platform::DebugOutputCapture debug;
    auto *page = showLicencePage(2057, QStringLiteral("eng"));

    // Shown is what could be read; the page goes on as without the file.
    QTRY_VERIFY2(debug.texts().join(QString()).contains(m_eulaDir.filePath(file)
                                                        + QStringLiteral(" was not read: it holds more than %1 bytes")
                                                              .arg(bound)),
                 qPrintable(debug.texts().join(QString())));
    // The document puts U+FFFC where an image stands, so it is removed before comparing. A refused
    // picture leaves just "English terms".
    QCOMPARE(page->browser()->toPlainText().remove(QChar::ObjectReplacementCharacter), shown);
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("I accept"), QStringLiteral("Cancel")}));
}

void tst_WizardPages::licenceSavedAsUtf8_data()
{
    // written says whether a file should exist at the chosen path afterwards. told says whether
    // the failure message must appear.
    QTest::addColumn<QString>("chosen"); // relative to a temporary folder unless absolute; "-" cancels
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("told"); // a message says the file was not saved

    // A plain name in the temporary folder is saved.
    QTest::newRow("chosen file") << QStringLiteral("terms.txt") << true << false;
    // "-" makes the chooser return an empty path: no file and no message.
    QTest::newRow("dialog cancelled") << QStringLiteral("-") << false << false;
    // A copy that was not made is never taken for one that was.
    QTest::newRow("folder missing") << QStringLiteral("missing/terms.txt") << false << true;
    // Writing is expected to fail under /proc, and the message then reports it.
    QTest::newRow("a place that cannot be written") << QStringLiteral("/proc/terms.txt") << false << true;
    // The path names the folder made by the test, so nothing can be written there.
    QTest::newRow("a folder in the file's place") << QStringLiteral("folder") << false << true;
}

// Saves a mixed German, Arabic and list licence as text through a replaced file chooser, then
// checks the offered file name, the filter, any failure message and the bytes written.
void tst_WizardPages::licenceSavedAsUtf8()
{
    QFETCH(QString, chosen);
    QFETCH(bool, written);
    QFETCH(bool, told);

    writeEula(QStringLiteral("Licence_ger.htm"),
              QStringLiteral("<h3>Lizenz</h3><p>Lizenzvertrag für Größe &amp; Maß</p><p>مرحبا</p>"
                             "<ul><li>eins</li><li>zwei</li></ul><p>Ende</p>")
                  .toUtf8());
    auto *page = showLicencePage(1031, QStringLiteral("ger"));

    QTemporaryDir target;
    // Creates the folder that the "folder" row names.
    QVERIFY(QDir(target.path()).mkdir(QStringLiteral("folder")));
    // "-" gives an empty path. Relative names are resolved in the temporary folder, and absolute
    // ones are used as they stand.
    const QString path = chosen == QLatin1String("-") ? QString()
                         : QDir::isAbsolutePath(chosen) ? chosen
                                                        : target.filePath(chosen);
    QString offered;
    QString filter;
    // Replaces the save dialog. It records the default file and filter the page offers, and
    // returns the row's path.
    page->setFileChooser([&](const QString &defaultFile, const QString &filterText) {
        offered = defaultFile;
        filter = filterText;
        return path;
    });
    // Answers the message that may open, and notes what it said.
    QStringList messages;
    QWidget *messageParent = nullptr;
    // onSaveAsTextFile blocks, so this timer can only fire inside an event loop run while it
    // works, as a modal message's is.
    QTimer answerer;
    answerer.setInterval(5);
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<CMarlMessageBox *>(QApplication::activeModalWidget());
        // Returns until the message is visible. The next tick tries again.
        if (!box || !box->isVisible())
            return;
        // Notes header and text, separated by "|", and the parent the message was shown over.
        messages << box->header() + QLatin1Char('|') + box->text();
        messageParent = box->parentWidget();
        box->accept();
    });
    answerer.start();
    page->onSaveAsTextFile();
    answerer.stop();

    // The offered default is the product's name followed by " Licence Agreement.txt", in some
    // folder.
    QVERIFY(offered.endsWith(QStringLiteral("/Corvane Marl Suite Licence Agreement.txt")));
    // No catalogue here: the filter's key itself.
    QCOMPARE(filter, QStringLiteral("(*.txt)"));
    // isFile is false for a missing path and for a folder, so the "folder" row counts as not
    // written.
    QCOMPARE(QFileInfo(path).isFile(), written);
    if (told) {
        // The file and the system's reason, over the installer's window.
        QCOMPARE(messages.size(), 1);
        // The message names the path, then leaves a blank line before the system's reason.
        // Comparing the length checks that some reason actually follows.
        const QString start = QStringLiteral("The licence agreement was not saved|The licence agreement could not be "
                                             "saved as %1.\n\n")
                                  .arg(path);
        QVERIFY2(messages.first().startsWith(start) && messages.first().size() > start.size(),
                 qPrintable(messages.first()));
        // The message stands over the installer's window, not over the page alone.
        QCOMPARE(messageParent, page->window());
    } else {
        QCOMPARE(messages, QStringList());
    }
    if (written) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file starts with no UTF-8 byte order mark.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // Paragraphs and headings keep the blank line between them that the
        // page shows; the items of a list follow each other.
        QCOMPARE(QString::fromUtf8(bytes), QStringLiteral("Lizenz\n\nLizenzvertrag für Größe & Maß\n\nمرحبا\n\n"
                                                          "eins\nzwei\n\nEnde\n"));
    }
    // At most the one saved file lands in the temporary folder. Rows that write elsewhere, fail,
    // or cancel leave it empty. The created "folder" is not a file, so it is not counted.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             written && path.startsWith(target.path()) ? 1 : 0);
}

// The toolkit's save dialog, over the installer's window, lists the dates
// of the files in the run's locale, as it speaks the run's language.
void tst_WizardPages::licenceSaveDialogSpeaksTheRunsLocale()
{
    writeEula(QStringLiteral("Licence_ger.htm"), QByteArray("<p>Lizenz</p>"));
    auto *page = showLicencePage(1031, QStringLiteral("ger"));
    // Restored by the guard on any return, including a failing QCOMPARE, so later tests keep the
    // original default locale.
    const QLocale before;
    const auto restored = qScopeGuard([before] { QLocale::setDefault(before); });
    const QLocale german(QStringLiteral("de_DE"));
    QLocale::setDefault(german);
    // The German catalogue gives the filter its German label. It must load for the check to mean
    // anything.
    const InstalledCatalogue catalogue(QStringLiteral("installer_2_5_ger.qm"));
    QVERIFY(catalogue.isInstalled());

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("older.txt"));
    QVERIFY(testsupport::writeFile(file, "text"));
    // The date as the German short format writes it.
    const QString expected = german.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat);
    // The German date must differ from the system locale's, or the comparison could not tell which
    // locale the dialog used.
    QVERIFY(expected != QLocale::system().toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));

    QString shown;
    QStringList filters;
    QStringList patterns;
    QWidget *dialogParent = nullptr;
    QTimer looker;
    looker.setInterval(5);
    // Polls the modal dialog. It first moves the dialog to the temporary folder and returns, then
    // waits until that folder's listing is filled before it reads anything.
    connect(&looker, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (dialog->directory().absolutePath() != QDir(folder.path()).absolutePath()) {
            dialog->setDirectory(folder.path());
            return;
        }
        auto *files = dialog->findChild<QFileSystemModel *>();
        // Column 3 is the modification date column of QFileSystemModel. The index stays invalid
        // until the file is listed.
        const QModelIndex source = files ? files->index(file, 3) : QModelIndex();
        if (!source.isValid())
            return;
        // What the dialog's list shows: through its proxy, when it has one.
        const QAbstractProxyModel *proxy = dialog->proxyModel();
        shown = (proxy ? proxy->mapFromSource(source) : source).data().toString();
        // An empty text means the date is not filled in yet, so the next tick tries again.
        if (shown.isEmpty())
            return;
        filters = dialog->nameFilters();
        patterns = files->nameFilters();
        dialogParent = dialog->parentWidget();
        // Rejecting closes the dialog, and onSaveAsTextFile returns as if the user had cancelled.
        dialog->reject();
    });
    looker.start();
    page->onSaveAsTextFile();
    looker.stop();

    QCOMPARE(shown, expected);
    // The catalogue's label, whose pattern the list filters by.
    QCOMPARE(filters, QStringList{QStringLiteral("Textdateien (*.txt)")});
    QCOMPARE(patterns, QStringList{QStringLiteral("*.txt")});
    QCOMPARE(dialogParent, page->window());
}

// The save dialog's filter is looked up by its key, the bare pattern; the
// demo's catalogues give it its label. Without a catalogue the pattern
// alone is the filter.
void tst_WizardPages::licenceSaveFilterLabel_data()
{
    // Empty means no catalogue. "key" means the hand-made one. Anything else is a compiled
    // catalogue's file name.
    QTest::addColumn<QString>("catalogue"); // "" none, "key" one made to the key, else a demo catalogue
    QTest::addColumn<QString>("filter");

    // Without any catalogue the key itself, "(*.txt)", is the filter.
    QTest::newRow("no catalogue") << QString() << QStringLiteral("(*.txt)");
    QTest::newRow("a catalogue made to the key") << QStringLiteral("key") << QStringLiteral("Plain text (*.txt)");
    QTest::newRow("the demo's English") << QStringLiteral("installer_2_5_eng.qm")
                                        << QStringLiteral("Text files (*.txt)");
    QTest::newRow("the demo's German") << QStringLiteral("installer_2_5_ger.qm")
                                       << QStringLiteral("Textdateien (*.txt)");
    QTest::newRow("the demo's Arabic") << QStringLiteral("installer_2_5_ara.qm")
                                       << QStringLiteral("ملفات نصية (*.txt)");
}

// Installs the row's catalogue, if any, for the whole test, then records the filter text the page
// offers its file chooser.
void tst_WizardPages::licenceSaveFilterLabel()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, filter);

    // Lives until the end of the function, so the catalogue is removed before the next row.
    std::unique_ptr<InstalledCatalogue> installed;
    if (!catalogue.isEmpty()) {
        installed = std::make_unique<InstalledCatalogue>(catalogue);
        QVERIFY2(installed->isInstalled(), qPrintable(catalogue));
    }
    writeEula(QStringLiteral("Licence_eng.htm"), QByteArray("<p>Licence</p>"));
    auto *page = showLicencePage(2057, QStringLiteral("eng"));

    QStringList offered;
    // Returning an empty path cancels, so nothing is written. Only the filter text is kept.
    page->setFileChooser([&](const QString &, const QString &filterText) {
        offered << filterText;
        return QString();
    });
    page->onSaveAsTextFile();
    // The chooser is asked exactly once, with the expected label.
    QCOMPARE(offered, QStringList{filter});
}

// After the save dialog, and after the message of a save that failed, the
// installer's window has the keyboard again, on the link that opened the
// dialog: also where nobody gives it back when a dialog closes (a display
// without a window manager, and the offscreen platform of the tests).
void tst_WizardPages::licenceSaveGivesTheKeyboardBack_data()
{
    // chosen names the path the dialog accepts, and "-" cancels it. told says whether the failure
    // message must appear.
    QTest::addColumn<QString>("chosen"); // in a temporary folder unless absolute; "-" cancels
    QTest::addColumn<bool>("told");      // a message says the file was not saved

    QTest::newRow("dialog cancelled") << QStringLiteral("-") << false;
    QTest::newRow("saved") << QStringLiteral("terms.txt") << false;
    QTest::newRow("not saved, and told") << QStringLiteral("missing/terms.txt") << true;
}

// Puts the keyboard on the link that saves the licence, runs the real dialog and the message if
// one comes, then expects that window and that link to have the keyboard again.
void tst_WizardPages::licenceSaveGivesTheKeyboardBack()
{
    QFETCH(QString, chosen);
    QFETCH(bool, told);

    writeEula(QStringLiteral("Licence_eng.htm"), QByteArray("<p>Licence</p>"));
    auto *page = showLicencePage(2057, QStringLiteral("eng"));
    // The window must be active before focus can be placed and checked.
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    // Focus set with the Tab reason, as when the user tabs to the link.
    page->saveLabel()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), page->saveLabel());

    QTemporaryDir target;
    const QString path = chosen == QLatin1String("-") ? QString()
                         : QDir::isAbsolutePath(chosen) ? chosen
                                                        : target.filePath(chosen);
    // Answers the toolkit's dialog (the page's own) and the message.
    int dialogs = 0;
    int messages = 0;
    QTimer answerer;
    answerer.setInterval(5);
    // Handles whichever modal is up: a file dialog is cancelled or given the path and accepted,
    // and the failure message is accepted. Each is counted.
    connect(&answerer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            ++dialogs;
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                // As the Save button does (the dialog's own accept).
                static_cast<QDialog *>(dialog)->accept();
            }
        } else if (auto *box = qobject_cast<CMarlMessageBox *>(modal)) {
            ++messages;
            box->accept();
        }
    });
    answerer.start();
    page->onSaveAsTextFile();
    answerer.stop();

    // Exactly one dialog in every row. A message appears only for the row whose folder is missing.
    QCOMPARE(dialogs, 1);
    QCOMPARE(messages, told ? 1 : 0);
    // A file exists only when a path was chosen and no failure was reported.
    QCOMPARE(QFileInfo(path).isFile(), !path.isEmpty() && !told);
    // Waits for the installer's window to be active again. The link must then have the keyboard.
    QTRY_COMPARE(QApplication::activeWindow(), page->window());
    QCOMPARE(QApplication::focusWidget(), page->saveLabel());
}

// ---------------------------------------------------------------------------
// Teasers and the progress page

void tst_WizardPages::teaserOrder()
{
    // Ten seconds is long enough that the timer does not change frames during the test. Frames are
    // changed by hand instead.
    CTeaserWidget widget;
    widget.setSeconds(10);
    // Three teasers, each with a picture and an English text of the form "title;body".
    const QStringList titles{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};
    for (const QString &title : titles) {
        widget.addPicture(colouredPicture(Qt::green));
        widget.addTexts({{2057, title + QStringLiteral(";body of ") + title}});
    }
    widget.start();
    // With more than one frame, start begins rotating.
    QVERIFY(widget.isRotating());
    // The first change shows the second teaser, then the order goes round.
    QStringList seen{widget.title()};
    for (int i = 0; i < 3; ++i) {
        invokeFrameChange(&widget);
        seen << widget.title();
    }
    QCOMPARE(seen, QStringList({QStringLiteral("Second"), QStringLiteral("Third"), QStringLiteral("First"),
                                QStringLiteral("Second")}));
    // The body is the part after ';'.
    QCOMPARE(widget.text(), QStringLiteral("body of Second"));
    // The 100 by 90 picture is shown at 128 by 111.
    QCOMPARE(widget.picture().size(), QSize(128, 111));
    widget.stop();
    QVERIFY(!widget.isRotating());
}

void tst_WizardPages::teaserTextChoice_data()
{
    // Keys are language ids written as text, because QVariantMap keys are strings. The test turns
    // them back into ints.
    QTest::addColumn<QVariantMap>("texts"); // language id as text -> text
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The run's own language wins: 1031 shows "Titel".
    const QVariantMap germanAndEnglish{{QStringLiteral("1031"), QStringLiteral("Titel;Text")},
                                       {QStringLiteral("2057"), QStringLiteral("Title;Text")}};
    QTest::newRow("the run's language") << germanAndEnglish << 1031 << QStringLiteral("Titel") << QStringLiteral("Text");
    // Without the run's language 1025, the English text 2057 is used.
    QTest::newRow("English as fallback") << germanAndEnglish << 1025 << QStringLiteral("Title") << QStringLiteral("Text");
    // Without either, the lowest id wins: 1031 is below 1036, so the German title is shown.
    QTest::newRow("else the lowest language")
        << QVariantMap{{QStringLiteral("1036"), QStringLiteral("Titre;Texte")},
                       {QStringLiteral("1031"), QStringLiteral("Titel;Text")}}
        << 1025 << QStringLiteral("Titel") << QStringLiteral("Text");
    // White space is trimmed from both title and body.
    QTest::newRow("white space around both parts")
        << QVariantMap{{QStringLiteral("2057"), QStringLiteral("  Edit  ;  Cut and mix.  ")}} << 2057
        << QStringLiteral("Edit") << QStringLiteral("Cut and mix.");
    // An empty title takes the body's place, and the body is then empty.
    QTest::newRow("body only") << QVariantMap{{QStringLiteral("2057"), QStringLiteral(";Only a body")}} << 2057
                               << QStringLiteral("Only a body") << QString();
    // Without a separator, the whole text is both title and body.
    QTest::newRow("no separator") << QVariantMap{{QStringLiteral("2057"), QStringLiteral("Plain")}} << 2057
                                  << QStringLiteral("Plain") << QStringLiteral("Plain");
    // Only the first ';' divides, so "A;b;c" gives title A and body "b;c".
    QTest::newRow("second separator stays in the body")
        << QVariantMap{{QStringLiteral("2057"), QStringLiteral("A;b;c")}} << 2057 << QStringLiteral("A")
        << QStringLiteral("b;c");
}

// Builds a widget with one teaser in the row's texts and language, and checks the title and body
// it shows.
void tst_WizardPages::teaserTextChoice()
{
    QFETCH(QVariantMap, texts);
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, text);

    QMap<int, QString> map;
    // QVariant keys back to language ids: "1031" becomes 1031.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        map.insert(it.key().toInt(), it.value().toString());
    CTeaserWidget widget;
    widget.setSeconds(10);
    widget.setLanguageId(language);
    widget.addPicture(colouredPicture(Qt::green));
    widget.addTexts(map);
    widget.start();
    // With one frame, start stays on index 0.
    QCOMPARE(widget.currentIndex(), 0);
    QCOMPARE(widget.title(), title);
    QCOMPARE(widget.text(), text);
}

// Without any picture, start does not rotate and shows an empty title and no picture.
void tst_WizardPages::teaserWithoutPictures()
{
    CTeaserWidget widget;
    widget.setSeconds(10);
    widget.start();
    QVERIFY(!widget.isRotating());
    QCOMPARE(widget.title(), QString());
    QVERIFY(widget.picture().isNull());
}

// Checks that each delivery of teaser records replaces the last one, before and while the page
// shows, and that rotation keeps going.
void tst_WizardPages::progressTeasersReplaced()
{
    auto first = teaser(QStringLiteral("One;1"));
    auto second = teaser(QStringLiteral("Two;2"));
    auto third = teaser(QStringLiteral("Three;3"));
    // The first argument turns teasers on for this page.
    auto *page = new CProgressPage(true, m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_PROGRESS, page);
    page->setTeaserInfo({first.get(), second.get()});
    // A delivery before the page shows already makes the teasers active.
    QVERIFY(page->teasersActive());
    QCOMPARE(page->teaserWidget()->frameCount(), 2);
    // A second delivery replaces the first.
    page->setTeaserInfo({third.get()});
    QCOMPARE(page->teaserWidget()->frameCount(), 1);

    showHost();
    QVERIFY(page->teaserWidget()->isVisible());
    QVERIFY(page->teaserWidget()->isRotating());
    // Only the third record is left, so its title "Three" is shown.
    QCOMPARE(page->teaserWidget()->title(), QStringLiteral("Three"));
    // Another delivery while the page shows keeps the teasers turning.
    page->setTeaserInfo({first.get(), second.get()});
    QVERIFY(page->teaserWidget()->isRotating());
    QCOMPARE(page->teaserWidget()->frameCount(), 2);
}

void tst_WizardPages::progressTeaserRecords_data()
{
    // Each row leaves out one thing a record needs. The page turns teasers on only when all are
    // present and teasers are enabled.
    QTest::addColumn<bool>("teasersEnabled");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("rtlPicture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("active");

    // The one complete record with teasers enabled: active.
    QTest::newRow("usable") << true << true << true << QStringLiteral("T;t") << true;
    // Teasers disabled for the page: off, even for a complete record.
    QTest::newRow("repair or uninstall") << false << true << true << QStringLiteral("T;t") << false;
    QTest::newRow("no picture") << true << false << true << QStringLiteral("T;t") << false;
    QTest::newRow("no right-to-left picture") << true << true << false << QStringLiteral("T;t") << false;
    QTest::newRow("no texts") << true << true << true << QString() << false;
}

void tst_WizardPages::progressTeaserRecords()
{
    QFETCH(bool, teasersEnabled);
    QFETCH(bool, picture);
    QFETCH(bool, rtlPicture);
    QFETCH(QString, text);
    QFETCH(bool, active);

    // Built with exactly the parts the row keeps.
    auto record = teaser(text, picture, rtlPicture);
    auto *page = new CProgressPage(teasersEnabled, m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_PROGRESS, page);
    // A null entry before the record is passed over, so the "usable" row still turns the teasers
    // on.
    page->setTeaserInfo({nullptr, record.get()});
    showHost();
    QCOMPARE(page->teasersActive(), active);
    QCOMPARE(page->teaserWidget()->isVisible(), active);
    if (!active) {
        // The progress column stands centred.
        const int centre = page->progressBar()->geometry().center().x();
        QVERIFY2(qAbs(centre - page->contentsRect().center().x()) <= 2, qPrintable(QString::number(centre)));
    }
}

// Cancels a running repair, goes back to maintenance, starts an uninstall, and checks that the new
// run is not shown as cancelling.
void tst_WizardPages::progressCancelAndReentry()
{
    m_wizard->setOperType(Repair);
    m_wizard->setPage(PAGE_MAINTENANCE, new TestPage(m_wizard, 4, true, 0, false, nullptr));
    // Teasers off, so only the progress texts and buttons are checked.
    auto *page = new CProgressPage(false, m_wizard, true, 1, false);
    m_wizard->setPage(PAGE_PROGRESS, page);
    m_wizard->setStartId(PAGE_MAINTENANCE);
    showHost();
    // Entering the progress page names the repair in the status text. Cancel is the only button.
    m_wizard->nextClicked();
    QCOMPARE(page->statusText(), QStringLiteral("Repairing Corvane Marl Suite"));
    QCOMPARE(page->hintText(), QStringLiteral("This may take several minutes. Please wait."));
    QCOMPARE(visibleButtons(m_wizard), QStringList{QStringLiteral("Cancel")});

    // Cancelling shows "Cancelling..." and disables Cancel, so it cannot be pressed a second time.
    page->cancelClicked();
    QVERIFY(page->isCancelling());
    QCOMPARE(page->statusText(), QStringLiteral("Cancelling..."));
    QCOMPARE(visibleButtons(m_wizard), QStringList{QStringLiteral("Cancel (off)")});

    // Back on the maintenance page and on to a new operation: it is not
    // being cancelled.
    m_wizard->backClicked();
    m_wizard->setOperType(Uninstall);
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_PROGRESS));
    // Re-entry clears the cancelling state and names the new operation.
    QVERIFY(!page->isCancelling());
    QCOMPARE(page->statusText(), QStringLiteral("Uninstalling Corvane Marl Suite"));
    QCOMPARE(visibleButtons(m_wizard), QStringList{QStringLiteral("Cancel")});
}

// Checks that entering the progress page starts the operation once, shows a busy bar until a range
// arrives, and then follows the reported progress.
void tst_WizardPages::progressBarOnEntry()
{
    auto *page = new CProgressPage(true, m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_PROGRESS, page);
    // Counts startOperation, which entering the page must emit exactly once.
    QSignalSpy starts(m_wizard, &CInstallerWizard::startOperation);
    showHost();
    QCOMPARE(starts.count(), 1);
    CMarlProgressBar *bar = page->progressBar();
    // Busy until the range arrives.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(bar->busyTimeout(), 3);
    QCOMPARE(page->statusText(), QStringLiteral("Installing Corvane Marl Suite"));

    // With a range of 0 to 10000, progress 2500 sets the bar to a quarter.
    m_wizard->operationProgressReset(0, 10000);
    m_wizard->operationProgress(2500);
    QCOMPARE(bar->maximum(), 10000);
    QCOMPARE(bar->value(), 2500);
}

// ---------------------------------------------------------------------------
// Language page

void tst_WizardPages::languageNamesSortedAndDistinct()
{
    // Offers four ids and checks that the list is sorted by name, that a repeated name is dropped,
    // and which row is preselected.
    auto *page = new CLanguagePage(m_wizard, false, -1, false);
    m_wizard->setPage(PAGE_LANGUAGE, page);
    // 9999 has no name of its own: it reads "English (UK)" like 2057.
    QTest::ignoreMessage(QtDebugMsg, "ts file bug: already contains language 9999:English (UK)");
    // 9999 reads "English (UK)" like 2057, so it is dropped and three languages remain.
    page->setLanguages({{1031, QString()}, {2057, QString()}, {1025, QString()}, {9999, QString()}}, 2057);
    QCOMPARE(page->names(), QStringList({QStringLiteral("Arabic"), QStringLiteral("English (UK)"),
                                         QStringLiteral("German")}));
    // The map is ordered by id, while the names are sorted alphabetically.
    QCOMPARE(page->languages().keys(), QList<int>({1025, 1031, 2057}));
    QCOMPARE(page->languages().value(1031), QStringLiteral("German"));
    // The preferred 2057 is "English (UK)", the second name, so row 1 is current.
    QCOMPARE(page->listView()->currentIndex().row(), 1);

    showHost();
    // A row is current, so Next is enabled. With no page before, there is no Back.
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("Next"), QStringLiteral("Cancel")}));
    QVERIFY(page->listView()->hasFocus());
}

// Checks that languageChanged is emitted each time the page is left forward, even if the language
// did not change, and never on Back.
void tst_WizardPages::languageLeavingEmitsTheChoice()
{
    auto *page = new CLanguagePage(m_wizard, false, -1, false);
    m_wizard->setPage(PAGE_LANGUAGE, page);
    m_wizard->setPage(PAGE_WELCOME, new TestPage(m_wizard, 1, true, 0, false, nullptr));
    page->setLanguages({{1031, QString()}, {2057, QString()}}, 2057);
    QSignalSpy changes(page, &CLanguagePage::languageChanged);
    showHost();

    // Unchanged, the language is reported all the same.
    m_wizard->nextClicked();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toUInt(), 2057u);

    // Coming back emits nothing.
    m_wizard->backClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_LANGUAGE));
    QCOMPARE(changes.count(), 1);
    // Sorted, "German" follows "English (UK)", so row 1 is German.
    page->listView()->setCurrentIndex(page->listView()->model()->index(1, 0)); // German
    m_wizard->nextClicked();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toUInt(), 1031u);
    // The page reports 1031 as chosen.
    QCOMPARE(page->selectedLanguage(), 1031);
}

namespace {

// What a screen reader finds under an object: every object below it, by
// name (a role's name where it has none), with whether it shows and
// whether it has the keyboard.
struct Found
{
    // Every interface visited, in depth-first order.
    QList<QAccessibleInterface *> all;
    // Names of the interfaces not marked invisible, or a role placeholder for those without a
    // name.
    QStringList showing;
    // Interfaces that report focus, in the order the walk met them.
    QList<QAccessibleInterface *> focused;
};

// Walks the accessibility tree depth first, recording each interface. The depth cap of 30 ends the
// walk on a tree that loops or runs deep.
void findBelow(QAccessibleInterface *face, Found &found, int depth = 0)
{
    if (!face || depth > 30)
        return;
    const QAccessible::State state = face->state();
    QString name = face->text(QAccessible::Name);
    // An unnamed interface is listed as its role number in angle brackets, so it still counts
    // among those showing.
    if (name.isEmpty())
        name = QStringLiteral("<%1>").arg(int(face->role()));
    found.all << face;
    if (!state.invisible)
        found.showing << name;
    if (state.focused)
        found.focused << face;
    for (int i = 0; i < face->childCount(); ++i)
        findBelow(face->child(i), found, depth + 1);
}

} // namespace

// The pages the wizard does not show are not in the screen reader's tree,
// and one object has the focus: the list's current row only while the list
// has the keyboard.
void tst_WizardPages::screenReaderFindsThePageShown_data()
{
    // leave moves on to the next page first. listHasFocus gives the keyboard to the list,
    // otherwise to Next.
    QTest::addColumn<bool>("leave");        // on to the next page
    QTest::addColumn<bool>("listHasFocus"); // else the Next button has it

    // Language page shown, keyboard on the list: the list and its current row have focus.
    QTest::newRow("the list has the keyboard") << false << true;
    QTest::newRow("Next has the keyboard") << false << false;
    // After leaving, Next has the keyboard and the language page is out of the tree.
    QTest::newRow("the next page") << true << false;
}

// Builds the language page and the page after it, puts the keyboard on the list or on Next, then
// walks the screen reader's tree from the host.
void tst_WizardPages::screenReaderFindsThePageShown()
{
    QFETCH(bool, leave);
    QFETCH(bool, listHasFocus);

    auto *page = new CLanguagePage(m_wizard, false, -1, false);
    m_wizard->setPage(PAGE_LANGUAGE, page);
    m_wizard->setPage(PAGE_WELCOME, new TestPage(m_wizard, 1, true, 0, false, nullptr));
    // 1031 preselected: German, the second row once sorted.
    page->setLanguages({{1031, QString()}, {2057, QString()}}, 1031);
    showHost();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    if (leave)
        m_wizard->nextClicked();
    // The list only while the language page shows. Otherwise the Next button gets the keyboard.
    QWidget *keyboard = listHasFocus ? static_cast<QWidget *>(page->listView()) : m_wizard->button(Buttons::NextButton);
    keyboard->setFocus(Qt::OtherFocusReason);
    // Focus can arrive late on some platforms, so the test waits for it.
    QTRY_VERIFY(keyboard->hasFocus());

    // The widget with the keyboard has the focus, and in the list its
    // current row (the second one) with it; nothing else.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page->listView());
    QCOMPARE(list->childCount(), 2);
    // The expected focus: the widget with the keyboard, then the list's current row when that
    // widget is the list.
    QList<QAccessibleInterface *> focused{QAccessible::queryAccessibleInterface(keyboard)};
    if (listHasFocus)
        focused << list->child(1);
    Found found;
    findBelow(QAccessible::queryAccessibleInterface(m_host.get()), found);
    // The order and count must match exactly, so no other object may report focus.
    QCOMPARE(found.focused, focused);
    const QStringList names = page->names();
    QCOMPARE(names.size(), 2);
    // The language names show only while their page does.
    for (const QString &language : names)
        QCOMPARE(found.showing.contains(language), !leave);
    // A page left is not in the tree at all; the page shown is.
    QCOMPARE(found.all.contains(QAccessible::queryAccessibleInterface(page)), !leave);
    QVERIFY(found.all.contains(QAccessible::queryAccessibleInterface(m_wizard->page(m_wizard->currentId()))));
    // The rows stay with their list, not showing while it does not.
    QCOMPARE(list->child(1)->text(QAccessible::Name), names.at(1));
    QCOMPARE(list->child(1)->state().invisible, leave);
    QCOMPARE(list->child(1)->state().focused, listHasFocus);
    QCOMPARE(list->indexOfChild(list->child(1)), 1);
}

void tst_WizardPages::scrollingTextWithTheKeyboard_data()
{
    // Two pages whose text runs longer than the room it has.
    QTest::addColumn<QString>("page");
    QTest::newRow("licence") << QStringLiteral("licence");
    QTest::newRow("completion page") << QStringLiteral("completion");
}

// Tab brings the keyboard to a text longer than its room: that text alone
// has the focus for a screen reader, named by what heads it, and it shows
// that it has the keyboard.
void tst_WizardPages::scrollingTextWithTheKeyboard()
{
    QFETCH(QString, page);

    QAbstractScrollArea *text = nullptr;
    QString heading;
    if (page == QLatin1String("licence")) {
        // 80 paragraphs, far more than the licence text can show at once.
        QByteArray terms;
        for (int i = 1; i <= 80; ++i)
            terms += "<p>Term " + QByteArray::number(i) + " of an agreement far longer than the page.</p>";
        writeEula(QStringLiteral("Licence_eng.htm"), terms);
        CLicensePage *licence = showLicencePage(2057, QStringLiteral("eng"));
        text = licence->browser();
        heading = QStringLiteral("Read the following licence agreement carefully. You need to accept the terms of "
                                 "the agreement to be able to install Corvane Marl Suite.");
    } else {
        // A failed install with 40 finished parts and one interrupted part, so the completion
        // page's text column overflows.
        operationOutcome_t outcome;
        outcome.operation = operationTypes_t::OPERATION_INSTALL;
        for (int i = 1; i <= 40; ++i)
            outcome.finished << QStringLiteral("Corvane Marl Part %1").arg(i);
        outcome.interrupted = QStringLiteral("Corvane Marl Codecs");
        auto *complete = new CCompletePage(m_wizard, true, 0, false, false);
        m_wizard->setPage(PAGE_COMPLETE, complete);
        complete->setOutcome(outcome);
        complete->setResult(CCompletePage::RESULT_FAILED);
        showHost();
        // The column of its texts.
        text = complete->findChild<QScrollArea *>();
        QVERIFY(text);
        // The completion page's column is named by the page's title.
        heading = complete->titleText();
    }
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    // Waits until the layout gives the scroll bar a range, proving the text overflows.
    QTRY_VERIFY(text->verticalScrollBar()->maximum() > text->verticalScrollBar()->minimum());

    // Starts from Cancel, then presses Tab at most ten times until the text has the keyboard.
    m_wizard->button(Buttons::CancelButton)->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!text->hasFocus());
    for (int i = 0; i < 10 && !text->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(text->hasFocus());

    Found found;
    findBelow(QAccessible::queryAccessibleInterface(m_host.get()), found);
    QStringList focused;
    // Lists each focused object as its class name and its quoted accessible name.
    for (QAccessibleInterface *face : std::as_const(found.focused))
        focused << QStringLiteral("%1 \"%2\"").arg(face->object()->metaObject()->className(),
                                                   face->text(QAccessible::Name));
    // Exactly one focused object: the text, named by what heads it.
    QCOMPARE(focused, QStringList{QStringLiteral("%1 \"%2\"").arg(text->metaObject()->className(), heading)});

    // The frame that shows the keyboard, in the highlight's colour, along
    // the text's left edge: beside the text or over its margin.
    const QImage shown = text->grab().toImage();
    // The viewport's left edge. The frame is looked for one pixel to either side of it, clamped at
    // 0, on the middle row.
    const int edge = text->viewport()->geometry().left();
    const QColor cue = text->palette().color(QPalette::Active, QPalette::Highlight);
    const int middle = shown.height() / 2;
    // Either side may carry the frame in the active highlight colour.
    QVERIFY(QColor(shown.pixel(qMax(0, edge - 1), middle)) == cue || QColor(shown.pixel(edge + 1, middle)) == cue);
}

// The step bar says which step is current: it is named by that step, as it
// shows it.
void tst_WizardPages::stepBarNamesTheCurrentStep()
{
    m_wizard->setPage(PAGE_WELCOME, new TestPage(m_wizard, 1, true, 0, false, nullptr));
    m_wizard->setPage(PAGE_LICENSE, new TestPage(m_wizard, 1, true, 1, false, nullptr));
    m_wizard->setSteps({QStringLiteral("Get started"), QStringLiteral("Licence"), QStringLiteral("Install"),
                        QStringLiteral("Finish")});
    showHost();
    // The step bar is a child of the wizard and shows.
    auto *bar = m_wizard->findChild<CMarlPhasedProgressBar *>();
    QVERIFY(bar && bar->isVisible());
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(face);
    // A screen reader sees a progress bar named after the current step, with the same text as its
    // value.
    QCOMPARE(face->role(), QAccessible::ProgressBar);
    // The step's position is added to its name, so the first step reads "1. Get started".
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("1. Get started"));
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("1. Get started"));

    // The next page moves the bar to the second step, "2. Licence".
    m_wizard->nextClicked();
    QCOMPARE(m_wizard->currentId(), int(PAGE_LICENSE));
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("2. Licence"));
    QCOMPARE(face->text(QAccessible::Value), QStringLiteral("2. Licence"));
}

// Checks that with the preferred language not offered, no row is current, Next is disabled,
// leaving reports no language, and choosing a row with the keyboard enables Next.
void tst_WizardPages::languageWithoutCurrentRow()
{
    auto *page = new CLanguagePage(m_wizard, false, -1, false);
    m_wizard->setPage(PAGE_LANGUAGE, page);
    m_wizard->setPage(PAGE_WELCOME, new TestPage(m_wizard, 1, true, 0, false, nullptr));
    // French is not offered: nothing is preselected.
    page->setLanguages({{1031, QString()}, {2057, QString()}}, 1036);
    QSignalSpy changes(page, &CLanguagePage::languageChanged);
    showHost();
    // Row -1 means no current row, and Next is shown disabled.
    QCOMPARE(page->listView()->currentIndex().row(), -1);
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("Next (off)"), QStringLiteral("Cancel")}));

    // Leaving without a choice changes no language.
    m_wizard->nextClicked();
    QCOMPARE(changes.count(), 0);
    m_wizard->backClicked();
    QCOMPARE(changes.count(), 0);

    // Choosing with the keyboard enables Next as a click does.
    page->listView()->setFocus();
    QTest::keyClick(page->listView(), Qt::Key_Down);
    QVERIFY(page->listView()->currentIndex().isValid());
    // A keyboard choice enables Next, as a click on a row does.
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("Next"), QStringLiteral("Cancel")}));
}

// ---------------------------------------------------------------------------
// Download page

void tst_WizardPages::downloadTimeLeft_data()
{
    // text is the label expected for each estimate. An empty text means the label is hidden.
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    // An estimate of zero hides the label.
    QTest::newRow("nothing left") << 0 << 0 << 0 << QString();
    // With hours, minutes are shown and seconds are left out: 1 hour, 0 minutes, 12 seconds reads
    // "About 1 hours 0 minutes left".
    QTest::newRow("an hour, no minutes") << 1 << 0 << 12 << QStringLiteral("About 1 hours 0 minutes left");
    QTest::newRow("hours and minutes") << 2 << 35 << 59 << QStringLiteral("About 2 hours 35 minutes left");
    // Without hours, minutes and seconds are shown.
    QTest::newRow("minutes and seconds") << 0 << 5 << 3 << QStringLiteral("About 5 minutes 3 seconds left");
    QTest::newRow("one minute") << 0 << 1 << 0 << QStringLiteral("About 1 minutes 0 seconds left");
    // Only seconds: they alone are shown.
    QTest::newRow("seconds") << 0 << 0 << 42 << QStringLiteral("About 42 seconds left");
}

// Shows the label with a non-zero estimate first, then checks the text and visibility the row's
// estimate leaves.
void tst_WizardPages::downloadTimeLeft()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(QString, text);

    auto *page = new CDownloadPage(m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_DOWNLOAD, page);
    showHost();
    // Makes the label show first, so a zero estimate has to hide it.
    page->wuEstimatedTimeLeft(1, 1, 1);
    QVERIFY(page->isTimeLeftShown());
    page->wuEstimatedTimeLeft(hours, minutes, seconds);
    QCOMPARE(page->timeLeftText(), text);
    QCOMPARE(page->isTimeLeftShown(), !text.isEmpty());
}

// Checks that entering the download page starts the download, that progress and the estimate are
// shown, and what the page shows when the full package is done.
void tst_WizardPages::downloadComplete()
{
    auto *page = new CDownloadPage(m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_DOWNLOAD, page);
    QSignalSpy downloads(m_wizard, &CInstallerWizard::download);
    showHost();
    // Entering emits download exactly once. Cancel is the only button while downloading.
    QCOMPARE(downloads.count(), 1);
    QCOMPARE(visibleButtons(m_wizard), QStringList{QStringLiteral("Cancel")});
    page->wuProgress(40);
    QCOMPARE(page->progressBar()->value(), 40);
    page->wuEstimatedTimeLeft(0, 0, 20);
    // A finished download hides the time left, even though an estimate arrived just before.
    page->wuFinished(0);
    QVERIFY(!page->isTimeLeftShown());

    // Once the full package is in, the bar hides and Restart is the only button.
    page->wuFinishedForFullPackage();
    QVERIFY(page->isDownloadComplete());
    QVERIFY(!page->progressBar()->isVisible());
    QCOMPARE(visibleButtons(m_wizard), QStringList{QStringLiteral("Restart")});
}

// ---------------------------------------------------------------------------
// Maintenance page

void tst_WizardPages::maintenanceWithoutRepair()
{
    // An uninstall with repair not offered.
    m_wizard->setOperType(Uninstall);
    // The first argument is false, so the repair button is hidden.
    auto *page = new CMaintenancePage(false, m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_MAINTENANCE, page);
    showHost();
    QVERIFY(!page->repairButton()->isVisible());
    QVERIFY(page->uninstallButton()->isVisible());
    QCOMPARE(page->uninstallButton()->text(), QStringLiteral("Uninstall"));
    // A forced uninstall goes on with Next, which reads "Continue".
    QCOMPARE(visibleButtons(m_wizard), QStringList({QStringLiteral("Continue"), QStringLiteral("Cancel")}));
}

void tst_WizardPages::maintenanceButtons()
{
    // Checks that each action button emits its signal on every click, and that both buttons are as
    // wide as the wider one needs.
    m_wizard->setOperType(2);
    // The first argument is true, so both actions are offered.
    auto *page = new CMaintenancePage(true, m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_MAINTENANCE, page);
    QSignalSpy repairs(page, &CMaintenancePage::repairSelected);
    QSignalSpy removals(page, &CMaintenancePage::uninstallSelected);
    showHost();
    QVERIFY(page->repairButton()->isVisible());
    // The page's own buttons carry the choice, so the wizard's row holds only Cancel.
    QCOMPARE(visibleButtons(m_wizard), QStringList{QStringLiteral("Cancel")});
    // Both buttons as wide as the wider text needs.
    QCOMPARE(page->repairButton()->width(), page->uninstallButton()->width());
    QCOMPARE(page->repairButton()->width(),
             qMax(page->repairButton()->sizeHint().width(), page->uninstallButton()->sizeHint().width()));

    // Each click emits once, a second click on repair emits again, and the other action's signal
    // is untouched.
    page->repairButton()->click();
    QCOMPARE(repairs.count(), 1);
    QCOMPARE(removals.count(), 0);
    page->repairButton()->click();
    QCOMPARE(repairs.count(), 2);
    page->uninstallButton()->click();
    QCOMPARE(removals.count(), 1);
}

void tst_WizardPages::maintenanceButtonsAtTheRight_data()
{
    // Run once left to right and once mirrored.
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// Each action's button stands at the far end of its row, beside the text,
// not under it: the rows stand clear of each other.
void tst_WizardPages::maintenanceButtonsAtTheRight()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Set before the page is built, so its layout is made in that direction.
    QApplication::setLayoutDirection(direction);
    m_wizard->setOperType(2);
    auto *page = new CMaintenancePage(true, m_wizard, true, 0, false);
    m_wizard->setPage(PAGE_MAINTENANCE, page);
    showHost();
    const QList<QPair<QLabel *, QWidget *>> rows{{page->repairLabel(), page->repairButton()},
                                                  {page->uninstallLabel(), page->uninstallButton()}};
    // Left to right, each button starts right of its label. Mirrored, it ends left of it.
    for (const auto &[label, button] : rows) {
        const QRect text = label->geometry();
        const QRect action = button->geometry();
        if (direction == Qt::LeftToRight)
            QVERIFY2(action.left() > text.right(), qPrintable(QStringLiteral("%1 under its text").arg(button->objectName())));
        else
            QVERIFY(action.right() < text.left());
        // The button lies within the row's height, not below the text.
        QVERIFY(action.top() < text.bottom());
    }
    // The second row starts below the first one's button.
    QVERIFY(page->uninstallLabel()->geometry().top() >= page->repairButton()->geometry().bottom());
    // The direction is reset here, as in cleanup.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// Creates the application and runs every private slot: data functions first, each data row with
// init and cleanup around it.
QTEST_MAIN(tst_WizardPages)
#include "tst_wizardpages.moc"
