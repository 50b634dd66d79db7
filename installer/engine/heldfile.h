#pragma once

#include <QString>

// A file held open for reading by its descriptor. What is read, checked or
// started through it is the file that was opened, whatever stands at its
// name meanwhile. The descriptor is closed with the object; it moves, and
// is never copied.
class CHeldFile
{
public:
    CHeldFile() = default;
    // Takes over fd (-1: nothing held).
    explicit CHeldFile(int fd);
    ~CHeldFile();
    CHeldFile(CHeldFile &&other) noexcept;
    CHeldFile &operator=(CHeldFile &&other) noexcept;
    CHeldFile(const CHeldFile &) = delete;
    CHeldFile &operator=(const CHeldFile &) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    // A name that reaches the held file itself, for the calls that open
    // what they read by a name ("/proc/self/fd/<n>"); empty when nothing
    // is held.
    QString Path() const;
    void Close();

private:
    int m_fd = -1;
};
