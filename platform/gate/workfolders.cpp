// Work folders: "Config.Msi" at the top of the file system that holds a
// path in the drive (drive/ itself, or the mount point of a file system
// mounted in it), where a file is moved aside by a rename, which cannot
// cross file systems. Mount points are read from /proc/self/mountinfo and
// told apart by mount id.

#include "platform/gate/confined_p.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace confined {
namespace {

const QString kWorkRoot = QStringLiteral("Config.Msi");

// The mount id of an open file (the file system and the mount it is
// reached through: a rename works only within one); false when the
// kernel does not tell it.
bool mountId(int fd, quint64 *id)
{
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) != 0 || !(st.stx_mask & STATX_MNT_ID))
        return false;
    *id = st.stx_mnt_id;
    return true;
}

// The mount points in /proc/self/mountinfo, by mount id, with the octal
// escapes of their paths undone.
QList<std::pair<quint64, QString>> mountPoints()
{
    QList<std::pair<quint64, QString>> points;
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return points;
    const QByteArrayList lines = info.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArrayList fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        QByteArray point;
        const QByteArray &escaped = fields.at(4);
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            if (escaped.at(i) == '\\' && i + 3 < escaped.size()) {
                point.append(char(escaped.mid(i + 1, 3).toInt(nullptr, 8)));
                i += 3;
            } else {
                point.append(escaped.at(i));
            }
        }
        points.append({fields.at(0).toULongLong(), QFile::decodeName(point)});
    }
    return points;
}

} // namespace

QString workFolderFor(const QString &path, const QString &name, QString *closed)
{
    if (closed)
        closed->clear();
    Walk walk;
    QByteArrayList names;
    if (!walk.startTo(path, &names))
        return QString();
    if (walk.place() != Place::Drive) {
        errno = EACCES;
        return QString();
    }
    if (!names.isEmpty())
        names.removeLast();
    // The nearest folder on the way that exists; one this user may not
    // search keeps the rest from being looked at, and is named.
    QString reached = drivePath();
    for (const QByteArray &folder : std::as_const(names)) {
        if (!walk.descend({folder})) {
            if (errno != ENOENT) {
                if (closed && (errno == EACCES || errno == EPERM) && !walk.leftDrive())
                    *closed = reached;
                return QString();
            }
            break;
        }
        reached += QLatin1Char('/') + QFile::decodeName(folder);
    }
    quint64 here = 0;
    quint64 drive = 0;
    QString root;
    if (mountId(walk.top(), &here) && mountId(walk.base(), &drive)) {
        if (here == drive) {
            root = drivePath();
        } else {
            for (const auto &[id, point] : mountPoints()) {
                QString rest;
                if (id == here && belowDrive(point, &rest) && !rest.isEmpty())
                    root = drivePath() + QLatin1Char('/') + rest;
            }
        }
    } else {
        // Without mount ids: the drive's own file system only.
        struct stat a {}, b {};
        if (::fstat(walk.top(), &a) == 0 && ::fstat(walk.base(), &b) == 0 && a.st_dev == b.st_dev)
            root = drivePath();
    }
    if (root.isEmpty()) {
        errno = EXDEV;
        return QString();
    }
    const QString folder = root + QLatin1Char('/') + kWorkRoot + QLatin1Char('/') + name;
    if (makeFolders(folder))
        return folder;
    // What keeps it from being made: the last folder on its way that
    // stands (this user may not write to it, or search it).
    const int error = errno;
    if (closed && (error == EACCES || error == EPERM)) {
        QString standing = root;
        for (const QString &next : {kWorkRoot, name}) {
            const QString below = standing + QLatin1Char('/') + next;
            if (!isFolder(below))
                break;
            standing = below;
        }
        *closed = standing;
    }
    errno = error;
    return QString();
}

QStringList workRoots()
{
    QStringList roots{drivePath() + QLatin1Char('/') + kWorkRoot};
    for (const auto &[id, point] : mountPoints()) {
        Q_UNUSED(id)
        QString rest;
        if (belowDrive(point, &rest) && !rest.isEmpty()) {
            const QString root = drivePath() + QLatin1Char('/') + rest + QLatin1Char('/') + kWorkRoot;
            if (!roots.contains(root))
                roots.append(root);
        }
    }
    return roots;
}

} // namespace confined
} // namespace platform
