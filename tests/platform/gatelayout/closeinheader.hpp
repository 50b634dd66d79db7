#pragma once
// Planted for the gate's layout check: a close in a header of another
// spelling, which the unit that includes it calls.
#include <unistd.h>

inline void plantedDone(int fd)
{
    ::close(fd);
}
