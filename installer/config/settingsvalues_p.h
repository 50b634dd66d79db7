#pragma once

// Value syntaxes of the configuration files, shared by the segment readers
// of CInstallationSettings. Internal to the config library.

#include "installationsettings.h"
#include "unicodelinebuffer.h"

#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>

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

// "32" or "64"; PLATFORM_UNKNOWN for anything else.
inline platform_t Platform(const QString &value)
{
    if (value == QLatin1String("32"))
        return PLATFORM_32;
    if (value == QLatin1String("64"))
        return PLATFORM_64;
    return PLATFORM_UNKNOWN;
}

struct osWord_t
{
    QLatin1String word;
    targetOs_t os;
};

inline constexpr osWord_t kOsWords[] = {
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
    for (const osWord_t &entry : kOsWords) {
        if (simplified.contains(entry.word, Qt::CaseInsensitive))
            set.insert(entry.os);
    }
}

// OSSUPPORT TARGETOS: the whole value must be one of the words.
inline targetOs_t TargetOs(const QString &value)
{
    for (const osWord_t &entry : kOsWords) {
        if (value.compare(entry.word, Qt::CaseInsensitive) == 0)
            return entry.os;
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

} // namespace icfvalue
