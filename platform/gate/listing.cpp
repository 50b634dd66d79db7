// Folders as a whole: one opened for reading (to list or sync it), two
// told apart by what they are on disk, and the one listing of a folder's
// entries, which everything in the gate that lists a folder uses (list,
// the removal of leftovers and of trees): each entry as it stands (a link
// is a link, an entry gone meanwhile is left out), its kind from the
// listing where the file system gives it and looked at where it does not,
// and a listing that fails part-way an error, never its end.

#include "platform/gate/confined_p.h"
#include "platform/gate/heldfile.h"
#include "platform/gate/testseams.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

std::atomic<ListingCall> g_listingCall{nullptr};

// Reads the next entries of the folder open at fd into buffer.
ssize_t readEntries(int fd, void *buffer, std::size_t size)
{
    const ListingCall call = g_listingCall.load();
    ssize_t result = 0;
    do {
        result = call ? call(fd, buffer, size) : ::getdents64(fd, buffer, size);
    } while (result < 0 && errno == EINTR);
    return result;
}

// The bytes one read of a folder's entries takes at most.
constexpr std::size_t kListingBuffer = 32768;

} // namespace

HeldFile openFolder(const QString &path)
{
    Walk walk;
    QByteArrayList names;
    if (!walk.startTo(path, &names) || !walk.descend(names))
        return HeldFile();
    return HeldFile(::openat(walk.top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool sameFolder(const QString &a, const QString &b)
{
    const HeldFile first = openFolder(a);
    const HeldFile second = first.isOpen() ? openFolder(b) : HeldFile();
    if (!first.isOpen() || !second.isOpen())
        return QDir::cleanPath(a) == QDir::cleanPath(b);
    struct stat one {}, other {};
    return ::fstat(first.handle(), &one) == 0 && ::fstat(second.handle(), &other) == 0 && sameFile(one, other);
}

bool list(int folder, const std::function<bool(const QByteArray &name, mode_t type)> &take)
{
    // A descriptor of its own, opened for reading: the caller's may be a
    // place only, and its offset stays where it was.
    const HeldFile listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.isOpen())
        return false;
    std::vector<char> buffer(kListingBuffer);
    for (;;) {
        const ssize_t size = readEntries(listed.handle(), buffer.data(), buffer.size());
        if (size <= 0)
            return size == 0;
        for (ssize_t at = 0; at < size;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer.data() + at);
            at += entry->d_reclen;
            if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
                continue;
            mode_t type = entry->d_type == DT_UNKNOWN ? 0 : mode_t(DTTOIF(entry->d_type));
            if (type == 0) {
                // A file system that gives no kind in its listing: what
                // stands there tells it.
                struct stat st {};
                if (::fstatat(listed.handle(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno == ENOENT)
                        continue; // gone meanwhile
                    return false;
                }
                type = st.st_mode & S_IFMT;
            }
            if (!take(QByteArray(entry->d_name), type))
                return true;
        }
    }
}

bool list(const QString &path, QList<Entry> *entries)
{
    entries->clear();
    const HeldFile folder = openFolder(path);
    if (!folder.isOpen())
        return false;
    int failure = 0;
    const bool listed = list(folder.handle(), [&folder, entries, &failure](const QByteArray &name, mode_t) {
        struct stat st {};
        if (::fstatat(folder.handle(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            entries->append(Entry{QFile::decodeName(name), mode_t(st.st_mode & S_IFMT), qint64(st.st_size)});
        else if (errno != ENOENT) // an entry gone meanwhile is left out
            failure = errno;
        return failure == 0;
    });
    if (!listed || failure != 0) {
        entries->clear();
        if (failure != 0)
            errno = failure;
        return false;
    }
    std::sort(entries->begin(), entries->end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return true;
}

void setListingCall(ListingCall call)
{
    g_listingCall.store(call);
}

} // namespace confined
} // namespace platform
