/*
 * Loads the per-hive JSON files of a registry folder into RegistryNode trees, and later renames
 * those files aside. hiveFiles picks the candidate names. read() parses each file into a Hive
 * whose root nodeFromJson fills recursively, with valueFromJson turning each value object into raw
 * registry bytes. The first file that cannot be opened or parsed stops read() with
 * ERROR_REGISTRY_CORRUPT and a text in m_problem. keepAside() drops the *.json.lock files and
 * moves every hive file to a .bak name that does not exist yet.
 */
#include "registryhiveimport.h"

#include "errors.h"
#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {
namespace {

// The hive files of a folder, by name: HKLM.json and HKCU-<user>.json.
QStringList hiveFiles(const QString &folder)
{
    QStringList files;
    // QDir::Name sorts by name, so the HKCU-… files come before HKLM.json ('C' sorts before 'L').
    const QStringList entries = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &file : entries) {
        // chopped(5) drops ".json", so "HKCU-x.json" gives "HKCU-x". The match is case-sensitive,
        // so "hklm.json" is skipped, while "HKCU-.json" passes with an empty user part.
        const QString hive = file.chopped(5);
        if (hive == QLatin1String("HKLM") || hive.startsWith(QLatin1String("HKCU-")))
            files << file;
    }
    return files;
}

// Produces little-endian UTF-16 code units without a BOM, two bytes per QChar: 'A' (0x0041) gives
// 41 00.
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
    // A numeric type is used as given, truncated toward zero by the cast.
    if (v.isDouble())
        return quint32(v.toDouble());
    static const struct
    {
        const char *name;
        quint32 type;
    } names[] = {{"REG_NONE", REG_NONE},   {"REG_SZ", REG_SZ},       {"REG_EXPAND_SZ", REG_EXPAND_SZ},
                 {"REG_BINARY", REG_BINARY}, {"REG_DWORD", REG_DWORD}, {"REG_MULTI_SZ", REG_MULTI_SZ}};
    // Names are matched case-sensitively. An unknown name, or a value that is neither number nor
    // string (toString gives an empty string), becomes REG_NONE.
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
    // The first key present wins: "text", then "dword", then "hex".
    if (o.contains(QStringLiteral("text"))) {
        QString s = o.value(QStringLiteral("text")).toString();
        // Only non-REG_MULTI_SZ text gets a terminating NUL unless "unterminated" is true: REG_SZ
        // "ab" becomes 61 00 62 00 00 00. REG_MULTI_SZ text must already hold its separators and
        // final terminators.
        if (value.type != REG_MULTI_SZ && !o.value(QStringLiteral("unterminated")).toBool())
            s.append(QChar(0));
        value.data = utf16Bytes(s);
    } else if (o.contains(QStringLiteral("dword"))) {
        value.data = regDwordData(quint32(o.value(QStringLiteral("dword")).toDouble()));
    } else {
        // An object with none of the three keys reads "hex" as an empty string and so gets empty
        // data.
        value.data = QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
    }
    return value;
}

void nodeFromJson(const QJsonObject &o, RegistryNode *node)
{
    // A missing "values" or "keys" array reads as empty. A value whose name valueIndex already
    // finds is dropped, so the first of duplicate names is kept.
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
        // A child with an empty name, a backslash (the path separator) or a name already present
        // is skipped with its whole subtree; duplicates are not merged. Recursion depth follows
        // the JSON nesting.
        if (childName.isEmpty() || childName.contains(QLatin1Char('\\')) || node->child(childName))
            continue;
        nodeFromJson(child, node->addChild(childName));
    }
}

} // namespace

RegistryHiveImport::RegistryHiveImport(const QString &folder)
    : m_folder(folder)
{
}

bool RegistryHiveImport::pending(const QString &folder)
{
    // Only the file names are checked; nothing is opened or parsed.
    return !hiveFiles(folder).isEmpty();
}

long RegistryHiveImport::read()
{
    // State is reset on each call. An early return leaves m_hives with the hives read before the
    // failing file.
    m_hives.clear();
    m_problem.clear();
    const QDir folder(m_folder);
    const QStringList files = hiveFiles(m_folder);
    for (const QString &file : files) {
        QFile in(folder.filePath(file));
        if (!in.open(QIODevice::ReadOnly)) {
            m_problem = QStringLiteral("the hive file %1 cannot be read").arg(in.fileName());
            return ERROR_REGISTRY_CORRUPT;
        }
        const QByteArray bytes = in.readAll();
        // An empty file produces no Hive entry at all, not an empty hive.
        if (bytes.isEmpty())
            continue; // an empty file holds no keys
        QJsonParseError parsed{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parsed);
        // A top-level array or scalar counts as damaged, as does a parse error.
        if (parsed.error != QJsonParseError::NoError || !doc.isObject()) {
            m_problem = QStringLiteral("the hive file %1 is damaged").arg(in.fileName());
            return ERROR_REGISTRY_CORRUPT;
        }
        // The hive is named after the file, not after the object's "name" member.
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
    // Removal results are not checked and add nothing to the answer.
    for (const QString &lock : locks)
        QFile::remove(folder.filePath(lock));
    const QStringList files = hiveFiles(m_folder);
    for (const QString &file : files) {
        const QString from = folder.filePath(file);
        QString to = from + QStringLiteral(".bak");
        // Tries .bak, then .bak2, .bak3, and so on: with HKLM.json.bak and HKLM.json.bak2 present,
        // the target is HKLM.json.bak3.
        for (int n = 2; QFileInfo::exists(to); ++n)
            to = from + QStringLiteral(".bak%1").arg(n);
        // A failed rename is recorded and the loop goes on with the next file.
        if (!QFile::rename(from, to))
            problems << QStringLiteral("cannot rename %1 to %2").arg(from, to);
    }
    return problems;
}

} // namespace platform
