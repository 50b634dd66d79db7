#pragma once

#include <QMap>
#include <QString>

namespace platform {

// The property command line of the Windows Installer calls: blank-separated
// NAME=value pairs. A value in double quotes may hold blanks, and "" inside
// it stands for one quote. Names are taken in upper case, as Windows
// Installer does for properties set on the command line; a later pair
// replaces an earlier one.
class MsiCommandLine
{
public:
    // false for text that is not such a list (a word without '=', a quote
    // that is not closed, text glued to a closing quote).
    bool parse(const QString &commandLine);

    const QMap<QString, QString> &properties() const { return m_properties; }
    QString value(const QString &name) const { return m_properties.value(name); }
    bool contains(const QString &name) const { return m_properties.contains(name); }
    void setValue(const QString &name, const QString &value) { m_properties.insert(name, value); }

    // Writes one pair as the parser reads it back: NAME="value" with every
    // quote of the value doubled.
    static QString quotedPair(const QString &name, const QString &value);

private:
    QMap<QString, QString> m_properties;
};

} // namespace platform
