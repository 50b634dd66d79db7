#include "platform/msi/msiexecution.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/msibehaviour.h"
#include "platform/msi/msilog.h"
#include "platform/msi/msipackage.h"
#include "platform/registry/registry.h"
#include "platform/system/diskspace.h"
#include "platform/system/refusaltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool isSuccess(long result)
{
    return result == ERROR_SUCCESS || result == ERROR_SUCCESS_REBOOT_INITIATED
        || result == ERROR_SUCCESS_REBOOT_REQUIRED;
}

// The action a step belongs to, with the description Windows Installer
// shows for it.
std::pair<QString, QString> actionOf(MsiScriptStep::Kind kind)
{
    switch (kind) {
    case MsiScriptStep::CreateFolder:
        return {QStringLiteral("CreateFolders"), QStringLiteral("Creating folders")};
    case MsiScriptStep::InstallFile:
        return {QStringLiteral("InstallFiles"), QStringLiteral("Copying new files")};
    case MsiScriptStep::RemoveFile:
        return {QStringLiteral("RemoveFiles"), QStringLiteral("Removing files")};
    case MsiScriptStep::RemoveFolder:
        return {QStringLiteral("RemoveFolders"), QStringLiteral("Removing folders")};
    case MsiScriptStep::CachePackage:
    case MsiScriptStep::RegisterProduct:
        return {QStringLiteral("RegisterProduct"), QStringLiteral("Registering product")};
    case MsiScriptStep::RemoveCachedPackage:
    case MsiScriptStep::UnregisterProduct:
        return {QStringLiteral("UnpublishProduct"), QStringLiteral("Unpublishing product information")};
    }
    return {};
}

// Puts a file the installation extracted at its target: renamed where both
// lie on one file system, else copied; the extracted file goes.
bool moveFile(const QString &source, const QString &target, bool replace = false)
{
    // The rename never replaces what stands at the target (moved aside
    // before), unless asked to.
    if (confined::rename(source, target, replace))
        return true;
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP)
        return false;
    // Copied: the bytes are written again, never over what stands unless
    // asked to.
    if (!confined::copyFile(source, target, -1, replace))
        return false;
    confined::removeFile(source);
    return true;
}

// What stands at path: true with its kind in *type, false with nothing
// there or for a path that a link on its way leads out of the drive
// (nothing of the drive stands there), errno telling which.
bool entryAt(const QString &path, mode_t *type)
{
    struct stat st {};
    if (!confined::statEntry(path, &st))
        return false;
    *type = st.st_mode & S_IFMT;
    return true;
}

// Why the entry at path cannot be moved aside for the rollback (what, "be
// removed" or "be moved aside"), for the log and the debug output: the
// error, and what to do where the file system can neither rename without
// replacing nor give a file a second name (EOPNOTSUPP).
QString asideFailure(const QString &path, const char *what, int error)
{
    return QStringLiteral("%1 cannot %2: %3").arg(path, QLatin1String(what), fileSystemErrorText(error));
}

} // namespace

int MsiScriptStep::ticks() const
{
    if (kind == InstallFile)
        return 1 + int(std::min<qint64>(size / 4096, 1 << 20));
    return 1;
}

MsiExecution::MsiExecution(const MsiUiRegistration &ui, MsiLog *log) : m_ui(ui), m_log(log) {}

// The journal's own destructor drops what is left of the transaction.
MsiExecution::~MsiExecution()
{
    endExtraction();
    endEarlySync();
}

// ---------------------------------------------------------------------------
// Messages

int MsiExecution::send(quint32 type, const QString &text)
{
    const quint32 kind = type & INSTALLMESSAGE_TYPEMASK;
    switch (kind) {
    case INSTALLMESSAGE_FATALEXIT:
    case INSTALLMESSAGE_ERROR:
    case INSTALLMESSAGE_WARNING:
    case INSTALLMESSAGE_USER:
    case INSTALLMESSAGE_INFO:
    case INSTALLMESSAGE_FILESINUSE:
    case INSTALLMESSAGE_RESOLVESOURCE:
    case INSTALLMESSAGE_OUTOFDISKSPACE:
    case INSTALLMESSAGE_ACTIONSTART:
    case INSTALLMESSAGE_ACTIONDATA:
        m_log->write(installLogModeBit(kind), text);
        break;
    default:
        break; // progress and session messages are not logged
    }
    if (!m_ui.handler || !(m_ui.filter & installLogModeBit(kind)))
        return 0;
    return m_ui.handler(m_ui.context, type, text);
}

void MsiExecution::actionStart(const QString &action, const QString &description)
{
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    send(INSTALLMESSAGE_ACTIONSTART, QStringLiteral("Action %1: %2. %3").arg(time, action, description));
}

int MsiExecution::progressReset(int total, bool forward, bool script)
{
    return send(INSTALLMESSAGE_PROGRESS, QStringLiteral("1: 0 2: %1 3: %2 4: %3 ")
                                             .arg(total)
                                             .arg(forward ? 0 : 1)
                                             .arg(script ? 1 : 0));
}

int MsiExecution::progressIncrement(int ticks)
{
    return send(INSTALLMESSAGE_PROGRESS, QStringLiteral("1: 2 2: %1 3: 0 ").arg(ticks));
}

void MsiExecution::initialize()
{
    send(INSTALLMESSAGE_INITIALIZE, QString());
    send(INSTALLMESSAGE_COMMONDATA, QStringLiteral("1: 0 2: 1033 3: 1252 "));
}

long MsiExecution::terminate(long result)
{
    m_log->write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (s): MainEngineThread is returning %1").arg(result));
    send(INSTALLMESSAGE_TERMINATE, QString());
    return result;
}

// ---------------------------------------------------------------------------
// Execution

QString MsiExecution::workFolder(const QString &kind)
{
    const QString base = m_journal.folder();
    if (base.isEmpty())
        return QString();
    const QString path = base + QLatin1Char('/') + kind;
    return confined::makeFolders(path) ? path : QString();
}

QString MsiExecution::writeErrorText(const QString &path, long error)
{
    // A full disk is named; other write failures keep the usual advice.
    return error == ERROR_DISK_FULL
        ? QStringLiteral("Error 1310. Error writing to file: %1.").arg(path)
        : QStringLiteral("Error 1310. Error writing to file: %1. Verify that you have access to that directory.")
              .arg(path);
}

QString MsiExecution::journalErrorText(long error)
{
    // A registry database that cannot be used says why, and what to do
    // (a root on a file system that cannot hold one, say).
    const QString problem = registry()->storeProblem();
    return QStringLiteral("Error 1402. Could not open key: %1.")
               .arg(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\WindowsInstallerStandIn\\Journal"))
        + (error == ERROR_DISK_FULL ? systemErrorSuffix(error) : QStringLiteral(" System error %1.").arg(error))
        + (problem.isEmpty() ? QString() : QLatin1Char(' ') + problem);
}

bool MsiExecution::askRetry(const QString &text, long error, long *result)
{
    const int answer = send(INSTALLMESSAGE_ERROR | MB_RETRYCANCEL | MB_ICONERROR, text + systemErrorSuffix(error));
    if (answer == IDRETRY)
        return true;
    // A full disk is what failed, whatever the answer.
    if (error == ERROR_DISK_FULL)
        *result = ERROR_DISK_FULL;
    else
        *result = answer == IDCANCEL ? ERROR_INSTALL_USEREXIT : ERROR_INSTALL_FAILURE;
    return false;
}

long MsiExecution::run(const MsiScript &main, const MsiScript *removal, const MsiBehaviourScript &behaviour)
{
    // An extraction still running when the call ends early is waited for.
    const auto extractionEnds = qScopeGuard([this] { endExtraction(); });
    // A script acts on many files in a few folders: each folder is walked
    // once and held, and looked at again before each use.
    const confined::HeldWays ways;
    // Script generation: one tick per planned step. An upgrade generates the
    // new product's script and then the old product's removal script.
    auto generate = [this](const MsiScript &script) {
        const int ticks = std::max(1, int(script.steps.size()));
        if (progressReset(ticks, true, true) == IDCANCEL)
            return false;
        for (int i = 0; i < ticks; ++i) {
            if (progressIncrement(1) == IDCANCEL)
                return false;
        }
        return true;
    };
    actionStart(QStringLiteral("InstallInitialize"), QString());
    if (!generate(main) || (removal && !generate(*removal))) {
        m_log->write(INSTALLLOGMODE_INFO, QStringLiteral("User cancelled installation during script generation."));
        return ERROR_INSTALL_USEREXIT;
    }

    MsiScript mainScript = main;
    MsiScript removalScript = removal ? *removal : MsiScript();
    const long journal = beginJournal(&mainScript, removal ? &removalScript : nullptr);
    if (journal != ERROR_SUCCESS) {
        // The journal is written before anything changes: nothing to undo
        // (the message is sent).
        return journal == ERROR_DISK_FULL ? journal : long(ERROR_INSTALL_FAILURE);
    }

    // Execution: an upgrade removes the old product first; each operation's
    // execution is followed by its clean-up phase, the last one by the
    // commit.
    long result = ERROR_SUCCESS;
    if (removal) {
        result = executeSteps(removalScript, false, behaviour);
        if (result == ERROR_SUCCESS) {
            progressReset(1, true, false);
            progressIncrement(1);
        }
    }
    if (result == ERROR_SUCCESS)
        result = executeSteps(mainScript, true, behaviour);
    if (isSuccess(result)) {
        progressReset(1, true, false);
        // What is left of the journal (a call without a product write of
        // its own drops it here) goes before success is told: a journal
        // that stayed would roll the call back later.
        long committed = ERROR_SUCCESS;
        long failed = ERROR_SUCCESS;
        while ((committed = commit()) != ERROR_SUCCESS) {
            if (!askRetry(journalErrorText(committed), committed, &failed))
                break;
        }
        if (committed == ERROR_SUCCESS) {
            progressIncrement(1); // a cancel here comes too late to roll back
            return result;
        }
        result = failed;
    }
    m_log->write(INSTALLLOGMODE_INFO, QStringLiteral("Rolling back, result %1.").arg(result));
    // A cancelled call whose rollback could not put everything back did not
    // leave the machine as it was: it failed.
    if (!rollback() && result == ERROR_INSTALL_USEREXIT)
        result = ERROR_INSTALL_FAILURE;
    return result;
}

long MsiExecution::executeSteps(const MsiScript &script, bool withMessages, const MsiBehaviourScript &behaviour)
{
    int total = 0;
    for (const MsiScriptStep &step : script.steps)
        total += step.ticks();
    if (progressReset(std::max(1, total), true, false) == IDCANCEL)
        return ERROR_INSTALL_USEREXIT;

    if (withMessages) {
        for (const MsiScriptedMessage &message : behaviour.messages) {
            const int answer = send(message.type, message.text);
            if (answer == IDCANCEL)
                return ERROR_INSTALL_USEREXIT;
            if (answer == IDABORT)
                return ERROR_INSTALL_FAILURE;
        }
    }

    QString currentAction;
    for (const MsiScriptStep &step : script.steps) {
        const auto action = actionOf(step.kind);
        if (action.first != currentAction) {
            currentAction = action.first;
            actionStart(action.first, action.second);
        }
        if (behaviour.delayMs > 0)
            QThread::msleep(ulong(behaviour.delayMs));
        const long result = executeStep(step);
        if (result != ERROR_SUCCESS)
            return result;
        if (progressIncrement(step.ticks()) == IDCANCEL)
            return ERROR_INSTALL_USEREXIT;
    }
    if (total == 0 && progressIncrement(1) == IDCANCEL)
        return ERROR_INSTALL_USEREXIT;

    if (withMessages && behaviour.hasResult)
        return behaviour.result;
    return ERROR_SUCCESS;
}

bool MsiExecution::backup(const MsiScriptStep &step, bool *stranded)
{
    *stranded = false;
    // The journal named the backup, on the file's own file system, before
    // the execution started: a rename, never a copy, that replaces nothing
    // (on a file system that refuses RENAME_NOREPLACE, the backup is the
    // file's second name, and the first goes).
    mode_t type = 0;
    if (step.backup.isEmpty() || !confined::renameAside(step.path, step.backup, &type))
        return false;
    // A folder that took the file's place since it was looked at is not the
    // product's: it goes back, and the step fails. Where it cannot go back,
    // it waits in the backup for the rollback to put it back.
    if (S_ISDIR(type)) {
        *stranded = !confined::rename(step.backup, step.path, false);
        errno = EISDIR;
        return false;
    }
    return true;
}

long MsiExecution::strandedFolder(const QString &path)
{
    MsiLog::trace(QStringLiteral("%1 is a folder that came where the product has a file and could not be put back; "
                                 "the rollback puts it back")
                      .arg(path));
    send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, writeErrorText(path));
    return ERROR_INSTALL_FAILURE;
}

void MsiExecution::leaveFolder(const QString &path)
{
    const QString line = QStringLiteral("%1 is a folder where the product has a file; it is left as it is").arg(path);
    m_log->write(INSTALLLOGMODE_WARNING, line + QLatin1Char('.'));
    MsiLog::trace(line);
}

long MsiExecution::executeStep(const MsiScriptStep &step)
{
    long result = ERROR_SUCCESS;

    switch (step.kind) {
    case MsiScriptStep::CreateFolder: {
        // A folder the planning found empty is taken over as it is.
        if (!confined::isFolder(step.path)) {
            while (!confined::makeFolder(step.path)) {
                const long error = writeErrorFromErrno(errno);
                if (!askRetry(error == ERROR_DISK_FULL
                                  ? writeErrorText(step.path, error)
                                  : QStringLiteral("Error 1303. The installer has insufficient privileges to access "
                                                   "this directory: %1.").arg(step.path),
                              error, &result))
                    return result;
            }
            m_log->write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (s): Creating folder: %1").arg(step.path));
            m_touchedFolders.append(QFileInfo(step.path).absolutePath());
        }
        m_createdFolders.append(step.path);
        return ERROR_SUCCESS;
    }

    case MsiScriptStep::InstallFile:
    case MsiScriptStep::CachePackage: {
        m_placedFiles.insert(step.path);
        const auto placed = [this, &step] {
            m_log->write(INSTALLLOGMODE_VERBOSE, (step.kind == MsiScriptStep::CachePackage
                                                      ? QStringLiteral("MSI (s): Caching package: %1 (%2 bytes)")
                                                      : QStringLiteral("MSI (s): Installing file: %1 (%2 bytes)"))
                                                     .arg(step.path)
                                                     .arg(step.size));
            if (step.kind == MsiScriptStep::InstallFile)
                m_writtenFiles.append(step.path); // the cached copy is synced already
            m_touchedFolders.append(QFileInfo(step.path).absolutePath());
            return long(ERROR_SUCCESS);
        };
        // A file that held the package's bytes when they were extracted (a
        // repair's) is left as it is, with nothing written, when it is that
        // file still with nothing changed in it since. Anything else there
        // now (it was written to, chmod'ed, linked, replaced or removed
        // since) gets the package's bytes, extracted again for it, in its
        // place: the run found them there, so that is what a rollback
        // leaves too. A folder that came in its place fails the step, as
        // where a file is laid out.
        if (step.same) {
            struct stat now {};
            const bool stands = confined::statEntry(step.path, &now);
            if (stands && MsiPackage::keptAsCompared(step.compared, now)) {
                m_log->write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (s): Keeping file: %1 (%2 bytes), which holds "
                                                                    "the package's bytes already")
                                                         .arg(step.path)
                                                         .arg(step.size));
                return ERROR_SUCCESS;
            }
            const QString line = QStringLiteral("%1 held the package's bytes and changed since; it is laid out again")
                                     .arg(step.path);
            m_log->write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (s): ") + line + QLatin1Char('.'));
            MsiLog::trace(line);
            QHash<QString, MsiPackage::ExtractedFile> extracted;
            QString error;
            MsiPackage::ExtractFailure failure = MsiPackage::ExtractFailure::None;
            const QString staging = QFileInfo(step.source).path();
            while (!m_package
                   || !m_package->extractFiles(staging, &extracted, &error, &failure, nullptr, step.row)) {
                const long code = failure == MsiPackage::ExtractFailure::DiskFull ? long(ERROR_DISK_FULL)
                                                                                  : long(ERROR_INSTALL_FAILURE);
                m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("%1 cannot be extracted again: %2.")
                                                       .arg(step.path, m_package ? error : QStringLiteral("no package")));
                if (!askRetry(writeErrorText(step.path, code), code, &result))
                    return result;
            }
            while (!moveFile(step.source, step.path, true)) {
                const long error = writeErrorFromErrno(errno);
                if (!askRetry(writeErrorText(step.path, error), error, &result))
                    return result;
            }
            return placed();
        }
        // Most often nothing stands at a file's target: it is put there at
        // once (never over anything), and only when that fails is what
        // stands there looked at. What the planning saw standing there (a
        // repair's files) is moved aside first.
        bool stranded = false;
        bool aside = step.stood && backup(step, &stranded);
        if (stranded)
            return strandedFolder(step.path);
        if (!aside && !step.stood && step.kind == MsiScriptStep::InstallFile && moveFile(step.source, step.path))
            return placed();
        // What stands at the target is moved aside, so that a rollback can
        // put it back: a file or a link, never a folder (one that came
        // there since the planning looked fails the step).
        mode_t type = 0;
        while (!aside && entryAt(step.path, &type)) {
            if (S_ISDIR(type))
                errno = EISDIR;
            else if (backup(step, &stranded))
                break;
            if (stranded)
                return strandedFolder(step.path);
            const int cause = errno;
            const long error = writeErrorFromErrno(cause);
            if (cause != EISDIR) {
                const QString line = asideFailure(step.path, "be moved aside", cause);
                m_log->write(INSTALLLOGMODE_ERROR, line + QLatin1Char('.'));
                MsiLog::trace(line);
            }
            if (!askRetry(writeErrorText(step.path, error), error, &result))
                return result;
        }
        // A file of the package was extracted for this step alone and is
        // moved into place; the package itself, as the call holds it open,
        // is copied into the cache, which later repairs and removals start
        // from: durable, synced before and after it is put in place.
        while (!(step.kind == MsiScriptStep::InstallFile
                     ? moveFile(step.source, step.path)
                     : confined::copyFile(step.sourceFile, step.path, -1, false, confined::Keep::Durable))) {
            const long error = writeErrorFromErrno(errno);
            if (!askRetry(writeErrorText(step.path, error), error, &result))
                return result;
        }
        return placed();
    }

    case MsiScriptStep::RemoveFile:
    case MsiScriptStep::RemoveCachedPackage: {
        // Looked at again before the records change (filesOfRemovedStand).
        m_removedFiles.append(step.path);
        // What the planning saw standing there is moved aside at once.
        mode_t type = 0;
        if (!step.stood && !entryAt(step.path, &type) && errno == ENOENT)
            return ERROR_SUCCESS;
        if (S_ISDIR(type)) {
            // Not the product's file: a folder came in its place.
            leaveFolder(step.path);
            return ERROR_SUCCESS;
        }
        bool stranded = false;
        while (!backup(step, &stranded)) {
            if (stranded)
                return strandedFolder(step.path);
            if (errno == EISDIR) {
                // A folder that came in its place since the planning looked,
                // put back.
                leaveFolder(step.path);
                return ERROR_SUCCESS;
            }
            if (errno == ENOENT && !entryAt(step.path, &type) && errno == ENOENT)
                return ERROR_SUCCESS; // gone meanwhile
            // A file that cannot go (in a folder that may not be written,
            // say) fails the removal, which is rolled back: nothing removes
            // it later, and the product stays installed whole rather than
            // registered as gone with a file of it left behind.
            const long error = writeErrorFromErrno(errno);
            const QString line = asideFailure(step.path, "be removed", errno);
            m_log->write(INSTALLLOGMODE_ERROR, line + QLatin1Char('.'));
            MsiLog::trace(line);
            if (!askRetry(writeErrorText(step.path, error), error, &result))
                return result;
        }
        m_touchedFolders.append(QFileInfo(step.path).absolutePath());
        m_log->write(INSTALLLOGMODE_VERBOSE, QStringLiteral("MSI (s): Removing file: %1").arg(step.path));
        return ERROR_SUCCESS;
    }

    case MsiScriptStep::RemoveFolder:
        // Only an empty folder goes (a link in a folder's place was planned
        // as a file, which is moved aside).
        if (confined::removeFolder(step.path))
            m_touchedFolders.append(QFileInfo(step.path).absolutePath());
        return ERROR_SUCCESS;

    case MsiScriptStep::RegisterProduct:
        return registerProduct(step);

    case MsiScriptStep::UnregisterProduct:
        return unregisterProduct(step);
    }
    return ERROR_SUCCESS;
}

bool MsiExecution::rollback()
{
    // After the commit the journal is written again before anything is
    // undone, so that a kill or a failure during the rollback still leaves
    // it. When it cannot be, nothing is undone: the committed installation
    // stands whole.
    long reopened = ERROR_SUCCESS;
    if (m_committed && (reopened = m_journal.reopen()) == ERROR_SUCCESS)
        m_committed = false;
    const int ticks = std::max(1, int(m_journal.steps().size()));
    progressReset(ticks, false, false);
    actionStart(QStringLiteral("Rollback"), QStringLiteral("Rolling back action:"));
    // Answers during a rollback are not looked at: a rollback cannot be
    // cancelled.
    if (m_committed) {
        for (int i = 0; i < ticks; ++i)
            progressIncrement(1);
        const QString line = QStringLiteral("the installation transaction %1 cannot be rolled back: its journal "
                                            "cannot be written again, error %2; the completed work stays")
                                 .arg(m_journal.id())
                                 .arg(reopened);
        m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("Rollback: ") + line);
        MsiLog::trace(line);
        m_journal.finish();
        return false;
    }
    // The files the call laid out where nothing stood are looked at again
    // once the rollback removed them; not one whose step did not run, nor
    // one whose backup holds what came there meanwhile (that is put back).
    QStringList laidOut;
    {
        FolderListings backups;
        for (const MsiJournalStep &step : m_journal.steps()) {
            mode_t type = 0;
            if (step.kind == MsiJournalStep::File && step.created && m_placedFiles.contains(step.path)
                && (step.backup.isEmpty() || (backups.entry(step.backup, &type) && type == 0)))
                laidOut.append(step.path);
        }
    }
    // Every step of the journal is undone, as the recovery undoes a
    // journal that a call which did not end left: a step that cannot be
    // does not stop the others, and the journal, which undoes them all
    // again safely, stays then.
    QString failure;
    QString blocked;
    const long result = m_journal.rollBack([this] { progressIncrement(1); }, &failure, &blocked);
    if (m_journal.steps().isEmpty())
        progressIncrement(1);
    // A folder moved away while the rollback removed what the call laid
    // out in it keeps those files, and brings them back with it: they are
    // named, with what to do.
    const QStringList staying = filesStandingAt(laidOut);
    if (!staying.isEmpty()) {
        const QString line = QStringLiteral("%1 files the installation transaction %2 laid out stand at their paths "
                                            "after its rollback: %3; a folder that holds them was moved while the "
                                            "rollback ran")
                                 .arg(staying.size())
                                 .arg(m_journal.id(), namedFiles(staying));
        reportStanding(QStringLiteral("Rollback: ") + line,
                       QStringLiteral("MSI (s): File laid out stays after the rollback: %1"), staying,
                       QStringLiteral("The rollback leaves %1 files of the package at their paths (%2): another "
                                      "program moved a folder that holds them while the rollback ran. They were not "
                                      "there before; remove them.")
                           .arg(staying.size())
                           .arg(namedFiles(staying)));
    }
    if (result == ERROR_SUCCESS)
        return staying.isEmpty();
    const QString line = QStringLiteral("the rollback of the installation transaction %1 is incomplete: %2; the "
                                        "transaction is kept for the next call")
                             .arg(m_journal.id(), failure);
    m_log->write(INSTALLLOGMODE_ERROR, QStringLiteral("Rollback: ") + line);
    MsiLog::trace(line);
    // The person is told, after the error that failed the call, that the
    // machine is not as it was: what stands in the way, what to do, and
    // that the next run finishes the rollback.
    send(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
         QStringLiteral("The rollback is not complete: %1 It is kept, and the next run finishes it.")
             .arg(blocked.isEmpty() ? QStringLiteral("it %1.").arg(failure) : blocked));
    return false;
}

long MsiExecution::commit()
{
    return m_journal.finish();
}

} // namespace platform
