/*
 * Supplies the default bulk methods of Registry as loops over the single-value calls, and reaches
 * the process-wide registry through a ProcessWide holder. Also converts value data to and from the
 * Windows byte layout, and reads typed string values for callers that treat a missing or wrongly
 * typed value as empty. queryTyped is the step shared by regQueryString and regQueryMultiString:
 * it asks the process-wide registry for one value and returns its bytes only when the type is one
 * of those accepted.
 */
#include "platform/registry/registry.h"

#include "platform/errors.h"
#include "platform/registry/registry_linux.h"
#include "platform/processwide.h"

#include <QtEndian>

#include <algorithm>
#include <initializer_list>

namespace platform {
namespace {
// Constant-initialised, so registry() works even when it is called while other statics are still
// being set up.
ProcessWide<Registry, LinuxRegistry> g_service;
}

long Registry::RegEnumValues(RegKey key, QList<Value> *values)
{
    // Cleared first, so after a failure midway values holds exactly what was read before it.
    values->clear();
    Value value;
    long result = ERROR_SUCCESS;
    // One Value is reused for every index; append stores a copy, so each entry keeps the data of
    // its own index.
    for (quint32 i = 0; (result = RegEnumValue(key, i, &value.name, &value.type, &value.data)) == ERROR_SUCCESS; ++i)
        values->append(value);
    return result == ERROR_NO_MORE_ITEMS ? long(ERROR_SUCCESS) : result;
}

long Registry::RegSetValues(RegKey key, const QList<Value> &values)
{
    for (const Value &value : values) {
        // The first failure stops the loop; values already set are not undone here.
        const long result = RegSetValueEx(key, value.name, value.type, value.data);
        if (result != ERROR_SUCCESS)
            return result;
    }
    return ERROR_SUCCESS;
}

Registry *registry() { return g_service.get(); }
void setRegistry(Registry *replacement) { g_service.replace(replacement); }

QByteArray regStringData(const QString &text)
{
    QByteArray data;
    data.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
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
    for (int i = 0; i + 1 < data.size(); i += 2) {
        // Two bytes per unit, low byte first; for example, bytes 41 00 42 00 00 00 give "AB".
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
        // A null after text ends one string, and a null with nothing gathered ends the list. For
        // example, 41 00 00 00 00 00 gives ["A"], and no string after that point is read.
        if (unit == 0) {
            if (current.isEmpty())
                break;
            texts.append(current);
            current.clear();
        } else {
            current.append(QChar(unit));
        }
    }
    // Data that lacks its terminators still yields its last string.
    if (!current.isEmpty())
        texts.append(current);
    return texts;
}

namespace {

// The value's data when it has one of the types; empty otherwise.
QByteArray queryTyped(RegKey key, const QString &name, std::initializer_list<quint32> types, long *error)
{
    QByteArray data;
    quint32 type = REG_NONE;
    const long result = registry()->RegQueryValueEx(key, name, &type, &data);
    if (result != ERROR_SUCCESS) {
        if (result != ERROR_FILE_NOT_FOUND && *error == ERROR_SUCCESS)
            *error = result;
        return QByteArray();
    }
    // A type outside the list gives empty bytes without touching *error, so the converter returns
    // an empty string or list.
    return std::find(types.begin(), types.end(), type) != types.end() ? data : QByteArray();
}

} // namespace

QString regQueryString(RegKey key, const QString &name, long *error)
{
    return regStringFromData(queryTyped(key, name, {REG_SZ, REG_EXPAND_SZ}, error));
}

QStringList regQueryMultiString(RegKey key, const QString &name, long *error)
{
    return regMultiStringFromData(queryTyped(key, name, {REG_MULTI_SZ}, error));
}

} // namespace platform
