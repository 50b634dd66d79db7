/*
 * Holds, as Latin-1 string constants, the segment and key names of the configuration files and the
 * option names of the command line. The constants sit in three namespaces, so one text can be a
 * segment, a file key and a command-line key at once without a clash (FONT is both a segment and a
 * key; REINSTALLMODE is both a file key and a command-line key). Being inline constexpr, each
 * constant has a single definition shared by every translation unit that includes the header, and
 * it needs no construction at run time.
 */
#pragma once

#include <QLatin1String>

// The names of the configuration files' segments and keys and of the
// command-line keys. Configuration keys are compared without regard to case,
// segment names and command-line keys exactly.

namespace icfsegment {
// The keys listed under "// GENERAL" below belong to this segment; MAINPACKAGE, ADDONPACKAGES and
// THIRDPARTYPACKAGES give the package numbers that the model looks up for every package when it
// orders the package list.
inline constexpr QLatin1String GENERAL("GENERAL");
inline constexpr QLatin1String AUTOSTART("AUTOSTART");
inline constexpr QLatin1String TEASER("TEASER");
// A package section's header is PKG followed by digits; a header that does not fit this gets
// validator event 2031, and the digits become the package number that AFFECTEDPKG refers to as
// "PKG<n>".
inline constexpr QLatin1String PKG("PKG");
inline constexpr QLatin1String VARIANT("VARIANT");
// The blocking and required product rules share the keys listed under "REQUIREDPRODUCT,
// BLOCKINGPRODUCT" as well as UPGRADECODE; a rule that names a package which does not exist gets
// event 2051 or 2052.
inline constexpr QLatin1String BLOCKINGPRODUCT("BLOCKINGPRODUCT");
inline constexpr QLatin1String REQUIREDPRODUCT("REQUIREDPRODUCT");
inline constexpr QLatin1String WEBUPDATE("WEBUPDATE");
// This is the only segment whose text differs from its constant's name, by a leading underscore;
// its one key, INSTALLSOURCE, carries the underscore in its text too.
inline constexpr QLatin1String INTERNAL("_INTERNAL");
inline constexpr QLatin1String CLEANCACHE("CLEANCACHE");
inline constexpr QLatin1String FONT("FONT");
inline constexpr QLatin1String OSSUPPORT("OSSUPPORT");
inline constexpr QLatin1String CUSTOMACTION("CUSTOMACTION");
} // namespace icfsegment

namespace icfkey {
// GENERAL
inline constexpr QLatin1String CONFIGFILEVERSION("CONFIGFILEVERSION");
// The command-line key TARGET can replace this folder; GetTargetFolder reports through
// fromCommandLine which of the two sources gave it.
inline constexpr QLatin1String TARGETFOLDER("TARGETFOLDER");
// This value also becomes part of the registry path HKLM\SOFTWARE\<manufacturer>\Installer, which
// is why IsManufacturerKeyName demands parts between backslashes that are not empty and at most
// 255 characters long.
inline constexpr QLatin1String MANUFACTURER("MANUFACTURER");
inline constexpr QLatin1String SILENTMODE("SILENTMODE");
inline constexpr QLatin1String HELPURL("HELPURL");
inline constexpr QLatin1String EULAFILEPREFIX("EULAFILEPREFIX");
inline constexpr QLatin1String COMMONCUSTOMOPTIONS("COMMONCUSTOMOPTIONS");
inline constexpr QLatin1String REINSTALLMODE("REINSTALLMODE");
inline constexpr QLatin1String HELPLINKFAQ("HELPLINKFAQ");
inline constexpr QLatin1String HELPLINKUSERGUIDE("HELPLINKUSERGUIDE");
inline constexpr QLatin1String FONT("FONT");
inline constexpr QLatin1String FONTFILE("FONTFILE");
// The value must be one of the LANGUAGES ids, otherwise the validator reports event 2049.
inline constexpr QLatin1String DEFAULTLANGUAGE("DEFAULTLANGUAGE");
inline constexpr QLatin1String TEASERRECURRINGPERIOD("TEASERRECURRINGPERIOD");
inline constexpr QLatin1String SHOWSPLASH("SHOWSPLASH");
inline constexpr QLatin1String LOGGINGAPPEND("LOGGINGAPPEND");
inline constexpr QLatin1String EXECUTEWMFCHECK("EXECUTEWMFCHECK");
// This is the number of the package section that becomes the main package; event 2046 is reported
// when no [PKG<n>] section has that number.
inline constexpr QLatin1String MAINPACKAGE("MAINPACKAGE");
inline constexpr QLatin1String TEASERCONFIGURL("TEASERCONFIGURL");
inline constexpr QLatin1String EULAFILEFORMAT("EULAFILEFORMAT");
// The value has the form "/L*v"; ParseLoggingString accepts it only when it begins with "/".
inline constexpr QLatin1String LOGGINGSTRING("LOGGINGSTRING");
// This key and the colour keys after it take "r,g,b", which ParseColor turns into a COLORREF with
// red in the low byte: "255,0,0" becomes 0x000000FF, and any other form leaves the colour
// unchanged.
inline constexpr QLatin1String TEXTCOLOR("TEXTCOLOR");
inline constexpr QLatin1String CAPTIONTEXTCOLOR("CAPTIONTEXTCOLOR");
inline constexpr QLatin1String DIMMEDTEXTCOLOR("DIMMEDTEXTCOLOR");
inline constexpr QLatin1String LISTSELECTEDTEXTCOLOR("LISTSELECTEDTEXTCOLOR");
inline constexpr QLatin1String LISTTEXTCOLOR("LISTTEXTCOLOR");
inline constexpr QLatin1String LISTSELECTEDBACKGROUNDCOLOR("LISTSELECTEDBACKGROUNDCOLOR");
inline constexpr QLatin1String LISTFLYBYSELECTEDCOLOR("LISTFLYBYSELECTEDCOLOR");
// This key and THIRDPARTYPACKAGES hold package numbers; UpdatePkgDataStructure puts the add-ons
// after the main and hidden packages, and other vendors' packages last.
inline constexpr QLatin1String ADDONPACKAGES("ADDONPACKAGES");
inline constexpr QLatin1String THIRDPARTYPACKAGES("THIRDPARTYPACKAGES");
inline constexpr QLatin1String LANGUAGES("LANGUAGES"); // also FONT

// PKG
inline constexpr QLatin1String PACKAGECONFIGURL("PACKAGECONFIGURL");
inline constexpr QLatin1String PACKAGEURL("PACKAGEURL");
inline constexpr QLatin1String PACKAGENAME("PACKAGENAME");
inline constexpr QLatin1String PACKAGEDIRECTORY("PACKAGEDIRECTORY");
inline constexpr QLatin1String VERSION("VERSION");
inline constexpr QLatin1String PATCHVERSION("PATCHVERSION");
inline constexpr QLatin1String USEFULLUPGRADE("USEFULLUPGRADE");
inline constexpr QLatin1String BACKWARDCOMPATIBLETOVERSION("BACKWARDCOMPATIBLETOVERSION");
// The value must be a GUID in braces, otherwise event 2061 is reported; the same key name is read
// in the product-rule segments.
inline constexpr QLatin1String UPGRADECODE("UPGRADECODE"); // also the product rules
// The value must be a GUID in braces, otherwise event 2062 is reported; the package's current code
// is what a custom action's affected product code is resolved to.
inline constexpr QLatin1String PRODUCTCODE("PRODUCTCODE"); // also AUTOSTART
inline constexpr QLatin1String PRODUCTGUID("PRODUCTGUID");
inline constexpr QLatin1String LANGFILEPREFIX("LANGFILEPREFIX");
inline constexpr QLatin1String ICONFILE("ICONFILE");
inline constexpr QLatin1String PKGLANGUAGES("PKGLANGUAGES");
inline constexpr QLatin1String UNINSTALLMODE("UNINSTALLMODE");
inline constexpr QLatin1String REQUIREDDISKSPACE("REQUIREDDISKSPACE");
inline constexpr QLatin1String PLATFORM("PLATFORM"); // also CUSTOMACTION, OSSUPPORT
inline constexpr QLatin1String TARGETOSS("TARGETOSS"); // also CUSTOMACTION
inline constexpr QLatin1String CUSTOMOPTIONS("CUSTOMOPTIONS");
inline constexpr QLatin1String TRANSFORMSREQUIRED("TRANSFORMSREQUIRED");
inline constexpr QLatin1String REPAIR("REPAIR");
inline constexpr QLatin1String FAILEDINSTALLATIONIGNORED("FAILEDINSTALLATIONIGNORED");
inline constexpr QLatin1String EXETIMEOUT("EXETIMEOUT");
inline constexpr QLatin1String WAITFORWINDOW("WAITFORWINDOW");
inline constexpr QLatin1String REQUIREREBOOT("REQUIREREBOOT");

// CUSTOMACTION
inline constexpr QLatin1String AFFECTEDPKG("AFFECTEDPKG");
inline constexpr QLatin1String EXECUTE("EXECUTE");
inline constexpr QLatin1String FILENAME("FILENAME");
inline constexpr QLatin1String COMMANDLINE("COMMANDLINE"); // also AUTOSTART
inline constexpr QLatin1String ACCEPTEDRETURNVALUES("ACCEPTEDRETURNVALUES");
inline constexpr QLatin1String IGNORERETURNVALUE("IGNORERETURNVALUE");
inline constexpr QLatin1String ERRORID("ERRORID");
inline constexpr QLatin1String ESTIMATEDDURATION("ESTIMATEDDURATION");
inline constexpr QLatin1String IGNOREINREBOOTCASE("IGNOREINREBOOTCASE");
inline constexpr QLatin1String COMPONENTPRODUCTCODE("COMPONENTPRODUCTCODE");
inline constexpr QLatin1String COMPONENTCODE("COMPONENTCODE"); // also AUTOSTART

// OSSUPPORT
inline constexpr QLatin1String TARGETOS("TARGETOS");
inline constexpr QLatin1String REQUIREDSPLEVEL("REQUIREDSPLEVEL");

// FONT
inline constexpr QLatin1String TYPEFACENAME("TYPEFACENAME");
inline constexpr QLatin1String FILE("FILE");
inline constexpr QLatin1String SIZECAPTION("SIZECAPTION");
inline constexpr QLatin1String SIZEHEADING("SIZEHEADING");
inline constexpr QLatin1String SIZETEXT("SIZETEXT");
inline constexpr QLatin1String SIZESMALLTEXT("SIZESMALLTEXT");
inline constexpr QLatin1String SIZETEASERTEXT("SIZETEASERTEXT");

// TEASER
inline constexpr QLatin1String PICTUREFILE("PICTUREFILE");
inline constexpr QLatin1String PICTUREFILERTL("PICTUREFILERTL");
inline constexpr QLatin1String TEXTFILE("TEXTFILE");
inline constexpr QLatin1String FONTSIZE("FONTSIZE");

// AUTOSTART
inline constexpr QLatin1String INCLUDEINREBOOT("INCLUDEINREBOOT");
inline constexpr QLatin1String INCLUDEINNOREBOOT("INCLUDEINNOREBOOT");

// REQUIREDPRODUCT, BLOCKINGPRODUCT
inline constexpr QLatin1String VERSIONMIN("VERSIONMIN");
inline constexpr QLatin1String VERSIONMAX("VERSIONMAX");
// Each product rule's affected packages become package numbers, where -1 stands for every package.
inline constexpr QLatin1String AFFECTEDPKGS("AFFECTEDPKGS");

// WEBUPDATE
inline constexpr QLatin1String ENABLED("ENABLED");
// ENABLED, this key and INSTALLERCONFIGURL are kept as raw texts, and GetWebUpdateSettings hands
// all three back without converting them.
inline constexpr QLatin1String CONNECTIONTIMEOUTINSECONDS("CONNECTIONTIMEOUTINSECONDS");
inline constexpr QLatin1String INSTALLERCONFIGURL("INSTALLERCONFIGURL");

// _INTERNAL
inline constexpr QLatin1String INSTALLSOURCE("_INSTALLSOURCE");

// CLEANCACHE
inline constexpr QLatin1String BEFOREINSTALLATION("BEFOREINSTALLATION");
// Each of the four CLEANCACHE keys feeds one of the GetCleanCache… flags of the model.
inline constexpr QLatin1String AFTERINSTALLATION("AFTERINSTALLATION");
inline constexpr QLatin1String BEFOREUNINSTALLATION("BEFOREUNINSTALLATION");
inline constexpr QLatin1String AFTERUNINSTALLATION("AFTERUNINSTALLATION");
} // namespace icfkey

// Command-line keys and their short forms, matched exactly.
namespace cmdkey {
// Each long key has a one- or two-letter short form; because the match is exact, "t" is not taken
// as "T".
inline constexpr QLatin1String TARGET("TARGET");
inline constexpr QLatin1String TARGET_SHORT("T");
// AsksForRunWithoutWindow treats SILENT=1 as a fully silent run that shows no window or message.
inline constexpr QLatin1String SILENT("SILENT");
inline constexpr QLatin1String SILENT_SHORT("S");
// StartLanguage reads this key before the application object exists; it answers -1 when the key is
// absent or when X or the maintenance switch alone decides the run.
inline constexpr QLatin1String LANG("LANG");
inline constexpr QLatin1String LANG_SHORT("L");
// Forced uninstall has only this one-letter form and no long form.
inline constexpr QLatin1String FORCED_UNINSTALL("X");
inline constexpr QLatin1String LOG("LOG");
// The package names given with this key are collected into the list that GetMaintenancePackage
// reads.
inline constexpr QLatin1String MAINTENANCE("MAINTENANCE");
inline constexpr QLatin1String MAINTENANCE_SHORT("M");
// A package left out with this key still keeps its place in the order as read, so the AFFECTEDPKG
// numbers of the other packages stay valid.
inline constexpr QLatin1String EXCLUDE("EXCLUDE");
inline constexpr QLatin1String EXCLUDE_SHORT("E");
inline constexpr QLatin1String UNPACK("UNPACK");
inline constexpr QLatin1String UNPACK_SHORT("U");
inline constexpr QLatin1String DISABLE("DISABLE");
inline constexpr QLatin1String DISABLE_SHORT("D");
inline constexpr QLatin1String MSI_CUSTOM_OPTIONS("MSI_CUSTOM_OPTIONS");
inline constexpr QLatin1String MSI_CUSTOM_OPTIONS_SHORT("O");
inline constexpr QLatin1String REINSTALLMODE("REINSTALLMODE");
inline constexpr QLatin1String REINSTALLMODE_SHORT("RM");
inline constexpr QLatin1String PATCH("PATCH");
inline constexpr QLatin1String PATCH_SHORT("P");
inline constexpr QLatin1String TEST("TEST");
// CHECK_WU counts as a run without a window only when no other start-up mode comes before it in
// the arguments.
inline constexpr QLatin1String CHECK_WU("CHECK_WU");
inline constexpr QLatin1String ZVK("ZVK");

// Values of LOG and DISABLE.
inline constexpr QLatin1String LOG_ON("ON");
inline constexpr QLatin1String LOG_OFF("OFF");
// AUTORUN and WEBUPDATE are the values of DISABLE; AUTORUN is reported through IsAutorunDisabled.
inline constexpr QLatin1String DISABLE_AUTORUN("AUTORUN");
inline constexpr QLatin1String DISABLE_WEBUPDATE("WEBUPDATE");
} // namespace cmdkey
