// Planted for the gate's layout check: a file object that takes a
// descriptor over and closes it with itself.
#include <QFile>

bool plantedRead(QFile &file, int fd)
{
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}
