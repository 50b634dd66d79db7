/*
 * Tests the UTF-16LE line buffer used to read configuration files. Each test encodes text with
 * testsupport::utf16le and loads the bytes into a CUnicodeLineBuffer. The reading tests call
 * SeekToText before the first ReadLine, then check the trimmed non-blank lines and how the line
 * number advances. The other tests edit the buffer through Seek, UnreadLine, ReplaceLine and
 * InsertText, then compare the raw bytes from Data(). Seek and InsertText count in 16-bit units,
 * while Position and Size report bytes.
 */
#include "configtestutil.h"

#include <QtTest>

using testsupport::utf16le;

class tst_UnicodeLineBuffer : public QObject
{
    Q_OBJECT

private slots:
    void readLines_data();
    void readLines();
    void oddFinalByteReadsAsUnit();
    void seekCountsLineFeeds();
    void unreadLineRereadsSameLine_data();
    void unreadLineRereadsSameLine();
    void replaceLineKeepsLineEnd_data();
    void replaceLineKeepsLineEnd();
    void insertTextWritesUtf16();
    void copiesShareUntilEdited();
};

// Each row gives the text, whether a BOM is written ahead of it, the lines ReadLine must return,
// GetLineNumber after each read, and GetLineNumber once reading fails. Line numbers count line
// ends passed, so skipped blank lines still raise them.
void tst_UnicodeLineBuffer::readLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("lineNumbers");
    QTest::addColumn<int>("finalLineNumber");

    QTest::newRow("CR LF") << QStringLiteral("A=1\r\nB=2\r\n") << true
                           << QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")} << QList<int>{1, 2} << 2;
    QTest::newRow("LF only") << QStringLiteral("A\nB") << true << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                             << QList<int>{1, 2} << 2;
    QTest::newRow("without BOM the first character stays")
        << QStringLiteral("[GENERAL]\r\nX=1") << false
        << QStringList{QStringLiteral("[GENERAL]"), QStringLiteral("X=1")} << QList<int>{1, 2} << 2;
    QTest::newRow("blank lines skipped but counted")
        << QStringLiteral("A\r\n \t \r\n\r\nB\r\n") << true << QStringList{QStringLiteral("A"), QStringLiteral("B")}
        << QList<int>{1, 4} << 4;
    QTest::newRow("trimmed including no-break space")
        << QStringLiteral(" \u00A0Key = v \t\r\n") << true << QStringList{QStringLiteral("Key = v")} << QList<int>{1}
        << 1;
    QTest::newRow("lone CR ends its line and keeps the next character")
        << QStringLiteral("A\rB\r\n") << true << QStringList{QStringLiteral("A"), QStringLiteral("B")}
        << QList<int>{1, 2} << 2;
    QTest::newRow("lone CR before a key") << QStringLiteral("[GENERAL]\rMANUFACTURER=Corvane\n") << true
                                          << QStringList{QStringLiteral("[GENERAL]"),
                                                         QStringLiteral("MANUFACTURER=Corvane")}
                                          << QList<int>{1, 2} << 2;
    QTest::newRow("CR CR LF is two line ends")
        << QStringLiteral("A\r\r\nB") << true << QStringList{QStringLiteral("A"), QStringLiteral("B")}
        << QList<int>{1, 3} << 3;
    QTest::newRow("last line without line end") << QStringLiteral("A\r\nB") << true
                                                << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                                << QList<int>{1, 2} << 2;
    QTest::newRow("characters outside Latin-1 kept")
        << QStringLiteral("Name=\u0141\u00F3d\u017A\r\n\u0100x\r\n") << true
        << QStringList{QStringLiteral("Name=\u0141\u00F3d\u017A"), QStringLiteral("\u0100x")} << QList<int>{1, 2} << 2;
    QTest::newRow("surrogate pair kept") << QStringLiteral("T=\U0001F600\r\n") << true
                                         << QStringList{QStringLiteral("T=\U0001F600")} << QList<int>{1} << 1;
    QTest::newRow("NUL ends the text of its line")
        << QStringLiteral("AB") + QChar(0) + QStringLiteral("CD\r\nE") << true
        << QStringList{QStringLiteral("AB"), QStringLiteral("E")} << QList<int>{1, 2} << 2;
    QTest::newRow("comment after blanks") << QStringLiteral("   // note\r\n") << true
                                          << QStringList{QStringLiteral("// note")} << QList<int>{1} << 1;
    // An empty buffer yields no lines and leaves the line number at 0.
    QTest::newRow("empty text") << QString() << true << QStringList() << QList<int>() << 0;
    // Nothing is returned, but both line ends are still counted, so the final number is 2.
    QTest::newRow("only blank lines") << QStringLiteral("\r\n  \r\n") << true << QStringList() << QList<int>() << 2;
}

void tst_UnicodeLineBuffer::readLines()
{
    QFETCH(QString, text);
    QFETCH(bool, bom);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, lineNumbers);
    QFETCH(int, finalLineNumber);

    // The BOM flag read back from the bytes must match the one used to encode them.
    CUnicodeLineBuffer buffer(utf16le(text, bom));
    QCOMPARE(buffer.HasByteOrderMark(), bom);
    buffer.SeekToText();
    QStringList read;
    QList<int> numbers;
    QString line;
    // ReadLine returns false once the text is used up, which ends the loop; the number is sampled
    // after each successful read.
    while (buffer.ReadLine(line)) {
        read << line;
        numbers << buffer.GetLineNumber();
    }
    QCOMPARE(read, lines);
    QCOMPARE(numbers, lineNumbers);
    QCOMPARE(buffer.GetLineNumber(), finalLineNumber);

    // The sentinel shows that a failed read at the end leaves the caller's string as it was.
    line = QStringLiteral("untouched");
    QVERIFY(!buffer.ReadLine(line));
    QCOMPARE(line, QStringLiteral("untouched"));
}

// The buffer holds an odd number of bytes, and the last single byte must still be read as a
// character.
void tst_UnicodeLineBuffer::oddFinalByteReadsAsUnit()
{
    QByteArray bytes = utf16le(QStringLiteral("X\r\nA"));
    bytes.append('B'); // half a unit: its high byte counts as 0
    CUnicodeLineBuffer buffer(bytes);
    buffer.SeekToText();
    QString line;
    // The first read returns "X"; the second returns "A" joined with the half unit, which reads as
    // 'B'.
    QVERIFY(buffer.ReadLine(line));
    QVERIFY(buffer.ReadLine(line));
    QCOMPARE(line, QStringLiteral("AB"));
    QVERIFY(buffer.AtEnd());
    QVERIFY(!buffer.ReadLine(line));
}

void tst_UnicodeLineBuffer::seekCountsLineFeeds()
{
    CUnicodeLineBuffer buffer(utf16le(QStringLiteral("A\r\nB\r\nC")));
    buffer.Seek(7); // BOM, A, CR, LF, B, CR, LF: behind the second LF
    // Two LFs lie between the start and unit 7, so the line count is 2.
    QCOMPARE(buffer.GetLineNumber(), 2);
    // Position is in bytes: 7 units times 2 bytes gives 14.
    QCOMPARE(buffer.Position(), 14);
    QString line;
    QVERIFY(buffer.ReadLine(line));
    QCOMPARE(line, QStringLiteral("C"));
    QCOMPARE(buffer.GetLineNumber(), 3);

    // A target past the end is clamped to Size(), after which no line can be read.
    buffer.Seek(1000);
    QCOMPARE(buffer.Position(), int(buffer.Size()));
    QVERIFY(!buffer.ReadLine(line));

    // Unit 1 lies just past the BOM; seeking backwards recounts from the start and gives 0.
    buffer.Seek(1);
    QCOMPARE(buffer.GetLineNumber(), 0);
    QVERIFY(buffer.ReadLine(line));
    QCOMPARE(line, QStringLiteral("A"));
}

// Rows give the text, how many lines to read first, and the line that must be read again after
// UnreadLine.
void tst_UnicodeLineBuffer::unreadLineRereadsSameLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readsBeforeUnread");
    QTest::addColumn<QString>("expected");

    QTest::newRow("CR LF") << QStringLiteral("A=1\r\n[PKG1]\r\nB=2") << 2 << QStringLiteral("[PKG1]");
    QTest::newRow("after blank lines") << QStringLiteral("A\r\n\r\n  \r\n[X]\r\n") << 2 << QStringLiteral("[X]");
    QTest::newRow("last line without end") << QStringLiteral("A\r\nB") << 2 << QStringLiteral("B");
    // The lone CR ends line "A", so UnreadLine must return to just after that CR for "_B" to be
    // reread.
    QTest::newRow("after a lone CR") << QStringLiteral("A\r_B\r\nC") << 2 << QStringLiteral("_B");
    QTest::newRow("first line") << QStringLiteral("First\r\nSecond") << 1 << QStringLiteral("First");
}

// UnreadLine lowers the line number by exactly one, even when blank lines were skipped before the
// line. Reading again restores both the text and the number.
void tst_UnicodeLineBuffer::unreadLineRereadsSameLine()
{
    QFETCH(QString, text);
    QFETCH(int, readsBeforeUnread);
    QFETCH(QString, expected);

    CUnicodeLineBuffer buffer(utf16le(text));
    buffer.SeekToText();
    QString line;
    for (int i = 0; i < readsBeforeUnread; ++i)
        QVERIFY(buffer.ReadLine(line));
    QCOMPARE(line, expected);
    const int number = buffer.GetLineNumber();

    buffer.UnreadLine();
    QCOMPARE(buffer.GetLineNumber(), number - 1);
    QVERIFY(buffer.ReadLine(line));
    QCOMPARE(line, expected);
    QCOMPARE(buffer.GetLineNumber(), number);
}

// Rows give the text, the number of reads, the replacement for the last line read, the full
// expected text, and the line read next. An empty next line means the replaced line was the last
// one.
void tst_UnicodeLineBuffer::replaceLineKeepsLineEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readsBeforeReplace");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("nextLine");

    QTest::newRow("CR LF line") << QStringLiteral("K=1\r\nVersion=1.0\r\nZ=3\r\n") << 2 << QStringLiteral("Version=2.0")
                                << QStringLiteral("K=1\r\nVersion=2.0\r\nZ=3\r\n") << QStringLiteral("Z=3");
    // The replacement covers the whole line, including its leading and trailing blanks, so "  X=1
    // " becomes "X=22".
    QTest::newRow("indented line loses its indent")
        << QStringLiteral("K=1\r\n  X=1  \r\nZ") << 2 << QStringLiteral("X=22") << QStringLiteral("K=1\r\nX=22\r\nZ")
        << QStringLiteral("Z");
    QTest::newRow("last line without end") << QStringLiteral("K=1\r\nX=1") << 2 << QStringLiteral("X=2")
                                           << QStringLiteral("K=1\r\nX=2") << QString();
    QTest::newRow("text outside Latin-1 survives")
        << QStringLiteral("K=1\r\nName=old\r\n") << 2 << QStringLiteral("Name=\u0141\u20AC")
        << QStringLiteral("K=1\r\nName=\u0141\u20AC\r\n") << QString();
}

// ReplaceLine rewrites the line last returned by ReadLine and leaves its CR LF in place; Data()
// then shows the whole buffer after the edit.
void tst_UnicodeLineBuffer::replaceLineKeepsLineEnd()
{
    QFETCH(QString, text);
    QFETCH(int, readsBeforeReplace);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QFETCH(QString, nextLine);

    CUnicodeLineBuffer buffer(utf16le(text));
    buffer.SeekToText();
    QString line;
    for (int i = 0; i < readsBeforeReplace; ++i)
        QVERIFY(buffer.ReadLine(line));
    const int number = buffer.GetLineNumber();

    buffer.ReplaceLine(replacement);
    QCOMPARE(buffer.Data(), utf16le(result));

    // When nothing follows the replaced line, the next read must fail.
    if (nextLine.isEmpty()) {
        QVERIFY(!buffer.ReadLine(line));
    } else {
        QVERIFY(buffer.ReadLine(line));
        QCOMPARE(line, nextLine);
        // The kept line end reads as an empty line of its own.
        QCOMPARE(buffer.GetLineNumber(), number + 1);
    }
}

// The buffer starts as BOM plus "A", which is 2 units, so Seek(2) is the end. InsertText writes
// the UTF-16LE units there and moves Position past them, up to Size().
void tst_UnicodeLineBuffer::insertTextWritesUtf16()
{
    CUnicodeLineBuffer buffer(utf16le(QStringLiteral("A")));
    buffer.Seek(2);
    buffer.InsertText(QStringLiteral("\u00E9\u20AC\n"));
    QCOMPARE(buffer.Data(), utf16le(QStringLiteral("A\u00E9\u20AC\n")));
    QCOMPARE(buffer.Position(), int(buffer.Size()));

    // Inserting "Z" at unit 1 places it between the BOM and "A". Position becomes 4 bytes: the BOM
    // plus one unit.
    buffer.Seek(1);
    buffer.InsertText(QStringLiteral("Z"));
    QCOMPARE(buffer.Position(), 4);
    QCOMPARE(buffer.Data(), utf16le(QStringLiteral("ZA\u00E9\u20AC\n")));
}

// A copied buffer is edited through ReplaceLine while the source must keep its original bytes. A
// default-constructed buffer filled with Append one byte at a time must end up with exactly the
// same bytes, with nothing added.
void tst_UnicodeLineBuffer::copiesShareUntilEdited()
{
    const QByteArray original = utf16le(QStringLiteral("K=1\r\n"));
    CUnicodeLineBuffer buffer(original);
    CUnicodeLineBuffer copy = buffer;
    copy.SeekToText();
    QString line;
    QVERIFY(copy.ReadLine(line));
    copy.ReplaceLine(QStringLiteral("K=2"));
    QCOMPARE(buffer.Data(), original);
    QCOMPARE(copy.Data(), utf16le(QStringLiteral("K=2\r\n")));

    CUnicodeLineBuffer appended;
    appended.Reserve(original.size());
    for (char byte : original)
        appended.Append(&byte, 1);
    QCOMPARE(appended.Data(), original);
}

// The test needs no application object, so it runs without one.
QTEST_APPLESS_MAIN(tst_UnicodeLineBuffer)
#include "tst_unicodelinebuffer.moc"
