#include "platform/msi/msiexecution.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/msilog.h"
#include "platform/system/refusaltext.h"
#include "platform/system/diskspace.h"
#include "platform/threadstart.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The durable side of an execution: the rollback journal written before the
// first change, the sync of what was written at a product's commit point,
// and the product store's writes, which commit the journal.

namespace platform {
namespace {

bool isFileStep(MsiScriptStep::Kind kind)
{
    return kind == MsiScriptStep::InstallFile || kind == MsiScriptStep::CachePackage
        || kind == MsiScriptStep::RemoveFile || kind == MsiScriptStep::RemoveCachedPackage;
}

} // namespace

bool MsiExecution::FolderListings::entry(const QString &path, mode_t *type)
{
    const QString folder = QFileInfo(path).path();
    auto found = m_listed.find(folder);
    if (found == m_listed.end()) {
        std::optional<QHash<QByteArray, mode_t>> names;
        const confined::HeldFile held = confined::openFolder(folder);
        if (held.isOpen()) {
            QHash<QByteArray, mode_t> all;
            if (confined::list(held.handle(), [&all](const QByteArray &name, mode_t kind) {
                    all.insert(name, kind);
                    return true;
                }))
                names = std::move(all);
        } else if (errno == ENOENT) {
            names = QHash<QByteArray, mode_t>();
        }
        found = m_listed.insert(folder, names);
    }
    if (!found->has_value())
        return false;
    *type = (*found)->value(QFile::encodeName(QFileInfo(path).fileName()), 0);
    return true;
}

QStringList MsiExecution::filesStandingAt(const QStringList &paths)
{
    // A folder at a file's path is no file of the product's (a removal
    // leaves it, see leaveFolder).
    FolderListings listings;
    QStringList standing;
    for (const QString &path : paths) {
        mode_t type = 0;
        if (!listings.entry(path, &type)) {
            struct stat st {};
            if (!confined::statEntry(path, &st))
                continue;
            type = st.st_mode & S_IFMT;
        }
        if (type != 0 && !S_ISDIR(type))
            standing.append(path);
    }
    return standing;
}

QString MsiExecution::namedFiles(const QStringList &paths)
{
    constexpr qsizetype kNamed = 10;
    QString named = paths.mid(0, kNamed).join(QStringLiteral(", "));
    if (paths.size() > kNamed)
        named += QStringLiteral(" and %1 more").arg(paths.size() - kNamed);
    return named;
}

void MsiExecution::reportStanding(const QString &line, const QString &eachLine, const QStringList &paths,
                                  const QString &message)
{
    m_log->write(INSTALLLOGMODE_ERROR, line + QLatin1Char('.'));
    for (const QString &path : paths)
        m_log->write(INSTALLLOGMODE_VERBOSE, eachLine.arg(path));
    MsiLog::trace(line);
    send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, message);
}

long MsiExecution::beginJournal(MsiScript *main, MsiScript *removal)
{
    const QString folder = m_journal.folder();
    if (folder.isEmpty()) {
        send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, journalErrorText(ERROR_INSTALL_FAILURE));
        return ERROR_INSTALL_FAILURE;
    }
    QList<MsiJournalStep> steps;
    steps.reserve(main->steps.size() + (removal ? removal->steps.size() : 0));
    int backups = 0;
    // What a folder holds, listed once for the thousands of files an
    // install or a removal acts on in a few folders (each name of a folder
    // that cannot be listed is looked at).
    FolderListings listings;
    auto listedEntry = [&listings](const QString &path, mode_t *type) { return listings.entry(path, type); };
    auto plan = [&](MsiScript *script) -> long {
        QList<MsiScriptStep> kept;
        kept.reserve(script->steps.size());
        for (MsiScriptStep &step : script->steps) {
            struct stat st {};
            const bool removes = step.kind == MsiScriptStep::RemoveFile
                || step.kind == MsiScriptStep::RemoveCachedPackage || step.kind == MsiScriptStep::RemoveFolder;
            const bool looked = removes || isFileStep(step.kind);
            mode_t type = 0;
            bool stands = false;
            if (isFileStep(step.kind) && listedEntry(step.path, &type)) {
                // Its kind is all that is asked of what stands there.
                st.st_mode = type;
                stands = type != 0;
                errno = stands ? 0 : ENOENT;
            } else if (looked) {
                stands = confined::statEntry(step.path, &st);
            }
            if (removes && !stands && errno == EACCES && confined::leadsOut(step.path)) {
                // Behind a link that leads out of the drive (or that cannot
                // be followed): what stands there is never touched, so the
                // product cannot be removed whole. As for a file that cannot
                // go, the removal fails before anything has changed, and the
                // product stays installed. A folder that may not be searched
                // is the product's still: its removal is tried.
                const QString link = confined::linkLeadingOut(step.path);
                const QString line = QStringLiteral("%1 lies behind %2, a link that leads out of the system root's "
                                                    "drive; nothing is removed")
                                         .arg(step.path, link);
                m_log->write(INSTALLLOGMODE_ERROR, line + QLatin1Char('.'));
                MsiLog::trace(line);
                send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
                     QStringLiteral("Error 1310. Error writing to file: %1. %2 is a symbolic link that leads out of "
                                    "the system root's drive: remove the link and move the folder it stands for back "
                                    "in its place.")
                         .arg(step.path, link));
                return ERROR_INSTALL_FAILURE;
            }
            // A file step acts on a file or a link, never on a folder in
            // its place: a removal leaves it, an installation stops here,
            // before anything has changed.
            if (isFileStep(step.kind) && stands && S_ISDIR(st.st_mode)) {
                if (removes) {
                    leaveFolder(step.path);
                    continue;
                }
                MsiLog::trace(QStringLiteral("%1 is a folder where the package has a file; nothing is changed")
                                  .arg(step.path));
                send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, writeErrorText(step.path));
                return ERROR_INSTALL_FAILURE;
            }
            // A link in the place of a folder the product made is removed
            // as what it is, never what it points to.
            if (step.kind == MsiScriptStep::RemoveFolder && S_ISLNK(st.st_mode))
                step.kind = MsiScriptStep::RemoveFile;
            MsiJournalStep undo;
            undo.path = step.path;
            if (isFileStep(step.kind)) {
                QString closed;
                const QString backupFolder = m_journal.backupFolderFor(step.path, &closed);
                if (backupFolder.isEmpty()) {
                    // Nothing has changed yet: a file that could not be
                    // moved aside whole stops the call here. Where this
                    // user's rights keep the work folder, the folder at
                    // fault is named, with what to do.
                    const int cause = errno;
                    const long error = writeErrorFromErrno(cause);
                    const QString rights = closed.isEmpty() ? QString() : missingRightsText(closed, W_OK | X_OK);
                    MsiLog::trace(QStringLiteral("no work folder can be made on the file system of %1: %2%3")
                                      .arg(step.path, QString::fromLocal8Bit(std::strerror(cause)),
                                           rights.isEmpty() ? QString() : QStringLiteral("; ") + rights));
                    send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
                         writeErrorText(step.path) + systemErrorSuffix(error)
                             + (rights.isEmpty() ? QString() : QLatin1Char(' ') + rights));
                    return error == ERROR_DISK_FULL ? error : long(ERROR_INSTALL_FAILURE);
                }
                step.backup = backupFolder + QStringLiteral("/b%1").arg(++backups);
                step.stood = stands;
                undo = MsiJournal::fileStep(step.path, step.backup, !removes && !stands);
            } else if (step.kind == MsiScriptStep::CreateFolder) {
                // Planned for a folder that is missing or that the
                // installation takes over empty: removed when empty again.
                undo.kind = MsiJournalStep::CreatedFolder;
            } else if (step.kind == MsiScriptStep::RemoveFolder) {
                if (!S_ISDIR(st.st_mode)) {
                    kept.append(std::move(step));
                    continue;
                }
                undo.kind = MsiJournalStep::RemovedFolder;
            } else {
                const QString code =
                    step.kind == MsiScriptStep::RegisterProduct ? step.record.productCode : step.productCode;
                if (m_previousRecords.contains(code)) {
                    kept.append(std::move(step));
                    continue;
                }
                undo = MsiJournalStep();
                undo.kind = MsiJournalStep::Product;
                undo.productCode = code;
                const bool known = !m_readRecord.productCode.isEmpty()
                    && m_readRecord.productCode.compare(code, Qt::CaseInsensitive) == 0;
                if (known)
                    undo.record = m_readRecord;
                const long read = known ? long(ERROR_SUCCESS) : MsiProductStore::read(code, &undo.record);
                if (read != ERROR_SUCCESS && read != ERROR_UNKNOWN_PRODUCT) {
                    send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, journalErrorText(read));
                    return read;
                }
                undo.hadRecord = read == ERROR_SUCCESS;
                m_previousRecords.insert(code, undo);
            }
            steps.append(std::move(undo));
            kept.append(std::move(step));
        }
        script->steps = std::move(kept);
        return ERROR_SUCCESS;
    };
    if (removal) {
        const long result = plan(removal);
        if (result != ERROR_SUCCESS)
            return result;
        // A major upgrade: the older products stay registered until the new
        // one is complete.
        for (const MsiScriptStep &step : std::as_const(removal->steps)) {
            if (step.kind == MsiScriptStep::UnregisterProduct && !m_replacedProducts.contains(step.productCode))
                m_replacedProducts.append(step.productCode);
        }
    }
    const long result = plan(main);
    if (result != ERROR_SUCCESS)
        return result;
    // Nothing has changed yet: the journal is written once the files to lay
    // out are all extracted.
    QString staging;
    const long extracted = awaitExtraction(main, &staging);
    if (extracted != ERROR_SUCCESS)
        return extracted;
    // A repair leaves the files that hold the package's bytes already:
    // their steps change nothing, so there is nothing to undo (each file
    // step's backup is its own).
    QSet<QString> left;
    for (const MsiScriptStep &step : std::as_const(main->steps)) {
        if (step.same)
            left.insert(step.backup);
    }
    if (!left.isEmpty()) {
        steps.removeIf([&left](const MsiJournalStep &undo) {
            return undo.kind == MsiJournalStep::File && left.contains(undo.backup);
        });
    }
    const long written = m_journal.begin(steps);
    if (written != ERROR_SUCCESS) {
        send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, journalErrorText(written));
        return written;
    }
    // After the journal's own sync, which would wait behind it.
    if (!staging.isEmpty())
        startEarlySync(staging);
    return written;
}

void MsiExecution::startEarlySync(const QString &folder)
{
    constexpr int kEarlyFrom = 64;
    if (m_earlySync.joinable())
        return;
    confined::HeldFile held = confined::openFolder(folder);
    if (!held.isOpen())
        return;
    // Only a folder of many files is worth it.
    int files = 0;
    confined::list(held.handle(), [&files](const QByteArray &, mode_t) { return ++files < kEarlyFrom; });
    if (files < kEarlyFrom)
        return;
    // Its answer is the commit's as much as the commit's own sync: a write
    // error it is told is told to no later sync (see syncWritten). Where no
    // thread can be had, synced here.
    struct stat st {};
    if (::fstat(held.handle(), &st) != 0)
        return;
    m_earlySyncError = 0;
    m_earlySyncDevice = st.st_dev;
    m_earlySyncFolder = folder;
    const auto folderHeld = std::make_shared<confined::HeldFile>(std::move(held));
    m_earlySync = startOrRunHere([this, folderHeld] {
        if (!confined::syncFileSystem(folderHeld->handle()))
            m_earlySyncError = errno != 0 ? errno : EIO;
    });
}

void MsiExecution::endEarlySync()
{
    if (m_earlySync.joinable())
        m_earlySync.join();
}

bool MsiExecution::syncWritten(QString *failed)
{
    endEarlySync();
    // The folders hold the new names (and the backups' names).
    QStringList folders = m_touchedFolders;
    folders.append(m_journal.workFolders());
    folders.removeDuplicates();
    // A write error the early sync was told is the commit's: no sync after
    // it hears of it again. Named by the first folder on its file system of
    // the files laid out (else of those the call touched).
    if (m_earlySyncError != 0) {
        m_syncFailed = true;
        *failed = m_earlySyncFolder;
        QStringList named = folders;
        if (!m_writtenFiles.isEmpty())
            named.prepend(QFileInfo(m_writtenFiles.constFirst()).path());
        for (const QString &folder : std::as_const(named)) {
            struct stat st {};
            if (confined::statEntry(folder, &st) && st.st_dev == m_earlySyncDevice) {
                *failed = folder;
                break;
            }
        }
        errno = m_earlySyncError;
        return false;
    }
    // Many files: one sync of each file system that holds their folders
    // (every written file lies in a folder touched) writes them all, their
    // bytes and their names, at a cost that does not grow with the files.
    constexpr qsizetype kOneByOne = 64;
    if (m_writtenFiles.size() > kOneByOne) {
        QSet<dev_t> synced;
        for (const QString &folder : std::as_const(folders)) {
            const confined::HeldFile held = confined::openFolder(folder);
            struct stat st {};
            if (!held.isOpen() && errno == ENOENT)
                continue; // a folder that a later step removed
            if (!held.isOpen() || ::fstat(held.handle(), &st) != 0) {
                *failed = folder;
                return false;
            }
            if (synced.contains(st.st_dev))
                continue;
            if (!confined::syncFileSystem(held.handle())) {
                m_syncFailed = true;
                *failed = folder;
                return false;
            }
            synced.insert(st.st_dev);
        }
        return true;
    }
    // Writeback of a batch of files is started at once, then waited for
    // file by file: the waits overlap.
    constexpr qsizetype kBatch = 256;
    for (qsizetype start = 0; start < m_writtenFiles.size(); start += kBatch) {
        std::vector<std::pair<confined::HeldFile, QString>> opened;
        const qsizetype end = qMin(start + kBatch, m_writtenFiles.size());
        for (qsizetype i = start; i < end; ++i) {
            const QString &path = m_writtenFiles.at(i);
            confined::HeldFile file = confined::open(path, O_RDONLY);
            if (!file.isOpen()) {
                *failed = path;
                return false;
            }
            confined::startWriteback(file.handle());
            opened.emplace_back(std::move(file), path);
        }
        for (const auto &[file, path] : opened) {
            if (!confined::syncToDisk(file.handle())) {
                m_syncFailed = true;
                *failed = path;
                return false;
            }
        }
    }
    for (const QString &folder : std::as_const(folders)) {
        const confined::HeldFile held = confined::openFolder(folder);
        if (!held.isOpen()) {
            if (errno == ENOENT)
                continue; // a folder that a later step removed
            *failed = folder;
            return false;
        }
        if (!confined::syncToDisk(held.handle())) {
            m_syncFailed = true;
            *failed = folder;
            return false;
        }
    }
    return true;
}

long MsiExecution::filesOfRemovedStand()
{
    // A file the call removed, or found gone, that stands at its path again
    // (a folder that holds it was moved away while the removal looked, and
    // back), and that the call did not lay out itself.
    QStringList paths;
    for (const QString &path : std::as_const(m_removedFiles)) {
        if (!m_placedFiles.contains(path))
            paths.append(path);
    }
    const QStringList standing = filesStandingAt(paths);
    if (standing.isEmpty())
        return ERROR_SUCCESS;
    const QString line = QStringLiteral("%1 files of the removed product stand at their paths after the removal: %2; "
                                        "a folder that holds them was moved while the removal ran, and the removal is "
                                        "rolled back")
                             .arg(standing.size())
                             .arg(namedFiles(standing));
    reportStanding(line, QStringLiteral("MSI (s): File of the removed product still stands: %1"), standing,
                   QStringLiteral("%1 files of the product stand at their paths after they were removed (%2): another "
                                  "program moved a folder that holds them while the removal ran. Nothing is removed; "
                                  "close that program and remove the product again.")
                       .arg(standing.size())
                       .arg(namedFiles(standing)));
    return ERROR_INSTALL_FAILURE;
}

long MsiExecution::commitRecords(const QStringList &removed, const QList<MsiProductRecord> &records,
                                 const QString &productCode)
{
    long result = ERROR_SUCCESS;
    // What the call removed is gone before the records say so.
    const long stands = filesOfRemovedStand();
    if (stands != ERROR_SUCCESS)
        return stands;
    QString unsynced;
    while (!syncWritten(&unsynced)) {
        const int cause = errno;
        const long error = writeErrorFromErrno(cause);
        const QString text = QStringLiteral("Error 1310. Error writing to file: %1.").arg(unsynced);
        if (m_syncFailed) {
            // A sync answered an error: what it wrote may not be on the
            // disk, and a sync again answers 0 all the same. The product is
            // not recorded; the call fails and is rolled back.
            const QString line = QStringLiteral("a sync of the files written in %1 failed: %2; the product is not "
                                                "recorded")
                                     .arg(unsynced, QString::fromLocal8Bit(std::strerror(cause)));
            m_log->write(INSTALLLOGMODE_ERROR, line + QLatin1Char('.'));
            MsiLog::trace(line);
            send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, text + systemErrorSuffix(error));
            return error == ERROR_DISK_FULL ? error : long(ERROR_INSTALL_FAILURE);
        }
        if (!askRetry(text, error, &result))
            return result;
    }
    long written = ERROR_SUCCESS;
    while ((written = MsiProductStore::update(removed, records, [this](RegKey machine) {
                return m_journal.dropIn(machine);
            })) != ERROR_SUCCESS) {
        if (!askRetry(QStringLiteral("Error 1402. Could not open key: %1.")
                          .arg(MsiProductStore::recordKey(productCode)),
                      written, &result))
            return result;
    }
    m_journal.dropped();
    m_committed = true;
    return ERROR_SUCCESS;
}

long MsiExecution::registerProduct(const MsiScriptStep &step)
{
    MsiProductRecord record = step.record;
    for (const QString &folder : std::as_const(m_createdFolders)) {
        if (!record.folders.contains(folder))
            record.folders.append(folder);
    }
    // The product is recorded only once its files are on the disk, so that
    // a crash never leaves a registered product without them; the new
    // record, the older products it replaces gone, and the journal dropped
    // (the commit) are one registry write, whole or not at all.
    const long committed = commitRecords(m_replacedProducts, {record}, record.productCode);
    if (committed != ERROR_SUCCESS)
        return committed;
    if (!m_replacedProducts.isEmpty())
        m_log->write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (s): Product %1 registered in place of %2")
                                                 .arg(record.productCode, m_replacedProducts.join(QLatin1Char(';'))));
    return ERROR_SUCCESS;
}

long MsiExecution::unregisterProduct(const MsiScriptStep &step)
{
    // An older product that an upgrade replaces goes with the new
    // product's registration.
    if (m_replacedProducts.contains(step.productCode))
        return ERROR_SUCCESS;
    const MsiJournalStep before = m_previousRecords.value(step.productCode);
    if (!before.hadRecord)
        return ERROR_SUCCESS;
    // A record that cannot be removed fails the removal: its files come
    // back with the rollback.
    return commitRecords({step.productCode}, {}, step.productCode);
}

} // namespace platform
