#include "platform/registry/registryfilelayer.h"

#include <cstring>
#include <mutex>

#include <sqlite3.h>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr char kLayerName[] = "platform-registry";

sqlite3_vfs g_layer;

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
        if (::lstat(name, &st) == 0 && !S_ISREG(st.st_mode))
            return SQLITE_CANTOPEN;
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
        if (!system)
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
    return "/proc/self/fd/" + QByteArray::number(folder) + '/' + name;
}

} // namespace platform
