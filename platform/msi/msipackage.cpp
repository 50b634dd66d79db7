// GLib headers come before Qt's: Qt defines "signals" as a keyword, which
// GIO uses as a field name.
#include <libgcab.h>
#include <libmsi.h>

#include "platform/msi/msipackage.h"
#include "platform/msi/windowsinstaller.h"

#include "platform/gate/confined.h"
#include "platform/gate/heldfile.h"
#include "platform/threadstart.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

template<typename T>
struct GObjectPtr
{
    T *p = nullptr;
    GObjectPtr() = default;
    explicit GObjectPtr(T *object) : p(object) {}
    ~GObjectPtr() { reset(); }
    GObjectPtr(const GObjectPtr &) = delete;
    GObjectPtr &operator=(const GObjectPtr &) = delete;
    void reset(T *object = nullptr)
    {
        if (p)
            g_object_unref(p);
        p = object;
    }
    T *get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

struct GErrorHolder
{
    GError *error = nullptr;
    ~GErrorHolder() { clear(); }
    void clear()
    {
        if (error)
            g_error_free(error);
        error = nullptr;
    }
    QString text() const
    {
        return error ? QString::fromUtf8(error->message) : QString();
    }
};

QString recordString(LibmsiRecord *record, guint field)
{
    if (libmsi_record_is_null(record, field))
        return QString();
    gchar *text = libmsi_record_get_string(record, field);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

int recordInt(LibmsiRecord *record, guint field)
{
    if (libmsi_record_is_null(record, field))
        return 0;
    const gint value = libmsi_record_get_int(record, field);
    return value == gint(LIBMSI_NULL_INT) ? 0 : value;
}

// Runs a query; rows go to the callback. A table the package does not have
// gives no rows (false).
template<typename RowFunction>
bool queryRows(LibmsiDatabase *db, const char *sql, LibmsiRecord *parameters, RowFunction onRow)
{
    GErrorHolder error;
    GObjectPtr<LibmsiQuery> query(libmsi_query_new(db, sql, &error.error));
    if (!query)
        return false;
    if (!libmsi_query_execute(query.get(), parameters, &error.error))
        return false;
    while (true) {
        error.clear();
        GObjectPtr<LibmsiRecord> record(libmsi_query_fetch(query.get(), &error.error));
        if (!record)
            break;
        onRow(record.get());
    }
    libmsi_query_close(query.get(), nullptr);
    return true;
}

// "short|long" -> "long"; a DefaultDir may also carry ":source".
QString longName(const QString &field)
{
    QString name = field;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        name.truncate(colon);
    const qsizetype bar = name.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        name = name.mid(bar + 1);
    return name;
}

// Whether the held file starts with a compound file's signature, as every
// package and patch does.
bool isCompoundFile(const confined::HeldFile &file)
{
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    char head[8];
    return file.isOpen() && ::pread(file.handle(), head, sizeof head, 0) == ssize_t(sizeof head)
        && std::memcmp(head, kSignature, sizeof head) == 0;
}

// The name a library that opens what it reads by a name is given for the
// held file: the descriptor's own (see heldfile.h), which reaches the
// file opened through the gate, wherever its path leads meanwhile.
QByteArray heldName(const confined::HeldFile &file)
{
    return QFile::encodeName(file.path());
}

// Writes the files a cabinet's extraction hands over into the folder held
// open, each new under its name, on a thread of its own while the cabinet
// library extracts the next ones. A file is handed over while less than
// kQueued bytes wait to be written, so that at most that and one file wait.
// An entry that compare names a file for is first compared with that file,
// and not written when the file holds its bytes.
class ExtractWriter
{
public:
    // Where no thread can be had, each file handed over is written on
    // the extraction's thread as it comes (hand()).
    ExtractWriter(int folder, const QHash<QString, QString> *compare)
        : m_folder(folder)
        , m_compare(compare)
        , m_owner(::geteuid())
        , m_mode(compare ? madeMode() : -1)
    {
        startThread(&m_thread, [this] { run(); });
    }
    ~ExtractWriter() { finish(); }
    ExtractWriter(const ExtractWriter &) = delete;
    ExtractWriter &operator=(const ExtractWriter &) = delete;

    // Takes over bytes (a reference of its own) to write under name, for
    // the cabinet's entry; false once a write failed.
    bool hand(const QString &entry, const QByteArray &name, GBytes *bytes)
    {
        std::vector<GBytes *> written;
        bool handed = false;
        {
            std::unique_lock lock(m_mutex);
            if (m_queuedBytes >= kQueued && m_error.load() == 0) {
                m_full = true;
                m_room.wait(lock, [this] { return m_queuedBytes < kQueued || m_error.load() != 0; });
                m_full = false;
            }
            if (m_error.load() == 0) {
                m_queuedBytes += qint64(g_bytes_get_size(bytes));
                m_queue.push_back({entry, name, bytes});
                // The writer waits only for an empty queue.
                if (m_queue.size() == 1)
                    m_work.notify_one();
                handed = true;
            }
            written.swap(m_writtenBytes);
        }
        // No writer's thread: written here, at once (its bytes are let go
        // of at the next hand-over, or by finish()).
        if (handed && !m_thread.joinable())
            while (writeNext(false)) {
            }
        // Let go of here, on the thread that made them.
        for (GBytes *done : written)
            g_bytes_unref(done);
        if (!handed)
            g_bytes_unref(bytes);
        return handed;
    }

    // Waits until everything handed over is written; false when a write
    // failed (error(), failedName()).
    bool finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
            m_work.notify_one();
        }
        if (m_thread.joinable())
            m_thread.join();
        for (GBytes *done : m_writtenBytes)
            g_bytes_unref(done);
        m_writtenBytes.clear();
        return m_error.load() == 0;
    }

    int error() const { return m_error.load(); }
    const QByteArray &failedName() const { return m_failedName; }
    struct Written
    {
        QString entry;
        qint64 size = 0;
        bool same = false; // the file it was compared with holds its bytes
        struct stat compared {}; // same: that file as it was then
    };
    // The entries written or found the same (after finish()).
    const QList<Written> &written() const { return m_written; }

private:
    static constexpr qint64 kQueued = 32 * 1024 * 1024;
    struct Item
    {
        QString entry;
        QByteArray name;
        GBytes *bytes = nullptr;
    };

    void run()
    {
        while (writeNext(true)) {
        }
    }

    // Writes the next file queued; with wait, waits for one first. False
    // when none is queued (waiting: once finish() was called).
    bool writeNext(bool wait)
    {
        {
            Item item;
            {
                std::unique_lock lock(m_mutex);
                if (wait)
                    m_work.wait(lock, [this] { return !m_queue.empty() || m_done; });
                if (m_queue.empty())
                    return false;
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            gsize size = 0;
            const char *data = static_cast<const char *>(g_bytes_get_data(item.bytes, &size));
            struct stat compared {};
            const bool same =
                m_error.load() == 0 && holdsAlready(item.entry, data ? data : "", qint64(size), &compared);
            const bool written = same || (m_error.load() == 0 && write(item.name, data ? data : "", qint64(size)));
            const int cause = errno;
            const std::lock_guard lock(m_mutex);
            m_writtenBytes.push_back(item.bytes);
            m_queuedBytes -= qint64(size);
            if (written) {
                m_written.append({item.entry, qint64(size), same, compared});
            } else if (m_error.load() == 0) {
                m_failedName = item.name;
                m_error = cause != 0 ? cause : EIO;
            }
            if (m_full)
                m_room.notify_one();
        }
        return true;
    }

    bool write(const QByteArray &name, const char *data, qint64 size)
    {
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        confined::HeldFile file(::openat(m_folder, name.constData(), flags, 0666));
        if (!file.isOpen() && errno == EEXIST && ::unlinkat(m_folder, name.constData(), 0) == 0)
            file.reset(::openat(m_folder, name.constData(), flags, 0666));
        return file.isOpen() && confined::writeAll(file.handle(), data, size);
    }

    // Whether the file compare names for entry holds exactly these bytes
    // and is what writing them makes (asMade()); *compared then tells it as
    // it was. It is opened in its folder held open (each folder is walked
    // once), never through a link, and only read. Nothing may have changed
    // in it from before its first look to its last (its change time), and
    // a change made from then on is to show in its change time.
    bool holdsAlready(const QString &entry, const char *data, qint64 size, struct stat *compared)
    {
        if (!m_compare || m_mode < 0)
            return false;
        const auto found = m_compare->constFind(entry);
        if (found == m_compare->constEnd())
            return false;
        const QFileInfo path(*found);
        auto folder = m_compareFolders.find(path.path());
        if (folder == m_compareFolders.end())
            folder = m_compareFolders.emplace(path.path(), confined::openFolder(path.path())).first;
        if (!folder->second.isOpen())
            return false;
        const confined::HeldFile file(::openat(folder->second.handle(), QFile::encodeName(path.fileName()).constData(),
                                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct timespec now {};
        struct stat st {};
        if (!file.isOpen() || ::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || ::fstat(file.handle(), &st) != 0
            || !asMade(st) || st.st_size != size || !changeShows(st.st_ctim, now))
            return false;
        if (m_compareBuffer.isEmpty())
            m_compareBuffer.resize(256 * 1024);
        qint64 offset = 0;
        for (;;) {
            const ssize_t read = ::read(file.handle(), m_compareBuffer.data(), size_t(m_compareBuffer.size()));
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0 || read > size - offset)
                return false;
            if (read == 0)
                break;
            if (std::memcmp(m_compareBuffer.constData(), data + offset, size_t(read)) != 0)
                return false;
            offset += read;
        }
        struct stat after {};
        if (offset != size || ::fstat(file.handle(), &after) != 0 || !MsiPackage::keptAsCompared(st, after))
            return false;
        *compared = st;
        return true;
    }

    // Whether st is what write() makes: a plain file of one name, of this
    // process's owner, with the mode a file made now gets.
    bool asMade(const struct stat &st) const
    {
        return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == m_owner
            && int(st.st_mode & 07777) == m_mode;
    }

    // Whether a change made to a file from now on (the coarse clock's now)
    // shows in its change time, changed. The file system stamps a change
    // with that clock, and a change in the tick that stamped the last one
    // leaves its stamp as it was. A stamp of whole seconds is taken for one
    // of a file system that keeps no finer ones (two seconds, at worst).
    static bool changeShows(const struct timespec &changed, const struct timespec &now)
    {
        if (changed.tv_nsec == 0)
            return changed.tv_sec + 2 <= now.tv_sec;
        return changed.tv_sec < now.tv_sec || (changed.tv_sec == now.tv_sec && changed.tv_nsec < now.tv_nsec);
    }

    // The mode write() gives a file: 0666 less the umask, which the kernel
    // tells in /proc (asking umask(2) would change it for every thread);
    // -1 when it cannot be read (every file is then written).
    static int madeMode()
    {
        const confined::HeldFile status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
        char text[4096];
        ssize_t size = -1;
        while (status.isOpen() && (size = ::read(status.handle(), text, sizeof text - 1)) < 0 && errno == EINTR) {
        }
        if (size <= 0)
            return -1;
        text[size] = '\0';
        const char *line = std::strstr(text, "\nUmask:");
        if (!line)
            return -1;
        char *end = nullptr;
        const long mask = std::strtol(line + 7, &end, 8);
        if (end == line + 7 || mask < 0 || mask > 0777)
            return -1;
        return int(0666 & ~mask);
    }

    const int m_folder;
    const QHash<QString, QString> *m_compare;
    const uid_t m_owner;
    const int m_mode; // of a file write() makes; -1: unknown
    std::map<QString, confined::HeldFile> m_compareFolders; // the writer's own
    QByteArray m_compareBuffer;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Item> m_queue;
    std::vector<GBytes *> m_writtenBytes; // let go of by the thread that hands them over
    qint64 m_queuedBytes = 0;
    bool m_full = false; // the extraction waits for room
    bool m_done = false;
    std::atomic<int> m_error{0}; // read by the extraction while the writer runs
    QByteArray m_failedName;     // set with m_error, read after finish()
    QList<Written> m_written;
    std::thread m_thread; // none where the system would not start one
};

// The files are extracted into memory one at a time: when the cabinet
// library asks about the next file, the one before it is whole, and goes to
// the writer.
struct ExtractContext
{
    const QHash<QString, QByteArray> *wanted = nullptr; // cabinet name -> extract name
    ExtractWriter *writer = nullptr;
    GCabFile *pending = nullptr; // extracted, not yet handed to the writer
    QByteArray pendingName;
    GCancellable *cancellable = nullptr; // ends the cabinet's reads once a file cannot be written

    ~ExtractContext() { dropPending(); }

    void dropPending()
    {
        if (pending)
            g_object_unref(pending);
        pending = nullptr;
    }

    // Hands the file extracted last to the writer, and lets go of the
    // cabinet library's hold on its bytes.
    bool handPending()
    {
        if (!pending)
            return true;
        GBytes *bytes = gcab_file_get_bytes(pending);
        bytes = bytes ? g_bytes_ref(bytes) : g_bytes_new(nullptr, 0);
        const bool handed =
            writer->hand(QString::fromUtf8(gcab_file_get_name(pending)), pendingName, bytes);
        GBytes *none = g_bytes_new(nullptr, 0);
        gcab_file_set_bytes(pending, none);
        g_bytes_unref(none);
        dropPending();
        return handed;
    }
};

gboolean extractCallback(GCabFile *file, gpointer userData)
{
    auto *context = static_cast<ExtractContext *>(userData);
    if (!context->handPending()) {
        g_cancellable_cancel(context->cancellable);
        return FALSE;
    }
    const QString name = QString::fromUtf8(gcab_file_get_name(file));
    const auto it = context->wanted->constFind(name);
    if (it == context->wanted->constEnd())
        return FALSE;
    context->pending = GCAB_FILE(g_object_ref(file));
    context->pendingName = it.value();
    return TRUE;
}

// libmsi (0.101) never closes a file it reads a database or a transform
// from: the stdio stream it opens it with (without close-on-exec)
// outlives the database, and with it a sealed copy's bytes in memory. What
// the library opened on the file is closed when the database goes (its
// last reference, kept or not). The library's opens are made one at a
// time, so that what one opened is never taken for another's.
QBasicMutex g_libraryOpenMutex;

struct LostDescriptors
{
    struct stat file {};
    std::vector<int> descriptors;
};

// Runs open (a call of the library that opens the file held at file by
// its name) and ties what it opened there and did not close to db, or,
// when db is null, to the object open answers (a database), to be closed
// when that goes; at once when there is none.
template<typename Open>
auto openThroughLibrary(const confined::HeldFile &file, LibmsiDatabase *db, Open open)
{
    // Nothing is taken for lost unless both looks listed every descriptor.
    struct stat st {};
    std::vector<int> before;
    std::vector<int> after;
    const QMutexLocker lock(&g_libraryOpenMutex);
    const bool looked = ::fstat(file.handle(), &st) == 0 && confined::inheritableDescriptorsOn(st, &before);
    const auto result = open();
    if (!looked || !confined::inheritableDescriptorsOn(st, &after))
        return result;
    auto lost = std::make_unique<LostDescriptors>();
    lost->file = st;
    for (int fd : after) {
        if (std::find(before.cbegin(), before.cend(), fd) == before.cend())
            lost->descriptors.push_back(fd);
    }
    if (lost->descriptors.empty())
        return result;
    GObject *owner = db ? G_OBJECT(db) : nullptr;
    if constexpr (std::is_pointer_v<std::decay_t<decltype(result)>>) {
        if (!owner && result)
            owner = G_OBJECT(result);
    }
    const auto closeAll = [](gpointer data) {
        const std::unique_ptr<LostDescriptors> gone(static_cast<LostDescriptors *>(data));
        for (int fd : gone->descriptors)
            confined::closeLostDescriptor(fd, gone->file);
    };
    if (!owner) {
        closeAll(lost.release());
        return result;
    }
    // One key per file: a database that takes transforms loses one each.
    const QByteArray key = "lost-descriptors-" + QByteArray::number(qulonglong(st.st_dev)) + '-'
        + QByteArray::number(qulonglong(st.st_ino));
    g_object_set_data_full(owner, key.constData(), lost.release(), closeAll);
    return result;
}

// The database of a sealed package (its bytes can never change), kept from
// a query of its properties to the next open of the same file, or until
// the package's holder lets go of it (letGoOfHeldPackage): a package of
// thousands of files takes a while to open, and it is opened for two
// properties and then for its install. The database holds the file open,
// so its device and inode stay its own while it is kept. One at a time,
// taken by the open that uses it.
struct KeptDatabase
{
    struct stat file {}; // its device and inode tell it
    LibmsiDatabase *db = nullptr; // a reference of its own
};
QBasicMutex g_keptMutex;
KeptDatabase g_kept;

LibmsiDatabase *takeKeptDatabase(const struct stat &file)
{
    const QMutexLocker lock(&g_keptMutex);
    if (!g_kept.db || !confined::sameFile(g_kept.file, file))
        return nullptr;
    LibmsiDatabase *db = g_kept.db;
    g_kept = KeptDatabase();
    return db;
}

void keepDatabase(const struct stat &file, LibmsiDatabase *db)
{
    LibmsiDatabase *dropped = nullptr;
    {
        const QMutexLocker lock(&g_keptMutex);
        dropped = g_kept.db;
        g_kept = {file, LIBMSI_DATABASE(g_object_ref(db))};
    }
    if (dropped)
        g_object_unref(dropped);
}

} // namespace

struct MsiPackage::Private
{
    confined::HeldFile file;       // the package, open while the database reads it
    confined::HeldFile workFolder; // where a database that takes transforms keeps its working copy
    GObjectPtr<LibmsiDatabase> db;
    struct stat sealed {};         // the file's identity, when its contents are sealed
    bool keep = false;             // the database is kept for the next open when the object goes
    // The external cabinets handed over with a held package, by name; with
    // handedCabinets, the only place an external cabinet is read from.
    bool handedCabinets = false;
    QHash<QString, const confined::HeldFile *> cabinets;

    ~Private()
    {
        if (keep && db)
            keepDatabase(sealed, db.get());
        db.reset();
    }

    // The cabinet as a stream that the cabinet reader can seek in: a
    // stream of the package ("#name"), the file handed over for it with
    // the package, or else a file beside it. Read as the files are
    // extracted, never held whole in memory.
    GInputStream *cabinetStream(const QString &cabinet, const QString &packageFolder, QString *error)
    {
        if (cabinet.startsWith(QLatin1Char('#'))) {
            GObjectPtr<LibmsiRecord> parameters(libmsi_record_new(1));
            const QByteArray streamName = cabinet.mid(1).toUtf8();
            libmsi_record_set_string(parameters.get(), 1, streamName.constData());
            GInputStream *stream = nullptr;
            queryRows(db.get(), "SELECT `Data` FROM `_Streams` WHERE `Name` = ?", parameters.get(),
                      [&stream](LibmsiRecord *record) {
                          if (!stream)
                              stream = libmsi_record_get_stream(record, 1);
                      });
            if (!stream) {
                *error = QStringLiteral("cabinet stream %1 not found").arg(cabinet);
                return nullptr;
            }
            if (!G_IS_SEEKABLE(stream)) {
                g_object_unref(stream);
                *error = QStringLiteral("cabinet stream %1 cannot be read").arg(cabinet);
                return nullptr;
            }
            return stream;
        }
        if (!isPathComponent(cabinet)) {
            *error = QStringLiteral("cabinet name %1 is not a file name").arg(cabinet);
            return nullptr;
        }
        const confined::HeldFile beside =
            handedCabinets ? confined::HeldFile() : confined::openPlain(packageFolder + cabinet);
        const confined::HeldFile *handed = handedCabinets ? cabinets.value(cabinet) : &beside;
        if (handedCabinets && (!handed || !handed->isOpen())) {
            *error = QStringLiteral("cabinet %1 was not handed over with the package; it is not read by its name")
                         .arg(cabinet);
            return nullptr;
        }
        if (!handed->isOpen()) {
            *error = QStringLiteral("cannot read cabinet %1: %2").arg(cabinet, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        // Opened anew through the descriptor's own name, which reaches the
        // held file alone, for a stream of its own.
        GObjectPtr<GFile> file(g_file_new_for_path(heldName(*handed).constData()));
        GErrorHolder readError;
        GFileInputStream *stream = g_file_read(file.get(), nullptr, &readError.error);
        if (!stream) {
            *error = QStringLiteral("cannot read cabinet %1: %2").arg(cabinet, readError.text());
            return nullptr;
        }
        return G_INPUT_STREAM(stream);
    }
};

void letGoOfHeldPackage(const confined::HeldFile &file)
{
    struct stat st {};
    if (!file.isOpen() || ::fstat(file.handle(), &st) != 0)
        return;
    if (LibmsiDatabase *db = takeKeptDatabase(st))
        g_object_unref(db);
}

long externalCabinetsOf(const confined::HeldFile &file, QStringList *names)
{
    names->clear();
    if (!file.isOpen())
        return 1619; // ERROR_INSTALL_PACKAGE_OPEN_FAILED
    MsiPackage package;
    QString error;
    const long opened = package.openMedia(file.path(), &error);
    if (opened != 0)
        return opened;
    const QStringList cabinets = package.externalCabinets();
    for (const QString &cabinet : cabinets) {
        if (!MsiPackage::isPathComponent(cabinet))
            return 1620; // ERROR_INSTALL_PACKAGE_INVALID
    }
    *names = cabinets;
    return 0;
}

MsiPackage::MsiPackage() : d(std::make_unique<Private>()) {}

MsiPackage::~MsiPackage() = default;

int MsiPackage::handle() const
{
    return d->file.handle();
}

bool MsiPackage::isGuid(const QString &text)
{
    static const QRegularExpression guid(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    return guid.match(text).hasMatch();
}

bool MsiPackage::isPathComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

long MsiPackage::readPatchTargets(const QString &patchPath, QString *targets, QString *error)
{
    targets->clear();
    const confined::HeldFile patch = confined::openPlain(patchPath);
    if (!isCompoundFile(patch)) {
        *error = QStringLiteral("%1 is not a Windows Installer patch").arg(patchPath);
        return 1636; // ERROR_PATCH_PACKAGE_INVALID
    }
    GErrorHolder openError;
    GObjectPtr<LibmsiDatabase> db(openThroughLibrary(patch, nullptr, [&] {
        return libmsi_database_new(heldName(patch).constData(), LIBMSI_DB_FLAGS_READONLY | LIBMSI_DB_FLAGS_PATCH,
                                   nullptr, &openError.error);
    }));
    if (!db) {
        *error = QStringLiteral("cannot open patch %1: %2").arg(patchPath, openError.text());
        return 1635; // ERROR_PATCH_PACKAGE_OPEN_FAILED
    }
    GErrorHolder summaryError;
    GObjectPtr<LibmsiSummaryInfo> summary(libmsi_summary_info_new(db.get(), 0, &summaryError.error));
    if (!summary) {
        *error = QStringLiteral("patch %1 has no summary information: %2").arg(patchPath, summaryError.text());
        return 1636;
    }
    GErrorHolder readError;
    const gchar *text = libmsi_summary_info_get_string(summary.get(), LIBMSI_PROPERTY_TEMPLATE, &readError.error);
    *targets = QString::fromUtf8(text);
    return 0;
}

long MsiPackage::open(const QString &packagePath, const QStringList &transforms, QString *error,
                      const QString &workFolder, const QString &name)
{
    return open(packagePath, transforms, error, workFolder, name, true);
}

long MsiPackage::openProperties(const QString &packagePath, QString *error)
{
    const long opened = open(packagePath, QStringList(), error, QString(), QString(), false);
    // A sealed package is opened again for its other properties or its
    // install: its database is kept for that.
    d->keep = opened == 0 && d->sealed.st_ino != 0;
    return opened;
}

long MsiPackage::openMedia(const QString &packagePath, QString *error)
{
    const long opened = openProperties(packagePath, error);
    if (opened == 0)
        readMedia();
    return opened;
}

void MsiPackage::readMedia()
{
    m_media.clear();
    queryRows(d->db.get(), "SELECT `DiskId`, `LastSequence`, `Cabinet` FROM `Media`", nullptr,
              [this](LibmsiRecord *r) { m_media.append({recordInt(r, 1), recordInt(r, 2), recordString(r, 3)}); });
}

QStringList MsiPackage::externalCabinets() const
{
    QStringList names;
    for (const MsiMediaRow &row : m_media) {
        if (!row.cabinet.isEmpty() && !row.cabinet.startsWith(QLatin1Char('#')) && !names.contains(row.cabinet))
            names.append(row.cabinet);
    }
    return names;
}

void MsiPackage::readCabinetsFrom(const QHash<QString, const confined::HeldFile *> &cabinets)
{
    d->handedCabinets = true;
    d->cabinets = cabinets;
}

long MsiPackage::open(const QString &packagePath, const QStringList &transforms, QString *error,
                      const QString &workFolder, const QString &name, bool wholly)
{
    m_path = name.isEmpty() ? packagePath : name;
    m_properties.clear();
    m_directories.clear();
    m_components.clear();
    m_files.clear();
    m_media.clear();
    m_upgrades.clear();
    m_launchConditions.clear();

    // Only compound files are handed to libmsi, which complains loudly
    // about anything else.
    d->db.reset();
    d->keep = false;
    d->sealed = {};
    d->file = confined::openPlain(packagePath);
    if (!isCompoundFile(d->file)) {
        *error = QStringLiteral("%1 is not a Windows Installer package").arg(packagePath);
        return 1619; // ERROR_INSTALL_PACKAGE_OPEN_FAILED
    }
    struct stat file {};
    if (transforms.isEmpty() && confined::contentsSealed(d->file.handle()) && ::fstat(d->file.handle(), &file) == 0) {
        d->sealed = file;
        d->db.reset(takeKeptDatabase(file));
    }

    std::vector<std::unique_ptr<confined::HeldFile>> held;
    for (const QString &transform : transforms) {
        held.push_back(std::make_unique<confined::HeldFile>(confined::openPlain(transform)));
        if (!held.back()->isOpen()) {
            *error = QStringLiteral("transform %1 not found").arg(transform);
            return 1624; // ERROR_INSTALL_TRANSFORM_FAILURE
        }
    }
    // Transforms change the database in memory only; it is never committed.
    // The library keeps a working copy of a database that takes them, which
    // it makes and removes by name: in the work folder, as it is held open.
    QByteArray workCopy;
    if (!transforms.isEmpty()) {
        d->workFolder = workFolder.isEmpty() ? confined::HeldFile() : confined::openFolder(workFolder);
        if (!d->workFolder.isOpen()) {
            *error = QStringLiteral("no work folder for the transforms of %1").arg(packagePath);
            return 1619;
        }
        workCopy = heldName(d->workFolder) + "/package.msi";
    }
    GErrorHolder openError;
    if (!d->db)
        d->db.reset(openThroughLibrary(d->file, nullptr, [&] {
            return libmsi_database_new(heldName(d->file).constData(),
                                       transforms.isEmpty() ? LIBMSI_DB_FLAGS_READONLY : LIBMSI_DB_FLAGS_TRANSACT,
                                       transforms.isEmpty() ? nullptr : workCopy.constData(), &openError.error);
        }));
    if (!d->db) {
        *error = QStringLiteral("cannot open package %1: %2").arg(packagePath, openError.text());
        d->db.reset();
        return 1619; // ERROR_INSTALL_PACKAGE_OPEN_FAILED
    }

    for (qsizetype i = 0; i < transforms.size(); ++i) {
        const QString &transform = transforms.at(i);
        GErrorHolder transformError;
        const confined::HeldFile &file = *held.at(std::size_t(i));
        if (!openThroughLibrary(file, d->db.get(), [&] {
                return bool(libmsi_database_apply_transform(d->db.get(), heldName(file).constData(),
                                                            &transformError.error));
            })) {
            *error = QStringLiteral("transform %1 does not apply: %2").arg(transform, transformError.text());
            return 1624;
        }
    }

    LibmsiDatabase *db = d->db.get();
    queryRows(db, "SELECT `Property`, `Value` FROM `Property`", nullptr, [this](LibmsiRecord *r) {
        m_properties.insert(recordString(r, 1), recordString(r, 2));
    });
    if (!wholly)
        return checkCodes(error);
    queryRows(db, "SELECT `Directory`, `Directory_Parent`, `DefaultDir` FROM `Directory`", nullptr,
              [this](LibmsiRecord *r) {
                  MsiDirectoryRow row;
                  row.id = recordString(r, 1);
                  row.parent = recordString(r, 2);
                  if (row.parent == row.id)
                      row.parent.clear(); // a root names itself as parent
                  row.targetName = longName(recordString(r, 3));
                  m_directories.append(row);
              });
    queryRows(db, "SELECT `Component`, `ComponentId`, `Directory_`, `KeyPath` FROM `Component`", nullptr,
              [this](LibmsiRecord *r) {
                  m_components.append({recordString(r, 1), recordString(r, 2), recordString(r, 3),
                                       recordString(r, 4)});
              });
    queryRows(db, "SELECT `File`, `Component_`, `FileName`, `FileSize`, `Sequence` FROM `File`", nullptr,
              [this](LibmsiRecord *r) {
                  MsiFileRow row;
                  row.key = recordString(r, 1);
                  row.component = recordString(r, 2);
                  row.fileName = longName(recordString(r, 3));
                  row.size = recordInt(r, 4);
                  row.sequence = recordInt(r, 5);
                  m_files.append(row);
              });
    readMedia();
    queryRows(db,
              "SELECT `UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes`, `ActionProperty` FROM `Upgrade`",
              nullptr, [this](LibmsiRecord *r) {
                  MsiUpgradeRow row;
                  row.upgradeCode = recordString(r, 1);
                  row.versionMin = recordString(r, 2);
                  row.versionMax = recordString(r, 3);
                  row.attributes = recordInt(r, 4);
                  row.actionProperty = recordString(r, 5);
                  m_upgrades.append(row);
              });
    queryRows(db, "SELECT `Condition`, `Description` FROM `LaunchCondition`", nullptr, [this](LibmsiRecord *r) {
        m_launchConditions.append({recordString(r, 1), recordString(r, 2)});
    });

    // Codes become registry key names and folder names, and file and folder
    // names become path parts: anything else is refused before it is used.
    const long codes = checkCodes(error);
    if (codes != 0)
        return codes;
    for (const MsiUpgradeRow &row : std::as_const(m_upgrades)) {
        if (!isGuid(row.upgradeCode)) {
            *error = QStringLiteral("Upgrade code %1 is not a GUID").arg(row.upgradeCode);
            return 1620;
        }
    }
    for (const MsiComponentRow &row : std::as_const(m_components)) {
        if (!row.componentCode.isEmpty() && !isGuid(row.componentCode)) {
            *error = QStringLiteral("ComponentId %1 is not a GUID").arg(row.componentCode);
            return 1620;
        }
    }
    for (const MsiDirectoryRow &row : std::as_const(m_directories)) {
        if (row.targetName != QLatin1String(".") && !isPathComponent(row.targetName)) {
            *error = QStringLiteral("directory name %1 is not one path component").arg(row.targetName);
            return 1620;
        }
    }
    for (const MsiFileRow &row : std::as_const(m_files)) {
        if (!isPathComponent(row.fileName)) {
            *error = QStringLiteral("file name %1 is not one path component").arg(row.fileName);
            return 1620;
        }
    }
    return 0;
}

long MsiPackage::checkCodes(QString *error) const
{
    if (!isGuid(productCode())) {
        *error = QStringLiteral("ProductCode %1 is not a GUID").arg(productCode());
        return 1620; // ERROR_INSTALL_PACKAGE_INVALID
    }
    if (!upgradeCode().isEmpty() && !isGuid(upgradeCode())) {
        *error = QStringLiteral("UpgradeCode %1 is not a GUID").arg(upgradeCode());
        return 1620;
    }
    return 0;
}

QString MsiPackage::extractedName(qsizetype index)
{
    return QStringLiteral("f%1").arg(index);
}

bool MsiPackage::keptAsCompared(const struct stat &compared, const struct stat &now)
{
    return S_ISREG(now.st_mode) && confined::sameFile(compared, now) && now.st_nlink == 1
        && now.st_uid == compared.st_uid && now.st_mode == compared.st_mode && now.st_size == compared.st_size
        && now.st_ctim.tv_sec == compared.st_ctim.tv_sec && now.st_ctim.tv_nsec == compared.st_ctim.tv_nsec;
}

bool MsiPackage::extractFiles(const QString &folder, QHash<QString, ExtractedFile> *extracted, QString *error,
                              ExtractFailure *failure, const QHash<QString, QString> *compareWith, qsizetype row) const
{
    extracted->clear();
    ExtractFailure ignored = ExtractFailure::None;
    if (!failure)
        failure = &ignored;
    *failure = ExtractFailure::None;
    if (m_files.isEmpty())
        return true;

    // Cabinet entries are named by File key; each is written under a name
    // made here, never under the name the cabinet stores.
    QHash<QString, QByteArray> wanted;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (row < 0 || i == row)
            wanted.insert(m_files.at(i).key, extractedName(i).toUtf8());
    }

    // Each file is made relative to the folder held open, so that a folder
    // on the way swapped meanwhile changes nothing of where they go.
    const confined::HeldFile target = confined::openFolder(folder);
    if (!target.isOpen()) {
        *failure = ExtractFailure::Folder;
        *error = QStringLiteral("cannot open the folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QString packageFolder = QFileInfo(m_path).absolutePath() + QLatin1Char('/');
    GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    ExtractWriter writer(target.handle(), compareWith);
    ExtractContext context;
    context.wanted = &wanted;
    context.writer = &writer;
    context.cancellable = cancellable.get();
    // What went wrong, once the writer has written what it was handed: a
    // file it could not write first.
    QString cabinetName;
    const auto failed = [&](ExtractFailure why, const QString &text) {
        context.dropPending();
        writer.finish();
        const int cause = writer.error();
        if (cause == ENOSPC || why == ExtractFailure::DiskFull) {
            *failure = ExtractFailure::DiskFull;
            *error = QStringLiteral("cannot extract cabinet %1 into %2: the disk is full").arg(cabinetName, folder);
        } else if (cause != 0) {
            *failure = ExtractFailure::Cabinet;
            *error = QStringLiteral("cannot write %1/%2 of cabinet %3: %4")
                         .arg(folder, QString::fromUtf8(writer.failedName()), cabinetName,
                              QString::fromLocal8Bit(std::strerror(cause)));
        } else {
            *failure = why;
            *error = text;
        }
        return false;
    };
    for (const MsiMediaRow &media : std::as_const(m_media)) {
        if (media.cabinet.isEmpty())
            continue;
        cabinetName = media.cabinet;
        GObjectPtr<GInputStream> stream(d->cabinetStream(media.cabinet, packageFolder, error));
        if (!stream)
            return failed(ExtractFailure::Cabinet, *error);
        GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
        GErrorHolder cabError;
        if (!gcab_cabinet_load(cabinet.get(), stream.get(), nullptr, &cabError.error))
            return failed(ExtractFailure::Cabinet,
                          QStringLiteral("cabinet %1 is damaged: %2").arg(media.cabinet, cabError.text()));
        // Into memory (no folder), a file at a time (extractCallback).
        const bool extracted = gcab_cabinet_extract_simple(cabinet.get(), nullptr, extractCallback, &context,
                                                           cancellable.get(), &cabError.error);
        const bool handed = extracted && context.handPending();
        if (g_error_matches(cabError.error, G_IO_ERROR, G_IO_ERROR_NO_SPACE))
            return failed(ExtractFailure::DiskFull, QString());
        if (!handed || writer.error() != 0)
            return failed(ExtractFailure::Cabinet,
                          QStringLiteral("cannot extract cabinet %1: %2").arg(media.cabinet, cabError.text()));
    }
    if (!writer.finish())
        return failed(ExtractFailure::Cabinet, QString());
    for (const ExtractWriter::Written &file : writer.written())
        extracted->insert(file.entry, {folder + QLatin1Char('/') + QString::fromUtf8(wanted.value(file.entry)),
                                       file.size, file.same, file.compared});
    for (const MsiFileRow &file : std::as_const(m_files)) {
        if (wanted.contains(file.key) && !extracted->contains(file.key)) {
            *failure = ExtractFailure::Cabinet;
            *error = QStringLiteral("file %1 is in no cabinet").arg(file.key);
            return false;
        }
    }
    return true;
}

} // namespace platform
