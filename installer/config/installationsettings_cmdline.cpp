// The command line: arguments of the form <switch>KEY or <switch>KEY=v1;v2,
// applied after Configuration.icf so that they override it.

#include "installationsettings.h"

#include "configkeys.h"
#include "settingsvalues_p.h"
#include "trace.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// An argument's key and values: the switch character ("/", "-" or any
// other) is dropped untested, the key ends at "=", and the values after it
// are separated by ";" (empty ones dropped).
void SplitArgument(const QString &argument, QString &key, QStringList &values)
{
    const QString rest = argument.trimmed().mid(1);
    const qsizetype equals = rest.indexOf(QLatin1Char('='));
    values.clear();
    if (equals < 0) {
        key = rest;
    } else {
        key = rest.left(equals);
        values = rest.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
}

} // namespace

void CInstallationSettings::SetArguments(const QStringList &arguments)
{
    m_arguments = arguments;
}

int CInstallationSettings::ParseCommandLine()
{
    if (m_arguments.isEmpty())
        m_arguments = QCoreApplication::arguments();

    int accepted = 0;
    // The first entry is the program's own path, never an option.
    for (qsizetype i = 1; i < m_arguments.size(); ++i) {
        QString key;
        QStringList values;
        SplitArgument(m_arguments.at(i), key, values);
        if (StoreCmdLineSetting(key, values))
            ++accepted;
    }
    return accepted;
}

bool CInstallationSettings::AsksForRunWithoutWindow(const QStringList &arguments)
{
    // The last SILENT with a value decides, as it does for the run. The
    // start-up modes are read as the run reads them: a forced uninstall, an
    // unpack and the maintenance switch alone come before the check.
    bool silent = false;
    CInstallationSettings settings;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString key;
        QStringList values;
        SplitArgument(arguments.at(i), key, values);
        if ((key == cmdkey::SILENT || key == cmdkey::SILENT_SHORT) && !values.isEmpty())
            silent = values.first() == QLatin1String("1");
        else if (key == cmdkey::FORCED_UNINSTALL || key == cmdkey::UNPACK || key == cmdkey::UNPACK_SHORT
                 || key == cmdkey::MAINTENANCE || key == cmdkey::MAINTENANCE_SHORT || key == cmdkey::CHECK_WU)
            settings.StoreCmdLineSetting(key, values);
    }
    if (silent)
        return true;
    uninstallMode_t mode = UNINSTALL_MODE_NO;
    QString unpackFolder;
    return settings.IsCheckWebUpdateOnly() && !settings.IsForcedUninstall(mode)
        && !settings.IsForcedUnpack(unpackFolder) && !settings.IsMaintenanceMode();
}

int CInstallationSettings::StartLanguage(const QStringList &arguments)
{
    // Only the keys that choose the language are read, each as the run
    // reads it.
    CInstallationSettings settings;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString key;
        QStringList values;
        SplitArgument(arguments.at(i), key, values);
        if (key == cmdkey::LANG || key == cmdkey::LANG_SHORT || key == cmdkey::FORCED_UNINSTALL
            || key == cmdkey::MAINTENANCE || key == cmdkey::MAINTENANCE_SHORT)
            settings.StoreCmdLineSetting(key, values);
    }
    uninstallMode_t mode = UNINSTALL_MODE_NO;
    int language = -1;
    if (settings.IsForcedUninstall(mode) || settings.IsMaintenanceMode() || !settings.GetCmdLineLanguage(language))
        return -1;
    return language;
}

bool CInstallationSettings::StoreCmdLineSetting(const QString &key, const QStringList &values)
{
    TraceLine(QStringLiteral("CInstallationSettings::StoreCmdLineSetting() setting: ") + key);
    if (!values.isEmpty())
        TraceLine(QStringLiteral("CInstallationSettings::StoreCmdLineSetting() values(0): ") + values.first());
    if (key.isEmpty())
        return false;

    auto is = [&key](QLatin1String name, QLatin1String shortName = QLatin1String()) {
        return key == name || (!shortName.isEmpty() && key == shortName);
    };
    const bool hasFirst = !values.isEmpty();
    const QString first = hasFirst ? values.first() : QString();
    // A switch that needs a value keeps its first one; given (when there is
    // one to set) tells that the switch was there.
    auto keepFirst = [&](QString &field, bool *given = nullptr) {
        if (!hasFirst)
            return false;
        field = first;
        if (given)
            *given = true;
        return true;
    };

    if (is(cmdkey::TARGET, cmdkey::TARGET_SHORT))
        return keepFirst(m_targetFolder, &m_targetFromCommandLine);
    if (is(cmdkey::SILENT, cmdkey::SILENT_SHORT)) {
        if (!hasFirst)
            return false;
        return ParseSilentMode(first);
    }
    if (is(cmdkey::LANG, cmdkey::LANG_SHORT)) {
        if (!hasFirst)
            return false;
        // Only a Windows language id (1 to 0xFFFF, in decimal) is a
        // language; anything else would be stored as the installed language.
        bool ok = false;
        const uint languageId = first.toUInt(&ok, 10);
        if (!ok || languageId == 0 || languageId > 0xFFFF) {
            TraceLine(QStringLiteral("CInstallationSettings::StoreCmdLineSetting() not a language id, ignored: ")
                      + first);
            return false;
        }
        m_cmdLineLanguage = int(languageId);
        return true;
    }
    if (is(cmdkey::FORCED_UNINSTALL)) {
        m_forcedUninstall = true;
        m_forcedUninstallMode = UNINSTALL_MODE_NO;
        return true;
    }
    if (is(cmdkey::LOG)) {
        if (!hasFirst)
            return false;
        if (first == cmdkey::LOG_OFF)
            m_loggingOff = true;
        else if (first == cmdkey::LOG_ON)
            m_loggingOff = false;
        else
            return false;
        return true;
    }
    if (is(cmdkey::MAINTENANCE, cmdkey::MAINTENANCE_SHORT)) {
        m_maintenanceMode = values.isEmpty();
        m_maintenancePackages = values;
        return true;
    }
    if (is(cmdkey::EXCLUDE, cmdkey::EXCLUDE_SHORT)) {
        for (const QString &name : values)
            ExcludePackage(name, false);
        return true;
    }
    if (is(cmdkey::UNPACK, cmdkey::UNPACK_SHORT))
        return keepFirst(m_unpackFolder, &m_forcedUnpack);
    if (is(cmdkey::DISABLE, cmdkey::DISABLE_SHORT)) {
        if (values.contains(cmdkey::DISABLE_AUTORUN))
            m_autorunDisabled = true;
        if (values.contains(cmdkey::DISABLE_WEBUPDATE))
            m_wuEnabled = QStringLiteral("0");
        return true;
    }
    if (is(cmdkey::MSI_CUSTOM_OPTIONS, cmdkey::MSI_CUSTOM_OPTIONS_SHORT)) {
        if (values.size() == 1) {
            m_commonCustomOptions = first;
        } else if (values.size() == 2) {
            pkgInfo_t *pkg = nullptr;
            if (FindPackage(first, pkg))
                pkg->customOptions = values.at(1);
        }
        return true;
    }
    if (is(cmdkey::REINSTALLMODE, cmdkey::REINSTALLMODE_SHORT))
        return keepFirst(m_reinstallMode);
    if (is(cmdkey::PATCH, cmdkey::PATCH_SHORT)) {
        pkgInfo_t *pkg = nullptr;
        QString patchFile;
        if (values.size() == 1) {
            GetPackage(GetMainPackageIndex(), pkg);
            patchFile = first;
        } else if (values.size() == 2) {
            FindPackage(first, pkg);
            patchFile = values.at(1);
        }
        if (pkg && !patchFile.isEmpty() && QFileInfo::exists(patchFile))
            pkg->patchFiles.append(patchFile);
        return true;
    }
    if (is(cmdkey::TEST)) {
        SetTraceOn(true);
        return true;
    }
    if (is(cmdkey::CHECK_WU)) {
        m_checkWebUpdateOnly = true;
        return true;
    }
    if (is(cmdkey::ZVK)) {
        m_startedByUpdater = true;
        return true;
    }
    TraceLine(QStringLiteral("Unknown setting: ") + key);
    return false;
}

bool CInstallationSettings::ParseSilentMode(const QString &value)
{
    if (value.isEmpty())
        return false;

    installerSilentMode_t &mode = m_silentMode;
    mode.G = mode.E = mode.W = mode.L = mode.R = mode.M = mode.P = mode.F = mode.I = mode.T = mode.C = false;
    if (value == QLatin1String("1")) {
        mode.silent = true;
        return true;
    }
    mode.silent = false;
    // Only capital letters count; every other character is ignored.
    mode.G = value.contains(QLatin1Char('G'));
    mode.W = value.contains(QLatin1Char('W'));
    mode.L = value.contains(QLatin1Char('L'));
    mode.R = value.contains(QLatin1Char('R'));
    mode.M = value.contains(QLatin1Char('M'));
    mode.T = value.contains(QLatin1Char('T'));
    mode.P = value.contains(QLatin1Char('P'));
    mode.F = value.contains(QLatin1Char('F'));
    mode.I = value.contains(QLatin1Char('I'));
    mode.E = value.contains(QLatin1Char('E'));
    mode.C = value.contains(QLatin1Char('C'));
    return true;
}

bool CInstallationSettings::ExcludePackage(const QString &packageName, bool keep)
{
    if (m_pkgBuffer.empty())
        return false;
    for (size_t i = 0; i < m_pkgBuffer.size(); ++i) {
        const pkgInfo_t *pkg = m_pkgBuffer.at(i);
        if (!pkg || (pkg->packageName != packageName && pkg->productCode != packageName))
            continue;
        // The main package (or, without one, the first package) stays.
        if (uint(i) != GetMainPackageIndex())
            RemovePackage(uint(i), keep);
        return true;
    }
    return false;
}
