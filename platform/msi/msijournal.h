#pragma once

#include "platform/msi/msiproductstore.h"
#include "platform/registry/registry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// One undo step of a Windows Installer transaction. Paths are local here;
// the journal stores them in the drive-letter form (sysroot.h).
struct MsiJournalStep
{
    enum Kind {
        File,          // a file written, replaced or removed
        CreatedFolder, // a folder the transaction makes (or takes over empty)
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
// work folder, drive/Config.Msi/<id>/, which holds what it extracts, and a
// journal key in the registry database,
// HKLM\SOFTWARE\WindowsInstallerStandIn\Journal\<id>, which holds the
// owning process, the work folder and every undo step. A file it replaces
// or removes is moved aside by a rename into a work folder of the same
// name on the file's own file system (Config.Msi/<id>/ below the mount
// point of one mounted in the drive), never copied. The steps are written,
// durably, before the first change; the product store's last write of the
// transaction drops the journal in the same registry transaction (the
// commit), and a rollback drops it in the registry write that puts the
// product records back. A process killed at any moment leaves either a
// journal, which the next call of the stand-in rolls back, or, after the
// commit, work folders without one, which it only removes. A rollback that
// cannot put everything back keeps the journal and the files it moved
// aside for a later call. Every file operation goes through platform/gate/confined.h
// and acts in the root's drive only.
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
    // The work folder on the file system of path's folder, where what
    // stands at path is moved aside; made on first use, empty with errno
    // when it cannot be made there (nothing may then be moved aside), and
    // with the folder whose rights keep it in closed, when that is the
    // cause (see confined::workFolderFor).
    QString backupFolderFor(const QString &path, QString *closed = nullptr);
    QString id() const { return m_id; }
    // Every work folder made so far, the transaction's own first.
    QStringList workFolders() const;

    // The undo step of a file at path that the transaction writes (created:
    // nothing stands there now) or removes, keeping what stands there in
    // backup meanwhile.
    static MsiJournalStep fileStep(const QString &path, const QString &backup, bool created);

    // Makes the undo steps durable before the first change.
    long begin(const QList<MsiJournalStep> &steps);
    // Drops the journal inside the registry transaction that makes the
    // transaction's last product change (machine: HKLM opened in that
    // transaction); dropped() once that transaction committed.
    long dropIn(RegKey machine) const;
    void dropped() { m_journalWritten = false; }
    // A rollback after the commit: the journal is written again first; the
    // registry's error when it cannot be.
    long reopen();
    // Rolls the transaction back as the recovery rolls back what a call that
    // did not end left, with the same code: every step of the journal is
    // undone, the last first (those the execution did not get to find
    // nothing to undo), progress() after each; then the product records are
    // put back and the journal dropped in one registry write. ERROR_SUCCESS,
    // or the error with what failed in why: the journal stays for the next
    // call then, with the files not yet put back; blocked names what stands
    // in the way and what to do, where that can be told (a folder this user
    // may not write, a full disk).
    long rollBack(const std::function<void()> &progress, QString *why, QString *blocked = nullptr);
    // The steps the journal holds.
    const QList<MsiJournalStep> &steps() const { return m_steps; }
    // After a commit: drops what is left of the journal, then the work
    // folder. A journal that cannot be dropped stays, with the folder, and
    // answers the registry's error.
    long finish();
    // A transaction that neither committed nor rolled back: the journal
    // stays for the next call, which rolls it back, with the work folders.
    void keep();

    // Rolls back every transaction that no call of this process runs (the
    // installation lock, which the caller holds, keeps other processes'
    // calls out, so what they left is abandoned, whether they still run or
    // not) and removes the work folders left without a journal; one line
    // per transaction in report. A journal that names a path outside the
    // root, or whose steps cannot all be undone, is kept as it is and fails
    // the call, and so does a work root (Config.Msi) that is no folder;
    // cause then tells a person, in a sentence, what stands in the way
    // (the link, the file, by name) and what to do.
    static long recoverAbandoned(QStringList *report, QString *cause);
    // Whether anything is left to recover (a quick look, no lock needed).
    static bool anythingLeft();

private:
    QString m_id;
    QString m_folder;
    QStringList m_otherFolders;            // work folders on other file systems
    QHash<QString, QString> m_backupFolder; // by the folder of the path moved aside
    QList<MsiJournalStep> m_steps;
    bool m_journalWritten = false;
    bool m_done = false;
};

} // namespace platform
