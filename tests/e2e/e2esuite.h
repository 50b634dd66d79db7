#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A small real suite for runs of the built program: two .msi packages made
// with wixl, a configuration, licence texts and teasers, appended as the
// payload to a copy of the built installer.
namespace e2esuite {

inline const QString kStudioCode = QStringLiteral("{5B0E6F0A-1C2D-4E3F-8A9B-0C1D2E3F4A5B}");
inline const QString kCodecsCode = QStringLiteral("{7D2A1B3C-4E5F-4607-9182-A3B4C5D6E7F8}");

// Builds the suite below workFolder and writes the installer with its
// payload; answers its path, empty with error set on failure.
QString buildInstaller(const QString &workFolder, QString *error);

// What one run of the program left.
struct RunResult
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString output; // the debug output (stderr)
};

// Runs the program against the system root, off screen, and waits for it.
RunResult run(const QString &program, const QString &systemRoot, const QStringList &arguments,
              int timeoutMs = 120000);

} // namespace e2esuite
