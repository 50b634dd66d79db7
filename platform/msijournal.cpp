#include "msijournal.h"

#include "errors.h"
#include "sysroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>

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

// Work folders are named "<pid>-<start>-<n>" after their process.
bool folderOwnerRuns(const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('-'));
    return parts.size() == 3 && processRuns(parts.at(0) + QLatin1Char(' ') + parts.at(1));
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

QByteArray stepsToJson(const QList<MsiJournalStep> &steps)
{
    QJsonArray array;
    for (const MsiJournalStep &step : steps) {
        QJsonObject o{{QStringLiteral("kind"), QLatin1String(kindName(step.kind))}};
        if (step.kind == MsiJournalStep::Product) {
            o.insert(QStringLiteral("productCode"), step.productCode);
            if (step.hadRecord)
                o.insert(QStringLiteral("record"), recordToJson(step.record));
        } else {
            o.insert(QStringLiteral("path"), step.path);
        }
        if (step.kind == MsiJournalStep::File) {
            o.insert(QStringLiteral("backup"), step.backup);
            o.insert(QStringLiteral("created"), step.created);
        }
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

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
        for (MsiJournalStep::Kind k : {MsiJournalStep::File, MsiJournalStep::CreatedFolder,
                                       MsiJournalStep::RemovedFolder, MsiJournalStep::Product}) {
            if (kind == QLatin1String(kindName(k)))
                step.kind = k;
        }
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

bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString readString(RegKey key, const QString &name)
{
    QByteArray data;
    quint32 type = REG_NONE;
    if (registry()->RegQueryValueEx(key, name, &type, &data) != ERROR_SUCCESS || type != REG_SZ)
        return QString();
    return regStringFromData(data);
}

} // namespace

MsiJournal::MsiJournal()
{
    const qint64 pid = ::getpid();
    m_id = QStringLiteral("%1-%2-%3").arg(pid).arg(processStart(pid)).arg(++g_transactionCount);
}

MsiJournal::~MsiJournal()
{
    finish();
}

QString MsiJournal::folder()
{
    if (m_folder.isEmpty()) {
        const QString path = workRoot() + QLatin1Char('/') + m_id;
        if (QDir().mkpath(path))
            m_folder = path;
    }
    return m_folder;
}

long MsiJournal::begin(const QList<MsiJournalStep> &steps)
{
    // One transaction: the journal is whole or not there.
    RegTransaction transaction = 0;
    long result = registry()->CreateTransaction(&transaction);
    if (result != ERROR_SUCCESS)
        return result;
    {
        RegKeyHolder key;
        result = registry()->RegCreateKeyTransacted(HKEY_LOCAL_MACHINE, kJournalKey + QLatin1Char('\\') + m_id,
                                                    KEY_ALL_ACCESS, transaction, key.out());
        const std::pair<QString, QByteArray> values[] = {
            {kProcess, regStringData(thisProcess())},
            {kFolder, regStringData(folder())},
        };
        for (const auto &[name, data] : values) {
            if (result == ERROR_SUCCESS)
                result = registry()->RegSetValueEx(key.get(), name, REG_SZ, data);
        }
        if (result == ERROR_SUCCESS)
            result = registry()->RegSetValueEx(key.get(), kSteps, REG_BINARY, stepsToJson(steps));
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
    if (!m_journalWritten)
        return ERROR_SUCCESS;
    const long result = registry()->RegDeleteTree(machine, kJournalKey + QLatin1Char('\\') + m_id);
    return result == ERROR_FILE_NOT_FOUND ? long(ERROR_SUCCESS) : result;
}

long MsiJournal::reopen()
{
    if (m_journalWritten || m_steps.isEmpty())
        return ERROR_SUCCESS;
    return begin(m_steps);
}

void MsiJournal::finish()
{
    // The work folder goes first: a journal without its folder is finished
    // by the next recovery, a folder without its journal is only removed.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
    if (m_journalWritten && MsiProductStore::update({}, {}, [this](RegKey machine) { return dropIn(machine); })
            == ERROR_SUCCESS)
        m_journalWritten = false;
    QDir().rmdir(workRoot());
}

bool MsiJournal::undo(const MsiJournalStep &step)
{
    const QByteArray path = QFile::encodeName(step.path);
    switch (step.kind) {
    case MsiJournalStep::File:
        // What stood at the path is either still there (the step did not
        // get to it) or in the backup: renames move it whole.
        if (!step.backup.isEmpty() && exists(step.backup)) {
            ::unlink(path.constData());
            return ::rename(QFile::encodeName(step.backup).constData(), path.constData()) == 0;
        }
        if (step.created && exists(step.path))
            return ::unlink(path.constData()) == 0;
        return true;
    case MsiJournalStep::CreatedFolder:
        // A folder that holds something now is not only the transaction's.
        if (QFileInfo(step.path).isDir())
            ::rmdir(path.constData());
        return true;
    case MsiJournalStep::RemovedFolder:
        if (!exists(step.path))
            return QDir().mkdir(step.path);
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
    for (const QString &id : std::as_const(ids)) {
        RegKeyHolder key;
        long result = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kJournalKey + QLatin1Char('\\') + id, KEY_READ,
                                               key.out());
        if (result != ERROR_SUCCESS)
            return result;
        const QString process = readString(key.get(), kProcess);
        if (processRuns(process)) {
            kept << id;
            continue;
        }
        const QString folder = readString(key.get(), kFolder);
        QByteArray json;
        quint32 type = 0;
        QList<MsiJournalStep> steps;
        result = registry()->RegQueryValueEx(key.get(), kSteps, &type, &json);
        if (result == ERROR_SUCCESS && (type != REG_BINARY || !stepsFromJson(json, &steps)))
            result = ERROR_REGISTRY_CORRUPT;
        if (result != ERROR_SUCCESS) {
            // Steps that cannot be read cannot be undone: the journal and
            // the files it moved aside stay for a later try.
            report->append(QStringLiteral("cannot read the steps of the installation transaction %1, error %2")
                               .arg(id)
                               .arg(result));
            if (failure == ERROR_SUCCESS)
                failure = result;
            kept << id;
            continue;
        }
        QStringList removed;
        std::vector<const MsiJournalStep *> restored;
        int undone = 0;
        int failed = 0;
        for (qsizetype i = steps.size() - 1; i >= 0; --i) {
            const MsiJournalStep &step = steps.at(i);
            if (step.kind == MsiJournalStep::Product) {
                if (step.hadRecord)
                    restored.push_back(&step);
                else
                    removed << step.productCode;
                continue;
            }
            if (undo(step))
                ++undone;
            else
                ++failed;
        }
        // The product records as they were and the journal's end, in one
        // registry write: a failure leaves the journal for the next call.
        const QString journalKey = kJournalKey + QLatin1Char('\\') + id;
        QList<MsiProductRecord> records;
        for (const MsiJournalStep *step : restored)
            records << step->record;
        result = MsiProductStore::update(removed, records, [&journalKey](RegKey machine) {
            const long deleted = registry()->RegDeleteTree(machine, journalKey);
            return deleted == ERROR_FILE_NOT_FOUND ? long(ERROR_SUCCESS) : deleted;
        });
        if (result != ERROR_SUCCESS) {
            if (failure == ERROR_SUCCESS)
                failure = result;
            kept << id;
            continue;
        }
        if (!folder.isEmpty() && QFileInfo(folder).fileName() == id)
            QDir(folder).removeRecursively();
        report->append(QStringLiteral("rolled back the installation transaction %1 of process %2, which no longer "
                                      "runs: %3 steps undone, %4 failed, %5 product records restored")
                           .arg(id, process)
                           .arg(undone)
                           .arg(failed)
                           .arg(qsizetype(restored.size()) + removed.size()));
    }

    // Work folders without a journal: the process ended before it wrote
    // one, or after it dropped it.
    const QDir root(workRoot());
    const QStringList folders =
        root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : folders) {
        if (kept.contains(name) || folderOwnerRuns(name))
            continue;
        const QString path = root.filePath(name);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        report->append(QStringLiteral("removed the work folder %1 of a process that no longer runs").arg(path));
    }
    QDir().rmdir(workRoot());
    return failure;
}

} // namespace platform
