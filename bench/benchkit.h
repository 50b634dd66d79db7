#pragma once

// Small helpers the benchmark programs share: a benchmark that cannot set up
// what it measures stops at once with the reason.

#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace benchkit {

inline void writeOrDie(const QString &path, const QByteArray &bytes)
{
    if (!testsupport::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

// Gives this process, and every program it starts from now on, a system
// root of the benchmark's own in folder, whatever INSTALLER_SYSROOT said:
// a benchmark never makes or changes the root of the person who runs it.
// Call it before anything asks for the root.
inline void useOwnSystemRoot(const QString &folder)
{
    qputenv("INSTALLER_SYSROOT", QFile::encodeName(folder));
}

// Runs a program to its end; its output is shown only when it fails.
inline void runOrDie(const QString &program, const QStringList &args, const QString &folder = QString(),
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // A program that never started would pass below as one that ended
    // with exit code 0.
    if (!process.waitForStarted(-1))
        qFatal("cannot start %s: %s", qPrintable(program), qPrintable(process.errorString()));
    // The output is read as it comes, so that a talkative program never
    // blocks on a full pipe.
    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(-1);
        output += process.readAll();
    }
    output += process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s", output.constData());
        qFatal("%s %s failed (exit code %d)", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
               process.exitCode());
    }
}

} // namespace benchkit
