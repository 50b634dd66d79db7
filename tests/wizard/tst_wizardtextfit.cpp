// What the window shows fits the room it is shown in: every text the pages
// and the messages compose, in the demo's three languages, at the window's
// fixed size. A text that needs more room than it has is shown whole by
// scrolling (by the keyboard too), never cut; a screen reader reads it
// whole.

#include "wizard/completepage.h"
#include "wizard/downloadpage.h"
#include "wizard/installermainwindow.h"
#include "wizard/installerstyle.h"
#include "wizard/installerwizard.h"
#include "wizard/progresspage.h"
#include "wizard/welcomepage.h"

#include "engine/outcomewords.h"
#include "platform/gate/sysroot.h"
#include "platform/system/refusaltext.h"
#include "platform/system/system.h"
#include "widgets/marlmessagebox.h"
#include "widgets/marloverlappinglabel.h"
#include "widgets/marlphasedprogressbar.h"
#include "widgets/marlradiobutton.h"
#include "widgets/marlscrollingcolumn.h"
#include "widgets/marltextbrowser.h"
#include "widgets/marltextruns.h"

#include "testsupport.h"
#include "windowtestengine.h"
#include "windowtestrun.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace windowtest;

namespace {

// The demo suite's parts, the longest names an outcome names.
const QString kStudio = QStringLiteral("Corvane Marl Studio");
const QString kCodecs = QStringLiteral("Corvane Marl Codecs (64-bit)");
const QString kSoundPack = QStringLiteral("Corvane Marl Sound Pack");

// A language of the demo: its Windows id and its catalogue.
struct Language
{
    const char *name;
    uint id;
    const char *catalogue;
};
const Language kLanguages[] = {
    {"English", 2057, "installer_2_5_eng.qm"},
    {"German", 1031, "installer_2_5_ger.qm"},
    {"Arabic", 1025, "installer_2_5_ara.qm"},
};

// The demo's catalogue of a language, installed for as long as it lives.
class Catalogue
{
public:
    explicit Catalogue(const QString &file)
    {
        m_loaded = m_translator.load(file, QStringLiteral(TEST_CATALOGUE_DIR));
        if (m_loaded)
            QCoreApplication::installTranslator(&m_translator);
    }
    ~Catalogue()
    {
        if (m_loaded)
            QCoreApplication::removeTranslator(&m_translator);
    }
    bool isLoaded() const { return m_loaded; }
    const QTranslator *translator() const { return &m_translator; }

private:
    Q_DISABLE_COPY(Catalogue)
    QTranslator m_translator;
    bool m_loaded = false;
};

// A vendor's catalogue that names the suite otherwise: every text of the
// catalogue under it that holds the demo's name holds this one.
class SuiteName : public QTranslator
{
public:
    SuiteName(const QString &name, const QTranslator *under)
        : m_name(name)
        , m_under(under)
    {
        if (!m_name.isEmpty())
            QCoreApplication::installTranslator(this);
    }
    ~SuiteName() override
    {
        if (!m_name.isEmpty())
            QCoreApplication::removeTranslator(this);
    }
    bool isEmpty() const override { return m_name.isEmpty(); }
    QString translate(const char *context, const char *source, const char *disambiguation,
                      int n) const override
    {
        QString text = m_under->translate(context, source, disambiguation, n);
        if (text.isEmpty())
            text = QString::fromUtf8(source);
        if (!text.contains(kDemoSuite))
            return QString();
        return text.replace(kDemoSuite, m_name);
    }

private:
    inline static const QString kDemoSuite = QStringLiteral("Corvane Marl Suite");
    QString m_name;
    const QTranslator *m_under;
};

// Suites named longer than the demo's: 29, 45 and 74 characters.
const char *const kLongSuiteNames[] = {
    "Corvane Marl Production Suite",
    "Corvane Marl Audio and Video Production Suite",
    "Corvane Marl Professional Audio and Video Production Suite for TV Stations",
};

QString shortText(const QString &text)
{
    const QString plain = MarlTextRuns::withoutRunMarks(text).simplified();
    return plain.size() > 50 ? plain.left(50) + QStringLiteral("...") : plain;
}

QRect rectIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of widget that window shows: its rectangle, cut by those of its
// parents up to the window.
QRect shownPart(const QWidget *widget, const QWidget *window)
{
    QRect part = rectIn(widget, window);
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        part &= rectIn(up, window);
        if (up == window)
            break;
    }
    return part;
}

// The scroll area whose view holds widget, if any.
const QAbstractScrollArea *scrollAreaAround(const QWidget *widget)
{
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up)
            return area;
    }
    return nullptr;
}

// Shows the rest of what it holds: it scrolls, and Tab brings the keyboard
// to it to scroll.
bool scrollsByKeyboard(const QAbstractScrollArea *area)
{
    return area && area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum()
        && (area->focusPolicy() & Qt::TabFocus);
}

bool isMark(QChar c)
{
    return QStringLiteral("\u2066\u2067\u2068\u2069\u200E\u200F\u2060\u200B").contains(c);
}

// The lines of view's text that end inside a word (a name broken in two, a
// path inside a folder's name) that a line could hold whole.
QStringList wordsBroken(const QTextEdit *view)
{
    QStringList broken;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QString text = block.text();
        const QFontMetricsF metrics(block.charFormat().font());
        for (int i = 1; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            qsizetype before = line.textStart() - 1;
            while (before >= 0 && isMark(text.at(before)))
                --before;
            qsizetype after = line.textStart();
            while (after < text.size() && isMark(text.at(after)))
                ++after;
            if (before < 0 || after >= text.size() || !text.at(before).isLetterOrNumber()
                || !text.at(after).isLetterOrNumber())
                continue;
            // The word around the end of the line.
            qsizetype start = before;
            while (start > 0 && (text.at(start - 1).isLetterOrNumber() || isMark(text.at(start - 1))))
                --start;
            qsizetype end = after;
            while (end < text.size() && (text.at(end).isLetterOrNumber() || isMark(text.at(end))))
                ++end;
            const QString word = MarlTextRuns::withoutRunMarks(text.mid(start, end - start));
            if (metrics.horizontalAdvance(word) < line.width())
                broken << QStringLiteral("\"%1\" ends a line inside \"%2\"")
                              .arg(shortText(text.left(line.textStart())).right(30), word);
        }
    }
    return broken;
}

// The texts of window that are not shown whole, each with why: a label
// smaller than its text (its last lines or the end of a word cut), a label
// that the window or its page cuts off where nothing scrolls it into sight,
// a text view whose text is longer than it shows where it does not scroll
// by the keyboard, a window that reaches past its screen.
QStringList cutTexts(const QWidget *window)
{
    QStringList cut;
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QString name = shortText(label->text());
        const QRect contents = label->contentsRect();
        int neededHeight = 0;
        int neededWidth = 0;
        if (label->wordWrap()) {
            neededHeight = label->heightForWidth(label->width());
            if (!Qt::mightBeRichText(label->text()))
                // Measured to the pixel it covers: a shaped right-to-left
                // line may reach a fraction of a pixel past its room.
                neededWidth = qRound(QFontMetricsF(label->font())
                                         .boundingRect(QRectF(0, 0, contents.width(), QWIDGETSIZE_MAX),
                                                       Qt::TextWordWrap | int(label->alignment()), label->text())
                                         .width());
        } else {
            neededHeight = label->sizeHint().height();
            neededWidth = label->sizeHint().width() - (label->width() - contents.width());
        }
        if (neededHeight > label->height() || neededWidth > contents.width()) {
            cut << QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
                       .arg(name)
                       .arg(neededWidth)
                       .arg(neededHeight)
                       .arg(contents.width())
                       .arg(label->height());
            continue;
        }
        if (shownPart(label, window) != rectIn(label, window) && !scrollsByKeyboard(scrollAreaAround(label)))
            cut << QStringLiteral("\"%1\" is cut off where nothing scrolls it").arg(name);
        // An elided text shows whole in its tooltip, and is read whole.
        if (label->text().endsWith(QChar(0x2026))) {
            const QString shown = label->text().chopped(1);
            if (!label->toolTip().startsWith(shown) || label->toolTip() == label->text())
                cut << QStringLiteral("\"%1\" is elided, its tooltip \"%2\"").arg(name, label->toolTip());
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label));
            if (!face || face->text(QAccessible::Name) != label->toolTip())
                cut << QStringLiteral("\"%1\" is elided and read so").arg(name);
        }
    }
    const QList<QTextEdit *> views = window->findChildren<QTextEdit *>();
    for (const QTextEdit *view : views) {
        if (!view->isVisible() || view->document()->isEmpty())
            continue;
        const QString name = shortText(view->document()->toPlainText());
        if (int(view->document()->size().height()) > view->viewport()->height() && !scrollsByKeyboard(view))
            cut << QStringLiteral("\"%1\" is longer than it shows and does not scroll").arg(name);
        if (shownPart(view, window) != rectIn(view, window) && !scrollsByKeyboard(scrollAreaAround(view)))
            cut << QStringLiteral("\"%1\" is cut off").arg(name);
        cut << wordsBroken(view);
        // A horizontal scroll bar shows only for a line wider than the view.
        if (view->horizontalScrollBar()->isVisible())
            cut << QStringLiteral("\"%1\" shows a horizontal scroll bar of %2 pixels")
                       .arg(name)
                       .arg(view->horizontalScrollBar()->maximum());
    }
    const QList<CMarlOverlappingLabel *> headers = window->findChildren<CMarlOverlappingLabel *>();
    for (const CMarlOverlappingLabel *header : headers) {
        if (header->isVisible() && header->heightForWidth(header->width()) > header->height())
            cut << QStringLiteral("\"%1\" needs %2 pixels, has %3")
                       .arg(shortText(header->text()))
                       .arg(header->heightForWidth(header->width()))
                       .arg(header->height());
    }
    // The step bar shortens a name that is wider than its step.
    const QList<CMarlPhasedProgressBar *> bars = window->findChildren<CMarlPhasedProgressBar *>();
    for (const CMarlPhasedProgressBar *bar : bars) {
        const int phases = bar->maximum() - bar->minimum();
        if (!bar->isVisible() || !bar->isTextVisible() || phases <= 0)
            continue;
        for (const QString &name : bar->phaseList()) {
            if (bar->fontMetrics().horizontalAdvance(name) > bar->width() / phases)
                cut << QStringLiteral("the step \"%1\" is shortened").arg(name);
        }
    }
    if (window->isWindow() && window->screen()
        && !window->screen()->availableGeometry().contains(window->frameGeometry()))
        cut << QStringLiteral("the window reaches past its screen");
    return cut;
}

// The texts of the labels a screen reader finds under widget, marks of
// the runs kept whole left out.
QStringList spokenLabels(QWidget *widget)
{
    QStringList spoken;
    const QList<QLabel *> labels = widget->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
        if (label->isVisible() && !label->text().isEmpty() && face && !face->state().invisible)
            spoken << MarlTextRuns::withoutRunMarks(face->text(QAccessible::Name));
    }
    return spoken;
}

// A removal's, a repair's or an install's outcome.
struct Outcome
{
    QStringList finished;
    QString interrupted;
    QStringList notReached;
    QStringList missing;
    QStringList kept;
    bool languageNotStored = false;
};

} // namespace

Q_DECLARE_METATYPE(Outcome)

class tst_WizardTextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void composedOutcomesFit_data();
    void composedOutcomesFit();
    void refusalReadsInTheRunsDirection_data();
    void refusalReadsInTheRunsDirection();
    void pageTextsFit_data();
    void pageTextsFit();

private:
    // A forced removal's window, shown at its size with the installer's
    // style, in the language; its wizard holds the completion page.
    std::unique_ptr<CInstallerMainWindow> openWindow(CInstallationController *controller, uint language);

    std::unique_ptr<testsupport::TempSystemRoot> m_root;
};

void tst_WizardTextFit::initTestCase()
{
    qRegisterMetaType<CInstallationController::operationType>("CInstallationController::operationType");
    qRegisterMetaType<errorInfo_t *>("errorInfo_t");
}

void tst_WizardTextFit::init()
{
    m_root = std::make_unique<testsupport::TempSystemRoot>();
}

void tst_WizardTextFit::cleanup()
{
    m_root.reset();
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

std::unique_ptr<CInstallerMainWindow> tst_WizardTextFit::openWindow(CInstallationController *controller,
                                                                   uint language)
{
    auto window = std::make_unique<CInstallerMainWindow>();
    window->setController(controller);
    if (runLoop([&] { return window->wizard() && window->isVisible(); }) != StoppedByTest)
        return nullptr;
    // The run's language: its direction, and the pages told.
    window->setLanguage(language);
    QCoreApplication::processEvents();
    return window;
}

void tst_WizardTextFit::composedOutcomesFit_data()
{
    QTest::addColumn<uint>("language");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("suite"); // the suite's name in the catalogue; empty for the demo's

    const int install = CInstallationController::OPERATION_INSTALL;
    const int repair = CInstallationController::OPERATION_REPAIR;
    const int removal = CInstallationController::OPERATION_UNINSTALL;
    const int succeeded = CCompletePage::RESULT_SUCCEEDED;
    const int failed = CCompletePage::RESULT_FAILED;
    const int cancelled = CCompletePage::RESULT_CANCELLED;

    Outcome all;
    all.finished = QStringList{kStudio, kCodecs, kSoundPack};
    Outcome installNothing;
    installNothing.interrupted = kStudio;
    installNothing.notReached = QStringList{kCodecs, kSoundPack};
    Outcome installPartly;
    installPartly.finished = QStringList{kStudio};
    installPartly.interrupted = kCodecs;
    installPartly.notReached = QStringList{kSoundPack};
    Outcome languageLost = all;
    languageLost.languageNotStored = true;
    Outcome repairPartly = installPartly;
    repairPartly.missing = QStringList{kSoundPack};
    // The removal takes the codecs first, then Studio; the Sound Pack, an
    // add-on, stays.
    Outcome removalNothing;
    removalNothing.interrupted = kCodecs;
    removalNothing.notReached = QStringList{kStudio};
    removalNothing.kept = QStringList{kSoundPack};
    Outcome removalPartly;
    removalPartly.finished = QStringList{kCodecs};
    removalPartly.interrupted = kStudio;
    removalPartly.kept = QStringList{kSoundPack};

    struct Row
    {
        const char *name;
        int operation;
        int result;
        bool restart;
        Outcome outcome;
    };
    const Row rows[] = {
        {"install succeeded", install, succeeded, false, all},
        {"install succeeded, restart", install, succeeded, true, all},
        {"install failed", install, failed, false, installNothing},
        {"install failed part-way", install, failed, false, installPartly},
        {"install cancelled part-way", install, cancelled, false, installPartly},
        {"install without its language", install, failed, false, languageLost},
        {"repair succeeded", repair, succeeded, false, all},
        {"repair succeeded, restart", repair, succeeded, true, all},
        {"repair failed", repair, failed, false, installNothing},
        {"repair cancelled", repair, cancelled, false, Outcome()},
        {"repair failed part-way", repair, failed, false, repairPartly},
        {"repair cancelled part-way", repair, cancelled, false, repairPartly},
        {"removal succeeded", removal, succeeded, false, all},
        {"removal failed", removal, failed, false, removalNothing},
        {"removal cancelled", removal, cancelled, false, Outcome()},
        {"removal failed part-way", removal, failed, false, removalPartly},
        {"removal cancelled part-way", removal, cancelled, false, removalPartly},
    };
    for (const Language &language : kLanguages) {
        for (const Row &row : rows)
            QTest::addRow("%s, %s", row.name, language.name)
                << language.id << QString::fromLatin1(language.catalogue) << row.operation << row.result
                << row.restart << row.outcome << QString();
    }
    // A vendor's suite with a longer name: kept in one piece where it fits
    // a line, broken between its words where it does not, never cut.
    for (const char *suite : kLongSuiteNames) {
        for (const Language &language : kLanguages) {
            for (const Row &row : rows)
                QTest::addRow("%s, %s, a name of %d characters", row.name, language.name, int(qstrlen(suite)))
                    << language.id << QString::fromLatin1(language.catalogue) << row.operation << row.result
                    << row.restart << row.outcome << QString::fromLatin1(suite);
        }
    }
}

void tst_WizardTextFit::composedOutcomesFit()
{
    QFETCH(uint, language);
    QFETCH(QString, catalogue);
    QFETCH(int, operation);
    QFETCH(int, result);
    QFETCH(bool, restart);
    QFETCH(Outcome, outcome);
    QFETCH(QString, suite);

    const Catalogue words(catalogue);
    QVERIFY(words.isLoaded());
    const SuiteName named(suite, words.translator());
    if (!suite.isEmpty())
        QCOMPARE(COutcomeWords::ProductName(), suite);
    operationOutcome_t told;
    told.operation = operationTypes_t::operationType(operation);
    told.finished = outcome.finished;
    told.interrupted = outcome.interrupted;
    told.notReached = outcome.notReached;
    told.missing = outcome.missing;
    told.kept = outcome.kept;
    told.allFinished = outcome.interrupted.isEmpty() && outcome.notReached.isEmpty();
    told.languageNotStored = outcome.languageNotStored;

    Script script;
    script.arguments = QStringList{QStringLiteral("/X")};
    auto controller = makeController(script);
    std::unique_ptr<CInstallerMainWindow> window = openWindow(controller.get(), language);
    QVERIFY(window);
    QVERIFY(qobject_cast<CInstallerStyle *>(QApplication::style()));
    CInstallerWizard *wizard = window->wizard();
    auto *complete = qobject_cast<CCompletePage *>(wizard->page(PAGE_COMPLETE));
    QVERIFY(complete);

    // The page as the window shows it after the operation ended.
    wizard->setOperType(operation);
    wizard->setRebootRequired(restart);
    complete->setOutcome(told);
    complete->setResult(result);
    wizard->setCurrentPage(PAGE_COMPLETE);
    QTRY_COMPARE(wizard->currentId(), int(PAGE_COMPLETE));
    QCoreApplication::processEvents();
    QVERIFY(!complete->messageText().isEmpty());
    QCOMPARE(window->size(), QSize(553, 382));
    QVERIFY2(cutTexts(window.get()).isEmpty(), qPrintable(cutTexts(window.get()).join(QLatin1Char('\n'))));

    // The screen reader reads every text of the page, those scrolled out of
    // sight too.
    QStringList texts{complete->titleText(), complete->messageText(), complete->detailText()};
    if (complete->restartNowButton()->isVisible())
        texts << complete->restartNowButton()->text() << complete->restartLaterButton()->text();
    texts.removeAll(QString());
    const QStringList spoken = spokenLabels(complete);
    for (const QString &text : std::as_const(texts))
        QVERIFY2(spoken.contains(MarlTextRuns::withoutRunMarks(text)), qPrintable(shortText(text)));

    // Where the texts scroll, the keyboard scrolls them to their end.
    CMarlScrollingColumn *column = complete->textColumn();
    if (column->scrolls()) {
        column->setFocus(Qt::TabFocusReason);
        QVERIFY(column->hasFocus());
        QTest::keyClick(column, Qt::Key_End);
        QCOMPARE(column->verticalScrollBar()->value(), column->verticalScrollBar()->maximum());
        QTest::keyClick(column, Qt::Key_Home);
        QCOMPARE(column->verticalScrollBar()->value(), column->verticalScrollBar()->minimum());
        QTest::keyClick(column, Qt::Key_PageDown);
        QVERIFY(column->verticalScrollBar()->value() > column->verticalScrollBar()->minimum());
        // With Ctrl too, as in every long text.
        QTest::keyClick(column, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(column->verticalScrollBar()->value(), column->verticalScrollBar()->minimum());
        QTest::keyClick(column, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(column->verticalScrollBar()->value(), column->verticalScrollBar()->maximum());
    }

    // A failure's message, over the page and alone (a run that shows
    // messages only): the failure, the system's words for its code, and
    // what the operation left, headed by the page's title, as the window
    // composes it.
    // A cancel that a package answered with a failure is told the same way.
    if (result == CCompletePage::RESULT_FAILED || result == CCompletePage::RESULT_CANCELLED) {
        const COutcomeWords::result_t ended =
            result == CCompletePage::RESULT_FAILED ? COutcomeWords::RESULT_FAILED : COutcomeWords::RESULT_CANCELLED;
        const QString header = COutcomeWords::PageTexts(told.operation, ended, told, false, true).title;
        for (const COutcomeWords::place_t place :
             {COutcomeWords::PLACE_MESSAGE_OVER_PAGE, COutcomeWords::PLACE_MESSAGE}) {
            COutcomeWords::failure_t failure;
            failure.code = 1603;
            failure.description = platform::system()->FormatMessage(1603);
            const QString text = COutcomeWords::FailureText(ended, told, failure,
                                                            place == COutcomeWords::PLACE_MESSAGE, place);
            CMarlMessageBox box(CMarlMessageBox::Critical, header, text,
                                QMessageBox::Ok, CMarlMessageBox::NoSuppression, window.get());
            box.setNamesKeptWhole(COutcomeWords::NamesKeptWhole(told));
            box.setTitleBarColor(CMarlDialogTitleBar::Blue);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QCoreApplication::processEvents();
            QVERIFY2(cutTexts(&box).isEmpty(), qPrintable(cutTexts(&box).join(QLatin1Char('\n'))));
            box.close();
        }
    }
    window.reset();
}

void tst_WizardTextFit::pageTextsFit_data()
{
    QTest::addColumn<uint>("language");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<bool>("maintenance"); // a run on the installed suite, else an install
    QTest::addColumn<QString>("suite");    // the suite's name in the catalogue; empty for the demo's

    for (const Language &language : kLanguages) {
        for (const bool maintenance : {false, true})
            QTest::addRow("%s, %s", maintenance ? "maintenance" : "install", language.name)
                << language.id << QString::fromLatin1(language.catalogue) << maintenance << QString();
    }
    for (const char *suite : kLongSuiteNames) {
        for (const Language &language : kLanguages) {
            for (const bool maintenance : {false, true})
                QTest::addRow("%s, %s, a name of %d characters", maintenance ? "maintenance" : "install",
                              language.name, int(qstrlen(suite)))
                    << language.id << QString::fromLatin1(language.catalogue) << maintenance
                    << QString::fromLatin1(suite);
        }
    }
}

// Every other page of a run, in each of its states, shows all of its text
// at the window's size in the demo's three languages.
void tst_WizardTextFit::pageTextsFit()
{
    QFETCH(uint, language);
    QFETCH(QString, catalogue);
    QFETCH(bool, maintenance);
    QFETCH(QString, suite);

    const Catalogue words(catalogue);
    QVERIFY(words.isLoaded());
    const SuiteName named(suite, words.translator());
    Script script;
    if (maintenance) {
        script.startUpMode = CInstallationController::STARTUP_SAME_PRODUCT;
        script.suiteInstalled = true;
    } else {
        // With the web update: the download's page too. Nothing is asked of
        // the web here.
        script.configuration += QStringLiteral("[WEBUPDATE]\nENABLED=1\n");
        m_root->writeSystemIni("[system]\nonline=false\n");
    }
    auto controller = makeController(script);
    std::unique_ptr<CInstallerMainWindow> window = openWindow(controller.get(), language);
    QVERIFY(window);
    CInstallerWizard *wizard = window->wizard();
    QStringList cut;
    auto look = [&](const QString &what) {
        QCoreApplication::processEvents();
        for (const QString &text : cutTexts(window.get()))
            cut << what + QStringLiteral(": ") + text;
    };
    auto show = [&](int id, const QString &what) {
        wizard->setCurrentPage(id);
        QCOMPARE(wizard->currentId(), id);
        look(what);
    };

    if (maintenance) {
        show(PAGE_MAINTENANCE, QStringLiteral("maintenance"));
        // The progress pages come with the choice; the operation is not
        // started here.
        for (const int operation : {int(CInstallationController::OPERATION_REPAIR),
                                    int(CInstallationController::OPERATION_UNINSTALL)}) {
            disconnect(wizard, &CInstallerWizard::currentIdChanged, nullptr, nullptr);
            if (!wizard->page(PAGE_PROGRESS)) {
                auto *progress = new CProgressPage(false, wizard, true, 1, false);
                progress->setContentsMargins(25, 0, 25, 15);
                wizard->setPage(PAGE_PROGRESS, progress);
            }
            wizard->setOperType(operation);
            show(PAGE_PROGRESS, QStringLiteral("progress of operation %1").arg(operation));
        }
    } else {
        for (const int id : {int(PAGE_LANGUAGE), int(PAGE_LICENSE), int(PAGE_PROGRESS)})
            show(id, QStringLiteral("page %1").arg(id));
        auto *progress = qobject_cast<CProgressPage *>(wizard->page(PAGE_PROGRESS));
        QVERIFY(progress);
        progress->cancelClicked();
        look(QStringLiteral("progress, cancelling"));

        auto *welcome = qobject_cast<CWelcomePage *>(wizard->page(PAGE_WELCOME));
        QVERIFY(welcome);
        show(PAGE_WELCOME, QStringLiteral("welcome, checking"));
        welcome->setCheckFailed(true);
        welcome->wuResult(false);
        look(QStringLiteral("welcome, check failed"));
        welcome->setCheckFailed(false);
        welcome->wuResult(false);
        look(QStringLiteral("welcome, no update"));
        welcome->wuResult(true);
        look(QStringLiteral("welcome, update found"));

        // The download of a newer installer.
        auto *download = qobject_cast<CDownloadPage *>(wizard->page(PAGE_DOWNLOAD));
        QVERIFY(download);
        show(PAGE_DOWNLOAD, QStringLiteral("download"));
        download->wuEstimatedTimeLeft(1, 59, 59);
        look(QStringLiteral("download, time left"));
        download->wuFinishedForFullPackage();
        look(QStringLiteral("download, complete"));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    window.reset();
}

// The words of the run's catalogue, as the installer gives the refusals
// theirs.
QString catalogueWords(const char *source, const char *comment)
{
    return QCoreApplication::translate("CRootRefusals", source, comment);
}

void tst_WizardTextFit::refusalReadsInTheRunsDirection_data()
{
    QTest::addColumn<uint>("language");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("parent"); // the folder this user may not write
    QTest::addColumn<QString>("root");   // the root that cannot be made there

    const QStringList parents{QStringLiteral("/tmp/setup-ro"), QStringLiteral("/var/tmp/read-only-roots/setup-root")};
    for (const Language &language : kLanguages) {
        for (const QString &parent : parents)
            QTest::addRow("%s, %s", language.name, qPrintable(parent))
                << language.id << QString::fromLatin1(language.catalogue) << parent << parent + QStringLiteral("/sub");
    }
}

// The message of a run refused at start-up because its system root cannot
// be made begins with the system's English words. Its paragraphs read in
// the run's direction all the same (in Arabic right to left, every line
// ending at the right), and no line ends inside a path that a line can
// hold.
void tst_WizardTextFit::refusalReadsInTheRunsDirection()
{
    QFETCH(uint, language);
    QFETCH(QString, catalogue);
    QFETCH(QString, parent);
    QFETCH(QString, root);

    const Catalogue words(catalogue);
    QVERIFY(words.isLoaded());
    // The window's style, whose fonts the message is laid out in.
    QApplication::setStyle(new CInstallerStyle(CInstallerStyle::defaultResourceRoot()));
    const bool rightToLeft = language == 1025;
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    platform::EntryCause cause;
    cause.kind = platform::EntryCause::MissingRights;
    cause.within = platform::EntryCause::RootNotMade;
    cause.path = parent;
    cause.root = root;
    cause.needed = W_OK | X_OK;
    cause.missing = W_OK;
    cause.mode = S_IFDIR | 0755;
    const QString refusal = platform::causeText(cause, &catalogueWords);
    QVERIFY(refusal.contains(root));
    const QString text = QCoreApplication::translate("CInstallerMainWindow", "Installation operation failed.")
        + QStringLiteral("\n\n") + platform::system()->FormatMessage(5) + QLatin1Char(' ') + refusal;
    QVERIFY(text.contains(QStringLiteral("Access is denied.")));

    CMarlMessageBox box(CMarlMessageBox::Critical, COutcomeWords::ProductName(), text, QMessageBox::Ok,
                        CMarlMessageBox::NoSuppression);
    box.setNamesKeptWhole(QStringList{COutcomeWords::ProductName()});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCoreApplication::processEvents();
    QVERIFY2(cutTexts(&box).isEmpty(), qPrintable(cutTexts(&box).join(QLatin1Char('\n'))));

    auto *body = box.findChild<QTextEdit *>(QStringLiteral("text"));
    QVERIFY(body);
    int lines = 0;
    for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.textDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF shown = line.naturalTextRect();
            const qreal edge = rightToLeft ? line.x() + line.width() - shown.right() : shown.left() - line.x();
            QVERIFY2(qAbs(edge) <= 1.0, qPrintable(QStringLiteral("line %1 of \"%2\" stands %3 from its edge")
                                                      .arg(i)
                                                      .arg(shortText(block.text()))
                                                      .arg(edge)));
            ++lines;
        }
        // Each path that a line can hold stands on one line: it is found in
        // the lines as often as in the whole paragraph. A longer one breaks,
        // and no line is wider than the text's room.
        const QString paragraph = MarlTextRuns::withoutRunMarks(block.text());
        QStringList lineTexts;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QVERIFY(line.naturalTextWidth() <= line.width() + 1);
            lineTexts << MarlTextRuns::withoutRunMarks(block.text().mid(line.textStart(), line.textLength()));
        }
        const QFontMetricsF metrics(body->document()->defaultFont());
        const auto fits = [&](const QString &path) {
            return metrics.horizontalAdvance(path) < body->document()->textWidth();
        };
        for (const QString &path : {root, parent}) {
            if (!fits(path))
                continue;
            // Where it stands inside a longer path that breaks, it may break
            // with it.
            qsizetype standalone = paragraph.count(path);
            if (path != root && root.contains(path) && !fits(root))
                standalone -= paragraph.count(root);
            qsizetype inLines = 0;
            for (const QString &lineText : std::as_const(lineTexts))
                inLines += lineText.count(path);
            QVERIFY2(inLines >= standalone,
                     qPrintable(QStringLiteral("%1 broken: %2").arg(path, lineTexts.join(QStringLiteral(" | ")))));
        }
    }
    // The message wraps, so that where its lines end matters.
    QVERIFY(lines >= 4);
    box.close();
}

QTEST_MAIN(tst_WizardTextFit)
#include "tst_wizardtextfit.moc"
