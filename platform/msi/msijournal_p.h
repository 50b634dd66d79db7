#pragma once

#include "platform/msi/msijournal.h"
#include "platform/registry/registry.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// What the journal (msijournal.cpp) and the recovery (msirecovery.cpp)
// share: the journal's place in the registry, its step format, the work
// folders and the transactions of this process.
namespace platform {
namespace msijournal {

extern const QString kJournalKey;
extern const QString kProcess;
extern const QString kFolder;
extern const QString kSteps;

QString journalKey(const QString &id);
// Deletes the journal's key below machine (a key already gone is no
// failure).
long deleteJournal(RegKey machine, const QString &id);

// The transaction's own work folder, drive/Config.Msi/<id>.
QString workFolderOf(const QString &id);
// Removes work folders with everything in them, then the Config.Msi
// folders that held them once they are empty.
void removeWorkFolders(const QStringList &folders);

// This process as the journal names its owner: "<pid> <start>".
QString thisProcess();
// Whether a call of this process runs the transaction now.
bool isLive(const QString &id);
// The transactions this process kept after a rollback that could not put
// everything back; the recovery sets what it kept again.
QSet<QString> keptIds();
void setKeptIds(const QSet<QString> &ids);

// The steps as stored, paths and records in the stored form; false when
// they cannot be read (a step of an unknown kind among them).
bool stepsFromJson(const QByteArray &json, QList<MsiJournalStep> *steps);

// The product records as the steps hold them from before the transaction,
// and the journal dropped, in one registry write: a failure changes
// neither.
long restoreRecordsOf(const QString &id, const QList<MsiJournalStep> &steps, int *restored = nullptr);

// Rolls back the transaction id whose steps are given (paths local): the
// one rollback of an execution that fails and of the recovery. Every file
// and folder step is undone, the last first, also when one fails (progress
// runs after each step); once all are, the product records are put back
// and the journal dropped in one registry write, and the work folders go.
// ERROR_SUCCESS, or the error with what failed in why (the journal stays
// then, and so do the work folders while a file is not back); blocked then
// names the folder whose rights (or read-only mount) kept a step from
// being undone, or the registry's database on a full disk, with what to
// do, where that is the cause.
long rollBackSteps(const QString &id, const QList<MsiJournalStep> &steps, const std::function<void()> &progress,
                   QString *why, int *undone = nullptr, int *restored = nullptr, QString *blocked = nullptr);

} // namespace msijournal
} // namespace platform
