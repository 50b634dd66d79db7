// Registry values that belong to the configuration (the installed language,
// RunOnce start entries) and the refresh of the process's Path.

#include "installationsettings.h"

#include "pathrules.h"
#include "trace.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/registry/registry.h"
#include "platform/system/system.h"

#include <QDir>

#include <cerrno>

using namespace platform;

namespace {

// Name of the DWORD value under the per-product key that holds the installed language.
const QString kLangIdValue = QStringLiteral("LangID");
// Opened under HKEY_CURRENT_USER by AddRunOnceAutostart; Windows runs each value here once at the
// next logon and then removes it.
const QString kRunOnceKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
// Opened under HKEY_LOCAL_MACHINE; the machine-wide environment whose Path value
// UpdatePathEnvironment reads.
const QString kEnvironmentKey = QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment");

// The RunOnce data had to fit a buffer of 520 UTF-16 units with its
// terminator; longer data is refused rather than cut.
constexpr qsizetype kMaxRunOnceData = 519;
// Sizes of the buffers the machine Path is read and expanded into.
constexpr qsizetype kMaxPathValueBytes = 3000;
// Compared with the UTF-16 length of the expanded text, so a result of exactly 3000 units is
// already refused.
constexpr qsizetype kMaxExpandedPathUnits = 3000;

} // namespace

// Builds "SOFTWARE\<manufacturer>\Installer\<product code>"; a manufacturer "A\B" adds a level,
// giving "SOFTWARE\A\B\Installer\<product code>". The language calls run CheckProductCode before
// using it.
QString CInstallationSettings::InstalledLanguageKeyPath(const QString &productCode) const
{
    return QStringLiteral("%1%2\\%3\\%4")
        .arg(QStringLiteral("SOFTWARE\\"), m_manufacturer, QStringLiteral("Installer"), productCode);
}

// Gate shared by the three language calls: MANUFACTURER must pass IsManufacturerKeyName and the
// product code must be GUID text, otherwise the reason is traced under the caller's function name
// and no registry call is made.
bool CInstallationSettings::CheckProductCode(const QString &productCode, const char *function) const
{
    if (!IsManufacturerKeyName(m_manufacturer)) {
        TraceLine(QLatin1String(function) + QStringLiteral(": MANUFACTURER cannot name a registry key: ")
                  + m_manufacturer);
        return false;
    }
    if (IsGuidText(productCode))
        return true;
    TraceLine(QLatin1String(function) + QStringLiteral(": product code is not a GUID, refused: ") + productCode);
    return false;
}

// Creates the key under HKEY_LOCAL_MACHINE when absent and writes languageId as LangID. error is
// written only when the create or set call fails; a refused product code returns false with error
// untouched.
bool CInstallationSettings::SetInstalledLanguage(const QString &productCode, quint32 languageId, long *error)
{
    CTraceScope trace(QStringLiteral("CInstallationSettings::SetInstalledLanguage()"));
    if (!CheckProductCode(productCode, "CInstallationSettings::SetInstalledLanguage()"))
        return trace.Return(false);

    const QString path = InstalledLanguageKeyPath(productCode);
    RegKey key = 0;
    const long created = registry()->RegCreateKeyEx(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS, &key);
    if (created != ERROR_SUCCESS) {
        TraceLine(QStringLiteral("RegCreateKeyEx() failed for %1 failed with ec: %2").arg(path).arg(created));
        if (error)
            *error = created;
        return trace.Return(false);
    }
    const long set = registry()->RegSetValueEx(key, kLangIdValue, REG_DWORD, regDwordData(languageId));
    if (set == ERROR_SUCCESS)
        TraceLine(QStringLiteral("Setting installed language to: ") + QString::number(languageId));
    else if (error)
        *error = set;
    // Closed whether or not the write succeeded.
    registry()->RegCloseKey(key);
    return trace.Return(set == ERROR_SUCCESS);
}

// Gives the stored language both through languageId and as the return value; -1 stands for every
// failure, from a refused product code to a missing or malformed value.
int CInstallationSettings::GetInstalledLanguage(const QString &productCode, int &languageId) const
{
    CTraceScope trace(QStringLiteral("CInstallationSettings::GetInstalledLanguage()"));
    languageId = -1;
    if (!CheckProductCode(productCode, "CInstallationSettings::GetInstalledLanguage()"))
        return trace.Return(languageId);

    const QString path = InstalledLanguageKeyPath(productCode);
    RegKey key = 0;
    // Opened for querying only, as nothing is written.
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        TraceLine(QStringLiteral("RegOpenKeyEx(%1) failed!").arg(path));
        return trace.Return(languageId);
    }
    quint32 type = REG_NONE;
    QByteArray data;
    quint32 stored = 0;
    // Only a four-byte REG_DWORD is a stored language.
    if (registry()->RegQueryValueEx(key, kLangIdValue, &type, &data) == ERROR_SUCCESS && type == REG_DWORD
        && data.size() == 4 && regDwordFromData(data, &stored)) {
        languageId = int(stored);
    } else {
        TraceLine(QStringLiteral("RegQueryValueEx(%1) failed!").arg(kLangIdValue));
    }
    registry()->RegCloseKey(key);
    return trace.Return(languageId);
}

// Deletes only the LangID value; the product key itself stays.
bool CInstallationSettings::RemoveInstalledLanguage(const QString &productCode)
{
    CTraceScope trace(QStringLiteral("CInstallationSettings::RemoveInstalledLanguage()"));
    if (!CheckProductCode(productCode, "CInstallationSettings::RemoveInstalledLanguage()"))
        return trace.Return(false);

    const QString path = InstalledLanguageKeyPath(productCode);
    RegKey key = 0;
    if (registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        TraceLine(QStringLiteral("RegOpenKeyEx() failed for key: ") + path);
        return trace.Return(false);
    }
    const bool removed = registry()->RegDeleteValue(key, kLangIdValue) == ERROR_SUCCESS;
    if (removed)
        TraceLine(QStringLiteral("Removed installed language setting for: ") + productCode);
    else
        TraceLine(QStringLiteral("Removed installed language setting failed for: ") + productCode);
    registry()->RegCloseKey(key);
    return trace.Return(removed);
}

// error starts as ERROR_SUCCESS, so refusals before the registry is touched return false with that
// code; after the write it holds the write's own result, success included.
bool CInstallationSettings::AddRunOnceAutostart(const QString &programPath, const QString &arguments, long *error)
{
    if (error)
        *error = ERROR_SUCCESS;
    CTraceScope trace(QStringLiteral("CInstallationSettings::AddRunOnceAutostart()"));
    if (programPath.isEmpty())
        return trace.Return(false);
    // A quote inside the path would end the quoted path early and let the
    // rest of it be read as another program.
    if (programPath.contains(QLatin1Char('"'))) {
        TraceLine(QStringLiteral("AddRunOnceAutostart(): program path with a quote refused: ") + programPath);
        return trace.Return(false);
    }

    // The value name is the file name after the last slash of either kind: "C:\x\setup.exe" gives
    // "setup.exe", and a path with no separator gives -1, making the whole path the name. Two
    // programs with the same file name share one value, the later write replacing the earlier.
    const qsizetype separator = qMax(programPath.lastIndexOf(QLatin1Char('\\')),
                                     programPath.lastIndexOf(QLatin1Char('/')));
    const QString valueName = programPath.mid(separator + 1);
    // Quoted, so that a path with blanks cannot start another program.
    QString data = QLatin1Char('"') + programPath + QLatin1Char('"');
    if (!arguments.isEmpty())
        data += QLatin1Char(' ') + arguments;
    // Example: a 500-unit path plus its two quotes makes 502; 20 units of arguments and the blank
    // make 523, over 519, so the entry is refused.
    if (data.size() > kMaxRunOnceData) {
        TraceLine(QStringLiteral("AddRunOnceAutostart(): entry longer than %1 characters refused: ")
                      .arg(kMaxRunOnceData)
                  + data);
        return trace.Return(false);
    }

    RegKey key = 0;
    // Per-user RunOnce key, created if absent.
    const long created = registry()->RegCreateKeyEx(HKEY_CURRENT_USER, kRunOnceKey, KEY_ALL_ACCESS, &key);
    if (created != ERROR_SUCCESS) {
        TraceLine(QStringLiteral("RegCreateKeyEx() failed, ec = ") + QString::number(created));
        if (error)
            *error = created;
        return trace.Return(false);
    }
    const long written = registry()->RegSetValueEx(key, valueName, REG_SZ, regStringData(data));
    TraceLine(QStringLiteral("RegSetValueEx() returned ") + QString::number(written));
    registry()->RegCloseKey(key);
    if (error)
        *error = written;
    return trace.Return(written == ERROR_SUCCESS);
}

void CInstallationSettings::UpdatePathEnvironment()
{
    CTraceScope trace(QStringLiteral("CInstallationSettings::UpdatePathEnvironment()"));
    RegKey key = 0;
    // A failed open ends the refresh with the process environment unchanged.
    const long opened = registry()->RegOpenKeyEx(HKEY_LOCAL_MACHINE, kEnvironmentKey, KEY_ALL_ACCESS, &key);
    if (opened != ERROR_SUCCESS) {
        TraceLine(QStringLiteral("RegOpenKeyEx failed, ec = ") + QString::number(opened));
        return;
    }
    quint32 type = REG_NONE;
    QByteArray data;
    long queried = registry()->RegQueryValueEx(key, QStringLiteral("Path"), &type, &data);
    // A value over 3000 bytes counts as ERROR_MORE_DATA and a type other than REG_SZ or
    // REG_EXPAND_SZ as ERROR_INVALID_DATA, so both take the failure trace below.
    if (queried == ERROR_SUCCESS && data.size() > kMaxPathValueBytes)
        queried = ERROR_MORE_DATA;
    if (queried == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
        queried = ERROR_INVALID_DATA;
    if (queried != ERROR_SUCCESS) {
        TraceLine(QStringLiteral("RegQueryValueEx failed, ec = ") + QString::number(queried));
    } else {
        // %NAME% references in the registry text are expanded against this process's current
        // variables, and the result replaces only this process's Path; the registry value is not
        // written.
        const QString expanded = platform::ExpandEnvironmentStrings(regStringFromData(data));
        if (expanded.size() >= kMaxExpandedPathUnits) {
            TraceLine(QStringLiteral("SetEnvironmentVariable failed, ec = ") + QString::number(ERROR_INSUFFICIENT_BUFFER));
        } else if (qputenv("Path", expanded.toLocal8Bit())) {
            TraceLine(QStringLiteral("Path environment updated succesfully to: %s") + expanded);
        } else {
            TraceLine(QStringLiteral("SetEnvironmentVariable failed, ec = ") + QString::number(errno));
        }
    }
    // Reached on every path after a successful open, so the key is always closed.
    registry()->RegCloseKey(key);
}

// QDir::cleanPath first resolves "." and ".." parts and doubled separators, so the gate judges the
// normalised path.
void CInstallationSettings::MakePath(const QString &folder)
{
    // Through the file gate: nothing is made when a folder on the way leads
    // out of the root's drive.
    platform::confined::makeFolders(QDir::cleanPath(folder));
}

bool CInstallationSettings::ReadBackwardsCompatibilityVersion(const QString &upgradeCode, QString &version) const
{
    Q_UNUSED(upgradeCode);
    Q_UNUSED(version);
    TraceLine(QStringLiteral(
        "CInstallationSettings::ReadBackwardsCompatibilityVersion(LPTSTR strUpgradeCode, LPTSTR strVersion) START"));
    return false;
}

bool CInstallationSettings::RemoveRegistryEntriesOnUninstall(const QString &unused)
{
    Q_UNUSED(unused);
    TraceLine(QStringLiteral("CInstallationSettings::RemoveRegistryEntriesOnUninstall() START"));
    return false;
}
