#pragma once

#include "msiproductstore.h"
#include "registry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One undo step of a Windows Installer transaction, as it is kept on disk.
struct MsiJournalStep
{
    enum Kind {
        File,          // a file written, replaced or removed
        CreatedFolder, // a folder the transaction makes
        RemovedFolder, // a folder the transaction removes
        Product,       // a product record written or removed
    };
    Kind kind = File;
    QString path;        // File and folders: the path acted on
    QString backup;      // File: where what stood at path is kept meanwhile
    bool created = false; // File: nothing stood at path; the step makes it
    QString productCode;  // Product
    bool hadRecord = false;  // Product: the record before the transaction
    MsiProductRecord record; // (when it had one)
};

// The durable rollback journal of the Windows Installer stand-in. Each
// transaction (one Windows Installer call that changes the machine) has a
// work folder, drive/Config.Msi/<id>/, which keeps the files it replaces or
// removes, and a journal key in the registry database,
// HKLM\SOFTWARE\WindowsInstallerStandIn\Journal\<id>, which holds the
// owning process, the work folder and every undo step. The steps are
// written, durably, before the first change; the product store's last
// write of the transaction drops the journal in the same registry
// transaction (the commit). A process killed at any moment leaves either a
// journal, which the next call of the stand-in rolls back, or, after the
// commit, a work folder without one, which it only removes.
class MsiJournal
{
public:
    MsiJournal();
    ~MsiJournal();
    MsiJournal(const MsiJournal &) = delete;
    MsiJournal &operator=(const MsiJournal &) = delete;

    // The transaction's work folder, made on first use; empty when it
    // cannot be made.
    QString folder();
    QString id() const { return m_id; }

    // Makes the undo steps durable before the first change.
    long begin(const QList<MsiJournalStep> &steps);
    // Drops the journal inside the registry transaction that makes the
    // transaction's last product change (machine: HKLM opened in that
    // transaction); dropped() once that transaction committed.
    long dropIn(RegKey machine) const;
    void dropped() { m_journalWritten = false; }
    // A rollback after the commit: the journal is written again first.
    long reopen();
    // After a commit or a rollback: drops the journal and the work folder.
    void finish();

    // Undoes one file or folder step: rollback and recovery share it. False
    // when what stood there could not be put back.
    static bool undo(const MsiJournalStep &step);

    // Rolls back the transactions of processes that no longer run and
    // removes the work folders they left; one line per transaction in
    // report. Must run under the installation lock.
    static long recoverAbandoned(QStringList *report);
    // Whether anything is left to recover (a quick look, no lock needed).
    static bool anythingLeft();

private:
    QString m_id;
    QString m_folder;
    QList<MsiJournalStep> m_steps;
    bool m_journalWritten = false;
};

} // namespace platform
