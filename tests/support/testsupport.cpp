/*
 * Helpers for the platform tests: a temporary system root, byte and file helpers, capability
 * control for runs as root, and test seams that replace the file gate's sync, rename and link
 * calls. Each seam class installs its function through a platform::confined setter in its
 * constructor and clears it in its destructor. The installed functions share namespace-scope
 * globals guarded by mutexes or atomics, so only one object of each seam class should live at a
 * time. SyncRecorder and AtFirstFileSync both install through setSyncCall, so the later one
 * replaces the earlier, and either destructor clears the sync call.
 */
#include "testsupport.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/gate/testseams.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempSystemRoot::TempSystemRoot()
{
    // m_dir is already constructed here, so the root points at an existing folder before
    // systemRoot() is first called and lays its files out there.
    platform::setSystemRoot(m_dir.path());
    platform::systemRoot(); // lays out the folders and system.ini
}

TempSystemRoot::~TempSystemRoot()
{
    // The choice is cleared in the body, before m_dir is destroyed and removes the folder, because
    // members are destroyed only after the destructor body ends.
    platform::setSystemRoot(QString());
}

void TempSystemRoot::writeSystemIni(const QByteArray &contents) const
{
    writeFile(filePath(QStringLiteral("system.ini")), contents);
}

bool finishesWithin(int ms, const std::function<void()> &work, const QString &fifo)
{
    struct State
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    // The state is shared rather than kept on the stack, so a worker that is detached below can
    // still write to it after this function returns.
    auto state = std::make_shared<State>();
    // work is copied into the thread for the same reason: the caller's function may be gone when a
    // detached worker finally ends.
    std::thread worker([state, work] {
        work();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
    // The predicate is checked under the mutex, so a spurious wakeup or a notify that came before
    // the wait cannot give a wrong answer; waitFor(0) only polls.
    auto waitFor = [&state](int milliseconds) {
        std::unique_lock<std::mutex> lock(state->mutex);
        return state->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&state] { return state->done; });
    };
    if (waitFor(ms)) {
        worker.join();
        return true;
    }
    // A reader or a writer that waits in open() for the other end, or a
    // reader that waits in read() for data: the other ends come, a writer
    // goes again (the read ends empty), and a reader stays until the work
    // ended (what is written goes into the pipe).
    const QByteArray name = QFile::encodeName(fifo);
    // The non-blocking reader is opened first, because a non-blocking open for writing fails while
    // no reader holds the fifo; it also gives a writer that is blocked in open() its other end.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Up to 50 rounds of about 100 ms, roughly 5 s, each of which opens and closes a writer so
    // that a reader blocked in open() or read() sees an empty read and returns.
    for (int attempt = 0; attempt < 50 && !waitFor(0); ++attempt) {
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        waitFor(100);
    }
    // One last wait of 5 s; a worker still running after that is detached, because destroying a
    // joinable std::thread would terminate the program.
    if (waitFor(5000))
        worker.join();
    else
        worker.detach();
    if (reader >= 0)
        ::close(reader);
    // The answer stays false even when the prodding above let the work end, because the work did
    // not end within ms.
    return false;
}

// Each QChar is one UTF-16 code unit, so a surrogate pair comes out as two units: 'A' (0x0041)
// becomes the bytes 41 00, and the mark comes out as FF FE.
QByteArray utf16le(const QString &text, bool withBom)
{
    QByteArray out;
    if (withBom) {
        out.append(char(0xFF));
        out.append(char(0xFE));
    }
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray icfBytes(const QStringList &lines, bool withBom)
{
    // For example, {"a", "b"} is encoded as "a\r\nb\r\n"; an empty list gives just "\r\n".
    return utf16le(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), withBom);
}

QString plainText(QString text)
{
    text.replace(QStringLiteral("\u2066\u200E"), QStringLiteral("\u2066"));
    text.replace(QStringLiteral("\u200E\u2069"), QStringLiteral("\u2069"));
    for (const QChar mark : {QChar(0x2066), QChar(0x2069), QChar(0x2060), QChar(0x200B)})
        text.remove(mark);
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x2011), QLatin1Char('-'));
    return text;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty file both give an empty array, so callers cannot tell them
    // apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> treeBelow(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        // lstat looks at the entry itself and does not follow a link; an entry that vanished
        // during the walk fails here and is skipped.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QByteArray what;
        if (S_ISLNK(st.st_mode))
            what = "<link to " + QFile::encodeName(QFileInfo(path).symLinkTarget()) + '>';
        else if (S_ISDIR(st.st_mode))
            what = "<folder>";
        else if (S_ISREG(st.st_mode))
            what = readFile(path);
        else
            what = "<other>";
        // Keys are relative to folder, so two trees taken at different places can be compared
        // directly.
        entries.insert(QDir(folder).relativeFilePath(path), what);
    }
    return entries;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The result of mkpath is not checked; a folder that could not be made shows up as a failed
    // open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure; with Truncate, an existing file is replaced rather than
    // extended.
    return file.write(bytes) == bytes.size();
}

bool writeSparseFile(const QString &path, const QByteArray &head, qint64 size)
{
    // makeSparse shortens as well as grows, so a size below head.size() cuts the head off at size
    // bytes.
    return writeFile(path, head) && makeSparse(path, size);
}

QStringList registryValues(platform::RegKey root, const QString &key)
{
    using namespace platform;
    RegKey handle = 0;
    QStringList values;
    if (registry()->RegOpenKeyEx(root, key, KEY_READ, &handle) != ERROR_SUCCESS)
        return values;
    QString name;
    QByteArray data;
    // Indices are walked from 0 until a call does not return ERROR_SUCCESS, so any error ends the
    // list, not only the end of the values.
    for (quint32 i = 0; registry()->RegEnumValue(handle, i, &name, nullptr, &data) == ERROR_SUCCESS; ++i)
        values.append(name + QLatin1Char('=') + regStringFromData(data));
    // The handle is closed only on this path; when the open fails there is nothing to close.
    registry()->RegCloseKey(handle);
    return values;
}

QStringList strayInstallerFiles(const TempSystemRoot &root, const QStringList &registeredFiles)
{
    QStringList stray;
    QDirIterator files(root.filePath(QStringLiteral("drive/Program Files")), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The match is exact string equality with the iterator's paths, so registeredFiles must be
        // built from root.filePath in the same form.
        if (!registeredFiles.contains(file))
            stray.append(file);
    }
    const QDir work(root.filePath(QStringLiteral("drive/Config.Msi")));
    // Only Config.Msi's direct entries are listed, and when the folder does not exist the list is
    // empty.
    const QStringList entries = work.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries)
        stray.append(work.filePath(entry));
    return stray;
}

QStringList emptyInstallerFolders(const QString &systemRoot)
{
    const QDir drive(systemRoot + QStringLiteral("/drive"));
    QStringList folders;
    // The Windows folder itself is a candidate, while Program Files itself is not; only the
    // folders below it are.
    if (QFileInfo(drive.filePath(QStringLiteral("Windows"))).isDir())
        folders << drive.filePath(QStringLiteral("Windows"));
    for (const QString &top : {QStringLiteral("Program Files"), QStringLiteral("Windows")}) {
        QDirIterator it(drive.filePath(top), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
    }
    QStringList empty;
    for (const QString &folder : std::as_const(folders)) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        // A folder counts as empty when no file stands anywhere below it, so nested folders are
        // all listed: Program Files/A/B with no files gives "Program Files/A/" and "Program
        // Files/A/B/".
        if (!files.hasNext())
            empty << drive.relativeFilePath(folder) + QLatin1Char('/');
    }
    empty.sort();
    return empty;
}

bool addFilesToPackageSource(const QString &wxs, const QString &keyFile, const QStringList &names, QString *error)
{
    QString text = QString::fromUtf8(readFile(wxs));
    QString files = keyFile;
    for (qsizetype i = 0; i < names.size(); ++i)
        files += QStringLiteral("\n            <File Id=\"Extra%1\" Name=\"%2\" Source=\"%2\"/>")
                     .arg(i + 1)
                     .arg(names.at(i));
    // Because of short-circuiting, the file is written only when keyFile stands exactly once, and
    // then that one occurrence is replaced by itself followed by the new elements.
    if (text.count(keyFile) != 1 || !writeFile(wxs, text.replace(keyFile, files).toUtf8())) {
        *error = QStringLiteral("cannot add files to %1").arg(wxs);
        return false;
    }
    return true;
}

bool runWixl(const QString &workFolder, const QString &wxsFile, const QStringList &defines, const QString &output,
             QString *error)
{
    const QString wixl = QStandardPaths::findExecutable(QStringLiteral("wixl"));
    if (wixl.isEmpty()) {
        *error = QStringLiteral("wixl not found");
        return false;
    }
    QStringList arguments;
    for (const QString &define : defines)
        arguments << QStringLiteral("-D") << define;
    arguments << QStringLiteral("-o") << output << wxsFile;
    QProcess process;
    process.setWorkingDirectory(workFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(wixl, arguments);
    // A start failure also makes waitForFinished return false. The 120 s limit ends the wait, and
    // the merged channels put wixl's error text into the message.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("wixl failed: %1").arg(QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

QStringList storedRegistryRows(const QString &systemRoot, const QString &hive)
{
    QStringList rows;
    const QString name = QStringLiteral("testsupport-registry-rows");
    {
        // A fixed connection name is used, so the db handle must be destroyed at the end of this
        // block before removeDatabase is called, or Qt reports that the connection is still in
        // use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(systemRoot + QStringLiteral("/registry/registry.db"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery keys(db);
            keys.prepare(QStringLiteral("SELECT path FROM registry_keys WHERE hive = ? ORDER BY fold"));
            keys.addBindValue(hive);
            if (keys.exec()) {
                while (keys.next())
                    rows << keys.value(0).toString();
            }
            QSqlQuery values(db);
            // The left join keeps a value whose key row is missing; its path column then comes
            // back empty.
            values.prepare(QStringLiteral("SELECT k.path, v.name, v.text FROM registry_values v LEFT JOIN "
                                          "registry_keys k ON k.hive = v.hive AND k.fold = v.fold WHERE v.hive = ? "
                                          "ORDER BY v.fold, v.position"));
            values.addBindValue(hive);
            if (values.exec()) {
                while (values.next())
                    rows << QStringLiteral("%1: %2 = %3")
                                .arg(values.value(0).toString(), values.value(1).toString(),
                                     values.value(2).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

namespace {

// A capability's bit is bit capability % 32 of word capability / 32; for example, a capability
// numbered 33 would be bit 1 of data[1].
constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

bool readCapabilities(__user_cap_data_struct data[2])
{
    // Version 3 of the interface takes two data words, and pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct data[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool hasOverride(const __user_cap_data_struct data[2])
{
    for (const int capability : kOverrides) {
        if (data[capability / 32].effective & (1u << (capability % 32)))
            return true;
    }
    return false;
}

} // namespace

PermissionsHold::PermissionsHold()
{
    // Capabilities belong to a thread: only this one's change.
    __user_cap_data_struct data[2] {};
    // When the capabilities cannot be read, holds() stays false and nothing is restored.
    if (!readCapabilities(data))
        return;
    // A thread without either override is already bound by permissions, so it holds without any
    // change and nothing needs restoring.
    if (!hasOverride(data)) {
        m_holds = true;
        return;
    }
    for (const int capability : kOverrides)
        data[capability / 32].effective &= ~(1u << (capability % 32));
    m_holds = writeCapabilities(data);
    m_restore = m_holds;
}

PermissionsHold::~PermissionsHold()
{
    if (!m_restore)
        return;
    __user_cap_data_struct data[2] {};
    // The capabilities are read again rather than remembered, and only overrides still permitted
    // are raised again.
    if (!readCapabilities(data))
        return;
    for (const int capability : kOverrides) {
        if (data[capability / 32].permitted & (1u << (capability % 32)))
            data[capability / 32].effective |= 1u << (capability % 32);
    }
    writeCapabilities(data);
}

bool dropPermissionOverrideForChildren()
{
    // A program that root starts gets the bounding set (and what the
    // inheritable set holds) as its capabilities.
    bool dropped = true;
    for (const int capability : kOverrides) {
        // A capability already absent from the bounding set counts as dropped; PR_CAPBSET_READ
        // returns 1 only when it is present, and dropping usually needs CAP_SETPCAP.
        if (::prctl(PR_CAPBSET_READ, capability) == 1 && ::prctl(PR_CAPBSET_DROP, capability) != 0)
            dropped = false;
    }
    __user_cap_data_struct data[2] {};
    if (!readCapabilities(data))
        return false;
    bool inheritable = false;
    for (const int capability : kOverrides) {
        inheritable = inheritable || (data[capability / 32].inheritable & (1u << (capability % 32)));
        data[capability / 32].inheritable &= ~(1u << (capability % 32));
    }
    // capset is called only when an inheritable bit was actually set; the process's own effective
    // and permitted sets are left as they were.
    return dropped && (!inheritable || writeCapabilities(data));
}

bool makeSparse(const QString &path, qint64 size)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // There is no O_TRUNC, so existing bytes up to size are kept; ftruncate then adds zeros up to
    // size, or cuts the file to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool grown = ::ftruncate(fd, off_t(size)) == 0;
    ::close(fd);
    return grown;
}

namespace {

using Inode = QPair<dev_t, ino_t>;

// One entry per call of the sync seam, kept in call order; failed syncs are recorded too, with
// done false.
struct Sync
{
    Inode inode;
    bool unnamed = false; // a file without a name (made with O_TMPFILE)
    bool done = false;
    QByteArrayList names; // a folder's entries when it was synced
};

// The names in the folder open at fd, as they stand.
QByteArrayList namesInFolder(int fd)
{
    QByteArrayList names;
    // A fresh descriptor is opened because closedir closes the descriptor given to fdopendir; the
    // caller's fd stays open. The listing includes "." and "..".
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent *entry = ::readdir(dir))
        names.append(QByteArray(entry->d_name));
    ::closedir(dir);
    return names;
}

std::mutex g_syncedMutex;
QList<Sync> g_synced;
std::atomic<bool> g_failFileSyncs{false};
std::atomic<bool> g_failFolderSyncs{false};

int recordSync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return -1;
    const bool file = S_ISREG(st.st_mode);
    // The folder's names are listed before the sync, so they show what the sync made durable.
    const QByteArrayList names = S_ISDIR(st.st_mode) ? namesInFolder(fd) : QByteArrayList();
    int result = -1;
    // Under the ternary, a plain file fails only with g_failFileSyncs and a folder only with
    // g_failFolderSyncs; any other kind is always really synced.
    if (file ? g_failFileSyncs.load() : S_ISDIR(st.st_mode) && g_failFolderSyncs.load())
        errno = EIO;
    else
        result = ::fsync(fd);
    // errno is saved because locking and appending may change it, and the gate reads it after a -1
    // return.
    const int error = errno;
    {
        std::lock_guard<std::mutex> lock(g_syncedMutex);
        // unnamed holds only for a plain file with a link count of 0, such as one made with
        // O_TMPFILE and not yet linked.
        g_synced.append({{st.st_dev, st.st_ino}, file && st.st_nlink == 0, result == 0, names});
    }
    errno = error;
    return result;
}

Inode inodeOf(const QString &path)
{
    struct stat st {};
    // A failed lstat gives the zero pair, which syncedAt and the queries below treat as never
    // synced.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino};
}

// Where the entry's first successful sync stands in the record; -1 for none.
qsizetype syncedAt(const Inode &inode)
{
    // Callers must hold g_syncedMutex. A failed sync of the same inode is passed over.
    if (inode == Inode())
        return -1;
    for (qsizetype i = 0; i < g_synced.size(); ++i) {
        if (g_synced.at(i).inode == inode && g_synced.at(i).done)
            return i;
    }
    return -1;
}

// AtFirstFileSync's action, and whether it acted.
std::mutex g_firstSyncMutex;
std::function<bool()> g_firstSyncAction;
bool g_firstSyncActed = false;

int syncAfterAction(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::lock_guard<std::mutex> lock(g_firstSyncMutex);
        // Until the action returns true, it runs again at every sync of a plain file; it runs
        // under the mutex and before fsync, so its change is in place when the gate's sync
        // happens.
        if (!g_firstSyncActed && g_firstSyncAction)
            g_firstSyncActed = g_firstSyncAction();
    }
    return ::fsync(fd);
}

} // namespace

AtFirstFileSync::AtFirstFileSync(std::function<bool()> action)
{
    {
        std::lock_guard<std::mutex> lock(g_firstSyncMutex);
        // The action is set before the seam is installed, so the first sync through the seam
        // already sees it.
        g_firstSyncAction = std::move(action);
        g_firstSyncActed = false;
    }
    platform::confined::setSyncCall(syncAfterAction);
}

AtFirstFileSync::~AtFirstFileSync()
{
    // The seam is removed before the action is cleared, so a sync that comes in between still
    // finds a consistent pair.
    platform::confined::setSyncCall(nullptr);
    std::lock_guard<std::mutex> lock(g_firstSyncMutex);
    g_firstSyncAction = nullptr;
}

bool AtFirstFileSync::acted() const
{
    std::lock_guard<std::mutex> lock(g_firstSyncMutex);
    return g_firstSyncActed;
}

QString leftoverOfAKilledWrite(const QString &folder, const QByteArray &name, const QByteArray &data)
{
    const QStringList pattern{QStringLiteral(".*.new-*")};
    const QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::System;
    // The names present beforehand are noted, so that only what the child adds is reported.
    const QStringList before = QDir(folder).entryList(pattern, filters);
    const pid_t child = ::fork();
    if (child < 0)
        return QString();
    if (child == 0) {
        const platform::confined::HeldFile place(
            ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        platform::confined::NewFile file;
        const bool made = place.isOpen() && file.open(place.handle(), name, 0644, true) && file.write(data);
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    // waitpid is retried when interrupted by a signal, so status is filled in before it is read.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    QStringList after = QDir(folder).entryList(pattern, filters);
    for (const QString &entry : before)
        after.removeOne(entry);
    // A result is given only when the child succeeded and exactly one new name matches the
    // pattern.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || after.size() != 1)
        return QString();
    return folder + QLatin1Char('/') + after.first();
}

namespace {

std::atomic<int> g_noReplaceRefused{0};

int renameRefusingNoReplace(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    // Every rename that asks for RENAME_NOREPLACE is counted and fails with EINVAL; every other
    // rename is passed to renameat2 unchanged.
    if (flags & RENAME_NOREPLACE) {
        ++g_noReplaceRefused;
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

} // namespace

NoReplaceRefused::NoReplaceRefused()
{
    // The count starts at zero for each object, and refused() reads it at any time.
    g_noReplaceRefused = 0;
    platform::confined::setRenameCall(renameRefusingNoReplace);
}

NoReplaceRefused::~NoReplaceRefused()
{
    platform::confined::setRenameCall(nullptr);
}

int NoReplaceRefused::refused() const
{
    return g_noReplaceRefused.load();
}

namespace {

int linkRefused(int, const char *, int, const char *, int)
{
    // Every link attempt fails with EPERM; nothing is linked.
    errno = EPERM;
    return -1;
}

} // namespace

HardLinksRefused::HardLinksRefused()
{
    platform::confined::setLinkCall(linkRefused);
}

HardLinksRefused::~HardLinksRefused()
{
    platform::confined::setLinkCall(nullptr);
}

SyncRecorder::SyncRecorder(bool failFiles, bool failFolders)
{
    {
        std::lock_guard<std::mutex> lock(g_syncedMutex);
        // The record is cleared and the flags are set before the seam is installed, so the first
        // recorded sync already sees them.
        g_synced.clear();
    }
    g_failFileSyncs = failFiles;
    g_failFolderSyncs = failFolders;
    platform::confined::setSyncCall(recordSync);
}

SyncRecorder::~SyncRecorder()
{
    platform::confined::setSyncCall(nullptr);
    // The seam is removed before the flags are reset, so a late sync cannot succeed through the
    // recorder while failures were asked for.
    g_failFileSyncs = false;
    g_failFolderSyncs = false;
}

bool SyncRecorder::syncedWithItsFolder(const QString &path) const
{
    // Both inodes are taken from the paths as they stand now, before the lock is taken.
    const Inode file = inodeOf(path);
    const Inode folder = inodeOf(QFileInfo(path).absolutePath());
    std::lock_guard<std::mutex> lock(g_syncedMutex);
    const qsizetype at = syncedAt(file);
    // The entry right after the file's first successful sync must be a successful sync of its
    // folder: [file ok, folder ok] gives true, while [file ok, other ok, folder ok] gives false.
    return at >= 0 && at + 1 < g_synced.size() && g_synced.at(at + 1).inode == folder && g_synced.at(at + 1).done;
}

bool SyncRecorder::syncedHolding(const QString &folder, const QString &name) const
{
    const Inode inode = inodeOf(folder);
    const QByteArray entry = QFile::encodeName(name);
    std::lock_guard<std::mutex> lock(g_syncedMutex);
    // True when any successful sync of the folder listed the name; names are compared as encoded
    // bytes.
    return inode != Inode() && std::any_of(g_synced.cbegin(), g_synced.cend(), [&](const Sync &sync) {
        return sync.inode == inode && sync.done && sync.names.contains(entry);
    });
}

bool SyncRecorder::synced(const QString &path) const
{
    const Inode file = inodeOf(path);
    std::lock_guard<std::mutex> lock(g_syncedMutex);
    return syncedAt(file) >= 0;
}

bool SyncRecorder::syncedWithoutName(const QString &path) const
{
    const Inode file = inodeOf(path);
    std::lock_guard<std::mutex> lock(g_syncedMutex);
    const qsizetype at = syncedAt(file);
    // Only the file's first successful sync is looked at.
    return at >= 0 && g_synced.at(at).unnamed;
}

QList<int> SyncRecorder::order(const QStringList &paths) const
{
    QList<Inode> inodes;
    for (const QString &path : paths)
        inodes.append(inodeOf(path));
    QList<int> seen;
    std::lock_guard<std::mutex> lock(g_syncedMutex);
    for (const Sync &sync : std::as_const(g_synced)) {
        const int index = int(inodes.indexOf(sync.inode));
        // For example, paths {a, b} with successful syncs of b, a, b give [1, 0]. A path that does
        // not exist maps to the zero pair and is never counted, and when two paths share an inode
        // only the first index is counted.
        if (sync.done && index >= 0 && sync.inode != Inode() && !seen.contains(index))
            seen.append(index);
    }
    return seen;
}

} // namespace testsupport
