#pragma once

#include <QLatin1String>
#include <QString>

// What stands where below an unpack folder (the unpack cache, or a folder
// named for one unpack), as the payload stores it: the installer's own
// files under Installer/, each package's under Packages/<directory>/ (its
// Setup/ folder holding the package files, CustomActions/ its programs).
// Every path into that layout is made from these names.

inline constexpr QLatin1String kInstallerFolder("Installer/");
inline constexpr QLatin1String kConfigurationFile("Configuration.icf");
inline constexpr QLatin1String kPackagesFolder("Packages/");

// "Installer/Configuration.icf" below root (which ends with '/', or is empty
// for the payload's own entry name).
inline QString ConfigurationPath(const QString &root = QString())
{
    return root + kInstallerFolder + kConfigurationFile;
}

// "Packages/<directory>/" below root, which ends with '/' (or is empty).
inline QString PackageFolder(const QString &root, const QString &directory)
{
    return root + kPackagesFolder + directory + QLatin1Char('/');
}

// "Packages/<directory>/Setup/" below root, which ends with '/' (or is
// empty): where the package files lie.
inline QString PackageSetupFolder(const QString &root, const QString &directory)
{
    return PackageFolder(root, directory) + QLatin1String("Setup/");
}
