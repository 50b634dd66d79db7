/*
 * Records an installation transaction's steps in a registry journal so that an interrupted install
 * can later be rolled back. MsiJournal takes an id unique to the process and the transaction, and
 * begin writes the steps under that id in one registry transaction, as hand-built JSON with paths
 * in drive-letter form. finish drops the journal and then the work folders. rollBack undoes the
 * steps through rollBackSteps. A failed rollBack, keep, or the destructor of a journal still
 * written moves the id from the mutex-guarded live set to the kept set. stepsFromJson reads stored
 * steps back.
 */
#include "platform/msi/msijournal.h"

#include "platform/gate/confined.h"
#include "platform/errors.h"
#include "platform/msi/msijournal_p.h"
#include "platform/msi/msilog.h"
#include "platform/gate/sysroot.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace msijournal {

const QString kJournalKey = QStringLiteral("SOFTWARE\\WindowsInstallerStandIn\\Journal");
const QString kProcess = QStringLiteral("Process");
const QString kFolder = QStringLiteral("Folder");
const QString kSteps = QStringLiteral("Steps");

namespace {

// Counts MsiJournal objects made in this process, so two transactions of one process get different
// ids.
std::atomic<int> g_transactionCount{0};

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
    const qsizetype closing = line.lastIndexOf(')');
    if (closing < 0)
        return 0;
    // Skipping ") " makes fields[0] the state, field 3, so field 22 sits at index 22 - 3 = 19.
    const QList<QByteArray> fields = line.mid(closing + 2).split(' ');
    // A short or garbled line gives 0, the same as a missing process.
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

} // namespace

// Gives "pid start", e.g. "4242 123456"; begin stores it as the Process value and the constructor
// builds the id from it.
QString thisProcess()
{
    const qint64 pid = ::getpid();
    return QStringLiteral("%1 %2").arg(pid).arg(processStart(pid));
}

namespace {

// Appends text to json as a JSON string: quoted, with quotation marks,
// backslashes and control characters escaped, the rest as UTF-8 (what
// QJsonDocument reads back).
void appendString(QByteArray &json, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    json += '"';
    const QByteArray utf8 = text.toUtf8();
    const char *const data = utf8.constData();
    qsizetype plain = 0; // where the bytes not yet appended start
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        // Bytes of multibyte UTF-8 characters are all 0x80 or above, so they are copied unchanged
        // in runs with the plain ASCII.
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        json.append(data + plain, i - plain);
        plain = i + 1;
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += char(byte);
        } else {
            json += "\\u00";
            json += hex[byte >> 4];
            json += hex[byte & 0xF];
        }
    }
    json.append(data + plain, utf8.size() - plain);
    json += '"';
}

void appendStrings(QByteArray &json, const QStringList &list)
{
    json += '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            json += ',';
        appendString(json, list.at(i));
    }
    json += ']';
}

// Appends "name": to json, after a comma unless it opens its object.
void appendName(QByteArray &json, const char *name)
{
    // Each object is opened with '{' before its first appendName, so only the first member goes
    // without a comma.
    if (!json.endsWith('{'))
        json += ',';
    json += '"';
    json += name;
    json += "\":";
}

// Appends "name": and map as a JSON object, each value by appendValue.
template<typename Map, typename AppendValue>
void appendObject(QByteArray &json, const char *name, const Map &map, AppendValue appendValue)
{
    appendName(json, name);
    json += '{';
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it != map.constBegin())
            json += ',';
        appendString(json, it.key());
        json += ':';
        appendValue(json, it.value());
    }
    json += '}';
}

// The record as a JSON object, written as it goes: the journal of a product
// of thousands of files holds its record whole, and an object built key by
// key costs time that grows with the square of its keys.
void appendRecord(QByteArray &json, const MsiProductRecord &r)
{
    json += '{';
    // Each table entry pairs a journal name with a member pointer; recordFromJson reads back
    // through the same tables, so names written and read cannot drift apart.
    for (const auto &text : kMsiRecordTexts) {
        appendName(json, text.journalName);
        appendString(json, r.*text.field);
    }
    for (const auto &list : kMsiRecordLists) {
        appendName(json, list.journalName);
        appendStrings(json, r.*list.field);
    }
    appendObject(json, "components", r.components,
                 [](QByteArray &out, const QString &keyPath) { appendString(out, keyPath); });
    // appendStrings serves as the value writer here because each component maps to a list of file
    // names.
    appendObject(json, "componentFiles", r.componentFiles, appendStrings);
    json += '}';
}

QStringList stringList(const QJsonValue &value)
{
    QStringList list;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array)
        list << item.toString();
    return list;
}

// Keys that are missing come back as empty strings, lists or maps, because converting an undefined
// JSON value gives an empty result.
MsiProductRecord recordFromJson(const QJsonObject &o)
{
    MsiProductRecord r;
    for (const auto &text : kMsiRecordTexts)
        r.*text.field = o.value(QLatin1String(text.journalName)).toString();
    for (const auto &list : kMsiRecordLists)
        r.*list.field = stringList(o.value(QLatin1String(list.journalName)));
    const QJsonObject components = o.value(QStringLiteral("components")).toObject();
    for (auto it = components.constBegin(); it != components.constEnd(); ++it)
        r.components.insert(it.key(), it.value().toString());
    const QJsonObject componentFiles = o.value(QStringLiteral("componentFiles")).toObject();
    for (auto it = componentFiles.constBegin(); it != componentFiles.constEnd(); ++it)
        r.componentFiles.insert(it.key(), stringList(it.value()));
    return r;
}

// stepsFromJson recognises kinds only by these names, so each must stay distinct. A value outside
// the enum falls through to "file".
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
    QByteArray out;
    out.reserve(steps.size() * 160);
    out += '[';
    for (const MsiJournalStep &step : steps) {
        // A size above 1 means something already follows the opening '[', so a separator is
        // needed.
        if (out.size() > 1)
            out += ',';
        out += '{';
        appendName(out, "kind");
        out += '"';
        out += kindName(step.kind); // a name of plain letters
        out += '"';
        if (step.kind == MsiJournalStep::Product) {
            appendName(out, "productCode");
            appendString(out, step.productCode);
            if (step.hadRecord) {
                MsiProductRecord stored;
                // toStored converts the record for storage and may refuse it, having already set
                // *refused.
                if (!MsiProductStore::toStored(step.record, &stored, refused))
                    return false;
                appendName(out, "record");
                appendRecord(out, stored);
            }
        } else {
            const QString path = toDrivePath(step.path);
            if (path.isEmpty()) {
                *refused = step.path;
                return false;
            }
            appendName(out, "path");
            appendString(out, path);
        }
        if (step.kind == MsiJournalStep::File) {
            // An empty backup means there is none and is stored empty. A non-empty backup that
            // toDrivePath turns into an empty string lies off the drive and is refused.
            const QString backup = step.backup.isEmpty() ? QString() : toDrivePath(step.backup);
            if (backup.isEmpty() != step.backup.isEmpty()) {
                *refused = step.backup;
                return false;
            }
            appendName(out, "backup");
            appendString(out, backup);
            appendName(out, "created");
            out += step.created ? "true" : "false";
        }
        out += '}';
    }
    out += ']';
    *json = std::move(out);
    return true;
}

} // namespace

// One unknown kind, or an element that is not an object and so has no kind, rejects the whole
// journal. Steps read before that remain appended to *steps, which is never cleared. Paths come
// back in the stored drive-letter form.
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
        // stepsToJson writes "record" only for steps that had one, so the key's presence restores
        // hadRecord.
        step.hadRecord = o.contains(QStringLiteral("record"));
        if (step.hadRecord)
            step.record = recordFromJson(o.value(QStringLiteral("record")).toObject());
        steps->append(step);
    }
    return true;
}


QString journalKey(const QString &id)
{
    return kJournalKey + QLatin1Char('\\') + id;
}

long deleteJournal(RegKey machine, const QString &id)
{
    const long deleted = registry()->RegDeleteTree(machine, journalKey(id));
    // A journal that is already gone counts as deleted, so deleting it twice is harmless.
    return deleted == ERROR_FILE_NOT_FOUND ? long(ERROR_SUCCESS) : deleted;
}

QString workFolderOf(const QString &id)
{
    return systemRootPath(QStringLiteral("drive/Config.Msi/")) + id;
}

void removeWorkFolders(const QStringList &folders)
{
    for (const QString &folder : folders) {
        confined::removeTree(folder);
        confined::removeFolder(QFileInfo(folder).path()); // Config.Msi, once empty
    }
}

namespace {

// Transactions of calls that run in this process, and those this process
// kept after a rollback that could not put everything back.
QMutex g_ownMutex;
QSet<QString> g_live;
QSet<QString> g_kept;

} // namespace

bool isLive(const QString &id)
{
    QMutexLocker lock(&g_ownMutex);
    return g_live.contains(id);
}

QSet<QString> keptIds()
{
    QMutexLocker lock(&g_ownMutex);
    return g_kept;
}

void setKeptIds(const QSet<QString> &ids)
{
    QMutexLocker lock(&g_ownMutex);
    g_kept = ids;
}

// A Product step holding a record restores that record. A step without one removes the product
// code. *restored counts both kinds. The journal's deletion is handed to MsiProductStore::update
// as a callback that takes the machine key.
long restoreRecordsOf(const QString &id, const QList<MsiJournalStep> &steps, int *restored)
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

} // namespace msijournal

using namespace msijournal;

MsiJournal::MsiJournal()
{
    // Spaces become dashes and the counter is added, e.g. "4242-123456-3". The result is used as
    // both the registry subkey name and the work folder name.
    m_id = thisProcess().replace(QLatin1Char(' '), QLatin1Char('-'))
        + QStringLiteral("-%1").arg(++g_transactionCount);
    QMutexLocker lock(&g_ownMutex);
    g_live.insert(m_id);
}

MsiJournal::~MsiJournal()
{
    // A transaction that neither committed nor rolled back is left for the
    // recovery, which rolls it back.
    if (m_journalWritten)
        keep();
    else
        finish();
}

// Made on first use. If makeFolders fails the result is empty, and the next call tries again.
QString MsiJournal::folder()
{
    if (m_folder.isEmpty()) {
        const QString path = workFolderOf(m_id);
        if (confined::makeFolders(path))
            m_folder = path;
    }
    return m_folder;
}

// Folders are cached per parent directory, so files in one directory share one backup folder. The
// main folder is made first, and if that fails nothing is returned. Other folders are remembered
// so that finish removes them. *closed is cleared here and may be filled by workFolderFor.
QString MsiJournal::backupFolderFor(const QString &path, QString *closed)
{
    if (closed)
        closed->clear();
    const QString parent = QFileInfo(path).path();
    auto known = m_backupFolder.constFind(parent);
    if (known != m_backupFolder.constEnd())
        return known.value();
    const QString main = folder();
    if (main.isEmpty())
        return QString();
    QString work = confined::workFolderFor(path, m_id, closed);
    if (work.isEmpty())
        return QString();
    if (work != main && !m_otherFolders.contains(work))
        m_otherFolders.append(work);
    m_backupFolder.insert(parent, work);
    return work;
}

// The main folder is listed first, ahead of the others.
QStringList MsiJournal::workFolders() const
{
    QStringList folders = m_otherFolders;
    if (!m_folder.isEmpty())
        folders.prepend(m_folder);
    return folders;
}

MsiJournalStep MsiJournal::fileStep(const QString &path, const QString &backup, bool created)
{
    MsiJournalStep step;
    step.kind = MsiJournalStep::File;
    step.path = path;
    step.backup = backup;
    step.created = created;
    return step;
}

// If the work folder or any step cannot be named in drive-letter form, this returns
// ERROR_BAD_PATHNAME before the registry is touched.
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
        // Each write runs only while every earlier step has succeeded, so the first error is the
        // one returned.
        for (const auto &[name, data] : values) {
            if (result == ERROR_SUCCESS)
                result = registry()->RegSetValueEx(key.get(), name, REG_SZ, data);
        }
        if (result == ERROR_SUCCESS)
            result = registry()->RegSetValueEx(key.get(), kSteps, REG_BINARY, json);
    }
    if (result == ERROR_SUCCESS)
        result = registry()->CommitTransaction(transaction);
    // The transaction handle is closed whether or not the commit happened.
    registry()->CloseTransaction(transaction);
    // m_steps is kept even when writing fails, so reopen can try again with the same steps.
    m_journalWritten = result == ERROR_SUCCESS;
    m_steps = steps;
    return result;
}

// With no journal written there is nothing to delete, which counts as success.
long MsiJournal::dropIn(RegKey machine) const
{
    return m_journalWritten ? deleteJournal(machine, m_id) : long(ERROR_SUCCESS);
}

// Writes the journal again from the steps of the last begin, once it has been dropped. It does
// nothing while a journal is still written or when begin never ran.
long MsiJournal::reopen()
{
    if (m_journalWritten || m_steps.isEmpty())
        return ERROR_SUCCESS;
    return begin(m_steps);
}

// On success the journal flag and folder lists are cleared first, so finish neither drops the
// journal nor removes folders; it only marks the transaction done and leaves the live set. On
// failure the id moves to the kept set instead.
long MsiJournal::rollBack(const std::function<void()> &progress, QString *why, QString *blocked)
{
    const long result = rollBackSteps(m_id, m_steps, progress, why, nullptr, nullptr, blocked);
    if (result == ERROR_SUCCESS) {
        m_journalWritten = false;
        m_folder.clear();
        m_otherFolders.clear();
        finish();
        return ERROR_SUCCESS;
    }
    m_done = true;
    QMutexLocker lock(&g_ownMutex);
    g_live.remove(m_id);
    g_kept.insert(m_id);
    return result;
}

// If dropping the journal fails, the error is returned with m_done still false and the folders
// still listed, so finish can be called again.
long MsiJournal::finish()
{
    if (m_done)
        return ERROR_SUCCESS;
    // The journal goes first: work folders without their journal are only
    // removed by the next recovery, a journal is rolled back.
    if (m_journalWritten) {
        const long dropped = MsiProductStore::update({}, {}, [this](RegKey machine) { return dropIn(machine); });
        if (dropped != ERROR_SUCCESS)
            return dropped;
        m_journalWritten = false;
    }
    // The others first: they hold nothing once the main one goes.
    removeWorkFolders(m_otherFolders);
    // The main folder is removed last and only if folder() ever created it.
    if (!m_folder.isEmpty())
        removeWorkFolders({m_folder});
    m_folder.clear();
    m_otherFolders.clear();
    m_done = true;
    QMutexLocker lock(&g_ownMutex);
    g_live.remove(m_id);
    return ERROR_SUCCESS;
}

// A transaction with no journal has nothing to recover, so it is finished instead of kept.
void MsiJournal::keep()
{
    if (m_done)
        return;
    if (!m_journalWritten) {
        finish();
        return;
    }
    m_done = true;
    QMutexLocker lock(&g_ownMutex);
    g_live.remove(m_id);
    g_kept.insert(m_id);
}

} // namespace platform
