#pragma once

// Free helpers of the widget set for the runs of a text that must stay
// whole when the text is wrapped: a path, a product's name, a command-line
// switch. A run kept whole is laid out left to right whatever the
// paragraph's direction (an isolate, so that a right-to-left paragraph keeps
// its order around it), and no line ends inside it unless it is longer
// than a whole line.

#include <QString>
#include <QStringList>

namespace MarlTextRuns {

// run as one piece: between a left-to-right isolate's marks (with a
// left-to-right mark at each end inside it, which keeps a slash or a bracket
// there in place), its blanks made ones that glue, its hyphens ones that do
// not break, and a word joiner behind each slash and backslash (a line may
// end after one of them otherwise).
QString keptWhole(const QString &run);

// text with every run kept whole that must not be broken: each occurrence
// of names (the longer first), and each path (a word that starts with a
// slash or a drive letter, or has a slash or backslash between two of its
// characters; with blanks where the words after one lead on to the next
// separator, as in "C:\Program Files\Corvane"). What stands inside an
// isolate already is left as it is, and so is a run that holds
// right-to-left letters: isolating it left to right would turn its words
// round. Sentence marks at the end of a path stay outside it. An isolate
// of the text's own that lacks the left-to-right marks at its ends gets
// them.
QString withRunsKeptWhole(const QString &text, const QStringList &names = {});

// text without what keptWhole added: the isolates' marks (and the
// left-to-right marks at their ends) and the word joiners go, the glued
// blanks and hyphens become plain ones again.
QString withoutRunMarks(QString text);

} // namespace MarlTextRuns
