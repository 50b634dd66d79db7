#pragma once

#include "platform/msi/msijournal.h"
#include "platform/msi/msipackage.h"
#include "platform/msi/msiproductstore.h"
#include "platform/msi/windowsinstaller.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <thread>

#include <sys/types.h>

namespace platform {

class MsiCommandLine;
class MsiLog;
struct MsiBehaviourScript;

// The external handler as registered when a call starts.
struct MsiUiRegistration
{
    INSTALLUI_HANDLER handler = nullptr;
    quint32 filter = 0;
    void *context = nullptr;
};

// One step of an installation script.
struct MsiScriptStep
{
    enum Kind {
        CreateFolder,
        InstallFile,
        RemoveFile,
        RemoveFolder,
        CachePackage,
        RemoveCachedPackage,
        RegisterProduct,
        UnregisterProduct,
    };
    Kind kind = InstallFile;
    QString path;            // the file or folder acted on
    QString source;          // InstallFile: the extracted file moved into place
    int sourceFile = -1;     // CachePackage: the package as the call holds it open
    QString backup;          // file steps: where what stands at path is kept
    bool stood = false;      // file steps: the planning saw a file or a link at path
    bool same = false;       // InstallFile: the file at path holds the package's bytes already
    struct stat compared {}; // same: that file as it was found holding them
    qsizetype row = -1;      // InstallFile: the package's File table row
    qint64 size = 0;
    MsiProductRecord record; // RegisterProduct: the record written
    QString productCode;     // UnregisterProduct

    // Execution ticks of the step (files weigh by size).
    int ticks() const;
};

// What one product operation does, planned before anything changes.
struct MsiScript
{
    QString productCode;
    QList<MsiScriptStep> steps;
};

// Runs one Windows Installer call: plans the scripts, sends the messages of
// the external user-interface protocol, executes the steps with a rollback
// list and commits or rolls back. Lives for one call, on the caller's thread.
class MsiExecution
{
public:
    MsiExecution(const MsiUiRegistration &ui, MsiLog *log);
    ~MsiExecution();
    MsiExecution(const MsiExecution &) = delete;
    MsiExecution &operator=(const MsiExecution &) = delete;

    // MsiInstallProduct: install, or for an installed product REMOVE=ALL
    // (removal) and REINSTALL (repair). name, when given, is the package's
    // own name (MsiPackage::open) where packagePath reaches it otherwise.
    // cabinets, when given, are the external cabinets handed over with a
    // held package (HeldPackage), which its install reads alone.
    long installProduct(const QString &packagePath, const MsiCommandLine &commandLine,
                        const QString &name = QString(), const HeldCabinets *cabinets = nullptr);
    // MsiConfigureProductEx and MsiReinstallProduct for an installed product.
    long removeProduct(const MsiProductRecord &product, const MsiCommandLine &commandLine);
    // A repair reads the package at packagePath, when given, known by name
    // (see MsiPackage::open), and its external cabinets from cabinets, when
    // given, in place of the cached package or the source.
    long repairProduct(const MsiProductRecord &product, const MsiCommandLine &commandLine,
                       const QString &packagePath = QString(), const QString &name = QString(),
                       const HeldCabinets *cabinets = nullptr);

private:
    // Messages.
    int send(quint32 type, const QString &text);
    void actionStart(const QString &action, const QString &description);
    int progressReset(int total, bool forward, bool script);
    int progressIncrement(int ticks);
    void initialize();
    long terminate(long result);

    // The work of the three calls, between INITIALIZE and TERMINATE. A
    // removal's or a repair's product is its whole record as this call read
    // it from the store, under the installation lock.
    long install(const QString &packagePath, const MsiCommandLine &commandLine, const QString &name,
                 const HeldCabinets *cabinets);
    long remove(const MsiProductRecord &product, const MsiCommandLine &commandLine);
    long repair(const MsiProductRecord &product, const MsiCommandLine &commandLine,
                const QString &packagePath = QString(), const QString &name = QString(),
                const HeldCabinets *cabinets = nullptr);

    // Planning (msiexecution_plan.cpp).
    // cabinets, when given: the package was handed over held with these
    // external cabinets, which it reads alone; a cabinet it names that is
    // not among them fails the call (1603) before anything is planned.
    long openPackage(MsiPackage *package, const QString &packagePath, const MsiCommandLine &commandLine,
                     const QString &packageName = QString(), const HeldCabinets *cabinets = nullptr);
    // A folder property on another drive than the root's fails with that
    // drive's root ("D:\\") in invalidDrive. standardFolders: the system's
    // folders by Directory table id.
    bool resolveDirectories(const MsiPackage &package, const MsiCommandLine &commandLine,
                            const QHash<QString, QString> &standardFolders, QHash<QString, QString> *paths,
                            QString *error, QString *invalidDrive = nullptr);
    // removedFolders: folders that a removal in the same call takes away;
    // others: the records of the products that stay installed beside it.
    long planInstall(const MsiPackage &package, const MsiCommandLine &commandLine,
                     const MsiProductRecord *installed, const QStringList &removedFolders,
                     const QList<MsiProductRecord> &others, MsiScript *script);
    // The removal of product, whose components' files stay while one of
    // others (the products that stay installed) holds the component.
    MsiScript planRemoval(const MsiProductRecord &product, const QList<MsiProductRecord> &others);
    // The records of the installed products but those excluded (the ones
    // the call installs or removes); a record that names paths outside the
    // drive is passed over. The store's error when it cannot be read.
    // With foldersOnly, their texts and folders alone (what an install
    // shares with them; MsiProductStore::readSummary).
    long otherProducts(const QStringList &excluded, QList<MsiProductRecord> *others, bool foldersOnly = false);
    long findRelatedProducts(const MsiPackage &package, MsiCommandLine *properties, QStringList *toRemove);
    bool launchConditionsHold(const MsiPackage &package, const MsiCommandLine &properties);
    void dumpProperties(const MsiPackage *package, const MsiCommandLine &commandLine);

    // Execution (msiexecution.cpp, the journal in msiexecution_journal.cpp).
    long run(const MsiScript &main, const MsiScript *removal, const MsiBehaviourScript &behaviour);
    long executeSteps(const MsiScript &script, bool withMessages, const MsiBehaviourScript &behaviour);
    long executeStep(const MsiScriptStep &step);
    long registerProduct(const MsiScriptStep &step);
    long unregisterProduct(const MsiScriptStep &step);
    // The commit of a product's records: the files written so far synced,
    // then the removed products' records deleted, the records written and
    // the journal dropped in one registry write; each failure asks whether
    // to retry (productCode names the record in the question).
    // ERROR_SUCCESS, or the result of the question's answer.
    long commitRecords(const QStringList &removed, const QList<MsiProductRecord> &records,
                       const QString &productCode);
    // Moves what stands at the step's path (a file or a link) to its backup.
    // A folder found there once moved goes back, and the call fails; where
    // it cannot go back, *stranded (see strandedFolder()).
    bool backup(const MsiScriptStep &step, bool *stranded);
    // Fails the step whose folder waits in its backup, for the rollback to
    // put back.
    long strandedFolder(const QString &path);
    // Says that a removal leaves the folder at path, where the product had
    // a file.
    void leaveFolder(const QString &path);
    // Undoes what the execution did and puts the product records back, as
    // the recovery does (MsiJournal::rollBack); false when something could
    // not be put back (the journal is kept for the next call then), or when
    // files the call laid out stand at their paths after it (a folder that
    // holds them was moved away and back meanwhile): they are named.
    bool rollback();
    // Ends the transaction: drops what is left of the journal (its product
    // write dropped it already); the registry's error when it cannot.
    long commit();
    QString workFolder(const QString &kind);
    // Names the backups of the file steps and writes the journal of both
    // scripts before the first change; the error when it cannot.
    long beginJournal(MsiScript *main, MsiScript *removal);
    // Makes the files and folders the execution wrote durable (the commit
    // point of a product); the path that failed in failed.
    bool syncWritten(QString *failed);
    // What the folders of many paths hold, each folder listed once through
    // the gate: a name it does not list has nothing standing at it (as a
    // look at it would have found then), and one it lists stands there as
    // the kind it lists (the S_IFMT bits, no link followed). A folder that
    // cannot be listed is told apart (entry answers false for its names);
    // one that is missing lists nothing.
    class FolderListings
    {
    public:
        // Whether path's entry is known from its folder's listing; *type
        // then holds its kind, 0 for nothing there.
        bool entry(const QString &path, mode_t *type);

    private:
        QHash<QString, std::optional<QHash<QByteArray, mode_t>>> m_listed;
    };
    // Of paths, those at which a file (or a link) stands, each folder
    // listed once.
    static QStringList filesStandingAt(const QStringList &paths);
    // The first ten of paths, and how many more, for a line.
    static QString namedFiles(const QStringList &paths);
    // Says that files stand at their paths where they should not: line
    // (an error of the log and a trace line), then a verbose log line of
    // each path (eachLine, %1 the path), then message to the user.
    void reportStanding(const QString &line, const QString &eachLine, const QStringList &paths,
                        const QString &message);
    // Before the records change: a file the call removed that stands at its
    // path again fails the call (named, with what to do); ERROR_SUCCESS
    // when none does.
    long filesOfRemovedStand();
    // Asks whether to retry a step that could not be done: true to try
    // again, otherwise result holds the call's result (error: the Windows
    // error behind the failure).
    bool askRetry(const QString &text, long error, long *result);
    // The message for a journal that cannot be written or dropped.
    static QString journalErrorText(long error);
    // Error 1310 for path, with the advice to check access but for a full
    // disk (error).
    static QString writeErrorText(const QString &path, long error = 0);

    MsiUiRegistration m_ui;
    MsiLog *m_log = nullptr;
    MsiJournal m_journal;
    // Product records before the call, by product code (from the journal).
    QHash<QString, MsiJournalStep> m_previousRecords;
    // The record of the product a removal or a repair acts on, as the call
    // read it under the installation lock: the journal keeps it without a
    // second read.
    MsiProductRecord m_readRecord;
    // Older products a major upgrade replaces: they stay registered until
    // the new product's record is written, in the same registry write.
    QStringList m_replacedProducts;
    QStringList m_writtenFiles;   // files laid out, to be synced
    QStringList m_removedFiles;   // files the removal steps took, or found gone
    QSet<QString> m_placedFiles;  // files the file steps laid out or kept
    QStringList m_touchedFolders; // folders whose entries changed
    QStringList m_createdFolders; // folders this call made or took over, parents first
    bool m_committed = false;     // the journal was dropped with a product write
    // Many files extracted: their bytes start on their way to the disk at
    // once, on a thread of its own (one sync of their file system) while
    // the script lays them out; the commit's own sync, which the product's
    // record waits for, then finds little left. Joined before that sync,
    // which counts its answer: a file system tells a write error once, to
    // the first sync that asks, so an error this one met is told to no
    // later one.
    std::thread m_earlySync;
    int m_earlySyncError = 0;   // its errno, 0 while it answered none (set by its thread, read once joined)
    dev_t m_earlySyncDevice = 0; // the file system it synced
    QString m_earlySyncFolder;   // the folder it synced through
    // A sync of the execution's files answered an error: their bytes may
    // never reach the disk, and a sync again would answer 0 for them, so
    // the commit fails without a retry.
    bool m_syncFailed = false;
    void startEarlySync(const QString &folder);
    void endEarlySync();

    // The package's files are extracted into the staging folder on a thread
    // of their own while the script is planned and the journal prepared;
    // the journal is written once every file is (awaitExtraction), so that
    // nothing changes before the extraction succeeded.
    struct Extraction
    {
        QString staging;
        std::thread thread;
        bool ok = false;
        QString error;
        MsiPackage::ExtractFailure failure = MsiPackage::ExtractFailure::None;
        QHash<QString, MsiPackage::ExtractedFile> extracted;
        QHash<QString, QString> compare; // File key -> the installed file compared with
    };
    std::unique_ptr<Extraction> m_extraction;
    // The package the files are extracted from, for a step that extracts
    // its file again (see executeStep); held by the call while it runs.
    const MsiPackage *m_package = nullptr;
    // compare: by File key, the installed file each extraction is compared
    // with (MsiPackage::extractFiles); none when empty.
    void startExtraction(const MsiPackage &package, const QString &staging, QHash<QString, QString> compare = {});
    // Waits for the extraction; gives each file step of script the size
    // extracted and whether its file holds those bytes already (same), and
    // staging the folder that holds the files (empty when none was
    // extracted). The error, with its message sent, when it failed.
    long awaitExtraction(MsiScript *script, QString *staging);
    // Waits for an extraction that the call, ending early, does not take
    // (before its package goes): it goes on to its end in the folder it
    // holds, as when it came before the planning.
    void endExtraction();
    // Says why the files could not be extracted into staging; the result.
    long extractionFailed(MsiPackage::ExtractFailure failure, const QString &error, const QString &staging);
};

} // namespace platform
