#include "widgets/marltextruns.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr QChar LeftToRightIsolate(0x2066);
constexpr QChar RightToLeftIsolate(0x2067);
constexpr QChar FirstStrongIsolate(0x2068);
constexpr QChar PopDirectionalIsolate(0x2069);
constexpr QChar LeftToRightMark(0x200E);
constexpr QChar WordJoiner(0x2060);
constexpr QChar NonBreakingHyphen(0x2011);
constexpr QChar NoBreakSpace(0x00A0);
constexpr QChar ZeroWidthSpace(0x200B);

// How many words after a blank may lead on to a path's next separator
// ("Program Files\", "Corvane Marl Suite\").
constexpr int MaxWordsBetweenSeparators = 4;

enum RunKind {
    NameRun,
    PathRun,
    CodeRun,
};

struct Run
{
    qsizetype start;
    qsizetype end; // one past the last character
    RunKind kind = NameRun;
};

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool isRightToLeft(QChar c)
{
    const QChar::Direction direction = c.direction();
    return direction == QChar::DirR || direction == QChar::DirAL;
}

// Marks that open or close a sentence around a path, never part of it (a
// translation's left-to-right or right-to-left mark among them).
bool isOpening(QChar c)
{
    return QStringLiteral("([{\"'\u201C\u201E\u2018\u00AB\u200E\u200F").contains(c);
}

bool isClosing(QChar c)
{
    return QStringLiteral(".,:;!?)]}\"'\u201D\u2019\u00BB\u200E\u200F").contains(c);
}

// Characters of a sentence that never stand in a path's folder names.
bool isSentenceMark(QChar c)
{
    return QStringLiteral(":;,!?\"\u201C\u201D\u201E\u00AB\u00BB").contains(c);
}

// The positions inside an isolate the text has already.
QList<bool> isolatedPositions(const QString &text)
{
    QList<bool> isolated(text.size(), false);
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == LeftToRightIsolate || c == RightToLeftIsolate || c == FirstStrongIsolate)
            ++depth;
        isolated[i] = depth > 0;
        if (c == PopDirectionalIsolate && depth > 0)
            --depth;
    }
    return isolated;
}

// The toolkit lays out a slash or a bracket at either end of a
// left-to-right isolate in a right-to-left paragraph as if it stood outside
// ("tmp/a/" for "/tmp/a"): a left-to-right mark at each end inside the
// isolate holds it in place. Isolates a composer made without them get
// them.
QString withMarkedIsolates(const QString &text)
{
    if (!text.contains(LeftToRightIsolate))
        return text;
    QString marked;
    marked.reserve(text.size() + 8);
    QList<bool> leftToRight; // of each isolate open at this point
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == PopDirectionalIsolate && !leftToRight.isEmpty() && leftToRight.takeLast()
            && (marked.isEmpty() || marked.back() != LeftToRightMark))
            marked += LeftToRightMark;
        marked += c;
        if (c == LeftToRightIsolate || c == RightToLeftIsolate || c == FirstStrongIsolate) {
            leftToRight.append(c == LeftToRightIsolate);
            if (c == LeftToRightIsolate && (i + 1 >= text.size() || text.at(i + 1) != LeftToRightMark))
                marked += LeftToRightMark;
        }
    }
    return marked;
}

bool isWordCharacter(const QString &text, qsizetype i)
{
    return i < text.size() && !text.at(i).isSpace();
}

qsizetype wordEnd(const QString &text, qsizetype start)
{
    qsizetype end = start;
    while (isWordCharacter(text, end))
        ++end;
    return end;
}

// Whether the word [start, end) starts with a path: a leading separator or
// a drive letter.
bool startsPath(const QString &text, qsizetype start, qsizetype end)
{
    const qsizetype length = end - start;
    if (length < 2)
        return false;
    if (isSeparator(text.at(start)) && !text.at(start + 1).isSpace())
        return true;
    return length >= 3 && text.at(start).isLetter() && text.at(start).unicode() < 0x80
        && text.at(start + 1) == QLatin1Char(':') && isSeparator(text.at(start + 2));
}

// Whether the word [start, end) begins a path: it starts with one, or has a
// separator between two of its characters.
bool beginsPath(const QString &text, qsizetype start, qsizetype end)
{
    if (startsPath(text, start, end))
        return true;
    for (qsizetype i = start + 1; i + 1 < end; ++i) {
        if (isSeparator(text.at(i)) && text.at(i - 1).isLetterOrNumber())
            return true;
    }
    return false;
}

// Where a path that reaches end goes on across blanks: the end of the word
// that holds its next separator, when the words up to that one read as
// folder names; else end.
qsizetype pathContinuation(const QString &text, qsizetype end)
{
    qsizetype position = end;
    for (int words = 0; words < MaxWordsBetweenSeparators; ++words) {
        if (position >= text.size() || text.at(position) != QLatin1Char(' '))
            return end;
        // A sentence mark or a closing quote or bracket before the blank
        // ends the path.
        if (position > 0 && (isClosing(text.at(position - 1)) || isSentenceMark(text.at(position - 1))))
            return end;
        qsizetype start = position + 1;
        const qsizetype stop = wordEnd(text, start);
        if (stop == start)
            return end;
        // Another path that starts right after the blank goes with this
        // one (switches such as "/X /S=1" read in their order as one run);
        // one that starts a word later is a path of its own.
        if (startsPath(text, start, stop))
            return words == 0 ? stop : end;
        while (start < stop && isOpening(text.at(start)))
            ++start;
        for (qsizetype i = start; i < stop; ++i) {
            const QChar c = text.at(i);
            if (isSeparator(c))
                return i > start ? stop : end;
            if (isSentenceMark(c) || isRightToLeft(c))
                return end;
        }
        position = stop;
    }
    return end;
}

bool overlaps(const Run &run, const QList<Run> &runs)
{
    return std::any_of(runs.cbegin(), runs.cend(),
                       [&run](const Run &other) { return run.start < other.end && other.start < run.end; });
}

bool holdsRightToLeft(const QString &text, const Run &run)
{
    for (qsizetype i = run.start; i < run.end; ++i) {
        if (isRightToLeft(text.at(i)))
            return true;
    }
    return false;
}

bool touchesIsolate(const QList<bool> &isolated, const Run &run)
{
    for (qsizetype i = run.start; i < run.end; ++i) {
        if (isolated.at(i))
            return true;
    }
    return false;
}

QList<Run> nameRuns(const QString &text, QStringList names, const QList<bool> &isolated)
{
    names.removeAll(QString());
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QList<Run> runs;
    for (const QString &name : std::as_const(names)) {
        for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
            const Run run{at, at + name.size(), NameRun};
            if (!touchesIsolate(isolated, run) && !overlaps(run, runs))
                runs.append(run);
        }
    }
    return runs;
}

QList<Run> pathRuns(const QString &text, const QList<Run> &names, const QList<bool> &isolated)
{
    QList<Run> runs;
    qsizetype position = 0;
    while (position < text.size()) {
        if (text.at(position).isSpace()) {
            ++position;
            continue;
        }
        qsizetype start = position;
        const qsizetype end = wordEnd(text, start);
        position = end;
        while (start < end && isOpening(text.at(start)))
            ++start;
        if (!beginsPath(text, start, end))
            continue;
        Run run{start, end, PathRun};
        // Blanks that lead on to the next folder, and a name the path ends
        // inside (a product's folder), belong to it.
        for (;;) {
            for (const Run &name : names) {
                if (name.start < run.end && run.end < name.end)
                    run.end = name.end;
            }
            const qsizetype further = pathContinuation(text, run.end);
            if (further == run.end)
                break;
            run.end = further;
        }
        position = run.end;
        while (run.end > run.start && isClosing(text.at(run.end - 1))) {
            // A bracket that the path opened stays with it.
            if (text.at(run.end - 1) == QLatin1Char(')')
                && text.mid(run.start, run.end - run.start).count(QLatin1Char('('))
                    >= text.mid(run.start, run.end - run.start).count(QLatin1Char(')')))
                break;
            --run.end;
        }
        if (run.end - run.start < 2 || holdsRightToLeft(text, run) || touchesIsolate(isolated, run))
            continue;
        runs.append(run);
    }
    return runs;
}

bool isLatinLetterOrDigit(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whether [start, end) is a code, a version or a file's name: latin letters
// and digits only (with the marks a code has), a digit and a letter or a
// mark among them ("x64", "1.4.2", "{34DCB2BA-...}"), or a name and an
// extension ("setup.exe").
bool isCode(const QString &text, qsizetype start, qsizetype end)
{
    if (end - start < 2)
        return false;
    bool digit = false;
    bool other = false;
    qsizetype lastDot = -1;
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c)) {
            digit = true;
        } else if (isLatinLetterOrDigit(c)) {
            other = true;
        } else if (QStringLiteral(".-_{}").contains(c)) {
            other = true;
            if (c == QLatin1Char('.'))
                lastDot = i;
        } else {
            return false;
        }
    }
    if (digit && other)
        return true;
    // A name, a dot and an extension of two to four letters.
    const qsizetype extension = end - lastDot - 1;
    return lastDot > start && extension >= 2 && extension <= 4 && isLatinLetterOrDigit(text.at(lastDot - 1));
}

QList<Run> codeRuns(const QString &text, const QList<Run> &taken, const QList<bool> &isolated)
{
    QList<Run> runs;
    qsizetype position = 0;
    while (position < text.size()) {
        if (text.at(position).isSpace()) {
            ++position;
            continue;
        }
        qsizetype start = position;
        qsizetype end = wordEnd(text, start);
        position = end;
        // The marks of a sentence around it are not part of it; a code's own
        // braces are.
        while (start < end && isOpening(text.at(start)) && text.at(start) != QLatin1Char('{'))
            ++start;
        while (end > start && isClosing(text.at(end - 1)) && text.at(end - 1) != QLatin1Char('}'))
            --end;
        const Run run{start, end, CodeRun};
        if (isCode(text, start, end) && !overlaps(run, taken) && !touchesIsolate(isolated, run))
            runs.append(run);
    }
    return runs;
}

// The run as laid out on a line: without its marks.
qreal runWidth(const QString &run, const MarlTextRuns::Room &room)
{
    return QFontMetricsF(room.font).horizontalAdvance(run);
}

// Whether text fits on a line of room, with a pixel to spare for the
// rounding of the widths a widget measures.
bool fitsLine(const QString &text, const MarlTextRuns::Room &room)
{
    return runWidth(text, room) + 1 < room.lineWidth;
}

// A piece of a run glued where it fits a line: its blanks and hyphens do not
// break; one wider than a line breaks at its blanks and after its hyphens
// (a folder named by a code).
void appendGlued(QString &glued, QStringView piece, bool fits)
{
    for (const QChar c : piece) {
        if (c == QLatin1Char(' '))
            glued += fits ? NoBreakSpace : c;
        else if (c == QLatin1Char('-'))
            glued += fits ? NonBreakingHyphen : c;
        else
            glued += c;
    }
}

// run, which is wider than a line of room, in the pieces it breaks into: a
// name or a code between its words, a path after its separators (and its
// folders between their words where one of them alone is wider than a
// line).
QString keptInPieces(const QString &run, RunKind kind, const MarlTextRuns::Room &room)
{
    QString glued;
    glued.reserve(run.size() + 16);
    glued += LeftToRightIsolate;
    glued += LeftToRightMark;
    if (kind != PathRun) {
        // A code breaks after its hyphens, a name at its blanks.
        for (const QChar c : run)
            glued += c == QLatin1Char('-') && kind == NameRun ? NonBreakingHyphen : c;
    } else {
        qsizetype start = 0;
        while (start < run.size()) {
            qsizetype end = start;
            // The separators the run starts with go with its first folder.
            while (end < run.size() && isSeparator(run.at(end)) && start == 0)
                ++end;
            while (end < run.size() && !isSeparator(run.at(end)))
                ++end;
            // The piece and the separators behind it.
            while (end < run.size() && isSeparator(run.at(end)))
                ++end;
            const QStringView piece = QStringView(run).mid(start, end - start);
            appendGlued(glued, piece, fitsLine(piece.toString(), room));
            if (end < run.size())
                glued += ZeroWidthSpace;
            start = end;
        }
        // No line ends before a separator, nor after one but at the end
        // of a piece.
        QString joined;
        joined.reserve(glued.size() + 16);
        for (qsizetype i = 0; i < glued.size(); ++i) {
            const QChar c = glued.at(i);
            if (isSeparator(c) && i > 2 && !isSeparator(glued.at(i - 1)))
                joined += WordJoiner;
            joined += c;
            if (isSeparator(c) && i + 1 < glued.size() && glued.at(i + 1) != ZeroWidthSpace)
                joined += WordJoiner;
        }
        glued = joined;
    }
    glued += LeftToRightMark;
    glued += PopDirectionalIsolate;
    return glued;
}

// In a right-to-left paragraph, the stretches of left-to-right sentences
// each in an isolate of their own. A stretch starts at a left-to-right
// letter and goes on up to the next right-to-left one; it is isolated where
// it is the whole paragraph or holds the end of one of its sentences before
// more of it (a name or a word of its own in a right-to-left sentence is
// none).
void isolateLeftToRightSentences(QString &paragraph)
{
    QString result;
    qsizetype position = 0;
    qsizetype paragraphStart = 0;
    while (paragraphStart < paragraph.size() && paragraph.at(paragraphStart).isSpace())
        ++paragraphStart;
    while (position < paragraph.size()) {
        // The next left-to-right letter outside an isolate.
        int depth = 0;
        qsizetype start = position;
        for (; start < paragraph.size(); ++start) {
            const QChar c = paragraph.at(start);
            if (c == LeftToRightIsolate || c == RightToLeftIsolate || c == FirstStrongIsolate) {
                if (depth == 0 && c == LeftToRightIsolate)
                    break;
                ++depth;
            } else if (c == PopDirectionalIsolate && depth > 0) {
                --depth;
            } else if (depth == 0 && c.direction() == QChar::DirL) {
                break;
            }
        }
        if (start >= paragraph.size()) {
            result += QStringView(paragraph).mid(position);
            break;
        }
        // Up to the next right-to-left letter outside an isolate.
        depth = 0;
        qsizetype stop = start;
        bool sentenceEndInside = false;
        for (; stop < paragraph.size(); ++stop) {
            const QChar c = paragraph.at(stop);
            if (c == LeftToRightIsolate || c == RightToLeftIsolate || c == FirstStrongIsolate)
                ++depth;
            else if (c == PopDirectionalIsolate && depth > 0)
                --depth;
            else if (depth == 0 && isRightToLeft(c))
                break;
            else if (depth == 0 && QStringLiteral(".!?").contains(c) && stop + 1 < paragraph.size()
                     && paragraph.at(stop + 1) == QLatin1Char(' '))
                sentenceEndInside = true;
        }
        const bool toParagraphEnd = stop >= paragraph.size();
        // Blanks and marks that lead on to the right-to-left words are theirs.
        qsizetype end = stop;
        while (end > start) {
            const QChar c = paragraph.at(end - 1);
            if (c.isLetterOrNumber() || c == PopDirectionalIsolate || QStringLiteral(".!?)]}\"'").contains(c))
                break;
            --end;
        }
        // A sentence end that only the words behind it follow is no end of
        // a sentence inside the stretch.
        if (sentenceEndInside && !toParagraphEnd) {
            sentenceEndInside = false;
            for (qsizetype i = start; i + 1 < end; ++i) {
                if (QStringLiteral(".!?").contains(paragraph.at(i)) && paragraph.at(i + 1) == QLatin1Char(' '))
                    sentenceEndInside = true;
            }
        }
        const bool whole = start == paragraphStart && toParagraphEnd;
        result += QStringView(paragraph).mid(position, start - position);
        if ((whole || sentenceEndInside) && end > start) {
            result += LeftToRightIsolate;
            result += LeftToRightMark;
            result += QStringView(paragraph).mid(start, end - start);
            result += LeftToRightMark;
            result += PopDirectionalIsolate;
        } else {
            result += QStringView(paragraph).mid(start, end - start);
        }
        result += QStringView(paragraph).mid(end, stop - end);
        position = stop;
        if (position < paragraph.size()) {
            result += paragraph.at(position);
            ++position;
        }
    }
    paragraph = result;
}

QString withLeftToRightSentences(const QString &text)
{
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString &paragraph : paragraphs)
        isolateLeftToRightSentences(paragraph);
    return paragraphs.join(QLatin1Char('\n'));
}

// What keeps the runs of a label's or a text edit's text whole for the room
// the widget gives it: the text as given, marked anew as the room changes.
class RunKeeper : public QObject
{
public:
    RunKeeper(QWidget *widget, QLabel *label, QTextEdit *edit)
        : QObject(widget)
        , m_label(label)
        , m_edit(edit)
    {
        setObjectName(QStringLiteral("MarlTextRuns"));
        widget->installEventFilter(this);
        if (edit)
            edit->viewport()->installEventFilter(this);
    }

    static RunKeeper *of(QWidget *widget, QLabel *label, QTextEdit *edit)
    {
        for (QObject *child : widget->children()) {
            if (auto *keeper = dynamic_cast<RunKeeper *>(child))
                return keeper;
        }
        return new RunKeeper(widget, label, edit);
    }

    void show(const QString &text, const QStringList &names)
    {
        m_text = text;
        m_names = names;
        m_applied = false;
        m_following = true;
        apply(lineWidth(-1));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_following)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            if (m_edit && watched == m_edit->viewport())
                apply(lineWidth(resize->size().width()));
            else if (m_label && watched == m_label)
                apply(lineWidth(resize->size().width()));
        } else if (type == QEvent::FontChange || type == QEvent::LayoutDirectionChange
                   || type == QEvent::StyleChange || type == QEvent::Polish) {
            apply(lineWidth(-1));
        }
        return false;
    }

private:
    // The width of the lines at a widget's (or the viewport's) width; -1
    // for the one it has.
    qreal lineWidth(int width) const
    {
        // A widget that was never laid out has no width of its own yet.
        QWidget *widget = m_label ? static_cast<QWidget *>(m_label.data()) : m_edit.data();
        if (width < 0 && !widget->testAttribute(Qt::WA_Resized))
            return 0;
        if (m_label) {
            if (width < 0)
                width = m_label->width();
            const QMargins margins = m_label->contentsMargins();
            int indent = m_label->indent();
            if (indent < 0)
                indent = m_label->frameWidth() > 0 ? m_label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
            return qMax(0, width - margins.left() - margins.right() - 2 * m_label->margin() - indent);
        }
        if (width < 0)
            width = m_edit->viewport()->width();
        return qMax(0.0, width - 2 * m_edit->document()->documentMargin());
    }

    void apply(qreal lineWidth)
    {
        QWidget *widget = m_label ? static_cast<QWidget *>(m_label.data()) : m_edit.data();
        if (!widget)
            return;
        // A text set some other way ends the following.
        if (m_applied && currentText() != m_shown) {
            m_following = false;
            return;
        }
        MarlTextRuns::Room room;
        room.font = m_label ? m_label->font() : m_edit->document()->defaultFont();
        room.lineWidth = lineWidth;
        room.direction = widget->layoutDirection();
        const QString shown = MarlTextRuns::withRunsKeptWhole(m_text, m_names, room);
        if (m_applied && shown == m_shown)
            return;
        m_shown = shown;
        m_applied = true;
        if (m_label) {
            m_label->setText(shown);
        } else {
            // Where the text was scrolled to stays.
            QScrollBar *bar = m_edit->verticalScrollBar();
            const int scrolled = bar->value();
            m_edit->setPlainText(shown);
            m_rawShown = m_edit->document()->toRawText();
            bar->setValue(scrolled);
        }
    }

    QString currentText() const
    {
        if (m_label)
            return m_label->text();
        return m_edit->document()->toRawText() == m_rawShown ? m_shown : QString();
    }

    QPointer<QLabel> m_label;
    QPointer<QTextEdit> m_edit;
    QString m_text;
    QStringList m_names;
    QString m_shown;
    QString m_rawShown;
    // Whether m_shown is on the widget.
    bool m_applied = false;
    bool m_following = false;
};

} // namespace

namespace MarlTextRuns {

QString keptWhole(const QString &run)
{
    QString glued;
    glued.reserve(run.size() + 8);
    glued += LeftToRightIsolate;
    glued += LeftToRightMark;
    for (qsizetype i = 0; i < run.size(); ++i) {
        const QChar c = run.at(i);
        if (c == QLatin1Char(' ')) {
            glued += NoBreakSpace;
        } else if (c == QLatin1Char('-')) {
            glued += NonBreakingHyphen;
        } else {
            if (isSeparator(c) && i > 0 && !isSeparator(run.at(i - 1)))
                glued += WordJoiner;
            glued += c;
            if (isSeparator(c))
                glued += WordJoiner;
        }
    }
    glued += LeftToRightMark;
    glued += PopDirectionalIsolate;
    return glued;
}

QString withRunsKeptWhole(const QString &text, const QStringList &names)
{
    return withRunsKeptWhole(text, names, Room());
}

QString withRunsKeptWhole(const QString &text, const QStringList &names, const Room &room)
{
    const QString marked = withMarkedIsolates(text);
    if (marked != text)
        return withRunsKeptWhole(marked, names, room);
    const QList<bool> isolated = isolatedPositions(text);
    const QList<Run> named = nameRuns(text, names, isolated);
    QList<Run> runs = pathRuns(text, named, isolated);
    for (const Run &name : named) {
        if (!overlaps(name, runs))
            runs.append(name);
    }
    runs.append(codeRuns(text, runs, isolated));
    QString result;
    if (runs.isEmpty()) {
        result = text;
    } else {
        std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.start < b.start; });
        result.reserve(text.size() + 8 * runs.size());
        qsizetype copied = 0;
        for (const Run &run : std::as_const(runs)) {
            result += QStringView(text).mid(copied, run.start - copied);
            const QString piece = text.mid(run.start, run.end - run.start);
            if (room.lineWidth > 0 && !fitsLine(piece, room))
                result += keptInPieces(piece, run.kind, room);
            else
                result += keptWhole(piece);
            copied = run.end;
        }
        result += QStringView(text).mid(copied);
    }
    if (room.direction == Qt::RightToLeft)
        result = withLeftToRightSentences(result);
    return result;
}

QString withoutRunMarks(QString text)
{
    text.replace(QString(LeftToRightIsolate) + LeftToRightMark, QString(LeftToRightIsolate));
    text.replace(QString(LeftToRightMark) + PopDirectionalIsolate, QString(PopDirectionalIsolate));
    for (const QChar mark : {LeftToRightIsolate, RightToLeftIsolate, FirstStrongIsolate, PopDirectionalIsolate,
                             WordJoiner, ZeroWidthSpace})
        text.remove(mark);
    text.replace(NoBreakSpace, QLatin1Char(' '));
    text.replace(NonBreakingHyphen, QLatin1Char('-'));
    return text;
}

void setParagraphDirection(QTextOption &option, Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    option.setTextDirection(direction);
    if (alignment)
        option.setAlignment(QStyle::visualAlignment(direction, alignment));
}

void showText(QLabel *label, const QString &text, const QStringList &names)
{
    // A wrapped label is as wide as its layout gives it, not as its
    // longest run: the run breaks where the label is narrower.
    if (label->wordWrap() && label->minimumWidth() == 0)
        label->setMinimumWidth(1);
    RunKeeper::of(label, label, nullptr)->show(text, names);
    label->setAccessibleName(withoutRunMarks(text));
}

void showPlainText(QTextEdit *edit, const QString &text, const QStringList &names)
{
    RunKeeper::of(edit, nullptr, edit)->show(text, names);
}

} // namespace MarlTextRuns
