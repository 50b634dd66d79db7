#include "widgets/marltextruns.h"

#include <QList>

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

// How many words after a blank may lead on to a path's next separator
// ("Program Files\", "Corvane Marl Suite\").
constexpr int MaxWordsBetweenSeparators = 4;

struct Run
{
    qsizetype start;
    qsizetype end; // one past the last character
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

// Marks that open or close a sentence around a path, never part of it.
bool isOpening(QChar c)
{
    return QStringLiteral("([{\"'\u201C\u201E\u2018\u00AB").contains(c);
}

bool isClosing(QChar c)
{
    return QStringLiteral(".,:;!?)]}\"'\u201D\u2019\u00BB").contains(c);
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
            const Run run{at, at + name.size()};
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
        Run run{start, end};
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

} // namespace

namespace MarlTextRuns {

QString keptWhole(const QString &run)
{
    QString glued;
    glued.reserve(run.size() + 8);
    glued += LeftToRightIsolate;
    glued += LeftToRightMark;
    for (const QChar c : run) {
        if (c == QLatin1Char(' ')) {
            glued += NoBreakSpace;
        } else if (c == QLatin1Char('-')) {
            glued += NonBreakingHyphen;
        } else {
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
    const QString marked = withMarkedIsolates(text);
    if (marked != text)
        return withRunsKeptWhole(marked, names);
    const QList<bool> isolated = isolatedPositions(text);
    const QList<Run> named = nameRuns(text, names, isolated);
    QList<Run> runs = pathRuns(text, named, isolated);
    for (const Run &name : named) {
        if (!overlaps(name, runs))
            runs.append(name);
    }
    if (runs.isEmpty())
        return text;
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.start < b.start; });
    QString result;
    result.reserve(text.size() + 8 * runs.size());
    qsizetype copied = 0;
    for (const Run &run : std::as_const(runs)) {
        result += QStringView(text).mid(copied, run.start - copied);
        result += keptWhole(text.mid(run.start, run.end - run.start));
        copied = run.end;
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString withoutRunMarks(QString text)
{
    text.replace(QString(LeftToRightIsolate) + LeftToRightMark, QString(LeftToRightIsolate));
    text.replace(QString(LeftToRightMark) + PopDirectionalIsolate, QString(PopDirectionalIsolate));
    for (const QChar mark : {LeftToRightIsolate, RightToLeftIsolate, FirstStrongIsolate, PopDirectionalIsolate,
                             WordJoiner})
        text.remove(mark);
    text.replace(NoBreakSpace, QLatin1Char(' '));
    text.replace(NonBreakingHyphen, QLatin1Char('-'));
    return text;
}

} // namespace MarlTextRuns
