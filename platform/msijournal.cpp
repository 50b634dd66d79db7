#include "msijournal.h"

#include "diskspace.h"
#include "errors.h"
#include "msilog.h"
#include "msipackage.h"
#include "sysroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const QString kJournalKey = QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Journal");
const QString kProcess = QStringLiteral("Process");
const QString kFolder = QStringLiteral("Folder");
const QString kSteps = QStringLiteral("Steps");

std::atomic<int> g_transactionCount{0};

QString workRoot()
{
    return systemRootPath(QStringLiteral("drive/Config.Msi"));
}

// When the process started, in clock ticks after boot (field 22 of
// /proc/<pid>/stat); 0 when there is no such process. With the process id it
// names one process, even after the id is used again.
quint64 processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces; the fields after it
    // start with the state (field 3).
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

QString thisProcess()
{
    const qint64 pid = ::getpid();
    return QStringLiteral("%1 %2").arg(pid).arg(processStart(pid));
}

// A process named "<pid> <start>" still runs.
bool processRuns(const QString &process)
{
    const QStringList parts = process.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return false;
    bool ok = false;
    const qint64 pid = parts.at(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    const quint64 start = processStart(pid);
    return start != 0 && QString::number(start) == parts.at(1);
}

QJsonObject recordToJson(const MsiProductRecord &r)
{
    QJsonObject components;
    for (auto it = r.components.constBegin(); it != r.components.constEnd(); ++it)
        components.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("productCode"), r.productCode},
        {QStringLiteral("productName"), r.productName},
        {QStringLiteral("version"), r.version},
        {QStringLiteral("publisher"), r.publisher},
        {QStringLiteral("upgradeCode"), r.upgradeCode},
        {QStringLiteral("language"), r.language},
        {QStringLiteral("installSource"), r.installSource},
        {QStringLiteral("installLocation"), r.installLocation},
        {QStringLiteral("localPackage"), r.localPackage},
        {QStringLiteral("packageName"), r.packageName},
        {QStringLiteral("installDate"), r.installDate},
        {QStringLiteral("components"), components},
        {QStringLiteral("files"), QJsonArray::fromStringList(r.files)},
        {QStringLiteral("folders"), QJsonArray::fromStringList(r.folders)},
    };
}

QStringList stringList(const QJsonValue &value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array)
        list << item.toString();
    return list;
}

MsiProductRecord recordFromJson(const QJsonObject &o)
{
    MsiProductRecord r;
    r.productCode = o.value(QStringLiteral("productCode")).toString();
    r.productName = o.value(QStringLiteral("productName")).toString();
    r.version = o.value(QStringLiteral("version")).toString();
    r.publisher = o.value(QStringLiteral("publisher")).toString();
    r.upgradeCode = o.value(QStringLiteral("upgradeCode")).toString();
    r.language = o.value(QStringLiteral("language")).toString();
    r.installSource = o.value(QStringLiteral("installSource")).toString();
    r.installLocation = o.value(QStringLiteral("installLocation")).toString();
    r.localPackage = o.value(QStringLiteral("localPackage")).toString();
    r.packageName = o.value(QStringLiteral("packageName")).toString();
    r.installDate = o.value(QStringLiteral("installDate")).toString();
    const QJsonObject components = o.value(QStringLiteral("components")).toObject();
    for (auto it = components.constBegin(); it != components.constEnd(); ++it)
        r.components.insert(it.key(), it.value().toString());
    r.files = stringList(o.value(QStringLiteral("files")));
    r.folders = stringList(o.value(QStringLiteral("folders")));
    return r;
}

const char *kindName(MsiJournalStep::Kind kind)
{
    switch (kind) {
    case MsiJournalStep::File: return "file";
    case MsiJournalStep::CreatedFolder: return "createdFolder";
    case MsiJournalStep::RemovedFolder: return "removedFolder";
    case MsiJournalStep::Product: return "product";
    }
    return "file";
}

// The steps as the journal stores them, their paths in the drive-letter
// form; false with the path in *refused when one lies outside the root's
// drive.
bool stepsToJson(const QList<MsiJournalStep> &steps, QByteArray *json, QString *refused)
{
    QJsonArray array;
    for (const MsiJournalStep &step : steps) {
        QJsonObject o{{QStringLiteral("kind"), QLatin1String(kindName(step.kind))}};
        if (step.kind == MsiJournalStep::Product) {
            o.insert(QStringLiteral("productCode"), step.productCode);
            MsiProductRecord stored;
            if (step.hadRecord) {
                if (!MsiProductStore::toStored(step.record, &stored, refused))
                    return false;
                o.insert(QStringLiteral("record"), recordToJson(stored));
            }
        } else {
            const QString path = toDrivePath(step.path);
            if (path.isEmpty()) {
                *refused = step.path;
                return false;
            }
            o.insert(QStringLiteral("path"), path);
        }
        if (step.kind == MsiJournalStep::File) {
            const QString backup = step.backup.isEmpty() ? QString() : toDrivePath(step.backup);
            if (backup.isEmpty() != step.backup.isEmpty()) {
                *refused = step.backup;
                return false;
            }
            o.insert(QStringLiteral("backup"), backup);
            o.insert(QStringLiteral("created"), step.created);
        }
        array.append(o);
    }
    *json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return true;
}

// The steps as stored, paths and records in the stored form; false when
// they cannot be read (a step of an unknown kind among them).
bool stepsFromJson(const QByteArray &json, QList<MsiJournalStep> *steps)
{
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    const QJsonArray array = doc.array();
    for (const QJsonValue &value : array) {
        const QJsonObject o = value.toObject();
        MsiJournalStep step;
        const QString kind = o.value(QStringLiteral("kind")).toString();
        bool known = false;
        for (MsiJournalStep::Kind k : {MsiJournalStep::File, MsiJournalStep::CreatedFolder,
                                       MsiJournalStep::RemovedFolder, MsiJournalStep::Product}) {
            if (kind == QLatin1String(kindName(k))) {
                step.kind = k;
                known = true;
            }
        }
        if (!known)
            return false;
        step.path = o.value(QStringLiteral("path")).toString();
        step.backup = o.value(QStringLiteral("backup")).toString();
        step.created = o.value(QStringLiteral("created")).toBool();
        step.productCode = o.value(QStringLiteral("productCode")).toString();
        step.hadRecord = o.contains(QStringLiteral("record"));
        if (step.hadRecord)
            step.record = recordFromJson(o.value(QStringLiteral("record")).toObject());
        steps->append(step);
    }
    return true;
}

bool pathExists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString journalKey(const QString &id)
{
    return kJournalKey + QLatin1Char('\\') + id;
}

// Deletes the journal's key below machine (a key already gone is no
// failure).
long deleteJournal(RegKey machine, const QString &id)
{
    const long deleted = registry()->RegDeleteTree(machine, journalKey(id));
    return deleted == ERROR_FILE_NOT_FOUND ? long(ERROR_SUCCESS) : deleted;
}

QString workFolderOf(const QString &id)
{
    return workRoot() + QLatin1Char('/') + id;
}

// Journals of calls that run in this process, and those this process kept
// after a rollback that could not put everything back (they are this
// process's to recover).
QMutex g_ownMutex;
QSet<QString> g_live;
QSet<QString> g_kept;

bool isLive(const QString &id)
{
    QMutexLocker lock(&g_ownMutex);
    return g_live.contains(id);
}

// The transaction of a process that still runs is its own, unless it is one
// of this process that no call owns any more.
bool ownerRuns(const QString &id, const QString &process)
{
    if (process == thisProcess())
        return isLive(id);
    return processRuns(process);
}

// Work folders are named "<pid>-<start>-<n>" after their process.
bool folderOwnerRuns(const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('-'));
    return parts.size() == 3 && ownerRuns(name, parts.at(0) + QLatin1Char(' ') + parts.at(1));
}

// Removes an entry of the work root without following a link: a real
// folder with everything in it (QDir removes links inside, never what they
// point to), anything else by itself.
bool removeEntry(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode))
        return QDir(path).removeRecursively();
    return ::unlink(name.constData()) == 0;
}

// The path with its folder's links and ".." resolved, its last name as it
// stands (undo acts on a link there, never on what it points to). Folders
// that do not exist yet are taken as named; empty when an existing one
// cannot be resolved (a dangling link).
QString resolvedPath(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    QString folder = info.path();
    QStringList missing;
    for (;;) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty()) {
            missing.prepend(canonical);
            missing.append(info.fileName());
            return QDir::cleanPath(missing.join(QLatin1Char('/')));
        }
        if (pathExists(folder) || folder == QLatin1String("/") || folder.isEmpty())
            return QString();
        missing.prepend(QFileInfo(folder).fileName());
        folder = QFileInfo(folder).path();
    }
}

bool isBelow(const QString &path, const QString &folder)
{
    return !path.isEmpty() && !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// The journal's steps with their paths made local, when every one stays
// inside the root: the work folder is drive/Config.Msi/<id> (whatever the
// journal says), every path resolves below drive/, every backup below the
// work folder, and every product step names a product code. Otherwise why
// it cannot be trusted.
QString trustedSteps(const QString &id, const QString &storedFolder, const QList<MsiJournalStep> &stored,
                     QList<MsiJournalStep> *steps)
{
    static const QRegularExpression idForm(QStringLiteral("^[0-9]+-[0-9]+-[0-9]+$"));
    if (!idForm.match(id).hasMatch())
        return QStringLiteral("its name is not one the stand-in gives");
    const QString folder = workFolderOf(id);
    if (!storedFolder.isEmpty() && QDir::cleanPath(fromStoredPath(storedFolder)) != folder)
        return QStringLiteral("its work folder %1 is not %2").arg(storedFolder, folder);
    const QString drive = QFileInfo(systemRootPath(QStringLiteral("drive"))).canonicalFilePath();
    const QString resolvedFolder = resolvedPath(folder);
    if (!isBelow(resolvedFolder, drive))
        return QStringLiteral("its work folder %1 lies outside the system root's drive").arg(folder);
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
        const QString path = fromStoredPath(step.path);
        if (!isBelow(resolvedPath(path), drive))
            return QStringLiteral("a step acts on %1, outside the system root's drive").arg(step.path);
        step.path = path;
        if (step.kind == MsiJournalStep::File && !step.backup.isEmpty()) {
            const QString backup = fromStoredPath(step.backup);
            if (!isBelow(resolvedPath(backup), resolvedFolder))
                return QStringLiteral("a step keeps %1 outside its work folder").arg(step.backup);
            step.backup = backup;
        }
        steps->append(step);
    }
    return QString();
}

// The product records as the steps hold them from before the transaction,
// and the journal dropped, in one registry write: a failure changes
// neither.
long restoreRecordsOf(const QString &id, const QList<MsiJournalStep> &steps, int *restored = nullptr)
{
    QStringList removed;
    QList<MsiProductRecord> records;
    for (const MsiJournalStep &step : steps) {
        if (step.kind != MsiJournalStep::Product)
            continue;
        if (step.hadRecord)
            records << step.record;
        else
            removed << step.productCode;
    }
    if (restored)
        *restored = int(records.size() + removed.size());
    return MsiProductStore::update(removed, records, [&id](RegKey machine) { return deleteJournal(machine, id); });
}

} // namespace

MsiJournal::MsiJournal()
{
    const qint64 pid = ::getpid();
    m_id = QStringLiteral("%1-%2-%3").arg(pid).arg(processStart(pid)).arg(++g_transactionCount);
    QMutexLocker lock(&g_ownMutex);
    g_live.insert(m_id);
}

MsiJournal::~MsiJournal()
{
    // A transaction that neither committed nor rolled back is left for the
    // recovery, which rolls it back.
    if (m_journalWritten)
        keep(false);
    else
        finish();
}

QString MsiJournal::folder()
{
    if (m_folder.isEmpty()) {
        const QString path = workFolderOf(m_id);
        if (QDir().mkpath(path))
            m_folder = path;
    }
    return m_folder;
}

MsiJournalStep MsiJournal::fileStep(const QString &path, const QString &backup, bool writes)
{
    MsiJournalStep step;
    step.kind = MsiJournalStep::File;
    step.path = path;
    step.backup = backup;
    step.created = writes && !pathExists(path);
    return step;
}

long MsiJournal::begin(const QList<MsiJournalStep> &steps)
{
    QByteArray json;
    QString refused;
    const QString storedFolder = toDrivePath(folder());
    if (storedFolder.isEmpty() || !stepsToJson(steps, &json, &refused)) {
        MsiLog::trace(QStringLiteral("the installation transaction %1 cannot name %2, which lies outside the system "
                                     "root's drive")
                          .arg(m_id, storedFolder.isEmpty() ? folder() : refused));
        return ERROR_BAD_PATHNAME;
    }
    // One transaction: the journal is whole or not there.
    RegTransaction transaction = 0;
    long result = registry()->CreateTransaction(&transaction);
    if (result != ERROR_SUCCESS)
        return result;
    {
        RegKeyHolder key;
        result = registry()->RegCreateKeyTransacted(HKEY_LOCAL_MACHINE, journalKey(m_id), KEY_ALL_ACCESS, transaction,
                                                    key.out());
        const std::pair<QString, QByteArray> values[] = {
            {kProcess, regStringData(thisProcess())},
            {kFolder, regStringData(storedFolder)},
        };
        for (const auto &[name, data] : values) {
            if (result == ERROR_SUCCESS)
                result = registry()->RegSetValueEx(key.get(), name, REG_SZ, data);
        }
        if (result == ERROR_SUCCESS)
            result = registry()->RegSetValueEx(key.get(), kSteps, REG_BINARY, json);
    }
    if (result == ERROR_SUCCESS)
        result = registry()->CommitTransaction(transaction);
    registry()->CloseTransaction(transaction);
    m_journalWritten = result == ERROR_SUCCESS;
    m_steps = steps;
    return result;
}

long MsiJournal::dropIn(RegKey machine) const
{
    return m_journalWritten ? deleteJournal(machine, m_id) : long(ERROR_SUCCESS);
}

long MsiJournal::reopen()
{
    if (m_journalWritten || m_steps.isEmpty())
        return ERROR_SUCCESS;
    return begin(m_steps);
}

long MsiJournal::restoreRecords()
{
    const long result = restoreRecordsOf(m_id, m_steps);
    if (result == ERROR_SUCCESS)
        m_journalWritten = false;
    return result;
}

long MsiJournal::finish()
{
    if (m_done)
        return ERROR_SUCCESS;
    // The journal goes first: a work folder without its journal is only
    // removed by the next recovery, a journal is rolled back.
    if (m_journalWritten) {
        const long dropped = MsiProductStore::update({}, {}, [this](RegKey machine) { return dropIn(machine); });
        if (dropped != ERROR_SUCCESS)
            return dropped;
        m_journalWritten = false;
    }
    if (!m_folder.isEmpty())
        removeEntry(m_folder);
    m_folder.clear();
    QDir().rmdir(workRoot());
    m_done = true;
    QMutexLocker lock(&g_ownMutex);
    g_live.remove(m_id);
    return ERROR_SUCCESS;
}

void MsiJournal::keep(bool filesUndone)
{
    if (m_done)
        return;
    if (!m_journalWritten) {
        finish();
        return;
    }
    // Once every file is back, the folder holds nothing the journal needs.
    if (filesUndone && !m_folder.isEmpty()) {
        removeEntry(m_folder);
        QDir().rmdir(workRoot());
    }
    m_done = true;
    QMutexLocker lock(&g_ownMutex);
    g_live.remove(m_id);
    g_kept.insert(m_id);
}

bool MsiJournal::undo(const MsiJournalStep &step, QString *why)
{
    const QByteArray path = QFile::encodeName(step.path);
    auto failed = [&step, why](const char *what) {
        const int error = errno;
        *why = QStringLiteral("cannot %1 %2: %3")
                   .arg(QLatin1String(what), step.path, QString::fromLocal8Bit(std::strerror(error)));
        errno = error;
        return false;
    };
    switch (step.kind) {
    case MsiJournalStep::File:
        // What stood at the path is either still there (the step did not
        // get to it) or in the backup: renames move it whole. The backup
        // stays until it is back in place, so that a failure can be tried
        // again.
        if (!step.backup.isEmpty() && pathExists(step.backup)) {
            if (::unlink(path.constData()) != 0 && errno != ENOENT)
                return failed("remove");
            if (::rename(QFile::encodeName(step.backup).constData(), path.constData()) != 0)
                return failed("put back");
            return true;
        }
        if (step.created && pathExists(step.path) && ::unlink(path.constData()) != 0)
            return failed("remove");
        return true;
    case MsiJournalStep::CreatedFolder:
        // A folder that holds something now is not only the transaction's.
        if (QFileInfo(step.path).isDir())
            ::rmdir(path.constData());
        return true;
    case MsiJournalStep::RemovedFolder:
        if (!pathExists(step.path) && ::mkdir(path.constData(), 0777) != 0)
            return failed("make the folder");
        return true;
    case MsiJournalStep::Product:
        return true; // restored with the journal's end, in one registry write
    }
    return true;
}

bool MsiJournal::anythingLeft()
{
    const QDir root(workRoot());
    if (root.exists() && !root.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return true;
    RegKeyHolder journals;
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kJournalKey, KEY_READ, journals.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return false;
    // A store that cannot be read is looked at by the recovery, which
    // answers its error.
    QString name;
    return opened != ERROR_SUCCESS || registry()->RegEnumKeyEx(journals.get(), 0, &name) != ERROR_NO_MORE_ITEMS;
}

bool MsiJournal::keptByThisProcess()
{
    QMutexLocker lock(&g_ownMutex);
    return !g_kept.isEmpty();
}

long MsiJournal::recoverAbandoned(QStringList *report)
{
    QStringList ids;
    {
        RegKeyHolder journals;
        const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kJournalKey, KEY_READ, journals.out());
        if (opened != ERROR_SUCCESS && opened != ERROR_FILE_NOT_FOUND)
            return opened;
        QString name;
        for (quint32 i = 0; opened == ERROR_SUCCESS && registry()->RegEnumKeyEx(journals.get(), i, &name) == ERROR_SUCCESS;
             ++i)
            ids << name;
    }

    long failure = ERROR_SUCCESS;
    QStringList kept;
    // A journal that is not rolled back stays as it is, with the files it
    // moved aside, and fails the call; the next call tries again.
    auto keepJournal = [&](const QString &id, long error, const QString &line) {
        report->append(line);
        if (failure == ERROR_SUCCESS)
            failure = error;
        kept << id;
    };
    for (const QString &id : std::as_const(ids)) {
        RegKeyHolder key;
        long result = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, journalKey(id), KEY_READ, key.out());
        if (result != ERROR_SUCCESS)
            return result;
        long error = ERROR_SUCCESS;
        const QString process = regQueryString(key.get(), kProcess, &error);
        if (error == ERROR_SUCCESS && ownerRuns(id, process)) {
            kept << id;
            continue;
        }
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
            keepJournal(id, result, QStringLiteral("cannot read the steps of the installation transaction %1, error %2")
                                        .arg(id)
                                        .arg(result));
            continue;
        }
        QList<MsiJournalStep> steps;
        const QString doubt = trustedSteps(id, storedFolder, stored, &steps);
        if (!doubt.isEmpty()) {
            keepJournal(id, ERROR_REGISTRY_CORRUPT,
                        QStringLiteral("the installation transaction %1 is left as it is: %2").arg(id, doubt));
            continue;
        }
        // Every step that can be undone is; one that cannot keeps the
        // journal (undo is safe to run again).
        int undone = 0;
        QString why;
        for (qsizetype i = steps.size() - 1; i >= 0; --i) {
            QString stepFailure;
            if (steps.at(i).kind == MsiJournalStep::Product)
                continue;
            if (MsiJournal::undo(steps.at(i), &stepFailure)) {
                ++undone;
            } else if (why.isEmpty()) {
                why = stepFailure;
                result = writeErrorFromErrno(errno);
            }
        }
        if (!why.isEmpty()) {
            keepJournal(id, result,
                        QStringLiteral("cannot roll back the installation transaction %1: %2; it is kept with the "
                                       "files it moved aside")
                            .arg(id, why));
            continue;
        }
        // The product records as they were and the journal's end, in one
        // registry write: a failure leaves the journal for the next call.
        int restored = 0;
        result = restoreRecordsOf(id, steps, &restored);
        if (result != ERROR_SUCCESS) {
            // Every file is back: the work folder holds nothing needed (the
            // work root goes when it is empty, after the loop).
            removeEntry(workFolderOf(id));
            keepJournal(id, result,
                        QStringLiteral("cannot restore the product records of the installation transaction %1, "
                                       "error %2")
                            .arg(id)
                            .arg(result));
            continue;
        }
        removeEntry(workFolderOf(id));
        const QString owner = process == thisProcess()
            ? QStringLiteral("this process, whose rollback had not ended")
            : QStringLiteral("process %1, which no longer runs").arg(process);
        report->append(QStringLiteral("rolled back the installation transaction %1 of %2: %3 steps undone, %4 product "
                                      "records restored")
                           .arg(id, owner)
                           .arg(undone)
                           .arg(restored));
    }

    {
        // This process's journals that were not kept again are done with.
        QMutexLocker lock(&g_ownMutex);
        g_kept.intersect(QSet<QString>(kept.cbegin(), kept.cend()));
    }

    // Work folders without a journal: the process ended before it wrote
    // one, or after it dropped it. Only the entries of a work root that is a
    // real folder in the drive go, and no link is followed.
    const QString root = workRoot();
    struct stat st {};
    if (::lstat(QFile::encodeName(root).constData(), &st) != 0)
        return failure;
    const QString drive = QFileInfo(systemRootPath(QStringLiteral("drive"))).canonicalFilePath();
    if (!S_ISDIR(st.st_mode) || !isBelow(resolvedPath(root), drive)) {
        report->append(QStringLiteral("the work root %1 is not a folder in the system root's drive; it is left as it is")
                           .arg(root));
        return failure == ERROR_SUCCESS ? long(ERROR_REGISTRY_CORRUPT) : failure;
    }
    const QStringList entries =
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : entries) {
        if (kept.contains(name) || folderOwnerRuns(name))
            continue;
        const QString path = root + QLatin1Char('/') + name;
        removeEntry(path);
        report->append(QStringLiteral("removed the work folder %1 of a process that no longer runs").arg(path));
    }
    QDir().rmdir(root);
    return failure;
}

} // namespace platform
