#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs of the built program with the two-package test suite (suitefixture.h)
// appended as its payload.
namespace e2esuite {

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

// Sets up a run as run() does, for a test that starts it and waits itself.
void prepare(QProcess *process, const QString &systemRoot);

} // namespace e2esuite
