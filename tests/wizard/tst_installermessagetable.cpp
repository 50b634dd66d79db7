// The tables behind the window's answers to Windows Installer, without a
// window: the buttons of each message type, the default one, the answer of
// each button and of a box closed without one, and the message texts.

#include "wizard/installermessagetable.h"

#include <QMessageBox>
#include <QtTest>

using Table = CInstallerMessageTable;

// Checks with data-driven Qt tests the static lookups of CInstallerMessageTable. One side maps a
// Windows Installer message type word to a QMessageBox button list, a default button and the
// answer of a box closed without a button. Another maps a pressed button back to an answer id, and
// a third turns a message id and its record into display text. Each test slot fetches one row of
// its _data table and compares calls against it, so a new case needs only a new row.
class tst_InstallerMessageTable : public QObject
{
    Q_OBJECT

private slots:
    void buttonSets_data();
    void buttonSets();
    void answers_data();
    void answers();
    void messageTexts_data();
    void messageTexts();
};

void tst_InstallerMessageTable::buttonSets_data()
{
    // The type is the whole message type word, so rows also carry the default-button and icon bits
    // above the low button-set value.
    QTest::addColumn<uint>("type");
    QTest::addColumn<QList<int>>("buttons"); // in Windows' order
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("closed"); // the answer of a box closed without a button

    using B = QMessageBox;
    QTest::newRow("OK") << 0u << QList<int>{B::Ok} << int(B::Ok) << int(Table::IdOk);
    QTest::newRow("OK, Cancel") << 1u << QList<int>{B::Ok, B::Cancel} << int(B::Ok) << int(Table::IdCancel);
    // 0x101 keeps the button set of type 1 and adds default bits, so only the expected default
    // moves to Cancel; the buttons and the closed answer stay as in the row above.
    QTest::newRow("OK, Cancel, the second the default")
        << 0x101u << QList<int>{B::Ok, B::Cancel} << int(B::Cancel) << int(Table::IdCancel);
    // The default bits here name a button the two-button set lacks, so the expected default falls
    // back to the first button, Ok.
    QTest::newRow("OK, Cancel, a fourth the default: the first")
        << 0x301u << QList<int>{B::Ok, B::Cancel} << int(B::Ok) << int(Table::IdCancel);
    // Without a Cancel in the set, a closed box expects Abort here and No for Yes, No; every set
    // with a Cancel expects Cancel.
    QTest::newRow("Abort, Retry, Ignore")
        << 2u << QList<int>{B::Abort, B::Retry, B::Ignore} << int(B::Abort) << int(Table::IdAbort);
    QTest::newRow("Abort, Retry, Ignore, the third the default")
        << 0x202u << QList<int>{B::Abort, B::Retry, B::Ignore} << int(B::Ignore) << int(Table::IdAbort);
    QTest::newRow("Yes, No, Cancel") << 3u << QList<int>{B::Yes, B::No, B::Cancel} << int(B::Yes)
                                     << int(Table::IdCancel);
    QTest::newRow("Yes, No") << 4u << QList<int>{B::Yes, B::No} << int(B::Yes) << int(Table::IdNo);
    QTest::newRow("Yes, No with icon bits, the second the default")
        << 0x134u << QList<int>{B::Yes, B::No} << int(B::No) << int(Table::IdNo);
    QTest::newRow("Retry, Cancel") << 5u << QList<int>{B::Retry, B::Cancel} << int(B::Retry) << int(Table::IdCancel);
    // The set has no native Try Again or Continue button, so Retry and Ignore stand for them; the
    // answers test maps them back.
    QTest::newRow("Cancel, Try Again, Continue")
        << 6u << QList<int>{B::Cancel, B::Retry, B::Ignore} << int(B::Cancel) << int(Table::IdCancel);
    // An unknown set expects an empty list and a zero default, yet a closed box still answers
    // Cancel.
    QTest::newRow("a set the box does not know") << 7u << QList<int>() << 0 << int(Table::IdCancel);
}

void tst_InstallerMessageTable::buttonSets()
{
    QFETCH(uint, type);
    QFETCH(QList<int>, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, closed);

    QCOMPARE(Table::buttonSet(type), buttons);
    // The mask form must equal the OR of the listed buttons, so it is rebuilt from the expected
    // list; for OK, Cancel it is Ok | Cancel.
    int mask = 0;
    for (const int button : std::as_const(buttons))
        mask |= button;
    QCOMPARE(Table::buttonsForMessageType(type), mask);
    QCOMPARE(Table::defaultButtonForMessageType(type), defaultButton);
    QCOMPARE(Table::closedBoxAnswer(type), closed);
    // A button value of 0 means no button was pressed, so windowsAnswer must then give the same
    // answer as closedBoxAnswer.
    QCOMPARE(Table::windowsAnswer(0, type), closed);
}

void tst_InstallerMessageTable::answers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("answer");

    using B = QMessageBox;
    QTest::newRow("OK") << int(B::Ok) << 0u << int(Table::IdOk);
    QTest::newRow("Cancel") << int(B::Cancel) << 1u << int(Table::IdCancel);
    QTest::newRow("Abort") << int(B::Abort) << 2u << int(Table::IdAbort);
    QTest::newRow("Retry") << int(B::Retry) << 2u << int(Table::IdRetry);
    QTest::newRow("Ignore") << int(B::Ignore) << 2u << int(Table::IdIgnore);
    QTest::newRow("Yes") << int(B::Yes) << 4u << int(Table::IdYes);
    QTest::newRow("No") << int(B::No) << 4u << int(Table::IdNo);
    QTest::newRow("Close") << int(B::Close) << 0u << int(Table::IdClose);
    QTest::newRow("Help") << int(B::Help) << 0u << int(Table::IdHelp);
    // Ignore stands for Continue in Cancel, Try Again, Continue.
    QTest::newRow("Continue") << int(B::Ignore) << 6u << int(Table::IdContinue);
    QTest::newRow("Try Again") << int(B::Retry) << 6u << int(Table::IdRetry);
    // Save has no answer in the table, and the expected result is IdOk rather than an error value.
    QTest::newRow("a button of no answer") << int(B::Save) << 0u << int(Table::IdOk);
}

void tst_InstallerMessageTable::answers()
{
    QFETCH(int, button);
    QFETCH(uint, type);
    QFETCH(int, answer);

    QCOMPARE(Table::windowsAnswer(button, type), answer);
}

void tst_InstallerMessageTable::messageTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");

    // Id -1 means the record carries no known message, so it must come back untouched, markup
    // included.
    QTest::newRow("no id: the record as it is")
        << -1 << QStringLiteral("1: 1709 2: <b>Studio</b>") << QStringLiteral("1: 1709 2: <b>Studio</b>");
    QTest::newRow("the first of the installer's own")
        << 25000 << QStringLiteral("1: 25000")
        << QStringLiteral("You do not have sufficient privileges to complete this installation for all users of the "
                          "computer. Log on as an administrator and then retry this installation.");
    // Each field keeps the blank that separated it from the next one.
    QTest::newRow("the last of the installer's own")
        << 25017 << QStringLiteral("1: 25017 2: Studio 3: Codecs")
        << QStringLiteral("Studio  requires Codecs in order to function properly. Are you sure you want to continue "
                          "uninstalling Codecs?");
    // The record has no fields 3 and 4, so their bracketed placeholders must survive into the text
    // unchanged.
    QTest::newRow("a field the record lacks stays")
        << 25005 << QStringLiteral("1: 25005 2: Studio")
        << QStringLiteral("Studio installation requires that [3] [4] or later is installed before you can continue.");
    // The ids 25000 to 25017 are the installer's own texts; one step past either end, as in this
    // row and the next, the record is returned as it is.
    QTest::newRow("one past the installer's own: the package's text")
        << 25018 << QStringLiteral("Close Studio first.") << QStringLiteral("Close Studio first.");
    QTest::newRow("one before the installer's own: the package's text")
        << 24999 << QStringLiteral("1: 24999 2: x") << QStringLiteral("1: 24999 2: x");
}

void tst_InstallerMessageTable::messageTexts()
{
    QFETCH(int, id);
    QFETCH(QString, record);
    QFETCH(QString, text);

    // The id selects the text and the record supplies both the id check and the field values
    // substituted into it.
    QCOMPARE(Table::messageText(id, record), text);
}

QTEST_GUILESS_MAIN(tst_InstallerMessageTable)
#include "tst_installermessagetable.moc"
