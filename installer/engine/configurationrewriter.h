#pragma once

#include "config/settingstypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// Edits the package sections of a Configuration.icf text (UTF-16LE, as the
// file holds it) so that each updated [PKG<n>] section describes the
// version found on the web. Only lines whose key (the text before the first
// "=", trimmed, without regard to case) is one that NewLine rewrites are
// replaced, each by its new line; every other byte of the text stays as it
// was, and no line is added for a key the section lacks.
class CConfigurationRewriter
{
public:
    struct sectionUpdate_t
    {
        int packageNumber = 0;        // the n of [PKG<n>]
        const pkgInfo_t *web = nullptr; // the web's description; nullptr: none
        bool isPatch = false;
    };

    // The languages of the GENERAL segment, for the PkgLanguages line.
    explicit CConfigurationRewriter(const QList<quint32> &languages);

    // Applies the updates in their order to the text: for each one the
    // first section headed exactly "[PKG<n>]" is edited (an update without
    // a web description edits nothing). Answers how many sections changed.
    int Rewrite(QByteArray &text, const QVector<sectionUpdate_t> &updates) const;

    // The line that replaces a line with the key, or a null text when the
    // key is not one that is rewritten.
    QString NewLine(const QString &key, const pkgInfo_t &web, bool isPatch) const;

    // PACKAGENAME as written for the record: the four characters from its
    // last "." become ".msp" for a patch, ".msi" otherwise.
    static QString PackageFileName(const QString &webName, bool isPatch);

private:
    QList<quint32> m_languages;
};
