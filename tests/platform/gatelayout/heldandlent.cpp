// Planted for the gate's layout check, and harmless: descriptors held,
// duplicated and lent through the held file, and objects that close what
// they opened themselves.
#include "platform/gate/heldfile.h"

#include <QFile>
#include <QLocalServer>

#include <glib-object.h>

bool plantedUse(int fd, QLocalServer &server, GObject *object)
{
    platform::confined::HeldFile copy = platform::confined::duplicate(fd);
    QFile file;
    const bool lent = platform::confined::openOnDescriptor(file, copy.handle(), QIODevice::ReadOnly);
    file.close();
    copy.close();
    g_object_unref(object);
    const bool listening = server.listen(QStringLiteral("planted"));
    server.close();
    return lent && listening && platform::confined::setBlocking(fd);
}
