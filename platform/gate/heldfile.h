#pragma once

#include <QIODevice>
#include <QString>

#include <cstddef>
#include <vector>

#include <sys/stat.h>

class QFile;

// Files held by their descriptor. What is read, checked or started through
// a held file is the file that was opened, whatever stands at its name
// meanwhile; a call that opens what it acts on by a name (a library, an
// interpreter, the registry's database) is given the descriptor's own
// name, which reaches the held file and nothing else.
namespace platform {
namespace confined {

// The name that reaches the file or folder open at fd itself,
// "/proc/self/fd/<fd>"; a name below it reaches an entry of a held folder.
// Where /proc is not mounted it reaches nothing: an open of it fails
// (ENOENT).
QString descriptorPath(int fd);
// The same, written into buffer (size bytes, the closing NUL among them)
// without allocating, for a process between fork and exec; false when it
// does not fit.
bool descriptorPath(int fd, char *buffer, std::size_t size);
// Whether name is one descriptorPath() gives, or a name below one.
bool isDescriptorPath(const char *name);

// Whether two looks at an entry (stat, lstat, fstat) found one file: the
// same device and inode, whatever names it has. Every comparison of file
// identity in the program is this one.
inline bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file (or folder) held open by its descriptor, which is closed with the
// object; it moves, and is never copied. It is the one closer of
// descriptors in the program: whatever else opens one (a pipe, a socket,
// a process's descriptor) holds it in a HeldFile, and nothing but this
// class closes one. Nor does anything else duplicate one, or hand one to
// an object that may close it: the calls below do that for the rest of
// the program. The gate's layout check holds it on what the build links:
// no unit but heldfile.cpp calls anything that closes or duplicates a
// descriptor (fcntl among them, which can).
class HeldFile
{
public:
    HeldFile() = default;
    // Takes over fd (-1: nothing held).
    explicit HeldFile(int fd);
    ~HeldFile();
    HeldFile(HeldFile &&other) noexcept;
    HeldFile &operator=(HeldFile &&other) noexcept;
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    // The name that reaches the held file itself (descriptorPath); empty
    // when nothing is held.
    QString path() const;
    // Closes what is held, and holds fd from now on (-1: nothing). errno
    // stays as it was: what is let go at the end of a failed call keeps
    // its error.
    void reset(int fd = -1);
    void close() { reset(); }
    // Lets go of the descriptor without closing it and answers it, for a
    // call that takes it over (SQLite, for a file it opens through the
    // registry's file layer); nothing is held after.
    int release();

private:
    int m_fd = -1;
};

// Seals the contents of the memory file at fd (made with sealing allowed):
// from now on nothing can write, grow or shrink it, nor lift the seals.
bool sealContents(int fd);
// Whether the contents of the file at fd are sealed so (sealContents):
// its bytes can never change while it lives.
bool contentsSealed(int fd);

// A copy of the descriptor fd (closed on exec), held; nothing held, with
// errno, when it cannot be had.
HeldFile duplicate(int fd);
// A copy of fd that a program started from this process keeps open (not
// closed on exec), for a process between fork and exec alone, which the
// exec takes over: it is never closed here. No allocation; -1 with errno
// when it cannot be had.
int duplicateForStartedProgram(int fd);
// Makes reads and writes of the file open at fd wait again (O_NONBLOCK
// cleared), for a file opened without blocking once it is known to be a
// plain file; false with errno.
bool setBlocking(int fd);
// Opens file on the descriptor fd for mode, which file uses and never
// closes (QFileDevice::DontCloseHandle): fd stays its holder's.
bool openOnDescriptor(QFile &file, int fd, QIODevice::OpenMode mode);

// The descriptors of this process that reach the file of st (its device
// and inode) and stay open across exec (without close-on-exec), in no
// order, in found. The program opens every file with close-on-exec: such
// a descriptor is one a library opened by a name with fopen(3) or
// open(2). False, with errno, when they cannot be listed whole (where
// /proc is not mounted, say).
bool inheritableDescriptorsOn(const struct stat &st, std::vector<int> *found);
// Closes fd, a descriptor a library opened and lost (see
// inheritableDescriptorsOn), where it is that still: open on the file of
// st, without close-on-exec.
void closeLostDescriptor(int fd, const struct stat &st);

} // namespace confined
} // namespace platform
