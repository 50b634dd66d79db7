// The runs of a text kept whole: paths and names in one piece each, laid
// out left to right, with no line ending inside them.

#include "widgets/marltextruns.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QTextLayout>
#include <QtTest>

namespace {

// "[" and "]" stand for the marks of a run kept whole in the expected
// texts: the isolate's marks with the left-to-right marks inside them, and
// the glue in between.
QString marked(QString text)
{
    QString result;
    bool inside = false;
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('[')) {
            result += QChar(0x2066);
            result += QChar(0x200E);
            inside = true;
        } else if (c == QLatin1Char(']')) {
            result += QChar(0x200E);
            result += QChar(0x2069);
            inside = false;
        } else if (inside && c == QLatin1Char(' ')) {
            result += QChar(0x00A0);
        } else if (inside && c == QLatin1Char('-')) {
            result += QChar(0x2011);
        } else {
            const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\');
            // No line ends before a separator (but at the run's start) or
            // after it.
            if (inside && separator && result.back() != QChar(0x200E) && result.back() != QChar(0x2060))
                result += QChar(0x2060);
            result += c;
            if (inside && separator)
                result += QChar(0x2060);
        }
    }
    return result;
}

// The line of a laid-out text that holds each position.
QList<int> linesOf(const QString &text, int width)
{
    QTextLayout layout(text, QGuiApplication::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    QList<int> lines;
    for (int i = 0; i < text.size(); ++i)
        lines << layout.lineForTextPosition(i).lineNumber();
    return lines;
}

} // namespace

class tst_MarlTextRuns : public QObject
{
    Q_OBJECT

private slots:
    void runsKeptWhole_data();
    void runsKeptWhole();
    void marksGoAgain();
    void noLineEndsInsideARun();
    void aRunLongerThanALineStillBreaks();
    void aRunLongerThanALineBreaksBetweenItsPieces_data();
    void aRunLongerThanALineBreaksBetweenItsPieces();
    void sentencesReadInTheirOwnDirection_data();
    void sentencesReadInTheirOwnDirection();
    void aLabelKeepsItsRunsForItsWidth();
    void aRunReadsLeftToRightInARightToLeftLine_data();
    void aRunReadsLeftToRightInARightToLeftLine();
};

void tst_MarlTextRuns::runsKeptWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected"); // "[...]" for a run kept whole

    const QStringList product{QStringLiteral("Corvane Marl Suite")};
    QTest::newRow("nothing to keep") << "Access is denied." << QStringList() << "Access is denied.";
    QTest::newRow("a path, its sentence mark outside")
        << "The system root /tmp/ro-root/sub cannot be made: /tmp/ro-root cannot be written." << QStringList()
        << "The system root [/tmp/ro-root/sub] cannot be made: [/tmp/ro-root] cannot be written.";
    QTest::newRow("a path in brackets and quotes")
        << "(\"/var/lib/x\") and '/opt/y'." << QStringList() << "(\"[/var/lib/x]\") and '[/opt/y]'.";
    QTest::newRow("a drive-letter path with blanks in its folders")
        << "C:\\Program Files\\Corvane Marl Suite\\Studio\\studio.exe is in use." << QStringList()
        << "[C:\\Program Files\\Corvane Marl Suite\\Studio\\studio.exe] is in use.";
    QTest::newRow("a path ending in the product's folder")
        << "Installed in C:\\Program Files\\Corvane Marl Suite." << product
        << "Installed in [C:\\Program Files\\Corvane Marl Suite].";
    QTest::newRow("words after a path that lead to no separator")
        << "/tmp/a cannot be written by this user (mode 0755); give it the right." << QStringList()
        << "[/tmp/a] cannot be written by this user (mode 0755); give it the right.";
    QTest::newRow("two paths, a word between") << "from /a/b to /c/d" << QStringList() << "from [/a/b] to [/c/d]";
    QTest::newRow("a relative path") << "Installer\\Configuration.icf is missing" << QStringList()
                                     << "[Installer\\Configuration.icf] is missing";
    QTest::newRow("switches") << "start it with /X /S=1." << QStringList() << "start it with [/X /S=1].";
    QTest::newRow("the product's name")
        << "Corvane Marl Suite was not installed; Corvane Marl Suite stays." << product
        << "[Corvane Marl Suite] was not installed; [Corvane Marl Suite] stays.";
    QTest::newRow("the longer of two names first")
        << "Corvane Marl Suite and Corvane Marl" << QStringList{QStringLiteral("Corvane Marl"), product.first()}
        << "[Corvane Marl Suite] and [Corvane Marl]";
    QTest::newRow("in a right-to-left sentence")
        << QStringLiteral("لا يمكن إنشاء المجلد الجذر للنظام /tmp/ro-root/sub: لـ Corvane Marl Suite") << product
        << QStringLiteral("لا يمكن إنشاء المجلد الجذر للنظام [/tmp/ro-root/sub]: لـ [Corvane Marl Suite]");
    // Turning right-to-left words left to right would reverse them.
    QTest::newRow("a slash between right-to-left words")
        << QStringLiteral("إصلاح/إلغاء التثبيت") << QStringList() << QStringLiteral("إصلاح/إلغاء التثبيت");
    QTest::newRow("a product code and a version")
        << "the configuration's {34DCB2BA-33E0-45DB-B73B-3FC8877587B9} 1.4.2 (error 1620)." << QStringList()
        << "the configuration's [{34DCB2BA-33E0-45DB-B73B-3FC8877587B9}] [1.4.2] (error 1620).";
    QTest::newRow("a file's name, a platform")
        << "MarlCodecs64.msi for x64 and setup.exe, but no e.g. or 1603." << QStringList()
        << "[MarlCodecs64.msi] for [x64] and [setup.exe], but no e.g. or 1603.";
    QTest::newRow("switches behind a translation's left-to-right mark")
        << QStringLiteral("أو شغّله باستخدام \u200E/X /S=1.") << QStringList()
        << QStringLiteral("أو شغّله باستخدام \u200E[/X /S=1].");
    QTest::newRow("a code in a right-to-left sentence")
        << QStringLiteral("ليست حزمة لـ {34DCB2BA-33E0-45DB-B73B-3FC8877587B9} 1.4.2 المذكور") << QStringList()
        << QStringLiteral("ليست حزمة لـ [{34DCB2BA-33E0-45DB-B73B-3FC8877587B9}] [1.4.2] المذكور");
    // A run kept whole by its composer is left as it stands, but for the
    // left-to-right marks at its ends.
    QTest::newRow("a run kept whole already")
        << QStringLiteral("parts: \u2066Corvane\u00A0Marl\u00A0Codecs\u00A0(64\u2011bit)\u2069 and /a/b") << product
        << marked(QStringLiteral("parts: [Corvane Marl Codecs (64-bit)] and [/a/b]"));
}

void tst_MarlTextRuns::runsKeptWhole()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);

    const QString kept = MarlTextRuns::withRunsKeptWhole(text, names);
    QCOMPARE(kept, expected.contains(QChar(0x2066)) ? expected : marked(expected));
    // Once is enough: keeping the runs of a kept text changes nothing.
    QCOMPARE(MarlTextRuns::withRunsKeptWhole(kept, names), kept);
}

void tst_MarlTextRuns::marksGoAgain()
{
    const QString text = QStringLiteral("C:\\Program Files\\Corvane Marl Suite\\x-y is in use by Corvane Marl Suite.");
    const QString kept = MarlTextRuns::withRunsKeptWhole(text, {QStringLiteral("Corvane Marl Suite")});
    QVERIFY(kept != text);
    QCOMPARE(MarlTextRuns::withoutRunMarks(kept), text);
}

void tst_MarlTextRuns::noLineEndsInsideARun()
{
    // Laid out at every width from a little more than the longest run to
    // the whole text, no line ends inside a path or the name: a run that
    // does not fit on a line goes on the next one whole.
    const QString path = QStringLiteral("/tmp/setup-ro/sub");
    const QString name = QStringLiteral("Corvane Marl Suite");
    const QString text =
        QStringLiteral("Access is denied. The system root %1 of %2 cannot be made by this user.").arg(path, name);
    const QString kept = MarlTextRuns::withRunsKeptWhole(text, {name});
    const QFontMetrics metrics(QGuiApplication::font());
    const int longest = qMax(metrics.horizontalAdvance(path), metrics.horizontalAdvance(name)) + 8;
    for (int width = longest; width < metrics.horizontalAdvance(text); width += 3) {
        const QList<int> lines = linesOf(kept, width);
        for (const QString &run : {MarlTextRuns::keptWhole(path), MarlTextRuns::keptWhole(name)}) {
            const qsizetype at = kept.indexOf(run);
            QVERIFY(at >= 0);
            QVERIFY2(lines.at(at) == lines.at(at + run.size() - 1),
                     qPrintable(QStringLiteral("%1 broken at width %2").arg(run).arg(width)));
        }
    }
}

void tst_MarlTextRuns::aRunLongerThanALineStillBreaks()
{
    // Wider than any line: it breaks, and no line is wider than the room.
    const QString path = QStringLiteral("/a/very/long/path/that/no/single/line/of/this/room/can/hold/whole");
    const QString kept = MarlTextRuns::withRunsKeptWhole(QStringLiteral("See %1 now.").arg(path));
    const int width = QFontMetrics(QGuiApplication::font()).horizontalAdvance(path) / 3;
    QTextLayout layout(kept, QGuiApplication::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QVERIFY(line.naturalTextWidth() <= width);
        ++lines;
    }
    layout.endLayout();
    QVERIFY(lines >= 3);
}

void tst_MarlTextRuns::aRunLongerThanALineBreaksBetweenItsPieces_data()
{
    QTest::addColumn<QString>("text"); // "%1" is the run
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("breaksAfter"); // the characters a line inside the run may end after

    const QString name = QStringLiteral("Corvane Marl Professional Audio and Video Production Suite for TV Stations");
    QTest::newRow("a name") << QStringLiteral("%1 was not completely installed.") << name << QStringLiteral(" ");
    QTest::newRow("a name in brackets")
        << QStringLiteral("These parts stay installed: Studio, %1.")
        << QStringLiteral("Corvane Marl Production Suite Codecs (64-bit)") << QStringLiteral(" ");
    QTest::newRow("a path")
        << QStringLiteral("Error writing to file: %1. Verify that you have access to that directory.")
        << QStringLiteral("C:\\Program Files\\Corvane Marl Suite\\Studio\\Plug-ins\\Effects\\studio-effects.dll")
        << QStringLiteral("\\");
    QTest::newRow("a path with a folder longer than a line")
        << QStringLiteral("The system cannot find the path specified. %1 is a plain file, not a folder.")
        << QStringLiteral("/tmp/offline/drive/ProgramData/MarlInstallerCache/"
                          "{1AACFF13-D34C-48F3-98ED-DA6158E081C3}/Packages")
        << QStringLiteral("/-");
    QTest::newRow("a path after right-to-left words")
        << QStringLiteral("الحزمة %1 ليست حزمة Windows Installer")
        << QStringLiteral("/tmp/sysroot/drive/ProgramData/MarlInstallerCache/Packages/Codecs64/Setup/MarlCodecs64.msi")
        << QStringLiteral("/");
    QTest::newRow("a path of slashes")
        << QStringLiteral("The system root %1 cannot be made.")
        << QStringLiteral("/var/tmp/read-only-roots/setup-root/a-folder/sub") << QStringLiteral("/");
}

// A run wider than a line breaks, but only between its pieces: a name
// between its words, a path after its separators; never inside a word. At
// the widths where the run fits a line, it stays whole.
void tst_MarlTextRuns::aRunLongerThanALineBreaksBetweenItsPieces()
{
    QFETCH(QString, text);
    QFETCH(QString, run);
    QFETCH(QString, breaksAfter);

    const QFont font = QGuiApplication::font();
    const QFontMetricsF metrics(font);
    const qreal runWidth = metrics.horizontalAdvance(run);
    // The widest piece the run breaks into: a word, or a path's folder.
    qreal widestPiece = 0;
    QStringList pieces{run};
    for (const QChar c : breaksAfter) {
        QStringList split;
        for (const QString &piece : std::as_const(pieces))
            split << piece.split(c);
        pieces = split;
    }
    for (const QString &piece : std::as_const(pieces))
        widestPiece = qMax(widestPiece, metrics.horizontalAdvance(piece + breaksAfter.front()));
    int brokenWidths = 0;
    for (int width = int(widestPiece) + 8; width < int(runWidth) + 60; width += 5) {
        MarlTextRuns::Room room;
        room.font = font;
        room.lineWidth = width;
        const QString kept = MarlTextRuns::withRunsKeptWhole(text.arg(run), {run}, room);
        QCOMPARE(MarlTextRuns::withoutRunMarks(kept), text.arg(run));
        QTextLayout layout(kept, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        QStringList lines;
        for (int i = 0; i < layout.lineCount(); ++i)
            lines << MarlTextRuns::withoutRunMarks(
                kept.mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength()));
        const QString described = QStringLiteral("width %1: %2").arg(width).arg(lines.join(QStringLiteral(" | ")));
        const QString plainRun = QString(run);
        // Where each line ends inside the run.
        const qsizetype at = MarlTextRuns::withoutRunMarks(kept).indexOf(run);
        QVERIFY(at >= 0);
        qsizetype lineStart = 0;
        int ends = 0;
        for (int i = 0; i + 1 < lines.size(); ++i) {
            lineStart += lines.at(i).size();
            if (lineStart <= at || lineStart >= at + run.size())
                continue;
            ++ends;
            // Not after a separator the run starts with: a line holds a
            // name of it.
            QVERIFY2(lineStart - at > 1,
                     qPrintable(QStringLiteral("a line ends after the run's first mark: %1").arg(described)));
            QVERIFY2(breaksAfter.contains(plainRun.at(lineStart - at - 1)),
                     qPrintable(QStringLiteral("a line ends inside a word: %1").arg(described)));
        }
        if (runWidth + 2 < width)
            QVERIFY2(ends == 0, qPrintable(QStringLiteral("broken though it fits: %1").arg(described)));
        if (ends > 0)
            ++brokenWidths;
    }
    QVERIFY(brokenWidths > 0);
}

void tst_MarlTextRuns::sentencesReadInTheirOwnDirection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "<" and ">" for a left-to-right isolate of its own

    QTest::newRow("a paragraph of latin sentences")
        << QStringLiteral("Error 1720. There is a problem with this package.")
        << QStringLiteral("<Error 1720. There is a problem with this package.>");
    QTest::newRow("latin sentences after a right-to-left one")
        << QStringLiteral("فشلت عملية التثبيت. Error 1720. There is a problem.")
        << QStringLiteral("فشلت عملية التثبيت. <Error 1720. There is a problem.>");
    QTest::newRow("a paragraph of its own")
        << QStringLiteral("فشلت عملية التثبيت.\n\nAccess is denied.")
        << QStringLiteral("فشلت عملية التثبيت.\n\n<Access is denied.>");
    // A latin name or a word in a right-to-left sentence is the sentence's.
    QTest::newRow("a word in a right-to-left sentence")
        << QStringLiteral("ليست حزمة Windows Installer. المذكور في التكوين")
        << QStringLiteral("ليست حزمة Windows Installer. المذكور في التكوين");
    QTest::newRow("one latin sentence before right-to-left words")
        << QStringLiteral("Access is denied. لا يمكن إنشاء المجلد")
        << QStringLiteral("Access is denied. لا يمكن إنشاء المجلد");
}

// In a right-to-left paragraph, latin sentences read left to right in an
// isolate of their own (their full stops at their ends); a left-to-right
// paragraph is left as it is.
void tst_MarlTextRuns::sentencesReadInTheirOwnDirection()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    MarlTextRuns::Room room;
    room.font = QGuiApplication::font();
    room.direction = Qt::RightToLeft;
    QString isolated = expected;
    isolated.replace(QLatin1Char('<'), QStringLiteral("\u2066\u200E"));
    isolated.replace(QLatin1Char('>'), QStringLiteral("\u200E\u2069"));
    QCOMPARE(MarlTextRuns::withRunsKeptWhole(text, {}, room), isolated);
    QCOMPARE(MarlTextRuns::withoutRunMarks(isolated), text);
    room.direction = Qt::LeftToRight;
    QCOMPARE(MarlTextRuns::withRunsKeptWhole(text, {}, room), text);
}

void tst_MarlTextRuns::aRunReadsLeftToRightInARightToLeftLine_data()
{
    QTest::addColumn<QString>("text"); // "%1" is the run
    QTest::addColumn<QString>("run");  // as its composer made it

    const QString refusal = QStringLiteral("لا يمكن إنشاء المجلد الجذر للنظام %1: لا يمكن لهذا المستخدم");
    QTest::newRow("a path") << refusal << QStringLiteral("/tmp/setup-ro/sub");
    QTest::newRow("a folder") << refusal << QStringLiteral("C:\\Program Files\\Corvane\\");
    QTest::newRow("a part's name in brackets")
        << QStringLiteral("تمت إزالة هذه الأجزاء: %1. تبقى")
        << QStringLiteral("\u2066Corvane\u00A0Marl\u00A0Codecs\u00A0(64\u2011bit)\u2069");
    QTest::newRow("switches") << QStringLiteral("شغّله باستخدام %1.") << QStringLiteral("/X /S=1");
}

// In a right-to-left line a run kept whole shows its characters in their
// own order from left to right, a slash or a bracket at either end
// included.
void tst_MarlTextRuns::aRunReadsLeftToRightInARightToLeftLine()
{
    QFETCH(QString, text);
    QFETCH(QString, run);

    const QString kept = MarlTextRuns::withRunsKeptWhole(text.arg(run));
    const QString plainRun = MarlTextRuns::withoutRunMarks(run);
    QTextLayout layout(kept, QGuiApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(2000);
    layout.endLayout();
    // The left edge of each character of the run, in its order.
    QList<qreal> edges;
    qsizetype at = kept.indexOf(QChar(0x2066));
    QVERIFY(at >= 0);
    QString shown;
    for (qsizetype i = at; i < kept.size() && shown.size() < plainRun.size(); ++i) {
        const QChar c = kept.at(i);
        if (c == QChar(0x2066) || c == QChar(0x200E) || c == QChar(0x2060) || c == QChar(0x2069))
            continue;
        shown += c;
        edges << line.cursorToX(int(i));
    }
    QCOMPARE(MarlTextRuns::withoutRunMarks(shown), plainRun);
    for (int i = 1; i < edges.size(); ++i)
        QVERIFY2(edges.at(i) > edges.at(i - 1),
                 qPrintable(QStringLiteral("\"%1\" stands left of \"%2\"").arg(shown.at(i)).arg(shown.at(i - 1))));
}

// A label shown through showText keeps its runs for the width it has: a
// name that fits its lines is one run, one that does not breaks between its
// words; a screen reader hears the text as given; an empty text empties it.
void tst_MarlTextRuns::aLabelKeepsItsRunsForItsWidth()
{
    const QString name = QStringLiteral("Corvane Marl Audio and Video Production Suite");
    const QString text = QStringLiteral("%1 was not completely installed.").arg(name);
    QLabel label;
    label.setWordWrap(true);
    const int nameWidth = label.fontMetrics().horizontalAdvance(name);
    label.resize(nameWidth + 40, 200);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    MarlTextRuns::showText(&label, text, {name});
    QVERIFY(label.text().contains(MarlTextRuns::keptWhole(name)));
    QCOMPARE(label.accessibleName(), text);
    QCOMPARE(MarlTextRuns::withoutRunMarks(label.text()), text);

    // Narrower than the name: its words break apart, none inside.
    label.resize(nameWidth / 2, 200);
    QVERIFY(!label.text().contains(QChar(0x00A0)));
    QCOMPARE(MarlTextRuns::withoutRunMarks(label.text()), text);
    label.resize(nameWidth + 40, 200);
    QVERIFY(label.text().contains(MarlTextRuns::keptWhole(name)));

    MarlTextRuns::showText(&label, QString(), {name});
    QVERIFY(label.text().isEmpty());
    QVERIFY(label.accessibleName().isEmpty());
}

QTEST_MAIN(tst_MarlTextRuns)
#include "tst_marltextruns.moc"
