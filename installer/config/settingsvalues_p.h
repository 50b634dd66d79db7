#pragma once

// Value syntaxes of the configuration files, shared by the segment readers
// of CInstallationSettings. Internal to the config library.

#include "installationsettings.h"
#include "unicodelinebuffer.h"

#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>

#include <cstddef>

namespace icfvalue {

// Keys are compared without regard to case.
inline bool KeyIs(const QString &key, QLatin1String name)
{
    return key.compare(name, Qt::CaseInsensitive) == 0;
}

// A signed base-10 number; blanks around it are allowed; anything that is
// not a number, or does not fit 32 bits, reads as 0.
inline qint32 Decimal(const QString &value)
{
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? number : 0;
}

// An unsigned base-10 number; 0 when it is not one.
inline quint32 Unsigned(const QString &value)
{
    bool ok = false;
    const uint number = value.toUInt(&ok, 10);
    return ok ? number : 0;
}

// True only for the text "1".
inline bool FlagOne(const QString &value)
{
    return value == QLatin1String("1");
}

// False only for the text "0".
inline bool FlagNotZero(const QString &value)
{
    return value != QLatin1String("0");
}

// Comma list of "PKG<n>" entries, not trimmed; other entries are skipped.
// Hands each number to add and answers how many it handed over.
template <typename Add>
int ForEachPackageNumber(const QString &value, Add add)
{
    int appended = 0;
    const QList<QStringView> entries = QStringView(value).split(QLatin1Char(','));
    for (QStringView entry : entries) {
        if (!entry.startsWith(QLatin1String("PKG")))
            continue;
        QString number = entry.toString();
        number.remove(QLatin1String("PKG"));
        add(Unsigned(number));
        ++appended;
    }
    return appended;
}

inline int AppendPackageList(QList<quint32> &list, const QString &value)
{
    return ForEachPackageNumber(value, [&list](quint32 number) { list.append(number); });
}

// The same into a set: the lists of add-on and other vendors' packages are
// asked for every package segment.
inline int AppendPackageList(QSet<quint32> &set, const QString &value)
{
    return ForEachPackageNumber(value, [&set](quint32 number) { set.insert(number); });
}

// Comma list of unsigned numbers; an empty or non-numeric entry gives 0.
inline void AppendNumberList(QList<quint32> &list, const QString &value)
{
    const QList<QStringView> entries = QStringView(value).split(QLatin1Char(','));
    for (QStringView entry : entries)
        list.append(Unsigned(entry.toString()));
}

// A word of the configuration files and what it stands for.
template<typename Meaning>
struct word_t
{
    QLatin1String word;
    Meaning meaning;
};

// The word that stands for meaning; a null text when none does.
template<typename Meaning, std::size_t N>
QString WordFor(const word_t<Meaning> (&words)[N], int meaning)
{
    for (const word_t<Meaning> &entry : words) {
        if (entry.meaning == meaning)
            return entry.word;
    }
    return QString();
}

inline constexpr word_t<platform_t> kPlatformWords[] = {
    {QLatin1String("32"), PLATFORM_32},
    {QLatin1String("64"), PLATFORM_64},
};

// "32" or "64"; PLATFORM_UNKNOWN for anything else.
inline platform_t Platform(const QString &value)
{
    for (const word_t<platform_t> &entry : kPlatformWords) {
        if (value == entry.word)
            return entry.meaning;
    }
    return PLATFORM_UNKNOWN;
}

inline constexpr word_t<targetOs_t> kOsWords[] = {
    {QLatin1String("WIN2000"), TARGET_OS_WIN2000},
    {QLatin1String("WINXP"), TARGET_OS_WINXP},
    {QLatin1String("WINVISTA"), TARGET_OS_WINVISTA},
    {QLatin1String("WIN7"), TARGET_OS_WIN7},
};

// TARGETOSS: every system word found anywhere in the value, without regard
// to case, joins the set; separators do not matter.
inline void AddTargetOss(QSet<int> &set, const QString &value)
{
    const QString simplified = value.simplified();
    for (const word_t<targetOs_t> &entry : kOsWords) {
        if (simplified.contains(entry.word, Qt::CaseInsensitive))
            set.insert(entry.meaning);
    }
}

// OSSUPPORT TARGETOS: the whole value must be one of the words.
inline targetOs_t TargetOs(const QString &value)
{
    for (const word_t<targetOs_t> &entry : kOsWords) {
        if (value.compare(entry.word, Qt::CaseInsensitive) == 0)
            return entry.meaning;
    }
    return TARGET_OS_OTHER;
}

// The common loop of every segment reader: reads key lines up to the next
// recognised header, which it leaves unread for the dispatcher. Comments
// are skipped; applyKey(key, value) gets each key line, badLine(line) every
// other line.
template<typename ApplyKey, typename BadLine>
void ReadSegment(CUnicodeLineBuffer &buffer, ApplyKey &&applyKey, BadLine &&badLine)
{
    QString line;
    QString key;
    QString value;
    configSegmentInfo_t segment;
    while (buffer.ReadLine(line)) {
        if (CInstallationSettings::IsComment(line))
            continue;
        if (CInstallationSettings::IsSegment(line, segment)) {
            buffer.UnreadLine();
            return;
        }
        if (!CInstallationSettings::SplitKeyValue(line, key, value)) {
            badLine(line);
            continue;
        }
        applyKey(key, value);
    }
}

template<typename ApplyKey>
void ReadSegment(CUnicodeLineBuffer &buffer, ApplyKey &&applyKey)
{
    ReadSegment(buffer, std::forward<ApplyKey>(applyKey), [](const QString &) {});
}

// The same for the segments whose lines that are no key line the validator
// reports.
template<typename ApplyKey>
void ReadSegmentChecked(CUnicodeLineBuffer &buffer, const validatorLink_t &validator, ApplyKey &&applyKey)
{
    ReadSegment(buffer, std::forward<ApplyKey>(applyKey),
                [&](const QString &line) { validator.ReportBadLine(line, buffer.GetLineNumber()); });
}

// Where a record keeps the value of one of its keys.
template<typename Record, typename Value>
struct fieldKey_t
{
    QLatin1String key;
    Value Record::*field;
};

// The field of record that keys name for key; nullptr when none does.
template<typename Record, typename Value, std::size_t N>
Value *FieldFor(Record &record, const fieldKey_t<Record, Value> (&keys)[N], const QString &key)
{
    for (const fieldKey_t<Record, Value> &entry : keys) {
        if (KeyIs(key, entry.key))
            return &(record.*entry.field);
    }
    return nullptr;
}

// Keeps what read() makes of a key's value in the field of record that
// keys name for key; false, and read() not called, when none does.
template<typename Record, typename Value, std::size_t N, typename Read>
bool KeepField(Record &record, const fieldKey_t<Record, Value> (&keys)[N], const QString &key, Read read)
{
    Value *field = FieldFor(record, keys, key);
    if (!field)
        return false;
    *field = read();
    return true;
}

// A text key: its value checked by the validator (line: where it stands;
// pkg: the package record it belongs to, in a package segment) and kept as
// it is written.
template<typename Record, std::size_t N>
bool KeepText(const validatorLink_t &validator, Record &record, const fieldKey_t<Record, QString> (&keys)[N],
              const QString &key, const QString &value, int line, const pkgInfo_t *pkg = nullptr)
{
    return KeepField(record, keys, key, [&] {
        validator.CheckSetting(key, value, line, pkg ? pkg->packageName : QString(), pkg);
        return value;
    });
}

// A number key: its digits checked by the validator, its value kept as
// Decimal reads it.
template<typename Record, std::size_t N>
bool KeepDecimal(const validatorLink_t &validator, Record &record, const fieldKey_t<Record, qint32> (&keys)[N],
                 const QString &key, const QString &value, int line)
{
    return KeepField(record, keys, key, [&] {
        validator.CheckNumericSetting(key, value, line);
        return Decimal(value);
    });
}

// A flag key, set only by the text "1".
template<typename Record, std::size_t N>
bool KeepFlag(Record &record, const fieldKey_t<Record, bool> (&keys)[N], const QString &key, const QString &value)
{
    return KeepField(record, keys, key, [&] { return FlagOne(value); });
}

} // namespace icfvalue
