#pragma once

#include <QString>

// Texts shared by the installer's source files. Each is built once during
// static initialisation and never changed.

// The characters of the SILENT command-line value: "1" and the page letters.
inline const QString SILENT_MODE_LETTERS = QStringLiteral("1SGWLRPFCEIMT");
inline const QString LETTERS_DIULS = QStringLiteral("DIULS");

// Public Windows Installer properties that every package operation passes.
inline const QString MSI_PROPERTY_INSTALLDIR = QStringLiteral("INSTALLDIR");
inline const QString MSI_PROPERTY_INSTALLEREXE = QStringLiteral("INSTALLEREXE");
inline const QString MSI_PROPERTY_INSTALLEREXEDIR = QStringLiteral("INSTALLEREXEDIR");

// Markers of a web server's error page. They are compared with the
// lower-cased page text, so they are written in lower case.
inline const QString TITLE_NOT_FOUND = QStringLiteral("<title>not found</title>");
inline const QString TITLE_404_NOT_FOUND = QStringLiteral("<title>404 not found</title>");
inline const QString TITLE_PAGE_CANNOT_BE_FOUND = QStringLiteral("<title>the page cannot be found</title>");

// Prefix of the translation catalogues: prefix + language code (+ ".qm").
inline const QString LANGUAGE_FILE_PREFIX = QStringLiteral("installer_2_5_");
