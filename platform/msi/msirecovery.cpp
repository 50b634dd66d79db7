// The undo of a journal's steps, and the recovery of what a call that did
// not end left: the rule that keeps them in the system root's drive.
//
// A journal is only acted on when every path it names is one that the
// stand-in itself could have written there: its id has the form the
// stand-in gives, its work folder is drive/Config.Msi/<id>, every path is
// a drive path (sysroot.h's localDrivePath: one cleaned form, no control
// character) whose folders do not lead out of the drive and that lies in
// no work folder, every backup lies in a work folder of this journal
// (Config.Msi/<id>/ on some file system in the drive), and every product
// step names a product code. The undo itself acts through platform/gate/confined.h,
// so a link planted after that check still leads nowhere outside.

#include "platform/msi/msijournal.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/msijournal_p.h"
#include "platform/msi/msipackage.h"
#include "platform/system/diskspace.h"
#include "platform/system/refusaltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace msijournal;

namespace {

bool isWorkFolderName(const QString &name)
{
    return name.compare(QLatin1String("Config.Msi"), Qt::CaseInsensitive) == 0;
}


// The stored path made local for acting on; empty, with why, when it is not
// one the stand-in could have written: outside the drive, through a link
// that leaves it (link: that link), or in a work folder (a file step never
// acts there).
QString trustedPath(const QString &stored, QString *why, QString *link)
{
    const QString path = localDrivePath(stored, why);
    if (path.isEmpty())
        return QString();
    const QStringList names = QDir::cleanPath(path).split(QLatin1Char('/'));
    if (std::any_of(names.cbegin(), names.cend(), isWorkFolderName)) {
        *why = QStringLiteral("it lies in a work folder");
        return QString();
    }
    if (confined::leadsOut(path)) {
        *why = QStringLiteral("a link on its way leads out of the system root's drive");
        *link = confined::linkLeadingOut(path);
        return QString();
    }
    return path;
}

// A backup of the journal id: a file right in one of its work folders,
// Config.Msi/<id>/ below the drive or below a file system mounted in it
// (workFolders), never in any other folder of that name.
QString trustedBackup(const QString &stored, const QStringList &workFolders, QString *why, QString *link)
{
    const QString path = localDrivePath(stored, why);
    if (path.isEmpty())
        return QString();
    if (!workFolders.contains(QFileInfo(QDir::cleanPath(path)).path())) {
        *why = QStringLiteral("it lies outside the transaction's work folders");
        return QString();
    }
    if (confined::leadsOut(path)) {
        *why = QStringLiteral("a link on its way leads out of the system root's drive");
        *link = confined::linkLeadingOut(path);
        return QString();
    }
    return path;
}

// The journal's steps with their paths made local, when every one is
// trusted; otherwise why it is not, and in link the link on the way that
// leads out of the drive when that is why.
QString trustedSteps(const QString &id, const QString &storedFolder, const QList<MsiJournalStep> &stored,
                     QList<MsiJournalStep> *steps, QString *link)
{
    static const QRegularExpression idForm(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+-[0-9]+-[0-9]+")));
    if (!idForm.match(id).hasMatch())
        return QStringLiteral("its name is not one the stand-in gives");
    const QString folder = workFolderOf(id);
    QString why;
    if (!storedFolder.isEmpty() && QDir::cleanPath(localDrivePath(storedFolder, &why)) != folder)
        return QStringLiteral("its work folder %1 is not %2").arg(storedFolder, folder);
    if (confined::leadsOut(folder)) {
        *link = confined::linkLeadingOut(folder);
        return QStringLiteral("its work folder %1 lies outside the system root's drive").arg(folder);
    }
    QStringList workFolders;
    const QStringList roots = confined::workRoots();
    for (const QString &root : roots)
        workFolders.append(QDir::cleanPath(root + QLatin1Char('/') + id));
    for (MsiJournalStep step : stored) {
        if (step.kind == MsiJournalStep::Product) {
            QString refused;
            if (!MsiPackage::isGuid(step.productCode))
                return QStringLiteral("a step names the product %1").arg(step.productCode);
            if (step.hadRecord && !MsiProductStore::fromStored(MsiProductRecord(step.record), &step.record, &refused))
                return QStringLiteral("the record of %1 names %2, outside the system root's drive")
                    .arg(step.productCode, refused);
            steps->append(step);
            continue;
        }
        const QString path = trustedPath(step.path, &why, link);
        if (path.isEmpty())
            return QStringLiteral("a step acts on %1: %2").arg(step.path, why);
        step.path = path;
        if (step.kind == MsiJournalStep::File && !step.backup.isEmpty()) {
            const QString backup = trustedBackup(step.backup, workFolders, &why, link);
            if (backup.isEmpty())
                return QStringLiteral("a step keeps %1: %2").arg(step.backup, why);
            step.backup = backup;
        }
        steps->append(step);
    }
    return QString();
}

// The work folders of a journal: its own and those of its backups.
QStringList workFoldersOf(const QString &id, const QList<MsiJournalStep> &steps)
{
    QStringList folders;
    for (const MsiJournalStep &step : steps) {
        const QString folder = step.backup.isEmpty() ? QString() : QFileInfo(QDir::cleanPath(step.backup)).path();
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    folders.removeAll(workFolderOf(id));
    folders.append(workFolderOf(id));
    return folders;
}

// The folder that keeps this user from acting on the entries at paths
// after a call there failed with error: the first one on the way that this
// user may not search, else the first folder of an entry that this user
// may not write (its rights, a read-only mount). Named in the form every
// refusal takes, with what to do; empty for another error, or when no
// folder can be told.
QString blockingFolder(const QStringList &paths, int error)
{
    if (error != EACCES && error != EPERM && error != EROFS)
        return QString();
    for (const QString &path : paths) {
        const QString closed = closedFolderOnTheWay(path);
        if (!closed.isEmpty())
            return missingRightsText(closed, R_OK | W_OK | X_OK);
        const QString folder = QFileInfo(QDir::cleanPath(path)).path();
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
            return cannotWriteInText(folder, errno, R_OK | W_OK | X_OK);
    }
    return QString();
}

// Undoes one file or folder step. Safe to run again; nothing that stands at
// a path is removed before what stood there is back (a rename puts it back
// over it), and only a backup that is not there (ENOENT) was never made.
// False, with what failed in why, when what stood there could not be put
// back or cannot be told; where a folder's rights or a read-only mount
// are the cause, blocked names that folder and what to do.
bool undo(const MsiJournalStep &step, QString *why, QString *blocked)
{
    auto failed = [&step, why, blocked](const char *what, const QString &path) {
        const int error = errno;
        *why = QStringLiteral("cannot %1 %2: %3")
                   .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error)));
        // A rename needs both folders, a look for the backup its own.
        QStringList paths{path};
        if (!step.backup.isEmpty())
            paths.prepend(step.backup);
        *blocked = blockingFolder(paths, error);
        errno = error;
        return false;
    };
    struct stat st {};
    switch (step.kind) {
    case MsiJournalStep::File:
        // What stood at the path is either still there (the step did not
        // get to it) or in the backup: renames move it whole, and the one
        // back replaces what stands there now in the same step. The backup
        // stays until it is back in place, so that a failure can be tried
        // again; only a backup that is not there was never made.
        if (!step.backup.isEmpty()) {
            if (confined::statEntry(step.backup, &st)) {
                if (!confined::rename(step.backup, step.path, true))
                    return failed("put back", step.path);
                return true;
            }
            if (errno != ENOENT)
                return failed("look for the backup of", step.path);
        }
        if (step.created) {
            // A file step never makes a folder: one that stands there now
            // came in its place (the step failed on it) and stays.
            if (confined::statEntry(step.path, &st)) {
                if (!S_ISDIR(st.st_mode) && !confined::removeFile(step.path))
                    return failed("remove", step.path);
            } else if (errno != ENOENT) {
                return failed("remove", step.path);
            }
        }
        return true;
    case MsiJournalStep::CreatedFolder:
        // A folder that holds something now is not only the transaction's.
        confined::removeFolder(step.path);
        return true;
    case MsiJournalStep::RemovedFolder:
        if (confined::statEntry(step.path, &st))
            return true;
        if (errno != ENOENT || !confined::makeFolder(step.path))
            return failed("make the folder", step.path);
        return true;
    case MsiJournalStep::Product:
        return true; // restored with the journal's end, in one registry write
    }
    return true;
}

// Whether this process has not yet said that the work folder at path
// stays (see stayingReason); from now on it has.
bool firstToldStaying(const QString &path)
{
    static QMutex mutex;
    static QSet<QString> told;
    QMutexLocker lock(&mutex);
    if (told.contains(path))
        return false;
    told.insert(path);
    return true;
}

// Why the work folder at path could not be removed, after its removal
// failed with error: a folder of another user's (a call of an
// administrator's that was killed) holds what this user may not remove.
QString stayingReason(const QString &path, int error)
{
    struct stat st {};
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    if (confined::statEntry(path, &st) && st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (user id %1), and this user may not remove what it holds "
                              "(%2); that user, or an administrator, can remove it")
            .arg(st.st_uid)
            .arg(system);
    return QStringLiteral("it cannot be removed (%1)").arg(system);
}

} // namespace

namespace msijournal {

long rollBackSteps(const QString &id, const QList<MsiJournalStep> &steps, const std::function<void()> &progress,
                   QString *why, int *undone, int *restored, QString *blocked)
{
    // Every step that can be undone is; one that cannot keeps the journal
    // (undo is safe to run again).
    long result = ERROR_SUCCESS;
    int count = 0;
    auto undoAll = [&](const std::function<void()> &tick) {
        result = ERROR_SUCCESS;
        count = 0;
        for (qsizetype i = steps.size() - 1; i >= 0; --i) {
            QString failure;
            QString folder;
            if (steps.at(i).kind != MsiJournalStep::Product) {
                if (undo(steps.at(i), &failure, &folder)) {
                    ++count;
                } else if (result == ERROR_SUCCESS) {
                    *why = failure;
                    if (blocked)
                        *blocked = folder;
                    result = writeErrorFromErrno(errno);
                }
            }
            if (tick)
                tick();
        }
    };
    undoAll(progress);
    // A step that could not be undone in its turn (a folder on its way was
    // away for a moment, as another program moved it) is tried again, in
    // a second pass over every step as the next call would make: what the
    // rollback answers is what stands at its end.
    if (result != ERROR_SUCCESS)
        undoAll({});
    if (undone)
        *undone = count;
    if (result != ERROR_SUCCESS)
        return result;
    // The product records as they were and the journal's end, in one
    // registry write: a failure leaves the journal for the next call.
    result = restoreRecordsOf(id, steps, restored);
    if (result != ERROR_SUCCESS) {
        *why = QStringLiteral("cannot restore the product records, error %1").arg(result);
        // The records are kept in the registry's database.
        if (blocked && result == ERROR_DISK_FULL)
            *blocked = cannotWriteInText(systemRootPath(QStringLiteral("registry/registry.db")), ENOSPC, 0);
    }
    // Every file is back: the work folders hold nothing needed.
    removeWorkFolders(workFoldersOf(id, steps));
    return result;
}

} // namespace msijournal

bool MsiJournal::anythingLeft()
{
    const QStringList roots = confined::workRoots();
    for (const QString &root : roots) {
        struct stat st {};
        if (confined::statEntry(root, &st))
            return true;
    }
    RegKeyHolder journals;
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kJournalKey, KEY_READ, journals.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return false;
    // A store that cannot be read is looked at by the recovery, which
    // answers its error.
    QString name;
    return opened != ERROR_SUCCESS || registry()->RegEnumKeyEx(journals.get(), 0, &name) != ERROR_NO_MORE_ITEMS;
}

long MsiJournal::recoverAbandoned(QStringList *report, QString *cause)
{
    cause->clear();
    auto unreadable = [cause](long error) {
        *cause = QStringLiteral("The rollback journals of interrupted installations cannot be read, error %1.").arg(error);
        return error;
    };
    QStringList ids;
    {
        RegKeyHolder journals;
        const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kJournalKey, KEY_READ, journals.out());
        if (opened != ERROR_SUCCESS && opened != ERROR_FILE_NOT_FOUND)
            return unreadable(opened);
        QString name;
        long enumerated = ERROR_SUCCESS;
        for (quint32 i = 0;
             opened == ERROR_SUCCESS && (enumerated = registry()->RegEnumKeyEx(journals.get(), i, &name)) == ERROR_SUCCESS;
             ++i)
            ids << name;
        if (opened == ERROR_SUCCESS && enumerated != ERROR_NO_MORE_ITEMS)
            return unreadable(enumerated);
    }

    long failure = ERROR_SUCCESS;
    QSet<QString> kept;
    // A journal that is not rolled back stays as it is, with the files it
    // moved aside, and fails the call; the next call tries again. The first
    // one's cause is what a person is told.
    auto keepJournal = [&](const QString &id, long error, const QString &line, const QString &why) {
        report->append(line);
        if (failure == ERROR_SUCCESS) {
            failure = error;
            *cause = why;
        }
        kept << id;
    };
    for (const QString &id : std::as_const(ids)) {
        // A call of this process that runs now owns its transaction; no
        // call of another process runs while the caller holds the lock.
        if (isLive(id)) {
            kept << id;
            continue;
        }
        RegKeyHolder key;
        long result = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, journalKey(id), KEY_READ, key.out());
        if (result != ERROR_SUCCESS)
            return unreadable(result);
        long error = ERROR_SUCCESS;
        const QString process = regQueryString(key.get(), kProcess, &error);
        const QString storedFolder = regQueryString(key.get(), kFolder, &error);
        QByteArray json;
        quint32 type = 0;
        QList<MsiJournalStep> stored;
        result = registry()->RegQueryValueEx(key.get(), kSteps, &type, &json);
        if (result == ERROR_SUCCESS)
            result = error;
        if (result == ERROR_SUCCESS && (type != REG_BINARY || !stepsFromJson(json, &stored)))
            result = ERROR_REGISTRY_CORRUPT;
        if (result != ERROR_SUCCESS) {
            // Steps that cannot be read cannot be undone.
            keepJournal(id, result,
                        QStringLiteral("cannot read the steps of the installation transaction %1, error %2")
                            .arg(id)
                            .arg(result),
                        QStringLiteral("An interrupted installation cannot be rolled back: the steps of its journal "
                                       "%1 cannot be read, error %2.")
                            .arg(id)
                            .arg(result));
            continue;
        }
        QList<MsiJournalStep> steps;
        QString link;
        const QString doubt = trustedSteps(id, storedFolder, stored, &steps, &link);
        if (!doubt.isEmpty()) {
            // A folder moved away with a link left in its place can be
            // moved back; a journal the stand-in did not write cannot be
            // acted on at all.
            keepJournal(id, ERROR_REGISTRY_CORRUPT,
                        QStringLiteral("the installation transaction %1 is left as it is: %2").arg(id, doubt),
                        link.isEmpty()
                            ? QStringLiteral("An interrupted installation cannot be rolled back: its journal %1 is left "
                                             "as it is, because %2.")
                                  .arg(id, doubt)
                            : QStringLiteral("%1 is a symbolic link that leads out of the system root's drive, where "
                                             "an interrupted installation has files to put back: remove the link and "
                                             "move the folder it stands for back in its place.")
                                  .arg(link));
            continue;
        }
        int undone = 0;
        int restored = 0;
        QString why;
        QString blocked;
        result = rollBackSteps(id, steps, {}, &why, &undone, &restored, &blocked);
        if (result != ERROR_SUCCESS) {
            // The person is told the folder that stands in the way, where
            // one does, and what to do; the next call tries again.
            keepJournal(id, result,
                        QStringLiteral("cannot roll back the installation transaction %1: %2; it is kept with the "
                                       "files it moved aside")
                            .arg(id, why),
                        blocked.isEmpty()
                            ? QStringLiteral("An interrupted installation cannot be rolled back: it %1.").arg(why)
                            : QStringLiteral("An interrupted installation cannot be rolled back: %1").arg(blocked));
            continue;
        }
        const QString owner = process == thisProcess() ? QStringLiteral("this process, whose rollback had not ended")
                                                       : QStringLiteral("process %1").arg(process);
        report->append(QStringLiteral("rolled back the installation transaction %1 of %2: %3 steps undone, %4 product "
                                      "records restored")
                           .arg(id, owner)
                           .arg(undone)
                           .arg(restored));
    }
    // This process's journals that were not kept again are done with.
    setKeptIds(keptIds() & kept);

    // Work folders without a journal: the process ended before it wrote
    // one, or after it dropped it. Only entries of work roots that are real
    // folders in the drive go, and no link is followed.
    const QStringList roots = confined::workRoots();
    for (const QString &root : roots) {
        struct stat st {};
        const bool stands = confined::statEntry(root, &st);
        const int error = errno;
        if (!stands && error == ENOENT)
            continue;
        if (stands && S_ISDIR(st.st_mode)) {
            QList<confined::Entry> entries;
            confined::list(root, &entries);
            for (const confined::Entry &entry : std::as_const(entries)) {
                const QString &name = entry.name;
                if (kept.contains(name) || isLive(name))
                    continue;
                const QString path = root + QLatin1Char('/') + name;
                if (confined::removeTree(path)) {
                    report->append(QStringLiteral("removed the work folder %1 of a call that did not end").arg(path));
                    continue;
                }
                // What this user may not remove stays; every call would
                // find it again, so the run says it once.
                const int error = errno;
                if (error != ENOENT && firstToldStaying(path))
                    report->append(QStringLiteral("the work folder %1 of a call that did not end stays: %2")
                                       .arg(path, stayingReason(path, error)));
            }
            confined::removeFolder(root);
            continue;
        }
        // Nothing was interrupted here: what stands in the folder's place
        // keeps every installation from setting files aside.
        report->append(QStringLiteral("the work root %1 is not a folder in the system root's drive; it is left as it is")
                           .arg(root));
        if (failure != ERROR_SUCCESS)
            continue;
        failure = ERROR_REGISTRY_CORRUPT;
        const QString use = QStringLiteral("where Windows Installer keeps the files it sets aside while it works");
        if (!stands)
            *cause = QStringLiteral("%1, %2, cannot be looked at: %3.")
                         .arg(root, use, QString::fromLocal8Bit(std::strerror(error)));
        else if (S_ISLNK(st.st_mode))
            *cause = QStringLiteral("%1 is a symbolic link %2: remove the link.").arg(root, use);
        else if (S_ISREG(st.st_mode))
            *cause = QStringLiteral("%1 is a file %2: remove the file.").arg(root, use);
        else
            *cause = QStringLiteral("%1 is no folder %2: remove it.").arg(root, use);
    }
    return failure;
}

} // namespace platform
