// Planted for the gate's layout check: a call looked up by its name at
// run time, which may be any closer.
#include <dlfcn.h>

void *plantedCloser()
{
    return ::dlsym(RTLD_DEFAULT, "close");
}
