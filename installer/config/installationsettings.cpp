// The configuration model: construction, queries and the package lists.

#include "installationsettings.h"

#include "settingsvalues_p.h"
#include "trace.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// The entry at index of list, copied into entry; false when there is none.
template<typename List, typename Entry>
bool CopyEntry(const List &list, uint index, Entry &entry)
{
    // Because the index is unsigned, a single upper-bound check covers every invalid index; when
    // the check fails, entry is left untouched.
    if (index >= uint(list.size()))
        return false;
    entry = list.at(index);
    return true;
}

} // namespace

CInstallationSettings::CInstallationSettings()
{
    // Both constructors run this one, because the unpacker form delegates to it, so the validator
    // link always points back at its model.
    m_validator.owner = this;
}

CInstallationSettings::CInstallationSettings(CConfigurationSource *unpacker)
    : CInstallationSettings()
{
    // The model does not own the unpacker; a default-constructed model leaves it null, and
    // SetUnpackerFallbackFolder then answers false.
    m_unpacker = unpacker;
    // This form starts with empty instead of null texts; the web-update
    // texts and the teaser address stay null.
    const QString empty(QLatin1String(""));
    // The list covers sixteen texts; the web-update texts and the teaser address are left out of
    // it. GetSourceString still answers false for an empty source string.
    for (QString *text : {&m_sourceString, &m_configFileVersion, &m_targetFolder, &m_manufacturer,
                          &m_loggingString, &m_helpUrl, &m_unpackFolder, &m_eulaFilePrefix,
                          &m_eulaFileFormat, &m_commonCustomOptions, &m_reinstallMode, &m_helpLinkFaq,
                          &m_helpLinkUserGuide, &m_silentModeText, &m_font, &m_fontFile})
        *text = empty;
}

CInstallationSettings::~CInstallationSettings()
{
    // Every package record lives in m_pkgStore; the lists only point into it.
    m_pkgBackup.clear();
    // Only pointers are dropped here; the records themselves are freed afterwards, when
    // m_pkgStore's unique_ptrs are destroyed along with the other members.
    m_pkgBuffer.clear();
    m_heldMainPackage = nullptr;
}

void CInstallationSettings::SetValidator(CValidator *validator)
{
    // The owner is set again together with the validator, so the link stays consistent whatever
    // was done to it before.
    m_validator.validator = validator;
    m_validator.owner = this;
}

// ---- Scalars ---------------------------------------------------------------

void CInstallationSettings::GetTargetFolder(QString &folder, bool &fromCommandLine) const
{
    folder = m_targetFolder;
    fromCommandLine = m_targetFromCommandLine;
}

void CInstallationSettings::GetSilentMode(installerSilentMode_t &mode) const
{
    mode = m_silentMode;
}

bool CInstallationSettings::GetCmdLineLanguage(int &languageId) const
{
    // -1 marks that no LANG was given, and in that case languageId is left untouched.
    if (m_cmdLineLanguage == -1)
        return false;
    languageId = m_cmdLineLanguage;
    return true;
}

bool CInstallationSettings::GetWebUpdateSettings(QString &enabled, QString &timeout, QString &url) const
{
    enabled = m_wuEnabled;
    timeout = m_wuTimeout;
    url = m_wuUrl;
    // All three texts are copied as they stand, empty or null included, so the answer is always
    // true.
    return true;
}

bool CInstallationSettings::IsStartedByUpdater() const
{
    return m_startedByUpdater;
}

bool CInstallationSettings::IsForcedUnpack(QString &folder) const
{
    // The out-argument is written only when unpacking is forced; otherwise the caller's folder
    // keeps its value.
    if (m_forcedUnpack)
        folder = m_unpackFolder;
    return m_forcedUnpack;
}

bool CInstallationSettings::IsForcedUninstall(uninstallMode_t &mode) const
{
    mode = m_forcedUninstallMode;
    return m_forcedUninstall;
}

// ---- Languages -------------------------------------------------------------

uint CInstallationSettings::GetNumberOfLanguages() const
{
    return uint(m_languages.size());
}

bool CInstallationSettings::GetNextLanguage(uint &index, quint32 &languageId) const
{
    // With the languages {1031, 1033} and index 0, the calls yield 1031 and then 1033, leaving
    // index at 2; a third call answers false and leaves index at 2.
    if (!CopyEntry(m_languages, index, languageId))
        return false;
    ++index;
    return true;
}

bool CInstallationSettings::IsLanguageSupported(quint32 languageId) const
{
    return m_languages.contains(languageId);
}

bool CInstallationSettings::SetUnpackerFallbackFolder(const QString &folder)
{
    if (!m_unpacker)
        return false;
    m_unpacker->SetFallbackSourceFolder(folder);
    return true;
}

// ---- Custom actions ----------------------------------------------------------

uint CInstallationSettings::GetNumberOfCAs(customActionPhase_t phase) const
{
    // The range check comes before the array is indexed, so an out-of-range phase counts as zero
    // actions, and GetCA then answers false for it.
    if (phase < 0 || phase >= CA_PHASE_COUNT)
        return 0;
    return uint(m_customActions[phase].size());
}

bool CInstallationSettings::GetCA(customActionPhase_t phase, uint index, customActionInfo_t &action) const
{
    if (index >= GetNumberOfCAs(phase))
        return false;
    action = m_customActions[phase].at(index);
    return true;
}

void CInstallationSettings::UpdateCustomActionsToSystem(int runningOs, bool is64Bit)
{
    // Every phase is filtered in place, and affected packages are resolved for each action that
    // remains.
    for (QList<customActionInfo_t> &actions : m_customActions)
        FilterCustomActionList(actions, runningOs, is64Bit);
}

void CInstallationSettings::FilterCustomActionList(QList<customActionInfo_t> &actions, int runningOs, bool is64Bit)
{
    if (actions.isEmpty())
        return;
    QList<customActionInfo_t> kept;
    for (customActionInfo_t &action : actions) {
        // Only PLATFORM_32 on a 32-bit system or PLATFORM_64 on a 64-bit system counts as a
        // matching platform; PLATFORM_UNKNOWN never does.
        const bool platformMatches = (action.platform == PLATFORM_32 && !is64Bit)
                                     || (action.platform == PLATFORM_64 && is64Bit);
        // Without target systems, an action is kept when its platform is unknown or matches. With
        // target systems, both the system and the platform must match, so a target list combined
        // with PLATFORM_UNKNOWN drops the action on any system.
        const bool fits = action.targetOSs.isEmpty()
                              ? action.platform == PLATFORM_UNKNOWN || platformMatches
                              : action.targetOSs.contains(runningOs) && platformMatches;
        if (!fits)
            continue;

        if (!action.affectedPackage.isEmpty()) {
            // "PKG<n>" names the n-th entry of the ordered list as read.
            action.affectedPackage.remove(QLatin1String("PKG"));
            bool ok = false;
            const int position = action.affectedPackage.toInt(&ok, 10) - 1;
            // A value that is not a number, zero, or a number past the read order leaves the
            // affected number and code as they were.
            if (ok && position >= 0 && position < m_orderAsRead.size()) {
                const orderedPackage_t &entry = m_orderAsRead.at(position);
                action.affectedPackageNumber = entry.packageNumber;
                // The package's code as it is now; a package that has left
                // the list keeps the one it was read with, and takes its
                // actions with it.
                action.affectedProductCode = entry.productCode;
                // A package that is still in the list, or is the held-aside main package, supplies
                // its current product code in place of the one recorded when the order was read.
                const pkgInfo_t *pkg = FindPackageByNumber(entry.packageNumber);
                if (pkg)
                    action.affectedProductCode = pkg->productCode;
            }
        }
        kept.append(action);
    }
    // Actions that do not fit are gone from the model after this, so later calls to GetNumberOfCAs
    // see only the kept ones.
    actions = kept;
}

// ---- Further records -----------------------------------------------------------

bool CInstallationSettings::GetAutostart(uint index, autostartInfo_t &autostart) const
{
    return CopyEntry(m_autostarts, index, autostart);
}

bool CInstallationSettings::GetOsSupport(uint index, osSupportInfo_t &osSupport) const
{
    return CopyEntry(m_osSupport, index, osSupport);
}

uint CInstallationSettings::GetNumberOfTeasers() const
{
    // The teaser list is read under the same lock that the web-update worker takes when it
    // appends, so the count and the copy are never torn.
    const QMutexLocker locker(&m_listMutex);
    return uint(m_teasers.size());
}

bool CInstallationSettings::GetTeaser(uint index, teaserInfo_t &teaser) const
{
    const QMutexLocker locker(&m_listMutex);
    return CopyEntry(m_teasers, index, teaser);
}

bool CInstallationSettings::GetTeaser(uint index, QString &pictureFile, QString &pictureFileRtl,
                                      QString &textFile, QString &fontFile, QString &fontSize) const
{
    teaserInfo_t teaser;
    if (!GetTeaser(index, teaser))
        return false;
    pictureFile = teaser.pictureFile;
    pictureFileRtl = teaser.pictureFileRtl;
    textFile = teaser.textFile;
    fontFile = teaser.fontFile;
    fontSize = teaser.fontSize;
    return true;
}

namespace {

bool GetProduct(const std::vector<std::unique_ptr<productInfo_t>> &products, uint index,
                QString &upgradeCode, QString &versionMin, QString &versionMax)
{
    // The index is compared against the vector's size; the out-arguments keep their values when
    // the answer is false.
    if (index >= products.size())
        return false;
    const productInfo_t &product = *products.at(index);
    upgradeCode = product.upgradeCode;
    versionMin = product.versionMin;
    versionMax = product.versionMax;
    return true;
}

} // namespace

bool CInstallationSettings::GetBlockingProduct(uint index, QString &upgradeCode, QString &versionMin,
                                               QString &versionMax) const
{
    return GetProduct(m_blockingProducts, index, upgradeCode, versionMin, versionMax);
}

bool CInstallationSettings::GetRequiredProduct(uint index, QString &upgradeCode, QString &versionMin,
                                               QString &versionMax) const
{
    return GetProduct(m_requiredProducts, index, upgradeCode, versionMin, versionMax);
}

bool CInstallationSettings::GetFontInfo(uint index, fontInfo_t &font) const
{
    return CopyEntry(m_fonts, index, font);
}

uint CInstallationSettings::GetNumberOfSupportedFonts(quint32 languageId) const
{
    TraceLine(QStringLiteral("CInstallationSettings::GetNumberOfSupportedFonts() for langId: ")
              + QString::number(languageId));
    uint count = 0;
    // The result counts matching entries, not fonts: with fonts {1031, 1033} and {1033}, asking
    // for 1033 gives 2. The traced font number is 1-based.
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        for (quint32 id : m_fonts.at(i).languages) {
            if (id != languageId)
                continue;
            ++count;
            TraceLine(QStringLiteral("CInstallationSettings::GetNumberOfSupportedFonts() Supperted font found")
                      + QString::number(i + 1));
        }
    }
    return count;
}

bool CInstallationSettings::GetMaintenancePackage(uint index, QString &name) const
{
    return CopyEntry(m_maintenancePackages, index, name);
}

bool CInstallationSettings::GetSpareText(uint index, QString &text) const
{
    return CopyEntry(m_spareTexts, index, text);
}

bool CInstallationSettings::AlwaysFalse() const
{
    return false;
}

bool CInstallationSettings::GetSourceString(QString &text) const
{
    // The text is copied even when it is empty; in that case the answer is false.
    text = m_sourceString;
    return !m_sourceString.isEmpty();
}

// ---- Web-update packages -------------------------------------------------------

uint CInstallationSettings::GetNumberOfWebUpdatePackages() const
{
    const QMutexLocker locker(&m_listMutex);
    return uint(m_webUpdatePackages.size());
}

bool CInstallationSettings::GetWebUpdatePackage(uint index, pkgInfo_t *&pkg) const
{
    const QMutexLocker locker(&m_listMutex);
    if (index >= m_webUpdatePackages.size())
        return false;
    // The lock is released on return, so the caller uses the record without holding it; the
    // pointer stays valid until RemoveWebUpdatePackage erases that entry.
    pkg = m_webUpdatePackages.at(index).get();
    return pkg != nullptr;
}

bool CInstallationSettings::FindWebUpdatePackage(const QString &text, pkgInfo_t *&pkg) const
{
    const QMutexLocker locker(&m_listMutex);
    for (const std::unique_ptr<pkgInfo_t> &record : m_webUpdatePackages) {
        // Null entries are skipped, and the first record in list order that matches any of the
        // three fields wins.
        if (record && (record->upgradeCode == text || record->productCode == text || record->packageUrl == text)) {
            pkg = record.get();
            return true;
        }
    }
    return false;
}

bool CInstallationSettings::RemoveWebUpdatePackage(uint index)
{
    const QMutexLocker locker(&m_listMutex);
    if (index >= m_webUpdatePackages.size() || !m_webUpdatePackages.at(index))
        return false;
    // Erasing the unique_ptr destroys the record, so a pointer handed out for it earlier no longer
    // refers to a live record; the later entries move down by one index.
    m_webUpdatePackages.erase(m_webUpdatePackages.begin() + index);
    return true;
}

void CInstallationSettings::DeletePackageRecord(pkgInfo_t *pkg)
{
    // This is meant for records that no model holds; deleting a null pointer does nothing.
    delete pkg;
}
