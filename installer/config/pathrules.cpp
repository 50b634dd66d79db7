/*
 * Checks text that will become part of a path or registry key: the GUID form, a single component,
 * and a relative path that cannot climb out of its base. It also gives a folder its trailing
 * slash. Each function reads only its argument.
 */
#include "pathrules.h"

#include <QStringList>

bool IsGuidText(const QString &text)
{
    // {8-4-4-4-12}
    static const int groups[] = {8, 4, 4, 4, 12};
    // 38 characters are two braces, 32 hex digits and four dashes; this length check keeps every
    // at() below in range.
    if (text.size() != 38 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
        return false;
    int pos = 1;
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < groups[g]; ++i, ++pos) {
            const QChar c = text.at(pos);
            const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
            if (!hex)
                return false;
        }
        // Only the first four groups are followed by a dash.
        if (g < 4) {
            if (text.at(pos) != QLatin1Char('-'))
                return false;
            ++pos;
        }
    }
    return pos == 37;
}

bool IsSinglePathComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool IsRelativeInside(const QString &path)
{
    if (path.isEmpty())
        return true;
    // Any colon is refused, so a drive path such as "C:x" fails.
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || path.contains(QLatin1Char(':')))
        return false;
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes became slashes above, and empty parts are skipped, so "a//b" and a trailing
    // slash pass.
    const QStringList parts = normalized.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
        for (QChar c : part) {
            if (c.unicode() < 0x20)
                return false;
        }
    }
    return true;
}

QString WithTrailingSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}
