/*
 * Reads a small INI file from the system root and turns what it says about one product and one
 * operation into a script of result code, delay and messages. scriptFor reads the file with
 * readIni and merges the product's plain section with its operation section. It then reads the
 * result and delay keys and builds the ordered message list through messagesOf, which uses
 * messageKind for each entry's kind word. A missing or unreadable file gives the default script,
 * with no result, no delay and no messages.
 */
#include "platform/msi/msibehaviour.h"

#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/msi/windowsinstaller.h"

#include <QMap>

#include <algorithm>

namespace platform {
namespace {

using Section = QMap<QString, QString>; // lower-case key -> value

// Section names and keys are lower-cased, while values keep their case. Keys seen before any
// header go into the section named by the empty string. A repeated key keeps its last value.
QMap<QString, Section> readIni(const QString &path)
{
    QMap<QString, Section> sections;
    QByteArray bytes;
    if (!confined::readFile(path, &bytes, 1 << 20))
        return sections;
    QString current;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without '=', or one starting with '=', has no key and is skipped.
        if (eq <= 0)
            continue;
        sections[current].insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

// For an unknown word this returns false and leaves *type as it was.
bool messageKind(const QString &word, quint32 *type)
{
    static const QMap<QString, quint32> kinds = {
        {QStringLiteral("fatalexit"), INSTALLMESSAGE_FATALEXIT},
        {QStringLiteral("error"), INSTALLMESSAGE_ERROR},
        {QStringLiteral("warning"), INSTALLMESSAGE_WARNING},
        {QStringLiteral("user"), INSTALLMESSAGE_USER},
        {QStringLiteral("info"), INSTALLMESSAGE_INFO},
        {QStringLiteral("filesinuse"), INSTALLMESSAGE_FILESINUSE},
        {QStringLiteral("outofdiskspace"), INSTALLMESSAGE_OUTOFDISKSPACE},
        {QStringLiteral("rmfilesinuse"), INSTALLMESSAGE_RMFILESINUSE},
    };
    const auto it = kinds.constFind(word.trimmed().toLower());
    if (it == kinds.constEnd())
        return false;
    *type = it.value();
    return true;
}

// "message<n>" keys in the order of n.
QList<MsiScriptedMessage> messagesOf(const Section &section)
{
    QMap<int, MsiScriptedMessage> ordered;
    for (auto it = section.constBegin(); it != section.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("message")))
            continue;
        bool numbered = false;
        // mid(7) skips "message", so "message3" gives n = 3. A key such as "messagex" fails toInt
        // and is skipped.
        const int n = it.key().mid(7).toInt(&numbered);
        const QStringList parts = it.value().split(QLatin1Char(';'));
        if (!numbered || parts.size() < 3)
            continue;
        MsiScriptedMessage message;
        bool flagsOk = false;
        // Base 0 takes "0x15" as hex (21) and "21" as decimal.
        const quint32 flags = parts.at(1).trimmed().toUInt(&flagsOk, 0);
        if (!messageKind(parts.at(0), &message.type) || !flagsOk)
            continue;
        // The mask keeps the flags out of the top byte, so they cannot change the kind.
        message.type |= flags & 0x00FFFFFFu;
        // Everything from the third field on is the text, so "error;0x15;a;b" gives the text
        // "a;b".
        message.text = it.value().section(QLatin1Char(';'), 2);
        ordered.insert(n, message);
    }
    // Values come back in ascending n, so message10 follows message2 even though it sorts before
    // it as text.
    return ordered.values();
}

} // namespace

MsiBehaviourScript MsiBehaviour::scriptFor(const QString &productCode, const QString &operation)
{
    MsiBehaviourScript script;
    const QMap<QString, Section> ini = readIni(systemRootPath(QStringLiteral("msi-behaviour.ini")));
    if (ini.isEmpty())
        return script;
    Section merged = ini.value(productCode.toLower());
    // The operation section's keys overwrite the plain section's keys of the same name.
    const Section specific = ini.value(productCode.toLower() + QLatin1Char('.') + operation.toLower());
    for (auto it = specific.constBegin(); it != specific.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    // A message list of the operation's own section replaces the plain one.
    if (!messagesOf(specific).isEmpty()) {
        // This runs only when the operation section has at least one valid message. If all of its
        // message keys are malformed, the plain list stays.
        for (auto it = merged.begin(); it != merged.end();) {
            if (it.key().startsWith(QLatin1String("message")) && !specific.contains(it.key()))
                it = merged.erase(it);
            else
                ++it;
        }
    }

    bool ok = false;
    // A missing or non-numeric result leaves hasResult false.
    const long result = merged.value(QStringLiteral("result")).toLong(&ok);
    if (ok) {
        script.hasResult = true;
        script.result = result;
    }
    // A missing, non-numeric or negative delay becomes 0.
    script.delayMs = std::max(0, merged.value(QStringLiteral("delay")).toInt());
    script.messages = messagesOf(merged);
    return script;
}

} // namespace platform
