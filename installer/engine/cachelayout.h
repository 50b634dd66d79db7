#pragma once

#include <QLatin1String>
#include <QString>

// What stands where below an unpack folder (the unpack cache's folder for
// one suite, or a folder named for one unpack), the same as the payload
// names its entries:
//
//   Installer/Configuration.icf     the setup configuration
//   Installer/Downloads.sha256      the digests of the downloads that
//                                   took their names in Packages/
//   Installer/Language/             the installer's translation catalogues
//   Installer/Eula/                 the licence texts
//   Installer/Graphic/              pictures for the window's style
//   Installer/Teasers/              the teaser list, its pictures and texts
//   Installer/CommonCustomActions/  custom-action programs of no package
//   Packages/<directory>/Setup/     a package's files, and the downloads
//                                   that take their place
//   Packages/<directory>/Language/, Graphic/, CustomActions/
//                                   its texts, pictures and custom-action
//                                   programs
//   <directory>.log                 the package's Windows Installer log
//
// Every folder of this layout, the configuration file and the logs are
// reached through the names and functions below, and so are the texts the
// unpacker matches a folder's entries by (FolderName(): "Teasers"). The
// files inside the folders are named by the code that reads them: the
// teaser list, the catalogues and licences (named by language), the
// transforms (by language id), the style's Skin.icf.
//
// Folder names end with '/'. A root ends with '/', or is empty for the
// payload's own entry names.

inline constexpr QLatin1String kInstallerFolder("Installer/");
inline constexpr QLatin1String kPackagesFolder("Packages/");

inline constexpr QLatin1String kConfigurationFile("Configuration.icf");
// One line per download that took its name below Packages/: the SHA-256
// digest of the bytes its checks read, in 64 lower-case hex digits, two
// spaces and the file's path below the unpack folder
// ("Packages/<directory>/Setup/<file>"), as sha256sum writes it. A cache
// that an older version wrote has none.
inline constexpr QLatin1String kDownloadDigestsFile("Downloads.sha256");

// Below Installer/.
inline constexpr QLatin1String kLanguageFolder("Language/");
inline constexpr QLatin1String kEulaFolder("Eula/");
inline constexpr QLatin1String kGraphicFolder("Graphic/");
inline constexpr QLatin1String kTeasersFolder("Teasers/");
inline constexpr QLatin1String kCommonCustomActionsFolder("CommonCustomActions/");

// Below Packages/<directory>/ (besides Language/ and Graphic/, named as
// below Installer/).
inline constexpr QLatin1String kSetupFolder("Setup/");
inline constexpr QLatin1String kCustomActionsFolder("CustomActions/");

// A cache folder that an older version wrote has no Installer/ folder and
// keeps each package's files directly in Installations/<directory>/; only
// the clean-up of old cache folders still reads it.
inline constexpr QLatin1String kOlderPackagesFolder("Installations/");

// A folder's own name, without its '/': what the unpacker matches the
// folder's entries by, and what a look at the folder itself is given.
inline constexpr QLatin1String FolderName(QLatin1String folder)
{
    return folder.chopped(1);
}

// "Installer/Configuration.icf" below root.
inline QString ConfigurationPath(const QString &root = QString())
{
    return root + kInstallerFolder + kConfigurationFile;
}

// "Installer/Downloads.sha256" below root.
inline QString DownloadDigestsPath(const QString &root = QString())
{
    return root + kInstallerFolder + kDownloadDigestsFile;
}

// "Installer/<folder>" below root, for one of the folder names above.
inline QString InstallerFolder(const QString &root, QLatin1String folder)
{
    return root + kInstallerFolder + folder;
}

// "Packages/<directory>/" below root.
inline QString PackageFolder(const QString &root, const QString &directory)
{
    return root + kPackagesFolder + directory + QLatin1Char('/');
}

// "Packages/<directory>/Setup/" below root: where the package files lie.
inline QString PackageSetupFolder(const QString &root, const QString &directory)
{
    return PackageFolder(root, directory) + kSetupFolder;
}

// "<directory>.log" below root: the log lies beside Installer/ and
// Packages/, named after the package's folder.
inline QString PackageLogPath(const QString &root, const QString &directory)
{
    return root + directory + QLatin1String(".log");
}
