// The words a run ends with, composed without a window: each part named
// once with its true state, the add-ons a removal keeps, what to do where
// something is left to do, and a part's name or a switch kept whole in a
// label while a line keeps plain text.

#include "engine/outcomewords.h"

#include "testsupport.h"

#include <QtTest>

#include <algorithm>

using Words = COutcomeWords;
using testsupport::plainText;

namespace {

// Closing advice that expected texts append when a run fails or is cancelled and leaves parts to
// repair or remove; rows whose run ends otherwise expect their own advice or none.
const QString kAdvice = QStringLiteral("To complete Corvane Marl Suite, start the setup again and choose Repair; to "
                                       "remove it, choose Uninstall or start the setup with /X /S=1.");

} // namespace

// Checks COutcomeWords' static texts with fixed part names: the closing line for each operation
// and result, the failure text with its head, description and code, the names kept whole, and the
// page and message for a failed repair.
class tst_OutcomeWords : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void failureTexts_data();
    void failureTexts();
    void wordsArePlainWithTheNamesToKeepWhole();
    void pageAndMessageGiveOneAdvice();
};

// Each row fills one operationOutcome_t: the finished parts, the part the run stopped at
// (interrupted), parts never reached, parts missing afterwards, add-ons a removal keeps, and
// whether the language was stored. whenNothingChanged asks for a line even when the run changed
// nothing.
void tst_OutcomeWords::lines_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("finished");
    QTest::addColumn<QString>("interrupted");
    QTest::addColumn<QStringList>("notReached");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("languageNotStored");
    QTest::addColumn<bool>("whenNothingChanged");
    QTest::addColumn<QString>("line");

    // Operations and results go into the rows as plain ints and are cast back to their enums in
    // lines().
    const int install = operationTypes_t::OPERATION_INSTALL;
    const int uninstall = operationTypes_t::OPERATION_UNINSTALL;
    const int repair = operationTypes_t::OPERATION_REPAIR;
    const int failed = Words::RESULT_FAILED;
    const int cancelled = Words::RESULT_CANCELLED;
    const QString studio = QStringLiteral("Corvane Marl Studio");
    const QString codecs = QStringLiteral("Corvane Marl Codecs (64-bit)");
    const QString sound = QStringLiteral("Corvane Marl Sound Pack");

    // A failed install sorts each part by state: finished parts stay installed, the interrupted
    // one could not be installed, and the unreached ones are not installed.
    QTest::newRow("install fails at its second part")
        << install << failed << QStringList{studio} << codecs << QStringList{sound} << QStringList() << QStringList()
        << false << false
        << QStringLiteral("Corvane Marl Suite was not completely installed. These parts stay installed on your "
                          "computer: Corvane Marl Studio. Corvane Marl Codecs (64-bit) could not be installed. These "
                          "parts are not installed: Corvane Marl Sound Pack. ")
            + kAdvice;
    // The language alone is missing: how to store it.
    QTest::newRow("install whose language was not stored")
        << install << failed << QStringList{studio, codecs} << QString() << QStringList() << QStringList()
        << QStringList() << true << false
        << QStringLiteral("Corvane Marl Suite was not completely installed. These parts stay installed on your "
                          "computer: Corvane Marl Studio, Corvane Marl Codecs (64-bit). The installation language "
                          "could not be stored. To store it, uninstall Corvane Marl Suite and install it again.");
    // With nothing finished, a cancelled install says "Nothing was installed." only when
    // whenNothingChanged is set; the next row is the same but for that flag and expects an empty
    // string.
    QTest::newRow("install cancelled before anything stayed, a line asked for")
        << install << cancelled << QStringList() << studio << QStringList{codecs} << QStringList() << QStringList()
        << false << true << QStringLiteral("Corvane Marl Suite installation was cancelled. Nothing was installed.");
    QTest::newRow("install cancelled before anything stayed")
        << install << cancelled << QStringList() << studio << QStringList{codecs} << QStringList() << QStringList()
        << false << false << QString();
    // The add-on stays whatever the removal did: it says so.
    QTest::newRow("removal fails, the add-on stays")
        << uninstall << failed << QStringList{codecs} << studio << QStringList() << QStringList()
        << QStringList{sound} << false << false
        << QStringLiteral("Corvane Marl Suite was not completely uninstalled. These parts were removed: Corvane Marl "
                          "Codecs (64-bit). These parts stay installed on your computer: Corvane Marl Studio. These "
                          "add-ons stay installed too, as removing the suite keeps them: Corvane Marl Sound Pack. ")
            + kAdvice;
    // Nothing was removed: what stays, the add-on too, and how to remove
    // it.
    QTest::newRow("removal fails at its first part")
        << uninstall << failed << QStringList() << codecs << QStringList{studio} << QStringList()
        << QStringList{sound} << false << false
        << QStringLiteral("Corvane Marl Suite was not uninstalled. These parts stay installed on your computer: Corvane "
                          "Marl Codecs (64-bit), Corvane Marl Studio. These add-ons stay installed too, as removing "
                          "the suite keeps them: Corvane Marl Sound Pack. To remove Corvane Marl Suite, start the "
                          "setup again and choose Uninstall, or start it with /X /S=1.");
    // A removal reads "was not completely uninstalled" once something was removed and "was not
    // uninstalled" otherwise. Cancelled at its first part with the flag set, it says only that
    // nothing was removed, and the kept add-on goes unmentioned.
    QTest::newRow("removal cancelled at its first part, a line asked for")
        << uninstall << cancelled << QStringList() << codecs << QStringList{studio} << QStringList()
        << QStringList{sound} << false << true
        << QStringLiteral("Corvane Marl Suite uninstallation was cancelled. Nothing was removed.");
    // The part that failed was not installed: it is named once, as not
    // installed, and the others that are missing after it.
    QTest::newRow("repair fails at a part that was missing")
        << repair << failed << QStringList{studio} << codecs << QStringList{sound} << QStringList{codecs, sound}
        << QStringList() << false << false
        << QStringLiteral("Corvane Marl Suite repair failed. These parts were repaired: Corvane Marl Studio. Corvane "
                          "Marl Codecs (64-bit) could not be installed. These parts are not installed: Corvane Marl "
                          "Sound Pack. ")
            + kAdvice;
    // Here the interrupted part is not in missing, so it "could not be repaired". The unreached
    // part is not named at all, because it is not missing either.
    QTest::newRow("repair fails at an installed part")
        << repair << failed << QStringList() << studio << QStringList{codecs} << QStringList() << QStringList()
        << false << false
        << QStringLiteral("Corvane Marl Suite repair failed. Corvane Marl Studio could not be repaired. ") + kAdvice;
    // A cancelled repair names what is missing still.
    QTest::newRow("repair cancelled with a part missing")
        << repair << cancelled << QStringList() << studio << QStringList{codecs} << QStringList{codecs}
        << QStringList() << false << false
        << QStringLiteral("Corvane Marl Suite repair was cancelled. These parts are not installed: Corvane Marl "
                          "Codecs (64-bit). ")
            + kAdvice;
    // A cancelled repair with nothing finished and nothing missing gives only the short line, and
    // only because the flag asks for it.
    QTest::newRow("repair cancelled, nothing repaired, a line asked for")
        << repair << cancelled << QStringList() << studio << QStringList{codecs} << QStringList() << QStringList()
        << false << true << QStringLiteral("Corvane Marl Suite repair was cancelled. Nothing was repaired.");
}

// Builds the outcome from the row, then checks the text for the default place and for
// PLACE_MESSAGE against the same expected line.
void tst_OutcomeWords::lines()
{
    QFETCH(int, operation);
    QFETCH(int, result);
    QFETCH(QStringList, finished);
    QFETCH(QString, interrupted);
    QFETCH(QStringList, notReached);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, kept);
    QFETCH(bool, languageNotStored);
    QFETCH(bool, whenNothingChanged);
    QFETCH(QString, line);

    operationOutcome_t outcome;
    // Casts the row's int back to the operation enum the outcome holds.
    outcome.operation = operationTypes_t::operationType(operation);
    outcome.finished = finished;
    outcome.interrupted = interrupted;
    outcome.notReached = notReached;
    outcome.missing = missing;
    outcome.kept = kept;
    outcome.languageNotStored = languageNotStored;
    const QString said = Words::OutcomeText(Words::result_t(result), outcome, whenNothingChanged);
    QCOMPARE(said, line);
    // A message reads the same, plain too: the window keeps its names
    // whole where it shows it.
    const QString label =
        Words::OutcomeText(Words::result_t(result), outcome, whenNothingChanged, Words::PLACE_MESSAGE);
    QCOMPARE(label, line);
}

// Each row pairs an outcome with a failure: its code, the description for that code, and whether
// the result's head leads the text. place picks a single line or message paragraphs.
void tst_OutcomeWords::failureTexts_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QStringList>("finished");
    QTest::addColumn<QString>("interrupted");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("headed");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("text");

    const int install = operationTypes_t::OPERATION_INSTALL;
    const int repair = operationTypes_t::OPERATION_REPAIR;
    const int none = operationTypes_t::OPERATION_INIT_FAILED;
    const int failed = Words::RESULT_FAILED;
    const int cancelled = Words::RESULT_CANCELLED;
    const int line = Words::PLACE_LINE;
    const int message = Words::PLACE_MESSAGE;
    const QString studio = QStringLiteral("Corvane Marl Studio");
    const QString codecs = QStringLiteral("Corvane Marl Codecs (64-bit)");
    const QString fatal = QStringLiteral("Fatal error during installation.");

    // On a line, the text runs head, description, outcome and advice, and the code closes it in
    // parentheses. notReached is left empty here, so no "not installed" sentence appears.
    QTest::newRow("failed install, line")
        << failed << install << QStringList{studio} << codecs << 1603u << fatal << true << line
        << QStringLiteral("Installation operation failed. Fatal error during installation. Corvane Marl Suite was not "
                          "completely installed. These parts stay installed on your computer: Corvane Marl Studio. "
                          "Corvane Marl Codecs (64-bit) could not be installed. ")
            + kAdvice + QStringLiteral(" (1603)");
    // Cancelled first, then the failure and what it left: the part that
    // failed among it.
    QTest::newRow("cancelled install, line")
        << cancelled << install << QStringList{studio} << codecs << 1603u << fatal << true << line
        << QStringLiteral("Corvane Marl Suite installation was cancelled. Fatal error during installation. These parts "
                          "stay installed on your computer: Corvane Marl Studio. Corvane Marl Codecs (64-bit) could not "
                          "be installed. ")
            + kAdvice + QStringLiteral(" (1603)");
    // With nothing finished, the cancel says "Nothing was installed." and gives no advice, so the
    // code follows that sentence directly.
    QTest::newRow("cancelled install that left nothing, line")
        << cancelled << install << QStringList() << studio << 1603u << fatal << true << line
        << QStringLiteral("Corvane Marl Suite installation was cancelled. Fatal error during installation. Nothing was "
                          "installed. (1603)");
    // In a cancelled repair the interrupted part "could not be repaired", and the description
    // comes second, after the cancel sentence.
    QTest::newRow("cancelled repair, line")
        << cancelled << repair << QStringList() << studio << 112u
        << QStringLiteral("There is not enough space on the disk.") << true << line
        << QStringLiteral("Corvane Marl Suite repair was cancelled. There is not enough space on the disk. Corvane Marl "
                          "Studio could not be repaired. ")
            + kAdvice + QStringLiteral(" (112)");
    // A message: paragraphs, and the code only where the system has no
    // text for it.
    QTest::newRow("failed install, message")
        << failed << install << QStringList() << studio << 1603u << fatal << true << message
        << QStringLiteral("Installation operation failed.\n\nFatal error during installation.\n\nCorvane Marl Suite "
                          "was not installed on your computer.");
    // With no description and OPERATION_INIT_FAILED giving no outcome, only the head and the code
    // remain, and the code still follows a paragraph break.
    QTest::newRow("a code without a text, message")
        << failed << none << QStringList() << QString() << 29u << QString() << true << message
        << QStringLiteral("Installation operation failed.\n\n (29)");
    // Another installer holds the root: its text says all.
    QTest::newRow("not headed, line") << failed << none << QStringList() << QString() << 1618u
                                      << QStringLiteral("Another installation is already in progress.") << false
                                      << line << QStringLiteral("Another installation is already in progress. (1618)");
}

// The whole words of an operation that ended with a failure, its head
// included: a failure says so first, a cancel that it was cancelled.
void tst_OutcomeWords::failureTexts()
{
    QFETCH(int, result);
    QFETCH(int, operation);
    QFETCH(QStringList, finished);
    QFETCH(QString, interrupted);
    QFETCH(uint, code);
    QFETCH(QString, description);
    QFETCH(bool, headed);
    QFETCH(int, place);
    QFETCH(QString, text);

    operationOutcome_t outcome;
    outcome.operation = operationTypes_t::operationType(operation);
    outcome.finished = finished;
    outcome.interrupted = interrupted;
    Words::failure_t failure;
    failure.code = code;
    failure.description = description;
    failure.headed = headed;
    // The fourth argument is true only for the message rows, so it always agrees with place.
    const QString said = Words::FailureText(Words::result_t(result), outcome, failure,
                                            place == Words::PLACE_MESSAGE, Words::place_t(place));
    // Compared through plainText, unlike lines(), so the check covers only the wording.
    QCOMPARE(plainText(said), text);
}

// Checks that a message text comes out of plainText unchanged and keeps whole the product name
// first, then the parts in finished, interrupted and notReached order.
void tst_OutcomeWords::wordsArePlainWithTheNamesToKeepWhole()
{
    operationOutcome_t outcome;
    outcome.operation = operationTypes_t::OPERATION_INSTALL;
    outcome.finished = QStringList{QStringLiteral("Corvane Marl Studio")};
    outcome.interrupted = QStringLiteral("Corvane Marl Codecs (64-bit)");
    outcome.notReached = QStringList{QStringLiteral("Corvane Marl Sound Pack")};
    const QString text = Words::OutcomeText(Words::RESULT_FAILED, outcome, false, Words::PLACE_MESSAGE);
    // The words are plain text: where they are shown, the window keeps the
    // names whole for the room it has (a name longer than a line breaks
    // between its words there).
    QCOMPARE(plainText(text), text);
    // The interrupted part's sentence and the switches must appear unbroken in the message text.
    QVERIFY2(text.contains(QStringLiteral("Corvane Marl Codecs (64-bit) could not be installed.")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("/X /S=1")), qPrintable(text));
    // The names it keeps whole: the suite's and each part's the words name.
    QCOMPARE(Words::NamesKeptWhole(outcome),
             (QStringList{Words::ProductName(), QStringLiteral("Corvane Marl Studio"),
                          QStringLiteral("Corvane Marl Codecs (64-bit)"), QStringLiteral("Corvane Marl Sound Pack")}));
}

void tst_OutcomeWords::pageAndMessageGiveOneAdvice()
{
    // A failed repair: the message over the page advises what the page
    // does, and names the part once.
    operationOutcome_t outcome;
    outcome.operation = operationTypes_t::OPERATION_REPAIR;
    outcome.interrupted = QStringLiteral("Corvane Marl Codecs (64-bit)");
    // The interrupted part is also listed as missing, yet both the page and the message must name
    // it exactly once.
    outcome.missing = QStringList{outcome.interrupted};
    const Words::pageTexts_t page =
        Words::PageTexts(outcome.operation, Words::RESULT_FAILED, outcome, false, false);
    const QString message =
        plainText(Words::OutcomeText(Words::RESULT_FAILED, outcome, false, Words::PLACE_MESSAGE_OVER_PAGE));
    // Both texts must end with this sentence, and the message must leave out kAdvice's restart
    // advice, so the page and the message give one and the same advice.
    const QString back = QStringLiteral("Click Back to go to the maintenance menu and complete the repair.");
    QVERIFY2(plainText(page.message).endsWith(back), qPrintable(page.message));
    QVERIFY2(message.endsWith(back), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("start the setup again")), qPrintable(message));
    QCOMPARE(message.count(QLatin1String("Corvane Marl Codecs (64-bit)")), 1);
    QCOMPARE(plainText(page.message).count(QLatin1String("Corvane Marl Codecs (64-bit)")), 1);
    // The page title names the suite and says it was not repaired, with no part named in it.
    QCOMPARE(page.title, QStringLiteral("Corvane Marl Suite not repaired"));
}

// Runs the slots under a core application; the texts under test need no window.
QTEST_GUILESS_MAIN(tst_OutcomeWords)
#include "tst_outcomewords.moc"
