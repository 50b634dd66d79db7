// Planted for the gate's layout check: a local server that takes a
// listening descriptor over and closes it with itself.
#include <QLocalServer>

bool plantedServe(QLocalServer &server, int fd)
{
    return server.listen(fd);
}
