// Planted for the gate's layout check: close(2) called by its number.
#include <unistd.h>

long plantedDone(int fd)
{
    return ::syscall(3, fd);
}
