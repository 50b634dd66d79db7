/*
 * Splits a property command line into NAME=value pairs in one left-to-right scan. quotedPair
 * writes a pair in the form the scan reads back. parse builds its pairs in a local map and
 * replaces the stored properties only when the whole line is valid, so a failed parse leaves the
 * earlier properties unchanged.
 */
#include "platform/msi/msicommandline.h"

namespace platform {
namespace {

bool isNameChar(QChar c)
{
    // Names may hold letters, digits, '_' and '.'.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

bool MsiCommandLine::parse(const QString &commandLine)
{
    QMap<QString, QString> properties;
    const qsizetype length = commandLine.size();
    qsizetype i = 0;
    while (true) {
        while (i < length && commandLine.at(i).isSpace())
            ++i;
        if (i >= length)
            break;

        const qsizetype nameStart = i;
        while (i < length && isNameChar(commandLine.at(i)))
            ++i;
        // An empty name, the end of the text, or any other character before '=' fails the parse.
        // For example, "A B=1" fails at the blank.
        if (i == nameStart || i >= length || commandLine.at(i) != QLatin1Char('='))
            return false;
        const QString name = commandLine.mid(nameStart, i - nameStart).toUpper();
        ++i; // '='

        QString value;
        if (i < length && commandLine.at(i) == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < length) {
                const QChar c = commandLine.at(i);
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside quotes is one literal quote, so A="x""y" gives x"y.
                    if (i + 1 < length && commandLine.at(i + 1) == QLatin1Char('"')) {
                        value.append(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value.append(c);
                ++i;
            }
            // A closing quote must be followed by a blank or by the end of the text, so A="x"y
            // fails.
            if (!closed || (i < length && !commandLine.at(i).isSpace()))
                return false;
        } else {
            const qsizetype valueStart = i;
            while (i < length && !commandLine.at(i).isSpace()) {
                // An unquoted value may not contain a quote. A bare "A=" gives an empty value.
                if (commandLine.at(i) == QLatin1Char('"'))
                    return false;
                ++i;
            }
            value = commandLine.mid(valueStart, i - valueStart);
        }
        properties.insert(name, value);
    }
    m_properties = properties;
    return true;
}

QString MsiCommandLine::quotedPair(const QString &name, const QString &value)
{
    QString escaped = value;
    // For example, name N and value a"b give N="a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return name + QLatin1String("=\"") + escaped + QLatin1Char('"');
}

} // namespace platform
