// The runs of a text kept whole: paths and names in one piece each, laid
// out left to right, with no line ending inside them.

#include "widgets/marltextruns.h"

#include <QFontMetrics>
#include <QGuiApplication>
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

QTEST_MAIN(tst_MarlTextRuns)
#include "tst_marltextruns.moc"
