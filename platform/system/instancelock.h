#pragma once

#include "platform/gate/heldfile.h"
#include "platform/gate/sysroot.h"

#include <QString>

// One installer at a time on a machine: where Windows setup programs hold a
// named mutex for as long as they run, the installer holds an exclusive
// flock on "installer.lock" in the system root. The kernel drops the lock
// with the process, however it ends, so a killed installer never blocks the
// next one; the descriptor is closed on exec, so programs the installer
// starts do not keep it.
namespace platform {

class InstanceLock
{
public:
    // fileName: the lock file in the system root.
    explicit InstanceLock(const QString &fileName = QStringLiteral("installer.lock"));
    // Releases the lock when it is held.
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock on the current system root without waiting. Answers 0
    // (also when this object holds it already), ERROR_INSTALL_ALREADY_RUNNING
    // when another installer holds it, or the error that kept the lock file
    // from being opened. The lock file is opened through the gate
    // (confined.h): a symbolic link, a folder or a fifo in its place is
    // never followed or waited on, and the lock is not taken. A root that
    // cannot be used is not locked either: ERROR_BAD_PATHNAME for a root
    // whose name is not text (rootNameCause), the error of a system.ini
    // that cannot be read (rootIniCause).
    long tryLock();
    void unlock();
    bool isHeld() const { return m_file.isOpen(); }

    // What kept the last tryLock from opening or locking the lock file: a
    // folder or a symbolic link in the file's place, the file or the root
    // where this user may not write (or a read-only mount, a full disk),
    // the folder that kept a missing root from being made (rootMakeCause),
    // the system.ini that cannot be read (rootIniCause); else the error of
    // the action; or why the root cannot be used (rootNameCause). None
    // after a success and when another installer holds the lock.
    const EntryCause &failure() const { return m_failure; }
    // The same in the system's own words (refusaltext.h); empty for none.
    QString failureText() const;

    // The installer's lock file of the current system root.
    static QString lockFilePath();

private:
    QString m_fileName;
    confined::HeldFile m_file;
    EntryCause m_failure;
};

} // namespace platform
