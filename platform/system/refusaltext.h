#pragma once

#include "platform/gate/sysroot.h"

#include <QString>

#include <sys/types.h>

// What stands in the way of an entry of the system root (sysroot.h's
// EntryCause) in words. One composer makes the sentences from the causes;
// each piece of them comes from a function that gives its words: the
// stand-ins' own texts (the registry's, Windows Installer's and the
// system's, and their logs) take the English as it stands, as on an English
// system, and what the installer itself says of the root, its lock file and
// its layout folders takes the words of the run's language.
//
// Every refusal that names what stands in a run's way has one form: the
// entry at fault, what is wrong with it, and what to do about it,
// "<path> <wrong>; <remedy>."
namespace platform {

// Gives the words of one piece of a refusal from its English source text
// and the comment that tells a translator what its places (%1, ...) hold,
// null where there is none: as a catalogue gives them.
using RefusalWords = QString (*)(const char *source, const char *comment);

// The cause in the words that words gives; empty for none. The English
// sources are marked for the catalogues in the context "CRootRefusals",
// the one under which the installer translates them.
QString causeText(const EntryCause &cause, RefusalWords words);

// The cause in English; empty for none.
QString causeText(const EntryCause &cause);

// "<path> <wrong>; <remedy>.", for a cause of a stand-in's own (a file in
// use, a damaged database).
QString refusalText(const QString &path, const QString &wrong, const QString &remedy);
// The same in the words that words gives, for a cause the installer names
// itself; wrong and remedy come in those words already.
QString refusalText(const QString &path, const QString &wrong, const QString &remedy, RefusalWords words);

// The system's text for error, and where the root's file system lacks
// what the gate needs to rename without replacing (EOPNOTSUPP: neither
// RENAME_NOREPLACE nor hard links), why and what to do: "Operation not
// supported (its file system renames a file only over what stands at the
// new name, and has no hard links; keep the system root on a file system
// that has either)". One text for every refusal of that cause, a fresh
// root's (its registry database) as an existing one's.
QString fileSystemErrorText(int error);

// What an entry is, in words ("a plain file", "a fifo", "a folder", "a
// symbolic link").
QString entryKind(mode_t mode);

// The causes of sysroot.h in words, for the stand-ins: see there.
QString systemRootProblem();
QString rootMakeProblem(int *error = nullptr);
QString layoutFolderProblem(const QString &relativePath);
QString missingRightsText(const QString &path, int needed);
QString cannotWriteInText(const QString &folder, int error, int needed);
QString notFolderText(const QString &path, mode_t mode);
// afterwards: what the next run does without the entry ("the next run
// makes the file"), or empty.
QString notPlainFileText(const QString &path, mode_t mode, const QString &afterwards);
// What becomes of the folder at path once what stands in its place is
// removed, or while it is missing: "the next run makes the folder" where
// this user may make it, else why this user cannot, and what to do.
QString folderRemedy(const QString &path);
// The same, and "remove it (<that>)", in the words that words gives.
QString folderRemedy(const QString &path, RefusalWords words);
QString folderRemoval(const QString &path, RefusalWords words);

} // namespace platform
