// Planted for the gate's layout check: a descriptor duplicated outside
// the held file.
#include <fcntl.h>

int plantedCopy(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}
