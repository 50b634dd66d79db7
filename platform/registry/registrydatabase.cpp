#include "platform/registry/registrydatabase.h"

#include "platform/errors.h"
#include "platform/gate/confined.h"
#include "platform/gate/sysroot.h"
#include "platform/registry/registry.h"
#include "platform/registry/registryfilelayer.h"
#include "platform/registry/registryhiveimport.h"
#include "platform/session/session.h"
#include "platform/system/diskspace.h"
#include "platform/system/refusaltext.h"
#include "platform/system/system.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSchemaVersion = 1;

// How long a call waits for another process's write transaction before it
// fails with ERROR_BUSY: long on worker threads, short on the thread of a
// graphical application's event loop, which must not stand still.
constexpr int kWaitMs = 30000;
constexpr int kGuiThreadWaitMs = 2000;

// SQLite's result codes that the stand-in tells apart (primary codes in the
// low byte, extended codes whole).
enum : int {
    kSqlitePerm = 3,
    kSqliteBusy = 5,
    kSqliteLocked = 6,
    kSqliteReadOnly = 8,
    kSqliteIoError = 10,
    kSqliteCorrupt = 11,
    kSqliteFull = 13,
    kSqliteCantOpen = 14,
    kSqliteNotADatabase = 26,
    // The shared-memory file beside the log could not grow.
    kSqliteIoErrorShmSize = kSqliteIoError | (19 << 8),
};

std::atomic<int> g_connectionCount{0};

// Tests: runs between reading a hive's keys and its values.
std::function<void()> g_betweenReads;

constexpr char kDatabaseName[] = "registry.db";

// Whether the file system that holds the folder has no room left.
bool noRoomIn(int folder)
{
    struct statvfs st {};
    return folder >= 0 && ::fstatvfs(folder, &st) == 0 && st.f_bavail == 0;
}

// The Windows error for a failed SQL statement on the database in folder.
long errorFromSql(const QSqlError &error, int folder)
{
    bool ok = false;
    const int extended = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return ERROR_REGISTRY_IO_FAILED;
    switch (extended & 0xFF) {
    case kSqliteFull:
        return ERROR_DISK_FULL;
    case kSqliteIoError:
        // SQLite reports a write to the shared-memory file that found no
        // room, and some writes to a full disk, as I/O errors.
        return extended == kSqliteIoErrorShmSize || noRoomIn(folder) ? long(ERROR_DISK_FULL)
                                                                     : long(ERROR_REGISTRY_IO_FAILED);
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return ERROR_REGISTRY_CORRUPT;
    case kSqlitePerm:
    case kSqliteReadOnly:
    case kSqliteCantOpen:
        return ERROR_ACCESS_DENIED;
    case kSqliteBusy:
    case kSqliteLocked:
        return ERROR_BUSY;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

void trace(const QString &text)
{
    session()->OutputDebugString(QStringLiteral("Registry: ") + text + QLatin1Char('\n'));
}

// "<system text> (<code>)" for a trace line.
QString described(long code)
{
    return QStringLiteral("%1 (%2)").arg(system()->FormatMessage(quint32(code))).arg(code);
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication") && QThread::currentThread() == app->thread();
}

QString foldOf(const QStringList &path)
{
    return path.join(QLatin1Char('\\')).toCaseFolded();
}

QString utf16Text(const QByteArray &data)
{
    QString text;
    for (int i = 0; i + 1 < data.size(); i += 2)
        text.append(QChar(char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8))));
    return text;
}

// The value as a person reads it in the database: strings as text, a
// DWORD as a number; nothing for other data.
QVariant readableText(const RegistryNode::Value &value)
{
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        QString text = utf16Text(value.data);
        if (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    }
    case REG_MULTI_SZ:
        return regMultiStringFromData(value.data).join(QLatin1Char('\n'));
    case REG_DWORD: {
        quint32 dword = 0;
        if (regDwordFromData(value.data, &dword))
            return QString::number(dword);
        break;
    }
    default:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

// Empty data is stored as an empty blob, never as NULL.
QByteArray blob(const QByteArray &data)
{
    return data.isNull() ? QByteArray("", 0) : data;
}

using confined::sameFile;

bool sameContents(const struct stat &a, const struct stat &b)
{
    return sameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The system's text for error, with why and what to do where the root's
// file system cannot rename without replacing (a new database is put in
// place so).
QString errnoText(int error)
{
    return fileSystemErrorText(error);
}

// Why a file of the store with more than one name is not used.
QString otherNameText()
{
    return QStringLiteral("has another name (a hard link), so that a write to it would change another file");
}

// The name SQLite opens a file by: a URI, so that the mode says whether it
// may make the file ("rwc") or must find it ("rw"), with the registry's
// file layer, which takes the name as it stands.
QString uriOf(const QByteArray &name, const char *mode, const char *layer)
{
    QString encoded;
    for (const QChar c : QFile::decodeName(name)) {
        if (c == QLatin1Char('%') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('&'))
            encoded += QStringLiteral("%%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            encoded += c;
    }
    return QStringLiteral("file:") + encoded + QStringLiteral("?mode=") + QLatin1String(mode)
        + QStringLiteral("&vfs=") + QLatin1String(layer);
}

// The files SQLite keeps beside a database of the folder.
void removeCompanions(int folder, const QByteArray &name)
{
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        ::unlinkat(folder, (name + suffix).constData(), 0);
}

// A database of the folder and the files SQLite keeps beside it.
void removeWithCompanions(int folder, const QByteArray &name)
{
    ::unlinkat(folder, name.constData(), 0);
    removeCompanions(folder, name);
}

} // namespace

struct RegistryDatabase::Private
{
    QString connection;
    QSqlDatabase db;
    QString path;
    // The registry folder, held open while a connection uses it: SQLite
    // names every file of the database relative to it.
    confined::HeldFile folder;
    struct stat folderStat {};
    quint64 generation = 0;
    bool damaged = false;
    struct stat stamp {};
    bool stampValid = false;
    qint64 pendingBytes = 0; // written in the open transaction
    quint64 openCount = 0;
    bool prepared = false;
    bool absent = false; // no database and nothing to import yet
    int waitMs = -1;     // the connection's busy timeout
    QString reported;    // the last reason traced for a database that cannot be used
    QString problem;     // what a person is told of it

    QSqlQuery insertKey;
    QSqlQuery insertValue;
    QSqlQuery deleteValues;
    QSqlQuery deleteKey;
    QSqlQuery deleteKeyRange;
    QSqlQuery deleteValueRange;

    bool isOpen() const { return db.isValid() && db.isOpen(); }

    QString folderPath() const { return QFileInfo(path).absolutePath(); }

    // The database as it stands, reached as the gate reaches the root's
    // own files (no link on the way or at its name).
    void takeStamp()
    {
        stampValid = confined::statEntry(path, &stamp);
    }

    // Whether the open database is still the file at its place, in the
    // folder at the registry folder's place.
    bool stillInPlace() const
    {
        struct stat folderNow {};
        struct stat fileNow {};
        return stampValid && confined::statEntry(folderPath(), &folderNow) && S_ISDIR(folderNow.st_mode)
            && sameFile(folderNow, folderStat)
            && ::fstatat(folder.handle(), kDatabaseName, &fileNow, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(fileNow, stamp);
    }

    // The connection and the registry folder go.
    void close()
    {
        closeConnection();
        folder.close();
    }

    void closeConnection()
    {
        insertKey = QSqlQuery();
        insertValue = QSqlQuery();
        deleteValues = QSqlQuery();
        deleteKey = QSqlQuery();
        deleteKeyRange = QSqlQuery();
        deleteValueRange = QSqlQuery();
        if (db.isValid())
            db.close();
        db = QSqlDatabase();
        if (!connection.isEmpty())
            QSqlDatabase::removeDatabase(connection);
        connection.clear();
        pendingBytes = 0;
        prepared = false;
        waitMs = -1;
    }

    // The file stays exactly as it is: the connection goes, and nothing
    // opens it again until it changes.
    long markDamaged(const QString &reason)
    {
        close();
        damaged = true;
        takeStamp();
        problem = QStringLiteral("The registry database %1 is damaged; it is kept as it is: put back a good copy, "
                                 "or remove it to start anew.")
                      .arg(path);
        trace(QStringLiteral("the database %1 is damaged (%2); it is kept as it is and every call fails with %3")
                  .arg(path, reason)
                  .arg(ERROR_REGISTRY_CORRUPT));
        return ERROR_REGISTRY_CORRUPT;
    }

    // A database that cannot be used as it stands (its folder or its file
    // cannot be read, a folder or another kind of file in its place): the
    // call fails with code. The reason is traced once, not on every call.
    long unusable(long code, const QString &why)
    {
        close();
        // A cause in the gate's shared form comes as a sentence of its own.
        QString reason = why;
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        const QString line = QStringLiteral("the database %1 cannot be used: %2; every call fails with %3")
                                 .arg(path, reason)
                                 .arg(code);
        if (line != reported)
            trace(line);
        reported = line;
        problem = QStringLiteral("The registry database %1 cannot be used: %2.").arg(path, reason);
        return code;
    }

    // A failed statement: its error, and a damaged database marked.
    long failed(const QSqlError &error)
    {
        const long code = errorFromSql(error, folder.handle());
        // A file the file layer would not open, as it found it.
        RegistryFileRefusal refusal;
        if (takeRegistryFileRefusal(&refusal) && code == ERROR_ACCESS_DENIED) {
            const bool otherNames = refusal.cause == RegistryFileRefusal::OtherNames;
            const bool database = refusal.name == kDatabaseName;
            return unusable(code, refusalText(folderPath() + QLatin1Char('/') + QFile::decodeName(refusal.name),
                                              otherNames ? otherNameText() : QStringLiteral("is not a plain file"),
                                              otherNames && database
                                                  ? QStringLiteral("give it a file of its own (a copy put in its "
                                                                   "place)")
                                                  : QStringLiteral("remove it")));
        }
        if (code == ERROR_REGISTRY_CORRUPT)
            return markDamaged(error.text());
        trace(QStringLiteral("%1 failed: %2 (%3)").arg(path, error.text()).arg(code));
        return code;
    }

    long exec(const QString &statement)
    {
        QSqlQuery query(db);
        if (!query.exec(statement))
            return failed(query.lastError());
        return ERROR_SUCCESS;
    }

    // The wait for other processes' writes that suits the calling thread.
    void waitForThisThread()
    {
        const int wanted = onGuiThread() ? kGuiThreadWaitMs : kWaitMs;
        if (!isOpen() || wanted == waitMs)
            return;
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(wanted)))
            waitMs = wanted;
    }

    long openInPlace(bool create);
    long usableAsItStands();
    long besideUsable();
    long openFile(const QByteArray &name, bool create, bool keepHivesAside);
    long createFile();
    void removeLeftovers();
    long check();
    long prepareSchema(bool keepHivesAside);
    long importHives(RegistryHiveImport &import);
    bool prepareStatements();
    long commit();
    void rollback();
    long write(const QString &hive, RegistryNode &root, const RegistryTouch &touch);
};

// Holds the registry folder of the current root and opens the database in
// it, or tells why it cannot be used as it stands: nothing at its place is
// ever followed, made or written before it is known to be the database.
long RegistryDatabase::Private::openInPlace(bool create)
{
    // Walked without following a link: a link at the folder's place (one
    // that leads nowhere, or in a loop, too) is no registry folder.
    folder = confined::openFolder(folderPath());
    if (!folder.isOpen()) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            // The folder of the root's layout: the entry in its place, and
            // what to do, as for every folder of the layout.
            const QString inTheWay = layoutFolderProblem(QStringLiteral("registry"));
            return unusable(ERROR_REGISTRY_IO_FAILED,
                            !inTheWay.isEmpty()  ? inTheWay
                            : error == ELOOP ? QStringLiteral("a symbolic link stands in its folder's place")
                                             : QStringLiteral("its folder is not a folder"));
        }
        if (error == EACCES)
            return unusable(ERROR_ACCESS_DENIED, missingRightsText(folderPath(), R_OK | W_OK | X_OK));
        if (error != ENOENT)
            return unusable(registryFileError(error), QStringLiteral("its folder cannot be read: ") + errnoText(error));
        // No folder, so no database and no hive files: a new root, whose
        // folder is made with its database.
        absent = !create;
        if (absent)
            return ERROR_SUCCESS;
        if (!confined::makeFolder(folderPath()) && errno != EEXIST) {
            const int made = errno;
            return unusable(registryFileError(made), QStringLiteral("its folder cannot be made: ") + errnoText(made));
        }
        folder = confined::openFolder(folderPath());
        if (!folder.isOpen()) {
            const int error = errno;
            return unusable(registryFileError(error), QStringLiteral("its folder cannot be read: ") + errnoText(error));
        }
    }
    if (::fstat(folder.handle(), &folderStat) != 0) {
        const int error = errno;
        return unusable(registryFileError(error), QStringLiteral("its folder cannot be read: ") + errnoText(error));
    }
    struct stat st {};
    if (::fstatat(folder.handle(), kDatabaseName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only "no such file" is a root without a database; any other
        // answer of the file system is no empty registry.
        const int error = errno;
        if (error != ENOENT)
            return unusable(registryFileError(error), errnoText(error));
        // The older build's hive files, if any, are imported into it.
        RegistryHiveImport import(folderPath());
        bool pending = false;
        const long scanned = import.scan(&pending);
        if (scanned != ERROR_SUCCESS)
            return unusable(scanned, import.problem());
        // What stands beside its place is looked at all the same: a new
        // database would meet it.
        const long beside = besideUsable();
        if (beside != ERROR_SUCCESS)
            return beside;
        // A read does not make the database: the registry of a fresh root
        // is empty until the first write.
        absent = !create && !pending;
        if (absent) {
            close();
            return ERROR_SUCCESS;
        }
        const long usable = usableAsItStands();
        return usable == ERROR_SUCCESS ? createFile() : usable;
    }
    // Without the file a root is a new one: the next write makes the
    // database.
    if (!S_ISREG(st.st_mode))
        return unusable(S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED,
                        notPlainFileText(path, st.st_mode, QStringLiteral("the next run makes a new registry "
                                                                          "database")));
    // A database is never empty (see createFile): SQLite would take an
    // empty file for a new database and write one into it.
    if (st.st_size == 0)
        return markDamaged(QStringLiteral("the file is empty"));
    const long usable = usableAsItStands();
    return usable == ERROR_SUCCESS ? openFile(kDatabaseName, false, true) : usable;
}

// Whether SQLite can use the held folder and the database in it as they
// stand, told before it opens (and so makes) anything: the folder must take
// the log and the shared-memory index SQLite keeps beside the database, the
// database must open for writing and have no other name, and what stands at
// the names of its log, index and journal must be usable (besideUsable).
long RegistryDatabase::Private::usableAsItStands()
{
    // What this user may not do there, and what to do: the rights it
    // needs, or a file system that takes writes.
    auto refused = [this](const QString &what, const QString &entry, int needed) {
        const int error = errno;
        if (error == EACCES)
            return unusable(registryFileError(error), missingRightsText(entry, needed));
        if (error == EROFS)
            return unusable(registryFileError(error),
                            refusalText(folderPath(), QStringLiteral("lies on a file system mounted read-only"),
                                        QStringLiteral("mount it for writing")));
        return unusable(registryFileError(error), what + QStringLiteral(": ") + errnoText(error));
    };
    if (::faccessat(folder.handle(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return refused(QStringLiteral("its folder cannot be written"), folderPath(), R_OK | W_OK | X_OK);
    // Asked, not tried: a descriptor of the database closed in this
    // process would drop the locks SQLite holds on it for this process.
    struct stat st {};
    if (::fstatat(folder.handle(), kDatabaseName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (::faccessat(folder.handle(), kDatabaseName, R_OK | W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
            return refused(QStringLiteral("it cannot be opened for writing"), path, R_OK | W_OK);
        // SQLite writes the database in place: with another name it would
        // write into whatever file that name is.
        if (S_ISREG(st.st_mode) && st.st_nlink > 1)
            return unusable(ERROR_ACCESS_DENIED, QStringLiteral("it ") + otherNameText()
                                                     + QStringLiteral("; give it a file of its own (a copy put in "
                                                                      "its place)"));
    }
    return besideUsable();
}

// Whether what stands at the names of the database's log, index and
// journal can be used by SQLite, which opens them by name and writes them
// in place: nothing, or a plain file with one name that it can write. Told
// also where the folder has no database yet, as a new one would meet them.
long RegistryDatabase::Private::besideUsable()
{
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QByteArray name = QByteArray(kDatabaseName) + suffix;
        const QString file = folderPath() + QLatin1Char('/') + QFile::decodeName(name);
        struct stat st {};
        if (::fstatat(folder.handle(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error == ENOENT)
                continue;
            return unusable(registryFileError(error), file + QStringLiteral(" cannot be read: ") + errnoText(error));
        }
        if (!S_ISREG(st.st_mode))
            return unusable(ERROR_ACCESS_DENIED, notPlainFileText(file, st.st_mode, QString()));
        if (st.st_nlink > 1)
            return unusable(ERROR_ACCESS_DENIED, refusalText(file, QStringLiteral("beside it ") + otherNameText(),
                                                             QStringLiteral("remove it")));
        if (::faccessat(folder.handle(), name.constData(), R_OK | W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error == EACCES)
                return unusable(registryFileError(error), missingRightsText(file, R_OK | W_OK));
            return unusable(registryFileError(error),
                            file + QStringLiteral(" beside it cannot be written: ") + errnoText(error));
        }
    }
    return ERROR_SUCCESS;
}

// Opens name in the held folder (the database, or a new one that
// createFile makes) and makes it ready for use; the database itself is
// opened only when it exists (create false), so that nothing but
// createFile ever makes it.
long RegistryDatabase::Private::openFile(const QByteArray &name, bool create, bool keepHivesAside)
{
    const char *layer = registryFileLayer();
    if (!layer) {
        trace(QStringLiteral("SQLite's file layer cannot be set up"));
        closeConnection();
        return ERROR_REGISTRY_IO_FAILED;
    }
    connection = QStringLiteral("platform-registry-%1").arg(++g_connectionCount);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isValid()) {
        trace(QStringLiteral("Qt's SQLite driver (QSQLITE) cannot be loaded"));
        closeConnection();
        return ERROR_REGISTRY_IO_FAILED;
    }
    db.setDatabaseName(uriOf(heldFolderFileName(folder.handle(), name), create ? "rwc" : "rw", layer));
    // Another process's write transaction is waited for, not failed on.
    const int wait = onGuiThread() ? kGuiThreadWaitMs : kWaitMs;
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(wait));
    RegistryFileRefusal stale;
    takeRegistryFileRefusal(&stale);
    if (!db.open()) {
        const long code = failed(db.lastError());
        closeConnection();
        return code;
    }
    waitMs = wait;
    long result = check();
    if (result == ERROR_SUCCESS)
        result = prepareSchema(keepHivesAside);
    if (result == ERROR_SUCCESS && !prepareStatements())
        result = ERROR_REGISTRY_IO_FAILED;
    if (result != ERROR_SUCCESS) {
        if (!damaged)
            closeConnection();
        return result;
    }
    takeStamp();
    ++openCount;
    reported.clear();
    problem.clear();
    return ERROR_SUCCESS;
}

// A root without a database: the database is made under a name of its own
// beside its place (with the older build's hives imported), and put in
// place whole once it is closed. Another process never sees a file that
// is not yet a database there, so that whatever stands in its place (an
// empty file included) is the database, or damage.
long RegistryDatabase::Private::createFile()
{
    removeLeftovers();
    {
        // Made as every new file is, under its hidden name from the start,
        // for SQLite opens it by its name.
        confined::NewFile made;
        if (!made.open(folder.handle(), kDatabaseName, 0644, true)) {
            const int error = errno;
            return unusable(registryFileError(error),
                            QStringLiteral("the new database cannot be made: ") + errnoText(error));
        }
        const QByteArray name = made.hiddenName();
        long result = openFile(name, true, false);
        // What is closed is whole in the file: SQLite moved the log into it
        // and removed it.
        closeConnection();
        damaged = false;
        struct stat st {};
        if (result == ERROR_SUCCESS && ::fstatat(folder.handle(), (name + "-wal").constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            trace(QStringLiteral("the new database %1 kept its log when it was closed")
                      .arg(folderPath() + QLatin1Char('/') + QFile::decodeName(name)));
            result = ERROR_REGISTRY_IO_FAILED;
        }
        if (result != ERROR_SUCCESS) {
            removeWithCompanions(folder.handle(), name);
            made.discard();
            close();
            return result;
        }
        // Put in place whole and durably, only where nothing stands yet.
        if (!made.commit(false, confined::Keep::Durable)) {
            const int error = errno;
            if (made.hiddenName().isEmpty()) {
                // In place; only its folder's sync failed.
                trace(QStringLiteral("the folder %1 cannot be synced: %2").arg(folderPath(), errnoText(error)));
            } else {
                removeWithCompanions(folder.handle(), name);
                // Another process made it meanwhile: that one is used.
                if (error != EEXIST)
                    return unusable(registryFileError(error),
                                    QStringLiteral("the new database cannot be put in place: ") + errnoText(error));
            }
        }
        // Let go before SQLite opens it in place: closing a descriptor of
        // the file would drop the locks SQLite holds on it.
    }
    // Whatever stands in its place now is looked at as any database is;
    // the older build's hive files, which the database now holds, are kept
    // aside when it is opened.
    close();
    return openInPlace(false);
}

// New databases that processes which ended did not get to put in place,
// with the files SQLite kept beside them; an earlier build named its own
// "registry.db.new-<pid>".
void RegistryDatabase::Private::removeLeftovers()
{
    confined::removeLeftovers(folder.handle(), removeCompanions);
    const QByteArray prefix = QByteArray(kDatabaseName) + ".new-";
    QByteArrayList leftovers;
    confined::list(folder.handle(), [&prefix, &leftovers](const QByteArray &name, mode_t) {
        bool number = false;
        const qint64 pid = name.startsWith(prefix) ? name.mid(prefix.size()).split('-').value(0).toLongLong(&number) : 0;
        if (number && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            leftovers.append(name);
        return true;
    });
    for (const QByteArray &name : std::as_const(leftovers))
        ::unlinkat(folder.handle(), name.constData(), 0);
}

long RegistryDatabase::Private::check()
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return failed(query.lastError());
    QStringList problems;
    while (query.next())
        problems << query.value(0).toString();
    if (problems != QStringList{QStringLiteral("ok")})
        return markDamaged(problems.join(QStringLiteral("; ")));
    return ERROR_SUCCESS;
}

long RegistryDatabase::Private::prepareSchema(bool keepHivesAside)
{
    // A write-ahead log: readers never wait for a writer, and a commit is
    // one append and one sync. A database that cannot keep one is not used:
    // readers and writers would then wait for each other.
    // Two processes that open a new database at once both switch it; the
    // one that finds the other switching is told "busy" at once (SQLite's
    // way out of a deadlock, without waiting) and tries again, which waits.
    QString journalMode;
    for (int attempt = 1;; ++attempt) {
        QSqlQuery mode(db);
        if (mode.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
            journalMode = mode.next() ? mode.value(0).toString() : QString();
            break;
        }
        if (attempt == 5 || errorFromSql(mode.lastError(), folder.handle()) != ERROR_BUSY)
            return failed(mode.lastError());
    }
    if (journalMode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        trace(QStringLiteral("%1 cannot keep a write-ahead log (journal mode \"%2\"); it is not used and every call "
                             "fails with %3")
                  .arg(path, journalMode)
                  .arg(ERROR_REGISTRY_IO_FAILED));
        return ERROR_REGISTRY_IO_FAILED;
    }
    long result = exec(QStringLiteral("PRAGMA synchronous=FULL"));
    if (result != ERROR_SUCCESS)
        return result;
    // A product's record writes or deletes thousands of rows in one
    // transaction: with the default cache (2 MB) its changed pages spill
    // to the log part-way and are read back for each row after.
    result = exec(QStringLiteral("PRAGMA cache_size=-32768"));
    if (result != ERROR_SUCCESS)
        return result;
    auto schemaVersion = [this](int *version) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
            return failed(query.lastError());
        *version = query.value(0).toInt();
        return long(ERROR_SUCCESS);
    };
    RegistryHiveImport import(folderPath());
    int version = 0;
    result = schemaVersion(&version);
    if (result != ERROR_SUCCESS)
        return result;
    if (version >= kSchemaVersion) {
        // Hive files left beside a database that has its tables were
        // imported by whoever made them (and did not get to rename them).
        const QStringList problems = import.keepAside();
        for (const QString &problem : problems)
            trace(problem);
        return ERROR_SUCCESS;
    }

    result = exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (result != ERROR_SUCCESS)
        return result;
    pendingBytes = 0;
    // Another process may have made the tables while this one waited.
    result = schemaVersion(&version);
    if (result == ERROR_SUCCESS && version < kSchemaVersion) {
        const QString statements[] = {
            QStringLiteral("CREATE TABLE IF NOT EXISTS registry_keys (hive TEXT NOT NULL, fold TEXT NOT NULL, "
                           "path TEXT NOT NULL, PRIMARY KEY (hive, fold)) WITHOUT ROWID"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS registry_values (hive TEXT NOT NULL, fold TEXT NOT NULL, "
                           "position INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, "
                           "data BLOB NOT NULL, text TEXT, PRIMARY KEY (hive, fold, position)) WITHOUT ROWID"),
            QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion),
        };
        for (const QString &statement : statements) {
            result = exec(statement);
            if (result != ERROR_SUCCESS)
                break;
        }
        if (result == ERROR_SUCCESS && !prepareStatements())
            result = ERROR_REGISTRY_IO_FAILED;
        if (result == ERROR_SUCCESS)
            result = importHives(import);
    }
    // Whole or not at all: the hive files stay until the import committed.
    if (result == ERROR_SUCCESS)
        result = commit();
    else
        rollback();
    if (result != ERROR_SUCCESS) {
        if (!import.hives().empty())
            trace(QStringLiteral("the hive files of an older build in %1 cannot be imported: %2; they stay as they "
                                 "are")
                      .arg(folderPath(), described(result)));
        return result;
    }
    for (const RegistryHiveImport::Hive &hive : import.hives())
        trace(QStringLiteral("imported the hive file %1/%2.json").arg(folderPath(), hive.name));
    if (keepHivesAside) {
        const QStringList problems = import.keepAside();
        for (const QString &problem : problems)
            trace(problem);
    }
    return ERROR_SUCCESS;
}

long RegistryDatabase::Private::importHives(RegistryHiveImport &import)
{
    const long read = import.read();
    if (read != ERROR_SUCCESS) {
        trace(QStringLiteral("%1; nothing is imported and every call fails with %2 until it is mended")
                  .arg(import.problem())
                  .arg(read));
        return read;
    }
    // Each hive is written as one subtree below its root.
    for (const RegistryHiveImport::Hive &hive : import.hives()) {
        const long written = write(hive.name, *hive.root, {RegistryTouch::Subtree, QStringList()});
        if (written != ERROR_SUCCESS)
            return written;
    }
    return ERROR_SUCCESS;
}

bool RegistryDatabase::Private::prepareStatements()
{
    if (prepared)
        return true;
    insertKey = QSqlQuery(db);
    insertValue = QSqlQuery(db);
    deleteValues = QSqlQuery(db);
    deleteKey = QSqlQuery(db);
    deleteKeyRange = QSqlQuery(db);
    deleteValueRange = QSqlQuery(db);
    prepared =
        insertKey.prepare(QStringLiteral("INSERT OR IGNORE INTO registry_keys (hive, fold, path) VALUES (?, ?, ?)"))
        && insertValue.prepare(QStringLiteral("INSERT INTO registry_values (hive, fold, position, name, type, data, "
                                              "text) VALUES (?, ?, ?, ?, ?, ?, ?)"))
        && deleteValues.prepare(QStringLiteral("DELETE FROM registry_values WHERE hive = ? AND fold = ?"))
        && deleteKey.prepare(QStringLiteral("DELETE FROM registry_keys WHERE hive = ? AND fold = ?"))
        // A range alone, without an OR, is looked up through the primary
        // key rather than read row by row through the whole hive.
        && deleteKeyRange.prepare(
            QStringLiteral("DELETE FROM registry_keys WHERE hive = ? AND fold >= ? AND fold < ?"))
        && deleteValueRange.prepare(
            QStringLiteral("DELETE FROM registry_values WHERE hive = ? AND fold >= ? AND fold < ?"));
    return prepared;
}

long RegistryDatabase::Private::commit()
{
    // What the transaction wrote goes through the disk-space limit, so that
    // a registry write fails on a "full disk" like every other write.
    if (pendingBytes > 0 && !chargeDiskWrite(pendingBytes + 4096)) {
        trace(QStringLiteral("%1: the disk is full").arg(path));
        rollback();
        return ERROR_DISK_FULL;
    }
    pendingBytes = 0;
    const long result = exec(QStringLiteral("COMMIT"));
    if (result != ERROR_SUCCESS)
        rollback();
    return result;
}

void RegistryDatabase::Private::rollback()
{
    pendingBytes = 0;
    if (!isOpen())
        return;
    QSqlQuery query(db);
    query.exec(QStringLiteral("ROLLBACK")); // fails harmlessly when SQLite already rolled back
}

long RegistryDatabase::Private::write(const QString &hive, RegistryNode &root, const RegistryTouch &touch)
{
    if (!isOpen())
        return ERROR_REGISTRY_IO_FAILED;
    auto addKey = [this, &hive](const QString &fold, const QString &keyPath) {
        insertKey.addBindValue(hive);
        insertKey.addBindValue(fold);
        insertKey.addBindValue(keyPath);
        pendingBytes += 2 * (fold.size() + keyPath.size()) + hive.size();
        return insertKey.exec();
    };
    auto addValues = [this, &hive](const QString &fold, const RegistryNode &node) {
        for (int i = 0; i < node.values.size(); ++i) {
            const RegistryNode::Value &value = node.values.at(i);
            insertValue.addBindValue(hive);
            insertValue.addBindValue(fold);
            insertValue.addBindValue(i);
            insertValue.addBindValue(value.name);
            insertValue.addBindValue(qint64(value.type));
            insertValue.addBindValue(blob(value.data));
            const QVariant text = readableText(value);
            insertValue.addBindValue(text);
            pendingBytes += fold.size() + 2 * value.name.size() + value.data.size() + text.toString().size();
            if (!insertValue.exec())
                return false;
        }
        return true;
    };

    // The stored spelling of the part of the path that exists.
    QStringList canonical;
    RegistryNode *node = &root;
    for (const QString &part : touch.path) {
        node = node->child(part);
        if (!node)
            break;
        canonical << node->name;
    }
    const QString fold = foldOf(touch.path);
    switch (touch.kind) {
    case RegistryTouch::Keys:
        for (int i = 1; i <= canonical.size(); ++i) {
            const QStringList prefix = canonical.mid(0, i);
            if (!addKey(foldOf(prefix), prefix.join(QLatin1Char('\\'))))
                return failed(insertKey.lastError());
        }
        return ERROR_SUCCESS;
    case RegistryTouch::Values:
        deleteValues.addBindValue(hive);
        deleteValues.addBindValue(fold);
        if (!deleteValues.exec())
            return failed(deleteValues.lastError());
        if (node && !addValues(fold, *node))
            return failed(insertValue.lastError());
        return ERROR_SUCCESS;
    case RegistryTouch::Subtree: {
        if (fold.isEmpty()) {
            // The hive's root has no row: its subtree is the whole hive.
            for (const char *table : {"registry_keys", "registry_values"}) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("DELETE FROM %1 WHERE hive = ?").arg(QLatin1String(table)));
                query.addBindValue(hive);
                if (!query.exec())
                    return failed(query.lastError());
            }
        } else {
            // A key's subtree is its own row and every fold from fold + '\'
            // up to (not including) fold + ']', the character after '\'.
            for (QSqlQuery *query : {&deleteKey, &deleteValues}) {
                query->addBindValue(hive);
                query->addBindValue(fold);
                if (!query->exec())
                    return failed(query->lastError());
            }
            for (QSqlQuery *query : {&deleteKeyRange, &deleteValueRange}) {
                query->addBindValue(hive);
                query->addBindValue(fold + QLatin1Char('\\'));
                query->addBindValue(fold + QLatin1Char(']'));
                if (!query->exec())
                    return failed(query->lastError());
            }
        }
        pendingBytes += 64;
        if (!node)
            return ERROR_SUCCESS;
        std::vector<std::pair<const RegistryNode *, QStringList>> pending{{node, canonical}};
        while (!pending.empty()) {
            const auto [current, currentPath] = pending.back();
            pending.pop_back();
            const QString currentFold = foldOf(currentPath);
            if (!currentPath.isEmpty() && !addKey(currentFold, currentPath.join(QLatin1Char('\\'))))
                return failed(insertKey.lastError());
            if (!addValues(currentFold, *current))
                return failed(insertValue.lastError());
            for (const auto &child : current->children)
                pending.emplace_back(child.get(), currentPath + QStringList{child->name});
        }
        return ERROR_SUCCESS;
    }
    }
    return ERROR_SUCCESS;
}

RegistryDatabase::RegistryDatabase()
    : d(std::make_unique<Private>())
{
}

RegistryDatabase::~RegistryDatabase()
{
    d->close();
}

QString RegistryDatabase::databasePath()
{
    return systemRootPath(QStringLiteral("registry/registry.db"));
}

void RegistryDatabase::setBetweenReadsHook(std::function<void()> hook)
{
    g_betweenReads = std::move(hook);
}

long RegistryDatabase::open(bool create)
{
    const quint64 generation = systemRootGeneration();
    const QString path = databasePath();
    const bool sameRoot = generation == d->generation && path == d->path;
    if (sameRoot && d->isOpen() && d->stillInPlace()) {
        d->waitForThisThread();
        return ERROR_SUCCESS;
    }
    if (sameRoot && d->damaged) {
        // A damaged file is looked at again once it changed (mended or
        // replaced).
        struct stat now {};
        const bool exists = confined::statEntry(path, &now);
        if (exists == d->stampValid && (!exists || sameContents(now, d->stamp)))
            return ERROR_REGISTRY_CORRUPT;
    }
    d->close();
    if (!sameRoot) {
        d->reported.clear();
        d->problem.clear();
    }
    d->generation = generation;
    d->path = path;
    d->damaged = false;
    d->absent = false;
    return d->openInPlace(create);
}

bool RegistryDatabase::absent() const
{
    return d->absent;
}

QString RegistryDatabase::problem() const
{
    return d->problem;
}

quint64 RegistryDatabase::openCount() const
{
    return d->openCount;
}

long RegistryDatabase::dataVersion(qint64 *version)
{
    QSqlQuery query(d->db);
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return d->failed(query.lastError());
    *version = query.value(0).toLongLong();
    return ERROR_SUCCESS;
}

long RegistryDatabase::loadHive(const QString &hive, RegistryNode *root)
{
    root->clearValues();
    root->children.clear();
    // Keys and values are read in one read transaction (or inside the write
    // transaction that is open): a commit of another process between the
    // two reads would otherwise give keys without the values they have.
    long result = d->exec(QStringLiteral("SAVEPOINT load_hive"));
    if (result != ERROR_SUCCESS)
        return result;
    QHash<QString, RegistryNode *> byFold;
    byFold.insert(QString(), root);
    {
        QSqlQuery keys(d->db);
        keys.setForwardOnly(true);
        keys.prepare(QStringLiteral("SELECT fold, path FROM registry_keys WHERE hive = ? ORDER BY fold"));
        keys.addBindValue(hive);
        if (!keys.exec()) {
            result = d->failed(keys.lastError());
        } else {
            while (keys.next()) {
                const QStringList parts = keys.value(1).toString().split(QLatin1Char('\\'));
                RegistryNode *node = root;
                for (const QString &part : parts) {
                    RegistryNode *next = node->child(part);
                    node = next ? next : node->addChild(part);
                }
                byFold.insert(keys.value(0).toString(), node);
            }
            if (keys.lastError().isValid())
                result = d->failed(keys.lastError());
        }
    }
    if (result == ERROR_SUCCESS && g_betweenReads)
        g_betweenReads();
    if (result == ERROR_SUCCESS) {
        QSqlQuery values(d->db);
        values.setForwardOnly(true);
        values.prepare(QStringLiteral("SELECT fold, name, type, data FROM registry_values WHERE hive = ? "
                                      "ORDER BY fold, position"));
        values.addBindValue(hive);
        if (!values.exec()) {
            result = d->failed(values.lastError());
        } else {
            while (values.next()) {
                RegistryNode *node = byFold.value(values.value(0).toString());
                if (!node)
                    continue; // a value of a key that has no row
                node->appendValue({values.value(1).toString(), quint32(values.value(2).toLongLong()),
                                     values.value(3).toByteArray()});
            }
            if (values.lastError().isValid())
                result = d->failed(values.lastError());
        }
    }
    if (d->isOpen()) {
        // Ends the read transaction; inside a write transaction it only
        // forgets the savepoint.
        QSqlQuery release(d->db);
        release.exec(QStringLiteral("RELEASE load_hive"));
    }
    if (result != ERROR_SUCCESS) {
        root->clearValues();
        root->children.clear();
    }
    return result;
}

long RegistryDatabase::begin()
{
    d->pendingBytes = 0;
    return d->exec(QStringLiteral("BEGIN IMMEDIATE"));
}

long RegistryDatabase::commit()
{
    return d->commit();
}

void RegistryDatabase::rollback()
{
    d->rollback();
}

long RegistryDatabase::write(const QString &hive, RegistryNode &root, const RegistryTouch &touch)
{
    return d->write(hive, root, touch);
}

} // namespace platform
