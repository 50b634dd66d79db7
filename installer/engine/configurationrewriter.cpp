/*
 * Rewrites the key lines of [PKG<n>] sections in place from a web package description. Rewrite
 * finds each section through CUnicodeLineBuffer and reads its lines up to the next "[" line. For
 * each key line it asks NewLine for the replacement. NewLine builds every rewritable line from the
 * pkgInfo_t with the small helpers here: flags, uninstall mode, target systems and package file
 * name. The languages given at construction feed every section's PkgLanguages line alike.
 */
#include "configurationrewriter.h"

#include "config/unicodelinebuffer.h"
#include "config/validator.h"

#include <algorithm>

namespace {

QString Flag(bool set)
{
    // Boolean keys are written as 1 or 0.
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

QString UninstallModeWord(uninstallMode_t mode)
{
    switch (mode) {
    case UNINSTALL_MODE_NO:
        return QStringLiteral("NO");
    case UNINSTALL_MODE_IF_SAME_VERSION:
        return QStringLiteral("IF_SAME_VERSION");
    case UNINSTALL_MODE_ALWAYS:
        return QStringLiteral("ALWAYS");
    }
    // A mode outside the three cases gives an empty value, so the line becomes "UninstallMode=".
    return QString(QLatin1String(""));
}

// How a written TargetOSs line spells each system.
struct systemWord_t
{
    int os;
    QLatin1String word;
};

constexpr systemWord_t kSystemWords[] = {
    {TARGET_OS_WIN2000, QLatin1String("win2000")},
    {TARGET_OS_WINXP, QLatin1String("winXP")},
    {TARGET_OS_WINVISTA, QLatin1String("winVista")},
    {TARGET_OS_WIN7, QLatin1String("win7")},
};

QString TargetSystemWords(const QSet<int> &systems)
{
    // Sorting by number makes the written order independent of the set's iteration order.
    QList<int> sorted(systems.cbegin(), systems.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList words;
    for (int os : std::as_const(sorted)) {
        QString word; // none for a system without a word, but its comma stays
        for (const systemWord_t &entry : kSystemWords) {
            if (entry.os == os)
                word = entry.word;
        }
        words << word;
    }
    return words.join(QLatin1Char(','));
}

bool IsCommentLine(const QString &line)
{
    return line.startsWith(QLatin1String("//"));
}

} // namespace

CConfigurationRewriter::CConfigurationRewriter(const QList<quint32> &languages)
    : m_languages(languages)
{
}

QString CConfigurationRewriter::PackageFileName(const QString &webName, bool isPatch)
{
    const qsizetype dot = webName.lastIndexOf(QLatin1Char('.'));
    // A name with no dot is written unchanged.
    if (dot < 0)
        return webName;
    QString name = webName;
    // replace takes at most the characters that remain after the dot: "setup.exe" gives
    // "setup.msi", "a.b" gives "a.msi", and "pkg.tar.gz" gives "pkg.tar.msi" when isPatch is
    // false.
    name.replace(dot, 4, isPatch ? QStringLiteral(".msp") : QStringLiteral(".msi"));
    return name;
}

QString CConfigurationRewriter::NewLine(const QString &key, const pkgInfo_t &web, bool isPatch) const
{
    QStringList ids;
    // Every section gets the same language list, in the constructor's order.
    for (quint32 id : m_languages)
        ids << QString::number(id);
    // Each key that is rewritten, in the spelling it is written in, with
    // the value the web's description gives it.
    const std::pair<QLatin1String, QString> lines[] = {
        {QLatin1String("PackageConfigUrl"), web.packageConfigUrl},
        {QLatin1String("PackageName"), PackageFileName(web.packageName, isPatch)},
        {QLatin1String("PackageDirectory"), web.packageDirectory},
        {QLatin1String("Version"), web.version},
        {QLatin1String("UpgradeCode"), web.upgradeCode},
        {QLatin1String("ProductCode"), web.productCode},
        {QLatin1String("LangFilePrefix"), web.langFilePrefix},
        {QLatin1String("PkgLanguages"), ids.join(QLatin1Char(','))},
        {QLatin1String("UninstallMode"), UninstallModeWord(web.uninstallMode)},
        {QLatin1String("Platform"), CValidator::PlatformWord(web.platform)},
        {QLatin1String("TargetOSs"), TargetSystemWords(web.targetOSs)},
        {QLatin1String("CustomOptions"), web.customOptions},
        {QLatin1String("TransformsRequired"), Flag(web.transformsRequired)},
        {QLatin1String("RequireReboot"), Flag(web.rebootRequired)},
        {QLatin1String("Repair"), Flag(web.repairAllowed)},
        {QLatin1String("PatchVersion"), web.patchVersion},
    };
    // Keys match without regard to case, but the line is written in the table's spelling: a key
    // "packagename" yields "PackageName=" followed by the value.
    const QString k = key.toUpper();
    for (const auto &[name, value] : lines) {
        if (k == QString(name).toUpper())
            return QString(name) + QLatin1Char('=') + value;
    }
    return QString();
}

int CConfigurationRewriter::Rewrite(QByteArray &text, const QVector<sectionUpdate_t> &updates) const
{
    CUnicodeLineBuffer buffer(text);
    int changed = 0;
    for (const sectionUpdate_t &update : updates) {
        // Updates without a web description are skipped and not counted.
        if (!update.web)
            continue;
        const QString header = QStringLiteral("[PKG%1]").arg(update.packageNumber);
        // The search starts over for each update, so updates may come in any order; two updates
        // for the same number both edit that first section, and each one counts.
        buffer.SeekToText();
        QString line;
        bool found = false;
        while (buffer.ReadLine(line)) {
            // The header must match exactly, case and surrounding spaces included.
            if (!IsCommentLine(line) && line == header) {
                found = true;
                break;
            }
        }
        if (!found)
            continue;
        bool edited = false;
        // The section ends at the next line that begins with "[".
        while (buffer.ReadLine(line) && !line.startsWith(QLatin1Char('['))) {
            if (IsCommentLine(line))
                continue;
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals < 0)
                continue;
            // The key is the text before the first "=", trimmed; an unknown key gives a null
            // replacement.
            const QString replacement = NewLine(CUnicodeLineBuffer::TrimLine(line.left(equals)), *update.web,
                                                update.isPatch);
            // A line that would not change keeps its bytes (and its indent).
            if (replacement.isNull() || replacement == line)
                continue;
            buffer.ReplaceLine(replacement);
            edited = true;
        }
        if (edited)
            ++changed;
    }
    // The text is reassigned from the buffer even when no section changed.
    text = buffer.Data();
    return changed;
}
