#pragma once

// Free helpers of the widget set for the runs of a text that must stay
// whole when the text is wrapped: a path, a product's name, a code or a
// version, a file's name, a command-line switch. A run kept whole is laid
// out left to right whatever the paragraph's direction (an isolate, so that
// a right-to-left paragraph keeps its order around it), and no line ends
// inside it while it fits on a line. A run longer than a line breaks where
// it breaks best: a name between its words, a path after its separators.
//
// The one place that decides a paragraph's direction is here too: every
// text of the widget set is laid out in the direction of its widget (the
// run's language), not in that of its first letters.

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextOption>

class QLabel;
class QTextEdit;

namespace MarlTextRuns {

// Where a text is laid out: in font, on lines lineWidth pixels wide (0 while
// not known: every run is then kept whole), in paragraphs of direction.
struct Room
{
    QFont font;
    qreal lineWidth = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// run as one piece: between a left-to-right isolate's marks (with a
// left-to-right mark at each end inside it, which keeps a slash or a bracket
// there in place), its blanks made ones that glue, its hyphens ones that do
// not break, and a word joiner on either side of each slash and backslash
// (a line may end before or after one of them otherwise).
QString keptWhole(const QString &run);

// text with every run kept whole that must not be broken: each occurrence
// of names (the longer first); each path (a word that starts with a slash
// or a drive letter, or has a slash or backslash between two of its
// characters; with blanks where the words after one lead on to the next
// separator, as in "C:\Program Files\Corvane"); and each code (a word of
// latin letters and digits with a digit and a letter or a mark in it, as
// "{34DCB2BA-33E0-45DB-B73B-3FC8877587B9}", "1.4.2" or "x64") and file name
// ("setup.exe"). What stands inside an isolate already is left as it is,
// and so is a run that holds right-to-left letters: isolating it left to
// right would turn its words round. Sentence marks at the end of a path
// stay outside it. An isolate of the text's own that lacks the
// left-to-right marks at its ends gets them.
//
// With room's line width known, a run wider than a line is kept in pieces
// instead: a name and a code break between their words only, a path after
// its separators only (its folders' names each glued where they fit). In a
// right-to-left room, a text of left-to-right sentences (a paragraph of
// them, or two or more in a row) reads left to right inside the paragraph:
// its full stops stay at its end.
QString withRunsKeptWhole(const QString &text, const QStringList &names = {});
QString withRunsKeptWhole(const QString &text, const QStringList &names, const Room &room);

// text without what withRunsKeptWhole added: the isolates' marks (and the
// left-to-right marks at their ends), the word joiners and the spaces of no
// width go, the glued blanks and hyphens become plain ones again.
QString withoutRunMarks(QString text);

// option with the paragraph's direction, direction, and alignment (where
// given) turned into the visual one for that direction.
void setParagraphDirection(QTextOption &option, Qt::LayoutDirection direction, Qt::Alignment alignment = {});

// Shows text in label, or as the plain text of edit, with its runs and
// names kept whole for the room the widget gives it (the label's or the
// edit's lines, in its font and layout direction), and marks them anew as
// its width, font and direction change. A wrapped label takes the width its
// layout gives it, not that of its longest run. The label's accessible name
// is the text as given, so that a screen reader hears it without the marks;
// an edit's owner names it. Another text set on the widget some other way
// ends the following.
void showText(QLabel *label, const QString &text, const QStringList &names = {});
void showPlainText(QTextEdit *edit, const QString &text, const QStringList &names = {});

} // namespace MarlTextRuns
