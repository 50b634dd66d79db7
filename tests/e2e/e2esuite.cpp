/*
 * Helpers for end-to-end tests: they build an installer program from a two-package suite, run it
 * as a child process against a separate system root, and damage that root's registry store in many
 * ways before a run. The usual order is to build with buildInstaller or buildInstallerWith, then
 * call spoilStore for one UnreadableStore kind. After that comes run, with needsPermissionsHold
 * deciding permissionsHold, and a comparison of storeEntries or rootSnapshot before and after.
 * Finally unspoilStore gives back the permissions that spoilStore took. Some kinds mount a
 * SmallDisk; its tmpfs stays mounted for as long as the caller holds the returned object.
 */
#include "e2esuite.h"

#include "suitefixture.h"

#include "platform/registry/registry.h"
#include "platform/errors.h"
#include "platform/gate/sysroot.h"

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2esuite {

// Builds the suite in workFolder and wraps its payload into the program named by
// INSTALLER_PROGRAM, written to workFolder/setup. On failure it returns an empty string, and
// *error holds the failing step's text.
QString buildInstaller(const QString &workFolder, QString *error)
{
    suitefixture::Suite suite(workFolder);
    if (!suitefixture::buildTwoPackageSuite(suite, error))
        return QString();
    return suite.makePayloadProgram(error, QStringLiteral(INSTALLER_PROGRAM), workFolder + QStringLiteral("/setup"));
}

// Works like buildInstaller, except that extra is appended to the configuration text before the
// program is made.
QString buildInstallerWith(const QString &workFolder, const QString &extra, QString *error)
{
    suitefixture::Suite suite(workFolder);
    if (!suitefixture::buildTwoPackageSuite(suite, error))
        return QString();
    // Reads back the configuration that the suite just wrote, as raw bytes.
    const QByteArray written = testsupport::readFile(suite.payloadFolder() + QStringLiteral("/Installer/Configuration.icf"));
    // Fewer than 2 bytes cannot even hold the byte-order mark that is cut off below.
    if (written.size() < 2) {
        *error = QStringLiteral("configuration not written");
        return QString();
    }
    const QByteArray bytes = written.mid(2); // without the byte-order mark
    // The bytes after the 2-byte mark are taken as UTF-16 code units in host order: bytes.size()/2
    // of them, so an odd trailing byte is dropped.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    // Carriage returns are removed, so a line that ends "\r\n" ends in "\n" before extra is
    // appended.
    text.remove(QLatin1Char('\r'));
    if (!suite.setConfiguration(text + extra)) {
        *error = QStringLiteral("configuration not rewritten");
        return QString();
    }
    return suite.makePayloadProgram(error, QStringLiteral(INSTALLER_PROGRAM), workFolder + QStringLiteral("/setup"));
}

// The child gets the whole system environment, then INSTALLER_SYSROOT and offscreen
// QT_QPA_PLATFORM. The caller's environment is inserted last, so its values win, even over those
// two.
void start(QProcess &process, const QString &program, const QString &systemRoot, const QStringList &arguments,
           const QProcessEnvironment &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INSTALLER_SYSROOT"), systemRoot);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(environment);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
}

// Waits up to timeoutMs. On a timeout the child is killed and waited for without a limit, so the
// status, code and output read afterwards come from an ended process; finished == false marks the
// timeout. Only standard error is collected into output.
RunResult run(const QString &program, const QString &systemRoot, const QStringList &arguments, int timeoutMs,
              bool permissionsHold, const QProcessEnvironment &environment)
{
    RunResult result;
    QProcess process;
    // The modifier runs in the child before the program starts, so file permissions apply to the
    // installer instead of being overridden.
    if (permissionsHold)
        process.setChildProcessModifier([] { testsupport::dropPermissionOverrideForChildren(); });
    start(process, program, systemRoot, arguments, environment);
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Creates the folder, then mounts a tmpfs of the given size (such as "80k") there, with nosuid and
// nodev. It tries the mount only when the effective user id is 0, and m_mounted records whether it
// worked.
SmallDisk::SmallDisk(const QString &folder, const QByteArray &size)
    : m_folder(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
    m_mounted = ::geteuid() == 0
        && ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   QByteArray("size=" + size).constData())
            == 0;
}

// Remounts the tmpfs read-only. It returns false at once when nothing was mounted.
bool SmallDisk::makeReadOnly()
{
    return m_mounted
        && ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

// Unmounts only what the constructor mounted. MNT_DETACH detaches the mount even while files on it
// are still open.
SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

// Returns true when the damage of the given kind is in place. When it returns false, *error says
// why, and *skip is true only when this machine cannot produce that kind (no root for a tmpfs, or
// permissions that do not hold for a child); otherwise the setup itself failed.
bool spoilStore(const QString &systemRoot, UnreadableStore kind, std::unique_ptr<SmallDisk> *disk, QString *error,
                bool *skip)
{
    *skip = false;
    {
        // This process lets go of the database (which ends its log): another
        // root, then this one again.
        QTemporaryDir elsewhere;
        platform::setSystemRoot(elsewhere.path());
        platform::RegKeyHolder key;
        const long written = platform::registry()->RegCreateKeyEx(
            platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE"), platform::KEY_READ, key.out());
        // The root is set back before the result is checked, so this process is on systemRoot
        // again even when the write failed.
        platform::setSystemRoot(systemRoot);
        if (written != platform::ERROR_SUCCESS) {
            *error = QStringLiteral("the registry of another root cannot be written");
            return false;
        }
    }
    const QString folder = systemRoot + QStringLiteral("/registry");
    const QString database = folder + QStringLiteral("/registry.db");
    const QByteArray bytes = testsupport::readFile(database);
    // The store must span at least two 4096-byte pages and have no -wal file beside it. For
    // example, 8192 bytes leave exactly one page, at offset 4096, for the damage loop.
    if (bytes.size() < 2 * 4096 || QFileInfo::exists(database + QStringLiteral("-wal"))) {
        *error = QStringLiteral("no database of several pages, closed, under ") + folder;
        return false;
    }
    // What stands at the database's place instead of it.
    auto replace = [&](const QByteArray &replacement) {
        if (testsupport::writeFile(database, replacement))
            return true;
        *error = QStringLiteral("cannot write ") + database;
        return false;
    };
    switch (kind) {
    case UnreadableStore::DamagedPages: {
        // The header stays: it is a database, with broken pages (each
        // page's own header and the cells at its end overwritten).
        QByteArray damaged = bytes;
        // The loop starts at the second page, so the first page, with the header, stays whole.
        // Each full page after it gets its first 64 and last 300 bytes overwritten, and a partial
        // page at the end is left alone. For 12288 bytes, the pages at 4096 and 8192 are hit.
        for (qsizetype page = 4096; page + 4096 <= damaged.size(); page += 4096) {
            damaged.replace(page, 64, QByteArray(64, '\xAB'));
            damaged.replace(page + 4096 - 300, 300, QByteArray(300, '\xAB'));
        }
        return replace(damaged);
    }
    case UnreadableStore::CutShort:
        // Keeps the first half, so 8192 bytes become 4096.
        return replace(bytes.left(bytes.size() / 2));
    case UnreadableStore::ZeroedHeader:
        // Zeroes the first 100 bytes and keeps the rest, so the size is unchanged.
        return replace(QByteArray(100, '\0') + bytes.mid(100));
    case UnreadableStore::NotADatabase:
        // 600 copies of a short JSON line: text of some size that is not a database.
        return replace(QByteArray("{\"name\": \"\"}\n").repeated(600));
    case UnreadableStore::EmptyFile:
        return replace(QByteArray());
    case UnreadableStore::FolderInPlace:
        // A subfolder x is made inside, so the folder at the database's path is not empty.
        if (!QFile::remove(database) || !QDir().mkpath(database + QStringLiteral("/x"))) {
            *error = QStringLiteral("cannot put a folder in place of ") + database;
            return false;
        }
        return true;
    case UnreadableStore::FolderIsFile:
        // The whole registry folder is moved aside, and a plain file takes its path.
        if (!QDir().rename(folder, systemRoot + QStringLiteral("/registry-aside"))
            || !testsupport::writeFile(folder, QByteArray("not a folder\n"))) {
            *error = QStringLiteral("cannot put a file in place of ") + folder;
            return false;
        }
        return true;
    case UnreadableStore::FolderUnreadable: {
        // All permissions are taken; unspoilStore gives the owner's back.
        if (!QFile::setPermissions(folder, QFileDevice::Permissions())) {
            *error = QStringLiteral("cannot take the permissions of ") + folder;
            return false;
        }
        // Whether they hold for a child here: a root that cannot drop its
        // power to pass them over reads the folder all the same.
        QProcess probe;
        probe.setChildProcessModifier([] { testsupport::dropPermissionOverrideForChildren(); });
        probe.start(QStringLiteral("cat"), {database});
        probe.waitForFinished();
        // cat runs as a child that drops the override as the installer will. If it can still read
        // the database, the test cannot show anything here and is skipped.
        if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
            *skip = true;
            *error = QStringLiteral("file permissions do not hold for a child process here");
            return false;
        }
        return true;
    }
    case UnreadableStore::ReadOnlyMount: {
        // A copy of the database on a tmpfs in its folder's place, which is
        // then mounted again read-only.
        const QString aside = systemRoot + QStringLiteral("/registry-aside");
        if (!QDir().rename(folder, aside)) {
            *error = QStringLiteral("cannot move ") + folder;
            return false;
        }
        *disk = std::make_unique<SmallDisk>(folder, QByteArray::number(bytes.size() / 1024 + 64) + 'k');
        if (!(*disk)->mounted()) {
            *skip = true;
            *error = QStringLiteral("a tmpfs is mounted only where the tests run as root");
            return false;
        }
        // The copy is made while the tmpfs is writable, and only then is it remounted read-only.
        if (!QFile::copy(aside + QStringLiteral("/registry.db"), database) || !(*disk)->makeReadOnly()) {
            *error = QStringLiteral("cannot make a read-only copy of the database");
            return false;
        }
        return true;
    }
    case UnreadableStore::DatabaseLink:
    case UnreadableStore::DanglingLink:
    case UnreadableStore::LinkLoop: {
        // The database moves out of the folder; a link stands in its place.
        const QString elsewhere = systemRoot + QStringLiteral("/elsewhere");
        // DatabaseLink points at the moved database, DanglingLink at a gone.db that is never made,
        // and LinkLoop at the relative name registry.db, which resolves to the link itself.
        const QString target = kind == UnreadableStore::DatabaseLink
            ? elsewhere + QStringLiteral("/registry.db")
            : kind == UnreadableStore::DanglingLink ? elsewhere + QStringLiteral("/gone.db")
                                                    : QStringLiteral("registry.db");
        // In all three kinds, the database is first moved to elsewhere/registry.db.
        if (!QDir().mkpath(elsewhere) || !QFile::rename(database, elsewhere + QStringLiteral("/registry.db"))
            || !QFile::link(target, database)) {
            *error = QStringLiteral("cannot put a link in place of ") + database;
            return false;
        }
        return true;
    }
    case UnreadableStore::FolderLink: {
        const QString aside = systemRoot + QStringLiteral("/registry-aside");
        // The folder moves aside, and a symbolic link to it takes its place, so its contents are
        // reached only through the link.
        if (!QDir().rename(folder, aside) || !QFile::link(aside, folder)) {
            *error = QStringLiteral("cannot put a link in place of ") + folder;
            return false;
        }
        return true;
    }
    case UnreadableStore::DatabaseReadOnly:
    case UnreadableStore::FolderWriteOnly: {
        const bool file = kind == UnreadableStore::DatabaseReadOnly;
        // DatabaseReadOnly leaves read permission alone, for everyone. FolderWriteOnly gives the
        // owner write and search but not read, so the folder's entries cannot be listed.
        if (!QFile::setPermissions(file ? database : folder,
                                   file ? QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther
                                        : QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            *error = QStringLiteral("cannot change the permissions of ") + (file ? database : folder);
            return false;
        }
        // Whether they hold for a child here.
        QProcess probe;
        probe.setChildProcessModifier([] { testsupport::dropPermissionOverrideForChildren(); });
        // The path is passed as $0 to the -c script: test -w for the file, ls for the folder. An
        // exit code of 0 means the child could still write or list, so the kind is skipped.
        probe.start(QStringLiteral("sh"), {QStringLiteral("-c"), file ? QStringLiteral("test -w \"$0\"")
                                                                      : QStringLiteral("ls \"$0\" >/dev/null"),
                                           file ? database : folder});
        probe.waitForFinished();
        if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
            *skip = true;
            *error = QStringLiteral("file permissions do not hold for a child process here");
            return false;
        }
        return true;
    }
    case UnreadableStore::IndexLink: {
        // The database stays intact; a symbolic link named like its -shm file points at a file of
        // a person's own.
        const QString person = systemRoot + QStringLiteral("/elsewhere/a person's file");
        if (!testsupport::writeFile(person, QByteArray("a person's own words\n"))
            || !QFile::link(person, database + QStringLiteral("-shm"))) {
            *error = QStringLiteral("cannot put a link beside ") + database;
            return false;
        }
        return true;
    }
    case UnreadableStore::LogHardLink:
    case UnreadableStore::IndexHardLink:
    case UnreadableStore::JournalHardLink:
    case UnreadableStore::DatabaseHardLink: {
        const QString person = systemRoot + QStringLiteral("/elsewhere/a person's file");
        // The suffix picks the side file: -wal, -shm or -journal, and empty for DatabaseHardLink.
        const QString suffix = kind == UnreadableStore::LogHardLink       ? QStringLiteral("-wal")
            : kind == UnreadableStore::IndexHardLink                      ? QStringLiteral("-shm")
            : kind == UnreadableStore::JournalHardLink                    ? QStringLiteral("-journal")
                                                                          : QString();
        // With a suffix, the side file's name becomes a second name for the person's file. Without
        // one, the database itself gets a second name, elsewhere/registry copy.db.
        const QString from = suffix.isEmpty() ? database : person;
        const QString to = suffix.isEmpty() ? systemRoot + QStringLiteral("/elsewhere/registry copy.db")
                                            : database + suffix;
        if (!QDir().mkpath(systemRoot + QStringLiteral("/elsewhere"))
            || (!suffix.isEmpty() && !testsupport::writeFile(person, QByteArray("a person's own words\n")))
            || ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            *error = QStringLiteral("cannot make a hard link beside ") + database;
            return false;
        }
        return true;
    }
    case UnreadableStore::NoDatabaseLogLink:
    case UnreadableStore::NoDatabaseLogFifo:
    case UnreadableStore::NoDatabaseLogFolder:
    case UnreadableStore::NoDatabaseIndexLink:
    case UnreadableStore::NoDatabaseIndexFifo:
    case UnreadableStore::NoDatabaseIndexFolder:
    case UnreadableStore::NoDatabaseJournalLink:
    case UnreadableStore::NoDatabaseJournalFifo:
    case UnreadableStore::NoDatabaseJournalFolder: {
        // This needs the nine kinds to be consecutive in the enum, from NoDatabaseLogLink on.
        // index/3 picks the side file, and index%3 picks link, fifo or folder; NoDatabaseIndexFifo
        // is index 4, giving -shm and a fifo.
        const int index = int(kind) - int(UnreadableStore::NoDatabaseLogLink);
        const QString beside = database + (index / 3 == 0 ? QStringLiteral("-wal")
                                           : index / 3 == 1 ? QStringLiteral("-shm")
                                                            : QStringLiteral("-journal"));
        const QString person = systemRoot + QStringLiteral("/elsewhere/a person's file");
        // The database is removed, so only the side entry is left in the folder.
        bool planted = QFile::remove(database) && testsupport::writeFile(person, QByteArray("a person's own words\n"));
        if (planted && index % 3 == 0)
            planted = QFile::link(person, beside);
        else if (planted && index % 3 == 1)
            planted = ::mkfifo(QFile::encodeName(beside).constData(), 0644) == 0;
        else if (planted)
            planted = QDir().mkdir(beside);
        if (!planted) {
            *error = QStringLiteral("cannot leave only ") + beside + QStringLiteral(" in ") + folder;
            return false;
        }
        return true;
    }
    case UnreadableStore::FullDisk: {
        // The database moves onto a small tmpfs in its folder's place,
        // which is then filled up.
        const QString aside = systemRoot + QStringLiteral("/registry-aside");
        if (!QDir().rename(folder, aside)) {
            *error = QStringLiteral("cannot move ") + folder;
            return false;
        }
        *disk = std::make_unique<SmallDisk>(folder, QByteArray::number(bytes.size() / 1024 + 16) + 'k');
        if (!(*disk)->mounted()) {
            *skip = true;
            *error = QStringLiteral("a tmpfs is mounted only where the tests run as root");
            return false;
        }
        if (!QFile::copy(aside + QStringLiteral("/registry.db"), database)) {
            *error = QStringLiteral("the database does not fit the small disk");
            return false;
        }
        QFile filler(folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot fill the small disk");
            return false;
        }
        const QByteArray block(1024, 'f');
        // Writes 1 KiB blocks until a write or flush falls short, which means the tmpfs is full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }
    }
    // Reached only for a value that matches none of the cases.
    return false;
}

// These three kinds depend on file permissions, so their runs need the child to drop the override,
// as the probes in spoilStore do.
bool needsPermissionsHold(UnreadableStore kind)
{
    return kind == UnreadableStore::FolderUnreadable || kind == UnreadableStore::DatabaseReadOnly
        || kind == UnreadableStore::FolderWriteOnly;
}

// Pairs a row name with each of the nine kinds. Index 4, for example, gives "no database, the
// index a fifo" with NoDatabaseIndexFifo.
QList<QPair<QByteArray, UnreadableStore>> storesWithoutDatabase()
{
    // In the order of the kinds: each file a link, a fifo, a folder.
    static const char *const files[] = {"log", "index", "journal"};
    static const char *const entries[] = {"link", "fifo", "folder"};
    QList<QPair<QByteArray, UnreadableStore>> stores;
    for (int index = 0; index < 9; ++index)
        stores.append({QByteArray("no database, the ") + files[index / 3] + " a " + entries[index % 3],
                       UnreadableStore(int(UnreadableStore::NoDatabaseLogLink) + index)});
    return stores;
}

// Lists the registry folder by name, hidden entries included: a link as "name -> target", a folder
// with a trailing slash, and anything else by its bare name, so two layouts can be compared as
// text.
QStringList storeEntries(const QString &systemRoot)
{
    QStringList entries;
    const QDir folder(systemRoot + QStringLiteral("/registry"));
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name);
    for (const QString &name : names) {
        const QFileInfo info(folder.filePath(name));
        if (info.isSymLink())
            entries << name + QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isDir())
            entries << name + QLatin1Char('/');
        else
            entries << name;
    }
    return entries;
}

// Maps each path below the root, relative to it, to the file's bytes, or to "<folder>" for
// anything that is not a file. installer.lock, the -shm file and an empty -wal file are left out,
// so they never count as a change between two snapshots.
QMap<QString, QByteArray> rootSnapshot(const QString &systemRoot)
{
    QMap<QString, QByteArray> contents;
    const QDir root(systemRoot);
    QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative == QLatin1String("installer.lock") || relative == QLatin1String("registry/registry.db-shm")
            || (relative == QLatin1String("registry/registry.db-wal") && it.fileInfo().size() == 0))
            continue;
        contents.insert(relative, it.fileInfo().isFile() ? testsupport::readFile(path) : QByteArray("<folder>"));
    }
    return contents;
}

// Gives the owner back read, write and search on the folder for the two folder kinds, and read and
// write on the database for DatabaseReadOnly. Every other kind is left as it is.
void unspoilStore(const QString &systemRoot, UnreadableStore kind)
{
    if (kind == UnreadableStore::FolderUnreadable || kind == UnreadableStore::FolderWriteOnly)
        QFile::setPermissions(systemRoot + QStringLiteral("/registry"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (kind == UnreadableStore::DatabaseReadOnly)
        QFile::setPermissions(systemRoot + QStringLiteral("/registry/registry.db"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace e2esuite
