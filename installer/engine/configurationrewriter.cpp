#include "configurationrewriter.h"

#include "config/unicodelinebuffer.h"

#include <algorithm>

namespace {

QString Flag(bool set)
{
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
    return QString(QLatin1String(""));
}

QString PlatformWord(platform_t value)
{
    switch (value) {
    case PLATFORM_32:
        return QStringLiteral("32");
    case PLATFORM_64:
        return QStringLiteral("64");
    default:
        return QString::number(int(value));
    }
}

QString TargetSystemWords(const QSet<int> &systems)
{
    QList<int> sorted(systems.cbegin(), systems.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList words;
    for (int os : std::as_const(sorted)) {
        switch (os) {
        case TARGET_OS_WIN2000:
            words << QStringLiteral("win2000");
            break;
        case TARGET_OS_WINXP:
            words << QStringLiteral("winXP");
            break;
        case TARGET_OS_WINVISTA:
            words << QStringLiteral("winVista");
            break;
        case TARGET_OS_WIN7:
            words << QStringLiteral("win7");
            break;
        default:
            words << QString(); // no word, but its comma stays
            break;
        }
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
    if (dot < 0)
        return webName;
    QString name = webName;
    name.replace(dot, 4, isPatch ? QStringLiteral(".msp") : QStringLiteral(".msi"));
    return name;
}

QString CConfigurationRewriter::NewLine(const QString &key, const pkgInfo_t &web, bool isPatch) const
{
    const QString k = key.toUpper();
    if (k == QLatin1String("PACKAGECONFIGURL"))
        return QStringLiteral("PackageConfigUrl=") + web.packageConfigUrl;
    if (k == QLatin1String("PACKAGENAME"))
        return QStringLiteral("PackageName=") + PackageFileName(web.packageName, isPatch);
    if (k == QLatin1String("PACKAGEDIRECTORY"))
        return QStringLiteral("PackageDirectory=") + web.packageDirectory;
    if (k == QLatin1String("VERSION"))
        return QStringLiteral("Version=") + web.version;
    if (k == QLatin1String("UPGRADECODE"))
        return QStringLiteral("UpgradeCode=") + web.upgradeCode;
    if (k == QLatin1String("PRODUCTCODE"))
        return QStringLiteral("ProductCode=") + web.productCode;
    if (k == QLatin1String("LANGFILEPREFIX"))
        return QStringLiteral("LangFilePrefix=") + web.langFilePrefix;
    if (k == QLatin1String("PKGLANGUAGES")) {
        QStringList ids;
        for (quint32 id : m_languages)
            ids << QString::number(id);
        return QStringLiteral("PkgLanguages=") + ids.join(QLatin1Char(','));
    }
    if (k == QLatin1String("UNINSTALLMODE"))
        return QStringLiteral("UninstallMode=") + UninstallModeWord(web.uninstallMode);
    if (k == QLatin1String("PLATFORM"))
        return QStringLiteral("Platform=") + PlatformWord(web.platform);
    if (k == QLatin1String("TARGETOSS"))
        return QStringLiteral("TargetOSs=") + TargetSystemWords(web.targetOSs);
    if (k == QLatin1String("CUSTOMOPTIONS"))
        return QStringLiteral("CustomOptions=") + web.customOptions;
    if (k == QLatin1String("TRANSFORMSREQUIRED"))
        return QStringLiteral("TransformsRequired=") + Flag(web.transformsRequired);
    if (k == QLatin1String("REQUIREREBOOT"))
        return QStringLiteral("RequireReboot=") + Flag(web.rebootRequired);
    if (k == QLatin1String("REPAIR"))
        return QStringLiteral("Repair=") + Flag(web.repairAllowed);
    if (k == QLatin1String("PATCHVERSION"))
        return QStringLiteral("PatchVersion=") + web.patchVersion;
    return QString();
}

int CConfigurationRewriter::Rewrite(QByteArray &text, const QVector<sectionUpdate_t> &updates) const
{
    CUnicodeLineBuffer buffer(text);
    int changed = 0;
    for (const sectionUpdate_t &update : updates) {
        if (!update.web)
            continue;
        const QString header = QStringLiteral("[PKG%1]").arg(update.packageNumber);
        buffer.SeekToText();
        QString line;
        bool found = false;
        while (buffer.ReadLine(line)) {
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
    text = buffer.Data();
    return changed;
}
