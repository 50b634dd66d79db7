#include "platform/registry/registryfilelayer.h"

#include "platform/gate/heldfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kLayerName[] = "platform-registry";

sqlite3_vfs g_layer;

// The system call SQLite's own layer opens every file with.
using SystemOpen = int (*)(const char *, int, int);
SystemOpen g_systemOpen = nullptr;

thread_local RegistryFileRefusal t_refusal;
thread_local bool t_refused = false;

bool inHeldFolder(const char *name)
{
    return confined::isDescriptorPath(name);
}

void refuse(const char *name, RegistryFileRefusal::Cause cause)
{
    const char *slash = std::strrchr(name, '/');
    t_refusal.name = QByteArray(slash ? slash + 1 : name);
    t_refusal.cause = cause;
    t_refused = true;
}

// SQLite's open of every file (the database, its log, its journal, its
// shared-memory index, and the folder to sync it): a name in the held
// folder is opened without blocking, and is used only when the descriptor
// shows a plain file with one name (or the folder itself).
int openChecked(const char *name, int flags, int mode)
{
    if (!inHeldFolder(name))
        return g_systemOpen(name, flags, mode);
    // Held until SQLite takes it over.
    confined::HeldFile file(g_systemOpen(name, flags | O_NONBLOCK, mode));
    if (!file.isOpen())
        return -1;
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode))
        return file.release();
    if (S_ISREG(st.st_mode) && st.st_nlink <= 1) {
        if (!(flags & O_NONBLOCK))
            confined::setBlocking(file.handle());
        return file.release();
    }
    const bool plain = S_ISREG(st.st_mode);
    file.close();
    refuse(name, plain ? RegistryFileRefusal::OtherNames : RegistryFileRefusal::NotPlainFile);
    errno = plain ? EMLINK : EINVAL;
    return -1;
}

// The layer whose files this one opens: SQLite's default one (the
// system's "unix" layer, unless a test set another one as the default).
sqlite3_vfs *baseLayer()
{
    sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
    if (!base || base == &g_layer)
        base = sqlite3_vfs_find("unix");
    return base;
}

int openFile(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *base = baseLayer();
    if (!base || base->szOsFile > g_layer.szOsFile)
        return SQLITE_CANTOPEN;
    // The database, its log and its journal are plain files: anything
    // else at their names (a fifo would make a read wait) is not opened.
    // SQLite opens with O_NOFOLLOW, so a link put there meanwhile fails.
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))) {
        struct stat st {};
        if (::lstat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
            refuse(name, RegistryFileRefusal::NotPlainFile);
            return SQLITE_CANTOPEN;
        }
    }
    return base->xOpen(base, name, file, flags, outFlags);
}

int deleteFile(sqlite3_vfs *, const char *name, int syncFolder)
{
    sqlite3_vfs *base = baseLayer();
    return base ? base->xDelete(base, name, syncFolder) : SQLITE_IOERR_DELETE;
}

int access(sqlite3_vfs *, const char *name, int flags, int *result)
{
    sqlite3_vfs *base = baseLayer();
    return base ? base->xAccess(base, name, flags, result) : SQLITE_IOERR_ACCESS;
}

// A name is used as it stands: only absolute names are given.
int fullName(sqlite3_vfs *, const char *name, int size, char *out)
{
    const std::size_t length = std::strlen(name);
    if (name[0] != '/' || length >= std::size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

} // namespace

const char *registryFileLayer()
{
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs *system = sqlite3_vfs_find("unix");
        if (!system)
            system = sqlite3_vfs_find(nullptr);
        if (!system || system->iVersion < 3 || !system->xGetSystemCall || !system->xSetSystemCall)
            return;
        // Every file the system's layer opens passes openChecked (its
        // names in a held folder, that is: other names are left alone).
        g_systemOpen = reinterpret_cast<SystemOpen>(system->xGetSystemCall(system, "open"));
        if (!g_systemOpen
            || system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openChecked))
                != SQLITE_OK)
            return;
        // The system's layer with its own name, and names, opening and
        // removal of files as above; the rest (time, randomness, sleep)
        // is the system's.
        g_layer = *system;
        g_layer.pNext = nullptr;
        g_layer.zName = kLayerName;
        g_layer.xOpen = &openFile;
        g_layer.xDelete = &deleteFile;
        g_layer.xAccess = &access;
        g_layer.xFullPathname = &fullName;
        registered = sqlite3_vfs_register(&g_layer, 0) == SQLITE_OK;
    });
    return registered ? kLayerName : nullptr;
}

QByteArray heldFolderFileName(int folder, const QByteArray &name)
{
    return QFile::encodeName(confined::descriptorPath(folder)) + '/' + name;
}

bool takeRegistryFileRefusal(RegistryFileRefusal *refusal)
{
    if (!t_refused)
        return false;
    t_refused = false;
    *refusal = t_refusal;
    return true;
}

} // namespace platform
