#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Records and enumerations shared by the configuration model and its users.

// The pages and dialogs a run may show, from the SILENT command-line key.
// Without the key every letter flag is set and silent is clear.
struct installerSilentMode_t
{
    bool silent = false; // "1": no user interface at all
    bool G = true;       // language page
    bool E = true;       // error messages
    bool W = true;       // welcome page
    bool L = true;       // licence page
    bool R = true;
    bool M = true;
    bool P = true;       // progress page
    bool F = true;       // completion page
    bool I = true;
    bool T = true;
    bool C = true;       // copy-files dialog
};

// The platform a package, custom action or supported system is made for.
enum platform_t {
    PLATFORM_UNKNOWN = 0,
    PLATFORM_32 = 1,
    PLATFORM_64 = 2,
};

// Windows versions as the configuration names them.
enum targetOs_t {
    TARGET_OS_OTHER = 0,
    TARGET_OS_WIN2000 = 1,
    TARGET_OS_WINXP = 2,
    TARGET_OS_WINVISTA = 3,
    TARGET_OS_WIN7 = 4,
};

// The kind of a segment header of a configuration file.
enum configSegmentType_t {
    CONFIG_SEGMENT_UNKNOWN = 0,
    CONFIG_SEGMENT_GENERAL = 1,
    CONFIG_SEGMENT_AUTOSTART = 2,
    CONFIG_SEGMENT_TEASER = 3,
    CONFIG_SEGMENT_PKG = 4,
    CONFIG_SEGMENT_VARIANT = 5,
    CONFIG_SEGMENT_BLOCKINGPRODUCT = 6,
    CONFIG_SEGMENT_REQUIREDPRODUCT = 7,
    CONFIG_SEGMENT_WEBUPDATE = 8,
    CONFIG_SEGMENT_INTERNAL = 9,
    CONFIG_SEGMENT_CLEANCACHE = 10,
    CONFIG_SEGMENT_FONT = 11,
    CONFIG_SEGMENT_OSSUPPORT = 12,
    CONFIG_SEGMENT_CUSTOMACTION = 13,
};

// One segment header: [NAME], [NAME<n>] or [NAME<n>-<m>].
struct configSegmentInfo_t
{
    qint32 type = CONFIG_SEGMENT_UNKNOWN; // configSegmentType_t
    qint32 firstNumber = 0;               // 0 when absent
    qint32 secondNumber = 0;              // 0 when absent
};

// The role of a package in the suite.
enum pkgType_t {
    PKG_TYPE_MAIN = 1,
    PKG_TYPE_ADDON = 2,
    PKG_TYPE_HIDDEN = 3,
    PKG_TYPE_THIRDPARTY = 4,
};

// When a package may be uninstalled (UNINSTALLMODE).
enum uninstallMode_t {
    UNINSTALL_MODE_NO = 0,
    UNINSTALL_MODE_IF_SAME_VERSION = 1,
    UNINSTALL_MODE_ALWAYS = 2,
};

// Windows Installer log settings (LOGGINGSTRING, LOGGINGAPPEND).
struct loggingInfo_t
{
    bool append = false; // append to an existing log file
    quint32 mode = 0;    // INSTALLLOGMODE bits; 0 means no log
};

// A rule on another product (REQUIREDPRODUCT or BLOCKINGPRODUCT segment).
struct productInfo_t
{
    QString upgradeCode; // UPGRADECODE
    QString versionMin;  // VERSIONMIN, as written
    QString versionMax;  // VERSIONMAX, as written
};

// A language- and system-specific variant of a package. No reader fills
// these; the validator checks those a host adds.
struct pkgVariant_t
{
    QList<quint32> languages; // Windows language ids
    QSet<int> targetOSs;      // targetOs_t values
};

// One Windows Installer package of the suite (PKG segment, or a downloaded
// package configuration). The configuration model owns every record it
// hands out by pointer; callers never delete one.
struct pkgInfo_t
{
    QString packageConfigUrl;           // PACKAGECONFIGURL
    QString packageUrl;                 // PACKAGEURL
    QString packageName;                // PACKAGENAME: the .msi file name
    QString packageDirectory;           // PACKAGEDIRECTORY: folder in the payload
    QString version;                    // VERSION, dotted as written
    QString patchVersion;               // PATCHVERSION
    QString useFullUpgrade;             // USEFULLUPGRADE, as written
    QString backwardCompatibleToVersion; // BACKWARDCOMPATIBLETOVERSION
    QString upgradeCode;                // UPGRADECODE
    QString productCode;                // PRODUCTCODE or PRODUCTGUID
    QString langFilePrefix;             // LANGFILEPREFIX
    QString iconFile;                   // ICONFILE
    QList<quint32> languages;           // PKGLANGUAGES: Windows language ids
    uninstallMode_t uninstallMode = UNINSTALL_MODE_ALWAYS; // UNINSTALLMODE
    bool uninstallModePresent = false;  // the segment held UNINSTALLMODE
    qint32 requiredDiskSpace = -1;      // REQUIREDDISKSPACE; -1 not given
    platform_t platform = PLATFORM_UNKNOWN; // PLATFORM
    QSet<int> targetOSs;                // TARGETOSS: targetOs_t values
    QString customOptions;              // CUSTOMOPTIONS: Windows Installer options
    bool transformsRequired = false;    // TRANSFORMSREQUIRED
    bool repairAllowed = true;          // REPAIR
    bool failureIgnored = false;        // FAILEDINSTALLATIONIGNORED
    qint32 exeTimeout = 600000;         // EXETIMEOUT, in milliseconds
    QString waitForWindow;              // WAITFORWINDOW
    bool rebootRequired = false;        // REQUIREREBOOT
    qint32 packageNumber = 0;           // the header's number; 0 when downloaded
    pkgType_t type = PKG_TYPE_HIDDEN;   // the package's role
    QList<productInfo_t *> blockingProducts; // rules owned by the model
    QList<productInfo_t *> requiredProducts; // rules owned by the model
    QStringList patchFiles;             // command-line PATCH files
    bool selected = true;               // takes part in the operation
    qint32 installedState = 0;          // set by the package checks
    qint32 actionState = 0;             // set by the package checks
    QList<pkgVariant_t> variants;       // see pkgVariant_t
};

// One custom-action program run before or after the packages.
struct customActionInfo_t
{
    QString affectedPackage;        // AFFECTEDPKG
    QString affectedProductCode;    // filled when the actions are fitted to the system
    QString executionPhases;        // EXECUTE
    QString fileName;               // FILENAME
    QString commandLine;            // COMMANDLINE
    QString acceptedReturnValues;   // ACCEPTEDRETURNVALUES
    QString ignoreReturnValue;      // IGNORERETURNVALUE
    QString errorId;                // ERRORID
    QString folder;                 // set by the controller when it plans the step
    platform_t platform = PLATFORM_UNKNOWN;
    QSet<int> targetOSs;            // targetOs_t values
    int estimatedDuration = 0;      // seconds
    bool ignoreInRebootCase = false;
    QString componentProductCode;
    QString componentCode;
    // The n of the affected package's [PKG<n>] segment, filled with its
    // product code; -1 while the action names no package.
    qint32 affectedPackageNumber = -1;
};

// The execution phases of custom actions, in the order of their lists.
enum customActionPhase_t {
    CA_PHASE_BEFORE_INSTALL = 0,
    CA_PHASE_AFTER_INSTALL = 1,
    CA_PHASE_BEFORE_REPAIR = 2,
    CA_PHASE_AFTER_REPAIR = 3,
    CA_PHASE_BEFORE_UNINSTALL = 4,
    CA_PHASE_AFTER_UNINSTALL = 5,
    CA_PHASE_COUNT = 6,
};

// One supported system (OSSUPPORT segment).
struct osSupportInfo_t
{
    targetOs_t targetOs = TARGET_OS_OTHER; // TARGETOS
    platform_t platform = PLATFORM_UNKNOWN; // PLATFORM
    qint32 requiredSpLevel = 0;             // REQUIREDSPLEVEL: lowest service pack
};

// One font (FONT segment).
struct fontInfo_t
{
    QString typefaceName;       // TYPEFACENAME, 1 to 32 characters
    QString file;               // FILE
    qint32 sizeCaption = 22;    // SIZECAPTION
    qint32 sizeHeading = 20;    // SIZEHEADING
    qint32 sizeText = 18;       // SIZETEXT
    qint32 sizeSmallText = 16;  // SIZESMALLTEXT
    qint32 sizeTeaserText = 20; // SIZETEASERTEXT
    QList<quint32> languages;   // LANGUAGES: Windows language ids
};

// One teaser shown while the packages install (TEASER segment).
struct teaserInfo_t
{
    QString pictureFile;    // PICTUREFILE
    QString pictureFileRtl; // PICTUREFILERTL
    QString textFile;       // TEXTFILE
    QString fontFile;       // FONTFILE
    QString fontSize;       // FONTSIZE, as written
};

// One program started after the installation (AUTOSTART segment).
struct autostartInfo_t
{
    QString componentCode;         // COMPONENTCODE
    QString productCode;           // PRODUCTCODE
    QString commandLine;           // COMMANDLINE
    bool includeInReboot = true;   // INCLUDEINREBOOT: run once after a restart
    bool includeInNoReboot = true; // INCLUDEINNOREBOOT: start when no restart follows
};
