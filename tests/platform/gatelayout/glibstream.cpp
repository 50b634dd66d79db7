// Planted for the gate's layout check: a GLib stream that takes a
// descriptor over and closes it with itself.
#include <gio/gunixinputstream.h>

GInputStream *plantedReader(int fd)
{
    return g_unix_input_stream_new(fd, TRUE);
}
