#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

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

// A tmpfs of the given size over a folder, unmounted when it goes. Only
// where the tests run as root (mounted() tells).
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const QByteArray &size);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// What keeps the next run from reading the registry database of a root.
enum class UnreadableStore {
    DamagedPages,  // its pages overwritten: the system's text for 1015
    FolderInPlace, // a folder where the file was: 5
    FullDisk,      // its folder on a full tmpfs: 112 (root only)
};

// Makes the registry database of systemRoot unreadable, after this process
// let go of it; the returned disk (FullDisk) must live as long as the run.
// False with the reason in error; skip set when it cannot be done here
// (a tmpfs needs root).
bool spoilStore(const QString &systemRoot, UnreadableStore kind, std::unique_ptr<SmallDisk> *disk, QString *error,
                bool *skip);

} // namespace e2esuite
