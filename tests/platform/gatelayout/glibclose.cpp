// Planted for the gate's layout check: GLib's close of a descriptor.
#include <glib/gstdio.h>

bool plantedDone(int fd)
{
    return g_close(fd, nullptr);
}
