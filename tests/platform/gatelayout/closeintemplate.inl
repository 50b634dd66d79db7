// Planted for the gate's layout check: a close in a template of an .inl
// file, which the unit that includes it instantiates.
#include <unistd.h>

template<typename Descriptor>
void plantedDone(Descriptor fd)
{
    ::close(int(fd));
}
