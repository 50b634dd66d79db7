#include "platform/registry/registryhiveimport.h"

#include "platform/errors.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

bool isHiveFile(const QString &file)
{
    if (!file.endsWith(QLatin1String(".json")))
        return false;
    const QString hive = file.chopped(5);
    return hive == QLatin1String("HKLM") || hive.startsWith(QLatin1String("HKCU-"));
}

// The hive files of a folder, by name: HKLM.json and HKCU-<user>.json.
// ERROR_SUCCESS (no files when the folder does not exist), or the error
// that keeps the folder from being listed, with errorText set.
long hiveFiles(const QString &folder, QStringList *files, QString *errorText)
{
    files->clear();
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        const int error = errno;
        if (error == ENOENT)
            return ERROR_SUCCESS;
        *errorText = QString::fromLocal8Bit(std::strerror(error));
        return registryFileError(error);
    }
    for (;;) {
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const QString name = QFile::decodeName(entry->d_name);
        if (isHiveFile(name))
            files->append(name);
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        files->clear();
        *errorText = QString::fromLocal8Bit(std::strerror(error));
        return registryFileError(error);
    }
    files->sort();
    return ERROR_SUCCESS;
}

// The whole of a file: ERROR_SUCCESS, or the error that kept it from being
// read, with errorText set.
long readWhole(const QString &path, QByteArray *bytes, QString *errorText)
{
    bytes->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int error = 0;
    if (fd < 0) {
        error = errno;
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                bytes->append(buffer, qsizetype(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                error = errno;
                break;
            }
        }
        ::close(fd);
    }
    if (error == 0)
        return ERROR_SUCCESS;
    bytes->clear();
    *errorText = QString::fromLocal8Bit(std::strerror(error));
    return registryFileError(error);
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
            node->values.append(value);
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
    // The older build's lock files hold nothing.
    const QStringList locks = folder.entryList({QStringLiteral("*.json.lock")}, QDir::Files);
    for (const QString &lock : locks)
        QFile::remove(folder.filePath(lock));
    QStringList files;
    QString errorText;
    if (hiveFiles(m_folder, &files, &errorText) != ERROR_SUCCESS)
        problems << QStringLiteral("the registry folder %1 cannot be read: %2").arg(m_folder, errorText);
    for (const QString &file : std::as_const(files)) {
        const QString from = folder.filePath(file);
        QString to = from + QStringLiteral(".bak");
        for (int n = 2; QFileInfo::exists(to); ++n)
            to = from + QStringLiteral(".bak%1").arg(n);
        if (!QFile::rename(from, to))
            problems << QStringLiteral("cannot rename %1 to %2").arg(from, to);
    }
    return problems;
}

} // namespace platform
