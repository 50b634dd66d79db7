// New files. A file is written anew: made without a name in its folder
// (or, where the file system has no such files, by name and moved at once
// to a fresh hidden name there made for it), held open from making to the
// end, and put in place by a rename over what stands at its name, so that
// a link there is replaced and never written through. The bytes written here (NewFile::write, writeFile,
// copyFile, writeAll) are charged to the disk's write limit, but for a new
// file opened in a folder held open (NewFile::open(int, ...)); what a
// caller writes itself through handle() is not. A durable new file is
// synced before it takes its name, and its folder after.

#include "platform/gate/confined_p.h"
#include "platform/gate/heldfile.h"
#include "platform/gate/sealedcopy.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <atomic>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

std::atomic<WriteCharge> g_writeCharge{nullptr};

// Charges bytes about to be written (see setWriteCharge).
bool charge(qint64 bytes)
{
    const WriteCharge call = g_writeCharge.load();
    return !call || call(bytes);
}

// Writes all of data to the file open at fd, each part charged first when
// charged is set.
bool writeParts(int fd, const char *data, qint64 size, bool charged)
{
    while (size > 0) {
        const qint64 chunk = qMin<qint64>(size, qint64(1) << 30);
        if (charged && !charge(chunk))
            return false;
        const ssize_t n = ::write(fd, data, std::size_t(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}


// A hidden name: ".<name>.new-" and 32 lower-case hex digits, a nonce drawn
// from the system's random source (nobody foresees the name) and a check,
// a digest of the name up to it and of the number (inode) of the file the
// name was made for. A file made by name is made first at a name of
// another spelling (".<name>.making-" and a nonce) and moved to its
// hidden name once its inode is known.
const QByteArray kHiddenMarker = QByteArrayLiteral(".new-");
const QByteArray kMakingMarker = QByteArrayLiteral(".making-");
constexpr qsizetype kNonceDigits = 16;
constexpr qsizetype kCheckDigits = 16;

// The check of a hidden name whose text up to the check is head, made for
// the file numbered inode.
QByteArray hiddenNameCheck(const QByteArray &head, quint64 inode)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("the hidden name of a file not in place yet\n"));
    hash.addData(head);
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArray::number(inode));
    return hash.result().left(kCheckDigits / 2).toHex();
}

// A nonce of kNonceDigits hex digits from the system's random source.
QByteArray freshNonce()
{
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(kNonceDigits, '0');
}

// Copies every byte of the file open at in, from its first, to the file
// open at out (at out's offset), each part charged (see setWriteCharge)
// with charged; in's offset stays where it was. With digest, each part is
// read into memory once, added to the digest and written from there, so
// that the digest is the one of exactly the bytes written. False with
// errno.
bool copyBytes(int in, int out, bool charged, ContentDigest *digest = nullptr)
{
    off_t offset = 0;
    // The kernel's copy passes the bytes by this process.
    bool kernelCopy = digest == nullptr;
    char buffer[1 << 16];
    for (;;) {
        if (kernelCopy) {
            constexpr qint64 kChunk = qint64(1) << 24;
            const ssize_t n = ::copy_file_range(in, &offset, out, nullptr, std::size_t(kChunk), 0);
            if (n > 0) {
                // Charged once written: a copy past the limit fails and
                // leaves nothing, as on a full disk.
                if (charged && !charge(n))
                    return false;
                continue;
            }
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                kernelCopy = false;
                continue;
            }
            return false;
        }
        const ssize_t n = ::pread(in, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        offset += n;
        if (digest)
            digest->add(buffer, n);
        if (!writeParts(out, buffer, n, charged))
            return false;
    }
}

} // namespace

bool writeUncharged(int fd, const char *data, qint64 size)
{
    return writeParts(fd, data, size, false);
}

QByteArray freshHiddenName(const QByteArray &name, ino_t inode)
{
    const QByteArray head = "." + name.left(64) + kHiddenMarker + freshNonce();
    return head + hiddenNameCheck(head, quint64(inode));
}

bool isOwnHiddenName(const QByteArray &name, ino_t inode)
{
    const qsizetype at = name.lastIndexOf(kHiddenMarker);
    const qsizetype digits = at + kHiddenMarker.size();
    if (inode == 0 || !name.startsWith('.') || at < 2 || name.size() - digits != kNonceDigits + kCheckDigits)
        return false;
    for (qsizetype i = digits; i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    const QByteArray head = name.chopped(kCheckDigits);
    const QByteArray check = name.right(kCheckDigits);
    return check == hiddenNameCheck(head, quint64(inode));
}

bool writeAll(int fd, const char *data, qint64 size)
{
    return writeParts(fd, data, size, true);
}

void setWriteCharge(WriteCharge call)
{
    g_writeCharge.store(call);
}

bool writeFile(const QString &path, const QByteArray &data, mode_t mode, Keep keep)
{
    NewFile file;
    return file.open(path, mode) && file.write(data) && file.commit(true, keep);
}

bool copyFile(const QString &source, const QString &target, int mode, bool replace, Keep keep, QByteArray *digest)
{
    const HeldFile in = openPlain(source);
    return in.isOpen() && copyFile(in.handle(), target, mode, replace, keep, digest);
}

bool copyFile(int in, const QString &target, int mode, bool replace, Keep keep, QByteArray *digest)
{
    struct stat st {};
    if (::fstat(in, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    NewFile out;
    const mode_t permissions = mode < 0 ? (st.st_mode & 07777) : mode_t(mode);
    if (!out.open(target, permissions) || ::fchmod(out.handle(), permissions) != 0)
        return false;
    if (!digest)
        return copyBytes(in, out.handle(), true) && out.commit(replace, keep);
    ContentDigest taken;
    if (!copyBytes(in, out.handle(), true, &taken))
        return false;
    const QByteArray result = taken.result();
    if (result.isEmpty()) {
        // No digest to be had (the library could not make one): the copy
        // is not put in place.
        errno = ENOMEM;
        return false;
    }
    if (!out.commit(replace, keep))
        return false;
    *digest = result;
    return true;
}

// What a new file holds: its folder and itself, open from making to the
// end, its name there, and its hidden name while it has one.
class NewFile::Private
{
public:
    // Makes the file in folder (held already), named at once with named.
    bool make(mode_t mode, bool named);
    // Renames the hidden name over name, or only where nothing stands.
    bool rename(bool replace);
    // Gives the unnamed file a fresh hidden name.
    bool nameHidden();
    // Where the file system gives no file a second name (no hard links),
    // so that the unnamed file cannot be named: its bytes, mode and
    // offset go to a file made by name (make), synced with durable, which
    // takes its place.
    bool nameByCopy(bool durable);
    // Picks fresh hidden names made for the file numbered inode until take
    // makes one (false with EEXIST when one stands already).
    bool takeHiddenName(ino_t inode, const std::function<bool(const QByteArray &)> &take);

    HeldFile folder;
    HeldFile file;
    QByteArray name;
    QByteArray hidden; // empty while the file has no name (O_TMPFILE)
    bool committed = false;
    bool charged = true;
};

bool NewFile::Private::takeHiddenName(ino_t inode, const std::function<bool(const QByteArray &)> &take)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        hidden = freshHiddenName(name, inode);
        if (take(hidden))
            return true;
        const bool taken = errno == EEXIST;
        hidden.clear();
        if (!taken)
            return false;
    }
    return false;
}

bool NewFile::Private::make(mode_t mode, bool named)
{
    committed = false;
    hidden.clear();
    // A file without a name leaves nothing behind when the process dies
    // before it is put in place; where the file system has none, a fresh
    // hidden name in the same folder. Either is locked (flock) while this
    // writer holds it, which tells a leftover (removeLeftovers) from a
    // file being written.
    if (!named && descriptorPathsWork()) {
        file.reset(::openat(folder.handle(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (file.isOpen() && ::flock(file.handle(), LOCK_EX) == 0)
            return true;
        file.reset();
    }
    // Made by name: first at a name of its own that the tidy never takes
    // (there is no file to check a name against before the file is made),
    // locked, then moved to a hidden name made for it, where the tidy
    // finds it locked. A process killed in between leaves that first name,
    // which stays as a person's file would.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray making = "." + name.left(64) + kMakingMarker + freshNonce();
        file.reset(::openat(folder.handle(), making.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode));
        if (!file.isOpen()) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        struct stat held {};
        const bool ready = ::flock(file.handle(), LOCK_EX) == 0 && ::fstat(file.handle(), &held) == 0;
        if (ready && moveToHiddenName(folder.handle(), making.constData(), name, held.st_ino, &hidden)) {
            // Still the file made: another entry put at the first name
            // meanwhile is what was moved, and keeps a hidden name that
            // was not made for it.
            struct stat standing {};
            if (::fstatat(folder.handle(), hidden.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0
                && sameFile(held, standing))
                return true;
            hidden.clear();
            file.reset();
            continue;
        }
        const int error = errno;
        hidden.clear();
        // Taken away again as a held removal takes a file: only the file
        // made, never another put at its first name meanwhile.
        removeHeldEntry(folder.handle(), making.constData(), file);
        file.reset();
        errno = error;
        return false;
    }
    errno = EAGAIN;
    return false;
}

bool NewFile::Private::rename(bool replace)
{
    const int at = folder.handle();
    if (!replace)
        return renameWithoutReplacing(at, hidden.constData(), at, name.constData());
    return renameAt(at, hidden.constData(), at, name.constData(), 0) == 0;
}

bool NewFile::Private::nameHidden()
{
    char self[32];
    struct stat st {};
    if (!descriptorPath(file.handle(), self, sizeof self) || ::fstat(file.handle(), &st) != 0)
        return false;
    return takeHiddenName(st.st_ino, [this, &self](const QByteArray &fresh) {
        return linkAt(AT_FDCWD, self, folder.handle(), fresh.constData(), AT_SYMLINK_FOLLOW) == 0;
    });
}

bool NewFile::Private::nameByCopy(bool durable)
{
    HeldFile unnamed = std::move(file);
    // Read through a descriptor of its own: it was made for writing.
    char self[32];
    const HeldFile bytes(descriptorPath(unnamed.handle(), self, sizeof self) ? ::open(self, O_RDONLY | O_CLOEXEC) : -1);
    struct stat st {};
    const off_t at = ::lseek(unnamed.handle(), 0, SEEK_CUR);
    if (!bytes.isOpen() || at < 0 || ::fstat(unnamed.handle(), &st) != 0 || !make(st.st_mode & 07777, true)) {
        const int error = errno;
        file = std::move(unnamed);
        errno = error;
        return false;
    }
    // The bytes were charged when they were written.
    if (::fchmod(file.handle(), st.st_mode & 07777) == 0 && copyBytes(bytes.handle(), file.handle(), false)
        && ::lseek(file.handle(), at, SEEK_SET) == at && (!durable || syncToDisk(file.handle())))
        return true;
    const int error = errno;
    removeHeldEntry(folder.handle(), hidden.constData(), file);
    hidden.clear();
    file = std::move(unnamed);
    errno = error;
    return false;
}

NewFile::NewFile()
    : d(std::make_unique<Private>())
{
}

NewFile::~NewFile()
{
    discard();
}

bool NewFile::open(const QString &path, mode_t mode)
{
    discard();
    const int folder = atParent(
        path,
        [this](int held, const QByteArray &name) {
            d->name = name;
            return duplicate(held).release();
        },
        true);
    if (folder < 0)
        return false;
    d->folder.reset(folder);
    d->charged = true;
    if (d->make(mode, false))
        return true;
    d->folder.reset();
    return false;
}

bool NewFile::open(int folder, const QByteArray &name, mode_t mode, bool named)
{
    discard();
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
        errno = EINVAL;
        return false;
    }
    d->folder = duplicate(folder);
    if (!d->folder.isOpen())
        return false;
    d->name = name;
    d->charged = false;
    if (d->make(mode, named))
        return true;
    d->folder.reset();
    return false;
}

bool NewFile::isOpen() const
{
    return d->file.isOpen();
}

int NewFile::handle() const
{
    return d->file.handle();
}

QByteArray NewFile::hiddenName() const
{
    return d->committed ? QByteArray() : d->hidden;
}

bool NewFile::write(const char *data, qint64 size)
{
    if (!d->file.isOpen()) {
        errno = EBADF;
        return false;
    }
    return d->charged ? writeAll(d->file.handle(), data, size) : writeUncharged(d->file.handle(), data, size);
}

bool NewFile::commit(bool replace, Keep keep)
{
    if (!d->file.isOpen() || d->committed) {
        errno = EBADF;
        return false;
    }
    // The bytes reach the disk before the name does, and what the folder's
    // sync needs is got before the rename: a durable commit that fails
    // leaves nothing at path changed.
    HeldFile sync;
    if (keep == Keep::Durable) {
        sync = folderToSync(d->folder.handle());
        if (!sync.isOpen() || !syncToDisk(d->file.handle()))
            return false;
    }
    // Named first under a fresh hidden name, then renamed over the target.
    if (d->hidden.isEmpty() && !d->nameHidden()
        && !((errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) && d->nameByCopy(keep == Keep::Durable)))
        return false;
    if (!d->rename(replace))
        return false;
    d->hidden.clear();
    d->committed = true;
    // Then the name: the folder that now holds it.
    return keep == Keep::AsWritten || syncToDisk(sync.handle());
}

void NewFile::discard()
{
    if (d->folder.isOpen() && !d->committed && !d->hidden.isEmpty())
        ::unlinkat(d->folder.handle(), d->hidden.constData(), 0);
    d->hidden.clear();
    close();
}

void NewFile::close()
{
    d->file.reset();
    d->folder.reset();
}

namespace {

// Whether the hidden name in folder is a leftover, and removes it then,
// while it is locked (no writer can take it up meanwhile), as a held
// removal removes the file it holds: moved aside first, looked at there,
// and removed from there, so that another entry put at the name at any
// moment is never the one removed; then hands its name to remove. A
// leftover is a plain file whose name was made for it (isOwnHiddenName)
// and that no writer holds.
void removeIfLeft(int folder, const QByteArray &name, const std::function<void(int, const QByteArray &)> &remove)
{
    const HeldFile held(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!held.isOpen() || ::fstat(held.handle(), &st) != 0 || !S_ISREG(st.st_mode)
        || !isOwnHiddenName(name, st.st_ino) || ::flock(held.handle(), LOCK_EX | LOCK_NB) != 0)
        return;
    if (removeHeldEntry(folder, name.constData(), held) == 0 && remove)
        remove(folder, name);
}

// The names in the folder held at fd (a place to walk from will do) that
// are spelled like hidden names and are plain files, and the folders in it, each
// told by its kind (the gate's one listing: what stands there where the
// listing gives no kind); false with errno when the folder cannot be
// listed whole.
bool namesIn(int fd, QByteArrayList *names, QByteArrayList *folders)
{
    return list(fd, [names, folders](const QByteArray &name, mode_t type) {
        if (S_ISDIR(type))
            folders->append(name);
        else if (S_ISREG(type) && name.startsWith('.') && name.contains(kHiddenMarker))
            names->append(name);
        return true;
    });
}

// Hands each leftover in the folder open at fd to remove (see
// removeIfLeft) and answers the folders below it; false when the folder
// cannot be listed.
bool removeLeftoversIn(int folder, const std::function<void(int, const QByteArray &)> &remove,
                       QByteArrayList *folders)
{
    QByteArrayList names;
    if (!namesIn(folder, &names, folders))
        return false;
    for (const QByteArray &name : std::as_const(names))
        removeIfLeft(folder, name, remove);
    return true;
}

// The same in the folder open at fd and every folder below it (no link
// followed); errno is the first failure's.
bool removeLeftoversBelow(int folder)
{
    QByteArrayList folders;
    if (!removeLeftoversIn(folder, {}, &folders))
        return false;
    int firstError = 0;
    for (const QByteArray &name : std::as_const(folders)) {
        const HeldFile below(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if ((!below.isOpen() ? errno != ENOENT : !removeLeftoversBelow(below.handle())) && firstError == 0)
            firstError = errno;
    }
    errno = firstError;
    return firstError == 0;
}

} // namespace

bool removeLeftovers(int folder, const std::function<void(int, const QByteArray &)> &remove)
{
    QByteArrayList folders;
    return removeLeftoversIn(folder, remove, &folders);
}

bool removeLeftovers(const QString &path)
{
    const HeldFile folder(openFolder(path));
    if (!folder.isOpen())
        return errno == ENOENT;
    return removeLeftoversBelow(folder.handle());
}

} // namespace confined
} // namespace platform
