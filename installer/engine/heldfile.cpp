/*
 * Owns one descriptor: the destructor and Close release it, and a move hands it over and leaves
 * the source holding -1, so each descriptor is closed once.
 */
#include "heldfile.h"

#include <unistd.h>

CHeldFile::CHeldFile(int fd)
    : m_fd(fd)
{
}

CHeldFile::~CHeldFile()
{
    Close();
}

CHeldFile::CHeldFile(CHeldFile &&other) noexcept
    : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

CHeldFile &CHeldFile::operator=(CHeldFile &&other) noexcept
{
    // A self-move would otherwise close the descriptor it keeps.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

QString CHeldFile::Path() const
{
    return m_fd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

void CHeldFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
