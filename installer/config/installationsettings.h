#pragma once

#include "configurationsource.h"
#include "settingstypes.h"
#include "validatorlink.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

class CUnicodeLineBuffer;
class CValidator;

// The configuration model of the setup program: everything read from
// Configuration.icf and the command line, and the answers to the engine's
// and the window's questions about it.
//
// The controller thread fills it (LoadSettings, then ParseCommandLine)
// before anyone else reads it. Afterwards only the package checks remove
// packages, and the web-update worker appends teasers and web-update
// packages; those two lists are guarded by a lock of their own.
//
// Scalars, texts and most records are handed out as copies. Package records
// are handed out as pointers that the model keeps owning: callers never
// delete them. A pointer stays valid until its record leaves the model
// (RemovePackage without keep, the release of a package backup, or the
// model's destruction).
//
// List queries take unsigned indices; an index at or past the end answers
// false (or 0) and leaves the out-arguments unchanged.
class CInstallationSettings
{
public:
    CInstallationSettings();
    // The clean-up of old installations reads an earlier configuration
    // with its own unpacker (not owned); texts start empty instead of null.
    explicit CInstallationSettings(CConfigurationSource *unpacker);
    virtual ~CInstallationSettings();

    CInstallationSettings(const CInstallationSettings &) = delete;
    CInstallationSettings &operator=(const CInstallationSettings &) = delete;

    // ---- Reading Configuration.icf ------------------------------------
    // Both read the whole buffer from its first character on. LoadSettings
    // answers false (nobody uses the answer); LoadSettingsForValidator true.
    bool LoadSettings(CUnicodeLineBuffer &buffer);
    bool LoadSettingsForValidator(CUnicodeLineBuffer &buffer);
    bool ExtractConfigurationFile(CUnicodeLineBuffer &buffer);
    // A MANUFACTURER that names a registry key below SOFTWARE: not empty,
    // parts between backslashes not empty and at most 255 characters.
    static bool IsManufacturerKeyName(const QString &manufacturer);

    static bool IsComment(const QString &line);
    // True only for a recognised segment header, with segment filled;
    // segment is zeroed for other lines.
    static bool IsSegment(const QString &line, configSegmentInfo_t &segment);
    // True for a key line: key before the first "=", value after it, both
    // trimmed; a line without "=" or with an empty value is none.
    static bool SplitKeyValue(const QString &line, QString &key, QString &value);
    // Applies a LOGGINGSTRING value ("/L*v"); true when it began with "/".
    static bool ParseLoggingString(loggingInfo_t &info, const QString &value);
    // "r,g,b" into a COLORREF (red in the low byte); other values leave
    // color unchanged.
    static void ParseColor(quint32 &color, const QString &value);

    // Orders the package list: main and hidden packages, then add-ons,
    // then other vendors' packages, each group in file order. The order is
    // also kept aside: the custom actions name their packages by position
    // in it, whatever leaves the list afterwards.
    void UpdatePkgDataStructure();

    void SetValidator(CValidator *validator);

    // ---- Command line ---------------------------------------------------
    // The argument list as QCoreApplication::arguments gives it: the
    // program path first. ParseCommandLine takes the process's arguments
    // when none were set.
    void SetArguments(const QStringList &arguments);
    QStringList GetArguments() const { return m_arguments; }
    // Applies every argument after the program path; answers the number
    // of accepted arguments.
    int ParseCommandLine();
    // Whether the arguments (program path first) ask for a run that shows
    // no window or message at all: a fully silent one (SILENT=1), or the
    // web-update check alone (CHECK_WU where no other start-up mode comes
    // first). Read as ParseCommandLine reads them; the program asks this
    // before it has an application object.
    static bool AsksForRunWithoutWindow(const QStringList &arguments);
    // The language the arguments (program path first) name with LANG,
    // read as ParseCommandLine reads it, for what the run says before it
    // knows its language; -1 where they name none, and where they make the
    // run a forced uninstall (X) or the maintenance switch alone, which
    // speak the language the suite was installed in, or none.
    static int StartLanguage(const QStringList &arguments);
    bool StoreCmdLineSetting(const QString &key, const QStringList &values);
    bool ParseSilentMode(const QString &value);
    bool ExcludePackage(const QString &packageName, bool keep);

    // ---- Scalars and texts ----------------------------------------------
    QString GetConfigFileVersion() const { return m_configFileVersion; }
    // fromCommandLine: the folder came from the TARGET key.
    void GetTargetFolder(QString &folder, bool &fromCommandLine) const;
    QString GetManufacturer() const { return m_manufacturer; }
    void GetSilentMode(installerSilentMode_t &mode) const;
    loggingInfo_t GetLoggingInfo() const { return m_loggingInfo; }
    QString GetLoggingString() const { return m_loggingString; }
    QString GetHelpUrl() const { return m_helpUrl; }
    QString GetHelpLinkFaq() const { return m_helpLinkFaq; }
    QString GetHelpLinkUserGuide() const { return m_helpLinkUserGuide; }
    QString GetReinstallMode() const { return m_reinstallMode; }
    QString GetEulaFilePrefix() const { return m_eulaFilePrefix; }
    // Always with a leading "." (".htm").
    QString GetEulaFileFormat() const { return m_eulaFileFormat; }
    QString GetCommonCustomOptions() const { return m_commonCustomOptions; }
    QString GetSilentModeText() const { return m_silentModeText; }
    QString GetFont() const { return m_font; }
    QString GetFontFile() const { return m_fontFile; }
    int GetMainPackageNumber() const { return m_mainPackageNumber; }
    int GetDefaultLanguage() const { return m_defaultLanguage; }
    // False when the command line gave no LANG.
    bool GetCmdLineLanguage(int &languageId) const;
    int GetTeaserRecurringPeriod() const { return m_teaserRecurringPeriod; }
    bool GetShowSplash() const { return m_showSplash; }
    bool GetCleanCacheBeforeInstallation() const { return m_cleanCacheBeforeInstallation; }
    bool GetCleanCacheAfterInstallation() const { return m_cleanCacheAfterInstallation; }
    bool GetCleanCacheBeforeUninstallation() const { return m_cleanCacheBeforeUninstallation; }
    bool GetCleanCacheAfterUninstallation() const { return m_cleanCacheAfterUninstallation; }
    bool GetExecuteWMFCheck() const { return m_executeWmfCheck; }
    QString GetTeaserConfigUrl() const { return m_teaserConfigUrl; }
    // ENABLED, CONNECTIONTIMEOUTINSECONDS and INSTALLERCONFIGURL; always true.
    bool GetWebUpdateSettings(QString &enabled, QString &timeout, QString &url) const;
    bool IsAutorunDisabled() const { return m_autorunDisabled; }
    bool IsLoggingOff() const { return m_loggingOff; }
    bool IsMaintenanceMode() const { return m_maintenanceMode; }
    bool IsCheckWebUpdateOnly() const { return m_checkWebUpdateOnly; }
    bool IsStartedByUpdater() const;
    // folder is written only when the answer is true.
    bool IsForcedUnpack(QString &folder) const;
    // mode is written in every case.
    bool IsForcedUninstall(uninstallMode_t &mode) const;
    quint32 GetTextColor() const { return m_textColor; }
    quint32 GetCaptionTextColor() const { return m_captionTextColor; }
    quint32 GetDimmedTextColor() const { return m_dimmedTextColor; }
    quint32 GetListSelectedTextColor() const { return m_listSelectedTextColor; }
    quint32 GetListTextColor() const { return m_listTextColor; }
    quint32 GetListSelectedBackgroundColor() const { return m_listSelectedBackgroundColor; }
    quint32 GetListFlyBySelectedColor() const { return m_listFlyBySelectedColor; }

    // ---- Languages ------------------------------------------------------
    uint GetNumberOfLanguages() const;
    // The id at index, then index moves on; false at the end.
    bool GetNextLanguage(uint &index, quint32 &languageId) const;
    bool IsLanguageSupported(quint32 languageId) const;

    // ---- Custom actions (copies) ----------------------------------------
    uint GetNumberOfCAs(customActionPhase_t phase) const;
    bool GetCA(customActionPhase_t phase, uint index, customActionInfo_t &action) const;
    uint GetNumberOfBeforeInstallCAs() const { return GetNumberOfCAs(CA_PHASE_BEFORE_INSTALL); }
    uint GetNumberOfAfterInstallCAs() const { return GetNumberOfCAs(CA_PHASE_AFTER_INSTALL); }
    uint GetNumberOfBeforeRepairCAs() const { return GetNumberOfCAs(CA_PHASE_BEFORE_REPAIR); }
    uint GetNumberOfAfterRepairCAs() const { return GetNumberOfCAs(CA_PHASE_AFTER_REPAIR); }
    uint GetNumberOfBeforeUninstallCAs() const { return GetNumberOfCAs(CA_PHASE_BEFORE_UNINSTALL); }
    uint GetNumberOfAfterUninstallCAs() const { return GetNumberOfCAs(CA_PHASE_AFTER_UNINSTALL); }
    bool GetBeforeInstallCA(uint index, customActionInfo_t &action) const { return GetCA(CA_PHASE_BEFORE_INSTALL, index, action); }
    bool GetAfterInstallCA(uint index, customActionInfo_t &action) const { return GetCA(CA_PHASE_AFTER_INSTALL, index, action); }
    bool GetBeforeRepairCA(uint index, customActionInfo_t &action) const { return GetCA(CA_PHASE_BEFORE_REPAIR, index, action); }
    bool GetAfterRepairCA(uint index, customActionInfo_t &action) const { return GetCA(CA_PHASE_AFTER_REPAIR, index, action); }
    bool GetBeforeUninstallCA(uint index, customActionInfo_t &action) const { return GetCA(CA_PHASE_BEFORE_UNINSTALL, index, action); }
    bool GetAfterUninstallCA(uint index, customActionInfo_t &action) const { return GetCA(CA_PHASE_AFTER_UNINSTALL, index, action); }
    // Drops the actions that do not fit the running system and fills the
    // product code of each remaining action's affected package. AFFECTEDPKG
    // "PKG<n>" names the n-th entry of the ordered package list as it was
    // read from the file: a package the command line left out (EXCLUDE)
    // keeps its place, so the actions of the others stay with them.
    void UpdateCustomActionsToSystem(int runningOs, bool is64Bit);

    // ---- Further records (copies) ---------------------------------------
    uint GetNumberOfAutostarts() const { return uint(m_autostarts.size()); }
    bool GetAutostart(uint index, autostartInfo_t &autostart) const;
    uint GetNumberOfSupportedOSs() const { return uint(m_osSupport.size()); }
    bool GetOsSupport(uint index, osSupportInfo_t &osSupport) const;
    uint GetNumberOfTeasers() const;
    bool GetTeaser(uint index, QString &pictureFile, QString &pictureFileRtl, QString &textFile,
                   QString &fontFile, QString &fontSize) const;
    bool GetTeaser(uint index, teaserInfo_t &teaser) const;
    uint GetNumberOfBlockingProducts() const { return uint(m_blockingProducts.size()); }
    uint GetNumberOfRequiredProducts() const { return uint(m_requiredProducts.size()); }
    bool GetBlockingProduct(uint index, QString &upgradeCode, QString &versionMin, QString &versionMax) const;
    bool GetRequiredProduct(uint index, QString &upgradeCode, QString &versionMin, QString &versionMax) const;
    // The product rules with the package numbers they apply to (-1: every
    // package); blocking or required rules.
    uint GetNumberOfProductLinks(bool blocking) const;
    bool GetProductLink(bool blocking, uint index, productInfo_t &product, QList<qint32> &packages) const;
    uint GetNumberOfFonts() const { return uint(m_fonts.size()); }
    bool GetFontInfo(uint index, fontInfo_t &font) const;
    // Entries equal to languageId over the LANGUAGES lists of all fonts.
    uint GetNumberOfSupportedFonts(quint32 languageId) const;

    // ---- Package list (pointers owned by the model) ---------------------
    uint GetNumberOfPackages() const { return uint(m_pkgBuffer.size()); }
    // index kHeldMainPackage gives the main package that RemovePackage
    // held aside, when there is one.
    static constexpr uint kHeldMainPackage = 0xFFFFFFFFu;
    bool GetPackage(uint index, pkgInfo_t *&pkg) const;
    // Index of the first PKG_TYPE_MAIN record; 0 when there is none.
    uint GetMainPackageIndex() const;
    // Takes the entry out of the list. The main package is held aside
    // (GetPackage(kHeldMainPackage)); any other record is destroyed unless
    // keep is set. A kept record stays owned by the model: it remains valid
    // until a release of a package backup that holds it, or until the model
    // is destroyed. Callers never delete it.
    bool RemovePackage(uint index, bool keep);
    bool RemovePackageRecord(pkgInfo_t *pkg, bool keep);
    // First record whose PACKAGENAME or PRODUCTCODE equals name exactly.
    bool FindPackage(const QString &name, pkgInfo_t *&pkg) const;
    // First record for which a non-empty argument equals its PRODUCTCODE,
    // UPGRADECODE or PACKAGEDIRECTORY.
    bool FindPackageByCodes(const QString &productCode, const QString &upgradeCode,
                            const QString &directory, pkgInfo_t *&pkg) const;
    // Records of kind, or of secondKind when that is not 0.
    uint CountPackagesOfType(int kind, int secondKind = 0) const;
    uint GetNumberOfAddOnPackages() const;
    uint GetNumberOfMainPackages() const; // main and hidden
    void GetPackageIndicesOfType(QList<uint> &indices, int kind, int secondKind = 0) const;
    void GetAddOnPackageIndices(QList<uint> &indices) const;
    void GetMainPackageIndices(QList<uint> &indices) const; // main and hidden
    void SelectHiddenPackages(bool select, bool byState);

    // Backup of the package list around the package checks' removals.
    virtual bool AlwaysFalse() const;
    virtual void BackupPackages();
    virtual void RestorePackages();
    virtual bool GetSourceString(QString &text) const;
    virtual void ReleasePackageBackup();

    // Frees a record that no model holds.
    static void DeletePackageRecord(pkgInfo_t *pkg);

    // ---- Files the web update hands in -----------------------------------
    // Both wrap the raw UTF-16LE bytes in a line buffer and read from the
    // first character of the text on (behind the byte-order mark when there
    // is one). A teaser file adds its
    // TEASER segments to the teaser list; a package configuration adds each
    // segment to the web-update package list (package number 0) and counts
    // the lines that are exactly "[PKG]" into pkgCount, which it does not
    // reset. Both answer true.
    bool ExtractTeaserFile(const char *bytes, qsizetype count);
    bool ExtractPackageConfigFile(const char *bytes, qsizetype count, int &pkgCount);

    // ---- Web-update packages (pointers owned by the model, locked) -------
    uint GetNumberOfWebUpdatePackages() const;
    bool GetWebUpdatePackage(uint index, pkgInfo_t *&pkg) const;
    // First record whose UPGRADECODE, PRODUCTCODE or PACKAGEURL equals text.
    bool FindWebUpdatePackage(const QString &text, pkgInfo_t *&pkg) const;
    bool RemoveWebUpdatePackage(uint index);

    // ---- Names given with MAINTENANCE, spare texts ------------------------
    uint GetNumberOfMaintenancePackages() const { return uint(m_maintenancePackages.size()); }
    bool GetMaintenancePackage(uint index, QString &name) const;
    uint GetNumberOfSpareTexts() const { return uint(m_spareTexts.size()); }
    bool GetSpareText(uint index, QString &text) const;

    // ---- Registry and environment -----------------------------------------
    // HKLM\SOFTWARE\<manufacturer>\Installer\<product code>, value LangID.
    // The product code must be a GUID in braces. When the registry refuses
    // the write, error (optional) receives its code; it stays 0 for a
    // product code refused before.
    bool SetInstalledLanguage(const QString &productCode, quint32 languageId, long *error = nullptr);
    // Sets languageId to the stored id, or to -1 when none could be read
    // (also for a value that is not a four-byte REG_DWORD); answers it.
    int GetInstalledLanguage(const QString &productCode, int &languageId) const;
    bool RemoveInstalledLanguage(const QString &productCode);
    // HKCU ...\RunOnce: value named after the program's file name, data the
    // quoted program path and the arguments. When the registry refuses the
    // write, error (optional) receives its code; it stays 0 for an entry
    // refused before (an empty path, a quote in it, too long).
    bool AddRunOnceAutostart(const QString &programPath, const QString &arguments, long *error = nullptr);
    // Sets the process's Path from the machine environment.
    void UpdatePathEnvironment();
    static void MakePath(const QString &folder);
    bool ReadBackwardsCompatibilityVersion(const QString &upgradeCode, QString &version) const;
    bool RemoveRegistryEntriesOnUninstall(const QString &unused);

    // The key path below HKEY_LOCAL_MACHINE of the installed-language value.
    QString InstalledLanguageKeyPath(const QString &productCode) const;

    CConfigurationSource *GetUnpacker() const { return m_unpacker; }
    // Hands the folder to the unpacker the model was made with as the
    // folder to read configuration files from when they are missing beside
    // the program; false (and nothing done) for a model made without one.
    bool SetUnpackerFallbackFolder(const QString &folder);

private:
    // One entry of the ordered package list as it was read.
    struct orderedPackage_t
    {
        qint32 packageNumber = 0;
        QString productCode;
    };

    struct productLink_t
    {
        productInfo_t *product = nullptr;
        QList<qint32> affectedPackages; // -1 stands for every package
    };

    // Segment readers: each reads from the line after its header up to the
    // next recognised header, which it leaves unread.
    void ExtractGeneralSettings(CUnicodeLineBuffer &buffer);
    void ExtractPkgSettings(CUnicodeLineBuffer &buffer, int packageNumber, bool toPackageList);
    void ExtractCustomActionSettings(CUnicodeLineBuffer &buffer);
    void ExtractOssupportSettings(CUnicodeLineBuffer &buffer);
    void ExtractFontSettings(CUnicodeLineBuffer &buffer, int number);
    void ExtractTeaserSettings(CUnicodeLineBuffer &buffer);
    void ExtractAutostartSettings(CUnicodeLineBuffer &buffer);
    void ExtractWebUpdateSettings(CUnicodeLineBuffer &buffer);
    void ExtractInternalSettings(CUnicodeLineBuffer &buffer);
    void ExtractCleanCacheSettings(CUnicodeLineBuffer &buffer);
    void ExtractProductSettings(CUnicodeLineBuffer &buffer, const configSegmentInfo_t &segment);

    pkgType_t PackageTypeFor(int packageNumber, bool toPackageList);
    void LinkProductRules(pkgInfo_t &pkg) const;
    void FilterCustomActionList(QList<customActionInfo_t> &actions, int runningOs, bool is64Bit);

    // Package records: m_pkgStore owns them, the other lists point into it.
    pkgInfo_t *AdoptPackage(std::unique_ptr<pkgInfo_t> pkg);
    void DestroyPackage(pkgInfo_t *pkg);
    bool IsInPackageList(const pkgInfo_t *pkg) const;
    // The record of segment [PKG<number>] in the package list, or the
    // held-aside main package; null when neither is.
    const pkgInfo_t *FindPackageByNumber(qint32 number) const;
    void TakeOutOfPackageList(std::deque<pkgInfo_t *>::iterator it, bool keep);

    bool CheckProductCode(const QString &productCode, const char *function) const;

    CConfigurationSource *m_unpacker = nullptr;
    QString m_sourceString;
    QString m_configFileVersion;
    QString m_targetFolder;
    QString m_manufacturer;
    QString m_loggingString;
    QString m_helpUrl;
    QString m_unpackFolder;
    QString m_eulaFilePrefix;
    QString m_eulaFileFormat;
    QString m_commonCustomOptions;
    QString m_reinstallMode;
    QString m_helpLinkFaq;
    QString m_helpLinkUserGuide;
    QString m_silentModeText;
    QStringList m_arguments;
    uninstallMode_t m_forcedUninstallMode = UNINSTALL_MODE_NO;
    int m_mainPackageNumber = -1;
    // Set once the main package's segment has been read: later segments
    // with the same number, and downloaded records, never become main.
    bool m_mainPackageFound = false;
    // ADDONPACKAGES and THIRDPARTYPACKAGES, looked up for every package.
    QSet<quint32> m_addOnPackageNumbers;
    QSet<quint32> m_thirdPartyPackageNumbers;
    int m_defaultLanguage = 0;
    int m_teaserRecurringPeriod = 0;
    int m_cmdLineLanguage = -1;
    bool m_showSplash = false;
    bool m_autorunDisabled = false;
    bool m_loggingOff = false;
    bool m_forcedUnpack = false;
    bool m_forcedUninstall = false;
    bool m_maintenanceMode = false;
    bool m_targetFromCommandLine = false;
    bool m_cleanCacheBeforeInstallation = false;
    bool m_cleanCacheAfterInstallation = false;
    bool m_cleanCacheBeforeUninstallation = false;
    bool m_cleanCacheAfterUninstallation = false;
    bool m_checkWebUpdateOnly = false;
    bool m_startedByUpdater = false;
    bool m_executeWmfCheck = false;
    quint32 m_textColor = 0;
    quint32 m_captionTextColor = 0;
    quint32 m_dimmedTextColor = 0;
    quint32 m_listSelectedTextColor = 0;
    quint32 m_listTextColor = 0;
    quint32 m_listSelectedBackgroundColor = 0;
    quint32 m_listFlyBySelectedColor = 0;
    QString m_wuEnabled;
    QString m_wuTimeout;
    QString m_wuUrl;
    QString m_teaserConfigUrl;
    QList<quint32> m_languages;
    loggingInfo_t m_loggingInfo;
    QString m_font;
    QString m_fontFile;
    QList<customActionInfo_t> m_customActions[CA_PHASE_COUNT];

    std::vector<std::unique_ptr<pkgInfo_t>> m_pkgStore;
    std::deque<pkgInfo_t *> m_pkgBuffer;
    QList<orderedPackage_t> m_orderAsRead; // the package list when it was ordered
    pkgInfo_t *m_heldMainPackage = nullptr;
    std::deque<pkgInfo_t *> m_pkgBackup;

    installerSilentMode_t m_silentMode;
    QList<fontInfo_t> m_fonts;
    QList<autostartInfo_t> m_autostarts;
    std::vector<std::unique_ptr<productInfo_t>> m_blockingProducts;
    std::vector<std::unique_ptr<productInfo_t>> m_requiredProducts;
    QList<productLink_t> m_requiredLinks;
    QList<productLink_t> m_blockingLinks;
    QStringList m_spareTexts;
    QStringList m_maintenancePackages;
    QList<osSupportInfo_t> m_osSupport;
    validatorLink_t m_validator;

    // Guards the lists the web-update worker appends to.
    mutable QMutex m_listMutex;
    QList<teaserInfo_t> m_teasers;
    std::deque<std::unique_ptr<pkgInfo_t>> m_webUpdatePackages;
};
