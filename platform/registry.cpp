/*
 * Provides the process-wide Registry, which is a LinuxRegistry built on first use unless
 * setRegistry has installed a replacement. Also converts between Qt values and value data in the
 * Windows byte layout: strings as UTF-16LE with a two-byte null terminator, DWORDs as four
 * little-endian bytes, and string lists as a run of terminated strings closed by one extra null
 * unit.
 */
#include "registry.h"

#include "registry_linux.h"

#include <QtEndian>

#include <atomic>

namespace platform {
namespace {
// Read and written atomically without a lock, so a test can swap the replacement while other
// threads are calling registry().
std::atomic<Registry *> g_replacement{nullptr};
}

Registry *registry()
{
    if (Registry *replacement = g_replacement.load())
        return replacement;
    static LinuxRegistry standIn;
    return &standIn;
}

void setRegistry(Registry *replacement)
{
    g_replacement.store(replacement);
}

QByteArray regStringData(const QString &text)
{
    QByteArray data;
    data.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        // Each UTF-16 unit goes low byte first. For example, 'A' (0x0041) becomes bytes 41 00, so
        // "AB" with its terminator takes six bytes.
        data.append(char(c.unicode() & 0xFF));
        data.append(char(c.unicode() >> 8));
    }
    data.append('\0');
    data.append('\0');
    return data;
}

QString regStringFromData(const QByteArray &data)
{
    QString text;
    text.reserve(data.size() / 2);
    // Stops at the first null unit or at the end of the data; an odd trailing byte is ignored.
    for (int i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

QByteArray regDwordData(quint32 value)
{
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(value, data.data());
    return data;
}

bool regDwordFromData(const QByteArray &data, quint32 *value)
{
    if (data.size() != 4)
        return false;
    if (value)
        *value = qFromLittleEndian<quint32>(data.constData());
    return true;
}

QByteArray regMultiStringData(const QStringList &texts)
{
    QByteArray data;
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue; // an empty string would end the list early
        data += regStringData(text);
    }
    data.append('\0');
    data.append('\0');
    return data;
}

QStringList regMultiStringFromData(const QByteArray &data)
{
    QStringList texts;
    QString current;
    for (int i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8));
        if (unit == 0) {
            if (current.isEmpty())
                break;
            texts.append(current);
            current.clear();
        } else {
            current.append(QChar(unit));
        }
    }
    if (!current.isEmpty())
        texts.append(current);
    return texts;
}

} // namespace platform
