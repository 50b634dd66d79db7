#include "platform/registry/registryhiveimport.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>


namespace platform {
namespace {

bool isHiveFile(const QString &file)
{
    if (!file.endsWith(QLatin1String(".json")))
        return false;
    const QString hive = file.chopped(5);
    return hive == QLatin1String("HKLM") || hive.startsWith(QLatin1String("HKCU-"));
}

// The hive files of a folder, by name: HKLM.json and HKCU-<user>.json,
// whatever kind of entry stands there. ERROR_SUCCESS (no files when the
// folder does not exist), or the error that keeps the folder from being
// listed, with errorText set.
long hiveFiles(const QString &folder, QStringList *files, QString *errorText)
{
    files->clear();
    QList<confined::Entry> entries;
    if (!confined::list(folder, &entries)) {
        const int error = errno;
        if (error == ENOENT)
            return ERROR_SUCCESS;
        *errorText = QString::fromLocal8Bit(std::strerror(error));
        return registryFileError(error);
    }
    for (const confined::Entry &entry : std::as_const(entries)) {
        if (isHiveFile(entry.name))
            files->append(entry.name);
    }
    return ERROR_SUCCESS;
}

// The most a hive file of an older build may hold. Those builds kept every
// hive whole in memory and wrote it whole on every change: the machine's
// hive, with every product's records and the rollback journal, stays well
// below a few MiB. The bound leaves room for many times that, and keeps what
// one import holds at once (the text, its parsed form and the tree) to a
// few hundred MiB at most.
constexpr qint64 kHiveMaxBytes = 64 * 1024 * 1024;

// The whole of a hive file, a plain file opened without following a link
// or waiting: ERROR_SUCCESS, ERROR_REGISTRY_CORRUPT for anything else at
// its name (a link, a fifo, a folder) and for a file beyond kHiveMaxBytes
// (told before anything is read), or the error that kept it from being
// read; errorText says why.
long readWhole(const QString &path, QByteArray *bytes, QString *errorText)
{
    bytes->clear();
    if (confined::readFile(path, bytes, kHiveMaxBytes))
        return ERROR_SUCCESS;
    const int error = errno;
    bytes->clear();
    switch (error) {
    case EFBIG:
        *errorText = QStringLiteral("it is larger than the %1 MiB a hive file holds")
                         .arg(kHiveMaxBytes / (1024 * 1024));
        return ERROR_REGISTRY_CORRUPT;
    case ELOOP:
        *errorText = QStringLiteral("a symbolic link stands in its place");
        return ERROR_REGISTRY_CORRUPT;
    case EISDIR:
        *errorText = QStringLiteral("a folder stands in its place");
        return ERROR_REGISTRY_CORRUPT;
    case EINVAL:
        *errorText = QStringLiteral("it is not a plain file");
        return ERROR_REGISTRY_CORRUPT;
    default:
        *errorText = QString::fromLocal8Bit(std::strerror(error));
        return registryFileError(error);
    }
}

QByteArray utf16Bytes(const QString &text)
{
    QByteArray data;
    data.reserve(text.size() * 2);
    for (QChar c : text) {
        data.append(char(c.unicode() & 0xFF));
        data.append(char(c.unicode() >> 8));
    }
    return data;
}

quint32 typeFromJson(const QJsonValue &v)
{
    if (v.isDouble())
        return quint32(v.toDouble());
    static const struct
    {
        const char *name;
        quint32 type;
    } names[] = {{"REG_NONE", REG_NONE},   {"REG_SZ", REG_SZ},       {"REG_EXPAND_SZ", REG_EXPAND_SZ},
                 {"REG_BINARY", REG_BINARY}, {"REG_DWORD", REG_DWORD}, {"REG_MULTI_SZ", REG_MULTI_SZ}};
    const QString name = v.toString();
    for (const auto &entry : names) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return REG_NONE;
}

RegistryNode::Value valueFromJson(const QJsonObject &o)
{
    RegistryNode::Value value;
    value.name = o.value(QStringLiteral("name")).toString();
    value.type = typeFromJson(o.value(QStringLiteral("type")));
    if (o.contains(QStringLiteral("text"))) {
        QString s = o.value(QStringLiteral("text")).toString();
        if (value.type != REG_MULTI_SZ && !o.value(QStringLiteral("unterminated")).toBool())
            s.append(QChar(0));
        value.data = utf16Bytes(s);
    } else if (o.contains(QStringLiteral("dword"))) {
        value.data = regDwordData(quint32(o.value(QStringLiteral("dword")).toDouble()));
    } else {
        value.data = QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
    }
    return value;
}

void nodeFromJson(const QJsonObject &o, RegistryNode *node)
{
    const QJsonArray values = o.value(QStringLiteral("values")).toArray();
    for (const QJsonValue &v : values) {
        RegistryNode::Value value = valueFromJson(v.toObject());
        if (node->valueIndex(value.name) < 0)
            node->appendValue(value);
    }
    const QJsonArray keys = o.value(QStringLiteral("keys")).toArray();
    for (const QJsonValue &k : keys) {
        const QJsonObject child = k.toObject();
        const QString childName = child.value(QStringLiteral("name")).toString();
        if (childName.isEmpty() || childName.contains(QLatin1Char('\\')) || node->child(childName))
            continue;
        nodeFromJson(child, node->addChild(childName));
    }
}

} // namespace

long registryFileError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

RegistryHiveImport::RegistryHiveImport(const QString &folder)
    : m_folder(folder)
{
}

long RegistryHiveImport::listHiveFiles(QStringList *files)
{
    QString errorText;
    const long listed = hiveFiles(m_folder, files, &errorText);
    if (listed != ERROR_SUCCESS)
        m_problem = QStringLiteral("the registry folder %1 cannot be read: %2").arg(m_folder, errorText);
    return listed;
}

long RegistryHiveImport::scan(bool *found)
{
    QStringList files;
    const long listed = listHiveFiles(&files);
    *found = !files.isEmpty();
    return listed;
}

long RegistryHiveImport::read()
{
    m_hives.clear();
    m_problem.clear();
    const QDir folder(m_folder);
    QStringList files;
    const long listed = listHiveFiles(&files);
    if (listed != ERROR_SUCCESS)
        return listed;
    for (const QString &file : std::as_const(files)) {
        const QString path = folder.filePath(file);
        QByteArray bytes;
        QString errorText;
        const long read = readWhole(path, &bytes, &errorText);
        if (read != ERROR_SUCCESS) {
            m_hives.clear();
            m_problem = QStringLiteral("the hive file %1 cannot be read: %2").arg(path, errorText);
            return read;
        }
        // The older builds wrote every hive file whole (a new file renamed
        // over the old one): an empty one is no hive, but damage.
        QJsonParseError parsed{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parsed);
        if (bytes.isEmpty() || parsed.error != QJsonParseError::NoError || !doc.isObject()) {
            m_hives.clear();
            m_problem = QStringLiteral("the hive file %1 is damaged").arg(path);
            return ERROR_REGISTRY_CORRUPT;
        }
        Hive hive{file.chopped(5), std::make_unique<RegistryNode>()};
        nodeFromJson(doc.object(), hive.root.get());
        m_hives.push_back(std::move(hive));
    }
    return ERROR_SUCCESS;
}

QStringList RegistryHiveImport::keepAside()
{
    QStringList problems;
    const QDir folder(m_folder);
    QList<confined::Entry> entries;
    if (!confined::list(m_folder, &entries)) {
        problems << QStringLiteral("the registry folder %1 cannot be read: %2")
                        .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
        return problems;
    }
    for (const confined::Entry &entry : std::as_const(entries)) {
        const QString from = folder.filePath(entry.name);
        // The older build's lock files hold nothing.
        if (entry.name.endsWith(QLatin1String(".json.lock")) && entry.isFile()) {
            confined::removeFile(from);
            continue;
        }
        if (!isHiveFile(entry.name))
            continue;
        // Set aside by a rename that replaces nothing (a link standing at
        // a name is taken, and never written through): the next free name.
        QString to = from + QStringLiteral(".bak");
        bool renamed = confined::rename(from, to, false);
        for (int n = 2; !renamed && errno == EEXIST && n < 100; ++n) {
            to = from + QStringLiteral(".bak%1").arg(n);
            renamed = confined::rename(from, to, false);
        }
        if (!renamed)
            problems << QStringLiteral("cannot rename %1 to %2: %3")
                            .arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return problems;
}

} // namespace platform
