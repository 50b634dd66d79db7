#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// Runs of the built program with the two-package test suite (suitefixture.h)
// appended as its payload.
namespace e2esuite {

// Builds the suite below workFolder and writes the installer with its
// payload; answers its path, empty with error set on failure.
QString buildInstaller(const QString &workFolder, QString *error);
// The same with extra text (lines with "\n") at the end of its
// configuration.
QString buildInstallerWith(const QString &workFolder, const QString &extra, QString *error);

// What one run of the program left.
struct RunResult
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString output; // the debug output (stderr)
};

// Starts the program against the system root, off screen, and returns
// without waiting for it. The variables in environment are set over those
// (and over the test's own environment).
void start(QProcess &process, const QString &program, const QString &systemRoot, const QStringList &arguments,
           const QProcessEnvironment &environment = {});

// Runs the program against the system root, off screen, and waits for it.
// With permissionsHold, file permissions hold for it as for any user, also
// where the tests run as root (testsupport::dropPermissionOverrideForChildren).
// The variables in environment are set as start() sets them.
RunResult run(const QString &program, const QString &systemRoot, const QStringList &arguments,
              int timeoutMs = 120000, bool permissionsHold = false, const QProcessEnvironment &environment = {});

// A tmpfs of the given size over a folder, unmounted when it goes. Only
// where the tests run as root (mounted() tells).
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const QByteArray &size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }
    // Mounts it again read-only; false when that cannot be done.
    bool makeReadOnly();

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// What keeps the next run from reading the registry database of a root,
// and the cause a run names for it.
enum class UnreadableStore {
    DamagedPages,     // its pages overwritten: 1015
    CutShort,         // its second half gone: 1015
    ZeroedHeader,     // its first 100 bytes zeroed: 1015
    NotADatabase,     // text in its place: 1015
    EmptyFile,        // cut to 0 bytes: 1015
    FolderInPlace,    // a folder where the file was: 5
    FolderIsFile,     // a plain file where the registry folder was: 1016
    FolderUnreadable, // the registry folder's permissions deny everything: 5
                      // (a run with permissionsHold)
    ReadOnlyMount,    // its folder a read-only mount: 5 (root only)
    FullDisk,         // its folder on a full tmpfs: 112 (root only)
    // Links, never followed: 1016
    DatabaseLink,     // a link to a database elsewhere (another root's, say)
    DanglingLink,     // a link to nothing
    LinkLoop,         // a link to itself
    FolderLink,       // the registry folder a link to a folder with the database
    // As for a user who owns the root (a run with permissionsHold): 5
    DatabaseReadOnly, // the database's mode 0444, in a folder that can be written
    FolderWriteOnly,  // the registry folder's mode 0300 (written, not read)
    IndexLink,        // a link where SQLite keeps the database's index (-shm)
    // Files SQLite writes in place with another name (a hard link to a
    // person's file outside the registry folder, or a second name of the
    // database there): 5
    LogHardLink,      // the log (-wal) a person's file
    IndexHardLink,    // the index (-shm) a person's file
    JournalHardLink,  // the journal (-journal) a person's file
    DatabaseHardLink, // the database with a second name
    // No database (a new root's registry folder), and beside its place
    // something SQLite would open once it is made: 5
    NoDatabaseLogLink,       // -wal a link to a person's file
    NoDatabaseLogFifo,       // -wal a fifo
    NoDatabaseLogFolder,     // -wal a folder
    NoDatabaseIndexLink,     // -shm a link to a person's file
    NoDatabaseIndexFifo,     // -shm a fifo
    NoDatabaseIndexFolder,   // -shm a folder
    NoDatabaseJournalLink,   // -journal a link to a person's file
    NoDatabaseJournalFifo,   // -journal a fifo
    NoDatabaseJournalFolder, // -journal a folder
};

// Whether a run on a store spoiled so must meet file permissions as any
// user does (run's permissionsHold).
bool needsPermissionsHold(UnreadableStore kind);

// The stores with no database and something beside its place, each with
// its row name in the tables ("no database, the log a link").
QList<QPair<QByteArray, UnreadableStore>> storesWithoutDatabase();

// The entries of the registry folder as they stand (a link is a link,
// never followed): "name", "name -> target" or "name/" for a folder.
// Unlike rootSnapshot, the log and the index SQLite keeps are listed.
QStringList storeEntries(const QString &systemRoot);

// Makes the registry database of systemRoot unreadable, after this process
// let go of it; the returned disk (FullDisk, ReadOnlyMount) must live as
// long as the run. False with the reason in error; skip set when it cannot
// be done here (a tmpfs needs root; permissions that root passes over hold
// only where capabilities can be dropped).
bool spoilStore(const QString &systemRoot, UnreadableStore kind, std::unique_ptr<SmallDisk> *disk, QString *error,
                bool *skip);

// Every file (with its bytes) and folder below the system root, by path
// relative to it; but the lock file, which every run takes and which holds
// nothing, and what SQLite keeps beside an open database (and may leave
// where it could not write it): its shared-memory index, an empty log.
QMap<QString, QByteArray> rootSnapshot(const QString &systemRoot);

// Undoes what spoilStore did to the registry folder's permissions, so that
// the root can be removed (the other kinds leave nothing to undo).
void unspoilStore(const QString &systemRoot, UnreadableStore kind);

} // namespace e2esuite
