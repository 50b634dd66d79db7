// Planted for the gate's layout check: instantiates the close of an .inl
// file.
#include "closeintemplate.inl"

void plantedLeave(long fd)
{
    plantedDone(fd);
}
