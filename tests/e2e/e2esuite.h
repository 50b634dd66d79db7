#pragma once

#include <QProcess>
#include <QProcessEnvironment>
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

// Starts the program against the system root, off screen, and returns
// without waiting for it. The variables in environment are set over those
// (and over the test's own environment).
void start(QProcess &process, const QString &program, const QString &systemRoot, const QStringList &arguments,
           const QProcessEnvironment &environment = {});

// Runs the program against the system root, off screen, and waits for it.
RunResult run(const QString &program, const QString &systemRoot, const QStringList &arguments,
              int timeoutMs = 120000);

} // namespace e2esuite
