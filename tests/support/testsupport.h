#pragma once

#include "platform/registry/registry.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace testsupport {

// Points the platform stand-ins at a fresh temporary system root for the
// lifetime of the object, and back at the previous choice afterwards.
class TempSystemRoot
{
public:
    TempSystemRoot();
    ~TempSystemRoot();
    TempSystemRoot(const TempSystemRoot &) = delete;
    TempSystemRoot &operator=(const TempSystemRoot &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // A path below the root.
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    // Writes system.ini (replacing the default one).
    void writeSystemIni(const QByteArray &contents) const;

private:
    QTemporaryDir m_dir;
};

// While it lives, file permissions hold for the calling thread as they do
// for any user: where the tests run as root, the thread's power to pass
// them over (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) is set aside, and taken
// up again when it goes. holds() is false where that cannot be done.
class PermissionsHold
{
public:
    PermissionsHold();
    ~PermissionsHold();
    PermissionsHold(const PermissionsHold &) = delete;
    PermissionsHold &operator=(const PermissionsHold &) = delete;
    bool holds() const { return m_holds; }

private:
    bool m_holds = false;
    bool m_restore = false;
};

// Drops the power to pass over file permissions from the calling process
// for good, for what it starts from then on: a child run as root meets
// them as any user does. For a QProcess's child modifier (between fork
// and exec); false where it cannot be done.
bool dropPermissionOverrideForChildren();

// Runs work on a thread of its own and waits for it at most ms
// milliseconds: false when it did not end by then, as a read of the fifo
// at fifo (a file that should never be waited on) would not. The fifo is
// then opened for writing and closed, which ends a reader that waits for a
// writer with an empty read, and the thread is waited for once more.
bool finishesWithin(int ms, const std::function<void()> &work, const QString &fifo);

// Encodes text as UTF-16LE, optionally led by a byte-order mark. Line ends
// are taken as they stand in the text ("\r\n", "\r" or "\n").
QByteArray utf16le(const QString &text, bool withBom = true);

// The lines of a configuration file as it is stored: joined with CR LF (the
// last one ended too), as UTF-16LE, optionally led by a byte-order mark.
QByteArray icfBytes(const QStringList &lines, bool withBom = true);

// A label's text as read: the marks that keep a name, a path or a switch
// on one line, left to right, taken out (the isolates with the
// left-to-right marks at their ends, the word joiner and the space of no
// width), and the no-break space and hyphen read as plain ones.
QString plainText(QString text);

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
// Writes head, then makes the file size bytes long with a hole after it
// (ftruncate): a file as large as a test needs, without the disk space.
bool writeSparseFile(const QString &path, const QByteArray &head, qint64 size);

// Every entry below folder as it stands, by path relative to it: a plain
// file's bytes, "<folder>", "<link to TARGET>" (a link is never followed)
// or "<other>" (a fifo or a device, never opened). For comparing what a
// run left of a folder with what was there before.
QMap<QString, QByteArray> treeBelow(const QString &folder);

// What the registry database under systemRoot stores of one hive ("HKLM",
// "HKCU-<user>"), read through a connection of its own as another process
// reads it: "path" for each key, "path: name = text" for each value (text
// as the database shows it to a person), in order. Empty when nothing is
// stored or the database cannot be read.
QStringList storedRegistryRows(const QString &systemRoot, const QString &hive);

// The values of a registry key as "name=text", in the registry's order, read
// as the current thread's identity reads them; empty when the key cannot be
// opened.
QStringList registryValues(platform::RegKey root, const QString &key);

// What the Windows Installer stand-in left under root that no product owns:
// the files below program files that are not in registeredFiles, then the
// entries of the root's Config.Msi (the work of a call that did not end).
QStringList strayInstallerFiles(const TempSystemRoot &root, const QStringList &registeredFiles);

// The folders below the root's program files and its Windows folder (that
// one included) that hold no file, however deep: what an installation that
// was rolled back would leave if it did not take its folders with it. Paths
// relative to the root's drive, ending with '/'.
QStringList emptyInstallerFolders(const QString &systemRoot);

// Names more files (in the package source's folder) in the component of
// keyFile, the text that ends its key file's element and stands once in the
// package source wxs: Extra1 ... ExtraN, in order. False with the reason in
// error on failure.
bool addFilesToPackageSource(const QString &wxs, const QString &keyFile, const QStringList &names, QString *error);

// Builds a Windows Installer package with wixl from wxsFile in workFolder,
// with NAME=value defines; false with the reason in error on failure.
bool runWixl(const QString &workFolder, const QString &wxsFile, const QStringList &defines, const QString &output,
             QString *error);

// Makes the file at path (and its folder) hold size bytes, zeros beyond
// what it held, without taking room on the disk (ftruncate); false on
// failure.
bool makeSparse(const QString &path, qint64 size);

// While it lives, it is the call the file gate syncs with (the seam
// platform::confined::setSyncCall of platform/gate/testseams.h): it syncs,
// and records the files and folders synced, by inode, in order, with
// whether a file still had no name then, the names a folder held then, and
// what the sync answered. One at a time.
class SyncRecorder
{
public:
    // With failFiles, every sync of a file fails with EIO (and syncs
    // nothing); with failFolders, every sync of a folder does.
    explicit SyncRecorder(bool failFiles = false, bool failFolders = false);
    ~SyncRecorder();
    SyncRecorder(const SyncRecorder &) = delete;
    SyncRecorder &operator=(const SyncRecorder &) = delete;

    // Whether the file at path (as it stands now) was synced.
    bool synced(const QString &path) const;
    // Whether it was synced while it had no name yet (before it was put in
    // place).
    bool syncedWithoutName(const QString &path) const;
    // Whether it was synced, and the folder that holds it right after it.
    bool syncedWithItsFolder(const QString &path) const;
    // Whether the folder at folder (as it stands now) was synced while an
    // entry named name stood in it.
    bool syncedHolding(const QString &folder, const QString &name) const;
    // The entries at paths (as they stand now) in the order they were
    // synced, each once, by its index in paths; paths not synced are left
    // out.
    QList<int> order(const QStringList &paths) const;
};

// While it lives, it is the call the file gate syncs with (as
// SyncRecorder): at each sync of a plain file it runs action until the
// action answers that it acted, then syncs. The moment a test uses to
// change what stands at a name while the gate writes or renames (a file
// swapped in, another process's file put in place). One at a time.
class AtFirstFileSync
{
public:
    explicit AtFirstFileSync(std::function<bool()> action);
    ~AtFirstFileSync();
    AtFirstFileSync(const AtFirstFileSync &) = delete;
    AtFirstFileSync &operator=(const AtFirstFileSync &) = delete;

    // Whether the action acted.
    bool acted() const;
};

// What a write killed before its commit leaves in the folder at folder: a
// child process makes a new file for name there (platform::confined::
// NewFile) under its hidden name from the start, as the registry's
// database is made, writes data and ends without a word. The path of the
// hidden name, or empty when none was left.
QString leftoverOfAKilledWrite(const QString &folder, const QByteArray &name, const QByteArray &data = "half");

// While it lives, every rename of the file gate meets a file system that
// refuses RENAME_NOREPLACE as NFS, CIFS and several FUSE file systems do
// (EINVAL), through the seam platform::confined::setRenameCall of
// platform/gate/testseams.h; a rename that may replace is made. refused()
// counts the renames it refused.
class NoReplaceRefused
{
public:
    NoReplaceRefused();
    ~NoReplaceRefused();
    NoReplaceRefused(const NoReplaceRefused &) = delete;
    NoReplaceRefused &operator=(const NoReplaceRefused &) = delete;

    int refused() const;
};

// While it lives, every hard link of the file gate meets a file system
// without hard links (FAT, exFAT, several FUSE file systems: EPERM),
// through the seam platform::confined::setLinkCall of
// platform/gate/testseams.h.
class HardLinksRefused
{
public:
    HardLinksRefused();
    ~HardLinksRefused();
    HardLinksRefused(const HardLinksRefused &) = delete;
    HardLinksRefused &operator=(const HardLinksRefused &) = delete;
};

} // namespace testsupport
