// Planted for the gate's layout check: calls the close of a .hpp header.
#include "closeinheader.hpp"

void plantedLeave(int fd)
{
    plantedDone(fd);
}
